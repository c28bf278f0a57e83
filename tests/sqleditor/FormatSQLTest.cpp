// Format SQL in the edit frame offscreen, by the stored settings' defaults: Ctrl+Shift+F on
// a selection and on the whole text, bookmarks and undo, long texts on a worker behind the
// waiting panel.
#include "sqleditor/BaseEditFm.h"

#include "foundation/util/CommonClasses.h"
#include "settings/SQLFormatterSettings.h"
#include "settings/SQLToolOptions.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/sqlparse/dialects/QStringPrinter.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Supplies the frame with formatter options from outside. It keeps a plain pointer and does not
// own them, so they must outlive the frame.
class TFormatFrame : public TBaseEditFrame {
public:
    TFormatFrame(TSQLUniSyn* syn, TBaseSQLFormatterOptions* options) : TBaseEditFrame(nullptr, syn), FOptions(options) {}
    TBaseSQLFormatterOptions* GetFormatterOptions() const override { return FOptions; }

private:
    TBaseSQLFormatterOptions* FOptions;
};

class FormatSQLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor keeps a pointer to this mapping, which is a member of the fixture; TearDown
        // takes it out before the member is destroyed.
        InstallEditorKeyMapping(&Mapping);
        Syn.Loaded();
        Syn.SetServerType(TServerTypes::sqlFirebird21);
        Editor.SetDefaults();
        Formatter.SetDefaults();
        Frame = std::make_unique<TFormatFrame>(&Syn, &Formatter);
        Frame->SetEditorProperties(&Editor);
        Frame->AfterConstruction();
        Frame->resize(600, 400);
        Frame->show();
        memo()->setFocus();
        // Offscreen no user brings the window to the front, so it is made active by hand for the
        // memo's focus to take effect.
        QApplication::setActiveWindow(Frame.get());
    }
    void TearDown() override { InstallEditorKeyMapping(nullptr); }
    TSQLUniMemo* memo() const { return Frame->smmEdit(); }
    void pressFormat() { QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); }
    // A script of `lines` lines, two per statement.
    static QString LongScript(int lines)
    {
        // Each statement has its own number, so 20000 lines give 10000 different statements; an
        // odd line count loses its last line.
        QString text;
        for (int n = 0; n < lines / 2; ++n)
            text += QStringLiteral("select a, b from t where x = %1\n and y = 2;\n").arg(n);
        return text;
    }

    // The order of these members matters: they are destroyed in reverse, so the frame goes first
    // while the syntax object and the options it points to still exist.
    TKeyMapping Mapping;
    TSQLUniSyn Syn;
    TEditorProperties Editor;
    TBaseSQLFormatterOptions Formatter;
    std::unique_ptr<TFormatFrame> Frame;
};

} // namespace

TEST(FormatterSettings, OptionsComeFromTheSettingsMarginAndTabs)
{
    TBaseSQLFormatterOptions formatter;
    formatter.SetDefaults();
    formatter.CaseReservedWord = TBaseSQLFormatterOptions::cwUpper;
    formatter.CaseIdentifier = TBaseSQLFormatterOptions::cwLower;
    formatter.OptionInLine = TBaseSQLFormatterOptions::ilWhere;
    formatter.OptionCRLFFirstElement = TBaseSQLFormatterOptions::crSelect;
    formatter.OptionOrAnd = TBaseSQLFormatterOptions::opOrAndLeft;
    formatter.ListIndent = 3;
    TEditorProperties editor;
    editor.SetDefaults();
    editor.Display.RightMargin = 60;
    editor.General.TabStops = "3";
    const TSQLFormatOptions o = SQLFormatOptionsFromSettings(&formatter, &editor, 10);
    EXPECT_EQ(o.CaseReservedWord, cwUpper);
    EXPECT_EQ(o.CaseIdentifier, cwLower);
    EXPECT_EQ(o.InLine, coWhere);
    EXPECT_EQ(o.CRLFFirstElement, coSelect);
    EXPECT_EQ(o.OrAnd, opOrAndLeft);
    // Neither flag was set above; the conversion adds both by itself.
    EXPECT_EQ(o.Option, opFormatSubQuery | opFormatQuery);
    EXPECT_EQ(o.ListIndent, 3);
    EXPECT_EQ(o.RightMargin, 60);
    EXPECT_EQ(o.TabWidth, 3);
    EXPECT_EQ(o.ServerType, 10);

    // Blanks around a number are ignored. An empty, non-numeric, zero or negative setting gives a
    // width of 4.
    const struct {
        const char* tabs;
        int width;
    } tabs[] = {{"8", 8}, {" 2 ", 2}, {"", 4}, {"x", 4}, {"4 8", 4}, {"0", 4}, {"-2", 4}};
    for (const auto& t : tabs)
        EXPECT_EQ(FormatterTabWidth(t.tabs), t.width) << t.tabs;
    editor.Display.RightMargin = 0; // no margin set: the formatter's own width
    // Without formatter options the call still works, and the margin of 0 is replaced by 150.
    EXPECT_EQ(SQLFormatOptionsFromSettings(nullptr, &editor, 10).RightMargin, 150);
}

TEST_F(FormatSQLTest, CtrlShiftFFormatsTheSelectionFromItsColumn)
{
    memo()->SetText(QStringLiteral("-- q\n  x; select a from t where b = 1\nend"));
    // Select "select ... = 1" on the second line: it starts at column 5.
    memo()->setSelection(1, 5, 1, 32);
    ASSERT_EQ(memo()->SelText(), QStringLiteral("select a from t where b = 1"));
    pressFormat();
    // The new lines are indented by 5 so that they stand under the selected text; the rest of the
    // script is untouched.
    EXPECT_EQ(memo()->Text(), QStringLiteral("-- q\n  x; select a\n     from t\n     where b = 1\nend"));
}

TEST_F(FormatSQLTest, WholeTextKeepsBookmarksAndOneUndoRestoresIt)
{
    const QString before = QStringLiteral("select a, b from t;\nupdate t set a = 1;\ndelete from t;");
    memo()->SetText(before);
    // The arguments are the bookmark's number and its line, counted from 0.
    memo()->SetBookmark(1, 1); // offset 20: "update"
    memo()->SetBookmark(2, 2); // offset 40: "delete"
    pressFormat();
    const QString after = memo()->Text();
    EXPECT_EQ(after, QStringLiteral("select a,\n       b\nfrom t;\nupdate t\nset a = 1;\ndelete\nfrom t;"));
    // Each bookmark stands on the line that holds its old offset.
    EXPECT_EQ(memo()->BookmarkLine(1), int(after.left(20).count(u'\n')));
    EXPECT_EQ(memo()->BookmarkLine(2), int(after.left(40).count(u'\n')));
    // Command 304 is undo. A single call brings back the whole text, so formatting must be
    // recorded as one step.
    memo()->ExecCommand(304);
    EXPECT_EQ(memo()->Text(), before);
}

TEST_F(FormatSQLTest, SettingsReachTheFormatterOnEveryRun)
{
    memo()->SetText(QStringLiteral("select a from t"));
    // Changed after the frame was built: the options have to be read at each run and not kept from
    // the start.
    Formatter.CaseReservedWord = TBaseSQLFormatterOptions::cwUpper;
    Formatter.OptionCRLFFirstElement = TBaseSQLFormatterOptions::crSelect;
    // Command 1008 runs the formatter directly, without the key.
    ASSERT_TRUE(memo()->ExecCommand(1008));
    EXPECT_EQ(memo()->Text(), QStringLiteral("SELECT\n  a\nFROM t"));
}

TEST_F(FormatSQLTest, NoFormatterForAServerTypeWithoutOne)
{
    memo()->SetText(QStringLiteral("select a from t"));
    // The frame shares this syntax object, so a new server type takes effect without building the
    // frame again.
    Syn.SetServerType(TServerTypes::sqlStandard);
    EXPECT_FALSE(memo()->IsCommandEnabled(1008));
    // The key must do nothing while the command is disabled.
    pressFormat();
    EXPECT_EQ(memo()->Text(), QStringLiteral("select a from t"));
    Syn.SetServerType(TServerTypes::sqlInterbase6);
    EXPECT_TRUE(memo()->IsCommandEnabled(1008));
    // A formatter for the server type is not enough: a read-only text disables the command as
    // well.
    memo()->SetReadOnly(true);
    EXPECT_FALSE(memo()->IsCommandEnabled(1008));
}

TEST_F(FormatSQLTest, MySQLTextFormatsByItsDialect)
{
    // A column list and no DML statement: only the MySQL rules lay it out.
    Syn.SetServerType(TServerTypes::sqlMySQL);
    memo()->SetText(QStringLiteral("create table t (a int, b int);"));
    ASSERT_TRUE(memo()->IsCommandEnabled(1008));
    pressFormat();
    EXPECT_EQ(memo()->Text(), QStringLiteral("create table t(\n    a int,\n    b int\n);"));
}

TEST_F(FormatSQLTest, LongTextFormatsOnAWorkerBehindTheWaitingPanel)
{
    // Long enough to go to the worker. The short texts of the tests above are formatted before the
    // key press returns, which is why those can compare at once.
    const QString before = LongScript(20000);
    memo()->SetText(before);
    pressFormat();
    // The key returns at once; the worker runs while the panel shows.
    EXPECT_TRUE(memo()->FormatRunning());
    EXPECT_TRUE(Frame->frmWaiting()->IsShowing());
    EXPECT_TRUE(Frame->frmWaiting()->CancelVisible());
    // The text changes when the worker has finished, not while it runs.
    EXPECT_EQ(memo()->Text(), before);
    // The result is put into the memo on this thread, so the wait has to let events through; the
    // limit is 60 seconds.
    ASSERT_EVENTUALLY(!memo()->FormatRunning(), 60000);
    EXPECT_FALSE(Frame->frmWaiting()->IsShowing());
    EXPECT_TRUE(memo()->Text().startsWith(QStringLiteral("select a,\n       b\nfrom t\nwhere x = 0 and\n      y = 2;\n")));
    // One undo is enough here too, although the result came from another thread.
    memo()->ExecCommand(304);
    EXPECT_EQ(memo()->Text(), before);
}

TEST_F(FormatSQLTest, AKeystrokeOrCancelDuringTheRunLeavesTheText)
{
    const QString before = LongScript(20000);
    memo()->SetText(before);
    // Puts the typed letter before the first character, so the expected text is simply x followed
    // by the old text.
    memo()->SetCaretPos(QPoint(0, 0));
    pressFormat();
    ASSERT_TRUE(memo()->FormatRunning());
    QTest::keyClicks(memo(), QStringLiteral("x"));
    ASSERT_EVENTUALLY(!memo()->FormatRunning(), 60000);
    // The edit wins: the typed letter stays and the worker's result, made from the older text, is
    // dropped.
    EXPECT_EQ(memo()->Text(), u'x' + before);

    // Sets the text back so that the second run starts without the letter typed in the first.
    memo()->SetText(before);
    pressFormat();
    ASSERT_TRUE(memo()->FormatRunning());
    Frame->frmWaiting()->CancelButton()->click();
    // The run may not end at the click itself, so its end is awaited before the text is compared.
    ASSERT_EVENTUALLY(!memo()->FormatRunning(), 60000);
    EXPECT_FALSE(Frame->frmWaiting()->IsShowing());
    EXPECT_EQ(memo()->Text(), before);
}
