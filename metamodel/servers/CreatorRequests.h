#pragma once

// The requests the creator slots take (CreatorNames.h names the slot and its request
// type, ServerKind.h installs and calls a creator). A creator reads what its request
// brings and writes its answers ("Changed", "Accepted", ...) into the same request.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class QObject;

namespace harlock {

class TMetaDatabase;
struct TFoundOption;

// What every request carries: the window or object the new one belongs to (may be null).
struct TOwnerRequest {
    QObject* Owner = nullptr;
};

// An object of a database that a creator opens, edits or creates.
struct TObjectRequest : TOwnerRequest {
    TMetaDatabase* Database = nullptr;
    // The object's path name or the name the creator takes; the index editor hands back
    // the name it ended with.
    QString Name;
    // A window kind, node kind or constraint group where the creator takes one.
    int32_t Kind = 0;
    // Out: the creator changed or created something (an editor: it opened).
    bool Changed = false;
    // The table or view a column, index, constraint or trigger belongs to.
    QString TableName;
    // Columns, indices, constraints: the change is applied on its own (not kept for the
    // table editor).
    bool Standalone = false;
    // A table's column order: the new order is kept for the table editor, not applied.
    bool Pending = false;
    // A new view's or a favourite query's text; the favourite's folder path.
    QString Text;
    QString Path;
    // A host-level object (no database): its host node's name, port and kind.
    QString HostName;
    QString Port;
    int32_t HostKind = 0;
};

// A new trigger of a table with its events ("Events" set) and its before/after timing.
struct TNewTriggerRequest : TObjectRequest {
    bool HasEvents = false;
    bool Before = false;
    uint64_t Events = 0;
};

// A new constraint prefilled with its key and referenced columns.
struct TNewConstraintRequest : TObjectRequest {
    QString KeyFields;
    QString RefTableName;
    QString RefFields;
};

// A script file opened in a new SQL Script window.
struct TScriptFileRequest : TOwnerRequest {
    TMetaDatabase* Database = nullptr;
    QString FileName;
    // The window is matched to the database.
    bool MatchDatabase = false;
    // The file's code page (a TCharsetType value).
    int32_t Charset = 0;
    // A temporary file the window names as new.
    bool Untitled = false;
};

// The duplicate wizard on an object of Database (Name, Kind, TableName), onto Target
// when it is another database.
struct TDuplicateRequest : TObjectRequest {
    TMetaDatabase* Target = nullptr;
};

// A query edited by a modal window: SQL in and out, Accepted out.
struct TQueryRequest : TOwnerRequest {
    TMetaDatabase* Database = nullptr;
    QString SQL;
    bool Accepted = false;
};

// A view or a procedure made from a query: the open data set or, without one, the query's
// Text.
struct TFromQueryRequest : TObjectRequest {
    QObject* DataSet = nullptr;
};

// The database registration wizard prefilled from a connection string (HostName and Port
// of the object request).
struct TRegisterDatabaseRequest : TObjectRequest {
    QString DatabaseFile;
    QString Alias;
    // A TProtocol value; the tunnel: 0 none, 1 SSH, 2 HTTP.
    int32_t Protocol = 0;
    int32_t TunnelKind = 0;
    // Empty: the system client library.
    QString LibraryName;
};

// The registration info dialog of Database, opened at FoundOption when given.
struct TRegistrationInfoRequest : TObjectRequest {
    const TFoundOption* FoundOption = nullptr;
    // False: the caller connects again itself after a change of the connection.
    bool ReconnectItself = true;
};

// A data tool on a table of Database (TableName, else Name), or the export of the rows a list
// control shows (Control, titled Caption, into a file named after FileName).
struct TDataToolRequest : TObjectRequest {
    QObject* Control = nullptr;
    QString Caption;
    QString FileName;
};

// The debugger on an object or a query of Database (Name, Kind, Text) with the input
// parameters Inputs (a parameter list) when given; neither Name nor Kind: a bare window.
struct TDebugRequest : TObjectRequest {
    QObject* Inputs = nullptr;
};

// The report designer on a report's data (or a new report without it), saved to
// SaveFileName.
struct TReportDesignRequest : TObjectRequest {
    std::optional<QByteArray> Report;
    QString FileName;
    QString SaveFileName;
};

} // namespace harlock
