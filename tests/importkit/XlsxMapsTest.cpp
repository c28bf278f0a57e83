// XLSX range maps: the cells a Map line hands out, skips, sheets and refusals.
#include "importkit/base/Sorrel3Consts.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"
#include "importkit/xlsx/XlsxMaps.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;

// The first cells of a line as "[sheet|number]A1 ..." (at most limit), "!" and the
// message when it does not parse; "..." when more follow.
QString Walk(const QString& line, int skipRows = 0, int skipCols = 0, int limit = 8)
{
    try {
        TXlsxMapParserItem item(line, skipRows, skipCols);
        QStringList out;
        int row, col, number;
        QString sheet;
        // The limit keeps open ranges finite: "Amount=C" would otherwise hand out a million cells.
        // When the loop runs out, no further cell is asked for, so a line of exactly limit cells
        // also ends in "...".
        for (int i = 0; i < limit; ++i) {
            if (!item.NextCell(row, col, sheet, number))
                return out.join(QLatin1Char(' '));
            QString prefix;
            // An unnamed sheet is an empty name with number -1. "[Data]C" gives "[Data|-1]",
            // "[:2]B2" gives "[|2]", and "[:x]B2" prints bare because neither part holds a value.
            if (!sheet.isEmpty() || number != -1)
                prefix = QStringLiteral("[%1|%2]").arg(sheet).arg(number);
            out << prefix + ColumnIndexToLetters(col) + QString::number(row);
        }
        return out.join(QLatin1Char(' ')) + QStringLiteral(" ...");
    } catch (const ESorrelError& e) {
        return QStringLiteral("! ") + e.Message();
    }
}

TEST(XlsxMaps, CellsOfMapLines)
{
    struct TCase {
        const char* Line;
        int SkipRows;
        int SkipCols;
        const char* Cells;
    };
    // Skips drop cells from the end where the walk starts: B9-B2 with three rows skipped begins at
    // B6, and F2-B2 with two columns skipped begins at D2. Skipped rows act on ranges down a
    // column, skipped columns on ranges along a row, and the single cell B2 ignores both. In
    // "B2-F2;B3-C3" the second range keeps its two columns. A skip of nine on the nine cells
    // B2-B10 leaves nothing, without an error.
    const TCase cases[] = {
        {"Amount=B2-B4", 0, 0, "B2 B3 B4"},
        {"Amount=B4-B2;D1", 0, 0, "B4 B3 B2 D1"},
        {"Amount=B2-B10", 3, 0, "B5 B6 B7 B8 B9 B10"},
        {"Amount=B2-B10", 9, 0, ""},
        {"Amount=B2-B10", 8, 0, "B10"},
        {"Amount=B2-B4", 0, 5, "B2 B3 B4"},
        {"Amount=B2-F2;B3-C3", 0, 2, "D2 E2 F2 B3 C3"},
        {"Amount=F2-B2", 0, 2, "D2 C2 B2"},
        {"Amount=B9-B2", 3, 0, "B6 B5 B4 B3 B2"},
        {"Amount=B2-K9", 0, 0, "B2 C2 D2 E2 F2 G2 H2 I2 ..."},
        {"Amount=[Data]C", 0, 0, "[Data|-1]C1 [Data|-1]C2 [Data|-1]C3 [Data|-1]C4 [Data|-1]C5 [Data|-1]C6 [Data|-1]C7 [Data|-1]C8 ..."},
        {"Amount=C", 1048574, 0, "C1048575 C1048576"},
        {"Amount=[:2]B2-B3", 0, 0, "[|2]B2 [|2]B3"},
        {"Amount=[:x]B2", 0, 0, "B2"},
        {"Amount=rowstart-D3", 0, 0, "A3 B3 C3 D3"},
        {"Amount=XFC7-ROWFINISH", 0, 0, "XFC7 XFD7"},
        {"Amount=COLSTART-B3", 0, 0, "B1 B2 B3"},
        {"Amount=b2-b3", 0, 0, "B2 B3"},
        {"Amount=;;B2;;", 0, 0, "B2"},
        {"Amount=B-COLFINISH", 0, 0, "B1048576"},
        {"Amount=B2", 4, 4, "B2"},
        {"Amount=", 0, 0, ""},
        {"Amount=COLSTART-COLFINISH", 0, 0, "! Map value COLSTART-COLFINISH is not valid"},
        {"Amount=ROWSTART", 0, 0, "! Map value ROWSTART is not valid"},
        {"Amount=[Data]", 0, 0, "! Map value [Data] is not valid"},
        {"Amount=ABCD1", 0, 0, "! Map value ABCD1 is not valid"},
        {"Amount=B1048577", 0, 0, "! Map value B1048577 is not valid"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Walk(QLatin1String(c.Line), c.SkipRows, c.SkipCols), QLatin1String(c.Cells)) << c.Line;
}

TEST(XlsxMaps, ExhaustedLineStaysExhausted)
{
    TXlsxMapParserItems items;
    items.Add(QStringLiteral("A=B2"), 0, 0);
    items.Add(QStringLiteral("B=C1-C2"), 0, 0);
    ASSERT_EQ(items.Count(), 2);
    int row, col, number;
    QString sheet;
    EXPECT_TRUE(items.Items(0).NextCell(row, col, sheet, number));
    // Asking again after the end must neither restart the range nor leave the old row behind: row
    // is 0 after each refusal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(items.Items(0).NextCell(row, col, sheet, number));
        EXPECT_EQ(row, 0);
    }
    // The line is refused when it is added, not when it is walked, and the two earlier items stay
    // as they were.
    EXPECT_THROW(items.Add(QStringLiteral("C=ROWSTART"), 0, 0), ESorrelError);
    EXPECT_EQ(items.Count(), 2);
}

} // namespace
} // namespace harlock
