#pragma once

#include "foundation/util/Exception.h"
#include "ibmodel/IBGlobal.h"

#include <QString>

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

// The grantee kinds of the grant lists.
enum TGranteeKind : int {
    gkNone = 0,
    gkUser = 1,
    gkRole = 2,
    gkProcedure = 3,
    gkTrigger = 4,
    gkView = 5,
};
// The server's object types of RDB$USER_PRIVILEGES and RDB$DEPENDENCIES (RDB$USER_TYPE,
// RDB$OBJECT_TYPE) that stand for grantees.
enum TServerObjectType : int {
    sotRelation = 0,
    sotView = 1,
    sotTrigger = 2,
    sotProcedure = 5,
    sotUser = 8,
    sotRole = 13,
};

int ObjectTypeToGrantObjectKind(TIFDBObject type);
int ObjectTypeToGranteeKind(TIFDBObject type);
int GranteeKindFromObjectType(int serverObjectType);
int GranteeKindToObjectType(int granteeKind);
QString GranteeKindToText(int granteeKind);

int PrivilegeFromLetter(const QString& letter);
QString PrivilegeToText(int privilege);
int PrivilegeObjectKindFromType(int serverObjectType);
// The object group name of DDL privileges; `text` unchanged for other kinds.
QString GetDDLPrivilegeObjectName(int privilegeObjectKind, const QString& text = {});
bool IsPrivilegeApplicable(int privilege, int privilegeObjectKind);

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
