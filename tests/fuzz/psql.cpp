// The PSQL analyzer (local precompile).
#include "sqlparse/script/PsqlContext.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TAnalyzeOptions options;
    // The first byte sets the options and stays part of the text. A byte ending in binary 101
    // gives variable analysis, dialect 3 and Firebird off.
    if (size > 0) {
        options.VariableAnalysis = data[0] & 1;
        options.Dialect = (data[0] & 2) ? 1 : 3;
        options.Firebird = !(data[0] & 4);
    }
    try {
        CreateAndAnalyze(fuzz::Text(data, size), -1, options);
    } catch (const std::exception&) {
    }
    return 0;
}
