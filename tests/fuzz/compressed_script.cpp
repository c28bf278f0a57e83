// Restoring a compressed script: the input is the first volume, or, split at a NUL,
// the first and a second volume.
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
    QByteArray a, b;
    fuzz::Split(data, size, a, b);
    write(first, a);
    QFile::remove(second);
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
