// The query builder's scanner to the end of the text, with peeks and steps back on the
// way: only its own parse error may leave it.
#include "sqlparse/qb/QBScanner.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text = fuzz::Text(data, size);
    // Callers hand the scanner CR LF line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\n', QLatin1String("\r\n"));
    TQBSQLScanner scanner;
    scanner.LineOffset = 0;
    scanner.ColumnOffset = 0;
    try {
        scanner.SetText(text);
        QString token;
        // Every read takes at least one character; the bound catches a scanner that
        // stops getting on.
        for (qsizetype reads = 0; !(scanner.Kind & qtkEnd); ++reads) {
            if (reads > text.size() + 1)
                __builtin_trap();
            if (reads % 7 == 3)
                scanner.PeekToken(token);
            scanner.NextToken(token);
        }
        scanner.Skip(-int(size));
        scanner.Skip(int(size) / 2);
    } catch (const EQBParserError&) {
    }
    return 0;
}
