/*
 * Checks which buttons TNavBar builds from its groups, items and actions, and when it builds them
 * anew. Several tests ask LinkButton, which returns null for a link that is not shown and brings
 * the bar up to date first; whether the same button comes back tells if the content was kept or
 * rebuilt. Bound items follow their TAction, so those tests change the action and then look at the
 * bar. Geometry is read only after pending events have run.
 */
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Names come in index order, so one list comparison checks both the order and the number of
// groups.
QStringList groupNames(const TNavBar& bar)
{
    QStringList out;
    for (int i = 0; i < bar.GroupCount(); ++i)
        out << bar.Group(i)->objectName();
    return out;
}

} // namespace

TEST(NavBar, GroupsInsertedBeforeTheLastOrAppended)
{
    TNavBar bar(nullptr, QStringLiteral("nbMain"));
    bar.InsertGroupBeforeLast("ngFirst", "First"); // empty bar: appended
    bar.AddGroup("ngWindows", "Windows");
    // The place is reckoned from the last group at the time of the call. Tools goes in before
    // Windows, then Remote Control also before Windows and so behind Tools: successive calls keep
    // their order.
    bar.InsertGroupBeforeLast("ngTools", "Tools");
    bar.InsertGroupBeforeLast("ngRemote", "Remote Control");
    EXPECT_EQ(groupNames(bar), QStringList({"ngFirst", "ngTools", "ngRemote", "ngWindows"}));
    bar.AddGroup("ngLast", "Last");
    EXPECT_EQ(bar.Group(4)->objectName(), QStringLiteral("ngLast"));
    // The lookup ignores case: the group was added as ngTools.
    EXPECT_EQ(bar.GroupByName("NGTOOLS")->Index(), 1);
    bar.DeleteGroup(bar.GroupByName("ngTools"));
    EXPECT_EQ(groupNames(bar), QStringList({"ngFirst", "ngRemote", "ngWindows", "ngLast"}));
}

TEST(NavBar, ActionBoundItemsShowExactlyWhenVisibleAndEnabled)
{
    QWidget form;
    TActionList list(&form);
    TAction* refresh = list.Add("aRefreshObject", "&Refresh Object");
    TNavBar bar(&form, "nbActions");
    TNavBarGroup* group = bar.AddGroup("ngActions", "Actions");
    // With an empty caption the item takes the action's text, less the & that marks the shortcut
    // letter.
    TNavBarItem* item = bar.AddItem("nbiRefresh", QString(), refresh);
    group->AddLink(item);
    form.show();
    EXPECT_EQ(item->Caption(), QStringLiteral("Refresh Object"));
    struct Case {
        bool visible, enabled, shown;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}, Case{false, false, false}}) {
        refresh->setVisible(c.visible);
        refresh->setEnabled(c.enabled);
        EXPECT_EQ(item->IsShown(), c.shown) << c.visible << c.enabled;
        EXPECT_EQ(bar.LinkButton(group, item) != nullptr, c.shown) << c.visible << c.enabled;
    }
    refresh->setVisible(true);
    refresh->setEnabled(true);
    int runs = 0;
    refresh->OnExecute = [&](TAction*) { ++runs; };
    // Fetched only after the last change to the action, since a change that shows in the bar can
    // replace the button.
    QToolButton* button = bar.LinkButton(group, item);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // Collapsing the group takes its links away; a click on the header does it.
    QTest::mouseClick(bar.findChild<QToolButton*>("ngActionsHeader"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(group->Expanded());
    EXPECT_EQ(bar.LinkButton(group, item), nullptr);
}

TEST(NavBar, AnActionChangeTheBarDoesNotShowKeepsItsButtons)
{
    QWidget form;
    TActionList list(&form);
    TAction* run = list.Add("aRunQuery", "&Execute");
    TNavBar bar(&form, "nbActions");
    TNavBarGroup* group = bar.AddGroup("ngActions", "Actions");
    TNavBarItem* item = bar.AddItem("nbiRun", QString(), run);
    group->AddLink(item);
    form.show();
    // A QPointer turns null when its button is deleted, so a new button that happens to get the
    // old address cannot pass for the old one in the comparisons below.
    const QPointer<QToolButton> button = bar.LinkButton(group, item);
    ASSERT_TRUE(button);
    // A new shortcut or status text is no change of the bar: the same button stays.
    run->setShortcut(QKeySequence(Qt::Key_F9));
    run->setStatusTip(QStringLiteral("Runs the text"));
    EXPECT_EQ(bar.LinkButton(group, item), button.data());
    // What the bar shows is rebuilt: the caption, and the link going and coming back.
    run->setText(QStringLiteral("&Continue"));
    ASSERT_TRUE(bar.LinkButton(group, item));
    EXPECT_NE(bar.LinkButton(group, item), button.data());
    EXPECT_EQ(bar.LinkButton(group, item)->text(), QStringLiteral("Continue"));
    run->setEnabled(false);
    EXPECT_EQ(bar.LinkButton(group, item), nullptr);
    run->setEnabled(true);
    EXPECT_TRUE(bar.LinkButton(group, item));
    // Set and set back before the bar is built again, as two updates of one turn do, or in
    // one bracket: the bar stays as it is.
    const QPointer<QToolButton> shown = bar.LinkButton(group, item);
    // Do not ask for the button between these two calls: LinkButton would bring the bar up to date
    // with the action disabled, and the button would be gone before it is enabled again.
    run->setEnabled(false);
    run->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.LinkButton(group, item), shown.data());
    bar.BeginUpdate();
    run->setVisible(false);
    run->setVisible(true);
    bar.EndUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.LinkButton(group, item), shown.data());
}

TEST(NavBar, NavigationPaneHonoursMaxVisibleGroups)
{
    TNavBar bar(nullptr, "nbExplorer");
    auto* tree = new QPlainTextEdit;
    tree->setObjectName("tvDatabases");
    bar.BeginUpdate();
    TNavBarGroup* databases = bar.AddGroup("ngDatabases", "Databases");
    databases->SetControl(tree, 200);
    // With this loop the bar has five groups; the caption is the name without its first two
    // letters, so ngProject shows as Project.
    for (const char* name : {"ngProject", "ngRecent", "ngWindows", "ngScripts"})
        bar.AddGroup(name, QString::fromLatin1(name).mid(2));
    bar.SetViewStyle(TNavBar::vsNavigationPane);
    bar.SetMaxVisibleGroups(3);
    bar.EndUpdate();
    bar.resize(220, 500);
    bar.show();
    // Three of the five groups get a full button, and the other two go to the small ones.
    EXPECT_EQ(bar.PaneButtons().size(), 3);
    EXPECT_EQ(bar.SmallPaneButtons().size(), 2);
    EXPECT_TRUE(tree->isVisible());
    // Auto-expanding sets it to the group count.
    bar.SetMaxVisibleGroups(bar.GroupCount());
    EXPECT_EQ(bar.PaneButtons().size(), 5);
    EXPECT_TRUE(bar.SmallPaneButtons().isEmpty());
    // Cycling wraps and skips hidden groups; the other groups' controls hide.
    bar.GroupByName("ngProject")->SetVisible(false);
    // The order is Databases, Project (hidden), Recent, Windows, Scripts. Forward from Databases
    // passes over Project to Recent, back returns to Databases, and back once more wraps round to
    // Scripts.
    bar.CycleGroups(true);
    EXPECT_EQ(bar.ActiveGroup()->objectName(), QStringLiteral("ngRecent"));
    EXPECT_FALSE(tree->isVisible());
    bar.CycleGroups(false);
    EXPECT_EQ(bar.ActiveGroup(), databases);
    bar.CycleGroups(false);
    EXPECT_EQ(bar.ActiveGroup()->objectName(), QStringLiteral("ngScripts"));
    // Explorer-bar view: the hosted control keeps its stored height.
    bar.SetActiveGroup(databases);
    bar.SetViewStyle(TNavBar::vsExplorerBar);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->height(), 200);
    // Deleted while the bar still exists; Qt takes a destroyed widget out of its parent, so it is
    // not deleted twice.
    delete tree;
}

TEST(NavBar, UnchangedValuesKeepTheBuiltButtons)
{
    QWidget form;
    TNavBar bar(&form, "nbKeep");
    TNavBarGroup* group = bar.AddGroup("ngKeep", "Keep");
    TNavBarItem* item = bar.AddItem("nbiKeep", "Keep me", nullptr);
    group->AddLink(item);
    form.show();
    QToolButton* button = bar.LinkButton(group, item);
    ASSERT_TRUE(button);
    // Setting what is already there (as every idle update does) builds nothing anew.
    group->SetVisible(true);
    group->SetCaption("Keep");
    group->SetSmallImageIndex(group->SmallImageIndex());
    item->SetVisible(true);
    item->SetCaption("Keep me");
    item->SetSmallImageIndex(item->SmallImageIndex());
    EXPECT_EQ(bar.LinkButton(group, item), button);
    item->SetCaption("Changed");
    // The new button is judged by its text and not by its address, which may be reused once the
    // old one is freed.
    QToolButton* rebuilt = bar.LinkButton(group, item);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->text(), QStringLiteral("Changed"));
    item->SetVisible(false);
    EXPECT_EQ(bar.LinkButton(group, item), nullptr);
}

TEST(NavBar, ChangesComeTogetherIntoOneContentThatIsCurrentWhenShownOrAsked)
{
    QWidget form;
    TActionList list(&form);
    TNavBar bar(&form, "nbBatch");
    TNavBarGroup* group = bar.AddGroup("ngLinks", "Links");
    QList<TNavBarItem*> items;
    QList<TAction*> actions;
    for (int i = 0; i < 20; ++i) {
        TAction* action = list.Add(QStringLiteral("aLink%1").arg(i), QStringLiteral("Link %1").arg(i));
        actions << action;
        items << bar.AddItem(QStringLiteral("nbiLink%1").arg(i), QString(), action);
        group->AddLink(items.last());
    }
    // Hidden: nothing is built per change; the buttons are there when asked for.
    EXPECT_EQ(bar.findChild<QToolButton*>("nbiLink19Link"), nullptr);
    ASSERT_TRUE(bar.LinkButton(group, items.last()));
    // One links widget after twenty AddLink calls: the content was built once and not per link.
    EXPECT_EQ(bar.findChildren<QWidget*>("ngLinksLinks").size(), 1);

    // Shown: a change is painted after the turn of the event loop, or read at once.
    form.show();
    group->SetCaption("Renamed");
    QCoreApplication::processEvents();
    QStringList shown;
    // Only visible headers count, so a replaced one still waiting for deletion would not disturb
    // the result.
    for (QToolButton* header : bar.findChildren<QToolButton*>("ngLinksHeader"))
        if (header->isVisible())
            shown << header->text();
    EXPECT_EQ(shown, QStringList({"Renamed"}));
    actions.first()->setVisible(false);
    EXPECT_EQ(bar.LinkButton(group, items.first()), nullptr);
    EXPECT_TRUE(bar.LinkButton(group, items.last()));
}

// A hosted control whose height is reckoned from the bar's (the explorer pane down to the
// bar's foot) follows the bar when it is resized after the last build, whenever that was.
TEST(NavBar, AControlSizedFromTheBarFollowsItsHeight)
{
    QWidget form;
    auto* pane = new QPlainTextEdit(&form);
    TNavBar bar(&form, "nbFollow");
    TNavBarGroup* group = bar.AddGroup("ngExplorer", "Explorer");
    group->SetControl(pane, 30);
    // The computed height wins over the 30 given to SetControl: a bar 100 high gives max(100 - 60,
    // 30) = 40, the minimum asserted below.
    group->OnCalcClientHeight = [&bar](TNavBarGroup*) { return qMax(bar.height() - 60, 30); };
    bar.setGeometry(0, 0, 200, 100);
    form.resize(200, 600);
    form.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(pane->minimumHeight(), 40);
    // The heights go up, down and up again, for 440, 240 and 460. The middle one fails if the
    // minimum set for the taller bar is not lowered again.
    for (int height : {500, 300, 520}) {
        bar.resize(200, height);
        QCoreApplication::processEvents();
        // Layout requests are posted events; sending them here, for all receivers, makes the new
        // geometry final before it is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(pane->height(), height - 60) << height;
    }
}

TEST(NavBar, AWideHostedControlKeepsTheColumnToTheBarsWidth)
{
    QWidget form;
    TActionList list(&form);
    auto* combo = new QComboBox(&form);
    // Two hundred wide letters give the combo box a preferred width far beyond the 200 pixels of
    // the bar.
    combo->addItem(QString(200, QLatin1Char('W')));
    TNavBar bar(&form, "nbWidth");
    bar.AddGroup("ngDatabase", "Database")->SetControl(combo, 30);
    TNavBarGroup* links = bar.AddGroup("ngLinks", "Links");
    TNavBarItem* item = bar.AddItem("nbiRun", QString(), list.Add("aRun", "Run"));
    links->AddLink(item);
    bar.setGeometry(0, 0, 200, 400);
    form.resize(200, 400);
    form.show();
    QCoreApplication::processEvents();
    QToolButton* button = bar.LinkButton(links, item);
    ASSERT_TRUE(button);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The button sits in another group than the combo box: its right edge, mapped into the bar's
    // coordinates, would pass the bar's width if the wide control stretched the column they share.
    EXPECT_LE(button->mapTo(&bar, QPoint(button->width(), 0)).x(), bar.width());
    EXPECT_LE(combo->width(), bar.width());
}
