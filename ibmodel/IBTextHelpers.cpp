/*
 * Builds the small text fragments, mostly SQL literals, name lists and clauses, that go into
 * statements or onto the screen. The functions are independent and keep no state between calls;
 * the one outside effect is that ArrayBoundsText moves the caller's query forward. The quoting
 * helpers build on each other: byte-array names are decoded and passed to the string version, and
 * list joining goes through QuoteIfNeeded. The longest path is the default clause, which is split
 * by a lexer, stripped of its quotes and then quoted again according to type and value.
 */
#include "ibmodel/IBTextHelpers.h"

#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceLexer.h"
#include "platform/fib/FibQuery.h"

#include <QLocale>

#include <cmath>

namespace harlock {

QString FlagToSQL(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("NULL");
}

QString IntToSQL(int64_t value)
{
    // Zero is a real value and is written as "0"; only numbers below it become NULL.
    return value < 0 ? QStringLiteral("NULL") : QString::number(value);
}

QString JoinQuotedNames(const QStringList& names, const IIBNameRules* database)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted.append(QuoteName(database, n));
    return quoted.join(QLatin1Char(','));
}

QString JoinQuotedNames(const QByteArrayList& names, const IIBNameRules* database)
{
    QStringList wide;
    // Names arrive as UTF-8 bytes and must be decoded before quoting, or non-ASCII names would be
    // garbled.
    for (const QByteArray& n : names)
        wide.append(QString::fromUtf8(n));
    return JoinQuotedNames(wide, database);
}

QString QuoteIfNeeded(const QString& text, QChar quote)
{
    // An empty text stays empty and does not become a pair of quotes, so JoinStrings turns a,
    // empty, b into 'a',,'b'.
    if (text.isEmpty())
        return text;
    // The length test matters for a text that is just one quote character: its front and back are
    // the same character, so it would otherwise pass as already enclosed. It becomes four quotes
    // instead.
    if (text.size() > 1 && text.front() == quote && text.back() == quote)
        return text;
    QString inner = text;
    // Inner quotes are doubled before the outer ones are added, so a'b becomes 'a''b'.
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

QString JoinStrings(const QStringList& items, QChar quote, const QString& separator)
{
    if (quote.isNull())
        return items.join(separator);
    QStringList quoted;
    for (const QString& s : items)
        quoted.append(QuoteIfNeeded(s, quote));
    return quoted.join(separator);
}

bool IsNumericDataType(TIFFieldType type)
{
    switch (type) {
    case ibftSmallint:
    case ibftInteger:
    case ibftFloat:
    case ibftDouble:
    case ibftNumeric:
    case ibftDecimal:
    case ibftInt64:
        return true;
    default:
        return false;
    }
}

QString ConstraintTypeToText(TIFConstraintType type)
{
    switch (type) {
    case ibctPrimary:
        return QStringLiteral("PRIMARY KEY");
    case ibctForeign:
        return QStringLiteral("FOREIGN KEY");
    case ibctCheck:
        return QStringLiteral("CHECK");
    case ibctUnique:
        return QStringLiteral("UNIQUE");
    default:
        return {};
    }
}

TIFConstraintType ConstraintTypeFromText(const QString& text)
{
    const QLocale locale;
    const QString u = locale.toUpper(text);
    // NOT NULL counts as a check here, so the mapping is not reversible: ConstraintTypeToText
    // gives CHECK for it.
    if (u == QLatin1String("CHECK") || u == QLatin1String("NOT NULL"))
        return ibctCheck;
    if (u == QLatin1String("PRIMARY KEY"))
        return ibctPrimary;
    if (u == QLatin1String("FOREIGN KEY"))
        return ibctForeign;
    if (u == QLatin1String("UNIQUE"))
        return ibctUnique;
    return ibctUnknown;
}

namespace {

// Defaults written without quotes: numbers, NULL, the context words and the
// date-time literals of the server.
bool IsUnquotedDefault(const QString& upper)
{
    static const QStringList words = {
        "NULL",         "USER",          "CURRENT_USER",       "CURRENT_ROLE",
        "CURRENT_DATE", "CURRENT_TIME",  "CURRENT_TIMESTAMP",  "NOW",
        "TODAY",        "TOMORROW",      "YESTERDAY",          "TRUE",
        "FALSE",        "UNKNOWN",       "CURRENT_CONNECTION", "CURRENT_TRANSACTION",
        "LOCALTIME",    "LOCALTIMESTAMP"};
    // The list is in capitals and the comparison is case-sensitive, so the caller has to pass
    // upper-case text.
    if (words.contains(upper))
        return true;
    bool ok = false;
    upper.toDouble(&ok);
    return ok;
}

} // namespace

QString NormalizeDefaultClause(const IIBNameRules* database, const QString& text, TIFFieldType type)
{
    // No text means no default, so no keyword is added either.
    if (text.isEmpty())
        return text;
    TIBSourceLexer lexer;
    if (database) {
        lexer.SetSQLDialect(database->SQLDialect());
        lexer.SetFirebird(database->ServerKind() != skInterBase);
    }
    const QString trimmed = text.trimmed();
    // The lexer gets the trimmed text because its start offset is used below to cut the value out
    // of that same string.
    lexer.SetSource(trimmed);
    QString keyword = QStringLiteral("DEFAULT");
    qsizetype valueStart = 0;
    int code = lexer.Next();
    while (code == tokBlank)
        code = lexer.Next();
    // A leading keyword or equals sign is kept as written; without one, the whole text is the
    // value and DEFAULT is put in front. For a numeric type "= 5" stays "= 5" and "5" becomes
    // "DEFAULT 5".
    if (code == tokEquals || code == tokDefault) {
        keyword = lexer.Text();
        while (lexer.Next() == tokBlank) {
        }
        // With nothing after the keyword the start is set to the end of the text, which leaves an
        // empty value.
        valueStart = lexer.Code() == tokEnd ? trimmed.size() : lexer.Start();
    }
    QString value = trimmed.mid(valueStart).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
        value.endsWith(QLatin1Char('\''))) {
        // The literal is reduced to its plain content so that the quoting at the end does not
        // double its quotes twice: 'it''s' becomes it's here and 'it''s' again below.
        value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    if (IsNumericDataType(type))
        return keyword + QLatin1Char(' ') + value;
    const QString upper = value.toUpper();
    if (IsUnquotedDefault(upper))
        return keyword + QLatin1Char(' ') + upper;
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return keyword + QStringLiteral(" '") + quoted + QLatin1Char('\'');
}

QString ByteCountToText(int64_t count)
{
    const QLocale locale;
    auto decimal = [&](double v) {
        // Rounds to two decimals and then drops trailing zeros: 1500000 gives 1.50 and ends as
        // 1.5, while 2000000 gives 2.00 and loses the separator too.
        QString s = locale.toString(std::round(v * 100.0) / 100.0, 'f', 2);
        const QString point = locale.decimalPoint();
        if (s.contains(point)) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(point))
                s.chop(point.size());
        }
        return s;
    };
    // Units are powers of 1000, and plain bytes are used up to 99999.
    if (count < 100000)
        return QString::number(count) + QStringLiteral(" B");
    // Integer division cuts off the remainder, so 199999 bytes show as 199 kB.
    if (count < 1000000)
        return QString::number(count / 1000) + QStringLiteral(" kB");
    if (count < 1000000000)
        return decimal(double(count) / 1e6) + QStringLiteral(" MB");
    return decimal(double(count) / 1e9) + QStringLiteral(" GB");
}

QString ArrayBoundsText(TFIBQuery* query, int dimensions, int lowerColumn, int upperColumn)
{
    if (!query || dimensions <= 0)
        return {};
    QStringList parts;
    for (int i = 0; i < dimensions; ++i) {
        // The caller has already placed the query on the first dimension's row, so Next is called
        // only from the second on. If the rows run out early, the bounds read so far are returned.
        if (i > 0 && !query->Next())
            break;
        const int lower = query->Fields(lowerColumn).AsInteger();
        const int upper = query->Fields(upperColumn).AsInteger();
        // A lower bound of 1 is left out: bounds 1 and 10 give "10", bounds 0 and 5 give "0:5".
        parts.append(lower == 1
                         ? QString::number(upper)
                         : QString::number(lower) + QLatin1Char(':') + QString::number(upper));
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Journal file kinds: 1 and 2 database files, 3 journal files.
QString JournalFileKindText(uint8_t kind)
{
    switch (kind) {
    case 1:
    case 2:
        return QStringLiteral("DATABASE");
    case 3:
        return QStringLiteral("JOURNAL");
    default:
        return {};
    }
}

} // namespace harlock
