/*
 * Checks the script commands on disk first and then through the explorer window. The free tests
 * run the naming, creating, moving and deleting functions in temporary directories and compare the
 * error texts they throw. The fixture tests drive the explorer with hooks that replace the name
 * prompt and the opening and closing of script windows by canned answers and recorded lists. They
 * then check that the directory and the tree agree. The hooks are shared by the whole process, so
 * the fixture saves and restores them.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerRename.h"
#include "explorer/ExplorerScripts.h"
#include "foundation/locale/LanguageSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Creates an empty file, or empties an existing one. The protection is set after closing, as the
// file has to be opened for writing first. A failed ASSERT only leaves this helper, and the
// calling test goes on.
void Touch(const QString& path, bool readOnly = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (readOnly)
        ::chmod(QFile::encodeName(path).constData(), 0444);
}

// Returns the message of the explorer error that the call throws, or an empty string when it
// throws none. Other exception types pass through and fail the test.
QString Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EExplorerError& error) {
        return error.Message();
    }
    return {};
}

TEST(ScriptNames, AnswersBecomeFileNamesOrAreRefused)
{
    struct Case {
        const char* answer;
        const char* name;  // "" when refused
        const char* error; // the refusal's text
    };
    // Outer spaces are dropped before the error text is made, so " . " is reported as ".". Without
    // a dot the name gains .sql; with one it does not, so report.txt stays and "notes ." ends as
    // notes. Both kinds of slash are refused.
    const Case cases[] = {
        {"  daily  ", "daily.sql", ""},
        {"report.txt", "report.txt", ""},
        {"notes .", "notes", ""},
        {".", "", "Wrong script name: ."},
        {" . ", "", "Wrong script name: ."},
        {"", "", "Wrong script name: "},
        {"a/b", "", "Wrong script name: a/b"},
        {"a\\b", "", "Wrong script name: a\\b"},
        {"..", "", "Wrong script name: .."},
        {"../up", "", "Wrong script name: ../up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QString name;
        // On a refusal the assignment never happens, so name stays empty, as the table expects.
        const QString error = Raised([&] { name = CheckScriptName(QString::fromUtf8(c.answer)); });
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(Raised([] { CheckScriptFolderName(QStringLiteral("x/..")); }), "Wrong folder name: x/..");
    // Folder names are trimmed too, but get no extension.
    EXPECT_EQ(CheckScriptFolderName(QStringLiteral(" Daily ")), "Daily");
}

TEST(ScriptFiles, ProposalsSkipTakenNamesAndCreationNeverOverwrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(ProposeScriptName(dir.path()), "Script");
    Touch(dir.filePath("Script.sql"));
    Touch(dir.filePath("Script1.sql"));
    // The proposal has no extension, yet it is checked against the .sql files: Script.sql and
    // Script1.sql are taken, so Script2 is the first free name.
    EXPECT_EQ(ProposeScriptName(dir.path()), "Script2");
    QDir(dir.path()).mkdir("ScriptFolder");
    // A trailing slash on the directory makes no difference.
    EXPECT_EQ(ProposeScriptFolderName(dir.path() + "/"), "ScriptFolder1");

    const QString nested = dir.filePath("new/deeper");
    // Neither new nor deeper exists yet; creating the file creates them as well.
    EXPECT_EQ(CreateScriptFile(nested, "a.sql"), nested + "/a.sql");
    EXPECT_TRUE(QFileInfo(nested + "/a.sql").isFile());
    EXPECT_EQ(Raised([&] { CreateScriptFile(nested, "a.sql"); }), "Script with the same name already exists!");
    // A link in the way is not followed.
    QFile::link(dir.filePath("Script.sql"), nested + "/b.sql");
    // Writing through the link would empty Script.sql, so a link counts as a taken name.
    EXPECT_EQ(Raised([&] { CreateScriptFile(nested, "b.sql"); }), "Script with the same name already exists!");
    // A folder comes back with a trailing slash, a file path without one.
    EXPECT_EQ(CreateScriptFolder(dir.path(), "Extra"), dir.filePath("Extra") + "/");
    EXPECT_EQ(Raised([&] { CreateScriptFolder(dir.path(), "Extra"); }),
              "Directory with the same name already exists!");
}

TEST(ScriptFiles, AMoveOntoAnExistingFileIsRefusedUnderItsOwnText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("a.sql"), target = dir.filePath("b.sql");
    Touch(source);
    Touch(target);
    // The existing-script text of New Script is translated; the move's refusal keeps its own.
    SetLocalizeProc([](const QString& id, const QString& text, const QString&, QString& result) {
        result = id == QLatin1String("sScriptExists") ? QStringLiteral("translated") : text;
    });
    const QString error = Raised([&] { MoveScriptFileOnDisk(source, target); });
    // The translator applies to the whole process, so it is removed right after the call and later
    // tests see the plain texts.
    SetLocalizeProc(nullptr);
    EXPECT_EQ(error, QStringLiteral("Cannot move '%1': '%2' already exists.").arg(source, target));
    EXPECT_TRUE(QFileInfo(source).isFile());
    EXPECT_TRUE(QFileInfo(target).isFile());
    // Moving a file onto itself is no error although the target exists; it just reports that
    // nothing was moved.
    EXPECT_FALSE(MoveScriptFileOnDisk(source, source));
}

TEST(ScriptFiles, DeletingAFolderTakesProtectedFilesButNotLinkedTargets)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("scripts");
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // Made before its folder becomes read-only in the next step, since no file could be added
    // afterwards. An ordinary user cannot remove entries from such a folder either, so the
    // deletion has to restore the permission first.
    Touch(folder + "/sub/locked.sql", true);
    Touch(outside + "/kept.sql");
    ::chmod(QFile::encodeName(folder + "/sub").constData(), 0555);
    // Both links point outside the folder. Deleting must remove the links themselves; descending
    // into them would take kept.sql away.
    ASSERT_TRUE(QFile::link(outside, folder + "/linked"));
    ASSERT_TRUE(QFile::link(outside + "/kept.sql", folder + "/file-link.sql"));

    DeleteScriptDirectory(folder + "/");
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(outside + "/kept.sql").isFile());

    Touch(dir.filePath("single.sql"), true);
    DeleteScriptFileOnDisk(dir.filePath("single.sql"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("single.sql")));
    DeleteScriptFileOnDisk(dir.filePath("single.sql")); // gone already: nothing
}

TEST(ScriptFiles, TemporaryScriptsLiveInAPrivateFolder)
{
    const QString path = GetTempScriptPath(QStringLiteral("C:\\work\\up/../daily.sql"));
    // Only the last part of the given path is used, whether backslashes or slashes separate the
    // parts, so the ".." has no effect.
    EXPECT_TRUE(path.endsWith("/cvs_temp/daily.sql")) << path.toStdString();
    const QFileInfo folder(QFileInfo(path).path());
    EXPECT_TRUE(folder.isDir());
    // Only read and write bits for group and others are tested here, and none of them may be set.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

class ExplorerScriptsTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // Copied before the assignments below, so that TearDown can put the previous hooks back.
        Hooks = ExplorerScriptHooks();
        ExplorerScriptHooks().AskName = [this](const QString&, const QString&, QString& answer) {
            // The answer arrives holding the proposed name and leaves holding the next canned one.
            // An empty queue returns false, which acts as Cancel.
            Proposed << answer;
            if (NameAnswers.isEmpty())
                return false;
            answer = NameAnswers.takeFirst();
            return true;
        };
        ExplorerScriptHooks().OpenScript = [this](const QString& path, QObject*) { Opened << path; };
        ExplorerScriptHooks().CloseScriptWindows = [this](const QString& path) {
            Closed << path;
            // False stands for a window that stays open, which the commands must treat as a
            // refusal.
            return !KeptOpen.contains(path);
        };
        Root = Dir.filePath("local");
        QDir().mkpath(Root + "/Folder");
        Touch(Root + "/Folder/inner.sql");
        Touch(Root + "/top.sql");
        TIFDatabase* db = AddDatabase("alpha");
        // Set before the explorer is built, so that the database is a top node and Items(0) below
        // finds it and not a host.
        GetAppSettings()->GetDBExplorerOptions()->ShowHosts = false;
        Explorer = std::make_unique<TfmDBExplorer>();
        Tree = Explorer->MainTree();
        // The folder a connected database shows, filled from its directory.
        TcxTreeListNode* database = Tree->Items(0);
        Local = AddExplorerNode(Tree, database, "Local Scripts", nkLocalScriptsFolder,
                                TExplorerObject::CreateForNode(db, nkLocalScriptsFolder, Root));
        FillScriptsFolder(Tree, Root, Local, 170, db);
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so the explorer that may call them goes first, and the
        // old hooks return before the fixture ends.
        Explorer.reset();
        ExplorerScriptHooks() = Hooks;
        ExplorerTest::TearDown();
    }
    // First direct child with this caption, or null. The parent itself must not be null.
    TcxTreeListNode* Child(TcxTreeListNode* parent, const QString& caption)
    {
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Items(i)->Texts(0) == caption)
                return parent->Items(i);
        return nullptr;
    }

    TExplorerScriptHooks Hooks;
    QTemporaryDir Dir;
    QString Root;
    std::unique_ptr<TfmDBExplorer> Explorer;
    TcxTreeList* Tree = nullptr;
    TcxTreeListNode* Local = nullptr;
    // NameAnswers and KeptOpen are filled by a test beforehand; the other three record what the
    // explorer asked for, opened and closed.
    QStringList NameAnswers, Proposed, Opened, Closed, KeptOpen;
};

TEST_F(ExplorerScriptsTest, NewScriptCreatesTheFileItsNodeAndOpensIt)
{
    // Exists on disk only and has no node. The proposal Script1 therefore shows that names are
    // checked against the directory and not the tree.
    Touch(Root + "/Script.sql");
    // The first answer creates the file and the second runs into it. The third request finds no
    // answer left and counts as cancelled.
    NameAnswers << "Script1" << "Script1";
    Explorer->SelectNode(Child(Local, "top.sql"));
    // A script node puts the new one beside it.
    EXPECT_EQ(Explorer->CreateScriptAt(Explorer->ScriptCommandNode(1)), Root + "/Script1.sql");
    EXPECT_EQ(Proposed, QStringList{"Script1"});
    EXPECT_TRUE(QFileInfo(Root + "/Script1.sql").isFile());
    TcxTreeListNode* added = Child(Local, "Script1.sql");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(NodeKind(added), nkLocalScript);
    EXPECT_EQ(NodePayload(added)->Name, Root + "/Script1.sql");
    EXPECT_EQ(Tree->FocusedNode(), added);
    EXPECT_EQ(Opened, QStringList{Root + "/Script1.sql"});
    // After the folder, before top.sql.
    EXPECT_EQ(added->Index(), 1);

    // The second time the file exists: the error box, nothing added.
    Explorer->aCreateScript->trigger();
    EXPECT_EQ(BoxErrors, QStringList{"Script with the same name already exists!"});
    // Folder, Script1.sql and top.sql: the refused attempt left no node behind.
    EXPECT_EQ(Local->Count(), 3);
    // Cancel ends it.
    Explorer->aCreateScript->trigger();
    EXPECT_EQ(Opened.size(), 1);
}

TEST_F(ExplorerScriptsTest, NewScriptFolderAddsAFolderNode)
{
    NameAnswers << "Archive";
    Explorer->SelectNode(Child(Local, "Folder"));
    // A focused folder takes the new folder inside itself, whereas a focused script gets the new
    // one beside it.
    EXPECT_EQ(Explorer->CreateScriptFolderAt(Tree->FocusedNode()), Root + "/Folder/Archive/");
    EXPECT_TRUE(QFileInfo(Root + "/Folder/Archive").isDir());
    TcxTreeListNode* folder = Child(Child(Local, "Folder"), "Archive");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(NodeKind(folder), nkLocalScriptsFolder);
    // Folders come before files, so it stands ahead of inner.sql.
    EXPECT_EQ(folder->Index(), 0);
}

TEST_F(ExplorerScriptsTest, DropKeepsAScriptWhoseWindowStaysOpen)
{
    const QString top = Root + "/top.sql";
    KeptOpen << top;
    Answer = true;
    Explorer->SelectNode(Child(Local, "top.sql"));
    Explorer->DropScriptsAtFocus();
    EXPECT_EQ(Questions, QStringList{"Are you sure you wish to delete script '" + top + "'?"});
    EXPECT_TRUE(QFileInfo::exists(top));
    EXPECT_NE(Child(Local, "top.sql"), nullptr);

    KeptOpen.clear();
    // No new selection is needed: the refused drop left both the node and the focus in place.
    Explorer->DropScriptsAtFocus();
    EXPECT_FALSE(QFileInfo::exists(top));
    EXPECT_EQ(Child(Local, "top.sql"), nullptr);
}

TEST_F(ExplorerScriptsTest, DropFolderAsksThenDeletesFolderAndNode)
{
    TcxTreeListNode* folder = Child(Local, "Folder");
    Answer = false;
    EXPECT_FALSE(Explorer->DeleteScriptFolder(folder, true, true));
    EXPECT_TRUE(QFileInfo(Root + "/Folder").isDir());
    Answer = true;
    // The open window belongs to a file inside the folder, and that alone keeps the whole folder,
    // even though the question was answered with yes.
    KeptOpen << Root + "/Folder/inner.sql";
    EXPECT_FALSE(Explorer->DeleteScriptFolder(folder, true, true));
    EXPECT_TRUE(QFileInfo(Root + "/Folder/inner.sql").isFile());
    KeptOpen.clear();
    // The node pointer is still good here because both failed attempts left the node in the tree.
    EXPECT_TRUE(Explorer->DeleteScriptFolder(folder, true, true));
    EXPECT_FALSE(QFileInfo::exists(Root + "/Folder"));
    EXPECT_EQ(Child(Local, "Folder"), nullptr);
    EXPECT_EQ(Questions.last(), "Are you sure you wish to delete script folder '" + Root + "/Folder/'?");
}

TEST_F(ExplorerScriptsTest, AScriptFolderNodeTakesAnotherDirectory)
{
    const QString other = Dir.filePath("other");
    QDir().mkpath(other + "/Sub");
    Touch(other + "/one.sql");
    const struct {
        const char* Name;
        QString Path;
        bool Loaded;
        QStringList Children;
    } cases[] = {
        {"an empty path", QString(), false, {"Folder", "top.sql"}},
        {"a missing directory", Dir.filePath("missing"), false, {"Folder", "top.sql"}},
        {"an existing directory", other, true, {"Sub", "one.sql"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Explorer->SetScriptFolder(Local, c.Path, nkLocalScript), c.Loaded);
        EXPECT_EQ(Captions(Tree, Local), c.Children);
    }
    EXPECT_EQ(NodePayload(Local)->Name, other);
    EXPECT_EQ(NodePayload(Local)->ParentKind, 0);
    // A script's payload holds its full path, so it must follow the new directory while the
    // caption is just the file name.
    EXPECT_EQ(NodePayload(Child(Local, "one.sql"))->Name, other + "/one.sql");
}

} // namespace
