// Passwords handed to console tools and written into exported settings.
#include "foundation/storing/RegistrySerializer.h"
#include "foundation/util/BaseTools.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace harlock {
namespace {

// The shell script takes the argument after it, "tool", as $0, so "$@" starts at -user and the
// echo shows just what the tool was given.
TEST(SecretsHostile, ToolPasswordsGoToTheEnvironmentNeverToArgv)
{
    // The child prints its arguments and the password it was handed.
    QStringList log;
    QString error, output;
    // The script compares the password with one that printf joins from 's3c' and 'ret'. The whole
    // word therefore stands only in the -PAS value, and the search of the log further down cannot
    // hit the script's own text.
    RunConsoleTool(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("echo \"$@\"; [ \"$ISC_PASSWORD\" = \"$(printf 's3c%s' ret)\" ] && echo handed"),
                    QStringLiteral("tool"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                    QStringLiteral("-PAS"), QStringLiteral("s3cret"), QStringLiteral("db.fdb")},
                   error, output, [&](const QString& text, int32_t) { log << text; });
    // Both -PAS and its value are gone from the arguments, and "handed" is printed only when
    // ISC_PASSWORD held the exact password.
    EXPECT_EQ(output, QStringLiteral("-user SYSDBA db.fdb\nhanded\n"));
    // An empty log would pass the next check without proving anything.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("s3cret")));

    // The same switch can mean different things to different programs. With isql-fb, "-p" and its
    // value are taken out, while with gbak "-p 8192" stays and only "-pas x" goes. Switches match
    // in either case, with one or two dashes, and with the value after "=" or as the next
    // argument.
    struct Case {
        QString program;
        QStringList arguments;
        QStringList kept;
        QString password;
    } cases[] = {
        {"/usr/bin/isql-fb", {"-user", "u", "-p", "x", "db"}, {"-user", "u", "db"}, "x"},
        {"/usr/bin/gfix", {"-password", "x y", "-sweep"}, {"-sweep"}, "x y"},
        {"/usr/bin/gbak", {"-c", "-p", "8192", "-pas", "x", "a", "b"}, {"-c", "-p", "8192", "a", "b"}, "x"},
        {"/usr/bin/nbackup", {"-P", "x", "-B", "0"}, {"-B", "0"}, "x"},
        {"/usr/bin/gstat", {"-h", "-pa"}, {"-h", "-pa"}, ""}, // a switch without a value
        {"/usr/bin/gsec", {"--password", "x"}, {}, "x"},
        {"/usr/bin/fbsvcmgr", {"host:service_mgr", "user", "u", "password", "x", "action_db_stats"},
         {"host:service_mgr", "user", "u", "action_db_stats"}, "x"},
        {"/usr/bin/gfix", {"-PASSWORD=x", "-sweep", "db"}, {"-sweep", "db"}, "x"},
        {"/usr/bin/isql-fb", {"--password=x y", "db"}, {"db"}, "x y"},
    };
    for (const Case& c : cases) {
        QString password;
        // The return value is the list to pass on; the password comes back through the last
        // parameter and is empty when none was found.
        EXPECT_EQ(ArgumentsWithoutPassword(c.program, c.arguments, password), c.kept)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(password, c.password) << c.arguments.join(u' ').toStdString();
    }
}

// These forms are not moved to the environment, so the call has to throw before any process
// exists.
TEST(SecretsHostile, PasswordsNoChannelCarriesAreNeverPassed)
{
    // The child would print its arguments: it never starts.
    const QStringList refused[] = {
        {"-user", "u", "-pw", "s3cret"},
        {"-pwd=s3cret"},
        {"-sep", "s3cret"},
        {"-SSHPassword=s3cret"},
        {"--pwd", "s3cret"},
        {"CREATE USER A PASSWORD 's3cret'"},
    };
    for (const QStringList& arguments : refused) {
        QString error, output;
        QStringList log;
        try {
            // echo would copy its arguments to the output, so an output that stays empty shows
            // that nothing ran.
            RunConsoleTool(QStringLiteral("/bin/echo"), arguments, error, output,
                           [&](const QString& text, int32_t) { log << text; });
            ADD_FAILURE() << "started with " << arguments.join(u' ').toStdString();
        } catch (const EConsoleToolError& e) {
            // The message names the tool by its file name, "echo" for /bin/echo, and leaves the
            // argument out.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("command line of echo"))) << e.what();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret")));
            // The caller gets the same text twice, in the exception and in the error parameter.
            EXPECT_EQ(error, e.Message());
        }
        EXPECT_TRUE(output.isEmpty());
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("s3cret")));
    }
}

TEST(SecretsHostile, ToolLogMasksEveryPasswordForm)
{
    // The switch stays readable and its value becomes five stars whatever its length. A value is
    // masked even when it looks like a switch, as "-x" after "-pass", while "-page 4096" stays as
    // it is. An argument with blanks is shown in quotes.
    struct Case {
        QStringList arguments;
        QString shown;
    } cases[] = {
        {{"-p", "x"}, "t -p *****"},
        {{"-pw", "x", "-user", "u"}, "t -pw ***** -user u"},
        {{"-PASSWORD=x", "-z"}, "t -PASSWORD=***** -z"},
        {{"-pwd=x"}, "t -pwd=*****"},
        {{"password", "x"}, "t password *****"},
        {{"-sep", "x"}, "t -sep *****"},
        {{"-user", "u", "-pass", "-x"}, "t -user u -pass *****"},
        {{"CREATE USER A PASSWORD 'x'"}, "t \"CREATE USER A PASSWORD '*****'\""},
        {{"-page", "4096"}, "t -page 4096"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskedCommandLine("t", c.arguments), c.shown) << c.arguments.join(u' ').toStdString();
}

// By default the export drops values that hold passwords but keeps settings that merely have the
// word in their name.
TEST(SecretsHostile, RegistryExportLeavesPasswordsOutAndIsPrivate)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("reg.sqlite");
    {
        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Tolv\\Db"), true));
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("employee"));
        // The text passwords all contain "secret", so one search of the exported text covers them.
        reg.WriteString(QStringLiteral("EncryptedPassword"), QStringLiteral("1A2Bsecret1"));
        reg.WriteString(QStringLiteral("EncryptedSSHPassword"), QStringLiteral("secret2"));
        reg.WriteString(QStringLiteral("Password"), QStringLiteral("secret3"));
        // Binary data is exported as hex bytes, which a search for "secret" would miss; the check
        // for 73,65,63 is there for this value.
        reg.WriteBinaryData(QStringLiteral("SEC$PASSWORD"), QByteArray("secret4"));
        reg.WriteString(QStringLiteral("SSHKeyPassphrase"), QStringLiteral("secret5"));
        // This value and the next two are flags about passwords, not passwords, and must survive
        // the export.
        reg.WriteString(QStringLiteral("SavePassword"), QStringLiteral("True"));
        reg.WriteInteger(QStringLiteral("AskPassword"), 1);
        reg.WriteString(QStringLiteral("StorePasswords"), QStringLiteral("True"));
    }
    const QString file = dir.filePath("export.reg");
    ::umask(022);
    {
        // The inner scope ends the writer before the file is examined.
        TRegistrySerializer writer(file, store);
        writer.ExportKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Tolv\\Db"), true);
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // With a umask of 022 a file created with mode 0666 would end up as 0644, so 0600 shows that
    // the serializer narrows the mode itself.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first two bytes come before the text; the rest is UTF-16, two bytes a unit, hence the
    // halved size below.
    const QByteArray raw = f.readAll().mid(2);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("\"Name\"=\"employee\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"SavePassword\"=\"True\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"AskPassword\"=dword:00000001")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"StorePasswords\"=\"True\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    // The name must be missing too: an entry with a blanked value would still fail here.
    EXPECT_FALSE(text.contains(QStringLiteral("EncryptedPassword")));
    EXPECT_FALSE(text.contains(QStringLiteral("Passphrase")));
    EXPECT_FALSE(text.contains(QStringLiteral("73,65,63"))); // "sec" as hex bytes

    // Asked for, they are written.
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    {
        TRegistrySerializer writer(&out, store);
        // Has to be set before ExportKey, as the export decides value by value what to write.
        writer.ExportPasswords = true;
        writer.ExportKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Tolv\\Db"), true);
    }
    const QByteArray all = out.data().mid(2);
    const QString withPasswords = QString::fromUtf16(reinterpret_cast<const char16_t*>(all.constData()), all.size() / 2);
    EXPECT_TRUE(withPasswords.contains(QStringLiteral("\"EncryptedPassword\"=\"1A2Bsecret1\"")));
    EXPECT_TRUE(withPasswords.contains(QStringLiteral("\"Password\"=\"secret3\"")));
}

} // namespace
} // namespace harlock
