// A CSV export in a worker with separators of its own leaves the number and date
// formatting of the GUI thread as it was (under ThreadSanitizer: without a race).
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"

#include <QLocale>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace harlock;
using namespace harlock::exporttest;

TEST(ExportThreads, WorkerExportLeavesTheGuiFormattingAlone)
{
    UseFixedFormatDefaults();
    const QString guiNumber = QLocale().toString(1234567.5, 'f', 2);
    const QString guiFloat = FormatFloat(QStringLiteral("#,##0.00"), 1234567.5);
    const QChar guiList = GetListSeparator();
    THalvaneFormats guiFormats;
    const QString guiCell = HvFormatFloat(guiFormats.FloatFormat(), 1234567.5, guiFormats);
    ASSERT_EQ(guiCell, QStringLiteral("1,234,567.50"));

    std::atomic<bool> done{false};
    QStringList workerLines;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        auto ds = MakeNumbered(500);
        THalvane4ASCII csv;
        csv.SetExportType(THalvane4ASCII::etCSV);
        csv.SetEncoding(enANSI);
        csv.SetAllowCaptions(false);
        csv.SetDataSet(ds.get());
        csv.SetExportedFields({QStringLiteral("ID")});
        csv.Formats()->SetIntegerFormat(QStringLiteral("#,##0.00"));
        csv.Formats()->SetThousandSeparator(QLatin1Char('.'));
        csv.Formats()->SetDecimalSeparator(QLatin1Char(','));
        for (int run = 0; run < 5; ++run)
            workerLines = Lines(ExportBytes(csv));
        done = true;
    }));
    worker->start();
    // The GUI thread formats meanwhile, a bounded number of times.
    for (int i = 0; i < 20000 && !done; ++i) {
        ASSERT_EQ(QLocale().toString(1234567.5, 'f', 2), guiNumber);
        ASSERT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.5), guiFloat);
        ASSERT_EQ(HvFormatFloat(guiFormats.FloatFormat(), 1234567.5, guiFormats), guiCell);
        ASSERT_EQ(GetListSeparator(), guiList);
    }
    worker->wait();
    ASSERT_EQ(workerLines.size(), 500);
    // The decimal comma is the delimiter here: the value is quoted to stay one field.
    EXPECT_EQ(workerLines[499], QStringLiteral("\"500,00\""));
    EXPECT_EQ(HvFormatFloat(guiFormats.FloatFormat(), 1234567.5, guiFormats), guiCell);
}
