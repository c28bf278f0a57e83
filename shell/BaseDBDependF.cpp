/*
 * Binds a child window to one database and runs connects and server calls in worker threads. A
 * choice in the combo box or the menu goes through SetDatabase, which may ask to connect and
 * throws EQuietException when that is refused; the callers then put the combo back. Further down,
 * windows are found and opened by a kind number stored on the widget. The waits run a nested event
 * loop under an input filter, so the windows keep painting while the caller stands still.
 * RunCancellableModelWork adds a stop flag to RunModelWork, which adds the model lock to
 * RunServerWork.
 */
#include "shell/BaseDBDependF.h"

#include "platform/DeferredDeleteHold.h"
#include "platform/Quit.h"
#include "shell/ChildWindowOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ShortCuts.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "platform/SanitizerSync.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/editors/Editors.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QHash>
#include <QMenu>
#include <QSignalBlocker>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace harlock {

// When set, it takes the place of the database's own Connect in ConnectDatabaseInWorker. It is
// called on the worker thread, so it must not touch widgets.
std::function<bool(TMetaDatabase* database)> DatabaseConnector;

// One shared set, made at the first call. Print and ShowSQLHelp test their hook before they call
// it, so a hook left unset makes the command do nothing.
TDBDependWindowHooks& DBDependWindowHooks()
{
    static TDBDependWindowHooks hooks;
    return hooks;
}

namespace {

// OpenDBDependWindow puts this property on the windows it makes and FindDBDependWindow reads it. A
// window made another way has no such property and reads as 0, which is outside the valid kinds 1
// to 6.
const char* const kKindProperty = "DBDependKind";

QList<TMetaDatabase*> RegisteredDatabases()
{
    return ChildWindowHooks().RegisteredDatabases ? ChildWindowHooks().RegisteredDatabases()
                                                  : QList<TMetaDatabase*>();
}

} // namespace

TfmBaseDBDepend::TfmBaseDBDepend(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    // The database combo box is the control of its own group "Database"; the commands stay
    // in the bar's "General" group.
    ngDatabaseList = NavBar()->AddGroup(QStringLiteral("ngDatabaseList"), QStringLiteral("Database"));
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("paDatabases"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(4, 4, 4, 4);
    // Filled again each time its list drops down, so databases registered or connected
    // meanwhile are offered.
    auto* combo = new TDropDownComboBox(holder);
    combo->OnDropDown = [this] {
        FillDatabaseCombo();
        SelectDatabaseInCombo(GetDatabase());
    };
    FDatabases = combo;
    FDatabases->setObjectName(QStringLiteral("icbDatabases"));
    holderLayout->addWidget(FDatabases);
    ngDatabaseList->SetControl(holder, 32);
    pmDBList = Named("pmDBList", new QMenu(this));
    connect(pmDBList, &QMenu::aboutToShow, this, &TfmBaseDBDepend::FillDatabaseListMenu);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so filling or
    // selecting from code does not start a database switch.
    connect(FDatabases, &QComboBox::activated, this, &TfmBaseDBDepend::DatabaseSelected);

    aCompile = ObjectActions()->Add(QStringLiteral("aCompile"), QStringLiteral("Compile"), TextToShortCut(QStringLiteral("Ctrl+F9")));
    aPrint = ObjectActions()->Add(QStringLiteral("aPrint"), QStringLiteral("Print"));
    aSQLHelp = ObjectActions()->Add(QStringLiteral("aSQLHelp"), QStringLiteral("Show SQL Help"));
    for (TAction* a : {aCompile, aPrint, aSQLHelp})
        a->SetCategory(QStringLiteral("Object"));
    aCompile->OnExecute = [this](TAction*) {
        // A window that is already closing starts no compile; FLastCompileResult then keeps its
        // former value.
        if (!HasVisualState(vsClosing))
            FLastCompileResult = Compile();
    };
    aPrint->OnExecute = [this](TAction*) { Print(); };
    aSQLHelp->OnExecute = [this](TAction*) { ShowSQLHelp(); };
    nbiSQLHelp = NavBar()->AddItem(QStringLiteral("nbiSQLHelp"), QStringLiteral("Show SQL help"));
    SetNavBarItemAction(nbiSQLHelp, aSQLHelp);
    nbiCompile = NavBar()->AddItem(QStringLiteral("nbiCompile"), QStringLiteral("Compile"));
    SetNavBarItemAction(nbiCompile, aCompile);
    nbiPrint = NavBar()->AddItem(QStringLiteral("nbiPrint"), QStringLiteral("Print"));
    SetNavBarItemAction(nbiPrint, aPrint);
    // The group holding the database combo box shows only its control; the items join the
    // bar's link group.
    for (TNavBarItem* item : {nbiSQLHelp, nbiCompile, nbiPrint})
        DatabaseGroup()->AddLink(item);
}

void TfmBaseDBDepend::FormCreate()
{
    TfmBaseChildWithNavBar::FormCreate();
    aSQLHelp->setVisible(HasSQLHelp());
    // From here on SetDatabase goes through EnsureConnected and can refuse a switch.
    FSkipConnectCheck = false;
}

void TfmBaseDBDepend::ObjectActionsUpdate()
{
    TfmBaseChildWithNavBar::ObjectActionsUpdate();
    FDatabases->setEnabled(CanChangeDatabase());
    aPrint->setEnabled(FLoaded);
    aCompile->setEnabled(CanCompile());
    aSQLHelp->setVisible(HasSQLHelp());
    // Has to be last, since it reads the visible and enabled states set above.
    ShowEnabledBaseNavItems();
}

void TfmBaseDBDepend::ShowEnabledBaseNavItems()
{
    for (auto [item, action] : {std::pair{nbiPrint, aPrint}, {nbiCompile, aCompile}, {nbiSQLHelp, aSQLHelp}})
        item->SetVisible(action->isVisible() && action->isEnabled());
}

void TfmBaseDBDepend::Print()
{
    if (DBDependWindowHooks().Print)
        DBDependWindowHooks().Print(this);
}

void TfmBaseDBDepend::ShowSQLHelp()
{
    if (DBDependWindowHooks().ShowSQLHelp)
        DBDependWindowHooks().ShowSQLHelp(this);
}

bool TfmBaseDBDepend::HasSQLHelp() const
{
    IServerKind* kind = GetServerKind();
    return kind && kind->HasSQLHelp(GetObjectKind());
}

void TfmBaseDBDepend::SelectFirstVisiblePage(bool force)
{
    TPageControl* pages = GetPageControl();
    if (!pages)
        return;
    TTabSheet* active = pages->ActivePage();
    if (force || !active || !active->TabVisible())
        pages->SelectFirstVisiblePage();
}

void TfmBaseDBDepend::RestoreLayout()
{
    TfmBaseChildWithNavBar::RestoreLayout();
    if (!FPageRestoreSuppressed)
        RestoreActivePage();
}

// Three sources in order: the start page index, then the page name SaveLayout stored, then the
// first visible page. An index out of range and a hidden page are passed over, and the stored name
// counts only once the window is loaded.
void TfmBaseDBDepend::RestoreActivePage()
{
    TPageControl* pages = GetPageControl();
    if (!pages)
        return;
    const int start = GetStartPageIndex();
    if (start >= 0 && start < pages->PageCount() && pages->Page(start)->TabVisible()) {
        pages->SetActivePage(pages->Page(start));
        return;
    }
    if (FLoaded && FormStorage()) {
        const QString stored = FormStorage()->ReadString(QStringLiteral("ActivePage"), QString());
        for (int i = 0; !stored.isEmpty() && i < pages->PageCount(); ++i) {
            TTabSheet* page = pages->Page(i);
            if (page->TabVisible() && page->objectName().compare(stored, Qt::CaseInsensitive) == 0) {
                pages->SetActivePage(page);
                return;
            }
        }
    }
    SelectFirstVisiblePage(true);
}

QString TfmBaseDBDepend::DatabaseMenuCaption(TMetaDatabase* database) const
{
    const QString alias = QString::fromUtf8(database->GetAlias());
    const QString full = alias + QStringLiteral(" [") + QString::fromUtf8(database->GetName()) + QLatin1Char(']');
    // A caption up to 400 pixels wide in this window's font keeps the bracketed name; from 401 on
    // the alias stands alone.
    return fontMetrics().horizontalAdvance(full) < 401 ? full : alias;
}

void TfmBaseDBDepend::FillDatabaseListMenu()
{
    pmDBList->clear();
    TIBAppSettings* settings = GetAppSettings();
    const bool byHost = settings && settings->GetDBExplorer() && settings->GetDBExplorer()->ShowHosts;
    IServerKind* kind = GetServerKind();
    const QString defaultPort = kind ? kind->GetDefaultPort() : QString();
    QHash<QString, QMenu*> hosts;
    for (TMetaDatabase* db : RegisteredDatabases()) {
        if (!IsDatabaseListed(db))
            continue;
        QMenu* place = pmDBList;
        if (byHost) {
            QString host = QString::fromUtf8(db->GetHost());
            const QString port = QString::fromUtf8(db->GetPort());
            // The port joins the host only when it differs from the default one. With a default of
            // 3050, host srv with port 3051 gets its own submenu srv:3051, while srv with 3050 or
            // with no port goes under srv.
            if (!port.isEmpty() && port.compare(defaultPort, Qt::CaseInsensitive) != 0)
                host += QLatin1Char(':') + port;
            place = hosts.value(host);
            if (!place) {
                place = pmDBList->addMenu(host);
                place->setObjectName(QStringLiteral("pmDBListHost%1").arg(hosts.size()));
                place->setIcon(QIcon::fromTheme(QStringLiteral("network-server")));
                hosts.insert(host, place);
            }
        }
        QAction* item = place->addAction(DatabaseMenuCaption(db));
        // Kept as a QObject pointer, which SelectDatabaseItem casts back with a type check. The
        // menu is filled anew each time it is about to show, so the pointers are as old as that
        // opening.
        item->setData(QVariant::fromValue<QObject*>(db));
        item->setIcon(QIcon::fromTheme(db->GetConnected() ? QStringLiteral("network-connect")
                                                          : QStringLiteral("network-disconnect")));
        connect(item, &QAction::triggered, this, [this, item] { SelectDatabaseItem(item); });
    }
}

void TfmBaseDBDepend::SelectDatabaseItem(QAction* item)
{
    auto* db = qobject_cast<TMetaDatabase*>(item ? item->data().value<QObject*>() : nullptr);
    if (!db)
        return;
    const QSignalBlocker block(FDatabases);
    // A refused switch throws before the window has changed anything, so the combo goes back to
    // the present database and the steps that follow a switch are left out. Other exceptions pass
    // on to the caller.
    try {
        SetDatabase(db);
    } catch (const EQuietException&) {
        SelectDatabaseInCombo(GetDatabase());
        return;
    }
    if (GetDatabase())
        MakeDatabaseCurrent();
    SetModifiedState(false);
    if (IsLoaded())
        RefreshDatabaseList();
}

QString TfmBaseDBDepend::GetStorageRoot() const
{
    IServerKind* sk = GetServerKind();
    return sk ? sk->GetDBFormsKey() : QString();
}

// The index plays no part: whatever section is asked for, it is the one tool key.
QString TfmBaseDBDepend::GetStorageSection(int) const { return GetToolRegistryKey(); }

// The database's alias comes first in the path, so each alias keeps its own layout, followed by
// the sub key of the object kind. Without a database or a server kind the key is empty, and
// SaveLayout then writes no IsActive value.
QString TfmBaseDBDepend::GetToolRegistryKey() const
{
    TMetaDatabase* db = GetDatabase();
    IServerKind* sk = GetServerKind();
    if (!db || !sk)
        return {};
    return EncodeRegistryKeyName(QString::fromUtf8(db->GetAlias())) + QLatin1Char('\\')
           + sk->GetToolSubKey(GetObjectKind());
}

void TfmBaseDBDepend::SetDatabase(TMetaDatabase* database)
{
    // Choosing the same database again must not reload the layout or run DatabaseChanged.
    if (SameDatabase(GetDatabase(), database))
        return;
    // Stands before the base call, so that a refusal leaves the window on its former database.
    // Callers have to expect the EQuietException.
    if (!FSkipConnectCheck && !EnsureConnected(database))
        throw EQuietException(QStringLiteral("Database switch cancelled"));
    TfmBaseChildWithNavBar::SetDatabase(database);
    // The storage section is built from the alias of the window's database, so the layout can be
    // loaded only after the base has taken the new one.
    if (AutoRestoreLayout())
        LoadLayout();
    // Chosen anew at each switch, because the same window can move between a project and a server
    // database.
    if (IsProjectDatabase(database)) {
        aCompile->SetCaption(LocalizeMessage(QStringLiteral("sSaveProjectObject"), QStringLiteral("Save changes")));
        aCompile->SetHint(aCompile->Caption());
    } else {
        aCompile->SetCaption(LocalizeMessage(QStringLiteral("sCompile"), QStringLiteral("Compile")));
        aCompile->SetHint(aCompile->Caption());
    }
    SelectDatabaseInCombo(database);
    DatabaseChanged();
}

// The test is made on what GetProject answers for the database, not on the database itself. When
// it answers nothing there is nothing to connect, and the switch may go on.
bool TfmBaseDBDepend::EnsureConnected(TMetaDatabase* database)
{
    TMetaDatabase* project = GetProject(database);
    if (!project || project->GetConnected())
        return true;
    const QString question =
        LocalizeMessage(QStringLiteral("sNotActiveConnect"),
                        QStringLiteral("The database '%s' is not active. Do you wish to connect to this database right now?"))
            .replace(QStringLiteral("%s"), QString::fromUtf8(project->GetAlias()));
    // OnAskConnect, when set, answers in place of the message box.
    const bool yes = OnAskConnect ? OnAskConnect(project)
                                  : ShowMessageDialog(question, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes;
    if (!yes)
        return false;
    // The explorer's connect warns, marks a failed node and shows its own errors.
    if (IExplorerWindow* explorer = GetExplorerWindow())
        return explorer->ConnectDatabase(project, true) && project->GetConnected();
    QString error;
    // The state is read again after the connect, so a call that reports success but leaves the
    // database unconnected counts as failed.
    const bool connected = ConnectDatabaseInWorker(project, &error, ClientPanel()) && project->GetConnected();
    // A cancelled wait leaves the error text empty, so the user gets no message about his own
    // cancel.
    if (!connected && !error.isEmpty())
        ShowMessageDialog(error, mtError, MsgButton(mbOK));
    return connected;
}

bool TfmBaseDBDepend::IsDatabaseListed(TMetaDatabase* database) const
{
    if (!database || database->HasConnectionError())
        return false;
    // With ShowConnectedDBs on, only connected databases are offered; a database with a connection
    // error has already been left out whatever the option says.
    return database->GetConnected() || !ChildWindowOptions().ShowConnectedDBs;
}

QString TfmBaseDBDepend::GetDatabaseCaption(TMetaDatabase* database) const
{
    const QString alias = QString::fromUtf8(database->GetAlias());
    if (ShowAliasOnly())
        return alias;
    return alias + QStringLiteral(" [") + QString::fromUtf8(database->GetName()) + QLatin1Char(']');
}

void TfmBaseDBDepend::SetModifiedState(bool modified)
{
    FModifiedState = modified;
    UpdateModifiedState();
}

void TfmBaseDBDepend::SetSaveState(bool loaded)
{
    FLoaded = loaded;
    UpdateCaption();
}

bool TfmBaseDBDepend::IsProjectDatabase(TMetaDatabase* database) const
{
    IServerKind* kind = GetServerKind();
    return kind && database && kind->IsProject(database);
}

void TfmBaseDBDepend::Refresh()
{
    FRefreshing = true;
    StartWait();
    try {
        // The project's preparation comes before DatabaseActivated reloads the window. Both ways
        // out end the wait and clear FRefreshing, and an error still reaches the caller.
        if (IsProjectDatabase(GetDatabase()))
            BeforeProjectRefresh();
        DatabaseActivated();
        SetModifiedState(false);
    } catch (...) {
        StopWait();
        FRefreshing = false;
        throw;
    }
    StopWait();
    FRefreshing = false;
}

void TfmBaseDBDepend::FillDatabaseCombo()
{
    FFillingCombo = true;
    const QString current = FDatabases->currentText();
    FDatabases->clear();
    QList<QPair<QString, TMetaDatabase*>> entries;
    // A window on a project database offers no other databases, so its list stays empty.
    if (!IsProjectDatabase(GetDatabase()))
        for (TMetaDatabase* db : RegisteredDatabases())
            if (IsDatabaseListed(db))
                entries.append({GetDatabaseCaption(db), db});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first.toLower(), b.first.toLower()) < 0;
    });
    for (const auto& e : entries)
        FDatabases->addItem(e.first, QVariant::fromValue<QObject*>(e.second));
    // The former entry is looked up by its text, as sorting may have moved it. findText gives -1
    // when that text is gone, which leaves nothing selected. Of two equal captions the first is
    // taken, so the drop-down handler then calls SelectDatabaseInCombo, which compares the
    // databases themselves.
    FDatabases->setCurrentIndex(FDatabases->findText(current));
    FFillingCombo = false;
}

void TfmBaseDBDepend::SelectDatabaseInCombo(TMetaDatabase* database)
{
    const QSignalBlocker block(FDatabases);
    // The first pass searches the list as it is; when the database is missing, the list is filled
    // once and searched again. If it is still not found, the selection stays as FillDatabaseCombo
    // left it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < FDatabases->count(); ++i)
            if (SameDatabase(qobject_cast<TMetaDatabase*>(FDatabases->itemData(i).value<QObject*>()), database)) {
                FDatabases->setCurrentIndex(i);
                return;
            }
        if (pass == 0)
            FillDatabaseCombo();
    }
}

void TfmBaseDBDepend::DatabaseSelected(int index)
{
    if (FFillingCombo || index < 0)
        return;
    auto* db = qobject_cast<TMetaDatabase*>(FDatabases->itemData(index).value<QObject*>());
    // The list may be older than the registration: an entry whose database is no longer registered
    // is undone. A project database passes without being registered.
    if (!db || (!IsProjectDatabase(db) && !RegisteredDatabases().contains(db))) {
        SelectDatabaseInCombo(GetDatabase());
        return;
    }
    try {
        SetDatabase(db);
    } catch (const EQuietException&) {
        SelectDatabaseInCombo(GetDatabase());
        return;
    }
    if (GetDatabase() && GetDatabase()->GetConnected())
        MakeDatabaseCurrent();
    SetModifiedState(false);
    if (FLoaded)
        RefreshDatabaseList();
}

void TfmBaseDBDepend::SaveLayout()
{
    // A descendant that needs the loaded state keeps its former stored layout when it closes
    // before loading.
    if (SaveLayoutNeedsLoadedState() && !FLoaded)
        return;
    TfmBaseChildWithNavBar::SaveLayout();
    try {
        TPageControl* pages = GetPageControl();
        if (TTabSheet* page = pages ? pages->ActivePage() : nullptr; page && FormStorage())
            FormStorage()->WriteString(QStringLiteral("ActivePage"), page->objectName());
        const QString root = GetStorageRoot();
        const QString section = GetStorageSection(0);
        if (root.isEmpty() || section.isEmpty())
            return;
        TRegistry reg;
        if (!reg.OpenKey(root + QLatin1Char('\\') + section, true))
            return;
        reg.DeleteValue(QStringLiteral("IsActive"));
        TWindowsManager* manager = WindowsManager();
        // True only for a window that goes while the whole desktop closes with SaveDesktop on.
        // Closed on its own it writes false, which replaces a mark left by an earlier desktop
        // close.
        reg.WriteBool(QStringLiteral("IsActive"),
                      manager && manager->ClosingForDesktop && ChildWindowOptions().SaveDesktop);
    } catch (const std::exception&) {
    }
}

// ---- Tool windows ----

void TfmBaseDBDependTool::FormCreate()
{
    TfmBaseDBDepend::FormCreate();
    if (!IsStandaloneTool())
        return;
    // Qt hides a visible widget when its window flags change, so this belongs in the creation,
    // before the window is first shown.
    setWindowFlags((windowFlags() | Qt::Window) & ~Qt::WindowMinimizeButtonHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
    SetWindowIcon();
    if (TBarManager* bars = GetToolbars(); bars && !bars->Bars().isEmpty())
        bars->Bars().first()->SetBarVisible(false);
    NavBar()->hide();
    NavBarSplitter()->hide();
}

// This override and those below share one pattern: a tool that stands alone skips the base's
// style, layout, visual change, show and activation work, while a tool among the child windows
// behaves like other database windows.
void TfmBaseDBDependTool::InitFormStyle()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::InitFormStyle();
}

void TfmBaseDBDependTool::RestoreLayout()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::RestoreLayout();
}

void TfmBaseDBDependTool::SaveLayout()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::SaveLayout();
}

// The base would make the navigation bar and its splitter visible again, which FormCreate has
// hidden for a standalone tool.
void TfmBaseDBDependTool::LayoutRestored()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::LayoutRestored();
}

void TfmBaseDBDependTool::BeginVisualChange()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::BeginVisualChange();
}

void TfmBaseDBDependTool::EndVisualChange()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::EndVisualChange();
}

void TfmBaseDBDependTool::FormShow()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::FormShow();
}

void TfmBaseDBDependTool::FormActivate()
{
    if (!IsStandaloneTool())
        TfmBaseDBDepend::FormActivate();
}

// ---- Connecting in a worker ----

namespace {

// While a wait runs, input outside the waiting frame is dropped (the windows stay as they
// are until the wait ends) and Escape cancels; a dialog opened meanwhile gets its input.
class TWaitInputGuard : public QObject {
public:
    // Without a frame (yet) the input is dropped all the same.
    explicit TWaitInputGuard(TWaitingFrame* frame, bool dropWithoutFrame = false)
        : FFrame(frame), FDropWithoutFrame(dropWithoutFrame)
    {
        // Installed on the application, the filter sees an event before its receiver does,
        // whichever window it is meant for.
        qApp->installEventFilter(this);
    }
    ~TWaitInputGuard() override { qApp->removeEventFilter(this); }
    void SetFrame(TWaitingFrame* frame) { FFrame = frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Input comes on the GUI thread; a model object a worker destroys sends its parent
        // an event from there, which must not read the frame the GUI thread changes.
        if (QThread::currentThread() != thread())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Before there is a frame, input is dropped only on request: RunServerWork asks for it to
        // cover the time until its frame shows. Objects that are not widgets pass untouched.
        if ((!FFrame && !FDropWithoutFrame) || !widget)
            return false;
        // Just input and close events are held back. Painting, timers and the rest pass, so the
        // windows keep drawing during the wait.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // A dialog the connect opens (a login prompt) gets its input, and so do the windows it
        // owns (a modal plug-in's progress window with its Cancel, a list's popup); so does
        // the modal dialog the wait started from (a dialog whose end waits drops a second end
        // itself).
        if (QWidget* modal = QApplication::activeModalWidget())
            for (QWidget* owner = widget; owner; owner = owner->parentWidget())
                if (owner == modal)
                    return false;
        if (!FFrame) {
            event->ignore();
            return true;
        }
        // Escape works wherever the focus is, but only while the frame offers its Cancel button,
        // and it takes the same path as a click on it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && FFrame->CancelVisible()) {
            FFrame->CancelButton()->click();
            return true;
        }
        // The frame and its children get their input, except a close. The box around a standalone
        // frame is its parent and not part of it, so the box's close button is dropped below as
        // well.
        if ((widget == FFrame || FFrame->isAncestorOf(widget)) && event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }

private:
    QPointer<TWaitingFrame> FFrame;
    bool FDropWithoutFrame = false;
};

} // namespace

bool ConnectDatabaseInWorker(TMetaDatabase* database, QString* error, QWidget* waitOn)
{
    struct TResult {
        // Held by the worker and this call together, since after a cancel the call returns while
        // the worker may still write. The worker sets done last, so whoever reads it as true also
        // sees the final connected and error.
        std::atomic<bool> done{false};
        bool connected = false;
        QString error;
    };
    auto result = std::make_shared<TResult>();
    // The worker raises its connect errors; the caller shows them on this thread.
    QPointer<TIFDatabase> model = qobject_cast<TIFDatabase*>(database);
    // Both ways out, the normal end and the late end after a cancel, put this value back.
    const bool savedRaise = model && model->RaiseConnectErrors;
    if (model)
        model->RaiseConnectErrors = true;
    QThread* worker = QThread::create([database, result]() {
        // A connect left behind by a cancel still holds the database: the end waits for it.
        const TWorkerScope counted;
        try {
            result->connected = DatabaseConnector ? DatabaseConnector(database) : database->Connect();
        } catch (const std::exception& e) {
            result->error = QString::fromUtf8(e.what());
        }
        result->done = true;
    });

    // The waiting frame covers the window that connects, or stands alone without one.
    std::unique_ptr<QWidget> standalone;
    QWidget* place = waitOn;
    if (!place) {
        standalone = std::make_unique<QWidget>(nullptr, Qt::Dialog);
        standalone->setObjectName(QStringLiteral("ConnectWaiting"));
        standalone->setWindowTitle(QString::fromUtf8(database->GetAlias()));
        standalone->resize(320, 160);
        place = standalone.get();
    }
    // The frame is a child of the widget it covers and goes with it if that widget is destroyed
    // during the wait. The QPointer is then null, and the guard below deletes nothing.
    QPointer<TWaitingFrame> frame = new TWaitingFrame(place);
    const auto dropFrame = qScopeGuard([&frame] { delete frame.data(); });
    QEventLoop loop;
    // Cancel only leaves the loop; the connect itself runs on in the worker.
    frame->OnCancel = [&loop](TWaitingFrame*) { loop.quit(); };
    frame->SetCancelVisible(true);
    frame->ShowWaiting();
    if (standalone)
        standalone->show();
    TWaitInputGuard guard(frame);
    // Connected before the start. The signal comes from the worker thread and is queued to this
    // one, so a connect that ends before the loop runs still ends it.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    {
        // Whoever waits here, a window in its close or destruction among them, outlives the wait.
        const TDeferredDeleteHold hold;
        loop.exec();
    }
    if (frame)
        frame->HideWaiting();
    // The done flag tells a cancel from an end, as both leave the same loop. On this path the
    // caller's error text is not touched.
    if (!result->done) {
        // Cancelled: stop waiting; an attachment that still arrives is detached.
        QPointer<TMetaDatabase> target(database);
        // The thread object belongs to the calling thread, so this runs there once the worker has
        // ended. It restores the flag, undoes a connection nobody waits for any more unless the
        // database is gone, and lets the thread object delete itself.
        QObject::connect(worker, &QThread::finished, worker,
                         [worker, target, result, model, savedRaise]() {
                             if (model)
                                 model->RaiseConnectErrors = savedRaise;
                             if (target && result->connected && target->GetConnected())
                                 target->Disconnect();
                             worker->deleteLater();
                         });
        return false;
    }
    // The done flag is set inside the thread's function, so the thread may still be winding down;
    // a running QThread must not be deleted.
    worker->wait();
    delete worker;
    if (model)
        model->RaiseConnectErrors = savedRaise;
    if (error)
        *error = result->error;
    return result->connected;
}

// ---- Opening windows by kind ----

TMetaDatabase* GetDefaultDatabase()
{
    // The current database wins even when it is not connected; after it comes the first connected
    // one in registration order, or nullptr.
    if (ChildWindowHooks().GetCurrentDatabase)
        if (TMetaDatabase* db = ChildWindowHooks().GetCurrentDatabase())
            return db;
    for (TMetaDatabase* db : RegisteredDatabases())
        if (db->GetConnected())
            return db;
    return nullptr;
}

// Mode 0 takes the first open window of the kind whatever its database, and with rebind moves it
// to the wanted one, which can throw if the user refuses to connect. In the other modes a window
// is found only with matchDatabase and the same database; without matchDatabase nothing is found,
// so the caller opens a new window.
TfmBaseDBDepend* FindDBDependWindow(int32_t kind, int searchMode, TMetaDatabase* database, bool rebind,
                                    bool matchDatabase)
{
    if (!database)
        return nullptr;
    TfmBaseDBDepend* found = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* form = qobject_cast<TfmBaseDBDepend*>(w);
        if (!form || form->property(kKindProperty).toInt() != kind || form->HasVisualState(vsClosing))
            continue;
        if (searchMode == 0) {
            if (rebind && form->GetDatabase() != database)
                form->SetDatabase(database);
            found = form;
            break;
        }
        if (matchDatabase && form->GetDatabase() == database) {
            found = form;
            break;
        }
    }
    if (found) {
        if (found->WindowStateValue() == wsMinimized)
            found->SetWindowStateValue(wsNormal);
        if (WindowsManager())
            WindowsManager()->AddWindow(found);
        found->raise();
        found->setFocus();
    }
    return found;
}

QWidget* OpenDBDependWindow(int32_t kind, int searchMode, TMetaDatabase* database, bool rebind,
                            bool matchDatabase)
{
    TMetaDatabase* target = database ? database : GetDefaultDatabase();
    if (!target)
        return nullptr;
    // A kind outside 1 to 6 is a caller's mistake and throws, while a missing database or creator
    // gives nullptr.
    if (kind < 1 || kind > 6)
        throw EDBDependWindow(QStringLiteral("not implemented"));
    if (TfmBaseDBDepend* found = FindDBDependWindow(kind, searchMode, target, rebind, matchDatabase))
        return found;
    const TFormCreator* creator = FindFormCreator(DatabaseWindowCreatorName(kind));
    if (!creator)
        return nullptr;
    QObject* made = (*creator)(nullptr);
    auto* form = qobject_cast<QWidget*>(made);
    if (!form) {
        delete made;
        return nullptr;
    }
    form->setProperty(kKindProperty, kind);
    if (auto* window = qobject_cast<TfmBaseDBDepend*>(form)) {
        // This combination finds no existing window and so opens one more. The mark lasts only for
        // the opening and is taken back at its end.
        window->SetOpenedAsNew(searchMode != 0 && !matchDatabase);
        try {
            window->SetDatabase(target);
        } catch (...) {
            // A refused or failed database leaves no half-made window behind; the caller gets the
            // exception.
            window->SetOpenedAsNew(false);
            delete window;
            throw;
        }
        auto* tool = qobject_cast<TfmBaseDBDependTool*>(window);
        // A standalone tool is its own window and stays out of the host, which shows the other
        // windows when there is one.
        if (tool && tool->IsStandaloneTool())
            window->show();
        else if (WindowsManager() && WindowsManager()->Host())
            WindowsManager()->Host()->ShowChild(window);
        else
            window->show();
        if (WindowsManager())
            WindowsManager()->AddWindow(window);
        window->SetOpenedAsNew(false);
    } else {
        form->show();
    }
    return form;
}

// Mode 0 reuses the window of the same database, mode 1 opens another one, and other modes act
// like mode 0 when there is a database. The search mode passed on is 1 throughout, so no open
// window is moved to a different database.
QWidget* ShowDBDependWindow(int32_t kind, int mode, TMetaDatabase* database)
{
    TMetaDatabase* db = database ? database : GetDefaultDatabase();
    if (mode == 0)
        return OpenDBDependWindow(kind, 1, db, false, true);
    if (mode == 1)
        return OpenDBDependWindow(kind, 1, db, false, false);
    return db ? OpenDBDependWindow(kind, 1, db, false, true) : OpenDBDependWindow(kind, 1, db, false, false);
}

} // namespace harlock

namespace harlock {

// Runs the work under the database's model lock, which the worker takes, so waiting for the lock
// does not block the GUI thread. The caller must not hold that lock itself: the work would wait
// for it on the other thread while the caller waits for the work. Without a database the work runs
// unlocked.
bool RunModelWork(const QObject* database, const std::function<void()>& work,
                  const std::function<void()>& cancel, QWidget* waitOn, int delayMs, const QString& text)
{
    if (!database)
        return RunServerWork(work, cancel, waitOn, delayMs, text);
    // The harder way to end a call, used when a cancel has not ended it within the bound. It is
    // made only together with a cancel and for a TIFDatabase, and it asks the QPointer again
    // because it runs later.
    std::function<void()> drop;
    if (cancel)
        if (const QPointer<TIFDatabase> fib = qobject_cast<TIFDatabase*>(const_cast<QObject*>(database)))
            drop = [fib] {
                if (TpFIBDatabase* connection = fib ? fib->GetFIBDatabase() : nullptr)
                    connection->DropConnection();
            };
    // The worker's own copy: RunServerWork hands its work to a pool thread.
    return RunServerWork(
        [database, work] {
            // The mutex is recursive, so the work may call code that takes the same lock again on
            // this thread.
            const std::lock_guard<std::recursive_mutex> model(ModelLock(database));
            work();
        },
        cancel, waitOn, delayMs, text, drop);
}

// Answers false for a cancel whether the work then ended quietly or with an error; an error
// without a cancel passes on.
bool RunCancellableModelWork(TIFDatabase* database, const std::function<void()>& work, QWidget* waitOn,
                             int delayMs, const QString& text)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const QPointer<TIFDatabase> guarded(database);
    try {
        return RunModelWork(
            database,
            [work, stop] {
                const TRefreshCancelScope scope(stop.get());
                work();
            },
            [guarded, stop] {
                // Raised before the operation is cancelled, so that the flag already stands when
                // the interrupted call throws and the catch below asks for it.
                stop->store(true);
                // Runs on the waiting thread while the worker may hold the model lock, so this
                // path must not wait for that lock.
                if (TpFIBDatabase* fib = guarded ? guarded->GetFIBDatabase() : nullptr)
                    fib->CancelOperation();
            },
            waitOn, delayMs, text);
    } catch (const std::exception&) {
        // The cancelled call's own error tells nothing more.
        if (stop->load())
            return false;
        throw;
    }
}

// Hands the work to a pool thread and waits in a nested event loop. It answers true when the work
// ended without a cancel and false after a cancel, and it throws the work's own exception again on
// the calling thread. With leaveBehind the work may outlive this call, so it must not hold
// references to the caller's locals.
bool RunServerWork(const std::function<void()>& work, const std::function<void()>& cancel,
                   QWidget* waitOn, int delayMs, const QString& text,
                   const std::function<void()>& drop, bool leaveBehind)
{
    // The workers are kept between calls: a compile run hands over one statement at a time.
    static QThreadPool pool;
    // A thread left idle ends after 30 seconds.
    pool.setExpiryTimeout(30000);
    // Further calls can start inside a waiting call's event loop, and each needs a thread of its
    // own; with too few, an inner call would queue behind the outer one.
    pool.setMaxThreadCount(64);
    QEventLoop loop;
    // What the worker uses is owned by the task and this call together: the work is the
    // task's copy, and the end is handed back under a lock.
    struct TShared {
        std::function<void()> Work;
        std::exception_ptr Failure;
        std::atomic<bool> Finished{false};
        std::mutex Lock;
        std::condition_variable EndedSignal;
        bool Ended = false;
        QEventLoop* Loop = nullptr;
    };
    auto shared = std::make_shared<TShared>();
    {
        // Taken again by the task before it reads them.
        const std::lock_guard<std::mutex> lock(shared->Lock);
        shared->Work = work;
        shared->Loop = &loop;
    }
    // The pool hands the task over under its own lock, which ThreadSanitizer does not see.
    static char handOver;
    std::function<void()> task = [shared]() {
        SanitizerAcquire(&handOver);
        {
            const std::lock_guard<std::mutex> lock(shared->Lock);
        }
        try {
            shared->Work();
        } catch (...) {
            // An exception cannot cross threads by itself, so it is kept here and thrown again by
            // the caller after the end.
            shared->Failure = std::current_exception();
        }
        // The work's captures go on the thread that used them.
        shared->Work = nullptr;
        // Finished is a quick test for the waiting thread without the lock. Ended, set under the
        // lock further down, is what that thread waits for before its loop and the shared objects
        // may go.
        shared->Finished = true;
        const std::lock_guard<std::mutex> lock(shared->Lock);
        // The caller waits for Ended before the loop goes, or has left the work behind.
        if (shared->Loop)
            QMetaObject::invokeMethod(shared->Loop, &QEventLoop::quit, Qt::QueuedConnection);
        shared->Ended = true;
        shared->EndedSignal.notify_all();
    };
    SanitizerRelease(&handOver);
    pool.start(std::move(task));
    // The predicate is tested before sleeping, so an end signalled earlier is not missed.
    const auto waitEnded = [&shared] {
        std::unique_lock<std::mutex> lock(shared->Lock);
        shared->EndedSignal.wait(lock, [&shared] { return shared->Ended; });
    };
    // Whatever happens here, the work has ended before its objects go, unless left behind.
    bool leftBehind = false;
    const auto joinWorker = qScopeGuard([&] {
        if (!leftBehind)
            waitEnded();
    });
    const std::atomic<bool>& finished = shared->Finished;
    bool cancelled = false;
    // After a Cancel the server gets its bound to end the call.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        // The work has ended on its own meanwhile, and its queued quit is about to end the loop.
        if (finished)
            return;
        if (drop)
            drop();
        if (leaveBehind) {
            // Under the lock there are two cases. Either the work has ended and the normal path
            // goes on, or the loop pointer is cleared here, so that the late task does not post to
            // a loop that no longer exists.
            const std::lock_guard<std::mutex> lock(shared->Lock);
            if (!shared->Ended) {
                leftBehind = true;
                shared->Loop = nullptr;
                loop.quit();
            }
        }
    });

    // The waiting frame shows only for work that outlasts the delay.
    std::unique_ptr<QWidget> standalone;
    QPointer<TWaitingFrame> frame;
    const auto dropFrame = qScopeGuard([&frame] { delete frame.data(); });
    // After the frame: the filter goes before the frame it asks about is destroyed.
    TWaitInputGuard guard(nullptr, true);
    auto showFrame = [&] {
        // Called at once or by the delay timer; work that has ended by then shows no frame.
        if (frame || finished)
            return;
        QWidget* place = waitOn;
        if (!place) {
            // Owned by the modal window in front, else by the main window: the box stays in
            // front of the window whose input it holds back.
            QWidget* owner = QApplication::activeModalWidget();
            if (!owner)
                owner = GetMainForm();
            standalone = std::make_unique<QWidget>(owner, Qt::Dialog);
            standalone->setObjectName(QStringLiteral("ServerWorkWaiting"));
            standalone->setWindowTitle(QCoreApplication::applicationName());
            standalone->resize(320, 160);
            place = standalone.get();
        }
        frame = Named("frmServerWorkWaiting", new TWaitingFrame(place));
        frame->OnCancel = [&](TWaitingFrame* sender) {
            // The first cancel counts and the button goes. Unlike in ConnectDatabaseInWorker the
            // loop runs on, because the worker still uses what the caller lent it; the end comes
            // from the cancelled call or from the bound.
            if (cancelled)
                return;
            cancelled = true;
            sender->SetCancelVisible(false);
            if (cancel)
                cancel();
            if (drop || leaveBehind)
                bound.start(CancelBoundMs);
        };
        // Without a cancel function there is no button, and the input guard then gives Escape no
        // effect outside the frame.
        frame->SetCancelVisible(bool(cancel));
        frame->ShowWaiting(text);
        if (standalone)
            standalone->show();
        // From now on the guard lets input through to the frame's own widgets; until here it
        // dropped that too.
        guard.SetFrame(frame);
    };
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, showFrame);
    if (delayMs > 0)
        delay.start(delayMs);
    else
        showFrame();
    // Work that is already done needs no loop. If it ends right after this test, its quit is still
    // queued and ends the loop as soon as it runs.
    if (!finished) {
        // Whoever waits here, a window in its close or destruction among them, outlives the wait.
        const TDeferredDeleteHold hold;
        loop.exec();
    }
    // Failure may be read only after this wait, since the worker writes it before it sets Ended.
    if (!leftBehind)
        waitEnded();
    delay.stop();
    bound.stop();
    if (frame)
        frame->HideWaiting();
    // The work may still be running here, so its Failure must not be read.
    if (leftBehind)
        return false;
    // An error passes on even after a cancel; RunCancellableModelWork relies on that and turns it
    // into false.
    if (shared->Failure)
        std::rethrow_exception(shared->Failure);
    return !cancelled;
}

} // namespace harlock
