// Access files and the reader process's frames, in-process: the input is read as an
// Access file by harlock-mdbread's read loop (tables, then the columns and rows of each),
// every frame it writes goes through the frame reader in pieces and must come back as
// written; the input itself is also fed to the frame reader as a stream of frames.
// libmdb faults found here become cases that the child-process path must survive.
#include "importkit/mdbread/MdbReadLoop.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace harlock;
using namespace harlock::mdbframes;

namespace {

constexpr size_t kMaxTables = 4;

bool Same(const TFrame& a, const TFrame& b)
{
    if (a.Kind != b.Kind || a.Cells.size() != b.Cells.size())
        return false;
    for (size_t i = 0; i < a.Cells.size(); ++i)
        if (a.Cells[i].Flag != b.Cells[i].Flag || a.Cells[i].Bytes != b.Cells[i].Bytes)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input as a frame stream, fed in pieces of growing size.
    {
        TFrameReader reader;
        TFrame frame;
        size_t at = 0;
        for (size_t piece = 1; at < size; piece = piece * 2 + 1) {
            const size_t n = std::min(piece, size - at);
            reader.Feed(reinterpret_cast<const char*>(data) + at, n);
            at += n;
            while (reader.Next(frame) > 0) {
            }
        }
    }
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.mdb"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(fuzz::Bytes(data, size));
    }
    const std::string file = path.toStdString();
    TFrameReader echo;
    std::vector<std::string> tables;
    auto onFrame = [&](const TFrame& frame) {
        const std::string bytes = EncodeFrame(frame);
        echo.Feed(bytes.data(), bytes.size());
        TFrame back;
        if (echo.Next(back) != 1 || !Same(back, frame))
            __builtin_trap();
        if (frame.Kind == fkTable && !frame.Cells.empty() && tables.size() < kMaxTables)
            tables.push_back(frame.Cells.front().Bytes);
    };
    mdbread::MdbReadRun({"tables", file}, onFrame);
    for (const std::string& table : tables)
        mdbread::MdbReadRun({"rows", file, table}, onFrame);
    if (!tables.empty())
        mdbread::MdbReadRun({"query-rows", file, "select * from " + tables.front()}, onFrame);
    return 0;
}
