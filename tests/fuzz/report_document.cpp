// Report documents: any bytes load or give the load error; a loaded document saves, and
// what it saves loads again and saves the same bytes.
#include "reports/engine/frxDocument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TfrxReport report;
    try {
        report.LoadFromBytes(fuzz::Bytes(data, size));
    } catch (const EfrxLoadError&) {
        return 0;
    }
    const QByteArray saved = report.SaveToBytes();
    TfrxReport again;
    again.LoadFromBytes(saved);
    if (again.SaveToBytes() != saved)
        abort();
    for (TfrxComponent* page : report.Pages())
        page->FindObject(QStringLiteral("Memo1"));
    return 0;
}
