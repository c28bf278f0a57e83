#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace harlock {

// One value of a literal INSERT.
struct TInsertLiteral {
    enum TKind : uint8_t { lkNumber, lkDecimal, lkString, lkNull, lkBoolean, lkApproximate, lkParameter };
    TKind Kind = lkNull;
    // The number as written, the string's text unquoted, TRUE or FALSE, a parameter's name
    // upper-cased.
    QString Text;
};

// INSERT INTO table [(columns)] VALUES (literals), nothing after it.
struct TLiteralInsert {
    // The names as the server stores them (unquoted; plain ones upper-cased).
    QString Table;
    QStringList Columns;
    std::vector<TInsertLiteral> Values;
    // Table and column list: INSERTs of one key share one batch.
    QString ShapeKey() const;
};

// Reads a dialect 3 INSERT made of literals only: numbers (at most 18 digits,
// no exponent), strings without introducer, NULL, TRUE and FALSE. False for
// anything else (expressions, RETURNING, parameters, a second statement).
// With extended, numbers with an exponent (lkApproximate) and :NAME parameters
// (lkParameter) are taken too.
bool ParseLiteralInsert(const QString& text, TLiteralInsert& insert, bool extended = false);

// A name as a dialect 3 SQL identifier in double quotes.
QString QuotedIdentifier(const QString& name);

} // namespace harlock
