#pragma once

#include "platform/db/DBTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace harlock {

// How a field's value is kept in a record image.
enum class TStorageKind : uint8_t {
    Int,     // 64-bit integer (integers, boolean)
    Float,   // double (float, currency)
    Stamp,   // TSQLTimeStamp (date, time, date-time, timestamp)
    Bytes,   // byte string (text as UTF-8, BLOBs, decimals as text)
    Variant, // a QVariant serialised with QDataStream (arrays, variants)
};

// The shape of a record image: a 4-byte size, one null bit per field, one 8-byte
// slot per field (a value, or offset and length into the variable part), then the
// variable part. A stored image keeps a large byte value (kSharedBytesMin and up) as a
// QByteArray in its variable part, so that readers share it instead of copying it: its
// slot length has kSharedFlag set, and a trailer lists where those QByteArrays are (the
// size's kSharedFlag says there is one).
class TRecordLayout {
public:
    void Reset(std::vector<TStorageKind> kinds);
    int Count() const { return int(FKinds.size()); }
    TStorageKind Kind(int i) const { return FKinds[size_t(i)]; }
    uint32_t SlotOffset(int i) const { return FSlotsOffset + 8u * uint32_t(i); }
    uint32_t FixedSize() const { return FFixedSize; }

private:
    std::vector<TStorageKind> FKinds;
    uint32_t FSlotsOffset = 8;
    uint32_t FFixedSize = 8;
};

inline constexpr uint32_t kSharedFlag = 0x80000000u;
inline constexpr qsizetype kSharedBytesMin = 64 * 1024;

// Read access to one record image (stored or being edited).
class TRecordView {
public:
    TRecordView() = default;
    TRecordView(const TRecordLayout* layout, const uint8_t* fixed, const uint8_t* var)
        : FLayout(layout), FFixed(fixed), FVar(var)
    {
    }
    bool IsValid() const { return FFixed != nullptr; }
    bool IsNull(int i) const { return !FFixed || (FFixed[4 + i / 8] & (1u << (i % 8))) != 0; }
    int64_t Int(int i) const { return load<int64_t>(i); }
    double Float(int i) const { return load<double>(i); }
    TSQLTimeStamp Stamp(int i) const
    {
        TSQLTimeStamp t;
        std::memcpy(&t.Date, FFixed + FLayout->SlotOffset(i), 4);
        std::memcpy(&t.Time, FFixed + FLayout->SlotOffset(i) + 4, 4);
        return t;
    }
    QByteArrayView Bytes(int i) const
    {
        if (const QByteArray* shared = SharedBytes(i))
            return QByteArrayView(*shared);
        uint32_t off = 0, len = 0;
        std::memcpy(&off, FFixed + FLayout->SlotOffset(i), 4);
        std::memcpy(&len, FFixed + FLayout->SlotOffset(i) + 4, 4);
        return QByteArrayView(reinterpret_cast<const char*>(FVar + off), qsizetype(len));
    }
    // The value of a variable field kept as a shared QByteArray, or nullptr.
    const QByteArray* SharedBytes(int i) const
    {
        uint32_t off = 0, len = 0;
        std::memcpy(&off, FFixed + FLayout->SlotOffset(i), 4);
        std::memcpy(&len, FFixed + FLayout->SlotOffset(i) + 4, 4);
        if (!(len & kSharedFlag))
            return nullptr;
        return std::launder(reinterpret_cast<const QByteArray*>(FVar + off));
    }
    QVariant Variant(int i) const;
    // Whether field i holds the same value in both views.
    static bool SameValue(const TRecordView& a, const TRecordView& b, int i);
    const TRecordLayout* Layout() const { return FLayout; }

private:
    template <typename T> T load(int i) const
    {
        T v;
        std::memcpy(&v, FFixed + FLayout->SlotOffset(i), sizeof v);
        return v;
    }
    const TRecordLayout* FLayout = nullptr;
    const uint8_t* FFixed = nullptr;
    const uint8_t* FVar = nullptr;
};

// A stored record image: one heap block, movable, not copyable.
class TRecordImage {
public:
    TRecordImage() = default;
    TRecordImage(TRecordImage&& o) noexcept : FData(o.FData) { o.FData = nullptr; }
    TRecordImage& operator=(TRecordImage&& o) noexcept
    {
        if (this != &o) {
            Release();
            FData = o.FData;
            o.FData = nullptr;
        }
        return *this;
    }
    ~TRecordImage() { Release(); }
    TRecordImage(const TRecordImage&) = delete;
    TRecordImage& operator=(const TRecordImage&) = delete;

    bool IsEmpty() const { return FData == nullptr; }
    uint32_t Size() const
    {
        uint32_t s = 0;
        if (FData)
            std::memcpy(&s, FData, 4);
        return s & ~kSharedFlag;
    }
    TRecordView View(const TRecordLayout& layout) const
    {
        return FData ? TRecordView(&layout, FData, FData + layout.FixedSize()) : TRecordView();
    }
    TRecordImage Clone() const;

private:
    friend class TRecordBuilder;
    // Frees the block, and first the shared values it holds.
    void Release() noexcept;
    uint8_t* FData = nullptr;
};

// Builds or edits a record image field by field.
class TRecordBuilder {
public:
    explicit TRecordBuilder(const TRecordLayout* layout = nullptr) : FLayout(layout) {}
    void SetLayout(const TRecordLayout* layout) { FLayout = layout; }
    // All fields NULL.
    void Clear();
    // Starts from a stored image.
    void Load(const TRecordView& view);

    void SetNull(int i);
    void SetInt(int i, int64_t v) { store(i, v); }
    void SetFloat(int i, double v) { store(i, v); }
    void SetStamp(int i, const TSQLTimeStamp& t);
    void SetBytes(int i, const char* data, qsizetype len);
    void SetBytes(int i, QByteArrayView data) { SetBytes(i, data.data(), data.size()); }
    void SetVariant(int i, const QVariant& value);

    TRecordView View() const
    {
        return TRecordView(FLayout, FFixed.data(), reinterpret_cast<const uint8_t*>(FVar.data()));
    }
    // A compact image of the current values.
    TRecordImage Finish() const;

private:
    TRecordImage FinishShared() const;
    template <typename T> void store(int i, T v)
    {
        std::memcpy(FFixed.data() + FLayout->SlotOffset(i), &v, sizeof v);
        FFixed[size_t(4 + i / 8)] &= uint8_t(~(1u << (i % 8)));
    }
    const TRecordLayout* FLayout = nullptr;
    std::vector<uint8_t> FFixed;
    std::vector<char> FVar;
    size_t FVarLive = 0;
};

} // namespace harlock
