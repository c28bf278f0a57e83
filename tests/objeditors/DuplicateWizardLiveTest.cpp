// The duplicate object wizard on scratch databases: the proposed names, the details tree,
// the definition that reaches the system tables, the data copied with the triggers off and
// the generators set, privileges, and a copy into a second database.
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "objeditors/IBDuplicateWizardF.h"
#include "platform/fib/FibQuery.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/support/PrivateTemp.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

class DuplicateWizardLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        MakeDatabase("duplicate",
                     {"CREATE GENERATOR G_T",
                      "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), ARR INTEGER[3], "
                      "CONSTRAINT PK_T PRIMARY KEY (ID))",
                      "CREATE INDEX IX_T ON T (NAME)",
                      "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                      "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_T, 1); END",
                      "INSERT INTO T (NAME) VALUES ('one')", "INSERT INTO T (NAME) VALUES ('two')",
                      "INSERT INTO T (ID, NAME) VALUES (40, 'forty')",
                      // Fires on every insert: a copy made with it active changes the names.
                      "CREATE TRIGGER T_MARK FOR T ACTIVE BEFORE INSERT POSITION 1 AS BEGIN "
                      "NEW.NAME = 'marked'; END",
                      "SET GENERATOR G_T TO 41", "CREATE ROLE R_DUP", "CREATE TABLE \"Mixed\" (A INTEGER)",
                      "GRANT SELECT ON T TO USER JOHN WITH GRANT OPTION", "GRANT INSERT ON T TO ROLE R_DUP",
                      "GRANT UPDATE ON T TO USER SYSDBA"});
        // Each compile run: committed when its statements succeeded.
        TfmCompile::RunFinishedHook() = [this](TfmCompile* compile) {
            runs << compile->Sequence()->Count();
            for (int64_t i = 0; i < compile->Sequence()->Count(); ++i)
                if (const QString error = compile->Sequence()->GetStatement(i)->ErrorText; !error.isEmpty())
                    boxes << "compile:" + error;
            (compile->Success() ? compile->buCommit : compile->buRollback)->click();
        };
        Answer = QStringLiteral("OK");
        SetArray(2, {7, 8, 9});
    }
    void TearDown() override
    {
        wizard.reset();
        TLiveDialogTest::TearDown();
    }
    void RunQuery(TIFDatabase* on, const QString& sql, const std::function<void(TFIBQuery&)>& step)
    {
        on->AcquireConnection();
        on->StartTransaction(true);
        TFIBQuery query;
        query.SetDatabase(on->GetFIBDatabase());
        query.SetTransaction(on->GetInternalTransaction());
        query.SetSQLText(sql);
        step(query);
        query.Close();
        query.FreeHandle();
        on->CommitTransaction(false);
        on->ReleaseConnection();
    }
    void SetArray(int id, const QVariantList& values)
    {
        RunQuery(db, QStringLiteral("update T set ARR = :A where ID = %1").arg(id), [&](TFIBQuery& q) {
            q.ParamByName("A").SetAsArray(values);
            q.ExecQuery();
        });
    }
    QStringList TableRows(const QString& table)
    {
        QStringList rows;
        RunQuery(db, QStringLiteral("select ID, NAME, ARR from %1 order by ID").arg(table), [&](TFIBQuery& q) {
            q.ExecQuery();
            while (!q.Eof()) {
                QStringList values;
                for (const QVariant& v : q.Fields(2).AsArray().toList())
                    values.append(v.toString());
                rows << q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" + values.join(",");
                q.Next();
            }
        });
        return rows;
    }
    TfmIBDuplicateWizard* Open(TIFDatabase* source, int32_t kind, const QString& name, TIFDatabase* target = nullptr)
    {
        wizard.reset(CreateForm<TfmIBDuplicateWizard>());
        wizard->Preset(source, kind, target, name);
        return wizard.get();
    }
    QString DetailName(const QString& source)
    {
        TcxTreeListNode* node = wizard->DetailNode(source);
        return node ? node->Values(TfmIBDuplicateWizard::NameColumn).toString() : QStringLiteral("<none>");
    }
    QVariant Tick(TcxTreeListNode* node) { return node->Values(TfmIBDuplicateWizard::SelectedColumn); }
    // From the new-name page to the finish page.
    void ToFinish()
    {
        for (int i = 0; i < 3 && wizard->ActivePage() != wizard->tsFinish; ++i)
            wizard->Next();
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish) << boxes.join('\n').toStdString();
    }
    void RunWizard() { wizard->RunButton()->click(); }

    std::unique_ptr<TfmIBDuplicateWizard> wizard;
    QList<int64_t> runs;
};

// Started on a table, the wizard opens on the new-name page with a free name and the
// details proposed under new names.
TEST_F(DuplicateWizardLive, ProposesNamesForTheTableAndItsSubObjects)
{
    Open(db, nkTable, "T");
    EXPECT_EQ(wizard->ActivePage(), wizard->tsNewObjectParam);
    EXPECT_EQ(wizard->edName->text(), QString("T_NEW"));
    EXPECT_TRUE(wizard->TabVisible(wizard->pcWizard->indexOf(wizard->tsObjectDetails)));
    const QList<std::pair<QString, QString>> names{
        {"PK_T", "PK_T_NEW"}, {"IX_T", "IX_T_NEW"}, {"G_T", "G_T_NEW"}, {"T_BI", "T_BI_NEW"}, {"T_MARK", "T_MARK_NEW"}};
    for (const auto& [source, proposed] : names)
        EXPECT_EQ(DetailName(source), proposed) << source.toStdString();
    // The autoincrement trigger sits below the autoincrements, the other one in the triggers.
    EXPECT_EQ(wizard->DetailNode("T_BI")->Parent()->Values(TfmIBDuplicateWizard::GroupColumn).toInt(),
              int(ddgAutoTriggers));
    EXPECT_EQ(wizard->DetailNode("T_MARK")->Parent()->Values(TfmIBDuplicateWizard::GroupColumn).toInt(),
              int(ddgTriggers));
    // A sub-object's hint is its source definition.
    const QString hint = wizard->tlDetails->OnGetNodeHint(wizard->tlDetails, wizard->DetailNode("PK_T"), nullptr);
    EXPECT_TRUE(hint.startsWith("Source object definition: ")) << hint.toStdString();
    EXPECT_TRUE(hint.contains("PRIMARY KEY (ID)")) << hint.toStdString();
    EXPECT_TRUE(wizard->chCopyPrivs->isEnabled());
    EXPECT_FALSE(wizard->chDeactivateTriggers->isEnabled());
    wizard->chCopyData->setChecked(true);
    EXPECT_TRUE(wizard->chDeactivateTriggers->isEnabled());
}

// A group's tick goes to its children; one of two children unticked grays the group, and
// the group grayed becomes ticked when clicked.
TEST_F(DuplicateWizardLive, GroupTicksFollowTheirChildren)
{
    Open(db, nkTable, "T");
    TcxTreeListNode* triggers = wizard->GroupNode(ddgTriggers);
    TcxTreeListNode* autoincs = wizard->GroupNode(ddgAutoincs);
    TcxTreeListNode* generators = wizard->GroupNode(ddgGenerators);
    ASSERT_TRUE(triggers && autoincs && generators);
    wizard->SetNodeTick(autoincs, false);
    EXPECT_EQ(Tick(generators), QVariant(false));
    EXPECT_EQ(Tick(wizard->DetailNode("G_T")), QVariant(false));
    EXPECT_EQ(Tick(wizard->DetailNode("T_BI")), QVariant(false));
    wizard->SetNodeTick(wizard->DetailNode("G_T"), true);
    // One of the two sub-groups ticked: the autoincrements are grayed.
    EXPECT_EQ(Tick(generators), QVariant(true));
    EXPECT_TRUE(Tick(autoincs).isNull());
    autoincs->SetValues(TfmIBDuplicateWizard::SelectedColumn, QVariant());
    wizard->SetNodeTick(autoincs, true);
    EXPECT_EQ(Tick(wizard->DetailNode("T_BI")), QVariant(true));
    EXPECT_EQ(Tick(autoincs), QVariant(true));
    wizard->SetNodeTick(wizard->DetailNode("T_MARK"), false);
    EXPECT_EQ(Tick(triggers), QVariant(false));
}

// The table is copied with a renamed generator and without its index; with the data and
// Deactivate triggers, three compile runs follow: deactivation, data, reactivation with
// the generator value. The rows and array values arrive unchanged and the triggers are
// active again.
TEST_F(DuplicateWizardLive, CopiesTheTableWithDataTriggersOffAndTheGeneratorSet)
{
    Open(db, nkTable, "T");
    wizard->SetNodeTick(wizard->DetailNode("IX_T"), false);
    EXPECT_EQ(Tick(wizard->GroupNode(ddgIndices)), QVariant(false));
    wizard->SetNodeName(wizard->DetailNode("G_T"), "G_T2");
    wizard->chCopyData->setChecked(true);
    wizard->chDeactivateTriggers->setChecked(true);
    ToFinish();
    const QString definition = wizard->EditFrame->GetText();
    EXPECT_TRUE(definition.contains("CREATE TABLE T_NEW")) << definition.toStdString();
    EXPECT_FALSE(definition.contains("IX_T")) << definition.toStdString();
    runs.clear();
    run.clear();
    RunWizard();
    EXPECT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    ASSERT_EQ(runs.size(), 3) << run.join('\n').toStdString();
    EXPECT_TRUE(run.contains("ALTER TRIGGER T_BI_NEW INACTIVE")) << run.join('\n').toStdString();
    EXPECT_TRUE(run.contains("SET GENERATOR G_T2 TO 41")) << run.join('\n').toStdString();
    EXPECT_LT(run.indexOf("ALTER TRIGGER T_MARK_NEW INACTIVE"), run.indexOf("ALTER TRIGGER T_MARK_NEW ACTIVE"));

    EXPECT_EQ(One("select count(*) from rdb$indices where rdb$index_name = 'IX_T_NEW'"), "0");
    EXPECT_EQ(One("select count(*) from rdb$relation_constraints where rdb$constraint_name = 'PK_T_NEW' "
                  "and rdb$relation_name = 'T_NEW'"),
              "1");
    EXPECT_TRUE(One("select rdb$trigger_source from rdb$triggers where rdb$trigger_name = 'T_BI_NEW'")
                    .contains("GEN_ID(G_T2, 1)"));
    EXPECT_EQ(One("select count(*) from rdb$triggers where rdb$relation_name = 'T_NEW' and rdb$trigger_inactive = 0"),
              "2");
    EXPECT_EQ(One("select gen_id(G_T2, 0) from rdb$database"), "41");
    EXPECT_EQ(TableRows("T_NEW"), TableRows("T"));
    EXPECT_EQ(TableRows("T_NEW"), QStringList({"1:one:", "2:two:7,8,9", "40:forty:"}));
}

// Without Deactivate triggers only the data run follows the definition, and the active
// trigger marks the copied rows.
TEST_F(DuplicateWizardLive, DataCopiedWithTriggersActiveRunsOnlyTheData)
{
    Open(db, nkTable, "T");
    wizard->chCopyData->setChecked(true);
    ToFinish();
    runs.clear();
    RunWizard();
    EXPECT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    // The data run has no dialog: only the definition's run finishes one.
    EXPECT_EQ(runs.size(), 1);
    EXPECT_EQ(One("select count(*) from T_NEW where NAME = 'marked'"), "3");
}

// A data copy the server refuses (a trigger of the copy raises an exception) is reported as
// such: the table exists without rows, no success box shows and the wizard closes.
TEST_F(DuplicateWizardLive, RefusedDataCopyIsReported)
{
    ASSERT_TRUE(admin.exec("CREATE EXCEPTION E_NO 'refused'"));
    ASSERT_TRUE(admin.exec("CREATE TRIGGER T_REFUSE FOR T ACTIVE BEFORE INSERT POSITION 2 AS BEGIN "
                           "IF (NEW.ID = 40) THEN EXCEPTION E_NO; END"));
    Open(db, nkTable, "T");
    wizard->chCopyData->setChecked(true);
    wizard->cbCloseWizard->setChecked(false);
    ToFinish();
    boxes.clear();
    RunWizard();
    EXPECT_TRUE(wizard->Success());
    EXPECT_TRUE(wizard->Finished);
    EXPECT_EQ(One("select count(*) from T_NEW"), "0");
    EXPECT_TRUE(boxes.join('\n').contains("The object 'T_NEW' has been created without its data."))
        << boxes.join('\n').toStdString();
    EXPECT_FALSE(boxes.join('\n').contains("successfully")) << boxes.join('\n').toStdString();
}

// Privileges go to the copy, SYSDBA's excepted; a role keeps Open object unticked.
TEST_F(DuplicateWizardLive, CopiesPrivilegesButNotSysdbas)
{
    Open(db, nkTable, "T");
    wizard->chCopyPrivs->setChecked(true);
    ToFinish();
    RunWizard();
    ASSERT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    EXPECT_EQ(One("select trim(rdb$privilege) || rdb$grant_option from rdb$user_privileges "
                  "where rdb$user = 'JOHN' and rdb$relation_name = 'T_NEW'"),
              "S1");
    EXPECT_EQ(One("select count(*) from rdb$user_privileges where rdb$user = 'R_DUP' and "
                  "rdb$relation_name = 'T_NEW' and rdb$privilege = 'I'"),
              "1");
    // SYSDBA owns the copy; no GRANT names it.
    EXPECT_FALSE(run.join('\n').contains("SYSDBA", Qt::CaseInsensitive)) << run.join('\n').toStdString();
    EXPECT_TRUE(run.join('\n').contains("GRANT SELECT ON T_NEW TO JOHN WITH GRANT OPTION"))
        << run.join('\n').toStdString();
}

// A procedure's grantees get EXECUTE on the copy: the statement names it as a procedure.
TEST_F(DuplicateWizardLive, CopiesExecuteOnAProcedure)
{
    ASSERT_TRUE(admin.exec("CREATE PROCEDURE P_DUP AS BEGIN END")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("GRANT EXECUTE ON PROCEDURE P_DUP TO USER JOHN WITH GRANT OPTION"));
    Open(db, nkProcedure, "P_DUP");
    ASSERT_TRUE(wizard->chCopyPrivs->isEnabled());
    wizard->chCopyPrivs->setChecked(true);
    ToFinish();
    RunWizard();
    ASSERT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    EXPECT_EQ(One("select trim(rdb$privilege) || rdb$grant_option || rdb$object_type from "
                  "rdb$user_privileges "
                  "where rdb$user = 'JOHN' and rdb$relation_name = 'P_DUP_NEW'"),
              "X15");
    EXPECT_TRUE(
        run.join('\n').contains("GRANT EXECUTE ON PROCEDURE P_DUP_NEW TO JOHN WITH GRANT OPTION"))
        << run.join('\n').toStdString();
}

// Names: a taken one keeps the page with the message, the suffix follows the letter case,
// and a role unticks Open object when finished.
TEST_F(DuplicateWizardLive, NameChecksSuffixesAndRoles)
{
    Open(db, nkTable, "Mixed");
    EXPECT_EQ(wizard->edName->text(), QString("Mixed_new"));
    wizard->edName->setText("T");
    boxes.clear();
    wizard->Next();
    EXPECT_EQ(wizard->ActivePage(), wizard->tsNewObjectParam);
    EXPECT_EQ(boxes, QStringList({"Object 'T' already exists!"}));

    Open(db, nkRole, "R_DUP");
    EXPECT_EQ(wizard->edName->text(), QString("R_DUP_NEW"));
    EXPECT_FALSE(wizard->cbOpenObject->isChecked());
    EXPECT_FALSE(wizard->TabVisible(wizard->pcWizard->indexOf(wizard->tsObjectDetails)));
    ToFinish();
    RunWizard();
    EXPECT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    EXPECT_EQ(One("select count(*) from rdb$roles where rdb$role_name = 'R_DUP_NEW'"), "1");
}

// A trigger is a sub-object: it is copied beside its table whatever target was asked for,
// and the target list cannot be changed.
TEST_F(DuplicateWizardLive, TriggerCopiesStayBesideTheirTable)
{
    harlock::test::IscTestDb second;
    const FbTestEnv& env = FbTestEnv::get();
    const QString secondPath = env.newDatabasePath("duplicate3");
    ASSERT_TRUE(second.create(env.remote(secondPath))) << second.error().toStdString();
    TIFDatabase* target = startup->Repository()->AddIFDatabase();
    target->SetAlias("duplicate3");
    target->SetHost(env.host.toUtf8());
    target->SetName(secondPath.toUtf8());
    target->SetLogin(env.user.toUtf8());
    target->SetPassword(env.password.toUtf8());
    target->ClearModifications(false);
    ASSERT_TRUE(target->Connect());
    wizard.reset(CreateForm<TfmIBDuplicateWizard>());
    wizard->SetDatabases({db, target});
    wizard->Preset(db, nkTrigger, target, "T_MARK", "T");
    ASSERT_EQ(wizard->ActivePage(), wizard->tsNewObjectParam);
    EXPECT_EQ(wizard->TargetDatabase(), db);
    EXPECT_FALSE(wizard->paDbName->isEnabled());
    EXPECT_EQ(wizard->edName->text(), QString("T_MARK_NEW"));
    EXPECT_FALSE(wizard->TabVisible(wizard->pcWizard->indexOf(wizard->tsObjectDetails)));
    ToFinish();
    RunWizard();
    EXPECT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    EXPECT_EQ(One("select trim(rdb$relation_name) from rdb$triggers where rdb$trigger_name = 'T_MARK_NEW'"), "T");
    wizard.reset();
    target->Disconnect();
    second.drop();
}

// A second registered database on the same server, dropped by the test.
class DuplicateWizardTwoDatabases : public DuplicateWizardLive {
protected:
    void SetUp() override
    {
        DuplicateWizardLive::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const FbTestEnv& env = FbTestEnv::get();
        const QString secondPath = env.newDatabasePath("duplicate2");
        ASSERT_TRUE(second.create(env.remote(secondPath))) << second.error().toStdString();
        ASSERT_TRUE(second.exec("CREATE TABLE OTHER (A INTEGER)"));
        target = startup->Repository()->AddIFDatabase();
        target->SetAlias("duplicate2");
        target->SetHost(env.host.toUtf8());
        target->SetName(secondPath.toUtf8());
        target->SetLogin(env.user.toUtf8());
        target->SetPassword(env.password.toUtf8());
        target->SetCharSet("UTF8");
        target->ClearModifications(false);
        ASSERT_TRUE(target->Connect());
        // The extractor's private folder is made below a folder of the test's own.
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override
    {
        wizard.reset();
        if (target) {
            qputenv("TMPDIR", savedTemp);
            target->Disconnect();
            second.drop();
        }
        DuplicateWizardLive::TearDown();
    }
    QString SecondValue(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(second.query(sql, &rows)) << sql.toStdString() << ": " << second.error().toStdString();
        return rows.value(0).value(0);
    }
    QStringList TempEntries() const { return test::TemporaryEntries(temp.path()); }

    harlock::test::IscTestDb second;
    TIFDatabase* target = nullptr;
    QTemporaryDir temp;
    QByteArray savedTemp;
};

// The copy keeps the source name there, takes the privileges of the users (a role the
// second database lacks is left out) and the rows with their array values, through the
// extractor's statements and BLOB file; the triggers are active again, the generator holds
// the source's value and the private folder is gone.
TEST_F(DuplicateWizardTwoDatabases, CopiesTheTableWithItsRows)
{
    Open(db, nkTable, "T", target);
    EXPECT_EQ(wizard->TargetDatabase(), target);
    EXPECT_EQ(wizard->edName->text(), QString("T"));
    EXPECT_EQ(DetailName("PK_T"), QString("PK_T"));
    wizard->chCopyPrivs->setChecked(true);
    wizard->chCopyData->setChecked(true);
    wizard->chDeactivateTriggers->setChecked(true);
    ToFinish();
    RunWizard();
    EXPECT_TRUE(wizard->Success()) << boxes.join('\n').toStdString();
    // The data statements read their BLOB file from the private folder, which is gone now.
    EXPECT_TRUE(run.join('\n').contains("SET BLOBFILE '" + temp.path())) << run.join('\n').toStdString();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(", ").toStdString();
    wizard.reset();
    EXPECT_EQ(SecondValue("select trim(rdb$privilege) from rdb$user_privileges where rdb$user = 'JOHN' "
                          "and rdb$relation_name = 'T'"),
              "S");
    EXPECT_EQ(SecondValue("select gen_id(G_T, 0) from rdb$database"), "41");
    EXPECT_EQ(SecondValue("select count(*) from rdb$triggers where rdb$relation_name = 'T' and "
                          "rdb$trigger_inactive = 0"),
              "2");
    QList<QStringList> rows;
    ASSERT_TRUE(second.query("select ID, NAME, ARR[1], ARR[2], ARR[3] from T order by ID", &rows))
        << second.error().toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(0, 2), QStringList({"1", "one"}));
    EXPECT_EQ(rows[1], QStringList({"2", "two", "7", "8", "9"}));
    EXPECT_EQ(rows[2].mid(0, 2), QStringList({"40", "forty"}));
}

// The second database refuses the rows (a copied trigger raises an exception): the table is
// there without rows, the failure is reported instead of the success box and the private
// folder is gone.
TEST_F(DuplicateWizardTwoDatabases, RefusedRowsAreReported)
{
    ASSERT_TRUE(admin.exec("CREATE EXCEPTION E_NO 'refused'"));
    ASSERT_TRUE(admin.exec("CREATE TRIGGER T_REFUSE FOR T ACTIVE BEFORE INSERT POSITION 2 AS BEGIN "
                           "IF (NEW.ID = 40) THEN EXCEPTION E_NO; END"));
    ASSERT_TRUE(second.exec("CREATE EXCEPTION E_NO 'refused'"));
    Open(db, nkTable, "T", target);
    wizard->chCopyData->setChecked(true);
    ToFinish();
    boxes.clear();
    RunWizard();
    EXPECT_TRUE(wizard->Success());
    EXPECT_TRUE(boxes.join('\n').contains("The object 'T' has been created without its data."))
        << boxes.join('\n').toStdString();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(", ").toStdString();
    wizard.reset();
    EXPECT_EQ(SecondValue("select count(*) from T"), "0");
}

} // namespace
