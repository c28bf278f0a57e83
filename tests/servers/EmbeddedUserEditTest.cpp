// The embedded-user editor and the user manager's embedded users over stand-in databases: Firebird keeps no users inside a
// database, so the statements are caught by a compile executor instead of a server.

#include "ServersTestSupport.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "servers/IBEmbeddedUserEditF.h"
#include "servers/IBUserEditF.h"
#include "servers/UserManagerF.h"
#include "settings/Templates.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabBar>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// A connected database with embedded user authentication whose lists are filled by hand.
class TEUADatabase : public TIFDatabase {
public:
    using TIFDatabase::TIFDatabase;
    bool GetConnected() const override { return true; }
    bool SupportsEUA() override { return true; }
};

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

class EmbeddedUserEdit : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        Db.reset(CreateMetaObject<TEUADatabase>(nullptr));
        Db->SetOffline(true);
        Db->SetServerIdentity(skInterBase, 7.5, QStringLiteral("WI-V7.5.1.80 InterBase"));
        Roles = qobject_cast<TIFRoles*>(Db->GetObjectCollection(ifobRole));
        Users = qobject_cast<TIFEmbeddedUsers*>(Db->GetObjectCollection(ifobEmbeddedUser));
        ASSERT_TRUE(Roles && Users);
        for (const char* name : {"CLERK", "AUDITOR"})
            Roles->Add()->SetName(name);
        TIFEmbeddedUser* ann = Users->Add();
        ann->SetName("ANN");
        ann->SetFirstName("Ann");
        ann->SetGroupName("staff");
        ann->SetUID(501);
        ann->SetDefaultRole("GONE_ROLE");
        ann->SetActive(false);
        Users->Add()->SetName("NEW_EMB_USER");
        Roles->GetItem(0)->SetRoleMembers({"ANN"});
        Roles->GetItem(0)->TakeLoadedMembers();
        for (TRefreshableMetaCollection* list : {static_cast<TRefreshableMetaCollection*>(Roles),
                                                 static_cast<TRefreshableMetaCollection*>(Users)}) {
            list->SetRefreshed(true);
            for (int32_t i = 0; i < list->Count(); ++i) {
                auto* item = qobject_cast<TMetaObject*>(list->GetItem(i));
                item->ClearModifications(false);
                item->SetRefreshed(true);
            }
        }
        Settings()->GetObjTemplates()->EmbeddedUsers.SetName("new_emb_user");
        CompileExecutorHook() = [this](QObject*, TIFCompileSequence* sequence, QObject*, bool,
                                       int32_t, int32_t, bool) {
            QStringList statements;
            for (int64_t i = 0; i < sequence->Count(); ++i)
                statements << sequence->GetStatement(i)->GetSQLText();
            Runs << statements;
            return Accept;
        };
    }
    void TearDown() override
    {
        CompileExecutorHook() = nullptr;
        EmbeddedUserEditRunner() = nullptr;
        Db.reset();
        ServersTest::TearDown();
    }
    // Runs the editor through answer; the dialog's state is checked inside.
    void Answer(std::function<int(TIBEmbeddedUserEdit*)> answer)
    {
        EmbeddedUserEditRunner() = [answer, this](TIBEmbeddedUserEdit* dialog) {
            ++Shown;
            return answer(dialog);
        };
    }
    std::unique_ptr<TEUADatabase> Db;
    TIFRoles* Roles = nullptr;
    TIFEmbeddedUsers* Users = nullptr;
    QList<QStringList> Runs;
    bool Accept = true;
    int Shown = 0;
};

// OK as the user presses it: the close check and the save run inside done().
int PressOK(TIBEmbeddedUserEdit* dialog)
{
    dialog->done(QDialog::Accepted);
    return dialog->result();
}

} // namespace

TEST_F(EmbeddedUserEdit, ANewUserIsProposedUniqueActiveAndWrittenWithItsRolesInOneRun)
{
    Answer([](TIBEmbeddedUserEdit* dialog) {
        EXPECT_EQ(dialog->edName->text(), "NEW_EMB_USER1");
        EXPECT_TRUE(dialog->chHasPrivilege->isHidden());
        EXPECT_TRUE(dialog->chActive->isChecked());
        EXPECT_FALSE(dialog->chActive->isEnabled());
        EXPECT_EQ(Texts(dialog->lbAvailable), QStringList({"CLERK", "AUDITOR"}));
        EXPECT_EQ(dialog->icbDefaultRole->count(), 2);
        EXPECT_EQ(dialog->icbDefaultRole->currentIndex(), -1);
        dialog->edName->setText("BOB");
        dialog->edPassword->setText("pw'1");
        dialog->edPasswordConfirm->setText("pw'1");
        dialog->seGID->setValue(20);
        dialog->icbDefaultRole->setCurrentIndex(1);
        dialog->AddRoles({"AUDITOR"});
        return PressOK(dialog);
    });
    QString name;
    ASSERT_TRUE(AddEmbeddedUser(Db.get(), name));
    EXPECT_EQ(name, "BOB");
    ASSERT_EQ(Runs.size(), 1);
    const QStringList& run = Runs.first();
    ASSERT_EQ(run.size(), 2) << run.join(" | ").toStdString();
    EXPECT_TRUE(run[0].startsWith("CREATE USER BOB SET\r\nPASSWORD 'pw''1',\r\nDEFAULT ROLE AUDITOR,"))
        << run[0].toStdString();
    EXPECT_TRUE(run[0].contains("GID 20,\r\nACTIVE;")) << run[0].toStdString();
    EXPECT_EQ(run[1], "GRANT AUDITOR TO BOB");
    TIFEmbeddedUser* bob = Users->FindByName("BOB");
    ASSERT_TRUE(bob);
    EXPECT_FALSE(bob->IsModified());
    EXPECT_EQ(Roles->FindByName("AUDITOR")->LoadedMembers(), QStringList({"BOB"}));
}

TEST_F(EmbeddedUserEdit, AnEditedUserShowsItsValuesAndAStaleDefaultRoleIsCleared)
{
    Answer([](TIBEmbeddedUserEdit* dialog) {
        EXPECT_FALSE(dialog->edName->isEnabled());
        EXPECT_EQ(dialog->edName->text(), "ANN");
        EXPECT_EQ(dialog->edFirstName->text(), "Ann");
        EXPECT_EQ(dialog->edGroupName->text(), "staff");
        EXPECT_EQ(dialog->seUID->value(), 501);
        EXPECT_EQ(dialog->seGID->value(), -1);
        EXPECT_EQ(dialog->icbDefaultRole->currentIndex(), -1);
        EXPECT_FALSE(dialog->chActive->isChecked());
        EXPECT_TRUE(dialog->chActive->isEnabled());
        EXPECT_EQ(Texts(dialog->lbSelected), QStringList({"CLERK"}));
        dialog->RemoveRoles({"CLERK"});
        dialog->chActive->setChecked(true);
        return PressOK(dialog);
    });
    ASSERT_TRUE(EditEmbeddedUser("ANN", Db.get()));
    ASSERT_EQ(Runs.size(), 1);
    ASSERT_EQ(Runs.first().size(), 2) << Runs.first().join(" | ").toStdString();
    EXPECT_TRUE(Runs.first()[0].startsWith("ALTER USER ANN SET\r\nNO DEFAULT ROLE,"))
        << Runs.first()[0].toStdString();
    EXPECT_TRUE(Runs.first()[0].endsWith("ACTIVE; "));
    EXPECT_FALSE(Runs.first()[0].contains("PASSWORD"));
    EXPECT_EQ(Runs.first()[1], "REVOKE CLERK FROM ANN");
    EXPECT_TRUE(Roles->FindByName("CLERK")->LoadedMembers().isEmpty());
}

TEST_F(EmbeddedUserEdit, ARoleChangeAloneStillRuns)
{
    Answer([](TIBEmbeddedUserEdit* dialog) {
        dialog->icbDefaultRole->setCurrentIndex(-1);
        dialog->AddRoles({"AUDITOR"});
        return PressOK(dialog);
    });
    Users->FindByName("ANN")->SetDefaultRole({});
    Users->FindByName("ANN")->ClearModifications(false);
    ASSERT_TRUE(EditEmbeddedUser("ANN", Db.get()));
    ASSERT_EQ(Runs.size(), 1);
    EXPECT_EQ(Runs.first().last(), "GRANT AUDITOR TO ANN");
}

TEST_F(EmbeddedUserEdit, AMissingUserShowsNothing)
{
    Answer([](TIBEmbeddedUserEdit*) { return int(QDialog::Accepted); });
    EXPECT_FALSE(EditEmbeddedUser("NOBODY", Db.get()));
    EXPECT_FALSE(EditEmbeddedUser({}, Db.get()));
    EXPECT_FALSE(NewEmbeddedUser(nullptr));
    EXPECT_EQ(Shown, 0);
}

// A mismatched confirmation and a refused run both keep the dialog open and leave the
// lists as they were.
TEST_F(EmbeddedUserEdit, AFailedCloseKeepsTheDialogOpenAndChangesNothing)
{
    struct Case {
        const char* Confirm;
        bool Accept;
        int Runs;
        int Errors;
    };
    const Case cases[] = {{"other", true, 0, 1}, {"pw", false, 1, 0}};
    for (const Case& c : cases) {
        Runs.clear();
        Errors.clear();
        Accept = c.Accept;
        const int32_t before = Users->Count();
        Answer([&c](TIBEmbeddedUserEdit* dialog) {
            dialog->edPassword->setText("pw");
            dialog->edPasswordConfirm->setText(QString::fromLatin1(c.Confirm));
            dialog->AddRoles({"AUDITOR"});
            dialog->setResult(QDialog::Rejected);
            const int result = PressOK(dialog);
            EXPECT_EQ(result, int(QDialog::Rejected)) << c.Confirm;
            EXPECT_EQ(dialog->edPasswordConfirm->text().isEmpty(), c.Errors > 0);
            return result;
        });
        QString name = "x";
        EXPECT_FALSE(AddEmbeddedUser(Db.get(), name)) << c.Confirm;
        EXPECT_TRUE(name.isEmpty());
        EXPECT_EQ(Runs.size(), c.Runs) << c.Confirm;
        ASSERT_EQ(int(Errors.size()), c.Errors) << c.Confirm;
        if (c.Errors) {
            EXPECT_EQ(Errors.front().Caption, "Password confirmation doesn't match password!");
        }
        EXPECT_EQ(Users->Count(), before) << c.Confirm;
        EXPECT_TRUE(Roles->FindByName("AUDITOR")->GetRoleMembers().isEmpty()) << c.Confirm;
    }
}

TEST_F(EmbeddedUserEdit, TheCreatorsReachTheEditor)
{
    RegisterEmbeddedUserCreators();
    Answer([](TIBEmbeddedUserEdit* dialog) {
        if (dialog->IsNew())
            dialog->edName->setText("CARL");
        return PressOK(dialog);
    });
    TObjectRequest request;
    request.Database = Db.get();
    ASSERT_TRUE(CallCreator(creators::kNewEmbeddedUser, request));
    EXPECT_TRUE(request.Changed);
    EXPECT_TRUE(Users->FindByName("CARL"));
    request.Changed = false;
    request.Name = QStringLiteral("ANN");
    ASSERT_TRUE(CallCreator(creators::kEditEmbeddedUser, request));
    EXPECT_TRUE(request.Changed);
    EXPECT_EQ(Shown, 2);
    RemoveEmbeddedUserCreators();
    EXPECT_FALSE(HasFormCreator(creators::kEditEmbeddedUser));
}

namespace {

// A host that reads as connected, so the window needs no server.
class TConnectedHost : public TIFHost {
public:
    using TIFHost::TIFHost;
    bool GetConnected() const override { return true; }
};

// The user manager over a repository with an InterBase 7.5 host and two of its databases:
// one with embedded user authentication, one without.
class UserManagerEmbedded : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        Repository.reset(static_cast<TIFRepository*>(Server.CreateRepository(nullptr)));
        Server.SetupRepository(Repository.get());
        Host = CreateMetaObject<TConnectedHost>(Repository->GetIFHosts());
        Host->SetName("ibhost");
        Host->SetServerString(QStringLiteral("WI-V7.5.1.80 InterBase"));
        Host->Users()->SetRefreshed(true);
        for (const char* alias : {"LEDGER", "PLAIN"}) {
            auto* db = CreateMetaObject<TEUADatabase>(Repository->GetDatabases());
            db->SetAlias(alias);
            db->SetHost("ibhost");
            db->SetOffline(true);
            db->SetServerIdentity(skInterBase, 7.5, QStringLiteral("WI-V7.5.1.80 InterBase"));
            auto* users = qobject_cast<TIFEmbeddedUsers*>(db->GetObjectCollection(ifobEmbeddedUser));
            TIFEmbeddedUser* user = users->Add();
            user->SetName(QByteArray(alias) + "_USER");
            user->ClearModifications(false);
            user->SetRefreshed(true);
            users->SetRefreshed(true);
            Databases << db;
        }
        EmbeddedUsersEnabledCheck() = [this](TIFDatabase* db) { return db == Databases.first(); };
        ServerUIHooks().AskYesNo = [](const QString&) { return true; };
    }
    void TearDown() override
    {
        EmbeddedUsersEnabledCheck() = [](TIFDatabase* db) {
            return db && db->GetEUAStatus() == TIFDatabase::ifeuaEnabled;
        };
        EmbeddedUserEditRunner() = nullptr;
        CompileExecutorHook() = nullptr;
        Window.reset();
        Repository.reset();
        ServersTest::TearDown();
    }
    std::unique_ptr<TIFRepository> Repository;
    TConnectedHost* Host = nullptr;
    QList<TEUADatabase*> Databases;
    std::unique_ptr<TfmUserManager> Window{nullptr};
};

QStringList ListedNames(TcxTreeList* list)
{
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names << list->Items(i)->Texts(0);
    return names;
}

} // namespace

TEST_F(UserManagerEmbedded, ADatabaseWithEmbeddedUsersShowsTheirTabAndTheyAreEdited)
{
    Window.reset(CreateForm<TfmUserManager>());
    ASSERT_TRUE(Window->SelectHostText(QStringLiteral("ibhost")));
    ASSERT_FALSE(Window->icbDatabases->isHidden());
    ASSERT_EQ(Window->icbDatabases->count(), 3);
    EXPECT_EQ(Window->icbDatabases->itemText(0), "(Select the database)");
    EXPECT_TRUE(Window->tcUsers->isHidden());

    // A database without embedded users keeps the host's users and hides the tabs.
    Window->SelectDatabase(2);
    EXPECT_EQ(Window->SelectedDatabase(), Databases.at(1));
    EXPECT_TRUE(Window->tcUsers->isHidden());
    EXPECT_FALSE(Window->ShowsEmbeddedUsers());

    Window->SelectDatabase(1);
    ASSERT_FALSE(Window->tcUsers->isHidden());
    Window->tcUsers->setCurrentIndex(1);
    ASSERT_TRUE(Window->ShowsEmbeddedUsers());
    EXPECT_EQ(ListedNames(Window->tlList), QStringList({"LEDGER_USER"}));
    EXPECT_EQ(Window->tlList->Items(0)->ImageIndex(), 194);
    EXPECT_TRUE(Window->CanEdit());
    EXPECT_TRUE(Window->CanDelete());

    QStringList edited;
    EmbeddedUserEditRunner() = [&](TIBEmbeddedUserEdit* dialog) {
        edited << dialog->edName->text();
        return int(QDialog::Rejected);
    };
    Window->EditItem();
    EXPECT_EQ(edited, QStringList({"LEDGER_USER"}));

    QStringList run;
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t, int32_t,
                                bool) {
        for (int64_t i = 0; i < sequence->Count(); ++i)
            run << sequence->GetStatement(i)->GetSQLText();
        return true;
    };
    Window->DeleteItem();
    EXPECT_EQ(run, QStringList({"DROP USER LEDGER_USER;"})) << (Errors.empty() ? std::string() : Errors.front().Caption.toStdString());

    // Back to no database: the host's users again.
    Window->SelectDatabase(0);
    EXPECT_TRUE(Window->tcUsers->isHidden());
    EXPECT_FALSE(Window->ShowsEmbeddedUsers());
}

TEST_F(UserManagerEmbedded, TheCaptionNamesTheChosenHost)
{
    Window.reset(CreateForm<TfmUserManager>());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("User Manager"));
    ASSERT_TRUE(Window->SelectHostText(QStringLiteral("ibhost")));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("User Manager - [ibhost]"));
}

TEST_F(UserManagerEmbedded, AFirebirdHostHasNoDatabaseBox)
{
    Host->SetServerString(QStringLiteral("LI-V3.0.11.33637 Firebird 3.0"));
    Window.reset(CreateForm<TfmUserManager>());
    ASSERT_TRUE(Window->SelectHostText(QStringLiteral("ibhost")));
    EXPECT_TRUE(Window->icbDatabases->isHidden());
    EXPECT_EQ(Window->icbDatabases->count(), 0);
    EXPECT_TRUE(Window->tcUsers->isHidden());
}

// Both user editors select a new user's proposed name when shown, so typing replaces it; an
// edited user's name is left as it is.
TEST_F(EmbeddedUserEdit, ANewUsersProposedNameIsSelectedWhenShown)
{
    auto selectedOnShow = [](TBaseUserEdit& dialog) {
        dialog.show();
        const bool selected = !dialog.edName->text().isEmpty() &&
                              dialog.edName->selectedText() == dialog.edName->text();
        dialog.hide();
        return selected;
    };
    TIBEmbeddedUserEdit embedded;
    embedded.SetDatabase(Db.get());
    embedded.SetupNew();
    EXPECT_TRUE(selectedOnShow(embedded));
    TIBEmbeddedUserEdit edited;
    edited.SetDatabase(Db.get());
    ASSERT_TRUE(edited.SetupEdit(QStringLiteral("ANN")));
    EXPECT_FALSE(selectedOnShow(edited));

    std::unique_ptr<TIFUser> user(CreateMetaObject<TIFUser>(nullptr));
    TfmUserEdit server;
    server.SetupNewUser(user.get());
    EXPECT_TRUE(selectedOnShow(server));
}
