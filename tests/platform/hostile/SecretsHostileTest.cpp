// The one routine that masks passwords, and the monitor records that use it.
#include "platform/PasswordMask.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibSQLMonitor.h"
#include "tests/platform/fib/FibTestDb.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Pairs of a text and its masked form. A value is masked when it follows a password word as a
// literal (quoted, q'..', hex or with a character set before it), when it is assigned with "=", or
// when rdb$set_context stores it under a password name. A word that is only selected, compared
// with a subquery or continued, as in PASSWORD_HINT, changes nothing. A literal that is never
// closed is masked up to the end of the text.
TEST(PasswordMask, Table)
{
    // In SQL the mask is a quoted literal whatever form the value had: PASSWORD "x" becomes
    // PASSWORD '*****'. Between the ";" of a connection string it is bare, as in Pwd=*****;,
    // because quotes there would end a literal that holds the whole string. A parameter such as
    // :pw stays in the statement, and its value is masked in the comment line "-- PW = 'x'"
    // further down, while "-- ID = 1" keeps its value.
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"CREATE USER U PASSWORD 'x'", "CREATE USER U PASSWORD '*****'"},
        {"create user u password 'it''s x' firstname 'F'", "create user u password '*****' firstname 'F'"},
        {"ALTER USER U SET PASSWORD \"x\"", "ALTER USER U SET PASSWORD '*****'"},
        {"CREATE USER U PASSWORD/**/'x'", "CREATE USER U PASSWORD/**/'*****'"},
        {"CREATE USER U PASSWORD /* a\n b */ 'x'", "CREATE USER U PASSWORD /* a\n b */ '*****'"},
        {"CREATE USER U PASSWORD -- c\n'x'", "CREATE USER U PASSWORD -- c\n'*****'"},
        {"CREATE USER U PASSWORD q'{x'y}'", "CREATE USER U PASSWORD '*****'"},
        {"CREATE USER U PASSWORD Q'!x!' USING PLUGIN Srp", "CREATE USER U PASSWORD '*****' USING PLUGIN Srp"},
        {"CREATE USER U PASSWORD q'(x)'", "CREATE USER U PASSWORD '*****'"},
        {"CREATE USER U PASSWORD q'[x]'", "CREATE USER U PASSWORD '*****'"},
        {"CREATE USER U PASSWORD q'<x>'", "CREATE USER U PASSWORD '*****'"},
        {"CONNECT 'db' USER 'u' PASSWORD 'x' SSHPASSWORD 'y'", "CONNECT 'db' USER 'u' PASSWORD '*****' SSHPASSWORD '*****'"},
        {"CONNECT 'db' SSHKEYFILE '/k' PHRASE 'y' USER 'u'", "CONNECT 'db' SSHKEYFILE '/k' PHRASE '*****' USER 'u'"},
        {"update t set pwd = 'x' where id = 1", "update t set pwd = '*****' where id = 1"},
        {"CREATE USER U PASSWORD 'never closed", "CREATE USER U PASSWORD '*****'"},
        {"-- SEC$PASSWORD = 'x'\r\n-- ID = 1", "-- SEC$PASSWORD = '*****'\r\n-- ID = 1"},
        {"-- PASSWD = x\r\n", "-- PASSWD = '*****'\r\n"},
        {"password=plain", "password='*****'"},
        {"CREATE USER U PASSWORD q'{never closed", "CREATE USER U PASSWORD '*****'"},
        {"CREATE USER U PASSWORD x'414243' FIRSTNAME 'F'", "CREATE USER U PASSWORD '*****' FIRSTNAME 'F'"},
        {"CREATE USER U PASSWORD _UTF8 'x'", "CREATE USER U PASSWORD _UTF8 '*****'"},
        {"ALTER USER U PASSWORD _WIN1252 X'41'", "ALTER USER U PASSWORD _WIN1252 '*****'"},
        {"ALTER USER U PASSWORD :pw;\r\n\r\n-- PW = 'x'\r\n-- ID = 1",
         "ALTER USER U PASSWORD :pw;\r\n\r\n-- PW = '*****'\r\n-- ID = 1"},
        {"select rdb$set_context('USER_SESSION', 'PASSWORD', 'x') from rdb$database",
         "select rdb$set_context('USER_SESSION', 'PASSWORD', '*****') from rdb$database"},
        {"RDB$SET_CONTEXT ( 'USER_TRANSACTION' , 'DB_PWD' , _UTF8 'it''s' )",
         "RDB$SET_CONTEXT ( 'USER_TRANSACTION' , 'DB_PWD' , _UTF8 '*****' )"},
        {"rdb$set_context('USER_SESSION', 'Password', :secret)\r\n-- SECRET = 'x'\r\n-- OTHER = 'y'",
         "rdb$set_context('USER_SESSION', 'Password', :secret)\r\n-- SECRET = '*****'\r\n-- OTHER = 'y'"},
        {"rdb$set_context('USER_SESSION', 'USER_NAME', 'x')", "rdb$set_context('USER_SESSION', 'USER_NAME', 'x')"},
        {"SELECT PASSWORD_HINT FROM T", "SELECT PASSWORD_HINT FROM T"},
        {"SELECT PASSWORD, NAME FROM USERS", "SELECT PASSWORD, NAME FROM USERS"},
        {"select 'password' from t", "select 'password' from t"},
        {"no secrets here", "no secrets here"},
        {"-- Привет\nCREATE USER U PaSsWoRd 'x'", "-- Привет\nCREATE USER U PaSsWoRd '*****'"},
        {"update t set c = 'ж', pWd = 'x'", "update t set c = 'ж', pWd = '*****'"},
        // Connection strings: a bare value after "=" up to ";", in braces, inside a literal.
        {"Driver=x;Server=s;Uid=u;Pwd=secret;Database=d", "Driver=x;Server=s;Uid=u;Pwd=*****;Database=d"},
        {"Uid=u;PWD = {se;cr et};Database=d", "Uid=u;PWD = *****;Database=d"},
        {"ON EXTERNAL 'Server=s;Password=secret' AS USER 'u'", "ON EXTERNAL 'Server=s;Password=*****' AS USER 'u'"},
        {"x 'Pwd=secret;Uid=u'", "x 'Pwd=*****;Uid=u'"},
        {"select 'Pwd' from t", "select 'Pwd' from t"},
        {"where PASSWORD = (select 1 from t)", "where PASSWORD = (select 1 from t)"},
        // A parameter given as a password, its line after a CR alone.
        {"ALTER USER U PASSWORD :p;\r-- P = 'x'\r-- ID = 1", "ALTER USER U PASSWORD :p;\r-- P = '*****'\r-- ID = 1"},
        {"ALTER USER U PASSWORD :p;\n-- P = 'x'\r\n-- ID = 1", "ALTER USER U PASSWORD :p;\n-- P = '*****'\r\n-- ID = 1"},
        // A quote right after a masked literal: masking again changes nothing.
        {"PASSWORD q'xax''", "PASSWORD '*****' '"},
        // Words of other languages.
        {"update t set KENNWORT = 'x' where id = 1", "update t set KENNWORT = '*****' where id = 1"},
        {"-- BENUTZER_KENNWORT = x\r\n-- ID = 1", "-- BENUTZER_KENNWORT = '*****'\r\n-- ID = 1"},
        {"update t set mot_de_passe = 'x', senha = 'y'", "update t set mot_de_passe = '*****', senha = '*****'"},
        {"update t set \u043f\u0430\u0440\u043e\u043b\u044c = 'x'", "update t set \u043f\u0430\u0440\u043e\u043b\u044c = '*****'"},
        {"update t set contrase\u00f1a = 'x'", "update t set contrase\u00f1a = '*****'"},
        {"Server=s;Wachtwoord=geheim", "Server=s;Wachtwoord=*****"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The table holds UTF-8 bytes. Decoding them first lets the Cyrillic and accented words
        // arrive as letters, which the keyword search has to match.
        const QString masked = MaskPasswords(QString::fromUtf8(c.text));
        EXPECT_EQ(masked, QString::fromUtf8(c.masked)) << c.text;
        // A masked text may pass through the routine again, so its own output must be a fixed
        // point. This is why q'xax'' followed by a stray quote gets a blank after the mask:
        // '*****'' without it would read as a doubled quote inside a literal still open, and the
        // second pass would give another text.
        EXPECT_EQ(MaskPasswords(masked), masked) << "masking twice changes " << c.text;
    }
    // Long texts: what follows a keyword is measured once, not again for every
    // keyword (the replay of the fuzz corpus bounds their time).
    const QString blanks = QStringLiteral("PASSWORD") + QString(200000, u' ') + QStringLiteral("x");
    // A bare x after the keyword, with no "=" and no quotes, is no value, so the text stays as it
    // is even after 200,000 blanks.
    EXPECT_EQ(MaskPasswords(blanks), blanks);
    // The first comment is never closed, so no value follows any keyword. The text has 330,000
    // characters; looking to its end anew from each of the 30,000 keywords would take about five
    // thousand million steps.
    EXPECT_EQ(MaskPasswords(QStringLiteral("PASSWORD /*").repeated(30000)),
              QStringLiteral("PASSWORD /*").repeated(30000));
    // The first "--" turns the rest of the line into a comment, so the literal on the next line is
    // the value that follows the keyword.
    EXPECT_EQ(MaskPasswords(QStringLiteral("PASSWORD --").repeated(30000) + QStringLiteral("\n'x'")),
              QStringLiteral("PASSWORD --").repeated(30000) + QStringLiteral("\n'*****'"));
}

TEST(PasswordMask, Names)
{
    // A name counts when a password word ends it, in any case and with any prefix. Digits and
    // underscores after the word are passed over, as in NEW_PWD2 and USER_PASSWORD_.
    for (const char* name : {"PASSWORD", "password", "PASSWD", "PWD", "SEC$PASSWORD", "SSHPassword",
                             "EncryptedPassword", "NEW_PWD2", "USER_PASSWORD_", "pwd1", "KENNWORT",
                             "Benutzer_Kennwort", "MOT_DE_PASSE", "Senha1", "Wachtwoord", "HASLO",
                             "has\u0142o", "\u043f\u0430\u0440\u043e\u043b\u044c", "Contrase\u00f1a"})
        EXPECT_TRUE(IsPasswordName(QString::fromUtf8(name))) << name;
    // Other letters after the word rule a name out: the "s" of StorePasswords, the "HASH" of
    // PWDHASH. An empty name is no password name.
    for (const char* name : {"", "PASSWORD_HINT", "StorePasswords", "USER", "PWDHASH", "ID"})
        EXPECT_FALSE(IsPasswordName(QString::fromUtf8(name))) << name;
}

// Collects what the base hook hands to its channel.
class RecordingHook : public TFIBSQLMonitorHook {
public:
    // Static because the factory makes the hook objects and the tests hold none of them. The list
    // outlives each hook, so SetUp has to clear it.
    static inline QStringList records;
    void WriteSQLData(const QString& text, int) override { records << text; }
    // Each kind of record is wanted, so a missing record can't be put down to a filter.
    bool IsFlagWanted(int) const override { return true; }
};

// Puts a RecordingHook in the place of the monitor hook for the length of one test.
class MonitorMasking : public testing::Test {
protected:
    void SetUp() override
    {
        RecordingHook::records.clear();
        SetMonitorHookFactory([] { return std::make_unique<RecordingHook>(); });
        // The reset comes after the new factory is set, so that a hook made earlier does not stay
        // in use.
        ResetMonitorHook();
    }
    void TearDown() override
    {
        // The same two steps with an empty factory, so that later tests in this process do not
        // write into the list.
        SetMonitorHookFactory({});
        ResetMonitorHook();
    }
};

TEST_F(MonitorMasking, EveryRecordOfTheBaseHookIsMasked)
{
    TFIBSQLMonitorHook* hook = MonitorHook();
    ASSERT_NE(hook, nullptr);
    // One password in single quotes here and one in double quotes below; both have to come out as
    // '*****' in single quotes.
    hook->ServiceMessage(QStringLiteral("ALTER USER X PASSWORD 'hunter2'"));
    TpFIBDatabase db;
    db.SetDBName(QStringLiteral("x.fdb"));
    hook->DBCreate(db, QStringLiteral("USER 'SYSDBA' PASSWORD \"hunter2\""));
    // The exact count matters: with an empty list the loop below would check nothing and the test
    // would pass.
    ASSERT_EQ(RecordingHook::records.size(), 2);
    for (const QString& r : RecordingHook::records) {
        EXPECT_FALSE(r.contains(QStringLiteral("hunter2"))) << r.toStdString();
        EXPECT_TRUE(r.contains(QStringLiteral("PASSWORD '*****'"))) << r.toStdString();
    }
}

TEST_F(MonitorMasking, ParameterValuesNamedLikePasswords)
{
    HARLOCK_REQUIRE_FB_SERVER();
    test::FibTestDb t(QStringLiteral("mask_params"));
    // The password parameters are compared in pairs, so one text satisfies them all. The casts
    // give them a type, which Firebird can't work out when both sides are parameters; :ID takes
    // its type from the literal 1. "hunter2" has 7 characters and fits varchar(9).
    auto q = t.query(QStringLiteral(
        "select 1 from rdb$database where cast(:PWD as varchar(9)) = cast(:PASSWD as varchar(9)) "
        "and cast(:NEW_PASSWORD as varchar(9)) = cast(:SECRET_PWD as varchar(9)) and :ID = 1"));
    q->ParamByName(QStringLiteral("PWD")).SetAsString(QStringLiteral("hunter2"));
    q->ParamByName(QStringLiteral("PASSWD")).SetAsString(QStringLiteral("hunter2"));
    q->ParamByName(QStringLiteral("NEW_PASSWORD")).SetAsString(QStringLiteral("hunter2"));
    q->ParamByName(QStringLiteral("SECRET_PWD")).SetAsString(QStringLiteral("hunter2"));
    q->ParamByName(QStringLiteral("ID")).SetAsInteger(1);
    q->ExecQuery();
    q->Close();
    // A parameter that is no password by its name, given as one.
    auto context = t.query(QStringLiteral(
        "select rdb$set_context('USER_SESSION', 'PASSWORD', :SECRET) from rdb$database"));
    context->ParamByName(QStringLiteral("SECRET")).SetAsString(QStringLiteral("hunter2"));
    context->ExecQuery();
    context->Close();
    const QString all = RecordingHook::records.join(QStringLiteral("\n"));
    // Shows that statements were recorded at all. Without it the next check would also hold for an
    // empty list.
    EXPECT_TRUE(all.contains(QStringLiteral("[Execute]"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("hunter2"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("-- PWD = '*****'"))) << all.toStdString();
    // The value of a parameter that is no password has to stay readable.
    EXPECT_TRUE(all.contains(QStringLiteral("-- ID = 1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("-- SECRET = '*****'"))) << all.toStdString();
}

} // namespace
} // namespace harlock
