#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace harlock {

class TpFIBDatabase;
class TFIBQuery;

// Per-table counts of one measurement: 0 non-indexed reads, 1 indexed reads,
// 2 inserts, 3 updates, 4 deletes.
struct TFIBTablePerformance {
    QString Name;
    std::array<int64_t, 5> Counts{};
};

// Statistics of a statement run: the information items are read before and
// after, the figures are the differences (memory and buffers as they are).
class TFIBPerformance {
public:
    explicit TFIBPerformance(TpFIBDatabase* database = nullptr) : FDatabase(database) {}

    bool Available = false;
    int64_t PrepareTime = 0; // ms
    int64_t ExecuteTime = 0; // ms
    int64_t Rows = 0;
    int64_t Reads = 0;
    int64_t Writes = 0;
    int64_t Fetches = 0;
    QString PlanText;
    int64_t CurrentMemory = 0;
    int64_t MaxMemory = 0;
    int64_t NumBuffers = 0;
    double AvgFetchTime = 0; // ms
    QList<TFIBTablePerformance> Tables;

    void Assign(const TFIBPerformance& other);
    // Reads the starting figures of the database.
    void Start();
    // Reads the figures again and keeps the differences; the query (when
    // given) adds its timings, rows and plan.
    void Finish(TFIBQuery* query = nullptr);
    void Clear();

private:
    struct Snapshot {
        int64_t Reads = 0, Writes = 0, Fetches = 0;
        int64_t CurrentMemory = 0, MaxMemory = 0, NumBuffers = 0;
        QList<TFIBTablePerformance> Tables;
    };
    // Two information requests: the counters (and the memory figures when asked) in one,
    // the per-table counts in the other.
    Snapshot Take(bool memory = false);

    TpFIBDatabase* FDatabase = nullptr;
    Snapshot FStart;
};

} // namespace harlock
