// Every dialect's tokenizer to the end of the text.
#include "sqlparse/dialects/Tokenizers.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Text(data, size);
    // Built once: a tokenizer builds its keyword tables when it is made.
    static std::unique_ptr<TTokenizer> tokenizers[] = {
        std::make_unique<TIBTokenizer>(),    std::make_unique<TIBTokenizerEx>(),
        std::make_unique<TMySQLTokenizer>(), std::make_unique<TMySQLTokenizerEx>(),
        std::make_unique<TPgSQLTokenizer>(), std::make_unique<TMSSQLTokenizer>(),
        std::make_unique<TMSSQLTokenizerEx>(), std::make_unique<TDB2Tokenizer>(),
        std::make_unique<TOraTokenizer>(),   std::make_unique<TOraTokenizerEx>()};
    for (auto& tokenizer : tokenizers) {
        try {
            tokenizer->SetText(text);
            // Every token takes at least one character.
            for (qsizetype n = 0; !(tokenizer->Current().Kind() & tkEOF) && n <= text.size(); ++n)
                tokenizer->NextToken();
        } catch (const std::exception&) {
        }
    }
    return 0;
}
