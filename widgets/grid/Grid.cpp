/*
 * Implements a data grid over a dataset: a control holds a tree of levels, a level holds one view,
 * and a view shows the dataset's records as a table or as cards. Rows come either in small chunks
 * on demand (grid mode) or all at once from a loader thread, which fetches into the dataset's
 * pending queue while the main thread merges and reports. The table may show the rows through a
 * second model that adds group rows or an expanded detail row, so view rows and record indexes
 * differ and are converted by RecordOfRow and RowOfRecord. Sorting, grouping and filtering change
 * the dataset or the models first and then call ColumnsChanged to bring the widgets in line.
 * Errors are queued on the control and handed out later from the event loop.
 */
#include "widgets/grid/Grid.h"
#include "widgets/core/ComponentTexts.h"

#include "platform/db/FIBDataSet.h"
#include "platform/db/FilterExpression.h"
#include "platform/fib/FibErrors.h"
#include "widgets/core/Controls.h"
#include "widgets/grid/GridCopy.h"
#include "widgets/grid/GridNavigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QProxyStyle>
#include <QGlyphRun>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace harlock {

// ---------------------------------------------------------------- editor classes

TGridEditorClass GetEditPropertiesClass(const TField* field, bool showTextFields)
{
    // A column without a field still gets a class, so callers need no null check. The answer
    // depends on the field's type, on its precision for ftFMTBcd and on showTextFields for the
    // text BLOB types. SetupColumns calls this again to find out whether an existing column still
    // suits its field.
    if (!field)
        return gecTextEdit;
    switch (field->DataType()) {
    case ftBoolean:
        return gecCheckBox;
    case ftCurrency:
        return gecCurrencyEdit;
    case ftDate:
    case ftDateTime:
        return gecDateEdit;
    case ftTime:
        return gecTimeEdit;
    case ftMemo:
    case ftOraClob:
    case ftWideMemo:
        return showTextFields ? gecMemo : gecBlobEdit;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftTypedBinary:
    case ftOraBlob:
        return gecBlobEdit;
    case ftFMTBcd:
        // A precision of 1 to 15 gets the number editor, any other the text editor: precision 15
        // gives gecSpinEdit, while 18, or 0 for an unset one, gives gecTextEdit. A double carries
        // 15 significant decimal digits without loss.
        return field->Precision() >= 1 && field->Precision() <= 15 ? gecSpinEdit : gecTextEdit;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return gecSpinEdit;
    default:
        return gecTextEdit;
    }
}

// Turns an editor class into the properties an editor is created from. The field refines them
// where its type is known; without one the type counts as ftUnknown, so the branches that read the
// field are not entered. The view's options are not looked at here, TGridColumn::EditorProperties
// adds them later.
TEditProperties GridEditProperties(TGridEditorClass editorClass, const TField* field)
{
    TEditProperties p;
    const TFieldType type = field ? field->DataType() : ftUnknown;
    switch (editorClass) {
    case gecCheckBox:
        p.Kind = ekCheckBox;
        p.AllowGrayed = true;
        break;
    case gecCurrencyEdit:
        p.Kind = ekCurrency;
        p.FloatValue = true;
        break;
    case gecDateEdit:
    case gecTimeEdit:
        // DateTimeEditProperties replaces the whole of p, not just its kind. ReadOnly is therefore
        // set after the switch; set before it, it would be lost for date and time fields.
        if (field && IsDateTimeFieldType(type))
            p = DateTimeEditProperties(*field);
        else
            p.Kind = editorClass == gecTimeEdit ? ekTime : type == ftDate ? ekDate : ekDateTime;
        break;
    case gecMemo:
        p.Kind = ekMemo;
        break;
    case gecBlobEdit:
        p.Kind = ekButton;
        break;
    case gecSpinEdit:
        p.Kind = ekSpin;
        p.FloatValue = type == ftFloat || type == ftBCD || type == ftFMTBcd;
        p.DecimalValue = type == ftBCD || type == ftFMTBcd;
        break;
    case gecTextEdit:
        p.Kind = ekText;
        // A type of ftFMTBcd implies a field, since the type stays ftUnknown without one. A
        // precision of 18 allows 20 characters, which is enough for the digits, a minus sign and a
        // decimal separator. String fields are limited to their size; every other type keeps the
        // default length.
        if (type == ftFMTBcd && field->Precision() > 0)
            p.MaxLength = field->Precision() + 2;
        else if (field && field->Size() > 0 && (type == ftString || type == ftWideString ||
                                                type == ftFixedChar || type == ftFixedWideChar))
            p.MaxLength = field->Size();
        break;
    }
    p.ReadOnly = field && field->ReadOnly();
    return p;
}

QChar GridViewKindLetter(TGridViewKind kind)
{
    return kind == gvkCard ? QLatin1Char('C') : QLatin1Char('T');
}

// Builds a view name that ends in the letter of its kind. SwitchViewKind relies on that last
// character, as it chops it off and puts the other letter there.
QString GridViewName(const QString& parentViewName, int levelIndex, const QStringList& siblingViewNames,
                     TGridViewKind kind)
{
    // With no parent name the level index is used as it is: index 2 as a table gives "View_2T", as
    // cards "View_2C".
    if (parentViewName.isEmpty())
        return QStringLiteral("View_%1").arg(levelIndex) + GridViewKindLetter(kind);
    int next = 0;
    for (const QString& name : siblingViewNames) {
        // Reads the number after the last underscore without the kind letter: "View_0_3T" leaves
        // "3T", then 3, so the next number is at least 4. A tail that is no number, or is one
        // character long, is passed over. Gaps are not filled: siblings 0 and 5 give 6.
        QString tail = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
        if (tail.size() <= 1)
            continue;
        tail.chop(1);
        bool ok = false;
        const int n = tail.toInt(&ok);
        if (ok)
            next = std::max(next, n + 1);
    }
    // The parent loses its own kind letter before the number is added: "View_0T" with next 4 as a
    // table becomes "View_0_4T".
    return parentViewName.left(parentViewName.size() - 1) + QLatin1Char('_') + QString::number(next) +
           GridViewKindLetter(kind);
}

// ---------------------------------------------------------------- column

TGridColumn::TGridColumn(TGridView* view, TField* field) : QObject(view), FView(view), FField(field)
{
    // Without a field the name and the caption stay empty, and the alignment keeps its declared
    // default.
    if (field) {
        FFieldName = field->FieldName();
        FCaption = field->DisplayLabel();
        // Numbers to the right, everything else to the left.
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftFMTBcd:
            FAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        default:
            FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            break;
        }
    }
    SetEditorClass(GetEditPropertiesClass(field, view->Options().ShowTextFields));
}

// Works the properties out again from the class, so changes made to them before this call are
// overwritten. Set the class first, then adjust the properties.
void TGridColumn::SetEditorClass(TGridEditorClass c)
{
    FEditorClass = c;
    FProperties = GridEditProperties(c, FField);
}

// Lays the settings that can change while the grid is open over the stored properties: the field's
// display pattern for dates and times, the view's step options for spin edits. Since this happens
// at each call, the next editor opened follows changed options without the columns being rebuilt.
TEditProperties TGridColumn::EditorProperties() const
{
    TEditProperties p = FProperties;
    if (FField && (p.Kind == ekDate || p.Kind == ekDateTime || p.Kind == ekTime) && IsDateTimeFieldType(FField->DataType()))
        p.DisplayFormat = FField->DateTimeDisplayPattern();
    if (p.Kind == ekSpin && FView) {
        const TGridViewOptions& options = FView->Options();
        p.Increment = options.SpinIncrement;
        p.LargeIncrement = options.SpinLargeIncrement;
        p.UseCtrlIncrement = options.SpinCtrlIncrement;
    }
    return p;
}

// The table's header reads captions from the columns while it paints, so a repaint is enough to
// show the new one.
void TGridColumn::SetCaption(const QString& caption)
{
    FCaption = caption;
    if (auto* t = qobject_cast<TGridTableView*>(FView))
        t->Table()->horizontalHeader()->viewport()->update();
}

// The place in the view's column list, which is also the model's column and the header's logical
// section. Dragging a column in the header does not change it; Position answers the visual place.
// While the column is still being constructed it is not in the list yet, and the answer is the
// list's size.
int TGridColumn::Index() const
{
    const auto& c = FView->Columns();
    return int(std::find(c.begin(), c.end(), this) - c.begin());
}

// The flag is stored first because a card view reads it back: ColumnsChanged lays the cards out
// anew, and CardRows picks the visible columns. A table just hides the section and keeps its
// index.
void TGridColumn::SetVisible(bool value)
{
    FVisible = value;
    if (auto* t = qobject_cast<TGridTableView*>(FView))
        t->Table()->setColumnHidden(Index(), !value);
    else
        FView->ColumnsChanged();
}

// A hidden section has size 0 in the header. The remembered width is answered then, so a hidden
// column still reports the width it will have when it is shown again.
int TGridColumn::Width() const
{
    if (auto* t = qobject_cast<TGridTableView*>(FView)) {
        const int w = t->Table()->horizontalHeader()->sectionSize(Index());
        if (w > 0)
            return w;
    }
    return FWidth;
}

// A width below 1 is raised to 1, since a section of size 0 would look hidden to Width and to the
// sectionResized handler.
void TGridColumn::SetWidth(int width)
{
    FWidth = std::max(width, 1);
    if (auto* t = qobject_cast<TGridTableView*>(FView))
        t->Table()->horizontalHeader()->resizeSection(Index(), FWidth);
}

// In a table this is the visual place after any dragging: a column with index 3 moved to the front
// answers 0. Cards keep the order of the columns.
int TGridColumn::Position() const
{
    if (auto* t = qobject_cast<TGridTableView*>(FView))
        return t->Table()->horizontalHeader()->visualIndex(Index());
    return Index();
}

void TGridColumn::SetPosition(int position)
{
    auto* t = qobject_cast<TGridTableView*>(FView);
    if (!t || position < 0 || position >= FView->ColumnCount())
        return;
    QHeaderView* h = t->Table()->horizontalHeader();
    // moveSection counts in visual places on both sides, so the column's index is converted first.
    // Passing the index directly would move a different column once the header was rearranged.
    h->moveSection(h->visualIndex(Index()), position);
}

// Records the order without sorting. Callers use a sort index of -1 to clear it, and run
// ApplySorting after they have set all the columns concerned.
void TGridColumn::SetSortOrder(int sortIndex, Qt::SortOrder order)
{
    FSortIndex = sortIndex;
    FSortOrder = order;
}

// An unchanged index returns early; otherwise GroupingChanged would rebuild the group rows and
// sort the records again for nothing.
void TGridColumn::SetGroupIndex(int index)
{
    if (FGroupIndex == index)
        return;
    FGroupIndex = index;
    FView->GroupingChanged();
}

// ---------------------------------------------------------------- view

namespace {
// Rows fetched per scroll step in grid mode.
constexpr int kScrollChunk = TGridView::ScrollChunk;

// The view's rows. The item view asks for more rows on its own (a scroll to the
// end, a layout pass); the grid lets it fetch only in grid mode and while no load
// of all rows goes on, so that a stopped load stays stopped. canFetchMore still
// tells whether rows are left.
class TGridRowsModel : public TDataSetTableModel {
public:
    // The predicate is asked at each fetch, so switching grid mode or starting a load takes effect
    // without a new model. SetDataSet passes one that reads the view's own flags, which ties the
    // model's life to the view that owns it.
    TGridRowsModel(TDataSet* dataSet, std::function<bool()> fetchAllowed)
        : TDataSetTableModel(dataSet), FFetchAllowed(std::move(fetchAllowed))
    {
    }
    void fetchMore(const QModelIndex& parent = QModelIndex()) override
    {
        if (FFetchAllowed())
            TDataSetTableModel::fetchMore(parent);
    }

private:
    std::function<bool()> FFetchAllowed;
};
} // namespace

// A change of the criteria leads to ApplyFilter through this connection, so code that edits the
// filter need not apply it. Since it is made in the base constructor, it runs before the table
// view's own handler of the same signal.
TGridView::TGridView(TGridLevel* level, const QString& name)
    : QObject(level), FLevel(level), FFilter(new TGridFilterCriteria(this))
{
    setObjectName(name);
    connect(FFilter, &TGridFilterCriteria::changed, this, [this] { ApplyFilter(); });
}

bool TGridView::eventFilter(QObject* watched, QEvent* event)
{
    // The view whose table or cards take the focus becomes the grid's focused view.
    if (event->type() == QEvent::FocusIn && watched == ItemView())
        if (TGridControl* control = Control())
            control->SetFocusedView(this);
    return QObject::eventFilter(watched, event);
}

// The loader thread uses the view and its queue, so it is told to stop and joined before anything
// it touches is freed. The unposted event belongs to the view and is deleted only after the join,
// because PostLoaderChunk could still take it before. The model is disconnected last, so that its
// own destruction calls nothing in a view that is half gone.
TGridView::~TGridView()
{
    StopLoading();
    FLoaderStop = true;
    JoinLoader();
    delete std::exchange(FLoaderEvent, nullptr);
    FLoading = false;
    if (FModel)
        disconnect(FModel.get(), nullptr, this, nullptr);
}

TGridControl* TGridView::Control() const
{
    return FLevel ? FLevel->Control() : nullptr;
}

// True for a view on the first level below the control's root level. The root level has no parent,
// so the test is for a parent that has none itself; a detail view has at least one more level
// above it.
bool TGridView::IsRoot() const
{
    return FLevel && FLevel->ParentLevel() && !FLevel->ParentLevel()->ParentLevel();
}

void TGridView::SetOptions(const TGridViewOptions& options)
{
    FOptions = options;
    OptionsChanged();
    if (ItemView())
        ItemView()->viewport()->update();
}

// Tears the old chain down from the outside in and builds the new one from the inside out. Waiting
// LoadAllThen callers are told false first, so that the EndLoading below finds none left and
// cannot report the old dataset's rows as theirs.
void TGridView::SetDataSet(TDataSet* dataSet)
{
    RunLoadedHandlers(false);
    // Here the load is joined and ended at once instead of through its last queued chunk: that
    // chunk would arrive after the dataset was replaced. A chunk event still on its way finds
    // FLoading false and is ignored, unless a new load has begun, and StartLoader empties the
    // queue then.
    if (FLoading) {
        StopLoading();
        JoinLoader();
        EndLoading(false);
    }
    if (FModel)
        disconnect(FModel.get(), nullptr, this, nullptr);
    disconnect(FStateConnection);
    // The item view lets go of its model before the models are destroyed. The group and detail
    // models stand on FModel, so they go before it.
    ItemView()->setModel(nullptr);
    ClearColumns();
    FGroupModel.reset();
    FDetailModel.reset();
    FModel.reset();
    FDataSet = dataSet;
    if (FNavigator)
        FNavigator->SetDataSet(dataSet);
    if (!dataSet)
        return;
    FModel = std::make_unique<TGridRowsModel>(dataSet, [this] { return FGridMode && !FLoading; });
    FStateConnection = connect(dataSet, &TDataSet::stateChanged, this, [this] { DataSetStateChanged(); });
    connect(FModel.get(), &TDataSetTableModel::fetchFinished, this, &TGridView::ModelFetched);
    connect(FModel.get(), &TDataSetTableModel::fetchFailed, this, &TGridView::ModelFailed);
    // A reset clears the view's current index, so the focused column is noted while it still
    // exists. The modelReset handler uses it to put the focus back.
    connect(FModel.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = ItemView() ? ItemView()->currentIndex() : QModelIndex();
        FResetColumn = current.isValid() ? current.column() : -1;
    });
    // The columns are set up again before ColumnsChanged, which walks them. SetupColumns(false)
    // keeps the existing column objects where they still fit the fields.
    connect(FModel.get(), &QAbstractItemModel::modelReset, this, [this] {
        FSummariesValid = false;
        SetupColumns(false);
        ColumnsChanged();
        // A deleted record (or any change that rebuilds the rows) leaves the focus on
        // the dataset's current record, once every model above this one is rebuilt.
        if (FResetColumn >= 0)
            QMetaObject::invokeMethod(this, [this, column = FResetColumn] {
                // This runs later from the event loop, so everything is checked again. A valid
                // current index means something else set the focus in the meantime, and that
                // choice stays. The column is limited to the last one, as the rebuilt model may
                // have fewer.
                if (!FDataSet || !FDataSet->Active() || !ItemView() || ItemView()->currentIndex().isValid())
                    return;
                const int row = RowOfRecord(FDataSet->CurrentRow());
                if (row >= 0 && ViewModel())
                    ItemView()->setCurrentIndex(ViewModel()->index(row, std::min(column, ViewModel()->columnCount() - 1)));
            }, Qt::QueuedConnection);
        FResetColumn = -1;
        // A dataset whose rows were rebuilt while more are left is loaded to its end again,
        // outside grid mode. The call is queued, so the load begins after the reset has been
        // passed on to the other models.
        if (FDataSet && FDataSet->Active() && !FGridMode && !FLoading && !FDataSet->AllFetched())
            QMetaObject::invokeMethod(this, [this] { LoadAll(); }, Qt::QueuedConnection);
    });
    connect(FModel.get(), &QAbstractItemModel::rowsInserted, this, [this] { FSummariesValid = false; });
    connect(FModel.get(), &QAbstractItemModel::dataChanged, this, [this] { FSummariesValid = false; });
    // Columns first, then the model: SetViewModel ends in ColumnsChanged, which sets widths and
    // visibility from FColumns.
    SetupColumns(true);
    SetViewModel(FModel.get());
    // An open dataset takes one of three ways: a full load on the thread, the first chunk in grid
    // mode, or, with all rows already there, the waiting layout callback at once. The first two
    // reach FireLayoutAfterOpen themselves when their rows are in.
    if (dataSet->Active() && !FGridMode && !dataSet->AllFetched())
        LoadAll();
    else if (dataSet->Active() && FGridMode && FModel->canFetchMore()) {
        // The first screen's rows are asked for now, not after the view's layout pass.
        FModel->SetChunkSize(kScrollChunk);
        FModel->fetchMore();
    } else if (dataSet->Active())
        FireLayoutAfterOpen();
}

void TGridView::ClearColumns()
{
    for (TGridColumn* c : FColumns)
        delete c;
    FColumns.clear();
    FSummaryTexts.clear();
}

// Matches the columns with the model's fields. Without force, columns are kept if count, field
// names, editor classes and order agree and no two captions are equal; otherwise all are created
// anew. Pointers to TGridColumn held elsewhere are invalid after a rebuild.
void TGridView::SetupColumns(bool force)
{
    if (!FModel)
        return;
    const int n = FModel->columnCount();
    bool match = !force && int(FColumns.size()) == n;
    QStringList captions;
    for (int i = 0; match && i < n; ++i) {
        TField* f = FModel->ColumnField(i);
        TGridColumn* c = FColumns[size_t(i)];
        if (!f || c->FieldName().compare(f->FieldName(), Qt::CaseInsensitive) != 0 ||
            c->EditorClass() != GetEditPropertiesClass(f, FOptions.ShowTextFields) ||
            captions.contains(c->Caption()))
            match = false;
        captions << c->Caption();
    }
    if (match) {
        // The column objects stay, but they take the model's present field pointers, as the fields
        // behind the same names may be other objects now.
        for (int i = 0; i < n; ++i)
            FColumns[size_t(i)]->FField = FModel->ColumnField(i);
        return;
    }
    // Widths, visibility and sort orders carry over by field name.
    struct TKept {
        int Width;
        bool Visible;
        int SortIndex;
        Qt::SortOrder Order;
    };
    // Keyed by the upper-case field name, so a field that only changed its letter case finds its
    // settings. The width is the remembered one, which is not 0 for a hidden column. Caption,
    // alignment and editor class are taken anew from the field.
    std::map<QString, TKept> kept;
    for (TGridColumn* c : FColumns)
        kept[c->FieldName().toUpper()] = {c->FWidth, c->FVisible, c->FSortIndex, c->FSortOrder};
    ClearColumns();
    const QString suffix = Kind() == gvkCard ? QStringLiteral("_Row") : QStringLiteral("_Column");
    QFontMetrics fm(ItemView()->font());
    for (int i = 0; i < n; ++i) {
        TField* f = FModel->ColumnField(i);
        auto* c = new TGridColumn(this, f);
        c->setObjectName(Name() + suffix + QString::number(f ? f->Index() : i));
        // The first width comes from the field's display width, held between 4 and 40 characters,
        // or from the caption if that needs more. With digits 7 pixels wide, a display width of 10
        // gives 78; a caption of 90 pixels needs 106 and wins. A kept width replaces either below.
        const int chars = f ? std::clamp(f->DisplayWidth(), 4, 40) : 10;
        c->FWidth = std::max(fm.horizontalAdvance(QLatin1Char('0')) * chars + 8,
                             fm.horizontalAdvance(c->Caption()) + 16);
        auto it = kept.find(c->FieldName().toUpper());
        if (it != kept.end()) {
            c->FWidth = it->second.Width;
            c->FVisible = it->second.Visible;
            c->FSortIndex = it->second.SortIndex;
            c->FSortOrder = it->second.Order;
        }
        FColumns.push_back(c);
    }
    // FooterText reads the texts by column index, so the list always gets one entry per column;
    // the invalid mark makes the next footer paint fill them.
    FSummaryTexts.assign(FColumns.size(), QString());
    FSummariesValid = false;
}

TGridColumn* TGridView::ColumnByFieldName(const QString& name) const
{
    for (TGridColumn* c : FColumns)
        if (c->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int TGridView::RecordCount() const
{
    return FModel ? FModel->rowCount() : 0;
}

// The model the item view stands on: group rows or the detail row are added above the dataset's
// rows. Indexes given to ItemView must come from this model, since FModel's own indexes belong to
// another model.
QAbstractItemModel* TGridView::ViewModel() const
{
    if (FGroupModel)
        return FGroupModel.get();
    if (FDetailModel)
        return FDetailModel.get();
    return FModel.get();
}

// Setting a model gives the item view a new selection model, so the focus signal has to be
// connected again each time. With the same model nothing is set: doing so would lose the selection
// and connect the handler a second time.
void TGridView::SetViewModel(QAbstractItemModel* model)
{
    if (ItemView()->model() != model) {
        ItemView()->setModel(model);
        if (ItemView()->selectionModel())
            connect(ItemView()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this] { NotifyFocusedRecord(); });
    }
    ColumnsChanged();
}

// Converts a row of the view into a record index of the dataset. A negative answer means the row
// has no record, as for a group row, and callers test for that before they read or edit.
int TGridView::RecordOfRow(int row) const
{
    if (FGroupModel)
        return FGroupModel->RecordOfRow(row);
    if (FDetailModel)
        return FDetailModel->RecordOfRow(row);
    return row >= 0 && row < RecordCount() ? row : -1;
}

// The opposite of RecordOfRow. Callers treat a negative row as not shown and leave the focus or
// selection as it is.
int TGridView::RowOfRecord(int record) const
{
    if (FGroupModel)
        return FGroupModel->RowOfRecord(record);
    if (FDetailModel)
        return FDetailModel->RowOfRecord(record);
    return record >= 0 && record < RecordCount() ? record : -1;
}

void TGridView::ExpandAllGroups(bool expanded)
{
    if (FGroupModel)
        FGroupModel->ExpandAll(expanded);
    ColumnsChanged();
}

// Summarises the records firstRecord to lastRecord, both included, and stops at the dataset's end.
// NULL values count for nothing: 2, NULL, 6 and 4 give a count of 3, a sum of 12, a minimum of 2
// and an average of 4.
QString TGridView::RangeSummaryText(const TGridColumn* column, const TGridColumn::TSummary& s, int firstRecord,
                                    int lastRecord) const
{
    TField* f = column->Field();
    if (s.Kind == skNone || !f || !FDataSet || !FDataSet->Active())
        return QString();
    double sum = 0, mn = std::numeric_limits<double>::max(), mx = -std::numeric_limits<double>::max();
    int count = 0;
    for (int r = firstRecord; r <= lastRecord && r < FDataSet->RowCount(); ++r) {
        TDataSet::TReadScope scope(*FDataSet, r);
        if (f->IsNull())
            continue;
        ++count;
        // A count reads no number from the field, so it works for columns whose values are not
        // numeric.
        if (s.Kind == skCount)
            continue;
        const double v = f->DataType() == ftBCD || f->DataType() == ftFMTBcd ? f->AsBCD().toDouble() : f->AsFloat();
        sum += v;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    // Without any value the minimum and maximum still hold their start values. SummaryText answers
    // an empty text for a count of 0 in those cases, so they are not shown.
    const double value = s.Kind == skSum ? sum
                         : s.Kind == skMin ? mn
                         : s.Kind == skMax ? mx
                         : s.Kind == skAverage ? (count ? sum / count : 0)
                                               : count;
    return SummaryText(s.Kind, s.Format, value, count);
}

// The text added behind a group row's caption, such as "  (Price: 12; 3 pcs)". A summary with a
// format of its own is taken as it is, one without gets the column's caption in front; columns
// with an empty text are left out.
QString TGridView::GroupSummaryText(int firstRecord, int lastRecord) const
{
    QStringList parts;
    for (TGridColumn* c : FColumns) {
        const TGridColumn::TSummary& s = c->GroupSummary;
        const QString text = RangeSummaryText(c, s, firstRecord, lastRecord);
        if (!text.isEmpty())
            parts << (s.Format.isEmpty() ? c->Caption() + QStringLiteral(": ") + text : text);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("  (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
}

// To be called after a column's group summaries were changed: the group model has to know whether
// footer rows exist, and then builds its rows again with or without them.
void TGridView::GroupSummariesChanged()
{
    if (!FGroupModel)
        return;
    FGroupModel->GroupFooters = HasGroupFooterSummaries();
    FGroupModel->Rebuild();
    ColumnsChanged();
}

bool TGridView::HasGroupFooterSummaries() const
{
    return std::any_of(FColumns.begin(), FColumns.end(),
                       [](const TGridColumn* c) { return c->GroupFooterSummary.Kind != skNone; });
}

QString TGridView::GroupFooterText(const TGridColumn* column, int firstRecord, int lastRecord) const
{
    return column ? RangeSummaryText(column, column->GroupFooterSummary, firstRecord, lastRecord) : QString();
}

int TGridView::FocusedRecordIndex() const
{
    const QModelIndex i = ItemView()->currentIndex();
    return i.isValid() ? RecordOfRow(i.row()) : -1;
}

// Takes a record index, not a view row. The focused column stays, or becomes the first if nothing
// was focused. A record that has no row is ignored, so a caller can pass CurrentRow of an empty
// dataset.
void TGridView::SetFocusedRecordIndex(int index)
{
    const int row = RowOfRecord(index);
    if (!FModel || row < 0)
        return;
    const QModelIndex cur = ItemView()->currentIndex();
    ItemView()->setCurrentIndex(ViewModel()->index(row, cur.isValid() ? cur.column() : 0));
}

TGridColumn* TGridView::FocusedColumn() const
{
    const QModelIndex i = ItemView()->currentIndex();
    if (!i.isValid() || i.column() >= ColumnCount())
        return nullptr;
    return FColumns[size_t(i.column())];
}

// Keeps the focused row; with no focus the first row is taken, provided there is one.
void TGridView::SetFocusedColumn(TGridColumn* column)
{
    if (!column || !FModel)
        return;
    const QModelIndex cur = ItemView()->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    if (row < ViewModel()->rowCount())
        ItemView()->setCurrentIndex(ViewModel()->index(row, column->Index()));
}

// Runs when the view's current row changes and brings the dataset to that record. On a row without
// a record it is -1, and the dataset then stays where it is, but the navigator and the listeners
// are still told.
void TGridView::NotifyFocusedRecord()
{
    const int row = FocusedRecordIndex();
    // Leaving the record being edited posts it; one the dataset refuses takes the focus
    // back, still in edit, and the reason is shown.
    if (FDataSet && FDataSet->Active() && row >= 0 && row != FDataSet->CurrentRow() &&
        FDataSet->State() == dsEdit) {
        try {
            FDataSet->Post();
        } catch (const Exception& e) {
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
            // After a refused Post the dataset still stands on the edited record. The way back is
            // queued, because the selection model is in the middle of reporting its own change. It
            // is dropped if the record is no longer being edited by then.
            const int edited = FDataSet->CurrentRow();
            QMetaObject::invokeMethod(
                this,
                [this, edited] {
                    if (FDataSet && FDataSet->State() == dsEdit && FDataSet->CurrentRow() == edited)
                        SetFocusedRecordIndex(edited);
                },
                Qt::QueuedConnection);
            return;
        }
    }
    // Reached also after a Post that went through, as the dataset is back in dsBrowse then. During
    // an insert neither branch applies, so moving the focus leaves the new record open.
    if (FDataSet && FDataSet->Active() && row >= 0 && row != FDataSet->CurrentRow() &&
        FDataSet->State() == dsBrowse) {
        try {
            FDataSet->GotoRow(row);
        } catch (const Exception&) {
        }
    }
    FocusedRecordMoved(row);
    if (FNavigator)
        FNavigator->UpdateButtons();
    if (OnFocusedRecordChanged)
        OnFocusedRecordChanged(*this);
}

// ---- grid mode and loading

void TGridView::SetGridMode(bool value)
{
    if (FGridMode == value)
        return;
    FGridMode = value;
    FSummariesValid = false;
    if (value)
        StopLoading();
    else if (FDataSet && FDataSet->Active() && !FDataSet->AllFetched())
        LoadAll();
    FooterChanged();
}

// Starts reading all remaining rows and returns at once; the end is reported by EndLoading. A call
// during a load does nothing, so callers may ask for it without checking. The flags of the load
// before are cleared here.
void TGridView::LoadAll()
{
    if (!FModel || FLoading || !FDataSet || !FDataSet->Active())
        return;
    FLoading = true;
    FLoadLost = false;
    FStopRequested = false;
    FCancelSent = false;
    // A paused group model does not rebuild its rows for each chunk merged; EndLoading lifts the
    // pause and rebuilds once.
    if (FGroupModel)
        FGroupModel->Paused = true;
    TGridControl* control = Control();
    emit loadingStarted();
    if (control && control->OnLoadStarted)
        control->OnLoadStarted(*this);
    // With everything fetched no thread is needed. Rows may still wait in the pending queue, so
    // they are merged before the load is reported as ended.
    if (FDataSet->AllFetched()) {
        FDataSet->MergePending();
        EndLoading(false);
        return;
    }
    StartLoader();
}

// Calls done once all rows are in, or with false if that will not happen. It may be called before
// this method returns, namely when the dataset is closed or already complete.
void TGridView::LoadAllThen(std::function<void(bool complete)> done)
{
    if (!FDataSet || !FDataSet->Active()) {
        done(false);
        return;
    }
    if (!FLoading && FDataSet->AllFetched()) {
        done(true);
        return;
    }
    // Stored before LoadAll, since a load with nothing left to fetch ends within that call and
    // runs the handlers right there.
    FLoadedHandlers.push_back(std::move(done));
    // A load winding down after a stop is followed by a new one.
    FReloadAfterStop = FLoading && FStopRequested;
    // Does nothing if a load is under way; the new handler then waits for that one, or for its
    // successor when a stop was already asked.
    LoadAll();
}

// Makes the navigator's Append wait for the whole result, so that the new record comes after the
// last row. Setting handled takes the click away from the navigator; other buttons, and a dataset
// fully fetched, go their usual way.
void TGridView::AppendThroughLoading(TGridNavigator& navigator)
{
    navigator.OnButtonClick = [this](TGridNavigator& n, int index, bool& handled) {
        if (index != nbAppend || !n.DataSet() || n.DataSet() != FDataSet || FDataSet->AllFetched())
            return;
        handled = true;
        LoadAllThen([this](bool complete) {
            if (!complete)
                return;
            try {
                FDataSet->Append();
            } catch (const Exception& e) {
                if (TGridControl* control = Control())
                    control->QueueError(this, e.Message());
            }
        });
    };
}

// The list is emptied before the handlers run: each runs once, and one that calls LoadAllThen
// again is put on the new list instead of changing the one being walked. Completeness is checked
// against the dataset itself, as a load can end early without an error.
void TGridView::RunLoadedHandlers(bool complete)
{
    if (FLoadedHandlers.empty())
        return;
    auto handlers = std::exchange(FLoadedHandlers, {});
    complete = complete && FDataSet && FDataSet->Active() && FDataSet->AllFetched();
    for (auto& handler : handlers)
        handler(complete);
}

namespace {

QEvent::Type loaderEventType()
{
    // Registered once for the whole program, at first use, so that all views know their events by
    // the same number.
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

} // namespace

// Starts the thread that fetches. An earlier thread is joined first, because assigning to a
// std::thread that is still joinable ends the program.
void TGridView::StartLoader()
{
    JoinLoader();
    // The thread works on copies of these, not on the view's members. The gate is shared, so its
    // lock still exists if the dataset is destroyed while the thread waits for it.
    TDataSet* ds = FDataSet;
    std::shared_ptr<TFetchGate> gate = ds->FetchGate();
    const int chunk = FLoadChunk;
    FLoaderStop = false;
    {
        // Chunks left from an earlier load are dropped, so they are not taken for this one's. The
        // event is created beforehand on this thread, and the loader just takes it.
        std::lock_guard lock(FLoaderLock);
        FLoaderChunks.clear();
        if (!FLoaderEvent)
            FLoaderEvent = new QEvent(loaderEventType());
    }
    FChunkTimer.start();
    // The loader fetches chunk after chunk into the dataset's pending queue while the
    // main thread takes in the one before: fetching and merging overlap.
    FLoader = std::thread([this, ds, gate, chunk] {
        for (;;) {
            int n = 0;
            QString error;
            bool lost = false;
            bool alive = true;
            {
                // The dataset may be used only with this lock held and Alive true. The lock is
                // taken anew for each chunk, which leaves room for others between two fetches.
                std::lock_guard lock(gate->Lock);
                alive = gate->Alive;
                if (alive)
                    try {
                        n = ds->FetchToPending(chunk);
                    } catch (const Exception& e) {
                        // An exception leaving a thread's function would end the program, so it is
                        // passed on as text with the chunk. Whether the connection was lost is
                        // decided here, while the exception is still at hand.
                        error = e.Message();
                        lost = IsConnectionLostError(e);
                    } catch (const std::exception& e) {
                        error = QString::fromUtf8(e.what());
                    }
            }
            // Fewer rows than asked for mean the result is finished: with a chunk of 500 and 1,120
            // rows the fetches bring 500, 500 and 120, and the third is the last. A result of
            // exactly 1,000 rows needs a third fetch that brings 0.
            const bool end = !alive || !error.isEmpty() || n < chunk || FLoaderStop.load();
            // The view joins this thread before it goes, so `this` outlives the call.
            PostLoaderChunk(error, end, lost);
            if (end)
                break;
        }
    });
}

void TGridView::JoinLoader()
{
    if (FLoader.joinable())
        FLoader.join();
}

// Called on the loader thread. The chunk goes into the queue, and an event is posted only if the
// view has one ready, so at most one is on its way however fast the chunks come. Qt owns a posted
// event and deletes it after delivery, hence the exchange with nullptr.
void TGridView::PostLoaderChunk(const QString& error, bool end, bool lost)
{
    QEvent* event = nullptr;
    {
        std::lock_guard lock(FLoaderLock);
        FLoaderChunks.push_back({error, end, lost});
        event = std::exchange(FLoaderEvent, nullptr);
    }
    if (event)
        QCoreApplication::postEvent(this, event);
}

// Runs on the main thread and empties the queue, including chunks that arrive while it works.
void TGridView::TakeLoaderChunks()
{
    // One at a time, so that a call re-entered from a chunk's handlers keeps the order.
    for (;;) {
        TLoaderChunk c;
        {
            std::lock_guard lock(FLoaderLock);
            if (FLoaderChunks.empty()) {
                // The next event is made ready under the same lock that found the queue empty.
                // Were the lock released in between, a chunk could be queued with no event to
                // take, and nothing would wake the view for it.
                if (!FLoaderEvent)
                    FLoaderEvent = new QEvent(loaderEventType());
                return;
            }
            c = std::move(FLoaderChunks.front());
            FLoaderChunks.pop_front();
        }
        // Called without the lock: LoaderChunk may join the loader thread, and that thread needs
        // the lock to post its last chunk. Holding it here would leave both waiting for each
        // other.
        LoaderChunk(c);
    }
}

bool TGridView::event(QEvent* event)
{
    if (event->type() != loaderEventType())
        return QObject::event(event);
    TakeLoaderChunks();
    return true;
}

// The message for a load cut short, as in "Connection lost after 1200 rows: ...". The general text
// is set in lower case because it stands in the middle of the sentence.
QString TGridView::LostAfterRowsText(int rows)
{
    return QCoreApplication::translate("TGridView", "Connection lost after %1 rows: %2. The rows fetched "
                                                    "until then are shown; the rest were not read.")
        .arg(rows)
        .arg(ConnectionLostText().toLower());
}

// Takes in one chunk on the main thread. The rows are already in the dataset's pending queue; the
// chunk just tells that they came, and whether the thread ends. One that arrives after the load
// was ended, for instance by SetDataSet, is dropped here.
void TGridView::LoaderChunk(const TLoaderChunk& chunk)
{
    const QString& error = chunk.Error;
    const bool end = chunk.End;
    if (!FLoading || !FDataSet)
        return;
    // Restarted with each chunk, so the timer shows how long the fetch now under way has taken.
    // StopLoading decides by it whether to cancel on the server.
    FChunkTimer.start();
    if (FStopRequested) {
        if (end) {
            // The chunk that was under way when the stop came is the last one taken in.
            JoinLoader();
            FDataSet->MergePending();
            EndLoading(false);
        }
        return;
    }
    // The rows are merged first, so that the count in the message includes them. The load is ended
    // before the error is reported, and the listeners find a view that no longer loads and may
    // start again.
    if (!error.isEmpty()) {
        JoinLoader();
        // The rows read before the error are the result's rows as far as it goes.
        FDataSet->MergePending();
        FLoadLost = chunk.Lost;
        const QString message = chunk.Lost ? LostAfterRowsText(RecordCount()) : error;
        EndLoading(true);
        if (TGridControl* control = Control()) {
            control->QueueError(this, message);
            emit control->loadFailed(this, message);
        }
        return;
    }
    FDataSet->MergePending();
    // The number is negative: 1,500 rows so far are reported as -1500. The last chunk is not
    // reported here, as the end of the load has its own signals.
    if (TGridControl* control = Control(); control && control->OnLoadProgress && !end)
        control->OnLoadProgress(*this, -RecordCount());
    if (end) {
        // The thread is joined before the end is announced, since EndLoading and its listeners may
        // start the next load at once.
        JoinLoader();
        EndLoading(false);
    }
}

// During a full load the footer and the layout callback wait for EndLoading; here they follow the
// chunks that grid mode fetches.
void TGridView::ModelFetched(int rows)
{
    Q_UNUSED(rows);
    if (!FLoading) {
        FooterChanged();
        FireLayoutAfterOpen(); // grid mode: the first rows are in
    }
}

// A stop may cancel the fetch on the server, which comes back as an error. That one was asked for
// and is not shown.
void TGridView::ModelFailed(const QString& error)
{
    if (FLoading && FStopRequested)
        return;
    if (TGridControl* control = Control())
        control->QueueError(this, error);
}

// Ends a load in any case: complete, stopped or failed. FLoading is cleared first, because the
// listeners called below may ask for the state or begin another load.
void TGridView::EndLoading(bool failed)
{
    FLoading = false;
    if (FModel)
        FModel->SetChunkSize(kScrollChunk);
    // The group rows are built once from all records, before the count is announced, so that
    // listeners can already focus a record by its index.
    if (FGroupModel) {
        FGroupModel->Paused = false;
        FGroupModel->Rebuild();
    }
    FStopRequested = false;
    FSummariesValid = false;
    const int count = RecordCount();
    // After a failure loadingFinished is not sent; LoaderChunk reports the error instead. What
    // waits for that signal, such as a sort or the jump to the last row, therefore does not run on
    // a partial result.
    if (!failed) {
        emit loadingFinished(count);
        if (TGridControl* control = Control())
            emit control->loadFinished(this, count);
        FireLayoutAfterOpen();
    }
    FooterChanged();
    // A request that came while a stopped load was winding down is served by a second load. Its
    // handlers stay in the list until that one ends, instead of being told false now.
    if (std::exchange(FReloadAfterStop, false) && !failed && FDataSet && FDataSet->Active() &&
        !FDataSet->AllFetched() && !FLoadedHandlers.empty()) {
        LoadAll();
        return;
    }
    RunLoadedHandlers(!failed);
}

// For a layout callback that was set after the rows arrived. In grid mode the first rows are
// enough, or the certainty that there are none; otherwise all rows must be in. If not, the end of
// the load fires it.
void TGridView::LayoutIfRowsIn()
{
    if (FLoading || !FDataSet || !FDataSet->Active() || !FModel)
        return;
    if (FGridMode ? RecordCount() > 0 || !FModel->canFetchMore() : FDataSet->AllFetched())
        FireLayoutAfterOpen();
}

void TGridView::FireLayoutAfterOpen()
{
    TGridControl* control = Control();
    if (!control || !control->LayoutAfterOpen)
        return;
    // Taken out and cleared before it runs, so it is called once even if two views finish, and a
    // callback set from within it is kept for the next time.
    auto once = std::move(control->LayoutAfterOpen);
    control->LayoutAfterOpen = nullptr;
    // After the rows were laid out: the queued call runs behind the layout request.
    QTimer::singleShot(0, control, [control, once] {
        // The tables are marked as laid out before the callback runs: BestFit asks for that mark
        // and measures the visible rows when it is set, else every record.
        for (TGridView* v : control->Views())
            if (auto* table = qobject_cast<TGridTable*>(v->ItemView()))
                table->NoteLaidOut();
        once();
    });
}

// Asks for the end and returns without waiting for the thread. The load is over when the last
// chunk arrives and LoaderChunk calls EndLoading; a caller that needs it ended now must join and
// end it itself, as SetDataSet does.
void TGridView::StopLoading()
{
    FReloadAfterStop = false;
    if (!FLoading)
        return;
    // Two flags for two threads: FStopRequested tells the main thread how to take the remaining
    // chunks, and FLoaderStop is read by the loader after each fetch.
    FStopRequested = true;
    FLoaderStop = true;
    // A chunk waiting long on the server is cancelled there; a short one just ends.
    if (FLoader.joinable() && FChunkTimer.isValid() && FChunkTimer.elapsed() > 100 && !FCancelSent)
        if (auto* fib = qobject_cast<TpFIBDataSet*>(FDataSet.data()); fib && fib->Database()) {
            FCancelSent = true;
            fib->Database()->CancelOperation();
        }
    // Without a thread no last chunk will come to end the load, so it is ended here.
    if (!FLoader.joinable()) {
        EndLoading(false);
        return;
    }
    // A chunk still under way a while later is cancelled on the server, if that was not
    // asked yet; one that answers the cancel neither is ended by closing the attachment
    // from this side, which ends the waiting fetch as a lost connection.
    constexpr int kStopBoundMs = 1000;
    // Answers the database while this stop is still waiting for its thread, otherwise nullptr.
    // Each timer asks again, so nothing is cancelled or dropped once the load has ended.
    const auto stuck = [this]() -> TpFIBDatabase* {
        if (!FLoading || !FStopRequested || !FLoader.joinable())
            return nullptr;
        auto* fib = qobject_cast<TpFIBDataSet*>(FDataSet.data());
        return fib ? fib->Database() : nullptr;
    };
    // The steps for a fetch that has waited longer than 100 ms are: cancel at once, drop the
    // connection after 1,000 ms. For a shorter one they are: nothing at first, cancel after 1,000
    // ms, drop after 2,000 ms. The inner timer holds its own copy of stuck, as the outer one is
    // gone by then.
    QTimer::singleShot(kStopBoundMs, this, [this, stuck] {
        TpFIBDatabase* db = stuck();
        if (!db)
            return;
        if (FCancelSent) {
            db->DropConnection();
            return;
        }
        FCancelSent = true;
        db->CancelOperation();
        QTimer::singleShot(kStopBoundMs, this, [stuck] {
            if (TpFIBDatabase* again = stuck())
                again->DropConnection();
        });
    });
}

// Closes and opens the dataset again. Callers waiting for a complete load are told false first,
// because the rows they waited for are being given up. A failure to open is reported through the
// control.
void TGridView::Refresh()
{
    if (!FDataSet)
        return;
    RunLoadedHandlers(false);
    StopLoading();
    try {
        FDataSet->Close();
        FDataSet->Open();
    } catch (const Exception& e) {
        if (TGridControl* control = Control())
            control->QueueError(this, e.Message());
    }
}

// ---- sorting

std::vector<TGridColumn*> TGridView::SortedColumns() const
{
    std::vector<TGridColumn*> sorted;
    for (TGridColumn* c : FColumns)
        if (c->Sorted())
            sorted.push_back(c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->SortIndex() < b->SortIndex(); });
    return sorted;
}

// Without add the column becomes the only sorted one besides the grouped columns, with add it
// joins behind the others. With A grouped, a click on B sorts by A, B; a second click turns B to
// descending; adding C gives A, B, C.
void TGridView::SortByColumn(TGridColumn* column, bool add)
{
    if (!column || !column->AllowSorting())
        return;
    const Qt::SortOrder order = column->Sorted() && column->SortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    if (!add) {
        for (TGridColumn* c : FColumns)
            if (c != column && c->GroupIndex() < 0)
                c->SetSortOrder(-1, Qt::AscendingOrder);
        // The index is the number of grouped columns, so the new sort comes right after them. Put
        // in front, it would tear the groups apart.
        column->SetSortOrder(int(GroupedColumns().size()), order);
    } else if (column->Sorted()) {
        column->SetSortOrder(column->SortIndex(), order);
    } else {
        column->SetSortOrder(int(SortedColumns().size()), order);
    }
    // Keep the indexes dense in their order.
    int i = 0;
    for (TGridColumn* c : SortedColumns())
        c->FSortIndex = i++;
    ApplySorting();
}

void TGridView::ClearSorting()
{
    for (TGridColumn* c : FColumns)
        c->SetSortOrder(-1, Qt::AscendingOrder);
    ApplySorting();
}

// Brings the records into the order of the sorted columns. In grid mode, or when the server sorts,
// nothing is sorted here: just the header marks change, and OnSortingChanged lets the owner act.
void TGridView::ApplySorting()
{
    const std::vector<TGridColumn*> sorted = SortedColumns();
    if (!FGridMode && !FSortedByServer && FDataSet && FDataSet->Active() && !sorted.empty()) {
        // Sorting a part of the rows would give a wrong order, so the rest is loaded first. The
        // connection is kept in a shared pointer because the handler has to end it from within; it
        // then runs once, for this load.
        if (!FDataSet->AllFetched() || FLoading) {
            // Sorts once every record is in.
            auto conn = std::make_shared<QMetaObject::Connection>();
            *conn = connect(this, &TGridView::loadingFinished, this, [this, conn](int) {
                disconnect(*conn);
                ApplySorting();
            });
            LoadAll();
            return;
        }
        std::vector<int> fields;
        std::vector<bool> asc;
        for (TGridColumn* c : sorted)
            if (c->Field()) {
                fields.push_back(c->Field()->Index());
                asc.push_back(c->SortOrder() == Qt::AscendingOrder);
            }
        try {
            FDataSet->DoSort(fields, asc);
            // The sort changed the rows' places, so the focus is put on the row where the
            // dataset's current record is now.
            SetFocusedRecordIndex(FDataSet->CurrentRow());
        } catch (const Exception& e) {
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
        }
    }
    ColumnsChanged();
    if (FSortLock == 0 && OnSortingChanged)
        OnSortingChanged(*this);
}

// ---- grouping

std::vector<TGridColumn*> TGridView::GroupedColumns() const
{
    std::vector<TGridColumn*> grouped;
    for (TGridColumn* c : FColumns)
        if (c->GroupIndex() >= 0)
            grouped.push_back(c);
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->GroupIndex() < b->GroupIndex(); });
    return grouped;
}

// Brings the models in line with the columns' group indexes, then the sort order, and then tells
// the listener. Grouping exists for tables; a card view just has its columns sorted.
void TGridView::GroupingChanged()
{
    const std::vector<TGridColumn*> grouped = GroupedColumns();
    if (Kind() == gvkTable && FModel) {
        if (grouped.empty()) {
            if (FGroupModel) {
                // The table is moved back to the plain rows before the group model is freed, so it
                // does not stand on a destroyed model for a moment.
                SetViewModel(FModel.get());
                FGroupModel.reset();
            }
        } else {
            // An open detail row is closed first. It belongs to the detail model, which the group
            // model is about to replace under the table.
            if (auto* table = qobject_cast<TGridTableView*>(this))
                table->SetMasterRowExpanded(-1, false);
            if (!FGroupModel) {
                FGroupModel = std::make_unique<TGridGroupModel>(FModel.get());
                FGroupModel->GroupSuffix = [this](int, int first, int last) {
                    return GroupSummaryText(first, last);
                };
                FGroupModel->GroupFooterText = [this](int, int first, int last, int column) {
                    return column < ColumnCount() ? GroupFooterText(Column(column), first, last) : QString();
                };
            }
            FGroupModel->GroupFooters = HasGroupFooterSummaries();
            // During a load the group model starts paused, like one that existed before the load;
            // EndLoading rebuilds it when the rows are in.
            FGroupModel->Paused = FLoading;
            std::vector<int> columns;
            for (TGridColumn* c : grouped)
                columns.push_back(c->Index());
            FGroupModel->SetGroupColumns(columns);
            SetViewModel(FGroupModel.get());
        }
    }
    if (!grouped.empty()) {
        // Grouped columns sort first, ascending unless sorted already, in group order.
        std::vector<TGridColumn*> others;
        // Collected before the grouped columns get their new indexes, as those would mix with the
        // old ones. With X and Y sorted as 0 and 1, grouping by Z gives Z 0, X 1 and Y 2.
        for (TGridColumn* c : SortedColumns())
            if (c->GroupIndex() < 0)
                others.push_back(c);
        int i = 0;
        for (TGridColumn* c : grouped)
            c->SetSortOrder(i++, c->Sorted() ? c->SortOrder() : Qt::AscendingOrder);
        for (TGridColumn* c : others)
            c->FSortIndex = i++;
        // Groups are runs of equal values over the whole result, so grid mode is left. The
        // listener hears of it beforehand, and SetGridMode starts the load.
        if (FGridMode) {
            if (OnGroupingNeedsAllRecords)
                OnGroupingNeedsAllRecords(*this);
            SetGridMode(false);
        }
        // ApplySorting calls ColumnsChanged itself, after the load if rows are still missing.
        // Hence just the other branch calls it directly.
        ApplySorting();
    } else {
        ColumnsChanged();
    }
    if (OnGroupingChanged)
        OnGroupingChanged(*this);
}

// ---- filtering

void TGridView::QuickFilter(TGridColumn* column, TGridFilterOperator op, const QVariant& value,
                            const QString& displayText)
{
    if (!column || !column->AllowFiltering())
        return;
    FFilter->BeginUpdate();
    FFilter->Clear();
    FFilter->AddItem(column->FieldName(), op, value, displayText);
    FFilter->SetActive(true);
    FFilter->Changed();
    FFilter->EndUpdate();
}

// Passes the criteria on to the dataset, or to OnServerFilter when the owner filters on the
// server. The flag ignores calls that come back while this runs, as the SetActive in the error
// path can cause one.
void TGridView::ApplyFilter()
{
    if (FApplyingFilter)
        return;
    FApplyingFilter = true;
    const QString text = FFilter->FilterText();
    const bool on = FFilter->Active() && !text.trimmed().isEmpty();
    // The server handler gets the text whether or not the filter is active, and the dataset's own
    // filter stays untouched.
    if (OnServerFilter) {
        OnServerFilter(*this, text);
    } else if (FDataSet && FDataSet->Active()) {
        try {
            if (on) {
                if (FDataSet->Filter() != text)
                    FDataSet->SetFilter(text);
                FDataSet->SetFiltered(true);
            } else if (FDataSet->Filtered()) {
                // Switched off first and then given the text, so the dataset does not filter by a
                // text that is inactive.
                FDataSet->SetFiltered(false);
                FDataSet->SetFilter(text);
            }
        } catch (const Exception& e) {
            // A filter the dataset refuses is switched off on both sides: all records are shown
            // again, and the filter box agrees with that. The conditions stay in the criteria, so
            // they can be corrected.
            FFilter->SetActive(false);
            try {
                FDataSet->SetFiltered(false);
            } catch (const Exception&) {
            }
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
        }
    }
    FSummariesValid = false;
    FApplyingFilter = false;
    ColumnsChanged();
    if (OnFilterChanged)
        OnFilterChanged(*this);
}

// The distinct display texts of a column in sorted order, at most limit of them. The limit counts
// different texts, not rows. Reading stops when it is reached, so hasNull speaks for the rows read
// until then.
QStringList TGridView::ColumnValues(TGridColumn* column, int limit, bool* hasNull) const
{
    QStringList values;
    if (hasNull)
        *hasNull = false;
    if (!column || !column->Field() || !FDataSet || !FDataSet->Active())
        return values;
    std::set<QString> seen;
    const int rows = FDataSet->RowCount();
    for (int r = 0; r < rows && int(seen.size()) < limit; ++r) {
        TDataSet::TReadScope scope(*FDataSet, r);
        if (column->Field()->IsNull()) {
            if (hasNull)
                *hasNull = true;
            continue;
        }
        seen.insert(column->Field()->DisplayText());
    }
    for (const QString& s : seen)
        values << s;
    return values;
}

// ---- summaries

bool TGridView::HasFooterSummaries() const
{
    return std::any_of(FColumns.begin(), FColumns.end(),
                       [](TGridColumn* c) { return c->FooterSummary.Kind != skNone; });
}

// In grid mode a part of the records is there, and a sum over them would pass for a total; the
// footer is hidden then.
bool TGridView::FooterShown() const
{
    return !FGridMode && HasFooterSummaries();
}

// With no format, whole values lose their decimals: 12.0 gives "12" and 12.5 gives "12.5", others
// up to 15 digits. With no values at all a sum is "0" and a count "0", while minimum, maximum and
// average are empty.
QString TGridView::SummaryText(TGridSummaryKind kind, const QString& format, double value, int count)
{
    if (kind == skNone)
        return QString();
    if (kind == skCount)
        value = count;
    else if (count == 0 && kind != skSum)
        return QString();
    if (!format.isEmpty())
        return FormatFloat(format, value);
    if (kind == skCount || value == std::floor(value))
        return QString::number(qlonglong(value));
    return QString::number(value, 'g', 15);
}

// Works out all footers in one pass over the rows. They are marked valid at the start, so an
// inactive dataset leaves empty texts and is not tried again at every paint.
void TGridView::RecalculateSummaries()
{
    FSummaryTexts.assign(FColumns.size(), QString());
    FSummariesValid = true;
    if (!FDataSet || !FDataSet->Active() || !FooterShown())
        return;
    struct TAcc {
        TGridColumn* Column;
        size_t Index;
        double Sum = 0, Min = std::numeric_limits<double>::max(), Max = -std::numeric_limits<double>::max();
        int Count = 0;
    };
    // One entry per column with a summary and a field, so the loop over the rows skips the others.
    // Index leads back to the place in FSummaryTexts.
    std::vector<TAcc> acc;
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i]->FooterSummary.Kind != skNone && FColumns[i]->Field())
            acc.push_back({FColumns[i], i});
    const int rows = FDataSet->RowCount();
    for (int r = 0; r < rows; ++r) {
        TDataSet::TReadScope scope(*FDataSet, r);
        for (TAcc& a : acc) {
            TField* f = a.Column->Field();
            if (f->IsNull())
                continue;
            ++a.Count;
            if (a.Column->FooterSummary.Kind == skCount)
                continue;
            const double v = f->DataType() == ftBCD || f->DataType() == ftFMTBcd ? f->AsBCD().toDouble()
                                                                                  : f->AsFloat();
            a.Sum += v;
            a.Min = std::min(a.Min, v);
            a.Max = std::max(a.Max, v);
        }
    }
    for (const TAcc& a : acc) {
        const TGridSummaryKind kind = a.Column->FooterSummary.Kind;
        double v = 0;
        switch (kind) {
        case skSum: v = a.Sum; break;
        case skMin: v = a.Min; break;
        case skMax: v = a.Max; break;
        case skAverage: v = a.Count ? a.Sum / a.Count : 0; break;
        default: break;
        }
        FSummaryTexts[a.Index] = SummaryText(kind, a.Column->FooterSummary.Format, v, a.Count);
    }
}

// The texts are worked out when a paint first needs them after a change, which is why this const
// method reaches through const_cast. During a load it answers nothing: each merged chunk makes the
// texts invalid, and every paint would walk all rows again.
QString TGridView::FooterText(const TGridColumn* column) const
{
    if (!FooterShown() || FLoading)
        return QString();
    if (!FSummariesValid)
        const_cast<TGridView*>(this)->RecalculateSummaries();
    const int i = column ? column->Index() : -1;
    return i >= 0 && i < int(FSummaryTexts.size()) ? FSummaryTexts[size_t(i)] : QString();
}

// ---- selection

namespace {

// Turns a selection into sorted row intervals that do not touch or overlap, without regard to
// columns. The ranges 5-7, 0-2 and 3-4 become 0-7. Without this a row covered by two ranges would
// be counted or listed twice.
std::vector<std::pair<int, int>> SelectedIntervals(const QItemSelection& selection)
{
    std::vector<std::pair<int, int>> iv;
    iv.reserve(size_t(selection.size()));
    for (const QItemSelectionRange& r : selection)
        iv.emplace_back(r.top(), r.bottom());
    std::sort(iv.begin(), iv.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& p : iv) {
        if (!merged.empty() && p.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, p.second);
        else
            merged.push_back(p);
    }
    return merged;
}

} // namespace

int TGridView::SelectedRecordCount() const
{
    if (!ItemView()->selectionModel())
        return 0;
    int n = 0;
    for (const auto& p : SelectedIntervals(ItemView()->selectionModel()->selection())) {
        // Without groups the lengths of the intervals are added up, with no walk over the rows.
        // With groups each row is asked, since group and footer rows can be selected but are no
        // records.
        if (!FGroupModel) {
            n += p.second - p.first + 1;
            continue;
        }
        for (int r = p.first; r <= p.second; ++r)
            n += FGroupModel->RecordOfRow(r) >= 0;
    }
    return n;
}

// Record indexes in rising order. The intervals already give that for plain rows; with groups the
// view's order can differ, so the list is sorted.
std::vector<int> TGridView::SelectedRecordIndexes() const
{
    std::vector<int> rows;
    if (!ItemView()->selectionModel())
        return rows;
    for (const auto& p : SelectedIntervals(ItemView()->selectionModel()->selection()))
        for (int r = p.first; r <= p.second; ++r)
            if (const int record = RecordOfRow(r); record >= 0)
                rows.push_back(record);
    if (FGroupModel)
        std::sort(rows.begin(), rows.end());
    return rows;
}

void TGridView::ClearSelection()
{
    if (ItemView()->selectionModel())
        ItemView()->selectionModel()->clearSelection();
}

// Selects one range from corner to corner, however many rows there are, which keeps the other
// selection methods quick.
void TGridView::SelectAll()
{
    QAbstractItemModel* m = ViewModel();
    if (!m || m->rowCount() == 0 || m->columnCount() == 0)
        return;
    const QItemSelection all(m->index(0, 0), m->index(m->rowCount() - 1, m->columnCount() - 1));
    ItemView()->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void TGridView::SelectRecord(int index, bool select)
{
    QAbstractItemModel* m = ViewModel();
    const int row = RowOfRecord(index);
    if (!m || row < 0 || m->columnCount() == 0)
        return;
    const QItemSelection sel(m->index(row, 0), m->index(row, m->columnCount() - 1));
    ItemView()->selectionModel()->select(sel, select ? QItemSelectionModel::Select
                                                     : QItemSelectionModel::Deselect);
}

// Selects the gaps between the merged intervals. With 10 rows and 2-4 and 8 selected, the result
// is 0-1, 5-7 and 9. It is set in one call, so the selection changes once.
void TGridView::InvertSelection()
{
    QAbstractItemModel* m = ViewModel();
    if (!m || m->rowCount() == 0 || m->columnCount() == 0)
        return;
    const auto merged = SelectedIntervals(ItemView()->selectionModel()->selection());
    QItemSelection inverted;
    int next = 0;
    const int last = m->columnCount() - 1;
    for (const auto& p : merged) {
        if (p.first > next)
            inverted.select(m->index(next, 0), m->index(p.first - 1, last));
        next = p.second + 1;
    }
    if (next < m->rowCount())
        inverted.select(m->index(next, 0), m->index(m->rowCount() - 1, last));
    ItemView()->selectionModel()->select(inverted, QItemSelectionModel::ClearAndSelect);
}

bool TGridView::IsRecordSelected(int index) const
{
    const int row = RowOfRecord(index);
    return FModel && row >= 0 && ItemView()->selectionModel() &&
           ItemView()->selectionModel()->isRowSelected(row, QModelIndex());
}

// ---- editing, keys, copy

bool TGridView::ReadOnlyMark() const
{
    // A view without a dataset counts as read-only. Otherwise the second lowest bit of the
    // dataset's Tag decides: a Tag of 2 or 3 is marked, 0, 1 or 4 is not.
    return !FDataSet || (FDataSet->Tag() & 2) != 0;
}

// Deletes the selected records, or the focused one if none is selected. It answers false if
// nothing may be deleted, the confirmation is refused or an error comes.
bool TGridView::DeleteSelectedRecords()
{
    if (!FDataSet || !FDataSet->Active() || !FDataSet->CanModify() || ReadOnlyMark())
        return false;
    std::vector<int> rows = SelectedRecordIndexes();
    if (rows.empty() && FocusedRecordIndex() >= 0)
        rows.push_back(FocusedRecordIndex());
    if (rows.empty())
        return false;
    if (OnConfirmDelete && !OnConfirmDelete(*this, int(rows.size())))
        return false;
    // Bookmarks are taken before the first deletion, because row numbers shift with each one:
    // after row 3 is gone, the record that was row 4 is row 3. A bookmark no longer valid is
    // skipped.
    std::vector<TDataSet::TBookmark> marks;
    for (int r : rows)
        marks.push_back(FDataSet->RowBookmark(r));
    try {
        FDataSet->CheckBrowseMode();
        for (const auto& m : marks)
            if (FDataSet->BookmarkValid(m)) {
                FDataSet->GotoBookmark(m);
                FDataSet->Delete();
            }
    } catch (const Exception& e) {
        // The first error ends the loop. Records deleted before it are not brought back here.
        if (TGridControl* control = Control())
            control->QueueError(this, e.Message());
        return false;
    }
    return true;
}

// Trailing spaces, as fixed-length text fields have them, are left off; dates keep their text as
// it is.
QString TGridView::CellCopyText(TField* field) const
{
    QString t = field->Text();
    if (field->DataType() != ftDate && field->DataType() != ftDateTime)
        while (!t.isEmpty() && t.back() == QLatin1Char(' '))
            t.chop(1);
    return t;
}

QString TGridView::CopyText() const
{
    if (!FDataSet || !FDataSet->Active() || RecordCount() == 0)
        return QString();
    std::vector<int> rows = SelectedRecordIndexes();
    // With fewer than two records selected just the focused cell is copied, without header or
    // quoting. Anything more is copied as a table of the visible columns.
    if (rows.size() < 2) {
        TGridColumn* c = FocusedColumn();
        const int row = FocusedRecordIndex();
        if (!c || !c->Field() || row < 0)
            return QString();
        TDataSet::TReadScope scope(*FDataSet, row);
        return c->Field()->IsNull() ? QString() : c->Field()->Text();
    }
    std::vector<TField*> fields;
    std::vector<TGridColumn*> ordered(FColumns.begin(), FColumns.end());
    // By the place in the header, so the copied columns stand in the order the user sees, also
    // after dragging.
    std::sort(ordered.begin(), ordered.end(),
              [](TGridColumn* a, TGridColumn* b) { return a->Position() < b->Position(); });
    for (TGridColumn* c : ordered)
        if (c->Visible() && c->Field() && IsCopyableFieldType(c->Field()->DataType()))
            fields.push_back(c->Field());
    QString out;
    QStringList header;
    for (TField* f : fields)
        header << QuoteClipCell(f->FieldName());
    out += header.join(QLatin1Char('\t'));
    for (int r : rows) {
        TDataSet::TReadScope scope(*FDataSet, r);
        // The line break comes before each record, so the text does not end in one. Fields A and B
        // with two records give A and B, then one line for each record, with tabs between the
        // cells.
        out += QStringLiteral("\r\n");
        QStringList cells;
        for (TField* f : fields)
            cells << (f->IsNull() ? QString() : QuoteClipCell(CellCopyText(f)));
        out += cells.join(QLatin1Char('\t'));
    }
    return out;
}

// The keys shared by table and card views; true means the key is used up. OnKeyDown comes first
// and can take any of them.
bool TGridView::HandleKey(QKeyEvent* event)
{
    bool handled = false;
    if (OnKeyDown)
        OnKeyDown(*this, event, handled);
    if (handled)
        return true;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The key is used up even if nothing was deleted, so it does not reach the table. While a
    // record is edited or inserted it goes on as usual.
    if (event->key() == Qt::Key_Delete && FDataSet && FDataSet->State() == dsBrowse) {
        DeleteSelectedRecords();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(CopyText());
        return true;
    }
    // Ins inserts a record, as the navigator's Insert does.
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier && FDataSet &&
        FDataSet->Active() && FDataSet->State() == dsBrowse && FDataSet->CanModify() &&
        !ReadOnlyMark()) {
        try {
            FDataSet->Insert();
        } catch (const Exception& e) {
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
        }
        return true;
    }
    // Esc with no cell editor open drops the record's changes (a second Esc after the
    // one that closed the editor), as the navigator's Cancel does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FDataSet &&
        (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert)) {
        FDataSet->Cancel();
        return true;
    }
    if (ctrl && event->key() == Qt::Key_End && FGridMode && FDataSet && !FDataSet->AllFetched()) {
        // Grid mode does not have the last record yet, so all rows are loaded first. The handler
        // runs once, at the end of that load, with n as the record count, hence n - 1 for the last
        // record.
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(this, &TGridView::loadingFinished, this, [this, conn](int n) {
            disconnect(*conn);
            SetFocusedRecordIndex(n - 1);
            ItemView()->scrollToBottom();
        });
        LoadAll();
        return true;
    }
    if (ctrl && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && FDataSet &&
        (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert)) {
        try {
            FDataSet->Post();
        } catch (const Exception& e) {
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- delegate

TGridCellDelegate::TGridCellDelegate(TGridView* view) : TEditorDelegate(view), FView(view)
{
    OnEditError = [view](QWidget*, const QString& message) {
        if (TGridControl* control = view->Control())
            control->QueueError(view, message);
    };
}

// Gathers a cell's colours and text, which OnCustomDrawCell may change before painting. The
// selection colours come before those for NULL and for stripes.
TGridCellDelegate::TCellLook TGridCellDelegate::CellLook(const QStyleOptionViewItem& option,
                                                         const QModelIndex& index) const
{
    const TGridViewOptions& o = FView->Options();
    TCellLook look;
    const QPalette& pal = option.palette;
    look.Null = index.data(TDataSetTableModel::NullRole).toBool();
    const bool inserting = FView->DataSet() && FView->DataSet()->State() == dsInsert;
    // While a record is being inserted no row is painted as selected: the new record is shown in
    // the new-item row.
    if ((option.state & QStyle::State_Selected) && !inserting) {
        const bool focused = FView->ItemView()->hasFocus();
        look.Brush = focused ? (o.RowColor.isValid() ? o.RowColor : pal.color(QPalette::Highlight))
                             : pal.color(QPalette::Button);
        look.Text = focused ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    } else {
        look.Text = look.Null ? o.NullColor : pal.color(QPalette::WindowText);
        // Every second view row, that is rows 1, 3, 5, gets the stripe colour. View rows count
        // here, not records, so the stripes stay even between group rows.
        look.Brush = o.StripyGrid && (index.row() % 2) == 1
                         ? o.StripyColor
                         : (o.GridColor.isValid() ? o.GridColor : pal.color(QPalette::Base));
    }
    look.DisplayText = look.Null ? o.NullText : index.data(Qt::DisplayRole).toString();
    return look;
}

void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // Group rows are drawn by the table over its cells and grid lines (PaintGroupRowOver).
    if (const QVariant level = index.data(TGridGroupModel::GroupLevelRole); level.isValid() && level.toInt() >= 0)
        return;
    if (const QVariant footer = index.data(TGridGroupModel::GroupFooterLevelRole);
        footer.isValid() && footer.toInt() >= 0) {
        PaintGroupFooterCell(painter, option, index);
        return;
    }
    TCellLook look = CellLook(option, index);
    bool handled = false;
    if (OnCustomDrawCell)
        OnCustomDrawCell(*FView, painter, option, index, look, handled);
    if (handled)
        return;
    // The viewport was filled with its base colour already: most cells need no fill of their own.
    if (QWidget* viewport = FView->ItemView()->viewport();
        !viewport->autoFillBackground() || look.Brush != viewport->palette().color(QPalette::Base))
        painter->fillRect(option.rect, look.Brush);
    TGridColumn* column = index.column() < FView->ColumnCount() ? FView->Column(index.column()) : nullptr;
    // A NULL in a check column is drawn as the NULL text further down, not as a box.
    if (column && column->EditorClass() == gecCheckBox && !look.Null) {
        QStyleOptionViewItem o(option);
        PaintCheckCell(painter, o, option.rect.adjusted(2, 0, 0, 0), column->Properties(),
                       index.data(TDataSetTableModel::ValueRole));
        return;
    }
    painter->setPen(look.Text);
    const Qt::Alignment align = column ? column->Alignment() : (Qt::AlignLeft | Qt::AlignVCenter);
    const QRect r = option.rect.adjusted(3, 0, -3, 0);
    // Texts that surely fit are drawn at a point (no line layout); the others are elided.
    const QFontMetrics& fm = option.fontMetrics;
    // Applies to rows that are higher than one line of text with its 6 pixels; a single-line row
    // takes the quicker ways below even with automatic height on.
    if (FView->Options().CellAutoHeight && option.rect.height() > fm.lineSpacing() + 6) {
        painter->save();
        painter->setClipRect(r);
        painter->drawText(r, int(align & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap, look.DisplayText);
        painter->restore();
    } else if (DrawPlainText(painter, painter->font(), r, r.top() + (r.height() - fm.height()) / 2.0 + fm.ascent(), align,
                             look.DisplayText)) {
    } else if (look.DisplayText.size() * fm.maxWidth() <= r.width() && !look.DisplayText.contains(QLatin1Char('\n'))) {
        // The test above is a cheap upper bound: 20 characters of at most 12 pixels need no more
        // than 240, so they fit in 250 without being measured. Texts that fail it are elided,
        // which measures them.
        qreal x = r.left();
        if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
            const int w = fm.horizontalAdvance(look.DisplayText);
            // QRect::right is the last pixel inside the rectangle, so 1 is added to reach its
            // edge.
            x = align & Qt::AlignRight ? r.right() + 1 - w : r.left() + (r.width() - w) / 2.0;
        }
        const qreal y = r.top() + (r.height() - fm.height()) / 2.0 + fm.ascent();
        painter->drawText(QPointF(x, y), look.DisplayText);
    } else {
        painter->drawText(r, int(align) | Qt::TextSingleLine, fm.elidedText(look.DisplayText, Qt::ElideRight, r.width()));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(look.Text, 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
}

void TGridCellDelegate::PaintGroupRowOver(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (const QVariant level = index.data(TGridGroupModel::GroupLevelRole); level.isValid() && level.toInt() >= 0)
        PaintGroupRow(painter, option, index, level.toInt());
}

// Draws a group row as one band with its sign and bold text. Its callers pass the last shown
// column, and a call for another column draws nothing.
void TGridCellDelegate::PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index, int level) const
{
    // The row is drawn once, by its last shown column (painted last), over the whole width.
    auto* table = qobject_cast<QTableView*>(FView->ItemView());
    if (!table)
        return;
    QHeaderView* h = table->horizontalHeader();
    int first = -1, last = -1;
    // Walks the visual order, since dragging and hiding make the first and last shown columns
    // differ from the model's.
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) {
            if (first < 0)
                first = h->logicalIndex(v);
            last = h->logicalIndex(v);
        }
    if (index.column() != last)
        return;
    painter->save();
    painter->setClipping(false);
    QRect row = option.rect;
    // The left edge may lie outside the viewport when the table is scrolled sideways, so that the
    // sign and the text scroll with the columns.
    row.setLeft(table->columnViewportPosition(first));
    row.setRight(table->viewport()->width());
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(row, selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Button));
    // Each level moves in by 16 pixels: level 1 has its sign at 20 and its text at 36.
    // TGridTable::mousePressEvent uses the same 4 and 16 to find a click on the sign, so change
    // both together.
    const int indent = 4 + level * 16;
    const QRect sign(row.left() + indent, row.center().y() - 4, 9, 9);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(sign);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::WindowText));
    painter->drawLine(sign.left() + 2, sign.center().y(), sign.right() - 2, sign.center().y());
    // The upright stroke turns the minus into a plus for a closed group.
    if (!index.data(TGridGroupModel::GroupExpandedRole).toBool())
        painter->drawLine(sign.center().x(), sign.top() + 2, sign.center().x(), sign.bottom() - 2);
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    painter->drawText(row.adjusted(indent + 16, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.sibling(index.row(), 0).data(Qt::DisplayRole).toString());
    painter->restore();
}

// Draws the text if it can and answers whether it did; on false nothing was drawn, and the caller
// takes the slower way. An empty text counts as drawn.
bool TGridCellDelegate::DrawPlainText(QPainter* painter, const QFont& font, const QRect& r, qreal baseline,
                                      Qt::Alignment align, const QString& text) const
{
    // Latin text whose every character has its own glyph, when it fits, is drawn
    // from the font's glyphs and kerned advances directly: no text layout and
    // shaping per cell.
    if (text.isEmpty())
        return true;
    // Only characters from U+0020 to U+024F pass. Line breaks and tabs lie below, and combining
    // marks and scripts that need shaping lie above.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x250)
            return false;
    // Making a raw font for every cell would cost more than it saves, so the last one is kept
    // until a different font comes.
    if (!FRawFont.isValid() || font != FRawFontFor) {
        FRawFont = QRawFont::fromFont(font);
        FRawFontFor = font;
    }
    if (!FRawFont.isValid())
        return false;
    const QList<quint32> glyphs = FRawFont.glyphIndexesForString(text);
    // Glyph 0 is the font's sign for a missing character. Such a text needs another font, which
    // the ordinary drawing finds.
    if (glyphs.size() != text.size() || glyphs.contains(0u))
        return false;
    // Each glyph starts where the advances before it end: advances of 7, 6 and 7 give the
    // positions 0, 7 and 13 and a width of 20.
    const QList<QPointF> advances = FRawFont.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal width = 0;
    for (const QPointF& a : advances) {
        positions.append(QPointF(width, 0));
        width += a.x();
    }
    if (width > r.width())
        return false;
    qreal x = r.left();
    if (align & Qt::AlignRight)
        x = r.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        x = r.left() + (r.width() - width) / 2.0;
    QGlyphRun run;
    run.setRawFont(FRawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->drawGlyphRun(QPointF(x, baseline), run);
    return true;
}

// The background and frame are drawn for columns without a summary as well, so the footer row
// looks whole.
void TGridCellDelegate::PaintGroupFooterCell(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    painter->fillRect(option.rect, option.palette.color(QPalette::Button));
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    TGridColumn* column = index.column() < FView->ColumnCount() ? FView->Column(index.column()) : nullptr;
    const Qt::Alignment align = column ? column->Alignment() : (Qt::AlignLeft | Qt::AlignVCenter);
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(r, int(align) | Qt::TextSingleLine, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
}

// Answering nullptr keeps the cell closed. That happens for a read-only view or column, for rows
// without a record, and for a model column without a grid column.
QWidget* TGridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    if (index.column() >= FView->ColumnCount() || FView->ReadOnlyMark() || FView->RecordOfRow(index.row()) < 0)
        return nullptr;
    TGridColumn* column = FView->Column(index.column());
    if (column->Properties().ReadOnly)
        return nullptr;
    // Created from EditorProperties, not from the stored Properties, so that the present display
    // pattern and step options apply. The filled background hides the cell's painted text behind
    // the editor.
    QWidget* editor = CreateEditor(column->EditorProperties(), parent);
    editor->setAutoFillBackground(true);
    return editor;
}

void TGridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    TGridColumn* column = FView->Column(index.column());
    TDataSet* ds = FView->DataSet();
    TField* field = column->Field();
    const int record = FView->RecordOfRow(index.row());
    if (!ds || !field || record < 0)
        return;
    QVariant value;
    {
        // The record being edited is read as it stands, with its unsaved changes. Others are read
        // within a read scope, which leaves the dataset's current record alone. The scope has to
        // last until the value is taken.
        std::optional<TDataSet::TReadScope> scope;
        const bool editing = record == ds->CurrentRow() && ds->State() != dsBrowse;
        if (!editing)
            scope.emplace(*ds, record);
        value = EditValueFromField(*field, column->Properties().Kind, column->Properties().FloatValue);
    }
    if (TEditValue* ev = EditValueOf(editor))
        ev->SetEditValue(value);
    // A NULL shows the NULL text also inside an open text editor.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setPlaceholderText(value.isNull() ? FView->Options().NullText : QString());
    // A number editor opens with its text selected, as the text editors do: the key that
    // opened it replaces the value instead of being added to it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor);
        spin && !spin->property("harlockOpened").toBool()) {
        // Qt calls setEditorData again when the cell's data changes while the editor is open.
        // Without the mark the text would be selected again, and the next key would replace what
        // was typed.
        spin->setProperty("harlockOpened", true);
        spin->selectAll();
    }
}

void TGridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    TGridColumn* column = FView->Column(index.column());
    TDataSet* ds = FView->DataSet();
    TField* field = column->Field();
    TEditValue* ev = EditValueOf(editor);
    const int record = FView->RecordOfRow(index.row());
    if (!ds || !field || !ev || record < 0)
        return;
    // A text the editor refuses is not written when the editor closes (focus leaving it):
    // the field keeps its value, and the reason is shown.
    if (RefuseEdit(editor))
        return;
    try {
        // The record has to be in edit before a field is written. If it is not, an edit elsewhere
        // is ended first, then the dataset moves and starts editing; a record already being edited
        // keeps its other changes.
        if (ds->CurrentRow() != record || (ds->State() != dsEdit && ds->State() != dsInsert)) {
            ds->CheckBrowseMode();
            ds->GotoRow(record);
            ds->Edit();
        }
        SetFieldFromEditValue(*field, ev->EditValue(), column->Properties().Kind,
                              column->Properties().FloatValue);
    } catch (const Exception& e) {
        // Covers a record that cannot be edited as well as a value that cannot be read: EditValue
        // of a date editor raises on a text that does not follow its pattern.
        if (TGridControl* control = FView->Control())
            control->QueueError(FView, e.Message());
    }
    FView->ItemView()->viewport()->update();
}


// ---------------------------------------------------------------- table view

namespace {

// The header: the focused column's caption bold under the native look, a light
// brush otherwise; captions from the columns.
class TGridHeader : public QHeaderView {
public:
    TGridHeader(TGridTableView* view, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), FView(view)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
    }

protected:
    QSize sizeHint() const override
    {
        // The new-item row is part of the header widget, so the header grows by its height. It
        // then stays in place while the records scroll.
        QSize size = QHeaderView::sizeHint();
        size.setHeight(size.height() + FView->NewItemRowHeight());
        return size;
    }
    void paintEvent(QPaintEvent* event) override
    {
        QHeaderView::paintEvent(event);
        const int extra = FView->NewItemRowHeight();
        if (extra <= 0)
            return;
        // The new-item row under the sections: the prompt, or the new record's values.
        QPainter p(viewport());
        const QRect strip(0, height() - extra, viewport()->width(), extra);
        p.fillRect(strip, palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(strip.bottomLeft(), strip.bottomRight());
        TDataSet* ds = FView->DataSet();
        if (!ds || ds->State() != dsInsert) {
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine, FView->Options().NewItemRowText);
            return;
        }
        // Hidden columns are skipped, and each value stands under its section, so the row follows
        // resizing and dragging.
        for (TGridColumn* c : FView->Columns()) {
            if (isSectionHidden(c->Index()))
                continue;
            const QRect cell(sectionViewportPosition(c->Index()), strip.top(), sectionSize(c->Index()), extra);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(c->Alignment()) | Qt::TextSingleLine,
                       FView->NewItemRowText(c));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const int extra = FView->NewItemRowHeight();
        // A press in the new-item row is not passed to the base, which would take it for a click
        // on the section above and sort. Right of the last column the section is -1, and the
        // column is passed as nullptr.
        if (extra > 0 && event->position().y() >= height() - extra) {
            const int section = logicalIndexAt(event->position().toPoint());
            TGridColumn* column = section >= 0 && section < FView->ColumnCount() ? FView->Column(section) : nullptr;
            TDataSet* ds = FView->DataSet();
            if (ds && ds->State() == dsInsert)
                FView->EditNewItemCell(column);
            else
                FView->StartNewItem(column);
            return;
        }
        FPressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
        FPressPos = event->position().toPoint();
        QHeaderView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A press dragged up out of the header towards the shown group-by box
        // becomes a column drag; the header's own move is ended where it began.
        if (FPressed >= 0 && FPressed < FView->ColumnCount() && (event->buttons() & Qt::LeftButton) &&
            event->position().y() < -4 && FView->GroupByBox()->isVisible()) {
            const int section = FPressed;
            FPressed = -1;
            // The header believes a section move is going on. A release at the place of the press
            // ends it there, so the columns keep their order while the drag to the group box
            // begins. FPressed is cleared before, so later moves do not start it again.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(FPressPos), mapToGlobal(QPointF(FPressPos)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QHeaderView::mouseReleaseEvent(&release);
            FView->StartColumnDrag(FView->Column(section));
            return;
        }
        QHeaderView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        FPressed = -1;
        QHeaderView::mouseReleaseEvent(event);
    }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const QModelIndex cur = FView->Table()->currentIndex();
        const bool focused = cur.isValid() && cur.column() == logicalIndex;
        QFont f = font();
        f.setBold(focused && FView->Options().NativeLook);
        painter->setFont(f);
        // Drawn here: the base asks the selection model whether the whole column is
        // selected, which walks every row of a large selection.
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        // The base class passes the full height including the new-item row, so that part is cut
        // off again.
        opt.rect = rect.adjusted(0, 0, 0, -FView->NewItemRowHeight());
        opt.section = logicalIndex;
        opt.fontMetrics = QFontMetrics(f);
        opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        if (logicalIndex < FView->ColumnCount())
            opt.text = FView->Column(logicalIndex)->Caption();
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.sortIndicator = QStyleOptionHeader::None;
        // The same reading as in QHeaderView: SortDown stands for an ascending order.
        if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
            opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
        // Styles draw the outer edges differently from the inner ones, so the place is told by the
        // visual index, not the logical one.
        const int visual = visualIndex(logicalIndex);
        opt.position = count() == 1 ? QStyleOptionHeader::OnlyOneSection
                       : visual == 0 ? QStyleOptionHeader::Beginning
                       : visual == count() - 1 ? QStyleOptionHeader::End
                                               : QStyleOptionHeader::Middle;
        if (focused && !FView->Options().NativeLook)
            opt.palette.setColor(QPalette::Button, palette().color(QPalette::Midlight));
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    }

private:
    TGridTableView* FView;
    int FPressed = -1;
    QPoint FPressPos;
};

// An indicator mark centred in rect: a triangle, an I-beam or an asterisk.
void DrawIndicatorMark(QPainter* painter, const QRect& rect, TGridTableView::TIndicatorMark mark,
                       const QColor& color)
{
    const QPoint c = rect.center();
    painter->save();
    switch (mark) {
    case TGridTableView::imFocused: {
        const QPoint tri[3] = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                               QPoint(c.x() - 2, c.y() + 4)};
        painter->setBrush(color);
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(tri, 3);
        break;
    }
    case TGridTableView::imEditing:
        painter->setPen(QPen(color, 1));
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 2, c.y() - 5, c.x() + 2, c.y() - 5);
        painter->drawLine(c.x() - 2, c.y() + 5, c.x() + 2, c.y() + 5);
        break;
    case TGridTableView::imInserting:
        painter->setPen(QPen(color, 1));
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
        painter->drawLine(c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3);
        painter->drawLine(c.x() - 3, c.y() + 3, c.x() + 3, c.y() - 3);
        break;
    case TGridTableView::imNone:
        break;
    }
    painter->restore();
}

// The new-item row's indicator cell: the asterisk of the record being inserted.
class TGridNewItemMark : public QWidget {
public:
    TGridNewItemMark(TGridTableView* view, QWidget* parent) : QWidget(parent), FView(view)
    {
        setObjectName(QStringLiteral("NewItemMark"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        // The row -1 stands for the new-item row, which has no row in the model.
        DrawIndicatorMark(&p, r, FView->IndicatorMark(-1), palette().color(QPalette::WindowText));
    }

private:
    TGridTableView* FView;
};

// The indicator column: the mark of the focused record and its state.
class TGridIndicator : public QHeaderView {
public:
    TGridIndicator(TGridTableView* view, QWidget* parent) : QHeaderView(Qt::Vertical, parent), FView(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(true);
        setFixedWidth(14);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // With details, record rows show the open/close box instead of a state mark. The plus
        // turns into a minus for the one record whose detail is open; a click is handled in the
        // table view's constructor.
        if (FView->HasDetails() && FView->RecordOfRow(logicalIndex) >= 0) {
            const QRect box(rect.center().x() - 4, rect.center().y() - 4, 9, 9);
            painter->setPen(palette().color(QPalette::Mid));
            painter->setBrush(palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->setPen(palette().color(QPalette::WindowText));
            painter->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            if (FView->ExpandedMasterRecord() != FView->RecordOfRow(logicalIndex))
                painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
            return;
        }
        const TGridTableView::TIndicatorMark mark = FView->IndicatorMark(logicalIndex);
        if (mark == TGridTableView::imNone)
            return;
        if (!FView->Options().NativeLook)
            painter->fillRect(rect.adjusted(0, 0, -1, -1), palette().color(QPalette::Midlight));
        DrawIndicatorMark(painter, rect, mark, palette().color(QPalette::WindowText));
    }

private:
    TGridTableView* FView;
};

// The footer row: one cell per column under its header section.
class TGridFooterBar : public QWidget {
public:
    explicit TGridFooterBar(TGridTableView* view, QWidget* parent) : QWidget(parent), FView(view)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        TGridTable* t = FView->Table();
        // Section positions count from the table's viewport, which starts right of the indicator
        // column, while the footer spans the whole width. Without the offset the cells would stand
        // too far left by that width.
        const int offset = t->viewport()->x();
        QHeaderView* h = t->horizontalHeader();
        for (TGridColumn* c : FView->Columns()) {
            const int i = c->Index();
            if (h->isSectionHidden(i))
                continue;
            const QRect r(offset + h->sectionViewportPosition(i), 2, h->sectionSize(i), height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(1, 0, -2, -1));
            // Asking for the text works out the summaries of all columns if they are out of date,
            // so the first cell bears the cost of the whole row.
            const QString text = FView->FooterText(c);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(4, 0, -4, 0), int(c->Alignment()) | Qt::TextSingleLine, text);
        }
    }

private:
    TGridTableView* FView;
};

} // namespace

namespace {

// The table's style: cells paint their whole background in the delegate, so the
// row panel the table asks the style for under every cell is left out (it cost
// a style call with colour computations per cell of every paint).
class TGridTableStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelItemViewRow && qobject_cast<const TGridTable*>(widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

TGridTable::TGridTable(TGridTableView* view, QWidget* parent) : QTableView(parent), FView(view)
{
    // On the style the program runs with (a proxy without a base would take the desktop's).
    auto* style = new TGridTableStyle(QApplication::style()->name());
    // A widget does not own the style set on it. As the table's child it is freed together with
    // the table.
    style->setParent(this);
    setStyle(style);
}

// Offers a key to the group rows first, then to the view, then to the incremental search and last
// to Qt. While a cell editor is open none of the first three takes it.
void TGridTable::keyPressEvent(QKeyEvent* event)
{
    if (TGridGroupModel* groups = FView->GroupModel(); groups && state() != EditingState) {
        const int row = currentIndex().row();
        if (groups->IsGroupRow(row)) {
            const int key = event->key();
            if (key == Qt::Key_Left || key == Qt::Key_Minus || key == Qt::Key_Right || key == Qt::Key_Plus) {
                ToggleGroup(row, key == Qt::Key_Right || key == Qt::Key_Plus);
                return;
            }
        }
    }
    if (state() != EditingState && FView->HandleKey(event))
        return;
    if (state() != EditingState && FView->Options().AutoSearch) {
        // Shift and the keypad do not count as modifiers, since capital letters and keypad digits
        // are ordinary text to search for. A key used here does not reach Qt, which would open a
        // cell editor with it.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = event->text();
        if (mods == Qt::NoModifier && !text.isEmpty() && text.front().isPrint()) {
            FView->IncSearch(FView->IncSearchText() + text);
            return;
        }
        if (mods == Qt::NoModifier && event->key() == Qt::Key_Backspace && !FView->IncSearchText().isEmpty()) {
            // The search starts over with the shorter text: "Mey" becomes "Me". From one character
            // nothing is left, and the search just ends.
            const QString shorter = FView->IncSearchText().chopped(1);
            FView->ClearIncSearch();
            if (!shorter.isEmpty())
                FView->IncSearch(shorter);
            return;
        }
        if (mods == Qt::ControlModifier && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
            !FView->IncSearchText().isEmpty()) {
            FView->IncSearchNext(event->key() == Qt::Key_Down);
            return;
        }
        // Any other key ends the search. Modifier keys on their own do not: Ctrl is pressed before
        // Down in Ctrl+Down, and the search text is still needed then.
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta &&
            key != Qt::Key_AltGr)
            FView->ClearIncSearch();
    }
    QTableView::keyPressEvent(event);
}

void TGridTable::updateGeometries()
{
    QTableView::updateGeometries();
    FView->PlaceQuickButton();
}

void TGridTable::updateEditorGeometries()
{
    QTableView::updateEditorGeometries();
    // An expanded detail spans the master's columns; it takes the visible width where the
    // columns are narrower than the table.
    if (QWidget* host = FView->DetailHost(); host && host->isVisible()) {
        // The base has just placed the host over the spanned columns. It is made wider if the
        // viewport reaches further, but not narrower, so with wide columns it scrolls with them.
        const QRect r = host->geometry();
        const int wide = viewport()->width() - r.x();
        if (wide > r.width())
            host->setGeometry(r.x(), r.y(), wide, r.height());
    }
}

void TGridTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    ScheduleRowHeights();
}

// Opens or closes a group and leaves the focus on its row. Rows that are no group are ignored. The
// column is remembered beforehand, because the change of rows can clear the current index.
void TGridTable::ToggleGroup(int row, bool expand)
{
    TGridGroupModel* groups = FView->GroupModel();
    if (!groups || !groups->IsGroupRow(row))
        return;
    const int column = std::max(currentIndex().column(), 0);
    // Group rows keep their place: only rows after them come or go.
    groups->SetExpanded(row, expand);
    FView->ColumnsChanged();
    setCurrentIndex(model()->index(row, column));
}

void TGridTable::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    if (TGridGroupModel* groups = FView->GroupModel(); groups && i.isValid() && groups->IsGroupRow(i.row())) {
        const int level = groups->GroupLevel(i.row());
        // Measured from the first visual column, where the group row begins, so a sideways scroll
        // is allowed for. For level 1 the sign answers from 20 to 32 pixels, a little wider than
        // it is drawn.
        const int x = event->position().toPoint().x() - columnViewportPosition(horizontalHeader()->logicalIndex(0));
        if (x >= 4 + level * 16 && x <= 4 + level * 16 + 12) {
            ToggleGroup(i.row(), !groups->Expanded(i.row()));
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TGridTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    if (TGridGroupModel* groups = FView->GroupModel(); groups && i.isValid() && groups->IsGroupRow(i.row())) {
        ToggleGroup(i.row(), !groups->Expanded(i.row()));
        return;
    }
    // With a handler set, a double click does not open the cell editor. The record can be -1 for a
    // row that has none, and the column nullptr.
    if (FView->OnCellDblClick && i.isValid()) {
        FView->OnCellDblClick(*FView, FView->RecordOfRow(i.row()),
                              i.column() < FView->ColumnCount() ? FView->Column(i.column()) : nullptr);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// Stands in for a first paint that has not come yet; an empty, hidden or sizeless table does not
// count.
void TGridTable::NoteLaidOut()
{
    if (model() && model()->rowCount() > 0 && isVisible() && !viewport()->size().isEmpty())
        FLaidOut = true;
}

void TGridTable::paintEvent(QPaintEvent* event)
{
    if (model() && model()->rowCount() > 0)
        FLaidOut = true;
    QTableView::paintEvent(event);
    // Group rows are drawn after the base has painted cells and grid lines, as both would
    // otherwise cut through them.
    TGridGroupModel* groups = FView->GroupModel();
    if (!groups || model() != groups)
        return;
    // Group rows over the cells and the grid lines, each across the whole row.
    QHeaderView* h = horizontalHeader();
    int last = -1;
    for (int v = h->count() - 1; v >= 0 && last < 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            last = h->logicalIndex(v);
    // Just the rows touched by the repaint are drawn. rowAt answers -1 below the last row: for the
    // top edge there is nothing to draw, for the bottom edge the last row is meant.
    const int first = rowAt(event->rect().top());
    int end = rowAt(event->rect().bottom());
    if (first < 0 || last < 0)
        return;
    if (end < 0)
        end = groups->rowCount() - 1;
    QPainter painter(viewport());
    for (int row = first; row <= end; ++row) {
        if (!groups->IsGroupRow(row))
            continue;
        const QModelIndex index = groups->index(row, last);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        FView->Delegate()->PaintGroupRowOver(&painter, option, index);
    }
}

// The header shows the focused column and the indicator the focused row, so each is repainted when
// its part of the current index moves.
void TGridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.column() != previous.column())
        horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// The footer is a widget of its own and has to follow a sideways scroll. Rows newly scrolled in
// may need another height.
void TGridTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && FView->Footer())
        FView->Footer()->update();
    if (dy != 0)
        ScheduleRowHeights();
}

// Builds the site from top to bottom: group box, table, footer, filter box, navigator. The site
// has no parent at first; TGridControl::LevelsChanged puts it into its stack.
TGridTableView::TGridTableView(TGridLevel* level, const QString& name) : TGridView(level, name)
{
    FSite = new QWidget;
    FSite->setObjectName(name + QStringLiteral("_Site"));
    auto* layout = Unpadded(new QVBoxLayout(FSite));
    layout->setSpacing(0);
    FGroupBox = Named("GroupByBox", new QLabel(FSite));
    FGroupBox->setContentsMargins(6, 6, 6, 6);
    FGroupBox->setAutoFillBackground(true);
    FGroupBox->setBackgroundRole(QPalette::Mid);
    FGroupBox->setAcceptDrops(true);
    FGroupBox->installEventFilter(this);
    layout->addWidget(FGroupBox);
    FTable = new TGridTable(this, FSite);
    FTable->setObjectName(name);
    FTable->setProperty("harlockGridView", QVariant::fromValue<QObject*>(this));
    // The header is replaced before anything is connected to it, since the signals below would
    // otherwise hang on the one that is discarded.
    FTable->setHorizontalHeader(new TGridHeader(this, FTable));
    FTable->horizontalHeader()->viewport()->setAcceptDrops(true);
    FTable->horizontalHeader()->viewport()->installEventFilter(this);
    FTable->setVerticalHeader(new TGridIndicator(this, FTable));
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    FTable->setWordWrap(false);
    FQuickButton = Named("QuickCustomizationButton", new QToolButton(FTable));
    FQuickButton->setAutoRaise(true);
    FQuickButton->setArrowType(Qt::DownArrow);
    FQuickButton->setToolTip(QStringLiteral("Columns"));
    connect(FQuickButton, &QToolButton::clicked, this, [this] { ShowQuickCustomization(); });
    FNewItemMark = new TGridNewItemMark(this, FTable);
    FDelegate = new TGridCellDelegate(this);
    FTable->setItemDelegate(FDelegate);
    layout->addWidget(FTable, 1);
    FFooter = Named("Footer", new TGridFooterBar(this, FSite));
    layout->addWidget(FFooter);
    FFilterBox = Named("FilterBox", new QWidget(FSite));
    auto* fl = new QHBoxLayout(FFilterBox);
    fl->setContentsMargins(4, 2, 4, 2);
    FFilterClear = new QToolButton(FFilterBox);
    FFilterClear->setText(QStringLiteral("x"));
    FFilterClear->setAutoRaise(true);
    FFilterCheck = new QCheckBox(FFilterBox);
    FFilterLabel = new QLabel(FFilterBox);
    FFilterMRUButton = new QToolButton(FFilterBox);
    FFilterMRUButton->setArrowType(Qt::DownArrow);
    FFilterMRUButton->setAutoRaise(true);
    FFilterMRUButton->setPopupMode(QToolButton::InstantPopup);
    FFilterMRUButton->setMenu(new QMenu(FFilterMRUButton));
    connect(FFilterMRUButton->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* m = FFilterMRUButton->menu();
        // The menu is filled each time it opens, so it shows the present list, and the positions
        // caught by its actions match it.
        m->clear();
        const QStringList texts = FilterMRUTexts();
        for (int i = 0; i < texts.size(); ++i)
            m->addAction(texts[i], this, [this, i] { ApplyFilterMRU(i); });
    });
    fl->addWidget(FFilterClear);
    fl->addWidget(FFilterCheck);
    fl->addWidget(FFilterLabel, 1);
    fl->addWidget(FFilterMRUButton);
    layout->addWidget(FFilterBox);
    FNavigator = new TGridNavigator(FSite, name + QStringLiteral("_Navigator"));
    AppendThroughLoading(*FNavigator);
    layout->addWidget(FNavigator);
    FTable->installEventFilter(this);
    connect(FFilterClear, &QToolButton::clicked, this, [this] { FFilter->Clear(); });
    connect(FFilter, &TGridFilterCriteria::changed, this, [this] { RememberFilter(); });
    connect(FFilterCheck, &QCheckBox::toggled, this, [this](bool on) { FFilter->SetActive(on); });
    QHeaderView* h = FTable->horizontalHeader();
    connect(h, &QHeaderView::sectionClicked, this, &TGridTableView::HeaderClicked);
    // Hiding a section reports size 0. That is not stored, so the column gets its old width back
    // when it is shown again.
    connect(h, &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        if (i < ColumnCount() && size > 0)
            Column(i)->FWidth = size;
        FFooter->update();
    });
    connect(h, &QHeaderView::sectionMoved, FFooter, qOverload<>(&QWidget::update));
    // A click on the indicator opens the record's detail, or closes it if it is the open one. Rows
    // without a record do nothing.
    connect(FTable->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        const int record = RecordOfRow(row);
        if (record >= 0 && HasDetails())
            SetMasterRowExpanded(record, ExpandedMasterRecord() != record);
    });
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, [this, h](const QPoint& pos) {
        const int i = h->logicalIndexAt(pos);
        if (i >= 0 && i < ColumnCount())
            ShowFilterDropDown(Column(i));
    });
    // Last, because it sets up the table, the headers, the navigator and the boxes created above.
    OptionsChanged();
}

TGridTableView::~TGridTableView()
{
    FDestroying = true;
    delete FSite;
}

void TGridTableView::OptionsChanged()
{
    const TGridViewOptions& o = Options();
    FTable->verticalHeader()->setVisible(o.Indicator);
    FTable->setSelectionMode(o.MultiSelect ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
    FTable->setShowGrid(o.GridLines);
    FTable->horizontalHeader()->setSectionResizeMode(o.ColumnAutoWidth ? QHeaderView::Stretch
                                                                       : QHeaderView::Interactive);
    FNavigator->setVisible(o.ShowNavigator);
    UpdateBoxes();
    // Called by name because the slot is protected in QTableView. It reaches the table's own
    // version, which places the quick button as well.
    QMetaObject::invokeMethod(FTable, "updateGeometries");
    FTable->horizontalHeader()->viewport()->update();
    // Setting the default size puts all rows back to it, even if the value is the same. That
    // undoes the heights left from automatic height.
    if (!o.CellAutoHeight)
        FTable->verticalHeader()->setDefaultSectionSize(FTable->verticalHeader()->defaultSectionSize());
    FTable->ScheduleRowHeights();
}

// Carries visibility and widths from the columns to the header, which forgets them when the model
// is reset or replaced. With automatic width the header shares out the space itself, and stored
// widths would work against it.
void TGridTableView::ColumnsChanged()
{
    if (!FModel)
        return;
    QHeaderView* h = FTable->horizontalHeader();
    for (TGridColumn* c : FColumns) {
        const int i = c->Index();
        FTable->setColumnHidden(i, !c->FVisible);
        if (!Options().ColumnAutoWidth)
            h->resizeSection(i, c->FWidth);
    }
    UpdateSortIndicators();
    UpdateBoxes();
}

void TGridTableView::FooterChanged()
{
    UpdateBoxes();
    FFooter->update();
}

void TGridTableView::HeaderClicked(int section)
{
    if (section < 0 || section >= ColumnCount())
        return;
    // With Shift held the column is added to the sort, otherwise it replaces it.
    SortByColumn(Column(section), QApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TGridTableView::UpdateSortIndicators()
{
    QHeaderView* h = FTable->horizontalHeader();
    const std::vector<TGridColumn*> sorted = SortedColumns();
    if (sorted.empty()) {
        h->setSortIndicatorShown(false);
        return;
    }
    // The header can show one arrow, so it stands on the first sorted column, which is the first
    // grouped one if there are groups.
    h->setSortIndicatorShown(true);
    h->setSortIndicator(sorted.front()->Index(), sorted.front()->SortOrder());
}

QString TGridTableView::GroupByBoxText() const
{
    return FGroupBox->text();
}

QString TGridTableView::FilterBoxText() const
{
    return FFilterLabel->text();
}

// Puts the active filter at the front of the recent ones. An equal one is taken out first: with A,
// B, C in the list, using B again gives B, A, C. The list is then cut to FilterMRUCount, a
// negative count being taken as 0.
void TGridTableView::RememberFilter()
{
    if (FFilter->IsEmpty() || !FFilter->Active())
        return;
    const QString text = FFilter->DisplayFilterText();
    std::erase_if(FFilterMRU, [&](const TFilterMRU& m) { return m.Text == text; });
    FFilterMRU.insert(FFilterMRU.begin(), {text, FFilter->SaveToStream()});
    if (int(FFilterMRU.size()) > FilterMRUCount)
        FFilterMRU.resize(size_t(std::max(FilterMRUCount, 0)));
    FFilterMRUButton->setEnabled(!FFilterMRU.empty());
}

QStringList TGridTableView::FilterMRUTexts() const
{
    QStringList texts;
    for (const TFilterMRU& m : FFilterMRU)
        texts << m.Text;
    return texts;
}

void TGridTableView::ApplyFilterMRU(int index)
{
    if (index < 0 || index >= int(FFilterMRU.size()))
        return;
    // A copy is needed: loading the filter signals a change, and RememberFilter then moves the
    // entries of the list this text comes from.
    const QByteArray stream = FFilterMRU[size_t(index)].Stream;
    FFilter->LoadFromStream(stream);
}

void TGridTableView::UpdateBoxes()
{
    const std::vector<TGridColumn*> grouped = GroupedColumns();
    if (grouped.empty()) {
        FGroupBox->setText(ComponentText("sTV_GroupPrompt"));
    } else {
        QStringList captions;
        for (TGridColumn* c : grouped)
            captions << c->Caption();
        FGroupBox->setText(captions.join(QStringLiteral("  >  ")));
    }
    // The box stays visible while columns are grouped, even if the option is off, so that the
    // grouping can be seen.
    FGroupBox->setVisible(Options().GroupByBox || !grouped.empty());
    const bool hasFilter = !FFilter->IsEmpty();
    FFilterBox->setVisible(hasFilter);
    if (hasFilter) {
        // Without the blocker, setting the check box would switch the filter again, and that would
        // lead back here.
        const QSignalBlocker block(FFilterCheck);
        FFilterCheck->setChecked(FFilter->Active());
        FFilterLabel->setText(FFilter->DisplayFilterText());
    }
    FFooter->setVisible(FooterShown());
}

// Sets each column to the width of its widest text within limits. Bold metrics are used, as the
// focused column's caption can be bold.
void TGridTableView::BestFit()
{
    if (!FModel)
        return;
    QFont bold = FTable->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int maxAllowed = std::max(
        100, FTable->width() - FTable->verticalScrollBar()->sizeHint().width() - 14);
    // The width of 100 digits, measured as four digits times 25. No ordinary column grows beyond
    // that or beyond the visible table.
    const int digits = fm.horizontalAdvance(QStringLiteral("0000")) * 25;
    const int nullWidth = fm.horizontalAdvance(Options().NullText);
    // Before the first layout it is not known which rows are visible, so all records are measured.
    // Afterwards it is at most BestFitMaxRecordCount of them, from the first visible row on.
    const bool allRecords = RecordCount() > 0 && !FTable->LaidOut();
    const int rows = allRecords ? RecordCount() : std::min(RecordCount(), Options().BestFitMaxRecordCount);
    const int first = allRecords ? 0 : std::max(0, FTable->rowAt(0));
    for (TGridColumn* c : FColumns) {
        TField* f = c->Field();
        const bool blob = f && f->IsBlob();
        const int cap = blob ? 40 : std::min(digits, maxAllowed);
        int widest = fm.horizontalAdvance(c->Caption()) + 24;
        // Each distinct text is measured once, and none once the column is at its cap.
        QSet<QString> measured;
        if (f && FDataSet && FDataSet->Active())
            for (int r = first; r < first + rows && r < RecordCount() && widest < cap; ++r) {
                TDataSet::TReadScope scope(*FDataSet, r);
                int w = nullWidth;
                if (!f->IsNull()) {
                    const QString text = f->DisplayText();
                    if (measured.contains(text))
                        continue;
                    measured.insert(text);
                    w = fm.horizontalAdvance(text);
                }
                widest = std::max(widest, w + 8);
            }
        int width = std::min(widest, cap);
        // The lower limit wins over the cap. A BLOB column is capped at 40 pixels, but with a
        // field name 60 pixels wide it becomes 100.
        const int least = std::max(fm.horizontalAdvance(c->FieldName()) + 40, nullWidth);
        c->SetWidth(std::max(width, least));
    }
    FFooter->update();
}

bool TGridTableView::HasDetails() const
{
    if (!FLevel)
        return false;
    for (int i = 0; i < FLevel->Count(); ++i)
        if (FLevel->Item(i)->View())
            return true;
    return false;
}

int TGridTableView::ExpandedMasterRecord() const
{
    return FDetailModel ? FDetailModel->ExpandedRecord() : -1;
}

bool TGridTableView::HasGridModeDetails() const
{
    if (FLevel)
        for (int i = 0; i < FLevel->Count(); ++i)
            if (TGridView* child = FLevel->Item(i)->View(); child && child->GridMode())
                return true;
    return false;
}

// True if the open detail belongs to another record than the focused one and may not stay so.
// Details in grid mode show the rows of the dataset's current record, so theirs cannot stay open
// elsewhere.
bool TGridTableView::ExpansionLeftBehind(int focused) const
{
    const int expanded = ExpandedMasterRecord();
    return expanded >= 0 && focused >= 0 && focused != expanded &&
           (DetailFollowsFocus || HasGridModeDetails());
}

void TGridTableView::FocusedRecordMoved(int record)
{
    if (!ExpansionLeftBehind(record))
        return;
    // After the selection model's signal: the detail row leaves the model.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Asked again when the queued call runs: the focus may have moved on, or back, since
            // it was posted.
            const int focused = FocusedRecordIndex();
            if (!ExpansionLeftBehind(focused))
                return;
            SetMasterRowExpanded(ExpandedMasterRecord(), false);
            if (DetailFollowsFocus)
                SetMasterRowExpanded(focused, true);
        },
        Qt::QueuedConnection);
}

// Opens or closes the detail row below a record. One record at most is open, so an open one is
// closed before another follows.
void TGridTableView::SetMasterRowExpanded(int record, bool expanded)
{
    const int current = ExpandedMasterRecord();
    if (current >= 0 && (!expanded || record != current)) {
        // The order matters: the span and the widget are taken off while the detail row still
        // exists, then the row leaves the model. Removing the row first would leave them on the
        // record that moves up.
        const int row = FDetailModel->DetailRow();
        FTable->clearSpans();
        FTable->setIndexWidget(FDetailModel->index(row, 0), nullptr); // frees the host
        FDetailModel->SetExpandedRecord(-1);
        // Details that hold all their rows are released from the master record. Those in grid mode
        // are left as they are.
        for (int i = 0; i < FLevel->Count(); ++i)
            if (TGridView* child = FLevel->Item(i)->View(); child && !child->GridMode())
                LinkDetailRecords(this, -1, child);
    }
    // Opening is refused with grouped rows, which use another model, and for a record that does
    // not exist or is open already.
    if (!expanded || record < 0 || record >= RecordCount() || !HasDetails() || FGroupModel ||
        record == ExpandedMasterRecord())
        return;
    // Grid-mode details follow the dataset's current record: the expanded one is focused.
    const int focus = HasGridModeDetails() ? record : FocusedRecordIndex();
    if (!FDetailModel) {
        FDetailModel = std::make_unique<TGridDetailModel>(FModel.get());
        SetViewModel(FDetailModel.get());
    }
    for (int i = 0; i < FLevel->Count(); ++i) {
        TGridView* child = FLevel->Item(i)->View();
        if (!child)
            continue;
        // A grid-mode detail reads just its master's rows, so the listener has to supply them.
        // Otherwise the rows are there and are picked by the link to the master record.
        if (child->GridMode()) {
            if (OnDetailExpanding)
                OnDetailExpanding(*this, record, *child);
        } else {
            LinkDetailRecords(this, record, child);
        }
    }
    // The row exists only after this call, so its span, height and widget are set afterwards.
    FDetailModel->SetExpandedRecord(record);
    const int row = FDetailModel->DetailRow();
    // With a single column there is nothing to span.
    if (FModel->columnCount() > 1)
        FTable->setSpan(row, 0, 1, FModel->columnCount());
    FTable->setRowHeight(row, DetailRowHeight);
    FDetailHost = new TGridDetailHost(FLevel, nullptr);
    FTable->setIndexWidget(FDetailModel->index(row, 0), FDetailHost);
    // The first expansion puts a model of its own under the table, which loses the focus.
    if (focus >= 0 && FocusedRecordIndex() != focus)
        SetFocusedRecordIndex(focus);
}

// ---------------------------------------------------------------- card view

namespace {

class TGridCardDelegate : public QStyledItemDelegate {
public:
    explicit TGridCardDelegate(TGridCardView* view) : QStyledItemDelegate(view), FView(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // All cards have the same height: 5 rows with a font 14 pixels high give 5 * 18 + 10 =
        // 100. The line height here must match the one used in paint.
        const int rows = int(FView->CardRows().size());
        return QSize(FView->Options().CardWidth, rows * (option.fontMetrics.height() + 4) + 10);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect card = option.rect.adjusted(4, 4, -4, -4);
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(card, option.palette.color(QPalette::Base));
        p->setPen(selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Mid));
        p->drawRect(card.adjusted(0, 0, -1, -1));
        const int lh = option.fontMetrics.height() + 4;
        // Two fifths of the card are for the caption, the rest for the value: 80 and 120 of 200
        // pixels.
        const int captionWidth = card.width() * 2 / 5;
        int y = card.top() + 3;
        TDataSet* ds = FView->DataSet();
        if (!ds || !ds->Active())
            return;
        // The row is used as the record index directly, because group and detail models are made
        // for tables alone.
        TDataSet::TReadScope scope(*ds, index.row());
        for (TGridColumn* c : FView->CardRows()) {
            const QRect cr(card.left() + 4, y, captionWidth - 6, lh);
            const QRect vr(card.left() + captionWidth, y, card.width() - captionWidth - 4, lh);
            p->setPen(option.palette.color(QPalette::WindowText));
            p->drawText(cr, Qt::AlignLeft | Qt::AlignVCenter,
                        option.fontMetrics.elidedText(c->Caption() + QLatin1Char(':'), Qt::ElideRight, cr.width()));
            TField* f = c->Field();
            const bool null = !f || f->IsNull();
            p->setPen(null ? FView->Options().NullColor : option.palette.color(QPalette::WindowText));
            const QString text = null ? FView->Options().NullText : f->DisplayText();
            p->drawText(vr, Qt::AlignLeft | Qt::AlignVCenter,
                        option.fontMetrics.elidedText(text, Qt::ElideRight, vr.width()));
            y += lh;
        }
    }

private:
    TGridCardView* FView;
};

class TGridCardList : public QListView {
public:
    TGridCardList(TGridCardView* view, QWidget* parent) : QListView(parent), FView(view) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TGridCardView* FView;
};

} // namespace

// The view's keys come first, as in the table, so that deleting, copying and inserting work alike
// in both.
void TGridCardList::keyPressEvent(QKeyEvent* event)
{
    if (FView->HandleKey(event))
        return;
    QListView::keyPressEvent(event);
}

TGridCardView::TGridCardView(TGridLevel* level, const QString& name) : TGridView(level, name)
{
    FSite = new QWidget;
    FSite->setObjectName(name + QStringLiteral("_Site"));
    auto* layout = Unpadded(new QVBoxLayout(FSite));
    layout->setSpacing(0);
    FList = new TGridCardList(this, FSite);
    FList->setObjectName(name);
    FList->setProperty("harlockGridView", QVariant::fromValue<QObject*>(this));
    FList->setViewMode(QListView::IconMode);
    FList->setResizeMode(QListView::Adjust);
    FList->setMovement(QListView::Static);
    // The list may measure one card and use its size for all of them, which holds because the
    // height depends on the visible columns and not on the record.
    FList->setUniformItemSizes(true);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setItemDelegate(new TGridCardDelegate(this));
    layout->addWidget(FList, 1);
    FNavigator = new TGridNavigator(FSite, name + QStringLiteral("_Navigator"));
    AppendThroughLoading(*FNavigator);
    layout->addWidget(FNavigator);
    FList->installEventFilter(this);
    OptionsChanged();
}

TGridCardView::~TGridCardView()
{
    delete FSite;
}

std::vector<TGridColumn*> TGridCardView::CardRows() const
{
    std::vector<TGridColumn*> rows;
    for (TGridColumn* c : FColumns)
        if (c->Visible())
            rows.push_back(c);
    return rows;
}

void TGridCardView::ColumnsChanged()
{
    // A full new layout, as showing or hiding a column changes the height of every card.
    FList->doItemsLayout();
    FList->viewport()->update();
}

void TGridCardView::OptionsChanged()
{
    FList->setFlow(Options().CardsVertical ? QListView::TopToBottom : QListView::LeftToRight);
    FList->setWrapping(true);
    FNavigator->setVisible(Options().ShowNavigator);
}

// ---------------------------------------------------------------- level

TGridLevel::TGridLevel(TGridControl* control, TGridLevel* parentLevel)
    : QObject(parentLevel ? static_cast<QObject*>(parentLevel) : control), FControl(control),
      FParent(parentLevel)
{
}

// The child levels are freed by QObject after this body. Their link to this level is cut now, so
// they do not reach a parent that is already gone. The view goes first, along with its site.
TGridLevel::~TGridLevel()
{
    for (TGridLevel* c : FChildren)
        c->FParent = nullptr;
    FreeView();
}

void TGridLevel::SetCaption(const QString& caption)
{
    FCaption = caption;
    // Only the levels directly below the root have tabs, so other captions need no update.
    if (FControl && FParent == FControl->RootLevel())
        FControl->LevelsChanged();
}

// Replaces the level's view; pointers to the old one are invalid afterwards. Without a name one is
// made up: from the level's index on the first level, else from the parent view and the sibling
// views.
TGridView* TGridLevel::CreateView(TGridViewKind kind, const QString& name)
{
    FreeView();
    QString n = name;
    if (n.isEmpty()) {
        if (!FParent || !FParent->ParentLevel()) {
            n = GridViewName(QString(), Index(), {}, kind);
        } else {
            QStringList siblings;
            for (TGridLevel* s : FParent->FChildren)
                if (s != this && s->View())
                    siblings << s->View()->Name();
            // A parent level that has no view yet is taken as "View_0T", so a child still gets a
            // name such as "View_0_0T".
            n = GridViewName(FParent->View() ? FParent->View()->Name() : QStringLiteral("View_0T"), 0,
                             siblings, kind);
        }
    }
    if (kind == gvkCard)
        FView = new TGridCardView(this, n);
    else
        FView = new TGridTableView(this, n);
    if (FControl)
        FControl->LevelsChanged();
    return FView;
}

// Changes between table and cards by making a new view. Everything to be carried over is read
// beforehand, because CreateView deletes the old one.
TGridView* TGridLevel::SwitchViewKind(TGridViewKind kind)
{
    if (!FView || FView->Kind() == kind)
        return FView;
    QStringList hidden;
    for (TGridColumn* c : FView->Columns())
        if (!c->Visible())
            hidden << c->FieldName();
    TDataSet* ds = FView->DataSet();
    const TGridViewOptions options = FView->Options();
    const QString master = FView->MasterKeyFieldNames, detail = FView->DetailKeyFieldNames,
                  keys = FView->KeyFieldNames;
    QString name = FView->Name();
    // The name keeps its number and changes its last letter: "View_1T" becomes "View_1C".
    name.chop(1);
    name += GridViewKindLetter(kind);
    TGridView* view = CreateView(kind, name);
    view->SetOptions(options);
    view->MasterKeyFieldNames = master;
    view->DetailKeyFieldNames = detail;
    view->KeyFieldNames = keys;
    // After the options, since ShowTextFields decides on the columns' editors, and before the
    // hidden columns, which have to exist to be hidden again.
    view->SetDataSet(ds);
    for (const QString& f : hidden)
        if (TGridColumn* c = view->ColumnByFieldName(f))
            c->SetVisible(false);
    if (FControl && FParent == FControl->RootLevel())
        FControl->SetActiveLevel(this);
    return view;
}

void TGridLevel::FreeView()
{
    delete FView;
    FView = nullptr;
}

int TGridLevel::Index() const
{
    if (!FParent)
        return 0;
    const auto& c = FParent->FChildren;
    return int(std::find(c.begin(), c.end(), this) - c.begin());
}

TGridLevel* TGridLevel::Add()
{
    auto* l = new TGridLevel(FControl, this);
    FChildren.push_back(l);
    if (FControl)
        FControl->LevelsChanged();
    return l;
}

void TGridLevel::Remove(TGridLevel* child)
{
    auto it = std::find(FChildren.begin(), FChildren.end(), child);
    if (it == FChildren.end())
        return;
    // Taken from the list before it is deleted, so that nothing walking the children meets a
    // destroyed level. The tabs are built again at the end.
    FChildren.erase(it);
    delete child;
    if (FControl)
        FControl->LevelsChanged();
}

// ---------------------------------------------------------------- control

TGridControl::TGridControl(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    FStack = new QStackedWidget(this);
    FTabs = new QTabBar(this);
    FTabs->setShape(QTabBar::RoundedSouth);
    layout->addWidget(FStack, 1);
    layout->addWidget(FTabs);
    // The root level has no view; it just holds the levels shown as tabs. It is created before
    // LevelsChanged, which does nothing without it.
    FRoot = new TGridLevel(this, nullptr);
    connect(FTabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < LevelCount())
            SetActiveLevel(Level(i));
    });
    LevelsChanged();
}

TGridControl::~TGridControl()
{
    // Deleting the views stops their loads, which would call these handlers, so they are cleared
    // first.
    OnLoadStarted = nullptr;
    OnLoadProgress = nullptr;
    OnLoadError = nullptr;
    // The views go below: their listeners, often the grid's parent on its way out, hear
    // nothing of it.
    disconnect(this, &TGridControl::loadFinished, nullptr, nullptr);
    disconnect(this, &TGridControl::loadFailed, nullptr, nullptr);
    // Deleted here by hand, not left to QWidget's destructor, so that the views go while the
    // control and its members still exist.
    delete FRoot;
    FRoot = nullptr;
}

void TGridControl::LevelsChanged()
{
    if (!FRoot)
        return;
    // Removing and adding tabs changes the current one. Unblocked, each step would switch the
    // active level on the way.
    const QSignalBlocker block(FTabs);
    while (FTabs->count() > 0)
        FTabs->removeTab(0);
    for (int i = 0; i < LevelCount(); ++i) {
        TGridLevel* l = Level(i);
        FTabs->addTab(l->Caption().isEmpty() ? QStringLiteral("Level %1").arg(i + 1) : l->Caption());
        // A site already in the stack is not added again. Qt takes a deleted widget out of the
        // stack by itself, so replaced views leave nothing behind.
        if (TGridView* v = l->View(); v && FStack->indexOf(v->Site()) < 0)
            FStack->addWidget(v->Site());
    }
    FTabs->setVisible(LevelCount() > 1);
    // After the first view was created there may be no active level yet; the first one is taken
    // then.
    TGridLevel* active = ActiveLevel();
    if (!active && LevelCount() > 0 && Level(0)->View())
        SetActiveLevel(Level(0));
    else if (active && !FFocused)
        SetFocusedView(active->View());
}

TGridLevel* TGridControl::ActiveLevel() const
{
    // The active level is the one whose site the stack shows. It is not stored apart, so the two
    // cannot disagree.
    QWidget* w = FStack->currentWidget();
    for (int i = 0; i < LevelCount(); ++i)
        if (Level(i)->View() && Level(i)->View()->Site() == w)
            return Level(i);
    return nullptr;
}

void TGridControl::SetActiveLevel(TGridLevel* level)
{
    if (!level || !level->View())
        return;
    FStack->setCurrentWidget(level->View()->Site());
    {
        // The tab is moved without its signal, which would call this method again.
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(level->Index());
    }
    SetFocusedView(level->View());
}

TGridView* TGridControl::FocusedView() const
{
    return FFocused;
}

void TGridControl::SetFocusedView(TGridView* view)
{
    if (FFocused == view)
        return;
    FFocused = view;
    if (OnFocusedViewChanged)
        OnFocusedViewChanged(view);
}

std::vector<TGridView*> TGridControl::Views() const
{
    std::vector<TGridView*> views;
    // Lists each view before those of its child levels, so a master comes ahead of its details.
    std::function<void(TGridLevel*)> walk = [&](TGridLevel* l) {
        if (l->View())
            views.push_back(l->View());
        for (int i = 0; i < l->Count(); ++i)
            walk(l->Item(i));
    };
    walk(FRoot);
    return views;
}

TGridView* TGridControl::ViewByName(const QString& name) const
{
    for (TGridView* v : Views())
        if (v->Name() == name)
            return v;
    return nullptr;
}

// Calls may be nested: painting stops with the first BeginUpdate and resumes with the EndUpdate
// that brings the count back to 0. An EndUpdate too many is ignored.
void TGridControl::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TGridControl::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        setUpdatesEnabled(true);
}

void TGridControl::StopLoading()
{
    for (TGridView* v : Views())
        v->StopLoading();
}

bool TGridControl::Loading() const
{
    const auto views = Views();
    return std::any_of(views.begin(), views.end(), [](TGridView* v) { return v->Loading(); });
}

// Errors arise in the middle of painting, model signals or closing editors, where a message box
// with its own event loop would get in the way. They are therefore kept here and delivered from
// the event loop.
void TGridControl::QueueError(TGridView* view, const QString& message)
{
    FErrors.push_back({view, message});
    QMetaObject::invokeMethod(this, [this] { DeliverErrors(); }, Qt::QueuedConnection);
}

void TGridControl::DeliverErrors()
{
    // A handler that shows a dialog lets the event loop run, and a further delivery may come in.
    // It returns at once; the loop below finds the new error after the handler is done, so they
    // appear one by one and in order.
    if (FDelivering)
        return;
    FDelivering = true;
    while (!FErrors.empty()) {
        // Taken out before the handler runs, as the handler may queue more errors. An entry
        // without a view, or with no handler set, is dropped.
        TPendingError e = std::move(FErrors.front());
        FErrors.pop_front();
        if (e.View && OnLoadError)
            OnLoadError(*e.View, e.Message);
    }
    FDelivering = false;
}

} // namespace harlock
