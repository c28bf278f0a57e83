// The role manager and the members dialog on the test server: roles added, dropped, given
// members and descriptions in the copy reach the server when saved; the explorer's role
// creation runs at once.

#include "services/RoleManagerF.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/services/helpers/ToolTestDatabase.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/ExecutingCompileHook.h"

#include "widgets/core/Actions.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Reports structure version 10.1 whatever the connected server really has, so the behaviour for an
// older database can be tested against the one test server.
class TOldStructureDatabase : public TIFDatabase {
public:
    explicit TOldStructureDatabase(TCollection* collection) : TIFDatabase(collection) {}
    double OnDiskStructureVersion() override { return 10.1; }
};

// Each test gets its own scratch database, and the tool's prompts are replaced by hooks that take
// prepared replies from the lists below and record what was shown. A test fills the lists before
// it triggers an action. An empty list acts as a user who cancels or says no.
class RoleManagerLive : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        // Skipping leaves SetUp here, but gtest still calls TearDown, which therefore has to cope
        // with a missing window, scratch database and settings.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        CreateAppSettings();
        scratch = std::make_unique<TToolTestDatabase>();
        // RM_GHOST is made a member of RM_R2 but is missing from the user list that the ReadUsers
        // hook returns. It stands for a member known only through its grant.
        const QString error = scratch->Create(QStringLiteral("rolemanager"),
                                              {"create role RM_R1", "create role RM_R2", "grant RM_R2 to RM_GHOST"});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        InstallExecutingCompileHook(run, errors);
        // Every prompt is counted, also the cancelled one. With no answer left it returns false
        // and leaves value untouched.
        RoleToolHooks().Input = [this](const QString&, const QString&, QString& value) {
            ++inputs;
            if (answers.isEmpty())
                return false;
            value = answers.takeFirst();
            return true;
        };
        // The question is recorded with a "warning: " prefix when the flag is set, so a test can
        // check wording and severity in one string.
        RoleToolHooks().Confirm = [this](const QString& text, bool warning) {
            questions << QString::fromLatin1(warning ? "warning: " : "") + text;
            return confirms.isEmpty() ? false : confirms.takeFirst();
        };
        RoleToolHooks().Error = [this](const QString& text) { shown << text; };
        // A non-empty userError makes reading the users fail. It is looked at on each call, so it
        // must be set before the members dialog is opened.
        RoleToolHooks().ReadUsers = [this](TIFDatabase*) {
            if (!userError.isEmpty())
                throw Exception(userError);
            return QStringList({"RM_USER", "RM_OTHER"});
        };
    }
    void Open(bool oldStructure = false)
    {
        // Only the class of the database object differs between the two cases; both connect to the
        // same scratch database.
        ASSERT_TRUE(scratch->Connect(
            oldStructure ? new TOldStructureDatabase(nullptr) : CreateMetaObject<TIFDatabase>(nullptr), "Roles DB"));
        window = CreateForm<TfmRoleManager>();
        window->OnSaveError = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        // Answers No without a dialog and without asking to be remembered, so pending changes
        // cannot hold up an unattended run.
        window->OnAskSave = [](const QString&, bool& dontAsk) {
            dontAsk = false;
            return int(mrNo);
        };
        // Set before the database is handed over, so that the check is already off when the window
        // receives it.
        window->SetSkipConnectCheck(true);
        window->SetDatabase(scratch->Source.get());
    }
    void TearDown() override
    {
        // The hooks capture this fixture and have to go before it does. The window is deleted
        // before scratch because it was given a raw pointer to the database that scratch owns.
        RoleToolHooks() = {};
        CompileExecutorHook() = nullptr;
        delete window;
        scratch.reset();
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    QStringList Query(const QString& sql) { return scratch->Query(sql); }
    // Reads the system table directly, so it shows what was really saved and not the window's
    // copy. The RM_ prefix keeps out RDB$ADMIN, and trim removes the padding of the fixed-length
    // name.
    QStringList ServerRoles()
    {
        return Query("select trim(rdb$role_name) from rdb$roles where rdb$role_name starting 'RM_' order by 1");
    }
    // A membership is stored as privilege 'M' with the role's name in rdb$relation_name. The name
    // is compared as it stands, so pass it in upper case, as the server stores it.
    QStringList Members(const char* role)
    {
        return Query(QStringLiteral("select trim(rdb$user) from rdb$user_privileges where rdb$relation_name = '%1' "
                                    "and rdb$privilege = 'M' order by 1")
                         .arg(QLatin1String(role)));
    }

    std::unique_ptr<TToolTestDatabase> scratch;
    TfmRoleManager* window = nullptr;
    // One entry for each execution, holding the statements that were run.
    QList<QStringList> run;
    // shown collects the messages of the error hook and of the window's save error together, in
    // the order they came; answers is used up from the front.
    QStringList errors, shown, questions, answers;
    QList<bool> confirms;
    QString userError;
    int inputs = 0;
};

} // namespace

// The prompt comes back until a name is usable: "rm_r1" becomes RM_R1 and is refused with a
// message, the blank entry is refused silently, and "rm_new" is accepted as RM_NEW. That makes
// three prompts but one message.
TEST_F(RoleManagerLive, AddingUpperCasesAndRefusesTheConvertedDuplicate)
{
    Open();
    // A row joins the role, the test user in upper case and the member with bars.
    EXPECT_TRUE(window->Rows().contains("RM_R2|" + FbTestEnv::get().user.toUpper() + "|RM_GHOST"))
        << window->Rows().join('\n').toStdString();
    answers = {"rm_r1", "  ", "rm_new"};
    window->aAddRole->Execute();
    EXPECT_EQ(inputs, 3);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Role named \"RM_R1\" already exists. Try to enter another role name");
    EXPECT_TRUE(window->IsModified());
    ASSERT_NE(window->CurrentRole(), nullptr);
    EXPECT_EQ(window->CurrentRole()->GetName(), QByteArray("RM_NEW"));
    ASSERT_TRUE(window->SaveChanges()) << errors.join('\n').toStdString();
    EXPECT_EQ(ServerRoles(), QStringList({"RM_NEW", "RM_R1", "RM_R2"}));
    // Cancel adds nothing.
    answers.clear();
    // The save before this cleared the modified state, so a cancelled prompt must leave it clear.
    window->aAddRole->Execute();
    EXPECT_FALSE(window->IsModified());
}

// Saying yes to the warning and no to the second question must leave the system role alone. An
// ordinary role gets just the plain question.
TEST_F(RoleManagerLive, DeletingAsksOnceAndASystemRoleTwice)
{
    Open();
    window->FocusRole("RDB$ADMIN");
    ASSERT_NE(window->CurrentRole(), nullptr);
    confirms = {true, false};
    window->aDeleteRole->Execute();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith("warning: The role \"RDB$ADMIN\" is a SYSTEM role."));
    EXPECT_EQ(questions[1], "Are you sure you wish to delete role \"RDB$ADMIN\"?");
    EXPECT_FALSE(window->IsModified());

    // Emptied so that the next comparison sees the second deletion's questions alone.
    questions.clear();
    window->FocusRole("RM_R1");
    confirms = {true};
    window->aDeleteRole->Execute();
    EXPECT_EQ(questions, QStringList({"Are you sure you wish to delete role \"RM_R1\"?"}));
    EXPECT_TRUE(window->IsModified());
    ASSERT_TRUE(window->SaveChanges()) << errors.join('\n').toStdString();
    EXPECT_EQ(ServerRoles(), QStringList({"RM_R2"}));
}

TEST_F(RoleManagerLive, MembersEditedInTheDialogAreGranted)
{
    Open();
    // OK without a move changes nothing.
    RoleToolHooks().RunMembers = [](TfmRoleMembers*) { return true; };
    window->FocusRole("RM_R1");
    window->aEditRoleMembers->Execute();
    EXPECT_FALSE(window->IsModified());

    QStringList available, selected;
    // Stands in for running the dialog, and returning true means OK. Both lists are read before
    // RM_USER is moved, so they show the dialog's starting state.
    RoleToolHooks().RunMembers = [&](TfmRoleMembers* dialog) {
        available = dialog->Available();
        selected = dialog->Selected();
        dialog->dlUsers->IncludeItem("RM_USER");
        return true;
    };
    window->FocusRole("RM_R1");
    window->aEditRoleMembers->Execute();
    EXPECT_EQ(available, QStringList({"RM_USER", "RM_OTHER"}));
    EXPECT_EQ(selected, QStringList());
    EXPECT_TRUE(window->IsModified());
    // The new member is already in the window's rows before anything is saved.
    EXPECT_TRUE(window->Rows().contains("RM_R1|" + FbTestEnv::get().user.toUpper() + "|RM_USER"));
    ASSERT_TRUE(window->SaveChanges()) << errors.join('\n').toStdString();
    EXPECT_EQ(Members("RM_R1"), QStringList({"RM_USER"}));
}

// Without a user list the dialog still opens: RM_GHOST is selected because the role's own grant
// names it, and nothing is available. The failure is shown with the exception's text on a second
// line, and pressing OK changes nothing.
TEST_F(RoleManagerLive, AnUnreadableUserListFallsBackToTheKnownMembers)
{
    userError = QStringLiteral("no service connection");
    Open();
    QStringList available, selected;
    RoleToolHooks().RunMembers = [&](TfmRoleMembers* dialog) {
        available = dialog->Available();
        selected = dialog->Selected();
        return true;
    };
    window->FocusRole("RM_R2");
    window->aEditRoleMembers->Execute();
    EXPECT_EQ(selected, QStringList({"RM_GHOST"}));
    EXPECT_EQ(available, QStringList());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Can't relieve user list from the server.\nno service connection");
    EXPECT_FALSE(window->IsModified());
}

TEST_F(RoleManagerLive, TheDescriptionIsSavedAsAComment)
{
    Open();
    ASSERT_TRUE(window->DescriptionVisible());
    window->FocusRole("RM_R1");
    EXPECT_EQ(window->lbDescription->text(), "Role Description [RM_R1]");
    window->meDescription->setPlainText("Reads the reports");
    EXPECT_TRUE(window->IsModified());
    ASSERT_TRUE(window->SaveChanges()) << errors.join('\n').toStdString();
    // The description is a blob; the cast turns it into plain text that can be compared.
    EXPECT_EQ(Query("select cast(rdb$description as varchar(100)) from rdb$roles where rdb$role_name = 'RM_R1'"),
              QStringList({"Reads the reports"}));
}

TEST_F(RoleManagerLive, AnOlderStructureHidesTheDescription)
{
    Open(true);
    EXPECT_FALSE(window->DescriptionVisible());
}

TEST_F(RoleManagerLive, CreateRoleRunsTheCreationAtOnce)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    PointAtLiveDatabase(db.get(), scratch->Path);
    ASSERT_TRUE(db->Connect());
    // Loads the existing roles into this connection's collection before the prompt, since "rm_r2"
    // has to be recognised as the taken name RM_R2.
    db->GetObjectCollection(ifobRole)->Refresh();
    answers = {"rm_r2", "rm_created"};
    EXPECT_TRUE(CreateRole(db.get()));
    EXPECT_EQ(shown, QStringList({"Role named \"RM_R2\" already exists. Try to enter another role name"}));
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(run[0], QStringList({"CREATE ROLE RM_CREATED;"}));
    EXPECT_EQ(ServerRoles(), QStringList({"RM_CREATED", "RM_R1", "RM_R2"}));
    // The new role must also be found in the collection, without the test refreshing it again.
    EXPECT_NE(db->GetObjectCollection(ifobRole)->FindByName("RM_CREATED", -1), nullptr);
    // Cancel creates nothing.
    answers.clear();
    // With no answer left the function returns false, and the count of executions stays at one.
    EXPECT_FALSE(CreateRole(db.get()));
    EXPECT_EQ(run.size(), 1);
    db->Disconnect();
}
