#pragma once

#include <QFlags>
#include <QObject>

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

// Option sets of a database; each option is stored under its value name.
struct TIBOptionEnums {
    Q_GADGET
public:
    // Options that steer every generated DDL text of a database.
    enum TObjectDefinitionOption : uint32_t {
        odoAlterDomainCheck = 1u << 0,
        odoDBDefIncludeClient = 1u << 1,
        odoDBDefIncludePassword = 1u << 2,
        odoDBDefIncludeTunneling = 1u << 3,
        odoDisableSetTerm = 1u << 4,
        odoIncludeComputedBy = 1u << 5,
        odoProcAlter = 1u << 6,
        odoProcEmptyBody = 1u << 7,
        odoRefreshGrants = 1u << 8,
        odoSetGenerators = 1u << 9,
        odoShowAutoincs = 1u << 10,
        odoShowComments = 1u << 11,
        odoShowDescriptions = 1u << 12,
        odoShowPrivileges = 1u << 13,
        odoShowTriggerMessages = 1u << 14,
        odoSkipTableChecks = 1u << 15,
        odoSkipDomainChecks = 1u << 16,
        odoSkipForeignKeys = 1u << 17,
        odoSkipTriggers = 1u << 18,
        odoSkipExpressionIndices = 1u << 19,
        odoTableWithoutSubobjs = 1u << 20,
        odoViewWithoutSubobjs = 1u << 21,
        odoProcBodyOnly = 1u << 22,
        odoSkipExistingDomains = 1u << 23,
        odoDMLScript = 1u << 24,
        odoOnlyForeigns = 1u << 25,
        odoFieldAlter = 1u << 26,
        odoCharsetRequired = 1u << 27,
        odoCreateOrAlter = 1u << 28,
    };
    Q_DECLARE_FLAGS(TObjectDefinitionOptions, TObjectDefinitionOption)
    Q_FLAG(TObjectDefinitionOptions)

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
    Q_FLAG(TSystemObjectOptions)
};
using TObjectDefinitionOption = TIBOptionEnums::TObjectDefinitionOption;
using TObjectDefinitionOptions = TIBOptionEnums::TObjectDefinitionOptions;
using TSystemObjectOption = TIBOptionEnums::TSystemObjectOption;
using TSystemObjectOptions = TIBOptionEnums::TSystemObjectOptions;
using enum TIBOptionEnums::TObjectDefinitionOption;
using enum TIBOptionEnums::TSystemObjectOption;

// Foreign-key rules.
enum TIFRIAction : int {
    ibriNone = 0,
    ibriSetNull,
    ibriSetDefault,
    ibriCascade,
    ibriRestrict,
    // NO ACTION as written; ibriNone is a rule not given (stored as RESTRICT).
    ibriNoAction,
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

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TIBOptionEnums::TSystemObjectOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIBOptionEnums::TObjectDefinitionOptions)

} // namespace harlock
