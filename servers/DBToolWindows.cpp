/*
 * Reopens the windows a database had open and prunes registry keys of objects that no longer
 * exist. Both jobs walk the same tree: the server's forms key, then the encoded alias, then a
 * subkey for each kind, then a key for each object. One TRegistry object is used for a whole walk,
 * so each key is closed before the next is opened. Opening objects and reports goes through hooks
 * that another part of the program installs.
 */
#include "servers/DBToolWindows.h"

#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "platform/Registry.h"
#include "servers/IFServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"

#include <QStandardPaths>

#include <utility>

namespace harlock {

namespace {

// Gives nullptr when the current server is of another kind; callers then do nothing.
const TIFServer* IFServer() { return dynamic_cast<const TIFServer*>(GetServerKind()); }

// The alias as the windows name their keys: encoded, as an alias may hold "#" and "\".
QString AliasOf(TMetaDatabase* database)
{
    return EncodeRegistryKeyName(QString::fromUtf8(database->GetAlias()));
}

// The model classes with window keys of their own, in pruning order.
const std::pair<const QMetaObject*, const char*>* KindKeyPaths(size_t& count)
{
    static const std::pair<const QMetaObject*, const char*> paths[] = {
        {&TIFTable::staticMetaObject, "\\Tables"},
        {&TIFView::staticMetaObject, "\\Views"},
        {&TIFProcedure::staticMetaObject, "\\Procedures"},
        {&TIFTrigger::staticMetaObject, "\\Triggers"},
        {&TIFGenerator::staticMetaObject, "\\Generators"},
        {&TIFException::staticMetaObject, "\\Exceptions"},
        {&TIFUDF::staticMetaObject, "\\UDFs"},
        {&TIFDomain::staticMetaObject, "\\Domains"},
        {&TIFIndex::staticMetaObject, "\\Indices"},
        {&TIFBlobFilter::staticMetaObject, "\\BlobFilters"},
        {&TIFFunction::staticMetaObject, "\\Functions"},
        {&TIFDBTrigger::staticMetaObject, "\\DBTriggers"},
    };
    // The table is static, so the returned pointer stays valid after the call.
    count = std::size(paths);
    return paths;
}

// Reads the flag that marks a window for reopening. A missing key, a missing value and a value
// that cannot be read all count as not active. Once opened, the key is closed on each of these
// paths, leaving the registry object free for the caller.
bool IsActiveKey(TRegistry& registry, const QString& key)
{
    if (!registry.OpenKeyReadOnly(key))
        return false;
    bool active = false;
    try {
        active = registry.ValueExists(QStringLiteral("IsActive")) &&
                 registry.ReadBool(QStringLiteral("IsActive"));
    } catch (const std::exception&) {
        active = false;
    }
    registry.CloseKey();
    return active;
}

} // namespace

TDBToolWindowHooks& DBToolWindowHooks()
{
    // Created on first use and returned by reference, so hooks can be installed during start-up
    // whatever the order of static initialisation.
    static TDBToolWindowHooks hooks;
    return hooks;
}

// The result is relative to the forms key: alias key SALES and TIFTable give SALES\Tables. Classes
// are compared by exact meta-object, so a derived class finds nothing and gets an empty string.
QString GetObjectKindKeyPath(TMetaDatabase* database, const QMetaObject* cls)
{
    if (!database || !cls)
        return {};
    size_t count = 0;
    const auto* paths = KindKeyPaths(count);
    for (size_t i = 0; i < count; ++i)
        if (paths[i].first == cls)
            return AliasOf(database) + QLatin1String(paths[i].second);
    return {};
}

// Despite its name, this opens windows: it reads the stored keys and writes none itself.
// RestoreDesktop calls it.
void SaveDatabaseTools(TMetaDatabase* database)
{
    const TIFServer* server = IFServer();
    if (!database || !server)
        return;
    TRegistry registry;
    const QString base = server->GetDBFormsKey() + QLatin1Char('\\') + AliasOf(database);
    // The order of this list is the order in which the windows are opened.
    static const int32_t groups[] = {31, 51, 8, 9, 48, 38, 39, 77, 42, 2, 30, 87, 1, 20, 12, 10};
    for (int32_t group : groups) {
        // These three groups have one window per database, with the flag directly on a key under
        // DBTools. The other groups hold one subkey per object.
        const bool tool = group == ogSQLEditor || group == ogSQLBuilder || group == ogVisualDD;
        const QString key = base + (tool ? QStringLiteral("\\DBTools\\") : QStringLiteral("\\")) +
                            server->GetToolSubKey(group);
        if (tool) {
            if (!IsActiveKey(registry, key))
                continue;
            // The numbers agree with the tool codes in ClassFactory.h: 3 SQL editor, 2 query
            // builder, 6 visual designer.
            const int32_t toolType = group == ogSQLEditor ? 3 : group == ogSQLBuilder ? 2 : 6;
            // A tool that fails to open must not keep the remaining groups from being restored.
            try {
                OpenDBDependWindow(toolType, 1, database, false, true);
            } catch (const std::exception&) {
            }
            continue;
        }
        if (!registry.OpenKeyReadOnly(key))
            continue;
        // The names are copied out and the key closed first, as the loop opens other keys with the
        // same registry object.
        const QStringList names = registry.GetKeyNames();
        registry.CloseKey();
        for (const QString& keyName : names) {
            const QString objectKey = key + QLatin1Char('\\') + keyName;
            const QString name = DecodeRegistryKeyName(keyName);
            if (!IsActiveKey(registry, objectKey))
                continue;
            try {
                if (group == ogReports) {
                    if (!registry.OpenKeyReadOnly(objectKey))
                        continue;
                    const bool typed = registry.ValueExists(QStringLiteral("ReportType"));
                    const int32_t type =
                        typed ? QString::fromUtf8(registry.ReadString(QStringLiteral("ReportType")))
                                    .toInt()
                              : 0;
                    registry.CloseKey();
                    // The last two characters of the key name are not passed on: a name of ten
                    // characters reaches the hook as its first eight. Reports without a stored
                    // type are skipped.
                    if (typed && DBToolWindowHooks().OpenReport)
                        DBToolWindowHooks().OpenReport(name.left(name.size() - 2), type, database);
                } else if (DBToolWindowHooks().EditObject) {
                    DBToolWindowHooks().EditObject(group, name, database);
                }
            } catch (const std::exception&) {
                // The next window is opened all the same.
            }
        }
    }
}

void RefreshDatabaseKinds(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    const TIFServer* server = IFServer();
    // Existence can only be judged against a live connection; without one, no key is touched.
    if (!db || !server || !db->GetConnected())
        return;
    TRegistry registry;
    const QString forms = server->GetDBFormsKey();
    static const QMetaObject* const order[] = {
        &TIFTable::staticMetaObject,     &TIFView::staticMetaObject,
        &TIFProcedure::staticMetaObject, &TIFTrigger::staticMetaObject,
        &TIFGenerator::staticMetaObject, &TIFException::staticMetaObject,
        &TIFUDF::staticMetaObject,       &TIFDomain::staticMetaObject,
        &TIFIndex::staticMetaObject,     &TIFBlobFilter::staticMetaObject,
    };
    for (const QMetaObject* cls : order) {
        const QString path = GetObjectKindKeyPath(db, cls);
        if (path.isEmpty())
            continue;
        const QString key = forms + QLatin1Char('\\') + path;
        if (!registry.OpenKey(key, false))
            continue;
        const QStringList names = registry.GetKeyNames();
        registry.CloseKey();
        const int32_t nodeKind = server->GetClassNodeKind(cls);
        for (const QString& name : names) {
            const QString objectName = BuildExplorerName(db, DecodeRegistryKeyName(name), nodeKind);
            // For indices the database is not asked and exists is false, so their keys are dropped
            // on each run.
            const bool exists = cls != &TIFIndex::staticMetaObject &&
                                db->ObjectExists(cls, objectName.toUtf8());
            // Deletes by the encoded name as read from the registry; the decoded one could address
            // a different key.
            if (!exists)
                registry.DeleteKey(key + QLatin1Char('\\') + name);
        }
        // Opened again to see what is left after the deletions; a kind without subkeys loses its
        // own key too.
        if (registry.OpenKey(key, false)) {
            const bool empty = !registry.HasSubKeys();
            registry.CloseKey();
            if (empty)
                registry.DeleteKey(key);
        }
    }
    const QString alias = AliasOf(db);
    const QString aliasKey = forms + QLatin1Char('\\') + alias;
    // With an empty alias the path would end at the forms key shared by all databases, so that
    // case is left out. Other subkeys, such as DBTools, keep the alias key alive.
    if (!alias.isEmpty() && registry.OpenKey(aliasKey, false)) {
        const bool empty = !registry.HasSubKeys();
        registry.CloseKey();
        if (empty)
            registry.DeleteKey(aliasKey);
    }
}

// Builds the path only and creates no folder. Product and name are joined without a separator:
// documents folder /home/u/Documents, product "Prod" and name "Scripts" give
// /home/u/Documents/ProdScripts/.
QString GetUserDataFolder(const QString& name)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    if (documents.endsWith(QLatin1Char('/')))
        documents.chop(1);
    const IServerKind* kind = GetServerKind();
    const QString product = kind ? kind->GetProductFolderName() : QString();
    return documents + QLatin1Char('/') + ReplaceInvalidFileChars(product) +
           ReplaceInvalidFileChars(name) + QLatin1Char('/');
}

} // namespace harlock

namespace harlock {

// SaveDatabaseTools builds its keys from these names. "Exceptions" and "BlobFilters" must match
// the paths in KindKeyPaths, or pruning and restoring would work on different keys.
QString TIFServer::GetToolSubKey(int32_t group) const
{
    switch (group) {
    case ogExceptions:
        return QStringLiteral("Exceptions");
    case ogBlobFilters:
        return QStringLiteral("BlobFilters");
    case ogIBMessageEditor:
        return QStringLiteral("IBMessageEditor");
    case ogJournals:
        return QStringLiteral("Journals");
    default:
        return TBaseServer::GetToolSubKey(group);
    }
}

void TIFServer::RestoreDesktop(TMetaDatabase* database) const { SaveDatabaseTools(database); }

} // namespace harlock
