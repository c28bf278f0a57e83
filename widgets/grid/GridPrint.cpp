#include "widgets/grid/GridPrint.h"

#include "widgets/grid/Grid.h"

#include <algorithm>

namespace harlock {

std::unique_ptr<TTablePrintDocument> MakeGridReportLink(TGridView* view, const TGridReportOptions& options)
{
    auto doc = std::make_unique<TTablePrintDocument>();
    doc->Title = options.Title;
    doc->Titles.Header = options.Title;
    if (!view)
        return doc;
    std::vector<TGridColumn*> columns;
    for (TGridColumn* c : view->Columns())
        if (c->Visible())
            columns.push_back(c);
    std::stable_sort(columns.begin(), columns.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->Position() < b->Position(); });
    for (TGridColumn* c : columns)
        doc->Columns << c->Caption();
    // Rows as the view shows them: >= 0 a record, < 0 the view row -1 - value (group rows).
    auto rows = std::make_shared<std::vector<int>>();
    if (options.SelectedOnly) {
        for (int r : view->SelectedRecordIndexes())
            rows->push_back(r);
    } else if (QAbstractItemModel* m = view->ViewModel()) {
        for (int r = 0; r < m->rowCount(); ++r) {
            const int record = view->RecordOfRow(r);
            if (record >= 0)
                rows->push_back(record);
            else if (view->GroupModel() && view->GroupModel()->IsGroupRow(r))
                rows->push_back(-1 - r);
        }
    }
    const bool footer = options.Footer && view->FooterShown();
    QPointer<TGridView> guard(view);
    doc->RowCount = [rows, footer] { return int(rows->size()) + (footer ? 1 : 0); };
    doc->Text = [guard, rows, columns, footer](int row, int column) -> QString {
        TGridView* v = guard;
        if (!v || column < 0 || column >= int(columns.size()))
            return QString();
        if (footer && row == int(rows->size()))
            return v->FooterText(columns[size_t(column)]);
        const int entry = rows->at(size_t(row));
        if (entry < 0)
            return column == 0 ? v->ViewModel()->index(-1 - entry, 0).data().toString() : QString();
        TDataSet* ds = v->DataSet();
        TField* f = columns[size_t(column)]->Field();
        if (!ds || !f || !ds->Active())
            return QString();
        TDataSet::TReadScope scope(*ds, entry);
        return f->IsNull() ? v->Options().NullText : f->DisplayText();
    };
    return doc;
}

} // namespace harlock
