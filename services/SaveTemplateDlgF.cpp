/*
 * Asks for a template's file name and comment in one modal form and gives both back to the caller,
 * which does the writing. Execute fills the fields and enters the modal loop. On Save, done turns
 * the typed text into the file to write through TemplateDialogFileName, keeps it in FFileName and
 * closes, or warns and stays open. The filter, extension and folders have to be set before
 * Execute, because Browse and done read them while the form is shown.
 */
#include "services/SaveTemplateDlgF.h"

#include "services/ServiceTemplates.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

// One hook is shared by all dialogs and made on first use; the reference lets a caller assign it.
// While it is empty, done shows a message box instead.
std::function<void(const QString& text)>& TfmSaveTemplateDlg::WarningHook()
{
    static std::function<void(const QString& text)> hook;
    return hook;
}

TfmSaveTemplateDlg::TfmSaveTemplateDlg(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmSaveTemplateDlg"));
    setWindowTitle(QStringLiteral("Save Template Options"));
    FDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    FProduct = QCoreApplication::applicationName();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* grid = new QGridLayout;
    laFileName = Named("laFileName", new QLabel(QStringLiteral("&File name"), this));
    edFileName = Named("edFileName", new QLineEdit(this));
    btBrowse = Named("btBrowse", new QToolButton(this));
    btBrowse->setText(QStringLiteral("..."));
    btBrowse->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    connect(btBrowse, &QToolButton::clicked, this, &TfmSaveTemplateDlg::Browse);
    laFileName->setBuddy(edFileName);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edFileName, 1);
    nameRow->addWidget(btBrowse);
    laComment = Named("laComment", new QLabel(QStringLiteral("&Comment"), this));
    mmComment = Named("mmComment", new QPlainTextEdit(this));
    laComment->setBuddy(mmComment);
    grid->addWidget(laFileName, 0, 0);
    grid->addLayout(nameRow, 1, 0);
    grid->addWidget(laComment, 2, 0);
    grid->addWidget(mmComment, 3, 0);
    grid->setRowStretch(3, 1);
    outer->addLayout(grid, 1);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    frmOkCancel->buOK->setText(QStringLiteral("Save"));
    frmOkCancel->buOK->setDefault(true);
    outer->addWidget(frmOkCancel);
    resize(420, 260);
}

QString TfmSaveTemplateDlg::GetStorageSection(int) const
{
    return QStringLiteral("SaveTemplateOptions");
}

void TfmSaveTemplateDlg::Browse()
{
    // The file dialog asks before an existing file is replaced.
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), edFileName->text(), FFilter);
    // Cancel gives a null string, and the name typed so far then stays.
    if (!chosen.isNull())
        edFileName->setText(chosen);
}

bool TfmSaveTemplateDlg::Execute(QString& fileName, QStringList& comment)
{
    edFileName->setText(fileName);
    mmComment->setPlainText(comment.join(QLatin1Char('\n')));
    // Without this, FileName() would still give the name of an earlier Save after a Cancel.
    FFileName.clear();
    if (exec() != QDialog::Accepted)
        return false;
    fileName = FFileName;
    const QString text = mmComment->toPlainText();
    // Splitting an empty text would give a list with one empty line, so no text becomes an empty
    // list.
    comment = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    return true;
}

// Returning without the base call keeps the dialog open with the entered text. Results other than
// Accepted skip the check, so a bad name cannot block Cancel.
void TfmSaveTemplateDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        QString warning;
        const QString name = TemplateDialogFileName(edFileName->text().trimmed(), FExtension, FDocuments,
                                                    FProduct, &warning);
        if (name.isEmpty()) {
            if (WarningHook())
                WarningHook()(warning);
            else
                WarningMessage(warning);
            edFileName->setFocus();
            return;
        }
        FFileName = name;
    }
    TfmDialog::done(result);
}

} // namespace harlock
