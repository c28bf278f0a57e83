#pragma once

namespace harlock {

// Comma-separated keyword lists of the tokenizer dialects.
extern const char* const IBKeywords;
extern const char* const MySQLKeywords;
extern const char* const PgSQLKeywords;
extern const char* const MSSQLKeywords;
extern const char* const DB2Keywords;
extern const char* const OraKeywords;

} // namespace harlock
