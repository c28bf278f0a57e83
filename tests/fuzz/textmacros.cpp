// The settings' text macros ("<~XX~>") over any text: decoding what was encoded gives the
// text back in double quotes.
#include "settings/SettingsRoutines.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    ReplaceTextMacros(bytes);
    ReplaceTextMacros(fuzz::Text(data, size));
    const QByteArray encoded = EncodeTextMacros(bytes);
    if (ReplaceTextMacros(encoded) != '"' + bytes + '"')
        std::abort();
    return 0;
}
