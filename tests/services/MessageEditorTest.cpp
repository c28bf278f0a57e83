// The message file editor window: editing marks rows and the save state, saving keeps the
// previous file, the edit dialog's count, the go-to checks and history, and an import that
// is saved without an open file.

#include "services/LocalizeF.h"

#include "foundation/util/TolvCommonFunx.h"
#include "servers/IFServerHelpers.h"
#include "shell/TolvBaseF.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Replaces the editor's message boxes and dialogs with hooks: confirmations are answered with yes,
// errors and notices are collected, and the file dialog returns askedName. An empty askedName acts
// as Cancel.
class MessageEditor : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        LocalizeHooks().Confirm = [](const QString&) { return true; };
        LocalizeHooks().Error = [this](const QString& text) { errors << text; };
        LocalizeHooks().Information = [this](const QString& text) { infos << text; };
        // Reads askedName at the moment of the call, so a test can change the answer between two
        // saves.
        LocalizeHooks().FileName = [this](bool, const QString&, const QString&) { return askedName; };
        TMessageFile file;
        // Gives 40 rows numbered 10 to 400 in steps of ten. The row at index i has number (i + 1)
        // * 10, so index 2 is message 30.
        for (int i = 1; i <= 40; ++i) {
            TMessageRow row;
            row.Number = i * 10;
            row.Text = QStringLiteral("message %1").arg(i);
            file.Rows.append(row);
        }
        fileName = dir.filePath("test.msg");
        file.Save(fileName);
        window = CreateForm<TfmLocalize>();
    }
    void TearDown() override
    {
        // The window goes while the hooks still work. They are cleared after it because they
        // capture this fixture.
        delete window;
        LocalizeHooks() = {};
        TempRegistryTest::TearDown();
    }
    QTemporaryDir dir;
    QString fileName, askedName;
    TfmLocalize* window = nullptr;
    QStringList errors, infos;
};

} // namespace

TEST_F(MessageEditor, EditingAndSavingKeepTheOriginal)
{
    EXPECT_FALSE(window->aSave->isEnabled());
    window->LoadFile(fileName);
    EXPECT_EQ(window->tlMessages->Count(), 40);
    EXPECT_EQ(window->StatusText(), "Total messages: 40");
    EXPECT_TRUE(window->windowTitle().endsWith(" - " + fileName));
    EXPECT_FALSE(window->aSave->isEnabled());
    window->FocusIndex(2);
    // The editor takes escapes as typed: this is a backslash and a t, which the saved file holds
    // as a real tab.
    window->SetFocusedText("changed\\ttext");
    EXPECT_FALSE(window->IsSaved());
    EXPECT_TRUE(window->aSave->isEnabled());
    EXPECT_TRUE(window->aRevert->isEnabled());
    EXPECT_TRUE(window->Messages().Rows[2].Modified());
    window->Revert();
    EXPECT_FALSE(window->Messages().Rows[2].Modified());
    // Revert() took the first edit back, so the text is set again to have something to save.
    window->SetFocusedText("changed\\ttext");
    ASSERT_TRUE(window->SaveFile());
    EXPECT_FALSE(window->Messages().Rows[2].Modified());
    EXPECT_FALSE(window->aRevert->isEnabled());
    EXPECT_TRUE(QFile::exists(fileName + ".ori"));
    TMessageFile saved;
    saved.Load(fileName);
    EXPECT_EQ(saved.Rows[2].Raw, QByteArray("changed\ttext"));
    // Hexadecimal display follows a header click.
    window->SetDecimal(false);
    // Index 2 is message 30, which is 1E in hexadecimal.
    EXPECT_EQ(window->tlMessages->Items(2)->Texts(0), "1E");
    EXPECT_EQ(window->tlMessages->Columns(0)->Caption(), "Number (HEX)");
}

TEST_F(MessageEditor, TheEditDialogCountsLineBreaksTwiceAndTurnsRedAbove256)
{
    TfmLocalizeEdit dialog;
    dialog.Setup("Message #1", "a\\nb", "a\\tb\\nc");
    EXPECT_EQ(dialog.meNew->toPlainText(), "a\tb\nc");
    EXPECT_EQ(dialog.meOriginal->toPlainText(), "a\nb");
    // "a", tab, "b", line break and "c" are five characters; the line break counts as two, which
    // makes 6.
    EXPECT_EQ(dialog.CharCount(), 6);
    EXPECT_EQ(dialog.NewText(), "a\\tb\\nc");
    const struct {
        int Length;
        bool Red;
    } cases[] = {{256, false}, {257, true}};
    for (const auto& c : cases) {
        dialog.meNew->setPlainText(QString(c.Length, QLatin1Char('x')));
        EXPECT_EQ(dialog.CountIsRed(), c.Red) << c.Length;
        EXPECT_EQ(dialog.lbCount->text(), QStringLiteral("Total chars: %1").arg(c.Length));
    }
    // 255 characters and a line break make 257.
    dialog.meNew->setPlainText(QString(255, QLatin1Char('x')) + "\n");
    EXPECT_TRUE(dialog.CountIsRed());
}

TEST_F(MessageEditor, GoToChecksTheNumberAndKeepsFourteenEntries)
{
    window->LoadFile(fileName);
    // 120 is row 11, and C8 in hexadecimal is 200, row 19. 15 lies within 1 to 400 and closes the
    // dialog, but no row has it, so a notice follows instead of an error.
    const struct {
        const char* Typed;
        bool Hex;
        bool Accepted;
        int Focused; // row index, -1: none
        bool NotFound;
    } cases[] = {
        {"0", false, false, -1, false},   {"401", false, false, -1, false}, {"abc", false, false, -1, false},
        {"120", false, true, 11, false},  {"C8", true, true, 19, false},    {"15", false, true, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        errors.clear();
        infos.clear();
        window->FocusIndex(0);
        bool closed = false;
        // Takes the place of running the dialog. done(Accepted) goes through the dialog's own
        // checks, which may refuse to close it; result() tells which happened, and a refused
        // dialog is then closed as rejected.
        LocalizeHooks().Run = [&](QDialog* dialog) {
            auto* goTo = static_cast<TfmGoToMessage*>(dialog);
            goTo->cbNumber->setCurrentText(QString::fromLatin1(c.Typed));
            (c.Hex ? goTo->rbHex : goTo->rbDec)->setChecked(true);
            goTo->done(QDialog::Accepted);
            closed = goTo->result() == QDialog::Accepted;
            if (!closed)
                goTo->done(QDialog::Rejected);
            return goTo->result();
        };
        window->GoTo();
        EXPECT_EQ(closed, c.Accepted);
        EXPECT_EQ(errors.size(), c.Accepted ? 0 : 1);
        if (!c.Accepted) {
            EXPECT_EQ(errors.value(0), "Message number must be between 1 and 400!");
        }
        if (c.Focused >= 0) {
            EXPECT_EQ(window->FocusedIndex(), c.Focused);
        }
        EXPECT_EQ(infos.size(), c.NotFound ? 1 : 0);
        if (c.NotFound) {
            EXPECT_EQ(infos.value(0), "Message number 15 not found!");
        }
    }
    // The history: the newest first, at most 14.
    QStringList history = LoadMRUList("LocalGoTo");
    // 15 was the last number accepted; it enters the history although no message has it.
    EXPECT_EQ(history.value(0), "15");
    // The former hook refers to variables of the finished loop, so it must not stay installed.
    LocalizeHooks().Run = [](QDialog* dialog) {
        auto* goTo = static_cast<TfmGoToMessage*>(dialog);
        goTo->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    };
    // Enters 1 to 20 in turn, each in a new dialog. With room for 14, the list ends up with 20 at
    // the top.
    for (int i = 0; i < 20; ++i) {
        TfmGoToMessage dialog;
        dialog.Setup(true, 400);
        dialog.cbNumber->setCurrentText(QString::number(i + 1));
        dialog.done(QDialog::Accepted);
    }
    history = LoadMRUList("LocalGoTo");
    EXPECT_EQ(history.size(), 14);
    EXPECT_EQ(history.value(0), "20");
}

TEST_F(MessageEditor, AnImportWithoutAnOpenFileAsksForTheFileName)
{
    const QString text = dir.filePath("messages.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The numbers are out of order on purpose: the window keeps the order of the import, while the
    // saved file is sorted by number.
    file.write("30 third\r\n10 first\r\n20 second\r\n");
    file.close();
    window->ImportFrom(text);
    EXPECT_EQ(window->tlMessages->Count(), 3);
    EXPECT_TRUE(window->FileName().isEmpty());
    // No row was focused by the test, so the edit goes to the first one shown, message 30.
    window->SetFocusedText("first, edited");
    askedName.clear();
    // A cancelled save keeps the edit, and the next SaveFile() writes it.
    EXPECT_FALSE(window->SaveFile()); // Cancel in the file dialog
    askedName = dir.filePath("new.msg");
    ASSERT_TRUE(window->SaveFile());
    EXPECT_EQ(window->FileName(), askedName);
    TMessageFile saved;
    saved.Load(askedName);
    // The saved order is 10, 20, 30, so the edited message is now at index 2.
    ASSERT_EQ(saved.Rows.size(), 3);
    EXPECT_EQ(saved.Rows[0].Number, 10);
    EXPECT_EQ(saved.Rows[2].Text, "first, edited"); // row 30 was focused first
    // Export writes the rows as the grid shows them.
    window->ExportTo(dir.filePath("out.txt"));
    QFile out(dir.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The export still begins with 30, so saving has not reordered the rows in the window.
    EXPECT_EQ(out.readAll(), QByteArray("30 first, edited\r\n10 first\r\n20 second\r\n"));
}
