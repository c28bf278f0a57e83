/*
 * Drives the shell's message, button and input boxes and checks their buttons, layout and results.
 * Layout tests build a form with CreateMessageDialog and own it through a unique_ptr. Tests of the
 * blocking calls hand WhenModal a callback first, because the call returns after its box has
 * closed; the callback receives the box, checks it and must end it by a click, a key or close().
 * Named lookups go by object name, which stays the same when a caption is replaced.
 */
#include "shell/dialogs/dnDialogs.h"
#include "shell/StartUp.h"

#include "tests/shell/helpers/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace harlock {
namespace {

using test::WhenModal;

// Finds the buttons at any depth and sorts them by x, since findChildren returns them in child
// order, which need not be the order on screen. x is relative to the parent, so the buttons must
// share one.
QList<QPushButton*> ButtonsLeftToRight(QWidget* form)
{
    QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

// Returns null when no child has the name. The Details tests compare the result with null; other
// callers use it at once, so there the button must exist.
QPushButton* Button(QWidget* form, const char* name)
{
    return form->findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(MessageBoxes, ButtonSetsWithDefaultAndCancelButtons)
{
    // The sets are bit masks that add up: 11 is 3 (Yes, No) plus 8 (Cancel), 523 adds 512
    // (YesToAll) to 11, and 2051 and 2052 add 2048 (Details) to 3 and 4. Names gives the expected
    // order from left to right.
    const struct {
        TMsgDlgButtons Set;
        QStringList Names;
        const char* Default;
        const char* Cancel;
        // -1 marks a set that Escape must not close; the other rows hold the result of the cancel
        // button, which Escape has to give.
        int EscapeResult;
    } cases[] = {
        {3, {"Yes", "No"}, "Yes", "No", mrNo},
        {4, {"OK"}, "OK", "OK", mrOk},
        {11, {"Yes", "No", "Cancel"}, "Yes", "Cancel", mrCancel},
        {12, {"OK", "Cancel"}, "OK", "Cancel", mrCancel},
        {523, {"Yes", "No", "Cancel", "YesToAll"}, "Yes", "Cancel", mrCancel},
        {2051, {"Yes", "No", "Details"}, "Yes", "No", mrNo},
        {2052, {"OK", "Details"}, "OK", "OK", mrOk},
        // Without OK and Yes, Retry is the default; without Cancel, No and OK none cancels.
        {MsgButton(mbAbort) | MsgButton(mbRetry) | MsgButton(mbIgnore),
         {"Abort", "Retry", "Ignore"}, "Retry", nullptr, -1},
        {MsgButton(mbAbort) | MsgButton(mbIgnore), {"Abort", "Ignore"}, nullptr, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        std::unique_ptr<TMessageForm> form(
            CreateMessageDialog(QStringLiteral("Message"), mtConfirmation, c.Set, {},
                                QStringLiteral("details")));
        QStringList names;
        const QList<QPushButton*> buttons = ButtonsLeftToRight(form.get());
        for (QPushButton* b : buttons) {
            names << b->objectName();
            EXPECT_EQ(b->width(), buttons.front()->width());
            // With no default named, the && yields false, so the set of Abort and Ignore must have
            // no default button.
            EXPECT_EQ(b->isDefault(), c.Default && b->objectName() == QLatin1String(c.Default));
        }
        EXPECT_EQ(names, c.Names);
        // A missing cancel button and a null expected name both become an empty string, so one
        // comparison covers sets with and without one.
        EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName() : QString(),
                  c.Cancel ? QString::fromLatin1(c.Cancel) : QString());
        // The row is centred.
        const int left = buttons.front()->x();
        // QRect::right() is x + width - 1, hence the extra 1. In a client area 300 wide, a last
        // button at x 200 with width 80 has right() 279 and leaves 300 - 279 - 1 = 20 free pixels.
        const int right = form->ClientSize().width() - buttons.back()->geometry().right() - 1;
        EXPECT_LE(std::abs(left - right), 1);
        ASSERT_NE(form->findChild<QLabel*>(QStringLiteral("ALabel")), nullptr);
        ASSERT_NE(form->findChild<QLabel*>(QStringLiteral("Image")), nullptr);

        // open() returns at once, unlike exec(), so the key can be sent from here and the form
        // checked afterwards.
        form->open();
        QTest::keyClick(form.get(), Qt::Key_Escape);
        if (c.EscapeResult >= 0) {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(form->result(), c.EscapeResult);
        } else {
            EXPECT_TRUE(form->isVisible());
            form->close(); // the window button
            EXPECT_EQ(form->result(), mrCancel);
        }
    }
}

TEST(MessageBoxes, ShownBoxesAnswerTheirButtons)
{
    WhenModal([](QWidget* w) { Button(w, "No")->click(); });
    EXPECT_FALSE(ConfirmMessage(QStringLiteral("Drop the table?")));
    WhenModal([](QWidget* w) { Button(w, "Yes")->click(); });
    EXPECT_TRUE(ConfirmWarning(QStringLiteral("Really?")));
    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Save changes?")), mrCancel);
    // The key goes to the box and not to a button, so the default button, OK, has to answer it.
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_TRUE(ConfirmOkCancel(QStringLiteral("Proceed?")));
    WhenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Error"));
        EXPECT_EQ(ButtonsLeftToRight(w).size(), 1);
        Button(w, "OK")->click();
    });
    ErrorMessage(QStringLiteral("Failed"));
}

TEST(MessageBoxes, CaptionButtonsAnswerFrom101)
{
    const QStringList captions{QStringLiteral("&Overwrite"), QStringLiteral("&Append"),
                               QStringLiteral("Skip this file")};
    // Each pass clicks another button, and the result is 101 plus its place from the left: "Skip
    // this file", at place 2, gives 103.
    for (int i = 0; i < 3; ++i) {
        WhenModal([i](QWidget* w) {
            const QList<QPushButton*> buttons = ButtonsLeftToRight(w);
            ASSERT_EQ(buttons.size(), 3);
            EXPECT_TRUE(buttons.at(1)->isDefault());
            EXPECT_FALSE(buttons.at(0)->isDefault());
            buttons.at(i)->click();
        });
        EXPECT_EQ(ShowButtonsDialog(QStringLiteral("The file exists."), mtWarning, captions), 101 + i);
    }
    WhenModal([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape); // no cancel button: nothing happens
        EXPECT_TRUE(w->isVisible());
        // Without this close the call below would not return; it gives mrCancel and not a number
        // from 101 up.
        w->close();
    });
    EXPECT_EQ(ShowButtonsDialog(QStringLiteral("The file exists."), mtWarning, captions), mrCancel);
}

TEST(MessageBoxes, DetailsFoldOutBelowTheButtons)
{
    const QString details = QStringLiteral("line 1\nline 2\nline 3");
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("Something failed"), mtError, 2052, {}, details));
    auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), details);
    const int folded = form->height();
    // The folded memo already exists, placed at or below the form's bottom edge, so that a taller
    // form uncovers it.
    EXPECT_GE(memo->y(), folded);
    EXPECT_GT(form->DetailsHeight, 0);
    Button(form.get(), "Details")->click();
    EXPECT_TRUE(form->DetailsExpanded);
    // A form 120 high with a DetailsHeight of 90 must become 210, and the second click must bring
    // back exactly 120, so that repeated folding does not change the size.
    EXPECT_EQ(form->height(), folded + form->DetailsHeight);
    EXPECT_LE(memo->geometry().bottom(), form->height());
    Button(form.get(), "Details")->click();
    EXPECT_FALSE(form->DetailsExpanded);
    EXPECT_EQ(form->height(), folded);

    // Without a details text: no pane, a disabled Details button.
    std::unique_ptr<TMessageForm> plain(
        CreateMessageDialog(QStringLiteral("Something failed"), mtError, 2052, {}, {}));
    EXPECT_EQ(plain->findChild<QPlainTextEdit*>(QStringLiteral("Memo")), nullptr);
    EXPECT_FALSE(Button(plain.get(), "Details")->isEnabled());
    EXPECT_EQ(plain->DetailsHeight, 0);

    WhenModal([](QWidget* w) {
        // The cast is unchecked and relies on ErrorMessage running a TMessageForm. The true passed
        // below makes the box open already unfolded.
        auto* box = static_cast<TMessageForm*>(w);
        EXPECT_TRUE(box->DetailsExpanded);
        EXPECT_NE(Button(w, "Details"), nullptr);
        Button(w, "OK")->click();
    });
    ErrorMessage(QStringLiteral("Something failed"), details, true);
    WhenModal([](QWidget* w) {
        EXPECT_EQ(Button(w, "Details"), nullptr);
        Button(w, "OK")->click();
    });
    InformationMessage(QStringLiteral("Done"));
}

TEST(MessageBoxes, CheckBoxReportsItsState)
{
    // state works both ways: true ticks the check box on opening, and after the click on it false
    // is written back.
    bool state = true;
    WhenModal([](QWidget* w) {
        auto* check = w->findChild<QCheckBox*>(QStringLiteral("chBox"));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(check->text(), QStringLiteral("Do not ask again"));
        // The whole caption fits inside the box.
        EXPECT_GE(check->width(), check->sizeHint().width());
        EXPECT_LE(check->geometry().right(), w->width());
        check->click();
        Button(w, "Yes")->click();
    });
    EXPECT_EQ(ShowMessageDialogWithCheck(QStringLiteral("Close all?"), mtConfirmation, 3, 0,
                                         QStringLiteral("Do not ask again"), state),
              mrYes);
    EXPECT_FALSE(state);

    // An empty caption gives no check box, and state keeps the value it came with.
    state = true;
    WhenModal([](QWidget* w) {
        EXPECT_EQ(w->findChild<QCheckBox*>(), nullptr);
        Button(w, "No")->click();
    });
    EXPECT_EQ(ShowMessageDialogWithCheck(QStringLiteral("Close all?"), mtConfirmation, 3, 0, {},
                                         state),
              mrNo);
    EXPECT_TRUE(state);

    state = false;
    WhenModal([](QWidget* w) {
        w->findChild<QCheckBox*>(QStringLiteral("chBox"))->click();
        ButtonsLeftToRight(w).at(0)->click();
    });
    EXPECT_EQ(ShowButtonsDialogWithCheck(QStringLiteral("Replace?"), mtConfirmation,
                                         {QStringLiteral("Replace"), QStringLiteral("Keep")},
                                         QStringLiteral("For all files"), state),
              101);
    EXPECT_TRUE(state);
}

TEST(MessageBoxes, LongLinesWrapAtHalfTheScreen)
{
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    std::unique_ptr<TMessageForm> narrow(CreateMessageDialog(
        QStringLiteral("Short line\nAnother short line"), mtInformation, 4));
    EXPECT_FALSE(narrow->WordWrap);
    QLabel* label = narrow->MessageLabel();
    EXPECT_FALSE(label->wordWrap());
    EXPECT_LT(label->width(), half);
    EXPECT_EQ(label->width(),
              label->fontMetrics().horizontalAdvance(QStringLiteral("Another short line")) + 4);

    QString longLine;
    for (int i = 0; i < 60; ++i)
        longLine += QStringLiteral("word%1 ").arg(i);
    std::unique_ptr<TMessageForm> wide(
        CreateMessageDialog(QStringLiteral("Head\n") + longLine, mtInformation, 4));
    EXPECT_TRUE(wide->WordWrap);
    EXPECT_TRUE(wide->MessageLabel()->wordWrap());
    EXPECT_LE(wide->MessageLabel()->width(), half + 4);
    // Unwrapped, the text would take two lines, so a label taller than three shows that the long
    // one was broken.
    EXPECT_GT(wide->MessageLabel()->height(), 3 * wide->MessageLabel()->fontMetrics().height());

    // A custom box has no icon, and its caption is the application's title.
    std::unique_ptr<TMessageForm> custom(CreateMessageDialog(QStringLiteral("x"), mtCustom, 4));
    EXPECT_EQ(custom->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
    EXPECT_EQ(custom->windowTitle(), ApplicationTitle());
}

// A short message still gives a box wide enough for its whole title beside the title
// bar's buttons ("Connected!" under "Information").
TEST(MessageBoxes, AShortMessageKeepsItsTitleWhole)
{
    for (const TMsgDlgType kind : {mtInformation, mtWarning, mtError, mtConfirmation, mtCustom}) {
        std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("Connected!"), kind, 4));
        // The title's width is estimated with the form's own font in bold. 4 * 24 leaves 96 pixels
        // beside it: a title 80 wide needs a box of at least 176.
        QFont bold = form->font();
        bold.setBold(true);
        const int title = QFontMetrics(bold).horizontalAdvance(form->windowTitle());
        EXPECT_GE(form->width(), title + 4 * 24) << form->windowTitle().toStdString();
        // The button stays centred in the wider box.
        const QList<QPushButton*> buttons = ButtonsLeftToRight(form.get());
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_NEAR(buttons[0]->geometry().center().x(), form->width() / 2, 2);
    }
}

TEST(MessageBoxes, InputBoxes)
{
    // value goes in as the first text of the edit field and changes on acceptance: Cancel discards
    // "typed" and leaves "start".
    QString value = QStringLiteral("start");
    WhenModal([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("start"));
        edit->setText(QStringLiteral("typed"));
        Button(w, "Cancel")->click();
    });
    EXPECT_FALSE(InputQueryText(QStringLiteral("Rename"), QStringLiteral("New name:"), value));
    EXPECT_EQ(value, QStringLiteral("start"));

    WhenModal([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 255);
        edit->setText(QStringLiteral("secret"));
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_TRUE(InputQueryText(QStringLiteral("Login"), QStringLiteral("Password:"), value,
                               QLatin1Char('*')));
    EXPECT_EQ(value, QStringLiteral("secret"));

    QString result;
    WhenModal([](QWidget* w) {
        w->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("other"));
        // Escape discards the "other" typed into the field, and result receives the default text
        // instead.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    InputBoxText(QStringLiteral("Name"), QStringLiteral("Line one\nline two"),
                 QStringLiteral("default"), QChar(), result);
    EXPECT_EQ(result, QStringLiteral("default"));
}

TEST(MessageBoxes, ReplacedTextsReachTheButtons)
{
    // The replacements outlive the test, so the keys are mapped back to themselves at the end;
    // otherwise boxes in later tests would show the texts set here.
    RegisterReplacedText(QStringLiteral("&Yes"), QStringLiteral("&Ja"));
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("?"), mtConfirmation, 3));
    EXPECT_EQ(Button(form.get(), "Yes")->text(), QStringLiteral("&Ja"));
    LocalizeDialogTexts(); // no language: the defaults of the keys
    // LocalizeDialogTexts overwrites earlier registrations: "&Ja" is gone, and the key "&Yes" now
    // gives "Yes" without its ampersand.
    EXPECT_EQ(ReplacedText(QStringLiteral("&Yes")), QStringLiteral("Yes"));
    EXPECT_EQ(ReplacedText(QStringLiteral("&Details >>")), QStringLiteral("Details"));
    RegisterReplacedText(QStringLiteral("&Yes"), QStringLiteral("&Yes"));
    RegisterReplacedText(QStringLiteral("&Details >>"), QStringLiteral("&Details >>"));
}

} // namespace
} // namespace harlock
