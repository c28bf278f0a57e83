/*
 * Runs jobs through the Firebird services manager: backup, restore, validation, statistics, and
 * user and property changes. A job packs its request with TFIBSpbBuilder, tag by tag, and hands it
 * to Start; results come back through Query or, as text lines, through ReadOutput. These calls
 * share one service handle, so Attach must come first, and they throw when the service is not
 * attached. A failed status goes through CheckStatus to RaiseStatus, which tells the monitor and
 * the error handler and then throws. Numbers and lengths travel low byte first in both directions.
 */
#include "platform/fib/FibServices.h"

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibSQLMonitor.h"

#include <QThread>

namespace harlock {

namespace {

constexpr const char* kServiceManager = "service_mgr";

int readInt(const char* p) // 4 bytes little-endian
{
    // The uchar casts keep a byte above 127 from being sign-extended over the higher bytes. Bytes
    // 10 27 00 00 (hex) read as 0x2710, which is 10000.
    return int(uint32_t(uchar(p[0])) | (uint32_t(uchar(p[1])) << 8) |
               (uint32_t(uchar(p[2])) << 16) | (uint32_t(uchar(p[3])) << 24));
}

// Gives 0 to 65535, low byte first: bytes 2C 01 (hex) are 0x012C, which is 300. Both bytes must be
// there to read.
int readShort(const char* p)
{
    return int(uchar(p[0])) | (int(uchar(p[1])) << 8);
}

// A text item of a service's list (two bytes of length, then UTF-8) read at p into the
// field of the current record, when there is one.
template <class T> void readTextItem(const char*& p, T* current, QString T::*field)
{
    const int n = readShort(p);
    const QString value = QString::fromUtf8(p + 2, n);
    // The position moves on even when there is no record to fill, so the next tag is read from the
    // right place. A text of 5 bytes moves p by 7.
    p += 2 + n;
    if (current)
        current->*field = value;
}

// A four-byte number item of a service's list, likewise.
template <class T> void readIntItem(const char*& p, T* current, int T::*field)
{
    if (current)
        current->*field = readInt(p);
    p += 4;
}

} // namespace

// Writes the tag, a two-byte length and the bytes. A value above 65535 bytes is cut there, so the
// length and the data still agree.
void TFIBSpbBuilder::AddString(int tag, const QByteArray& value)
{
    FData.append(char(tag));
    const int len = int(qMin<qsizetype>(value.size(), 65535));
    FData.append(char(len & 0xFF));
    FData.append(char((len >> 8) & 0xFF));
    FData.append(value.left(len));
}

// The length has a single byte here, so the value must not be longer than 255 bytes; Attach checks
// that before it calls.
void TFIBSpbBuilder::AddShortString(int tag, const QByteArray& value)
{
    FData.append(char(tag));
    FData.append(char(value.size()));
    FData.append(value);
}

// Four bytes with no length in front, lowest first whatever the host's byte order: 8192 (0x2000)
// goes out as 00 20 00 00 (hex).
void TFIBSpbBuilder::AddInteger(int tag, uint32_t value)
{
    FData.append(char(tag));
    for (int i = 0; i < 4; ++i)
        FData.append(char((value >> (8 * i)) & 0xFF));
}

// For settings that take one byte; only the low eight bits of the value are written.
void TFIBSpbBuilder::AddByteValue(int tag, int value)
{
    FData.append(char(tag));
    FData.append(char(value));
}

TFIBCustomService::TFIBCustomService(QObject* owner) : QObject(owner) {}

TFIBCustomService::~TFIBCustomService()
{
    // Detach throws when the server reports a failure, and an exception that leaves a destructor
    // would end the program.
    try {
        Detach();
    } catch (const std::exception&) {
    }
}

TFIBClientLibrary* TFIBCustomService::Client()
{
    // The library is looked up only while FClient is null; after that the same one serves the
    // later calls.
    if (!FClient)
        FClient = TFIBClientLibrary::get(FLibraryName, FRoot);
    return FClient;
}

// Builds the address in the form the protocol needs. For a server named srv: TCP gives
// srv:service_mgr, SPX srv@service_mgr, and a named pipe \\srv\service_mgr. TCP without a server
// name falls back to 127.0.0.1.
QString TFIBCustomService::ServiceName() const
{
    const QString mgr = QString::fromLatin1(kServiceManager);
    switch (FProtocol) {
    case TCP:
        return (FServerName.isEmpty() ? QStringLiteral("127.0.0.1") : FServerName) +
               QLatin1Char(':') + mgr;
    case SPX:
        return FServerName + QLatin1Char('@') + mgr;
    case NamedPipe:
        return QStringLiteral("\\\\") + FServerName + QLatin1Char('\\') + mgr;
    default:
        return mgr; // Local and Embedded
    }
}

// Does not return. The monitor is told before the error handler, so it sees the error even if the
// handler throws one of its own.
void TFIBCustomService::RaiseStatus(const ISC_STATUS* status)
{
    const EFIBInterBaseError error =
        Client()->ErrorFromStatus(status, TpFIBDatabase::ErrorPrefix(this));
    if (auto* hook = MonitorHook())
        hook->SQLError(this, QString(), tfServiceMessage, error);
    bool raise = true;
    if (auto handler = FIBErrorHandler())
        handler(this, error, raise);
    throw error;
}

void TFIBCustomService::CheckStatus(const ISC_STATUS* status)
{
    if (StatusFailed(status))
        RaiseStatus(status);
}

void TFIBCustomService::Attach()
{
    if (Active())
        return;
    TFIBSpbBuilder spb;
    // The two version bytes must stand before the items of the attach block.
    spb.AddByte(isc_spb_version);
    spb.AddByte(isc_spb_current_version);
    for (const QString& line : std::as_const(FParams)) {
        // Only the first = separates, and the value is not trimmed: "password=a=b" gives the value
        // a=b, and spaces after the = belong to it. A line without = is a name with an empty
        // value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (name.isEmpty())
            continue;
        // The prefix is optional. The name is in lower case by now, so ISC_SPB_USER_NAME and
        // user_name mean the same item.
        if (name.startsWith(QLatin1String("isc_spb_")))
            name = name.mid(8);
        // Attach items take a 1-byte length.
        auto add = [&](int tag) {
            const QByteArray v = value.toUtf8();
            if (v.size() > 255)
                throw EFIBClientError(0,
                                      QStringLiteral("Service parameter %1 is too long").arg(name));
            spb.AddShortString(tag, v);
        };
        if (name == QLatin1String("user_name"))
            add(isc_spb_user_name);
        else if (name == QLatin1String("password"))
            add(isc_spb_password);
        else if (name == QLatin1String("sql_role_name"))
            add(isc_spb_sql_role_name);
        else if (name == QLatin1String("sep")) {
            // An empty sep is let through and adds nothing to the block; only one with a value is
            // refused.
            if (!value.trimmed().isEmpty())
                throw EFIBClientError(
                    0, QStringLiteral(
                           "Service parameter sep is not supported by the Firebird client"));
        } else {
            // A misspelled name stops the attach here, before the server has been contacted.
            throw EFIBClientError(0, QStringLiteral("Unknown service parameter %1").arg(name));
        }
    }
    const QByteArray service = ServiceName().toUtf8();
    ISC_STATUS_ARRAY status{};
    auto attach = Client()->need(Client()->api().isc_service_attach);
    attach(status, static_cast<unsigned short>(service.size()), service.constData(), &FHandle,
           static_cast<unsigned short>(spb.Data().size()), spb.Data().constData());
    if (StatusFailed(status)) {
        // The handle is cleared before the throw, so a failed attach does not leave one behind for
        // later calls.
        FHandle = 0;
        RaiseStatus(status);
    }
    if (auto* hook = MonitorHook())
        hook->ServiceAttach(*this);
}

void TFIBCustomService::Detach()
{
    if (!Active())
        return;
    ISC_STATUS_ARRAY status{};
    auto detach = Client()->need(Client()->api().isc_service_detach);
    detach(status, &FHandle);
    // Cleared before the status is checked: even when the detach fails and CheckStatus throws, the
    // object no longer holds the handle and a new Attach can follow.
    FHandle = 0;
    if (auto* hook = MonitorHook())
        hook->ServiceDetach(*this);
    CheckStatus(status);
}

void TFIBCustomService::CheckActive()
{
    if (!Active())
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nService is not attached"));
}

void TFIBCustomService::Start(const QByteArray& request)
{
    CheckActive();
    // The count of input bytes belongs to one job; ReadOutput adds to it as it feeds the server.
    FStdinFed = 0;
    ISC_STATUS_ARRAY status{};
    auto start = Client()->need(Client()->api().isc_service_start);
    // The length is passed as 16 bits, so a request must stay within 65535 bytes.
    start(status, &FHandle, nullptr, static_cast<unsigned short>(request.size()),
          request.constData());
    CheckStatus(status);
    if (auto* hook = MonitorHook())
        hook->ServiceStart(*this);
}

// Returns the whole buffer of bufferSize bytes, not just the part the server filled, so callers
// must go by the tags and lengths inside it. The size is passed as 16 bits, so bufferSize must not
// exceed 65535.
QByteArray TFIBCustomService::Query(const QByteArray& items, int bufferSize)
{
    CheckActive();
    QByteArray buffer(bufferSize, '\0');
    ISC_STATUS_ARRAY status{};
    auto query = Client()->need(Client()->api().isc_service_query);
    query(status, &FHandle, nullptr, 0, nullptr, static_cast<unsigned short>(items.size()),
          items.constData(), static_cast<unsigned short>(buffer.size()), buffer.data());
    CheckStatus(status);
    if (auto* hook = MonitorHook())
        hook->ServiceQuery(*this);
    return buffer;
}

bool TFIBCustomService::IsServiceRunning()
{
    // The answer is the tag followed by a four-byte number, where anything but zero means that a
    // job is still running.
    const QByteArray answer = Query(QByteArray(1, char(isc_info_svc_running)), 64);
    if (answer.size() >= 5 && answer[0] == char(isc_info_svc_running))
        return readInt(answer.constData() + 1) != 0;
    return false;
}

// Reads the running job's text to its end, passing each line to OnTextNotify and feeding
// StdinSource to the server when it asks for input. Returns true once the job has ended and false
// when the aborted question says yes; failures throw.
bool TFIBCustomService::ReadOutput(const TAbortQuestion& aborted)
{
    CheckActive();
    // The answer's data length is two bytes: a block stays below 64 KB.
    constexpr int kBlock = 65535;
    // The send buffer's length is two bytes too, and the server takes one data item per
    // request (a second one corrupts the stream): the timeout item (7 bytes), the data item's
    // tag and length (3) and its data fill at most 65535 bytes.
    constexpr int kMaxStdin = 65535 - 7 - 3;
    QByteArray pending;
    auto emitLine = [&](QByteArray line) {
        // Lines that end in CR LF lose both: the LF was the separator, the CR goes here.
        if (line.endsWith('\r'))
            line.chop(1);
        if (OnTextNotify)
            OnTextNotify(this, QString::fromUtf8(line));
    };
    // Sends out the complete lines and keeps the rest. With "ab\ncd" in pending, ab is sent and cd
    // waits for the next block. Because text is decoded by whole lines, a UTF-8 character split
    // between two blocks is joined again first.
    auto takeLines = [&] {
        qsizetype from = 0;
        for (;;) {
            const qsizetype nl = pending.indexOf('\n', from);
            if (nl < 0)
                break;
            emitLine(pending.mid(from, nl - from));
            from = nl + 1;
        }
        pending.remove(0, from);
    };
    auto query = Client()->need(Client()->api().isc_service_query);
    QByteArray buffer(kBlock, '\0');
    // The request: the server waits at most a second for output (tag, 2-byte length,
    // seconds), then the input the server asked for, read straight into its place.
    constexpr int kTimeoutItem = 7;
    QIODevice* const input = StdinSource;
    // Allocated once for the whole run. The zero fill also supplies the timeout item's bytes that
    // are not set below: tag, 04 00 for the length, 01 00 00 00 for one second.
    QByteArray send(kTimeoutItem + 3 + (input ? kMaxStdin : 0), '\0');
    send[0] = char(isc_info_svc_timeout);
    send[1] = char(4);
    send[3] = char(1);
    int stdinRequest = 0;
    const char itemsPlain[] = {char(isc_info_svc_to_eof)};
    const char itemsStdin[] = {char(isc_info_svc_stdin), char(isc_info_svc_to_eof)};
    const char* items = input ? itemsStdin : itemsPlain;
    const int itemCount = input ? int(sizeof itemsStdin) : int(sizeof itemsPlain);
    int idleWaitMs = 2;
    for (;;) {
        // Asked before each request, so an abort takes effect only after the query in progress has
        // returned. Leaving here does not stop the job on the server.
        if (aborted && aborted())
            return false;
        int sendLength = kTimeoutItem;
        if (input && stdinRequest > 0) {
            char* item = send.data() + kTimeoutItem;
            // Sends no more than the server asked for and no more than fits: a request for 100000
            // bytes is answered with at most 65525, which makes 7 + 3 + 65525 = 65535. A failed
            // read (-1) counts as 0, so it goes out as an empty item, as at the end of the input.
            const int n = int(qMax<qint64>(0, input->read(item + 3, qMin(stdinRequest, kMaxStdin))));
            item[0] = char(isc_info_svc_line);
            item[1] = char(n & 0xFF);
            item[2] = char((n >> 8) & 0xFF);
            sendLength += 3 + n;
            FStdinFed += n;
        }
        ISC_STATUS_ARRAY status{};
        // The answer ends with isc_info_end; an answer the server did not fill reads as empty.
        buffer[0] = char(isc_info_end);
        query(status, &FHandle, nullptr, static_cast<unsigned short>(sendLength), send.constData(),
              static_cast<unsigned short>(itemCount), items, static_cast<unsigned short>(buffer.size()),
              buffer.data());
        CheckStatus(status);
        const char* p = buffer.constData();
        const char* end = p + buffer.size();
        bool gotData = false;
        bool timedOut = false;
        // Cleared for each answer, so input is sent only in reply to a request in the answer just
        // before it.
        stdinRequest = 0;
        while (p < end && *p != isc_info_end) {
            const char item = *p++;
            if (item == isc_info_svc_to_eof || item == isc_info_svc_line) {
                if (end - p < 2)
                    break;
                const int len = readShort(p);
                p += 2;
                // The announced length is held to what is left of the buffer, so the copy cannot
                // run past its end.
                const int n = int(qMin<qsizetype>(len, end - p));
                if (n > 0) {
                    pending.append(p, n);
                    // A line item comes without its line break; adding one lets takeLines treat
                    // both kinds of item alike.
                    if (item == isc_info_svc_line)
                        pending.append('\n');
                    gotData = true;
                }
                p += n;
            } else if (item == isc_info_svc_stdin) {
                if (end - p < 4)
                    break;
                stdinRequest = readInt(p);
                p += 4;
            } else if (item == isc_info_svc_timeout) {
                // Nothing came within the second, but the job goes on. The server has already done
                // the waiting, so the loop asks again without a pause.
                timedOut = true;
            } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                // Counts as data although nothing was added: there is more to fetch, so the output
                // must not be taken for ended.
                gotData = true;
            } else {
                break;
            }
        }
        takeLines();
        if (gotData || timedOut || stdinRequest > 0) {
            idleWaitMs = 2;
            continue;
        }
        // The output has ended; the job may still be finishing. It is looked at again soon
        // (a short job's end is not held up), then less often, at least every 100 ms.
        if (!IsServiceRunning())
            break;
        // Sleeps in steps of 2 ms so that an abort is noticed quickly. The pauses grow 2, 4, 8,
        // 16, 32, 64 and then stay at 100 ms until output comes again.
        for (int waited = 0; waited < idleWaitMs && !(aborted && aborted()); waited += 2)
            QThread::msleep(2);
        idleWaitMs = qMin(idleWaitMs * 2, 100);
        if (aborted && aborted())
            return false;
        if (!IsServiceRunning())
            break;
    }
    // The last line may have come without a line break.
    if (!pending.isEmpty())
        emitLine(pending);
    return true;
}

// ---------------------------------------------------------------- security

void TpFIBSecurityService::RunUserAction(int action, bool withDetails)
{
    // The action byte must come first, then the user it applies to. The add, modify and delete
    // calls differ only in the action and in whether the details follow.
    TFIBSpbBuilder spb;
    spb.AddByte(action);
    spb.AddString(isc_spb_sec_username, UserName.toUtf8());
    if (withDetails) {
        // An empty password is left out, so modifying a user with a blank Password does not send
        // one.
        if (!Password.isEmpty())
            spb.AddString(isc_spb_sec_password, Password.toUtf8());
        // Null and empty differ for the three names: a null string is not sent, while an empty one
        // is sent as an empty value.
        if (!FirstName.isNull())
            spb.AddString(isc_spb_sec_firstname, FirstName.toUtf8());
        if (!MiddleName.isNull())
            spb.AddString(isc_spb_sec_middlename, MiddleName.toUtf8());
        if (!LastName.isNull())
            spb.AddString(isc_spb_sec_lastname, LastName.toUtf8());
        if (UseAdminRole)
            spb.AddInteger(isc_spb_sec_admin, uint32_t(Admin));
    }
    Start(spb.Data());
    // Waits for the job to end, so the caller can start another one straight away, and lets a
    // failure reported late surface as an exception.
    ReadOutput();
}

void TpFIBSecurityService::AddUser()
{
    RunUserAction(isc_action_svc_add_user, true);
}
void TpFIBSecurityService::ModifyUser()
{
    RunUserAction(isc_action_svc_modify_user, true);
}
void TpFIBSecurityService::DeleteUser()
{
    RunUserAction(isc_action_svc_delete_user, false);
}

QList<TUserInfo> TpFIBSecurityService::ReadUsers(const QString& userName)
{
    TFIBSpbBuilder spb;
    // Only the adm form of the request is used when the admin role matters; both answers go
    // through the same parser below.
    spb.AddByte(UseAdminRole ? isc_action_svc_display_user_adm : isc_action_svc_display_user);
    if (!userName.isEmpty())
        spb.AddString(isc_spb_sec_username, userName.toUtf8());
    Start(spb.Data());
    QList<TUserInfo> users;
    QByteArray data;
    // The list comes in as many answers as the service has output ready (an answer that
    // is not marked truncated is not the last one); it ends with an empty one. Stopping
    // before leaves the service running, and the next one started is refused as busy.
    for (;;) {
        // One item per query. The returned buffer has its full 32000 bytes, so the end is
        // recognised by a different first byte or by a length of zero, not by its size.
        const QByteArray answer = Query(QByteArray(1, char(isc_info_svc_get_users)), 32000);
        if (answer.size() < 3 || answer[0] != char(isc_info_svc_get_users))
            break;
        const int len = readShort(answer.constData() + 1);
        if (len <= 0 || answer.size() < 3 + len)
            break;
        // The pieces are joined before parsing, because a user's record may be divided between two
        // answers.
        data.append(answer.constData() + 3, len);
    }
    // The service may still be ending after its last answer, and the next one would be
    // refused as busy until it has.
    for (int i = 0; i < 200 && IsServiceRunning(); ++i)
        QThread::msleep(10);
    const char* p = data.constData();
    const char* end = p + data.size();
    TUserInfo* current = nullptr;
    while (p < end) {
        const int tag = uchar(*p++);
        switch (tag) {
        case isc_spb_sec_username:
            users.append(TUserInfo{});
            // The user name opens a record, and the items that follow belong to it. The pointer is
            // good only until the next append, which may move the list's elements, so it is taken
            // anew each time.
            current = &users.last();
            readTextItem(p, current, &TUserInfo::UserName);
            break;
        case isc_spb_sec_firstname:
            readTextItem(p, current, &TUserInfo::FirstName);
            break;
        case isc_spb_sec_middlename:
            readTextItem(p, current, &TUserInfo::MiddleName);
            break;
        case isc_spb_sec_lastname:
            readTextItem(p, current, &TUserInfo::LastName);
            break;
        case isc_spb_sec_userid:
            readIntItem(p, current, &TUserInfo::UserID);
            break;
        case isc_spb_sec_groupid:
            readIntItem(p, current, &TUserInfo::GroupID);
            break;
        case isc_spb_sec_admin:
            readIntItem(p, current, &TUserInfo::Admin);
            break;
        default:
            // The length of an unknown item is not known, so nothing after it can be read; the
            // users collected so far are kept.
            p = end;
            break;
        }
    }
    return users;
}

// Fills the object's own fields from the server's record, ready for a later ModifyUser. When the
// name is not found those fields stay as they were, though FUserInfo already holds the new answer.
bool TpFIBSecurityService::DisplayUser(const QString& userName)
{
    FUserInfo = ReadUsers(userName);
    for (const TUserInfo& u : std::as_const(FUserInfo)) {
        if (u.UserName.compare(userName, Qt::CaseInsensitive) == 0) {
            UserName = u.UserName;
            FirstName = u.FirstName;
            MiddleName = u.MiddleName;
            LastName = u.LastName;
            Admin = u.Admin;
            return true;
        }
    }
    return false;
}

QList<TUserInfo> TpFIBSecurityService::DisplayUsers()
{
    // An empty name leaves the user item out of the request, which asks for the whole list.
    FUserInfo = ReadUsers(QString());
    return FUserInfo;
}

// ---------------------------------------------------------------- backup and restore

namespace {
void addFileLines(TFIBSpbBuilder& spb, const QStringList& lines, int fileTag, int lengthTag)
{
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The last = is taken, and only a number after it counts as a length. "/b/a.fbk=2048" is
        // the file /b/a.fbk with 2048, while "/b/x=y.fbk" stays whole as a file name.
        const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
        bool ok = false;
        const uint32_t length = eq > 0 ? line.mid(eq + 1).trimmed().toUInt(&ok) : 0;
        spb.AddString(fileTag, (ok ? line.left(eq) : line).trimmed().toUtf8());
        // A lengthTag of 0 means that the request has no place for lengths: the number is still
        // removed from the name but is not sent.
        if (ok && lengthTag)
            spb.AddInteger(lengthTag, length);
    }
}
} // namespace

void TpFIBBackupService::ServiceStart()
{
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_backup);
    spb.AddString(isc_spb_dbname, DatabaseName().toUtf8());
    addFileLines(spb, BackupFile, isc_spb_bkp_file, isc_spb_bkp_length);
    if (Verbose)
        spb.AddByte(isc_spb_verbose);
    // The low seven bits go out unchanged, so the option numbers must match the bit positions of
    // the server's backup flags. Restore needs a table because its flags are laid out differently.
    spb.AddInteger(isc_spb_options, Options & 0x7F);
    Start(spb.Data());
}

void TpFIBRestoreService::ServiceStart()
{
    // Refused before anything is sent, so no job is left running.
    if (Options & OptionBit(roValidationCheck))
        throw EFIBClientError(
            0, TpFIBDatabase::ErrorPrefix(this) +
                   QStringLiteral(
                       "\r\nThe restore option validate is not supported by the services API"));
    // Indexed by the option's number, so the order must follow the option list. The 0 keeps the
    // place of an option without a flag, so that the one after it stays in position.
    static const uint32_t bits[] = {isc_spb_res_deactivate_idx, isc_spb_res_no_shadow,
                                    isc_spb_res_no_validity,    isc_spb_res_one_at_a_time,
                                    isc_spb_res_replace,        isc_spb_res_create,
                                    isc_spb_res_use_all_space,  0,
                                    isc_spb_res_metadata_only};
    uint32_t options = 0;
    for (int i = roDeactivateIndexes; i <= roMetadataOnly; ++i)
        if (Options & OptionBit(i))
            options |= bits[i];
    // The request needs one of the two; without a choice it creates a new database and does not
    // ask to replace one.
    if (!(options & (isc_spb_res_replace | isc_spb_res_create)))
        options |= isc_spb_res_create;
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_restore);
    // The name stdin tells the server to take the backup from the client. Start only begins the
    // job; ReadOutput must then run to feed it from StdinSource.
    if (StdinSource)
        spb.AddString(isc_spb_bkp_file, QByteArrayLiteral("stdin"));
    else
        addFileLines(spb, BackupFile, isc_spb_bkp_file, 0);
    // The target is a list, but only its first entry is sent; an empty list gives an empty name.
    const QString target = DatabaseName.isEmpty() ? QString() : DatabaseName.first().trimmed();
    spb.AddString(isc_spb_dbname, target.toUtf8());
    if (Verbose)
        spb.AddByte(isc_spb_verbose);
    if (PageSize > 0)
        spb.AddInteger(isc_spb_res_page_size, uint32_t(PageSize));
    spb.AddInteger(isc_spb_options, options);
    Start(spb.Data());
}

QList<TLimboTransactionInfo> TpFIBValidationService::FetchLimboTransactionInfo()
{
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_repair);
    spb.AddString(isc_spb_dbname, DatabaseName().toUtf8());
    spb.AddInteger(isc_spb_options, isc_spb_rpr_list_limbo_trans);
    Start(spb.Data());
    // Cleared only after Start has succeeded, so a request that is refused leaves the former list
    // in place.
    FLimbo.clear();
    for (;;) {
        const QByteArray answer = Query(QByteArray(1, char(isc_info_svc_limbo_trans)), 32000);
        if (answer.size() < 3 || answer[0] != char(isc_info_svc_limbo_trans))
            break;
        const int len = readShort(answer.constData() + 1);
        const char* p = answer.constData() + 3;
        // The limit is the announced length or the end of the buffer, whichever comes first.
        const char* end = p + qMin<qsizetype>(len, answer.size() - 3);
        TLimboTransactionInfo* current = nullptr;
        while (p < end) {
            const int tag = uchar(*p++);
            switch (tag) {
            case isc_spb_single_tra_id:
            case isc_spb_multi_tra_id:
                // A transaction id opens a record; the items up to the next id describe it. Ids
                // come in a four-byte and an eight-byte form, and the tag also tells whether
                // several databases took part.
                FLimbo.append(TLimboTransactionInfo{});
                current = &FLimbo.last();
                current->MultiDatabase = tag == isc_spb_multi_tra_id;
                current->ID = uint32_t(readInt(p));
                p += 4;
                break;
            case isc_spb_single_tra_id_64:
            case isc_spb_multi_tra_id_64: {
                FLimbo.append(TLimboTransactionInfo{});
                current = &FLimbo.last();
                current->MultiDatabase = tag == isc_spb_multi_tra_id_64;
                // Going through uint32_t keeps a low half above 0x7FFFFFFF from turning negative
                // and spoiling the high one. A low half of 5 and a high half of 1 give 4294967301.
                const int64_t low = uint32_t(readInt(p));
                const int64_t high = uint32_t(readInt(p + 4));
                current->ID = low | (high << 32);
                p += 8;
                break;
            }
            case isc_spb_tra_id:
                // This id is not kept, but its bytes must be skipped to reach the next tag.
                p += 4;
                break;
            case isc_spb_tra_id_64:
                p += 8;
                break;
            case isc_spb_tra_state:
                if (current)
                    current->State = uchar(*p);
                ++p;
                break;
            case isc_spb_tra_advise:
                if (current)
                    current->Advise = uchar(*p);
                ++p;
                break;
            case isc_spb_tra_host_site:
                readTextItem(p, current, &TLimboTransactionInfo::HostSite);
                break;
            case isc_spb_tra_remote_site:
                readTextItem(p, current, &TLimboTransactionInfo::RemoteSite);
                break;
            case isc_spb_tra_db_path:
                readTextItem(p, current, &TLimboTransactionInfo::RemoteDatabasePath);
                break;
            default:
                // An item of unknown length ends this answer; what was read before it stays in the
                // list.
                p = end;
                break;
            }
        }
        // Another query follows only when this answer held data and the truncated mark stands
        // right behind it. With len = 100, that is the byte at index 103.
        if (len == 0 || answer.size() <= 3 + len || answer[3 + len] != char(isc_info_truncated))
            break;
    }
    return FLimbo;
}

void TpFIBValidationService::FixLimboTransactionErrors()
{
    // Without a global action the list stays as fetched, for the caller to look at.
    if (GlobalAction == gaNone || FLimbo.isEmpty())
        return;
    // The eight-byte form of the tag is used for all ids, including those that arrived as four
    // bytes. What is neither commit nor rollback becomes two-phase recovery.
    const int tag = GlobalAction == gaCommit     ? isc_spb_rpr_commit_trans_64
                    : GlobalAction == gaRollback ? isc_spb_rpr_rollback_trans_64
                                                 : isc_spb_rpr_recover_two_phase_64;
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_repair);
    spb.AddString(isc_spb_dbname, DatabaseName().toUtf8());
    for (const TLimboTransactionInfo& t : std::as_const(FLimbo)) {
        spb.AddByte(tag);
        // The id is written byte by byte, lowest first, since AddInteger holds only four bytes.
        // Each transaction adds 9 bytes, and one request covers them all.
        for (int i = 0; i < 8; ++i)
            spb.AddByte(int((uint64_t(t.ID) >> (8 * i)) & 0xFF));
    }
    Start(spb.Data());
    ReadOutput();
    // Reached only when the job went through; after an exception the list is still there for
    // another try.
    FLimbo.clear();
}

void TpFIBValidationService::ServiceStart()
{
    if (Options & OptionBit(voLimboTransactions)) {
        // Listing limbo transactions answers through its own item; the global
        // action then resolves them.
        FetchLimboTransactionInfo();
        FixLimboTransactionErrors();
        // When limbo transactions were the only option, no repair job remains to be started.
        if ((Options & ~OptionBit(voLimboTransactions)) == 0)
            return;
    }
    // Bit n of the set -> the repair flag.
    static const uint32_t bits[] = {isc_spb_rpr_list_limbo_trans, isc_spb_rpr_check_db,
                                    isc_spb_rpr_ignore_checksum,  isc_spb_rpr_kill_shadows,
                                    isc_spb_rpr_mend_db,          isc_spb_rpr_sweep_db,
                                    isc_spb_rpr_validate_db,      isc_spb_rpr_full};
    uint32_t options = 0;
    // Starts after the limbo option, which was dealt with above; its table entry only keeps the
    // index equal to the option's number.
    for (int i = voCheckDB; i <= voValidateFull; ++i)
        if (Options & OptionBit(i))
            options |= bits[i];
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_repair);
    spb.AddString(isc_spb_dbname, DatabaseName().toUtf8());
    // With no flag set, the item is left out altogether instead of being sent as zero.
    if (options)
        spb.AddInteger(isc_spb_options, options);
    Start(spb.Data());
}

void TpFIBStatisticalService::ServiceStart()
{
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_db_stats);
    spb.AddString(isc_spb_dbname, DatabaseName().toUtf8());
    // The low six bits go out unchanged, so the option numbers must match the server's statistics
    // flags.
    spb.AddInteger(isc_spb_options, Options & 0x3F);
    if (Options & OptionBit(stoStatTables)) {
        // Checked before Start, so the service is still free after this exception.
        if (TableNames.isEmpty())
            throw EFIBClientError(0,
                                  TpFIBDatabase::ErrorPrefix(this) +
                                      QStringLiteral("\r\nThe table statistics need table names"));
        // The names travel as one text separated by spaces: A and B become "A B".
        spb.AddString(isc_spb_sts_table, TableNames.join(QLatin1Char(' ')).toUtf8());
    }
    Start(spb.Data());
}

// ---------------------------------------------------------------- configuration

void TpFIBConfigService::RunProperty(const std::function<void(TFIBSpbBuilder&)>& fill)
{
    // The shared path of the property setters: action and database first, then what fill adds,
    // then a wait for the end, so that two settings can be made one after the other. The fill
    // function is used only during this call, so it may capture the caller's arguments by
    // reference.
    TFIBSpbBuilder spb;
    spb.AddByte(isc_action_svc_properties);
    spb.AddString(isc_spb_dbname, DatabaseName().toUtf8());
    fill(spb);
    Start(spb.Data());
    ReadOutput();
}

void TpFIBConfigService::ShutdownDatabase(TShutdownMode mode, int waitSeconds)
{
    // A mode that is neither forced nor deny-transactions is sent as refusing new attachments.
    const int tag = mode == smForced             ? isc_spb_prp_shutdown_db
                    : mode == smDenyTransactions ? isc_spb_prp_deny_new_transactions
                                                 : isc_spb_prp_deny_new_attachments;
    // A negative wait becomes 0; converted as it is, -1 would turn into 4294967295 seconds.
    RunProperty([&](TFIBSpbBuilder& spb) { spb.AddInteger(tag, uint32_t(qMax(0, waitSeconds))); });
}

void TpFIBConfigService::BringDatabaseOnline()
{
    // Going online is a flag in the options item, not a tag of its own as in the shutdown.
    RunProperty(
        [](TFIBSpbBuilder& spb) { spb.AddInteger(isc_spb_options, isc_spb_prp_db_online); });
}

void TpFIBConfigService::ActivateShadow()
{
    RunProperty(
        [](TFIBSpbBuilder& spb) { spb.AddInteger(isc_spb_options, isc_spb_prp_activate); });
}

void TpFIBConfigService::SetAsyncMode(bool value)
{
    RunProperty([&](TFIBSpbBuilder& spb) {
        // The write mode is a single byte; the four bytes of AddInteger would leave three behind
        // to be read as further items.
        spb.AddByteValue(isc_spb_prp_write_mode,
                         value ? isc_spb_prp_wm_async : isc_spb_prp_wm_sync);
    });
}

void TpFIBConfigService::SetSQLDialect(int dialect)
{
    RunProperty([&](TFIBSpbBuilder& spb) {
        spb.AddInteger(isc_spb_prp_set_sql_dialect, uint32_t(dialect));
    });
}

void TpFIBConfigService::SetPageBuffers(int buffers)
{
    // The number counts pages, not bytes.
    RunProperty(
        [&](TFIBSpbBuilder& spb) { spb.AddInteger(isc_spb_prp_page_buffers, uint32_t(buffers)); });
}

void TpFIBConfigService::SetReadOnly(bool value)
{
    RunProperty([&](TFIBSpbBuilder& spb) {
        spb.AddByteValue(isc_spb_prp_access_mode,
                         value ? isc_spb_prp_am_readonly : isc_spb_prp_am_readwrite);
    });
}

void TpFIBConfigService::SetReserveSpace(bool value)
{
    RunProperty([&](TFIBSpbBuilder& spb) {
        // True keeps some room free on each data page for later record versions; false lets pages
        // be filled up, which suits a database that is only read.
        spb.AddByteValue(isc_spb_prp_reserve_space,
                         value ? isc_spb_prp_res : isc_spb_prp_res_use_full);
    });
}

// An interval of 0 turns the automatic sweep off in Firebird.
void TpFIBConfigService::SetSweepInterval(int interval)
{
    RunProperty([&](TFIBSpbBuilder& spb) {
        spb.AddInteger(isc_spb_prp_sweep_interval, uint32_t(interval));
    });
}

// ---------------------------------------------------------------- server information

void TpFIBServerProperties::Fetch()
{
    const char items[] = {char(isc_info_svc_server_version), char(isc_info_svc_implementation),
                          char(isc_info_svc_user_dbpath), char(isc_info_svc_get_env)};
    // One query for each item, so each text has the 1024 bytes to itself. A failure throws and
    // leaves the fields read before it already updated.
    for (const char item : items) {
        const QByteArray answer = Query(QByteArray(1, item), 1024);
        const char* p = answer.constData();
        const char* end = p + answer.size();
        while (p < end && *p != isc_info_end) {
            const char got = *p++;
            const int len = readShort(p);
            const QString text = QString::fromUtf8(p + 2, len);
            p += 2 + len;
            // The tag in the answer, not the one that was asked for, decides which field is
            // filled; a field whose tag does not come keeps its former value.
            switch (got) {
            case isc_info_svc_server_version:
                ServerVersion = text;
                break;
            case isc_info_svc_implementation:
                ServerImplementation = text;
                break;
            case isc_info_svc_user_dbpath:
                UserDatabasePath = text;
                break;
            case isc_info_svc_get_env:
                ServerRoot = text;
                break;
            default:
                p = end;
                break;
            }
        }
    }
}

} // namespace harlock
