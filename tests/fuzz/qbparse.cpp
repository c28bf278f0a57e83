// The query builder's statement parser with a headless owner, every query written
// back afterwards: only a parse error or the writer's own error may leave it.
#include "sqlparse/qb/QBIBParser.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/QBHeadlessBuilder.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text = fuzz::Text(data, size);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\n', QLatin1String("\r\n"));
    TQBHeadlessBuilder builder([] { return std::unique_ptr<TQBSelectParser>(new TQBIBSelectParser()); });
    try {
        builder.SetSQL(text);
    } catch (const Exception&) {
        return 0;
    }
    for (int q = 0; q < builder.Count(); ++q) {
        try {
            builder.Query(q).Parser->GetSQL();
        } catch (const Exception&) {
        }
    }
    return 0;
}
