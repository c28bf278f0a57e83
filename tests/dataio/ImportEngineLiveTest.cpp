// The Firebird import target on the server: every import type in every import mode, the
// batch writer's blocks, single commands and the run's errors, read back on a second
// attachment.
#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Formats.h"
#include "tests/dataio/ImportLiveSupport.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::TImportLiveTest;
using test::TRunResult;

// Runs each import type with each mode on freshly reset rows and builds the expected outcome
// separately, row by row, in a reference table. The types may write in different ways but must
// agree on the final rows and on the three counts.
TEST_F(TImportLiveTest, EveryImportTypeInEveryModeGivesTheSameTable)
{
    const QString csv = WriteOrdersCsv(20);
    struct Mode {
        TSorrelMode mode;
        // Lists only the rows expected to keep their old values. It is empty for the update and
        // delete modes although rows 1 to 3 are in the table when those runs start.
        std::vector<int> old;     // rows there before
        std::vector<int> updated; // old rows the file updates
        std::vector<int> fresh;   // rows the file adds
        int inserted, updatedCount, deleted;
    };
    std::vector<int> all, rest;
    for (int i = 1; i <= 20; ++i) {
        all.push_back(i);
        // Leaves ids 4 to 20, the 17 file rows that have no partner among the old rows 1 to 3.
        if (i > 3)
            rest.push_back(i);
    }
    // The counts follow from 20 file rows against 3 old ones: inserting only new rows skips 3 and
    // adds 17. Delete-or-insert removes the 3 matches without writing them again and adds the
    // other 17, so its final table holds ids 4 to 20 only.
    const std::vector<Mode> modes = {
        {qimInsertAll, {}, {}, all, 20, 0, 0},   {qimInsertNew, {1, 2, 3}, {}, rest, 17, 0, 0},
        {qimUpdate, {}, {1, 2, 3}, {}, 0, 3, 0}, {qimUpdateOrInsert, {}, {1, 2, 3}, rest, 17, 3, 0},
        {qimDelete, {}, {}, {}, 0, 0, 3},        {qimDeleteOrInsert, {}, {}, rest, 17, 0, 3},
    };
    for (TImportModeType type : {imtUniversal, imtSingleCommands, imtBatchInsert}) {
        for (const Mode& m : modes) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " mode " << int(m.mode));
            // Insert-all starts with an empty table because the file holds ids 1 to 3 too, and
            // their keys would clash with the old rows.
            ResetOrders(m.mode == qimInsertAll ? std::vector<int>{} : std::vector<int>{1, 2, 3});
            std::vector<QString> expected;
            for (int id : m.old)
                expected.push_back(OldRowSql(id));
            for (int id : m.updated)
                expected.push_back(NewRowSql(id, QStringLiteral("old")));
            for (int id : m.fresh)
                expected.push_back(NewRowSql(id, QStringLiteral("new")));
            FillReference(expected);

            TIBImportEngine engine;
            SetUpCsv(engine, csv);
            engine.ImportModeType = type;
            engine.Options()->ImportMode = m.mode;
            engine.Options()->KeyColumns = {QStringLiteral("ID")};
            // 20 is no multiple of 7, so the run has to cross commit boundaries and finish with a
            // short remainder.
            engine.Options()->CommitRecCount = 7;
            const TRunResult r = Run(engine);
            EXPECT_EQ(r.Errors, QStringList());
            EXPECT_EQ(r.Inserted, m.inserted);
            EXPECT_EQ(r.Updated, m.updatedCount);
            EXPECT_EQ(r.Deleted, m.deleted);
            EXPECT_EQ(ReadOrders(), ReadReference());
            // A run must leave no temporary table behind, whichever type and mode it used.
            EXPECT_EQ(TempTables(), QStringList());
        }
    }
}

TEST_F(TImportLiveTest, ABatchBlockPastTheContextLimitIsWrittenWhole)
{
    // The callback edits a row's fields before they are written. Its indexes count from 0, so f[5]
    // is the VALUE column read back below, while the numbers in an engine's Map count from 1.
    const QString csv = WriteOrdersCsv(300, [](int i, QStringList& f) {
        if (i == 5)
            f[5] = QStringLiteral("NULL");
    });
    ResetOrders({});
    TIBImportEngine engine;
    SetUpCsv(engine, csv);
    // With "(null)" as the only null marker, the word NULL in row 5 is ordinary text and must
    // arrive as four letters.
    engine.Formats()->NullValues = {QStringLiteral("(null)")};
    engine.ImportModeType = imtBatchInsert;
    // As large as the file, so all 300 rows fall into one block and one commit. Firebird limits
    // the contexts of a single statement to fewer than 300, so the writer can't spend one context
    // per row in one statement.
    engine.Options()->CommitRecCount = 300;
    const TRunResult r = Run(engine);
    EXPECT_EQ(r.Errors, QStringList());
    EXPECT_EQ(r.Inserted, 300);
    EXPECT_EQ(r.NeedCommits, 1);
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("300"));
    // Only the null rule makes NULL.
    EXPECT_EQ(Scalar("select \"VALUE\" from ORDERS where ID = 5"), QStringLiteral("NULL"));
    EXPECT_EQ(Scalar("select \"VALUE\" from ORDERS where ID = 7"), QStringLiteral("v 7"));
}

TEST_F(TImportLiveTest, BatchTimesAndTextsAreBoundAsTheyAre)
{
    ASSERT_TRUE(admin.exec(
        "create table TIMES (ID integer not null primary key, T time, D date, S timestamp, "
        "NOTE varchar(40))"));
    const QString csv = WriteFile("times.csv", "1;0,5;45000;45000,25;it's \\n\r\n"
                                               "2;06:30:15;15.03.2023;15.03.2023 06:00:00;x\r\n");
    for (TImportModeType type : {imtBatchInsert, imtSingleCommands}) {
        SCOPED_TRACE(int(type));
        ASSERT_TRUE(admin.exec("delete from TIMES"));
        TIBImportEngine engine;
        SetUpCsv(engine, csv, QStringLiteral("TIMES"));
        // This file has no caption line, so its first line is already data. The call comes after
        // SetUpCsv so that this value is the one that holds.
        engine.SetTXTSkipLines(0);
        engine.Map = {QStringLiteral("ID=1"), QStringLiteral("T=2"), QStringLiteral("D=3"),
                      QStringLiteral("S=4"), QStringLiteral("NOTE=5")};
        engine.ImportModeType = type;
        const TRunResult r = Run(engine);
        EXPECT_EQ(r.Errors, QStringList());
        QList<QStringList> rows;
        ASSERT_TRUE(admin.query("select ID, T, D, S, NOTE from TIMES order by ID", &rows))
            << admin.error().toStdString();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0], (QStringList{"1", "12:00:00.0000", "2023-03-15",
                                        "2023-03-15 06:00:00.0000", "it's \\n"}));
        EXPECT_EQ(rows[1], (QStringList{"2", "06:30:15.0000", "2023-03-15",
                                        "2023-03-15 06:00:00.0000", "x"}));
    }
}

TEST_F(TImportLiveTest, SingleCommandsSkipExistingKeysAndRejectOnlyTheBadRow)
{
    const QString csv = WriteOrdersCsv(6, [](int i, QStringList& f) {
        if (i == 4)
            f[6] = QStringLiteral("lots"); // QTY of file line 5
    });
    struct Case {
        TSorrelMode mode;
        int inserted, updated;
        const char* count;
    };
    // The file has ids 1 to 6 and the table 1 to 3. Row 4 is rejected, so only 5 and 6 are added
    // and both modes end with 3 + 2 = 5 rows; they differ in whether rows 1 to 3 are skipped or
    // updated.
    for (const Case& c : {Case{qimInsertNew, 2, 0, "5"}, Case{qimUpdateOrInsert, 2, 3, "5"}}) {
        SCOPED_TRACE(int(c.mode));
        ResetOrders({1, 2, 3});
        TIBImportEngine engine;
        SetUpCsv(engine, csv);
        engine.ImportModeType = imtSingleCommands;
        engine.Options()->ImportMode = c.mode;
        engine.Options()->KeyColumns = {QStringLiteral("ID")};
        const TRunResult r = Run(engine);
        ASSERT_EQ(r.Errors.size(), 1);
        EXPECT_TRUE(r.Errors[0].contains(QStringLiteral(
            "Line 5: Column QTY, value \"lots\": Unable to convert from string value lots to "
            "integer")))
            << r.Errors[0].toStdString();
        EXPECT_EQ(r.Inserted, c.inserted);
        EXPECT_EQ(r.Updated, c.updated);
        EXPECT_EQ(Scalar("select count(*) from ORDERS"), QString::fromLatin1(c.count));
        EXPECT_EQ(Scalar("select count(*) from ORDERS where ID = 4"), QStringLiteral("0"));
        // The name of row 1 shows which happened to an existing key: "old 1" if it was skipped,
        // "name 1" if the file's values replaced it.
        EXPECT_EQ(Scalar("select NAME from ORDERS where ID = 1"),
                  c.mode == qimInsertNew ? QStringLiteral("old 1") : QStringLiteral("name 1"));
    }
}

TEST_F(TImportLiveTest, ABatchBlockThatFailsLeavesNothingOfItself)
{
    // The server refuses row 8 (a key row 5 has already): its block fails.
    const QString csv = WriteOrdersCsv(9, [](int i, QStringList& f) {
        // Rows 5 and 8 share a block of four, so the clash arises inside that block and not with
        // rows committed earlier. Rows 6 and 7 are valid on their own and are still lost with it.
        if (i == 8)
            f[0] = QStringLiteral("5");
    });
    ResetOrders({});
    TIBImportEngine engine;
    SetUpCsv(engine, csv);
    engine.ImportModeType = imtBatchInsert;
    engine.Options()->CommitRecCount = 4;
    const TRunResult r = Run(engine);
    // Rows 1-4 and 9 are written; the block of 5-8 fails as one.
    ASSERT_EQ(r.Errors.size(), 1);
    // 4 rows from the first block, none from the second and 1 from the last: the failed block must
    // not be counted, and it reports one error rather than one per row.
    EXPECT_EQ(r.Inserted, 5);
    // The inner select sorts the ids before they are joined, so the list can be compared as one
    // string.
    EXPECT_EQ(Scalar("select list(ID) from (select ID from ORDERS order by ID)"),
              QStringLiteral("1,2,3,4,9"));
}

TEST_F(TImportLiveTest, RunErrorsEndTheRun)
{
    const QString csv = WriteOrdersCsv(3);
    struct Case {
        const char* name;
        TImportModeType type;
        QString table;
        QStringList map;
        const char* message;
    };
    // These errors concern the whole run, not a row, so they are expected as an exception thrown
    // out of Run and not as entries in its error list.
    const std::vector<Case> cases = {
        {"missing table", imtBatchInsert, QStringLiteral("NO_SUCH"), {}, "Table NO_SUCH not found"},
        {"missing table, single",
         imtSingleCommands,
         QStringLiteral("NO_SUCH"),
         {},
         "Table NO_SUCH not found"},
        {"a map column the destination lacks",
         imtBatchInsert,
         QStringLiteral("ORDERS"),
         {QStringLiteral("ID=1"), QStringLiteral("NOPE=2")},
         "NOPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetOrders({});
        TIBImportEngine engine;
        SetUpCsv(engine, csv, c.table);
        // An empty map means the case keeps the mapping SetUpCsv made.
        if (!c.map.isEmpty())
            engine.Map = c.map;
        engine.ImportModeType = c.type;
        engine.Options()->ImportMode = qimUpdate;
        engine.Options()->KeyColumns = {QStringLiteral("ID")};
        // Stays empty if nothing is thrown, and then the message check below fails, so the test
        // also proves that the run was stopped.
        QString failure;
        try {
            Run(engine, QStringLiteral("ORDERS"));
        } catch (const Exception& e) {
            failure = e.Message();
        }
        EXPECT_TRUE(failure.contains(QLatin1String(c.message))) << failure.toStdString();
        EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("0"));
        EXPECT_EQ(TempTables(), QStringList());
    }
}

// Used only in failure messages: one line per row, with the fields separated by bars.
std::string Dump(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& r : rows)
        lines << r.join(u'|');
    return lines.join(u'\n').toStdString();
}

// The program's own CSV, read back: a table exported with the export's defaults and
// imported into an empty copy with the import's defaults is equal to its source, in every
// import type: LF and CR LF inside texts as they were, NULLs as NULL, the largest
// double, the widest BIGINTs, the date 0 in the export's ISO form, as they were. Empty fields
// of a file are NULL for every type.
TEST_F(TImportLiveTest, TheProgramsCsvReadsBackEqualAndEmptyFieldsAreNull)
{
    // Both tables are created from this one text, so a difference found later comes from the
    // export or the import and not from the column types.
    const char* columns = "(ID integer not null primary key, V varchar(40), C char(10), B blob "
                          "sub_type 1, I integer, D date, F double precision, BI bigint)";
    ASSERT_TRUE(admin.exec(QStringLiteral("create table SRC ") + QLatin1String(columns)));
    ASSERT_TRUE(admin.exec(QStringLiteral("create table DST ") + QLatin1String(columns)));
    for (const char* row :
         {"(1, 'a' || ascii_char(10) || 'b', 'x', 'p' || ascii_char(13) || ascii_char(10) || 'q', "
          "5, '2026-01-02', -1.7976931348623157e308, 1234567890123456789)",
          "(2, null, null, null, null, null, null, null)",
          "(3, 'l1' || ascii_char(13) || ascii_char(10) || 'l2' || ascii_char(10) || 'l3', 'ab', "
          "'lf' || ascii_char(10), -7, '1899-12-30', 1234.5, -9223372036854775808)"})
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into SRC values ") + QLatin1String(row)))
            << admin.error().toStdString();
    const QString file = Dir.filePath(QStringLiteral("src.csv"));
    // The export's defaults of the C locale, whatever the machine's locale and earlier
    // tests of this process set.
    struct TDefaults {
        // The member initializer runs before the constructor body, so this holds the earlier
        // defaults by the time the body replaces them.
        THalvaneFormatDefaults Saved = THalvaneFormatDefaults::Current();
        TDefaults()
        {
            THalvaneFormatDefaults::SetCurrent(THalvaneFormatDefaults::FromLocale(QLocale::c()));
        }
        // Restores the defaults also when an ASSERT leaves the test early.
        ~TDefaults() { THalvaneFormatDefaults::SetCurrent(Saved); }
    } defaults;
    {
        TpFIBDataSet* ds = db->CreateDataSet(QStringLiteral("SELECT * FROM SRC ORDER BY ID"));
        ds->Open();
        THalvane4ASCII csv;
        csv.SetExportType(THalvane4ASCII::etCSV);
        csv.SetDataSet(ds);
        csv.SetFileName(file);
        csv.Execute();
        ds->Close();
        db->FreeDataSet(ds);
    }
    // The same query reads source and copy, with the table name put in for %1. Text columns show
    // NULL as '<null>' to keep it apart from an empty string, and the BLOB is cast so that its
    // content is compared as text.
    const char* select = "select ID, coalesce(V, '<null>'), coalesce(C, '<null>'), "
                         "coalesce(cast(B as varchar(40)), '<null>'), coalesce(I, 0), "
                         "coalesce(D, date '0001-01-01'), coalesce(F, 0), coalesce(BI, 0) from %1 "
                         "order by ID";
    QList<QStringList> source;
    ASSERT_TRUE(admin.query(QString::fromLatin1(select).arg(QStringLiteral("SRC")), &source));
    for (TImportModeType type : {imtUniversal, imtSingleCommands, imtBatchInsert}) {
        SCOPED_TRACE(int(type));
        ASSERT_TRUE(admin.exec("delete from DST"));
        TIBImportEngine engine;
        engine.SetImportType(itCSV);
        engine.FileName = file;
        // Asked from a new exporter instead of written out here, so the import splits at the same
        // character the export used.
        engine.Delimiter = THalvane4ASCII().CSVComma();
        engine.SetTXTSkipLines(1); // the captions
        engine.TableName = QStringLiteral("DST");
        engine.Map = {QStringLiteral("ID=1"), QStringLiteral("V=2"), QStringLiteral("C=3"),
                      QStringLiteral("B=4"),  QStringLiteral("I=5"), QStringLiteral("D=6"),
                      QStringLiteral("F=7"),  QStringLiteral("BI=8")};
        engine.ImportModeType = type;
        const TRunResult r = Run(engine);
        EXPECT_EQ(r.Errors, QStringList()) << r.Errors.join(u'\n').toStdString();
        QList<QStringList> copy;
        ASSERT_TRUE(admin.query(QString::fromLatin1(select).arg(QStringLiteral("DST")), &copy));
        EXPECT_EQ(copy, source) << Dump(copy) << "\n" << Dump(source);
    }
    // A file's empty fields, text and CHAR and text BLOB included.
    const QString empty = WriteFile("empty.csv", "4;;;;;;;\r\n");
    for (TImportModeType type : {imtUniversal, imtSingleCommands, imtBatchInsert}) {
        SCOPED_TRACE(int(type));
        ASSERT_TRUE(admin.exec("delete from DST"));
        TIBImportEngine engine;
        engine.SetImportType(itCSV);
        engine.FileName = empty;
        engine.Delimiter = QLatin1Char(';');
        engine.TableName = QStringLiteral("DST");
        engine.Map = {QStringLiteral("ID=1"), QStringLiteral("V=2"), QStringLiteral("C=3"),
                      QStringLiteral("B=4"),  QStringLiteral("I=5"), QStringLiteral("D=6"),
                      QStringLiteral("F=7"),  QStringLiteral("BI=8")};
        engine.ImportModeType = type;
        const TRunResult r = Run(engine);
        EXPECT_EQ(r.Errors, QStringList());
        // One count covers it all: it is 1 only if the row was written and each column but the key
        // is NULL.
        EXPECT_EQ(Scalar("select count(*) from DST where ID = 4 and V is null and C is null and B "
                         "is null and I is null and D is null and F is null and BI is null"),
                  QStringLiteral("1"));
    }
}

} // namespace
} // namespace harlock
