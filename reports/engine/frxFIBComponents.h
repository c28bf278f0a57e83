#pragma once

// The database components of report documents: TfrxFIBDatabase names a database by its
// connection string; each TfrxFIBQuery on it becomes a dataset the preparation walks.
// A report is someone else's document: its queries run on a connection the host binds
// (the window's database or the registered one its connection string names; its own
// host, SSH and key-file settings never connect), in a read-only transaction, and only
// statements that prepare as SELECTs are opened. Queries open and fetch on a worker
// while the preparation goes on: the walk takes the rows fetched so far and waits in the
// event loop only for a row that has not come yet. Cancel stops the server's call; a
// server that leaves it unanswered for DropBoundMs has the attachment dropped.

#include "reports/engine/frxData.h"
#include "reports/engine/frxDocument.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace harlock {

class TFIBTransaction;
class TIFDatabase;
class TfrxEngine;
class TpFIBDataSet;

// One TfrxFIBQuery bound to a connection.
class TfrxFIBQueryDataSet : public TfrxDBDataSet {
public:
    TfrxFIBQueryDataSet(TfrxComponent& component, TIFDatabase& database);
    ~TfrxFIBQueryDataSet() override;

    TfrxComponent& Component() const { return FComponent; }
    QString SQLText() const;
    // Asked while a query runs (also from another thread); true stops it (the server's
    // call is cancelled).
    std::function<bool()> IsCancelled;
    // Called on the fetching worker after each piece of rows with the count so far.
    std::function<void(int fetched)> OnFetched;
    // A cancel the server leaves unanswered this long ends the attachment.
    static constexpr int DropBoundMs = 1500;

    // Opens on first use; raises EfrxReportError naming the query for a failure or a
    // statement that is not a SELECT.
    void First() override;
    // Never fetches on the calling thread: waits for the worker's next row.
    void Next() override;
    bool Eof() override;
    // The detail's parameters take the master row's fields of the same name.
    void MasterChanged(TfrxDataSet* master) override;
    bool Cancelled() const { return FCancelled; }
    // The names of the columns the statement gives, prepared on a worker without opening
    // it; raises EfrxReportError like First.
    QStringList DescribeFieldNames();
    // Ends the worker still fetching (its call cancelled, the attachment dropped past the
    // bound), waiting in the event loop.
    void StopFetching();
    // Rows the worker has fetched so far.
    int Fetched() const;
    bool Fetching() const { return FFetcher.joinable(); }
    // Whether the walk waits in the event loop for the worker's rows now.
    bool Waiting() const { return FWaiting; }

private:
    struct TFetch;
    class TWaker;
    // Runs a step on a worker and waits for it in the event loop, calling onPoll now and
    // then meanwhile.
    void RunOnWorker(const std::function<void()>& step, const std::function<void()>& onPoll);
    void PrepareQuery();
    void OpenQuery();
    // The master row's fields into the parameters; the fields made once.
    void AssignParams();
    // Waits in the event loop until ready() holds or the worker has ended; a cancel on the
    // way stops the worker's call and waits for its end.
    void WaitForFetch(const std::function<bool()>& ready, bool stop = false);
    void JoinFetcher();
    [[noreturn]] void Fail(const QString& message) const;

    TfrxComponent& FComponent;
    TIFDatabase& FDatabase;
    std::unique_ptr<TFIBTransaction> FTransaction;
    std::unique_ptr<TpFIBDataSet> FQuery;
    bool FPrepared = false, FOpenPending = true, FCancelled = false, FWaiting = false;
    TfrxDataSet* FMaster = nullptr;
    std::shared_ptr<TFetch> FFetch;
    std::thread FFetcher;
    std::unique_ptr<TWaker> FWaker;
};

// Binds the database components of a report to connections and registers its queries
// with an engine.
class TfrxFIBComponents {
public:
    // The window's database: every database component of the report uses it.
    TIFDatabase* Database = nullptr;
    // Without one, the registered database whose connection string the component names
    // (nullptr when none is registered).
    std::function<TIFDatabase*(const QString& connectString)> FindDatabase;

    // Raises EfrxLoadError naming a database component that has no registered connection.
    void Bind(TfrxReport& report, TfrxEngine& engine);
    // Called at the end of every Bind (a test may watch the queries' fetch).
    static std::function<void(TfrxFIBComponents& components)> OnBound;
    const std::vector<std::unique_ptr<TfrxFIBQueryDataSet>>& Queries() const { return FQueries; }
    // Ends the queries' workers still fetching (after a preparation, whatever its end).
    void StopFetching();
    // Binds the report and prepares its pages, the workers ended after; false when the
    // preparation did not finish, with the message of what it raised in error.
    bool Prepare(TfrxReport& report, TfrxEngine& engine, QString& error);
    void Clear()
    {
        StopFetching();
        FQueries.clear();
    }

private:
    std::vector<std::unique_ptr<TfrxFIBQueryDataSet>> FQueries;
};

// The registered database of a list whose connection string is the one given (without
// regard to case), or nullptr.
TIFDatabase* frxFindDatabaseByConnectString(const std::vector<TIFDatabase*>& databases, const QString& connectString);

} // namespace harlock
