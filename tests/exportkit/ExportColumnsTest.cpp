// Export columns and value formats: aliases, dropped and doubled fields, string-grid
// column numbers, number widths, guessed types, separator setters and NULL texts.
#include "ExportFixtures.h"
#include "TestViewSource.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Formats.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// Opens the run up to the built columns and the first row's cells.
class TColumnProbe : public THalvane4ASCII {
public:
    using THalvane4ASCII::THalvane4ASCII;
    QStringList Names;
    std::vector<QStringList> Cells;

protected:
    void BeginExport() override
    {
        THalvane4ASCII::BeginExport();
        Names.clear();
        for (int i = 0; i < Columns().Count(); ++i)
            Names << Columns().Items(i).Name;
    }
    void WriteDataRow() override
    {
        QStringList row;
        for (int i = 0; i < ExportRow().Count(); ++i)
            row << ExportRow().Items(i)->Value;
        Cells.push_back(row);
    }
};

class ExportColumns : public ::testing::Test {
protected:
    void SetUp() override { UseFixedFormatDefaults(); }
};

} // namespace

TEST_F(ExportColumns, ExportedFieldsPickNameAndOrder)
{
    struct Case {
        const char* Name;
        QStringList Fields;
        QStringList Columns;
        QStringList FirstRow;
    };
    const Case cases[] = {
        {"alias", {"ID=Customer", "NAME"}, {"Customer", "NAME"}, {"1", "row1"}},
        // The alias belongs to its own line, also after a dropped line.
        {"missing field dropped", {"NOPE", "NAME", "ID=Customer"}, {"NAME", "Customer"}, {"row1", "1"}},
        // Each of two columns of one field gets its value.
        {"field listed twice", {"ID", "ID"}, {"ID", "ID"}, {"1", "1"}},
        {"all fields, record number hidden", {}, {"ID", "NAME"}, {"1", "row1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = MakeNumbered(1);
        TColumnProbe probe;
        probe.SetExportType(THalvane4ASCII::etCSV);
        probe.SetDataSet(ds.get());
        probe.SetExportedFields(c.Fields);
        ExportBytes(probe);
        EXPECT_EQ(probe.Names, c.Columns);
        ASSERT_EQ(probe.Cells.size(), 1u);
        EXPECT_EQ(probe.Cells[0], c.FirstRow);
    }
}

TEST_F(ExportColumns, StringGridColumnNumbers)
{
    TTestViewSource grid;
    for (int i = 0; i < 9; ++i)
        grid.Captions << QStringLiteral("C%1").arg(i);
    QStringList row;
    for (int i = 0; i < 9; ++i)
        row << QStringLiteral("v%1").arg(i);
    grid.Rows.push_back(row);
    TColumnProbe probe;
    probe.SetExportType(THalvane4ASCII::etCSV);
    probe.SetExportSource(esStringGrid);
    probe.SetStringGrid(&grid);
    probe.SetExportedFields({"Field3", "3", "Field9", "x", "-1"});
    ExportBytes(probe);
    EXPECT_EQ(probe.Names, (QStringList{"Field3", "Field3"}));
    ASSERT_EQ(probe.Cells.size(), 1u);
    EXPECT_EQ(probe.Cells[0], (QStringList{"v3", "v3"}));
    // Captions without a caption row name the column number.
    EXPECT_EQ(probe.Columns().Items(0).Caption, QStringLiteral("ColNo_3"));
    // Pixel width over the width of "X".
    EXPECT_EQ(probe.Columns().Items(0).Width, 8);
}

TEST(ExportColumnHelpers, NumberWidth)
{
    EXPECT_EQ(NumberWidth(4, QStringLiteral("#,###,##0")), 13);
    EXPECT_EQ(NumberWidth(8, QStringLiteral("#,###,##0.00")), 29);
    EXPECT_EQ(NumberWidth(2, QStringLiteral("0")), 5);
}

TEST(ExportColumnHelpers, GuessColTypeUnderAFixedLocale)
{
    UseFixedFormatDefaults();
    struct Case {
        const char* Text;
        THalvaneColType Type;
    };
    const Case cases[] = {
        {"10", ectInteger},       {"3000000000", ectBigint}, {"1.5", ectFloat},
        {"12.03.2008", ectDate},  {"10:30", ectTime},        {"12.03.2008 10:30:00", ectDateTime},
        {"true", ectBoolean},     {"FALSE", ectBoolean},     {"", ectString},
        {"abc", ectString},       {"1,5", ectString},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuessColType(QString::fromUtf8(c.Text), "true", "false"), c.Type) << c.Text;
}

TEST(ExportFormats, SettersAndCellSeparators)
{
    UseFixedFormatDefaults();
    THalvaneFormats f;
    EXPECT_EQ(f.DateFormat(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(f.DateTimeFormat(), QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    f.SetThousandSeparator(QLatin1Char(' '));
    EXPECT_EQ(HvFormatInt64(f.IntegerFormat(), 1234567, f), QStringLiteral("1 234 567"));
    f.SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(HvFormatFloat(f.FloatFormat(), 1234.5, f), QStringLiteral("1 234,50"));
    f.SetThousandSeparator(QChar());
    EXPECT_EQ(HvFormatInt64(f.IntegerFormat(), 1234567, f), QStringLiteral("1234567"));
    f.SetDateSeparator(QLatin1Char('-'));
    EXPECT_EQ(f.DateFormat(), QStringLiteral("dd-mm-yyyy"));
    f.SetTimeSeparator(QLatin1Char('.'));
    EXPECT_EQ(f.TimeFormat(), QStringLiteral("hh.nn"));
    EXPECT_EQ(f.DateTimeFormat(), QStringLiteral("dd-mm-yyyy hh.nn.ss"));
    EXPECT_EQ(HvFormatDateTime(f.DateTimeFormat(),
                               TSQLTimeStamp::FromDateTime(QDateTime(QDate(2008, 3, 12), QTime(9, 5, 7))), f),
              QStringLiteral("12-03-2008 09.05.07"));
    f.SetIntegerFormat(QString());
    EXPECT_EQ(f.IntegerFormat(), THalvaneFormats::DefaultIntegerFormat);
    f.SetFloatFormat(QString());
    EXPECT_EQ(f.FloatFormat(), QString());
    f.SetBooleanTrue(QString());
    EXPECT_EQ(f.BooleanTrue(), QStringLiteral("true"));
    f.SetNULLString(QStringLiteral("  NULL "));
    EXPECT_EQ(f.NULLString(), QStringLiteral("NULL"));
    // No process-wide setting moved.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QLocale::system().toString(1234.5, 'f', 1));
    THalvaneFormats copy;
    copy.Assign(f);
    EXPECT_EQ(copy.DateTimeFormat(), f.DateTimeFormat());
    EXPECT_EQ(copy.DecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(copy.NULLString(), QStringLiteral("NULL"));
}

TEST_F(ExportColumns, NullAndKeepOriginalFormat)
{
    auto ds = MakeEveryKind();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "original" : "formatted");
        TColumnProbe probe;
        probe.SetExportType(THalvane4ASCII::etCSV);
        probe.SetDataSet(ds.get());
        probe.SetExportedFields({"ID", "AMOUNT", "FLAG"});
        probe.Formats()->SetNULLString(QStringLiteral("<null>"));
        probe.Formats()->SetKeepOriginalFormat(keep);
        ExportBytes(probe);
        ASSERT_EQ(probe.Cells.size(), 3u);
        EXPECT_EQ(probe.Cells[0][1], keep ? QStringLiteral("1234.5") : QStringLiteral("1,234.50"));
        EXPECT_EQ(probe.Cells[2], (QStringList{"3", "<null>", "<null>"}));
        EXPECT_FALSE(probe.ExportRow().Items(1)->Data.isValid());
    }
}

TEST_F(ExportColumns, ListViewTextsKeepUnconvertibleValues)
{
    TTestViewSource view;
    view.Captions = {QStringLiteral("N"), QStringLiteral("F")};
    view.Rows = {{"1234", "abc"}};
    TColumnProbe probe;
    probe.SetExportType(THalvane4ASCII::etCSV);
    probe.SetExportSource(esListView);
    probe.SetListView(&view);
    probe.SetAutoCalcStrType(true);
    ExportBytes(probe);
    EXPECT_EQ(probe.Columns().Items(0).ColType, ectInteger);
    EXPECT_EQ(probe.Columns().Items(1).ColType, ectString);
    ASSERT_EQ(probe.Cells.size(), 1u);
    EXPECT_EQ(probe.Cells[0], (QStringList{"1,234", "abc"}));
}

TEST_F(ExportColumns, DBGridColumnsOverTheDataSetRows)
{
    auto ds = MakeNumbered(3);
    TTestViewSource grid;
    grid.Bound = ds.get();
    grid.Captions = {QStringLiteral("Name shown"), QStringLiteral("Number")};
    grid.FieldNames = {QStringLiteral("NAME"), QStringLiteral("ID")};
    grid.PixelWidths = {120, 45};
    TColumnProbe probe;
    probe.SetExportType(THalvane4ASCII::etCSV);
    probe.SetExportSource(esDBGrid);
    probe.SetDBGrid(&grid);
    ExportBytes(probe);
    EXPECT_EQ(probe.Names, (QStringList{"NAME", "ID"}));
    EXPECT_EQ(probe.Columns().Items(0).Caption, QStringLiteral("Name shown"));
    EXPECT_EQ(probe.Columns().Items(0).Width, 12);
    EXPECT_EQ(probe.Columns().Items(1).Width, 4);
    EXPECT_EQ(probe.Columns().Items(0).Length, 20);
    ASSERT_EQ(probe.Cells.size(), 3u);
    EXPECT_EQ(probe.Cells[2], (QStringList{"row3", "3"}));
    // Listed fields pick grid columns by field name.
    probe.SetExportedFields({QStringLiteral("ID")});
    ExportBytes(probe);
    EXPECT_EQ(probe.Names, QStringList{"ID"});
}
