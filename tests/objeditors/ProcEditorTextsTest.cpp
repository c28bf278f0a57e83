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
        {false, false, "p_add",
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
