// The SQL Script window offscreen: files and their encodings, names and captions, the
// recent files, several windows on one file, the reload question and dropped files.
#include "tests/script/ScriptWindowSupport.h"

#include "foundation/charsets/Charsets.h"
#include "explorer/ExplorerRename.h"
#include "script/BaseAfterExecScriptF.h"
#include "script/ShowSQLF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/OkCancelFr.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Registry.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// ASSERT_TRUE returns from this helper only: a file that does not open marks the test failed, but
// the caller runs on. The bytes go out unchanged, since the file is not opened in text mode, and
// they are flushed when file goes out of scope, before the caller lets a window read them.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Returns the first caption that contains the part, or an empty string when none does; the caller
// asserts on that before it uses the caption in the dialog.
QString CharsetCaptionContaining(const QString& part)
{
    for (const TCharsetCaptionItem& item : FillCharsetCaptionList(true))
        if (item.Caption.contains(part, Qt::CaseInsensitive))
            return item.Caption;
    return {};
}

// Answers the next open dialog with the file and the charset caption.
void AnswerOpenDialog(const QString& file, const QString& charsetCaption)
{
    // A modal dialog blocks its caller, so the answer is scheduled before the dialog opens and
    // runs from the dialog's own event loop.
    QTimer::singleShot(50, qApp, [file, charsetCaption] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up. It then schedules itself again with the same
        // arguments, 50 ms later.
        if (!dialog)
            return AnswerOpenDialog(file, charsetCaption);
        // The charset is chosen by its caption, and before the dialog is closed, so that the
        // choice is in place when the window reads it.
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("cbCharset")))
            combo->setCurrentIndex(combo->findText(charsetCaption));
        dialog->selectFile(file);
        // The name edit gets the full path as well, so the result does not depend on what
        // selectFile put there.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(file);
        // QFileDialog declares done as protected, while in QDialog it is public and virtual; the
        // cast makes the call possible and the override still runs. Going to done directly passes
        // by accept, with its own checks of the typed name.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
}

} // namespace

TEST_F(ScriptWindowTest, FilesLoadInTheirEncodings)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("SELECT 'Привет' FROM RDB$DATABASE;\n");
    // UTF-16 little endian by hand: the byte order mark FF FE, then the low byte of each unit
    // before the high one. The letter П, U+041F, becomes 1F 04.
    QByteArray utf16 = "\xFF\xFE";
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    const QString cp1251 = CharsetCaptionContaining(QStringLiteral("1251"));
    ASSERT_FALSE(cp1251.isEmpty());
    // The first two files start with a byte order mark and load without a charset being named. The
    // 1251 bytes carry no mark, so that case goes through the dialog, where the charset is picked.
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString DialogCharset; // empty: loaded without the dialog
    } cases[] = {
        {"utf8.sql", "\xEF\xBB\xBF" + text.toUtf8(), {}},
        {"utf16.sql", utf16, {}},
        {"cp1251.sql", EncodeText(text, ctCp1251), cp1251},
    };
    // One window takes all the files in turn, so each load also has to replace the text, name and
    // caption left by the one before.
    TfmIBSQLScript* window = Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        WriteFile(path, c.Bytes);
        if (c.DialogCharset.isEmpty()) {
            ASSERT_TRUE(window->LoadScriptFile(path, 0, false));
        } else {
            // The dialog starts in the last folder.
            window->SetLastFolder(dir.path());
            // Must come before Open, which does not return until the dialog is answered.
            AnswerOpenDialog(path, c.DialogCharset);
            ASSERT_TRUE(window->Open());
            EXPECT_EQ(window->RecentFiles().value(0), path);
        }
        // The load can still be running when the call returns, so the text is compared only after
        // it has ended.
        ASSERT_TRUE(WaitLoaded(window));
        EXPECT_EQ(window->frmEdit->GetText(), text);
        EXPECT_EQ(window->FileName(), path);
        EXPECT_FALSE(window->IsModified());
        EXPECT_TRUE(window->windowTitle().contains(QString::fromLatin1(c.Name)));
    }
}

TEST_F(ScriptWindowTest, NamesComeFromTheFirstStatement)
{
    // Quotes, punctuation and runs of blanks part the words and come out as single spaces, none at
    // the ends: "a-b  c;d" gives "a b c d". Letters outside ASCII, digits and the underscore stay.
    // At most five words are kept and at most 127 characters, so 130 times x is cut by three. Text
    // with no word characters gives an empty name.
    const struct {
        QString Text, Name;
    } cases[] = {
        {QStringLiteral("CUSTOMER"), QStringLiteral("CUSTOMER")},
        {QStringLiteral("\"Order lines\""), QStringLiteral("Order lines")},
        {QStringLiteral("a-b  c;d"), QStringLiteral("a b c d")},
        {QStringLiteral("one two three four five six seven"), QStringLiteral("one two three four five")},
        {QStringLiteral("Ärger_1 (x)"), QStringLiteral("Ärger_1 x")},
        {QString(130, u'x'), QString(127, u'x')},
        {QStringLiteral("--"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(TfmBaseSQLScript::NameFromStatementText(c.Text), c.Name);
    }
}

TEST_F(ScriptWindowTest, CaptionsFitTheirBudget)
{
    const QString format = QStringLiteral("SQL Script [%s]");
    const QString shortPath = QStringLiteral("/home/user/scripts/load.sql");
    QString longPath = QStringLiteral("/home");
    // The path grows to 184 characters: 5 for the start, 80 for folders 0 to 9, 90 for folders 10
    // to 19 and 9 for the file. With the 13 characters around it the caption would be 197, over
    // both budgets.
    for (int i = 0; i < 20; ++i)
        longPath += QStringLiteral("/folder%1").arg(i);
    longPath += QStringLiteral("/load.sql");
    const QString mainTitle = QStringLiteral("Dunmere for InterBase and Firebird");
    const struct {
        QString Path;
        // The budget covers the whole caption, not just the path. The last case takes the 34
        // characters of the main title off 154, which leaves 120.
        int Budget;
        bool Shortened;
    } cases[] = {
        {shortPath, 160, false},
        {longPath, 160, true},
        {longPath, 154 - int(mainTitle.size()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Budget);
        const QString caption = TfmBaseSQLScript::CaptionForFile(c.Path, c.Budget, format);
        // The short path gives a caption of 40 characters, so the 1000 is only a loose bound
        // there. The budget itself is checked where shortening is needed.
        EXPECT_LE(caption.size(), c.Shortened ? c.Budget : 1000);
        EXPECT_EQ(caption.contains(QStringLiteral("...")), c.Shortened);
        // The cut falls inside the path: its start, the file name and the closing bracket have to
        // survive it.
        EXPECT_TRUE(caption.startsWith(QStringLiteral("SQL Script [/home")));
        EXPECT_TRUE(caption.endsWith(QStringLiteral("/load.sql]")));
    }
}

TEST_F(ScriptWindowTest, AnEleventhRecentFileDropsTheOldestFromMenuAndStore)
{
    TfmIBSQLScript* window = Open();
    // After these calls the list runs from s11 down to s2, as s1 fell out with the eleventh. The
    // other spelling of s11 then replaces it at the front instead of pushing out s2, so ten
    // entries remain.
    for (int i = 1; i <= 11; ++i)
        window->AddRecentFile(QStringLiteral("/scripts/s%1.sql").arg(i));
    // The store compares names without case: one entry for both spellings.
    window->AddRecentFile(QStringLiteral("/SCRIPTS/S11.sql"));
    // ReadRecentFiles is called without a window and reads the store, so the list has to be
    // written before the comparison.
    window->StoreRecentFiles();
    const QStringList recent = window->RecentFiles();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.front(), QStringLiteral("/SCRIPTS/S11.sql"));
    EXPECT_EQ(recent.back(), QStringLiteral("/scripts/s2.sql"));
    EXPECT_EQ(TfmBaseSQLScript::ReadRecentFiles(), recent);
    QStringList menu;
    // Menu entries without data carry no path and are left out; those that have one must match the
    // list in order too.
    for (QAction* item : window->pmReopen->actions())
        if (item->data().isValid())
            menu << item->data().toString();
    EXPECT_EQ(menu, recent);
    EXPECT_FALSE(HasNoRecentScripts());
}

TEST_F(ScriptWindowTest, TwoWindowsOnOneFileAreFoundClosedAndRenamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sql"));
    WriteFile(path, "SELECT 1 FROM RDB$DATABASE;\n");
    TfmIBSQLScript* first = Open();
    TfmIBSQLScript* second = Open();
    for (TfmIBSQLScript* w : {first, second}) {
        ASSERT_TRUE(w->LoadScriptFile(path, 0, false));
        ASSERT_TRUE(WaitLoaded(w));
    }
    // Both windows hold the file, and the one opened first is returned.
    EXPECT_EQ(FindSQLScriptWindow(path), first);
    EXPECT_EQ(FindSQLScriptWindow(dir.filePath(QStringLiteral("other.sql"))), nullptr);

    // A renamed folder follows in both, a folder of a longer name is left alone.
    const QString moved = dir.path() + QStringLiteral("/moved");
    RenameSQLScriptFolder(dir.path() + QStringLiteral("x"), moved);
    EXPECT_EQ(first->FileName(), path);
    // The folder compares without case; a trailing "/" does not count.
    RenameSQLScriptFolder(dir.path().toUpper() + u'/', moved);
    EXPECT_EQ(first->FileName(), moved + QStringLiteral("/shared.sql"));
    EXPECT_EQ(second->FileName(), moved + QStringLiteral("/shared.sql"));
    EXPECT_TRUE(first->windowTitle().contains(QStringLiteral("moved")));

    // The second refuses (its changes, Cancel): the first closed, the answer is false.
    second->frmEdit->smmEdit()->insert(QStringLiteral("-- edit\n"));
    // Lets the window handle the change before its modified state is asked for.
    QApplication::processEvents();
    ASSERT_TRUE(second->IsModified());
    // Index 2 is Cancel. It has to be queued before the close, which asks at once.
    Answers = {2};
    // Closing may delete the window, so it is watched through a QPointer. Either outcome counts as
    // closed: the object is gone, or it is still there but hidden.
    QPointer<TfmIBSQLScript> firstGuard(first);
    EXPECT_FALSE(CloseSQLScriptWindows(moved + QStringLiteral("/shared.sql")));
    EXPECT_TRUE(!firstGuard || !firstGuard->isVisible());
    EXPECT_TRUE(second->isVisible());
    // One question for two windows: the unmodified first one closed without asking.
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Save changes?")});
    // No: it closes too.
    Answers = {1};
    EXPECT_TRUE(CloseSQLScriptWindows(moved + QStringLiteral("/shared.sql")));
}

TEST_F(ScriptWindowTest, AWindowClosedBeforeItsDeletionIsNeitherFoundNorReused)
{
    InstallSQLScriptWindows();
    // Undoes the installation even when a failed ASSERT leaves the test early. It is declared
    // before hold, so it runs after the hold has ended.
    const auto removed = qScopeGuard([] { RemoveSQLScriptWindows(); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("closed.sql"));
    WriteFile(path, "SELECT 1 FROM RDB$DATABASE;\n");
    QPointer<TfmIBSQLScript> first = Open();
    ASSERT_TRUE(first->LoadScriptFile(path, 0, false));
    ASSERT_TRUE(WaitLoaded(first));
    ASSERT_EQ(FindSQLScriptWindow(path), first.data());
    // As inside a wait that serves events: the closed window is deleted after it.
    const TDeferredDeleteHold hold;
    ASSERT_TRUE(first->close());
    QApplication::processEvents();
    // Shows that the hold works: the closed window still exists after events were served. Without
    // this the next checks would pass merely because the object was gone.
    ASSERT_TRUE(first);
    EXPECT_EQ(FindSQLScriptWindow(path), nullptr);
    // No file is named, so an open window may be reused. The closed one must not be taken for it,
    // and a new visible window has to come back.
    TfmBaseSQLScript* opened = OpenSQLScriptWindow({}, 0, false, false, false, false, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, first.data());
    EXPECT_TRUE(opened->isVisible());
    // The open one is reused.
    EXPECT_EQ(OpenSQLScriptWindow({}, 0, false, false, false, false, nullptr), opened);
}

TEST_F(ScriptWindowTest, AFileOrFolderTheExplorerMovesTakesItsWindowAlong)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sql"));
    const QString other = dir.filePath(QStringLiteral("b.sql"));
    WriteFile(path, "SELECT 1 FROM RDB$DATABASE;\n");
    WriteFile(other, "SELECT 2 FROM RDB$DATABASE;\n");
    TfmIBSQLScript* first = Open();
    TfmIBSQLScript* second = Open();
    ASSERT_TRUE(first->LoadScriptFile(path, 0, false));
    ASSERT_TRUE(second->LoadScriptFile(other, 0, false));
    ASSERT_TRUE(WaitLoaded(first));
    ASSERT_TRUE(WaitLoaded(second));
    // The test creates no such folder and moves nothing on disk; only the names held by the
    // windows are expected to follow.
    const QString moved = dir.filePath(QStringLiteral("sub/a.sql"));
    // The signal is all the windows get here; no rename function is called. The window on the
    // other file receives no new name.
    emit ExplorerRenameNotifier()->ScriptPathChanged(path, moved, false);
    EXPECT_EQ(first->FileName(), moved);
    EXPECT_EQ(second->FileName(), other);
    // A folder moved into itself applies once.
    emit ExplorerRenameNotifier()->ScriptPathChanged(dir.path(), dir.filePath(QStringLiteral("x")), true);
    EXPECT_EQ(first->FileName(), dir.filePath(QStringLiteral("x/sub/a.sql")));
    EXPECT_EQ(second->FileName(), dir.filePath(QStringLiteral("x/b.sql")));
    EXPECT_TRUE(first->windowTitle().contains(QStringLiteral("a.sql")));
}

// A plain TEST, as the function maps strings and needs neither window nor registry store.
TEST(ScriptPaths, MovedPathsFollowFilesAndFolders)
{
    // With Folder false the whole name has to match. With it true the old folder is replaced and
    // the rest is kept: "/s/a.sql" moved from "/S" to "/t" keeps "/a.sql". A path that does not
    // match comes back unchanged.
    const struct {
        QString File, Old, New;
        bool Folder;
        QString Expected;
    } cases[] = {
        {"/s/a.sql", "/s/a.sql", "/t/a.sql", false, "/t/a.sql"},
        {"/s/a.sql", "/s/b.sql", "/t/b.sql", false, "/s/a.sql"},
        {"/s/a.sql", "/S", "/t", true, "/t/a.sql"},       // a folder without case
        {"/s/a.sql", "/s/", "/t/", true, "/t/a.sql"},     // trailing "/" aside
        {"/sx/a.sql", "/s", "/t", true, "/sx/a.sql"},     // a longer folder name
        {"", "/s", "/t", true, ""},                       // untitled
    };
    for (const auto& c : cases)
        EXPECT_EQ(MovedScriptPath(c.File, c.Old, c.New, c.Folder), c.Expected) << c.File.toStdString();
}

TEST_F(ScriptWindowTest, TheReloadQuestionComesOnceAndDroppedFilesLoadAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("watched.sql"));
    WriteFile(path, "SELECT 1 FROM RDB$DATABASE;\n");
    TfmIBSQLScript* window = Open();
    ASSERT_TRUE(window->LoadScriptFile(path, 0, false));
    ASSERT_TRUE(WaitLoaded(window));
    // Another window is active while another program writes as many bytes.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // Both texts have the same length, so the size cannot give the change away. Waiting over a
    // second gives the file a later modification time even where times are kept in whole seconds.
    QThread::msleep(1100);
    WriteFile(path, "SELECT 2 FROM RDB$DATABASE;\n");
    // The condition is never true, so this serves events for the full 600 ms. The window is not
    // active during that time and must not ask.
    WaitUntil([] { return false; }, 600);
    EXPECT_TRUE(Questions.isEmpty());
    // Index 0 accepts the reload. It is queued before the activation that brings the question,
    // since an empty queue would answer with the last button.
    Answers = {0};
    window->activateWindow();
    // Sets the active window within Qt too, so the test does not depend on a window system
    // carrying out the request above.
    QApplication::setActiveWindow(window);
    WaitUntil([this] { return !Questions.isEmpty(); }, 60000);
    // Leaves 300 ms more for a second question, so that the count of one below means something.
    WaitUntil([] { return false; }, 300);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.front(), QStringLiteral("'watched.sql' has been modified. Would you like to reload it?"));
    // The reload may still be running after the question was answered.
    ASSERT_TRUE(WaitLoaded(window));
    EXPECT_EQ(window->frmEdit->GetText(), QStringLiteral("SELECT 2 FROM RDB$DATABASE;\n"));

    // Dropped files: two load nothing, one loads.
    const QString a = dir.filePath(QStringLiteral("a.sql"));
    const QString b = dir.filePath(QStringLiteral("b.sql"));
    WriteFile(a, "SELECT 'a' FROM RDB$DATABASE;\n");
    WriteFile(b, "SELECT 'b' FROM RDB$DATABASE;\n");
    auto drop = [window](const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        return window->DropFiles(urls);
    };
    // Two files are refused as a whole: the result is false and the window keeps the file it had.
    EXPECT_FALSE(drop({a, b}));
    ASSERT_TRUE(WaitLoaded(window));
    EXPECT_EQ(window->FileName(), path);
    EXPECT_TRUE(drop({a}));
    ASSERT_TRUE(WaitLoaded(window));
    EXPECT_EQ(window->FileName(), a);
    EXPECT_EQ(window->frmEdit->GetText(), QStringLiteral("SELECT 'a' FROM RDB$DATABASE;\n"));
}

// The navigation groups whose controls lay themselves out keep the heights they were given
// when the window shows; only absolutely placed contents are fitted.
TEST_F(ScriptWindowTest, TheNavigationGroupsKeepTheirHeightsOnShow)
{
    // Fitted before the window's layouts ran, as a window shown inside the main window is.
    std::unique_ptr<TfmIBSQLScript> hidden(CreateForm<TfmIBSQLScript>());
    hidden->FitNavBarGroups();
    EXPECT_EQ(hidden->ngDestination->ControlHeight(), 64);
    EXPECT_EQ(hidden->ngExplorer->ControlHeight(), 300);
    // Set before the deletion, as TearDown does for the other windows.
    hidden->SetClosingFlag(true);
}

TEST_F(ScriptWindowTest, TheExplorerFillsAndExecuteUnderCursorWaitsForTheParse)
{
    TfmIBSQLScript* window = Open();
    window->frmEdit->SetText(QStringLiteral(
        "CREATE TABLE T1 (A INTEGER);\nCREATE TABLE T2 (A INTEGER);\nINSERT INTO T1 VALUES (1);\n"));
    QApplication::processEvents();
    // The actions are brought up to date by hand, so the check does not depend on when the program
    // would do it by itself.
    window->UpdateActions();
    EXPECT_FALSE(window->aExecuteUnderCursor->isEnabled());
    // The parse may end after this call returns, which is why the state is polled before the
    // action is checked again.
    window->StartParse(false);
    ASSERT_TRUE(WaitUntil([window] { return window->IsParsed(); }));
    window->UpdateActions();
    EXPECT_TRUE(window->aExecuteUnderCursor->isEnabled());
    // A finished parse does not mean a filled tree, so this is a second wait. Statements are
    // counted below the second level, and a second-level node without children counts as one: two
    // CREATE and one INSERT make 3.
    ASSERT_TRUE(WaitUntil([window] {
        int statements = 0;
        for (int i = 0; i < window->tlExplorer->Count(); ++i)
            for (TcxTreeListNode* n = window->tlExplorer->Items(i)->GetFirstChild(); n; n = n->GetNextSibling())
                statements += n->Count() ? n->Count() : 1;
        return statements == 3;
    }));
    EXPECT_FALSE(window->NameFromExplorer().isEmpty());
    // Groups are bold, and nodes with children show their count in blue.
    auto drawn = [window](TcxTreeListNode* node, bool selected) {
        TcxTreeListCustomDrawInfo info;
        info.Node = node;
        info.Selected = selected;
        // The handler is called directly and without a canvas; what it decides is read back from
        // info, so no painting is needed.
        window->tlExplorer->OnCustomDrawCell(window->tlExplorer, nullptr, info);
        return info;
    };
    TcxTreeListNode* group = window->tlExplorer->Items(0);
    TcxTreeListCustomDrawInfo info = drawn(group, false);
    EXPECT_TRUE(info.Font.bold());
    EXPECT_EQ(info.ExtraText, QStringLiteral(" (%1)").arg(group->Count()));
    EXPECT_EQ(info.ExtraColor, QColor(Qt::blue));
    TcxTreeListNode* object = group->GetFirstChild();
    ASSERT_GT(object->Count(), 0);
    info = drawn(object, false);
    EXPECT_FALSE(info.Font.bold());
    EXPECT_EQ(info.ExtraText, QStringLiteral(" (%1)").arg(object->Count()));
    // A node without children gets neither bold type nor a count.
    info = drawn(object->GetFirstChild(), false);
    EXPECT_FALSE(info.Font.bold());
    EXPECT_TRUE(info.ExtraText.isEmpty());
    // An edit makes the text unparsed again.
    window->frmEdit->smmEdit()->insert(QStringLiteral(" "));
    QApplication::processEvents();
    window->UpdateActions();
    EXPECT_FALSE(window->aExecuteUnderCursor->isEnabled());
}

TEST_F(ScriptWindowTest, TheExplorersGroupsCountTheirStatements)
{
    TfmIBSQLScript* window = Open();
    QString script;
    // A thousand statements on one table make the count of statements differ clearly from the
    // count of child nodes.
    for (int i = 0; i < 1000; ++i)
        script += QStringLiteral("INSERT INTO T1 VALUES (%1);\n").arg(i);
    script += QStringLiteral("INSERT INTO T2 VALUES (1);\nINSERT INTO T2 VALUES (2);\nCOMMIT;\n");
    window->frmEdit->SetText(script);
    QApplication::processEvents();
    window->StartParse(false);
    ASSERT_TRUE(WaitUntil([window] { return window->IsParsed(); }));
    // Finds a top-level node by its caption, or gives nullptr while the tree has no such group.
    const auto group = [window](const QString& caption) -> TcxTreeListNode* {
        for (int i = 0; i < window->tlExplorer->Count(); ++i)
            if (window->tlExplorer->Items(i)->Texts(0) == caption)
                return window->tlExplorer->Items(i);
        return nullptr;
    };
    const auto extra = [window](TcxTreeListNode* node) {
        TcxTreeListCustomDrawInfo info;
        info.Node = node;
        window->tlExplorer->OnCustomDrawCell(window->tlExplorer, nullptr, info);
        return info.ExtraText;
    };
    // The tree may fill after the parse has ended, so the group can be absent at first or show a
    // smaller count. The null check comes before the handler is called.
    ASSERT_TRUE(WaitUntil([&] {
        TcxTreeListNode* data = group(QStringLiteral("Data"));
        return data && extra(data) == QStringLiteral(" (1002)");
    })) << extra(group(QStringLiteral("Data"))).toStdString();
    TcxTreeListNode* data = group(QStringLiteral("Data"));
    // The group has two children, T1 and T2, yet shows 1000 + 2 = 1002: its number sums the
    // statements beneath it rather than its direct children.
    ASSERT_EQ(data->Count(), 2);
    EXPECT_EQ(extra(data->Items(0)), QStringLiteral(" (1000)"));
    EXPECT_EQ(extra(data->Items(1)), QStringLiteral(" (2)"));
    TcxTreeListNode* transactions = group(QStringLiteral("Transactions"));
    ASSERT_NE(transactions, nullptr);
    EXPECT_EQ(extra(transactions), QStringLiteral(" (1)"));
    // However narrow the panel, the column holds the bold caption with its count.
    QFont bold = window->tlExplorer->font();
    bold.setBold(true);
    // The caption is measured in bold and the count in the normal font, the way they are drawn,
    // with 16 pixels added.
    const int needed = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Transactions")) +
                       window->tlExplorer->fontMetrics().horizontalAdvance(QStringLiteral(" (1)")) + 16;
    // The panel is made narrower than the text on purpose; the column must keep its width instead
    // of shrinking along.
    window->tlExplorer->resize(80, 200);
    QApplication::processEvents();
    EXPECT_GE(window->tlExplorer->header()->sectionSize(0), needed);
    // This row has the shorter caption but the longer count, so it is measured separately.
    EXPECT_GE(window->tlExplorer->header()->sectionSize(0),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral("Data")) +
                  window->tlExplorer->fontMetrics().horizontalAdvance(QStringLiteral(" (1002)")) + 16);
}

TEST_F(ScriptWindowTest, TheAfterRunDialogs)
{
    // Positions in decimal and in 8 or 16 hexadecimal digits.
    const struct {
        // 255 fits in 32 bits and is padded to 8 digits. 5000000000 is 0x12A05F200, nine digits,
        // so it is padded to 16.
        int64_t Position;
        const char* Text;
    } positions[] = {{255, "255 (0x000000FF)"}, {5000000000LL, "5000000000 (0x000000012A05F200)"}, {0, "0 (0x00000000)"}};
    for (const auto& p : positions)
        EXPECT_EQ(TfmScriptErrorSQL::PositionText(p.Position).toStdString(), p.Text);

    // Register Database: OK only with a selection; Cancel registers none; OK keeps the chosen.
    const QStringList offered = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const struct {
        QStringList Moved;
        bool Ok;
        QStringList Left;
    } cases[] = {{{QStringLiteral("A"), QStringLiteral("C")}, true, {QStringLiteral("A"), QStringLiteral("C")}},
                 {{QStringLiteral("B")}, false, {}}};
    for (const auto& c : cases) {
        QStringList aliases = offered;
        // Starts as true so that a hook that never ran fails the check after the dialog.
        bool okAtStart = true;
        // Plays the user's part as the dialog shows: notes the state of OK, moves the aliases over
        // and sets the result. OK must be enabled once something is selected, even in the case
        // that then cancels.
        RegisterDatabasesDialogShowHook = [&](TfmBaseAfterExecScript* dialog) {
            okAtStart = dialog->frmOkCancel->buOK->isEnabled();
            for (const QString& alias : c.Moved)
                dialog->dlDatabases->IncludeItem(alias);
            EXPECT_TRUE(dialog->frmOkCancel->buOK->isEnabled());
            dialog->setResult(c.Ok ? QDialog::Accepted : QDialog::Rejected);
        };
        // The list goes in with the offered aliases and comes back with the chosen ones: A and C
        // after OK, nothing after Cancel.
        ShowRegisterDatabasesDialog(aliases);
        // The hook holds references to locals of this loop pass, so it must not outlive them.
        RegisterDatabasesDialogShowHook = nullptr;
        EXPECT_FALSE(okAtStart);
        EXPECT_EQ(aliases, c.Left);
    }
}

// Selecting a statement far into a long script, after characters outside the BMP, takes
// its own text, the blanks after it and its line break.
TEST_F(ScriptWindowTest, SelectStatementTakesTheStatementFarIntoTheText)
{
    QString text = QStringLiteral("   SELECT 0 FROM RDB$DATABASE;\n");
    // The emoji takes two UTF-16 units but is one code point, so each comment shifts the two ways
    // of counting by one more. At the start of statement 390 they are 388 apart, and a mix-up
    // would select the wrong text. One arg call fills both places marked %1.
    for (int i = 1; i <= 400; ++i)
        text += QStringLiteral("-- \U0001F600 %1\r\nSELECT %1 FROM RDB$DATABASE; \t\r\n").arg(i);
    TfmIBSQLScript* window = Open();
    window->frmEdit->SetText(text);
    QApplication::processEvents();
    window->StartParse(false);
    ASSERT_TRUE(WaitUntil([window] { return window->IsParsed(); }));
    const struct {
        // Numbers start at 1, and statement n holds the value n - 1: 390 selects 389, and 401 is
        // the last. The comment line ahead of a statement belongs to it, as do the blanks that
        // lead the first one.
        int64_t Number;
        QString Selected;
    } cases[] = {
        {1, QStringLiteral("   SELECT 0 FROM RDB$DATABASE;\n")},
        {2, QStringLiteral("-- \U0001F600 1\r\nSELECT 1 FROM RDB$DATABASE; \t\r\n")},
        {390, QStringLiteral("-- \U0001F600 389\r\nSELECT 389 FROM RDB$DATABASE; \t\r\n")},
        {401, QStringLiteral("-- \U0001F600 400\r\nSELECT 400 FROM RDB$DATABASE; \t\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number);
        window->SelectStatement(c.Number);
        EXPECT_EQ(window->frmEdit->smmEdit()->SelText(), c.Selected);
    }
}
