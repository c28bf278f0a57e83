/*
 * Turns exported rows into an SQL script in one of seven dialects. BeginExport writes what
 * precedes the rows and caches the quoted table name and column list, which GetDataRow puts into
 * the INSERT statements; EndExport adds the closing of a multi-row statement, the last commit and
 * the footer. A cell passes through FormatCellValue, where ValueText picks the literal by column
 * type. FTransactionOpen links the steps: the commit text clears it, the begin text sets it, and
 * WriteDataRow reads it to start the next transaction. The script type and table name must stay
 * unchanged during an export.
 */
#include "exportkit/Halvane4SQL.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace harlock {

namespace {

const QString kSQL = QStringLiteral("SQL");
const QString kCRLF = QStringLiteral("\r\n");
// This is itself a quoted literal, so an oversized value leaves a readable note in the row and the
// statement keeps its form.
const QString kBlobTooLong = QStringLiteral("'-- BLOB string is too long --'");
constexpr int kMaxVarcharLength = 254;
constexpr int kMySQLMaxVarchar = 2047;
constexpr int kMSMaxNVarchar = 8000;
constexpr int kOraMaxNVarchar2 = 2000;
constexpr int kWideBlobLength = 2000;
constexpr int kIBModernDialect = 3;

// The end of a quoted identifier that starts at from (the open character), or -1 when
// the close is missing. A doubled close stands for one character of the name.
qsizetype quotedEnd(const QString& name, qsizetype from, QChar close)
{
    for (qsizetype i = from + 1; i < name.size(); ++i) {
        if (name[i] != close)
            continue;
        // In "a""b" the pair at positions 2 and 3 is stepped over, and the answer is 5. Taking the
        // first of the pair for the end would cut the name in two.
        if (i + 1 < name.size() && name[i + 1] == close) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

bool isWellQuoted(const QString& part, QChar open, QChar close)
{
    if (part.size() < 2 || part[0] != open)
        return false;
    // The opening quote must close at the very last character. "a"b" fails because its quote
    // closes earlier, and "a"" fails because its last two quotes are a pair and nothing closes the
    // name.
    return quotedEnd(part, 0, close) == part.size() - 1;
}

QString enclose(const QString& part, QChar open, QChar close)
{
    QString inner = part;
    // Doubling the close character keeps the name from ending early: a]b becomes [a]]b]. An open
    // character inside needs no such care.
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

QString quoteString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    // The text is copied only when there is a quote to double, as in O'Brien, which becomes
    // 'O''Brien'. Long texts without one are appended directly.
    if (text.contains(QLatin1Char('\'')))
        out += QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    else
        out += text;
    out += QLatin1Char('\'');
    return out;
}

// isql drops a CR inside a literal: the character is joined in as an expression.
QString quoteIBString(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return quoteString(text);
    QStringList parts;
    // The split drops the CRs and the join puts each back as an expression. "a", CR, "b" gives 'a'
    // || ASCII_CHAR(13) || 'b', and a CR at either end leaves an empty literal '' beside the
    // operator.
    for (const QString& part : text.split(QLatin1Char('\r')))
        parts << quoteString(part);
    return parts.join(QStringLiteral(" || ASCII_CHAR(13) || "));
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A plain identifier: a letter, then letters, digits, "_" and "$".
bool isRegularName(const QString& name)
{
    // isLetter also accepts letters beyond ASCII, hence the second test on the first character.
    if (name.isEmpty() || !(name[0].isLetter() && name[0].unicode() < 128))
        return false;
    for (QChar ch : name) {
        const char16_t c = ch.unicode();
        // The dot passes as well, so a qualified name such as S.T counts as regular and QuoteName
        // leaves it unquoted in dialect 1.
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                        (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString SqlInt64Literal(const QString& number)
{
    // The parser reads the digits before the sign: the smallest 64-bit value (at any
    // scale) would overflow as a literal.
    QString digits = number;
    digits.remove(QLatin1Char('.'));
    // The comparison ignores the point, so the value is caught at any scale; every other text goes
    // back unchanged.
    if (digits != QLatin1String("-9223372036854775808"))
        return number;
    const qsizetype dot = number.indexOf(QLatin1Char('.'));
    // One unit of the last decimal place. For -922337203685477.5808 the point is at 16 and the
    // size is 21, so three zeros are put before the 1: 0.0001.
    const QString unit = dot < 0 ? QStringLiteral("1")
                                 : QStringLiteral("0.") + QString(number.size() - dot - 2, QLatin1Char('0')) +
                                       QLatin1Char('1');
    QString above = number;
    // The final 8 becomes 7, which is one unit nearer zero and fits. Subtracting the unit restores
    // the value: (-922337203685477.5807-0.0001).
    above.back() = QLatin1Char('7');
    return QLatin1Char('(') + above + QLatin1Char('-') + unit + QLatin1Char(')');
}

QString SqlDoubleLiteral(double value)
{
    // An exponent makes the literal a double in every dialect; a plain one would be read
    // as an exact decimal, and beyond 18 digits not at all.
    QString text = HvShortestDouble(value);
    // So 0.5 is written as 0.5e0, while a text that already has an exponent, or stands for an
    // infinity or NaN, is left alone.
    if (!text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral("e0");
    return text;
}

namespace {

// 10^k as the server builds it: one of 1e0, 1e32, ... 1e288 times one of 1e0 ... 1e31.
double serverPowerOfTen(int k)
{
    // k must lie between 0 and 319, where the tables end. For k = 40 the product is 1e32 * 1e8. It
    // may differ in the last bit from the nearest double to 1e40, and that difference is wanted
    // here, so do not replace this with pow or one full table.
    static const double high[] = {1e0, 1e32, 1e64, 1e96, 1e128, 1e160, 1e192, 1e224, 1e256, 1e288};
    static const double low[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
    return high[k / 32] * low[k % 32];
}

// The double Firebird reads from a literal: the digits gathered in a double one by one,
// then divided or multiplied once by the power of ten of the scale. No value when the
// scale is beyond 308, which it refuses.
std::optional<double> firebirdReads(const QByteArray& digits, bool negative, int scale)
{
    // This limit also keeps the index into the power tables in range.
    constexpr int kMaxScale = 308;
    if (scale > kMaxScale || scale < -kMaxScale)
        return std::nullopt;
    // Past 2^53 these steps round, and the server's rounding is what has to be reproduced; a
    // correctly rounding parser would give another answer for long digit strings.
    double v = 0;
    for (const char c : digits)
        v = v * 10. + (c - '0');
    // The sign goes on before scaling, and negating 0.0 gives -0.0, so the sign of a zero
    // survives.
    if (negative)
        v = -v;
    if (scale > 0)
        v /= serverPowerOfTen(scale);
    else if (scale < 0)
        v *= serverPowerOfTen(-scale);
    return v;
}

} // namespace

// Takes the literal apart and repeats the server's arithmetic on it, answering whether exactly
// this value comes out. For 1.25e3 the digits are 125 with two of them after the point, so the
// scale is 2 - 3 = -1 and 125 is multiplied by 10.
bool FirebirdReadsBack(const QString& literal, double value)
{
    const QByteArray text = literal.toLatin1();
    qsizetype at = 0;
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        ++at;
    QByteArray digits;
    int fraction = 0;
    bool point = false;
    // Stops at the exponent mark. A second point or any letter, as in "inf" or "nan", makes the
    // literal unreadable and the answer false.
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        if (text[at] == '.' && !point) {
            point = true;
        } else if (text[at] >= '0' && text[at] <= '9') {
            digits += text[at];
            fraction += point ? 1 : 0;
        } else {
            return false;
        }
    }
    bool ok = true;
    // Without an exponent mark the exponent is 0; a mark with nothing behind it fails the
    // conversion and the literal is refused.
    const int exponent = at < text.size() ? text.mid(at + 1).toInt(&ok) : 0;
    if (!ok || digits.isEmpty())
        return false;
    const std::optional<double> read = firebirdReads(digits, negative, fraction - exponent);
    // Zero and minus zero compare equal, so their signs are compared separately.
    return read && *read == value && std::signbit(*read) == std::signbit(value);
}

QString FirebirdDoubleLiteral(double value)
{
    // Zero and the non-finite values have no digits worth searching and no useful mantissa for the
    // steps below.
    if (!std::isfinite(value) || value == 0)
        return SqlDoubleLiteral(value);
    // The fewest digits whose literal the server reads back to this very double.
    constexpr int kMaxDigits = 17;
    // Seventeen digits identify any double to a correct reader. The two longer forms give the
    // server's own rounding further chances. For 0.1 the first try, 1e-01, already succeeds: 1
    // divided by 10. The strtod test makes sure that an exact reader gets the same value too.
    for (int n = 1; n <= kMaxDigits + 2; ++n) {
        const QByteArray text = QByteArray::number(value, 'e', n - 1); // [-]d.ddde[+-]xx
        if (FirebirdReadsBack(QString::fromLatin1(text), value) &&
            std::strtod(text.constData(), nullptr) == value)
            return QString::fromLatin1(text);
    }
    // Else the value as its binary parts, which the server multiplies exactly.
    int exponent = 0;
    // The mantissa's size lies in [0.5, 1), so scaling by 2^53 gives an integer without a
    // remainder. For 1.0 that would be 0.5 with exponent 1: whole is 2^52 and power is -52.
    const double mantissa = std::frexp(value, &exponent);
    constexpr int kMantissaBits = 53;
    auto whole = int64_t(std::ldexp(mantissa, kMantissaBits));
    int power = exponent - kMantissaBits;
    // A subnormal value: its low bits are zero, and 2^-1074 is the smallest power.
    constexpr int kMinPower = -1074;
    // The smallest subnormal, 2^-1074, arrives with whole = 2^52 and power = -1126. Shifting by 52
    // gives 1 with power -1074, and no set bit is lost.
    if (power < kMinPower) {
        whole >>= kMinPower - power;
        power = kMinPower;
    }
    return QStringLiteral("(%1*power(2e0,%2))").arg(whole).arg(power);
}

// Quotes a dotted name part by part and keeps the parts already quoted: dbo.[My Table] becomes
// [dbo].[My Table]. A dot inside a quoted part does not split it.
QString QuoteDotted(const QString& name, QChar open, QChar close)
{
    if (name.isEmpty())
        return name;
    QStringList parts;
    bool allQuoted = true;
    qsizetype at = 0;
    while (at <= name.size()) {
        qsizetype end = -1;
        bool quoted = false;
        if (at < name.size() && name[at] == open) {
            const qsizetype q = quotedEnd(name, at, close);
            // A quoted part counts only when a dot or the end of the name follows its close.
            // Otherwise it is handled as plain text up to the next dot and enclosed whole, so [a]b
            // becomes [[a]]b].
            if (q > at && (q + 1 == name.size() || name[q + 1] == QLatin1Char('.'))) {
                end = q + 1;
                quoted = true;
            }
        }
        if (!quoted) {
            end = name.indexOf(QLatin1Char('.'), at);
            if (end < 0)
                end = name.size();
            allQuoted = false;
        }
        const QString part = name.mid(at, end - at);
        if (!part.isEmpty())
            parts << (quoted ? part : enclose(part, open, close));
        // Steps over the dot. After the last part this passes name.size() and ends the loop.
        at = end + 1;
    }
    if (allQuoted)
        return name;
    return parts.join(QLatin1Char('.'));
}

THalvane4SQL::THalvane4SQL(QObject* owner) : THalvane4FormatTextSQL(owner)
{
    Formats()->SetExactValues(true);
}

// The null text and the flag behind FormatValues are kept in the formats object and not in this
// class, so a change made there shows here at once.
QString THalvane4SQL::NullValue() const
{
    return Formats()->NULLString();
}

void THalvane4SQL::SetNullValue(const QString& value)
{
    Formats()->SetNULLString(value);
}

bool THalvane4SQL::FormatValues() const
{
    return Formats()->KeepOriginalFormat();
}

void THalvane4SQL::SetFormatValues(bool value)
{
    Formats()->SetKeepOriginalFormat(value);
}

void THalvane4SQL::Loaded()
{
    THalvaneFormats* f = Formats();
    // These replace any null text and separators set before. A grouping or decimal comma inside a
    // number would be read as the border between two values of the INSERT.
    f->SetNULLString(QStringLiteral("null"));
    f->SetThousandSeparator(QChar());
    f->SetDecimalSeparator(QLatin1Char('.'));
    // No float mask: eight decimals would cut values; the exact ones are written.
}

QString THalvane4SQL::GetStatementEnd() const
{
    // The script type is cast to the dialect's id, so both enumerations have to keep the same
    // order.
    return QString::fromLatin1(SqlDialectRules(TSqlDialectId(FScriptType)).StatementEnd);
}

// Asking for this text also marks the transaction as closed, even when the text is empty, so call
// it only where the commit is really written.
QString THalvane4SQL::GetCommitStatement()
{
    FTransactionOpen = false;
    QString text;
    switch (FScriptType) {
    case qstAnsi:
    case qstIB:
        // isql runs any commit statement the user wrote; the default is COMMIT WORK.
        text = FCommitStatement;
        break;
    default:
        text = QString::fromLatin1(SqlDialectRules(TSqlDialectId(FScriptType)).Commit);
        break;
    }
    if (text.isEmpty())
        return text;
    const QString end = GetStatementEnd();
    // A statement may already carry its terminator. Where that is ";", "COMMIT;" stays as it is
    // and "COMMIT" gets one. The test for empty text above has to come first, since back() needs a
    // character.
    if (QString(text.back()) != end)
        text += end;
    return text;
}

QString THalvane4SQL::GetBeginTransactionStatement()
{
    // Set even for a dialect whose begin text is empty; the flag follows the calls and not the
    // output.
    FTransactionOpen = true;
    QString text = QString::fromLatin1(SqlDialectRules(TSqlDialectId(FScriptType)).BeginTransaction);
    if (!text.isEmpty())
        text += GetStatementEnd();
    return text;
}

QString THalvane4SQL::QuoteName(const QString& name) const
{
    const QChar dq = QLatin1Char('"');
    switch (FScriptType) {
    case qstIB:
        if (FIBDialect == kIBModernDialect)
            return QuoteDotted(name, dq, dq);
        // Dialect 1 has no quoted names: a name that is no plain identifier is quoted
        // all the same, so it fails as a statement instead of adding SQL.
        return isRegularName(name) || name.isEmpty() ? name : QuoteDotted(name, dq, dq);
    case qstMS:
        return QuoteDotted(name, QLatin1Char('['), QLatin1Char(']'));
    case qstMy: {
        const QChar bq = QLatin1Char('`');
        // MySQL names are handled as one identifier: a dot does not split them, and a name already
        // in backquotes is not quoted twice.
        if (name.isEmpty() || isWellQuoted(name, bq, bq))
            return name;
        return enclose(name, bq, bq);
    }
    case qstPg: {
        // Only the first dot parts schema from object: s.a.b becomes "s"."a.b". A dot at the very
        // end belongs to the name and starts no object.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const qsizetype paren = name.indexOf(QLatin1Char('('));
        const bool hasSchema = dot >= 0 && (paren < 0 || dot < paren) && dot + 1 < name.size();
        const QString object = dot >= 0 && dot + 1 < name.size() ? name.mid(dot + 1) : name;
        const QString quotedObject =
            object.isEmpty() || isWellQuoted(object, dq, dq) ? object : enclose(object, dq, dq);
        if (!hasSchema)
            return quotedObject;
        const QString schema = name.left(dot);
        const QString quotedSchema =
            isWellQuoted(schema, dq, dq) || schema.isEmpty() ? schema : enclose(schema, dq, dq);
        return quotedSchema + QLatin1Char('.') + quotedObject;
    }
    default:
        return QuoteDotted(name, dq, dq);
    }
}

TFieldType THalvane4SQL::SourceFieldType(const THalvaneColumn& column) const
{
    // Data sets and grids know their real field type. Other sources have only the column type,
    // from which the nearest field type is chosen.
    if (ExportSource() == esDataSet || ExportSource() == esDBGrid)
        return column.FieldType;
    switch (column.ColType) {
    case ectInteger:
        return ftInteger;
    case ectBigint:
        return ftLargeint;
    case ectFloat:
        return ftFloat;
    case ectCurrency:
        return ftCurrency;
    case ectDate:
        return ftDate;
    case ectTime:
        return ftTime;
    case ectDateTime:
        return ftDateTime;
    case ectString:
        // A column marked both blob and memo is taken as a blob.
        return column.IsBlob ? ftBlob : column.IsMemo ? ftMemo : ftString;
    case ectBoolean:
        return ftBoolean;
    case ectNumeric:
        return ftBCD;
    default:
        return ftUnknown;
    }
}

// Lists the type's name in all dialects and picks one by the script type. The order of each row
// must therefore follow the values of THalvaneScriptType, and a new dialect needs an entry in
// every row.
QString THalvane4SQL::GetColumnSQLType(const THalvaneColumn& column) const
{
    const int n = column.Length;
    const bool dialect3 = FIBDialect == kIBModernDialect;
    const auto varchar = [n](int max, const char* other) {
        // A length of 0 or beyond the limit cannot be declared as VARCHAR and gets the other type.
        // A length of 300 gives TEXT for ANSI and BLOB for Oracle, but still VARCHAR(300) for
        // MySQL with its higher limit.
        return n >= 1 && n <= max ? QStringLiteral("VARCHAR(%1)").arg(n) : QString::fromLatin1(other);
    };
    const QString vText = varchar(kMaxVarcharLength, "TEXT");
    const QString vBlob = varchar(kMaxVarcharLength, "BLOB");
    const QString v2047 = varchar(kMySQLMaxVarchar, "TEXT");
    // One row of the type table: ANSI, DB2, IB, MS, MySQL, Oracle, PostgreSQL.
    using TRow = std::array<QString, 7>;
    const TRow strings{vText, vBlob, vBlob, vText, v2047, vBlob, vText};
    // Field types without a case of their own keep the string row.
    TRow row = strings;
    switch (SourceFieldType(column)) {
    case ftSmallint:
        row = {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "NUMBER", "SMALLINT"};
        break;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        row = {"INTEGER", "INTEGER", "INTEGER", "INT", "INTEGER", "NUMBER", "INTEGER"};
        break;
    case ftBoolean:
        row = {"BOOLEAN", "BOOLEAN", "BOOLEAN", "CHAR(1)", "BOOLEAN", "CHAR(1)", "BOOLEAN"};
        break;
    case ftFloat:
        row = {"FLOAT", "FLOAT", "DOUBLE PRECISION", "FLOAT", "DOUBLE", "NUMBER", "DOUBLE PRECISION"};
        break;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        row = {"DOUBLE PRECISION", "NUMERIC(24,4)", "NUMERIC (15,2)", "NUMERIC(15,2)",
               "FLOAT(15,2)", "NUMBER", "NUMERIC(20,4)"};
        break;
    case ftDate:
        row = {"DATE", "DATE", "DATE", "DATETIME", "DATE", "DATE", "DATE"};
        break;
    case ftTime:
        row = {"TIME", "TIME", dialect3 ? "TIME" : "DATE", "DATETIME", "TIME", "TIMESTAMP", "TIME"};
        break;
    case ftDateTime:
    case ftTimeStamp:
        row = {"TIMESTAMP", "TIMESTAMP", dialect3 ? "TIMESTAMP" : "DATE", "DATETIME", "DATETIME",
               "TIMESTAMP", "TIMESTAMP"};
        // MS SQL's TIMESTAMP is a row version that takes no values: the stamp stays DATETIME.
        break;
    case ftBytes:
        row = {"TEXT", "BLOB", "BLOB", QStringLiteral("BINARY(%1)").arg(n), v2047, "BLOB", "BYTEA"};
        break;
    case ftVarBytes:
        row = {"TEXT", "BLOB", "BLOB", QStringLiteral("VARBINARY(%1)").arg(n), v2047, "BLOB", "BYTEA"};
        break;
    case ftBlob:
    case ftOraBlob:
        row = {"TEXT", "BLOB", "BLOB", "IMAGE", "LONGBLOB", "BLOB", "BYTEA"};
        break;
    case ftMemo:
        row = {"TEXT", "CLOB", "BLOB", "TEXT", "LONGBLOB", "CLOB", "TEXT"};
        break;
    case ftGraphic:
        row = {"TEXT", "BLOB", "BLOB", "IMAGE", "LONGBLOB", "BLOB", "TEXT"};
        break;
    case ftFmtMemo:
    case ftOraClob:
        row = {"TEXT", "BLOB", "BLOB", "TEXT", "LONGBLOB", "BLOB", "TEXT"};
        break;
    case ftParadoxOle:
    case ftDBaseOle:
        row = {"TEXT", "BLOB", "BLOB", vText, "LONGBLOB", "BLOB", "BYTEA"};
        break;
    case ftTypedBinary:
    case ftArray:
        row = {"TEXT", "BLOB", vBlob, vText, v2047, "BLOB", "BYTEA"};
        break;
    case ftCursor:
    case ftDataSet:
        row = strings;
        row[qstPg] = QStringLiteral("BYTEA");
        break;
    case ftWideString:
        row = {vText, "BLOB", vBlob,
               n > kMSMaxNVarchar ? QStringLiteral("NTEXT") : QStringLiteral("NVARCHAR(%1)").arg(n),
               v2047,
               n >= 1 && n <= kOraMaxNVarchar2 ? QStringLiteral("NVARCHAR2(%1)").arg(n)
                                               : QStringLiteral("BLOB"),
               "TEXT"};
        break;
    case ftLargeint:
        // Dialect 1 has no BIGINT, so an 18-digit NUMERIC takes its place.
        row = {"BIGINT", "BIGINT", dialect3 ? "BIGINT" : "NUMERIC(18,0)", "BIGINT", "BIGINT", "NUMBER",
               "BIGINT"};
        break;
    case ftADT:
    case ftInterface:
    case ftIDispatch:
        row = strings;
        row[qstPg] = QStringLiteral("TEXT");
        break;
    case ftReference:
        row = strings;
        row[qstPg] = QStringLiteral("INTEGER");
        break;
    case ftVariant:
        row = {"TEXT", "CLOB", "BLOB", "SQL_VARIANT", "LONGBLOB", "CLOB", "TEXT"};
        break;
    case ftGuid:
        row = strings;
        row[qstMS] = QStringLiteral("NCHAR(%1)").arg(n);
        row[qstPg] = QStringLiteral("TEXT");
        break;
    default:
        break;
    }
    return row[size_t(FScriptType)];
}

bool THalvane4SQL::CellIsNull(const THalvaneColumn& column) const
{
    // Only a data set field can tell null from empty. Columns without one count as not null, and
    // an empty string among them is written as ''.
    if (column.Field)
        return column.Field->IsNull();
    return false;
}

QString THalvane4SQL::DateValue(const QString& text, const THalvaneColumn& column)
{
    TSQLTimeStamp stamp;
    bool typed = false;
    // The typed value from the row comes first, because the text has been through the display
    // format and may have lost precision or use another order of day and month.
    if (column.Index >= 0 && column.Index < ExportRow().Count()) {
        const QVariant& data = ExportRow().Items(column.Index)->Data;
        if (data.typeId() == qMetaTypeId<TSQLTimeStamp>()) {
            stamp = data.value<TSQLTimeStamp>();
            typed = true;
        }
    }
    if (!typed)
        typed = TSQLTimeStamp::TryParse(text, stamp);
    // A text that is no date at all is still written, as an ordinary string literal.
    if (!typed)
        return quoteString(text);
    const QDate date = stamp.ToDate();
    const uint32_t ticks = stamp.Time;
    const int seconds = int(ticks / TSQLTimeStamp::TicksPerSecond);
    const int fraction = int(ticks % TSQLTimeStamp::TicksPerSecond);
    const int year = date.year();
    const int month = date.month();
    const int day = date.day();
    // For example, 3723 seconds give 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so 01:02:03.
    const int hour = seconds / 3600;
    const int minute = seconds / 60 % 60;
    const int second = seconds % 60;
    // The longest form is Oracle's TO_DATE call with 54 characters and the closing zero.
    char buffer[64];
    // Oracle gets date and time for all three column types. The fraction is dropped, since a DATE
    // there holds whole seconds.
    if (FScriptType == qstOra) {
        // The time separator is fixed: the pattern beside it reads ":".
        std::snprintf(buffer, sizeof buffer, "TO_DATE('%02d.%02d.%04d %02d:%02d:%02d','dd.mm.yyyy hh24:mi:ss')",
                      day, month, year, hour, minute, second);
        return QString::fromLatin1(buffer);
    }
    char time[24];
    // MS SQL's DATETIME takes no more than three decimals: a fraction of 1234 becomes .123 there
    // and .1234 elsewhere. Below 10 nothing remains after the division, so the decimals are left
    // out.
    if (FScriptType == qstMS && fraction / 10 > 0)
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", hour, minute, second, fraction / 10);
    else if (FScriptType != qstMS && fraction > 0)
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%04d", hour, minute, second, fraction);
    else
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
    // False for a time column in dialect 1, which then falls through to the last form with its
    // date in front.
    const bool bareTime = column.ColType == ectTime && !(FScriptType == qstIB && FIBDialect != kIBModernDialect);
    if (column.ColType == ectDate && FScriptType == qstMS)
        // A bare date is read by the language setting in MS SQL; with the time it is not.
        std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02dT00:00:00'", year, month, day);
    else if (column.ColType == ectDate)
        std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d'", year, month, day);
    else if (bareTime)
        std::snprintf(buffer, sizeof buffer, "'%s'", time);
    else
        // Dialect 1 keeps times in its DATE (a timestamp), which reads no bare time.
        std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d%c%s'", year, month, day,
                      FScriptType == qstMS ? 'T' : ' ', time);
    return QString::fromLatin1(buffer);
}

QString THalvane4SQL::BlobValue(const QString& cellText, const THalvaneColumn& column)
{
    const TFieldType type = SourceFieldType(column);
    // The dialects' BLOB constants take the bytes as the field's 8-bit text.
    QString text = cellText;
    bool binary = false;
    if (column.Index >= 0 && column.Index < ExportRow().Count()) {
        const QVariant& data = ExportRow().Items(column.Index)->Data;
        // Byte arrays of text blob types are not binary here; for them the formatted cell text
        // stays in use.
        binary = data.typeId() == QMetaType::QByteArray && !IsTextBlobFieldType(type);
        if (binary)
            text = QString::fromLatin1(data.toByteArray());
    }
    switch (FScriptType) {
    case qstAnsi:
        // Bytes as the standard's binary string literal: a quoted text would carry
        // control bytes and take the script's character set.
        if (binary)
            return QStringLiteral("X'") + hexText(text.toLatin1()) + QLatin1Char('\'');
        return quoteString(text);
    case qstDB2:
        return BlobToDB2Value(text);
    case qstIB: {
        // Text is quoted and its limit is counted in UTF-8 bytes, so an accented letter counts
        // twice. Other data goes out as hex digits.
        const bool textual = column.IsMemo || IsStringFieldType(type) || type == ftWideMemo;
        if (textual) {
            if (text.toUtf8().size() > kIBMaxTextBytes)
                return kBlobTooLong;
            return quoteIBString(text);
        }
        QByteArray bytes;
        if (column.Index >= 0 && column.Index < ExportRow().Count()) {
            const QVariant& data = ExportRow().Items(column.Index)->Data;
            if (data.typeId() == QMetaType::QByteArray)
                bytes = data.toByteArray();
            else
                bytes = text.toLatin1();
        }
        // The limit applies to the bytes themselves, not to the hex text, which is twice as long.
        if (bytes.size() > kIBMaxBinaryBytes)
            return kBlobTooLong;
        if (bytes.isEmpty())
            return QStringLiteral("''");
        return QStringLiteral("x'") + hexText(bytes) + QLatin1Char('\'');
    }
    case qstMS:
        return type == ftWideMemo ? quoteString(text) : BlobToMSSQLValue(text);
    case qstMy:
        return BlobToHexValue(text);
    case qstOra:
        return BlobToOracleValue(text, type);
    case qstPg:
        return BlobToPostgreSQLValue(text);
    }
    // The script types all return inside the switch; this line serves a value outside the
    // enumeration.
    return quoteString(text);
}

QString THalvane4SQL::ValueText(const QString& text, const THalvaneColumn& column)
{
    // Null is settled before any formatting, as no type below could express it. The configurable
    // null text reaches only ANSI scripts; the other dialects get the keyword.
    if (CellIsNull(column))
        return FScriptType == qstAnsi ? NullValue() : QStringLiteral("null");
    const THalvaneFormats& f = *Formats();
    switch (column.ColType) {
    case ectDate:
    case ectTime:
    case ectDateTime:
        return DateValue(text, column);
    case ectString:
    case ectUnknown: {
        // InterBase memos go on to BlobValue instead, which checks their length and handles CR
        // characters.
        if (column.IsMemo && FScriptType != qstIB)
            return quoteString(text);
        const TFieldType type = SourceFieldType(column);
        // Wide strings longer than 2000 are treated as blobs, the same length at which
        // GetColumnSQLType changes Oracle's column from NVARCHAR2 to BLOB.
        const bool blob = column.IsBlob || column.IsMemo || type == ftBytes || type == ftVarBytes || type == ftBlob ||
                          type == ftGraphic || type == ftParadoxOle || type == ftDBaseOle ||
                          type == ftTypedBinary || type == ftArray || type == ftOraBlob ||
                          type == ftOraClob || (type == ftWideString && column.Length > kWideBlobLength);
        if (blob)
            return BlobValue(text, column);
        return FScriptType == qstIB ? quoteIBString(text) : quoteString(text);
    }
    case ectBoolean: {
        const QString t = text.trimmed();
        // Only "True" or the configured true text counts as true, in any letter case; everything
        // else, empty text included, becomes the false text. Neither is quoted here.
        const bool isTrue = t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
                            t.compare(f.BooleanTrue(), Qt::CaseInsensitive) == 0;
        return isTrue ? f.BooleanTrue() : f.BooleanFalse();
    }
    default: {
        if ((column.ExactValue || f.KeepOriginalFormat()) && column.Index >= 0 &&
            column.Index < ExportRow().Count()) {
            // The stored double is used instead of the cell text, which a format may have rounded.
            // InterBase and ANSI scripts get the literal checked against Firebird's arithmetic.
            const QVariant& data = ExportRow().Items(column.Index)->Data;
            if (data.typeId() == QMetaType::Double)
                return FScriptType == qstIB || FScriptType == qstAnsi ? FirebirdDoubleLiteral(data.toDouble())
                                                                     : SqlDoubleLiteral(data.toDouble());
        }
        QString number = text;
        // Grouping goes before the decimal separator is changed: "1.234,5" becomes "1234,5" and
        // then "1234.5". In the other order the new point would be removed with the grouping
        // points.
        if (!f.ThousandSeparator().isNull())
            number.remove(f.ThousandSeparator());
        if (f.DecimalSeparator() != QLatin1Char('.') && !f.DecimalSeparator().isNull())
            number.replace(f.DecimalSeparator(), QLatin1Char('.'));
        return SqlInt64Literal(number);
    }
    }
}

QString THalvane4SQL::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    // The inherited formatting runs first, since ValueText expects its result. The comma parts the
    // values, and GetDataRow removes the last one.
    return ValueText(THalvane4FormatTextSQL::FormatCellValue(text, column), column) + QLatin1Char(',');
}

void THalvane4SQL::WriteCreateTable()
{
    QString text;
    if (!FTableName.isEmpty()) {
        text = QStringLiteral("CREATE TABLE ") + QuoteName(FTableName) + QLatin1Char('(') + kCRLF;
        for (int i = 0; i < Columns().Count(); ++i) {
            const THalvaneColumn& c = Columns().Items(i);
            text += QStringLiteral("  ") + QuoteName(c.Name) + QStringLiteral("  ") + GetColumnSQLType(c) +
                    QLatin1Char(',') + kCRLF;
        }
        // Three characters go, the comma and the CR LF, so the closing bracket follows the last
        // column directly.
        if (text.endsWith(QLatin1Char(',') + kCRLF))
            text.chop(3);
        text += QStringLiteral(");") + kCRLF;
        // The new table can take rows only after its creation has been committed.
        if (FScriptType == qstIB)
            text += GetCommitStatement() + kCRLF;
    }
    // The handler sees the whole text, commit included, and may replace it. It is called even
    // without a table name, and leaving the text empty suppresses the output.
    if (OnGetTableDefinition)
        OnGetTableDefinition(this, text);
    if (!text.isEmpty()) {
        GetWriter()->WriteLn(text);
        GetWriter()->EmptyLine();
    }
}

void THalvane4SQL::BeginExport()
{
    THalvane4FormatTextSQL::BeginExport();
    // An earlier export with the same object may have left the flag set.
    FTransactionOpen = false;
    THalvaneWriter* w = GetWriter();
    // isql, psql and mysql read no byte-order mark: the first statement would fail.
    // Only the MS SQL tools take UTF-8 by its mark.
    if (FScriptType == qstMS || Encoding() != enUTF8)
        w->WriteSignature();
    for (const QString& line : Header())
        w->WriteLn(line);
    // The transaction starts before CREATE TABLE, so the table and the rows are committed together
    // unless a commit after a number of records comes first.
    if ((FScriptType == qstMS || FScriptType == qstPg) && FCommitAfterScript) {
        w->WriteLn(GetBeginTransactionStatement());
        w->EmptyLine();
    }
    if (FCreateTable)
        WriteCreateTable();
    // This has to follow CREATE TABLE, because the statement names a table that must exist by
    // then.
    if (FIdentityInsert && !FTableName.isEmpty() && FScriptType == qstMS) {
        w->WriteLn(QStringLiteral("SET IDENTITY_INSERT ") + QuoteName(FTableName) + QStringLiteral(" ON") +
                   GetStatementEnd());
        w->EmptyLine();
    }
    // Quoting is done once here, because the same list and table name stand in every INSERT.
    QStringList names;
    for (int i = 0; i < Columns().Count(); ++i)
        names << QuoteName(Columns().Items(i).Name);
    FColumnList = names.join(QLatin1Char(','));
    FQuotedTable = QuoteName(FTableName);
    // The multi-row head comes with the first row: a statement without rows fails.
    FFirstRowDone = false;
}

QString THalvane4SQL::GetDataRow()
{
    QString values = THalvane4FormatTextSQL::GetDataRow();
    if (values.endsWith(QLatin1Char(',')))
        values.chop(1);
    // In this mode each row is a complete statement with its own terminator. Below, a row is only
    // a piece of one statement that EndExport finishes.
    if (!FMultipleInsert) {
        // isql takes another terminator after SET TERM: the user's one stands there too.
        const QString term = FScriptType == qstAnsi || (FScriptType == qstIB && !FStatementTerm.isNull())
                                 ? QString(FStatementTerm)
                                 : GetStatementEnd();
        return QStringLiteral("INSERT INTO ") + FQuotedTable + kCRLF + QStringLiteral("  (") +
               FColumnList + QLatin1Char(')') + kCRLF + QStringLiteral("VALUES(") + values + QLatin1Char(')') +
               term + kCRLF;
    }
    QString row;
    // The separator is written in front of each row except the first, so nobody needs to know in
    // advance which row is the last.
    if (!FFirstRowDone) {
        if (FScriptType == qstOra) {
            row = QStringLiteral("INSERT ALL") + kCRLF;
        } else {
            row = QStringLiteral("INSERT INTO ") + FQuotedTable + kCRLF + QStringLiteral("  (") + FColumnList +
                  QLatin1Char(')') + kCRLF;
            if (FScriptType != qstIB)
                row += QStringLiteral("VALUES") + kCRLF;
        }
    } else {
        if (FScriptType == qstIB)
            row = QStringLiteral(" UNION ALL");
        else if (FScriptType != qstOra)
            row = QStringLiteral(",");
        row += kCRLF;
    }
    // Also tells EndExport that a statement was begun and needs its end.
    FFirstRowDone = true;
    // Oracle repeats the INTO clause for each row of INSERT ALL. InterBase joins one SELECT per
    // row with UNION ALL, reading from RDB$DATABASE because that table has exactly one row.
    if (FScriptType == qstOra)
        row += QStringLiteral("  INTO ") + FQuotedTable + QStringLiteral(" (") + FColumnList +
               QStringLiteral(") VALUES (") + values + QLatin1Char(')');
    else if (FScriptType == qstIB)
        row += QStringLiteral("  SELECT ") + values + QStringLiteral(" FROM RDB$DATABASE");
    else
        row += QStringLiteral("  (") + values + QLatin1Char(')');
    return row;
}

void THalvane4SQL::WriteDataRow()
{
    THalvaneWriter* w = GetWriter();
    // No line end here, as the next row begins with its separator and line break. Returning early
    // also keeps periodic commits out of the unfinished statement.
    if (FMultipleInsert) {
        w->DoWrite(GetDataRow());
        return;
    }
    w->WriteLn(GetDataRow());
    // With a count of 100 a commit follows whenever the record counter is a multiple of 100. The
    // test for a positive count turns this off for 0 and prevents a division by zero.
    if (FCommitRecCount > 0 && RecordCounter() % FCommitRecCount == 0) {
        const QString commit = GetCommitStatement();
        if (!commit.isEmpty()) {
            w->WriteLn(commit);
            w->EmptyLine();
        }
    }
    // Reached with a closed transaction just after a periodic commit. If no more rows come,
    // EndExport commits the empty transaction.
    if ((FScriptType == qstMS || FScriptType == qstPg) && FCommitAfterScript && !FTransactionOpen) {
        w->WriteLn(GetBeginTransactionStatement());
        w->EmptyLine();
    }
}

void THalvane4SQL::EndExport()
{
    // The writer may be absent, but the inherited end of the export has to run in either case.
    if (THalvaneWriter* w = GetWriter()) {
        if (FIdentityInsert && !FTableName.isEmpty() && FScriptType == qstMS) {
            w->WriteLn(QStringLiteral("SET IDENTITY_INSERT ") + QuoteName(FTableName) + QStringLiteral(" OFF") +
                       GetStatementEnd());
            w->EmptyLine();
        }
        // Without rows no statement was started and a lone terminator would be an error. Oracle's
        // INSERT ALL is complete only with a query behind it, here the one-row table DUAL.
        if (FMultipleInsert && FFirstRowDone) {
            if (FScriptType == qstAnsi)
                w->WriteLn(QString(FStatementTerm));
            else if (FScriptType == qstOra)
                w->WriteLn(kCRLF + QStringLiteral("SELECT * FROM DUAL") + GetStatementEnd());
            else
                w->WriteLn(GetStatementEnd());
        }
        if (FCommitAfterScript) {
            const QString commit = GetCommitStatement();
            if (!commit.isEmpty())
                w->WriteLn(commit);
        }
        for (const QString& line : Footer())
            w->WriteLn(line);
    }
    THalvane4FormatTextSQL::EndExport();
}

void THalvane4SQL::SaveTemplate(TQIniFile& ini)
{
    THalvane4FormatTextSQL::SaveTemplate(ini);
    ini.WriteBool(kSQL, QStringLiteral("CommitAfterScript"), FCommitAfterScript);
    ini.WriteBool(kSQL, QStringLiteral("CreateTable"), FCreateTable);
    ini.WriteBool(kSQL, QStringLiteral("IdentityInsert"), FIdentityInsert);
    ini.WriteWideString(kSQL, QStringLiteral("StatementTerm"), QString(FStatementTerm));
    ini.WriteInt(kSQL, QStringLiteral("CommitRecCount"), FCommitRecCount);
    ini.WriteWideString(kSQL, QStringLiteral("CommitStatement"), FCommitStatement);
    ini.WriteWideString(kSQL, QStringLiteral("TableName"), FTableName);
    // The number itself is stored, so reordering the script types would change the meaning of
    // saved templates.
    ini.WriteInt(kSQL, QStringLiteral("CustomScriptType"), int(FScriptType));
    ini.WriteInt(kSQL, QStringLiteral("IBDialect"), FIBDialect);
    ini.WriteBool(kSQL, QStringLiteral("MultipleInsert"), FMultipleInsert);
}

void THalvane4SQL::LoadTemplate(TQIniFile& ini)
{
    THalvane4FormatTextSQL::LoadTemplate(ini);
    // The current value serves as the default here and below, so a key missing from the template
    // leaves its setting as it was.
    FCommitAfterScript = ini.ReadBool(kSQL, QStringLiteral("CommitAfterScript"), FCommitAfterScript);
    FCreateTable = ini.ReadBool(kSQL, QStringLiteral("CreateTable"), FCreateTable);
    FIdentityInsert = ini.ReadBool(kSQL, QStringLiteral("IdentityInsert"), FIdentityInsert);
    const QString term = ini.ReadWideString(kSQL, QStringLiteral("StatementTerm"), QString(FStatementTerm));
    // Only the first character is used, and an empty entry keeps the present terminator.
    if (!term.isEmpty())
        FStatementTerm = term.at(0);
    FCommitRecCount = ini.ReadInt(kSQL, QStringLiteral("CommitRecCount"), FCommitRecCount);
    FCommitStatement = ini.ReadWideString(kSQL, QStringLiteral("CommitStatement"), FCommitStatement);
    FTableName = ini.ReadWideString(kSQL, QStringLiteral("TableName"), FTableName);
    const int type = ini.ReadInt(kSQL, QStringLiteral("CustomScriptType"), int(FScriptType));
    // A number outside the known types is ignored, because the script type later serves as an
    // index into the type rows.
    if (type >= qstAnsi && type <= qstPg)
        FScriptType = THalvaneScriptType(type);
    // Not limited to known dialects: any value other than 3 acts like dialect 1 in this class.
    FIBDialect = ini.ReadInt(kSQL, QStringLiteral("IBDialect"), FIBDialect);
    FMultipleInsert = ini.ReadBool(kSQL, QStringLiteral("MultipleInsert"), FMultipleInsert);
}

} // namespace harlock
