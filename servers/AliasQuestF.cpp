/*
 * Asks the user what to do when a database alias is already registered and returns the answer as a
 * TAliasConflictAction. Each button ends in Finish, which records the action and accepts the
 * dialog; AskAliasAction then reads Action and, for a rename, NewAlias. When several databases are
 * being registered, Replace and Skip ask a second question that widens the answer to all of them.
 */
#include "servers/AliasQuestF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace harlock {

std::function<int(TfmAliasAction*)> AliasActionRunHook;

TfmAliasAction::TfmAliasAction(const QString& alias, bool multiple, QWidget* parent)
    : QDialog(parent), FMultiple(multiple)
{
    setObjectName(QStringLiteral("fmAliasAction"));
    setWindowTitle(QStringLiteral("Question"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    laMessage =
        Named("laMessage",
              new QLabel(LocalizeString(
                             QStringLiteral("sAliasAlreadyExists"),
                             QStringLiteral("\r\nDatabase with alias '%s' is already "
                                            "registered.\r\nWhat action do you prefer to execute?"))
                             .replace(QStringLiteral("%s"), alias)
                             .trimmed(),
                         this));
    top->addWidget(laMessage, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [this, buttons](const char* name, const QString& text) {
        auto* b = Named(name, new QPushButton(text, this));
        // Push buttons in a QDialog are auto-default unless told otherwise and would take over the
        // default role on focus; switching that off keeps it with Replace.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buReplace = button("buReplace", QStringLiteral("&Replace"));
    buSkip = button("buSkip", QStringLiteral("&Skip"));
    buRename = button("buRename", QStringLiteral("Re&name..."));
    buAbort = button("buAbort", QStringLiteral("&Abort"));
    buReplace->setDefault(true);
    layout->addLayout(buttons);

    connect(buReplace, &QPushButton::clicked, this, [this] {
        // A single database is answered at once. With several, declining the question does not
        // cancel: it replaces this database alone, and the next conflict can be asked about again.
        if (!FMultiple)
            Finish(aaReplace);
        else
            Finish(ConfirmMessage(LocalizeString(QStringLiteral("sReplaceAll"),
                                                 QStringLiteral("Do you wish to replace all such databases?")))
                       ? aaReplaceAll
                       : aaReplace);
    });
    connect(buSkip, &QPushButton::clicked, this, [this] {
        if (!FMultiple)
            Finish(aaSkip);
        else
            Finish(ConfirmMessage(LocalizeString(QStringLiteral("sSkipAll"),
                                                 QStringLiteral("Do you wish to skip all such databases?")))
                       ? aaSkipAll
                       : aaSkip);
    });
    connect(buRename, &QPushButton::clicked, this, [this] {
        QString alias;
        // Cancelling the input leaves the question open, so another button can still be chosen.
        // NewAlias is set before Finish because accepting ends the dialog.
        if (InputQueryText(LocalizeString(QStringLiteral("sRename"), QStringLiteral("Rename")),
                           LocalizeString(QStringLiteral("sInputNewAlias"), QStringLiteral("Input new alias :")),
                           alias)) {
            NewAlias = alias;
            Finish(aaRename);
        }
    });
    connect(buAbort, &QPushButton::clicked, this, [this] { Finish(aaAbort); });
}

// Abort comes through here too, so an accepted dialog does not mean that registration goes on;
// Action decides.
void TfmAliasAction::Finish(TAliasConflictAction action)
{
    Action = action;
    accept();
}

// The alias is both input and output: it fills the message and is overwritten only for aaRename.
TAliasConflictAction AskAliasAction(QString& alias, bool multiple)
{
    TfmAliasAction dialog(alias, multiple, QApplication::activeWindow());
    // The hook's result is treated like that of exec(), so a hook has to return Accepted for the
    // chosen action to count.
    const int result = AliasActionRunHook ? AliasActionRunHook(&dialog) : dialog.exec();
    // Closing the dialog with Escape or the window button counts as Abort.
    if (result != QDialog::Accepted)
        return aaAbort;
    if (dialog.Action == aaRename)
        alias = dialog.NewAlias;
    return dialog.Action;
}

} // namespace harlock
