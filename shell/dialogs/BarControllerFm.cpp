/*
 * Connects a nested frame to its host's tool bar and navigation bar. The frame's AttachControllers
 * attaches first, then passes the bar manager and navigation bar on to its controller. The
 * controller has FillBarItems put buttons into the host's tool bar and creates a hidden group in
 * the navigation bar; the nested variant also makes the owning frame that group's control. The
 * frame's forwarding methods do nothing without a bar controller.
 */
#include "shell/dialogs/BarControllerFm.h"

#include "shell/CommonFunx.h"

#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"

namespace harlock {

void TBarController::BeginUpdate()
{
    if (FNavBar)
        FNavBar->BeginUpdate();
    if (FToolbars)
        FToolbars->BeginUpdate();
}

// Ends in the reverse order of BeginUpdate, so the two update brackets nest.
void TBarController::EndUpdate()
{
    if (FToolbars)
        FToolbars->EndUpdate();
    if (FNavBar)
        FNavBar->EndUpdate();
}

void TBarController::SetNavBar(TNavBar* navBar)
{
    if (navBar == FNavBar)
        return;
    FNavBar = navBar;
    if (!FNavBar) {
        FGroup = nullptr;
        return;
    }
    TUpdateBracket<TNavBar> update(*FNavBar);
    const QString name = Owner() ? Owner()->objectName() + QStringLiteral("Group") : QString();
    // Without AppendGroup the first group stays last: adding A, B and C in turn gives B, C, A.
    FGroup = FNavBar->GroupCount() == 0 || AppendGroup
                 ? FNavBar->AddGroup(name, GetGroupCaption())
                 : FNavBar->InsertGroupBeforeLast(name, GetGroupCaption());
    FGroup->SetVisible(false);
}

// Needs SetNavBar with a bar first; until a group exists it returns null and adds nothing.
TNavBarItem* TBarController::AddActionItem(TAction* action)
{
    if (!FNavBar || !FGroup)
        return nullptr;
    TNavBarItem* item = FNavBar->AddItem(action ? action->objectName() : QString(), QString());
    SetNavBarItemAction(item, action);
    FGroup->AddLink(item);
    return item;
}

void TBarController::SetGroupVisible(bool visible)
{
    if (FGroup)
        FGroup->SetVisible(visible);
}

// The height callback captures this controller, and the group can outlive it in the bar, so the
// callback is removed here.
TNavBarNestedController::~TNavBarNestedController()
{
    if (NavBarGroup())
        NavBarGroup()->OnCalcClientHeight = nullptr;
}

void TNavBarNestedController::SetNavBar(TNavBar* navBar)
{
    if (navBar == NavBar() || !Owner())
        return;
    // Has to happen before the base call replaces the stored group, as the old one can't be
    // reached from here afterwards.
    if (NavBarGroup())
        NavBarGroup()->OnCalcClientHeight = nullptr;
    if (!navBar) {
        TBarController::SetNavBar(nullptr);
        return;
    }
    TUpdateBracket<TNavBar> update(*navBar);
    // The base call creates the group that the lines below read and set up.
    TBarController::SetNavBar(navBar);
    TNavBarGroup* group = NavBarGroup();
    group->SetControl(Owner(), Owner()->height());
    if (UsesCustomGroupHeight()) {
        group->OnCalcClientHeight = [this](TNavBarGroup* g) {
            // The host is looked up at each call; with none, the group's own control height is
            // used.
            INavBarControllerInterface* host = NavBarHost();
            return host ? host->GetGroupClientHeight(g, 100) : g->ControlHeight();
        };
    }
}

void TBarController::SetToolbars(TBarManager* manager)
{
    if (manager == FToolbars)
        return;
    // Stored before filling, so a FillBarItems override can already read it through Toolbars().
    FToolbars = manager;
    if (FToolbars && BarHost())
        FillBarItems(BarHost()->GetToolbar(), BarHost()->GetToolbarInsertIndex());
}

// A frame with its own buttons or group overrides this to supply a derived controller; the base
// one adds no buttons.
TNestedController* TBarControllerFrame::CreateController()
{
    return new TBarController(this, FrameOwner());
}

void TBarControllerFrame::AttachControllers(QWidget* parent, TBarManager* toolbars, TNavBar* navBar)
{
    Attach(parent);
    if (toolbars)
        SetToolbars(toolbars);
    if (navBar)
        SetNavBar(navBar);
}

void TBarControllerFrame::SetNavBar(TNavBar* navBar)
{
    if (TBarController* controller = BarController())
        controller->SetNavBar(navBar);
}

void TBarControllerFrame::SetGroupVisible(bool visible)
{
    if (TBarController* controller = BarController())
        controller->SetGroupVisible(visible);
}

bool TBarControllerFrame::IsGroupVisible() const
{
    TBarController* controller = BarController();
    return controller && controller->IsGroupVisible();
}

void TBarControllerFrame::SetToolbars(TBarManager* toolbars)
{
    if (TBarController* controller = BarController())
        controller->SetToolbars(toolbars);
}

} // namespace harlock
