// The forward cursor on a live table: counts, precision and errors.
#include "platform/db/FibCursor.h"

#include "tests/platform/fib/FibTestDb.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::FibTestDb;

// Adds a table T with one row of extreme values and one of tiny and null ones. Cursors made from
// it hold raw pointers to its database and transaction, so they must be destroyed before it.
class CursorDb : public FibTestDb {
public:
    CursorDb() : FibTestDb(QStringLiteral("cursor"))
    {
        exec("create table T (ID integer not null, TS timestamp, TM time, TXT blob sub_type 1, "
             "BIN blob sub_type 0, N numeric(18,4), S varchar(10))");
        exec("insert into T values (1, '2024-05-06 07:08:09.1234', '23:59:59.9999', 'first text', "
             "x'00FF10', 12345678901234.5678, 'one')");
        exec("insert into T values (2, '1899-12-30 00:00:00.0001', '00:00:00.0000', null, null, "
             "-0.0001, null)");
    }
    // Splits the text at line breaks, since SetSQL takes a list of lines, and returns the cursor
    // still closed so that a test can watch Open fail.
    std::unique_ptr<TFibCursor> cursor(const QString& sql)
    {
        auto c = std::make_unique<TFibCursor>();
        c->SetDatabase(db.get());
        c->SetTransaction(tr.get());
        c->SetSQL(sql.split(QLatin1Char('\n')));
        return c;
    }
};

TEST(FibCursorLive, KeepsTheServersPrecisionAndCountsIn64Bits)
{
    HARLOCK_REQUIRE_FB_SERVER();
    CursorDb t;
    auto c = t.cursor("select ID, TS, TM, TXT, BIN, N, S from T\norder by ID;");
    c->Open();
    EXPECT_EQ(c->GetRecordCount(), 2); // counted without the ";"
    EXPECT_TRUE(c->RecordCountKnown());
    ASSERT_FALSE(c->Eof());
    const TSQLTimeStamp ts = c->FieldByName("TS")->AsTimeStamp();
    // Time counts 1/10000 seconds since midnight: 07:08:09 is 25689 seconds, which with .1234
    // makes 256891234.
    EXPECT_EQ(ts.Time, uint32_t(((7 * 60 + 8) * 60 + 9) * 10000 + 1234));
    EXPECT_EQ(c->FieldByName("TM")->AsTimeStamp().Time, 86399u * 10000 + 9999);
    EXPECT_EQ(c->FieldByName("N")->AsBCD(), QStringLiteral("12345678901234.5678"));
    // The length is given because the data starts with a zero byte, where a C string would end.
    EXPECT_EQ(c->FieldByName("BIN")->AsBytes(), QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(c->FieldByName("TXT")->AsWideString(), QStringLiteral("first text"));
    c->Next();
    EXPECT_EQ(c->FieldByName("TS")->AsTimeStamp().Time, 1u);
    EXPECT_EQ(c->FieldByName("N")->AsBCD(), QStringLiteral("-0.0001"));
    EXPECT_TRUE(c->FieldByName("TXT")->IsNull());
    // A null column comes out of GetFieldValue as false, not as a null variant.
    EXPECT_EQ(c->GetFieldValue(c->FieldByName("S")), QVariant(false));
}

TEST(FibCursorLive, UncountableStatementsHaveAnUnknownCountAndErrorsKeepTheirText)
{
    HARLOCK_REQUIRE_FB_SERVER();
    CursorDb t;
    auto block = t.cursor("execute block returns (X integer) as begin X = 1; suspend; X = 2; suspend; end");
    block->Open();
    EXPECT_FALSE(block->RecordCountKnown());
    int rows = 0;
    // With no known count, only Eof can end the loop.
    for (; !block->Eof(); block->Next())
        ++rows;
    EXPECT_EQ(rows, 2);

    auto empty = t.cursor("   ");
    EXPECT_ANY_THROW(empty->Open());
    // A blank statement that failed to open reports 0, not the unknown count.
    EXPECT_EQ(empty->GetRecordCount(), 0);

    auto missing = t.cursor("select * from NO_SUCH_TABLE");
    try {
        missing->Open();
        // FAIL leaves the test if nothing was thrown; an exception of another type is not caught
        // here and fails it too.
        FAIL() << "no error";
    } catch (const EFIBError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.what();
    }
}

} // namespace
} // namespace harlock
