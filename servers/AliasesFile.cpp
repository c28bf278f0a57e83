/*
 * Reads and edits the alias file of a Firebird server, where a line such as "emp = /db/emp.fdb"
 * gives a database path a short name. An edit loads the whole file into a line list, changes one
 * line and saves the list, keeping the other lines' text. AliasOfEntry and PathOfEntry interpret
 * single lines for the writing, describing and deleting functions. A file that does not exist
 * counts as nothing to do, not as an error.
 */
#include "servers/AliasesFile.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/TolvServerIdent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace harlock {

// Splits the text and remembers its break style for Text(). "a=1\nb=2" gives two lines, the break
// "\n" and no trailing break, so Text() returns the same bytes. Text containing a CR, or having no
// break at all, is written with CR LF.
void TRecpectfulStringList::SetText(const QByteArray& text)
{
    Lines.clear();
    const bool hasCR = text.contains('\r');
    LineBreak = (!hasCR && text.contains('\n')) ? QByteArrayLiteral("\n")
                                                 : QByteArrayLiteral("\r\n");
    TrailingBreak = text.isEmpty() || text.endsWith('\n') || text.endsWith('\r');
    QByteArray line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            Lines << QString::fromUtf8(line);
            line.clear();
            // CR LF is one break; without the skip, an empty line would appear after each line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no break; after a final break there is nothing left to add.
    if (!line.isEmpty())
        Lines << QString::fromUtf8(line);
}

QByteArray TRecpectfulStringList::Text() const
{
    QByteArray text;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        text += Lines[i].toUtf8();
        if (i + 1 < Lines.size() || TrailingBreak)
            text += LineBreak;
    }
    return text;
}

// Blank lines, comments and lines without "=" give an empty string, so callers must not search for
// an empty alias.
QString AliasOfEntry(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return {};
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : trimmed.left(eq).trimmed();
}

// Takes what lies between the first "=" and a following "#": "emp = /db/emp.fdb # main" gives
// "/db/emp.fdb".
QString PathOfEntry(const QString& line)
{
    if (AliasOfEntry(line).isEmpty())
        return {};
    QString rest = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    return rest.trimmed();
}

QString FindAliasesFile(const QString& root)
{
    if (root.isEmpty())
        return {};
    const QDir dir(root);
    // Order is priority: if both files exist, databases.conf, the name used since Firebird 3,
    // wins.
    for (const char* name : {"databases.conf", "aliases.conf"}) {
        const QString file = dir.filePath(QLatin1String(name));
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

QString GetAliasesFileName(TIFHost* host)
{
    if (!host)
        return {};
    return FindAliasesFile(host->GetRoot());
}

namespace {

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A line break would split the entry in two, and PathOfEntry would cut the path at a "#".
bool BadEntryText(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QLatin1Char('#'));
}

bool Load(const QString& fileName, TRecpectfulStringList& list, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("Cannot read the aliases file \"%1\": %2")
                               .arg(fileName, file.errorString()));
    list.SetText(file.readAll());
    return true;
}

bool Save(const QString& fileName, const TRecpectfulStringList& list, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old file. The permissions are read before that and put back afterwards.
    const QFile::Permissions mode = QFileInfo(fileName).permissions();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(list.Text()) < 0 || !file.commit())
        return Fail(error, QStringLiteral("Cannot write the aliases file \"%1\": %2")
                               .arg(fileName, file.errorString()));
    QFile::setPermissions(fileName, mode);
    return true;
}

} // namespace

// Replaces the first entry of oldAlias, or appends a new one when oldAlias is empty or not found.
// Returns true without writing when the file does not exist.
bool WriteAliasEntry(const QString& fileName, const QString& oldAlias, const QString& newAlias,
                     const QString& path, QString* error)
{
    if (!QFileInfo(fileName).isFile())
        return true;
    // An "=" in the alias would move the point where AliasOfEntry splits the line; in a path it
    // does no harm, as the first "=" counts.
    if (BadEntryText(newAlias) || BadEntryText(path) || newAlias.contains(QLatin1Char('=')) ||
        newAlias.trimmed().isEmpty())
        return Fail(error, QStringLiteral("The alias \"%1\" or the path \"%2\" cannot be written "
                                          "to the aliases file.")
                               .arg(newAlias, path));
    TRecpectfulStringList list;
    if (!Load(fileName, list, error))
        return false;
    const QString entry = newAlias + QStringLiteral(" = ") + path;
    bool replaced = false;
    if (!oldAlias.isEmpty()) {
        for (QString& line : list.Lines) {
            if (AliasOfEntry(line).compare(oldAlias, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype hash = line.indexOf(QLatin1Char('#'));
            // A comment at the end of the line survives: "emp = /a.fdb # main" becomes "emp2 =
            // /b.fdb # main".
            line = hash >= 0 ? entry + QLatin1Char(' ') + line.mid(hash) : entry;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // Makes the file end with a break after the added entry; the break before that entry comes
        // from Text() in either case.
        if (!list.Lines.isEmpty() && !list.TrailingBreak)
            list.TrailingBreak = true;
        list.Lines << entry;
    }
    return Save(fileName, list, error);
}

// Tells in words what WriteAliasEntry would do, using the same search and writing nothing, so the
// two searches have to stay alike. Empty when the file is missing or cannot be read.
QString DescribeAliasEntryChange(const QString& fileName, const QString& oldAlias,
                                 const QString& newAlias, const QString& path)
{
    TRecpectfulStringList list;
    if (!QFileInfo(fileName).isFile() || !Load(fileName, list, nullptr))
        return {};
    const QString entry = newAlias + QStringLiteral(" = ") + path;
    if (!oldAlias.isEmpty())
        for (const QString& line : list.Lines)
            if (AliasOfEntry(line).compare(oldAlias, Qt::CaseInsensitive) == 0)
                return QStringLiteral("The line \"%1\" of the aliases file \"%2\" becomes \"%3\".")
                    .arg(line.trimmed(), fileName, entry);
    return QStringLiteral("The line \"%1\" is added to the aliases file \"%2\".").arg(entry, fileName);
}

bool DeleteAliasEntry(const QString& fileName, const QString& alias, const QString& path,
                      QString* error)
{
    if (!QFileInfo(fileName).isFile())
        return true;
    TRecpectfulStringList list;
    if (!Load(fileName, list, error))
        return false;
    for (qsizetype i = 0; i < list.Lines.size(); ++i) {
        if (AliasOfEntry(list.Lines[i]).compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        // Only the first entry with this alias is considered. If it points to a different path it
        // belongs to another database and stays, which still counts as success.
        if (PathOfEntry(list.Lines[i]) != path)
            return true;
        list.Lines.removeAt(i);
        return Save(fileName, list, error);
    }
    return true;
}

// Gathers file, alias and path as plain values, so they can be taken while the database is
// registered and used after it is gone. Another kind of database gives an empty result, which
// DeleteDatabaseAliasLine ignores.
TDatabaseAliasLine FindDatabaseAliasLine(TManagerDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return {};
    return {GetAliasesFileName(db->GetRegisteredHost()), QString::fromUtf8(db->GetAlias()),
            ExtractDatabasePath(QString::fromUtf8(db->GetName()))};
}

void DeleteDatabaseAliasLine(const TDatabaseAliasLine& line)
{
    // An empty alias would equal what AliasOfEntry returns for comments and blank lines, so it
    // must not reach the search.
    if (line.FileName.isEmpty() || line.Alias.isEmpty())
        return;
    // Only the line that names this database's file goes.
    QString error;
    DeleteAliasEntry(line.FileName, line.Alias, line.Path, &error);
}

// Looks up and deletes in one step, so the database must still have its host, alias and name.
void DeleteDatabaseAliasLine(TManagerDatabase* database)
{
    DeleteDatabaseAliasLine(FindDatabaseAliasLine(database));
}

} // namespace harlock
