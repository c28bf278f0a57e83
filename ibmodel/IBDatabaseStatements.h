#pragma once

#include <QString>

namespace harlock {

class TIFDatabase;

// Database-level statement texts of a registered database. Every value is
// written as a single-quoted literal with its quotes doubled.
QString GetCreateStatement(TIFDatabase* database);
QString GetConnectStatement(TIFDatabase* database);
QString GetDropStatement();
QString GetDatabaseCommentStatement(TIFDatabase* database, const QString& comment,
                                    bool asParameter);

} // namespace harlock
