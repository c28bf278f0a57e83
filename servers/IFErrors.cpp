/*
 * Turns failed connections and thrown database errors into text and hands it to the boxes
 * installed in ServerUIHooks. A connection report starts from a host, a database or a server
 * identification, passes through BuildConnectionError, which picks the caption and details, and
 * ends in Deliver, which shows or throws and returns the joined text. Exceptions take a shorter
 * path through ShowDatabaseError, which strips the component path and adds the error codes. After
 * InstallIFModelHooks the model reaches the connection report and the client library check through
 * its own hooks, until RemoveIFModelHooks clears them.
 */
#include "servers/IFErrors.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/SingletonRegister.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/Thread.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibErrors.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"

namespace harlock {

namespace {

// Fills the "%s" and "%d" places of a format in order.
QString Fill(QString format, const QStringList& values)
{
    // Each value takes the first place still open, whether it is "%s" or "%d", so numbers must
    // arrive as text. Surplus values are dropped and surplus places stay in the text: "%s: %d"
    // with "a" and "5" gives "a: 5".
    for (const QString& value : values) {
        qsizetype at = -1;
        for (qsizetype i = 0; i + 1 < format.size(); ++i)
            if (format.at(i) == QLatin1Char('%') &&
                (format.at(i + 1) == QLatin1Char('s') || format.at(i + 1) == QLatin1Char('d'))) {
                at = i;
                break;
            }
        if (at < 0)
            break;
        format.replace(at, 2, value);
    }
    return format;
}

QString IBErrorFormat()
{
    // No line break stands between "%s" and the codes, so callers pass a first value that already
    // ends in one.
    return GetLocalizedText(QStringLiteral("idsIBError"),
                            QStringLiteral("%sSQL Code: %d\r\nIB Error Number: %d"));
}

void ShowError(const QString& caption, const QString& details)
{
    // Without an installed hook the message is dropped, and the caller gets no sign of it.
    if (const auto& show = ServerUIHooks().ErrorMessage)
        show(caption, details);
}

QString Deliver(const QString& caption, const QString& details, bool show)
{
    const QString text = Fill(Loc("sLastError", "%s\r\n\r\nLast error:\r\n%s"), {caption, details});
    if (show) {
        // Only the caption travels in the exception; a worker thread that needs the details must
        // build them through BuildConnectionError.
        if (!IsMainThread(true))
            throw Exception(caption);
        ShowError(caption, details);
    }
    return text;
}

QString MessageOf(const std::exception& error)
{
    // An own Exception keeps its message as a QString; for others the bytes of what() are read as
    // UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    return own ? own->Message() : QString::fromUtf8(error.what());
}

} // namespace

// The ping statuses: 1 server unreachable, 2 client library, 3 database file, 4 SSH
// tunnel, 5 HTTP tunnel.
QString GetConnectErrorText(int32_t code)
{
    switch (code) {
    case 1:
        return Loc("sServerConnect", "Cannot establish connection to the server.");
    case 2:
        return Loc("sClientInvalid",
                   "Invalid client library is used to establish connection to the server. Please "
                   "select the correct client library in the Host Registration Info dialog.");
    case 3:
        return Loc("sDatabaseInvalid", "Cannot connect to the database. Database file is invalid.");
    case 4:
        return Loc("sSSHConnect", "SSH tunnel cannot be established.");
    case 5:
        return Loc("sHTTPConnect", "HTTP tunnel cannot be established.");
    default:
        return {};
    }
}

void BuildConnectionError(const TConnectionError& error, const QString& name,
                          const QString& libraryName, bool securityMissing, QString& caption,
                          QString& details)
{
    const int status = GetPingStatus(error);
    caption = GetConnectErrorText(status);
    // A status outside 1 to 5 has no fixed caption, so the raw message serves as caption and also
    // opens the details.
    if (caption.isEmpty())
        caption = error.Message;
    details = error.Message + QStringLiteral("\r\n");
    // The codes are added only when both look like real errors. Message "x" with SQL code -902 and
    // error number 335544721 gives "x", then "SQL Code: -902" and "IB Error Number: 335544721" on
    // lines of their own.
    if (error.ErrorCode > 0 && error.SQLCode < 0)
        details = Fill(IBErrorFormat(), {details, QString::number(error.SQLCode),
                                         QString::number(error.ErrorCode)});
    switch (status) { // a ping status (GetConnectErrorText)
    case 1:
        // These two error numbers win over the missing security database: with an unreachable
        // server, advice about the registration would mislead.
        if (error.ErrorCode == 335544721 || error.ErrorCode == 335544375)
            caption = Loc("sCantConnect", "Cannot connect to the host: the server is unreachable. "
                                          "Please check if the server is online.");
        else if (securityMissing)
            caption = Fill(Loc("sSecurityDBNotDefinedFmt",
                               "You can't connect to the host '%s' because the security "
                               "database isn't defined."),
                           {name});
        break;
    case 2:
        if (error.ApiError == 1) {
            details = libraryName;
            caption = Fill(Loc("sClientsNotFound",
                               "The following client library you've selected wasn't found in "
                               "your system.\r\n%s\r\nPlease check that the path to this library "
                               "exists and the library name is correct."),
                           {libraryName});
        }
        details = Loc("sLibraryVersion", "Client") + QLatin1Char(' ') +
                  GetClientLibraryStateCaption(error.ApiError);
        break;
    case 3:
        if (error.ErrorCode == 335544344)
            caption = Loc("sDatabaseNotFound",
                          "Database file was not found on the host. Please check the database "
                          "name in the Database Registration Info dialog.");
        break;
    default:
        break;
    }
}

QString ReportConnectionError(QObject* object, bool show)
{
    const TConnectionError* error = nullptr;
    QString name, library;
    bool securityMissing = false;
    // A host and a database keep their last error in different places. The database branch sets
    // neither name nor securityMissing, so a database never gets the security database caption. An
    // object of another type leaves the error null and yields an empty text.
    if (auto* host = qobject_cast<TIFHost*>(object)) {
        error = &host->LastError();
        name = QString::fromUtf8(host->GetName());
        library = host->GetLibraryName();
        // The missing security database matters only for status 1 on a host that is not embedded
        // and has no database name of its own.
        if (GetPingStatus(*error) == 1 && host->GetDBName().trimmed().isEmpty() &&
            !host->IsEmbedded())
            securityMissing = host->GetIsSecurityAllowed() && !host->GetIsServiceAllowed();
    } else if (auto* database = qobject_cast<TIFDatabase*>(object)) {
        error = &database->ConnectionError();
        library = QString::fromUtf8(database->GetLibraryName());
    }
    // Status 0 counts as no error, so nothing is built or shown even when show is true.
    if (!error || GetPingStatus(*error) == 0)
        return {};
    QString caption, details;
    BuildConnectionError(*error, name, library, securityMissing, caption, details);
    return Deliver(caption, details, show);
}

QString ReportIdentError(const TIFServerIdent& ident, bool show)
{
    if (GetPingStatus(ident.LastError) == 0)
        return {};
    // The same test as for a registered host, but read from the identification's own fields, since
    // no host object exists here.
    const bool securityMissing = ident.DBName.trimmed().isEmpty() && ident.IsSecurityAllowed &&
                                 !ident.UsesProtocol4() && !ident.IsServiceAllowed;
    QString caption, details;
    BuildConnectionError(ident.LastError, ident.Host, ident.LibraryName(), securityMissing,
                         caption, details);
    return Deliver(caption, details, show);
}

void CheckClientLibrary(TIFHost* host)
{
    if (!host)
        return;
    const int client = host->GetClientKind();
    // With no known client kind there is nothing to compare, so the stored warning setting stays
    // untouched too.
    if (client == server_kinds::skNone)
        return;
    const int server = host->GetServerKind();
    QString warning;
    // At most one warning is chosen. A client of the wrong family is reported before versions are
    // compared, as version numbers of different families say little about each other.
    if (server == skInterBase && client != skInterBase)
        warning = Loc("sCantLoadIBClient",
                      "Firebird client library libfbclient.so is used for connection to the "
                      "Interbase server.\r\nInterbase database may not work properly.");
    else if ((server == skFirebird || server == skYaffil) && client == skInterBase)
        warning = Loc("sCantLoadFBClient",
                      "Interbase client library libgds.so is used for connection to the "
                      "Firebird/Yaffil server.\r\nFirebird/Yaffil database may not work properly.");
    else if (ServerMoreRecentThanClient(host->GetServerVersion(), host->GetClientVersion()))
        warning = Loc("sServerMoreRecent",
                      "The version of server you try to connect to is higher than client "
                      "library version.\r\nDatabase may not work properly.");
    if (warning.isEmpty())
        return;
    warning += QStringLiteral("\r\n") +
               Loc("sAskDatabaseAdministrator",
                   "Ask your database administrator to install proper client library.");
    // The check box has the opposite sense of the setting: checked means warnings are off. Both
    // negations must stay paired; without a box hook they cancel out and the setting is written
    // back unchanged.
    bool checked = !host->GetLibraryWarnings();
    if (const auto& box = ServerUIHooks().WarningWithCheck)
        box(warning, Loc("sDontShowLibraryWarnings", "Do not show client library warnings"),
            checked);
    host->SetLibraryWarnings(!checked);
}

QString StripMessagePrefix(const QString& message, const QString& prefix)
{
    if (!message.startsWith(prefix))
        return message;
    qsizetype cut = -1;
    // The search starts behind the prefix, so blanks inside a window name do not end the component
    // path. A code of 32 or below covers the space, tab, CR and LF.
    for (qsizetype i = prefix.size(); i < message.size(); ++i)
        if (message.at(i).unicode() <= 32) {
            cut = i;
            break;
        }
    // With no blank behind the prefix there is no message text after the path, and cutting would
    // leave nothing.
    if (cut < 0)
        return message;
    // An empty prefix removes only the component path (a first word ending in ":"
    // before a line break); a plain server message keeps its first word.
    if (prefix.isEmpty()) {
        const QString first = message.left(cut);
        const bool breakFollows = message.at(cut) == QLatin1Char('\r') ||
                                  message.at(cut) == QLatin1Char('\n');
        if (!first.endsWith(QLatin1Char(':')) || !breakFollows)
            return message;
    }
    QString result = message.mid(cut);
    // Drops leading lines that are blank, one at a time. "Form.Query:\r\nfoo" with an empty prefix
    // is cut to "\r\nfoo"; the part before the line feed trims to nothing, so "foo" remains. The
    // last line has no line feed and is always kept.
    for (;;) {
        const qsizetype lineFeed = result.indexOf(QLatin1Char('\n'));
        if (lineFeed < 0 || !result.left(lineFeed).trimmed().isEmpty())
            break;
        result.remove(0, lineFeed + 1);
    }
    return result;
}

void ShowDatabaseError(const std::exception& error, const QString& prefix)
{
    if (dynamic_cast<const EAbort*>(&error))
        return;
    if (const auto* fib = dynamic_cast<const EFIBError*>(&error)) {
        // The caption falls back in steps: the SQL message, then the IB message, and at the call
        // below the whole message with its component path.
        const QString caption = fib->SQLMessage().isEmpty() ? fib->IBMessage() : fib->SQLMessage();
        const QString details =
            Fill(IBErrorFormat(), {StripMessagePrefix(fib->Message(), prefix) + QStringLiteral("\r\n"),
                                   QString::number(fib->SQLCode()),
                                   QString::number(fib->IBErrorCode())});
        ShowError(caption.isEmpty() ? fib->Message() : caption, details);
        return;
    }
    ShowError(MessageOf(error), {});
}

void TIFServer::ShowDatabaseError(const std::exception& error, TMetaDatabase* database) const
{
    Q_UNUSED(database);
    // The qualification is needed: inside the class the member functions of the same name hide the
    // free function.
    harlock::ShowDatabaseError(error, {});
}

void TIFServer::ShowDatabaseError(const std::exception& error, const QString& windowName) const
{
    harlock::ShowDatabaseError(error, windowName);
}

QString TIFServer::GetConnectErrorText(int32_t code) const { return harlock::GetConnectErrorText(code); }

void TIFServer::HandleMetaError(const std::exception& error, QObject* object, bool free,
                                bool raise) const
{
    // This test must stay first: a lost connection leaves the object alive even when free is true.
    if (dynamic_cast<const EConnectionLost*>(&error))
        return;
    const bool missing = dynamic_cast<const ENoItem*>(&error) != nullptr;
    // A missing item frees the object even when free is false. The caller must therefore not touch
    // the object after this call unless it knows the error was another one.
    if (object && (free || missing))
        delete object;
    // Missing items and rollbacks end here without a message, and without a throw even when raise
    // is true.
    if (missing || dynamic_cast<const ETransactionRollback*>(&error))
        return;
    // A new Exception is thrown with the message alone, so handlers further up cannot tell the
    // original type.
    if (raise) {
        if (const auto* own = dynamic_cast<const Exception*>(&error))
            throw Exception(own->Message());
        throw Exception(QString::fromUtf8(error.what()));
    }
    harlock::ShowDatabaseError(error, {});
}

void InstallIFModelHooks()
{
    TIFModelHooks& hooks = IFModelHooks();
    hooks.ConnectError = [](QObject* owner, bool notLost, QString& text) {
        // The notLost flag decides whether the box is shown. Text is overwritten in each call,
        // with an empty string when there is no error, and off the main thread the report may
        // throw through the hook.
        text = ReportConnectionError(owner, notLost);
    };
    // A QObject that is not a TIFHost becomes null in the cast, which CheckClientLibrary ignores.
    hooks.LibraryWarning = [](QObject* host) { CheckClientLibrary(qobject_cast<TIFHost*>(host)); };
}

void RemoveIFModelHooks()
{
    TIFModelHooks& hooks = IFModelHooks();
    hooks.ConnectError = nullptr;
    hooks.LibraryWarning = nullptr;
}

} // namespace harlock
