#pragma once

// The language entry dialog: a display name and the language file that holds its texts.

#include "shell/dialogs/DialogF.h"

#include <functional>

class QLineEdit;

namespace harlock {

class TAppLanguage;
class TOkCancelFrame;
class TcxButtonEdit;

class TfmAddLang : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmAddLang(QWidget* parent = nullptr);

    void InitHelpContext() override;
    // The folder the file chooser opens in.
    void SetFolder(const QString& folder) { FFolder = folder; }
    QString Folder() const { return FFolder; }
    // OK only while both fields hold more than blanks.
    void UpdateOk();
    // Leaving the file field: an existing file names an empty name field.
    void FileFieldLeft();

    QLineEdit* edLangName = nullptr;
    TcxButtonEdit* edLangFile = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
    // The open dialog of the file button, replaceable for tests: true with a chosen name.
    std::function<bool(QString& fileName)> FileChooser;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FFolder;
};

// The language's name and file cleared, then entered in the dialog; true for OK.
bool AddLanguage(TAppLanguage* language, const QString& folder);
// The language's name and file edited in the dialog; true for OK.
bool EditLanguage(TAppLanguage* language, const QString& folder);
// The "LanguageName" of a language file's general settings; empty when it cannot be read.
QString LanguageNameOfFile(const QString& fileName);

} // namespace harlock
