/*
 * Checks the CREATE, CONNECT, DROP and COMMENT statements written for a whole database. Each test
 * sets up an offline TIFDatabase with a server identity, because the text depends on the server
 * version and on the definition options. Single quotes in paths, passwords and comments must come
 * out doubled.
 */
#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBMeta.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

TEST(IBDatabaseStatements, CreateAndConnectHoldPasswordsBackUnlessAsked)
{
    auto db = std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetServerIdentity(2, 3.0);
    db->SetHost("srv");
    db->SetName("/data/o'neil.fdb");
    db->SetLogin("SYSDBA");
    db->SetPassword("se'cret");
    db->SetCharSet("UTF8");
    db->SetRole("R1");
    // The path contains a quote and must be escaped to stay one literal, and the password is left
    // out until the option below asks for it.
    const QString create = GetCreateStatement(db.get());
    EXPECT_TRUE(create.startsWith("CREATE DATABASE '")) << create.toStdString();
    EXPECT_TRUE(create.contains("o''neil.fdb'")) << create.toStdString();
    EXPECT_TRUE(create.contains("\r\n  USER 'SYSDBA'"));
    EXPECT_FALSE(create.contains("PASSWORD"));
    EXPECT_TRUE(create.endsWith("\r\n  DEFAULT CHARACTER SET UTF8;"));
    // The setter replaces the whole set, so the new flag is combined with the options already
    // there.
    db->SetDefinitionOptions(db->DefinitionOptions() | odoDBDefIncludePassword);
    EXPECT_TRUE(GetCreateStatement(db.get()).contains("\r\n  PASSWORD 'se''cret'"));
    const QString connect = GetConnectStatement(db.get());
    EXPECT_TRUE(connect.startsWith("CONNECT '"));
    EXPECT_TRUE(connect.endsWith("\r\n  PASSWORD 'se''cret'\r\n  ROLE 'R1';"))
        << connect.toStdString();
    EXPECT_EQ(GetDropStatement(), QString("DROP DATABASE;"));
}

TEST(IBDatabaseStatements, CommentByServer)
{
    auto db = std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetServerIdentity(2, 3.0);
    db->SetIsParamCollationSupported(true);
    // From the same arguments, version 3.0 gets COMMENT ON and version 2.0 an update of the system
    // table.
    EXPECT_EQ(GetDatabaseCommentStatement(db.get(), "it's", false).toStdString(),
              "COMMENT ON DATABASE IS 'it''s';");
    db->SetServerIdentity(2, 2.0);
    // With true the value is written as the parameter :VALUE, so the comment text itself does not
    // appear in the statement.
    EXPECT_EQ(GetDatabaseCommentStatement(db.get(), "x", true).toStdString(),
              "update rdb$database set\r\nrdb$description = :VALUE;");
    EXPECT_EQ(GetDatabaseCommentStatement(db.get(), "it's", false).toStdString(),
              "update rdb$database set\r\nrdb$description = 'it''s';");
}
