#pragma once

// What the program installs at start-up: the control layer, the server kind, the hooks,
// creators and factories that connect the libraries, and their removal. `main` and the
// scripted walk of the program use the same wiring.

#include "shell/StartUp.h"

#include <QStringList>

#include <memory>

namespace harlock {

class TServerKindStartup;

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

// The start-up options of the program: its main window and the command-line parameters.
TStartUpOptions ProgramStartUpOptions(const QStringList& parameters);

} // namespace harlock
