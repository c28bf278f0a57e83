/*
 * Checks a log file with a size bound, text search, the comparison of search settings and a list
 * of menu entries. Several tests run over a table whose rows hold the input and the expected
 * result, and stream the input into the failure text. Search positions count from 1, and the end
 * of a match is the position after its last character. The log tests write real files in temporary
 * directories.
 */
#include "foundation/util/CommonClasses.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LogFile, SizeLimitRoundingAndCutSizes)
{
    QTemporaryDir dir;
    // Limits are rounded up to whole 1024-byte units: 5000 becomes 5 * 1024 = 5120. The cut size
    // is a 64th of that, but at least 128: 100352 / 64 = 1568, while 5120 / 64 = 80 is raised to
    // 128. Zero and negative limits give 0 for both.
    struct Case {
        int32_t set, max, cut;
    } cases[] = {{0, 0, 0}, {-5, 0, 0}, {1, 1024, 128}, {5000, 5120, 128}, {8191, 8192, 128},
                 {8192, 8192, 128}, {100000, 100352, 1568}};
    for (const Case& c : cases) {
        TLogFile log(dir.filePath(QStringLiteral("a.log")), c.set);
        EXPECT_EQ(log.MaxSize(), c.max) << c.set;
        EXPECT_EQ(log.CutSize(), c.cut) << c.set;
    }
}

TEST(LogFile, NeverPassesItsBoundAndKeepsTheNewestText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("monitor.log"));
    QByteArray written;
    {
        // The inner scope destroys the log before the file is read back below.
        TLogFile log(path, 5000);
        for (int i = 0; i < 400; ++i) {
            QByteArray line = (i % 10 == 0) ? QByteArray("/*------  2026-12-21 10:00:") + QByteArray::number(i)
                                            : "SELECT * FROM T WHERE ID = " + QByteArray::number(i);
            // The file is already full at this point, so the log has to drop far more than one cut
            // of 128 bytes to fit this line.
            if (i == 200)
                line = QByteArray(700, 'L'); // longer than the cut size
            log.WriteLine(line);
            written += line + "\r\n";
            // Checked after each line, since a later cut could hide a bound that was passed for a
            // moment. 5120 is the limit of 5000 after rounding.
            ASSERT_LE(QFileInfo(path).size(), 5120) << "after line " << i;
        }
    }
    const QByteArray kept = readAll(path);
    // The file must also stay nearly full: at most one cut of 128 bytes and one line of under 100
    // bytes may be missing.
    EXPECT_GT(kept.size(), 5120 - 128 - 100);
    // The kept text is the exact tail of what was written, so bytes are lost only at the front.
    EXPECT_TRUE(written.endsWith(kept));
    EXPECT_TRUE(kept.contains("/*------  2026-12-21 10:00:390\r\n"));
    // Text is dropped in multiples of 4 bytes, not by lines, so the kept part may begin in the
    // middle of a line.
    EXPECT_EQ((written.size() - kept.size()) % 4, 0);
}

TEST(LogFile, NoLimitNeverCutsAndTheThreadFlushesToDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.log"));
    TLogFile log(path, 0);
    for (int i = 0; i < 2000; ++i)
        log.WriteLine("line " + QByteArray::number(i));
    const qint64 expected = 2000 * 2 + [] {
        qint64 n = 0;
        for (int i = 0; i < 2000; ++i)
            n += 5 + QByteArray::number(i).size();
        return n;
    }();
    QDeadlineTimer deadline(10000);
    // The log is still open here, so the size is reached only if the text is written out while the
    // log lives. The loop gives up after 10 seconds.
    while (QFileInfo(path).size() != expected && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        TThread::CheckSynchronize();
        QThread::msleep(5);
    }
    EXPECT_EQ(QFileInfo(path).size(), expected);
}

TEST(SearchText, PlainWholeWordCaseAndDirection)
{
    // For whole words the underscore and the dollar sign count as part of a word: "id" is not
    // found in "user_id", and "x" in "x$y x" matches only at 5. A comma ends a word.
    struct Case {
        const char* text;
        const char* find;
        uint8_t options;
        bool backward;
        // A backward search takes the last match that starts before end: in "ab ab ab" an end of 5
        // gives 4 to 6, and 0 stands for the whole text and gives 7 to 9.
        int32_t start, end;
        bool found;
        int32_t matchStart, matchEnd;
    } cases[] = {
        {"user_id", "id", TSearchInfo::soWholeWords, false, 1, 0, false, 0, 0},
        {"id,name", "id", TSearchInfo::soWholeWords, false, 1, 0, true, 1, 3},
        {"idx", "id", TSearchInfo::soWholeWords, false, 1, 0, false, 0, 0},
        {"a id", "id", TSearchInfo::soWholeWords, false, 1, 0, true, 3, 5},
        {"Select SELECT", "select", 0, false, 1, 0, true, 1, 7},
        {"Select SELECT", "SELECT", TSearchInfo::soCaseSensitive, false, 1, 0, true, 8, 14},
        {"ab ab ab", "ab", 0, true, 1, 5, true, 4, 6},  // nearest before the caret
        {"ab ab ab", "ab", 0, true, 1, 0, true, 7, 9},
        {"abc", "abcd", 0, false, 1, 0, false, 0, 0},
        {"abc", "c", 0, false, 4, 0, false, 0, 0},
        {"x$y x", "x", TSearchInfo::soWholeWords, false, 1, 0, true, 5, 6},
    };
    for (const Case& c : cases) {
        TSearchInfo info;
        info.FindText = QString::fromUtf8(c.find);
        info.Options = c.options;
        // SearchText overwrites both positions with the match, so it works on copies of the case's
        // values.
        int32_t start = c.start, end = c.end;
        const bool found = SearchText(QString::fromUtf8(c.text), start, info, c.backward, end);
        EXPECT_EQ(found, c.found) << c.text << " / " << c.find;
        if (found && c.found) {
            EXPECT_EQ(start, c.matchStart) << c.text << " / " << c.find;
            EXPECT_EQ(end, c.matchEnd) << c.text << " / " << c.find;
        }
    }
}

TEST(SearchText, RegularExpressions)
{
    TSearchInfo info;
    info.Options = TSearchInfo::soRegularExpression;
    info.FindText = QStringLiteral("t[0-9]+");
    int32_t start = 1, end = 0;
    QString matched;
    ASSERT_TRUE(SearchText(QStringLiteral("select * from T12, t3"), start, info, false, end, &matched));
    EXPECT_EQ(matched, QStringLiteral("T12"));
    // "T12" follows 14 characters, so it starts at 15 and ends before 15 + 3 = 18.
    EXPECT_EQ(start, 15);
    EXPECT_EQ(end, 18);
    info.Options |= TSearchInfo::soCaseSensitive;
    // The call before moved both positions to its match, so they are set back before each new
    // search.
    start = 1;
    end = 0;
    ASSERT_TRUE(SearchText(QStringLiteral("select * from T12, t3"), start, info, false, end, &matched));
    EXPECT_EQ(matched, QStringLiteral("t3"));
    start = 1;
    end = 0;
    info.Options = TSearchInfo::soRegularExpression | TSearchInfo::soWholeWords;
    EXPECT_FALSE(SearchText(QStringLiteral("xt1"), start, info, false, end));
}

TEST(SearchText, RegularExpressionsEndOnStopAndOnEndlessBacktracking)
{
    TSearchInfo info;
    info.Options = TSearchInfo::soRegularExpression;
    // Backward (the last position a match starts at), past a character outside the
    // BMP, and an invalid pattern.
    info.FindText = QStringLiteral("\\d+");
    // The character outside the BMP takes two UTF-16 units, and the positions count units.
    // Counting it as one would shift the matches after it.
    const QString text = QStringLiteral("a1 \U0001F600 b22 c333");
    int32_t start = 1, end = 0;
    QString matched;
    ASSERT_TRUE(SearchText(text, start, info, true, end, &matched));
    // The match is "3" and not "333", because the last digit alone is already a match and starts
    // furthest back.
    EXPECT_EQ(matched, QStringLiteral("3"));
    EXPECT_EQ(end, int32_t(text.size()) + 1);
    info.FindText = QStringLiteral("b(\\d)");
    start = 1;
    end = 0;
    ASSERT_TRUE(SearchText(text, start, info, false, end, &matched));
    EXPECT_EQ(text.mid(start - 1, end - start), QStringLiteral("b2"));
    info.FindText = QStringLiteral("(");
    start = 1;
    end = 0;
    EXPECT_FALSE(SearchText(text, start, info, false, end));

    // A pattern that backtracks without end fails at each position instead of hanging
    // the search; the text after it is still searched.
    info.FindText = QStringLiteral("(a+)+$|zz");
    // The nested plus can split 32 letters in exponentially many ways, and the "b" after them
    // keeps "$" from matching, so the matcher would try them all.
    const QString endless = QString(32, QLatin1Char('a')) + QStringLiteral("b zz");
    start = 1;
    end = 0;
    ASSERT_TRUE(SearchText(endless, start, info, false, end, &matched));
    EXPECT_EQ(matched, QStringLiteral("zz"));

    // A set stop ends the search between two positions.
    const std::atomic<bool> stop{true};
    // The same text was found in the search above, so a failure here comes from the stop flag.
    info.FindText = QStringLiteral("zz");
    start = 1;
    end = 0;
    EXPECT_FALSE(SearchText(endless, start, info, false, end, nullptr, &stop));
}

TEST(SearchInfo, EqualityIgnoresAction)
{
    TSearchInfo a, b;
    a.FindText = b.FindText = QStringLiteral("x");
    b.Action = TSearchInfo::ActionAll;
    EXPECT_TRUE(SameSearchInfo(a, b));
    // Unlike Action, the direction takes part in the comparison.
    b.Backward = 1;
    EXPECT_FALSE(SameSearchInfo(a, b));
}

TEST(ActionsList, EntriesSeparatorsAndSubMenus)
{
    QAction open(QStringLiteral("Open"));
    QObject sub;
    TActionsList list;
    EXPECT_EQ(list.AddAction(&open, false), 0);
    EXPECT_EQ(list.AddMenu(QStringLiteral("Tools"), true, &sub), 1);
    EXPECT_EQ(list.AddAction(&open, true), 2);
    EXPECT_EQ(list.AddMenu(QStringLiteral("More"), false), 3);
    // An entry is coded as "-" for a separator before it, "M" for a submenu and then the caption.
    // An action stores no caption of its own, so a plain one is an empty string.
    EXPECT_EQ(list, (QStringList{QString(), QStringLiteral("-MTools"), QStringLiteral("-"), QStringLiteral("MMore")}));
    EXPECT_FALSE(list.HasSeparatorBefore(0));
    EXPECT_TRUE(list.HasSeparatorBefore(1));
    EXPECT_TRUE(list.IsSubMenu(1));
    EXPECT_FALSE(list.IsSubMenu(2));
    // The list holds an empty string for this entry, so the caption comes from the action.
    EXPECT_EQ(list.GetCaption(0), QStringLiteral("Open"));
    EXPECT_EQ(list.GetCaption(1), QStringLiteral("Tools"));
    EXPECT_EQ(list.GetCaption(3), QStringLiteral("More"));
    EXPECT_EQ(list.GetAction(2), &open);
    EXPECT_EQ(list.GetSubItem(1), &sub);
    EXPECT_EQ(list.GetSubItem(0), nullptr);
}

} // namespace
} // namespace harlock
