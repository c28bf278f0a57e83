// The plug-in loader's checks of a file before it is handed to the loader, over any
// bytes: they end, read only inside the image, and pass no image whose headers, segments
// or sections reach past its end.
#include "platform/PluginLibrary.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto readAt = [&](uint64_t offset, void* to, size_t count) {
        if (offset > size || count > size - offset)
            std::abort(); // a read outside the image: the check trusted a header
        std::memcpy(to, data + offset, count);
        return true;
    };
    const QString whole = TPluginLibrary::CheckImage(size, readAt);
    // The same image cut short by one byte or more is no complete object either, unless
    // nothing the headers describe reached the cut.
    if (whole.isEmpty() && size > 0) {
        const uint64_t cut = size - 1 - (size > 1 ? data[size - 1] % (size - 1) : 0);
        TPluginLibrary::CheckImage(cut, [&](uint64_t offset, void* to, size_t count) {
            if (offset > cut || count > cut - offset)
                std::abort();
            std::memcpy(to, data + offset, count);
            return true;
        });
    }
    return 0;
}
