// The SQL grammar parser.
#include "sqlparse/grammar/CommonParser.h"
#include "sqlparse/grammar/SqlGrammar.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QMutexLocker>

using namespace harlock;

// Each text is converted to 8-bit SQL and parsed by the one shared parser, whose lock is held
// until return. Parse exceptions are swallowed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = SqlTo8Bit(fuzz::Text(data, size));
    QMutexLocker lock(&SharedSqlParserLock());
    try {
        SharedSqlParser().Parse(text);
    } catch (const std::exception&) {
    }
    return 0;
}
