/*
 * Saves query collections to a registry store that another process may change meanwhile, and
 * checks what the store holds afterwards. The tests fill a collection under test keys, save it,
 * and read the result back through raw registry calls or a fresh collection. For a second writer
 * the test program starts itself with a filter for a single test, which takes its action from the
 * environment and answers by exit code. The fixture replaces the merge and name questions with
 * preset answers and restores them later. In the conflict tests the own collection must be loaded
 * or saved before the copy runs, so that both start from one state.
 */
#include "sqleditor/AskMergeQueryF.h"
#include "sqleditor/EditorQueries.h"

#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "tests/servers/ServersTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

using namespace harlock;

namespace {

const QString kKey = QStringLiteral("\\Software\\Tolv\\Test\\SQLEditor\\Queries3");
const QString kKey2 = QStringLiteral("\\Software\\Tolv\\Test\\SQLEditor\\Queries2");
const QString kKey1 = QStringLiteral("\\Software\\Tolv\\Test\\SQLEditor\\Queries");

void UseTestKeys(TEditorQueries& queries)
{
    // The current layout comes first, then the two older ones. The second copy calls this too;
    // with other keys it would work on a different store and no conflict would arise.
    queries.Keys = {kKey, kKey2, kKey1};
}

// What the replaced questions were asked since the last reset. A test with several rounds assigns
// {} before each save, so that the counts belong to one round.
struct TAsked {
    int Merges = 0;
    int Names = 0;
    QString ProposedName;
    bool NameConflict = false;
};

class EditorQueriesTest : public harlock::test::ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        // The store's locks of this test and its second copies only (tests run in parallel).
        FSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Copies started later inherit this value, so their locks and ours meet in the same
        // folder.
        qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
        // The hooks are one shared object returned by reference. The lambdas set below hold this
        // fixture's pointer, so TearDown must put the old hooks back before the fixture goes away.
        FSavedUI = EditorQueriesUI();
        EditorQueriesUI().AskMerge = [this](const QString& name, const QString& other,
                                            bool nameConflict, QString& newName,
                                            TEditorQueries* others, TEditorQueries* own,
                                            bool textConflict) {
            ++Asked.Merges;
            Asked.NameConflict = nameConflict;
            // The real dialog proposes the name; its set-up is what the test checks.
            TfmAskMergeQuery dialog;
            dialog.Setup(name, other, nameConflict, others, own, textConflict);
            Asked.ProposedName = dialog.edTabName->text();
            // Stands for a user who accepts the proposed name unchanged.
            newName = Asked.ProposedName;
            return MergeAnswer;
        };
        EditorQueriesUI().AskName = [this](const QString&, const QString&) {
            ++Asked.Names;
            return NameAnswer;
        };
    }
    void TearDown() override
    {
        EditorQueriesUI() = FSavedUI;
        // qgetenv gives an empty array for an unset variable; writing that back would leave the
        // variable set but empty.
        if (FSavedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", FSavedRuntime);
        ServersTest::TearDown();
    }

    // Starts a second copy of the program on the same store.
    static void StartCopy(QProcess& process, const QString& action)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The action is a verb, or a verb and an argument with a colon between them, such as
        // "edit:select 2".
        env.insert(QStringLiteral("HARLOCK_QSTORE_CHILD"), action);
        // Passed under a name of its own: the copy moves it into HARLOCK_REGISTRY_FILE inside the
        // test body, after its own fixture has been set up.
        env.insert(QStringLiteral("HARLOCK_QSTORE_REGISTRY"), RegistryFileName());
        // What the copy leaves (it ends with _exit, or is killed) goes with this test's folder.
        const QString temp = QFileInfo(RegistryFileName()).absolutePath() + QStringLiteral("/copy-tmp");
        QDir().mkpath(temp);
        env.insert(QStringLiteral("TMPDIR"), temp);
        process.setProcessEnvironment(env);
        // The filter names one test, so the copy runs none of the others and cannot start further
        // copies.
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=EditorQueriesCopy.Run")});
    }
    // Runs a second copy to its end.
    int RunCopy(const QString& action, int timeoutMs = 30000)
    {
        QProcess process;
        StartCopy(process, action);
        EXPECT_TRUE(process.waitForFinished(timeoutMs));
        // 0 means saved, 2 that the save reported an error, 4 that the copy found an empty store.
        return process.exitCode();
    }

    TAsked Asked;
    TMergeQueryAction MergeAnswer = maSaveBoth;
    TQueryNameChoice NameAnswer = qncOwn;

private:
    TEditorQueriesUI FSavedUI;
    QByteArray FSavedRuntime;
};

// What the store holds now, read by a fresh collection.
std::unique_ptr<TEditorQueries> LoadStore()
{
    // A fresh collection carries no edits or remembered state of its own, so it shows what is
    // stored and not what the tested collection believes.
    auto store = std::make_unique<TEditorQueries>(nullptr);
    UseTestKeys(*store);
    store->Load(nullptr);
    return store;
}

// An empty result means success. A lock that stays taken is not reported this way but thrown as
// EEditorQueriesLocked.
QString ErrorOfSave(TEditorQueries& queries, bool force = false)
{
    QString error;
    queries.Save(nullptr, force, error, false);
    return error;
}

} // namespace

// The second copy: acts on the store named by the environment and ends.
class EditorQueriesCopy : public harlock::test::ServersTest {};

TEST_F(EditorQueriesCopy, Run)
{
    // An ordinary run of the whole program has no action set and skips this test.
    const QString action = qEnvironmentVariable("HARLOCK_QSTORE_CHILD");
    if (action.isEmpty())
        GTEST_SKIP() << "runs only as the second copy of a store test";
    // The first copy's store.
    qputenv("HARLOCK_REGISTRY_FILE", qgetenv("HARLOCK_QSTORE_REGISTRY"));
    const QString verb = action.section(QLatin1Char(':'), 0, 0);
    // Takes all that follows the first colon, so a path or a statement with colons of its own
    // stays whole.
    const QString arg = action.section(QLatin1Char(':'), 1);
    if (verb == QLatin1String("hold")) {
        // The lock is taken before the ready file is created. The first copy waits for that file
        // and may then rely on the lock being held.
        NamedMutex write(TEditorQueries::WriteLockName());
        ASSERT_TRUE(write.Lock(1000));
        QFile ready(arg);
        ready.open(QIODevice::WriteOnly);
        ready.close();
        // Longer than the first copy needs; it kills this process in the middle of the sleep.
        QThread::sleep(60);
        // _exit runs no destructors and no fixture tear-down, so this process does not clean up
        // folders or settings on its way out.
        _exit(0);
    }
    TEditorQueries queries(nullptr);
    UseTestKeys(queries);
    queries.Load(nullptr);
    // rename and edit work on the first query and need one to exist; killrewrite adds its own.
    if (queries.Count() == 0 && verb != QLatin1String("killrewrite"))
        _exit(4);
    if (verb == QLatin1String("rename"))
        queries[0]->Name = arg;
    else if (verb == QLatin1String("edit"))
        queries[0]->SQL = arg;
    else if (verb == QLatin1String("killrewrite")) {
        // A rewrite long enough for the first copy to kill this one inside it.
        for (int i = 0; i < 100000; ++i)
            queries.Add(QStringLiteral("select %1 from rdb$database").arg(i),
                        QStringLiteral("q%1").arg(i), QStringLiteral("x%1").arg(i));
        // The first copy waits for this word. Output to a pipe is buffered, so without the flush
        // it would not arrive before the long save.
        std::fputs("saving\n", stdout);
        std::fflush(stdout);
        QString error;
        queries.Save(nullptr, true, error, true);
        _exit(0);
    }
    QString error;
    queries.Save(nullptr, true, error, false);
    _exit(error.isEmpty() ? 0 : 2);
}

TEST_F(EditorQueriesTest, StoreLayoutInTheRegistry)
{
    TEditorQueries queries(nullptr);
    UseTestKeys(queries);
    // The text has an empty line in the middle and blanks and a line end at its tail, to show
    // which of them the store keeps.
    queries.Add(QStringLiteral("select 1\r\n\r\nfrom rdb$database  \r\n"));
    TEditorQuery* fav = queries.Add(QStringLiteral("select 2"), QStringLiteral("Fav"),
                                    QStringLiteral("Fav"));
    fav->ImageIndex = kLocalFavoriteImage;
    fav->FavPath = QStringLiteral("Folder");
    ASSERT_TRUE(ErrorOfSave(queries).isEmpty());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"1", "Fav"}));
    EXPECT_EQ(reg.GetRegType("1"), REG_MULTI_SZ);
    // 29 bytes: 8 for the first line, 17 for the last, and four zeros. Two zeros in a row stand
    // for the empty line, which in this value type usually ends the list, so a reader has to go by
    // the size of the data. The blanks and the line end at the tail are dropped.
    EXPECT_EQ(reg.ReadRawData("1"), QByteArray("select 1\0\0from rdb$database\0\0", 29));
    // The text of this favourite is not stored here: its value is a single zero byte although its
    // SQL is "select 2".
    EXPECT_EQ(reg.ReadRawData("Fav"), QByteArray(1, '\0'));
    EXPECT_EQ(reg.GetKeyNames(),
              QStringList({"CharsetStrings", "FavPath", "FileNames", "Images", "Names"}));
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey + "\\Names"));
    // The value name is the bare number, while the tab name carries the accelerator sign.
    EXPECT_EQ(reg.ReadWideString("1"), "&1");
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey + "\\Images"));
    EXPECT_EQ(reg.ReadInteger("1"), -1);
    EXPECT_EQ(reg.ReadInteger("Fav"), kLocalFavoriteImage);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey + "\\FavPath"));
    EXPECT_EQ(reg.ReadWideString("Fav"), "Folder");
    EXPECT_FALSE(queries.HasChanges());

    // Images 0 reads as -1; the empty line survives the way back.
    ASSERT_TRUE(reg.OpenKey(kKey + "\\Images", false));
    reg.WriteInteger("1", 0);
    TEditorQueries loaded(nullptr);
    UseTestKeys(loaded);
    loaded.Load(nullptr);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_TRUE(loaded.Loaded);
    EXPECT_EQ(loaded[0]->SQL, "select 1\r\n\r\nfrom rdb$database");
    EXPECT_EQ(loaded[0]->Name, "&1");
    EXPECT_EQ(loaded[0]->ImageIndex, -1);
    EXPECT_EQ(loaded[1]->ImageIndex, kLocalFavoriteImage);
    EXPECT_EQ(loaded[1]->FavPath, "Folder");
    EXPECT_FALSE(loaded.HasChanges());
    // The next number must lie above the largest one in the store, here 1, or a new query could
    // take over a value already in use.
    EXPECT_GE(Settings()->GetTools()->GetSQLEditor()->NextTabRegName, 2);
}

TEST_F(EditorQueriesTest, SharedStoreLeavesFavouriteNamesOut)
{
    TEditorQueries queries(nullptr);
    UseTestKeys(queries);
    queries.SharedFlag = 1;
    TEditorQuery* fav = queries.Add(QStringLiteral("x"), QStringLiteral("Fav"), QStringLiteral("Fav"));
    fav->ImageIndex = kDatabaseFavoriteImage;
    ASSERT_TRUE(ErrorOfSave(queries).isEmpty());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey + "\\Names"));
    EXPECT_FALSE(reg.ValueExists("Fav"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey + "\\FileNames"));
    // Shows that the favourite itself was saved, so its absence under Names is not just a failed
    // save.
    EXPECT_TRUE(reg.ValueExists("Fav"));
}

TEST_F(EditorQueriesTest, StoreKeysFollowTheDatabase)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    // A backslash would split the key into levels, so it becomes # and its hex code 5C. The escape
    // sign itself is doubled to stay unambiguous: x\y#1 gives x#5Cy##1.
    db->SetAlias("x\\y#1");
    const QString root = Server.GetFormsKey();
    const TQueryStoreKeys own = QueryStoreKeys(db.get(), false);
    EXPECT_EQ(own.Current, root + "\\DBForms\\x#5Cy##1\\SQLEditor\\Queries3");
    EXPECT_EQ(own.Layout2, root + "\\DBForms\\x#5Cy##1\\SQLEditor\\Queries2");
    EXPECT_EQ(own.Layout1, root + "\\DBForms\\x#5Cy##1\\SQLEditor\\Queries");
    const TQueryStoreKeys shared = QueryStoreKeys(db.get(), true);
    EXPECT_EQ(shared.Current, root + "\\Tools\\SQLEditor\\Queries3");
    // Sharing moves the current layout alone; the older layout is still looked up under the
    // database.
    EXPECT_EQ(shared.Layout2, own.Layout2);
}

TEST_F(EditorQueriesTest, OlderLayoutsAreConvertedOnceAndKept)
{
    struct TCase {
        QString Key;
        // Characters are written as hex codes between <~ and ~>: 0D and 0A are the line break and
        // 22 is the quote, so the value reads as select, a new line, and 1 "q".
        QByteArray Stored;
    } cases[] = {
        {kKey2, "select<~0D~><~0A~>1 <~22~>q<~22~>"},
        {kKey1, "select<~0D~><~0A~>1 <~22~>q<~22~>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key.toStdString());
        TRegistry reg;
        // The first round leaves a converted store under the current key. Were it still there, the
        // second round would not show that its own layout is converted.
        reg.DeleteKey(kKey);
        reg.DeleteKey(kKey1);
        reg.DeleteKey(kKey2);
        ASSERT_TRUE(reg.OpenKey(c.Key, true));
        reg.WriteString("7", c.Stored);
        ASSERT_TRUE(reg.OpenKey(c.Key + "\\Names", true));
        reg.WriteString("7", QStringLiteral("Seven"));

        TEditorQueries queries(nullptr);
        UseTestKeys(queries);
        queries.Load(nullptr);
        ASSERT_EQ(queries.Count(), 1);
        EXPECT_EQ(queries[0]->SQL, "select\r\n1 \"q\"");
        EXPECT_EQ(queries[0]->Name, "Seven");
        EXPECT_TRUE(queries.Reordered);
        // The old key is left in place by the conversion.
        EXPECT_TRUE(reg.KeyExists(c.Key));
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        EXPECT_EQ(reg.ReadMultiSz("7"), QStringList({"select", "1 \"q\""}));
        // The value name 7 is kept by the conversion, so the next number is at least 8.
        EXPECT_GE(Settings()->GetTools()->GetSQLEditor()->NextTabRegName, 8);
    }
}

TEST_F(EditorQueriesTest, GeneratedNamesAndAccelerators)
{
    TEditorQueries queries(nullptr);
    struct TCase {
        QString Name;
        // A single digit gets an accelerator sign; longer numbers and letters stay as they are.
        QString Expected;
    } cases[] = {{"3", "&3"}, {"12", "12"}, {"a", "a"}};
    for (const TCase& c : cases)
        EXPECT_EQ(queries.MakeAcceleratedName(c.Name), c.Expected) << c.Name.toStdString();
    // This name already uses 3 as its accelerator, so the name 3 has to go without one.
    queries.Add({}, QStringLiteral("x&3"));
    EXPECT_EQ(queries.MakeAcceleratedName("3"), "3");
    EXPECT_EQ(queries.Add({})->Name, "&1");
    EXPECT_EQ(queries.Add({})->Name, "&2");
    // Removes "x&3" and frees its accelerator, which is why the next generated name is &3 and not
    // a plain 3.
    queries.Remove(0);
    EXPECT_EQ(queries.Add({})->Name, "&3");
    // A doubled sign stands for a literal ampersand and becomes one; a single sign is dropped.
    EXPECT_EQ(TEditorQueries::StripAccelerators("a&&b&c"), "a&bc");
    EXPECT_TRUE(TEditorQueries::HasAccelerator("a&b"));
    EXPECT_FALSE(TEditorQueries::HasAccelerator("a&&b"));
    // With true, blanks at the ends and accelerator signs are ignored, so " 1 " finds "&1". With
    // false the names must match as they stand.
    EXPECT_EQ(queries.IndexOfName(" 1 ", true), 0);
    EXPECT_EQ(queries.IndexOfName("1", false), -1);
}

TEST_F(EditorQueriesTest, TooLargeTextAsksAndIsSkipped)
{
    TEditorQueries queries(nullptr);
    UseTestKeys(queries);
    queries.Add(QString(kMaxStoredQueryLength, QLatin1Char('a')));
    // One character over the limit, next to a text of exactly the limit, which must pass without a
    // question.
    queries.Add(QString(kMaxStoredQueryLength + 1, QLatin1Char('b')));
    QList<int> asked;
    queries.OnQueryTooLarge = [&](int index, bool& proceed) {
        asked << index;
        proceed = false;
    };
    ASSERT_TRUE(ErrorOfSave(queries).isEmpty());
    EXPECT_EQ(asked, QList<int>({1}));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"1"}));
    EXPECT_EQ(reg.ReadMultiSz("1").value(0).size(), kMaxStoredQueryLength);
    // A skipped query stays marked as new, since nothing of it is in the store.
    EXPECT_TRUE(queries[1]->IsNew);
}

TEST_F(EditorQueriesTest, LargeValueNamesAreRenumbered)
{
    TEditorQueries queries(nullptr);
    UseTestKeys(queries);
    queries.Add({}, {}, QStringLiteral("5"));
    queries.Add({}, {}, QStringLiteral("1610612737"));
    queries.Add({}, {}, QStringLiteral("1073741824"));
    // 1073741823 (2^30 - 1) is the largest number kept. The two above it take the lowest free
    // numbers, 1 and 2, and the next number becomes 1073741824, one more than the largest in use.
    queries.Add({}, {}, QStringLiteral("1073741823"));
    ASSERT_TRUE(ErrorOfSave(queries, true).isEmpty());
    QStringList names;
    for (int i = 0; i < queries.Count(); ++i)
        names << queries[i]->RegName;
    EXPECT_EQ(names, QStringList({"5", "1", "2", "1073741823"}));
    EXPECT_EQ(Settings()->GetTools()->GetSQLEditor()->NextTabRegName, 1073741824);
}

TEST_F(EditorQueriesTest, TextComparisonIsUnicode)
{
    TEditorQueries queries(nullptr);
    TEditorQuery* q = queries.Add(QString::fromUtf8("выбор"));
    // Makes the present text the one that later edits are compared with.
    q->MarkStored();
    q->SQL = QString::fromUtf8("выбоп");
    EXPECT_TRUE(queries.TextChangedSinceStore(0));
    // Blanks and line ends at the tail do not count as a change; saving drops them anyway.
    q->SQL = QString::fromUtf8("выбор  \r\n");
    EXPECT_FALSE(queries.TextChangedSinceStore(0));
}

TEST_F(EditorQueriesTest, BothCopiesRenameAQuery)
{
    TEditorQueries own(nullptr);
    UseTestKeys(own);
    own.Add(QStringLiteral("select 1"), QStringLiteral("Base"));
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());

    struct TCase {
        TQueryNameChoice Answer;
        QString Expected;
    } cases[] = {{qncOwn, "Here"}, {qncOther, "There"}, {qncCancel, "There"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        // Loading takes the name Base as the common starting point. The copy then renames the
        // query in the store and this collection renames it in memory, so both differ from Base
        // and the question is due.
        own.Load(nullptr);
        ASSERT_EQ(RunCopy("rename:There"), 0);
        own[0]->Name = QStringLiteral("Here");
        NameAnswer = c.Answer;
        Asked = {};
        ASSERT_TRUE(ErrorOfSave(own).isEmpty());
        EXPECT_EQ(Asked.Names, 1);
        // The texts are equal in both copies, so the name question alone is asked.
        EXPECT_EQ(Asked.Merges, 0);
        auto store = LoadStore();
        TEditorQueries& check = *store;
        ASSERT_EQ(check.Count(), 1);
        EXPECT_EQ(check[0]->Name, c.Expected);
        // Back to a common name for the next round.
        check[0]->Name = QStringLiteral("Base");
        ASSERT_TRUE(ErrorOfSave(check).isEmpty());
    }
}

TEST_F(EditorQueriesTest, BothCopiesEditAQuery)
{
    TEditorQueries own(nullptr);
    UseTestKeys(own);
    own.Add(QStringLiteral("select 1"), QStringLiteral("Q"));
    // Occupies the first name that would be proposed for a second Q, so the proposal has to move
    // on to Q_2.
    own.Add(QStringLiteral("other"), QStringLiteral("Q_1"));
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    ASSERT_EQ(RunCopy("edit:select 2"), 0);

    own[0]->SQL = QStringLiteral("select 3");
    MergeAnswer = maSaveBoth;
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    EXPECT_EQ(Asked.Merges, 1);
    EXPECT_FALSE(Asked.NameConflict);
    EXPECT_EQ(Asked.ProposedName, "Q_2");

    auto store = LoadStore();
    TEditorQueries& check = *store;
    // The other copy's text keeps its place, and ours follows it as a new query with a value name
    // of its own; Q_1 moves to index 2.
    ASSERT_EQ(check.Count(), 3);
    EXPECT_EQ(check[0]->SQL, "select 2");
    EXPECT_EQ(check[1]->Name, "Q_2");
    EXPECT_EQ(check[1]->SQL, "select 3");
    EXPECT_NE(check[1]->RegName, check[0]->RegName);

    // Cancel leaves the store as it was.
    ASSERT_EQ(RunCopy("edit:select 4"), 0);
    own[0]->SQL = QStringLiteral("select 5");
    MergeAnswer = maCancel;
    // A cancelled merge is no error: the message is empty, yet the store keeps the other copy's
    // text.
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    check.Load(nullptr);
    EXPECT_EQ(check[0]->SQL, "select 4");
    EXPECT_EQ(check.Count(), 3);
}

TEST_F(EditorQueriesTest, RemovedHereAndEditedThereSurvives)
{
    TEditorQueries own(nullptr);
    UseTestKeys(own);
    own.Add(QStringLiteral("one"), QStringLiteral("A"));
    own.Add(QStringLiteral("two"), QStringLiteral("B"));
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    ASSERT_EQ(RunCopy("edit:changed there"), 0); // edits A
    own.Remove(0);
    // After the first removal B stands at index 0, so the same call removes it.
    own.Remove(0);
    ASSERT_EQ(own.Removed.size(), 2u);
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    EXPECT_TRUE(own.Removed.empty());
    auto store = LoadStore();
    TEditorQueries& check = *store;
    // B was not touched by the other copy and goes. A no longer matches what was removed here, so
    // it stays with the new text, and the list of removals is emptied all the same.
    ASSERT_EQ(check.Count(), 1);
    EXPECT_EQ(check[0]->Name, "A");
    EXPECT_EQ(check[0]->SQL, "changed there");
}

TEST_F(EditorQueriesTest, LockTimeoutsAndADeadHolder)
{
    TEditorQueries own(nullptr);
    UseTestKeys(own);
    own.Add(QStringLiteral("one"));
    const QString ready = FDir.filePath("ready");
    QProcess holder;
    StartCopy(holder, "hold:" + ready);
    QElapsedTimer wait;
    wait.start();
    // Starting a process takes an unknown time, so the ready file is polled for up to 20 seconds.
    while (!QFile::exists(ready) && wait.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(ready));

    QElapsedTimer timer;
    timer.start();
    own.SaveQuery(own[0], kKey);
    const qint64 single = timer.elapsed();
    // Saving a single query waits about 0.2 seconds for the lock and then gives up without an
    // exception. The lower bound leaves 10 ms for timer error; the query stays new because nothing
    // was written.
    EXPECT_GE(single, 190);
    EXPECT_LT(single, 2000);
    EXPECT_TRUE(own[0]->IsNew);

    timer.restart();
    QString error;
    try {
        own.Save(nullptr, false, error, false);
        // ADD_FAILURE records the fault and goes on, where FAIL would leave the test before the
        // lock holder is killed.
        ADD_FAILURE() << "the save went through a held lock";
    } catch (const EEditorQueriesLocked& e) {
        EXPECT_EQ(e.Message(), "SQL Editor queries storage is locked by another copy of Dunmere");
    }
    // A full save waits about 5 seconds before it throws.
    EXPECT_GE(timer.elapsed(), 4900);

    // The holder gets no chance to release the lock itself; the save that follows shows that the
    // end of its process is enough.
    holder.kill();
    holder.waitForFinished();
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    EXPECT_FALSE(own[0]->IsNew);
}

TEST_F(EditorQueriesTest, WriterKilledInsideTheRewriteLeavesThePreviousStore)
{
    TEditorQueries own(nullptr);
    UseTestKeys(own);
    own.Add(QStringLiteral("kept 1"));
    own.Add(QStringLiteral("kept 2"));
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());

    QProcess writer;
    StartCopy(writer, QStringLiteral("killrewrite"));
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    // The word may arrive in pieces, so the output is collected. The loop also ends after 60
    // seconds or when the copy stops early.
    while (!out.contains("saving") && wait.elapsed() < 60000 && writer.state() != QProcess::NotRunning) {
        writer.waitForReadyRead(100);
        out += writer.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("saving"));
    // The word is printed just before the save starts; the pause lets the copy get into the
    // writing.
    QThread::msleep(300);
    writer.kill();
    writer.waitForFinished();
    // A normal exit would mean that the rewrite was complete, and the checks below would prove
    // nothing about an interrupted one.
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the rewrite ended before the kill";

    auto store = LoadStore();
    TEditorQueries& check = *store;
    // The store is back at the last complete save, with none of the copy's 100000 queries in it.
    ASSERT_EQ(check.Count(), 2);
    EXPECT_EQ(check[1]->SQL, "kept 2");
    // The dead writer's locks went with it.
    own[0]->SQL = QStringLiteral("after");
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
}

TEST_F(EditorQueriesTest, SingleQuerySaveStopsOnAnotherCopysChange)
{
    TEditorQueries own(nullptr);
    UseTestKeys(own);
    own.Add(QStringLiteral("one"), QStringLiteral("A"));
    ASSERT_TRUE(ErrorOfSave(own).isEmpty());
    own[0]->SQL = QStringLiteral("mine");
    // The store still holds the text last saved from here, so the edit goes through.
    own.SaveQuery(own[0], kKey);
    auto store = LoadStore();
    TEditorQueries& check = *store;
    EXPECT_EQ(check[0]->SQL, "mine");

    ASSERT_EQ(RunCopy("edit:theirs"), 0);
    own[0]->SQL = QStringLiteral("mine again");
    // The store now holds "theirs" instead of the "mine" last saved here, so this save leaves it
    // as it is.
    own.SaveQuery(own[0], kKey);
    check.Load(nullptr);
    EXPECT_EQ(check[0]->SQL, "theirs");
}

TEST_F(EditorQueriesTest, MergeDialogProposalsAndConfirmation)
{
    TEditorQueries own(nullptr), other(nullptr);
    own.Add({}, QStringLiteral("Q"));
    other.Add({}, QStringLiteral("Q_1"));
    TfmAskMergeQuery textOnly;
    textOnly.Setup("Q", "Q", false, &other, &own, true);
    // Both collections are searched: Q is taken in one and Q_1 in the other, which leaves Q_2.
    EXPECT_EQ(textOnly.edTabName->text(), "Q_2");
    // isHidden tells the label's own state. The dialog is not shown yet, so isVisible would be
    // false for both labels.
    EXPECT_FALSE(textOnly.laSQLChanged->isHidden());
    EXPECT_TRUE(textOnly.laNameChanged->isHidden());

    TfmAskMergeQuery both;
    // With a name conflict the own name Q is proposed as it is, without a number.
    both.Setup("Q", "R", true, &other, &own, true);
    EXPECT_EQ(both.edTabName->text(), "Q");
    EXPECT_FALSE(both.laNameChanged->isHidden());
    int confirmations = 0;
    both.OnConfirmName = [&](const QString&) {
        ++confirmations;
        return false;
    };
    both.done(QDialog::Accepted);
    // Q is not taken in the other collection, so accepting it asks nothing.
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(both.result(), QDialog::Accepted);

    TfmAskMergeQuery taken;
    taken.Setup("Q", "Q", false, &other, &own, true);
    taken.edTabName->setText("Q_1");
    taken.OnConfirmName = [&](const QString& message) {
        ++confirmations;
        EXPECT_EQ(message, "A query with name 'Q_1' already exists. Use this name nevertheless?");
        return false;
    };
    // Shown so that isVisible below can tell a dialog kept open from one that was closed.
    taken.show();
    taken.done(QDialog::Accepted);
    EXPECT_EQ(confirmations, 1);
    // The refused confirmation stops the accept, and the user can change the name or leave.
    EXPECT_TRUE(taken.isVisible());
    taken.rbUseCurrent->click();
    // With the current query chosen, no new name is needed and the field is switched off.
    EXPECT_FALSE(taken.edTabName->isEnabled());
    taken.done(QDialog::Rejected);
}
