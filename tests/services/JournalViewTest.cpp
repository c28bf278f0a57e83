// The journal view with a fake InterBase 8 database: the journal file path, the statistics
// reader, the archive rows, the statements it queues, the statistics wait and its openers.
#include "services/JournalViewF.h"

#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/core/Actions.h"
#include "tests/support/Eventually.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

TEST(JournalFilePath, SeparatorByDirectory)
{
    // A directory that starts with a slash is joined with a slash, the others with a backslash.
    // C:/db therefore becomes C:/db\shop, since its slash is not the first character. A separator
    // already at the end is not doubled, and an empty directory gives the bare name.
    struct Case {
        const char* directory;
        const char* expected;
    } cases[] = {
        {"/opt/db", "/opt/db/shop"},   {"/opt/db/", "/opt/db/shop"},   {"C:\\db", "C:\\db\\shop"},
        {"C:\\db\\", "C:\\db\\shop"},  {"db:", "db:\\shop"},           {"C:/db", "C:/db\\shop"},
        {"db", "db\\shop"},            {"", "shop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JournalFilePath(QLatin1String(c.directory), QStringLiteral("shop")), QLatin1String(c.expected))
            << c.directory;
}

TEST(JournalStatistics, LabelsMissingLinesAndAValueThatIsNoNumber)
{
    // The expected values are the check point length, the number of buffers and the buffer size,
    // with -1 for one that was not read. In the row with the value "many" the buffer size was read
    // earlier and is kept, while the buffer count after it is never reached. A label without its
    // leading tab, or with more letters after it, does not match.
    struct Case {
        const char* name;
        QStringList lines;
        TJournalStatistics expected;
    } cases[] = {
        {"all three",
         {"Database log page information:", "\tCheck Point Length\t500", "\tNumber of Journal buffers\t100",
          "\tJournal buffer Size\t8192"},
         {500, 100, 8192}},
        {"one missing", {"\tCheck Point Length:  64", "\tJournal buffer Size\t4096"}, {64, -1, 4096}},
        {"no lines", {}, {}},
        {"a value that is no number stops the reading",
         {"\tJournal buffer Size\t4096", "\tCheck Point Length\tmany", "\tNumber of Journal buffers\t100"},
         {-1, -1, 4096}},
        {"other lines are skipped", {"\tCheck Point Lengthy", "Check Point Length\t7"}, {-1, -1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadJournalStatistics(c.lines), c.expected) << c.name;
    // The stop function says false on the first call and true on the second. It is asked before
    // each line, so the first line is read and the second is not, which leaves the buffer size at
    // -1.
    int asked = 0;
    const TJournalStatistics stopped = ReadJournalStatistics(
        {"\tCheck Point Length\t1", "\tJournal buffer Size\t2"}, [&] { return ++asked > 1; });
    EXPECT_EQ(stopped, (TJournalStatistics{1, -1, -1}));
}

// A window that takes any database for an InterBase 8 one.
class TTestJournalView : public TfmJournalView {
public:
    bool IsJournalDatabase(TIFDatabase*) const override { return true; }
};

struct JournalView : ::testing::Test {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TTestJournalView> view;

    void SetUp() override
    {
        db->SetAlias("Shop");
        db->SetName("/data/ib/shop.ib");
        db->SetLogin("SYSDBA");
    }
    // The view goes while its database still exists. The hooks are shared by all tests and some
    // refer to local variables of the test that set them, so they are cleared each time.
    void TearDown() override
    {
        view.reset();
        JournalViewHooks() = {};
    }
    static TIBJournals* JournalsOf(TIFDatabase* database)
    {
        return qobject_cast<TIBJournals*>(database->GetObjectCollection(ifobJournal));
    }
    // A journal file in the settings is what makes the window open in view mode, so this has to be
    // called before Open.
    void GiveJournal()
    {
        JournalsOf(db.get())->Settings.JournalFile = QStringLiteral("/data/ib/journal/shop");
    }
    // The database is a fake with no server behind it, so the connect check is switched off before
    // the database is set. DatabaseActivated is called by hand and, in view mode, starts the
    // statistics reader.
    void Open()
    {
        view = std::make_unique<TTestJournalView>();
        view->SetSkipConnectCheck(true);
        view->SetDatabase(db.get());
        view->DatabaseActivated();
    }
    // The view's own journal settings as the database's source gave them.
    TIBJournals* ViewJournals() const { return view->Journals(); }
    // Adds an archive entry whose parent is the collection, which deletes it in time. Type 3
    // appears in the rows as J and type 1 as D; a dependsOn of -1 means that it refers to no other
    // archive.
    static TIBJournal* AddArchive(TIBJournals* journals, int64_t sequence, int type, int64_t dependsOn,
                                  const char* file)
    {
        auto* archive = new TIBJournal(journals);
        archive->SetName(file);
        archive->SetItemType(type);
        archive->Sequence = sequence;
        archive->SetDependedOnSequence(dependsOn);
        return archive;
    }
};

TEST_F(JournalView, CreateModeQueuesTheJournalAndItsArchiveAsPendingOperations)
{
    Open();
    EXPECT_FALSE(view->ViewMode());
    EXPECT_TRUE(view->chUseTimestampName->isVisible() || !view->isVisible());
    // Without a journal the fields are proposed from the database file: /data/ib/shop.ib gives the
    // directory /data/ib and the base name shop.
    EXPECT_EQ(view->edDirectory->text(), QStringLiteral("/data/ib"));
    EXPECT_EQ(view->edBaseName->text(), QStringLiteral("shop"));
    EXPECT_EQ(view->edLength->value(), 500);
    EXPECT_EQ(view->edPageSize->value(), 8192);
    EXPECT_FALSE(view->sePreallocate->isEnabled());
    view->chPreallocate->setChecked(true);
    EXPECT_TRUE(view->sePreallocate->isEnabled());
    view->sePreallocate->setValue(64);
    view->chUseTimestampName->setChecked(false);
    // The base name is emptied on purpose: queueing must fall back to the name taken from the
    // database instead of writing a path without a file name.
    view->edBaseName->clear();

    view->QueueJournalStatements();
    TModifyList& pending = view->GetToolDatabase()->ModifyList();
    QStringList codes, texts;
    // Entries without details are passed over. For the others the first detail is the operation
    // code, and the journal has to come before its archive.
    for (int32_t i = 0; i < pending.Count(); ++i)
        if (pending.Item(i)->Details.size() > 0) {
            codes << pending.Item(i)->Details.first();
            texts << pending.Item(i)->Text;
        }
    ASSERT_EQ(codes, (QStringList{"124", "126"}));
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("CREATE JOURNAL '/data/ib/shop'"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("NO TIMESTAMP NAME"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("PREALLOCATE 64"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("CREATE JOURNAL ARCHIVE"))) << texts[1].toStdString();
    // An empty base name was given the database's.
    EXPECT_EQ(view->edBaseName->text(), QStringLiteral("shop"));
    // The DDL tab shows the same statement.
    view->pcPages->setCurrentWidget(view->tsDDL);
    // The queued text has CRLF line ends while QPlainTextEdit gives back plain LF, so the two
    // match only after the replacement.
    EXPECT_EQ(view->meDDL->toPlainText(), QString(texts[0]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(JournalView, ViewModeNestsArchivesUnderTheOnesTheyReferTo)
{
    GiveJournal();
    // The hook stands in for the server's statistics and must be in place before Open, which
    // starts the reading.
    JournalViewHooks().ReadStatistics = [](TIFDatabase*, const std::function<bool()>&) {
        return QStringList{"\tCheck Point Length\t250", "\tNumber of Journal buffers\t40",
                           "\tJournal buffer Size\t4096"};
    };
    Open();
    ASSERT_TRUE(test::Eventually([&] { return !view->IsReadingStatistics(); }, 60000));
    EXPECT_TRUE(view->ViewMode());
    EXPECT_EQ(view->edCheckpointLength->value(), 250);
    EXPECT_EQ(view->edPageCache->value(), 40);
    EXPECT_EQ(view->edPageSize->value(), 4096);
    EXPECT_FALSE(view->edDirectory->isEnabled());
    EXPECT_EQ(view->edDirectory->text(), QStringLiteral("/data/ib/journal"));

    // Journal 3 is read before the database archive 1 that refers to it; the archive that
    // refers to journal 9, listed later, stays at the top.
    TIBJournals* journals = ViewJournals();
    ASSERT_NE(journals, nullptr);
    AddArchive(journals, 3, 3, -1, "/arc/shop.jnl");
    AddArchive(journals, 1, 1, 3, "/arc/shop.db1");
    AddArchive(journals, 2, 1, 9, "/arc/shop.db2");
    AddArchive(journals, 9, 3, -1, "/arc/late.jnl");
    // The archives were added after the window had filled itself, so the rows have to be built
    // again.
    view->FillFields();
    // Each row reads sequence, file and type, with two spaces in front for each level of nesting.
    EXPECT_EQ(view->ArchiveRows(), (QStringList{"3|/arc/shop.jnl|J|", "  1|/arc/shop.db1|D|",
                                                "2|/arc/shop.db2|D|", "9|/arc/late.jnl|J|"}));
    // Sweeping works up to the focused archive, so the action stays off until a row has the focus.
    EXPECT_FALSE(view->aSweep->isEnabled());
    view->tlArchives->SetFocusedNode(view->tlArchives->Items(0));
    EXPECT_TRUE(view->aSweep->isEnabled());
    EXPECT_TRUE(view->aAdd->isEnabled());
}

TEST_F(JournalView, ACancelledWaitEndsAtOnceAndTheReaderIsAskedToStop)
{
    GiveJournal();
    // Both flags are shared with the reader's thread, hence atomic.
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> release{false};
    // Keeps the reader busy until it is asked to stop, then returns a value all the same. That 250
    // must not reach the settings of a wait that was cancelled.
    JournalViewHooks().ReadStatistics = [&](TIFDatabase*, const std::function<bool()>& stop) {
        while (!stop() && !release)
            QThread::msleep(5);
        stopSeen = stop();
        return QStringList{"\tCheck Point Length\t250"};
    };
    Open();
    ASSERT_TRUE(view->IsReadingStatistics());
    EXPECT_TRUE(view->WaitingFrame->IsShowing());
    // Cancelling ends the wait in the window at once, without waiting for the reader, which
    // notices the request in its own time.
    view->WaitingFrame->CancelButton()->click();
    EXPECT_FALSE(view->IsReadingStatistics());
    EXPECT_FALSE(view->WaitingFrame->IsShowing());
    // Nothing was read: the fields show what was there, -1 as the least value.
    EXPECT_EQ(ViewJournals()->Settings.CheckpointLength, -1);
    EXPECT_TRUE(test::Eventually([&] { return stopSeen.load(); }, 60000));
    // A window that goes while a reader still runs does not wait for it.
    release = false;
    stopSeen = false;
    view.reset();
    Open();
    ASSERT_TRUE(view->IsReadingStatistics());
    view.reset();
    // The reader is asked to stop although its window is already gone. The hook writes to local
    // variables of this test, so this wait also keeps them alive until the reader has set its
    // flag.
    EXPECT_TRUE(test::Eventually([&] { return stopSeen.load(); }, 60000));
}

TEST_F(JournalView, TheSameDatabaseTwiceBringsTheWindowToTheFront)
{
    // The opener creates the window itself, so the connect check can only be switched off through
    // this hook.
    JournalViewHooks().Created = [](TfmJournalView* view) { view->SetSkipConnectCheck(true); };
    // With no journal there is nothing to view and no window opens. ShowNewJournalView opens one
    // in create mode instead.
    EXPECT_FALSE(ShowJournalView(db.get()));
    ASSERT_TRUE(ShowNewJournalView(db.get()));
    ASSERT_EQ(OpenJournalViews().size(), 1);
    TfmJournalView* first = OpenJournalViews().first();
    // The second call returns false and the list still holds the same single window.
    EXPECT_FALSE(ShowNewJournalView(db.get()));
    EXPECT_EQ(OpenJournalViews(), QList<TfmJournalView*>{first});
    EXPECT_TRUE(first->IsModified());
    first->SetModifiedState(false);
    delete first;
    // A deleted window leaves the list of open views by itself, so no dangling pointer stays in
    // it.
    EXPECT_TRUE(OpenJournalViews().isEmpty());
}

TEST_F(JournalView, SweepAsksAndSweepsUpToTheFocusedSequence)
{
    GiveJournal();
    JournalViewHooks().ReadStatistics = [](TIFDatabase*, const std::function<bool()>&) { return QStringList{}; };
    QStringList asked, swept;
    // The Confirm hook holds this by reference, so changing it between the two sweeps changes the
    // answer.
    bool answer = false;
    JournalViewHooks().Confirm = [&](const QString& text) {
        asked << text;
        return answer;
    };
    JournalViewHooks().SweepArchive = [&](TIFDatabase* database, const QString& sequence) {
        swept << QString::fromUtf8(database->GetAlias()) + QLatin1Char(':') + sequence;
    };
    Open();
    // Reading the journal again needs the server this database does not have.
    QStringList errors;
    view->OnSaveError = [&](const std::exception& error) { errors << QString::fromUtf8(error.what()); };
    ASSERT_TRUE(test::Eventually([&] { return !view->IsReadingStatistics(); }, 60000));
    AddArchive(ViewJournals(), 7, 3, -1, "/arc/shop.jnl");
    view->FillFields();
    view->tlArchives->SetFocusedNode(view->tlArchives->Items(0));
    // The first sweep is declined and the second confirmed: the question is asked twice, but only
    // one sweep is made, for sequence 7 of the focused row.
    view->aSweepExecute();
    answer = true;
    view->aSweepExecute();
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Are you sure to sweep backups until sequence 7?")));
    EXPECT_EQ(swept, QStringList{QStringLiteral("Shop:7")});
}

} // namespace
} // namespace harlock
