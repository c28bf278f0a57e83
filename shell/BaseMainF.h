#pragma once

// The server-independent main window: menus and toolbars with their stored layout, the
// windows bar and the Windows menu, the explorer's place, the desktop panel, the program's
// main commands with help, tips and external tools, and the close sequence.

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseF.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>

class QMdiArea;
class QTimer;

namespace harlock {

class TAction;
class TActionList;
class TBar;
class TBarButton;
class TBarDockControl;
class TBarItem;
class TBarManager;
class TBarPopupMenu;
class TBarRegistry;
class TBarSubItem;
class TChildHost;
class IServerKind;
class TDesktopPanelFrame;
class TFormStorage;
class TfmBaseChild;
class TMetaDatabase;
class TSplitter;
class TTips;
class TWindowsManager;

// What the libraries above the shell install for the main window; a hook that is not
// installed leaves its command disabled (or does nothing).
struct TMainWindowHooks {
    // Opens a script window: a file (empty: none), a new window or the existing one.
    std::function<QWidget*(const QString& fileName, bool newWindow)> OpenSQLScript;
    // The script windows' recent files, most recent first.
    std::function<QStringList()> RecentScripts;
    // The news window: in the background (a due check) or in the foreground.
    std::function<void(bool background)> OpenNews;
    // The file-type routine: writes the user-level type of an extension when it is missing
    // or outdated (overwrite forces it); never a default-application choice.
    std::function<bool(const QString& programPath, const QString& programId,
                       const QString& description, bool overwrite, int iconIndex,
                       const QString& extension)>
        RegisterFileType;
    // The plug-in manager builds its commands into the Plugins bar and sub-menu and its
    // option commands into the Options menu; answers how many plug-in commands it made.
    std::function<int(TBarManager* bars, TBar* pluginsBar, TBarSubItem* pluginsMenu, TBarSubItem* optionsMenu)>
        BuildPluginMenus;
    // Takes the plug-in commands out of the Plugins sub-menu and bar again.
    std::function<void(TBar* pluginsBar, TBarSubItem* pluginsMenu)> RemovePluginCommands;
    // The SQL monitor: its settings applied, its window closed and freed.
    std::function<void()> ApplySQLMonitorSettings;
    std::function<void()> CloseSQLMonitor;
    // The program-wide compile confirmation switch.
    std::function<void(bool confirm)> SetCompileConfirmation;
    // Opens an address or a file with the desktop's default application.
    std::function<bool(const QString& target)> OpenUrl;
    // Starts a program without a shell; false when it could not start.
    std::function<bool(const QString& program, const QStringList& arguments,
                       const QString& workDir)>
        StartProgram;
};
TMainWindowHooks& MainWindowHooks();

// The main commands open the windows of creator slots (creators::, CreatorNames.h): the
// creator takes the command's request (the current database, where the command passes them
// the host and the object) and returns the window or dialog it made, or nothing when it
// showed its window itself. A dialog is run modally and freed, a window is shown.
// Whether a creator of that name is installed.
bool HasCreator(const QString& name);
// Runs what a creator made: a dialog modally (freed afterwards; the answer is its result),
// a window shown (1); -1 for nothing.
int RunCreatedWindow(QObject* made);
// Calls the creator of the slot with the request and runs what it made (RunCreatedWindow);
// -1 without a creator. The creator's answers are in the request.
template <class TRequest>
int RunCreator(const TCreatorSlot<TRequest>& slot, std::type_identity_t<TRequest>& request)
{
    QObject* made = nullptr;
    if (!CallCreator(slot, request, &made))
        return -1;
    return RunCreatedWindow(made);
}
// A request of the main window's commands: the owner and the current database.
TObjectRequest DatabaseRequest(QObject* owner, TMetaDatabase* database);

// The tips of the day: one tip per line of the tips file (empty lines skipped).
class TTips : public QObject {
    Q_OBJECT
public:
    explicit TTips(QObject* parent = nullptr) : QObject(parent) {}
    bool LoadFromFile(const QString& fileName);
    QStringList Tips;
    bool ShowAtStartup = true;
    int CurrentTip = 0;
    int HelpContext = 15;
    // The index shown after last (wrapping to the first past the end).
    int NextIndex(int last) const;
};

// The tips file for a language file: ".lng" replaced by ".tps" (any case), else the
// program folder + the program's base name + ".tps".
QString TipsFileName(const QString& languageFile, const QString& programFolder,
                     const QString& programBaseName);

class TfmBaseMain : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmBaseMain(QWidget* parent = nullptr);
    ~TfmBaseMain() override;

    // ---- Virtual operations ----
    virtual bool CloseDatabases(bool atShutdown);
    virtual void UpdateFeatureActions();
    // The desktop panel of the program (GetDesktopPanelClass).
    virtual TDesktopPanelFrame* CreateDesktopPanel(QWidget* parent);
    virtual void ResetSearchState();
    virtual bool HasDatabases() const;
    virtual bool CanPrintMetadata() const;
    virtual bool CanMakeHTMLReport() const;
    virtual bool CanCreateObject() const;
    virtual QString GetBarsStoragePath() const;
    virtual void BarVisibilityChanged(TBar* bar);
    virtual void ApplySettings();
    virtual void SaveSettings();
    virtual void RestoreMainLayout();
    virtual void SaveMainLayout();
    virtual void ResetBars();
    virtual void UpdateCaption();

    void InitFormStyle() override;
    void LayoutRestored() override;

    // ---- Components ----
    bool IsMDI() const { return FMDI; }
    TBarManager* BarManager() const { return bmMain; }
    TActionList* MainActions() const { return alMain; }
    TAction* Action(const QString& name) const;
    TBar* FindBar(const QString& name) const;
    TBarItem* Item(const QString& name) const;
    TBarSubItem* WindowsMenu() const { return FWindowsMenu; }
    TBarPopupMenu* WindowsBarPopup() const { return pmWindowsBar; }
    QMdiArea* MdiArea() const { return FMdiArea; }
    TChildHost* ChildHost() const { return FHost; }
    TWindowsManager* Manager() const { return FManager; }
    QWidget* ExplorerHost() const { return FExplorerHost; }
    TSplitter* ExplorerSplitter() const { return spDBExplorer; }
    TDesktopPanelFrame* DesktopPanel() const { return FDesktopPanel; }
    TFormStorage* Storage() const { return FFormStorage; }
    TTips* Tips() const { return FTips; }
    QWidget* Explorer() const;

    // Updates the main actions' states now.
    void UpdateActions();
    // Rebuilds the Windows menu as opening it does.
    void RebuildWindowsMenu();
    void BuildExternalTools();
    void BuildAdditionalHelp();
    // Shows the tip of the day when forced or when asked at start-up.
    void ShowTips(bool force);
    void ReloadTips(const QString& languageFile);
    // The desktop panel's visibility: option on and no MDI child.
    void UpdateDesktopPanelVisibility();
    // Arranges the bars of the main dock in their rows.
    void ArrangeMainBars();
    // The explorer's visibility per the View toggle, then the caption.
    void ShowExplorerState();
    void ToggleExplorer(bool visible);

    // The news detector: starts at 3000 ms, then checks every 30000 ms.
    void StartNewsDetector();
    QTimer* NewsDetector() const { return FNewsTimer; }
    // One check: while shown, with automatic polling on and the poll interval passed, the
    // news window checks in the background (busy: the detector only restarts).
    void NewsTick();

    void IncBusy() { ++FBusy; }
    void DecBusy() { FBusy = FBusy > 0 ? FBusy - 1 : 0; }
    bool IsBusy() const { return FBusy > 0; }
    bool IsShutdownPending() const { return FShutdownPending; }
    // The end of the program without a user (a signal): no quit question, the
    // windows close as at the end of the desktop session.
    void QuitWithoutUser();

    // Runs the close sequence (FormCloseQuery); true when the window may close.
    bool FormCloseQuery();

    // The quit question: answers OK and reports the check box; tests may answer it.
    std::function<bool(const QString& text, const QString& checkText, bool& checked)> OnConfirmQuit;
    // The tips dialog: runs it over the component (tests may answer it).
    std::function<void(TTips* tips)> OnShowTips;

    // Merges the child's own main menu into the main menu (its sub-menus of the same caption
    // into those of the main menu); UnmergeChildMenu takes every merged link out again.
    void MergeChildMenu(TfmBaseChild* child);
    void UnmergeChildMenu();
    TfmBaseChild* MergedChild() const;

    // Opens the file in a new script window (drops, the open-script message).
    void OpenScriptFile(const QString& fileName);

    // The start-up step after the splash (tmHideSplash).
    virtual void TimerTimer();
    // TimerTimer once, from the splash timer or the first paint, whichever comes first.
    void RunStartupStep();
    virtual void OpenCommandLineScript();

    // The command-line parameters the start-up step reads (the process's by default).
    QStringList CommandLine;

protected:
    void FormCreate() override;
    void FormShow() override;
    virtual void FormClose();
    virtual void FormDestroy();
    virtual void MainActionsUpdate();
    // The explorer the creator table makes.
    virtual void CreateExplorer();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    TAction* AddAction(const QString& name, const QString& category, const QString& caption,
                       const QString& shortCut = {}, const QString& icon = {});
    TBarButton* AddButton(const QString& name, TAction* action);
    // An action named after a creator slot ("Creator"), enabled while the slot's creator is
    // installed; SetActionRequest gives it its command.
    TAction* AddSlotAction(const QString& name, const QString& category, const QString& caption,
                           const QString& creator, const QString& icon);
    static void SetActionRequest(TAction* action, std::function<void()> run);
    // The database the main commands act on (the current one).
    TMetaDatabase* CommandDatabase() const;
    // A button on bars and menus that runs a typed slot's creator (disabled without it): the
    // creator gets the main window, and the current database when it takes an object request.
    template <class TRequest>
    TAction* AddCreatorAction(const QString& name, const QString& category, const QString& caption,
                              const TCreatorSlot<TRequest>& creator, const QString& icon = {})
    {
        TAction* action = AddSlotAction(name, category, caption, creator.Name, icon);
        SetActionRequest(action, [this, &creator] {
            TRequest request;
            if constexpr (std::is_base_of_v<TObjectRequest, TRequest>)
                static_cast<TObjectRequest&>(request) = DatabaseRequest(this, CommandDatabase());
            else
                request.Owner = this;
            RunCreator(creator, request);
        });
        return action;
    }
    void OpenDatabaseWindow(int kind, int mode);
    void OpenUrl(const QString& url);

    TBarManager* bmMain = nullptr;
    TActionList* alMain = nullptr;
    TBarDockControl* dcMenu = nullptr;
    TBarDockControl* dcMain = nullptr;
    TBarDockControl* dcLeft = nullptr;
    TBarDockControl* dcRight = nullptr;
    TBarDockControl* dcBottom = nullptr;
    TSplitter* spDBExplorer = nullptr;
    TBarPopupMenu* pmWindowsBar = nullptr;
    TBarPopupMenu* pmRecentScripts = nullptr;
    QTimer* tmHideSplash = nullptr;
    TBarSubItem* FWindowsMenu = nullptr;
    TBarSubItem* FCloseMenu = nullptr;
    TBarSubItem* FExtToolsMenu = nullptr;
    TBarSubItem* FAddHelpMenu = nullptr;
    TBarSubItem* FServicesMenu = nullptr;
    TBarSubItem* FToolsMenu = nullptr;
    TBarSubItem* FPluginsMenu = nullptr;
    TBarSubItem* FViewMenu = nullptr;
    TBarSubItem* FHelpMenu = nullptr;
    // The Help menu's web links and their addresses.
    QList<std::pair<TBarItem*, std::function<QString(IServerKind*)>>> FWebLinks;
    TBarSubItem* FOptionsMenu = nullptr;
    TBarSubItem* FDatabaseMenu = nullptr;
    QWidget* FCentral = nullptr;

private:
    void CreateBars();
    void CreateMainActions();
    void WindowsBarButton(QAction* button, int change);
    void WindowsBarMouse(QAction* button, Qt::MouseButton which, const QPoint& globalPos);
    void CtrlTab();
    void KeepKeyFilterFirst();
    void FitHeight();
    void FitToWorkArea();
    void CloseKindClicked(TBarItem* item);
    void RunExternalTool(int index);
    void FillRecentScripts();
    QString ProductTitle() const;

    bool FMDI = true;
    bool FArranging = false;
    bool FSwitching = false;
    bool FShutdownPending = false;
    bool FCloseApproved = false;
    bool FAboutOpen = false;
    // Without a splash, the start-up step waits for the first paint only; it runs once.
    bool FStartupAtFirstPaint = false;
    bool FStartupDone = false;
    bool FInVisibilityChange = false;
    bool FExplorerToggleBound = false;
    int FBusy = 0;
    QMdiArea* FMdiArea = nullptr;
    QWidget* FExplorerHost = nullptr;
    TChildHost* FHost = nullptr;
    TWindowsManager* FManager = nullptr;
    TDesktopPanelFrame* FDesktopPanel = nullptr;
    TFormStorage* FFormStorage = nullptr;
    TTips* FTips = nullptr;
    std::unique_ptr<TBarRegistry> FBarRegistry;
    QPointer<QObject> FExplorer;
    QPointer<QAction> FPopupWindowButton;
    QList<QPointer<TBarItem>> FWindowItems;
    QTimer* FNewsTimer = nullptr;
    QPointer<TfmBaseChild> FMergedChild;
    QPointer<TBarManager> FMergedManager;
    QList<QPointer<TBarItem>> FMergedCopies;
};

// A picture of the icon theme by name, whatever sizes the theme has of it.
QIcon MainThemeIcon(const QString& name);

// The main window while it exists (nullptr otherwise).
TfmBaseMain* MainWindow();

} // namespace harlock
