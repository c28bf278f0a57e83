/*
 * Runs imports from an in-memory reader into memory datasets, item models, a grid view and a
 * handler, and checks what lands there and what the run reports. A test gives a TFakeReader its
 * rows, destination, column map and options, calls Execute, and compares the destination or the
 * log with expected text. Rows, events and settings have to be in place before Execute, which
 * finishes the run before it returns, or throws ESorrelError when a setting is refused. Datasets
 * and models are declared ahead of the reader that gets a pointer to them, so they outlive it.
 */
#include "tests/importkit/FakeReader.h"

#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridExport.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace harlock {
namespace {

using test::TFakeReader;

// Gives the caller an empty, open dataset to own. The widths matter: CODE holds 10 characters,
// which the error log test exceeds on purpose with a code of 12.
std::unique_ptr<TdxMemData> MakeItems()
{
    auto md = std::make_unique<TdxMemData>();
    md->AddField(QStringLiteral("CODE"), ftString, 10);
    md->AddField(QStringLiteral("NAME"), ftString, 20);
    md->AddField(QStringLiteral("QTY"), ftInteger);
    md->Open();
    return md;
}

// Posts one record straight through the dataset, before a run, so that the import finds existing
// keys to match.
void AddItem(TDataSet& ds, const QString& code, const QString& name, int qty)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE"))->SetValue(code);
    ds.FieldByName(QStringLiteral("NAME"))->SetValue(name);
    ds.FieldByName(QStringLiteral("QTY"))->SetValue(qty);
    ds.Post();
}

// Renders records in the dataset's order, so a comparison checks order as well as content. A
// missing QTY shows as null, while an unset CODE or NAME shows as empty text: a record with just
// CODE a and QTY 1 gives a||1.
QStringList Dump(TDataSet& ds)
{
    QStringList out;
    for (int row = 0; row < ds.RowCount(); ++row) {
        // The scope has to stay alive while the fields are read, because it makes their values
        // those of the given row.
        TDataSet::TReadScope scope(ds, row);
        const TField* qty = ds.FieldByName(QStringLiteral("QTY"));
        out << ds.FieldByName(QStringLiteral("CODE"))->AsWideString() + QLatin1Char('|') +
                   ds.FieldByName(QStringLiteral("NAME"))->AsWideString() + QLatin1Char('|') +
                   (qty->Value().isValid() ? qty->AsWideString() : QStringLiteral("null"));
    }
    return out;
}

// Uses the displayed text and leaves headers out. Empty cells keep their separators, so an
// untouched row of a three-column grid reads ||.
QStringList Dump(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(row, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The #skip entry yields no record but still takes a line number, so three records come from four
// entries.
const std::vector<QStringList> kThreeRows = {{"a1", "Alpha", "1"},
                                             {"#skip"},
                                             {"b2", "Beta", "2"},
                                             {"c3", "Gamma", "3"}};

TEST(ImportDestinations, EachDestinationReceivesTheRows)
{
    // User-defined: the handler sees every row's values, counted as imported.
    {
        TFakeReader r;
        r.Rows = kThreeRows;
        r.SetImportDestination(qidUserDefined);
        // Map entries read destination=source, with source columns counted from 1: for the first
        // row CODE=1 takes a1 and NAME=2 takes Alpha.
        r.SetMap({"CODE=1", "NAME=2"});
        QStringList seen;
        // The lookup ignores case, so code finds the column mapped as CODE.
        r.OnUserDefinedImport = [&](TSorrel3&, TSorrelRow& row) {
            seen << row.FindCol("code")->Value + "/" + row.FindCol("NAME")->Value;
        };
        r.Execute();
        EXPECT_EQ(seen, QStringList({"a1/Alpha", "b2/Beta", "c3/Gamma"}));
        EXPECT_EQ(r.ImportedRecs(), 3);
        // Four entries were read, the skipped one included, and the number ends one past the last
        // of them.
        EXPECT_EQ(r.LineNumber(), 5);
    }
    // A memory dataset, by field names in any case; text converts to the field's kind.
    {
        auto md = MakeItems();
        TFakeReader r;
        r.Rows = kThreeRows;
        r.SetDataSet(md.get());
        r.SetMap({"code=1", "Name=2", "QTY=3"});
        // Appending keeps the records in the order of the rows, which Dump compares.
        r.SetAddType(qatAppend);
        r.Execute();
        EXPECT_EQ(Dump(*md), QStringList({"a1|Alpha|1", "b2|Beta|2", "c3|Gamma|3"}));
        // The run must leave the controls enabled, or views bound to the dataset would no longer
        // follow it.
        EXPECT_FALSE(md->ControlsDisabled());
    }
    // A list view: header captions name the columns.
    {
        // The row already in the model shows that the import adds after existing rows instead of
        // replacing them.
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({"Code", "Name"});
        model.appendRow({new QStandardItem("z9"), new QStandardItem("Old")});
        TFakeReader r;
        r.Rows = kThreeRows;
        r.SetImportDestination(qidListView);
        r.SetListView(&model);
        // The order of the entries has no effect: name comes first here and still lands in the
        // second column, found by its caption in any case.
        r.SetMap({"name=2", "CODE=1"});
        r.Execute();
        EXPECT_EQ(Dump(model), QStringList({"z9|Old", "a1|Alpha", "b2|Beta", "c3|Gamma"}));
    }
    // A string grid: captions in row 0, writing from row 2 on (the grid grows), a
    // column given by number.
    {
        QStandardItemModel model(1, 3);
        model.setItem(0, 0, new QStandardItem("Code"));
        model.setItem(0, 1, new QStandardItem("Name"));
        TFakeReader r;
        r.Rows = kThreeRows;
        r.SetImportDestination(qidStringGrid);
        r.SetStringGrid(&model);
        r.SetGridCaptionRow(0);
        r.SetGridStartRow(2);
        // The 2 on the left is a grid column counted from 0, the 3 on the right a source column
        // counted from 1, so the quantity goes to the third, uncaptioned column. Row 1 lies
        // between the captions and the start row and stays blank, hence || in the dump, and the
        // one-row model ends with five rows.
        r.SetMap({"Code=1", "Name=2", "2=3"});
        r.Execute();
        EXPECT_EQ(Dump(model),
                  QStringList({"Code|Name|", "||", "a1|Alpha|1", "b2|Beta|2", "c3|Gamma|3"}));
        // Captions compare with case: "code" is no column.
        r.SetMap({"code=1"});
        EXPECT_THROW(r.Execute(), ESorrelError);
    }
    // A grid view's export source: column captions name the columns, the bound dataset
    // is written.
    {
        auto md = MakeItems();
        // The display label serves as the column caption, so this field is mapped as Item name,
        // while CODE, given no label, goes by its field name.
        md->FieldByName("NAME")->SetDisplayLabel("Item name");
        TGridControl grid;
        TGridLevel* level = grid.RootLevel()->Add();
        auto* view = static_cast<TGridTableView*>(level->CreateView(gvkTable));
        view->SetDataSet(md.get());
        // The source wraps the view and the view is bound to the dataset, so rows reach md through
        // both. QTY is not mapped and stays null.
        TGridViewExportSource source(view);
        TFakeReader r;
        r.Rows = kThreeRows;
        r.SetImportDestination(qidDBGrid);
        r.SetDBGrid(&source);
        r.SetMap({"item NAME=2", "CODE=1"});
        r.SetAddType(qatAppend);
        r.Execute();
        EXPECT_EQ(Dump(*md), QStringList({"a1|Alpha|null", "b2|Beta|null", "c3|Gamma|null"}));
    }
}

TEST(ImportDestinations, SettingsAreCheckedBeforeAnythingChanges)
{
    // One dataset serves all cases, so a case that wrote a record would also upset the row counts
    // of the cases after it.
    auto md = MakeItems();
    struct Case {
        const char* name;
        // Applied last, over settings that would otherwise run, so the message comes from what the
        // setup changed.
        std::function<void(TFakeReader&)> setup;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no dataset", [](TFakeReader& r) { r.SetDataSet(nullptr); }, "DataSet is not defined"},
        {"no file", [](TFakeReader& r) { r.SetFileName(QString()); }, "File name is not specified"},
        {"missing file", [](TFakeReader& r) { r.SetFileName("/nonexistent/x.csv"); },
         "File /nonexistent/x.csv does not exist"},
        {"empty map", [](TFakeReader& r) { r.SetMap({}); }, "Map is empty"},
        {"unknown column", [](TFakeReader& r) { r.SetMap({"PRICE=1"}); },
         "Column PRICE is defined in the MAP is not found in the import destination"},
        {"no keys", [](TFakeReader& r) { r.SetImportMode(qimUpdate); },
         "Key columns are not defined"},
        {"unknown key",
         [](TFakeReader& r) {
             // Keys matter once the mode has to look records up, so the mode changes along with
             // the key. ID is no field of the dataset.
             r.SetImportMode(qimDelete);
             r.SetKeyColumns({"ID"});
         },
         "Key column ID is not found in the import destination"},
        {"user-defined has no keys",
         [](TFakeReader& r) {
             // A handler destination has no fields to look keys up in, so even CODE, which is
             // mapped, is refused.
             r.SetImportDestination(qidUserDefined);
             r.SetImportMode(qimUpdate);
             r.SetKeyColumns({"CODE"});
         },
         "Key column CODE is not found in the import destination"},
    };
    for (const Case& c : cases) {
        TFakeReader r;
        r.Rows = kThreeRows;
        r.SetDataSet(md.get());
        r.SetMap({"CODE=1"});
        c.setup(r);
        try {
            r.Execute();
            ADD_FAILURE() << c.name;
        } catch (const ESorrelError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        EXPECT_EQ(md->RowCount(), 0) << c.name;
        EXPECT_EQ(r.Finished, 0) << c.name;
    }
}

// Rows 1-5: the third fails (its QTY is a text no integer field takes... and the
// dataset refuses it through a BeforePost veto).
TEST(ImportCounting, CommitsLimitAndFailedRows)
{
    struct Case {
        const char* name;
        int commitEvery;
        bool afterDone;
        int limit;
        bool log;
        // Compared with a counter of posts that starts at 0, so -1 never matches.
        int failingRow; // 0-based, -1 none
        int expectImported;
        int expectErrors;
        // With a commit every 2 rows and 5 rows handled, requests come at 2 and 4, and a last one
        // at 5 covers the odd row. If the first row fails, the request at 2 stands for one error
        // and one import.
        std::vector<int> expectCommitsAt; // ErrorRecs + ImportedRecs at each request
    };
    const std::vector<Case> cases = {
        {"every 2", 2, false, 0, false, -1, 5, 0, {2, 4, 5}},
        {"after done only", 2, true, 0, false, -1, 5, 0, {5}},
        {"never", 0, false, 0, false, -1, 5, 0, {}},
        {"failed rows count without the log", 2, false, 0, false, 0, 4, 1, {2, 4, 5}},
        {"failed rows count with the log", 2, false, 0, true, 0, 4, 1, {2, 4, 5}},
        {"limit 3 counts the failed row", 0, false, 3, false, 1, 2, 1, {}},
        {"limit 5 after a failing first row", 0, false, 5, false, 0, 4, 1, {}},
        {"limit with commits", 2, false, 3, false, -1, 3, 0, {2, 3}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        auto md = MakeItems();
        TFakeReader r;
        for (int i = 0; i < 6; ++i)
            r.Rows.push_back({QString("k%1").arg(i), "n", QString::number(i)});
        r.SetDataSet(md.get());
        r.SetMap({"CODE=1", "QTY=3"});
        r.SetCommitRecCount(c.commitEvery);
        r.SetCommitAfterDone(c.afterDone);
        // Six rows are offered, so the limit is what ends the run, at 5 where the case gives 0. A
        // failed row uses up the limit too: limit 3 with one refusal gives 2 imported and 1 error.
        r.SetImportRecCount(c.limit == 0 ? 5 : c.limit);
        r.SetErrorLog(c.log);
        r.SetErrorLogFileName(dir.filePath(QString("log%1.txt").arg(c.name)));
        std::vector<int> commits;
        r.OnNeedCommit = [&](TSorrel3& s) { commits.push_back(s.ErrorRecs() + s.ImportedRecs()); };
        const int failing = c.failingRow;
        int posted = 0;
        // Throwing here fails just the row being posted, and the run goes on with the next one.
        md->BeforePost.Add([&](TDataSet&) {
            if (posted++ == failing)
                throw Exception("refused");
        });
        r.Execute();
        EXPECT_EQ(r.ImportedRecs(), c.expectImported) << c.name;
        EXPECT_EQ(r.ErrorRecs(), c.expectErrors) << c.name;
        // Failures are counted with or without the log, but their texts are collected only with
        // it.
        EXPECT_EQ(r.Errors().size(), c.log ? c.expectErrors : 0) << c.name;
        EXPECT_EQ(commits, c.expectCommitsAt) << c.name;
        EXPECT_EQ(md->RowCount(), c.expectImported) << c.name;
        // Browse state shows that the refused record was dropped and not left half entered.
        EXPECT_EQ(md->State(), dsBrowse) << c.name;
    }
}

TEST(ImportCounting, EmptyRowsAndVetoedRows)
{
    auto md = MakeItems();
    TFakeReader r;
    r.Rows = {{"a", "x"}, {"", ""}, {"b", "y"}};
    r.SetDataSet(md.get());
    r.SetMap({"CODE=1", "NAME=2"});
    r.SetImportEmptyRows(false);
    int records = 0;
    r.OnImportRecord = [&](TSorrel3&) { ++records; };
    int afterPost = 0;
    r.OnAfterPost = [&](TSorrel3&, TSorrelRow&) { ++afterPost; };
    // Clearing accept keeps the row out of the dataset, yet the row still counts as imported.
    r.OnBeforePost = [](TSorrel3&, TSorrelRow& row, bool& accept) {
        accept = row.FindCol("CODE")->Value != "b";
    };
    r.Execute();
    EXPECT_EQ(Dump(*md), QStringList({"a|x|null"}));
    // The empty row counts without being written; the vetoed row counts too.
    EXPECT_EQ(r.ImportedRecs(), 3);
    EXPECT_EQ(records, 3);
    // Two calls stand against one written record, so this event is no proof that a record was
    // stored.
    EXPECT_EQ(afterPost, 2);
}

// Existing: "AB1|Old one|1", "cd2|Old two|2". Rows bring "ab1" and "CD2" (keys that differ
// in case from the records) and the new "ef3".
TEST(ImportModes, SixModesMatchKeysIgnoringCase)
{
    struct Case {
        TSorrelMode mode;
        bool allowDuplicates;
        // Contents after the run. Update turns AB1 into ab1|New one|10, as the key field is
        // written along with the others, and ef3 finds no record and is dropped. Delete removes
        // both records and again does nothing for ef3.
        QStringList expect;
    };
    const std::vector<Case> cases = {
        {qimInsertAll, true, {"AB1|Old one|1", "cd2|Old two|2", "ab1|New one|10", "CD2|New two|20", "ef3|New three|30"}},
        {qimInsertNew, true, {"AB1|Old one|1", "cd2|Old two|2", "ef3|New three|30"}},
        {qimUpdate, true, {"ab1|New one|10", "CD2|New two|20"}},
        {qimUpdateOrInsert, true, {"ab1|New one|10", "CD2|New two|20", "ef3|New three|30"}},
        {qimDelete, true, {}},
        {qimDeleteOrInsert, true, {"ef3|New three|30"}},
        // The non-key values of "ef3" equal those of a record: a duplicate, skipped.
        {qimInsertNew, false, {"AB1|Old one|1", "cd2|Old two|2", "zz9|New three|30"}},
    };
    // Runs the whole table twice, the second time with an OnDestinationLocate handler that leaves
    // its arguments alone, and the results must be the same.
    for (bool plainLocate : {false, true})
        for (const Case& c : cases) {
            auto md = MakeItems();
            AddItem(*md, "AB1", "Old one", 1);
            AddItem(*md, "cd2", "Old two", 2);
            if (!c.allowDuplicates)
                AddItem(*md, "zz9", "New three", 30);
            TFakeReader r;
            r.Rows = {{"ab1", "New one", "10"}, {"CD2", "New two", "20"}, {"ef3", "New three", "30"}};
            r.SetDataSet(md.get());
            r.SetMap({"CODE=1", "NAME=2", "QTY=3"});
            r.SetKeyColumns({"CODE"});
            r.SetImportMode(c.mode);
            r.SetAllowDuplicates(c.allowDuplicates);
            r.SetAddType(qatAppend);
            if (plainLocate)
                r.OnDestinationLocate = [](TSorrel3&, const QStringList&, TSorrelRow&, QString&,
                                           QVariant&) {};
            r.Execute();
            EXPECT_EQ(Dump(*md), c.expect) << int(c.mode) << " plain " << plainLocate;
            // This counts rows handled, not records written: delete leaves the dataset empty and
            // still reports 3.
            EXPECT_EQ(r.ImportedRecs(), 3) << int(c.mode);
        }
}

// The run's key index answers as Locate: the first record of a key, updates that move a
// record to another key, deletes, records inserted by the run, integer keys.
TEST(ImportModes, KeyIndexAnswersAsLocate)
{
    // Columns are code, quantity and name, and the key is code with quantity. In qimDeleteOrInsert
    // the first two rows remove X|a|1 and x|b|1, so the fourth finds no record left for x with 1
    // and is inserted. The fifth removes Y|c|2, so the sixth is inserted. The third, y with 1, is
    // a new key because its quantity differs from that of Y.
    const std::vector<QStringList> rows = {
        {"x", "1", "first"},  {"X", "1", "second"}, {"y", "1", "third"},
        {"x", "1", "fourth"}, {"y", "2", "fifth"},  {"Y", "2", "sixth"},
        {"q", "7", "seventh"}};
    for (TSorrelMode mode : {qimUpdateOrInsert, qimDeleteOrInsert}) {
        // The two runs are compared with each other and not with fixed contents, so rows can be
        // added without working out the result.
        QStringList results[2];
        for (int plain = 0; plain < 2; ++plain) {
            auto md = MakeItems();
            AddItem(*md, "X", "a", 1);
            AddItem(*md, "x", "b", 1);
            AddItem(*md, "Y", "c", 2);
            TFakeReader r;
            r.Rows = rows;
            r.SetDataSet(md.get());
            r.SetMap({"CODE=1", "QTY=2", "NAME=3"});
            r.SetKeyColumns({"code", "QTY"});
            r.SetImportMode(mode);
            r.SetAddType(qatInsert);
            if (plain)
                r.OnDestinationLocate = [](TSorrel3&, const QStringList&, TSorrelRow&, QString&,
                                           QVariant&) {};
            r.Execute();
            results[plain] = Dump(*md);
        }
        EXPECT_EQ(results[0], results[1]) << int(mode);
    }
}

TEST(ImportCancel, TheHandlerDecides)
{
    for (bool goOn : {false, true}) {
        auto md = MakeItems();
        TFakeReader r;
        for (int i = 0; i < 5; ++i)
            r.Rows.push_back({QString("k%1").arg(i)});
        r.SetDataSet(md.get());
        r.SetMap({"CODE=1"});
        r.SetCommitRecCount(1);
        int commits = 0;
        r.OnNeedCommit = [&](TSorrel3&) { ++commits; };
        int asked = 0;
        // The flag means go on: true resumes the run and false ends it. Resuming has to clear the
        // request, since one Cancel may lead to one question.
        r.OnImportCancel = [&](TSorrel3&, bool& c) {
            ++asked;
            c = goOn;
        };
        // Another thread cancels while the second row is being read.
        r.OnRow = [&](int row) {
            // Joining before the callback returns puts the request at a fixed point of the run,
            // which makes the counts exact. The second row, already being read, is still written,
            // hence 2 records, and the third is not reached.
            if (row == 2)
                std::thread([&r] { r.Cancel(); }).join();
        };
        r.Execute();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(r.ImportedRecs(), goOn ? 5 : 2) << goOn;
        EXPECT_EQ(md->RowCount(), goOn ? 5 : 2);
        EXPECT_EQ(r.Canceled(), !goOn);
        // One commit per row and no extra one at the end, as nothing is pending after the last
        // row.
        EXPECT_EQ(commits, goOn ? 5 : 2);
    }
}

QByteArray ReadAll(const QString& path)
{
    // ASSERT_TRUE would need a function returning void, so a file that does not open fails the
    // test and the caller goes on with empty bytes. Without text mode the CRLF line ends reach the
    // comparison unchanged.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

TEST(ImportErrorLog, FailedRowsAndFieldErrorsWithLineNumbers)
{
    QTemporaryDir dir;
    // The test does not create the logs folder, so the run has to.
    const QString log = dir.filePath("logs/run.log");
    auto md = MakeItems();
    TFakeReader r;
    r.Rows = {{"a", "1"}, {"#skip"}, {"b", "many"}, {"toolongcode1", "3"}, {"c", "4"}};
    r.SetDataSet(md.get());
    r.SetMap({"CODE=1", "QTY=2"});
    r.SetErrorLog(true);
    r.SetErrorLogFileName(log);
    r.SetAddType(qatAppend);
    // The slash stands for the date separator, set to a dash next, which gives 2026-12-24. In the
    // time format nn is the minutes.
    r.Formats().SetShortDateFormat("yyyy/mm/dd");
    r.Formats().SetDateSeparator('-');
    r.Formats().SetShortTimeFormat("hh:nn");
    // A fixed clock makes the log text repeatable: the date plus half a day is noon.
    r.FixedNow = EncodeDateValue(2026, 12, 24) + 0.5;
    md->BeforePost.Add([](TDataSet& ds) {
        if (ds.FieldByName("CODE")->AsWideString() == "c")
            throw Exception("c is refused");
    });
    r.Execute();
    const QByteArray expected = "2026-12-24 12:00 - Import process started\r\n"
                                "\r\n"
                                "12:00:00:000 - Line 3: Column QTY, value \"many\": \"many\" is "
                                "not valid integer value.\r\n"
                                "12:00:00:000 - Line 4: 'toolongcode1' is not a valid value for "
                                "field 'CODE': string right truncation (expected length 10, "
                                "actual 12)\r\n"
                                "12:00:00:000 - Line 5: c is refused\r\n"
                                "\r\n"
                                "2026-12-24 12:00 - Import process finished\r\n"
                                "3 error(s) found\r\n"
                                "\r\n";
    EXPECT_EQ(ReadAll(log).toStdString(), expected.toStdString());
    // A value that does not convert and a code longer than its column fail their rows:
    // nothing of them is written, neither as NULL nor cut.
    EXPECT_EQ(Dump(*md), QStringList({"a||1"}));
    EXPECT_EQ(r.Errors(),
              QStringList({"12:00:00:000 - Line 3: Column QTY, value \"many\": \"many\" is not "
                           "valid integer value.",
                           "12:00:00:000 - Line 4: 'toolongcode1' is not a valid value for field "
                           "'CODE': string right truncation (expected length 10, actual 12)",
                           "12:00:00:000 - Line 5: c is refused"}));
    // Appending adds a second block.
    r.SetRewriteErrorLogFile(false);
    // The same reader runs again with its counts starting over, so this block reports no error
    // after one that reported three.
    r.Rows = {{"d", "5"}};
    r.Execute();
    EXPECT_EQ(ReadAll(log).toStdString(), (expected + "2026-12-24 12:00 - Import process started\r\n"
                                       "\r\n"
                                       "2026-12-24 12:00 - Import process finished\r\n"
                                       "No error found\r\n"
                                       "\r\n").toStdString());
}

// A server's message names its statement on a line of its own: the log line keeps the
// reason after it, on the line of the row.
TEST(ImportErrorLog, AReasonOnTheNextLineStaysInTheRowsLine)
{
    QTemporaryDir dir;
    auto md = MakeItems();
    TFakeReader r;
    r.Rows = {{"a", "1"}, {"b", "2"}};
    r.SetDataSet(md.get());
    r.SetMap({"CODE=1", "QTY=2"});
    r.SetErrorLog(true);
    r.SetErrorLogFileName(dir.filePath("run.log"));
    r.SetAddType(qatAppend);
    r.FixedNow = EncodeDateValue(2026, 12, 24) + 0.5;
    // Each line break in the message becomes one space together with the indentation after it, and
    // the break at the end is dropped.
    md->BeforePost.Add([](TDataSet& ds) {
        if (ds.FieldByName("CODE")->AsWideString() == "b")
            throw Exception(
                "DbDS_1_BlockRow:\r\nviolation of PRIMARY or UNIQUE KEY constraint \"PK\"\n"
                "  Problematic key value is (\"CODE\" = 'b')\n");
    });
    r.Execute();
    EXPECT_EQ(
        r.Errors(),
        QStringList({"12:00:00:000 - Line 2: DbDS_1_BlockRow: violation of PRIMARY or UNIQUE KEY "
                     "constraint \"PK\" Problematic key value is (\"CODE\" = 'b')"}));
    EXPECT_EQ(Dump(*md), QStringList({"a||1"}));
}

TEST(ImportErrorLog, RewriteRefusesAFileThatIsNoLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    {
        // Leaving the scope closes the file and flushes the text, so Execute finds it on disk.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my notes\r\n");
    }
    auto md = MakeItems();
    TFakeReader r;
    r.Rows = {{"a"}};
    r.SetDataSet(md.get());
    r.SetMap({"CODE=1"});
    r.SetErrorLog(true);
    r.SetErrorLogFileName(path);
    try {
        r.Execute();
        ADD_FAILURE();
    } catch (const ESorrelError& e) {
        EXPECT_EQ(e.Message(), QString("The error log %1 is not an import log").arg(path));
    }
    // The refusal has to come before the file is opened for writing and before the first record,
    // or the notes would be lost.
    EXPECT_EQ(ReadAll(path), QByteArray("my notes\r\n"));
    EXPECT_EQ(md->RowCount(), 0);
    EXPECT_EQ(r.Finished, 0);
    // An empty file is taken.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // The refused run leaves the reader usable, and the same settings now succeed.
    r.Execute();
    EXPECT_TRUE(ReadAll(path).endsWith("No error found\r\n\r\n"));
}

TEST(ImportErrorLog, ABareNameLiesInTheApplicationDataFolder)
{
    QTemporaryDir dir;
    // The data folder is looked up through this variable, so it has to be set before Execute for
    // the log to land in the temporary directory.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    auto md = MakeItems();
    TFakeReader r;
    r.Rows = {{"a"}};
    r.SetDataSet(md.get());
    r.SetMap({"CODE=1"});
    // No log file name is set, so the run falls back to error.log.
    r.SetErrorLog(true);
    r.SetShowErrorLog(true);
    QString shown;
    // The hook is static, shared by all readers, and refers to a local string, so it has to be
    // cleared before the test ends.
    TSorrel3::SetShowLogHook([&](const QString& p) { shown = p; });
    r.Execute();
    TSorrel3::SetShowLogHook({});
    EXPECT_TRUE(r.ErrorLogPath().startsWith(dir.path())) << r.ErrorLogPath().toStdString();
    EXPECT_TRUE(r.ErrorLogPath().endsWith("/error.log"));
    EXPECT_EQ(shown, QFileInfo(r.ErrorLogPath()).absoluteFilePath());
}

} // namespace
} // namespace harlock
