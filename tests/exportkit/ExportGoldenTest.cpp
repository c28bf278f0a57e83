// TXT, CSV, DIF and SYLK files of one dataset of every column kind, compared byte for
// byte with checked-in files (HARLOCK_UPDATE_GOLDEN=1 writes them anew).
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "foundation/charsets/Charsets.h"

#include <QScopeGuard>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// Ties a golden file's name to the settings that produce it; the same name serves for the copy
// written when the bytes differ.
struct TGolden {
    const char* File;
    THalvane4ASCII::THalvaneASCIIType Type;
    int AbortAtRow; // -1: none
    bool Captions;
};

// Gives the cases their common options, so that they differ in type, captions and abort row alone.
// The exporter gets a raw pointer to the data set, which the caller has to keep alive through the
// export.
void Configure(THalvane4ASCII& c, const TGolden& g, TDataSet* ds)
{
    c.SetDataSet(ds);
    // Set ahead of the other options because a change of type can switch options itself, as the
    // width scan in TypeRulesOfTheFormats shows.
    c.SetExportType(g.Type);
    c.SetAllowCaptions(g.Captions);
    c.SetCSVComma(QLatin1Char(';'));
    c.SetTitle(QStringLiteral("Every kind"));
    c.SetHeader({QStringLiteral("Header line")});
    c.SetFooter({QStringLiteral("Footer line")});
    c.Formats()->SetNULLString(QStringLiteral("NULL"));
    c.SetColumnsAlign({QStringLiteral("FLAG=C")});
    // The handler holds its own copy of g, so it doesn't depend on the caller's reference.
    // AbortAtRow 0 stops the export once record number 0 is reported.
    if (g.AbortAtRow >= 0)
        c.OnExportedRecord = [g](THalvane4* sender, int n) {
            if (n == g.AbortAtRow)
                sender->Abort();
        };
}

} // namespace

TEST(ExportGolden, EveryKindInEveryFormat)
{
    UseFixedFormatDefaults();
    const int savedCodePage = GetSystemCodePage();
    // Given back also when an assertion ends the test early: later tests read it.
    const auto restoreCodePage = qScopeGuard([savedCodePage] { SetSystemCodePage(savedCodePage); });
    SetSystemCodePage(1252); // SYLK in ANSI 1252, DIF in OEM 850
    const TGolden goldens[] = {
        {"every-kind.txt", THalvane4ASCII::etTXT, -1, true},
        {"every-kind.csv", THalvane4ASCII::etCSV, -1, true},
        {"every-kind.dif", THalvane4ASCII::etDIF, -1, true},
        {"every-kind.slk", THalvane4ASCII::etSYLK, -1, true},
        {"every-kind-nocaptions.slk", THalvane4ASCII::etSYLK, -1, false},
        {"aborted.csv", THalvane4ASCII::etCSV, 0, true},
        {"aborted.dif", THalvane4ASCII::etDIF, 0, true},
    };
    const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden");
    // An unset or non-numeric variable reads as 0, so nothing but the number 1 rewrites the golden
    // files.
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    for (const TGolden& g : goldens) {
        SCOPED_TRACE(g.File);
        // A new data set and exporter for each case: neither a cursor position nor an option set
        // for one format reaches the next.
        auto ds = MakeEveryKind();
        THalvane4ASCII c;
        Configure(c, g, ds.get());
        // A new exporter already stands on TXT, and choosing TXT again leaves the scan off, so it
        // is switched on by hand after Configure.
        if (g.Type == THalvane4ASCII::etTXT)
            c.SetAutoCalcColWidth(true);
        const QByteArray bytes = ExportBytes(c);
        const QString path = folder + QLatin1Char('/') + QLatin1String(g.File);
        if (update) {
            QDir().mkpath(folder);
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            continue;
        }
        QFile expected(path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray want = expected.readAll();
        // The differing bytes go to the binary folder for a diff. EXPECT_EQ then records the
        // failure and lets the remaining cases run.
        if (bytes != want) {
            QFile actual(QStringLiteral(HARLOCK_TEST_BIN_DIR "/") + QLatin1String(g.File));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(bytes);
        }
        EXPECT_EQ(bytes, want);
    }
}

// One exporter passes through all the blocks below, so options carry over from block to block and
// their order matters.
TEST(ExportGolden, TypeRulesOfTheFormats)
{
    UseFixedFormatDefaults();
    auto ds = MakeNumbered(4);
    THalvane4ASCII c;
    c.SetDataSet(ds.get());
    // Choosing TXT again leaves the width scan off.
    c.SetExportType(THalvane4ASCII::etTXT);
    EXPECT_FALSE(c.AutoCalcColWidth());
    c.SetExportType(THalvane4ASCII::etDIF);
    c.SetExportType(THalvane4ASCII::etTXT);
    EXPECT_TRUE(c.AutoCalcColWidth());

    // The DIF tuple count follows skip and limit.
    c.SetExportType(THalvane4ASCII::etDIF);
    // Of 4 rows 3 remain, which the DIF header must state before the rows are written.
    c.SetSkipRecCount(1);
    int fetched = 0;
    c.OnFetchedRecord = [&](THalvane4*, int) { ++fetched; };
    QStringList lines = Lines(ExportBytes(c));
    // Guards the fixed index below: the tuple count is expected on the eighth line.
    ASSERT_GT(lines.size(), 8);
    EXPECT_EQ(lines[7], QStringLiteral("0,3"));
    EXPECT_EQ(fetched, 3);
    // The skip of 1 still holds, so the limit of 2 cuts the 3 remaining rows and the count becomes
    // 2.
    c.SetExportRecCount(2);
    lines = Lines(ExportBytes(c));
    EXPECT_EQ(lines[7], QStringLiteral("0,2"));
    EXPECT_EQ(lines.count(QStringLiteral("EOD")), 1);

    // CSV without quote character quotes nothing.
    c.SetExportType(THalvane4ASCII::etCSV);
    c.SetEncoding(enANSI);
    c.SetSkipRecCount(0);
    c.SetExportRecCount(1);
    c.SetCSVQuote(QChar());
    c.SetCSVComma(QLatin1Char('\t'));
    EXPECT_EQ(Lines(ExportBytes(c)), (QStringList{"ID\tNAME", "1\trow1"}));

    // Fixed width without trimmed captions keeps each caption's own length.
    c.SetExportType(THalvane4ASCII::etTXT);
    c.SetAutoCalcColWidth(false);
    c.SetColumnsWidth({QStringLiteral("ID=4"), QStringLiteral("NAME=2")});
    c.SetTrimCaptionsToDataLength(false);
    // The limit of one record still applies. Data follows the widths: 1 is padded to 4 places and
    // row1 is cut to ro, while ID and NAME keep their 2 and 4 characters.
    EXPECT_EQ(Lines(ExportBytes(c)), (QStringList{"ID NAME", "   1 ro"}));
}
