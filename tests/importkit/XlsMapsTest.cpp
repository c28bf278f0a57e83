// Range maps: the grammar and its messages, the written form, and maps on a workbook.
#include "importkit/xls/XlsMaps.h"
#include "tests/importkit/XlsStreams.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using namespace xlstest;

// The row's written form, or the message and position of the failure.
QString Parsed(const QString& text, TMapRow& row)
{
    try {
        // Ranges are added to row as they are parsed, so after a failure it still holds those
        // before the bad one.
        ParseMap(text, row);
    } catch (const EMapError& e) {
        // The leading "!" is what callers test for to tell a failure from a written form.
        return QStringLiteral("! %1 @%2").arg(e.Message()).arg(e.Position);
    }
    return row.AsString();
}

// The written form is in capitals, ends each range with ";" and keeps the direction, so A10-A2 is
// not turned round.
TEST(XlsMaps, GrammarAndMessages)
{
    struct Case {
        const char* text;
        QString result;
    };
    // Positions count from 1, and 0 goes with a column or row out of range. An unknown or
    // misplaced keyword is reported one past its end: A1-XYZ has six characters and fails at 7. IW
    // is 9*26+23 = 257, one more than the 256 columns of a sheet.
    const std::vector<Case> cases = {
        {"", ""},
        {"a2-a10", "A2-A10;"},
        {"A10-A2;", "A10-A2;"},
        {"B3-H3", "B3-H3;"},
        {"A5", "A5;"},
        {"[:2]C5", "[:2]C5;"},
        {"[Sheet 1]B2-COLFINISH", "[SHEET 1]B2-COLFINISH;"},
        {"A-COLSTART", "A-COLSTART;"},
        {"5-ROWFINISH", "5-ROWFINISH;"},
        {"COLSTART-A100", "COLSTART-A100;"},
        {"ROWFINISH-E5", "ROWFINISH-E5;"},
        {"A5-ROWSTART;B2", "A5-ROWSTART;B2;"},
        // Two keywords make a range of nothing; the ranges after it stand.
        {"COLSTART-COLFINISH;A1", "A1;"},
        {"A1-B2", "! Range A1-B2 is fail. It must be COL or ROW @6"},
        {"[Sheet?]A1", "! Illegal char ? in sheet name at position 7 @7"},
        {"[]A1", "! Illegal char ] in sheet name at position 2 @2"},
        {"A1;;B1", "! Unexpected end of range @4"},
        {"[Data]", "! Unexpected end of range @7"},
        {"A1 ;B1", "! The   symbol at position 3 is unknown @3"},
        {"A1-COLFINISH+", "! The + symbol at position 13 is unknown @13"},
        {"IW1", "! Column 257 is out of range [A..IV] @0"},
        {"A0", "! Row 0 is out of range [1..65536] @0"},
        {"A65537", "! Row 65537 is out of range [1..65536] @0"},
        {"A1B", "! The symbol B at position 3 is unexpected @3"},
        {"5;", "! The symbol ; at position 2 is unexpected @2"},
        {"[:X]A1", "! The symbol X at position 3 is unexpected @3"},
        {"5-", "! Letter expected but end of range found (position 3) @3"},
        {"A1-5", "! Letter expected but 5 found (position 4) @4"},
        {"A1-XYZ", "! Expect COLSTART, COLFINISH, ROWSTART or ROWFINISH but XYZ found @7"},
        {"A-ROWFINISH", "! Expect COLSTART or COLFINISH but ROWFINISH found @12"},
        {"7-COLSTART", "! Expect ROWSTART or ROWFINISH but COLSTART found @11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TMapRow row;
        EXPECT_EQ(Parsed(QLatin1String(c.text), row), c.result);
    }
    // Ranges parsed before a failing one stay in the row.
    TMapRow row;
    // Row 0 makes the third range fail after two good ones.
    EXPECT_TRUE(Parsed("A1;B2-B5;C0", row).startsWith('!'));
    EXPECT_EQ(row.AsString(), QStringLiteral("A1;B2-B5;"));
    EXPECT_EQ(row.Items(1)->Direction, mdForward);
    // Rows 2 to 5, both ends counted.
    EXPECT_EQ(row.Items(1)->Length, 4);
    // The lookup takes the written form with its ";" and ignores case; the index counts from 0.
    EXPECT_EQ(row.IndexOf("b2-b5;"), 1);
}

// Set and Assign take every end, the direction and the sheet, and derive the type and length.
TEST(XlsMaps, RangeSetAndAssignDeriveTypeAndLength)
{
    struct Case {
        int startCol, startRow, finishCol, finishRow;
        TMapDirection direction;
        TMapSheetKind sheetKind;
        int sheetNumber;
        const char* sheetName;
        TMapRangeType type;
        int length;
        const char* label;
    };
    // Length counts both ends: rows 3 to 7 make 5, and so do columns 2 to 6. The direction is
    // stored as given and not worked out from the ends, which is why the row case may say backward
    // while its columns rise. All zeros mean no range, with length 0.
    const Case cases[] = {
        {2, 3, 2, 7, mdForward, mskName, 0, "Sales", mrtCol, 5, "column"},
        {2, 4, 6, 4, mdBackward, mskNumber, 2, "", mrtRow, 5, "row"},
        {3, 9, 3, 9, mdNone, mskDefault, 0, "", mrtCell, 1, "cell"},
        {0, 0, 0, 0, mdNone, mskDefault, 0, "", mrtNone, 0, "none"},
    };
    for (const Case& c : cases) {
        TMapRange set;
        set.Set(c.startCol, c.startRow, c.finishCol, c.finishRow, c.direction, c.sheetKind,
                c.sheetNumber, QString::fromLatin1(c.sheetName));
        TMapRange copy;
        copy.Assign(set);
        // The same checks run on the original and on the copy, so a field that Assign forgot would
        // show up here.
        for (const TMapRange* r : {&set, &copy}) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(r->StartCol, c.startCol);
            EXPECT_EQ(r->StartRow, c.startRow);
            EXPECT_EQ(r->FinishCol, c.finishCol);
            EXPECT_EQ(r->FinishRow, c.finishRow);
            EXPECT_EQ(r->Direction, c.direction);
            EXPECT_EQ(r->SheetKind, c.sheetKind);
            EXPECT_EQ(r->SheetNumber, c.sheetNumber);
            EXPECT_EQ(r->SheetName, QString::fromLatin1(c.sheetName));
            EXPECT_EQ(r->RangeType, c.type);
            EXPECT_EQ(r->Length, c.length);
        }
    }
}

TEST(XlsMaps, ElementParsers)
{
    // Turns a parser's exception into text so that successes and failures fit one table. The
    // position is left out because these messages already name it where it matters.
    auto run = [](const std::function<QString()>& f) {
        try {
            return f();
        } catch (const EMapError& e) {
            return "! " + e.Message();
        }
    };
    int col = 0, row = 0;
    // All calls write to the same col and row, so the text is made inside the call, before the
    // next one overwrites them.
    auto cell = [&](const char* t) {
        return run([&] {
            ParseCell(QLatin1String(t), col, row);
            return QStringLiteral("%1,%2").arg(col).arg(row);
        });
    };
    struct Case {
        QString got, want;
    };
    // Spaces around a cell are dropped, but one inside it is an error. "ab" is 1*26+2 = 28.
    // ParseSheetName keeps the case of "My Sheet", unlike a sheet name inside a map, which comes
    // back in capitals.
    const std::vector<Case> cases = {
        {cell(" b12 "), "2,12"},
        {cell("12"), "! The symbol 1 at position 1 is unexpected"},
        {cell("B"), "! Number expected but end of range found (position 2)"},
        {cell("B1;C"), "! So long cell definition"},
        {cell(""), "! Cell is empty"},
        {cell("B 1"), "! The   symbol at position 2 is unknown"},
        {run([] { return QString::number(ParseCol("ab")); }), "28"},
        {run([] { return QString::number(ParseCol("A1")); }), "! Letter expected but 1 found (position 2)"},
        {run([] { return QString::number(ParseCol("A;B")); }), "! So long col definition"},
        {run([] { return QString::number(ParseRow("")); }), "! Row is empty"},
        {run([] { return QString::number(ParseRow("12x")); }), "! Number expected but X found (position 3)"},
        {run([] { return QString::number(ParseSheetNumber("3")); }), "3"},
        {run([] { return QString::number(ParseSheetNumber("3;4")); }), "! So long sheet definition"},
        {run([] { return ParseSheetName("My Sheet"); }), "My Sheet"},
        {run([] { return ParseSheetName("a/b"); }), "! Illegal char / in sheet name at position 2"},
        {run([] { return ParseSheetName(" "); }), "! Sheet is empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(IsMapKeyword("colFinish"));
    // The beginning of a keyword is not enough.
    EXPECT_FALSE(IsMapKeyword("COL"));
}

// "Sheet 1": B1-B40 hold 1..40; "Data": A1-A10 hold a1..a10 and C3-F3 hold c..f; "Empty".
class XlsMapsOnBook : public ::testing::Test {
protected:
    // The sections follow the order of the names in Globals. The third sheet is opened and closed
    // with no cells, for open ends that have nothing to resolve on.
    void SetUp() override
    {
        TBiffWriter w;
        w.Globals({"Sheet 1", "Data", "Empty"});
        w.Bof(0x0010);
        // Rows count from 0 here, so adding one makes each value equal its row in a map: B35 holds
        // 35.
        for (int r = 0; r < 40; ++r)
            w.Number(uint16_t(r), 1, 0, r + 1);
        w.Eof().Bof(0x0010);
        for (int r = 0; r < 10; ++r)
            w.Label(uint16_t(r), 0, QStringLiteral("a%1").arg(r + 1));
        // Columns 2 to 5 are C to F and hold their own letters in small. B3 stays without a cell,
        // which gives a range across row 3 a gap.
        for (int c = 2; c < 6; ++c)
            w.Label(2, uint16_t(c), QString(QChar('a' + c)));
        w.Eof().Bof(0x0010).Eof();
        File.LoadFromBytes(w.Stream);
    }
    // The map's written form, its cells joined by ",", or the failure.
    QString Read(const QString& text, int skipRows = 0, int skipCols = 0)
    {
        // The list gives the row its workbook and its skip counts, so it must exist before the row
        // and outlive it.
        TMapRowList list(&File);
        list.SkipRows = skipRows;
        list.SkipCols = skipCols;
        TMapRow row(&list);
        const QString written = Parsed(text, row);
        if (written.startsWith('!'))
            return written;
        // Total has no use before this call, which counts the cells once the ranges are known.
        row.CalcTotal();
        QStringList cells;
        // Cells are numbered from 1 through all ranges of the row together.
        for (int k = 1; k <= row.Total; ++k)
            cells << row.GetCellText(k);
        // One past the last cell gives an empty text and not an error.
        EXPECT_EQ(row.GetCellText(row.Total + 1), QString());
        return written + " " + cells.join(',');
    }
    TxlsFile File;
};

TEST_F(XlsMapsOnBook, OpenEndsResolveOnTheWorkbook)
{
    struct Case {
        const char* text;
        int skipRows, skipCols;
        QString result;
    };
    // COLFINISH stops at the last filled row, B40, and A-COLSTART runs upwards from it. On the
    // empty sheet the range stays open and yields no cells. Skipping takes away just the cells
    // inside the skipped rows or columns: A1-A10 loses a1, A5-A7 loses nothing, and C3-F3 with
    // three columns skipped starts at D. B41 and A1 lie past the data and give the two empty texts
    // at the end. [:9] is reported as index 8 because the workbook counts sheets from 0.
    const std::vector<Case> cases = {
        {"[Sheet 1]B35-COLFINISH", 0, 0, "[SHEET 1]B35-B40; 35,36,37,38,39,40"},
        {"[Data]A-COLSTART", 0, 0, "[DATA]A10-A1; a10,a9,a8,a7,a6,a5,a4,a3,a2,a1"},
        {"[:2]3-ROWFINISH", 0, 0, "[:2]A3-F3; a3,,c,d,e,f"},
        {"[:2]F3-ROWSTART", 0, 0, "[:2]F3-A3; f,e,d,c,,a3"},
        {"[:2]COLSTART-A3", 0, 0, "[:2]A1-A3; a1,a2,a3"},
        {"[Empty]A-COLFINISH", 0, 0, "[EMPTY]A-COLFINISH; "},
        {"[:2]A1-A10", 1, 0, "[:2]A1-A10; a2,a3,a4,a5,a6,a7,a8,a9,a10"},
        {"[:2]A5-A7", 1, 0, "[:2]A5-A7; a5,a6,a7"},
        {"[:2]C3-F3", 0, 3, "[:2]C3-F3; d,e,f"},
        {"[:2]A1;[:2]A1", 1, 0, "[:2]A1;[:2]A1; "},
        // Cells past the data give empty texts; the first sheet by default.
        {"B39-B41;A1", 0, 0, "B39-B41;A1; 39,40,,"},
        {"[Nope]A1", 0, 0, "! Sheet with name NOPE is not found in the source file @0"},
        {"[:9]A1", 0, 0, "! List index out of bounds (8) @0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(QLatin1String(c.text), c.skipRows, c.skipCols), c.result);
    }
}

TEST_F(XlsMapsOnBook, ExcludeOptimizeAndContain)
{
    struct Case {
        const char* text;
        const char* exclude; // cell on sheet "Data" (number 2), or empty: optimise
        QString result;
    };
    // Taking a cell out of the middle splits a range, and both halves keep its direction: A10-A1
    // without A5 gives A10-A6 and A4-A1. A range that names no sheet loses the cell too, though
    // the sheet given is number 2, while [:1]A1 is left alone. Optimising joins neighbours that
    // continue in the same direction on the same sheet; A1 and A3 stay apart because A2 is
    // missing.
    const std::vector<Case> cases = {
        {"[Data]A1-A10", "A5", "[DATA]A1-A4;[DATA]A6-A10;"},
        {"[Data]A10-A1", "A5", "[DATA]A10-A6;[DATA]A4-A1;"},
        {"[Data]A1-A10", "A1", "[DATA]A2-A10;"},
        {"[Data]A1-A10", "A10", "[DATA]A1-A9;"},
        {"[Data]A1-A2", "A1", "[DATA]A2;"},
        {"[Data]C3-F3", "D3", "[DATA]C3;[DATA]E3-F3;"},
        {"A1;[Data]A1;[:2]B1", "A1", "[:2]B1;"},
        {"[:1]A1;B2", "A1", "[:1]A1;B2;"},
        {"A1-A5;A6-A9", "", "A1-A9;"},
        {"A1;A2", "", "A1-A2;"},
        {"B1-D1;E1", "", "B1-E1;"},
        {"A9-A6;A5-A1", "", "A9-A1;"},
        {"A2;A3-A7", "", "A2-A7;"},
        {"A1;A3", "", "A1;A3;"},
        {"[:1]A1;[:2]A2", "", "[:1]A1;[:2]A2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.exclude);
        TMapRowList list(&File);
        TMapRow row(&list);
        ParseMap(QLatin1String(c.text), row);
        if (*c.exclude) {
            int col, r;
            ParseCell(QLatin1String(c.exclude), col, r);
            // ExcludeCell takes the row before the column, the reverse of ParseCell.
            row.ExcludeCell("Data", 2, r, col);
        } else {
            row.Optimize();
        }
        EXPECT_EQ(row.AsString(), c.result);
    }
    // There is no list behind this row, so its open ends stay unresolved and are tested as
    // half-lines.
    TMapRow open;
    ParseMap("A5-COLFINISH;[:2]C1;3-ROWSTART", open);
    // The last two arguments are row and column: A7 lies below A5 and belongs, A4 in the next
    // check does not.
    EXPECT_TRUE(open.ContainsCell("any", 1, 7, 1));
    EXPECT_FALSE(open.ContainsCell("any", 1, 4, 1));
    EXPECT_FALSE(open.ContainsCell("any", 1, 1, 3));
    // C1 belongs on sheet 2 alone, as its range names that sheet.
    EXPECT_TRUE(open.ContainsCell("any", 2, 1, 3));
    // 3-ROWSTART has no bound on the right, so column 200 is inside.
    EXPECT_TRUE(open.ContainsCell("any", 1, 3, 200));
}

TEST_F(XlsMapsOnBook, MinAndMaxMaps)
{
    TMapRowList list(&File);
    for (const char* text : {"A1-A3", "[:2]A-COLFINISH", "B1", "[:2]A1-A10"}) {
        auto row = std::make_unique<TMapRow>(&list);
        ParseMap(QLatin1String(text), *row);
        // FindMinMax compares totals, so each row is counted before it goes into the list.
        row->CalcTotal();
        // The list takes ownership, and row is null after the move.
        list.Add(std::move(row));
    }
    list.FindMinMax();
    // The totals are 3, 10, 1 and 10. B1 at index 2 is the shortest, and of the two tens the
    // earlier one, index 1, is taken as the longest.
    EXPECT_EQ(list.MinIndex, 2);
    EXPECT_EQ(list.MaxIndex, 1);
}

} // namespace
} // namespace harlock
