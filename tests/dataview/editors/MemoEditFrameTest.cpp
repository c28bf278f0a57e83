// The plain-text pane: updates and the change event, read-only mode, the command enabling,
// status texts on its own and on shared bars, the context menu and files.
#include "dataview/editors/MemoEditFm.h"

#include "foundation/util/CommonClasses.h"
#include "sqleditor/SQLActns.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/StatusBar.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Keeps the OnChange callback and the Changed signal in separate counters, so a test can see that
// both report and that neither runs ahead of the other.
struct TChangeCount {
    int Events = 0;
    int Signals = 0;
    // Takes the frame's single OnChange slot, so a handler assigned later replaces the Events
    // count but not the Signals count. Both lambdas hold this object's address: the counter must
    // not be copied or moved after the call, and must stay alive while the frame can still report
    // changes.
    void Watch(TMemoEditFrame& frame)
    {
        frame.OnChange = [this](TMemoEditFrame*) { ++Events; };
        QObject::connect(&frame, &TMemoEditFrame::Changed, [this] { ++Signals; });
    }
};

} // namespace

TEST(MemoEditFrame, UpdateBracketKeepsFlagAndEventQuiet)
{
    TMemoEditFrame frame;
    TChangeCount count;
    count.Watch(frame);
    frame.BeginUpdate();
    // Brackets nest. The first EndUpdate below only brings the depth from 2 to 1, so "still
    // inside" is set just as quietly as "loaded value"; the second one closes the bracket.
    frame.BeginUpdate();
    frame.SetText(QStringLiteral("loaded value"));
    frame.EndUpdate();
    frame.SetText(QStringLiteral("still inside"));
    frame.EndUpdate();
    EXPECT_FALSE(frame.IsModified());
    EXPECT_EQ(count.Events, 0);
    EXPECT_EQ(frame.GetText(), QStringLiteral("still inside"));
    EXPECT_EQ(frame.StatusBar()->PanelText(2), QString());

    // Ends without a begin leave the counter at 0 and the handler attached.
    frame.EndUpdate();
    frame.EndUpdate();
    EXPECT_EQ(frame.UpdateCount(), 0);
    frame.SetText(QStringLiteral("typed"));
    EXPECT_TRUE(frame.IsModified());
    // How many events one SetText raises is left open here. What counts is that at least one
    // arrives and that the signal fired as often as the callback.
    EXPECT_GE(count.Events, 1);
    EXPECT_EQ(count.Signals, count.Events);
    EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Modified"));

    // SetText never clears the flag; SetModified and Clear do.
    frame.BeginUpdate();
    // The flag is still true from "typed". Inside a bracket a true flag stays true, just as a
    // false one stayed false above.
    frame.SetText(QStringLiteral("other"));
    frame.EndUpdate();
    EXPECT_TRUE(frame.IsModified());
    frame.SetModified(false);
    EXPECT_EQ(frame.StatusBar()->PanelText(2), QString());
    // Gives Clear both a set flag and a text to reset; after SetModified(false) alone the next
    // checks would prove little.
    frame.SetText(QStringLiteral("again"));
    frame.Clear();
    EXPECT_FALSE(frame.IsModified());
    EXPECT_TRUE(frame.GetText().isEmpty());
    EXPECT_EQ(frame.Memo()->CaretPos(), QPoint(0, 0));
}

TEST(MemoEditFrame, UserTypingMarksModified)
{
    TMemoEditFrame frame;
    frame.show();
    TChangeCount count;
    count.Watch(frame);
    frame.Memo()->setFocus();
    // Keys go to the editor widget itself, so this follows the path of a user's typing and not
    // that of SetText. Each key press is one change, hence exactly two events for "ab".
    QTest::keyClicks(frame.Memo(), QStringLiteral("ab"));
    EXPECT_EQ(frame.GetText(), QStringLiteral("ab"));
    EXPECT_TRUE(frame.IsModified());
    EXPECT_EQ(count.Events, 2);
}

TEST(MemoEditFrame, ReadOnlyHidesEditingAndRefusesPasteAndReplace)
{
    TMemoEditFrame frame;
    frame.show();
    frame.activateWindow();
    // Keyboard focus takes hold only in an active window. Stopping here keeps a desktop that never
    // activates the window from showing up as misleading failures further down.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.Memo()->setFocus();
    // With text on the clipboard, the refusal of CanPaste below comes from the read-only mode and
    // not from having nothing to paste.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    frame.SetText(QStringLiteral("text"));
    frame.ActionsUpdate();
    EXPECT_TRUE(frame.sqlCut->isVisible());
    // Both command numbers are asked before the switch too, so the refusals after
    // SetReadOnly(true) are known to be caused by it.
    EXPECT_TRUE(frame.Memo()->IsCommandEnabled(1014));
    EXPECT_TRUE(frame.Memo()->IsCommandEnabled(303));

    frame.SetReadOnly(true);
    frame.ActionsUpdate();
    // Actions that would change the text are hidden, not merely disabled; the ones that only read
    // it stay visible. Loading belongs to the first group because it replaces the text.
    for (TAction* hidden : {frame.sqlCut, frame.sqlPaste, frame.sqlLoadFromFile, frame.sqlReplace})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (TAction* shown : {frame.sqlCopy, frame.sqlSearch, frame.sqlSaveToFile, frame.sqlPrint})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_EQ(frame.StatusBar()->PanelText(3), QStringLiteral("Read Only"));
    EXPECT_FALSE(frame.CheckCommand(303));
    EXPECT_FALSE(frame.Memo()->IsCommandEnabled(303));
    EXPECT_FALSE(frame.Memo()->IsCommandEnabled(1014));
    EXPECT_FALSE(frame.CanPaste());
    EXPECT_FALSE(frame.CanCut());

    // Leaving the mode must undo it fully: the panel text goes away and the command is available
    // again.
    frame.SetReadOnly(false);
    EXPECT_EQ(frame.StatusBar()->PanelText(3), QString());
    EXPECT_TRUE(frame.Memo()->IsCommandEnabled(303));
}

TEST(MemoEditFrame, PrintAndSearchAgainFollowTheText)
{
    TMemoEditFrame frame;
    int dialogs = 0;
    // Stands in for the modal print dialog, which would block the test. Returning false means the
    // user cancelled.
    frame.OnPrintDialog = [&](QPrinter*) {
        ++dialogs;
        return false;
    };
    // Blanks, tabs and line breaks alone count as nothing to print, so the second text is refused
    // although it is not empty. One visible character, as in the third, is enough.
    const struct {
        const char* Text;
        bool Printable;
    } cases[] = {{"", false}, {"   \n\t\n  ", false}, {"\n x \n", true}};
    for (const auto& c : cases) {
        frame.SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(frame.CanPrint(), c.Printable) << c.Text;
        EXPECT_EQ(frame.Memo()->IsCommandEnabled(630), c.Printable) << c.Text;
        frame.ActionsUpdate();
        EXPECT_EQ(frame.sqlPrint->isEnabled(), c.Printable) << c.Text;
    }
    // The print command reaches the dialog; cancelled, nothing prints.
    EXPECT_FALSE(frame.Memo()->ExecCommand(630));
    EXPECT_EQ(dialogs, 1);

    // Confirmed, the whole text prints.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("memo.pdf"));
    frame.OnPrintDialog = [&](QPrinter* printer) {
        // The hook may set up the printer before it accepts. Sending the output to a PDF file
        // makes the test independent of an installed printer and leaves something to measure.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    };
    frame.sqlPrint->trigger();
    EXPECT_GT(QFile(pdf).size(), 0);

    // The search text lives outside the frame and outlasts it. It is emptied here in case an
    // earlier test left one, and again at the end for the tests that follow.
    FindInfo().FindText.clear();
    frame.ActionsUpdate();
    EXPECT_FALSE(frame.sqlSearchNext->isEnabled());
    EXPECT_FALSE(frame.Memo()->IsCommandEnabled(1013));
    FindInfo().FindText = QStringLiteral("x");
    frame.ActionsUpdate();
    EXPECT_TRUE(frame.sqlSearchNext->isEnabled());
    // The caret goes to the start so that the search has the "x" at index 2 ahead of it.
    frame.Memo()->SetSelStart(0);
    frame.FindNext();
    EXPECT_EQ(frame.Memo()->SelText(), QStringLiteral("x"));
    FindInfo().FindText.clear();
}

TEST(MemoEditFrame, OutsideStatusBarsAndTheirOwner)
{
    // A bar of three panels: panel 3 writes are skipped.
    TStatusBar small;
    small.SetPanelWidths({40, 80, 80});
    {
        TMemoEditFrame frame;
        frame.SetStatusBar(&small);
        // The frame is never shown here, so isVisible would be false in any case. isVisibleTo asks
        // whether the bar would appear together with the frame.
        EXPECT_FALSE(frame.StatusBar()->isVisibleTo(&frame));
        // The mode text belongs in panel 3, but this bar ends at panel 2. The write is dropped and
        // the bar is not widened, as the count of 3 confirms.
        frame.SetReadOnly(true);
        frame.SetText(QStringLiteral("x"));
        EXPECT_EQ(small.PanelCount(), 3);
        EXPECT_EQ(small.PanelText(2), QStringLiteral("Modified"));
        frame.SetStatusBar(nullptr);
        EXPECT_TRUE(frame.StatusBar()->isVisibleTo(&frame));
    }

    // Two frames on one bar: a click into the second hands the bar to it.
    QWidget host;
    host.resize(600, 400);
    TStatusBar shared(&host);
    shared.SetPanelWidths({52, 100, 80, 80, 50});
    TMemoEditFrame first(&host);
    TMemoEditFrame second(&host);
    first.setGeometry(0, 0, 600, 150);
    second.setGeometry(0, 160, 600, 150);
    host.show();
    first.SetStatusBar(&shared);
    first.SetText(QStringLiteral("first edited"));
    second.SetStatusBar(&shared);
    second.BeginUpdate();
    second.SetText(QStringLiteral("line one\nline two"));
    second.EndUpdate();
    // Taking the bar back refreshes it from the first frame's own state: "Modified" returns
    // although the second frame, loaded quietly, held the bar in between.
    first.SetStatusBar(&shared);
    EXPECT_EQ(shared.PanelText(2), QStringLiteral("Modified"));
    second.Memo()->SetCaretPos(QPoint(3, 1));
    // The click goes to the viewport, where a scroll area receives its mouse input.
    QTest::mouseClick(second.Memo()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(shared.PanelText(2), QString());
    // Where the click puts the caret depends on the font, so the position is read back instead of
    // assumed. The panel counts from 1 and pads to five places: caret (0, 0) shows as "    1:
    // 1".
    const QPoint caret = second.Memo()->CaretPos();
    EXPECT_EQ(shared.PanelText(1), QString::asprintf("%5d:%5d", caret.x() + 1, caret.y() + 1));
    // The first frame's caret moves no longer reach the bar.
    first.Memo()->SetCaretPos(QPoint(4, 0));
    QApplication::processEvents();
    EXPECT_EQ(shared.PanelText(1), QString::asprintf("%5d:%5d", caret.x() + 1, caret.y() + 1));
}

TEST(MemoEditFrame, ContextMenuOnlyWithAManager)
{
    TMemoEditFrame frame;
    EXPECT_EQ(frame.PopupMenu(), nullptr);
    TBarManager manager;
    frame.SetMenuManager(&manager);
    EXPECT_GE(manager.IndexOfCategory(QStringLiteral("Default")), 0);
    ASSERT_NE(frame.PopupMenu(), nullptr);
    TBarItemLinks& links = frame.PopupMenu()->ItemLinks();
    ASSERT_EQ(links.Count(), 15);
    // Collects the first action of every group, which pins where the separators stand. sqlUndo
    // leads the menu without opening a group and is therefore missing from the list.
    QStringList groups;
    for (int i = 0; i < links.Count(); ++i)
        if (links[i].BeginGroup)
            groups << links[i].Item->Action()->objectName();
    EXPECT_EQ(groups, (QStringList{"sqlCut", "sqlDropMarker", "sqlSearch", "sqlPrint", "sqlWordWrap"}));
    EXPECT_EQ(links[0].Item->Action(), frame.sqlUndo);

    // Opening gives the actions the key texts of the scheme; none carries a shortcut.
    QMenu* menu = frame.PopupMenu()->Build();
    ASSERT_NE(menu, nullptr);
    for (TAction* action : frame.FrameActions()->Actions())
        EXPECT_EQ(action->ShortCut(), 0) << action->objectName().toStdString();

    // Rebuilding with another manager leaves one menu.
    TBarManager other;
    frame.SetMenuManager(&other);
    EXPECT_EQ(frame.PopupMenu()->ItemLinks().Count(), 15);
    // Both managers are declared after the frame and so are destroyed before it. Passing null
    // drops the menu while they still exist.
    frame.SetMenuManager(nullptr);
    EXPECT_EQ(frame.PopupMenu(), nullptr);
}

TEST(MemoEditFrame, SwitchableShortcutsAndWordWrap)
{
    TMemoEditFrame frame;
    for (TAction* action : frame.FrameActions()->Actions()) {
        const bool switchable = action == frame.sqlSearch || action == frame.sqlReplace || action == frame.sqlSearchNext;
        EXPECT_EQ(frame.IsSwitchableShortcut(action), switchable) << action->objectName().toStdString();
    }
    EXPECT_EQ(frame.FrameActions()->Count(), 17);
    frame.SetWordWrap(true);
    EXPECT_TRUE(frame.GetWordWrap());
    frame.sqlWordWrap->trigger();
    EXPECT_FALSE(frame.GetWordWrap());
}

TEST(MemoEditFrame, FilesKeepTheTextExactly)
{
    QTemporaryDir dir;
    // Two-byte and three-byte UTF-8 characters, a tab and a final line feed: each would be altered
    // by a wrong encoding or by tidying of the text.
    const QString text = QStringLiteral("Zeile \u00e4\u00f6\u00fc\n\u65e5\u672c\ttab\n");
    const QString path = dir.filePath(QStringLiteral("memo.txt"));
    TMemoEditFrame frame;
    frame.SetText(text);
    ASSERT_TRUE(frame.SaveToFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text.toUtf8()); // no byte-order mark
    saved.close();

    TMemoEditFrame reader;
    // Answers the file question for both directions; only the load gets a path, an empty string
    // stands for no choice.
    reader.OnFileDialog = [&](bool save) { return save ? QString() : path; };
    ASSERT_TRUE(reader.Memo()->ExecCommand(1001));
    EXPECT_EQ(reader.GetText(), text);
    // Loading a file by command counts as an edit of the value, unlike a text set inside
    // BeginUpdate and EndUpdate.
    EXPECT_TRUE(reader.IsModified());

    // Read-only refuses the load command.
    reader.SetReadOnly(true);
    EXPECT_FALSE(reader.Memo()->ExecCommand(1001));
}
