/*
 * Holds small helpers around server access: transaction parameter lists, ports and server
 * addresses, BLOB text and error messages. The functions keep no state between calls. Both BLOB
 * readers pass their text through NormalizeLineBreaks, so they deliver the same line-break form
 * whichever way the bytes were decoded.
 */
#include "ibmodel/IBServerHelpers.h"

#include "foundation/util/TolvCommonFunx.h"
#include "platform/fib/FibHooks.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

QStringList GetTransactionParamLines(TEnvTransactKind kind)
{
    switch (kind) {
    case tpSnapshot:
        return {"concurrency", "nowait"};
    case tpReadCommited:
        return {"write", "nowait", "read_committed", "rec_version"};
    case tpReadOnlyStability:
        return {"read", "consistency"};
    case tpReadWriteStability:
        return {"write", "consistency"};
    }
    // Reached only for a number outside the enumeration, for instance one cast from a stored
    // setting; the caller then gets no parameters.
    return {};
}

QString GetTransactionParams(TEnvTransactKind kind)
{
    return GetTransactionParamLines(kind).join(QLatin1Char(','));
}

// Works on a reduced copy of each line but keeps the line itself. "isc_tpb_lock_read = T1" is cut
// at "=", trimmed and stripped of its 8-character prefix to "lock_read", which is listed, so the
// whole line stays. Empty lines drop out; order and duplicates are kept.
void FilterTransactionParams(QStringList& lines)
{
    static const QStringList kept = {
        "consistency",  "concurrency",    "shared",      "exclusive",     "wait",
        "nowait",       "read",           "write",       "lock_read",     "lock_write",
        "ignore_limbo", "read_committed", "rec_version", "no_rec_version"};
    QStringList result;
    for (const QString& line : lines) {
        QString name = line;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0)
            name = name.left(eq);
        name = name.trimmed();
        if (name.startsWith(QLatin1String("isc_tpb_"), Qt::CaseInsensitive))
            name = name.mid(8);
        if (kept.contains(name, Qt::CaseInsensitive))
            result.append(line);
    }
    lines = result;
}

QStringList CleanTransactionParams(const QStringList& lines)
{
    QStringList result = lines;
    FilterTransactionParams(result);
    return result;
}

bool IsDefaultPort(const QString& port)
{
    return port.isEmpty() || port == QLatin1String("3050") ||
           port.compare(QLatin1String("gds_db"), Qt::CaseInsensitive) == 0;
}

bool SamePorts(const QString& a, const QString& b)
{
    // Default ports are spelt in several ways, so an empty port and "3050" are the same although
    // their texts differ.
    if (IsDefaultPort(a) && IsDefaultPort(b))
        return true;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString MakeServerAddress(const QString& hostName, const QString& port, TProtocol& protocol,
                          bool tcpForbidden)
{
    QString address = hostName;
    if (protocol == Local && !tcpForbidden) {
        address = QStringLiteral("127.0.0.1");
        protocol = TCP;
    }
    if (!address.isEmpty() && !port.isEmpty())
        address += QLatin1Char('/') + port;
    return address;
}

namespace {

QString NormalizeLineBreaks(QString text)
{
    // Pairs are reduced first; otherwise the CR and the LF of one break would count as two.
    // "a\rb\r\n" becomes "a\nb\n", loses its final break and ends as "a\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

QString ReadBlobText(const TFIBXSQLVAR& column)
{
    if (column.IsNull())
        return {};
    return NormalizeLineBreaks(column.SQLType() == SQL_BLOB ? column.AsBlobText()
                                                            : column.AsString());
}

QString ReadBlobWideText(const TFIBXSQLVAR& column, const TpFIBDatabase* connection)
{
    if (column.IsNull())
        return {};
    const QByteArray bytes = column.AsBlob();
    if (connection && connection->Connected())
        return NormalizeLineBreaks(FIBDecodeText(connection->AttachmentCharsetId(), bytes));
    // Latin-1 maps each byte to the character of the same number, so no byte is lost when the
    // character set is unknown.
    return NormalizeLineBreaks(QString::fromLatin1(bytes));
}

int GetIntOrDefault(const TFIBXSQLVAR& column, int defaultValue)
{
    return column.IsNull() ? defaultValue : column.AsInteger();
}

QString FormatServerError(const EFIBError& error)
{
    // The message ends with a line break so that the codes stand on lines of their own.
    QString message = error.Message();
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('\n')))
        message += QStringLiteral("\r\n");
    return CommonLocalizeFormat(
        QStringLiteral("idsIBError"), QStringLiteral("%sSQL Code: %d\r\nIB Error Number: %d"),
        {message, QString::number(error.SQLCode()), QString::number(error.IBErrorCode())});
}

void RaiseServerError(const EFIBError& error)
{
    // The codes travel only inside the message text from here on, so handlers that need them must
    // act before this conversion.
    throw Exception(FormatServerError(error));
}

} // namespace harlock
