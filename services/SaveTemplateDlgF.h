#pragma once

// The dialog that saves a service wizard's template: its file name and its comment asked
// together; Cancel writes nothing.

#include "shell/dialogs/DialogF.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace harlock {

class TOkCancelFrame;

class TfmSaveTemplateDlg : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmSaveTemplateDlg(QWidget* parent = nullptr);

    // The position is kept under the tools key, section "SaveTemplateOptions".
    QString GetStorageSection(int kind) const override;

    // The save dialog's file filter and default extension (without the dot).
    void SetFilter(const QString& filter) { FFilter = filter; }
    void SetDefaultExtension(const QString& extension) { FExtension = extension; }
    // Where a bare name goes: <documents>/<product folder>; the user's documents by default.
    void SetDocumentsFolder(const QString& folder) { FDocuments = folder; }
    void SetProductName(const QString& name) { FProduct = name; }

    // Shows the name and the comment; after Save both hold what was entered, the name as
    // the file to write.
    bool Execute(QString& fileName, QStringList& comment);
    // The file a Save writes, valid after Execute returned true.
    QString FileName() const { return FFileName; }

    void done(int result) override;

    QLabel* laFileName = nullptr;
    QLineEdit* edFileName = nullptr;
    QToolButton* btBrowse = nullptr;
    QLabel* laComment = nullptr;
    QPlainTextEdit* mmComment = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

    // The warning of a refused Save ("Empty file name"); tests answer it.
    static std::function<void(const QString& text)>& WarningHook();

private:
    void Browse();

    QString FFilter;
    QString FExtension;
    QString FDocuments;
    QString FProduct;
    QString FFileName;
};

} // namespace harlock
