// The formats set on the XLS page reach the workbook: a field in italics with a sum below it,
// a strip style on every other row, a link, a note, a chart, an extra cell and a merged range,
// read back by LibreOffice as a flat spreadsheet.
#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportXLSPage.h"
#include "tests/dataio/TestExportWizard.h"
#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/SofficeConvert.h"

#include "exportkit/Halvane4XLS.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// Exports a four-row table through the wizard's XLS page and checks the result with two outside
// readers. TColorWizard answers the colour dialog with a fixed colour, and the fixture supplies
// the database and a temporary directory. The test fills the engine's formats and the page's lists
// first, since the clicks act on the focused row, then runs the export. LibreOffice turns the
// workbook into one XML text that is searched for a trace of each feature; the note is read from
// the workbook itself.
class TColorWizard : public test::TTestExportWizard {
public:
    TColorWizard()
    {
        XLSPage->OffersCharts = true;
        // Answer is read when the button is clicked, not when the lambda is stored, so a test may
        // change it between clicks.
        XLSPage->SelectXLSColorIndex = [this](uint8_t, const std::function<void()>&) { return Answer; };
    }
    uint8_t Answer = clrYellow;
};

class ExportWizardXlsFormatsLive : public test::TLiveMonitorTest {
protected:
    void SetUp() override
    {
        test::TLiveMonitorTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!testsupport::TSofficeConvert::Available())
            GTEST_SKIP() << "soffice is not installed";
        ASSERT_TRUE(Out.isValid());
    }
    QTemporaryDir Out;
};

TEST_F(ExportWizardXlsFormatsLive, FieldFormatAggregateStripAndMergeReachTheFile)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("create table PARTS (ID integer, NAME varchar(20), PRICE integer)")));
    // Gives prices 10, 20, 30 and 40, and "part 4" as the last name looked for below.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into PARTS values (%1, 'part %1', %2)").arg(i).arg(i * 10)));
    auto wizard = std::make_unique<TColorWizard>();
    wizard->SetDatabase(db.get());
    wizard->SQL = QStringLiteral("select ID, NAME, PRICE from PARTS order by ID");
    wizard->SetExportTypeIndex(aeXLS);
    TExportEngine* engine = wizard->GetEngine();
    engine->FileName = Out.filePath(QStringLiteral("parts.xls"));
    engine->Options()->ExportMode = exmAll;

    const QStringList fields = {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE")};
    // The same names in the same order go to the engine and to the page, so row 2 is PRICE on both
    // sides.
    engine->XLSComponent()->FieldFormats().AssignNames(fields);
    wizard->XLSPage->FillXLSFields(fields);
    wizard->XLSPage->FillXLSChartColumns(fields);
    wizard->XLSPage->FillXLSExtensions();
    wizard->XLSPage->pcXLSFormats->setCurrentWidget(wizard->XLSPage->tshXLSFields);
    wizard->XLSPage->lstXLSFields->SetFocusedNode(wizard->XLSPage->lstXLSFields->Items(2));
    wizard->XLSPage->sbuFontItalic->click();
    wizard->XLSPage->rgXLSFunction->ItemButton(1)->click();

    wizard->XLSPage->pcXLSFormats->setCurrentWidget(wizard->XLSPage->tshXLSStyles);
    wizard->XLSPage->tbtAddXLSStyle->click();
    wizard->XLSPage->tbtAddXLSStyle->click();
    // The click colours the focused style, which is the second one just added. With two styles
    // alternating by row, every other row turns yellow.
    wizard->XLSPage->sbuFillBackground->click();
    wizard->XLSPage->rgXLSStripStyle->ItemButton(2)->click();

    // Through the extension pages: a link, a note, a chart, an extra cell and a merged range.
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
    // Adds an item under one root of the extension tree. The editors filled in afterwards belong
    // to that new item, so each addOn call must come before its texts.
    auto addOn = [&](int root) {
        wizard->XLSPage->tlXLSExtensions->SetFocusedNode(wizard->XLSPage->tlXLSExtensions->Items(root));
        wizard->XLSPage->tbtAddXLSExtension->click();
    };
    addOn(0);
    wizard->XLSPage->edXLSHyperlinkRow->setText(QStringLiteral("10"));
    wizard->XLSPage->edXLSHyperlinkCol->setText(QStringLiteral("1"));
    wizard->XLSPage->edXLSHyperlinkTitle->setText(QStringLiteral("Example site"));
    wizard->XLSPage->edXLSHyperlinkTarget->setText(QStringLiteral("https://example.org/parts"));
    addOn(1);
    // The page counts from one, so row 2 and column 2 mean B2; xlrd counts from zero and reports 1
    // 1.
    wizard->XLSPage->edXLSNoteRow->setText(QStringLiteral("2"));
    wizard->XLSPage->edXLSNoteCol->setText(QStringLiteral("2"));
    wizard->XLSPage->mmXLSNoteLines->setPlainText(QStringLiteral("Checked by QA"));
    addOn(2);
    wizard->XLSPage->edXLSChartTitle->setText(QStringLiteral("Prices by part"));
    wizard->XLSPage->cbXLSChartCategoryLabelColumn->setCurrentIndex(
        wizard->XLSPage->cbXLSChartCategoryLabelColumn->findText(QStringLiteral("NAME")));
    // The series goes under the first child of the node focused after the chart was added, so this
    // must run before addOn moves the focus to another root.
    wizard->XLSPage->tlXLSExtensions->SetFocusedNode(wizard->XLSPage->tlXLSExtensions->FocusedNode()->Items(0));
    wizard->XLSPage->tbtAddXLSExtension->click();
    wizard->XLSPage->edXLSSeriesTitle->setText(QStringLiteral("Unit price"));
    wizard->XLSPage->cbXLSSeriesColumn->setCurrentIndex(wizard->XLSPage->cbXLSSeriesColumn->findText(QStringLiteral("PRICE")));
    addOn(3);
    for (auto [edit, text] : {std::pair{wizard->XLSPage->edXLSCellCol, "5"}, std::pair{wizard->XLSPage->edXLSCellRow, "1"}}) {
        edit->setText(QLatin1String(text));
        // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand, as if
        // the user had left the field.
        emit edit->editingFinished();
    }
    wizard->XLSPage->edXLSCellValue->setText(QStringLiteral("Extra value"));
    addOn(4);
    // Columns 1 to 3 of row 8 make a span of 3 - 1 + 1 = 3, the number expected in the XML.
    const std::pair<QLineEdit*, const char*> range[] = {{wizard->XLSPage->edXLSMergedCellsFirstCol, "1"},
                                                        {wizard->XLSPage->edXLSMergedCellsFirstRow, "8"},
                                                        {wizard->XLSPage->edXLSMergedCellsLastCol, "3"},
                                                        {wizard->XLSPage->edXLSMergedCellsLastRow, "8"}};
    for (auto [edit, text] : range) {
        edit->setText(QLatin1String(text));
        emit edit->editingFinished();
    }

    wizard->Run();
    ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
    // Delivers what is still queued for this thread, so that RunFailed is read after those events
    // are handled.
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(wizard->RunFailed);

    // The job starts with the workbook's name only; after Convert has succeeded, Output names the
    // converted file.
    std::vector<testsupport::TSofficeJob> jobs{{engine->FileName, QString(), QString()}};
    QString error;
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(jobs, QStringLiteral("fods"), Out.path(), error)) << error.toStdString();
    QFile flat(jobs[0].Output);
    ASSERT_TRUE(flat.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(flat.readAll());
    struct Expect {
        const char* What;
        QString Text;
    };
    const Expect expects[] = {
        {"the italic field", QStringLiteral("fo:font-style=\"italic\"")},
        {"the sum of the prices", QStringLiteral("SUM(")},
        {"the strip's yellow", QStringLiteral("fo:background-color=\"#ffff00\"")},
        {"the merged range", QStringLiteral("table:number-columns-spanned=\"3\"")},
        {"the data", QStringLiteral("part 4")},
        {"the link", QStringLiteral("xlink:href=\"https://example.org/parts\"")},
        {"the link's title", QStringLiteral("Example site")},
        {"the extra cell", QStringLiteral("Extra value")},
        {"the chart", QStringLiteral("<chart:chart ")},
        {"the chart's title", QStringLiteral("Prices by part")},
        {"the series' name", QStringLiteral("Unit price")},
    };
    // EXPECT rather than ASSERT, so one run reports each feature that is missing, by its What
    // text.
    for (const Expect& e : expects)
        EXPECT_TRUE(xml.contains(e.Text)) << e.What;

    // LibreOffice's flat document leaves notes out: xlrd reads the note of B2.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlrd\n"
                                 "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                                 "for (r, c), n in sorted(s.cell_note_map.items()): print(r, c, n.text)\n"),
                  engine->FileName});
    ASSERT_TRUE(python.waitForFinished(120000));
    // Only a missing xlrd module skips the test; another script error goes on to the comparison
    // and fails there.
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
        GTEST_SKIP() << "python3-xlrd is not installed";
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("1 1 Checked by QA"));
}

} // namespace
} // namespace harlock
