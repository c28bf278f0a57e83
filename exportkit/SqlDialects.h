#pragma once

// The statement rules of the SQL dialects that INSERT scripts are written in: one table
// for the export's SQL format (THalvane4SQL, by its script type) and the data scripts of
// the metadata extractor (by its target dialect code, which is the same order without
// ANSI).

#include <array>
#include <cstdint>

namespace harlock {

enum TSqlDialectId : uint8_t { sdiAnsi, sdiDB2, sdiInterBase, sdiMSSQL, sdiMySQL, sdiOracle, sdiPostgreSQL };

struct TSqlDialectRules {
    // Ends a statement.
    const char* StatementEnd;
    // The dialect's commit, without StatementEnd.
    const char* Commit;
    // Opens a transaction before the data; empty: none.
    const char* BeginTransaction;
    // A VALUES list takes several rows.
    bool MultiRowValues;
    // Tables live in schemas: a name may start with "schema.".
    bool Schemas;
    // A CREATE TABLE must be committed before rows go into the table.
    bool CommitAfterCreate;
};

inline constexpr std::array<TSqlDialectRules, 7> kSqlDialects = {{
    {";", "COMMIT WORK", "", true, true, false},      // ANSI
    {";", "COMMIT", "", true, true, false},           // DB2
    {";", "COMMIT WORK", "", false, false, true},     // InterBase/Firebird
    {"\r\nGO", "COMMIT", "BEGIN TRANSACTION", true, true, false}, // SQL Server
    {";", "COMMIT", "", true, false, true},           // MySQL
    {";", "COMMIT WORK", "", false, true, false},     // Oracle
    {";", "COMMIT", "BEGIN", true, true, false},      // PostgreSQL
}};

constexpr const TSqlDialectRules& SqlDialectRules(TSqlDialectId dialect)
{
    return kSqlDialects[dialect < kSqlDialects.size() ? dialect : sdiAnsi];
}

} // namespace harlock
