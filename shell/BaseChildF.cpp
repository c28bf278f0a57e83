/*
 * Gives child windows their common behaviour and keeps the register of the open ones. TfmBaseChild
 * handles a window's object, database, stored layout, toolbars, quick save and closing;
 * TWindowsManager keeps a list of windows with a matching list of buttons, tracks the active and
 * previous window, and arranges or closes windows in groups. They meet through gWindowsManager,
 * which is null while no manager exists, so window code tests it first. Windows enter the register
 * through a form hook or the host's activation signal and leave it in closeEvent or the
 * destructor. Free routines find windows by object, limit their number and reset stored bars.
 */
#include "shell/BaseChildF.h"

#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "shell/ChildWindowOptions.h"
#include "shell/ImagesDm.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/Splitter.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Not owned here. The manager's constructor sets it, and its destructor clears it only if it still
// points to that manager.
TWindowsManager* gWindowsManager = nullptr;

// The count of the image list the window icons come from.
constexpr int kMainImageCount = 431;

TBaseWindows::TDNBarType BarTypeOption()
{
    return ChildWindowOptions().BarType;
}

// Empty without a server kind; RestoreLayout and SaveLayout treat an empty root as having no
// storage.
QString ToolsKeyOf(int32_t kind, bool common)
{
    IServerKind* sk = GetServerKind();
    if (!sk)
        return {};
    return common ? sk->GetCommonBarsKey() : sk->GetToolsKey();
}

// ok tells an unreadable file from an empty one, as both give an empty list. QuickLoad depends on
// this to leave the window's text alone when the file is absent.
QStringList ReadLines(const QString& fileName, bool& ok)
{
    QFile file(fileName);
    ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList lines;
    if (!ok)
        return lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines.append(in.readLine());
    return lines;
}

void WriteLines(const QString& fileName, const QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    // The last line gets its newline too, so ReadLines returns the same number of lines, trailing
    // empty ones included.
    for (const QString& line : lines)
        out << line << '\n';
}

// An object name as a file name inside the quick-save folder.
QString QuickSaveFileName(const QString& objectName)
{
    QString name = ReplaceInvalidFileChars(objectName);
    // On Unix-like platforms a leading dot hides the file; ".tmp" is therefore stored as "_tmp".
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

} // namespace

TChildWindowHooks& ChildWindowHooks()
{
    static TChildWindowHooks hooks;
    return hooks;
}

bool IsMDIStyle()
{
    // The living host decides while there is one. The option counts only without a host, so
    // changing it does not alter the answer for windows already hosted.
    if (gWindowsManager && gWindowsManager->Host())
        return gWindowsManager->Host()->IsMDI();
    return ChildWindowOptions().MDIStyle;
}

TWindowsManager* WindowsManager()
{
    return gWindowsManager;
}

// ---------------------------------------------------------------------------------------
// TfmBaseChild

TfmBaseChild::TfmBaseChild(QWidget* parent) : TBaseForm(parent)
{
    // The window deletes itself after closing, so code that runs across a close must hold it
    // through a guarded pointer, as CloseOne does.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(526, 330);
    FClientPanel = Named("ClientPanel", new QWidget(this));
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    layout->addWidget(FClientPanel);

    FObjectActions = new TActionList(this, QStringLiteral("ObjectActions"));
    auto add = [this](const QString& name, const QString& key) {
        TAction* a = FObjectActions->Add(name, QString(), TextToShortCut(key));
        a->SetCategory(QStringLiteral("Windows"));
        return a;
    };
    add(QStringLiteral("aResize"), QStringLiteral("Shift+Ctrl+F5"))->OnExecute = [this](TAction*) {
        SetWindowStateValue(WindowStateValue() == wsMaximized ? wsNormal : wsMaximized);
    };
    add(QStringLiteral("aClose1"), QStringLiteral("Ctrl+F4"))->OnExecute = [this](TAction*) { close(); };
    add(QStringLiteral("aClose2"), QStringLiteral("Alt+F3"))->OnExecute = [this](TAction*) { close(); };
    TAction* def = add(QStringLiteral("aDefaultSize"), QStringLiteral("Ctrl+D"));
    def->SetCaption(QStringLiteral("Restore Default Size"));
    def->SetHint(QStringLiteral("Restore Default Window Size and Position"));
    def->SetImageIndex(85);
    def->OnExecute = [this](TAction*) {
        if (WindowStateValue() == wsNormal)
            SetDefaultBounds();
    };
    TShortcutRouter::ForForm(this)->AddActionList(FObjectActions);

    // The storage starts inactive and without a location. SaveLayout and RestoreLayout set root
    // and section each time before they activate it. For "MDI", -1 means nothing was recorded, 0 a
    // free window and 1 an MDI child.
    FFormStorage = Named("FormStorage", new TFormStorage(this, this));
    FFormStorage->SetActive(false);
    FFormStorage->SetVersion(2);
    FFormStorage->AddStoredValue(QStringLiteral("WinState"), 0);
    FFormStorage->AddStoredValue(QStringLiteral("MDI"), -1);
}

// Covers a window destroyed without being closed. After a normal close the manager no longer knows
// it, and RemoveWindow returns at once.
TfmBaseChild::~TfmBaseChild()
{
    if (gWindowsManager)
        gWindowsManager->RemoveWindow(this);
}

void TfmBaseChild::AfterConstruction()
{
    // The move into the client panel is done once, however often this is called.
    if (IsConstructed())
        return;
    // Controls placed directly on the form move into the client panel; a splitter keeps
    // its open or closed state.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // What stays on the form itself: the client panel, separate windows such as owned dialogs,
        // and frame parts marked with kFormFrameProperty, like the dock made by AddTopBarDock.
        if (!w || w == FClientPanel || w->isWindow() || w->property(kFormFrameProperty).toBool())
            continue;
        auto* splitter = qobject_cast<TSplitter*>(w);
        const bool open = splitter && splitter->IsOpened();
        w->setParent(FClientPanel);
        if (splitter && open)
            splitter->OpenSplitter();
        else if (splitter)
            splitter->CloseSplitter();
    }
    TBaseForm::AfterConstruction();
}

void TfmBaseChild::FormCreate()
{
    SetWindowIcon();
    TBaseForm::FormCreate();
    // A name the window's constructor gave (the tool windows' own names) stays.
    UpdateCaption();
    // The shortcuts are recorded while they are all in force, so that EnableShortcuts(false) can
    // clear them and a later EnableShortcuts(true) can put them back.
    FShortcutsEnabled = true;
    CaptureShortcuts();
    if (AutoRestoreLayout()) {
        LoadLayout();
    } else {
        InitFormStyle();
        NotifyMainWindow();
    }
}

int32_t TfmBaseChild::GetImageIndex() const
{
    // Usable indexes run from 0 to 430, the last of the 431 images; 19 is refused as well. -1
    // means no icon, and WindowImageIcon then returns an empty one.
    const int32_t image = GetObjectKindImage(GetObjectKind());
    if (image == 19 || image < 0 || image >= kMainImageCount)
        return -1;
    return image;
}

void TfmBaseChild::SetWindowIcon()
{
    // An empty icon is not set, so the window keeps the one it has. The buttons are refreshed
    // either way, as they show the same picture.
    if (const QIcon icon = WindowImageIcon(this); !icon.isNull())
        setWindowIcon(icon);
    if (gWindowsManager)
        gWindowsManager->UpdateButtons();
}

// Null is a valid value and detaches the window from its database; the group closing routines use
// it so. FDatabase is assigned before AdjustToServerVersion because that reads it back through
// GetDatabase. The explorer gets the same message as for a new window, to tell it that the picture
// of open windows has changed.
void TfmBaseChild::SetDatabase(TMetaDatabase* database)
{
    if (SameDatabase(FDatabase, database))
        return;
    FDatabase = database;
    AdjustToServerVersion(true);
    UpdateCaption();
    if (gWindowsManager && gWindowsManager->Explorer)
        if (QObject* explorer = gWindowsManager->Explorer())
            SendMessageEvent(explorer, WM_EXPLORERWINDOWSCHANGED, EXPLORER_WINDOW_ADDED);
}

void TfmBaseChild::AdjustToServerVersion(bool flag)
{
    AdjustControlsToServer(this, GetDatabase(), flag);
}

// The close is queued, so the caller can finish its work on the window before the window goes.
// closeEvent resets FCloseRequested when the close is refused.
void TfmBaseChild::ClosePosted()
{
    FCloseRequested = true;
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

bool TfmBaseChild::AskQuickLoad()
{
    const QString text = LocalizeMessage(QStringLiteral("sQuickLoadObj"), QStringLiteral("Quick load '%s'?"))
                             .replace(QStringLiteral("%s"), GetObjectName());
    return ShowMessageDialog(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes;
}

// Only a name that differs reloads the layout, but the caption is refreshed even for the same
// name.
void TfmBaseChild::SetObjectName(const QString& name)
{
    if (name != FObjectName) {
        FObjectName = name;
        if (AutoRestoreLayout())
            LoadLayout();
    }
    UpdateCaption();
}

// FRenaming is set only for this call. RestoreLayout reads it and, when the stored placement
// cannot be used, leaves the bounds alone instead of moving the renamed window to its default
// place.
void TfmBaseChild::RenameObject(const QString& name)
{
    const TBusyFlag renaming(FRenaming);
    SetObjectName(name);
}

QString TfmBaseChild::GetStorageRoot() const
{
    return ToolsKeyOf(GetObjectKind(), false);
}

QString TfmBaseChild::GetStorageSection(int) const
{
    IServerKind* sk = GetServerKind();
    return sk ? sk->GetToolSubKey(GetObjectKind()) : QString();
}

// Root "A\Tools" with section "Table" gives "A\Tools\Table\Bars". An empty section, or one that
// ends in a backslash, gets no second one. Without a root the path is empty and LoadBarsLayout
// loads nothing.
QString TfmBaseChild::GetBarsStoragePath() const
{
    QString root = GetStorageRoot();
    if (root.isEmpty())
        return {};
    root += QLatin1Char('\\') + GetStorageSection(0);
    if (!root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('\\');
    return root + QStringLiteral("Bars");
}

// The order of this list matters: CaptureShortcuts and EnableShortcuts pair actions with saved
// shortcuts by position alone, so the action lists must not be reordered between the two calls.
QList<TAction*> TfmBaseChild::ShortcutActions() const
{
    QList<TAction*> out;
    for (TActionList* list : findChildren<TActionList*>(Qt::FindChildrenRecursively))
        for (TAction* a : list->Actions())
            if (a)
                out.append(a);
    return out;
}

void TfmBaseChild::CaptureShortcuts()
{
    FSavedShortcuts.clear();
    for (TAction* a : ShortcutActions())
        FSavedShortcuts.append(a->ShortCut());
}

void TfmBaseChild::EnableShortcuts(bool enabled)
{
    // A repeated call changes nothing.
    if (enabled == FShortcutsEnabled)
        return;
    FShortcutsEnabled = enabled;
    const QList<TAction*> actions = ShortcutActions();
    // Disabling writes 0, no shortcut. Enabling takes the saved value at the same position, and a
    // position past the end of the saved list also yields 0.
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->SetShortCut(enabled ? FSavedShortcuts.value(i) : 0);
}

void TfmBaseChild::MakeDatabaseCurrent()
{
    if (ChildWindowHooks().SetCurrentDatabase)
        ChildWindowHooks().SetCurrentDatabase(GetDatabase());
}

// An MDI child's state belongs to the subwindow around it, a free window's to the window itself.
// SetWindowStateValue, FrameBounds and SetFrameBounds follow the same rule, so bounds are relative
// to the MDI area in the first case and to the screen in the second.
TWindowState TfmBaseChild::WindowStateValue() const
{
    return TWindowState(FrameWindowState(MdiSubWindow() ? static_cast<QWidget*>(MdiSubWindow()) : this));
}

void TfmBaseChild::SetWindowStateValue(TWindowState state)
{
    ShowFrameInState(MdiSubWindow() ? static_cast<QWidget*>(MdiSubWindow()) : this, state, false);
}

QRect TfmBaseChild::FrameBounds() const
{
    return MdiSubWindow() ? MdiSubWindow()->geometry() : geometry();
}

void TfmBaseChild::SetFrameBounds(const QRect& bounds)
{
    if (MdiSubWindow())
        MdiSubWindow()->setGeometry(bounds);
    else
        setGeometry(bounds);
}

void TfmBaseChild::SetDefaultBounds()
{
    // A window placed at the screen centre or of fixed size keeps its bounds.
    if (property("ScreenCentered").toBool() || minimumSize() == maximumSize())
        return;
    // A free window that is minimized or maximized goes back to normal first, and so does a
    // minimized MDI child. A maximized MDI child stays as it is and leaves at the next test, since
    // it already fills the area.
    if (!IsMDIStyle() || WindowStateValue() == wsMinimized)
        if (WindowStateValue() != wsNormal && !(IsMDIStyle() && WindowStateValue() == wsMaximized))
            SetWindowStateValue(wsNormal);
    if (WindowStateValue() == wsMaximized)
        return;
    if (gWindowsManager)
        SetFrameBounds(gWindowsManager->GetChildArea());
}

void TfmBaseChild::InitFormStyle()
{
    IncludeVisualState(vsSettingFormStyle);
    TWindowsManager* manager = gWindowsManager;
    TChildHost* host = manager ? manager->Host() : nullptr;
    if (host && !host->Contains(this)) {
        // Must be read before AddChild, after which the host's list is no longer empty.
        const int onlyChild = host->Children().isEmpty();
        host->AddChild(this);
        if (host->IsMDI()) {
            // The default bounds come before maximizing, so the child has a sensible size to
            // return to when it is restored.
            SetDefaultBounds();
            if (onlyChild && ChildWindowOptions().MDIChildState == TBaseWindows::wsMaximized)
                MdiSubWindow()->setWindowState(Qt::WindowMaximized);
        }
    }
    ExcludeVisualState(vsSettingFormStyle);
}

void TfmBaseChild::BeginVisualChange()
{
    FClientPanel->setUpdatesEnabled(false);
}

void TfmBaseChild::EndVisualChange()
{
    // There is no nesting count: the first EndVisualChange switches painting on again, whatever
    // number of BeginVisualChange calls came before.
    FClientPanel->setUpdatesEnabled(true);
    FClientPanel->update();
}

// The window title is the source; this copies it to the window's bar item and its MDI frame, then
// has the manager rebuild the button texts. After a plain setWindowTitle this call is needed to
// pass the new title on.
void TfmBaseChild::UpdateCaption()
{
    if (TBarItem* item = GetWindowBarItem())
        item->SetCaption(windowTitle());
    if (MdiSubWindow())
        MdiSubWindow()->setWindowTitle(windowTitle());
    if (gWindowsManager)
        gWindowsManager->UpdateButtons();
}

void TfmBaseChild::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
    UpdateCaption();
}

QString TfmBaseChild::GetObjectFullPath() const
{
    IServerKind* sk = GetServerKind();
    return sk ? sk->BuildExplorerFullPath(GetDatabase(), GetObjectName(),
                                          GetObjectKindImage(GetObjectKind()))
              : QString();
}

// ---- Layout ----

void TfmBaseChild::SaveLayout()
{
    TBaseForm::SaveLayout();
    // Storage errors are swallowed, because FormDestroy calls this in the middle of closing and a
    // failed save must not stop that.
    try {
        const QString root = GetStorageRoot();
        const QString section = GetStorageSection(0);
        if (!root.isEmpty() && !section.isEmpty()) {
            FFormStorage->SetIniFileName(root);
            FFormStorage->SetIniSection(section);
            const bool mdi = IsMDIStyle();
            const int state = WindowStateValue();
            // Under MDI the state is written as 0 and not used again: RestoreLayout reads WinState
            // only for free windows. The style is recorded beside it, so a placement saved in the
            // other style can be recognised.
            FFormStorage->SetStoredValue(QStringLiteral("WinState"), mdi ? 0 : state);
            FFormStorage->SetStoredValue(QStringLiteral("MDI"), mdi ? 1 : 0);
            FFormStorage->SetActive(true);
            FFormStorage->SaveFormPlacement();
        }
        // Bars are left unsaved in the dnbtNav style, in which the window's own bars are hidden;
        // saving then would store them as hidden for the other styles too.
        TBarManager* bars = GetToolbars();
        if (bars && FBarRegistry && !bars->RegistryPath.isEmpty() && BarTypeOption() != TBaseWindows::dnbtNav)
            FBarRegistry->SaveBars();
    } catch (const std::exception&) {
    }
}

void TfmBaseChild::RestoreLayout()
{
    // Bars are loaded first, then the placement. Without a storage location, or with a placement
    // that does not fit the current window style, a normal window takes its default bounds.
    TBaseForm::RestoreLayout();
    try {
        if (GetToolbars())
            LoadBarsLayout(GetBarsStoragePath());
        const QString root = GetStorageRoot();
        const QString section = GetStorageSection(0);
        FFormStorage->SetIniFileName(root);
        FFormStorage->SetIniSection(section);
        FFormStorage->SetActive(true);
        if (root.isEmpty() || section.isEmpty()) {
            if (WindowStateValue() == wsNormal)
                SetDefaultBounds();
            return;
        }
        const bool mdi = IsMDIStyle();
        // -1 is also what comes back when nothing was stored, so a first opening and an unrecorded
        // style look alike to StoredPlacementUsable.
        const int storedMdi = FFormStorage->ReadInteger(QStringLiteral("MDI"), -1);
        if (!StoredPlacementUsable(storedMdi, mdi, FRenaming, WindowStateValue() == wsNormal)) {
            FFormStorage->RestoreFormPlacement(false);
            if (WindowStateValue() == wsNormal && !FRenaming)
                SetDefaultBounds();
            return;
        }
        // The default bounds are set first and the stored placement then overrides them.
        if (!mdi)
            SetDefaultBounds();
        FFormStorage->RestoreFormPlacement(true);
        if (!mdi) {
            bool ok = false;
            const int state = FFormStorage->StoredValue(QStringLiteral("WinState")).toString().toInt(&ok);
            // A stored number outside the range of window states is ignored, and so is text that
            // is no number.
            if (ok && state >= wsNormal && state <= wsMaximized)
                SetWindowStateValue(TWindowState(state));
        }
        // A window that comes back minimized runs its activation work now, so its database becomes
        // current and its first modified check does not wait until someone restores it.
        if (WindowStateValue() == wsMinimized)
            FormActivate();
    } catch (const std::exception&) {
    }
}

void TfmBaseChild::LoadBarsLayout(const QString& path)
{
    TBarManager* bars = GetToolbars();
    if (!bars)
        return;
    // The registry object is made once and kept. The path is renewed at each load, and SaveLayout
    // skips the bars while it is empty.
    if (!FBarRegistry)
        FBarRegistry = std::make_unique<TBarRegistry>(bars, path);
    bars->RegistryPath = path;
    if (!path.isEmpty() && FBarRegistry->LoadBars())
        ApplyLoadedBarsVisibility();
}

// Corrects what the stored layout made visible. In the dnbtNav style the window's own bars are
// hidden even if stored as shown, while other bars keep their state. In the other styles a hidden
// bar without AllowClose is shown again, and a closable one stays hidden.
void TfmBaseChild::ApplyLoadedBarsVisibility()
{
    TBarManager* bars = GetToolbars();
    const bool navOnly = BarTypeOption() == TBaseWindows::dnbtNav;
    for (TBar* bar : bars->Bars()) {
        if (navOnly) {
            if (IsOwnBar(bar))
                bar->setVisible(false);
        } else if (bar->isHidden() && !bar->property("AllowClose").toBool()) {
            bar->setVisible(true);
        }
    }
}

void TfmBaseChild::LayoutRestored()
{
    TBaseForm::LayoutRestored();
    TBarManager* bars = GetToolbars();
    if (!bars)
        return;
    const bool floating = ChildWindowOptions().FloatingBars;
    for (TBar* bar : bars->Bars()) {
        if (IsOwnBar(bar))
            bar->setVisible(BarTypeOption() != TBaseWindows::dnbtNav);
        // dsNoneFlag in NotDocking forbids the state of being docked nowhere. Clearing it lets a
        // bar float; setting it keeps the bar in a dock.
        if (floating)
            bar->SetNotDocking(bar->NotDocking() & ~TBarNotDocking(dsNoneFlag));
        else
            bar->SetNotDocking(bar->NotDocking() | dsNoneFlag);
    }
}

void TfmBaseChild::ApplyBarSettings()
{
    // Without a registry object no bars were ever loaded for this window, so there are no defaults
    // to return to.
    if (!FBarRegistry)
        return;
    const bool navOnly = BarTypeOption() == TBaseWindows::dnbtNav;
    FBarRegistry->RestoreDefaultBars(navOnly);
    if (!IsMDIStyle() && !navOnly)
        if (TBarManager* bars = GetToolbars())
            for (TBar* bar : bars->Bars())
                bar->setVisible(true);
}

// ---- Quick save ----

QString TfmBaseChild::QuickSaveFolder() const
{
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    if (!GetDatabase())
        return {};
    QString folder = db ? QString::fromUtf8(db->QuickSaveDirectory).trimmed() : QString();
    // With no folder set, the path is made from the documents folder, the product folder name and
    // the alias: alias "Employee" ends in "/QuickSave/Employee/". The result is kept in the
    // database object, so later calls return the same folder even if the alias changes.
    if (folder.isEmpty()) {
        IServerKind* sk = GetServerKind();
        const QString product = sk ? sk->GetProductFolderName() : QStringLiteral("Dunmere");
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                 + ReplaceInvalidFileChars(product) + QStringLiteral("/QuickSave/")
                 + ReplaceInvalidFileChars(QString::fromUtf8(GetDatabase()->GetAlias())) + QLatin1Char('/');
        if (db)
            db->QuickSaveDirectory = folder.toUtf8();
    }
    // The callers append the file name directly, so a folder entered without a final slash needs
    // one here.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TfmBaseChild::QuickSave()
{
    if (!GetDatabase())
        return;
    const QString folder = QuickSaveFolder();
    QDir().mkpath(folder);
    const QString base = folder + QuickSaveFileName(GetObjectName());
    // Each getter answers whether the window has that kind of content, and only then is its file
    // written. The list is cleared in between so that the description does not start with the SQL
    // text.
    QStringList lines;
    if (GetQuickSaveText(lines))
        WriteLines(base + QStringLiteral(".sql"), lines);
    lines.clear();
    if (SaveQuickDescription(lines))
        WriteLines(base + QStringLiteral(".description"), lines);
}

void TfmBaseChild::QuickLoad()
{
    if (!GetDatabase())
        return;
    const QString folder = QuickSaveFolder();
    // The question is asked only when the folder exists, so a database without quick saves never
    // prompts.
    if (!QDir(folder).exists() || !AskQuickLoad())
        return;
    const QString base = folder + QuickSaveFileName(GetObjectName());
    QStringList lines;
    bool ok = false;
    // The text fetched here is not used; the call only asks whether the window has a text to load.
    // Text and description are loaded independently, and an unreadable file leaves its part
    // untouched.
    if (GetQuickSaveText(lines)) {
        const QStringList loaded = ReadLines(base + QStringLiteral(".sql"), ok);
        if (ok)
            QuickLoadText(loaded);
    }
    lines.clear();
    if (SaveQuickDescription(lines)) {
        const QStringList loaded = ReadLines(base + QStringLiteral(".description"), ok);
        if (ok)
            QuickLoadDescription(loaded);
    }
}

// ---- Activation, modified state, closing ----

void TfmBaseChild::Activate()
{
    TBaseForm::Activate();
    FormActivate();
}

void TfmBaseChild::FormActivate()
{
    if (GetDatabase())
        MakeDatabaseCurrent();
    // The flag has to be cleared first, since UpdateModifiedState returns early while the first
    // activation is pending.
    if (FFirstActivationPending) {
        FFirstActivationPending = false;
        UpdateModifiedState();
    }
}

// ModifiedChanged runs only when the state flips. FLastModified is stored before that call, so a
// nested update made from inside it sees the new value and stops.
void TfmBaseChild::UpdateModifiedState()
{
    if (IsFirstActivationPending())
        return;
    const bool modified = IsModified();
    if (modified == FLastModified)
        return;
    FLastModified = modified;
    ModifiedChanged(modified);
}

void UpdateModifiedState(QWidget* window)
{
    if (auto* child = qobject_cast<TfmBaseChild*>(window))
        child->UpdateModifiedState();
}

void TfmBaseChild::FormClose()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // From here on AddWindow refuses the window, so a late activation cannot bring it back into
    // the register.
    IncludeVisualState(vsClosing);
}

void TfmBaseChild::FormDestroy()
{
    // Saves and releases once only. The layout is saved before the bar registry is dropped,
    // because SaveLayout stores the bars through it.
    if (FDestroyed)
        return;
    FDestroyed = true;
    SaveLayout();
    FBarRegistry.reset();
}

// Asks first and changes nothing on a refusal. An accepted close then marks the window as closing,
// saves its layout while its frame still exists, takes it out of the register and hides the MDI
// frame.
void TfmBaseChild::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        FCloseRequested = false;
        return;
    }
    event->accept();
    FormClose();
    TBaseForm::closeEvent(event);
    // The base class can still refuse; the closing mark is then taken back, or AddWindow would go
    // on ignoring a window that stays open.
    if (!event->isAccepted()) {
        ExcludeVisualState(vsClosing);
        FCloseRequested = false;
        return;
    }
    FormDestroy();
    TWindowsManager* manager = gWindowsManager;
    // Hiding a subwindow can make the MDI area activate another child. The whole removal therefore
    // lies between BeginRemoving and EndRemoving.
    if (manager)
        manager->BeginRemoving();
    if (manager)
        manager->RemoveWindow(this);
    if (QMdiSubWindow* sub = MdiSubWindow()) {
        sub->hide();
        // The subwindow is deleted later, not now, because this handler belongs to the widget
        // inside it and is still running.
        sub->deleteLater();
    }
    if (manager)
        manager->EndRemoving();
}

bool TfmBaseChild::event(QEvent* event)
{
    if (auto* message = dynamic_cast<TMessageEvent*>(event)) {
        if (message->Msg == WM_DATABASESWITCHED) {
            // LParam carries the database pointer; a nonzero WParam switches the notification on,
            // zero switches it off.
            auto* db = reinterpret_cast<TMetaDatabase*>(message->LParam);
            if (message->WParam)
                DatabaseNotifyOn(db);
            else
                DatabaseNotifyOff(db);
            return true;
        }
    }
    return TBaseForm::event(event);
}

// ---------------------------------------------------------------------------------------
// TWindowsManager

TWindowsManager::TWindowsManager(QWidget* mainWindow, TChildHost* host)
    : QObject(mainWindow), FMain(mainWindow), FHost(host)
{
    FButtonGroup = new QActionGroup(this);
    FButtonGroup->setExclusive(true);
    gWindowsManager = this;
    // These hooks capture this manager, so they must not outlive it; the destructor clears them.
    BaseFormHooks().RegisterChildWindow = [this](QWidget* w) { AddWindow(w); };
    BaseFormHooks().UnregisterChildWindow = [this](QWidget* w) { RemoveWindow(w); };
    BaseFormHooks().PreviousWindow = [this]() -> TTolvBaseForm* { return FPreviousWindow.data(); };
    if (host) {
        connect(host, &TChildHost::ChildActivated, this, [this](QWidget* w) {
            // Activations that the host reports during a removal are side effects, not choices of
            // the user, and must not change the active window.
            if (FRemoving)
                return;
            if (auto* child = qobject_cast<TfmBaseChild*>(w))
                if (!child->HasVisualState(vsClosing))
                    AddWindow(child);
        });
    }
}

TWindowsManager::~TWindowsManager()
{
    // If a newer manager has taken over, the global pointer and the hooks are its own and stay.
    if (gWindowsManager == this) {
        gWindowsManager = nullptr;
        BaseFormHooks().RegisterChildWindow = nullptr;
        BaseFormHooks().UnregisterChildWindow = nullptr;
        BaseFormHooks().PreviousWindow = nullptr;
    }
    // The buttons were created without a parent, so nothing else deletes them.
    qDeleteAll(FButtons);
}

bool TWindowsManager::IsRegistered(const QWidget* window) const
{
    return IndexOf(window) >= 0;
}

int TWindowsManager::IndexOf(const QWidget* window) const
{
    for (int i = 0; i < FWindows.size(); ++i)
        if (FWindows[i] == window)
            return i;
    return -1;
}

int TWindowsManager::ButtonImageIndex(TfmBaseChild* window) const
{
    const int image = window->GetImageIndex();
    if (window->GetChildState() != 0 || image < 0)
        return image;
    return GetObjectKindImage(window->GetObjectKind(), true) >= 0 ? image : -1;
}

QIcon WindowImageIcon(TfmBaseChild* window)
{
    TdmImages* images = dmImages();
    const int image = window ? window->GetImageIndex() : -1;
    if (!images || image < 0)
        return {};
    // A background-process window's index is a menu picture already; others name a node kind.
    if (window->GetChildState() != 0)
        return images->MenuImages ? images->MenuImages->Icon(image) : QIcon();
    return images->ImageList ? images->ImageList->Icon(GetObjectImageIndex(image)) : QIcon();
}

// Serves for both registration and activation: a window already known goes straight to
// SetActiveWindow. Windows that are closing or modal are ignored.
void TWindowsManager::AddWindow(QWidget* form)
{
    auto* window = qobject_cast<TfmBaseChild*>(form);
    if (!window || window->HasVisualState(vsClosing) || window->isModal())
        return;
    if (!IsRegistered(window)) {
        // FWindows and FButtons run in parallel: index i means the same window in both. Whatever
        // adds to or removes from one must do the same to the other.
        FWindows.append(window);
        auto* button = new QAction(nullptr);
        button->setCheckable(true);
        button->setActionGroup(FButtonGroup);
        button->setData(QVariant::fromValue<QObject*>(window));
        button->setProperty("ImageIndex", ButtonImageIndex(window));
        if (ButtonImageIndex(window) >= 0)
            button->setIcon(WindowImageIcon(window));
        // The caption now: a window's own caption update need not reach UpdateButtons.
        button->setText(GetWindowCaption(window, true));
        button->setToolTip(GetWindowCaption(window, false));
        connect(button, &QAction::triggered, this, [this, button]() {
            if (auto* w = qobject_cast<TfmBaseChild*>(button->data().value<QObject*>()))
                SetActiveWindow(w);
        });
        FButtons.append(button);
        // The last argument tells the main window what to do with the button: 1 puts it on the
        // bar, 2 takes it off.
        if (FMain)
            SendMessageEvent(FMain, WM_WINDOWSBARBUTTON, reinterpret_cast<intptr_t>(button), 1);
        NotifyExplorer();
        window->UpdateCaption();
    }
    SetActiveWindow(window);
}

void TWindowsManager::RemoveWindow(QWidget* form)
{
    const int index = IndexOf(form);
    // An unknown window is no error; a closed window comes here a second time from its destructor.
    if (index < 0)
        return;
    FWindows.removeAt(index);
    QAction* button = FButtons.takeAt(index);
    // The message carries the button's address, so it goes out before the button is deleted. Both
    // lists are already shorter by then, so a receiver that asks the manager no longer finds the
    // window.
    if (FMain)
        SendMessageEvent(FMain, WM_WINDOWSBARBUTTON, reinterpret_cast<intptr_t>(button), 2);
    if (Explorer)
        if (QObject* explorer = Explorer())
            SendMessageEvent(explorer, WM_EXPLORERWINDOWSCHANGED, EXPLORER_WINDOW_REMOVED);
    delete button;
    if (FActiveWindow == form)
        SetActiveWindow(nullptr);
    else if (FPreviousWindow == form)
        FPreviousWindow = nullptr;
}

void TWindowsManager::SetActiveWindow(TfmBaseChild* window)
{
    // A window that is already active is left alone. Null passes even when no window is active, so
    // that call still brings the main window forward.
    if (window == FActiveWindow && (window || !FActiveWindow.isNull()))
        return;
    FPreviousWindow = window ? FActiveWindow.data() : nullptr;
    FActiveWindow = window;
    if (window) {
        QWidget* frame = window->MdiSubWindow() ? static_cast<QWidget*>(window->MdiSubWindow()) : window;
        // The frame must be visible and not minimized before it can usefully be activated.
        if (frame->isHidden())
            frame->show();
        if (frame->isMinimized())
            frame->showNormal();
        // Keeps activation from going round in a circle: the host reports an activated child,
        // AddWindow calls this, and without the test the same child would be activated again.
        const bool alreadyActive = window->MdiSubWindow()
                                       ? window->MdiSubWindow()->mdiArea()->activeSubWindow() == window->MdiSubWindow()
                                       : QApplication::activeWindow() == window;
        if (!window->HasVisualState(vsChangingZOrder) && !alreadyActive && !FRemoving) {
            if (FHost && FHost->Contains(window))
                FHost->ActivateChild(window);
            else {
                window->raise();
                window->activateWindow();
            }
        }
        const int index = IndexOf(window);
        if (index >= 0)
            FButtons[index]->setChecked(true);
    } else if (FMain && FMain->isVisible()) {
        if (FMain->isMinimized())
            FMain->showNormal();
        auto* base = qobject_cast<TTolvBaseForm*>(FMain);
        if (!FRemoving && (!base || !base->HasVisualState(vsChangingZOrder)))
            FMain->raise();
    }
}

void TWindowsManager::ActivatePrevious()
{
    if (FWindows.isEmpty())
        return;
    const int active = GetActiveIndex();
    // Steps back with wrap-around: of four windows with number 0 active, (0 + 4 - 1) % 4 = 3. With
    // none active the last one is taken.
    const int target = active < 0 ? int(FWindows.size()) - 1 : (active + int(FWindows.size()) - 1) % int(FWindows.size());
    if (FActiveWindow && FActiveWindow->MdiSubWindow() && FMain)
        FMain->raise();
    SetActiveWindow(FWindows[target]);
}

void TWindowsManager::ActivateNext()
{
    if (FWindows.isEmpty())
        return;
    const int active = GetActiveIndex();
    // With four windows and number 3 active, (3 + 1) % 4 = 0; with none active the first is taken.
    const int target = active < 0 ? 0 : (active + 1) % int(FWindows.size());
    if (FActiveWindow && FActiveWindow->MdiSubWindow() && FMain)
        FMain->raise();
    SetActiveWindow(FWindows[target]);
}

int TWindowsManager::GetCount() const
{
    return int(FWindows.size());
}

TfmBaseChild* TWindowsManager::GetWindow(int index) const
{
    // An index out of range gives null, which the loops here rely on when the list shrinks under
    // them.
    return FWindows.value(index);
}

int TWindowsManager::GetActiveIndex() const
{
    return FActiveWindow ? IndexOf(FActiveWindow) : -1;
}

// The copy lets a caller loop while windows register or leave. Its pointers are plain, so a caller
// that closes windows or processes events must guard them, as CloseAllExcept does.
QList<TfmBaseChild*> TWindowsManager::GetWindowsCopy() const
{
    QList<TfmBaseChild*> out;
    for (const auto& w : FWindows)
        if (w)
            out.append(w);
    return out;
}

int TWindowsManager::GetVisibleCount() const
{
    int n = 0;
    for (const auto& w : FWindows)
        if (w && w->WindowStateValue() != wsMinimized)
            ++n;
    return n;
}

QAction* TWindowsManager::Button(int index) const
{
    return FButtons.value(index);
}

QList<QAction*> TWindowsManager::Buttons() const
{
    return FButtons;
}

QString TWindowsManager::ShortenCaption(const QString& text)
{
    // Up to 32 characters stay whole. A text of 33 is cut to 29 plus three dots, again 32.
    if (text.size() < 33)
        return text;
    return text.left(29) + QStringLiteral("...");
}

QString TWindowsManager::GetWindowCaption(TfmBaseChild* window, bool shorten) const
{
    const QString text = window->GetWindowText();
    return shorten ? ShortenCaption(text) : text;
}

void TWindowsManager::UpdateButtons()
{
    for (int i = 0; i < FWindows.size(); ++i) {
        TfmBaseChild* w = FWindows[i];
        if (!w)
            continue;
        FButtons[i]->setText(GetWindowCaption(w, true));
        FButtons[i]->setToolTip(GetWindowCaption(w, false));
        FButtons[i]->setProperty("ImageIndex", ButtonImageIndex(w));
        // A window that no longer has a picture gets an empty icon, so the old one does not linger
        // on its button.
        FButtons[i]->setIcon(ButtonImageIndex(w) >= 0 ? WindowImageIcon(w) : QIcon());
    }
}

void TWindowsManager::ReinsertButtons()
{
    if (!FMain)
        return;
    for (QAction* button : FButtons)
        SendMessageEvent(FMain, WM_WINDOWSBARBUTTON, reinterpret_cast<intptr_t>(button), 1);
}

void TWindowsManager::NotifyExplorer()
{
    if (Explorer)
        if (QObject* explorer = Explorer())
            SendMessageEvent(explorer, WM_EXPLORERWINDOWSCHANGED, EXPLORER_WINDOW_ADDED);
}

// ---- Arrangement ----

QRect TWindowsManager::GetChildArea() const
{
    // Under MDI the area is the host's own; everything below works out the free part of the screen
    // around the main window and the explorer.
    if (FHost && FHost->IsMDI())
        return FHost->ChildArea();
    const QScreen* screen = FMain && FMain->screen() ? FMain->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!FMain || !FMain->isVisible())
        return area;
    const TBaseWindows::TZoomOptions zoom = ChildWindowOptions().ZoomOptions;
    if (zoom == TBaseWindows::zooFullScreen)
        return area;
    const QRect main = FMain->frameGeometry();
    // Keeps the larger part above or below the main window. On a screen 1080 high with a main
    // window at the top, 150 high, 0 is free above and 930 below, so the area starts at 150.
    if (main.top() - area.top() > area.bottom() + 1 - main.top() - main.height())
        area.setBottom(main.top() - 1);
    else
        area.setTop(main.bottom() + 1);
    QWidget* explorer = Explorer ? qobject_cast<QWidget*>(Explorer()) : nullptr;
    const bool explorerShown = explorer && explorer->isVisible() && explorer->isWindow();
    if ((zoom == TBaseWindows::zooMainInspector || zoom == TBaseWindows::zooJustified) && explorerShown) {
        const QRect e = explorer->frameGeometry();
        // The same choice sideways: with the explorer 300 wide at the left of a 1920 screen, 0 is
        // free on its left and 1620 on its right, so the area starts at 300.
        if (e.left() - area.left() > area.right() - e.right())
            area.setRight(e.left() - 1);
        else
            area.setLeft(e.right() + 1);
    }
    // Justified also lines up the outer edges: the side away from the explorer ends where the main
    // window ends, and the edge away from the main window ends where the explorer does. Without a
    // visible explorer only the main window's left and right edges count.
    if (zoom == TBaseWindows::zooJustified) {
        if (explorerShown) {
            const QRect e = explorer->frameGeometry();
            if (e.left() - area.left() > area.right() - e.right())
                area.setLeft(main.left());
            else
                area.setRight(main.right());
            if (main.top() - area.top() > area.bottom() - main.bottom())
                area.setTop(e.top());
            else
                area.setBottom(e.bottom());
        } else {
            area.setLeft(main.left());
            area.setRight(main.right());
        }
    }
    return area;
}

void TWindowsManager::NormalizeBounds()
{
    const QRect area = GetChildArea();
    for (TfmBaseChild* w : GetWindowsCopy()) {
        if (w->WindowStateValue() == wsMinimized)
            continue;
        w->SetWindowStateValue(wsNormal);
        // MDI frames are placed relative to their area, so the limit starts at 0, 0; free windows
        // use the screen position of the area.
        const QRect limit = FHost && FHost->IsMDI() ? QRect(QPoint(0, 0), area.size()) : area;
        QRect r = MoveIntoArea(w->FrameBounds(), limit);
        // Grows a too narrow window to the left and keeps its right edge: with right 499 and
        // minimum 200 the left becomes 300. The height below grows upwards in the same way.
        if (r.width() < w->minimumWidth())
            r.setLeft(r.right() - w->minimumWidth() + 1);
        if (r.height() < w->minimumHeight())
            r.setTop(r.bottom() - w->minimumHeight() + 1);
        w->SetFrameBounds(r);
    }
}

namespace {

QList<QWidget*> AsWidgets(const QList<TfmBaseChild*>& windows)
{
    QList<QWidget*> out;
    for (TfmBaseChild* w : windows)
        out.append(w);
    return out;
}

} // namespace

void TWindowsManager::Cascade()
{
    NormalizeBounds();
    if (!FHost)
        return;
    // Cascading restacks the windows, so the active one is brought back to the front afterwards.
    FHost->Cascade(AsWidgets(GetWindowsCopy()));
    if (FActiveWindow)
        FHost->ActivateChild(FActiveWindow);
}

void TWindowsManager::TileHorizontal()
{
    NormalizeBounds();
    if (FHost)
        FHost->TileHorizontal(AsWidgets(GetWindowsCopy()));
}

void TWindowsManager::TileVertical()
{
    NormalizeBounds();
    if (FHost)
        FHost->TileVertical(AsWidgets(GetWindowsCopy()));
}

void TWindowsManager::MinimizeAll()
{
    // Recorded in a pass of its own, before any window changes state. One maximized window is
    // enough, and RestoreAll then maximizes them all.
    WereMaximized = false;
    for (TfmBaseChild* w : GetWindowsCopy())
        if (w->WindowStateValue() == wsMaximized)
            WereMaximized = true;
    for (TfmBaseChild* w : GetWindowsCopy())
        w->SetWindowStateValue(wsMinimized);
}

void TWindowsManager::RestoreAll()
{
    for (TfmBaseChild* w : GetWindowsCopy()) {
        // The state change can move the focus, so the focused widget is remembered and gets it
        // back if it still exists.
        QPointer<QWidget> focus = w->focusWidget();
        w->SetWindowStateValue(WereMaximized ? wsMaximized : wsNormal);
        if (focus)
            focus->setFocus();
    }
}

void TWindowsManager::RestoreDefaultBounds()
{
    const bool mdi = IsMDIStyle();
    for (TfmBaseChild* w : GetWindowsCopy())
        if (!(mdi && w->WindowStateValue() == wsMaximized))
            w->SetDefaultBounds();
}

// ---- Closing in groups ----

bool TWindowsManager::CloseOne(TfmBaseChild* window)
{
    // The window can be gone after close or after the events processed below, so from here on it
    // is used only through the guard.
    QPointer<TfmBaseChild> guard(window);
    try {
        window->close();
    } catch (...) {
        // A window whose closing threw is brought to the front if it still exists, and the
        // exception goes on to the caller.
        if (guard)
            SetActiveWindow(guard);
        throw;
    }
    QCoreApplication::processEvents();
    // Closed means deleted, marked as closing or out of the register. False means the window
    // refused and is still open.
    return !guard || guard->HasVisualState(vsClosing) || !IsRegistered(guard);
}

namespace {

// Sets a flag for a scope.
class TFlagScope {
public:
    TFlagScope(bool& flag, bool value) : FFlag(flag) { FFlag = value; }
    // The flag ends as false, not as its earlier value, so scopes on the same flag must not be
    // nested.
    ~TFlagScope() { FFlag = false; }

private:
    bool& FFlag;
};

} // namespace

// Goes from the newest window to the oldest and carries on after a refusal. The guarded copy is
// needed because closing one window processes events, which can delete others.
bool TWindowsManager::CloseAllExcept(bool forDesktop, QWidget* except)
{
    TFlagScope scope(ClosingForDesktop, forDesktop);
    const QList<TfmBaseChild*> windows = GetWindowsCopy();
    QList<QPointer<TfmBaseChild>> guarded(windows.begin(), windows.end());
    for (int i = int(guarded.size()) - 1; i >= 0; --i) {
        TfmBaseChild* w = guarded[i];
        if (!w || !IsRegistered(w) || w == except)
            continue;
        // An SQL script window leaves its database before it closes.
        if (w->GetObjectKind() == ogSQLScript)
            w->SetDatabase(nullptr);
        CloseOne(w);
    }
    // True when nothing is left, or nothing but the excepted window.
    return GetCount() == 0 || (GetCount() == 1 && except && IsRegistered(except));
}

// Stops at the first window that refuses, unlike CloseAllExcept. A null database has no windows,
// so the answer is true.
bool TWindowsManager::CloseWindowsOfDatabase(TMetaDatabase* database, bool forDesktop)
{
    if (!database)
        return true;
    TFlagScope scope(ClosingForDesktop, forDesktop);
    // One close can take several windows with it, so the next index is capped by the new count:
    // after closing number 5 of 6 with three gone, min(4, 2) continues at 2.
    for (int i = GetCount() - 1; i >= 0; i = std::min(i - 1, GetCount() - 1)) {
        TfmBaseChild* w = GetWindow(i);
        if (!w || !w->IsForDatabase(database))
            continue;
        if (w->CanCloseWithOthers()) {
            if (!CloseOne(w))
                return false;
        } else {
            // A window that does not close with the others stays open without a database.
            w->SetDatabase(nullptr);
            QCoreApplication::processEvents();
        }
    }
    return true;
}

void TWindowsManager::CloseWindowsOfKind(TMetaDatabase* database, int32_t kind)
{
    for (int i = GetCount() - 1; i >= 0; i = std::min(i - 1, GetCount() - 1)) {
        TfmBaseChild* w = GetWindow(i);
        // A null database stands for windows of any database. A refusal is passed over and the
        // loop goes on.
        if (w && w->GetObjectKind() == kind && (!database || w->IsForDatabase(database)))
            CloseOne(w);
    }
}

// Only asks; no window is closed here. Each window that agrees has its layout saved at once, so
// after a refusal the ones asked earlier are already stored.
bool TWindowsManager::CloseQueryAll()
{
    TFlagScope scope(ClosingForDesktop, true);
    for (int i = GetCount() - 1; i >= 0; --i) {
        TfmBaseChild* w = GetWindow(i);
        if (!w)
            continue;
        if (!w->CloseQuery())
            return false;
        w->SaveLayout();
    }
    return true;
}

void TWindowsManager::BroadcastObjectChange(const QString& objectName, const QString& subObjectName,
                                            int32_t objectKind, int32_t subObjectKind, QObject* sender,
                                            TMetaDatabase* database, const QString& newName)
{
    for (int i = GetCount() - 1; i >= 0; i = std::min(i - 1, GetCount() - 1)) {
        TfmBaseChild* w = GetWindow(i);
        // The sender is left out, as it made the change itself. Without a database the news goes
        // to the windows of all databases.
        if (!w || w == sender || (database && w->GetDatabase() != database))
            continue;
        w->ObjectChanged(objectName, subObjectName, objectKind, subObjectKind, sender, newName);
    }
}

void TWindowsManager::RestoreDesktop(TMetaDatabase* database)
{
    if (!database)
        return;
    // A database that is not refreshed on connecting keeps its desktop closed if the option asks
    // for that.
    if (!database->RefreshOnConnect && ChildWindowOptions().NotRestoreDesktopIfNoRefresh)
        return;
    TFlagScope scope(RestoringDesktop, true);
    if (IServerKind* sk = GetServerKind())
        sk->RestoreDesktop(database);
}

// ---------------------------------------------------------------------------------------
// Unit routines

void LimitOpenWindows()
{
    TWindowsManager* manager = gWindowsManager;
    const TChildWindowOptions options = ChildWindowOptions();
    if (!manager || !options.EditorsRestricted)
        return;
    // A window that refuses to close is passed over; the next oldest is tried.
    int index = 0;
    // Index 0 is the window registered first. With a limit of 5 and 7 open, each successful close
    // lowers the count and keeps the index, while a refusal moves it on. The loop ends at the
    // limit or when every remaining window has refused.
    while (manager->GetCount() > options.EditorsCount && index < manager->GetCount()) {
        TfmBaseChild* oldest = manager->GetWindow(index);
        if (!manager->CloseOne(oldest) || manager->IndexOf(oldest) >= 0)
            ++index;
    }
}

// Splits at the first dot outside quotes, strips the outer quotes of both parts and joins them
// again: "My.Tab"."Col" becomes My.Tab.Col, as the dot inside the quotes does not count. A doubled
// quote switches the state twice and so leaves it unchanged while scanning; "a""b" ends as a"b.
// Letter case is kept.
QString NormalizeQualifiedName(const QString& text)
{
    bool quoted = false;
    int dot = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('"'))
            quoted = !quoted;
        if (text[i] == QLatin1Char('.') && !quoted) {
            dot = i;
            break;
        }
    }
    QString owner = dot >= 0 ? text.left(dot) : QString();
    QString name = dot >= 0 ? text.mid(dot + 1) : text;
    auto unquote = [](QString& part) {
        if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
            part = part.mid(1, part.size() - 2);
    };
    unquote(owner);
    unquote(name);
    QString result = owner.isEmpty() ? name : owner + QLatin1Char('.') + name;
    const int pair = result.indexOf(QStringLiteral("\"\""));
    if (pair >= 0)
        result.replace(pair, 2, QStringLiteral("\""));
    return result;
}

TfmBaseChild* FindObjectWindow(const QString& name, int32_t kind, TMetaDatabase* database, bool parseName,
                               const std::function<bool(TfmBaseChild*)>& windowClass)
{
    TWindowsManager* manager = gWindowsManager;
    if (!manager)
        return nullptr;
    const QString wanted = parseName ? NormalizeQualifiedName(name) : name;
    IServerKind* sk = GetServerKind();
    for (TfmBaseChild* w : manager->GetWindowsCopy()) {
        // Without a test from the caller, only windows derived from TfmBaseDBDepend qualify.
        const bool classOk = windowClass ? windowClass(w) : w->inherits("harlock::TfmBaseDBDepend");
        if (!classOk)
            continue;
        const bool kindOk = sk ? sk->IsSameKind(w->GetObjectKind(), kind) : w->GetObjectKind() == kind;
        if (!kindOk || w->GetObjectName() != wanted || !w->IsForDatabase(database))
            continue;
        // A minimized match is restored as a side effect, but activating it is left to the caller.
        if (w->WindowStateValue() == wsMinimized)
            w->SetWindowStateValue(wsNormal);
        return w;
    }
    return nullptr;
}

TfmBaseChild* FindReportWindow(const QString& name, int32_t storageKind, TMetaDatabase* database)
{
    // Looks through all widgets, not the manager's list, so an unregistered report window is found
    // too. One without a ReportKind property never matches.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* w = qobject_cast<TfmBaseChild*>(widget);
        if (!w || w->GetObjectKind() != ogReports || w->GetObjectName() != name || w->GetDatabase() != database)
            continue;
        const QVariant kind = w->property("ReportKind");
        if (!kind.isValid() || kind.toInt() != storageKind)
            continue;
        if (w->WindowStateValue() == wsMinimized)
            w->SetWindowStateValue(wsNormal);
        return w;
    }
    return nullptr;
}

namespace {

// Walks the tree below the key. "Bars" goes as a whole, and so do names such as "Bar0" or "Bar12";
// "Barcode" has no digit in fourth place and is searched like any other key.
bool DeleteBarsKeys(TRegistry& reg, const QString& key)
{
    if (!reg.OpenKey(key, false))
        return false;
    // The names are read before anything is deleted, so the deletions do not disturb the walk.
    const QStringList names = reg.GetKeyNames();
    bool changed = false;
    for (const QString& name : names) {
        const QString sub = key + QLatin1Char('\\') + name;
        if (name.compare(QStringLiteral("Bars"), Qt::CaseInsensitive) == 0) {
            reg.DeleteKey(sub);
        } else if (name.size() >= 4 && name.startsWith(QStringLiteral("Bar")) && name[3].isDigit()) {
            reg.DeleteKey(sub);
            changed = true;
        } else {
            DeleteBarsKeys(reg, sub);
        }
    }
    // The recursion has opened other keys on the same object, so this key is opened again before
    // its BarCount, now out of date, is removed.
    if (changed && reg.OpenKey(key, false))
        reg.DeleteValue(QStringLiteral("BarCount"));
    return changed;
}

} // namespace

void DeleteBarsLayoutKeys(const QString& key)
{
    try {
        TRegistry reg;
        // The recursion builds full paths by appending to this key, so it starts with a backslash
        // whether or not the caller gave one.
        DeleteBarsKeys(reg, key.startsWith(QLatin1Char('\\')) ? key : QLatin1Char('\\') + key);
    } catch (const std::exception&) {
    }
}

void ResetAllBars()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* child = qobject_cast<TfmBaseChild*>(w))
            child->ApplyBarSettings();
}

void ResetToolbars()
{
    // Open windows go back to their default bars at once; with the stored keys deleted, windows
    // opened later have no old layout to load.
    ResetAllBars();
    if (IServerKind* sk = GetServerKind())
        DeleteBarsLayoutKeys(sk->GetRegistryRoot());
}

TAction* TfmBaseChild::AddWindowAction(const char* name, const QString& caption, const QKeySequence& keys,
                                       std::function<void()> run, Qt::ShortcutContext context)
{
    TAction* action = ObjectActions()->Add(QString::fromLatin1(name), caption);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    action->setShortcutContext(context);
    // Qt handles an action's shortcut only once the action belongs to a widget, so being in the
    // action list is not enough.
    addAction(action);
    action->OnExecute = [run = std::move(run)](TAction*) { run(); };
    return action;
}

std::pair<TBarManager*, TBarDockControl*> TfmBaseChild::AddTopBarDock(std::initializer_list<const char*> categories)
{
    auto* manager = new TBarManager(this, QStringLiteral("bm"));
    for (const char* category : categories)
        manager->AddCategory(QString::fromLatin1(category));
    auto* dock = new TBarDockControl(manager, this, QStringLiteral("dcTop"), dsTop);
    // Marks the dock as part of the frame, so AfterConstruction does not move it into the client
    // panel. Inserted at position 0, it then sits above that panel.
    dock->setProperty(kFormFrameProperty, true);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, dock);
    return {manager, dock};
}

} // namespace harlock
