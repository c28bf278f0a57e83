#pragma once

// What the program installs at start-up: the control layer, the server kind, the hooks,
// creators and factories that connect the libraries, and their removal. `main` and the
// scripted walk of the program use the same wiring.

#include "shell/StartUp.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace harlock {

class TServerKindStartup;
class TQuitSignals;

// Installs everything on construction and removes it again on destruction; one at a time,
// made after the QApplication.
class TProgramWiring {
public:
    TProgramWiring();
    ~TProgramWiring();
    TProgramWiring(const TProgramWiring&) = delete;
    TProgramWiring& operator=(const TProgramWiring&) = delete;

    TServerKindStartup* ServerKind() const { return FServerKind.get(); }

private:
    std::unique_ptr<TServerKindStartup> FServerKind;
};

// The end of the program: SIGTERM, SIGHUP and SIGINT start the quit a user would start,
// with the questions answered without a user; from the moment the quit is
// decided the windows hide, every running statement is cancelled and the process
// gets a bound, after which the attachments are dropped and it ends with 0.
class TProgramQuit {
public:
    static constexpr int BoundMs = 1500;

    TProgramQuit();
    ~TProgramQuit();
    TProgramQuit(const TProgramQuit&) = delete;
    TProgramQuit& operator=(const TProgramQuit&) = delete;

    // After the event loop: waits (within the bound) for the workers before what
    // they use is destroyed; a worker that still runs at the bound ends the process.
    static void AwaitWorkers(int exitCode);

private:
    std::unique_ptr<TQuitSignals> FSignals;
    std::unique_ptr<QObject> FContext;
};

// The start-up options of the program: its main window and the command-line parameters.
TStartUpOptions ProgramStartUpOptions(const QStringList& parameters);

} // namespace harlock
