/*
 * Keeps an array's elements in one flat list beside the bounds of its dimensions, and turns index
 * tuples into positions in that list. Single reads and writes go through FlatIndex, which throws
 * on a bad index before an element is touched. A new dimension count or packed bounds rebuild the
 * list at once, while SetBounds leaves it as it is until SetValue finds that its size no longer
 * fits. FHasValues tells an array without values from one whose elements are all null.
 */
#include "dataview/editors/ArrDimensions.h"

#include <QCoreApplication>
#include <QStringList>

namespace harlock {

TcxArrDimensions::TcxArrDimensions(int count, TFieldType elementType) : FElementType(elementType)
{
    // With no dimensions FHasValues stays false, so GetValues answers Null. New dimensions run
    // 0:0, so an array made with three of them holds a single element.
    if (count > 0) {
        FBounds.assign(size_t(count), {0, 0});
        Rebuild();
    }
}

void TcxArrDimensions::Rebuild()
{
    FValues.clear();
    const int n = ElementCount();
    for (int i = 0; i < n; ++i)
        FValues << QVariant();
    FHasValues = true;
}

void TcxArrDimensions::Assign(const TcxArrDimensions& other)
{
    *this = other;
}

void TcxArrDimensions::SetDimensionCount(int count)
{
    if (count < 0 || count == DimensionCount())
        return;
    // Dimensions that remain keep their bounds and added ones start at 0:0. The old elements are
    // dropped, since their flat positions depended on the old shape.
    FBounds.resize(size_t(count), {0, 0});
    Rebuild();
}

std::pair<int, int> TcxArrDimensions::GetBounds(int index) const
{
    if (index < 0 || index >= DimensionCount())
        throw EArrDimensions(QCoreApplication::translate("TcxArrDimensions", "Index out of bounds"));
    return FBounds[size_t(index)];
}

void TcxArrDimensions::SetBounds(int index, int lower, int upper)
{
    if (index < 0 || index >= DimensionCount())
        throw EArrDimensions(QCoreApplication::translate("TcxArrDimensions", "Index out of bounds"));
    FBounds[size_t(index)] = {lower, upper};
}

int TcxArrDimensions::ElementCount() const
{
    if (FBounds.empty())
        return 0;
    // The product is taken in 64 bits and capped at the int range. A dimension whose upper bound
    // is below its lower one counts 0 and so empties the array; [1:2,0:1] gives 2 * 2 = 4.
    int64_t n = 1;
    for (const auto& [lower, upper] : FBounds)
        n *= std::max<int64_t>(0, int64_t(upper) - lower + 1);
    return int(std::min<int64_t>(n, INT32_MAX));
}

int TcxArrDimensions::FlatIndex(const QList<int>& indices) const
{
    if (indices.size() > DimensionCount())
        throw EArrDimensions(QCoreApplication::translate("TcxArrDimensions",
                                                         "Indices array more than allowed dimensions"));
    int flat = 0;
    for (int d = 0; d < DimensionCount(); ++d) {
        const auto [lower, upper] = FBounds[size_t(d)];
        const int index = d < indices.size() ? indices[d] : lower;
        if (index < lower || index > upper)
            throw EArrDimensions(QCoreApplication::translate("TcxArrDimensions", "Index out of bounds"));
        // For bounds [1:2,0:1] and indices 2, 1 the first step gives 1 and the second 1 * 2 + 1 =
        // 3, the last of the four positions.
        flat = flat * (upper - lower + 1) + (index - lower);
    }
    return flat;
}

QVariant TcxArrDimensions::GetValue(const QList<int>& indices) const
{
    const int flat = FlatIndex(indices);
    if (!FHasValues || flat >= FValues.size())
        return {};
    return FValues[flat];
}

void TcxArrDimensions::SetValue(const QList<int>& indices, const QVariant& value)
{
    const int flat = FlatIndex(indices);
    // SetBounds may have changed the element count since the list was made; the list is then
    // started afresh with nulls before the value goes in.
    if (!FHasValues || FValues.size() != ElementCount())
        Rebuild();
    if (flat < FValues.size())
        FValues[flat] = value;
}

QVariant TcxArrDimensions::GetValues() const
{
    if (!FHasValues)
        return {};
    TVariantArray a;
    a.Bounds = FBounds;
    a.Values = FValues;
    return QVariant::fromValue(a);
}

void TcxArrDimensions::SetValues(const QVariant& values)
{
    if (values.metaType().id() == qMetaTypeId<TVariantArray>()) {
        const TVariantArray a = values.value<TVariantArray>();
        FBounds = a.Bounds;
        FValues = a.Values;
        FHasValues = true;
        // A short list is padded so that every index has its element.
        while (FValues.size() < ElementCount())
            FValues << QVariant();
        return;
    }
    if (!values.isValid() || values.isNull()) {
        Clear();
        return;
    }
    throw EArrDimensions(QCoreApplication::translate("TcxArrDimensions", "Not an array value"));
}

void TcxArrDimensions::Fill(const QVariant& value)
{
    FValues.clear();
    const int n = ElementCount();
    for (int i = 0; i < n; ++i)
        FValues << value;
    FHasValues = true;
}

void TcxArrDimensions::Clear()
{
    // Relies on the element type being set already. The elements end up as real values, not the
    // nulls Rebuild leaves, and the bounds stay.
    switch (FElementType) {
    case ftString:
    case ftMemo:
    case ftWideString:
    case ftWideMemo:
        Fill(QString(QLatin1String("")));
        break;
    default:
        Fill(0);
        break;
    }
}

QList<QList<int>> TcxArrDimensions::IndexTuples() const
{
    QList<QList<int>> tuples;
    if (FBounds.empty() || ElementCount() == 0)
        return tuples;
    QList<int> at;
    for (const auto& b : FBounds)
        at << b.first;
    for (;;) {
        tuples << at;
        int d = DimensionCount() - 1;
        // Counts like an odometer: each trailing index at its upper bound returns to its lower one
        // and the carry moves left. [1:2,0:1] yields (1,0), (1,1), (2,0), (2,1); a carry past the
        // first dimension ends the walk.
        while (d >= 0 && at[d] == FBounds[size_t(d)].second) {
            at[d] = FBounds[size_t(d)].first;
            --d;
        }
        if (d < 0)
            return tuples;
        ++at[d];
    }
}

QString TcxArrDimensions::BoundsText() const
{
    QStringList parts;
    for (const auto& [lower, upper] : FBounds)
        parts << QStringLiteral("%1:%2").arg(lower).arg(upper);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TcxArrDimensions::SetPackedBounds(const QVariantList& packed)
{
    FBounds.clear();
    for (const QVariant& p : packed) {
        const uint32_t v = p.toUInt();
        // The int16_t casts restore the sign: 0x00020001 gives 1:2, and a low half of 0xFFFF gives
        // a lower bound of -1.
        FBounds.emplace_back(int(int16_t(v & 0xFFFF)), int(int16_t(v >> 16)));
    }
    Rebuild();
}

bool TcxArrDimensions::operator==(const TcxArrDimensions& other) const
{
    return FBounds == other.FBounds && FElementType == other.FElementType &&
           FHasValues == other.FHasValues && FValues == other.FValues;
}

} // namespace harlock
