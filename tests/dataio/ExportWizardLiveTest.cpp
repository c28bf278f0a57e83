/*
 * Runs real exports from the wizard against a live Firebird server and checks the files with
 * independent readers such as Python, LibreOffice, openpyxl and dbfread. A test fills a table
 * through the admin connection, sets up the wizard's engine, starts the run, waits for the worker
 * thread and then delivers the posted events before reading the progress frame. Attachments are
 * counted through the monitoring tables, to show that a run opens its own connection and closes it
 * again. The later tests cut a run short by a stop, a dropped or silent connection or a file size
 * limit, and check that an existing target file survives. Order matters at the end: the wizard
 * goes first, then the connection it used.
 */
#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportStylePage.h"
#include "tests/support/SofficeConvert.h"
#include "widgets/editors/Editors.h"
#include "tests/dataio/TestExportWizard.h"
#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TcpProxy.h"

#include "platform/UseCounter.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/BaseDBDependF.h"
#include "platform/db/MemData.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QToolButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <thread>
#include <sys/resource.h>

namespace harlock {
namespace {

class ExportWizardLive : public test::TLiveMonitorTest {
protected:
    void SetUp() override
    {
        test::TLiveMonitorTest::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that method, so it has to
        // be checked here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Out.isValid());
        wizard = std::make_unique<test::TTestExportWizard>();
        wizard->SetDatabase(db.get());
    }
    void TearDown() override
    {
        // The wizard works on db, so it is destroyed before the base class takes the connection
        // down.
        wizard.reset();
        test::TLiveMonitorTest::TearDown();
    }
    // Waits up to 60 seconds for the worker thread and then delivers the events queued for the
    // main thread. Without that delivery the status, counts and log read afterwards could still
    // lack the run's last messages.
    void WaitForTheRun()
    {
        ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
        QCoreApplication::sendPostedEvents();
    }
    // The attachments of this process other than the test's own.
    int OtherAttachments()
    {
        QList<QStringList> rows;
        // Matches attachments by the client process id and leaves out the admin connection that
        // asks. The tests compare the count before, during and after a run, so other connections
        // of this process cancel out. A query without rows gives -1, which no real count can
        // equal.
        EXPECT_TRUE(admin.query(
            QStringLiteral("select count(*) from mon$attachments where mon$attachment_id <> "
                           "current_connection and mon$remote_pid = %1 and mon$system_flag = 0")
                .arg(QCoreApplication::applicationPid()),
            &rows))
            << admin.error().toStdString();
        return rows.isEmpty() ? -1 : rows[0][0].trimmed().toInt();
    }
    QTemporaryDir Out;
    std::unique_ptr<test::TTestExportWizard> wizard;
};

TEST_F(ExportWizardLive, CsvThroughItsOwnConnectionEqualsTheTable)
{
    ASSERT_TRUE(admin.exec(
        QStringLiteral("create table ITEMS (ID integer, NAME varchar(40), AMOUNT numeric(10,2))")));
    // Every seventh name holds double quotes and commas, which a CSV writer has to quote and
    // escape. The amounts are multiples of 1.25 with two decimals: 1.25 for row 1, 2.50 for row 2,
    // 150.00 for row 120.
    for (int i = 1; i <= 120; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into ITEMS values (%1, '%2', %3)")
                                   .arg(i)
                                   .arg(i % 7 == 0 ? QStringLiteral("say \"\"hi\"\", then, more")
                                                   : QStringLiteral("item %1").arg(i))
                                   .arg(i * 1.25, 0, 'f', 2)));
    const int before = OtherAttachments();
    // The rows are compared by position later, so both this query and the check query order by ID.
    wizard->SQL = QStringLiteral("select ID, NAME, AMOUNT from ITEMS order by ID");
    wizard->SetExportTypeIndex(aeCSV);
    TExportEngine* engine = wizard->GetEngine();
    // The test does not create the folder "sub"; the export has to.
    engine->FileName = Out.filePath(QStringLiteral("sub/items.csv"));
    // Fixed formats make the text comparable with the server's own, whatever the locale: whole
    // numbers without grouping, two decimals and a point.
    engine->Formats()->IntegerFormat = QStringLiteral("0");
    engine->Formats()->FloatFormat = QStringLiteral("0.00");
    engine->Formats()->DecimalSeparator = QLatin1Char('.');
    engine->ASCIIOptions()->SetCSVComma(QLatin1Char(','));
    wizard->Run();
    // The export's attachment counts the database's use while it runs.
    WaitForTheRun();
    EXPECT_EQ(wizard->ExportProgressFrame->StatusText(),
              QStringLiteral("Export finished successfully!"));
    EXPECT_EQ(wizard->ExportProgressFrame->Exported(), 120);
    EXPECT_FALSE(wizard->RunFailed);
    // The worker's attachment has to be gone once the run is over.
    EXPECT_EQ(OtherAttachments(), before);

    // Python's csv module serves as an independent reader. newline='' leaves the line ends to that
    // module, and utf-8-sig drops a byte order mark if there is one.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                        "newline='', encoding='utf-8-sig')))))"),
         engine->FileName});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    QList<QStringList> rows;
    ASSERT_TRUE(
        admin.query(QStringLiteral("select ID, NAME, AMOUNT from ITEMS order by ID"), &rows));
    // The CSV has one row more than the table: the header with the column names.
    ASSERT_EQ(read.size(), rows.size() + 1);
    EXPECT_EQ(read[0].toArray().toVariantList(), (QVariantList{"ID", "NAME", "AMOUNT"}));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList got;
        for (const QJsonValue& v : read[r + 1].toArray())
            got << v.toString();
        // Only the server's values are trimmed. The CSV's are compared as read, so stray blanks in
        // the file would be noticed.
        QStringList want;
        for (const QString& v : rows[r])
            want << v.trimmed();
        EXPECT_EQ(got, want) << r;
    }
}

// The script, table, XML and LaTeX formats run from the wizard like the text formats.
TEST_F(ExportWizardLive, EveryWrittenFormatRunsFromTheWizard)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("create table GOODS (ID integer, NAME varchar(40))")));
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into GOODS values (%1, 'good %1')").arg(i)));
    struct TRun {
        TAllowedExport Type;
        const char* File;
        QByteArray Marker;
    };
    // Each marker is taken from row 30, the last one, so finding it shows that the file was
    // written to its end. The files are read as raw bytes, which is why the script's marker spells
    // out its line breaks.
    const TRun runs[] = {
        {aeSQL, "goods.sql",
         "INSERT INTO \"GOODS\"\r\n  (\"ID\",\"NAME\")\r\nVALUES(30,'good 30');"},
        {aeDBF, "goods.dbf", "good 30"},
        {aeXML, "goods.xml", "<ROW ID=\"30\" NAME=\"good 30\"/>"},
        {aeTEX, "goods.tex", "30 & good 30"},
    };
    for (const TRun& run : runs) {
        SCOPED_TRACE(run.File);
        // A fresh wizard for each format, so that no setting of the run before carries over.
        wizard = std::make_unique<test::TTestExportWizard>();
        wizard->SetDatabase(db.get());
        wizard->SQL = QStringLiteral("select ID, NAME from GOODS order by ID");
        // The format list has no script (a template or a caller chooses it): its index
        // skips that ordinal.
        TExportEngine* engine = wizard->GetEngine();
        // The format right after aeSQL therefore has aeSQL's own ordinal as its index, and later
        // ones are shifted by one in the same way. The script type is set on the engine directly.
        if (run.Type == aeSQL)
            engine->SetExportType(aeSQL);
        else
            wizard->SetExportTypeIndex(run.Type < aeSQL ? run.Type : run.Type - 1);
        engine->FileName = Out.filePath(QLatin1String(run.File));
        engine->Options()->ExportMode = exmAll;
        engine->Formats()->IntegerFormat = QStringLiteral("0");
        // The script needs a table name for its INSERT statements, as its marker shows.
        engine->SQLOptions()->TableName = QStringLiteral("GOODS");
        wizard->Run();
        WaitForTheRun();
        EXPECT_EQ(wizard->ExportProgressFrame->StatusText(),
                  QStringLiteral("Export finished successfully!"));
        EXPECT_EQ(wizard->ExportProgressFrame->Exported(), 30);
        EXPECT_FALSE(wizard->RunFailed);
        QFile file(engine->FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(run.Marker));
    }
}

// Styles and orientation set on the RTF page reach the document LibreOffice reads.
TEST_F(ExportWizardLive, RtfPageSettingsReachTheDocument)
{
    if (!testsupport::TSofficeConvert::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(admin.exec(QStringLiteral("create table WARES (ID integer, NAME varchar(40))")));
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into WARES values (%1, 'ware %1')").arg(i)));
    wizard->SQL = QStringLiteral("select ID, NAME from WARES order by ID");
    wizard->SetExportTypeIndex(aeRTF);
    TExportEngine* engine = wizard->GetEngine();
    engine->FileName = Out.filePath(QStringLiteral("wares.rtf"));
    engine->Options()->ExportMode = exmAll;
    wizard->RTFPage->rgRTFPageOrientation->ItemButton(1)->click();
    // The added strip style takes the font and italic set below, so both have to be found in the
    // converted document.
    wizard->RTFPage->StylePage->tbtAdd->click();
    wizard->RTFPage->cbRTFFont->setEditText(QStringLiteral("Courier New"));
    wizard->RTFPage->bRTFFontItalic->click();
    wizard->RTFPage->StylePage->rgStripType->ItemButton(2)->click();
    wizard->Run();
    WaitForTheRun();
    ASSERT_FALSE(wizard->RunFailed);

    // The empty strings are filled by Convert; the path of the converted file is read from Output
    // afterwards.
    std::vector<testsupport::TSofficeJob> jobs{{engine->FileName, QString(), QString()}};
    QString error;
    // A flat ODF document is a single XML file, so its styles and text can be searched without
    // unpacking an archive.
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(jobs, QStringLiteral("fodt"),
                                                      Out.filePath(QStringLiteral("odt")), error))
        << qPrintable(error);
    QFile file(jobs[0].Output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(jobs[0].Output);
    const QByteArray flat = file.readAll();
    EXPECT_TRUE(flat.contains("style:print-orientation=\"landscape\""));
    EXPECT_TRUE(flat.contains("Courier New"));
    EXPECT_TRUE(flat.contains("fo:font-style=\"italic\""));
    EXPECT_TRUE(flat.contains("ware 6"));
}

// What the XLSX, DOCX, ODS and ODT pages set survives a template and reaches the documents
// LibreOffice reads: fonts, backgrounds, borders, highlight, orientation and the names.
TEST_F(ExportWizardLive, OfficeSettingsReachTheTemplateAndTheDocuments)
{
    if (!testsupport::TSofficeConvert::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(admin.exec(QStringLiteral("create table STOCK (ID integer, NAME varchar(40))")));
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into STOCK values (%1, 'item %1')").arg(i)));
    // Set writes one format's settings straight to an engine, past the page controls.
    struct TRun {
        TAllowedExport Type;
        const char* File;
        std::function<void(TExportEngine&)> Set;
    };
    // TColor has red in the lowest byte and blue in the highest, the reverse of the HTML notation
    // searched for below.
    constexpr TColor kRed = 0x0000FF;  // #ff0000
    constexpr TColor kBlue = 0xFF0000; // #0000ff
    // Each format gets a caption in a distinctive font, a blue border and two row strip styles,
    // the first red and the second plain. The base names differ because LibreOffice names its
    // output after them: two files called "stock" would both become "stock.fods" in the same
    // folder.
    const TRun runs[] = {
        {aeXlsx, "xlsxstock.xlsx",
         [&](TExportEngine& e) {
             THalvane4XlsxOptions& o = e.XlsxComponent()->XlsxOptions();
             e.XlsxComponent()->SetSheetName(QStringLiteral("Countries"));
             o.CaptionRowStyle.Font.Name = QStringLiteral("DejaVu Serif");
             o.CaptionRowStyle.Font.Bold = true;
             o.CaptionRowStyle.UseBorder = true;
             o.CaptionRowStyle.Border = {TMSEnums::xbsThin, kBlue};
             o.StripStyleType = TMSEnums::ssRow;
             o.StripStylesList.Add().Options.UseBackground = true;
             o.StripStylesList.Items(0).Options.BackgroundColor = kRed;
             o.StripStylesList.Add();
         }},
        {aeODS, "odsstock.ods",
         [&](TExportEngine& e) {
             THalvaneODSOptions& o = e.ODSComponent()->ODSOptions();
             e.ODSComponent()->SetSheetName(QStringLiteral("Countries"));
             o.CaptionRowStyle.Font.Name = QStringLiteral("DejaVu Serif");
             o.CaptionRowStyle.Font.Bold = true;
             o.CaptionRowStyle.Border.BorderStyle = TODFEnums::bsODFSolid;
             o.CaptionRowStyle.Border.BorderColor = kBlue;
             o.StripStyle = TODFEnums::sstRow;
             o.StripStylesList.Add().BackgroundColor = kRed;
             o.StripStylesList.Add();
         }},
        {aeDocx, "docxstock.docx",
         [&](TExportEngine& e) {
             THalvane4DocxOptions& o = e.DocxComponent()->DocxOptions();
             o.PageOrientation = poLandscape;
             o.CaptionRowStyle.Font.Name = QStringLiteral("DejaVu Serif");
             o.CaptionRowStyle.UseHighlight = true;
             o.CaptionRowStyle.HighlightColor = TMSEnums::hcYellow;
             o.UseBorder = true;
             o.Border = {TMSEnums::dbsSingle, kBlue};
             o.StripStyleType = TMSEnums::ssRow;
             // resize creates two default styles; the first is coloured below and the second stays
             // plain.
             o.StripStylesList.resize(2);
             o.StripStylesList[0].Options.UseBackground = true;
             o.StripStylesList[0].Options.BackgroundColor = kRed;
         }},
        {aeODT, "odtstock.odt",
         [&](TExportEngine& e) {
             THalvaneODTOptions& o = e.ODTComponent()->ODTOptions();
             e.ODTComponent()->SetTableName(QStringLiteral("Stock"));
             o.CaptionRowStyle.Font.Name = QStringLiteral("DejaVu Serif");
             o.CaptionRowStyle.AllowHighlight = true;
             // Red and green are full and blue is 0, so the value reads 0x00FFFF here and #ffff00
             // in the document.
             o.CaptionRowStyle.HighlightColor = 0x00FFFF; // #ffff00
             o.Border.BorderStyle = TODFEnums::bsODFSolid;
             o.Border.BorderColor = kBlue;
             o.StripStyle = TODFEnums::sstRow;
             o.StripStylesList.Add().BackgroundColor = kRed;
             o.StripStylesList.Add();
         }},
    };
    std::vector<testsupport::TSofficeJob> sheets;
    std::vector<testsupport::TSofficeJob> texts;
    for (const TRun& run : runs) {
        SCOPED_TRACE(run.File);
        // The settings go into a template of one wizard; a second wizard runs from it.
        const QString templateFile = Out.filePath(QLatin1String(run.File) + QStringLiteral(".exp"));
        {
            // The first wizard lives only in this block. It is gone before the second one loads,
            // so the settings can pass between them only through the file.
            test::TTestExportWizard first;
            first.SetDatabase(db.get());
            // The four formats lie beyond the script type that the format list leaves out, so the
            // index is one less than the ordinal. The next check confirms the choice.
            first.SetExportTypeIndex(run.Type - 1);
            ASSERT_EQ(first.GetEngine()->ExportType(), run.Type);
            run.Set(*first.GetEngine());
            first.SaveTemplate(templateFile);
        }
        wizard = std::make_unique<test::TTestExportWizard>();
        wizard->SetDatabase(db.get());
        wizard->LoadTemplate(templateFile);
        TExportEngine* engine = wizard->GetEngine();
        ASSERT_EQ(engine->ExportType(), run.Type);
        // The query, file name and mode are set after the template was loaded, so nothing the
        // template holds can replace them.
        wizard->SQL = QStringLiteral("select ID, NAME from STOCK order by ID");
        engine->FileName = Out.filePath(QLatin1String(run.File));
        engine->Options()->ExportMode = exmAll;
        wizard->Run();
        WaitForTheRun();
        // Spreadsheets and text documents are collected apart because they convert to different
        // flat formats. The order of runs is kept, so texts[0] is the DOCX and texts[1] the ODT.
        ASSERT_FALSE(wizard->RunFailed) << qPrintable(wizard->ExportProgressFrame->StatusText());
        (run.Type == aeXlsx || run.Type == aeODS ? sheets : texts)
            .push_back({engine->FileName, {}, {}});
    }

    // The OpenDocument packages start with a stored "mimetype".
    QProcess python;
    // Prints the name and compression method of each archive's first entry; method 0 means stored.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "for f in sys.argv[1:]:\n"
                                 "    i = zipfile.ZipFile(f).infolist()[0]\n"
                                 "    print(i.filename, i.compress_type)\n"),
                  Out.filePath(QStringLiteral("odsstock.ods")),
                  Out.filePath(QStringLiteral("odtstock.odt"))});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput(), QByteArray("mimetype 0\nmimetype 0\n"))
        << python.readAllStandardError().toStdString();

    QString error;
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(sheets, QStringLiteral("fods"),
                                                      Out.filePath(QStringLiteral("flat")), error))
        << qPrintable(error);
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(texts, QStringLiteral("fodt"),
                                                      Out.filePath(QStringLiteral("flat")), error))
        << qPrintable(error);
    // Uses EXPECT because a fatal assertion cannot return from a function with a result. If the
    // file does not open, the text is empty and the searches that follow fail too.
    auto flatOf = [](const testsupport::TSofficeJob& job) {
        QFile file(job.Output);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(job.Input);
        return QString::fromUtf8(file.readAll());
    };
    // Matches the border written as a whole or side by side, such as fo:border="0.06pt solid
    // #0000ff" or fo:border-top with the same value, wherever the colour stands inside the quotes.
    const QRegularExpression blueBorder(QStringLiteral("fo:border[a-z-]*=\"[^\"]*#0000ff\""));
    for (const testsupport::TSofficeJob& job : sheets) {
        SCOPED_TRACE(job.Input.toStdString());
        const QString flat = flatOf(job);
        EXPECT_TRUE(flat.contains(QStringLiteral("table:name=\"Countries\"")));
        EXPECT_TRUE(flat.contains(QStringLiteral("DejaVu Serif")));
        EXPECT_TRUE(flat.contains(QStringLiteral("fo:font-weight=\"bold\"")));
        EXPECT_TRUE(flat.contains(QStringLiteral("fo:background-color=\"#ff0000\"")));
        EXPECT_TRUE(flat.contains(blueBorder));
        EXPECT_TRUE(flat.contains(QStringLiteral("item 6")));
    }
    for (const testsupport::TSofficeJob& job : texts) {
        SCOPED_TRACE(job.Input.toStdString());
        const QString flat = flatOf(job);
        EXPECT_TRUE(flat.contains(QStringLiteral("DejaVu Serif")));
        EXPECT_TRUE(flat.contains(QStringLiteral("#ffff00")));
        EXPECT_TRUE(flat.contains(QStringLiteral("fo:background-color=\"#ff0000\"")));
        EXPECT_TRUE(flat.contains(blueBorder));
        EXPECT_TRUE(flat.contains(QStringLiteral("item 6")));
    }
    EXPECT_TRUE(flatOf(texts[0]).contains(QStringLiteral("style:print-orientation=\"landscape\"")));
    EXPECT_TRUE(flatOf(texts[1]).contains(QStringLiteral("table:name=\"Stock\"")));
}

TEST_F(ExportWizardLive, AClosedSourceEndsWithErrors)
{
    // Has a field but is never opened, so the run has to fail before it writes a record. Its
    // object name appears in the expected message.
    TdxMemData closed;
    closed.setObjectName(QStringLiteral("Orders"));
    closed.AddField(QStringLiteral("ID"), ftInteger);
    wizard->SourceBelongsToWizard = true;
    wizard->SetExportTypeIndex(aeCSV);
    wizard->GetEngine()->DataSet = &closed;
    wizard->GetEngine()->FileName = Out.filePath(QStringLiteral("closed.csv"));
    wizard->Run();
    WaitForTheRun();
    TExportProgressFrame* frame = wizard->ExportProgressFrame;
    EXPECT_EQ(frame->StatusText(), QStringLiteral("Export failed: Export source (Orders) is closed"));
    EXPECT_EQ(frame->ErrorLines().value(0), QStringLiteral("Error: Failed: Export source (Orders) is closed"));
    EXPECT_EQ(frame->RecordsInFile(), 0);
    EXPECT_TRUE(wizard->RunFailed);
    // A run that fails before its first record must not leave even an empty file.
    EXPECT_FALSE(QFile::exists(wizard->GetEngine()->FileName));
}

TEST_F(ExportWizardLive, StopDuringALongSelectEndsWithinTheCancelBound)
{
    // A fourfold cross join of a system table keeps the server busy for long and yields a single
    // row. The stop therefore has to interrupt the running statement and cannot wait for the next
    // row.
    wizard->SQL =
        QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
    wizard->SetExportTypeIndex(aeCSV);
    wizard->GetEngine()->FileName = Out.filePath(QStringLiteral("long.csv"));
    const int before = OtherAttachments();
    // A holder of the database's use count besides the export (as another process would be).
    UseCounter watcher(db->SyncName());
    ASSERT_TRUE(watcher.AcquireSync());
    // With the watcher as sole holder the count is not shared. It becomes shared while the export
    // holds the database and is single again once the run has ended.
    const bool sharedBefore = watcher.IsSyncShared();
    wizard->Run();
    // Wait until the statement runs on the worker's attachment.
    ASSERT_TRUE(test::Eventually(
        [&] {
            QList<QStringList> rows;
            return admin.query(
                       QStringLiteral("select count(*) from mon$statements where mon$state = 1 and "
                                      "mon$attachment_id <> current_connection and "
                                      "mon$sql_text containing 'rdb$types d'"),
                       &rows) &&
                   !rows.isEmpty() && rows[0][0].trimmed().toInt() > 0;
        },
        20000));
    // Exactly one more than before: the export runs on an attachment of its own, not on the
    // wizard's.
    EXPECT_EQ(OtherAttachments(), before + 1);
    EXPECT_FALSE(sharedBefore);
    EXPECT_TRUE(watcher.IsSyncShared());
    // Stop as the button does it: the question, answered Yes, then the cancel.
    QStringList questions;
    const auto previousHook = MessageFormShowHook;
    // Called when a message form is shown. The text is recorded and Yes is given from a zero
    // timer, so the box closes from the event loop after it has been shown, not from within the
    // hook.
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* box = qobject_cast<TMessageForm*>(form)) {
            questions << box->MessageLabel()->text();
            QTimer::singleShot(0, box, [box] { box->done(mrYes); });
        }
    };
    QElapsedTimer stopping;
    // The clock starts before Stop, so the time spent on the question counts too.
    stopping.start();
    wizard->Stop();
    // The hook refers to local variables of this test, so the earlier one is put back as soon as
    // Stop returns.
    MessageFormShowHook = previousHook;
    ASSERT_EQ(questions.size(), 1);
    ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
    EXPECT_LT(stopping.elapsed(), test::ProcessEndBoundMs(2000)); // the cancel bound
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(
        wizard->ExportProgressFrame->LogLines().contains(QStringLiteral("Interrupted by user!")))
        << wizard->ExportProgressFrame->LogLines().join(QLatin1Char('|')).toStdString();
    // A stop asked for by the user is logged as an interruption and must not show up among the
    // errors.
    EXPECT_TRUE(
        wizard->ExportProgressFrame->ErrorLines().filter(QStringLiteral("Error:")).isEmpty());
    EXPECT_EQ(OtherAttachments(), before);
    EXPECT_FALSE(watcher.IsSyncShared());
}

// XLSX and DBF with the wizard's defaults, read back by openpyxl (read-only) and dbfread:
// every value is the server's, or the documented form where the format cannot hold it.
TEST_F(ExportWizardLive, XlsxAndDbfWithTheDefaultsKeepTheValues)
{
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "create table EDGE (ID integer, D date, TS timestamp, T time, DBL double precision, NUM numeric(18,4), "
        "BIG bigint, NAME varchar(10) character set utf8)")));
    // The upper edges. 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold;
    // passed through one it would come back ending in 992. The double is the largest finite one.
    // The name has 8 characters but 10 UTF-16 units, since each emoji takes a surrogate pair.
    ASSERT_TRUE(admin.exec(QString::fromUtf8(
        "insert into EDGE values (1, '1900-01-01', '9999-12-31 23:59:59.9999', '23:59:59.9999', "
        "1.7976931348623157e308, 1.2345, 9007199254740993, 'Ωμέγα 😀🎉')")));
    // The lower edges: a date long before the first day a workbook can number, a time of a tenth
    // of a millisecond, a tiny negative double and the smallest negative step of NUM.
    ASSERT_TRUE(admin.exec(QString::fromUtf8(
        "insert into EDGE values (2, '0001-01-01', '1900-02-28 12:00:00', '00:00:00.0001', -1e-300, "
        "-0.0001, -5, 'Привет')")));
    struct TRun {
        TAllowedExport Type;
        const char* File;
        const char* Script;
    };
    // Both scripts print rows as JSON text. Floats go through repr, which gives the shortest form
    // that reads back to the same double, so a lost digit would show. The workbook script writes
    // dates in ISO form.
    const TRun runs[] = {
        {aeXlsx, "edge.xlsx",
         "import json, sys, datetime, openpyxl\n"
         "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active\n"
         "out = []\n"
         "for row in ws.iter_rows():\n"
         "    out.append([v.isoformat() if hasattr(v, 'isoformat') else repr(v) if isinstance(v, float) else str(v)\n"
         "                for v in (c.value for c in row)])\n"
         "print(json.dumps(out))\n"},
        {aeDBF, "edge.dbf",
         "import json, sys, dbfread\n"
         "out = [[repr(v) if isinstance(v, float) else str(v) for v in r.values()]\n"
         "       for r in dbfread.DBF(sys.argv[1], encoding='utf-8')]\n"
         "print(json.dumps(out))\n"},
    };
    // read[0] collects the workbook's rows and read[1] the DBF's, in the order of runs.
    QList<QStringList> read[2];
    for (int k = 0; k < 2; ++k) {
        const TRun& run = runs[k];
        SCOPED_TRACE(run.File);
        wizard = std::make_unique<test::TTestExportWizard>();
        wizard->SetDatabase(db.get());
        wizard->SQL = QStringLiteral("select * from EDGE order by ID");
        wizard->SetExportTypeIndex(run.Type < aeSQL ? run.Type : run.Type - 1);
        wizard->GetEngine()->FileName = Out.filePath(QLatin1String(run.File));
        wizard->Run();
        WaitForTheRun();
        ASSERT_EQ(wizard->ExportProgressFrame->StatusText(), QStringLiteral("Export finished successfully!"))
            << wizard->ExportProgressFrame->LogLines().join(QLatin1Char('|')).toStdString();
        // Counts data records, so the workbook's caption row is not included.
        EXPECT_EQ(wizard->ExportProgressFrame->RecordsInFile(), 2);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(run.Script), wizard->GetEngine()->FileName});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            read[k] << cells;
        }
    }
    // The workbook: the caption row, then the rows.
    ASSERT_EQ(read[0].size(), 3);
    // A real date cell reads back with a time part, as in 1900-01-01T00:00:00. The fraction .9999
    // is cut to .999 and not rounded up, which would carry into the next day and, for the
    // timestamp, past the year 9999.
    EXPECT_EQ(read[0][1], (QStringList{"1", "1900-01-01T00:00:00", "9999-12-31T23:59:59.999000", "23:59:59.999000",
                                        "1.7976931348623157e+308", "1.2345", "9007199254740993",
                                        QString::fromUtf8("Ωμέγα 😀🎉")}));
    // 0001-01-01 comes back without a time part, so it was stored as text. The time 00:00:00.0001
    // is below a millisecond and becomes 00:00:00.
    EXPECT_EQ(read[0][2], (QStringList{"2", "0001-01-01", "1900-02-28T12:00:00", "00:00:00", "-1e-300", "-0.0001",
                                        "-5", QString::fromUtf8("Привет")}));
    // dbfread yields records without a heading row, hence 2 here against 3 for the workbook.
    ASSERT_EQ(read[1].size(), 2);
    EXPECT_EQ(read[1][0], (QStringList{"1", "1900-01-01", "9999-12-31 23:59:59.9999", "23:59:59.9999",
                                        "1.7976931348623157e+308", "1.2345", "9007199254740993",
                                        QString::fromUtf8("Ωμέγα 😀🎉")}));
    // The DBF keeps all four decimals of the seconds, so 00:00:00.0001 survives here although the
    // workbook drops it.
    EXPECT_EQ(read[1][1], (QStringList{"2", "0001-01-01", "1900-02-28 12:00:00.0000", "00:00:00.0001", "-1e-300",
                                        "-0.0001", "-5", QString::fromUtf8("Привет")}));
}

// The endings that must not look finished: Stop, a server that went away and a disk that
// filled up. Each keeps the earlier file of the target's name as it was, leaves no staged
// file, and says so with the records that are in a file: none.
class ExportWizardEndings : public ExportWizardLive {
protected:
    void SetUp() override
    {
        ExportWizardLive::SetUp();
        // The parent's set-up may have skipped or failed, and returning from it does not stop this
        // method.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(admin.exec(QStringLiteral("create table MANY (ID integer, NAME varchar(40))")));
        // One block inserts all 100000 rows on the server, numbered 0 to 99999, instead of one
        // round trip for each.
        ASSERT_TRUE(admin.exec(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 100000) do begin "
            "insert into MANY values (:i, 'name of row ' || :i); i = i + 1; end end")));
        Target = Out.filePath(QStringLiteral("many.csv"));
        // An earlier file of the same name is in place before each run, so that ExpectNothingSaved
        // can tell whether the export touched it.
        QFile earlier(Target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(kEarlier);
        earlier.close();
    }
    // The wizard over a connection through the proxy, slowed so that the rows come in over
    // many round trips.
    void ThroughProxy()
    {
        // A port of 0 means that the proxy did not start.
        ASSERT_NE(Proxy.Start(), 0);
        Proxy.SetDelay(std::chrono::milliseconds(5));
        const test::FbTestEnv& env = test::FbTestEnv::get();
        proxied.reset(CreateMetaObject<TIFDatabase>(nullptr));
        proxied->SetAlias("Proxied");
        proxied->SetHost("127.0.0.1");
        proxied->SetPort(QByteArray::number(Proxy.Port()));
        proxied->SetName(path.toUtf8());
        proxied->SetLogin(env.user.toUtf8());
        proxied->SetPassword(env.password.toUtf8());
        proxied->SetCharSet("UTF8");
        proxied->ClearModifications(false);
        ASSERT_TRUE(proxied->Connect());
        wizard->SetDatabase(proxied.get());
    }
    void StartCsv()
    {
        wizard->SQL = QStringLiteral("select ID, NAME from MANY order by ID");
        wizard->SetExportTypeIndex(aeCSV);
        wizard->GetEngine()->FileName = Target;
        wizard->Run();
    }
    // Waits until rows are written, so that the run ends in its middle.
    void WaitForRows()
    {
        ASSERT_TRUE(test::Eventually(
            [&] {
                // The exported count arrives through posted events, so they are delivered on each
                // poll. The wait also ends when the thread does; the assertion below then reports
                // a run that was too quick, not a timeout.
                QCoreApplication::sendPostedEvents();
                return wizard->ExportProgressFrame->Exported() > 0 || wizard->ThreadFinished;
            },
            60000));
        ASSERT_FALSE(wizard->ThreadFinished) << "the export ended before it could be cut";
    }
    // The common check of the cut runs, called after the thread has ended. It needs the final
    // status text and looks for it both on the frame and in the log.
    void ExpectNothingSaved(const QString& status)
    {
        TExportProgressFrame* frame = wizard->ExportProgressFrame;
        const QStringList log = frame->LogLines();
        EXPECT_EQ(frame->StatusText(), status) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Export finished successfully!")))
            << log.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(log.contains(status));
        // Zero although rows had already been exported: the number tells what is in a saved file,
        // not what was read.
        EXPECT_EQ(frame->RecordsInFile(), 0);
        EXPECT_TRUE(log.contains(QStringLiteral("Exported records: 0")));
        EXPECT_TRUE(log.filter(QStringLiteral("The result file was not written (")).size() == 1);
        QFile file(Target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), kEarlier);
        // Hidden entries are listed too, so a leftover temporary file would be found even under a
        // name that starts with a dot.
        EXPECT_EQ(QDir(Out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("many.csv")});
    }
    void TearDown() override
    {
        wizard.reset();
        if (proxied) {
            // A test may have left the proxy silent. Forwarding is switched on again so that the
            // disconnect can reach the server instead of waiting for an answer.
            Proxy.SetForwarding(true);
            // After a dropped connection the disconnect itself may throw, and that must not fail a
            // test that cut the line on purpose.
            try {
                proxied->Disconnect();
            } catch (const std::exception&) {
            }
            proxied.reset();
        }
        ExportWizardLive::TearDown();
    }

    static constexpr const char* kEarlier = "earlier complete export\r\n";
    QString Target;
    test::TTcpProxy Proxy;
    std::unique_ptr<TIFDatabase> proxied;
};

TEST_F(ExportWizardEndings, StopKeepsTheEarlierFileAndSaysStopped)
{
    ThroughProxy();
    StartCsv();
    WaitForRows();
    const auto previousHook = MessageFormShowHook;
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* box = qobject_cast<TMessageForm*>(form))
            QTimer::singleShot(0, box, [box] { box->done(mrYes); });
    };
    wizard->Stop();
    // Stop shows its question before it returns, so the hook is no longer needed here and the
    // earlier one goes back.
    MessageFormShowHook = previousHook;
    WaitForTheRun();
    EXPECT_TRUE(wizard->ExportProgressFrame->WasStopped());
    EXPECT_TRUE(wizard->ExportProgressFrame->LogLines().contains(QStringLiteral("Interrupted by user!")));
    ExpectNothingSaved(QStringLiteral("Export stopped: interrupted by user"));
}

TEST_F(ExportWizardEndings, DroppedConnectionKeepsTheEarlierFileAndSaysConnectionLost)
{
    ThroughProxy();
    StartCsv();
    WaitForRows();
    // Cut only after rows have come in, so the loss hits a fetch in the middle of the run and not
    // the connect.
    Proxy.DropConnections();
    WaitForTheRun();
    EXPECT_TRUE(wizard->RunFailed);
    // A lost connection is a failure and not a stop, so the two endings stay distinguishable to
    // the user.
    EXPECT_FALSE(wizard->ExportProgressFrame->WasStopped());
    ExpectNothingSaved(QStringLiteral("Export failed: connection lost"));
}

// Stop while the server does not answer (the proxy forwards nothing, its sockets open): the
// read-ahead fetch that waits is ended within the cancel bound by dropping the attachment,
// and the run ends as stopped.
TEST_F(ExportWizardEndings, StopOnASilentServerEndsWithinTheBound)
{
    ThroughProxy();
    StartCsv();
    WaitForRows();
    // The sockets stay open, so the client gets no network error and its fetch would simply go on
    // waiting.
    Proxy.SetForwarding(false);
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> ended{false};
    // 1200 rounds of 50 ms make the minute. The flag is looked at in every round, so the thread
    // ends soon after the test sets it, and it turns forwarding on again in either case.
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Proxy.SetForwarding(true);
    });
    const auto previousHook = MessageFormShowHook;
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* box = qobject_cast<TMessageForm*>(form))
            QTimer::singleShot(0, box, [box] { box->done(mrYes); });
    };
    QElapsedTimer stopping;
    stopping.start();
    wizard->Stop();
    MessageFormShowHook = previousHook;
    // The result is kept and asserted only after the join. A fatal assertion here would leave the
    // test with the thread still joinable, and its destructor would end the whole process.
    const bool finished = test::Eventually([&] { return wizard->ThreadFinished; }, 60000);
    // Read before the join, so the rescue thread's last sleep does not count towards the bound.
    const qint64 took = stopping.elapsed();
    ended = true;
    rescue.join();
    ASSERT_TRUE(finished);
    QCoreApplication::sendPostedEvents();
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_LT(took, CancelBoundMs + 3000);
    EXPECT_TRUE(wizard->ExportProgressFrame->WasStopped());
    ExpectNothingSaved(QStringLiteral("Export stopped: interrupted by user"));
}

// Files of this process cannot grow past 256 KB while the export runs (SIGXFSZ ignored,
// so the write fails with EFBIG as a full disk fails with ENOSPC).
TEST_F(ExportWizardEndings, FullDiskKeepsTheEarlierFileAndSaysWhy)
{
    // Applies the limit for the life of the object. Both settings belong to the whole process, so
    // they are put back when the block ends, even if an assertion leaves it early.
    struct TLimit {
        rlimit Saved{};
        void (*Handler)(int) = SIG_DFL;
        bool Set = false;
        TLimit()
        {
            // By default this signal ends the process. Ignored, it lets the write return with
            // EFBIG, which the export can report.
            Handler = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &Saved);
            // Only the soft limit is lowered. The hard limit keeps its value, so the destructor
            // can raise the soft one again without special rights. 100000 rows of some 20 bytes
            // come to about 2 MB, well past the 262144 bytes allowed.
            rlimit cap{256 * 1024, Saved.rlim_max};
            // Recorded for the test to assert, because a fatal assertion cannot be used in a
            // constructor.
            Set = setrlimit(RLIMIT_FSIZE, &cap) == 0;
        }
        ~TLimit()
        {
            setrlimit(RLIMIT_FSIZE, &Saved);
            std::signal(SIGXFSZ, Handler);
        }
    };
    {
        // The limit ends with this block, before the results are checked. No proxy is needed,
        // since the size of the file decides where the run breaks off.
        TLimit limit;
        ASSERT_TRUE(limit.Set);
        StartCsv();
        WaitForTheRun();
    }
    EXPECT_TRUE(wizard->RunFailed);
    // The system's own text for the error has to reach the status, so the expected text is built
    // from the same error number.
    ExpectNothingSaved(QStringLiteral("Export failed: ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
}

} // namespace
} // namespace harlock
