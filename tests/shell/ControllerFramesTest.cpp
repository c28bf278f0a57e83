/*
 * Checks how frames create their controllers and connect them to a host's toolbar or navigation
 * bar. Attaching a frame builds its controller, looks for the host interface and passes on the bar
 * manager and navigation bar. The controller then fills the toolbar or adds a group. The small
 * hosts, controllers and frames at the top return fixed values or record calls, so the tests can
 * tell where a result came from.
 */
#include "shell/dialogs/BarControllerFm.h"
#include "shell/CommonFunx.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {

// Q_INTERFACES lets qobject_cast reach the interfaces from a plain QObject pointer, so the list
// must name the base interface too.
class THostWindow : public QWidget, public IBarControllerInterface {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface)
public:
    int GetToolbarInsertIndex() const override { return 2; }
    TBar* GetToolbar() const override { return Toolbar; }
    // Null until the test assigns a bar, which has to happen before a frame is attached.
    TBar* Toolbar = nullptr;
};

class TPaneHost : public QWidget, public INavBarControllerInterface {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface
                     harlock::INavBarControllerInterface)
public:
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    // Multiplies the number it is given, so a result shows both that the host was asked and what
    // was passed.
    int GetGroupClientHeight(TNavBarGroup*, int number) const override { return 3 * number; }
};

class TPaneController : public TNavBarNestedController {
    Q_OBJECT
public:
    using TNavBarNestedController::TNavBarNestedController;
    QString GetGroupCaption() const override { return QStringLiteral("Results"); }
    // Asks for a height handler on the group; the last test expects one to be set.
    bool UsesCustomGroupHeight() const override { return true; }
};

class TPaneFrame : public TBarControllerFrame {
    Q_OBJECT
public:
    using TBarControllerFrame::TBarControllerFrame;
    // Called during attaching, not construction, so a frame has no controller before that.
    TNestedController* CreateController() override { return new TPaneController(this, FrameOwner()); }
};

class TGroupController : public TBarController {
    Q_OBJECT
public:
    using TBarController::TBarController;
    QString GetGroupCaption() const override { return QStringLiteral("Tools"); }
};

class TGroupFrame : public TBarControllerFrame {
    Q_OBJECT
public:
    using TBarControllerFrame::TBarControllerFrame;
    TNestedController* CreateController() override { return new TGroupController(this, FrameOwner()); }
};

class TCountingController : public TBarController {
    Q_OBJECT
public:
    using TBarController::TBarController;
    // Only records the call and does not run the base version, so the toolbar stays empty and each
    // fill can be counted.
    void FillBarItems(TBar* toolbar, int insertIndex) override
    {
        Fills << qMakePair(toolbar, insertIndex);
    }
    QList<QPair<TBar*, int>> Fills;
};

class TResultsFrame : public TBarControllerFrame {
    Q_OBJECT
public:
    using TBarControllerFrame::TBarControllerFrame;
    TNestedController* CreateController() override { return new TCountingController(this, FrameOwner()); }
};

namespace {

TEST(ControllerFrames, BarControllerFillsTheHostToolbarOncePerManager)
{
    THostWindow host;
    TBarManager manager(&host);
    auto* dock = new TBarDockControl(&manager, &host, QStringLiteral("dcTop"), dsTop);
    // The controller gets its toolbar from the host while attaching, so the bar must be in place
    // first.
    host.Toolbar = manager.AddBar(QStringLiteral("Main"), QStringLiteral("Main"), dock);
    QWidget panel(&host);

    auto* frame = CreateForm<TResultsFrame>(&host);
    EXPECT_EQ(frame->Controller(), nullptr);
    frame->AttachControllers(&panel, &manager);
    // Attaching moves the frame from the host to the panel.
    EXPECT_EQ(frame->parentWidget(), &panel);
    auto* controller = qobject_cast<TCountingController*>(frame->Controller());
    ASSERT_NE(controller, nullptr);
    // The host has two base classes, so the cast gives the address of its interface part for the
    // comparison.
    EXPECT_EQ(controller->BarHost(), static_cast<IBarControllerInterface*>(&host));
    ASSERT_EQ(controller->Fills.size(), 1);
    // The index 2 comes from the host's GetToolbarInsertIndex.
    EXPECT_EQ(controller->Fills.first(), qMakePair(host.Toolbar, 2));
    // Setting the same manager again must not fill the toolbar twice.
    frame->SetToolbars(&manager);
    EXPECT_EQ(controller->Fills.size(), 1);
    frame->Attach(&panel); // attaching again keeps the controller
    EXPECT_EQ(frame->Controller(), controller);
}

TEST(ControllerFrames, HostsWithoutTheInterfaceAndPlainControllers)
{
    QWidget plainHost;
    TBarManager manager(&plainHost);
    auto* frame = CreateForm<TResultsFrame>(&plainHost);
    frame->AttachControllers(&plainHost, &manager);
    auto* controller = qobject_cast<TCountingController*>(frame->Controller());
    ASSERT_NE(controller, nullptr);
    // A plain widget offers no interface, so nothing is filled, but the manager is still
    // remembered.
    EXPECT_EQ(controller->HostInterface(), nullptr);
    EXPECT_TRUE(controller->Fills.isEmpty());
    EXPECT_EQ(controller->Toolbars(), &manager);

    // A nested frame with a plain controller: the bar forwarding does nothing.
    auto* nested = CreateForm<TNestedControllerFrame>(&plainHost);
    nested->Attach(&plainHost);
    ASSERT_NE(nested->Controller(), nullptr);
    EXPECT_EQ(qobject_cast<TBarController*>(nested->Controller()), nullptr);
    EXPECT_EQ(nested->GetDatabase(), nullptr);
    EXPECT_EQ(nested->Controller()->GetInterfaceID(),
              QStringLiteral("{588EEA9A-E404-4C10-B7C3-B74B37E65281}"));
}

TEST(ControllerFrames, NavBarGroupsGoBeforeTheLastGroupOrAtTheEnd)
{
    QWidget host;
    TNavBar navBar(&host);
    auto* first = CreateForm<TGroupFrame>(&host);
    // No bar manager is passed; a navigation bar alone is enough to add a group.
    first->AttachControllers(&host, nullptr, &navBar); // empty bar: appended
    ASSERT_EQ(navBar.GroupCount(), 1);
    EXPECT_EQ(navBar.Group(0)->Caption(), QStringLiteral("Tools"));
    // The new group has no links yet, so it starts hidden.
    EXPECT_FALSE(first->IsGroupVisible());
    navBar.AddGroup(QStringLiteral("ngLast"), QStringLiteral("Last"));
    auto* second = CreateForm<TGroupFrame>(&host);
    second->setObjectName(QStringLiteral("frSecond"));
    second->AttachControllers(&host, nullptr, &navBar);
    ASSERT_EQ(navBar.GroupCount(), 3);
    // With groups present, the new one goes in at the position of the last, which moves from index
    // 1 to 2.
    EXPECT_EQ(navBar.Group(1), second->BarController()->NavBarGroup());
    EXPECT_EQ(navBar.Group(2)->Caption(), QStringLiteral("Last"));
    auto* third = CreateForm<TGroupFrame>(&host);
    // Attached in separate steps because the controller exists only after Attach, and AppendGroup
    // must be set before the bar is, when the group's place is chosen.
    third->Attach(&host);
    third->BarController()->AppendGroup = true;
    third->SetNavBar(&navBar);
    EXPECT_EQ(navBar.Group(3), third->BarController()->NavBarGroup());

    // Links bound to actions: sentence-case captions, the group shown while one shows.
    TActionList actions(&host);
    TAction* refresh = actions.Add(QStringLiteral("aRefresh"), QStringLiteral("&Refresh Object List"));
    TNavBarItem* item = first->BarController()->AddActionItem(refresh);
    ASSERT_NE(item, nullptr);
    // The ampersand is dropped and later words are lowered.
    EXPECT_EQ(item->Caption(), QStringLiteral("Refresh object list"));
    UpdateNavBarGroupVisibility(first->BarController()->NavBarGroup());
    EXPECT_TRUE(first->IsGroupVisible());
    refresh->setVisible(false);
    // Hiding the action is followed by an explicit update, which hides the group because its only
    // link no longer shows.
    UpdateNavBarGroupVisibility(first->BarController()->NavBarGroup());
    EXPECT_FALSE(first->IsGroupVisible());
    // An explicit show works even while the only link is hidden.
    first->SetGroupVisible(true);
    EXPECT_TRUE(first->IsGroupVisible());

    // Without a bar the group is forgotten and stays in its bar.
    first->SetNavBar(nullptr);
    EXPECT_EQ(first->BarController()->NavBarGroup(), nullptr);
    // Clearing the bar removes only the controller's reference, so all four groups remain.
    EXPECT_EQ(navBar.GroupCount(), 4);
}

TEST(ControllerFrames, NavBarNestedFrameFillsItsGroup)
{
    TPaneHost host;
    TNavBar navBar(&host);
    auto* frame = CreateForm<TPaneFrame>(&host);
    // The height of 240 differs from the 300 expected below, so the two cannot be confused.
    frame->resize(200, 240);
    frame->AttachControllers(&host, nullptr, &navBar);
    auto* controller = qobject_cast<TPaneController*>(frame->Controller());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->NavBarHost(), nullptr);
    TNavBarGroup* group = controller->NavBarGroup();
    ASSERT_NE(group, nullptr);
    // The group shows the frame itself and not a list of links.
    EXPECT_EQ(group->Control(), frame);
    ASSERT_TRUE(bool(group->OnCalcClientHeight));
    // The host returns three times the number it receives, so 300 means that it was asked with
    // 100.
    EXPECT_EQ(group->OnCalcClientHeight(group), 300);
}

} // namespace
} // namespace harlock

#include "ControllerFramesTest.moc"
