// The texts of the objects made from a table, over the default templates.
#include "objeditors/CreateObjFromTableF.h"
#include "objeditors/ObjFromTableTexts.h"
#include "settings/Templates.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace harlock::test {
namespace {

// One name serves as both the plain name and the form written into the text; a test that needs the
// two apart fills the struct itself. Computed keeps its default, so a computed column must be
// marked afterwards.
TGenColumn Col(const QString& name, const QString& type = QStringLiteral("INTEGER"), bool ticked = true)
{
    return {name, name, type, ticked};
}

// The expected texts are typed with LF and compared as CR LF. A text that already held CR LF would
// end up with a doubled CR.
QString Crlf(QString text)
{
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

TEST(ObjFromTableTexts, ViewAndItsTriggersFromTheDefaultTemplates)
{
    TViewTemplates views;
    views.SetDefaults();
    const TUIDViewTemplates& t = views.UIDTemplates;
    const QList<TGenColumn> columns{Col("ID"), Col("NAME", "VARCHAR(10)")};
    EXPECT_EQ(GenerateViewText(t.Body, BuildViewFieldList(columns), "T_VIEW", "T"),
              Crlf("CREATE VIEW T_VIEW(\n    ID,\n    NAME)\nAS\n  SELECT\n    ID,\n    NAME\n  FROM T;"));
    const TViewTriggerNames names{"T_VIEW_BI", "T_VIEW", "T"};
    EXPECT_EQ(GenerateViewInsertTrigger(t.InsertBody, columns, names),
              Crlf("CREATE TRIGGER T_VIEW_BI FOR T_VIEW\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n"
                   "  INSERT INTO T (\n    ID,\n    NAME)\n  VALUES (\n    NEW.ID,\n    NEW.NAME);\nEND"));
    // With ID as the key, SET still writes both columns while WHERE compares ID alone. The empty
    // key in the delete call below makes the condition fall back to the ticked columns, joined by
    // AND.
    EXPECT_EQ(GenerateViewUpdateTrigger(t.UpdateBody, columns, {"ID"}, {"T_VIEW_BU", "T_VIEW", "T"}),
              Crlf("CREATE TRIGGER T_VIEW_BU FOR T_VIEW\nACTIVE BEFORE UPDATE POSITION 0\nAS\nBEGIN\n"
                   "  UPDATE T\n  SET\n    ID = NEW.ID,\n    NAME = NEW.NAME\n  WHERE\n    (ID = OLD.ID);\nEND"));
    EXPECT_EQ(GenerateViewDeleteTrigger(t.DeleteBody, columns, {}, {"T_VIEW_BD", "T_VIEW", "T"}),
              Crlf("CREATE TRIGGER T_VIEW_BD FOR T_VIEW\nACTIVE BEFORE DELETE POSITION 0\nAS\nBEGIN\n"
                   "  DELETE FROM T\n  WHERE\n    (ID = OLD.ID) AND \n    (NAME = OLD.NAME);\nEND"));
    // A computed column is in the view but never written by its triggers.
    TGenColumn calc = Col("CALC");
    calc.Computed = true;
    const QString insert = GenerateViewInsertTrigger(t.InsertBody, {Col("ID"), calc}, names);
    EXPECT_FALSE(insert.contains("CALC")) << insert.toStdString();
    // No key is passed, so the old value of CALC is compared in WHERE, which only reads it, while
    // SET ends after ID.
    const QString update = GenerateViewUpdateTrigger(t.UpdateBody, {Col("ID"), calc}, {}, names);
    EXPECT_TRUE(update.contains("    ID = NEW.ID\r\n  WHERE")) << update.toStdString();
    EXPECT_TRUE(update.contains("(CALC = OLD.CALC)")) << update.toStdString();
    // A view over a procedure with inputs takes its call as the FROM text.
    EXPECT_TRUE(GenerateViewText(t.Body, BuildViewFieldList(columns), "P_VIEW", "P('x', 2)")
                    .endsWith("  FROM P('x', 2);"));
}

// The key columns that are ticked make the condition; if none is, all ticked columns do.
TEST(ObjFromTableTexts, WhereClauseKeyRules)
{
    struct Case {
        const char* what;
        QList<TGenColumn> columns;
        QStringList key;
        QString where;
    };
    // For the key A, B with B unticked the condition is A alone. Key names are matched whole: ID
    // is contained in ORDER_ID and still does not count as its key, so both ticked columns are
    // compared.
    const QList<Case> cases{
        {"primary key on ID whatever else is ticked", {Col("ID"), Col("A")}, {"ID"}, "    (ID = OLD.ID)"},
        {"composite key with only A ticked", {Col("A"), Col("B", "INTEGER", false), Col("C")}, {"A", "B"},
         "    (A = OLD.A)"},
        {"no key column ticked compares all ticked", {Col("A"), Col("C")}, {"B"},
         "    (A = OLD.A) AND \r\n    (C = OLD.C)"},
        {"ID is not a key column of a key on ORDER_ID", {Col("ID"), Col("NAME")}, {"ORDER_ID"},
         "    (ID = OLD.ID) AND \r\n    (NAME = OLD.NAME)"},
        {"no key", {Col("A")}, {}, "    (A = OLD.A)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildViewWhereClause(c.columns, c.key), c.where) << c.what;
}

TEST(ObjFromTableTexts, FourProceduresFromTheDefaultTemplates)
{
    TSUIDTemplates t;
    t.SetDefaults();
    const QList<TGenColumn> select{Col("ID"), Col("NAME", "VARCHAR(10)")};
    // Each ticked column turns up three times: with its type under RETURNS, bare in the SELECT
    // list and with a colon under INTO. The order must agree, since SELECT and INTO pair by
    // position.
    EXPECT_EQ(GenerateSelectProcedure(t.SelectBody, select, "T_S", "T"),
              Crlf("CREATE PROCEDURE T_S\nRETURNS (\n  ID INTEGER,\n  NAME VARCHAR(10))\nAS\nBEGIN\n  FOR\n"
                   "    SELECT\n      ID,\n      NAME\n    FROM T\n    INTO\n      :ID,\n      :NAME\n  DO\n"
                   "    BEGIN\n      SUSPEND;\n    END\nEND"));
    EXPECT_EQ(GenerateInsertProcedure(t.InsertBody, select, "T_I", "T"),
              Crlf("CREATE PROCEDURE T_I (\n  ID INTEGER,\n  NAME VARCHAR(10))\nAS\nBEGIN\n"
                   "  INSERT INTO T (\n    ID,\n    NAME)\n  VALUES (\n    :ID,\n    :NAME);\nEND"));
    // UPDATE: every row is a parameter; the unticked key is the condition.
    const QList<TGenColumn> update{Col("ID", "INTEGER", false), Col("NAME", "VARCHAR(10)")};
    EXPECT_EQ(GenerateUpdateProcedure(t.UpdateBody, update, "T_U", "T"),
              Crlf("CREATE PROCEDURE T_U (\n  ID INTEGER,\n  NAME VARCHAR(10))\nAS\nBEGIN\n  UPDATE T\n  SET\n"
                   "    NAME = :NAME\n  WHERE\n    (ID = :ID);\nEND"));
    // A tick means something else here than in UPDATE: it makes the column both a parameter and a
    // condition, and the unticked NAME is left out altogether.
    const QList<TGenColumn> remove{Col("ID"), Col("NAME", "VARCHAR(10)", false)};
    EXPECT_EQ(GenerateDeleteProcedure(t.DeleteBody, remove, "T_D", "T"),
              Crlf("CREATE PROCEDURE T_D (\n  ID INTEGER)\nAS\nBEGIN\n  DELETE FROM T\n  WHERE\n"
                   "    (ID = :ID);\nEND"));
}

TEST(ObjFromTableTexts, TagsAndListsAtTheEdges)
{
    // First occurrence only, any case; a missing tag leaves the text.
    EXPECT_EQ(ReplaceFirstTag("[name] and [NAME]", "[Name]", "X"), "X and [NAME]");
    EXPECT_EQ(ReplaceFirstTag("none", "[Name]", "X"), "none");
    // A name that holds a tag or a place holder is written as it is.
    EXPECT_EQ(ReplaceFirstTag("[Name] [Fields]", "[Name]", "\"[Fields]%s\""), "\"[Fields]%s\" [Fields]");
    // The percent sign could be taken for a place holder if the column text served as a format
    // string; the list must show the second, quoted field unchanged.
    const TGenColumn odd{"A%t", "\"A%t\"", "INTEGER", true};
    EXPECT_EQ(BuildViewFieldList({odd}), "    \"A%t\"");
    EXPECT_EQ(CommaLines({}), QString());
    // With nothing ticked the condition is empty, so a caller must keep a column ticked to get a
    // WHERE with content.
    EXPECT_EQ(BuildViewWhereClause({Col("A", "INTEGER", false)}, {}), QString());
}

TEST(ObjFromTableTexts, StoredSplitterRatioOutsideTheOpenRangeIsIgnored)
{
    // A quarter of 400 gives 100. Zero, one, a negative number, a word and an unset value give no
    // height at all, which a caller can tell from a real result.
    EXPECT_EQ(TfmObjFromTable::RatioHeight(QStringLiteral("0.25"), 400), std::optional<int>(100));
    for (const QVariant& stored : {QVariant(QStringLiteral("0")), QVariant(QStringLiteral("1")),
                                   QVariant(QStringLiteral("half")), QVariant(), QVariant(QStringLiteral("-0.5"))})
        EXPECT_EQ(TfmObjFromTable::RatioHeight(stored, 400), std::nullopt) << stored.toString().toStdString();
}

} // namespace
} // namespace harlock::test
