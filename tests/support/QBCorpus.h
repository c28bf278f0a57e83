#pragma once

// The statements of the query builder's round-trip corpus: the written statements of
// tests/data/querybuilder, the views and procedure queries of the employee example
// database, and the SELECT, INSERT, UPDATE and DELETE statements of other scripts.

#include <QList>
#include <QString>
#include <QStringList>

namespace harlock {

struct TQBCorpusStatement {
    QString Text;        // line breaks as CR LF
    QString Source;      // file and line
    int Dialect = 3;
    bool Live = false;   // checked on the server
    bool Beyond = false; // beyond the grammar: an error inside the text, or both checks
};

// Line breaks as the query builder reads them: CR LF.
QString QBCrLf(const QString& text);

// A corpus file with "--@" directives (live, parse-only, dialect 1|3, beyond).
QList<TQBCorpusStatement> LoadQBCorpus(const QString& path);

// The statements of a script (SET TERM honoured), comments outside statements dropped.
QStringList SplitQBScript(const QString& script);

// The views' queries and the procedures' queries (INTO dropped, parameters replaced
// by '0') of the employee example script; empty when the file cannot be read.
QList<TQBCorpusStatement> EmployeeQueries(const QString& gzPath);

// The SELECT, INSERT, UPDATE and DELETE statements of a script file (plain or gz).
QList<TQBCorpusStatement> ScriptStatements(const QString& path);

// The employee example script as installed by Debian.
QString EmployeeScriptPath();

// Creates the employee example database at the connection string ("host:path") with
// isql-fb and the login of ISC_USER and ISC_PASSWORD, forced writes off for the load;
// then runs the extra statements. Returns the failure text, empty on success.
QString BuildEmployeeDatabase(const QString& connection, const QStringList& extra = {});

} // namespace harlock
