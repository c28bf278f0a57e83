// Navigation, editing, bookmarks, search, filter, sort, events and cached updates.
#include "platform/db/DataSet.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/MemData.h"

#include "tests/platform/db/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace harlock;

namespace {

// ID, NAME, AMOUNT over generated rows; counts fetches; optionally forward only.
class TNumberSource : public TDataSet {
public:
    explicit TNumberSource(int rows, bool forwardOnly = false) : FRows(rows), FForward(forwardOnly)
    {
    }
    int Fetched = 0;
    int Opens = 0;
    // One entry for each change handed to ApplyRecordUpdate, in order of arrival, for example "U1"
    // for a modified record with ID 1.
    std::vector<QString> Applied;

protected:
    void OpenCursor() override
    {
        ++Opens;
        // Starts the rows again from ID 1 on a reopen. Fetched and Opens are left alone, so they
        // add up over the life of the object.
        FNext = 0;
        FieldDefs().Clear();
        FieldDefs().Add("ID", ftInteger);
        FieldDefs().Add("NAME", ftString, 20);
        TFieldDef& amount = FieldDefs().Add("AMOUNT", ftBCD, 2);
        amount.Precision = 18;
    }
    bool FetchNext(TRecordBuilder& r) override
    {
        if (FNext >= FRows)
            return false;
        ++FNext;
        ++Fetched;
        r.SetInt(0, FNext);
        r.SetBytes(1, QByteArray("name") + QByteArray::number(FNext));
        // The decimal is handed over as text, so record 1 has the AMOUNT "1.50".
        r.SetBytes(2, QByteArray::number(FNext) + ".50");
        return true;
    }
    bool IsForwardOnly() const override { return FForward; }
    void ApplyRecordUpdate(TUpdateKind kind, const TRecordView& values,
                           const TRecordView& old) override
    {
        const char* k = kind == ukModify ? "U" : kind == ukInsert ? "I" : "D";
        // An insert has no earlier record, so its ID comes from the new values. A modify or delete
        // is named by the old ID, the one the source knows: changing ID 10 to 12 is logged as
        // "U10".
        const int id = int((kind == ukInsert ? values : old).Int(0));
        Applied.push_back(QString::fromLatin1(k) + QString::number(id));
        // An insert's NULLs given, as field numbers: "I10 null 1".
        for (int no : InsertNullsGiven())
            Applied.back() += QStringLiteral(" null %1").arg(no);
        // Compared with the whole entry, the null suffix included. The entry is already in the log
        // when this throws, so a refused change appears in Applied too.
        if (FailOn == Applied.back())
            throw EDatabaseError("cannot update " + Applied.back());
    }

public:
    QString FailOn;

private:
    int FRows;
    bool FForward;
    int FNext = 0;
};

// Lists the IDs of the visible records in their present order, so filter and sort both show in the
// result. It moves through the dataset and then goes back to the record the caller was on.
QList<int> ids(TDataSet& ds)
{
    QList<int> out;
    const TDataSet::TBookmark mark = ds.GetBookmark();
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName("ID")->AsInteger();
        ds.Next();
    }
    // With an empty mark, as a forward-only dataset gives, or one whose record is gone, there is
    // no place to return to and the dataset stays at its end.
    if (!mark.isEmpty() && ds.BookmarkValid(mark))
        ds.GotoBookmark(mark);
    return out;
}

} // namespace

TEST(DataSet, FetchesOnDemandAndNavigates)
{
    TNumberSource ds(5);
    ds.Open();
    EXPECT_EQ(ds.Fetched, 1); // only the first record to answer Eof
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldCount(), 3);
    // Field names are found without regard to case.
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(ds.FindField("missing"), nullptr);
    EXPECT_THROW(ds.FieldByName("missing"), EDatabaseError);
    // EXPECT_THROW does not show the exception, so the call is repeated to read the message. If it
    // did not throw, this block would pass unnoticed; the check above covers that case.
    try {
        ds.FieldByName("missing");
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'missing' not found");
    }
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.Fetched, 3);
    // MoveBy returns the distance really covered: from record 3 of 5, a move of 10 gets 2 further
    // and sets Eof, with record 5 still current.
    EXPECT_EQ(ds.MoveBy(10), 2);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
    EXPECT_EQ(ds.MoveBy(-2), -2);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 4);
    ds.First();
    // Prior on the first record moves nowhere and sets Bof.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName("AMOUNT")->AsBCD(), "1.50");
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0); // fields made from the definitions go with Close

    TNumberSource empty(0);
    empty.Open();
    // With no records both ends are reached at once. The fields still exist and read as NULL,
    // while Delete has no record to work on and throws.
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Eof() && empty.Bof());
    EXPECT_TRUE(empty.FieldByName("ID")->IsNull());
    EXPECT_THROW(empty.Delete(), EDatabaseError);
}

TEST(DataSet, ForwardOnlyKeepsOneRecordAndRefusesPrior)
{
    TNumberSource ds(3, true);
    ds.SetUnidirectional(true);
    ds.Open();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
    // Three records have been read, but just the current one is held. Prior, sorting and bookmarks
    // all need earlier records, so the first two throw and the bookmark comes back empty.
    EXPECT_EQ(ds.RowCount(), 1);
    EXPECT_THROW(ds.Prior(), EDatabaseError);
    EXPECT_THROW(ds.DoSort({0}, {true}), EDatabaseError);
    EXPECT_TRUE(ds.GetBookmark().isEmpty());
    EXPECT_FALSE(ds.CanModify());
    // The source has no fourth record, which is what sets Eof.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3); // the last record stays current
    ds.First();                                      // runs the source again
    EXPECT_EQ(ds.Opens, 2);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Close();

    // A filter skips records while reading forward.
    ds.SetFilter("(ID >= 2)");
    ds.SetFiltered(true);
    ds.Open();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
}

TEST(DataSet, EditInsertAppendPostCancelDelete)
{
    TdxMemData ds;
    TField* id = ds.AddField("ID", ftInteger);
    TField* name = ds.AddField("NAME", ftString, 10);
    // Being required is checked by Post and not while the record is being filled in.
    name->SetRequired(true);
    ds.Open();
    EXPECT_THROW(id->SetAsInteger(1), EDatabaseError); // not in edit mode
    // The first value belongs to the record id field that TdxMemData puts before the added ones.
    // It is left NULL here, and the dataset numbers the record itself.
    ds.AppendRecord({QVariant(), 1, "one"});
    ds.AppendRecord({QVariant(), 3, "three"});
    ds.First();
    ds.Next();
    ds.Insert(); // before "three"
    id->SetAsInteger(2);
    // A failed Post leaves the dataset in insert state with its values, so the same record can be
    // completed and posted below.
    EXPECT_THROW(ds.Post(), EDatabaseError); // NAME is required
    // The text has 21 characters for a field of 10. It is refused whole, not cut, so NAME is still
    // NULL and the next Post fails as before. The later "two-and-mo" has exactly 10 and fits.
    EXPECT_THROW(name->SetAsWideString("two-and-more-than-ten"), EStringTruncation);
    EXPECT_THROW(ds.Post(), EDatabaseError); // nothing of it was stored
    name->SetAsWideString("two-and-mo");
    ds.Post();
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3}));
    EXPECT_EQ(ds.RecNo(), 2);
    // Record ids follow the order of creation, not position: "one" got 1, "three" got 2, and the
    // record inserted between them got 3.
    EXPECT_EQ(ds.RecIdField()->AsInteger(), 3);

    ds.Edit();
    name->SetAsWideString("zwei");
    EXPECT_TRUE(ds.Modified());
    EXPECT_TRUE(name->Modified());
    EXPECT_FALSE(id->Modified());
    ds.Cancel();
    EXPECT_EQ(name->AsWideString(), "two-and-mo");

    ds.Edit();
    name->SetAsWideString("zwei");
    ds.Next(); // moving posts the edit
    ds.Prior();
    EXPECT_EQ(name->AsWideString(), "zwei");

    // Deletes record 2 of 3. The record after it moves up and becomes current; when the last one
    // is deleted, as below, the one before it does.
    ds.Delete();
    EXPECT_EQ(ids(ds), (QList<int>{1, 3}));
    EXPECT_EQ(id->AsInteger(), 3); // the next record became current
    ds.Last();
    ds.Delete();
    EXPECT_EQ(id->AsInteger(), 1);
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    ds.Edit(); // on an empty dataset Edit inserts
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();
    EXPECT_TRUE(ds.IsEmpty());
    ds.SetReadOnly(true);
    EXPECT_THROW(ds.Append(), EDatabaseError);
}

TEST(DataSet, BookmarksSurviveSortInsertAndDelete)
{
    TNumberSource ds(6);
    ds.Open();
    ds.SetRecNo(4);
    const TDataSet::TBookmark four = ds.GetBookmark();
    ds.SetRecNo(2);
    const TDataSet::TBookmark two = ds.GetBookmark();
    // Bookmarks compare by position in the present order and not by value, so the sign turns round
    // once the rows are sorted descending.
    EXPECT_LT(ds.CompareBookmarks(two, four), 0);
    ds.DoSort({0}, {false});
    EXPECT_EQ(ids(ds), (QList<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2); // the current record stays
    EXPECT_GT(ds.CompareBookmarks(two, four), 0);
    ds.GotoBookmark(four);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
    ds.First();
    // The new record goes in front of all others and shifts every position by one. A bookmark that
    // held a row number would now land on the wrong record.
    ds.Insert();
    ds.FieldByName("ID")->SetAsInteger(99);
    ds.Post();
    ds.GotoBookmark(two);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(two));
    EXPECT_THROW(ds.GotoBookmark(two), EDatabaseError);
    EXPECT_TRUE(ds.BookmarkValid(four));
    // A bookmark that was never given out is reported as invalid and does not raise an error.
    EXPECT_FALSE(ds.BookmarkValid(QByteArray("junk")));
}

// Removals are logged against the id index instead of rebuilding it: every bookmark still
// finds its record after removals anywhere, appends between them and more removals than the
// log holds, and a removed record's bookmark is invalid.
TEST(DataSet, BookmarksFollowManyRemovalsAndAppends)
{
    TdxMemData ds;
    TField* id = ds.AddField("ID", ftInteger);
    ds.Open();
    std::map<int, TDataSet::TBookmark> marks;
    const auto append = [&](int value) {
        ds.AppendRecord({QVariant(), value});
        // Makes sure the new record is the current one when its bookmark is taken.
        ds.Last();
        marks[value] = ds.GetBookmark();
    };
    for (int v = 1; v <= 900; ++v)
        append(v);
    std::set<int> removed;
    int next = 901;
    for (int round = 0; round < 400; ++round) {
        // From the front, the back and the middle in turn.
        const int rows = ds.RecordCount();
        // Positions start at 1. Round 0 removes value 1 and then appends 901; round 1 removes that
        // last record, 901; round 2 has 899 rows and removes position 449, which holds 450.
        const int at = round % 3 == 0 ? 1 : round % 3 == 1 ? rows : rows / 2;
        ds.SetRecNo(at);
        // Read before Delete, because afterwards another record is current.
        removed.insert(id->AsInteger());
        ds.Delete();
        if (round % 7 == 0)
            append(next++);
        // Checking about 900 bookmarks is slow, so it is done in every 50th round, with the
        // removals at different stages. It moves the current record, which does no harm as each
        // round begins with SetRecNo.
        if (round % 50 == 0)
            for (const auto& [value, mark] : marks) {
                ASSERT_EQ(ds.BookmarkValid(mark), removed.count(value) == 0)
                    << round << " " << value;
                if (removed.count(value) == 0) {
                    ds.GotoBookmark(mark);
                    ASSERT_EQ(id->AsInteger(), value) << round;
                }
            }
    }
    for (const auto& [value, mark] : marks) {
        ASSERT_EQ(ds.BookmarkValid(mark), removed.count(value) == 0) << value;
        if (removed.count(value) == 0) {
            ds.GotoBookmark(mark);
            EXPECT_EQ(id->AsInteger(), value);
        }
    }
    // Rounds 0, 7, 14 and so on up to 399 append, which makes 58 records: 900 + 58 - 400 = 558.
    EXPECT_EQ(ds.RecordCount(), 900 + (next - 901) - 400);
}

TEST(DataSet, SortsByTwoKeysWithNullsFirst)
{
    TdxMemData ds;
    TField* a = ds.AddField("A", ftString, 5);
    TField* b = ds.AddField("B", ftInteger);
    ds.Open();
    const QVariantList rows[] = {{QVariant(), "x", 2},
                                 {QVariant(), "y", 1},
                                 {QVariant(), QVariant(), 5},
                                 {QVariant(), "x", 1},
                                 {QVariant(), "y", 3}};
    for (const QVariantList& r : rows)
        ds.AppendRecord(r);
    // A ascends and B descends within equal A. A NULL key sorts first, and its text reads as
    // empty, so that record shows as "5" alone; the two "x" records follow as 2, 1 and the "y"
    // records as 3, 1.
    ds.DoSort({a->Index(), b->Index()}, {true, false});
    QStringList got;
    for (ds.First(); !ds.Eof(); ds.Next())
        got << a->AsWideString() + b->AsWideString();
    EXPECT_EQ(got, (QStringList{"5", "x2", "x1", "y3", "y1"}));
}

TEST(DataSet, TypedSortKeysOrderAsTheFieldComparison)
{
    // Each column sorted alone, both ways, gives the stable order CompareFieldValues gives.
    TdxMemData ds;
    // Holds each record's original place. It names the records when two orders are compared and
    // brings back the starting order between passes.
    TField* pos = ds.AddField("POS", ftInteger);
    TField* i = ds.AddField("I", ftInteger);
    TField* big = ds.AddField("BIG", ftLargeint);
    TField* d = ds.AddField("D", ftFloat);
    TField* s = ds.AddField("S", ftString, 10);
    TField* n = ds.AddField("N", ftBCD, 2);
    TField* day = ds.AddField("DAY", ftDate);
    ds.Open();
    // The values are picked for their edge cases: a record of NULLs, -0.0 beside 0.0, "10.50"
    // beside "10.5", an empty string, the ends of the integer range, and 9007199254740993, which a
    // double cannot hold exactly. Repeated values show whether equal keys keep their order.
    const QVariantList rows[] = {
        {QVariant(), 3, qlonglong(1) << 40, 2.5, "b", "10.50", "2020-01-02"},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QVariant(), -7, -(qlonglong(1) << 40), -0.0, "B", "-3.25", "2019-12-31"},
        {QVariant(), 3, 5, 0.0, "a", "10.5", "2020-01-02"},
        {QVariant(), 0, 0, -1e300, "", "0", "1900-01-01"},
        {QVariant(), QVariant(), 1, QVariant(), "b", QVariant(), QVariant()},
        {QVariant(), 2147483647, qlonglong(9007199254740993), 1e300, "ab", "99999.99", "2100-06-30"},
        {QVariant(), -2147483647, 5, 2.5, "\u00e9", "-3.25", "2019-12-31"},
    };
    int at = 0;
    for (QVariantList r : rows) {
        // Fills the POS slot while it is still the first value; the record id put in front
        // afterwards moves it to its proper place.
        r[0] = at++;
        r.prepend(QVariant()); // the record id
        ds.AppendRecord(r);
    }
    for (TField* key : {i, big, d, s, n, day}) {
        for (bool ascending : {true, false}) {
            std::vector<std::pair<int, QVariant>> values;
            // The records stand in POS order here, so a stable sort of this list leaves equal keys
            // in POS order, which is what DoSort must do as well.
            for (ds.First(); !ds.Eof(); ds.Next())
                values.emplace_back(pos->AsInteger(), key->Value());
            std::vector<std::pair<int, QVariant>> expected = values;
            std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                const int c = CompareFieldValues(a.second, b.second);
                // Descending swaps the test and does not reverse the ascending result. For I, the
                // records at POS 0 and 3 both hold 3 and must come out as 0, 3 in both directions;
                // a reversal would give 3, 0.
                return ascending ? c < 0 : c > 0;
            });
            ds.DoSort({key->Index()}, {ascending});
            QList<int> got, want;
            for (ds.First(); !ds.Eof(); ds.Next())
                got << pos->AsInteger();
            for (const auto& e : expected)
                want << e.first;
            EXPECT_EQ(got, want) << key->FieldName().toStdString() << (ascending ? " asc" : " desc");
            // Without this the next pass would start from the order just made, and equal keys
            // would be expected in the wrong order.
            ds.DoSort({pos->Index()}, {true});
        }
    }
}

TEST(DataSet, LocateAndLookup)
{
    TdxMemData ds;
    TField* name = ds.AddField("NAME", ftString, 10);
    TField* n = ds.AddField("N", ftInteger);
    TField* d = ds.AddField("D", ftDate);
    ds.Open();
    ds.AppendRecord({QVariant(), "ABC", 1, "2020-01-01"});
    ds.AppendRecord({QVariant(), "abcdef", 2, "2020-01-02"});
    ds.AppendRecord({QVariant(), QVariant(), 3, QVariant()});
    ds.First();
    // By default the whole value must match in its exact case, so "abc" finds neither "ABC" nor
    // "abcdef".
    EXPECT_FALSE(ds.Locate("NAME", "abc"));
    EXPECT_EQ(ds.RecNo(), 1); // unchanged after a miss
    EXPECT_TRUE(ds.Locate("NAME", "abc", loCaseInsensitive));
    EXPECT_EQ(name->AsWideString(), "ABC");
    // A partial key matches the start of the value, here "abcd" in "abcdef". Case still counts, as
    // the other option is not given.
    EXPECT_TRUE(ds.Locate("NAME", "abcd", loPartialKey));
    EXPECT_EQ(n->AsInteger(), 2);
    // Several fields are parted by semicolons and take a list with one value for each. A null
    // value in the list finds a record whose field is NULL.
    EXPECT_TRUE(ds.Locate("name;n", QVariantList{QVariant(), 3}));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(ds.Locate("D", QDate(2020, 1, 2)));
    EXPECT_EQ(n->AsInteger(), 2);
    // The match is record 1 while record 2 is current, so the search covers the whole dataset and
    // not just what follows.
    EXPECT_TRUE(ds.Locate("N", "1")); // text converted to the field's kind
    EXPECT_EQ(ds.Lookup("N", 2, "NAME").toString(), "abcdef");
    EXPECT_EQ(ds.RecNo(), 1); // Lookup does not move
    // A miss gives a null value. The two calls below throw instead, as two fields with one value
    // and an unknown field are errors in the request itself.
    EXPECT_TRUE(ds.Lookup("N", 9, "NAME").isNull());
    EXPECT_THROW(ds.Locate("N;NAME", 1), EDatabaseError);
    EXPECT_THROW(ds.Locate("NOPE", 1), EDatabaseError);
    Q_UNUSED(d);
}

TEST(DataSet, FilterGrammar)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.AddField("NAME", ftString, 20);
    ds.AddField("Full Name", ftString, 20);
    ds.AddField("PRICE", ftBCD, 2);
    ds.AddField("WHEN", ftDateTime);
    ds.AddField("OK", ftBoolean);
    ds.Open();
    ds.AppendRecord({QVariant(), 1, "apple", "Ann Smith", "1.50", "2020-01-01 10:00:00", true});
    ds.AppendRecord({QVariant(), 2, "Banana", "Bob O'Neil", "10.25", "2020-06-01", false});
    // All but the ID is NULL, so this record shows how each condition treats a missing value.
    ds.AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // What the table fixes: a NULL fails both "<> 'apple'" and "NOT LIKE 'a%'", so record 3 is in
    // neither result, yet "= NULL" means the same as IS NULL. LIKE ignores case ('ann%' finds "Ann
    // Smith") while "=" does not ('APPLE' finds nothing). Names with spaces go in brackets or
    // double quotes, a quote inside a text is doubled, and a boolean field can stand alone as a
    // condition.
    struct Case {
        const char* filter;
        QList<int> ids;
    } cases[] = {
        {"(ID > 1)", {2, 3}},
        {"(ID >1) AND (ID<3)", {2}},
        {"(ID = 1) OR (ID = 3)", {1, 3}},
        {"NOT (ID = 1)", {2, 3}},
        {"(NAME LIKE '%an%')", {2}},
        {"(NAME like 'a_ple')", {1}},
        {"(NAME NOT LIKE 'a%')", {2}},
        {"(NAME IS NULL)", {3}},
        {"(NAME IS NOT NULL)", {1, 2}},
        {"(NAME = NULL)", {3}},
        {"(NAME <> 'apple')", {2}},
        {"(NAME = 'APPLE')", {}},
        {"([Full Name] = 'Bob O''Neil')", {2}},
        {"(\"Full Name\" LIKE 'ann%')", {1}},
        {"(PRICE >= 1.5)", {1, 2}},
        {"(PRICE > 10.2)", {2}},
        {"(PRICE = '10.25')", {2}},
        {"(WHEN < '2020-03-01')", {1}},
        {"(WHEN = '2020-01-01 10:00:00.0000')", {1}},
        {"(OK = TRUE)", {1}},
        {"(OK)", {1}},
        {"(ID IN (1, 3))", {1, 3}},
        {"(ID NOT IN (1))", {2, 3}},
        {"(ID BETWEEN 2 AND 3)", {2, 3}},
        {"((ID = 1) OR (ID = 2)) AND (PRICE > 2)", {2}},
        {"(ID > -1)", {1, 2, 3}},
        {"", {1, 2, 3}},
    };
    // Switched on once; each SetFilter below then changes the visible rows at once, and
    // RecordCount counts just those.
    ds.SetFiltered(true);
    for (const Case& c : cases) {
        ds.SetFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(ids(ds), c.ids) << c.filter;
        EXPECT_EQ(ds.RecordCount(), c.ids.size()) << c.filter;
    }
    // An unfinished comparison, a missing bracket, an unknown field, an open text, an unknown sign
    // and a bracket too many. Each must be found by SetFilter itself, before the new text replaces
    // the old one.
    const char* bad[] = {"(ID >", "(ID = 1", "(NOPE = 1)", "ID = 'x", "(ID ? 1)", "(ID = 1))"};
    ds.SetFilter("(ID = 2)");
    for (const char* b : bad) {
        EXPECT_THROW(ds.SetFilter(QString::fromUtf8(b)), EDatabaseError) << b;
        EXPECT_EQ(ds.Filter(), "(ID = 2)") << b; // the old filter stays
    }
    EXPECT_EQ(ids(ds), QList<int>{2});
    // Texts written by the formatters read back as the same condition.
    struct Written {
        const char* field;
        QVariant value;
        QList<int> ids;
    } written[] = {
        {"Full Name", "Bob O'Neil", {2}},
        {"NAME", "apple", {1}},
        {"PRICE", QVariant::fromValue(TDecimal::FromString("10.25")), {2}},
        {"WHEN", QDateTime(QDate(2020, 1, 1), QTime(10, 0)), {1}},
        {"OK", false, {2}},
        {"ID", 3, {3}},
        {"NAME", QVariant(), {3}},
    };
    for (const Written& w : written) {
        // Both arguments go into one arg call, which fills the places in a single pass, so a
        // percent sign with a digit inside a name or value is not taken for a place to fill.
        const QString text = QStringLiteral("(%1 = %2)")
                                 .arg(FormatFilterFieldName(w.field), FormatFilterLiteral(w.value));
        ds.SetFilter(text);
        EXPECT_EQ(ids(ds), w.ids) << text.toStdString();
    }
    // A closing bracket in the name would end the bracketed form early, so this one is put in
    // double quotes. The next two need brackets because "or" is a word of the grammar and "1st"
    // starts with a digit.
    EXPECT_EQ(FormatFilterFieldName("A]B"), "\"A]B\"");
    EXPECT_EQ(FormatFilterFieldName("or"), "[or]");
    EXPECT_EQ(FormatFilterFieldName("1st"), "[1st]");
    ds.SetFilter("(ID = 2)");
    // A record edited out of the filter leaves the rows.
    ds.First();
    ds.Edit();
    ds.FieldByName("ID")->SetAsInteger(7);
    ds.Post();
    EXPECT_TRUE(ds.IsEmpty());
    // The record was hidden and not removed: without the filter it is back in its old place with
    // its new ID.
    ds.SetFiltered(false);
    EXPECT_EQ(ids(ds), (QList<int>{1, 7, 3}));
    // OnFilterRecord also hides records.
    ds.OnFilterRecord = [](TDataSet& d, bool& accept) {
        accept = d.FieldByName("ID")->AsInteger() != 7;
    };
    // With no filter text the handler alone decides, so the missing 7 below is its doing.
    ds.SetFilter("");
    ds.SetFiltered(true);
    EXPECT_EQ(ids(ds), (QList<int>{1, 3}));
}

TEST(DataSet, EventsAbortAndErrorActions)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.Open();
    QStringList log;
    // Add returns a handle, which is the way to take out this one handler later and leave the
    // others.
    const int h1 = ds.BeforeInsert.Add([&](TDataSet&) { log << "before insert"; });
    ds.AfterPost.Add([&](TDataSet&) { log << "after post"; });
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(log, (QStringList{"before insert", "after post"}));
    ds.BeforeInsert.Remove(h1);
    // Abort throws EAbort out of the event that runs before the delete, so the record stays.
    const int refuse = ds.BeforeDelete.Add([](TDataSet&) { Abort(); });
    EXPECT_THROW(ds.Delete(), EAbort);
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.BeforeDelete.Remove(refuse);

    // An error in the write calls OnPostError, which may retry or abort.
    struct Failing : TdxMemData {
        int Failures = 2;
        void InternalPost(bool inserting, TRecordBuilder& v, const TRecordView& o) override
        {
            // Counts down on each attempt and lets the write through once the count is used up.
            if (Failures-- > 0)
                throw EDatabaseError("server says no");
            TdxMemData::InternalPost(inserting, v, o);
        }
    } f;
    f.AddField("ID", ftInteger);
    f.Open();
    int calls = 0;
    f.OnPostError.Add([&](TDataSet&, const Exception& e, TDataAction& a) {
        EXPECT_EQ(e.Message(), "server says no");
        // With two failures set, the first attempt fails and is retried, the second fails and is
        // aborted. Post then throws EAbort in place of the original error, and the next Post finds
        // the count at 0 and writes.
        a = ++calls < 2 ? daRetry : daAbort;
    });
    f.Append();
    EXPECT_THROW(f.Post(), EAbort);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.State(), dsInsert); // the record is still being inserted
    f.Post();                       // the third attempt succeeds
    EXPECT_EQ(f.RecordCount(), 1);
    f.Failures = 1;
    f.OnPostError.Clear();
    f.Append();
    EXPECT_THROW(f.Post(), EDatabaseError); // no handler: the error is raised
}

TEST(DataSet, DisableControlsIsCountedAndDataSourcesHear)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.Open();
    TDataSource src;
    int dataChanges = 0, fieldChanges = 0, stateChanges = 0, updates = 0;
    // A null field means the record as a whole may have changed; otherwise the one field that did
    // is given.
    src.OnDataChange.Add([&](TDataSource&, TField* f) { f ? ++fieldChanges : ++dataChanges; });
    src.OnStateChange.Add([&](TDataSource&) { ++stateChanges; });
    src.OnUpdateData.Add([&](TDataSource& s) {
        ++updates;
        // CheckBrowseMode posts a pending edit, which would ask the data sources for their data
        // again. The count of 1 below shows that the inner request does not come back to this
        // handler.
        s.DataSet()->CheckBrowseMode(); // re-entering is ignored
    });
    src.SetDataSet(&ds);
    // Attaching the dataset may already have notified the source, so the counts start from here.
    dataChanges = stateChanges = 0;
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(fieldChanges, 1);
    EXPECT_GE(dataChanges, 1);
    EXPECT_EQ(stateChanges, 2); // browse -> insert -> browse
    EXPECT_EQ(updates, 1);

    dataChanges = 0;
    ds.DisableControls();
    ds.DisableControls();
    ds.AppendRecord({QVariant(), 6});
    // Two disables need two enables. This first one leaves the controls disabled, and the last one
    // sends a single change for all that was held back.
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_EQ(dataChanges, 0);
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(dataChanges, 1);
    ds.EnableControls(); // more enables than disables do nothing
    EXPECT_FALSE(ds.ControlsDisabled());
    // Had the surplus enable above taken the count below zero, this one disable would not be
    // enough to disable the controls.
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
}

// A detail that counts its own re-reads on the master's moves.
class TCountingDetail : public TdxMemData {
public:
    int Reads = 0;

protected:
    // Replaces the base class's reaction and does not call it, so a master's move is counted here
    // and no records are read again.
    void MasterChanged() override { ++Reads; }
};

// The master's values a detail reads: the master's current record, or the copy held while a
// worker opens the detail, whatever the master does meanwhile. A master-change handler that
// takes the move is told of it, open or not; one that leaves it has the detail read again.
TEST(DataSet, ADetailReadsTheHeldMasterRecordAndItsHandlerTakesTheMastersMoves)
{
    TNumberSource master(3);
    master.Open();
    TDataSource source;
    source.SetDataSet(&master);
    TCountingDetail detail;
    detail.AddField("X", ftInteger);
    detail.SetDataSource(&source);
    detail.Open();
    // Gives the master's ID as the detail sees it, or -1 when there is no value to read.
    auto id = [&detail] {
        const std::optional<TDataSet::TMasterValue> v = detail.MasterValue(QStringLiteral("id"));
        return v ? v->Value.toInt() : -1;
    };
    EXPECT_EQ(id(), 1);
    EXPECT_FALSE(detail.MasterValue(QStringLiteral("NONE")));

    // Copies the master's record 1. The master then moves to 2, but the detail reads 1 until the
    // copy is released.
    detail.HoldMasterRecord();
    master.Next();
    EXPECT_EQ(id(), 1) << "the held copy follows the master";
    const std::optional<TDataSet::TMasterValue> name = detail.MasterValue(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Value.toString(), QStringLiteral("name1"));
    EXPECT_EQ(name->Type, ftString);
    detail.ReleaseMasterRecord();
    EXPECT_EQ(id(), 2);
    // The one move of the master counts once, although it came while the copy was held. Holding
    // and releasing add no reads.
    EXPECT_EQ(detail.Reads, 1);

    int told = 0;
    bool take = true;
    detail.SetMasterChangeHandler([&](TDataSet& ds) {
        EXPECT_EQ(&ds, &detail);
        ++told;
        // True means the handler has dealt with the move, so MasterChanged is not called; false
        // leaves it to the detail.
        return take;
    });
    master.Next();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(detail.Reads, 1);
    detail.Close();
    master.Prior();
    EXPECT_EQ(told, 2) << "a closed detail's handler is told too";
    detail.Open();
    take = false;
    master.Next();
    // Told goes from 2 to 3 and Reads from 1 to 2: the handler is asked first and, as it now
    // declines, the detail reads again.
    EXPECT_EQ(told, 3);
    EXPECT_EQ(detail.Reads, 2);

    // Without a master, or with one closed, there is nothing to read.
    master.Close();
    EXPECT_EQ(id(), -1);
    // Holding while the master is closed keeps no old record, so the value is still missing.
    detail.HoldMasterRecord();
    EXPECT_EQ(id(), -1);
}

// A NULL given to a new record (set, or set again after a value) is told to the insert; a
// value given after it, or a field left alone, is not.
TEST(DataSet, AnInsertIsToldTheNullsTheRecordWasGiven)
{
    TNumberSource ds(1);
    // The inserts wait for ApplyUpdates, so the NULLs given to each record have to be remembered
    // with it until then.
    ds.SetCachedUpdates(true);
    ds.Open();
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(10);
    ds.FieldByName("NAME")->Clear();
    ds.Post();
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(11);
    ds.FieldByName("NAME")->Clear();
    ds.FieldByName("AMOUNT")->Clear();
    ds.Post();
    // NAME now has a value and drops out of the list, while the cleared AMOUNT stays in it: "I11
    // null 2".
    ds.Edit(); // the pending insert typed again
    ds.FieldByName("NAME")->SetAsWideString("x");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(12);
    ds.Post();
    // A field cleared in a later edit counts as well, as long as the insert has not been sent.
    // NAME was never touched and is not listed. Each record reaches the source as one insert, with
    // no separate update for its edits.
    ds.Edit();
    ds.FieldByName("AMOUNT")->Clear();
    ds.Post();
    ds.ApplyUpdates();
    EXPECT_EQ(ds.Applied, (std::vector<QString>{"I10 null 1", "I11 null 2", "I12 null 2"}));
}

TEST(DataSet, CachedUpdatesApplyInOrderKeepPendingAndCancel)
{
    TNumberSource ds(4);
    ds.SetCachedUpdates(true);
    ds.Open();
    ds.FetchAll();
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsWideString("changed");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    // The old value is the one the source still holds, not the one typed here.
    EXPECT_EQ(ds.FieldByName("NAME")->OldValue().toString(), "name1");
    ds.Next();
    ds.Delete(); // ID 2
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(10);
    ds.Post();
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(11);
    ds.Post();
    // The source never heard of ID 11, so neither an insert nor a delete is kept for it, and it is
    // absent from Applied below.
    ds.Delete(); // an inserted record just goes
    EXPECT_TRUE(ds.UpdatesPending());
    EXPECT_EQ(ids(ds), (QList<int>{1, 3, 4, 10}));

    ds.FailOn = "I10";
    int errors = 0;
    ds.OnPostError.Add([&](TDataSet&, const Exception&, TDataAction&) { ++errors; });
    EXPECT_THROW(ds.ApplyUpdates(), EDatabaseError);
    EXPECT_EQ(errors, 1);
    // The delete is sent first although the edit of record 1 was made before it. "I10" is listed
    // because the source logs a change before refusing it.
    EXPECT_EQ(ds.Applied, (std::vector<QString>{"D2", "U1", "I10"}));
    // What the source took is sent: the retry starts with the refused change.
    EXPECT_TRUE(ds.UpdatesPending());
    // D2 and U1 are sent but not committed, so they can still be undone, while I10 is pending.
    EXPECT_TRUE(ds.HasSentUpdates());
    ds.FailOn.clear();
    ds.Applied.clear();
    ds.ApplyUpdates();
    EXPECT_EQ(ds.Applied, (std::vector<QString>{"I10"}));
    EXPECT_FALSE(ds.UpdatesPending());
    // A sent record changed again is a change of what the source holds now.
    ASSERT_TRUE(ds.Locate("ID", 10));
    ds.Edit();
    ds.FieldByName("ID")->SetAsInteger(12);
    ds.Post();
    ds.Applied.clear();
    // The insert of ID 10 was accepted, so this goes out as an update named by the old ID, "U10".
    // After that the source holds 12, and the next change is "U12".
    ds.ApplyUpdates();
    ds.Edit();
    ds.FieldByName("ID")->SetAsInteger(13);
    ds.Post();
    ds.ApplyUpdates();
    EXPECT_EQ(ds.Applied, (std::vector<QString>{"U10", "U12"}));
    EXPECT_EQ(ids(ds), (QList<int>{1, 3, 4, 13}));

    // Sent or not, every change is undone.
    ds.CancelUpdates();
    EXPECT_FALSE(ds.HasSentUpdates());
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4}));
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME")->AsWideString(), "name1");

    ds.Edit();
    ds.FieldByName("NAME")->SetAsWideString("kept");
    ds.Post();
    ds.ApplyUpdates();
    // Makes the sent values the new starting point: the record counts as unmodified, its old value
    // is "kept", and RevertRecord below returns to "kept" and not to "name1".
    ds.CommitUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(ds.FieldByName("NAME")->OldValue().toString(), "kept");
    ds.Edit();
    ds.FieldByName("NAME")->SetAsWideString("again");
    ds.Post();
    ds.RevertRecord();
    EXPECT_EQ(ds.FieldByName("NAME")->AsWideString(), "kept");
    ds.Edit();
    ds.FieldByName("NAME")->SetAsWideString("pending");
    ds.Post();
    EXPECT_THROW(ds.SetCachedUpdates(false), EDatabaseError); // would lose the change
}
