#pragma once

#include "platform/Exception.h"
#include "platform/db/DBTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace harlock {

class EArrDimensions : public Exception {
public:
    using Exception::Exception;
};

// The model of one array value: its dimensions with their bounds, the element
// type and the elements, row-major (the last index changing fastest). Values
// travel as a TVariantArray, the form array columns take in a dataset.
class TcxArrDimensions {
public:
    explicit TcxArrDimensions(int count = 0, TFieldType elementType = ftInteger);

    // A new array of the current bounds; every element empty.
    void Rebuild();
    void Assign(const TcxArrDimensions& other);

    int DimensionCount() const { return int(FBounds.size()); }
    // A negative count is ignored; another count resizes the bounds and rebuilds.
    void SetDimensionCount(int count);
    // "Index out of bounds" outside 0 ... count - 1.
    std::pair<int, int> GetBounds(int index) const;
    void SetBounds(int index, int lower, int upper);

    TFieldType ElementType() const { return FElementType; }
    void SetElementType(TFieldType type) { FElementType = type; }
    // The longest text of a string element.
    int ElementLength() const { return FElementLength; }
    void SetElementLength(int length) { FElementLength = length; }

    // "Indices array more than allowed dimensions" for more indices than
    // dimensions; an index outside its bounds is "Index out of bounds". Fewer
    // indices take the lower bounds for the rest. Null while there are no values.
    QVariant GetValue(const QList<int>& indices) const;
    void SetValue(const QList<int>& indices, const QVariant& value);
    // The whole array (a TVariantArray), or Null before there are values.
    QVariant GetValues() const;
    // A TVariantArray takes its bounds and elements; Null clears the elements.
    void SetValues(const QVariant& values);
    bool HasValues() const { return FHasValues; }
    int ElementCount() const;
    // Every element the value, visiting the index tuples from the lower bounds
    // upward with the last index changing fastest.
    void Fill(const QVariant& value);
    // Empty strings for string element types, the integer 0 otherwise.
    void Clear();
    // The index tuples in the order Fill visits them.
    QList<QList<int>> IndexTuples() const;

    // The bounds as SQL declares them: "[1:2,0:1]".
    QString BoundsText() const;
    // Bounds packed per dimension as a field's array description holds them
    // (lower in the low 16 bits, upper in the high 16 bits, both signed).
    void SetPackedBounds(const QVariantList& packed);

    bool operator==(const TcxArrDimensions& other) const;

private:
    int FlatIndex(const QList<int>& indices) const;
    std::vector<std::pair<int, int>> FBounds;
    TFieldType FElementType;
    int FElementLength = 0;
    QVariantList FValues;
    bool FHasValues = false;
};

} // namespace harlock
