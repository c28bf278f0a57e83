#pragma once

// The program's start-up state for a bench that opens windows: a private registry file, the
// server kind with its class factory installed, and the settings.
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"

#include <QTemporaryDir>

namespace harlock::bench {

class TBenchProgram {
public:
    TBenchProgram() : FInstaller(&FServer, &FFactory) { CreateAppSettings(); }
    const QTemporaryDir& Dir() const { return FDir; }
    TIFServer& Server() { return FServer; }

private:
    struct TPrivateRegistry {
        explicit TPrivateRegistry(const QTemporaryDir& dir)
        {
            qputenv("HARLOCK_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        }
    };
    QTemporaryDir FDir;
    TPrivateRegistry FRegistry{FDir};
    TIFServer FServer;
    TIBClassFactory FFactory;
    TServerKindInstaller FInstaller;
};

} // namespace harlock::bench
