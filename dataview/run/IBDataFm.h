#pragma once

#include "dataview/run/KeptDescriptions.h"
#include "dataview/run/ThreadedDataFm.h"
#include "platform/Exception.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace harlock {

class EFIBError;
class TFIBCancelWatch;
class TFIBQuery;
class TFIBTransaction;
class TIFDatabase;
class TLiteralInsertRunner;
class TpFIBDatabase;
class TpFIBDataSet;

// "%sSQL Code: %d\r\nIB Error Number: %d": the server message (the exception's
// when the server gave none) and CR LF, then the codes.
QString FormatIBErrorText(const EFIBError& error);

// What decides which table a statement's rows are written to.
struct TUpdateTableQuestion {
    QString SQL;
    // Where the answer is kept; empty: it is not kept.
    QString Key;
    // The dataset's field names when it was open with the statement.
    QStringList OpenFieldNames;
    // Where the table's catalogue is read.
    QPointer<TIFDatabase> Database;
};
struct TUpdateTableAnswer {
    // Empty: the rows are not written.
    QString Table;
    bool ReadOnly = true;
};

// The run thread of InterBase/Firebird frames: holds the frame's critical
// section for the whole run, takes the record count first when asked, and
// publishes the statement handle before each call so that a cancel can reach it.
class TIBAsyncRunThread : public TBaseAsyncRunThread {
    Q_OBJECT
public:
    using TBaseAsyncRunThread::TBaseAsyncRunThread;

    // The count latency in ms (-1: no limit) and the frame's handler of the
    // count (main thread; none: no count is taken).
    int RecordCountLatency = -1;
    std::function<void(int64_t count)> RecordCountHandler;
    int64_t CountedValue() const { return FCounted.load(); }
    // Rows read into the dataset's pending queue right after the open, so that
    // the views' first rows (or a small result whole) come with the run:
    // PrefetchAllRows when the grid loads every row, PrefetchVisibleRows when it
    // shows visible rows; with a SwitchLimit, a count above it (or none) means
    // visible rows. A fetch error there goes to PrefetchErrorHandler (main
    // thread), the open itself stands.
    int PrefetchAllRows = 0;
    int PrefetchVisibleRows = 0;
    std::optional<int64_t> PrefetchSwitchLimit;
    std::function<void(const QString& error)> PrefetchErrorHandler;
    // The rows an executed statement changed (main thread, before the run ends).
    std::function<void(int64_t rows)> RowsAffectedHandler;
    // The record form's column types of this table (unquoted name), read after
    // the open on the run's transaction and handed to TypeTextsHandler (main
    // thread, before the run ends); a failed read hands nothing.
    QByteArray TypeTextsTable;
    QPointer<TIFDatabase> TypeTextsDatabase;
    std::function<void(const QHash<QString, QString>& texts)> TypeTextsHandler;
    // Mode 2: the statements executed one after another on the dataset's connection
    // and transaction; their results go to BatchResultsHandler in pieces.
    QStringList BatchStatements;
    TBatchResults BatchResultsHandler;
    // Literal INSERTs into tables run through one prepared INSERT per shape.
    bool FastInserts = true;
    // The dataset's fields were made from a kept description (DescribedKey): the run
    // fails, and the description goes, when the prepared columns differ from it.
    QString DescribedKey;
    QString DescribedSignature;
    // Mode 3, the first stage of an open: the update table decided when asked, then the
    // statement prepared and its columns described; the fields are made from Description
    // on the main thread and kept by DescriptionKey (made from DescriptionSerials).
    std::optional<TUpdateTableQuestion> UpdateTableQuestion;
    TUpdateTableAnswer UpdateTable;
    QString DescriptionSerials;
    QString DescriptionKey;
    TKeptDescription Description;

protected:
    bool HonoursCancelRequest() const override { return true; }
    void Execute() override;
    void Run(QString& errorText, QString& extraText) override;

private:
    // Publishes the dataset's statement; a cancel asked before is sent now
    // (kept for the statement's next call when none is in progress).
    void Publish(TpFIBDataSet* fib);
    // The statement is let go: no cancel request of it outlives the run.
    void Unpublish(TpFIBDataSet* fib);
    void PublishHandle(uint32_t handle, TpFIBDatabase* database);
    void UnpublishHandle(TpFIBDatabase* database);
    void RunBatch(TpFIBDataSet* fib, QString& errorText);
    // Runs text through its shape's prepared INSERT; false when it is to run as written.
    bool RunLiteralInsert(TLiteralInsertRunner* inserts, const QString& text,
                          TpFIBDatabase* database);
    // True when the run's rows end with it (the grid loads no more behind it).
    bool Prefetch(TDataSet* ds);
    void Describe(TpFIBDataSet* fib);
    // Prepares the dataset's statement, its handle published for a cancel from the
    // prepare call on (a server silent during the prepare is reached by the cancel).
    void PrepareForCancel(TpFIBDataSet* fib);
    void ReadTypeTexts(TpFIBDataSet* fib);
    std::atomic<int64_t> FCounted{-1};
};

class EIBDataFrameEmptySql : public Exception {
public:
    using Exception::Exception;
};
class EIBDataFrameConnectionFail : public Exception {
public:
    using Exception::Exception;
};
// The user cancelled the connect of the frame's separate connection.
class EIBDataFrameConnectCancelled : public EQuietException {
public:
    using EQuietException::EQuietException;
};

// A statement's text as the frame keeps it: trailing blanks, tabs, CR and LF
// and then one trailing ";" removed.
QString TrimStatementText(const QString& text);
// The table a statement reads when that is one plain table (no join, list or
// derived table): after FROM, cut at the first clause word; empty otherwise.
// A quoted name is taken as written, others upper-cased.
QString SelectSourceTable(const QString& sql);
// The columns of the select list, aliases and "table." qualifiers removed;
// empty when the list holds an expression that cannot be read as a name.
QStringList SelectColumns(const QString& sql, bool& failed);
// The statement starts with WITH (a common-table select).
bool IsCommonTableSelect(const QString& sql);
// The Firebird probe of a large result: ORDER BY and ROWS removed, the select
// list behind "FIRST 1 SKIP n"; empty when the text is not one SELECT, or when
// its own FIRST or ROWS keeps it within n rows (bounded).
QString LargeResultProbe(const QString& sql, int skip, bool& bounded);

// The statement with the same columns and no rows: "(0 = 1)" joined to its
// WHERE condition, or a WHERE of its own before its first clause (GROUP BY,
// HAVING, PLAN, ORDER BY, FOR UPDATE) or the end; only the part before a
// UNION is kept.
QString ZeroRowsProbe(const QString& sql);
// The rows of a statement run on the database's connection in a read-only
// transaction of its own (parameters :P0, :P1, ... as texts), trimmed. onPrepareCall
// gets the statement's handle before its first call (a worker publishes it there) and 0
// when its calls are over, before the transaction ends.
QList<QStringList> QueryRows(TIFDatabase* database, const QString& sql,
                             const QStringList& params = {},
                             const std::function<void(uint32_t handle)>& onPrepareCall = {});

// The grid frame of InterBase/Firebird windows: its dataset on the database's
// connection (or a separate connection of its own), table rows with the
// server's sort and filter, results editable when their rows can be
// identified, edits kept as cached updates until Commit, record counts by the
// database's mode, and runs in the worker with the server-side cancel.
class TIBDataFrame : public TThreadedDataFrame {
    Q_OBJECT

public:
    explicit TIBDataFrame(QWidget* owner = nullptr);
    ~TIBDataFrame() override;

    void SetDatabase(TManagerDatabase* database) override;
    // Where every statement of the frame runs.
    TIFDatabase* GetWorkDatabase() const;
    TIFDatabase* SeparateDatabase() const { return FSeparate.get(); }
    TpFIBDataSet* qData() const { return FData.get(); }
    TFIBTransaction* trData() const { return FTransaction.get(); }
    // Literal INSERTs of a batch run go through one prepared INSERT per table and
    // column list; off only for comparisons.
    bool FastLiteralInserts = true;

    bool AsyncEnabled() const override { return FAsync; }
    void OpenQuery() override;
    void RefreshData() override;
    void CloseData(bool keepLayout = false) override;
    bool SendPostedRecords() override;
    void StartTransactionForChanges() override;
    void NavigatorButtonClick(TGridNavigator& navigator, int index, bool& handled) override;
    bool SupportsRecordLimit() const override { return false; }
    void BeginClosing() override;
    void EndClosing() override;
    void ForgetClosing() override;

    // The SELECT of the table with the WHERE and ORDER BY parts.
    QString BuildTableSelect();
    QString SQLFilterText() const { return FSQLFilter; }
    // Decides whether the dataset's rows can be written and to which table.
    void LoadLookupInfo(TDataSet* dataSet);
    // More rows than SwitchToGridModeRecs (a failed probe counts as more).
    bool IsLargeResult(TDataSet* dataSet);
    int GetRecordCountOf(TDataSet* dataSet);
    void ApplyFilterToDataSet(TGridFilterCriteria* criteria, TDataSet* dataSet,
                              const QString& text) override;
    QString QuoteFilterFieldNames(TGridView* view, const QString& text) override;

protected:
    TDataSet* GetDataSet() const override;
    void DoOpenDataSet(TDataSet* dataSet) override;
    TBlobFrame* CreateBlobFrame() override;
    void ExecuteQuery(TDataSet* dataSet) override;
    void OpenTableQuery(bool selectAll) override;
    void ApplySorting() override;
    bool SortReadsRowsAgain() override;
    TDataSet* CreateLevelDataSet(const QString& sql) override;
    void FreeLevelDataSet(TDataSet* dataSet) override;
    QString GetTableKeyFields(const QString& table) override;
    QHash<QString, QString> GetFieldTypeTexts() override;
    // Arrays (edited in their popup), binary BLOBs (on the BLOB page) and the trailing row
    // key stay off the record form.
    bool IsFieldShown(const TField* field) const override;
    // The records' text carries binary BLOBs too (as Base64).
    bool IsFieldCopied(const TField* field) const override;
    void SetMasterSource(TDataSet* dataSet, TDataSource* source) override;
    QString GetSQLText(TDataSet* dataSet) override;
    void SetSQLText(TDataSet* dataSet, const QString& text) override;
    bool InTransaction() override;
    // The rows the last executed statement changed; -1 when not known.
    int GetRowsAffected() override { return int(FRowsAffected); }
    int GetRecordCount() override;
    void Commit() override;
    bool CommitRetaining() override;
    void Rollback() override;
    void FinishTransactionSilently() override;
    bool UsesOwnTransaction() const override;
    void GetLinkedTables(const QString& table, const QString& field, QStringList& tables,
                         QStringList& fields, QStringList& masterFields) override;
    QString BuildLinkedSelect(const QString& table, const QString& fields) override;
    QString BuildLinkedParamSelect(const QString& table, const QString& fields,
                                   const QString& masterFields) override;
    QString QuoteObjectName(const QString& name) const override;
    bool RebuildsColumnsOnModeChange() const override;
    TBaseAsyncRunThread* CreateRunThread(std::shared_ptr<TRunState> state, int mode) override;
    bool SupportsBatchRuns() const override { return true; }
    TBaseAsyncRunThread* CreateBatchRunThread(std::shared_ptr<TRunState> state, QStringList statements,
                                              TBatchResults results) override;
    void QueryRunDone(TDataSet* dataSet, QString errorText, const QString& extraText) override;
    TBaseAsyncRunThread* CreateDescribeThread(const std::shared_ptr<TRunState>& state) override;
    void DescribeRunDone(TBaseAsyncRunThread* thread, TDataSet* dataSet) override;
    bool CancelRunStatement(TBaseAsyncRunThread* thread, bool& failed) override;
    bool DropRunConnection(TBaseAsyncRunThread* thread) override;
    TfmBaseAddGridLevel* CreateAddLevelDialog() override;

private:
    int64_t FRowsAffected = -1;
    // The column types of the record form, read for the table of the opened
    // statement by its run (or, without background runs, at the first build).
    QString FTypeTextsTable;
    QHash<QString, QString> FTypeTexts;
    void ApplyLookupInfo(TpFIBDataSet* dataSet, const QString& table, bool readOnly);
    void AttachDataSet(TpFIBDataSet* dataSet);
    // Connects a separate connection dropped since; starts the transaction when asked.
    void StartTransactionIfNeeded(bool start = true);
    // A copy of the frame's database, connected in a worker behind the waiting frame. A
    // failure raises EIBDataFrameConnectionFail, a Cancel EIBDataFrameConnectCancelled: a
    // connect the server holds is left behind, and its worker frees that copy.
    std::unique_ptr<TIFDatabase> ConnectedCopy();
    // The copy becomes the separate connection, the frame's statements bound to it.
    void UseSeparate(std::unique_ptr<TIFDatabase> copy);
    // Binds the transaction, the statements and the datasets to the work database.
    void BindToWorkDatabase();
    void EndTransaction(bool commit);
    // The detail levels' links to their master rows, held while the transaction ends: what
    // the end does to the master's rows (a post, its updates committed or cancelled) reads no
    // level again on the window's thread, nor in the end's worker.
    using TDetailLinks = std::vector<std::pair<QPointer<TDataSet>, TDataSource*>>;
    TDetailLinks HoldDetailLinks();
    // The links back; with readAgain the levels that were open read their rows again through
    // the levels' background fetch, as a level opens.
    void ReleaseDetailLinks(const TDetailLinks& links, bool readAgain);
    // The transaction's server work (the posted records, the commit, the rollback) runs in a
    // worker while the window answers; after a short delay the waiting frame shows with
    // Cancel, which stops a record's statement, and a server that does not answer it within
    // the cancel bound loses the attachment. A close's work, and a frame's let go of, stays
    // on the window's thread under the close's bound (or one of its own). The work sets committing
    // as the commit call starts: a commit left without its answer ends the transaction on the
    // client and raises EFIBCommitOutcomeUnknown.
    void RunTransactionWork(const std::function<void(bool& committing)>& work);
    // The server part of a level's post or delete, through RunTransactionWork: the record
    // stays as typed when it fails or is cancelled.
    void RunRecordWork(const std::function<void(bool& committing)>& work);
    // An own attachment given up (its server did not answer within the cancel bound) is
    // replaced by a new one, connected behind the waiting frame; a failed or cancelled
    // connect raises.
    void AttachAgainIfGivenUp();
    // The transaction's commit (retaining or not) as the work of RunTransactionWork.
    void CommittedUpdatesSent();
    void CommitOnServer(bool retaining, bool& committing);
    // Where the waiting frame shows: over the frame, else over its visible window.
    QWidget* WaitPlace();
    QString OrderByPart();
    // What OrderByPart reads of the table: read by every open, kept for the opens of a
    // sort and of the server's filter, so a click never waits for the server on this
    // thread.
    struct TTableShape {
        QString Table;
        QStringList Columns, BlobColumns;
        std::optional<bool> View;
        std::optional<QStringList> Key;
    };
    TTableShape FTableShape;
    bool FKeepTableShape = false;
    // Reopens the table's rows with the shape read by the last open.
    void ReopenWithKeptShape(const std::function<void()>& reopen);
    // The table's columns by their SQL name, BLOB columns marked.
    QStringList TableColumns(const QString& table, QStringList* blobColumns = nullptr);
    // The primary key's columns, else the first unique constraint's.
    QStringList KeyColumns(const QString& table);
    bool IsView(const QString& name);
    // The question LoadLookupInfo answers for the dataset's statement.
    TUpdateTableQuestion UpdateTableQuestionOf(TpFIBDataSet* dataSet);
    // The statement's update table, read by the next open's first stage in the worker.
    std::optional<TUpdateTableQuestion> FPendingLookup;
    // A query of the work database's connection on a transaction of its own.
    QStringList QueryColumn(const QString& sql, const QStringList& params, int column = 0);

    QPointer<TIFDatabase> FDatabase;
    // Separate connections replaced by a new attachment, disconnected; they go with the frame,
    // after everything bound to them.
    std::vector<std::unique_ptr<TIFDatabase>> FRetiredSeparates;
    std::unique_ptr<TIFDatabase> FSeparate;
    std::unique_ptr<TFIBTransaction> FTransaction;
    std::unique_ptr<TpFIBDataSet> FData;
    std::unique_ptr<TFIBQuery> FExec;
    // The close's bound on the work attachment while a close's calls run, and when the
    // close began.
    std::unique_ptr<TFIBCancelWatch> FClosing;
    std::optional<std::chrono::steady_clock::time_point> FCloseBegan;
    // The transaction's work is running in its worker: the window's questions about the
    // transaction are answered without reading it meanwhile.
    bool FTransactionWork = false;
    QString FSQLFilter;
    int FLevelCounter = 0;
    bool FAsync = false;
    // The count the run of this open took on the worker; the open's total
    // takes it instead of counting again on the main thread.
    std::optional<int> FRunCount;
    // A fetch error of the rows the run read after its open, shown by the grid.
    QString FPrefetchError;
};

} // namespace harlock
