// Registry export of a key tree far deeper than any the program writes.
#include "foundation/storing/RegistrySerializer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>

namespace harlock {
namespace {

// \Deep and below it depth keys of the name, one inside the other, each with its level
// as the value "Level"; the registry is left at the deepest key, in the update.
void WriteDeepChain(TRegistry& reg, const QString& name, int depth)
{
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Deep"), true));
    for (int level = 1; level <= depth; ++level) {
        ASSERT_TRUE(reg.OpenKey(name, true));
        reg.WriteInteger(QStringLiteral("Level"), level);
    }
}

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
        ASSERT_NO_FATAL_FAILURE(WriteDeepChain(reg, QStringLiteral("k"), kDepth));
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

// Counts what is written and keeps none of it.
class TCountingDevice : public QIODevice {
public:
    qint64 Written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        Written += size;
        return size;
    }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HARLOCK_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HARLOCK_OWN_ALLOCATOR 0
#endif
#endif
#ifndef HARLOCK_OWN_ALLOCATOR
#define HARLOCK_OWN_ALLOCATOR 1
#endif

TEST(RegistryExportHostile, MemoryGrowsWithTheDepthNotItsSquare)
{
    if (!HARLOCK_OWN_ALLOCATOR)
        GTEST_SKIP() << "a sanitizer's allocator keeps its own books";
    // 1,000 levels of 250-letter names: a path of 250,000 letters at the bottom. Keeping
    // every open level's whole path held 250 MB there.
    constexpr int kDepth = 1000;
    const QString name(250, u'n');
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("reg.sqlite"));
    {
        TRegistry reg(store);
        TRegistryUpdate update(reg);
        ASSERT_NO_FATAL_FAILURE(WriteDeepChain(reg, name, kDepth));
        update.Commit();
    }
    TCountingDevice out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TRegistrySerializer writer(&out, store);
    const size_t before = mallinfo2().uordblks;
    size_t peak = before;
    int values = 0;
    writer.OnGetValueText = [&](TRegistry*, const QString&, bool&, QString&, uint32_t, int) {
        peak = std::max(peak, mallinfo2().uordblks);
        ++values;
    };
    writer.ExportKey(HKEY_CURRENT_USER, QStringLiteral("\\Deep"), true);
    EXPECT_EQ(values, kDepth);
    // Every key's line holds its path: the text grows with the square of the depth.
    EXPECT_GT(out.Written, qint64(kDepth) * kDepth / 2 * 250 * 2);
    EXPECT_LT(peak - before, size_t(32) << 20) << "bytes in use at the deepest key";
}

} // namespace
} // namespace harlock
