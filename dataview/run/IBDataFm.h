#pragma once

#include "dataview/run/ThreadedDataFm.h"

#include <functional>

namespace harlock {

class EFIBError;
class TpFIBDataSet;

// "%sSQL Code: %d\r\nIB Error Number: %d": the server message (the exception's
// when the server gave none) and CR LF, then the codes.
QString FormatIBErrorText(const EFIBError& error);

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
    std::atomic<int64_t> FCounted{-1};
};

} // namespace harlock
