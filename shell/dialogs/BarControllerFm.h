#pragma once

// A nested frame whose controller puts the frame's actions into the hosting window's tool
// bar.

#include "shell/dialogs/NestedControllerFm.h"

#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"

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

#define IBarControllerInterface_iid "{243D8509-4767-4EC0-B445-8E76C8F74051}"
Q_DECLARE_INTERFACE(harlock::IBarControllerInterface, IBarControllerInterface_iid)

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

    // Stores the manager and, when there is one, fills the host's tool bar (once per manager).
    void SetToolbars(TBarManager* manager);
    TBarManager* Toolbars() const { return FToolbars; }
    IBarControllerInterface* BarHost() const
    {
        return static_cast<IBarControllerInterface*>(HostInterface());
    }

private:
    QPointer<TBarManager> FToolbars;
};

class TBarControllerFrame : public TNestedControllerFrame {
    Q_OBJECT
public:
    using TNestedControllerFrame::TNestedControllerFrame;

    TNestedController* CreateController() override;
    // Attach, then the tool bar manager when given.
    virtual void AttachControllers(QWidget* parent, TBarManager* toolbars);
    void SetToolbars(TBarManager* toolbars);
    TBarController* BarController() const { return qobject_cast<TBarController*>(Controller()); }
};

} // namespace harlock
