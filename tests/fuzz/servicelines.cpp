// The service-output line splitter over any text cut into pieces: the lines do not depend
// on where the pieces are cut. The input's first byte sets the piece length.
#include "ibmodel/services/IFServices.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace harlock;

namespace {

QStringList Split(const QString& text, qsizetype piece)
{
    QStringList lines;
    TLineAssembler assembler;
    assembler.OnLine = [&](const QString& line) { lines << line; };
    for (qsizetype at = 0; at < text.size(); at += piece)
        assembler.Add(text.mid(at, piece));
    assembler.Flush();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qsizetype piece = size ? 1 + data[0] % 16 : 1;
    const QString text = fuzz::Text(data, size);
    if (Split(text, piece) != Split(text, qMax<qsizetype>(1, text.size())))
        std::abort();
    return 0;
}
