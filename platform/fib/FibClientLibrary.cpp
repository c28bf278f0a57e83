/*
 * Loads Firebird client libraries with dlopen, binds their entry points by name and turns their
 * status vectors into exceptions. Libraries are created through TFIBClientLibrary::get, which
 * keeps one object per name for the life of the process. Each object holds two tables: the
 * library's own entries, and the ones handed out by api(), which may point to wrappers that note a
 * call before making it. The error functions build messages whose optional first line is a
 * component prefix, and later add to or strip them by that layout. The library list, the applied
 * root and the error handler are shared under locks, while the last error code belongs to each
 * thread.
 */
#include "platform/fib/FibClientLibrary.h"

#include "platform/Quit.h"
#include "platform/fib/FibServerCallGuard.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <dlfcn.h>
#include <firebird/Interface.h>
#include <memory>
#include <stdlib.h>

namespace harlock {

namespace {

// Guards the library list and the two values below. It is not recursive, so code that runs inside
// get must not call RootInEffect or ArmFIBServerCallGuard.
QMutex gLibrariesLock;
QString gRootInEffect;
bool gAnyLoaded = false;

// The client library catches SIGINT and SIGTERM once it has attached: it drops every
// attachment at once (and on SIGINT leaves the process running). While the program turns
// the signals into its own quit, which ends the runs and their transactions in order, that
// shutdown is refused.
int RefuseSignalShutdown(const int reason, const int, void*)
{
    // A nonzero answer vetoes the shutdown; one asked for with any other reason goes ahead.
    return reason == fb_shutrsn_signal && QuitSignalsInstalled() ? 1 : 0;
}

// Callers hold gLibrariesLock, as the reference gives direct access to the shared list.
QHash<QString, TFIBClientLibrary*>& libraries()
{
    // Loaded libraries stay loaded and listed for the whole process: the list is
    // never destroyed, so that nothing at exit finds it gone.
    static auto* list = new QHash<QString, TFIBClientLibrary*>;
    return *list;
}

// The entry points that send to the server and wait for its answer (fb_cancel_operation,
// the Cancel of every wait, is left out).
#define HARLOCK_FIB_SERVER_ENTRIES(X)                                                              \
    X(isc_blob_info)                                                                               \
    X(isc_open_blob2)                                                                              \
    X(isc_close_blob) X(isc_get_segment) X(isc_put_segment) X(isc_create_blob2)                    \
        X(isc_dsql_free_statement) X(isc_dsql_execute2) X(isc_dsql_execute)                        \
            X(isc_dsql_set_cursor_name) X(isc_dsql_fetch) X(isc_dsql_sql_info)                     \
                X(isc_dsql_allocate_statement) X(isc_dsql_prepare) X(isc_dsql_describe_bind)       \
                    X(isc_dsql_describe) X(isc_dsql_execute_immediate) X(isc_dsql_exec_immed2)     \
                        X(isc_drop_database) X(isc_detach_database) X(isc_attach_database)         \
                            X(isc_database_info) X(isc_start_multiple) X(isc_commit_transaction)   \
                                X(isc_commit_retaining) X(isc_rollback_transaction) X(             \
                                    isc_rollback_retaining) X(isc_cancel_events) X(isc_que_events) \
                                    X(isc_array_lookup_bounds) X(isc_array_get_slice)              \
                                        X(isc_array_put_slice) X(isc_wait_for_event)               \
                                            X(isc_transaction_info) X(isc_prepare_transaction)     \
                                                X(isc_prepare_transaction2) X(isc_service_attach)  \
                                                    X(isc_service_detach) X(isc_service_query)     \
                                                        X(isc_service_start)

// A guarded entry point: notes the call, then calls the library's own. One real entry
// per name: dlopen gives one file's symbols once, so another library's differing entry
// stays unguarded.
template <auto Member> struct TGuardedEntry;
// Takes the member pointer's type apart into result and arguments, so that Call has exactly the
// signature of the entry it replaces and fits the same table slot.
template <typename R, typename... A, R (*TFIBClientEntries::*Member)(A...)>
struct TGuardedEntry<Member> {
    // One value per entry name for the whole process, since Call is a plain function and cannot
    // know which library's table it was reached through.
    static inline R (*Real)(A...) = nullptr;
    static inline const char* Name = nullptr;
    static R Call(A... args)
    {
        TFIBServerCallGuard::Note(Name);
        return Real(args...);
    }
    static void Route(TFIBClientEntries& entries, const TFIBClientEntries& bound, const char* name,
                      bool guarded)
    {
        // Read from the bound table, never from the one being changed: guarding twice would
        // otherwise take Call for the library's own entry and make it call itself.
        R (*own)(A...) = bound.*Member;
        // A missing optional entry stays null, so tests such as IsServiceAllowed still see that it
        // is missing.
        if (!own)
            return;
        // The first library routed sets the target, even when guarded is false, and it is never
        // replaced.
        if (!Real) {
            Real = own;
            Name = name;
        }
        entries.*Member = guarded && Real == own ? &Call : own;
    }
};

int gErrorMessageOptions = ShowSQLCode | ShowIBMessage | ShowSQLMessage;
QMutex gErrorHandlerLock;
TFIBErrorEvent gErrorHandler;
// Each thread sees only the code of its own last error.
thread_local int tLastIBErrorCode = 0;

} // namespace

int FIBErrorMessageOptions()
{
    return gErrorMessageOptions;
}
void SetFIBErrorMessageOptions(int options)
{
    gErrorMessageOptions = options;
}

void SetFIBErrorHandler(TFIBErrorEvent handler)
{
    QMutexLocker lock(&gErrorHandlerLock);
    gErrorHandler = std::move(handler);
}

TFIBErrorEvent FIBErrorHandler()
{
    // Hands out a copy, so the caller can run the handler without holding the lock and the handler
    // may itself install another.
    QMutexLocker lock(&gErrorHandlerLock);
    return gErrorHandler;
}

int LastIBErrorCode()
{
    return tLastIBErrorCode;
}
void SetLastIBErrorCode(int code)
{
    tLastIBErrorCode = code;
}

bool IsLostConnectionCode(int code)
{
    // Besides network failures, an attachment or database that was shut down counts as lost.
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
        return true;
    default:
        return false;
    }
}

bool IsConnectionLostError(const std::exception& error)
{
    // An exception carrying the mark counts as lost whatever its code; others are judged by their
    // server code.
    if (dynamic_cast<const TConnectionLostMark*>(&error))
        return true;
    const auto* fib = dynamic_cast<const EFIBError*>(&error);
    return fib && IsLostConnectionCode(fib->IBErrorCode());
}

QString ConnectionLostText()
{
    return QStringLiteral("The connection to the server was lost");
}

EFIBCommitOutcomeUnknown::EFIBCommitOutcomeUnknown()
    : EFIBError(ConnectionLostText() +
                QStringLiteral(" while the transaction was being committed: it is not known "
                               "whether the changes were committed."))
{
}

EFIBInterBaseError ConnectionLostError(const EFIBError& error)
{
    const QString text = ConnectionLostText();
    // Makes a second pass harmless: both results built below have a server text starting with this
    // sentence, so an error already converted is copied without another lead.
    if (error.IBMessage().startsWith(text)) {
        EFIBInterBaseError same(error.Message(), error.SQLCode(), error.IBErrorCode(),
                                error.SQLMessage(), error.IBMessage());
        same.SetSQLState(error.SQLState());
        return same;
    }
    // "<Owner>.<Name>:" stays the first line.
    const QString message = error.Message();
    // For "Form.Query:\r\nread error" the line end is at 12; trimming drops the carriage return,
    // so the colon is found. The head keeps the line break, and the result is the prefix line, the
    // connection-lost sentence, then "read error".
    const qsizetype eol = message.indexOf(QLatin1Char('\n'));
    const bool prefixed = eol > 0 && message.left(eol).trimmed().endsWith(QLatin1Char(':'));
    const QString head = prefixed ? message.left(eol + 1) : QString();
    const QString rest = prefixed ? message.mid(eol + 1) : message;
    const QString lead = text + QStringLiteral(".\r\n");
    EFIBInterBaseError lost(head + lead + rest, error.SQLCode(), error.IBErrorCode(), error.SQLMessage(),
                            error.IBMessage().isEmpty() ? text : lead + error.IBMessage());
    lost.SetSQLState(error.SQLState());
    return lost;
}

QString StripFIBMessagePrefix(const QString& message)
{
    const qsizetype eol = message.indexOf(QLatin1Char('\n'));
    if (eol <= 0)
        return message;
    QString first = message.left(eol);
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    if (!first.endsWith(QLatin1Char(':')) || first.contains(QLatin1Char(' ')))
        return message;
    return message.mid(eol + 1);
}

QString TFIBClientLibrary::RootInEffect()
{
    QMutexLocker lock(&gLibrariesLock);
    return gRootInEffect;
}

TFIBClientLibrary* TFIBClientLibrary::get(const QString& name, const QString& root)
{
    QString key = name.trimmed();
    // Empty, built-in and default names share one key, and so one library object.
    if (key.isEmpty() || key == QLatin1String(BuiltInClientName))
        key = QString::fromLatin1(DefaultLibraryName);
    // Held through the load as well, so two threads asking for the same name cannot both load it.
    QMutexLocker lock(&gLibrariesLock);
    if (!root.isEmpty()) {
        // The embedded engine reads FIREBIRD once, when the first library loads.
        if (!gAnyLoaded && gRootInEffect.isEmpty()) {
            // Must be in the environment before the dlopen further down.
            gRootInEffect = root;
            ::setenv("FIREBIRD", root.toLocal8Bit().constData(), 1);
        } else if (root != gRootInEffect) {
            // A root the loaded library works with anyway is no loss.
            const auto loaded = libraries().find(key);
            // A library not yet in the list cannot be asked for its root, so that case warns too.
            if (loaded == libraries().end() || loaded.value()->ConfiguredRoot() != root)
                qWarning("Client library root %s ignored: the process already uses the client library",
                         qPrintable(root));
        }
    }
    auto& list = libraries();
    auto it = list.find(key);
    if (it != list.end())
        return it.value();
    auto* library = new TFIBClientLibrary(key);
    library->load();
    // Set after a failed load as well. The failed object is also listed, so later requests for the
    // name get it back without another attempt.
    gAnyLoaded = true;
    list.insert(key, library);
    return library;
}

TFIBClientLibrary::TFIBClientLibrary(const QString& name) : FLibraryName(name) {}

void TFIBClientLibrary::load()
{
    FFileName = FLibraryName;
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call.
    FHandle = ::dlopen(FFileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!FHandle) {
        FLoadErrorCode = leNoLibrary;
        // Read at once, because dlerror reports only the most recent failure.
        FLoadErrorText = QString::fromLocal8Bit(::dlerror());
        return;
    }
    QStringList missing;
// Collects every missing name instead of stopping at the first, so that the error text lists them
// all.
#define HARLOCK_FIB_BIND_REQUIRED(name)                                                            \
    FEntries.name = reinterpret_cast<decltype(FEntries.name)>(::dlsym(FHandle, #name));            \
    if (!FEntries.name)                                                                            \
        missing << QStringLiteral(#name);
// A missing optional entry is left null and does not fail the load; whoever uses it has to test
// it.
#define HARLOCK_FIB_BIND_OPTIONAL(name)                                                            \
    FEntries.name = reinterpret_cast<decltype(FEntries.name)>(::dlsym(FHandle, #name));
    HARLOCK_FIB_REQUIRED_ENTRIES(HARLOCK_FIB_BIND_REQUIRED)
    HARLOCK_FIB_OPTIONAL_ENTRIES(HARLOCK_FIB_BIND_OPTIONAL)
#undef HARLOCK_FIB_BIND_REQUIRED
#undef HARLOCK_FIB_BIND_OPTIONAL
    if (!missing.isEmpty()) {
        FLoadErrorCode = leMissingEntryPoint;
        FLoadErrorText =
            QStringLiteral("Missing entry points: ") + missing.join(QStringLiteral(", "));
        // Leaves no half-bound table behind.
        FEntries = TFIBClientEntries{};
        return;
    }
    // Must be copied before any guarding, since routing takes the library's own entries from here.
    FBound = FEntries;
    // Covers a library loaded after the guard was armed. The member is called directly because get
    // already holds the lock ArmFIBServerCallGuard would take.
    if (TFIBServerCallGuard::Armed())
        GuardServerCalls(true);
    // Registered for the confirmation step, where the answer can still refuse the shutdown.
    if (FEntries.fb_shutdown_callback) {
        ISC_STATUS_ARRAY status{};
        FEntries.fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void TFIBClientLibrary::GuardServerCalls(bool guarded)
{
    if (LoadFailed())
        return;
#define HARLOCK_FIB_ROUTE(name)                                                                    \
    TGuardedEntry<&TFIBClientEntries::name>::Route(FEntries, FBound, #name, guarded);
    HARLOCK_FIB_SERVER_ENTRIES(HARLOCK_FIB_ROUTE)
#undef HARLOCK_FIB_ROUTE
}
#pragma GCC diagnostic pop

void ArmFIBServerCallGuard(bool armed)
{
    QMutexLocker lock(&gLibrariesLock);
    // Reaches only libraries already listed; later ones check the armed state while loading.
    for (TFIBClientLibrary* library : std::as_const(libraries()))
        library->GuardServerCalls(armed);
}

QString TFIBClientLibrary::ClientString() const
{
    if (LoadFailed() || !FEntries.isc_get_client_version)
        return {};
    char buffer[256] = {};
    FEntries.isc_get_client_version(buffer);
    return QString::fromLatin1(buffer);
}

QString TFIBClientLibrary::ConfiguredRoot() const
{
    if (LoadFailed() || !FHandle)
        return {};
    using MasterEntry = Firebird::IMaster* (*)();
    // Looked up here rather than bound with the other entries, so a client without this interface
    // still loads and just gives an empty root.
    auto entry = reinterpret_cast<MasterEntry>(::dlsym(FHandle, "fb_get_master_interface"));
    if (!entry)
        return {};
    Firebird::IMaster* master = entry();
    Firebird::IConfigManager* config = master ? master->getConfigManager() : nullptr;
    const char* root = config ? config->getRootDirectory() : nullptr;
    QString text = root ? QString::fromLocal8Bit(root) : QString();
    // Lets get compare roots as text: "/opt/firebird/" becomes "/opt/firebird", while a lone "/"
    // is kept.
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

EFIBInterBaseError TFIBClientLibrary::ErrorFromStatus(const ISC_STATUS* status,
                                                      const QString& prefix) const
{
    // Raises EAPICallException when the library failed to load.
    const TFIBClientEntries& e = api();
    const int sqlCode = e.isc_sqlcode(status);
    const int ibCode = static_cast<int>(status[1]);
    char buffer[1024];
    e.isc_sql_interprete(static_cast<short>(sqlCode), buffer, sizeof buffer);
    const QString sqlMessage = QString::fromUtf8(buffer);
    QStringList lines;
    // The interpreting call moves this pointer forward with each message and returns 0 at the end;
    // status itself must stay at the start for fb_sqlstate below.
    const ISC_STATUS* vector = status;
    if (e.fb_interpret) {
        while (e.fb_interpret(buffer, sizeof buffer, &vector) > 0)
            lines << QString::fromUtf8(buffer);
    } else {
        ISC_STATUS* mutableVector = const_cast<ISC_STATUS*>(status);
        while (e.isc_interprete(buffer, &mutableVector) > 0)
            lines << QString::fromUtf8(buffer);
    }
    const QString ibMessage = lines.join(QStringLiteral("\r\n"));

    QStringList parts;
    // The options shape only the combined message; the error object gets both texts and both codes
    // regardless.
    const int options = FIBErrorMessageOptions();
    if (options & ShowSQLCode)
        parts << QStringLiteral("SQL error code = %1").arg(sqlCode);
    if ((options & ShowIBMessage) && !ibMessage.isEmpty())
        parts << ibMessage;
    if ((options & ShowSQLMessage) && !sqlMessage.isEmpty())
        parts << sqlMessage;
    QString message = parts.join(QStringLiteral("\r\n"));
    // Puts the prefix on a line of its own, the layout that ConnectionLostError and
    // StripFIBMessagePrefix look for.
    if (!prefix.isEmpty())
        message = prefix + QStringLiteral("\r\n") + message;
    // Recorded when the error is built, whether or not the caller throws it.
    SetLastIBErrorCode(ibCode);
    EFIBInterBaseError error(message, sqlCode, ibCode, sqlMessage, ibMessage);
    if (e.fb_sqlstate) {
        // An SQLSTATE is five characters and a terminating zero.
        char state[8] = {};
        e.fb_sqlstate(state, status);
        error.SetSQLState(QString::fromLatin1(state));
    }
    return error;
}

} // namespace harlock
