/*
 * Puts the appearance frame into a dialog with reset, OK, Cancel and Apply buttons, and ties that
 * dialog to the rest of the program through hooks. The constructor hands the frame the settings'
 * appearance object; Apply makes the frame save, stores the settings and refreshes the open forms.
 * A jump to a found option runs through GoToControl, which leaves the target in PendingControl
 * until the focus timer starts, at once in an open dialog or in showEvent for a new one.
 * InstallVisualOptions and RemoveVisualOptions set and clear the same hooks.
 */
#include "settingsdialogs/VisualOptsF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/AppearOptions.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/AppearFm.h"
#include "settingsdialogs/FindOptionFm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/core/LookMapping.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

TfmVisualOpts::TfmVisualOpts(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmVisualOpts"));
    setWindowTitle(Loc("sVisualOptions", "Visual Options"));
    resize(720, 460);
    auto* box = new QVBoxLayout(this);
    frmAppear = CreateForm<TAppearFrame>(this);
    box->addWidget(frmAppear, 1);
    auto* row = new QHBoxLayout;
    buDefaults = Named("buDefaults", new QToolButton(this));
    buDefaults->setText(Loc("sResetToDefaults", "&Reset to Defaults"));
    buDefaults->setPopupMode(QToolButton::MenuButtonPopup);
    pmDefaults = new QMenu(buDefaults);
    bbCurrent = pmDefaults->addAction(Loc("sResetCurrentCategory", "Reset Current Category"));
    bbCurrent->setObjectName(QStringLiteral("bbCurrent"));
    bbAll = pmDefaults->addAction(Loc("sResetAllCategories", "Reset All Categories"));
    bbAll->setObjectName(QStringLiteral("bbAll"));
    buDefaults->setMenu(pmDefaults);
    connect(pmDefaults, &QMenu::aboutToShow, this, [this] { bbCurrent->setEnabled(frmAppear->CanResetCurrent()); });
    // With MenuButtonPopup only the arrow opens the menu by itself, so a click on the main part
    // opens it here, below the button.
    connect(buDefaults, &QToolButton::clicked, this, [this] {
        bbCurrent->setEnabled(frmAppear->CanResetCurrent());
        pmDefaults->popup(buDefaults->mapToGlobal(QPoint(0, buDefaults->height())));
    });
    connect(bbCurrent, &QAction::triggered, this, [this] { frmAppear->ResetCurrentOptions(); });
    connect(bbAll, &QAction::triggered, this, [this] { frmAppear->ResetAllOptions(); });
    row->addWidget(buDefaults);
    row->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    row->addWidget(frmOkCancel);
    buApply = Named("buApply", new QPushButton(Loc("sApplyButton", "&Apply"), this));
    row->addWidget(buApply);
    box->addLayout(row);
    // Settings are stored before exec returns. Cancel only rejects, so whatever an earlier Apply
    // stored stays stored.
    connect(frmOkCancel->buOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(frmOkCancel->buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buApply, &QPushButton::clicked, this, [this] { Apply(); });
    // Enter reaches the search while its page is shown.
    connect(frmAppear->pcOptions, &QTabWidget::currentChanged, this, [this] {
        const bool search = frmAppear->pcOptions->ActivePage() == frmAppear->tsFindOption;
        // Both properties have to go: a dialog can turn an autoDefault button into its default,
        // and Enter would then press OK instead of reaching the search.
        frmOkCancel->buOK->setDefault(!search);
        frmOkCancel->buOK->setAutoDefault(!search);
        if (QVariant help = frmAppear->pcOptions->ActivePage()
                                ? frmAppear->pcOptions->ActivePage()->property("HelpContext")
                                : QVariant();
            help.isValid())
            HelpContext = help.toInt();
    });
    // GoToControl sets PendingControl, so it must run before the test. A name that matches nothing
    // leaves PendingItemIndex as it was, and the answer is still true.
    frmAppear->ShowFoundOption = [this](const TFoundOption& option) {
        GoToControl(option.PageIndex, option.ControlName);
        if (PendingControl)
            PendingItemIndex = option.ItemIndex;
        StartFocusTimer();
        return true;
    };
    TIBAppSettings* settings = GetAppSettings();
    frmAppear->TargetAppearance = settings ? settings->GetAppearance() : nullptr;
    frmAppear->Initialize();
}

// Shared by OK and Apply. ApplyAppearanceScheme reads the active scheme from the settings, so the
// frame has to write its edits before the forms are refreshed.
void TfmVisualOpts::Apply()
{
    frmAppear->SaveOptions();
    if (TIBAppSettings* settings = GetAppSettings())
        settings->Save();
    ApplyAppearanceToOpenForms();
}

void TfmVisualOpts::GoToControl(int pageIndex, const QString& controlName)
{
    TPageControl* pages = frmAppear->pcOptions;
    // An index out of range, such as -1, keeps the current page; the control is still looked up.
    if (pageIndex >= 0 && pageIndex < pages->PageCount()) {
        frmAppear->FocusPage(pageIndex);
        pages->SetActivePageIndex(pageIndex);
    }
    QWidget* control = controlName.isEmpty() ? nullptr : frmAppear->findChild<QWidget*>(controlName);
    // The frame gets only a control of its own. A match elsewhere in the dialog goes to the
    // dialog's PendingControl alone, and showEvent keeps it because the frame's pointer is then
    // null.
    frmAppear->PendingControl = control;
    if (!control)
        control = controlName.isEmpty() ? nullptr : findChild<QWidget*>(controlName);
    PendingControl = control;
}

void TfmVisualOpts::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    if (frmAppear->PendingControl)
        PendingControl = frmAppear->PendingControl;
    StartFocusTimer();
}

bool ShowVisualOptions()
{
    std::unique_ptr<TfmVisualOpts> dialog(CreateForm<TfmVisualOpts>());
    return dialog->exec() == QDialog::Accepted;
}

// The target is set before exec, so showEvent finds it and starts the focus timer.
bool ShowVisualOptionsAt(const TFoundOption& option)
{
    std::unique_ptr<TfmVisualOpts> dialog(CreateForm<TfmVisualOpts>());
    dialog->GoToControl(option.PageIndex, option.ControlName);
    dialog->PendingItemIndex = option.ItemIndex;
    return dialog->exec() == QDialog::Accepted;
}

// Leaves the component alone when it is no widget or when settings, appearance or active scheme
// are absent.
void ApplyAppearanceScheme(QObject* component)
{
    auto* widget = qobject_cast<QWidget*>(component);
    TIBAppSettings* settings = GetAppSettings();
    TAppearanceOptions* appearance = settings ? settings->GetAppearance() : nullptr;
    TAppearanceScheme* scheme = appearance ? appearance->GetActiveScheme() : nullptr;
    if (widget && scheme)
        ApplyControlLook(widget, ControlLookOf(*scheme));
}

void ApplyAppearanceToOpenForms()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TBaseForm*>(widget))
            form->ApplyAppearance(nullptr);
}

void InstallVisualOptions()
{
    RegisterFormCreator(creators::kVisualOptions, [](TOwnerRequest& request) -> QObject* {
        auto* dialog = CreateForm<TfmVisualOpts>(qobject_cast<QWidget*>(request.Owner));
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    });
    BaseFormHooks().ApplyCurrentAppearance = ApplyAppearanceScheme;
    // Indexing needs real controls, so a dialog is built, never shown, and destroyed when the
    // lambda ends.
    FindOptionHooks().IndexVisualOptions = [](TOptionFinders& finders) {
        std::unique_ptr<TfmVisualOpts> dialog(CreateForm<TfmVisualOpts>());
        IndexForm(dialog->frmAppear, okVisual, false, finders, true);
    };
    FindOptionHooks().ShowVisualOption = ShowVisualOptionsAt;
}

// Must undo each registration of InstallVisualOptions; a hook added there needs its reset here.
void RemoveVisualOptions()
{
    UnregisterFormCreator(creators::kVisualOptions);
    BaseFormHooks().ApplyCurrentAppearance = nullptr;
    FindOptionHooks().IndexVisualOptions = nullptr;
    FindOptionHooks().ShowVisualOption = nullptr;
}

} // namespace harlock
