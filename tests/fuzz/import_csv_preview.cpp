// The import wizard's own reading of a source: the CSV preview joining lines with an odd
// count of quotes into records (at most 21) and splitting them, and the automatic width
// of fixed-width fields over the lines. The first byte picks the delimiter and quote.
#include "dataio/import/CustomImportF.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const QString text = QString::fromUtf8(fuzz::Bytes(data + 1, size - 1));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QChar delimiter = options & 1   ? QLatin1Char(';')
                            : options & 2 ? QChar(9)
                                          : QLatin1Char(',');
    const QChar quote = options & 4 ? QChar() : options & 8 ? QLatin1Char('\'') : QLatin1Char('"');
    qsizetype next = 0;
    const QList<QStringList> records = ReadDelimitedRecords(
        [&](QString& line) {
            if (next >= lines.size())
                return false;
            line = lines[next++];
            return true;
        },
        delimiter, quote, TfmCustomImport::kCSVPreviewRecords);
    if (records.size() > TfmCustomImport::kCSVPreviewRecords)
        __builtin_trap();
    // Every field the widths give stays inside the longest line.
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    int p = 0;
    for (int i = 0; i < 8 && p < longest; ++i) {
        const int width = ImportAutoWidth(lines, p + 1);
        if (width < 0 || p + width > longest)
            __builtin_trap();
        p += std::max(width, 1);
    }
    return 0;
}
