#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace harlock {

// One value of a data row's VALUES list.
struct TRowLiteral {
    enum TKind {
        NullValue,         // NULL
        ExactNumber,       // [+-]digits[.digits], at most 18 digits: Unscaled and Scale
        ApproximateNumber, // a number with an exponent: Text
        QuotedText,        // a quoted string: Text without its quotes
        Parameter,         // :NAME, upper-cased as the query's parameter reading gives it: Text
    };
    TKind Kind = NullValue;
    QString Text;
    int64_t Unscaled = 0;
    int Scale = 0;

    bool operator==(const TRowLiteral& other) const = default;
};

// Splits "INSERT INTO table [(columns)] VALUES (values)" whose values are all literals or
// parameters into the same statement with quoted names and a "?" for every value (its
// shape) and the values. False for any other text: expressions, introducers, booleans,
// other statements.
bool SplitDataRow(const QString& sql, QString& shape, QList<TRowLiteral>& values);

} // namespace harlock
