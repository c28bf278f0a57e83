// The import base writing into a Firebird table through the server's dataset, read back
// on a second attachment.
#include "tests/importkit/FakeReader.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"

#include "importkit/readers/Sorrel3ASCII.h"
#include "platform/db/FIBDataSet.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

using test::FibTestDb;
using test::IscTestDb;
using test::TFakeReader;

// CODE is short and not null, and ID is the primary key, so the server itself can refuse a row.
const char* const kCreate =
    "create table ITEMS (ID integer not null primary key, CODE varchar(5) not null, "
    "AMOUNT numeric(18,2), STAMP timestamp, NOTE blob sub_type 1)";

// A fresh database with two rows, an open dataset to import into and a second attachment to check
// the result. Members are destroyed in reverse order, so the reader and the dataset go before the
// database they use.
struct TLiveTarget {
    FibTestDb t{QStringLiteral("import_live")};
    TpFIBDataSet ds;
    IscTestDb reader;

    TLiveTarget()
    {
        t.exec(kCreate);
        t.exec("insert into ITEMS values (1, 'AB1', 1.50, '2026-01-01 10:00:00', 'old one')");
        t.exec("insert into ITEMS values (2, 'cd2', 2.50, '2026-01-02 10:00:00', 'old two')");
        // The dataset works in this transaction, so it is started before Open.
        t.tr->StartTransaction();
        ds.SetDatabase(t.db.get());
        ds.SetTransaction(t.tr.get());
        ds.SetSelectSQLText("select * from ITEMS order by ID");
        ds.AutoUpdateOptions().UpdateTableName = "ITEMS";
        ds.Open();
        // This attachment sees committed data only, so what it reads shows that the import's
        // commits took place. EXPECT is used because an ASSERT cannot return from a constructor.
        EXPECT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path))) << reader.error().toStdString();
    }

    // Gives each row as one text joined with "|"; a NULL appears as an empty part, as in
    // "4|x4|||four".
    QStringList ReadBack()
    {
        QList<QStringList> rows;
        EXPECT_TRUE(reader.query("select ID, CODE, AMOUNT, STAMP, NOTE from ITEMS order by ID", &rows))
            << reader.error().toStdString();
        QStringList out;
        for (const QStringList& r : rows)
            out << r.join(QLatin1Char('|'));
        return out;
    }

    // A failed query gives -1, which cannot be taken for an empty table.
    int Count()
    {
        QList<QStringList> rows;
        EXPECT_TRUE(reader.query("select count(*) from ITEMS", &rows));
        return rows.isEmpty() ? -1 : rows.first().first().toInt();
    }
};

// Maps the columns by their source position, counted from 1, and sets the formats in which the
// tests write their rows: "1 234,5" is 1234.50 and "24.12.2026" is a day, month and year. The
// dataset must outlive the reader's Execute.
void Prepare(TFakeReader& r, TDataSet& ds)
{
    r.SetDataSet(&ds);
    r.SetMap({"ID=1", "CODE=2", "AMOUNT=3", "STAMP=4", "NOTE=5"});
    r.Formats().SetDecimalSeparator(',');
    r.Formats().SetThousandSeparator(' ');
    r.Formats().SetShortDateFormat("dd.mm.yyyy");
    r.Formats().SetDateSeparator('.');
    r.SetAddType(qatAppend);
}

TEST(ImportLive, SixModesIntoATable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const QString old1 = "1|AB1|1.50|2026-01-01 10:00:00.0000|old one";
    const QString old2 = "2|cd2|2.50|2026-01-02 10:00:00.0000|old two";
    // The key differs from the stored AB1 in case only, and so does CD2 from cd2 below. The
    // expected rows show both that keys match without regard to case and that an update writes the
    // new spelling.
    const QString new1 = "1|ab1|10.25|2026-12-24 10:20:00.0000|new one";
    const QString new2 = "2|CD2|20.50|2026-12-25 00:00:00.0000|new two";
    const QString new3 = "3|ef3|1234.50|2026-12-26 00:00:00.0000|new three";
    struct Case {
        TSorrelMode mode;
        QStringList expect;
    };
    // Rows 1 and 2 match stored keys and row 3 does not. So an update leaves row 3 out, a delete
    // removes both old rows and adds nothing, and delete-or-insert leaves row 3 alone in the
    // table.
    const std::vector<Case> cases = {
        {qimInsertNew, {old1, old2, new3}},
        {qimUpdate, {new1, new2}},
        {qimUpdateOrInsert, {new1, new2, new3}},
        {qimDelete, {}},
        {qimDeleteOrInsert, {new3}},
    };
    for (const Case& c : cases) {
        // A new database for each mode, since every mode has to start from the same two rows.
        TLiveTarget target;
        TFakeReader r;
        r.Rows = {{"1", "ab1", "10,25", "24.12.2026 10:20", "new one"},
                  {"2", "CD2", "20,5", "25.12.2026", "new two"},
                  {"3", "ef3", "1 234,5", "26.12.2026", "new three"}};
        Prepare(r, target.ds);
        // The rows are matched by CODE and not by the primary key ID.
        r.SetKeyColumns({"CODE"});
        r.SetImportMode(c.mode);
        // The commit is left to this handler. CommitRetaining keeps the transaction going, so the
        // dataset stays open for further rows. ReadBack follows without another commit, so the
        // handler has to be called after the last row too.
        r.OnNeedCommit = [&](TSorrel3&) { target.t.tr->CommitRetaining(); };
        r.Execute();
        EXPECT_EQ(r.ErrorRecs(), 0) << int(c.mode) << " " << r.LastErrorMessage().toStdString();
        EXPECT_EQ(target.ReadBack(), c.expect) << int(c.mode);
    }
    // Insert-all: a key that exists fails its row at the server, the others stay.
    TLiveTarget target;
    // No mode and no key columns are set, so this import runs with the reader's defaults. The
    // second row repeats the existing ID 1, and the third leaves amount and stamp empty, which
    // become NULL.
    TFakeReader r;
    r.Rows = {{"3", "x3", "1", "01.01.2026", ""}, {"1", "dup", "1", "01.01.2026", ""},
              {"4", "x4", "", "", "four"}};
    Prepare(r, target.ds);
    r.OnNeedCommit = [&](TSorrel3&) { target.t.tr->CommitRetaining(); };
    r.Execute();
    EXPECT_EQ(r.ErrorRecs(), 1);
    EXPECT_EQ(r.ImportedRecs(), 2);
    EXPECT_TRUE(r.LastErrorMessage().contains(" - Line 2: ")) << r.LastErrorMessage().toStdString();
    EXPECT_EQ(target.ReadBack(),
              QStringList({old1, old2, "3|x3|1.00|2026-01-01 00:00:00.0000|", "4|x4|||four"}));
}

TEST(ImportLive, CommitsAreVisibleAndCancelStopsAtTheNextRow)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TLiveTarget target;
    TFakeReader r;
    for (int i = 0; i < 9; ++i)
        r.Rows.push_back({QString::number(10 + i), QString("k%1").arg(i), "1", "", ""});
    Prepare(r, target.ds);
    // Nine rows with a commit after every third. Two rows are there already, so the other
    // attachment counts 5 and then 8.
    r.SetCommitRecCount(3);
    std::vector<int> visible;
    r.OnNeedCommit = [&](TSorrel3&) {
        target.t.tr->CommitRetaining();
        visible.push_back(target.Count());
    };
    // Another thread cancels while the eighth row is read; it is not written.
    r.OnRow = [&](int row) {
        // Rows are numbered from 0 here, so 7 is the eighth. The join makes sure that the cancel
        // is set before the reading of this row goes on; without it the number of imported rows
        // would depend on timing.
        if (row == 7)
            std::thread([&r] { r.Cancel(); }).join();
    };
    r.Execute();
    // There is no third entry: the cancelled import ends without calling the handler for the
    // seventh row.
    EXPECT_EQ(visible, std::vector<int>({5, 8}));
    EXPECT_TRUE(r.Canceled());
    EXPECT_EQ(r.ImportedRecs(), 7);
    // The seventh row was written but not yet committed, so the other attachment can count it only
    // after this.
    target.t.tr->Commit();
    EXPECT_EQ(target.Count(), 2 + 7);
}

// Insert-all goes in blocks: the rows are queued, not kept by the dataset; a failing block
// is written again row by row, so only the bad row is lost and the log names its line.
TEST(ImportLive, ABlockWithOneBadRowLeavesTheOthers)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TLiveTarget target;
    // The dataset cuts texts to their field's size: the server's check refuses the long note.
    target.t.exec("create table BLOCKED (ID integer not null primary key, CODE varchar(5) not null, "
                  "AMOUNT numeric(18,2), STAMP timestamp, "
                  "NOTE blob sub_type 1 check (char_length(NOTE) <= 12), "
                  "ORIGIN varchar(10) default 'import')");
    // A dataset of its own, because the one in the target is open on ITEMS. It is declared after
    // the target and so is destroyed before the database.
    TpFIBDataSet ds;
    ds.SetDatabase(target.t.db.get());
    ds.SetTransaction(target.t.tr.get());
    ds.SetSelectSQLText("select * from BLOCKED");
    ds.AutoUpdateOptions().UpdateTableName = "BLOCKED";
    ds.Open();
    TFakeReader r;
    // Row 23 has a note of 19 characters against the 12 allowed; the longest of the others, such
    // as "note 50", has 7.
    for (int i = 1; i <= 50; ++i)
        r.Rows.push_back({QString::number(i), QString("c%1").arg(i), QString("%1,25").arg(i),
                          "24.12.2026 10:20",
                          i == 23 ? "a note far too long" : QString("note %1").arg(i)});
    Prepare(r, ds);
    QTemporaryDir dir;
    r.SetErrorLog(true);
    r.SetErrorLogFileName(dir.filePath("import.log"));
    // The queue is emptied when a block is written, so its highest length is kept while rows are
    // posted.
    int blockRows = 0, queuedAfterPost = 0;
    r.OnAfterPost = [&](TSorrel3&, TSorrelRow&) {
        blockRows = ds.BlockInsertRows();
        queuedAfterPost = std::max(queuedAfterPost, ds.BlockInsertQueued());
    };
    r.OnNeedCommit = [&](TSorrel3&) { target.t.tr->CommitRetaining(); };
    r.Execute();
    // A block has room for all fifty rows and the queue did reach fifty. So the bad row was queued
    // like the others and failed only when the block was written.
    EXPECT_GE(blockRows, 50);
    EXPECT_EQ(queuedAfterPost, 50);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(r.ImportedRecs(), 49);
    EXPECT_EQ(r.ErrorRecs(), 1);
    ASSERT_EQ(r.Errors().size(), 1);
    EXPECT_TRUE(r.Errors().first().contains(" - Line 23: ")) << r.Errors().first().toStdString();
    QFile log(r.ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    // The failed block leaves no line of its own in the log, only the row that failed when written
    // singly.
    EXPECT_EQ(text.count(" - Line "), 1);
    EXPECT_TRUE(text.contains(" - Line 23: ")) << text.toStdString();
    target.t.tr->Commit();

    QList<QStringList> rows;
    ASSERT_TRUE(target.reader.query("select count(*), sum(ID), sum(AMOUNT), min(STAMP), "
                                    "count(distinct cast(NOTE as varchar(20))), min(ORIGIN), "
                                    "max(ORIGIN) from BLOCKED",
                                    &rows))
        << target.reader.error().toStdString();
    ASSERT_EQ(rows.size(), 1);
    // The numbers 1 to 50 add up to 1275, less 23 gives 1252. The amounts are the same numbers
    // plus a quarter each: 1252 + 49 * 0.25 = 1264.25. A row lost or written twice would change
    // one of these sums.
    const int ids = 50 * 51 / 2 - 23;
    EXPECT_EQ(rows.first(), QStringList({"49", QString::number(ids), "1264.25",
                                         "2026-12-24 10:20:00.0000", "49", "import", "import"}));
    // The neighbours of the bad row keep their own codes and notes, so nothing moved up into its
    // place.
    ASSERT_TRUE(target.reader.query("select CODE, NOTE from BLOCKED where ID in (22, 23, 24) order by ID",
                                    &rows));
    EXPECT_EQ(rows, QList<QStringList>({{"c22", "note 22"}, {"c24", "note 24"}}));
}

// A mapped column's empty value is NULL, whatever its default; the columns not mapped take
// their defaults, constant or worked out by the server; in blocks, row by row, and with
// the dataset filling a new record's constant defaults.
TEST(ImportLive, AnEmptyMappedValueIsNullAndAColumnNotMappedTakesItsDefault)
{
    HARLOCK_REQUIRE_FB_SERVER();
    struct Case {
        const char* name;
        bool rowByRow;
        bool newRecordDefaults;
    } cases[] = {{"blocks", false, false},
                 {"row by row", true, false},
                 {"row by row, defaults filled", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLiveTarget target;
        target.t.exec("create table DEFS (ID integer not null primary key, QTY integer default 5, "
                      "S varchar(10) default 'x', TS timestamp default current_timestamp)");
        TpFIBDataSet ds;
        ds.SetDatabase(target.t.db.get());
        ds.SetTransaction(target.t.tr.get());
        ds.SetSelectSQLText("select * from DEFS");
        ds.AutoUpdateOptions().UpdateTableName = "DEFS";
        // With this option the dataset puts 5 into QTY of a new record by itself, so the empty
        // value has to replace it with NULL.
        if (c.newRecordDefaults)
            ds.SetPrepareOptions(ds.PrepareOptions() | pfImportDefaultValues);
        ds.Open();
        TFakeReader r;
        // S and TS have no source column, and QTY is mapped but empty in the second row.
        r.Rows = {{"1", "7"}, {"2", ""}};
        r.SetDataSet(&ds);
        r.SetMap({"ID=1", "QTY=2"});
        r.SetRowByRow(c.rowByRow);
        r.OnNeedCommit = [&](TSorrel3&) { target.t.tr->CommitRetaining(); };
        r.Execute();
        EXPECT_EQ(r.ImportedRecs(), 2);
        target.t.tr->Commit();
        QList<QStringList> rows;
        // The replacement values tell NULL from a default: QTY gives -1 for NULL and would give 5
        // for its default. TS depends on the time of the run, so only its presence is checked.
        ASSERT_TRUE(target.reader.query("select ID, coalesce(QTY, -1), coalesce(S, '<null>'), "
                                        "iif(TS is null, 0, 1) from DEFS order by ID",
                                        &rows))
            << target.reader.error().toStdString();
        EXPECT_EQ(rows, QList<QStringList>({{"1", "7", "x", "1"}, {"2", "-1", "x", "1"}}));
    }
}

// One CSV text in several encodings, the copies made by iconv, each imported into a table
// and read back: quoted fields over lines, doubled quotes, separators inside quotes.
TEST(ImportLive, CsvInItsEncodingsIntoATable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // Covers a quoted number, doubled quotes next to the closing one, a line break and a comma
    // inside quotes, and an empty last field.
    const QString cyrillic = QString::fromUtf8(
        "id,name,amount,day,note\n"
        "\"1\",\"\u0418\u0432\u0430\u043d \"\"\u0413\u0440\u043e\u0437\u043d\u044b\u0439\"\"\",1234.50,2026-01-15,\"line one\n"
        "line two, with comma\"\n"
        "\"2\",\u041f\u0451\u0442\u0440,-0.25,1999-12-31,\n");
    const QStringList cyrillicRows = {
        QString::fromUtf8("1|\u0418\u0432\u0430\u043d "
                          "\"\u0413\u0440\u043e\u0437\u043d\u044b\u0439\"|1234.50|2026-01-15|line "
                          "one\nline two, with comma"),
        QString::fromUtf8("2|\u041f\u0451\u0442\u0440|-0.25|1999-12-31|")};
    // Here the lines end in CR LF, and the same pair inside the quotes has to arrive unchanged.
    const QString polish = QString::fromUtf8(
        "id,name,amount,day,note\r\n\"1\",\"\u0141\u00f3d\u017a, \u017b\u00f3\u0142w\",7,2026-02-01,\"a\r\nb\"\r\n");
    const QStringList polishRows = {
        QString::fromUtf8("1|\u0141\u00f3d\u017a, \u017b\u00f3\u0142w|7.00|2026-02-01|a\r\nb")};
    struct Case {
        const char* iconvName; // empty: UTF-8
        QByteArray signature;
        TSlCharsetType encoding;
        const QString* text;
        const QStringList* rows;
    };
    // The first two cases name no encoding of their own, so the signature has to decide. It is
    // added by hand because iconv writes none for UTF-16LE. The one-byte pages have no signature
    // and must be named.
    const std::vector<Case> cases = {
        {"", QByteArray::fromHex("efbbbf"), TSlCharsetEnums::ctWinDefined, &cyrillic, &cyrillicRows},
        {"UTF-16LE", QByteArray::fromHex("fffe"), TSlCharsetEnums::ctWinDefined, &cyrillic, &cyrillicRows},
        {"CP1251", {}, TSlCharsetEnums::ctCp1251, &cyrillic, &cyrillicRows},
        {"KOI8-R", {}, TSlCharsetEnums::ctKoi8r, &cyrillic, &cyrillicRows},
        {"ISO-8859-2", {}, TSlCharsetEnums::ctLatin2, &polish, &polishRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconvName);
        QTemporaryDir dir;
        const QString utf8 = dir.filePath("utf8.csv");
        {
            QFile f(utf8);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text->toUtf8());
        }
        QByteArray bytes = c.text->toUtf8();
        // An empty name means that the UTF-8 bytes are used as they are, without starting iconv.
        if (*c.iconvName) {
            QProcess iconv;
            iconv.start("iconv", {"-f", "UTF-8", "-t", c.iconvName, utf8});
            ASSERT_TRUE(iconv.waitForFinished(30000));
            ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
            bytes = iconv.readAllStandardOutput();
        }
        const QString path = dir.filePath("in.csv");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.signature + bytes);
        }
        // A new database for each encoding, declared before the dataset so that it is destroyed
        // after it.
        FibTestDb t(QStringLiteral("import_csv"));
        t.exec("create table PEOPLE (ID integer not null primary key, NAME varchar(40), "
               "AMOUNT numeric(18,2), BORN date, NOTE varchar(100))");
        t.tr->StartTransaction();
        TpFIBDataSet ds;
        ds.SetDatabase(t.db.get());
        ds.SetTransaction(t.tr.get());
        ds.SetSelectSQLText("select * from PEOPLE");
        ds.AutoUpdateOptions().UpdateTableName = "PEOPLE";
        ds.Open();
        TSorrel3ASCII r;
        r.SetFileName(path);
        r.SetDataSet(&ds);
        r.SetComma(',');
        r.SetEncoding(c.encoding);
        // The first line holds the column titles; "id" would not convert to the integer ID.
        r.SetSkipFirstRows(1);
        r.SetMap({"ID=1", "NAME=2", "AMOUNT=3", "BORN=4", "NOTE=5"});
        r.Formats().SetDecimalSeparator('.');
        r.Formats().SetShortDateFormat("yyyy-mm-dd");
        r.Formats().SetDateSeparator('-');
        r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
        r.Execute();
        EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
        // The attachment opened below reads committed rows only.
        t.tr->Commit();
        IscTestDb reader;
        ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path))) << reader.error().toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(reader.query("select ID, NAME, AMOUNT, BORN, NOTE from PEOPLE order by ID", &rows))
            << reader.error().toStdString();
        QStringList got;
        for (const QStringList& row : rows)
            got << row.join(QLatin1Char('|'));
        EXPECT_EQ(got, *c.rows);
    }
}

} // namespace
} // namespace harlock
