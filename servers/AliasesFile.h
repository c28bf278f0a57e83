#pragma once

// The server's alias file ("databases.conf", or "aliases.conf" of older servers): lines of
// an alias, " = " and a database path; a line whose first non-blank character is "#" is
// a comment.

#include <QString>
#include <QStringList>

namespace harlock {

class TIFHost;
class TManagerDatabase;

// A list of text lines that writes back the line breaks it read: LF when every line
// break of the text was LF alone, else CR LF.
class TRecpectfulStringList {
public:
    void SetText(const QByteArray& text);
    QByteArray Text() const;
    QStringList Lines;
    QByteArray LineBreak = QByteArrayLiteral("\r\n");
    // The text ended with a line break (kept when written back).
    bool TrailingBreak = true;
};

// The alias of an entry line (trimmed text before the first "="); empty for comments,
// blank lines and lines without "=".
QString AliasOfEntry(const QString& line);
// The path of an entry line (trimmed text between "=" and a "#").
QString PathOfEntry(const QString& line);

// The alias file in the host's root for a local server: "databases.conf" when it exists,
// else "aliases.conf" when it exists; empty when neither does (none is ever created).
QString GetAliasesFileName(TIFHost* host);
QString FindAliasesFile(const QString& root);

// Replaces the entry of oldAlias (a comment after "#" stays behind it) or appends one.
// Nothing when the file does not exist. An alias or path holding a line break or "#" is
// refused. The file is written to a temporary file renamed over it, its mode kept; false
// with the reason in error when refused or not written (the file is then unchanged).
bool WriteAliasEntry(const QString& fileName, const QString& oldAlias, const QString& newAlias,
                     const QString& path, QString* error = nullptr);
// What WriteAliasEntry would change, in words: the line it adds, or the line it replaces and
// the new one. Empty when the file does not exist.
QString DescribeAliasEntryChange(const QString& fileName, const QString& oldAlias,
                                 const QString& newAlias, const QString& path);
// Deletes the first entry of alias when its path equals path; nothing else changes.
bool DeleteAliasEntry(const QString& fileName, const QString& alias, const QString& path,
                      QString* error = nullptr);

// The entry of a registered database in its host's alias file: the file, the alias and
// the database path (the file empty when the host has none).
struct TDatabaseAliasLine {
    QString FileName;
    QString Alias;
    QString Path;
};
TDatabaseAliasLine FindDatabaseAliasLine(TManagerDatabase* database);
void DeleteDatabaseAliasLine(const TDatabaseAliasLine& line);
// Deletes the database's entry from its host's alias file, when it names this file.
void DeleteDatabaseAliasLine(TManagerDatabase* database);

} // namespace harlock
