/*
 * Carries the creation, show, activation and close steps that the application's forms share, and
 * passes appearance, server adaptation, shortcuts and language work on to a table of installable
 * hooks. The event handlers turn Qt events into virtual steps: a show event places an MDI frame
 * once and then calls FormShow, activation calls Activate, and an accepted close unregisters a
 * child window that is about to be deleted. A plain form gets its style during FormCreate, while a
 * child window gets it from ChildLayoutLoaded, once LoadLayout has restored its layout.
 */
#include "shell/BaseF.h"

#include "shell/BaseFm.h"

#include "foundation/locale/FormLocalizer.h"
#include "platform/Messages.h"
#include "widgets/core/Actions.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace harlock {

TBaseFormHooks& BaseFormHooks()
{
    // Built on the first call, so hooks can be installed during start-up whatever the order in
    // which other static objects are made.
    static TBaseFormHooks hooks;
    return hooks;
}

TQCustomLanguageSource* GlobalLanguageSource()
{
    return BaseFormHooks().LanguageSource ? BaseFormHooks().LanguageSource() : nullptr;
}

void ApplyCurrentAppearance(QObject* component)
{
    if (BaseFormHooks().ApplyCurrentAppearance)
        BaseFormHooks().ApplyCurrentAppearance(component);
}

void AdjustControlsToServer(QObject* component, TMetaDatabase* database, bool flag)
{
    if (BaseFormHooks().AdjustControlsToServer)
        BaseFormHooks().AdjustControlsToServer(component, database, flag);
}

void ApplyGlobalShortcutsToList(TActionList* list)
{
    if (list && BaseFormHooks().ApplyGlobalShortcutsToList)
        BaseFormHooks().ApplyGlobalShortcutsToList(list);
}

namespace {

int ActiveLanguageSetting()
{
    return BaseFormHooks().ActiveLanguage ? BaseFormHooks().ActiveLanguage() : -1;
}

// Holds the previously active window's visual-change lock for a scope.
class TPreviousWindowLock {
public:
    TPreviousWindowLock()
    {
        if (BaseFormHooks().PreviousWindow)
            FWindow = BaseFormHooks().PreviousWindow();
        if (FWindow)
            FWindow->LockVisualChange();
    }
    ~TPreviousWindowLock()
    {
        if (FWindow)
            FWindow->UnlockVisualChange();
    }

private:
    // Weak, so the destructor skips the unlock when the window was deleted inside the scope.
    QPointer<TTolvBaseForm> FWindow;
};

} // namespace

TBaseForm::TBaseForm(QWidget* parent) : TTolvBaseForm(parent)
{
    aLocalize()->OnExecute = [this](TAction*) { aLocalizeExecute(); };
}

TBaseForm::~TBaseForm()
{
    // Named with its class because a destructor no longer reaches overrides of derived classes.
    TBaseForm::NotifyMainWindow();
}

void TBaseForm::FormCreate()
{
    TTolvBaseForm::FormCreate();
    ApplyAppearance(nullptr);
    AdjustToServerVersion(false);
    // A child window is left out here, since ChildLayoutLoaded does these two steps for it later.
    if (IsPlainForm()) {
        InitFormStyle();
        NotifyMainWindow();
    }
    Localizer()->SetSource(GlobalLanguageSource());
    ApplyGlobalShortcuts();
}

void TBaseForm::FormShow()
{
    if (!IsChildWindow())
        LayoutRestored();
}

void TBaseForm::ChildLayoutLoaded()
{
    if (!IsChildWindow())
        return;
    InitFormStyle();
    NotifyMainWindow();
}

void TBaseForm::NotifyMainWindow()
{
    QWidget* main = GetMainForm();
    if (main && main != this && (FMdiChild || MdiSubWindow()))
        PostMessageEvent(main, WM_MDICHILDCHANGED);
}

bool TBaseForm::IsPlainForm() const
{
    return !IsChildWindow();
}

bool TBaseForm::IsChildWindow() const
{
    return dynamic_cast<const IChildWindow*>(this) != nullptr;
}

QMdiSubWindow* TBaseForm::MdiSubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TBaseForm::AdjustToServerVersion(bool flag)
{
    AdjustControlsToServer(this, nullptr, flag);
}

void TBaseForm::ApplyAppearance(QObject* component)
{
    ApplyCurrentAppearance(component ? component : this);
}

void ApplyGlobalShortcutsToChildren(QObject* owner)
{
    for (QObject* child : owner->children()) {
        if (auto* frame = qobject_cast<TBaseFrame*>(child))
            frame->ApplyGlobalShortcuts();
        else if (auto* list = qobject_cast<TActionList*>(child))
            ApplyGlobalShortcutsToList(list);
    }
}

void TBaseForm::ApplyGlobalShortcuts()
{
    ApplyGlobalShortcutsToChildren(this);
}

void TBaseForm::ReloadLocalization()
{
    // Through the built-in language and back, so that every form re-reads its texts even
    // when the active language is the first one.
    TQCustomLanguageSource* source = GlobalLanguageSource();
    if (!source)
        return;
    const int active = ActiveLanguageSetting();
    source->SetActiveLanguage(-1);
    // An index outside the source's list falls back to the built-in language: with 3 languages, 0
    // to 2 are kept and 5 becomes -1.
    source->SetActiveLanguage(active >= -1 && active < source->Languages().size() ? active : -1);
}

void TBaseForm::LoadLayout()
{
    IncludeVisualState(vsLoadingLayout);
    try {
        RestoreLayout();
        LayoutRestored();
    } catch (...) {
        // A failed restore ends like a successful one: the form still gets its style and leaves
        // the loading state before the exception goes on.
        ChildLayoutLoaded();
        ExcludeVisualState(vsLoadingLayout);
        throw;
    }
    ChildLayoutLoaded();
    ExcludeVisualState(vsLoadingLayout);
}

void TBaseForm::BaseActionsUpdate()
{
    TTolvBaseForm::BaseActionsUpdate();
    aLocalize()->setEnabled(ActiveLanguageSetting() >= 0);
}

void TBaseForm::aLocalizeExecute()
{
    if (BaseFormHooks().OpenLocalizationEditor)
        BaseFormHooks().OpenLocalizationEditor(this);
}

void TBaseForm::Activate()
{
    // An activation that arrives during the close must not put back a window that closeEvent has
    // just unregistered.
    if (BaseFormHooks().RegisterChildWindow && !FClosingWithFree && IsChildWindow())
        BaseFormHooks().RegisterChildWindow(this);
}

void TBaseForm::setVisible(bool visible)
{
    // Without a change of visibility, or while the form is still being built, there is no redraw
    // to hold back.
    if (visible == isVisible() || !IsConstructed()) {
        TTolvBaseForm::setVisible(visible);
        return;
    }
    TPreviousWindowLock previous;
    LockVisualChange();
    try {
        TTolvBaseForm::setVisible(visible);
    } catch (...) {
        UnlockVisualChange();
        throw;
    }
    UnlockVisualChange();
}

bool TBaseForm::event(QEvent* event)
{
    const bool result = TTolvBaseForm::event(event);
    if (event->type() == QEvent::WindowActivate)
        Activate();
    return result;
}

void TBaseForm::showEvent(QShowEvent* event)
{
    // Done once, so later shows keep the position the user gave the frame.
    if (!FPlaced) {
        FPlaced = true;
        if (QMdiSubWindow* frame = MdiSubWindow()) {
            FMdiChild = true;
            frame->move(1, 1);
        }
    }
    TTolvBaseForm::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and must not repeat FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    TTolvBaseForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Without WA_DeleteOnClose the form is merely hidden by the close and stays registered.
    FClosingWithFree = testAttribute(Qt::WA_DeleteOnClose);
    if (FClosingWithFree && IsChildWindow() && BaseFormHooks().UnregisterChildWindow)
        BaseFormHooks().UnregisterChildWindow(this);
}

} // namespace harlock
