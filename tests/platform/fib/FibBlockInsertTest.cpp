// The EXECUTE BLOCK insert writer: block sizes and texts, and blocks on the server.
#include "platform/fib/FibBlockInsert.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "tests/platform/fib/FibTestDb.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Checks the writer that packs several rows of one insert into a single EXECUTE BLOCK. Setup takes
// the table, its columns, a quoting function and the bytes of a row; Rows() then tells how many
// rows a full block holds, BlockText() gives the SQL and Block() a query ready for its parameters.
// The first test passes null for database and transaction, as sizes and texts need no server; the
// second runs real blocks. Quote doubles inner quotes, so a"b becomes "a""b".
QString Quote(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A full block stays within the message and text limits, whatever the names.
TEST(FibBlockInsert, BlocksFitTheLimits)
{
    struct Case {
        int columns;
        int nameLength;
        int rowBytes;
        int maxRows;
    };
    // Many long names with short rows weigh on the text limit, the 70000-byte row on the message
    // limit.
    const std::vector<Case> cases = {
        {1, 2, 12, 256}, {3, 8, 60, 256}, {6, 31, 130, 256}, {20, 31, 400, 256}, {40, 63, 2000, 256},
        {2, 4, 70000, 256}, {200, 31, 100, 256},
    };
    for (const Case& c : cases) {
        QStringList columns;
        for (int i = 0; i < c.columns; ++i)
            columns << QString("C%1").arg(i).leftJustified(c.nameLength, QLatin1Char('X'));
        TFIBBlockInsert block;
        block.Setup(nullptr, nullptr, QString(c.nameLength, QLatin1Char('T')), columns, Quote,
                    c.rowBytes, c.maxRows, "B");
        const int rows = block.Rows();
        SCOPED_TRACE(testing::Message() << c.columns << " columns of " << c.nameLength << ", " << rows << " rows");
        EXPECT_GE(rows, 1);
        EXPECT_LE(rows, c.maxRows);
        // A block has at least one row, so a row larger than MessageBytes is measured against its
        // own size.
        EXPECT_LE(qint64(rows) * c.rowBytes, std::max(TFIBBlockInsert::MessageBytes, c.rowBytes));
        if (rows >= 2) {
            EXPECT_LE(block.BlockText(rows).toUtf8().size(), TFIBBlockInsert::TextBytes);
        }
    }
    TFIBBlockInsert block;
    block.Setup(nullptr, nullptr, "T", {"A", "B C"}, Quote, 16, 256, "B");
    // Parameters are numbered through the rows: row r, column c is P(r * 2 + c), so the second row
    // starts at P2.
    EXPECT_EQ(block.BlockText(2),
              "EXECUTE BLOCK (P0 TYPE OF COLUMN \"T\".\"A\"=?,P1 TYPE OF COLUMN \"T\".\"B C\"=?,"
              "P2 TYPE OF COLUMN \"T\".\"A\"=?,P3 TYPE OF COLUMN \"T\".\"B C\"=?)AS BEGIN "
              "INSERT INTO \"T\"(\"A\",\"B C\")VALUES(:P0,:P1);INSERT INTO \"T\"(\"A\",\"B C\")VALUES(:P2,:P3); END");
}

// Blocks of several sizes run on the server and are kept prepared; a block of a table the
// server does not know gives none and no blocks after it.
TEST(FibBlockInsert, BlocksOnTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    test::FibTestDb t(QStringLiteral("block_insert"));
    t.exec("create table R (ID integer not null primary key, NAME varchar(10))");
    t.tr->StartTransaction();
    TFIBBlockInsert block;
    block.Setup(t.db.get(), t.tr.get(), "R", {"ID", "NAME"}, Quote, 60, 256, "B");
    int next = 1;
    // Size 5 comes back after a block of size 2, so a kept block is also used again later.
    for (int rows : {5, 2, 5, 7}) {
        TFIBQuery* q = block.Block(rows);
        ASSERT_NE(q, nullptr) << rows;
        for (int r = 0; r < rows; ++r) {
            // The parameters lie row after row, ID before NAME.
            q->Params(2 * r).SetAsInt64(next);
            q->Params(2 * r + 1).SetAsString(QString("n%1").arg(next));
            ++next;
        }
        q->ExecQuery();
    }
    EXPECT_EQ(block.Block(5), block.Block(5));
    t.tr->Commit();
    t.tr->StartTransaction();
    auto q = t.query("select count(*) || '/' || sum(ID) from R");
    q->ExecQuery();
    // 5 + 2 + 5 + 7 = 19 rows, and the ids 1 to 19 add up to 19 * 20 / 2 = 190.
    EXPECT_EQ(q->Fields(0).AsString(), "19/190");
    q->Close();
    t.tr->Commit();

    t.tr->StartTransaction();
    TFIBBlockInsert missing;
    missing.Setup(t.db.get(), t.tr.get(), "NO_SUCH", {"ID"}, Quote, 12, 256, "B");
    EXPECT_EQ(missing.Block(3), nullptr);
    // After the failure a full block is one row.
    EXPECT_EQ(missing.Rows(), 1);
    t.tr->Rollback();
}

} // namespace
} // namespace harlock
