// The export wizard runs the Excel 97-2003 export in its worker, on its own connection.
#include "dataio/export/ExportProgressFm.h"
#include "tests/dataio/TestExportWizard.h"
#include "tests/exportkit/XlsTestReader.h"
#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

using namespace xlstest;

// Runs an Excel export of thirty rows from a live database and reads the workbook back. The
// fixture supplies the database and a temporary directory; the test prepares the engine, starts
// the wizard, waits for its thread and checks the progress frame before the file.
class ExportWizardXlsLive : public test::TLiveMonitorTest {
protected:
    void SetUp() override
    {
        test::TLiveMonitorTest::SetUp();
        // The base SetUp may have skipped or failed, which ends only that function, so the test
        // must stop here too.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Out.isValid());
    }
    QTemporaryDir Out;
};

TEST_F(ExportWizardXlsLive, TheWorkbookHoldsTheRowsAndTheSheetTitle)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("create table GOODS (ID integer, NAME varchar(40))")));
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into GOODS values (%1, 'good %1')").arg(i)));
    auto wizard = std::make_unique<test::TTestExportWizard>();
    wizard->SetDatabase(db.get());
    wizard->SQL = QStringLiteral("select ID, NAME from GOODS order by ID");
    wizard->SetExportTypeIndex(aeXLS);
    TExportEngine* engine = wizard->GetEngine();
    engine->FileName = Out.filePath(QStringLiteral("goods.xls"));
    engine->Options()->ExportMode = exmAll;
    engine->XLSSheetTitle = QStringLiteral("Goods");
    wizard->Run();
    ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
    // Handles events still queued for this thread before the status and the row count are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(wizard->ExportProgressFrame->StatusText(), QStringLiteral("Export finished successfully!"));
    EXPECT_EQ(wizard->ExportProgressFrame->Exported(), 30);
    EXPECT_FALSE(wizard->RunFailed);
    const TWorkbook wb = ReadWorkbook(engine->FileName);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    EXPECT_EQ(wb.Sheets[0].Title, "Goods");
    // Rows count from zero with one row above the data, so row 30 holds the thirtieth record. The
    // assertion stops the test before a null cell is used.
    ASSERT_NE(wb.Sheets[0].Cell(30, 1), nullptr);
    EXPECT_EQ(wb.Sheets[0].Cell(30, 1)->Text, "good 30");
    EXPECT_EQ(wb.Sheets[0].Cell(30, 0)->Number, 30);
}

} // namespace
} // namespace harlock
