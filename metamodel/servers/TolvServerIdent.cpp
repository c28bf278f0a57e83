/*
 * Finds out how a Firebird or InterBase server can be reached and what it is, then reports the
 * outcome as data for a ping. The free functions turn connection strings into host, port, protocol
 * and path and back, and make version texts comparable. TIFServerIdent takes a client library,
 * opens an SSH tunnel if one is requested, probes database and service attachments, attaches by
 * the way that worked, and reads the server's version and paths. Its low-level calls return 0 or
 * an error code and leave the details in the shared FStatus, which RaiseStatusError turns into an
 * exception, so it must run before another API call overwrites that vector. Identify and
 * CheckConnection catch such exceptions and store them in LastError; THostPingThread runs one of
 * the two on a worker thread.
 */
#include "metamodel/servers/TolvServerIdent.h"

#include "platform/Quit.h"
#include "platform/Thread.h"
#include "platform/fib/FibClientLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

// The one connection failure after which DetermineAccess goes on probing a Local target instead of
// giving up at once.
constexpr long NetworkError = 335544721;

// A code in this list gives ping status 1 and lets DetermineAccess stop early. Other codes from a
// database attach still leave the service manager to be tried.
bool IsConnectionFailure(long code)
{
    switch (code) {
    case 335544562:
    case 335544716:
    case 335544721:
    case 335544745:
    case 335544799:
    case 335544882:
        return true;
    default:
        return false;
    }
}

// Compares the text alone, without a name lookup, so the parser can call it for each string. An
// empty name is not loopback.
bool isLoopbackName(const QString& host)
{
    const QString h = host.trimmed();
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || h == QLatin1String("::1"))
        return true;
    static const QRegularExpression loopback(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return loopback.match(h).hasMatch();
}

QString upperFirst(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// Writes tag, one length byte and the value. The value is cut to 255 bytes together with its
// length, because a length that disagrees with the bytes after it would shift the reading of
// everything that follows.
void appendLength1(QByteArray& buffer, char tag, const QByteArray& value)
{
    buffer += tag;
    buffer += char(std::min<qsizetype>(value.size(), 255));
    buffer += value.left(255);
}

} // namespace

// ---- connection strings

void ParseConnectionString(const QString& text, QString& host, QString& port, TProtocol& protocol,
                           QString& path)
{
    // The outputs start from defaults because not every branch below sets them all: a string
    // without a "/port" part keeps port 3050.
    host.clear();
    port = QStringLiteral("3050");
    path.clear();
    // The prefix ends at a colon, an @ or a backslash. A colon followed by a backslash is refused,
    // so "C:\db\x.fdb" has no prefix and is taken as a Local path, while "srv/3051:/db/x.fdb"
    // yields the prefix "srv/3051:".
    static const QRegularExpression prefixRe(
        QStringLiteral("^(\\x5C{2})*([a-zA-Z0-9.\\/_-]+)(?:(:)(?!\\x5C)|@|\\x5C)"),
        QRegularExpression::InvertedGreedinessOption);
    const QRegularExpressionMatch m = prefixRe.match(text);
    const QString prefix = m.hasMatch() ? m.captured(0) : QString();

    if (!m.hasMatch())
        protocol = Local;
    else if (prefix.startsWith(QLatin1String("\\\\")))
        protocol = NamedPipe;
    else if (prefix.endsWith(QLatin1Char('@')))
        protocol = SPX;
    else if (prefix.endsWith(QLatin1Char(':'))) {
        QString name = prefix.chopped(1);
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            name = name.left(slash);
        // The port is cut off before the test, so "localhost/3051:/db/x.fdb" also becomes Local.
        // Its port is then recovered from the prefix in the Local case below.
        protocol = isLoopbackName(name) ? Local : TCP;
    } else
        protocol = Local;

    // Splits at the first separator, then takes the port out of the host part:
    // "srv/3051:/db/x.fdb" gives host "srv", port "3051" and path "/db/x.fdb". The separator is
    // known to be present, since the prefix ended with it.
    auto splitHostPort = [&](QChar separator) {
        const qsizetype at = text.indexOf(separator);
        host = text.left(at);
        path = text.mid(at + 1);
        const qsizetype slash = host.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            port = host.mid(slash + 1);
            host = host.left(slash);
        }
    };
    switch (protocol) {
    case TCP:
        splitHostPort(QLatin1Char(':'));
        break;
    case SPX:
        splitHostPort(QLatin1Char('@'));
        break;
    case NamedPipe: {
        static const QRegularExpression pipeRe(QStringLiteral("^\\x5C{2}(?i)[A-Z_\\-]+\\x5C{1}"));
        const QRegularExpressionMatch p = pipeRe.match(text);
        if (p.hasMatch()) {
            // Takes the two leading backslashes and the closing one off the match, so "\\srv\"
            // leaves "srv". The rest of the text, up to 1000 characters, is the path, and the port
            // keeps its default.
            host = p.captured(0).mid(2).chopped(1);
            path = text.mid(p.capturedLength()).left(1000);
        }
        break;
    }
    case Local:
    case Embedded:
        // The whole text is the path when there was no prefix. The host is rewritten to
        // "localhost" whatever loopback spelling was given.
        path = m.hasMatch() ? text.mid(prefix.size()) : text;
        host = QStringLiteral("localhost");
        if (prefix.contains(QLatin1Char('/'))) {
            // Takes what follows the slash and strips the closing separator: from the prefix
            // "localhost/3051:" it first gets "3051:" and then "3051".
            QString p = prefix.mid(prefix.indexOf(QLatin1Char('/')) + 1);
            for (int i = 0; i < 2 && !p.isEmpty() && QStringLiteral("/:@\\").contains(p.back()); ++i)
                p.chop(1);
            port = p;
        }
        break;
    }
}

// Runs the full parser and keeps just the path, so it strips the same prefixes that
// ParseConnectionString recognises.
QString ExtractDatabasePath(const QString& text)
{
    QString host, port, path;
    TProtocol protocol;
    ParseConnectionString(text, host, port, protocol, path);
    return path;
}

// Counterpart of ParseConnectionString. An empty path gives an empty string, which AttachDatabase
// takes as "no target". A server prefix already in the path is removed first, so the host is not
// written twice.
QString BuildConnectionString(const QString& path, const QString& host, const QString& port,
                              bool quote, TProtocol protocol)
{
    if (path.isEmpty())
        return {};
    const QString hostPart = port.isEmpty() ? host : host + QLatin1Char('/') + port;
    const QString q = quote ? QStringLiteral("\"") : QString();
    switch (protocol) {
    case TCP: {
        // A colon at index 1 belongs to a drive letter, so "C:\db" stays whole. In "srv:/db/x.fdb"
        // the colon is at index 3 and the part up to it is dropped; with host "srv", port "3051"
        // and quoting the result is srv/3051:"/db/x.fdb".
        const qsizetype colon = path.indexOf(QLatin1Char(':'));
        const QString p = (colon < 0 || colon == 1) ? path : path.mid(colon + 1);
        return hostPart + QLatin1Char(':') + q + p + q;
    }
    case SPX: {
        const qsizetype at = path.indexOf(QLatin1Char('@'));
        return hostPart + QLatin1Char('@') + q + (at < 0 ? path : path.mid(at + 1)) + q;
    }
    case NamedPipe: {
        QString p = path;
        // Drops a leading "\\server\" from the path, since the same form is put in front again
        // from the host argument.
        static const QRegularExpression serverPrefix(QStringLiteral("^\\x5C{2}[^\\x5C]+\\x5C"));
        const QRegularExpressionMatch m = serverPrefix.match(path);
        if (m.hasMatch())
            p = path.mid(m.capturedLength()).left(1000);
        return QStringLiteral("\\\\") + hostPart + QLatin1Char('\\') + q + p + q;
    }
    case Local:
    case Embedded:
    default:
        // Host and port are not written for a local target: "localhost:/db/x.fdb" comes out as
        // "/db/x.fdb", and a bare name such as "service_mgr" passes through unchanged.
        return q + ExtractDatabasePath(path) + q;
    }
}

// ---- version texts

uint8_t GetServerKindFromName(const QString& versionText)
{
    // Any non-empty text that names neither of the other kinds counts as InterBase, so skNone
    // means that no version text is known.
    const QString t = versionText.trimmed().toLower();
    if (t.isEmpty())
        return server_kinds::skNone;
    if (t.contains(QLatin1String("firebird")) || t.contains(QLatin1String("red database")))
        return skFirebird;
    if (t.contains(QLatin1String("yaffil")))
        return skYaffil;
    return skInterBase;
}

// Takes the release from the product name: "Firebird 2.5" gives 2 + 5 / 10 = 2.5 and "Firebird 3"
// gives 3.0. An empty text gives -1, a text without such a name 0.9.
double ParseFirebirdVersionName(const QString& versionText)
{
    if (versionText.isEmpty())
        return -1;
    // "Firebird 1.5", "Firebird 2.5", "Firebird 3.0", "Firebird 5.0": the release the
    // client library of the old numbering (6.3) names.
    static const QRegularExpression named(QStringLiteral("firebird (\\d+)(?:\\.(\\d))?"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = named.match(versionText);
    if (!m.hasMatch())
        return 0.9;
    return m.captured(1).toInt() + (m.capturedLength(2) > 0 ? m.captured(2).toInt() / 10.0 : 0.0);
}

bool ServerMoreRecentThanClient(double serverVersion, double clientVersion)
{
    // Releases only: a server's build digits (3.0.11 reads as 3.011) against the release a
    // client names (3.0) are the same release.
    const auto release = [](double v) { return std::floor(v * 10 + 1e-6); };
    return release(serverVersion) > release(clientVersion);
}

// Turns a version text into one comparable number, or -1 when there is no kind, no text or no
// number.
double ParseServerVersionNumber(const QString& versionText, uint8_t kind)
{
    if (kind == server_kinds::skNone || versionText.isEmpty())
        return -1;
    // Skips the four characters of a prefix such as "LI-V" and cuts at the first blank, so
    // "LI-V3.0.11.33703 Firebird 3.0" leaves "3.0.11.33703".
    QString t = versionText.mid(4);
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        t = t.left(blank);
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        QString kept;
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t[i].isDigit() || i == point)
                kept += t[i];
        t = kept;
    }
    bool ok = false;
    double value = t.toDouble(&ok);
    if (!ok)
        return -1;
    if (kind == skFirebird && value >= 6)
        value = ParseFirebirdVersionName(versionText);
    return value;
}

TServerPlatform GetServerPlatform(const QString& versionText)
{
    const QString t = versionText.trimmed().toLower();
    if (t.isEmpty())
        return spUnknown;
    return t.contains(QLatin1String("li")) ? spLinux : spWindows;
}

// Reads the first run of dotted numbers: "WI-V2.5.9.27139 Firebird 2.5" gives the parts 2, 5, 9,
// 27139. A text without digits gives no parts, which CompareServerVersions treats as version 0.
TServerVersion TServerVersion::FromText(const QString& versionText)
{
    static const QRegularExpression numbers(QStringLiteral("(\\d+(?:\\.\\d+)*)"));
    TServerVersion v;
    // Skip a platform prefix such as "LI-V" or "WI-T".
    QString t = versionText;
    static const QRegularExpression platformPrefix(QStringLiteral("^[A-Za-z]{2}-[A-Za-z]"));
    if (platformPrefix.match(t).hasMatch())
        t = t.mid(4);
    const QRegularExpressionMatch m = numbers.match(t);
    if (m.hasMatch())
        for (const QString& part : m.captured(1).split(QLatin1Char('.')))
            v.Parts.append(part.toInt());
    return v;
}

TServerVersion TServerVersion::Of(std::initializer_list<int> parts)
{
    TServerVersion v;
    v.Parts = QList<int>(parts);
    return v;
}

// Compares part by part as numbers and counts a missing part as 0, so 2.5 equals 2.5.0, 2.5.9 is
// above 2.5, and 2.10 is above 2.9.
int CompareServerVersions(const TServerVersion& a, const TServerVersion& b)
{
    const qsizetype n = std::max(a.Parts.size(), b.Parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < a.Parts.size() ? a.Parts[i] : 0;
        const int y = i < b.Parts.size() ? b.Parts[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Goes from the cheap tests to the costly one: loopback spellings, this machine's own name, and
// last a name lookup that can block the calling thread.
bool IsLocalHost(const QString& hostName)
{
    if (isLoopbackName(hostName))
        return true;
    const QString name = hostName.trimmed();
    if (name.isEmpty())
        return false;
    if (name.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address(name);
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(name);
        // A name that cannot be resolved counts as remote. Of several addresses the first one
        // decides.
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return false;
        address = info.addresses().first();
    }
    if (address.isLoopback())
        return true;
    // The address of one of this machine's own network interfaces is local too, even though it is
    // not a loopback address.
    return QNetworkInterface::allAddresses().contains(address);
}

// ---- ping results

void ClearPingResult(TConnectionError& error)
{
    error = TConnectionError();
}

// The order of the tests is the order of precedence. A library failure wins over everything else,
// and an empty Message means success, so every recorded failure has to carry a text.
int GetPingStatus(const TConnectionError& error)
{
    if (error.ApiError != 0)
        return 2;
    if (error.Message.isEmpty())
        return 0;
    if (error.SSHFailure)
        return 4;
    if (error.OtherFailure)
        return 5;
    switch (error.ErrorCode) {
    case 335544323:
    case 335544335:
    case 335544344:
    case 335544379:
    case 335544404:
    case 335544422:
    case 335544565:
        return 3;
    case 335544375:
    case 335544472:
        return 1;
    default:
        return IsConnectionFailure(error.ErrorCode) ? 1 : 6;
    }
}

// Fills the database fields alone. A leftover ApiError or SSHFailure would still take precedence
// in GetPingStatus, so the record should be cleared with ClearPingResult first.
void SetConnectionError(TConnectionError& error, const EFIBError& e)
{
    error.Message = e.Message();
    error.SQLCode = e.SQLCode();
    error.ErrorCode = e.IBErrorCode();
}

// ---- TIFServerIdent

TIFServerIdent::TIFServerIdent(THostPingThread* ownerThread) : OwnerThread(ownerThread)
{
    ClearPingResult(LastError);
}

// Detach can throw, and an exception leaving a destructor would end the program, so it is
// swallowed here.
TIFServerIdent::~TIFServerIdent()
{
    try {
        Detach();
    } catch (...) {
    }
}

// The loaded library belongs to the old name and is dropped with it. Change the name while nothing
// is attached, because Detach needs FClientLibrary to close a handle at the server.
void TIFServerIdent::SetLibraryName(const QString& name)
{
    if (name != FLibraryName) {
        FLibraryName = name;
        FClientLibrary = nullptr;
    }
}

// For TCP this may resolve the host name and block. SPX and named pipes count as remote without
// looking at the host.
bool TIFServerIdent::IsLocalConnection() const
{
    return Protocol == Local || Protocol == Embedded || (Protocol == TCP && IsLocalHost(Host));
}

// A version byte followed by tagged values with a one-byte length. An empty login or password is
// left out rather than sent as an empty value.
QByteArray TIFServerIdent::DatabaseBuffer() const
{
    QByteArray b(1, char(isc_dpb_version1));
    if (!Login.isEmpty())
        appendLength1(b, char(isc_dpb_user_name), Login.toUtf8());
    if (!Password.isEmpty())
        appendLength1(b, char(isc_dpb_password), Password.toUtf8());
    return b;
}

// The service counterpart of DatabaseBuffer: two header bytes instead of one, and no name or
// password under atWin32.
QByteArray TIFServerIdent::ServiceBuffer() const
{
    QByteArray b;
    b += char(isc_spb_version);
    b += char(isc_spb_current_version);
    if (AuthType != atWin32) {
        if (!Login.isEmpty())
            appendLength1(b, char(isc_spb_user_name), Login.toUtf8());
        if (!Password.isEmpty())
            appendLength1(b, char(isc_spb_password), Password.toUtf8());
    }
    return b;
}

QString TIFServerIdent::TargetFor(const QString& path) const
{
    QString host = Host, port = Port;
    if (GetTunnelInUse() && SSHLocalPort > 0) {
        host = QStringLiteral("127.0.0.1");
        port = QString::number(SSHLocalPort);
    }
    // For a named InterBase client older than 6.5 the string is built without the "/port" part. A
    // default library keeps the port whatever ClientString says.
    if (!DefaultLibrary && ClientKind() == skInterBase &&
        CompareServerVersions(TServerVersion::FromText(ClientString), TServerVersion::Of({6, 5})) < 0)
        port.clear();
    return BuildConnectionString(path, host, port, false, Protocol);
}

// Returns 0 on success, otherwise the first error code of FStatus, or -1 without calling the
// library when there is no database name.
long TIFServerIdent::AttachDatabase()
{
    Target = TargetFor(DBName);
    if (Target.isEmpty())
        return -1;
    const auto& api = FClientLibrary->api();
    const QByteArray target = Target.toUtf8();
    const QByteArray dpb = DatabaseBuffer();
    isc_db_handle handle = 0;
    std::fill(std::begin(FStatus), std::end(FStatus), 0);
    api.isc_attach_database(FStatus, short(target.size()), target.constData(), &handle,
                            short(dpb.size()), dpb.constData());
    if (StatusFailed(FStatus))
        return long(FStatus[1]);
    // FHandle holds either kind of attachment and FServiceAttached tells which, so the two are set
    // together. A failed attach leaves both as they were.
    FHandle = handle;
    FServiceAttached = false;
    return 0;
}

// Succeeds only when the service manager accepts the login and also starts an action for it. An
// earlier service attachment is closed first, as its handle would otherwise be overwritten.
long TIFServerIdent::AttachService()
{
    if (FHandle && FServiceAttached) {
        if (const long rc = DetachService())
            return rc;
    }
    const auto& api = FClientLibrary->api();
    Target = TargetFor(QStringLiteral("service_mgr"));
    const QByteArray target = Target.toUtf8();
    const QByteArray spb = ServiceBuffer();
    isc_svc_handle handle = 0;
    std::fill(std::begin(FStatus), std::end(FStatus), 0);
    FClientLibrary->need(api.isc_service_attach)(FStatus, (unsigned short)target.size(),
                                                 target.constData(), &handle,
                                                 (unsigned short)spb.size(), spb.constData());
    if (StatusFailed(FStatus))
        return long(FStatus[1]);
    FHandle = handle;
    FServiceAttached = true;

    // Asks for the display of a single user, the login itself, or SYSDBA when no login is sent.
    const QByteArray user = (AuthType == atWin32 || Login.isEmpty()) ? QByteArray("SYSDBA") : Login.toUtf8();
    QByteArray start;
    start += char(isc_action_svc_display_user);
    start += char(isc_spb_sec_username);
    // The name's length takes two bytes here, low byte first: "SYSDBA" is written as 6, 0 and then
    // the six letters.
    start += char(user.size() & 0xFF);
    start += char((user.size() >> 8) & 0xFF);
    start += user;
    FClientLibrary->need(api.isc_service_start)(FStatus, &handle, nullptr,
                                                (unsigned short)start.size(), start.constData());
    if (StatusFailed(FStatus)) {
        const long rc = long(FStatus[1]);
        // The clean-up detach writes to a status vector of its own, so that FStatus still holds
        // the reason of the failed start for RaiseStatusError.
        ISC_STATUS ignored[20] = {};
        api.isc_service_detach(ignored, &handle);
        FHandle = 0;
        FServiceAttached = false;
        return rc;
    }
    return 0;
}

// Does nothing and returns 0 when no database is attached, also when FHandle belongs to a service.
// After an error the handle is kept.
long TIFServerIdent::DetachDatabase()
{
    if (!FHandle || FServiceAttached)
        return 0;
    isc_db_handle handle = FHandle;
    std::fill(std::begin(FStatus), std::end(FStatus), 0);
    FClientLibrary->api().isc_detach_database(FStatus, &handle);
    if (StatusFailed(FStatus))
        return long(FStatus[1]);
    FHandle = 0;
    return 0;
}

// Mirror of DetachDatabase for a service handle, with the same answers for nothing attached and
// for an error.
long TIFServerIdent::DetachService()
{
    if (!FHandle || !FServiceAttached)
        return 0;
    isc_svc_handle handle = FHandle;
    std::fill(std::begin(FStatus), std::end(FStatus), 0);
    FClientLibrary->need(FClientLibrary->api().isc_service_detach)(FStatus, &handle);
    if (StatusFailed(FStatus))
        return long(FStatus[1]);
    FHandle = 0;
    FServiceAttached = false;
    return 0;
}

// Does not return: it throws an EFIBIdentError made from FStatus, with the SQL text and the server
// messages both joined and separate.
void TIFServerIdent::RaiseStatusError()
{
    const auto& api = FClientLibrary->api();
    const int sqlCode = StatusFailed(FStatus) ? int(api.isc_sqlcode(FStatus)) : 0;
    QString sqlText;
    if (sqlCode != 0) {
        char buffer[512] = {};
        api.isc_sql_interprete(short(sqlCode), buffer, sizeof buffer);
        sqlText = upperFirst(QString::fromUtf8(buffer).remove(QStringLiteral("\\n")));
        if (!sqlText.endsWith(QLatin1Char('.')))
            sqlText += QLatin1Char('.');
        sqlText += QStringLiteral("\r\n");
    }
    QString messages;
    if (StatusFailed(FStatus)) {
        // Each call moves this pointer on to the next message of the vector, so a copy is used and
        // FStatus itself stays in place for the code read further down.
        const ISC_STATUS* vector = FStatus;
        char buffer[1024];
        for (;;) {
            // fb_interpret is preferred because it is told the buffer size; isc_interprete serves
            // the client libraries that lack it. A result of 0 ends the messages.
            const ISC_LONG n = api.fb_interpret ? api.fb_interpret(buffer, sizeof buffer, &vector)
                                                : api.isc_interprete(buffer, const_cast<ISC_STATUS**>(&vector));
            if (n <= 0)
                break;
            QString line = upperFirst(QString::fromUtf8(buffer).trimmed());
            if (line.isEmpty())
                continue;
            if (!line.endsWith(QLatin1Char('.')))
                line += QLatin1Char('.');
            messages += line + QStringLiteral("\r\n");
        }
    } else {
        // Reached when FStatus holds no error, as when AttachDatabase returned -1 for an empty
        // target. The exception then carries the error code -1.
        messages = QStringLiteral("Cannot connect: no server or database name is given.\r\n");
    }
    throw EFIBIdentError(sqlText + messages, sqlCode, StatusFailed(FStatus) ? int(FStatus[1]) : -1,
                         sqlText, messages);
}

// Picks the default or the named library and throws when it cannot be loaded. The Root folder
// matters for the embedded protocol alone.
void TIFServerIdent::TakeLibrary(bool useDefault)
{
    const QString root = Protocol == Embedded ? Root : QString();
    if (!useDefault && !FLibraryName.isEmpty()) {
        FClientLibrary = TFIBClientLibrary::get(FLibraryName, root);
        if (FClientLibrary && !FClientLibrary->LoadFailed())
            ClientString = FClientLibrary->ClientString();
        DefaultLibrary = false;
    } else {
        FClientLibrary = TFIBClientLibrary::get(QString(), root);
        DefaultLibrary = true;
        // If a library is named but the default one is used for a search, ClientString is left
        // alone, so it goes on describing the named library.
        if (FLibraryName.isEmpty() && FClientLibrary && !FClientLibrary->LoadFailed())
            ClientString = FClientLibrary->ClientString();
    }
    if (!FClientLibrary || FClientLibrary->LoadFailed())
        throw EAPICallException(FLibraryName.isEmpty() ? QString::fromLatin1(TFIBClientLibrary::DefaultLibraryName)
                                                       : FLibraryName,
                                FClientLibrary ? FClientLibrary->LoadErrorCode() : 1);
}

void TIFServerIdent::DetermineAccess()
{
    const auto& api = FClientLibrary->api();
    // A named library may lack the service functions; access then rests on database attachments
    // alone.
    IsServiceAllowed = DefaultLibrary || api.isc_service_attach;
    // Windows trusted authentication does not exist on this platform, so the
    // atWin32/atMixed probes never run and AuthType stays atNormal.
    TrustedAuthPossible = false;

    // The login has opened a database, so a refused service attach is no error here. It just
    // clears IsServiceAllowed, which makes AttachServer use the database later.
    auto afterDatabaseAttach = [&] {
        IsSecurityAllowed = true;
        if (DetachDatabase())
            RaiseStatusError();
        if (!IsServiceAllowed)
            return;
        if (AttachService()) {
            IsServiceAllowed = false;
            return;
        }
        if (DetachService())
            RaiseStatusError();
    };
    // Used once the database attach has failed: with the service manager refused as well no way in
    // is left, so the error is raised.
    auto finalAttempt = [&] {
        if (AttachService()) {
            IsServiceAllowed = false;
            RaiseStatusError();
        }
        if (DetachService())
            RaiseStatusError();
    };

    const long a = AttachDatabase();
    if (a == 0) {
        afterDatabaseAttach();
        return;
    }
    // Stops on a connection failure, since the service manager sits behind the same connection. An
    // empty target gives -1 and goes on, as in the second pass of Identify(true) after
    // QueryServerInfo has cleared DBName for Firebird 2.1 or later.
    if (!Target.isEmpty() && IsConnectionFailure(a) && !(Protocol == Local && a == NetworkError))
        RaiseStatusError();

    if (Protocol == Local) {
        IsTCPAllowed = false;
        const long c = AttachDatabase();
        if (c == 0) {
            afterDatabaseAttach();
            return;
        }
        if (IsConnectionFailure(c) || !IsServiceAllowed)
            RaiseStatusError();
        // The flag keeps the outcome: it stays true when this service attach works and returns to
        // false before the last attempt.
        IsTCPAllowed = true;
        const long e = AttachService();
        if (e == 0) {
            if (DetachService())
                RaiseStatusError();
            return;
        }
        if (e != NetworkError && IsConnectionFailure(e))
            RaiseStatusError();
        IsTCPAllowed = false;
        finalAttempt();
        return;
    }

    if (!IsServiceAllowed)
        RaiseStatusError();
    finalAttempt();
}

// Starts from a clean state, picks the library and the way of access, and leaves one attachment
// open for QueryServerInfo. The caller closes it with Detach.
void TIFServerIdent::Attach(bool searchLibrary)
{
    DefaultLibrary = false;
    DatabaseAttached = false;
    IsServiceAllowed = true;
    AuthType = atNormal;
    IsTCPAllowed = true;
    IsSecurityAllowed = false;
    // Also releases the library and closes a tunnel left from an earlier run, so the steps below
    // begin with neither.
    Detach();
    try {
        TakeLibrary(FLibraryName.isEmpty() || searchLibrary);
        // The embedded engine has no server to attach to. Loading its library is all that is
        // needed, and FHandle stays 0.
        if (Protocol == Embedded) {
            IsTCPAllowed = false;
            return;
        }
        if (TunnelRequested && !TunnelOpened)
            OpenTunnel();
        try {
            DetermineAccess();
        } catch (const EFIBError&) {
            // A search starts with the default library. If the server refuses that one, the named
            // library gets one try of its own; without a name there is nothing else to try.
            if (!(searchLibrary && !FLibraryName.isEmpty()))
                throw;
            TakeLibrary(false);
            DetermineAccess();
        }
        // DetermineAccess closes what it opened while probing, so the lasting attachment is made
        // here, by the way it found.
        AttachServer();
    } catch (...) {
        // After a failure the object reads as detached and has no open tunnel, and the error goes
        // on to the caller.
        FHandle = 0;
        FServiceAttached = false;
        if (TunnelOpened)
            CloseTunnel();
        throw;
    }
}

void TIFServerIdent::AttachServer()
{
    if (IsServiceAllowed) {
        if (AttachService())
            RaiseStatusError();
    } else {
        if (AttachDatabase())
            RaiseStatusError();
        // Tells QueryServerInfo to ask the database attachment, as no service handle exists for
        // service queries.
        DatabaseAttached = true;
    }
}

void TIFServerIdent::Detach()
{
    if (FHandle && Protocol != Embedded && FClientLibrary) {
        // The detach call itself travels through the tunnel, so it has to come before CloseTunnel.
        const long rc = FServiceAttached ? DetachService() : DetachDatabase();
        if (rc)
            RaiseStatusError();
    }
    FHandle = 0;
    FServiceAttached = false;
    if (TunnelOpened)
        CloseTunnel();
    if (FClientLibrary && FClientLibrary->LoadFailed()) {
        // Dropped before the throw, so that the next Attach asks for the library again.
        FClientLibrary = nullptr;
        throw EAPICallException(FLibraryName, 1);
    }
    FClientLibrary = nullptr;
}

// Asks an attached service for one item and returns its text, empty when the answer does not
// contain that item.
QString TIFServerIdent::QueryServiceItem(uint8_t item)
{
    const auto& api = FClientLibrary->api();
    isc_svc_handle handle = FHandle;
    const char request[] = {char(item)};
    QByteArray buffer(65536, '\0');
    std::fill(std::begin(FStatus), std::end(FStatus), 0);
    // The length argument has 16 bits, so 65535 is the most that can be announced. That also
    // leaves the last byte of the buffer zero.
    FClientLibrary->need(api.isc_service_query)(FStatus, &handle, nullptr, 0, nullptr,
                                                sizeof request, request,
                                                (unsigned short)(buffer.size() - 1), buffer.data());
    if (StatusFailed(FStatus))
        RaiseStatusError();
    QString text;
    const char* p = buffer.constData();
    const char* end = p + buffer.size();
    // Each entry is a code byte, a two-byte length with the low byte first, and the data. For the
    // bytes item, 3, 0, a, b, c the text is "abc" and the pointer moves on by 1 + 2 + 3 = 6. The
    // text is cut at the end of the buffer if the length runs past it.
    while (p < end && uint8_t(*p) != isc_info_end) {
        const uint8_t code = uint8_t(*p++);
        if (p + 2 > end)
            break;
        const int length = int(api.isc_vax_integer(p, 2));
        p += 2;
        if (code == item)
            text = QString::fromUtf8(p, std::min<qsizetype>(length, end - p));
        p += length;
    }
    return text;
}

void TIFServerIdent::QueryServerInfo(TInfoItems items)
{
    if (Protocol == Embedded) {
        // With the embedded protocol the client library is the server, so its version text serves
        // for both.
        ServerString = ClientString;
        IsSecurityAllowed = false;
        DBName.clear();
        return;
    }
    const auto& api = FClientLibrary->api();
    if (DatabaseAttached) {
        Root = QFileInfo(DBName).path();
        isc_db_handle handle = FHandle;
        const char request[] = {char(isc_info_version), char(isc_info_end)};
        char buffer[1024] = {};
        std::fill(std::begin(FStatus), std::end(FStatus), 0);
        api.isc_database_info(FStatus, &handle, sizeof request, request, sizeof buffer, buffer);
        if (StatusFailed(FStatus))
            RaiseStatusError();
        // Bytes 1 and 2 hold the entry's length, byte 3 the number of strings, byte 4 the length
        // of the first string, and its text starts at byte 5. Further strings are ignored.
        if (uint8_t(buffer[0]) == isc_info_version) {
            const int first = uint8_t(buffer[4]);
            ServerString = QString::fromUtf8(buffer + 5, first);
        }
        return;
    }
    ServerString = QueryServiceItem(isc_info_svc_server_version);
    if (items == iiFull)
        ImplementationString = QueryServiceItem(isc_info_svc_implementation);
    const TServerVersion version = TServerVersion::FromText(ServerString);
    const bool firebird = ServerKind() == skFirebird;
    // From Firebird 2.1 on the path of the user database is not asked for, and DBName is cleared
    // on a version-only query too. A later AttachDatabase then finds no target.
    if (firebird && CompareServerVersions(version, TServerVersion::Of({2, 1})) >= 0) {
        IsSecurityAllowed = false;
        DBName.clear();
    } else if (items == iiFull) {
        DBName = QueryServiceItem(isc_info_svc_user_dbpath);
    }
    // From Firebird 2.5 on the server's folder is requested for SYSDBA alone; for other logins
    // Root is cleared, so a folder from an earlier run does not linger.
    if (firebird && CompareServerVersions(version, TServerVersion::Of({2, 5})) >= 0 &&
        Login.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0)
        Root.clear();
    else if (items == iiFull)
        Root = QueryServiceItem(isc_info_svc_get_env);
}

namespace {

// The version text a client library file carries, read from its bytes without
// loading it; empty when it has none.
QString libraryVersionText(const QString& fileName)
{
    QFile file(fileName);
    // Files above 64 MB are skipped, because the whole file is read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
        return {};
    const QByteArray data = file.readAll();
    static const QRegularExpression versionRe(
        QStringLiteral("[A-Z]{2}-[VTBX]\\d+\\.\\d+\\.\\d+\\.\\d+ [A-Za-z][A-Za-z0-9 .]*"));
    QString best;
    // Latin-1 maps each byte to one character, so binary data can be searched as text without
    // decoding errors.
    QRegularExpressionMatchIterator it = versionRe.globalMatch(QString::fromLatin1(data));
    while (it.hasNext()) {
        const QString text = it.next().captured(0).trimmed();
        const uint8_t kind = GetServerKindFromName(text);
        if (kind == server_kinds::skNone)
            continue;
        // Firebird also carries the compatibility version 6.x; prefer its own.
        if (best.isEmpty() || (kind == skFirebird && TServerVersion::FromText(text).Parts.value(0) < 6))
            best = text;
    }
    return best;
}

// Weighs major, minor and release by thousands: 2.5.9 becomes 2005009 and 2.1.7 becomes 2001007, a
// distance of 4002, while 3.0.0 is 994991 away from 2.5.9. The build number does not count.
double versionDistance(const TServerVersion& a, const TServerVersion& b)
{
    auto key = [](const TServerVersion& v) {
        return v.Parts.value(0) * 1e6 + v.Parts.value(1) * 1e3 + v.Parts.value(2);
    };
    return std::fabs(key(a) - key(b));
}

} // namespace

// Fills SuggestedLibraries with client libraries of the server's own kind, nearest version first.
// It relies on ServerString, so QueryServerInfo must have run before, and it throws when no
// library fits.
void TIFServerIdent::FindClientLibrary()
{
    SuggestedLibraries.clear();
    if (Protocol == Embedded || ServerKind() == server_kinds::skNone)
        return;
    QStringList folders;
    QSet<QString> seen;
    // Resolves links first, so a folder reached by two paths is searched once. A folder that does
    // not exist has no canonical path and is skipped.
    auto add = [&](const QString& folder) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && QFileInfo(canonical).isDir() && !seen.contains(canonical)) {
            seen.insert(canonical);
            folders << canonical;
        }
    };
    if (!FLibraryName.isEmpty())
        add(QFileInfo(FLibraryName).absolutePath());
    // Root is a path as the server reports it; it helps only if such a folder exists on this
    // machine too, and then its subfolders are searched as well.
    if (!Root.isEmpty() && QFileInfo(Root).isDir()) {
        add(Root);
        QDirIterator it(Root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            add(it.next());
    }
    add(QCoreApplication::applicationDirPath());
    for (const QString& f : LibraryFolders)
        add(f);
    for (const char* f : {"/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib", "/usr/local/lib",
                          "/opt/firebird/lib", "/opt/interbase/lib"})
        add(QString::fromLatin1(f));

    const TServerVersion serverVersion = TServerVersion::FromText(ServerString);
    struct Candidate {
        QString file;
        double distance;
    };
    QList<Candidate> candidates;
    QSet<QString> files;
    for (const QString& folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("libfbclient.so*"), QStringLiteral("libgds.so*"),
                                        QStringLiteral("libgds32.so*")},
                                       QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Several names may link to one file. The first in name order wins, so
            // "libfbclient.so" is kept and "libfbclient.so.2" behind it is skipped. The file is
            // noted before its version is checked, so an unsuitable one is not read twice.
            const QString real = entry.canonicalFilePath();
            if (files.contains(real))
                continue;
            files.insert(real);
            const QString version = libraryVersionText(real);
            if (version.isEmpty() || GetServerKindFromName(version) != ServerKind())
                continue;
            candidates.append({entry.absoluteFilePath(),
                               versionDistance(serverVersion, TServerVersion::FromText(version))});
        }
    }
    if (candidates.isEmpty())
        throw EAPICallException(FLibraryName, 1);
    // The stable sort keeps the folder order among equal distances, so a library next to the
    // configured one comes before one from a system folder.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& c : candidates)
        SuggestedLibraries << c.file;
}

bool TIFServerIdent::OpenTunnel()
{
    if (Protocol != TCP)
        throw ESSHException(QStringLiteral("SSH Tunneling is available for TCP/IP protocol only!"));
    // Closes the previous tunnel first, since a new forward would replace the port number needed
    // to release it.
    if (TunnelOpened)
        CloseTunnel();
    if (SSHUseKeyFile && CheckSSHKey(this) && SSHKeyPassphrase.isEmpty()) {
        QString phrase;
        // The passphrase is asked for on the main thread: a worker hands the request over and
        // waits. Without an owner thread and off the main thread nobody is asked, and the empty
        // phrase makes the call return false.
        if (OwnerThread)
            TThread::Synchronize([&] { phrase = RequestSSHKeyPassphrase(this); });
        else if (IsMainThread())
            phrase = RequestSSHKeyPassphrase(this);
        if (phrase.isEmpty())
            return false;
        // Kept for later tunnels, so the two passes of Identify(true) ask once.
        SSHKeyPassphrase = phrase;
    }
    StartSSHForward(this, Host, Port);
    // Set after the forward has started; if StartSSHForward throws, the tunnel still counts as
    // closed.
    TunnelOpened = true;
    return true;
}

void TIFServerIdent::CloseTunnel()
{
    if (SSHLocalPort > 0)
        ReleaseSSHTunnel(SSHLocalPort);
    // With the port at 0 a second call releases nothing, and TargetFor goes back to the real host.
    SSHLocalPort = 0;
    TunnelOpened = false;
}

void TIFServerIdent::RecordError(const std::exception_ptr& error)
{
    ClearPingResult(LastError);
    try {
        std::rethrow_exception(error);
    } catch (const EAPICallException& e) {
        LastError.Message = e.Message();
        // A code of 0 is stored as 1, because GetPingStatus reads 0 as "no library failure".
        LastError.ApiError = uint8_t(e.Code() ? e.Code() : 1);
    } catch (const EFIBError& e) {
        LastError.Message = e.Message();
        LastError.SQLCode = e.SQLCode();
        LastError.ErrorCode = e.IBErrorCode();
    } catch (const ESSHException& e) {
        LastError.Message = e.Message();
        LastError.SSHFailure = true;
    } catch (const EPingException& e) {
        // An empty message would make GetPingStatus report success, so a text is put in its place.
        LastError.Message = e.Message().isEmpty() ? QStringLiteral("Connection check failed") : e.Message();
        LastError.OtherFailure = true;
    } catch (const Exception& e) {
        LastError.Message = e.Message();
    }
}

// Runs the whole identification and answers by result instead of exception; the reason of a
// failure is in LastError.
bool TIFServerIdent::Identify(bool searchLibrary)
{
    ServerString.clear();
    ClearPingResult(LastError);
    try {
        if (searchLibrary) {
            // The search pass reads just the version, using the default library where it works,
            // and collects suggestions from it. The full pass below then attaches anew with the
            // configured library; the suggestions are not applied by themselves.
            Attach(true);
            QueryServerInfo(iiVersionOnly);
            Detach();
            FindClientLibrary();
        }
        Attach(false);
        QueryServerInfo(iiFull);
        Detach();
        return true;
    } catch (...) {
        RecordError(std::current_exception());
        // Errors during this clean-up are dropped, so that the one recorded above stays the
        // reported reason.
        try {
            FHandle = 0;
            FServiceAttached = false;
            if (TunnelOpened)
                CloseTunnel();
        } catch (...) {
        }
        return false;
    }
}

// The short check: it does no probing but attaches by the way IsServiceAllowed already names. An
// existing attachment counts as success and is neither queried nor closed.
bool TIFServerIdent::CheckConnection(bool queryInfo)
{
    if (FHandle)
        return true;
    ClearPingResult(LastError);
    try {
        FClientLibrary = TFIBClientLibrary::get(FLibraryName, Protocol == Embedded ? Root : QString());
        DefaultLibrary = FLibraryName.isEmpty();
        if (queryInfo && FClientLibrary && !FClientLibrary->LoadFailed())
            ClientString = FClientLibrary->ClientString();
        if (!FClientLibrary || FClientLibrary->LoadFailed())
            throw EAPICallException(FLibraryName, FClientLibrary ? FClientLibrary->LoadErrorCode() : 1);
        if (TunnelRequested && Protocol != Embedded && !TunnelOpened)
            OpenTunnel();
        AttachServer();
        if (queryInfo) {
            ServerString.clear();
            QueryServerInfo(iiFull);
        }
        // Chooses by the same flag as AttachServer, so the detach matches the kind of attachment
        // that was opened.
        if (IsServiceAllowed ? DetachService() : DetachDatabase())
            RaiseStatusError();
        FHandle = 0;
        if (TunnelOpened)
            CloseTunnel();
        return true;
    } catch (...) {
        RecordError(std::current_exception());
        FHandle = 0;
        FServiceAttached = false;
        try {
            if (TunnelOpened)
                CloseTunnel();
        } catch (...) {
        }
        return false;
    }
}

// ---- THostPingThread

THostPingThread::THostPingThread() : TThread(true), FIdent(std::make_unique<TIFServerIdent>(this)) {}

// Execute works on FIdent, which is freed with this object, so a running thread is waited for
// first.
THostPingThread::~THostPingThread()
{
    if (isRunning())
        WaitFor();
}

void THostPingThread::Execute()
{
    const TWorkerScope counted;
    FRunning.storeRelease(1);
    // Modes 0 and 1 identify the server without and with the library search, mode 2 checks the
    // connection, and every other value checks it and reads the server's details too.
    switch (Mode) {
    case 0:
        FIdent->Identify(false);
        break;
    case 1:
        FIdent->Identify(true);
        break;
    case 2:
        FIdent->CheckConnection(false);
        break;
    default:
        FIdent->CheckConnection(true);
        break;
    }
    FSucceeded = !FIdent->HasError();
    QThread::yieldCurrentThread();
    // Cleared last and with release order, so a thread that reads 0 here with acquire order also
    // sees FSucceeded and the results in FIdent.
    FRunning.storeRelease(0);
}

} // namespace harlock
