/*
 * Tests edit boxes that open a file or folder dialog and take the choice as their text. A static
 * hook hands every dialog shown to the fixture, which notes where it opened and then closes it by
 * code, so no user is needed. A test therefore sets Choose before the button click and reads Seen
 * and Shown afterwards. The recent names menu and the shortening of status paths are checked
 * without a dialog.
 */
#include "shell/controls/cxDvsEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {
namespace {

struct TSeenDialog {
    QString Directory;
    QString FileName;
    QString Status;
};

// Drives every dialog the edits show: records where it opened, then confirms on choose
// (relative to the dialog's folder) or cancels when choose is empty.
class FileEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QDir(Dir.path()).mkpath(QStringLiteral("scripts/old"));
        // The hook is shared by all edits and the lambda captures this fixture, so TearDown has to
        // clear it before the fixture goes away.
        TcxCustomFilenameEdit::DialogShownHook() = [this](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            ++Shown;
            Seen.Directory = dialog->directory().absolutePath();
            // The line edit is looked up by its object name. If it is not found, Seen.FileName
            // keeps its earlier value.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                Seen.FileName = edit->text();
            if (Choose.isEmpty()) {
                // QFileDialog::done is protected but QDialog::done is public. The cast gives
                // access, and the virtual call still runs the file dialog's version.
                static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                return;
            }
            // Must come before the status label is read, so that the label can reflect the choice.
            dialog->selectFile(Choose);
            if (auto* status = dialog->findChild<QLabel*>(QStringLiteral("laStatus")))
                Seen.Status = status->text();
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        };
    }
    void TearDown() override { TcxCustomFilenameEdit::DialogShownHook() = nullptr; }

    QTemporaryDir Dir;
    QString Choose;
    TSeenDialog Seen;
    int Shown = 0;
};

TEST_F(FileEditsTest, FileDialogStartsFromTheTextOrTheInitialFolder)
{
    const QString scripts = Dir.filePath(QStringLiteral("scripts"));
    // A full path sets both folder and name, a bare name is looked for in the initial folder, and
    // an empty text opens that folder with no name.
    const struct {
        QString Text;
        QString Directory, FileName;
    } cases[] = {
        {scripts + QStringLiteral("/old/a.sql"), scripts + QStringLiteral("/old"),
         QStringLiteral("a.sql")},
        {QStringLiteral("b.sql"), Dir.path(), QStringLiteral("b.sql")},
        {QString(), Dir.path(), QString()},
    };
    for (const auto& c : cases) {
        TcxFilenameEdit edit;
        edit.SetInitialDir(Dir.path());
        edit.setText(c.Text);
        int closed = 0;
        edit.OnDialogClosed = [&](TcxFilenameEdit*) { ++closed; };
        Choose.clear();
        edit.FileButtonClick();
        EXPECT_EQ(Seen.Directory, c.Directory) << c.Text.toStdString();
        EXPECT_EQ(Seen.FileName, c.FileName) << c.Text.toStdString();
        // Cancel leaves the text and fires nothing.
        EXPECT_EQ(edit.text(), c.Text);
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(FileEditsTest, ChosenFileBecomesTheText)
{
    TcxFilenameEdit edit;
    edit.SetKind(dkSave);
    edit.SetInitialDir(Dir.path());
    edit.SetFilter(QStringLiteral("SQL Scripts (*.sql)|*.sql|All files (*.*)|*.*"));
    edit.SetDefaultExt(QStringLiteral("sql"));
    int closed = 0, clicks = 0;
    edit.OnDialogClosed = [&](TcxFilenameEdit*) { ++closed; };
    // The handler runs first and is detached while it runs.
    edit.OnPropertiesButtonClick = [&](TcxFilenameEdit* sender) {
        ++clicks;
        if (clicks == 1)
            sender->FileButtonClick();
    };
    Choose = QStringLiteral("new.sql");
    edit.FileButtonClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Shown, 2);
    EXPECT_EQ(edit.FileName(), Dir.filePath(QStringLiteral("new.sql")));
    EXPECT_EQ(closed, 2);
}

TEST_F(FileEditsTest, KindAndButtons)
{
    TcxFilenameEdit edit;
    EXPECT_EQ(edit.ButtonCount(), 1);
    edit.SetKind(dkSave);
    EXPECT_EQ(edit.ButtonCount(), 1);
    EXPECT_TRUE(edit.ButtonVisible());
    edit.SetButtonVisible(false);
    EXPECT_FALSE(edit.ButtonVisible());

    TcxFilenameEdit copy;
    edit.SetFilter(QStringLiteral("BLOB data files (*.blo)|*.blo"));
    copy.Assign(edit);
    EXPECT_EQ(copy.Kind(), dkSave);
    EXPECT_EQ(copy.Filter(), edit.Filter());

    TcxFilenameHCEdit recent;
    // One button more than the plain edit, and changing the kind does not alter that.
    EXPECT_EQ(recent.ButtonCount(), 2);
    recent.SetKind(dkSave);
    EXPECT_EQ(recent.ButtonCount(), 2);
}

TEST_F(FileEditsTest, RecentNamesMenu)
{
    TcxFilenameHCEdit edit;
    // With no names to offer, the menu is created but not popped up.
    edit.ShowRecentMenu();
    ASSERT_NE(edit.RecentMenu(), nullptr);
    EXPECT_TRUE(edit.RecentMenu()->actions().isEmpty());
    EXPECT_FALSE(edit.RecentMenu()->isVisible());

    // Qt reads & in an action's text as a shortcut mark, so the first name shows that the edit
    // gets the real path back and not the menu's text.
    edit.LookupItems = {QStringLiteral("/tmp/a&b.sql"), QStringLiteral("/tmp/c.sql")};
    QMenu* menu = edit.BuildRecentMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions().first()->trigger();
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp/a&b.sql"));
}

TEST_F(FileEditsTest, FolderBoxStartsInTheProgramFolderAndAnswersWithOneSlash)
{
    TcxDirectoryEdit edit;
    EXPECT_EQ(edit.Title(), QStringLiteral("Browse"));
    EXPECT_EQ(edit.StartFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    Choose.clear();
    edit.FolderButtonClick();
    // StartFolder ends with a slash, but QDir reports its path without one, hence the different
    // expectations.
    EXPECT_EQ(Seen.Directory, QCoreApplication::applicationDirPath());
    EXPECT_TRUE(edit.text().isEmpty());

    edit.SetDirectory(Dir.path() + QStringLiteral("/scripts/"));
    // The choice has no trailing slash, yet Directory() returns it with exactly one.
    Choose = Dir.filePath(QStringLiteral("scripts/old"));
    int clicks = 0;
    edit.OnPropertiesButtonClick = [&](TcxDirectoryEdit*) { ++clicks; };
    edit.FolderButtonClick();
    EXPECT_EQ(Seen.Directory, Dir.filePath(QStringLiteral("scripts")));
    EXPECT_EQ(edit.Directory(), Dir.filePath(QStringLiteral("scripts/old/")));
    EXPECT_EQ(clicks, 1);
}

TEST(BrowseFolderTest, StatusPathIsCutAtFiftyCharacters)
{
    const QString fifty(50, QLatin1Char('a'));
    EXPECT_EQ(TcxBrowseFolder::StatusPathText(fifty), fifty);
    // The dots come on top of the 50 characters kept: a path of 51 becomes a text of 53.
    EXPECT_EQ(TcxBrowseFolder::StatusPathText(fifty + QLatin1Char('b')),
              fifty + QStringLiteral("..."));
    EXPECT_EQ(TcxBrowseFolder::StatusPathText(QString()), QString());
}

} // namespace
} // namespace harlock
