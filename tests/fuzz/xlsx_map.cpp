// XLSX range maps: every input line is a Map line, parsed with skips taken from the input
// size and walked for a bounded number of cells.
#include "importkit/xlsx/XlsxMaps.h"
#include "tests/fuzz/FuzzSupport.h"

#include <exception>

using namespace harlock;
using namespace harlock::sorrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = fuzz::Text(data, size).split(QLatin1Char('\n'));
    qint64 total = 0;
    for (const QString& line : lines) {
        try {
            TXlsxMapParserItem item(line, int(size % 4), int(size % 3));
            int row, col, number;
            QString sheet;
            for (int i = 0; i < 300 && item.NextCell(row, col, sheet, number); ++i) {
                if (row < 1 || col < 1 || row > TXlsxRangeItem::kLastRow || col > TXlsxRangeItem::kLastCol)
                    __builtin_trap();
                total += row + col + sheet.size();
            }
        } catch (const std::exception&) {
        }
    }
    return total < 0;
}
