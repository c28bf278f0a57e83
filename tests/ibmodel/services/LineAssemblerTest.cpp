// The splitter of service and utility output into lines: pieces cut anywhere, CR LF and
// LF, blank lines dropped, and a long output without line feeds.
#include "ibmodel/services/IFServices.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

QStringList Lines(const QStringList& chunks)
{
    QStringList lines;
    TLineAssembler assembler;
    assembler.OnLine = [&](const QString& line) { lines << line; };
    for (const QString& chunk : chunks)
        assembler.Add(chunk);
    assembler.Flush();
    return lines;
}

} // namespace

TEST(LineAssembler, PiecesBecomeLines)
{
    const struct {
        const char* Name;
        QStringList Chunks;
        QStringList Lines;
    } cases[] = {
        {"whole lines", {"a\r\nb\n"}, {"a", "b"}},
        {"cut inside a line and a CR LF",
         {"fi", "rst\r", "\nsec", "ond\n", "third"},
         {"first", "second", "third"}},
        {"blank lines dropped", {"\n \r\n", "x\n\n", "   "}, {"x"}},
        {"a line feed alone", {"a", "\n", "\n", "b"}, {"a", "b"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.Chunks), c.Lines) << c.Name;
}

TEST(LineAssembler, OutputWithoutLineFeedsIsOneLine)
{
    // 100,000 pieces of a line that never ends: each piece is looked through once.
    QStringList chunks(100000, QStringLiteral("0123456789"));
    chunks << QStringLiteral("!\nnext");
    const QStringList lines = Lines(chunks);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 1000001);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("89!")));
    EXPECT_EQ(lines[1], QStringLiteral("next"));
}
