// The server's object type numbers against the names the model gives them: the types the
// server lists in RDB$TYPES, and the types under which DDL privileges are recorded.
#include "ibmodel/IBObjectCodes.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Each test gets a new, empty database; the type names and the privileges are then read from its
// system tables.
struct ServerObjectTypesLive : ::testing::Test {
    IscTestDb admin;

    void SetUp() override
    {
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            GTEST_SKIP() << "no Firebird server";
        ASSERT_TRUE(admin.create(env.remote(env.newDatabasePath(QStringLiteral("objtypes")))))
            << admin.error().toStdString();
    }
    void TearDown() override
    {
        // There is no handle when SetUp skipped or failed to create the database, and then there
        // is nothing to drop.
        if (admin.handle())
            admin.drop();
    }
    QList<QStringList> Rows(const QString& sql)
    {
        QList<QStringList> rows;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. After a failed query the caller gets whatever rows were read, so
        // callers check the size first.
        EXPECT_TRUE(admin.query(sql, &rows))
            << sql.toStdString() << ": " << admin.error().toStdString();
        return rows;
    }
};

TEST_F(ServerObjectTypesLive, TypeNamesOfTheServer)
{
    const struct {
        TServerObjectType Type;
        const char* Name;
    } rows[] = {
        {sotRelation, "RELATION"},
        {sotView, "VIEW"},
        {sotTrigger, "TRIGGER"},
        {sotComputedField, "COMPUTED_FIELD"},
        {sotValidation, "VALIDATION"},
        {sotProcedure, "PROCEDURE"},
        {sotExpressionIndex, "EXPRESSION_INDEX"},
        {sotException, "EXCEPTION"},
        {sotUser, "USER"},
        {sotField, "FIELD"},
        {sotIndex, "INDEX"},
        {sotCharacterSet, "CHARACTER_SET"},
        {sotUserGroup, "USER_GROUP"},
        {sotRole, "ROLE"},
        {sotGenerator, "GENERATOR"},
        {sotUDF, "UDF"},
        {sotBlobFilter, "BLOB_FILTER"},
        {sotCollation, "COLLATION"},
        {sotPackage, "PACKAGE"},
        {sotPackageBody, "PACKAGE BODY"},
    };
    // The enumerator's number goes to the server and the name comes back: a wrong number finds
    // another type's name or no row at all.
    for (const auto& row : rows) {
        const QList<QStringList> names =
            Rows(QStringLiteral("select trim(rdb$type_name) from rdb$types where rdb$field_name = "
                                "'RDB$OBJECT_TYPE' and rdb$type = %1")
                     .arg(int(row.Type)));
        // Stops before names[0] is read from an empty list.
        ASSERT_EQ(names.size(), 1) << row.Name;
        EXPECT_EQ(names[0].value(0), QString::fromLatin1(row.Name)) << int(row.Type);
    }
}

// A DDL privilege is recorded under its class's pseudo-object and object type; the model
// reads the type back into the grant object kind whose pseudo-object that is.
TEST_F(ServerObjectTypesLive, DDLPrivilegesLoadIntoTheirClasses)
{
    const struct {
        const char* Grant;
        TServerObjectType Type;
        TGrantObjectKind Kind;
        const char* PseudoObject;
    } rows[] = {
        {"CREATE TABLE", sotTables, gokTables, "SQL$TABLES"},
        {"ALTER ANY VIEW", sotViews, gokViews, "SQL$VIEWS"},
        {"DROP ANY PROCEDURE", sotProcedures, gokProcedures, "SQL$PROCEDURES"},
        {"CREATE FUNCTION", sotFunctions, gokFunctions, "SQL$FUNCTIONS"},
        {"CREATE PACKAGE", sotPackages, gokPackages, "SQL$PACKAGES"},
        {"CREATE SEQUENCE", sotGenerators, gokGenerators, "SQL$GENERATORS"},
        {"CREATE DOMAIN", sotDomains, gokDomains, "SQL$DOMAINS"},
        {"CREATE EXCEPTION", sotExceptions, gokExceptions, "SQL$EXCEPTIONS"},
        {"CREATE ROLE", sotRoles, gokRoles, "SQL$ROLES"},
        {"CREATE COLLATION", sotCollations, gokCollations, "SQL$COLLATIONS"},
        {"CREATE FILTER", sotFilters, gokFilters, "SQL$FILTERS"},
    };
    for (const auto& row : rows) {
        // The privilege is granted to a user name alone; the test creates no such user.
        ASSERT_TRUE(
            admin.exec(QStringLiteral("GRANT %1 TO USER DDL_PROBE").arg(QLatin1String(row.Grant))))
            << row.Grant << ": " << admin.error().toStdString();
        // The stored object name is padded with blanks, but SQL comparison ignores trailing
        // blanks, so the plain name matches.
        const QList<QStringList> found =
            Rows(QStringLiteral("select rdb$object_type from rdb$user_privileges where rdb$user = "
                                "'DDL_PROBE' and rdb$relation_name = '%1'")
                     .arg(QLatin1String(row.PseudoObject)));
        // The rows name different pseudo-objects, so grants from earlier turns of the loop do not
        // add to this count.
        ASSERT_EQ(found.size(), 1) << row.Grant;
        // Three links are checked in turn: the server's number against the type, the type against
        // the grant kind, and the kind against the pseudo-object name. For CREATE TABLE that is
        // sotTables, gokTables and SQL$TABLES.
        EXPECT_EQ(found[0].value(0).toInt(), int(row.Type)) << row.Grant;
        EXPECT_EQ(PrivilegeObjectKindFromType(row.Type), row.Kind) << row.Grant;
        EXPECT_EQ(GetDDLPrivilegeObjectName(row.Kind), QString::fromLatin1(row.PseudoObject))
            << row.Grant;
    }
}

} // namespace
