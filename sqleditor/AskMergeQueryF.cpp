/*
 * Asks the user how to settle a query that was changed in two copies of the SQL editor.
 * AskMergeQuery creates the modal dialog, has Setup fill it and propose a name, runs it and turns
 * the chosen radio button into an action. Setup has to come before exec, since it stores the names
 * and query lists that done checks on acceptance. AskQueryName is a separate path for a changed
 * name: a message box with a button for either name and one for Cancel.
 */
#include "sqleditor/AskMergeQueryF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int FormWidth = 420;

// FormatTwo fills the placeholders by position, so a translation has to keep the current name
// first and the other copy's name second.
QString NameChangedText()
{
    return LocalizeMessage(QStringLiteral("sNameOfQueryChanged"),
                           QStringLiteral("Name of the query is changed in the current (%s) and "
                                          "in another copy (%s) of SQL Editor."));
}

QString FormatTwo(QString text, const QString& a, const QString& b)
{
    const int first = int(text.indexOf(QStringLiteral("%s")));
    if (first >= 0)
        text.replace(first, 2, a);
    // The search resumes behind the inserted name, so a name that itself contains %s is not taken
    // for the second placeholder. In "(%s) and (%s)" with a = "q%s", the first match is at 1 and
    // the search goes on from 4.
    const int second = int(text.indexOf(QStringLiteral("%s"), first + a.size()));
    if (second >= 0)
        text.replace(second, 2, b);
    return text;
}

} // namespace

TfmAskMergeQuery::TfmAskMergeQuery(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmAskMergeQuery"));
    setWindowTitle(QStringLiteral("Merging a Query"));
    HelpContext = 6190;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    laConflict = Named("laConflict", new QLabel(this));
    outer->addWidget(laConflict);

    paChanges = Named("paChanges", new QWidget(this));
    auto* changes = new QVBoxLayout(paChanges);
    changes->setContentsMargins(0, 4, 0, 4);
    changes->setSpacing(4);
    laSQLChanged =
        Named("laSQLChanged",
              new QLabel(QStringLiteral(
                             "SQL is changed in the current and in another copy of SQL Editor."),
                         paChanges));
    laSQLChanged->setWordWrap(true);
    laNameChanged = Named("laNameChanged", new QLabel(paChanges));
    laNameChanged->setWordWrap(true);
    changes->addWidget(laSQLChanged);
    changes->addWidget(laNameChanged);
    outer->addWidget(paChanges);

    gbAction = Named("gbAction", new QGroupBox(QStringLiteral(" Select the action: "), this));
    auto* actions = new QVBoxLayout(gbAction);
    rbSaveBoth = Named("rbSaveBoth",
                       new QRadioButton(QStringLiteral("Save the both changed queries"), gbAction));
    rbSaveBoth->setChecked(true);
    actions->addWidget(rbSaveBoth);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(20, 0, 0, 0);
    laTabName =
        Named("laTabName", new QLabel(QStringLiteral("Current editor query name"), gbAction));
    edTabName = Named("edTabName", new QLineEdit(gbAction));
    laTabName->setBuddy(edTabName);
    nameRow->addWidget(laTabName);
    nameRow->addWidget(edTabName, 1);
    actions->addLayout(nameRow);
    rbUseCurrent =
        new QRadioButton(QStringLiteral("Use changes in the current copy of SQL Editor"), gbAction);
    rbUseCurrent->setObjectName(QStringLiteral("rbUseCurrent"));
    rbIgnoreCurrent =
        Named("rbIgnoreCurrent",
              new QRadioButton(QStringLiteral("Ignore changes in the current copy of SQL Editor"),
                               gbAction));
    actions->addWidget(rbUseCurrent);
    actions->addWidget(rbIgnoreCurrent);
    outer->addWidget(gbAction);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    buttons->addWidget(frmOkCancel);
    outer->addLayout(buttons);
    // The clicked signal follows the user's choice but not setChecked, so Setup calls ActionClick
    // itself to set the first state.
    for (QRadioButton* rb : {rbSaveBoth, rbUseCurrent, rbIgnoreCurrent})
        connect(rb, &QRadioButton::clicked, this, &TfmAskMergeQuery::ActionClick);
    // With the width fixed, adjustSize in Setup changes just the height, to suit the labels that
    // are shown.
    setFixedWidth(FormWidth);
}

bool TfmAskMergeQuery::NameTaken(const QString& name) const
{
    // A name is taken if either copy of the editor has it. A null list counts as holding no names.
    return (FOwn && FOwn->IndexOfName(name, true) >= 0) ||
           (FOther && FOther->IndexOfName(name, true) >= 0);
}

void TfmAskMergeQuery::Setup(const QString& name, const QString& otherName, bool nameConflict,
                             TEditorQueries* otherQueries, TEditorQueries* ownQueries,
                             bool textConflict)
{
    FName = name;
    FOtherName = otherName;
    FNameConflict = nameConflict;
    FTextConflict = textConflict;
    // The lists are borrowed: done reads them again through NameTaken, so they have to outlive the
    // dialog's run.
    FOwn = ownQueries;
    FOther = otherQueries;
    laConflict->setText(LocalizeMessage(QStringLiteral("sConflictOnMerging"),
                                        QStringLiteral("There is a conflict on merging the query "
                                                       "'%s':"))
                            .replace(QStringLiteral("%s"), name));
    laSQLChanged->setVisible(textConflict);
    laNameChanged->setText(FormatTwo(NameChangedText(), name, otherName));
    laNameChanged->setVisible(nameConflict);
    paChanges->setVisible(textConflict || nameConflict);

    // In a name conflict the current name is proposed as it is. Otherwise a number is appended and
    // counted up until the name is free: for Query with Query_1 taken, the proposal is Query_2.
    QString proposed = name;
    if (!nameConflict) {
        int ownIndex = FOwn ? FOwn->IndexOfName(name, true) : -1;
        const TEditorQuery* own = ownIndex >= 0 ? FOwn->Items(ownIndex) : nullptr;
        IEditorFavorites* favorites = GetEditorFavorites();
        for (int n = 1;; ++n) {
            proposed = name.trimmed() + QLatin1Char('_') + QString::number(n);
            if (NameTaken(proposed))
                continue;
            QString text;
            // If the current query is a favourite, its new name must also be free among the local
            // and database favourites under the same FavPath. Without an own entry or a favourites
            // object, the two lists alone decide.
            if (own && own->IsFavorite() && favorites &&
                (favorites->FindFavorite(FOwn->Database(), proposed, own->FavPath,
                                         kLocalFavoriteImage, &text) ||
                 favorites->FindFavorite(FOwn->Database(), proposed, own->FavPath,
                                         kDatabaseFavoriteImage, &text)))
                continue;
            break;
        }
    }
    edTabName->setText(proposed);
    ActionClick();
    adjustSize();
}

void TfmAskMergeQuery::ActionClick()
{
    laTabName->setEnabled(rbSaveBoth->isChecked());
    edTabName->setEnabled(rbSaveBoth->isChecked());
}

void TfmAskMergeQuery::done(int result)
{
    if (result == QDialog::Accepted) {
        const QString name = edTabName->text().trimmed();
        // Keeping the current name in a name conflict raises no question, even though the own list
        // may hold it. Both sides are trimmed, so added spaces do not make it a different name.
        if (!(FNameConflict && name == FName.trimmed()) && NameTaken(name)) {
            const QString message =
                LocalizeMessage(QStringLiteral("sQueryWithNameExists"),
                                QStringLiteral("A query with name '%s' already exists. Use this "
                                               "name nevertheless?"))
                    .replace(QStringLiteral("%s"), TEditorQueries::StripAccelerators(name));
            // OnConfirmName, when set, answers in place of the message box. A refusal returns
            // before the base done, so the dialog stays open and another name can be entered.
            const bool yes = OnConfirmName ? OnConfirmName(message) : ConfirmOkCancel(message);
            if (!yes)
                return;
        }
    }
    TfmDialog::done(result);
}

TMergeQueryAction AskMergeQuery(const QString& name, const QString& otherName, bool nameConflict,
                                QString& newName, TEditorQueries* otherQueries,
                                TEditorQueries* ownQueries, bool textConflict)
{
    // The caller gets the original name back unless saving both is chosen.
    newName = name;
    auto* dialog = CreateForm<TfmAskMergeQuery>(nullptr);
    dialog->Setup(name, otherName, nameConflict, otherQueries, ownQueries, textConflict);
    const int result = dialog->exec();
    TMergeQueryAction action;
    if (result != QDialog::Accepted)
        action = maCancel;
    else if (dialog->rbSaveBoth->isChecked()) {
        action = maSaveBoth;
        // Trimmed as in done, so the name returned is the one that was checked there.
        newName = dialog->edTabName->text().trimmed();
    } else if (dialog->rbUseCurrent->isChecked())
        action = maUseCurrent;
    else
        action = maIgnoreCurrent;
    // The dialog has no parent to delete it, and its controls are read above, so it is deleted
    // last.
    delete dialog;
    return action;
}

TQueryNameChoice AskQueryName(const QString& ownName, const QString& otherName)
{
    const QString use = LocalizeMessage(QStringLiteral("sUse"), QStringLiteral("Use"));
    const QString message =
        FormatTwo(NameChangedText(), ownName, otherName) + QStringLiteral("\r\n") +
        LocalizeMessage(QStringLiteral("sWhatQueryNameUse"), QStringLiteral("What query name to use?"));
    const int result = ShowButtonsDialog(
        message, mtConfirmation,
        {use + QStringLiteral(" '") + ownName + QLatin1Char('\''),
         use + QStringLiteral(" '") + otherName + QLatin1Char('\''),
         LocalizeMessage(QStringLiteral("sCancel"), QStringLiteral("Cancel"))});
    // Results count from mrFirstCaption in the order of the captions, so the own name must stay
    // first and the other name second. Any other result, such as the Cancel button's, becomes
    // qncCancel.
    if (result == mrFirstCaption)
        return qncOwn;
    if (result == mrFirstCaption + 1)
        return qncOther;
    return qncCancel;
}

} // namespace harlock
