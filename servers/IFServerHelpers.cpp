/*
 * Narrows the registered databases to the InterBase/Firebird ones, builds aliases and dialog
 * filters, and keeps most-recently-used lists in the registry. The routines hold no state of their
 * own: they ask the global data module, the server objects and the program settings, and accept a
 * null from those getters. The alias builder relies on the file-title routine and the browse
 * dialog on the filter converter. Loading and saving a list share one key builder, so both work on
 * the same registry key.
 */
#include "servers/IFServerHelpers.h"

#include "servers/BaseServer.h"
#include "servers/DBPlacementFm.h"
#include "servers/IFServer.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"

#include <QFileDialog>
#include <QFileInfo>

namespace harlock {

QList<TMetaDatabase*> RegisteredIFDatabases()
{
    // The cast yields null for databases of another class, which drops them; the order of the full
    // list is kept.
    QList<TMetaDatabase*> list;
    for (TMetaDatabase* database : AllRegisteredDatabases())
        if (qobject_cast<TIFDatabase*>(database))
            list.append(database);
    return list;
}

QList<TMetaDatabase*> ConnectedIFDatabases()
{
    QList<TMetaDatabase*> databases;
    for (TMetaDatabase* database : RegisteredIFDatabases())
        if (database->GetConnected())
            databases << database;
    return databases;
}

void SaveRegistrations()
{
    // With neither a data module nor a repository, nothing is saved and no error is raised.
    if (dmGlobal())
        dmGlobal()->SaveRepository();
    else if (TIFRepository* repository = TIFServer::Repository())
        repository->Save();
}

QString WithoutTrailingSeparators(QString path)
{
    // The size test also ends the loop for an empty path. For example, "/data/db//" becomes
    // "/data/db".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

void ExtractFileTitle(const QString& path, QString& title)
{
    // Starting at -1 makes a name without separators come out whole, because the cut then begins
    // at 0. In "C:\data\employee.fdb" the last backslash lies beyond the colon, which leaves
    // "employee.fdb".
    qsizetype start = -1;
    for (QChar c : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        start = std::max(start, path.lastIndexOf(c));
    title = path.mid(start + 1);
    // Only the last dot counts, so "sales.2020.fdb" gives "sales.2020".
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
}

QString ExtractFileTitle(const QString& path)
{
    QString title;
    ExtractFileTitle(path, title);
    return title;
}

void MakeIFDatabaseAlias(const QString& fileName, const QString& host, const QString& port,
                         int32_t tunnelKind, QString& alias, const TMetaDatabases* registered)
{
    if (!registered && dmGlobal())
        registered = dmGlobal()->GetDatabases();
    const QString base = ExtractFileTitle(fileName);
    const QString suffix = QStringLiteral(" on ") + FormatHostName(host, port, tunnelKind);
    // A host name of 27 characters or more leaves no room for a numbered title: the
    // length rule is dropped then, or the numbering would never end.
    int limit = 31 - int(host.size());
    const bool limited = limit >= 5;
    // Compares the complete alias, suffix included, so a title stays free for a different host
    // text. Without a collection no alias counts as taken.
    auto taken = [registered](const QString& text) {
        return registered && registered->IndexOfAlias(text.toUtf8(), false) >= 0;
    };
    // Each round rebuilds the candidate from the base, so numbers replace one another instead of
    // piling up. With a host name of 20 characters the limit is 11: "accounting2024" becomes
    // "accounting1", then "accounting2" if that alias is taken. From 10 on, one more character of
    // the title makes way for the second digit.
    QString candidate = base;
    int number = 1;
    while ((limited && candidate.size() > limit) || taken(candidate + suffix)) {
        const int digits = number < 10 ? 1 : number < 100 ? 2 : number < 1000 ? 3 : 4;
        candidate = (limited ? base.left(limit - digits) : base) + QString::number(number);
        ++number;
    }
    alias = candidate + suffix;
}

QString DatabaseFilesFilter()
{
    return LocalizeString(
        QStringLiteral("sIBFBFiles"),
        QStringLiteral("IB/FB Database files (*.gdb;*.ib;*.fdb)|*.gdb;*.ib;*.fdb|All files (*.*)|*.*"));
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Captions and patterns alternate, so the loop takes them in pairs and ignores a last caption
    // without a pattern.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Patterns already in the caption are replaced, not repeated: "All files (*.*)" with "*.*"
        // stays "All files (*.*)".
        if (!caption.contains(QLatin1Char('(')))
            caption += QStringLiteral(" (") + patterns + QLatin1Char(')');
        else
            caption = caption.left(caption.indexOf(QLatin1Char('('))).trimmed() +
                      QStringLiteral(" (") + patterns + QLatin1Char(')');
        result << caption;
    }
    return result.join(QStringLiteral(";;"));
}

bool BrowseDatabaseFile(QString& fileName, QWidget* parent)
{
    QFileDialog dialog(parent, LocalizeString(QStringLiteral("sBrowse"), QStringLiteral("Browse")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFileFilter(DatabaseFilesFilter()));
    dialog.setDefaultSuffix(QStringLiteral("fdb"));
    const QFileInfo info(fileName);
    if (!fileName.isEmpty()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // The caller's name is overwritten only after this test, so a cancelled dialog leaves it as it
    // was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

QString MRUListKey(const QString& listName)
{
    IServerKind* kind = GetServerKind();
    return (kind ? kind->GetMRUKey() : QStringLiteral("Software\\Tolv\\MRU")) +
           QLatin1Char('\\') + listName;
}

QStringList LoadMRUList(const QString& listName)
{
    QStringList list;
    LoadHistoryFromRegistry(list, MRUListKey(listName));
    return list;
}

void SaveMRUList(const QString& listName, QStringList& list, const QString& item)
{
    SaveHistoryToRegistry(list, item, MRUListKey(listName), QString(), 14);
}

void ApplyNewDatabaseSettings(TIFDatabase* database)
{
    // The server's defaults go in first, so the program settings below win wherever both set the
    // same field. The database must not be null.
    if (TBaseServer* server = GetBaseServer())
        server->FillNewDatabaseDefaults(database);
    if (TIBAppSettings* settings = GetAppSettings()) {
        if (TIBGridOptions* grid = settings->GetGridOptions()) {
            database->StoreResult = grid->GetStoreResult();
            database->SortByPrimaryKey = grid->SortByPrimaryKey;
        }
        if (TIBDBExplorerOptions* explorer = settings->GetDBExplorerOptions())
            database->DetectErroneousObjects = explorer->DetectErroneousObjects;
    }
}

TIFHost* FindRegisteredHostByName(const QString& name)
{
    TIFHosts* hosts = RegisteredHosts();
    TIFHost* found = nullptr;
    // The search does not stop at a match: if several names differ only in case, the last one is
    // returned. An empty name or a missing collection gives nullptr.
    for (int32_t i = 0; hosts && !name.isEmpty() && i < hosts->Count(); ++i)
        if (QString::fromUtf8(hosts->GetItem(i)->GetName()).compare(name, Qt::CaseInsensitive) == 0)
            found = hosts->GetItem(i);
    return found;
}

} // namespace harlock
