#include "explorer/FavoriteEditorF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

TfmFavoriteEditor::TfmFavoriteEditor(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmFavoriteEditor"));
    setWindowTitle(QStringLiteral("Favorites Editor"));
    HelpContext = 6180;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* grid = new QGridLayout;
    laName = Named("laName", new QLabel(QStringLiteral("&Name"), this));
    edName = Named("edName", new QLineEdit(this));
    laName->setBuddy(edName);
    laStorage = Named("laStorage", new QLabel(QStringLiteral("&Storage"), this));
    cbStorage = Named("cbStorage", new QComboBox(this));
    cbStorage->addItems({QStringLiteral("Registry"), QStringLiteral("Database")});
    laStorage->setBuddy(cbStorage);
    grid->addWidget(laName, 0, 0);
    grid->addWidget(edName, 0, 1);
    grid->addWidget(laStorage, 1, 0);
    grid->addWidget(cbStorage, 1, 1);
    outer->addLayout(grid);
    EditFrame = Named("EditFrame", CreateForm<TEditFrame>(this));
    outer->addWidget(EditFrame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    buttons->addWidget(frmOkCancel);
    outer->addLayout(buttons);
    connect(edName, &QLineEdit::textChanged, this, &TfmFavoriteEditor::NameChanged);
    resize(554, 412);
    NameChanged();
}

void TfmFavoriteEditor::Setup(TMetaDatabase* database, const QString& name, const QString& text,
                              int32_t id)
{
    EditFrame->SetDatabase(database);
    edName->setText(name);
    EditFrame->SetText(text);
    FEditMode = id != -2;
    cbStorage->setCurrentIndex(id > 0 ? 1 : 0);
    NameChanged();
}

int32_t TfmFavoriteEditor::ChosenId() const
{
    return cbStorage->currentIndex() == 1 ? 0 : -1;
}

void TfmFavoriteEditor::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    if (FEditMode)
        if (QWidget* memo = EditFrame->smmEdit())
            memo->setFocus();
}

void TfmFavoriteEditor::NameChanged()
{
    frmOkCancel->buOK->setEnabled(!edName->text().isEmpty());
}

void ShowFavoriteEditorDialog(TMetaDatabase* database, QString& name, QString& text, int32_t& id)
{
    auto dialog = std::unique_ptr<TfmFavoriteEditor>(CreateForm<TfmFavoriteEditor>(QApplication::activeWindow()));
    dialog->Setup(database, name, text, id);
    if (dialog->exec() == QDialog::Accepted) {
        name = dialog->edName->text();
        text = dialog->EditFrame->GetText();
        id = dialog->ChosenId();
    } else {
        name.clear();
    }
}

} // namespace harlock
