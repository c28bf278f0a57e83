// Restoring a compressed script: the input is the first volume, or, split at a NUL,
// the first and a second volume. An input that starts with "Z" is instead text that
// the writer compresses into volumes of a size its second byte picks, restored under a
// text limit its third byte picks.
#include "foundation/util/CommonClasses.h"
#include "foundation/util/CompressedFileStream.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace harlock;

namespace {

void write(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("s.ZSQL"));
    const QString second = CompressedVolumeName(first, 1);
    const QString output = dir.filePath(QStringLiteral("s.sql"));
    // Volumes an earlier input left would continue this input's set.
    for (int n = 1; QFile::exists(CompressedVolumeName(first, n)); ++n)
        QFile::remove(CompressedVolumeName(first, n));
    if (size >= 3 && data[0] == 'Z') {
        const QByteArray text = fuzz::Bytes(data + 3, size - 3);
        {
            TCompressedFileStream stream(first, data[1] % 4, 16 + 8 * data[1], nullptr);
            for (qsizetype at = 0; at < text.size(); at += 37)
                stream.write(text.mid(at, 37));
        }
        TDecompressor reader(first, nullptr, output, {});
        reader.MaxTextSize = int64_t(data[2]) * 13;
        bool refused = false;
        try {
            reader.Decompress();
        } catch (const ECompressedFileError&) {
            refused = true;
        }
        // The text comes back whole, or is refused for its size and leaves nothing.
        QFile restored(output);
        if (refused ? (text.size() <= reader.MaxTextSize || restored.exists())
                    : (!restored.open(QIODevice::ReadOnly) || restored.readAll() != text))
            __builtin_trap();
        restored.close();
        QFile::remove(output);
        return 0;
    }
    QByteArray a, b;
    fuzz::Split(data, size, a, b);
    write(first, a);
    if (!b.isEmpty())
        write(second, b);
    TDecompressor reader(first, nullptr, output, {});
    reader.MaxTextSize = 16 << 20;
    try {
        reader.Decompress();
    } catch (const std::exception&) {
        if (QFile::exists(output))
            __builtin_trap(); // a refused text leaves nothing behind
    }
    QFile::remove(output);
    return 0;
}
