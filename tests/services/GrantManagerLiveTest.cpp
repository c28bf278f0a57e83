// The grant manager on the test server: grantees of every kind get object, column, DDL and
// role privileges in the window's copy, and saving leaves exactly those in the database's
// privilege table.

#include "services/GrantManagerF.h"

#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/fib/FibCancelWatch.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "subeditors/GrantsFm.h"
#include "tests/services/helpers/ToolTestDatabase.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/CancelAtFirstRow.h"
#include "tests/support/Eventually.h"
#include "tests/support/ExecutingCompileHook.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// A source that reports an older server: no Firebird 3 features.
class TOldServerDatabase : public TIFDatabase {
public:
    explicit TOldServerDatabase(TCollection* collection) : TIFDatabase(collection) {}
    // Reporting false here is enough to make the window drop its DDL page and shorten its object
    // type list, with the same real server behind it.
    bool IsFirebird3Capable() override { return false; }
};

class GrantManagerLive : public TempRegistryTest {
protected:
    // A skip returns from here with scratch and window still null, and TearDown copes with both.
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        CreateAppSettings();
        scratch = std::make_unique<TToolTestDatabase>();
        // GM_T is the object most tests grant on; the view, the procedure and the roles also serve
        // as grantees.
        const QString error = scratch->Create(QStringLiteral("grantmanager"),
                                              {"create table GM_T (A integer, B integer)",
                                               "create view GM_V as select A from GM_T",
                                               "create procedure GM_P as begin end", "create role GM_R1",
                                               "create role GM_R2"});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The hook reports into these two members: run gets one entry per execution, itself a list
        // of statements, and errors gets the messages.
        InstallExecutingCompileHook(run, errors);
    }
    // Through the proxy when one is given.
    void Open(bool oldServer = false, const TTcpProxy* proxy = nullptr)
    {
        ASSERT_TRUE(scratch->Connect(oldServer ? new TOldServerDatabase(nullptr) : CreateMetaObject<TIFDatabase>(nullptr),
                                     "Grants DB"));
        // The source is rerouted before the window exists, so what the window reads goes through
        // the proxy from the start.
        if (proxy) {
            ASSERT_TRUE(ConnectThrough(*scratch->Source, *proxy));
        }
        window = CreateForm<TfmGrantManager>();
        // Replaces the server's user list with two fixed names, or fails with userError when a
        // test has set it.
        window->UserReader = [this](TIFDatabase*) {
            if (!userError.isEmpty())
                throw Exception(userError);
            return QStringList({"GM_USER", "SYSDBA"});
        };
        window->OnShowError = [this](const QString& text) { shownErrors << text; };
        window->OnSaveError = [this](const std::exception& e) { shownErrors << QString::fromUtf8(e.what()); };
        // Answers No to the question about unsaved changes, so no dialog can stop a test that
        // leaves some behind.
        window->OnAskSave = [](const QString&, bool& dontAsk) {
            dontAsk = false;
            return int(mrNo);
        };
        window->SetSkipConnectCheck(true);
        // Comes last because it already loads the grantees: the user reader and the error
        // callbacks must be in place by then.
        window->SetDatabase(scratch->Source.get());
    }
    void TearDown() override
    {
        // The hook reports into members of this fixture, so it is removed before they go.
        CompileExecutorHook() = nullptr;
        // The window reads from the scratch database and must be deleted before it.
        delete window;
        scratch.reset();
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    // "privilege option [column]" of one grantee on one object, sorted.
    QStringList ServerPrivileges(const QString& grantee, const QString& object)
    {
        // A privilege on the whole object has a null column name, turned into an empty string:
        // SELECT on the table reads "S 0", while UPDATE on column A reads "U 0 A". The ordering
        // keeps comparisons with a fixed list stable.
        return scratch->Query(QStringLiteral("select trim(rdb$privilege), rdb$grant_option, "
                                             "trim(coalesce(rdb$field_name, '')) from rdb$user_privileges "
                                             "where rdb$user = '%1' and rdb$relation_name = '%2' order by 1, 3")
                                  .arg(grantee, object));
    }
    void Select(int32_t granteeKind, const QString& name)
    {
        window->SetGranteeKind(granteeKind);
        window->ChooseGrantee(name);
        // Runs the delayed refresh by hand instead of waiting for its timer, so the grids show the
        // new grantee on return.
        window->RefreshTimerTimer();
    }
    // Returns the first row whose text contains the name, or null. It is not an exact match:
    // "GM_T" also fits a row for GM_T2.
    TcxTreeListNode* ObjectRow(const QString& name)
    {
        TcxTreeList* list = window->frGrants->tlGrants;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Texts(0).contains(name))
                return list->Items(i);
        return nullptr;
    }
    // Goes through the steps of a user entering the grid and moving to a cell, then fires both
    // frame timers by hand, so that the column grid and the enabled actions match the cell at
    // once.
    void FocusObjectCell(TcxTreeListNode* row, int column)
    {
        TGrantsFrame* frame = window->frGrants;
        frame->tlGrantsEnter(frame->tlGrants);
        frame->tlGrants->setCurrentItem(row, column);
        frame->ColTimerTimer();
        frame->ActionTimerTimer();
    }
    // Returns what SaveChanges reported, but runs the pending refresh either way, so checks after
    // it see what was read back.
    bool Save()
    {
        const bool saved = window->SaveChanges();
        window->RefreshTimerTimer();
        return saved;
    }

    std::unique_ptr<TToolTestDatabase> scratch;
    // Owned by the fixture and deleted in TearDown; a test that deletes it earlier must set it to
    // null.
    TfmGrantManager* window = nullptr;
    QList<QStringList> run;
    QStringList errors;
    // Collects both the window's error texts and the messages of failed saves, so an empty list
    // means that neither was reported.
    QStringList shownErrors;
    // Must be set before Open, which is when the user list is read.
    QString userError;
};

} // namespace

TEST_F(GrantManagerLive, ObjectAndColumnGrantsOfEveryGranteeKindReachTheServer)
{
    Open();
    ASSERT_NE(window->Project(), nullptr);
    EXPECT_TRUE(window->DDLPageVisible());
    EXPECT_EQ(window->ObjectTypeCaptions().size(), 7);
    struct Case {
        int32_t Kind;
        const char* Name;
        bool GrantOption;
    };
    // The kinds are user, role, procedure and view, in this order; the flag says whether the grant
    // option may be offered to that kind.
    const Case cases[] = {{10, "GM_USER", true}, {54, "GM_R1", true}, {26, "GM_P", false}, {28, "GM_V", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Select(c.Kind, QString::fromLatin1(c.Name));
        ASSERT_EQ(window->GranteeName(), QString::fromLatin1(c.Name));
        TcxTreeListNode* row = ObjectRow(QStringLiteral("GM_T"));
        ASSERT_NE(row, nullptr);
        TGrantsFrame* frame = window->frGrants;
        // The focused cell decides what aGrant works on, here SELECT on the whole table.
        FocusObjectCell(row, frame->tlcGrantsSelect->ItemIndex());
        EXPECT_EQ(frame->aGrantWithGO->isEnabled(), c.GrantOption);
        frame->aGrant->Execute();
        // UPDATE on column A only.
        ASSERT_EQ(frame->tlColGrants->Count(), 2);
        // Item 0 is column A, the first of the table's two columns; Space then toggles its UPDATE
        // cell.
        frame->tlColGrants->setCurrentItem(frame->tlColGrants->Items(0), frame->tlcColGrantsUpdate->ItemIndex());
        // The enter and key handlers serve both grids, so the column grid is passed in as the
        // sender.
        frame->tlGrantsEnter(frame->tlColGrants);
        frame->tlGrantsKeyPress(frame->tlColGrants, Qt::Key_Space);
        EXPECT_TRUE(window->IsModified());
        ASSERT_TRUE(Save()) << errors.join('\n').toStdString() << shownErrors.join('\n').toStdString();
        EXPECT_FALSE(window->IsModified());
        // The full list is compared, so a stray privilege, such as UPDATE on column B or on the
        // whole table, would fail here as well.
        EXPECT_EQ(ServerPrivileges(QString::fromLatin1(c.Name), "GM_T"), QStringList({"S 0", "U 0 A"}));
        // The same grantee is chosen again and the grid reads the saved states back.
        EXPECT_EQ(window->GranteeName(), QString::fromLatin1(c.Name));
        // Looked up again, since the refresh inside Save may have replaced the rows.
        row = ObjectRow(QStringLiteral("GM_T"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Values(frame->tlcGrantsSelect->ItemIndex()).toInt(), TGrantsFrame::ImageGranted);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(GrantManagerLive, SysdbaHoldsEverythingAndOnlyUsersAndRolesMayGetTheGrantOption)
{
    Open();
    Select(10, QStringLiteral("SYSDBA"));
    ASSERT_TRUE(window->frGrants->OnQuery);
    // No privilege on GM_T was granted to either user, so the true answer for SYSDBA comes from
    // the name alone, and GM_USER gets false for the same question.
    EXPECT_TRUE(window->frGrants->OnQuery(window->frGrants, "GM_T", 1, 2));
    Select(10, QStringLiteral("GM_USER"));
    EXPECT_FALSE(window->frGrants->OnQuery(window->frGrants, "GM_T", 1, 2));
    const struct {
        int32_t Kind;
        bool Option;
    } kinds[] = {{10, true}, {54, true}, {28, false}, {60, false}, {26, false}};
    for (const auto& k : kinds) {
        window->SetGranteeKind(k.Kind);
        // A kind that allows the option still answers false while no grantee is chosen, so the
        // expected value takes the grantee's name into account.
        EXPECT_EQ(window->MayGrantOption(), k.Option && !window->GranteeName().isEmpty()) << k.Kind;
    }
}

TEST_F(GrantManagerLive, DDLGridGrantsReadBackAndRevoked)
{
    Open();
    Select(10, QStringLiteral("GM_USER"));
    // Rows: domains, tables, views, collations, procedures, ...; columns create, alter, drop.
    const struct {
        // Traced to the server: row 1, column 0 is CREATE on tables and is stored as "C 0" for
        // SQL$TABLES; row 2, column 1 is ALTER on views, "L 0"; row 4, column 2 is DROP on
        // procedures, "O 0".
        int Row, Column;
    } cells[] = {{1, 0}, {2, 1}, {4, 2}};
    for (const auto& cell : cells) {
        window->FocusDDLCell(cell.Row, cell.Column);
        window->ToggleFocusedDDLCell();
        EXPECT_EQ(window->DDLState(cell.Row, cell.Column), 1);
    }
    ASSERT_TRUE(Save()) << errors.join('\n').toStdString();
    EXPECT_EQ(ServerPrivileges("GM_USER", "SQL$TABLES"), QStringList({"C 0"}));
    EXPECT_EQ(ServerPrivileges("GM_USER", "SQL$VIEWS"), QStringList({"L 0"}));
    EXPECT_EQ(ServerPrivileges("GM_USER", "SQL$PROCEDURES"), QStringList({"O 0"}));
    // The states are read again after the save and its refresh, so they now reflect the stored
    // privileges and not the clicks.
    for (const auto& cell : cells)
        EXPECT_EQ(window->DDLState(cell.Row, cell.Column), 1);
    // The neighbour of a granted cell, ALTER on tables, must have stayed empty.
    EXPECT_EQ(window->DDLState(1, 1), 0);

    window->aRevokeAllOnAll->Execute();
    ASSERT_TRUE(Save()) << errors.join('\n').toStdString();
    for (const char* object : {"SQL$TABLES", "SQL$VIEWS", "SQL$PROCEDURES"})
        EXPECT_EQ(ServerPrivileges("GM_USER", object), QStringList()) << object;
}

TEST_F(GrantManagerLive, SpaceAndGrantOptionStatesOfADDLCell)
{
    Open();
    Select(10, QStringLiteral("GM_USER"));
    // Space and double click move 0 -> 1 -> 0; from 2 they go to 0.
    window->FocusDDLCell(1, 0);
    // Each key press starts from the state the last one left, so four presses end at 0, where the
    // grant option step begins.
    const int expected[] = {1, 0, 1, 0};
    for (int state : expected) {
        QTest::keyClick(window->tlDDL, Qt::Key_Space);
        EXPECT_EQ(window->DDLState(1, 0), state);
    }
    // State 2 is a privilege held with the grant option, against 1 for a plain one.
    window->aGrantWithGO->Execute();
    EXPECT_EQ(window->DDLState(1, 0), 2);
    window->ToggleFocusedDDLCell();
    EXPECT_EQ(window->DDLState(1, 0), 0);

    // Grant All with Grant Option on a row skips the cell that holds it already.
    window->aGrantWithGO->Execute();
    // Saved first, so that CREATE with the grant option is already on the server; clearing run
    // then leaves just the statements of the next save to look at.
    ASSERT_TRUE(Save()) << errors.join('\n').toStdString();
    run.clear();
    // The focus is on ALTER, yet the action below fills the whole row, CREATE and DROP included.
    window->FocusDDLCell(1, 1);
    window->UpdateDDLActions();
    EXPECT_TRUE(window->aGrantAllWGO->isEnabled());
    window->aGrantAllWGO->Execute();
    EXPECT_EQ(window->DDLState(1, 0), 2);
    EXPECT_EQ(window->DDLState(1, 1), 2);
    EXPECT_EQ(window->DDLState(1, 2), 2);
    // With every cell of the row at 2 the action has nothing left to do.
    EXPECT_FALSE(window->aGrantAllWGO->isEnabled());
    ASSERT_TRUE(Save()) << errors.join('\n').toStdString();
    ASSERT_EQ(run.size(), 1);
    ASSERT_EQ(run[0].size(), 1);
    // The single statement must cover the two new privileges and leave out CREATE, which is held
    // already.
    EXPECT_FALSE(run[0][0].contains(QLatin1String("CREATE"))) << run[0][0].toStdString();
    // The 1 after each letter is the stored grant option.
    EXPECT_EQ(ServerPrivileges("GM_USER", "SQL$TABLES"), QStringList({"C 1", "L 1", "O 1"}));

    // A procedure as grantee is never offered the grant option on the DDL grid.
    Select(26, QStringLiteral("GM_P"));
    // The focused cell is empty, so the plain grant is offered; the two grant option actions stay
    // off because of the grantee's kind.
    window->FocusDDLCell(2, 0);
    window->UpdateDDLActions();
    EXPECT_TRUE(window->aGrant->isEnabled());
    EXPECT_FALSE(window->aGrantWithGO->isEnabled());
    EXPECT_FALSE(window->aGrantAllWGO->isEnabled());
}

TEST_F(GrantManagerLive, TheRolesPageGrantsMembership)
{
    Open();
    Select(10, QStringLiteral("GM_USER"));
    EXPECT_TRUE(window->RolesPageVisible());
    EXPECT_EQ(window->SelectedRoles(), QStringList());
    EXPECT_TRUE(window->AvailableRoles().contains("GM_R1"));
    window->IncludeRole(QStringLiteral("GM_R1"));
    EXPECT_TRUE(window->IsModified());
    ASSERT_TRUE(Save()) << errors.join('\n').toStdString();
    // Role membership is stored in the same privilege table, as privilege M with the role's name
    // as the object.
    EXPECT_EQ(ServerPrivileges("GM_USER", "GM_R1"), QStringList({"M 0"}));
    EXPECT_EQ(window->SelectedRoles(), QStringList({"GM_R1"}));

    window->ExcludeRole(QStringLiteral("GM_R1"));
    ASSERT_TRUE(Save()) << errors.join('\n').toStdString();
    // Excluding the role has to revoke the membership on the server, not just move the name back
    // to the other list.
    EXPECT_EQ(ServerPrivileges("GM_USER", "GM_R1"), QStringList());
    // The page is there only for users.
    window->SetGranteeKind(54);
    EXPECT_FALSE(window->RolesPageVisible());
}

TEST_F(GrantManagerLive, RefreshReadsRolesAndTablesCreatedElsewhere)
{
    Open();
    // The database's own lists are loaded, as after browsing it in the explorer.
    scratch->Source->GetObjectCollection(ifobRole)->Refresh();
    scratch->Source->GetObjectCollection(ifobTable)->Refresh();
    Select(10, QStringLiteral("GM_USER"));
    // Guards the check after the refresh: the role must be missing now for its later appearance to
    // mean anything.
    EXPECT_FALSE(window->AvailableRoles().contains("GM_R3"));
    // Both objects are created past the window and the source database, whose loaded lists cannot
    // know of them until a refresh.
    ASSERT_TRUE(scratch->Admin.exec(QStringLiteral("create role GM_R3"))) << scratch->Admin.error().toStdString();
    ASSERT_TRUE(scratch->Admin.exec(QStringLiteral("create table GM_T2 (A integer)")))
        << scratch->Admin.error().toStdString();
    ASSERT_TRUE(window->RefreshAction()->isEnabled());
    window->RefreshAction()->trigger();
    window->RefreshTimerTimer();
    EXPECT_TRUE(window->AvailableRoles().contains("GM_R3"));
    // The table must reach the object grid too, since a refresh of the roles alone would leave it
    // out.
    EXPECT_NE(ObjectRow("GM_T2"), nullptr);
    // Roles as grantees.
    window->SetGranteeKind(54);
    EXPECT_TRUE(window->GranteeNames().contains("GM_R3"));
}

// Refresh reads the privileges (the project's own load) and then the tables in a worker: the
// read stops at its first row until the user presses the waiting panel's Cancel, which a timer
// on the GUI thread does. The timer keeps firing meanwhile, Cancel ends the load there (the
// rest of the rows and the later loads are left), and the next Refresh reads everything.
TEST_F(GrantManagerLive, RefreshLoadsInAWorkerAndCancelEndsIt)
{
    Open();
    // These give both loads at least three rows: the tables, for one, are GM_T, GM_T2 and GM_T3. A
    // load cut off after its first row can then be told from a full one.
    for (const char* sql : {"grant select on GM_T to GM_USER", "grant select on GM_T to PUBLIC",
                            "create table GM_T2 (A integer)", "create table GM_T3 (A integer)"})
        ASSERT_TRUE(scratch->Admin.exec(QString::fromLatin1(sql))) << scratch->Admin.error().toStdString();
    const struct {
        int Kind;
        const char* Name;
    } cases[] = {{ifobGrant, "privileges"}, {ifobTable, "tables"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIFProject* project = window->Project();
        ASSERT_NE(project, nullptr);
        TRefreshableMetaCollection* collection = project->GetObjectCollection(c.Kind);
        ASSERT_NE(collection, nullptr);
        // The window's copy reads through the database's own collection.
        TRefreshableMetaCollection* live = scratch->Source->GetObjectCollection(c.Kind);
        // The cancel helper works on the loading interface, so the collection has to implement it.
        auto* target = dynamic_cast<IRefreshTarget*>(live);
        ASSERT_NE(target, nullptr);
        test::TCancelAtFirstRow cancel(target, window, 5);
        window->RefreshAction()->trigger();
        // Stopped before the next refresh, so that one is not cancelled as well.
        cancel.Stop();
        window->RefreshTimerTimer();
        EXPECT_TRUE(cancel.Clicked());
        // The ticks are counted on the GUI thread, so they show that it kept running while the
        // load waited.
        EXPECT_GE(cancel.Ticks(), 5);
        EXPECT_TRUE(cancel.CancelSeen());
        // The load ended at the row that waited.
        EXPECT_EQ(live->Count(), 1);
        // The window's copy may have taken over the one row read or nothing, but no more than
        // that.
        EXPECT_LE(collection->Count(), 1);
        EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
        // Nothing is left behind: the next Refresh reads all.
        window->RefreshAction()->trigger();
        window->RefreshTimerTimer();
        EXPECT_GE(collection->Count(), 3);
        EXPECT_NE(ObjectRow("GM_T3"), nullptr);
    }
}

// With the server silent the grantees are the window's copy: a click on one grantee and
// at once on another shows the second one's privileges; the window's Refresh waits behind
// the waiting frame, whose Cancel ends it within the cancel bound, the grantees kept.
TEST_F(GrantManagerLive, OnASilentServerTheGranteesAnswerAndRefreshsCancelEndsIt)
{
    // Granted before the window opens, so its copy holds them; the two roles get different
    // privileges so that the grid shows whose are on display.
    for (const char* sql : {"grant select on GM_T to GM_R1", "grant delete on GM_T to GM_R2"})
        ASSERT_TRUE(scratch->Admin.exec(QString::fromLatin1(sql)))
            << scratch->Admin.error().toStdString();
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    Open(false, &proxy);
    // The window is really shown and given a size because the clicks below are aimed at positions
    // in the list's viewport.
    window->resize(900, 600);
    window->show();
    window->SetGranteeKind(54);
    ASSERT_TRUE(window->GranteeNames().contains(QStringLiteral("GM_R2")))
        << window->GranteeNames().join('|').toStdString();
    // Clicks a grantee as a user would and returns false if it is not listed. The row is scrolled
    // into view first, since its rectangle must lie within the viewport for the click to hit it.
    const auto click = [&](const QString& name) {
        TcxTreeList* list = window->tlGrantees;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->text(0) == name) {
                list->scrollToItem(list->Items(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->Items(i)).center());
                return true;
            }
        return false;
    };
    // Set up before the server falls silent. If it has to step in, the wait below ends and the
    // test fails instead of hanging.
    TSilenceRescue rescue(proxy);
    proxy.SetForwarding(false);
    ASSERT_TRUE(click(QStringLiteral("GM_R1")));
    ASSERT_TRUE(click(QStringLiteral("GM_R2")));
    // The real timer is left to fire here, as the point is that the selection finishes without an
    // answer from the server.
    EXPECT_EVENTUALLY(!window->RefreshPending() || rescue.Rescued(), 60000);
    EXPECT_FALSE(rescue.Rescued()) << "the selection waited for the server";
    EXPECT_EQ(window->GranteeName(), QStringLiteral("GM_R2"));
    TcxTreeListNode* row = ObjectRow(QStringLiteral("GM_T"));
    ASSERT_NE(row, nullptr);
    TGrantsFrame* frame = window->frGrants;
    EXPECT_EQ(row->Values(frame->tlcGrantsDelete->ItemIndex()).toInt(), TGrantsFrame::ImageGranted);
    // GM_R2 was given DELETE alone; SELECT showing as granted would mean the grid still holds
    // GM_R1's privileges.
    EXPECT_NE(row->Values(frame->tlcGrantsSelect->ItemIndex()).toInt(), TGrantsFrame::ImageGranted);
    // The rescue is ended before forwarding resumes, so it plays no part in the cancel run that
    // follows.
    rescue.End();
    proxy.SetForwarding(true);

    // The result is the time from Cancel to the end of the refresh, or negative if Cancel was
    // never offered.
    const qint64 afterCancel =
        RunSilentAndCancel(proxy, {}, [&] { window->RefreshAction()->trigger(); });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    // The 3000 is slack on top of the bound, so a slow test machine does not fail the check.
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    window->RefreshTimerTimer();
    // A cancelled refresh must not empty the grantee list.
    EXPECT_TRUE(window->GranteeNames().contains(QStringLiteral("GM_R2")))
        << window->GranteeNames().join('|').toStdString();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
}

TEST_F(GrantManagerLive, FilterTypingIsCollectedUntilTheTimerFires)
{
    Open();
    Select(10, QStringLiteral("GM_USER"));
    // The view's row must be there before the filter is typed, or its absence at the end would
    // prove nothing.
    ASSERT_NE(ObjectRow("GM_V"), nullptr);
    EXPECT_EQ(window->RefreshTimer->interval(), 800);
    // A single shot timer that is restarted by every key fires once, after the last one.
    EXPECT_TRUE(window->RefreshTimer->isSingleShot());
    // The leading blank is deliberate input: the filter must still find GM_T with it.
    QTest::keyClicks(window->edFilter, QStringLiteral(" GM_T"));
    // Nothing changes while typing; the timer restarts with every key.
    EXPECT_TRUE(window->RefreshPending());
    EXPECT_NE(ObjectRow("GM_V"), nullptr);
    // Waits for the timer itself, unlike Select, which calls its handler directly.
    EXPECT_EVENTUALLY(!window->RefreshPending(), 60000);
    EXPECT_EQ(ObjectRow("GM_V"), nullptr);
    EXPECT_NE(ObjectRow("GM_T"), nullptr);
}

TEST_F(GrantManagerLive, AFailedUserListIsShownAfterTheRefresh)
{
    userError = QStringLiteral("no service connection");
    Open();
    // The failure is reported once, and by the time Open returns nothing is left pending.
    ASSERT_EQ(shownErrors.size(), 1);
    EXPECT_TRUE(shownErrors[0].startsWith("Can't relieve user list from the server.\n"));
    EXPECT_TRUE(shownErrors[0].contains("no service connection"));
    EXPECT_EQ(window->PendingError(), QString());
    // No names are made up when the user list fails, not even SYSDBA.
    EXPECT_EQ(window->GranteeNames(), QStringList());
}

TEST_F(GrantManagerLive, AnOlderServerHasNoDDLPageAndTheShortFilterList)
{
    Open(true);
    EXPECT_FALSE(window->DDLPageVisible());
    EXPECT_EQ(window->ObjectTypeCaptions(), QStringList({"All objects", "Tables", "Views", "Procedures"}));
    // The DDL grid gets no rows at all; hiding its page would not be enough.
    EXPECT_EQ(window->tlDDL->Count(), 0);
}

TEST_F(GrantManagerLive, TheCaptionNamesTheWindowAndItsDatabase)
{
    Open();
    EXPECT_EQ(window->windowTitle(), "Grant Manager - [Grants DB]");
}

// The window bar's button names the window as its caption does.
TEST_F(GrantManagerLive, TheWindowBarButtonNamesTheWindow)
{
    // Declared before the manager, so the main widget, which owns the host and its area, outlives
    // it.
    QWidget main;
    auto* host = new TChildHost(&main, new QMdiArea(&main));
    auto manager = std::make_unique<TWindowsManager>(&main, host);
    Open();
    manager->AddWindow(window);
    QAction* button = nullptr;
    for (QAction* b : manager->Buttons())
        if (b->data().value<QObject*>() == window)
            button = b;
    // The button was found by the window pointer in its data, so its text can be checked without
    // relying on it for the search.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Grant Manager");
    EXPECT_FALSE(button->toolTip().isEmpty());
    // The manager lets go of the window before it is deleted, so no button is left pointing to it.
    manager->RemoveWindow(window);
    delete window; // it lives in the host's area now, which goes with this test
    // Keeps TearDown from deleting the window a second time.
    window = nullptr;
    manager.reset();
}
