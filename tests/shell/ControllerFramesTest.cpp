#include "shell/dialogs/BarControllerFm.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {

class THostWindow : public QWidget, public IBarControllerInterface {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface)
public:
    int GetToolbarInsertIndex() const override { return 2; }
    TBar* GetToolbar() const override { return Toolbar; }
    TBar* Toolbar = nullptr;
};

class TCountingController : public TBarController {
    Q_OBJECT
public:
    using TBarController::TBarController;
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
    host.Toolbar = manager.AddBar(QStringLiteral("Main"), QStringLiteral("Main"), dock);
    QWidget panel(&host);

    auto* frame = CreateForm<TResultsFrame>(&host);
    EXPECT_EQ(frame->Controller(), nullptr);
    frame->AttachControllers(&panel, &manager);
    EXPECT_EQ(frame->parentWidget(), &panel);
    auto* controller = qobject_cast<TCountingController*>(frame->Controller());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->BarHost(), static_cast<IBarControllerInterface*>(&host));
    ASSERT_EQ(controller->Fills.size(), 1);
    EXPECT_EQ(controller->Fills.first(), qMakePair(host.Toolbar, 2));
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

} // namespace
} // namespace harlock

#include "ControllerFramesTest.moc"
