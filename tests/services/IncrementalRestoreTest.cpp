// The nbackup chain of the restore wizard: the level list rules, the level rows, the
// history rows, its template keys, and live restores of a chain typed by hand and one
// ticked in the database's backup history.
#include "services/DatabaseRestoreF.h"
#include "services/IncrementalRestorePage.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "metamodel/core/DBACoreServices.h"
#include "metamodel/core/MetaDatabases.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedOverride.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Gives the outcome of BuildLevelList as text: the message of the Exception it throws, or an empty
// string when it accepts the levels. The list itself is dropped here, so ChainRules builds it a
// second time when it wants to compare the files.
QString LevelError(const QList<TBackupLevel>& levels, bool forRun)
{
    try {
        BuildLevelList(levels, forRun);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

TEST(IncrementalLevels, ChainRules)
{
    const QString a = QStringLiteral("a.nbk"), b = QStringLiteral("b.nbk"), c = QStringLiteral("c.nbk");
    // A row's files are compared only when its error is empty. forRun decides what an empty list
    // means: accepted for a template, refused for a run. The other rules do not depend on a run,
    // as the row without level 0 fails with forRun false.
    struct Case {
        const char* name;
        QList<TBackupLevel> levels;
        bool forRun;
        QStringList files;
        QString error;
    } cases[] = {
        {"in order", {{0, a}, {1, b}}, true, {a, b}, {}},
        {"sorted by level", {{2, c}, {0, a}, {1, b}}, true, {a, b, c}, {}},
        {"empty for a template", {}, false, {}, {}},
        {"empty for a run", {}, true, {}, QStringLiteral("You should specify at least one restore level")},
        {"duplicate", {{0, a}, {1, b}, {1, c}}, true, {},
         QStringLiteral("You should specify the only filename for each restore level. Duplicated level is 1")},
        {"gap at 1", {{0, a}, {2, c}}, true, {}, QStringLiteral("Restore levels sequence is incorrect. Level missed: 1")},
        {"no level 0", {{1, b}, {2, c}}, false, {},
         QStringLiteral("Restore levels sequence is incorrect. Level missed: 0")},
    };
    // From here c is the case and hides the file name c, which the table has already used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelError(c.levels, c.forRun), c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(BuildLevelList(c.levels, c.forRun), c.files);
        }
    }
    // Each name is put in quotes with a space before it, so the result starts with a space and can
    // be appended straight to a command text.
    EXPECT_EQ(QuotedLevelText({a, b}), QStringLiteral(" \"a.nbk\" \"b.nbk\""));
}

// A new page for each test. errors gathers what the page reports through OnError over the whole
// test, so the expectations on it also show that no further message came.
struct LevelPage : ::testing::Test {
    TIncrementalRestorePage page;
    QStringList errors;
    LevelPage()
    {
        page.OnError = [this](const QString& text) { errors << text; };
    }
    // Reads the rows in level order. A blank row counts as an empty name, so a new page gives a
    // list of one empty string and not an empty list.
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < page.LevelRowCount(); ++i)
            names << page.LevelFileName(i);
        return names;
    }
    // Names rows 0 to rows - 1 as l0.nbk, l1.nbk and so on, starting from a page with its single
    // blank row. Each row is named before the next is added, because AddLevel refuses while the
    // last row is blank. A failed ASSERT leaves this helper only; the calling test goes on.
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            if (i > 0) {
                ASSERT_TRUE(page.AddLevel());
            }
            ASSERT_TRUE(page.SetLevelFileName(i, QStringLiteral("l%1.nbk").arg(i)));
        }
    }
};

TEST_F(LevelPage, AddingNeedsTheLastNameAndStopsAtEightLevels)
{
    // A page starts with one blank row for level 0. The refused AddLevel names that level in its
    // message and adds nothing, so Fill below can still begin by naming row 0.
    EXPECT_EQ(Names(), QStringList{QString()});
    EXPECT_FALSE(page.AddLevel());
    EXPECT_EQ(errors, QStringList{QStringLiteral("You must specify level 0 backup filename")});
    EXPECT_EQ(page.LevelRowCount(), 1);

    // Eight rows are levels 0 to 7. At that point the button is off and a direct call to AddLevel
    // is refused as well, so the limit does not rest on the button alone.
    Fill(8);
    EXPECT_EQ(page.LevelRowCount(), 8);
    EXPECT_FALSE(page.bnAddLvl->isEnabled());
    EXPECT_FALSE(page.AddLevel());
    // RemoveLevel works on the tree's current item, so a row has to be made current first. Row 7
    // is the last one and goes alone: 8 rows become 7, and the button comes back on.
    page.tlRestoreLevels->setCurrentItem(page.tlRestoreLevels->topLevelItem(7));
    page.RemoveLevel();
    EXPECT_EQ(page.LevelRowCount(), 7);
    EXPECT_TRUE(page.bnAddLvl->isEnabled());
}

TEST_F(LevelPage, RemovingTakesTheRowAndAllLaterOnes)
{
    // With rows 0 to 4, removing row 2 takes 2, 3 and 4, since keeping the later ones would leave
    // a gap in the chain.
    Fill(5);
    page.tlRestoreLevels->setCurrentItem(page.tlRestoreLevels->topLevelItem(2));
    page.RemoveLevel();
    EXPECT_EQ(Names(), (QStringList{"l0.nbk", "l1.nbk"}));
    // Removing row 0 takes all the rows, but the page keeps one blank row for level 0, the same
    // state a new page has.
    page.tlRestoreLevels->setCurrentItem(page.tlRestoreLevels->topLevelItem(0));
    page.RemoveLevel();
    EXPECT_EQ(Names(), QStringList{QString()});
}

TEST_F(LevelPage, OnlyTheLastRowMayBeBlankAndABlankLastRowIsIgnored)
{
    Fill(2);
    ASSERT_TRUE(page.AddLevel());
    // Row 1 has row 2 below it, and that is enough for the refusal even though row 2 is itself
    // blank. The old name stays in place.
    EXPECT_FALSE(page.SetLevelFileName(1, QString()));
    EXPECT_EQ(errors, QStringList{QStringLiteral("You can't set blank filename for level which have sublevels")});
    EXPECT_EQ(page.LevelFileName(1), QStringLiteral("l1.nbk"));
    // An edit in the tree goes through the same check.
    page.tlRestoreLevels->topLevelItem(0)->setText(1, QString());
    // The refused edit is undone in the tree and reported once: the second entry in errors is this
    // one, and putting the old text back adds no third.
    EXPECT_EQ(page.LevelFileName(0), QStringLiteral("l0.nbk"));
    EXPECT_EQ(errors.size(), 2);
    // Row 2 is blank and last, so it is left out of the list. Levels 0 and 1 remain, a whole chain
    // even by the stricter rules of a run.
    EXPECT_EQ(page.Levels(true), (QStringList{"l0.nbk", "l1.nbk"}));
    EXPECT_TRUE(page.SetLevelFileName(2, QString()));
}

TEST_F(LevelPage, LoadingNamesReplacesRowsAndKeepsTheRest)
{
    // SetLevelRow writes by index and leaves the rows it is not called for: of four rows the first
    // three are renamed and l3.nbk stays.
    Fill(4);
    for (int i = 0; i < 3; ++i)
        page.SetLevelRow(i, QStringLiteral("t%1.nbk").arg(i));
    EXPECT_EQ(Names(), (QStringList{"t0.nbk", "t1.nbk", "t2.nbk", "l3.nbk"}));
    // Index 4 is one past the last row, so the call adds a row, and its first column shows the new
    // level number.
    page.SetLevelRow(4, QStringLiteral("t4.nbk"));
    EXPECT_EQ(page.LevelRowCount(), 5);
    EXPECT_EQ(page.tlRestoreLevels->topLevelItem(4)->text(0), QStringLiteral("4"));
}

TEST_F(LevelPage, HistoryRowsAreSortedAndOnlyTickedOnesCount)
{
    // The page is given an empty list of source databases before it leaves manual mode, so the
    // rows tested here are those handed to ShowHistory.
    page.SourceCandidates = [] { return QList<TMetaDatabase*>(); };
    page.SetManualFiles(false);
    const QDateTime at(QDate(2024, 3, 7), QTime(9, 0));
    // The entries come in as level 1 at 9:01, level 0 at 9:00 and level 1 at 9:02. Sorted, they
    // stand as a.nbk, b.nbk, b2.nbk, and the row indexes used below rely on that order.
    page.ShowHistory({{1, at.addSecs(60), QStringLiteral("b.nbk")},
                      {0, at, QStringLiteral("a.nbk")},
                      {1, at.addSecs(120), QStringLiteral("b2.nbk")}});
    QTreeWidget* tree = page.tlBackupEntries;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(3), QStringLiteral("a.nbk"));
    // Nothing is ticked yet. Asked without forRun, the page returns an empty list instead of
    // throwing.
    EXPECT_EQ(page.Levels(false), QStringList());
    // Rows 0 and 2 make levels 0 and 1, a valid chain that passes over b.nbk. Ticking row 1 as
    // well gives two files for level 1, and Levels throws.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    tree->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(page.Levels(true), (QStringList{"a.nbk", "b2.nbk"}));
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_THROW(page.Levels(true), Exception);

    page.edNewLocalDatabase->setText(QStringLiteral("/d/x.fdb"));
    // In history mode a target path is not enough: the tree also needs a current row. All three
    // rows are still ticked here, a chain that Levels refuses, yet CanGoNext turns true, so it
    // does not check the chain.
    tree->setCurrentItem(nullptr);
    EXPECT_FALSE(page.CanGoNext());
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(page.CanGoNext());
}

// A wizard whose hosts and databases come from two lists set by the test. The tests fill the lists
// before they call AfterConstruction. The lists hold plain pointers and own nothing, so the hosts
// must outlive the wizard. HostOf gives the first host whatever database is asked about, or null
// when there is none.
class TChainRestore : public TfmDatabaseRestore {
public:
    QList<TIFHost*> RegisteredHosts() const override { return Hosts; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return Databases; }
    TIFHost* HostOf(TMetaDatabase*) const override { return Hosts.value(0); }
    QList<TIFHost*> Hosts;
    QList<TMetaDatabase*> Databases;
};

// An empty file of that name in the folder, as a utility's stand-in.
bool PlaceTool(const QTemporaryDir& folder, const char* name)
{
    // Opening for writing creates the file, and the QFile closes it when it goes out of scope. The
    // content stays empty and no execute permission is asked for: the wizard's offer is expected
    // from the file's presence alone.
    QFile tool(folder.filePath(QString::fromLatin1(name)));
    return tool.open(QIODevice::WriteOnly);
}

// Makes a host without a parent, owned by the caller. An empty bin stands for a host with no
// utility folder, and tests that need another name set it afterwards.
std::unique_ptr<TIFHost> LocalHost(const QString& bin)
{
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    host->SetName("localhost");
    host->BinDirectory = bin;
    return host;
}

TEST(IncrementalRestoreWizard, OfferedOnlyWithAnNbackupOfThisComputer)
{
    QTemporaryDir bin;
    ASSERT_TRUE(PlaceTool(bin, "nbackup"));
    std::unique_ptr<TIFHost> local = LocalHost(bin.path());
    std::unique_ptr<TIFHost> bare = LocalHost(QString());
    std::unique_ptr<TIFHost> remote = LocalHost(bin.path());
    // The remote host keeps the same folder with the same nbackup file as the local one, so only
    // its name can turn the offer off.
    remote->SetName("db.example.invalid");
    struct Case {
        const char* name;
        QList<TIFHost*> hosts;
        bool offered;
    } cases[] = {
        {"local with nbackup", {local.get()}, true},
        {"no utility folder", {bare.get()}, false},
        {"another computer", {remote.get()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChainRestore wizard;
        wizard.Hosts = c.hosts;
        wizard.AfterConstruction();
        EXPECT_EQ(wizard.rbIncremental->isEnabled(), c.offered);
        // A host that does not qualify is left out of the history page's list altogether, so the
        // count is 0 and not 1.
        EXPECT_EQ(wizard.tsBackupHistory->cbHistoryHosts->count(), c.offered ? 1 : 0);
    }

    TChainRestore wizard;
    wizard.Hosts = {local.get()};
    wizard.AfterConstruction();
    wizard.rbIncremental->setChecked(true);
    // The choice of restore type decides which pages can be seen. Pages are found by their index
    // in pcWizard, since TabVisible takes an index.
    const int options = wizard.pcWizard->indexOf(wizard.tsOption);
    const int history = wizard.pcWizard->indexOf(wizard.tsBackupHistory);
    EXPECT_FALSE(wizard.TabVisible(options));
    EXPECT_TRUE(wizard.TabVisible(history));
    // The wizard is never shown in this test, so isVisible would be false for every control.
    // isVisibleTo tells whether the control would appear if the wizard were shown.
    EXPECT_FALSE(wizard.edSourceName->isVisibleTo(&wizard));
    wizard.SetActivePage(1);
    EXPECT_TRUE(wizard.CanGoNext());
    wizard.Next();
    EXPECT_EQ(wizard.ActivePage(), wizard.tsBackupHistory);
    EXPECT_FALSE(wizard.CanGoNext());
    // The target path alone opens the way to the finish page. The level rows are still blank, so a
    // missing chain is not noticed here but only when the run builds its level list.
    wizard.tsBackupHistory->edNewLocalDatabase->setText(QStringLiteral("/d/chain.fdb"));
    EXPECT_TRUE(wizard.CanGoNext());
    wizard.Next();
    EXPECT_EQ(wizard.ActivePage(), wizard.tsFinish);
    wizard.rbRestoreFull->setChecked(true);
    EXPECT_TRUE(wizard.TabVisible(options));
    EXPECT_FALSE(wizard.TabVisible(history));
}

TEST(IncrementalRestoreWizard, TemplateKeysRoundTrip)
{
    QTemporaryDir bin;
    ASSERT_TRUE(PlaceTool(bin, "nbackup"));
    std::unique_ptr<TIFHost> local = LocalHost(bin.path());
    // Builds each wizard the same way from the one local host, so the second differs from the
    // first only by what it loads from the file.
    auto make = [&] {
        auto wizard = std::make_unique<TChainRestore>();
        wizard->Hosts = {local.get()};
        wizard->AfterConstruction();
        return wizard;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chain.rmt"));
    auto wizard = make();
    wizard->rbIncremental->setChecked(true);
    TIncrementalRestorePage* page = wizard->tsBackupHistory;
    page->edNewLocalDatabase->setText(QStringLiteral("/d/chain.fdb"));
    page->SetLevelRow(0, QStringLiteral("/b/l0.nbk"));
    page->SetLevelRow(1, QStringLiteral("/b/l1.nbk"));
    // The blank third row is dropped on saving, which is why the file says NodeCount=2 with
    // NodeText0 and NodeText1 only.
    page->SetLevelRow(2, QString());
    wizard->SaveTemplate(file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The keys are searched for as one block, which fixes their order and the CRLF line ends but
    // leaves the rest of the template free to change.
    EXPECT_NE(bytes.indexOf("RestoreType=1\r\nHistoryHost=localhost\r\nLocalDatabase=/d/chain.fdb\r\n"
                            "HistoryExHost=1\r\nRestoreFrom=1\r\nNodeCount=2\r\nNodeText0=/b/l0.nbk\r\n"
                            "NodeText1=/b/l1.nbk\r\n"),
              -1)
        << bytes.toStdString();

    // A fresh wizard has no chain of its own, so the choice, the target and both levels can only
    // have come from the file.
    auto again = make();
    again->LoadTemplate(file);
    EXPECT_TRUE(again->rbIncremental->isChecked());
    EXPECT_EQ(again->tsBackupHistory->edNewLocalDatabase->text(), QStringLiteral("/d/chain.fdb"));
    EXPECT_EQ(again->tsBackupHistory->Levels(true), (QStringList{"/b/l0.nbk", "/b/l1.nbk"}));

    // A chain with a gap is not saved.
    page->SetLevelRow(0, QString());
    // With row 0 blank and row 1 still named, the list would start at level 1. The throw has to
    // come before the file is touched, so its bytes are compared with those of the earlier save.
    const QByteArray before = bytes;
    EXPECT_THROW(wizard->SaveTemplate(file), Exception);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

// Runs until it is told to stop.
class TEndlessService : public TCoreService {
public:
    int32_t GetProgressRange() override { return 1; }
    void Execute() override
    {
        // The loop ends only through the abort flag, which it looks at every 5 ms. A test that
        // starts this service must therefore stop it.
        while (!IsAborted())
            QThread::msleep(5);
    }
};

// Runs the endless service in place of a real restore. FillService passes no settings on and only
// marks them as filled, so the file names typed into the wizard need not exist.
class TEndlessThread : public TDatabaseRestoreThread {
public:
    using TDatabaseRestoreThread::TDatabaseRestoreThread;
    TCoreService* CreateService() override { return new TEndlessService; }
    void FillService() override { Filled = true; }
};

class TStopRestore : public TChainRestore {
public:
    TServiceThread* CreateServiceThread() override { return new TEndlessThread(this, ProgressFrame); }
};

TEST(RestoreStop, AReplacingRestoreAsksItsOwnQuestion)
{
    std::unique_ptr<TIFHost> host = LocalHost(QString());
    // question is a part of the text to look for, answer is what the message box returns, and
    // stopped tells whether the thread should then end.
    struct Case {
        const char* name;
        bool replace;
        int answer;
        const char* question;
        bool stopped;
    } cases[] = {
        {"replacing, kept on", true, mrNo, "The database being replaced has already been removed", false},
        {"replacing, stopped", true, mrYes, "The database being replaced has already been removed", true},
        {"new file, stopped", false, mrYes, "Do you really want to stop processing?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStopRestore wizard;
        wizard.Hosts = {host.get()};
        wizard.AfterConstruction();
        wizard.edSourceName->setText(QStringLiteral("/b/x.fbk"));
        wizard.edFileName->setText(QStringLiteral("/d/x.fdb"));
        wizard.chReplaceExisting->setChecked(c.replace);
        EXPECT_EQ(wizard.ReplacesDatabase(), c.replace);
        wizard.show();
        wizard.SetActivePage(wizard.PageCount() - 1);
        wizard.Run();
        // StopProcess is tried on a run that is under way, so the test first waits until the
        // thread has started.
        ASSERT_EVENTUALLY(wizard.IsProcessing(), 60000);
        QStringList questions;
        {
            // The hook is in force only inside this block. It notes the text of each message form
            // and answers it through a zero timer, so done is called from the event loop and not
            // while the form is still being shown. The answer is captured by value because the
            // timer fires after the hook has returned.
            const test::TScopedOverride hook(MessageFormShowHook, [&](QWidget* form) {
                if (auto* box = qobject_cast<TMessageForm*>(form)) {
                    questions << box->MessageLabel()->text();
                    QTimer::singleShot(0, box, [box, answer = c.answer] { box->done(answer); });
                }
            });
            wizard.StopProcess();
        }
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.at(0).contains(QString::fromUtf8(c.question))) << questions.at(0).toStdString();
        if (c.stopped) {
            EXPECT_EVENTUALLY(wizard.ThreadFinished, 60000);
        } else {
            // The condition never holds, so this simply waits 100 ms, time in which a wrongly
            // stopped thread would end. The service is still looping afterwards and must be
            // terminated here, as nothing else would end it before the wizard goes.
            test::Eventually([] { return false; }, 100);
            EXPECT_TRUE(wizard.IsProcessing());
            wizard.TerminateThread(true);
        }
    }
}

TEST(RestoreLogin, AskedOnRunWhenTheHostHoldsNoPassword)
{
    std::unique_ptr<TIFHost> host = LocalHost(QString());
    host->SetLogin(QStringLiteral("ALICE"));
    // The login callback is shared by the whole process. The ones set below refer to local
    // variables of this test, so the previous one is put back at the end.
    const TDatabaseLoginCallback previous = DatabaseLoginCallback();
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "given" : "cancelled");
        int asked = 0;
        // Plays the user at the login prompt. The password is filled in on both passes, so it is
        // the return value alone that tells a given login from a cancelled one.
        SetDatabaseLoginCallback([&](TMetaDatabase* database) {
            ++asked;
            EXPECT_EQ(database->GetLogin(), QByteArray("ALICE"));
            database->SetPassword("secret");
            return given;
        });
        TChainRestore wizard;
        wizard.Hosts = {host.get()};
        wizard.AfterConstruction();
        wizard.edSourceName->setText(QStringLiteral("/b/x.fbk"));
        wizard.edFileName->setText(QStringLiteral("/d/x.fdb"));
        std::unique_ptr<TWizardThread> thread(wizard.CreateThread());
        EXPECT_EQ(asked, 1);
        // A cancelled login still yields a thread object, but without a DatabaseCopy. The host
        // itself does not keep the typed password: the second pass uses the same host and is asked
        // again.
        ASSERT_EQ(thread->DatabaseCopy != nullptr, given);
        if (given) {
            EXPECT_EQ(thread->DatabaseCopy->GetPassword(), QByteArray("secret"));
            // The typed password also has to reach the registration of the restored database, not
            // only the copy the thread works with.
            EXPECT_EQ(wizard.MakeRegistration()->GetPassword(), QByteArray("secret"));
        }
    }
    // A held password asks nothing.
    host->SetPassword(QStringLiteral("held"));
    int asked = 0;
    SetDatabaseLoginCallback([&](TMetaDatabase*) { return ++asked, true; });
    TChainRestore wizard;
    wizard.Hosts = {host.get()};
    wizard.AfterConstruction();
    std::unique_ptr<TWizardThread> thread(wizard.CreateThread());
    EXPECT_EQ(asked, 0);
    SetDatabaseLoginCallback(previous);
}

// The loop inserts ID 0 to 29, which makes 30 rows. With the one added between the two backups the
// restored table must hold 31.
const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
    "execute block as declare i integer = 0; begin while (i < 30) do begin "
    "insert into ITEMS values (:i, 'n' || :i); i = i + 1; end end",
};

struct IncrementalRestoreLive : test::LiveDatabaseTest {
    IncrementalRestoreLive() : LiveDatabaseTest("incwiz", "ChainShop", kSchema) {}

    // Levels 0 and 1, rows added between them.
    QStringList MakeChain()
    {
        const test::FbTestEnv& env = test::FbTestEnv::get();
        QStringList files;
        // Level 0 is taken with 30 rows and level 1 after row 100 is added. A restore that used
        // only level 0 would therefore count 30. The files are returned in level order, so an
        // index in the list is also the level.
        for (int level : {0, 1}) {
            if (level == 1)
                Exec(QStringLiteral("insert into ITEMS values (100, 'after level 0')"));
            TFBIncrementalBackupService backup;
            backup.SetDatabase(&db);
            backup.SetBinDirectory(QStringLiteral("/usr/bin"));
            backup.UserName = env.user;
            backup.Password = env.password;
            backup.Level = level;
            backup.BackupFile = path + QStringLiteral(".l%1.nbk").arg(level);
            backup.Run();
            EXPECT_TRUE(backup.Success);
            files << backup.BackupFile;
        }
        return files;
    }

    // Runs the wizard from its finish page; the registered database, or none.
    std::unique_ptr<TIFDatabase> Run(TChainRestore& wizard, std::string& log)
    {
        std::unique_ptr<TIFDatabase> registered;
        // The hook takes ownership of the database the wizard wants to register. If the run
        // registers nothing the hook is not called and the result is null.
        wizard.RegisterHook = [&](TIFDatabase* database) { registered.reset(database); };
        wizard.show();
        wizard.SetActivePage(wizard.PageCount() - 1);
        wizard.Run();
        EXPECT_EVENTUALLY(wizard.ThreadFinished, 60000);
        // A plain wait of 50 ms after the thread's end, since the condition never holds, before
        // the log lines are read.
        test::Eventually([] { return false; }, 50);
        log = wizard.ProgressFrame->LogLines().join('\n').toStdString();
        return registered;
    }

    // nbackup wrote the file as this process's user: the server must open it.
    static void CheckRestored(const QString& target)
    {
        const test::FbTestEnv& env = test::FbTestEnv::get();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther);
        test::IscTestDb copy;
        ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(copy.query(QStringLiteral("select count(*) from ITEMS"), &rows));
        EXPECT_EQ(rows.value(0).value(0), QStringLiteral("31"));
        // Dropping the copy through the server also removes the restored file, so each pass cleans
        // up its own target.
        copy.drop();
    }
};

TEST_F(IncrementalRestoreLive, AChainTypedByHandAndOneTickedInTheHistory)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/nbackup")))
        GTEST_SKIP() << "no nbackup";
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QStringList chain = MakeChain();
    ASSERT_EQ(chain.size(), 2);
    std::unique_ptr<TIFHost> host = LocalHost(QStringLiteral("/usr/bin"));
    // The host takes the test server's name in place of localhost. That name must still count as
    // this computer, or the incremental choice would be disabled.
    host->SetName(env.host.toUtf8());
    host->SetLogin(env.user);
    host->SetPassword(env.password);

    // Both passes restore the same chain, each into a file of its own: first with the names typed
    // in, then with the rows ticked in the history.
    for (const bool history : {false, true}) {
        SCOPED_TRACE(history ? "history" : "typed");
        const QString target = env.newDatabasePath(history ? QStringLiteral("incwiz_h") : QStringLiteral("incwiz_t"));
        TChainRestore wizard;
        wizard.Hosts = {host.get()};
        wizard.Databases = {&db};
        wizard.AfterConstruction();
        ASSERT_TRUE(wizard.rbIncremental->isEnabled());
        wizard.rbIncremental->setChecked(true);
        TIncrementalRestorePage* page = wizard.tsBackupHistory;
        QStringList errors;
        page->OnError = [&](const QString& text) { errors << text; };
        page->edNewLocalDatabase->setText(target);
        if (history) {
            page->SetManualFiles(false);
            // Leaving manual mode starts a read of the source databases, so the test waits until
            // the one in Databases is listed and the reader is idle before it selects it.
            ASSERT_EVENTUALLY(page->cbExistingLocalDatabase->count() == 1 && !page->Reader()->IsReading(), 60000);
            page->cbExistingLocalDatabase->setCurrentIndex(0);
            // The two rows are the backups MakeChain took from this very database. Column 1 holds
            // the level and column 3 the file name.
            ASSERT_EVENTUALLY(page->tlBackupEntries->topLevelItemCount() == 2, 30000)
                << errors.join('\n').toStdString();
            for (int i = 0; i < 2; ++i) {
                QTreeWidgetItem* item = page->tlBackupEntries->topLevelItem(i);
                EXPECT_EQ(item->text(1), QString::number(i));
                EXPECT_EQ(item->text(3), chain.at(i));
                item->setCheckState(0, Qt::Checked);
            }
            // Ticks choose the files, but CanGoNext also wants a current row in history mode.
            page->tlBackupEntries->setCurrentItem(page->tlBackupEntries->topLevelItem(0));
        } else {
            page->SetLevelRow(0, chain.at(0));
            page->SetLevelRow(1, chain.at(1));
        }
        wizard.SetActivePage(wizard.pcWizard->indexOf(page));
        EXPECT_TRUE(wizard.CanGoNext());
        std::string log;
        std::unique_ptr<TIFDatabase> registered = Run(wizard, log);
        EXPECT_TRUE(wizard.LastRunSucceeded) << log;
        EXPECT_NE(log.find("Restore complete"), std::string::npos) << log;
        // The password goes into the restore but must not show up in the log the user sees.
        EXPECT_EQ(log.find(env.password.toStdString()), std::string::npos);
        ASSERT_TRUE(registered) << log;
        EXPECT_EQ(QString::fromUtf8(registered->GetName()), target);
        EXPECT_EQ(QString::fromUtf8(registered->GetHost()), env.host);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        CheckRestored(target);
    }
    // The chain is removed only after the loop, because both passes read the same two files.
    for (const QString& file : chain)
        QFile::remove(file);
}

TEST_F(IncrementalRestoreLive, ABrokenChainFailsTheRunAndRegistersNothing)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    std::unique_ptr<TIFHost> host = LocalHost(QStringLiteral("/usr/bin"));
    host->SetName(env.host.toUtf8());
    host->SetLogin(env.user);
    host->SetPassword(env.password);
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/nbackup")))
        GTEST_SKIP() << "no nbackup";
    TChainRestore wizard;
    wizard.Hosts = {host.get()};
    wizard.AfterConstruction();
    wizard.rbIncremental->setChecked(true);
    const QString target = env.newDatabasePath(QStringLiteral("incwiz_never"));
    wizard.tsBackupHistory->edNewLocalDatabase->setText(target);
    // No level was typed, so the page has just its blank row for level 0. That row is ignored, the
    // list for the run is empty, and the error appears in the log.
    std::string log;
    EXPECT_FALSE(Run(wizard, log));
    EXPECT_FALSE(wizard.LastRunSucceeded);
    EXPECT_NE(log.find("You should specify at least one restore level"), std::string::npos) << log;
    // The run has to fail before a target file exists.
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
} // namespace harlock
