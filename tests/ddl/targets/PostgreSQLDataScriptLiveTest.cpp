/*
 * Checks the PostgreSQL target's column types and value literals against a real server started for
 * the test. LocalPostgres finds the server programs, creates a cluster in a temporary folder,
 * starts it on a Unix socket and stops it when the object goes away. The test writes a CREATE
 * TABLE and an INSERT into a script in that folder, runs it with psql, then selects the row as a
 * JSON array and compares it column by column. When no server can be started, the test is skipped
 * with the reason.
 */
#include "ddl/TargetDialects.h"

#include "TargetDialectsTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

using namespace harlock;
using namespace harlock::testing;

namespace {

// A throw-away PostgreSQL server on a Unix socket in a temporary folder.
class LocalPostgres {
public:
    // The destructor body runs before the members are destroyed, so the server is down before
    // QTemporaryDir removes the folder it works in.
    ~LocalPostgres() { stop(); }

    // False (with the reason) when the server programs are not installed or do not start.
    bool start(QString& why)
    {
        binDir = findBinDir();
        if (binDir.isEmpty()) {
            why = QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl) installed");
            return false;
        }
        if (!dir.isValid()) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        // QTemporaryDir makes a folder for its owner alone. When the server programs run as
        // another user, they need write access here for the data folder, the log and the socket.
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        QString out;
        // Trust authentication lets psql connect without a password, and -U names the superuser
        // that psql() later logs in as. The cluster is UTF-8 like the script, and --no-sync skips
        // flushing files that are thrown away anyway.
        if (!runAsServerUser(QStringLiteral("initdb"),
                             {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"),
                              QStringLiteral("postgres"), QStringLiteral("--auth=trust"),
                              QStringLiteral("-E"), QStringLiteral("UTF8"),
                              QStringLiteral("--no-sync")},
                             out)) {
            why = QStringLiteral("initdb failed: ") + out;
            return false;
        }
        // An empty listen_addresses turns TCP off, so no port can clash with another server over
        // the network. The socket goes into the temporary folder, the same path that psql() passes
        // as its host.
        const QString options = QStringLiteral("-c listen_addresses='' -c fsync=off "
                                               "-c unix_socket_directories=") +
                                dir.path();
        // With -w the call returns once the server accepts connections, so psql can be run right
        // after it. The -l file takes the server's output in place of the pipes that run() reads.
        if (!runAsServerUser(QStringLiteral("pg_ctl"),
                             {QStringLiteral("-D"), dataDir(), QStringLiteral("-o"), options,
                              QStringLiteral("-w"), QStringLiteral("-l"),
                              dir.filePath(QStringLiteral("server.log")), QStringLiteral("start")},
                             out)) {
            why = QStringLiteral("pg_ctl start failed: ") + out;
            return false;
        }
        // Set after pg_ctl has succeeded, so stop() does nothing for a server that never came up.
        started = true;
        return true;
    }

    void stop()
    {
        if (!started)
            return;
        QString out;
        // Immediate mode ends the server without a clean shutdown, which is fine for data nobody
        // reads again. -w waits for the end before the folder is removed.
        runAsServerUser(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-w"),
                         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")},
                        out);
        started = false;
    }

    // Runs psql on the server; output in `out`.
    bool psql(const QStringList& arguments, QString& out)
    {
        // -X ignores the user's psqlrc, which could change the output. A host that starts with a
        // slash is taken as a socket folder. ON_ERROR_STOP makes a failing script end with a
        // non-zero exit code, without which run() would report success.
        QStringList args{QStringLiteral("-X"), QStringLiteral("-q"),
                         QStringLiteral("-h"), dir.path(),
                         QStringLiteral("-U"), QStringLiteral("postgres"),
                         QStringLiteral("-d"), QStringLiteral("postgres"),
                         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
        args += arguments;
        return run(psqlProgram(), args, out);
    }

    QString folder() const { return dir.path(); }

private:
    // Looks on the PATH first, then in the versioned folders that Debian-style packages use, as
    // those are usually not on the PATH. An empty result means nothing was found, and start()
    // turns that into its reason.
    static QString findBinDir()
    {
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        if (!initdb.isEmpty())
            return QFileInfo(initdb).absolutePath();
        QDir root(QStringLiteral("/usr/lib/postgresql"));
        // Sorted by name in reverse, so 16 is tried before 15.
        const QStringList versions =
            root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString& version : versions) {
            const QString bin = root.filePath(version + QStringLiteral("/bin"));
            // A folder with one of the two programs is passed over, because start() needs both.
            if (QFileInfo::exists(bin + QStringLiteral("/initdb")) &&
                QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    // Prefers the psql that sits beside the server programs and falls back to the PATH. If neither
    // exists the result is empty, which run() reports as a missing program.
    QString psqlProgram() const
    {
        const QString local = binDir + QStringLiteral("/psql");
        return QFileInfo::exists(local) ? local
                                        : QStandardPaths::findExecutable(QStringLiteral("psql"));
    }

    QString dataDir() const { return dir.filePath(QStringLiteral("data")); }

    // The server refuses to run as root: it then runs as "nobody".
    bool runAsServerUser(const QString& tool, const QStringList& arguments, QString& out)
    {
        const QString program = binDir + QLatin1Char('/') + tool;
        // Any other user can run the server programs directly.
        if (::geteuid() != 0)
            return run(program, arguments, out);
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (runuser.isEmpty()) {
            out = QStringLiteral("running as root without runuser");
            return false;
        }
        // The double dash ends runuser's own options, so that arguments such as -D reach the
        // server program.
        return run(runuser,
                   QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                               program} +
                       arguments,
                   out);
    }

    // Runs a program to its end and succeeds on a normal exit with code 0 alone. The output is
    // standard output followed by standard error, so it serves as the query result and as the
    // failure message.
    static bool run(const QString& program, const QStringList& arguments, QString& out)
    {
        if (program.isEmpty()) {
            out = QStringLiteral("program not found");
            return false;
        }
        QProcess process;
        // The system's temporary folder is one that "nobody" can enter too, unlike perhaps the
        // folder the test was started from.
        process.setWorkingDirectory(QDir::tempPath());
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) {
            // The second wait lets the killed process end before its QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            out = QStringLiteral("timed out");
            return false;
        }
        out = QString::fromUtf8(process.readAllStandardOutput()) +
              QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir dir;
    QString binDir;
    bool started = false;
};

// There is no SQL type here: the dialect derives it from the field, so the type name is tested
// together with the value.
struct Column {
    const char* name;
    TDataScriptField field;
    // The value as text on the server; null: NULL.
    QString expected;
};

QList<Column> Columns()
{
    const QString text = QString::fromUtf8("it's \\ \"q\" tab\t lf\n cr\r crlf\r\n bell\x07 ä");
    TDataScriptField exact(ftBCD, Decimal(123456789012345678, -4), 4);
    // Size 4 is the scale and Precision the total number of digits, which together give
    // NUMERIC(18,4), just wide enough for the 18-digit value.
    exact.Precision = 18;
    // The currency value is 125000 with scale -4, or 12.5, and comes back as 12.5000 because its
    // column keeps four decimals. The blob is the bytes 00 41 27 5c ff; its length is given since
    // it starts with a zero byte, and the literal is split so that the A is not read as another
    // hex digit.
    return {
        {"Id", TDataScriptField(ftInteger, 1), QStringLiteral("1")},
        {"S", TDataScriptField(ftString, text, 200), text},
        {"Odd\"Name", TDataScriptField(ftString, QStringLiteral("x"), 5), QStringLiteral("x")},
        {"N", exact, QStringLiteral("12345678901234.5678")},
        {"C", TDataScriptField(ftCurrency, Decimal(125000, -4)), QStringLiteral("12.5000")},
        {"B", TDataScriptField(ftLargeint, qlonglong(std::numeric_limits<qint64>::max())),
         QStringLiteral("9223372036854775807")},
        {"F", TDataScriptField(ftFloat, 3.5), QStringLiteral("3.5")},
        {"BO", TDataScriptField(ftBoolean, true), QStringLiteral("true")},
        {"TS", TDataScriptField(ftDateTime, Stamp(2024, 1, 2, 3, 4, 5, 6)),
         QStringLiteral("2024-01-02 03:04:05.0006")},
        {"TSS", TDataScriptField(ftTimeStamp, Stamp(2024, 1, 2)),
         QStringLiteral("2024-01-02 00:00:00")},
        {"TM", TDataScriptField(ftTime, TimeOnly(23, 59, 59, 9999)),
         QStringLiteral("23:59:59.9999")},
        {"D", TDataScriptField(ftDate, Stamp(2024, 2, 29)), QStringLiteral("2024-02-29")},
        {"BL",
         TDataScriptField(ftBlob, QByteArray("\x00"
                                             "A'\\\xff",
                                             5)),
         QStringLiteral("\\x0041275cff")},
        {"M", TDataScriptField(ftMemo, QStringLiteral("memo 'x'\n\\n")),
         QStringLiteral("memo 'x'\n\\n")},
        {"NL", TDataScriptField(ftString, QVariant(), 10), QString()},
    };
}

} // namespace

// Column types and value texts of the PostgreSQL target, run by psql on a
// throw-away local server, read back unchanged.
TEST(TargetLive, PostgreSQLReadsTheValuesBack)
{
    LocalPostgres server;
    QString why;
    if (!server.start(why))
        GTEST_SKIP() << "no local PostgreSQL server: " << why.toStdString();

    const TTargetDialect dialect(tdcPostgreSQL);
    const QList<Column> columns = Columns();
    const QString table = dialect.QuoteIdentifier(QStringLiteral("Data T"));
    QStringList definitions, names, values, selected;
    // Definitions, names, values and select list grow in one pass, so position i means the same
    // column in each of them.
    for (const Column& c : columns) {
        const QString name = dialect.QuoteIdentifier(QString::fromLatin1(c.name));
        definitions << QStringLiteral("\r\n   ") + name + QLatin1Char(' ') +
                           dialect.GetFieldTypeName(c.field);
        names << name;
        bool converted = false;
        values << dialect.FormatValue(c.field, converted);
        EXPECT_FALSE(converted) << c.name;
        // Cast to text, each value arrives as a JSON string in the server's own spelling, while
        // NULL stays a JSON null.
        selected << name + QStringLiteral("::text");
    }
    const QString script = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
                           definitions.join(QLatin1Char(',')) + QStringLiteral("\r\n);\r\n\r\n") +
                           QStringLiteral("INSERT INTO ") + table + QStringLiteral("\r\n  (") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(")\r\nVALUES (") +
                           values.join(QStringLiteral(", ")) + QStringLiteral(");\r\n");
    const QString scriptFile = QDir(server.folder()).filePath(QStringLiteral("data.sql"));
    {
        // The inner block closes the file, and so flushes it, before psql reads it.
        QFile file(scriptFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
    }
    QString out;
    ASSERT_TRUE(server.psql({QStringLiteral("-f"), scriptFile}, out)) << out.toStdString() << "\n"
                                                                      << script.toStdString();

    // JSON escapes line breaks and control characters, so values holding them survive psql's line
    // output. -At drops the header, the row count and the padding, leaving just the array.
    ASSERT_TRUE(
        server.psql({QStringLiteral("-At"), QStringLiteral("-c"),
                     QStringLiteral("SELECT json_build_array(") +
                         selected.join(QStringLiteral(", ")) + QStringLiteral(") FROM ") + table},
                    out))
        << out.toStdString();
    const QJsonArray row = QJsonDocument::fromJson(out.trimmed().toUtf8()).array();
    // Text that is not valid JSON parses to an empty array and fails here, with the raw output
    // shown.
    ASSERT_EQ(row.size(), columns.size()) << out.toStdString();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        // NULL is checked on the JSON value itself, since toString() of a JSON null would compare
        // equal to an empty string.
        if (c.expected.isNull())
            EXPECT_TRUE(row.at(i).isNull()) << c.name;
        else
            EXPECT_EQ(row.at(i).toString(), c.expected) << c.name;
    }
}
