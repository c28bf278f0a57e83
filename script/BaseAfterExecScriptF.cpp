/*
 * Shows a list of aliases with a second list for the picked ones and cuts the caller's list down
 * to the picks. ShowRegisterDatabasesDialog fills the dialog, runs it and reads the selected side
 * back; the add and remove callbacks keep OK in step with the selection.
 */
#include "script/BaseAfterExecScriptF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

// When set, it is called in place of Execute and has to leave its answer in the dialog's result,
// since that is what is read afterwards.
std::function<void(TfmBaseAfterExecScript*)> RegisterDatabasesDialogShowHook;

TfmBaseAfterExecScript::TfmBaseAfterExecScript(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmBaseAfterExecScript"));
    setWindowTitle(LocalizeMessage(QStringLiteral("sRegisterDB"), QStringLiteral("Register Database")));
    setProperty("HelpContext", 4130);
    resize(560, 380);
    tsDatabases = AddPage(QStringLiteral("tsDatabases"), QStringLiteral("Databases"), 10);
    auto* box = new QVBoxLayout(tsDatabases);
    laSelect = new QLabel(QStringLiteral("Select databases to register"), tsDatabases);
    laSelect->setObjectName(QStringLiteral("laSelect"));
    box->addWidget(laSelect);
    dlDatabases = new TExtraDualList(tsDatabases, QStringLiteral("dlDatabases"));
    dlDatabases->SetLeftCaption(QStringLiteral("Available databases"));
    dlDatabases->SetRightCaption(QStringLiteral("Selected databases"));
    dlDatabases->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                    QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
    box->addWidget(dlDatabases, 1);
    dlDatabases->AfterItemAdded = [this](TExtraDualList*) { UpdateOkButton(); };
    dlDatabases->AfterItemRemoved = [this](TExtraDualList*) { UpdateOkButton(); };
    // One page: no page tree.
    if (paTree)
        paTree->hide();
    UpdateOkButton();
}

void TfmBaseAfterExecScript::SetAliases(const QStringList& aliases)
{
    dlDatabases->Clear();
    for (const QString& alias : aliases)
        dlDatabases->AddSourceItem(alias, -1, 0);
    UpdateOkButton();
}

QStringList TfmBaseAfterExecScript::SelectedAliases() const
{
    QStringList out;
    TcxTreeList* selected = dlDatabases->SelectedList();
    for (int i = 0; i < selected->Count(); ++i)
        out << selected->Items(i)->Texts(0);
    return out;
}

void TfmBaseAfterExecScript::UpdateOkButton()
{
    // The button frame is tested because this runs from the constructor as well. An empty
    // selection cannot be confirmed with OK.
    if (frmOkCancel && frmOkCancel->buOK)
        frmOkCancel->buOK->setEnabled(dlDatabases->SelectedList()->Count() > 0);
}

void ShowRegisterDatabasesDialog(QStringList& aliases)
{
    TfmBaseAfterExecScript dialog;
    dialog.AfterConstruction();
    dialog.SetAliases(aliases);
    bool accepted;
    if (RegisterDatabasesDialogShowHook) {
        RegisterDatabasesDialogShowHook(&dialog);
        accepted = dialog.result() == QDialog::Accepted;
    } else {
        accepted = dialog.Execute();
    }
    // Cancel empties the list, so a caller needs no separate flag for it.
    if (!accepted) {
        aliases.clear();
        return;
    }
    // The list keeps the aliases moved to the selected side.
    const QStringList chosen = dialog.SelectedAliases();
    // Going backwards keeps the indexes still to be visited valid after a removal. The caller's
    // order stays: A, B, C with C and then A picked gives A, C.
    for (qsizetype i = aliases.size() - 1; i >= 0; --i)
        if (!chosen.contains(aliases.at(i)))
            aliases.removeAt(i);
}

} // namespace harlock
