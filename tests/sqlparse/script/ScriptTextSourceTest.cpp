/*
 * Checks that a script source gives the same text whatever encoding its bytes are in. Each case
 * puts encoded bytes in a buffer, creates a source over it and reads by character count and
 * character position. Byte order marks must not show up in the text.
 */
#include "sqlparse/script/WideTextSource.h"

#include "foundation/charsets/Charsets.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ScriptTextSource, ReadsScriptsInTheirEncodingWithSeeks)
{
    const QString text = QString::fromUtf8("INSERT INTO T VALUES ('Привет', 'Grüße');\nSELECT 1 FROM RDB$DATABASE;\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    struct Case {
        const char* name;
        QByteArray bytes;
        uint8_t charset;
    } cases[] = {
        {"utf8 without mark", text.toUtf8(), 0},
        {"utf8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), 0},
        {"utf16 with mark", utf16, 0},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        auto source = CreateScriptTextSource(&buffer, c.charset);
        ASSERT_TRUE(source) << c.name;
        EXPECT_EQ(source->ReadTextAt(text.size(), 0), text) << c.name;
        // The offset counts characters, not bytes: 23 stand before the Cyrillic word. In the
        // UTF-16 case that is byte 2 + 23 * 2 = 48. Coming after a full read, this also seeks
        // backwards.
        EXPECT_EQ(source->ReadTextAt(6, 23), QString::fromUtf8("Привет")) << c.name;
    }

    const QString cyrillic = QString::fromUtf8("SELECT 'Привет' FROM RDB$DATABASE;");
    QBuffer win1251;
    win1251.setData(EncodeText(cyrillic, IBCharsetToCharsetType(IBCharsetFromName(QStringLiteral("WIN1251")))));
    win1251.open(QIODevice::ReadOnly);
    // Without a mark, the charset used for encoding is passed on explicitly.
    auto source = CreateScriptTextSource(&win1251, uint8_t(IBCharsetToCharsetType(IBCharsetFromName(QStringLiteral("WIN1251")))));
    EXPECT_EQ(source->ReadTextAt(cyrillic.size(), 0), cyrillic);
}

} // namespace
} // namespace harlock
