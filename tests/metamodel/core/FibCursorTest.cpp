/*
 * Runs a forward-only cursor against a live Firebird server and checks its field definitions,
 * typed values, BLOB streams, row counts and errors, then checks how an XML serializer finds or
 * appends named collection items. The cursor tests share a fixture that builds one table with
 * three rows and hands out cursors bound to its database and transaction. A cursor has to be
 * opened before its definitions or rows can be read. The serializer test needs no server.
 */
#include "metamodel/core/FibCursor.h"
#include "metamodel/core/IBXMLSerializer.h"
#include "metamodel/core/MetaNamedItems.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibTypes.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QIODevice>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Row 1 fills every column, row 2 holds the smallest fractions, a negative number and nulls, and
// row 3 has text and a BLOB that are empty but not null.
class CursorDb : public FibTestDb {
public:
    CursorDb() : FibTestDb(QStringLiteral("cursor"))
    {
        // BLOB sub-type 1 is text and 0 is binary, so the two columns must come out as different
        // field types.
        exec("create table T (ID integer not null, TS timestamp, TM time, TXT blob sub_type 1, "
             "BIN blob sub_type 0, N numeric(18,4), S varchar(10))");
        exec("insert into T values (1, '2024-05-06 07:08:09.1234', '23:59:59.9999', 'first text', "
             "x'00FF10', 12345678901234.5678, 'one')");
        // The timestamp lies one ten-thousandth of a second after midnight, the smallest step the
        // type can hold.
        exec("insert into T values (2, '1899-12-30 00:00:00.0001', '00:00:00.0000', null, null, "
             "-0.0001, null)");
        exec("insert into T values (3, null, null, '', x'', 0, 'three')");
    }
    // The cursor gets raw pointers to the fixture's database and transaction. The tests declare
    // CursorDb before the cursor, so the cursor is destroyed first. SQL is a list of lines, hence
    // the split.
    std::unique_ptr<TFibCursor> cursor(const QString& sql)
    {
        auto c = std::make_unique<TFibCursor>();
        c->SetDatabase(db.get());
        c->SetTransaction(tr.get());
        c->SQL = sql.split(QLatin1Char('\n'));
        return c;
    }
};

} // namespace

TEST(FibCursor, ReadsALiveTableForward)
{
    // Stands before CursorDb, whose constructor already runs statements on the server.
    HARLOCK_REQUIRE_FB_SERVER();
    CursorDb t;
    auto c = t.cursor("select ID, TS, TM, TXT, BIN, N, S from T\norder by ID;");
    c->Open();
    ASSERT_TRUE(c->IsCursorOpen());
    EXPECT_EQ(c->GetRecordCount(), 3); // counted without the ";"
    EXPECT_TRUE(c->RecordCountKnown());
    ASSERT_EQ(c->FieldCount(), 7);
    // Expected types in the order of the select list, so the loop index is also the column number.
    const TFibCursor::TFieldType types[] = {
        TFibCursor::ftInteger, TFibCursor::ftDateTime, TFibCursor::ftTime,      TFibCursor::ftMemo,
        TFibCursor::ftBlob,    TFibCursor::ftBCD,      TFibCursor::ftWideString};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c->FieldDefs()[size_t(i)].DataType, types[i]) << i;
    EXPECT_EQ(c->FieldDefs()[3].BlobSubType, 1);
    // For numeric(18,4) Size carries the scale and Precision the number of digits.
    EXPECT_EQ(c->FieldDefs()[5].Size, 4);
    EXPECT_EQ(c->FieldDefs()[5].Precision, 18);
    // ID is declared not null, which shows up as Required.
    EXPECT_TRUE(c->FieldDefs()[0].Required);

    // Row 1: fractions to 1/10,000 s, exact numerics, BLOB bytes.
    ASSERT_FALSE(c->Eof());
    EXPECT_EQ(c->GetFieldValue(0).toInt(), 1);
    const auto ts = c->GetFieldValue(1).value<TFIBTimeStamp>();
    EXPECT_EQ(ts.Date, QDate(2024, 5, 6));
    // Time counts ten-thousandths of a second since midnight: 07:08:09 is 25689 seconds, so with
    // .1234 the value is 256891234.
    EXPECT_EQ(ts.Time, uint32_t(((7 * 60 + 8) * 60 + 9) * 10000 + 1234));
    EXPECT_EQ(c->GetFieldValue(2).value<TFIBTimeStamp>().Time, 86399u * 10000 + 9999);
    EXPECT_EQ(c->GetFieldValue(3).toString(), "first text");
    const TFIBDecimal n = c->GetFieldValue(5).value<TFIBDecimal>();
    // The value is kept as an integer with four implied decimals. All 18 digits must survive,
    // which a double could not promise.
    EXPECT_EQ(n.Unscaled, 123456789012345678LL);
    EXPECT_EQ(n.toString(), "12345678901234.5678");
    EXPECT_EQ(c->GetFieldValue(6).toString(), "one");
    auto blob = c->CreateBlobStream(4);
    // The length is given because the data starts with a zero byte, where a C string would end.
    EXPECT_EQ(blob->readAll(), QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(c->CreateBlobStream(3)->readAll(), "first text");

    // Row 2: nulls answer no data and the value false.
    ASSERT_TRUE(c->Next());
    EXPECT_EQ(c->GetFieldValue(1).value<TFIBTimeStamp>().Time, 1u);
    EXPECT_EQ(c->GetFieldValue(5).value<TFIBDecimal>().toString(), "-0.0001");
    QVariant v;
    EXPECT_FALSE(c->GetFieldData(3, &v));
    EXPECT_TRUE(c->IsNull(3));
    // GetFieldValue gives false for a null, so only IsNull or the result of GetFieldData can tell
    // a null from a real value.
    EXPECT_EQ(c->GetFieldValue(6), QVariant(false));
    // A null BLOB still yields a stream that can be read; it is just empty.
    EXPECT_TRUE(c->CreateBlobStream(4)->readAll().isEmpty());
    // A null target only asks whether the field holds data.
    EXPECT_TRUE(c->GetFieldData(0, nullptr));

    ASSERT_TRUE(c->Next());
    EXPECT_EQ(c->GetFieldValue(6).toString(), "three");
    // Rows can only be read forward. The refused step back does not disturb the cursor: the next
    // call still finds the end after row 3.
    EXPECT_THROW(c->Prior(), EFibCursorError);
    EXPECT_FALSE(c->Next());
    EXPECT_TRUE(c->Eof());

    // First runs the statement again.
    c->First();
    EXPECT_FALSE(c->Eof());
    EXPECT_EQ(c->GetFieldValue(0).toInt(), 1);
    int rows = 0;
    // The loop restarts from a cursor already on row 1, so the count would be wrong if First kept
    // the old position.
    for (c->First(); !c->Eof(); c->Next())
        ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(c->GetQueryRecordCount(), 3);
    c->Close();
    EXPECT_FALSE(c->IsCursorOpen());
    // Closing drops the field definitions as well as the rows.
    EXPECT_EQ(c->FieldCount(), 0);
}

TEST(FibCursor, CountsThatCannotBeTakenAreUnknown)
{
    HARLOCK_REQUIRE_FB_SERVER();
    CursorDb t;
    // A block cannot be wrapped in a derived table; its rows still read.
    auto c =
        t.cursor("execute block returns (X integer) as begin X = 1; suspend; X = 2; suspend; end");
    c->Open();
    EXPECT_EQ(c->GetRecordCount(), TFibCursor::UnknownRecordCount);
    EXPECT_FALSE(c->RecordCountKnown());
    int rows = 0;
    for (; !c->Eof(); c->Next())
        ++rows;
    EXPECT_EQ(rows, 2);

    // An empty statement counts 0 and its execution fails.
    auto empty = t.cursor("   ");
    // Open throws, yet the count afterwards is 0 and not UnknownRecordCount.
    EXPECT_ANY_THROW(empty->Open());
    EXPECT_EQ(empty->GetRecordCount(), 0);
}

TEST(FibCursor, ServerErrorsKeepTheirText)
{
    HARLOCK_REQUIRE_FB_SERVER();
    CursorDb t;
    auto c = t.cursor("select * from NO_SUCH_TABLE");
    try {
        c->Open();
        // Reached only when Open returns without throwing.
        FAIL() << "no error";
    } catch (const EFIBError& e) {
        EXPECT_TRUE(e.Message().contains("NO_SUCH_TABLE")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("qwerty"));
    }
}

TEST(FibCursor, DbKeyColumnIsHidden)
{
    HARLOCK_REQUIRE_FB_SERVER();
    CursorDb t;
    auto c = t.cursor("select ID, S, rdb$db_key as DB_KEY from T order by ID");
    c->Open();
    ASSERT_EQ(c->FieldCount(), 3);
    EXPECT_EQ(c->FieldDefs()[2].Name, "DB_KEY");
    EXPECT_EQ(c->FieldDefs()[2].DataType, TFibCursor::ftString);
    EXPECT_FALSE(c->FieldDefs()[2].Visible);
    EXPECT_TRUE(c->FieldDefs()[1].Visible);
    // The lookup ignores case: "db_key" finds DB_KEY.
    EXPECT_EQ(c->FieldIndex("db_key"), 2);
    // Elsewhere than last it stays visible.
    auto d = t.cursor("select rdb$db_key as DB_KEY, ID from T");
    d->Open();
    EXPECT_TRUE(d->FieldDefs()[0].Visible);
}

namespace {

class TNamedItems : public TMetaNamedItemCollection {
public:
    TNamedItems() : TMetaNamedItemCollection(NamedItemClassOf<TMetaNamedItem>()) {}
};

} // namespace

// Items has no setter, so reading XML has to fill the existing collection in place.
class TProjectLike : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TMetaNamedItemCollection* Items READ GetItems CONSTANT)
public:
    TProjectLike() { Items.setParent(this); }
    TMetaNamedItemCollection* GetItems() { return &Items; }
    TNamedItems Items;
};

namespace {

} // namespace

TEST(IBXMLSerializer, NamedItemsAreFoundOrAppended)
{
    TNamedItems items;
    auto* a = static_cast<TMetaNamedItem*>(items.Add());
    a->SetName("ALPHA");
    TIFXMLSerializer s;
    EXPECT_EQ(s.CreateCollectionItem(&items, "ALPHA"), a);
    TCollectionItem* b = s.CreateCollectionItem(&items, "BETA");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(static_cast<TMetaNamedItem*>(b)->GetName(), "BETA");
    // The second request finds the item the first one appended instead of adding a duplicate.
    EXPECT_EQ(s.CreateCollectionItem(&items, "BETA"), b);

    // Other collections make their own items.
    TCollection plain(ItemClassOf<TCollectionItem>());
    EXPECT_EQ(s.CreateCollectionItem(&plain, "X"), nullptr);

    // Named items read from a project text fill the item of that name.
    TProjectLike project;
    auto* p = static_cast<TMetaNamedItem*>(project.Items.Add());
    p->SetName("ALPHA");
    s.Deserialize(&project, "<TProjectLike><Items>"
                            "<TMetaNamedItem><Name>ALPHA</Name></TMetaNamedItem>"
                            "<TMetaNamedItem><Name>GAMMA</Name></TMetaNamedItem>"
                            "</Items></TProjectLike>");
    ASSERT_EQ(project.Items.Count(), 2); // ALPHA filled again, GAMMA appended
    // The same pointer shows that the item was filled in place and not replaced.
    EXPECT_EQ(project.Items.GetItem(0), p);
    EXPECT_EQ(project.Items.GetItem(1)->GetName(), "GAMMA");

    // What is written: unchanged collections and model objects without changes are left out.
    EXPECT_FALSE(s.CanSerializeObject(&items));
    EXPECT_TRUE(s.CanSerializeCollection(&plain));
    EXPECT_FALSE(s.CanSerializeCollection(nullptr));
    EXPECT_EQ(s.CanSerializeCollection(&items), items.IsModified());
    QObject modelObject, other;
    // The query answers false for an object known to be unchanged and nullopt when it has no
    // opinion, in which case the object is written.
    TIFXMLSerializer::SetModifiedQuery([&](QObject* o) -> std::optional<bool> {
        if (o == &modelObject)
            return false;
        return std::nullopt;
    });
    EXPECT_FALSE(s.CanSerializeObject(&modelObject));
    EXPECT_TRUE(s.CanSerializeObject(&other));
    // The query is static and refers to the local modelObject, so it must be taken out before this
    // test returns.
    TIFXMLSerializer::SetModifiedQuery(nullptr);
}

#include "FibCursorTest.moc"
