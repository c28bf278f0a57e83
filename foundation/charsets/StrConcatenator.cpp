/*
 * Builds text in one owned buffer whose capacity runs ahead of its length. Both the character and
 * the block form of Add go through SetLength, which enlarges the buffer before the new characters
 * are written at the old end.
 */
#include "foundation/charsets/StrConcatenator.h"

#include "foundation/util/SysErrors.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace harlock {

namespace {

int64_t roundUpToPowerOfTwo(int64_t n)
{
    if (n <= 0)
        return 0;
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

TStrConcatenator::TStrConcatenator(int32_t capacity)
{
    Reallocate(int32_t(std::min<int64_t>(roundUpToPowerOfTwo(capacity), INT32_MAX)));
}

void TStrConcatenator::Reallocate(int32_t capacity)
{
    // The new buffer is allocated before any field changes, so a failed allocation leaves the text
    // intact. Callers never pass a capacity below FLength.
    std::unique_ptr<QChar[]> buffer(capacity > 0 ? new QChar[capacity] : nullptr);
    if (FLength > 0)
        std::memcpy(static_cast<void*>(buffer.get()), FBuffer.get(), sizeof(QChar) * FLength);
    FBuffer = std::move(buffer);
    FCapacity = capacity;
}

void TStrConcatenator::SetLength(int32_t length)
{
    if (length < 0)
        throw ERangeError(
            QStringLiteral("Parameter %1 cannot be a negative value").arg(QStringLiteral("Value")));
    if (length > FCapacity) {
        // Doubling keeps repeated appends cheap; a larger jump goes to the next power of two. From
        // 256, length 257 gives 512 and length 1000 gives 1024.
        int64_t capacity = int64_t(FCapacity) * 2;
        if (capacity < length)
            capacity = roundUpToPowerOfTwo(length);
        const int32_t old = FLength;
        try {
            Reallocate(int32_t(std::min<int64_t>(capacity, INT32_MAX)));
        } catch (const std::bad_alloc&) {
            FLength = old;
            throw;
        }
    }
    FLength = length;
}

void TStrConcatenator::SetCapacity(int32_t capacity)
{
    if (capacity < FLength)
        throw ERangeError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
    if (capacity != FCapacity)
        Reallocate(capacity);
}

void TStrConcatenator::Add(QChar c)
{
    SetLength(FLength + 1);
    FBuffer[FLength - 1] = c;
}

void TStrConcatenator::Add(const QString& text)
{
    if (!text.isEmpty())
        Add(text.constData(), int32_t(text.size()));
}

void TStrConcatenator::Add(const QChar* text, int32_t count)
{
    if (count <= 0)
        return;
    // Kept because SetLength moves FLength past the new characters.
    const int32_t at = FLength;
    SetLength(FLength + count);
    std::memcpy(static_cast<void*>(FBuffer.get() + at), text, sizeof(QChar) * count);
}

} // namespace harlock
