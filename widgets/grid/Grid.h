#pragma once
// The data grid: a control of levels, each with a table or card view over a
// dataset. Views bind columns to fields with a cell editor per field kind, load
// their rows in the background (load-all) or as they scroll (grid mode), sort
// locally through the dataset or hand the sort order to the frame, filter through
// their criteria, show footer summaries and keep their selection in record terms.

#include "platform/db/DataSet.h"
#include "platform/db/DataSetTableModel.h"
#include "widgets/editors/EditorFactory.h"
#include "widgets/grid/GridFilter.h"
#include "widgets/grid/GridDetails.h"
#include "widgets/grid/GridGroups.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QElapsedTimer>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QRawFont>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QCheckBox;

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace harlock {

class TGridControl;
class TGridLevel;
class TGridView;
class TGridTableView;
class TGridNavigator;
class TGridCustomFilterDialog;

enum TGridViewKind { gvkTable, gvkCard };

// The editor of a column by its field's kind.
enum TGridEditorClass {
    gecTextEdit,
    gecCheckBox,
    gecCurrencyEdit,
    gecDateEdit,
    gecTimeEdit,
    gecMemo,
    gecBlobEdit,
    gecSpinEdit,
};

enum TGridSummaryKind : int { skNone = 0, skSum, skMin, skMax, skCount, skAverage };

// The editor class of a field (none: text edit); memo kinds are memos when text
// fields are shown, BLOB edits otherwise.
TGridEditorClass GetEditPropertiesClass(const TField* field, bool showTextFields);
// The editor properties of a column of the class for the field.
TEditProperties GridEditProperties(TGridEditorClass editorClass, const TField* field);

// The name of a new view: "View_<levelIndex><kind>" at the top, else the parent
// view's name without its kind letter, "_", one more than the largest number the
// sibling views end with (0 when none), and the kind letter.
QString GridViewName(const QString& parentViewName, int levelIndex, const QStringList& siblingViewNames,
                     TGridViewKind kind);
// The kind letter of a view name ("T", "C").
QChar GridViewKindLetter(TGridViewKind kind);

// Look and behaviour of views, set by the frame from its grid settings.
struct TGridViewOptions {
    QString NullText = QStringLiteral("<null>");
    QColor NullColor = QColor(128, 128, 128);
    bool StripyGrid = false;
    QColor StripyColor = QColor(245, 245, 245);
    QColor GridColor; // invalid: the palette's base
    QColor RowColor;  // invalid: the palette's highlight
    bool GroupByBox = false;
    bool Indicator = true;
    bool MultiSelect = true;
    bool CellSelect = true;
    bool ShowEditButtons = false;
    bool ShowTextFields = false;
    bool ShowNavigator = false;
    bool NativeLook = true;
    bool GridLines = true;
    bool ColumnAutoWidth = false;
    int BestFitMaxRecordCount = 200;
    int CardWidth = 200;
    bool CardsVertical = false;
    // The header drop-down lists the values chosen lately in that column first.
    bool ColumnMRUItemsList = true;
    int ColumnMRUItemsListCount = 5;
    // Typing in a cell (not editing) finds the next record whose text in the
    // focused column starts with what was typed.
    bool AutoSearch = false;
    // Rows as high as their cells' text needs (wrapped), at most that many lines
    // (0: no limit).
    bool CellAutoHeight = false;
    int CellTextMaxLineCount = 0;
    // A button in the header's corner lists the columns to show or hide (shown
    // with the indicator).
    bool QuickCustomization = true;
    int QuickCustomizationRowCount = 24;
    // A row under the header to add a record (table views that may append).
    bool NewItemRow = false;
    QString NewItemRowText = QStringLiteral("Click here to add a new row");
    // The cells' spin editors: their steps, and with SpinCtrlIncrement a step on Ctrl+Up/Down
    // only, plain Up/Down moving to the row above or below.
    double SpinIncrement = 1;
    double SpinLargeIncrement = 10;
    bool SpinCtrlIncrement = false;
};

// A column of a table view (or a row of a card view) bound to a field.
class TGridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int SortIndex READ SortIndex)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)

public:
    TGridColumn(TGridView* view, TField* field);

    TGridView* View() const { return FView; }
    TField* Field() const { return FField; }
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name) { FFieldName = name; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    int Width() const;
    void SetWidth(int width);
    // Position among the view's columns as shown (visual order).
    int Position() const;
    void SetPosition(int position);
    int Index() const;
    // -1: not sorted.
    int SortIndex() const { return FSortIndex; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }
    bool Sorted() const { return FSortIndex >= 0; }
    void SetSortOrder(int sortIndex, Qt::SortOrder order);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int index);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment a) { FAlignment = a; }
    bool AllowFiltering() const { return FAllowFiltering; }
    void SetAllowFiltering(bool v) { FAllowFiltering = v; }
    bool AllowSorting() const { return FAllowSorting; }
    void SetAllowSorting(bool v) { FAllowSorting = v; }

    TGridEditorClass EditorClass() const { return FEditorClass; }
    const TEditProperties& Properties() const { return FProperties; }
    TEditProperties& Properties() { return FProperties; }
    // The properties an editor of the cell opens with: a date, time or timestamp
    // column's editor takes the field's display pattern as the field has it now.
    TEditProperties EditorProperties() const;
    void SetEditorClass(TGridEditorClass c);

    struct TSummary {
        TGridSummaryKind Kind = skNone;
        QString Format;
    };
    TSummary FooterSummary, GroupSummary, GroupFooterSummary;

private:
    friend class TGridView;
    friend class TGridTableView;
    TGridView* FView;
    QPointer<TField> FField;
    QString FFieldName;
    QString FCaption;
    bool FVisible = true;
    int FWidth = 100;
    int FSortIndex = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    int FGroupIndex = -1;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool FAllowFiltering = true;
    bool FAllowSorting = true;
    TGridEditorClass FEditorClass = gecTextEdit;
    TEditProperties FProperties;
};

// A view: the data controller over a dataset (model, grid mode, loading, sort,
// filter, summaries, selection) and its columns. TGridTableView and
// TGridCardView show it.
class TGridView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    ~TGridView() override;

    QString Name() const { return objectName(); }
    virtual TGridViewKind Kind() const = 0;
    virtual QWidget* Site() const = 0;
    virtual QAbstractItemView* ItemView() const = 0;
    TGridLevel* Level() const { return FLevel; }
    TGridControl* Control() const;
    bool IsRoot() const;
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    const TGridViewOptions& Options() const { return FOptions; }
    void SetOptions(const TGridViewOptions& options);

    // --- data
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetTableModel* Model() const { return FModel.get(); }
    // The model the item view shows: the group rows while columns are grouped.
    QAbstractItemModel* ViewModel() const;
    TGridGroupModel* GroupModel() const { return FGroupModel.get(); }
    // Rows of the item view and records (-1: a group row, or a collapsed record).
    int RecordOfRow(int row) const;
    int RowOfRecord(int record) const;
    void ExpandAllGroups(bool expanded);
    TGridDetailModel* DetailModel() const { return FDetailModel.get(); }
    // The group summaries of a group's records, as the group row shows them.
    QString GroupSummaryText(int firstRecord, int lastRecord) const;
    // Group footers: shown under each expanded group while a column has a group
    // footer summary; a column's text over a group's records.
    bool HasGroupFooterSummaries() const;
    // Group row or group footer summaries changed: the group rows are built again.
    void GroupSummariesChanged();
    QString GroupFooterText(const TGridColumn* column, int firstRecord, int lastRecord) const;
    // Makes one column per field (bound by name); keeps columns when they match.
    void SetupColumns(bool force = false);
    const std::vector<TGridColumn*>& Columns() const { return FColumns; }
    int ColumnCount() const { return int(FColumns.size()); }
    TGridColumn* Column(int index) const { return FColumns.at(size_t(index)); }
    TGridColumn* ColumnByFieldName(const QString& name) const;
    void ClearColumns();
    // Records as the controller holds them (the dataset's visible rows).
    int RecordCount() const;
    int FocusedRecordIndex() const;
    void SetFocusedRecordIndex(int index);
    TGridColumn* FocusedColumn() const;
    void SetFocusedColumn(TGridColumn* column);

    // --- grid mode and loading
    // Grid mode: only what is shown is fetched, as the user scrolls.
    bool GridMode() const { return FGridMode; }
    void SetGridMode(bool value);
    bool SortedByServer() const { return FSortedByServer; }
    void SetSortedByServer(bool value) { FSortedByServer = value; }
    // Fetches every record in the background (events on the control); also
    // used for "fetch to the end" in grid mode.
    void LoadAll();
    // Calls done once every record is in (complete) or the load ended short of them
    // (stopped, failed, the dataset changed, closed or refreshed): at once when every
    // record is in already, else after LoadAll in the background. The view's end drops it.
    void LoadAllThen(std::function<void(bool complete)> done);
    void StopLoading();
    bool Loading() const { return FLoading; }
    // Runs the control's step after an open now when this view's first rows are already
    // in; otherwise it waits for the view's next read.
    void LayoutIfRowsIn();
    // The last load ended because the connection to the server was lost (the rows read
    // until then are kept); cleared when the next load starts.
    bool LoadLostConnection() const { return FLoadLost; }
    // "Connection lost after %1 rows: ..." of a load that ended so.
    static QString LostAfterRowsText(int rows);
    // Rows a grid-mode view fetches at a time (its first screen on open).
    static constexpr int ScrollChunk = 200;
    // Rows per worker chunk while loading everything.
    int LoadChunkSize() const { return FLoadChunk; }
    void SetLoadChunkSize(int rows) { FLoadChunk = rows > 0 ? rows : 1; }
    void Refresh();

    // --- master/detail key names (";"-separated)
    QString MasterKeyFieldNames, DetailKeyFieldNames, KeyFieldNames;

    // --- sorting
    // The sorted columns in sort order.
    std::vector<TGridColumn*> SortedColumns() const;
    // Clicking a header: plain sorts by that column alone (toggling its order),
    // adding keeps the others.
    void SortByColumn(TGridColumn* column, bool add);
    void ClearSorting();
    // Applies the columns' sort orders: locally through the dataset (bookmarks
    // hold) unless the view is in grid mode or sorted by the server, where the
    // frame re-queries from OnSortingChanged.
    void ApplySorting();
    // Counted: sorting changes made meanwhile do not call OnSortingChanged.
    void LockSortingEvents() { ++FSortLock; }
    void UnlockSortingEvents() { --FSortLock; }
    std::function<void(TGridView&)> OnSortingChanged;

    // --- grouping: grouped columns in group order
    std::vector<TGridColumn*> GroupedColumns() const;
    void GroupingChanged();
    std::function<void(TGridView&)> OnGroupingChanged;
    // Grouping needs every record: called before the view leaves grid mode for it
    // (the frame switches its stored mode); the view then loads everything.
    std::function<void(TGridView&)> OnGroupingNeedsAllRecords;

    // --- filtering
    TGridFilterCriteria* Filter() const { return FFilter; }
    // Replaces the conditions by one on the column (quick filter).
    void QuickFilter(TGridColumn* column, TGridFilterOperator op, const QVariant& value,
                     const QString& displayText);
    // Set: each criteria change goes here with the filter text (a server filter);
    // unset: the dataset filters its loaded records.
    std::function<void(TGridView&, const QString& filterText)> OnServerFilter;
    std::function<void(TGridView&)> OnFilterChanged;
    void ApplyFilter();
    // The distinct display texts of a column's values (the header drop-down), at
    // most `limit`, with whether a NULL occurred.
    QStringList ColumnValues(TGridColumn* column, int limit, bool* hasNull = nullptr) const;

    // --- summaries
    bool HasFooterSummaries() const;
    // The footer is shown when a column has a footer summary and the view is not in
    // grid mode (summaries need every record).
    bool FooterShown() const;
    // The footer text of a column ("" without a summary).
    QString FooterText(const TGridColumn* column) const;
    void RecalculateSummaries();
    static QString SummaryText(TGridSummaryKind kind, const QString& format, double value, int count);

    // --- selection in record terms
    int SelectedRecordCount() const;
    std::vector<int> SelectedRecordIndexes() const;
    void ClearSelection();
    void SelectAll();
    void SelectRecord(int index, bool select = true);
    void InvertSelection();
    bool IsRecordSelected(int index) const;

    // --- editing and keys
    bool ReadOnlyMark() const;
    // Deletes the selected records (the focused one without a selection); asks
    // OnConfirmDelete with their count first.
    bool DeleteSelectedRecords();
    std::function<bool(TGridView&, int count)> OnConfirmDelete;
    // The copy text: one record -> the focused cell's text; more -> a header row
    // of field names and a row per selected record (TAB / CR LF, quoted texts).
    QString CopyText() const;
    // Key down before the grid's own handling; set handled to stop it.
    std::function<void(TGridView&, QKeyEvent*, bool& handled)> OnKeyDown;
    std::function<void(TGridView&, int record, TGridColumn* column)> OnCellDblClick;
    std::function<void(TGridView&)> OnFocusedRecordChanged;

    // --- incremental search (AutoSearch): the text typed so far ("" when none)
    QString IncSearchText() const { return FIncSearchText; }
    // Focuses the first record from the focused one on (wrapping) whose focused
    // column's text starts with text, ignoring case; false (nothing moves) when none.
    bool IncSearch(const QString& text);
    // The next or previous record matching the search text.
    bool IncSearchNext(bool forward);
    void ClearIncSearch() { FIncSearchText.clear(); }

    TGridNavigator* Navigator() const { return FNavigator; }
    // The grid's own keys after OnKeyDown: Delete, Ctrl+C, Ctrl+End in grid mode, Ctrl+Enter.
    bool HandleKey(QKeyEvent* event);
    // Columns were made for the dataset.
    virtual void ColumnsChanged() {}
    virtual void BestFit() {}

signals:
    void loadingStarted();
    void loadingFinished(int count);

protected:
    TGridView(TGridLevel* level, const QString& name);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void FireLayoutAfterOpen();
    virtual void OptionsChanged() {}
    virtual void FooterChanged() {}
    // The dataset entered or left a state (browse, edit, insert).
    virtual void DataSetStateChanged() {}
    // The focus went to another record (after the dataset followed it).
    virtual void FocusedRecordMoved(int record) { Q_UNUSED(record); }
    void NotifyFocusedRecord();
    QString CellCopyText(TField* field) const;
    QString RangeSummaryText(const TGridColumn* column, const TGridColumn::TSummary& summary, int firstRecord,
                             int lastRecord) const;

    void SetViewModel(QAbstractItemModel* model);
    // The navigator's Append with records still to come loads them in the background
    // first (LoadAllThen), instead of the dataset fetching them on this thread.
    void AppendThroughLoading(TGridNavigator& navigator);

    TGridLevel* FLevel;
    QPointer<TDataSet> FDataSet;
    std::unique_ptr<TDataSetTableModel> FModel;
    std::unique_ptr<TGridGroupModel> FGroupModel;
    std::unique_ptr<TGridDetailModel> FDetailModel;
    std::vector<TGridColumn*> FColumns;
    TGridViewOptions FOptions;
    TGridFilterCriteria* FFilter;
    TGridNavigator* FNavigator = nullptr;
    int FTag = 0;

private:
    void ModelFetched(int rows);
    void ModelFailed(const QString& error);
    void StartLoader();
    void JoinLoader();
    struct TLoaderChunk;
    void LoaderChunk(const TLoaderChunk& chunk);
    void PostLoaderChunk(const QString& error, bool end, bool lost);
    void TakeLoaderChunks();
    void EndLoading(bool failed);
    // Calls the LoadAllThen handlers waiting (complete when every record is in).
    void RunLoadedHandlers(bool complete);

    bool IncSearchFrom(int startRow, const QString& text, bool forward);
    QString FIncSearchText;
    QMetaObject::Connection FStateConnection;
    // The focused column before the model was reset (-1: nothing was focused).
    int FResetColumn = -1;
    bool FGridMode = false;
    bool FSortedByServer = false;
    bool FLoading = false;
    bool FLoadLost = false;
    bool FStopRequested = false;
    bool FCancelSent = false;
    int FLoadChunk = 20000;
    QElapsedTimer FChunkTimer;
    std::thread FLoader;
    std::atomic<bool> FLoaderStop{false};
    // The loader's chunk results, handed to the main thread under FLoaderLock: the
    // loader queues a result and posts FLoaderEvent, which the main thread made, when
    // it is not already under way; taking the results arms it again.
    struct TLoaderChunk {
        QString Error;
        bool End = false;
        bool Lost = false;
    };
    std::mutex FLoaderLock;
    std::deque<TLoaderChunk> FLoaderChunks;
    QEvent* FLoaderEvent = nullptr;
    std::vector<std::function<void(bool)>> FLoadedHandlers;
    bool FReloadAfterStop = false;
    int FSortLock = 0;
    bool FApplyingFilter = false;
    std::vector<QString> FSummaryTexts; // per column
    bool FSummariesValid = false;
};

// The cells of table views and the rows of cards: NULL text and colour, stripes,
// selection colours by focus, editors by the column's class (placed as the
// control layer's editor delegate places them).
class TGridCellDelegate : public TEditorDelegate {
    Q_OBJECT

public:
    explicit TGridCellDelegate(TGridView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The colours a cell is drawn with (custom draw).
    struct TCellLook {
        QColor Brush, Text;
        QString DisplayText;
        bool Null = false;
    };
    TCellLook CellLook(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // A group row across the whole row (the table calls it after its cells and lines).
    void PaintGroupRowOver(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws over the computed look; set handled to skip the grid's drawing.
    std::function<void(TGridView&, QPainter*, const QStyleOptionViewItem&, const QModelIndex&,
                       TCellLook&, bool& handled)>
        OnCustomDrawCell;

private:
    void PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       int level) const;
    void PaintGroupFooterCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // False when the text needs the full text layout or does not fit.
    bool DrawPlainText(QPainter* painter, const QFont& font, const QRect& r, qreal baseline, Qt::Alignment align,
                       const QString& text) const;
    TGridView* FView;
    mutable QRawFont FRawFont;
    mutable QFont FRawFontFor;
};

// The Qt table of a table view.
class TGridTable : public QTableView {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxGridDBTableView")

public:
    explicit TGridTable(TGridTableView* view, QWidget* parent);
    bool LaidOut() const { return FLaidOut; }
    // A shown table with rows and room for them has them laid out, painted yet or not.
    void NoteLaidOut();
    // Expands or collapses the group of a group row.
    void ToggleGroup(int row, bool expand);

    // Rows shown on the viewport get the height their text needs (CellAutoHeight);
    // scheduled: once the event loop runs.
    void AdjustRowHeights();
    void ScheduleRowHeights();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void updateEditorGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TGridTableView* FView;
    bool FLaidOut = false;
    bool FAdjustPending = false;
    bool FAdjusting = false;
};

// A table view: the table with the group-by box above it, the footer, the filter
// box and the view navigator below.
class TGridTableView : public TGridView {
    Q_OBJECT

public:
    TGridTableView(TGridLevel* level, const QString& name);
    ~TGridTableView() override;
    TGridViewKind Kind() const override { return gvkTable; }
    QWidget* Site() const override { return FSite; }
    QAbstractItemView* ItemView() const override { return FTable; }
    TGridTable* Table() const { return FTable; }
    TGridCellDelegate* Delegate() const { return FDelegate; }
    QWidget* GroupByBox() const { return FGroupBox; }
    QWidget* Footer() const { return FFooter; }
    QWidget* FilterBox() const { return FFilterBox; }
    // The texts of the group-by box and the filter box as shown.
    QString GroupByBoxText() const;
    QString FilterBoxText() const;
    // The filters used lately, newest first (the filter box's drop-down).
    QStringList FilterMRUTexts() const;
    void ApplyFilterMRU(int index);
    int FilterMRUCount = 10;

    void ColumnsChanged() override;
    // Fits the columns (bold font; caps by the grid width and the kind; at least the
    // field name plus 40 px and the NULL text).
    void BestFit() override;
    // The header drop-down of a column: values, (All), (Custom...), (Blanks).
    void ShowFilterDropDown(TGridColumn* column);
    QMenu* FilterMenu() const { return FFilterMenu; }

    // Detail levels: the child levels of this view's level with a view each.
    bool HasDetails() const;
    // A child view reads by the current record (grid mode) rather than linking by keys.
    bool HasGridModeDetails() const;
    // Shows the details of a master record in a row under it (one at a time;
    // not while grouped). Load-all child views are linked here by their key
    // fields; grid-mode ones are left to OnDetailExpanding (the frame re-opens them).
    void SetMasterRowExpanded(int record, bool expanded);
    int ExpandedMasterRecord() const;
    TGridDetailHost* DetailHost() const { return FDetailHost; }
    std::function<void(TGridTableView& master, int record, TGridView& detail)> OnDetailExpanding;
    int DetailRowHeight = 220;
    // A detail level in grid mode reads the rows of the focused master record, so an
    // expanded row shows its own rows only while it is focused: when the focus leaves it,
    // it collapses. With this set, whatever the levels' mode, the focused record is
    // expanded in its place.
    bool DetailFollowsFocus = false;
    // The custom filter dialog for a column (two conditions with AND/OR).
    bool ShowCustomFilterDialog(TGridColumn* column);
    // Called with the dialog before it shows (the frame localizes it, tests drive it).
    std::function<void(TGridCustomFilterDialog&)> OnCustomFilterDialog;

    // --- grouping by dragging headers
    // The drag data of a column header (the column's index as text).
    static QString ColumnMimeType() { return QStringLiteral("application/x-harlock-grid-column"); }
    // Groups by the column at a place among the grouped columns (0 = outermost;
    // beyond the end: innermost); a grouped column moves there.
    void GroupByColumnAt(TGridColumn* column, int position);
    void UngroupColumn(TGridColumn* column);
    // The place among the grouped columns a drop at x in the group-by box goes to.
    int GroupByBoxPositionAt(int x) const;
    // Starts dragging a column header (the header does it when a press leaves it
    // upwards while the group-by box is shown).
    void StartColumnDrag(TGridColumn* column);

    // --- MRU items of the header drop-down: the display texts, newest first
    QStringList ColumnMRUTexts(const TGridColumn* column) const;

    // --- quick column customization: the corner button and its list of columns
    // (checked: shown; the last shown column cannot be hidden)
    QToolButton* QuickCustomizationButton() const { return FQuickButton; }
    QListWidget* ShowQuickCustomization();
    QListWidget* QuickCustomizationList() const { return FQuickList; }

    // --- the new-item row
    bool NewItemRowShown() const;
    // Height of the row under the header sections (0 when not shown).
    int NewItemRowHeight() const;
    // Starts a new record (the hook may do it instead: return true when it did):
    // appended when every row is fetched, else inserted at the focused record;
    // the row then shows the new record's values and edits the clicked column.
    bool StartNewItem(TGridColumn* column);
    std::function<bool(TGridTableView&, TGridColumn* column)> OnNewItemRow;
    // The text the row shows in a column while a record is inserted: its value
    // ("" for NULL; the prompt is drawn across the row otherwise).
    QString NewItemRowText(const TGridColumn* column) const;
    // The editor of the new record's cell, made by the column's editor kind as the
    // cells' editors are (null when none is open).
    QWidget* NewItemEditor() const { return FNewItemEditor; }
    void EditNewItemCell(TGridColumn* column);

    // --- the indicator's mark of a row (-1: the new-item row): a triangle at the
    // focused record in browse, an I-beam at the record being edited, an asterisk at
    // the new-item row while a record is inserted there (nothing on the other rows)
    enum TIndicatorMark { imNone, imFocused, imEditing, imInserting };
    TIndicatorMark IndicatorMark(int row) const;
    // The new-item row's part of the indicator (shown while a record is inserted).
    QWidget* NewItemMark() const { return FNewItemMark; }

protected:
    void OptionsChanged() override;
    void FooterChanged() override;
    // A record inserted from outside the row (navigator, menu) is edited in it.
    void DataSetStateChanged() override;
    void FocusedRecordMoved(int record) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A row other than the focused one is expanded, and its detail should not stay there.
    bool ExpansionLeftBehind(int focused) const;

private:
    friend class TGridTable;
    void HeaderClicked(int section);
    void UpdateSortIndicators();
    void UpdateBoxes();

    QWidget* FSite;
    TGridTable* FTable;
    TGridCellDelegate* FDelegate;
    QLabel* FGroupBox;
    QWidget* FFooter;
    QWidget* FFilterBox;
    QCheckBox* FFilterCheck;
    QLabel* FFilterLabel;
    QToolButton* FFilterClear;
    QToolButton* FFilterMRUButton;
    QPointer<QMenu> FFilterMenu;
    struct TFilterMRU {
        QString Text;
        QByteArray Stream;
    };
    std::vector<TFilterMRU> FFilterMRU;
    void RememberFilter();
    QPointer<TGridDetailHost> FDetailHost;
    struct TColumnMRU {
        QString FieldName;
        TGridFilterOperator Operator;
        QVariant Value;
        QString Text;
    };
    std::vector<TColumnMRU> FColumnMRU; // newest first, every column
    void RememberColumnValue(TGridColumn* column, TGridFilterOperator op, const QVariant& value,
                             const QString& text);
    bool GroupBoxEvent(QEvent* event);
    QToolButton* FQuickButton = nullptr;
    QWidget* FNewItemMark = nullptr;
    QPointer<QListWidget> FQuickList;
    QPointer<QWidget> FNewItemEditor;
    void PlaceQuickButton();
    bool IsNewItemEditorPart(QObject* object) const;
    void CloseNewItemEditor();
    void CommitNewItemEditor();
    bool NewItemEditorKey(QKeyEvent* event);
    // Set while the view frees its controls: their last events are not its own any more.
    bool FDestroying = false;
};

// A card view: one card per record, one row per visible column.
class TGridCardView : public TGridView {
    Q_OBJECT

public:
    TGridCardView(TGridLevel* level, const QString& name);
    ~TGridCardView() override;
    TGridViewKind Kind() const override { return gvkCard; }
    QWidget* Site() const override { return FSite; }
    QAbstractItemView* ItemView() const override { return FList; }
    QListView* List() const { return FList; }
    void ColumnsChanged() override;
    // The visible rows of a card in order.
    std::vector<TGridColumn*> CardRows() const;

protected:
    void OptionsChanged() override;

private:
    QWidget* FSite;
    QListView* FList;
};

// A level: caption, a view, child levels and what a detail level is made of.
class TGridLevel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    TGridLevel(TGridControl* control, TGridLevel* parentLevel);
    ~TGridLevel() override;
    TGridControl* Control() const { return FControl; }
    TGridLevel* ParentLevel() const { return FParent; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TGridView* View() const { return FView; }
    // Makes the level's view (replacing one it has), named by GridViewName unless
    // a name is given.
    TGridView* CreateView(TGridViewKind kind, const QString& name = {});
    // Frees the view (the level stays).
    void FreeView();
    // Replaces the view by one of the other kind under the same name with the other
    // kind letter, on the same dataset, keeping which columns are visible.
    TGridView* SwitchViewKind(TGridViewKind kind);
    int Index() const;
    int Count() const { return int(FChildren.size()); }
    TGridLevel* Item(int index) const { return FChildren.at(size_t(index)); }
    TGridLevel* Add();
    void Remove(TGridLevel* child);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // A detail level's link and statements (stored with the layout).
    QString MasterFields, DetailFields, LevelSql, LevelPrmzSql, TableName;

private:
    TGridControl* FControl;
    TGridLevel* FParent;
    QString FCaption;
    TGridView* FView = nullptr;
    std::vector<TGridLevel*> FChildren;
    int FTag = 0;
};

// The grid control: the root level (its children are the top-level levels,
// shown one at a time with tabs), the focused view, update brackets and the
// background-loading events.
class TGridControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TGridControl(QWidget* parent = nullptr, const QString& name = {});
    ~TGridControl() override;

    TGridLevel* RootLevel() const { return FRoot; }
    int LevelCount() const { return FRoot->Count(); }
    TGridLevel* Level(int index) const { return FRoot->Item(index); }
    TGridLevel* ActiveLevel() const;
    void SetActiveLevel(TGridLevel* level);
    TGridView* FocusedView() const;
    void SetFocusedView(TGridView* view);
    // Every view of the grid, depth first.
    std::vector<TGridView*> Views() const;
    TGridView* ViewByName(const QString& name) const;
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // Background loading: events on the main thread.
    std::function<void(TGridView&)> OnLoadStarted;
    // count < 0: at least -count records so far.
    std::function<void(TGridView&, int count)> OnLoadProgress;
    // Each error is delivered once, in order (queued while another is shown).
    std::function<void(TGridView&, const QString& message)> OnLoadError;
    // Stops the loading of every view.
    void StopLoading();
    bool Loading() const;
    // Called once after the next load finished and was laid out.
    std::function<void()> LayoutAfterOpen;
    std::function<void(TGridView*)> OnFocusedViewChanged;

    // Levels were added or removed: the tabs follow.
    void LevelsChanged();

    // Hands an error to OnLoadError on the main thread, once, in order.
    void QueueError(TGridView* view, const QString& message);

signals:
    // A view's background load ended with its rows.
    void loadFinished(harlock::TGridView* view, int count);
    // A view's background load ended by a fetch error (shown by the control as well).
    void loadFailed(harlock::TGridView* view, const QString& error);

private:
    void DeliverErrors();

    TGridLevel* FRoot;
    QTabBar* FTabs;
    QStackedWidget* FStack;
    QPointer<TGridView> FFocused;
    int FUpdateCount = 0;
    int FTag = 0;
    struct TPendingError {
        QPointer<TGridView> View;
        QString Message;
    };
    std::deque<TPendingError> FErrors;
    bool FDelivering = false;
};

} // namespace harlock
