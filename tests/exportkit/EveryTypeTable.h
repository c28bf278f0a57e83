#pragma once

// One table with a column of every Firebird 3 type: the smallest and largest values,
// NULLs, 0001-01-01 and 9999-12-31, Cyrillic, Greek, CJK and emoji texts with quotes,
// commas, tabs, LF and CR LF, and binary BLOBs. The export round trips read what they
// wrote back with outside readers and compare it with the values below.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>
#include <vector>

namespace harlock::exporttest {

// How a read-back text is compared with the expected one.
enum class TValueKind {
    Integer,   // the text as written: no grouping
    Decimal,   // the text with its scale
    Double,    // reads back to the same double
    Float,     // reads back to the same single-precision value
    Date,      // yyyy-mm-dd
    Time,      // hh:nn:ss.zzzz
    TimeStamp, // yyyy-mm-dd hh:nn:ss.zzzz
    Text,      // the same characters, line breaks included
    Boolean,   // true / false
    Binary,    // the same bytes (the expected text is their hex)
};

struct TEveryTypeColumn {
    const char* Name;
    const char* Type;
    TValueKind Kind;
};

inline const std::vector<TEveryTypeColumn>& EveryTypeColumns()
{
    static const std::vector<TEveryTypeColumn> columns = {
        {"ID", "integer not null", TValueKind::Integer},
        {"C_SMALLINT", "smallint", TValueKind::Integer},
        {"C_INTEGER", "integer", TValueKind::Integer},
        {"C_BIGINT", "bigint", TValueKind::Integer},
        {"C_FLOAT", "float", TValueKind::Float},
        {"C_DOUBLE", "double precision", TValueKind::Double},
        {"C_NUMERIC", "numeric(18,4)", TValueKind::Decimal},
        {"C_DECIMAL", "decimal(9,2)", TValueKind::Decimal},
        {"C_DATE", "date", TValueKind::Date},
        {"C_TIME", "time", TValueKind::Time},
        {"C_TIMESTAMP", "timestamp", TValueKind::TimeStamp},
        {"C_CHAR", "char(10) character set utf8", TValueKind::Text},
        {"C_VARCHAR", "varchar(100) character set utf8", TValueKind::Text},
        {"C_BOOLEAN", "boolean", TValueKind::Boolean},
        {"C_MEMO", "blob sub_type text character set utf8", TValueKind::Text},
        {"C_BLOB", "blob sub_type binary", TValueKind::Binary},
    };
    return columns;
}

// A cell: its SQL literal and the value expected back (no value: NULL).
struct TEveryTypeCell {
    QString Literal;
    std::optional<QString> Value;
};

inline QString EveryTypeCreateTable(const QString& table)
{
    QStringList columns;
    for (const TEveryTypeColumn& c : EveryTypeColumns())
        columns << QStringLiteral("%1 %2").arg(QLatin1String(c.Name), QLatin1String(c.Type));
    return QStringLiteral("create table %1 (%2)").arg(table, columns.join(QStringLiteral(", ")));
}

// The rows in ID order; a text's line breaks and tabs go in through ascii_char.
inline const std::vector<std::vector<TEveryTypeCell>>& EveryTypeRows()
{
    const auto text = [](const QString& value) {
        QString literal = QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
                          QLatin1Char('\'');
        literal.replace(QStringLiteral("\r"), QStringLiteral("' || ascii_char(13) || '"));
        literal.replace(QStringLiteral("\n"), QStringLiteral("' || ascii_char(10) || '"));
        literal.replace(QStringLiteral("\t"), QStringLiteral("' || ascii_char(9) || '"));
        return TEveryTypeCell{literal, value};
    };
    const auto same = [](const QString& literal) { return TEveryTypeCell{literal, literal}; };
    const auto quoted = [](const QString& value) { return TEveryTypeCell{QLatin1Char('\'') + value + QLatin1Char('\''), value}; };
    const TEveryTypeCell null{QStringLiteral("null"), std::nullopt};
    static const std::vector<std::vector<TEveryTypeCell>> rows = {
        {same("1"),
         same("-32768"),
         same("-2147483648"),
         same("-9223372036854775808"),
         {QStringLiteral("0"), QStringLiteral("-3.4028234663852886e+38")},
         same("-1.7976931348623157e308"),
         same("-922337203685477.5807"),
         same("-9999999.99"),
         quoted("0001-01-01"),
         quoted("00:00:00.0000"),
         quoted("0001-01-01 00:00:00.0000"),
         text(QStringLiteral("emoji 😀🎉👍🏽")),
         text(QStringLiteral("Привет, \"мир\"; 'quoted'")),
         same("false"),
         text(QStringLiteral("memo line 1\r\nline 2\nline 3, \"end\"")),
         {QStringLiteral("x'00FF00FF'"), QStringLiteral("00FF00FF")}},
        {same("2"),
         same("32767"),
         same("2147483647"),
         same("9223372036854775807"),
         same("1.1754943508222875e-38"),
         {QStringLiteral("0"), QStringLiteral("5e-324")},
         same("922337203685477.5807"),
         same("9999999.99"),
         quoted("9999-12-31"),
         quoted("23:59:59.9999"),
         quoted("9999-12-31 23:59:59.9999"),
         text(QStringLiteral("Ελληνικά\tΩ")),
         text(QStringLiteral("日本語, 中文\r\nCR LF\nLF\ttab")),
         same("true"),
         text(QStringLiteral("Grüße 😀 \"quotes\", commas; semicolons")),
         {QStringLiteral(
              "x'000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F7F80FF'"),
          QStringLiteral(
              "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F7F80FF")}},
        {same("3"), null, null, null, null, null, null, null, null, null, null, null, null, null,
         null, null},
        {same("4"),
         same("0"),
         same("0"),
         same("0"),
         same("0.1"),
         same("0.1"),
         same("0.0001"),
         same("0.01"),
         quoted("2024-02-29"),
         quoted("12:34:56.7891"),
         quoted("2024-02-29 12:34:56.7891"),
         text(QString()),
         text(QString()),
         same("false"),
         text(QString()),
         {QStringLiteral("x''"), QString()}},
        {same("5"),
         same("-1"),
         same("1234567"),
         same("9007199254740993"),
         same("1.5"),
         {QStringLiteral("0"), QStringLiteral("0.30000000000000004")},
         same("1.2345"),
         same("-0.01"),
         quoted("1970-01-01"),
         quoted("00:00:00.0001"),
         quoted("1899-12-30 00:00:00.0000"),
         text(QStringLiteral(" a, b ")),
         text(QStringLiteral("0.30000000000000004")),
         same("true"),
         text(QStringLiteral("\t")),
         {QStringLiteral("x'0D0A00'"), QStringLiteral("0D0A00")}},
    };
    return rows;
}

// Values no literal gives the server (it refuses a FLOAT literal at its largest and
// double literals below 1e-308, and reads some 17-digit ones to a neighbour): set through
// parameters after the inserts.
struct TEveryTypeParameter {
    int Id;
    const char* Column;
    double Value;
};

inline const std::vector<TEveryTypeParameter>& EveryTypeParameters()
{
    static const std::vector<TEveryTypeParameter> values = {
        {1, "C_FLOAT", -3.4028234663852886e+38},
        {2, "C_DOUBLE", 4.9406564584124654e-324},
        {5, "C_DOUBLE", 0.30000000000000004}, // 17 digits, past a spreadsheet's 15 shown
    };
    return values;
}

inline QStringList EveryTypeInserts(const QString& table)
{
    QStringList out;
    for (const auto& row : EveryTypeRows()) {
        QStringList literals;
        for (const TEveryTypeCell& cell : row)
            literals << cell.Literal;
        out << QStringLiteral("insert into %1 values (%2)").arg(table, literals.join(QStringLiteral(", ")));
    }
    return out;
}

// The CHAR(10) column is padded with blanks to ten characters.
inline QString EveryTypePadded(int column, const QString& value)
{
    if (QLatin1String(EveryTypeColumns()[size_t(column)].Type).startsWith(QLatin1String("char(10)")))
        return value + QString(10 - value.toUcs4().size(), QLatin1Char(' '));
    return value;
}

// Why a read-back text differs from the expected value; empty when it is equal.
inline QString EveryTypeMismatch(int column, const QString& expected, const QString& got)
{
    const TValueKind kind = EveryTypeColumns()[size_t(column)].Kind;
    const QString want = EveryTypePadded(column, expected);
    bool ok = true;
    switch (kind) {
    case TValueKind::Double: {
        const double g = got.toDouble(&ok);
        if (ok && g == want.toDouble())
            return QString();
        break;
    }
    case TValueKind::Float: {
        const double g = got.toDouble(&ok);
        if (ok && float(g) == float(want.toDouble()))
            return QString();
        break;
    }
    case TValueKind::Binary:
        if (QByteArray::fromBase64(got.toLatin1()).toHex().toUpper() == want.toLatin1())
            return QString();
        break;
    default:
        if (got == want)
            return QString();
        break;
    }
    return QStringLiteral("%1: got \"%2\", expected \"%3\"")
        .arg(QLatin1String(EveryTypeColumns()[size_t(column)].Name), got, want);
}

} // namespace harlock::exporttest
