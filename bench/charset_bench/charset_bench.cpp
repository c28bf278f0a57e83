// Decoding and encoding speed of the encoder stream against a plain iconv loop.
//   charset_bench <scratch folder> [megabytes, default 100]
// Writes a UTF-8 and a WIN1251 file of that size into the folder, then prints one line
// per figure: "<set> <operation> <encoder|iconv> <MB/s>".
#include "foundation/charsets/EncoderStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <iconv.h>

using namespace harlock;

namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock itself, so the call marks the end of the measured span; as an argument of printf
// it runs before the output. 104,857,600 bytes in 0.5 s give 200.
double megabytesPerSecond(int64_t bytes, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return bytes / 1048576.0 / seconds;
}

// The UTF-8 sample mixes characters of one, two and three bytes; in the WIN1251 sample each
// character takes one byte.
QString sampleText(TCharsetType type)
{
    if (type == ctCp1251)
        return QStringLiteral(u"Съешь же ещё этих мягких французских булок, да выпей чаю. "
                              u"SELECT * FROM RDB$RELATIONS;\n");
    return QStringLiteral(u"SELECT name, 'Größe €' FROM t WHERE x = 'Привет 中文';\n"
                          u"-- plain ascii comment line of a script\n");
}

// Converts a file block by block and drops the result, as out is overwritten each round. 4 MiB of
// output is enough for a 1 MiB block, since the conversions asked for here at most double the
// size.
int64_t iconvLoop(const QString& path, const char* to, const char* from)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    iconv_t cd = iconv_open(to, from);
    std::vector<char> out(4 << 20);
    int64_t total = 0;
    QByteArray carry;
    for (;;) {
        QByteArray block = file.read(1 << 20);
        if (block.isEmpty())
            break;
        total += block.size();
        block.prepend(carry);
        char* in = block.data();
        size_t inLeft = block.size();
        char* o = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &o, &outLeft);
        // A character cut at the block's end stays unread, and its bytes go in front of the next
        // block: of a three-byte character split after its first byte, one byte is carried.
        carry = QByteArray(in, qsizetype(inLeft));
    }
    iconv_close(cd);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: charset_bench <scratch folder> [megabytes]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int64_t megabytes = argc > 2 ? atoll(argv[2]) : 100;
    const int64_t size = megabytes << 20;

    struct Set {
        const char* name;
        TCharsetType type;
        const char* iconvName;
    } sets[] = {{"UTF8", ctUtf8, "UTF-8"}, {"WIN1251", ctCp1251, "CP1251"}};
    for (const Set& set : sets) {
        const QString path = folder.filePath(QStringLiteral("charset_bench_%1.txt").arg(set.name));
        {
            const QByteArray line = EncodeText(sampleText(set.type), set.type);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Whole lines repeated to just over 1 MiB, so the file ends somewhat above the asked
            // size: a 100-byte line would make blocks of 1,048,600 bytes. The rates therefore use
            // the size read back after the file is closed.
            const QByteArray block = line.repeated(qsizetype((1 << 20) / line.size() + 1));
            for (int64_t written = 0; written < size; written += block.size())
                file.write(block);
        }
        const int64_t bytes = QFileInfo(path).size();

        // Decode through the encoder stream, 1M characters at a time.
        QString text;
        // Neither set yields more UTF-16 units than it has bytes, so this room spares the timed
        // loop from reallocating.
        text.reserve(qsizetype(bytes));
        auto start = Clock::now();
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            TEncoderStream stream(&file, nullptr, set.type);
            QString part;
            while (stream.ReadText(1 << 20, part) > 0)
                text += part;
        }
        printf("%s decode encoder %.1f\n", set.name, megabytesPerSecond(bytes, start));
        fflush(stdout);

        start = Clock::now();
        iconvLoop(path, "UTF-16LE", set.iconvName);
        printf("%s decode iconv %.1f\n", set.name, megabytesPerSecond(bytes, start));
        fflush(stdout);

        // Encode the text back in 1M-character pieces.
        start = Clock::now();
        int64_t encoded = 0;
        QByteArray out;
        for (qsizetype at = 0; at < text.size(); at += 1 << 20) {
            out.clear();
            // The sample texts hold no surrogate pairs, so a piece may end after any unit without
            // splitting a character.
            const qsizetype n = std::min<qsizetype>(1 << 20, text.size() - at);
            EncodeTextTo(reinterpret_cast<const char16_t*>(text.constData()) + at, n, set.type,
                         out);
            encoded += out.size();
        }
        printf("%s encode encoder %.1f\n", set.name, megabytesPerSecond(encoded, start));
        fflush(stdout);

        const QString wide = folder.filePath(QStringLiteral("charset_bench_%1.u16").arg(set.name));
        {
            QFile file(wide);
            file.open(QIODevice::WriteOnly);
            // Raw QString memory in host byte order with no byte order mark, which is UTF-16LE on
            // a little-endian machine.
            file.write(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
        }
        text = QString();
        start = Clock::now();
        iconvLoop(wide, set.iconvName, "UTF-16LE");
        // Divides by the encoded bytes and not the .u16 size, so both encoding figures count the
        // same output. This run reads its text from a file, where the encoder took it from memory.
        printf("%s encode iconv %.1f\n", set.name, megabytesPerSecond(encoded, start));
        fflush(stdout);
        QFile::remove(path);
        QFile::remove(wide);
    }
    return 0;
}
