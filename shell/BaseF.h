#pragma once

// The base of every program form that lives inside the application: appearance, fonts,
// server adaptation, the global language source, global shortcuts, the window manager's
// notices and the layout hooks.

#include "shell/TolvBaseF.h"

#include <functional>

class QMdiSubWindow;

namespace harlock {

class TActionList;
class TMetaDatabase;
class TQCustomLanguageSource;

// What makes a form a child window; child windows implement it.
class IChildWindow {
public:
    virtual ~IChildWindow() = default;
};

// What the global data module, the settings and the window manager install for the base
// forms and frames. A hook that is not installed does nothing.
struct TBaseFormHooks {
    // The global language source.
    std::function<TQCustomLanguageSource*()> LanguageSource;
    // The active language of the localization settings (−1 the built-in language).
    std::function<int()> ActiveLanguage;
    // The current appearance scheme and the program's fonts, onto a form or frame.
    std::function<void(QObject* component)> ApplyCurrentAppearance;
    // Adapts controls to the server kind and version of a database (none: the defaults).
    std::function<void(QObject* component, TMetaDatabase* database, bool flag)>
        AdjustControlsToServer;
    // Every action of the list whose name has a global shortcut takes that shortcut.
    std::function<void(TActionList* list)> ApplyGlobalShortcutsToList;
    // The form localization editor for a form.
    std::function<void(QWidget* form)> OpenLocalizationEditor;
    // The window manager: a child window activated or closed for good, and the window
    // that was active before the current one.
    std::function<void(QWidget* window)> RegisterChildWindow;
    std::function<void(QWidget* window)> UnregisterChildWindow;
    std::function<TTolvBaseForm*()> PreviousWindow;
};
TBaseFormHooks& BaseFormHooks();

TQCustomLanguageSource* GlobalLanguageSource();
void ApplyCurrentAppearance(QObject* component);
void AdjustControlsToServer(QObject* component, TMetaDatabase* database, bool flag);
void ApplyGlobalShortcutsToList(TActionList* list);
// For every object the owner holds: a frame applies its own, an action list gets them.
void ApplyGlobalShortcutsToChildren(QObject* owner);

class TBaseForm : public TTolvBaseForm {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);
    ~TBaseForm() override;

    // For a child window: InitFormStyle, then NotifyMainWindow.
    virtual void ChildLayoutLoaded();
    virtual void RestoreLayout() {}
    virtual void SaveLayout() {}
    // Tells the main form that an MDI child appeared or went.
    virtual void NotifyMainWindow();
    virtual bool IsPlainForm() const;
    virtual void AdjustToServerVersion(bool flag);
    virtual void ApplyAppearance(QObject* component);
    virtual void InitFormStyle() {}
    virtual void LayoutRestored() {}
    virtual void ApplyGlobalShortcuts();

    void ReloadLocalization() override;
    void InitHelpContext() override { HelpContext = 1000; }

    // RestoreLayout and LayoutRestored with the layout-loading state set, then
    // ChildLayoutLoaded.
    void LoadLayout();
    void StoreLayout() { SaveLayout(); }

    bool IsChildWindow() const;
    // The MDI frame around the form, nullptr for a free window.
    QMdiSubWindow* MdiSubWindow() const;
    bool ClosingWithFree() const { return FClosingWithFree; }
    void setVisible(bool visible) override;

protected:
    void FormCreate() override;
    virtual void FormShow();
    void BaseActionsUpdate() override;
    virtual void aLocalizeExecute();
    // A form activated: the window manager registers or activates a child window.
    virtual void Activate();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FClosingWithFree = false;
    bool FPlaced = false;
    // Shown inside an MDI frame (still known while the frame is being destroyed).
    bool FMdiChild = false;
};

} // namespace harlock
