// Report expressions and memo texts: any text parses or gives the syntax error, and a
// parsed one evaluates or gives the evaluation error.
#include "reports/engine/frxExpression.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

namespace {

struct TContext : TfrxExpressionContext {
    QVariant FieldValue(const QString& dataSet, const QString& field, bool& found) override
    {
        found = dataSet.compare(QLatin1String("Q"), Qt::CaseInsensitive) == 0;
        if (field == QLatin1String("N"))
            return qlonglong(-9223372036854775807LL - 1);
        if (field == QLatin1String("D"))
            return 1e308;
        return QStringLiteral("text");
    }
    QVariant Variable(const QString& name, bool& found) override
    {
        found = name.size() < 8;
        return name.size() % 2 ? QVariant(qlonglong(name.size())) : QVariant(name);
    }
    QDateTime Now() override { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Text(data, size);
    TContext context;
    try {
        TfrxExpression(text).Evaluate(context);
    } catch (const EfrxExpressionError&) {
    }
    try {
        TfrxTextTemplate(text).Expand(context);
    } catch (const EfrxExpressionError&) {
    }
    return 0;
}
