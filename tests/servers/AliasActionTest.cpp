// The question about a taken alias: each button's answer, alone and for several databases.
#include "ServersTestSupport.h"

#include "servers/AliasQuestF.h"

#include <QLineEdit>
#include <QTest>

namespace harlock::test {
namespace {

class AliasAction : public ServersTest {
protected:
    void TearDown() override
    {
        MessageFormShowHook = nullptr;
        AliasActionRunHook = nullptr;
        ServersTest::TearDown();
    }
    // Answers every box with the button captioned answer; an input box first gets text.
    void Answer(const QString& answer, const QString& text = {})
    {
        MessageFormShowHook = [this, answer, text](QWidget* form) {
            Shown << form->windowTitle();
            QTimer::singleShot(0, form, [form, answer, text] {
                if (auto* edit = form->findChild<QLineEdit*>())
                    edit->setText(text);
                for (QPushButton* button : form->findChildren<QPushButton*>())
                    if (button->text().remove(QLatin1Char('&')) == answer) {
                        button->click();
                        return;
                    }
                form->close();
            });
        };
    }
    QStringList Shown;
};

TEST_F(AliasAction, EachButtonGivesItsAnswer)
{
    const struct {
        const char* button;
        bool multiple;
        const char* confirm;
        TAliasConflictAction action;
        int questions;
    } cases[] = {
        {"buReplace", false, "Yes", aaReplace, 0},  {"buReplace", true, "Yes", aaReplaceAll, 1},
        {"buReplace", true, "No", aaReplace, 1},    {"buSkip", false, "Yes", aaSkip, 0},
        {"buSkip", true, "Yes", aaSkipAll, 1},      {"buSkip", true, "No", aaSkip, 1},
        {"buAbort", true, "Yes", aaAbort, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.multiple ? " multiple " : " single ") + c.confirm);
        Shown.clear();
        Answer(QString::fromLatin1(c.confirm));
        AliasActionRunHook = [&c](TfmAliasAction* dialog) {
            EXPECT_TRUE(dialog->laMessage->text().contains(QStringLiteral("Database with alias 'emp' is already registered.")));
            dialog->show();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            return dialog->result();
        };
        QString alias = QStringLiteral("emp");
        EXPECT_EQ(AskAliasAction(alias, c.multiple), c.action);
        EXPECT_EQ(alias, QStringLiteral("emp"));
        EXPECT_EQ(Shown.size(), c.questions);
    }
}

TEST_F(AliasAction, RenameTakesTheNewAliasAndACancelledInputKeepsTheQuestion)
{
    Answer(QStringLiteral("OK"), QStringLiteral("emp2"));
    AliasActionRunHook = [](TfmAliasAction* dialog) {
        dialog->show();
        QTest::mouseClick(dialog->buRename, Qt::LeftButton);
        return dialog->result();
    };
    QString alias = QStringLiteral("emp");
    EXPECT_EQ(AskAliasAction(alias, false), aaRename);
    EXPECT_EQ(alias, QStringLiteral("emp2"));
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Rename")});

    Answer(QStringLiteral("Cancel"));
    bool stayed = false;
    AliasActionRunHook = [&stayed](TfmAliasAction* dialog) {
        dialog->show();
        QTest::mouseClick(dialog->buRename, Qt::LeftButton);
        stayed = dialog->isVisible();
        dialog->reject();
        return dialog->result();
    };
    EXPECT_EQ(AskAliasAction(alias, false), aaAbort);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(alias, QStringLiteral("emp2"));
}

} // namespace
} // namespace harlock::test
