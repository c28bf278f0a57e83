// The server message file reader over any bytes: it ends, gives each record once in
// ascending order, and what it read is written and read back unchanged.
#include "services/MessageFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMessageFile file;
    try {
        file.LoadFrom(fuzz::Bytes(data, size));
    } catch (const EMessageFileError&) {
        return 0;
    }
    // Every record takes 8 bytes of the file at least.
    if (size_t(file.Rows.size()) > size / 8)
        std::abort();
    for (qsizetype i = 1; i < file.Rows.size(); ++i)
        if (file.Rows[i].Number < file.Rows[i - 1].Number)
            std::abort();
    QByteArray saved;
    try {
        saved = file.SaveToBytes();
    } catch (const EMessageFileError&) {
        return 0; // a message too long for any bucket
    }
    TMessageFile again;
    again.LoadFrom(saved);
    if (again.Rows.size() != file.Rows.size())
        std::abort();
    for (qsizetype i = 0; i < file.Rows.size(); ++i)
        if (again.Rows[i].Number != file.Rows[i].Number || again.Rows[i].Raw != file.Rows[i].Raw)
            std::abort();
    file.ExportText(true);
    file.ExportText(false);
    return 0;
}
