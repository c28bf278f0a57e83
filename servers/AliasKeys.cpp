/*
 * Keeps per-alias registry data and database registrations in step when an alias or a host
 * changes. FollowHostRegistration updates the databases of a changed host and, where the alias
 * names the old host, has MoveAliasKeys carry the keys to the new alias. Each key is moved by
 * copying its tree to the new path and then deleting the source, inside a TRegistryUpdate that is
 * committed at the end.
 */
#include "servers/AliasKeys.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "shell/CommonFunx.h"

namespace harlock {

namespace {

// Paths are kept without the leading backslash so they can be joined; it is added just before a
// registry call.
QString Absolute(const QString& path) { return QLatin1Char('\\') + path; }

// Values and sub-key names are collected first, because the same registry object must close the
// source before it opens the destination. Raw data is copied with its type, so no value is
// converted. Sub-keys follow by recursion: A\x to A\y also takes A\x\s to A\y\s.
void CopyRegistryKey(TRegistry& registry, const QString& from, const QString& to)
{
    if (!registry.OpenKeyReadOnly(Absolute(from)))
        return;
    struct TValue {
        QString Name;
        uint32_t Type = 0;
        QByteArray Data;
    };
    QList<TValue> values;
    for (const QString& name : registry.GetValueNames()) {
        TValue value;
        value.Name = name;
        value.Data = registry.ReadRawData(name, &value.Type);
        values << value;
    }
    const QStringList keys = registry.GetKeyNames();
    registry.CloseKey();
    if (!registry.OpenKey(Absolute(to), true))
        throw ERegistryException(QStringLiteral("Cannot create key: %1").arg(to));
    for (const TValue& value : values)
        registry.WriteRawData(value.Name, value.Type, value.Data);
    registry.CloseKey();
    for (const QString& key : keys)
        CopyRegistryKey(registry, from + QLatin1Char('\\') + key, to + QLatin1Char('\\') + key);
}

} // namespace

// The order is fixed, as MoveAliasKeys pairs old and new keys by index. No server or an empty
// alias gives an empty list.
QStringList AliasKeys(const QString& alias)
{
    TBaseServer* server = GetBaseServer();
    if (!server || alias.isEmpty())
        return {};
    const QString name = EncodeRegistryKeyName(alias);
    return {server->GetProjectsKey() + QLatin1Char('\\') + name,
            server->GetFavoritesKey() + QLatin1Char('\\') + name,
            server->GetDBFormsKey() + QLatin1Char('\\') + name};
}

bool MoveRegistryKey(TRegistry& registry, const QString& from, const QString& to)
{
    registry.CloseKey();
    // Registry key names ignore case, so paths differing only in case are one key; going on would
    // delete it as the destination before it was copied.
    if (from.compare(to, Qt::CaseInsensitive) == 0 || !registry.KeyExists(Absolute(from)))
        return false;
    TRegistryUpdate update(registry);
    // The old destination goes first so that its values do not mix with the copied ones.
    if (registry.KeyExists(Absolute(to)))
        registry.DeleteKey(Absolute(to));
    CopyRegistryKey(registry, from, to);
    registry.DeleteKey(Absolute(from));
    update.Commit();
    return true;
}

void MoveAliasKeys(const QString& oldAlias, const QString& newAlias)
{
    const QStringList from = AliasKeys(oldAlias);
    const QStringList to = AliasKeys(newAlias);
    // An empty new alias yields no target keys, so the size check stops the move.
    if (from.isEmpty() || to.size() != from.size() || oldAlias == newAlias)
        return;
    TRegistry registry;
    TRegistryUpdate update(registry);
    // The result is ignored on purpose of the loop: a key that does not exist is passed over and
    // the others still move.
    for (qsizetype i = 0; i < from.size(); ++i)
        MoveRegistryKey(registry, from[i], to[i]);
    update.Commit();
}

// The host already carries its new registration, so the caller must have saved the old name, port
// and tunnel kind beforehand.
QList<TManagerDatabase*> FollowHostRegistration(TMetaDatabases* databases, const QByteArray& oldName,
                                                const QByteArray& oldPort, int32_t oldTunnel,
                                                const TMetaHost* host)
{
    QList<TManagerDatabase*> changed;
    if (!databases || !host)
        return changed;
    const QByteArray newName = host->GetName();
    const QByteArray newPort = host->GetPort();
    const int32_t newTunnel = int32_t(host->GetConnectionType());
    if (newName == oldName && newPort == oldPort && newTunnel == oldTunnel)
        return changed;
    const QString oldPart = QStringLiteral(" on ") +
                            FormatHostName(QString::fromUtf8(oldName), QString::fromUtf8(oldPort), oldTunnel);
    const QString newPart = QStringLiteral(" on ") +
                            FormatHostName(QString::fromUtf8(newName), QString::fromUtf8(newPort), newTunnel);
    for (int32_t i = 0; i < databases->Count(); ++i) {
        auto* database = qobject_cast<TManagerDatabase*>(databases->GetItem(i));
        // The host name is compared without case, port and tunnel kind exactly; all three must
        // match.
        if (!database || database->GetHost().compare(oldName, Qt::CaseInsensitive) != 0 ||
            database->GetPort() != oldPort || int32_t(database->DBConnectionType) != oldTunnel)
            continue;
        database->SetHost(newName);
        database->SetPort(newPort);
        database->DBConnectionType = TDBConnectionType(newTunnel);
        const QString alias = QString::fromUtf8(database->GetAlias());
        const qsizetype at = alias.indexOf(oldPart);
        if (at >= 0) {
            // Text after the old host part is dropped. With " on srv1" becoming " on srv2", "Sales
            // on srv1 (test)" turns into "Sales on srv2".
            const QString renamed = alias.left(at) + newPart;
            TMetaDatabase* holder = databases->FindByAlias(renamed.toUtf8(), false);
            // If another database holds the new alias, this one keeps its alias and keys but still
            // counts as changed.
            if (!holder || holder == database) {
                MoveAliasKeys(alias, renamed);
                database->SetAlias(renamed.toUtf8());
            }
        }
        changed << database;
    }
    return changed;
}

} // namespace harlock
