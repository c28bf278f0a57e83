#include "platform/fib/FibPerformance.h"

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"

#include <QMap>

namespace harlock {

void TFIBPerformance::Assign(const TFIBPerformance& other)
{
    TpFIBDatabase* db = FDatabase;
    *this = other;
    FDatabase = db;
}

void TFIBPerformance::Clear()
{
    TpFIBDatabase* db = FDatabase;
    *this = TFIBPerformance(db);
}

TFIBPerformance::Snapshot TFIBPerformance::Take()
{
    Snapshot s;
    s.Reads = FDatabase->Reads();
    s.Writes = FDatabase->Writes();
    s.Fetches = FDatabase->Fetches();
    for (const TFIBTableCounts& c : FDatabase->TableCounts()) {
        TFIBTablePerformance t;
        t.Name = QString::number(c.RelationId);
        t.Counts = {c.ReadSeq, c.ReadIdx, c.Insert, c.Update, c.Delete};
        s.Tables << t;
    }
    return s;
}

void TFIBPerformance::Start()
{
    Available = false;
    if (!FDatabase || !FDatabase->Connected())
        return;
    FStart = Take();
}

void TFIBPerformance::Finish(TFIBQuery* query)
{
    if (!FDatabase || !FDatabase->Connected()) {
        Available = false;
        return;
    }
    const Snapshot end = Take();
    Reads = end.Reads - FStart.Reads;
    Writes = end.Writes - FStart.Writes;
    Fetches = end.Fetches - FStart.Fetches;
    CurrentMemory = FDatabase->CurrentMemory();
    MaxMemory = FDatabase->MaxMemory();
    NumBuffers = FDatabase->NumBuffers();
    QMap<QString, std::array<int64_t, 5>> before;
    for (const auto& t : FStart.Tables)
        before.insert(t.Name, t.Counts);
    Tables.clear();
    for (const auto& t : end.Tables) {
        TFIBTablePerformance d;
        const auto old = before.value(t.Name);
        bool any = false;
        for (int i = 0; i < 5; ++i) {
            d.Counts[i] = t.Counts[i] - old[i];
            any |= d.Counts[i] != 0;
        }
        if (!any)
            continue;
        d.Name = FDatabase->RelationName(t.Name.toInt());
        if (d.Name.isEmpty())
            d.Name = t.Name;
        Tables << d;
    }
    if (query) {
        PrepareTime = query->PrepareTicks();
        ExecuteTime = query->ExecuteTicks();
        AvgFetchTime = query->AvgFetchTime();
        Rows = query->IsSelect() ? query->RecordNumber() : query->RowsAffected();
        try {
            PlanText = query->Plan();
        } catch (const EFIBError&) {
            PlanText.clear();
        }
    }
    Available = true;
}

} // namespace harlock
