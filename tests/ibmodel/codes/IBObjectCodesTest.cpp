/*
 * Checks the tables that translate between object kinds, classes, operation codes, privileges,
 * grantees and rule words, and the captions chosen by such codes. The tests call free functions
 * with literal codes and compare the answers, so they need neither a server nor a database object.
 * Where a function takes a class, it gets the meta object of a fake class, which carries the right
 * name and ancestry and nothing else. One piece of state is shared: the last test installs a
 * translation procedure for the whole process and must take it out again.
 */
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "tests/ibmodel/codes/FakeModelClasses.h"

#include "foundation/locale/LanguageSource.h"

#include <gtest/gtest.h>

using namespace harlock;

// A class is looked up by its own name and not by its ancestor's: TIFForeign derives from
// TIFConstraint and still answers ifobForeign, and TIFFunction does not fall back to its base
// TIFProcedure. The namespace plays no part, or the fake classes would not be found.
TEST(IBObjectCodes, ClassCodesByExactClass)
{
    EXPECT_EQ(ObjectClassToKtOType(&fake::TIFConstraint::staticMetaObject), ifobPrimary);
    EXPECT_EQ(ObjectClassToKtOType(&fake::TIFForeign::staticMetaObject), ifobForeign);
    EXPECT_EQ(ObjectClassToKtOType(&fake::TIFFunction::staticMetaObject), ifobFunction);
    try {
        ObjectClassToKtOType(&fake::TIFConstraintItem::staticMetaObject);
        // Reached only if the call above did not throw. An exception of another type passes the
        // handler below and fails the test as well.
        FAIL() << "no exception";
    } catch (const EIFObjectTypeError& e) {
        // The message gives the bare class name, although className() of the fake class includes
        // its namespace.
        EXPECT_EQ(e.Message(), QString("Internal error in method 'ObjectClassToKtOType'. Unknown "
                                       "class name 'TIFConstraintItem'"));
    }
    EXPECT_EQ(ObjectTypeToClassName(ifobComputedField, false), QString("TIFField"));
    EXPECT_EQ(ObjectTypeToClassName(ifobCheck, true), QString("TIFConstraintItem"));
    EXPECT_EQ(ObjectTypeToClassName(ifobDatabase, false), QString("TMetaObject"));
    EXPECT_EQ(ObjectTypeToClassName(ifobGrant, false), QString("TIBGrant"));
}

// A derived class has codes of its own, and create and drop differ: TIFDBTrigger gives 75 for
// create and 69 for drop. A null class is allowed and answers 175, the same as a function.
TEST(IBObjectCodes, OperationCodes)
{
    EXPECT_EQ(GetCreateOperationCode(&fake::TIFPrimary::staticMetaObject), 39);
    EXPECT_EQ(GetDropOperationCode(&fake::TIFForeign::staticMetaObject), 40);
    EXPECT_EQ(GetCreateOperationCode(&fake::TIFDBTrigger::staticMetaObject), 75);
    EXPECT_EQ(GetDropOperationCode(&fake::TIFDBTrigger::staticMetaObject), 69);
    EXPECT_EQ(GetCreateOperationCode(&fake::TIFFunction::staticMetaObject), 175);
    EXPECT_EQ(GetCreateOperationCode(&fake::TIFProcedure::staticMetaObject), 58);
    EXPECT_EQ(GetCreateOperationCode(nullptr), 175);
}

TEST(IBObjectCodes, DependencyTypes)
{
    // The first rules object keeps its default server kind. The same type number 14 means a
    // generator there and a UDF under the InterBase rules, so a lookup without rules throws and
    // does not guess.
    TIBNameRules fb, ib;
    ib.FServerKind = skInterBase;
    EXPECT_EQ(DependencyTypeToObjectType(&fb, 14), ifobGenerator);
    EXPECT_EQ(DependencyTypeToObjectType(&ib, 14), ifobUDF);
    EXPECT_EQ(DependencyTypeToObjectType(&fb, 104), ifobCheck);
    EXPECT_THROW(DependencyTypeToObjectType(&fb, 12), EIFObjectTypeError);
    EXPECT_THROW(DependencyTypeToObjectType(nullptr, 0), EIFObjectTypeError);
    EXPECT_EQ(ObjectTypeToFilterGroup(ifobExpressionIndex), sooIndices);
    EXPECT_EQ(ObjectTypeToFilterGroup(ifobProcedure), sooUnknown);
}

TEST(IBObjectCodes, PrivilegesAndGrantees)
{
    // Leading blanks and lower case are accepted. Letters without a privilege answer 0 and raise
    // nothing.
    EXPECT_EQ(PrivilegeFromLetter(" x"), 6);
    EXPECT_EQ(PrivilegeFromLetter("Q"), 0);
    EXPECT_EQ(PrivilegeFromLetter("Z"), 0);
    EXPECT_EQ(PrivilegeToText(9), QString("ENCRYPT ON ENCRYPTION"));
    EXPECT_TRUE(PrivilegeToText(7).isEmpty());
    // Goes there and back for each kind from 0 to 5, so two kinds that shared an object type would
    // show up here.
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(GranteeKindFromObjectType(GranteeKindToObjectType(k)), k);
    EXPECT_EQ(GranteeKindToText(4), QString("TRIGGER"));
    EXPECT_EQ(ObjectTypeToGranteeKind(ifobDBTrigger), 4);
    EXPECT_EQ(ObjectTypeToGrantObjectKind(ifobView), 1);
    EXPECT_EQ(PrivilegeObjectKindFromType(19), 27);
    EXPECT_EQ(PrivilegeObjectKindFromType(99), 0);
    EXPECT_EQ(GetDDLPrivilegeObjectName(25), QString("SQL$FILTERS"));
    // The second argument is the answer for a kind without a name of its own: 17 gives back
    // "keep", where 25 above has its own name.
    EXPECT_EQ(GetDDLPrivilegeObjectName(17, "keep"), QString("keep"));
    EXPECT_TRUE(IsPrivilegeApplicable(6, 12));
    EXPECT_TRUE(IsPrivilegeApplicable(5, 5));
    EXPECT_FALSE(IsPrivilegeApplicable(1, 5));
    EXPECT_TRUE(IsPrivilegeApplicable(13, 25));
    EXPECT_FALSE(IsPrivilegeApplicable(7, 1));
}

// GRANT and REVOKE name procedures and stored functions with their type word.
TEST(IBObjectCodes, PrivilegeObjectsAsStatementsNameThem)
{
    // An external function takes no type word although a stored one does. The name comes with its
    // quotes already on and must go through unchanged.
    const struct {
        int Kind;
        const char* Written;
    } rows[] = {
        {gokRelation, "\"T\""},          {gokProcedure, "PROCEDURE \"T\""},
        {gokFunction, "FUNCTION \"T\""}, {gokExternalFunction, "\"T\""},
        {gokGenerator, "\"T\""},         {gokNone, "\"T\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PrivilegeObjectText(row.Kind, "\"T\""), QString(row.Written)) << row.Kind;
}

TEST(IBObjectCodes, RuleWords)
{
    // Case does not matter but spacing does: with two blanks between the words the text is no rule
    // and answers ibriNone.
    EXPECT_EQ(ParseForeignKeyRule("set null"), ibriSetNull);
    EXPECT_EQ(ParseForeignKeyRule("set  null"), ibriNone);
    // Each of the five real rules must survive being written and read back. ibriNone is left out,
    // as it has no clause.
    for (TIFRIAction r : {ibriSetNull, ibriSetDefault, ibriCascade, ibriRestrict, ibriNoAction})
        EXPECT_EQ(ParseForeignKeyRule(ForeignKeyRuleToText(r)), r);
    EXPECT_EQ(ParseForeignKeyRule("no action"), ibriNoAction);
    EXPECT_EQ(ForeignKeyRuleToClause(ibriNoAction), "NO ACTION");
    EXPECT_TRUE(ForeignKeyRuleToClause(ibriNone).isEmpty());
    EXPECT_EQ(ConstraintObjectTypeToText(ifobForeign), QString("FOREIGN KEY"));
}

TEST(IBCaptions, ScriptOperationCaptions)
{
    // Codes without a caption, such as 182 and -1, answer the general "Executing statement..." and
    // never an empty text. The %s stays in the caption for the caller to fill.
    struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Connecting to %s..."},
        {35, "Executing statement..."},
        {182, "Executing statement..."},
        {-1, "Executing statement..."},
        {175, "Executing statement..."},
        {149, "Setting description for %s..."},
        {181, "Revoke privileges from %s..."},
        {172, "Setting terminator to \"%s\"..."},
        {124, "Create journal"},
        {158, "Updating %s..."},
    };
    for (auto& c : cases)
        EXPECT_EQ(GetScriptOperationCaption(c.code), QString(c.text)) << c.code;
}

TEST(IBCaptions, PaneCaptionsAndTranslation)
{
    EXPECT_EQ(GetObjectDescriptionCaption(81, "PK_X"), QString("Constraint Description [PK_X]"));
    EXPECT_TRUE(GetObjectDescriptionCaption(5, "X").isEmpty());
    EXPECT_EQ(GetExportFromCaption(39, "T"), QString("Export triggers from [T]"));
    EXPECT_TRUE(GetExportFromCaption(44, "T").isEmpty());
    EXPECT_EQ(GetClientLibraryStateCaption(5), QString("library is invalid"));
    EXPECT_EQ(GetClientLibraryStateCaption(9), QString("not defined"));
    // The leading blank belongs to the name.
    EXPECT_EQ(GetMemoryPoolName(7), QString(" Trigger requests"));
    // The procedure has to set the result on each call: texts it does not translate must get the
    // default back, which code 24 below checks.
    SetLocalizeProc([](const QString& id, const QString& def, const QString&, QString& result) {
        result = id == "sCreatingTable" ? QString("Tabelle %s anlegen...") : def;
    });
    EXPECT_EQ(GetScriptOperationCaption(23), QString("Tabelle %s anlegen..."));
    EXPECT_EQ(GetScriptOperationCaption(24), QString("Dropping table %s..."));
    // The procedure is process-wide, so leaving it in would change the captions other tests see.
    // The checks above are EXPECTs, which go on after a failure, so this line is still reached.
    SetLocalizeProc(nullptr);
}
