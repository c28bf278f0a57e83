#include "settingsdialogs/FindOptionF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "settingsdialogs/FindOptionFm.h"
#include "settingsdialogs/IBOptionsF.h"
#include "shell/dialogs/DialogTreeF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

namespace {

QPointer<TfmFindOption>& OpenWindow()
{
    static QPointer<TfmFindOption> window;
    return window;
}

} // namespace

TfmFindOption* TfmFindOption::Instance() { return OpenWindow().data(); }

TfmFindOption::TfmFindOption(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    setObjectName(QStringLiteral("fmFindOption"));
    SetObjectName(Loc("sFindOption", "Find Option"));
    setWindowTitle(Loc("sFindOption", "Find Option"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    OpenWindow() = this;
    resize(760, 460);
    auto* box = Unpadded(new QVBoxLayout(ClientPanel()));

    aFind = ObjectActions()->Add(QStringLiteral("aFind"), Loc("sShowOption", "Show Option"));
    aFind->setEnabled(false);
    FBars = new TBarManager(this, QStringLiteral("bm"));
    auto* dock = new TBarDockControl(FBars, this, QStringLiteral("dcTop"), dsTop);
    box->addWidget(dock);
    TBar* bar = FBars->AddBar(QStringLiteral("Tool Bar"), QStringLiteral("Tool Bar"), dock, 0, 0);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* button = FBars->AddItem<TBarButton>(QStringLiteral("bbFind"));
    button->SetAction(aFind);
    bar->ItemLinks().Add(button, false);
    TNavBarGroup* group = NavBar()->AddGroup(QStringLiteral("ngOption"), Loc("sOption", "Option"));
    TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbiShowOption"), Loc("sShowOptionItem", "Show option"));
    item->SetAction(aFind);
    item->SetVisible(false);
    group->AddLink(item);

    frmFindOption = CreateFindOptionFrame(this, ClientPanel(), true);
    frmFindOption->OnFindEnabled = [this, item](bool enabled) {
        aFind->setEnabled(enabled);
        item->SetVisible(enabled);
    };
    frmFindOption->OnCloseRequest = [this] { close(); };
    frmFindOption->OnOptionShown = [this] {
        activateWindow();
        frmFindOption->tlAvailableOptions->setFocus();
    };
    aFind->OnExecute = [this](TAction*) { frmFindOption->ShowOption(); };
    QTimer::singleShot(0, this, [this] {
        if (frmFindOption->edOption->isEnabled())
            frmFindOption->edOption->setFocus();
    });
}

TfmFindOption::~TfmFindOption()
{
    if (OpenWindow() == this)
        OpenWindow() = nullptr;
}

void TfmFindOption::closeEvent(QCloseEvent* event)
{
    TfmBaseChildWithNavBar::closeEvent(event);
    if (event->isAccepted() && OpenWindow() == this)
        OpenWindow() = nullptr;
}

TfmFindOption* ShowFindOptionWindow()
{
    TfmFindOption* window = TfmFindOption::Instance();
    if (!window)
        window = CreateForm<TfmFindOption>();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void InstallFindOption()
{
    RegisterFormCreator(creators::kFindOption, [](TOwnerRequest&) -> QObject* { return ShowFindOptionWindow(); });
    // The environment options dialog as the factory makes it: invisible, for the index and
    // for showing a found option.
    RegisterFormCreator(creators::kOptionsDialog, [](QObject* owner) -> QObject* {
        auto* dialog = CreateForm<TfmIBOptions>(qobject_cast<QWidget*>(owner));
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    });
    FindOptionFrameCreator() = [](QWidget* page) -> QWidget* {
        // The page puts the frame into its layout itself.
        return CreateFindOptionFrame(page ? page->window() : nullptr, page, false, false);
    };
}

void RemoveFindOption()
{
    UnregisterFormCreator(creators::kFindOption);
    UnregisterFormCreator(creators::kOptionsDialog);
    FindOptionFrameCreator() = nullptr;
}

} // namespace harlock
