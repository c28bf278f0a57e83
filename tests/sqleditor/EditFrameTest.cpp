// The SQL edit frame offscreen: completion triggers, text and modified mark, read-only
// actions, comments, misprints, the replace dialog, command actions, menus, macros, go to
// line and files loaded on the worker.
#include "sqleditor/BaseEditFm.h"
#include "shell/dialogs/dnDialogs.h"

#include "sqleditor/BaseReplaceTextF.h"
#include "sqleditor/SQLActns.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/support/ScopedOverride.h"
#include "widgets/editors/Editors.h"
#include "widgets/print/PrintPreview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTableWidget>
#include <QMap>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QPrinter>
#include <QLabel>
#include <QPushButton>
#include <QProgressBar>
#include <QRegularExpression>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A frame whose boxes and dialogs answer from the test.
class TTestFrame : public TBaseEditFrame {
public:
    using TBaseEditFrame::TBaseEditFrame;
    // Text the frame receives in place of a typed line number. It goes through the same parsing as
    // real input, so a test can set numbers out of range or a word such as "x".
    QString LineAnswer;
    // False plays a cancelled line prompt: the answer is still handed over, but the frame must
    // ignore it and leave the caret alone.
    bool LineAnswered = true;
    int FindDialogs = 0;
    // Messages the frame would have shown in an error box, in order. Tests compare the size before
    // and after a step, so a step that reports twice is noticed as well as one that stays silent.
    QStringList Errors;
    // Checks to run on a search or replace dialog while it exists. An ASSERT inside the callback
    // leaves only the callback, so a test that relies on it should also set a flag to prove that
    // the checks ran to the end.
    std::function<void(QWidget*)> OnPrepare;
    // Stands for the user's choice of a character set during a manual load. Returning false is a
    // cancel, and an unset callback counts as a cancel too.
    std::function<bool(QIODevice*, TCharsetType&)> OnSelect;

    bool SelectCodePage(QIODevice* stream, QObject* database, bool acceptUnicode, TCharsetType& charset) override
    {
        return OnSelect ? OnSelect(stream, charset) : false;
    }
    // Routine name to its signatures. Lookups upper-case the name first, so keys must be inserted
    // in upper case or they are never found.
    QMap<QString, QStringList> Signatures;
    int CharPopupsClosed = 0;
    // The completion names; the list offers those that begin with the word before the caret.
    QStringList Completions;

protected:
    // Finds the word before the caret by walking back over completion characters, then offers the
    // names that begin with it in any case. With "select NA" and the caret at 9 the walk stops at
    // 7 and the prefix is "NA". With no word before the caret the prefix is empty, and since every
    // string starts with an empty one, all names are offered. The text is read anew on each call,
    // which is what lets an open list filter as the user types.
    void GetCompletionItems(QStringList& items) override
    {
        const QString head = smmEdit()->TextRange(0, smmEdit()->CaretOffset());
        qsizetype begin = head.size();
        while (begin > 0 && IsCompletionWordChar(head.at(begin - 1), false))
            --begin;
        for (const QString& name : std::as_const(Completions))
            if (name.startsWith(head.mid(begin), Qt::CaseInsensitive))
                items << name;
    }
    // The caption differs from the name on purpose: a test can then tell what the list displays
    // ("name NAME_A1") from what is put into the text ("NAME_A1").
    QString CompletionCaption(const QString& item) const override { return QStringLiteral("name ") + item; }
    // The result says whether the routine is known, apart from what its signatures hold. A known
    // routine without parameters is stored as a list with one empty string, which returns true and
    // leads to the "no parameters" hint, while an absent key returns false and shows nothing.
    bool GetParameterHint(const QString& routine, QStringList& signatures) override
    {
        signatures = Signatures.value(routine.toUpper());
        return Signatures.contains(routine.toUpper());
    }
    void CharPopupClosed() override { ++CharPopupsClosed; }
    bool AskLineNumber(const QString&, QString& value) override
    {
        value = LineAnswer;
        return LineAnswered;
    }
    // Only counts the request and reports a cancel, so Ctrl+F can be tested without a modal dialog
    // that would wait for input.
    bool ShowFindDialog() override
    {
        ++FindDialogs;
        return false;
    }
    // Runs the test's checks on the prepared dialog and then arranges for it to end by itself, so
    // a command that opens it can return without a user.
    void PrepareSearchDialog(QWidget* dialog) override
    {
        if (OnPrepare)
            OnPrepare(dialog);
        // The zero timer fires when events are next processed, which is after this method has
        // returned and the dialog runs. The dialog is also the timer's context object, so the call
        // is dropped if the dialog is destroyed first. The cast requires each dialog passed here
        // to be a QDialog.
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->done(2); });
    }
    void ShowError(const QString& message) override { Errors << message; }
};

// Gives each test a fresh frame that is shown, focused and wired to its own settings. Settings is
// declared before Frame and so is destroyed after it. That order matters because the frame keeps
// working with this very object: tests change Settings after SetUp and see the effect, and the
// Insert key writes back into it.
class EditFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEditorKeyMapping(nullptr);
        Settings.SetDefaults();
        Frame = std::make_unique<TTestFrame>();
        // The settings are handed over before AfterConstruction, and the second frames built
        // inside the tests keep the same order.
        Frame->SetEditorProperties(&Settings);
        Frame->AfterConstruction();
        Frame->resize(600, 400);
        // The tests send real key events and check focus rules, so the frame has to be visible,
        // its editor focused and its window active before the test body starts.
        Frame->show();
        Frame->smmEdit()->setFocus();
        QApplication::setActiveWindow(Frame.get());
        // Panel indexes are used as plain numbers below: 0 holds the macro tool bar, 1 the caret
        // position, 2 the modified mark, 3 the insert mode, 5 the character set and 6 the load
        // messages. Changing the order or number of widths here shifts what those checks read.
        Bar.SetPanelWidths({20, 80, 60, 60, 80, 100, 200, 60});
    }
    TSQLUniMemo* memo() const { return Frame->smmEdit(); }
    // Lends the frame the status bar and a progress bar.
    void lendBars()
    {
        Frame->SetStatusBar(&Bar);
        Frame->SetProgressBar(&Progress);
    }
    // Waits for a load started by LoadFromFile and returns false if it is still running after a
    // minute. A test should assert the result before it looks at the text, since LoadFromFile
    // returns while the load is still going on.
    bool waitLoaded()
    {
        QElapsedTimer timer;
        timer.start();
        // Waiting through qWait keeps the event loop turning. A plain sleep would block the GUI
        // thread, and the events that deliver the worker's results would not be handled.
        while (Frame->IsLoading() && timer.elapsed() < 60000)
            QTest::qWait(5);
        // Delivers events that were posted but not yet handled when the loop ended, so the checks
        // that follow see their effects.
        QCoreApplication::sendPostedEvents();
        return !Frame->IsLoading();
    }
    TEditorProperties Settings;
    std::unique_ptr<TTestFrame> Frame;
    TStatusBar Bar;
    QProgressBar Progress;
};

} // namespace

TEST(EditFrameHelpersTest, CompletionTriggers)
{
    // The base state sits exactly at the threshold: three characters typed with a sensitivity of
    // 3. Each variant below changes one field, so a differing result can be put down to that field
    // alone.
    TCompletionState on;
    on.CodeCompletion = true;
    on.CodeSensitivity = 3;
    on.TypedCount = 3;
    TCompletionState few = on;
    few.TypedCount = 2;
    TCompletionState templates = on;
    templates.UseKeyboardTemplate = true;
    TCompletionState showing = on;
    showing.ListShowing = true;
    struct Case {
        const char* Text; // after the change
        // Offset of the change in the text after it. For "select abc from t" at 9 the typed
        // character is the "c", and the blank at 10 shows that the word ends there. At 8 the typed
        // "b" is followed by "c", so the caret is inside the word and nothing opens.
        int64_t Position;
        // Positive for typed characters, negative for deleted ones. After a deletion the offset
        // points behind the remaining word: in "select ab from t" at 9 the character there is a
        // blank and the "b" at 8 is the last letter left. In "select ab" the offset 9 equals the
        // length, so the rule must not read past the end.
        int64_t Count;
        TCompletionState State;
        TCompletionTrigger Expected;
    } cases[] = {
        {"select abc from t", 7, 1, few, ctNone},           // second letter typed: below the sensitivity
        {"select abc from t", 9, 1, on, ctStartDelay},      // third letter ends the word
        {"select abc from t", 8, 1, on, ctNone},            // inside the word: no word end
        {"select abc from t", 9, 1, showing, ctNone},       // list already up
        {"select ab  from t", 9, 1, on, ctCloseList},       // a blank closes
        {"select ab  from t", 9, 1, templates, ctCloseAndTemplate},
        {"select ab from t", 9, -1, on, ctStartDelay},      // deleted the word's last letter
        {"select a.b from t", 9, 1, on, ctStartDelay},      // dot counts as a word character
        {"abc from t", 0, 1, on, ctNone},                   // offset 0 never opens
        {"abc from t", 0, -1, on, ctCloseList},
        {"select abc", 9, 1, on, ctStartDelay},             // at the very end too
        {"select e.", 8, 1, on, ctStartDelay},              // a qualifier's dot at the end
        {"select ab", 9, -1, on, ctStartDelay},
        {"select ab ", 9, 1, on, ctCloseList},              // a blank at the end closes
        {"select abc", -1, 0, on, ctCloseList},
        {"select (abc from", 7, 1, on, ctCloseList},        // no word character typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Text << " @" << c.Position << " " << c.Count);
        EXPECT_EQ(CompletionTrigger(QString::fromLatin1(c.Text), c.Position, c.Count, c.State), c.Expected);
    }
}

TEST(EditFrameHelpersTest, CompletionListOpensUnderTheCaretLineAndStaysOnTheScreen)
{
    // The list prefers the place under the line, falls back to the place above it, and is then
    // moved sideways to stay on the screen. The rows sit on both sides of each limit so that an
    // error of one pixel shows.
    const QRect screen(0, 0, 1600, 1000);
    // With a height of 92, a line at 893 that is 15 high puts the list at 908, and 908 + 92 = 1000
    // just fits. One pixel lower it would end at 1001, so it goes above instead, at 894 - 92 =
    // 802.
    const QSize size(200, 92);
    const struct {
        const char* What;
        QRect Line;
        // The screen need not start at 0. On the second screen the right edge is 1600 + 1280 =
        // 2880, so a list 200 wide is moved to 2680. On a screen only 150 wide the same sum gives
        // -50, and the left edge wins with 0.
        QRect Screen;
        QPoint Expected;
    } cases[] = {
        {"under the line", QRect(100, 200, 1, 15), screen, QPoint(100, 215)},
        {"just room below", QRect(100, 893, 1, 15), screen, QPoint(100, 908)},
        {"a pixel short below: above", QRect(100, 894, 1, 15), screen, QPoint(100, 802)},
        {"at the bottom: above", QRect(100, 980, 1, 15), screen, QPoint(100, 888)},
        {"no room either way: under", QRect(100, 50, 1, 15), QRect(0, 0, 1600, 150), QPoint(100, 65)},
        {"at the right edge: moved left", QRect(1500, 200, 1, 15), screen, QPoint(1400, 215)},
        {"a second screen's right edge", QRect(2800, 200, 1, 15), QRect(1600, 0, 1280, 1024), QPoint(2680, 215)},
        {"wider than the screen: at its left", QRect(100, 200, 1, 15), QRect(0, 0, 150, 1000), QPoint(0, 215)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompletionListPosition(c.Line, size, c.Screen), c.Expected) << c.What;
}

TEST(EditFrameHelpersTest, CommentToggleTable)
{
    const TCommentSyntax block;
    TCommentSyntax line;
    line.BeginMarker = QStringLiteral("--");
    // Style 1 selects the line form, where the marker is put before a line instead of around the
    // text, and each line is toggled on its own: "a" gains the marker while "--b" beside it loses
    // it.
    line.Style = 1;
    struct Case {
        const TCommentSyntax* Syntax;
        QString Text;
        QString Expected;
    } cases[] = {
        {&block, QStringLiteral("select 1"), QStringLiteral("/*select 1*/")},
        {&block, QStringLiteral("/*select 1*/"), QStringLiteral("select 1")},
        {&block, QStringLiteral("select 1 */"), QStringLiteral("select 1 */")},
        {&block, QStringLiteral("/* a */ b /* c */"), QStringLiteral(" a  b  c ")},
        {&line, QStringLiteral("  --select"), QStringLiteral("  select")},
        {&line, QStringLiteral("x --select"), QStringLiteral("--x --select")},
        {&line, QStringLiteral("a\n--b\n"), QStringLiteral("--a\nb\n")},
        {&line, QStringLiteral("a\r\n  --b"), QStringLiteral("--a\r\n  b\r\n")},
    };
    // Some rows guard the edges of the rule. A closing marker without an opening one leaves the
    // text as it is. A text that starts and ends with block markers loses the inner ones too. A
    // line marker counts only when nothing but blanks stands before it, so "x --select" gets a
    // second marker while "  --select" loses its own and keeps its indent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(ToggleCommentText(c.Text, *c.Syntax), c.Expected);
    }
    // Toggling twice gives the text back.
    EXPECT_EQ(ToggleCommentText(ToggleCommentText(QStringLiteral("x"), block), block), QStringLiteral("x"));
}

TEST(EditFrameHelpersTest, ParameterContextAroundTheCaret)
{
    const struct {
        const char* Text; // "|" marks the caret
        const char* Routine;
        // Zero-based argument the caret stands in, counted by the commas between the routine's own
        // parenthesis and the caret. In "f(a, g(1, 2), " the comma inside the closed inner call
        // does not count, which leaves two and so index 2.
        int Index;
    } cases[] = {
        {"select substring(|", "substring", 0},
        {"select substring(a, |", "substring", 1},
        {"select substring(a, b|, c)", "substring", 1},
        {"select f(a, g(1, 2), |", "f", 2},          // a closed inner call is one argument
        {"select f(a, g(1, |", "g", 1},              // the innermost open list
        {"select f('a,(b', |", "f", 1},              // literals hide commas and parentheses
        {"select f(/* ( , */ x, |", "f", 1},         // so do block comments
        {"select pkg.proc (x, |", "pkg.proc", 1},    // blanks before "(" and qualified names
        {"select \"My Fn\"(|", "\"My Fn\"", 0},
        {"select f(1); select |", "", 0},            // another statement
        {"select 1 + (2 * |", "", 0},                // no routine before "("
        {"select f(1)|", "", 0},
        {"|", "", 0},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.Text);
        // The bar is taken out and its place becomes the caret offset, so the rows show the caret
        // in the text without the parser ever seeing the mark. For "select substring(a, |" the
        // caret is 20, the parenthesis is at 16 and the one comma between them gives index 1.
        const qsizetype caret = text.indexOf(QLatin1Char('|'));
        text.remove(caret, 1);
        const TParameterContext context = FindParameterContext(text, caret);
        EXPECT_EQ(context.Routine, QString::fromUtf8(c.Routine)) << c.Text;
        // An empty routine means that no call surrounds the caret. Index and OpenParen are checked
        // only for a found routine, so callers should test Routine before they use the other two.
        if (!context.Routine.isEmpty()) {
            EXPECT_EQ(context.Index, c.Index) << c.Text;
            EXPECT_EQ(text.at(context.OpenParen), QLatin1Char('(')) << c.Text;
        }
    }
    // Signatures are joined by a line break tag, the argument at the given index is bold, and an
    // empty signature is replaced by the last parameter. The text is escaped before the tags are
    // added, otherwise the "<1>" in "B<1>" would be taken for markup.
    EXPECT_EQ(ParameterHintHtml({QStringLiteral("A, B<1>, C"), QString()}, 1, QStringLiteral("none")),
              QStringLiteral("A, <b>B&lt;1&gt;</b>, C<br>none"));
    // Commas inside a type's parentheses do not part arguments.
    EXPECT_EQ(ParameterHintHtml({QStringLiteral("A : NUMERIC(5, 2), B : INTEGER")}, 1, QString()),
              QStringLiteral("A : NUMERIC(5, 2), <b>B : INTEGER</b>"));
}

TEST(EditFrameHelpersTest, LineNumbersNamesAndTemplates)
{
    int line = 0;
    // Line numbers are one-based and are pulled into the range from 1 to the line count, so 0
    // becomes 1 and 99 becomes 10. Blanks around the number are accepted. Text that is no number
    // returns false, and the caller must then not move.
    EXPECT_TRUE(ClampLineNumber(QStringLiteral("0"), 10, line));
    EXPECT_EQ(line, 1);
    EXPECT_TRUE(ClampLineNumber(QStringLiteral("99"), 10, line));
    EXPECT_EQ(line, 10);
    EXPECT_TRUE(ClampLineNumber(QStringLiteral(" 4 "), 10, line));
    EXPECT_EQ(line, 4);
    EXPECT_FALSE(ClampLineNumber(QStringLiteral("four"), 10, line));

    // The name is cut at its first dot, not its last, so "name.second.sql" becomes "name.zsql".
    // Only dots in the file name count: the one in the folder "/a.b" stays. The mask "*.*" names
    // no type, so the suffix is just removed.
    EXPECT_EQ(ChangeSaveFileType(QStringLiteral("name.second.sql"), QStringLiteral("*.zsql")), QStringLiteral("name.zsql"));
    EXPECT_EQ(ChangeSaveFileType(QStringLiteral("name.sql"), QStringLiteral("*.*")), QStringLiteral("name"));
    EXPECT_EQ(ChangeSaveFileType(QStringLiteral("/a.b/name.sql"), QStringLiteral("*.txt")), QStringLiteral("/a.b/name.txt"));

    // Line breaks at the end of a template are dropped, however they are mixed, so expanding it
    // does not push the following text to a new line. With the flag set the template text is
    // ignored and the login is returned instead.
    EXPECT_EQ(TemplateInsertText(QStringLiteral("select\r\n\n"), false, QStringLiteral("SYSDBA")), QStringLiteral("select"));
    EXPECT_EQ(TemplateInsertText(QStringLiteral("select"), true, QStringLiteral("SYSDBA")), QStringLiteral("SYSDBA"));
    EXPECT_FALSE(CurrentUserName().isEmpty());
    // A single ampersand marks an access key and is removed, while a double one stands for a real
    // ampersand and becomes one.
    EXPECT_EQ(ActionShortHint(QStringLiteral("Cu&t")), QStringLiteral("Cut"));
    EXPECT_EQ(ActionShortHint(QStringLiteral("&Save && Close")), QStringLiteral("Save & Close"));
}

TEST_F(EditFrameTest, ASearchThatFindsNothingSaysSoInABoxWithAnOkButton)
{
    // Collected by the hook and declared outside the block, so they can be checked after both
    // overrides have ended.
    QStringList texts, buttons;
    {
        // Reads the message box as it is about to be used and then closes it, so the search can
        // return without a user. The overrides live only in this block, which keeps them from
        // reaching the checks or other tests.
        const test::TScopedOverride hook(MessageFormShowHook, [&](QWidget* form) {
            if (auto* m = qobject_cast<TMessageForm*>(form))
                texts << m->MessageLabel()->text();
            // The access-key mark is removed so that the comparison does not depend on which
            // letter of the label carries it.
            for (QPushButton* b : form->findChildren<QPushButton*>())
                buttons << b->text().remove(QLatin1Char('&'));
            QTimer::singleShot(0, form, [form] { form->close(); });
        });
        Frame->SetText(QStringLiteral("select 1 from rdb$database"));
        // FindInfo is shared by all frames in the program, so the search text is overridden for
        // the block instead of being assigned and left behind.
        const test::TScopedOverride findText(FindInfo().FindText, QStringLiteral("nowhere"));
        Frame->SearchEngine()->FindNext();
    }
    EXPECT_EQ(texts, (QStringList{"String 'nowhere' not found!"}));
    EXPECT_EQ(buttons, (QStringList{"OK"}));
}

TEST_F(EditFrameTest, SetTextModifiedMarkAndUpdates)
{
    Frame->SetStatusBar(&Bar);
    int changes = 0;
    // The callback counts every change report, so a report made between BeginUpdate and EndUpdate
    // cannot pass unnoticed.
    Frame->OnChange = [&](TBaseEditFrame*) { ++changes; };
    Frame->SetText(QStringLiteral("select 1 from t"));
    EXPECT_FALSE(Frame->Modified());
    EXPECT_EQ(Bar.PanelText(2), QString());
    // The caret is set to the zero-based column 8. Typing one letter moves it to 9, and the panel
    // counts from one, which gives the "10" and the line "1" expected below.
    memo()->SetCaretPos(QPoint(8, 0));
    QTest::keyClicks(memo(), QStringLiteral("x"));
    // The caret report comes with the control's next update.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bar.PanelText(1) == QStringLiteral("   10:    1"); }, 60000))
        << Bar.PanelText(1).toStdString();
    EXPECT_TRUE(Frame->Modified());
    EXPECT_EQ(Bar.PanelText(2), QStringLiteral("Modified"));
    // Text set by the program counts as a new starting point, so it clears the modified mark that
    // typing had set.
    Frame->SetText(QStringLiteral("other"));
    EXPECT_FALSE(Frame->Modified());
    const int before = changes;
    // Until the matching EndUpdate neither SetText nor typing may set the modified mark or call
    // OnChange. Both are tried, because they reach the frame in different ways.
    Frame->BeginUpdate();
    Frame->SetText(QStringLiteral("third"));
    QTest::keyClicks(memo(), QStringLiteral("y"));
    EXPECT_FALSE(Frame->Modified());
    EXPECT_EQ(changes, before);
    Frame->EndUpdate();
    Frame->EndUpdate(); // never below 0
    EXPECT_EQ(Frame->UpdateCount(), 0);
    // Panels are read again after the nested update has ended, to show that the frame still keeps
    // them current with an update count of zero.
    EXPECT_EQ(Bar.PanelText(5), QStringLiteral("Unicode (UCS-2)"));
    EXPECT_EQ(Bar.PanelText(3), QStringLiteral("Insert"));
}

TEST_F(EditFrameTest, TypingStartsTheCompletionDelayByTheRules)
{
    Settings.QuickCode.CodeCompletion = true;
    Settings.QuickCode.CodeSensitivity = 3;
    // The delay is long so that it is still running when the test looks at it. With a short one
    // the list could already be due and CompletionDelayActive would be false for the wrong reason.
    Settings.QuickCode.CodeDelay = 5000;
    Settings.QuickCode.UseKeyboardTemplate = true;
    Frame->SetText(QStringLiteral("select  from t"));
    Frame->CloseCompletionList();
    // The caret goes between the two blanks, so the typed word ends at a blank right away. Two
    // letters stay below the sensitivity of 3 and the third one starts the delay.
    memo()->SetCaretPos(QPoint(7, 0));
    QTest::keyClicks(memo(), QStringLiteral("ab"));
    EXPECT_FALSE(Frame->CompletionDelayActive());
    QTest::keyClicks(memo(), QStringLiteral("c"));
    EXPECT_TRUE(Frame->CompletionDelayActive());
    // The blank ends the word: it stops the running delay, looks for a keyboard template once and
    // sets the typed count back to 0, so the next word starts counting from nothing.
    QTest::keyClicks(memo(), QStringLiteral(" "));
    EXPECT_FALSE(Frame->CompletionDelayActive());
    EXPECT_EQ(Frame->TemplateRuns(), 1);
    EXPECT_EQ(Frame->TypedCount(), 0);
    // Deleting the last letter of a word counts and triggers too.
    memo()->SetCaretPos(QPoint(10, 0));
    // Two deletions from "abc" count as 2, still below 3. The "q" typed next makes it 3 and starts
    // the delay, which shows that typed and deleted letters add to the same count.
    QTest::keyClick(memo(), Qt::Key_Backspace);
    QTest::keyClick(memo(), Qt::Key_Backspace);
    EXPECT_FALSE(Frame->CompletionDelayActive());
    QTest::keyClicks(memo(), QStringLiteral("q"));
    EXPECT_TRUE(Frame->CompletionDelayActive());
    // The base lists nothing: the delay ends without a list.
    Frame->CloseCompletionList();
    EXPECT_FALSE(Frame->CompletionListShowing());
}

// The list due after a typed word opens only where the text still takes the keys: F9 right
// after typing shows the results and the list must not open over them.
TEST_F(EditFrameTest, ACompletionListDueAfterTheTextLostTheKeysStaysClosed)
{
    Settings.QuickCode.CodeCompletion = true;
    Settings.QuickCode.CodeSensitivity = 2;
    // Short here, unlike in the test before, because this test has to wait for the delay to run
    // out and see what follows.
    Settings.QuickCode.CodeDelay = 20;
    Frame->Completions << QStringLiteral("NAME_A") << QStringLiteral("NAME_B");
    // A child of the frame, so the keys can leave the text while the window stays the same. This
    // separates losing the focus inside the window from hiding the editor.
    QLineEdit elsewhere(Frame.get());
    elsewhere.move(0, 380);
    elsewhere.show();
    const struct {
        const char* What;
        std::function<void()> Away; // what happens while the list is due
        bool Shown;
    } cases[] = {
        {"the text keeps the keys", [] {}, true},
        {"the keys went elsewhere in the window", [&] { elsewhere.setFocus(); }, false},
        {"the text was hidden", [&] { memo()->hide(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A previous row may have hidden the editor or moved the focus, so both are put back
        // before typing. Without this the later rows would pass only because the keys never
        // arrived.
        memo()->show();
        memo()->setFocus();
        Frame->SetText(QStringLiteral("select "));
        Frame->CloseCompletionList();
        memo()->SetSelStart(memo()->TextLength());
        QTest::keyClicks(memo(), QStringLiteral("NA"));
        ASSERT_TRUE(Frame->CompletionDelayActive());
        c.Away();
        // Waits for the delay itself to end instead of for a fixed time. The events handled after
        // it give a list that is wrongly due the chance to open, so a false result really means
        // that it stayed closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame->CompletionDelayActive(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(Frame->CompletionListShowing(), c.Shown);
        Frame->CloseCompletionList();
    }
    memo()->show();
}

// The list keeps the quick-code size however many names it holds: whole rows, a scroll bar
// when they do not fit, the first name current and highlighted, End scrolls to the last.
TEST_F(EditFrameTest, TheCompletionListKeepsTheSettingsSizeAndScrolls)
{
    // Numbers are padded to three digits, so "NAME_00" matches exactly NAME_000 to NAME_009. That
    // gives the ten items of the short row, while the empty word matches all 600.
    for (int i = 0; i < 600; ++i)
        Frame->Completions << QStringLiteral("NAME_%1").arg(i, 3, 10, QLatin1Char('0'));
    const struct {
        const char* What;
        // Zero means not set, and the list then takes 200 by 100. The other values are upper
        // limits for the popup, not its exact height.
        int Width, Height; // the settings
        const char* Text;
        int Items;
        int ExpectedWidth, ExpectedHeight; // what the popup may take at most
    } cases[] = {
        {"every name", 200, 100, "select ", 600, 200, 100},
        {"a few names", 200, 100, "select NAME_00", 10, 200, 100},
        {"a wide, low list", 320, 60, "select ", 600, 320, 60},
        {"sizes unset: the defaults", 0, 0, "select ", 600, 200, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Settings.QuickCode.Width = c.Width;
        Settings.QuickCode.Height = c.Height;
        Frame->SetText(QLatin1String(c.Text));
        memo()->SetSelStart(memo()->TextLength());
        // Opens the list through the editor command instead of by typing, so this test depends on
        // neither the delay nor the sensitivity.
        ASSERT_TRUE(memo()->ExecCommand(1009));
        QCoreApplication::processEvents();
        TCompletionListPopup* list = Frame->CompletionList();
        ASSERT_TRUE(list && Frame->CompletionListShowing());
        EXPECT_EQ(list, Frame->findChild<TCompletionListPopup*>(QStringLiteral("acTable")));
        ASSERT_EQ(list->Count(), c.Items);
        EXPECT_EQ(list->Items().constFirst(), QStringLiteral("name NAME_000"));
        QListView* view = list->List();
        const int row = view->visualRect(view->model()->index(0, 0)).height();
        EXPECT_EQ(list->width(), c.ExpectedWidth);
        EXPECT_LE(list->height(), c.ExpectedHeight);
        // Together with the limit above, this says that the height is the largest that fits: one
        // more row would go over it. With only the upper limit checked, a list that is far too
        // small would pass.
        EXPECT_GT(list->height() + row, c.ExpectedHeight);
        // The visible area must be a multiple of the row height, so that no name is cut in half at
        // the bottom edge.
        EXPECT_EQ(view->viewport()->height() % row, 0) << view->viewport()->height() << " / " << row;
        EXPECT_GE(row, list->fontMetrics().height());
        // The scroll bar has to show exactly when the rows need more than the visible height. The
        // condition is computed from the measured row, since that depends on the font.
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.Items * row > view->viewport()->height());
        EXPECT_EQ(list->CurrentRow(), 0);
        EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
        // The key goes to the list, and the last name must then be current, inside the visible
        // area and highlighted. Moving the current row without scrolling would fail the second of
        // these checks.
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->CurrentRow(), c.Items - 1);
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
        Frame->CloseCompletionList();
    }
}

// The list keys move the current name and take it; Escape leaves the text as it was.
TEST_F(EditFrameTest, TheCompletionListKeysChooseTheName)
{
    for (int i = 0; i < 30; ++i)
        Frame->Completions << QStringLiteral("NAME_%1").arg(i, 2, 10, QLatin1Char('0'));
    const struct {
        const char* What;
        std::vector<Qt::Key> Keys;
        int Pages, Row; // the name taken: Pages visible pages and Row rows down; -1: none
    } cases[] = {
        {"Return takes the first", {Qt::Key_Return}, 0, 0},
        {"Down, Return: the second", {Qt::Key_Down, Qt::Key_Return}, 0, 1},
        {"Enter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, 0, 2},
        {"Tab", {Qt::Key_Down, Qt::Key_Tab}, 0, 1},
        {"Up stops at the first", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, 0, 0},
        {"End", {Qt::Key_End, Qt::Key_Return}, 0, 29},
        {"Down stops at the last", {Qt::Key_End, Qt::Key_Down, Qt::Key_Return}, 0, 29},
        {"Home", {Qt::Key_End, Qt::Key_Home, Qt::Key_Return}, 0, 0},
        {"PgDn moves a page", {Qt::Key_PageDown, Qt::Key_Return}, 1, 0},
        {"PgUp moves back", {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Return}, 1, 1},
        {"Shift and Control alone keep the list", {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Down, Qt::Key_Return}, 0, 1},
        {"Escape takes none", {Qt::Key_Down, Qt::Key_Escape}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Frame->SetText(QStringLiteral("select NA from t"));
        // The caret stands right after "NA", so the word before it selects the names and is also
        // the part that a taken name replaces. The " from t" behind it must survive.
        memo()->SetSelStart(9);
        ASSERT_TRUE(memo()->ExecCommand(1009));
        TCompletionListPopup* list = Frame->CompletionList();
        ASSERT_TRUE(list && Frame->CompletionListShowing());
        ASSERT_EQ(list->Count(), 30);
        // The number of rows on a page follows from the font, so it is read from the list instead
        // of being written into the table. It must be above 1, or a page step could not be told
        // from a row step.
        const int page = list->VisibleRows();
        ASSERT_GT(page, 1);
        for (const Qt::Key key : c.Keys)
            QTest::keyClick(list, key);
        EXPECT_FALSE(Frame->CompletionListShowing());
        // The expected name is counted in pages and rows. For "PgUp moves back", two pages down,
        // one up and one row down give page + 1. A row of -1 means that no name is taken, so the
        // typed "NA" must still be there.
        const QString name = c.Row < 0 ? QStringLiteral("NA") : Frame->Completions.at(c.Pages * page + c.Row);
        EXPECT_EQ(Frame->GetText(), QStringLiteral("select %1 from t").arg(name));
    }
    // A click takes the name under the mouse.
    Frame->SetText(QStringLiteral("select NA from t"));
    memo()->SetSelStart(9);
    ASSERT_TRUE(memo()->ExecCommand(1009));
    QCoreApplication::processEvents();
    QListView* view = Frame->CompletionList()->List();
    // Row 2 is clicked because it is not the current one: had the click only confirmed the current
    // row, the text would show NAME_00.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    EXPECT_FALSE(Frame->CompletionListShowing());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select NAME_02 from t"));
}

// What is typed while the list is open goes into the text and the same list filters in
// place, the first name current again; a blank, or a word nothing begins with, closes it.
TEST_F(EditFrameTest, TypingIntoTheOpenListFiltersItInPlace)
{
    Frame->Completions = {QStringLiteral("NAME_A1"), QStringLiteral("NAME_A2"), QStringLiteral("NAME_B1"),
                          QStringLiteral("OTHER")};
    Frame->SetText(QStringLiteral("select NA"));
    memo()->SetSelStart(memo()->TextLength());
    ASSERT_TRUE(memo()->ExecCommand(1009));
    // The same popup object is used to the end of the test, also after it was closed and opened
    // again. The number of popup children is checked on the way, to show that filtering does not
    // create a new one.
    TCompletionListPopup* list = Frame->CompletionList();
    ASSERT_TRUE(list && Frame->CompletionListShowing());
    int closed = 0;
    // Counts how often the list closes. Filtering must not close and reopen it, which a check of
    // its visibility alone would miss.
    QObject::connect(list, &TCompletionListPopup::Closed, Frame.get(), [&] { ++closed; });
    const QPoint at = list->pos();
    EXPECT_EQ(list->Items(), (QStringList{"name NAME_A1", "name NAME_A2", "name NAME_B1"}));
    // Moves off the first name before typing, so the later check for row 0 shows that filtering
    // has set the current row back.
    QTest::keyClick(list, Qt::Key_Down);
    // The keys are sent to the list but belong in the text. After "NA" they give "NAme_a", which
    // matches in any case, so NAME_B1 and OTHER drop out and two names remain.
    QTest::keyClicks(list, QStringLiteral("me_a"));
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select NAme_a"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Frame->findChildren<TCompletionListPopup*>().size(), 1);
    EXPECT_EQ(list->pos(), at);
    EXPECT_EQ(list->Items(), (QStringList{"name NAME_A1", "name NAME_A2"}));
    EXPECT_EQ(list->CurrentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    // Deleting a letter makes the word shorter and must bring names back: "NAme_" fits NAME_B1
    // again. The list is therefore built anew from the text and not cut down from what was left.
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select NAme_"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Items(), (QStringList{"name NAME_A1", "name NAME_A2", "name NAME_B1"}));
    EXPECT_EQ(list->CurrentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    // The taken name replaces the whole word typed so far, including its lower-case letters, and
    // does not just add the missing end. Row 1 of the three names is NAME_A2.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select NAME_A2"));
    EXPECT_EQ(closed, 1);
    // Nothing begins so: closed, the letter typed.
    Frame->SetText(QStringLiteral("select NA"));
    memo()->SetSelStart(memo()->TextLength());
    ASSERT_TRUE(memo()->ExecCommand(1009));
    QTest::keyClick(list, Qt::Key_X);
    EXPECT_FALSE(Frame->CompletionListShowing());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select NAx"));
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(Frame->TypedCount(), 0);
    // A blank ends the word.
    memo()->SetSelStart(8);
    // With the caret at 8 only the "N" counts as the word, and the "Ax" behind it is ignored, so
    // the list opens although nothing begins with "NAx". The blank then splits the word at the
    // caret.
    ASSERT_TRUE(memo()->ExecCommand(1009));
    ASSERT_TRUE(Frame->CompletionListShowing());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(Frame->CompletionListShowing());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select N Ax"));
}

TEST_F(EditFrameTest, ReadOnlyHidesEditingActionsAndKeepsTheCharset)
{
    Frame->SetStatusBar(&Bar);
    // Set while the frame can still be edited, because the read-only frame refuses a new character
    // set later in this test.
    Frame->SetCharset(ctCp1251);
    EXPECT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctCp1251));
    Frame->SetReadOnly(true);
    // Action states are brought up to date by this call, so it has to follow each change of the
    // read-only state before visibility is read.
    Frame->FrameActionsUpdate();
    for (const char* name : {"sqlCut", "sqlPaste", "sqlLoadFromFile", "sqlReplace"})
        EXPECT_FALSE(Frame->FindFrameAction(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(Frame->FindFrameAction(QStringLiteral("sqlFormatSQL"))->isVisible());
    EXPECT_TRUE(Frame->FindFrameAction(QStringLiteral("sqlCopy"))->isVisible());
    // The call must change neither the stored value nor the panel. Checking both catches a refusal
    // that still repaints the bar.
    Frame->SetCharset(ctUtf8);
    EXPECT_EQ(Frame->Charset(), ctCp1251);
    EXPECT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctCp1251));
    Frame->SetReadOnly(false);
    Frame->FrameActionsUpdate();
    EXPECT_TRUE(Frame->FindFrameAction(QStringLiteral("sqlCut"))->isVisible());
}

TEST_F(EditFrameTest, ToggleCommentOnTheLineAndTheSelection)
{
    Frame->SetText(QStringLiteral("select 1\nselect 2"));
    // Without a selection the whole line is toggled, wherever the caret stands in it. The caret
    // then moves to the start of the next line, so repeating the command goes down the text.
    memo()->SetCaretPos(QPoint(3, 0));
    Frame->ToggleComment();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("/*select 1*/\nselect 2"));
    EXPECT_EQ(Frame->GetCaretPos(), QPoint(0, 1));
    // The first line now has 12 characters and a line break, so the second starts at 13 and its 8
    // characters end at 21. Offsets taken from the original text would select the wrong part.
    memo()->SelectRange(13, 21);
    ASSERT_TRUE(memo()->ExecCommand(1011));
    EXPECT_EQ(Frame->GetText(), QStringLiteral("/*select 1*/\n/*select 2*/"));
}

TEST_F(EditFrameTest, TheSkipListBeatsTheDictionary)
{
    // Each entry holds the right word and the misprints that lead to it. Only the listed misprints
    // count, which is why the right word itself is not reported.
    TSubstitution* substitution = Settings.AutoCorrection.Substitutions.Add();
    substitution->Name = "SELECT";
    substitution->Misprints.Add()->Name = "SELCET";
    EXPECT_TRUE(Frame->IsMisprint(QStringLiteral("SELCET")));
    EXPECT_EQ(Frame->Corrections(QStringLiteral("SELCET")), QStringList{QStringLiteral("SELECT")});
    EXPECT_FALSE(Frame->IsMisprint(QStringLiteral("SELECT")));
    Frame->SetText(QStringLiteral("SELCET 1"));
    memo()->SetCaretPos(QPoint(2, 0));
    EXPECT_TRUE(Frame->IsMisprintAtCaret());
    EXPECT_FALSE(Frame->MisprintHighlighting()); // off until the text settled
    // Marks the words at once instead of waiting for the text to settle. Offset 2 lies inside the
    // misprint and offset 7 is the "1", so the second check shows that the mark ends with the
    // word.
    Frame->HighlightWords();
    EXPECT_TRUE(Frame->MisprintHighlighting());
    EXPECT_TRUE(memo()->HasRangeStyle(2, Frame->MisprintRangeStyle()));
    EXPECT_FALSE(memo()->HasRangeStyle(7, Frame->MisprintRangeStyle()));
    // Suggestions come first in the editor menu.
    Frame->PrepareEditorMenu();
    EXPECT_EQ(Frame->EditorMenu()->actions().value(0)->text(), QStringLiteral("SELECT"));
    // Adds the word at the caret to the skipped ones. It is still in the dictionary, yet it must
    // stop being a misprint, lose its mark at once and no longer offer a correction in the menu.
    ASSERT_TRUE(memo()->ExecCommand(1015));
    EXPECT_FALSE(Frame->IsMisprint(QStringLiteral("SELCET")));
    EXPECT_FALSE(memo()->HasRangeStyle(2, Frame->MisprintRangeStyle()));
    Frame->PrepareEditorMenu();
    EXPECT_NE(Frame->EditorMenu()->actions().value(0)->text(), QStringLiteral("SELECT"));
}

TEST_F(EditFrameTest, VariablesAreMarkedOnlyWhenListed)
{
    Settings.General.SeekVariables = true;
    // Misprint marking is switched off, so a mark found below can come only from the variables.
    // The test also checks that HighlightWords respects this mode.
    Settings.AutoCorrection.Mode = TEditorAutoCorrection::scmdNone;
    Frame->SetText(QStringLiteral("select :N, M from t"));
    Frame->HighlightWords();
    // Offset 8 is the "N" behind the colon and offset 11 is the "M". The colon alone is not
    // enough: the name gets its mark only after it has been put into VariableNames.
    EXPECT_FALSE(memo()->HasRangeStyle(8, Frame->VariableRangeStyle()));
    Frame->VariableNames() << QStringLiteral("N");
    Frame->HighlightWords();
    EXPECT_TRUE(memo()->HasRangeStyle(8, Frame->VariableRangeStyle()));
    EXPECT_FALSE(memo()->HasRangeStyle(11, Frame->VariableRangeStyle()));
    EXPECT_FALSE(Frame->MisprintHighlighting());
    // Throws away the collected names together with their marks. Code that fills VariableNames has
    // to do so again after each call.
    Frame->Reanalyze();
    EXPECT_TRUE(Frame->VariableNames().isEmpty());
    EXPECT_FALSE(memo()->HasRangeStyle(8, Frame->VariableRangeStyle()));
}

TEST_F(EditFrameTest, ReplaceDialogForASelection)
{
    // Set inside the callback and checked after the command, since otherwise the test would pass
    // if the dialog never opened.
    bool seen = false;
    Frame->OnPrepare = [&](QWidget* dialog) {
        auto* replace = qobject_cast<TfmBaseReplaceText*>(dialog);
        ASSERT_NE(replace, nullptr);
        seen = true;
        EXPECT_EQ(replace->GetFindText(), QStringLiteral("abc abc")); // the selection
        // Index 1 is the scope of the selection. The origin has no meaning there, so it is
        // disabled, and choosing the other scope below enables it again without losing its value.
        EXPECT_EQ(replace->rgScope->ItemIndex(), 1);
        EXPECT_EQ(replace->rgOrigin->ItemIndex(), 1);
        EXPECT_FALSE(replace->rgOrigin->isEnabled());
        // Regular expressions: whole words off and disabled, templates enabled; and back.
        replace->chWhole->setChecked(true);
        // Whole words and regular expressions exclude each other, so checking one clears and
        // disables the other. Templates depend on regular expressions and are likewise cleared
        // when these go off, so a disabled box never stays checked.
        replace->chReg->setChecked(true);
        EXPECT_FALSE(replace->chWhole->isChecked());
        EXPECT_FALSE(replace->chWhole->isEnabled());
        EXPECT_TRUE(replace->cbReplaceWithTempl->isEnabled());
        replace->cbReplaceWithTempl->setChecked(true);
        replace->chReg->setChecked(false);
        EXPECT_FALSE(replace->cbReplaceWithTempl->isChecked());
        EXPECT_FALSE(replace->cbReplaceWithTempl->isEnabled());
        replace->rgScope->ItemButton(0)->click();
        EXPECT_TRUE(replace->rgOrigin->isEnabled());
        EXPECT_EQ(replace->rgOrigin->ItemIndex(), 1);
    };
    // Any value other than 0 would do: it has to differ from the 0 expected at the end, or the
    // reset could not be seen.
    ReplaceInfo().Action = 5;
    ReplaceInfo().Options = 0;
    const TSearchInfo before = ReplaceInfo();
    Frame->SetText(QStringLiteral("abc abc"));
    memo()->SelectRange(0, 7);
    // Differs from the selected text, so the dialog's "abc abc" can only come from the selection
    // and not from the last request.
    ReplaceInfo().FindText = QStringLiteral("abc");
    // The search engine is pointed at the shared replace request, so what the command changes
    // there can be checked through ReplaceInfo.
    Frame->SearchEngine()->Info = &ReplaceInfo();
    ASSERT_TRUE(memo()->ExecCommand(1014));
    EXPECT_TRUE(seen);
    // Cancelled: the text and the request stay, but the result was reset.
    EXPECT_EQ(Frame->GetText(), QStringLiteral("abc abc"));
    EXPECT_EQ(ReplaceInfo().Action, 0);
    EXPECT_EQ(ReplaceInfo().Options, before.Options);
}

TEST_F(EditFrameTest, CommandActionsFollowTheCommandTable)
{
    TsqlCommandAction action(nullptr, QStringLiteral("bookmark"));
    // The caption, hint and tag are all taken from the command table with the number. The hint
    // carries its short and long text in one string, parted by a bar.
    action.SetCommand(411);
    EXPECT_EQ(action.Command(), 411);
    EXPECT_EQ(action.Caption(), QStringLiteral("Bookmark 0"));
    EXPECT_EQ(action.Hint(), QStringLiteral("Bookmark 0|Toggle bookmark 0"));
    EXPECT_EQ(action.Tag(), 411);
    // A number that the table does not hold is refused as a whole: the action keeps its command
    // and its texts and does not end up with a half-changed state.
    action.SetCommand(999);
    EXPECT_EQ(action.Command(), 411);
    EXPECT_EQ(action.Caption(), QStringLiteral("Bookmark 0"));
    // A caption set by hand lasts only until the next accepted command number, which brings the
    // table's text with it. Set the command first and a custom caption after it.
    action.SetCaption(QStringLiteral("Mine"));
    action.SetCommand(412);
    EXPECT_EQ(action.Caption(), QStringLiteral("Bookmark 1"));

    // Key mapping sync: the first binding is the shortcut, the others key texts.
    TsqlCopy copy(nullptr, QStringLiteral("copy"));
    copy.SetKeyMappingSync(true);
    copy.SetSyntMemo(memo());
    Frame->SetText(QStringLiteral("abc"));
    // Copy depends on a selection, and Refresh is what reads it again. Setting the start of the
    // selection below collapses it, so the same action is then disabled.
    memo()->SelectRange(0, 3);
    copy.Refresh();
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_EQ(copy.ShortCut(), int(scCtrl | 'C'));
    EXPECT_TRUE(copy.SecondaryShortCutTexts().contains(QStringLiteral("Ctrl+Ins")));
    memo()->SetSelStart(0);
    copy.Refresh();
    EXPECT_FALSE(copy.isEnabled());

    // Unbound: the focused editor runs the command; none focused, disabled.
    TsqlCodeCompletion completion(nullptr, QStringLiteral("completion"));
    int ran = 0;
    // Taking the command here and setting handled keeps the frame from opening its own list, so
    // the count shows only whether the action reached the editor.
    Frame->OnExtraCommand = [&](int command, bool& result, bool& handled) {
        if (command == 1009) {
            ++ran;
            handled = true;
        }
    };
    completion.Refresh();
    EXPECT_TRUE(completion.isEnabled());
    EXPECT_TRUE(completion.Run());
    EXPECT_EQ(ran, 1);
    // The keyboard elsewhere in the window (the frame itself hands it to its text).
    QLineEdit elsewhere(Frame->window());
    // The line edit takes the focus in the same window. An action without a bound editor works on
    // the focused one, so it must now be disabled, and Run must refuse even if it is called
    // directly.
    elsewhere.show();
    elsewhere.setFocus();
    completion.Refresh();
    EXPECT_FALSE(completion.isEnabled());
    EXPECT_FALSE(completion.Run());
    EXPECT_EQ(ran, 1);
}

TEST_F(EditFrameTest, WordWrapAndPrintActions)
{
    TsqlToggleWordWrap wrap(nullptr, QStringLiteral("wrap"));
    wrap.SetSyntMemo(memo());
    int done = 0;
    // Running the action twice switches wrapping on and off, and the callback has to come after
    // each run.
    wrap.OnExecuteOK = [&](TsqlBaseAction*) { ++done; };
    wrap.Refresh();
    EXPECT_TRUE(wrap.isEnabled());
    EXPECT_FALSE(wrap.isChecked());
    ASSERT_TRUE(wrap.Run());
    EXPECT_EQ(memo()->wrapMode(), QsciScintilla::WrapWord);
    wrap.Refresh();
    EXPECT_TRUE(wrap.isChecked());
    ASSERT_TRUE(wrap.Run());
    EXPECT_EQ(memo()->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_EQ(done, 2);

    // Print to a PDF file: Cancel prints nothing; a chosen range prints those pages; without
    // a file to print on (no printer installed) nothing prints and the reason is shown.
    QTemporaryDir dir;
    QString text;
    // Enough lines for more than one page, which the range row needs: with a single page, printing
    // page 2 alone would prove nothing.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("select %1 from rdb$database;\n").arg(i);
    Frame->SetText(text);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const struct {
        bool Accept;
        int From, To; // 0: all pages
        bool Printed;
        bool NoFile = false;
    } cases[] = {
        {false, 0, 0, false}, {true, 0, 0, true}, {true, 2, 2, true}, {true, 0, 0, false, true}};
    QStringList failures;
    PrintFailureHook() = [&](QWidget*, const QString& reason) { failures << reason; };
    // The hook is global, and an ASSERT leaves the test early. The guard removes it on every way
    // out, so later tests never call a lambda whose captured list is gone.
    const auto unhook = qScopeGuard([] { PrintFailureHook() = nullptr; });
    int allPages = 0;
    for (const auto& c : cases) {
        failures.clear();
        // Each printed row has a name of its own, built from the answer and the first page, such
        // as p10 and p12. A shared name would let the file of an earlier row satisfy the check of
        // a later one.
        const QString file =
            c.NoFile ? QString()
                     : dir.filePath(QStringLiteral("p%1%2.pdf").arg(c.Accept).arg(c.From));
        TsqlPrintAction print(nullptr, QStringLiteral("print"));
        print.SetSyntMemo(memo());
        print.SetSyntPrinter(&printer);
        int fired = 0;
        int offered = 0;
        print.OnExecuteOK = [&](TsqlBaseAction*) { ++fired; };
        // Takes the place of the print dialog: it gets the page count offered, sets the file and
        // the range, and its result is the user's answer.
        print.OnPrintDialog = [&](QPrinter* p, int pages) {
            offered = pages;
            p->setOutputFileName(file);
            p->setFromTo(c.From, c.To);
            return c.Accept;
        };
        ASSERT_TRUE(print.Run());
        EXPECT_GT(offered, 1);
        // The callback comes once for a run that prints nothing, cancelled or failed, and twice
        // for one that prints. Code that hangs on OnExecuteOK therefore must not take a single
        // call as proof of a printout.
        EXPECT_EQ(fired, c.Printed ? 2 : 1);
        EXPECT_EQ(QFileInfo::exists(file), c.Printed) << file.toStdString();
        EXPECT_EQ(failures.size(), c.NoFile ? 1 : 0) << failures.join(" | ").toStdString();
        if (c.NoFile && !failures.isEmpty()) {
            EXPECT_TRUE(
                failures[0].startsWith(QStringLiteral("The printer cannot start the document: ")))
                << failures[0].toStdString();
        }
        // The two printed rows differ only in their range. All pages must come to more than one,
        // while the range from 2 to 2 gives exactly one.
        if (c.From == 0 && c.Printed) {
            allPages = print.PrintedPages();
        } else if (c.Printed) {
            EXPECT_EQ(print.PrintedPages(), 1);
        }
    }
    EXPECT_GT(allPages, 1);
}

TEST_F(EditFrameTest, ParameterHintFollowsTheCaret)
{
    Frame->Signatures.insert(QStringLiteral("SUBSTRING"), {QStringLiteral("VALUE, FROM, FOR")});
    Frame->Signatures.insert(QStringLiteral("NOW"), {QString()});
    Frame->SetText(QStringLiteral("select substring(x, 1, 2) from t"));
    // Offset 17 is just behind the parenthesis, so the first argument is bold. At 21 the caret
    // stands behind the "1", past one comma, and the second argument takes over.
    memo()->SetSelStart(17);
    ASSERT_TRUE(memo()->ExecCommand(1010));
    ASSERT_TRUE(Frame->ParameterHintShowing());
    EXPECT_EQ(Frame->ParamCompletion()->Html(), QStringLiteral("<b>VALUE</b>, FROM, FOR"));
    memo()->SetSelStart(21);
    QCoreApplication::processEvents();
    Frame->ShowParameterHint();
    EXPECT_EQ(Frame->ParameterHintContext().Index, 1);
    EXPECT_EQ(Frame->ParamCompletion()->Html(), QStringLiteral("VALUE, <b>FROM</b>, FOR"));
    QTest::keyClick(memo(), Qt::Key_Escape);
    EXPECT_FALSE(Frame->ParameterHintShowing());
    // An unknown routine shows nothing; one without parameters says so.
    Frame->SetText(QStringLiteral("select nosuch("));
    // The caret is at the end, right behind the parenthesis, so the context is found and only the
    // missing entry in Signatures can keep the hint away.
    memo()->SetSelStart(14);
    memo()->ExecCommand(1010);
    EXPECT_FALSE(Frame->ParameterHintShowing());
    Frame->SetText(QStringLiteral("select now("));
    memo()->SetSelStart(11);
    memo()->ExecCommand(1010);
    ASSERT_TRUE(Frame->ParameterHintShowing());
    EXPECT_EQ(Frame->ParamCompletion()->Html(), QStringLiteral("** No parameters expected **"));
    Frame->CloseParameterHint();

    // Typing "(" opens it when automatic hints are on, and not when they are off.
    for (const bool automatic : {true, false}) {
        // Both values are run through the same typing, so the off case shows that the hint comes
        // from the setting and not from the parenthesis alone.
        Settings.QuickCode.CodeParameters = automatic;
        Frame->SetText(QString());
        QTest::keyClicks(memo(), QStringLiteral("select substring("));
        QCoreApplication::processEvents();
        EXPECT_EQ(Frame->ParameterHintShowing(), automatic);
        if (automatic) {
            // Leaving the list closes it.
            QTest::keyClick(memo(), Qt::Key_Left);
            QCoreApplication::processEvents();
            // Offset 3 lies inside "select", outside the argument list. The hint closes with a
            // later update of the control, so the test waits for it instead of checking at once.
            memo()->SetSelStart(3);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame->ParameterHintShowing(); }, 60000));
        }
        Frame->CloseParameterHint();
    }
    // Read-only: refused.
    Frame->SetReadOnly(true);
    EXPECT_FALSE(memo()->ExecCommand(1010));
    Frame->SetReadOnly(false);
}

TEST_F(EditFrameTest, SelectCharacterPopupTypesTheChosenCharacter)
{
    Frame->SetText(QStringLiteral("ab"));
    // The caret is between the two letters, so the result "aéb" shows that the character was put
    // in at the caret and not at the end.
    memo()->SetSelStart(1);
    ASSERT_TRUE(memo()->IsCommandEnabled(703));
    ASSERT_TRUE(memo()->ExecCommand(703));
    TSelectCharacterPopup* popup = Frame->SelectCharacterPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Grid()->font(), memo()->font());
    // The printable characters only: no DEL, no C1 controls.
    EXPECT_EQ(popup->CellOf(QChar(u'A')), QPoint(1, 2));
    EXPECT_EQ(popup->CellOf(QChar(0x7F)), QPoint(-1, -1));
    EXPECT_EQ(popup->CellOf(QChar(0x85)), QPoint(-1, -1));
    // CellOf gives the column as x and the row as y, while Choose takes the row first. That is why
    // the two are swapped in the call. A character that is not in the grid gives -1, -1 and must
    // not be passed on.
    const QPoint acute = popup->CellOf(QChar(0xE9));
    ASSERT_NE(acute, QPoint(-1, -1));
    popup->Choose(acute.y(), acute.x());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("a\u00E9b"));
    EXPECT_EQ(Frame->CharPopupsClosed, 1);
    // Escape closes without typing.
    memo()->ExecCommand(703);
    // The popup is the same object that was opened first, and it is hidden rather than destroyed
    // on closing, so the pointer can be used again here.
    QTest::keyClick(popup->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("a\u00E9b"));
    // Not in a read-only frame.
    Frame->SetReadOnly(true);
    // Both ways are checked, because a caller can run the command without asking first whether it
    // is enabled.
    EXPECT_FALSE(memo()->IsCommandEnabled(703));
    EXPECT_FALSE(memo()->ExecCommand(703));
}

TEST_F(EditFrameTest, BookmarksSubmenuShowsTheSetBookmarks)
{
    Frame->SetText(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    Frame->PrepareEditorMenu();
    QMenu* gotoMenu = nullptr;
    // The submenu is found by its caption, and the pointer is kept while PrepareEditorMenu runs
    // again. The menu must therefore be updated and not built anew.
    for (QAction* item : Frame->EditorMenu()->actions())
        if (item->menu() && item->text() == QStringLiteral("Go to Bookmarks"))
            gotoMenu = item->menu();
    ASSERT_NE(gotoMenu, nullptr);
    EXPECT_FALSE(gotoMenu->menuAction()->isVisible());
    // The first number names the bookmark and the second is the zero-based line. The menu lists
    // them by their names, 2 and 5.
    memo()->SetBookmark(2, 1);
    memo()->SetBookmark(5, 4);
    Frame->PrepareEditorMenu();
    EXPECT_TRUE(gotoMenu->menuAction()->isVisible());
    QStringList texts;
    for (QAction* item : gotoMenu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Goto Next Bookmark"), QStringLiteral("Goto Previous Bookmark"),
                                  QStringLiteral("-"), QStringLiteral("Bookmark 2"), QStringLiteral("Bookmark 5")}));
    EXPECT_TRUE(Frame->FindBookmarkAction(2, true)->isChecked());
    EXPECT_FALSE(Frame->FindBookmarkAction(3, true)->isChecked());
    // Numbers outside the bookmark range give null, so a caller that computes a number has to
    // check the result.
    EXPECT_EQ(Frame->FindBookmarkAction(10, true), nullptr);
}

TEST_F(EditFrameTest, CtrlFReachesTheKeySchemeAfterTheMenuClosed)
{
    TAction* find = Frame->FindFrameAction(QStringLiteral("sqlSearch"));
    // No shortcut may stay on the action while the menu is closed. It would take Ctrl+F before the
    // editor's key scheme sees it.
    EXPECT_EQ(find->ShortCut(), 0);
    Frame->PrepareEditorMenu();
    auto* sqlFind = qobject_cast<TsqlBaseAction*>(find);
    ASSERT_NE(sqlFind, nullptr);
    EXPECT_TRUE(sqlFind->SecondaryShortCutTexts().contains(QStringLiteral("Ctrl+F")));
    // The menu was only prepared and never shown, so the signal is sent by hand to run the cleanup
    // that follows a real menu.
    emit Frame->EditorMenu()->aboutToHide();
    EXPECT_EQ(find->ShortCut(), 0);
    EXPECT_TRUE(find->SecondaryShortCuts().isEmpty());
    EXPECT_TRUE(sqlFind->SecondaryShortCutTexts().isEmpty());
    Frame->SetText(QStringLiteral("select 1"));
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier);
    // Exactly one dialog, so the key is neither lost nor handled by both the action and the key
    // scheme.
    EXPECT_EQ(Frame->FindDialogs, 1);
}

TEST_F(EditFrameTest, GoToLineClampsAndCancels)
{
    Frame->SetText(QStringLiteral("a\nb\nc\nd"));
    struct Case {
        const char* Answer;
        bool Answered;
        int Line; // expected caret line, 0-based
    } cases[] = {{"0", true, 0}, {"99", true, 3}, {"3", true, 2}, {"x", true, 2}, {"1", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        Frame->LineAnswer = QString::fromLatin1(c.Answer);
        Frame->LineAnswered = c.Answered;
        Frame->FindFrameAction(QStringLiteral("sqlGotoLine"))->Execute();
        EXPECT_EQ(Frame->GetCaretPos().y(), c.Line);
    }
    // Alt+G through the key scheme.
    Frame->LineAnswer = QStringLiteral("2");
    Frame->LineAnswered = true;
    QTest::keyClick(memo(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Frame->GetCaretPos().y(), 1);
}

TEST_F(EditFrameTest, MacroRecordAndPlay)
{
    Frame->SetText(QString());
    EXPECT_FALSE(Frame->aMacroExecute()->isEnabled());
    Frame->aMacroRecord()->Execute();
    EXPECT_TRUE(memo()->MacroRecording());
    QTest::keyClicks(memo(), QStringLiteral("ab"));
    // Playing is refused while recording.
    Frame->aMacroExecute()->Execute();
    // The text would read "abab" already if the refused run had played anything. Recording has to
    // stop first, and the next run then adds the second "ab".
    EXPECT_EQ(Frame->GetText(), QStringLiteral("ab"));
    Frame->aMacroRecord()->Execute();
    EXPECT_FALSE(memo()->MacroRecording());
    EXPECT_TRUE(Frame->aMacroExecute()->isEnabled());
    Frame->aMacroExecute()->Execute();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("abab"));
    // A new recording drops the old macro.
    Frame->aMacroRecord()->Execute();
    // Started and stopped with nothing typed, so the new macro is empty. The old one is dropped
    // when the recording starts and does not come back.
    Frame->aMacroRecord()->Execute();
    EXPECT_FALSE(memo()->HasMacro());
    // With a status bar the tool bar sits in panel 0 with the key in its hints.
    Frame->SetStatusBar(&Bar);
    EXPECT_EQ(Bar.PanelControl(0), static_cast<QWidget*>(Frame->tbMacroState()));
    EXPECT_EQ(Frame->tbMacroState()->actions().at(1)->toolTip(),
              QStringLiteral("Record Macro (") + ShortCutToText(scCtrl | scShift | 'R') + QLatin1Char(')'));
}

TEST_F(EditFrameTest, FilesLoadOnTheWorkerAndSaveSafely)
{
    QTemporaryDir dir;
    lendBars();
    const QString utf8 = dir.filePath(QStringLiteral("a.sql"));
    {
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with the UTF-8 byte order mark, and the accented letter takes two bytes.
        // The text must come out without the mark and with one character for the letter, and the
        // character set is recognised from the file.
        f.write("\xEF\xBB\xBFselect '\xC3\xA9'");
    }
    QString name = utf8;
    Frame->SetText(QStringLiteral("old"));
    ASSERT_TRUE(Frame->LoadFromFile(name, false));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select 'é'"));
    EXPECT_EQ(Frame->Charset(), ctUtf8);
    EXPECT_FALSE(Frame->Modified());

    // Manual choice: the dialog sees the file; Cancel leaves the text.
    int asked = 0;
    // Shared with the second frame below, so the count also shows that the question is asked
    // exactly once per load.
    Frame->OnSelect = [&](QIODevice* stream, TCharsetType&) {
        ++asked;
        return false;
    };
    Frame->SetText(QStringLiteral("kept"));
    // The manual path is taken when the open dialog says so.
    {
        struct TManualFrame : TTestFrame {
            using TTestFrame::TTestFrame;
            // Answers the open dialog without showing it. The caption written back here is what
            // sends the load down the path with the manual choice.
            bool ExecuteOpenDialog(QString& fileName, const QString&, QString& caption) override
            {
                caption = QString::fromLatin1(TEditorProperties::SelectCharsetManually);
                return true;
            }
        } manual;
        manual.SetEditorProperties(&Settings);
        manual.AfterConstruction();
        manual.SetText(QStringLiteral("kept"));
        manual.OnSelect = Frame->OnSelect;
        QString n = utf8;
        ASSERT_TRUE(manual.LoadFromFile(n, true));
        QElapsedTimer t;
        t.start();
        // The wait is written out because waitLoaded looks at the fixture's frame and not at this
        // one.
        while (manual.IsLoading() && t.elapsed() < 60000)
            QTest::qWait(5);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(manual.GetText(), QStringLiteral("kept"));
        // A cancel is not a failure: the text stays as with an error, but LoadFailed must be false
        // so that no error is reported.
        EXPECT_FALSE(manual.LoadFailed());
    }

    // A missing file: error in the panel and the box, text kept.
    name = dir.filePath(QStringLiteral("missing.sql"));
    Frame->LoadFromFile(name, false, {}, ctUtf8);
    // The load of a missing file also ends through the same wait, and only then are the failure
    // flag, the error box and the panel read.
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(Frame->LoadFailed());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("kept"));
    EXPECT_EQ(Frame->Errors.size(), 1);
    EXPECT_TRUE(Bar.PanelText(6).startsWith(QStringLiteral("Error: ")));

    // Saving: a compressed name remembers level 1 and the full volume size per name.
    QString zsql = dir.filePath(QStringLiteral("s.zsql"));
    ASSERT_TRUE(Frame->SaveToFile(zsql, false));
    // The header belongs to the file name it was saved under. Saving to a second name and back
    // again must give the full volume size each time, not what was left over from the other file.
    EXPECT_EQ(Frame->CompressedFileName(), zsql);
    EXPECT_EQ(Frame->CompressedHeader().Level, 1);
    EXPECT_EQ(Frame->CompressedHeader().VolumeSize, DefaultCompressedVolumeSize);
    QString other = dir.filePath(QStringLiteral("t.zsql"));
    ASSERT_TRUE(Frame->SaveToFile(other, false));
    EXPECT_EQ(Frame->CompressedFileName(), other);
    ASSERT_TRUE(Frame->SaveToFile(zsql, false));
    EXPECT_EQ(Frame->CompressedFileName(), zsql);
    EXPECT_EQ(Frame->CompressedHeader().VolumeSize, DefaultCompressedVolumeSize);
    ASSERT_TRUE(Frame->LoadFromFile(zsql, false));
    ASSERT_TRUE(waitLoaded());
    // The save ends the last line with a carriage return and line feed, so the text read back is
    // longer than the "kept" that was written.
    EXPECT_EQ(Frame->GetText(), QStringLiteral("kept\r\n"));
    EXPECT_FALSE(Frame->TempFileName().isEmpty());
    const QString temp = Frame->TempFileName();
    EXPECT_TRUE(QFile::exists(temp));
    // The unpacked copy holds the user's text in a temporary folder, so group and others must have
    // no read permission on it.
    EXPECT_EQ(QFile::permissions(temp) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    name = utf8;
    ASSERT_TRUE(Frame->LoadFromFile(name, false));
    ASSERT_TRUE(waitLoaded());
    // The temporary file lives only as long as its text is loaded: the next load removes it.
    EXPECT_FALSE(QFile::exists(temp));

    // A character the charset cannot write: false, the old file and the modified mark stay.
    Frame->SetCharset(ctCp1251);
    // The Cyrillic code page has no place for this character, so the text cannot be encoded and
    // the save has to fail before it touches the file.
    memo()->ReplaceSelText(QStringLiteral("日"));
    ASSERT_TRUE(Frame->Modified());
    const int errors = Frame->Errors.size();
    // The assignment inside the call sets the target and passes the variable itself. Exactly one
    // more error is expected, so the failure is reported once.
    EXPECT_FALSE(Frame->SaveToFile(name = utf8, false));
    EXPECT_EQ(Frame->Errors.size(), errors + 1);
    EXPECT_TRUE(Frame->Modified());
    QFile f(utf8);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must be the ones written at the start. Opening the target for writing before the
    // text was encoded would have emptied it.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFselect '\xC3\xA9'"));
}

TEST_F(EditFrameTest, StopAndLargeLoadsKeepTheGuiServing)
{
    QTemporaryDir dir;
    lendBars();
    const QString big = dir.filePath(QStringLiteral("big.sql"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray("select * from employee where id = 12345;\n");
        QByteArray block;
        for (int i = 0; i < 1000; ++i)
            block += line;
        // Each block is 1000 lines of 41 bytes, so the loop stops after 1220 blocks at 50,020,000
        // bytes. That is large enough for the load to take a while.
        while (f.size() < 50 * 1000 * 1000)
            f.write(block);
    }
    int ticks = 0;
    QTimer timer;
    // The timer can fire only when the GUI thread returns to its event loop, so its count measures
    // how often that thread was free.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QString name = big;
    ASSERT_TRUE(Frame->LoadFromFile(name, false, {}, ctUtf8));
    // Taken after LoadFromFile has returned, so only the ticks during the wait count.
    const int before = ticks;
    ASSERT_TRUE(waitLoaded());
    EXPECT_GT(ticks - before, 3) << "the GUI thread served events while loading";
    // Characters can be compared with bytes only because the file is plain ASCII and its line
    // breaks are kept as they are.
    EXPECT_EQ(Frame->GetText().size(), QFileInfo(big).size());
    EXPECT_FALSE(Progress.isVisible());

    // A stop: the text stays and the panel says so.
    Frame->SetText(QStringLiteral("before"));
    ASSERT_TRUE(Frame->LoadFromFile(name, false, {}, ctUtf8));
    // Asked for right after the start, while the worker is busy. IsLoading still has to become
    // false, so the wait is needed after a stop as well.
    Frame->StopLoading(true);
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(Frame->Interrupted());
    EXPECT_EQ(Frame->GetText(), QStringLiteral("before"));
    EXPECT_EQ(Bar.PanelText(6), QStringLiteral("Interrupted by user!"));
}

TEST_F(EditFrameTest, TabIndentsASelectionAndInsertTogglesTheModePanel)
{
    Frame->SetStatusBar(&Bar);
    Frame->SetText(QStringLiteral("select 1\nfrom t"));
    // Offset 15 is the end of the text: 8 characters, a line break and 6 more. With several lines
    // selected, Tab indents them and must not replace them.
    memo()->SelectRange(0, 15);
    QTest::keyClick(memo(), Qt::Key_Tab);
    // Both lines are indented (by the control's indentation), nothing replaced the selection.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s+select 1\n\\s+from t$")).match(Frame->GetText()).hasMatch())
        << Frame->GetText().toStdString();
    EXPECT_EQ(Bar.PanelText(3), QStringLiteral("Insert"));
    QTest::keyClick(memo(), Qt::Key_Insert);
    // One key press has to move three things together: the setting, the control's own mode and the
    // panel. The second press shows that they also go back together.
    EXPECT_TRUE(Settings.General.ReplaceMode);
    EXPECT_TRUE(memo()->overwriteMode());
    EXPECT_EQ(Bar.PanelText(3), QStringLiteral("Overwrite"));
    QTest::keyClick(memo(), Qt::Key_Insert);
    EXPECT_FALSE(Settings.General.ReplaceMode);
    EXPECT_EQ(Bar.PanelText(3), QStringLiteral("Insert"));
    // A plain editing command clears the command flag, any other sets it.
    QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Frame->FCommandFlag);
    QTest::keyClick(memo(), Qt::Key_End);
    EXPECT_TRUE(Frame->FCommandFlag);
}

TEST(TemplateMarkers, ExpandInPlace)
{
    const struct {
        const char* text;
        const char* result;
        // Offset where the caret belongs in the expanded text, or -1 without a marker. For the
        // first row it is 7, right behind "SELECT ". With two markers the first one counts, and
        // both are removed.
        int caret;
    } rows[] = {
        {"SELECT <caret> FROM <marker1>;", "SELECT  FROM ;", 7},
        {"<paste> = <Author>", "clip = SYSDBA", -1},
        {"A <marker2> B <marker10>", "A  B ", -1},
        {"<paste><caret><caret>", "clip", 4},
    };
    for (const auto& row : rows) {
        // Starts at a value the function never returns in these rows, so an expected -1 proves
        // that it was written and not just left over.
        int caret = -2;
        EXPECT_EQ(ExpandTemplateMarkers(QString::fromLatin1(row.text), QStringLiteral("clip"), QStringLiteral("SYSDBA"),
                                        &caret),
                  QString::fromLatin1(row.result))
            << row.text;
        EXPECT_EQ(caret, row.caret) << row.text;
    }
    int caret = 0;
    // The date and time change from run to run, so the test only checks that no marker is left.
    EXPECT_FALSE(ExpandTemplateMarkers(QStringLiteral("<date> <time>"), {}, {}, &caret).contains(QLatin1Char('<')));
}

TEST(TemplateMarkers, TheCaseOfTheExpandedText)
{
    const struct {
        const char* text;
        // A value that is none of the known cases, such as 7 in the second row, leaves the text
        // unchanged.
        int templateCase;
        const char* result;
    } rows[] = {
        {"Select <caret> From t", tcAsIs, "Select <caret> From t"},
        {"Select <caret> From t", 7, "Select <caret> From t"},
        {"select all <caret> from <marker1>", tcUpperCase, "SELECT ALL <CARET> FROM <MARKER1>"},
        {"SELECT ALL <caret> FROM <marker1>", tcLowerCase, "select all <caret> from <marker1>"},
        {"sELECT all_rows, rdb$db_key FROM t1", tcFirstUpper, "Select All_rows, Rdb$db_key From T1"},
        // Quoted strings and identifiers keep their case.
        {"insert into t values ('Abc', \"Mixed\") -- x", tcUpperCase, "INSERT INTO T VALUES ('Abc', \"Mixed\") -- X"},
        {"CREATE EXCEPTION <caret> '<marker1>';", tcFirstUpper, "Create Exception <Caret> '<marker1>';"},
        {"a < b and c > d", tcUpperCase, "A < B AND C > D"},
    };
    // Markers outside quotes change their case as well, so "<caret>" can become "<CARET>", and the
    // later expansion has to accept them in any case. With the first letter upper, "_" and "$" do
    // not start a new word: "rdb$db_key" becomes "Rdb$db_key".
    for (const auto& row : rows)
        EXPECT_EQ(ApplyTemplateCase(QString::fromLatin1(row.text), row.templateCase), QString::fromLatin1(row.result))
            << row.text;
}

// A template is written in the case of the key templates; its markers, in either syntax,
// still expand, and what they insert keeps its own case.
TEST_F(EditFrameTest, KeyTemplatesExpandInTheTemplateCase)
{
    Settings.QuickCode.UseKeyboardTemplate = true;
    // The paste markers insert the clipboard. Its mixed case shows that the template case is
    // applied to the template only and before the insertion, since "Emp" stays as it is in the
    // lower-case rows too.
    QApplication::clipboard()->setText(QStringLiteral("Emp"));
    TCodeTemplate newStyle{QStringLiteral("sel"), QStringLiteral("select"),
                           QStringLiteral("SELECT <caret> FROM <paste> WHERE NAME = 'Ann';\r\n"), false};
    TCodeTemplate oldStyle{QStringLiteral("de"), QStringLiteral("describe"), QStringLiteral("DESCRIBE #|"), false};
    // In the old syntax "#" stands for the clipboard and "|" for the caret, so "DESCRIBE #|" gives
    // "DESCRIBE Emp" with the caret at 12.
    oldStyle.OldStyle = true;
    Frame->CodeTemplates() << newStyle << oldStyle;
    const struct {
        int templateCase;
        const char* typed;
        const char* text;
        // The blank that triggers the template still goes in behind the expanded text, but the
        // caret is placed at the marker afterwards. In the old-style rows it therefore stands at
        // 12, before that blank.
        int caret;
    } rows[] = {
        {tcLowerCase, "sel ", "select  from Emp where name = 'Ann'; ", 7},
        {tcFirstUpper, "sel ", "Select  From Emp Where Name = 'Ann'; ", 7},
        {tcAsIs, "de ", "DESCRIBE Emp ", 12},
        {tcLowerCase, "de ", "describe Emp ", 12},
    };
    for (const auto& row : rows) {
        Frame->SetTemplateCase(row.templateCase);
        Frame->SetText(QString());
        QTest::keyClicks(memo(), QString::fromLatin1(row.typed));
        // The expansion may finish only after the key event itself, so pending events are handled
        // before the text and caret are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(Frame->GetText(), QString::fromLatin1(row.text)) << row.typed << " " << row.templateCase;
        EXPECT_EQ(memo()->CaretOffset(), row.caret) << row.typed << " " << row.templateCase;
    }
}

TEST_F(EditFrameTest, KeyTemplatesPlaceTheCaretAtTheirMarker)
{
    Settings.QuickCode.UseKeyboardTemplate = true;
    Frame->CodeTemplates() << TCodeTemplate{QStringLiteral("sel"), QStringLiteral("select"),
                                            QStringLiteral("SELECT <caret> FROM <marker1>;\r\n"), false};
    Frame->SetText(QString());
    QTest::keyClicks(memo(), QStringLiteral("sel "));
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT  FROM ; "));
    // The caret is where the marker was, between the two blanks, and not behind the typed blank at
    // the end.
    EXPECT_EQ(memo()->CaretOffset(), 7);
}

TEST_F(EditFrameTest, TemplatesExpandFromTheKeyboardAndThePopup)
{
    Settings.QuickCode.UseKeyboardTemplate = true;
    Frame->CodeTemplates() << TCodeTemplate{QStringLiteral("sf"), QStringLiteral("select from"),
                                            QStringLiteral("select * from \r\n"), false}
                           << TCodeTemplate{QStringLiteral("me"), QStringLiteral("login"), QStringLiteral("ignored"), true};
    Frame->SetText(QStringLiteral("x  y"));
    memo()->SetCaretPos(QPoint(1, 0));
    // The first blank parts the short name from the "x" and the second one triggers it. The
    // template loses its line break, and the four blanks before "y" are its own last one, the
    // typed one and the two that were there.
    QTest::keyClicks(memo(), QStringLiteral(" sf "));
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("x select * from    y"));
    // An Advanced template inserts the bound database's login, without one the user's.
    QObject database;
    // The login is given together with the database. After the database is taken away below, the
    // same template falls back to the name of the current user.
    Frame->SetDatabase(&database, QStringLiteral("SYSDBA"));
    Frame->SetText(QStringLiteral("a  b"));
    memo()->SetCaretPos(QPoint(1, 0));
    QTest::keyClicks(memo(), QStringLiteral(" me "));
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("a SYSDBA   b"));
    Frame->SetDatabase(nullptr);
    Frame->SetText(QStringLiteral("me"));
    memo()->SetCaretPos(QPoint(2, 0));
    ASSERT_TRUE(memo()->ExecCommand(1003));
    ASSERT_NE(Frame->TemplatePopup(), nullptr);
    // Two templates exist, but only the one that fits the word before the caret is offered.
    // Choosing it replaces that word and does not add to it.
    ASSERT_EQ(Frame->TemplatePopup()->actions().size(), 1);
    Frame->TemplatePopup()->actions().front()->trigger();
    EXPECT_EQ(Frame->GetText(), CurrentUserName());
}

TEST_F(EditFrameTest, GutterBagMenuAndHiddenPages)
{
    Frame->SetText(QStringLiteral("a\nb\nc"));
    // With no bookmarks and the flag off nothing in the menu applies, so every entry must be
    // hidden, not just disabled.
    Frame->PrepareGutterBagMenu({}, false);
    for (QAction* item : Frame->GutterBagMenu()->actions())
        EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
    Frame->PrepareGutterBagMenu({3, 7}, true);
    QMenu* toggle = Frame->GutterBagMenu()->actions().at(0)->menu();
    QMenu* go = Frame->GutterBagMenu()->actions().at(1)->menu();
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(toggle->menuAction()->isVisible());
    EXPECT_EQ(toggle->actions().size(), 2);
    // The toggle submenu holds only the two bookmarks passed in, and they are checked because they
    // are set on the line.
    EXPECT_TRUE(toggle->actions().at(0)->isChecked());
    QStringList texts;
    for (QAction* item : go->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Goto Next Bookmark"), QStringLiteral("Goto Previous Bookmark"),
                                  QStringLiteral("-"), QStringLiteral("Bookmark 3"), QStringLiteral("Bookmark 7")}));
    // Preparing this menu works on its own entries and must not leave the editing actions of the
    // frame hidden.
    EXPECT_TRUE(Frame->FindFrameAction(QStringLiteral("sqlCut"))->isVisible());

    // A frame on a hidden page records no macros.
    QStackedWidget pages;
    auto* first = new QWidget;
    pages.addWidget(first);
    // The stacked widget takes ownership of both pages when they are added, so neither is deleted
    // here.
    auto* frame = new TBaseEditFrame;
    pages.addWidget(frame);
    frame->AfterConstruction();
    pages.setCurrentIndex(0);
    frame->FrameActionsUpdate();
    EXPECT_FALSE(frame->aMacroRecord()->isEnabled());
    pages.setCurrentIndex(1);
    // The page change alone is not relied on: the states are worked out again by this call, as
    // after the first page was chosen.
    frame->FrameActionsUpdate();
    EXPECT_TRUE(frame->aMacroRecord()->isEnabled());
}

TEST_F(EditFrameTest, ASharedStatusBarShowsTheFocusedEditor)
{
    TTestFrame second;
    second.SetEditorProperties(&Settings);
    second.AfterConstruction();
    second.show();
    Frame->SetStatusBar(&Bar);
    second.SetStatusBar(&Bar); // the last lent owns the bar
    second.SetCharset(ctCp1251);
    EXPECT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctCp1251));
    Frame->SetCharset(ctUtf8); // not the owner: the bar keeps the owner's text
    EXPECT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctCp1251));
    // The event is sent straight to the editor, so the result does not depend on which window the
    // platform has made active.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(memo(), &focusIn);
    EXPECT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctUtf8));
}

TEST_F(EditFrameTest, CommandsNotifyTheFrameFromAnySource)
{
    // A mode command run by a caller, not a key, moves the setting and the mode panel.
    lendBars();
    Frame->SetText(QStringLiteral("select 1"));
    Settings.General.ReplaceMode = false;
    // Sets overwrite mode, and the second command sets insert mode. Both run without a key event,
    // so the setting must follow the command itself and not the Insert key.
    ASSERT_TRUE(memo()->ExecCommand(373));
    EXPECT_TRUE(Settings.General.ReplaceMode);
    ASSERT_TRUE(memo()->ExecCommand(371));
    EXPECT_FALSE(Settings.General.ReplaceMode);
    EXPECT_TRUE(memo()->ExecCommand(306));
    EXPECT_TRUE(Frame->FCommandFlag);
    EXPECT_TRUE(memo()->ExecCommand(301));
    EXPECT_FALSE(Frame->FCommandFlag); // plain editing

    // A mouse press in an editor whose bar another editor owns takes the bar over.
    TTestFrame second;
    second.SetEditorProperties(&Settings);
    second.AfterConstruction();
    second.show();
    // The second frame takes the bar away from the fixture's one, which lendBars had given it. The
    // check before the mouse press confirms that, or the press would prove nothing.
    second.SetStatusBar(&Bar);
    second.SetCharset(ctCp1251);
    Frame->SetCharset(ctUtf8);
    ASSERT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctCp1251));
    QTest::mousePress(memo()->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(Bar.PanelText(5), GetCharsetTypeCaption(ctUtf8));
    // The press is paired with a release so that the editor is not left in the middle of a mouse
    // selection.
    QTest::mouseRelease(memo()->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
}

TEST_F(EditFrameTest, IncrementalSearchTakesTheFindOptions)
{
    // The find request is shared between tests, so the whole of it is saved here and written back
    // at the end.
    const TSearchInfo saved = FindInfo();
    const struct {
        uint8_t Backward, Options;
    } cases[] = {{0, 0}, {1, TSearchInfo::soCaseSensitive}, {1, 0}, {0, TSearchInfo::soCaseSensitive}};
    // The rows go through all four combinations of the two options, so a direction taken for the
    // case option, or the reverse, would be noticed.
    for (const auto& c : cases) {
        FindInfo().Backward = c.Backward;
        FindInfo().Options = c.Options;
        Frame->SetText(QStringLiteral("select 1"));
        ASSERT_TRUE(memo()->ExecCommand(550));
        EXPECT_EQ(memo()->IncrementalSearchBackward(), c.Backward != 0);
        EXPECT_EQ(memo()->IncrementalSearchCaseSensitive(), c.Options != 0);
        // Ends the search before the next row, so that the command starts a new one and reads the
        // options again.
        memo()->StopIncrementalSearch();
    }
    FindInfo() = saved;
}

TEST_F(EditFrameTest, MisprintsAreCorrectedAllAtOnceOrWhileTyping)
{
    TSubstitution* substitution = Settings.AutoCorrection.Substitutions.Add();
    substitution->Name = "SELECT";
    substitution->Misprints.Add()->Name = "SELCET";
    substitution->Misprints.Add()->Name = "SLEECT";
    Frame->SetText(QStringLiteral("SELCET 1; SLEECT 2; SELCET 3"));
    // The word has a correction but is on the skip list, so correcting everything must pass over
    // it while both other misprints are changed.
    Frame->SkippedMisprints() << QStringLiteral("SLEECT");
    ASSERT_TRUE(memo()->ExecCommand(1017));
    EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT 1; SLEECT 2; SELECT 3"));
    // A single undo has to bring back both corrections, so the command must make them as one step.
    memo()->Undo();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("SELCET 1; SLEECT 2; SELCET 3"));

    Settings.AutoCorrection.Mode = TEditorAutoCorrection::scmdAuto;
    Frame->SetText(QString());
    // The blank ends the word and starts its correction. The "x" typed after it shows that the
    // caret is still behind the blank once the word has been replaced.
    QTest::keyClicks(memo(), QStringLiteral("SELCET "));
    QCoreApplication::processEvents();
    QTest::keyClicks(memo(), QStringLiteral("x"));
    EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT x"));
    // Only in the auto-correction mode.
    Settings.AutoCorrection.Mode = TEditorAutoCorrection::scmdHighlight;
    Frame->SetText(QString());
    QTest::keyClicks(memo(), QStringLiteral("SELCET "));
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("SELCET "));
}
