#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>

namespace harlock {

class EMappedStreamError : public Exception {
public:
    using Exception::Exception;
};

// A read-only stream over a file mapped into memory (the whole file, or its
// first 4096 bytes).
class TMappedMemoryStream {
public:
    TMappedMemoryStream(const QString& fileName, bool mapWholeFile);
    ~TMappedMemoryStream();
    TMappedMemoryStream(const TMappedMemoryStream&) = delete;
    TMappedMemoryStream& operator=(const TMappedMemoryStream&) = delete;

    int64_t Read64(void* buffer, int64_t count);
    void SetPosition64(uint64_t position);
    uint64_t Position() const { return FPosition; }
    uint64_t Size() const { return FSize; }
    // Bytes that the view holds (the whole file or its first page).
    uint64_t ViewSize() const { return FViewSize; }
    bool IsMapped() const { return FMapped; }
    bool AtEnd() const { return FAtEnd; }
    const uint8_t* View() const { return static_cast<const uint8_t*>(FView); }
    const QString& FileName() const { return FFileName; }

private:
    int FFileHandle = -1;
    void* FView = nullptr;
    uint64_t FViewSize = 0;
    uint64_t FSize = 0;
    uint64_t FPosition = 0;
    bool FMapWholeFile = true;
    bool FAtEnd = false;
    bool FMapped = false;
    QString FFileName;
};

} // namespace harlock
