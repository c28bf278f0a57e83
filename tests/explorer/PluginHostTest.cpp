/*
 * Runs the plug-in manager, the routine table offered to plug-ins, the menu commands and the
 * plug-in dialog against small fixture libraries, and checks what the user and the registry would
 * see. The test class swaps the host's message, question and file boxes for recorders and gives
 * the fixture a log file through an environment variable, so a test compares lists of texts
 * instead of opening windows. A test usually registers a variant, places it in the menu tree, then
 * runs, saves or edits it. Reading the log also empties it, so a read made just before a step
 * discards the lines that came earlier.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/plugins/PluginManager.h"
#include "explorer/plugins/PluginsF.h"
#include "explorer/plugins/PluginsProcs.h"
#include "platform/PluginLibrary.h"
#include "platform/Registry.h"
#include "widgets/bars/BarManager.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstring>
#include <thread>

using namespace harlock;
using namespace harlock::test;

namespace {

// The directory is a macro holding a string literal, which the compiler joins to the text after
// it; only the variant is filled in at run time. Fixture("plain") therefore ends in
// /plugin_fixture_plain.so.
QString Fixture(const char* variant)
{
    return QStringLiteral(HARLOCK_PLUGIN_FIXTURE_DIR "/plugin_fixture_%1.so").arg(QLatin1String(variant));
}

// The manager over the test's private store, with the fixture's call log and the host's
// boxes recorded.
class PluginHostTest : public ExplorerTest {
protected:
    // PluginDialogs() hands out one shared set of callbacks, so the old set is copied before the
    // first one is replaced. The new callbacks capture this test object and must not outlive it,
    // which is why TearDown puts the copy back.
    void SetUp() override
    {
        ExplorerTest::SetUp();
        FSavedDialogs = PluginDialogs();
        PluginDialogs().Error = [this](const QString& text) { PluginErrors << text; };
        PluginDialogs().Information = [this](const QString& text) { PluginInfos << text; };
        PluginDialogs().Confirm = [this](const QString& text) {
            Questions << text;
            return Answer;
        };
        // No file box opens: the filter asked for is recorded and the test's prepared list is
        // returned as if the user had picked those files.
        PluginDialogs().OpenFiles = [this](QWidget*, const QString&, const QString& filter) {
            Filters << filter;
            return Chosen;
        };
        LogPath = Dir.filePath(QStringLiteral("calls.log"));
        // The fixture learns its log path from the environment, so the variable has to be set
        // before a test loads a library.
        qputenv("HARLOCK_PLUGIN_FIXTURE_LOG", LogPath.toLocal8Bit());
        Manager = std::make_unique<TIBPluginManager>();
        Manager->SetRegistryKey(Server.GetPluginsKey());
    }
    // The manager goes first, while the recorders and the log variable are still in place for
    // whatever its destruction causes. The objects plug-ins made through the host go next, and the
    // saved dialogs come back before the base class tears down. The mode variable is cleared here
    // too, so a test that sets it cannot change how the fixture behaves in the next one.
    void TearDown() override
    {
        Manager.reset();
        FreePluginHostObjects();
        qunsetenv("HARLOCK_PLUGIN_FIXTURE_LOG");
        qunsetenv("HARLOCK_PLUGIN_FIXTURE_MODE");
        PluginDialogs() = FSavedDialogs;
        ExplorerTest::TearDown();
    }
    // The fixture's log lines since the last call, without the plug-in's name.
    QStringList TakeLog()
    {
        // The whole file is read and then deleted, so the next call returns only lines written in
        // between. If nothing was logged the file does not exist and the list is empty. The text
        // up to the first ": " is dropped and later ones are kept, so "name: load" becomes "load".
        QFile file(LogPath);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line).section(QStringLiteral(": "), 1);
        file.remove();
        return lines;
    }
    // The new entry is taken from the end of the list, since registration appends. The menu path
    // is set only afterwards and nothing is put in the menu tree here: a test that needs the leaf
    // calls AddToMenuTree itself. A refused library gives null.
    TIBPluginRegistration* Register(const char* variant, const QByteArray& menuPath = {})
    {
        if (!Manager->RegisterLibrary(Fixture(variant)))
            return nullptr;
        TIBPluginRegistration* r = Manager->Item(Manager->Count() - 1);
        r->MenuPath = menuPath;
        return r;
    }
    // The menu tree as text: folders as caption{...}, leaves by caption.
    static QString Shape(const TIBPluginTree& level)
    {
        // Children are joined by one space and folders recurse. A folder with an empty caption
        // shows as a bare pair of braces and an empty folder as "Tools{}", so both stay visible in
        // the expected texts.
        QStringList parts;
        for (int i = 0; i < level.Count(); ++i) {
            const TIBPluginTreeItem* item = level.Child(i);
            parts << (item->IsFolder ? QString::fromUtf8(item->Caption) + QLatin1Char('{') + Shape(*item) + QLatin1Char('}')
                                     : QString::fromUtf8(item->Caption));
        }
        return parts.join(QLatin1Char(' '));
    }

    // The test framework builds a new object for each test, so every test has its own directory,
    // removed with its contents when the object is destroyed.
    QTemporaryDir Dir;
    QString LogPath;
    std::unique_ptr<TIBPluginManager> Manager;
    QStringList PluginErrors;
    QStringList PluginInfos;
    QStringList Filters;
    QStringList Chosen;

private:
    TPluginDialogs FSavedDialogs;
};

TEST_F(PluginHostTest, RegisteringChecksTheLibraryAndCopiesItsInformation)
{
    // A path with no file is refused without a box, while a file that exists but is no library is
    // refused with one. The two must stay distinct cases.
    QFile junk(Dir.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    const QString notPlugin = QStringLiteral("This library is not Dunmere Plugin!");
    struct Case {
        QString path;
        bool registered;
        QString error; // the start of the one error box; empty: none
    } cases[] = {
        {Dir.filePath(QStringLiteral("missing.so")), false, {}},
        {junk.fileName(), false, QStringLiteral("Unable to load plugin!")},
        {Fixture("nooptions"), false, notPlugin},
        {Fixture("oldabi"), false, notPlugin},
        {Fixture("plain"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PluginErrors.clear();
        // The count is taken anew for each case, so a refusal is shown to leave the list as it was
        // and a success to add exactly one entry.
        const int before = Manager->Count();
        EXPECT_EQ(Manager->RegisterLibrary(c.path), c.registered);
        EXPECT_EQ(Manager->Count(), before + (c.registered ? 1 : 0));
        if (c.error.isEmpty()) {
            EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(PluginErrors.size(), 1);
            EXPECT_TRUE(PluginErrors[0].startsWith(c.error)) << PluginErrors[0].toStdString();
        }
    }
    // Registering loads and frees the library again.
    const QStringList log = TakeLog();
    // Two of the five cases never reach plug-in code. The other three are loaded to be asked about
    // themselves, and two of those are then refused, so the equal unload count shows that the
    // refusal path frees the library as well.
    EXPECT_EQ(log.count(QStringLiteral("load")), 3) << "nooptions, oldabi and plain";
    EXPECT_EQ(log.count(QStringLiteral("unload")), 3);

    struct Stored {
        const char* variant;
        bool commonTool;
        bool unload;
        int editors;
    } stored[] = {
        {"plain", true, true, TIBPluginRegistration::oeNone},
        // A tab plug-in is never a common tool and stays loaded; an empty set means the main window.
        {"tab", false, false, TIBPluginRegistration::oeNone},
        {"keep", true, false, TIBPluginRegistration::oeTable | TIBPluginRegistration::oeView},
    };
    // The plain entry from the loop above is dropped so that the second table starts from an empty
    // list.
    Manager->RemoveAll();
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.variant);
        TIBPluginRegistration* r = Register(s.variant);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->PathTo, Fixture(s.variant).toUtf8());
        EXPECT_EQ(r->IsCommonTool, s.commonTool);
        EXPECT_EQ(r->UnloadAfterExecute, s.unload);
        EXPECT_EQ(int(r->PluginObjectEditors), s.editors);
        EXPECT_EQ(r->MenuCaption, QByteArray("&Fixture Run"));
        EXPECT_EQ(r->Description, QStringLiteral("Writes the databases and the rows of a query"));
        EXPECT_TRUE(r->Active);
        EXPECT_TRUE(r->HasOptions);
        // This holds for "tab" and "keep" too, although their UnloadAfterExecute is false: that
        // flag governs what happens after a run, not after registration.
        EXPECT_FALSE(r->Library);
    }
}

TEST_F(PluginHostTest, FilesCutShortForeignOrOpenToOthersAreRefusedBeforeLoading)
{
    // The loader maps what a file's headers describe: a file cut short killed the program
    // with SIGBUS inside it. Each copy is refused with its reason and never loaded.
    QFile original(Fixture("plain"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    // The cuts and patches below need a file comfortably larger than its headers; otherwise a case
    // could be refused for a reason other than the one it is meant to show.
    ASSERT_GT(bytes.size(), 4096);
    // Overwrites two bytes in a private copy: data() detaches it from the shared original, and
    // memcpy avoids an unaligned write. In the ELF header the file type sits at offset 16 and the
    // machine at offset 18, so patched(16, 2) changes the type and nothing else.
    const auto patched = [&](qsizetype at, uint16_t value) {
        QByteArray copy = bytes;
        std::memcpy(copy.data() + at, &value, 2);
        return copy;
    };
    const QFileDevice::Permissions mine = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther;
    // Each case breaks one thing. The first 64 bytes are exactly a 64-bit ELF header, so
    // "header_only" keeps a valid header whose program headers lie past the end. Dropping the last
    // 64 bytes, the size of one section header, cuts into the section table at the end of the
    // file. "open_to_all" has the same bytes as "whole", so only its permissions can cause the
    // refusal.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QFileDevice::Permissions Permissions;
        const char* Reason; // empty: registered
    } cases[] = {
        {"half.so", bytes.left(bytes.size() / 2), mine, "not a complete shared library"},
        {"no_section_table.so", bytes.left(bytes.size() - 64), mine, "section table lies outside the file"},
        {"header_only.so", bytes.left(64), mine, "program headers lie outside the file"},
        {"other_machine.so", patched(18, 183), mine, "made for another kind of computer"}, // EM_AARCH64
        {"executable.so", patched(16, 2), mine, "it is no shared object"},                 // ET_EXEC
        {"open_to_all.so", bytes, mine | QFileDevice::WriteOther, "may be changed by any user"},
        {"whole.so", bytes, mine, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QString::fromLatin1(c.Name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        ASSERT_TRUE(file.setPermissions(c.Permissions));
        PluginErrors.clear();
        // Empties the log so that the check for "load" below sees this case alone.
        TakeLog();
        const bool registered = Manager->RegisterLibrary(path);
        // An empty reason starts with the terminating zero, so !*c.Reason is true for exactly the
        // case that should be registered.
        EXPECT_EQ(registered, !*c.Reason);
        if (*c.Reason) {
            ASSERT_EQ(PluginErrors.size(), 1);
            EXPECT_TRUE(PluginErrors[0].startsWith(QStringLiteral("Unable to load plugin!")));
            EXPECT_TRUE(PluginErrors[0].contains(QLatin1String(c.Reason))) << PluginErrors[0].toStdString();
            EXPECT_FALSE(TakeLog().contains(QStringLiteral("load")));
            // CheckFile returns the reason as text and an empty text for an acceptable file.
            // Calling it directly shows that it agrees with what registration decided.
            EXPECT_FALSE(TPluginLibrary::CheckFile(path).isEmpty());
        } else {
            EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(u'|').toStdString();
            EXPECT_TRUE(TPluginLibrary::CheckFile(path).isEmpty());
        }
    }
    EXPECT_FALSE(TPluginLibrary::CheckFile(Dir.filePath(QStringLiteral("missing.so"))).isEmpty());

    // A registered library cut short afterwards: the run refuses it and says why.
    const QString whole = Dir.filePath(QStringLiteral("whole.so"));
    // "whole.so" was the only case accepted, so it is the last entry of the list. Opening for both
    // reading and writing keeps the contents, and resize then cuts the file to a third. The file
    // is checked again at the run, so having passed at registration is not enough.
    QFile cut(whole);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(bytes.size() / 3));
    cut.close();
    PluginErrors.clear();
    TakeLog();
    QWidget owner;
    EXPECT_FALSE(Manager->Execute(&owner, -1, {}, Manager->Count() - 1));
    ASSERT_EQ(PluginErrors.size(), 1);
    EXPECT_TRUE(PluginErrors[0].startsWith(QStringLiteral("Unable to load plugin!")));
    EXPECT_TRUE(PluginErrors[0].contains(QStringLiteral("not a complete shared library"))) << PluginErrors[0].toStdString();
    EXPECT_FALSE(TakeLog().contains(QStringLiteral("load")));
}

TEST_F(PluginHostTest, TheListIsStoredInTheDesignedLayoutAndReadBack)
{
    TIBPluginRegistration* plain = Register("plain", "Tools\\Data");
    ASSERT_NE(plain, nullptr);
    // The shortcut is stored as one integer, here 0x4000 | 0x52 = 0x4052, and must come back
    // unchanged.
    plain->MenuShortCut = 0x4000 | 'R';
    ASSERT_NE(Register("keep"), nullptr);
    Manager->SaveList();

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Server.GetPluginsKey() + QStringLiteral("\\Items\\Item0"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("PathTo")), Fixture("plain"));
    // Flags are stored as the words "True" and "False", not as numbers, so the test compares
    // strings.
    EXPECT_EQ(reg.ReadString(QStringLiteral("IsCommonTool")), QStringLiteral("True"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DeleteOnRestart")), QStringLiteral("False"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("MenuPath")), QStringLiteral("Tools\\Data"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("MenuShortCut")), 0x4000 | 'R');
    // The set of editors is a subkey with one 0 or 1 value per member. An empty set is written as
    // oeNone = 1 with oeTable = 0, and a member that is not in the set still has its value.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("PluginObjectEditors"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("oeNone")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("oeTable")), 0);
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("oeBlobFilter")));
    reg.CloseKey();

    // A smaller list leaves no stale item behind.
    Manager->RemoveRegistration(1); // keep: marked only
    Manager->RemoveRegistration(0);
    Manager->SaveList();
    EXPECT_FALSE(reg.KeyExists(Server.GetPluginsKey() + QStringLiteral("\\Items\\Item1")));

    // A second manager on the same key stands for the next program start: it knows only what
    // SaveList wrote.
    TIBPluginManager loaded;
    loaded.SetRegistryKey(Server.GetPluginsKey());
    loaded.LoadList();
    EXPECT_EQ(loaded.Count(), 0) << "the entry marked for deletion goes at the next start";
}

TEST_F(PluginHostTest, LoadListLoadsNoLibraryAndDeactivatesMissingFiles)
{
    const QString copy = Dir.filePath(QStringLiteral("copy.so"));
    ASSERT_TRUE(QFile::copy(Fixture("plain"), copy));
    ASSERT_TRUE(Manager->RegisterLibrary(copy));
    ASSERT_NE(Register("keep", "Tools"), nullptr);
    Manager->SaveList();
    // The file is removed after saving, so the stored entry points at nothing when the list is
    // read. The log is emptied next, because registering has already written load lines to it.
    ASSERT_TRUE(QFile::remove(copy));
    TakeLog();

    TIBPluginManager loaded;
    loaded.SetRegistryKey(Server.GetPluginsKey());
    loaded.LoadList();
    EXPECT_TRUE(TakeLog().isEmpty()) << "start-up loads no plug-in";
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_FALSE(loaded.Item(0)->Active) << "its file is gone";
    EXPECT_TRUE(loaded.Item(1)->Active);
    EXPECT_EQ(loaded.Item(1)->PluginObjectEditors,
              TIBPluginRegistration::oeTable | TIBPluginRegistration::oeView);
    // LoadList rebuilds the menu tree from the stored paths, and an inactive tool keeps its place
    // in it.
    EXPECT_EQ(Shape(loaded.MenuTree()), QStringLiteral("Fixture Plugin Tools{Fixture Keep}"));
}

TEST_F(PluginHostTest, MenuPathsBuildSharedFolders)
{
    // Paths are split at the backslash, written doubled in C++ source. "Tools\\Data" and
    // "Tools\\Data " share one folder because the trailing space is trimmed, giving Data{A F}. The
    // path with two backslashes in a row has an empty middle part, which becomes a folder without
    // a caption: {Data{C}}. An empty or blank path puts the tool at the top level, as with D and
    // E.
    struct Case {
        QByteArray path;
        QByteArray caption;
    } cases[] = {
        {"Tools\\Data", "A"},
        {"Tools", "B"},
        {"Tools\\\\Data", "C"},
        {"", "D"},
        {"  ", "E"},
        {"Tools\\Data ", "F"},
    };
    for (const Case& c : cases) {
        TIBPluginRegistration* r = Manager->Items()->Add();
        r->IsCommonTool = true;
        r->PluginName = c.caption;
        r->MenuPath = c.path;
        Manager->AddToMenuTree(r);
    }
    // IsCommonTool is left at its default here, and AddToMenuTree must then add nothing: G does
    // not appear in the expected text.
    TIBPluginRegistration* notCommon = Manager->Items()->Add();
    notCommon->PluginName = "G";
    Manager->AddToMenuTree(notCommon);
    EXPECT_EQ(Shape(Manager->MenuTree()), QStringLiteral("Tools{Data{A F} B {Data{C}}} D E"));

    const TIBPluginTree& tree = Manager->MenuTree();
    const TIBPluginTreeItem* tools = tree.Child(0);
    // GetMenuPath goes the other way, from a leaf up through its folders, and leaves out the
    // leaf's own caption. The folder without a caption must give back both backslashes, or C would
    // land in another folder after saving and loading.
    EXPECT_EQ(TIBPluginManager::GetMenuPath(tools->Child(0)->Child(0)), QByteArray("Tools\\Data"));
    EXPECT_EQ(TIBPluginManager::GetMenuPath(tools->Child(1)), QByteArray("Tools"));
    EXPECT_EQ(TIBPluginManager::GetMenuPath(tools->Child(2)->Child(0)->Child(0)), QByteArray("Tools\\\\Data"));
    EXPECT_EQ(TIBPluginManager::GetMenuPath(tree.Child(1)), QByteArray());
}

TEST_F(PluginHostTest, RemovingKeepsLoadedToolsUntilTheNextStart)
{
    TIBPluginRegistration* plain = Register("plain", "Tools");
    TIBPluginRegistration* keep = Register("keep");
    TIBPluginRegistration* tab = Register("tab");
    ASSERT_TRUE(plain && keep && tab);
    for (TIBPluginRegistration* r : {plain, keep})
        Manager->AddToMenuTree(r);
    // Neither tool was run here, yet both are only marked: the entries stay in the list until it
    // is next loaded. The plain tool below, which unloads after a run, is removed at once.
    Manager->RemoveRegistrationItem(keep);
    Manager->RemoveRegistrationItem(tab);
    EXPECT_EQ(Manager->Count(), 3);
    EXPECT_TRUE(keep->DeleteOnRestart);
    EXPECT_TRUE(tab->DeleteOnRestart);
    Manager->RemoveRegistrationItem(plain);
    ASSERT_EQ(Manager->Count(), 2);
    EXPECT_EQ(Shape(Manager->MenuTree()), QStringLiteral("Tools{} Fixture Keep")) << "its leaf went with it";
    Manager->SaveList();
    Manager->LoadList();
    EXPECT_EQ(Manager->Count(), 0);
}

TEST_F(PluginHostTest, RunsLoadAndFreeTheLibraryUnlessItStaysLoaded)
{
    // The log gives the exact order of calls. The second argument of Execute is printed before the
    // brackets and the object name inside them, so (2, "CUSTOMERS") reads "execute 2 [CUSTOMERS]".
    // Each of these two runs loads the library, asks for its information, executes and unloads
    // again.
    ASSERT_NE(Register("plain"), nullptr);
    TakeLog();
    QWidget owner;
    ASSERT_TRUE(Manager->Execute(&owner, -1, {}, 0));
    ASSERT_TRUE(Manager->Execute(&owner, 2, "CUSTOMERS", 0));
    EXPECT_EQ(TakeLog(), (QStringList{"load", "info", "execute -1 [] abi 2", "unload", "load", "info",
                                      "execute 2 [CUSTOMERS] abi 2", "unload"}));
    // Once the options have been opened, the library stays loaded even though the plain variant
    // normally unloads after a run. The two runs that follow add only execute lines, with no
    // second load or info and no unload.
    ASSERT_TRUE(Manager->ExecuteOptions(0));
    ASSERT_TRUE(Manager->Execute(&owner, -1, {}, 0));
    ASSERT_TRUE(Manager->Execute(&owner, -1, {}, 0));
    EXPECT_EQ(TakeLog(), (QStringList{"load", "info", "options", "execute -1 [] abi 2", "execute -1 [] abi 2"}));
    EXPECT_TRUE(PluginErrors.isEmpty());

    // A library that went away: the run says so and changes nothing else.
    const QString copy = Dir.filePath(QStringLiteral("gone.so"));
    ASSERT_TRUE(QFile::copy(Fixture("plain"), copy));
    ASSERT_TRUE(Manager->RegisterLibrary(copy));
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_FALSE(Manager->Execute(&owner, -1, {}, 1));
    ASSERT_EQ(PluginErrors.size(), 1);
    EXPECT_TRUE(PluginErrors[0].startsWith(QStringLiteral("Unable to load plugin!\n\n") + copy))
        << PluginErrors[0].toStdString();
    EXPECT_TRUE(PluginErrors[0].contains(QStringLiteral("cannot be opened"))) << PluginErrors[0].toStdString();
    EXPECT_EQ(Manager->Count(), 2);
    // An index past the end of the list makes the run fail with false.
    EXPECT_FALSE(Manager->Execute(&owner, -1, {}, 5));

    // A file that is no plug-in any more: the run refuses it and the tool becomes inactive.
    const QString swapped = Dir.filePath(QStringLiteral("swapped.so"));
    ASSERT_TRUE(QFile::copy(Fixture("plain"), swapped));
    ASSERT_TRUE(Manager->RegisterLibrary(swapped));
    // QFile::copy does not overwrite an existing file, so the old one is removed before the other
    // variant takes its path. The entry has index 2, after the plain tool and "gone.so".
    ASSERT_TRUE(QFile::remove(swapped));
    ASSERT_TRUE(QFile::copy(Fixture("nooptions"), swapped));
    PluginErrors.clear();
    EXPECT_FALSE(Manager->Execute(&owner, -1, {}, 2));
    EXPECT_EQ(PluginErrors, QStringList{QStringLiteral("This library is not Dunmere Plugin!")});
    EXPECT_FALSE(Manager->Item(2)->Active);
}

TEST_F(PluginHostTest, TheGlyphComesFromThePictureBesideTheLibrary)
{
    TImageList images(nullptr, QSize(16, 16));
    Manager->SetImages(&images);
    // The picture's name is the library's full name with ".png" added, here "pictured.so.png". It
    // has to exist before registration, because the image index is checked right after it.
    const QString copy = Dir.filePath(QStringLiteral("pictured.so"));
    ASSERT_TRUE(QFile::copy(Fixture("plain"), copy));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(copy + QStringLiteral(".png")));
    ASSERT_TRUE(Manager->RegisterLibrary(copy));
    ASSERT_TRUE(Manager->RegisterLibrary(Fixture("keep")));
    EXPECT_EQ(Manager->Item(0)->ImageIndex, images.Count() - 1);
    EXPECT_EQ(Manager->Item(1)->ImageIndex, -1) << "no picture, no glyph";
}

// Bars without an image list, as the main window's: the commands carry the picture themselves.
TEST_F(PluginHostTest, CommandsShowThePictureWithoutAnImageList)
{
    const QString copy = Dir.filePath(QStringLiteral("pictured.so"));
    ASSERT_TRUE(QFile::copy(Fixture("plain"), copy));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(copy + QStringLiteral(".png")));
    ASSERT_TRUE(Manager->RegisterLibrary(copy));
    Manager->AddToMenuTree(Manager->Item(0));
    QWidget window;
    TBarManager bars(&window);
    auto* dock = new TBarDockControl(&bars, &window, QStringLiteral("dcMain"), dsTop);
    TBar* bar = bars.AddBar(QStringLiteral("Plugins"), QStringLiteral("Plugins"), dock);
    auto* menu = bars.AddItem<TBarSubItem>(QStringLiteral("bbPlugins"));
    auto* options = bars.AddItem<TBarSubItem>(QStringLiteral("bbOptions"));
    // The return value counts tools, not links: this one tool gives 1 although it appears on both
    // the bar and the menu.
    ASSERT_EQ(Manager->BuildMainCommands(&bars, &window, bar, menu, options), 1);
    ASSERT_EQ(bar->ItemLinks().Count(), 1);
    ASSERT_EQ(menu->ItemLinks().Count(), 1);
    for (TBarItem* item : {bar->ItemLinks()[0].Item.data(), menu->ItemLinks()[0].Item.data()}) {
        ASSERT_NE(item, nullptr);
        // The picture is one colour and is asked for at its own size, so the pixel in the middle
        // shows whether it arrived, with no scaling or edge effects.
        const QImage shown = item->Glyph().pixmap(16, 16).toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));
    }
}

TEST_F(PluginHostTest, HostErrorsOfAPluginCallAreShownAfterTheCall)
{
    AddDatabase("first");
    ASSERT_NE(Register("plain"), nullptr);
    // The fixture reads its mode from the environment, so this is set before the run.
    qputenv("HARLOCK_PLUGIN_FIXTURE_MODE", "failcommit");
    QWidget owner;
    // The run itself succeeds: a failing host routine does not make Execute return false. Its
    // error is collected during the call and shown by the manager afterwards, which also empties
    // the collection, so taking the errors again yields nothing.
    EXPECT_TRUE(Manager->Execute(&owner, -1, {}, 0));
    ASSERT_EQ(PluginErrors.size(), 1) << "the commit of a transaction never started";
    EXPECT_TRUE(TakePluginHostErrors().isEmpty());
}

TEST_F(PluginHostTest, RoutinesAnswerBadArgumentsWithTheirFailureValue)
{
    // Both databases are known to the host but not connected, which is the state the failures
    // below depend on. Valid indexes are 0 and 1, so 2 is the first one past the end.
    AddDatabase("first");
    AddDatabase("second");
    const TPluginHostApi& host = PluginHostApi();
    EXPECT_EQ(host.AbiVersion, uint32_t(PLUGIN_ABI_VERSION));
    EXPECT_EQ(host.Size, uint32_t(sizeof(TPluginHostApi)));
    EXPECT_EQ(host.HostUnused1, nullptr);
    ASSERT_EQ(host.HostGetDatabaseCount(), 2);
    // The pointer is kept across the following calls on purpose: the text behind it lives in the
    // host, and the test watches whether a failed call or another routine changes it.
    const char* alias = host.HostGetDatabaseAlias(1);
    ASSERT_NE(alias, nullptr);
    EXPECT_STREQ(alias, "second");
    EXPECT_EQ(host.HostGetDatabaseAlias(-1), nullptr);
    EXPECT_EQ(host.HostGetDatabaseAlias(2), nullptr);
    EXPECT_STREQ(alias, "second") << "a failed call keeps the earlier text";
    EXPECT_STREQ(host.HostGetDatabaseName(0), "/data/first.fdb");
    EXPECT_STREQ(alias, "second") << "each routine has a buffer of its own";
    EXPECT_EQ(host.HostFormatObjectName(nullptr, 0), nullptr);
    EXPECT_EQ(host.HostFormatObjectName("x", 7), nullptr);

    // The count starts at 5 so that a 0 afterwards proves the routine wrote it even though it
    // failed. A plug-in that loops up to the count without testing the pointer then does nothing.
    int32_t count = 5;
    EXPECT_EQ(host.HostGetTables(0, &count), nullptr) << "not connected";
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_EQ(host.HostGetFields(0, "T", &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(host.HostConnectDatabase(9), 0);
    EXPECT_EQ(host.HostDisconnectDatabase(0), -1);
    EXPECT_FALSE(host.HostIsDatabaseConnected(-1));

    TPluginFieldInfo field{};
    TPluginTableInfo table{};
    TPluginValue value{};
    // The address of a plain integer serves as a handle that is not null but was never made by the
    // host, so a null test alone would not pass these checks.
    int bogus = 0;
    EXPECT_EQ(host.HostGetFieldInfo(nullptr, 0, &field), -1);
    EXPECT_EQ(host.HostGetFieldInfo(&bogus, 0, &field), -1);
    EXPECT_EQ(host.HostGetTableInfo(&bogus, 0, &table), -1);
    EXPECT_EQ(host.HostCreateTransaction(2, nullptr), nullptr);
    EXPECT_EQ(host.HostCreateTransaction(-1, nullptr), nullptr);
    EXPECT_EQ(host.HostCreateQuery(2, nullptr), nullptr);
    EXPECT_EQ(host.HostCreateQuery(0, &bogus), nullptr) << "not a transaction of the host";
    EXPECT_FALSE(host.HostGetFieldValue(&bogus, 0, &value));
    // A transaction and a query can be made while the database is not connected. The query was
    // never opened, so it has no row, reports its end at once, and gives no value by index or by
    // name.
    void* tr = host.HostCreateTransaction(0, nullptr);
    void* q = host.HostCreateQuery(0, tr);
    ASSERT_TRUE(tr && q);
    EXPECT_FALSE(host.HostGetFieldValue(q, 0, &value)) << "no row";
    EXPECT_FALSE(host.HostGetFieldValue(q, -1, &value));
    EXPECT_FALSE(host.HostGetFieldValueByName(q, "X", &value));
    EXPECT_TRUE(host.HostIsEof(q));
    EXPECT_EQ(host.HostNextRow(q), nullptr);
    // The transaction is freed before the query that was made with it, and the query must still be
    // freed properly afterwards. Freeing a null query is allowed too.
    host.HostFreeTransaction(tr);
    host.HostFreeQuery(q);
    host.HostFreeQuery(nullptr);
    host.HostShowErrorBox(nullptr);
    host.HostShowInfoBox(nullptr);
    EXPECT_TRUE(PluginErrors.isEmpty());
    EXPECT_TRUE(PluginInfos.isEmpty());
    host.HostShowInfoBox("Done");
    EXPECT_EQ(PluginInfos, QStringList{QStringLiteral("Done")});
    EXPECT_TRUE(TakePluginHostErrors().isEmpty());

    // Another thread is refused.
    int32_t fromWorker = -1;
    const char* workerAlias = reinterpret_cast<const char*>(1);
    std::thread worker([&] {
        fromWorker = host.HostGetDatabaseCount();
        workerAlias = host.HostGetDatabaseAlias(0);
    });
    worker.join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(workerAlias, nullptr);
}

TEST_F(PluginHostTest, MainCommandsFollowTheMenuTree)
{
    QWidget window;
    TBarManager bars(&window);
    auto* dock = new TBarDockControl(&bars, &window, QStringLiteral("dcMain"), dsTop);
    TBar* bar = bars.AddBar(QStringLiteral("Plugins"), QStringLiteral("Plugins"), dock);
    auto* menu = bars.AddItem<TBarSubItem>(QStringLiteral("bbPlugins"));
    auto* options = bars.AddItem<TBarSubItem>(QStringLiteral("bbOptions"));
    // The options menu already holds a command that is not the manager's, which must stay first in
    // it through the rebuilds.
    options->ItemLinks().Add(bars.AddItem<TBarButton>(QStringLiteral("bbOwnOption")));
    bars.AddItem<TBarButton>(QStringLiteral("IBplugin_1"));

    // With no tools registered the build must cope with an empty tree and add nothing to the menu
    // or the bar.
    EXPECT_EQ(Manager->BuildMainCommands(&bars, &window, bar, menu, options), 0);
    EXPECT_EQ(menu->ItemLinks().Count(), 0);
    EXPECT_EQ(bar->ItemLinks().Count(), 0);

    TIBPluginRegistration* plain = Register("plain", "Tools");
    TIBPluginRegistration* keep = Register("keep");
    ASSERT_TRUE(plain && keep);
    Manager->AddToMenuTree(plain);
    Manager->AddToMenuTree(keep);
    keep->Active = false;
    // The second pass repeats the build over the first one's result. The same counts in both
    // passes show that earlier commands are replaced rather than added to. The inactive tool
    // counts towards the 2 and appears in the menu, but not on the toolbar or among the options.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(Manager->BuildMainCommands(&bars, &window, bar, menu, options), 2);
        ASSERT_EQ(menu->ItemLinks().Count(), 2);
        auto* tools = qobject_cast<TBarSubItem*>(menu->ItemLinks()[0].Item.data());
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->Caption(), QStringLiteral("Tools"));
        ASSERT_EQ(tools->ItemLinks().Count(), 1);
        EXPECT_EQ(tools->ItemLinks()[0].Item->Caption(), QStringLiteral("&Fixture Run"));
        EXPECT_FALSE(menu->ItemLinks()[1].Item->Enabled()) << "an inactive tool shows disabled";
        // The toolbar has the active main-window tools; the options menu the active ones with options.
        ASSERT_EQ(bar->ItemLinks().Count(), 1);
        // The menu caption is "&Fixture Run"; the hint shows it without the ampersand that marks
        // the access key.
        EXPECT_EQ(bar->ItemLinks()[0].Item->Hint(), QStringLiteral("Fixture Run"));
        ASSERT_EQ(options->ItemLinks().Count(), 2);
        EXPECT_EQ(options->ItemLinks()[0].Item->objectName(), QStringLiteral("bbOwnOption"));
        EXPECT_TRUE(options->ItemLinks()[1].BeginGroup);
        EXPECT_NE(bars.ItemByName(QStringLiteral("IBplugin_1")), nullptr) << "a foreign item is kept";
    }
    TakeLog();
    auto* tools = qobject_cast<TBarSubItem*>(menu->ItemLinks()[0].Item.data());
    // Triggering the command goes through the same run as Execute with -1 and an empty object
    // name, as its log line shows.
    tools->ItemLinks()[0].Item->ItemAction()->trigger();
    EXPECT_EQ(TakeLog().filter(QStringLiteral("execute -1 []")).size(), 1);
    options->ItemLinks()[1].Item->ItemAction()->trigger();
    EXPECT_EQ(TakeLog().filter(QStringLiteral("options")).size(), 1);
    Manager->RemoveMenuItems(menu);
    Manager->RemoveToolbarButtons(bar);
    EXPECT_EQ(menu->ItemLinks().Count(), 0);
    EXPECT_EQ(bar->ItemLinks().Count(), 0);
}

// The dialog's tree below a node as text, as Shape does for the manager's tree.
QString TreeShape(const QTreeWidgetItem* node)
{
    // A dialog node has no folder flag, so the submenu glyph decides whether braces are written.
    // An empty submenu therefore still shows as "Submenu{}".
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        parts << (TfmPlugins::GlyphOf(child) == TfmPlugins::GlyphSubmenu
                      ? child->text(0) + QLatin1Char('{') + TreeShape(child) + QLatin1Char('}')
                      : child->text(0));
    }
    return parts.join(QLatin1Char(' '));
}

TEST_F(PluginHostTest, DialogAddsOnlyNewPluginsAndPlacesThem)
{
    TIBPluginRegistration* plain = Register("plain", "Tools");
    ASSERT_NE(plain, nullptr);
    Manager->AddToMenuTree(plain);
    TfmPlugins dialog(Manager.get());
    EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Tools{Fixture Plugin}"));
    // A plug-in node inside a submenu is selected: the new tool goes after it in that submenu.
    dialog.tvPlugins->setCurrentItem(dialog.RootNode->child(0)->child(0));
    // Three files, three outcomes: "plain" is already registered and is passed over without a box,
    // "nooptions" is refused with one, and "keep" is added. That leaves two entries and a single
    // error.
    Chosen = {Fixture("plain"), Fixture("nooptions"), Fixture("keep")};
    dialog.aAddExecute();
    EXPECT_EQ(Filters, QStringList{QStringLiteral("Dunmere Plugins (*.so);;Shared Libraries (*.so)")});
    EXPECT_EQ(Manager->Count(), 2);
    EXPECT_EQ(PluginErrors, QStringList{QStringLiteral("This library is not Dunmere Plugin!")});
    EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Tools{Fixture Plugin Fixture Keep}"));
    EXPECT_EQ(dialog.SelectedRegistration(), Manager->Item(1));
    EXPECT_EQ(dialog.laName->text(), QStringLiteral(" Fixture Keep"));

    // A tab plug-in goes to the tools for objects, and its page names its tab caption.
    Chosen = {Fixture("tab")};
    dialog.aAddExecute();
    EXPECT_EQ(dialog.pcPlugins->currentIndex(), 1);
    ASSERT_EQ(dialog.clbPlugins->count(), 1);
    EXPECT_EQ(dialog.clbPlugins->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.laMenuCaption->text(), QStringLiteral("Tab caption"));
    EXPECT_FALSE(dialog.hkMenu->isEnabled());
    EXPECT_TRUE(dialog.chBuildIn->isChecked());
    // Declining its removal keeps it active.
    Answer = false;
    dialog.clbPlugins->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dialog.clbPlugins->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(Manager->Item(2)->DeleteOnRestart);
    EXPECT_TRUE(Manager->Item(2)->Active);
}

TEST_F(PluginHostTest, DialogSubmenusAndOrderReachTheMenuOnlyWithOk)
{
    TIBPluginRegistration* a = Register("plain");
    TIBPluginRegistration* b = Register("keep", "Sub");
    ASSERT_TRUE(a && b);
    Manager->AddToMenuTree(a);
    Manager->AddToMenuTree(b);
    Manager->SaveList();
    {
        // The inner block destroys the first dialog before the second is built from the manager's
        // tree, so nothing of the cancelled edit can carry over.
        TfmPlugins dialog(Manager.get());
        EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Fixture Plugin Sub{Fixture Keep}"));
        QTreeWidgetItem* sub = dialog.RootNode->child(1);
        dialog.tvPlugins->setCurrentItem(sub);
        dialog.aAddMenuExecute();
        EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Fixture Plugin Sub{Fixture Keep Submenu{}}"));
        // Deleting a submenu moves its children, in order, to the end of its parent.
        dialog.tvPlugins->setCurrentItem(sub);
        dialog.UpdateActions();
        EXPECT_TRUE(dialog.aDeleteMenu->isEnabled());
        dialog.aDeleteMenuExecute();
        EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Fixture Plugin Fixture Keep Submenu{}"));
        dialog.reject();
    }
    // The dialog edits a tree of its own. After reject, neither the manager's tree nor the tool's
    // menu path shows the deleted submenu.
    EXPECT_EQ(Shape(Manager->MenuTree()), QStringLiteral("Fixture Plugin Sub{Fixture Keep}")) << "Cancel";
    EXPECT_EQ(b->MenuPath, QByteArray("Sub"));

    TfmPlugins dialog(Manager.get());
    // The plain tool moves down into the submenu, at its head.
    QTreeWidgetItem* node = dialog.RootNode->child(0);
    dialog.tvPlugins->setCurrentItem(node);
    dialog.UpdateActions();
    EXPECT_FALSE(dialog.aUp->isEnabled());
    // Traced through the expected texts, the tool first passes the submenu as a whole and stands
    // after it at the top level. Moving up from there takes it into the submenu, in front of the
    // tool already inside.
    dialog.aDownExecute();
    EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Sub{Fixture Keep} Fixture Plugin"));
    dialog.aUpExecute();
    EXPECT_EQ(TreeShape(dialog.RootNode), QStringLiteral("Sub{Fixture Plugin Fixture Keep}"));
    // Double-clicking the root or a submenu changes nothing; a tool toggles.
    dialog.ToggleNode(dialog.RootNode);
    dialog.ToggleNode(dialog.RootNode->child(0));
    // The node pointer taken before the moves is still used here, so moving must relocate the same
    // tree item and not build a new one.
    dialog.ToggleNode(node);
    EXPECT_FALSE(a->Active);
    EXPECT_EQ(TfmPlugins::GlyphOf(node), TfmPlugins::GlyphInactive);
    // Accepting carries the order, the menu paths and the active state over to the manager and
    // also writes them to the registry. The test never calls SaveList after this point, yet reads
    // the new values below.
    dialog.accept();
    EXPECT_EQ(Shape(Manager->MenuTree()), QStringLiteral("Sub{Fixture Plugin Fixture Keep}"));
    EXPECT_EQ(a->MenuPath, QByteArray("Sub"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Server.GetPluginsKey() + QStringLiteral("\\Items\\Item0"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("MenuPath")), QStringLiteral("Sub"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Active")), QStringLiteral("False"));
}

} // namespace
