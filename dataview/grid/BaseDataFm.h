#pragma once
// The data grid frame: shows a dataset (a table's rows or a statement's result)
// in the grid with detail levels, grid modes, a record limit, server or local
// sorting and filtering, find, quick filters and summaries, and writes its
// status bar. It never talks to a server itself: everything that touches the
// data-access layer is a virtual operation of a descendant.

#include "dataview/editors/ArrayPopupEdit.h"
#include "dataview/editors/BlobFm.h"
#include "platform/db/DataSet.h"
#include "widgets/core/FormStorage.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/grid/Grid.h"
#include "widgets/print/PrintPreview.h"

#include <QByteArray>
#include <QMap>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace harlock {

// An array column's type text with its bounds as declared ("INTEGER[1:2,0:1]"),
// from the field's array description; other texts as given.
QString ArrayTypeText(const TField& field, const QString& typeText);

class TStatusBar;
class TBaseGridOptions;
class TAction;
class TActionList;
class TBar;
class TBarButton;
class TBarControlContainerItem;
class TBarDockControl;
class TBarEdit;
class TBarManager;
class TBarPopupMenu;
class TBarSpinEdit;
class TBarSubItem;
class TBaseDataFrame;
class TGridNavigator;
class TPrintPreview;
class TTablePrintDocument;
class TGridReportLinkOptions;
class TRegistry;
class TfmBaseAddGridLevel;
class TFormStorage;
class TManagerDatabase;

// The display format the grid settings give a column of the field: the number formats
// (with their defaults for empty settings) and the date and time formats (empty: the
// locale's); empty for other types.
QString FieldDisplayFormat(const TField& field, const TBaseGridOptions* grid);
// The display width (in characters) a column of the field starts with: number and date
// columns from their format, strings cut at the string width limit (0: none, then at 100),
// memos shown as text at the limit or 50; 0 keeps the field's own width.
int FieldDisplayWidth(const TField& field, const QString& format, int stringLimit, bool showTextFields);

// Host window kinds the frame decides by.
enum : int {
    hkNoHost = -1,
    hkTableEditor = 1,
    hkProcedureEditor = 8,
    hkSQLEditor = 10,
    hkQueryBuilder = 12,
    hkViewEditor = 30,
};

// Grid modes as stored under "GridMode".
enum TGridMode : int { gmLoadAllRows = 0, gmLoadVisibleRows = 1, gmDefault = 2 };
QString GridModeText(TGridMode mode);
// Any text but the three exact ones is Default.
TGridMode GridModeFromText(const QString& text);

// Quick-filter operation codes.
enum TQuickFilterOp : int {
    qfClear = 0,
    qfEqual,
    qfNotEqual,
    qfLess,
    qfGreater,
    qfLessEqual,
    qfGreaterEqual,
    qfLike,
};
TGridFilterOperator QuickFilterOperator(int operation);

// Summary kinds a field type allows (none and count: every type).
bool IsSummaryKindAllowed(TGridSummaryKind kind, TFieldType type);

// "yyyy-mm-dd", with " hh:nn:ss.ffff" when the value has any time part (a
// fraction alone included). Accepts TSQLTimeStamp, QDateTime, QDate and QTime.
QString DateTimeToSQLText(const QVariant& value);

// True when the statement reads rows with a plain SELECT ... FROM: upper-cased,
// line breaks as blanks, "SELECT " before " FROM ".
bool IsSimpleSelectText(const QString& sql);

// A name as a statement needs it, by dialect-3 rules (reserved words quoted too): the
// model's quoting without a database.
QString QuoteSQLName(const QString& name);

// The identifier after the first FROM keyword outside comments and literals.
QString FindStatementTable(const QString& sql);

// The settings that decide how the frame loads data: from the bound
// database's registration, else the defaults of the grid settings.
class TDataStaticOptions {
public:
    explicit TDataStaticOptions(TBaseDataFrame* owner) : FOwner(owner) {}
    void Load(const TManagerDatabase* database);

    bool SQLFilter = false;
    bool SelectAll = false;
    bool SQLSort = false;
    bool LoadAllRowsMode = false;
    int LimitRecords = 1000;
    int SwitchToGridModeRecs = 3000;
    bool StoreResult = false;
    bool DontRestoreSorting = false;

private:
    TBaseDataFrame* FOwner;
};

// Named query parameter values handed to the export wizards.
struct TQueryParam {
    QString Name;
    QVariant Value;
    int TypeCode = -1;
};

class TQueryParams {
public:
    void Add(const QString& name, const QVariant& value, int typeCode = -1);
    TQueryParam& AddItem();
    void Clear() { FItems.clear(); }
    std::unique_ptr<TQueryParams> Clone() const;
    int Count() const { return int(FItems.size()); }
    const TQueryParam& Items(int index) const { return FItems.at(size_t(index)); }

private:
    std::vector<TQueryParam> FItems;
};

// The sort order handed to the server, in sort order.
struct TSortedFieldItem {
    int FieldIndex = -1;
    QString FieldName;
    bool Descending = false;
    int DataType = 0;
};

class TSortedFieldList {
public:
    TSortedFieldItem& Add(const TField* field, bool descending);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TSortedFieldItem& Items(int index) const { return FItems.at(size_t(index)); }
    int IndexOfFieldIndex(int fieldIndex) const;
    int IndexOfFieldName(const QString& name) const;

private:
    std::vector<TSortedFieldItem> FItems;
};

// One level of the grid: its statements and the table it shows. Item 0 is the
// main view's level.
struct TLevelInfo {
    QString SqlPar; // with parameters bound to the master row (grid mode)
    QString Sql;    // without parameters (all rows loaded)
    QString TableName;
    QPointer<TGridLevel> Level;
    QPointer<TDataSet> DataSet;
    TDataSource* Source = nullptr; // owned by the frame unless it is the main source
};

// The levels of a grid, the main view's first.
using TLevelInfoColl = std::vector<TLevelInfo>;
// The level's entry; nullptr when the grid has no such level.
inline const TLevelInfo* FindByLevel(const TLevelInfoColl& levels, const TGridLevel* level)
{
    for (const TLevelInfo& info : levels)
        if (info.Level == level)
            return &info;
    return nullptr;
}

// What the add-level dialog hands back.
struct TAddLevelResult {
    TGridLevel* ParentLevel = nullptr;
    QString Caption;
    bool AsTable = true;
    QString MasterFields, DetailFields;
    QString Sql, SqlPar;
    QString TableName;
};

// What the export and import commands hand to the wizards.
enum TDataTransferKind : int { dtExportData = 0, dtExportScript = 1, dtImportData = 2 };
struct TDataTransferRequest {
    TDataTransferKind Kind = dtExportData;
    QString TableName;
    QString Sql;
    // The grid's loaded rows are the source (a small result, all rows not requested).
    bool GridSource = false;
    TGridView* SourceView = nullptr;
    int LevelIndex = 0;
    TQueryParams* Params = nullptr;
    int TotalCount = -1;
    QString FileStem;
    bool FromStatement = false;
};
using TDataTransferHandler =
    std::function<void(TBaseDataFrame& frame, const TDataTransferRequest&)>;
// The wizards' entries, installed from app/: one handler per kind, and a kind without one
// keeps its command disabled. The one-argument form sets every kind.
void SetDataTransferHandler(TDataTransferKind kind, TDataTransferHandler handler);
void SetDataTransferHandler(TDataTransferHandler handler);
bool HasDataTransferHandler(TDataTransferKind kind);

// Work the frame posts to itself so that a menu has closed first.
class TDataFrameEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TDataFrameEvent(int code, QVariant arg) : QEvent(EventType()), Code(code), Arg(std::move(arg))
    {
    }
    int Code;
    QVariant Arg;
};
// The reload message other windows send.
class TDataFrameReloadEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TDataFrameReloadEvent() : QEvent(EventType()) {}
};

class TBaseDataFrame : public QWidget {
    Q_OBJECT

public:
    explicit TBaseDataFrame(QWidget* owner = nullptr);
    ~TBaseDataFrame() override;

    // --- binding
    virtual void SetDatabase(TManagerDatabase* database);
    TManagerDatabase* Database() const { return FDatabase; }
    // The host window: its kind (hk...) and its placement storage.
    void SetHost(int hostKind, TFormStorage* formStorage);
    int GetHostKind() const { return FHostKind; }
    TFormStorage* FormStorage() const { return FFormStorage; }
    virtual void SetTableName(const QString& name);
    QString TableName() const { return FTableName; }
    // Keeps the statement (and the table it reads, for import) in the main dataset.
    void SetSQL(const QString& text);
    QString StatementTableName() const { return FStatementTable; }
    QString GetQueryText();
    bool HasData() const;

    // --- opening and closing
    virtual void OpenQuery();
    virtual void OpenData();
    virtual void RefreshData();
    virtual void ReopenTableData(bool selectAll);
    virtual void CloseData(bool keepLayout = false);
    void CloseAllData() { CloseData(false); }
    bool PostEdits(bool ask);
    // A dataset of the grid is in edit or insert with a change typed.
    bool HasRecordBeingTyped() const;
    // Before the data is closed and read again: posts or drops a record being typed as the
    // user answers and sends the posted ones to the server; false when the user keeps the
    // record (Cancel) or the server refuses one (its reason shown): the data stays open.
    bool SettleEditsBeforeReload();
    void CancelEdits();
    // Settles an open transaction (run by FreeDataFrame); false when the user
    // could not be let go without a choice.
    void CloseTransaction();

    // --- state
    // Busy with an operation of its own; a threaded frame also while it runs.
    virtual bool IsBusy() const { return FBusy; }
    bool IsOpening() const { return FOpening; }
    // Let go of by FreeDataFrame (or FreeDataFrameLater): its owner is going.
    bool IsBeingFreed() const { return FFreeing; }
    int FetchedCount() const { return FFetched; }
    int TotalCount() const { return FTotal; }
    void SetTotalRecordCount(int count);
    bool DataModified() const { return FModified; }
    TDataStaticOptions& StaticOptions() { return *FOptions; }
    TQueryParams* GetQueryParams();
    void PrepareQueryParams();
    TLevelInfoColl& LevelInfos() { return FLevelInfos; }
    TSortedFieldList& SortedFields() { return FSortedFields; }
    TGridControl* Grid() const { return FGrid; }
    TGridView* RootView() const;
    TGridView* FocusedView() const;
    TField* FocusedField() const;
    QLineEdit* FindEdit() const { return FFindEdit; }
    QStatusBar* OwnStatusBar() const { return FStatus; }
    // The text of a status panel (1-5).
    QString StatusText(int panel) const;
    void SetStatusBar(QStatusBar* bar);
    // A host window's bar shared with its other parts: the frame writes its panels there
    // only while it owns the bar (the bar's tag names the frame), nil for its own bar.
    void SetStatusBar(TStatusBar* bar);
    // Makes the frame the owner of a lent shared bar and shows all its panels there;
    // false when no bar is lent or the frame owned it already.
    bool TakeStatusBar();
    bool OwnsStatusBar() const;

    // --- messages
    void GetResultMessage(bool& hasHeader, QString& text);
    // The message of an executed statement that changed rows in ms, as GetResultMessage
    // words it.
    void GetExecutedMessage(int64_t rows, qint64 ms, bool& hasHeader, QString& text);
    // A text put before the frame's result and failure messages (none by default).
    virtual void GetResultPrefix(QString& text) { text.clear(); }
    // A heading above the result message, shown with the warning icon (none by default).
    virtual void GetResultHeader(QString& text) { text.clear(); }
    bool HasResultHeader();
    QString GetOpenTimeText() const;
    // The header and prefix around a result message.
    void DecorateResultMessage(bool& hasHeader, QString& text);

    // --- what a host window asks of the frame's statement and its transaction
    bool IsDataActive() const
    {
        TDataSet* ds = GetDataSet();
        return ds && ds->Active();
    }
    bool IsInTransaction() { return InTransaction(); }
    int RowsAffected() { return GetRowsAffected(); }
    void CommitWork() { Commit(); }
    // Commits keeping the open rows and the current row (the transaction goes on);
    // false when the frame cannot, and nothing was done.
    bool CommitKeepingData() { return CommitRetaining(); }
    void RollbackWork() { Rollback(); }
    // The window closes: what the frame asks of the server from BeginClosing to EndClosing,
    // and as it goes, shares one cancel bound that starts at the first BeginClosing, so the
    // close waits no longer than that for its rollback, its cursors and its detach together.
    virtual void BeginClosing() {}
    virtual void EndClosing() {}
    // The close was refused: a later one has a bound of its own.
    virtual void ForgetClosing() {}
    // Ms the last open or execute took (or has run so far).
    qint64 LastRunMs() const { return ElapsedRunTime(); }

    // --- views
    QString GetViewName(TGridLevel* level, TGridViewKind kind) const;
    TGridView* GetResultView(TDataSet* dataSet, int index);
    virtual void SetupViewColumns(TGridView* view);
    virtual void SetupViewOptions(TGridView* view);
    virtual void BestFitAll();
    // Switches a level between table and card view, keeping the visible columns.
    TGridView* SwitchLevelView(TGridLevel* level);
    TGridViewOptions ViewOptions;

    // --- grid modes, limit, sorting
    TGridMode StoredGridMode() const;
    // "Load All Rows" in effect: the stored mode, Default by the database's option.
    virtual bool LoadAllHolds() const;
    virtual void ApplyGridMode(TGridMode mode);
    bool LimitOn() const { return FLimitOn; }
    int Limit() const { return FLimit; }
    int Offset() const { return FOffset; }
    void SetLimit(int count);
    void SetOffset(int offset);
    void ResetLimit();
    // The limit typed in the spin edit (0 or less becomes 1).
    void TakeTypedLimit(int value);
    void LimitFirst();
    void LimitPrev();
    void LimitNext();
    void LimitLast();
    bool CanLimitFirst() const;
    bool CanLimitNext() const;
    bool AllRowsRequested() const { return FAllRowsRequested; }
    bool AllRowsFetched(TDataSet* dataSet) const;
    void UpdateTotalCount(TDataSet* dataSet);
    virtual bool IsSimpleSelect();
    bool IsServerSortEnabled();
    bool IsServerFilterEnabled();
    virtual bool SupportsRecordLimit() const;
    void SortingChanged(TGridView& view);

    // --- levels
    // Adds a level under the parent view's level; the dataset opens at once
    // (the level is removed again when it cannot be opened).
    TGridView* AddLevelView(TGridView* parentView, TDataSet* dataSet, const QString& keyFields,
                            const QString& detailFields, const QString& masterFields,
                            const QString& sqlPar, const QString& sql, const QString& tableName,
                            const QString& caption, const QString& viewName, bool asTable);
    // The add-level command: asks OnAddLevelDialog, then makes the level.
    TGridView* AddLevel(const TAddLevelResult& choice);
    void AddLevelCommand();
    // Deletes a level with its sub-levels (never the main level).
    bool DeleteLevel(TGridLevel* level);
    bool ShowFKDetails() const { return FShowFKDetails; }
    void SetShowFKDetails(bool value);
    void FocusedItemChanged(TGridView* view, TGridColumn* focused);

    // --- find, filters, summaries
    void FindInGrid();
    void QuickFilter(int operation, TGridColumn* item, const QVariant& value = {});
    bool CanQuickFilter() const;
    QString FormatFilterValue(const TGridFilterNode& item, const QVariant& value);
    // The criteria's text with the grid's field names replaced by quoted ones.
    virtual QString QuoteFilterFieldNames(TGridView* view, const QString& text);
    virtual void ApplyFilterToDataSet(TGridFilterCriteria* criteria, TDataSet* dataSet,
                                      const QString& text);
    int GetFilteredRecordCount();
    bool IsDataSetFiltered() const;
    void ShowSummaries();

    // --- errors: queued, shown one by one on the GUI thread
    void HandleAsyncException(const QString& message);
    void ShowError(const QString& message);
    int PendingErrorCount() const { return int(FErrors.size()); }

    // --- host hooks (tests and hosts replace them)
    // A question: (text, kind 0-3, captions) -> index of the button or -1.
    std::function<int(const QString& text, const QStringList& captions)> OnAsk;
    // The default of OnAsk: a question box with the captions as its buttons;
    // answers the index of the pressed one, -1 when none was.
    static int AskWithButtons(const QString& text, const QStringList& captions);
    std::function<void(const QString& text)> OnShowError;
    // Replaces the wizard (CreateAddLevelDialog) when set.
    std::function<bool(TAddLevelResult& result)> OnAddLevelDialog;
    std::function<void(TGridView& view)> OnSummaryDialog;
    // Called once a frame is laid out after an open.
    std::function<void()> OnLayoutDone;
    // The options dialog at the grid page (installed by the host; without one, the server
    // kind's options dialog opens at the page of GridOptionsPageKind).
    std::function<void()> OnProperties;
    static constexpr int GridOptionsPageKind = 1001;

    // ================================================================ commands and pages
    // The settings the commands and the record form follow (read from the
    // application settings when the frame is made).
    struct TFrameSettings {
        bool SaveGridView = true;
        bool CellSelect = false;
        bool ConfirmDeleting = true;
        bool FVBigMemo = true;
        int FVMemoLines = 10;
        bool FormColMemoWordWrap = false;
        bool FormColStringWordWrap = false;
        bool UseCtrlInc = false;
    };
    TFrameSettings Settings;
    // Re-reads the settings and re-captions what depends on them.
    void SettingsChanged();
    // Follows settings applied by the options dialog: the NULL text and colour of every
    // view, the columns' number and date formats, the record form.
    void ApplyGridSettings();
    // The string width limit of the bound database; none without one (the settings' then).
    std::optional<int> StringWidthLimit() const;

    // --- actions
    TActionList* FrameActions() const { return FActions; }
    TAction *aExportData = nullptr, *aExportAsInsert = nullptr, *aImportData = nullptr;
    TAction *aSetToNull = nullptr, *aSetToEmptyString = nullptr, *aSetToNow = nullptr,
            *aSetToGUID = nullptr;
    TAction *aEditBlob = nullptr, *aSaveBlob = nullptr, *aLoadBlob = nullptr;
    TAction *aQFilterEquals = nullptr, *aQFilterNotEquals = nullptr, *aQFilterSmaller = nullptr,
            *aQFilterGreater = nullptr, *aQFilterSmallerEquals = nullptr,
            *aQFilterGreaterEquals = nullptr, *aDisableFilter = nullptr;
    TAction *aCopy = nullptr, *aPaste = nullptr, *aCopyAll = nullptr, *aCopySelected = nullptr,
            *aPasteRecs = nullptr, *aCopyFormView = nullptr, *aPasteFormView = nullptr;
    TAction *aAddLevel = nullptr, *aDeleteLevel = nullptr, *aSummary = nullptr, *aBestFit = nullptr,
            *aProperties = nullptr, *aExpandAll = nullptr, *aCollapseAll = nullptr,
            *aNextTab = nullptr, *aPrevTab = nullptr, *aShowFKDetails = nullptr;
    TAction *aLimitFirst = nullptr, *aLimitPrev = nullptr, *aLimitNext = nullptr,
            *aLimitLast = nullptr;
    TAction *aReopenData = nullptr, *aClearSorting = nullptr;
    // The enabling rules (also run by the idle updater).
    virtual void UpdateActions();
    // Export and import can act (their wizards are there); hosts that offer them ask too.
    // Whether the command of a kind has its wizard.
    virtual bool CanTransfer(TDataTransferKind kind) const;
    bool CanExport() const { return CanTransfer(dtExportData); }
    bool CanExportScript() const { return CanTransfer(dtExportScript); }
    bool CanImport() const { return CanTransfer(dtImportData); }
    // Paste and view-kind states, run when the data menu pops up.
    virtual void UpdateMenuStates();

    // --- menus (built once when the frame is made)
    virtual void BuildDataMenu();
    TBarPopupMenu* DataMenu() const { return FDataMenu; }
    TBarPopupMenu* FormMenu() const { return FFormMenu; }
    // A submenu of the data menu by its caption ("Grid &Mode"...).
    TBarSubItem* DataSubMenu(const QString& caption) const;
    TBarButton* TableViewItem() const { return FTableViewItem; }
    TBarButton* CardViewItem() const { return FCardViewItem; }
    TBarButton* GridModeItem(TGridMode mode) const { return FModeItems[int(mode)]; }
    // The data menu's popup handler: false when the popup is aborted.
    bool DataMenuPopup();
    // Takes the texts of the language now active: the menus' and toolbars' captions, the
    // navigators' hints, the print preview's texts, the BLOB command's caption and the
    // status bar.
    void LocalizerLanguageChanged();
    // The hints of a navigator's buttons in the active language (Append keeps its own).
    static void LocalizeNavigatorHints(TGridNavigator& navigator);

    // --- toolbars in the bound bar manager (docked in the frame's own dock)
    void AttachBars(TBarManager* manager);
    TBarManager* BarManager() const { return FBarManager; }
    TBarDockControl* DataDock() const { return FDataDock; }
    virtual void CreateDataBars();
    virtual void RecreateDataBars();
    // Stores the find edit's width and frees the frame's toolbars.
    void SaveLayout();
    bool IsOwnBarItem(const TBar* bar) const;
    TBar* GetOrCreateBar(const QString& caption, int& category, int row, int left);
    TBar* DataBar() const { return FDataBar; }
    TBar* LimitBar() const { return FLimitBar; }
    TBar* PrintBar() const { return FPrintBar; }
    TBarSpinEdit* LimitEdit() const { return FLimitEdit; }
    TGridNavigator* Navigator() const { return FNavigator; }
    // The navigator shown on the data toolbar; none without a bound bar manager.
    TGridNavigator* BarNavigator() const;
    // The find edit in the data toolbar (none without a bar manager).
    QLineEdit* BarFindEdit() const;
    int FindEditWidth() const { return FFindWidth; }
    void UpdateBarsForPage();

    // --- commands
    bool ConfirmDeleteRecords();
    // The click of a navigator button of the frame, its bar or a view; `handled` stops the
    // navigator's own action.
    virtual void NavigatorButtonClick(TGridNavigator& navigator, int index, bool& handled);
    // The navigator's Append: with records still to come they are loaded in the
    // background first (WhenAllRowsLoaded), never fetched on this thread.
    void AppendRecord(TDataSet* dataSet);
    // The delete question with its "Delete without confirmation" box: true for Yes.
    std::function<bool(const QString& text, bool& dontAskAgain)> OnConfirmDelete;
    void UpdateExportCaptions();
    void ExportData();
    void ExportAsInsert();
    void ImportData();
    void ReopenMainData();
    void ExpandAll(bool expand);
    // The load-all question before copying or exporting: 0 Yes, 1 No, 2 Cancel
    // (no question: 1).
    int AskLoadAllRows();
    void HandleViewKey(TGridView& view, QKeyEvent* event, bool& handled);

    // --- clipboard
    void CopyCell(TField* field);
    void PasteCell(TField* field);
    void CopyAllRecords();
    void CopyRecords(bool selectedOnly);
    void PasteRecords();
    // The text of a value as copied.
    QString GetFieldCopyText(TField* field) const;
    // Pairs clipboard columns with the fields offered (indexes into `fields`, -1:
    // unpaired) and says whether the first row is a header; false cancels.
    std::function<bool(const QStringList& clipColumns, const QStringList& fields,
                       std::vector<int>& pairing, bool& header)>
        OnAssociateColumns;

    // --- value setting
    enum TValueSetting { vsNull, vsEmpty, vsNow, vsGuid };
    void SetFocusedValue(TValueSetting what);
    static void SetFieldToNow(TField* field);
    static void SetFieldToEmpty(TField* field);
    bool CanSetNull(const TField* field) const;
    static bool IsStringField(const TField* field);
    static bool IsDateTimeField(const TField* field);
    static bool IsGuidType(const TField* field);

    // --- pages
    enum TFramePage { fpGrid = 0, fpForm, fpPrint, fpBlob };
    // The help topic of the current page (the frame's own without pages).
    int CurrentHelpContext() const;
    QTabWidget* Pages() const { return FPages; }
    TFramePage ActivePage() const;
    void SetActivePage(TFramePage page);
    // The record form of the focused record.
    void BuildFormView();
    void ClearFormView();
    QWidget* FormPanel() const;
    QCheckBox* FormNullBox(const QString& fieldName) const;
    QWidget* FormEditor(const QString& fieldName) const;
    // BLOB page
    bool HasBlobFields() const;
    void RequestBlobView(const QString& fieldName);
    // The popup of the focused array cell; an accepted edit is written into the
    // record and posted (the record stays in edit when it was being edited).
    void EditArrayCell();
    TcxArrayPopupEdit* ArrayPopup() const { return FArrayPopup; }
    QString BlobFieldName() const { return FBlobField; }
    TBlobFrame* BlobFrame() const { return FBlobFrame; }
    TBar* BlobBar() const { return FBlobBar; }
    TBar* TextEditBar() const { return FTextEditBar; }
    TBar* RichEditBar() const { return FRichEditBar; }
    void LoadBlobFromFile(const QString& fileName);
    void SaveBlobToFile(const QString& fileName);
    // File dialogs (tests answer them).
    std::function<QString(bool save)> OnBlobFileDialog;
    // Print page
    virtual void PrintData();
    TPrintPreview* PrintPreview() const { return FPreview; }
    // The print page's commands without a bar manager (none while one is bound: the print
    // toolbar carries them).
    QToolBar* PrintOwnBar() const { return FPrintOwnBar; }
    TTablePrintDocument* PrintDocument() const { return FPrintDoc.get(); }
    // Whether Esc stopped the building of the last report (the preview shows the rows built).
    bool PrintCancelled() const { return FPrintEscape; }
    // The print options of the printed view: the settings' defaults with what the
    // view stored over them, read at the first print and kept with the layout.
    const TGridReportLinkOptions& PrintOptions();
    void SetPrintOptions(const TGridReportLinkOptions& options);
    // The page chosen in page setup goes to the view's options and, when the
    // settings keep it, to the settings.
    void PrintPageSetupDone();

    // --- stored layout (per host placement storage)
    virtual bool HasLayoutStorage() const;
    bool RestoresLayoutOnOpen() const;
    void GetLayoutKey(QString& key) const;
    // The name a view is stored under in the layout.
    QString StoredViewName(TGridView* view) const;
    std::unique_ptr<TRegistry> OpenLayoutStore() const;
    QString GridKey(bool forSaving) const;
    virtual QString GetViewStorageName(const QString& name) const { return name; }
    virtual bool ViewNeedsRebuild(TGridView* view, TDataSet* dataSet) { return false; }
    virtual QString GetCustomQueryText() const { return {}; }
    void SaveViews();
    void SaveView(TGridView* view, const QString& gridKey);
    void RestoreViews();
    void RestoreView(TGridView* view, const QString& gridKey);
    void RestoreLayoutAfterOpen();

    // --- the grid's hooks
    bool SuppressSorting() const { return FSortLock > 0; }
    bool HasGroupedColumns() const { return FGroupedColumns; }

protected:
    // While raised, a dataset's edit, post or delete error passes on to the caller (a
    // commit's caller shows it) instead of being queued for display behind an abort.
    bool FPassDataSetErrors = false;

    // --- data access, implemented by descendants
    virtual TDataSet* GetDataSet() const = 0;
    virtual void ExecuteQuery(TDataSet* dataSet) = 0;
    virtual void OpenTableQuery(bool selectAll) = 0;
    virtual void ApplySorting() = 0;
    // Whether ApplySorting reads the rows again from the server (else it sorts those held).
    virtual bool SortReadsRowsAgain() { return false; }
    virtual TDataSet* CreateLevelDataSet(const QString& sql) = 0;
    virtual void FreeLevelDataSet(TDataSet* dataSet);
    // The add-level wizard of the server kind (none: levels cannot be added).
    virtual TfmBaseAddGridLevel* CreateAddLevelDialog() { return nullptr; }
    virtual QString GetTableKeyFields(const QString& table) = 0;
    // The SQL type text of each column of the frame's table by field name (the
    // record form shows it beside the field's name); empty without table metadata.
    virtual QHash<QString, QString> GetFieldTypeTexts() { return {}; }
    virtual QString GetQueryKeyFields(const QString& sql) { return {}; }
    virtual void SetMasterSource(TDataSet* dataSet, TDataSource* source) = 0;
    virtual QString GetSQLText(TDataSet* dataSet) = 0;
    virtual void SetSQLText(TDataSet* dataSet, const QString& text) = 0;
    virtual bool InTransaction() = 0;
    virtual int GetRowsAffected() = 0;
    virtual int GetRecordCount() = 0;
    virtual void Commit();
    virtual bool CommitRetaining() { return false; }
    virtual void Rollback();
    virtual void FinishTransactionSilently();
    virtual bool UsesOwnTransaction() const { return true; }
    // Records posted into a cache of updates go to the server in the open transaction
    // (closing the data drops the cache); false with the server's reason shown.
    virtual bool SendPostedRecords() { return true; }
    // The same before a reload closes the data: a refusal aborts the reload quietly.
    void SendPostedRecordsBeforeClose();
    // A change posted into the cache while no transaction runs (after a commit) starts
    // one, so that the commit, the reload and the close question see the change.
    virtual void StartTransactionForChanges() {}
    // Linked details: referencing tables, their foreign key fields and the master fields.
    virtual void GetLinkedTables(const QString& table, const QString& field, QStringList& tables,
                                 QStringList& fields, QStringList& masterFields);
    virtual QString BuildLinkedSelect(const QString& table, const QString& fields);
    virtual QString BuildLinkedParamSelect(const QString& table, const QString& fields,
                                           const QString& masterFields);
    // The name as the server quotes it in a statement.
    virtual QString QuoteObjectName(const QString& name) const;

    // --- steps of an open that a threaded frame splits around its run
    // What opening a statement's rows does before the dataset opens.
    void BeforeOpenQuery(TDataSet* ds);
    // After the dataset opened (or did not): open time, views, status.
    void CompleteOpenQuery(TDataSet* ds);
    // What executing a statement does before it runs.
    void BeforeOpenData(TDataSet* ds);
    void SetOpenTime(qint64 ms);
    // Ms since the last open or execute began; the status bar shows it.
    qint64 ElapsedRunTime() const;
    void ShowElapsedTime();

    // --- hooks and steps
    virtual void DoOpenDataSet(TDataSet* dataSet) { dataSet->Open(); }
    virtual void OpenDataSet(TDataSet* dataSet);
    // After a level's dataset opened: its views' columns, linked to an expanded master row.
    void FinishLevelOpen(TDataSet* dataSet);
    // Before a level (with its sub-levels) is deleted or re-queried: a run
    // still opening one of their datasets is stopped (raises when it cannot be).
    virtual void StopLevelRuns(TGridLevel* level) { Q_UNUSED(level); }
    virtual void AfterOpen(TDataSet* dataSet);
    // Runs then once every record of the view is in: at once when they are, else after
    // the view loads the rest in the background; a load stopped or failed runs otherwise.
    virtual void WhenAllRowsLoaded(TGridView* view, std::function<void()> then,
                                   std::function<void()> otherwise = {});
    virtual void FinishOpen();
    virtual void LimitChanged() {}
    virtual void RootSortingChanged(TGridView& view) {}
    // A detail view in grid mode changed its sort order: the descendant re-queries it.
    virtual void DetailSortingChanged(TGridView& view) {}
    virtual bool AllowsDetailSorting() const { return true; }
    virtual void GroupingChanged() {}
    virtual bool RebuildsColumnsOnModeChange() const { return false; }
    virtual bool ReportsAllRows() const { return false; }
    virtual bool HasUncommittedChanges();
    // "The current record is changed. ..." asked before a typed record would go.
    static QString RecordChangedQuestion();
    virtual bool IsLinkedDetailsSource(TGridView* view, TField* field);

    // --- commands and pages: descendants
    // The linked-details button and menu entry are offered (the server kind says so).
    virtual bool ShowsLinkedDetailsItem() const;
    virtual bool IsTableExport() const { return !FTableName.isEmpty(); }
    virtual QString GetExportSQL(bool loadAll, bool forImport);
    virtual bool IsFieldShown(const TField* field) const;
    // Fields the records' text carries (copy and paste of records): those shown.
    virtual bool IsFieldCopied(const TField* field) const { return IsFieldShown(field); }
    // BLOB bytes through the program's own clipboard format.
    virtual void CopyBlob(TField* field);
    virtual void PasteBlob(TField* field);
    virtual void AfterPasteRecords(const QStringList& columns) {}
    virtual bool CanEditField(const TField* field) const;
    // The frame of the Blob View page, made on its first showing.
    virtual TBlobFrame* CreateBlobFrame();
    // Takes the BLOB frame's items off the bars and frees the bars and the frame.
    void FreeBlobView();
    // After the grid's levels changed: the tab follows the focused level's BLOB
    // fields; an active page without them gives way to the grid page, one with
    // them shows the focused level.
    void UpdateBlobPage();
    void DoArrayEditorSave(TDataSet& dataSet, const QString& fieldName,
                           const TcxArrDimensions& dimensions);
    void PagesChange();
    void MarkDataModified() { FModified = true; }
    // Closes everything; descendants call it first in their destructor.
    void DestroyData();
    void UpdateStatus();
    void UpdateModifiedPanel();
    void UpdateFilterPanel();
    void HookDataSetEvents(TDataSet* dataSet, bool main);
    void UnhookDataSetEvents(TDataSet* dataSet);
    // While a worker has the dataset the frame's handlers are off it (the worker would
    // fire them, and a frame destroyed meanwhile could not take them off safely); hooking
    // it meanwhile waits for the resume. Suspensions of one dataset nest.
    void SuspendDataSetEvents(TDataSet* dataSet);
    void ResumeDataSetEvents(TDataSet* dataSet);
    bool event(QEvent* event) override;

    TDataSource* FDS;
    int FTotal = -1;
    int FFetched = 0;
    // The last background fetch ended because the connection to the server was lost.
    bool FFetchLost = false;
    // Keeps FFetched in step with the rows the root view's model fetches itself.
    QMetaObject::Connection FFetchedFollower;
    std::vector<QPointer<TDataSet>> FResultSets; // further result sets (owned by the descendant)

private:
    // Once the grid laid out the opened rows: fits the columns unless the layout is saved.
    void InstallLayoutAfterOpen();
    friend void FreeDataFrame(TBaseDataFrame*& frame);
    friend void FreeDataFrameLater(TBaseDataFrame*& frame);
    friend bool SettleBeforeFree(TBaseDataFrame* frame);
    void SetPanel(int panel, const QString& text);
    void ApplyModeToView(TGridView* view, bool loadAll);
    void WatchFocusedColumn(TGridView* view);
    void WatchRootView(TGridView* view);
    void RootGroupingChanged(TGridView& view);
    void UpdateFindHint(const TGridColumn* focused);
    // The main dataset first, then those of the levels.
    std::vector<TDataSet*> GridDataSets() const;
    void ApplyModeToAllViews(bool requery);
    void RequeryDetail(TGridLevel* level, bool loadAll);
    void InstallServerFilter(TGridView* view, bool install);
    void ServerFilter(TGridView& view, const QString& text);
    void DeleteLevelRec(TGridLevel* level);
    TLevelInfo* InfoOf(TGridLevel* level);
    void RemoveLinkedLevels();
    void ShowNextError();
    void RestoreSorting();
    void DataSetAfterPost(TDataSet& ds);
    void DataSetAfterDelete(TDataSet& ds);
    void CheckCanModify(TDataSet& ds);
    void ReloadData();

    // --- commands and pages
    void CreateActions();
    void BuildFramePages();
    void ViewCreated(TGridView* view);
    TDataSet* FocusedDataSet() const;
    bool FieldWritable(const TField* field) const;
    void ApplyToSelection(TGridView* view, const std::function<void()>& work);
    QStringList ClipColumnsOfRow(const QString& text, int& pos, bool& ok);
    void FillDataBar();
    void FillLimitBar();
    // The server kind's style for the frame's database on both menus.
    void StyleMenus();
    // Follows the program's changes of language.
    void WatchLanguage();
    void FreeBar(TBar*& bar);
    void BuildDataBars(bool limitVisible);
    void RequestExport(TDataTransferKind kind);
    void FillPrintBar();
    // The preview's hints and page count, and the print commands' captions.
    void LocalizePrintPreview();
    // Shows the print page's own toolbar exactly while no bar manager is bound.
    void UpdatePrintOwnBar();
    void ShowBlobView();
    void RefreshBlobView();
    void UnwatchBlobRecord();
    void AddFormViewField(TField* field, int& top, const QString& typeText);
    void FormNullBoxClicked(QCheckBox* box, bool checked);
    void RefreshFormNullBoxes();
    QByteArray FieldBytesForFile(TField* field) const;
    void RestoreLevels(const QString& gridKey);
    // The stored layout of a level view whose rows came in after the restore.
    void RestoreDeferredLayout(TGridView* view);
    std::vector<QPointer<TGridView>> FLayoutDeferred;
    TActionList* FActions = nullptr;
    TBarManager* FMenuManager = nullptr;
    // "Edit BLOB..." and "&View BLOB..." in the active language.
    QString FEditBlobText, FViewBlobText;
    QLabel* FFindLabel = nullptr;
    TBarPopupMenu* FDataMenu = nullptr;
    TBarPopupMenu* FFormMenu = nullptr;
    std::vector<TBarSubItem*> FSubMenus;
    TBarSubItem* FColumnsMenu = nullptr;
    TBarButton* FTableViewItem = nullptr;
    TBarButton* FCardViewItem = nullptr;
    TBarButton* FModeItems[3] = {};
    QPointer<TBarManager> FBarManager;
    QPointer<TBarDockControl> FDataDock;
    QPointer<TBar> FDataBar, FLimitBar, FPrintBar;
    QPointer<TBarSpinEdit> FLimitEdit;
    QPointer<TBarControlContainerItem> FNavigatorItem;
    QPointer<TBarEdit> FFindItem;
    QPointer<TGridNavigator> FBarNavigator;
    std::vector<QPointer<TBarButton>> FLimitButtons;
    bool FLimitBarWasVisible = true;
    bool FLimitBarVisibleBeforePrint = false;
    int FFindWidth = 150;
    QWidget* FFindBar = nullptr;
    TGridNavigator* FNavigator = nullptr;
    QTabWidget* FPages = nullptr;
    QScrollArea* FFormScroll = nullptr;
    QPointer<QWidget> FFormPanel;
    QMap<QString, QPointer<QCheckBox>> FNullBoxes;
    QMap<QString, QPointer<QWidget>> FFormEditors;
    bool FFormSync = false;
    QWidget* FBlobPage = nullptr;
    QPointer<TBlobFrame> FBlobFrame;
    QPointer<TcxArrayPopupEdit> FArrayPopup;
    std::unique_ptr<TcxArrayPopupEditProperties> FArrayProperties;
    QPointer<TBar> FBlobBar, FTextEditBar, FRichEditBar;
    int FBlobPostId = 0;
    QString FBlobField, FShownBlobField;
    QPointer<TDataSet> FBlobWatched;
    int FBlobWatchId = 0, FBlobSaveId = 0;
    bool FBlobRefreshing = false;
    QWidget* FPrintPage = nullptr;
    QPointer<TPrintPreview> FPreview;
    QPointer<QToolBar> FPrintOwnBar;
    std::unique_ptr<TTablePrintDocument> FPrintDoc;
    std::unique_ptr<TGridReportLinkOptions> FPrintOptions;
    QString FPrintViewName;
    bool FPrintEscape = false;
    int FLastPage = 0;
    bool FLayoutPending = false;
    QString FOpenLayoutKey;

    TManagerDatabase* FDatabase = nullptr;
    int FHostKind = hkNoHost;
    QPointer<TFormStorage> FFormStorage;
    std::unique_ptr<TDataStaticOptions> FOptions;
    std::unique_ptr<TQueryParams> FQueryParams;
    TSortedFieldList FSortedFields;
    TLevelInfoColl FLevelInfos;
    QByteArray FSavedFilter;

    TGridControl* FGrid;
    QLineEdit* FFindEdit;
    QStatusBar* FStatus;
    QPointer<QStatusBar> FStatusInUse;
    QPointer<TStatusBar> FSharedStatus;
    QMetaObject::Connection FStatusFocusWatch;
    std::vector<QLabel*> FPanels;

    QString FTableName, FStatementTable;
    bool FLimitOn = false;
    int FLimit = 0, FOffset = 0;
    bool FAllRowsRequested = false;
    bool FAllFetched = true;
    QElapsedTimer FTimer;
    qint64 FOpenTime = 0, FFetchTime = 0;

    bool FBusy = false, FOpening = false, FReopening = false, FLevelOp = false;
    int FSortLock = 0;
    bool FRebuildForced = false, FNewRecordPending = false, FModified = false;
    bool FTransactionUsed = false, FDestroying = false, FFreeing = false;
    bool FModeApplying = false, FShowFKDetails = false;
    bool FGroupingChange = false, FGroupedColumns = false;
    std::deque<QString> FErrors;
    bool FShowingError = false;
    struct THooks {
        QPointer<TDataSet> DataSet;
        bool Main = false;
        // Taken off the dataset's events (Notify and Errors are empty).
        bool Suspended = false;
        std::vector<std::pair<TDataSetNotifyEvent*, int>> Notify;
        std::vector<std::pair<TDataSetErrorEvent*, int>> Errors;
    };
    void AttachHooks(THooks& hooks);
    static void DetachHooks(THooks& hooks);
    std::vector<THooks> FHooks;
    // The datasets whose events are suspended, once per suspension.
    std::vector<const TDataSet*> FSuspendedHooks;
};

// Makes the concrete frame for a database (the server kind registers it).
using TDataFrameFactory =
    std::function<TBaseDataFrame*(QWidget* owner, TManagerDatabase* database)>;
void SetDataFrameFactory(TDataFrameFactory factory);
// Nothing when `frame` already holds one; otherwise the factory's frame, bound
// to the database and placed in `parent`. An error of the binding (a connect that failed
// or was cancelled) is raised once the frame is placed.
void CreateDataFrame(TBaseDataFrame*& frame, QWidget* owner, QWidget* parent,
                     TManagerDatabase* database);
// Nothing for none or a busy frame; settles the transaction, then frees it.
void FreeDataFrame(TBaseDataFrame*& frame);
// The same, for a frame whose own call may still be on the stack (a completion handler):
// the transaction is settled at once, the frame leaves its layout hidden and is deleted
// from the event loop.
void FreeDataFrameLater(TBaseDataFrame*& frame);

} // namespace harlock
