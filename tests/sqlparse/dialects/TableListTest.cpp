// Table lists, aliases, field names and ORDER BY lists of the statement rewriter.
#include "sqlparse/dialects/TolvSQLParser.h"

#include "tests/sqlparse/dialects/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Builds the expected list from UTF-8 literals; L({}) is the empty list.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* s : items)
        list << Q(s);
    return list;
}

} // namespace

TEST(TableList, TablesOfStatements)
{
    // Each statement is listed twice, with and without aliases, so both expectations must have the
    // same entries in the same order.
    struct Case {
        const char* sql;
        bool includeProcedures;
        QStringList withAliases;
        QStringList tablesOnly;
    };
    // Unquoted entries come back in upper case, while an entry with a quoted part keeps its
    // spelling: "a1" turns into A1, but the m after "Mixed" stays small. Commas split tables only
    // outside brackets and comments, so coalesce(b.id, 0) adds no entry. PROC(1, 2) P loses its
    // arguments and is listed only when procedures are asked for. UPDATE, DELETE and INSERT yield
    // their target table.
    const Case cases[] = {
        {"select * from A a1 left outer join B b1 on a1.x = b1.x, C", false,
         L({"A A1", "B B1", "C"}), L({"A", "B", "C"})},
        {"select * from A join B on x join C on y", false, L({"A", "B", "C"}), L({"A", "B", "C"})},
        {"select * from A a join B b on a.x = b.x\r\n  left join C c on c.y = b.y where a.z = 1",
         false, L({"A A", "B B", "C C"}), L({"A", "B", "C"})},
        {"select * from A a inner join B b on a.id = coalesce(b.id, 0)", false, L({"A A", "B B"}),
         L({"A", "B"})},
        {"select * from A, PROC(1, 2) P", true, L({"A", "PROC P"}), L({"A", "PROC"})},
        {"select * from A, PROC(1, 2) P", false, L({"A"}), L({"A"})},
        {"select * from PROC(1, (2)) P, A", false, L({"A"}), L({"A"})},
        {"select * from T \"My Alias\"", false, L({"T \"My Alias\""}), L({"T"})},
        {"select * from \"Mixed\" m", false, L({"\"Mixed\" m"}), L({"\"Mixed\""})},
        {"select * from CUSTOMER as c", false, L({"CUSTOMER AS C"}), L({"CUSTOMER"})},
        {"select * from t /* x, y */ , u -- v, w\r\n, z", false, L({"T", "U", "Z"}),
         L({"T", "U", "Z"})},
        {"select * from t -- note\n, u", false, L({"T", "U"}), L({"T", "U"})},
        {"select * from (A a join B b on a.x = b.x)", false, L({"A A", "B B"}), L({"A", "B"})},
        {"select 1 as x", false, L({}), L({})},
        {"update T set a = 1", false, L({"T"}), L({"T"})},
        {"delete from T X where X.a = 1", false, L({"T X"}), L({"T"})},
        {"insert into T (a) values (1)", false, L({"T"}), L({"T"})},
        {"commit", false, L({}), L({})},
    };
    for (const Case& c : cases) {
        // The same list serves both calls, so the routine has to replace the contents; appending
        // would break the second comparison.
        QStringList list;
        GetSQLTables(Q(c.sql), list, c.includeProcedures, true);
        EXPECT_EQ(list, c.withAliases) << c.sql;
        GetSQLTables(Q(c.sql), list, c.includeProcedures, false);
        EXPECT_EQ(list, c.tablesOnly) << c.sql;
    }
}

TEST(TableList, KeptUntilNextSetText)
{
    TTOLVSQLParser parser(Q("select * from A, B"));
    EXPECT_EQ(parser.GetTableNames(false), L({"A", "B"}));
    // The addresses are compared, not the contents: both calls hand out the one list kept for the
    // current text, even though their argument differs.
    EXPECT_EQ(&parser.GetTableNames(true), &parser.GetTableNames(false));
    parser.SetText(Q("select * from C"));
    EXPECT_EQ(parser.GetTableNames(false), L({"C"}));
}

TEST(TableList, FromTablesWhateverTheKind)
{
    QStringList list;
    GetFromTables(Q("delete from T X where X.a = 1"), list, false, true);
    EXPECT_EQ(list, L({"T X"}));
    // The only FROM stands in a bracketed subselect and doesn't count, and the target T is not
    // reported either. The "T X" left in the list by the call before must be gone.
    GetFromTables(Q("update T set a = (select max(b) from U)"), list, false, true);
    EXPECT_EQ(list, L({}));
    GetFromTables(Q("select * from A a, B"), list, false, false);
    EXPECT_EQ(list, L({"A", "B"}));
}

TEST(TableList, EntryParts)
{
    struct Case {
        const char* entry;
        int aliasStart;
        const char* table;
        const char* alias;
    };
    // AliasStart counts from 1 and gives 0 when there is no alias; table and alias part are then
    // both the whole entry. With AS the position is that of the word AS, so "T AS A" gives 3
    // although the alias is only "A". AS counts as a whole word, which keeps ASSETS and ASX
    // intact. Blanks within quotes don't separate: in "\"My T\" x" the quoted name fills 1 to 6
    // and x is at 8.
    const Case cases[] = {
        {"T", 0, "T", "T"},
        {"T A", 3, "T", "A"},
        {"T AS A", 3, "T", "A"},
        {"T as\tA", 3, "T", "A"},
        {"ASSETS", 0, "ASSETS", "ASSETS"},
        {"T ASX", 3, "T", "ASX"},
        {"\"My T\" x", 8, "\"My T\"", "x"},
        {"PROC P", 6, "PROC", "P"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AliasStart(Q(c.entry)), c.aliasStart) << c.entry;
        EXPECT_EQ(TablePart(Q(c.entry)), Q(c.table)) << c.entry;
        EXPECT_EQ(AliasPart(Q(c.entry)), Q(c.alias)) << c.entry;
    }
    QStringList list = L({"A A1", "\"b\" x", "C"});
    StripAliases(list);
    EXPECT_EQ(list, L({"A", "\"b\"", "C"}));
}

TEST(TableList, SameObjectName)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // An empty name matches whatever it is compared with. Two quoted names must agree exactly and
    // two unquoted ones ignore case. With only one quoted, the unquoted name matches if it agrees
    // as typed or in upper case: Abc fits "Abc" and abc fits "ABC", but abc does not fit "Abc".
    const Case cases[] = {
        {"\"Abc\"", "abc", false},    {"\"ABC\"", "abc", true},
        {"", "anything", true},       {"x", "", true},
        {"abc", "ABC", true},         {"abc", "abd", false},
        {"\"Abc\"", "\"Abc\"", true}, {"\"Abc\"", "\"ABC\"", false},
        {"ABC", "\"ABC\"", true},     {"abc", "\"ABC\"", true},
        {"Abc", "\"Abc\"", true},     {"abc", "\"Abc\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameObjectName(Q(c.a), Q(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(TableList, AliasesResolve)
{
    const QString customers = Q("select * from CUSTOMER C");
    EXPECT_EQ(TableOfAlias(customers, Q("c")), Q("CUSTOMER"));
    // The table's own name is accepted in place of its alias, and unquoted names are found
    // whatever their case.
    EXPECT_EQ(TableOfAlias(customers, Q("customer")), Q("CUSTOMER"));
    EXPECT_EQ(TableOfAlias(customers, Q("x")), QString());
    EXPECT_EQ(AliasOfTable(customers, Q("CUSTOMER")), Q("C"));
    EXPECT_EQ(AliasOfTable(customers, Q("customer")), Q("C"));
    // Not found is an empty answer, never a made-up name.
    EXPECT_EQ(AliasOfTable(customers, Q("ORDERS")), QString());

    // The alias c and the table C differ only in case, and the table stands behind two ON
    // conditions, so the lookup must skip those conditions to find it.
    const QString chain = Q("select * from A a join B b on a.x = b.x join C c on b.y = c.y");
    EXPECT_EQ(TableOfAlias(chain, Q("c")), Q("C"));
    EXPECT_EQ(AliasOfTable(chain, Q("C")), Q("C"));
    EXPECT_EQ(ResolveFieldName(chain, Q("c.name")), Q("C.NAME"));
    // A quoted field loses its quotes but keeps its case, while unquoted parts are turned to upper
    // case.
    EXPECT_EQ(ResolveFieldName(chain, Q("b.\"Mixed\"")), Q("B.Mixed"));

    // Tables are looked up by their bare name: no outer quotes, and the doubled quote inside
    // written once. TableOfAlias answers with the quotes still on, ResolveFieldName without them.
    const QString quoted = Q("select * from \"Cust\" k, \"Ord\"\"er\" o");
    EXPECT_EQ(AliasOfTable(quoted, Q("Cust")), Q("k"));
    EXPECT_EQ(AliasOfTable(quoted, Q("Ord\"er")), Q("o"));
    EXPECT_EQ(TableOfAlias(quoted, Q("K")), Q("\"Cust\""));
    EXPECT_EQ(ResolveFieldName(quoted, Q("k.\"Name\"")), Q("Cust.Name"));
}

TEST(TableList, ResolveFieldName)
{
    const QString sql = Q("select * from CUSTOMER C");
    // Blanks around the field are dropped when the prefix is known. With an unknown prefix or none
    // at all, the name comes back exactly as given, small letters included.
    const std::pair<const char*, const char*> cases[] = {
        {"c.name", "CUSTOMER.NAME"},
        {"C. name ", "CUSTOMER.NAME"},
        {"customer.name", "CUSTOMER.NAME"},
        {"x.name", "x.name"},
        {"name", "name"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ResolveFieldName(sql, Q(name)), Q(expected)) << name;
}

TEST(TableList, MainTableAndQualifiedNames)
{
    struct Case {
        const char* sql;
        bool keep;
        const char* expected;
    };
    // With keep set, the target comes back as typed together with its alias. Otherwise only the
    // table is returned, unquoted names in upper case and quoted ones without their quotes. A
    // SELECT has no target table.
    const Case cases[] = {
        {"update t x set a = 1", false, "T"},
        {"update t x set a = 1", true, "t x"},
        {"update \"My Table\" x set a = 1", false, "My Table"},
        {"delete from Orders", false, "ORDERS"},
        {"insert into \"A\"\"B\" values (1)", false, "A"},
        {"select * from t", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainTableName(Q(c.sql), c.keep), Q(c.expected)) << c.sql;

    EXPECT_EQ(QualifiedFieldName(Q("CUSTOMER"), Q("NAME")), Q("CUSTOMER.NAME"));
    // Quotes are added where a bare name would not survive: small letters, the reserved word
    // ORDER, or a quote inside, which is doubled. Plain upper-case names and names already in
    // quotes stay as they are.
    EXPECT_EQ(QualifiedFieldName(Q("t"), Q("Name")), Q("\"t\".\"Name\""));
    // Without a table there must be no leading dot.
    EXPECT_EQ(QualifiedFieldName(QString(), Q("ORDER")), Q("\"ORDER\""));
    EXPECT_EQ(QualifiedFieldName(Q("T"), Q("A\"B")), Q("T.\"A\"\"B\""));
    EXPECT_EQ(QualifiedFieldName(Q("T"), Q("\"x\"")), Q("T.\"x\""));
}

TEST(TableList, InvertOrderBy)
{
    // Each entry flips its direction, and ascending is written by leaving the word out. A NULLS
    // clause flips as well, so "b desc nulls first" turns into "b NULLS LAST", an exact reversal
    // of the row order; where there is none, none is added. Comments are dropped, since a kept
    // "--" would swallow whatever follows. The doubled blank before NULLS after desc is part of
    // the expected text.
    const std::pair<const char*, const char*> cases[] = {
        {"a, b desc, c nulls first", "a desc,b,c desc  NULLS LAST"},
        {"a", "a desc"},
        {"  a asc", "a desc"},
        {"a desc", "a"},
        {"a descending, b ascending", "a,b desc"},
        {"\"My Col\" desc, \"x y\"", "\"My Col\",\"x y\" desc"},
        {"b desc nulls first", "b NULLS LAST"},
        {"a nulls last, b", "a desc  NULLS FIRST,b desc"},
        {"x collate WIN1252", "x collate WIN1252 desc"},
        {"a /* c */, b -- d", "a desc,b desc"},
    };
    for (const auto& [list, expected] : cases)
        EXPECT_EQ(InvertOrderBy(Q(list)), Q(expected)) << list;
}

TEST(TableList, OrderFields)
{
    TTOLVSQLParser parser(
        Q("select * from t order by a desc nulls last, T.b /* c */, x nulls first"));
    const auto rows = parser.GetOrderFields();
    ASSERT_EQ(rows.size(), 3);
    // Each row holds the name, whether it sorts ascending, and whether NULLS FIRST was given. A
    // missing NULLS clause and NULLS LAST both give false in the third place, so the rows can't
    // tell them apart.
    EXPECT_EQ(rows[0], (QVariantList{Q("a"), false, false}));
    EXPECT_EQ(rows[1], (QVariantList{Q("T.B"), true, false}));
    EXPECT_EQ(rows[2], (QVariantList{Q("x"), true, true}));

    // The collation belongs to neither name nor direction and is left out, while the asc behind it
    // must still be read. In a qualified name, only the unquoted part goes to upper case.
    TTOLVSQLParser collated(Q("select * from t order by \"Q\".name collate UNICODE_CI asc"));
    const auto one = collated.GetOrderFields();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], (QVariantList{Q("\"Q\".NAME"), true, false}));

    TTOLVSQLParser none(Q("select * from t"));
    EXPECT_TRUE(none.GetOrderFields().isEmpty());
}

TEST(TableList, SmallRoutines)
{
    // Both outputs are passed by reference. The preset "kept" shows whether a call wrote to after:
    // the first call does, the second leaves the old value, so callers can't take it for a fresh
    // result.
    QString after = Q("kept"), before;
    SplitAtPercent(Q("abc%def"), u'%', after, before);
    EXPECT_EQ(before, Q("%abc"));
    EXPECT_EQ(after, Q("def"));
    after = Q("kept");
    SplitAtPercent(Q("xyz"), u'x', after, before);
    EXPECT_EQ(before, Q("xyz"));
    EXPECT_EQ(after, Q("kept"));

    // Empty pieces between separators are not counted, so ",a,,b ,c," has the three fields "a", "b
    // " and "c". GetField numbers them from 1 by the same rule and does not trim. Text made only
    // of separators comes back whole for index 1, and an index past the last field gives an empty
    // string.
    EXPECT_EQ(CountFields(Q(",a,,b ,c,"), Q(",")), 3);
    EXPECT_EQ(CountFields(Q(""), Q(",")), 0);
    EXPECT_EQ(GetField(Q(",a,,b ,c,"), Q(","), 2), Q("b "));
    EXPECT_EQ(GetField(Q(",,"), Q(","), 1), Q(",,"));
    EXPECT_EQ(GetField(Q("a"), Q(","), 2), QString());

    // Positions count from 1 and 0 means not found. The word needs a delimiter or the end of the
    // text on each side: "onion on" skips the "on" within the first word and finds 7, and "moon"
    // has no match.
    EXPECT_EQ(FindWord(Q("on"), Q("a join b on x"), Q(" "), Q(" ")), 10);
    EXPECT_EQ(FindWord(Q("on"), Q("onion on"), Q(" "), Q(" ")), 7);
    EXPECT_EQ(FindWord(Q("on"), Q("on"), Q(" "), Q(" ")), 1);
    EXPECT_EQ(FindWord(Q("on"), Q("moon"), Q(" "), Q(" ")), 0);
}

// Letters whose upper case is longer ("ß" -> "SS") must not shift the positions the
// rewriter takes from a case-insensitive search.
TEST(TableList, LettersThatGrowWhenUpperCased)
{
    struct Case {
        const char* sql;
        QStringList withAliases;
    };
    // Upper-casing "ßßßß" gives eight letters instead of four, so a position found in such a copy
    // would lie four places too far in the original and cut the following names wrongly.
    const Case cases[] = {
        {"select * from \"Straßen\" s join \"Maße\" m on s.id = m.id",
         L({"\"Straßen\" s", "\"Maße\" m"})},
        {"select * from \"ßßßß\" a join b on a.x = b.x join \"ß\" c on c.y = b.y",
         L({"\"ßßßß\" a", "B", "\"ß\" c"})},
    };
    for (const Case& c : cases) {
        QStringList list;
        GetSQLTables(Q(c.sql), list, false, true);
        EXPECT_EQ(list, c.withAliases) << c.sql;
    }

    // Direction and NULLS words stand behind growing names here, so a shifted position would
    // damage the name or lose the flag.
    TTOLVSQLParser parser(
        Q("select * from t order by \"Maße\" desc, \"Straße\".\"ß\" nulls first, \"ßß\" asc"));
    const auto rows = parser.GetOrderFields();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QVariantList{Q("\"Maße\""), false, false}));
    EXPECT_EQ(rows[1], (QVariantList{Q("\"Straße\".\"ß\""), true, true}));
    EXPECT_EQ(rows[2], (QVariantList{Q("\"ßß\""), true, false}));

    // In the original text "on" starts at 13; in an upper-cased copy the two extra letters would
    // move it to 15.
    EXPECT_EQ(FindWord(Q("on"), Q("\"ßß\" join b on x"), Q(" "), Q(" ")), 13);
}
