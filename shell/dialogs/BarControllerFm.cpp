#include "shell/dialogs/BarControllerFm.h"

#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"

namespace harlock {

void TBarController::BeginUpdate()
{
    if (FToolbars)
        FToolbars->BeginUpdate();
}

void TBarController::EndUpdate()
{
    if (FToolbars)
        FToolbars->EndUpdate();
}

void TBarController::SetToolbars(TBarManager* manager)
{
    if (manager == FToolbars)
        return;
    FToolbars = manager;
    if (FToolbars && BarHost())
        FillBarItems(BarHost()->GetToolbar(), BarHost()->GetToolbarInsertIndex());
}

TNestedController* TBarControllerFrame::CreateController()
{
    return new TBarController(this, FrameOwner());
}

void TBarControllerFrame::AttachControllers(QWidget* parent, TBarManager* toolbars)
{
    Attach(parent);
    if (toolbars)
        SetToolbars(toolbars);
}

void TBarControllerFrame::SetToolbars(TBarManager* toolbars)
{
    if (TBarController* controller = BarController())
        controller->SetToolbars(toolbars);
}

} // namespace harlock
