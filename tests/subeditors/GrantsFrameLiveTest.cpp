// The privilege grid with a small owner over the database's grants: each change the grid
// hands over becomes GRANT / REVOKE statements run through the compile dialog, and the
// server's privilege table shows what the grid shows.
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "shell/TolvBaseF.h"
#include "subeditors/GrantsFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The grantee's privileges on tables, kept in the grants collection; every change is
// compiled at once.
struct GrantOwner {
    // The test sets both pointers. Grant has to be fetched again whenever the grants collection is
    // refreshed.
    TIFDatabase* Database = nullptr;
    TIBGrant* Grant = nullptr;
    int Compiles = 0;

    // The sequence is emptied first so that the statements of an earlier change are not run again.
    // When the compile succeeds the new states become the stored ones and Compiles goes up; when
    // it fails they go back to what they were. The callbacks change the grant before calling this.
    void Apply()
    {
        TIFCompileSequence* sequence = Grant->GetCompileSequence();
        sequence->Clear();
        QString text;
        Grant->GetAlterSQL(text);
        // A failed ASSERT leaves just this method, not the test that led to it. The hook is there
        // once InstallCompileDialog has run.
        ASSERT_TRUE(CompileExecutorHook());
        if (CompileExecutorHook()(Grant, sequence, Database, false, 0, 0, false)) {
            Grant->Permissions().CommitStates();
            ++Compiles;
        } else {
            Grant->Permissions().RevertStates();
        }
    }

    void Attach(TGrantsFrame* frame)
    {
        frame->OnFill = [](TGrantsFrame* f) { f->AddObject("T", {}, 2); };
        // Question 1 asks whether the grantee owns the object. It must be answered with no, since
        // an owned object shows each privilege as held with grant option, whatever was granted.
        frame->OnQuery = [](TGrantsFrame*, const QString&, int question, int) { return question != 1; };
        frame->OnGetPrivileges = [this](TGrantsFrame*, const QString& name, int& flags,
                                        std::optional<TIBPrivilegeRecord>& record, int, const QString& column) {
            flags = column.isEmpty() ? Grant->GetColumnPrivileges(name) : 0;
            // A record without a single state is not passed on, so the grid sees a row without
            // privileges instead of one full of zeros. The column flags are asked for the table
            // itself, when no column name is given.
            const TIBPrivilegeRecord states = Grant->GetObjectPrivileges(name, column, 1);
            if (states != TIBPrivilegeRecord{})
                record = states;
        };
        frame->OnGetColumns = [](TGrantsFrame*, const QString&, QStringList& columns, int) { columns = {"A", "B"}; };
        frame->OnSetPrivilege = [this](TGrantsFrame*, const QString& name, int state, int privilege, int,
                                       const QString& column) {
            Grant->SetObjectPrivilege(name, column, uint8_t(state), privilege, 1);
            Apply();
        };
        frame->OnSetPrivileges = [this](TGrantsFrame*, const QString& name, const TIBPrivilegeRecord& record, int,
                                        const QString& column) {
            Grant->SetObjectPrivileges(name, column, record, 1);
            Apply();
        };
    }
};

} // namespace

TEST(GrantsFrameLive, ChangesReachTheServerAsTheGridShowsThem)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath("grantsgrid");
    ASSERT_TRUE(admin.create(env.remote(path)));
    ASSERT_TRUE(admin.exec("CREATE TABLE T (A INTEGER, B INTEGER)"));
    admin.detach();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());
    InstallCompileDialog();

    // The reader has its own connection, so it sees what has been committed and not the editor's
    // pending work. A line holds the privilege letter, the grant option and the column: S 1 is
    // SELECT with grant option on the whole table, U 0 A is UPDATE on column A without it.
    auto rows = [&] {
        IscTestDb reader;
        QList<QStringList> result;
        EXPECT_TRUE(reader.attach(env.remote(path)));
        EXPECT_TRUE(reader.query("select trim(rdb$privilege), rdb$grant_option, trim(coalesce(rdb$field_name, '')) "
                                 "from rdb$user_privileges where rdb$user = 'GRID_USER' and "
                                 "rdb$relation_name = 'T' order by 1, 3",
                                 &result));
        reader.detach();
        QStringList lines;
        for (const QStringList& row : result)
            lines << row.join(QLatin1Char(' ')).simplified();
        return lines;
    };

    TIBGrants grants(db.get());
    grants.Refresh();
    GrantOwner owner;
    owner.Database = db.get();
    owner.Grant = grants.FindOrAddGrant("GRID_USER", 1);
    auto* frame = CreateForm<TGrantsFrame>(nullptr);
    frame->SetDatabase(db.get());
    owner.Attach(frame);
    frame->Refresh();
    // The timer's handler is called directly, so the column grid is filled without waiting for an
    // event loop.
    frame->ColTimerTimer();
    TcxTreeListNode* row = frame->tlGrants->Items(0);
    ASSERT_TRUE(row);

    // Select with grant option on the table.
    frame->tlGrants->setCurrentItem(row, frame->tlcGrantsSelect->ItemIndex());
    frame->ActionTimerTimer();
    frame->aGrantWithGO->Execute();
    EXPECT_EQ(row->Values(frame->tlcGrantsSelect->ItemIndex()).toInt(), 346);
    EXPECT_EQ(rows(), QStringList({"S 1"}));

    // Column-level UPDATE (A) from the column grid.
    ASSERT_EQ(frame->tlColGrants->Count(), 2);
    frame->tlColGrants->setCurrentItem(frame->tlColGrants->Items(0), frame->tlcColGrantsUpdate->ItemIndex());
    // Entering a grid makes it the one that keys and actions work on. Space then takes the empty
    // cell to the plain grant, picture 286.
    frame->tlGrantsEnter(frame->tlColGrants);
    frame->tlGrantsKeyPress(frame->tlColGrants, Qt::Key_Space);
    EXPECT_EQ(frame->tlColGrants->Items(0)->Values(frame->tlcColGrantsUpdate->ItemIndex()).toInt(), 286);
    EXPECT_EQ(rows(), QStringList({"S 1", "U 0 A"}));
    EXPECT_EQ(TGrantsFrame::RowMarker(row) & TGrantsFrame::MarkColumnUpdate, TGrantsFrame::MarkColumnUpdate);

    // Revoking Select leaves the column privilege.
    frame->tlGrantsEnter(frame->tlGrants);
    frame->tlGrants->setCurrentItem(row, frame->tlcGrantsSelect->ItemIndex());
    frame->ActionTimerTimer();
    frame->aRevoke->Execute();
    EXPECT_EQ(row->Values(frame->tlcGrantsSelect->ItemIndex()).toInt(), 221);
    EXPECT_EQ(rows(), QStringList({"U 0 A"}));
    // And the column privilege goes with a second Space cycle.
    frame->tlColGrants->setCurrentItem(frame->tlColGrants->Items(0), frame->tlcColGrantsUpdate->ItemIndex());
    frame->tlGrantsEnter(frame->tlColGrants);
    frame->tlGrantsKeyPress(frame->tlColGrants, Qt::Key_Space); // with grant option
    frame->tlGrantsKeyPress(frame->tlColGrants, Qt::Key_Space); // none
    EXPECT_EQ(rows(), QStringList());
    // The five are the grant of SELECT, the first column UPDATE, the revoke of SELECT, UPDATE with
    // grant option, and its removal. Failed compiles would not be counted.
    EXPECT_EQ(owner.Compiles, 5);

    // Read back from the server, the grid shows the same.
    grants.Refresh();
    owner.Grant = grants.FindOrAddGrant("GRID_USER", 1);
    frame->RefreshPrivileges();
    EXPECT_EQ(row->Values(frame->tlcGrantsSelect->ItemIndex()).toInt(), 221);

    // The frame's handlers point to the local owner, so the frame goes first. The first connection
    // was detached after creating the table and must be attached again before it can drop the
    // database.
    delete frame;
    RemoveCompileDialog();
    db->Disconnect();
    admin.attach(env.remote(path));
    admin.drop();
}
