#include "tests/explorer/LiveHostsSupport.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IBUserEditF.h"
#include "servers/UserManagerF.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "platform/fib/FibCancelWatch.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

using namespace harlock;
using namespace harlock::test;

namespace {

class LiveUserManager : public LiveHostsTest {
protected:
    void SetUp() override
    {
        LiveHostsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Other test processes share the server's users, and a process id comes again in a long run.
        Prefix = QStringLiteral("H61U%1%2_")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(36 * 36 * 36), 3, 36, QLatin1Char('0'))
                     .toUpper();
        ServerUIHooks().AskYesNo = [this](const QString& text) {
            Questions << text;
            return true;
        };
    }
    void TearDown() override
    {
        UserEditRunner() = nullptr;
        delete Window;
        // Only the users of this run go.
        for (TIFHost* host : Hosts) {
            try {
                if (!host->GetConnected())
                    host->Connect();
                host->Users()->Refresh();
                for (int32_t i = host->Users()->Count() - 1; i >= 0; --i) {
                    TIFUser* user = host->Users()->GetItem(i);
                    if (QString::fromUtf8(user->GetName()).startsWith(Prefix)) {
                        user->AddModification(mkDropped);
                        user->Commit();
                    }
                }
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
        LiveHostsTest::TearDown();
    }
    // Through the proxy when one is given (the test disconnects it before the proxy goes).
    TIFHost* ConnectedHost(const TTcpProxy* proxy = nullptr)
    {
        TIFHost* host = AddHost(proxy ? QString::number(proxy->Port()) : QString());
        if (proxy)
            host->SetName("127.0.0.1");
        host->ClearModifications(false);
        host->Connect();
        if (!proxy)
            Hosts << host;
        return host;
    }
    void OpenManager(TIFHost* host)
    {
        Window = CreateForm<TfmUserManager>();
        Window->SetHostName(Display(host));
        Window->show();
        // The named host is chosen once the show has ended.
        EXPECT_TRUE(Eventually([&] { return Window->GetRegisteredHost() == host; }, 60000));
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < Window->tlList->Count(); ++i)
            names << Window->tlList->Items(i)->Texts(0);
        return names;
    }
    // The names of this run's users in the list, in its order: other processes add and drop
    // users of their own meanwhile.
    QStringList OwnNames() const
    {
        QStringList names;
        for (const QString& name : Names())
            if (name.startsWith(Prefix))
                names << name;
        return names;
    }
    int Row(const QString& name) const
    {
        for (int i = 0; i < Window->tlList->Count(); ++i)
            if (Window->tlList->Items(i)->Texts(0) == name)
                return i;
        return -1;
    }
    void Focus(const QString& name)
    {
        const int row = Row(name);
        ASSERT_GE(row, 0) << name.toStdString();
        Window->tlList->SetFocusedNode(Window->tlList->Items(row));
    }
    QList<QStringList> Query(const QString& sql)
    {
        IscTestDb db;
        QList<QStringList> rows;
        const FbTestEnv& env = FbTestEnv::get();
        EXPECT_TRUE(db.attach(env.remote(QString::fromUtf8(Created.first()->GetName()))))
            << db.error().toStdString();
        EXPECT_TRUE(db.query(sql, &rows)) << db.error().toStdString();
        db.detach();
        return rows;
    }
    int SecurityUsers(const QString& name)
    {
        return Query(QStringLiteral("SELECT SEC$USER_NAME FROM SEC$USERS WHERE SEC$USER_NAME = '%1'")
                         .arg(name))
            .size();
    }
    int RoleGrants(const QString& name)
    {
        return Query(QStringLiteral("SELECT RDB$USER FROM RDB$USER_PRIVILEGES WHERE "
                                    "RDB$RELATION_NAME = 'H61_ROLE' AND RDB$USER = '%1'")
                         .arg(name))
            .size();
    }

    QString Prefix;
    QList<TIFHost*> Hosts;
    TfmUserManager* Window = nullptr;
};

TEST_F(LiveUserManager, UsersAreCreatedEditedGivenARoleAndDeleted)
{
    TIFHost* host = ConnectedHost();
    TIFDatabase* db = CreateDatabase("users_roles", {QStringLiteral("CREATE ROLE H61_ROLE")});
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->Connect());
    OpenManager(host);
    ASSERT_EQ(Window->GetRegisteredHost(), host);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("User Manager - [%1]").arg(Display(host)));
    ASSERT_GE(Row(QStringLiteral("PUBLIC")), 0);

    const QString first = Prefix + QStringLiteral("A"), second = Prefix + QStringLiteral("B");
    struct TNewUser {
        QString Name;
        bool WithRole;
    };
    for (const TNewUser& c : {TNewUser{first, true}, TNewUser{second, false}}) {
        UserEditRunner() = [&](TfmUserEdit* dialog) {
            EXPECT_TRUE(dialog->edName->isEnabled());
            dialog->edName->setText(c.Name);
            dialog->edPassword->setText(QStringLiteral("pw1"));
            dialog->edPasswordConfirm->setText(QStringLiteral("pw1"));
            dialog->edFirstName->setText(QStringLiteral("  Ann "));
            EXPECT_EQ(dialog->cbDatabase->count(), 1);
            if (c.WithRole) {
                dialog->ChooseDatabase(0);
                dialog->AddRoles({QStringLiteral("H61_ROLE")});
            }
            dialog->done(QDialog::Accepted);
            return dialog->result();
        };
        Window->aAdd->Execute();
        ASSERT_GE(Row(c.Name), 0) << AllErrors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Window->tlList->Items(Row(c.Name))->Texts(1), QStringLiteral("Ann"));
        EXPECT_EQ(SecurityUsers(c.Name), 1);
        EXPECT_EQ(RoleGrants(c.Name), c.WithRole ? 1 : 0);
    }
    // The focus follows the new user.
    EXPECT_EQ(Window->tlList->FocusedNode()->Texts(0), second);

    Focus(first);
    UserEditRunner() = [&](TfmUserEdit* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit User '%1'...").arg(first));
        EXPECT_FALSE(dialog->edName->isEnabled());
        EXPECT_TRUE(dialog->edPassword->text().isEmpty());
        dialog->edLastName->setText(QStringLiteral("Smith"));
        dialog->done(QDialog::Accepted);
        return dialog->result();
    };
    Window->aEdit->Execute();
    ASSERT_GE(Row(first), 0);
    EXPECT_EQ(Window->tlList->Items(Row(first))->Texts(3), QStringLiteral("Smith"));
    EXPECT_EQ(Window->tlList->FocusedNode()->Texts(0), first);

    for (const QString& name : {first, second}) {
        Focus(name);
        Window->aDelete->Execute();
        EXPECT_EQ(Row(name), -1);
        EXPECT_EQ(SecurityUsers(name), 0);
        EXPECT_EQ(RoleGrants(name), 0);
    }
    EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LiveUserManager, PublicIsNeverEditableOrDeletable)
{
    TIFHost* host = ConnectedHost();
    OpenManager(host);
    Focus(QStringLiteral("PUBLIC"));
    EXPECT_FALSE(Window->aEdit->isEnabled());
    EXPECT_FALSE(Window->aDelete->isEnabled());
    EXPECT_TRUE(Window->aAdd->isEnabled());
    bool shown = false;
    UserEditRunner() = [&](TfmUserEdit*) {
        shown = true;
        return int(QDialog::Accepted);
    };
    EXPECT_FALSE(EditUser(host->Users()->FindByName("PUBLIC")));
    Window->aDelete->Execute();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_GE(Row(QStringLiteral("PUBLIC")), 0);
}

TEST_F(LiveUserManager, AMismatchedConfirmationKeepsTheDialogOpenAndWritesNothing)
{
    TIFHost* host = ConnectedHost();
    OpenManager(host);
    const QString name = Prefix + QStringLiteral("C");
    UserEditRunner() = [&](TfmUserEdit* dialog) {
        dialog->edName->setText(name);
        dialog->edPassword->setText(QStringLiteral("one"));
        dialog->edPasswordConfirm->setText(QStringLiteral("two"));
        dialog->done(QDialog::Accepted);
        // Still open: the close was refused and the confirmation cleared.
        EXPECT_NE(dialog->result(), int(QDialog::Accepted));
        EXPECT_TRUE(dialog->edPasswordConfirm->text().isEmpty());
        EXPECT_EQ(dialog->edPassword->text(), QStringLiteral("one"));
        return int(QDialog::Rejected);
    };
    Window->aAdd->Execute();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Caption, QStringLiteral("Password confirmation doesn't match password!"));
    EXPECT_EQ(Row(name), -1);
    host->Users()->Refresh();
    EXPECT_EQ(host->Users()->FindByName(name.toUtf8()), nullptr);
}

// A write the server refuses shows the server's error: adding a name the server has keeps
// the list as it was, deleting a user another client dropped reads the list again.
TEST_F(LiveUserManager, AWriteTheServerRefusesShowsItsError)
{
    ASSERT_NE(CreateDatabase("users_refused"), nullptr);
    TIFHost* host = ConnectedHost();
    OpenManager(host);
    const QString name = Prefix + QStringLiteral("R");
    UserEditRunner() = [&](TfmUserEdit* dialog) {
        dialog->edName->setText(name);
        dialog->edPassword->setText(QStringLiteral("pw1"));
        dialog->edPasswordConfirm->setText(QStringLiteral("pw1"));
        dialog->done(QDialog::Accepted);
        return dialog->result();
    };
    Window->aAdd->Execute();
    ASSERT_GE(Row(name), 0) << AllErrors().join('\n').toStdString();
    const QStringList shown = OwnNames();
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        QStringList After;
    };
    QStringList without = shown;
    without.removeAll(name);
    const TCase cases[] = {
        {"adding a name the server has", [&] { Window->aAdd->Execute(); }, shown},
        {"deleting a user another client dropped",
         [&] {
             IscTestDb other;
             ASSERT_TRUE(other.attach(
                 FbTestEnv::get().remote(QString::fromUtf8(Created.first()->GetName()))))
                 << other.error().toStdString();
             ASSERT_TRUE(other.exec(QStringLiteral("DROP USER %1").arg(name)))
                 << other.error().toStdString();
             other.detach();
             Focus(name);
             Window->aDelete->Execute();
         },
         without},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        BoxErrors.clear();
        c.Act();
        ASSERT_EQ(AllErrors().size(), 1) << AllErrors().join('\n').toStdString();
        EXPECT_FALSE(AllErrors().first().contains(QStringLiteral("cancelled")))
            << AllErrors().first().toStdString();
        EXPECT_EQ(OwnNames(), c.After);
    }
}

} // namespace

namespace {

// With the server silent the user list is read behind the waiting frame: its Cancel ends
// the wait within the cancel bound and says so, and the list keeps what it showed (none
// yet, when the window opened then); the next Refresh, the server answering again, reads it.
TEST_F(LiveUserManager, OnASilentServerTheListsCancelEndsTheReadAndKeepsTheList)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    const QString cancelled = QStringLiteral("The reading of the users was cancelled");
    struct TCase {
        const char* Name;
        // The window opens while the server is silent; else Refresh is clicked then.
        bool OpenSilent;
    };
    TIFHost* host = ConnectedHost(&proxy);
    ASSERT_TRUE(host->GetConnected()) << host->LastError().Message.toStdString();
    const auto disconnect = qScopeGuard([host] { host->Disconnect(); });
    // The window's read on opening is the host's first.
    for (const TCase& c : {TCase{"opening the window", true}, TCase{"Refresh", false}}) {
        SCOPED_TRACE(c.Name);
        QStringList shown;
        if (!c.OpenSilent) {
            OpenManager(host);
            shown = Names();
            ASSERT_TRUE(shown.contains(QStringLiteral("PUBLIC")));
            ASSERT_GE(shown.size(), 2);
        }
        BoxErrors.clear();
        Errors.clear();
        const qint64 afterCancel = RunSilentAndCancel(proxy, {}, [&] {
            if (c.OpenSilent) {
                OpenManager(host);
                EXPECT_TRUE(Eventually([&] { return !Window->StartHostPending(); }, 60000));
            } else {
                Window->aRefresh->trigger();
            }
        });
        ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        EXPECT_EQ(Names(), shown);
        ASSERT_EQ(AllErrors().size(), 1) << AllErrors().join('\n').toStdString();
        EXPECT_TRUE(AllErrors().first().startsWith(cancelled)) << AllErrors().first().toStdString();

        BoxErrors.clear();
        Errors.clear();
        Window->aRefresh->Execute();
        EXPECT_TRUE(Names().contains(QStringLiteral("PUBLIC"))) << Names().join('|').toStdString();
        EXPECT_GE(Names().size(), 2);
        EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
        delete Window;
        Window = nullptr;
    }
}

// Clicks the Cancel of every waiting frame that shows one, in any window, once when says so
// (always without it), and keeps the time of each click (a bound against hangs is the rescue's).
class TEveryCancelClicker {
public:
    explicit TEveryCancelClicker(std::function<bool()> when = {})
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this, when] {
            if (when && !when())
                return;
            for (QWidget* top : QApplication::topLevelWidgets())
                for (auto* frame : top->findChildren<TWaitingFrame*>())
                    if (frame->IsShowing() && !frame->CancelButton()->isHidden()) {
                        FClicks.emplace_back();
                        FClicks.back().start();
                        QTest::mouseClick(frame->CancelButton(), Qt::LeftButton);
                        return;
                    }
        });
        FTimer.start();
    }
    int Clicks() const { return int(FClicks.size()); }
    // Milliseconds since the last click; -1 before the first.
    qint64 SinceLastClick() const { return FClicks.empty() ? -1 : FClicks.back().elapsed(); }

private:
    QTimer FTimer;
    std::vector<QElapsedTimer> FClicks;
};

// Keeps, for each error shown while it lives, the milliseconds since the clicker's last click.
class TErrorsAfterClick {
public:
    explicit TErrorsAfterClick(const TEveryCancelClicker& clicker)
        : FSaved(ServerUIHooks().ErrorMessage)
    {
        ServerUIHooks().ErrorMessage = [this, &clicker](const QString& caption,
                                                        const QString& details) {
            Ended.push_back(clicker.SinceLastClick());
            FSaved(caption, details);
        };
    }
    ~TErrorsAfterClick() { ServerUIHooks().ErrorMessage = FSaved; }
    TErrorsAfterClick(const TErrorsAfterClick&) = delete;
    TErrorsAfterClick& operator=(const TErrorsAfterClick&) = delete;
    std::vector<qint64> Ended;

private:
    decltype(ServerUIHooks().ErrorMessage) FSaved;
};

// With the server silent, Add, Edit and Delete write the user in a worker behind the waiting
// frame: its Cancel ends the wait within the cancel bound and says that the server may still
// make the change; the list then reads again, and that read's Cancel keeps the rows and says
// so. Once the server answers, the change left to it is made and Refresh shows it.
TEST_F(LiveUserManager, OnASilentServerCancelEndsTheWriteOfAUserAndSaysTheServerMayStillMakeIt)
{
    ASSERT_NE(CreateDatabase("users_silent"), nullptr);
    // The one that drops what this run made.
    ConnectedHost();
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFHost* host = ConnectedHost(&proxy);
    ASSERT_TRUE(host->GetConnected()) << host->LastError().Message.toStdString();
    const auto disconnect = qScopeGuard([host] { host->Disconnect(); });
    OpenManager(host);
    const QString name = Prefix + QStringLiteral("S");
    const auto lastName = [&] {
        const QList<QStringList> rows =
            Query(QStringLiteral("SELECT SEC$LAST_NAME FROM SEC$USERS WHERE SEC$USER_NAME = '%1'")
                      .arg(name));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value(0).trimmed();
    };
    struct TCase {
        const char* Name;
        TAction* Action;
        const char* Said;
        // What the server holds once the change is made.
        const char* LastName;
    };
    const TCase cases[] = {
        {"Add", Window->aAdd, "The adding of user %1 was cancelled; the server may still make it",
         ""},
        {"Edit", Window->aEdit, "The change of user %1 was cancelled; the server may still make it",
         "Silent"},
        {"Delete", Window->aDelete,
         "The deletion of user %1 was cancelled; the server may still make it", "<none>"},
    };
    UserEditRunner() = [&](TfmUserEdit* dialog) {
        if (dialog->edName->isEnabled()) {
            dialog->edName->setText(name);
            dialog->edPassword->setText(QStringLiteral("pw1"));
            dialog->edPasswordConfirm->setText(QStringLiteral("pw1"));
        } else {
            dialog->edLastName->setText(QStringLiteral("Silent"));
        }
        dialog->done(QDialog::Accepted);
        return dialog->result();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (Row(name) >= 0)
            Focus(name);
        const QStringList shown = Names();
        Errors.clear();
        BoxErrors.clear();
        TEveryCancelClicker clicker;
        const TErrorsAfterClick errors(clicker);
        const std::vector<qint64>& ended = errors.Ended;
        {
            proxy.SetForwarding(false);
            TSilenceRescue rescue(proxy);
            c.Action->Execute();
            EXPECT_FALSE(rescue.Rescued()) << "a wait outlasted the silence";
        }
        proxy.SetForwarding(true);
        // The write's Cancel, then the read's.
        EXPECT_EQ(clicker.Clicks(), 2);
        ASSERT_EQ(AllErrors().size(), 2) << AllErrors().join('\n').toStdString();
        EXPECT_EQ(AllErrors()[0], QString::fromLatin1(c.Said).arg(name));
        EXPECT_TRUE(
            AllErrors()[1].startsWith(QStringLiteral("The reading of the users was cancelled")))
            << AllErrors()[1].toStdString();
        ASSERT_EQ(ended.size(), 2u);
        for (const qint64 ms : ended) {
            EXPECT_GE(ms, 0);
            EXPECT_LT(ms, CancelBoundMs + 3000);
        }
        EXPECT_EQ(Names(), shown);

        // The server answers again: the change left to it is made.
        EXPECT_TRUE(Eventually([&] { return lastName() == QLatin1String(c.LastName); }, 60000))
            << lastName().toStdString();
        Errors.clear();
        BoxErrors.clear();
        Window->aRefresh->Execute();
        EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
        const bool present = QLatin1String(c.LastName) != QLatin1String("<none>");
        ASSERT_EQ(Row(name) >= 0, present) << Names().join('|').toStdString();
        if (present) {
            EXPECT_EQ(Window->tlList->Items(Row(name))->Texts(3), QLatin1String(c.LastName));
        }
    }
}

// With the database silent, a user's role memberships wait behind the waiting frame: the
// editor's role list, the roles written after the user on save, and the revokes before a
// deletion. Cancel ends each within the cancel bound and says what became of the change.
TEST_F(LiveUserManager, OnASilentServerCancelEndsTheRoleMembershipsOfAUser)
{
    TTcpProxy hostProxy, dbProxy;
    ASSERT_NE(hostProxy.Start(), 0);
    ASSERT_NE(dbProxy.Start(), 0);
    TIFDatabase* db =
        CreateDatabase("users_roles_silent", {QStringLiteral("CREATE ROLE H61_ROLE")});
    ASSERT_NE(db, nullptr);
    // The one that drops what this run made.
    ConnectedHost();
    TIFHost* host = ConnectedHost(&hostProxy);
    ASSERT_TRUE(host->GetConnected()) << host->LastError().Message.toStdString();
    const auto reconnect = [&](const TTcpProxy& proxy) {
        try {
            if (db->GetConnected())
                db->Disconnect();
        } catch (const std::exception&) {
        }
        return ConnectThrough(*db, proxy);
    };
    const auto disconnect = qScopeGuard([&] {
        host->Disconnect();
        try {
            db->Disconnect();
        } catch (const std::exception&) {
        }
    });
    ASSERT_TRUE(reconnect(dbProxy));
    OpenManager(host);
    const QString name = Prefix + QStringLiteral("R");
    const auto cancelledWithin = [](qint64 afterCancel) {
        EXPECT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    };

    // The editor's role list: the lists stay empty and nothing is written.
    UserEditRunner() = [&](TfmUserEdit* dialog) {
        dialog->edName->setText(name);
        dialog->edPassword->setText(QStringLiteral("pw1"));
        dialog->edPasswordConfirm->setText(QStringLiteral("pw1"));
        EXPECT_EQ(dialog->cbDatabase->count(), 1);
        cancelledWithin(RunSilentAndCancel(dbProxy, {}, [&] { dialog->ChooseDatabase(0); }));
        EXPECT_EQ(dialog->lbAvailable->count() + dialog->lbSelected->count(), 0);
        dialog->done(QDialog::Rejected);
        return dialog->result();
    };
    Errors.clear();
    BoxErrors.clear();
    Window->aAdd->Execute();
    EXPECT_EQ(AllErrors().join('|'), QStringLiteral("The reading of the roles was cancelled"));
    EXPECT_EQ(SecurityUsers(name), 0);

    // Save: the user is written, the role's grant waits on the silent database.
    ASSERT_TRUE(reconnect(dbProxy));
    {
        // Only the roles' wait is cancelled: the user's write, through the host's proxy, has
        // opened its service and closed it.
        const int accepted = hostProxy.Accepted(), open = hostProxy.Open();
        TEveryCancelClicker clicker(
            [&] { return hostProxy.Accepted() > accepted && hostProxy.Open() == open; });
        std::optional<TSilenceRescue> rescue;
        UserEditRunner() = [&](TfmUserEdit* dialog) {
            dialog->edName->setText(name);
            dialog->edPassword->setText(QStringLiteral("pw1"));
            dialog->edPasswordConfirm->setText(QStringLiteral("pw1"));
            dialog->ChooseDatabase(0);
            EXPECT_EQ(
                dialog->lbAvailable->findItems(QStringLiteral("H61_ROLE"), Qt::MatchExactly).size(),
                1);
            dialog->AddRoles({QStringLiteral("H61_ROLE")});
            dbProxy.SetForwarding(false);
            rescue.emplace(dbProxy);
            dialog->done(QDialog::Accepted);
            return dialog->result();
        };
        Errors.clear();
        BoxErrors.clear();
        const TErrorsAfterClick errors(clicker);
        Window->aAdd->Execute();
        ASSERT_TRUE(rescue);
        EXPECT_FALSE(rescue->Rescued()) << "a wait outlasted the silence";
        rescue.reset();
        dbProxy.SetForwarding(true);
        EXPECT_EQ(clicker.Clicks(), 1);
        ASSERT_EQ(errors.Ended.size(), 1u);
        cancelledWithin(errors.Ended.front());
    }
    EXPECT_EQ(AllErrors().join('|'),
              QStringLiteral(
                  "The change of the roles of user %1 was cancelled; the server may still make it")
                  .arg(name));
    EXPECT_EQ(SecurityUsers(name), 1);
    EXPECT_GE(Row(name), 0);

    // Delete: reading the roles to revoke waits on the silent database, then the list's read.
    ASSERT_TRUE(reconnect(hostProxy));
    ASSERT_EQ(FindDatabaseHost(db), host);
    Focus(name);
    const QStringList shown = Names();
    Errors.clear();
    BoxErrors.clear();
    std::vector<qint64> ended;
    {
        TEveryCancelClicker clicker;
        TErrorsAfterClick errors(clicker);
        hostProxy.SetForwarding(false);
        TSilenceRescue rescue(hostProxy);
        Window->aDelete->Execute();
        EXPECT_FALSE(rescue.Rescued()) << "a wait outlasted the silence";
        rescue.End();
        EXPECT_EQ(clicker.Clicks(), 2);
        ended = std::move(errors.Ended);
    }
    hostProxy.SetForwarding(true);
    ASSERT_EQ(AllErrors().size(), 2) << AllErrors().join('\n').toStdString();
    EXPECT_EQ(AllErrors()[0],
              QStringLiteral("The deletion of user %1 was cancelled while its roles were revoked; "
                             "the user is kept and the server may still revoke them")
                  .arg(name));
    EXPECT_TRUE(AllErrors()[1].startsWith(QStringLiteral("The reading of the users was cancelled")))
        << AllErrors()[1].toStdString();
    ASSERT_EQ(ended.size(), 2u);
    for (const qint64 ms : ended)
        cancelledWithin(ms);
    EXPECT_EQ(Names(), shown);
    EXPECT_EQ(SecurityUsers(name), 1);
}

class UserManagerWindow : public ExplorerTest {
protected:
    bool WithGlobalDm() const override { return true; }
};

TEST_F(UserManagerWindow, ColumnWidthsRoundTripWithHiddenColumnsNegative)
{
    std::unique_ptr<TfmUserManager> first(CreateForm<TfmUserManager>());
    first->ApplyColumnWidths({150, -70, 90, 60});
    EXPECT_EQ(first->ColumnWidths(), (QList<int>{150, -70, 90, 60}));
    EXPECT_FALSE(first->tlList->Columns(1)->Visible());
    first->SaveColumnLayout();

    // The next window restores them as it is made.
    std::unique_ptr<TfmUserManager> second(CreateForm<TfmUserManager>());
    EXPECT_EQ(second->ColumnWidths(), (QList<int>{150, -70, 90, 60}));
    EXPECT_FALSE(second->tlList->Columns(1)->Visible());

    // The first column always shows; a zero keeps a column as it is.
    second->ApplyColumnWidths({-100, 0});
    EXPECT_TRUE(second->tlList->Columns(0)->Visible());
    EXPECT_EQ(second->ColumnWidths().mid(0, 2), (QList<int>{100, -70}));
}

// The list's commands: the pop-up menu, the Columns menu without the first column and its
// choice kept over a reopening, Export List waiting for the data export.
TEST_F(UserManagerWindow, TheListHasItsMenusAndExportListWaitsForTheExport)
{
    std::unique_ptr<TfmUserManager> window(CreateForm<TfmUserManager>());
    QStringList popup;
    for (int i = 0; i < window->pmList->ItemLinks().Count(); ++i) {
        const TBarItemLink& link = window->pmList->ItemLinks()[i];
        if (link.BeginGroup)
            popup << QStringLiteral("-");
        popup << link.Item->objectName();
    }
    EXPECT_EQ(popup, QStringList({"bbAdd", "bbEdit", "bbDelete", "-", "bsiColumns", "-", "bbExportList"}));
    TcxTreeList* list = window->tlList;
    ASSERT_GT(list->ColumnCount(), 2);
    QStringList offered;
    for (int i = 0; i < window->bsiColumns->ItemLinks().Count(); ++i)
        offered << window->bsiColumns->ItemLinks()[i].Item->Caption();
    EXPECT_FALSE(offered.contains(list->Columns(0)->Caption())) << offered.join(", ").toStdString();
    EXPECT_EQ(offered.size(), list->ColumnCount() - 1);
    // Hiding the second column through its button; a reopened window keeps it hidden.
    TBarItem* second = window->bsiColumns->ItemLinks()[0].Item;
    second->OnClick(second);
    EXPECT_FALSE(list->Columns(1)->Visible());
    window->SaveLayout();
    window.reset();
    std::unique_ptr<TfmUserManager> again(CreateForm<TfmUserManager>());
    again->RestoreLayout();
    EXPECT_FALSE(again->tlList->Columns(1)->Visible());
    again->bsiColumns->OnPopup(again->bsiColumns);
    EXPECT_FALSE(qobject_cast<TBarButton*>(again->bsiColumns->ItemLinks()[0].Item.data())->Down());

    // Export List: off without the data export or without rows, and hands the list over.
    TcxTreeListNode* alice = again->tlList->Add();
    alice->SetTexts(0, QStringLiteral("ALICE"));
    // A focus change updates the commands.
    again->tlList->setCurrentItem(alice);
    EXPECT_FALSE(again->aExportList->isEnabled());
    QObject* exported = nullptr;
    RegisterFormCreator(creators::kCreateDataExportWizard, [&](TDataToolRequest& request) -> QObject* {
        exported = request.Control;
        return nullptr;
    });
    const auto unregister = qScopeGuard([] { UnregisterFormCreator(creators::kCreateDataExportWizard); });
    again->tlList->setCurrentItem(nullptr);
    ASSERT_TRUE(again->aExportList->isEnabled());
    again->aExportList->Execute();
    EXPECT_EQ(exported, again->tlList);
}

// Hosts registered elsewhere join the open host box in order after the placeholder; an
// unregistered one leaves unless it is the selected one.
TEST_F(UserManagerWindow, TheHostBoxFollowsTheRegisteredHosts)
{
    TIFHost* beta = Repository->AddHost();
    beta->SetName("beta.invalid");
    std::unique_ptr<TfmUserManager> window(CreateForm<TfmUserManager>());
    const auto texts = [&] {
        QStringList items;
        for (int i = 0; i < window->cbServers->count(); ++i)
            items << window->cbServers->itemText(i);
        return items;
    };
    ASSERT_EQ(texts(), QStringList({"(Select the server)", "beta.invalid"}));
    TIFHost* alpha = Repository->AddHost();
    alpha->SetName("alpha.invalid");
    TIFHost* gamma = Repository->AddHost();
    gamma->SetName("gamma.invalid");
    dmGlobal()->NotifyDatabaseListChanged();
    EXPECT_EQ(texts(), QStringList({"(Select the server)", "alpha.invalid", "beta.invalid", "gamma.invalid"}));
    // beta selected (its connect declined keeps the placeholder, so choose it quietly).
    {
        const QSignalBlocker quiet(window->cbServers);
        window->cbServers->setCurrentIndex(2);
    }
    // As the explorer unregisters hosts.
    delete alpha;
    delete beta;
    emit dmGlobal()->RegistrationsChanged();
    EXPECT_EQ(texts(), QStringList({"(Select the server)", "beta.invalid", "gamma.invalid"}));
    EXPECT_EQ(window->cbServers->currentText(), QStringLiteral("beta.invalid"));
}

TEST_F(UserManagerWindow, WithoutAHostTheListIsEmptyAndTheCommandsOff)
{
    TIFHost* host = Repository->AddHost();
    host->SetName("nowhere.invalid");
    std::unique_ptr<TfmUserManager> window(CreateForm<TfmUserManager>());
    window->FillHosts();
    ASSERT_EQ(window->cbServers->count(), 2);
    EXPECT_EQ(window->cbServers->itemText(0), QStringLiteral("(Select the server)"));
    EXPECT_EQ(window->cbServers->itemText(1), QStringLiteral("nowhere.invalid"));
    EXPECT_EQ(window->GetRegisteredHost(), nullptr);
    EXPECT_FALSE(window->aAdd->isEnabled());
    EXPECT_FALSE(window->aRefresh->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("User Manager"));
    // Declining the connect leaves the placeholder chosen.
    ServerUIHooks().AskYesNo = [](const QString&) { return false; };
    EXPECT_TRUE(window->SelectHostText(QStringLiteral("nowhere.invalid")));
    EXPECT_EQ(window->cbServers->currentIndex(), 0);
    EXPECT_EQ(window->tlList->Count(), 0);
}

// Opened on a host that is not connected, the window paints its own content before it asks
// whether to connect (not what lay under it).
TEST_F(UserManagerWindow, TheConnectQuestionComesWhenTheWindowCanPaint)
{
    TIFHost* host = Repository->AddHost();
    host->SetName("nowhere.invalid");
    std::unique_ptr<TfmUserManager> window(CreateForm<TfmUserManager>());
    window->SetHostName(QStringLiteral("nowhere.invalid"));
    int asked = 0;
    bool painting = false;
    ServerUIHooks().AskYesNo = [&](const QString&) {
        ++asked;
        painting = window->isVisible() && window->updatesEnabled();
        for (QWidget* child : window->findChildren<QWidget*>())
            painting = painting && child->updatesEnabled();
        return false;
    };
    window->show();
    ASSERT_EVENTUALLY(asked > 0, 60000);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(painting);
    EXPECT_EQ(window->cbServers->currentIndex(), 0);
}

} // namespace

// The user manager's creator chooses the host the request names, else the host of its
// database; an open window is shown again and turns to that host.
TEST_F(UserManagerWindow, TheCreatorChoosesTheHostOfTheRequest)
{
    for (const char* name : {"alpha.invalid", "beta.invalid", "gamma.invalid"})
        Repository->AddHost()->SetName(name);
    TIFDatabase* onGamma = Repository->AddIFDatabase();
    onGamma->SetHost("gamma.invalid");
    dmGlobal()->NotifyDatabaseListChanged();
    QStringList asked;
    ServerUIHooks().AskYesNo = [&](const QString& question) {
        asked << question;
        return false;
    };
    RegisterUserManagerCreator();
    const auto unregister = qScopeGuard([] { UnregisterFormCreator(creators::kUserManager); });
    struct Case {
        const char* name;
        const char* host;
        bool database;
        bool open;
        const char* asked;
    };
    const Case cases[] = {
        {"the named host", "beta.invalid", false, false, "beta.invalid"},
        {"the database's host", "", true, false, "gamma.invalid"},
        {"the named host before the database's", "alpha.invalid", true, false, "alpha.invalid"},
        {"an open window turns to the host", "alpha.invalid", false, true, "alpha.invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfmUserManager> open;
        if (c.open) {
            open.reset(CreateForm<TfmUserManager>());
            open->show();
            ASSERT_TRUE(Eventually([&] { return !open->StartHostPending(); }, 60000));
        }
        asked.clear();
        TObjectRequest request;
        request.HostName = QString::fromLatin1(c.host);
        request.Database = c.database ? onGamma : nullptr;
        QObject* made = nullptr;
        ASSERT_TRUE(CallCreator(creators::kUserManager, request, &made));
        std::unique_ptr<TfmUserManager> window(qobject_cast<TfmUserManager*>(made));
        ASSERT_NE(window, nullptr);
        if (c.open) {
            EXPECT_EQ(window.get(), open.get());
        }
        window->show();
        EXPECT_TRUE(Eventually([&] { return !asked.isEmpty(); }, 60000));
        ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(asked.first().contains(QLatin1String(c.asked))) << asked.first().toStdString();
        if (c.open)
            window.release();
    }
}
