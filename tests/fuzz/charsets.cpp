// The character-set decoders, the encoder stream read in steps and seeks, and the
// encoding detection. The first byte picks the type, the second the step and the
// detection's chunk size.
#include "foundation/charsets/EncoderStream.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>

#include <vector>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto type = TCharsetType(data[0] % CharsetTypeCount);
    const int step = 1 + data[1] % 7;
    const QByteArray text = fuzz::Bytes(data + 2, size - 2);
    QString whole;
    try {
        whole = DecodeText(text, type);
        DecodeText(text, type, true);
    } catch (const std::exception&) {
    }
    try {
        auto stream = TEncoderStream::CreateFromString(text, type);
        // Reads in steps into a buffer that is exactly as long as asked.
        QString read;
        for (int round = 0; round < 1 << 20; ++round) {
            std::vector<QChar> buffer(static_cast<size_t>(step));
            const int64_t n = stream->Read(buffer.data(), step);
            if (n <= 0)
                break;
            if (n > step)
                __builtin_trap();
            read.append(buffer.data(), qsizetype(n));
        }
        stream->SetPosition(step);
        QString rest;
        stream->ReadText(0, rest);
        stream->Seek(1, 2);
        stream->Size();
    } catch (const std::exception&) {
    }
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    TCharsetAutoDetector detector;
    detector.ChunkSize = data[1] % 9;
    TCharsetType detected = ctUndefined;
    detector.Detect(&buffer, detected);
    return 0;
}
