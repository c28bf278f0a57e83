/*
 * Builds the modal dialog for one text replacement and runs it for a caller. EditImportReplacement
 * fills the controls from its arguments, executes the dialog and copies the values back only after
 * OK. In between, each change of the search text goes through UpdateOkButton, so the dialog's OK
 * button cannot be clicked with an empty one.
 */
#include "dataio/import/ImportReplacementF.h"

#include "foundation/locale/LanguageSource.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

TfmImportReplacement::TfmImportReplacement(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmImportReplacement"));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edTextToFind = new QLineEdit(this);
    edTextToFind->setObjectName(QStringLiteral("edTextToFind"));
    edReplaceWith = new QLineEdit(this);
    edReplaceWith->setObjectName(QStringLiteral("edReplaceWith"));
    form->addRow(QStringLiteral("Text to find"), edTextToFind);
    form->addRow(QStringLiteral("Replace with"), edReplaceWith);
    layout->addLayout(form);
    chIgnoreCase = new QCheckBox(QStringLiteral("Ignore case"), this);
    chIgnoreCase->setObjectName(QStringLiteral("chIgnoreCase"));
    layout->addWidget(chIgnoreCase);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buOk = new QPushButton(QStringLiteral("&OK"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    buOk->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buttons->addWidget(buOk);
    buttons->addWidget(buCancel);
    layout->addLayout(buttons);
    connect(buOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged is emitted for typing and for setText alike, so the button also follows changes
    // made in code.
    connect(edTextToFind, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    UpdateOkButton();
    // Gives the dialog its "Add Replacement" caption even if the caller never calls Fill.
    Fill(QString(), QString(), false);
}

void TfmImportReplacement::Fill(const QString& textToFind, const QString& replaceWith,
                                bool ignoreCase)
{
    // An empty search text stands for a new replacement, as OK cannot be clicked without one.
    setWindowTitle(textToFind.isEmpty() ? LocalizeString(QStringLiteral("sAddReplacement"),
                                                         QStringLiteral("Add Replacement"))
                                        : LocalizeString(QStringLiteral("sEditReplacement"),
                                                         QStringLiteral("Edit Replacement")));
    edTextToFind->setText(textToFind);
    edReplaceWith->setText(replaceWith);
    chIgnoreCase->setChecked(ignoreCase);
    // setText emits no textChanged when the text stays the same, so the button is set here in
    // either case.
    UpdateOkButton();
}

void TfmImportReplacement::UpdateOkButton()
{
    // The text is not trimmed, so a single space is a valid text to find.
    buOk->setEnabled(!edTextToFind->text().isEmpty());
}

void TfmImportReplacement::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    // Runs at each showing, so typing starts in the search text whichever control had the focus
    // before.
    edTextToFind->setFocus();
}

bool EditImportReplacement(QString& textToFind, QString& replaceWith, bool& ignoreCase,
                           QWidget* parent,
                           const std::function<void(TfmImportReplacement&)>& onShown)
{
    TfmImportReplacement dialog(parent);
    dialog.Fill(textToFind, replaceWith, ignoreCase);
    // Has to be queued before exec(), which blocks; the zero timer fires once the dialog's event
    // loop runs. With the dialog as context the call is dropped if the dialog is destroyed first,
    // so the captured reference cannot outlive it.
    if (onShown)
        QTimer::singleShot(0, &dialog, [&dialog, onShown] { onShown(dialog); });
    // Up to here the caller's variables have only been read, so a cancelled dialog leaves all
    // three as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    textToFind = dialog.edTextToFind->text();
    replaceWith = dialog.edReplaceWith->text();
    ignoreCase = dialog.chIgnoreCase->isChecked();
    return true;
}

} // namespace harlock
