#pragma once
// The data grid frame: shows a dataset (a table's rows or a statement's result)
// in the grid with detail levels, grid modes, a record limit, server or local
// sorting and filtering, find, quick filters and summaries, and writes its
// status bar. It never talks to a server itself: everything that touches the
// data-access layer is a virtual operation of a descendant.

#include "platform/db/DataSet.h"
#include "widgets/core/FormStorage.h"
#include "widgets/grid/Grid.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QStatusBar;

namespace harlock {

class TBaseDataFrame;
class TfmBaseAddGridLevel;
class TFormStorage;
class TManagerDatabase;

// Host window kinds the frame decides by.
enum : int {
    hkNone = -1,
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

// What the add-level dialog hands back.
struct TAddLevelResult {
    TGridLevel* ParentLevel = nullptr;
    QString Caption;
    bool AsTable = true;
    QString MasterFields, DetailFields;
    QString Sql, SqlPar;
    QString TableName;
};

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
    void CancelEdits();
    // Settles an open transaction (run by FreeDataFrame); false when the user
    // could not be let go without a choice.
    void CloseTransaction();

    // --- state
    // Busy with an operation of its own; a threaded frame also while it runs.
    virtual bool IsBusy() const { return FBusy; }
    bool IsOpening() const { return FOpening; }
    int FetchedCount() const { return FFetched; }
    int TotalCount() const { return FTotal; }
    void SetTotalRecordCount(int count);
    bool DataModified() const { return FModified; }
    TDataStaticOptions& StaticOptions() { return *FOptions; }
    TQueryParams* GetQueryParams();
    void PrepareQueryParams();
    std::vector<TLevelInfo>& LevelInfos() { return FLevelInfos; }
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

    // --- messages
    void GetResultMessage(bool& hasHeader, QString& text);
    QString GetOpenTimeText() const;

    // --- what a host window asks of the frame's statement and its transaction
    bool IsDataActive() const
    {
        TDataSet* ds = GetDataSet();
        return ds && ds->Active();
    }
    bool IsInTransaction() { return InTransaction(); }
    int RowsAffected() { return GetRowsAffected(); }
    void CommitWork() { Commit(); }
    void RollbackWork() { Rollback(); }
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
    void ApplyGridMode(TGridMode mode);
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
    std::function<void(const QString& text)> OnShowError;
    // Replaces the wizard (CreateAddLevelDialog) when set.
    std::function<bool(TAddLevelResult& result)> OnAddLevelDialog;
    std::function<void(TGridView& view)> OnSummaryDialog;
    // Called once a frame is laid out after an open.
    std::function<void()> OnLayoutDone;

    // --- the grid's hooks
    bool SuppressSorting() const { return FSortLock > 0; }
    bool HasGroupedColumns() const { return FGroupedColumns; }

protected:
    // --- data access, implemented by descendants
    virtual TDataSet* GetDataSet() const = 0;
    virtual void ExecuteQuery(TDataSet* dataSet) = 0;
    virtual void OpenTableQuery(bool selectAll) = 0;
    virtual void ApplySorting() = 0;
    virtual TDataSet* CreateLevelDataSet(const QString& sql) = 0;
    virtual void FreeLevelDataSet(TDataSet* dataSet);
    // The add-level wizard of the server kind (none: levels cannot be added).
    virtual TfmBaseAddGridLevel* CreateAddLevelDialog() { return nullptr; }
    virtual QString GetTableKeyFields(const QString& table) = 0;
    virtual QString GetQueryKeyFields(const QString& sql) { return {}; }
    virtual void SetMasterSource(TDataSet* dataSet, TDataSource* source) = 0;
    virtual QString GetSQLText(TDataSet* dataSet) = 0;
    virtual void SetSQLText(TDataSet* dataSet, const QString& text) = 0;
    virtual bool InTransaction() = 0;
    virtual int GetRowsAffected() = 0;
    virtual int GetRecordCount() = 0;
    virtual void Commit();
    virtual void Rollback();
    virtual void FinishTransactionSilently();
    virtual bool UsesOwnTransaction() const { return true; }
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
    virtual void AfterOpen(TDataSet* dataSet);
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
    virtual bool IsLinkedDetailsSource(TGridView* view, TField* field);
    void MarkDataModified() { FModified = true; }
    // Closes everything; descendants call it first in their destructor.
    void DestroyData();
    void UpdateStatus();
    void UpdateModifiedPanel();
    void UpdateFilterPanel();
    void HookDataSetEvents(TDataSet* dataSet, bool main);
    void UnhookDataSetEvents(TDataSet* dataSet);
    bool event(QEvent* event) override;

    TDataSource* FDS;
    int FTotal = -1;
    int FFetched = 0;
    std::vector<QPointer<TDataSet>> FResultSets; // further result sets (owned by the descendant)

private:
    friend void FreeDataFrame(TBaseDataFrame*& frame);
    void SetPanel(int panel, const QString& text);
    void ApplyModeToView(TGridView* view, bool loadAll);
    void WatchFocusedColumn(TGridView* view);
    void WatchRootView(TGridView* view);
    void RootGroupingChanged(TGridView& view);
    void UpdateFindHint(const TGridColumn* focused);
    // The main dataset first, then those of the levels.
    std::vector<TDataSet*> GridDataSets() const;
    void ApplyModeToAllViews();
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

    TManagerDatabase* FDatabase = nullptr;
    int FHostKind = hkNone;
    QPointer<TFormStorage> FFormStorage;
    std::unique_ptr<TDataStaticOptions> FOptions;
    std::unique_ptr<TQueryParams> FQueryParams;
    TSortedFieldList FSortedFields;
    std::vector<TLevelInfo> FLevelInfos;
    QByteArray FSavedFilter;

    TGridControl* FGrid;
    QLineEdit* FFindEdit;
    QStatusBar* FStatus;
    QPointer<QStatusBar> FStatusInUse;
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
        std::vector<std::pair<TDataSetNotifyEvent*, int>> Notify;
        std::vector<std::pair<TDataSetErrorEvent*, int>> Errors;
    };
    std::vector<THooks> FHooks;
};

// Makes the concrete frame for a database (the server kind registers it).
using TDataFrameFactory =
    std::function<TBaseDataFrame*(QWidget* owner, TManagerDatabase* database)>;
void SetDataFrameFactory(TDataFrameFactory factory);
// Nothing when `frame` already holds one; otherwise the factory's frame, bound
// to the database and placed in `parent`.
void CreateDataFrame(TBaseDataFrame*& frame, QWidget* owner, QWidget* parent,
                     TManagerDatabase* database);
// Nothing for none or a busy frame; settles the transaction, then frees it.
void FreeDataFrame(TBaseDataFrame*& frame);

} // namespace harlock
