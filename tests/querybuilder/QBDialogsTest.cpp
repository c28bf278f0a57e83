/*
 * Checks the message, confirmation and input boxes in two ways. Layout tests build a form without
 * running it and read the geometry of its children. Behaviour tests run the blocking modal call,
 * so they must arm WhenModal beforehand; its answer then runs inside the dialog's own event loop
 * and has to close the dialog. Children are looked up by object name, such as "Yes", "Edit" or
 * "Prompt". Fonts, layout direction and DialogShowHandler are shared by the whole process, so a
 * test that changes one puts it back.
 */
#include "querybuilder/QBDialogs.h"

#include "tests/support/Eventually.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Runs `answer` on the next modal dialog once it is shown.
void WhenModal(std::function<void(QWidget*)> answer)
{
    // Has no parent and deletes itself after the answer is given. The answer is copied into the
    // lambda, but what it captures by reference must live until the modal call returns.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // Until a dialog is up, a tick does nothing and the next one tries again 10 ms later.
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the answer runs, so that a tick during the answer cannot give it twice.
        // The timer is inside its own signal here, hence deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start(10);
}

// Searches by object name, not by caption: "YesToAll" finds the button that reads "Yes for all".
// The result is null if the form has no such button.
QPushButton* Button(QWidget* form, const char* name)
{
    return form->findChild<QPushButton*>(QLatin1String(name));
}

TEST(QBDialogs, ConfirmDialogAnswersTrueOnlyForYes)
{
    // The keys are sent to the form and not to a button, so Enter has to reach the default button
    // and Escape the cancel button. The close box counts as No.
    const struct {
        const char* what;
        std::function<void(QWidget*)> answer;
        bool expected;
    } cases[] = {
        {"Yes", [](QWidget* f) { Button(f, "Yes")->click(); }, true},
        {"No", [](QWidget* f) { Button(f, "No")->click(); }, false},
        {"Enter", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Return); }, true},
        {"Escape", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Escape); }, false},
        {"close box", [](QWidget* f) { f->close(); }, false},
    };
    for (const auto& c : cases) {
        QString title;
        // Capturing by reference works because ConfirmDialog returns only after this answer has
        // closed the form.
        WhenModal([&](QWidget* form) {
            title = form->windowTitle();
            c.answer(form);
        });
        EXPECT_EQ(ConfirmDialog(QStringLiteral("Delete the link?")), c.expected) << c.what;
        EXPECT_EQ(title, "Question") << c.what;
    }
}

TEST(QBDialogs, MessageDialogButtonsAndLayout)
{
    std::unique_ptr<qbdialogs::TMessageForm> form(CreateQBMessageDialog(
        QStringLiteral("Remove the table?"), mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)));
    QPushButton* yes = Button(form.get(), "Yes");
    QPushButton* no = Button(form.get(), "No");
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->text(), "&Yes");
    EXPECT_EQ(no->text(), "&No");
    EXPECT_EQ(form->DefaultButton(), yes);
    EXPECT_EQ(form->CancelButton(), no);
    EXPECT_LT(yes->x() + yes->width(), no->x());
    EXPECT_EQ(yes->width(), no->width());
    QLabel* image = form->findChild<QLabel*>(QStringLiteral("Image"));
    QLabel* message = form->findChild<QLabel*>(QStringLiteral("Message"));
    ASSERT_TRUE(image && message);
    EXPECT_GT(message->x(), image->x() + 32);
    // y + height - 1 is the last pixel row of the message, so the buttons may start right below it
    // but not overlap it.
    EXPECT_GT(yes->y(), message->y() + message->height() - 1);
    // The button row is centred.
    EXPECT_NEAR(yes->x(), form->width() - (no->x() + no->width()), 1);

    // Every default and cancel pair of the table.
    const struct {
        TMsgDlgButtons buttons;
        // A null name means that the form must have no such button. Abort with Ignore has neither
        // a default nor a cancel button, while a lone OK is both.
        const char* defaultName;
        const char* cancelName;
    } pairs[] = {
        {MsgButton(mbOK) | MsgButton(mbCancel), "OK", "Cancel"},
        {MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel), "Yes", "Cancel"},
        {MsgButton(mbRetry) | MsgButton(mbAbort), "Retry", nullptr},
        {MsgButton(mbOK), "OK", "OK"},
        {MsgButton(mbAbort) | MsgButton(mbIgnore), nullptr, nullptr},
    };
    for (const auto& p : pairs) {
        std::unique_ptr<qbdialogs::TMessageForm> f(CreateQBMessageDialog("x", mtInformation, p.buttons));
        EXPECT_EQ(f->DefaultButton(), p.defaultName ? Button(f.get(), p.defaultName) : nullptr) << p.buttons;
        EXPECT_EQ(f->CancelButton(), p.cancelName ? Button(f.get(), p.cancelName) : nullptr) << p.buttons;
    }
    std::unique_ptr<qbdialogs::TMessageForm> custom(CreateQBMessageDialog("x", mtCustom, MsgButton(mbOK)));
    EXPECT_EQ(custom->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
}

// The first box with a given button fixes that button's width for the whole process. YesToAll is
// therefore used by no other test here; an earlier box with it would already have fixed the width
// in the normal font.
TEST(QBDialogs, ButtonWidthsAreRememberedForTheRun)
{
    const QFont normal = QApplication::font("QMessageBox");
    QFont big = normal;
    big.setPixelSize(40);
    QApplication::setFont(big, "QMessageBox");
    std::unique_ptr<qbdialogs::TMessageForm> first(
        CreateQBMessageDialog("x", mtWarning, MsgButton(mbYesToAll)));
    // Put back before the second box is built, so that the two boxes measure in different fonts
    // and later tests do not inherit the 40 pixel one.
    QApplication::setFont(normal, "QMessageBox");
    std::unique_ptr<qbdialogs::TMessageForm> second(
        CreateQBMessageDialog("x", mtWarning, MsgButton(mbYesToAll)));
    QPushButton* a = Button(first.get(), "YesToAll");
    QPushButton* b = Button(second.get(), "YesToAll");
    ASSERT_TRUE(a && b);
    // The second box measures in a smaller font, yet keeps the first caption width.
    const int own = QFontMetrics(second->font()).horizontalAdvance(QStringLiteral("Yes for all")) + 8;
    EXPECT_GT(b->width(), own);
    EXPECT_EQ(b->width(), QFontMetrics(first->font()).horizontalAdvance(QStringLiteral("Yes for all")) + 8);
}

TEST(QBDialogs, InputQueryCutsAt255AndKeepsTextOnCancel)
{
    QString text = QStringLiteral("old");
    WhenModal([](QWidget* form) {
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("Edit"));
        edit->clear();
        // Of the 300 typed characters the edit takes 255 and drops the last 45.
        QTest::keyClicks(edit, QString(300, u'a'));
        Button(form, "OK")->click();
    });
    EXPECT_TRUE(QBInputQuery(QStringLiteral("Alias"), QStringLiteral("Sub-query alias:"), text));
    EXPECT_EQ(text, QString(255, u'a'));

    // The variable goes in as the initial text and must come back untouched when the box is
    // cancelled, although the edit was changed.
    text = QStringLiteral("kept");
    WhenModal([](QWidget* form) {
        form->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("changed"));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(QBInputQuery(QStringLiteral("Alias"), QStringLiteral("Alias:"), text));
    EXPECT_EQ(text, "kept");
}

TEST(QBDialogs, MultiLinePromptDeepensAndWidensTheInputBox)
{
    std::unique_ptr<QDialog> plain(CreateQBInputDialog("c", "Alias:", "A"));
    // The carriage returns split the prompt into three lines, hence the minimum of three line
    // spacings below.
    std::unique_ptr<QDialog> lines(
        CreateQBInputDialog("c", "The alias of the sub-query\rmust be unique\rwithin the query:", "A"));
    EXPECT_GT(lines->height(), plain->height());
    EXPECT_GE(lines->width(), plain->width());
    auto* prompt = lines->findChild<QLabel*>(QStringLiteral("Prompt"));
    auto* edit = lines->findChild<QLineEdit*>(QStringLiteral("Edit"));
    auto* ok = Button(lines.get(), "OK");
    ASSERT_TRUE(prompt && edit && ok);
    // The wrapped prompt shows all its lines in its bounds.
    EXPECT_LE(prompt->heightForWidth(prompt->width()), prompt->height());
    EXPECT_GE(prompt->height(), 3 * prompt->fontMetrics().lineSpacing());
    EXPECT_GT(edit->y(), prompt->y() + prompt->height() - 1);
    EXPECT_GT(ok->y(), edit->y() + edit->height() - 1);
    EXPECT_LE(ok->y() + ok->height(), lines->height());
    EXPECT_LE(edit->x() + edit->width(), lines->width());
    EXPECT_EQ(edit->maxLength(), 255);

    // The fourth argument, a mask character, switches the edit to password echo.
    std::unique_ptr<QDialog> secret(CreateQBInputDialog("c", "Password:", "", u'*'));
    EXPECT_EQ(secret->findChild<QLineEdit*>(QStringLiteral("Edit"))->echoMode(), QLineEdit::Password);
}

TEST(QBDialogs, DialogShowHandlerSeesEveryDialog)
{
    QStringList shown;
    DialogShowHandler = [&](QWidget* form) { shown << form->windowTitle(); };
    WhenModal([](QWidget* form) { Button(form, "OK")->click(); });
    EXPECT_EQ(QBMessageDlg("x", mtError, MsgButton(mbOK)), mrOk);
    QString text;
    WhenModal([](QWidget* form) { Button(form, "Cancel")->click(); });
    EXPECT_FALSE(QBInputQuery(QStringLiteral("Input"), QStringLiteral("Value:"), text));
    // The handler is global and refers to the local list, so it must be gone before the test
    // returns.
    DialogShowHandler = nullptr;
    EXPECT_EQ(shown, QStringList({"Error", "Input"}));
}

} // namespace

namespace {

TEST(QBDialogs, MessageDialogPositionHelpAndReadingOrder)
{
    // A coordinate of -1 leaves that axis centred: (30, -1) moves the box to x = 30 and keeps the
    // y of the centred form.
    const struct {
        int x;
        int y;
        bool movedX;
        bool movedY;
    } places[] = {{30, 40, true, true}, {30, -1, true, false}, {-1, 40, false, true}, {-1, -1, false, false}};
    for (const auto& place : places) {
        // A twin with the same text and buttons that is never run; its position is the centred one
        // to compare with.
        std::unique_ptr<qbdialogs::TMessageForm> centred(
            CreateQBMessageDialog("x", mtInformation, MsgButton(mbOK) | MsgButton(mbHelp)));
        QPoint at;
        bool helpKeptItOpen = false;
        WhenModal([&](QWidget* form) {
            at = form->pos();
            Button(form, "Help")->click();
            // Help must leave the box open, so the answer still has to press OK to end the modal
            // call.
            helpKeptItOpen = form->isVisible();
            Button(form, "OK")->click();
        });
        EXPECT_EQ(QBMessageDlgPos("x", mtInformation, MsgButton(mbOK) | MsgButton(mbHelp), 7, place.x, place.y),
                  mrOk);
        EXPECT_TRUE(helpKeptItOpen);
        EXPECT_EQ(at.x(), place.movedX ? place.x : centred->x()) << place.x << "," << place.y;
        EXPECT_EQ(at.y(), place.movedY ? place.y : centred->y()) << place.x << "," << place.y;
    }

    QApplication::setLayoutDirection(Qt::RightToLeft);
    std::unique_ptr<qbdialogs::TMessageForm> mirrored(CreateQBMessageDialog("x", mtWarning, MsgButton(mbOK)));
    // The direction only has to be right to left while the first form is built; the second needs
    // the normal one.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    std::unique_ptr<qbdialogs::TMessageForm> plain(CreateQBMessageDialog("x", mtWarning, MsgButton(mbOK)));
    const QRect right = mirrored->findChild<QLabel*>(QStringLiteral("Message"))->geometry();
    const QRect left = plain->findChild<QLabel*>(QStringLiteral("Message"))->geometry();
    // Mirrored within the form: with a width of 300, a label at 60 that is 100 wide would move to
    // 300 - 60 - 100 = 140.
    EXPECT_EQ(right.left(), plain->width() - left.left() - left.width());
}

} // namespace
