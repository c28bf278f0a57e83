#pragma once

// What the report windows do with a report's database queries: the SQL edited in the modal
// query builder, the fields read from the server.

#include <QString>

namespace harlock {

class TfrxComponent;
class TIFDatabase;
class TMetaDatabase;

// Whether the modal query builder is installed.
bool CanEditReportQuery();
// Edits sql in the modal query builder on the database; true when the builder was accepted
// (sql then holds its text), false without a database or a builder.
bool EditReportQuerySQL(TMetaDatabase* database, QString& sql);
// Prepares the query's SQL on the database and stores its described columns as the query's
// field aliases ("NAME=NAME" lines); nothing is fetched, and a cancelled prepare changes nothing.
void RefreshReportQueryFields(TfrxComponent* query, TIFDatabase* database);

} // namespace harlock
