// The query builder's scanner to the end of the text, with peeks and steps back on the
// way: only its own parse error may leave it, and no token but quoted contents holds
// white space other than blanks.
#include "sqlparse/qb/QBScanner.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text as typed: CR LF, LF and CR line ends, tabs, form feeds and vertical tabs.
    const QString text = fuzz::Text(data, size);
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
            // White space separates tokens: only quoted contents hold it.
            if (!(scanner.Kind & qtkString))
                for (const QChar ch : token)
                    if (ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u'\f' || ch == u'\v')
                        __builtin_trap();
        }
        scanner.Skip(-int(size));
        scanner.Skip(int(size) / 2);
    } catch (const EQBParserError&) {
    }
    return 0;
}
