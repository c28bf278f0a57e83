/*
 * Turns one field at a time into SQL text for six database targets: a column type, a quoted name
 * or a value literal. FormatValue is the way in for values: it blanks control characters on
 * request, has FormatFieldValue pick a formatter by target code, then rewrites line breaks for DB2
 * or control characters for MS SQL. A formatter that cannot fit a value leaves a placeholder in
 * its output and throws EConvertToNull, which FormatValue turns into a flag. Column types come
 * from a table of small rules, looked up by field type and target, with fallback rows for types a
 * target does not list.
 */
#include "ddl/TargetDialects.h"

#include "exportkit/Halvane4SQL.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBNames.h"

#include <QBuffer>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace harlock {

namespace {

// The single quotes belong to the text: the placeholder takes the place of a literal in the
// statement, so it has to be a valid string literal itself, and the dashes inside it start no SQL
// comment.
const QString kBinarySkipped = QStringLiteral("'-- Conversion is skipped for binary BLOB data --'");
const QString kOracleLobTooLong = QStringLiteral("'-- !!! LOB value is too long !!! --'");
// The two hex limits count source bytes, not hex digits, and are exclusive: 16335 bytes still pass
// for DB2, 16336 do not. The two text limits below count UTF-16 units and are inclusive, so a text
// of exactly 4000 still passes for Oracle.
constexpr int64_t kDB2HexLimit = 16336;
constexpr int64_t kOracleHexLimit = 4000;
constexpr qsizetype kOracleTextLimit = 4000;
constexpr qsizetype kScriptTextLimit = 65536;

// Integer types and the exact/approximate numerics written without quotes.
bool IsNumericType(int32_t t)
{
    // The range test leans on the order in which the field types are declared. ftFMTBcd is not
    // named here; FormatMySQL, the one caller, has already returned for it before it asks.
    return (t >= ftSmallint && t <= ftBCD) || t == ftAutoInc || t == ftLargeint;
}

bool IsIntegerFieldType(int32_t t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool IsDateTimeType(int32_t t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// The binary field types: bytes, BLOBs and pictures.
bool IsBinaryFieldType(int32_t t)
{
    // Memo types are left out, so FormatMSSQL and FormatPostgreSQL write them as quoted text
    // instead of hex or octal bytes.
    return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftParadoxOle ||
           t == ftDBaseOle || t == ftTypedBinary || t == ftOraBlob;
}

bool IsBlobOrBytes(const TDataScriptField& f)
{
    return IsBlobOrBytesFieldType(f.DataType);
}

QString Sized(const char* name, int32_t size)
{
    return QLatin1String(name) + QLatin1Char('(') + QString::number(size) + QLatin1Char(')');
}

// VARCHAR(Size), or `otherwise` when the size is below `minimum`.
QString VarcharOr(int32_t size, int32_t minimum, const char* otherwise)
{
    return size < minimum ? QLatin1String(otherwise) : Sized("VARCHAR", size);
}

// NUMERIC(p,s) from a known precision, capped at the target's maximum.
QString ExactNumeric(const char* name, const TDataScriptField& f, int32_t maxPrecision,
                     const char* unknown)
{
    if (f.Precision <= 0)
        return QLatin1String(unknown);
    // Size carries the scale here. The scale is clamped to the precision already capped, so the
    // pair stays consistent: with a maximum of 38, precision 40 and scale 2 give (38,2), while
    // precision 5 and scale 8 give (5,5).
    const int32_t precision = std::min(f.Precision, maxPrecision);
    const int32_t scale = std::clamp(f.Size, 0, precision);
    return QLatin1String(name) + QLatin1Char('(') + QString::number(precision) + QLatin1Char(',') +
           QString::number(scale) + QLatin1Char(')');
}

// "#0" for a whole number that fits 64 bits, else the shortest text that reads
// back; exact decimals keep all their digits (trailing zeros of the fraction off).
QString FloatText(const TDataScriptField& f)
{
    if (f.IsDecimal()) {
        QString text = f.Value.value<TFIBDecimal>().toString();
        // Zeros may only go from a fraction: 12.5000 becomes 12.5 and 3.00 becomes 3, but without
        // the test for a point 100 would shrink to 1.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // A negative value that is all zeros, such as -0.00, has been trimmed to -0 by now and is
        // written as a plain 0.
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    const double v = f.AsFloat();
    // The bound is 2 to the power 63, and the strict comparison keeps the cast inside the range of
    // qint64. The isfinite test comes first because casting an infinity or a NaN to an integer is
    // undefined.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2233720368547758e18)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Floating values for InterBase and Firebird: the shortest text the server
// reads back as the same value, never an integer literal (one beyond 64 bits
// is refused, a float's double digits overflow). The server's own reading of a
// double literal is not exact at large scales and refuses scales beyond 308: a
// shortest text it would read otherwise gives way to one it reads exactly.
QString InterBaseFloatText(const TDataScriptField& f)
{
    if (f.IsDecimal())
        return FloatText(f);
    // A float keeps its own type to get a short text. Widened to double first, 0.1 would come out
    // as 0.10000000149011612.
    if (f.Value.metaType().id() == QMetaType::Float)
        return RoundTripFloatText(f.Value);
    const double v =
        f.Value.metaType().id() == QMetaType::Double ? f.Value.toDouble() : f.AsFloat();
    const QString text = RoundTripFloatText(QVariant(v));
    // Zero and non-finite values skip the read-back test and keep the round-trip text;
    // FirebirdDoubleLiteral is only reached with a finite, non-zero value whose shortest text the
    // server would read differently.
    if (!std::isfinite(v) || v == 0 || FirebirdReadsBack(text, v))
        return text;
    return FirebirdDoubleLiteral(v);
}

// Cuts every trailing character up to and including the space, so tabs and line breaks go as well.
// It serves numbers, where none of these can matter; TrimTrailingSpaces is the one for text.
QString TrimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) <= QLatin1Char(' '))
        --n;
    return text.left(n);
}

// Removes spaces alone: a tab or line break at the end is data and stays. A text of nothing but
// spaces becomes empty.
QString TrimTrailingSpaces(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// The width is a minimum and nothing is cut off: 7 at width 2 gives 07, while 12345 at width 4
// stays 12345.
QString Pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Time-only values stand on the base day 1899-12-30.
QDate EffectiveDate(const TFIBTimeStamp& ts)
{
    return ts.Date.isValid() ? ts.Date : QDate(1899, 12, 30);
}

QString IsoDate(const TFIBTimeStamp& ts)
{
    const QDate d = EffectiveDate(ts);
    return Pad(d.year(), 4) + QLatin1Char('-') + Pad(d.month(), 2) + QLatin1Char('-') +
           Pad(d.day(), 2);
}

// MS SQL reads the form without separators, such as 20240305, the same way under every language
// and date order setting, which the form with hyphens does not guarantee for datetime.
QString CompactDate(const TFIBTimeStamp& ts)
{
    const QDate d = EffectiveDate(ts);
    return Pad(d.year(), 4) + Pad(d.month(), 2) + Pad(d.day(), 2);
}

int Hours(const TFIBTimeStamp& ts)
{
    return int(ts.Time / TFIBTimeStamp::TicksPerSecond / 3600);
}

// The hours come as an argument so that FormatOracle can pass a 12-hour value while minutes and
// seconds still come from the time. For 47109 seconds, 47109 / 60 % 60 is 5 and 47109 % 60 is 9,
// giving 13:05:09 with hours 13.
QString Clock(const TFIBTimeStamp& ts, int hours)
{
    const uint32_t secs = ts.Time / TFIBTimeStamp::TicksPerSecond;
    return Pad(hours, 2) + QLatin1Char(':') + Pad(int(secs / 60 % 60), 2) + QLatin1Char(':') +
           Pad(int(secs % 60), 2);
}

int Ticks(const TFIBTimeStamp& ts)
{
    return int(ts.Time % TFIBTimeStamp::TicksPerSecond);
}

// hh:mm:ss, with the four fraction digits when there is a fraction and `fraction`.
QString TimeText(const TFIBTimeStamp& ts, bool fraction)
{
    QString text = Clock(ts, Hours(ts));
    // The padding on the left is what turns the tick count into a fraction: 250 ticks must read
    // .0250, as .250 would be ten times as much.
    if (fraction && Ticks(ts) != 0)
        text += QLatin1Char('.') + Pad(Ticks(ts), 4);
    return text;
}

// hh:mm:ss.zzz (milliseconds, the last digit of the server's precision cut off).
QString TimeTextMs(const TFIBTimeStamp& ts)
{
    // The division truncates instead of rounding, so 9999 ticks give .999 and never carry over
    // into the next second.
    return Clock(ts, Hours(ts)) + QLatin1Char('.') + Pad(Ticks(ts) / 10, 3);
}

// The field holds a date or time value (not a text standing in for one).
bool HasDateValue(const TDataScriptField& f)
{
    // A plain floating number counts as a date value too, since AsTimeStamp is asked for it
    // afterwards. For anything else, such as a string, the formatters quote the text as it stands
    // instead of taking it apart.
    const int id = f.Value.metaType().id();
    return f.IsTimeStamp() || id == QMetaType::Double || id == QMetaType::Float;
}

// The InterBase/Firebird form by field type: a date, a time, or a date with its
// time (the date alone at midnight).
QString NativeDateTimeText(const TDataScriptField& f, bool fraction)
{
    const TFIBTimeStamp ts = f.AsTimeStamp();
    switch (f.DataType) {
    case ftDate:
        return IsoDate(ts);
    case ftTime:
        return TimeText(ts, fraction);
    default:
        // This test has to come before the one for midnight: a value without a date at 00:00:00
        // would otherwise be written as the base day 1899-12-30 instead of as a time.
        if (!ts.Date.isValid())
            return TimeText(ts, fraction);
        if (ts.Time == 0)
            return IsoDate(ts);
        return IsoDate(ts) + QLatin1Char(' ') + TimeText(ts, fraction);
    }
}

// Quotes each part between dots on its own and doubles the closing character inside it: with
// square brackets a]b.c becomes [a]]b].[c]. Empty parts stay empty, so db..t becomes [db]..[t] and
// keeps its omitted owner.
QString QuoteParts(const QString& name, QChar open, QChar close)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    QStringList quoted;
    quoted.reserve(parts.size());
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            quoted.append(part);
            continue;
        }
        QString inner = part;
        inner.replace(close, QString(2, close));
        quoted.append(open + inner + close);
    }
    return quoted.join(QLatin1Char('.'));
}

QString DoubleQuoted(const QString& name)
{
    return QuotedText(name, QLatin1Char('"'));
}

// Kinds other than 2 and 3 mean BLOB. That includes the -1 FormatDB2 starts with, which remains
// when no OnGetLobKind callback is set or the callback leaves it alone.
QString LobKindName(int32_t kind)
{
    switch (kind) {
    case 2:
        return QStringLiteral("CLOB");
    case 3:
        return QStringLiteral("DBCLOB");
    default:
        return QStringLiteral("BLOB");
    }
}

void AppendHex(QString& out, const char* data, qsizetype size)
{
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < size; ++i) {
        // The cast must precede the shift: char may be signed, and a byte such as 0xE4 would then
        // be negative and index before the start of the digits.
        const auto b = static_cast<uint8_t>(data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
}

// Keeps printable ASCII and writes other bytes, the quote and the backslash as two backslashes and
// three octal digits. Two are needed because the text is read twice: the string literal turns them
// into one, then the bytea input reads the octal. Byte 228 gives \\344, from 3 * 64 + 4 * 8 + 4.
void AppendOctal(QString& out, const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<uint8_t>(data[i]);
        if (b >= 32 && b <= 126 && b != '\\' && b != '\'') {
            out += QLatin1Char(char(b));
            continue;
        }
        out += QLatin1String("\\\\");
        out += QLatin1Char(char('0' + (b >> 6)));
        out += QLatin1Char(char('0' + ((b >> 3) & 7)));
        out += QLatin1Char(char('0' + (b & 7)));
    }
}

// Reads from the stream's current position to its end, in pieces of chunk bytes. A limit of 0 or
// less means no limit, and a null stream gives an empty literal of prefix and suffix. Too much
// data gives BlobTooLongText in place of the hex, not an exception; callers compare the result
// with it.
QString HexOfStream(QIODevice* stream, const QString& prefix, const QString& suffix, int64_t limit,
                    qint64 chunk)
{
    if (!stream)
        return prefix + suffix;
    // A device that knows its size is refused before anything is read. A sequential one cannot
    // tell, so the loop below counts the bytes and stops as soon as the limit is reached.
    if (limit > 0 && !stream->isSequential() && stream->size() - stream->pos() >= limit)
        return BlobTooLongText();
    QString out = prefix;
    int64_t total = 0;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = stream->read(buffer.data(), chunk);
        // A read error (-1) ends the loop in the same way as the end of the data, and the literal
        // is closed with what was read so far.
        if (n <= 0)
            break;
        total += n;
        if (limit > 0 && total >= limit)
            return BlobTooLongText();
        AppendHex(out, buffer.constData(), n);
    }
    return out + suffix;
}

QString HexAll(const QByteArray& data)
{
    QString out;
    out.reserve(data.size() * 2);
    AppendHex(out, data.constData(), data.size());
    return out;
}

} // namespace

// Doubles as a signal: FormatDB2 and FormatOracle compare the hex result with this text to notice
// an overrun. It cannot be mistaken for data there, as their hex literals begin with a prefix of
// their own.
QString BlobTooLongText()
{
    return QStringLiteral("'-- BLOB string is too long --'");
}

// Takes a finished literal and moves control characters out of it into CHAR calls: 'a', code 1 and
// b in one literal become 'a' + CHAR(1) + 'b'. Tabs and line breaks normally stay inside. Text
// that is not a quoted literal, such as NULL, a number or 0x bytes, comes back unchanged. Each
// piece repeats the N prefix, so the parts stay wide strings.
QString SplitControlChars(const QString& text)
{
    qsizetype start;
    QString prefix;
    if (text.size() > 3 && text.startsWith(QLatin1String("N'"))) {
        prefix = QStringLiteral("N'");
        start = 2;
    } else if (text.size() > 2 && text.startsWith(QLatin1Char('\''))) {
        prefix = QStringLiteral("'");
        start = 1;
    } else
        return text;
    if (!text.endsWith(QLatin1Char('\'')))
        return text;
    const qsizetype end = text.size() - 1; // the closing quote
    QString result;
    bool cut = false;
    qsizetype pieceStart = start;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        bool split = c < 32 && c != 9 && c != 10 && c != 13;
        // T-SQL takes a backslash directly before a line break as a line continuation and drops
        // both. Moving the break into CHAR separates the two and keeps them. The test i > start
        // keeps the look back inside the content of the literal.
        if (!split && (c == 10 || c == 13) && i > start && text.at(i - 1) == QLatin1Char('\\'))
            split = true;
        if (!split)
            continue;
        if (cut)
            result += QLatin1String(" + ");
        result += prefix + text.mid(pieceStart, i - pieceStart) + QLatin1Char('\'');
        result += QLatin1String(" + CHAR(") + QString::number(int(c)) + QLatin1Char(')');
        cut = true;
        pieceStart = i + 1;
    }
    // Without a cut the piece counter never moved, so the original text is returned and no
    // concatenation is built.
    if (!cut)
        return text;
    // The rest runs to the end of the text and so brings the original closing quote along. When
    // the control character was the last one, this adds an empty literal.
    result += QLatin1String(" + ") + prefix + text.mid(pieceStart);
    return result;
}

QString HexFromString(const QByteArray& data, const QString& prefix, const QString& suffix,
                      int64_t limit)
{
    // The length is known up front, so an oversized value is refused before any text is built. The
    // limit counts bytes, and 0 or less turns the check off.
    if (limit > 0 && data.size() >= limit)
        return BlobTooLongText();
    QString out = prefix;
    out.reserve(prefix.size() + data.size() * 2 + suffix.size());
    AppendHex(out, data.constData(), data.size());
    return out + suffix;
}

QString HexFromStream(QIODevice* stream, const QString& prefix, const QString& suffix,
                      int64_t limit)
{
    return HexOfStream(stream, prefix, suffix, limit, 256);
}

QString OctalEscape(const QByteArray& data)
{
    QString out;
    out.reserve(data.size());
    AppendOctal(out, data.constData(), data.size());
    return out;
}

// Has no size limit, and a null stream gives an empty text. Every byte is escaped independently of
// its neighbours, so the borders between chunks do not show in the result.
QString StreamToOctal(QIODevice* stream)
{
    QString out;
    if (!stream)
        return out;
    QByteArray buffer(2048, Qt::Uninitialized);
    for (;;) {
        const qint64 n = stream->read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        AppendOctal(out, buffer.constData(), n);
    }
    return out;
}

QString EscapeScriptText(const QString& text)
{
    if (text.size() > kScriptTextLimit)
        return BlobTooLongText();
    QString r;
    r.reserve(text.size() + 16);
    // The characters written as escapes, with their escapes.
    static constexpr std::pair<char16_t, const char*> escapes[] = {
        {u'\'', "''"}, {u'"', "\\\""}, {u'\\', "\\\\"}, {26, "\\Z"},
        {10, "\\n"},   {13, "\\r"},    {0, "\\0"},
    };
    // One pass over the source, looking each character up once. Replacing in several passes would
    // escape the backslashes that earlier passes had added: a line break must end as \n, not as
    // \\n.
    for (const QChar c : text) {
        const auto* escape = std::find_if(std::begin(escapes), std::end(escapes),
                                          [c](const auto& e) { return e.first == c.unicode(); });
        if (escape != std::end(escapes))
            r += QLatin1String(escape->second);
        else
            r += c;
    }
    return r;
}

QString QuoteText(const QString& text)
{
    return QuotedText(text, QLatin1Char('\''));
}

// A date, a time or a timestamp of the field type in ISO form and quotes; the time of a
// time field with its fraction when asked, that of a timestamp always.
QString QuotedIsoDateTime(int32_t type, const TFIBTimeStamp& ts, bool timeFraction)
{
    if (type == ftDate)
        return QuoteText(IsoDate(ts));
    if (type == ftTime)
        return QuoteText(TimeText(ts, timeFraction));
    // A timestamp at midnight keeps its 00:00:00 here, unlike in NativeDateTimeText, and one
    // without a valid date gets the base day.
    return QuoteText(IsoDate(ts) + QLatin1Char(' ') + TimeText(ts, true));
}

// The version a script is written for when none is given, by target code.
int64_t DefaultTargetVersion(uint8_t dialect)
{
    // Indexed directly by target code, so the order of the entries must follow the codes. A code
    // beyond the table gives 0.
    static constexpr int64_t versions[] = {
        8020000, // DB2 8.2
        25,      // InterBase 2.5
        9,       // MS SQL 2005
        50018,   // MySQL 5.0.18
        9,       // Oracle 9
        80100,   // PostgreSQL 8.1
    };
    return dialect < std::size(versions) ? versions[dialect] : 0;
}

int64_t TTargetDialect::GetTargetVersion() const
{
    return TargetVersion > 0 ? TargetVersion : DefaultTargetVersion(TargetDialect);
}

QString TTargetDialect::Decode(const QByteArray& raw) const
{
    return DecodeText ? DecodeText(raw) : AnsiToWide(raw);
}

// The GetBlobText callback goes before everything else, the null test included, so it has to cope
// with whatever field it is given. Otherwise bytes of a memo type are converted from the ANSI code
// page, while those of other types are taken as Latin-1, one character for each byte, so that no
// byte is lost.
QString TTargetDialect::BlobText(const TDataScriptField& field) const
{
    if (GetBlobText)
        return GetBlobText(field);
    if (field.IsNull())
        return {};
    if (field.Value.metaType().id() != QMetaType::QByteArray)
        return field.AsString();
    const QByteArray bytes = field.Value.toByteArray();
    return IsMemoFieldType(field.DataType) ? AnsiToWide(bytes) : QString::fromLatin1(bytes);
}

// Identifiers -------------------------------------------------------------------------------

QString TTargetDialect::QuoteIdentifier(const QString& name) const
{
    switch (TargetDialect) {
    // Whether a name is reserved is asked of the IsReservedName callback when there is one. The
    // built-in test needs the SQL dialect, as the set of reserved words depends on it.
    case tdcInterBase: {
        bool reserved;
        if (IsReservedName)
            reserved = IsReservedName(name);
        else {
            TIBNameRules rules;
            rules.FSQLDialect = SQLDialect;
            reserved = IsReservedWord(name, &rules);
        }
        return NormalizeName(name, QuoteReserved, SQLDialect < 3, reserved);
    }
    // A name that begins with a bracket is taken as already quoted and left alone, so quoting
    // twice does no harm.
    case tdcMSSQL:
        if (name.isEmpty() || name.startsWith(QLatin1Char('[')))
            return name;
        return QuoteParts(name, QLatin1Char('['), QLatin1Char(']'));
    case tdcMySQL: {
        if (name.size() >= 2 && name.startsWith(QLatin1Char('`')) &&
            name.endsWith(QLatin1Char('`')))
            return name;
        // Backquotes exist since MySQL 3.23.6, written 32306 in the numbering used for versions
        // here. Older targets get the bare name. Without a given version the default of 50018
        // applies, and names are quoted.
        if (GetTargetVersion() < 32306)
            return name;
        // The name is not split at dots: a.b becomes one identifier in a single pair of
        // backquotes.
        QString inner = name;
        inner.replace(QLatin1Char('`'), QStringLiteral("``"));
        return QLatin1Char('`') + inner + QLatin1Char('`');
    }
    // Only the first dot separates schema and object, so a.b.c becomes "a"."b.c". Each side is
    // checked for quotes by itself: "my".t, with its schema already quoted, becomes "my"."t".
    case tdcPostgreSQL: {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QString schema = dot < 0 ? QString() : name.left(dot);
        QString object = dot < 0 ? name : name.mid(dot + 1);
        if (!object.startsWith(QLatin1Char('"')))
            object = DoubleQuoted(object);
        if (dot < 0)
            return object;
        if (schema.startsWith(QLatin1Char('"')))
            return schema + QLatin1Char('.') + object;
        return DoubleQuoted(schema) + QLatin1Char('.') + object;
    }
    default: // DB2, Oracle and unknown codes
        if (name.isEmpty() || name.startsWith(QLatin1Char('"')))
            return name;
        return QuoteParts(name, QLatin1Char('"'), QLatin1Char('"'));
    }
}

// Column types ------------------------------------------------------------------------------

namespace {

// How a column type is written for one target.
struct TTypeRule {
    enum TKind : uint8_t {
        rkUnlisted,  // the target's rule for a type it does not list
        rkText,      // Name as it stands
        rkSized,     // Name(size)
        rkVarcharOr, // VARCHAR(size), or Name for a size below 1
        rkExact,     // Name(precision,scale) up to the precision High, else Other
        rkDialect3,  // Name in SQL dialect 3, else Other
        rkSizedIn,   // Name(size) for a size from Low to High, else Other (Other(size))
        rkCall,      // Call
    };
    // An empty pair of braces in the tables below yields this default, which sends
    // GetFieldTypeName to the fallback rules.
    TKind Kind = rkUnlisted;
    const char* Name = nullptr;
    const char* Other = nullptr;
    // Both ends are inclusive for rkSizedIn. rkExact reads High alone, as the maximum precision.
    int32_t Low = 0;
    int32_t High = 0;
    bool OtherSized = false;
    QString (*Call)(const TDataScriptField&) = nullptr;
};

// Open ends for a size range: with kNoLow only the upper bound decides, so a size of zero still
// takes the first name.
constexpr int32_t kNoLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kNoHigh = std::numeric_limits<int32_t>::max();

// The one-letter builders keep a table cell down to one short call. Each fills just the fields
// that its kind reads in ApplyTypeRule; the others stay empty.
constexpr TTypeRule T(const char* text)
{
    return {TTypeRule::rkText, text, nullptr, 0, 0, false, nullptr};
}
constexpr TTypeRule S(const char* name)
{
    return {TTypeRule::rkSized, name, nullptr, 0, 0, false, nullptr};
}
// The argument is the name for a missing size, not the usual outcome: V("INTEGER") gives
// VARCHAR(20) for size 20 and INTEGER for size 0.
constexpr TTypeRule V(const char* small)
{
    return {TTypeRule::rkVarcharOr, small, nullptr, 0, 0, false, nullptr};
}
constexpr TTypeRule X(const char* name, int32_t maxPrecision, const char* unknown)
{
    return {TTypeRule::rkExact, name, unknown, 0, maxPrecision, false, nullptr};
}
constexpr TTypeRule D(const char* dialect3, const char* older)
{
    return {TTypeRule::rkDialect3, dialect3, older, 0, 0, false, nullptr};
}
// otherSized passes the size on to the second name as well: with an upper bound of 4000 and CLOB
// as the other name, size 5000 gives CLOB(5000), without it plain CLOB.
constexpr TTypeRule R(const char* name, int32_t low, int32_t high, const char* other,
                      bool otherSized = false)
{
    return {TTypeRule::rkSizedIn, name, other, low, high, otherSized, nullptr};
}
constexpr TTypeRule C(QString (*call)(const TDataScriptField&))
{
    return {TTypeRule::rkCall, nullptr, nullptr, 0, 0, false, call};
}

QString MSSQLStringType(const TDataScriptField& f)
{
    // Sizes 1 to 9 become CHAR, 10 to 8000 VARCHAR; a size of 0 counts as unknown and gives TEXT,
    // like one beyond 8000.
    if (f.Size == 0 || f.Size > 8000)
        return QStringLiteral("TEXT");
    return f.Size < 10 ? Sized("CHAR", f.Size) : Sized("VARCHAR", f.Size);
}

// Relies on PostgreSQL having the highest target code. A new target needs an entry in every array
// sized by this constant: a missing type rule would quietly fall back, but a missing entry in the
// formatters of FormatFieldValue would be a null member pointer.
constexpr int kTargetCount = tdcPostgreSQL + 1;

// The column types by field type, one column per target in the order of the target
// codes: DB2, InterBase, MS SQL, MySQL, Oracle, PostgreSQL.
struct TTypeRow {
    TFieldType Type;
    TTypeRule Rules[kTargetCount];
};
// Rows are searched by type, so their order is free. Empty cells and types without a row, such as
// ftCursor, take kUnlistedTypes: ftBlob becomes BYTEA for PostgreSQL, and ftFixedChar of size 20
// becomes VARCHAR(20) for InterBase.
constexpr TTypeRow kColumnTypes[] = {
    {ftUnknown, {{}, {}, T("INT"), {}, {}, V("INTEGER")}},
    {ftString,
     {R("VARCHAR", kNoLow, 4000, "CLOB", true),
      R("VARCHAR", kNoLow, 32765, "BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET NONE"),
      C(MSSQLStringType), R("VARCHAR", kNoLow, 65532, "TEXT"), R("VARCHAR2", kNoLow, 4000, "CLOB"),
      S("VARCHAR")}},
    {ftSmallint,
     {T("SMALLINT"), T("SMALLINT"), T("SMALLINT"), T("SMALLINT"), T("NUMBER"), T("SMALLINT")}},
    {ftInteger, {T("INTEGER"), T("INTEGER"), T("INT"), T("INTEGER"), T("NUMBER"), T("INTEGER")}},
    {ftWord, {T("INTEGER"), T("INTEGER"), T("INT"), T("INTEGER"), T("NUMBER"), T("INTEGER")}},
    {ftBoolean,
     {T("CHARACTER"), T("INTEGER"), T("CHAR(1)"), T("INTEGER"), T("CHAR"), T("BOOLEAN")}},
    {ftFloat,
     {T("DOUBLE"), T("DOUBLE PRECISION"), T("FLOAT"), T("DOUBLE"), T("NUMBER"),
      T("DOUBLE PRECISION")}},
    {ftCurrency,
     {T("NUMERIC(24,4)"), T("NUMERIC (15,2)"), T("NUMERIC(15,2)"), T("DECIMAL(15,2)"), T("NUMBER"),
      T("NUMERIC(20,4)")}},
    {ftBCD,
     {X("NUMERIC", 31, "NUMERIC(24,4)"), X("NUMERIC", 18, "NUMERIC (15,2)"),
      X("NUMERIC", 38, "NUMERIC(15,2)"), X("DECIMAL", 65, "DECIMAL(15,2)"), T("NUMBER"),
      X("NUMERIC", 1000, "NUMERIC(20,4)")}},
    {ftDate, {T("DATE"), T("DATE"), T("DATETIME"), T("DATE"), T("DATE"), T("DATE")}},
    {ftTime, {T("TIME"), D("TIME", "DATE"), T("DATETIME"), T("TIME"), T("TIMESTAMP"), T("TIME")}},
    {ftDateTime,
     {T("TIMESTAMP"), D("TIMESTAMP", "DATE"), T("DATETIME"), T("DATETIME"), T("TIMESTAMP"),
      T("TIMESTAMP")}},
    {ftBytes, {T("BLOB"), T("BLOB"), S("BINARY"), R("BINARY", 1, kNoHigh, "BLOB"), T("BLOB"), {}}},
    {ftVarBytes,
     {T("BLOB"), T("BLOB"), S("VARBINARY"), R("VARBINARY", 1, kNoHigh, "BLOB"), T("BLOB"), {}}},
    {ftAutoInc, {T("INTEGER"), T("INTEGER"), T("INT"), T("INTEGER"), T("NUMBER"), T("INTEGER")}},
    {ftBlob, {T("BLOB"), T("BLOB"), T("IMAGE"), T("LONGBLOB"), T("BLOB"), {}}},
    {ftMemo, {T("CLOB"), T("BLOB"), T("TEXT"), T("LONGBLOB"), T("CLOB"), T("TEXT")}},
    {ftGraphic, {T("BLOB"), T("BLOB"), T("IMAGE"), T("LONGBLOB"), T("BLOB"), {}}},
    {ftFmtMemo, {T("CLOB"), T("BLOB"), T("TEXT"), T("LONGBLOB"), T("CLOB"), T("TEXT")}},
    {ftParadoxOle, {T("BLOB"), T("BLOB"), {}, T("LONGBLOB"), {}, {}}},
    {ftDBaseOle, {T("BLOB"), T("BLOB"), {}, T("LONGBLOB"), {}, {}}},
    {ftTypedBinary, {T("BLOB"), {}, {}, {}, {}, {}}},
    {ftFixedChar,
     {R("VARCHAR", kNoLow, 4000, "CLOB", true),
      {},
      {},
      {},
      R("VARCHAR2", kNoLow, 4000, "CLOB"),
      S("VARCHAR")}},
    {ftWideString,
     {R("VARCHAR", kNoLow, 4000, "CLOB", true),
      R("VARCHAR", kNoLow, 32765, "BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET NONE"),
      R("NVARCHAR", kNoLow, 4000, "NTEXT"), R("VARCHAR", kNoLow, 65532, "TEXT"),
      R("NVARCHAR2", 1, 4000, "NCLOB"), T("TEXT")}},
    {ftLargeint,
     {T("BIGINT"), D("BIGINT", "NUMERIC(18,0)"), T("BIGINT"), T("BIGINT"), T("NUMBER"),
      T("BIGINT")}},
    {ftADT, {{}, {}, {}, {}, {}, T("TEXT")}},
    {ftArray, {T("BLOB"), {}, {}, {}, {}, {}}},
    {ftReference, {{}, {}, {}, {}, {}, T("INTEGER")}},
    {ftOraBlob, {T("BLOB"), T("BLOB"), T("IMAGE"), T("LONGBLOB"), T("BLOB"), {}}},
    {ftOraClob, {T("BLOB"), T("BLOB"), T("TEXT"), T("LONGBLOB"), T("CLOB"), T("TEXT")}},
    {ftVariant, {T("CLOB"), T("BLOB"), T("SQL_VARIANT"), T("LONGBLOB"), {}, T("TEXT")}},
    {ftInterface, {{}, {}, {}, {}, {}, T("TEXT")}},
    {ftIDispatch, {{}, {}, {}, {}, {}, T("TEXT")}},
    {ftGuid, {{}, {}, S("CHAR"), {}, {}, T("TEXT")}},
    {ftTimeStamp,
     {T("TIMESTAMP"), D("TIMESTAMP", "DATE"), T("DATETIME"), T("DATETIME"), T("TIMESTAMP"),
      T("TIMESTAMP")}},
    {ftFMTBcd,
     {X("NUMERIC", 31, "NUMERIC(24,4)"), X("NUMERIC", 18, "NUMERIC (15,2)"),
      X("NUMERIC", 38, "NUMERIC(15,2)"), X("DECIMAL", 65, "DECIMAL(15,2)"), T("NUMBER"),
      X("NUMERIC", 1000, "NUMERIC(20,4)")}},
    {ftFixedWideChar, {{}, {}, {}, {}, {}, V("INTEGER")}},
    {ftWideMemo,
     {T("CLOB"), T("BLOB"), T("NTEXT"), T("LONGBLOB"), R("NVARCHAR2", 1, 4000, "NCLOB"),
      T("TEXT")}},
};
// The rules for a field type a target does not list, and for a value outside the field
// types.
constexpr TTypeRule kUnlistedTypes[kTargetCount] = {V("INTEGER"), V("INTEGER"), V("INTEGER"),
                                                    V("INTEGER"), V("LONG"),    T("BYTEA")};
// Differs from kUnlistedTypes for PostgreSQL alone, where a value outside the field types goes by
// its size instead of becoming BYTEA.
constexpr TTypeRule kUnknownTypes[kTargetCount] = {V("INTEGER"), V("INTEGER"), V("INTEGER"),
                                                   V("INTEGER"), V("LONG"),    V("INTEGER")};

QString ApplyTypeRule(const TTypeRule& rule, const TDataScriptField& f, int sqlDialect)
{
    const int32_t size = f.Size;
    switch (rule.Kind) {
    case TTypeRule::rkText:
        return QLatin1String(rule.Name);
    case TTypeRule::rkSized:
        return Sized(rule.Name, size);
    case TTypeRule::rkVarcharOr:
        return VarcharOr(size, 1, rule.Name);
    case TTypeRule::rkExact:
        return ExactNumeric(rule.Name, f, rule.High, rule.Other);
    case TTypeRule::rkDialect3:
        return QLatin1String(sqlDialect >= 3 ? rule.Name : rule.Other);
    case TTypeRule::rkSizedIn:
        if (size >= rule.Low && size <= rule.High)
            return Sized(rule.Name, size);
        return rule.OtherSized ? Sized(rule.Other, size) : QString(QLatin1String(rule.Other));
    case TTypeRule::rkCall:
        return rule.Call(f);
    // GetFieldTypeName swaps this kind for a fallback rule before the call, and the fallback
    // tables hold none of it, so the empty result below is not reached from there.
    case TTypeRule::rkUnlisted:
        break;
    }
    return {};
}

} // namespace

QString TTargetDialect::GetFieldTypeName(const TDataScriptField& field) const
{
    // An unknown target code is treated as InterBase, as in FormatFieldValue, which also keeps the
    // index inside the rows.
    const int target = TargetDialect < kTargetCount ? TargetDialect : int(tdcInterBase);
    const TTypeRow* row = nullptr;
    for (const TTypeRow& candidate : kColumnTypes)
        if (candidate.Type == field.DataType)
            row = &candidate;
    const bool known = field.DataType >= ftUnknown && field.DataType <= ftLastFieldType;
    const TTypeRule* rule = row ? &row->Rules[target] : nullptr;
    if (!rule || rule->Kind == TTypeRule::rkUnlisted)
        rule = known ? &kUnlistedTypes[target] : &kUnknownTypes[target];
    return ApplyTypeRule(*rule, field, SQLDialect);
}

// Values ------------------------------------------------------------------------------------

void TTargetDialect::FormatFieldValue(const TDataScriptField& field, QString& text) const
{
    // Null is settled here for all targets, so the formatters can read the value without testing
    // for it.
    if (field.IsNull()) {
        text = QStringLiteral("NULL");
        return;
    }
    using TFormatter = void (TTargetDialect::*)(const TDataScriptField&, QString&) const;
    // The order must match the target codes, as the code is used as the index.
    static constexpr TFormatter formatters[kTargetCount] = {
        &TTargetDialect::FormatDB2,    &TTargetDialect::FormatInterBase,
        &TTargetDialect::FormatMSSQL,  &TTargetDialect::FormatMySQL,
        &TTargetDialect::FormatOracle, &TTargetDialect::FormatPostgreSQL,
    };
    (this->*formatters[TargetDialect < kTargetCount ? TargetDialect : int(tdcInterBase)])(field,
                                                                                          text);
}

QString TTargetDialect::QuoteInterBaseText(const QString& text) const
{
    QString quoted = QuoteText(text);
    // The replacement runs after the quoting, since its own quotes would be doubled otherwise. It
    // closes the literal, adds the carriage return by function and reopens it with the line feed
    // inside, so the carriage return survives a change of the script's line ends.
    if (UseCharFunctions && quoted.contains(QLatin1String("\r\n")))
        quoted.replace(QLatin1String("\r\n"), QLatin1String("'||ASCII_CHAR(13)||'\n"));
    return quoted;
}

void TTargetDialect::FormatInterBase(const TDataScriptField& field, QString& text) const
{
    const int32_t t = field.DataType;
    if (field.IsBlob()) {
        if (t == ftBlob || t == ftMemo || t == ftFmtMemo || t == ftWideMemo) {
            // A wide memo has its own text already.
            const QString blobText =
                t == ftWideMemo && field.Value.metaType().id() == QMetaType::QString
                    ? field.Value.toString()
                    : BlobText(field);
            // ftMemo is exempt from the limit and written at any length; the other text BLOBs stop
            // beyond 65536 characters. The placeholder is assigned before the throw because
            // FormatValue keeps the text it finds in the output.
            if (t != ftMemo && blobText.size() > kScriptTextLimit) {
                text = BlobTooLongText();
                throw EConvertToNull(QStringLiteral("BLOB text is too long"));
            }
            text = QuoteInterBaseText(blobText);
        } else
            text = kBinarySkipped;
        return;
    }
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftBoolean:
    case ftBCD:
        text = field.AsString();
        return;
    case ftFloat:
    case ftCurrency:
        text = InterBaseFloatText(field);
        return;
    case ftBytes:
    case ftVarBytes:
        text = kBinarySkipped;
        return;
    case ftWideString:
        text = QuoteInterBaseText(field.AsString());
        return;
    default:
        break;
    }
    if (IsDateTimeType(t) && HasDateValue(field)) {
        text = QuoteText(NativeDateTimeText(field, true));
        return;
    }
    // Raw bytes still need their character set and go through Decode, which honours the DecodeText
    // callback. Values that are strings already must not be decoded again.
    if (field.Value.metaType().id() == QMetaType::QByteArray)
        text = QuoteInterBaseText(Decode(field.Value.toByteArray()));
    else
        text = QuoteInterBaseText(field.AsString());
}

void TTargetDialect::FormatDB2(const TDataScriptField& field, QString& text) const
{
    const int32_t t = field.DataType;
    if (field.IsBlob()) {
        if (t == ftMemo || t == ftFmtMemo || t == ftWideMemo) {
            text = QuoteText(BlobText(field));
            return;
        }
        int32_t kind = -1;
        if (OnGetLobKind)
            OnGetLobKind(field, kind);
        QByteArray bytes = field.AsBytes();
        // The buffer reads from bytes without owning it, so the array has to be declared first and
        // outlive the buffer. Two bytes 01 FF end up as BLOB(X'01FF').
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        text = HexFromStream(&buffer, LobKindName(kind) + QLatin1String("(X'"),
                             QStringLiteral("')"), kDB2HexLimit);
        if (text == BlobTooLongText())
            throw EConvertToNull(QStringLiteral("BLOB value is too long"));
        return;
    }
    if (IsIntegerFieldType(t) || t == ftBCD || t == ftFMTBcd) {
        text = field.AsString();
        return;
    }
    switch (t) {
    case ftBoolean:
        text = field.AsBoolean() ? QStringLiteral("'Y'") : QStringLiteral("'N'");
        return;
    case ftFloat:
    case ftCurrency:
        text = FloatText(field);
        return;
    case ftBytes:
    case ftVarBytes:
        text = HexFromString(field.AsBytes(), QStringLiteral("(X'"), QStringLiteral("')"),
                             kDB2HexLimit);
        if (text == BlobTooLongText())
            throw EConvertToNull(QStringLiteral("Binary value is too long"));
        return;
    case ftUnknown:
    case ftCursor:
    case ftADT:
    case ftReference:
    case ftDataSet:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
        text = QStringLiteral("NULL");
        return;
    default:
        break;
    }
    // Also relies on the declaration order of the field types: whatever lies outside ftUnknown to
    // ftWideMemo is written as NULL.
    if (t > ftWideMemo || t < ftUnknown) {
        text = QStringLiteral("NULL");
        return;
    }
    if (IsDateTimeType(t) && HasDateValue(field)) {
        const TFIBTimeStamp ts = field.AsTimeStamp();
        // With false a time field loses its fraction, while a timestamp keeps it.
        text = QuotedIsoDateTime(t, ts, false);
        return;
    }
    text = QuoteText(field.AsString());
}

void TTargetDialect::FormatMSSQL(const TDataScriptField& field, QString& text) const
{
    int32_t t = field.DataType;
    bool variantDate = false;
    // A variant has no type of its own, so one is chosen from the value it holds and the rest of
    // the method treats the field as that type. Whatever matches no case is written as wide text.
    if (t == ftVariant) {
        const int id = field.Value.metaType().id();
        if (field.IsTimeStamp()) {
            t = field.AsTimeStamp().Date.isValid() ? ftDateTime : ftTime;
            variantDate = true;
        } else if (id == QMetaType::Bool)
            t = ftBoolean;
        else if (id == QMetaType::Double || id == QMetaType::Float || field.IsDecimal())
            t = ftFloat;
        else if (id == QMetaType::QByteArray)
            t = ftVarBytes;
        else if (id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
                 id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort)
            t = ftLargeint;
        else
            t = ftWideString;
    }
    // Numbers as they stand, without trailing blanks: every number type takes the
    // ftInteger case.
    const bool number = IsIntegerFieldType(t) || t == ftFloat || t == ftBCD || t == ftFMTBcd;
    switch (number ? int32_t(ftInteger) : t) {
    case ftCurrency:
        text = FloatText(field);
        break;
    case ftInteger:
        text = TrimRight(field.AsString());
        break;
    case ftBoolean:
        text = field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case ftCursor:
    case ftADT:
    case ftReference:
    case ftDataSet:
    case ftInterface:
    case ftIDispatch:
        text = QStringLiteral("0x") + HexAll(field.AsBytes());
        break;
    default:
        if (IsBinaryFieldType(t)) {
            text = QStringLiteral("0x") + HexAll(field.AsBytes());
            break;
        }
        if (IsDateTimeType(t) && HasDateValue(field)) {
            const TFIBTimeStamp ts = field.AsTimeStamp();
            if (t == ftDate)
                text = CompactDate(ts);
            else if (t == ftTime)
                text = TimeTextMs(ts);
            else if (ts.Time == 0)
                text = CompactDate(ts);
            else {
                // Milliseconds are written only when they are not zero. 13:05:09 with 1234 ticks
                // on 5 March 2024 gives 20240305 13:05:09.123; fewer than 10 ticks leave no
                // fraction at all.
                text = CompactDate(ts) + QLatin1Char(' ') + Clock(ts, Hours(ts));
                if (Ticks(ts) / 10 != 0)
                    text += QLatin1Char('.') + Pad(Ticks(ts) / 10, 3);
            }
            text = QuoteText(text);
            break;
        }
        QString value = field.IsBlob() ? BlobText(field) : field.AsString();
        // CHAR padding goes; other strings keep their trailing blanks.
        if (t == ftFixedChar || t == ftFixedWideChar)
            value = TrimTrailingSpaces(value);
        // The N prefix keeps characters outside the database's code page. SplitControlChars
        // recognises it and repeats it for every piece.
        text = QLatin1Char('N') + QuoteText(value);
        break;
    }
    // A bare quoted date would be stored in a SQL_VARIANT column as a character string; the cast
    // gives the stored value its date type.
    if (variantDate)
        text = QLatin1String("CAST(") + text + QLatin1String(" AS datetime)");
}

void TTargetDialect::FormatMySQL(const TDataScriptField& field, QString& text) const
{
    const int32_t t = field.DataType;
    // Wide text is handled before the test for bytes, so that it is escaped as a string and cannot
    // end up as hex.
    if (t == ftWideString || t == ftWideMemo) {
        text = EscapeSqlString(t == ftWideMemo ? BlobText(field) : field.AsString(), true);
        return;
    }
    if (IsBlobOrBytes(field)) {
        const QByteArray bytes = field.AsBytes();
        // MySQL does not accept 0x without digits as a literal, so an empty value is written as an
        // empty string.
        text = bytes.isEmpty() ? QStringLiteral("''") : QStringLiteral("0x") + HexAll(bytes);
        return;
    }
    switch (t) {
    case ftFloat:
    case ftCurrency:
        text = FloatText(field);
        return;
    case ftFMTBcd:
        text = field.AsString();
        return;
    default:
        break;
    }
    // Times go out in whole seconds here, the fraction being switched off.
    if (IsDateTimeType(t) && HasDateValue(field))
        text = NativeDateTimeText(field, false);
    else
        text = field.AsString();
    if (!IsNumericType(t))
        text = EscapeSqlString(text, true);
}

void TTargetDialect::FormatOracle(const TDataScriptField& field, QString& text) const
{
    const int32_t t = field.DataType;
    if (IsIntegerFieldType(t) || t == ftFMTBcd) {
        text = field.AsString();
        return;
    }
    if (t == ftFloat || t == ftCurrency || t == ftBCD) {
        text = FloatText(field);
        return;
    }
    switch (t) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftWideMemo:
    case ftFixedWideChar:
    case ftOraClob: {
        const QString value = field.IsBlob() ? BlobText(field) : field.AsString();
        // The placeholder is set before the throw, so it stays in the output that FormatValue
        // returns.
        if (value.size() > kOracleTextLimit) {
            text = kOracleLobTooLong;
            throw EConvertToNull(QStringLiteral("LOB value is too long"));
        }
        text = t == ftOraClob ? QLatin1String("TO_CLOB(") + QuoteText(value) + QLatin1Char(')')
                              : QuoteText(value);
        return;
    }
    case ftBoolean:
        text = field.AsBoolean() ? QStringLiteral("'Y'") : QStringLiteral("'N'");
        return;
    default:
        break;
    }
    if (IsDateTimeType(t) && HasDateValue(field)) {
        const TFIBTimeStamp ts = field.AsTimeStamp();
        const QDate d = EffectiveDate(ts);
        const QString date = Pad(d.day(), 2) + QLatin1Char('-') + Pad(d.month(), 2) +
                             QLatin1Char('-') + Pad(d.year(), 4);
        if (t == ftDate) {
            text = QLatin1String("TO_DATE('") + date + QLatin1String("','DD-MM-YYYY')");
            return;
        }
        const int hours = Hours(ts);
        // The 12-hour clock has no hour 0: hours 0 and 12 are both written as 12, and 13 as 01,
        // with AM or PM telling them apart. Half past midnight on 5 March 2024 gives
        // TO_DATE('05-03-2024 12:30:00 AM','DD-MM-YYYY HH:MI:SS AM').
        QString clock = Clock(ts, hours % 12 == 0 ? 12 : hours % 12);
        QString format = QStringLiteral("HH:MI:SS");
        // The column is a TIMESTAMP: a fraction goes through TO_TIMESTAMP.
        const bool fraction = Ticks(ts) != 0;
        // TO_DATE has no format element for fractions of a second, hence the change of function.
        // FF4 matches the four digits appended to the clock.
        if (fraction) {
            clock += QLatin1Char('.') + Pad(Ticks(ts), 4);
            format += QLatin1String(".FF4");
        }
        clock += hours < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
        // The mask says AM for afternoon times too: Oracle takes AM and PM in a mask as the same
        // element and reads the real one from the value.
        format += QLatin1String(" AM");
        const QString function =
            fraction ? QStringLiteral("TO_TIMESTAMP('") : QStringLiteral("TO_DATE('");
        if (t == ftTime)
            text = function + clock + QLatin1String("','") + format + QLatin1String("')");
        else
            text = function + date + QLatin1Char(' ') + clock + QLatin1String("','DD-MM-YYYY ") +
                   format + QLatin1String("')");
        return;
    }
    if (IsBlobOrBytes(field)) {
        text = HexFromString(field.AsBytes(), QStringLiteral("HEXTORAW('"), QStringLiteral("')"),
                             kOracleHexLimit);
        if (text == BlobTooLongText())
            throw EConvertToNull(QStringLiteral("Binary value is too long"));
        return;
    }
    text = QuoteText(field.AsString());
}

void TTargetDialect::FormatPostgreSQL(const TDataScriptField& field, QString& text) const
{
    const int32_t t = field.DataType;
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftAutoInc:
    case ftLargeint:
        text = field.AsString();
        return;
    case ftCurrency:
        // Quoted although it is a number: PostgreSQL gives an untyped literal the type of its
        // column, so the decimal digits reach a NUMERIC column unchanged.
        text = QuoteText(FloatText(field));
        return;
    case ftBCD:
    case ftFMTBcd:
        text = QuoteText(field.AsString());
        return;
    default:
        break;
    }
    if (IsBinaryFieldType(t)) {
        // Escape-string syntax reads the same whatever standard_conforming_strings says.
        QByteArray bytes = field.AsBytes();
        // The buffer reads straight from the local array, which therefore has to live until
        // StreamToOctal has finished.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        text = QLatin1String("E'") + StreamToOctal(&buffer) + QLatin1Char('\'');
        return;
    }
    if (IsDateTimeType(t)) {
        if (DatesAsText || !HasDateValue(field)) {
            text = QuoteText(field.AsString());
            return;
        }
        const TFIBTimeStamp ts = field.AsTimeStamp();
        text = QuotedIsoDateTime(t, ts, true);
        return;
    }
    const QString value = field.IsBlob() ? BlobText(field) : field.AsString();
    switch (t) {
    case ftUnknown:
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftADT:
    case ftArray:
    case ftOraClob:
    case ftGuid:
    case ftFixedWideChar:
    case ftWideMemo:
        text = QuoteText(value);
        return;
    // The remaining types, ftBoolean among them, are written bare, without quotes around the
    // value.
    default:
        text = value;
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return;
    }
}

// Sets nullConverted to true when a value was replaced and never back to false, so the caller has
// to initialise it and may use one flag for a whole row.
QString TTargetDialect::FormatValue(const TDataScriptField& field, bool& nullConverted) const
{
    const int32_t t = field.DataType;
    // Blanked in the value itself, so that no target splits them out first.
    const bool blankControls =
        ReplaceControlChars && (t == ftString || t == ftFixedChar) && !field.IsNull();
    TDataScriptField blanked;
    if (blankControls) {
        // Works on a copy, so the caller's field keeps its original value.
        blanked = field;
        if (field.Value.metaType().id() == QMetaType::QByteArray) {
            QByteArray bytes = field.Value.toByteArray();
            // All codes below 32 become spaces, tabs and line breaks included. The unsigned cast
            // matters: where char is signed, bytes from 128 up would count as negative and
            // national letters would be blanked too.
            for (char& c : bytes)
                if (uint8_t(c) < 32)
                    c = ' ';
            blanked.Value = bytes;
        } else {
            QString value = field.AsString();
            for (QChar& c : value)
                if (c.unicode() < 32)
                    c = QLatin1Char(' ');
            blanked.Value = value;
        }
    }
    QString text;
    // What a formatter assigned before it threw remains in text, which is how the placeholders for
    // oversized values get into the script.
    try {
        FormatFieldValue(blankControls ? blanked : field, text);
    } catch (const EConvertToNull&) {
        nullConverted = true;
    } catch (const Exception&) {
    }
    // Has to follow the formatting, as the inserted quotes close and reopen the literal and must
    // not be doubled. A value of a, a CR LF pair and b becomes 'a'||CHR(13)||CHR(10)||'b'.
    if (TargetDialect == tdcDB2) {
        if (text.contains(QLatin1String("\r\n")))
            text.replace(QLatin1String("\r\n"), QLatin1String("'||CHR(13)||CHR(10)||'"));
        else
            text.replace(QLatin1Char('\n'), QLatin1String("'||CHR(10)||'"));
    }
    // A blanked value has no control characters left to split out. Memo and wide texts are never
    // blanked, so they are still split when ReplaceControlChars is on.
    if (!blankControls && TargetDialect == tdcMSSQL &&
        (t == ftString || t == ftMemo || t == ftFixedChar || t == ftWideString || t == ftWideMemo))
        text = SplitControlChars(text);
    return text;
}

void TTargetDialect::WriteRecordExtras(const QList<TDataScriptField>& row, const QString& tableName,
                                       bool columnListGiven,
                                       const std::function<void()>& flushValues,
                                       QString& blockText) const
{
    // In its default mode MySQL answers a 0 inserted into an AUTO_INCREMENT column with the next
    // number. The UPDATE built here puts the 0 back afterwards; other targets get nothing.
    if (TargetDialect != tdcMySQL)
        return;
    const TDataScriptField* zero = nullptr;
    // The search stops at the first match, which is enough because a MySQL table can have only one
    // AUTO_INCREMENT column. Null is skipped, since there a generated number is expected.
    for (const TDataScriptField& f : row)
        if (f.DataType == ftAutoInc && !f.IsNull() && f.AsFloat() == 0) {
            zero = &f;
            break;
        }
    if (!zero)
        return;
    // Rows still being collected for an INSERT have to be written first: the UPDATE finds its row
    // through LAST_INSERT_ID() and must come after the insert in the script.
    if (columnListGiven && flushValues)
        flushValues();
    // The quoted column serves in both places, giving for example UPDATE `t` SET `id`=0 WHERE
    // `id`=LAST_INSERT_ID();
    const QString column = QuoteIdentifier(zero->FieldName);
    blockText += QLatin1String("UPDATE ") + QuoteIdentifier(tableName) + QLatin1String(" SET ") +
                 column + QLatin1String("=0 WHERE ") + column +
                 QLatin1String("=LAST_INSERT_ID();") + QLatin1String("\r\n");
}

} // namespace harlock
