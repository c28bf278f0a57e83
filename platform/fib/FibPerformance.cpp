/*
 * Measures what a statement costs as the difference between two readings of the database's
 * counters. Start stores the first reading and Finish takes the second, subtracts, and adds
 * timings, rows and plan from the query. Start therefore has to run before the statement, and
 * Finish while the connection still stands; Available turns true only at the end of Finish.
 */
#include "platform/fib/FibPerformance.h"

#include "platform/Clock.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"

#include <QMap>

namespace harlock {

void TFIBPerformance::Assign(const TFIBPerformance& other)
{
    // The assignment copies the pointer too, so this object's own database is put back afterwards.
    // Clear keeps it in the same way.
    TpFIBDatabase* db = FDatabase;
    *this = other;
    FDatabase = db;
}

void TFIBPerformance::Clear()
{
    TpFIBDatabase* db = FDatabase;
    *this = TFIBPerformance(db);
}

TFIBPerformance::Snapshot TFIBPerformance::Take(bool memory)
{
    Snapshot s;
    QByteArray items;
    items.append(char(isc_info_reads)).append(char(isc_info_writes)).append(char(isc_info_fetches));
    // Start leaves these out because Finish does not subtract them; items not asked for read as 0.
    if (memory)
        items.append(char(isc_info_current_memory))
            .append(char(isc_info_max_memory))
            .append(char(isc_info_num_buffers));
    const QHash<char, int64_t> values = FDatabase->InfoIntegers(items);
    s.Reads = values.value(char(isc_info_reads));
    s.Writes = values.value(char(isc_info_writes));
    s.Fetches = values.value(char(isc_info_fetches));
    s.CurrentMemory = values.value(char(isc_info_current_memory));
    s.MaxMemory = values.value(char(isc_info_max_memory));
    s.NumBuffers = values.value(char(isc_info_num_buffers));
    for (const TFIBTableCounts& c : FDatabase->TableCounts()) {
        TFIBTablePerformance t;
        // The relation id serves as key in both readings; Finish turns it into a name.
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
    const Snapshot end = Take(true);
    Reads = end.Reads - FStart.Reads;
    Writes = end.Writes - FStart.Writes;
    Fetches = end.Fetches - FStart.Fetches;
    CurrentMemory = end.CurrentMemory;
    MaxMemory = end.MaxMemory;
    NumBuffers = end.NumBuffers;
    QMap<QString, std::array<int64_t, 5>> before;
    for (const auto& t : FStart.Tables)
        before.insert(t.Name, t.Counts);
    Tables.clear();
    for (const auto& t : end.Tables) {
        TFIBTablePerformance d;
        // A table absent from the first reading yields five zeros, so its full count is the
        // difference.
        const auto old = before.value(t.Name);
        bool any = false;
        for (int i = 0; i < 5; ++i) {
            d.Counts[i] = t.Counts[i] - old[i];
            any |= d.Counts[i] != 0;
        }
        if (!any)
            continue;
        // Names are looked up after both readings, so the work this causes stays out of the
        // figures.
        d.Name = FDatabase->RelationName(t.Name.toInt());
        if (d.Name.isEmpty())
            d.Name = t.Name;
        Tables << d;
    }
    if (query) {
        PrepareTime = ShownDuration(qint64(query->PrepareTicks()));
        ExecuteTime = ShownDuration(qint64(query->ExecuteTicks()));
        AvgFetchTime = ShownDuration(query->AvgFetchTime());
        Rows = query->IsSelect() ? query->RecordNumber() : query->RowsAffected();
        // A plan that cannot be read only leaves its text empty; the other figures still count.
        try {
            PlanText = query->Plan();
        } catch (const EFIBError&) {
            PlanText.clear();
        }
    }
    Available = true;
}

} // namespace harlock
