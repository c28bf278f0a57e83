#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace harlock {

// A growing wide-string builder.
class TStrConcatenator {
public:
    TStrConcatenator() : TStrConcatenator(256) {}
    explicit TStrConcatenator(int32_t capacity);

    void Add(QChar c);
    void Add(const QString& text);
    void Add(const QChar* text, int32_t count);
    QString GetText() const { return QString(FBuffer.get(), FLength); }

    int32_t Length() const { return FLength; }
    // Raises ERangeError for a negative length; grows the buffer as needed.
    void SetLength(int32_t length);
    int32_t Capacity() const { return FCapacity; }
    // Raises ERangeError for a capacity below the length.
    void SetCapacity(int32_t capacity);

private:
    void Reallocate(int32_t capacity);

    std::unique_ptr<QChar[]> FBuffer;
    int32_t FLength = 0;
    int32_t FCapacity = 0;
};

} // namespace harlock
