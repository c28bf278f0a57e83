// The formats set on the XLS page reach the workbook: a field in italics with a sum below it,
// a strip style on every other row and a merged range, read back by LibreOffice as a flat
// spreadsheet.
#include "dataio/export/ExportProgressFm.h"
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
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

class TColorWizard : public test::TTestExportWizard {
public:
    uint8_t SelectXLSColorIndex(uint8_t, const std::function<void()>&) override { return Answer; }
    uint8_t Answer = clrYellow;
};

class ExportWizardXlsFormatsLive : public test::TLiveMonitorTest {
protected:
    void SetUp() override
    {
        test::TLiveMonitorTest::SetUp();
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
    engine->XLSComponent()->FieldFormats().AssignNames(fields);
    wizard->FillXLSFields(fields);
    wizard->pcXLSFormats->setCurrentWidget(wizard->tshXLSFields);
    wizard->lstXLSFields->SetFocusedNode(wizard->lstXLSFields->Items(2));
    wizard->sbuFontItalic->click();
    wizard->rgXLSFunction->ItemButton(1)->click();

    wizard->pcXLSFormats->setCurrentWidget(wizard->tshXLSStyles);
    wizard->tbtAddXLSStyle->click();
    wizard->tbtAddXLSStyle->click();
    wizard->sbuFillBackground->click();
    wizard->rgXLSStripStyle->ItemButton(2)->click();

    wizard->pcXLS->setCurrentWidget(wizard->tshXLSExtensions);
    wizard->tbtAddXLSExtension->click();
    const std::pair<QLineEdit*, const char*> range[] = {{wizard->edXLSMergedCellsFirstCol, "1"},
                                                        {wizard->edXLSMergedCellsFirstRow, "8"},
                                                        {wizard->edXLSMergedCellsLastCol, "3"},
                                                        {wizard->edXLSMergedCellsLastRow, "8"}};
    for (auto [edit, text] : range) {
        edit->setText(QLatin1String(text));
        emit edit->editingFinished();
    }

    wizard->Run();
    ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(wizard->RunFailed);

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
    };
    for (const Expect& e : expects)
        EXPECT_TRUE(xml.contains(e.Text)) << e.What;
}

} // namespace
} // namespace harlock
