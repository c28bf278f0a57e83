// Views and procedures made from a table on a scratch database: what OK compiles reaches
// the system tables and works, the table's grantees get matching privileges, a text that
// does not parse shows its page, and a rolled-back compile keeps the dialog and leaves
// nothing behind.
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "objeditors/CreateProcFromTableF.h"
#include "objeditors/CreateViewFromTableF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

// WhenShown prepares what to do in the dialog, the Create call then runs that dialog, and admin
// and Rows check what was made in the scratch database. The texts gathered in boxes and run
// explain a failed check.
class ObjFromTableLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp at once and the test body does not run, so a machine without a
        // server reports a skip and not a failure.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        // JOHN and MARY may pass their rights on, PETER may not, so the copied rights must keep or
        // lack the plus sign that Privileges adds. CALC is computed, so no generated statement may
        // write it, and ID is the key that the generated conditions look for.
        MakeDatabase("objfromtable",
                     {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10), CALC COMPUTED BY (ID * 2))",
                      "CREATE PROCEDURE P (A VARCHAR(5), B INTEGER) RETURNS (X VARCHAR(10), Y INTEGER) AS "
                      "BEGIN X = A; Y = B; SUSPEND; END",
                      "GRANT SELECT ON T TO USER JOHN WITH GRANT OPTION",
                      "GRANT UPDATE ON T TO USER MARY WITH GRANT OPTION", "GRANT EXECUTE ON PROCEDURE P TO USER PETER"});
    }
    // Gives one entry per right, sorted and joined with commas, with a plus where the grant option
    // is 1: JOHN's grant on T reads S+. No rows give an empty string. The query does not look at
    // the type of object, so the name alone must identify it.
    QString Privileges(const QString& user, const QString& object)
    {
        QStringList found;
        for (const QStringList& row :
             Rows(QStringLiteral("select trim(rdb$privilege), rdb$grant_option from rdb$user_privileges "
                                 "where rdb$user = '%1' and rdb$relation_name = '%2' order by 1")
                      .arg(user, object)))
            found << row.value(0) + (row.value(1) == "1" ? "+" : "");
        return found.join(',');
    }
};

TEST_F(ObjFromTableLive, ViewWithItsThreeTriggersPassesChangesToTheTableAndTakesItsPrivileges)
{
    // Set up before CreateViewFromTable, because that call shows the dialog and comes back only
    // when it is closed.
    WhenShown<TfmViewFromTable>([](TfmViewFromTable* dialog) {
        EXPECT_EQ(dialog->edViewName->text(), "T_VIEW");
        EXPECT_EQ(dialog->tlFields->Count(), 3);
        for (QCheckBox* box : {dialog->chBeforeInsert, dialog->chBeforeUpdate, dialog->chBeforeDelete})
            box->setChecked(true);
        EXPECT_TRUE(dialog->tsUpdate->TabVisible());
        // Three columns are listed, but the condition holds just the key, so an update that
        // changes NAME still finds its row.
        EXPECT_TRUE(dialog->frmBeforeUpdate->GetText().contains("(ID = OLD.ID);"))
            << dialog->frmBeforeUpdate->GetText().toStdString();
        dialog->frmOkCancel->buOK->click();
    });
    ASSERT_TRUE(CreateViewFromTable(db, "T")) << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(Rows("select count(*) from rdb$relations where rdb$relation_name = 'T_VIEW'").value(0).value(0), "1");
    EXPECT_EQ(Rows("select trim(rdb$trigger_name) from rdb$triggers where rdb$relation_name = 'T_VIEW' "
                   "order by 1"),
              (QList<QStringList>{{"T_VIEW_BD"}, {"T_VIEW_BI"}, {"T_VIEW_BU"}}));
    ASSERT_TRUE(admin.exec("insert into T_VIEW (ID, NAME) values (1, 'one')")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("update T_VIEW set NAME = 'uno' where ID = 1")) << admin.error().toStdString();
    // CALC reads 2 although no statement wrote it: the table computes it as ID * 2 from the row
    // inserted through the view.
    EXPECT_EQ(Rows("select NAME, CALC from T where ID = 1"), (QList<QStringList>{{"uno", "2"}}));
    ASSERT_TRUE(admin.exec("delete from T_VIEW where ID = 1")) << admin.error().toStdString();
    EXPECT_EQ(Rows("select count(*) from T").value(0).value(0), "0");
    // The grantees of the table hold the same on the view; SYSDBA gets nothing copied.
    EXPECT_EQ(Privileges("JOHN", "T_VIEW"), "S+");
    EXPECT_EQ(Privileges("MARY", "T_VIEW"), "U+");
    for (const QString& sql : run)
        EXPECT_FALSE(sql.contains("TO SYSDBA") || sql.contains("TO USER SYSDBA")) << sql.toStdString();
}

TEST_F(ObjFromTableLive, ViewOverAProcedureSelectsItsOutputAndTheExecuteBecomesSelect)
{
    WhenShown<TfmViewFromTable>([](TfmViewFromTable* dialog) {
        EXPECT_FALSE(dialog->paTriggers->isVisibleTo(dialog));
        EXPECT_EQ(dialog->frmParams->RowCount(), 2);
        EXPECT_TRUE(dialog->chGrants->text().endsWith("procedure")) << dialog->chGrants->text().toStdString();
        dialog->frmOkCancel->buOK->click();
    });
    ASSERT_TRUE(CreateViewFromObject(db, "P", true)) << boxes.join('\n').toStdString();
    // PETER held EXECUTE without the grant option, so SELECT comes over without a plus.
    EXPECT_EQ(Privileges("PETER", "P_VIEW"), "S");
    EXPECT_EQ(Rows("select count(*) from rdb$relations where rdb$relation_name = 'P_VIEW'").value(0).value(0), "1");
}

TEST_F(ObjFromTableLive, FourProceduresAreMadeRunnableWithExecuteForTheMatchingGrantees)
{
    WhenShown<TfmProcFromTable>([](TfmProcFromTable* dialog) {
        EXPECT_EQ(dialog->edSelectName->text(), "T_S");
        // The computed column is listed for SELECT and DELETE only; the key is kept out of
        // UPDATE's SET and is DELETE's only ticked column.
        EXPECT_EQ(dialog->tlSelectFields->Count(), 3);
        EXPECT_EQ(dialog->tlDeleteFields->Count(), 3);
        EXPECT_EQ(dialog->tlInsertFields->Count(), 2);
        // Value 0 of a row is its tick. Rows follow the column order of the table, so row 0 is ID
        // and row 1 is NAME.
        EXPECT_FALSE(dialog->tlUpdateFields->Items(0)->Values(0).toBool());
        EXPECT_TRUE(dialog->tlUpdateFields->Items(1)->Values(0).toBool());
        EXPECT_TRUE(dialog->tlDeleteFields->Items(0)->Values(0).toBool());
        EXPECT_FALSE(dialog->tlDeleteFields->Items(1)->Values(0).toBool());
        dialog->frmOkCancel->buOK->click();
    });
    ASSERT_TRUE(CreateProceduresFromTable(db, "T")) << boxes.join('\n').toStdString();
    // STARTING takes the underscore as a plain character, where LIKE would let it match anything.
    EXPECT_EQ(Rows("select trim(rdb$procedure_name) from rdb$procedures where rdb$procedure_name starting 'T_' "
                   "order by 1"),
              (QList<QStringList>{{"T_D"}, {"T_I"}, {"T_S"}, {"T_U"}}));
    // The order matters: the insert makes row 7, the update finds it by its ID, the select reads
    // it back with CALC as 7 * 2 = 14, and the delete takes it away by the same key.
    ASSERT_TRUE(admin.exec("execute procedure T_I(7, 'seven')")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("execute procedure T_U(7, 'sept')")) << admin.error().toStdString();
    EXPECT_EQ(Rows("select ID, NAME, CALC from T_S"), (QList<QStringList>{{"7", "sept", "14"}}));
    ASSERT_TRUE(admin.exec("execute procedure T_D(7)")) << admin.error().toStdString();
    EXPECT_EQ(Rows("select count(*) from T").value(0).value(0), "0");
    EXPECT_EQ(Privileges("JOHN", "T_S"), "X+");
    EXPECT_EQ(Privileges("MARY", "T_U"), "X+");
    // UPDATE on the table opens T_U alone; a right on these three would give MARY more than she
    // had.
    for (const char* other : {"T_S", "T_I", "T_D"})
        EXPECT_EQ(Privileges("MARY", other), "") << other;
}

TEST_F(ObjFromTableLive, ABrokenTriggerShowsItsPageAndARolledBackCompileLeavesNothing)
{
    // Stays false if the handler never gets past the first click, so the check after the call also
    // proves that the handler ran.
    bool stayedOpen = false;
    WhenShown<TfmViewFromTable>([&](TfmViewFromTable* dialog) {
        dialog->chBeforeUpdate->setChecked(true);
        dialog->frmBeforeUpdate->SetText("CREATE TRIGGER T_VIEW_BU FOR T_VIEW\r\nBEFORE UPDATE AS\r\nBEGIN\r\n"
                                         "  UPDATE T SET NAME = ;\r\nEND");
        dialog->frmOkCancel->buOK->click();
        stayedOpen = dialog->isVisible();
        EXPECT_EQ(dialog->pcPages->ActivePage(), dialog->tsUpdate);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("Error occured in BEFORE UPDATE trigger")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("Line: 4")) << boxes[0].toStdString();
        // A text that parses but that the server refuses: the compile is rolled back.
        dialog->frmBeforeUpdate->SetText("CREATE TRIGGER T_VIEW_BU FOR T_VIEW\r\nBEFORE UPDATE AS\r\nBEGIN\r\n"
                                         "  UPDATE NO_SUCH_TABLE SET NAME = NEW.NAME;\r\nEND");
        dialog->frmOkCancel->buOK->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_FALSE(CreateViewFromTable(db, "T"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(boxes.size() >= 2 && boxes.last().startsWith("compile:")) << boxes.join('\n').toStdString();
    // The view's own text is valid, so only the rollback can keep T_VIEW out of the system tables
    // once its trigger was refused.
    EXPECT_EQ(Rows("select count(*) from rdb$relations where rdb$relation_name = 'T_VIEW'").value(0).value(0), "0");
}

TEST_F(ObjFromTableLive, TheLastTickedColumnStaysAndNoProcedureMeansNoOk)
{
    WhenShown<TfmProcFromTable>([](TfmProcFromTable* dialog) {
        TcxTreeList* list = dialog->tlInsertFields;
        // FieldsEditing answers through this flag; it starts true, so a false can only come from
        // the handler.
        bool allow = true;
        // The row being edited is the focused one. With ID and NAME both ticked the tick of ID may
        // go; once NAME is cleared, ID is the last one and the edit is refused.
        list->SetFocusedNode(list->Items(0));
        dialog->FieldsEditing(list, list->Columns(0), allow);
        EXPECT_TRUE(allow);
        list->Items(1)->SetValues(0, false);
        dialog->FieldsEditing(list, list->Columns(0), allow);
        EXPECT_FALSE(allow);
        for (QCheckBox* box : dialog->Boxes)
            box->setChecked(false);
        EXPECT_FALSE(dialog->frmOkCancel->buOK->isEnabled());
        dialog->chDelete->setChecked(true);
        EXPECT_TRUE(dialog->frmOkCancel->buOK->isEnabled());
    });
    EXPECT_FALSE(CreateProceduresFromTable(db, "T"));
}

} // namespace
