#pragma once

#include "foundation/util/Exception.h"
#include "ibmodel/IBGlobal.h"

#include <QString>

#include <cstdint>

struct QMetaObject;

namespace harlock {

class IIBNameRules;
class TMetaObject;

// A class or server object type outside the tables.
class EIFObjectTypeError : public Exception {
public:
    using Exception::Exception;
};

// A sub-collection was asked for whose owner is a database.
class ETIFAppropriateCollectionDoesntExists : public Exception {
public:
    using Exception::Exception;
};

// The class name without the namespace ("TIFTable").
QString ObjectClassName(const QMetaObject* cls);

// The object-type code of a model class (exact class); raises EIFObjectTypeError
// for any other class.
TIFDBObject ObjectClassToKtOType(const QMetaObject* cls);
TIFDBObject ObjectClassNameToKtOType(const QString& className);
// Makes a model class known to ObjectTypeToClass (by its name).
void RegisterObjectClass(const QMetaObject* cls);
// The registered class that objects of the kind are created as, or none.
const QMetaObject* ObjectTypeToClass(TIFDBObject type, bool listItem);
// The name of the class that objects of the kind are created as.
QString ObjectTypeToClassName(TIFDBObject type, bool listItem);
// The code of an RDB$DEPENDENCIES object type (and the codes 100-104 of the
// dependency queries); raises without a database or for another type.
TIFDBObject DependencyTypeToObjectType(const IIBNameRules* database, int dependencyType);
TSystemObjectOption ObjectTypeToFilterGroup(TIFDBObject type);

// Statement kind codes of creating and dropping objects of a class.
int GetCreateOperationCode(const QMetaObject* cls);
int GetDropOperationCode(const QMetaObject* cls);

// The grantee kinds of the grant lists (the item type of a TIBGrant).
enum TGranteeKind : int {
    gkNone = 0,
    gkUser = 1,
    gkRole = 2,
    gkProcedure = 3,
    gkTrigger = 4,
    gkView = 5,
};
// The server's object types (RDB$USER_TYPE and RDB$OBJECT_TYPE of RDB$USER_PRIVILEGES,
// the types of RDB$DEPENDENCIES), named as the server's RDB$TYPES names them.
enum TServerObjectType : int {
    sotRelation = 0,
    sotView = 1,
    sotTrigger = 2,
    sotComputedField = 3,
    sotValidation = 4,
    sotProcedure = 5,
    sotExpressionIndex = 6,
    sotException = 7,
    sotUser = 8,
    sotField = 9,
    sotIndex = 10,
    sotCharacterSet = 11,
    sotUserGroup = 12,
    sotRole = 13,
    sotGenerator = 14,
    sotUDF = 15,
    sotBlobFilter = 16,
    sotCollation = 17,
    sotPackage = 18,
    sotPackageBody = 19,
    // A privilege's object type that RDB$TYPES gives no name.
    sotType20 = 20,
    // The object classes of DDL privileges (RDB$RELATION_NAME "SQL$TABLES" and so on).
    sotTables = 21,
    sotViews = 22,
    sotProcedures = 23,
    sotFunctions = 24,
    sotPackages = 25,
    sotGenerators = 26,
    sotDomains = 27,
    sotExceptions = 28,
    sotRoles = 29,
    sotCharacterSets = 30,
    sotCollations = 31,
    sotFilters = 32,
};
// The types the dependency queries give constraints in place of a server type.
enum TDependencyQueryType : int {
    dqtPrimary = 100,
    dqtUnique = 101,
    dqtCheck = 104,
};

// The privilege kinds, with their RDB$PRIVILEGE letters; each indexes one state of a
// privilege record (TIBPrivilegeRecord).
enum TPrivilegeKind : int {
    prvNone = 0,
    prvSelect = 1,     // S
    prvInsert = 2,     // I
    prvDelete = 3,     // D
    prvReferences = 4, // R
    prvUpdate = 5,     // U
    prvExecute = 6,    // X
    prvMembership = 7, // M, role membership
    prvDecrypt = 8,    // T
    prvEncrypt = 9,    // ENCRYPT ON ENCRYPTION (no letter)
    prvUsage = 10,     // G
    prvCreate = 11,    // C
    prvAlterAny = 12,  // L
    prvDropAny = 13,   // O
    prvLetterE = 14,   // E, kept but never written
};
constexpr int IBPrivilegeKindCount = prvLetterE + 1;

// The state of one privilege of an entry.
enum TPrivilegeState : uint8_t {
    pstNotGranted = 0,
    pstGranted = 1,
    pstWithGrantOption = 2,
};

// The kind of object a privilege is on (the item type of a TIFObjPermission, also called
// the grant object type). The kinds gokTables to gokFilters stand for a whole class of
// objects and carry only the DDL privileges.
enum TGrantObjectKind : int {
    gokNone = 0,
    gokRelation = 1, // a table or a view
    gokProcedure = 2,
    gokRole = 3,
    gokType20 = 4, // sotType20
    gokColumn = 5,
    gokCharacterSet = 6,
    gokGenerator = 7,
    gokCollation = 8,
    gokException = 9,
    gokDomain = 10,
    gokExternalFunction = 11,
    gokFunction = 12, // a stored function
    gokTables = 13,
    gokViews = 14,
    gokProcedures = 15,
    gokFunctions = 16,
    gokOtherFunctions = 17, // written as FUNCTION; no server type loads into it
    gokPackages = 18,
    gokGenerators = 19,
    gokDomains = 20,
    gokExceptions = 21,
    gokRoles = 22,
    gokCharacterSets = 23,
    gokCollations = 24,
    gokFilters = 25,
    gokPackage = 26,
    gokPackageBody = 27,
};

TGrantObjectKind ObjectTypeToGrantObjectKind(TIFDBObject type);
TGranteeKind ObjectTypeToGranteeKind(TIFDBObject type);
TGranteeKind GranteeKindFromObjectType(int serverObjectType);
TServerObjectType GranteeKindToObjectType(int granteeKind);
QString GranteeKindToText(int granteeKind);

TPrivilegeKind PrivilegeFromLetter(const QString& letter);
QString PrivilegeToText(int privilege);
TGrantObjectKind PrivilegeObjectKindFromType(int serverObjectType);
// The object group name of DDL privileges; `text` unchanged for other kinds.
QString GetDDLPrivilegeObjectName(int privilegeObjectKind, const QString& text = {});
bool IsPrivilegeApplicable(int privilege, int privilegeObjectKind);
// An object as GRANT and REVOKE name it: a procedure or a stored function after its type
// word, any other object by its (quoted) name alone.
QString PrivilegeObjectText(int privilegeObjectKind, const QString& quotedName);

// Whether the explorer and lists show an object: with userObjectsOnly exactly
// the user objects; otherwise user objects, objects without a database, and
// system objects whose group is among the database's system-object options.
bool IsObjectVisible(TMetaObject* object, bool userObjectsOnly);

QString ConstraintObjectTypeToText(TIFDBObject type);
TIFRIAction ParseForeignKeyRule(const QString& text);
QString ForeignKeyRuleToText(TIFRIAction rule);
// As ForeignKeyRuleToText, empty for ibriNone.
QString ForeignKeyRuleToClause(TIFRIAction rule);

} // namespace harlock
