// Byte strings that once overran the decoders or hung the detection.
#include "foundation/charsets/EncoderStream.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

namespace harlock {
namespace {

constexpr char16_t kGuard = 0xBEEF;

// Reads the whole stream count units at a time into a buffer with guard units
// behind the count; answers the text, and fails when a guard was written.
QString readInSteps(TEncoderStream& stream, int64_t count)
{
    QString text;
    std::vector<char16_t> buffer(size_t(count) + 8, kGuard);
    for (int round = 0; round < 100000; ++round) {
        std::fill(buffer.begin(), buffer.end(), kGuard);
        const int64_t n = stream.Read(reinterpret_cast<QChar*>(buffer.data()), count);
        for (size_t i = size_t(count); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], kGuard) << "unit " << i << " written by a read of " << count;
        if (n <= 0)
            break;
        EXPECT_LE(n, count);
        text.append(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(n));
    }
    return text;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

TEST(CharsetsHostile, Utf8SequencesCutByTheReadLimit)
{
    const QByteArray cases[] = {
        bytes({0x41, 0xF0, 0x90, 0x41, 0x42}), // a 4-byte lead whose sequence breaks
        bytes({0xF0, 0x90, 0x41, 0x42, 0x43}),
        bytes({0x41, 0xE2, 0x82, 0x41}),
        bytes({0x41, 0xF0, 0x9F, 0x98, 0x80, 0x42}), // a surrogate pair
        bytes({0xE0, 0x80, 0x80, 0x41}),             // overlong
        bytes({0xED, 0xA0, 0x80, 0x41}),             // an encoded surrogate
        bytes({0xF4, 0x90, 0x80, 0x80}),             // past U+10FFFF
        bytes({0x80, 0xBF, 0xC0, 0xC1, 0xF5, 0xFF}),
        bytes({0x41, 0xF0, 0x90, 0x80}), // incomplete at the end
        bytes({0xC3}),
    };
    for (const QByteArray& input : cases) {
        int tail = 0;
        const QString expected = DecodeTextEx(input, ctUtf8, false, tail);
        for (int64_t count = 1; count <= 6; ++count) {
            auto stream = TEncoderStream::CreateFromString(input, ctUtf8);
            EXPECT_EQ(readInSteps(*stream, count), expected)
                << input.toHex(' ').constData() << " read by " << count;
        }
    }
}

TEST(CharsetsHostile, Utf8BrokenSequenceAtTheBeaconBoundary)
{
    // The beacon interval cuts the read limit to one unit at character 102,399.
    QByteArray input(102399, 'a');
    input += bytes({0xF0, 0x90, 0x41, 0x42});
    input += QByteArray(10, 'b');
    auto stream = TEncoderStream::CreateFromString(input, ctUtf8);
    QString text;
    stream->ReadText(0, text);
    EXPECT_EQ(text, DecodeText(input, ctUtf8));
    EXPECT_EQ(stream->Size(), text.size());
}

TEST(CharsetsHostile, IconvInvalidBytesNeedRoomToo)
{
    const TCharsetType types[] = {ctGBK, ctGB18030, ctGB2312, ctBig5, ctSJIS_0208, ctEUC,
                                  ctKSC5601};
    const QByteArray cases[] = {QByteArray("A\xFF"), QByteArray("\xFF\xFF\xFF"),
                                QByteArray("AB\xFF" "C\xFF")};
    for (TCharsetType type : types)
        for (const QByteArray& input : cases) {
            const QString expected = DecodeText(input, type);
            for (int64_t count = 1; count <= 3; ++count) {
                auto stream = TEncoderStream::CreateFromString(input, type);
                EXPECT_EQ(readInSteps(*stream, count), expected)
                    << int(type) << " " << input.toHex(' ').constData() << " by " << count;
            }
        }
    // A script of blanks and invalid bytes read whole, as the splitter does.
    QByteArray script(102400, ' ');
    script += QByteArray(200, '\xFF');
    for (TCharsetType type : types) {
        auto stream = TEncoderStream::CreateFromString(script, type);
        QString text;
        stream->ReadText(0, text);
        EXPECT_EQ(text, DecodeText(script, type)) << int(type);
    }
}

TEST(CharsetsHostile, DetectionEndsWithChunksBelowFourBytes)
{
    const QByteArray texts[] = {QStringLiteral("Gr\u00FC\u00DFe \u20AC \U0001F600 end").toUtf8(),
                                QByteArray("\xF0\x9F\x98\x80"), QByteArray("abc\xE2\x82\xAC")};
    for (const QByteArray& text : texts)
        for (int chunk : {-1, 0, 1, 2, 3, 4, 5}) {
            QBuffer buffer;
            buffer.setData(text);
            buffer.open(QIODevice::ReadOnly);
            TCharsetAutoDetector detector;
            detector.ChunkSize = chunk;
            TCharsetType type = ctUndefined;
            EXPECT_TRUE(detector.Detect(&buffer, type)) << chunk;
            EXPECT_EQ(type, ctUtf8) << text.toHex(' ').constData() << " chunk " << chunk;
        }
}

} // namespace
} // namespace harlock
