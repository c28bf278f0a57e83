#include "foundation/charsets/EncoderStream.h"

#include "platform/Thread.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// A text of count UTF-16 units mixing 1-, 2-, 3- and 4-byte UTF-8 characters.
QString mixedText(qsizetype count)
{
    static const char16_t pieces[][3] = {{u'a'},   {u'Z'},   {u'\n'},          {0x00E9}, {0x0416},
                                         {0x20AC}, {0x4E2D}, {0xD83D, 0xDE00}, {u' '}};
    QString text;
    text.reserve(count + 2);
    QRandomGenerator random(42);
    while (text.size() < count) {
        const auto& piece = pieces[random.bounded(int(std::size(pieces)))];
        text.append(QChar(piece[0]));
        if (piece[1])
            text.append(QChar(piece[1]));
    }
    text.truncate(count);
    if (text.back().isHighSurrogate())
        text.back() = QLatin1Char('x');
    return text;
}

std::unique_ptr<QTemporaryFile> fileWith(const QByteArray& bytes)
{
    auto file = std::make_unique<QTemporaryFile>();
    EXPECT_TRUE(file->open());
    file->write(bytes);
    file->flush();
    file->seek(0);
    return file;
}

QString readAllIn(TEncoderStream& stream, int64_t piece)
{
    QString all;
    QString part;
    while (stream.ReadText(piece, part) > 0)
        all += part;
    return all;
}

TEST(EncoderStream, LargeUtf8FileSeeksEqualSequentialRead)
{
    const QString text = mixedText(1000000);
    auto file = fileWith("\xEF\xBB\xBF" + text.toUtf8());
    TEncoderStream stream(file.get(), nullptr, ctUtf8);
    EXPECT_EQ(stream.TextStart(), 3);

    // Sequential reads in odd pieces, then the size and the beacons it left.
    EXPECT_EQ(readAllIn(stream, 77777), text);
    EXPECT_TRUE(stream.IsAtEnd());
    EXPECT_EQ(stream.Size(), text.size());
    EXPECT_EQ(stream.Beacons().size(), size_t(text.size() / TEncoderStream::BeaconInterval + 1));

    struct Hop {
        int64_t position;
        int64_t count;
    } hops[] = {{250000, 5000}, {0, 10},      {102399, 3},      {102400, 102401},
                {999990, 100},  {512000, 1},  {250000, 250000}, {17, 204800},
                {999999, 1},    {1000000, 5}, {333333, 0}};
    for (const Hop& hop : hops) {
        QString part;
        const int64_t read = stream.ReadTextAt(hop.count, part, hop.position);
        const QString expected =
            text.mid(hop.position, hop.count ? hop.count : text.size() - hop.position);
        EXPECT_EQ(read, expected.size()) << hop.position;
        EXPECT_TRUE(part == expected) << hop.position;
        EXPECT_EQ(stream.Position(), hop.position + read);
    }

    // Into the middle of a surrogate pair: the low half comes first.
    const qsizetype pair = text.indexOf(QChar(0xDE00), 600000);
    ASSERT_GT(pair, 0);
    QString part;
    stream.ReadTextAt(3, part, pair);
    EXPECT_EQ(part, text.mid(pair, 3));
    stream.ReadTextAt(1, part, pair - 1);
    EXPECT_EQ(part, text.mid(pair - 1, 1));
    stream.ReadText(2, part);
    EXPECT_EQ(part, text.mid(pair, 2));

    // A fresh stream that seeks before it ever read sequentially.
    TEncoderStream fresh(file.get(), nullptr, ctUtf8);
    EXPECT_EQ(fresh.Seek(250000, 0), 250000);
    fresh.ReadText(1000, part);
    EXPECT_EQ(part, text.mid(250000, 1000));
    EXPECT_EQ(fresh.Seek(-500, 1), 250500);
    EXPECT_EQ(fresh.Seek(10, 2), text.size() - 10);
    fresh.ReadText(0, part);
    EXPECT_EQ(part, text.right(10));
    EXPECT_EQ(fresh.Seek(5, 0), 5);
    EXPECT_EQ(fresh.Seek(-50, 1), 0);
}

TEST(EncoderStream, SourceMovedByOthersIsPutBack)
{
    const QString text = mixedText(300000);
    auto file = fileWith(text.toUtf8());
    TEncoderStream stream(file.get(), nullptr, ctUtf8);
    QString part;
    stream.ReadText(1000, part);
    file->seek(7);
    file->read(100);
    stream.ReadText(1000, part);
    EXPECT_EQ(part, text.mid(1000, 1000));
    file->seek(0);
    stream.Seek(10, 1);
    stream.ReadText(10, part);
    EXPECT_EQ(part, text.mid(2010, 10));
}

TEST(EncoderStream, EncodingsReadAndSeek)
{
    const QString cyrillic =
        QString(QStringLiteral(u"Съешь же ещё этих мягких булок. ")).repeated(20000);
    const QString chinese = QString(QStringLiteral(u"中文測試 abc ")).repeated(60000);
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : cyrillic)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));

    struct Case {
        const char* name;
        TCharsetType type;
        QByteArray bytes;
        QString text;
        int textStart;
    } cases[] = {
        {"cp1251", ctCp1251, EncodeText(cyrillic, ctCp1251), cyrillic, 0},
        {"koi8r", ctKoi8r, EncodeText(cyrillic, ctKoi8r), cyrillic, 0},
        {"utf16 le", ctUnicode, "\xFF\xFE" + EncodeText(cyrillic, ctUnicode), cyrillic, 2},
        {"utf16 be", ctUnicode, utf16be, cyrillic, 2},
        {"utf16 bare", ctUndefined, EncodeText(cyrillic, ctUnicode), cyrillic, 0},
        {"big5", ctBig5, EncodeText(chinese, ctBig5), chinese, 0},
        {"gb18030", ctGB18030, EncodeText(chinese + QStringLiteral(u"\U00020000"), ctGB18030),
         chinese + QStringLiteral(u"\U00020000"), 0},
        {"utf32", ctUtf32, EncodeText(chinese, ctUtf32), chinese, 0},
        {"cp943", ctCp943, EncodeText(QString(QStringLiteral(u"日本語ｱ")).repeated(70000), ctCp943),
         QString(QStringLiteral(u"日本語ｱ")).repeated(70000), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = fileWith(c.bytes);
        TEncoderStream stream(file.get(), nullptr, c.type);
        EXPECT_EQ(stream.TextStart(), c.textStart);
        EXPECT_EQ(stream.Size(), c.text.size());
        QString part;
        for (int64_t at : {int64_t(0), int64_t(123457), int64_t(5), int64_t(c.text.size() - 3)}) {
            stream.ReadTextAt(1000, part, at);
            EXPECT_TRUE(part == c.text.mid(at, 1000)) << at;
        }
        stream.Seek(0, 0);
        EXPECT_TRUE(readAllIn(stream, 65536) == c.text);
        EXPECT_EQ(DecodeText(c.bytes, c.type), c.text);
    }
}

TEST(EncoderStream, CountLimitsAndStops)
{
    auto stream = TEncoderStream::CreateFromString("abc\xC3\xA9"
                                                   "def",
                                                   ctUtf8);
    QString part;
    EXPECT_EQ(stream->ReadText(2, part), 2);
    EXPECT_EQ(part, QStringLiteral("ab"));
    EXPECT_EQ(stream->ReadText(2, part), 2);
    EXPECT_EQ(part, QStringLiteral(u"cé"));
    EXPECT_FALSE(stream->IsAtEnd());
    EXPECT_EQ(stream->ReadText(10, part), 3);
    EXPECT_TRUE(stream->IsAtEnd());
    EXPECT_EQ(stream->Write("x", 1), 0);

    // A stop request ends the read.
    bool go = true;
    stream->OnCanContinue = [&go](TEncoderStream*) { return go; };
    stream->Seek(0, 0);
    go = false;
    EXPECT_EQ(stream->ReadText(3, part), 0);
    EXPECT_TRUE(stream->IsAtEnd());

    // The owner thread's termination stops a long read between blocks.
    struct Idle : TThread {
        void Execute() override {}
    } owner;
    auto file = fileWith(QByteArray(3 * TEncoderStream::BlockSize, 'y'));
    TEncoderStream owned(file.get(), &owner, ctUtf8);
    owned.OnProgress = [&owner](TEncoderStream*, int64_t position) {
        if (position >= TEncoderStream::BlockSize)
            owner.Terminate();
    };
    EXPECT_LT(owned.ReadText(3 * TEncoderStream::BlockSize, part), 3 * TEncoderStream::BlockSize);
    EXPECT_TRUE(owned.IsAtEnd());

    // Progress reports source positions.
    auto big = TEncoderStream::CreateFromString(QByteArray(1500000, 'x'), ctUtf8);
    int64_t last = 0;
    int calls = 0;
    big->OnProgress = [&](TEncoderStream*, int64_t position) {
        EXPECT_GE(position, last);
        last = position;
        ++calls;
    };
    big->ReadText(1500000, part);
    EXPECT_EQ(part.size(), 1500000);
    EXPECT_EQ(last, 1500000);
    EXPECT_GT(calls, 10);

    // An incomplete character at the end stays undecoded.
    auto cut = TEncoderStream::CreateFromString("ab\xE2\x82", ctUtf8);
    EXPECT_EQ(cut->ReadText(0, part), 2);
    EXPECT_EQ(cut->UndecodedTail(), 2);

    // Strict streams raise on bytes without a character.
    auto bad = TEncoderStream::CreateFromString("ab\x98", ctCp1251);
    bad->Strict = true;
    EXPECT_THROW(bad->ReadText(0, part), ECharsetEncodingError);
    auto lenient = TEncoderStream::CreateFromString("ab\x98", ctCp1251);
    lenient->ReadText(0, part);
    EXPECT_EQ(part, QStringLiteral("ab?"));

    TEncoderStream none(nullptr, nullptr, ctUtf8);
    EXPECT_EQ(none.ReadText(5, part), 0);
    auto base64 = TEncoderStream::CreateFromString("QUJD", ctBase64);
    EXPECT_THROW(base64->ReadText(4, part), Exception);
}

TEST(EncoderStream, OneShotDecoding)
{
    int tail = -1;
    EXPECT_EQ(DecodeTextEx("\xEF\xBB\xBF"
                           "a\xC3",
                           ctUtf8, false, tail),
              QStringLiteral("a"));
    EXPECT_EQ(tail, 1);
    EXPECT_EQ(DecodeTextEx("\x82\xA0\x82", ctCp943, false, tail), QStringLiteral(u"あ"));
    EXPECT_EQ(tail, 1);
    EXPECT_EQ(DecodeTextEx("\xA4\xA4\xA4", ctBig5, false, tail), QStringLiteral(u"中"));
    EXPECT_EQ(tail, 1);
    EXPECT_EQ(DecodeText("\xFE\xFF\x04\x16", ctUnicode), QStringLiteral(u"Ж"));
    EXPECT_EQ(DecodeText("\xCF\xF0\xE8", ctCp1251), QStringLiteral(u"При"));
    EXPECT_EQ(DecodeText("\xE9", ctLatin1), QStringLiteral(u"é"));
    EXPECT_EQ(DecodeText("\x80", ctLatin1), QStringLiteral(u"€"));    // read through code page 1252
    EXPECT_EQ(DecodeText("\xC3\xA9", ctAscii), QStringLiteral(u"é")); // the system code page
    EXPECT_EQ(DecodeText("\xFF", ctBig5), QStringLiteral("?"));
    EXPECT_THROW(DecodeText("\xFF", ctBig5, true), ECharsetEncodingError);
    EXPECT_EQ(DecodeText(QByteArray(), ctUtf8), QString());
}

TEST(EncoderStream, WholeStreamConversions)
{
    {
        QBuffer buffer;
        buffer.setData(QByteArray("\xFF\xFE\x41\x00", 4));
        buffer.open(QIODevice::ReadWrite);
        ConvertStreamFromUnicode(ctUtf8, &buffer);
        EXPECT_EQ(buffer.data(), QByteArray("\xEF\xBB\xBF"
                                            "A"));
    }
    // Characters across the chunk boundaries survive both ways.
    QString text = QString(16383, QLatin1Char('a')) + QStringLiteral(u"é") +
                   QString(8190, QLatin1Char('b')) + QStringLiteral(u"\U0001F600") +
                   QStringLiteral(u"Ж");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(text.toUtf8());
    ConvertStreamToUnicode(ctUtf8, &file);
    file.seek(0);
    const QByteArray unicode = file.readAll();
    ASSERT_TRUE(unicode.startsWith("\xFF\xFE"));
    EXPECT_EQ(
        QString(reinterpret_cast<const QChar*>(unicode.constData() + 2), (unicode.size() - 2) / 2),
        text);
    ConvertStreamFromUnicode(ctUtf8, &file);
    file.seek(0);
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF" + text.toUtf8());

    QBuffer cyr;
    cyr.setData(EncodeText(QStringLiteral(u"Привет"), ctCp1251));
    cyr.open(QIODevice::ReadWrite);
    ConvertStreamToUnicode(ctCp1251, &cyr);
    EXPECT_EQ(cyr.data(), "\xFF\xFE" + EncodeText(QStringLiteral(u"Привет"), ctUnicode));
    ConvertStreamFromUnicode(ctCp1251, &cyr);
    EXPECT_EQ(cyr.data(), EncodeText(QStringLiteral(u"Привет"), ctCp1251));
    ConvertStreamToUnicode(ctUnicode, &cyr);
    EXPECT_EQ(cyr.data(), EncodeText(QStringLiteral(u"Привет"), ctCp1251));
}

TEST(EncoderStream, DetectsEncodings)
{
    const QByteArray ascii = QByteArray("select * from rdb$database;\n").repeated(100);
    QByteArray straddleChunk = QByteArray(1023, 'a') + "\xE2\x82\xAC" + "tail";
    QByteArray straddleWindow = QByteArray(103423, 'a') + "\xF0\x9F\x98\x80" + "tail";
    QByteArray cp1251 = EncodeText(QStringLiteral(u"Привет, мир"), ctCp1251);
    QByteArray brokenUtf8 = QByteArray(500, 'a') + "\xC3\xA9" + QByteArray(600, 'b') + "\xE9z";

    struct Case {
        const char* name;
        QByteArray bytes;
        int systemCodePage;
        TCharsetType preferred;
        bool found;
        TCharsetType expected;
    } cases[] = {
        {"empty", QByteArray(), 65001, ctUndefined, true, ctUtf8},
        {"utf16 le mark", "\xFF\xFEx\0", 65001, ctUndefined, true, ctUnicode},
        {"utf16 be mark", "\xFE\xFF\0x", 65001, ctUndefined, true, ctUnicode},
        {"utf8 mark", "\xEF\xBB\xBFx", 65001, ctUndefined, true, ctUtf8},
        {"utf8 without mark", "caf\xC3\xA9", 65001, ctUndefined, true, ctUtf8},
        {"ascii, utf8 system", ascii, 65001, ctUndefined, true, ctUtf8},
        {"ascii, 1252 system", ascii, 1252, ctUndefined, true, ctLatin1},
        {"straddles a chunk", straddleChunk, 1251, ctUndefined, true, ctUtf8},
        {"straddles the window", straddleWindow, 1251, ctUndefined, true, ctUtf8},
        {"cp1251, 1251 system", cp1251, 1251, ctUndefined, true, ctCp1251},
        {"cp1251, preferred", cp1251, 65001, ctKoi8r, true, ctKoi8r},
        {"cp1251, lowest candidate", cp1251, 65001, ctUndefined, true, ctLatin1},
        {"broken utf8", brokenUtf8, 65001, ctUndefined, true, ctLatin1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSystemCodePage(c.systemCodePage);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        TCharsetType type = c.preferred;
        EXPECT_EQ(DetectStreamCharset(&buffer, type), c.found);
        EXPECT_EQ(type, c.expected) << GetCharsetTypeCaption(type).toStdString();
    }
    SetSystemCodePage(65001);
    TCharsetType type = ctKoi8r;
    EXPECT_FALSE(DetectStreamCharset(nullptr, type));
    EXPECT_EQ(type, ctKoi8r);
}

} // namespace
} // namespace harlock
