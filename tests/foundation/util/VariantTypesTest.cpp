/*
 * Passes one table of QVariant values through IsIntegerVariant and IsFloatVariant and checks both
 * answers for each row, so that a value of one kind is also shown not to belong to the other.
 */
#include "foundation/util/VariantTypes.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdint>

namespace harlock {
namespace {

TEST(VariantTypes, IntegerAndFloatKinds)
{
    // The decision follows the stored type, not the content: 12 as text or bytes is no integer,
    // and neither is a bool. fromValue keeps the exact C++ type, which brings in the short, long
    // and char kinds. The uint64 row holds 2 to the power of 63, one more than a signed 64-bit
    // integer can take.
    struct Case {
        const char* what;
        QVariant value;
        bool integer;
        bool floating;
    } cases[] = {
        {"int", QVariant(int(-3)), true, false},
        {"uint", QVariant(uint(3)), true, false},
        {"int64", QVariant(qint64(1) << 40), true, false},
        {"uint64", QVariant(quint64(1) << 63), true, false},
        {"short", QVariant::fromValue(short(-2)), true, false},
        {"ushort", QVariant::fromValue(ushort(2)), true, false},
        {"long", QVariant::fromValue(long(7)), true, false},
        {"ulong", QVariant::fromValue(ulong(7)), true, false},
        {"signed char", QVariant::fromValue(static_cast<signed char>(-1)), true, false},
        {"unsigned char", QVariant::fromValue(static_cast<unsigned char>(200)), true, false},
        // A char is a character: Qt turns it into text.
        {"char", QVariant::fromValue('A'), false, false},
        {"QChar", QVariant(QChar(u'A')), false, false},
        {"double", QVariant(1.5), false, true},
        {"float", QVariant(1.5f), false, true},
        {"bool", QVariant(true), false, false},
        {"digits as text", QVariant(QStringLiteral("12")), false, false},
        {"bytes", QVariant(QByteArray("12")), false, false},
        {"date", QVariant(QDate(2020, 1, 1)), false, false},
        {"null", QVariant(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntegerVariant(c.value), c.integer) << c.what;
        EXPECT_EQ(IsFloatVariant(c.value), c.floating) << c.what;
    }
    // Backs the char row above: a number would have come out as 65.
    EXPECT_EQ(QVariant::fromValue('A').toString(), QStringLiteral("A"));
}

} // namespace
} // namespace harlock
