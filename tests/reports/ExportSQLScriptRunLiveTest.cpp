// The Export as SQL Script worker's run on the live server over a fixture table of every
// column kind: the Firebird script loads back with isql-fb into a fresh database with the same
// rows, the compressed volumes hold the same text, BLOBs go into a BLOB file that reads back,
// a stop ends the file after its last complete block, and copied grid rows are written.

#include "reports/sqlscript/ExportSQLScriptRun.h"

#include "ddl/IBCompressedBlobFile.h"
#include "ddl/IBExtractMetadata.h"
#include "ddl/TargetDialects.h"
#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBMeta.h"
#include "platform/db/MemData.h"
#include "shell/wizards/ProgressFm.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/servers/ServersTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace harlock;
using namespace harlock::test;

namespace {

// Source.Create gets these statements in this order. Row 1 carries extreme numbers, quotes,
// non-ASCII text, control bytes and a line break; row 2 leaves the stored columns other than ID
// NULL; row 3 has empty text and BLOBs where row 2 has NULL. The block then adds IDs 4 to 130. The
// tests count on these 130 rows: 14 progress steps, blocks of 50, 50 and 30, and 129 BLOB
// references, so another row count changes those numbers too.
const char* const kFixture[] = {
    "CREATE TABLE FIXTURE (ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, BI BIGINT, NUM NUMERIC(15,4), "
    "DEC9 DECIMAL(9,2), FL FLOAT, DP DOUBLE PRECISION, D DATE, T TIME, TS TIMESTAMP, B BOOLEAN, CH CHAR(5), "
    "VC VARCHAR(60), OCT CHAR(4) CHARACTER SET OCTETS, MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY, "
    "TOTAL COMPUTED BY (ID * 2))",
    "INSERT INTO FIXTURE (ID, SI, BI, NUM, DEC9, FL, DP, D, T, TS, B, CH, VC, OCT, MEMO, BIN) VALUES (1, -32768, "
    "9223372036854775807, -12345678901.2345, 1234567.89, 1.5, 2.718281828459045, '2026-02-28', '23:59:59.1234', "
    "'1999-12-31 12:34:56.7890', TRUE, 'ab''c', 'O''Brien \"q\" Grüße – 日本', x'00FF0D0A', "
    "'line 1' || ascii_char(13) || ascii_char(10) || 'lïne ''2''', x'000102FF7F80')",
    "INSERT INTO FIXTURE (ID) VALUES (2)",
    "INSERT INTO FIXTURE (ID, VC, B, MEMO, BIN) VALUES (3, '', FALSE, '', x'')",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= 130) DO BEGIN "
    "INSERT INTO FIXTURE (ID, SI, VC, NUM, MEMO, BIN) VALUES (:I, MOD(:I, 300), 'row ' || :I, :I / 7.0, "
    "'memo ' || :I, CAST('bin' || :I AS VARCHAR(20) CHARACTER SET OCTETS)); I = I + 1; END END",
};

// TOTAL is left out because a computed column takes no value in an INSERT. The same list picks the
// exported fields and the columns of the CREATE TABLE text, so a column added to the fixture has
// to be added here as well.
const QStringList kColumns{"ID", "SI", "BI", "NUM", "DEC9", "FL", "DP", "D", "T", "TS", "B", "CH", "VC", "OCT",
                           "MEMO", "BIN"};

// The rows as text, BLOBs by their bytes, in key order.
QStringList Rows(IscTestDb& db)
{
    // OCT and BIN are prefixed with their byte length, and NULL gives -1, so that NULL and empty
    // do not look alike: BIN is "-1:" in row 2 and "0:" in row 3. The length also shows padding or
    // lost trailing bytes that the text alone could hide.
    QList<QStringList> rows;
    db.query(QStringLiteral("select ID, SI, BI, NUM, DEC9, FL, DP, D, T, TS, B, CH, VC, "
                            "coalesce(octet_length(OCT), -1) || ':' || coalesce(cast(OCT as varchar(8) character "
                            "set octets), ''), cast(MEMO as varchar(200)), coalesce(octet_length(BIN), -1) || ':' "
                            "|| coalesce(cast(BIN as varchar(100) character set octets), '') from FIXTURE order by ID"),
             &rows);
    QStringList text;
    for (const QStringList& row : rows)
        text << row.join(QLatin1Char('|'));
    return text;
}

// Collects what a run reports while it works and what it leaves at its end. Ended is the return
// value of Run, which is true for a stopped run as well; the last entry of Codes tells completed,
// interrupted and failed apart.
struct TRunResult {
    bool Ended = false;
    QString File;
    QStringList Log;
    std::vector<std::pair<int32_t, intptr_t>> Codes;
    int64_t Records = 0;
};

class ExportSQLScriptRunLive : public ServersTest {
protected:
    void SetUp() override
    {
        // The base class is set up and the server checked before Create, which needs the live
        // server. GoogleTest builds a new fixture object for each test, so each one gets its own
        // folder and source database, and rows changed by one test do not reach the next.
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Source.Create(QStringLiteral("sqlscript_source"), "Source", kFixture));
    }

    // The common starting point: the whole fixture table as UTF-8 with BLOBs included. A test
    // changes the fields it is about; one with its own query also clears SourceTableName and
    // SelectedFields, so that only SourceSQL describes the source.
    TSQLScriptRunChoices Choices(uint8_t dialect, const QString& file) const
    {
        TSQLScriptRunChoices c;
        c.Dialect = dialect;
        c.ScriptFileName = file;
        c.SourceTableName = QStringLiteral("FIXTURE");
        c.SourcePath = QStringLiteral("FIXTURE");
        c.DestName = QStringLiteral("FIXTURE");
        c.SourceSQL = TableSourceSQL(QStringLiteral("FIXTURE"));
        c.SelectedFields = kColumns;
        c.Charset = ctUtf8;
        c.ExtractBlobs = true;
        // With 130 rows this gives the blocks 1 - 50, 51 - 100 and 101 - 130. The MySQL statement
        // count and the stop test are built on it.
        c.RecordsInBlock = 50;
        return c;
    }

    // Calls the run directly, without a thread of its own, and returns after it has ended. Rows
    // come from one source: with copied set, the database argument is null, otherwise it is the
    // registration.
    TRunResult Run(const TSQLScriptRunChoices& c, TDataSet* copied = nullptr, std::function<bool()> stop = {})
    {
        TRunResult result;
        // Declared before the run, so it is destroyed after it; the run is handed a bare pointer
        // to it.
        std::unique_ptr<TIFDatabase> registration = ExtractTestRegistration(Source.Path);
        TExportSQLScriptRun run;
        run.Post = [&](int32_t code, intptr_t value, const QString& text) {
            result.Codes.push_back({code, value});
            if (!text.isEmpty())
                result.Log << text;
        };
        // Without a stop argument this is an empty std::function. Calling one throws
        // std::bad_function_call, so the run has to test it before asking.
        run.StopRequested = std::move(stop);
        result.Ended = run.Run(copied ? nullptr : registration.get(), copied, c);
        // The name is asked of the run instead of taken from the choices, because compression
        // changes it: packed.sql is written as packed.ZSQL.
        result.File = run.OutputFileName();
        result.Records = run.RecordsWritten();
        // Whatever the outcome, the registration must be disconnected afterwards. That holds for
        // failed and stopped runs, and for copied rows, where the run does not get it at all.
        EXPECT_FALSE(registration->GetConnected());
        return result;
    }

    // Builds the statement from the live table's metadata, so it follows the fixture without a
    // second copy of the column types. The closing line break lets the run's own text start on a
    // new line.
    QString CreateTableText() const
    {
        TIFMetaData extractor;
        extractor.SetDatabase(Source.Db.get());
        QString text;
        extractor.BuildCreateTable(nullptr, kColumns, QStringLiteral("FIXTURE"), QStringLiteral("FIXTURE"), text);
        return text + QStringLiteral("\r\n");
    }

    static QByteArray ReadFile(const QString& name)
    {
        // A file that cannot be opened gives empty bytes, the same as an empty file. Callers
        // therefore check for content they expect, not for an error.
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
    TScratchDatabase Source;
};

TEST_F(ExportSQLScriptRunLive, FirebirdScriptLoadsBackWithTheSameRows)
{
    // Neither out nor nested exists in the new temporary folder, so the run has to create both
    // before it can open the script.
    TSQLScriptRunChoices c = Choices(tdcInterBase, Dir.filePath(QStringLiteral("out/nested/fixture.sql")));
    c.CreateTableText = CreateTableText();
    ASSERT_TRUE(c.CreateTableText.startsWith(QStringLiteral("CREATE TABLE "))) << c.CreateTableText.toStdString();
    // Multi-row inserts are no Firebird statement: asked for, they are not written.
    c.MultiInsert = true;
    const TRunResult r = Run(c);
    ASSERT_TRUE(r.Ended) << r.Log.join('\n').toStdString();
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(r.Codes.empty());
    EXPECT_EQ(r.Codes.back().first, pmCompleted) << r.Log.join('\n').toStdString();
    // 130 rows: one step per 10 rows, the maximum 130 div 10 + 1.
    const auto maximum = std::find_if(r.Codes.begin(), r.Codes.end(), [](auto& p) { return p.first == pmMaximum; });
    ASSERT_NE(maximum, r.Codes.end());
    EXPECT_EQ(maximum->second, 14);
    EXPECT_TRUE(r.Log.contains(QStringLiteral("Extracting data for FIXTURE..."))) << r.Log.join('\n').toStdString();

    const QByteArray bytes = ReadFile(r.File);
    // isql reads no byte-order mark.
    ASSERT_TRUE(bytes.startsWith("CREATE TABLE ")) << bytes.left(40).toHex().toStdString();
    const QString text = QString::fromUtf8(bytes);
    // Firebird lets inserts use a new table only after the creating transaction is committed, so
    // the commit must stand between the two. A missing part makes indexOf return -1: a lost commit
    // fails the first check, a lost INSERT the second.
    const qsizetype commit = text.indexOf(QStringLiteral(");\r\nCOMMIT WORK;\r\n"));
    EXPECT_GT(commit, 0) << text.left(800).toStdString();
    EXPECT_LT(commit, text.indexOf(QStringLiteral("INSERT INTO")));
    // One statement per row although MultiInsert is set. Had the flag been followed, blocks of 50
    // would have left 3 statements, not 130.
    EXPECT_EQ(text.count(QStringLiteral("INSERT INTO")), 130);
    EXPECT_EQ(r.Records, 130);
    EXPECT_FALSE(text.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("COMMIT WORK;"))) << text.right(200).toStdString();

    const FbTestEnv& env = FbTestEnv::get();
    const QString copyPath = env.newDatabasePath(QStringLiteral("sqlscript_copy"));
    IscTestDb copy;
    ASSERT_TRUE(copy.create(env.remote(copyPath))) << copy.error().toStdString();
    // Detached while isql loads the script over its own connection, and attached again below to
    // read the result.
    copy.detach();
    // Declared after copy, so it is destroyed before it, also when an ASSERT leaves the test
    // early.
    TDropDatabase dropCopy{copy, env.remote(copyPath)};
    QString isql;
    // With -b isql stops at the first statement that fails instead of going on to the next. The
    // character set has to match the script's UTF-8, or the non-ASCII text of row 1 would be
    // stored wrongly.
    ASSERT_TRUE(RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                             QStringLiteral("-i"), r.File, env.remote(copyPath)},
                            &isql))
        << isql.toStdString();
    ASSERT_TRUE(copy.attach(env.remote(copyPath)));
    IscTestDb source;
    ASSERT_TRUE(source.attach(env.remote(Source.Path)));
    const QStringList expected = Rows(source);
    // Without this count two empty results would compare as equal.
    ASSERT_EQ(expected.size(), 130);
    EXPECT_EQ(Rows(copy).join('\n').toStdString(), expected.join('\n').toStdString());
    copy.detach();
}

TEST_F(ExportSQLScriptRunLive, OtherDialectsWriteTheirOwnStatements)
{
    // Start has to match from the first character after the byte-order mark. Holds and Lacks are
    // looked for anywhere in the text, and Inserts counts the statements, not the rows.
    struct Case {
        const char* Name;
        uint8_t Dialect;
        bool Multi;
        // The script's start: the CREATE TABLE text and what follows it directly.
        const char* Start;
        std::vector<const char*> Holds, Lacks;
        int Inserts;
    };
    // Single-row statements give one INSERT for each of the 130 rows. Multi-row statements give
    // one per block, 50 + 50 + 30 rows in 3 statements, with the rows of a block joined by a comma
    // and a line break.
    const Case cases[] = {
        // No commit follows the table for MS SQL.
        {"MSSQL", tdcMSSQL, false, "CREATE TABLE FIXTURE (ID INTEGER)\r\nGO\r\n\r\n", {"\r\nGO\r\n"},
         {"COMMIT"}, 130},
        {"MySQLMultiRow", tdcMySQL, true, "CREATE TABLE FIXTURE (ID INTEGER);\r\nCOMMIT;\r\n\r\n", {"),\r\n  ("},
         {"COMMIT WORK", "\r\nGO"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSQLScriptRunChoices choices = Choices(c.Dialect, Dir.filePath(QString::fromLatin1(c.Name) + ".sql"));
        choices.MultiInsert = c.Multi;
        // The table text brings its own terminator, and the run passes it through as it stands.
        // After it the run adds just an empty line for MS SQL, and COMMIT; with an empty line for
        // MySQL, which is the difference the two Start strings pin down.
        choices.CreateTableText = QStringLiteral("CREATE TABLE FIXTURE (ID INTEGER)%1\r\n")
                                      .arg(c.Dialect == tdcMSSQL ? QStringLiteral("\r\nGO") : QStringLiteral(";"));
        const TRunResult r = Run(choices);
        ASSERT_TRUE(r.Ended) << r.Log.join('\n').toStdString();
        const QByteArray bytes = ReadFile(r.File);
        // A UTF-8 script for another server starts with its byte-order mark.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // The byte-order mark takes three bytes in UTF-8; they are cut off so that Start can be
        // compared from the first character.
        const QString text = QString::fromUtf8(bytes.mid(3));
        const QString start = QString::fromLatin1(c.Start);
        EXPECT_TRUE(text.startsWith(start)) << text.left(300).toStdString();
        // The next thing after the start has to be a comment, so a further commit or separator in
        // between would be noticed.
        EXPECT_TRUE(text.mid(start.size()).trimmed().startsWith(QStringLiteral("/*"))) << text.left(300).toStdString();
        for (const char* part : c.Holds)
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
        for (const char* part : c.Lacks)
            EXPECT_FALSE(text.contains(QString::fromUtf8(part))) << part;
        EXPECT_EQ(text.count(QStringLiteral("INSERT INTO")), c.Inserts) << text.left(2000).toStdString();
    }
}

TEST_F(ExportSQLScriptRunLive, CompressedVolumesHoldThePlainText)
{
    TSQLScriptRunChoices plain = Choices(tdcInterBase, Dir.filePath(QStringLiteral("plain.sql")));
    const TRunResult p = Run(plain);
    ASSERT_TRUE(p.Ended) << p.Log.join('\n').toStdString();
    // Copied from the plain choices, so both runs read the same rows and differ only in name and
    // packing. The other name keeps the plain file for the comparison.
    TSQLScriptRunChoices packed = plain;
    packed.ScriptFileName = Dir.filePath(QStringLiteral("packed.sql"));
    packed.Compress = true;
    packed.CompressionLevel = 2;
    packed.SplitMb = 1;
    const TRunResult z = Run(packed);
    ASSERT_TRUE(z.Ended) << z.Log.join('\n').toStdString();
    EXPECT_EQ(z.File, Dir.filePath(QStringLiteral("packed.ZSQL")));
    EXPECT_FALSE(QFile::exists(packed.ScriptFileName));
    TDecompressor reader(z.File, nullptr, Dir.filePath(QStringLiteral("restored.sql")), {});
    const QByteArray restored = ReadFile(reader.Decompress());
    // The sizes are compared first for a readable message. The contents go through EXPECT_TRUE,
    // which does not print both files when they differ.
    EXPECT_EQ(restored.size(), ReadFile(p.File).size());
    EXPECT_TRUE(restored == ReadFile(p.File));
}

TEST_F(ExportSQLScriptRunLive, BlobsIntoAFileReadBack)
{
    TSQLScriptRunChoices c = Choices(tdcInterBase, Dir.filePath(QStringLiteral("blobs.sql")));
    c.BlobsToFile = true;
    c.BlobFileName = Dir.filePath(QStringLiteral("blobs.sql.blo"));
    // With two fields a row reads as a number and a reference, which is the shape the pattern
    // below looks for.
    c.SelectedFields = {QStringLiteral("ID"), QStringLiteral("BIN")};
    const TRunResult r = Run(c);
    ASSERT_TRUE(r.Ended) << r.Log.join('\n').toStdString();
    const QString text = QString::fromUtf8(ReadFile(r.File));
    EXPECT_TRUE(text.contains(QStringLiteral("SET BLOBFILE '%1';").arg(c.BlobFileName))) << text.left(400).toStdString();
    // Each row's reference, read back from the file, gives the fixture's bytes.
    QList<QStringList> source;
    // Rebuilds the expected BIN of each row: six bytes for ID 1, none for ID 3, and otherwise
    // "bin" with the number, such as bin57. Row 2 is NULL and has no reference, so 129 entries
    // remain; the empty BLOB of row 3 still has one.
    for (int id = 1; id <= 130; ++id) {
        const QByteArray bytes = id == 1 ? QByteArray::fromHex("000102FF7F80")
                                 : id == 3 ? QByteArray()
                                           : QByteArray("bin") + QByteArray::number(id);
        if (id != 2)
            source << QStringList{QString::number(id), QString::fromLatin1(bytes.toHex())};
    }
    TIFCompressedBlobFile reader(c.BlobFileName, 0, false, 0, false);
    // The second capture leaves out the colon, because the reference is handed to the reader as a
    // parameter name.
    const QRegularExpression pattern(QStringLiteral("VALUES \\((\\d+), :(h[0-9A-F]+_[0-9A-F]+_-?\\d+)\\)"));
    int read = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The smallest parameter the reader can fill. Only the bytes are kept; a value delivered
        // through another setter leaves them empty and fails the comparison. A new object for each
        // match keeps one row's bytes from passing for the next row's.
        struct TParam : TIFBlobParam {
            QString N;
            QByteArray Bytes;
            QString Name() const override { return N; }
            void SetDataType(int32_t) override {}
            void SetAsWideString(const QString&) override {}
            void SetAsBytes(const QByteArray& value) override { Bytes = value; }
            void SetNumber(int32_t) override {}
            void SetAsArray(const TBlobFileArray&) override {}
        } param;
        param.N = m.captured(2);
        QString reference;
        ASSERT_TRUE(reader.ProcessValue(&param, reference)) << param.N.toStdString();
        // Guards the index below. Matches are compared by position, so the script has to list its
        // rows in ID order.
        ASSERT_LT(read, source.size());
        EXPECT_EQ(m.captured(1), source[read][0]);
        EXPECT_EQ(QString::fromLatin1(param.Bytes.toHex()), source[read][1]) << m.captured(1).toStdString();
        ++read;
    }
    // Catches a pattern that matched too little, which the loop alone would pass over.
    EXPECT_EQ(read, source.size());
}

TEST_F(ExportSQLScriptRunLive, AStopEndsTheFileAfterItsLastCompleteBlock)
{
    TSQLScriptRunChoices c = Choices(tdcInterBase, Dir.filePath(QStringLiteral("stopped.sql")));
    int asked = 0;
    // Asked once per row: the stop comes while the third block is being built.
    const TRunResult r = Run(c, nullptr, [&asked] { return ++asked > 120; });
    // A stop is no failure: Run still returns true, and the last code tells the difference.
    ASSERT_TRUE(r.Ended) << r.Log.join('\n').toStdString();
    EXPECT_EQ(r.Codes.back().first, pmInterrupted);
    EXPECT_EQ(r.Log.last(), QStringLiteral("Interrupted by user!"));
    const QString text = QString::fromUtf8(ReadFile(r.File));
    EXPECT_EQ(text.count(QStringLiteral("INSERT INTO")), 100);
    EXPECT_TRUE(text.contains(QStringLiteral("(Records 51 - 100)")));
    EXPECT_FALSE(text.contains(QStringLiteral("Records 101")));
    // The text ends with the last INSERT. A closing COMMIT WORK; would not match, so this also
    // shows that a stopped script gets none.
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral(");"))) << text.right(200).toStdString();
}

// A query whose first row takes the server minutes: Stop cancels it on the server, and the
// run ends interrupted instead of waiting for it.
TEST_F(ExportSQLScriptRunLive, AStopCancelsALongFirstFetchOnTheServer)
{
    TSQLScriptRunChoices c = Choices(tdcInterBase, Dir.filePath(QStringLiteral("long.sql")));
    c.SourceTableName.clear();
    c.SelectedFields.clear();
    c.DestName = QStringLiteral("LONG_ONE");
    // Joins the table with itself four times, 130 x 130 x 130 x 130 = 285,610,000 combinations.
    // The IDs start at 1, so no sum is below zero and the first fetch has no row to return before
    // the server has tried them all.
    c.SourceSQL = QStringLiteral("select a.ID from FIXTURE a, FIXTURE b, FIXTURE c, FIXTURE d "
                                 "where a.ID + b.ID + c.ID + d.ID < 0");
    std::unique_ptr<TIFDatabase> registration = ExtractTestRegistration(Source.Path);
    TExportSQLScriptRun run;
    // Stays false for the whole test, so the interrupted end can come from Cancel alone.
    std::atomic<bool> stop{false};
    std::atomic<int32_t> last{0};
    QStringList log;
    QMutex guard;
    run.Post = [&](int32_t code, intptr_t, const QString& text) {
        last = code;
        // The worker appends to the list while the main thread may read it, and QStringList is not
        // made for that without a lock. The plain values are atomics instead.
        QMutexLocker lock(&guard);
        if (!text.isEmpty())
            log << text;
    };
    run.StopRequested = [&stop] { return stop.load(); };
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        run.Run(registration.get(), nullptr, c);
        ended = true;
    }));
    worker->start();
    // The connection's notices reach the main thread: it serves events meanwhile.
    auto serve = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    serve(500);
    // Stop as a user presses it, until the run has ended (bounded); the stop alone, without
    // the thread's own request, ends it interrupted.
    for (int i = 0; i < 300 && !ended; ++i) {
        run.Cancel();
        serve(200);
    }
    const bool finished = ended.load();
    // A last resort that lets wait() return instead of hanging on the query. The outcome was
    // stored before it, so a run ended this way still fails the test.
    if (!finished)
        registration->GetFIBDatabase()->CancelOperation();
    // The worker uses this function's locals by reference, so it has to be over before an ASSERT
    // can leave the function.
    worker->wait();
    ASSERT_TRUE(finished) << "the server went on with the query";
    EXPECT_EQ(last.load(), pmInterrupted);
    QMutexLocker lock(&guard);
    EXPECT_EQ(log.last(), QStringLiteral("Interrupted by user!")) << log.join('\n').toStdString();
    EXPECT_FALSE(registration->GetConnected());
}

// The export writes nothing to the source: what a source statement changes is undone.
TEST_F(ExportSQLScriptRunLive, ASourceStatementsChangesAreNotKept)
{
    TSQLScriptRunChoices c = Choices(tdcInterBase, Dir.filePath(QStringLiteral("block.sql")));
    c.SourceTableName.clear();
    c.SelectedFields.clear();
    c.DestName = QStringLiteral("BLOCK_ROWS");
    // The insert comes before the suspend, so the row with N = 1 in the script proves that the
    // change was really made before it was undone.
    c.SourceSQL = QStringLiteral("execute block returns (N integer) as begin insert into FIXTURE (ID) values (999); "
                                 "N = 1; suspend; end");
    const TRunResult r = Run(c);
    ASSERT_TRUE(r.Ended) << r.Log.join('\n').toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(r.File)).contains(QStringLiteral("VALUES (1);")));
    IscTestDb db;
    ASSERT_TRUE(db.attach(FbTestEnv::get().remote(Source.Path)));
    QList<QStringList> rows;
    db.query(QStringLiteral("select count(*) from FIXTURE where ID = 999"), &rows);
    // value() gives an empty string when the query returned nothing, so a failed count does not
    // pass for 0.
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("0"));
}

TEST_F(ExportSQLScriptRunLive, ErrorsFailTheRunWithTheirMessage)
{
    struct Case {
        const char* Name;
        std::function<void(TSQLScriptRunChoices&)> Change;
        const char* Says;
    };
    // A plain file stands where the path needs a folder, so creating blocker/x must fail.
    const QString blocker = Dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Case cases[] = {
        {"FolderCannotBeMade", [&](TSQLScriptRunChoices& c) { c.ScriptFileName = blocker + QStringLiteral("/x/out.sql"); },
         "Failed: Cannot create the folder"},
        {"QueryDoesNotRun", [](TSQLScriptRunChoices& c) { c.SourceSQL = QStringLiteral("SELECT * FROM NO_SUCH_TABLE"); },
         "Failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSQLScriptRunChoices choices = Choices(tdcInterBase, Dir.filePath(QStringLiteral("e.sql")));
        c.Change(choices);
        const TRunResult r = Run(choices);
        EXPECT_FALSE(r.Ended);
        ASSERT_FALSE(r.Codes.empty());
        EXPECT_EQ(r.Codes.back().first, pmFailed);
        // Any line may carry the message, since progress lines can come before it. For the query
        // just the prefix is checked, because the rest is the server's own wording.
        EXPECT_TRUE(std::any_of(r.Log.begin(), r.Log.end(),
                                [&](const QString& line) { return line.startsWith(QString::fromLatin1(c.Says)); }))
            << r.Log.join('\n').toStdString();
    }
}

TEST_F(ExportSQLScriptRunLive, CopiedRowsNeedNoDatabase)
{
    TdxMemData rows;
    rows.AddField(QStringLiteral("ID"), ftInteger);
    rows.AddField(QStringLiteral("NAME"), ftWideString, 30);
    rows.AddField(QStringLiteral("NOTE"), ftWideMemo);
    rows.Open();
    // A record takes one value more than the fields added: the first slot lies before ID and is
    // left empty.
    rows.AppendRecord({QVariant(), 1, QStringLiteral("O'Brien"), QStringLiteral("Grüße")});
    rows.AppendRecord({QVariant(), 2, QVariant(), QVariant()});
    TSQLScriptRunChoices c = Choices(tdcInterBase, Dir.filePath(QStringLiteral("copied.sql")));
    c.SourceTableName.clear();
    c.SourceSQL.clear();
    c.DestName = QStringLiteral("COPIED");
    c.SelectedFields = {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NOTE")};
    const TRunResult r = Run(c, &rows);
    ASSERT_TRUE(r.Ended) << r.Log.join('\n').toStdString();
    const QString text = QString::fromUtf8(ReadFile(r.File));
    EXPECT_TRUE(text.contains(QStringLiteral("VALUES (1, 'O''Brien', 'Grüße');"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("VALUES (2, NULL, NULL);"))) << text.toStdString();
    // The copy stays its owner's, open.
    EXPECT_TRUE(rows.Active());
}

} // namespace
