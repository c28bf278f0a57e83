// The XML serializer's reader, into an object with every kind of property.
#include "foundation/storing/XMLSerializer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTypes.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Text(data, size);
    for (bool strong : {true, false}) {
        fuzz::TFuzzObject object;
        TXMLSerializer serializer;
        serializer.StrongConformity = strong;
        try {
            serializer.Deserialize(&object, text);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
