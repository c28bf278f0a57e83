/*
 * Runs shell commands, scripts and files that cannot start through RunConsoleTool and compares
 * output, error text, log entries and exceptions, then exercises the intrusive lists and the hash
 * table. Most of the tool tests go through RunTool, which gathers the results of one run in a
 * ToolRun, so that a raised error can be inspected like ordinary data. The container tests link
 * Obj instances through the node each one carries, and Walk turns a chain into its keys for
 * comparison. The tool tests need a POSIX system with /bin/sh and /bin/echo.
 */
#include "foundation/util/BaseTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct LogEntry {
    QString text;
    int32_t kind;
};

// message is filled only when the call raised; error and output are passed by reference and so
// keep what the tool delivered before the exception.
struct ToolRun {
    bool raised = false;
    QString message;
    QString error;
    QString output;
    std::vector<LogEntry> log;
};

ToolRun RunTool(const QString& program, const QStringList& args, bool check, bool withLog = true,
                const QString& dir = {})
{
    ToolRun r;
    TConsoleLogCallback cb;
    // The lambda holds a reference to r, so it must not be called after this function ends.
    // Without withLog the callback stays empty.
    if (withLog)
        cb = [&r](const QString& text, int32_t kind) { r.log.push_back({text, kind}); };
    try {
        RunConsoleTool(program, args, r.error, r.output, cb, dir, check);
    } catch (const EConsoleToolError& e) {
        r.raised = true;
        r.message = e.Message();
    }
    return r;
}

const QString kSh = QStringLiteral("/bin/sh");

} // namespace

// The command writes to both streams and exits with 0. Without the exit check the error text alone
// raises; with it the exit code decides, so the error text goes to the log and error stays empty.
TEST(RunConsoleTool, ErrorOutputFailsWithoutExitCheckAndIsLoggedWithIt)
{
    const QStringList args{"-c", "echo out; echo oops >&2; exit 0"};
    ToolRun plain = RunTool(kSh, args, false);
    EXPECT_TRUE(plain.raised);
    EXPECT_EQ(plain.message, "oops\n");
    EXPECT_EQ(plain.error, "oops\n");
    EXPECT_EQ(plain.output, "out\n");

    ToolRun checked = RunTool(kSh, args, true);
    EXPECT_FALSE(checked.raised);
    EXPECT_TRUE(checked.error.isEmpty());
    EXPECT_EQ(checked.output, "out\n");
    // back() on an empty vector is undefined, so the test has to stop here if nothing was logged.
    ASSERT_FALSE(checked.log.empty());
    EXPECT_EQ(checked.log.back().text, "oops\n");
    for (const LogEntry& e : checked.log)
        EXPECT_EQ(e.kind, 4);
}

TEST(RunConsoleTool, NonZeroExitCodeWithCheckRaisesErrorOutput)
{
    // An exit code without error text still raises, and the message is then empty instead of
    // naming the code.
    ToolRun silent = RunTool(kSh, {"-c", "exit 3"}, true);
    EXPECT_TRUE(silent.raised);
    EXPECT_TRUE(silent.message.isEmpty());

    ToolRun loud = RunTool(kSh, {"-c", "echo bad >&2; exit 2"}, true);
    EXPECT_TRUE(loud.raised);
    EXPECT_EQ(loud.error, "bad\n");

    // Without the check an exit code alone is no failure.
    EXPECT_FALSE(RunTool(kSh, {"-c", "exit 3"}, false).raised);
}

TEST(RunConsoleTool, MissingProgramNeverStarts)
{
    ToolRun r = RunTool("/nonexistent/gbak", {"-b", "db.fdb"}, false);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.message, "File does not exists: /nonexistent/gbak -b db.fdb");
    EXPECT_EQ(r.error, r.message);
    // An empty log means that the existence check comes before the command line is logged.
    EXPECT_TRUE(r.log.empty());
}

TEST(RunConsoleTool, LongOutputArrivesWholeAndStreamsToLog)
{
    // 3000 bytes at once, then more after a pause.
    ToolRun r =
        RunTool(kSh, {"-c", "head -c 3000 /dev/zero | tr '\\0' x; sleep 0.05; printf END"}, false);
    // The raised message is streamed into the failure text, since it tells more than the flag
    // alone.
    ASSERT_FALSE(r.raised) << r.message.toStdString();
    EXPECT_EQ(r.output, QString(3000, QLatin1Char('x')) + "END");
    QString streamed;
    // Entry 0 is the command line, so the streamed output starts at index 1. Joined together, the
    // pieces must give the same 3003 characters as output, however they were split.
    for (size_t i = 1; i < r.log.size(); ++i)
        streamed += r.log[i].text;
    EXPECT_EQ(streamed, r.output);
}

TEST(RunConsoleTool, ArgumentsAreNotInterpretedByAShell)
{
    // A shell would run a second echo and expand the variable. Here both arguments arrive as
    // literal text, and echo joins them with one space.
    ToolRun r = RunTool("/bin/echo", {"a; echo injected", "$HOME"}, false);
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(r.output, "a; echo injected $HOME\n");
}

TEST(RunConsoleTool, PasswordsNeverReachTheLogOrErrorText)
{
    // "-PAS" is recognised in upper case and as a shortened form, and its value becomes five
    // asterisks. "x y" is quoted in the log because it contains a space.
    ToolRun r = RunTool("/bin/echo", {"-user", "SYSDBA", "-PAS", "s3cret", "-b", "x y"}, false);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.front().text, "/bin/echo -user SYSDBA -PAS ***** -b \"x y\"");
    EXPECT_EQ(r.log.front().kind, 4);

    // The error text for a missing program contains the command line too, so it needs the same
    // masking as the log.
    ToolRun missing = RunTool("/nonexistent/gsec", {"-password", "s3cret"}, false);
    EXPECT_FALSE(missing.message.contains("s3cret"));
    EXPECT_TRUE(missing.message.endsWith("-password *****"));
}

// A switch is a dash followed by a non-empty beginning of "password" in either case. "-pa" fits,
// while "-page" departs at its third letter, "-passwords" is longer than the word and "-" has no
// letter at all.
TEST(RunConsoleTool, PasswordSwitches)
{
    struct Case {
        const char* arg;
        bool isSwitch;
    } cases[] = {{"-p", true},        {"-pa", true},    {"-pas", true},        {"-password", true},
                 {"-PASSWORD", true}, {"-pass", true},  {"-passwords", false}, {"-", false},
                 {"-user", false},    {"-page", false}, {"password", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPasswordSwitch(c.arg), c.isSwitch) << c.arg;
    // The value after the switch is masked, even when it looks like a switch.
    EXPECT_EQ(MaskedCommandLine("t", {"-p", "-p", "-x"}), "t -p ***** -x");
}

TEST(RunConsoleTool, WorkingDirectoryDefaultsToProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("tool.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // pwd -P prints the path with symbolic links resolved. The temporary directory may lie behind
    // such a link, so the expectation uses canonicalPath.
    f.write("#!/bin/sh\npwd -P\n");
    // The file is closed before the run because Linux can refuse to execute a file that is still
    // open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ToolRun r = RunTool(script, {}, false);
    ASSERT_FALSE(r.raised) << r.message.toStdString();
    EXPECT_EQ(r.output.trimmed(), QDir(dir.path()).canonicalPath());

    // Blanks around the directory are dropped, so "  /  " runs the script in "/".
    ToolRun other = RunTool(script, {}, false, true, "  /  ");
    EXPECT_EQ(other.output.trimmed(), "/");
}

// ---------------------------------------------------------------------------

namespace {

// The node lives inside the object, so an Obj must outlive its stay in a list. It has one node
// whatever index is asked for, and can therefore be in one list at a time.
struct Obj : IDLListItemAdapter {
    explicit Obj(int k, int b = 0) : key(k), bucket(b), node(this) {}
    TDLListItem* GetTDLListItem(int32_t) override { return &node; }
    int key;
    int bucket;
    TDLListItem node;
};

// Implements the interface but has no node, which lets the Errors test reach the check for a null
// node.
struct NoNode : IDLListItemAdapter {
    TDLListItem* GetTDLListItem(int32_t) override { return nullptr; }
};

// Keys are passed as pointers to int. Equal and both hash functions must agree, or an object would
// be sought in another bucket than its own. Keys 3 and 10 both give 3, which forces a shared
// bucket; a negative key would give a negative remainder.
struct Traits : THashTraitsBase {
    bool Equal(const void* key, IDLListItemAdapter* o) override
    {
        return *static_cast<const int*>(key) == static_cast<Obj*>(o)->key;
    }
    int32_t HashOfKey(const void* key) override { return *static_cast<const int*>(key) % 7; }
    int32_t HashOfObject(IDLListItemAdapter* o) override { return static_cast<Obj*>(o)->key % 7; }
};

// Takes the address of the head pointer, as the iterator does. The cast is valid only for chains
// made up of Obj instances.
std::vector<int> Walk(TDLListItem* const* head)
{
    std::vector<int> keys;
    TDLListIterator it(head);
    IDLListItemAdapter* o = nullptr;
    while (it.NextObject(o))
        keys.push_back(static_cast<Obj*>(o)->key);
    return keys;
}

} // namespace

TEST(DLList, RemoveHeadAndMiddle)
{
    Obj a(1), b(2), c(3);
    TDLListItem* head = nullptr;
    // Each insertion goes to the front, so inserting 3, 2, 1 gives the walk 1, 2, 3.
    InsertAtHead(head, &c.node);
    InsertAtHead(head, &b.node);
    InsertAtHead(head, &a.node);
    EXPECT_EQ(Walk(&head), (std::vector<int>{1, 2, 3}));

    RemoveNode(head, &a.node);
    EXPECT_EQ(head, &b.node);
    EXPECT_EQ(head->Prev(), nullptr);
    EXPECT_EQ(a.node.Next(), nullptr);

    // Removal cleared the links of a, so it can be inserted again. The order is 1, 2, 3 once more,
    // and removing b now has to join a and c in both directions.
    InsertAtHead(head, &a.node);
    RemoveNode(head, &b.node);
    EXPECT_EQ(Walk(&head), (std::vector<int>{1, 3}));
    EXPECT_EQ(c.node.Prev(), &a.node);
    EXPECT_EQ(b.node.Next(), nullptr);
    EXPECT_EQ(b.node.Prev(), nullptr);
}

TEST(DLList, IteratorResetRestartsAtNewHead)
{
    Obj a(1), b(2);
    TDLListItem* head = nullptr;
    InsertAtHead(head, &b.node);
    InsertAtHead(head, &a.node);
    TDLListIterator it(&head);
    TDLListItem* n = nullptr;
    ASSERT_TRUE(it.Next(n));
    EXPECT_EQ(n, &a.node);
    // The iterator has just delivered this node. Reset makes it read the head again through the
    // stored address, so it goes on at b and not at the unlinked node.
    RemoveNode(head, &a.node);
    it.Reset();
    ASSERT_TRUE(it.Next(n));
    EXPECT_EQ(n, &b.node);
    EXPECT_FALSE(it.Next(n));
    // At the end of the list the out parameter is set to null and does not keep the last node.
    EXPECT_EQ(n, nullptr);
}

TEST(HashTable, FindAddRemove)
{
    // Traits reduces keys modulo 7, the same number as given here, so a non-negative key gives a
    // bucket index from 0 to 6.
    THashTableBase table(7, true, 1, new Traits);
    int key = 3;
    IDLListItemAdapter* found = nullptr;
    EXPECT_FALSE(table.Find(&key, found));
    EXPECT_EQ(found, nullptr);

    // 3 and 10 share bucket 3; the later one is met first.
    Obj first(3), second(10), twin(3);
    table.Add(&first);
    table.Add(&second);
    table.Add(&twin);
    EXPECT_EQ(Walk(&table.Buckets().Bucket(3)), (std::vector<int>{3, 10, 3}));
    ASSERT_TRUE(table.Find(&key, found));
    EXPECT_EQ(found, &twin);

    // twin stood in front of first and hid it from Find; once it is gone, the same key leads to
    // first.
    table.Remove(&twin);
    ASSERT_TRUE(table.Find(&key, found));
    EXPECT_EQ(found, &first);
    int ten = 10;
    table.Remove(&second);
    EXPECT_FALSE(table.Find(&ten, found));
    EXPECT_EQ(Walk(&table.Buckets().Bucket(3)), (std::vector<int>{3}));
}

TEST(HashTable, Errors)
{
    // Returns the text of the raised exception, or an empty string if nothing was raised, so a
    // missing exception shows up as a text mismatch.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const EContainerException& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([] { THashTableBase t(3, false, 0, nullptr); }),
              "Hash traits object can not be nil");
    EXPECT_EQ(message([] {
                  TDLListTableBase t(3);
                  // With 3 buckets the valid indexes are 0 to 2, so 3 is the first one past the
                  // end.
                  t.Bucket(3);
              }),
              "Index out of bounds");
    EXPECT_EQ(message([] {
                  TDLListTableBase t(3);
                  t.Bucket(-1);
              }),
              "Index out of bounds");

    THashTableBase table(7, true, 0, new Traits);
    // A bare QObject lacks the interface, while NoNode has it but returns null; each gets its own
    // message.
    QObject plain;
    EXPECT_EQ(message([&] { table.Add(&plain); }),
              "Object must implement IDLListItemAdapter interface");
    NoNode none;
    EXPECT_EQ(message([&] { table.Add(&none); }), "IDLListItemAdapter.GetTDLListItem returns nil");
}

TEST(RunConsoleTool, ProgramThatCannotStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("notes.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program\n");
    f.close();
    // Without execute permission the file exists but cannot be started, which gives another error
    // than a missing file.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    ToolRun r = RunTool(file, {"-pa", "secret"}, true);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.message, "Could not execute command line!");
    EXPECT_EQ(r.error, r.message);
    ASSERT_EQ(r.log.size(), 1u); // the command line, logged before the start
    EXPECT_TRUE(r.log.front().text.endsWith("-pa *****"));
}

// A stop request ends the tool after its first output, whether it obeys the
// request to end or has to be killed.
TEST(RunConsoleTool, StopRequestEndsTheToolAndRaisesStopped)
{
    // exec replaces the shell by sleep, which a terminate signal ends. The second shell ignores
    // that signal through its empty trap, so it has to be killed.
    const QStringList scripts[] = {
        {"-c", "echo started; exec sleep 60"},
        {"-c", "trap '' TERM; echo started; while :; do sleep 1; done"},
    };
    for (const QStringList& args : scripts) {
        QString error, output;
        bool sawOutput = false;
        bool stopped = false;
        try {
            RunConsoleTool(
                kSh, args, error, output,
                [&](const QString& text, int32_t) { sawOutput |= text.contains("started"); }, {},
                false, [&] { return sawOutput; });
        } catch (const EConsoleToolStopped&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << args.join(' ').toStdString();
        // Text read before the stop still reaches the caller's string, although the call ends in
        // an exception.
        EXPECT_EQ(output, "started\n");
    }
}
