/*
 * Takes the program from its command line to a shown main window, or hands the request to a copy
 * already running. Run calls Start and, when that succeeds, enters the event loop. Start loads the
 * settings first, since the instance check, the first-run dialog and the splash depend on them,
 * then makes the data modules and the main window. TSingleInstance either listens for other copies
 * or sends them one text message, which Received in the running copy turns into an activation or
 * an opened script.
 */
#include "shell/StartUp.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/TolvCommonFunx.h"
#include "platform/NamedMutex.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/IconCache.h"
#include "shell/ImagesDm.h"
#include "shell/FirstRunFm.h"
#include "shell/SplashFm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace harlock {

namespace {
// InstanceMessage writes these words and Received reads them, so both sides have to agree on them.
const QString kOpenPrefix = QStringLiteral("open:");
const QString kActivate = QStringLiteral("activate");
} // namespace

QString FindScriptParameter(const QStringList& parameters)
{
    for (const QString& parameter : parameters) {
        // The test looks for SQL inside the last suffix in either case: "a.sql" and "b.psql"
        // match, "a.sql.txt" does not. The first match wins, whether or not the file exists.
        if (QFileInfo(parameter).suffix().toUpper().contains(QStringLiteral("SQL")))
            return parameter;
    }
    return {};
}

QString InstanceMessage(const QStringList& parameters)
{
    const QString script = FindScriptParameter(parameters);
    if (script.isEmpty())
        return kActivate;
    // Made absolute here, because the running copy may have a different current folder and would
    // resolve a relative name against that.
    return kOpenPrefix + QFileInfo(script).absoluteFilePath();
}

std::function<void(const QString& fileName)>& OpenScriptHook()
{
    // Returned by reference so that other code can assign it. OnOpenScript looks it up when a
    // message arrives, so it may be set after TSingleInstance is built.
    static std::function<void(const QString&)> hook;
    return hook;
}

void ActivateRunningCopy()
{
    if (QWidget* main = GetMainForm()) {
        if (main->isMinimized())
            main->showNormal();
        main->raise();
        main->activateWindow();
    }
    // Raised after the main window, so that an open modal dialog ends up in front of it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->isVisible() && modal->isEnabled()) {
            modal->raise();
            modal->activateWindow();
        }
    }
}

QString ApplicationTitle() { return QStringLiteral("Dunmere for InterBase and Firebird"); }

TSingleInstance::TSingleInstance(const QString& baseName, QObject* parent)
    : QObject(parent), FBaseName(baseName)
{
    OnActivate = [] { ActivateRunningCopy(); };
    OnOpenScript = [](const QString& fileName) {
        ActivateRunningCopy();
        if (OpenScriptHook())
            OpenScriptHook()(fileName);
    };
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::IsListening() const { return FServer && FServer->IsListening(); }

TSingleInstance::TResult TSingleInstance::Check(bool activate, const QStringList& parameters)
{
    try {
        NamedMutex guard(FBaseName + QStringLiteral(" Instance"));
        // Held across listening and sending, so two copies starting together take turns: the first
        // gets to listen before the second tries.
        NamedMutexLocker locked(guard);
        if (!FServer) {
            FServer = new TOpenScriptServer(this);
            FServer->Name = FBaseName;
            connect(FServer, &TOpenScriptServer::OpenScript, this, &TSingleInstance::Received);
        }
        if (FServer->Listen())
            return siFirst;
        if (!activate)
            return siFirst; // several copies allowed: this one simply does not listen
        if (TOpenScriptServer::SendToRunningCopy({InstanceMessage(parameters)}, 3000, FBaseName))
            return siHandedOver;
    } catch (const std::exception&) {
        // no private runtime folder or lock: reported below
    }
    // Reached when the hand-over failed or something above threw. Start goes on after siFailed, so
    // the user still gets a program window.
    ShowMessageText(LocalizeMessage(QStringLiteral("sErrorShareMemory"),
                                    QStringLiteral("Error creation of share memory area!")));
    return siFailed;
}

void TSingleInstance::Received(const QString& message)
{
    if (message.startsWith(kOpenPrefix)) {
        const QString fileName = message.mid(kOpenPrefix.size());
        // The suffix is tested again on arrival; a message such as "open:/tmp/a.txt" is dropped
        // without even activating the window.
        if (QFileInfo(fileName).suffix().toUpper().contains(QStringLiteral("SQL")) && OnOpenScript)
            OnOpenScript(fileName);
        return;
    }
    if (message == kActivate && OnActivate)
        OnActivate();
}

QWidget* CreateMainWindowStub()
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("fmMain"));
    window->setWindowTitle(ApplicationTitle());
    // The window deletes itself when closed, so TStartUp must reach it through FMainWindow, which
    // then reads null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(ApplicationTitle(), window);
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(960, 640);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

TStartUp::TStartUp(TStartUpOptions options) : FOptions(std::move(options)) {}

TStartUp::~TStartUp()
{
    // The workers are waited for first, so none is still running while the window and data modules
    // are torn down.
    if (FImageFormats)
        FImageFormats->wait();
    if (FIconCache)
        FIconCache->wait();
    if (FBufferPrefault)
        FBufferPrefault->wait();
    FreeSplash();
    delete FMainWindow.data();
    if (GetMainForm() == nullptr || GetMainForm() == FMainWindow.data())
        SetMainForm(nullptr);
    // Images and then globals go after the window, the reverse of the order in which Start made
    // them.
    FImages.reset();
    FGlobal.reset();
}

bool TStartUp::Start()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        throw Exception(QStringLiteral("The settings object does not exist"));
    // Beside the loads of the settings and registrations, before the main window's toolbars.
    if (!FImageFormats)
        FImageFormats = StartImageFormatLoad();
    if (!FIconCache)
        FIconCache = StartIconCacheRead();
    settings->Load();
    TBaseWindows* windows = settings->GetWindows();
    // A newly chosen style is stored in NewMDIStyle and becomes the active one here, at the next
    // start.
    windows->MDIStyle = windows->NewMDIStyle;

    FInstance = std::make_unique<TSingleInstance>(ProgramBaseName());
    const bool activate = !settings->GetEnvPreferences()->MultiInstances;
    // This is the one result that ends the start; Run then returns 0 without entering the event
    // loop.
    if (FInstance->Check(activate, FOptions.Parameters) == TSingleInstance::siHandedOver)
        return false;

    // No application display name: the window system would add it to every
    // caption, and the main window's caption already starts with the title.

    FGlobal = std::make_unique<TdmGlobal>();
    FImages = std::make_unique<TdmImages>();

    // The default key templates of a first run came with the load of the settings.
    if (!settings->Ver3BeenRun) {
        settings->GetLocalization()->ScanLanguages(true);
        // A false result is saved as well, so the dialog comes up again at the next start.
        settings->Ver3BeenRun = ShowEnvPrefs();
        // Copied the other way round from above: otherwise the next start would overwrite the
        // style in use after the dialog with the old NewMDIStyle.
        windows->NewMDIStyle = windows->MDIStyle;
        settings->Save();
    }

    if (settings->GetEnvPreferences()->ShowSplash) {
        ShowSplash(FOptions.SplashCloseDelay);
        SetSplashGaugeMax(5);
    }

    QWidget* main = FOptions.CreateMainWindow ? FOptions.CreateMainWindow() : CreateMainWindowStub();
    FMainWindow = main;
    // Registered before show(), so code that runs while the window appears can already find it
    // through GetMainForm.
    SetMainForm(main);
    // The window's drawing buffer is faulted in on a worker while show() lays the window out.
    FBufferPrefault = StartDrawingBufferPrefault(main);
    main->show();
    // Five steps match the gauge maximum of 5, so the bar ends full; without a splash they do
    // nothing.
    for (int step = 0; step < 5; ++step)
        AdvanceSplash(QString());
    if (TfmBaseSplash* splash = SplashWindow()) {
        // Stays above the main window until the main window frees it.
        splash->raise();
        // With main as the context, the timer is dropped if the window is destroyed first; the
        // destructor then frees the splash.
        QTimer::singleShot(FOptions.SplashHoldMs, main, [] { FreeSplash(); });
    }
    return true;
}

int TStartUp::Run()
{
    try {
        if (!Start())
            return 0;
        return QApplication::exec();
    } catch (const std::exception& e) {
        // The splash stays on top of other windows and could cover the error message, so it goes
        // first.
        FreeSplash();
        ShowErrorText(QString::fromUtf8(e.what()));
        return 1;
    }
}

} // namespace harlock
