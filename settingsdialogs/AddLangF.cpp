/*
 * Runs the dialog in which a language gets its display name and file. AddLanguage and EditLanguage
 * prepare the title and the entry, then share RunLanguageDialog, which copies the entry into the
 * fields and back again only after OK. Choosing or leaving a file can fill an empty name from the
 * file's own settings.
 */
#include "settingsdialogs/AddLangF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

// The fields are written back only on acceptance, so cancelling leaves the entry as it was passed
// in; for AddLanguage that means already cleared. The folder given here replaces the default one
// from the constructor.
bool RunLanguageDialog(TfmAddLang* dialog, TAppLanguage* language, const QString& folder)
{
    dialog->edLangName->setText(QString::fromUtf8(language->Name));
    dialog->edLangFile->setText(QString::fromUtf8(language->FileName));
    dialog->SetFolder(folder);
    // Called outright because setText sends no textChanged when the text stays the same, as with a
    // new, empty entry.
    dialog->UpdateOk();
    dialog->edLangName->setFocus();
    if (dialog->exec() != QDialog::Accepted)
        return false;
    language->Name = dialog->edLangName->text().toUtf8();
    language->FileName = dialog->edLangFile->text().toUtf8();
    return true;
}

} // namespace

TfmAddLang::TfmAddLang(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmAddLang"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edLangName = Named("edLangName", new QLineEdit(this));
    edLangFile = new TcxButtonEdit(this, QStringLiteral("edLangFile"));
    edLangFile->AddButton(style()->standardIcon(QStyle::SP_DialogOpenButton), Loc("sBrowse", "Browse"));
    form->addRow(Loc("sLanguageName", "Language Name"), edLangName);
    form->addRow(Loc("sLanguageFile", "Language File"), edLangFile);
    outer->addLayout(form);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    outer->addWidget(frmOkCancel);
    if (TIBAppSettings* settings = GetAppSettings())
        FFolder = QString::fromUtf8(settings->GetLocalization()->GetDefaultDir());
    // Starts at the current file if there is one, otherwise in the folder. A cancelled chooser
    // returns false and leaves the name alone.
    FileChooser = [this](QString& fileName) {
        const QString start = fileName.isEmpty() ? FFolder : fileName;
        const QString chosen = QFileDialog::getOpenFileName(this, Loc("sBrowse", "Browse"), start,
                                                            Loc("sLanguageFilesFilter", "Language files (*.lng);;All files (*)"));
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    };
    edLangFile->OnButtonClick = [this](TcxButtonEdit* edit, int) {
        QString name = edit->text();
        if (FileChooser && FileChooser(name)) {
            edit->setText(name);
            // Setting the text moves no focus, so the step that normally follows leaving the field
            // is run by hand.
            FileFieldLeft();
        }
    };
    connect(edLangName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(edLangFile, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    edLangFile->installEventFilter(this);
    resize(420, 120);
    UpdateOk();
}

void TfmAddLang::InitHelpContext()
{
    // The base call goes first so that the value set here is the one that stands.
    TfmDialog::InitHelpContext();
    HelpContext = 19;
}

void TfmAddLang::UpdateOk()
{
    if (frmOkCancel && frmOkCancel->buOK)
        frmOkCancel->buOK->setEnabled(!edLangName->text().trimmed().isEmpty() &&
                                      !edLangFile->text().trimmed().isEmpty());
}

// A name already typed is never overwritten, and a file that does not exist is ignored. If the
// file has no language name, the field simply stays empty.
void TfmAddLang::FileFieldLeft()
{
    const QString file = edLangFile->text().trimmed();
    if (file.isEmpty() || !edLangName->text().trimmed().isEmpty() || !QFileInfo::exists(file))
        return;
    edLangName->setText(LanguageNameOfFile(file));
}

bool TfmAddLang::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edLangFile && event->type() == QEvent::FocusOut)
        FileFieldLeft();
    // The event is only observed; passing it on lets the edit handle its own loss of focus.
    return TfmDialog::eventFilter(watched, event);
}

QString LanguageNameOfFile(const QString& fileName)
{
    try {
        // An exception while reading counts as a file without a name.
        TQLocalIniFile ini(fileName);
        return ini.ReadString(QStringLiteral("General Settings"), QStringLiteral("LanguageName"), QString());
    } catch (const std::exception&) {
        return {};
    }
}

bool AddLanguage(TAppLanguage* language, const QString& folder)
{
    if (!language)
        return false;
    std::unique_ptr<TfmAddLang> dialog(CreateForm<TfmAddLang>());
    dialog->setWindowTitle(Loc("sAddLanguage", "Add Language"));
    language->Name.clear();
    language->FileName.clear();
    return RunLanguageDialog(dialog.get(), language, folder);
}

bool EditLanguage(TAppLanguage* language, const QString& folder)
{
    if (!language)
        return false;
    std::unique_ptr<TfmAddLang> dialog(CreateForm<TfmAddLang>());
    // The title uses the name before editing, so an entry named German shows "Edit 'German'
    // Language".
    dialog->setWindowTitle(
        Loc("sEditLanguage", "Edit '%s' Language").replace(QStringLiteral("%s"), QString::fromUtf8(language->Name)));
    return RunLanguageDialog(dialog.get(), language, folder);
}

} // namespace harlock
