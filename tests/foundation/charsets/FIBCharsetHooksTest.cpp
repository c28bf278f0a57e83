#include "foundation/charsets/FIBCharsetHooks.h"

#include "platform/fib/FibHooks.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(FIBCharsetHooks, ServerTextConvertsThroughTheProgramsSets)
{
    const TFIBHooks saved = FIBHooks();
    InstallFIBCharsetHooks();
    struct Case {
        int id;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {52, QStringLiteral(u"Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2"},     // WIN1251
        {68, QStringLiteral(u"あ¥"), "\x82\xA0\x5C"},                    // CP943C
        {4, QStringLiteral(u"é\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80"}, // UTF8
        {63, QStringLiteral(u"Ж"), "\xF6"},                              // KOI8R
        {1, QStringLiteral(u"\u00FF"), "\xFF"},                          // OCTETS as bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FIBEncodeText(c.id, c.text), c.bytes) << c.id;
        EXPECT_EQ(FIBDecodeText(c.id, c.bytes), c.text) << c.id;
    }
    EXPECT_EQ(FIBDecodeText(52, "\x98"), QStringLiteral("?"));
    FIBHooks() = saved;
}

} // namespace
} // namespace harlock
