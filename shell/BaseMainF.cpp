/*
 * Runs the main window: it builds the commands, menus and bars, hosts the child windows and the
 * explorer, keeps the layout and settings, and leads the program through start-up and closing. The
 * constructor makes the actions before the bars, because the bars look actions up by name.
 * FormCreate then loads settings and layout, makes the window manager and the explorer, and leaves
 * the rest to a step started by a timer or the first paint. Commands reach other parts through
 * creators, hooks and the explorer interface. Closing passes FormCloseQuery, which closes windows
 * and databases before FormClose saves.
 */
#include "shell/BaseMainF.h"
#include "shell/wizards/NonModalWizardF.h"
#include "shell/wizards/OptionsExportF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/ProductConsts.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Quit.h"
#include "settings/EnvOptions.h"
#include "settings/ExternalToolLaunch.h"
#include "settings/IBOptions.h"
#include "shell/AboutFm.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/DesktopPanelFm.h"
#include "shell/ExtToolButton.h"
#include "shell/GlobalDm.h"
#include "shell/IconCache.h"
#include "shell/SelectWndF.h"
#include "shell/SplashFm.h"
#include "shell/StartUp.h"
#include "shell/TaskbarList.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/Splitter.h"

#include <QApplication>
#include <QCache>
#include <QCryptographicHash>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSessionManager>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Set by the constructor and cleared by the destructor, so MainWindow() gives null outside the
// window's life.
TfmBaseMain* gMainWindow = nullptr;

// Turns "&Register Database..." into "Register Database...", for hints and for comparing captions.
QString StripAccelerators(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

QIcon ThemeIcon(const QString& name) { return MainThemeIcon(name); }

TIBAppSettings* Settings() { return GetAppSettings(); }

TMetaDatabase* CurrentDatabase()
{
    TdmGlobal* global = dmGlobal();
    return global ? global->GetCurrentDatabase() : nullptr;
}

TMetaDatabase* ToolDatabase()
{
    TdmGlobal* global = dmGlobal();
    return global ? global->GetToolDatabase() : nullptr;
}

bool AnyConnected()
{
    for (TMetaDatabase* db : AllRegisteredDatabases())
        if (db->GetConnected())
            return true;
    return false;
}

bool IsProjectEntry(TMetaDatabase* database)
{
    IServerKind* kind = GetServerKind();
    // False without a database or a server kind, so callers can pass the current database
    // unchecked.
    return database && kind && kind->IsProject(database);
}

// A windows-bar link whose bar button is the window manager's own action.
class TWindowsBarItem : public TBarButton {
public:
    TWindowsBarItem(TBarManager* manager, const QString& name, QAction* button)
        : TBarButton(manager, name), FButton(button)
    {
        SetHint(button->toolTip());
        // The item holds its own copy of the hint, so the copy is renewed whenever the action
        // reports a change. With the item as context, the connection ends when the item goes.
        connect(button, &QAction::changed, this, [this] {
            if (FButton)
                SetHint(FButton->toolTip());
        });
    }
    // Once the button has been deleted, the link falls back to the item's own action instead of a
    // dangling pointer.
    QAction* LinkAction() override { return FButton ? FButton.data() : ItemAction(); }
    QAction* Button() const { return FButton; }

private:
    // Not owned here; the pointer becomes null when the action is deleted elsewhere.
    QPointer<QAction> FButton;
};

} // namespace

TMainWindowHooks& MainWindowHooks()
{
    static TMainWindowHooks hooks;
    return hooks;
}

TfmBaseMain* MainWindow() { return gMainWindow; }

namespace {

// The theme's picture of a file, read once per file and only when first drawn: reading an
// SVG parses it, and the main window makes a few hundred actions at start-up.
const QIcon& ThemeFileIcon(const QString& file)
{
    static QHash<QString, QIcon> icons;
    // The initialiser runs on the first call, so the clean-up routine is registered once however
    // often icons are asked for.
    static const bool cleared = [] {
        // Pictures go with the application, not after it.
        qAddPostRoutine([] { icons.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    auto it = icons.find(file);
    // The returned reference points into the hash, and a later insertion may move its entries.
    // Callers therefore use it at once and do not keep it.
    if (it == icons.end())
        it = icons.insert(file, QIcon(file));
    return *it;
}

// The pictures rendered in this run, by file, size, mode, state and scale (about 4 KB each at 32x32).
QCache<QString, QPixmap>& RenderedIcons()
{
    // Entries are inserted with the default cost of 1, so the limit means 4096 pictures, about 16
    // MB at 4 KB each. Beyond that QCache drops the least recently used ones.
    static QCache<QString, QPixmap> rendered(4096);
    static const bool cleared = [] {
        qAddPostRoutine([] { rendered.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return rendered;
}

QString RenderKey(const QString& file, const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // A normal 16x16 picture in the Off state at scale 2 gets a key ending in "|16x16|0|1|2". The
    // scale belongs to the key so that screens with different pixel ratios do not share a picture.
    return QStringLiteral("%1|%2x%3|%4|%5|%6")
        .arg(file)
        .arg(size.width())
        .arg(size.height())
        .arg(int(mode))
        .arg(int(state))
        .arg(scale);
}

// The PNG of a rendered theme picture in the user's cache folder, named by the hash of the
// theme file (path, size and time) and the rendering; empty when there is no cache folder.
QString IconCacheFile(const QString& file, const QString& key)
{
    const QString& folder = IconCacheFolder();
    if (folder.isEmpty())
        return {};
    const QFileInfo info(file);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key.toUtf8());
    // With the file's size and time in the hash, a changed theme file leads to a new name, and the
    // picture rendered from the old one is no longer found.
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    return folder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".png");
}

// A theme icon whose disabled form is the normal one faded: the style's grey form of the
// theme's dark flat pictures looked like an enabled button.
class TFadedIconEngine : public QIconEngine {
public:
    explicit TFadedIconEngine(const QString& file) : FFile(file) {}
    QIconEngine* clone() const override { return new TFadedIconEngine(FFile); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override
    {
        // Asked for the normal mode whatever the caller wants, because the faded form has the size
        // of the normal one.
        return icon().actualSize(size, QIcon::Normal, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Looks in three places, from quick to slow: the memory cache, a PNG in the cache folder,
        // then a fresh rendering, which is written to the folder for later runs. The result enters
        // the memory cache in either of the last two cases.
        const QString key = RenderKey(FFile, size, mode, state, scale);
        if (const QPixmap* kept = RenderedIcons().object(key))
            return *kept;
        // Rendered by an earlier run: a small PNG reads faster than the SVG parses.
        const QString cached = IconCacheFile(FFile, key);
        QPixmap result = cached.isEmpty() ? QPixmap() : ReadCachedIcon(cached);
        if (!result.isNull()) {
            // The loaded picture needs its ratio set again: a PNG of 32x32 pixels at scale 2 has
            // to be drawn as 16x16.
            result.setDevicePixelRatio(scale);
        } else {
            result = Render(size, mode, state, scale);
            if (!cached.isEmpty() && !result.isNull() && QDir().mkpath(QFileInfo(cached).absolutePath())) {
                // QSaveFile writes to a temporary file and puts it in place on commit, so another
                // running copy does not read half a picture. When saving fails, the commit is left
                // out and the temporary file is discarded.
                QSaveFile out(cached);
                if (out.open(QIODevice::WriteOnly) && result.save(&out, "PNG"))
                    out.commit();
            }
        }
        // The cache takes ownership of the heap copy. The returned object is a separate one that
        // shares the pixels, so it stays valid when the entry is evicted.
        RenderedIcons().insert(key, new QPixmap(result));
        return result;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio comes from the device being painted on, so a window moved to a denser screen
        // asks for a picture of its own.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override
    {
        return icon().availableSizes(QIcon::Normal, state);
    }
    bool isNull() override { return FFile.isEmpty(); }

private:
    const QIcon& icon() const { return ThemeFileIcon(FFile); }
    QPixmap Render(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) const
    {
        // A disabled picture starts from the normal one and is faded below; the other modes are
        // returned as the icon renders them.
        const QPixmap normal = icon().pixmap(size, scale, mode == QIcon::Disabled ? QIcon::Normal : mode, state);
        if (mode != QIcon::Disabled || normal.isNull())
            return normal;
        // size() counts device pixels, so the copy needs the same pixel ratio before painting;
        // otherwise the two would disagree on logical size. It is filled with transparency because
        // a new pixmap has undefined content.
        QPixmap faded(normal.size());
        faded.setDevicePixelRatio(normal.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.3);
        painter.drawPixmap(0, 0, normal);
        return faded;
    }
    QString FFile;
};

} // namespace

QIcon MainThemeIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Takes the first file found in this order: when 16 and 22 give none and 24 does, the file for
    // 24 also serves other drawing sizes. A name without a file at these sizes gives an empty
    // icon.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QString file = FindThemeIcon(name, size);
        if (!file.isEmpty())
            return QIcon(new TFadedIconEngine(file));
    }
    return {};
}

bool HasCreator(const QString& name) { return HasFormCreator(name); }

int RunCreatedWindow(QObject* made)
{
    if (!made)
        return -1;
    // A plain dialog is run modally and deleted here, so its maker must not keep the pointer. A
    // dialog that is also a TfmBaseChild goes to the next branch and is shown like any window.
    if (auto* dialog = qobject_cast<QDialog*>(made); dialog && !qobject_cast<TfmBaseChild*>(made)) {
        const int result = dialog->exec();
        delete dialog;
        return result;
    }
    // The widget stays alive and show() returns at once. The result 1 therefore tells that
    // something was made, not that the user has finished with it; it is also given for an object
    // that is no widget.
    if (auto* widget = qobject_cast<QWidget*>(made)) {
        widget->show();
        widget->raise();
        widget->activateWindow();
    }
    return 1;
}

TObjectRequest DatabaseRequest(QObject* owner, TMetaDatabase* database)
{
    TObjectRequest request;
    request.Owner = owner;
    request.Database = database;
    return request;
}

// ---- Tips ----

bool TTips::LoadFromFile(const QString& fileName)
{
    // The old tips go before the file is opened, so a file that cannot be read leaves an empty
    // list. Each remaining non-blank line becomes one tip.
    Tips.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            Tips.append(line);
    }
    return true;
}

int TTips::NextIndex(int last) const
{
    if (Tips.isEmpty())
        return 0;
    // Wraps round: with 3 tips, 0 leads to 1 and 2 leads to 0. A last index of -1 gives 0, and so
    // does one left over from a longer list, such as 10.
    const int next = last + 1;
    return next < 0 || next >= Tips.size() ? 0 : next;
}

QString TipsFileName(const QString& languageFile, const QString& programFolder,
                     const QString& programBaseName)
{
    // A tips file beside the language file wins when it exists, so "german.lng" leads to
    // "german.tps". Otherwise the name is built from the program's folder and base name without
    // testing for the file; ReloadTips does that test.
    if (!languageFile.isEmpty()) {
        QString name = languageFile;
        if (name.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive)) {
            name.chop(4);
            name += QStringLiteral(".tps");
            if (QFileInfo::exists(name))
                return name;
        }
    }
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + programBaseName + QStringLiteral(".tps");
}

// ---- The main window ----

TfmBaseMain::TfmBaseMain(QWidget* parent) : TBaseForm(parent)
{
    // Everything made while the window is built already sees it as the main form.
    SetMainForm(this);
    gMainWindow = this;
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("fmMain"));
    setAcceptDrops(true);
    // An accepted close deletes the window, so FormDestroy runs from the destructor and not from
    // the close itself.
    setAttribute(Qt::WA_DeleteOnClose);
    // Decides between one window that holds its children and a low bar window with free children;
    // InitFormStyle, FitHeight and the closing steps depend on it.
    FMDI = IsMDIStyle();
    // The program's own path at index 0 is left out, so OpenCommandLineScript finds the first
    // argument at 0.
    CommandLine = QCoreApplication::arguments().mid(1);
    resize(770, 100);
    ResetSearchState();

    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    bmMain = new TBarManager(this, QStringLiteral("bmMain"));
    dcMenu = new TBarDockControl(bmMain, this, QStringLiteral("dcMenu"), dsTop);
    dcMain = new TBarDockControl(bmMain, this, QStringLiteral("dcMain"), dsTop);
    layout->addWidget(dcMenu);
    layout->addWidget(dcMain);
    // The middle row holds the left dock, the client area and the right dock. Both the row and the
    // client take the stretch, so spare room goes to the client and not to the docks.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    dcLeft = new TBarDockControl(bmMain, this, QStringLiteral("dcLeft"), dsLeft);
    dcRight = new TBarDockControl(bmMain, this, QStringLiteral("dcRight"), dsRight);
    FCentral = Named("paClient", new QWidget(this));
    middle->addWidget(dcLeft);
    middle->addWidget(FCentral, 1);
    middle->addWidget(dcRight);
    layout->addLayout(middle, 1);
    dcBottom = new TBarDockControl(bmMain, this, QStringLiteral("dcBottom"), dsBottom);
    layout->addWidget(dcBottom);
    spDBExplorer = new TSplitter(FCentral, QStringLiteral("spDBExplorer"));

    alMain = new TActionList(this, QStringLiteral("alMain"));
    CreateMainActions();
    CreateBars();

    FFormStorage = Named("FormStorage", new TFormStorage(this, this));
    FFormStorage->SetVersion(1);
    // The default 0 means that no width was stored; RestoreMainLayout then leaves the width of 267
    // set by InitFormStyle.
    FFormStorage->AddStoredValue(QStringLiteral("DBExplorerWidth"), 0);
    FFormStorage->AddStoredValue(QStringLiteral("DBExplorerVisible"), true);
    FFormStorage->AddStoredValue(QStringLiteral("MDISQLAssistantHeight"), 0);

    tmHideSplash = Named("tmHideSplash", new QTimer(this));
    // Half a second for the splash. The timer may lose the race against the first paint, and
    // RunStartupStep ignores whichever trigger comes second.
    tmHideSplash->setInterval(500);
    tmHideSplash->setSingleShot(true);
    connect(tmHideSplash, &QTimer::timeout, this, [this] { RunStartupStep(); });

    // Keys typed anywhere in the main window reach the main commands.
    TShortcutRouter::ForForm(this)->AddActionList(alMain);
    alMain->OnUpdate = [this](QAction*, bool& handled) {
        MainActionsUpdate();
        handled = true;
    };
    // On the application the filter also sees events of other objects in the GUI thread, which the
    // Ctrl+Tab handling in child windows and the clicks on windows-bar buttons need.
    qApp->installEventFilter(this);
    // The end of the desktop session: the close sequence runs without the question.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // The flag makes FormCloseQuery skip its question. The answer stays in FCloseApproved, so
        // a closeEvent that follows does not run the whole query again, and a refusal cancels the
        // end of the session.
        FShutdownPending = true;
        FCloseApproved = FormCloseQuery();
        FShutdownPending = false;
        if (!FCloseApproved)
            manager.cancel();
    });
}

TfmBaseMain::~TfmBaseMain()
{
    // Taken off first, since events sent while FormDestroy deletes things would otherwise still
    // reach eventFilter.
    qApp->removeEventFilter(this);
    FormDestroy();
    // Compared before clearing, so an old window's destruction does not wipe the registration of a
    // newer one.
    if (gMainWindow == this)
        gMainWindow = nullptr;
    if (GetMainForm() == this)
        SetMainForm(nullptr);
}

QString TfmBaseMain::ProductTitle() const
{
    IServerKind* kind = GetServerKind();
    const QString title = kind ? kind->GetProductFullTitle() : QString();
    // Without a server kind, or when it has no title, the application's own title is used.
    return title.isEmpty() ? ApplicationTitle() : title;
}

TAction* TfmBaseMain::AddAction(const QString& name, const QString& category,
                                const QString& caption, const QString& shortCut,
                                const QString& icon)
{
    TAction* action = alMain->Add(name, caption,
                                  shortCut.isEmpty() ? scNone : TextToShortCut(shortCut));
    action->SetCategory(category);
    action->SetHint(StripAccelerators(caption));
    if (!icon.isEmpty())
        action->setIcon(ThemeIcon(icon));
    return action;
}

TAction* TfmBaseMain::AddSlotAction(const QString& name, const QString& category, const QString& caption,
                                    const QString& creator, const QString& icon)
{
    TAction* action = AddAction(name, category, caption, {}, icon);
    // Ties the command to its creator by name; MainActionsUpdate reads the property and enables
    // the action while that creator is installed, unless the command has a stricter condition.
    action->setProperty("Creator", creator);
    return action;
}

void TfmBaseMain::SetActionRequest(TAction* action, std::function<void()> run)
{
    action->OnExecute = [run = std::move(run)](TAction*) { run(); };
}

TMetaDatabase* TfmBaseMain::CommandDatabase() const { return ToolDatabase(); }


void TfmBaseMain::OpenDatabaseWindow(int kind, int mode)
{
    TMetaDatabase* database = ToolDatabase();
    // For the SQL editor a project entry is exchanged for the first connected database in the
    // list. When none is connected, null is passed on and ShowDBDependWindow decides what to do.
    if (kind == dwkSQLEditor && IsProjectEntry(database)) {
        database = nullptr;
        for (TMetaDatabase* db : AllRegisteredDatabases())
            if (db->GetConnected()) {
                database = db;
                break;
            }
    }
    // A failure to open ends here as a message, so the command handlers that call this need no
    // handling of their own.
    try {
        ShowDBDependWindow(kind, mode, database);
    } catch (const std::exception& e) {
        ErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TfmBaseMain::OpenUrl(const QString& url)
{
    if (url.isEmpty())
        return;
    // An installed hook takes the place of the desktop service. fromUserInput also accepts an
    // address typed without a scheme.
    if (MainWindowHooks().OpenUrl)
        MainWindowHooks().OpenUrl(url);
    else
        QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void TfmBaseMain::CreateMainActions()
{
    // The action names given below are keys for the rest of the window: CreateBars,
    // MainActionsUpdate and several handlers find actions by them. Renaming one means changing
    // each of those places.
    const QString tools = QStringLiteral("Tools");
    const QString windows = QStringLiteral("Windows");
    const QString options = QStringLiteral("Options");
    const QString database = QStringLiteral("Database");
    const QString view = QStringLiteral("View");
    const QString help = QStringLiteral("Help");

    // Database
    AddCreatorAction(QStringLiteral("aRegisterDatabase"), database, QStringLiteral("&Register Database..."),
                     creators::kRegisterDatabaseWizard, QStringLiteral("list-add"));
    AddCreatorAction(QStringLiteral("aRegisterHost"), database, QStringLiteral("Register &Host..."),
                     creators::kRegisterHostWizard, QStringLiteral("network-server"));
    AddCreatorAction(QStringLiteral("aUnregisterDatabase"), database, QStringLiteral("&Unregister Database"),
                     creators::kUnregisterDatabase, QStringLiteral("list-remove"));
    AddCreatorAction(QStringLiteral("aUnregisterHost"), database, QStringLiteral("Unregister H&ost"),
                     creators::kUnregisterHost, QStringLiteral("edit-delete"));
    AddCreatorAction(QStringLiteral("aDBRegInfo"), database, QStringLiteral("Database Registration &Info..."),
                     creators::kDatabaseRegistrationInfo, QStringLiteral("document-properties"));
    TAction* create = AddAction(QStringLiteral("aCreateDB"), database, QStringLiteral("&Create Database..."), {},
                                QStringLiteral("document-new"));
    // When there is no explorer, or it cannot create a database now, the creator is used with the
    // main window as owner. With neither at hand the command does nothing.
    create->OnExecute = [](TAction*) {
        // The explorer passes the focused host and shows the new registration.
        if (IExplorerWindow* e = GetExplorerWindow(); e && e->CanCreateDatabase())
            e->NewDatabase();
        else if (HasCreator(creators::kCreateDatabase)) {
            TObjectRequest request;
            request.Owner = MainWindow();
            RunCreator(creators::kCreateDatabase, request);
        }
    };
    AddCreatorAction(QStringLiteral("aNewObject"), database, QStringLiteral("&New Object..."),
                     creators::kNewObject, QStringLiteral("document-new"));
    AddCreatorAction(QStringLiteral("aDuplObject"), database, QStringLiteral("D&uplicate Object..."),
                     creators::kDuplicateObject, QStringLiteral("edit-copy"));
    AddAction(QStringLiteral("aDropDB"), database, QStringLiteral("&Drop Database"))->OnExecute = [](TAction*) {
        if (IExplorerWindow* e = GetExplorerWindow())
            e->DropDatabase();
    };
    AddAction(QStringLiteral("aDisconnectAll"), database, QStringLiteral("Disconnect from &All Databases"))
        ->OnExecute = [](TAction*) {
        if (IExplorerWindow* e = GetExplorerWindow())
            e->DisconnectAll();
    };

    // Tools
    AddAction(QStringLiteral("aSQLEditor"), tools, QStringLiteral("Show SQL &Editor"), QStringLiteral("F12"),
              QStringLiteral("accessories-text-editor"))
        ->OnExecute = [this](TAction*) { OpenDatabaseWindow(dwkSQLEditor, 0); };
    AddAction(QStringLiteral("aNewSQLEditor"), tools, QStringLiteral("New SQL Editor"), QStringLiteral("Shift+F12"),
              QStringLiteral("document-new"))
        ->OnExecute = [this](TAction*) { OpenDatabaseWindow(dwkSQLEditor, 1); };
    AddAction(QStringLiteral("aPrintMetadata"), tools, QStringLiteral("Print &Metadata"), {},
              QStringLiteral("document-print"))
        ->OnExecute = [this](TAction*) { OpenDatabaseWindow(dwkPrintMetadata, 0); };
    AddCreatorAction(QStringLiteral("aDepTree"), tools, QStringLiteral("Dependency &Tree"),
                     creators::kDependencyTree, QStringLiteral("view-list-details"));
    TAction* users = AddCreatorAction(QStringLiteral("aUserManager"), tools, QStringLiteral("&User Manager"),
                                      creators::kUserManager, QStringLiteral("system-users"));
    // Replaces the handler set by AddCreatorAction, because user management can work on a host
    // alone. The host name comes from the command database, or from the explorer's selection when
    // there is no database.
    users->OnExecute = [this](TAction*) {
        TObjectRequest request = DatabaseRequest(this, CommandDatabase());
        if (request.Database)
            request.HostName = QString::fromUtf8(request.Database->GetHost());
        else if (IExplorerWindow* e = GetExplorerWindow())
            request.HostName = e->SelectedHost();
        RunCreator(creators::kUserManager, request);
    };
    AddCreatorAction(QStringLiteral("aGrantManager"), tools, QStringLiteral("&Grant Manager"),
                     creators::kGrantManager, QStringLiteral("security-medium"));
    TAction* script = AddAction(QStringLiteral("aSQLScript"), tools, QStringLiteral("SQL &Script"),
                                QStringLiteral("Shift+Ctrl+S"), QStringLiteral("text-x-script"));
    script->OnExecute = [](TAction*) {
        if (MainWindowHooks().OpenSQLScript)
            MainWindowHooks().OpenSQLScript(QString(), false);
    };
    TAction* newScript = AddAction(QStringLiteral("aNewSQLScript"), tools, QStringLiteral("New SQL Script"),
                                   QStringLiteral("Shift+F9"), QStringLiteral("document-new"));
    newScript->OnExecute = [](TAction*) {
        if (MainWindowHooks().OpenSQLScript)
            MainWindowHooks().OpenSQLScript(QString(), true);
    };
    AddCreatorAction(QStringLiteral("aSQLMonitor"), tools, QStringLiteral("SQL &Monitor"), creators::kSQLMonitor,
                     QStringLiteral("utilities-system-monitor"))
        ->SetShortCut(TextToShortCut(QStringLiteral("Shift+Ctrl+M")));
    AddCreatorAction(QStringLiteral("aExtractMetaData"), tools, QStringLiteral("E&xtract Database..."),
                     creators::kExtractMetadata, QStringLiteral("document-save-as"));
    AddAction(QStringLiteral("aQueryBuilder"), tools, QStringLiteral("Show &Query Builder"), {}, QStringLiteral("view-filter"))->OnExecute =
        [this](TAction*) { OpenDatabaseWindow(dwkSQLBuilder, 0); };
    TAction* newBuilder = AddAction(QStringLiteral("aNewQueryBuilder"), tools, QStringLiteral("New Query Builder"), {}, QStringLiteral("view-sort"));
    newBuilder->SetTag(1);
    newBuilder->OnExecute = [this](TAction*) { OpenDatabaseWindow(dwkSQLBuilder, 1); };
    AddCreatorAction(QStringLiteral("aHTMLReport"), tools, QStringLiteral("&HTML Report"), creators::kHTMLReport,
                     QStringLiteral("text-html"));
    AddAction(QStringLiteral("aVisualDD"), tools, QStringLiteral("&Visual Database Designer"), {}, QStringLiteral("applications-development"))->OnExecute =
        [this](TAction*) { OpenDatabaseWindow(dwkDesigner, 0); };
    AddCreatorAction(QStringLiteral("aDBCompare"), tools, QStringLiteral("&Compare Databases..."),
                     creators::kCompareDatabases);
    // No handler is set here. InitFormStyle connects the triggered signal, which setChecked does
    // not raise, so code can correct the check mark without toggling the explorer.
    AddAction(QStringLiteral("aDBExplorer"), view, QStringLiteral("&DB Explorer"), QStringLiteral("F11"),
              QStringLiteral("view-list-tree"))
        ->setCheckable(true);
    AddCreatorAction(QStringLiteral("aReportDesigner"), tools, QStringLiteral("&Report Designer"),
                     creators::kReportDesigner, QStringLiteral("x-office-document"));
    AddCreatorAction(QStringLiteral("aInstanceManager"), tools, QStringLiteral("&Instance Manager"),
                     creators::kInstanceManager);
    AddCreatorAction(QStringLiteral("aFindMetadata"), tools, QStringLiteral("Search in Metadata..."),
                     creators::kMetadataSearch, QStringLiteral("edit-find"))
        ->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+Alt+F")));

    // Windows
    auto manager = [this] { return FManager; };
    // FManager is still null while the actions are made, since FormCreate builds it later. The
    // handlers therefore fetch it through manager() on each use and do nothing without it.
    AddAction(QStringLiteral("aPrevWindow"), windows, QStringLiteral("&Previous Window"), QStringLiteral("Ctrl+F6"),
              QStringLiteral("go-previous"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->ActivatePrevious(); };
    AddAction(QStringLiteral("aNextWindow"), windows, QStringLiteral("&Next Window"), QStringLiteral("F6"),
              QStringLiteral("go-next"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->ActivateNext(); };
    AddAction(QStringLiteral("aCascade"), windows, QStringLiteral("&Cascade"), {}, QStringLiteral("window-duplicate"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->Cascade(); };
    AddAction(QStringLiteral("aMinimize"), windows, QStringLiteral("&Minimize All"), {}, QStringLiteral("go-down"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->MinimizeAll(); };
    AddAction(QStringLiteral("aTileVert"), windows, QStringLiteral("Tile &Vertical"), {}, QStringLiteral("view-split-left-right"))->OnExecute =
        [manager](TAction*) { if (manager()) manager()->TileVertical(); };
    AddAction(QStringLiteral("aTileHor"), windows, QStringLiteral("Tile &Horizontal"), {}, QStringLiteral("view-split-top-bottom"))->OnExecute =
        [manager](TAction*) { if (manager()) manager()->TileHorizontal(); };
    AddAction(QStringLiteral("aRestoreAll"), windows, QStringLiteral("&Restore All"), {}, QStringLiteral("go-up"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->RestoreAll(); };
    AddAction(QStringLiteral("aSetDefaults"), windows, QStringLiteral("Set &Defaults to All Windows"),
              QStringLiteral("Ctrl+Alt+D"), QStringLiteral("view-restore"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->RestoreDefaultBounds(); };
    AddAction(QStringLiteral("aWindowList"), windows, QStringLiteral("&Window List"), QStringLiteral("Ctrl+Alt+0"))
        ->OnExecute = [](TAction*) {
        // The list belongs to the explorer, so the command needs one; MainActionsUpdate greys it
        // while there is none.
        if (IExplorerWindow* e = GetExplorerWindow())
            e->ActivateWindowList();
    };
    AddAction(QStringLiteral("aCloseAll"), windows, QStringLiteral("Close &All"), {}, QStringLiteral("window-close"))
        ->OnExecute = [manager](TAction*) { if (manager()) manager()->CloseAllExcept(false, nullptr); };
    AddAction(QStringLiteral("aCloseDBWindows"), windows, QStringLiteral("Close All Database Windows"))->OnExecute =
        [manager](TAction*) {
            // The current database is read when the command runs, so the windows closed belong to
            // whichever database is current then.
            if (manager())
                manager()->CloseWindowsOfDatabase(CurrentDatabase(), false);
        };
    AddAction(QStringLiteral("aResetToolbars"), windows, QStringLiteral("Reset All Toolbars and Menus"))->OnExecute =
        [this](TAction*) {
            ResetBars();
            ResetToolbars();
        };

    // Options
    AddAction(QStringLiteral("aEnvOpt"), options, QStringLiteral("&Environment Options..."), {},
              QStringLiteral("preferences-system"))
        ->OnExecute = [this](TAction*) {
        if (IServerKind* kind = GetServerKind())
            kind->ShowOptionsDialog(-1);
    };
    AddCreatorAction(QStringLiteral("aEditorOpt"), options, QStringLiteral("E&ditor Options..."),
                     creators::kEditorOptions, QStringLiteral("preferences-other"));
    AddCreatorAction(QStringLiteral("aVisualOptions"), options, QStringLiteral("&Visual Options..."),
                     creators::kVisualOptions, QStringLiteral("preferences-desktop-theme"));
    AddCreatorAction(QStringLiteral("aKeyTempl"), options, QStringLiteral("&Keyboard Templates..."),
                     creators::kKeyboardTemplates);
    AddCreatorAction(QStringLiteral("aTemplates"), options, QStringLiteral("&Object Templates..."),
                     creators::kObjectTemplates);
    AddCreatorAction(QStringLiteral("aFindOption"), options, QStringLiteral("&Find Option..."),
                     creators::kFindOption, QStringLiteral("edit-find"));
    // A non-modal wizard, reused while open; enabled while its creator is installed.
    AddCreatorAction(QStringLiteral("aSaveSettings"), options, QStringLiteral("&Save Settings..."),
                     creators::kSaveSettings, QStringLiteral("document-save"))
        ->OnExecute = [](TAction*) { ShowSettingsExportWizard(); };
    AddCreatorAction(QStringLiteral("aSelectLanguage"), options, QStringLiteral("Select Program &Language..."),
                     creators::kSelectLanguage)
        ->OnExecute = [this](TAction*) {
        TOwnerRequest request{this};
        // LangSelected is set after an accepted dialog; a cancelled one leaves it as it was.
        if (RunCreator(creators::kSelectLanguage, request) == QDialog::Accepted && Settings())
            Settings()->LangSelected = true;
    };
    AddCreatorAction(QStringLiteral("aExtTools"), options, QStringLiteral("E&xternal Tools..."),
                     creators::kExternalTools)
        ->OnExecute = [this](TAction*) {
        TOwnerRequest request{this};
        RunCreator(creators::kExternalTools, request);
        // Done whatever the dialog returned, so the menu matches the stored tools again.
        BuildExternalTools();
    };
    AddCreatorAction(QStringLiteral("aPlugOptions"), options, QStringLiteral("&Plugins Options..."),
                     creators::kPluginOptions);

    // View
    AddAction(QStringLiteral("aToDo"), view, QStringLiteral("&To-Do List"),
              QStringLiteral("Shift+Ctrl+T"))
        ->OnExecute = [this](TAction*) {
        // With a connection, or with nothing registered, the usual way of opening applies.
        // Otherwise an open window that reports kind 5 is brought to the front, and failing that a
        // window is opened on the first registered database although it is not connected.
        const QList<TMetaDatabase*> all = AllRegisteredDatabases();
        if (AnyConnected() || all.isEmpty()) {
            OpenDatabaseWindow(dwkToDo, 0);
            return;
        }
        if (FManager)
            for (TfmBaseChild* w : FManager->GetWindowsCopy())
                if (w->property("DBDependKind").toInt() == 5 || w->GetObjectKind() == 5) {
                    FManager->SetActiveWindow(w);
                    return;
                }
        try {
            ShowDBDependWindow(dwkToDo, 0, all.first());
        } catch (const std::exception& e) {
            ErrorMessage(QString::fromUtf8(e.what()));
        }
    };

    // Help
    AddAction(QStringLiteral("aAbout"), help, QStringLiteral("&About..."), {}, QStringLiteral("help-about"))
        ->OnExecute = [this](TAction*) {
        // Keeps a second box from opening when the command is chosen again before ShowAbout has
        // returned.
        if (FAboutOpen)
            return;
        FAboutOpen = true;
        ShowAbout(GetIBAppConsts());
        FAboutOpen = false;
        UpdateCaption();
    };
    AddAction(QStringLiteral("aContents"), help, QStringLiteral("&Contents"), {}, QStringLiteral("help-contents"))
        ->OnExecute = [](TAction*) { ShowHelpTopic(1000); };
    AddAction(QStringLiteral("aSqlReference"), help, QStringLiteral("SQL Reference"), {},
              QStringLiteral("help-browser"))
        ->OnExecute = [this](TAction*) {
        // The address goes through the message lookup, so a language can supply its own; the one
        // written here is the default.
        OpenUrl(LocalizeMessage(QStringLiteral("sSQLReferenceURL"),
                                QStringLiteral("https://firebirdsql.org/en/reference-manuals/")));
    };
    AddAction(QStringLiteral("aProjectInteraction"), database, QStringLiteral("Project Interaction"));
    TAction* lexer = AddAction(QStringLiteral("aLexerTuner"), QStringLiteral("Debug"), QStringLiteral("Lexer Tuner..."));
    lexer->setVisible(false);
    TAction* check = AddAction(QStringLiteral("aCheckShortcuts"), QStringLiteral("Debug"), QStringLiteral("Check Shortcuts"));
    check->setVisible(false);
}

TBarButton* TfmBaseMain::AddButton(const QString& name, TAction* action)
{
    auto* button = bmMain->AddItem<TBarButton>(name);
    button->SetAction(action);
    return button;
}

void TfmBaseMain::CreateBars()
{
    for (const char* c : {"Default", "Database", "View", "Tools", "Services", "Options", "Windows", "Help",
                          "Menus", "Windows Bar", "Plugins"})
        bmMain->AddCategory(QString::fromLatin1(c));
    // One item is made per action and found again by name: "aCascade" gives "bbCascade", which
    // then serves both the Windows menu and the Windows bar. A state set on the item thus shows in
    // both places.
    auto button = [this](const QString& action) -> TBarItem* {
        const QString name = QStringLiteral("bb") + action.mid(1);
        if (TBarItem* existing = bmMain->ItemByName(name))
            return existing;
        return AddButton(name, Action(action));
    };
    auto sub = [this](const QString& name, const QString& caption) {
        auto* item = bmMain->AddItem<TBarSubItem>(name, bmMain->IndexOfCategory(QStringLiteral("Menus")));
        item->SetCaption(caption);
        return item;
    };
    // A "-" adds no item but makes the next link begin a group: {"aRegisterHost", "-",
    // "aCreateDB"} gives two links with a separator before the second. The names must be those
    // used in CreateMainActions, as the action is looked up by name.
    auto fill = [&](TBarItemLinks& links, const QStringList& actions) {
        bool group = false;
        for (const QString& a : actions) {
            if (a == QLatin1String("-")) {
                group = true;
                continue;
            }
            links.Add(button(a), group);
            group = false;
        }
    };
    auto bar = [this](const QString& name, const QString& caption, TBarDockControl* dock, int row) {
        TBar* b = bmMain->AddBar(name, caption, dock, row, 0);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return b;
    };

    // Sub-menus of the main menu.
    FDatabaseMenu = sub(QStringLiteral("bbDatabase"), QStringLiteral("&Database"));
    fill(FDatabaseMenu->ItemLinks(), {QStringLiteral("aRegisterHost"), QStringLiteral("aRegisterDatabase"),
                                      QStringLiteral("aUnregisterHost"), QStringLiteral("aUnregisterDatabase"),
                                      QStringLiteral("aDBRegInfo"), QStringLiteral("-"), QStringLiteral("aCreateDB"),
                                      QStringLiteral("aDropDB"), QStringLiteral("-"), QStringLiteral("aNewObject"),
                                      QStringLiteral("aDuplObject"), QStringLiteral("-"),
                                      QStringLiteral("aDisconnectAll")});
    auto* exit = bmMain->AddItem<TBarButton>(QStringLiteral("bbExit"));
    exit->SetCaption(QStringLiteral("E&xit"));
    exit->SetShortCut(TextToShortCut(QStringLiteral("Alt+F4")));
    // Goes through close(), so the question and the closing of windows and databases apply as they
    // do for the title bar's button.
    exit->OnClick = [this](TBarItem*) { close(); };
    FDatabaseMenu->ItemLinks().Add(exit, true);

    FViewMenu = sub(QStringLiteral("bbView"), QStringLiteral("&View"));
    // A free explorer window can be hidden without this action, so the check mark is read from the
    // window each time the menu opens. In MDI style the splitter's callbacks keep it up to date.
    FViewMenu->OnPopup = [this](TBarSubItem*) {
        if (!FMDI)
            if (QWidget* e = Explorer())
                Action(QStringLiteral("aDBExplorer"))->setChecked(e->isVisible());
    };
    fill(FViewMenu->ItemLinks(), {QStringLiteral("aDBExplorer"), QStringLiteral("aToDo")});
    TBarSubItem* toolbars = sub(QStringLiteral("bbToolbars"), QStringLiteral("&Toolbars"));
    FViewMenu->ItemLinks().Add(toolbars, true);
    struct Toggle {
        const char* name;
        const char* caption;
        const char* bar;
    };
    for (const Toggle& t : {Toggle{"bbDatabaseTB", "&Database", "Database"}, Toggle{"bbToolsTB", "&Tools", "Tools"},
                            Toggle{"bbNavigationTB", "&Windows", "Windows"}, Toggle{"bbOptionsTB", "&Options", "Options"},
                            Toggle{"bbPluginsTB", "&Plugins", "Plugins"}}) {
        auto* toggle = bmMain->AddItem<TBarButton>(QString::fromLatin1(t.name));
        toggle->SetCaption(QString::fromLatin1(t.caption));
        toggle->SetDown(true);
        const QString barName = QString::fromLatin1(t.bar);
        // Toggle and bar follow each other, as BarVisibilityChanged sets the toggle in turn.
        // Comparing first lets the exchange end after one round.
        connect(toggle->ItemAction(), &QAction::toggled, this, [this, barName](bool on) {
            if (TBar* b = FindBar(barName))
                if (b->BarVisible() != on)
                    b->SetBarVisible(on);
        });
        toolbars->ItemLinks().Add(toggle);
    }
    // These two bars belong to the explorer, so the toggles send it a bar number, 0 or 1, and do
    // nothing while there is no explorer.
    for (const auto& [name, caption, index] : {std::tuple{"bbInspectorTB", "DB &Explorer Toolbar", 0},
                                               std::tuple{"bbDBAssistant", "SQL &Assistant", 1}}) {
        auto* toggle = bmMain->AddItem<TBarButton>(QString::fromLatin1(name));
        toggle->SetCaption(QString::fromLatin1(caption));
        toggle->SetDown(true);
        // Copied to a plain variable because a lambda cannot capture a structured binding before
        // C++20.
        const int bar = index;
        connect(toggle->ItemAction(), &QAction::toggled, this, [bar](bool on) {
            if (IExplorerWindow* e = GetExplorerWindow())
                e->ShowToolbar(bar, on);
        });
        toolbars->ItemLinks().Add(toggle, index == 0);
    }
    auto* windowsBarToggle = bmMain->AddItem<TBarButton>(QStringLiteral("bWindowsBar"));
    windowsBarToggle->SetCaption(QStringLiteral("Windows Bar"));
    windowsBarToggle->SetDown(true);
    connect(windowsBarToggle->ItemAction(), &QAction::toggled, this, [this](bool on) {
        if (TBar* b = FindBar(QStringLiteral("WindowsBar")))
            if (b->BarVisible() != on)
                b->SetBarVisible(on);
    });
    toolbars->ItemLinks().Add(windowsBarToggle, true);

    FToolsMenu = sub(QStringLiteral("bbTools"), QStringLiteral("&Tools"));
    fill(FToolsMenu->ItemLinks(),
         {QStringLiteral("aSQLEditor"), QStringLiteral("aNewSQLEditor"), QStringLiteral("aQueryBuilder"),
          QStringLiteral("aNewQueryBuilder"), QStringLiteral("aSQLScript"), QStringLiteral("aNewSQLScript"),
          QStringLiteral("-"), QStringLiteral("aExtractMetaData"), QStringLiteral("aPrintMetadata"),
          QStringLiteral("aHTMLReport"), QStringLiteral("aDepTree"), QStringLiteral("aFindMetadata"),
          QStringLiteral("aDBCompare"), QStringLiteral("-"), QStringLiteral("aReportDesigner"),
          QStringLiteral("aVisualDD"), QStringLiteral("aInstanceManager"), QStringLiteral("-"),
          QStringLiteral("aSQLMonitor"), QStringLiteral("aUserManager"), QStringLiteral("aGrantManager")});
    FServicesMenu = sub(QStringLiteral("bbServices"), QStringLiteral("Servi&ces"));
    FPluginsMenu = sub(QStringLiteral("bbPlugins"), QStringLiteral("&Plugins"));
    FOptionsMenu = sub(QStringLiteral("bbOptions"), QStringLiteral("&Options"));
    fill(FOptionsMenu->ItemLinks(),
         {QStringLiteral("aEnvOpt"), QStringLiteral("aEditorOpt"), QStringLiteral("aVisualOptions"),
          QStringLiteral("aKeyTempl"), QStringLiteral("aTemplates"), QStringLiteral("-"), QStringLiteral("aFindOption"),
          QStringLiteral("aSaveSettings"), QStringLiteral("aSelectLanguage"), QStringLiteral("-"),
          QStringLiteral("aPlugOptions")});
    // Empty at first: BuildExternalTools fills it from the settings, and MainActionsUpdate greys
    // it while it has no links.
    FExtToolsMenu = sub(QStringLiteral("bbExtToolsMenu"), QStringLiteral("External &Tools"));
    FOptionsMenu->ItemLinks().Add(button(QStringLiteral("aExtTools")), true);
    FOptionsMenu->ItemLinks().Add(FExtToolsMenu);

    FWindowsMenu = sub(QStringLiteral("bbWindows"), QStringLiteral("&Windows"));
    FCloseMenu = sub(QStringLiteral("bbCloseMenu"), QStringLiteral("Cl&ose"));
    fill(FWindowsMenu->ItemLinks(),
         {QStringLiteral("aWindowList"), QStringLiteral("-"), QStringLiteral("aCascade"), QStringLiteral("aMinimize"),
          QStringLiteral("aRestoreAll"), QStringLiteral("aTileHor"), QStringLiteral("aTileVert"),
          QStringLiteral("aSetDefaults"), QStringLiteral("aResetToolbars"), QStringLiteral("-"),
          QStringLiteral("aCloseAll"), QStringLiteral("aCloseDBWindows")});
    FWindowsMenu->ItemLinks().Add(FCloseMenu);
    fill(FWindowsMenu->ItemLinks(), {QStringLiteral("-"), QStringLiteral("aPrevWindow"), QStringLiteral("aNextWindow")});
    // The list of open windows is made anew as the menu opens, so it needs no upkeep while windows
    // come and go.
    FWindowsMenu->OnPopup = [this](TBarSubItem*) { RebuildWindowsMenu(); };
    for (const auto& [name, caption, kind] : {std::tuple{"bbCloseTables", "&Tables", 1},
                                              std::tuple{"bbCloseReports", "&Reports", 31}}) {
        auto* item = bmMain->AddItem<TBarButton>(QString::fromLatin1(name));
        item->SetCaption(QString::fromLatin1(caption));
        // The tag carries the object kind that CloseKindClicked hands to the window manager.
        item->SetTag(kind);
        item->OnClick = [this](TBarItem* sender) { CloseKindClicked(sender); };
        FCloseMenu->ItemLinks().Add(item);
    }

    FHelpMenu = sub(QStringLiteral("bbHelp"), QStringLiteral("&Help"));
    auto* tip = bmMain->AddItem<TBarButton>(QStringLiteral("bbTipOfDay"));
    tip->SetCaption(QStringLiteral("&Tip of the Day"));
    tip->OnClick = [this](TBarItem*) { ShowTips(true); };
    auto* whatsNew = bmMain->AddItem<TBarButton>(QStringLiteral("bbWhatsNew"));
    whatsNew->SetCaption(QStringLiteral("&What's New?"));
    whatsNew->OnClick = [](TBarItem*) { ShowHelpTopic(1100); };
    FAddHelpMenu = sub(QStringLiteral("bbAddHelp"), QStringLiteral("Additional &Help Files"));
    // Keeps the function and not its result: the address is asked of the server kind at each click
    // and each action update. FWebLinks lets MainActionsUpdate hide the links that have no
    // address.
    auto link = [this](const QString& name, const QString& caption, std::function<QString(IServerKind*)> url) {
        auto* item = bmMain->AddItem<TBarButton>(name);
        item->SetCaption(caption);
        item->SetHint(StripAccelerators(caption));
        item->OnClick = [this, url](TBarItem*) {
            if (IServerKind* kind = GetServerKind())
                OpenUrl(url(kind));
        };
        FWebLinks.append({item, url});
        return item;
    };
    FHelpMenu->ItemLinks().Add(tip);
    FHelpMenu->ItemLinks().Add(whatsNew);
    FHelpMenu->ItemLinks().Add(button(QStringLiteral("aContents")), true);
    FHelpMenu->ItemLinks().Add(FAddHelpMenu);
    FHelpMenu->ItemLinks().Add(button(QStringLiteral("aSqlReference")));
    FHelpMenu->ItemLinks().Add(link(QStringLiteral("bbDownloadManuals"), QStringLiteral("Download User's Manuals and Languages"),
                                    [](IServerKind* k) { return k->GetHelpDownloadPage(); }),
                               true);
    FHelpMenu->ItemLinks().Add(link(QStringLiteral("bbHomePage"), QStringLiteral("Home Page"),
                                    [](IServerKind* k) { return k->GetHomePage(); }));
    auto* direct = bmMain->AddItem<TBarButton>(QStringLiteral("bbProductDirect"));
    direct->SetCaption(QStringLiteral("Product Direct"));
    direct->OnClick = [](TBarItem*) {
        if (MainWindowHooks().OpenNews)
            MainWindowHooks().OpenNews(false);
    };
    FHelpMenu->ItemLinks().Add(direct);
    FHelpMenu->ItemLinks().Add(link(QStringLiteral("bbBugReport"), QStringLiteral("&Send Bug Reports to..."),
                                    [](IServerKind* k) { return k->GetBugReportPage(); }));
    FHelpMenu->ItemLinks().Add(button(QStringLiteral("aAbout")), true);

    TBar* mainMenu = bar(QStringLiteral("MainMenu"), QStringLiteral("Main Menu"), dcMenu, 0);
    mainMenu->SetMainMenu(true);
    mainMenu->SetWholeRow(true);
    mainMenu->setProperty("AllowClose", false);
    for (TBarSubItem* s : {FDatabaseMenu, FViewMenu, FToolsMenu, FServicesMenu, FPluginsMenu, FOptionsMenu,
                           FWindowsMenu, FHelpMenu})
        mainMenu->ItemLinks().Add(s);

    fill(bar(QStringLiteral("Database"), QStringLiteral("Database"), dcMain, 0)->ItemLinks(),
         {QStringLiteral("aRegisterDatabase"), QStringLiteral("aRegisterHost"), QStringLiteral("aUnregisterDatabase"),
          QStringLiteral("aUnregisterHost"), QStringLiteral("aDBRegInfo"), QStringLiteral("aCreateDB")});
    fill(bar(QStringLiteral("Options"), QStringLiteral("Options"), dcMain, 0)->ItemLinks(),
         {QStringLiteral("aEnvOpt"), QStringLiteral("aEditorOpt")});
    TBar* toolsBar = bar(QStringLiteral("Tools"), QStringLiteral("Tools"), dcMain, 0);
    fill(toolsBar->ItemLinks(),
         {QStringLiteral("aSQLEditor"), QStringLiteral("aNewSQLEditor"), QStringLiteral("aQueryBuilder"),
          QStringLiteral("aNewQueryBuilder"), QStringLiteral("aSQLScript"), QStringLiteral("aNewSQLScript"),
          QStringLiteral("aExtractMetaData"), QStringLiteral("aPrintMetadata"), QStringLiteral("aHTMLReport"),
          QStringLiteral("aDepTree"), QStringLiteral("aReportDesigner"), QStringLiteral("aVisualDD"),
          QStringLiteral("aUserManager"), QStringLiteral("aGrantManager")});
    pmRecentScripts = new TBarPopupMenu(bmMain, QStringLiteral("pmRecentScripts"));
    pmRecentScripts->OnPopup = [this](TBarPopupMenu*, bool&) { FillRecentScripts(); };
    // The button exists by now because filling the Tools menu made it. As menu and bar share the
    // one item, its drop-down style and list of recent scripts belong to both.
    if (auto* b = qobject_cast<TBarButton*>(bmMain->ItemByName(QStringLiteral("bbNewSQLScript")))) {
        b->SetButtonStyle(TBarButton::bsDropDown);
        b->SetDropDownMenu(pmRecentScripts);
    }
    TBar* services = bar(QStringLiteral("Services"), QStringLiteral("Services"), dcMain, 0);
    // Starts hidden, as no links are put into it here.
    services->SetBarVisible(false);
    fill(bar(QStringLiteral("Windows"), QStringLiteral("Windows"), dcMain, 0)->ItemLinks(),
         {QStringLiteral("aCascade"), QStringLiteral("aTileHor"), QStringLiteral("aTileVert"),
          QStringLiteral("aSetDefaults"), QStringLiteral("aCloseAll"), QStringLiteral("aPrevWindow"),
          QStringLiteral("aNextWindow")});
    // Gets its buttons at run time: WindowsBarButton adds and removes one for each window.
    TBar* windowsBar = bar(QStringLiteral("WindowsBar"), QStringLiteral("Windows Bar"), dcBottom, 0);
    windowsBar->SetWholeRow(true);
    windowsBar->setProperty("AllowCustomizing", false);
    windowsBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar(QStringLiteral("Plugins"), QStringLiteral("Plugins"), dcMain, 0);

    // Where bars may dock: the main menu only in dcMenu, only the windows bar in dcBottom.
    connect(bmMain, &TBarManager::BarDocking, this,
            [this](TBar* b, TBarDockControl* dock, bool& allow) {
                const bool isMenu = b->IsMainMenu();
                const bool isWindowsBar =
                    b->objectName().compare(QStringLiteral("WindowsBar"), Qt::CaseInsensitive) == 0;
                // The order of the tests matters: the menu and the two reserved docks are settled
                // before a bar's own NotDocking flags count. With a null dock, allow stays as it
                // came in, except that the main menu is refused.
                if (isMenu)
                    allow = dock == dcMenu;
                else if (dock == dcMenu)
                    allow = false;
                else if (dock == dcBottom)
                    allow = isWindowsBar;
                else if (dock)
                    allow = !b->NotDocking().testFlag(DockingFlag(dock->DockingStyle()));
            });
    connect(bmMain, &TBarManager::BarVisibleChanged, this, [this](TBar* b) {
        // The handler below changes toggles and bar positions, which can raise this signal again;
        // the flag drops those inner calls.
        if (FInVisibilityChange)
            return;
        FInVisibilityChange = true;
        BarVisibilityChanged(b);
        // A bar that appears or goes in dcMain leaves its row to be numbered anew. FArranging
        // holds this back while ArrangeMainBars or the loading of the bars is at work.
        if (!FArranging && b->DockControl() == dcMain)
            ArrangeMainBars();
        FInVisibilityChange = false;
    });

    pmWindowsBar = new TBarPopupMenu(bmMain, QStringLiteral("pmWindowsBar"));
    auto windowItem = [this](const QString& name, const QString& caption, std::function<void(TfmBaseChild*)> run) {
        auto* item = bmMain->AddItem<TBarButton>(name);
        item->SetCaption(caption);
        // Acts on the window of the button that WindowsBarMouse remembered, taken from the
        // button's data at the moment of the click. When the button or its window has gone,
        // nothing happens.
        item->OnClick = [this, run](TBarItem*) {
            if (FPopupWindowButton)
                if (auto* w = qobject_cast<TfmBaseChild*>(FPopupWindowButton->data().value<QObject*>()))
                    run(w);
        };
        pmWindowsBar->ItemLinks().Add(item);
        return item;
    };
    windowItem(QStringLiteral("bbWBRestore"), QStringLiteral("&Restore"), [this](TfmBaseChild* w) {
        w->SetWindowStateValue(wsNormal);
        FManager->SetActiveWindow(w);
    });
    windowItem(QStringLiteral("bbWBMinimize"), QStringLiteral("Mi&nimize"),
               [](TfmBaseChild* w) { w->SetWindowStateValue(wsMinimized); });
    windowItem(QStringLiteral("bbWBMaximize"), QStringLiteral("Ma&ximize"), [this](TfmBaseChild* w) {
        w->SetWindowStateValue(wsMaximized);
        FManager->SetActiveWindow(w);
    });
    windowItem(QStringLiteral("bbWBClose"), QStringLiteral("&Close"), [this](TfmBaseChild* w) { FManager->CloseOne(w); });
    pmWindowsBar->ItemLinks().Add(button(QStringLiteral("aCloseAll")), true);
    windowItem(QStringLiteral("bbWBCloseOthers"), QStringLiteral("Close All Except This"),
               [this](TfmBaseChild* w) { FManager->CloseAllExcept(false, w); });
    pmWindowsBar->OnPopup = [this](TBarPopupMenu*, bool& abort) {
        auto* w = FPopupWindowButton ? qobject_cast<TfmBaseChild*>(FPopupWindowButton->data().value<QObject*>())
                                     : nullptr;
        // The button may have outlived its window, or have gone itself; the menu is then not
        // opened at all.
        if (!w) {
            abort = true;
            return;
        }
        const int state = w->WindowStateValue();
        // Restore stays enabled for a normal window that is not the active one, because the
        // command also brings it to the front.
        Item(QStringLiteral("bbWBRestore"))->SetEnabled(state != wsNormal || FManager->ActiveWindow() != w);
        Item(QStringLiteral("bbWBMaximize"))->SetEnabled(state != wsMaximized);
        Item(QStringLiteral("bbWBMinimize"))->SetEnabled(state != wsMinimized);
    };
}

TAction* TfmBaseMain::Action(const QString& name) const { return alMain->Find(name); }

TBarItem* TfmBaseMain::Item(const QString& name) const { return bmMain->ItemByName(name); }

TBar* TfmBaseMain::FindBar(const QString& name) const
{
    // The main menu is looked for under a second spelling as well; other bars get one lookup and
    // null when it fails.
    TBar* bar = bmMain->BarByName(name);
    if (!bar && name == QLatin1String("MainMenu"))
        bar = bmMain->BarByName(QStringLiteral("Main Menu"));
    return bar;
}

QWidget* TfmBaseMain::Explorer() const
{
    // The widget named by the explorer interface comes first. The created object is the fallback,
    // and the result is null when that is no widget.
    if (IExplorerWindow* e = GetExplorerWindow())
        if (QWidget* w = e->Widget())
            return w;
    return qobject_cast<QWidget*>(FExplorer.data());
}

// ---- Creation ----

void TfmBaseMain::FormCreate()
{
    AdvanceSplash(QString());
    // For a plain form the base step runs InitFormStyle, which makes FHost; the window manager and
    // the two connections below need it.
    TBaseForm::FormCreate();
    UpdateFeatureActions();
    FitToWorkArea();
    FFormStorage->SetIniFileName(GetServerKind() ? GetServerKind()->GetFormsKey() : QString());
    FFormStorage->SetIniSection(QStringLiteral("MainForm"));
    // Has to exist before ApplySettings, which loads the bars through it and skips that part
    // without it.
    FBarRegistry = std::make_unique<TBarRegistry>(bmMain, GetBarsStoragePath());
    ApplySettings();
    RestoreMainLayout();
    FManager = new TWindowsManager(this, FHost);
    // Reads FExplorer when called, since CreateExplorer runs only after the manager has been made.
    FManager->Explorer = [this]() -> QObject* { return FExplorer.data(); };
    connect(FHost, &TChildHost::ChildActivated, this, [this](QWidget* w) {
        KeepKeyFilterFirst();
        UpdateDesktopPanelVisibility();
        // The menus of one child at a time are merged, so the former child's go before the new
        // one's come. In the free-window style the children keep their menus to themselves.
        if (auto* child = qobject_cast<TfmBaseChild*>(w); child != FMergedChild) {
            UnmergeChildMenu();
            if (FMDI && child)
                MergeChildMenu(child);
        }
    });
    connect(FHost, &TChildHost::ChildClosed, this, [this](QWidget* w) {
        if (w == FMergedChild)
            UnmergeChildMenu();
        // Put off until control is back in the event loop, because the closing child's frame may
        // still be in the MDI area's list at this moment.
        QTimer::singleShot(0, this, [this] { UpdateDesktopPanelVisibility(); });
    });
    AdvanceSplash(QString());
    CreateExplorer();
    BuildAdditionalHelp();
    AdjustToServerVersion(false);
    FTips = new TTips(this);
    if (TIBAppSettings* s = Settings()) {
        TAppLocalization* loc = s->GetLocalization();
        QString languageFile;
        // An index outside the list, such as -1 for the built-in language, leaves the name empty,
        // and TipsFileName then turns to the program's own tips.
        if (loc && loc->ActiveLanguage >= 0 && loc->ActiveLanguage < loc->GetLanguages()->Count())
            languageFile = QString::fromUtf8(loc->GetLanguages()->GetItem(loc->ActiveLanguage)->FileName);
        ReloadTips(languageFile);
    }
    // The caption is known now. The rest of the start-up step follows the splash's time
    // when a splash shows; when none does, the window's first paint, or the same time when
    // the window does not paint (started minimized).
    UpdateCaption();
    FStartupAtFirstPaint = !SplashWindow();
    tmHideSplash->start();
    const bool plugins = GetServerKind() && GetServerKind()->SupportsPlugins();
    Item(QStringLiteral("bbPluginsTB"))->SetVisible(BoolToItemVisible(plugins));
    if (!plugins)
        if (TBar* b = FindBar(QStringLiteral("Plugins")))
            b->SetBarVisible(false);
    LayoutRestored();
    AdvanceSplash(QString());
}

void TfmBaseMain::CreateExplorer()
{
    const TFormCreator* creator = FindFormCreator(creators::kExplorerWindow);
    // The program can run without an explorer; the commands here that use one test for it first.
    if (!creator || !*creator)
        return;
    FExplorer = (*creator)(this);
    QWidget* widget = Explorer();
    if (!widget)
        return;
    // In MDI style the explorer becomes a part of the main window: Qt::Widget takes away its own
    // frame, and the host beside the splitter gives it its size.
    if (FMDI && FExplorerHost) {
        widget->setParent(FExplorerHost);
        widget->setWindowFlags(Qt::Widget);
        FExplorerHost->layout()->addWidget(widget);
        widget->show();
    } else {
        // Otherwise it is a tool window of its own, which is placed here but not shown;
        // ShowExplorerState shows it in the start-up step.
        widget->setParent(this, Qt::Tool);
        const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        QRect bounds;
        if (IExplorerWindow* e = GetExplorerWindow())
            bounds = e->DefaultBounds(frameGeometry(), area);
        // Without usable bounds it goes below the main window, 275 wide and down to the screen's
        // lower edge. With the main window ending at 120 and the work area at 1079, it runs from
        // 121 with a height of 959.
        if (!bounds.isValid())
            bounds = QRect(area.left(), frameGeometry().bottom() + 1, 275,
                           area.bottom() - frameGeometry().bottom());
        widget->setGeometry(bounds);
    }
}

void TfmBaseMain::KeepKeyFilterFirst()
{
    // The MDI area's own Ctrl+Tab handling sits on the application too: ours goes first.
    qApp->removeEventFilter(this);
    // Qt calls the filter installed last before the others, hence taking it off and putting it on
    // again. FormShow and each child activation repeat this.
    qApp->installEventFilter(this);
}

void TfmBaseMain::FormShow()
{
    TBaseForm::FormShow();
    KeepKeyFilterFirst();
    // Measured again now that the window is visible, since FitHeight then leaves out a hidden
    // bottom dock.
    FitHeight();
    if (TBar* b = FindBar(QStringLiteral("WindowsBar"))) {
        // Switched there and back: the bar ends as it began, but the change notices on the way set
        // its toggle and refit the window's height.
        const bool visible = b->BarVisible();
        b->SetBarVisible(!visible);
        b->SetBarVisible(visible);
    }
    if (TBarItem* home = Item(QStringLiteral("bbHomePage"))) {
        const QString product = GetServerKind() ? GetServerKind()->GetProductName() : QString();
        home->SetCaption(LocalizeMessage(QStringLiteral("sHomePageC"), QStringLiteral("%s Home Page"))
                             .replace(QStringLiteral("%s"), product));
        home->SetHint(home->Caption());
    }
}

void TfmBaseMain::InitFormStyle()
{
    IncludeVisualState(vsSettingFormStyle);
    FitHeight();
    if (FMDI) {
        // Built once; on a later call the explorer host, the splitter and the MDI area are kept as
        // they are.
        if (!FMdiArea) {
            auto* layout = new TAlignLayout(FCentral);
            FExplorerHost = Named("paDBExplorerHost", new QWidget(FCentral));
            Unpadded(new QVBoxLayout(FExplorerHost));
            layout->AddControl(FExplorerHost, alLeft);
            SetAlignedExtent(FExplorerHost, alLeft, 267);
            layout->AddControl(spDBExplorer, alLeft);
            spDBExplorer->SetControl(FExplorerHost);
            spDBExplorer->SetOpenSize(267);
            // The splitter can be closed and opened by itself, without the command. These two
            // callbacks carry that to the check mark, and setChecked does not run ToggleExplorer
            // in return.
            spDBExplorer->AfterClose = [this](TSplitter*) {
                Action(QStringLiteral("aDBExplorer"))->setChecked(false);
            };
            spDBExplorer->AfterOpen = [this](TSplitter*) {
                Action(QStringLiteral("aDBExplorer"))->setChecked(true);
            };
            FMdiArea = Named("MDIClient", new QMdiArea(FCentral));
            FMdiArea->setBackground(palette().dark());
            layout->AddControl(FMdiArea, alClient);
            // Brings the viewport's resize events to eventFilter, which keeps the desktop panel as
            // large as the viewport.
            FMdiArea->viewport()->installEventFilter(this);
        }
        Item(QStringLiteral("bbDBExplorer"))->SetVisible(ivNever);
    } else {
        // In this style the window consists of its menu and bars alone, so the splitter, the
        // desktop panel and the client area have no use.
        spDBExplorer->hide();
        delete FDesktopPanel;
        FDesktopPanel = nullptr;
        FCentral->hide();
        if (TBarItem* item = Item(QStringLiteral("bbDBExplorer")))
            item->SetVisible(ivAlways);
    }
    // Comes after the MDI area, which it receives as the place for child windows; in the
    // free-window style that pointer is null.
    if (!FHost)
        FHost = new TChildHost(this, FMdiArea);
    // A second connection, made when the style step runs again, would call ToggleExplorer twice
    // per click.
    if (!FExplorerToggleBound) {
        FExplorerToggleBound = true;
        connect(Action(QStringLiteral("aDBExplorer")), &QAction::triggered, this,
                [this](bool checked) { ToggleExplorer(checked); });
    }
    FitHeight();
    ExcludeVisualState(vsSettingFormStyle);
}

void TfmBaseMain::FitHeight()
{
    // A fixed height from an earlier call is lifted before measuring. In MDI style the method ends
    // there, leaving the height to the user.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (FMDI)
        return;
    layout()->activate();
    // Adds up the docks: 24 for the menu, 30 for the bars and 22 at the bottom give 76. A hidden
    // bottom dock counts 0, except before the first show, when isVisible() is false for everything
    // and its hint is counted.
    const int h = dcMenu->sizeHint().height() + dcMain->sizeHint().height() +
                  (dcBottom->isVisible() || !isVisible() ? dcBottom->sizeHint().height() : 0);
    // The height is fixed because there is no client area to fill; qMax keeps it at 1 when the
    // docks report nothing.
    setFixedHeight(qMax(h, 1));
}

void TfmBaseMain::FitToWorkArea()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(area.left(), area.top(), area.width() - 2, area.height() - 2);
    // In the free-window style this cuts the height down again, so of the rectangle above the
    // position and the width remain.
    FitHeight();
}

void TfmBaseMain::LayoutRestored()
{
    TBaseForm::LayoutRestored();
    TIBAppSettings* s = Settings();
    const bool floating = !s || s->GetWindows()->FloatingBars;
    for (TBar* b : bmMain->Bars()) {
        TBarNotDocking nd = b->NotDocking();
        // NotDocking lists what is forbidden, so the flag is set when floating bars are switched
        // off. The bar's other flags stay as they were.
        nd.setFlag(dsNoneFlag, !floating);
        b->SetNotDocking(nd);
    }
    if (!FMDI)
        return;
    const bool show = !s || s->GetEnvPreferences()->ShowDesktopPanel;
    // The panel exists while the option is on: it is made on demand and deleted when the option
    // goes off, so calling this again after a change of settings is enough.
    if (show && !FDesktopPanel && FMdiArea) {
        FDesktopPanel = CreateDesktopPanel(FMdiArea->viewport());
        FDesktopPanel->setGeometry(FMdiArea->viewport()->rect());
    } else if (!show && FDesktopPanel) {
        delete FDesktopPanel;
        FDesktopPanel = nullptr;
    }
    UpdateDesktopPanelVisibility();
}

TDesktopPanelFrame* TfmBaseMain::CreateDesktopPanel(QWidget* parent)
{
    auto* frame = new TDesktopPanelFrame(this, parent);
    frame->AfterConstruction();
    return frame;
}

void TfmBaseMain::UpdateDesktopPanelVisibility()
{
    if (!FDesktopPanel || !FMdiArea)
        return;
    TIBAppSettings* s = Settings();
    const bool option = !s || s->GetEnvPreferences()->ShowDesktopPanel;
    // Shown while the MDI area holds no child at all; a minimized child still counts as one and
    // keeps the panel hidden.
    const bool visible = option && FMdiArea->subWindowList().isEmpty();
    FDesktopPanel->setVisible(visible);
    if (visible) {
        FDesktopPanel->setGeometry(FMdiArea->viewport()->rect());
        FDesktopPanel->RefreshLinks();
    }
}

// ---- Virtual operations ----

bool TfmBaseMain::CloseDatabases(bool atShutdown)
{
    for (TMetaDatabase* db : AllRegisteredDatabases()) {
        if (!db->GetConnected())
            continue;
        bool ok = false;
        // At shutdown, or without an explorer, the database is disconnected directly. In a normal
        // close the explorer does it and may refuse.
        if (atShutdown || !GetExplorerWindow())
            ok = db->Disconnect();
        else
            ok = GetExplorerWindow()->DisconnectDatabase(db);
        // The first refusal ends the loop. Databases handled before it stay disconnected, and
        // FormCloseQuery treats the result as a refused close.
        if (!ok)
            return false;
    }
    return true;
}

void TfmBaseMain::UpdateFeatureActions()
{
    const bool search = GetServerKind() && GetServerKind()->CanSearchMetadata();
    TAction* find = Action(QStringLiteral("aFindMetadata"));
    // Visibility is decided here, from what the server kind supports; enabling is worked out again
    // in each MainActionsUpdate pass, which also looks at connections and the creator.
    find->setVisible(search);
    find->setEnabled(search);
}

void TfmBaseMain::ResetSearchState() {}

bool TfmBaseMain::HasDatabases() const
{
    return !AllRegisteredDatabases().isEmpty();
}

bool TfmBaseMain::CanPrintMetadata() const
{
    // The tests for HTML reports and new objects below rest on this one, so a changed condition
    // here changes those commands too.
    TMetaDatabase* db = CurrentDatabase();
    return db && db->GetConnected();
}

bool TfmBaseMain::CanMakeHTMLReport() const { return CanPrintMetadata(); }

bool TfmBaseMain::CanCreateObject() const { return CanPrintMetadata(); }

QString TfmBaseMain::GetBarsStoragePath() const
{
    const QString forms = GetServerKind() ? GetServerKind()->GetFormsKey() : QString();
    // With the forms key "Forms" the bars are kept under "Forms\MainForm\Bars", beside the form
    // placement in the section "MainForm".
    return forms + QStringLiteral("\\MainForm\\Bars");
}

void TfmBaseMain::BarVisibilityChanged(TBar* bar)
{
    static const QList<std::pair<QString, QString>> toggles{
        {QStringLiteral("Database"), QStringLiteral("bbDatabaseTB")},
        {QStringLiteral("Tools"), QStringLiteral("bbToolsTB")},
        {QStringLiteral("Windows"), QStringLiteral("bbNavigationTB")},
        {QStringLiteral("Options"), QStringLiteral("bbOptionsTB")},
        {QStringLiteral("Plugins"), QStringLiteral("bbPluginsTB")},
        {QStringLiteral("WindowsBar"), QStringLiteral("bWindowsBar")}};
    // Finds the menu toggle that belongs to the bar and sets it only when it differs, because the
    // toggle's signal sets the bar in turn. A bar without an entry, such as the main menu, passes
    // through unchanged.
    for (const auto& [barName, toggle] : toggles)
        if (bar->objectName().compare(barName, Qt::CaseInsensitive) == 0)
            if (auto* b = qobject_cast<TBarButton*>(Item(toggle)))
                if (b->Down() != bar->BarVisible())
                    b->SetDown(bar->BarVisible());
    // This bar lies in the bottom dock, whose height is part of the window's fixed height in the
    // free-window style.
    if (bar->objectName() == QLatin1String("WindowsBar"))
        FitHeight();
}

void TfmBaseMain::ApplySettings()
{
    TIBAppSettings* s = Settings();
    if (!s)
        return;
    if (TAppLocalization* loc = s->GetLocalization(); loc && loc->AutoScanLangs)
        loc->ScanLanguages(false);
    // Comes before the bars are loaded, so the tools' items are already in the bar manager at that
    // point.
    BuildExternalTools();
    if (FBarRegistry) {
        // Loading can change the visibility of one bar after another; the flag keeps
        // ArrangeMainBars from renumbering rows halfway through.
        FArranging = true;
        if (FBarRegistry->LoadBars()) {
            bmMain->ShowRecentItemsFirst = s->GetAppearance()->ShowRecentlyFirst;
            bmMain->ShowFullMenusAfterDelay = s->GetAppearance()->ShowFullMenus;
            // Stored bars may have put the menu in another dock. The docking rule set in
            // CreateBars allows it just dcMenu, so it is brought back there.
            if (TBar* menu = FindBar(QStringLiteral("MainMenu")); menu && menu->DockControl() != dcMenu)
                bmMain->DockBar(menu, dcMenu, 0, 0);
        }
        FArranging = false;
    }
}

void TfmBaseMain::SaveSettings()
{
    TIBAppSettings* s = Settings();
    if (!s)
        return;
    s->GetAppearance()->ShowRecentlyFirst = bmMain->ShowRecentItemsFirst;
    s->GetAppearance()->ShowFullMenus = bmMain->ShowFullMenusAfterDelay;
    // The external tools come back from the menu's buttons.
    if (TExternalTools* tools = s->GetExtTools()) {
        TExtTools copy;
        // The list is gathered in a copy and assigned as a whole, in the order of the menu's
        // links. A link that is no tool button is passed over and so does not reach the settings.
        for (int i = 0; i < FExtToolsMenu->ItemLinks().Count(); ++i) {
            auto* item = qobject_cast<TetdxBarButton*>(FExtToolsMenu->ItemLinks()[i].Item);
            if (!item)
                continue;
            TExtTool* tool = copy.Add();
            tool->Name = item->Caption().toUtf8();
            tool->ProgramFile = item->ProgramFile().toUtf8();
            tool->WorkDir = item->WorkDir().toUtf8();
            tool->Params = item->Params().toUtf8();
            tool->ShortCut = uint16_t(item->ShortCut());
        }
        tools->Items.Assign(&copy);
    }
    // A failed save is swallowed, because this runs while the program closes and an unwritable
    // file must not stop that.
    try {
        s->Save();
    } catch (const std::exception&) {
    }
}

void TfmBaseMain::RestoreMainLayout()
{
    try {
        FFormStorage->SetIniFileName(GetServerKind() ? GetServerKind()->GetFormsKey() : QString());
        FFormStorage->SetIniSection(QStringLiteral("MainForm"));
        TIBAppSettings* s = Settings();
        const int monitor = s ? s->LastMonitor : -1;
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* primary = QGuiApplication::primaryScreen();
        const QRect area = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
        // The stored screen must still exist: with two screens, 0 and 1 are accepted, while 2 or
        // the default -1 is not. In that case the window goes to the primary screen's top left
        // corner, no larger than its work area.
        const bool placementUsable = monitor >= 0 && monitor < screens.size();
        FFormStorage->RestoreFormPlacement(placementUsable);
        if (placementUsable && !isMaximized() && !isFullScreen()) {
            // A placement stored on a larger screen or resolution comes back inside the screen.
            const QRect r = FitIntoArea(geometry(), screens.at(monitor)->availableGeometry());
            if (r != geometry())
                setGeometry(r);
        }
        if (!placementUsable) {
            QRect r = geometry();
            r.setWidth(qMin(r.width(), area.width()));
            r.setHeight(qMin(r.height(), area.height()));
            r.moveTopLeft(area.topLeft());
            setGeometry(r);
        }
        // Below 150 pixels hardly any room is left for child windows, so the window is stretched
        // down to the primary screen's lower edge.
        if (FMDI && height() < 150) {
            QRect r = geometry();
            r.setBottom(area.bottom());
            setGeometry(r);
        }
        if (isMinimized())
            showNormal();
        bool visible = true;
        // Nothing stored, as on a first start, counts as visible, and the value is written back so
        // that the storage agrees.
        const QVariant stored = FFormStorage->StoredValue(QStringLiteral("DBExplorerVisible"));
        if (stored.isValid())
            visible = stored.toBool();
        else
            FFormStorage->SetStoredValue(QStringLiteral("DBExplorerVisible"), true);
        Action(QStringLiteral("aDBExplorer"))->setChecked(visible);
        if (!FMDI)
            return;
        // When the docks on top are at least as high as the client area that remains, the window
        // takes the whole work area instead.
        if (dcMenu->sizeHint().height() + dcMain->sizeHint().height() >= FCentral->height() && isVisible())
            FitToWorkArea();
        const int width = FFormStorage->StoredValue(QStringLiteral("DBExplorerWidth")).toInt();
        if (width > 0 && FExplorerHost) {
            SetAlignedExtent(FExplorerHost, alLeft, width);
            spDBExplorer->SetOpenSize(width);
        }
        // The splitter is moved here by hand, because the setChecked call above does not raise the
        // signal that runs ToggleExplorer.
        if (visible)
            spDBExplorer->OpenSplitter();
        else
            spDBExplorer->CloseSplitter();
    } catch (const std::exception&) {
        // The layout steps swallow their errors.
    }
}

void TfmBaseMain::SaveMainLayout()
{
    try {
        if (IExplorerWindow* e = GetExplorerWindow())
            FFormStorage->SetStoredValue(QStringLiteral("MDISQLAssistantHeight"), e->AssistantHeight());
        // The splitter's open size is stored and not the present width, so closing the program
        // with the explorer folded away does not lose its width.
        if (FMDI && FExplorerHost)
            FFormStorage->SetStoredValue(QStringLiteral("DBExplorerWidth"), spDBExplorer->OpenSize());
        FFormStorage->SetStoredValue(QStringLiteral("DBExplorerVisible"),
                                     Action(QStringLiteral("aDBExplorer"))->isChecked());
        // The same key and section as in RestoreMainLayout, set again before writing so that the
        // next start reads what is saved here.
        FFormStorage->SetIniFileName(GetServerKind() ? GetServerKind()->GetFormsKey() : QString());
        FFormStorage->SetIniSection(QStringLiteral("MainForm"));
        FFormStorage->SaveFormPlacement();
        if (FBarRegistry)
            FBarRegistry->SaveBars();
    } catch (const std::exception&) {
    }
}

void TfmBaseMain::ResetBars()
{
    const bool recent = bmMain->ShowRecentItemsFirst;
    if (FBarRegistry)
        FBarRegistry->RestoreDefaultBars(false);
    // Put back after the reset, so the option survives it whatever the defaults contain.
    bmMain->ShowRecentItemsFirst = recent;
    // Tool buttons and window buttons are made at run time and are no part of the default bars, so
    // both are added again after the reset.
    BuildExternalTools();
    if (FManager)
        FManager->ReinsertButtons();
}

void TfmBaseMain::UpdateCaption()
{
    QString caption = ProductTitle();
    TMetaDatabase* db = CurrentDatabase();
    TIBAppSettings* s = Settings();
    // The current database normally follows the title: alias "Sales" and name "sales.db" add " -
    // Sales [sales.db]". It is left out while the active MDI child is maximized and the settings
    // keep a child state other than normal.
    const bool childState = FMDI && s && s->GetWindows()->MDIChildState != TBaseWindows::wsNormal &&
                            FMdiArea && FMdiArea->activeSubWindow() && FMdiArea->activeSubWindow()->isMaximized();
    if (db && !childState)
        caption += QStringLiteral(" - ") + QString::fromUtf8(db->GetAlias()) + QStringLiteral(" [") +
                   QString::fromUtf8(db->GetName()) + QStringLiteral("]");
    setWindowTitle(caption);
}

// ---- Explorer ----

void TfmBaseMain::ToggleExplorer(bool visible)
{
    TAction* action = Action(QStringLiteral("aDBExplorer"));
    // Also sets the mark for a call that does not come from the command itself. setChecked raises
    // toggled and not triggered, so this method is not entered again.
    action->setChecked(visible);
    if (FMDI) {
        if (visible)
            spDBExplorer->OpenSplitter();
        else
            spDBExplorer->CloseSplitter();
        return;
    }
    if (QWidget* e = Explorer()) {
        e->setVisible(visible);
        if (visible)
            e->raise();
    }
}

void TfmBaseMain::ShowExplorerState()
{
    // The check mark is the source here: RestoreMainLayout set it from the stored value, and the
    // start-up step applies it to the explorer.
    const bool visible = Action(QStringLiteral("aDBExplorer"))->isChecked();
    if (IExplorerWindow* e = GetExplorerWindow())
        e->AdaptAndShow(visible);
    if (!FMDI)
        if (QWidget* e = Explorer())
            e->setVisible(visible);
    UpdateCaption();
}

// ---- Action states ----

void TfmBaseMain::UpdateActions() { MainActionsUpdate(); }

void TfmBaseMain::MainActionsUpdate()
{
    // A name that has no action is passed over, so a state can be set without testing for the
    // command first.
    auto set = [this](const char* name, bool enabled) {
        if (TAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    };
    TMetaDatabase* current = CurrentDatabase();
    const bool currentConnected = current && current->GetConnected();
    const bool project = IsProjectEntry(current);
    const bool registered = HasDatabases();
    auto hasKind = [](int kind) { return HasCreator(DatabaseWindowCreatorName(kind)); };
    // A connection to any registered database is enough, not just to the current one, as long as a
    // creator for the editor window is installed.
    const bool sqlEditor = (currentConnected || AnyConnected()) && hasKind(dwkSQLEditor);
    set("aSQLEditor", sqlEditor);
    set("aNewSQLEditor", sqlEditor);
    set("aExtractMetaData", registered && HasCreator(creators::kExtractMetadata));
    const bool search = GetServerKind() && GetServerKind()->CanSearchMetadata();
    set("aFindMetadata", search && (sqlEditor || project) && HasCreator(creators::kMetadataSearch));
    set("aHTMLReport", CanMakeHTMLReport() && HasCreator(creators::kHTMLReport));
    set("aPrintMetadata", CanPrintMetadata() && hasKind(dwkPrintMetadata));
    set("aVisualDD", currentConnected && hasKind(dwkDesigner));
    // These commands stay greyed for a project entry even when it counts as connected.
    const bool plain = currentConnected && !project;
    set("aQueryBuilder", plain && hasKind(dwkSQLBuilder));
    set("aNewQueryBuilder", plain && hasKind(dwkSQLBuilder));
    set("aDepTree", plain && HasCreator(creators::kDependencyTree));
    set("aGrantManager", plain && HasCreator(creators::kGrantManager));
    set("aNewObject", CanCreateObject() && HasCreator(creators::kNewObject));
    set("aDuplObject", CanCreateObject() && HasCreator(creators::kDuplicateObject));
    set("aToDo", registered && hasKind(dwkToDo));
    set("aDropDB", currentConnected && GetExplorerWindow() != nullptr);
    set("aDisconnectAll", AnyConnected() && GetExplorerWindow() != nullptr);
    set("aCreateDB", HasCreator(creators::kCreateDatabase) ||
                         (GetExplorerWindow() && GetExplorerWindow()->CanCreateDatabase()));
    // Without a manager or with no child window open, the commands that arrange, switch or close
    // windows have nothing to work on.
    const bool windows = FManager && FManager->GetCount() > 0;
    for (const char* name : {"aCascade", "aMinimize", "aRestoreAll", "aTileVert", "aTileHor", "aCloseDBWindows",
                             "aCloseAll", "aPrevWindow", "aNextWindow", "aSetDefaults"})
        set(name, windows);
    set("aWindowList", windows && GetExplorerWindow() != nullptr);
    set("aSQLScript", bool(MainWindowHooks().OpenSQLScript));
    set("aNewSQLScript", bool(MainWindowHooks().OpenSQLScript));
    TIBAppSettings* s = Settings();
    set("aSelectLanguage", s && s->GetLocalization() && s->GetLocalization()->GetLanguages()->Count() > 0 &&
                               HasCreator(creators::kSelectLanguage));
    // Creator-backed commands without a further condition follow their creator.
    for (TAction* a : alMain->Actions()) {
        const QString creator = a->property("Creator").toString();
        if (creator.isEmpty())
            continue;
        // These commands have a creator too, but a stricter state was set above. Following the
        // creator alone would enable them again without, for instance, a connected database.
        const QString n = a->objectName();
        if (n == QLatin1String("aExtractMetaData") || n == QLatin1String("aFindMetadata") ||
            n == QLatin1String("aHTMLReport") || n == QLatin1String("aDepTree") ||
            n == QLatin1String("aGrantManager") || n == QLatin1String("aNewObject") ||
            n == QLatin1String("aDuplObject") || n == QLatin1String("aSelectLanguage"))
            continue;
        const bool available = HasCreator(creator);
        a->setEnabled(available);
        // A command whose window this server kind has none of says so where it stays greyed.
        if (!available) {
            a->SetHint(Loc("sNotForServerKind", "Not available for this server kind"));
            // Marks the hint as set by this loop, so that when the creator turns up just this hint
            // is cleared and those from elsewhere are left alone.
            a->setProperty("NoCreatorHint", true);
        } else if (a->property("NoCreatorHint").toBool()) {
            a->SetHint({});
            a->setProperty("NoCreatorHint", false);
        }
    }
    // Enabled only with a dialog to open.
    set("aEnvOpt", GetServerKind() && GetServerKind()->HasOptionsDialog());
    set("aProjectInteraction", true);
    // A web link shows while the server kind has its address.
    for (const auto& [item, url] : FWebLinks) {
        IServerKind* kind = GetServerKind();
        const int visible = BoolToItemVisible(kind && !url(kind).isEmpty());
        // Set on a difference alone, so repeated update passes cause no needless changes to the
        // menu.
        if (item->Visible() != visible)
            item->SetVisible(visible);
    }
    if (FDesktopPanel)
        FDesktopPanel->RefreshLinks();
    FExtToolsMenu->SetEnabled(FExtToolsMenu->ItemLinks().Count() > 0);
    FCloseMenu->SetEnabled(windows);
    if (FPluginsMenu)
        FPluginsMenu->SetEnabled(FPluginsMenu->ItemLinks().Count() > 0);
}

// ---- External tools, help files, recent scripts ----

void TfmBaseMain::BuildExternalTools()
{
    if (bmMain->IndexOfCategory(Loc("sExtTools", "External Tools")) < 0)
        bmMain->AddCategory(Loc("sExtTools", "External Tools"));
    // Clears the links but not the items: a button that still exists under its number is taken
    // again and given the new tool's data.
    FExtToolsMenu->ItemLinks().Clear();
    TIBAppSettings* s = Settings();
    TExternalTools* tools = s ? s->GetExtTools() : nullptr;
    const int count = tools ? tools->Items.Count() : 0;
    for (int i = 0; i < count; ++i) {
        TExtTool* tool = tools->Items.GetItem(i);
        const QString name = QStringLiteral("bbExtTool%1").arg(i + 1);
        auto* button = qobject_cast<TetdxBarButton*>(Item(name));
        // An item of another class under this name has to go first, because the name is needed for
        // the tool's button.
        if (TBarItem* other = button ? nullptr : Item(name))
            bmMain->DeleteItem(other);
        if (!button)
            button = bmMain->AddItem<TetdxBarButton>(name, bmMain->IndexOfCategory(Loc("sExtTools", "External Tools")));
        button->SetTool(QString::fromUtf8(tool->Name), QString::fromUtf8(tool->ProgramFile),
                        QString::fromUtf8(tool->WorkDir), QString::fromUtf8(tool->Params), tool->ShortCut);
        // Captures the position and not the tool, whose object may be replaced when the settings
        // change. Positions count from 0 and names from 1, so 0 runs "bbExtTool1".
        button->OnClick = [this, i](TBarItem*) { RunExternalTool(i); };
        FExtToolsMenu->ItemLinks().Add(button);
    }
    // Buttons of tools that went are freed.
    for (int i = count + 1;; ++i) {
        // The names run without gaps, so the first missing number ends the search: going from 5
        // tools to 3, this deletes "bbExtTool4" and "bbExtTool5" and stops at 6.
        TBarItem* stale = Item(QStringLiteral("bbExtTool%1").arg(i));
        if (!stale)
            break;
        bmMain->DeleteItem(stale);
    }
}

void TfmBaseMain::RunExternalTool(int index)
{
    auto* item = qobject_cast<TetdxBarButton*>(Item(QStringLiteral("bbExtTool%1").arg(index + 1)));
    if (!item)
        return;
    const QString program = item->ProgramFile();
    const QString params = item->Params();
    const QString workDir = item->WorkDir();
    bool started = false;
    const QFileInfo info(program);
    // An executable file is started with its parameters. Something that exists but is no
    // executable file, such as a document or a folder, is opened as the desktop would open it,
    // without parameters; a path that does not exist ends in the message below.
    if (info.isFile() && info.isExecutable()) {
        // No shell: the program gets its parameters as an argument list.
        const TExternalToolLaunch launch = ExternalToolLaunchOf(program, params, workDir);
        if (MainWindowHooks().StartProgram)
            started = MainWindowHooks().StartProgram(launch.Program, launch.Arguments, launch.WorkDir);
        else
            started = QProcess::startDetached(launch.Program, launch.Arguments, launch.WorkDir);
    } else if (info.exists()) {
        started = MainWindowHooks().OpenUrl ? MainWindowHooks().OpenUrl(program)
                                            : QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    if (!started)
        ErrorMessage(Loc("sCannotStartExternalTool", "Cannot start the tool."));
}

void TfmBaseMain::BuildAdditionalHelp()
{
    FAddHelpMenu->ItemLinks().Clear();
    const QString folder = GetAppDirectory() + QStringLiteral("Additional Help Files");
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    // Greyed without help files; the return below then also spares the bar manager an empty
    // category.
    FAddHelpMenu->SetEnabled(!files.isEmpty());
    if (files.isEmpty())
        return;
    const QString category = Loc("sAddHelpFiles", "Additional Help Files");
    if (bmMain->IndexOfCategory(category) < 0)
        bmMain->AddCategory(category);
    for (int n = 0; n < files.size(); ++n) {
        // The caption is the name up to the first dot, so "guide.htm" shows as "guide"; the target
        // path is put together from it and ".htm".
        const QString caption = files[n].section(QLatin1Char('.'), 0, 0);
        auto* item = bmMain->AddItem<TBarButton>(QStringLiteral("miAddHelp%1").arg(n), bmMain->IndexOfCategory(category));
        item->SetCaption(caption);
        const QString target = folder + QLatin1Char('/') + caption + QStringLiteral(".htm");
        item->OnClick = [this, target](TBarItem*) { OpenUrl(QUrl::fromLocalFile(target).toString()); };
        FAddHelpMenu->ItemLinks().Add(item);
    }
}

void TfmBaseMain::FillRecentScripts()
{
    pmRecentScripts->ItemLinks().Clear();
    const QStringList files = MainWindowHooks().RecentScripts ? MainWindowHooks().RecentScripts() : QStringList();
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QStringLiteral("bbRecentScript%1").arg(i);
        // Items of the last opening are still in the manager, as clearing the links does not
        // delete them; each is replaced under the same name.
        if (TBarItem* old = Item(name))
            bmMain->DeleteItem(old);
        auto* item = bmMain->AddItem<TBarButton>(name);
        item->SetCaption(files[i]);
        const QString file = files[i];
        item->OnClick = [this, file](TBarItem*) {
            // Tested at the click, because the file may have been moved or deleted since the list
            // was filled.
            if (!QFileInfo::exists(file)) {
                ErrorMessage(Loc("sFileNotExist", "The file '%s' does not exist.").replace(QStringLiteral("%s"), file));
                return;
            }
            OpenScriptFile(file);
        };
        pmRecentScripts->ItemLinks().Add(item);
    }
}

void TfmBaseMain::OpenScriptFile(const QString& fileName)
{
    // Recent scripts, dropped files and the command line all come through here; without the hook
    // nothing is opened.
    if (MainWindowHooks().OpenSQLScript)
        MainWindowHooks().OpenSQLScript(fileName, true);
}

// ---- Tips ----

void TfmBaseMain::ReloadTips(const QString& languageFile)
{
    if (!FTips)
        return;
    const QString file = TipsFileName(languageFile, GetAppDirectory(), ProgramBaseName());
    // Emptied even when no file is found, so tips in the former language do not stay behind.
    FTips->Tips.clear();
    if (QFileInfo::exists(file))
        FTips->LoadFromFile(file);
}

void TfmBaseMain::ShowTips(bool force)
{
    if (!FTips || FTips->Tips.isEmpty())
        return;
    TIBAppSettings* s = Settings();
    FTips->ShowAtStartup = !s || s->ShowTipsOnStartup;
    // The tip is chosen before the option is tested, but LastTip is written at the end of the
    // method. A start with tips switched off therefore does not use one up.
    FTips->CurrentTip = FTips->NextIndex(s ? s->LastTip : -1);
    if (!force && !FTips->ShowAtStartup)
        return;
    // A handler takes the dialog's place. It should leave its outcome in FTips, because the tip
    // shown and the start-up option are read back from there below.
    if (OnShowTips) {
        OnShowTips(FTips);
    } else {
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("fmTips"));
        dialog.setWindowTitle(Loc("sTipsCaption", "Tip Of The Day"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(Loc("sDidYou", "Did you know...")), &dialog);
        auto* text = new QLabel(FTips->Tips.value(FTips->CurrentTip), &dialog);
        text->setWordWrap(true);
        text->setMinimumSize(360, 120);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* startup = new QCheckBox(Loc("sShowTipsOnStartup", "Show tips at startup"), &dialog);
        startup->setChecked(FTips->ShowAtStartup);
        auto* buttons = new QHBoxLayout;
        auto* next = new QPushButton(Loc("sTipsNext", "Next"), &dialog);
        auto* closeButton = new QPushButton(Loc("sTipsClose", "Close"), &dialog);
        buttons->addWidget(startup, 1);
        buttons->addWidget(next);
        buttons->addWidget(closeButton);
        layout->addWidget(title);
        layout->addWidget(text, 1);
        layout->addLayout(buttons);
        // Moves the same CurrentTip that is stored at the end, so each tip paged through counts as
        // shown.
        connect(next, &QPushButton::clicked, &dialog, [this, text] {
            FTips->CurrentTip = FTips->NextIndex(FTips->CurrentTip);
            text->setText(FTips->Tips.value(FTips->CurrentTip));
        });
        connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::accept);
        ApplyCurrentAppearance(&dialog);
        dialog.exec();
        // Taken over however the dialog was closed; leaving it with Escape does not undo a changed
        // check box.
        FTips->ShowAtStartup = startup->isChecked();
    }
    if (s) {
        s->ShowTipsOnStartup = FTips->ShowAtStartup;
        // The last tip shown; the next start shows the one after it.
        s->LastTip = FTips->CurrentTip;
    }
}

// ---- Windows bar, Windows menu, switcher ----

void TfmBaseMain::WindowsBarButton(QAction* button, int change)
{
    TBar* bar = FindBar(QStringLiteral("WindowsBar"));
    if (!bar || !button)
        return;
    // Each way out after this needs its EndUpdate, including the early return for a button that is
    // already on the bar.
    bmMain->BeginUpdate();
    // The value 2 takes the button's item off the bar and deletes it, 1 adds one, and other values
    // change nothing.
    if (change == 2) {
        // Runs backwards because deleting a link moves the later ones down by one.
        for (int i = bar->ItemLinks().Count() - 1; i >= 0; --i) {
            auto* item = dynamic_cast<TWindowsBarItem*>(bar->ItemLinks()[i].Item.data());
            if (item && item->Button() == button) {
                bar->ItemLinks().Delete(i);
                bmMain->DeleteItem(item);
            }
        }
    } else if (change == 1) {
        // The same button may be announced more than once; it must not appear on the bar twice.
        for (int i = 0; i < bar->ItemLinks().Count(); ++i) {
            auto* item = dynamic_cast<TWindowsBarItem*>(bar->ItemLinks()[i].Item.data());
            if (item && item->Button() == button) {
                bmMain->EndUpdate();
                return;
            }
        }
        int category = bmMain->IndexOfCategory(QStringLiteral("WindowsBar"));
        if (category < 0)
            category = bmMain->AddCategory(QStringLiteral("WindowsBar"));
        // The number goes up with each item made during the run, so a new item does not take the
        // name of one deleted earlier.
        static int counter = 0;
        auto* item = new TWindowsBarItem(bmMain, QStringLiteral("bbWindowButton%1").arg(++counter), button);
        item->SetCategory(category);
        bar->ItemLinks().Add(item, true);
    }
    bmMain->EndUpdate();
}

void TfmBaseMain::WindowsBarMouse(QAction* button, Qt::MouseButton which, const QPoint& globalPos)
{
    auto* window = qobject_cast<TfmBaseChild*>(button->data().value<QObject*>());
    if (!window)
        return;
    // The button is remembered before the menu opens, since the menu's OnPopup and its commands
    // take their window from it. A middle click closes the window without a menu.
    if (which == Qt::RightButton) {
        FPopupWindowButton = button;
        pmWindowsBar->Popup(globalPos);
    } else if (which == Qt::MiddleButton && FManager) {
        FManager->CloseOne(window);
    }
}

void TfmBaseMain::RebuildWindowsMenu()
{
    // Items of earlier openings go, links and items alike.
    TBarItemLinks& links = FWindowsMenu->ItemLinks();
    links.BeginUpdate();
    // Items made here are named "Window0", "Window1" and so on, while the fixed entries start with
    // "bb", so the prefix picks out the links to remove.
    for (int i = links.Count() - 1; i >= 0; --i) {
        TBarItem* item = links[i].Item;
        if (item && item->objectName().startsWith(QStringLiteral("Window")))
            links.Delete(i);
    }
    // The links went first, so none of those on the top level still points to an item deleted
    // here. The pointers are weak, and an item that has already gone is skipped.
    for (const QPointer<TBarItem>& item : FWindowItems)
        if (item)
            bmMain->DeleteItem(item);
    FWindowItems.clear();
    // One counter serves buttons and sub-menus alike, which keeps their names apart.
    int counter = 0;
    bool first = true;
    bool firstSub = true;
    // A database gets its sub-menu when its first window comes up, and its later windows are added
    // to the same one.
    QHash<TMetaDatabase*, TBarSubItem*> perDatabase;
    TBarSubItem* background = nullptr;
    const QList<TfmBaseChild*> windows = FManager ? FManager->GetWindowsCopy() : QList<TfmBaseChild*>();
    for (TfmBaseChild* window : windows) {
        auto* button = bmMain->AddItem<TBarButton>(QStringLiteral("Window%1").arg(counter++));
        FWindowItems.append(button);
        button->SetCaption(FManager->GetWindowCaption(window, false));
        // Weak, because the window may close between the building of the menu and the click.
        QPointer<TfmBaseChild> target = window;
        button->OnClick = [this, target](TBarItem*) {
            if (target && FManager && FManager->ActiveWindow() != target)
                FManager->SetActiveWindow(target);
        };
        button->ItemAction()->setIcon(ThemeIcon(QStringLiteral("window-new")));
        // Says where the button goes: the top level by default, otherwise the sub-menu of its
        // database or of the background processes. Only a button on the top level can start a
        // group.
        TBarItemLinks* place = &links;
        bool beginGroup = first;
        auto* dbWindow = qobject_cast<TfmBaseDBDepend*>(window);
        if (dbWindow && dbWindow->GetDatabase()) {
            TMetaDatabase* db = dbWindow->GetDatabase();
            TBarSubItem* sub = perDatabase.value(db);
            if (!sub) {
                sub = bmMain->AddItem<TBarSubItem>(QStringLiteral("Window%1").arg(counter++));
                FWindowItems.append(sub);
                sub->SetCaption(QString::fromUtf8(db->GetAlias()));
                sub->ItemAction()->setIcon(ThemeIcon(QStringLiteral("server-database")));
                perDatabase.insert(db, sub);
                links.Add(sub, firstSub);
                firstSub = false;
            }
            place = &sub->ItemLinks();
            beginGroup = false;
        } else if (window->GetChildState() != 0) {
            // Made for the first window that needs it and shared with the wizards further down.
            if (!background) {
                background = bmMain->AddItem<TBarSubItem>(QStringLiteral("Window%1").arg(counter++));
                FWindowItems.append(background);
                background->SetCaption(Loc("sBackgroundProcesses", "Background Processes"));
                links.Add(background, first);
            }
            place = &background->ItemLinks();
            beginGroup = false;
        }
        place->Add(button, beginGroup);
        first = false;
    }
    // The free wizards the main window owns (imports, exports) run in the background.
    for (TfmNonModalWizard* wizard : findChildren<TfmNonModalWizard*>(Qt::FindDirectChildrenOnly)) {
        // A wizard that is hidden, for example because it has finished but still exists, gets no
        // entry.
        if (!wizard->isVisible())
            continue;
        auto* button = bmMain->AddItem<TBarButton>(QStringLiteral("Window%1").arg(counter++));
        FWindowItems.append(button);
        button->SetCaption(wizard->GetWindowText());
        QPointer<TfmNonModalWizard> target = wizard;
        button->OnClick = [target](TBarItem*) {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            target->raise();
            target->activateWindow();
        };
        button->ItemAction()->setIcon(ThemeIcon(QStringLiteral("window-new")));
        if (!background) {
            background = bmMain->AddItem<TBarSubItem>(QStringLiteral("Window%1").arg(counter++));
            FWindowItems.append(background);
            background->SetCaption(Loc("sBackgroundProcesses", "Background Processes"));
            links.Add(background, first);
            first = false;
        }
        background->ItemLinks().Add(button, false);
    }
    links.EndUpdate();
    FCloseMenu->SetEnabled(FManager && FManager->GetCount() > 0);
}

void TfmBaseMain::MergeChildMenu(TfmBaseChild* child)
{
    TBarManager* childBars = child ? child->GetToolbars() : nullptr;
    TBar* mainMenu = FindBar(QStringLiteral("MainMenu"));
    if (!childBars || !mainMenu)
        return;
    TBar* childMenu = nullptr;
    for (TBar* b : childBars->Bars())
        if (b->IsMainMenu())
            childMenu = b;
    if (!childMenu)
        return;
    FMergedChild = child;
    FMergedManager = childBars;
    // Captions are compared without accelerators and case, so a child's "Data&base" meets the main
    // window's "&Database".
    auto sameCaption = [](const QString& a, const QString& b) {
        return StripAccelerators(a).compare(StripAccelerators(b), Qt::CaseInsensitive) == 0;
    };
    TBarItemLinks& mainLinks = mainMenu->ItemLinks();
    mainLinks.BeginUpdate();
    const TBarItemLinks& links = childMenu->ItemLinks();
    for (int i = links.Count() - 1; i >= 0; --i) {
        TBarItem* item = links[i].Item;
        if (!item)
            continue;
        TBarSubItem* target = nullptr;
        if (auto* sub = qobject_cast<TBarSubItem*>(item)) {
            // Looks just at sub-menus of the main window's own manager, so an item merged from the
            // child a moment ago is not taken for a match.
            for (int j = 0; j < mainLinks.Count() && !target; ++j)
                if (auto* own = qobject_cast<TBarSubItem*>(mainLinks[j].Item.data());
                    own && own->Manager() == bmMain && sameCaption(own->Caption(), sub->Caption()))
                    target = own;
            if (target) {
                // The child's entries go into a copy, which leaves its own menu as it is. The copy
                // is made in the child's manager, and by that UnmergeChildMenu recognises it.
                auto* copy = childBars->AddItem<TBarSubItem>(sub->objectName() + QStringLiteral("Merged"));
                copy->SetCaption(child->windowTitle() + QLatin1Char(' ') + sub->Caption());
                for (int k = 0; k < sub->ItemLinks().Count(); ++k)
                    copy->ItemLinks().Add(sub->ItemLinks()[k].Item, sub->ItemLinks()[k].BeginGroup);
                target->ItemLinks().Add(copy, true);
                // Kept for deletion on unmerging, as the copies are made here; the other merged
                // items belong to the child and are merely linked.
                FMergedCopies.append(copy);
                continue;
            }
        }
        // An item without a match takes its own index on the main menu, or the end when that is
        // shorter: with 8 menus, index 2 stays 2 and index 10 becomes 8.
        mainLinks.Insert(qMin(i, mainLinks.Count()), item);
    }
    mainLinks.EndUpdate();
}

TfmBaseChild* TfmBaseMain::MergedChild() const { return FMergedChild.data(); }

void TfmBaseMain::UnmergeChildMenu()
{
    TBarManager* childBars = FMergedManager;
    // Cleared before the links are touched, so the fields no longer name the old child while the
    // menu changes.
    FMergedChild = nullptr;
    FMergedManager = nullptr;
    TBar* mainMenu = FindBar(QStringLiteral("MainMenu"));
    if (childBars && mainMenu) {
        // An item's manager tells whose it is. The bar itself and the sub-menus one level down are
        // searched, which are the two places where merging adds links; the loop runs backwards
        // because it deletes.
        auto strip = [childBars](TBarItemLinks& links) {
            for (int i = links.Count() - 1; i >= 0; --i)
                if (links[i].Item && links[i].Item->Manager() == childBars)
                    links.Delete(i);
        };
        TBarItemLinks& mainLinks = mainMenu->ItemLinks();
        mainLinks.BeginUpdate();
        strip(mainLinks);
        for (int j = 0; j < mainLinks.Count(); ++j)
            if (auto* sub = qobject_cast<TBarSubItem*>(mainLinks[j].Item.data()))
                strip(sub->ItemLinks());
        mainLinks.EndUpdate();
    }
    // Deleted after their links have gone. A copy that was destroyed together with the child's
    // manager has become null and is skipped.
    for (const QPointer<TBarItem>& copy : FMergedCopies)
        if (copy && copy->Manager())
            copy->Manager()->DeleteItem(copy);
    FMergedCopies.clear();
}

void TfmBaseMain::CloseKindClicked(TBarItem* item)
{
    if (!FManager || !item)
        return;
    int kind = item->Tag();
    if (const int group = GetObjectKindGroup(kind); group >= 0 && item->ImageIndex() >= 0)
        kind = group;
    FManager->CloseWindowsOfKind(nullptr, kind);
}

void TfmBaseMain::CtrlTab()
{
    // With a single window there is nothing to switch to. FSwitching is set while the switcher is
    // open, which keeps a further key press from opening another.
    if (!QApplication::activeWindow() || !FManager || FManager->GetCount() <= 1 || FSwitching)
        return;
    FSwitching = true;
    // The Shift key is read now, because the posted message carries no key state.
    const bool backwards = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const int index = ShowWindowSwitcher(FManager->GetActiveIndex(), FManager->Buttons(), backwards);
    // An index without a window leaves the active window as it is.
    if (TfmBaseChild* w = FManager->GetWindow(index))
        FManager->SetActiveWindow(w);
    FSwitching = false;
}

void TfmBaseMain::ArrangeMainBars()
{
    if (FArranging)
        return;
    FArranging = true;
    bmMain->BeginUpdate();
    // Counts the bars already placed in each row: three bars in row 0 get the positions 0, 1 and
    // 2, and the first bar in row 1 starts at 0 again.
    QHash<int, int> placed;
    for (TBar* b : dcMain->Bars()) {
        if (b->objectName().compare(QStringLiteral("WindowsBar"), Qt::CaseInsensitive) == 0)
            continue;
        b->SetDockedLeft(placed.value(b->Row()));
        placed[b->Row()] += 1;
    }
    bmMain->EndUpdate();
    dcMain->Relayout();
    FArranging = false;
}

// ---- Messages and events ----

bool TfmBaseMain::event(QEvent* event)
{
    if (auto* m = dynamic_cast<TMessageEvent*>(event)) {
        switch (m->Msg) {
        case WM_WINDOWSBARBUTTON:
            m->Result = 1;
            // The message carries the action as an address and the kind of change as a number;
            // WindowsBarButton explains neither, so sender and receiver must agree on 1 for adding
            // and 2 for removing.
            WindowsBarButton(reinterpret_cast<QAction*>(m->WParam), int(m->LParam));
            m->Result = 0;
            return true;
        case WM_MDICHILDCHANGED:
            UpdateDesktopPanelVisibility();
            return true;
        case WM_CURRENTDBCHANGED:
            if (FDesktopPanel)
                FDesktopPanel->RefreshLinks();
            UpdateCaption();
            return true;
        case WM_CHILDSYSCOMMAND:
            UpdateCaption();
            return true;
        case WM_REPACKTOOLBARS:
            // Requests still waiting in the queue are dropped, as the one pass that follows covers
            // them too.
            QCoreApplication::removePostedEvents(this, MessageEventType(WM_REPACKTOOLBARS));
            ArrangeMainBars();
            return true;
        case WM_CTRLTAB:
            CtrlTab();
            return true;
        default:
            break;
        }
    }
    // Thumbnail buttons can be added only once the taskbar button exists, which this message
    // announces. It comes again when the taskbar is restarted, and the buttons are then set anew.
    if (event->type() == RegisteredMessageEventType(kTaskbarButtonCreatedMessageName)) {
        QList<TAction*> actions;
        for (const char* n : {"aPrevWindow", "aNextWindow", "aCloseDBWindows", "aWindowList", "aAbout", "aContents",
                              "aSqlReference"})
            actions.append(Action(QString::fromLatin1(n)));
        SetThumbBarButtons(actions, nullptr);
        return true;
    }
    // The flag is cleared first, so one paint starts the step. The step itself waits for the event
    // loop, which lets this paint finish before any dialog or connection begins.
    if (event->type() == QEvent::Paint && FStartupAtFirstPaint) {
        FStartupAtFirstPaint = false;
        QTimer::singleShot(0, this, [this] { RunStartupStep(); });
    }
    return TBaseForm::event(event);
}

bool TfmBaseMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports Shift+Tab as Key_Backtab, so both keys are tested. The command is posted, so
        // the switcher opens after this key event has been dealt with; returning true keeps the
        // focused control from seeing the key.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            key->modifiers().testFlag(Qt::ControlModifier) && !FSwitching && !ActiveWindowSwitcher()) {
            PostMessageEvent(this, WM_CTRLTAB);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* button = qobject_cast<QToolButton*>(watched);
        TBar* bar = button ? qobject_cast<TBar*>(button->parentWidget()) : nullptr;
        // The bar is recognised by its name and its manager, so a bar of the same name in a child
        // window is not taken for this one.
        if (bar && bar->objectName() == QLatin1String("WindowsBar") && bar->Manager() == bmMain) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton || mouse->button() == Qt::MiddleButton) {
                if (QAction* a = button->defaultAction())
                    WindowsBarMouse(a, mouse->button(), mouse->globalPosition().toPoint());
                // The click ends here even when the button has no action, so right and middle
                // clicks do not reach the button.
                return true;
            }
        }
        break;
    }
    case QEvent::Resize:
        if (FMdiArea && watched == FMdiArea->viewport() && FDesktopPanel)
            FDesktopPanel->setGeometry(FMdiArea->viewport()->rect());
        break;
    case QEvent::ApplicationStateChange:
        // Brings the free explorer window back when the program becomes active again, provided the
        // main window is not minimized and the user has not switched the explorer off.
        if (!FMDI && QGuiApplication::applicationState() == Qt::ApplicationActive && !isMinimized())
            if (QWidget* e = Explorer(); e && Action(QStringLiteral("aDBExplorer"))->isChecked())
                e->show();
        break;
    default:
        break;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmBaseMain::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || FMDI)
        return;
    QWidget* e = Explorer();
    if (!e)
        return;
    // A free explorer is a window of its own, so it is hidden and shown along with the main
    // window. The check mark keeps the user's choice meanwhile, as hiding does not change it.
    if (isMinimized())
        e->hide();
    else if (Action(QStringLiteral("aDBExplorer"))->isChecked())
        e->show();
}

void TfmBaseMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfmBaseMain::dropEvent(QDropEvent* event)
{
    // Local files open one after another; other addresses are passed over.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            OpenScriptFile(url.toLocalFile());
    event->acceptProposedAction();
}

// ---- Start-up step ----

void TfmBaseMain::RunStartupStep()
{
    // Both the timer and the first paint lead here; the first one does the work and the other
    // finds the flag set.
    if (FStartupDone)
        return;
    FStartupDone = true;
    TimerTimer();
}

void TfmBaseMain::TimerTimer()
{
    // The first paint may have come before the timer ran out, so the timer is stopped. The splash
    // goes before anything else appears, and the script from the command line opens last, after
    // the automatic connections.
    tmHideSplash->stop();
    FreeSplash();
    ShowExplorerState();
    // Automatic connecting goes through the explorer, so without one the databases stay as they
    // are.
    if (IExplorerWindow* e = GetExplorerWindow())
        for (TMetaDatabase* db : AllRegisteredDatabases())
            if (auto* m = qobject_cast<TManagerDatabase*>(db); m && m->AutoConnect)
                e->ConnectDatabase(db, true);
    ShowTips(false);
    StartNewsDetector();
    OpenCommandLineScript();
}

void TfmBaseMain::StartNewsDetector()
{
    if (!FNewsTimer) {
        FNewsTimer = Named("NewsDetector", new QTimer(this));
        connect(FNewsTimer, &QTimer::timeout, this, [this] { NewsTick(); });
    }
    // The first look comes after 3 seconds; NewsTick then widens the interval to 30 seconds.
    FNewsTimer->start(3000);
}

void TfmBaseMain::NewsTick()
{
    if (FNewsTimer)
        FNewsTimer->setInterval(30000);
    TIBAppSettings* s = Settings();
    // Returning here does not stop the timer, so a window shown later or an option switched on
    // later is noticed at a following tick.
    if (!isVisible() || !s || !s->GetInfoDirect()->AutoPoll)
        return;
    // Without a news address there is nothing to poll.
    IServerKind* kind = GetServerKind();
    if (!kind || kind->GetNewsAddress().isEmpty())
        return;
    const double now = TBaseInfoDirect::TimeValue(CurrentDateTime());
    if (!s->GetInfoDirect()->IsPollDue(now))
        return;
    // Busy, or a dialog waits for the user: the detector tries again later.
    if (IsBusy() || QApplication::activeModalWidget()) {
        // Starts the 30 seconds afresh; LastUpdate is not touched, so the poll stays due.
        if (FNewsTimer)
            FNewsTimer->start();
        return;
    }
    // The poll counts whatever its outcome: a failed one is tried again after the interval.
    s->GetInfoDirect()->LastUpdate = now;
    if (MainWindowHooks().OpenNews)
        MainWindowHooks().OpenNews(true);
}

void TfmBaseMain::OpenCommandLineScript()
{
    const QString first = CommandLine.value(0);
    // The suffix needs to contain "SQL" in any case: "load.sql" is opened, "load.txt" is not.
    // Whether the file exists is not tested here.
    if (first.isEmpty() || !QFileInfo(first).suffix().toUpper().contains(QStringLiteral("SQL")))
        return;
    OpenScriptFile(first);
    if (isMinimized())
        showNormal();
}

// ---- Closing ----

void TfmBaseMain::QuitWithoutUser()
{
    IExplorerWindow* explorer = GetExplorerWindow();
    // The retry depends on CancelWork having cancelled something. Once it returns false, the
    // method goes on to close even if the explorer still reports itself busy.
    if (explorer && explorer->IsBusy() && explorer->CancelWork()) {
        // The explorer's wait ends once its work is cancelled; then again.
        QTimer::singleShot(0, this, [this] { QuitWithoutUser(); });
        return;
    }
    FShutdownPending = true;
    // The answer is kept, so the close() below passes closeEvent without closing windows and
    // databases a second time.
    FCloseApproved = FormCloseQuery();
    FShutdownPending = false;
    if (FCloseApproved)
        close();
    else
        QCoreApplication::quit(); // a window that would not close ends with the program
}

bool TfmBaseMain::FormCloseQuery()
{
    IExplorerWindow* explorer = GetExplorerWindow();
    // A connect or refresh in progress is cancelled; the close comes again once its
    // wait has ended. Work cancelled before is waited for at the end of the program.
    if (explorer && explorer->IsBusy() && explorer->CancelWork()) {
        // The flag is captured by value because the callers reset FShutdownPending right after
        // this returns; without the copy the retry would forget that nobody can answer the
        // question.
        QTimer::singleShot(0, this, [this, pending = FShutdownPending] {
            if (pending)
                QuitWithoutUser();
            else
                close();
        });
        return false;
    }
    TIBAppSettings* s = Settings();
    TBaseWindows* windows = s ? s->GetWindows() : nullptr;
    // Without settings the maximized state is assumed, but then there is also nowhere to store it
    // at the end.
    const auto keptState = windows ? windows->MDIChildState : TBaseWindows::wsMaximized;
    auto childState = keptState;
    if (FManager && FManager->ActiveWindow()) {
        const int state = FManager->ActiveWindow()->WindowStateValue();
        // The state to be stored comes from the active window. A minimized window counts as
        // normal, and so does any window in the free-window style.
        if (state == wsMinimized || !FMDI)
            childState = TBaseWindows::wsNormal;
        else
            childState = TBaseWindows::TWindowState(state);
    }
    // The question is left out during a shutdown, without settings, or when the user has switched
    // it off.
    if (!FShutdownPending && s && s->GetConfirmations()->AppExit) {
        const QString product = GetServerKind() ? GetServerKind()->GetProductName() : ApplicationTitle();
        const QString text = Loc("sQuit", "Are you sure you wish to quit %s?").replace(QStringLiteral("%s"), product);
        const QString check = Loc("sQuitWoQuestions", "Quit without confirmation");
        bool checked = false;
        bool ok = false;
        if (OnConfirmQuit)
            ok = OnConfirmQuit(text, check, checked);
        else
            ok = ShowMessageDialogWithCheck(text, mtConfirmation, MsgButton(mbOK) | MsgButton(mbCancel), 0, check,
                                            checked) == mrOk;
        if (!ok) {
            if (windows)
                windows->MDIChildState = keptState;
            return false;
        }
        // Taken over after the user has agreed, so ticking the box and then cancelling keeps the
        // question.
        if (checked)
            s->GetConfirmations()->AppExit = false;
    }
    // Set before the windows close, so code that runs during their closing can tell; it is
    // replaced by the outcome below, so a refused close takes it back.
    if (TdmGlobal* global = dmGlobal())
        global->setProperty("Closing", true);
    bool result = true;
    if (FShutdownPending) {
        // A quit nobody can answer (a signal) closes the windows as a quit does, so that
        // the next connect opens them again; the end of a desktop session, which may still
        // be cancelled, only asks them.
        result = !FManager ||
                 (QuittingWithoutUser() ? FManager->CloseAllExcept(true, nullptr) : FManager->CloseQueryAll());
        // Disconnecting waits until the windows have agreed, so a window that refuses still has
        // its database.
        if (result)
            result = CloseDatabases(true);
        // Saved here as well as in FormClose, because the end of a desktop session may stop the
        // program before a close event arrives. This happens even when the close was refused.
        SaveSettings();
        SaveMainLayout();
    } else {
        result = !FManager || FManager->CloseAllExcept(true, nullptr);
        if (result)
            result = CloseDatabases(false);
    }
    if (TdmGlobal* global = dmGlobal())
        global->setProperty("Closing", result);
    // Stored once the outcome is known: the active window's state after a close, the former value
    // after a refusal.
    if (windows)
        windows->MDIChildState = result ? childState : keptState;
    return result;
}

void TfmBaseMain::closeEvent(QCloseEvent* event)
{
    // An approval given earlier, by QuitWithoutUser or at the end of the session, is honoured
    // without asking again. An ignored event leaves the window open.
    if (!FCloseApproved && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    TBaseForm::closeEvent(event);
}

void TfmBaseMain::FormClose()
{
    // Has to come before SaveSettings, which writes it. At the next start RestoreMainLayout uses
    // this index to judge whether the stored placement can be used.
    if (TIBAppSettings* s = Settings())
        s->LastMonitor = int(QGuiApplication::screens().indexOf(screen()));
    SaveSettings();
    SaveMainLayout();
}

void TfmBaseMain::FormDestroy()
{
    // A free explorer is deleted here, before the manager and while the main window is still
    // whole. In MDI style it lies inside the explorer host and goes with that.
    if (FExplorer && !FMDI)
        delete FExplorer.data();
    delete FManager;
    FManager = nullptr;
    // It works on bmMain, so it is released before the main window's child objects are destroyed.
    FBarRegistry.reset();
}

} // namespace harlock
