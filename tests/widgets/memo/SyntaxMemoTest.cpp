// The syntax memo offscreen: offsets over UTF-8 positions, selection, bookmarks, gutter,
// styled ranges, undo limit, commands, macros, incremental search, folding and printing.
#include "widgets/memo/SyntaxMemo.h"

#include "widgets/memo/MemoAccessible.h"
#include "tests/support/Eventually.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace harlock;

namespace {

const QString kMixed = QString::fromUtf8("select 1 from rdb$database;\n"
                                         "-- Привет, мир\n"
                                         "漢字テキスト = 'x'\n"
                                         "a😀b𝄞c\n"
                                         "\n"
                                         "end");

// The memo's line index agrees with offsets counted on its own text.
void expectIndexMatches(const TSyntaxMemo& memo)
{
    // The expected values are counted afresh from the text on each call. A failed ASSERT here
    // leaves this helper only, and the calling test goes on.
    const QString text = memo.Text();
    ASSERT_EQ(memo.TextLength(), text.size());
    qsizetype start = 0;
    for (int line = 0; line < memo.LineCount(); ++line) {
        ASSERT_EQ(memo.LineOffset(line), start) << "line " << line;
        // Only LF counts as a line end here, so a text with a lone CR must not be passed in. After
        // the last line, start stays at the end of the text.
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        start = nl < 0 ? text.size() : nl + 1;
    }
    for (qsizetype offset = 0; offset <= text.size(); ++offset) {
        // An offset between the two halves of a pair has no UTF-8 position of its own, so the
        // round trip below could not hold for it.
        if (offset > 0 && offset < text.size() && text.at(offset).isLowSurrogate())
            continue; // inside a pair
        // A position is the number of UTF-8 bytes before the offset. In "a😀b" offset 3 lies after
        // "a" and the pair, which is 1 + 4 = 5 bytes.
        ASSERT_EQ(memo.OffsetToPosition(offset), text.left(offset).toUtf8().size()) << "offset " << offset;
        ASSERT_EQ(memo.PositionToOffset(memo.OffsetToPosition(offset)), offset);
        const QPoint p = memo.StrPosToCaretPos(offset);
        ASSERT_EQ(memo.CaretPosToStrPos(p), offset);
        ASSERT_EQ(memo.LineOffset(p.y()) + p.x(), offset);
    }
}

// For tests that need a laid-out widget: clicks, typed keys, painting or scrolling. Events are
// processed once so that the show has taken effect before the caller measures anything.
std::unique_ptr<TSyntaxMemo> shownMemo(const QString& text)
{
    auto memo = std::make_unique<TSyntaxMemo>();
    memo->resize(500, 320);
    memo->SetText(text);
    memo->show();
    QApplication::processEvents();
    return memo;
}

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(SyntaxMemo, OffsetsFollowEveryEdit)
{
    TSyntaxMemo memo;
    memo.SetText(kMixed);
    expectIndexMatches(memo);
    EXPECT_EQ(memo.LineCount(), 6);
    EXPECT_EQ(memo.LineText(3), QString::fromUtf8("a😀b𝄞c"));
    EXPECT_EQ(memo.LineLength(3), 7); // two characters outside the BMP count 2 each
    // Columns count UTF-16 units as well: "a" is one and 😀 two, so the offset 3 units into the
    // line is column 3, just before "b".
    EXPECT_EQ(memo.StrPosToCaretPos(memo.LineOffset(3) + 3), QPoint(3, 3));
    EXPECT_EQ(memo.TextRange(memo.LineOffset(3), memo.LineOffset(3) + 4), QString::fromUtf8("a😀b"));

    struct Edit {
        int64_t offset;
        int64_t removed;
        const char* inserted;
    };
    const Edit edits[] = {
        {0, 0, "Ω\n𝄞"},                         // start, with a new line
        {30, 0, "ж\n\n"},                      // middle
        {memo.TextLength(), 0, "\n末尾😀"},      // end (length of the text before the edits)
        {5, 20, ""},                           // a removal across lines
        {0, 3, "x"},                           // replace at the start
    };
    QSignalSpy changes(&memo, &TSyntaxMemo::TextChanged);
    for (const Edit& e : edits) {
        // Both ends are held to the current length, because the edits before this one have already
        // changed it.
        const int64_t at = std::min<int64_t>(e.offset, memo.TextLength());
        memo.SelectRange(at, std::min<int64_t>(at + e.removed, memo.TextLength()));
        memo.ReplaceSelText(QString::fromUtf8(e.inserted));
        expectIndexMatches(memo);
    }
    ASSERT_FALSE(changes.isEmpty());
    // The last edit: three units removed at 0, then one inserted.
    EXPECT_EQ(changes.last().at(0).toLongLong(), 0);
    // The arguments of TextChanged are offset, removed count, inserted count and lines, so index 2
    // is the inserted count.
    EXPECT_EQ(changes.last().at(2).toLongLong(), 1);

    // Undo changes the text without going through ReplaceSelText, so the index is checked once
    // more after it.
    memo.undo();
    memo.undo();
    expectIndexMatches(memo);
}

// Inserts that pair a CR or LF with its neighbour, or split a CR LF, keep the line index
// right; the changed-line marks are set only once a line-state band shows them.
TEST(SyntaxMemo, LineIndexFollowsInsertsOfEveryLineEnd)
{
    // Line starts counted as Scintilla does: CR LF, CR and LF each end a line.
    auto starts = [](const QString& text) {
        QList<int64_t> result{0};
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'\n' ||
                (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                result << i + 1;
        return result;
    };
    struct Case {
        const char* text;
        int64_t at;
        const char* inserted;
    };
    // The joins and splits are the hard cases. "x\r" put before the LF of "ab\ncd" still leaves
    // two lines, the second now at 5. "x\ny" put inside the CR LF of "ab\r\ncd" makes the CR a
    // line end of its own, so two lines become four, at 0, 3, 5 and 7.
    const Case cases[] = {
        {"ab\ncd", 5, "\nx\ny\n"},    // appended lines
        {"ab\ncd", 1, "1\r\n2\r3\n"}, // every kind of line end in the middle
        {"ab\ncd", 2, "x\r"},         // a CR before an LF: one line end
        {"ab\rcd", 3, "\nx\n"},       // an LF after a CR: joined to it
        {"ab\r\ncd", 3, "x\ny"},      // a CR LF split
        {"a😀\nb", 3, "ж\n𝄞\n"},       // characters of two units
    };
    for (const Case& c : cases) {
        TSyntaxMemo memo;
        memo.SetText(QString::fromUtf8(c.text));
        // An empty selection makes ReplaceSelText a plain insert.
        memo.SelectRange(c.at, c.at);
        memo.ReplaceSelText(QString::fromUtf8(c.inserted));
        const QString text = memo.Text();
        const QList<int64_t> expected = starts(text);
        // Stops the test on a different count, so that expected[line] below cannot run past its
        // end.
        ASSERT_EQ(memo.LineCount(), expected.size()) << c.text << " + " << c.inserted;
        for (int line = 0; line < memo.LineCount(); ++line)
            EXPECT_EQ(memo.LineOffset(line), expected[line])
                << c.text << " + " << c.inserted << " line " << line;
        EXPECT_EQ(memo.TextLength(), text.size());
    }

    TSyntaxMemo memo;
    memo.SetText(QStringLiteral("a\nb\nc"));
    memo.SelectRange(2, 2);
    memo.ReplaceSelText(QStringLiteral("x\ny"));
    EXPECT_TRUE(memo.LineModified(1));
    EXPECT_TRUE(memo.LineModified(2));
    // SCI_MARKERGET returns a bit mask with one bit for each marker on the line. The changed mark
    // is marker 24.
    const unsigned changedMark = 1u << 24;
    EXPECT_EQ(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1)) & changedMark, 0u);
    memo.AddGutterBand({gbLineState, 6, true});
    EXPECT_NE(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1)) & changedMark, 0u);
    EXPECT_NE(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 2)) & changedMark, 0u);
    EXPECT_EQ(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 0)) & changedMark, 0u);
    memo.SelectRange(0, 0);
    memo.ReplaceSelText(QStringLiteral("q"));
    EXPECT_NE(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 0)) & changedMark, 0u);

    // A log keeps the index and the line states, without marks or undo.
    memo.SetLogOnly(true);
    EXPECT_EQ(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 0)) & changedMark, 0u);
    memo.append(QStringLiteral("\nlogged\nlines"));
    EXPECT_TRUE(memo.LineModified(memo.LineCount() - 1));
    EXPECT_EQ(unsigned(memo.SendScintilla(QsciScintillaBase::SCI_MARKERGET, memo.LineCount() - 1)) &
                  changedMark,
              0u);
    EXPECT_FALSE(memo.isUndoAvailable());
    // The last line starts right behind the last LF, which gives a check that does not depend on
    // the memo's own line count.
    EXPECT_EQ(memo.LineOffset(memo.LineCount() - 1), memo.Text().lastIndexOf(u'\n') + 1);
}

// AppendText ends as append does: the same text, line index, change notice, line states
// and no undo, also on a read-only memo.
TEST(SyntaxMemo, AppendTextEndsAsAppendDoes)
{
    const struct {
        const char* start;
        const char* added;
    } cases[] = {
        {"", "first\nsecond"},
        {"ab\ncd", "\nx\ny\n"},
        {"ab\r", "\nc\rd\r\n"},   // an LF joining the CR before it
        {"a😀", "ж\n𝄞\n末尾"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Appending is a program's act, not the user's, so it has to work with the read-only state
        // on and leave that state as it was.
        for (bool readOnly : {false, true}) {
            TSyntaxMemo plain, fast;
            // One list of notices for each memo. The arguments are kept as variants so that two
            // whole lists can be compared at once, in order and in number.
            QList<QList<QVariant>> notices[2];
            TSyntaxMemo* memos[2] = {&plain, &fast};
            for (int k = 0; k < 2; ++k) {
                memos[k]->SetText(QString::fromUtf8(c.start));
                memos[k]->SetReadOnly(readOnly);
                QObject::connect(memos[k], &TSyntaxMemo::TextChanged, [&notices, k](qint64 at, qint64 removed,
                                                                                   qint64 inserted, int lines) {
                    notices[k].append({QVariant::fromValue(at), QVariant::fromValue(removed),
                                       QVariant::fromValue(inserted), lines});
                });
            }
            plain.append(QString::fromUtf8(c.added));
            fast.AppendText(QString::fromUtf8(c.added));
            EXPECT_EQ(fast.Text(), plain.Text());
            EXPECT_EQ(notices[1], notices[0]);
            ASSERT_EQ(fast.LineCount(), plain.LineCount());
            for (int line = 0; line < plain.LineCount(); ++line) {
                EXPECT_EQ(fast.LineOffset(line), plain.LineOffset(line)) << "line " << line;
                EXPECT_EQ(fast.LineModified(line), plain.LineModified(line)) << "line " << line;
            }
            // The helper counts LF alone, so texts holding a CR are checked only against the memo
            // filled by append.
            if (!fast.Text().contains(u'\r'))
                expectIndexMatches(fast);
            EXPECT_FALSE(fast.isUndoAvailable());
            EXPECT_EQ(fast.isReadOnly(), readOnly);
        }
    }
}

// On a long text, keys and commands hold Scintilla's notices after a change back and send
// them themselves: everything a listener sees equals what an accessibility client's memo sees.
TEST(SyntaxMemo, KeysAndCommandsOnALongTextSendScintillasNotices)
{
    QString text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += (i % 3 == 0 ? QStringLiteral("line %1 \u0436\u0436 \U0001F600\r\n") : QStringLiteral("row %1\n")).arg(i);
    using TNotices = QList<QList<QVariant>>;
    // What one memo's listeners saw. Raw holds Scintilla's own insert and delete notices, Changes
    // the arguments of TextChanged, and the counters the two QScintilla signals. None of it is
    // cleared between steps, so a difference in one step also shows in those after it.
    struct TSide {
        TSyntaxMemo Memo;
        TNotices Raw, Changes;
        int TextChanges = 0, LinesChanges = 0;
    };
    TSide sides[2]; // 0: quiet, 1: with an accessibility client
    for (TSide& side : sides) {
        // Both sides need the same indentation settings, or the indent step would produce
        // different texts.
        side.Memo.setIndentationsUseTabs(false);
        side.Memo.setIndentationWidth(2);
        side.Memo.SetText(text);
        QObject::connect(&side.Memo, &QsciScintillaBase::SCN_MODIFIED,
                         [&side](int position, int type, const char* bytes, int length, int linesAdded, int, int,
                                 int, int, int) {
                             using S = QsciScintillaBase;
                             // Only these flags are compared: insert or delete, and whether a user
                             // action, an undo or a redo caused it. Other bits in the type are
                             // masked out.
                             const int kinds = S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT | S::SC_PERFORMED_USER |
                                               S::SC_PERFORMED_UNDO | S::SC_PERFORMED_REDO;
                             // The QByteArray built here copies the bytes, as Scintilla's pointer
                             // is good only during the notice.
                             if (type & (S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT))
                                 side.Raw.append({position, type & kinds, QByteArray(bytes, length), linesAdded});
                         });
        QObject::connect(&side.Memo, &TSyntaxMemo::TextChanged,
                         [&side](qint64 at, qint64 removed, qint64 inserted, int lines) {
                             side.Changes.append({QVariant::fromValue(at), QVariant::fromValue(removed),
                                                  QVariant::fromValue(inserted), lines});
                         });
        QObject::connect(&side.Memo, &QsciScintilla::textChanged, [&side] { ++side.TextChanges; });
        QObject::connect(&side.Memo, &QsciScintilla::linesChanged, [&side] { ++side.LinesChanges; });
    }
    // Every third line ends in CR LF; the columns below stay in the ASCII head of a line.
    const int middle = sides[0].Memo.LineCount() / 2 + 1;
    struct TStep {
        const char* name;
        int fromLine, fromCol, toLine, toCol; // the selection (-1: left as it is; -2: the end)
        int command;                          // 0: the key below
        const char* key;
    };
    const TStep steps[] = {
        {"a letter in the middle", middle, 2, middle, 2, 0, "x"},
        {"two bytes at the end", -2, 0, -2, 0, 0, "ж"},
        {"typed over a selection across lines", middle - 3, 1, middle + 3, 2, 0, "y"},
        {"a new line", middle, 3, middle, 3, 339, nullptr},
        {"a backspace over a CR LF", 4, 0, 4, 0, 331, nullptr},
        {"a delete of lines", 10, 2, 40, 1, 332, nullptr},
        {"a line deleted", 2, 1, 2, 1, 337, nullptr},
        {"lines indented, one insert each", 50, 0, 90, 0, 350, nullptr},
        {"undo of the indent", -1, 0, -1, 0, 304, nullptr},
        {"undo of the line deleted", -1, 0, -1, 0, 304, nullptr},
        {"redo", -1, 0, -1, 0, 305, nullptr},
        {"a tab at the start", 0, 0, 0, 0, 353, nullptr},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        for (int k = 0; k < 2; ++k) {
            TSyntaxMemo& memo = sides[k].Memo;
            // The accessibility state belongs to the whole application, so it is switched on only
            // while side 1 takes its step and off again afterwards. Otherwise side 0 would lose
            // its quiet path.
            QAccessible::setActive(k == 1);
            auto at = [&memo](int line, int col) {
                // Line -2 stands for the end of the text, and the column is then ignored.
                return line == -2 ? memo.TextLength() : memo.LineOffset(line) + col;
            };
            if (step.fromLine != -1)
                memo.SelectRange(at(step.fromLine, step.fromCol), at(step.toLine, step.toCol));
            if (step.command) {
                EXPECT_TRUE(memo.ExecCommand(step.command));
            } else {
                // The key code is the same for every typed step. What gets typed comes from the
                // event's text, so "ж" needs no key code of its own.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString::fromUtf8(step.key));
                QApplication::sendEvent(&memo, &press);
            }
            QAccessible::setActive(false);
        }
        // Stops here when the texts differ, since the steps that follow would then compare two
        // unrelated histories.
        ASSERT_EQ(sides[0].Memo.Text(), sides[1].Memo.Text());
        EXPECT_EQ(sides[0].Raw, sides[1].Raw);
        EXPECT_EQ(sides[0].Changes, sides[1].Changes);
        EXPECT_EQ(sides[0].TextChanges, sides[1].TextChanges);
        EXPECT_EQ(sides[0].LinesChanges, sides[1].LinesChanges);
        ASSERT_EQ(sides[0].Memo.LineCount(), sides[1].Memo.LineCount());
        for (int line = 0; line < sides[1].Memo.LineCount(); ++line)
            ASSERT_EQ(sides[0].Memo.LineOffset(line), sides[1].Memo.LineOffset(line)) << "line " << line;
        EXPECT_EQ(sides[0].Memo.TextLength(), sides[0].Memo.Text().size());
    }
    // Makes sure that the lists compared above were not simply empty. There are twelve steps, and
    // the indent alone touches many lines.
    EXPECT_GT(sides[1].Raw.size(), 12);
    EXPECT_TRUE(sides[0].Memo.CanUndo());
}

// The memo's accessibility interface is its own (QScintilla's counts characters from the
// start of the text) and answers in the memo's UTF-16 offsets.
TEST(SyntaxMemo, AccessibleTextInOffsets)
{
    auto memo = shownMemo(kMixed);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(memo.get());
    // The cast proves that the query gave the memo's own interface and not the one from
    // QScintilla.
    ASSERT_NE(dynamic_cast<TSyntaxMemoAccessible*>(iface), nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    QAccessibleEditableTextInterface* edit = iface->editableTextInterface();
    ASSERT_TRUE(text && edit);
    EXPECT_TRUE(iface->state().editable && iface->state().multiLine);

    EXPECT_EQ(text->characterCount(), kMixed.size());
    const int line3 = int(memo->LineOffset(3));
    EXPECT_EQ(text->text(line3, line3 + 4), QString::fromUtf8("a😀b"));
    struct {
        QAccessible::TextBoundaryType type;
        int offset;
        const char* expected;
    } units[] = {
        {QAccessible::LineBoundary, line3 + 2, "a😀b𝄞c\n"},
        {QAccessible::WordBoundary, 2, "select"},
        {QAccessible::WordBoundary, int(memo->LineOffset(1)) + 4, "Привет"},
        {QAccessible::CharBoundary, line3 + 1, "😀"},
        {QAccessible::LineBoundary, text->characterCount(), "end"},
    };
    for (const auto& u : units) {
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(u.offset, u.type, &start, &end), QString::fromUtf8(u.expected)) << u.offset;
        // The returned start and end must cut out the same string, so a right text with wrong
        // bounds fails too.
        EXPECT_EQ(text->text(start, end), QString::fromUtf8(u.expected));
    }
    int start = -1, end = -1;
    EXPECT_EQ(text->textAfterOffset(line3 + 2, QAccessible::LineBoundary, &start, &end), QStringLiteral("\n"));
    EXPECT_EQ(text->textBeforeOffset(line3 + 2, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("漢字テキスト = 'x'\n"));
    EXPECT_EQ(start, int(memo->LineOffset(2)));

    memo->SelectRange(line3 + 1, line3 + 3);
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(line3 + 1, line3 + 3));
    // Placing the cursor also drops the selection, which the count of 0 below confirms.
    text->setCursorPosition(5);
    EXPECT_EQ(text->cursorPosition(), 5);
    EXPECT_EQ(text->selectionCount(), 0);

    // A character's rectangle points back at it.
    const QRect rect = text->characterRect(line3 + 3);
    EXPECT_FALSE(rect.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(rect.center()), line3 + 3);

    // The replacement comes first because the insert at 0 shifts everything by three, after which
    // line3 would no longer be the start of the line. The last three characters deleted are "end",
    // which chopped(3) mirrors in the expected text.
    edit->replaceText(line3, line3 + 1, QStringLiteral("Ω"));
    edit->insertText(0, QStringLiteral("-- "));
    edit->deleteText(text->characterCount() - 3, text->characterCount());
    EXPECT_EQ(memo->Text(), QStringLiteral("-- ") + QString(kMixed).replace(line3, 1, QStringLiteral("Ω")).chopped(3));
    memo->SetReadOnly(true);
    // On a read-only memo the insert must have no effect: the text still starts with "-- " and not
    // with "x-- ".
    edit->insertText(0, QStringLiteral("x"));
    EXPECT_TRUE(memo->Text().startsWith(QStringLiteral("-- ")));
    EXPECT_TRUE(iface->state().readOnly);
}

TEST(SyntaxMemo, SelectionAsOffsets)
{
    TSyntaxMemo memo;
    memo.SetText(kMixed);
    const int64_t line3 = memo.LineOffset(3);
    // The five units are 😀 (2), "b" (1) and 𝄞 (2).
    memo.SelectRange(line3 + 1, line3 + 6);
    EXPECT_EQ(memo.SelStart(), line3 + 1);
    EXPECT_EQ(memo.SelLength(), 5);
    EXPECT_EQ(memo.GetSelEnd(), line3 + 6);
    EXPECT_EQ(memo.SelText(), QString::fromUtf8("😀b𝄞"));
    // Moves the end and keeps the start, so the selection grows by "c". SetSelStart below instead
    // collapses the selection and takes the caret along.
    memo.SetSelEnd(line3 + 7);
    EXPECT_EQ(memo.SelText(), QString::fromUtf8("😀b𝄞c"));
    memo.SetSelStart(10);
    EXPECT_EQ(memo.SelLength(), 0);
    EXPECT_EQ(memo.CaretOffset(), 10);
    memo.SetCaretPos(QPoint(100, 1)); // the caret stays in the text
    EXPECT_EQ(memo.CaretPos(), QPoint(memo.LineLength(1), 1));
}

TEST(SyntaxMemo, BookmarksMoveWithTheText)
{
    TSyntaxMemo memo;
    memo.SetText(numberedLines(10));
    memo.SetBookmark(3, 2);
    memo.SetBookmark(7, 6);
    EXPECT_TRUE(memo.HasBookmark(3));
    EXPECT_FALSE(memo.HasBookmark(4));
    memo.SelectRange(0, 0);
    memo.ReplaceSelText(QStringLiteral("a\nb\n"));
    EXPECT_EQ(memo.BookmarkLine(3), 4);
    EXPECT_EQ(memo.BookmarkLine(7), 8);
    memo.SetCaretPos(QPoint(0, 5));
    EXPECT_EQ(memo.NextBookmark(true), 7);
    EXPECT_EQ(memo.NextBookmark(false), 3);
    EXPECT_TRUE(memo.ExecCommand(404)); // go to bookmark 3
    EXPECT_EQ(memo.CaretLine(), 4);
    memo.SetCaretPos(QPoint(0, 1));
    EXPECT_TRUE(memo.ExecCommand(414)); // toggle bookmark 3: moves it to the caret line
    EXPECT_EQ(memo.BookmarkLine(3), 1);
    // The bookmark is already on the caret line, so the same command now removes it. The command
    // that goes to bookmark 3 is then disabled.
    EXPECT_TRUE(memo.ExecCommand(414));
    EXPECT_FALSE(memo.HasBookmark(3));
    EXPECT_FALSE(memo.IsCommandEnabled(404));

    // The marker stack returns to the dropped lines in reverse order.
    memo.SetCaretPos(QPoint(0, 2));
    // Command 430 drops a marker and 431 takes the newest one off the stack. With markers on 2 and
    // 9, the first 431 goes to 9 and leaves 2. The swap goes to 2 and leaves 9, and the last 431
    // returns to 9 and empties the stack.
    memo.ExecCommand(430);
    memo.SetCaretPos(QPoint(0, 9));
    memo.ExecCommand(430);
    memo.SetCaretPos(QPoint(0, 0));
    memo.ExecCommand(431);
    EXPECT_EQ(memo.CaretLine(), 9);
    memo.ExecCommand(432); // swap: to line 2, leaving a marker on 9
    EXPECT_EQ(memo.CaretLine(), 2);
    memo.ExecCommand(431);
    EXPECT_EQ(memo.CaretLine(), 9);
    EXPECT_EQ(memo.MarkerStackCount(), 0);
}

TEST(SyntaxMemo, GutterClickReportsItsBand)
{
    auto memo = shownMemo(numberedLines(30));
    // Given a width of 0, the number band still comes out with a width above 0, so the test reads
    // the width and places its points relative to it.
    memo->AddGutterBand({gbLineNumbers, 0, true});
    const int marks = memo->AddGutterBand({gbBookmarks, 18, true});
    QApplication::processEvents();
    const int numbersWidth = memo->marginWidth(0);
    ASSERT_GT(numbersWidth, 0);
    // The bookmark band is 18 pixels wide and starts where the numbers end: 3 pixels in is inside
    // it, and 40 pixels in is past both bands, which gives -1.
    EXPECT_EQ(memo->GutterBandAt(numbersWidth + 3), marks);
    EXPECT_EQ(memo->GutterBandAt(2), 0);
    EXPECT_EQ(memo->GutterBandAt(numbersWidth + 40), -1);

    QSignalSpy clicks(memo.get(), &TSyntaxMemo::GutterClick);
    QSignalSpy doubles(memo.get(), &TSyntaxMemo::GutterDblClick);
    const int lineHeight = memo->textHeight(0);
    const QPoint onLine4(numbersWidth + 5, lineHeight * 4 + lineHeight / 2);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, onLine4);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), marks);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 4);
    // No double-click event is sent by hand: the second of two plain clicks on one spot has to
    // count as a double click.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, onLine4);
    EXPECT_EQ(doubles.count(), 1);

    memo->SetGutterObjects({{6, 12, marks, QStringLiteral("Breakpoint: a > 1")}});
    EXPECT_EQ(memo->GutterHintAt(QPoint(numbersWidth + 5, lineHeight * 6 + 2)), QStringLiteral("Breakpoint: a > 1"));
    EXPECT_EQ(memo->GutterHintAt(QPoint(numbersWidth + 5, lineHeight * 7 + 2)), QString());
}

// Two marks on one line: the line shows the one that matters more (the debugger's line over
// an error, both over a breakpoint), in its background as on a line of its own.
TEST(SyntaxMemo, TheWeightierOfTwoLineMarksShowsOnTheLine)
{
    auto memo = shownMemo(numberedLines(8));
    memo->SetLineMarkBackground(lmDebug, QColor(0x00, 0x00, 0x80));
    memo->SetLineMarkBackground(lmBreakpoint, QColor(0xc0, 0x00, 0x00));
    memo->SetLineMarkBackground(lmError, QColor(0x00, 0x80, 0x00));
    // The colour of the paper right of a line's text.
    const auto lineColor = [&](int line) {
        // Reads one pixel 40 from the right edge, at half the height of the line. The short "line
        // N" texts do not reach that far, so the pixel shows the background and not a letter.
        const QImage shot = memo->viewport()->grab().toImage();
        const long position = long(memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        const int y = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) +
                      memo->textHeight(line) / 2;
        return shot.pixelColor(shot.width() - 40, y);
    };
    struct TCase {
        TLineMark Under;
        TLineMark Over;
    };
    for (const TCase& c : {TCase{lmBreakpoint, lmDebug}, TCase{lmError, lmDebug}, TCase{lmBreakpoint, lmError},
                           TCase{lmDisabledBreakpoint, lmDebug}}) {
        SCOPED_TRACE(testing::Message() << c.Under << " under " << c.Over);
        // The memo is shared by the cases, so marks left by the previous one are taken off first.
        // Line -1 means none.
        for (TLineMark mark : {lmError, lmDebug, lmBreakpoint, lmDisabledBreakpoint})
            memo->SetLineMark(mark, -1);
        // Line 1 alone, line 3 alone, line 5 both, added in either order.
        memo->AddLineMark(c.Under, 1);
        memo->AddLineMark(c.Over, 3);
        memo->AddLineMark(c.Over, 5);
        memo->AddLineMark(c.Under, 5);
        QApplication::processEvents();
        const QColor under = lineColor(1);
        const QColor over = lineColor(3);
        // With equal colours the comparison below would pass whichever mark was shown.
        ASSERT_NE(under, over);
        EXPECT_EQ(lineColor(5), over) << lineColor(5).name().toStdString();
        EXPECT_TRUE(memo->HasLineMark(c.Under, 5) && memo->HasLineMark(c.Over, 5));
    }
}

// A caret placed far down while the memo was small scrolls it; once the memo is tall enough
// for the whole text, the text shows from its first line, with or without scrolling past
// the last line.
TEST(SyntaxMemo, AShortTextShowsFromItsFirstLineOnceItFits)
{
    for (const bool pastEnd : {false, true}) {
        SCOPED_TRACE(pastEnd ? "scrolling past the last line" : "ending at the last line");
        auto memo = shownMemo(numberedLines(20));
        memo->SetOptions(pastEnd ? TSyntaxMemoOptions(soKeepCaretInText | soScrollLastLine)
                                 : TSyntaxMemoOptions(soKeepCaretInText));
        memo->resize(500, 3 * memo->textHeight(0) + 10);
        QApplication::processEvents();
        memo->SetCaretPos(QPoint(2, 16));
        QApplication::processEvents();
        ASSERT_GT(memo->firstVisibleLine(), 0) << "the small memo did not scroll";
        memo->resize(500, 30 * memo->textHeight(0));
        // The memo now has room for 30 lines against a text of 20. The scroll back may come with a
        // later event, so the test waits for it and does not look at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return memo->firstVisibleLine() == 0; }, 60000));
        EXPECT_EQ(memo->CaretPos(), QPoint(2, 16));
    }
}

// A caret placed while the memo was narrow scrolled the text sideways; once the memo is wide
// enough for the caret the lines show from their first column.
TEST(SyntaxMemo, ALineShowsFromItsFirstColumnOnceTheCaretFits)
{
    auto memo = shownMemo(QStringLiteral("SELECT C.NAME FROM CUSTOMERS C WHERE WHERE\nsecond line"));
    memo->resize(120, 200);
    QApplication::processEvents();
    // The first line is 42 characters long, so column 40 lies close to its end and far outside 120
    // pixels.
    memo->SetCaretPos(QPoint(40, 0));
    QApplication::processEvents();
    ASSERT_GT(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0) << "the narrow memo did not scroll";
    memo->resize(800, 200);
    ASSERT_EVENTUALLY(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET) == 0, 60000);
    EXPECT_EQ(memo->CaretPos(), QPoint(40, 0));
    // Too narrow for the caret still: the text stays scrolled.
    memo->resize(120, 200);
    memo->SetCaretPos(QPoint(40, 0));
    QApplication::processEvents();
    // A resize that still leaves the caret outside the width. It must not bring the text back to
    // its first column, as that would hide the caret.
    memo->resize(130, 200);
    // Several rounds of events let a delayed scroll happen, so that the check does not pass merely
    // because it came too early.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_GT(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
}

TEST(SyntaxMemo, LineNumberStyles)
{
    auto memo = shownMemo(numberedLines(12));
    memo->AddGutterBand({gbLineNumbers, 0, true});
    EXPECT_EQ(memo->LineNumberText(3), QStringLiteral("4"));
    memo->SetLineNumberStyle(lnEveryFifth);
    QStringList shown;
    for (int line = 0; line < 11; ++line)
        shown << memo->LineNumberText(line);
    // Line indexes count from 0 and numbers from 1. Shown are 1, 5 and 10, at indexes 0, 4 and 9,
    // so the first line has its number although 1 is not a multiple of five.
    EXPECT_EQ(shown.join(QLatin1Char(',')), QStringLiteral("1,,,,5,,,,,10,"));
    memo->SetLineNumberStyle(lnCurrentOnly);
    memo->SetCaretPos(QPoint(0, 7));
    QApplication::processEvents();
    EXPECT_EQ(memo->LineNumberText(7), QStringLiteral("8"));
    EXPECT_EQ(memo->LineNumberText(0), QString());
    // The owner numbers the lines of a statement from its own start.
    memo->SetLineNumberStyle(lnEvery);
    memo->OnGetLineNumber = [](int& number, int) {
        number += 100;
        return number != 103;
    };
    memo->SetLineNumberStyle(lnEvery);
    EXPECT_EQ(memo->LineNumberText(0), QStringLiteral("101"));
    EXPECT_EQ(memo->LineNumberText(2), QString());
}

// Scintilla's line-number style names no family of its own, which Qt matched to a font
// that changed from one memo to the next; the numbers name the application's font.
TEST(SyntaxMemo, LineNumbersNameTheirFont)
{
    auto memo = shownMemo(numberedLines(12));
    memo->AddGutterBand({gbLineNumbers, 0, true});
    auto styleFamily = [&memo] {
        // Scintilla writes the name into this buffer as UTF-8. Zeroing it first keeps the string
        // ended whatever is written.
        char name[128] = {};
        memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_LINENUMBER, name);
        return QString::fromUtf8(name);
    };
    const QFont app = QApplication::font();
    EXPECT_EQ(styleFamily(), app.family());
    // Scintilla gives fractional sizes in hundredths of a point, so a font of 10.5 points reads as
    // 1050.
    EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, QsciScintillaBase::STYLE_LINENUMBER),
              long(app.pointSizeF() * 100));
    // A font set for the margins replaces it, and the band is sized again for it.
    const int before = memo->marginWidth(0);
    QFont large(QStringLiteral("DejaVu Sans Mono"));
    // Three times the size makes the digits clearly wider, so the band has to grow if it is
    // measured again.
    large.setPointSize(app.pointSize() * 3);
    memo->setMarginsFont(large);
    EXPECT_EQ(styleFamily(), large.family());
    EXPECT_GT(memo->marginWidth(0), before);
}

TEST(SyntaxMemo, StyledRangeRepaintsOnlyItsSpan)
{
    auto memo = shownMemo(numberedLines(40));
    TMemoStyle link;
    link.Name = QStringLiteral("Identifier link");
    link.Color = Qt::blue;
    link.Underline = true;
    const int style = memo->AddRangeStyle(link);
    ASSERT_EQ(style, 0);
    // Lets the paints still pending from showing the memo and adding the style run before the spy
    // is installed, as they would count as repainted area.
    QApplication::processEvents();

    // Gathers the area of every paint event on the viewport. Returning false passes the event on,
    // so painting goes on as usual.
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    memo->viewport()->installEventFilter(&spy);
    const int lineHeight = memo->textHeight(0);
    const TStyledRange range{memo->LineOffset(5) + 2, 3, style};
    for (const bool add : {true, false}) {
        spy.painted = QRegion();
        add ? memo->AddStyledRange(range) : memo->RemoveStyledRange(range);
        QApplication::processEvents();
        EXPECT_EQ(memo->HasRangeStyle(range.Offset + 1, style), add);
        EXPECT_FALSE(memo->HasRangeStyle(range.Offset + 4, style));
        const QRect r = spy.painted.boundingRect();
        EXPECT_FALSE(r.isEmpty());
        EXPECT_LE(r.height(), 2 * lineHeight) << "repainted " << r.height() << " px";
        EXPECT_GE(r.top(), 4 * lineHeight);
    }

    // Style runs from a worker's token list land on their lines.
    TMemoStyle keyword;
    keyword.Name = QStringLiteral("Keyword");
    keyword.Bold = true;
    const int kw = memo->AddStyle(keyword);
    memo->ApplyStyleRuns(2, 3, {{memo->LineOffset(2), 4, kw}, {memo->LineOffset(3) + 5, 1, kw}});
    EXPECT_EQ(memo->StyleAt(memo->LineOffset(2) + 3), kw);
    EXPECT_EQ(memo->StyleAt(memo->LineOffset(2) + 4), 0);
    EXPECT_EQ(memo->StyleAt(memo->LineOffset(3) + 5), kw);
    // Style names are found whatever their case: the style was added as "Keyword".
    EXPECT_EQ(memo->IndexOfStyle(QStringLiteral("keyword")), kw);
}

TEST(SyntaxMemo, WorkersPostStylesForTheTextTheySaw)
{
    TSyntaxMemo memo;
    memo.SetText(numberedLines(5));
    TMemoStyle keyword;
    keyword.Name = QStringLiteral("Keyword");
    const int kw = memo.AddStyle(keyword);
    TMemoStyle link;
    link.Name = QStringLiteral("Identifier link");
    link.Color = Qt::blue;
    const int ln = memo.AddRangeStyle(link);
    // The change count is taken together with the copy, before the worker starts. It tells the
    // memo which state of the text the posted offsets belong to.
    const uint64_t seen = memo.ChangeCount();
    const QString copy = memo.Text();
    std::thread worker([&] {
        // The worker reads only its copy and posts what it found.
        const int64_t line2 = copy.indexOf(QStringLiteral("line 2"));
        memo.PostStyleRuns(seen, 2, 2, {{line2, 4, kw}});
        memo.PostStyledRanges(seen, {{line2 + 5, 1, ln}}, {});
    });
    // Joining first means that both posts are done. That nothing is styled yet therefore comes
    // from the waiting event loop and not from a slow worker.
    worker.join();
    EXPECT_EQ(memo.StyleAt(memo.LineOffset(2)), 0); // nothing before the main thread runs it
    QApplication::processEvents();
    EXPECT_EQ(memo.StyleAt(memo.LineOffset(2)), kw);
    EXPECT_TRUE(memo.HasRangeStyle(memo.LineOffset(2) + 5, ln));

    // Runs computed before an edit are dropped.
    const uint64_t stale = memo.ChangeCount();
    memo.SetSelStart(0);
    memo.ReplaceSelText(QStringLiteral("x"));
    // The offset is read after the edit and fits the new text, so the old change count is the one
    // reason left for dropping the run.
    memo.PostStyleRuns(stale, 3, 3, {{memo.LineOffset(3), 4, kw}});
    QApplication::processEvents();
    EXPECT_EQ(memo.StyleAt(memo.LineOffset(3)), 0);
}

// Five separate inserts against a limit of three: undo goes back from "01234" to "01" and no
// further.
TEST(SyntaxMemo, UndoLimit)
{
    TSyntaxMemo memo;
    memo.SetText(QString());
    memo.SetMaxUndo(3);
    for (int i = 0; i < 5; ++i) {
        memo.SetSelStart(memo.TextLength());
        memo.ReplaceSelText(QString::number(i));
    }
    EXPECT_EQ(memo.Text(), QStringLiteral("01234"));
    int undone = 0;
    // The bound of 10 ends the loop should CanUndo never turn false, so a broken limit fails the
    // count below and does not hang the test.
    while (memo.CanUndo() && undone < 10) {
        memo.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(memo.Text(), QStringLiteral("01"));
    memo.Redo();
    EXPECT_EQ(memo.Text(), QStringLiteral("012"));
    EXPECT_TRUE(memo.CanUndo());
    // A limit of 0 means no limit. From "012" three undos reach the empty text, so the steps that
    // the limit had held back were still there.
    memo.SetMaxUndo(0);
    memo.Undo();
    memo.Undo();
    memo.Undo();
    EXPECT_EQ(memo.Text(), QString());
}

TEST(SyntaxMemo, CommandsChangeTextAndCaret)
{
    struct Case {
        int command;
        const char* text;
        int64_t selStart, selEnd;
        const char* expectText;
        int64_t expectCaret; // -1: not checked
    };
    // Each row gives a command number, the text and selection before it, and the text and caret
    // after it. Commands 339 and 340 both split "ab" and differ in the caret, which ends after the
    // break (2) or before it (1). Command 362 has no selection and changes the word around the
    // caret. In the last row the selection touches both lines, so each gets the four spaces of the
    // indentation width.
    const Case cases[] = {
        {8, "abc\ndef", 1, 1, "abc\ndef", 3},
        {15, "abc\ndef", 6, 6, "abc\ndef", 0},
        {16, "abc\ndef", 0, 0, "abc\ndef", 7},
        {337, "abc\ndef\nghi", 5, 5, "abc\nghi", -1},
        {365, "abc def", 0, 3, "ABC def", -1},
        {367, "aBc def", 0, 3, "AbC def", -1},
        {368, "hello wORLD", 0, 11, "Hello World", -1},
        {362, "hello world", 7, 7, "hello WORLD", 7},
        {562, "b\nc\na", 0, 5, "a\nb\nc", -1},
        {563, "b\nc\na", 0, 5, "c\nb\na", -1},
        {331, "abc", 2, 2, "ac", 1},
        {332, "abc", 1, 1, "ac", 1},
        {339, "ab", 1, 1, "a\nb", 2},
        {340, "ab", 1, 1, "a\nb", 1},
        {353, "ab", 1, 1, "a\tb", 2},
        {350, "ab\ncd", 0, 4, "    ab\n    cd", -1},
    };
    for (const Case& c : cases) {
        TSyntaxMemo memo;
        memo.setIndentationsUseTabs(false);
        memo.setIndentationWidth(4);
        memo.SetText(QString::fromUtf8(c.text));
        memo.SelectRange(c.selStart, c.selEnd);
        EXPECT_TRUE(memo.ExecCommand(c.command)) << c.command;
        EXPECT_EQ(memo.Text(), QString::fromUtf8(c.expectText)) << c.command;
        if (c.expectCaret >= 0) {
            EXPECT_EQ(memo.CaretOffset(), c.expectCaret) << c.command;
        }
    }
    TSyntaxMemo readOnly;
    readOnly.SetText(QStringLiteral("abc"));
    readOnly.SetReadOnly(true);
    // Command 337 deletes a line and is off in a read-only memo. Command 16 just moves the caret
    // and stays on.
    EXPECT_FALSE(readOnly.IsCommandEnabled(337));
    EXPECT_TRUE(readOnly.IsCommandEnabled(16));

    // Program commands go to the owner.
    int extra = 0;
    // An id that the memo does not handle itself is passed to this callback, and its true becomes
    // the result of ExecCommand.
    readOnly.OnExtraCommand = [&extra](int id, void*) {
        extra = id;
        return true;
    };
    EXPECT_TRUE(readOnly.ExecCommand(1012));
    EXPECT_EQ(extra, 1012);
}

TEST(SyntaxMemo, MacroRecordAndPlay)
{
    auto memo = shownMemo(QStringLiteral("a\nb"));
    memo->SetSelStart(0);
    // Playing stays disabled until a macro has been recorded. Command 570 both starts and ends the
    // recording.
    EXPECT_FALSE(memo->IsCommandEnabled(573));
    memo->ExecCommand(570);
    EXPECT_TRUE(memo->MacroRecording());
    memo->ExecCommand(8); // end of line
    QTest::keyClicks(memo.get(), QStringLiteral("xy"));
    memo->ExecCommand(4); // down
    memo->ExecCommand(570);
    EXPECT_FALSE(memo->MacroRecording());
    EXPECT_EQ(memo->Text(), QStringLiteral("axy\nb"));
    ASSERT_TRUE(memo->IsCommandEnabled(573));
    memo->ExecCommand(573);
    EXPECT_EQ(memo->Text(), QStringLiteral("axy\nbxy"));
}

// A key the memo has no command for reaches the window's shortcuts; a key it maps stays with it.
TEST(SyntaxMemo, UnmappedKeysReachTheWindowsShortcuts)
{
    QWidget window;
    window.resize(500, 320);
    auto* memo = new TSyntaxMemo(&window);
    memo->resize(500, 320);
    memo->SetText(QStringLiteral("select 1 from t"));
    // Maps a single key to command 105. A result of 0 tells the memo that there is no command for
    // the key, which then has to be left to the window.
    memo->OnKeyToCommand = [](uint32_t pair) -> int32_t {
        return pair == uint32_t(TextToShortCut(QStringLiteral("Ctrl+Shift+Left"))) ? 105 : 0;
    };
    const struct {
        const char* Keys;
        bool ReachesWindow;
    } cases[] = {
        {"Ctrl+Shift+L", true}, // a default key of the base's command set
        {"Ctrl+D", true},
        {"Ctrl+Shift+Left", false},
    };
    window.show();
    // The keys go to the memo, while the shortcuts belong to the window around it. The window must
    // be shown and the memo focused for the two to compete.
    memo->setFocus();
    QApplication::processEvents();
    for (const auto& c : cases) {
        const QKeySequence sequence(QString::fromLatin1(c.Keys));
        auto* action = new QAction(&window);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
        int triggered = 0;
        QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        const QKeyCombination key = sequence[0];
        QTest::keyClick(memo, key.key(), key.keyboardModifiers());
        EXPECT_EQ(triggered, c.ReachesWindow ? 1 : 0) << c.Keys;
        // Removes the shortcut before the next case. The connected lambda also refers to
        // triggered, which ends with this pass of the loop.
        delete action;
    }
    EXPECT_EQ(memo->Text(), QStringLiteral("select 1 from t")); // nothing typed or deleted
}

TEST(SyntaxMemo, IncrementalSearch)
{
    auto memo = shownMemo(QStringLiteral("select a from t;\nSELECT b from u"));
    // The caret stands inside the first "select", so that one no longer counts and the search
    // finds the second line's word at 16 + 1 = 17.
    memo->SetSelStart(3);
    QSignalSpy changes(memo.get(), &TSyntaxMemo::IncrementalSearchChanged);
    memo->ExecCommand(550);
    EXPECT_TRUE(memo->IncrementalSearchActive());
    QTest::keyClicks(memo.get(), QStringLiteral("sel"));
    EXPECT_EQ(memo->IncrementalSearchText(), QStringLiteral("sel"));
    EXPECT_TRUE(memo->IncrementalSearchFound());
    EXPECT_EQ(memo->SelStart(), 17); // the next match after the caret, any case
    EXPECT_EQ(memo->SelLength(), 3);
    // "selq" occurs nowhere. Taking the letter back with Backspace must make the search find "sel"
    // again.
    QTest::keyClick(memo.get(), Qt::Key_Q);
    EXPECT_FALSE(memo->IncrementalSearchFound());
    QTest::keyClick(memo.get(), Qt::Key_Backspace);
    EXPECT_TRUE(memo->IncrementalSearchFound());
    QTest::keyClick(memo.get(), Qt::Key_Escape);
    EXPECT_FALSE(memo->IncrementalSearchActive());
    EXPECT_EQ(memo->Text(), QStringLiteral("select a from t;\nSELECT b from u")); // nothing typed
    // The start, three letters, the miss, the backspace and the escape are seven events, and at
    // least six of them must be reported.
    EXPECT_GE(changes.count(), 6);
}

TEST(SyntaxMemo, IncrementalSearchDirectionAndCase)
{
    const QString text = QStringLiteral("select a;\nSELECT b;\nselect c;\nSELECT d");
    const struct {
        bool Backward, CaseSensitive;
        const char* Typed;
        int Start; // caret at the search's start
        int Found; // -1 none
    } cases[] = {
        {false, false, "select", 12, 20},
        {false, true, "SELECT", 12, 30},
        {true, false, "select", 25, 20},
        {true, true, "SELECT", 25, 10},
        {true, false, "select", 0, -1},
        {true, true, "Select", 40, -1},
    };
    for (const auto& c : cases) {
        auto memo = shownMemo(text);
        // Called when the search starts. The direction and the case rule are set through the
        // references, so the callback must be in place before command 550.
        memo->OnIncrementalSearchStart = [&](TSyntaxMemo*, bool& backward, bool& caseSensitive) {
            backward = c.Backward;
            caseSensitive = c.CaseSensitive;
        };
        memo->SetSelStart(c.Start);
        memo->ExecCommand(550);
        EXPECT_EQ(memo->IncrementalSearchBackward(), c.Backward);
        QTest::keyClicks(memo.get(), QString::fromLatin1(c.Typed));
        EXPECT_EQ(memo->IncrementalSearchFound(), c.Found >= 0) << c.Typed << c.Start;
        if (c.Found >= 0) {
            EXPECT_EQ(memo->SelStart(), c.Found) << c.Typed << c.Start;
        }
        QTest::keyClick(memo.get(), Qt::Key_Escape);
        EXPECT_EQ(memo->Text(), text);
    }
}

TEST(SyntaxMemo, FoldAndUnfold)
{
    TSyntaxMemo memo;
    memo.AddGutterBand({gbFolding, 14, true});
    memo.SetText(QStringLiteral("begin\n  a;\n  b;\nend\nafter"));
    memo.SetFoldRanges({{0, 3}});
    memo.Collapse(0);
    EXPECT_TRUE(memo.IsLineVisible(0));
    EXPECT_FALSE(memo.IsLineVisible(2));
    EXPECT_TRUE(memo.IsLineVisible(4));
    memo.Expand(0);
    EXPECT_TRUE(memo.IsLineVisible(2));
    // The caret is on a line inside the range, not on its header. Command 521 still has to find
    // the range around it and fold it, and 524 opens it again.
    memo.SetCaretPos(QPoint(0, 1));
    memo.ExecCommand(521);
    EXPECT_FALSE(memo.IsLineVisible(1));
    memo.ExecCommand(524);
    EXPECT_TRUE(memo.IsLineVisible(1));
}

TEST(SyntaxMemo, PrintsPagesToPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memo.pdf"));
    // Prints a fresh memo on each call and writes over the same file. It returns the page count
    // that Print reports and stores the count found in the PDF, so that the two can be compared.
    auto pagesFor = [&](int lineCount, int* pdfPages) {
        TSyntaxMemo memo;
        memo.SetText(numberedLines(lineCount));
        memo.PrintHeader = QStringLiteral("script.sql");
        memo.PrintFooter = QStringLiteral("Page %page%");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const int pages = memo.Print(printer);
        // Pages are counted by their "/Type /Page" entries. The [^s] leaves out "/Type /Pages",
        // the node that groups them. Latin-1 turns each byte into one character, so binary parts
        // do not upset the reading.
        QFile pdf(file);
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        *pdfPages = int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
        return pages;
    };
    int pdfPages = 0;
    const int many = pagesFor(1000, &pdfPages);
    // The calculation below needs enough pages. With two, a page could hold anything from 500 to
    // 999 lines, and three times the least, 1500, might fit on two pages.
    ASSERT_GT(many, 3);
    EXPECT_EQ(pdfPages, many);
    // Lines per page lie in [ceil(1000/many), 999/(many-1)]; three times the least gives three pages.
    const int least = (1000 + many - 1) / many;
    EXPECT_EQ(pagesFor(3 * least, &pdfPages), 3);
    EXPECT_EQ(pdfPages, 3);
    EXPECT_EQ(pagesFor(1, &pdfPages), 1);
}
