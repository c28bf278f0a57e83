#pragma once

// A text laid out by the SQL formatter of a database's server type, with the stored
// formatter settings, the editor's right margin and its tab stops.

#include <QString>

namespace harlock {

class TBaseServer;
class TMetaDatabase;

// The text unchanged when the server type has no formatter.
QString FormatSQLText(const TBaseServer& server, const QString& text, TMetaDatabase* database);

} // namespace harlock
