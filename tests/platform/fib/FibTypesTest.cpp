// Parameter and column round trips of every server type.
#include "tests/platform/fib/FibTestDb.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::FibTestDb;

// Row 1 carries a value for each column, mostly at the edge of what the type holds, and row 2
// carries NULLs and empty BLOBs. Both go through the same prepared insert and are read back in id
// order.
TEST(FibTypes, EveryTypeRoundTripsThroughParametersAndColumns)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("fib_types"));
    // The text columns differ in character set while the connection uses UTF8, so the values have
    // to survive the conversion in both directions.
    t.exec(QStringLiteral(
        "create table t (id integer not null primary key, s smallint, i integer, b bigint, "
        "n0 numeric(18,0), n2 numeric(18,2), n4 numeric(18,4), d4 decimal(9,4), n1 numeric(4,1), "
        "f float, dbl double precision, dt date, tm time, ts timestamp, "
        "c char(5), v varchar(10), vu varchar(10) character set utf8, vw varchar(10) character set "
        "win1251, "
        "vl varchar(10) character set iso8859_1, vn varchar(10) character set none, "
        "bt blob sub_type 1, bb blob sub_type 0, bo boolean, ar integer[2,3])"));
    // The parameters stand in column order, with id first; the loop that clears them for row 2
    // relies on that.
    auto ins = t.query(QStringLiteral("insert into t values (:id, :s, :i, :b, :n0, :n2, :n4, :d4, "
                                      ":n1, :f, :dbl, :dt, :tm, :ts, :c, :v, :vu, :vw, "
                                      ":vl, :vn, :bt, :bb, :bo, :ar)"));
    // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once, zero
    // included; byte 37 is 259 % 256 = 3. A BLOB treated as text or cut at a zero would not
    // compare equal.
    QByteArray binary(100 * 1024, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7 % 256);
    // Makes 25600 characters of two UTF-8 bytes each plus three, 51203 bytes in all. The ending
    // shows whether the tail was lost.
    const QString longText = QString(100 * 1024 / 4, QChar(0x00E4)) + QStringLiteral("end");
    // The four fractional digits are the finest step the server's timestamp stores, a
    // ten-thousandth of a second.
    TFIBTimeStamp ts = *TFIBTimeStamp::fromString(QStringLiteral("2024-01-02 03:04:05.1234"));

    ins->ParamByName("id").SetAsInteger(1);
    // The integers sit at the edges: the smallest smallint, the largest integer and one above the
    // smallest 64-bit value.
    ins->ParamByName("s").SetAsInteger(-32768);
    ins->ParamByName("i").SetAsInteger(2147483647);
    ins->ParamByName("b").SetAsInt64(std::numeric_limits<int64_t>::min() + 1);
    ins->ParamByName("n0").SetAsString(QStringLiteral("999999999999999999"));
    // Has 18 significant digits, more than a double can carry reliably, so the value must travel
    // as the integer -123456789012345678 with scale -2.
    ins->ParamByName("n2").SetAsDecimal(
        *TFIBDecimal::fromString(QStringLiteral("-1234567890123456.78"), -2));
    ins->ParamByName("n4").SetAsString(QStringLiteral("12345678901234.5678"));
    // Stands for -12345 / 10000 = -1.2345, passed in a variant to cover that way in too.
    ins->ParamByName("d4").SetValue(QVariant::fromValue(TFIBDecimal{-12345, -4}));
    // 12.3 has no exact binary form; it has to be rounded to the column's one decimal, stored as
    // 123.
    ins->ParamByName("n1").SetAsDouble(12.3);
    // 1.5 is exact in binary, so narrowing it to a float loses nothing.
    ins->ParamByName("f").SetAsDouble(1.5);
    ins->ParamByName("dbl").SetAsDouble(0.1 + 0.2);
    ins->ParamByName("dt").SetValue(QDate(1899, 12, 30));
    ins->ParamByName("tm").SetAsString(QStringLiteral("23:59:59.9999"));
    ins->ParamByName("ts").SetAsTimeStamp(ts);
    ins->ParamByName("c").SetAsString(QStringLiteral("ab"));
    // Four characters but nine UTF-8 bytes, 2 + 2 + 2 + 3, so a length counted in the wrong unit
    // would show.
    ins->ParamByName("v").SetAsString(QStringLiteral("äöü€"));
    ins->ParamByName("vu").SetAsString(QStringLiteral("日本語"));
    ins->ParamByName("vw").SetAsString(QStringLiteral("Привет"));
    ins->ParamByName("vl").SetAsString(QStringLiteral("Grüße"));
    // Plain ASCII, because a column without a character set gets no conversion.
    ins->ParamByName("vn").SetAsString(QStringLiteral("plain"));
    ins->ParamByName("bt").SetAsString(longText);
    ins->ParamByName("bb").SetAsBlob(binary);
    ins->ParamByName("bo").SetAsBoolean(true);
    // The outer list holds the two entries of the first dimension, each with the three of the
    // second, to match integer[2,3].
    ins->ParamByName("ar").SetAsArray(QVariantList{QVariantList{1, 2, 3}, QVariantList{4, 5, 6}});
    ins->ExecQuery();
    EXPECT_EQ(ins->RowsAffected(), 1);

    // Row 2: NULL of each column, empty BLOBs.
    ins->ParamByName("id").SetAsInteger(2);
    // Starts at 1 to keep the new id, which is parameter 0.
    for (int i = 1; i < ins->ParamCount(); ++i)
        ins->Params(i).Clear();
    // Set after the loop, or Clear would turn them back into NULL. A null QString and an empty
    // QByteArray are both stored as a BLOB of length zero, which is not NULL, as the check of row
    // 2 shows.
    ins->ParamByName("bt").SetAsString(QString());
    ins->ParamByName("bb").SetAsBlob(QByteArray());
    ins->ExecQuery();

    auto sel = t.query(QStringLiteral("select * from t order by id"));
    sel->ExecQuery();
    ASSERT_FALSE(sel->Eof());
    EXPECT_EQ(sel->FieldByName("S").AsInteger(), -32768);
    EXPECT_EQ(sel->FieldByName("I").AsInteger(), 2147483647);
    EXPECT_EQ(sel->FieldByName("B").AsInt64(), std::numeric_limits<int64_t>::min() + 1);
    EXPECT_EQ(sel->FieldByName("N0").AsString(), QStringLiteral("999999999999999999"));
    EXPECT_EQ(sel->FieldByName("N2").AsString(), QStringLiteral("-1234567890123456.78"));
    EXPECT_EQ(sel->FieldByName("N4").AsString(), QStringLiteral("12345678901234.5678"));
    // The variant holds the exact decimal and not a double: the unscaled integer with the column's
    // scale.
    EXPECT_EQ(sel->FieldByName("N4").Value().value<TFIBDecimal>(),
              (TFIBDecimal{123456789012345678, -4}));
    EXPECT_EQ(sel->FieldByName("D4").AsString(), QStringLiteral("-1.2345"));
    EXPECT_EQ(sel->FieldByName("N1").AsString(), QStringLiteral("12.3"));
    EXPECT_EQ(sel->FieldByName("N4").SQLScale(), -4);
    EXPECT_EQ(sel->FieldByName("N4").SQLType(), SQL_INT64);
    EXPECT_DOUBLE_EQ(sel->FieldByName("F").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(sel->FieldByName("DBL").AsDouble(), 0.1 + 0.2);
    EXPECT_EQ(sel->FieldByName("DT").Value().toDate(), QDate(1899, 12, 30));
    // This date is day zero of the count that AsDate returns.
    EXPECT_DOUBLE_EQ(sel->FieldByName("DT").AsDate(), 0.0);
    EXPECT_EQ(sel->FieldByName("TM").AsString(), QStringLiteral("23:59:59.9999"));
    // Time counts ten-thousandths of a second since midnight: 24 * 3600 * 10000 = 864000000, less
    // one for the last step of the day.
    EXPECT_EQ(sel->FieldByName("TM").AsTimeStamp().Time, 863999999u);
    EXPECT_EQ(sel->FieldByName("TS").AsTimeStamp(), ts);
    EXPECT_EQ(sel->FieldByName("TS").AsString(), QStringLiteral("2024-01-02 03:04:05.1234"));
    // The server pads char(5) with blanks, and AsString keeps them: two letters and three blanks.
    EXPECT_EQ(sel->FieldByName("C").AsString(), QStringLiteral("ab   "));
    EXPECT_EQ(sel->FieldByName("V").AsString(), QStringLiteral("äöü€"));
    EXPECT_EQ(sel->FieldByName("VU").AsString(), QStringLiteral("日本語"));
    EXPECT_EQ(sel->FieldByName("VW").AsString(), QStringLiteral("Привет"));
    EXPECT_EQ(sel->FieldByName("VL").AsString(), QStringLiteral("Grüße"));
    EXPECT_EQ(sel->FieldByName("VN").AsString(), QStringLiteral("plain"));
    EXPECT_EQ(sel->FieldByName("BT").AsString(), longText);
    EXPECT_EQ(sel->FieldByName("BB").AsBlob(), binary);
    EXPECT_EQ(sel->FieldByName("BB").BlobSize(), binary.size());
    EXPECT_TRUE(sel->FieldByName("BO").AsBoolean());
    const QVariantList ar = sel->FieldByName("AR").AsArray().toList();
    ASSERT_EQ(ar.size(), 2);
    // The lists count from 0 and the server's bounds from 1, so this is element [2,3], the last
    // one.
    EXPECT_EQ(ar[1].toList().value(2).toInt(), 6);
    const TFIBArrayDesc desc = sel->FieldByName("AR").ArrayDesc();
    ASSERT_EQ(desc.Dimensions(), 2);
    // The upper bound goes in the high 16 bits and the lower in the low 16: bounds 1 to 3 pack to
    // 196608 + 1 = 196609.
    EXPECT_EQ(TFIBArrayDesc::PackBound(desc.Bounds[1]), (3u << 16) | 1u);

    ASSERT_TRUE(sel->Next());
    for (int i = 1; i < sel->FieldCount(); ++i) {
        const QString name = sel->Fields(i).Name();
        if (name == QLatin1String("BT") || name == QLatin1String("BB")) {
            EXPECT_FALSE(sel->Fields(i).IsNull()) << name.toStdString();
            EXPECT_TRUE(sel->Fields(i).AsBlob().isEmpty()) << name.toStdString();
        } else {
            EXPECT_TRUE(sel->Fields(i).IsNull()) << name.toStdString();
            // NULL reads as an invalid variant, not as a zero or an empty text.
            EXPECT_FALSE(sel->Fields(i).Value().isValid()) << name.toStdString();
        }
    }
    EXPECT_FALSE(sel->Next());
    EXPECT_TRUE(sel->Eof());
    sel->Close();
    t.tr->Commit();
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

TEST(FibTypes, EighteenDigitNumericsOfEveryScaleAreExact)
{
    HARLOCK_REQUIRE_FB_SERVER();
    test::FibTestDb t(QStringLiteral("fib_numerics"));
    t.exec(QStringLiteral(
        "create table n (k integer, n0 numeric(18,0), n1 numeric(18,1), n2 decimal(18,2), "
        "n3 numeric(18,3), n4 decimal(18,4))"));
    struct Case {
        int k;
        // The index is the number of decimals: values[2] belongs to column n2 and scale -2.
        QString values[5];
    };
    // The rows hold the largest 18-digit value, its negative, the smallest step of each scale with
    // changing sign, and a run of differing digits where a shifted point would show.
    const Case cases[] = {
        {1,
         {QStringLiteral("999999999999999999"), QStringLiteral("99999999999999999.9"),
          QStringLiteral("9999999999999999.99"), QStringLiteral("999999999999999.999"),
          QStringLiteral("99999999999999.9999")}},
        {2,
         {QStringLiteral("-999999999999999999"), QStringLiteral("-99999999999999999.9"),
          QStringLiteral("-9999999999999999.99"), QStringLiteral("-999999999999999.999"),
          QStringLiteral("-99999999999999.9999")}},
        {3,
         {QStringLiteral("0"), QStringLiteral("0.1"), QStringLiteral("-0.01"),
          QStringLiteral("0.001"), QStringLiteral("-0.0001")}},
        {4,
         {QStringLiteral("123456789012345678"), QStringLiteral("12345678901234567.8"),
          QStringLiteral("1234567890123456.78"), QStringLiteral("123456789012345.678"),
          QStringLiteral("12345678901234.5678")}},
    };
    auto ins = t.query(QStringLiteral("insert into n values (:k, :n0, :n1, :n2, :n3, :n4)"));
    for (const Case& c : cases) {
        ins->ParamByName(QStringLiteral("k")).SetAsInteger(c.k);
        for (int s = 0; s < 5; ++s) {
            TFIBXSQLVAR& p = ins->ParamByName(QStringLiteral("n%1").arg(s));
            // Holds before the first execution as well: the scale comes from the prepared
            // statement, not from a value set earlier.
            EXPECT_EQ(p.SQLScale(), -s);
            // Odd rows through text, even rows through the exact decimal value.
            if (c.k % 2)
                p.SetAsString(c.values[s]);
            else
                p.SetAsDecimal(*TFIBDecimal::fromString(c.values[s], -s));
        }
        ins->ExecQuery();
    }
    auto sel = t.query(QStringLiteral("select * from n order by k"));
    sel->ExecQuery();
    for (const Case& c : cases) {
        ASSERT_FALSE(sel->Eof());
        for (int s = 0; s < 5; ++s) {
            // Field 0 is the key k, so scale s is found one further on.
            TFIBXSQLVAR& f = sel->Fields(s + 1);
            EXPECT_EQ(f.AsString(), c.values[s]) << c.k << " scale " << s;
            EXPECT_EQ(f.AsDecimal(), *TFIBDecimal::fromString(c.values[s], -s))
                << c.k << " scale " << s;
            EXPECT_EQ(f.Precision(), 18);
        }
        sel->Next();
    }
    EXPECT_TRUE(sel->Eof());
    sel->Close();

    // Untyped parameters (IS NULL tests) take any value or NULL.
    auto probe = t.query(QStringLiteral("select count(*) from n where :p is null or k = :p"));
    // The name occurs twice in the text and is set once. With NULL the first condition holds for
    // all 4 rows; with 3 only the row with that key is left.
    probe->ParamByName(QStringLiteral("p")).Clear();
    probe->ExecQuery();
    EXPECT_EQ(probe->Fields(0).AsInteger(), 4);
    probe->Close();
    probe->ParamByName(QStringLiteral("p")).SetAsInteger(3);
    probe->ExecQuery();
    EXPECT_EQ(probe->Fields(0).AsInteger(), 1);
    probe->Close();
    t.tr->Commit();
}

// Needs no server: it checks the text form of the decimal alone, in both its QString and its byte
// version.
TEST(FibTypes, DecimalLatin1TextIsItsText)
{
    struct TCase {
        int64_t Unscaled;
        int Scale;
        const char* Text;
    };
    // A value is Unscaled * 10^Scale. A negative scale pads with zeros, so 5 at -4 gives 0.0005,
    // and a positive one appends them, so -3 at 2 gives -300, but zero stays a single 0. INT64_MIN
    // is here because its absolute value does not fit in int64_t, and -25 needs more decimals than
    // 64 bits have digits.
    const TCase cases[] = {
        {0, -4, "0.0000"},
        {5, -4, "0.0005"},
        {-5, -4, "-0.0005"},
        {123456, -4, "12.3456"},
        {-10000, -4, "-1.0000"},
        {1, -18, "0.000000000000000001"},
        {INT64_MAX, -18, "9.223372036854775807"},
        {INT64_MIN, -4, "-922337203685477.5808"},
        {INT64_MIN, -19, "-0.9223372036854775808"},
        {7, -25, "0.0000000000000000000000007"},
        {42, 0, "42"},
        {-3, 2, "-300"},
        {0, 3, "0"},
    };
    for (const TCase& c : cases) {
        const TFIBDecimal d{c.Unscaled, c.Scale};
        EXPECT_EQ(d.toString(), QLatin1String(c.Text)) << c.Text;
        EXPECT_EQ(d.toLatin1(), QByteArray(c.Text)) << c.Text;
    }
}

} // namespace
} // namespace harlock
