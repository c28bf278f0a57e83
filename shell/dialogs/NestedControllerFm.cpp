/*
 * Hosts a frame inside another control and gives it a controller, which keeps the database and a
 * pointer to an interface of the hosting window. Attach has to come before SetDatabase, because
 * the controller that stores the database is made there.
 */
#include "shell/dialogs/NestedControllerFm.h"

#include "shell/BaseF.h"
#include "widgets/core/Controls.h"

#include <QVBoxLayout>

namespace harlock {

TNestedController::TNestedController(TLocalizedFrame* owner, QObject* host)
    : FOwner(owner), FHost(host)
{
}

TNestedController::~TNestedController() = default;

void TNestedController::AfterConstruction()
{
    // qt_metacast returns null unless the host's class declares this identifier. GetInterfaceID is
    // virtual, so the lookup waits until the object is fully constructed.
    FHostInterface = FHost ? FHost->qt_metacast(GetInterfaceID().toLatin1().constData()) : nullptr;
}

TNestedControllerFrame::TNestedControllerFrame(QWidget* owner)
    : TLocalizedFrame(owner), FOwner(owner)
{
}

TNestedControllerFrame::~TNestedControllerFrame() = default;

TNestedController* TNestedControllerFrame::CreateController()
{
    return new TNestedController(this, FOwner);
}

void TNestedControllerFrame::Attach(QWidget* parent)
{
    if (parent && parentWidget() != parent) {
        setParent(parent);
        // The frame fills its parent.
        if (!parent->layout())
            Unpadded(new QVBoxLayout(parent));
        parent->layout()->addWidget(this);
        // setParent hides a widget, so it has to be shown again.
        show();
    }
    // Attaching again, or with a null parent, keeps the existing controller and its database.
    if (!FController) {
        FController.reset(CreateController());
        FController->AfterConstruction();
    }
    ApplyCurrentAppearance(this);
}

void TNestedControllerFrame::SetDatabase(TMetaDatabase* database)
{
    if (FController)
        FController->SetDatabase(database);
    AdjustControlsToServer(this, database, false);
}

TMetaDatabase* TNestedControllerFrame::GetDatabase() const
{
    return FController ? FController->Database() : nullptr;
}

} // namespace harlock
