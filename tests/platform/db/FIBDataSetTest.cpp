// The Firebird dataset against the live server: cached updates with generated
// SQL, bookmarks over a sort, locate, filter, BLOB streams, errors of views.
#include "platform/db/DataSetTableModel.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/FibCursor.h"
#include "tests/platform/db/QtPrinters.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FibTestDb;

namespace {

// The dataset gets raw pointers to the fixture's database and transaction, so a test must declare
// its FibTestDb first: locals are destroyed in reverse order, and the dataset then goes before
// what it points to. It is returned closed, which leaves the caller room to set update and prepare
// options before Open.
std::unique_ptr<TpFIBDataSet> makeDataSet(FibTestDb& t, const QString& sql, bool cached)
{
    auto ds = std::make_unique<TpFIBDataSet>();
    ds->SetName("DbDS_1");
    ds->SetDatabase(t.db.get());
    ds->SetTransaction(t.tr.get());
    ds->SetSelectSQLText(sql);
    ds->SetCachedUpdates(cached);
    return ds;
}

// Walks the rows in their current order, so the list shows the effect of a sort as well as the
// content. It moves the cursor to the end, and a caller that needs a certain row must locate it
// again afterwards.
QList<int> ids(TDataSet& ds)
{
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName("ID")->AsInteger();
    return out;
}

} // namespace

TEST(ds_live, CachedUpdatesSortLocateFilterAndBlob)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live");
    t.exec(
        "create table T (ID integer not null primary key, NAME varchar(20), AMOUNT numeric(18,4), "
        "STAMP timestamp, DATA blob sub_type 0, NOTE blob sub_type 1, FLAG boolean)");

    auto ds = makeDataSet(t, "select * from T", true);
    ds->AutoUpdateOptions().UpdateTableName = "T";
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->UpdateTableName(), "T");
    EXPECT_EQ(ds->FieldByName("ID")->DataType(), ftInteger);
    EXPECT_EQ(ds->FieldByName("NAME")->DataType(), ftWideString); // a UTF8 connection
    EXPECT_EQ(ds->FieldByName("NAME")->Size(), 20);
    // An exact numeric becomes a BCD field whose Size is the scale, not the width: numeric(18,4)
    // gives 4.
    EXPECT_EQ(ds->FieldByName("AMOUNT")->DataType(), ftBCD);
    EXPECT_EQ(ds->FieldByName("AMOUNT")->Size(), 4);
    EXPECT_EQ(ds->FieldByName("STAMP")->DataType(), ftDateTime);
    EXPECT_EQ(ds->FieldByName("DATA")->DataType(), ftBlob);
    EXPECT_EQ(ds->FieldByName("NOTE")->DataType(), ftMemo);
    EXPECT_EQ(ds->FieldByName("FLAG")->DataType(), ftBoolean);

    const char* names[] = {"ABC", "def", "ghi"};
    for (int i = 1; i <= 3; ++i) {
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(i);
        ds->FieldByName("NAME")->SetAsWideString(names[i - 1]);
        // Row 2 gets 12345678901234.5672, which uses all 18 digits of numeric(18,4). A double
        // holds only 15 to 17 significant digits, so a detour through floating point would show in
        // the last ones.
        ds->FieldByName("AMOUNT")->SetAsBCD("12345678901234.567" + QString::number(i));
        // The fourth decimal of the second differs per row (.1231, .1232, .1233). Firebird keeps
        // timestamps to 1/10000 second, and a conversion through milliseconds would lose exactly
        // that digit.
        ds->FieldByName("STAMP")->SetText("2024-01-02 03:04:05.123" + QString::number(i));
        ds->FieldByName("FLAG")->SetAsBoolean(i % 2 == 1);
        ds->Post();
    }
    // The edit and the delete below hit rows that exist only in the cache so far. Row 2 must
    // therefore reach the server with its edited name, and row 3 must not remain there at all.
    ASSERT_TRUE(ds->Locate("ID", 2));
    ds->Edit();
    ds->FieldByName("NAME")->SetAsWideString("EDITED");
    ds->Post();
    ASSERT_TRUE(ds->Locate("ID", 3));
    ds->Delete();
    EXPECT_TRUE(ds->UpdatesPending());
    // The order matters: the changes are sent inside the transaction, the transaction is
    // committed, and only then is the cache told that they are final. An exception in either of
    // the first two steps skips CommitUpdates.
    ds->ApplyUpdates();
    t.tr->Commit();
    ds->CommitUpdates();
    ds->Close();

    ds->Open(); // starts the transaction again
    EXPECT_EQ(ids(*ds), (QList<int>{1, 2}));
    ASSERT_TRUE(ds->Locate("ID", 2));
    EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "EDITED");
    EXPECT_EQ(ds->FieldByName("AMOUNT")->AsBCD(), "12345678901234.5672");
    EXPECT_EQ(ds->FieldByName("STAMP")->Text(), "2024-01-02 03:04:05.1232");
    // Row 2 was given i % 2 == 1, which is false. The check also shows that a stored false comes
    // back as a value.
    EXPECT_FALSE(ds->FieldByName("FLAG")->AsBoolean());

    // A bookmark taken before the sort finds its row afterwards.
    const TDataSet::TBookmark mark = ds->GetBookmark();
    // The second list holds one ascending flag per sort column; false sorts ID downwards, so 1, 2
    // becomes 2, 1.
    ds->DoSort({ds->FieldByName("ID")->Index()}, {false});
    EXPECT_EQ(ids(*ds), (QList<int>{2, 1}));
    // The walk in ids() left the cursor at the end, so the bookmark really has to move it back to
    // the row with ID 2.
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);

    EXPECT_TRUE(ds->Locate("NAME", "abc", loCaseInsensitive));
    EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "ABC");

    // Of the rows 1 and 2 only ID 2 passes, and RecordCount follows the filter. The filter is
    // switched off again because the next step has to locate ID 1, which it hides.
    ds->SetFilter("(ID > 1)");
    ds->SetFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->SetFiltered(false);

    // A BLOB written through CreateBlobStream reads back byte-equal.
    QByteArray bytes(100 * 1024, '\0');
    // The term i * 31 alone repeats every 256 bytes. Mixing in i >> 8 makes neighbouring blocks
    // differ: byte 0 is 0 and byte 256 is 1, so a block that is lost or written twice at a segment
    // border changes the comparison.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31) ^ (i >> 8));
    ASSERT_TRUE(ds->Locate("ID", 1));
    ds->Edit();
    {
        // FieldByName returns a plain TField, and the static cast is valid only because DATA is
        // declared as a blob. The inner scope ends the stream before Post, since the written bytes
        // reach the field when the stream closes.
        auto* blob = static_cast<TBlobField*>(ds->FieldByName("DATA"));
        auto stream = blob->CreateBlobStream(bmReadWrite);
        stream->write(bytes);
    }
    ds->FieldByName("NOTE")->SetAsWideString(QStringLiteral("Grüße"));
    ds->Post();
    ds->ApplyUpdates();
    t.tr->Commit();
    ds->CommitUpdates();
    ds->Close();
    // A second dataset without cached updates reads the row, so the comparison is with what the
    // server stored and not with the rows still held by the first one.
    auto check = makeDataSet(t, "select ID, DATA, NOTE from T where ID = 1", false);
    check->Open();
    EXPECT_EQ(check->FieldByName("DATA")->AsBytes(), bytes);
    EXPECT_EQ(static_cast<TBlobField*>(check->FieldByName("DATA"))->BlobSize(), bytes.size());
    EXPECT_EQ(check->FieldByName("NOTE")->AsWideString(), QStringLiteral("Grüße"));
    EXPECT_TRUE(static_cast<TBlobField*>(check->FieldByName("NOTE"))->IsUnicodeText());
    check->Close();
    // The option is changed while the dataset is closed and takes effect at the next Open: the
    // same column turns from ftMemo into ftWideMemo, while its text stays the same.
    check->SetPrepareOptions(check->PrepareOptions() | psSupportUnicodeBlobs);
    check->Open();
    EXPECT_EQ(check->FieldByName("NOTE")->DataType(), ftWideMemo);
    EXPECT_EQ(check->FieldByName("NOTE")->AsWideString(), QStringLiteral("Grüße"));
}

TEST(ds_live, DirectPostsRefreshAndKeysFromTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_direct");
    // The key has two columns, which makes the dataset find both of them. U is filled by the
    // trigger below alone, so a correct U on the client can only come from reading the row back.
    t.exec("create table K (A integer not null, B varchar(5) not null, V integer, U varchar(10), "
           "constraint PK_K primary key (A, B))");
    // The trigger joins the upper-case B and V: ('x', 10) gives X10, and after V becomes 11 it
    // gives X11.
    t.exec("create trigger K_BU for K before insert or update as begin new.U = upper(new.B) || "
           "new.V; end");
    auto ds = makeDataSet(t, "select A, B, V, U from K", false);
    ds->SetPrepareOptions(ds->PrepareOptions() | pfSetRequiredFields);
    ds->Open();
    EXPECT_EQ(ds->UpdateKeyFields(), (QStringList{"A", "B"})); // from the primary key
    // A belongs to the primary key and is declared not null, while V may be null. With
    // pfSetRequiredFields the field's Required flag follows that difference.
    EXPECT_TRUE(ds->FieldByName("A")->Required());
    EXPECT_FALSE(ds->FieldByName("V")->Required());
    // The values are taken in field order and U is left out. The call also posts the record, and
    // without cached updates this sends the insert at once.
    ds->AppendRecord({1, "x", 10});
    // Refresh after post read the trigger's value back.
    EXPECT_EQ(ds->FieldByName("U")->AsWideString(), "X10");
    ds->AppendRecord({2, "y", 20});
    ds->First();
    ds->Edit();
    ds->FieldByName("V")->SetAsInteger(11);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("U")->AsWideString(), "X11");
    // Last moves to the row (2, 'y'). Its delete goes straight to the server, so after the commit
    // only the row with A = 1 is left to count.
    ds->Last();
    ds->Delete();
    t.tr->Commit();
    ds->Close();
    auto again = makeDataSet(t, "select A, V, U from K", false);
    again->Open();
    EXPECT_EQ(again->RecordCount(), 1);
    EXPECT_EQ(again->FieldByName("V")->AsInteger(), 11);
    // RecordCount above counts the rows the dataset holds, while this asks the server; with a
    // single row both must give 1.
    EXPECT_EQ(again->RecordCountFromSrv(), 1);
    // Refresh reads the current row again.
    again->AutoUpdateOptions().UpdateTableName = "K";
    again->Close();
    // The earlier select left out B, half of the primary key. The new one has the complete key, by
    // which the single row can be refreshed and updated below.
    again->SetSelectSQLText("select A, B, V, U from K");
    again->Open();
    t.exec("update K set V = 12");
    t.tr->CommitRetaining(); // see the other transaction's change
    // The update fired the trigger too, so a refresh has to bring back both V = 12 and U = X12.
    // The dataset stays open across CommitRetaining, which keeps the transaction going.
    again->Refresh();
    EXPECT_EQ(again->FieldByName("V")->AsInteger(), 12);
    EXPECT_EQ(again->FieldByName("U")->AsWideString(), "X12");

    // A row deleted by someone else: the post fails with a clear error, not silently.
    again->First();
    t.exec("delete from K");
    // Edit itself is expected to succeed, as poProtectedEdit is not set and the row is still held
    // in memory. Only Post meets the server, where the update finds no row to change.
    again->Edit();
    again->FieldByName("V")->SetAsInteger(99);
    EXPECT_THROW(again->Post(), EDatabaseError);
    // The refused Post leaves the edit unfinished; Cancel drops it before the dataset is
    // destroyed.
    again->Cancel();
}

TEST(ds_live, PostOnAViewThatCannotBeUpdatedGoesToOnPostError)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_view");
    t.exec("create table T (ID integer not null primary key, NAME varchar(20))");
    t.exec("insert into T values (1, 'a')");
    // Firebird cannot update a view with aggregates and a group by, unless triggers do the work.
    // The update generated for it is thus certain to be refused by the server.
    t.exec("create view V (ID, NAME, CNT) as select ID, max(NAME), count(*) from T group by ID");
    auto ds = makeDataSet(t, "select * from V", true);
    // A view has no primary key from which the key could be read, so the table name and the key
    // field are both given by hand.
    ds->AutoUpdateOptions().UpdateTableName = "V";
    ds->AutoUpdateOptions().KeyFields = "ID";
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->Edit();
    ds->FieldByName("NAME")->SetAsWideString("b");
    ds->Post(); // cached: nothing reaches the server yet
    QString message;
    int calls = 0;
    // The handler is added after the cached Post, so the one call counted below comes from
    // ApplyUpdates. It sees the server's own error as EFIBError, and by choosing daAbort it makes
    // ApplyUpdates end with EAbort instead.
    ds->OnPostError.Add([&](TDataSet&, const Exception& e, TDataAction& action) {
        ++calls;
        message = e.Message();
        EXPECT_NE(dynamic_cast<const EFIBError*>(&e), nullptr);
        action = daAbort;
    });
    EXPECT_THROW(ds->ApplyUpdates(), EAbort);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(ds->UpdatesPending()); // the change is kept
    // The failed update is still in the cache; cancelling it puts back the value read at Open, so
    // NAME changes from b to a again.
    ds->CancelUpdates();
    EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "a");
}

TEST(ds_live, ModelFetchesServerRowsOnAWorker)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_model");
    t.exec("create table N (ID integer, NAME varchar(10))");
    // One block inserts the 1000 rows on the server, which saves 1000 round trips. Row i is (i,
    // 'n' followed by i), so each expected cell follows from its position.
    t.exec("execute block as declare i integer = 1; begin while (i <= 1000) do begin "
           "insert into N values (:i, 'n' || :i); i = i + 1; end end");
    auto ds = makeDataSet(t, "select ID, NAME from N order by ID", false);
    ds->SetStatistics(true);
    ds->Open();
    int ends = 0;
    ds->OnEndScroll.Add([&](TDataSet&) { ++ends; });
    TDataSetTableModel model(ds.get());
    // With 300 rows a chunk, 1000 rows cannot arrive in one fetch, so the loop below has to ask
    // repeatedly and the end event has to wait for the last chunk.
    model.SetChunkSize(300);
    QElapsedTimer timer;
    timer.start();
    // Both conditions are needed: while a fetch runs on the worker the loop must go on waiting,
    // and it may start the next one only when none is running. Its results are taken over while
    // processEvents runs this thread's event loop; without that call the loop would not advance.
    // The limit of 60000 ms turns a hang into a failure.
    while (model.canFetchMore() || model.IsFetching()) {
        if (!model.IsFetching())
            model.fetchMore();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_LT(timer.elapsed(), 60000);
    }
    EXPECT_EQ(model.rowCount(), 1000);
    // Model rows count from 0, so row 999 holds ID 1000 and row 499 holds n500.
    EXPECT_EQ(model.data(model.index(999, 0)).toInt(), 1000);
    EXPECT_EQ(model.data(model.index(499, 1)).toString(), "n500");
    // The end of the data is reported once for the whole fetch, not once for each chunk.
    EXPECT_EQ(ends, 1);
    ds->Last();
    EXPECT_EQ(ds->RecordCount(), 1000);
    const TFIBPerformance& perf = ds->Performance();
    EXPECT_TRUE(perf.Available);
    // The sum is checked, since pages already in the server's cache are fetched without a read
    // from disk, and Reads alone could be 0.
    EXPECT_GT(perf.Reads + perf.Fetches, 0);
}

TEST(ds_live, MasterDetailTakesParametersFromTheMaster)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_md");
    t.exec("create table M (ID integer not null primary key)");
    t.exec("create table D (MID integer, X integer)");
    t.exec("insert into M values (1)");
    t.exec("insert into M values (2)");
    t.exec("insert into D values (1, 10)");
    t.exec("insert into D values (2, 20)");
    t.exec("insert into D values (2, 21)");
    auto master = makeDataSet(t, "select ID from M order by ID", false);
    // The parameter has the name of the master's field: :ID takes its value from M.ID, although
    // the detail's own column is called MID.
    auto detail = makeDataSet(t, "select X from D where MID = :ID order by X", false);
    TDataSource src;
    src.SetDataSet(master.get());
    master->Open();
    // The master is open and on its first row before the detail is linked and opened, so :ID is 1
    // and the one row with X = 10 is found.
    detail->SetDataSource(&src);
    detail->Open();
    EXPECT_TRUE(detail->AllFetched()); // a detail fetches all its rows
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("X")->AsInteger(), 10);
    // Moving the master is enough to run the detail again with :ID = 2. It must then stand on the
    // first of its two new rows, X = 20, with all of them fetched.
    master->Next();
    EXPECT_TRUE(detail->AllFetched());
    EXPECT_EQ(detail->RecordCount(), 2);
    EXPECT_EQ(detail->FieldByName("X")->AsInteger(), 20);
}

TEST(ds_live, ForwardCursorCountsAndReadsOnce)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_cursor");
    t.exec("create table T (ID integer, NAME varchar(10), DATA blob sub_type 1)");
    // QString::arg replaces every %1 in the text, so i = 3 gives (3, 'n3', 'memo 3').
    for (int i = 1; i <= 5; ++i)
        t.exec(QStringLiteral("insert into T values (%1, 'n%1', 'memo %1')").arg(i));
    TFibCursor cursor;
    cursor.SetName("Extract");
    cursor.SetDatabase(t.db.get());
    cursor.SetTransaction(t.tr.get());
    // The ";" is removed for the count only.
    cursor.SetSQL({"select ID, NAME, DATA, rdb$db_key as DB_KEY_1 from T order by ID;"});
    cursor.Open();
    EXPECT_EQ(cursor.RecordCount(), 5);
    EXPECT_TRUE(cursor.Unidirectional());
    ASSERT_EQ(cursor.FieldCount(), 4);
    EXPECT_FALSE(cursor.Field(3)->Visible()); // DB_KEY
    EXPECT_EQ(cursor.FieldByName("DATA")->SubType(), 1);
    QStringList names;
    // The memo is read while its row is current, because a forward cursor cannot come back to it
    // after Next.
    for (; !cursor.Eof(); cursor.Next())
        names << cursor.FieldByName("NAME")->AsWideString() + "/" +
                     cursor.FieldByName("DATA")->AsWideString();
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(names.last(), "n5/memo 5");
    // Going back one row is refused, but First below is allowed even after the end was reached,
    // and it must deliver row 1 again.
    EXPECT_THROW(cursor.Prior(), EDatabaseError);
    cursor.First();
    EXPECT_EQ(cursor.FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(cursor.GetFieldValue(cursor.FieldByName("ID")).toInt(), 1);
    cursor.Close();
    // The DB_KEY column without a name cannot be counted in a derived table: unknown.
    cursor.SetSQL({"select ID, rdb$db_key from T"});
    cursor.Open();
    EXPECT_FALSE(cursor.RecordCountKnown());
    EXPECT_EQ(cursor.RecordCount(), -1);
    EXPECT_EQ(cursor.FieldByName("ID")->AsInteger(), 1);
    cursor.Close();

    // A statement that cannot be counted as a derived table opens with an unknown count.
    TFibCursor block;
    block.SetDatabase(t.db.get());
    block.SetTransaction(t.tr.get());
    block.SetSQL({"execute block returns (X integer) as begin X = 7; suspend; end"});
    block.Open();
    EXPECT_EQ(block.GetRecordCount(), TFibCursor::UnknownRecordCount);
    EXPECT_EQ(block.FieldByName("X")->AsInteger(), 7);
}

TEST(ds_live, ArraysProtectedEditAndReadOnlySelects)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_more");
    t.exec("create table A (ID integer not null primary key, NUMS integer[1:3], NAME varchar(10))");
    t.exec("insert into A (ID, NAME) values (1, 'one')");
    auto ds = makeDataSet(t, "select * from A", false);
    // The option must be set before Edit, which then locks the row on the server. Without it Edit
    // would leave the row open to other transactions until Post.
    ds->SetOptions(ds->Options() | poProtectedEdit);
    ds->Open();
    TField* nums = ds->FieldByName("NUMS");
    EXPECT_EQ(nums->DataType(), ftBytes);
    EXPECT_TRUE(nums->IsArray());
    ASSERT_EQ(nums->ArrayDesc().toList().size(), 1);
    // The dimension is packed into one number, the lower bound in the low 16 bits and the upper
    // bound above them. For [1:3] this is 1 + 3 * 65536 = 196609.
    EXPECT_EQ(nums->ArrayDesc().toList()[0].toUInt(), 1u | (3u << 16));
    ds->Edit(); // locks the row
    TVariantArray a;
    // Both bounds are inclusive, so {1, 3} goes with exactly three values.
    a.Bounds = {{1, 3}};
    a.Values = {10, 20, 30};
    nums->SetValue(QVariant::fromValue(a));

    // Another transaction cannot change the locked row.
    TFIBTransaction other;
    other.SetDefaultDatabase(t.db.get());
    // The nowait setting is essential: the lock belongs to a transaction of this same thread, so a
    // waiting update would block the thread that has to release it. With nowait the conflict is
    // raised at once.
    other.SetTRParams({"write", "nowait", "read_committed", "rec_version"});
    other.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(t.db.get());
    q.SetTransaction(&other);
    q.SetSQLText("update A set NAME = 'x' where ID = 1");
    EXPECT_THROW(q.ExecQuery(), EFIBError);
    // The second transaction ends here, before the locked row is posted and committed through the
    // first one.
    other.Rollback();

    ds->Post();
    t.tr->Commit();
    ds->Open();
    const TVariantArray back = ds->FieldByName("NUMS")->Value().value<TVariantArray>();
    EXPECT_EQ(back.Values, (QVariantList{10, 20, 30}));
    EXPECT_EQ(back.Bounds, (std::vector<std::pair<int, int>>{{1, 3}}));
    ds->Close();

    // A join has no single update table: the dataset is read-only.
    auto join = makeDataSet(t, "select a.ID, b.NAME from A a join A b on b.ID = a.ID", false);
    join->Open();
    EXPECT_TRUE(join->UpdateTableName().isEmpty());
    EXPECT_FALSE(join->CanModify());
    EXPECT_THROW(join->Edit(), EDatabaseError);
    // An alias, a condition and an order by do not stand in the way: the select still reads one
    // table, and the name found is the table A and not its alias a.
    auto single = makeDataSet(t, "select ID, NAME from A a where ID > 0 order by ID", false);
    single->Open();
    EXPECT_EQ(single->UpdateTableName(), "A");
}

TEST(ds_live, PrepareOptionsFromTheSystemTables)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_prep");
    t.exec("create domain D_BOOL as smallint");
    // The first insert leaves out QTY, which becomes 5 by default, and TWICE is computed from it
    // as 10. NAME is also not null but has no default, so the two columns differ in Required
    // below.
    t.exec("create table P (ID bigint not null primary key, FLAG D_BOOL, QTY integer default 5 not "
           "null, "
           "NAME varchar(10) not null, TWICE computed by (QTY * 2))");
    t.exec("insert into P (ID, FLAG, NAME) values (1, 1, 'a')");
    auto ds =
        makeDataSet(t, "select ID, FLAG, QTY, NAME, TWICE, QTY + 1 as NEXT_QTY from P", false);
    // This replaces the whole set of options, where other tests add to the current ones with |.
    // Hence psUseLargeIntField is off here, and the BIGINT column arrives as BCD with scale 0.
    ds->SetPrepareOptions(psUseBooleanField | pfSetRequiredFields | pfSetReadOnlyFields |
                          pfImportDefaultValues);
    ds->Open();
    EXPECT_EQ(ds->FieldByName("ID")->DataType(), ftBCD); // BIGINT without psUseLargeIntField
    EXPECT_EQ(ds->FieldByName("ID")->Size(), 0);
    // The column is a smallint through its domain D_BOOL; psUseBooleanField presents it as a
    // boolean, and the stored 1 reads as true.
    EXPECT_EQ(ds->FieldByName("FLAG")->DataType(), ftBoolean);
    EXPECT_TRUE(ds->FieldByName("FLAG")->AsBoolean());
    EXPECT_TRUE(ds->FieldByName("NAME")->Required());
    EXPECT_FALSE(ds->FieldByName("QTY")->Required()); // it has a default
    EXPECT_EQ(ds->FieldByName("QTY")->DefaultExpression(), "5");
    EXPECT_TRUE(ds->FieldByName("TWICE")->ReadOnly());
    // NEXT_QTY is an expression and TWICE a computed column. Neither can be written, so
    // pfSetReadOnlyFields marks both, while the plain column NAME stays writable.
    EXPECT_TRUE(ds->FieldByName("NEXT_QTY")->ReadOnly());
    EXPECT_FALSE(ds->FieldByName("NAME")->ReadOnly());
    // An insert leaves NULL columns out, so the server's default applies.
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(2);
    ds->FieldByName("NAME")->SetAsWideString("b");
    ds->FieldByName("FLAG")->SetAsBoolean(false);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("QTY")->AsInteger(), 5); // refreshed after post
    EXPECT_EQ(ds->FieldByName("TWICE")->AsInteger(), 10);
    EXPECT_FALSE(ds->FieldByName("FLAG")->AsBoolean());
}

TEST(ds_live, TextOfOtherConnectionCharacterSets)
{
    HARLOCK_REQUIRE_FB_SERVER();
    for (const QString& charset :
         {QStringLiteral("WIN1251"), QStringLiteral("NONE"), QStringLiteral("UTF8")}) {
        // Each pass creates its own database object with another connection character set and
        // drops it at the end of the pass, so no row of one set is left for the next.
        FibTestDb t("ds_live_cs", true, charset);
        t.exec(
            "create table C (ID integer not null primary key, V varchar(10) character set WIN1251, "
            "U varchar(10) character set UTF8, CH char(4) character set UTF8)");
        auto ds = makeDataSet(t, "select * from C", false);
        ds->AutoUpdateOptions().UpdateTableName = "C";
        ds->Open();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(1);
        // The same Cyrillic word goes into a WIN1251 and a UTF8 column. Whatever the connection
        // uses, each column must be converted by its own character set to read back equal.
        ds->FieldByName("V")->SetAsWideString(QStringLiteral("Привет"));
        ds->FieldByName("U")->SetAsWideString(QStringLiteral("Привет"));
        ds->FieldByName("CH")->SetAsWideString(QStringLiteral("Жж"));
        ds->Post();
        t.tr->Commit();
        ds->Open();
        EXPECT_EQ(ds->FieldByName("V")->AsWideString(), QStringLiteral("Привет"))
            << charset.toStdString();
        EXPECT_EQ(ds->FieldByName("U")->AsWideString(), QStringLiteral("Привет"))
            << charset.toStdString();
        // CH is a char(4) holding two letters, and the server fills it up with blanks, so the text
        // is trimmed before the comparison.
        EXPECT_EQ(ds->FieldByName("CH")->AsWideString().trimmed(), QStringLiteral("Жж"))
            << charset.toStdString();
        // Size counts characters: varchar(10) in UTF8 may take 40 bytes, yet the field must report
        // 10.
        EXPECT_EQ(ds->FieldByName("U")->Size(), 10) << charset.toStdString();
        ds->Close();
    }
}

// A column's length is its own set's characters: a NONE column read through a UTF8
// connection holds its full length, and a text past a column's length is refused before
// anything reaches the server; what the server holds is what was written.
TEST(ds_live, ATextLongerThanItsColumnIsRefusedNeverCut)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_len");
    t.exec("create table L (ID integer not null primary key, N varchar(5) character set NONE, "
           "U varchar(5) character set UTF8, W char(3) character set WIN1252)");
    auto ds = makeDataSet(t, "select * from L", false);
    ds->AutoUpdateOptions().UpdateTableName = "L";
    ds->Open();
    struct Case {
        const char* field;
        int size;
        QString fits;
        QString tooLong;
    };
    // The limits are characters, not bytes: five é take 10 bytes in UTF-8 and still fit U, and the
    // three letters of W take one byte each in WIN1252. For U and W the refused text is just one
    // character longer.
    const std::vector<Case> cases = {
        {"N", 5, QStringLiteral("abcde"), QStringLiteral("toolong")},
        {"U", 5, QStringLiteral("ééééé"), QStringLiteral("éééééé")},
        {"W", 3, QStringLiteral("äöü"), QStringLiteral("äöüx")},
    };
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(1);
    for (const Case& c : cases) {
        TField* f = ds->FieldByName(c.field);
        EXPECT_EQ(f->Size(), c.size) << c.field;
        f->SetAsWideString(c.fits);
        // The fitting text is set first, so the next check can tell that a refusal leaves the old
        // value in place, neither cleared nor cut.
        EXPECT_THROW(f->SetAsWideString(c.tooLong), EStringTruncation) << c.field;
        EXPECT_EQ(f->AsWideString(), c.fits) << c.field;
    }
    ds->Post();
    t.tr->Commit();
    // A transaction of its own and a plain query read the row, so what is compared is committed
    // data and not the dataset's buffer.
    TFIBTransaction other;
    other.SetDefaultDatabase(t.db.get());
    other.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(t.db.get());
    q.SetTransaction(&other);
    q.SetSQLText("select N, U, W from L where ID = 1");
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    // The select lists N, U, W in the order of the cases, so column i belongs to case i; a new
    // case needs its column at the same place.
    for (int i = 0; i < int(cases.size()); ++i)
        EXPECT_EQ(q.Fields(i).AsString(), cases[size_t(i)].fits) << cases[size_t(i)].field;
    q.Close();
    other.Commit();
}

// This works on the text alone and needs no server. The key goes to the end of the select list,
// and the star gets a table prefix because Firebird does not accept a bare star beside other
// columns. An alias replaces the table name as the prefix, and a quoted name keeps its quotes. A
// distinct select is left alone, as a key for each row would make equal rows differ.
TEST(FIBSelectWithDBKey, ATrailingDbKeyForOneTablesSelect)
{
    struct Case {
        const char* sql;
        const char* expected; // "" : left as it is
    } cases[] = {
        {"select * from T", "select T.*, T.RDB$DB_KEY from T"},
        {"SELECT * FROM T ORDER BY ID", "SELECT T.*, T.RDB$DB_KEY FROM T ORDER BY ID"},
        {"select * from T a where ID > 1", "select a.*, a.RDB$DB_KEY from T a where ID > 1"},
        {"select * from T as a", "select a.*, a.RDB$DB_KEY from T as a"},
        {"select first 5 ID, NAME from \"Mixed\"", "select first 5 ID, NAME, \"Mixed\".RDB$DB_KEY from \"Mixed\""},
        {"select *\nfrom T\nwhere ID = 1", "select T.*, T.RDB$DB_KEY from T\nwhere ID = 1"},
        {"select ID, rdb$db_key from T", ""},
        {"select distinct NAME from T", ""},
        {"select * from T where ID in (select ID from U)", ""},
        {"select * from T union select * from U", ""},
        {"update T set ID = 1", ""},
        {"select * from T join U on T.ID = U.ID", "select T.*, T.RDB$DB_KEY from T join U on T.ID = U.ID"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FIBSelectWithDBKey(QString::fromLatin1(c.sql)), QString::fromLatin1(c.expected)) << c.sql;
}

// Rows of a table without a primary or unique key are written through their DB_KEY, which
// the select reads as a hidden trailing field; two equal rows stay apart.
TEST(ds_live, AKeylessTableIsWrittenThroughTheRowsDbKey)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("ds_live_nokey");
    t.exec("create table NK (ID integer, NAME varchar(20))");
    t.exec("insert into NK values (1, 'same')");
    // The two rows are equal in every column, so a condition on their values would match both.
    // Only the DB_KEY can pick one.
    t.exec("insert into NK values (1, 'same')");
    auto ds = makeDataSet(t, "select * from NK", true);
    ds->AutoUpdateOptions().UpdateTableName = "NK";
    ds->Open();
    // Last brings in all rows before the count is checked, and it leaves the cursor on the second
    // row, which is the one edited.
    ds->Last();
    ASSERT_EQ(ds->RecordCount(), 2);
    TField* key = ds->FindField("DB_KEY");
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->Visible());
    // The added key column does not show in the caller's SQL: SelectSQL still returns the text as
    // it was set.
    EXPECT_EQ(ds->SelectSQL().join(' '), "select * from NK");
    ds->Edit();
    ds->FieldByName("NAME")->SetAsWideString("other");
    ds->Post();
    ds->ApplyUpdates();
    t.tr->Commit();
    // No dataset is opened here to start the transaction again after the commit, so it is started
    // by hand for the query.
    t.tr->StartTransaction();
    auto q = t.query("select NAME from NK order by NAME");
    q->ExecQuery();
    QStringList names;
    for (; !q->Eof(); q->Next())
        names << q->Fields(0).AsString();
    q->Close();
    // If the update had matched by values, both rows would read other.
    EXPECT_EQ(names, QStringList({"other", "same"}));
}
