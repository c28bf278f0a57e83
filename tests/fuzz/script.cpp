// The script splitter and statement classifier over a whole script.
#include "sqlparse/script/IBParser.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool directives = size > 0 && (data[0] & 1);
    {
        TIBParser parser;
        parser.ClientDirectives = directives;
        parser.ParseText(fuzz::Text(data, size), nullptr);
        QString text;
        for (int64_t i = 0; i < parser.GetStatementCount(); ++i)
            parser.GetStatementText(i, text);
    }
    {
        // The same bytes as a file, read through the encoder stream.
        QBuffer buffer;
        buffer.setData(fuzz::Bytes(data, size));
        buffer.open(QIODevice::ReadOnly);
        TIBParser parser;
        parser.ClientDirectives = directives;
        parser.ParseStream(&buffer, nullptr);
        QString text;
        for (int64_t i = parser.GetStatementCount() - 1; i >= 0; --i)
            parser.GetStatementText(i, text);
    }
    return 0;
}
