/*
 * Converts object names between their stored form, the form a user types and the form SQL needs,
 * and builds SQL string literals. QuoteName takes a name as stored and NormalizeName takes it as
 * typed, removing its quotes first; both end in QuoteStoredName, which decides whether quotes are
 * needed. The dialect and server kind come from IIBNameRules and steer both the quoting and the
 * keyword lookup. The QByteArray versions convert to QString and back, so the rules exist once.
 * InstallNameHooks passes two of the functions to the data-access layer.
 */
#include "ibmodel/IBNames.h"

#include "ibmodel/IBKeywords.h"
#include "platform/fib/FibHooks.h"

#include <QStringList>

namespace harlock {

namespace {

bool IsCapital(QChar c)
{
    // ASCII letters only: an accented capital fails the test and makes the name need quotes.
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsIdentChar(QChar c)
{
    return IsCapital(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Names are 8-bit text in the system code page (UTF-8).
QString Wide(const QByteArray& s)
{
    return QString::fromUtf8(s);
}
QByteArray Narrow(const QString& s)
{
    return s.toUtf8();
}

} // namespace

bool UsesDialect3Rules(const IIBNameRules& database)
{
    // A database that reports no dialect support counts as not dialect 3, whatever number it
    // returns.
    return database.SupportsDialects() && database.SQLDialect() == 3;
}

bool IsQuotedName(const QString& name)
{
    // The minimum of 3 leaves out a lone quote and an empty pair, so there is at least one
    // character inside.
    return name.size() >= 3 && name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"');
}
bool IsQuotedName(const QByteArray& name)
{
    return name.size() >= 3 && name.front() == '"' && name.back() == '"';
}

QString DequoteName(const QString& name)
{
    // Only the opening quote is required. "A""B" gives A"B, "A"X gives A because reading stops at
    // the closing quote, and "AB without a closing quote gives AB.
    if (!name.startsWith(QLatin1Char('"')))
        return name;
    QString result;
    result.reserve(name.size());
    // Like a quoted string: the text up to the closing quote, doubled quotes reduced.
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('"')) {
            if (i + 1 < name.size() && name[i + 1] == QLatin1Char('"')) {
                result += c;
                // Skips the second quote of the pair, which would otherwise be taken for the
                // closing one.
                ++i;
                continue;
            }
            break;
        }
        result += c;
    }
    return result;
}
QByteArray DequoteName(const QByteArray& name)
{
    return Narrow(DequoteName(Wide(name)));
}

namespace {

// A stored name as SQL writes it: quoted when it needs to be, embedded quotes doubled. A stored
// name is never dequoted: `"EMP"` (quotes inside the name) is another object than EMP.
QString QuoteStoredName(const QString& name, bool quoteReserved, bool dialect1, bool isReserved)
{
    // Dialect 1 has no quoted names: quotes there can only be a typed form.
    if (dialect1)
        return (IsQuotedName(name) ? DequoteName(name) : name).toUpper();
    // EMP_1 stays bare, while emp, 1ST and MY TAB get quotes. The first character must be a
    // capital; digits, _ and $ are allowed only after it.
    bool quote = false;
    if (!name.isEmpty() && !IsCapital(name.front()))
        quote = true;
    else if (quoteReserved && isReserved)
        quote = true;
    else {
        for (QChar c : name)
            if (!IsIdentChar(c)) {
                quote = true;
                break;
            }
    }
    if (!quote)
        return name;
    QString q = name;
    // Doubling comes before the outer quotes are added, so those are not doubled as well: A"B
    // becomes "A""B".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QString NormalizeName(const QString& name, bool quoteReserved, bool dialect1, bool isReserved)
{
    // A typed "EMP" loses its quotes and comes out bare, while "Emp" gets them back. Case is not
    // folded here: in dialect 3 an unquoted emp becomes "emp".
    return QuoteStoredName(IsQuotedName(name) ? DequoteName(name) : name, quoteReserved, dialect1, isReserved);
}
QByteArray NormalizeName(const QByteArray& name, bool quoteReserved, bool dialect1, bool isReserved)
{
    return Narrow(NormalizeName(Wide(name), quoteReserved, dialect1, isReserved));
}

bool IsReservedWord(const QString& name, const IIBNameRules* database)
{
    if (name.isEmpty())
        return false;
    int dialect = 3;
    bool firebird = true;
    if (database) {
        dialect = database->SQLDialect();
        firebird = database->ServerKind() != skInterBase;
    }
    // The lookup answers tokIdentifier for a word that is no keyword in this dialect and server
    // kind.
    return FindIBKeyword(name, dialect, firebird) != tokIdentifier;
}
bool IsReservedWord(const QByteArray& name, const IIBNameRules* database)
{
    return IsReservedWord(Wide(name), database);
}

QString QuoteName(const IIBNameRules* database, const QString& name)
{
    // Anything but dialect 3 takes the dialect-1 path: the name is upper-cased and never quoted,
    // even if it is reserved.
    if (database)
        return QuoteStoredName(name, database->QuoteReserved(), !UsesDialect3Rules(*database),
                               IsReservedWord(name, database));
    return QuoteStoredName(name, true, false, IsReservedWord(name, nullptr));
}
QByteArray QuoteName(const IIBNameRules* database, const QByteArray& name)
{
    return Narrow(QuoteName(database, Wide(name)));
}

QString QuoteNameForDialect(int dialect, const QString& name, bool firebird)
{
    // Works from a bare dialect number, so it looks up the keyword itself and has to exclude the
    // empty name as IsReservedWord does.
    return QuoteStoredName(name, true, dialect < 3,
                           !name.isEmpty() && FindIBKeyword(name, dialect, firebird) != tokIdentifier);
}

QString NormalizeNameCase(int dialect, const QString& name)
{
    // In dialect 3 "Emp" keeps its quotes and case and Emp becomes EMP; below 3 both become EMP.
    if (dialect >= 3)
        return IsQuotedName(name) ? name : name.toUpper();
    return (IsQuotedName(name) ? DequoteName(name) : name).toUpper();
}

QString TokenToObjectName(const QString& token)
{
    if (token.startsWith(QLatin1Char('"'))) {
        // Expects a complete quoted token, since the last character is cut off without a test; the
        // length check turns a lone quote into an empty name. "a""b" gives a"b with its case kept,
        // and an unquoted emp gives EMP.
        QString inner = token.mid(1, token.size() >= 2 ? token.size() - 2 : 0);
        inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return inner;
    }
    return token.toUpper();
}

void SplitRelationFieldName(const QString& text, QString& relationName, QString& fieldName)
{
    relationName.clear();
    fieldName = text;
    qsizetype point = -1;
    if (text.startsWith(QLatin1Char('"'))) {
        bool inside = true;
        for (qsizetype i = 1; i < text.size(); ++i) {
            // A doubled quote flips the state twice and so leaves it inside. In "A.B".C the first
            // point is skipped, giving relation A.B and field C.
            if (text[i] == QLatin1Char('"'))
                inside = !inside;
            else if (text[i] == QLatin1Char('.') && !inside) {
                point = i;
                break;
            }
        }
    } else {
        point = text.indexOf(QLatin1Char('.'));
    }
    if (point >= 0) {
        // Spaces around the point are dropped before dequoting, because DequoteName needs the
        // quote as first character: EMP . "Name" gives EMP and Name. Case is left as typed.
        relationName = DequoteName(text.left(point).trimmed());
        fieldName = DequoteName(text.mid(point + 1).trimmed());
    } else {
        // Without a point the whole text is the field name, and the relation name stays empty.
        fieldName = DequoteName(text);
    }
}

bool IsSystemObjectName(const QString& name, Qt::CaseSensitivity cs)
{
    static const QStringList prefixes = {QStringLiteral("RDB$"), QStringLiteral("MON$"), QStringLiteral("SEC$"),
                                         QStringLiteral("TMP$")};
    for (const QString& p : prefixes)
        if (name.startsWith(p, cs))
            return true;
    return false;
}

bool IsImplicitDomainName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Something must follow the prefix: RDB$ alone is refused, RDB$12 passes and RDB$1A fails in
    // the digit loop.
    if (trimmed.size() <= 4 || !trimmed.startsWith(QLatin1String("RDB$"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 4; i < trimmed.size(); ++i)
        if (!trimmed.at(i).isDigit())
            return false;
    return true;
}

bool IsSystemObjectName(const QByteArray& name, Qt::CaseSensitivity cs)
{
    return IsSystemObjectName(Wide(name), cs);
}

bool IsServerDomainName(const QString& name)
{
    // Case-sensitive and untrimmed, unlike IsImplicitDomainName: rdb$1 passes there but not here.
    return name.startsWith(QLatin1String("RDB$"));
}

void InstallNameHooks()
{
    // The hooks are changed in place through the reference, so calling this again only stores the
    // same two functions.
    TFIBHooks& hooks = FIBHooks();
    hooks.QuoteNameForDialect = &QuoteNameForDialect;
    hooks.NormalizeNameCase = &NormalizeNameCase;
}

QString EscapeSqlString(const QString& text)
{
    QString out = text;
    // Only single quotes are touched: O'Neil becomes O''Neil, and backslashes and double quotes
    // stay as they are.
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString EscapeSqlString(const QByteArray& text)
{
    return EscapeSqlString(QString::fromUtf8(text));
}

QString SqlStringLiteral(const QString& text)
{
    // The body is escaped before the outer quotes go on, so a quote in the text cannot end the
    // literal early.
    return QLatin1Char('\'') + EscapeSqlString(text) + QLatin1Char('\'');
}

QString SqlStringLiteral(const QByteArray& text)
{
    return SqlStringLiteral(QString::fromUtf8(text));
}

} // namespace harlock
