// The engine runs the Excel 97-2003 export with the wizard's settings.
#include "dataio/export/ExportEngine.h"
#include "tests/exportkit/ExportFixtures.h"
#include "tests/exportkit/XlsTestReader.h"

#include "exportkit/Halvane4XLS.h"
#include "platform/db/MemData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace xlstest;

// Takes the export engine from settings to result in two ways. The first test fills one engine
// with fields, captions, headers, a sum, a link, a note and a chart, copies it with Assign into a
// second engine, executes that one on a small data set and reads the workbook back as cells and
// raw records. The second writes an INI template to disk, loads it into an engine that already has
// a field format and a strip style, and checks which sections reach the workbook component.
TEST(ExportEngineXls, RunWritesTheWorkbookWithThePageSettings)
{
    exporttest::UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ds = exporttest::MakeNumbered(4);
    TExportEngine wizard;
    wizard.SetExportType(aeXLS);
    // The temporary directory is new and has no "sub" folder, so the run has to create it before
    // the workbook can be read back.
    wizard.FileName = dir.filePath(QStringLiteral("sub/out.xls"));
    wizard.ExportedFields = {QStringLiteral("NAME"), QStringLiteral("ID")};
    wizard.FieldCaptions = {QStringLiteral("ID=Number")};
    wizard.Header = {QStringLiteral("Rows of {query_text}")};
    wizard.QueryText = QStringLiteral("T");
    wizard.HasQueryText = true;
    wizard.XLSSheetTitle = QStringLiteral("Data");
    wizard.XLSPageHeader = QStringLiteral("Head");
    wizard.Options()->ExportMode = exmNumber;
    // Three of the four records go out. After header row 0 and caption row 1 they fill rows 2 to
    // 4, which puts the sum in row 5.
    wizard.Options()->ExportRecCount = 3;
    TxlsFieldFormat& sum = wizard.XLSComponent()->FieldFormats().Add();
    sum.FieldName = QStringLiteral("ID");
    sum.Aggregate = aggSum;
    TxlsHyperlink& link = wizard.XLSComponent()->AddHyperlink();
    // Link positions count from 1: column 4, row 1 is checked below as Cell(0, 3).
    link.Col = 4;
    link.Row = 1;
    link.Title = QStringLiteral("Home");
    link.Target = QStringLiteral("https://example.org/");
    TxlsNote& note = wizard.XLSComponent()->AddNote();
    note.Col = 1;
    note.Row = 3;
    note.Lines = {QStringLiteral("checked")};
    TxlsChart& chart = wizard.XLSComponent()->Charts().Add();
    chart.Series.Add().DataColumn = QStringLiteral("ID");

    // The worker runs a copy of the wizard's engine.
    TExportEngine run;
    run.Assign(&wizard);
    // The data set is given to the copy only. ds keeps it alive and, being declared earlier,
    // outlives run.
    run.DataSet = ds.get();
    int records = 0;
    run.OnExportedRecord = [&](THalvane4*, int) { ++records; };
    run.Execute();
    EXPECT_EQ(records, 3);

    const TWorkbook wb = ReadWorkbook(run.FileName);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const TSheet& s = wb.Sheets[0];
    EXPECT_EQ(s.Title, "Data");
    EXPECT_EQ(s.Of(0x0014)[0].Data.mid(3), "Head");
    EXPECT_EQ(s.Cell(0, 0)->Text, "Rows of T");
    EXPECT_EQ(s.Cell(1, 1)->Text, "Number");
    EXPECT_EQ(s.Cell(4, 0)->Text, "row3");
    EXPECT_EQ(s.Cell(4, 1)->Number, 3);
    ASSERT_NE(s.Cell(5, 1), nullptr);
    EXPECT_EQ(s.Cell(5, 1)->Kind, ckFormula);
    EXPECT_EQ(std::make_pair(s.Cell(5, 1)->FirstRow, s.Cell(5, 1)->LastRow), std::make_pair(2, 4));
    // The link, the note and the chart over the written ID cells.
    EXPECT_EQ(s.Cell(0, 3)->Text, "Home");
    EXPECT_EQ(s.Of(0x01B8).size(), 1u);
    EXPECT_EQ(s.Of(0x001C).size(), 1u);
    const auto objs = s.Of(0x005D);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(U16(objs[1].Data, 4), 0x0005);
    QByteArray values;
    // There is no break, so the last matching record wins; with no match values stays empty and
    // the comparison fails.
    for (const TRecord& r : s.Records)
        if (r.Number == 0x1051 && r.Data[0] == 1)
            values = r.Data.mid(6).toHex();
    EXPECT_EQ(values, "0b00" "3b" "0000" "0200" "0400" "0100" "0100");
}

TEST(ExportEngineXls, OlderTemplatesCarryTheWorkbookFormats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("old.exp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Field names match without regard to case (id finds ID), while the GONE and OTHER sections
    // match nothing and must leave no trace.
    f.write("[GENERAL]\r\nExportType=0\r\n[XLS]\r\nSheetTitle=Mine\r\n"
            "[XLS_FIELD_id]\r\nFontBold=1\r\nFontColor=clRed\r\n"
            "[XLS_FIELD_GONE]\r\nFontItalic=1\r\n"
            "[XLS_OPTION_Caption]\r\nFontSize=14\r\n"
            "[XLS_OPTION_OTHER]\r\nFontSize=20\r\n"
            "[xls_style_2]\r\nFillPattern=1\r\nFillBackground=clYellow\r\n"
            "[XLS_STYLE_1]\r\nFillPattern=1\r\nFillBackground=clAqua\r\n");
    f.close();
    TExportEngine engine;
    engine.XLSComponent()->FieldFormats().Add().FieldName = QStringLiteral("ID");
    engine.XLSComponent()->StripStyles().Add();
    engine.SetIniFileName(path);
    engine.SetIniSection(TExportEngine::kTemplateSection);
    ASSERT_TRUE(engine.LoadFromIni());
    EXPECT_EQ(engine.XLSSheetTitle, "Mine");
    const THalvane4XLS& c = *engine.XLSComponent();
    ASSERT_EQ(c.FieldFormats().Count(), 1);
    EXPECT_EQ(c.FieldFormats().Items(0).Font.Style, xfsBold);
    EXPECT_EQ(c.FieldFormats().Items(0).Font.Color, clrRed);
    EXPECT_EQ(c.Options().CaptionsFormat.Font.Size, 14);
    EXPECT_EQ(c.Options().HeaderFormat.Font.Size, 10);
    ASSERT_EQ(c.StripStyles().Count(), 2);
    // Strip styles follow the number in the section name, not the order in the file: XLS_STYLE_1
    // stands last there but comes first here. The style added before the load does not add to the
    // count of 2.
    EXPECT_EQ(c.StripStyles().Items(0).Fill.Background, clrTurquoise);
    EXPECT_EQ(c.StripStyles().Items(1).Fill.Background, clrYellow);
}

} // namespace
} // namespace harlock
