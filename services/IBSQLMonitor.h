#pragma once

// The process-wide formatter of the data-access layer's trace records: it turns each record
// into a block of text lines, hands the block to its listeners and appends it to the SQL log.

#include "metamodel/core/SingletonRegister.h"
#include "settings/SQLToolOptions.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace harlock {

class TLogFile;
class TTolvSQLMonitor;

// One block for the listeners; the formatter owns and refills it.
class TSQLMonitorEventObject : public TEventObject {
public:
    TSQLMonitorEventObject() : TEventObject(nullptr, 0) {}
    QStringList Lines;
    // The process that wrote the record; 0 when the record does not say.
    int64_t ProcessId = 0;
};

class TIBSQLMonitor {
public:
    TIBSQLMonitor();
    ~TIBSQLMonitor();
    TIBSQLMonitor(const TIBSQLMonitor&) = delete;
    TIBSQLMonitor& operator=(const TIBSQLMonitor&) = delete;

    // Bit k for every trace kind k that an operation of the set switches on.
    static uint32_t TraceMask(TSQLMonitorOptions::TSQLMonitorOperations operations);
    // The block of one record; empty when the kind's marker is not in the text.
    static QStringList FormatRecord(const QString& text, int kindByte, const QDateTime& time, bool showTime);
    // The process a record names; 0 when it names none.
    static int64_t RecordProcessId(const QString& text);

    void ApplySettings(const TSQLMonitorOptions& options);
    TEventConnectionInfo* Connect(TEventHandler handler);
    void Disconnect(TEventConnectionInfo* info);
    // Formats, dispatches and logs one record; never raises.
    void TraceRecord(const QString& text, int kindByte, const QDateTime& time);

    bool MonitoringOn() const { return FMonitor != nullptr; }
    uint32_t TraceMaskInForce() const { return FTraceMask; }
    int ListenerCount() const { return FListeners.GetConnectionCount(); }
    bool LogEnabled() const { return FLogEnabled; }
    int32_t LogLimit() const { return FLogLimit; }
    QString LogFileName() const { return FLogFileName; }

private:
    void UpdateMonitoring();
    void WriteLog(const QStringList& lines);

    TEventConnectionPoint FListeners;
    std::unique_ptr<TLogFile> FLogFile;
    std::unique_ptr<TTolvSQLMonitor> FMonitor;
    int32_t FLogLimit = 0;
    QString FLogFileName;
    bool FLogEnabled = false;
    TSQLMonitorOptions::TSQLMonitorOperations FOperations;
    uint32_t FTraceMask = 0;
    std::unique_ptr<TSQLMonitorEventObject> FEvent;
    bool FShowTime = true;
};

// The settings of the program's SQL monitor group applied to the formatter.
void ApplySQLMonitorSettings();
void ApplySQLMonitorSettings(const TSQLMonitorOptions& options);
TEventConnectionInfo* ConnectSQLMonitorListener(TEventHandler handler);
void DisconnectSQLMonitorListener(TEventConnectionInfo* info);

} // namespace harlock
