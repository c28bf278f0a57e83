// HTML tables: the input is read as a page (its encoding by mark, declaration or bytes),
// and every cell's value is passed through the no-break-space helper.
#include "importkit/readers/Sorrel3HTML.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    THTMLFile file;
    file.LoadFromBytes(fuzz::Bytes(data, size));
    qint64 total = 0;
    for (const THTMLTable& table : file.Tables())
        for (const THTMLRow& row : table.Rows)
            for (const THTMLCell& cell : row.Cells) {
                const QString value = StripLeadingNoBreakSpaces(cell.Text);
                if (value.size() > cell.Text.size())
                    __builtin_trap();
                total += value.size();
            }
    return total < 0;
}
