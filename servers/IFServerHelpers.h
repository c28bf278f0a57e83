#pragma once

// Free routines of the InterBase/Firebird server kind that the registration windows share:
// the registered databases, the alias of a new registration and the database-file browse
// dialog.

#include <QList>
#include <QString>

#include <cstdint>

class QWidget;

namespace harlock {

class TIFDatabase;
class TIFHost;
class TMetaDatabase;
class TMetaDatabases;

// The registered InterBase/Firebird databases (the global repository's).
QList<TMetaDatabase*> RegisteredIFDatabases();
// Those of them that are connected.
QList<TMetaDatabase*> ConnectedIFDatabases();
// Saves the registrations: through the global data module when there is one, else the
// repository itself.
void SaveRegistrations();

// The path without the "/" and "\" it ends in; a lone "/" or "\" stays.
QString WithoutTrailingSeparators(QString path);

// The text after the last "\", "/" or ":", without its extension.
void ExtractFileTitle(const QString& path, QString& title);
QString ExtractFileTitle(const QString& path);

// The alias of a new registration: the file's title, " on " and the host text. The title
// is shortened to 31 characters less the host name's length (numbered "employee1",
// "employee2", … when shortened or when the alias is registered). registered: the
// databases to keep clear of (the global data module's when nullptr).
void MakeIFDatabaseAlias(const QString& fileName, const QString& host, const QString& port,
                         int32_t tunnelKind, QString& alias,
                         const TMetaDatabases* registered = nullptr);

// The open dialog for database files on the given name; on OK the chosen file replaces it.
bool BrowseDatabaseFile(QString& fileName, QWidget* parent = nullptr);

// The filter of database file dialogs, localized.
QString DatabaseFilesFilter();

// The data and explorer defaults of the program's settings for a new registration.
void ApplyNewDatabaseSettings(TIFDatabase* database);
// The registered host of that name (any case) in the global repository; nullptr when none.
TIFHost* FindRegisteredHostByName(const QString& name);

// Most-recently-used list names under the server kind's MRU key.
QString MRUListKey(const QString& listName);
QStringList LoadMRUList(const QString& listName);
// Puts item (when not empty) at the top of the list and rewrites the key (at most 14).
void SaveMRUList(const QString& listName, QStringList& list, const QString& item);

} // namespace harlock

namespace harlock {
// A "Caption|*.a;*.b|…" filter as a file dialog's "Caption (*.a *.b);;…".
QString QtFileFilter(const QString& filter);
} // namespace harlock
