#pragma once

#include <QFlags>

#include <cstdint>

namespace harlock {

// Object kinds of the model.
enum TIFDBObject : int {
    ifobDomain = 0,
    ifobTable,
    ifobView,
    ifobField,
    ifobComputedField,
    ifobPrimary,
    ifobForeign,
    ifobUnique,
    ifobCheck,
    ifobIndex,
    ifobExpressionIndex,
    ifobProcedure,
    ifobInParameter,
    ifobOutParameter,
    ifobTrigger,
    ifobDBTrigger,
    ifobVariable,
    ifobGenerator,
    ifobException,
    ifobCollation,
    ifobUDF,
    ifobFunction,
    ifobArgument,
    ifobBlobFilter,
    ifobUser,
    ifobEmbeddedUser,
    ifobRole,
    ifobGrant,
    ifobJournal,
    ifobReport,
    ifobDatabase,
    ifobPackage,
};

// The kinds whose system objects a database shows.
enum TSystemObjectOption : int {
    sooDomains = 0x1,
    sooTables = 0x2,
    sooIndices = 0x4,
    sooConstraints = 0x8,
    sooTriggers = 0x10,
    sooGenerators = 0x20,
    sooRoles = 0x40,
    sooUnknown = 0x80,
};
Q_DECLARE_FLAGS(TSystemObjectOptions, TSystemObjectOption)

// Foreign-key rules.
enum TIFRIAction : int {
    ibriNone = 0,
    ibriSetNull,
    ibriSetDefault,
    ibriCascade,
    ibriRestrict,
};

// The type of a data type description.
enum TIFFieldType : int {
    ibftSmallint = 0,
    ibftInteger,
    ibftFloat,
    ibftDate,
    ibftTime,
    ibftChar,
    ibftDouble,
    ibftTimeStamp,
    ibftVarchar,
    ibftBlob,
    ibftNumeric,
    ibftDecimal,
    ibftCString,
    ibftBoolean,
    ibftInt64,
    ibftUnknown,
};
constexpr int IBFieldTypeCount = 16;

enum TIFConstraintType : int {
    ibctUnknown = 0,
    ibctPrimary,
    ibctForeign,
    ibctCheck,
    ibctUnique,
};

} // namespace harlock

Q_DECLARE_OPERATORS_FOR_FLAGS(harlock::TSystemObjectOptions)

namespace harlock {

// How a registered host or database is reached.
enum TDBConnectionType : int { dbctDirect = 0, dbctSSH = 1, dbctHTTP = 2 };

} // namespace harlock
