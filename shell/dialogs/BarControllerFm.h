#pragma once

// A nested frame whose controller puts the frame's actions into the hosting window's tool
// bar.

#include "shell/dialogs/NestedControllerFm.h"

#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"
#include "widgets/navbar/NavBar.h"

namespace harlock {

// What a hosting window gives bar-controlled frames: where their buttons go.
class IBarControllerInterface : public INestedControllerInterface {
public:
    // The index at which a frame's buttons are inserted into the tool bar.
    virtual int GetToolbarInsertIndex() const = 0;
    // The tool bar to fill.
    virtual TBar* GetToolbar() const = 0;
};

} // namespace harlock

namespace harlock {

// What a hosting window gives frames that live in a group of its navigation bar.
class INavBarControllerInterface : public IBarControllerInterface {
public:
    // Left to the hosting windows; the shell does not call it.
    virtual void NavBarGroupChanged(TNavBarGroup* group) {}
    // The client height of a navigation-bar group (asked with the number 100).
    virtual int GetGroupClientHeight(TNavBarGroup* group, int number) const = 0;
};

} // namespace harlock

#define IBarControllerInterface_iid "{243D8509-4767-4EC0-B445-8E76C8F74051}"
Q_DECLARE_INTERFACE(harlock::IBarControllerInterface, IBarControllerInterface_iid)
#define INavBarControllerInterface_iid "{36F9BE67-C929-4830-BE1B-D634517C846B}"
Q_DECLARE_INTERFACE(harlock::INavBarControllerInterface, INavBarControllerInterface_iid)

namespace harlock {

class TBarController : public TNestedController {
    Q_OBJECT
public:
    using TNestedController::TNestedController;

    QString GetInterfaceID() const override { return QStringLiteral(IBarControllerInterface_iid); }
    // Puts the frame's buttons into the tool bar at the index; empty in the base.
    virtual void FillBarItems(TBar* toolbar, int insertIndex) {}
    // The caption of the frame's navigation-bar group.
    virtual QString GetGroupCaption() const { return {}; }
    void BeginUpdate() override;
    void EndUpdate() override;

    // A group of the controller's caption in the bar: inserted before the bar's last group,
    // or appended into an empty bar or with AppendGroup; hidden at first. Without a bar the
    // group is forgotten (it stays in its bar).
    virtual void SetNavBar(TNavBar* navBar);

    // Stores the manager and, when there is one, fills the host's tool bar (once per manager).
    void SetToolbars(TBarManager* manager);
    TBarManager* Toolbars() const { return FToolbars; }
    TNavBar* NavBar() const { return FNavBar; }
    TNavBarGroup* NavBarGroup() const { return FGroup; }
    // A navigation-bar item bound to the action, linked into the controller's group.
    TNavBarItem* AddActionItem(TAction* action);
    bool IsGroupVisible() const { return FGroup && FGroup->Visible(); }
    void SetGroupVisible(bool visible);
    IBarControllerInterface* BarHost() const
    {
        return static_cast<IBarControllerInterface*>(HostInterface());
    }

private:
    QPointer<TBarManager> FToolbars;
    QPointer<TNavBar> FNavBar;
    QPointer<TNavBarGroup> FGroup;
};

// A controller whose frame fills a group of the navigation bar.
class TNavBarNestedController : public TBarController {
    Q_OBJECT
public:
    using TBarController::TBarController;
    ~TNavBarNestedController() override;

    QString GetInterfaceID() const override
    {
        return QStringLiteral(INavBarControllerInterface_iid);
    }
    // The frame moves into its group as the group's control, as high as the frame; with
    // UsesCustomGroupHeight the host answers the group's height.
    void SetNavBar(TNavBar* navBar) override;
    virtual bool UsesCustomGroupHeight() const { return false; }
    INavBarControllerInterface* NavBarHost() const
    {
        return static_cast<INavBarControllerInterface*>(HostInterface());
    }
};

class TBarControllerFrame : public TNestedControllerFrame {
    Q_OBJECT
public:
    using TNestedControllerFrame::TNestedControllerFrame;

    TNestedController* CreateController() override;
    // Attach, then the tool bar manager and the navigation bar when given.
    virtual void AttachControllers(QWidget* parent, TBarManager* toolbars,
                                   TNavBar* navBar = nullptr);
    void SetToolbars(TBarManager* toolbars);
    void SetNavBar(TNavBar* navBar);
    void SetGroupVisible(bool visible);
    bool IsGroupVisible() const;
    TBarController* BarController() const { return qobject_cast<TBarController*>(Controller()); }
};

} // namespace harlock
