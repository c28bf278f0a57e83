#include "servers/ServerStartup.h"

#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFErrors.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/ScriptDestinationFm.h"

namespace harlock {

TCharsetType DatabaseDefaultCharsetType(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return ctUndefined;
    if (db->GetConnected())
        if (const int charset = QueryDefaultCharset(db); charset != ibcsNONE)
            return IBCharsetToCharsetType(TIBCharset(charset));
    // Without a character set of their own (NONE, OCTETS) texts are written as UTF-8, which
    // every script reader takes: no 16-bit text without a byte-order mark.
    const TCharsetType connection =
        IBCharsetToCharsetType(IBCharsetFromName(QString::fromUtf8(db->GetCharSet())));
    return connection == ctUndefined ? ctUtf8 : connection;
}

TServerKindStartup::TServerKindStartup()
{
    InstallIFModelHooks();
    TIFServer::SetShuttingDown(false);
    FServer = std::make_unique<TIFServer>();
    SetServerKind(FServer.get());
    FFactory = std::make_unique<TIBClassFactory>();
    SetClassFactory(FFactory.get());
    TScriptDestinationFrame::DatabaseCharsetHook() = DatabaseDefaultCharsetType;
    // Reading them is the start-up routine's step (or LoadRepository's without one).
    CreateAppSettings();
}

TServerKindStartup::~TServerKindStartup()
{
    TIFServer::SetShuttingDown(true);
    if (FRepository) {
        TIFHosts* hosts = FRepository->GetIFHosts();
        for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
            hosts->GetItem(i)->WaitForPing();
    }
    FRepository.reset();
    FreeAppSettings();
    TScriptDestinationFrame::DatabaseCharsetHook() = nullptr;
    SetServerKind(nullptr);
    FServer.reset();
    SetClassFactory(nullptr);
    FFactory.reset();
    RemoveIFModelHooks();
    TIFServer::SetShuttingDown(false);
}

bool TServerKindStartup::LoadRepository(const QString& registryKey)
{
    // New registrations take their defaults from the settings.
    GetAppSettings()->Load();
    FRepository.reset(static_cast<TIFRepository*>(FServer->CreateRepository(nullptr)));
    QString key = registryKey.isEmpty() ? FServer->GetRepositoryKey() : registryKey;
    FRepository->SetRegistryKey(key);
    FServer->SetupRepository(FRepository.get());
    if (!FRepository->Load())
        return false;
    FServer->AfterRepositoryLoaded(FRepository.get());
    return true;
}

} // namespace harlock
