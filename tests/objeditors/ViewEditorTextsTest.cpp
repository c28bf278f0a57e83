// The view editor's texts without a server: the view made from a query, the check option
// cut from the select, and the select rewritten to carry the view's column names.
#include "ibmodel/IBMeta.h"
#include "objeditors/ViewViewF.h"

#include <memory>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Quotes without looking at the name, so in the expected texts of the rewrite test a quoted name
// was written by the rewrite and an unquoted one was copied from the select.
QString Quote(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

TEST(ViewFromQueryText, ListsTheColumnsAndKeepsTheSelect)
{
    // Without a database the names go in as given: the view name comes already quoted and gets no
    // second pair. The select loses its outer blanks and ends in one semicolon, its own.
    const QString text = BuildViewFromQueryText(nullptr, QStringLiteral("\"NEW_VIEW\""), {"ID", "NAME"},
                                                QStringLiteral("  select ID, NAME from T1;  "));
    EXPECT_EQ(text.toStdString(), "CREATE VIEW \"NEW_VIEW\" (\r\n    ID,\r\n    NAME)\r\nAS\r\nselect ID, NAME from T1;");
}

TEST(ViewFromQueryText, NamesAreQuotedAsTheDatabaseNeedsAndTheDbKeyGoes)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, 3.0);
    // For this database ID and NEW_VIEW_1 stay bare while Mixed Case needs quotes. RDB$DB_KEY
    // leaves the select together with the comma before it, since a leftover comma would break the
    // statement, and the missing semicolon is added.
    const QString text = BuildViewFromQueryText(db.get(), QStringLiteral("NEW_VIEW_1"), {"ID", "Mixed Case"},
                                                QStringLiteral("select ID, \"Mixed Case\", RDB$DB_KEY FROM T1"));
    EXPECT_EQ(text.toStdString(),
              "CREATE VIEW NEW_VIEW_1 (\r\n    ID,\r\n    \"Mixed Case\")\r\nAS\r\nselect ID, \"Mixed Case\" FROM T1;");
}

TEST(ViewFromQueryText, EveryFieldInvisibleGivesAnEmptyColumnList)
{
    // An empty list still gives both parentheses, with a line break between them.
    const QString text = BuildViewFromQueryText(nullptr, QStringLiteral("V"), {}, QStringLiteral("select 1 from T1"));
    EXPECT_EQ(text.toStdString(), "CREATE VIEW V (\r\n)\r\nAS\r\nselect 1 from T1;");
}

TEST(WithCheckOption, TheFirstOneGoesWhateverItsBlanksAndCase)
{
    // The cut starts at WITH, so the blank before it stays, and OPTION may be missing. Of two
    // options the second survives, with the blanks from both sides of the cut left side by side. A
    // | between the words is no blank, so that text comes back whole.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"select A from T where A > 0 WITH\r\n\tcheck  OPTION", "select A from T where A > 0 "},
        {"select A from T with check option", "select A from T "},
        {"select A from T With Check", "select A from T "},
        {"select A from T", "select A from T"},
        {"select A from T with check option with check option", "select A from T  with check option"},
        {"select A from T with|check option", "select A from T with|check option"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveWithCheckOption(QString::fromLatin1(c.text)).toStdString(), c.expected) << c.text;
}

TEST(ViewSelectRewrite, ColumnsTakeTheViewNamesAndOneTableIsHandedOn)
{
    // A column's three texts are its table, its field and its name in the result. An expression
    // has no table, so it keeps its text and just its alias is replaced: ID + 1 as N becomes ID +
    // 1 as "A". The table is handed on when the columns come from one plain table; a join, an
    // expression or a derived table gives an empty name.
    struct Case {
        const char* select;
        QList<TViewResultColumn> columns;
        const char* expected;
        const char* relation;
    } cases[] = {
        {"select ID, V from T1 where ID > 0",
         {{"T1", "ID", "ID"}, {"T1", "V", "V"}},
         "select \"T1\".\"ID\" as \"A\", \"T1\".\"V\" as \"B\" from T1 where ID > 0",
         "T1"},
        {"select x.ID, x.V from T1 x",
         {{"T1", "ID", "ID"}, {"T1", "V", "V"}},
         "select x.\"ID\" as \"A\", x.\"V\" as \"B\" from T1 x",
         "T1"},
        {"select * from T1",
         {{"T1", "ID", "ID"}, {"T1", "V", "V"}},
         "select \"T1\".\"ID\" as \"A\", \"T1\".\"V\" as \"B\" from T1",
         "T1"},
        {"select ID + 1 as N, V * 2 from T1",
         {{"", "", "N"}, {"", "", "MULTIPLY"}},
         "select ID + 1 as \"A\", V * 2 as \"B\" from T1",
         ""},
        {"select a.ID, b.V from T1 a join T2 b on a.ID = b.ID",
         {{"T1", "ID", "ID"}, {"T2", "V", "V"}},
         "select a.\"ID\" as \"A\", b.\"V\" as \"B\" from T1 a join T2 b on a.ID = b.ID",
         ""},
        // One table read twice has no single alias: the select runs as it is.
        {"select a.ID, b.V from T1 a join T1 b on a.ID = b.ID",
         {{"T1", "ID", "ID"}, {"T1", "V", "V"}},
         "select a.ID, b.V from T1 a join T1 b on a.ID = b.ID",
         ""},
        {"select ID from (select ID from T1)",
         {{"T1", "ID", "ID"}},
         "select ID from (select ID from T1)",
         ""},
    };
    for (const Case& c : cases) {
        // Starts as a text no case expects, so an empty result shows that the call wrote it.
        QString relation = QStringLiteral("?");
        const QList<TViewResultColumn> columns = c.columns;
        // The callback takes the server's place: it ignores its argument and answers the case's
        // columns.
        const QString result = RewriteViewSelect(
            QString::fromLatin1(c.select), {"A", "B"}, [&](const QString&) { return columns; }, Quote, relation);
        EXPECT_EQ(result.toStdString(), c.expected) << c.select;
        EXPECT_EQ(relation.toStdString(), c.relation) << c.select;
    }
}
