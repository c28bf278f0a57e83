#pragma once

// The start-up routine: settings, single instance with the script hand-over, the data
// modules, the first-run steps, the splash window and the main window.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include <QWidget>

class QThread;

namespace harlock {

class TdmGlobal;
class TdmImages;
class TOpenScriptServer;

// The first parameter that names a script: its extension, in upper case, contains "SQL".
QString FindScriptParameter(const QStringList& parameters);

// What a second start hands to the first copy: "open" with the full path, or "activate".
QString InstanceMessage(const QStringList& parameters);

// The single-instance guard: the first copy listens under the program's base name; a
// later one hands its message over. Checked under a mutex of that name, so that of two
// starts at the same moment one is first.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    enum TResult { siFirst, siHandedOver, siFailed };

    explicit TSingleInstance(const QString& baseName, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // activate false (several copies allowed): never hands over, only listens when it can.
    TResult Check(bool activate, const QStringList& parameters);
    bool IsListening() const;

    // The running copy's side; the defaults raise the main window and its modal dialog and
    // pass a script to OpenScriptHook().
    std::function<void()> OnActivate;
    std::function<void(const QString& fileName)> OnOpenScript;

private:
    void Received(const QString& message);

    QString FBaseName;
    TOpenScriptServer* FServer = nullptr;
};

// Opens a handed-over script (the script window's library installs it).
std::function<void(const QString& fileName)>& OpenScriptHook();
// Raises the main window and the active modal dialog of this copy.
void ActivateRunningCopy();

// The title of the application and of the main window stub.
QString ApplicationTitle();

struct TStartUpOptions {
    // The command-line parameters, without the program.
    QStringList Parameters;
    // Makes the main window; the default is a plain top-level window "fmMain".
    std::function<QWidget*()> CreateMainWindow;
    int SplashCloseDelay = 20000;
    // How long the splash stays once the main window is up (the main window frees it).
    int SplashHoldMs = 1200;
};

class TStartUp {
public:
    explicit TStartUp(TStartUpOptions options);
    ~TStartUp();

    // Steps 2 to 10 up to the shown main window. False when a running copy took over
    // (the process then ends with 0).
    bool Start();
    // Start, then the event loop until the main window closes; an escaping exception is
    // shown in the error box and gives 1.
    int Run();

    TdmGlobal* Global() const { return FGlobal.get(); }
    TdmImages* Images() const { return FImages.get(); }
    QWidget* MainWindow() const { return FMainWindow.data(); }
    TSingleInstance* Instance() const { return FInstance.get(); }

private:
    TStartUpOptions FOptions;
    std::unique_ptr<TSingleInstance> FInstance;
    std::unique_ptr<TdmGlobal> FGlobal;
    std::unique_ptr<TdmImages> FImages;
    QPointer<QWidget> FMainWindow;
    std::unique_ptr<QThread> FImageFormats;
    std::unique_ptr<QThread> FBufferPrefault;
    std::unique_ptr<QThread> FIconCache;
};

// The plain main window used until the real one exists.
QWidget* CreateMainWindowStub();

} // namespace harlock
