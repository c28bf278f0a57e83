#include "ibmodel/IBObjectCodes.h"

#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"

#include <QHash>
#include <QMetaObject>

namespace harlock {

namespace {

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

struct TOpCodes {
    int Create;
    int Drop;
};

const QHash<QString, TOpCodes>& OperationCodes()
{
    static const QHash<QString, TOpCodes> codes = {
        {"TIFDomain", {11, 12}},    {"TIFTable", {23, 24}},        {"TIFField", {27, 29}},
        {"TIFIndex", {45, 46}},     {"TIFView", {50, 51}},         {"TIFProcedure", {58, 59}},
        {"TIFTrigger", {68, 69}},   {"TIFDBTrigger", {75, 69}},    {"TIFException", {80, 82}},
        {"TIFCollation", {88, 89}}, {"TIFGenerator", {93, 95}},    {"TIFUDF", {98, 99}},
        {"TIFPackage", {110, 112}}, {"TIFBlobFilter", {120, 121}}, {"TIBJournal", {124, 125}},
        {"TIFRole", {128, 129}},    {"TIFUser", {134, 136}},       {"TIFEmbeddedUser", {139, 141}},
        {"TIFReport", {146, 145}},
    };
    return codes;
}

TOpCodes OperationCodesOf(const QMetaObject* cls)
{
    if (!cls)
        return {175, 175};
    auto it = OperationCodes().constFind(ObjectClassName(cls));
    if (it != OperationCodes().constEnd())
        return it.value();
    for (const QMetaObject* m = cls; m; m = m->superClass())
        if (ObjectClassName(m) == QLatin1String("TIFConstraint"))
            return {39, 40};
    return {175, 175};
}

} // namespace

QString ObjectClassName(const QMetaObject* cls)
{
    if (!cls)
        return {};
    QString name = QString::fromLatin1(cls->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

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

TIFDBObject ObjectClassToKtOType(const QMetaObject* cls)
{
    return ObjectClassNameToKtOType(ObjectClassName(cls));
}

QString ObjectTypeToClassName(TIFDBObject type, bool listItem)
{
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
    if (type >= 0 && type < int(std::size(order)) && *order[type])
        return QString::fromLatin1(order[type]);
    return QStringLiteral("TMetaObject");
}

namespace {
QHash<QString, const QMetaObject*>& RegisteredClasses()
{
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}
} // namespace

void RegisterObjectClass(const QMetaObject* cls)
{
    if (cls)
        RegisteredClasses().insert(ObjectClassName(cls), cls);
}

const QMetaObject* ObjectTypeToClass(TIFDBObject type, bool listItem)
{
    return RegisteredClasses().value(ObjectTypeToClassName(type, listItem), nullptr);
}

TIFDBObject DependencyTypeToObjectType(const IIBNameRules* database, int dependencyType)
{
    if (!database)
        throw EIFObjectTypeError(
            QStringLiteral("Undefined IB object's type with unassigned database"));
    switch (dependencyType) { // RDB$DEPENDENT_TYPE codes, 100-104 of the queries
    case 0:
        return ifobTable;
    case 1:
        return ifobView;
    case 2:
        return ifobTrigger;
    case 3:
        return ifobComputedField;
    case 4:
        return ifobDomain;
    case 5:
        return ifobProcedure;
    case 6:
        return ifobExpressionIndex;
    case 7:
        return ifobException;
    case 8:
        return ifobUser;
    case 9:
        return ifobField;
    case 10:
        return ifobIndex;
    case 11:
        return ifobGenerator;
    case 13:
        return ifobRole;
    case 14: {
        const int kind = database->ServerKind();
        return kind == skFirebird || kind == skYaffil ? ifobGenerator : ifobUDF;
    }
    case 15:
        return ifobUDF;
    case 16:
        return ifobBlobFilter;
    case 17:
        return ifobCollation;
    case 18:
    case 19:
        return ifobPackage;
    case 100:
        return ifobPrimary;
    case 101:
        return ifobUnique;
    case 104:
        return ifobCheck;
    default:
        throw EIFObjectTypeError(QStringLiteral("Undefined IB object's type"));
    }
}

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

int GetCreateOperationCode(const QMetaObject* cls)
{
    return OperationCodesOf(cls).Create;
}
int GetDropOperationCode(const QMetaObject* cls)
{
    return OperationCodesOf(cls).Drop;
}

int ObjectTypeToGrantObjectKind(TIFDBObject type)
{
    switch (type) {
    case ifobTable:
    case ifobView:
        return 1;
    case ifobProcedure:
        return 2;
    case ifobRole:
        return 3;
    default:
        return 0;
    }
}

int ObjectTypeToGranteeKind(TIFDBObject type)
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

int GranteeKindFromObjectType(int serverObjectType)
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

int GranteeKindToObjectType(int granteeKind)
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

int PrivilegeFromLetter(const QString& letter)
{
    const QString l = letter.trimmed().toUpper();
    if (l.size() != 1)
        return 0;
    switch (l[0].unicode()) {
    case 'S':
        return 1;
    case 'I':
        return 2;
    case 'D':
        return 3;
    case 'R':
        return 4;
    case 'U':
        return 5;
    case 'X':
        return 6;
    case 'M':
        return 7;
    case 'T':
        return 8;
    case 'G':
        return 10;
    case 'C':
        return 11;
    case 'L':
        return 12;
    case 'O':
        return 13;
    case 'E':
        return 14;
    default:
        return 0;
    }
}

// The privilege codes are PrivilegeFromLetter's.
QString PrivilegeToText(int privilege)
{
    switch (privilege) {
    case 1:
        return QStringLiteral("SELECT");
    case 2:
        return QStringLiteral("INSERT");
    case 3:
        return QStringLiteral("DELETE");
    case 4:
        return QStringLiteral("REFERENCES");
    case 5:
        return QStringLiteral("UPDATE");
    case 6:
        return QStringLiteral("EXECUTE");
    case 8:
        return QStringLiteral("DECRYPT");
    case 9:
        return QStringLiteral("ENCRYPT ON ENCRYPTION");
    case 10:
        return QStringLiteral("USAGE");
    case 11:
        return QStringLiteral("CREATE");
    case 12:
        return QStringLiteral("ALTER ANY");
    case 13:
        return QStringLiteral("DROP ANY");
    default:
        return {};
    }
}

int PrivilegeObjectKindFromType(int serverObjectType)
{
    static const QHash<int, int> kinds = {
        {0, 1},   {5, 2},   {13, 3},  {20, 4},  {9, 5},   {11, 6},  {14, 7},  {17, 8},
        {7, 9},   {15, 11}, {21, 13}, {22, 14}, {23, 15}, {24, 16}, {25, 18}, {26, 19},
        {27, 20}, {28, 21}, {29, 22}, {30, 23}, {31, 24}, {32, 25}, {18, 26}, {19, 27},
    };
    return kinds.value(serverObjectType, 0);
}

QString GetDDLPrivilegeObjectName(int privilegeObjectKind, const QString& text)
{
    switch (privilegeObjectKind) { // the codes of PrivilegeObjectKindFromType
    case 13:
        return QStringLiteral("SQL$TABLES");
    case 14:
        return QStringLiteral("SQL$VIEWS");
    case 15:
        return QStringLiteral("SQL$PROCEDURES");
    case 16:
        return QStringLiteral("SQL$FUNCTIONS");
    case 18:
        return QStringLiteral("SQL$PACKAGES");
    case 19:
        return QStringLiteral("SQL$GENERATORS");
    case 20:
        return QStringLiteral("SQL$DOMAINS");
    case 21:
        return QStringLiteral("SQL$EXCEPTIONS");
    case 22:
        return QStringLiteral("SQL$ROLES");
    case 24:
        return QStringLiteral("SQL$COLLATIONS");
    case 25:
        return QStringLiteral("SQL$FILTERS");
    default:
        return text;
    }
}

// Privileges as PrivilegeFromLetter, kinds as PrivilegeObjectKindFromType.
bool IsPrivilegeApplicable(int privilege, int kind)
{
    switch (privilege) {
    case 6:
        return kind == 2 || kind == 12;
    case 1:
    case 2:
    case 3:
        return kind == 1;
    case 4:
    case 5:
        return kind == 1 || kind == 5;
    case 10:
        return kind >= 6 && kind <= 10;
    case 11:
    case 12:
    case 13:
        return kind >= 13 && kind <= 25;
    default:
        return false;
    }
}

bool IsObjectVisible(TMetaObject* object, bool userObjectsOnly)
{
    if (!object)
        return false;
    const bool system = object->GetSystem();
    if (userObjectsOnly)
        return !system;
    if (!system)
        return true;
    auto* item = qobject_cast<TMetaItem*>(object);
    TIFDatabase* db = item ? qobject_cast<TIFDatabase*>(item->GetDatabase()) : nullptr;
    if (!db)
        return true;
    TSystemObjectOption group = sooUnknown;
    try {
        group = ObjectTypeToFilterGroup(ObjectClassToKtOType(object->metaObject()));
    } catch (const EIFObjectTypeError&) {
        return false;
    }
    return group != sooUnknown && db->SystemObjectOptions().testFlag(group);
}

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

QString ForeignKeyRuleToClause(TIFRIAction rule)
{
    return rule == ibriNone ? QString() : ForeignKeyRuleToText(rule);
}

} // namespace harlock
