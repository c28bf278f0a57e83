/*
 * Opens child windows through a TChildHost, registers them with a TWindowsManager and checks
 * buttons, activation order, tiling, group closing, lookup, stored layouts and quick saving. The
 * fixture runs its tests twice, once with an MDI area and once with free windows, so most
 * expectations hold for both styles. Settings and registry are set up anew for each test and must
 * outlive the windows, which decides the order in SetUp() and TearDown(). The window switcher, the
 * name and caption helpers and the taskbar functions are tested apart from the fixture.
 */
#include "shell/BaseChildF.h"
#include "shell/ImagesDm.h"
#include "shell/SelectWndF.h"
#include "shell/TaskbarList.h"

#include "tests/shell/helpers/TempRegistry.h"
#include "metamodel/core/MetaDatabases.h"
#include "settings/IBOptions.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A child window with settable answers.
class TTestChild : public TfmBaseChild {
public:
    explicit TTestChild(QWidget* parent = nullptr) : TfmBaseChild(parent) {}

    int Kind = 1;
    // Makes FormCloseQuery() say no. TearDown() resets it, so a test may leave windows in this
    // state.
    bool Refuse = false;
    bool CloseWithOthers = true;
    QString Section = QStringLiteral("TestWindow");
    QStringList Text;
    QStringList Description;
    QStringList LoadedText;
    QStringList LoadedDescription;
    // Keeps the databases in the order they were set, null included, so a test can see that a
    // window was detached even if it refused to close.
    QList<TMetaDatabase*> DatabaseHistory;
    int Changes = 0;
    QString LastChanged;

    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return Kind; }
    bool CanCloseWithOthers() const override { return CloseWithOthers; }
    bool FormCloseQuery() override { return !Refuse; }
    // Stored placements are not applied by themselves; a test calls RestoreLayout() when it wants
    // one.
    bool AutoRestoreLayout() const override { return false; }
    // Ignores its argument. Windows with the same Section share one stored layout, and a test
    // changes Section to separate them.
    QString GetStorageSection(int) const override { return Section; }
    void SetDatabase(TMetaDatabase* database) override
    {
        DatabaseHistory.append(database);
        TfmBaseChild::SetDatabase(database);
    }
    bool AskQuickLoad() override { return true; }
    // Agrees to save even an empty text, whereas the description below is offered only when it has
    // lines.
    bool GetQuickSaveText(QStringList& lines) override
    {
        lines = Text;
        return true;
    }
    bool SaveQuickDescription(QStringList& lines) override
    {
        lines = Description;
        return !Description.isEmpty();
    }
    void QuickLoadText(const QStringList& lines) override { LoadedText = lines; }
    void QuickLoadDescription(const QStringList& lines) override { LoadedDescription = lines; }
    // Notes the name and counts the call, which is enough to tell who received a broadcast.
    void ObjectChanged(const QString& objectName, const QString&, int32_t, int32_t, QObject*,
                       const QString&) override
    {
        ++Changes;
        LastChanged = objectName;
    }
};

// A main window with an MDI area or none, its child host and the window manager.
class ChildWindows : public test::TempRegistryTest, public ::testing::WithParamInterface<bool> {
protected:
    // The registry comes first, then the settings, then the windows that read them. The state and
    // zoom options are set to fixed values so the expected bounds do not depend on defaults.
    void SetUp() override
    {
        test::TempRegistryTest::SetUp();
        CreateAppSettings();
        GetAppSettings()->GetWindows()->MDIChildState = TBaseWindows::wsNormal;
        GetAppSettings()->GetWindows()->ZoomOptions = TBaseWindows::zooFullScreen;
        Main = std::make_unique<QWidget>();
        Main->resize(1000, 700);
        // Stays null for the free style; this pointer is the sole difference between the two runs.
        QMdiArea* area = nullptr;
        if (GetParam()) {
            area = new QMdiArea(Main.get());
            area->resize(1000, 700);
        }
        Host = new TChildHost(Main.get(), area);
        Manager = new TWindowsManager(Main.get(), Host);
        Main->show();
    }
    void TearDown() override
    {
        // Works on a copy because closing removes windows from the manager's own list.
        for (TfmBaseChild* w : Manager->GetWindowsCopy()) {
            // A refusing window would survive close(). The cast requires that a fixture test adds
            // nothing but TTestChild windows or classes derived from it.
            static_cast<TTestChild*>(w)->Refuse = false;
            w->close();
        }
        QCoreApplication::processEvents();
        delete Manager;
        Main.reset();
        // Destroys windows that are still waiting for deletion while the settings exist;
        // FreeAppSettings() must stay after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeAppSettings();
        test::TempRegistryTest::TearDown();
    }

    // Shows the window before handing it to the manager, and the newest window ends up active. The
    // database is set once and only if given, so DatabaseHistory starts with one entry or none.
    TTestChild* Open(const QString& caption, int kind = 1, TMetaDatabase* database = nullptr)
    {
        auto* w = CreateForm<TTestChild>();
        w->Kind = kind;
        w->SetCaption(caption);
        if (database)
            w->SetDatabase(database);
        Host->ShowChild(w);
        Manager->AddWindow(w);
        return w;
    }

    test::TFakeServerKindScope Kind;
    std::unique_ptr<QWidget> Main;
    TChildHost* Host = nullptr;
    TWindowsManager* Manager = nullptr;
};

TEST_P(ChildWindows, ButtonsFollowWindowsAndShortenLongCaptions)
{
    const QString c32(32, QLatin1Char('a'));
    const QString c33 = QString(33, QLatin1Char('b'));
    TTestChild* a = Open(c32);
    TTestChild* b = Open(c33);
    ASSERT_EQ(Manager->GetCount(), 2);
    EXPECT_EQ(Manager->Button(0)->text(), c32);
    // The limit is 32 characters: 32 stay as they are, while 33 are cut to 29 plus three dots,
    // which is 32 again. The full caption remains in the tooltip.
    EXPECT_EQ(Manager->Button(1)->text(), QString(29, QLatin1Char('b')) + "...");
    EXPECT_EQ(Manager->Button(1)->toolTip(), c33);
    EXPECT_TRUE(Manager->Button(1)->isChecked());
    EXPECT_EQ(Manager->ActiveWindow(), b);
    // A frame exists in the MDI style only; a free window has none.
    EXPECT_EQ(a->MdiSubWindow() != nullptr, GetParam());
    b->SetCaption("renamed");
    EXPECT_EQ(Manager->Button(1)->text(), "renamed");
    b->close();
    // Lets the closing finish before the manager's count and buttons are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Manager->GetCount(), 1);
    EXPECT_EQ(Manager->Buttons().size(), 1);
}

// A tool window that titles itself and never reaches the manager's button update.
class TSelfTitledChild : public TTestChild {
public:
    using TTestChild::TTestChild;
    // Gives a button text that differs from the window title set below, so the test can tell which
    // one the button uses.
    QString GetWindowText() const override { return QStringLiteral("Tool"); }
    // Replaces the base version, so no caption change reaches the manager; the text must then be
    // set by AddWindow() itself.
    void UpdateCaption() override { setWindowTitle(QStringLiteral("Tool - [x]")); }
};

TEST_P(ChildWindows, AButtonShowsItsWindowsTextFromTheStart)
{
    auto* w = CreateForm<TSelfTitledChild>();
    Host->ShowChild(w);
    Manager->AddWindow(w);
    ASSERT_EQ(Manager->GetCount(), 1);
    EXPECT_EQ(Manager->Button(0)->text(), "Tool");
    EXPECT_EQ(Manager->Button(0)->toolTip(), "Tool");
}

// Walks three windows in opening order with wrapping at both ends: from 2 forward to 0, back to 2,
// then to 1.
TEST_P(ChildWindows, CyclingAndClosingTheActiveWindow)
{
    TTestChild* w0 = Open("w0");
    TTestChild* w1 = Open("w1");
    TTestChild* w2 = Open("w2");
    EXPECT_EQ(Manager->GetActiveIndex(), 2);
    Manager->ActivateNext();
    EXPECT_EQ(Manager->ActiveWindow(), w0);
    Manager->ActivatePrevious();
    EXPECT_EQ(Manager->ActiveWindow(), w2);
    // This is the window that was active before, not the neighbour in the list, which would be w1.
    EXPECT_EQ(Manager->PreviousWindow(), w0);
    Manager->ActivatePrevious();
    EXPECT_EQ(Manager->ActiveWindow(), w1);
    // Closing the active window activates nothing; the next Ctrl+F6 starts at the first.
    w1->close();
    EXPECT_EQ(Manager->ActiveWindow(), nullptr);
    EXPECT_EQ(Manager->GetActiveIndex(), -1);
    Manager->ActivateNext();
    // With no active window the index is -1, so the next one is 0.
    EXPECT_EQ(Manager->ActiveWindow(), w0);
}

TEST_P(ChildWindows, TilingSkipsMinimizedWindows)
{
    TTestChild* m = Open("min");
    m->SetWindowStateValue(wsMinimized);
    EXPECT_EQ(m->WindowStateValue(), wsMinimized);
    TTestChild* w0 = Open("w0");
    // Opening another window must not bring the minimized one back.
    EXPECT_EQ(m->WindowStateValue(), wsMinimized);
    TTestChild* w1 = Open("w1");
    TTestChild* w2 = Open("w2");
    // Three of the four windows count, because the minimized one is left out; TileBounds() is
    // asked for the same number.
    EXPECT_EQ(Manager->GetVisibleCount(), 3);
    Manager->TileHorizontal();
    const QList<QRect> bounds = TileBounds(Manager->GetChildArea(), 3, true);
    EXPECT_EQ(w0->FrameBounds(), bounds[0]);
    EXPECT_EQ(w1->FrameBounds(), bounds[1]);
    EXPECT_EQ(w2->FrameBounds(), bounds[2]);
    // Horizontal tiles lie above each other, so each takes a third of the height, rounded down by
    // the integer division.
    EXPECT_EQ(bounds[0].height(), Manager->GetChildArea().height() / 3);
    EXPECT_EQ(m->WindowStateValue(), wsMinimized);
}

TEST_P(ChildWindows, GroupClosing)
{
    TManagerDatabase db1, db2;
    const QPointer<TTestChild> script = Open("script", 11, &db1);
    Open("other", 1, &db2);
    EXPECT_TRUE(Manager->CloseAllExcept(true, nullptr));
    EXPECT_EQ(Manager->GetCount(), 0);
    // The QPointer turns null only when the object is destroyed, so this proves more than the
    // empty list does.
    EXPECT_TRUE(script.isNull());

    // Windows of a database: a window that cannot close with others is detached, a refusal
    // stops the walk with false.
    TTestChild* a = Open("a", 1, &db1);
    TTestChild* kept = Open("kept", 1, &db1);
    kept->CloseWithOthers = false;
    TTestChild* refusing = Open("refusing", 1, &db1);
    refusing->Refuse = true;
    TTestChild* b = Open("b", 1, &db1);
    TTestChild* other = Open("other", 1, &db2);
    // The walk runs from the newest window back. It passes "other", which belongs to db2, closes b
    // and stops at the refusing window, so kept and a are not reached.
    EXPECT_FALSE(Manager->CloseWindowsOfDatabase(&db1, false));
    EXPECT_EQ(Manager->IndexOf(b), -1);
    EXPECT_GE(Manager->IndexOf(refusing), 0);
    EXPECT_GE(Manager->IndexOf(kept), 0);
    EXPECT_EQ(kept->GetDatabase(), &db1); // the walk stopped before it
    EXPECT_GE(Manager->IndexOf(a), 0);
    refusing->Refuse = false;
    // The second walk closes the former refuser and a, and detaches kept without closing it. That
    // leaves kept and other, two windows.
    EXPECT_TRUE(Manager->CloseWindowsOfDatabase(&db1, false));
    EXPECT_EQ(kept->GetDatabase(), nullptr);
    EXPECT_EQ(Manager->GetCount(), 2);
    EXPECT_GE(Manager->IndexOf(other), 0);
}

TEST_P(ChildWindows, CloseAllExceptDetachesScriptWindowsFirst)
{
    TManagerDatabase db;
    TTestChild* script = Open("script", 11, &db);
    QPointer<TTestChild> guard(script);
    script->Refuse = true; // keeps the object alive to look at
    EXPECT_FALSE(Manager->CloseAllExcept(true, nullptr));
    ASSERT_TRUE(guard);
    // The first entry is the database given to Open(), the second the null set by CloseAllExcept()
    // before it tried to close the window.
    ASSERT_EQ(script->DatabaseHistory.size(), 2);
    EXPECT_EQ(script->DatabaseHistory.last(), nullptr);
    // The flag must be down again even though the closing failed.
    EXPECT_FALSE(Manager->ClosingForDesktop);
}

TEST_P(ChildWindows, LimitOpenWindowsPassesOverARefusingWindow)
{
    GetAppSettings()->GetWindows()->EditorsRestricted = true;
    GetAppSettings()->GetWindows()->EditorsCount = 5;
    QList<TTestChild*> w;
    for (int i = 0; i < 7; ++i)
        w.append(Open(QStringLiteral("w%1").arg(i)));
    w[0]->Refuse = true;
    LimitOpenWindows();
    // Two of seven have to go. w0 is the oldest but refuses, so w1 and w2 are closed, and w3 moves
    // up to position 1.
    EXPECT_EQ(Manager->GetCount(), 5);
    EXPECT_EQ(Manager->GetWindow(0), w[0]);
    EXPECT_EQ(Manager->GetWindow(1), w[3]);
    // Everything refuses: the count stays above the limit and the call ends.
    for (TfmBaseChild* x : Manager->GetWindowsCopy())
        static_cast<TTestChild*>(x)->Refuse = true;
    Open("w7")->Refuse = true;
    LimitOpenWindows();
    // Five windows were left and w7 makes six. All of them refuse, so none is closed and the loop
    // must end by itself.
    EXPECT_EQ(Manager->GetCount(), 6);
}

TEST_P(ChildWindows, FindObjectWindowAndBroadcast)
{
    TManagerDatabase db1, db2;
    TTestChild* t = Open("t", 1, &db1);
    // Contains both a dot and a quote, so the lookups below show how quoted parts and doubled
    // quotes are treated.
    t->SetObjectName(QStringLiteral("OWNER.TAB\"X"));
    TTestChild* u = Open("u", 1, &db1);
    u->SetObjectName(QStringLiteral("A.B"));
    TTestChild* v = Open("v", 1, &db2);
    auto any = [](TfmBaseChild*) { return true; };
    // With parse on, outer quotes go and doubled ones become single before comparing, so "A"."B"
    // and "A.B" in quotes both find A.B. With parse off the name must match as written. The last
    // row has the right name but the wrong database.
    struct Case {
        QString name;
        bool parse;
        TMetaDatabase* db;
        TTestChild* expected;
    } cases[] = {
        {"\"OWNER\".\"TAB\"\"X\"", true, &db1, t},
        {"OWNER.TAB\"X", false, &db1, t},
        {"\"A.B\"", true, &db1, u},
        {"\"A\".\"B\"", true, &db1, u},
        {"\"A\".\"B\"", false, &db1, nullptr},
        {"A.B", true, &db2, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindObjectWindow(c.name, 1, c.db, c.parse, any), c.expected) << c.name.toStdString();
    EXPECT_EQ(FindObjectWindow("A.B", 2, &db1, true, any), nullptr);
    EXPECT_EQ(FindObjectWindow("A.B", 1, &db1, true), nullptr); // not database-bound windows

    // The sender t is left out, and a null database means no filter, so u and v each get one call.
    Manager->BroadcastObjectChange("X", {}, 1, -1, t, nullptr, {});
    EXPECT_EQ(t->Changes, 0);
    EXPECT_EQ(u->Changes, 1);
    EXPECT_EQ(v->Changes, 1);
    // Now limited to db2, so v hears of it and the count of u stays at 1.
    Manager->BroadcastObjectChange("Y", {}, 1, -1, nullptr, &db2, {});
    EXPECT_EQ(v->LastChanged, "Y");
    EXPECT_EQ(u->Changes, 1);
}

TEST_P(ChildWindows, ButtonsAndWindowsShowTheirKindsPicture)
{
    TdmImages images;
    TTestChild* table = Open("table", 1);
    TTestChild* none = Open("none", 45); // a kind without a picture of its own
    ASSERT_GE(table->GetImageIndex(), 0);
    EXPECT_EQ(none->GetImageIndex(), -1);
    // Fetched once and used to the end, so UpdateButtons() has to change the icons on the same
    // actions and not replace them.
    const QList<QAction*> buttons = Manager->Buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(buttons[0]->icon().isNull());
    EXPECT_TRUE(buttons[1]->icon().isNull());
    // Icons have no comparison of their own, so their pixels at one size are compared.
    const QImage expected = WindowImageIcon(table).pixmap(16).toImage();
    EXPECT_EQ(buttons[0]->icon().pixmap(16).toImage(), expected);
    table->SetWindowIcon();
    EXPECT_EQ(table->windowIcon().pixmap(16).toImage(), expected);

    // A change of kind follows on the next button update.
    none->Kind = 1;
    Manager->UpdateButtons();
    EXPECT_EQ(buttons[1]->icon().pixmap(16).toImage(), expected);
    table->Kind = 45;
    Manager->UpdateButtons();
    EXPECT_TRUE(buttons[0]->icon().isNull());
}

TEST_P(ChildWindows, LayoutIsStoredPerKindAndStyle)
{
    TTestChild* w = Open("w");
    w->SetWindowStateValue(wsNormal);
    const QRect bounds(20, 30, 300, 200);
    w->SetFrameBounds(bounds);
    w->SaveLayout();
    // Moved away after saving, so the old bounds can come back only from storage.
    w->SetFrameBounds(QRect(5, 5, 100, 100));
    w->RestoreLayout();
    EXPECT_EQ(w->FrameBounds(), bounds);

    // Reads and writes the same place as the window: the tools key of the server kind with the
    // section name of the window.
    TFormStorage storage(nullptr);
    storage.SetIniFileName(GetServerKind()->GetToolsKey());
    storage.SetIniSection("TestWindow");
    EXPECT_EQ(storage.ReadInteger("MDI", -1), GetParam() ? 1 : 0);

    // Another kind's section keeps its own placement (none: default bounds).
    TTestChild* x = Open("x", 2);
    x->Section = "OtherWindow";
    x->SetWindowStateValue(wsNormal);
    x->SetFrameBounds(QRect(1, 1, 50, 50));
    x->RestoreLayout();
    // Nothing is stored under "OtherWindow", so the window fills the child area instead of taking
    // the bounds of the first kind.
    EXPECT_EQ(x->FrameBounds(), Manager->GetChildArea());

    // A stored style that differs gives the default bounds; a rename does not move.
    storage.WriteInteger("MDI", GetParam() ? 0 : 1);
    w->SetFrameBounds(QRect(7, 7, 120, 120));
    w->RenameObject("renamed");
    EXPECT_EQ(w->FrameBounds(), QRect(7, 7, 120, 120));
    w->RestoreLayout();
    EXPECT_EQ(w->FrameBounds(), Manager->GetChildArea());
}

TEST_P(ChildWindows, BadWinStateIsIgnored)
{
    if (GetParam())
        GTEST_SKIP() << "the window state is stored for free windows only";
    TTestChild* w = Open("w");
    w->SetFrameBounds(QRect(40, 40, 300, 200));
    // Writes a complete valid layout first, so that the state is the one bad value in it.
    w->SaveLayout();
    TFormStorage storage(nullptr);
    storage.SetIniFileName(GetServerKind()->GetToolsKey());
    storage.SetIniSection("TestWindow");
    // Covers text that is no number, a number too high and a negative one; each must leave the
    // window normal.
    for (const QString& bad : {QStringLiteral("x"), QStringLiteral("7"), QStringLiteral("-1")}) {
        storage.WriteString("WinState", bad);
        w->RestoreLayout();
        EXPECT_EQ(w->WindowStateValue(), wsNormal) << bad.toStdString();
    }
}

TEST_P(ChildWindows, MaximizedMdiChildIsRemembered)
{
    if (!GetParam())
        GTEST_SKIP() << "MDI style only";
    // SetUp() has chosen the normal state, so it is changed before the window opens; a new child
    // takes its state from this setting.
    GetAppSettings()->GetWindows()->MDIChildState = TBaseWindows::wsMaximized;
    TTestChild* w = Open("first");
    EXPECT_EQ(w->WindowStateValue(), wsMaximized);
}

TEST_P(ChildWindows, QuickSaveStaysInsideItsFolder)
{
    QTemporaryDir docs;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedDocs = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(docs.path()));
    QStandardPaths::setTestModeEnabled(false);
    TManagerDatabase db;
    db.SetAlias("my/db:1");
    TTestChild* w = Open("w", 1, &db);
    const QString folder = w->QuickSaveFolder();
    // The slash and the colon in the alias would split or break the path, so both become
    // underscores. Only the end is compared, as the start depends on the user's documents folder.
    EXPECT_TRUE(folder.endsWith("/Dunmere/QuickSave/my_db_1/")) << folder.toStdString();

    // A folder of the test's own.
    QTemporaryDir root;
    db.QuickSaveDirectory = QFile::encodeName(root.filePath("qs"));
    // Slashes, colons and quotes become underscores, and so does a leading dot. In "../../evil"
    // the first dot and both slashes change, giving "_._.._evil"; the dots left over can no longer
    // lead out of the folder.
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {"../../evil", "_._.._evil"},
        {"a/b", "a_b"},
        {"c:d", "c_d"},
        {".hidden", "_hidden"},
        {"\"Q\".\"T\"", "_Q_._T_"},
    };
    for (const auto& c : cases) {
        w->SetObjectName(c.name);
        w->Text = QStringList{"select 1", "from rdb$database"};
        w->Description = QStringList{"about " + c.name};
        w->QuickSave();
        EXPECT_TRUE(QFile::exists(root.filePath("qs/" + c.file + ".sql"))) << c.name.toStdString();
        EXPECT_TRUE(QFile::exists(root.filePath("qs/" + c.file + ".description")));
        w->QuickLoad();
        // The text comes back line by line as it was saved, description included.
        EXPECT_EQ(w->LoadedText, w->Text);
        EXPECT_EQ(w->LoadedDescription, w->Description);
    }
    // Nothing may appear beside "qs" and no folder inside it, which would happen if a slash in a
    // name reached the file system.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"qs"});
    EXPECT_EQ(QDir(root.filePath("qs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});

    // An unwritable folder fails quietly; quick load keeps the text.
    {
        // A plain file stands where a folder would be needed, so creating "file/sub" fails
        // whatever rights the user has. The inner block closes it before it is used.
        QFile blocker(root.filePath("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    db.QuickSaveDirectory = QFile::encodeName(root.filePath("file/sub"));
    // A marker: it stays only if QuickLoad() does not hand over an empty text when there is no
    // file to read.
    w->LoadedText = {"kept"};
    EXPECT_NO_THROW(w->QuickSave());
    w->QuickLoad();
    EXPECT_EQ(w->LoadedText, QStringList{"kept"});
    // The environment belongs to the whole process, so the earlier value is put back, or the
    // variable removed if it was empty.
    if (savedDocs.isEmpty())
        qunsetenv("XDG_DOCUMENTS_DIR");
    else
        qputenv("XDG_DOCUMENTS_DIR", savedDocs);
}

// Runs the fixture once with true and once with false; the function names the runs "MDI" and
// "Free" in the test output.
INSTANTIATE_TEST_SUITE_P(Styles, ChildWindows, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "MDI" : "Free"; });

// A dot inside quotes is kept like one between them, and a doubled quote inside a name becomes
// one. Unquoted names pass unchanged.
TEST(NormalizeQualifiedName, Table)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\"OWN\".\"NAME\"", "OWN.NAME"},
        {"OWN.NAME", "OWN.NAME"},
        {"\"A.B\"", "A.B"},
        {"NAME", "NAME"},
        {"\"A\"\"B\"", "A\"B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeQualifiedName(c.in), c.out) << c.in;
}

TEST(WindowsManager, ShortenCaption)
{
    EXPECT_EQ(TWindowsManager::ShortenCaption(QString(32, 'x')).size(), 32);
    EXPECT_EQ(TWindowsManager::ShortenCaption(QString(33, 'x')), QString(29, 'x') + "...");
}

// The actions belong to the owner and the list holds bare pointers, so the owner must outlive the
// use of the list.
QList<QAction*> Bar(const QStringList& captions, QObject* owner)
{
    QList<QAction*> out;
    for (const QString& c : captions)
        out.append(new QAction(c, owner));
    return out;
}

TEST(WindowSwitcher, IndexRulesAndWidth)
{
    QObject owner;
    const QList<QAction*> bar = Bar({"one", "two", "three"}, &owner);
    {
        TfmSelectWnd w;
        ASSERT_TRUE(w.Prepare(2, bar, false));
        // Opening already moves one step from the given index: forward from 2 wraps to 0, and the
        // backward case below gives 1.
        EXPECT_EQ(w.SelectedIndex(), 0);
        EXPECT_EQ(w.width(), 150);
        // Three rows of 21 pixels and 4 more make 67; the width of 150 is the least used for short
        // captions.
        EXPECT_EQ(w.height(), 3 * 21 + 4);
    }
    {
        TfmSelectWnd w;
        ASSERT_TRUE(w.Prepare(2, bar, true));
        EXPECT_EQ(w.SelectedIndex(), 1);
        w.SelectPrevious();
        w.SelectPrevious();
        // From 1 back to 0, then around the start to the last entry, 2.
        EXPECT_EQ(w.SelectedIndex(), 2);
    }
    {
        const QString wide(60, QLatin1Char('W'));
        TfmSelectWnd w;
        ASSERT_TRUE(w.Prepare(0, Bar({wide}, &owner), false));
        // A caption wider than the minimum sets the width: its text width in the window's font
        // plus 28 pixels.
        EXPECT_EQ(w.width(), QFontMetrics(w.font()).horizontalAdvance(wide) + 28);
    }
    TfmSelectWnd empty;
    // An empty list returns -1 at once; waiting for a choice here would hang the test.
    EXPECT_EQ(empty.Execute(0, {}, false), -1);
    EXPECT_EQ(ShowWindowSwitcher(0, {}, false), -1);
}

TEST(WindowSwitcher, KeysMoveAndCtrlReleaseCloses)
{
    QObject owner;
    const QList<QAction*> bar = Bar({"one", "two", "three"}, &owner);
    TfmSelectWnd w;
    ASSERT_TRUE(w.Prepare(0, bar, false));
    w.show();
    // Builds the events directly, so the modifiers are exactly those given, whatever a real
    // keyboard would report.
    auto send = [&w](QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(type, key, mods);
        QApplication::sendEvent(&w, &e);
    };
    send(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    // Prepare() has moved from 0 to 1 and Tab goes on to 2. Releasing Tab neither moves nor
    // closes.
    EXPECT_EQ(w.SelectedIndex(), 2);
    send(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.SelectedIndex(), 1);
    // Shift released with Ctrl still held keeps the list open.
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_TRUE(w.isVisible());
    // The modifiers still contain Ctrl here, so it is the released key that must decide, not the
    // modifier state.
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(Taskbar, OperationsDoNothingAndTooltipsLoseTheFirstAmpersand)
{
    EXPECT_FALSE(HasTaskbarList());
    SetTaskbarProgress(5, 10);
    SetTaskbarProgressState(7);
    SetThumbBarButtons({}, nullptr);
    // An unknown state number falls back to no progress, while 3 is a known one.
    EXPECT_EQ(TaskbarStateOf(7), tpsNoProgress);
    EXPECT_EQ(TaskbarStateOf(3), tpsError);
    EXPECT_EQ(ThumbButtonTooltip("&Open"), "Open");
    // One ampersand is removed, so a doubled one leaves a single character and not none.
    EXPECT_EQ(ThumbButtonTooltip("A&&B"), "A&B");
}

} // namespace
