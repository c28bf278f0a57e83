// SQL editor control: background highlighting at the text's revision, link marking, name
// normalization and the keyboard-layout guard.
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Waits until the memo's worker has finished every scheduled pass and queued results are in
// (however slow the machine; the bound is only against a hang).
void settle(TSQLUniMemo& memo)
{
    // A memo without a highlighter has no passes to wait for, and the calls below would go through
    // a null pointer.
    if (!memo.Highlighter())
        return;
    QDeadlineTimer bound(60000);
    while (!bound.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (memo.ReanalysePending() || !memo.Highlighter()->Idle()) {
            QThread::msleep(1);
            continue;
        }
        // The results of the last pass were posted before it ended.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Taking in the results can schedule another pass, so both conditions are asked again
        // after the delivery. If one fails, the loop starts over until the bound expires.
        if (!memo.ReanalysePending() && memo.Highlighter()->Idle())
            return;
    }
    ADD_FAILURE() << "the memo's worker did not settle";
}

// Gives each test a fresh analyser and a memo on it. Syn is declared before Memo because members
// are destroyed in reverse order: the memo was given a pointer to Syn and has to go first.
class SQLUniMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Syn.SetServerType(TServerTypes::sqlFirebird21);
        Syn.SetSQLDialect(3);
        Syn.Loaded();
        Syn.GetLinkNames().BeginUpdate();
        Syn.GetLinkNames().Add(QStringLiteral("EMP"));
        Syn.GetLinkNames().Add(QStringLiteral("EMP.NAME"));
        Syn.GetLinkNames().EndUpdate();
        Memo = std::make_unique<TSQLUniMemo>(&Syn);
        Memo->resize(500, 300);
    }
    TSQLUniSyn Syn;
    std::unique_ptr<TSQLUniMemo> Memo;
};

TEST_F(SQLUniMemoTest, StylesAndLinksFollowTheText)
{
    // Offsets count characters: SELECT is at 0, emp at 7, name at 11, the string at 17 to 19, FROM
    // at 21, the second emp at 26, its alias at 30 and the comment at 33. In UTF-8 the é takes two
    // bytes, so behind it byte positions run one ahead of these offsets.
    Memo->setText(QStringLiteral("SELECT emp.name, 'é' FROM emp e; -- done"));
    settle(*Memo);
    const int kw = Memo->SQLStyle(ssSQLKeyword);
    EXPECT_EQ(Memo->StyleAt(0), kw);
    EXPECT_EQ(Memo->StyleAt(17), Memo->SQLStyle(ssString));
    // After the non-ASCII string the offsets still agree: FROM at 21.
    EXPECT_EQ(Memo->StyleAt(21), kw);
    EXPECT_EQ(Memo->StyleAt(30), Memo->SQLStyle(ssTableAlias));
    EXPECT_EQ(Memo->StyleAt(33), Memo->SQLStyle(ssComment));
    const int link = Memo->LinkRangeStyle();
    EXPECT_TRUE(Memo->HasRangeStyle(7, link));  // emp
    EXPECT_TRUE(Memo->HasRangeStyle(11, link)); // emp.name
    EXPECT_TRUE(Memo->HasRangeStyle(26, link)); // FROM emp
    EXPECT_FALSE(Memo->HasRangeStyle(30, link)); // the alias

    // Edits while passes run: the last text's styles win.
    for (int i = 0; i < 20; ++i) {
        // Nothing settles between the inserts, so results made for an earlier text may arrive
        // after a newer edit. They must not leave their styles on the newer text.
        Memo->insertAt(i % 2 ? QStringLiteral("x") : QStringLiteral("-- "), 0, 0);
    }
    Memo->setText(QStringLiteral("/* c */ select 1"));
    settle(*Memo);
    EXPECT_EQ(Memo->StyleAt(0), Memo->SQLStyle(ssComment));
    EXPECT_EQ(Memo->StyleAt(8), kw);
    EXPECT_EQ(Memo->StyleAt(15), Memo->SQLStyle(ssNumber));
    EXPECT_FALSE(Memo->HasRangeStyle(10, link));
}

TEST_F(SQLUniMemoTest, NewLinkNamesMarkAgain)
{
    Memo->setText(QStringLiteral("select * from dept"));
    settle(*Memo);
    EXPECT_FALSE(Memo->HasRangeStyle(15, Memo->LinkRangeStyle()));
    // The text is not edited here, so the new mark has to come from the change of names alone,
    // which must start another pass. Offset 15 lies inside dept, which covers 14 to 17.
    Syn.GetLinkNames().Add(QStringLiteral("DEPT"));
    settle(*Memo);
    EXPECT_TRUE(Memo->HasRangeStyle(15, Memo->LinkRangeStyle()));
}

TEST_F(SQLUniMemoTest, ErrorAndDebugLinesFollowEdits)
{
    Memo->setText(QStringLiteral("l0\nl1\nl2\nline three\nl4\nl5\n"));
    Memo->ShowErrorLine(3, 5);
    EXPECT_EQ(Memo->CaretPos(), QPoint(5, 3));
    EXPECT_EQ(Memo->ErrorLine(), 3);
    EXPECT_TRUE(Memo->ErrorLineVisible());
    EXPECT_EQ(Memo->LineMarkLine(lmError), 3);
    Memo->setFocus();
    QTest::keyClick(Memo->viewport(), Qt::Key_X);
    EXPECT_EQ(Memo->ErrorLine(), -1);
    EXPECT_EQ(Memo->LineMarkLine(lmError), -1);
    Memo->ShowErrorLine(-1, 0);
    EXPECT_FALSE(Memo->ErrorLineVisible());

    TBreakpoints points(Memo.get());
    // Debug mode has to be on before breakpoints are added: outside it AddBreakpoint returns null,
    // as BreakpointStates shows.
    Memo->SetDebugMode(true);
    Memo->ShowDebugLine(4, 0);
    Memo->AddBreakpoint(2, bsEnabled);
    Memo->AddBreakpoint(5, bsEnabled);
    // Two lines in front of line 3: lines from 3 on move down, line 2 stays.
    Memo->insertAt(QStringLiteral("a\nb\n"), 3, 0);
    EXPECT_EQ(Memo->DebugLine(), 6);
    EXPECT_NE(Memo->GetBreakpointAt(2), nullptr);
    EXPECT_NE(Memo->GetBreakpointAt(7), nullptr);
    // Removing lines 0..1 moves everything up by two.
    Memo->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0L, long(Memo->OffsetToPosition(Memo->LineOffset(2))));
    EXPECT_EQ(Memo->DebugLine(), 4);
    EXPECT_NE(Memo->GetBreakpointAt(0), nullptr);
    EXPECT_NE(Memo->GetBreakpointAt(5), nullptr);
    // Lines broken at the debug line's start move it down; a join keeps the line it joins.
    Memo->insertAt(QStringLiteral("\n"), 4, 0);
    EXPECT_EQ(Memo->DebugLine(), 5);
    EXPECT_EQ(Memo->LineMarkLine(lmDebug), 5);
    Memo->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, long(Memo->OffsetToPosition(Memo->LineOffset(5) - 1)), 1L);
    EXPECT_EQ(Memo->DebugLine(), 4);
}

TEST_F(SQLUniMemoTest, BreakpointStates)
{
    Memo->setText(QStringLiteral("a\nb\nc\n"));
    TBreakpoints points(Memo.get());
    EXPECT_EQ(Memo->AddBreakpoint(0, bsAvailable), nullptr); // not in debug mode
    Memo->SetDebugMode(true);
    TBreakpoint* b = Memo->AddBreakpoint(1, bsAvailable);
    ASSERT_NE(b, nullptr);
    // A line holds one breakpoint: adding again returns the object already there and leaves its
    // state alone, since the first step below still finds bsAvailable and not bsEnabled.
    EXPECT_EQ(Memo->AddBreakpoint(1, bsEnabled), b);
    bool accept = true;
    int styleEvents = 0, asked = 0;
    Memo->OnSetBreakpoint = [&](TSQLUniMemo*, TBreakpoint*, bool& a) { ++asked; a = accept; };
    Memo->OnDeleteBreakpoint = [&](TSQLUniMemo*, TBreakpoint*, bool& a) { ++asked; a = accept; };
    Memo->OnSetBreakpointStyle = [&](TSQLUniMemo*, TBreakpoint*) { ++styleEvents; };

    // The steps build on one another: before is the state the previous step left, and styleEvents
    // is a running total, not a count per step. A refused toggle changes nothing and raises no
    // style event, and neither does toggling the enabled state on bsAvailable.
    struct {
        void (TSQLUniMemo::*op)(int);
        bool accept;
        TBreakpointState before, after;
        int styleEvents;
    } steps[] = {
        {&TSQLUniMemo::ToggleBreakpoint, false, bsAvailable, bsAvailable, 0},
        {&TSQLUniMemo::ToggleBreakpoint, true, bsAvailable, bsEnabled, 1},
        {&TSQLUniMemo::ToggleBreakpointEnabled, true, bsEnabled, bsDisabled, 2},
        {&TSQLUniMemo::ToggleBreakpointEnabled, true, bsDisabled, bsEnabled, 3},
        {&TSQLUniMemo::ToggleBreakpoint, false, bsEnabled, bsEnabled, 3},
        {&TSQLUniMemo::ToggleBreakpoint, true, bsEnabled, bsAvailable, 4},
        {&TSQLUniMemo::ToggleBreakpointEnabled, true, bsAvailable, bsAvailable, 4},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(b->State, step.before);
        accept = step.accept;
        // Set again for each step, so that the step which enters bsAvailable from another state
        // has a condition to clear.
        b->Condition = QStringLiteral("x > 1");
        (Memo.get()->*step.op)(1);
        EXPECT_EQ(b->State, step.after);
        EXPECT_EQ(styleEvents, step.styleEvents);
        EXPECT_EQ(Memo->HasLineMark(lmBreakpoint, 1), b->State == bsEnabled);
        EXPECT_EQ(Memo->HasLineMark(lmDisabledBreakpoint, 1), b->State == bsDisabled);
        if (step.after == bsAvailable && step.before != bsAvailable) {
            EXPECT_TRUE(b->Condition.isEmpty()); // entering bsAvailable resets the breakpoint
        }
    }
    // Of the seven steps the four ToggleBreakpoint calls ask, including the two that are refused.
    // The three ToggleBreakpointEnabled calls do not ask.
    EXPECT_EQ(asked, 4);
}

TEST_F(SQLUniMemoTest, CtrlHoverAndClickFollowLinks)
{
    Memo->setText(QStringLiteral("select emp.name from emp"));
    settle(*Memo);
    Memo->show();
    QString followed;
    Memo->OnLink = [&](TSQLUniMemo*, const QString& name, int64_t) { followed = name; };
    // The caret is parked at column 2, away from the link, so the last check can tell that a click
    // which follows a link does not move it.
    Memo->SetCaretPos(QPoint(2, 0));
    const long pos = long(Memo->OffsetToPosition(12));
    const QPoint at(int(Memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)) + 2,
                    int(Memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)) + 4);
    QMouseEvent move(QEvent::MouseMove, at, Memo->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::ControlModifier);
    QCoreApplication::sendEvent(Memo->viewport(), &move);
    // Offset 12 is in name, yet the link text takes in the whole qualified name in its normalized
    // form. The hover mark stays on the one token: offset 8 in the first emp and offset 22 in the
    // last one must be free of it.
    EXPECT_EQ(Memo->LinkText(), QStringLiteral("EMP.NAME"));
    // Only the token under the mouse is highlighted.
    EXPECT_TRUE(Memo->HasRangeStyle(12, Memo->HoverRangeStyle()));
    EXPECT_FALSE(Memo->HasRangeStyle(8, Memo->HoverRangeStyle()));
    EXPECT_FALSE(Memo->HasRangeStyle(22, Memo->HoverRangeStyle()));
    QTest::mouseClick(Memo->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(followed, QStringLiteral("EMP.NAME"));
    EXPECT_EQ(Memo->CaretPos(), QPoint(2, 0));
}

TEST_F(SQLUniMemoTest, BookmarksAndLayoutGuard)
{
    Memo->setText(QStringLiteral("0\n1\n2\n3\n4\n5\n6\n"));
    Memo->SetBookmark(2, 4);
    Memo->SetBookmark(7, 6);
    Memo->SetBookmark(5, 1);
    Memo->SetCaretPos(QPoint(0, 2));
    Memo->GotoNextBookmark();
    EXPECT_EQ(Memo->CaretLine(), 4);
    Memo->GotoPrevBookmark();
    EXPECT_EQ(Memo->CaretLine(), 1);
    Memo->GotoPrevBookmark(); // none before: the highest number
    EXPECT_EQ(Memo->CaretLine(), 6);
    Memo->GotoNextBookmark(); // none after: stays
    EXPECT_EQ(Memo->CaretLine(), 6);

    // The handler answers 1001 to whatever it gets, so a 0 below means that the layout guard
    // stopped the key. 0x4045 differs from 0xC045 only in the 0x8000 bit, and without that bit the
    // key passes on the same layout.
    Memo->OnKeyToCommand = [](uint32_t) { return 1001; };
    Memo->SetKeyboardLayout(1050);
    EXPECT_EQ(Memo->KeyToCommand(0xC045), 0);
    EXPECT_EQ(Memo->KeyToCommand(0x4045), 1001);
    Memo->SetKeyboardLayout(1045);
    EXPECT_EQ(Memo->KeyToCommand(0xC057), 1001);
    EXPECT_EQ(Memo->KeyToCommand(0xC055), 0);
}

TEST(SQLNames, NormalizeIdentifier)
{
    // Where case is folded in a dotted name, unquoted parts take the server's case, while quoted
    // parts keep theirs and lose the quotes: emp."Name" gives EMP.Name on Firebird in dialect 3,
    // and Emp.Name gives emp.name on PostgreSQL. Malformed text, such as an open quote, an empty
    // part or characters behind the closing quote, comes back unchanged. So does the plain word
    // ab, which has neither dot nor quote.
    struct {
        const char* text;
        TServerType kind;
        int dialect;
        const char* expected;
    } cases[] = {
        {"emp.\"Name\"", TServerTypes::sqlFirebird2, 3, "EMP.Name"},
        {"\"A\"\"B\"", TServerTypes::sqlFirebird2, 3, "A\"B"},
        {"ab\"c", TServerTypes::sqlFirebird2, 3, "ab\"c"},
        {"emp.name", TServerTypes::sqlFirebird2, 1, "emp.name"},
        {"ab", TServerTypes::sqlFirebird2, 3, "ab"},
        {".emp", TServerTypes::sqlFirebird2, 3, ".emp"},
        {"emp.", TServerTypes::sqlFirebird2, 3, "emp."},
        {"\"open", TServerTypes::sqlFirebird2, 3, "\"open"},
        {"\"a\"b", TServerTypes::sqlFirebird2, 3, "\"a\"b"},
        {"\"a\".", TServerTypes::sqlFirebird2, 3, "\"a\"."},
        {"Emp.Name", TServerTypes::sqlPostgreSQL, 0, "emp.name"},
        {"[My T].c", TServerTypes::sqlMSSQL2K, 0, "My T.c"},
        {"`Tab`.Col", TServerTypes::sqlMySQL, 0, "Tab.col"},
        {"Emp", TServerTypes::sqlSybase, 0, "Emp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeIdentifier(QString::fromUtf8(c.text), c.kind, c.dialect), QString::fromUtf8(c.expected))
            << c.text;
    EXPECT_EQ(NormalizeIdentifier(QStringLiteral("Tab"), TServerTypes::sqlMySQL5, 0, true), QStringLiteral("Tab"));
}

TEST(SQLNames, ShortCutsOfNationalLayouts)
{
    // The same key can be refused on one layout and pass on another: 0xC055 is refused on 1045 but
    // passes on 1050, and 0xC045 is refused on 1050 but passes on 1033.
    struct {
        uint16_t key;
        int layout;
        bool allowed;
    } cases[] = {
        {0xC045, 1050, false}, {0xC0DC, 1050, false}, {0xC055, 1050, true},
        {0xC055, 1045, false}, {0xC057, 1045, true},  {0xC045, 1033, true},
        {0x4045, 1050, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsShortCutAllowedOnLayout(c.key, c.layout), c.allowed) << std::hex << c.key << " " << c.layout;
}

} // namespace

TEST_F(SQLUniMemoTest, BackgroundsAndFoldsFollowStatements)
{
    // In this text the first from is at 12, t at 17 and its semicolon at 18; the second select is
    // at 20, c at 27, u at 36 and where at 40. The semicolon still belongs to the statement but to
    // neither list.
    Memo->setText(QStringLiteral("select a, b from t;\nselect c\n  from u\n  where d = 1;\n"));
    settle(*Memo);
    const int stmt = Memo->BackgroundRangeStyle(rkStatement);
    const int fields = Memo->BackgroundRangeStyle(rkFieldList);
    const int tables = Memo->BackgroundRangeStyle(rkTableList);
    ASSERT_GE(stmt, 0);
    struct {
        int64_t Offset;
        bool Statement, Fields, Tables;
    } cases[] = {
        {0, true, true, false},   // select
        {7, true, true, false},   // a
        {17, true, false, true},  // t
        {18, true, false, false}, // ;
        {27, true, true, false},  // c
        {36, true, false, true},  // u
        {40, true, true, false},  // where opens a condition list
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Memo->HasRangeStyle(c.Offset, stmt), c.Statement) << c.Offset;
        EXPECT_EQ(Memo->HasRangeStyle(c.Offset, fields), c.Fields) << c.Offset;
        EXPECT_EQ(Memo->HasRangeStyle(c.Offset, tables), c.Tables) << c.Offset;
    }
    auto level = [&](int line) { return int(Memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line)); };
    // The second statement spans lines 1-3 and folds at line 1; the first stays on its line.
    EXPECT_FALSE(level(0) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
    EXPECT_TRUE(level(1) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
    EXPECT_EQ(level(2) & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK, QsciScintillaBase::SC_FOLDLEVELBASE + 1);
    EXPECT_EQ(level(3) & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK, QsciScintillaBase::SC_FOLDLEVELBASE + 1);
    Memo->Collapse(1);
    EXPECT_FALSE(Memo->IsLineVisible(2));
    EXPECT_TRUE(Memo->IsLineVisible(1));

    // Joining the statements into one moves the fold.
    Memo->Expand(1);
    Memo->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 18L, 1L); // the first ";"
    settle(*Memo);
    EXPECT_TRUE(level(0) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
    EXPECT_FALSE(level(1) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
}

TEST_F(SQLUniMemoTest, LinesShownAfterAJumpAreStyled)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("insert into emp (id) values (%1);\n").arg(i);
    text += QStringLiteral("select 'last' from emp");
    Memo->setText(text);
    settle(*Memo);
    const int64_t last = Memo->LineOffset(20000);
    EXPECT_EQ(Memo->StyleAt(last), 0); // far from the view: not analysed yet
    Memo->show();
    Memo->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 19990L);
    settle(*Memo);
    EXPECT_EQ(Memo->StyleAt(last), Memo->SQLStyle(ssSQLKeyword));
    EXPECT_EQ(Memo->StyleAt(last + 8), Memo->SQLStyle(ssString));
    EXPECT_TRUE(Memo->HasRangeStyle(last + 19, Memo->LinkRangeStyle()));
    // The rest of the text is indexed between passes, which the settling does not count.
    EXPECT_EVENTUALLY(Memo->Highlighter()->IndexComplete(), 20000);
}

// Paused, the worker indexes only what its passes need: lines shown after a jump are styled
// as without the pause, and the rest of the text is indexed when the pause ends.
TEST_F(SQLUniMemoTest, APausedIndexStylesTheViewAndCompletesWhenResumed)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("insert into emp (id) values (%1);\n").arg(i);
    // The select is followed by as many lines as come before it. Styling it then needs no index up
    // to the end of the text, so IndexComplete can still be false after the jump.
    text += QStringLiteral("select 'last' from emp;\n");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("insert into emp (id) values (%1);\n").arg(i);
    // The pause comes before the text is set; otherwise the worker could already have indexed the
    // text when the first check is made.
    Memo->Highlighter()->SetIndexPaused(true);
    Memo->setText(text);
    Memo->show();
    settle(*Memo);
    EXPECT_FALSE(Memo->Highlighter()->IndexComplete());
    const int64_t last = Memo->LineOffset(20000);
    Memo->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 19990L);
    settle(*Memo);
    EXPECT_EQ(Memo->StyleAt(last), Memo->SQLStyle(ssSQLKeyword));
    EXPECT_EQ(Memo->StyleAt(last + 8), Memo->SQLStyle(ssString));
    EXPECT_TRUE(Memo->HasRangeStyle(last + 19, Memo->LinkRangeStyle()));
    settle(*Memo);
    EXPECT_FALSE(Memo->Highlighter()->IndexComplete());
    Memo->Highlighter()->SetIndexPaused(false);
    EXPECT_EVENTUALLY(Memo->Highlighter()->IndexComplete(), 20000);
}

// Many edits at random places while passes run (the ThreadSanitizer run watches this one):
// when the worker is done, the styles are those of a fresh analysis of the final text.
TEST_F(SQLUniMemoTest, EditsDuringPassesLeaveNoStaleStyle)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("select a, 'x;%1' from emp e where e.id = %1; -- c\n").arg(i);
    Memo->setText(text);
    // The fixed seed repeats the same edits in each run, though how they fall between the passes
    // still depends on the threads.
    QRandomGenerator gen(7);
    // Comment signs, quotes and semicolons change how the text behind them reads, so one small
    // insert can alter the styles of many later lines.
    const QString pieces[] = {QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("'"),
                              QStringLiteral("select "), QStringLiteral(";"), QStringLiteral("\n")};
    for (int k = 0; k < 300; ++k) {
        const int line = int(gen.bounded(40));
        Memo->insertAt(pieces[gen.bounded(int(std::size(pieces)))], line, int(gen.bounded(20)));
        if (k % 3 == 0)
            Memo->SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                long(Memo->OffsetToPosition(Memo->LineOffset(int(gen.bounded(40))))), 1L);
        if (k % 7 == 0)
            QCoreApplication::processEvents();
    }
    settle(*Memo);
    // The fresh memo shares the analyser and the size, so it has the same rules, link names and
    // view. It differs in having been given the final text alone.
    TSQLUniMemo fresh(&Syn);
    fresh.resize(Memo->size());
    fresh.setText(Memo->text());
    settle(fresh);
    const long end = long(Memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 45L));
    for (long pos = 0; pos < end; ++pos) {
        ASSERT_EQ(Memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos),
                  fresh.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos))
            << "byte " << pos;
        ASSERT_EQ(Memo->HasRangeStyle(Memo->PositionToOffset(pos), Memo->LinkRangeStyle()),
                  fresh.HasRangeStyle(fresh.PositionToOffset(pos), fresh.LinkRangeStyle()))
            << "byte " << pos;
    }
}
