#include "reports/engine/frxFIBComponents.h"

#include "ibmodel/IBMeta.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"
#include "reports/engine/frxEngine.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

namespace harlock {

namespace {

// Rows fetched per worker call.
constexpr int FetchPiece = 500;
// How often the waiting preparation looks at the worker and at Cancel.
constexpr int PollMs = 10;

const QString sFIBDatabase = QStringLiteral("TfrxFIBDatabase");
const QString sFIBQuery = QStringLiteral("TfrxFIBQuery");

} // namespace

TfrxFIBQueryDataSet::TfrxFIBQueryDataSet(TfrxComponent& component, TIFDatabase& database)
    : FComponent(component), FDatabase(database)
{
    UserName = component.Prop(QStringLiteral("UserName"), component.Name());
    FTransaction = std::make_unique<TFIBTransaction>();
    FTransaction->SetDefaultDatabase(database.GetFIBDatabase());
    // Nothing a report runs may change data.
    FTransaction->SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                               QStringLiteral("rec_version"), QStringLiteral("nowait")});
    FQuery = std::make_unique<TpFIBDataSet>();
    FQuery->SetName(component.Name());
    FQuery->SetDatabase(database.GetFIBDatabase());
    FQuery->SetTransaction(FTransaction.get());
    FQuery->SetReadOnly(true);
    FQuery->SetSelectSQLText(SQLText());
    SetDataSet(FQuery.get());
}

TfrxFIBQueryDataSet::~TfrxFIBQueryDataSet()
{
    SetDataSet(nullptr);
    try {
        if (FQuery)
            FQuery->Close();
        if (FTransaction && FTransaction->Active())
            FTransaction->Rollback();
    } catch (const Exception&) {
    }
}

QString TfrxFIBQueryDataSet::SQLText() const
{
    QString text = FComponent.Prop(QStringLiteral("SQL.Text"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

void TfrxFIBQueryDataSet::Fail(const QString& message) const
{
    throw EfrxReportError(QStringLiteral("%1: %2").arg(FComponent.Name(), message));
}

void TfrxFIBQueryDataSet::RunOnWorker(const std::function<void()>& step, const std::function<void()>& onPoll)
{
    TpFIBDatabase* db = FDatabase.GetFIBDatabase();
    if (!db || !db->Connected())
        Fail(QStringLiteral("the database \"%1\" is not connected").arg(QString::fromUtf8(FDatabase.GetAlias())));
    std::atomic<bool> done{false};
    std::atomic<isc_stmt_handle> handle{*FQuery->SelectQuery()->Handle()};
    QString error;
    FQuery->SelectQuery()->OnPrepareCall = [&handle](isc_stmt_handle h) { handle.store(h); };
    QEventLoop loop;
    std::thread worker([&] {
        try {
            step();
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        done.store(true);
    });
    bool cancelAsked = false;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done.load()) {
            loop.quit();
            return;
        }
        if (onPoll)
            onPoll();
        if (!cancelAsked && IsCancelled && IsCancelled()) {
            cancelAsked = true;
            if (const isc_stmt_handle h = handle.load())
                db->CancelStatement(h, true);
            else
                db->CancelOperation();
        }
    });
    poll.start();
    while (!done.load())
        loop.exec();
    worker.join();
    FQuery->SelectQuery()->OnPrepareCall = nullptr;
    if (const isc_stmt_handle h = handle.load(); cancelAsked && h)
        db->WithdrawCancel(h);
    if (cancelAsked) {
        FCancelled = true;
        return;
    }
    if (!error.isEmpty())
        Fail(error);
}

void TfrxFIBQueryDataSet::PrepareQuery()
{
    if (FPrepared)
        return;
    TpFIBDataSet* query = FQuery.get();
    bool select = false;
    RunOnWorker(
        [query, &select] {
            query->Prepare();
            select = query->SelectQuery()->IsSelect();
        },
        {});
    if (FCancelled)
        return;
    if (!select)
        Fail(QStringLiteral("only a SELECT statement can be opened in a report"));
    FPrepared = true;
}

QStringList TfrxFIBQueryDataSet::DescribeFieldNames()
{
    FCancelled = false;
    PrepareQuery();
    QStringList names;
    if (!FPrepared)
        return names;
    TFieldDefs defs;
    FQuery->DescribeFields(defs);
    for (int i = 0; i < defs.Count(); ++i)
        names << defs[i].Name;
    return names;
}

void TfrxFIBQueryDataSet::OpenQuery()
{
    FCancelled = false;
    PrepareQuery();
    if (FCancelled)
        return;
    FQuery->Close();
    // Parameters take the master row's fields of the same name (others stay NULL).
    TFIBQuery* select = FQuery->SelectQuery();
    const QStringList names = select->ParamNames();
    for (int i = 0; i < names.size(); ++i) {
        TFIBXSQLVAR& param = select->Params(i);
        QVariant value;
        if (!FMaster || !FMaster->GetValue(names[i], value) || !value.isValid())
            param.Clear();
        else
            param.SetValue(value);
    }
    if (FQuery->FieldCount() == 0) {
        FQuery->FieldDefs().Clear();
        FQuery->DescribeFields(FQuery->FieldDefs());
        FQuery->CreateDefaultFields();
    }
    TpFIBDataSet* query = FQuery.get();
    // The rows come in while the worker fetches, a piece at a time, so that no single
    // take stalls the event loop.
    std::atomic<bool> opened{false};
    RunOnWorker(
        [query, &opened] {
            query->Open();
            opened.store(true);
            const std::shared_ptr<TFetchGate> gate = query->FetchGate();
            std::lock_guard lock(gate->Lock);
            while (gate->Alive && query->FetchToPending(FetchPiece) == FetchPiece) {
            }
        },
        [query, &opened] {
            if (opened.load())
                query->MergePending();
        });
    if (FCancelled)
        return;
    FQuery->MergePending();
    FOpenPending = false;
}

void TfrxFIBQueryDataSet::First()
{
    if (FOpenPending)
        OpenQuery();
    if (!FCancelled)
        TfrxDBDataSet::First();
}

void TfrxFIBQueryDataSet::MasterChanged(TfrxDataSet* master)
{
    FMaster = master;
    FOpenPending = true;
}

TIFDatabase* frxFindDatabaseByConnectString(const std::vector<TIFDatabase*>& databases, const QString& connectString)
{
    for (TIFDatabase* db : databases)
        if (db && db->GetConnectString().compare(connectString.trimmed(), Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void TfrxFIBComponents::Bind(TfrxReport& report, TfrxEngine& engine)
{
    std::vector<std::unique_ptr<TfrxFIBQueryDataSet>> queries;
    const auto databaseOf = [&](const TfrxComponent& component) -> TIFDatabase* {
        if (Database)
            return Database;
        const QString connect = component.Prop(QStringLiteral("DatabaseName"));
        TIFDatabase* found = FindDatabase ? FindDatabase(connect) : nullptr;
        if (!found)
            throw EfrxLoadError(QStringLiteral("%1: the database \"%2\" is not registered.")
                                    .arg(component.Name(), connect));
        return found;
    };
    for (TfrxComponent* query : report.Root().FindObjects(sFIBQuery)) {
        // The query's database component: named by Database, else the one on its page.
        const QString dbName = query->Prop(QStringLiteral("Database"));
        TfrxComponent* dbComponent = dbName.isEmpty() ? nullptr : report.FindObject(dbName);
        if (!dbComponent && query->Parent)
            for (const auto& sibling : query->Parent->Objects)
                if (sibling->ClassName == sFIBDatabase) {
                    dbComponent = sibling.get();
                    break;
                }
        if (!dbComponent && !Database)
            throw EfrxLoadError(QStringLiteral("%1: the query has no database.").arg(query->Name()));
        TIFDatabase* db = dbComponent ? databaseOf(*dbComponent) : Database;
        auto dataSet = std::make_unique<TfrxFIBQueryDataSet>(*query, *db);
        dataSet->IsCancelled = [&engine] { return engine.Terminated(); };
        queries.push_back(std::move(dataSet));
    }
    FQueries = std::move(queries);
    for (const auto& q : FQueries)
        engine.AddDataSet(q.get());
}

} // namespace harlock
