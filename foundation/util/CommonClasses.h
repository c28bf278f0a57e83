#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace harlock {

// The header of the volume being read, and the names of a decompression.
struct TCompressedFileHeader {
    uint8_t Bytes[9] = {};
    int64_t Counter = 0;
    QString SourceName;
    QString OutputName;
};

// Restores the text of a compressed script (all its volumes) into a plain file.
class TDecompressor {
public:
    // terminated answers whether the worker running the decompression was stopped.
    TDecompressor(const QString& fileName, std::function<bool()> terminated,
                  const QString& outputFileName, const TCompressedFileHeader& header);

    // Writes the text to the output file (a new temporary file when none was
    // given) and answers its name.
    QString Decompress();

    // sender, first volume's name, size of the volume being read, position in it (-1 at its start).
    std::function<void(TDecompressor* sender, const QString& fileName, int64_t volumeSize,
                       int64_t position)>
        OnProgress;

    const TCompressedFileHeader& HeaderRecord() const { return FHeaderRecord; }

private:
    bool Terminated() const { return FOwner && FOwner(); }
    // The highest volume number after the first that exists, or 0.
    int32_t LastVolumeNumber() const;

    QString FFileName;
    TCompressedFileHeader FHeaderRecord;
    int64_t FVolumeSize = 0;
    QString FOutputFileName;
    std::function<bool()> FOwner;
};

} // namespace harlock
