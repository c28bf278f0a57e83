// A value remembered for a parameter name is offered to the next statement's parameter of
// that name converted to the type the statement gives it now; exact numerics never pass
// through a double, and a value that does not convert is dropped.
#include "sqleditor/execution/IBInputParamsF.h"

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBPsqlObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace harlock {
namespace {

std::string Describe(const std::optional<QVariant>& v)
{
    if (!v)
        return "<dropped>";
    if (!v->isValid())
        return "<unassigned>";
    if (v->isNull())
        return "<null>";
    return std::string(v->metaType().name()) + " " + v->toString().toStdString();
}

TEST(StoredParamValue, ConvertsToTheStatementsTypeOrDrops)
{
    const QVariant null = QVariant::fromValue(nullptr);
    struct Case {
        QVariant value;
        TIFFieldType from, to;
        int scale;
        std::optional<QVariant> expected;
    };
    const Case cases[] = {
        // The store gives texts back; the same type takes the type's own form again.
        {QStringLiteral("42"), ibftInteger, ibftInteger, 0, QVariant(qlonglong(42))},
        {QStringLiteral("42"), ibftInteger, ibftSmallint, 0, QVariant(qlonglong(42))},
        {QStringLiteral("100000"), ibftInteger, ibftSmallint, 0, std::nullopt},
        {QStringLiteral("2147483648"), ibftInt64, ibftInteger, 0, std::nullopt},
        {QStringLiteral("1.5"), ibftNumeric, ibftInteger, 0, QVariant(qlonglong(2))},
        {QStringLiteral("abc"), ibftVarchar, ibftInteger, 0, std::nullopt},
        {true, ibftBoolean, ibftInteger, 0, QVariant(qlonglong(1))},
        // BIGINT, NUMERIC and DECIMAL stay exact decimal text.
        {QStringLiteral("9223372036854775807"), ibftInt64, ibftInt64, 0,
         QVariant(QStringLiteral("9223372036854775807"))},
        {QStringLiteral("9223372036854775808"), ibftVarchar, ibftInt64, 0, std::nullopt},
        {QStringLiteral("12345678901234.5678"), ibftNumeric, ibftNumeric, -4,
         QVariant(QStringLiteral("12345678901234.5678"))},
        {QStringLiteral("12345678901234.5678"), ibftNumeric, ibftDecimal, -2,
         QVariant(QStringLiteral("12345678901234.57"))},
        {QVariant(qlonglong(7)), ibftInteger, ibftNumeric, -2, QVariant(QStringLiteral("7.00"))},
        {2.5, ibftDouble, ibftNumeric, -1, QVariant(QStringLiteral("2.5"))},
        {QStringLiteral("1e3"), ibftDouble, ibftInt64, 0, QVariant(QStringLiteral("1000"))},
        {QStringLiteral("12.5"), ibftNumeric, ibftDouble, 0, QVariant(12.5)},
        {QStringLiteral("x"), ibftVarchar, ibftFloat, 0, std::nullopt},
        // Dates and times are day numbers; a date or timestamp text reads as one.
        {QStringLiteral("46017"), ibftDate, ibftDate, 0, QVariant(46017.0)},
        {46017.5, ibftTimeStamp, ibftDate, 0, QVariant(46017.0)},
        {46017.5, ibftTimeStamp, ibftTime, 0, QVariant(0.5)},
        {QStringLiteral("2025-12-26 06:00"), ibftVarchar, ibftTimeStamp, 0, QVariant(46017.25)},
        {QStringLiteral("no date"), ibftVarchar, ibftDate, 0, std::nullopt},
        {46017.5, ibftTimeStamp, ibftVarchar, 0, QVariant(QStringLiteral("2025-12-26 12:00:00"))},
        {46017.0, ibftDate, ibftChar, 0, QVariant(QStringLiteral("2025-12-26"))},
        {QStringLiteral("0.75"), ibftTime, ibftVarchar, 0, QVariant(QStringLiteral("18:00:00"))},
        // Booleans.
        {QStringLiteral("True"), ibftBoolean, ibftBoolean, 0, QVariant(true)},
        {QStringLiteral("0"), ibftInteger, ibftBoolean, 0, QVariant(false)},
        {QStringLiteral("maybe"), ibftVarchar, ibftBoolean, 0, std::nullopt},
        // Texts take any value's text.
        {QVariant(qlonglong(42)), ibftInteger, ibftVarchar, 0, QVariant(QStringLiteral("42"))},
        {QStringLiteral("12345678901234.5678"), ibftNumeric, ibftBlob, 0,
         QVariant(QStringLiteral("12345678901234.5678"))},
        // NULL stays NULL and an unassigned value unassigned, whatever the types.
        {null, ibftVarchar, ibftInteger, 0, null},
        {null, ibftDate, ibftNumeric, -2, null},
        {QVariant(), ibftInteger, ibftDate, 0, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Describe(c.value) << " " << int(c.from) << " -> "
                                        << int(c.to) << " scale " << c.scale);
        const std::optional<QVariant> got = ConvertParamValue(c.value, c.from, c.to, c.scale);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << Describe(got);
        if (!got)
            continue;
        EXPECT_EQ(got->isValid(), c.expected->isValid()) << Describe(got);
        EXPECT_EQ(got->isNull(), c.expected->isNull()) << Describe(got);
        EXPECT_EQ(got->metaType(), c.expected->metaType()) << Describe(got);
        EXPECT_EQ(*got, *c.expected) << Describe(got);
    }
}

TEST(StoredParamValue, ADroppedValueLeavesTheParameterUnassigned)
{
    std::unique_ptr<TIFParameters> params(TIFParameters::Create<TIFInputParameter>(nullptr));
    TIFParameter* stored = params->Add();
    stored->GetDataType()->SetDataType(ibftVarchar);
    stored->SetValue(QStringLiteral("not a number"));
    TIFParameter* target = params->Add();
    target->GetDataType()->SetDataType(ibftNumeric);
    target->GetDataType()->SetScale(-2);
    EXPECT_FALSE(StoredParamValue(stored, target).isValid());
    stored->SetValue(QStringLiteral("3.14159"));
    EXPECT_EQ(StoredParamValue(stored, target), QVariant(QStringLiteral("3.14")));
}

} // namespace
} // namespace harlock
