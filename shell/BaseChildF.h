#pragma once

// The base of every document and tool window, and the one window manager that keeps the
// open child windows with their windows-bar buttons.

#include "shell/BaseF.h"

#include "metamodel/core/MetaDatabases.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/WindowState.h"

#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QAction;
class QActionGroup;
class QMdiArea;

namespace harlock {

class TAction;
class TActionList;
class TBar;
class TBarDockControl;
class TBarItem;
class TBarManager;
class TBarRegistry;
class TFormStorage;

// What the global data module and the explorer install for the child windows; a hook that
// is not installed does nothing (or answers nothing).
struct TChildWindowHooks {
    std::function<TMetaDatabase*()> GetCurrentDatabase;
    std::function<void(TMetaDatabase* database)> SetCurrentDatabase;
    // The registered databases in registration order.
    std::function<QList<TMetaDatabase*>()> RegisteredDatabases;
};
TChildWindowHooks& ChildWindowHooks();

// A widget of the form's own frame (a row around the client panel) that stays on the form
// when the form's controls move into the client panel.
inline constexpr const char* kFormFrameProperty = "harlockFormFrame";

// The window style and the windows options the child windows follow (the defaults while
// no settings object exists).
bool IsMDIStyle();

class TfmBaseChild : public TBaseForm, public IChildWindow {
    Q_OBJECT
public:
    explicit TfmBaseChild(QWidget* parent = nullptr);
    ~TfmBaseChild() override;

    void AfterConstruction() override;

    // ---- The child-window interface ----
    virtual TMetaDatabase* GetDatabase() const { return FDatabase; }
    virtual void SetDatabase(TMetaDatabase* database);
    virtual int32_t GetImageIndex() const;
    virtual int32_t GetObjectKind() const { return -1; }
    virtual bool CanCloseWithOthers() const { return true; }
    bool HasUnsavedChanges() const { return !IsFirstActivationPending() && IsModified(); }
    virtual QString GetWindowText() const { return windowTitle(); }
    // Marks the window as close-requested and queues its close.
    void ClosePosted();
    virtual int32_t GetChildState() const { return 0; }
    virtual void SetDefaultBounds();
    virtual bool IsForDatabase(TMetaDatabase* database) const { return database == GetDatabase(); }

    // ---- Virtual operations of the child base ----
    virtual void SetClosingFlag(bool value) { FClosing = value; }
    virtual bool AskQuickLoad();
    virtual QString GetObjectName() const { return FObjectName; }
    virtual void SetObjectName(const QString& name);
    virtual void RenameObject(const QString& name);
    virtual bool IsFirstActivationPending() const { return FFirstActivationPending; }
    virtual bool IsModified() const { return false; }
    virtual void ModifiedChanged(bool modified) {}
    virtual void DatabaseNotifyOn(TMetaDatabase* database) {}
    virtual void DatabaseNotifyOff(TMetaDatabase* database) {}
    virtual QString GetStorageRoot() const;
    virtual QString GetStorageSection(int index) const;
    virtual QString GetBarsStoragePath() const;
    virtual TBarManager* GetToolbars() const = 0;
    virtual TBarItem* GetWindowBarItem() const { return nullptr; }
    virtual bool AutoRestoreLayout() const { return true; }
    virtual bool IsOwnBar(TBar* bar) const { return true; }
    virtual bool SaveQuickDescription(QStringList& lines) { return false; }
    virtual bool GetQuickSaveText(QStringList& lines) { return false; }
    virtual void QuickLoadDescription(const QStringList& lines) {}
    virtual void QuickLoadText(const QStringList& lines) {}
    virtual void EnableShortcuts(bool enabled);
    virtual void MakeDatabaseCurrent();
    virtual void ObjectChanged(const QString& objectName, const QString& subObjectName,
                               int32_t objectKind, int32_t subObjectKind, QObject* sender,
                               const QString& newName)
    {
    }
    virtual void UpdateWindowMenu() {}
    virtual void ApplyBarSettings();
    virtual bool SameDatabase(TMetaDatabase* a, TMetaDatabase* b) const { return a == b; }
    // Shows and selects a sub-object (a column, index, key, check or trigger, by its node
    // kind) of the window's object; false when the window has no such item to show.
    virtual bool FocusSubObject(const QString& name, int32_t nodeKind) { return false; }

    // The caption goes to the window-bar item, the frame and the windows-bar buttons.
    virtual void UpdateCaption();
    void SetCaption(const QString& caption);
    void SetWindowIcon();
    // Saves the text and the description into the database's quick-save folder.
    void QuickSave();
    void QuickLoad();
    // The quick-save folder of the window's database (made when blank); empty without one.
    QString QuickSaveFolder() const;
    // The explorer path of the window's object.
    QString GetObjectFullPath() const;

    bool IsCloseRequested() const { return FCloseRequested; }
    bool IsClosingFlag() const { return FClosing; }
    bool IsRenaming() const { return FRenaming; }
    bool ShortcutsEnabled() const { return FShortcutsEnabled; }
    QWidget* ClientPanel() const { return FClientPanel; }
    TActionList* ObjectActions() const { return FObjectActions; }
    TFormStorage* FormStorage() const { return FFormStorage; }
    TBarRegistry* BarRegistry() const { return FBarRegistry.get(); }

    // The window state through its frame.
    TWindowState WindowStateValue() const;
    void SetWindowStateValue(TWindowState state);
    QRect FrameBounds() const;
    void SetFrameBounds(const QRect& bounds);

    void BeginVisualChange() override;
    void EndVisualChange() override;
    void RestoreLayout() override;
    void SaveLayout() override;
    void InitFormStyle() override;
    void LayoutRestored() override;
    void AdjustToServerVersion(bool flag) override;

    // Whether the window may close now (asked before every close); true in the base.
    virtual bool FormCloseQuery() { return true; }
    bool CloseQuery() { return FormCloseQuery(); }

    // Runs after edits: reports a change of IsModified through ModifiedChanged.
    void UpdateModifiedState();

protected:
    void FormCreate() override;
    virtual void FormActivate();
    virtual void FormClose();
    virtual void FormDestroy();
    void Activate() override;
    void LoadBarsLayout(const QString& path);
    void CaptureShortcuts();
    // An action of the window's list, its keys working in `context`, running `run`.
    TAction* AddWindowAction(const char* name, const QString& caption, const QKeySequence& keys,
                             std::function<void()> run, Qt::ShortcutContext context = Qt::WindowShortcut);
    // The bar manager "bm" with its categories and its top dock "dcTop", put first in the
    // window's layout.
    std::pair<TBarManager*, TBarDockControl*> AddTopBarDock(std::initializer_list<const char*> categories);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyLoadedBarsVisibility();
    QList<TAction*> ShortcutActions() const;

    bool FCloseRequested = false;
    QWidget* FClientPanel = nullptr;
    bool FClosing = false;
    QList<int> FSavedShortcuts;
    bool FShortcutsEnabled = true;
    bool FRenaming = false;
    bool FFirstActivationPending = true;
    bool FLastModified = false;
    QPointer<TMetaDatabase> FDatabase;
    std::unique_ptr<TBarRegistry> FBarRegistry;
    QString FObjectName;
    TActionList* FObjectActions = nullptr;
    TFormStorage* FFormStorage = nullptr;
    bool FDestroyed = false;
};

// Runs the window's modified-state check (nothing for other widgets).
void UpdateModifiedState(QWidget* window);

// The one window manager: the ordered open child windows, their windows-bar buttons, the
// active and the previously active window, and what works on all windows at once.
class TWindowsManager : public QObject {
    Q_OBJECT
public:
    // host: where the main window keeps its child windows (MDI area or free windows).
    TWindowsManager(QWidget* mainWindow, TChildHost* host);
    ~TWindowsManager() override;

    QWidget* MainWindow() const { return FMain; }
    TChildHost* Host() const { return FHost; }
    // The explorer window (the receiver of window-list notices), nullptr when none.
    std::function<QObject*()> Explorer;

    void AddWindow(QWidget* form);
    void RemoveWindow(QWidget* form);
    void SetActiveWindow(TfmBaseChild* window);
    void ActivatePrevious();
    void ActivateNext();

    int GetCount() const;
    TfmBaseChild* GetWindow(int index) const;
    int GetActiveIndex() const;
    QList<TfmBaseChild*> GetWindowsCopy() const;
    int GetVisibleCount() const;
    int IndexOf(const QWidget* window) const;
    TfmBaseChild* ActiveWindow() const { return FActiveWindow; }
    TfmBaseChild* PreviousWindow() const { return FPreviousWindow; }
    // The windows-bar button of the window at an index (checkable, exclusive, its data the
    // window).
    QAction* Button(int index) const;
    QList<QAction*> Buttons() const;

    static QString ShortenCaption(const QString& text);
    QString GetWindowCaption(TfmBaseChild* window, bool shorten) const;
    void UpdateButtons();
    void ReinsertButtons();
    void NotifyExplorer();

    QRect GetChildArea() const;
    void NormalizeBounds();
    void Cascade();
    void TileHorizontal();
    void TileVertical();
    void MinimizeAll();
    void RestoreAll();
    void RestoreDefaultBounds();

    bool CloseAllExcept(bool forDesktop, QWidget* except);
    bool CloseWindowsOfDatabase(TMetaDatabase* database, bool forDesktop);
    void CloseWindowsOfKind(TMetaDatabase* database, int32_t kind);
    bool CloseQueryAll();

    void BroadcastObjectChange(const QString& objectName, const QString& subObjectName,
                               int32_t objectKind, int32_t subObjectKind, QObject* sender,
                               TMetaDatabase* database, const QString& newName);
    void RestoreDesktop(TMetaDatabase* database);

    bool ClosingForDesktop = false;
    bool RestoringDesktop = false;
    bool WereMaximized = false;

    // While a closing window leaves, the host's activation of another one is not followed.
    void BeginRemoving() { FRemoving = true; }
    void EndRemoving() { FRemoving = false; }

    // Closes a window; a failure brings it to the front and passes on. True when it closed.
    bool CloseOne(TfmBaseChild* window);

private:
    int ButtonImageIndex(TfmBaseChild* window) const;
    bool IsRegistered(const QWidget* window) const;

    QPointer<QWidget> FMain;
    QPointer<TChildHost> FHost;
    QList<QPointer<TfmBaseChild>> FWindows;
    QList<QAction*> FButtons;
    QActionGroup* FButtonGroup = nullptr;
    QPointer<TfmBaseChild> FActiveWindow;
    QPointer<TfmBaseChild> FPreviousWindow;
    bool FRemoving = false;
};

// The one window manager; nullptr until the main window makes it.
TWindowsManager* WindowsManager();

// When the windows options restrict the editors, closes the oldest windows until the
// count is within the limit; a window that refuses to close is passed over.
void LimitOpenWindows();
// The picture of a window's image index (GetImageIndex) from the shell's image lists;
// null without the lists or an image.
QIcon WindowImageIcon(TfmBaseChild* window);

// The first top-level or child form of the application of the class (or a descendant).
template <typename T>
T* FindFormByClass()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = qobject_cast<T*>(w))
            return form;
    return nullptr;
}
// The same, of the forms whose close has not been accepted (a closed one waits for its
// deletion).
template <typename T>
T* FindOpenFormByClass()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = qobject_cast<T*>(w); form && !form->HasVisualState(vsClosing))
            return form;
    return nullptr;
}
// The first registered window for the object: of the class test (TfmBaseDBDepend by
// default), whose kind the server kind takes for the kind, of that name and database.
TfmBaseChild* FindObjectWindow(const QString& name, int32_t kind, TMetaDatabase* database,
                               bool parseName,
                               const std::function<bool(TfmBaseChild*)>& windowClass = {});
// The open stored-report window of a report (its name, its storage kind, its database)
// or nullptr; a minimized one is restored.
TfmBaseChild* FindReportWindow(const QString& name, int32_t storageKind, TMetaDatabase* database);
// "owner"."name" as owner.name; a dot inside double quotes does not split.
QString NormalizeQualifiedName(const QString& text);
// Deletes the stored toolbar layouts below a key ("Bars" keys and "BarN" keys with their
// "BarCount").
void DeleteBarsLayoutKeys(const QString& key);
// Every child window puts its toolbars back to their built-in layout.
void ResetAllBars();
void ResetToolbars();

} // namespace harlock
