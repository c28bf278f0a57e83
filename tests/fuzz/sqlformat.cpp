// The SQL formatter of every server type over any text, with the options drawn from the
// input's first byte and the server type from its second: it ends, and keeps every token
// as the dialect's own tokenizer reads them.
#include "sqlparse/format/SQLFormat.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/sqlparse/format/FormatTokens.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

using namespace harlock;

namespace {

const int kServerTypes[] = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 19, 21, 22};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<TSQLFormat> formats[std::size(kServerTypes)];
    const uint8_t seed = size ? data[0] : 0;
    const size_t pick = size > 1 ? data[1] % std::size(kServerTypes) : 0;
    const int type = kServerTypes[pick];
    if (!formats[pick])
        formats[pick] = CreateSQLFormat(type);
    TSQLFormat& format = *formats[pick];
    const QString text = fuzz::Text(data, size);
    format.Options = TSQLFormatOptions{};
    format.Options.ServerType = type;
    format.Options.Option = uint8_t(seed & 0x1F);
    format.Options.InLine = (seed & 0x20) ? 0x3FFF : 0;
    format.Options.OrAnd = TOrAndOption(seed % 3);
    format.Options.RightMargin = (seed & 0x40) ? 20 : 150;
    format.Options.TabWidth = seed >> 6;
    format.SetSQLText(text);
    const QString out = (seed & 0x80) ? format.FormatSelection(seed & 0x0F) : format.FormatText();
    // Only whitespace and case may change, as the dialect's own tokenizer reads the text.
    const QStringList before = test::FormatTokens(text, type);
    const QStringList after = test::FormatTokens(out, type);
    if (after != before) {
        qsizetype i = 0;
        while (i < before.size() && i < after.size() && before[i] == after[i])
            ++i;
        std::fprintf(stderr, "server type %d, token %lld was [%s], is [%s]\n", type, qlonglong(i),
                     qPrintable(before.value(i)), qPrintable(after.value(i)));
        std::abort();
    }
    return 0;
}
