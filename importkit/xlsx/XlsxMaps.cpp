/*
 * Turns a column mapping text into an ordered queue of cell ranges and hands out their cells one
 * at a time. The constructor of TXlsxMapParserItem splits the text at semicolons, has ParseRange
 * turn each piece into a straight run of cells, and applies the row or column skip to the first
 * run. NextCell then consumes the runs from the front, so an item can be walked only once. In
 * ranges, a column or row of 0 means "not given" until ParseRange has filled it from the other
 * end.
 */
#include "importkit/xlsx/XlsxMaps.h"

#include "importkit/base/Sorrel3Consts.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"


namespace harlock::sorrel {

namespace {

// Accepts ASCII digits only, and an empty text is not a number.
bool AllDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// The column of a cell text: 1 to 3 letters (folded to capitals) alone or before the row
// digits, or a plain column number; 0 for anything else.
int MapColumn(const QString& text)
{
    const QString upper = text.toUpper();
    qsizetype n = 0;
    while (n < upper.size() && upper.at(n) >= QLatin1Char('A') && upper.at(n) <= QLatin1Char('Z'))
        ++n;
    const QString rest = upper.mid(n);
    // "B12" gives 2 and "abcd" gives 0, because a fourth letter or anything but digits after the
    // letters rejects the text.
    if (n > 0)
        return n <= 3 && (rest.isEmpty() || AllDigits(rest)) ? ColumnLettersToIndex(upper.left(n)) : 0;
    bool ok = false;
    const int number = rest.toInt(&ok);
    // toInt alone would also take a sign or surrounding blanks, so the digit test rules those out,
    // while ok catches numbers too large for an int.
    return AllDigits(rest) && ok ? number : 0;
}

// Column and row of a start or end text, keywords replaced.
void ColumnAndRow(const QString& text, int& col, int& row)
{
    const QString upper = text.toUpper();
    QString colText = text;
    QString rowText = text;
    // ROWSTART and ROWFINISH fix only the column (first or last) and leave the row 0; COLSTART and
    // COLFINISH fix only the row. ParseRange takes the missing half from the other end, so
    // "A5-ROWFINISH" runs along row 5.
    if (upper == QLatin1String("ROWSTART")) {
        colText = QStringLiteral("A1");
        rowText.clear();
    } else if (upper == QLatin1String("ROWFINISH")) {
        colText = QStringLiteral("XFD1");
        rowText.clear();
    } else if (upper == QLatin1String("COLSTART")) {
        colText.clear();
        rowText = QStringLiteral("A1");
    } else if (upper == QLatin1String("COLFINISH")) {
        colText.clear();
        rowText = QStringLiteral("A1048576");
    }
    col = MapColumn(colText);
    row = std::max(0, RowFromCellRef(rowText));
}

[[noreturn]] void NotValid(const QString& item)
{
    throw ESorrelError(SorrelLoadStr(SQI_MapValueNotValid).replace(QLatin1String("%s"), item));
}

} // namespace

// A difference in columns wins over one in rows: A1-C5 runs right along row 1 and its end row is
// ignored.
TXlsxRangeDirection TXlsxRangeItem::Direction() const
{
    if (StartCol == EndCol)
        return StartRow == EndRow ? xrdSingle : (StartRow < EndRow ? xrdDown : xrdUp);
    return StartCol < EndCol ? xrdRight : xrdLeft;
}

// Both ends count, so rows 2 to 4 make 3 cells.
qint64 TXlsxRangeItem::CellCount() const
{
    switch (Direction()) {
    case xrdSingle:
        return 1;
    case xrdDown:
    case xrdUp:
        return qint64(std::abs(EndRow - StartRow)) + 1;
    default:
        return qint64(std::abs(EndCol - StartCol)) + 1;
    }
}

TXlsxRangeItem TXlsxMapParserItem::ParseRange(const QString& source)
{
    QString item = source;
    const auto startEnd = [](const QString& text, QString& start, QString& end) {
        QString cells = text;
        // The sheet prefix is cut off before the dash is looked for, so a dash within a sheet name
        // does not split the range.
        const qsizetype bracket = cells.indexOf(QLatin1Char(']'));
        if (bracket >= 0)
            cells = cells.mid(bracket + 1);
        const qsizetype dash = cells.indexOf(QLatin1Char('-'));
        start = dash < 0 ? cells : cells.left(dash);
        end = dash < 0 ? QString() : cells.mid(dash + 1);
    };
    QString start, end;
    startEnd(item, start, end);
    {
        int col = 0, row = 0;
        ColumnAndRow(start, col, row);
        // A lone ROWSTART also yields a column without a row, so without this test it would be
        // taken for a column name and extended.
        const bool keyword = start.compare(QLatin1String("COLSTART"), Qt::CaseInsensitive) == 0 ||
                             start.compare(QLatin1String("COLFINISH"), Qt::CaseInsensitive) == 0 ||
                             start.compare(QLatin1String("ROWSTART"), Qt::CaseInsensitive) == 0 ||
                             start.compare(QLatin1String("ROWFINISH"), Qt::CaseInsensitive) == 0;
        // A lone column "B" is B1-COLFINISH.
        if (!keyword && col > 0 && row == 0 && end.isEmpty()) {
            item += QStringLiteral("1-COLFINISH");
            // The start and end must be split again from the extended item; "B" now gives B1 and
            // COLFINISH, which ends as column 2 from row 1 down.
            startEnd(item, start, end);
        }
    }
    TXlsxRangeItem range;
    const qsizetype close = item.indexOf(QLatin1Char(']'));
    // A bracket holds either a name, "[Data]", or, after a colon, a number, "[:2]". A number that
    // cannot be read becomes -1.
    if (item.startsWith(QLatin1Char('[')) && item.indexOf(QLatin1Char(':')) != 1 && close > 0)
        range.SheetName = item.mid(1, close - 1);
    if (item.startsWith(QLatin1String("[:")) && close > 1) {
        bool ok = false;
        range.SheetNumber = item.mid(2, close - 2).toInt(&ok);
        if (!ok)
            range.SheetNumber = -1;
    }
    ColumnAndRow(start, range.StartCol, range.StartRow);
    ColumnAndRow(end, range.EndCol, range.EndRow);
    // Each end lends the other what it lacks, so a single cell such as "C7" becomes a range with
    // equal ends. What is still 0 afterwards was given by neither end, and the item is rejected.
    if (range.StartCol == 0)
        range.StartCol = range.EndCol;
    if (range.EndCol == 0)
        range.EndCol = range.StartCol;
    if (range.StartRow == 0)
        range.StartRow = range.EndRow;
    if (range.EndRow == 0)
        range.EndRow = range.StartRow;
    if (range.StartCol == 0 || range.StartRow == 0)
        NotValid(item);
    // Cells beyond a sheet's last row or column cannot exist.
    if (range.StartCol > TXlsxRangeItem::kLastCol || range.EndCol > TXlsxRangeItem::kLastCol ||
        range.StartRow > TXlsxRangeItem::kLastRow || range.EndRow > TXlsxRangeItem::kLastRow)
        NotValid(item);
    return range;
}

// Rows are skipped only in vertical ranges and columns only in horizontal ones; a single cell
// stays as it is. Skipping 2 rows of B1-B3 leaves B3 alone, and skipping 3 returns false. The
// caller must then drop the range, since its start now lies beyond its end and would read as the
// opposite direction.
bool TXlsxMapParserItem::ApplySkip(TXlsxRangeItem& range, int skipRows, int skipCols)
{
    // Moves the start towards the end by skip; whether the start has not passed the end.
    const auto advance = [](int& start, int end, int skip, bool forward) {
        start += forward ? skip : -skip;
        return forward ? start <= end : start >= end;
    };
    switch (range.Direction()) {
    case xrdDown:
    case xrdUp:
        return advance(range.StartRow, range.EndRow, skipRows, range.Direction() == xrdDown);
    case xrdRight:
    case xrdLeft:
        return advance(range.StartCol, range.EndCol, skipCols, range.Direction() == xrdRight);
    case xrdSingle:
        break;
    }
    return true;
}

TXlsxMapParserItem::TXlsxMapParserItem(const QString& text, int skipRows, int skipCols)
{
    QString s = text;
    if (!s.isEmpty() && !s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    // Everything up to the first equals sign is dropped, leaving just the ranges.
    if (eq >= 0)
        s = s.mid(eq + 1);
    const auto dropSemicolons = [&s] {
        qsizetype n = 0;
        while (n < s.size() && s.at(n) == QLatin1Char(';'))
            ++n;
        s.remove(0, n);
    };
    // Runs of semicolons are removed here and after each item, so an empty item in the loop can
    // only mean the end of the text.
    dropSemicolons();
    bool first = true;
    for (;;) {
        const qsizetype semi = s.indexOf(QLatin1Char(';'));
        const QString item = semi < 0 ? s : s.left(semi);
        if (item.isEmpty())
            break;
        s = semi < 0 ? QString() : s.mid(semi + 1);
        dropSemicolons();
        TXlsxRangeItem range = ParseRange(item);
        // Negative skips count as 0. The skip belongs to the first range alone: if it uses that
        // range up, the remainder is not carried into the next.
        const bool keep = !first || (skipRows <= 0 && skipCols <= 0) ||
                          ApplySkip(range, std::max(0, skipRows), std::max(0, skipCols));
        if (keep)
            FRanges.push_back(range);
        first = false;
    }
}

// Returns false with cleared outputs once all ranges are used up. FPosition is the offset within
// the front range: for B4-B2 it goes 0, 1, 2 and gives rows 4, 3, 2.
bool TXlsxMapParserItem::NextCell(int& row, int& col, QString& sheetName, int& sheetNumber)
{
    row = 0;
    col = 0;
    sheetName.clear();
    sheetNumber = 0;
    if (FRanges.empty())
        return false;
    const TXlsxRangeItem& range = FRanges.front();
    sheetName = range.SheetName;
    sheetNumber = range.SheetNumber;
    row = range.StartRow;
    col = range.StartCol;
    switch (range.Direction()) {
    case xrdSingle:
        break;
    case xrdDown:
        row += FPosition;
        break;
    case xrdUp:
        row -= FPosition;
        break;
    case xrdRight:
        col += FPosition;
        break;
    case xrdLeft:
        col -= FPosition;
        break;
    }
    ++FPosition;
    // The range leaves the queue together with its last cell, so a range at the front always has a
    // cell left. The outputs were filled before this, as range is a reference into the queue.
    if (FPosition >= range.CellCount()) {
        FRanges.pop_front();
        FPosition = 0;
    }
    return true;
}

void TXlsxMapParserItems::Add(const QString& text, int skipRows, int skipCols)
{
    FItems.push_back(std::make_unique<TXlsxMapParserItem>(text, skipRows, skipCols));
}

} // namespace harlock::sorrel
