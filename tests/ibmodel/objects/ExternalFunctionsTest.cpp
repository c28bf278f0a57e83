/*
 * Checks external functions and BLOB filters: the text of their declarations, how names are looked
 * up, and how changes reach a server. The tests that need a server declare functions through a
 * plain admin connection, read them through TIFUDFs, run the generated SQL through admin again and
 * read the result into a new collection. A change takes one of three forms: ALTER EXTERNAL
 * FUNCTION, a drop followed by a new declaration, or direct writes to the system tables. Which one
 * depends on the server, the result type and whether arguments changed.
 */
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

TEST(ExternalFunctions, ArgumentTextByMechanism)
{
    struct Case {
        TIFFieldType type;
        int size;
        int mechanism;
        const char* expected;
    };
    // Passing by reference is the default and adds no suffix. A CSTRING passed by value and a BLOB
    // with FREE_IT also get none, while BY DESCRIPTOR is kept for a BLOB.
    const Case cases[] = {
        {ibftInteger, 4, TIFArgument::mchByValue, "INTEGER BY VALUE"},
        {ibftInteger, 4, TIFArgument::mchByReference, "INTEGER"},
        {ibftInteger, 4, TIFArgument::mchFreeIt, "INTEGER FREE_IT"},
        {ibftInteger, 4, TIFArgument::mchByDescriptor, "INTEGER BY DESCRIPTOR"},
        {ibftInteger, 4, TIFArgument::mchNull, "INTEGER NULL"},
        {ibftCString, 10, TIFArgument::mchByValue, "CSTRING(10)"},
        {ibftBlob, 8, TIFArgument::mchFreeIt, "BLOB"},
        {ibftBlob, 8, TIFArgument::mchByDescriptor, "BLOB BY DESCRIPTOR"},
    };
    for (const Case& c : cases) {
        TIFArgument argument;
        argument.FieldData()->SetDataType(c.type);
        argument.FieldData()->SetSize(c.size);
        argument.FieldData()->SetCharacterLen(c.size);
        argument.SetMechanism(c.mechanism);
        QString text;
        argument.GetCreateSQL(text);
        EXPECT_EQ(text, c.expected) << c.expected;
    }
}

// Functions and filters share their collection base: the second connection on
// Unicode connections, the system flag of the row and the dialect's name rule.
TEST(ExternalItems, CollectionsShareTheExternalItemRules)
{
    struct Case {
        int Dialect;
        const char* CharSet;
        bool CaseSensitive;
        bool SecondConnection;
    };
    // Dialect 3 keeps the case of names and dialect 1 does not. The Unicode character sets ask for
    // the second connection, the other two do not.
    const Case cases[] = {{3, "UTF8", true, true},
                          {1, "WIN1252", false, false},
                          {3, "UNICODE_FSS", true, true},
                          {1, "NONE", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CharSet);
        std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
        // Offline, no server version is read from a connection, so the character set settles the
        // connection rule. The server test below shows UTF8 on Firebird 3 staying on the main
        // connection.
        db->SetOffline(true);
        db->SetOfflineSQLDialect(c.Dialect);
        db->SetCharSet(c.CharSet);
        TIFUDFs functions(db.get());
        TIFBlobFilters filters(db.get());
        // The casts give both list elements one type, so functions and filters are tested through
        // their shared base class.
        for (TIFExternalItemsCollection* collection :
             {static_cast<TIFExternalItemsCollection*>(&functions),
              static_cast<TIFExternalItemsCollection*>(&filters)}) {
            EXPECT_EQ(collection->IsCaseSensitive(), c.CaseSensitive);
            EXPECT_EQ(collection->UsesSecondConnection(), c.SecondConnection);
        }
        TIFUDF* udf = functions.Add();
        udf->SetName("Lower_Case");
        TIFBlobFilter* filter = filters.Add();
        filter->SetName("Filter_A");
        // With dialect 1 "LOWER_CASE" finds "Lower_Case"; with dialect 3 it does not. Comparing
        // the lookup result with the negated flag covers both outcomes in one line.
        EXPECT_EQ(functions.FindByName("LOWER_CASE") == udf, !c.CaseSensitive);
        EXPECT_EQ(filters.FindByName("FILTER_A") == filter, !c.CaseSensitive);
        EXPECT_EQ(functions.FindByName("Lower_Case"), udf);
    }
    // Without a database names keep their case.
    TIFUDFs alone(nullptr);
    EXPECT_TRUE(alone.IsCaseSensitive());
    EXPECT_FALSE(alone.UsesSecondConnection());
}

namespace {

// Prepares a database object for the given path but does not connect; the caller does that and
// owns the object. Clearing the modifications keeps the login settings from counting as edits.
std::unique_ptr<TIFDatabase> OpenModel(const FbTestEnv& env, const QString& path)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    return db;
}

} // namespace

TEST(ExternalFunctions, DeclaredReadBackWrittenAndAltered)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("udfs"));
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    // Declaring needs no loadable module; only calling the function would.
    ASSERT_TRUE(admin.exec("declare external function F_TWO integer, double precision "
                           "returns double precision by value "
                           "entry_point 'e''p' module_name 'ib_udf'"))
        << admin.error().toStdString();
    // The result comes back in the second parameter instead of a separate return value, so this
    // function has two arguments in all.
    ASSERT_TRUE(admin.exec("declare external function F_RET cstring(10), integer "
                           "returns parameter 2 entry_point 'r' module_name 'm'"))
        << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("declare external function F_BLOB cstring(20) returns blob "
                           "entry_point 'b' module_name 'm'"))
        << admin.error().toStdString();
    // Firebird 3 keeps PSQL functions in the same system table as external ones, so the collection
    // has to leave this one out.
    ASSERT_TRUE(admin.exec("create function PSQL_F returns integer as begin return 1; end"))
        << admin.error().toStdString();
    std::unique_ptr<TIFDatabase> db = OpenModel(env, path);
    ASSERT_TRUE(db->Connect());
    {
        // The inner block ends this collection before the next one reads the functions again, so
        // later values can only come from the server, and before the database disconnects.
        TIFUDFs udfs(db.get());
        // Firebird 3 reads module names right on the main connection.
        EXPECT_FALSE(udfs.UsesSecondConnection());
        udfs.Refresh();
        EXPECT_FALSE(udfs.FindByName("PSQL_F")) << "functions without an entry point are omitted";
        ASSERT_EQ(udfs.Count(), 3);

        TIFUDF* two = udfs.FindByName("F_TWO");
        ASSERT_TRUE(two);
        EXPECT_EQ(two->GetEntryPoint(), "e'p");
        EXPECT_EQ(two->GetLibName(), "ib_udf");
        // Two inputs and the return value, which sits at position 0 and is marked as not being an
        // input.
        ASSERT_EQ(two->Arguments()->Count(), 3);
        EXPECT_EQ(two->GetRetArg(), 0);
        EXPECT_FALSE(two->Arguments()->GetItem(0)->GetIsInput());
        EXPECT_EQ(two->Arguments()->GetItem(0)->GetMechanism(), TIFArgument::mchByValue);
        EXPECT_EQ(two->Arguments()->GetReturnArgument(), two->Arguments()->GetItem(0));
        QString text;
        two->GetCreateSQL(text);
        EXPECT_EQ(text, "DECLARE EXTERNAL FUNCTION F_TWO\r\n  INTEGER,\r\n  DOUBLE PRECISION\r\n"
                        "RETURNS DOUBLE PRECISION BY VALUE\r\n"
                        "ENTRY_POINT 'e''p' MODULE_NAME 'ib_udf';");
        two->GetDropSQLFor({}, text);
        EXPECT_EQ(text, "DROP EXTERNAL FUNCTION F_TWO;");

        TIFUDF* ret = udfs.FindByName("F_RET");
        ASSERT_TRUE(ret);
        // The number is a parameter position counted from 1, as in RETURNS PARAMETER 2, so the
        // matching list index is 1.
        EXPECT_EQ(ret->GetRetArg(), 2);
        ASSERT_EQ(ret->Arguments()->Count(), 2);
        EXPECT_EQ(ret->Arguments()->GetReturnArgument(), ret->Arguments()->GetItem(1));
        QString create;
        ret->GetCreateSQL(create);
        // This check and the next leave open what follows CSTRING(10) directly, so only the parts
        // around it are fixed.
        EXPECT_TRUE(create.startsWith("DECLARE EXTERNAL FUNCTION F_RET\r\n  CSTRING(10)"))
            << create.toStdString();
        EXPECT_TRUE(create.contains(",\r\n  INTEGER\r\nRETURNS PARAMETER 2\r\n"
                                    "ENTRY_POINT 'r' MODULE_NAME 'm';"))
            << create.toStdString();
        // The generated declaration is accepted by the server as it stands.
        ASSERT_TRUE(admin.exec("drop external function F_RET"));
        ASSERT_TRUE(admin.exec(create.chopped(1))) << admin.error().toStdString();

        // A non-BLOB result is altered in place, and the server takes the statement.
        two->SetEntryPoint("new_ep");
        two->GetAlterSQL(text);
        EXPECT_EQ(text,
                  "ALTER EXTERNAL FUNCTION F_TWO\r\nENTRY_POINT 'new_ep' MODULE_NAME 'ib_udf';");
        ASSERT_TRUE(admin.exec(text.chopped(1))) << admin.error().toStdString();

        // A BLOB result is dropped and declared again.
        TIFUDF* blob = udfs.FindByName("F_BLOB");
        ASSERT_TRUE(blob);
        ASSERT_TRUE(blob->Arguments()->GetReturnArgument());
        EXPECT_EQ(blob->Arguments()->GetReturnArgument()->FieldData()->DataType(), ibftBlob);
        blob->SetEntryPoint("b2");
        blob->GetAlterSQL(text);
        EXPECT_TRUE(text.startsWith("DROP EXTERNAL FUNCTION F_BLOB;\r\nDECLARE EXTERNAL FUNCTION "
                                    "F_BLOB\r\n  CSTRING(20)"))
            << text.toStdString();
        // The server keeps a BLOB result as a trailing result parameter.
        EXPECT_TRUE(text.endsWith("  BLOB\r\nRETURNS PARAMETER 2\r\n"
                                  "ENTRY_POINT 'b2' MODULE_NAME 'm';"))
            << text.toStdString();
        // Splits the script at its first line break, which ends the DROP statement. That statement
        // is 30 characters long, so split is 30: left(29) drops its semicolon, mid(32) skips the
        // two line-break characters, and chopped(1) removes the last semicolon.
        const qsizetype split = text.indexOf(QStringLiteral("\r\n"));
        ASSERT_TRUE(admin.exec(text.left(split - 1))) << admin.error().toStdString();
        ASSERT_TRUE(admin.exec(text.mid(split + 2).chopped(1))) << admin.error().toStdString();

        // The apostrophe is doubled in the literal, and the comment reads back as typed in the
        // second block.
        two->SetComment(QStringLiteral("it's"));
        EXPECT_EQ(two->GetDescriptionSQL(false),
                  "COMMENT ON EXTERNAL FUNCTION F_TWO IS 'it''s';");
        ASSERT_TRUE(admin.exec(two->GetDescriptionSQL(false).chopped(1)))
            << admin.error().toStdString();
    }
    {
        // A new collection holds none of the edits made above, so these values show what the
        // server stored.
        TIFUDFs udfs(db.get());
        udfs.Refresh();
        TIFUDF* two = udfs.FindByName("F_TWO");
        ASSERT_TRUE(two);
        EXPECT_EQ(two->GetEntryPoint(), "new_ep");
        EXPECT_EQ(two->GetCommentText(), "it's");
        TIFUDF* ret = udfs.FindByName("F_RET");
        ASSERT_TRUE(ret);
        EXPECT_EQ(ret->GetRetArg(), 2);
        EXPECT_EQ(ret->Arguments()->Count(), 2);
        TIFUDF* blob = udfs.FindByName("F_BLOB");
        ASSERT_TRUE(blob);
        EXPECT_EQ(blob->GetEntryPoint(), "b2");
        // The CSTRING input and the trailing BLOB result; declaring the function again has not
        // added a third argument.
        ASSERT_EQ(blob->Arguments()->Count(), 2);
        EXPECT_EQ(blob->Arguments()->GetItem(1)->FieldData()->DataType(), ibftBlob);
    }
    db->Disconnect();
    admin.drop();
}

TEST(ExternalFunctions, ArgumentRowsRewrittenWithoutAlterStatement)
{
    // Offline model of an older server: the function row is updated and the
    // argument rows deleted and inserted again.
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    TIFUDFs udfs(db.get());
    TIFUDF* udf = udfs.Add();
    udf->SetName("F_O");
    udf->SetEntryPoint("ep");
    udf->SetLibName("lib");
    TIFArgument* result = udf->Arguments()->Add();
    // Position 0 together with the cleared input flag marks the return value; the input below
    // takes position 1.
    result->SetPos(0);
    result->SetIsInput(false);
    result->FieldData()->SetDataType(ibftInteger);
    TIFArgument* input = udf->Arguments()->Add();
    input->SetPos(1);
    input->FieldData()->SetDataType(ibftSmallint);
    // Sets the baseline, so the first GetAlterSQL has nothing to report and returns an empty text.
    udf->ClearModifications(false);
    QString text;
    udf->GetAlterSQL(text);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    // The edit is made on the argument, but the function that owns it has to notice it, or no
    // alteration would be generated.
    input->SetMechanism(TIFArgument::mchByValue);
    EXPECT_TRUE(udf->IsModified());
    udf->GetAlterSQL(text);
    EXPECT_TRUE(text.startsWith("UPDATE RDB$FUNCTIONS SET\r\nRDB$MODULE_NAME='lib',\r\n"
                                "RDB$RETURN_ARGUMENT=0,\r\nRDB$ENTRYPOINT='ep'\r\n"
                                "WHERE RDB$FUNCTION_NAME='F_O';\r\n"))
        << text.toStdString();
    // Both argument rows are inserted again although only one was edited, because the delete
    // clears the rows of the whole function.
    EXPECT_EQ(text.count(QStringLiteral("DELETE FROM RDB$FUNCTION_ARGUMENTS f")), 1)
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("INSERT INTO RDB$FUNCTION_ARGUMENTS(")), 2);
    // After the function name come the position, the mechanism and the field type. The edited
    // input has position 1, mechanism 0 for by value and type 7 for SMALLINT; the result has
    // position 0, mechanism 1 and type 8 for INTEGER.
    EXPECT_TRUE(text.contains("'F_O',1,0,7,")) << text.toStdString();
    EXPECT_TRUE(text.contains("'F_O',0,1,8,")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(");"));
    EXPECT_FALSE(text.contains("ALTER EXTERNAL FUNCTION"));
}

TEST(ExternalFunctions, ArgumentChangeOnFirebirdDeclaresAgain)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("udfargs"));
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("declare external function F_ARGS integer, smallint "
                           "returns integer by value entry_point 'ea' module_name 'ib_udf'"))
        << admin.error().toStdString();
    std::unique_ptr<TIFDatabase> db = OpenModel(env, path);
    ASSERT_TRUE(db->Connect());
    {
        TIFUDFs udfs(db.get());
        udfs.Refresh();
        TIFUDF* udf = udfs.FindByName("F_ARGS");
        ASSERT_TRUE(udf);
        // Two inputs and the return value.
        ASSERT_EQ(udf->Arguments()->Count(), 3);
        // The second input becomes a double precision.
        TIFArgument* second = nullptr;
        // The argument is searched by position, so the test does not depend on the order of the
        // list.
        for (int i = 0; i < udf->Arguments()->Count(); ++i)
            if (udf->Arguments()->GetItem(i)->GetPos() == 2)
                second = udf->Arguments()->GetItem(i);
        ASSERT_TRUE(second);
        second->FieldData()->SetDataType(ibftDouble);
        // The size goes with the type: a double precision takes 8 bytes, unlike the SMALLINT it
        // replaces.
        second->FieldData()->SetSize(8);
        ASSERT_TRUE(udf->IsModified());
        QString text;
        udf->GetAlterSQL(text);
        // ALTER EXTERNAL FUNCTION can change only the entry point and the module, not the
        // arguments. With neither that nor row updates in the text, dropping and declaring again
        // is the way left.
        EXPECT_FALSE(text.contains("RDB$FUNCTION_ARGUMENTS")) << text.toStdString();
        EXPECT_FALSE(text.contains("ALTER EXTERNAL FUNCTION")) << text.toStdString();
        ASSERT_TRUE(text.startsWith("DROP EXTERNAL FUNCTION F_ARGS;\r\nDECLARE EXTERNAL "
                                    "FUNCTION F_ARGS\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("  INTEGER,\r\n  DOUBLE PRECISION\r\nRETURNS INTEGER BY VALUE"))
            << text.toStdString();
        // Both statements are queued, and the server takes them.
        TIFCompileSequence* sequence = udf->GetCompileSequence();
        // The drop has to run before the declaration, so the items are executed in sequence order.
        ASSERT_EQ(sequence->Count(), 2);
        for (int i = 0; i < sequence->Count(); ++i) {
            QString sql = sequence->GetItem(i)->GetSQLText();
            // The semicolon is removed only if there is one, so the loop does not depend on
            // whether an item carries it.
            if (sql.endsWith(QLatin1Char(';')))
                sql.chop(1);
            ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString() << " " << sql.toStdString();
        }
    }
    {
        // Reads the function into a new collection, to show that the changed argument type was
        // really stored.
        TIFUDFs udfs(db.get());
        udfs.Refresh();
        TIFUDF* udf = udfs.FindByName("F_ARGS");
        ASSERT_TRUE(udf);
        TIFArgument* second = nullptr;
        for (int i = 0; i < udf->Arguments()->Count(); ++i)
            if (udf->Arguments()->GetItem(i)->GetPos() == 2)
                second = udf->Arguments()->GetItem(i);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->FieldData()->DataType(), ibftDouble);
    }
    db->Disconnect();
    admin.drop();
}
