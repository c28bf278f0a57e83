/*
 * Exercises the metadata extraction run, first through two pure name and header helpers, then
 * against a live Firebird server. The live tests share one scratch database that isql seeds once
 * per suite, and each test gets its own registration of it. A recording helper runs a set of
 * choices and keeps the posted codes and texts in order; the tests then judge the script on disk,
 * the messages and the state left on the database object. The worker thread test goes through the
 * thread class and a progress frame instead of that helper.
 */
#include "reports/ExtractMetadataRun.h"

#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBMeta.h"
#include "shell/wizards/ProgressFm.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::Isql;
using harlock::test::ReadAll;
using harlock::test::RunIsqlWith;

namespace {

// The widest line sets the column. In the first case that is the database line, 11 characters of
// label and 11 of path, so all text is padded to 22 and the dash line has 22 dashes. In the second
// the 33-character product name is the widest.
TEST(ExtractScriptHeader, PadsToTheLongestLineWithTheDashLineAfterTheFirst)
{
    struct Case {
        const char* Product;
        const char* Host;
        const char* Database;
        const char* Expected;
    };
    const Case cases[] = {
        {"Tool 1.0", "localhost", "/data/a.fdb",
         "/* Tool 1.0               */\n"
         "/* ---------------------- */\n"
         "/* Host     : localhost   */\n"
         "/* Database : /data/a.fdb */\n\n\n"},
        {"A much longer product name 12.3.4", "h", "d",
         "/* A much longer product name 12.3.4 */\n"
         "/* --------------------------------- */\n"
         "/* Host     : h                      */\n"
         "/* Database : d                      */\n\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractScriptHeader(QString::fromUtf8(c.Product), QString::fromUtf8(c.Host),
                                      QString::fromUtf8(c.Database))
                      .toStdString(),
                  c.Expected);
}

TEST(ExtractScriptHeader, CompressedNamesGetTheZsqlExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/a.sql", "/tmp/a.ZSQL"},
        {"/tmp/a.txt", "/tmp/a.ZSQL"},
        {"/tmp/dir.x/a", "/tmp/dir.x/a.ZSQL"},
        {"/tmp/a.b.SQL", "/tmp/a.b.ZSQL"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CompressedScriptName(QString::fromUtf8(name)).toStdString(), expected) << name;
}

// ---- live

const char* const kSeed =
    "create table A (ID integer not null primary key, B_ID integer, NOTE blob sub_type 1, "
    "ARR integer[3]);\n"
    "create table B (ID integer not null primary key, A_ID integer references A);\n"
    "alter table A add constraint FK_A_B foreign key (B_ID) references B;\n"
    "create generator G;\n"
    "set generator G to 42;\n"
    "create view V as select ID, NOTE from A;\n"
    "set term ^;\n"
    "create procedure P returns (N integer) as begin select count(*) from A into :N; suspend; end^\n"
    "create trigger A_BI for A before insert as begin if (new.ID is null) then new.ID = gen_id(G, 1); end^\n"
    "set term ;^\n"
    "comment on table A is 'the A table';\n"
    "grant select on A to user SOMEONE;\n"
    "insert into B values (1, null);\n"
    "insert into A (ID, B_ID, NOTE) values (1, 1, 'first note');\n"
    "insert into A (ID, B_ID, NOTE) values (2, null, 'it''s the second');\n"
    "update B set A_ID = 1;\n"
    "create table BIG (ID integer not null primary key, S varchar(200));\n"
    "set term ^;\n"
    "execute block as declare i integer = 0; begin while (i < 30000) do begin "
    "insert into BIG values (:i, lpad(:i, 200, 'abcdefghij')); i = i + 1; end end^\n"
    "set term ;^\n";

// A seeded scratch database for the whole suite, dropped at the end.
class ExtractRunLive : public ::testing::Test {
protected:
    // Runs once before the first test. Without a server or isql it returns with Path still null,
    // and SetUp deals with that in each test. A failed create leaves Path set but Seeded false, so
    // the tests fail instead of running on an empty database.
    static void SetUpTestSuite()
    {
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available() || Isql().isEmpty())
            return;
        Path = new QString(env.newDatabasePath(QStringLiteral("extract_run")));
        IscTestDb db;
        if (!db.create(env.remote(*Path)))
            return;
        db.detach();
        QString output;
        // The -b switch makes isql stop at the first error instead of going on with half a seed.
        // The commit is added because isql commits DDL by itself, but not the inserts and the
        // update that kSeed ends with.
        Seeded = RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                          QStringLiteral("UTF8"), env.remote(*Path)},
                         &output, QByteArray(kSeed) + "commit;\n");
        // This only records the isql output; the tests still start, and each one stops at the
        // Seeded assertion in SetUp.
        if (!Seeded)
            ADD_FAILURE() << output.toStdString();
    }
    // Path is null when nothing was set up, and the attach fails when the create did, so in both
    // cases there is nothing to drop. Path is cleared after the delete so that it never points at
    // a freed string.
    static void TearDownTestSuite()
    {
        if (Path) {
            IscTestDb db;
            if (db.attach(FbTestEnv::get().remote(*Path)))
                db.drop();
        }
        delete Path;
        Path = nullptr;
    }
    // The order matters: the server and isql checks come first, then Seeded, and only then is Path
    // dereferenced, since it is null when the suite setup returned early.
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        if (Isql().isEmpty())
            GTEST_SKIP() << "isql-fb not found";
        ASSERT_TRUE(Seeded);
        Database = harlock::test::ExtractTestRegistration(*Path);
    }

    // Codes and Texts grow together, one entry for each posted message, so the same index in both
    // belongs to one message and the last entries tell how the run ended.
    struct TMessages {
        QList<int32_t> Codes;
        QStringList Texts;
        bool Has(int32_t code) const { return Codes.contains(code); }
    };

    // Runs with the messages recorded; stopAt ends the run once a status starts so.
    bool Run(TIFDatabase& db, const TExtractRunChoices& choices, TMessages& messages,
             TExtractMetadataRun& run, const QString& stopAt = {})
    {
        // The run object belongs to the caller and keeps its callbacks after this returns, but
        // they refer to this local flag. A second run of the same object therefore has to go
        // through this helper again, which replaces them.
        bool stop = false;
        run.Product = QStringLiteral("Test 1.0");
        run.Post = [&](int32_t code, intptr_t, const QString& text) {
            messages.Codes << code;
            messages.Texts << text;
            if (!stopAt.isEmpty() && text.startsWith(stopAt))
                stop = true;
        };
        // The flag is raised inside Post, so the run notices it at its next poll after the
        // matching status and not in the middle of posting it. With an empty stopAt the flag stays
        // false and the run goes to its own end.
        run.StopRequested = [&] { return stop; };
        return run.Run(db, choices);
    }

    // AddCreate is off because the rebuild test feeds the script to a database it has created
    // itself. BlobNone is off so that the NOTE texts reach the script and can be compared
    // afterwards.
    static TExtractRunChoices WholeDatabase(const QString& file)
    {
        TExtractRunChoices c;
        c.ExtractAll = true;
        c.AddCreate = false;
        c.BlobNone = false;
        // As the options page sets them for structure and data.
        c.SetGenerators = true;
        c.IncludeDescriptions = true;
        c.FileName = file;
        return c;
    }

    // Makes scripts of two databases comparable. Lines that are one whole comment go, which takes
    // out the header with its host and path. The numbers the server gives to unnamed keys depend
    // on creation order, so RDB$PRIMARY12 and RDB$PRIMARY7 both become RDB$PRIMARYn.
    static QString Normalized(const QString& file)
    {
        QString text = QString::fromUtf8(ReadAll(file));
        text.remove(QRegularExpression(QStringLiteral("^/\\*.*\\*/\\n"),
                                       QRegularExpression::MultilineOption));
        text.replace(QRegularExpression(QStringLiteral("RDB\\$(PRIMARY|FOREIGN)\\d+")),
                     QStringLiteral("RDB$\\1n"));
        return text;
    }

    static QString Scalar(IscTestDb& db, const QString& sql)
    {
        QList<QStringList> rows;
        if (!db.query(sql, &rows) || rows.isEmpty() || rows[0].isEmpty())
            return QStringLiteral("<none>");
        return rows[0][0];
    }

    QTemporaryDir Dir;
    std::unique_ptr<TIFDatabase> Database;
    // Owned by the suite: set in SetUpTestSuite once a server and isql are found, deleted in
    // TearDownTestSuite.
    static inline QString* Path = nullptr;
    static inline bool Seeded = false;
};

// Extracts the seeded database, runs the script into an empty one, extracts that copy and
// compares. A and B refer to each other, and their rows with ID 1 do so as well, so no order of
// the tables alone would satisfy both foreign keys while the script loads.
TEST_F(ExtractRunLive, ScriptRunByIsqlRebuildsTheSameDatabase)
{
    const FbTestEnv& env = FbTestEnv::get();
    const QString script = Dir.filePath(QStringLiteral("a.sql"));
    TMessages messages;
    TExtractMetadataRun run;
    ASSERT_TRUE(Run(*Database, WholeDatabase(script), messages, run)) << messages.Texts.join('\n').toStdString();
    EXPECT_EQ(run.ErrorCount(), 0);
    EXPECT_TRUE(messages.Has(pmCompleted));
    EXPECT_FALSE(Database->GetConnected());
    EXPECT_EQ(Database->SyncUseCount(), 0);
    EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Extracting data for BIG...")));
    // The header opens with the Product that the Run helper sets.
    EXPECT_TRUE(ReadAll(script).startsWith("/* Test 1.0"));

    const QString pathB = env.newDatabasePath(QStringLiteral("extract_run_b"));
    IscTestDb b;
    ASSERT_TRUE(b.create(env.remote(pathB))) << b.error().toStdString();
    b.detach();
    // Declared after b, so it is destroyed first, while b still exists, and this also happens when
    // an assertion below leaves the test early.
    harlock::test::TDropDatabase drop{b, env.remote(pathB)};
    QString output;
    // With -b a single refused statement ends isql, so the script has to run through without one
    // error.
    ASSERT_TRUE(RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                         QStringLiteral("UTF8"), QStringLiteral("-i"), script, env.remote(pathB)},
                        &output))
        << output.toStdString();

    auto copy = harlock::test::ExtractTestRegistration(pathB);
    const QString again = Dir.filePath(QStringLiteral("b.sql"));
    TMessages second;
    TExtractMetadataRun rerun;
    ASSERT_TRUE(Run(*copy, WholeDatabase(again), second, rerun));
    // Equality shows that extracting, running and extracting again changes nothing. Something left
    // out of both scripts would not show here, which is why the values are also read from the two
    // databases below.
    EXPECT_EQ(Normalized(script).toStdString(), Normalized(again).toStdString());

    IscTestDb a;
    ASSERT_TRUE(a.attach(env.remote(*Path)));
    ASSERT_TRUE(b.attach(env.remote(pathB)));
    // gen_id with a step of 0 reads the generator without moving it, so it should still give the
    // 42 of the seed: the inserts bring their own ID and the trigger never draws a number. The
    // NOTE with ID 2 holds an apostrophe and so checks the quoting.
    for (const char* sql : {"select count(*) from A", "select count(*) from B", "select count(*) from BIG",
                            "select gen_id(G, 0) from rdb$database", "select NOTE from A where ID = 2"})
        EXPECT_EQ(Scalar(a, QString::fromUtf8(sql)).toStdString(), Scalar(b, QString::fromUtf8(sql)).toStdString())
            << sql;
    a.detach();
    b.detach();
}

// The BLOB values go into the chosen file, in a folder the run makes; the script names the
// file and refers to each value in it.
TEST_F(ExtractRunLive, BlobsIntoAFileAreWrittenThereAndReferredToByTheScript)
{
    const QString script = Dir.filePath(QStringLiteral("blobs.sql"));
    const QString blobs = Dir.filePath(QStringLiteral("new folder/blobs.blo"));
    TExtractRunChoices c = WholeDatabase(script);
    c.BlobToFile = true;
    c.BlobFileName = blobs;
    TMessages messages;
    TExtractMetadataRun run;
    ASSERT_TRUE(Run(*Database, c, messages, run)) << messages.Texts.join('\n').toStdString();
    const QString text = QString::fromUtf8(ReadAll(script));
    EXPECT_TRUE(text.contains(QStringLiteral("SET BLOBFILE '%1';").arg(blobs)))
        << text.toStdString();
    // The two notes of A, each by its place in the file.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral(":h[0-9A-F]{8}_[0-9A-F]{8}"))), 2)
        << text.toStdString();
    // Two commas with only white space between them would be a value left out of an INSERT list,
    // where a reference or null has to stand.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral(",\\s*,")))) << text.toStdString();
    EXPECT_GT(QFileInfo(blobs).size(), 0);

    // A file that cannot be made fails the run, which says why.
    const QString plain = Dir.filePath(QStringLiteral("plain"));
    // An ordinary file is put where the folder would have to be. That stops the folder from being
    // made for any user, even root, which taking away write permission would not do.
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    c.BlobFileName = plain + QStringLiteral("/blobs.blo");
    TMessages refused;
    TExtractMetadataRun failing;
    EXPECT_FALSE(Run(*Database, c, refused, failing));
    EXPECT_TRUE(refused.Has(pmFailed));
    // The message has to name the path, so that the user can see which file was refused.
    EXPECT_TRUE(refused.Texts.join('\n').contains(plain)) << refused.Texts.join('\n').toStdString();
}

// The same choices are run plain and compressed. BIG alone holds 30000 values of 200 characters,
// about 6 million bytes, which is enough for several volumes of 1 MB.
TEST_F(ExtractRunLive, CompressedScriptIsSplitIntoVolumesAndDecompressesToThePlainScript)
{
    const QString plain = Dir.filePath(QStringLiteral("plain.sql"));
    TMessages messages;
    TExtractMetadataRun run;
    ASSERT_TRUE(Run(*Database, WholeDatabase(plain), messages, run));

    TExtractRunChoices c = WholeDatabase(Dir.filePath(QStringLiteral("packed.sql")));
    c.Compress = true;
    // The filler in BIG repeats ten letters and would shrink greatly at a higher level, perhaps
    // below the size that gives the volumes checked here.
    c.CompressionLevel = 0;
    c.SplitMb = 1;
    TExtractMetadataRun packed;
    ASSERT_TRUE(Run(*Database, c, messages, packed));
    // The choice said packed.sql; the run reports the name it really wrote, and callers have to
    // use that one. Later volumes count up in the last character of the suffix.
    EXPECT_EQ(packed.OutputFileName(), Dir.filePath(QStringLiteral("packed.ZSQL")));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("packed.ZSQL"))));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("packed.ZSQ1"))));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("packed.ZSQ2"))));

    const QString restored = Dir.filePath(QStringLiteral("restored.sql"));
    // Only the first volume is named, so the comparison below holds only if the others are found
    // from it.
    TDecompressor decompressor(packed.OutputFileName(), {}, restored, {});
    decompressor.Decompress();
    // The scripts come from two separate runs, so this also requires that nothing in them changes
    // from run to run, such as a time of day.
    EXPECT_EQ(ReadAll(restored), ReadAll(plain));
}

// Stops once while rows are written and once while definitions are, since the run has to clean up
// from either stage.
TEST_F(ExtractRunLive, StopEndsInterruptedWithTheOutputClosedAndTheDatabaseFree)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DuringData", "Extracting data for"},
        {"DuringDefinitions", "Extracting definition for"},
    };
    for (const auto& [name, stopAt] : cases) {
        SCOPED_TRACE(name);
        const QString script = Dir.filePath(QString::fromUtf8(name) + QStringLiteral(".sql"));
        TMessages messages;
        TExtractMetadataRun run;
        // An interrupted run returns true like a completed one; false is kept for a failure. The
        // posted code is what tells the two apart.
        EXPECT_TRUE(Run(*Database, WholeDatabase(script), messages, run, QString::fromUtf8(stopAt)));
        EXPECT_TRUE(messages.Has(pmInterrupted));
        EXPECT_FALSE(messages.Has(pmFailed));
        EXPECT_FALSE(messages.Has(pmCompleted));
        EXPECT_FALSE(Database->GetConnected());
        EXPECT_EQ(Database->SyncUseCount(), 0);
        // The output is closed: it can be removed and written again at once.
        EXPECT_TRUE(QFile::remove(script));
    }
}

// With no file name given, the run has to make up its own. Two runs in a row must give different
// files, and the first is still on disk when the second starts, so a fixed name would be caught.
TEST_F(ExtractRunLive, ScriptEditorDestinationIsAFreshOwnerOnlyFile)
{
    TExtractRunChoices c = WholeDatabase({});
    c.ExtractAll = false;
    c.Components = TExtractComponents::Structure;
    c.Selected[ifobTable] = {QStringLiteral("B")};
    c.ToScriptEditor = true;
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        TMessages messages;
        TExtractMetadataRun run;
        ASSERT_TRUE(Run(*Database, c, messages, run));
        names << run.OutputFileName();
        const QFileDevice::Permissions perms = QFile::permissions(run.OutputFileName());
        EXPECT_TRUE(perms & QFileDevice::ReadOwner);
        EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther));
        EXPECT_TRUE(ReadAll(run.OutputFileName()).contains("CREATE TABLE B"));
    }
    EXPECT_NE(names[0], names[1]);
    // The run leaves the file to its caller, and it does not lie in Dir, so the test removes it.
    for (const QString& name : names)
        QFile::remove(name);
}

// The script holds the password in plain text, so group and others must not be able to read it,
// and no posted message may repeat it.
TEST_F(ExtractRunLive, ScriptWithAPasswordIsOwnerOnly)
{
    TExtractRunChoices c = WholeDatabase(Dir.filePath(QStringLiteral("secret.sql")));
    c.ExtractAll = false;
    c.Components = TExtractComponents::Structure;
    c.Selected[ifobTable] = {QStringLiteral("B")};
    c.AddConnect = true;
    c.AddPassword = true;
    TMessages messages;
    TExtractMetadataRun run;
    ASSERT_TRUE(Run(*Database, c, messages, run));
    EXPECT_FALSE(QFile::permissions(run.OutputFileName()) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString password = FbTestEnv::get().password;
    EXPECT_TRUE(ReadAll(run.OutputFileName()).contains(password.toUtf8()));
    // Every string contains the empty string, so an empty password has to be let through before
    // the search.
    for (const QString& text : messages.Texts)
        EXPECT_TRUE(password.isEmpty() || !text.contains(password)) << text.toStdString();
}

// The user may read A and B but not BIG, which comes first in the list. Without AbortOnError the
// refusal counts as one error and the run goes on to A and B and completes; with it the run ends
// as failed.
TEST_F(ExtractRunLive, RefusedTableDataIsCountedOrEndsTheRunByTheAbortChoice)
{
    const FbTestEnv& env = FbTestEnv::get();
    // Users belong to the server and not to the scratch database, so the process id keeps test
    // processes running side by side from taking the same name.
    const QString user = QStringLiteral("XRUN%1").arg(QCoreApplication::applicationPid());
    IscTestDb admin;
    ASSERT_TRUE(admin.attach(env.remote(*Path)));
    ASSERT_TRUE(admin.exec(QStringLiteral("create user %1 password 'xr92pw'").arg(user))) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec(QStringLiteral("grant select on A to user %1").arg(user)));
    ASSERT_TRUE(admin.exec(QStringLiteral("grant select on B to user %1").arg(user)));
    // Removes the user however the test ends from here on. It is declared after admin and so runs
    // while that attachment still exists; the grants go first, then the user, then the attachment.
    struct TDropUser {
        IscTestDb& Db;
        QString User;
        ~TDropUser()
        {
            Db.exec(QStringLiteral("revoke all on all from user %1").arg(User));
            Db.exec(QStringLiteral("drop user %1").arg(User));
            Db.detach();
        }
    } dropUser{admin, user};

    struct Case {
        bool AbortOnError;
        bool Ended;
        int32_t Errors;
        int32_t EndCode;
    };
    for (const Case& c : {Case{false, true, 1, pmCompleted}, Case{true, false, 2, pmFailed}}) {
        SCOPED_TRACE(c.AbortOnError);
        // A new registration for each case, freed at the end of the loop body, so none is left
        // under this login when the user is dropped.
        auto limited = harlock::test::ExtractTestRegistration(*Path);
        limited->SetLogin(user.toUtf8());
        limited->SetPassword("xr92pw");
        TExtractRunChoices choices;
        choices.Components = TExtractComponents::Data;
        choices.DataTables = {QStringLiteral("BIG"), QStringLiteral("A"), QStringLiteral("B")};
        choices.AbortOnError = c.AbortOnError;
        choices.FileName = Dir.filePath(QStringLiteral("limited.sql"));
        TMessages messages;
        TExtractMetadataRun run;
        EXPECT_EQ(Run(*limited, choices, messages, run), c.Ended) << messages.Texts.join('\n').toStdString();
        EXPECT_EQ(run.ErrorCount(), c.Errors);
        EXPECT_TRUE(messages.Has(pmError));
        EXPECT_EQ(messages.Codes.last(), c.EndCode);
        // The text before the closing message is the heading of the failure. In the other case the
        // rows of B, which follow the refused table, show that the run went on.
        if (c.AbortOnError)
            EXPECT_EQ(messages.Texts[messages.Texts.size() - 2].toStdString(), "Failed: ");
        else
            EXPECT_TRUE(ReadAll(choices.FileName).contains("INSERT INTO B"));
        EXPECT_EQ(limited->SyncUseCount(), 0);
    }
}

// Takes the path the wizard takes: the thread gets the source database before it starts, and its
// messages end up in the frame.
TEST_F(ExtractRunLive, WorkerThreadReportsToTheProgressFrameAndEnds)
{
    TProgressFrame frame;
    TExtractRunChoices choices = WholeDatabase(Dir.filePath(QStringLiteral("thread.sql")));
    choices.ExtractAll = false;
    choices.Components = TExtractComponents::Data;
    choices.DataTables = {QStringLiteral("A"), QStringLiteral("B")};
    TExtractMetadataThread thread(nullptr, &frame, choices);
    thread.CopyDatabase(Database.get());
    thread.start();
    // The thread can finish before the frame has handled its last message, so both are awaited
    // before either is read.
    ASSERT_EVENTUALLY(thread.isFinished() && frame.Completed, 60000);
    EXPECT_EQ(thread.ErrorCount(), 0);
    EXPECT_EQ(frame.ErrorCount, 0);
    EXPECT_EQ(frame.StatusText().toStdString(), "Process completed successfully!");
    EXPECT_EQ(thread.OutputFileName(), choices.FileName);
    EXPECT_TRUE(ReadAll(choices.FileName).contains("INSERT INTO A"));
    EXPECT_FALSE(ReadAll(choices.FileName).contains("CREATE TABLE"));
}

} // namespace
