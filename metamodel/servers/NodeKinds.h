#pragma once

// The two numberings every explorer node, editor, caption and tool window shares:
// the node kind (also the node's image index) and the object group (the number of a
// database's metadata collection, also the window kind of editors and tools). The
// numbers are stored (registry paths, settings, the explorer's stored trees) and never
// change; the names say what each number stands for. The model kind (`TIFDBObject`) a
// node kind maps to is given after each object kind.

#include <cstdint>

namespace harlock {

enum TNodeKind : int32_t {
    nkNone = -1,
    // Databases: connected, not connected, with a network failure; the payload kind
    // of a database that stands for itself.
    nkConnectedDatabase = 0,
    nkDatabase = 1,
    nkFailedDatabase = 330,
    nkDatabasePayload = 1000,
    nkDatabasesFolder = 226,

    // Objects of a database, with their model kinds.
    nkTable = 2,      // ifobTable
    nkUDF = 3,        // ifobUDF
    nkField = 4,      // ifobField
    nkIndex = 5,      // ifobIndex
    nkPrimaryKey = 6, // ifobPrimary
    nkForeignKey = 7, // ifobForeign
    nkUser = 10,      // ifobUser
    nkGrants = 15,
    nkSQLScript = 16,
    // The SQL editor; also what the statement kinds of other statements give.
    nkSQLEditor = 18,
    // A constraint of no particular type; also the kind of "no kind".
    nkConstraint = 19,
    nkUnique = 22,            // ifobUnique
    nkProcedure = 26,         // ifobProcedure
    nkFunction = 27,          // ifobFunction (a PSQL function)
    nkView = 28,              // ifobView
    nkRole = 54,              // ifobRole
    nkGenerator = 59,         // ifobGenerator
    nkTrigger = 60,           // ifobTrigger
    nkUDFArgument = 61,       // ifobArgument
    nkCheck = 62,             // ifobCheck
    nkDomain = 64,            // ifobDomain
    nkException = 87,         // ifobException
    nkTriggerInactive = 88,   // ifobTrigger
    nkBlobFilter = 89,        // ifobBlobFilter
    nkDBTrigger = 108,        // ifobDBTrigger
    nkInputParameter = 123,   // ifobInParameter
    nkOutputParameter = 124,  // ifobOutParameter
    nkIndexInactive = 125,    // ifobIndex
    nkFunctionArgument = 126, // ifobArgument
    nkFunctionResult = 127,   // ifobArgument
    nkVariable = 128,         // ifobVariable
    nkPackage = 140,          // ifobPackage
    nkJournal = 144,          // ifobJournal
    nkEmbeddedUser = 194,     // ifobEmbeddedUser
    // Another kind of variables folder, filled from the variables as nkVariable.
    nkVariablesOther = 205,
    nkCursor = 235,
    nkCursors = 236,
    nkProcedureInactive = 262,    // ifobProcedure
    nkDBTriggerInactive = 263,    // ifobDBTrigger
    nkEmbeddedUserInactive = 367, // ifobEmbeddedUser
    nkCollation = 396,            // ifobCollation
    // What the statement kind of a constraint statement gives.
    nkConstraintStatement = 217,

    // Object folders under a database.
    nkTablesFolder = 36,
    nkViewsFolder = 37,
    nkProceduresFolder = 38,
    nkFunctionsFolder = 39,
    nkUDFsFolder = 40,
    nkReportsFolder = 41,
    nkGeneratorsFolder = 73,
    nkDomainsFolder = 78,
    nkUsersFolder = 83,
    nkRolesFolder = 84,
    nkDBTriggersFolder = 112,
    nkExceptionsFolder = 115,
    nkBlobFiltersFolder = 117,
    nkPackagesFolder = 159,
    // The journals folder when the database names a journal, and when it names none.
    nkJournalsFolder = 163,
    nkJournalsFolderEmpty = 294,
    // The embedded users folder with embedded-user authentication on, and off.
    nkEmbeddedUsersFolder = 201,
    nkEmbeddedUsersFolderDisabled = 366,
    nkCollationsFolder = 397,

    // Sub-object folders under one object.
    nkFieldsFolder = 43,
    nkIndicesFolder = 44,
    nkForeignKeysFolder = 45,
    nkTriggersFolder = 74,
    nkUDFArgumentsFolder = 75,
    nkChecksFolder = 76,
    nkPrimaryKeysFolder = 116,
    nkInputParametersFolder = 118,
    nkUniquesFolder = 122,
    nkOutputParametersFolder = 129,
    nkVariablesFolder = 130,
    nkFunctionArgumentsFolder = 132,
    nkFunctionResultFolder = 133,

    // Hosts: direct, over SSH, over HTTP; not connected, failed; a host of no
    // registration.
    nkHost = 11,
    nkHostSSH = 25,
    nkHostHTTP = 215,
    nkHostDisconnected = 121,
    nkHostFailed = 329,
    nkHostOther = 185,

    // The program's own folders and items.
    nkUserFolder = 8,
    nkMiscellaneous = 9,
    nkMiscellaneousFolder = 176,
    nkFavoriteObjects = 29,
    nkFavoriteQueries = 186,
    nkFavoriteQuery = 187,
    // A favourite query kept in the database's own table.
    nkStoredFavoriteQuery = 224,
    // The report kinds: any report, one stored in the database, one of a file, one
    // converted from an old file.
    nkReportAny = 30,
    nkDatabaseReport = 31,
    nkReport = 32,
    nkFileReport = 33,
    nkLocalScriptsFolder = 374,
    nkLocalScript = 375,
    nkSharedScriptsFolder = 376,
    nkSharedScript = 377,
    nkReadOnlySharedScript = 393,
    nkConnectedProject = 398,
    nkProject = 399,

    // Completion lists.
    nkSQLKeywords = 200,
    nkSQLFunctions = 202,
    nkCompletionField = 203,

    // Kinds of other servers that server-neutral code tests.
    nkSchema = 63,
    nkSchemasFolder = 77,
};

// Object groups, named as their tool windows' registry sub-keys.
enum TObjectGroup : int32_t {
    ogNone = -1,
    ogDatabases = 0,
    ogTables = 1,
    ogUDFs = 2,
    ogIndices = 3,
    ogFields = 4,
    ogUsers = 5,
    ogHosts = 6,
    ogForeignKeys = 7,
    ogProcedures = 8,
    ogFunctions = 9,
    ogSQLEditor = 10,
    ogSQLScript = 11,
    ogSQLBuilder = 12,
    ogSQLMonitor = 13,
    ogBLOBEditor = 14,
    ogUserManager = 15,
    ogGrantManager = 16,
    ogServerProps = 17,
    ogPrintMetadata = 18,
    ogHTMLReport = 19,
    ogVisualDD = 20,
    ogCreateTable = 21,
    ogToDoList = 22,
    ogFavoriteObjects = 29,
    ogViews = 30,
    ogReports = 31,
    // Roles (the base names the sub-key "Groups").
    ogRoles = 33,
    ogGenerators = 38,
    ogTriggers = 39,
    ogChecks = 40,
    ogSchemas = 41,
    ogDomains = 42,
    ogGroupManager = 44,
    ogDepTree = 46,
    ogFuncDebugger = 47,
    ogExceptions = 48,
    ogSPParameters = 49,
    ogPrimaryKeys = 50,
    ogBlobFilters = 51,
    ogArguments = 52,
    ogIBMessageEditor = 53,
    ogMetaSearch = 54,
    ogDBTriggers = 77,
    ogUniqueKeys = 81,
    ogSPVars = 83,
    ogPackages = 87,
    ogJournals = 91,
    ogFavoriteQueries = 111,
    ogEmbeddedUsers = 118,
    ogLocalScripts = 170,
    ogCursors = 171,
    ogCollations = 175,
    ogSharedScripts = 177,
    ogProjects = 178,
    ogGrid = 1001,
};

// ---- The kind tables ----

// The node kind of an object group's objects (also their image index); nkNone, or
// nkConstraint with GetObjectKindImage, for a group without one.
int32_t FindObjectKindImage(int32_t group);
int32_t GetObjectKindImage(int32_t group);
// The object group of a node kind; a derived node kind answers for its base kind; else -1.
int32_t GetObjectKindGroup(int32_t nodeKind);
// The object kind of a group's objects, the reverse of GetObjectKindGroup (ogTables gives
// nkTable); nkNone for a group without one.
int32_t GetGroupObjectKind(int32_t group);
// The object group listed for exactly this node kind (no base-kind step); else -1.
int32_t FindObjectKindGroup(int32_t nodeKind);
// The node kind a derived node kind stands for; any other kind is its own base.
int32_t GetBaseNodeKind(int32_t nodeKind);
bool IsTopLevelObjectKind(int32_t nodeKind);
// nkDatabaseReport and nkReport stay, any other kind gives nkConstraint (groups) or
// nkFileReport (folders).
int32_t NormalizeGroupKind(int32_t kind);
int32_t NormalizeFolderKind(int32_t kind);
// The object group at a position 0-104 of the standard order of object kinds; -1 outside.
int32_t GetObjectKindOrder(int32_t position);
// The position of a node kind (or of a group's node kind) in that order; -1 when absent.
int32_t GetNodeKindPosition(int32_t nodeKind);
int32_t GetObjectKindPosition(int32_t windowKind);

} // namespace harlock
