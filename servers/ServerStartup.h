#pragma once

#include "foundation/charsets/Charsets.h"

#include <QString>

#include <memory>

class QObject;

namespace harlock {

class TIBClassFactory;
class TIFRepository;
class TIFServer;
class TMetaDatabase;

// "Database default" of a script file: a connected database's default character set, else
// (or when it cannot be read) its connection character set, UTF-8 where that is NONE;
// nothing connects for it.
TCharsetType DatabaseDefaultCharsetType(TMetaDatabase* database);

// The start-up and shutdown order of the server kind: the model's hooks, the
// server object, the class factory and the application settings (read from
// the product branch by the program's start-up routine, or by LoadRepository);
// then the repository, made, wired, read and completed through the server object. The destructor frees in reverse: no ping starts
// any more, the repository goes, then the settings, the server object (the
// global is cleared first) and the class factory.
class TServerKindStartup {
public:
    TServerKindStartup();
    ~TServerKindStartup();
    TServerKindStartup(const TServerKindStartup&) = delete;
    TServerKindStartup& operator=(const TServerKindStartup&) = delete;

    // Reads the settings, then makes and reads the repository below the registry
    // key (the server object's repository key when empty); false when the read
    // failed.
    bool LoadRepository(const QString& registryKey = {});

    TIFServer* Server() const { return FServer.get(); }
    TIBClassFactory* Factory() const { return FFactory.get(); }
    TIFRepository* Repository() const { return FRepository.get(); }

private:
    std::unique_ptr<TIFServer> FServer;
    std::unique_ptr<TIBClassFactory> FFactory;
    std::unique_ptr<TIFRepository> FRepository;
};

} // namespace harlock
