// A real script is split, classified and executed on the live server.
#include "tests/sqlparse/script/QtPrint.h"
#include "sqlparse/script/IBParser.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Statements the client handles itself rather than the server.
bool ClientSide(int kind)
{
    // The ranges include both ends. Of the kinds in the script below, 8, 163, 172 and 173 fall
    // under them.
    return (kind >= 0 && kind <= 4) || kind == 7 || kind == 8 || (kind >= 163 && kind <= 167) ||
           (kind >= 172 && kind <= 176);
}

TEST(LiveScript, FixtureIsClassifiedAndAcceptedByTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QFile file(QStringLiteral(HARLOCK_TEST_DATA_DIR "/sqlparse/script/schema_and_data.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TIBParser parser;
    parser.ClientDirectives = true;
    // The whole file is parsed before any statement is looked at; the counts and checks below need
    // the complete list.
    parser.ParseStream(&file, nullptr);
    ASSERT_TRUE(parser.Complete());

    std::map<int, int> kinds;
    for (int64_t i = 0; i < parser.GetStatementCount(); ++i) {
        auto* s = parser.GetIFStatement(i);
        EXPECT_TRUE(s->ErrorText.isEmpty())
            << i << ": " << s->GetSQLText().toStdString() << " -> " << s->ErrorText.toStdString();
        EXPECT_NE(s->Kind, skUnknown) << s->GetSQLText().toStdString();
        ++kinds[s->Kind];
    }
    // Domains, generators, exceptions, tables, indices, comments, a trigger and
    // procedures in SET TERM blocks, views, a role, grants and data.
    const std::map<int, int> expected = {
        {8, 1},  {173, 1}, {11, 3},  {93, 2},  {94, 1},  {80, 1},  {23, 2},  {45, 2}, {43, 1},
        {44, 1}, {172, 2}, {68, 1},  {58, 1},  {61, 1},  {50, 2},  {128, 1}, {56, 1}, {41, 1},
        {64, 1}, {96, 1},  {150, 5}, {151, 1}, {152, 1}, {160, 1}, {163, 1}};
    // Comparing whole maps also catches a kind that was not expected at all, not just a wrong
    // count. A statement added to the script has to be entered here.
    EXPECT_EQ(kinds, expected);
    // The start line of the last statement shows that line counting held through the entire file,
    // including the blocks under another terminator.
    EXPECT_EQ(parser.GetIFStatement(parser.GetStatementCount() - 1)->StartLine, 109);

    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(env.newDatabasePath(QStringLiteral("live_script")))))
        << db.error().toStdString();
    int executed = 0;
    for (int64_t i = 0; i < parser.GetStatementCount(); ++i) {
        auto* s = parser.GetIFStatement(i);
        if (ClientSide(s->Kind))
            continue;
        const QString sql = s->GetSQLText();
        // A refused statement is reported with its text and the loop goes on, so one run shows the
        // later failures too.
        EXPECT_TRUE(db.exec(sql)) << sql.toStdString() << "\n" << db.error().toStdString();
        ++executed;
    }
    // The map above adds up to 36 statements. Five are client-side, one each of 8, 163 and 173 and
    // two of 172, which leaves 31.
    EXPECT_EQ(executed, 31);
    QList<QStringList> rows;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT COUNT(*) FROM ORDERS"), &rows));
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("4"));
    ASSERT_TRUE(db.query(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 101"), &rows));
    // The apostrophe in the name must come through splitting and execution as a single character.
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("O'Brien"));
    EXPECT_TRUE(db.drop());
}

} // namespace
