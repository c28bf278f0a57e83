/*
 * Lets the user tie destination fields to numbered source columns while looking at a preview grid.
 * The mapping lives in ColumnRole on the field rows, as 1-based numbers with 0 for none; the spin
 * box edits the focused row's number and the grid shows it as a selected 0-based column. A new
 * current column in the grid sets the spin box, whose change runs ColumnChanged, which stores the
 * number and selects the column. FSelecting and signal blockers keep these from calling each other
 * in circles. Maps come in through ApplyMapLine followed by MapApplied, and go out through
 * BuildMap.
 */
#include "dataio/import/ImportCSVPage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

using namespace importparts;

TImportCSVPage::TImportCSVPage(QWidget* parent) : TImportTextPage(parent)
{
    setObjectName(QStringLiteral("tsCSVOptions"));
    const TMappingSides sides = NewMappingSplitter(this);
    QWidget* left = sides.Left;
    QVBoxLayout* leftLayout = sides.LeftLayout;
    QWidget* right = sides.Right;
    tlCSVFields = NewFieldList(left, "tlCSVFields", {Loc("sFields", "Fields")});
    tlCSVFields->setItemDelegate(
        new TMappedFieldDelegate(tlCSVFields, [this](const QModelIndex& index) {
            return (!ShowsMapped || ShowsMapped()) &&
                   index.siblingAtColumn(0).data(ColumnRole).toInt() > 0;
        }));
    leftLayout->addWidget(tlCSVFields, 1);
    auto* column = new QHBoxLayout;
    column->addWidget(new QLabel(Loc("sColumn", "Column"), left));
    edCSVCol = NewSpin(left, "edCSVCol");
    column->addWidget(edCSVCol, 1);
    leftLayout->addLayout(column);
    AddButtonRow(left, leftLayout,
                 {{&buCSVAutoFill, "buCSVAutoFill", Loc("sAutoFill", "Auto &Fill")},
                  {&buCSVClearAll, "buCSVClearAll", Loc("sClearAllCols", "&Clear All")}});
    QVBoxLayout* rightLayout = sides.RightLayout;
    edCSVSkip = AddSkipAndCharsetRow(right, rightLayout, Loc("sSkipRows", "Skip Row(s)"),
                                     "edCSVSkip", "cbCsvCharset", cbCsvCharset);
    CSVModel = new TImportPreviewModel(this);
    grCSV = NewPreviewGrid(right, "grCSV", CSVModel);
    // The skip count is asked for through a callback, so it can be read afresh after a change; the
    // spin box serves while no engine is bound.
    grCSV->setItemDelegate(new TPreviewDelegate(
        grCSV, true, [this] { return Bound() ? Bound()->TXTSkipLines() : edCSVSkip->value(); }));
    rightLayout->addWidget(grCSV, 1);

    tlCSVFields->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode* previous,
                                               TcxTreeListNode* focused) {
        FieldFocused(previous, focused);
    };
    connect(edCSVCol, &QSpinBox::valueChanged, this, &TImportCSVPage::ColumnChanged);
    connect(grCSV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Moves made by SelectColumn itself are ignored here; otherwise showing a field's
                // column would count as an edit.
                if (FSelecting || !current.isValid())
                    return;
                edCSVCol->setValue(current.column() + 1);
            });
    connect(buCSVAutoFill, &QPushButton::clicked, this, &TImportCSVPage::AutoFill);
    connect(buCSVClearAll, &QPushButton::clicked, this, &TImportCSVPage::ClearAll);
    UseControls(tlCSVFields, edCSVSkip, cbCsvCharset);
}

void TImportCSVPage::SkipChanged()
{
    grCSV->viewport()->update();
    if (TcxTreeListNode* node = tlCSVFields->FocusedNode())
        SelectColumn(node->data(0, ColumnRole).toInt() - 1);
}

// Records may differ in length: with 2 and 4 values the captions run from Column_1 to Column_4.
// The captions are put in front as row 0, so the records start at row 1.
void TImportCSVPage::ShowRecords(QList<QStringList> records)
{
    int columns = 0;
    for (const QStringList& r : records)
        columns = std::max(columns, int(r.size()));
    QStringList captions;
    for (int i = 1; i <= columns; ++i)
        captions << Loc("sColumnCaption", "Column_%1").arg(i);
    records.prepend(captions);
    CSVModel->SetRows(std::move(records));
    // The new preview may be narrower or wider, so the focused field's column is selected afresh,
    // or nothing if it now lies outside.
    if (TcxTreeListNode* node = tlCSVFields->FocusedNode())
        SelectColumn(node->data(0, ColumnRole).toInt() - 1);
}

void TImportCSVPage::FillFields(const QStringList& fields)
{
    FillFieldList(tlCSVFields, fields, ColumnRole);
}

bool TImportCSVPage::FieldMapped(const TcxTreeListNode* node) const
{
    return node->data(0, ColumnRole).toInt() > 0;
}

void TImportCSVPage::BuildMap(QStringList& map) const
{
    for (int i = 0; i < tlCSVFields->Count(); ++i) {
        const TcxTreeListNode* node = tlCSVFields->Items(i);
        const int column = node->data(0, ColumnRole).toInt();
        if (column > 0)
            map << node->Texts(0) + QLatin1Char('=') + QString::number(column);
    }
}

bool TImportCSVPage::ApplyMapLine(const QString& name, const QString& value)
{
    TcxTreeListNode* node = FindField(tlCSVFields, name);
    if (!node)
        return false;
    int column = 0;
    IsInteger(value, &column);
    // A negative number is stored as 0, which means unmapped. The editor and grid are not
    // refreshed per line; MapApplied does that afterwards.
    node->setData(0, ColumnRole, std::max(0, column));
    return true;
}

void TImportCSVPage::MapApplied()
{
    ShowFocusedColumn();
    tlCSVFields->viewport()->update();
}

void TImportCSVPage::AutoFill()
{
    const int columns = CSVModel->columnCount();
    // With 5 fields and 3 preview columns the fields get 1, 2, 3, 0, 0, replacing whatever they
    // had.
    for (int i = 0; i < tlCSVFields->Count(); ++i)
        tlCSVFields->Items(i)->setData(0, ColumnRole, i < columns ? i + 1 : 0);
    MapApplied();
}

void TImportCSVPage::ClearAll()
{
    for (int i = 0; i < tlCSVFields->Count(); ++i)
        tlCSVFields->Items(i)->setData(0, ColumnRole, 0);
    {
        // Unblocked, the change would reach ColumnChanged and emit ColumnEdited.
        const QSignalBlocker block(edCSVCol);
        edCSVCol->setValue(0);
    }
    SelectColumn(-1);
    tlCSVFields->viewport()->update();
}

void TImportCSVPage::SelectColumn(int column)
{
    // Set around the calls below because setCurrentIndex emits currentChanged, which would feed
    // the column back into the spin box.
    FSelecting = true;
    QItemSelectionModel* selection = grCSV->selectionModel();
    selection->clearSelection();
    if (column >= 0 && column < CSVModel->columnCount()) {
        selection->select(
            QItemSelection(CSVModel->index(0, column),
                           CSVModel->index(std::max(0, CSVModel->rowCount() - 1), column)),
            QItemSelectionModel::Select);
        // NoUpdate moves the current cell without touching the selection just made.
        selection->setCurrentIndex(CSVModel->index(0, column), QItemSelectionModel::NoUpdate);
    }
    FSelecting = false;
}

void TImportCSVPage::FieldFocused(TcxTreeListNode* previous, TcxTreeListNode* focused)
{
    // The row being left takes the spin box value before the box is overwritten below. So code
    // that changes the roles must also refresh the box, as MapApplied and ClearAll do, or the old
    // number would be written back here.
    if (previous && previous->TreeList() == tlCSVFields)
        previous->setData(0, ColumnRole, edCSVCol->value());
    if (!focused)
        return;
    const int column = focused->data(0, ColumnRole).toInt();
    {
        const QSignalBlocker block(edCSVCol);
        edCSVCol->setValue(column);
    }
    SelectColumn(column - 1);
}

void TImportCSVPage::ColumnChanged(int value)
{
    if (FSelecting)
        return;
    if (TcxTreeListNode* node = tlCSVFields->FocusedNode()) {
        node->setData(0, ColumnRole, value);
        tlCSVFields->viewport()->update();
    }
    SelectColumn(value - 1);
    emit ColumnEdited();
}

void TImportCSVPage::ShowFocusedColumn()
{
    TcxTreeListNode* node = tlCSVFields->FocusedNode();
    if (!node)
        return;
    const QSignalBlocker block(edCSVCol);
    edCSVCol->setValue(node->data(0, ColumnRole).toInt());
    // The value is read back from the box, as setValue limits it to the box's range.
    SelectColumn(edCSVCol->value() - 1);
}

} // namespace harlock
