#include "ddl/TargetDialects.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBNames.h"

#include <QBuffer>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

const QString kBinarySkipped = QStringLiteral("'-- Conversion is skipped for binary BLOB data --'");
const QString kOracleLobTooLong = QStringLiteral("'-- !!! LOB value is too long !!! --'");
constexpr int64_t kDB2HexLimit = 16336;
constexpr int64_t kOracleHexLimit = 4000;
constexpr qsizetype kOracleTextLimit = 4000;
constexpr qsizetype kScriptTextLimit = 65536;

// Integer types and the exact/approximate numerics written without quotes.
bool IsNumericType(int32_t t)
{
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
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    const double v = f.AsFloat();
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2233720368547758e18)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Floating values for InterBase and Firebird: the shortest text the server
// reads back as the same value, never an integer literal (one beyond 64 bits
// is refused, a float's double digits overflow).
QString InterBaseFloatText(const TDataScriptField& f)
{
    if (f.IsDecimal())
        return FloatText(f);
    const int id = f.Value.metaType().id();
    return RoundTripFloatText(id == QMetaType::Float || id == QMetaType::Double
                                  ? f.Value
                                  : QVariant(f.AsFloat()));
}

QString TrimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) <= QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString TrimTrailingSpaces(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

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

QString CompactDate(const TFIBTimeStamp& ts)
{
    const QDate d = EffectiveDate(ts);
    return Pad(d.year(), 4) + Pad(d.month(), 2) + Pad(d.day(), 2);
}

int Hours(const TFIBTimeStamp& ts)
{
    return int(ts.Time / TFIBTimeStamp::TicksPerSecond / 3600);
}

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
    if (fraction && Ticks(ts) != 0)
        text += QLatin1Char('.') + Pad(Ticks(ts), 4);
    return text;
}

// hh:mm:ss.zzz (milliseconds, the last digit of the server's precision cut off).
QString TimeTextMs(const TFIBTimeStamp& ts)
{
    return Clock(ts, Hours(ts)) + QLatin1Char('.') + Pad(Ticks(ts) / 10, 3);
}

// The field holds a date or time value (not a text standing in for one).
bool HasDateValue(const TDataScriptField& f)
{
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
        if (!ts.Date.isValid())
            return TimeText(ts, fraction);
        if (ts.Time == 0)
            return IsoDate(ts);
        return IsoDate(ts) + QLatin1Char(' ') + TimeText(ts, fraction);
    }
}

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
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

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
        const auto b = static_cast<uint8_t>(data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
}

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

QString HexOfStream(QIODevice* stream, const QString& prefix, const QString& suffix, int64_t limit,
                    qint64 chunk)
{
    if (!stream)
        return prefix + suffix;
    if (limit > 0 && !stream->isSequential() && stream->size() - stream->pos() >= limit)
        return BlobTooLongText();
    QString out = prefix;
    int64_t total = 0;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = stream->read(buffer.data(), chunk);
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

QString BlobTooLongText()
{
    return QStringLiteral("'-- BLOB string is too long --'");
}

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
    if (!cut)
        return text;
    result += QLatin1String(" + ") + prefix + text.mid(pieceStart);
    return result;
}

QString HexFromString(const QByteArray& data, const QString& prefix, const QString& suffix,
                      int64_t limit)
{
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
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\'':
            r += QLatin1String("''");
            break;
        case '"':
            r += QLatin1String("\\\"");
            break;
        case '\\':
            r += QLatin1String("\\\\");
            break;
        case 26:
            r += QLatin1String("\\Z");
            break;
        case 10:
            r += QLatin1String("\\n");
            break;
        case 13:
            r += QLatin1String("\\r");
            break;
        case 0:
            r += QLatin1String("\\0");
            break;
        default:
            r += c;
        }
    }
    return r;
}

QString QuoteText(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

int64_t DefaultTargetVersion(uint8_t dialect)
{
    switch (dialect) {
    case tdcDB2:
        return 8020000;
    case tdcInterBase:
        return 25; // 2.5
    case tdcMSSQL:
        return 9;
    case tdcMySQL:
        return 50018;
    case tdcOracle:
        return 9;
    case tdcPostgreSQL:
        return 80100;
    default:
        return 0;
    }
}

int64_t TTargetDialect::GetTargetVersion() const
{
    return TargetVersion > 0 ? TargetVersion : DefaultTargetVersion(TargetDialect);
}

QString TTargetDialect::Decode(const QByteArray& raw) const
{
    return DecodeText ? DecodeText(raw) : AnsiToWide(raw);
}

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
    case tdcMSSQL:
        if (name.isEmpty() || name.startsWith(QLatin1Char('[')))
            return name;
        return QuoteParts(name, QLatin1Char('['), QLatin1Char(']'));
    case tdcMySQL: {
        if (name.size() >= 2 && name.startsWith(QLatin1Char('`')) &&
            name.endsWith(QLatin1Char('`')))
            return name;
        if (GetTargetVersion() < 32306)
            return name;
        QString inner = name;
        inner.replace(QLatin1Char('`'), QStringLiteral("``"));
        return QLatin1Char('`') + inner + QLatin1Char('`');
    }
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

QString DB2Type(const TDataScriptField& f)
{
    const int32_t size = f.Size;
    switch (f.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return size <= 4000 ? Sized("VARCHAR", size) : Sized("CLOB", size);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QStringLiteral("INTEGER");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftBoolean:
        return QStringLiteral("CHARACTER");
    case ftFloat:
        return QStringLiteral("DOUBLE");
    case ftCurrency:
        return QStringLiteral("NUMERIC(24,4)");
    case ftBCD:
    case ftFMTBcd:
        return ExactNumeric("NUMERIC", f, 31, "NUMERIC(24,4)");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("TIMESTAMP");
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftOraClob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftArray:
        return QStringLiteral("BLOB");
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftVariant:
        return QStringLiteral("CLOB");
    default:
        return VarcharOr(size, 1, "INTEGER");
    }
}

QString InterBaseType(const TDataScriptField& f, int sqlDialect)
{
    const int32_t size = f.Size;
    const bool dialect3 = sqlDialect >= 3;
    switch (f.DataType) {
    case ftString:
    case ftWideString:
        if (size > 32765)
            return QStringLiteral("BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET NONE");
        return Sized("VARCHAR", size);
    case ftFixedChar:
        return VarcharOr(size, 1, "INTEGER");
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftBoolean:
        return QStringLiteral("INTEGER");
    case ftLargeint:
        return dialect3 ? QStringLiteral("BIGINT") : QStringLiteral("NUMERIC(18,0)");
    case ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case ftCurrency:
        return QStringLiteral("NUMERIC (15,2)");
    case ftBCD:
    case ftFMTBcd:
        return ExactNumeric("NUMERIC", f, 18, "NUMERIC (15,2)");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return dialect3 ? QStringLiteral("TIME") : QStringLiteral("DATE");
    case ftDateTime:
    case ftTimeStamp:
        return dialect3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftVariant:
        return QStringLiteral("BLOB");
    default:
        return VarcharOr(size, 1, "INTEGER");
    }
}

QString MSSQLType(const TDataScriptField& f)
{
    const int32_t size = f.Size;
    switch (f.DataType) {
    case ftString:
        if (size == 0 || size > 8000)
            return QStringLiteral("TEXT");
        return size < 10 ? Sized("CHAR", size) : Sized("VARCHAR", size);
    case ftFixedChar:
        return VarcharOr(size, 1, "INTEGER");
    case ftWideString:
        return size <= 4000 ? Sized("NVARCHAR", size) : QStringLiteral("NTEXT");
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftUnknown:
        return QStringLiteral("INT");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftBoolean:
        return QStringLiteral("CHAR(1)");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftCurrency:
        return QStringLiteral("NUMERIC(15,2)");
    case ftBCD:
    case ftFMTBcd:
        return ExactNumeric("NUMERIC", f, 38, "NUMERIC(15,2)");
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("DATETIME");
    case ftBytes:
        return Sized("BINARY", size);
    case ftVarBytes:
        return Sized("VARBINARY", size);
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
        return QStringLiteral("IMAGE");
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return QStringLiteral("TEXT");
    case ftWideMemo:
        return QStringLiteral("NTEXT");
    case ftGuid:
        return Sized("CHAR", size);
    case ftVariant:
        return QStringLiteral("SQL_VARIANT");
    default:
        return VarcharOr(size, 1, "INTEGER");
    }
}

QString MySQLType(const TDataScriptField& f)
{
    const int32_t size = f.Size;
    switch (f.DataType) {
    case ftString:
    case ftWideString:
        return size > 65532 ? QStringLiteral("TEXT") : Sized("VARCHAR", size);
    case ftFixedChar:
        return VarcharOr(size, 1, "INTEGER");
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftBoolean:
        return QStringLiteral("INTEGER");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftFloat:
        return QStringLiteral("DOUBLE");
    case ftCurrency:
        return QStringLiteral("DECIMAL(15,2)");
    case ftBCD:
    case ftFMTBcd:
        return ExactNumeric("DECIMAL", f, 65, "DECIMAL(15,2)");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("DATETIME");
    case ftBytes:
        return size < 1 ? QStringLiteral("BLOB") : Sized("BINARY", size);
    case ftVarBytes:
        return size < 1 ? QStringLiteral("BLOB") : Sized("VARBINARY", size);
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftVariant:
        return QStringLiteral("LONGBLOB");
    default:
        return VarcharOr(size, 1, "INTEGER");
    }
}

QString OracleType(const TDataScriptField& f)
{
    const int32_t size = f.Size;
    switch (f.DataType) {
    case ftString:
    case ftFixedChar:
        return size > 4000 ? QStringLiteral("CLOB") : Sized("VARCHAR2", size);
    case ftWideString:
    case ftWideMemo:
        return size > 0 && size <= 4000 ? Sized("NVARCHAR2", size) : QStringLiteral("NCLOB");
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return QStringLiteral("NUMBER");
    case ftBoolean:
        return QStringLiteral("CHAR");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("TIMESTAMP");
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
        return QStringLiteral("BLOB");
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return QStringLiteral("CLOB");
    case ftGuid:
    default:
        return VarcharOr(size, 1, "LONG");
    }
}

QString PostgreSQLType(const TDataScriptField& f)
{
    const int32_t size = f.Size;
    switch (f.DataType) {
    case ftString:
    case ftFixedChar:
        return Sized("VARCHAR", size);
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
    case ftGuid:
    case ftADT:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
        return QStringLiteral("TEXT");
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftReference:
        return QStringLiteral("INTEGER");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case ftCurrency:
        return QStringLiteral("NUMERIC(20,4)");
    case ftBCD:
    case ftFMTBcd:
        return ExactNumeric("NUMERIC", f, 1000, "NUMERIC(20,4)");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("TIMESTAMP");
    case ftUnknown:
    case ftFixedWideChar:
        return VarcharOr(size, 1, "INTEGER");
    default:
        if (f.DataType < ftUnknown || f.DataType > ftWideMemo)
            return VarcharOr(size, 1, "INTEGER");
        return QStringLiteral("BYTEA");
    }
}

} // namespace

QString TTargetDialect::GetFieldTypeName(const TDataScriptField& field) const
{
    switch (TargetDialect) {
    case tdcDB2:
        return DB2Type(field);
    case tdcMSSQL:
        return MSSQLType(field);
    case tdcMySQL:
        return MySQLType(field);
    case tdcOracle:
        return OracleType(field);
    case tdcPostgreSQL:
        return PostgreSQLType(field);
    default:
        return InterBaseType(field, SQLDialect);
    }
}

// Values ------------------------------------------------------------------------------------

void TTargetDialect::FormatFieldValue(const TDataScriptField& field, QString& text) const
{
    if (field.IsNull()) {
        text = QStringLiteral("NULL");
        return;
    }
    switch (TargetDialect) {
    case tdcDB2:
        FormatDB2(field, text);
        break;
    case tdcMSSQL:
        FormatMSSQL(field, text);
        break;
    case tdcMySQL:
        FormatMySQL(field, text);
        break;
    case tdcOracle:
        FormatOracle(field, text);
        break;
    case tdcPostgreSQL:
        FormatPostgreSQL(field, text);
        break;
    default:
        FormatInterBase(field, text);
        break;
    }
}

QString TTargetDialect::QuoteInterBaseText(const QString& text) const
{
    QString quoted = QuoteText(text);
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
    if (t > ftWideMemo || t < ftUnknown) {
        text = QStringLiteral("NULL");
        return;
    }
    if (IsDateTimeType(t) && HasDateValue(field)) {
        const TFIBTimeStamp ts = field.AsTimeStamp();
        if (t == ftDate)
            text = IsoDate(ts);
        else if (t == ftTime)
            text = TimeText(ts, false);
        else
            text = IsoDate(ts) + QLatin1Char(' ') + TimeText(ts, true);
        text = QuoteText(text);
        return;
    }
    text = QuoteText(field.AsString());
}

void TTargetDialect::FormatMSSQL(const TDataScriptField& field, QString& text) const
{
    int32_t t = field.DataType;
    bool variantDate = false;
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
    switch (t) {
    case ftCurrency:
        text = FloatText(field);
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        text = TrimRight(field.AsString());
        break;
    case ftBoolean:
        text = field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftInterface:
    case ftIDispatch:
        text = QStringLiteral("0x") + HexAll(field.AsBytes());
        break;
    default:
        if (IsDateTimeType(t) && HasDateValue(field)) {
            const TFIBTimeStamp ts = field.AsTimeStamp();
            if (t == ftDate)
                text = CompactDate(ts);
            else if (t == ftTime)
                text = TimeTextMs(ts);
            else if (ts.Time == 0)
                text = CompactDate(ts);
            else {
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
        text = QLatin1Char('N') + QuoteText(value);
        break;
    }
    if (variantDate)
        text = QLatin1String("CAST(") + text + QLatin1String(" AS datetime)");
}

void TTargetDialect::FormatMySQL(const TDataScriptField& field, QString& text) const
{
    const int32_t t = field.DataType;
    if (t == ftWideString || t == ftWideMemo) {
        text = EscapeSqlString(t == ftWideMemo ? BlobText(field) : field.AsString(), true);
        return;
    }
    if (IsBlobOrBytes(field)) {
        const QByteArray bytes = field.AsBytes();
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
        if (value.size() > kOracleTextLimit) {
            text = kOracleLobTooLong;
            throw EConvertToNull(QStringLiteral("LOB value is too long"));
        }
        text = t == ftOraClob ? QLatin1String("TO_CLOB(") + QuoteText(value) + QLatin1Char(')')
                              : QuoteText(value);
        return;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        text = field.AsString();
        return;
    case ftBoolean:
        text = field.AsBoolean() ? QStringLiteral("'Y'") : QStringLiteral("'N'");
        return;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        text = FloatText(field);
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
        QString clock = Clock(ts, hours % 12 == 0 ? 12 : hours % 12);
        QString format = QStringLiteral("HH:MI:SS");
        // The column is a TIMESTAMP: a fraction goes through TO_TIMESTAMP.
        const bool fraction = Ticks(ts) != 0;
        if (fraction) {
            clock += QLatin1Char('.') + Pad(Ticks(ts), 4);
            format += QLatin1String(".FF4");
        }
        clock += hours < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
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
        text = QuoteText(FloatText(field));
        return;
    case ftBCD:
    case ftFMTBcd:
        text = QuoteText(field.AsString());
        return;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: {
        // Escape-string syntax reads the same whatever standard_conforming_strings says.
        QByteArray bytes = field.AsBytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        text = QLatin1String("E'") + StreamToOctal(&buffer) + QLatin1Char('\'');
        return;
    }
    default:
        break;
    }
    if (IsDateTimeType(t)) {
        if (DatesAsText || !HasDateValue(field)) {
            text = QuoteText(field.AsString());
            return;
        }
        const TFIBTimeStamp ts = field.AsTimeStamp();
        if (t == ftDate)
            text = IsoDate(ts);
        else if (t == ftTime)
            text = TimeText(ts, true);
        else
            text = IsoDate(ts) + QLatin1Char(' ') + TimeText(ts, true);
        text = QuoteText(text);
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
    default:
        text = value;
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return;
    }
}

QString TTargetDialect::FormatValue(const TDataScriptField& field, bool& nullConverted) const
{
    const int32_t t = field.DataType;
    // Blanked in the value itself, so that no target splits them out first.
    const bool blankControls =
        ReplaceControlChars && (t == ftString || t == ftFixedChar) && !field.IsNull();
    TDataScriptField blanked;
    if (blankControls) {
        blanked = field;
        if (field.Value.metaType().id() == QMetaType::QByteArray) {
            QByteArray bytes = field.Value.toByteArray();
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
    try {
        FormatFieldValue(blankControls ? blanked : field, text);
    } catch (const EConvertToNull&) {
        nullConverted = true;
    } catch (const Exception&) {
    }
    if (TargetDialect == tdcDB2) {
        if (text.contains(QLatin1String("\r\n")))
            text.replace(QLatin1String("\r\n"), QLatin1String("'||CHR(13)||CHR(10)||'"));
        else
            text.replace(QLatin1Char('\n'), QLatin1String("'||CHR(10)||'"));
    }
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
    if (TargetDialect != tdcMySQL)
        return;
    const TDataScriptField* zero = nullptr;
    for (const TDataScriptField& f : row)
        if (f.DataType == ftAutoInc && !f.IsNull() && f.AsFloat() == 0) {
            zero = &f;
            break;
        }
    if (!zero)
        return;
    if (columnListGiven && flushValues)
        flushValues();
    const QString column = QuoteIdentifier(zero->FieldName);
    blockText += QLatin1String("UPDATE ") + QuoteIdentifier(tableName) + QLatin1String(" SET ") +
                 column + QLatin1String("=0 WHERE ") + column +
                 QLatin1String("=LAST_INSERT_ID();") + QLatin1String("\r\n");
}

} // namespace harlock
