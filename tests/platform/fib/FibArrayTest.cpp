// Array columns written with SetAsArray and read with AsArray, checked against
// the elements the server itself reads back (A[i] in SQL on a separate connection).
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <limits>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::FibTestDb;
using test::IscTestDb;

// Writes whole array values through query parameters and checks them from two sides: a second
// connection reads single elements with SQL subscripts, and AsArray reads the complete slice back.
// The rows returned by Cases() drive the parameterised test, which turns them into the columns of
// one table and stores them with one insert. The later tests cover elements left out, values
// refused, statements used again and bounds that change inside a transaction. The second
// connection sees committed data only, so the writing transaction ends before it reads.
struct ArrayCase {
    // Pasted after the column name in CREATE TABLE, so it may also carry a character set clause.
    const char* Type;           // the column type
    // A column of two dimensions takes a list of lists: the outer index is the first subscript,
    // the inner one the second.
    QVariantList Value;         // written, and expected back unless Back is given
    // Must run in the same order as ElementText, because the two are compared as one result row.
    QStringList ElementSQL;     // element expressions, %1 the column
    QStringList ElementText;    // what the server reads for them
    // Null runs the case on both connections.
    const char* Only = nullptr; // the one connection character set of the case
    // An empty list means that Value is expected, so an empty result cannot be asked for here.
    QVariantList Back = {};
};

// The text must be one that fromString accepts: the result is dereferenced without a test.
TFIBTimeStamp Stamp(const char* text)
{
    return *TFIBTimeStamp::fromString(QString::fromUtf8(text));
}

// The value is unscaled * 10^scale, so Dec(1234567, -2) is 12345.67. The cases pass the scale of
// their column, -2 for numeric(15,2).
QVariant Dec(int64_t unscaled, int scale)
{
    return QVariant::fromValue(TFIBDecimal{unscaled, scale});
}

QVariant Ts(const char* text)
{
    return QVariant::fromValue(Stamp(text));
}

// Fills the form in two stages. The %1 of the form is replaced by "%1[subscript]", which leaves a
// new %1 for the column name that only the test knows. "trim(%1)" with "2" gives "trim(%1[2])",
// and for column A3 later "trim(A3[2])". A subscript such as "0, -1" passes through unchanged and
// addresses two dimensions.
QStringList Elements(const char* form, std::initializer_list<const char*> subscripts)
{
    QStringList list;
    for (const char* s : subscripts)
        list << QString::fromUtf8(form).arg(QStringLiteral("%1[") + QString::fromUtf8(s) +
                                            QLatin1Char(']'));
    return list;
}

// The server reads a CHAR element of a multi-byte character set padded to its
// length in bytes, so those elements are compared trimmed. WIN1251 columns are
// written on the WIN1251 connection only: Firebird 3 transliterates only some
// elements of a slice into a column of another character set than the connection's.
const QList<ArrayCase>& Cases()
{
    // Static, so the test may keep pointers to its entries. Several values sit where a wrong
    // conversion shows: 9007199254740993 is 2^53 + 1 and would change on its way through a double.
    // Times count 1/10,000 s: (13 * 3600 + 14 * 60 + 15) * 10000 + 1234 = 476551234 is
    // 13:14:15.1234. The last CHAR case shows the padding: the server reads "я" with four blanks,
    // AsArray gives it back without them.
    static const QList<ArrayCase> cases = {
        {"smallint[1:3]", {1, -2, 32767}, Elements("%1", {"1", "2", "3"}), {"1", "-2", "32767"}},
        {"integer[0:2]",
         {-5, 0, std::numeric_limits<int>::max()},
         Elements("%1", {"0", "1", "2"}),
         {"-5", "0", "2147483647"}},
        {"bigint[-1:1]",
         {qlonglong(9007199254740993LL), qlonglong(-1), qlonglong(-9223372036854775807LL)},
         Elements("%1", {"-1", "0", "1"}),
         {"9007199254740993", "-1", "-9223372036854775807"}},
        {"numeric(15,2)[2]",
         {Dec(1234567, -2), Dec(-1, -2)},
         Elements("%1", {"1", "2"}),
         {"12345.67", "-0.01"}},
        {"numeric(4,1)[2]",
         {Dec(123, -1), Dec(-5, -1)},
         Elements("%1", {"1", "2"}),
         {"12.3", "-0.5"}},
        {"double precision[2]", {1.5, -0.125}, Elements("%1", {"1", "2"}), {"1.5", "-0.125"}},
        {"float[2]", {0.5, -3.0}, Elements("%1", {"1", "2"}), {"0.5", "-3"}},
        {"boolean[2]", {true, false}, Elements("%1", {"1", "2"}), {"TRUE", "FALSE"}},
        {"date[2]",
         {QDate(2024, 2, 29), QDate(1900, 1, 1)},
         Elements("%1", {"1", "2"}),
         {"2024-02-29", "1900-01-01"}},
        {"time[2]",
         {QVariant::fromValue(TFIBTimeStamp{QDate(), 476551234u}),
          QVariant::fromValue(TFIBTimeStamp{QDate(), 1u})},
         Elements("%1", {"1", "2"}),
         {"13:14:15.1234", "00:00:00.0001"}},
        {"timestamp[2]",
         {Ts("2024-01-02 03:04:05.1234"), Ts("1899-12-30 00:00:00")},
         Elements("%1", {"1", "2"}),
         {"2024-01-02 03:04:05.1234", "1899-12-30 00:00:00.0000"}},
        {"char(3)[2]",
         {QStringLiteral("a'b"), QStringLiteral("")},
         Elements("'[' || trim(%1) || ']'", {"1", "2"}),
         {"[a'b]", "[]"}},
        {"varchar(5)[3]",
         {QStringLiteral("ab"), QStringLiteral(""), QStringLiteral("xyz12")},
         Elements("'[' || %1 || ']'", {"1", "2", "3"}),
         {"[ab]", "[]", "[xyz12]"}},
        {"varchar(4)[0:1, -1:0]",
         {QVariantList{QStringLiteral("a"), QStringLiteral("bc")},
          QVariantList{QStringLiteral("жзий"), QStringLiteral("")}},
         Elements("'[' || %1 || ']'", {"0, -1", "0, 0", "1, -1", "1, 0"}),
         {"[a]", "[bc]", "[жзий]", "[]"}},
        {"varchar(5)[2]",
         {QStringLiteral("абвгд"), QStringLiteral("Ё")},
         Elements("%1", {"1", "2"}),
         {"абвгд", "Ё"}},
        {"varchar(3)[2]",
         {QStringLiteral("äö€"), QStringLiteral("日本語")},
         Elements("%1", {"1", "2"}),
         {"äö€", "日本語"},
         "UTF8"},
        {"char(2)[2]",
         {QStringLiteral("€"), QStringLiteral("日本")},
         Elements("trim(%1)", {"1", "2"}),
         {"€", "日本"},
         "UTF8"},
        {"varchar(5)[2] character set win1251",
         {QStringLiteral("абвгд"), QStringLiteral("я")},
         Elements("%1", {"1", "2"}),
         {"абвгд", "я"},
         "WIN1251"},
        {"char(5)[1:2] character set win1251",
         {QStringLiteral("абвгд"), QStringLiteral("я")},
         Elements("'[' || %1 || ']'", {"1", "2"}),
         {"[абвгд]", "[я    ]"},
         "WIN1251"},
    };
    return cases;
}

// The parameter is the character set name of the connection under test.
class FibArrayRoundTrip : public testing::TestWithParam<const char*> {};

// Every element type on a UTF8 and a WIN1251 connection to a UTF8 database:
// what we write is what the server reads, and what we read back is what we wrote.
TEST_P(FibArrayRoundTrip, ElementsOfEveryTypeAreStoredAndReadBack)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const QString charset = QString::fromUtf8(GetParam());
    // The character set is part of the name, so the two instances do not share one.
    FibTestDb t(QStringLiteral("fib_arrays_") + charset.toLower(), true, charset);
    // From here on the index in this filtered list, not the one in Cases(), numbers columns,
    // parameters and fields. Each connection leaves out the two cases bound to the other one, so
    // 17 of 19 remain, as A0 to A16.
    QList<const ArrayCase*> cases;
    for (const ArrayCase& c : Cases())
        if (!c.Only || charset == QLatin1String(c.Only))
            cases << &c;
    QStringList columns, params;
    for (int i = 0; i < cases.size(); ++i) {
        columns << QStringLiteral("A%1 %2").arg(i).arg(QString::fromUtf8(cases[i]->Type));
        params << QStringLiteral(":A%1").arg(i);
    }
    t.exec(QStringLiteral("create table t (id integer, %1)").arg(columns.join(", ")));
    t.tr->StartTransaction();
    auto ins = t.query(QStringLiteral("insert into t values (1, %1)").arg(params.join(", ")));
    ins->Prepare();
    // The list is wrapped in one QVariant, so a whole array goes to a single parameter.
    for (int i = 0; i < cases.size(); ++i)
        ins->ParamByName(QStringLiteral("A%1").arg(i)).SetAsArray(QVariant(cases[i]->Value));
    ins->ExecQuery();
    t.tr->Commit();

    // Reading through SQL text on another connection catches a mistake that SetAsArray and AsArray
    // make alike, which a plain round trip would hide.
    IscTestDb check;
    ASSERT_TRUE(check.attach(FbTestEnv::get().remote(t.path))) << check.error().toStdString();
    // One select for each case, so that a failure names the column type it belongs to.
    for (int i = 0; i < cases.size(); ++i) {
        const ArrayCase& c = *cases[i];
        QStringList select;
        for (const QString& e : c.ElementSQL)
            select << e.arg(QStringLiteral("A%1").arg(i));
        QList<QStringList> rows;
        ASSERT_TRUE(check.query(QStringLiteral("select %1 from t").arg(select.join(", ")), &rows))
            << c.Type << ": " << check.error().toStdString();
        ASSERT_EQ(rows.size(), 1);
        // EXPECT rather than ASSERT: a wrong element in one type still lets the remaining types be
        // checked.
        EXPECT_EQ(rows[0], c.ElementText) << c.Type;
    }
    check.detach();

    t.tr->StartTransaction();
    auto sel = t.query(QStringLiteral("select * from t"));
    sel->ExecQuery();
    // ExecQuery has already fetched the first row, so the fields can be read without a call of
    // Next.
    ASSERT_FALSE(sel->Eof());
    for (int i = 0; i < cases.size(); ++i) {
        const ArrayCase& c = *cases[i];
        const QVariantList expected = c.Back.isEmpty() ? c.Value : c.Back;
        // Field 0 is ID, which puts case i in field i + 1.
        EXPECT_EQ(sel->Fields(i + 1).AsArray(), QVariant(expected)) << c.Type;
    }
    sel->Close();
    t.tr->Commit();
}

INSTANTIATE_TEST_SUITE_P(Connections, FibArrayRoundTrip, testing::Values("UTF8", "WIN1251"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Becomes part of the test name, where gtest takes only letters,
                             // digits and underscores. A character set name with other characters
                             // would need converting here.
                             return std::string(info.param);
                         });

// The slice has no NULL elements: elements left out are stored empty (zero,
// '' and blanks, never NUL bytes in CHAR); what cannot be stored is refused.
TEST(FibArray, LeftOutElementsAreEmptyAndUnstorableValuesAreRefused)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("fib_arrays_edges"));
    t.exec(QStringLiteral("create table t (id integer, i integer[3], c char(2)[2], v "
                          "varchar(3)[2], m smallint[2,2])"));
    t.tr->StartTransaction();
    auto ins = t.query(QStringLiteral("insert into t values (:id, :i, :c, :v, :m)"));
    ins->Prepare();
    ins->ParamByName("id").SetAsInteger(1);
    // Only i[1] is given; i[2] and i[3] are the elements left out.
    ins->ParamByName("i").SetAsArray(QVariantList{7});
    // A null QVariant stands for a left-out element in front of a given one, which a shorter list
    // cannot express.
    ins->ParamByName("c").SetAsArray(QVariantList{QVariant(), QStringLiteral("x")});
    ins->ParamByName("v").SetAsArray(QVariantList{QStringLiteral("abc")});
    // One inner list with one number sets m[1,1] and leaves out the rest of that row and the whole
    // second row.
    ins->ParamByName("m").SetAsArray(QVariantList{QVariantList{1}});
    ins->ExecQuery();
    t.tr->Commit();

    IscTestDb check;
    ASSERT_TRUE(check.attach(FbTestEnv::get().remote(t.path))) << check.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(check.query(
        QStringLiteral(
            "select i[1], i[3], '[' || trim(c[1]) || ']', position(ascii_char(0) in c[1]), "
            "'[' || v[2] || ']', m[1,1], m[2,2] from t"),
        &rows))
        << check.error().toStdString();
    ASSERT_EQ(rows.size(), 1);
    // The fourth value is no element but the position of a NUL character in c[1]; 0 means there is
    // none, so the element is filled with blanks.
    EXPECT_EQ(rows[0], QStringList({"7", "0", "[]", "0", "[]", "1", "0"}));
    check.detach();

    t.tr->StartTransaction();
    auto sel = t.query(QStringLiteral("select i, c, v from t"));
    sel->ExecQuery();
    // The slice comes back in the full size of the column, whatever the length of the list
    // written.
    EXPECT_EQ(sel->Fields(0).AsArray(), QVariant(QVariantList{7, 0, 0}));
    // A null QString equals an empty one, so this holds for either. "x" comes back without the
    // blank that fills char(2).
    EXPECT_EQ(sel->Fields(1).AsArray(), QVariant(QVariantList{QString(), QStringLiteral("x")}));
    EXPECT_EQ(sel->Fields(2).AsArray(), QVariant(QVariantList{QStringLiteral("abc"), QString()}));
    sel->Close();
    t.tr->Commit();

    struct Refused {
        const char* Param;
        QVariant Value;
    };
    // In order: four elements for three places, a number instead of a list, four characters for
    // varchar(3), a NUL inside a text, three characters for char(2), and an inner list of three
    // where the bound is two. The text with the NUL has three characters and would fit by length,
    // so the NUL alone decides.
    const Refused refused[] = {
        {"i", QVariantList{1, 2, 3, 4}},
        {"i", QVariant(5)},
        {"v", QVariantList{QStringLiteral("abcd")}},
        {"v", QVariantList{QStringLiteral("a") + QChar(0) + QStringLiteral("b")}},
        {"c", QVariantList{QStringLiteral("abc")}},
        {"m", QVariantList{QVariantList{1, 2, 3}}},
    };
    for (const Refused& r : refused) {
        t.tr->StartTransaction();
        auto bad = t.query(QStringLiteral("insert into t values (2, :i, :c, :v, :m)"));
        bad->Prepare();
        // This call stands outside EXPECT_THROW: the refusal has to come from ExecQuery, and an
        // exception raised here would fail the test.
        bad->ParamByName(r.Param).SetAsArray(r.Value);
        EXPECT_THROW(bad->ExecQuery(), EFIBError)
            << r.Param << " " << r.Value.toString().toStdString();
        // Ends the transaction of the failed insert, so that the next round can start its own.
        t.tr->Rollback();
    }
    ASSERT_TRUE(check.attach(FbTestEnv::get().remote(t.path)));
    ASSERT_TRUE(check.query(QStringLiteral("select count(*) from t"), &rows));
    // Only the row with id 1 is left. value(0) yields an empty list when there is no row, which
    // fails the comparison instead of reading out of range.
    EXPECT_EQ(rows.value(0), QStringList({"1"}));
}

// A statement executed again uses its column's bounds from the first execution; one
// prepared anew for another column takes that column's.
TEST(FibArray, ReusedAndPreparedAgainStatementsKeepTheirColumnsBounds)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("fib_arrays_reuse"));
    t.exec(QStringLiteral("create table t (id integer, a integer[2], b varchar(4)[3])"));
    t.tr->StartTransaction();
    auto ins = t.query(QStringLiteral("insert into t (id, a) values (:id, :x)"));
    ins->Prepare();
    for (int id = 1; id <= 3; ++id) {
        ins->ParamByName("id").SetAsInteger(id);
        ins->ParamByName("x").SetAsArray(QVariantList{id, id * 10});
        ins->ExecQuery();
        ins->Close();
    }
    // The same query object and the same :x now feed column b. Three texts do not fit the two
    // integers of a, so bounds kept from the old statement would show.
    ins->SetSQLText(QStringLiteral("insert into t (id, b) values (:id, :x)"));
    ins->Prepare();
    ins->ParamByName("id").SetAsInteger(4);
    ins->ParamByName("x").SetAsArray(QVariantList{QStringLiteral("ab"), QStringLiteral("cdef"), QStringLiteral("\u00e9")});
    ins->ExecQuery();
    t.tr->Commit();

    t.tr->StartTransaction();
    // The order makes list index i the row with id i + 1.
    auto sel = t.query(QStringLiteral("select a, b from t order by id"));
    sel->ExecQuery();
    QList<QVariant> a, b;
    while (!sel->Eof()) {
        a << sel->Fields(0).AsArray();
        b << sel->Fields(1).AsArray();
        sel->Next();
    }
    sel->Close();
    t.tr->Commit();
    ASSERT_EQ(a.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i], QVariant(QVariantList{i + 1, (i + 1) * 10})) << i;
        // A column not named in the insert is NULL and reads as an invalid QVariant, unlike a
        // stored array whose elements are empty.
        EXPECT_FALSE(b[i].isValid()) << i;
    }
    EXPECT_FALSE(a[3].isValid());
    EXPECT_EQ(b[3], QVariant(QVariantList{QStringLiteral("ab"), QStringLiteral("cdef"), QStringLiteral("\u00e9")}));
}

// Bounds read once in a transaction are read again after the attachment changed a column:
// a column made anew with other bounds takes the new bounds in the same transaction.
TEST(FibArray, BoundsKeptInATransactionFollowADefinitionChange)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("fib_arrays_redefined"));
    t.exec(QStringLiteral("create table t (id integer, a integer[2])"));
    t.tr->StartTransaction();
    // Each call makes a query of its own, so bounds can be carried from one insert to the next
    // only outside the query object.
    auto insert = [&t](int id, const QVariantList& value) {
        auto ins = t.query(QStringLiteral("insert into t (id, a) values (%1, :x)").arg(id));
        ins->ParamByName("x").SetAsArray(value);
        ins->ExecQuery();
    };
    insert(1, {1, 2});
    insert(2, {3, 4});
    // Another transaction of the attachment makes the column anew.
    t.exec(QStringLiteral("alter table t drop a"));
    t.exec(QStringLiteral("alter table t add a integer[0:3]"));
    // Four elements do not fit the old bounds 1 to 2, so this insert works only with the bounds 0
    // to 3 read anew.
    insert(3, {5, 6, 7, 8});
    t.tr->Commit();

    t.tr->StartTransaction();
    // Rows 1 and 2 had their values in the dropped column, so only row 3 has an array to compare.
    auto sel = t.query(QStringLiteral("select a from t where id = 3"));
    sel->ExecQuery();
    ASSERT_FALSE(sel->Eof());
    EXPECT_EQ(sel->Fields(0).AsArray(), QVariant(QVariantList{5, 6, 7, 8}));
    sel->Close();
    t.tr->Commit();
}

} // namespace
} // namespace harlock
