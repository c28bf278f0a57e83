// Project-copy tool windows on the test server: the roles of a database load into the
// offline copy, change there and go back in one step through the compile executor.

#include "shell/DBDependToolF.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBProject.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "metamodel/core/MetaObjects.h"
#include "settings/EnvOptions.h"
#include "widgets/core/Actions.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/shell/helpers/LiveDatabase.h"
#include "tests/shell/helpers/RolesToolWindow.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/ExecutingCompileHook.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Fixture around one fresh database per test. Two attachments matter: source belongs to the
// registration the window copies from, while admin stays outside the window, so a test can change
// the server behind its back. SetUp may stop early at a skip or a failed assertion, which is why
// TearDown checks what exists before it frees it.
class LiveDBDependTool : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        // The skip leaves SetUp at once, with path empty and window and source still null;
        // TearDown relies on exactly these values.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        CreateAppSettings();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("dbdependtool"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : {"create role R_ONE", "create role R_TWO", "create role R_THREE"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
        source.reset(CreateMetaObject<TIFDatabase>(nullptr));
        source->SetAlias("Roles DB");
        PointAtLiveDatabase(source.get(), path);
        ASSERT_TRUE(source->Connect());
        // The compile dialog's stand-in runs the statements on the target; as the dialog does,
        // it reports statements sent over a lost attachment as a lost connection.
        InstallExecutingCompileHook(run, errors);
        // The capture takes the executor installed just above before the assignment replaces the
        // hook. Capturing it later, inside the body, would make the wrapper call itself without
        // end.
        CompileExecutorHook() = [executor = CompileExecutorHook()](QObject* object, TIFCompileSequence* sequence,
                                                                  QObject* target, bool show, int32_t a, int32_t b,
                                                                  bool flag) {
            const bool applied = executor(object, sequence, target, show, a, b, flag);
            if (auto* database = qobject_cast<TIFDatabase*>(target); database && database->IsConnectionLost())
                throw EConnectionLost();
            return applied;
        };
        window = CreateForm<TRolesToolWindow>();
        // answer is read when the question comes, not when the handler is set, so a test can
        // change it between two closes and see a different outcome from the same window.
        window->OnAskSave = [this](const QString& question, bool& dontAsk) {
            ++asked;
            questions << question;
            dontAsk = false;
            return answer;
        };
        window->OnSaveError = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        window->SetSkipConnectCheck(true);
        window->SetDatabase(source.get());
    }
    void TearDown() override
    {
        // The hook outlives the fixture object, while run and errors, which it was installed with,
        // do not; it is cleared before anything else is taken down.
        CompileExecutorHook() = nullptr;
        // The window goes before source, because its project was made from that registration. On a
        // skipped test the pointer is null and the delete does nothing.
        delete window;
        if (source) {
            if (source->GetConnected())
                source->Disconnect();
            source.reset();
        }
        if (!path.isEmpty()) {
            // Dropping needs a working attachment, so admin attaches anew. If the database was not
            // created, the attach fails and nothing is dropped.
            admin.detach();
            if (admin.attach(FbTestEnv::get().remote(path)))
                admin.drop();
        }
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    // Reads the names through an attachment of its own, so it sees what is committed on the server
    // and still works after a test has cut the other attachments. A failure comes back as a single
    // "error: ..." entry, which makes the caller's comparison fail with the reason in its output.
    // Names starting with RDB$ are left out because they are the server's own.
    QStringList ServerRoles()
    {
        IscTestDb reader;
        QList<QStringList> rows;
        if (!reader.attach(FbTestEnv::get().remote(path)) ||
            !reader.query(QStringLiteral("select trim(rdb$role_name) from rdb$roles "
                                         "where rdb$role_name not starting 'RDB$' order by 1"),
                          &rows))
            return {QStringLiteral("error: ") + reader.error()};
        QStringList names;
        for (const QStringList& row : rows)
            names << row.value(0).trimmed();
        return names;
    }
    // Drops the role in the project copy, as an editor of the window would.
    void DropInCopy(const char* name)
    {
        TRefreshableMetaCollection* roles = window->GetToolCollection();
        // A failed ASSERT leaves just this helper and not the calling test, which then goes on
        // with an unchanged copy.
        ASSERT_NE(roles, nullptr);
        auto* role = qobject_cast<TMetaObject*>(roles->FindByName(name, -1));
        ASSERT_NE(role, nullptr) << name;
        // The drop touches the project alone; ObjectChanged is what tells the window that it now
        // has something to save.
        window->Project()->DropObject(role);
        window->ObjectChanged();
    }

    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> source;
    TRolesToolWindow* window = nullptr;
    QList<QStringList> run;
    QStringList errors;
    // Texts passed to OnSaveError, kept apart from errors, which the compile hook fills: the tests
    // tell by the list which path a failure took.
    QStringList shown;
    int asked = 0;
    QStringList questions;
    int answer = mrYes;
};

} // namespace

TEST_F(LiveDBDependTool, LoadsTheKindIntoACopyAndSavesTheChangeInOneStep)
{
    ASSERT_NE(window->Project(), nullptr);
    EXPECT_EQ(window->Project()->Source(), source.get());
    EXPECT_EQ(window->GetToolDatabase(), window->Project());
    // The names are in alphabetical order and not in order of creation: R_THREE comes before R_TWO
    // because H sorts before W.
    EXPECT_EQ(window->RoleNames(), QStringList({"R_ONE", "R_THREE", "R_TWO"}));
    EXPECT_EQ(window->List->count(), 3);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - [Roles DB]")))
        << window->windowTitle().toStdString();
    // The copy holds its own objects, not the registered database's.
    TRefreshableMetaCollection* live = source->GetObjectCollection(ifobRole);
    EXPECT_NE(window->GetToolCollection(), live);
    EXPECT_TRUE(window->IsForDatabase(source.get()));
    EXPECT_TRUE(window->SameDatabase(window->Project(), source.get()));
    EXPECT_FALSE(window->IsModified());

    DropInCopy("R_TWO");
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(ServerRoles(), QStringList({"R_ONE", "R_THREE", "R_TWO"})); // nothing applied yet
    window->CompileAction()->Execute();
    EXPECT_TRUE(window->LastCompileResult()) << shown.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // One compile must reach the executor once; a second entry would mean that the change went to
    // the server in more than one step.
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(ServerRoles(), QStringList({"R_ONE", "R_THREE"}));
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(window->RoleNames(), QStringList({"R_ONE", "R_THREE"}));
    // The sequence has to be empty after a save, or the next one would send the same drop again.
    EXPECT_EQ(window->GetCompileSequence()->Count(), 0);
    // Nothing changed since: closing asks nothing.
    EXPECT_TRUE(window->FormCloseQuery());
    EXPECT_EQ(asked, 0);
}

TEST_F(LiveDBDependTool, ARefusedChangeRestoresTheCopyAndKeepsTheWindow)
{
    DropInCopy("R_TWO");
    // Someone else drops the role first: the server refuses the drop.
    ASSERT_TRUE(admin.exec(QStringLiteral("drop role R_TWO"))) << admin.error().toStdString();
    // The window does not know yet that R_TWO is gone from the server, so it sends the drop and
    // the executor reports the refusal through errors.
    EXPECT_FALSE(window->SaveChanges());
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(shown.isEmpty()); // a rollback shows nothing of its own
    EXPECT_TRUE(window->IsModified());
    // This is the copy's list with the drop still applied, not a fresh read of the server; the
    // pending script checked next shows the difference.
    EXPECT_EQ(window->RoleNames(), QStringList({"R_ONE", "R_THREE"}));
    EXPECT_EQ(window->Project()->ScriptList()->Count(), 1); // the drop is still pending
    EXPECT_EQ(window->GetCompileSequence()->Count(), 0);
    // Closing with Yes tries again; the failed save keeps the window open.
    answer = mrYes;
    EXPECT_FALSE(window->FormCloseQuery());
    EXPECT_EQ(asked, 1);
    // The question names the window it is asked for (a disconnect may ask several windows).
    EXPECT_EQ(questions.value(0), window->windowTitle() + QStringLiteral(": Save changes?"));
    // Cancel keeps it open too; No closes and discards.
    answer = mrCancel;
    EXPECT_FALSE(window->FormCloseQuery());
    answer = mrNo;
    EXPECT_TRUE(window->FormCloseQuery());
    // Three closes, three questions: Yes with a failed save, Cancel, and No.
    EXPECT_EQ(asked, 3);
}

TEST_F(LiveDBDependTool, ALostConnectionRestoresTheCopy)
{
    DropInCopy("R_ONE");
    // Deleting rows of mon$attachments makes Firebird end those attachments. The condition spares
    // admin's own, so source loses its connection while admin goes on working. The window notices
    // when SaveChanges runs and the wrapper set in SetUp throws EConnectionLost.
    ASSERT_TRUE(admin.exec(QStringLiteral("delete from mon$attachments where mon$attachment_id <> "
                                          "current_connection")))
        << admin.error().toStdString();
    EXPECT_FALSE(window->SaveChanges());
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(window->RoleNames(), QStringList({"R_THREE", "R_TWO"}));
    EXPECT_EQ(window->Project()->ScriptList()->Count(), 1);
    EXPECT_EQ(ServerRoles(), QStringList({"R_ONE", "R_THREE", "R_TWO"}));
    EXPECT_TRUE(shown.isEmpty()); // a lost connection shows nothing of its own
}

TEST_F(LiveDBDependTool, WithoutAnExecutorSaveFailsVisiblyAndNothingCountsAsApplied)
{
    // This removes the wrapper from SetUp along with the executor inside it, so the save has
    // nothing that could run its statements.
    CompileExecutorHook() = nullptr;
    DropInCopy("R_THREE");
    EXPECT_FALSE(window->SaveChanges());
    // Unlike a refusal or a lost connection, this failure is reported by the window itself,
    // through OnSaveError and exactly once.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(window->Project()->ScriptList()->Count(), 1);
    EXPECT_EQ(window->RoleNames(), QStringList({"R_ONE", "R_TWO"}));
    EXPECT_EQ(ServerRoles(), QStringList({"R_ONE", "R_THREE", "R_TWO"}));
}

TEST_F(LiveDBDependTool, SwitchingDatabasesAsksAndReplacesTheCopy)
{
    TIFProject* first = window->Project();
    // The database already shown: nothing happens.
    window->SetDatabase(source.get());
    // The project counts as its source here: passing the window its own copy must not make a copy
    // of the copy.
    window->SetDatabase(first);
    EXPECT_EQ(window->Project(), first);

    std::unique_ptr<TIFDatabase> other(CreateMetaObject<TIFDatabase>(nullptr));
    other->SetAlias("Other");
    // The same database file under a second registration. The window compares registrations, so
    // this is a switch although the server data is the same.
    PointAtLiveDatabase(other.get(), path);
    ASSERT_TRUE(other->Connect());
    DropInCopy("R_ONE");
    answer = mrCancel;
    // Cancel leaves SetDatabase by an exception, before the old copy is given up; the checks below
    // find the project and its pending change intact.
    EXPECT_THROW(window->SetDatabase(other.get()), EQuietException);
    EXPECT_EQ(window->Project(), first);
    EXPECT_TRUE(window->IsModified());
    answer = mrNo;
    window->SetDatabase(other.get());
    EXPECT_EQ(asked, 2);
    EXPECT_NE(window->Project(), nullptr);
    EXPECT_EQ(window->Project()->Source(), other.get());
    EXPECT_EQ(window->PreviousSource(), source.get());
    EXPECT_FALSE(window->IsModified());
    // R_ONE is back because the new copy was read from the server, where the discarded drop had
    // not run.
    EXPECT_EQ(window->RoleNames(), QStringList({"R_ONE", "R_THREE", "R_TWO"}));
    // Back to the first before the other goes.
    window->SetDatabase(source.get());
    other->Disconnect();
}

TEST_F(LiveDBDependTool, WithSaveObjectOffAModifiedWindowClosesWithoutAQuestion)
{
    DropInCopy("R_ONE");
    GetAppSettings()->GetConfirmations()->SaveObject = false;
    EXPECT_TRUE(window->FormCloseQuery());
    EXPECT_EQ(asked, 0);
}

TEST_F(LiveDBDependTool, AToolWithoutAKindNeverSaves)
{
    // Without a kind there is no collection to copy or compare, so even a reported change must end
    // in a failed save that does not reach the executor.
    window->ToolKind = TfmDBDependTool::NoToolKind;
    EXPECT_EQ(window->GetToolCollection(), nullptr);
    window->ObjectChanged();
    EXPECT_FALSE(window->SaveChanges());
    EXPECT_TRUE(run.isEmpty());
}
