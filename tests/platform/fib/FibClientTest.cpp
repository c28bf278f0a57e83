// Client-library binding and parameter-buffer builders (no server needed).
#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibTypes.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Tests the parts of the client layer that work without a server: loading the client library,
// turning text lines into the bytes of connection and transaction parameter buffers, replacing
// named SQL parameters by question marks, and converting decimals, timestamps and character set
// names. A library object is obtained through get(), which hands out the same object for the same
// library and records a failed load in it; the error is raised when api() is called. The builders
// and the parser are static functions that take their whole input as arguments, so their cases are
// independent rows of tables.
TEST(FibClientLibrary, DefaultNamesShareOneLoadedLibrary)
{
    TFIBClientLibrary* a = TFIBClientLibrary::get();
    TFIBClientLibrary* b =
        TFIBClientLibrary::get(QString::fromLatin1(TFIBClientLibrary::BuiltInClientName));
    TFIBClientLibrary* c = TFIBClientLibrary::get(QStringLiteral("libfbclient.so.2"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    ASSERT_FALSE(a->LoadFailed()) << a->LoadErrorText().toStdString();
    EXPECT_FALSE(a->ClientString().isEmpty());
    EXPECT_TRUE(a->IsServiceAllowed());
    EXPECT_TRUE(a->CanCancel());
}

TEST(FibClientLibrary, MissingLibraryIsFlaggedAndCallsRaise)
{
    // A missing file still gives an object to ask, not a null pointer: the load flag, the error
    // code and the empty version text can be read without an exception.
    TFIBClientLibrary* lib = TFIBClientLibrary::get(QStringLiteral("libno_such_client.so"));
    EXPECT_TRUE(lib->LoadFailed());
    EXPECT_EQ(lib->LoadErrorCode(), TFIBClientLibrary::leNoLibrary);
    EXPECT_TRUE(lib->ClientString().isEmpty());
    EXPECT_FALSE(lib->IsServiceAllowed());
    try {
        // The first call that needs the functions of the library is the one that raises.
        lib->api();
        FAIL() << "no exception";
    } catch (const EAPICallException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Client library libno_such_client.so is erroneous!"));
        EXPECT_EQ(e.Code(), 1);
    }
    // A database on that library fails the same way instead of calling through a null pointer.
    TpFIBDatabase db;
    // Set before Open, which binds the library. The server in the database name is not reached,
    // because connecting would need the functions that are missing.
    db.SetLibraryName(QStringLiteral("libno_such_client.so"));
    db.SetDBName(QStringLiteral("localhost:/nowhere.fdb"));
    EXPECT_THROW(db.Open(), EAPICallException);
}

TEST(FibClientLibrary, LibraryWithoutTheEntryPointsIsFlagged)
{
    // zlib is a real shared library without the Firebird functions, so the load itself works and
    // the failure gets a code different from that of a missing file.
    TFIBClientLibrary* lib = TFIBClientLibrary::get(QStringLiteral("libz.so.1"));
    EXPECT_TRUE(lib->LoadFailed());
    EXPECT_EQ(lib->LoadErrorCode(), TFIBClientLibrary::leMissingEntryPoint);
    EXPECT_THROW(lib->api(), EAPICallException);
}

TEST(FibDpbBuilder, MapsNamesAndRefusesWhatItCannotPass)
{
    // Names are taken with or without the isc_dpb_ prefix. "sep=" and "online_dump=" add no bytes
    // to the result, and the dialect 3 passed as the second argument comes last.
    const QByteArray dpb = TFIBDpbBuilder::Build(
        {QStringLiteral("user_name=SYSDBA"), QStringLiteral("isc_dpb_password=pw"),
         QStringLiteral("lc_ctype=UTF8"), QStringLiteral("sql_role_name=R"), QStringLiteral("sep="),
         QStringLiteral("online_dump=")},
        3);
    // Each entry is a tag byte, a length byte and the data. QByteArray(1, 6) is one byte of value
    // 6, the length of "SYSDBA".
    QByteArray expected;
    expected += char(isc_dpb_version1);
    expected += char(isc_dpb_user_name) + QByteArray(1, 6) + "SYSDBA";
    expected += char(isc_dpb_password) + QByteArray(1, 2) + "pw";
    expected += char(isc_dpb_lc_ctype) + QByteArray(1, 4) + "UTF8";
    expected += char(isc_dpb_sql_role_name) + QByteArray(1, 1) + "R";
    // The dialect is a four-byte number, low byte first. The explicit size 4 is needed, because
    // the literal would otherwise end at its first zero byte.
    expected += char(isc_dpb_sql_dialect) + QByteArray(1, 4) + QByteArray("\x03\x00\x00\x00", 4);
    EXPECT_EQ(dpb, expected);

    try {
        // A name the builder does not know raises an error and is not dropped as "sep=" is above.
        TFIBDpbBuilder::Build({QStringLiteral("no_such=1")});
        FAIL() << "no exception";
    } catch (const EFIBClientError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown DPB parameter no_such"));
    }
    try {
        TFIBDpbBuilder::Build({QStringLiteral("sys_encrypt_password=secret")});
        FAIL() << "no exception";
    } catch (const EFIBClientError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not supported")))
            << e.Message().toStdString();
        // The error text may end up in a log or on the screen, so it must not repeat the value
        // given for a password.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("secret")));
    }
}

TEST(FibTpbBuilder, BuildsTheLinesInOrder)
{
    struct Case {
        QStringList lines;
        QByteArray tpb;
    };
    // The lines keep their order and repeated ones are written again, as the two "read" lines
    // show. A line with a value adds a length byte and the data: "lock_timeout=5" gives length 4
    // and the number low byte first, "lock_read=T1" gives length 2 and the name. No lines give no
    // bytes at all, not even the leading version byte.
    const Case cases[] = {
        {{QStringLiteral("write"), QStringLiteral("nowait"), QStringLiteral("read_committed"),
          QStringLiteral("rec_version")},
         QByteArray("\x03\x09\x07\x0f\x11", 5)},
        {{QStringLiteral("isc_tpb_concurrency"), QStringLiteral("ISC_TPB_WAIT"),
          QStringLiteral("lock_timeout=5")},
         QByteArray("\x03\x02\x06\x15\x04\x05\x00\x00\x00", 9)},
        {{QStringLiteral("read"), QStringLiteral("lock_read=T1"), QStringLiteral("read")},
         QByteArray("\x03\x08\x0a\x02T1\x08", 7)},
        {{}, QByteArray()},
    };
    // Compared as hex text, so that a failure prints readable bytes.
    for (const Case& c : cases)
        EXPECT_EQ(TFIBTpbBuilder::Build(c.lines).toHex(), c.tpb.toHex())
            << c.lines.join(',').toStdString();
    // Has to be changed together with the list of names.
    EXPECT_EQ(TFIBTpbBuilder::Names().size(), 22);
    EXPECT_THROW(TFIBTpbBuilder::Build({QStringLiteral("snapshot")}), EFIBClientError);
    EXPECT_THROW(TFIBTpbBuilder::Build({QStringLiteral("no_savepoint")}), EFIBClientError);
    // A value that is no number is refused here, and a lock line without a table name in the next
    // check.
    EXPECT_THROW(TFIBTpbBuilder::Build({QStringLiteral("lock_timeout=x")}), EFIBClientError);
    EXPECT_THROW(TFIBTpbBuilder::Build({QStringLiteral("lock_write")}), EFIBClientError);
}

TEST(FibQueryParams, ParsesNamedParametersOutsideStringsAndBodies)
{
    // names has one entry for each marker replaced in ready, in the order of the text.
    struct Case {
        QString sql;
        QString ready;
        QStringList names;
    };
    // A parameter used twice is listed twice, since each question mark needs its own value.
    // Unquoted names are turned to upper case; quoted ones keep their case, and a doubled quote
    // inside becomes one. A bare question mark has an empty name. In EXECUTE BLOCK only the
    // markers of the header count, because :x in the body is a variable, and CREATE PROCEDURE has
    // none to replace.
    const Case cases[] = {
        {QStringLiteral("select * from t where a = :a and b = :B and c = :a"),
         QStringLiteral("select * from t where a = ? and b = ? and c = ?"),
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}},
        {QStringLiteral("select ':x', \":y\" from t -- :z\nwhere a = :p0 /* :q */"),
         QStringLiteral("select ':x', \":y\" from t -- :z\nwhere a = ? /* :q */"),
         {QStringLiteral("P0")}},
        {QStringLiteral("update t set a = :\"Mixed Case\" where b = ?"),
         QStringLiteral("update t set a = ? where b = ?"),
         {QStringLiteral("Mixed Case"), QString()}},
        {QStringLiteral("execute block (x int = :x) returns (y int) as begin y = :x; suspend; end"),
         QStringLiteral("execute block (x int = ?) returns (y int) as begin y = :x; suspend; end"),
         {QStringLiteral("X")}},
        {QStringLiteral("create procedure p (a int) as begin insert into t values (:a); end"),
         QStringLiteral("create procedure p (a int) as begin insert into t values (:a); end"),
         {}},
        {QStringLiteral("select * from t where a = :\"Say \"\"Hi\"\"\" and b = :\"\"\"EMP\"\"\""),
         QStringLiteral("select * from t where a = ? and b = ?"),
         {QStringLiteral("Say \"Hi\""), QStringLiteral("\"EMP\"")}},
        {QStringLiteral("select 'it''s :n' from t where x = :n"),
         QStringLiteral("select 'it''s :n' from t where x = ?"),
         {QStringLiteral("N")}},
        // "?NAME" names a parameter as ":NAME" does; "?" before a digit or blank stays positional.
        {QStringLiteral("select * from p(?a, ?\"B c\", ?, '?x')"),
         QStringLiteral("select * from p(?, ?, ?, '?x')"),
         {QStringLiteral("A"), QStringLiteral("B c"), QString()}},
    };
    for (const Case& c : cases) {
        QStringList names;
        EXPECT_EQ(TFIBQuery::ParseParams(c.sql, names), c.ready) << c.sql.toStdString();
        EXPECT_EQ(names, c.names) << c.sql.toStdString();
    }
}

TEST(FibTypesValues, DecimalsAndTimeStampsConvertExactly)
{
    struct DecCase {
        QString text;
        int scale;
        // Empty when the text is to be refused.
        std::optional<TFIBDecimal> value;
        QString back;
    };
    // The conversion has to work on the digits: 1.005 as a double lies slightly below 1.005 and
    // would round to 1.00, not 1.01. With scale -1, "1e3" is stored as 10000, which is 1000 * 10.
    // 9223372036854775808 is one more than int64_t holds and gives no value, while both ends of
    // the range pass.
    const DecCase decs[] = {
        {QStringLiteral("12345678901234.5678"), -4, TFIBDecimal{123456789012345678, -4},
         QStringLiteral("12345678901234.5678")},
        {QStringLiteral("-0.5"), -2, TFIBDecimal{-50, -2}, QStringLiteral("-0.50")},
        {QStringLiteral("1.005"), -2, TFIBDecimal{101, -2}, QStringLiteral("1.01")},
        {QStringLiteral("-1.004"), -2, TFIBDecimal{-100, -2}, QStringLiteral("-1.00")},
        {QStringLiteral("9223372036854775807"), 0,
         TFIBDecimal{std::numeric_limits<int64_t>::max(), 0},
         QStringLiteral("9223372036854775807")},
        {QStringLiteral("-9223372036854775808"), 0,
         TFIBDecimal{std::numeric_limits<int64_t>::min(), 0},
         QStringLiteral("-9223372036854775808")},
        {QStringLiteral("9223372036854775808"), 0, std::nullopt, QString()},
        {QStringLiteral("1e3"), -1, TFIBDecimal{10000, -1}, QStringLiteral("1000.0")},
        {QStringLiteral(".25"), -2, TFIBDecimal{25, -2}, QStringLiteral("0.25")},
        {QStringLiteral("abc"), -2, std::nullopt, QString()},
        {QStringLiteral("1.2.3"), -2, std::nullopt, QString()},
    };
    for (const DecCase& c : decs) {
        const auto v = TFIBDecimal::fromString(c.text, c.scale);
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text.toStdString();
        // Both sides are tested before they are dereferenced; a mismatch has been reported by the
        // check above.
        if (v && c.value) {
            EXPECT_EQ(*v, *c.value) << c.text.toStdString();
            EXPECT_EQ(v->toString(), c.back) << c.text.toStdString();
        }
    }

    const auto ts = TFIBTimeStamp::fromString(QStringLiteral("2024-01-02 03:04:05.1234"));
    ASSERT_TRUE(ts);
    // Time counts 1/10,000 s from midnight: 11045 s * 10000 + 1234 = 110451234.
    EXPECT_EQ(ts->Time, (3u * 3600 + 4 * 60 + 5) * 10000 + 1234);
    EXPECT_EQ(ts->toString(4), QStringLiteral("2024-01-02 03:04:05.1234"));
    EXPECT_EQ(ts->toString(3), QStringLiteral("2024-01-02 03:04:05.123"));
    EXPECT_EQ(TFIBTimeStamp::fromISC(ts->toISC()), *ts);
    // Through the date-time double and back the 1/10,000 s survive.
    EXPECT_EQ(TFIBTimeStamp::fromDateTime(ts->toDateTime()), *ts);
    // With dots the day comes first, so this is 2 January; the seconds left out become 0.
    EXPECT_EQ(TFIBTimeStamp::fromString(QStringLiteral("02.01.2024 03:04"))->toString(0),
              QStringLiteral("2024-01-02 03:04:00"));
    // 2024 is a leap year, yet February still ends on the 29th, so the date is refused and not
    // moved into March.
    EXPECT_FALSE(TFIBTimeStamp::fromString(QStringLiteral("2024-02-30")));
    EXPECT_FALSE(TFIBTimeStamp::fromString(QStringLiteral("25:00")));
    EXPECT_EQ(FIBCharsetName(69), QStringLiteral("GB18030"));
    // The name is found whatever its case.
    EXPECT_EQ(FIBCharsetId(QStringLiteral("win1251")), 52);
    EXPECT_EQ(FIBCharsetName(62), QStringLiteral("UNICODE_LE")); // InterBase
    EXPECT_EQ(FIBCharsetName(61), QStringLiteral("NONE"));
}

} // namespace
} // namespace harlock
