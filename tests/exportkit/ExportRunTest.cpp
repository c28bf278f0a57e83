// The export run: skip and limit, rejected rows, abort and its take-back, one row
// only, the list-view clamp, the source checks and the result after the run.
#include "ExportFixtures.h"
#include "TestViewSource.h"

#include "exportkit/Halvane4ASCII.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// A CSV component over a dataset: unquoted, comma-separated, no signature.
std::unique_ptr<THalvane4ASCII> MakeCsv(TDataSet* ds)
{
    auto c = std::make_unique<THalvane4ASCII>();
    c->SetExportType(THalvane4ASCII::etCSV);
    c->SetCSVComma(QLatin1Char(','));
    // A null quote character writes the cells bare, so the tests compare 1 and not "1". The tests
    // that build their own component keep the default and see the double quotes.
    c->SetCSVQuote(QChar());
    c->SetEncoding(enANSI);
    c->SetDataSet(ds);
    // With ID as the only column, each line of the output is the number of one record.
    c->SetExportedFields({QStringLiteral("ID")});
    return c;
}

class ExportRun : public ::testing::Test {
protected:
    void SetUp() override { UseFixedFormatDefaults(); }
};

} // namespace

TEST_F(ExportRun, SkipLimitRejectAndEvents)
{
    struct Case {
        const char* Name;
        int Skip;
        // 0 sets no limit: with skip 8 the run goes on to the last of the ten rows.
        int Limit;
        bool RejectOdd;
        QStringList Rows;
        // The two events count differently: skipped records are numbered from 1, exported ones
        // from 0. With skip 2 and limit 3 the calls are 1, 2 and then 0, 1, 2.
        std::vector<int> Skipped;
        std::vector<int> Exported;
    };
    const Case cases[] = {
        {"skip 2, limit 3", 2, 3, false, {"3", "4", "5"}, {1, 2}, {0, 1, 2}},
        // Rejected rows count against the limit.
        {"every second rejected, limit 4", 0, 4, true, {"1", "3"}, {}, {0, 2}},
        {"no limit", 8, 0, false, {"9", "10"}, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own dataset and component, so no cursor position or handler carries
        // over. The dataset is declared first because the component holds a plain pointer to it
        // and has to be destroyed before it.
        auto ds = MakeNumbered();
        auto csv = MakeCsv(ds.get());
        csv->SetAllowCaptions(false);
        csv->SetSkipRecCount(c.Skip);
        csv->SetExportRecCount(c.Limit);
        std::vector<int> skipped, exported;
        csv->OnSkippedRecord = [&](THalvane4*, int n) { skipped.push_back(n); };
        csv->OnExportedRecord = [&](THalvane4*, int n) { exported.push_back(n); };
        if (c.RejectOdd)
            csv->OnBeforeExportRow = [](THalvane4* sender, THalvaneRow*, bool& accept) {
                // The counter is 0 at the first row and moves on over rejected rows too. With
                // limit 4 it runs 0, 1, 2, 3; 0 and 2 pass, which are IDs 1 and 3, and
                // OnExportedRecord reports 0 and 2.
                accept = sender->RecordCounter() % 2 == 0;
            };
        EXPECT_EQ(Lines(ExportBytes(*csv)), c.Rows);
        EXPECT_EQ(skipped, c.Skipped);
        EXPECT_EQ(exported, c.Exported);
    }
}

TEST_F(ExportRun, AbortAndItsTakeBack)
{
    struct Case {
        const char* Name;
        bool AbortInBegin;
        // Compared with the number OnExportedRecord passes, which starts at 0, so 2 is the third
        // row.
        int AbortAtRow; // -1: none
        bool Continue;  // OnStopExport lets the run go on
        QStringList Lines;
        // OnEndExport also fires after an abort among the rows. An abort in OnBeginExport ends the
        // run before the caption row, and then neither the footer nor this event follows.
        bool EndFired;
    };
    const Case cases[] = {
        {"abort in OnBeginExport", true, -1, false, {}, false},
        {"abort at the third row", false, 2, false, {"ID", "1", "2", "3", "END"}, true},
        {"abort taken back", false, 2, true,
         {"ID", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "END"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = MakeNumbered();
        auto csv = MakeCsv(ds.get());
        csv->SetFooter({QStringLiteral("END")});
        bool endFired = false;
        int asked = 0;
        csv->OnEndExport = [&](THalvane4*) { endFired = true; };
        if (c.AbortInBegin)
            csv->OnBeginExport = [](THalvane4* sender) { sender->Abort(); };
        if (c.AbortAtRow >= 0)
            csv->OnExportedRecord = [&](THalvane4* sender, int n) {
                // The event comes after its row is written, so the row with ID 3 is still in the
                // output of the aborted run.
                if (n == c.AbortAtRow)
                    sender->Abort();
            };
        if (c.Continue)
            csv->OnStopExport = [&](THalvane4*, bool& canContinue) {
                // The flag arrives as false: without a handler that sets it, the abort stands.
                // Setting it to true lets the remaining seven rows through.
                EXPECT_FALSE(canContinue);
                ++asked;
                canContinue = true;
            };
        // The closing text comes once, whatever stopped the run.
        EXPECT_EQ(Lines(ExportBytes(*csv)), c.Lines);
        EXPECT_EQ(endFired, c.EndFired);
        EXPECT_EQ(asked, c.Continue ? 1 : 0);
        // Aborted() tells how the run ended, not whether Abort() was called: after a take-back it
        // is false again.
        EXPECT_EQ(csv->Aborted(), !c.Continue);
    }
}

TEST_F(ExportRun, CurrentRecordOnly)
{
    auto ds = MakeNumbered();
    auto csv = MakeCsv(ds.get());
    csv->SetAllowCaptions(false);
    csv->SetCurrentRecordOnly(true);
    // The cursor stands on row 4, yet the run gives row 1: by default it goes to the first record
    // before it takes the current one.
    ds->SetRecNo(4);
    EXPECT_EQ(Lines(ExportBytes(*csv)), QStringList{"1"});
    csv->SetGoToFirstRecord(false);
    // Positioned again, so that the second result does not depend on where the first run left the
    // cursor.
    ds->SetRecNo(4);
    EXPECT_EQ(Lines(ExportBytes(*csv)), QStringList{"4"});
}

TEST_F(ExportRun, ListViewClampsSkipAndLimit)
{
    TTestViewSource view;
    view.Captions = {QStringLiteral("A")};
    for (int i = 0; i < 5; ++i)
        view.Rows.push_back({QString::number(i)});
    THalvane4ASCII csv;
    csv.SetExportType(THalvane4ASCII::etCSV);
    csv.SetEncoding(enANSI);
    csv.SetAllowCaptions(false);
    csv.SetExportSource(esListView);
    csv.SetListView(&view);
    // Nine is more than the five rows. The run lowers the property itself to 5, so the caller
    // reads back the clamped value, and no row is left to write.
    csv.SetSkipRecCount(9);
    EXPECT_TRUE(Lines(ExportBytes(csv)).isEmpty());
    EXPECT_EQ(csv.SkipRecCount(), 5);

    csv.SetSkipRecCount(1);
    // The limit is clamped to the row count of 5, not to the four rows left after the skip. The
    // output still ends at the last row, since the rows run out first.
    csv.SetExportRecCount(9);
    EXPECT_EQ(Lines(ExportBytes(csv)), (QStringList{"\"1\"", "\"2\"", "\"3\"", "\"4\""}));
    EXPECT_EQ(csv.ExportRecCount(), 5);
}

TEST_F(ExportRun, SourceChecksComeBeforeAnyRow)
{
    auto open = MakeNumbered();
    TdxMemData closed;
    closed.AddField(QStringLiteral("ID"), ftInteger);
    TdxMemData empty;
    empty.AddField(QStringLiteral("ID"), ftInteger);
    empty.Open();
    // This grid is assigned and has captions, but the check asks for the data behind it and
    // reports it like a missing source.
    TTestViewSource gridWithoutData;
    gridWithoutData.Captions = {QStringLiteral("ID")};
    struct Case {
        const char* Name;
        THalvaneSource Source;
        TDataSet* DataSet;
        TExportViewSource* Grid;
        // True in every case but "empty", so that there the emptiness check is the one that raises
        // the error.
        bool ExportEmpty;
        const char* Message;
    };
    const Case cases[] = {
        {"unassigned", esDataSet, nullptr, nullptr, true, "Export source (DataSet) is not assigned"},
        {"closed", esDataSet, &closed, nullptr, true, "Export source (DataSet) is closed"},
        {"empty", esDataSet, &empty, nullptr, false, "Export source (DataSet) is empty"},
        {"grid without data", esDBGrid, nullptr, &gridWithoutData, true,
         "Export source (DBGrid) is not assigned"},
        {"custom unassigned", esCustom, nullptr, nullptr, true,
         "Export source (CustomSource) is not assigned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        THalvane4ASCII csv;
        csv.SetExportType(THalvane4ASCII::etCSV);
        csv.SetExportSource(c.Source);
        csv.SetDataSet(c.DataSet);
        csv.SetDBGrid(c.Grid);
        csv.SetExportEmpty(c.ExportEmpty);
        // Stays false only if the source check raises its error before OnBeginExport is called.
        bool begun = false;
        csv.OnBeginExport = [&](THalvane4*) { begun = true; };
        QByteArray bytes;
        try {
            bytes = ExportBytes(csv);
            ADD_FAILURE() << "no error";
        } catch (const EHalvaneError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
        EXPECT_FALSE(begun);
        EXPECT_TRUE(bytes.isEmpty());
    }
    // An empty source with ExportEmpty: the caption row and no data.
    THalvane4ASCII csv;
    csv.SetExportType(THalvane4ASCII::etCSV);
    csv.SetEncoding(enANSI);
    csv.SetCSVComma(QLatin1Char(','));
    csv.SetDataSet(&empty);
    EXPECT_EQ(Lines(ExportBytes(csv)), QStringList{"\"ID\""});
}

TEST_F(ExportRun, MessagesComeFromTheHook)
{
    // The hook gets the built-in text by reference and may replace it; for an id it leaves alone
    // the built-in text stands. The %s is filled in after the hook, so a replacement has to keep
    // it to name the source.
    THalvaneLocale::Instance().SetOnGetMessage([](int id, QString& text) {
        if (id == sHVM_ExportSourceNotAssigned)
            text = QStringLiteral("Quelle (%s) fehlt");
    });
    // No source is set: the default kind is DataSet and none is assigned, which raises the message
    // under test.
    THalvane4ASCII csv;
    try {
        ExportBytes(csv);
        ADD_FAILURE() << "no error";
    } catch (const EHalvaneError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Quelle (DataSet) fehlt"));
    }
    EXPECT_EQ(LoadMessage(sHVM_ExportSourceEmpty), QStringLiteral("Export source (%s) is empty"));
    // The locale object is shared by the whole process, so a hook left in place would change the
    // messages of later tests.
    THalvaneLocale::Instance().SetOnGetMessage(nullptr);
    EXPECT_EQ(LoadMessage(sHVM_DirNotFound),
              QStringLiteral("Directory \"%s\" not found and cannot be created"));
}

TEST_F(ExportRun, ShowResultAfterTheRunOnTheMainThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Call {
        QString Verb;
        QString File;
        bool MainThread;
    };
    std::vector<Call> calls;
    SetHalvaneShellHook([&](const QString& verb, const QString& file) {
        calls.push_back({verb, file, QThread::currentThread() == qApp->thread()});
    });
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "finished");
        calls.clear();
        auto ds = MakeNumbered();
        auto csv = MakeCsv(ds.get());
        csv->SetFileName(dir.filePath(QStringLiteral("out.csv")));
        csv->SetShowFile(true);
        csv->SetPrintFile(true);
        if (abort)
            csv->OnExportedRecord = [](THalvane4* sender, int) { sender->Abort(); };
        // The run in a worker, as the export wizard runs it.
        std::unique_ptr<QThread> worker(QThread::create([&] { csv->Execute(); }));
        worker->start();
        // wait() blocks this thread without running its event loop, so calls queued for the main
        // thread cannot be delivered yet.
        worker->wait();
        EXPECT_TRUE(calls.empty()); // not inside Execute
        // Delivers what the run has queued. After an abort nothing may arrive here, even though
        // both ShowFile and PrintFile are set.
        QCoreApplication::processEvents();
        if (abort) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // Guards the index access below. The two properties give one call each, open before print.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].Verb, QStringLiteral("open"));
        EXPECT_EQ(calls[1].Verb, QStringLiteral("print"));
        EXPECT_EQ(calls[0].File, dir.filePath(QStringLiteral("out.csv")));
        EXPECT_TRUE(calls[0].MainThread);
    }
    SetHalvaneShellHook(nullptr);
}
