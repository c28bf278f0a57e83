#pragma once

// The report table of a database ("WYB$REPORTS" with its generator and trigger): whether
// it exists and its creation with the table's description.

#include <QString>
#include <QStringList>

namespace harlock {

class TIFDatabase;

// The description's text when no translation gives another.
inline const QString sRepCommentDefault =
    QStringLiteral("Dunmere reports repository table. Please don't modify this table.");

// The table, the generator and the trigger, each ending with CR LF.
QStringList RepositoryStatements();
// The table's description: COMMENT ON with the text as a literal on servers that have
// object comments, else the system-table update with the parameter DESC.
QString RepositoryDescriptionStatement(bool commentOn, const QString& description);

// False without a database; otherwise whether it holds the report table.
bool RepositoryExists(TIFDatabase* database);
// Runs the statements in one new transaction on the database's connection with its
// metadata transaction parameters. The transaction is committed also when a statement
// fails; the failure then propagates.
void CreateRepository(TIFDatabase* database, const QString& description = sRepCommentDefault);

} // namespace harlock
