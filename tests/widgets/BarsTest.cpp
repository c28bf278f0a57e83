/*
 * Exercises a bar manager with its bars, links, items and popup menus, mostly on a main form that
 * the fixture builds afresh for each test. A test changes the layout through the manager, then
 * looks at widget geometry, action lists or the keys that a save leaves in a registry file in a
 * temporary directory. Whole stores are compared by dumping them to text lines, so a value that is
 * lost, added or stored under another type shows up as a difference. The form is shown and its
 * events are processed before a fixture test starts, because geometry and visibility depend on it.
 */
#include "helpers/MainFormFixture.h"

#include "platform/Registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Every key and value under a path, as text lines.
void dump(TRegistry& reg, const QString& path, QStringList& out)
{
    // A path that can't be opened adds no lines, so a missing key dumps as an empty list.
    if (!reg.OpenKeyReadOnly(path))
        return;
    for (const QString& value : reg.GetValueNames()) {
        uint32_t type = 0;
        // The raw bytes and their type number are kept, so values that would read alike but are
        // stored differently still give different lines.
        const QByteArray data = reg.ReadRawData(value, &type);
        out << path + QLatin1Char('|') + value + QLatin1Char('=') + QString::number(type) + QLatin1Char(':') +
                   QString::fromLatin1(data.toHex());
    }
    // The names are collected before the recursion, because the nested calls open other keys on
    // this same registry object.
    const QStringList keys = reg.GetKeyNames();
    for (const QString& key : keys)
        dump(reg, path + QLatin1Char('\\') + key, out);
}

// The lines keep the order in which the registry lists its names, so comparing two dumps compares
// that order as well.
QStringList dumpStore(const QString& file, const QString& path)
{
    TRegistry reg(file);
    QStringList out;
    dump(reg, path, out);
    return out;
}

// Gives each test its own shown form and its own store file. TearDown() deletes only that one
// form, so a test that builds more forms has to delete them itself.
class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = BuildMainForm();
        f.Form->show();
        // Lets pending show and layout events run, since the tests compare real positions and
        // sizes.
        QCoreApplication::processEvents();
    }
    void TearDown() override { delete f.Form; }
    QString file() const { return dir.filePath(QStringLiteral("registry.sqlite")); }

    QTemporaryDir dir;
    MainFormFixture f;
    // Written without a leading backslash. The manager's calls take it as it is, while direct
    // registry access in the tests puts a backslash in front.
    const QString path = QStringLiteral("Software\\Tolv\\Harlock\\Forms\\MainForm\\Bars");
};

} // namespace

TEST_F(BarsTest, BuiltBarsDockInRowsAndShowTheirLinks)
{
    TBar* standard = f.Manager->BarByName(QStringLiteral("StandardBar"));
    TBar* tools = f.Manager->BarByName(QStringLiteral("ToolsBar"));
    ASSERT_TRUE(standard && tools);
    EXPECT_EQ(standard->DockControl(), f.Main);
    EXPECT_EQ(standard->DockingStyle(), dsTop);
    // Same row, ordered by position, never overlapping.
    EXPECT_EQ(standard->geometry().top(), tools->geometry().top());
    EXPECT_LE(standard->geometry().right(), tools->geometry().left());
    EXPECT_GT(f.Main->height(), 0);
    // QRect::bottom() is the last row inside the rectangle, so the dock starts exactly one row
    // below the menu, with no gap and no overlap.
    EXPECT_EQ(f.Menu->geometry().bottom() + 1, f.Main->geometry().top());
    // Separators only before group starts after the first shown link: 2 groups in StandardBar.
    int separators = 0;
    // isSeparator() adds 0 or 1, which makes the sum a count of separators.
    for (QAction* a : standard->actions())
        separators += a->isSeparator();
    EXPECT_EQ(separators, 2);
    // Hints carry the shortcut.
    auto* button = qobject_cast<QToolButton*>(standard->widgetForAction(f.Manager->ItemByName("bbRegisterDB")->LinkAction()));
    // The pointer is null when the action has no widget on this bar or the widget is of another
    // kind; the fatal assert keeps the tooltip check from using it.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Register Database (Shift+Alt+R)"));
    // "Menus" went last; the converted menu items are named "bb" + their menu item name.
    EXPECT_EQ(f.Manager->Categories().last(), QStringLiteral("Menus"));
    EXPECT_TRUE(f.Manager->ItemByName(QStringLiteral("bbmiExit")));
    // The cast checks the kind too: an item with this name that is no sub-item would give null and
    // fail.
    EXPECT_TRUE(qobject_cast<TBarSubItem*>(f.Manager->ItemByName(QStringLiteral("bbmiToolbars"))));
    TBar* menu = f.Manager->BarByName(QStringLiteral("MainMenu"));
    ASSERT_TRUE(menu && menu->MenuBar());
    EXPECT_EQ(menu->MenuBar()->actions().size(), 4);
}

TEST_F(BarsTest, ItemVisibilityFollowsActionAndLink)
{
    TBar* standard = f.Manager->BarByName(QStringLiteral("StandardBar"));
    TBarItem* item = f.Manager->ItemByName(QStringLiteral("bbOpenScript"));
    // One action stands for the item on every bar that links it, so this pointer can be looked up
    // in the action lists of both bars below.
    QAction* a = item->LinkAction();
    EXPECT_TRUE(standard->actions().contains(a));
    item->Action()->setVisible(false);
    EXPECT_FALSE(item->IsVisible());
    // An action hidden when the bar was built shows its button once it is visible again.
    standard->Rebuild();
    // The width without the button is the baseline that the bar must exceed once the button is
    // back.
    const int narrow = standard->width();
    item->Action()->setVisible(true);
    // Qt posts layout requests as events, so the new width is read only after they have run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(standard->widgetForAction(a));
    EXPECT_TRUE(standard->widgetForAction(a)->isVisible());
    EXPECT_GT(standard->width(), narrow); // the dock laid the wider bar out again
    // Item visibility takes effect at once: the action leaves the bar's list, and comes back, with
    // no Rebuild() or event processing in between.
    item->SetVisible(ivNever);
    EXPECT_FALSE(standard->actions().contains(a));
    item->SetVisible(BoolToItemVisible(true));
    EXPECT_TRUE(standard->actions().contains(a));
    // One item in several places with its own group flags.
    TBar* tools = f.Manager->BarByName(QStringLiteral("ToolsBar"));
    tools->ItemLinks().Add(item, true);
    EXPECT_TRUE(tools->actions().contains(a));
    EXPECT_TRUE(standard->actions().contains(a));
    // A deleted item leaves every bar once.
    f.Manager->DeleteItem(item);
    EXPECT_EQ(tools->ItemLinks().IndexOf(item), -1);
    EXPECT_EQ(f.Manager->ItemByName(QStringLiteral("bbOpenScript")), nullptr);
}

TEST_F(BarsTest, LayoutSavedAsBarKeysAndReloadedEqual)
{
    TBar* tools = f.Manager->BarByName(QStringLiteral("ToolsBar"));
    TBar* objects = f.Manager->BarByName(QStringLiteral("ObjectsBar"));
    // The user's changes: tools to a second row, the objects bar floating and hidden link.
    ASSERT_TRUE(f.Manager->DockBar(tools, f.Main, 1, 0));
    // Rows count from zero, so the tools bar above went to the second row as row 1. Floating takes
    // a point in place of a dock and a row.
    ASSERT_TRUE(f.Manager->FloatBar(objects, QPoint(300, 200)));
    f.Manager->BarByName(QStringLiteral("StandardBar"))->ItemLinks()[1].Visible = false;
    // Visible is set straight on the link, so the link list is told about the change afterwards.
    f.Manager->BarByName(QStringLiteral("StandardBar"))->ItemLinks().Changed();
    f.Manager->SaveToRegistry(path, file());

    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + path));
    // The bars are stored as one numbered key each, counted from zero: a BarCount of 5 goes with
    // the keys Bar0 to Bar4.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("BarCount")), 5);
    QStringList keys = reg.GetKeyNames();
    EXPECT_EQ(keys, QStringList({"Bar0", "Bar1", "Bar2", "Bar3", "Bar4"}));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + path + QStringLiteral("\\Bar1")));
    EXPECT_EQ(reg.ReadWideString(QStringLiteral("Name")), QStringLiteral("StandardBar"));
    // One string per link, in bar order. The '-' marks the link at index 1 that was hidden above,
    // and a '+' marks a link that begins a group; the two '+' entries agree with the two
    // separators this bar shows when freshly built.
    EXPECT_EQ(reg.ReadMultiSz(QStringLiteral("Links")),
              QStringList({"bbNewSQLScript", "-bbOpenScript", "+bbRegisterDB", "bbConnectToDb", "bbDisconnectFromDB", "+beFind"}));
    // Taken before the second form writes to the same file, so it can serve as the reference for
    // that save.
    const QStringList first = dumpStore(file(), QLatin1Char('\\') + path);

    // A freshly built form loads the layout and saves the same store.
    MainFormFixture g = BuildMainForm();
    g.Form->show();
    ASSERT_TRUE(g.Manager->LoadFromRegistry(path, file()));
    TBar* loadedTools = g.Manager->BarByName(QStringLiteral("ToolsBar"));
    EXPECT_EQ(loadedTools->Row(), 1);
    EXPECT_TRUE(g.Manager->BarByName(QStringLiteral("ObjectsBar"))->IsFloating());
    EXPECT_FALSE(g.Manager->BarByName(QStringLiteral("StandardBar"))->ItemLinks()[1].Visible);
    // Row 1 lies below row 0, so the restored row number has to show in the geometry too.
    EXPECT_GT(loadedTools->geometry().top(), g.Manager->BarByName(QStringLiteral("StandardBar"))->geometry().top());
    g.Manager->SaveToRegistry(path, file());
    // The second save went over the first, so equal dumps mean that loading lost nothing and
    // saving again added nothing.
    EXPECT_EQ(dumpStore(file(), QLatin1Char('\\') + path), first);

    // Our own text form of a layout round-trips too.
    const QByteArray text = g.Manager->SaveToText();
    // This form is not shown, so the text round trip has to work without visible widgets.
    MainFormFixture h = BuildMainForm();
    ASSERT_TRUE(h.Manager->LoadFromText(text));
    EXPECT_EQ(h.Manager->SaveToText(), text);
    delete g.Form;
    delete h.Form;
}

TEST_F(BarsTest, StaleBarKeysGoAndOtherValuesStay)
{
    {
        // The block ends this object's life before the manager writes to the same file.
        TRegistry reg(file());
        // The second argument lets the key be created. The form has five bars, Bar0 to Bar4, so no
        // save has a bar to put under Bar9.
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + path + QStringLiteral("\\Bar9"), true));
        reg.WriteInteger(QStringLiteral("Row"), 3);
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + path, false));
        // A plain value that carries a bar's name but sits beside the numbered keys. Clearing out
        // stale bar keys must leave it alone.
        reg.WriteBinaryData(QStringLiteral("StandardBar"), QByteArray("built-in"));
    }
    f.Manager->SaveToRegistry(path, file());
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + path));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Bar9")));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("StandardBar")), QByteArray("built-in"));
    // A path with no stored layout is reported through the return value.
    EXPECT_FALSE(f.Manager->LoadFromRegistry(QStringLiteral("Nothing\\Here"), file()));
}

TEST_F(BarsTest, DockingVetoIsHonouredAndEveryListenerIsAsked)
{
    TBar* assistant = f.Manager->AddBar(QStringLiteral("SQLAssistantBar"), QStringLiteral("SQL Assistant"), f.Main, 2, 0);
    // Only top and bottom, never floating: the not-docking set and a second listener.
    assistant->SetNotDocking(TBarNotDocking(dsLeftFlag | dsRightFlag));
    QStringList asked;
    // The context object ends its connection when it is destroyed at the end of the test, so the
    // lambda can't run later, while the form is deleted, with references to locals that are gone.
    QObject first;
    // The flag is passed by reference, and Qt calls the slots in the order they were connected, so
    // the second listener sees what the first one decided.
    QObject::connect(f.Manager, &TBarManager::BarDocking, &first,
                     [&](TBar* bar, TBarDockControl* dock, bool& allow) {
                         // A null dock stands for a request to float.
                         asked << (dock ? dock->objectName() : QStringLiteral("float"));
                         if (bar->objectName() == QLatin1String("WindowsBar"))
                             allow = dock == f.Bottom;
                     });
    QObject second;
    QObject::connect(f.Manager, &TBarManager::BarDocking, &second,
                     [&](TBar* bar, TBarDockControl* dock, bool& allow) {
                         // Testing the flag first keeps an earlier refusal: this listener can turn
                         // a yes into a no, but never a no into a yes.
                         if (allow && bar == assistant)
                             allow = dock != nullptr;
                     });
    // Left and right fail on the not-docking set and leave no trace in the list. Floating, the
    // bottom dock and the later try with WindowsBar on the main dock do reach the listeners, which
    // gives the three entries checked at the end.
    EXPECT_FALSE(f.Manager->DockBar(assistant, f.Left, 0, 0));
    EXPECT_FALSE(f.Manager->DockBar(assistant, f.Right, 0, 0));
    EXPECT_FALSE(f.Manager->FloatBar(assistant, QPoint(10, 10)));
    // Three refusals later the bar is still in the dock it was added to.
    EXPECT_EQ(assistant->DockControl(), f.Main);
    EXPECT_TRUE(f.Manager->DockBar(assistant, f.Bottom, 1, 0));
    EXPECT_EQ(assistant->DockingStyle(), dsBottom);
    TBar* windows = f.Manager->BarByName(QStringLiteral("WindowsBar"));
    EXPECT_FALSE(f.Manager->DockBar(windows, f.Main, 0, 0));
    EXPECT_EQ(windows->DockControl(), f.Bottom);
    // The not-docking set is checked before the handler is asked.
    EXPECT_EQ(asked, QStringList({"float", "dcBottom", "dcMain"}));
}

TEST_F(BarsTest, PopupMenusBuildFromLinksAndMayAbort)
{
    auto* popup = new TBarPopupMenu(f.Manager, QStringLiteral("pmData"));
    popup->ItemLinks().Add(f.Manager->ItemByName(QStringLiteral("bbSQLEditor")));
    popup->ItemLinks().Add(f.Manager->ItemByName(QStringLiteral("bbmiToolbars")), true);
    popup->ItemLinks().Add(f.Manager->ItemByName(QStringLiteral("beFind"))); // controls stay in bars
    // The handler captures this by reference, so changing it changes the outcome of the next
    // Build() without a new handler.
    bool abort = true;
    int asked = 0;
    popup->OnPopup = [&](TBarPopupMenu*, bool& a) {
        ++asked;
        a = abort;
    };
    // A handler that sets its flag makes Build() return null in place of a menu.
    EXPECT_EQ(popup->Build(), nullptr);
    abort = false;
    QMenu* menu = popup->Build();
    ASSERT_TRUE(menu);
    // The handler runs once per Build(), the aborted one included.
    EXPECT_EQ(asked, 2);
    // Three links give three actions: the editor item, the separator that the group flag puts
    // before the second link, and the sub-menu. The third link adds none.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    ASSERT_TRUE(menu->actions()[2]->menu());
    EXPECT_EQ(menu->actions()[2]->menu()->actions().size(), 1);
    // A rebuilt sub-menu follows its links.
    auto* toolbars = qobject_cast<TBarSubItem*>(f.Manager->ItemByName(QStringLiteral("bbmiToolbars")));
    toolbars->ItemLinks().Add(f.Manager->ItemByName(QStringLiteral("bbmiExit")), true);
    toolbars->Rebuild();
    // The sub-menu had one entry; the new link adds itself and, as the start of a group, a
    // separator, which makes 3.
    EXPECT_EQ(toolbars->Menu()->actions().size(), 3);
}

TEST_F(BarsTest, WindowsBarButtonsAreExclusiveAndBarsCanBeRemovedCleanly)
{
    auto* w0 = qobject_cast<TBarButton*>(f.Manager->ItemByName(QStringLiteral("bbWindow0")));
    auto* w1 = qobject_cast<TBarButton*>(f.Manager->ItemByName(QStringLiteral("bbWindow1")));
    w0->SetDown(true);
    w1->SetDown(true);
    // Pressing the second button released the first, with no call on the first one itself.
    EXPECT_FALSE(w0->Down());
    EXPECT_TRUE(w1->Down());

    // A frame's bars are removed before the host saves, so they never reach its store.
    TBar* frameBar = f.Manager->AddBar(QStringLiteral("DataBar"), QStringLiteral("Data"), f.Main, 3, 0);
    frameBar->ItemLinks().Add(f.Manager->AddItem<TBarButton>(QStringLiteral("bbFrameOnly")));
    f.Manager->DeleteItem(f.Manager->ItemByName(QStringLiteral("bbFrameOnly")));
    f.Manager->DeleteBar(frameBar);
    f.Manager->SaveToRegistry(path, file());
    const QStringList store = dumpStore(file(), QLatin1Char('\\') + path);
    // The dump holds value data as hex digits, so the bar's name has to be searched for in hex as
    // well.
    EXPECT_FALSE(store.join('\n').contains(QString::fromLatin1(QByteArray("DataBar").toHex())));
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + path));
    // Still the five bars of the built form, so the removed bar isn't counted either.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("BarCount")), 5);

    // Hiding a bar tells the manager's listeners.
    int changed = 0;
    QObject::connect(f.Manager, &TBarManager::BarVisibleChanged, [&](TBar*) { ++changed; });
    f.Manager->BarByName(QStringLiteral("ToolsBar"))->SetBarVisible(false);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(f.Manager->BarByName(QStringLiteral("ToolsBar"))->isVisible());
}

TEST(BarAge, PackedFileDateOfAKnownTime)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("prog"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime when(QDate(2024, 3, 15), QTime(13, 45, 30));
    // QFile can set a file time only while the file is open, hence the second open after the file
    // was created.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    const uint32_t packed = TBarManager::PackedFileDate(name);
    // The upper half packs the date: years since 1980 from bit 9, the month from bit 5 and the day
    // below. Here 44 * 512 + 3 * 32 + 15 = 22639.
    EXPECT_EQ(packed >> 16, uint32_t((2024 - 1980) << 9 | 3 << 5 | 15));
    // The lower half packs the time: hours from bit 11, minutes from bit 5, then seconds in units
    // of two, so 30 seconds become 15. Here 13 * 2048 + 45 * 32 + 15 = 28079.
    EXPECT_EQ(packed & 0xFFFF, uint32_t(13 << 11 | 45 << 5 | 15));
    // Zero stands for a file that doesn't exist.
    EXPECT_EQ(TBarManager::PackedFileDate(dir.filePath(QStringLiteral("missing"))), 0u);
}

TEST_F(BarsTest, HostedControlsOutliveTheirBarsAndGoBackToTheirOwner)
{
    auto* owner = new QWidget(f.Form);
    // The owner joins a form that is already shown and is never shown itself, so its children stay
    // invisible there. The navigator can be visible only by being hosted in a bar.
    auto* navigator = new QWidget(owner);
    navigator->setObjectName(QStringLiteral("dnData"));
    auto* container = f.Manager->AddItem<TBarControlContainerItem>(QStringLiteral("bccNavigator"));
    container->SetHostedControl(navigator);
    TBar* data = f.Manager->AddBar(QStringLiteral("DataBar"), QStringLiteral("Data"), f.Main, 2, 0);
    data->ItemLinks().Add(container);
    EXPECT_TRUE(navigator->isVisible());
    // QPointer turns null when its widget is destroyed, so the checks below can tell whether the
    // control survived.
    QPointer<QWidget> alive = navigator;
    // The frame recreates its bars around a host save: the control stays.
    f.Manager->DeleteBar(data);
    ASSERT_TRUE(alive);
    TBar* again = f.Manager->AddBar(QStringLiteral("DataBar"), QStringLiteral("Data"), f.Main, 2, 0);
    // The container still holds the control after its bar is gone, so linking it into the new bar
    // is enough.
    again->ItemLinks().Add(container);
    EXPECT_TRUE(navigator->isVisible());
    f.Manager->DeleteItem(container);
    ASSERT_TRUE(alive);
    // Deleting the container gives the control back to the parent it had before it was hosted; the
    // link to the container goes as well.
    EXPECT_EQ(navigator->parentWidget(), owner);
    EXPECT_EQ(again->ItemLinks().Count(), 0);
}

TEST_F(BarsTest, RebuildsKeepNoStaleSeparatorsAndVerticalDocksStack)
{
    TBar* standard = f.Manager->BarByName(QStringLiteral("StandardBar"));
    // Counts only actions that are direct children of the bar. A separator left behind by a
    // rebuild would raise this number in each of the five rounds below.
    const int children = int(standard->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).size());
    for (int i = 0; i < 5; ++i)
        standard->Rebuild();
    EXPECT_EQ(standard->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).size(), children);
    TBar* objects = f.Manager->BarByName(QStringLiteral("ObjectsBar"));
    EXPECT_EQ(objects->orientation(), Qt::Vertical);
    EXPECT_GT(objects->height(), objects->width());
    // The dock is exactly as wide as the bar stacked in it.
    EXPECT_EQ(f.Left->width(), objects->width());
}

TEST_F(BarsTest, DraggingABarOntoAnotherDockMovesItThere)
{
    TBar* tools = f.Manager->BarByName(QStringLiteral("ToolsBar"));
    QApplication::setActiveWindow(f.Form);
    // From an empty spot of the bar to the bottom dock; the veto keeps it off the left one.
    const QPoint start(tools->width() - 2, tools->height() / 2);
    // The mouse events go to the bar, so the target point is converted through global coordinates
    // into the bar's own, where it lies outside the bar's rectangle.
    const QPoint overBottom = tools->mapFromGlobal(f.Bottom->mapToGlobal(QPoint(f.Bottom->width() - 20, 2)));
    QTest::mousePress(tools, Qt::LeftButton, {}, start);
    // No move is sent in between: the release position alone picks the dock.
    QTest::mouseRelease(tools, Qt::LeftButton, {}, overBottom);
    EXPECT_EQ(tools->DockControl(), f.Bottom);
    tools->SetNotDocking(TBarNotDocking(dsLeftFlag));
    const QPoint overLeft = tools->mapFromGlobal(f.Left->mapToGlobal(QPoint(5, f.Left->height() - 30)));
    // The press point is worked out again, because the bar's size may have changed with its dock.
    QTest::mousePress(tools, Qt::LeftButton, {}, QPoint(tools->width() - 2, tools->height() / 2));
    QTest::mouseRelease(tools, Qt::LeftButton, {}, overLeft);
    // A refused drop leaves the bar where it was.
    EXPECT_EQ(tools->DockControl(), f.Bottom);
}
