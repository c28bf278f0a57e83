#pragma once

// The import engine of InterBase and Firebird tables. In universal mode the component
// posts the rows into the destination dataset; in the statement modes every row the
// component hands over is written as SQL: one parameterised statement per row, or rows
// collected into blocks that go through EXECUTE BLOCK inserts (into the table, or into a
// temporary table that the mode's MERGE, DELETE and INSERT statements then apply). All
// data statements run on the destination dataset's transaction.

#include "dataio/import/ImportEngine.h"

#include "platform/fib/FibBlockInsert.h"
#include "platform/fib/FibQuery.h"

#include <QHash>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <vector>

namespace harlock {

class IIBNameRules;
class TField;
class TFIBTransaction;
class TpFIBDatabase;

// A query that keeps the server's error of its last execution instead of raising it.
class TImportQuery : public TFIBQuery {
    Q_OBJECT
public:
    using TFIBQuery::TFIBQuery;
    void ExecuteCapturingError();
    QString LastError;
};

// The parts of a single-row statement: column list, value list, assignments, key
// condition, and the columns whose parameters the statement takes, in order.
struct TPreparedSQLStatementParts {
    QString Fields;
    QString Values;
    QString SetList;
    QString Condition;
    QStringList ValueParams;
    QStringList SetParams;
    QStringList ConditionParams;
};

class TIBImportEngine : public TImportEngine {
    Q_OBJECT
public:
    explicit TIBImportEngine(QObject* parent = nullptr);
    ~TIBImportEngine() override;

    // Ends what a run left behind once its transaction is over: frees the statements
    // and drops the temporary table (on a transaction of its own). Also done when the
    // engine goes.
    void EndRun() override;
    bool TempTableCreated() const { return FTempTableCreated; }
    QString TempTableName() const { return FTempTableName; }

    // The parameter value of a column in single-command mode; raises on a value that
    // does not convert.
    QVariant ConvertValue(const QString& text, const QString& fieldName, bool keepEmpty = false,
                          bool binary = false);
    // An empty text is NULL for every type unless keepEmpty; so is a text of the null list.
    bool IsNullValue(const TField* field, const QString& text, bool keepEmpty = false) const;
    void BuildStatementParts(const TSorrelRow& row, TPreparedSQLStatementParts& parts);

protected:
    void DoBeforeImport(TSorrel3& component) override;
    void DoImportRowComplete(TSorrel3& component, TSorrelRow& row) override;
    void DoNeedCommit(TSorrel3& component) override;
    void DoAfterImport(TSorrel3& component) override;

private:
    struct TBatchColumn {
        QString Column; // as stored
        const TField* Field = nullptr;
    };

    void CreateTempTable();
    void ExecuteRow(TSorrel3& component, const TSorrelRow& row);
    void AddBatchRow(const TSorrelRow& row);
    void FlushBatch();
    void WriteBatchRows();
    void RunModeStatements();
    // The value of a text as it is bound for the field; raises with the reason when the
    // text does not convert.
    QVariant FieldValue(const TField* field, const QString& text, bool keepEmpty,
                        bool binary = false);
    // The formats of the run (the engine's outside a run).
    const TSorrelFormatSettings& RunSettings() const;

    TField* FindDestinationField(const QString& name) const;
    QString Quote(const QString& name) const;
    const IIBNameRules* NameRules() const;
    // A prepared query of the statement text, kept for the run.
    TImportQuery* QueryFor(const QString& sql);
    // Executes a statement on the run's transaction; raises on an error.
    int64_t Run(const QString& sql);
    void Bind(TFIBXSQLVAR& param, const QVariant& value);
    QString KeyCondition() const;
    QString ColumnList(const QString& alias) const;

    QPointer<TpFIBDatabase> FConnection;
    QPointer<TFIBTransaction> FTransaction;
    QHash<QString, TImportQuery*> FQueries;
    std::vector<std::unique_ptr<TImportQuery>> FOwnedQueries;
    bool FTempTableCreated = false;
    QString FTempTableName;
    std::vector<TBatchColumn> FBatchColumns;
    std::vector<std::vector<QVariant>> FBatch;
    TFIBBlockInsert FWriter;
    bool FWriterReady = false;
    std::unique_ptr<TImportQuery> FRowInsert;
    int FSavePoint = 0;
    // The formats RunSettings gives outside a run.
    mutable TSorrelFormatSettings FOutsideRun;
};

} // namespace harlock
