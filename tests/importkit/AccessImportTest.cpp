// Access databases: fixtures written by tests/support/JetWriter, first read back by
// mdbtools' own programs, then imported through the reader process and compared with
// mdb-export; damaged files and misbehaving readers end the child, not the test.
#include "tests/support/JetWriter.h"

#include "foundation/storing/IniFiles.h"
#include "importkit/base/Sorrel3Utils.h"
#include "importkit/readers/Sorrel3Access.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

using sorrel::TMdbReaderRun;
using sorrel::TReaderEnums;
using testsupport::TJetColumn;
using testsupport::TJetTable;

// Truncates first, so a path can be reused for shorter content without old bytes staying behind. A
// short write gives false; empty content succeeds, since 0 bytes written equals size 0.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs a program for at most 60 seconds and returns its standard output as UTF-8. A program that
// ended by a crash is reported as code -1, which keeps it apart from ordinary exit codes.
QString Tool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finding mdb-export on the search path stands for the whole tool set; the tests that also call
// mdb-tables and mdb-schema rely on this one check and skip themselves without it.
bool HaveMdbtools()
{
    return !QStandardPaths::findExecutable("mdb-export").isEmpty();
}

// The expected rows, names and counts in the tests below are written out by hand from these
// tables, so a change here has to be carried into them. People has one column for each type tried,
// Extra has many rows, and MSysFixture must stay out of table lists and be refused by name.
std::vector<TJetTable> FixtureTables()
{
    TJetTable people;
    people.Name = "People";
    // The fourth value marks ID as a counter, which GetFieldInfo must report as AutoNumber and
    // ftAutoInc.
    people.Columns = {{"ID", TJetColumn::Long, 0, true},
                      {"Name", TJetColumn::Text, 40},
                      {"Amount", TJetColumn::Double},
                      {"Price", TJetColumn::Money},
                      {"Born", TJetColumn::DateTime},
                      {"Active", TJetColumn::Bool},
                      {"Note", TJetColumn::Memo},
                      {"Pic", TJetColumn::Ole}};
    // Row 2 is null in every column but ID, Name and Active. Row 3's picture is given with its
    // length of 2, because a zero byte would otherwise end the C string at once.
    people.Rows = {
        {1, QString::fromUtf8("\u0418\u0432\u0430\u043d \"x\""), 1.5, 12.34,
         QDateTime(QDate(1980, 2, 29), QTime(10, 20, 30)), true, QString("memo one"), QByteArray("bytes!")},
        {2, QString("b"), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()},
        {3, QString("c"), -2.25, 0.5, QDateTime(QDate(2026, 12, 31), QTime(0, 0)), true, QString("m3"),
         QByteArray("\x00\xff", 2)},
        {4, QString("d"), 1e10, 100, QDateTime(QDate(1900, 1, 1), QTime(12, 0)), false, QString("m4"),
         QVariant()},
    };
    TJetTable extra;
    extra.Name = "Extra";
    extra.Columns = {{"K", TJetColumn::Long}, {"V", TJetColumn::Text, 10}};
    for (int i = 1; i <= 300; ++i)
        extra.Rows.push_back({i, QString("v%1").arg(i)});
    TJetTable hidden;
    hidden.Name = "MSysFixture";
    hidden.System = true;
    hidden.Columns = {{"A", TJetColumn::Long}};
    hidden.Rows = {{7}};
    return {people, extra, hidden};
}

// Owns a temporary directory holding one freshly written database; file and directory go when the
// fixture does, so readers must be finished with Path by then. The check is an EXPECT because
// googletest's ASSERT macros cannot be used in a constructor.
struct TFixture {
    QTemporaryDir Dir;
    QString Path;
    explicit TFixture(const char* name = "f.mdb", const testsupport::TJetOptions& options = {})
    {
        Path = Dir.filePath(name);
        EXPECT_TRUE(Write(Path, testsupport::WriteJet4(FixtureTables(), options)));
    }
};

// mdb-export's rows: values parted by "|", nulls as "<null>", binaries in hex.
QStringList Export(const QString& path, const QString& table)
{
    // Quoting is off, so the name holding "x" comes out unchanged. Dates and date-times get the
    // same format, which is why a date without a time shows 00:00:00. Skipping empty parts drops
    // the piece after the last line break.
    QStringList rows = Tool("mdb-export", {"-H", "-Q", "-d", "|", "-0", "<null>", "-b", "hex", "-D",
                                           "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", path, table})
                           .split('\n', Qt::SkipEmptyParts);
    return rows;
}

// The import's rows in the same form.
QStringList Import(TADO_Sorrel3Access& r, const QStringList& map)
{
    // Expects file and source to be set on the reader already. Instead of writing to a dataset,
    // the user-defined destination hands each row to the handler, which appends to this call's
    // list; run the same reader again through Import, so that the handler gets a new list.
    QStringList rows;
    r.SetImportDestination(qidUserDefined);
    r.SetMap(map);
    r.Formats().SetNullValues({"<null>"});
    r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
        QStringList values;
        // Binary values arrive in a text form and are turned back into bytes, then into upper-case
        // hex as mdb-export prints it: "bytes!" becomes 627974657321. Without this step the two
        // lists could not be compared.
        for (int i = 0; i < row.Count(); ++i)
            values << (row.Items(i).Binary ? QString::fromLatin1(BinaryTextToBytes(row.Items(i).Value).toHex().toUpper())
                                           : row.Items(i).Value);
        rows << values.join('|');
    };
    r.Execute();
    return rows;
}

class AccessImport : public ::testing::Test {
protected:
    // Program and silence limit are static and outlive a test, so both are set again before each
    // one; otherwise the fake readers used further down would leak into other tests.
    void SetUp() override
    {
        TMdbReaderRun::SetProgram(HARLOCK_MDBREAD_PATH);
        TMdbReaderRun::SetSilenceLimit(0);
    }
};

// Involves no import code: the generated files are read by independent tools first, so a failure
// here points to the fixture writer and not to the importer.
TEST_F(AccessImport, FixturesReadBackByMdbtools)
{
    if (!HaveMdbtools())
        GTEST_SKIP() << "mdbtools is not installed";
    for (const char* name : {"f.mdb", "f.accdb"}) {
        SCOPED_TRACE(name);
        testsupport::TJetOptions options;
        options.Version = QByteArray(name).endsWith("accdb") ? 3 : 1;
        TFixture f(name, options);
        int code = 0;
        EXPECT_EQ(Tool("mdb-tables", {"-1", f.Path}, &code).toStdString(), "People\nExtra\n");
        EXPECT_EQ(code, 0);
        // With -S the system tables are listed too, which proves that MSysFixture is in the file
        // and merely hidden from the plain list above.
        const QString all = Tool("mdb-tables", {"-1", "-S", f.Path});
        EXPECT_TRUE(all.contains("MSysObjects\n") && all.contains("MSysFixture\n")) << all.toStdString();
        const QString schema = Tool("mdb-schema", {f.Path, "access"});
        for (const char* line : {"CREATE TABLE [People]", "[ID]\t\t\tLong Integer", "[Name]\t\t\tText (40)",
                                 "[Amount]\t\t\tDouble", "[Price]\t\t\tCurrency", "[Born]\t\t\tDateTime",
                                 "[Active]\t\t\tBoolean NOT NULL", "[Note]\t\t\tMemo/Hyperlink",
                                 "[Pic]\t\t\tOLE", "CREATE TABLE [Extra]"})
            EXPECT_TRUE(schema.contains(line)) << line << "\n" << schema.toStdString();
        // Currency is printed with four decimals, so 12.34 reads 12.3400, and 1e10 is written out
        // in full. A false Active is 0, not null, even in the row where the neighbouring values
        // are null.
        const QStringList want = {
            QString::fromUtf8("1|\u0418\u0432\u0430\u043d \"x\"|1.5|12.3400|1980-02-29 10:20:30|1|memo one|627974657321"),
            "2|b|<null>|<null>|<null>|0|<null>|<null>",
            "3|c|-2.25|0.5000|2026-12-31 00:00:00|1|m3|00FF",
            "4|d|10000000000|100.0000|1900-01-01 12:00:00|0|m4|<null>"};
        EXPECT_EQ(Export(f.Path, "People").join('\n').toStdString(), want.join('\n').toStdString());
        const QStringList extra = Export(f.Path, "Extra");
        ASSERT_EQ(extra.size(), 300);
        EXPECT_EQ(extra.back(), "300|v300");
    }
}

TEST_F(AccessImport, TablesColumnsAndRowsAsMdbExportHasThem)
{
    if (!HaveMdbtools())
        GTEST_SKIP() << "mdbtools is not installed";
    TFixture f;
    TADO_Sorrel3Access r;
    r.SetFileName(f.Path);
    QStringList tables;
    r.GetTableNames(tables);
    EXPECT_EQ(tables, QStringList({"People", "Extra"}));

    // The table is stored as "People"; the lower-case spelling must find it all the same.
    r.SetTableName("people");
    QStringList names, typeNames;
    QList<int> sizes;
    QList<TFieldType> types;
    r.GetFieldInfo(names, typeNames, sizes, types);
    EXPECT_EQ(names, QStringList({"ID", "Name", "Amount", "Price", "Born", "Active", "Note", "Pic"}));
    // Note and Pic share the type name Memo, so just the field types below tell text (ftWideMemo)
    // from binary (ftBlob).
    EXPECT_EQ(typeNames, QStringList({"AutoNumber", "Text(40)", "Number", "Currency", "Date/Time", "Yes/No",
                                      "Memo", "Memo"}));
    EXPECT_EQ(types, QList<TFieldType>({ftAutoInc, ftWideString, ftFloat, ftCurrency, ftDateTime, ftBoolean,
                                        ftWideMemo, ftBlob}));
    EXPECT_EQ(sizes.value(1), 40);

    testsupport::TJetOptions ace;
    ace.Version = 3;
    TFixture accdb("f.accdb", ace);
    // Both file versions are covered for People, and the longer Extra for the older one. Each pass
    // takes a new reader, so no state carries over.
    for (const auto& [path, table] : {std::pair{f.Path, QString("People")}, std::pair{f.Path, QString("Extra")},
                                      std::pair{accdb.Path, QString("People")}}) {
        SCOPED_TRACE((path + " " + table).toStdString());
        TADO_Sorrel3Access t;
        t.SetFileName(path);
        t.SetTableName(table);
        QStringList map;
        QStringList cols, tn;
        QList<int> sz;
        QList<TFieldType> ty;
        t.GetFieldInfo(cols, tn, sz, ty);
        // A map entry is target=source, such as "F_ID=ID". Mapping the columns in file order makes
        // the joined values line up with mdb-export's.
        for (const QString& c : cols)
            map << "F_" + c + "=" + c;
        EXPECT_EQ(Import(t, map).join('\n').toStdString(), Export(path, table).join('\n').toStdString());
    }
}

TEST_F(AccessImport, SkipsNullsMapsAndRefusedTables)
{
    TFixture f;
    struct Case {
        const char* name;
        QString table;
        int skip;
        QStringList map;
        QStringList want;
        QString error;
    };
    // In the second case two skipped rows leave 3 and 4. "N=name=ignored" uses the part between
    // the two equal signs, matched regardless of case, and the unknown column "missing" gives an
    // empty value instead of an error or "<null>", hence "c|3|" with its trailing bar.
    const Case cases[] = {
        {"nulls take the first null value", "People", 0, {"N=Name", "A=Amount", "P=Pic"},
         {QString::fromUtf8("\u0418\u0432\u0430\u043d \"x\"|1.5|627974657321"), "b|<null>|<null>", "c|-2.25|00FF",
          "d|10000000000|<null>"},
         {}},
        {"two rows passed over, a source with a second \"=\"", "People", 2, {"N=name=ignored", "I=ID", "M=missing"},
         {"c|3|", "d|4|"}, {}},
        {"a negative skip counts as none", "Extra", -3, {"K=K"}, {}, {}},
        {"a name holding ]", "People]", 0, {"N=Name"}, {}, "Table People] not found"},
        {"a name not in the list", "Nope", 0, {"N=Name"}, {}, "Table Nope not found"},
        {"a system table", "MSysFixture", 0, {"A=A"}, {}, "Table MSysFixture not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TADO_Sorrel3Access r;
        r.SetFileName(f.Path);
        r.SetTableName(c.table);
        r.SetSkipFirstRows(c.skip);
        QString error;
        QStringList rows;
        // If Import throws, the assignment does not happen and rows stays empty, which is what the
        // refused tables expect; an empty error text in turn means that nothing was thrown.
        try {
            rows = Import(r, c.map);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
        // Extra's case lists no rows and compares the count: a skip of -3 must still deliver all
        // 300.
        if (c.table == "Extra")
            EXPECT_EQ(rows.size(), 300);
        else
            EXPECT_EQ(rows.join('\n').toStdString(), c.want.join('\n').toStdString());
    }
}

TEST_F(AccessImport, SimpleQueriesAndTheirMessages)
{
    TFixture f;
    struct Case {
        QStringList sql;
        QStringList map;
        QStringList want;
        bool fails;
    };
    // In the first query row 3 passes through ID > 1 and the pattern, row 4 through the "or"
    // branch; its text is spread over two list entries that must be read as one statement. The
    // last three, a join, an unknown table and a statement that is not a select, must be refused.
    const Case cases[] = {
        {{"select ID, Name", "from People where ID > 1 and Name like 'c%' or ID = 4"}, {"I=ID", "N=Name"},
         {"3|c", "4|d"}, false},
        {{"select * from Extra where K < 3"}, {"V=V"}, {"v1", "v2"}, false},
        {{"select ID, Pic, Note from People where ID <> 2"}, {"I=ID", "P=Pic", "N=Note"},
         {"1|627974657321|memo one", "3|00FF|m3", "4|<null>|m4"}, false},
        {{"select * from People, Extra"}, {"I=ID"}, {}, true},
        {{"select ID from Nowhere"}, {"I=ID"}, {}, true},
        {{"connect to '/etc/passwd'"}, {"I=ID"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.join(' ').toStdString());
        TADO_Sorrel3Access r;
        r.SetFileName(f.Path);
        // Switches the reader from a table name to the query text, so no table name is set here.
        r.SetSourceType(TReaderEnums::isSQL);
        r.SetSQL(c.sql);
        QString error;
        QStringList rows;
        try {
            rows = Import(r, c.map);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Compares whether an error came, not its wording; the text is shown if the check fails.
        EXPECT_EQ(!error.isEmpty(), c.fails) << error.toStdString();
        EXPECT_EQ(rows, c.want);
    }
}

TEST_F(AccessImport, EncryptedAceAndConfiguration)
{
    testsupport::TJetOptions options;
    options.Version = 3;
    options.EncryptedAce = true;
    TFixture f("e.accdb", options);
    TADO_Sorrel3Access r;
    r.SetFileName(f.Path);
    QStringList tables;
    try {
        r.GetTableNames(tables);
        // Reached when no exception came; without it the test would pass silently in that case.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "The Access file " + f.Path + " is encrypted and cannot be read here");
    }

    TMemIniFile ini(f.Dir.filePath("c.ini"));
    // Seeds a password entry to show that saving removes an existing one as well as leaving out
    // "secret".
    ini.WriteString("ACCESS_OPTIONS", "Password", "0badc0de");
    TADO_Sorrel3Access saved;
    saved.SetSkipFirstRows(2);
    saved.SetSourceType(TReaderEnums::isSQL);
    saved.SetTableName("People");
    saved.SetSQL({"select *", "from People"});
    saved.SetPassword("secret");
    saved.SaveConfiguration(ini);
    EXPECT_FALSE(ini.ValueExists("ACCESS_OPTIONS", "Password"));
    // Query lines are numbered from 1 with three digits, so the second line is Line002.
    EXPECT_EQ(ini.ReadString("SQL", "Line002", {}), "from People");
    TADO_Sorrel3Access loaded;
    // The configuration holds no password, and loading must leave the one already set alone
    // instead of blanking it.
    loaded.SetPassword("kept");
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(loaded.SkipFirstRows(), 2);
    EXPECT_EQ(loaded.SourceType(), TReaderEnums::isSQL);
    EXPECT_EQ(loaded.TableName(), "People");
    EXPECT_EQ(loaded.SQL(), QStringList({"select *", "from People"}));
    EXPECT_EQ(loaded.Password(), "kept");
}

// Damaged files may crash libmdb: only the child goes, with a clear message.
TEST_F(AccessImport, DamagedFilesEndTheChildNotTheTest)
{
    TFixture f;
    QFile source(f.Path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    std::vector<std::pair<std::string, QByteArray>> damaged;
    // The cuts cover an empty file, a fragment of the first 4096-byte page, whole pages, 7 bytes
    // into the third page (8199), and a file lacking its last 100 bytes.
    for (const int size : {0, 100, 4096, 4096 * 2 + 7, 4096 * 3, int(good.size()) - 100})
        damaged.emplace_back("cut at " + std::to_string(size), good.left(size));
    // Bits flipped in the catalog's and the tables' definitions and rows.
    for (const int at : {2 * 4096 + 45, 2 * 4096 + 55, 2 * 4096 + 63, 2 * 4096 + 68, 3 * 4096 + 12,
                         3 * 4096 + 14, 4 * 4096 + 45, 4 * 4096 + 63 + 23, 5 * 4096 + 14, 5 * 4096 + 4090,
                         4096 + 14, 0x14}) {
        for (const int bit : {0, 3, 7}) {
            QByteArray bytes = good;
            // Exclusive-or guarantees a changed byte whatever it held: bits 0, 3 and 7 alter it by
            // 1, 8 or 128. Twelve positions with three bits each give 36 files besides the six
            // cuts.
            bytes[at] = char(uchar(bytes[at]) ^ (1 << bit));
            damaged.emplace_back("bit " + std::to_string(bit) + " at " + std::to_string(at), bytes);
        }
    }
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const QString path = f.Dir.filePath("d.mdb");
        ASSERT_TRUE(Write(path, bytes));
        TADO_Sorrel3Access r;
        r.SetFileName(path);
        r.SetTableName("People");
        // An import that ends without an exception is accepted too, since damage may miss what is
        // read. If there is an error, it must be the general one for this file, or the missing
        // table when the catalog no longer yields People.
        try {
            Import(r, {"N=Name", "P=Pic", "M=Note"});
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.startsWith("The Access file " + path + " could not be read: ") ||
                        message == "Table People not found")
                << message.toStdString();
        }
    }
}

// Readers that crash, fall silent or answer garbage; a cancel ends a silent one.
TEST_F(AccessImport, MisbehavingReadersAreEnded)
{
    TFixture f;
    QTemporaryDir dir;
    // Only the silent reader meets the short limit; the others answer long before the
    // long one, however busy the machine.
    struct Case {
        const char* name;
        QByteArray script;
        int silenceMs;
        QString reason;
    };
    // "exec" makes the sleep replace the shell, so ending the child leaves no sleeping process
    // behind. The garbage reader stays alive after its output, so the damage has to be recognised
    // from the bytes and not from the stream's end. The limit of 300 ms is reported as 0.3
    // seconds.
    const Case cases[] = {
        {"a crash", "#!/bin/sh\nkill -SEGV $$\n", 60000, "the reader stopped"},
        {"an early end", "#!/bin/sh\nprintf 'abc'\nexit 3\n", 60000,
         "the reader ended with code 3 before its answer was complete"},
        {"silence", "#!/bin/sh\nexec sleep 60\n", 300, "no answer for 0.3 seconds"},
        {"garbage", "#!/bin/sh\nprintf '\\377\\377\\377\\377garbage'\nexec sleep 60\n", 60000,
         "its answer is damaged"},
        {"a missing program", "", 60000, "the reader " + dir.filePath("missing") + " could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMdbReaderRun::SetSilenceLimit(c.silenceMs);
        // Names a file that is not created; the case with an empty script keeps this path and so
        // tests a failed start.
        QString program = dir.filePath("missing");
        if (!c.script.isEmpty()) {
            // The index comes from the element's address, so c must remain a reference into the
            // array. Each script gets its own file name.
            program = dir.filePath(QString("reader%1").arg(&c - cases));
            ASSERT_TRUE(Write(program, c.script));
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        TMdbReaderRun::SetProgram(program);
        TADO_Sorrel3Access r;
        r.SetFileName(f.Path);
        QStringList tables;
        QString message;
        try {
            r.GetTableNames(tables);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(message.toStdString(), ("The Access file " + f.Path + " could not be read: " + c.reason).toStdString());
    }
    // Cancel while the reader says nothing: the run ends and the child with it.
    const QString sleeper = dir.filePath("sleeper");
    // Write closes the file before returning, which matters because Linux refuses to execute a
    // file that is still open for writing.
    ASSERT_TRUE(Write(sleeper, "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Far longer than the 200 ms before the cancel and the sleeper's own 60 seconds, so the
    // silence limit cannot be what ends this run.
    TMdbReaderRun::SetSilenceLimit(120000);
    TMdbReaderRun::SetProgram(sleeper);
    // Atomic because the canceling thread sets it while the run's callback reads it.
    std::atomic<bool> stop{false};
    TMdbReaderRun run(f.Path, {"tables", f.Path}, [&stop] { return stop.load(); });
    std::thread canceler([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    mdbframes::TFrame frame;
    // A cancel is reported as false, the absence of a further frame, and not as an exception.
    EXPECT_FALSE(run.Next(frame));
    // The thread uses stop by reference and must finish before stop goes away; destroying a thread
    // that is still joinable would also terminate the program.
    canceler.join();
    TMdbReaderRun::SetProgram(HARLOCK_MDBREAD_PATH);
}

} // namespace
} // namespace harlock
