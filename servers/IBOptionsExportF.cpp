/*
 * Exports each chosen database as registry keys. When the wizard lists databases, DescribeDatabase
 * records the index of the registered host in the entry; the export thread later reads that index
 * to decide which host key goes along. The creator functions at the end register this wizard under
 * kSaveSettings, or take it out again.
 */
#include "servers/IBOptionsExportF.h"

#include "servers/BaseServer.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/CommonFunx.h"

#include <QLineEdit>

namespace harlock {

void TIBOptionsExportThread::ExportDatabase(const TOptionsExportDatabase* database, int)
{
    if (!database)
        return;
    const TOptionsExportChoice& c = Choice();
    // A negative HostIndex writes no host key. Databases 3 and 5 on host 1 write Hosts\Item1 once,
    // then Databases\Item3 and Databases\Item5. PrepareRun empties the set so the next run writes
    // its hosts again.
    if (database->HostIndex >= 0 && !FWrittenHosts.contains(database->HostIndex)) {
        WriteKey(c.RepositoryKey + QStringLiteral("\\Hosts\\Item%1").arg(database->HostIndex),
                 true);
        FWrittenHosts.insert(database->HostIndex);
    }
    WriteKey(c.RepositoryKey + QStringLiteral("\\Databases\\Item%1").arg(database->Index), true);
    if (c.FavoriteObjects)
        WriteKey(c.ProductBranch + QStringLiteral("\\Projects\\") +
                     EncodeRegistryKeyName(database->Alias),
                 true);
}

TfmIBOptionsExport::TfmIBOptionsExport(QWidget* parent) : TfmOptionsExport(parent)
{
    setObjectName(QStringLiteral("fmIBOptionsExport"));
}

QString TfmIBOptionsExport::GetFavoritesKey() const
{
    // Another server kind fails the cast and gives an empty key.
    auto* server = dynamic_cast<TBaseServer*>(GetServerKind());
    return server ? server->GetFavoritesKey() : QString();
}

void TfmIBOptionsExport::DescribeDatabase(TMetaDatabase* database,
                                          TOptionsExportDatabase& entry) const
{
    // The base fills the entry first; HostIndex is then set only when the database has a
    // registered host.
    TfmOptionsExport::DescribeDatabase(database, entry);
    if (auto* ifDatabase = qobject_cast<TIFDatabase*>(database))
        if (TIFHost* host = ifDatabase->GetRegisteredHost())
            entry.HostIndex = host->Index();
}

TOptionsExportThread* TfmIBOptionsExport::CreateExportThread(TOptionsExportChoice choice)
{
    return new TIBOptionsExportThread(this, ProgressFrame, std::move(choice));
}

void InstallOptionsExportCreator()
{
    // The caller owns what it gets (a caller that exec()s the wizard deletes it afterwards);
    // ShowSettingsExportWizard makes it free itself on close.
    RegisterFormCreator(creators::kSaveSettings, [](TOwnerRequest&) -> QObject* {
        auto* wizard = CreateForm<TfmIBOptionsExport>();
        wizard->setAttribute(Qt::WA_DeleteOnClose, false);
        return wizard;
    });
}

void RemoveOptionsExportCreator()
{
    UnregisterFormCreator(creators::kSaveSettings);
}

} // namespace harlock
