// Filter texts nested deeper than the parser follows.
#include "platform/db/FilterExpression.h"
#include "platform/db/MemData.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

QString repeated(const char* piece, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QLatin1String(piece);
    return s;
}

// The refusal has to arrive as an EDatabaseError. A parser that followed such texts by recursion
// could use up the stack and end the whole test program.
TEST(FilterHostile, DeepNestingIsRefusedWithAMessage)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.Open();
    ds.AppendRecord({QVariant(), 1});
    const auto resolve = [&ds](const QString& name) { return ds.FindField(name); };
    // NOT alone, parentheses alone, both in turn, and parentheses that are never closed. The last
    // text has to be refused for its depth, not for the missing ")".
    const QString deep[] = {
        repeated("NOT ", 5000) + QStringLiteral("(ID = 1)"),
        repeated("(", 5000) + QStringLiteral("ID = 1") + repeated(")", 5000),
        repeated("NOT (", 3000) + QStringLiteral("ID = 1") + repeated(")", 3000),
        repeated("(", 100000),
    };
    for (const QString& text : deep) {
        try {
            TFilterExpression e(text, resolve);
            ADD_FAILURE() << "accepted " << text.left(20).toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("nested deeper than"))) << e.what();
        }
    }
    // Nesting within the bound parses and evaluates.
    const TFilterExpression ok(repeated("NOT ", 150) + repeated("(", 40) + QStringLiteral("ID = 1") +
                                   repeated(")", 40),
                               resolve);
    // 150 is an even number of NOTs, so they cancel out and the result is that of ID = 1, which
    // the one record meets.
    ds.First();
    EXPECT_TRUE(ok.Evaluate());
}

} // namespace
} // namespace harlock
