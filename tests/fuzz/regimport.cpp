// The registry export text importer, into a registry store of its own.
#include "foundation/util/TolvCommonFunx.h"
#include "platform/Registry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static TRegistry registry(dir.filePath(QStringLiteral("fuzz.sqlite")));
    try {
        ImportRegText(fuzz::Bytes(data, size), &registry);
    } catch (const std::exception&) {
    }
    return 0;
}
