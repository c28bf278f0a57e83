// Export columns and value formats: aliases, dropped and doubled fields, string-grid
// column numbers, number widths, guessed types, separator setters and NULL texts.
#include "ExportFixtures.h"
#include "TestViewSource.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4LaTeX.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4SQL.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4XML.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// Opens the run up to the built columns and the first row's cells.
class TColumnProbe : public THalvane4ASCII {
public:
    using THalvane4ASCII::THalvane4ASCII;
    // Names starts afresh with each run, but Cells keeps growing, so a second run on the same
    // probe appends its rows to those of the first. Tests that count rows do so after the first
    // run.
    QStringList Names;
    std::vector<QStringList> Cells;

protected:
    void BeginExport() override
    {
        // The names are read after the base call, from the column list as the export itself will
        // use it.
        THalvane4ASCII::BeginExport();
        Names.clear();
        for (int i = 0; i < Columns().Count(); ++i)
            Names << Columns().Items(i).Name;
    }
    void WriteDataRow() override
    {
        // The base method is not called, so the row goes into Cells and not into the file. Value
        // is the text of a cell after formatting; the raw variant is in Data.
        QStringList row;
        for (int i = 0; i < ExportRow().Count(); ++i)
            row << ExportRow().Items(i)->Value;
        Cells.push_back(row);
    }
};

// The column settings as text lines, one per setting.
QStringList Describe(const THalvaneColumnSettings& s)
{
    // Text lines let a failed comparison show the name of the setting that differs. Formats is a
    // pointer and is reduced to set or not set, so its contents are not compared.
    const auto list = [](const QStringList& l) { return l.join(QLatin1Char('|')); };
    const auto flag = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    // For widths and alignments the on/off flag stands before the list, which keeps "not
    // published" apart from "published but empty".
    return {QStringLiteral("ExportedFields ") + list(s.ExportedFields),
            QStringLiteral("ExportSource %1").arg(int(s.ExportSource)),
            QStringLiteral("OnlyVisibleFields ") + flag(s.OnlyVisibleFields),
            QStringLiteral("Formats ") + flag(s.Formats),
            QStringLiteral("AutoCalcStrType ") + flag(s.AutoCalcStrType),
            QStringLiteral("CaptionRow %1").arg(s.CaptionRow),
            QStringLiteral("UserFormats ") + list(s.UserFormats),
            QStringLiteral("ColumnsWidth ") + flag(s.HasColumnsWidth) + list(s.ColumnsWidth),
            QStringLiteral("Captions ") + list(s.Captions),
            QStringLiteral("ColumnsAlign ") + flag(s.HasColumnsAlign) + list(s.ColumnsAlign),
            QStringLiteral("SkipRecCount %1").arg(s.SkipRecCount),
            QStringLiteral("ExportRecCount %1").arg(s.ExportRecCount),
            QStringLiteral("ColumnsLength ") + list(s.ColumnsLength),
            QStringLiteral("AutoCalcColWidth ") + flag(s.AutoCalcColWidth)};
}

// The settings as the component's published properties give them: a property the
// format does not publish is absent.
THalvaneColumnSettings PublishedSettings(const THalvane4& c)
{
    // property() returns an invalid variant for a name the class does not have. Its conversions
    // then give an empty list, 0 or false, and these are the values expected from a format without
    // that property.
    const auto prop = [&](const char* name) { return c.property(name); };
    const auto list = [&](const char* name) { return prop(name).toStringList(); };
    THalvaneColumnSettings s;
    s.ExportedFields = list("ExportedFields");
    s.ExportSource = THalvaneSource(prop("ExportSource").toInt());
    s.OnlyVisibleFields = prop("OnlyVisibleFields").toBool();
    s.Formats = qobject_cast<THalvaneFormats*>(prop("Formats").value<QObject*>());
    s.AutoCalcStrType = prop("AutoCalcStrType").toBool();
    // An absent caption row has to read as -1, while an invalid variant would convert to 0, so
    // validity is asked first.
    s.CaptionRow = prop("CaptionRow").isValid() ? prop("CaptionRow").toInt() : -1;
    s.UserFormats = list("UserFormats");
    s.HasColumnsWidth = prop("ColumnsWidth").isValid();
    s.ColumnsWidth = list("ColumnsWidth");
    s.Captions = list("Captions");
    s.HasColumnsAlign = prop("ColumnsAlign").isValid();
    s.ColumnsAlign = list("ColumnsAlign");
    s.SkipRecCount = prop("SkipRecCount").toInt();
    s.ExportRecCount = prop("ExportRecCount").toInt();
    s.ColumnsLength = list("ColumnsLength");
    s.AutoCalcColWidth = prop("AutoCalcColWidth").toBool();
    return s;
}

class ExportColumns : public ::testing::Test {
protected:
    // Runs before each TEST_F of this fixture. The plain TESTs that depend on the fixed formats
    // call it themselves.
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
    // The dataset and the probe are new for each case, as Cells would otherwise still hold the row
    // of the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = MakeNumbered(1);
        TColumnProbe probe;
        probe.SetExportType(THalvane4ASCII::etCSV);
        probe.SetDataSet(ds.get());
        probe.SetExportedFields(c.Fields);
        ExportBytes(probe);
        EXPECT_EQ(probe.Names, c.Columns);
        // An assertion, not an expectation, because the next line indexes the first row.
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
    // Column numbers count from zero, with or without the "Field" prefix: "Field3" and "3" both
    // pick the fourth column, whose value is v3. "Field9" lies one past the last index, 8, "x" is
    // no number and "-1" is negative; these three are dropped, which leaves two columns.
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
    // 13 equals ten digits plus three separators, 29 equals twenty digits, six separators and
    // ".00", and 5 equals five digits without grouping. The mask thus adds its separators and
    // decimals to the room for the digits.
    EXPECT_EQ(NumberWidth(4, QStringLiteral("#,###,##0")), 13);
    EXPECT_EQ(NumberWidth(8, QStringLiteral("#,###,##0.00")), 29);
    EXPECT_EQ(NumberWidth(2, QStringLiteral("0")), 5);
}

TEST(ExportColumnHelpers, GuessColTypeUnderAFixedLocale)
{
    // Must come before the guesses, because dates, times and decimals are recognised by the
    // separators in force. With the point as decimal separator "1.5" is a float and "1,5" stays a
    // string.
    UseFixedFormatDefaults();
    struct Case {
        const char* Text;
        THalvaneColType Type;
    };
    // 10 fits a 32-bit integer, while 3000000000 is above 2147483647 and needs the wider type.
    // "FALSE" shows that the boolean words match in any case, and an empty text is a string.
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
    // One object goes through the whole test, so each expectation also depends on the setters
    // called before it. Moving or removing a step changes the later texts.
    THalvaneFormats f;
    EXPECT_EQ(f.DateFormat(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(f.DateTimeFormat(), QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    f.SetThousandSeparator(QLatin1Char(' '));
    EXPECT_EQ(HvFormatInt64(f.IntegerFormat(), 1234567, f), QStringLiteral("1 234 567"));
    f.SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(HvFormatFloat(f.FloatFormat(), 1234.5, f), QStringLiteral("1 234,50"));
    // A null character switches grouping off, so the digits run together; it isn't written as a
    // character of its own.
    f.SetThousandSeparator(QChar());
    EXPECT_EQ(HvFormatInt64(f.IntegerFormat(), 1234567, f), QStringLiteral("1234567"));
    // A new separator rewrites the stored masks: dd.mm.yyyy becomes dd-mm-yyyy, in the date mask
    // as well as in the date part of the combined one.
    f.SetDateSeparator(QLatin1Char('-'));
    EXPECT_EQ(f.DateFormat(), QStringLiteral("dd-mm-yyyy"));
    // The time separator likewise reaches both TimeFormat and the time part of DateTimeFormat, and
    // leaves the dashes of the date alone.
    f.SetTimeSeparator(QLatin1Char('.'));
    EXPECT_EQ(f.TimeFormat(), QStringLiteral("hh.nn"));
    EXPECT_EQ(f.DateTimeFormat(), QStringLiteral("dd-mm-yyyy hh.nn.ss"));
    EXPECT_EQ(HvFormatDateTime(f.DateTimeFormat(),
                               TSQLTimeStamp::FromDateTime(QDateTime(QDate(2008, 3, 12), QTime(9, 5, 7))), f),
              QStringLiteral("12-03-2008 09.05.07"));
    // Empty input is not treated alike by the setters: an empty integer mask falls back to the
    // default and an empty true text to "true", but an empty float mask is kept as empty.
    f.SetIntegerFormat(QString());
    EXPECT_EQ(f.IntegerFormat(), THalvaneFormats::DefaultIntegerFormat);
    f.SetFloatFormat(QString());
    EXPECT_EQ(f.FloatFormat(), QString());
    f.SetBooleanTrue(QString());
    EXPECT_EQ(f.BooleanTrue(), QStringLiteral("true"));
    // Blanks around the NULL text are trimmed.
    f.SetNULLString(QStringLiteral("  NULL "));
    EXPECT_EQ(f.NULLString(), QStringLiteral("NULL"));
    // No process-wide setting moved.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QLocale::system().toString(1234.5, 'f', 1));
    // Assign has to carry over the masks already rewritten as well as the separators, so both are
    // compared.
    THalvaneFormats copy;
    copy.Assign(f);
    EXPECT_EQ(copy.DateTimeFormat(), f.DateTimeFormat());
    EXPECT_EQ(copy.DecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(copy.NULLString(), QStringLiteral("NULL"));
}

TEST_F(ExportColumns, NullAndKeepOriginalFormat)
{
    auto ds = MakeEveryKind();
    struct TCase {
        const char* Name;
        THalvaneASCIIType Type;
        bool Keep;
        QString UserMask;
        QStringList FirstRow;
    };
    // Fixed-width text is a document: display masks. Delimited text is a data file: exact
    // values unless the user set a mask; KeepOriginalFormat gives them in both.
    const TCase cases[] = {
        {"document", THalvane4ASCII::etTXT, false, {}, {"1", "1,234.50", "24.12.2023 15:30:05"}},
        {"document, original", THalvane4ASCII::etTXT, true, {}, {"1", "1234.5", "2023-12-24 15:30:05.0000"}},
        {"data", THalvane4ASCII::etCSV, false, {}, {"1", "1234.5", "2023-12-24 15:30:05.0000"}},
        {"data, user mask", THalvane4ASCII::etCSV, false, QStringLiteral("0.000"),
         {"1", "1234.500", "2023-12-24 15:30:05.0000"}},
        {"data, original", THalvane4ASCII::etCSV, true, QStringLiteral("0.000"),
         {"1", "1234.5", "2023-12-24 15:30:05.0000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TColumnProbe probe;
        probe.SetExportType(c.Type);
        probe.SetDataSet(ds.get());
        probe.SetExportedFields({"ID", "AMOUNT", "STAMP"});
        // The NULL text applies in each of the five cases, whether the values are masked or exact.
        probe.Formats()->SetNULLString(QStringLiteral("<null>"));
        probe.Formats()->SetKeepOriginalFormat(c.Keep);
        // The mask is set only where the case has one. The float setter stores an empty mask as it
        // is, so calling it here would replace the default that the other cases rely on.
        if (!c.UserMask.isEmpty())
            probe.Formats()->SetFloatFormat(c.UserMask);
        ExportBytes(probe);
        ASSERT_EQ(probe.Cells.size(), 3u);
        EXPECT_EQ(probe.Cells[0], c.FirstRow);
        // The third record holds NULL in AMOUNT and STAMP, and both show the chosen text, while
        // its ID prints as usual.
        EXPECT_EQ(probe.Cells[2], (QStringList{"3", "<null>", "<null>"}));
        // After the run the row object still holds the last record. The raw AMOUNT stays an
        // invalid variant although its text is "<null>", so a NULL can be told from a string that
        // reads the same.
        EXPECT_FALSE(probe.ExportRow().Items(1)->Data.isValid());
    }
}

// The exact texts of a data file: what reads back to the same value.
TEST(ExportFormats, ExactTextsReadBackToTheSameValue)
{
    UseFixedFormatDefaults();
    THalvaneFormats f;
    // The list holds the limits of the type: the smallest subnormal, the largest finite value and
    // the smallest normal one, here negative. 0.30000000000000004 needs all 17 significant digits
    // to differ from 0.3.
    const double doubles[] = {0.1, 1.0 / 3.0, 1e-300, 4.9406564584124654e-324, 1.7976931348623157e308,
                              -2.2250738585072014e-308, 123456789012345680.0, 0.30000000000000004};
    for (const double d : doubles) {
        const QString text = HvExactText(d, ftFloat, f);
        EXPECT_EQ(text.toDouble(), d) << qPrintable(text);
        // 24 characters is the longest case: a sign, 17 digits, a point and an exponent such as
        // e-308, or 1 + 17 + 1 + 5.
        EXPECT_LE(text.size(), 24) << qPrintable(text);
    }
    struct TCase {
        QVariant Data;
        TFieldType Type;
        const char* Text;
    };
    // The lowest 64-bit integer is written as a subtraction because its digits alone don't fit a
    // signed literal. A tick is a ten-thousandth of a second: one tick before midnight ends in
    // .9999, and noon plus 5 ticks in .0005. Decimals keep their scale, so 1.2300 keeps its zeros,
    // and a NULL gives an empty text.
    const TCase cases[] = {
        {qlonglong(-9223372036854775807LL - 1), ftLargeint, "-9223372036854775808"},
        {-32768, ftSmallint, "-32768"},
        {QVariant::fromValue(TDecimal::FromString(QStringLiteral("0.0001"))), ftBCD, "0.0001"},
        {QVariant::fromValue(TDecimal::FromString(QStringLiteral("-922337203685477.5808"))), ftFMTBcd,
         "-922337203685477.5808"},
        {QVariant::fromValue(TDecimal::FromString(QStringLiteral("1.2300"))), ftBCD, "1.2300"},
        {Stamp(1, 1, 1), ftDate, "0001-01-01"},
        {QVariant::fromValue(TSQLTimeStamp{TSQLTimeStamp::FromDate(QDate(9999, 12, 31)).Date,
                                           TSQLTimeStamp::TicksPerDay - 1}),
         ftTimeStamp, "9999-12-31 23:59:59.9999"},
        {QVariant::fromValue(TSQLTimeStamp{0, 12 * 3600 * TSQLTimeStamp::TicksPerSecond + 5}), ftTime,
         "12:00:00.0005"},
        {QByteArray::fromHex("00FF00FF"), ftBlob, "AP8A/w=="},
        {true, ftBoolean, "true"},
        {QVariant(), ftInteger, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HvExactText(c.Data, c.Type, f), QString::fromUtf8(c.Text)) << c.Text;
    // The decimal separator of the formats, never grouping.
    f.SetDecimalSeparator(QLatin1Char(','));
    // A double carries no scale and prints as 1234,5, while the decimal below keeps its trailing
    // zero.
    EXPECT_EQ(HvExactText(1234.5, ftFloat, f), QStringLiteral("1234,5"));
    EXPECT_EQ(HvExactText(QVariant::fromValue(TDecimal::FromString(QStringLiteral("1234.50"))), ftBCD, f),
              QStringLiteral("1234,50"));
}

TEST_F(ExportColumns, ListViewTextsKeepUnconvertibleValues)
{
    TTestViewSource view;
    view.Captions = {QStringLiteral("N"), QStringLiteral("F")};
    view.Rows = {{"1234", "abc"}};
    TColumnProbe probe;
    probe.SetExportType(THalvane4ASCII::etTXT);
    probe.SetExportSource(esListView);
    probe.SetListView(&view);
    // The type of each column is guessed from its texts. "1234" makes an integer column, and since
    // fixed-width text uses display masks the cell becomes "1,234". "abc" fits no other type, so
    // its column stays a string and the text passes unchanged.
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
    // The view has no rows of its own here. It supplies the columns, their order and captions, and
    // the records come from the bound dataset.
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
    // 120 pixels give 12 and 45 give 4, which fits an "X" 10 pixels wide with the fraction of 4.5
    // dropped.
    EXPECT_EQ(probe.Columns().Items(0).Width, 12);
    EXPECT_EQ(probe.Columns().Items(1).Width, 4);
    EXPECT_EQ(probe.Columns().Items(0).Length, 20);
    ASSERT_EQ(probe.Cells.size(), 3u);
    EXPECT_EQ(probe.Cells[2], (QStringList{"row3", "3"}));
    // Listed fields pick grid columns by field name.
    probe.SetExportedFields({QStringLiteral("ID")});
    // The second run reuses the probe, so only Names is checked; Cells now also holds the rows of
    // the first run.
    ExportBytes(probe);
    EXPECT_EQ(probe.Names, QStringList{"ID"});
}

// Each format hands its column list the settings it publishes, and only those: the XML
// export has no alignments, the text formats no column lengths.
TEST_F(ExportColumns, EachFormatHandsOnThePublishedSettings)
{
    // A new format has to be added to this list by hand, or its settings are not compared.
    std::vector<std::unique_ptr<THalvane4>> formats;
    formats.push_back(std::make_unique<THalvane4ASCII>());
    formats.push_back(std::make_unique<THalvane4DBF>());
    formats.push_back(std::make_unique<THalvane4Docx>());
    formats.push_back(std::make_unique<THalvane4HTML>());
    formats.push_back(std::make_unique<THalvane4LaTeX>());
    formats.push_back(std::make_unique<THalvane4Clipboard>());
    formats.push_back(std::make_unique<THalvane4ODS>());
    formats.push_back(std::make_unique<THalvane4ODT>());
    formats.push_back(std::make_unique<THalvane4PDF>());
    formats.push_back(std::make_unique<THalvane4RTF>());
    formats.push_back(std::make_unique<THalvane4SQL>());
    formats.push_back(std::make_unique<THalvane4XLS>());
    formats.push_back(std::make_unique<THalvane4XML>());
    formats.push_back(std::make_unique<THalvane4Xlsx>());
    for (const auto& c : formats) {
        SCOPED_TRACE(c->metaObject()->className());
        // Each list is filled, each flag is on, and the caption row and the counts are 2, 3 and 4.
        // These differ from the empty list, false, 0 or -1 that an absent property reads as, so a
        // setting that a format forgets to hand on shows up as a difference.
        c->SetExportedFields({QStringLiteral("ID=No"), QStringLiteral("NAME")});
        c->SetExportSource(esCustom);
        c->SetOnlyVisibleFields(true);
        c->SetAutoCalcStrType(true);
        c->SetCaptionRow(2);
        c->SetUserFormats({QStringLiteral("ID=000")});
        c->SetColumnsWidth({QStringLiteral("ID=5")});
        c->SetCaptions({QStringLiteral("ID=Number")});
        c->SetColumnsAlign({QStringLiteral("ID=R")});
        c->SetSkipRecCount(3);
        c->SetExportRecCount(4);
        c->SetColumnsLength({QStringLiteral("NAME=7")});
        c->SetAutoCalcColWidth(true);
        // The left side is what the format hands on itself, the right side what its meta-object
        // publishes. The setters are called through the base class on each format, so one that
        // hands on a value it does not publish fails too.
        EXPECT_EQ(Describe(c->ColumnSettings()), Describe(PublishedSettings(*c)));
    }
}
