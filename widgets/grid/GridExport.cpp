/*
 * Presents a grid view to an exporter as columns and numbered rows. The columns are chosen and
 * ordered once, at construction, while the record list of a row set is built on first use and then
 * kept. Value and Text look a row up in that list and read the dataset at that moment, so later
 * selection changes go unseen but changed field values do not.
 */
#include "widgets/grid/GridExport.h"

#include "widgets/grid/Grid.h"

#include <QAbstractItemView>
#include <QFontMetrics>

#include <algorithm>

namespace harlock {

TGridViewExportSource::TGridViewExportSource(TGridView* view) : FView(view)
{
    if (!view)
        return;
    // Columns are kept as plain pointers, so they must outlive this source. Those without a field
    // have nothing to export.
    for (TGridColumn* c : view->Columns())
        if (c->Visible() && c->Field())
            FColumns.push_back(c);
    // Stable, so columns with equal positions keep the order of Columns().
    std::stable_sort(FColumns.begin(), FColumns.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->Position() < b->Position(); });
}

QString TGridViewExportSource::ColumnCaption(int column) const
{
    return FColumns.at(size_t(column))->Caption();
}

int TGridViewExportSource::ColumnPixelWidth(int column) const
{
    return FColumns.at(size_t(column))->Width();
}

int TGridViewExportSource::CharPixelWidth() const
{
    const QAbstractItemView* view = FView ? FView->ItemView() : nullptr;
    const int width = view ? view->fontMetrics().horizontalAdvance(QLatin1Char('X')) : 0;
    // Without an item view or a usable font width the base class supplies its default.
    return width > 0 ? width : TExportViewSource::CharPixelWidth();
}

TDataSet* TGridViewExportSource::BoundDataSet() const
{
    return FView ? FView->DataSet() : nullptr;
}

QString TGridViewExportSource::ColumnFieldName(int column) const
{
    return FColumns.at(size_t(column))->FieldName();
}

TFieldType TGridViewExportSource::ColumnValueType(int column) const
{
    TField* f = FColumns.at(size_t(column))->Field();
    return f ? f->DataType() : ftString;
}

bool TGridViewExportSource::GridMode() const
{
    return FView && FView->GridMode();
}

bool TGridViewExportSource::HasViewInfo() const
{
    // Qt sets this attribute when it creates the widget's window side, so a view built but never
    // shown normally answers false.
    return FView && FView->Site() && FView->Site()->testAttribute(Qt::WA_WState_Created);
}

const std::vector<int>& TGridViewExportSource::Records(TRowSet set) const
{
    // Slot 0 holds all records and also serves a set that is neither selected nor visible.
    const int slot = set == rsSelected ? 1 : set == rsVisible ? 2 : 0;
    std::vector<int>& records = FRecords[slot];
    if (FBuilt[slot] || !FView)
        return records;
    // Set before filling, so an empty result counts as built and is not computed again.
    FBuilt[slot] = true;
    if (slot == 1) {
        records = FView->SelectedRecordIndexes();
    } else if (slot == 2) {
        const int rows = FView->ViewModel() ? FView->ViewModel()->rowCount() : 0;
        // Rows for which RecordOfRow is negative stand for no record and are left out.
        for (int r = 0; r < rows; ++r)
            if (const int record = FView->RecordOfRow(r); record >= 0)
                records.push_back(record);
    } else {
        records.resize(size_t(FView->RecordCount()));
        for (size_t i = 0; i < records.size(); ++i)
            records[i] = int(i);
    }
    return records;
}

int TGridViewExportSource::RowCount(TRowSet set) const
{
    return int(Records(set).size());
}

QVariant TGridViewExportSource::Value(TRowSet set, int row, int column) const
{
    TDataSet* ds = BoundDataSet();
    TField* f = FColumns.at(size_t(column))->Field();
    if (!ds || !f || !ds->Active())
        return QVariant();
    // The row number counts within the set: if records 4 and 7 are selected, row 1 reads record 7.
    // A row outside the set makes at() throw.
    TDataSet::TReadScope scope(*ds, Records(set).at(size_t(row)));
    return f->Value();
}

QString TGridViewExportSource::Text(TRowSet set, int row, int column) const
{
    TDataSet* ds = BoundDataSet();
    TField* f = FColumns.at(size_t(column))->Field();
    if (!ds || !f || !ds->Active())
        return QString();
    TDataSet::TReadScope scope(*ds, Records(set).at(size_t(row)));
    // NULL becomes an empty text without asking the field for its display text.
    return f->IsNull() ? QString() : f->DisplayText();
}

TGridView* GridViewOfItemView(const QAbstractItemView* view)
{
    // The item view carries its grid view in a dynamic property. If the property is missing or
    // holds another type, qobject_cast gives nullptr.
    return view ? qobject_cast<TGridView*>(view->property("harlockGridView").value<QObject*>()) : nullptr;
}

} // namespace harlock
