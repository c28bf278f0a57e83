// The SQL formatter of every server type over any text, with the options drawn from the
// input's first byte and the server type and cases from its second: it ends, and keeps every token
// as the dialect's own tokenizer reads them.
#include "tests/sqlparse/format/FormatTokens.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString failure = harlock::test::FormatChangesTokens(data, size);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}
