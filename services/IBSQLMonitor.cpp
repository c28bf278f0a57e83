/*
 * Turns raw trace records into blocks of commented text lines and passes each block first to the
 * connected listeners and then, when logging is on, to the log file. UpdateMonitoring keeps
 * FMonitor alive only while logging is on or a listener is connected. The monitor's SQLText signal
 * leads to TraceRecord, which formats, dispatches and logs. The table from Kinds serves both the
 * trace mask and the formatter, which go by an entry's position. The free functions at the end
 * work on one shared instance.
 */
#include "services/IBSQLMonitor.h"

#include "services/MonitorWindowSupport.h"

#include "foundation/util/CommonClasses.h"
#include "foundation/util/StringHelpers.h"
#include "metamodel/monitor/TolvFIBMonitor.h"
#include "platform/PasswordMask.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

using Ops = TSQLMonitorOptions::TSQLMonitorOperations;

struct TKindInfo {
    QStringList Markers; // the first found in the text counts
    const char* Key;
    const char* Name;
    int Operation; // 0: never traced
};

// Each kind is matched by the text the trace hook writes for it.
const std::vector<TKindInfo>& Kinds()
{
    // An entry's position is its kind number: FormatRecord indexes with it, TraceMask shifts by
    // it, and the literal kind numbers and the noGap list refer to it. Entries must keep their
    // places, and the 32-bit mask has room up to position 31.
    static const std::vector<TKindInfo> kinds = {
        {{QStringLiteral("Connect]")}, "sConnect", "Connect", TSQLMonitorOptions::sqlmConnect},
        {{QStringLiteral("Create]")}, "sCreate", "Create database", TSQLMonitorOptions::sqlmCreate},
        {{QStringLiteral("Drop]")}, "sDrop", "Drop database", TSQLMonitorOptions::sqlmDrop},
        {{QStringLiteral("Dialect] : ")}, "sSetDialect", "Set SQL dialect", TSQLMonitorOptions::sqlmDialect},
        {{QStringLiteral("Disconnect]")}, "sDisconnect", "Disconnect", TSQLMonitorOptions::sqlmDisconnect},
        {{QStringLiteral("[Start transaction")}, "sStartTransaction", "Start transaction", TSQLMonitorOptions::sqlmBegin},
        {{QStringLiteral("[Commit retaining (Soft commit)")}, "sCommitRetaining", "Commit retaining (Soft commit)",
         TSQLMonitorOptions::sqlmCommitRetaining},
        {{QStringLiteral("[Commit (Hard commit)")}, "sCommitHard", "Commit (Hard commit)", TSQLMonitorOptions::sqlmCommit},
        {{QStringLiteral("[Rollback retaining (Soft rollback)")}, "sRollbackRetaining",
         "Rollback retaining (Soft rollback)", TSQLMonitorOptions::sqlmRollbackRetaining},
        {{QStringLiteral("[Rollback (Hard rollback)")}, "sRollbackHard", "Rollback  (Hard rollback)",
         TSQLMonitorOptions::sqlmRollback},
        {{QStringLiteral("[SetSavePoint("), QStringLiteral("[RollBackToSavePoint("), QStringLiteral("[ReleaseSavePoint(")},
         nullptr, nullptr, TSQLMonitorOptions::sqlmSavePoint},
        {{QStringLiteral("Prepare]")}, "sPrepare", "Prepare", TSQLMonitorOptions::sqlmPrepare},
        {{QStringLiteral("Execute]")}, "sExecute", "Execute", TSQLMonitorOptions::sqlmExecute},
        {{QStringLiteral("Fetch]")}, "sFetch", "Fetch", TSQLMonitorOptions::sqlmFetchRecord},
        {{QStringLiteral("Records count request]")}, "sGetRecCount", "Records count request",
         TSQLMonitorOptions::sqlmGetRecCount},
        {{QStringLiteral("Attach]")}, "sAttach", "Service attach", TSQLMonitorOptions::sqlmServiceOperations},
        {{QStringLiteral("Query]")}, "sQuery", "Service query", TSQLMonitorOptions::sqlmServiceOperations},
        {{QStringLiteral("Start]")}, "sStart", "Service start", TSQLMonitorOptions::sqlmServiceOperations},
        {{QStringLiteral("Detach]")}, "sDetach", "Service detach", TSQLMonitorOptions::sqlmServiceOperations},
        // Failures of services and the before and after lines of the service jobs.
        {{QStringLiteral("Service message]"), QStringLiteral("Service]"), QStringLiteral("Attach]"),
          QStringLiteral("Detach]"), QStringLiteral("Start]"), QStringLiteral("Finish]")},
         "sServiceError", "Service error", TSQLMonitorOptions::sqlmServiceOperations},
        {{QStringLiteral("--== misc ==--")}, nullptr, nullptr, 0},
    };
    return kinds;
}

QString KindName(const TKindInfo& kind)
{
    return kind.Key ? GetLocalizedText(QString::fromLatin1(kind.Key), QString::fromLatin1(kind.Name)) : QString();
}

bool IsBlank(QChar c) { return c.isSpace() || c.unicode() < 32; }

// Control characters such as NUL count as blank too; a text of nothing but blanks gives an empty
// string.
QString TrimAll(const QString& text)
{
    int from = 0;
    int to = int(text.size());
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Opens or creates the log for this user only.
void PrepareLogFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // The mode given to open applies only to a file it creates, so fchmod sets it on a log that
    // already exists. A failed open is passed over.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

} // namespace

TIBSQLMonitor::TIBSQLMonitor() = default;

TIBSQLMonitor::~TIBSQLMonitor()
{
    // The monitor goes first: its signal handler holds this object, and FEvent, declared after
    // FMonitor, would otherwise be destroyed before it.
    FMonitor.reset();
    FLogFile.reset();
}

// Entries may share an operation: sqlmServiceOperations covers positions 15 to 19 and so
// contributes 0xF8000. Entries with operation 0 are left out.
uint32_t TIBSQLMonitor::TraceMask(Ops operations)
{
    uint32_t mask = 0;
    const auto& kinds = Kinds();
    for (size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k].Operation && operations.testFlag(TSQLMonitorOptions::TSQLMonitorOperation(kinds[k].Operation)))
            mask |= 1u << k;
    return mask;
}

// Cuts the header parts off the front in their fixed order, then looks for the kind's marker; what
// follows it is the body. Heading lines are prepended from the bottom up, so the block reads blank
// line, time, application, database, operation, body.
QStringList TIBSQLMonitor::FormatRecord(const QString& text, int kindByte, const QDateTime& time, bool showTime)
{
    const int kind = kindByte & 0x7F;
    const auto& kinds = Kinds();
    if (kind < 0 || kind >= int(kinds.size()))
        return {};
    QString t = text;
    QString application;
    static const QString appMarker = QStringLiteral("[Application: ");
    if (const qsizetype at = t.indexOf(appMarker); at >= 0) {
        // A bracket closed before the marker does not belong to it, so the search is repeated from
        // the marker on. Skipping 5 characters passes "]\r\n--" and stops at the space with which
        // the next two markers begin.
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        const qsizetype end = close >= at ? close : t.indexOf(QLatin1Char(']'), at);
        if (end >= 0) {
            application = t.mid(at + appMarker.size(), end - at - appMarker.size());
            t = t.mid(end + 5);
        }
    }
    // The process and the database follow the application, each on a line of its own.
    const auto takeLine = [&t](const QString& marker) {
        if (!t.startsWith(marker))
            return QString();
        // The whole line end is searched for, not just the bracket, so a value with a ']' inside
        // is taken complete. Without a match the text stays as it is.
        const qsizetype end = t.indexOf(QStringLiteral("]\r\n--"), marker.size());
        if (end < 0)
            return QString();
        const QString value = t.mid(marker.size(), end - marker.size());
        t = t.mid(end + 5);
        return value;
    };
    const QString process = takeLine(QStringLiteral(" [Process: "));
    const QString database = takeLine(QStringLiteral(" [Database: "));
    QString objectName;
    if (const qsizetype at = t.indexOf(QStringLiteral(": [")); at >= 0) {
        objectName = t.left(at);
        // Cutting at at + 1 keeps the '[' that some markers start with: "db: [Create]" gives the
        // name "db" and the rest " [Create]".
        t = t.mid(at + 1);
    }
    const TKindInfo& info = kinds[size_t(kind)];
    qsizetype found = -1;
    qsizetype length = 0;
    // The leftmost marker in the text wins, whatever its place in the list, and the body starts
    // right behind it.
    for (const QString& marker : info.Markers) {
        const qsizetype at = t.indexOf(marker);
        if (at >= 0 && (found < 0 || at < found)) {
            found = at;
            length = marker.size();
        }
    }
    if (found < 0)
        return {};
    QString body = TrimAll(t.mid(found + length));
    // The transaction markers stop short of the closing bracket, so it is still in the body:
    // "(42)] x" becomes "-- Transaction ID (42)  x".
    if (kind >= 5 && kind <= 9 && body.startsWith(QLatin1Char('('))) {
        if (const qsizetype close = body.indexOf(QLatin1Char(']')); close >= 0) {
            body[close] = QLatin1Char(' ');
            body.prepend(QStringLiteral("-- Transaction ID "));
        }
    }
    // Masked before the lines are split and handed out, so the listeners and the log receive the
    // same masked body.
    QStringList lines = SplitLines(MaskPasswords(body));
    static const QList<int> noGap = {3, 5, 6, 7, 8, 9, 14};
    if (!noGap.contains(kind))
        lines.prepend(QString());
    QString operation = QStringLiteral("-- ") + GetLocalizedText(QStringLiteral("sOperation"), QStringLiteral("Operation")) +
                        QStringLiteral(": ") + KindName(info);
    if ((kind == 1 || kind == 2) && !objectName.isEmpty())
        operation += objectName;
    lines.prepend(operation);
    if (!database.isEmpty())
        lines.prepend(QStringLiteral("-- ") + GetLocalizedText(QStringLiteral("sDatabase"), QStringLiteral("Database")) +
                      QStringLiteral(": ") + database);
    QString source = application;
    if (!process.isEmpty())
        source += QStringLiteral(", ") + GetLocalizedText(QStringLiteral("sProcess"), QStringLiteral("process")) +
                  QLatin1Char(' ') + process;
    lines.prepend(QStringLiteral("-- ") + GetLocalizedText(QStringLiteral("sApplication"), QStringLiteral("Application")) +
                  QStringLiteral(": ") + source);
    if (showTime) {
        lines.prepend(QStringLiteral("-- [") + MonitorTimeText(time) + QStringLiteral("]") + QString(15, QLatin1Char('-')));
    }
    lines.prepend(QString());
    return lines;
}

// Works on the raw text: "\r\n-- [Process: 4711]" yields 4711. A missing bracket or a value that
// is no number yields 0, the same as no process at all.
int64_t TIBSQLMonitor::RecordProcessId(const QString& text)
{
    static const QString marker = QStringLiteral("\r\n-- [Process: ");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return 0;
    const qsizetype from = at + marker.size();
    const qsizetype end = text.indexOf(QLatin1Char(']'), from);
    return end < 0 ? 0 : text.mid(from, end - from).toLongLong();
}

void TIBSQLMonitor::ApplySettings(const TSQLMonitorOptions& options)
{
    FLogEnabled = options.LogSQLEvents;
    const QString name = QString::fromUtf8(options.SQLLogFile);
    if (FLogFile && name != FLogFileName) {
        FLogFile.reset();
    }
    FLogFileName = name;
    // The setting counts units of 1024 bytes: 500 becomes 512000.
    FLogLimit = options.ClearSQLLog ? options.SQLLogLimit * 1024 : 0;
    if (FLogFile)
        FLogFile->SetMaxSize(FLogLimit);
    FOperations = options.SQLMonitorOperations | TSQLMonitorOptions::sqlmCreate | TSQLMonitorOptions::sqlmDrop |
                  TSQLMonitorOptions::sqlmDialect;
    // The mask must be ready before UpdateMonitoring, which hands it to a monitor it creates; one
    // that already runs gets it here.
    FTraceMask = TraceMask(FOperations);
    if (FMonitor)
        FMonitor->SetTraceFlags(FTraceMask);
    FShowTime = options.ShowTime;
    UpdateMonitoring();
}

// Has to run after each change of the log setting or the listeners; repeated calls keep an
// existing monitor.
void TIBSQLMonitor::UpdateMonitoring()
{
    if (FLogEnabled || FListeners.HasConnections()) {
        if (!FMonitor) {
            FMonitor = std::make_unique<TTolvSQLMonitor>(nullptr, FTraceMask);
            // The monitor is also the context object, so the connection ends with it; this class
            // is no QObject and cannot take that part.
            QObject::connect(FMonitor.get(), &TFIBCustomSQLMonitor::SQLText, FMonitor.get(),
                             [this](const QString& text, int flag, const QDateTime& time) { TraceRecord(text, flag, time); });
        }
    } else {
        FMonitor.reset();
    }
}

TEventConnectionInfo* TIBSQLMonitor::Connect(TEventHandler handler)
{
    TEventConnectionInfo* info = FListeners.Connect(std::move(handler));
    UpdateMonitoring();
    return info;
}

void TIBSQLMonitor::Disconnect(TEventConnectionInfo* info)
{
    if (info)
        FListeners.Disconnect(info);
    UpdateMonitoring();
}

void TIBSQLMonitor::TraceRecord(const QString& text, int kindByte, const QDateTime& time)
{
    try {
        // One event object serves all records, so a listener that needs the lines later must keep
        // its own copy.
        if (!FEvent)
            FEvent = std::make_unique<TSQLMonitorEventObject>();
        FEvent->Lines = FormatRecord(text, kindByte, time, FShowTime);
        // Even an empty body gets heading lines, so no lines means an unknown kind or a missing
        // marker.
        if (FEvent->Lines.isEmpty())
            return;
        FEvent->Handled = false;
        FEvent->Kind = 0;
        FEvent->ProcessId = RecordProcessId(text);
        // An exception from the dispatch stops here, so the log below still gets the block.
        try {
            FListeners.DispatchEvent(*FEvent);
        } catch (...) {
        }
        if (FLogEnabled)
            WriteLog(FEvent->Lines);
    } catch (...) {
    }
}

void TIBSQLMonitor::WriteLog(const QStringList& lines)
{
    try {
        if (FLogFileName.isEmpty())
            return;
        if (!FLogFile) {
            // The file has its permissions before the first line is written. If creating TLogFile
            // throws, FLogFile stays null and the next record tries again.
            PrepareLogFile(FLogFileName);
            FLogFile = std::make_unique<TLogFile>(FLogFileName, FLogLimit);
        }
        for (const QString& line : lines)
            FLogFile->WriteLine(line.toUtf8());
    } catch (...) {
    }
}

namespace {

// The reference that the program keeps for its whole life.
TIBSQLMonitor* ProcessMonitor()
{
    // Acquired once and not given back here, so the instance with its settings and listeners
    // outlives the short-lived TSingletonRef in each function below.
    static TIBSQLMonitor* monitor = TSharedInstance<TIBSQLMonitor>::Acquire();
    return monitor;
}

} // namespace

void ApplySQLMonitorSettings(const TSQLMonitorOptions& options)
{
    ProcessMonitor();
    TSingletonRef<TIBSQLMonitor> monitor;
    monitor->ApplySettings(options);
}

void ApplySQLMonitorSettings()
{
    TIBToolOptions* tools = AppIBToolOptions();
    if (TSQLMonitorOptions* options = tools ? tools->GetSQLMonitor() : nullptr)
        ApplySQLMonitorSettings(*options);
}

TEventConnectionInfo* ConnectSQLMonitorListener(TEventHandler handler)
{
    ProcessMonitor();
    TSingletonRef<TIBSQLMonitor> monitor;
    return monitor->Connect(std::move(handler));
}

void DisconnectSQLMonitorListener(TEventConnectionInfo* info)
{
    ProcessMonitor();
    TSingletonRef<TIBSQLMonitor> monitor;
    monitor->Disconnect(info);
}

} // namespace harlock
