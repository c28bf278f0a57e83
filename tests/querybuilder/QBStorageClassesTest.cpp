/*
 * Runs TvrkRegistry and the stored-text encoding against real files in a temporary directory that
 * lasts for one test. The registry tests build a small key tree and then walk it, because a
 * relative key depends on which key is open, so their steps must stay in order. The text test
 * writes encoded strings through one TTolvIniFile and decodes them through a second one, so a
 * value has to survive the file and not just the encoder.
 */
#include "querybuilder/QBStorageClasses.h"

#include "sqlparse/qb/QBClasses.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

class QBStorageClasses : public ::testing::Test {
protected:
    QTemporaryDir FDir;
    QString Path(const char* name) const { return FDir.filePath(QLatin1String(name)); }
};

TEST_F(QBStorageClasses, OpenKeyWResolvesRelativeAndAbsoluteKeys)
{
    TvrkRegistry reg(Path("reg.sqlite"));
    // Relative without an open key: below the root.
    ASSERT_TRUE(reg.OpenKeyW(QStringLiteral("Layout"), true));
    EXPECT_EQ(reg.CurrentPath(), "Layout");
    ASSERT_TRUE(reg.OpenKeyW(QStringLiteral("Links\\Ü 1"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Layout\\Links\\Ü 1"));
    reg.WriteInteger(QStringLiteral("Count"), 3);
    // The length is given because the data holds a zero byte, at which a plain C string would end
    // after one byte.
    reg.WriteBinaryData(QStringLiteral("Points"), QByteArray("\x01\x00\x02", 3));

    const struct {
        const char* what;
        QString key;
        bool canCreate;
        bool opened;
        QString path;
    } cases[] = {
        {"absolute", QStringLiteral("\\Layout"), false, true, QStringLiteral("Layout")},
        {"relative to the open key", QStringLiteral("Links"), false, true, QStringLiteral("Layout\\Links")},
        {"empty opens the open key", QString(), true, true, QStringLiteral("Layout\\Links")},
        {"absent, not created", QStringLiteral("Nothing"), false, false, QStringLiteral("Layout\\Links")},
        {"absent absolute", QStringLiteral("\\Nothing"), false, false, QStringLiteral("Layout\\Links")},
        {"name too long", QString(300, u'x'), true, false, QStringLiteral("Layout\\Links")},
        // Names compare without case; the path is the key as given.
        {"case does not matter", QStringLiteral("\\LAYOUT\\links\\ü 1"), false, true,
         QStringLiteral("LAYOUT\\links\\ü 1")},
    };
    // The cases run in sequence from Layout. "Links" moves to Layout\Links, and each failed open
    // after it must leave that path as it was.
    ASSERT_TRUE(reg.OpenKeyW(QStringLiteral("\\Layout"), false));
    for (const auto& c : cases) {
        EXPECT_EQ(reg.OpenKeyW(c.key, c.canCreate), c.opened) << c.what;
        EXPECT_EQ(reg.CurrentPath(), c.path) << c.what;
    }
    // The last case opened the key in other letter case, so finding 3 here shows that it is the
    // same key the values were written to.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), 3);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Points")), QByteArray("\x01\x00\x02", 3));
}

TEST_F(QBStorageClasses, GetKeyNamesWListsSubKeysInOrderAndDeleteIsRecursive)
{
    TvrkRegistry reg(Path("reg.sqlite"));
    for (const char* name : {"b", "A", "c"})
        ASSERT_TRUE(reg.OpenKeyW(QStringLiteral("\\Q\\") + QLatin1String(name) + QStringLiteral("\\P"), true));
    // The old entry shows that the list is emptied even when no key is open.
    QStringList names = {QStringLiteral("stale")};
    reg.CloseKey();
    reg.GetKeyNamesW(&names);
    EXPECT_TRUE(names.isEmpty()) << "no open key";
    ASSERT_TRUE(reg.OpenKeyW(QStringLiteral("\\Q"), false));
    reg.GetKeyNamesW(&names);
    // The keys were made as b, A, c, so the list does not follow the order of creation.
    EXPECT_EQ(names, QStringList({"A", "b", "c"}));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\Q")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Q\\A\\P")));
}

TEST_F(QBStorageClasses, StoredQueryTextsSurviveTheIniFile)
{
    const QString texts[] = {
        QStringLiteral("SELECT *\r\nFROM \"T\""),
        QStringLiteral("\r\nSELECT 1"),
        QStringLiteral("WHERE \"#1\" = 'a''b' AND \"X\"#"),
        QStringLiteral("\"#10\""),
        QStringLiteral("SELECT 'Grüße', '日本'"),
        QStringLiteral("'single'"),
        QString(),
    };
    const QString file = Path("layout.ini");
    {
        TTolvIniFile ini(file);
        // The counter pairs texts with keys SQL0 to SQL6, and the reading loop must count the same
        // way.
        int i = 0;
        for (const QString& text : texts)
            ini.WriteString(QStringLiteral("Query"), QStringLiteral("SQL%1").arg(i++),
                            EncodeStoredText(text, u'"', u'#'));
    }
    TTolvIniFile ini(file);
    int i = 0;
    for (const QString& text : texts) {
        const QString read = ini.ReadString(QStringLiteral("Query"), QStringLiteral("SQL%1").arg(i++), {});
        EXPECT_EQ(DecodeStoredText(read, u'"', u'#'), text) << read.toStdString();
    }
    // A leading line break is stored with an empty quoted part before its code run.
    EXPECT_TRUE(EncodeStoredText(texts[1], u'"', u'#').startsWith(QStringLiteral("\"\"\"#13#10\"")));
}

} // namespace
