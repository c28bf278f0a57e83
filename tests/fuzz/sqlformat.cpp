// The SQL formatter over any text, with the options drawn from the input's first byte:
// it ends, and keeps every token.
#include "sqlparse/format/SQLFormat.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/sqlparse/format/FormatTokens.h"

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<TSQLFormat> format = CreateSQLFormat(10);
    const uint8_t seed = size ? data[0] : 0;
    const QString text = fuzz::Text(data, size);
    format->Options = TSQLFormatOptions{};
    format->Options.Option = uint8_t(seed & 0x1F);
    format->Options.InLine = (seed & 0x20) ? 0x3FFF : 0;
    format->Options.OrAnd = TOrAndOption(seed % 3);
    format->Options.RightMargin = (seed & 0x40) ? 20 : 150;
    format->Options.TabWidth = seed >> 6;
    format->SetSQLText(text);
    const QString out = (seed & 0x80) ? format->FormatSelection(seed & 0x0F) : format->FormatText();
    // Only whitespace and case may change.
    if (test::FormatTokens(out) != test::FormatTokens(text.simplified().isEmpty() ? QString() : text))
        std::abort();
    return 0;
}
