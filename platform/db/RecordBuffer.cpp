/*
 * Packs the field values of a record into one heap block and reads them back in place. A builder
 * gathers values in a fixed part, with null bits and slots, and a variable part that grows at its
 * end; Finish copies both into an image, and views read either of them through the layout. An
 * image does not store its layout, so it can no longer be read with one that was Reset to other
 * kinds. Variable values of 64 KB and up become QByteArray objects inside the block, which is why
 * images are cloned and freed by walking a trailer.
 */
#include "platform/db/RecordBuffer.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace harlock {

namespace {

// For these kinds the slot holds an offset and a length, not the value itself.
bool isVarKind(TStorageKind k)
{
    return k == TStorageKind::Bytes || k == TStorageKind::Variant;
}

// Writes a tag byte and then the value, in the exact order streamIn reads it. List and array
// elements come back through this function, so a TDecimal inside a list keeps its own tag: a list
// of one decimal is 5, count 1, 3, text. Types without a branch go out as a plain QVariant under
// tag 1.
void streamOut(QDataStream& s, const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<TVariantArray>()) {
        const TVariantArray a = v.value<TVariantArray>();
        s << quint8(2) << quint32(a.Bounds.size());
        for (const auto& b : a.Bounds)
            s << qint32(b.first) << qint32(b.second);
        s << quint32(a.Values.size());
        for (const QVariant& e : a.Values)
            streamOut(s, e);
    } else if (v.metaType().id() == qMetaTypeId<TDecimal>()) {
        s << quint8(3) << v.value<TDecimal>().ToString();
    } else if (v.metaType().id() == qMetaTypeId<TSQLTimeStamp>()) {
        const TSQLTimeStamp t = v.value<TSQLTimeStamp>();
        s << quint8(4) << qint32(t.Date) << quint32(t.Time);
    } else if (v.metaType().id() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        s << quint8(5) << quint32(l.size());
        for (const QVariant& e : l)
            streamOut(s, e);
    } else {
        s << quint8(1) << v;
    }
}

QVariant streamIn(QDataStream& s)
{
    quint8 tag = 0;
    s >> tag;
    switch (tag) {
    case 2: {
        TVariantArray a;
        quint32 n = 0;
        s >> n;
        // The count comes from the data, so the status test ends the loop once the bytes run out;
        // what was read up to then is still returned.
        for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
            qint32 lo = 0, hi = 0;
            s >> lo >> hi;
            a.Bounds.emplace_back(lo, hi);
        }
        s >> n;
        for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k)
            a.Values << streamIn(s);
        return QVariant::fromValue(a);
    }
    case 3: {
        QString text;
        s >> text;
        return QVariant::fromValue(TDecimal::FromString(text));
    }
    case 4: {
        qint32 d = 0;
        quint32 t = 0;
        s >> d >> t;
        return QVariant::fromValue(TSQLTimeStamp{d, t});
    }
    case 5: {
        QVariantList l;
        quint32 n = 0;
        s >> n;
        for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k)
            l << streamIn(s);
        return l;
    }
    case 1: {
        QVariant v;
        s >> v;
        return v;
    }
    // Tag 0, which is also what a failed read leaves, and unknown tags give an invalid QVariant.
    default:
        return QVariant();
    }
}

} // namespace

void TRecordLayout::Reset(std::vector<TStorageKind> kinds)
{
    FKinds = std::move(kinds);
    const uint32_t nullBytes = (uint32_t(FKinds.size()) + 7u) / 8u;
    // Rounds up to a multiple of 8: 3 fields need 4 + 1 bytes and give offset 8, 33 fields need 4
    // + 5 and give 16. The fixed size is then a multiple of 8 too, which FinishShared relies on to
    // align its QByteArrays.
    FSlotsOffset = (4u + nullBytes + 7u) & ~7u;
    FFixedSize = FSlotsOffset + 8u * uint32_t(FKinds.size());
}

QVariant TRecordView::Variant(int i) const
{
    // SetNull zeroes the slot, so a NULL field has length 0 and comes out as an invalid QVariant.
    const QByteArrayView raw = Bytes(i);
    if (raw.isEmpty())
        return QVariant();
    QByteArray copy = raw.toByteArray();
    QDataStream s(&copy, QIODevice::ReadOnly);
    return streamIn(s);
}

bool TRecordView::SameValue(const TRecordView& a, const TRecordView& b, int i)
{
    const bool na = a.IsNull(i), nb = b.IsNull(i);
    if (na || nb)
        return na == nb;
    // The two views must share a layout, as kinds and slot positions come from `a`. Variable
    // values are compared by content, since their offsets may differ between images.
    const TRecordLayout* l = a.FLayout;
    if (l->Kind(i) == TStorageKind::Bytes || l->Kind(i) == TStorageKind::Variant)
        return a.Bytes(i) == b.Bytes(i);
    // The raw 8 bytes decide, so the floats 0.0 and -0.0 count as different.
    return std::memcmp(a.FFixed + l->SlotOffset(i), b.FFixed + l->SlotOffset(i), 8) == 0;
}

namespace {

// The block offsets of the shared values of an image whose size has kSharedFlag: the
// trailer's last word counts them, the words before it hold them.
template <class F> void ForEachShared(const uint8_t* data, F&& f)
{
    uint32_t size = 0;
    std::memcpy(&size, data, 4);
    if (!(size & kSharedFlag))
        return;
    const uint32_t total = size & ~kSharedFlag;
    uint32_t count = 0;
    std::memcpy(&count, data + total - 4, 4);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t at = 0;
        // With total 200 and count 2, the count is at 196 and the offsets are at 188 and 192.
        std::memcpy(&at, data + total - 4 * (count + 1) + 4 * k, 4);
        f(at);
    }
}

} // namespace

void TRecordImage::Release() noexcept
{
    if (!FData)
        return;
    // The QByteArrays were constructed in raw memory, so free alone would leak their references.
    // The trailer lies in the same block and has to be read before the block goes.
    ForEachShared(FData, [this](uint32_t at) {
        std::launder(reinterpret_cast<QByteArray*>(FData + at))->~QByteArray();
    });
    std::free(FData);
    FData = nullptr;
}

TRecordImage TRecordImage::Clone() const
{
    TRecordImage r;
    if (FData) {
        const uint32_t size = Size();
        r.FData = static_cast<uint8_t*>(std::malloc(size));
        // The byte copy duplicates the QByteArray objects without taking references; the loop
        // below constructs real copies over them. Trailer offsets count from the block's start, so
        // they hold in the new block.
        std::memcpy(r.FData, FData, size);
        // The copy shares the values, each with a reference of its own.
        ForEachShared(FData, [&](uint32_t at) {
            new (r.FData + at) QByteArray(*std::launder(reinterpret_cast<const QByteArray*>(FData + at)));
        });
    }
    return r;
}

// Gives FFixed its size for the current layout. Clear or Load has to run before the first setter,
// and again after SetLayout, because the setters write straight to slot positions.
void TRecordBuilder::Clear()
{
    const uint32_t fixed = FLayout->FixedSize();
    FFixed.assign(fixed, 0);
    for (int i = 0; i < FLayout->Count(); ++i)
        FFixed[size_t(4 + i / 8)] |= uint8_t(1u << (i % 8));
    FVar.clear();
    FVarLive = 0;
}

// Sets each non-NULL value anew. Shared values are copied into FVar as plain bytes, so the
// builder's own slots never carry kSharedFlag. The view must not be this builder's own, since
// Clear wipes the buffers before they are read.
void TRecordBuilder::Load(const TRecordView& view)
{
    if (!view.IsValid()) {
        Clear();
        return;
    }
    Clear();
    for (int i = 0; i < FLayout->Count(); ++i) {
        if (view.IsNull(i))
            continue;
        switch (FLayout->Kind(i)) {
        case TStorageKind::Int:
            SetInt(i, view.Int(i));
            break;
        case TStorageKind::Float:
            SetFloat(i, view.Float(i));
            break;
        case TStorageKind::Stamp:
            SetStamp(i, view.Stamp(i));
            break;
        case TStorageKind::Bytes:
        case TStorageKind::Variant:
            SetBytes(i, view.Bytes(i));
            break;
        }
    }
}

// The bytes of a dropped value stay in FVar as dead space; only FVarLive goes down, and Finish
// compares the two to tell whether it has to compact.
void TRecordBuilder::SetNull(int i)
{
    uint8_t* slot = FFixed.data() + FLayout->SlotOffset(i);
    if (isVarKind(FLayout->Kind(i)) && !View().IsNull(i)) {
        uint32_t len = 0;
        std::memcpy(&len, slot + 4, 4);
        FVarLive -= len;
    }
    std::memset(slot, 0, 8);
    FFixed[size_t(4 + i / 8)] |= uint8_t(1u << (i % 8));
}

void TRecordBuilder::SetStamp(int i, const TSQLTimeStamp& t)
{
    uint8_t* slot = FFixed.data() + FLayout->SlotOffset(i);
    std::memcpy(slot, &t.Date, 4);
    std::memcpy(slot + 4, &t.Time, 4);
    FFixed[size_t(4 + i / 8)] &= uint8_t(~(1u << (i % 8)));
}

void TRecordBuilder::SetBytes(int i, const char* data, qsizetype len)
{
    // The slot's length keeps its top bit for shared values.
    if (len >= qsizetype(kSharedFlag))
        throw std::length_error("A field value of 2 GB or more cannot be held");
    // Takes the old value's length off FVarLive before the new one is added. Replacing 10 bytes
    // with 4 in an otherwise empty builder gives offset 10, FVar size 14 and FVarLive 4.
    SetNull(i);
    uint8_t* slot = FFixed.data() + FLayout->SlotOffset(i);
    const uint32_t off = uint32_t(FVar.size());
    const uint32_t l = uint32_t(len);
    // `data` must not point into FVar, because the insert may move that buffer.
    FVar.insert(FVar.end(), data, data + len);
    FVarLive += l;
    std::memcpy(slot, &off, 4);
    std::memcpy(slot + 4, &l, 4);
    // The null bit is cleared for length 0 too, which keeps an empty value distinct from NULL.
    FFixed[size_t(4 + i / 8)] &= uint8_t(~(1u << (i % 8)));
}

void TRecordBuilder::SetVariant(int i, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        SetNull(i);
        return;
    }
    QByteArray raw;
    {
        QDataStream s(&raw, QIODevice::WriteOnly);
        streamOut(s, value);
    }
    SetBytes(i, raw.constData(), raw.size());
}

TRecordImage TRecordBuilder::Finish() const
{
    const uint32_t fixed = FLayout->FixedSize();
    // No single value can reach the limit unless the sum does, so small records skip the scan.
    if (FVarLive >= size_t(kSharedBytesMin))
        for (int i = 0; i < FLayout->Count(); ++i)
            if (isVarKind(FLayout->Kind(i)) && !View().IsNull(i) && View().Bytes(i).size() >= kSharedBytesMin)
                return FinishShared();
    const uint32_t total = fixed + uint32_t(FVarLive);
    TRecordImage img;
    img.FData = static_cast<uint8_t*>(std::malloc(total));
    std::memcpy(img.FData, FFixed.data(), fixed);
    std::memcpy(img.FData, &total, 4);
    // Without dead bytes the offsets in the slots are still right, and one copy of FVar will do.
    if (FVarLive == FVar.size()) {
        if (!FVar.empty())
            std::memcpy(img.FData + fixed, FVar.data(), FVar.size());
        return img;
    }
    // Edited values left dead bytes behind: copy the live ones only.
    uint32_t at = 0;
    for (int i = 0; i < FLayout->Count(); ++i) {
        if (!isVarKind(FLayout->Kind(i)) || View().IsNull(i))
            continue;
        uint8_t* slot = img.FData + FLayout->SlotOffset(i);
        uint32_t off = 0, len = 0;
        std::memcpy(&off, slot, 4);
        std::memcpy(&len, slot + 4, 4);
        // Reads at the old offset, then rewrites the slot: with 10 dead bytes in front, a value at
        // 10 moves to 0.
        std::memcpy(img.FData + fixed + at, FVar.data() + off, len);
        std::memcpy(slot, &at, 4);
        at += len;
    }
    return img;
}

// As Finish, with the large values as shared QByteArrays after the small ones (8-aligned)
// and the trailer of their offsets at the end.
TRecordImage TRecordBuilder::FinishShared() const
{
    const uint32_t fixed = FLayout->FixedSize();
    const TRecordView view = View();
    size_t flat = 0;
    uint32_t shared = 0;
    for (int i = 0; i < FLayout->Count(); ++i) {
        if (!isVarKind(FLayout->Kind(i)) || view.IsNull(i))
            continue;
        const qsizetype len = view.Bytes(i).size();
        if (len >= kSharedBytesMin)
            ++shared;
        else
            flat += size_t(len);
    }
    // 10 bytes of small values put the first QByteArray at 16 in the variable part. Where a
    // QByteArray takes 24 bytes, one shared value then makes the block fixed + 16 + 24 + 8, the
    // last 8 being its trailer offset and the count.
    const size_t sharedAt = (flat + 7u) & ~size_t(7);
    const size_t total = fixed + sharedAt + shared * sizeof(QByteArray) + 4u * (shared + 1u);
    TRecordImage img;
    img.FData = static_cast<uint8_t*>(std::malloc(total));
    std::memcpy(img.FData, FFixed.data(), fixed);
    const uint32_t header = uint32_t(total) | kSharedFlag;
    std::memcpy(img.FData, &header, 4);
    uint8_t* trailer = img.FData + total - 4u * (shared + 1u);
    std::memcpy(img.FData + total - 4, &shared, 4);
    uint32_t at = 0;
    uint32_t k = 0;
    for (int i = 0; i < FLayout->Count(); ++i) {
        if (!isVarKind(FLayout->Kind(i)) || view.IsNull(i))
            continue;
        const QByteArrayView bytes = view.Bytes(i);
        uint8_t* slot = img.FData + FLayout->SlotOffset(i);
        uint32_t off = 0;
        uint32_t len = 0;
        if (bytes.size() >= kSharedBytesMin) {
            // The slot's offset counts from the variable part, as TRecordView expects; the
            // trailer's counts from the start of the block, as ForEachShared expects.
            off = uint32_t(sharedAt + k * sizeof(QByteArray));
            new (img.FData + fixed + off) QByteArray(bytes.data(), bytes.size());
            // TRecordView::Bytes takes the length from the QByteArray itself; the flag in the slot
            // is what sends it there.
            len = uint32_t(std::min<qsizetype>(bytes.size(), ~kSharedFlag)) | kSharedFlag;
            const uint32_t block = fixed + off;
            std::memcpy(trailer + 4u * k, &block, 4);
            ++k;
        } else {
            off = at;
            len = uint32_t(bytes.size());
            if (len)
                std::memcpy(img.FData + fixed + at, bytes.data(), len);
            at += len;
        }
        std::memcpy(slot, &off, 4);
        std::memcpy(slot + 4, &len, 4);
    }
    return img;
}

} // namespace harlock
