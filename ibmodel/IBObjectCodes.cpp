/*
 * Translates between the numbering schemes used for database objects: model class names,
 * TIFDBObject codes, statement kinds, server object types, and grant and privilege kinds. A class
 * pointer is first reduced to its bare name by ObjectClassName, and that name keys the hashes of
 * type codes, statement codes and registered classes. Going from a code back to a class works once
 * RegisterObjectClass has run for that class; this registry is the one piece of state here that
 * changes at run time. Unknown classes and dependency types raise EIFObjectTypeError, while
 * lookups by privilege letter or server type answer a none value.
 */
#include "ibmodel/IBObjectCodes.h"

#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QHash>
#include <QMetaObject>

namespace harlock {

namespace {

// Several names share one code, such as TIFField and TIFFieldItem for ifobField, so this table
// cannot simply be inverted; ObjectTypeToClassName makes the way back with its own rules.
const QHash<QString, TIFDBObject>& ClassCodes()
{
    static const QHash<QString, TIFDBObject> codes = {
        {"TIFDomain", ifobDomain},
        {"TIFTable", ifobTable},
        {"TIFView", ifobView},
        {"TIFField", ifobField},
        {"TIFFieldItem", ifobField},
        {"TIFPrimary", ifobPrimary},
        {"TIFConstraint", ifobPrimary},
        {"TIFForeign", ifobForeign},
        {"TIFUnique", ifobUnique},
        {"TIFCheck", ifobCheck},
        {"TIFIndex", ifobIndex},
        {"TIFIndexItem", ifobIndex},
        {"TIFProcedure", ifobProcedure},
        {"TIFInputParameter", ifobInParameter},
        {"TIFOutputParameter", ifobOutParameter},
        {"TIFTrigger", ifobTrigger},
        {"TIFTriggerItem", ifobTrigger},
        {"TIFDBTrigger", ifobDBTrigger},
        {"TIFContextVariable", ifobVariable},
        {"TIFGenerator", ifobGenerator},
        {"TIFException", ifobException},
        {"TIFCollation", ifobCollation},
        {"TIFUDF", ifobUDF},
        {"TIFFunction", ifobFunction},
        {"TIFArgument", ifobArgument},
        {"TIFBlobFilter", ifobBlobFilter},
        {"TIFUser", ifobUser},
        {"TIFEmbeddedUser", ifobEmbeddedUser},
        {"TIFRole", ifobRole},
        {"TIBGrant", ifobGrant},
        {"TIBJournal", ifobJournal},
        {"TIFReport", ifobReport},
        {"TIFPackage", ifobPackage},
    };
    return codes;
}

// The statement kinds for creating and dropping one class; skUnknown in both stands for a class
// without such statements.
struct TOpCodes {
    int Create;
    int Drop;
};

// Keyed by exact class name. Constraint classes are left out because OperationCodesOf recognises
// them through their base class. Two classes may share a code: TIFTrigger and TIFDBTrigger differ
// in the create code but are both dropped with skDropTrigger.
const QHash<QString, TOpCodes>& OperationCodes()
{
    static const QHash<QString, TOpCodes> codes = {
        {"TIFDomain", {skCreateDomain, skDropDomain}},
        {"TIFTable", {skCreateTable, skDropTable}},
        {"TIFField", {skAddField, skDropField}},
        {"TIFIndex", {skCreateIndex, skDropIndex}},
        {"TIFView", {skCreateView, skDropView}},
        {"TIFProcedure", {skCreateProcedure, skDropProcedure}},
        {"TIFTrigger", {skCreateTrigger, skDropTrigger}},
        {"TIFDBTrigger", {skCreateDBTrigger, skDropTrigger}},
        {"TIFException", {skCreateException, skDropException}},
        {"TIFCollation", {skCreateCollation, skDropCollation}},
        {"TIFGenerator", {skCreateGenerator, skDropGenerator}},
        {"TIFUDF", {skDeclareExternalFunction, skDropExternalFunction}},
        {"TIFPackage", {skCreatePackage, skDropPackage}},
        {"TIFBlobFilter", {skDeclareFilter, skDropFilter}},
        {"TIBJournal", {skCreateJournal, skDropJournal}},
        {"TIFRole", {skCreateRole, skDropRole}},
        {"TIFUser", {skCreateUser, skDropUser}},
        {"TIFEmbeddedUser", {skCreateEmbeddedUser, skDropEmbeddedUser}},
        {"TIFReport", {skCreateReport, skDropReport}},
    };
    return codes;
}

// Tries the exact name first and the inheritance chain second, so a class with its own entry keeps
// its codes even if it descended from TIFConstraint.
TOpCodes OperationCodesOf(const QMetaObject* cls)
{
    if (!cls)
        return {skUnknown, skUnknown};
    auto it = OperationCodes().constFind(ObjectClassName(cls));
    if (it != OperationCodes().constEnd())
        return it.value();
    // The walk starts at the class itself, so TIFConstraint matches as well as its descendants.
    // Other base classes are not consulted: a subclass of a listed class gets skUnknown unless it
    // has its own entry.
    for (const QMetaObject* m = cls; m; m = m->superClass())
        if (ObjectClassName(m) == QLatin1String("TIFConstraint"))
            return {skCreateConstraint, skDropConstraint};
    return {skUnknown, skUnknown};
}

} // namespace

// Qt reports the class name with its namespace. For "harlock::TIFTable" the last "::" is at index
// 7, so mid(9) leaves "TIFTable"; a name without "::" gives -1 and is returned whole. Null gives
// an empty string.
QString ObjectClassName(const QMetaObject* cls)
{
    if (!cls)
        return {};
    QString name = QString::fromLatin1(cls->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

// Matching is exact and case-sensitive, with no look at base classes, so a new model class needs
// an entry in ClassCodes before its objects can pass through here.
TIFDBObject ObjectClassNameToKtOType(const QString& className)
{
    auto it = ClassCodes().constFind(className);
    if (it == ClassCodes().constEnd())
        throw EIFObjectTypeError(CommonLocalizeFormat(
            QStringLiteral("sInternalErrorUnknownClass"),
            QStringLiteral("Internal error in method '%s'. Unknown class name '%s'"),
            {QStringLiteral("ObjectClassToKtOType"), className}));
    return it.value();
}

// A null class becomes an empty name, which is not in the table, so it raises like an unknown
// class instead of returning a code.
TIFDBObject ObjectClassToKtOType(const QMetaObject* cls)
{
    return ObjectClassNameToKtOType(ObjectClassName(cls));
}

QString ObjectTypeToClassName(TIFDBObject type, bool listItem)
{
    // Kinds without a list item class of their own leave this switch and get the object class name
    // below, so asking for the list item of ifobTable still gives "TIFTable".
    if (listItem) {
        switch (type) {
        case ifobField:
        case ifobComputedField:
            return QStringLiteral("TIFFieldItem");
        case ifobPrimary:
        case ifobForeign:
        case ifobUnique:
        case ifobCheck:
            return QStringLiteral("TIFConstraintItem");
        case ifobIndex:
        case ifobExpressionIndex:
            return QStringLiteral("TIFIndexItem");
        case ifobInParameter:
        case ifobOutParameter:
        case ifobVariable:
            return QStringLiteral("TIFParameterItem");
        case ifobTrigger:
            return QStringLiteral("TIFTriggerItem");
        default:
            break;
        }
    }
    // Computed fields and expression indices have no class of their own and share those of plain
    // fields and indices. Their slots in the table below are empty, so they have to be answered
    // before it is read.
    switch (type) {
    case ifobComputedField:
        return QStringLiteral("TIFField");
    case ifobPrimary:
        return QStringLiteral("TIFPrimary");
    case ifobExpressionIndex:
        return QStringLiteral("TIFIndex");
    case ifobDatabase:
        return QStringLiteral("TMetaObject");
    default:
        break;
    }
    // The first class of the table with that code (object classes before list items).
    static const char* const order[] = {"TIFDomain",
                                        "TIFTable",
                                        "TIFView",
                                        "TIFField",
                                        "",
                                        "TIFPrimary",
                                        "TIFForeign",
                                        "TIFUnique",
                                        "TIFCheck",
                                        "TIFIndex",
                                        "",
                                        "TIFProcedure",
                                        "TIFInputParameter",
                                        "TIFOutputParameter",
                                        "TIFTrigger",
                                        "TIFDBTrigger",
                                        "TIFContextVariable",
                                        "TIFGenerator",
                                        "TIFException",
                                        "TIFCollation",
                                        "TIFUDF",
                                        "TIFFunction",
                                        "TIFArgument",
                                        "TIFBlobFilter",
                                        "TIFUser",
                                        "TIFEmbeddedUser",
                                        "TIFRole",
                                        "TIBGrant",
                                        "TIBJournal",
                                        "TIFReport",
                                        "",
                                        "TIFPackage"};
    // The code is itself the index, so the entries must stay in step with the values of
    // TIFDBObject; a kind inserted in the middle of the enum needs a slot at the same place. The
    // range test comes first to keep the read inside the array, and an empty slot falls through to
    // "TMetaObject".
    if (type >= ifobDomain && type < int(std::size(order)) && *order[type])
        return QString::fromLatin1(order[type]);
    return QStringLiteral("TMetaObject");
}

namespace {
// Built on the first call, so classes may be registered even while other static objects are still
// being initialised.
QHash<QString, const QMetaObject*>& RegisteredClasses()
{
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}
} // namespace

void RegisterObjectClass(const QMetaObject* cls)
{
    // The key is the bare name, so registering a second class of the same name, even from another
    // namespace, replaces the first. A null class is ignored.
    if (cls)
        RegisteredClasses().insert(ObjectClassName(cls), cls);
}

// Goes from code to name to registered class. The result is null when that class has not been
// registered, so callers must check it.
const QMetaObject* ObjectTypeToClass(TIFDBObject type, bool listItem)
{
    return RegisteredClasses().value(ObjectTypeToClassName(type, listItem), nullptr);
}

// The database is required even for types whose meaning does not depend on the server, so a
// missing one shows up at once and not just for type 14.
TIFDBObject DependencyTypeToObjectType(const IIBNameRules* database, int dependencyType)
{
    if (!database)
        throw EIFObjectTypeError(
            QStringLiteral("Undefined IB object's type with unassigned database"));
    switch (dependencyType) {
    case sotRelation:
        return ifobTable;
    case sotView:
        return ifobView;
    case sotTrigger:
        return ifobTrigger;
    case sotComputedField:
        return ifobComputedField;
    // A validation expression belongs to a domain, so the dependency is reported as one on the
    // domain.
    case sotValidation:
        return ifobDomain;
    case sotProcedure:
        return ifobProcedure;
    case sotExpressionIndex:
        return ifobExpressionIndex;
    case sotException:
        return ifobException;
    case sotUser:
        return ifobUser;
    case sotField:
        return ifobField;
    case sotIndex:
        return ifobIndex;
    // InterBase numbers its generators 11 and its UDFs 14.
    case sotCharacterSet:
        return ifobGenerator;
    case sotRole:
        return ifobRole;
    // Type 14 depends on the server: Firebird and Yaffil use it for generators, and any other kind
    // is read as InterBase, where it means a UDF. Type 15 is a UDF whatever the server.
    case sotGenerator: {
        const int kind = database->ServerKind();
        return kind == skFirebird || kind == skYaffil ? ifobGenerator : ifobUDF;
    }
    case sotUDF:
        return ifobUDF;
    case sotBlobFilter:
        return ifobBlobFilter;
    case sotCollation:
        return ifobCollation;
    // A package's header and body are separate server types but one object in the model.
    case sotPackage:
    case sotPackageBody:
        return ifobPackage;
    case dqtPrimary:
        return ifobPrimary;
    case dqtUnique:
        return ifobUnique;
    case dqtCheck:
        return ifobCheck;
    // Codes such as 12 (sotUserGroup) and the DDL privilege classes 21 to 32 have no matching
    // model object and end here.
    default:
        throw EIFObjectTypeError(QStringLiteral("Undefined IB object's type"));
    }
}

// Picks the database option that governs whether system objects of a kind are shown. Columns go
// with their tables and all constraint kinds share one group. Kinds without a group, such as views
// and procedures, give sooUnknown, which IsObjectVisible treats as hidden.
TSystemObjectOption ObjectTypeToFilterGroup(TIFDBObject type)
{
    switch (type) {
    case ifobDomain:
        return sooDomains;
    case ifobTable:
    case ifobField:
    case ifobComputedField:
        return sooTables;
    case ifobPrimary:
    case ifobForeign:
    case ifobUnique:
    case ifobCheck:
        return sooConstraints;
    case ifobIndex:
    case ifobExpressionIndex:
        return sooIndices;
    case ifobTrigger:
        return sooTriggers;
    case ifobGenerator:
        return sooGenerators;
    case ifobRole:
        return sooRoles;
    default:
        return sooUnknown;
    }
}

// Gives skUnknown for a null class or one without statement codes, so callers must be ready for
// that value; nothing is raised.
int GetCreateOperationCode(const QMetaObject* cls)
{
    return OperationCodesOf(cls).Create;
}
int GetDropOperationCode(const QMetaObject* cls)
{
    return OperationCodesOf(cls).Drop;
}

// Tables and views share gokRelation, so the result cannot tell which of the two was meant.
TGrantObjectKind ObjectTypeToGrantObjectKind(TIFDBObject type)
{
    switch (type) {
    case ifobTable:
    case ifobView:
        return gokRelation;
    case ifobProcedure:
        return gokProcedure;
    case ifobRole:
        return gokRole;
    default:
        return gokNone;
    }
}

// The receiving side of a grant. A role can stand on both sides, so it has a value here and in
// ObjectTypeToGrantObjectKind, while a table can be granted on but is no grantee.
TGranteeKind ObjectTypeToGranteeKind(TIFDBObject type)
{
    switch (type) {
    case ifobUser:
        return gkUser;
    case ifobRole:
        return gkRole;
    case ifobProcedure:
        return gkProcedure;
    case ifobTrigger:
    case ifobDBTrigger:
        return gkTrigger;
    case ifobView:
        return gkView;
    default:
        return gkNone;
    }
}

// Takes the server's numbers, not TIFDBObject codes; both are integers, so the compiler will not
// catch a mix-up. A server type of 8, for example, gives gkUser.
TGranteeKind GranteeKindFromObjectType(int serverObjectType)
{
    switch (serverObjectType) {
    case sotUser:
        return gkUser;
    case sotRole:
        return gkRole;
    case sotProcedure:
        return gkProcedure;
    case sotTrigger:
        return gkTrigger;
    case sotView:
        return gkView;
    default:
        return gkNone;
    }
}

// The inverse of GranteeKindFromObjectType. An unknown kind yields sotRelation, which is 0 and not
// a grantee type, so converting it back gives gkNone again.
TServerObjectType GranteeKindToObjectType(int granteeKind)
{
    switch (granteeKind) {
    case gkUser:
        return sotUser;
    case gkRole:
        return sotRole;
    case gkProcedure:
        return sotProcedure;
    case gkTrigger:
        return sotTrigger;
    case gkView:
        return sotView;
    default:
        return sotRelation;
    }
}

// The keyword that names the grantee's type in SQL; empty for gkNone and unknown values.
QString GranteeKindToText(int granteeKind)
{
    switch (granteeKind) {
    case gkUser:
        return QStringLiteral("USER");
    case gkRole:
        return QStringLiteral("ROLE");
    case gkProcedure:
        return QStringLiteral("PROCEDURE");
    case gkTrigger:
        return QStringLiteral("TRIGGER");
    case gkView:
        return QStringLiteral("VIEW");
    default:
        return {};
    }
}

TPrivilegeKind PrivilegeFromLetter(const QString& letter)
{
    // Surrounding blanks and lower case are accepted, so "s " becomes "S" and gives prvSelect. The
    // length test then refuses whole words: "DELETE" gives prvNone, not prvDelete.
    const QString l = letter.trimmed().toUpper();
    if (l.size() != 1)
        return prvNone;
    switch (l[0].unicode()) {
    case 'S':
        return prvSelect;
    case 'I':
        return prvInsert;
    case 'D':
        return prvDelete;
    case 'R':
        return prvReferences;
    case 'U':
        return prvUpdate;
    case 'X':
        return prvExecute;
    case 'M':
        return prvMembership;
    case 'T':
        return prvDecrypt;
    case 'G':
        return prvUsage;
    case 'C':
        return prvCreate;
    case 'L':
        return prvAlterAny;
    case 'O':
        return prvDropAny;
    case 'E':
        return prvLetterE;
    default:
        return prvNone;
    }
}

// Empty for prvNone, prvMembership and prvLetterE, which have no privilege keyword here, so a
// caller building a statement must skip an empty result.
QString PrivilegeToText(int privilege)
{
    switch (privilege) {
    case prvSelect:
        return QStringLiteral("SELECT");
    case prvInsert:
        return QStringLiteral("INSERT");
    case prvDelete:
        return QStringLiteral("DELETE");
    case prvReferences:
        return QStringLiteral("REFERENCES");
    case prvUpdate:
        return QStringLiteral("UPDATE");
    case prvExecute:
        return QStringLiteral("EXECUTE");
    case prvDecrypt:
        return QStringLiteral("DECRYPT");
    // The text already carries its ON part, unlike the other privileges, so a caller must not add
    // another one.
    case prvEncrypt:
        return QStringLiteral("ENCRYPT ON ENCRYPTION");
    case prvUsage:
        return QStringLiteral("USAGE");
    case prvCreate:
        return QStringLiteral("CREATE");
    case prvAlterAny:
        return QStringLiteral("ALTER ANY");
    case prvDropAny:
        return QStringLiteral("DROP ANY");
    default:
        return {};
    }
}

// The server's numbers and TGrantObjectKind overlap without agreeing: server type 5 is a
// procedure, but 5 in the enum is gokColumn. Values must therefore pass through this table and
// never be cast. Unlisted types give gokNone.
TGrantObjectKind PrivilegeObjectKindFromType(int serverObjectType)
{
    static const QHash<int, TGrantObjectKind> kinds = {
        {sotRelation, gokRelation},
        {sotProcedure, gokProcedure},
        {sotRole, gokRole},
        {sotType20, gokType20},
        {sotField, gokColumn},
        {sotCharacterSet, gokCharacterSet},
        {sotGenerator, gokGenerator},
        {sotCollation, gokCollation},
        {sotException, gokException},
        {sotUDF, gokExternalFunction},
        {sotTables, gokTables},
        {sotViews, gokViews},
        {sotProcedures, gokProcedures},
        {sotFunctions, gokFunctions},
        {sotPackages, gokPackages},
        {sotGenerators, gokGenerators},
        {sotDomains, gokDomains},
        {sotExceptions, gokExceptions},
        {sotRoles, gokRoles},
        {sotCharacterSets, gokCharacterSets},
        {sotCollations, gokCollations},
        {sotFilters, gokFilters},
        {sotPackage, gokPackage},
        {sotPackageBody, gokPackageBody},
    };
    return kinds.value(serverObjectType, gokNone);
}

// For the listed object classes the fixed SQL$ name wins over whatever text was passed, so
// gokTables gives "SQL$TABLES" in any case.
QString GetDDLPrivilegeObjectName(int privilegeObjectKind, const QString& text)
{
    switch (privilegeObjectKind) {
    case gokTables:
        return QStringLiteral("SQL$TABLES");
    case gokViews:
        return QStringLiteral("SQL$VIEWS");
    case gokProcedures:
        return QStringLiteral("SQL$PROCEDURES");
    case gokFunctions:
        return QStringLiteral("SQL$FUNCTIONS");
    case gokPackages:
        return QStringLiteral("SQL$PACKAGES");
    case gokGenerators:
        return QStringLiteral("SQL$GENERATORS");
    case gokDomains:
        return QStringLiteral("SQL$DOMAINS");
    case gokExceptions:
        return QStringLiteral("SQL$EXCEPTIONS");
    case gokRoles:
        return QStringLiteral("SQL$ROLES");
    case gokCollations:
        return QStringLiteral("SQL$COLLATIONS");
    case gokFilters:
        return QStringLiteral("SQL$FILTERS");
    default:
        return text;
    }
}

// Tells which privileges make sense for which kind of object. The range tests below rely on the
// order of TGrantObjectKind, so a kind added inside a range silently gains its privileges.
bool IsPrivilegeApplicable(int privilege, int kind)
{
    switch (privilege) {
    case prvExecute:
        return kind == gokProcedure || kind == gokFunction;
    case prvSelect:
    case prvInsert:
    case prvDelete:
        return kind == gokRelation;
    case prvReferences:
    // These two can be granted on single columns as well as on a whole table or view.
    case prvUpdate:
        return kind == gokRelation || kind == gokColumn;
    case prvUsage:
        // Covers the values 6 to 10: character sets, generators, collations, exceptions and
        // domains.
        return kind >= gokCharacterSet && kind <= gokDomain;
    case prvCreate:
    case prvAlterAny:
    case prvDropAny:
        // Covers the values 13 to 25, the kinds that stand for a whole class of objects. Single
        // packages (26) and package bodies (27) lie outside it.
        return kind >= gokTables && kind <= gokFilters;
    default:
        return false;
    }
}

// The name is inserted as given, so the caller must have quoted it already.
QString PrivilegeObjectText(int kind, const QString& quotedName)
{
    switch (kind) {
    case gokProcedure:
        return QStringLiteral("PROCEDURE ") + quotedName;
    case gokFunction:
        return QStringLiteral("FUNCTION ") + quotedName;
    default:
        return quotedName;
    }
}

bool IsObjectVisible(TMetaObject* object, bool userObjectsOnly)
{
    if (!object)
        return false;
    const bool system = object->GetSystem();
    // Settled before the database is looked at: with this flag the system-object options play no
    // part.
    if (userObjectsOnly)
        return !system;
    if (!system)
        return true;
    // The database is reached through TMetaItem, so a system object of another class has no
    // options to test and is shown.
    auto* item = qobject_cast<TMetaItem*>(object);
    TIFDatabase* db = item ? qobject_cast<TIFDatabase*>(item->GetDatabase()) : nullptr;
    if (!db)
        return true;
    TSystemObjectOption group = sooUnknown;
    // A class outside the code table raises in the conversion. Catching it here hides the object,
    // so one unlisted class does not break the display of a whole list.
    try {
        group = ObjectTypeToFilterGroup(ObjectClassToKtOType(object->metaObject()));
    } catch (const EIFObjectTypeError&) {
        return false;
    }
    // The test for sooUnknown keeps system objects without a group, such as system views, hidden
    // whatever the options contain.
    return group != sooUnknown && db->SystemObjectOptions().testFlag(group);
}

// The SQL keywords for the constraint kinds; empty for a type that is not a constraint.
QString ConstraintObjectTypeToText(TIFDBObject type)
{
    switch (type) {
    case ifobPrimary:
        return QStringLiteral("PRIMARY KEY");
    case ifobForeign:
        return QStringLiteral("FOREIGN KEY");
    case ifobUnique:
        return QStringLiteral("UNIQUE");
    case ifobCheck:
        return QStringLiteral("CHECK");
    default:
        return {};
    }
}

// Letter case is ignored but blanks are not: "cascade" gives ibriCascade, while "CASCADE " with a
// trailing blank gives ibriNone. Padded text must be trimmed by the caller.
TIFRIAction ParseForeignKeyRule(const QString& text)
{
    auto is = [&](const char* w) {
        return QString::compare(text, QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    if (is("CASCADE"))
        return ibriCascade;
    if (is("SET NULL"))
        return ibriSetNull;
    if (is("SET DEFAULT"))
        return ibriSetDefault;
    if (is("RESTRICT"))
        return ibriRestrict;
    if (is("NO ACTION"))
        return ibriNoAction;
    return ibriNone;
}

// Both ibriNone and ibriNoAction come out as "NO ACTION", so ibriNone does not survive a trip
// through text and ParseForeignKeyRule; it returns as ibriNoAction.
QString ForeignKeyRuleToText(TIFRIAction rule)
{
    switch (rule) {
    case ibriSetNull:
        return QStringLiteral("SET NULL");
    case ibriSetDefault:
        return QStringLiteral("SET DEFAULT");
    case ibriCascade:
        return QStringLiteral("CASCADE");
    case ibriRestrict:
        return QStringLiteral("RESTRICT");
    default:
        return QStringLiteral("NO ACTION");
    }
}

// Keeps apart a rule that was not given, which yields no text, and an explicit NO ACTION, which is
// written out.
QString ForeignKeyRuleToClause(TIFRIAction rule)
{
    return rule == ibriNone ? QString() : ForeignKeyRuleToText(rule);
}

} // namespace harlock
