// Registry export of a key tree far deeper than any the program writes.
#include "foundation/storing/RegistrySerializer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(RegistryExportHostile, DeepTreesAreWrittenWithoutRecursion)
{
    // 5,000 levels overflowed the stack of a recursive writer; walking the whole
    // path again for every level made 2,000 take more than a minute.
    constexpr int kDepth = 5000;
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("reg.sqlite"));
    {
        TRegistry reg(store);
        TRegistryUpdate update(reg);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Deep"), true));
        for (int level = 1; level <= kDepth; ++level) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("k"), true));
            reg.WriteInteger(QStringLiteral("Level"), level);
        }
        // A sibling after the deep branch: the walk comes back up to it.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Deep\\z"), true));
        reg.WriteString(QStringLiteral("Last"), QStringLiteral("yes"));
        update.Commit();
    }
    const QString file = dir.filePath(QStringLiteral("deep.reg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        TRegistrySerializer writer(&out, store);
        writer.ExportKey(HKEY_CURRENT_USER, QStringLiteral("\\Deep"), true);
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList keys;
    for (const QString& line : lines)
        if (line.startsWith(u'['))
            keys << line;
    ASSERT_EQ(keys.size(), kDepth + 2);
    EXPECT_EQ(keys.first(), QStringLiteral("[HKEY_CURRENT_USER\\Deep]"));
    QString deepest = QStringLiteral("[HKEY_CURRENT_USER\\Deep");
    for (int level = 1; level <= kDepth; ++level)
        deepest += QStringLiteral("\\k");
    EXPECT_EQ(keys.at(kDepth), deepest + u']');
    EXPECT_EQ(keys.last(), QStringLiteral("[HKEY_CURRENT_USER\\Deep\\z]"));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Level\"=dword:00001388\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"Last\"=\"yes\"\r\n")));
}

} // namespace
} // namespace harlock
