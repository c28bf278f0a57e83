// The procedure editor's texts without a server: the description statement on servers with
// and without COMMENT ON, the run statements, the name tag of the templates and the
// defaults of a new procedure.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "objeditors/ProcViewF.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A Firebird database that has COMMENT ON (2.1 and later) or not.
class TFakeDatabase : public TIFDatabase {
public:
    explicit TFakeDatabase(TCollection* collection) : TIFDatabase(collection) {}
    bool IsFirebird21Capable() override { return FComments; }
    bool FComments = false;
};

std::unique_ptr<TFakeDatabase> Fake(bool comments)
{
    std::unique_ptr<TFakeDatabase> db(CreateMetaObject<TFakeDatabase>(nullptr));
    db->FComments = comments;
    db->SetServerIdentity(skFirebird, comments ? 2.1 : 2.0);
    return db;
}

} // namespace

TEST(ProcEditorTexts, TheDescriptionStatementOnNewAndOldServers)
{
    struct TCase {
        bool Comments;
        bool Function;
        QString Name;
        QString Expected;
    };
    const QString text = QStringLiteral("Adds 'two' numbers");
    const QList<TCase> cases = {
        {true, false, "P_ADD", "COMMENT ON PROCEDURE P_ADD IS 'Adds ''two'' numbers';"},
        {true, true, "F_ONE", "COMMENT ON FUNCTION F_ONE IS 'Adds ''two'' numbers';"},
        {true, false, "\"It's\"", "COMMENT ON PROCEDURE \"It's\" IS 'Adds ''two'' numbers';"},
        // The name as stored: the definition text quotes a lower-case name, so it stays so.
        {true, false, "It's", "COMMENT ON PROCEDURE \"It's\" IS 'Adds ''two'' numbers';"},
        {false, false, "It's",
         "UPDATE RDB$PROCEDURES SET\r\nRDB$DESCRIPTION = 'Adds ''two'' numbers'\r\n"
         "WHERE RDB$PROCEDURE_NAME = 'It''s';"},
        {false, false, "P_ADD",
         "UPDATE RDB$PROCEDURES SET\r\nRDB$DESCRIPTION = 'Adds ''two'' numbers'\r\n"
         "WHERE RDB$PROCEDURE_NAME = 'P_ADD';"},
        {false, false, "\"It's\"",
         "UPDATE RDB$PROCEDURES SET\r\nRDB$DESCRIPTION = 'Adds ''two'' numbers'\r\n"
         "WHERE RDB$PROCEDURE_NAME = 'It''s';"},
        {false, true, "F_ONE",
         "UPDATE RDB$FUNCTIONS SET\r\nRDB$DESCRIPTION = 'Adds ''two'' numbers'\r\n"
         "WHERE RDB$FUNCTION_NAME = 'F_ONE';"},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TFakeDatabase> db = Fake(c.Comments);
        EXPECT_EQ(BuildRoutineDescriptionStatement(db.get(), c.Function, c.Name, text).toStdString(),
                  c.Expected.toStdString());
    }
}

TEST(ProcEditorTexts, TheRunStatements)
{
    std::unique_ptr<TFakeDatabase> db = Fake(true);
    struct TCase {
        bool Function, Selectable;
        QStringList Inputs;
        QString Expected;
    };
    const QList<TCase> cases = {
        {false, true, {"A", "B"}, "select * from P(?A, ?B)"},
        {false, true, {}, "select * from P"},
        {false, false, {}, "execute procedure P"},
        {false, false, {"A"}, "execute procedure P(?A)"},
        {true, false, {}, "select P() from rdb$database"},
        {true, false, {"X", "Y"}, "select P(?X, ?Y) from rdb$database"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BuildRoutineRunStatement(db.get(), c.Function, c.Selectable, "P", c.Inputs).toStdString(),
                  c.Expected.toStdString());
}

TEST(ProcEditorTexts, TheNameTagInAnyCase)
{
    EXPECT_EQ(ReplaceNameTag("CREATE PROCEDURE [Name] -- [NAME], [name]", "P"),
              QStringLiteral("CREATE PROCEDURE P -- P, P"));
    EXPECT_EQ(ReplaceNameTag("no tag", "P"), QStringLiteral("no tag"));
}

// A new procedure without a name gets the template's, upper-cased on a capitalizing
// database and made unique; the body template takes the name in place of "[Name]".
TEST(ProcEditorTexts, TheDefaultsOfANewProcedure)
{
    TIBAppSettings* settings = GetAppSettings() ? GetAppSettings() : CreateAppSettings();
    ASSERT_NE(settings, nullptr);
    TStoredProcTemplates& templates = settings->GetObjTemplates()->Procedures;
    const QByteArray name = templates.GetName();
    const QString body = templates.Body;
    templates.SetName("new_proc");
    templates.Body = QStringLiteral("create procedure [NAME]\r\nas\r\nbegin\r\n  suspend;\r\nend");
    std::unique_ptr<TFakeDatabase> db = Fake(true);
    db->SetCapitalizeNames(true);
    auto* procedures = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobProcedure));
    ASSERT_NE(procedures, nullptr);
    procedures->Add()->SetName("NEW_PROC");
    procedures->SetRefreshed(true);
    TfmProcView editor;
    editor.AfterConstruction();
    QString newName, newText;
    editor.GetNewObjectDefaults(db.get(), QString(), newName, newText);
    EXPECT_EQ(newName, QStringLiteral("NEW_PROC1"));
    EXPECT_EQ(newText, QStringLiteral("create procedure NEW_PROC1\r\nas\r\nbegin\r\n  suspend;\r\nend"));
    // A given name and text stay.
    newName.clear();
    newText = QStringLiteral("CREATE PROCEDURE X AS BEGIN END");
    editor.GetNewObjectDefaults(db.get(), QStringLiteral("X"), newName, newText);
    EXPECT_EQ(newName, QStringLiteral("X"));
    EXPECT_EQ(newText, QStringLiteral("CREATE PROCEDURE X AS BEGIN END"));
    templates.SetName(name);
    templates.Body = body;
}

// A procedure from a query: the parameters become inputs, the visible columns outputs and
// INTO targets; the DB_KEY column and an invisible field leave the select list.
TEST(ProcEditorTexts, AProcedureFromAQuery)
{
    std::unique_ptr<TFakeDatabase> db = Fake(true);
    const QList<TQueryColumnInfo> parameters = {{"ID", "INTEGER", true}};
    const QList<TQueryColumnInfo> fields = {{"DB_KEY", "CHAR(8) CHARACTER SET OCTETS", true},
                                            {"TITLE", "VARCHAR(10) CHARACTER SET UTF8", true},
                                            {"HIDDEN", "INTEGER", false},
                                            {"V", "NUMERIC(9,2)", true}};
    const QString text = BuildProcedureFromQueryText(
        db.get(), "NEW_PROCEDURE", parameters, fields,
        "select rdb$db_key, TITLE, HIDDEN, V\r\nfrom T\r\nwhere ID = :ID");
    EXPECT_EQ(text.toStdString(),
              "CREATE PROCEDURE NEW_PROCEDURE\r\n"
              "(\r\n    ID INTEGER)\r\n"
              "RETURNS (\r\n    TITLE VARCHAR(10) CHARACTER SET UTF8,\r\n    V NUMERIC(9,2))\r\n"
              "AS\r\nBEGIN\r\n  FOR\r\n"
              "    select TITLE, V from T\r\n    where ID = :ID\r\n"
              "    INTO\r\n      :TITLE,\r\n      :V\r\n"
              "  DO\r\n  BEGIN\r\n    SUSPEND;\r\n  END\r\nEND");
    // Outputs named like an input or an earlier output take a suffix; the select stays.
    const QString clashing = BuildProcedureFromQueryText(
        db.get(), "P", {{"ID", "INTEGER", true}},
        {{"ID", "INTEGER", true}, {"id", "INTEGER", true}, {"ID_1", "INTEGER", true}},
        "select a.ID, b.id, c.ID_1 from A a, B b, C c where a.ID = :ID");
    EXPECT_EQ(clashing.toStdString(),
              "CREATE PROCEDURE P\r\n"
              "(\r\n    ID INTEGER)\r\n"
              "RETURNS (\r\n    ID_1 INTEGER,\r\n    \"id_2\" INTEGER,\r\n    ID_1_1 INTEGER)\r\n"
              "AS\r\nBEGIN\r\n  FOR\r\n"
              "    select a.ID, b.id, c.ID_1 from A a, B b, C c where a.ID = :ID\r\n"
              "    INTO\r\n      :ID_1,\r\n      :\"id_2\",\r\n      :ID_1_1\r\n"
              "  DO\r\n  BEGIN\r\n    SUSPEND;\r\n  END\r\nEND");
    // Nothing usable is left: refused.
    try {
        BuildProcedureFromQueryText(db.get(), "P", {}, {{"DB_KEY", "CHAR(8)", true}, {"X", "INTEGER", false}},
                                    "select rdb$db_key, X from T");
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can't create procedure due to the empty list of allowed fields");
    }
}
