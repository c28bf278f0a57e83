// Office packages: the input is read as a ZIP held in memory, checked, and every part
// that passes is read to its end; the entry names also feed the target resolution.
#include "importkit/readers/Sorrel3ZipMcpt.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Parts of the fuzz inputs are small; a larger declared total is refused early.
    TPackageLimits::SetMaxDeclaredTotalForTest(quint64(1) << 20);
    qint64 total = 0;
    try {
        const TPackage package(fuzz::Bytes(data, size), QStringLiteral("fuzz.xlsx"));
        char buffer[4096];
        for (const TPackageEntry& entry : package.Entries()) {
            total += TPackage::ResolveTarget(QStringLiteral("xl/workbook.xml"), entry.Name).size();
            if (entry.Directory)
                continue;
            try {
                auto part = package.Open(entry);
                for (qint64 n; (n = part->Read(buffer, sizeof buffer)) > 0;)
                    total += n;
            } catch (const EDocumentFileError&) {
            }
        }
    } catch (const EDocumentFileError&) {
    }
    return total < 0;
}
