// The rebuild-index wizard: its options, the index list read in a worker, its template,
// and live recompute and rebuild runs.
#include "services/IBRebuildIndexWizardF.h"

#include "foundation/storing/IniFiles.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Stands in for the program around the wizard: no host is found, and the registered databases are
// the ones a test sets.
class TTestRebuild : public TfmIBRebuildIndexWizard {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return nullptr; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return Databases; }
    QList<TMetaDatabase*> Databases;
};

QStringList Names(TcxTreeList* list)
{
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names << list->Items(i)->Texts(0);
    return names;
}

TEST(RebuildIndexOptions, ModesAndNext)
{
    // No connection is behind this object, which is enough for the options page. It outlives the
    // wizard, as locals are destroyed in reverse order.
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("Shop");
    TTestRebuild wizard;
    wizard.AfterConstruction();
    wizard.SetDatabase(db.get());
    wizard.SetActivePage(2);
    // Recompute: the rebuild boxes off, system indices offered.
    EXPECT_FALSE(wizard.chDeactivate->isEnabled());
    EXPECT_TRUE(wizard.chIncludeSystem->isEnabled());
    // Ticked here so that the switch to rebuilding below can be seen to clear the box and not just
    // to disable it.
    wizard.chIncludeSystem->setChecked(true);
    EXPECT_TRUE(wizard.CanGoNext());
    // The four combinations of the two boxes: a rebuild with neither ticked would do nothing, and
    // that is the one case that turns Next off.
    struct Case {
        bool deactivate, activate, next;
    } cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    wizard.rbRebuild->setChecked(true);
    EXPECT_FALSE(wizard.chIncludeSystem->isChecked());
    EXPECT_FALSE(wizard.chIncludeSystem->isEnabled());
    for (const Case& c : cases) {
        wizard.chDeactivate->setChecked(c.deactivate);
        wizard.chActivate->setChecked(c.activate);
        EXPECT_EQ(wizard.CanGoNext(), c.next) << c.deactivate << c.activate;
    }
    // Recompute needs neither box.
    wizard.rbRecompute->setChecked(true);
    // The last case left both boxes unticked, which blocked Next under rebuild; the same state
    // passes here.
    EXPECT_TRUE(wizard.CanGoNext());
}

// ---------------------------------------------------------------------------------------
// Live

const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20), KIND integer)",
    "create index ITEMS_NAME on ITEMS (NAME)",
    "create index ITEMS_KIND on ITEMS (KIND)",
    "create unique index ITEMS_NAME_KIND on ITEMS (NAME, KIND)",
    // Rows after the indices: their stored selectivity is stale.
    "execute block as declare i integer = 0; begin while (i < 300) do begin "
    "insert into ITEMS values (:i, 'n' || :i, mod(:i, 7)); i = i + 1; end end",
};

// Each test starts from a database with three user-made indices on ITEMS and 300 rows that were
// inserted after them.
struct RebuildLive : test::LiveDatabaseTest {
    RebuildLive() : LiveDatabaseTest("rbidx", "RebuildShop", kSchema) {}

    // The database list has to be in place before AfterConstruction, and the database is chosen
    // after it.
    std::unique_ptr<TTestRebuild> Make()
    {
        auto wizard = std::make_unique<TTestRebuild>();
        wizard->Databases = {&db};
        wizard->AfterConstruction();
        wizard->SetDatabase(&db);
        return wizard;
    }
    // Leaves the options page and waits for the index list.
    static void ToIndices(TfmIBRebuildIndexWizard& wizard)
    {
        // The read begins when Next() leaves the options page, since the box for system indices
        // there decides what is listed. A test therefore sets its options before this call.
        wizard.SetActivePage(2);
        wizard.Next();
        EXPECT_EQ(wizard.ActivePage(), wizard.tsIndices);
        // Until the worker has delivered its result, the lists and LoadError say nothing about the
        // database.
        EXPECT_TRUE(test::Eventually([&] { return !wizard.IsLoading(); }, 60000));
        EXPECT_TRUE(wizard.Indices->LoadError.isEmpty()) << wizard.Indices->LoadError.toStdString();
    }
    // Returns one trimmed value, or the error text when the query fails or finds no row, so the
    // reason shows up in the failed comparison.
    QString Value(const QString& sql)
    {
        QList<QStringList> rows;
        if (!admin.query(sql, &rows) || rows.isEmpty())
            return admin.error();
        return rows.first().first().trimmed();
    }
    // Runs the job from the last page to its end and returns the log, waiting first for the thread
    // and then for the lines still pending.
    QString Run(TfmServiceWizard& wizard)
    {
        wizard.show();
        wizard.SetActivePage(wizard.PageCount() - 1);
        wizard.Run();
        EXPECT_TRUE(test::Eventually([&] { return wizard.ThreadFinished; }, 60000));
        test::Eventually([&] { return wizard.ProgressFrame->PendingLineCount() == 0; }, 60000);
        // The condition is never met, so this just lets 50 ms pass before the log is read.
        test::Eventually([] { return false; }, 50);
        return wizard.ProgressFrame->LogLines().join(QLatin1Char('\n'));
    }
};

TEST_F(RebuildLive, TheListShowsUserIndicesAndSystemOnesOnRequestKeepingTheSelection)
{
    auto wizard = Make();
    ToIndices(*wizard);
    QStringList available = Names(wizard->dlIndices->AvailableList());
    EXPECT_TRUE(available.contains(QStringLiteral("ITEMS_NAME"))) << available.join(',').toStdString();
    EXPECT_FALSE(available.contains(QStringLiteral("RDB$INDEX_0")));
    // Chosen before the second read, to see whether the choice survives it.
    ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("ITEMS_KIND")));
    EXPECT_TRUE(wizard->CanGoNext());

    // Going back and forward again makes the wizard read the list a second time, now with the
    // system indices.
    wizard->Back();
    wizard->chIncludeSystem->setChecked(true);
    ToIndices(*wizard);
    available = Names(wizard->dlIndices->AvailableList());
    EXPECT_TRUE(available.contains(QStringLiteral("RDB$INDEX_0"))) << available.join(',').toStdString();
    // The lists were filled anew, but the chosen index must still be on the selected side.
    EXPECT_EQ(Names(wizard->dlIndices->SelectedList()), QStringList{QStringLiteral("ITEMS_KIND")});
}

TEST_F(RebuildLive, ACancelledReadLeavesTheListAtOnce)
{
    auto wizard = Make();
    // ToIndices() is of no use here, as it waits for the read that this test has to interrupt.
    wizard->SetActivePage(2);
    wizard->Next();
    // Nothing waits between Next() and this check, so the wizard must already count as loading
    // when Next() returns.
    ASSERT_TRUE(wizard->IsLoading());
    EXPECT_TRUE(wizard->Indices->Loader->Waiting()->IsShowing());
    wizard->Indices->Loader->Waiting()->CancelButton()->click();
    // Checked straight after the click with no wait in between: cancelling has to free the page at
    // once, whether or not the worker is still busy.
    EXPECT_FALSE(wizard->IsLoading());
    EXPECT_FALSE(wizard->Indices->Loader->Waiting()->IsShowing());
    // The abandoned result never arrives.
    test::Eventually([] { return false; }, 500);
    // Half a second has passed in which a late result could have come in. An empty list also
    // leaves nothing to choose, so Next stays off.
    EXPECT_EQ(wizard->dlIndices->AvailableList()->Count(), 0);
    EXPECT_FALSE(wizard->CanGoNext());
}

TEST_F(RebuildLive, TemplateByteForByteAndAVanishedIndexSkipped)
{
    auto wizard = Make();
    wizard->rbRebuild->setChecked(true);
    // With one box ticked and the other not, the loaded template shows whether each state was
    // stored on its own.
    wizard->chActivate->setChecked(false);
    ToIndices(*wizard);
    ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("ITEMS_NAME")));
    ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("ITEMS_KIND")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.imt"));
    wizard->TemplateComment = QStringList{QStringLiteral("monthly")};
    wizard->SaveTemplate(file);
    QFile written(file), expected(QStringLiteral(HARLOCK_TEST_DATA_DIR "/services/rebuildindex.imt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The whole file is compared, line ends included; the conversion to std::string makes a
    // difference readable in the output.
    EXPECT_EQ(bytes.toStdString(), expected.readAll().toStdString());
    written.close();

    // From now on the template names an index that does not exist any more.
    Exec(QStringLiteral("drop index ITEMS_NAME"));
    auto again = Make();
    again->LoadTemplate(file);
    // Loading the template also starts a read of the indices, and the saved names are matched
    // against that list, so the selection can be checked only after it.
    ASSERT_TRUE(test::Eventually([&] { return !again->IsLoading(); }, 60000));
    EXPECT_TRUE(again->rbRebuild->isChecked());
    EXPECT_TRUE(again->chDeactivate->isChecked());
    EXPECT_FALSE(again->chActivate->isChecked());
    // The missing index is dropped from the selection, and the one that still exists stays chosen.
    EXPECT_EQ(again->SelectedIndices(), QStringList{QStringLiteral("ITEMS_KIND")});
}

TEST_F(RebuildLive, RebuildAndRecomputeTwoIndices)
{
    // The sum tells the state of both indices at once: 2 means both are inactive, 0 both active. A
    // null counts as active.
    const QString inactive =
        QStringLiteral("select sum(coalesce(rdb$index_inactive, 0)) from rdb$indices where rdb$index_name in "
                       "('ITEMS_NAME', 'ITEMS_KIND')");
    // The cast to nine fixed decimals gives a text that can be compared for a change.
    const QString statistics =
        QStringLiteral("select cast(rdb$statistics as numeric(18, 9)) from rdb$indices where rdb$index_name = 'ITEMS_KIND'");
    // The cases build on each other and must keep their order. The first switches both indices off
    // and leaves them so, the second finds them inactive and switches them on, and the third
    // recomputes with both boxes ticked, which must not change their state.
    struct Case {
        bool rebuild, deactivate, activate;
        const char* inactiveAfter;
    } cases[] = {{true, true, false, "2"}, {true, false, true, "0"}, {false, true, true, "0"}};
    // Taken before the first run, while the figure is still the one from the empty table.
    const QString before = Value(statistics);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inactiveAfter);
        auto wizard = Make();
        (c.rebuild ? wizard->rbRebuild : wizard->rbRecompute)->setChecked(true);
        // setChecked works on a disabled box too, so the recompute case does carry both ticks into
        // the run.
        wizard->chDeactivate->setChecked(c.deactivate);
        wizard->chActivate->setChecked(c.activate);
        ToIndices(*wizard);
        ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("ITEMS_NAME")));
        ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("ITEMS_KIND")));
        const QString log = Run(*wizard);
        EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
        // A new attachment reads the index state as the run committed it.
        admin.detach();
        ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path)));
        EXPECT_EQ(Value(inactive), QString::fromLatin1(c.inactiveAfter));
    }
    // The rows hold 7 different values of KIND, so the figure should move from that of an empty
    // index to about 1/7.
    EXPECT_NE(Value(statistics), before);
}

// A Stop while an index is being built again cancels the build on the server: the
// expression index of a function made slow on purpose would take far longer than the run.
TEST_F(RebuildLive, AStopCancelsTheRunningActivationOnTheServer)
{
    // The function below reads its number of loops from this table. At 0 it returns at once, so
    // creating the index is quick; raising the number later makes the next build slow without
    // touching function or index.
    Exec("create table KNOB (N integer)");
    Exec("insert into KNOB values (0)");
    Exec("create function SLOWF(X integer) returns integer as declare i integer = 0; declare n integer; "
         "begin select N from KNOB into :n; while (i < n) do i = i + 1; return X; end");
    Exec("create table BIG (ID integer)");
    // The function runs for each of these 5000 rows during a build. With 200,000 loops per row
    // that is 1,000 million steps.
    Exec("execute block as declare i integer = 0; begin while (i < 5000) do begin "
         "insert into BIG values (:i); i = i + 1; end end");
    Exec("create index BIG_SLOW on BIG computed by (SLOWF(ID))");
    // Some minutes of work per build from now on.
    Exec("update KNOB set N = 200000");
    auto wizard = Make();
    wizard->rbRebuild->setChecked(true);
    ToIndices(*wizard);
    // Chosen first and so handled first: the stop falls into its build, and ITEMS_KIND is still
    // waiting.
    ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("BIG_SLOW")));
    ASSERT_TRUE(wizard->dlIndices->IncludeItem(QStringLiteral("ITEMS_KIND")));
    // Leaves out the connection that asks and the server's own ones, so what is counted are other
    // clients, such as the job's attachment.
    const QString attachments = QStringLiteral(
        "select count(*) from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0");
    // The number before the run is kept for comparison, since the wizard's database may have
    // attachments of its own open.
    const QString attachedBefore = Value(attachments);
    // Started by hand, because Run() would return only after the job has ended.
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    auto log = [&] { return wizard->ProgressFrame->LogLines().join(QLatin1Char('\n')); };
    // The activation follows the deactivation, so this line marks the moment from which the slow
    // build is running or about to run.
    ASSERT_TRUE(test::Eventually(
        [&] { return log().contains(QStringLiteral("Complete deactivating index BIG_SLOW")); }, 30000))
        << log().toStdString();
    // The build would take minutes, so a thread that ends within the limit below shows that the
    // server dropped the build and did not run it to its end.
    wizard->TerminateThread(false);
    ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
    test::Eventually([&] { return wizard->ProgressFrame->PendingLineCount() == 0; }, 60000);
    EXPECT_FALSE(wizard->LastRunSucceeded);
    // The deactivation was already committed and the cancelled build cannot undo it, so the log
    // has to tell the user in which state the index is left.
    EXPECT_TRUE(log().contains(QStringLiteral("The stop leaves index BIG_SLOW inactive"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Complete activating index"))) << log().toStdString();
    // Monitoring tables show a snapshot that stays fixed within a transaction, so the count of
    // attachments needs a new one. The new admin attachment is left out of the count just as the
    // old one was.
    admin.detach();
    ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path)));
    // The catalog must agree with the log: 1 means the index is inactive.
    EXPECT_EQ(Value("select coalesce(rdb$index_inactive, 0) from rdb$indices where rdb$index_name = 'BIG_SLOW'"),
              QStringLiteral("1"));
    // The second index was never touched, and the job left no attachment behind.
    EXPECT_EQ(Value("select coalesce(rdb$index_inactive, 0) from rdb$indices where rdb$index_name = 'ITEMS_KIND'"),
              QStringLiteral("0"));
    EXPECT_EQ(Value(attachments), attachedBefore);
}

} // namespace
} // namespace harlock
