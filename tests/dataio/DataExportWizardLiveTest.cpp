/*
 * Exports a 50-row table from a live server to CSV by three routes: a table request, a query
 * request and an already loaded data set. Each route opens a wizard, which is run to its end with
 * fixed value formats. The file must equal one checked-in CSV byte for byte, and its cells, parsed
 * by Python, must equal what the server returns. A last test checks that a source that cannot be
 * opened throws and leaves no wizard behind. The fixture creates the table and the output folder
 * and holds the grid's data set.
 */
#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/IBDataExportF.h"
#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"

#include "platform/db/FIBDataSet.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// A file that cannot be opened reads as empty, so a caller comparing two files must first make
// sure that one of them has content.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's rows as python3's csv module reads them.
QList<QStringList> PythonCsv(const QString& fileName)
{
    // Python passes the rows back as JSON, so commas and quotes inside a cell survive the trip.
    // The utf-8-sig codec drops a byte order mark if there is one.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                                 "newline='', encoding='utf-8-sig')))))"),
                  fileName});
    // ASSERT macros cannot be used in a function that returns a value. After a failure this goes
    // on, and the caller's check of the row count stops the test.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& v : row.toArray())
            cells << v.toString();
        rows << cells;
    }
    return rows;
}

class DataExportWizardLive : public test::TLiveMonitorTest {
protected:
    void SetUp() override
    {
        test::TLiveMonitorTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Out.isValid());
        db->ExportDir = Out.path().toUtf8();
        ASSERT_TRUE(admin.exec(QStringLiteral(
            "create table ORDERS (ID integer not null primary key, CUSTOMER varchar(30), AMOUNT numeric(10,2), "
            "SHIPPED date)")));
        // Row 1 is 'Customer 1', 10.50, 2024-03-02. Multiples of 9 get a name with a comma and
        // quotes, which CSV must escape, and multiples of 10 get null; no number up to 50 is both.
        // Days stay within 1 to 28: row 27 gives 28 and row 28 gives 01.
        for (int i = 1; i <= 50; ++i)
            ASSERT_TRUE(admin.exec(QStringLiteral("insert into ORDERS values (%1, %2, %3, %4)")
                                       .arg(i)
                                       .arg(i % 9 == 0   ? QStringLiteral("'Smith, \"Jr\"'")
                                            : i % 10 == 0 ? QStringLiteral("null")
                                                          : QStringLiteral("'Customer %1'").arg(i))
                                       .arg(i * 10.5, 0, 'f', 2)
                                       .arg(QStringLiteral("'2024-03-%1'").arg(i % 28 + 1, 2, 10, QLatin1Char('0')))));
    }
    void TearDown() override
    {
        // The data set was created by db, so it is released before the base takes its fixture
        // down.
        Grid.reset();
        test::TLiveMonitorTest::TearDown();
    }
    // Runs the wizard to CSV with fixed value formats and waits for its end.
    void RunToCsv(TfmDataExport* wizard)
    {
        wizard->SetExportFormat(7);
        TExportEngine* engine = wizard->GetEngine();
        // The result is compared byte by byte, so number, date and null formats are pinned here.
        // The decimal point keeps amounts apart from the comma that separates cells.
        engine->Formats()->IntegerFormat = QStringLiteral("0");
        engine->Formats()->FloatFormat = QStringLiteral("0.00");
        engine->Formats()->DateFormat = QStringLiteral("yyyy-mm-dd");
        engine->Formats()->DecimalSeparator = QLatin1Char('.');
        engine->Formats()->NullString = QString();
        engine->ASCIIOptions()->SetCSVComma(QLatin1Char(','));
        wizard->SetActivePage(wizard->PageIndexOf(wizard->tsFinish));
        wizard->Run();
        ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
        // Delivers what is still queued once the flag is set, before the status text and the count
        // are read.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(wizard->ExportProgressFrame->StatusText(), QStringLiteral("Export finished successfully!"));
        EXPECT_EQ(wizard->ExportProgressFrame->Exported(), 50);
    }
    QTemporaryDir Out;
    std::unique_ptr<TpFIBDataSet> Grid;
};

TEST_F(DataExportWizardLive, TableQueryAndGridGiveTheCheckedInCsv)
{
    struct TCase {
        const char* Source;
        std::function<TfmDataExport*()> Open;
        const char* File;
        // Whether the wizard is expected to work on rows copied into memory; only the loaded grid
        // does.
        bool MemoryCopy;
    };
    const TCase cases[] = {
        {"the explorer's table command",
         [&] {
             TDataToolRequest request;
             request.Database = db.get();
             request.Name = QStringLiteral("ORDERS");
             request.TableName = QStringLiteral("ORDERS");
             return qobject_cast<TfmDataExport*>(OpenDataExportWizard(request));
         },
         "ORDERS.csv", false},
        {"the SQL editor's query",
         [&] {
             TObjectRequest request;
             request.Database = db.get();
             request.Text = QStringLiteral("select * from ORDERS order by ID;\n");
             request.Name = QStringLiteral("Query_Result");
             return qobject_cast<TfmDataExport*>(OpenQueryDataExport(request));
         },
         "Query_Result.csv", false},
        {"a grid's 50 loaded rows",
         [&] {
             // Kept in the fixture, not in the lambda, because the wizard is handed a bare pointer
             // to it and outlives this call.
             Grid.reset(db->CreateDataSet(QStringLiteral("select * from ORDERS order by ID")));
             Grid->Open();
             Grid->FetchAll();
             TDataExportRequest r;
             r.Database = db.get();
             r.SQLText = QStringLiteral("select * from ORDERS order by ID");
             r.Source = Grid.get();
             r.RecordCount = 50;
             r.FileStem = QStringLiteral("grid");
             return ShowDataExportWizard(r);
         },
         "grid.csv", true},
    };
    // One reference file serves the three routes, so the output must not depend on where the rows
    // came from.
    const QByteArray expected = ReadAll(QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/orders.csv"));
    ASSERT_FALSE(expected.isEmpty());
    QList<QList<QString>> server;
    // A second reference, read straight from the server in the order the exports use, so rows can
    // be compared by position.
    ASSERT_TRUE(admin.query(QStringLiteral("select ID, CUSTOMER, AMOUNT, SHIPPED from ORDERS order by ID"), &server));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        std::unique_ptr<TfmDataExport> wizard(c.Open());
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->SourceIsMemoryCopy, c.MemoryCopy);
        EXPECT_EQ(wizard->lbSelected->count(), 4);
        RunToCsv(wizard.get());
        const QString file = Out.filePath(QString::fromLatin1(c.File));
        EXPECT_EQ(wizard->edFileName->text(), file);
        EXPECT_EQ(ReadAll(file), expected);

        const QList<QStringList> rows = PythonCsv(file);
        // One row more than the server has: the header, which is why server row r is file row r +
        // 1 below.
        ASSERT_EQ(rows.size(), server.size() + 1);
        EXPECT_EQ(rows[0], (QStringList{"ID", "CUSTOMER", "AMOUNT", "SHIPPED"}));
        for (int r = 0; r < server.size(); ++r) {
            QStringList want;
            // Blanks around the server's values are dropped, so padding alone makes no difference.
            for (const QString& v : server[r])
                want << v.trimmed();
            EXPECT_EQ(rows[r + 1], want) << r;
        }
    }
    // The last folder used is the database's from now on.
    EXPECT_EQ(QString::fromUtf8(db->ExportLastDir), Out.path());
}

TEST_F(DataExportWizardLive, ASourceThatFailsToOpenShowsNoWizard)
{
    TDataExportRequest r;
    r.Database = db.get();
    r.TableName = QStringLiteral("NO_SUCH_TABLE");
    EXPECT_THROW(ShowDataExportWizard(r), std::exception);
    // A wizard created before the failure must be gone as well, not just hidden: hidden top-level
    // windows are listed here too.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfmDataExport*>(w), nullptr);
}

} // namespace
} // namespace harlock
