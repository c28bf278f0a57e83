#include "dataview/run/IBDataFm.h"

#include "dataview/run/IBAddGridLevelF.h"
#include "dataview/run/IBBlobFm.h"
#include "dataview/run/KeptDescriptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/TolvBaseF.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/RdbFieldTypes.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "platform/fib/FibTransaction.h"
#include "sqlparse/script/InsertShape.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridNavigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <optional>
#include <utility>

namespace harlock {

namespace {

constexpr int ServerCancelledCode = 335544794; // isc_cancelled
// Rows a run reads with its open when the grid loads every row: a result this
// small is whole when the run hands back.
constexpr int SmallResultRows = 2000;
// A connect, or a transaction's end, that outlasts this shows the waiting frame.
constexpr int kConnectWaitDelayMs = 250;

// An unconnected copy of the registration for a separate connection: its own settings, its
// enciphered password included, without a login prompt.
std::unique_ptr<TIFDatabase> SeparateCopy(TIFDatabase* database)
{
    std::unique_ptr<TIFDatabase> copy(CreateMetaObject<TIFDatabase>(nullptr));
    copy->AssignSettings(database);
    copy->SetLoginPrompt(false);
    return copy;
}

} // namespace

QString FormatIBErrorText(const EFIBError& error)
{
    const QString message = error.IBMessage().isEmpty() ? error.Message() : error.IBMessage();
    return QCoreApplication::translate("idsIBError", "%1SQL Code: %2\r\nIB Error Number: %3")
        .arg(message + QStringLiteral("\r\n"), QString::number(error.SQLCode()),
             QString::number(error.IBErrorCode()));
}

void TIBAsyncRunThread::Execute()
{
    std::lock_guard<std::mutex> lock(State()->FrameLock());
    ExecuteRun();
}

void TIBAsyncRunThread::Run(QString& errorText, QString& extraText)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    auto* fib = qobject_cast<TpFIBDataSet*>(ds);
    // No per-record callback runs in the worker.
    const TEventList<TDataSet&, int> afterFetch = ds->AfterFetchRecord;
    ds->AfterFetchRecord.Clear();
    if (fib) {
        fib->SetSQLMonitorSupport(msOwnMonitorOnly);
        fib->SelectQuery()->SetSQLMonitorSupport(msOwnMonitorOnly);
    }
    try {
        if (Mode() == 0) {
            // The frame leaves the transaction's start to the run.
            if (fib && (fib->Options() & poStartTransaction) && fib->Transaction() &&
                !fib->Transaction()->Active())
                fib->Transaction()->StartTransaction();
            if (fib && RecordCountHandler) {
                const int64_t count = fib->RecordCountFromSrv(RecordCountLatency);
                FCounted.store(count);
                PostToMain([handler = RecordCountHandler, count] { handler(count); });
            }
            if (fib) {
                PrepareForCancel(fib);
                Publish(fib);
                if (!DescribedSignature.isEmpty() && fib->ColumnSignature() != DescribedSignature) {
                    // Changed by another program: the fields are made again from the
                    // prepared columns, on the dataset's thread, and kept for later runs.
                    ForgetKeptDescription(DescribedKey);
                    TThread::Synchronize([fib, key = DescribedKey] {
                        fib->DropDefaultFields();
                        fib->FieldDefs().Clear();
                        fib->DescribeFields(fib->FieldDefs());
                        fib->CreateDefaultFields();
                        KeepDescription(key, {fib->FieldDefs(), fib->ColumnSignature()});
                    });
                }
            }
            ds->Open();
            const bool rowsEnd = Prefetch(ds);
            if (fib)
                ReadTypeTexts(fib);
            // The statistics are read here, not by the window on its own thread.
            if (fib && rowsEnd)
                try {
                    fib->FinishMeasuring();
                } catch (const Exception&) {
                }
        } else if (fib && Mode() == 2) {
            RunBatch(fib, errorText);
        } else if (fib && Mode() == 3) {
            Describe(fib);
        } else if (fib) {
            fib->Prepare();
            Publish(fib);
            fib->SelectQuery()->ExecQuery();
            if (RowsAffectedHandler)
                PostToMain([handler = RowsAffectedHandler, rows = fib->SelectQuery()->RowsAffected()] {
                    handler(rows);
                });
        }
    } catch (const EAbort&) {
    } catch (const EFIBError& e) {
        if (e.IBErrorCode() == ServerCancelledCode)
            State()->SetCancelledByServer();
        errorText = FormatIBErrorText(e);
    } catch (const Exception& e) {
        errorText = e.Message();
    } catch (...) {
        Unpublish(fib);
        ds->AfterFetchRecord = afterFetch;
        throw;
    }
    Unpublish(fib);
    ds->AfterFetchRecord = afterFetch;
}

bool TIBAsyncRunThread::Prefetch(TDataSet* ds)
{
    const int64_t count = FCounted.load();
    const bool visibleRows = PrefetchAllRows <= 0 ||
                             (PrefetchSwitchLimit && (count < 0 || count > *PrefetchSwitchLimit));
    const int rows = visibleRows ? PrefetchVisibleRows : PrefetchAllRows;
    if (rows <= 0 || !ds->Active())
        return false;
    const std::shared_ptr<TFetchGate> gate = ds->FetchGate();
    std::lock_guard<std::mutex> lock(gate->Lock);
    if (!gate->Alive)
        return false;
    QString error;
    try {
        // In pieces: a failing piece loses only its own rows.
        for (int got = 0; got < rows;) {
            const int piece = std::min(rows - got, 100);
            const int n = ds->FetchToPending(piece);
            got += n;
            if (n < piece)
                break;
        }
    } catch (const EFIBError& e) {
        if (e.IBErrorCode() == ServerCancelledCode)
            throw; // the user's cancel ends the run
        error = e.Message();
    } catch (const Exception& e) {
        error = e.Message();
    }
    if (!error.isEmpty() && PrefetchErrorHandler)
        PostToMain([handler = PrefetchErrorHandler, error] { handler(error); });
    return visibleRows || ds->AllFetched();
}

void TIBAsyncRunThread::ReadTypeTexts(TpFIBDataSet* fib)
{
    TIFDatabase* database = TypeTextsDatabase.data();
    if (TypeTextsTable.isEmpty() || !TypeTextsHandler || !database || State()->CancelRequested() ||
        !fib->Active() || !fib->Transaction() || !fib->Transaction()->Active())
        return;
    QHash<QString, QString> texts;
    try {
        TFIBQuery query;
        query.SetDatabase(fib->Database());
        query.SetTransaction(fib->Transaction());
        query.SetSQLText(TIFFields::ColumnsQuery(database, TIFFields::csRelation));
        query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(TypeTextsTable));
        query.ExecQuery();
        TIFFields columns(nullptr);
        while (!query.Eof()) {
            TIFField* field = columns.Add();
            field->SetStandaloneDatabase(database);
            field->SetStandaloneOwnerName(TypeTextsTable);
            field->LoadFromQuery(query);
            query.Next();
        }
        query.Close();
        // The type with array bounds, without the character set.
        for (int i = 0; i < columns.Count(); ++i)
            if (TIFField* c = columns.GetItem(i); c && c->FieldType())
                texts.insert(QString::fromUtf8(c->GetName()), c->FieldType()->GetTypeName());
    } catch (const Exception&) {
        return;
    }
    PostToMain([handler = TypeTextsHandler, texts] { handler(texts); });
}

void TIBAsyncRunThread::Unpublish(TpFIBDataSet* fib)
{
    UnpublishHandle(fib ? fib->Database() : nullptr);
}

void TIBAsyncRunThread::Publish(TpFIBDataSet* fib)
{
    PublishHandle(*fib->SelectQuery()->Handle(), fib->Database());
}

void TIBAsyncRunThread::UnpublishHandle(TpFIBDatabase* database)
{
    const uint32_t handle = State()->StatementHandle();
    State()->PublishStatement(0);
    if (handle && database)
        database->WithdrawCancel(handle);
}

void TIBAsyncRunThread::PublishHandle(uint32_t handle, TpFIBDatabase* database)
{
    if (State()->PublishStatement(handle) && database)
        database->CancelStatement(handle, true);
}

bool TIBAsyncRunThread::RunLiteralInsert(TLiteralInsertRunner* inserts, const QString& text,
                                         TpFIBDatabase* database)
{
    TFIBQuery* bound = inserts ? inserts->Bound(text) : nullptr;
    if (!bound)
        return false;
    // Seen by the SQL monitor as the batch's other statements are.
    bound->SetSQLMonitorSupport(msOwnMonitorOnly);
    PublishHandle(*bound->Handle(), database);
    try {
        bound->ExecQuery();
    } catch (const EFIBError& e) {
        UnpublishHandle(database);
        if (e.IBErrorCode() == ServerCancelledCode || State()->CancelRequested())
            throw;
        // The server undid the attempt: the statement runs again as written, for its own
        // error text and position.
        return false;
    }
    UnpublishHandle(database);
    return true;
}

void TIBAsyncRunThread::RunBatch(TpFIBDataSet* fib, QString& errorText)
{
    // Results reach the window a few times a second, not once per statement.
    constexpr qint64 PostEveryMs = 100;
    TpFIBDatabase* database = fib->Database();
    TFIBQuery query;
    query.SetDatabase(database);
    query.SetTransaction(fib->Transaction());
    query.SetSQLMonitorSupport(msOwnMonitorOnly);
    query.SetGoToFirstRecordOnExecute(false);
    std::unique_ptr<TLiteralInsertRunner> inserts;
    if (FastInserts)
        inserts = std::make_unique<TLiteralInsertRunner>(database, fib->Transaction());
    std::vector<TBatchStatementResult> pending;
    QElapsedTimer sincePost;
    sincePost.start();
    auto post = [&] {
        if (pending.empty() || !BatchResultsHandler)
            return;
        PostToMain([handler = BatchResultsHandler, results = std::exchange(pending, {})] {
            handler(results);
        });
        sincePost.restart();
    };
    for (const QString& text : std::as_const(BatchStatements)) {
        TBatchStatementResult result;
        if (State()->CancelRequested()) {
            State()->SetCancelledByServer();
            result.Stopped = true;
            pending.push_back(std::move(result));
            break;
        }
        QElapsedTimer timer;
        timer.start();
        try {
            if (!RunLiteralInsert(inserts.get(), text, database)) {
                query.ReplaceSQLText(TrimStatementText(text));
                query.Prepare();
                PublishHandle(*query.Handle(), database);
                query.ExecQuery();
                result.RowsAffected = query.RowsAffected();
            } else {
                result.RowsAffected = 1;
            }
        } catch (const EFIBError& e) {
            if (e.IBErrorCode() == ServerCancelledCode)
                State()->SetCancelledByServer();
            result.Stopped = true;
            result.ErrorText = FormatIBErrorText(e);
        } catch (const Exception& e) {
            result.Stopped = true;
            result.ErrorText = e.Message();
        }
        UnpublishHandle(database);
        result.ElapsedMs = ShownElapsed(timer);
        const bool stopped = result.Stopped;
        if (stopped)
            errorText = result.ErrorText;
        pending.push_back(std::move(result));
        if (stopped)
            break;
        if (sincePost.elapsed() >= PostEveryMs)
            post();
    }
    try {
        query.FreeHandle();
    } catch (const Exception&) {
    }
    post();
}

} // namespace harlock

// ---------------------------------------------------------------- statement texts

namespace harlock {

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c.unicode() < 32;
}

// The text with comments and literals blanked out (same length), so that
// keywords are found only in the statement itself.
QString Blanked(const QString& sql)
{
    QString out = sql;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                out[i] = QLatin1Char(' ');
            --i;
        } else if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            for (qsizetype k = i + 1; k < j && k < n; ++k)
                out[k] = QLatin1Char('x');
            i = j;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? n : end;
        }
    }
    return out;
}

// The position of the keyword as a word at parenthesis depth 0, or -1.
qsizetype FindTopLevelWord(const QString& blanked, const QString& word, qsizetype from = 0)
{
    const QString upper = blanked.toUpper();
    int depth = 0;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar c = upper[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (i < from || depth != 0 || !QStringView(upper).mid(i).startsWith(word))
            continue;
        const bool startOk = i == 0 || !(upper[i - 1].isLetterOrNumber() ||
                                         upper[i - 1] == QLatin1Char('_') ||
                                         upper[i - 1] == QLatin1Char('$'));
        const qsizetype after = i + word.size();
        const bool endOk = after >= upper.size() ||
                           !(upper[after].isLetterOrNumber() || upper[after] == QLatin1Char('_') ||
                             upper[after] == QLatin1Char('$'));
        if (startOk && endOk)
            return i;
    }
    return -1;
}

qsizetype FirstWordStart(const QString& blanked)
{
    qsizetype i = 0;
    while (i < blanked.size() && IsBlank(blanked[i]))
        ++i;
    return i;
}

// "FIRST n" / "SKIP n" at the start of a select list: the numbers (-1 when
// absent, -2 when not a plain number) and where the list itself begins.
struct TRowLimits {
    int64_t First = -1, Skip = -1;
    qsizetype ListStart = 0;
};

TRowLimits ReadRowLimits(const QString& sql, qsizetype start)
{
    TRowLimits limits;
    qsizetype i = start;
    for (;;) {
        while (i < sql.size() && IsBlank(sql[i]))
            ++i;
        const QString rest = sql.mid(i, 5).toUpper();
        int64_t* target = nullptr;
        qsizetype len = 0;
        if (rest.startsWith(QStringLiteral("FIRST")) &&
            (i + 5 >= sql.size() || IsBlank(sql[i + 5]) || sql[i + 5] == QLatin1Char('('))) {
            target = &limits.First;
            len = 5;
        } else if (rest.startsWith(QStringLiteral("SKIP")) &&
                   (i + 4 >= sql.size() || IsBlank(sql[i + 4]) || sql[i + 4] == QLatin1Char('('))) {
            target = &limits.Skip;
            len = 4;
        }
        if (!target)
            break;
        i += len;
        while (i < sql.size() && IsBlank(sql[i]))
            ++i;
        qsizetype end = i;
        if (end < sql.size() && sql[end] == QLatin1Char('(')) {
            int depth = 0;
            for (; end < sql.size(); ++end) {
                if (sql[end] == QLatin1Char('('))
                    ++depth;
                else if (sql[end] == QLatin1Char(')') && --depth == 0) {
                    ++end;
                    break;
                }
            }
        } else {
            while (end < sql.size() && !IsBlank(sql[end]))
                ++end;
        }
        QString value = sql.mid(i, end - i);
        if (value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')')))
            value = value.mid(1, value.size() - 2).trimmed();
        bool ok = false;
        const int64_t number = value.toLongLong(&ok);
        *target = ok && number >= 0 ? number : -2;
        i = end;
    }
    limits.ListStart = i;
    return limits;
}

QString UnquotedName(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
}

bool IsDbKeyName(const QString& name)
{
    return name.compare(QStringLiteral("DB_KEY"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("RDB$DB_KEY"), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<QStringList> QueryRows(TIFDatabase* database, const QString& sql, const QStringList& params,
                             const std::function<void(uint32_t handle)>& onPrepareCall)
{
    QList<QStringList> rows;
    if (!database || !database->GetFIBDatabase() || !database->GetFIBDatabase()->Connected())
        return rows;
    TFIBTransaction tr;
    tr.SetDefaultDatabase(database->GetFIBDatabase());
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                    QStringLiteral("rec_version"), QStringLiteral("nowait")});
    TFIBQuery q;
    q.SetDatabase(database->GetFIBDatabase());
    q.SetTransaction(&tr);
    q.SetSQLText(sql);
    q.OnPrepareCall = onPrepareCall;
    tr.StartTransaction();
    try {
        for (int i = 0; i < params.size(); ++i)
            q.ParamByName(QStringLiteral("P%1").arg(i)).SetAsString(params[i]);
        q.ExecQuery();
        while (!q.Eof()) {
            QStringList row;
            for (int c = 0; c < q.FieldCount(); ++c)
                row << q.Fields(c).AsString().trimmed();
            rows << row;
            q.Next();
        }
        q.Close();
        if (onPrepareCall)
            onPrepareCall(0);
        tr.Commit();
    } catch (...) {
        if (onPrepareCall)
            onPrepareCall(0);
        if (tr.Active())
            tr.Rollback();
        throw;
    }
    return rows;
}

namespace {

// A table's columns, its key (as KeyColumns) and whether it is a view.
struct TTableCatalogue {
    QStringList Columns, Key;
    bool IsView = false;
};

// The catalogue in one statement: the key constraints come primary key first, then the
// unique ones by name.
TTableCatalogue ReadTableCatalogue(TIFDatabase* database, const QString& table,
                                   const std::function<void(uint32_t handle)>& onPrepareCall)
{
    const QString sql = QStringLiteral(
        "select 0, rdb$field_name, rdb$field_position, '' from rdb$relation_fields "
        "where rdb$relation_name = :P0 "
        "union all "
        "select 1, s.rdb$field_name, s.rdb$field_position, "
        "c.rdb$constraint_type || ' ' || c.rdb$constraint_name from rdb$relation_constraints c "
        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$relation_name = :P1 and c.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE') "
        "union all "
        "select 2, rdb$relation_name, 0, '' from rdb$relations "
        "where rdb$relation_name = :P2 and rdb$view_blr is not null "
        "order by 1, 4, 3");
    const QString name = UnquotedName(table);
    TTableCatalogue catalogue;
    QString keyConstraint;
    for (const QStringList& row : QueryRows(database, sql, {name, name, name}, onPrepareCall)) {
        const int kind = row.value(0).toInt();
        if (kind == 0) {
            catalogue.Columns << row.value(1);
        } else if (kind == 1) {
            if (keyConstraint.isEmpty())
                keyConstraint = row.value(3);
            if (row.value(3) == keyConstraint)
                catalogue.Key << row.value(1);
        } else {
            catalogue.IsView = true;
        }
    }
    return catalogue;
}

// Answers kept by the definition serials of the work attachment and of the
// registration's own one, and the statement text.
TKeptByKey<TUpdateTableAnswer>& KeptUpdateTables()
{
    static TKeptByKey<TUpdateTableAnswer> kept;
    return kept;
}

// The rows are written to the one table the statement reads when its columns identify
// them; the table's catalogue is read when the names alone do not tell. Any thread.
TUpdateTableAnswer AnswerUpdateTable(const TUpdateTableQuestion& question,
                                     const std::function<void(uint32_t handle)>& onPrepareCall = {})
{
    const QString& sql = question.SQL;
    QString table;
    bool readOnly = true;
    bool keep = !question.Key.isEmpty();
    try {
        bool failed = false;
        QStringList columns = SelectColumns(sql, failed);
        // The names then come from the opened fields, which the text alone does not fix.
        keep = keep && !failed;
        table = SelectSourceTable(sql);
        if (failed)
            columns << question.OpenFieldNames;
        // Columns that cannot be read as names (expressions, aggregates) do not
        // identify rows.
        bool identified = !table.isEmpty() && !columns.isEmpty();
        if (identified) {
            const QString name = UnquotedName(table);
            identified = columns.contains(QStringLiteral("*")) ||
                         std::any_of(columns.begin(), columns.end(), IsDbKeyName);
            if (!identified) {
                const TTableCatalogue catalogue =
                    ReadTableCatalogue(question.Database.data(), name, onPrepareCall);
                if (!catalogue.Columns.isEmpty()) {
                    auto within = [&](const QStringList& need) {
                        return !need.isEmpty() &&
                               std::all_of(need.begin(), need.end(),
                                           [&](const QString& c) { return columns.contains(c); });
                    };
                    identified = within(catalogue.Key) || within(catalogue.Columns) || catalogue.IsView;
                }
            }
        }
        if (!identified || UnquotedName(table).startsWith(QStringLiteral("RDB$"),
                                                          Qt::CaseInsensitive))
            table.clear();
        readOnly = table.isEmpty() || IsCommonTableSelect(sql);
    } catch (const Exception&) {
        table.clear();
        readOnly = true;
        keep = false;
    }
    if (keep)
        KeptUpdateTables().Keep(question.Key, {table, readOnly});
    return {table, readOnly};
}

void SetUpdateTableOptions(TAutoUpdateOptions& au, const TUpdateTableAnswer& answer)
{
    au.UpdateTableName = answer.ReadOnly ? QString() : answer.Table;
    au.AutoReWriteSqls = true;
    au.CanChangeSQLs = true;
}

// Where the description of the dataset's statement is kept: the serials, what changes the
// prepared text (options and update table) and the text.
QString DescriptionKeyOf(TpFIBDataSet* fib, const QString& serials)
{
    if (serials.isEmpty())
        return {};
    const TAutoUpdateOptions& au = fib->AutoUpdateOptions();
    return serials + QStringLiteral("%1/%2%3/%4/").arg(fib->PrepareOptions().toInt())
                         .arg(int(au.CanChangeSQLs))
                         .arg(int(au.AutoReWriteSqls))
                         .arg(au.UpdateTableName) +
           fib->SelectSQL().join(QLatin1Char('\n'));
}

// Hands a query's statement handle to a hook at its prepare call while it lives.
struct TPrepareCallHook {
    TPrepareCallHook(TFIBQuery* query, std::function<void(isc_stmt_handle)> hook) : Query(query)
    {
        Query->OnPrepareCall = std::move(hook);
    }
    ~TPrepareCallHook() { Query->OnPrepareCall = nullptr; }
    TPrepareCallHook(const TPrepareCallHook&) = delete;
    TPrepareCallHook& operator=(const TPrepareCallHook&) = delete;
    TFIBQuery* Query;
};

} // namespace

void TIBAsyncRunThread::PrepareForCancel(TpFIBDataSet* fib)
{
    TpFIBDatabase* database = fib->Database();
    TPrepareCallHook hook(fib->SelectQuery(), [this, database](uint32_t handle) {
        if (handle)
            PublishHandle(handle, database);
    });
    fib->Prepare();
}

void TIBAsyncRunThread::Describe(TpFIBDataSet* fib)
{
    TpFIBDatabase* database = fib->Database();
    const auto publish = [this, database](uint32_t handle) {
        if (handle)
            PublishHandle(handle, database);
        else
            UnpublishHandle(database);
    };
    if (UpdateTableQuestion) {
        UpdateTable = AnswerUpdateTable(*UpdateTableQuestion, publish);
        // Read by the prepare below; the dataset is the worker's during the run.
        SetUpdateTableOptions(fib->AutoUpdateOptions(), UpdateTable);
    }
    if (State()->CancelRequested()) {
        State()->SetCancelledByServer();
        return;
    }
    DescriptionKey = DescriptionKeyOf(fib, DescriptionSerials);
    TPrepareCallHook hook(fib->SelectQuery(), publish);
    fib->DescribeFields(Description.Defs);
    Description.Signature = fib->ColumnSignature();
    // A cancel that met no call of the statement stops the run here.
    if (State()->CancelRequested())
        State()->SetCancelledByServer();
}

QString ZeroRowsProbe(const QString& sql)
{
    const QString blanked = Blanked(sql).toUpper();
    // Words at parenthesis depth 0, in order.
    struct TWord {
        QString Text;
        qsizetype Pos;
    };
    std::vector<TWord> words;
    int depth = 0;
    for (qsizetype i = 0; i < blanked.size();) {
        const QChar c = blanked[i];
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < blanked.size() && (blanked[j].isLetterOrNumber() ||
                                          blanked[j] == QLatin1Char('_') ||
                                          blanked[j] == QLatin1Char('$')))
                ++j;
            if (depth == 0)
                words.push_back({blanked.mid(i, j - i), i});
            i = j;
        } else {
            ++i;
        }
    }
    qsizetype where = -1, clause = -1, end = sql.size();
    for (size_t k = 0; k < words.size(); ++k) {
        const QString& w = words[k].Text;
        const QString next = k + 1 < words.size() ? words[k + 1].Text : QString();
        if (w == QLatin1String("UNION")) {
            end = words[k].Pos;
            if (clause < 0)
                clause = end;
            break;
        }
        if (w == QLatin1String("WHERE"))
            where = words[k].Pos + 5;
        else if (clause < 0 &&
                 (w == QLatin1String("HAVING") || w == QLatin1String("PLAN") ||
                  (w == QLatin1String("FOR") && next == QLatin1String("UPDATE")) ||
                  (w == QLatin1String("GROUP") && next == QLatin1String("BY")) ||
                  (w == QLatin1String("ORDER") && next == QLatin1String("BY"))))
            clause = words[k].Pos;
    }
    QString text = sql.left(end);
    if (where >= 0 && clause < 0)
        return text.insert(where, QStringLiteral(" (0 = 1) AND"));
    if (where >= 0) {
        text.insert(clause, QStringLiteral(") "));
        return text.insert(where, QStringLiteral(" (0 = 1) AND ("));
    }
    if (clause >= 0)
        return text.insert(clause, QStringLiteral("WHERE (0 = 1) "));
    return text + QStringLiteral(" WHERE (0 = 1) ");
}

QString TrimStatementText(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    if (end > 0 && text[end - 1] == QLatin1Char(';'))
        --end;
    return text.left(end);
}

bool IsCommonTableSelect(const QString& sql)
{
    const QString blanked = Blanked(sql);
    const qsizetype start = FirstWordStart(blanked);
    return FindTopLevelWord(blanked, QStringLiteral("WITH"), start) == start;
}

QString SelectSourceTable(const QString& sql)
{
    const QString blanked = Blanked(sql);
    const qsizetype from = FindTopLevelWord(blanked, QStringLiteral("FROM"));
    if (from < 0)
        return {};
    qsizetype start = from + 4;
    while (start < blanked.size() && IsBlank(blanked[start]))
        ++start;
    qsizetype cut = blanked.size();
    static const QStringList clauses = {QStringLiteral("WHERE"), QStringLiteral("GROUP BY"),
                                        QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                        QStringLiteral("PLAN"), QStringLiteral("ORDER BY"),
                                        QStringLiteral("ROWS")};
    for (const QString& word : clauses) {
        const qsizetype at = FindTopLevelWord(blanked, word, start);
        if (at >= 0) {
            cut = std::min(cut, at);
        }
    }
    const QString part = blanked.mid(start, cut - start);
    const QString upperPart = part.toUpper();
    if (part.contains(QLatin1Char(',')) || part.contains(QLatin1Char('(')) ||
        FindTopLevelWord(upperPart, QStringLiteral("JOIN")) >= 0)
        return {};
    const QString original = sql.mid(start, cut - start);
    if (original.startsWith(QLatin1Char('"'))) {
        const qsizetype close = original.indexOf(QLatin1Char('"'), 1);
        qsizetype end = close;
        while (end > 0 && end + 1 < original.size() && original[end + 1] == QLatin1Char('"'))
            end = original.indexOf(QLatin1Char('"'), end + 2);
        return end < 0 ? QString() : original.left(end + 1);
    }
    qsizetype end = 0;
    while (end < original.size() && !IsBlank(original[end]) && original[end] != QLatin1Char(';'))
        ++end;
    return original.left(end).trimmed().toUpper();
}

QStringList SelectColumns(const QString& sql, bool& failed)
{
    failed = false;
    const QString blanked = Blanked(sql);
    const qsizetype select = FindTopLevelWord(blanked, QStringLiteral("SELECT"));
    const qsizetype from = FindTopLevelWord(blanked, QStringLiteral("FROM"));
    if (select < 0 || from < 0 || from < select) {
        failed = true;
        return {};
    }
    const TRowLimits limits = ReadRowLimits(blanked, select + 6);
    qsizetype start = limits.ListStart;
    const QString head = blanked.mid(start, 9).toUpper();
    if (head.startsWith(QStringLiteral("DISTINCT")))
        start += 8;
    QStringList columns;
    int depth = 0;
    qsizetype itemStart = start;
    auto take = [&](qsizetype end) {
        QString item = sql.mid(itemStart, end - itemStart).trimmed();
        const QString itemBlanked = blanked.mid(itemStart, end - itemStart);
        const qsizetype as = FindTopLevelWord(itemBlanked, QStringLiteral("AS"));
        if (as >= 0)
            item = sql.mid(itemStart, as).trimmed();
        const qsizetype dot = item.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && !item.endsWith(QLatin1Char('"')))
            item = item.mid(dot + 1);
        else if (dot >= 0 && item.indexOf(QStringLiteral(".\"")) >= 0)
            item = item.mid(item.indexOf(QStringLiteral(".\"")) + 1);
        item = item.trimmed();
        const bool quoted = item.startsWith(QLatin1Char('"'));
        for (QChar c : item)
            if (!quoted && !(c.isLetterOrNumber() || c == QLatin1Char('_') ||
                             c == QLatin1Char('$') || c == QLatin1Char('*')))
                failed = true;
        if (item.isEmpty())
            failed = true;
        columns << (item == QStringLiteral("*") ? item : UnquotedName(item));
    };
    for (qsizetype i = start; i < from; ++i) {
        const QChar c = blanked[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            take(i);
            itemStart = i + 1;
        }
    }
    take(from);
    if (failed)
        columns.clear();
    return columns;
}

QString LargeResultProbe(const QString& sql, int skip, bool& bounded)
{
    bounded = false;
    const QString blanked = Blanked(sql);
    const qsizetype start = FirstWordStart(blanked);
    if (FindTopLevelWord(blanked, QStringLiteral("SELECT"), start) != start)
        return {};
    if (FindTopLevelWord(blanked, QStringLiteral("UNION")) >= 0 &&
        FindTopLevelWord(blanked, QStringLiteral("FROM")) < 0)
        return {};
    const qsizetype from = FindTopLevelWord(blanked, QStringLiteral("FROM"));
    if (from < 0)
        return {};
    qsizetype end = blanked.size();
    for (const QString& word : {QStringLiteral("ORDER BY"), QStringLiteral("ROWS")}) {
        const qsizetype at = FindTopLevelWord(blanked, word, from);
        if (at >= 0)
            end = std::min(end, at);
    }
    const TRowLimits limits = ReadRowLimits(sql, start + 6);
    // The statement's own FIRST, SKIP and ROWS still bound its result: the
    // probe looks past the switch limit within them.
    int64_t probeSkip = skip;
    if (limits.Skip >= 0)
        probeSkip += limits.Skip;
    int64_t most = limits.First;
    if (const qsizetype rows = FindTopLevelWord(blanked, QStringLiteral("ROWS"), from); rows >= 0) {
        const QStringList words =
            sql.mid(rows + 4).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okA = false, okB = false;
        const int64_t a = words.value(0).toLongLong(&okA);
        const int64_t b = words.value(1).compare(QStringLiteral("TO"), Qt::CaseInsensitive) == 0
                              ? words.value(2).toLongLong(&okB)
                              : 0;
        if (okA)
            most = okB ? std::max<int64_t>(0, b - a + 1) : a;
        if (okA && okB && a > 1)
            probeSkip += a - 1;
    }
    if (most >= 0 && most <= skip) {
        bounded = true;
        return {};
    }
    const QString list = sql.mid(limits.ListStart, from - limits.ListStart);
    QString tail = sql.mid(from, end - from);
    while (!tail.isEmpty() && IsBlank(tail.back()))
        tail.chop(1);
    return QStringLiteral("SELECT FIRST 1 SKIP %1 \r\n").arg(probeSkip) + list.trimmed() +
           QLatin1Char(' ') + tail;
}

} // namespace harlock

// ---------------------------------------------------------------- the Firebird frame

namespace harlock {

namespace {

// A flag raised for the life of a scope.
class TRaised {
public:
    explicit TRaised(bool& flag) : FFlag(flag), FOld(std::exchange(flag, true)) {}
    ~TRaised() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

TIBDataFrame::TIBDataFrame(QWidget* owner)
    : TThreadedDataFrame(owner), FTransaction(std::make_unique<TFIBTransaction>()),
      FData(std::make_unique<TpFIBDataSet>()), FExec(std::make_unique<TFIBQuery>())
{
    setObjectName(QStringLiteral("IBDataFrame"));
    FTransaction->SetTimeoutAction(0);
    FData->setObjectName(QStringLiteral("qData"));
    FData->SetCachedUpdates(true);
    TAutoUpdateOptions& au = FData->AutoUpdateOptions();
    au.AutoReWriteSqls = true;
    au.CanChangeSQLs = true;
    au.UpdateOnlyModifiedFields = true;
    FData->SetStatistics(true);
    FData->SetDateTimeDisplayFormat(QStringLiteral("dd MM yyyy"));
    FData->SetDateDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    FData->SetTransaction(FTransaction.get());
    FExec->SetGoToFirstRecordOnExecute(false);
    FExec->SetTransaction(FTransaction.get());
}

TIBDataFrame::~TIBDataFrame()
{
    // No master's move reaches the frame as it goes.
    for (TLevelInfo& info : LevelInfos())
        if (info.DataSet)
            info.DataSet->SetMasterChangeHandler(nullptr);
    if (IsRunning() && !CancelRun(false, true)) {
        // The worker still uses the dataset, its transaction and connection: no
        // control may reach them, and the run frees them when it ends.
        TDataSet* ds = FData.get();
        for (TGridView* v : Grid()->Views())
            if (v->DataSet() == ds)
                v->SetDataSet(nullptr);
        FDS->SetDataSet(nullptr);
        UnhookDataSetEvents(ds);
        const std::vector<TDataSet*> levels = TakeRunningLevelDataSets();
        // Handed over below: closing the levels must not free it as well.
        for (TLevelInfo& info : LevelInfos())
            if (info.DataSet == ds)
                info.DataSet = nullptr;
        std::vector<std::unique_ptr<QObject>> handOver;
        if (FSeparate)
            handOver.push_back(std::move(FSeparate));
        handOver.push_back(std::move(FTransaction));
        handOver.push_back(std::move(FExec));
        handOver.push_back(std::move(FData));
        // A level's dataset still opening goes first, before the transaction.
        for (TDataSet* level : levels) {
            level->setParent(nullptr);
            handOver.emplace_back(level);
        }
        LetGoOfRuns(std::move(handOver));
    }
    // What the frame still asks of the server as it goes (closing its cursors, the
    // rollback, the detach) runs on the window's thread: a server that has not answered
    // within the cancel bound loses the attachment, which ends the call that waits. A
    // close begun before keeps its own bound.
    BeginClosing();
    DestroyData();
    try {
        if (FTransaction && FTransaction->Active())
            FTransaction->Rollback();
    } catch (const std::exception&) {
    }
    // A destructor throws nothing: an attachment the server or a signal already dropped
    // ends here as well.
    try {
        if (FSeparate && FSeparate->GetConnected())
            FSeparate->Disconnect();
    } catch (const std::exception&) {
    }
}

void TIBDataFrame::BeginClosing()
{
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    if (!FCloseBegan)
        FCloseBegan = now;
    if (FClosing)
        return;
    TpFIBDatabase* connection = FTransaction ? FTransaction->DefaultDatabase() : nullptr;
    if (!connection || !connection->Connected())
        return;
    // What is left of the bound; a spent one drops a call that still waits at once. The
    // registered database's own attachment, which other windows share, is only ended when
    // its server does not answer beside it either.
    const auto left = milliseconds(CancelBoundMs) - duration_cast<milliseconds>(now - *FCloseBegan);
    FClosing = std::make_unique<TFIBCancelWatch>(connection, [] { return true; }, milliseconds(10),
                                                 std::max(left, milliseconds(1)), !FSeparate);
}

void TIBDataFrame::EndClosing()
{
    // A server found answering is no silent one: the close's later calls get a whole bound.
    if (FClosing && FClosing->ServerAnswered())
        FCloseBegan = std::chrono::steady_clock::now();
    FClosing.reset();
}

void TIBDataFrame::ForgetClosing()
{
    FClosing.reset();
    FCloseBegan.reset();
}

TIFDatabase* TIBDataFrame::GetWorkDatabase() const
{
    if (FSeparate)
        return FSeparate.get();
    return FDatabase;
}

void TIBDataFrame::SetDatabase(TManagerDatabase* database)
{
    FAsync = database ? database->AsyncQueryExecution : true;
    if (database && database == Database())
        return;
    auto* ib = qobject_cast<TIFDatabase*>(database);
    if (database && !ib)
        return;
    TThreadedDataFrame::SetDatabase(database);
    FDatabase = ib;
    FSeparate.reset();
    if (ib && !ib->SharedConnection) {
        if (ib->GetConnected()) {
            // A failed connect leaves no separate connection; a cancelled one leaves the copy
            // to connect at the next statement.
            std::unique_ptr<TIFDatabase> connected;
            try {
                connected = ConnectedCopy();
            } catch (const EIBDataFrameConnectCancelled&) {
                UseSeparate(SeparateCopy(ib));
                throw;
            }
            UseSeparate(std::move(connected));
            return;
        }
        FSeparate = SeparateCopy(ib);
    }
    BindToWorkDatabase();
}

void TIBDataFrame::UseSeparate(std::unique_ptr<TIFDatabase> copy)
{
    if (FSeparate) {
        // Rows still shown from the old attachment, which is gone (its statements freed),
        // close: the datasets are bound to the new one.
        TpFIBDatabase* old = FSeparate->GetFIBDatabase();
        auto closeOnOld = [old](TpFIBDataSet* dataSet) {
            if (dataSet && dataSet->Active() && dataSet->Database() == old)
                dataSet->Close();
        };
        closeOnOld(FData.get());
        for (TLevelInfo& info : LevelInfos())
            closeOnOld(qobject_cast<TpFIBDataSet*>(info.DataSet.data()));
        // Kept while the frame lives: nothing that still refers to it is left dangling.
        FRetiredSeparates.push_back(std::move(FSeparate));
    }
    FSeparate = std::move(copy);
    BindToWorkDatabase();
}

void TIBDataFrame::BindToWorkDatabase()
{
    TIFDatabase* work = GetWorkDatabase();
    if (!work)
        return;
    FTransaction->SetTRParams(work->DataTransactProps());
    FTransaction->SetDefaultDatabase(work->GetFIBDatabase());
    AttachDataSet(FData.get());
    FExec->SetDatabase(work->GetFIBDatabase());
    for (TLevelInfo& info : LevelInfos())
        if (auto* fib = qobject_cast<TpFIBDataSet*>(info.DataSet.data()); fib && fib != FData.get())
            AttachDataSet(fib);
}

std::unique_ptr<TIFDatabase> TIBDataFrame::ConnectedCopy()
{
    // What the connect shares with its worker; a worker left behind frees the copy.
    struct TConnect {
        std::mutex Lock;
        std::unique_ptr<TIFDatabase> Copy;
        bool Connected = false;
        bool Ended = false;
        bool LeftBehind = false;
    };
    auto state = std::make_shared<TConnect>();
    state->Copy = SeparateCopy(FDatabase);
    TIFDatabase* copy = state->Copy.get();
    // Raised in the worker rather than shown from there.
    copy->RaiseConnectErrors = true;
    QWidget* place = WaitPlace();
    const bool done = RunServerWork(
        [state, copy] {
            bool connected = false;
            try {
                connected = copy->Connect();
            } catch (const Exception&) {
            }
            std::unique_ptr<TIFDatabase> abandoned;
            {
                const std::lock_guard<std::mutex> lock(state->Lock);
                state->Connected = connected;
                state->Ended = true;
                if (state->LeftBehind)
                    abandoned = std::move(state->Copy);
            }
            if (abandoned && connected) {
                try {
                    abandoned->Disconnect();
                } catch (const std::exception&) {
                }
            }
        },
        [] {}, place, kConnectWaitDelayMs, {}, {}, true);
    std::unique_ptr<TIFDatabase> taken;
    {
        const std::lock_guard<std::mutex> lock(state->Lock);
        if (!state->Ended) {
            state->LeftBehind = true;
            throw EIBDataFrameConnectCancelled(tr("Connecting to the database was cancelled"));
        }
        taken = std::move(state->Copy);
    }
    taken->RaiseConnectErrors = false;
    // An attachment that arrived as the user cancelled is as good as any.
    if (state->Connected)
        return taken;
    if (!done)
        throw EIBDataFrameConnectCancelled(tr("Connecting to the database was cancelled"));
    throw EIBDataFrameConnectionFail(tr("Unable to connect to database"));
}

QWidget* TIBDataFrame::WaitPlace()
{
    QWidget* top = window();
    return isVisible() ? this : (top && top != this && top->isVisible() ? top : nullptr);
}

void TIBDataFrame::RunTransactionWork(const std::function<void(bool& committing)>& work)
{
    bool committing = false;
    const QPointer<TpFIBDatabase> connection = FTransaction->DefaultDatabase();
    // Set on this thread by the drop, read by the worker once its call has failed.
    std::atomic<bool> dropped{false};
    TIFDatabase* separate = FSeparate.get();
    auto runCommitting = [this, &work, &committing, &dropped, separate] {
        // An own attachment given up is let go of: the frame's next statement connects anew.
        const auto letGo = qScopeGuard([&dropped, separate] {
            if (!dropped || !separate)
                return;
            try {
                separate->Disconnect();
            } catch (const std::exception&) {
            }
        });
        try {
            work(committing);
        } catch (const std::exception& e) {
            if (!committing || !(dropped || IsConnectionLostError(e)))
                throw;
            // The attachment is gone and the transaction with it; what the server did with
            // the commit it never said.
            try {
                if (FTransaction->Active())
                    FTransaction->Rollback();
            } catch (const std::exception&) {
            }
            throw EFIBCommitOutcomeUnknown();
        }
    };
    if (FClosing || !connection || IsBeingFreed()) {
        // A frame let go of as its owner goes waits here, under a bound of its own (a close
        // has one already): no event loop runs in its owner's destruction.
        std::unique_ptr<TFIBCancelWatch> bound;
        if (!FClosing && connection && connection->Connected())
            bound = std::make_unique<TFIBCancelWatch>(
                connection, [] { return true; }, std::chrono::milliseconds(10),
                std::chrono::milliseconds(CancelBoundMs), !FSeparate);
        runCommitting();
        return;
    }
    const TRaised running(FTransactionWork);
    // The grid reads no rows on the attachment while the worker uses it.
    Grid()->StopLoading();
    Grid()->BeginUpdate();
    const auto unlock = qScopeGuard([this] { Grid()->EndUpdate(); });
    RunServerWork(
        runCommitting,
        [connection] {
            if (connection)
                connection->CancelOperation();
        },
        WaitPlace(), kConnectWaitDelayMs, {},
        [connection, &dropped] {
            dropped = true;
            if (connection)
                connection->DropConnection();
        });
}

void TIBDataFrame::RunRecordWork(const std::function<void(bool& committing)>& work)
{
    // A worker's call (the posted records a commit sends) is in its worker already.
    if (QThread::currentThread() != thread()) {
        bool committing = false;
        work(committing);
        return;
    }
    RunTransactionWork(work);
}

void TIBDataFrame::AttachAgainIfGivenUp()
{
    // An own attachment given up gets a new one under the open rows, which keep their
    // records. A worker's call has the attachment its work began with.
    if (!FSeparate || FSeparate->GetConnected() || !FDatabase || !FDatabase->GetConnected() ||
        QThread::currentThread() != thread())
        return;
    const std::unique_ptr<TIFDatabase> fresh = ConnectedCopy();
    TpFIBDatabase* own = FSeparate->GetFIBDatabase();
    if (!own || !fresh->GetFIBDatabase() || !own->AdoptAttachment(*fresh->GetFIBDatabase()))
        throw EIBDataFrameConnectionFail(tr("Unable to connect to database"));
}

void TIBDataFrame::CommitOnServer(bool retaining, bool& committing)
{
    if (FData->Active() && FData->UpdatesPending())
        FData->ApplyUpdates();
    committing = true;
    retaining ? FTransaction->CommitRetaining() : FTransaction->Commit();
}

void TIBDataFrame::CommittedUpdatesSent()
{
    // The rows kept after a commit hold what the server holds: the next commit sends only
    // what changes after it.
    if (FData && FData->Active())
        FData->CommitUpdates();
}

void TIBDataFrame::AttachDataSet(TpFIBDataSet* dataSet)
{
    TIFDatabase* work = GetWorkDatabase();
    if (!dataSet || dataSet->Active() || !work)
        return;
    dataSet->SetDatabase(work->GetFIBDatabase());
    dataSet->SetTransaction(FTransaction.get());
    dataSet->SetAutoCommit(work->GetAutoCommit());
    // A new record shows the columns' constant defaults.
    TpFIBPrepareOptions prepare = dataSet->PrepareOptions();
    prepare.setFlag(pfImportDefaultValues, work->GetDefaults);
    dataSet->SetPrepareOptions(prepare);
}

TDataSet* TIBDataFrame::GetDataSet() const
{
    return FData.get();
}

void TIBDataFrame::StartTransactionIfNeeded(bool start)
{
    TIFDatabase* work = GetWorkDatabase();
    if (!work)
        throw EIBDataFrameConnectionFail(tr("Unable to connect to database"));
    if (FSeparate && !FSeparate->GetConnected() && FDatabase && FDatabase->GetConnected())
        UseSeparate(ConnectedCopy());
    if (start && !FTransaction->Active())
        FTransaction->StartTransaction();
}

QString TIBDataFrame::GetSQLText(TDataSet* dataSet)
{
    if (auto* fib = qobject_cast<TpFIBDataSet*>(dataSet))
        return fib->SelectSQL().join(QLatin1Char('\n'));
    return {};
}

void TIBDataFrame::SetSQLText(TDataSet* dataSet, const QString& text)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    if (!fib)
        return;
    const QString trimmed = TrimStatementText(text);
    if (GetSQLText(fib) != trimmed)
        fib->SetSelectSQLText(trimmed);
}

QString TIBDataFrame::QuoteObjectName(const QString& name) const
{
    if (TIFDatabase* work = GetWorkDatabase())
        return QuoteName(work, name);
    return TThreadedDataFrame::QuoteObjectName(name);
}

QStringList TIBDataFrame::QueryColumn(const QString& sql, const QStringList& params, int column)
{
    QStringList values;
    for (const QStringList& row : QueryRows(GetWorkDatabase(), sql, params))
        values << row.value(column);
    return values;
}

QStringList TIBDataFrame::TableColumns(const QString& table, QStringList* blobColumns)
{
    const QString name = UnquotedName(table);
    const QString sql = QStringLiteral(
        "select rf.rdb$field_name, f.rdb$field_type from rdb$relation_fields rf "
        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = :P0 order by rf.rdb$field_position");
    // One round trip for the names and the types.
    QStringList names;
    for (const QStringList& row : QueryRows(GetWorkDatabase(), sql, {name})) {
        names << row.value(0);
        if (blobColumns && row.value(1).toInt() == rftBlob)
            *blobColumns << row.value(0);
    }
    return names;
}

QStringList TIBDataFrame::KeyColumns(const QString& table)
{
    const QString name = UnquotedName(table);
    const QString base = QStringLiteral(
        "select s.rdb$field_name, c.rdb$constraint_name from rdb$relation_constraints c "
        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$relation_name = :P0 and c.rdb$constraint_type = :P1 "
        "order by c.rdb$constraint_name, s.rdb$field_position");
    QStringList columns = QueryColumn(base, {name, QStringLiteral("PRIMARY KEY")});
    if (!columns.isEmpty())
        return columns;
    const QList<QStringList> unique = QueryRows(GetWorkDatabase(), base, {name, QStringLiteral("UNIQUE")});
    for (const QStringList& row : unique)
        if (row.value(1) == unique.first().value(1))
            columns << row.value(0);
    return columns;
}

bool TIBDataFrame::IsView(const QString& name)
{
    return !QueryColumn(QStringLiteral("select rdb$relation_name from rdb$relations "
                                       "where rdb$relation_name = :P0 and rdb$view_blr is not null"),
                        {UnquotedName(name)})
                .isEmpty();
}

QString TIBDataFrame::OrderByPart()
{
    if (GetHostKind() != hkTableEditor)
        return {};
    if (!FKeepTableShape || FTableShape.Table != TableName()) {
        FTableShape = {TableName(), {}, {}, std::nullopt, std::nullopt};
        FTableShape.Columns = TableColumns(TableName(), &FTableShape.BlobColumns);
    }
    const QStringList& columns = FTableShape.Columns;
    const QStringList& blobs = FTableShape.BlobColumns;
    // The sort the grid shows: each sorted column names the table column of
    // its field's name (the table's columns need not be in field order).
    if (TGridView* root = RootView(); root && !StaticOptions().DontRestoreSorting) {
        std::vector<std::pair<QString, bool>> sorted;
        for (TGridColumn* c : root->SortedColumns())
            if (columns.contains(c->FieldName()))
                sorted.emplace_back(c->FieldName(), c->SortOrder() == Qt::DescendingOrder);
        if (!sorted.empty() || SortedFields().Count() == 0) {
            SortedFields().Clear();
            for (const auto& [name, descending] : sorted)
                SortedFields().Add(FData->FindField(name), descending).FieldName = name;
        }
    }
    QStringList parts;
    for (int i = 0; i < SortedFields().Count(); ++i) {
        const TSortedFieldItem& item = SortedFields().Items(i);
        if (blobs.contains(item.FieldName) || item.FieldName.isEmpty())
            continue;
        parts << QuoteObjectName(item.FieldName) +
                     (item.Descending ? QStringLiteral(" DESC") : QString());
    }
    if (!parts.isEmpty())
        return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    TIFDatabase* work = GetWorkDatabase();
    if (!work || !work->SortByPrimaryKey)
        return {};
    if (!FTableShape.View)
        FTableShape.View = IsView(TableName());
    if (*FTableShape.View)
        return {};
    if (!FTableShape.Key)
        FTableShape.Key = KeyColumns(TableName());
    QStringList key;
    for (const QString& column : *FTableShape.Key) {
        if (column.contains(QLatin1Char(' ')) || column.contains(QLatin1Char(',')) ||
            column.contains(QLatin1Char('"')))
            key << QLatin1Char('"') + QString(column).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
        else
            key << column;
    }
    return key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + key.join(QLatin1Char(','));
}

void TIBDataFrame::ReopenWithKeptShape(const std::function<void()>& reopen)
{
    SendPostedRecordsBeforeClose();
    FKeepTableShape = true;
    struct TEnd {
        bool& Flag;
        ~TEnd() { Flag = false; }
    } end{FKeepTableShape};
    reopen();
}

QString TIBDataFrame::BuildTableSelect()
{
    QString sql = QStringLiteral("SELECT * FROM ") + QuoteObjectName(TableName());
    if (IsServerFilterEnabled() && GetHostKind() == hkTableEditor && !FSQLFilter.isEmpty())
        sql += QStringLiteral(" WHERE ") + FSQLFilter;
    return sql + OrderByPart();
}

void TIBDataFrame::OpenTableQuery(bool)
{
    Grid()->StopLoading();
    SendPostedRecordsBeforeClose();
    FData->Close();
    SetSQLText(FData.get(), BuildTableSelect());
    OpenQuery();
}

void TIBDataFrame::OpenQuery()
{
    SendPostedRecordsBeforeClose();
    FPendingLookup.reset();
    const QString sql = GetSQLText(FData.get());
    if (sql.trimmed().isEmpty())
        throw EIBDataFrameEmptySql(tr("Empty SQL"));
    if (!TableName().isEmpty()) {
        TAutoUpdateOptions& au = FData->AutoUpdateOptions();
        au.UpdateTableName = QuoteObjectName(TableName());
        au.AutoReWriteSqls = true;
        au.CanChangeSQLs = true;
        FData->SetTag(FData->Tag() & ~2);
    } else if (AsyncEnabled()) {
        // An answer not kept is read by the run's first stage, in the worker.
        TUpdateTableQuestion question = UpdateTableQuestionOf(FData.get());
        if (const std::optional<TUpdateTableAnswer> kept =
                question.Key.isEmpty() ? std::nullopt : KeptUpdateTables().Find(question.Key))
            ApplyLookupInfo(FData.get(), kept->Table, kept->ReadOnly);
        else
            FPendingLookup = std::move(question);
    } else {
        LoadLookupInfo(FData.get());
    }
    FRunCount.reset();
    FPrefetchError.clear();
    FTypeTextsTable.clear();
    // A run in the worker starts the transaction there: a silent server never holds
    // this thread.
    StartTransactionIfNeeded(!AsyncEnabled());
    try {
        TThreadedDataFrame::OpenQuery();
    } catch (const EAbort&) {
    }
}

TUpdateTableQuestion TIBDataFrame::UpdateTableQuestionOf(TpFIBDataSet* dataSet)
{
    TUpdateTableQuestion question;
    question.SQL = GetSQLText(dataSet);
    // The serials before the reads: a change meanwhile leaves the entry stale. A separate
    // connection reads, while the explorer and the object editors change definitions
    // through the registration's own attachment.
    const QString serials = DefinitionKey(GetWorkDatabase(), FDatabase);
    if (!serials.isEmpty())
        question.Key = serials + question.SQL;
    if (dataSet->Active())
        for (TField* f : dataSet->Fields())
            question.OpenFieldNames << f->FieldName();
    question.Database = GetWorkDatabase();
    return question;
}

void TIBDataFrame::LoadLookupInfo(TDataSet* dataSet)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    if (!fib)
        return;
    const TUpdateTableQuestion question = UpdateTableQuestionOf(fib);
    const std::optional<TUpdateTableAnswer> kept =
        question.Key.isEmpty() ? std::nullopt : KeptUpdateTables().Find(question.Key);
    const TUpdateTableAnswer answer = kept ? *kept : AnswerUpdateTable(question);
    ApplyLookupInfo(fib, answer.Table, answer.ReadOnly);
}

void TIBDataFrame::ApplyLookupInfo(TpFIBDataSet* dataSet, const QString& table, bool readOnly)
{
    SetUpdateTableOptions(dataSet->AutoUpdateOptions(), {table, readOnly});
    dataSet->SetTag(readOnly ? (dataSet->Tag() | 2) : (dataSet->Tag() & ~2));
}

void TIBDataFrame::DoOpenDataSet(TDataSet* dataSet)
{
    StartTransactionIfNeeded();
    dataSet->Open();
}

void TIBDataFrame::ExecuteQuery(TDataSet*)
{
    TIFDatabase* work = GetWorkDatabase();
    if (!work)
        return;
    StartTransactionIfNeeded();
    FExec->SetDatabase(work->GetFIBDatabase());
    FExec->SetTransaction(FTransaction.get());
    FExec->SetSQLText(GetSQLText(FData.get()));
    struct TFree {
        TFIBQuery* Q;
        ~TFree() { Q->FreeHandle(); }
    } free{FExec.get()};
    FRowsAffected = -1;
    FExec->ExecQuery();
    FRowsAffected = FExec->RowsAffected();
}

void TIBDataFrame::RefreshData()
{
    FSQLFilter.clear();
    try {
        TThreadedDataFrame::RefreshData();
    } catch (const EIBDataFrameEmptySql&) {
    }
}

void TIBDataFrame::NavigatorButtonClick(TGridNavigator& navigator, int index, bool& handled)
{
    TThreadedDataFrame::NavigatorButtonClick(navigator, index, handled);
    if (handled || (index != nbRefresh && index != nbPost))
        return;
    TDataSet* data = navigator.DataSet();
    if (!data || !data->Active())
        return;
    if (data == FData.get()) {
        // The main rows are read again, as the Refresh command does.
        if (index == nbRefresh) {
            handled = true;
            RefreshData();
        }
        return;
    }
    // A detail level: its current record is read again, or posted; a failure leaves it.
    handled = true;
    try {
        if (index == nbPost)
            data->Post();
        else if (auto* fib = qobject_cast<TpFIBDataSet*>(data))
            fib->Refresh();
    } catch (const Exception&) {
    }
}

void TIBDataFrame::StartTransactionForChanges()
{
    if (!FData || !FData->Active() || !FData->UpdatesPending() || !FTransaction ||
        FTransaction->Active() || !GetWorkDatabase())
        return;
    // The posted records stay in the rows whatever comes of this: a start that fails is
    // shown, and the next post tries again.
    try {
        AttachAgainIfGivenUp();
        RunTransactionWork([this](bool&) { FTransaction->StartTransaction(); });
    } catch (const Exception& e) {
        HandleAsyncException(e.Message());
    }
}

bool TIBDataFrame::SendPostedRecords()
{
    if (!FData || !FData->Active() || !FData->UpdatesPending() || !InTransaction())
        return true;
    StopRunsBeforeTransactionEnds();
    try {
        const TRaised passing(FPassDataSetErrors);
        RunTransactionWork([this](bool&) { FData->ApplyUpdates(); });
    } catch (const Exception& e) {
        OnShowError(e.Message());
        return false;
    }
    FData->CommitUpdates();
    return true;
}

void TIBDataFrame::CloseData(bool keepLayout)
{
    SendPostedRecordsBeforeClose();
    TThreadedDataFrame::CloseData(keepLayout);
    if (FData && FData->Active())
        FData->Close();
}

bool TIBDataFrame::SortReadsRowsAgain()
{
    return !HasGroupedColumns() && IsServerSortEnabled() && GetHostKind() == hkTableEditor;
}

void TIBDataFrame::ApplySorting()
{
    Grid()->StopLoading();
    if (SortReadsRowsAgain()) {
        ReopenWithKeptShape([this] {
            FData->Close();
            OpenTableQuery(AllRowsRequested());
        });
        return;
    }
    // A statement's result (or a table sorted on the client) sorts the records
    // it holds; the grid leaves them unsorted in grid mode and under SQLSort.
    if (!FData || !FData->Active() || SortedFields().Count() == 0)
        return;
    std::vector<int> fields;
    std::vector<bool> ascending;
    for (int i = 0; i < SortedFields().Count(); ++i) {
        fields.push_back(SortedFields().Items(i).FieldIndex);
        ascending.push_back(!SortedFields().Items(i).Descending);
    }
    FData->DoSort(fields, ascending);
    if (TGridView* view = RootView())
        view->SetFocusedRecordIndex(FData->CurrentRow());
}

QString TIBDataFrame::QuoteFilterFieldNames(TGridView* view, const QString& text)
{
    QString result = TThreadedDataFrame::QuoteFilterFieldNames(view, text);
    if (view && view->DataSet() == FData.get() && IsServerFilterEnabled()) {
        static const QRegularExpression isNull(QStringLiteral(" = NULL\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression notNull(QStringLiteral(" <> NULL\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        result.replace(isNull, QStringLiteral(" IS NULL"));
        result.replace(notNull, QStringLiteral(" IS NOT NULL"));
    }
    return result;
}

void TIBDataFrame::ApplyFilterToDataSet(TGridFilterCriteria* criteria, TDataSet* dataSet,
                                        const QString& text)
{
    if (dataSet != FData.get() || !IsServerFilterEnabled() || GetHostKind() != hkTableEditor) {
        TThreadedDataFrame::ApplyFilterToDataSet(criteria, dataSet, text);
        return;
    }
    TGridView* view = RootView();
    const QString quoted = QuoteFilterFieldNames(view, text);
    const QString filter = criteria->Active() ? quoted.trimmed() : QString();
    if (filter == FSQLFilter)
        return;
    FSQLFilter = filter;
    // The rows are read again with the new WHERE part once the filter's own
    // handling has finished.
    QMetaObject::invokeMethod(
        this,
        [this, keep = FSQLFilter] {
            if (IsBusy())
                return;
            FSQLFilter = keep;
            try {
                ReopenWithKeptShape([this] { ReopenTableData(true); });
            } catch (const Exception& e) {
                ShowError(e.Message());
            }
        },
        Qt::QueuedConnection);
}

TDataSet* TIBDataFrame::CreateLevelDataSet(const QString& sql)
{
    auto* ds = new TpFIBDataSet(this);
    ds->setObjectName(QStringLiteral("SomeName%1").arg(FLevelCounter++));
    // A level's post and delete go to the server at once: in a worker, as the commit does.
    ds->ServerWork = [this](const std::function<void(bool& committing)>& part) {
        RunRecordWork(part);
    };
    // A post or delete after the own attachment was given up gets a new one first, before
    // its statements are made; the record stays as typed when that connect fails.
    ds->BeforePost.Add([this](TDataSet&) { AttachAgainIfGivenUp(); });
    ds->BeforeDelete.Add([this](TDataSet&) { AttachAgainIfGivenUp(); });
    ds->SetStatistics(true);
    AttachDataSet(ds);
    ds->SetTransaction(FTransaction.get());
    ds->SetSelectSQLText(sql);
    const QString table = SelectSourceTable(sql);
    if (!table.isEmpty())
        ds->AutoUpdateOptions().UpdateTableName = table;
    LoadLookupInfo(ds);
    return ds;
}

void TIBDataFrame::FreeLevelDataSet(TDataSet* dataSet)
{
    if (dataSet != FData.get())
        delete dataSet;
}

QString TIBDataFrame::GetTableKeyFields(const QString& table)
{
    try {
        return KeyColumns(table).join(QLatin1Char(';'));
    } catch (const Exception&) {
        return {};
    }
}

bool TIBDataFrame::IsFieldShown(const TField* field) const
{
    if (!TThreadedDataFrame::IsFieldShown(field) || field->IsArray() || field->DataType() == ftBlob)
        return false;
    const TDataSet* ds = field->DataSet();
    const bool last = ds && ds->FieldCount() > 0 && ds->Field(ds->FieldCount() - 1) == field;
    return !(last && IsDbKeyName(field->FieldName()) &&
             (IsStringFieldType(field->DataType()) || field->DataType() == ftBytes));
}

bool TIBDataFrame::IsFieldCopied(const TField* field) const
{
    if (field && field->DataType() == ftBlob)
        return TThreadedDataFrame::IsFieldShown(field);
    return IsFieldShown(field);
}

QHash<QString, QString> TIBDataFrame::GetFieldTypeTexts()
{
    QHash<QString, QString> texts;
    TIFDatabase* work = GetWorkDatabase();
    // Never beside a run of this frame on the same attachment.
    if (TableName().isEmpty() || !work || !work->GetConnected() || IsRunning())
        return texts;
    // Read once per opened statement: the form is rebuilt on every record and page
    // change. A background run reads them with the rows; nothing is asked here then.
    if (FTypeTextsTable == TableName())
        return FTypeTexts;
    if (AsyncEnabled())
        return texts;
    try {
        TIFFields columns(nullptr);
        columns.LoadFromDatabase(work, UnquotedName(TableName()).toUtf8());
        // The type with array bounds, without the character set.
        for (int i = 0; i < columns.Count(); ++i)
            if (TIFField* c = columns.GetItem(i); c && c->FieldType())
                texts.insert(QString::fromUtf8(c->GetName()), c->FieldType()->GetTypeName());
    } catch (const Exception&) {
        return {};
    }
    FTypeTextsTable = TableName();
    FTypeTexts = texts;
    return texts;
}

void TIBDataFrame::SetMasterSource(TDataSet* dataSet, TDataSource* source)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    if (!fib)
        return;
    fib->SetDataSource(source);
    // The master's move reads the level again in the background.
    fib->SetMasterChangeHandler([frame = QPointer<TIBDataFrame>(this)](TDataSet& ds) {
        return frame && frame->ReadLevelAgain(&ds);
    });
    TpFIBDataSetOptions options = fib->Options();
    options.setFlag(poFetchAll, source != nullptr);
    fib->SetOptions(options);
}

bool TIBDataFrame::InTransaction()
{
    if (FTransactionWork)
        return true;
    return FTransaction && FTransaction->Active();
}

bool TIBDataFrame::UsesOwnTransaction() const
{
    TIFDatabase* work = GetWorkDatabase();
    return work && !work->GetAutoCommit();
}

int TIBDataFrame::GetRecordCountOf(TDataSet* dataSet)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    if (!fib)
        return dataSet ? dataSet->RecordCount() : -1;
    TIFDatabase* work = GetWorkDatabase();
    const TGetRecordsCountMode mode = work ? work->GetRecordsCountMode : grcNever;
    if (mode == grcNever)
        return -1;
    const int latency = mode == grcSometimes ? int(work->QuickQueryLatency) : -1;
    return int(std::min<int64_t>(fib->RecordCountFromSrv(latency), INT_MAX));
}

int TIBDataFrame::GetRecordCount()
{
    if (FRunCount) {
        const int counted = *FRunCount;
        FRunCount.reset();
        return counted;
    }
    return GetRecordCountOf(FData.get());
}

bool TIBDataFrame::IsLargeResult(TDataSet* dataSet)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    if (!fib)
        return false;
    bool bounded = false;
    const QString probe =
        LargeResultProbe(GetSQLText(fib), StaticOptions().SwitchToGridModeRecs, bounded);
    if (probe.isEmpty())
        return false;
    try {
        return !QueryColumn(probe, {}).isEmpty();
    } catch (const Exception&) {
        return true;
    }
}

TIBDataFrame::TDetailLinks TIBDataFrame::HoldDetailLinks()
{
    TDetailLinks links;
    for (TLevelInfo& info : LevelInfos())
        if (TDataSet* ds = info.DataSet; ds && ds != FData.get() && ds->DataSource()) {
            links.emplace_back(ds, ds->DataSource());
            ds->SetDataSource(nullptr);
        }
    return links;
}

void TIBDataFrame::ReleaseDetailLinks(const TDetailLinks& links, bool readAgain)
{
    for (const auto& [ds, source] : links)
        if (ds)
            ds->SetDataSource(source);
    if (!readAgain || FClosing || IsBeingFreed())
        return;
    // The first opens here; each level's end opens the next one.
    for (const auto& [ds, source] : links) {
        try {
            // Without background runs each reads again here.
            if (ds && !ReadLevelAgain(ds) && ds->Active()) {
                ds->Close();
                OpenDataSet(ds);
            }
        } catch (const Exception& e) {
            OnShowError(e.Message());
        }
    }
}

void TIBDataFrame::EndTransaction(bool commit)
{
    StopRunsBeforeTransactionEnds();
    if (!InTransaction())
        return;
    const TDetailLinks links = HoldDetailLinks();
    auto relink = qScopeGuard([&] { ReleaseDetailLinks(links, false); });
    Grid()->StopLoading();
    Grid()->BeginUpdate();
    struct TUnlock {
        TGridControl* G;
        ~TUnlock() { G->EndUpdate(); }
    } unlock{Grid()};
    if (commit) {
        const TRaised passing(FPassDataSetErrors);
        if (FData->State() == dsEdit || FData->State() == dsInsert)
            FData->Post();
        RunTransactionWork([this](bool& committing) { CommitOnServer(false, committing); });
        CommittedUpdatesSent();
        TThreadedDataFrame::Commit();
    } else {
        // What a refused set of changes sent before the refusal is rolled back with the rest.
        if (FData->Active() && (FData->UpdatesPending() || FData->HasSentUpdates()))
            FData->CancelUpdates();
        RunTransactionWork([this](bool&) { FTransaction->Rollback(); });
        TThreadedDataFrame::Rollback();
    }
    // A frame that closes needs no new attachment (nor waits for one). The new one connects
    // behind the waiting frame and takes the old one's place under the open datasets, which
    // keep their rows; a cancelled or failed connect keeps the old one.
    if (FSeparate && FSeparate->GetConnected() && !FClosing) {
        std::unique_ptr<TIFDatabase> fresh;
        try {
            fresh = ConnectedCopy();
        } catch (const EIBDataFrameConnectCancelled&) {
        } catch (const EIBDataFrameConnectionFail&) {
        }
        TpFIBDatabase* own = FSeparate->GetFIBDatabase();
        if (fresh && own && fresh->GetFIBDatabase())
            own->AdoptAttachment(*fresh->GetFIBDatabase());
    }
    relink.dismiss();
    ReleaseDetailLinks(links, true);
}

void TIBDataFrame::Commit()
{
    EndTransaction(true);
}

bool TIBDataFrame::CommitRetaining()
{
    // The cursor survives a retaining commit: the loaded rows, the current row and the
    // background load stay as they are.
    StopRunsBeforeTransactionEnds();
    if (!InTransaction() || !FData || !FData->Active())
        return false;
    // A change the server refuses stops the commit with the server's (or the update
    // generator's) own reason.
    const TRaised passing(FPassDataSetErrors);
    const TDetailLinks links = HoldDetailLinks();
    auto relink = qScopeGuard([&] { ReleaseDetailLinks(links, false); });
    if (FData->State() == dsEdit || FData->State() == dsInsert)
        FData->Post();
    RunTransactionWork([this](bool& committing) { CommitOnServer(true, committing); });
    CommittedUpdatesSent();
    TThreadedDataFrame::Commit();
    relink.dismiss();
    ReleaseDetailLinks(links, true);
    return true;
}

void TIBDataFrame::Rollback()
{
    EndTransaction(false);
}

void TIBDataFrame::FinishTransactionSilently()
{
    TIFDatabase* work = GetWorkDatabase();
    EndTransaction(work && work->GetAutoCommit());
}

void TIBDataFrame::GetLinkedTables(const QString& table, const QString& field,
                                   QStringList& tables, QStringList& fields,
                                   QStringList& masterFields)
{
    const QString sql = QStringLiteral(
        "select a.rdb$relation_name as owner, c.rdb$relation_name as ref_table, "
        "d.rdb$field_name as ref_field, e.rdb$field_name as on_field "
        "from rdb$ref_constraints b, rdb$relation_constraints a, rdb$relation_constraints c, "
        "rdb$index_segments d, rdb$index_segments e "
        "where (a.rdb$constraint_type = 'FOREIGN KEY') and "
        "(a.rdb$constraint_name = b.rdb$constraint_name) and "
        "(b.rdb$const_name_uq=c.rdb$constraint_name) and (c.rdb$index_name=d.rdb$index_name) and "
        "(a.rdb$index_name=e.rdb$index_name)");
    const QString t = UnquotedName(table), f = UnquotedName(field);
    // One round trip: owner, referenced table, referenced field, field on the owner.
    for (const QStringList& row : QueryRows(GetWorkDatabase(), sql, {})) {
        const QString owner = row.value(0), refTable = row.value(1), refField = row.value(2),
                      onField = row.value(3);
        if (owner == t && onField == f) {
            tables << refTable;
            fields << refField;
            masterFields << onField;
        }
        if (refTable == t && refField == f) {
            tables << owner;
            fields << onField;
            masterFields << refField;
        }
    }
}

QString TIBDataFrame::BuildLinkedSelect(const QString& table, const QString& fields)
{
    QString sql = QStringLiteral("SELECT * FROM ") + QuoteObjectName(table);
    if (!fields.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + QuoteObjectName(fields);
    return sql;
}

QString TIBDataFrame::BuildLinkedParamSelect(const QString& table, const QString& fields,
                                             const QString& masterFields)
{
    return QStringLiteral("select * from %1 where %2= :%3 ORDER BY %2")
        .arg(QuoteObjectName(table), QuoteObjectName(fields), masterFields);
}

bool TIBDataFrame::RebuildsColumnsOnModeChange() const
{
    const int kind = GetHostKind();
    return AsyncEnabled() && (kind == hkTableEditor || kind == hkProcedureEditor ||
                              kind == hkSQLEditor || kind == hkQueryBuilder || kind == hkViewEditor);
}

TfmBaseAddGridLevel* TIBDataFrame::CreateAddLevelDialog()
{
    return CreateForm<TfmIBAddGridLevel>();
}

TBaseAsyncRunThread* TIBDataFrame::CreateRunThread(std::shared_ptr<TRunState> state, int mode)
{
    // A level's dataset opens on the frame's transaction, started here.
    const bool level = state->DataSet() && state->DataSet() != FData.get();
    if (level && mode == 0)
        StartTransactionIfNeeded();
    // The fields are objects of the dataset: they are made here, on its thread,
    // not by the open in the worker; from the kept description of the statement when
    // there is one (the run checks it against the prepared columns).
    QString describedKey, describedSignature;
    if (auto* fib = qobject_cast<TpFIBDataSet*>(state->DataSet());
        fib && mode == 0 && !fib->Active() && fib->Fields().empty()) {
        const QString key = DescriptionKeyOf(fib, DefinitionKey(GetWorkDatabase(), FDatabase));
        const std::optional<TKeptDescription> kept = key.isEmpty() ? std::nullopt : FindKeptDescription(key);
        try {
            if (kept) {
                fib->FieldDefs() = kept->Defs;
                describedKey = key;
                describedSignature = kept->Signature;
            } else {
                fib->FieldDefs().Clear();
                fib->DescribeFields(fib->FieldDefs());
                if (!key.isEmpty())
                    KeepDescription(key, {fib->FieldDefs(), fib->ColumnSignature()});
            }
            fib->CreateDefaultFields();
        } catch (const Exception&) {
            // The run's own prepare reports the error as its text.
            fib->FieldDefs().Clear();
        }
    }
    auto* thread = new TIBAsyncRunThread(std::move(state), mode);
    thread->DescribedKey = describedKey;
    thread->DescribedSignature = describedSignature;
    FRowsAffected = -1;
    if (mode != 0) {
        QPointer<TIBDataFrame> self(this);
        thread->RowsAffectedHandler = [self](int64_t rows) {
            if (self)
                self->FRowsAffected = rows;
        };
    }
    TIFDatabase* work = GetWorkDatabase();
    const TGetRecordsCountMode count = work ? work->GetRecordsCountMode : grcNever;
    // The count is the main result's total; a level's rows are not counted.
    if (count != grcNever && !level) {
        thread->RecordCountLatency = count == grcSometimes ? int(work->QuickQueryLatency) : -1;
        QPointer<TIBDataFrame> self(this);
        thread->RecordCountHandler = [self](int64_t value) {
            if (!self)
                return;
            self->FRunCount = int(std::min<int64_t>(value, INT_MAX));
            self->SetTotalRecordCount(*self->FRunCount);
        };
    }
    // The record form's column types come with the run of the table's rows.
    if (mode == 0 && !level && !TableName().isEmpty()) {
        thread->TypeTextsTable = UnquotedName(TableName()).toUtf8();
        thread->TypeTextsDatabase = work;
        QPointer<TIBDataFrame> self(this);
        thread->TypeTextsHandler = [self, table = TableName()](const QHash<QString, QString>& texts) {
            if (!self)
                return;
            self->FTypeTextsTable = table;
            self->FTypeTexts = texts;
        };
    }
    // The views bind when the run ends: their first rows are read with it. A
    // level's rows are read by its own views, linked to their master row.
    if (mode == 0 && !level && AsyncEnabled() && IsGridAsync()) {
        thread->PrefetchVisibleRows = TGridView::ScrollChunk;
        thread->PrefetchAllRows = TBaseDataFrame::LoadAllHolds() ? SmallResultRows : 0;
        if (const std::optional<int> limit = VisibleRowsSwitchLimit())
            thread->PrefetchSwitchLimit = *limit;
        QPointer<TIBDataFrame> self(this);
        thread->PrefetchErrorHandler = [self](const QString& error) {
            if (self)
                self->FPrefetchError = error;
        };
    }
    return thread;
}

TBaseAsyncRunThread* TIBDataFrame::CreateDescribeThread(const std::shared_ptr<TRunState>& state)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(state->DataSet());
    if (!fib || fib != FData.get())
        return nullptr;
    std::optional<TUpdateTableQuestion> lookup = std::exchange(FPendingLookup, std::nullopt);
    if (fib->Active()) {
        if (lookup)
            LoadLookupInfo(fib);
        return nullptr;
    }
    const QString serials = DefinitionKey(GetWorkDatabase(), FDatabase);
    // Fields made, from a kept description or of a statement prepared before (its
    // parameters given), cost no round trip here: the open runs at once.
    if (!lookup && (!fib->Fields().empty() || fib->Prepared() ||
                    (!serials.isEmpty() && FindKeptDescription(DescriptionKeyOf(fib, serials)))))
        return nullptr;
    auto* thread = new TIBAsyncRunThread(state, 3);
    thread->UpdateTableQuestion = std::move(lookup);
    thread->DescriptionSerials = serials;
    return thread;
}

void TIBDataFrame::DescribeRunDone(TBaseAsyncRunThread* thread, TDataSet* dataSet)
{
    auto* run = qobject_cast<TIBAsyncRunThread*>(thread);
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    if (!run || !fib)
        return;
    if (run->UpdateTableQuestion)
        ApplyLookupInfo(fib, run->UpdateTable.Table, run->UpdateTable.ReadOnly);
    if (!fib->Fields().empty())
        return;
    fib->FieldDefs() = run->Description.Defs;
    fib->CreateDefaultFields();
    if (!run->DescriptionKey.isEmpty())
        KeepDescription(run->DescriptionKey, run->Description);
}

void TIBDataFrame::QueryRunDone(TDataSet* dataSet, QString errorText, const QString& extraText)
{
    const QString prefetchError = std::exchange(FPrefetchError, QString());
    // A result the run read whole is taken in before the views bind; otherwise
    // their first fetch takes the rows read so far.
    if (dataSet && dataSet->Active() && dataSet->AllFetched())
        dataSet->MergePending();
    TThreadedDataFrame::QueryRunDone(dataSet, errorText, extraText);
    // Shown as the grid shows an error of its own fetch.
    if (!prefetchError.isEmpty() && RootView() && RootView()->DataSet() == dataSet)
        Grid()->QueueError(RootView(), prefetchError);
}

TBaseAsyncRunThread* TIBDataFrame::CreateBatchRunThread(std::shared_ptr<TRunState> state,
                                                       QStringList statements, TBatchResults results)
{
    TIFDatabase* work = GetWorkDatabase();
    if (!work)
        throw EIBDataFrameConnectionFail(tr("Unable to connect to database"));
    // A separate connection dropped since is made again here; the worker starts
    // the transaction with its first statement.
    if (FSeparate && !FSeparate->GetConnected())
        StartTransactionIfNeeded();
    auto* thread = new TIBAsyncRunThread(std::move(state), 2);
    thread->BatchStatements = std::move(statements);
    thread->FastInserts = FastLiteralInserts;
    QPointer<TIBDataFrame> self(this);
    // The frame keeps the rows of the last statement, as after a single execute.
    thread->BatchResultsHandler = [self, results = std::move(results)](
                                      const std::vector<TBatchStatementResult>& done) {
        if (self && !done.empty())
            self->FRowsAffected = done.back().RowsAffected;
        if (results)
            results(done);
    };
    FRowsAffected = -1;
    return thread;
}

bool TIBDataFrame::DropRunConnection(TBaseAsyncRunThread* thread)
{
    TIFDatabase* work = GetWorkDatabase();
    TpFIBDatabase* fib = work ? work->GetFIBDatabase() : nullptr;
    return fib && thread->StatementHandle() && fib->DropConnection();
}

bool TIBDataFrame::CancelRunStatement(TBaseAsyncRunThread* thread, bool& failed)
{
    TIFDatabase* work = GetWorkDatabase();
    if (!work || !thread->StatementHandle())
        return false;
    try {
        // A request that meets the run between two calls stops its next call.
        return work->CancelOperation(thread->StatementHandle(), true);
    } catch (const Exception& e) {
        // Shown once the cancel has returned: the run's lock is held here.
        failed = true;
        HandleAsyncException(e.Message());
        return false;
    }
}

TBlobFrame* TIBDataFrame::CreateBlobFrame()
{
    return new TIBBlobFrame;
}

} // namespace harlock
