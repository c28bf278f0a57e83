/*
 * Opens, cancels, restores and closes a Firebird attachment through the client library's C entry
 * points. Text parameters are built into a DPB, the attach yields FHandle, and failed status
 * vectors mostly pass through CheckStatus, which informs the error handler and throws. FLock
 * guards the attachment and its registered queries and transactions, while FCallLock covers just
 * the call now running, so a cancel gets past a busy thread. Statements and transactions have to
 * be released before a detach. After a loss, a timer in the object's thread can start workers that
 * attach anew and post their result back.
 */
#include "platform/fib/FibDatabase.h"

#include "platform/fib/FibHooks.h"
#include "platform/fib/FibPerformance.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibQueryCache.h"
#include "platform/fib/FibTransaction.h"
#include "platform/Locked.h"
#include "platform/Quit.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace harlock {

namespace {

struct DpbName {
    const char* name;
    int tag;
};

// Names stand here in lower case and without the isc_dpb_ prefix, the form splitLine produces. An
// entry is sent as text unless isIntegerTag or isFlagTag claims its tag, so a new numeric or flag
// parameter has to be added there too.
const DpbName kDpbNames[] = {
    {"user_name", isc_dpb_user_name},
    {"password", isc_dpb_password},
    {"sql_role_name", isc_dpb_sql_role_name},
    {"lc_ctype", isc_dpb_lc_ctype},
    {"sql_dialect", isc_dpb_sql_dialect},
    {"num_buffers", isc_dpb_num_buffers},
    {"force_write", isc_dpb_force_write},
    {"no_reserve", isc_dpb_no_reserve},
    {"no_garbage_collect", isc_dpb_no_garbage_collect},
    {"connect_timeout", isc_dpb_connect_timeout},
    {"process_name", isc_dpb_process_name},
    {"process_id", isc_dpb_process_id},
    {"set_db_readonly", isc_dpb_set_db_readonly},
    {"utf8_filename", isc_dpb_utf8_filename},
};

// Names of InterBase features the Firebird client has no way to pass.
const char* const kInterBaseOnly[] = {
    "sep",           "sys_encrypt_password", "encrypt_password", "online_dump",   "old_file",
    "old_overwrite", "archive_database",     "archive_journals", "archive_sweep", "force",
};

// These values travel as four binary bytes. Build refuses text for them that does not parse as an
// unsigned number, such as -1 or an empty value.
bool isIntegerTag(int tag)
{
    return tag == isc_dpb_sql_dialect || tag == isc_dpb_num_buffers || tag == isc_dpb_force_write ||
           tag == isc_dpb_no_reserve || tag == isc_dpb_connect_timeout ||
           tag == isc_dpb_process_id || tag == isc_dpb_set_db_readonly;
}

// For these the presence of the line is the whole setting: Build writes the tag with length 0 and
// does not read what follows the equals sign.
bool isFlagTag(int tag)
{
    return tag == isc_dpb_no_garbage_collect || tag == isc_dpb_utf8_filename;
}

void splitLine(const QString& line, QString& name, QString& value)
{
    // The first equals sign splits the line, so a value may contain further ones. The name is
    // trimmed and lowered while the value keeps its blanks: "isc_dpb_Lc_CType= UTF8" gives
    // lc_ctype and " UTF8" with the blank. A line without an equals sign is a name with an empty
    // value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
    value = eq < 0 ? QString() : line.mid(eq + 1);
    if (name.startsWith(QLatin1String("isc_dpb_")))
        name = name.mid(8);
}

void appendString(QByteArray& dpb, int tag, const QByteArray& value)
{
    // The length is written as a single byte, so 255 is the longest value this layout can hold.
    // The limit counts encoded bytes, not characters.
    if (value.size() > 255)
        throw EFIBClientError(0, QStringLiteral("DPB parameter value is too long"));
    dpb.append(char(tag));
    dpb.append(char(value.size()));
    dpb.append(value);
}

void appendInteger(QByteArray& dpb, int tag, uint32_t value)
{
    dpb.append(char(tag));
    dpb.append(char(4));
    // Least significant byte first, whatever the byte order of the machine: dialect 3 becomes 3,
    // 0, 0, 0 after the tag and the length 4.
    for (int i = 0; i < 4; ++i)
        dpb.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

// Turns name=value lines into the parameter block of an attach, in the order given. An unknown
// name, a bad number or an overlong text throws, so a partly built block never leaves this method.
QByteArray TFIBDpbBuilder::Build(const QStringList& lines, int sqlDialect)
{
    QByteArray dpb;
    // The version byte has to lead the block, as it tells the client how to read the parameters
    // behind it.
    dpb.append(char(isc_dpb_version1));
    bool dialectGiven = false;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QString name, value;
        splitLine(line, name, value);
        bool interBaseOnly = false;
        for (const char* n : kInterBaseOnly)
            interBaseOnly |= name == QLatin1String(n);
        if (interBaseOnly) {
            // An InterBase name without a value asks for nothing and is skipped. With a value it
            // is refused, because the setting would otherwise be lost without notice.
            if (value.trimmed().isEmpty())
                continue;
            throw EFIBClientError(
                0, QStringLiteral("DPB parameter %1 is not supported by the Firebird client")
                       .arg(name));
        }
        int tag = -1;
        for (const auto& d : kDpbNames)
            if (name == QLatin1String(d.name))
                tag = d.tag;
        if (tag < 0)
            throw EFIBClientError(0, QStringLiteral("Unknown DPB parameter %1").arg(name));
        if (isFlagTag(tag)) {
            dpb.append(char(tag));
            dpb.append(char(0));
        } else if (isIntegerTag(tag)) {
            bool ok = false;
            const uint32_t number = value.trimmed().toUInt(&ok);
            if (!ok)
                throw EFIBClientError(
                    0, QStringLiteral("DPB parameter %1 needs a number: %2").arg(name, value));
            appendInteger(dpb, tag, number);
            dialectGiven |= tag == isc_dpb_sql_dialect;
        } else {
            appendString(dpb, tag, value.toUtf8());
        }
    }
    // A sql_dialect line wins over the argument; without this test the tag would stand in the
    // block twice. An argument of 0 or less leaves the dialect out.
    if (!dialectGiven && sqlDialect > 0)
        appendInteger(dpb, isc_dpb_sql_dialect, uint32_t(sqlDialect));
    return dpb;
}

namespace {

// The live database objects, for the cancel of every attachment at the end.
// Never freed: the end of the process may still reach it from another thread.
struct TLiveDatabases {
    std::mutex lock;
    QSet<TpFIBDatabase*> items;
};

TLiveDatabases& LiveDatabases()
{
    // A function static is initialised once even when two threads arrive together, so databases
    // created in parallel still share one list.
    static auto* live = new TLiveDatabases;
    return *live;
}

// Definition serials are unique in the process.
std::atomic<uint64_t> gDefinitionSerials{0};

} // namespace

// The serial is the counter's old value plus 1, so the first object gets 1 and the starting 0 is
// not handed out. The object enters the live list at the end, when its members are built, since
// another thread may reach it through the list from then on.
TpFIBDatabase::TpFIBDatabase(QObject* owner)
    : QObject(owner),
      FDefinitionSerial(gDefinitionSerials.fetch_add(1, std::memory_order_relaxed) + 1)
{
    RegisterFIBMetaTypes();
    TLiveDatabases& live = LiveDatabases();
    std::lock_guard guard(live.lock);
    live.items.insert(this);
}

// Sends a cancel to the attachments of the live list, or aborts their connections when drop is
// set. The list lock is held for the whole loop: a destructor has to take the same lock to remove
// its object, so no database can go away while it is being used here. The result counts the
// databases a request was sent for, not those where the server acted on it.
int TpFIBDatabase::CancelAllOperations(bool drop)
{
    TLiveDatabases& live = LiveDatabases();
    std::lock_guard guard(live.lock);
    int reached = 0;
    for (TpFIBDatabase* db : std::as_const(live.items))
        reached += db->SendCancel(drop ? fb_cancel_abort : fb_cancel_raise) ? 1 : 0;
    return reached;
}

bool TpFIBDatabase::DropConnection()
{
    return SendCancel(fb_cancel_abort);
}

// Takes FCallLock and not FLock, so it does not wait for a thread that holds the attachment during
// a long call. FClient is read directly instead of through Client(), which would load a library
// just to cancel nothing. True means that the request was made; the status vector is not examined.
bool TpFIBDatabase::SendCancel(int kind)
{
    std::lock_guard call(FCallLock);
    TFIBClientLibrary* client = FClient;
    // The entry point takes the address of a handle, so it gets a copy and FHandle itself stays
    // out of its reach.
    isc_db_handle handle = FHandle;
    if (!handle || !client || !client->CanCancel())
        return false;
    ISC_STATUS_ARRAY status{};
    client->api().fb_cancel_operation(status, &handle, static_cast<unsigned short>(kind));
    return true;
}

// What a restore attempt's worker shares with its database, which may go while the worker
// still waits on the server.
struct TpFIBDatabase::TRestoreAttempt {
    // Guards the fields below, which the worker and the database's thread both use.
    std::mutex Lock;
    TpFIBDatabase* Owner = nullptr; // none once the database is gone
    // Stays true from the start of an attempt until FinishRestoreConnect has taken its result, not
    // just until the worker ends. A timer tick in between therefore starts no second attempt.
    bool Running = false;
    // The new attachment on its way from the worker to the database. Whoever takes it out leaves 0
    // behind, so it has one owner at a time; after a failed attempt it is 0.
    isc_db_handle Handle = 0;
    std::optional<EFIBInterBaseError> Error;
};

namespace {

// A failed attach or create: the error handler hears of it, and it is raised whatever
// the handler answers.
[[noreturn]] void RaiseOpenError(TpFIBDatabase& database, const ISC_STATUS* status)
{
    const EFIBInterBaseError error =
        database.Client()->ErrorFromStatus(status, TpFIBDatabase::ErrorPrefix(&database));
    bool raise = true;
    if (auto handler = FIBErrorHandler())
        handler(&database, error, raise);
    throw error;
}

// For attachments that are given up: a failure has nobody left to act on it, so the status is
// dropped. A zero handle is accepted and does nothing, which lets callers pass the result of a
// failed attach.
void DetachQuietly(const TFIBClientEntries& api, isc_db_handle handle)
{
    ISC_STATUS_ARRAY status{};
    if (handle)
        api.isc_detach_database(status, &handle);
}

// An attachment nobody wants any more, dropped without waiting on the server here; the
// transactions given, still active on it, are rolled back first (an attachment with an open
// transaction does not detach).
void DetachInWorker(TFIBClientLibrary* client, isc_db_handle handle,
                    std::vector<isc_tr_handle> transactions = {})
{
    if (!handle)
        return;
    // The worker works on its own copies and touches no database object, so the caller may be
    // destroyed while the thread still waits on the server. The lambda is mutable because the
    // rollback and the detach write to the handles they are given.
    std::thread([client, handle, transactions = std::move(transactions)]() mutable {
        TWorkerScope counted;
        for (isc_tr_handle& transaction : transactions) {
            ISC_STATUS_ARRAY status{};
            client->api().isc_rollback_transaction(status, &transaction);
        }
        DetachQuietly(client->api(), handle);
    }).detach();
}

} // namespace

// The order matters. The restore worker is cut off first, then the object leaves the live list so
// that no cancel from another thread reaches it, and then the attachment is closed. Queries and
// transactions that outlive the database are told last that their handles are dead, so they do not
// use them later.
TpFIBDatabase::~TpFIBDatabase()
{
    // Clearing Owner under the attempt's lock leaves the worker two cases: it posted its result
    // before, and Qt discards the queued call with this object, or it finds no owner and detaches
    // what it attached. A handle already delivered but not yet taken is detached here.
    if (FRestore) {
        // A worker still waiting keeps the attempt and drops what it attaches.
        std::lock_guard guard(FRestore->Lock);
        FRestore->Owner = nullptr;
        DetachInWorker(Client(), std::exchange(FRestore->Handle, 0));
    }
    {
        TLiveDatabases& live = LiveDatabases();
        std::lock_guard guard(live.lock);
        live.items.remove(this);
    }
    // Close can throw when the rollback or the detach fails, and an exception must not leave a
    // destructor. ForceClose gives up the attachment without raising server errors.
    try {
        if (Connected())
            Close();
    } catch (const std::exception&) {
        ForceClose();
    }
    for (TFIBTransaction* t : FTransactions)
        t->MarkHandleDead();
    for (TFIBQuery* q : FQueries)
        q->MarkHandleDead();
}

// Forgets the cached library, so the next Client() call looks it up under the new name.
void TpFIBDatabase::SetLibraryName(const QString& name)
{
    FLibraryName = name;
    FClient = nullptr;
}

void TpFIBDatabase::SetDBName(const QString& name)
{
    // Setting the same name again is allowed while connected, so repeated configuration does no
    // harm.
    if (Connected() && name != FDBName)
        throw EFIBClientError(
            0,
            ErrorPrefix(this) + QStringLiteral("\r\nCannot change DBName of a connected database"));
    FDBName = name;
}

void TpFIBDatabase::SetSQLDialect(int dialect)
{
    // Out-of-range values are moved to the nearest end instead of refused: 0 becomes 1 and 5
    // becomes 3.
    FSQLDialect = qBound(1, dialect, 3);
}

// Looked up on first use and then kept, so the library name can still be set after construction
// without any library being loaded.
TFIBClientLibrary* TpFIBDatabase::Client()
{
    if (!FClient)
        FClient = TFIBClientLibrary::get(FLibraryName, FRoot);
    return FClient;
}

// The first matching line wins, and an absent name and an empty value both give an empty string.
// The name is wanted without the isc_dpb_ prefix, since splitLine strips it from the lines but
// nothing strips it from the argument.
QString TpFIBDatabase::DBParamByName(const QString& name) const
{
    const QString wanted = name.toLower();
    for (const QString& line : FDBParams) {
        QString n, v;
        splitLine(line, n, v);
        if (n == wanted)
            return v;
    }
    return {};
}

// Rewrites the first line with this name in place, so the order of the parameters stays, or
// appends a new one. The line is stored in the caller's spelling, which is harmless because names
// are lowered whenever the lines are read.
void TpFIBDatabase::SetDBParamByName(const QString& name, const QString& value)
{
    const QString wanted = name.toLower();
    for (QString& line : FDBParams) {
        QString n, v;
        splitLine(line, n, v);
        if (n == wanted) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    }
    FDBParams << name + QLatin1Char('=') + value;
}

// NONE stands in for an unset character set, so that callers always have a name to look up.
QString TpFIBDatabase::AttachmentCharSet() const
{
    const QString cs = CharSet().trimmed().toUpper();
    return cs.isEmpty() ? QStringLiteral("NONE") : cs;
}

bool TpFIBDatabase::IsUnicodeConnect() const
{
    return IsUnicodeCharset(AttachmentCharSet());
}

// Builds the lead of an error message from object names: a query named qryList whose parent is
// named dmMain gives "dmMain.qryList:". A sender without a name gives an empty prefix even if its
// parent has one.
QString TpFIBDatabase::ErrorPrefix(const QObject* sender)
{
    if (!sender)
        return {};
    QString name = sender->objectName();
    if (name.isEmpty())
        return {};
    const QObject* owner = sender->parent();
    if (owner && !owner->objectName().isEmpty())
        name = owner->objectName() + QLatin1Char('.') + name;
    return name + QLatin1Char(':');
}

bool TpFIBDatabase::IsLostConnectionCode(int code)
{
    return harlock::IsLostConnectionCode(code);
}

// The path for errors found in the program and not reported by the server. It can return normally,
// when the handler clears raise or errors are suppressed, so code after the call must not assume
// that an exception was thrown.
void TpFIBDatabase::RaiseClientError(QObject* sender, const EFIBError& error)
{
    // A call refused because the connection was lost says so.
    if (FConnectionLost && FLostConnectError.IBErrorCode() != 0) {
        RaiseLost(sender, FLostConnectError);
        return;
    }
    // FSuppressErrors is the handler's starting value and is tested again after it. The handler
    // can silence an error, but it cannot force one through while errors are suppressed.
    bool raise = !FSuppressErrors;
    if (auto handler = FIBErrorHandler())
        handler(sender ? sender : this, error, raise);
    if (raise && !FSuppressErrors)
        throw error;
}

// Informs the handler and throws by the same rules as RaiseClientError, but reports exactly the
// error it is given, without replacing it by a stored loss.
void TpFIBDatabase::RaiseLost(QObject* sender, const EFIBError& error)
{
    bool raise = !FSuppressErrors;
    if (auto handler = FIBErrorHandler())
        handler(sender ? sender : this, error, raise);
    if (raise && !FSuppressErrors)
        throw error;
}

// False means success. True means a failure that was reported without an exception, so a caller
// has to test the result and stop instead of using what the failed call left behind.
bool TpFIBDatabase::CheckStatus(const ISC_STATUS* status, QObject* sender)
{
    if (!StatusFailed(status))
        return false;
    const EFIBInterBaseError error =
        Client()->ErrorFromStatus(status, ErrorPrefix(sender ? sender : this));
    if (harlock::IsLostConnectionCode(error.IBErrorCode())) {
        const EFIBInterBaseError lost = ConnectionLostError(error);
        // Handling runs while there is an attachment to lose. The FInLostHandling test stops a
        // recursion: a database call made inside the OnLostConnect handler may fail with the same
        // loss and come back here.
        if (FHandle && !FInLostHandling)
            HandleLostConnection(lost);
        // The call did not do its work: the loss is raised, also while the connection
        // waits for its restore.
        RaiseLost(sender, lost);
        return true;
    }
    // Another failure of a connection lost meanwhile (a dead handle) is the loss.
    if (FConnectionLost && FLostConnectError.IBErrorCode() != 0) {
        RaiseLost(sender, FLostConnectError);
        return true;
    }
    bool raise = !FSuppressErrors;
    if (auto handler = FIBErrorHandler())
        handler(sender ? sender : this, error, raise);
    if (raise && !FSuppressErrors)
        throw error;
    return true;
}

bool TpFIBDatabase::IsMonitored() const
{
    return FSQLMonitorSupport != msDisabled;
}

// Builds the parameters first, so a bad line throws before the server is contacted. The attach
// writes to a local handle that reaches FHandle on success alone, which leaves the object detached
// after a failure.
void TpFIBDatabase::Attach()
{
    const QByteArray dpb = TFIBDpbBuilder::Build(FDBParams, FSQLDialect);
    const QByteArray name = FDBName.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    api().isc_attach_database(status, short(name.size()), name.constData(), &handle,
                              short(dpb.size()), dpb.constData());
    if (StatusFailed(status))
        RaiseOpenError(*this, status);
    FHandle = handle;
}

// Common last step of open, create, adopt and restore; callers set FHandle before it. A character
// set without a known id becomes 0, and a dialect above 0 reported for the database replaces the
// configured one. Clearing the lost state here keeps an old loss from being reported for errors of
// the new attachment.
void TpFIBDatabase::AfterAttach()
{
    const int cs = FIBCharsetId(AttachmentCharSet());
    FCharsetId = cs < 0 ? 0 : cs;
    const int dialect = DBSQLDialect();
    if (dialect > 0)
        FSQLDialect = dialect;
    FConnectionLost = false;
    FLostConnectError = EFIBError();
}

void TpFIBDatabase::RaiseTransactionNotActive(const QObject* sender) const
{
    // A recorded loss is the more useful answer, since the transaction probably ended with the
    // connection. Both errors are thrown directly, without asking the error handler or
    // FSuppressErrors.
    if (FLostConnectError.IBErrorCode() != 0)
        throw FLostConnectError;
    throw EFIBClientError(0, ErrorPrefix(sender) + QStringLiteral("\r\nTransaction is not active"));
}

namespace {
std::atomic<uint64_t>& ProgramDefinitions()
{
    // Counts definition changes made through any database of the program. It is separate from
    // gDefinitionSerials, which also moves when an object is constructed or an attachment opened.
    static std::atomic<uint64_t> serial{0};
    return serial;
}
} // namespace

// Gives this database a fresh serial and moves the program's counter by one. Because serials come
// from one shared counter, two databases do not end up with the same one: if 7 was handed out
// last, this one becomes 8 and the next change anywhere 9.
void TpFIBDatabase::NoteDefinitionChange()
{
    FDefinitionSerial.store(gDefinitionSerials.fetch_add(1, std::memory_order_relaxed) + 1,
                            std::memory_order_release);
    ProgramDefinitions().fetch_add(1, std::memory_order_acq_rel);
}

uint64_t TpFIBDatabase::ProgramDefinitionSerial()
{
    return ProgramDefinitions().load(std::memory_order_acquire);
}

// Does nothing when already connected, so it can be called freely before work. If the attach
// throws, Connecting has been emitted but AfterConnect has not, and the definition serial is
// unchanged.
void TpFIBDatabase::Open()
{
    QMutexLocker lock(&FLock);
    if (Connected())
        return;
    emit Connecting();
    Attach();
    // Another attachment may meet other definitions; none changed in the program.
    FDefinitionSerial.store(gDefinitionSerials.fetch_add(1, std::memory_order_relaxed) + 1,
                            std::memory_order_release);
    AfterAttach();
    // A new attachment ends the wait for the lost one: the restore timer would replace it.
    if (FWaitingRestore.exchange(false))
        QMetaObject::invokeMethod(this, [this] {
            // The timer may be stopped in the object's own thread alone, so the stop is sent there
            // when Open runs in another. By the time it arrives a new loss may have begun another
            // wait, which must keep its timer; hence the second look at the flag.
            if (!FWaitingRestore)
                StopRestoreTimer();
        });
    if (auto* hook = Monitor())
        hook->DBConnect(*this);
    emit AfterConnect();
}

// Moves the attachment of another database object into this one and closes the old one in the
// background. On success this object's queries and transactions have lost their handles, as have
// those of the other, which ends up detached. False means that nothing was changed.
bool TpFIBDatabase::AdoptAttachment(TpFIBDatabase& other)
{
    // Without this test the swap below would give the object's own handle away as the old one and
    // detach it.
    if (&other == this)
        return false;
    QMutexLocker lock(&FLock);
    QMutexLocker otherLock(&other.FLock);
    // A handle has meaning just inside the client library that made it, so both objects must use
    // the same one.
    if (!other.FHandle || other.Client() != Client())
        return false;
    // Handles of the old attachment (and other's of the new one) are not freed one by one:
    // each detach frees them on the server. A transaction still active on the old one (a read
    // begun since the transaction's end) goes with it.
    std::vector<isc_tr_handle> open;
    // The handles have to be collected before DetachHandlesDead, which makes the transactions
    // forget them. The worker needs them to roll back, as an attachment with an open transaction
    // does not detach.
    for (TFIBTransaction* t : FTransactions)
        if (t->Active())
            open.push_back(*t->Handle());
    DetachHandlesDead();
    other.DetachHandlesDead();
    // The inner exchange empties the other object and the outer one puts its handle here. With 5
    // here and 9 there, this object ends with 9, the other with 0, and old is 5.
    const isc_db_handle old = std::exchange(FHandle, std::exchange(other.FHandle, 0));
    // Table information and relation names were read through the old attachment and may not fit
    // the new one. The new serial tells holders of older definitions the same.
    if (FTableInfoCache)
        FTableInfoCache->Clear();
    FRelationNames.clear();
    FDefinitionSerial.store(gDefinitionSerials.fetch_add(1, std::memory_order_relaxed) + 1,
                            std::memory_order_release);
    AfterAttach();
    DetachInWorker(Client(), old, std::move(open));
    return true;
}

// Needs an attachment that still works, since it talks to the server. Uncommitted work is rolled
// back, so whoever wants to keep it has to commit before the close.
void TpFIBDatabase::ReleaseBeforeDetach()
{
    if (FQueryCache)
        FQueryCache->Clear();
    // Statement handles are not tied to the attachment in the client (a handle freed with
    // its query must not be written at the detach), so every one is dropped first.
    for (TFIBQuery* q : FQueries)
        q->FreeHandle();
    for (TFIBTransaction* t : FTransactions)
        if (t->Active())
            t->Rollback();
}

// Does nothing when not connected. BeforeDisconnect is emitted while the attachment is still
// usable, so listeners can finish their work on it, and AfterDisconnect when the handle is gone.
void TpFIBDatabase::Close()
{
    QMutexLocker lock(&FLock);
    if (!Connected())
        return;
    emit BeforeDisconnect();
    ReleaseBeforeDetach();
    ISC_STATUS_ARRAY status{};
    api().isc_detach_database(status, &FHandle);
    // A successful detach sets the handle to 0. A failure that means a lost connection counts as
    // closed; any other is reported, and the object stays attached with its caches and without
    // AfterDisconnect, even when errors are suppressed.
    if (StatusFailed(status) && FHandle) {
        // Gone on the server side already: the handle is dead either way.
        const EFIBInterBaseError error = Client()->ErrorFromStatus(status, ErrorPrefix(this));
        if (!IsLostConnectionCode(error.IBErrorCode())) {
            CheckStatus(status, this);
            return;
        }
        FHandle = 0;
    }
    FHandle = 0;
    if (FTableInfoCache)
        FTableInfoCache->Clear();
    FRelationNames.clear();
    if (auto* hook = Monitor())
        hook->DBDisconnect(*this);
    emit AfterDisconnect();
}

// Makes the registered objects forget their handles without a call to the server, for attachments
// that are lost or given away. FHandle is left alone: the caller decides whether to detach,
// replace or keep it for the restore worker.
void TpFIBDatabase::DetachHandlesDead()
{
    for (TFIBQuery* q : FQueries)
        q->MarkHandleDead();
    for (TFIBTransaction* t : FTransactions)
        t->MarkHandleDead();
    if (FQueryCache)
        FQueryCache->Clear();
}

// Closes whatever the state of the connection. There is no BeforeDisconnect and no rollback, the
// result of the detach is ignored, and AfterDisconnect is emitted only if there was a handle.
void TpFIBDatabase::ForceClose()
{
    QMutexLocker lock(&FLock);
    DetachHandlesDead();
    if (FHandle) {
        ISC_STATUS_ARRAY status{};
        // If the library could not be loaded there are no entry points to call, so the handle is
        // just forgotten.
        if (!Client()->LoadFailed())
            Client()->api().isc_detach_database(status, &FHandle);
        FHandle = 0;
        emit AfterDisconnect();
    }
}

void TpFIBDatabase::CreateDatabase()
{
    QMutexLocker lock(&FLock);
    if (Connected())
        throw EFIBClientError(0, ErrorPrefix(this) +
                                     QStringLiteral("\r\nDatabase is already connected"));
    // A quote inside an SQL literal is written twice: the path it's.fdb goes into the statement as
    // 'it''s.fdb'. Undoubled, it would end the literal early.
    QString path = FDBName;
    path.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString sql = QStringLiteral("CREATE DATABASE '%1' ").arg(path);
    // The parameter lines are added as they are, so for a creation they must hold SQL clauses such
    // as PAGE_SIZE 8192, not the name=value lines that Open expects.
    for (const QString& line : FDBParams)
        sql += line + QLatin1Char('\n');
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    isc_db_handle handle = 0;
    // Both handles start at 0 because no attachment exists yet; the statement itself creates the
    // database and fills in the handle of the new attachment.
    api().isc_dsql_execute_immediate(status, &handle, &tr, 0, text.constData(),
                                     static_cast<unsigned short>(FSQLDialect), nullptr);
    if (StatusFailed(status))
        RaiseOpenError(*this, status);
    FHandle = handle;
    AfterAttach();
    if (auto* hook = Monitor()) {
        // The creation text without its password.
        static const QRegularExpression password(QStringLiteral("(PASSWORD\\s+)'(?:[^']|'')*'"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // The replacement works on a copy, after the real text was sent. A doubled quote is
        // matched as part of the literal, so PASSWORD 'a''b' becomes PASSWORD '*****' as a whole
        // and no tail of it remains.
        QString shown = sql;
        shown.replace(password, QStringLiteral("\\1'*****'"));
        hook->DBCreate(*this, shown);
        hook->DBDialect(*this, FSQLDialect);
    }
    emit AfterConnect();
}

void TpFIBDatabase::DropDatabase()
{
    QMutexLocker lock(&FLock);
    if (!Connected())
        throw EFIBClientError(0,
                              ErrorPrefix(this) + QStringLiteral("\r\nDatabase is not connected"));
    // What else the program holds of the database goes first.
    emit BeforeDisconnect();
    ReleaseBeforeDetach();
    ISC_STATUS_ARRAY status{};
    api().isc_drop_database(status, &FHandle);
    // If the drop fails without an exception the attachment is kept, but its statements were
    // already freed and its transactions rolled back.
    if (CheckStatus(status, this))
        return;
    FHandle = 0;
    if (FTableInfoCache)
        FTableInfoCache->Clear();
    if (auto* hook = Monitor())
        hook->DBDrop(*this);
    emit AfterDisconnect();
}

// Runs one statement without preparing a query object. A given transaction stays open for the
// caller to end; without one the method makes a short transaction and calls itself with it, which
// FLock permits because it is a recursive mutex.
void TpFIBDatabase::ExecuteImmediate(const QString& sql, TFIBTransaction* transaction)
{
    QMutexLocker lock(&FLock);
    if (!transaction) {
        // A transaction of its own, committed at once.
        TFIBTransaction own;
        own.SetName(QStringLiteral("ExecuteImmediate"));
        // Monitoring is turned off for the helper transaction, which the caller did not ask for.
        own.SetSQLMonitorSupport(msDisabled);
        own.SetDefaultDatabase(this);
        own.SetTRParams({QStringLiteral("write"), QStringLiteral("nowait"),
                         QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        own.StartTransaction();
        try {
            ExecuteImmediate(sql, &own);
        } catch (...) {
            // The failure may have ended the transaction already, for instance when the connection
            // was lost and its handle marked dead. Rolling back then would raise a second error
            // over the first.
            if (own.Active())
                own.Rollback();
            throw;
        }
        if (own.Active())
            own.Commit();
        return;
    }
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    // Noted before the statement runs and whatever its text, as no attempt is made here to tell a
    // definition change from other statements.
    transaction->NoteDefinitionChange(*this);
    api().isc_dsql_execute_immediate(status, &FHandle, transaction->Handle(), 0, text.constData(),
                                     static_cast<unsigned short>(FSQLDialect), nullptr);
    CheckStatus(status, this);
}

// The handle is passed by value, so the call cannot clear the caller's own. The status is not
// examined: a cancel that finds nothing to stop is no error for the caller.
void TpFIBDatabase::CancelOperation(TFIBClientLibrary* client, isc_db_handle handle)
{
    if (!handle)
        return;
    ISC_STATUS_ARRAY status{};
    auto cancel = client->need(client->api().fb_cancel_operation);
    cancel(status, &handle, fb_cancel_raise);
}

void TpFIBDatabase::CancelOperation()
{
    // No lock: the call must go through while another thread runs a statement.
    CancelOperation(Client(), FHandle);
}

// Stops the given statement if it is the one running. With remember set, a statement that is not
// running gets the cancel kept for its next call. True means that the cancel was sent or kept;
// false that there was no attachment or statement, that another call was running and nothing was
// to be kept, or that the client cannot cancel.
bool TpFIBDatabase::CancelStatement(isc_stmt_handle statement, bool remember)
{
    if (!statement)
        return false;
    std::unique_lock<std::mutex> guard(FCallLock);
    for (;;) {
        if (!FHandle)
            return false;
        // The cancel hits the attachment's current call, whatever it is, so it must not be sent
        // while another statement runs. There is one slot for a kept cancel, and a later one
        // replaces it.
        if (FCallStatement != statement) {
            if (!remember)
                return false;
            FKeptCancel = statement;
            return true;
        }
        // A young call is stopped once it has run MinCancelAge. The statement's next call
        // (a select's first fetch after its execute) counts as the same run.
        const auto due = FCallStart + MinCancelAge;
        if (std::chrono::steady_clock::now() >= due)
            break;
        // The lock is given up for the sleep so that the running call can end and others can
        // begin. The loop then checks everything again, since after the sleep the attachment may
        // be gone or a different statement running.
        guard.unlock();
        std::this_thread::sleep_until(due);
        guard.lock();
    }
    TFIBClientLibrary* client = Client();
    if (!client->CanCancel())
        return false;
    // Sent with FCallLock held. The end of the call needs the same lock, so it cannot pass between
    // the cancel and the note that one was sent, and it will clear up after it.
    CancelOperation(client, FHandle);
    FCallCancelSent = true;
    // Once asked to be remembered, a cancel stays so for this call, even if a second request for
    // it comes without remember.
    FCallCancelKept = FCallCancelKept || remember;
    return true;
}

// Gives 0 between calls. The answer may be out of date as soon as the lock is released, so
// CancelStatement compares the statement again itself.
isc_stmt_handle TpFIBDatabase::CallInProgress() const
{
    std::lock_guard<std::mutex> guard(FCallLock);
    return FCallStatement;
}

void TpFIBDatabase::WithdrawCancel(isc_stmt_handle statement)
{
    std::lock_guard<std::mutex> guard(FCallLock);
    // The slot is cleared only for the statement named, so a cancel kept for another one survives.
    if (statement && FKeptCancel == statement)
        FKeptCancel = 0;
}

// Marks a statement's call as running for as long as the object lives, so it has to be created
// just before the server call and destroyed right after it. If a cancel was kept for the statement
// it is used up here, and the caller must ask Withheld and leave out the server call.
TpFIBDatabase::TCallInProgress::TCallInProgress(TpFIBDatabase& db, isc_stmt_handle statement,
                                                const ISC_STATUS* status)
    : FDB(db), FStatement(statement), FStatus(status)
{
    std::lock_guard<std::mutex> guard(FDB.FCallLock);
    FDB.FCallCancelSent = false;
    FDB.FCallCancelKept = false;
    if (statement && FDB.FKeptCancel == statement) {
        FDB.FKeptCancel = 0;
        FWithheld = true;
        return;
    }
    FDB.FCallStatement = statement;
    FDB.FCallStart = std::chrono::steady_clock::now();
    ++FDB.FCallSerial;
}

// Writes the status the server itself would give for a cancelled call, so the caller can pass it
// to its usual error check without a special case.
bool TpFIBDatabase::TCallInProgress::Withheld(ISC_STATUS* status) const
{
    if (!FWithheld)
        return false;
    status[0] = isc_arg_gds;
    status[1] = isc_cancelled;
    status[2] = isc_arg_end;
    return true;
}

// Ends the call and clears up after a cancel sent during it. The status passed to the constructor
// is read here, so that array must still exist and hold the result of the call.
TpFIBDatabase::TCallInProgress::~TCallInProgress()
{
    std::lock_guard<std::mutex> guard(FDB.FCallLock);
    FDB.FCallStatement = 0;
    if (!FDB.FCallCancelSent)
        return;
    FDB.FCallCancelSent = false;
    // The server answered the call before the cancel reached it: the run goes on with
    // the statement's next call (a select's fetch after its execute), which it stops.
    const bool cancelled = FStatus && FStatus[0] == isc_arg_gds && FStatus[1] == isc_cancelled;
    // An example: a cancel with remember arrives during a select's execute, which still succeeds.
    // The cancel is then kept, and the constructor for the first fetch withholds that fetch. If
    // the status already says cancelled, the run is over and nothing is kept.
    if (std::exchange(FDB.FCallCancelKept, false) && !cancelled && FStatement)
        FDB.FKeptCancel = FStatement;
    // A cancel that arrived after the server ended the call would stay pending
    // on the attachment; turning cancel off and on again drops it.
    if (!FDB.FHandle)
        return;
    TFIBClientLibrary* client = FDB.Client();
    if (!client->CanCancel())
        return;
    auto cancel = client->api().fb_cancel_operation;
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = FDB.FHandle;
    // The order counts: ending on enable leaves the attachment open to the next cancel. FCallLock
    // is still held, so no new cancel can fall between the two calls and be dropped with the old
    // one.
    cancel(status, &handle, fb_cancel_disable);
    cancel(status, &handle, fb_cancel_enable);
}

// Returns the raw answer padded with zero bytes, so a reader has to go by the item lengths and the
// end mark and not by the array's size. The array is empty if the request failed without an
// exception.
QByteArray TpFIBDatabase::DatabaseInfo(const QByteArray& items)
{
    QMutexLocker lock(&FLock);
    if (!Connected())
        throw EFIBClientError(0,
                              ErrorPrefix(this) + QStringLiteral("\r\nDatabase is not connected"));
    // The buffer grows fourfold while the answer does not fit: 1024, 4096, 16384, then 32767, the
    // most the signed 16-bit length argument can express.
    QByteArray buffer(1024, '\0');
    for (;;) {
        ISC_STATUS_ARRAY status{};
        api().isc_database_info(status, &FHandle, short(items.size()), items.constData(),
                                short(qMin<qsizetype>(buffer.size(), 32767)), buffer.data());
        if (CheckStatus(status, this))
            return {};
        // A truncated answer ends with isc_info_truncated where the end mark should be.
        bool truncated = false;
        const char* p = buffer.constData();
        const char* end = p + buffer.size();
        // An entry is a code byte, a 2-byte length and that many data bytes. Stepping from entry
        // to entry is needed because a data byte may have the same value as the end mark.
        while (p < end && *p != isc_info_end) {
            if (*p == isc_info_truncated) {
                truncated = true;
                break;
            }
            if (p + 3 > end) {
                truncated = true;
                break;
            }
            const int len = api().isc_vax_integer(p + 1, 2);
            p += 3 + len;
        }
        // Stopping before the end without a truncation means that the end mark was found and the
        // answer is complete.
        if (!truncated && p < end)
            return buffer;
        // There is no larger size to try, so this answer is returned even though it may be cut
        // off.
        if (buffer.size() >= 32767)
            return buffer;
        buffer.fill('\0', qMin<qsizetype>(buffer.size() * 4, 32767));
    }
}

// Reads one numeric item. The data bytes 3, 0, 0, 0 with length 4 give 3. A missing item, a failed
// request and a length outside 1 to 8 all give 0, which cannot be told from a real 0.
int64_t TpFIBDatabase::InfoInteger(char item)
{
    const QByteArray answer = DatabaseInfo(QByteArray(1, item) + char(isc_info_end));
    const char* p = answer.constData();
    if (answer.size() < 3 || p[0] != item)
        return 0;
    const int len = api().isc_vax_integer(p + 1, 2);
    if (len <= 0 || len > 8)
        return 0;
    return api().isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(p + 3), short(len));
}

// Fetches several numbers in one request to the server. Unlike InfoInteger it shows what is
// missing: an item that was not answered, or not with 1 to 8 bytes, has no entry in the result.
QHash<char, int64_t> TpFIBDatabase::InfoIntegers(const QByteArray& items)
{
    const QByteArray answer = DatabaseInfo(items + char(isc_info_end));
    QHash<char, int64_t> values;
    const char* p = answer.constData();
    const char* end = p + answer.size();
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p;
        const int len = api().isc_vax_integer(p + 1, 2);
        // A length that points past the buffer means a cut-off answer; the values read so far are
        // kept.
        if (len < 0 || p + 3 + len > end)
            break;
        // The check against the request leaves out entries the server adds by itself, such as a
        // truncation or error code.
        if (len > 0 && len <= 8 && items.contains(item))
            values.insert(item, api().isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(p + 3), short(len)));
        p += 3 + len;
    }
    return values;
}

namespace {
// The strings of a database information item that answers a count and counted strings.
QStringList CountedStrings(TpFIBDatabase& db, char item)
{
    const QByteArray answer = db.DatabaseInfo(QByteArray(1, item) + char(isc_info_end));
    QStringList list;
    const uchar* p = reinterpret_cast<const uchar*>(answer.constData());
    if (answer.size() < 4 || p[0] != uchar(item))
        return list;
    // Behind the 3-byte head come a count byte and then each string with its own length byte. The
    // text abc alone arrives with length 5, as count 1, length 3 and three letters.
    int count = p[3];
    const uchar* q = p + 4;
    const uchar* end = p + answer.size();
    while (count-- > 0 && q < end) {
        const int len = *q++;
        // The length is cut to what the buffer still holds, so a truncated last string is
        // shortened and not read beyond the end.
        list << QString::fromUtf8(reinterpret_cast<const char*>(q), qMin<qsizetype>(len, end - q));
        q += len;
    }
    return list;
}
} // namespace

QStringList TpFIBDatabase::Versions()
{
    return CountedStrings(*this, char(isc_info_version));
}

QString TpFIBDatabase::Version()
{
    const QStringList list = Versions();
    return list.isEmpty() ? QString() : list.first();
}

QString TpFIBDatabase::FirebirdVersion()
{
    const QByteArray answer =
        DatabaseInfo(QByteArray(1, char(isc_info_firebird_version)) + char(isc_info_end));
    // The data starts with a count byte at 3; the first string has its length at 4 and its text
    // from 5 on. Any further strings are not read.
    const uchar* p = reinterpret_cast<const uchar*>(answer.constData());
    if (answer.size() < 5 || p[0] != isc_info_firebird_version)
        return {};
    const int len = p[4];
    return QString::fromUtf8(reinterpret_cast<const char*>(p + 5), len);
}

QList<int> TpFIBDatabase::Implementation()
{
    const QByteArray answer =
        DatabaseInfo(QByteArray(1, char(isc_info_implementation)) + char(isc_info_end));
    const uchar* p = reinterpret_cast<const uchar*>(answer.constData());
    if (answer.size() < 6 || p[0] != isc_info_implementation)
        return {};
    // Byte 3 holds the count, so these are the two bytes of the first entry; entries behind it are
    // not returned.
    return {int(p[4]), int(p[5])};
}

// The item answers two strings, the file name first and the site name second, which DBSiteName
// picks from the same answer.
QString TpFIBDatabase::DBFileName()
{
    const QStringList list = CountedStrings(*this, char(isc_info_db_id));
    return list.isEmpty() ? QString() : list.first();
}

QString TpFIBDatabase::DBSiteName()
{
    const QStringList list = CountedStrings(*this, char(isc_info_db_id));
    return list.size() < 2 ? QString() : list.at(1);
}

QStringList TpFIBDatabase::UserNames()
{
    const QByteArray answer =
        DatabaseInfo(QByteArray(1, char(isc_info_user_names)) + char(isc_info_end));
    QStringList list;
    const uchar* p = reinterpret_cast<const uchar*>(answer.constData());
    const uchar* end = p + answer.size();
    // Each user comes as an entry of its own with the same code, so the loop runs until another
    // code appears. The entry length includes the name's length byte: SYSDBA has 7 outside and 6
    // inside.
    while (p + 3 <= end && *p == isc_info_user_names) {
        const int len = p[1] | (p[2] << 8);
        if (len > 0 && p + 4 <= end) {
            const int nameLen = p[3];
            list << QString::fromUtf8(reinterpret_cast<const char*>(p + 4), nameLen);
        }
        p += 3 + len;
    }
    return list;
}

// Asks for five counters at once and merges them by relation. The server lists them counter by
// counter, so a table's record is filled over several passes; a counter not reported keeps its
// default. The result is ordered by relation id, as the map is sorted.
QList<TFIBTableCounts> TpFIBDatabase::TableCounts()
{
    const char items[] = {isc_info_read_seq_count, isc_info_read_idx_count, isc_info_insert_count,
                          isc_info_update_count,   isc_info_delete_count,   isc_info_end};
    const QByteArray answer = DatabaseInfo(QByteArray(items, sizeof items));
    QMap<int, TFIBTableCounts> byId;
    const uchar* p = reinterpret_cast<const uchar*>(answer.constData());
    const uchar* end = p + answer.size();
    while (p + 3 <= end && *p != isc_info_end) {
        const int item = *p;
        const int len = p[1] | (p[2] << 8);
        const uchar* q = p + 3;
        const uchar* itemEnd = q + len;
        // Pairs of 2-byte relation id and 4-byte count.
        while (q + 6 <= itemEnd) {
            const int id = q[0] | (q[1] << 8);
            // The bytes 128, 0, 5, 0, 0, 0 mean relation 128 with count 5. The top byte is widened
            // as unsigned and the sum kept as uint32_t, so counts from 2147483648 on do not turn
            // negative.
            const int64_t count =
                int64_t(uint32_t(q[2] | (q[3] << 8) | (q[4] << 16) | (uint32_t(q[5]) << 24)));
            TFIBTableCounts& c = byId[id];
            c.RelationId = id;
            switch (item) {
            case isc_info_read_seq_count:
                c.ReadSeq = count;
                break;
            case isc_info_read_idx_count:
                c.ReadIdx = count;
                break;
            case isc_info_insert_count:
                c.Insert = count;
                break;
            case isc_info_update_count:
                c.Update = count;
                break;
            case isc_info_delete_count:
                c.Delete = count;
                break;
            default:
                break;
            }
            q += 6;
        }
        p = itemEnd;
    }
    return byId.values();
}

// Answers from a map that is filled with the names of the whole database at the first miss. An id
// that is not in the map runs the query again, so a table created since is found, while a truly
// unknown id costs a query each time and gives an empty string.
QString TpFIBDatabase::RelationName(int relationId)
{
    QMutexLocker lock(&FLock);
    auto it = FRelationNames.constFind(relationId);
    if (it != FRelationNames.constEnd())
        return it.value();
    // Read all names once; unknown ids stay unnamed.
    TFIBTransaction tr;
    tr.SetDefaultDatabase(this);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                    QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // The helper transaction and query are kept out of the monitor, and the text is sent as
    // written, since this lookup is not a statement of the program.
    tr.SetSQLMonitorSupport(msDisabled);
    TFIBQuery q;
    q.SetDatabase(this);
    q.SetTransaction(&tr);
    q.SetMonitored(false);
    q.SetRewriteSQL(false);
    q.SetSQLText(
        QStringLiteral("select rdb$relation_id, trim(rdb$relation_name) from rdb$relations"));
    tr.StartTransaction();
    q.ExecQuery();
    while (!q.Eof()) {
        FRelationNames.insert(q.Fields(0).AsInteger(), q.Fields(1).AsString());
        q.Next();
    }
    q.Close();
    tr.Commit();
    return FRelationNames.value(relationId);
}

// Asks the OnLostConnect handler what to do and carries it out. It returns normally in each case;
// raising the error is left to CheckStatus afterwards. Without a handler the action stays laIgnore
// and the handles are not touched.
void TpFIBDatabase::HandleLostConnection(const EFIBError& error)
{
    FInLostHandling = true;
    FLostConnectError = error;
    TOnLostConnectAction action = laIgnore;
    if (OnLostConnect)
        OnLostConnect(*this, action);
    FInLostHandling = false;
    switch (action) {
    case laIgnore:
        break;
    case laCloseConnect:
        ForceClose();
        break;
    case laTerminateApp:
        DetachHandlesDead();
        // The quit is queued, so the failing call can still unwind and report its error before the
        // event loop ends.
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        break;
    case laWaitRestore:
        // FHandle keeps the dead attachment for now; the first restore attempt takes it and lets
        // its worker detach it.
        DetachHandlesDead();
        FWaitingRestore = true;
        StartRestoreTimer();
        break;
    }
}

void TpFIBDatabase::StartRestoreTimer()
{
    // A loss is noticed in whatever thread made the call, but a QTimer has to be created and
    // started in the thread it belongs to. The method therefore posts itself there and returns.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { StartRestoreTimer(); }, Qt::QueuedConnection);
        return;
    }
    if (!FRestoreTimer) {
        FRestoreTimer = new QTimer(this);
        connect(FRestoreTimer, &QTimer::timeout, this, [this] { TryRestoreConnect(); });
    }
    // Starting a timer that already runs begins its interval anew. The lower bound of 1 avoids an
    // interval of 0, which would fire on every turn of the event loop.
    FRestoreTimer->start(qMax(1, FWaitForRestoreConnect));
}

void TpFIBDatabase::StopRestoreTimer()
{
    if (FRestoreTimer)
        FRestoreTimer->stop();
}

bool TpFIBDatabase::RestoreTimerActive() const
{
    return FRestoreTimer && FRestoreTimer->isActive();
}

// Runs on each timer tick and leaves the slow part, the attach, to a worker thread, so that the
// event loop stays responsive while the server is silent.
void TpFIBDatabase::TryRestoreConnect()
{
    // A thread that holds the attachment may wait on a silent server: this thread never
    // waits for it, the next tick tries again.
    std::unique_lock<QRecursiveMutex> lock(FLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (!FWaitingRestore) {
        StopRestoreTimer();
        return;
    }
    if (!FRestore) {
        FRestore = std::make_shared<TRestoreAttempt>();
        FRestore->Owner = this;
    }
    {
        std::lock_guard guard(FRestore->Lock);
        if (FRestore->Running)
            return; // the last attempt still waits on the server
        FRestore->Running = true;
    }
    TFIBClientLibrary* client = Client();
    // The worker becomes the owner of the dead handle. With FHandle at 0, nothing in this object
    // can detach it a second time.
    const isc_db_handle dead = std::exchange(FHandle, 0);
    lock.unlock();
    // Parameters, name and message prefix are copied here because the worker must not read members
    // of an object that may change or be destroyed meanwhile.
    const QByteArray dpb = TFIBDpbBuilder::Build(FDBParams, FSQLDialect);
    const QByteArray name = FDBName.toUtf8();
    const QString prefix = ErrorPrefix(this);
    std::thread([attempt = FRestore, client, dead, dpb, name, prefix] {
        TWorkerScope counted;
        const TFIBClientEntries& api = client->api();
        DetachQuietly(api, dead);
        ISC_STATUS_ARRAY status{};
        isc_db_handle handle = 0;
        api.isc_attach_database(status, short(name.size()), name.constData(), &handle,
                                short(dpb.size()), dpb.constData());
        std::optional<EFIBInterBaseError> error;
        if (StatusFailed(status)) {
            error = client->ErrorFromStatus(status, prefix);
            handle = 0;
        }
        // The lock is held until the result is posted. The destructor needs it to clear Owner, so
        // the object cannot vanish between the test and the queued call.
        std::lock_guard guard(attempt->Lock);
        if (!attempt->Owner) {
            DetachQuietly(api, handle);
            return;
        }
        attempt->Handle = handle;
        attempt->Error = std::move(error);
        TpFIBDatabase* owner = attempt->Owner;
        QMetaObject::invokeMethod(
            owner, [owner] { owner->FinishRestoreConnect(); }, Qt::QueuedConnection);
    }).detach();
}

// Takes over what the worker delivered, in the database's own thread. On success the new handle
// becomes the attachment; on failure the handlers decide whether the timer goes on.
void TpFIBDatabase::FinishRestoreConnect()
{
    // As in TryRestoreConnect: taken once the thread that holds the attachment lets it go.
    std::unique_lock<QRecursiveMutex> lock(FLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        // Waits by asking again in 10 ms instead of blocking. The result stays in the attempt, and
        // Running stays true, until the lock is free.
        QTimer::singleShot(10, this, [this] { FinishRestoreConnect(); });
        return;
    }
    isc_db_handle handle = 0;
    std::optional<EFIBInterBaseError> error;
    {
        std::lock_guard guard(FRestore->Lock);
        if (!FRestore->Running)
            return;
        FRestore->Running = false;
        // Taking the handle out makes this call its owner, so each path below has to store it or
        // detach it.
        handle = std::exchange(FRestore->Handle, 0);
        error = std::move(FRestore->Error);
        // Moving from an optional leaves it engaged, so without the reset the next attempt would
        // begin with a leftover error.
        FRestore->Error.reset();
    }
    if (!RestoreTimerActive() || FHandle || !FWaitingRestore) {
        // The wait was ended (closed, or opened anew) while the attempt ran.
        DetachInWorker(Client(), handle);
        return;
    }
    if (error) {
        // The handlers may ask the user: no other thread waits on the lock meanwhile.
        lock.unlock();
        bool raise = true;
        if (auto handler = FIBErrorHandler())
            handler(this, *error, raise);
        // Waiting on is the default: without a handler the timer keeps running and its next tick
        // starts another attempt.
        TOnLostConnectAction action = laWaitRestore;
        if (OnErrorRestoreConnect)
            OnErrorRestoreConnect(*this, *error, action);
        // A handler that stopped the wait while it asked and then answered to wait on.
        if (action == laWaitRestore && FConnectionLost && !FHandle && !RestoreTimerActive())
            StartRestoreTimer();
        // Any other answer, laIgnore included, stops the timer. The attachment is already gone, so
        // closing comes down to telling the listeners.
        if (action != laWaitRestore) {
            StopRestoreTimer();
            if (action == laTerminateApp && QCoreApplication::instance())
                QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                          Qt::QueuedConnection);
            else if (action == laCloseConnect)
                emit AfterDisconnect();
        }
        return;
    }
    // The handle is set before AfterAttach, which needs the new attachment, and the wait is ended
    // before listeners run, so they meet a connected database. Restored is emitted here in place
    // of AfterConnect.
    FHandle = handle;
    FWaitingRestore = false;
    StopRestoreTimer();
    AfterAttach();
    emit Restored();
    if (AfterRestoreConnect)
        AfterRestoreConnect(*this);
}

// Created on first use and owned by the database. No lock is taken here, and the same holds for
// the two accessors below.
TFIBQueryCache& TpFIBDatabase::QueryCache()
{
    if (!FQueryCache)
        FQueryCache = std::make_unique<TFIBQueryCache>(this);
    return *FQueryCache;
}

TFIBTableInfoCache& TpFIBDatabase::TableInfoCache()
{
    if (!FTableInfoCache)
        FTableInfoCache = std::make_unique<TFIBTableInfoCache>(this);
    return *FTableInfoCache;
}

TFIBPerformance& TpFIBDatabase::Performance()
{
    if (!FPerformance)
        FPerformance = std::make_unique<TFIBPerformance>(this);
    return *FPerformance;
}

TFIBQuery* TpFIBDatabase::GetQueryForUse(TFIBTransaction* transaction, const QString& sql)
{
    return QueryCache().GetQueryForUse(transaction, sql);
}

void TpFIBDatabase::FreeQueryForUse(TFIBQuery* query)
{
    QueryCache().FreeQueryForUse(query);
}

// The lists hold plain pointers and do not own the objects. Closing and destruction walk through
// them, so a transaction or query has to be removed before it is destroyed.
void TpFIBDatabase::AddTransaction(TFIBTransaction* t)
{
    AppendOnceLocked(FLock, FTransactions, t);
}

void TpFIBDatabase::RemoveTransaction(TFIBTransaction* t)
{
    QMutexLocker lock(&FLock);
    FTransactions.removeAll(t);
}

void TpFIBDatabase::AddQuery(TFIBQuery* q)
{
    AppendOnceLocked(FLock, FQueries, q);
}

void TpFIBDatabase::RemoveQuery(TFIBQuery* q)
{
    // Removing a query that was never added does nothing. The lock keeps the list from changing
    // under a close in another thread.
    QMutexLocker lock(&FLock);
    FQueries.removeAll(q);
}

} // namespace harlock
