#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/UpdateSQL.h"
#include "platform/fib/FibBlockInsert.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibPerformance.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace harlock {

class ISQLPatternParser;

enum TpFIBDataSetOption : int {
    poTrimCharFields = 0x01,   // CHAR values without trailing blanks
    poProtectedEdit = 0x02,    // lock the row (UPDATE k = k) before Edit
    poFetchAll = 0x04,         // fetch every row at open
    poRefreshAfterPost = 0x08, // read the posted row back by its key
    poStartTransaction = 0x10, // start the transaction when it is not active
    poEmptyStrToNull = 0x20,   // an empty text posts as NULL
    poAutoFormatFields = 0x40, // the default display formats apply to new fields
};
Q_DECLARE_FLAGS(TpFIBDataSetOptions, TpFIBDataSetOption)

enum TpFIBPrepareOption : int {
    psUseLargeIntField = 0x01,    // BIGINT is ftLargeint (else ftBCD scale 0)
    psSupportUnicodeBlobs = 0x02, // text BLOBs in a Unicode set are ftWideMemo
    psAskRecordCount = 0x04,      // count the rows on the server at open
    psUseBooleanField = 0x08,     // SMALLINT columns of a domain named *BOOL* are ftBoolean
    pfSetRequiredFields = 0x10,   // NOT NULL columns without default are Required
    pfSetReadOnlyFields = 0x20,   // computed columns and columns of other tables are ReadOnly
    pfImportDefaultValues = 0x40, // DEFAULT clauses become DefaultExpression
};
Q_DECLARE_FLAGS(TpFIBPrepareOptions, TpFIBPrepareOption)

// Where a field's value comes from in a query's row.
struct TFIBColumnMap {
    int Query = -1; // column of the query; -1: none (the field stays NULL)
    TFieldType Type = ftUnknown;
    bool FastUtf8 = false; // UTF-8 text taken as it comes
    bool IsDBKey = false;
};
// The name a column's field gets: its alias, else its name.
QString FIBColumnName(const TFIBXSQLVAR& column);
// The select of one table with the rows' DB_KEY as a trailing column (a bare "*" becomes
// the table's "*"); empty when the text is no such select or already reads the DB_KEY.
QString FIBSelectWithDBKey(const QString& sql);
// Matches fields to the query's columns by name (the hidden "DB_KEY" field to
// the DB_KEY column); the result is indexed by field slot.
std::vector<TFIBColumnMap> BindFIBColumns(TFIBQuery& query, const std::vector<TField*>& fields,
                                          int connectionCharset);
// Writes the query's current row into a record.
void ReadFIBRow(TFIBQuery& query, const std::vector<TFIBColumnMap>& columns,
                const std::vector<TField*>& fields, TRecordBuilder& record);

// How cached and direct updates are written.
struct TAutoUpdateOptions {
    // The table written; empty: the single table of the select, when there is one.
    QString UpdateTableName;
    // "A;B"; empty: the primary or unique key of the table, else DB_KEY.
    QString KeyFields;
    bool AutoReWriteSqls = true;
    bool CanChangeSQLs = true;
    bool UpdateOnlyModifiedFields = true;
};

// The dataset over a select on the server: rows are fetched through a TFIBQuery
// as the dataset needs them; posts, deletes and cached updates write generated
// SQL on the update table in the dataset's transaction.
class TpFIBDataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QStringList SelectSQL READ SelectSQL WRITE SetSelectSQL)
    Q_PROPERTY(bool AutoCommit READ AutoCommit WRITE SetAutoCommit)

public:
    explicit TpFIBDataSet(QObject* owner = nullptr);
    ~TpFIBDataSet() override;

    TpFIBDatabase* Database() const { return FDatabase; }
    void SetDatabase(TpFIBDatabase* database);
    TFIBTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TFIBTransaction* transaction);
    // The transaction of generated updates; the read transaction when unset.
    TFIBTransaction* UpdateTransaction() const;
    void SetUpdateTransaction(TFIBTransaction* transaction) { FUpdateTransaction = transaction; }

    QStringList SelectSQL() const { return FSelectSQL; }
    void SetSelectSQL(const QStringList& lines);
    void SetSelectSQLText(const QString& text) { SetSelectSQL(text.split(QLatin1Char('\n'))); }
    // Commit (retaining) after each direct post and delete.
    bool AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(bool value) { FAutoCommit = value; }
    // Runs the server part of a direct post or delete (its statements, the read back and
    // the auto-commit) and returns once that part has ended, raising what it raised; the
    // part sets committing as its commit starts. Unset, the part runs in place.
    std::function<void(const std::function<void(bool& committing)>& part)> ServerWork;
    TpFIBDataSetOptions Options() const { return FOptions; }
    void SetOptions(TpFIBDataSetOptions options) { FOptions = options; }
    TpFIBPrepareOptions PrepareOptions() const { return FPrepareOptions; }
    void SetPrepareOptions(TpFIBPrepareOptions options) { FPrepareOptions = options; }
    TAutoUpdateOptions& AutoUpdateOptions() { return FAutoUpdate; }
    int SQLMonitorSupport() const { return FSQLMonitorSupport; }
    void SetSQLMonitorSupport(int mode) { FSQLMonitorSupport = mode; }
    // Display formats given to new date-time and date fields ("dd MM yyyy", "dd/MM/yyyy").
    QString DateTimeDisplayFormat() const { return FDateTimeDisplayFormat; }
    void SetDateTimeDisplayFormat(const QString& f) { FDateTimeDisplayFormat = f; }
    QString DateDisplayFormat() const { return FDateDisplayFormat; }
    void SetDateDisplayFormat(const QString& f) { FDateDisplayFormat = f; }
    // Statistics of the select (reads, fetches, per-table counts) from the open on.
    bool Statistics() const { return FStatistics; }
    void SetStatistics(bool value) { FStatistics = value; }
    // The figures from the open up to now (Available is false without Statistics), or
    // up to FinishMeasuring when it was called.
    const TFIBPerformance& Performance();
    // Reads the figures now and keeps them: a worker that ran the statement ends the
    // measurement, so that Performance asks the server nothing afterwards.
    void FinishMeasuring();
    // The parser interface attached to every dataset the program makes.
    std::shared_ptr<ISQLPatternParser> SQLPatternParser() const { return FParser; }
    void SetSQLPatternParser(std::shared_ptr<ISQLPatternParser> parser)
    {
        FParser = std::move(parser);
    }

    // Modifiable when there is an update table.
    bool CanModify() const override;
    // Prepares the select, so that its parameters are known before Open.
    void Prepare() override;
    bool Prepared() const { return FQuery->Prepared(); }
    TFIBXSQLVAR& ParamByName(const QString& name);
    TFIBXSQLVAR* FindParam(const QString& name);
    int ParamCount();
    // The select statement (its handle serves cancel).
    TFIBQuery* SelectQuery() const { return FQuery.get(); }
    // The rows the select gives, counted on the server; -1 after the latency passed.
    int64_t RecordCountFromSrv(int latencyMs = 0);
    // The count taken at open with psAskRecordCount (-1 when not asked).
    int64_t ServerRecordCount() const { return FServerRecordCount; }
    // Close and open again, keeping the current record when it still exists.
    void CloseOpen(bool keepPosition = true);
    // Reads the current record again from the update table.
    void Refresh();
    // Prepares the select and describes its columns as field definitions
    // (DB_KEY last and hidden).
    void DescribeFields(TFieldDefs& defs);
    // What the prepared select's columns are (names, types, sizes, character sets,
    // origins): equal signatures give equal descriptions. Empty when not prepared.
    QString ColumnSignature() const;
    // The table updates are written to (resolved at open).
    QString UpdateTableName() const { return FUpdateTable; }
    // The key columns used in the WHERE clause of generated statements.
    QStringList UpdateKeyFields();

    // --- block inserts: a posted insert is queued, not cached, and the queue is written
    // in EXECUTE BLOCK statements on the update table (no refresh after post). A block
    // that fails is replayed row by row: the good rows stay, each failing row goes to
    // the handler with the tag it was posted under. Edits and deletes write the queue
    // first; Close writes it too.
    using TBlockRowError = std::function<void(int64_t tag, const QString& message)>;
    // fieldNames: the fields the rows set, NULL included; the others keep their
    // defaults. A row that sets another field is written alone.
    // Without a handler the first failure is raised once the queue was written.
    void BeginBlockInsert(const QStringList& fieldNames, TBlockRowError onRowError = {});
    void FlushBlockInsert();
    // Writes the queue and leaves the mode.
    void EndBlockInsert();
    bool BlockInsertActive() const { return FBlock != nullptr; }
    // The tag of the records posted from now on (the caller's line number).
    void SetBlockRowTag(int64_t tag) { FBlockTag = tag; }
    int BlockInsertQueued() const;
    // Rows of a full block (1 when the server takes no blocks).
    int BlockInsertRows() const;
    // Fields every INSERT names, NULL included (an import's columns); empty: an INSERT
    // names the fields set, so that the server's defaults apply to the rest.
    void SetInsertFields(const QStringList& fieldNames) { FInsertFields = fieldNames; }

protected:
    bool KeepPostedInsert() const override { return FBlock == nullptr; }
    void OpenCursor() override;
    bool FetchNext(TRecordBuilder& record) override;
    void CloseCursor() override;
    void RestartCursor() override;
    bool IsForwardOnly() const override { return false; }
    void InternalEdit() override;
    void InitNewRecord() override;
    void InternalPost(bool inserting, TRecordBuilder& values,
                      const TRecordView& oldValues) override;
    void InternalDelete(const TRecordView& values) override;
    void ApplyRecordUpdate(TUpdateKind kind, const TRecordView& values,
                           const TRecordView& oldValues) override;
    void MasterChanged() override;
    void FieldsBound() override;
    bool FetchAllOnOpen() const override { return FOptions.testFlag(poFetchAll) || DataSource(); }

private:
    void CheckConnection() const;
    void ExecuteSelect();
    void DefineFields(TFieldDefs& defs);
    void ApplyTableInfo();
    void AssignMasterParams();
    TFieldType MapType(const TFIBXSQLVAR& v, const QString& domain) const;
    TUpdateSQLGenerator Generator();
    // The part through ServerWork, else in place.
    void RunServerPart(const std::function<void(bool& committing)>& part);
    // Has the insert name the fields the record was given NULL in.
    void NameNullsGiven(TUpdateSQLGenerator& g) const;
    void Execute(const TUpdateStatement& st, const TRecordView& values, const TRecordView& old,
                 TRecordBuilder* refreshInto = nullptr);
    void SetParamFromField(TFIBXSQLVAR& param, const TField* field, const TRecordView& view);
    QString GuessUpdateTable() const;
    struct TBlockState;
    void QueueBlockRow(const TRecordView& values);
    // Writes rows [from, from + count) of the queue as one block; false when it failed.
    bool RunBlock(size_t from, size_t count);
    void WriteBlockRow(size_t index);
    void BlockRowFailed(size_t index, const QString& message);
    // A keyless update table is written through the rows' DB_KEY: the select reads it.
    void ReadDBKeyIfKeyless();
    TFIBQuery* UpdateQuery(const QString& sql);
    int Dialect() const;

    QPointer<TpFIBDatabase> FDatabase;
    QPointer<TFIBTransaction> FTransaction;
    QPointer<TFIBTransaction> FUpdateTransaction;
    QStringList FSelectSQL;
    bool FAutoCommit = false;
    TpFIBDataSetOptions FOptions = TpFIBDataSetOptions(poRefreshAfterPost | poStartTransaction |
                                                       poEmptyStrToNull | poAutoFormatFields);
    TpFIBPrepareOptions FPrepareOptions = TpFIBPrepareOptions(psUseLargeIntField);
    TAutoUpdateOptions FAutoUpdate;
    int FSQLMonitorSupport = 3;
    QString FDateTimeDisplayFormat;
    QString FDateDisplayFormat;
    std::shared_ptr<ISQLPatternParser> FParser;

    bool FStatistics = false;
    TFIBPerformance FPerformance;
    bool FMeasuring = false;
    std::unique_ptr<TFIBQuery> FQuery;
    std::unique_ptr<TFIBQuery> FUpdateQuery;
    std::vector<TFIBColumnMap> FColumns; // per field slot: where its value comes from
    bool FFirstRowPending = false;
    int64_t FServerRecordCount = -1;
    QString FUpdateTable;
    bool FStructureKnown = false;
    std::unique_ptr<TBlockState> FBlock;
    QStringList FInsertFields;
    int64_t FBlockTag = 0;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TpFIBDataSetOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TpFIBPrepareOptions)

} // namespace harlock
