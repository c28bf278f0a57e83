#pragma once

// The small dialog in which one text replacement of a field is added or edited.

#include "shell/BaseF.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace harlock {

class TfmImportReplacement : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmImportReplacement(QWidget* parent = nullptr);

    // Fills the controls; the caption says "Edit" for a text to find, else "Add".
    void Fill(const QString& textToFind, const QString& replaceWith, bool ignoreCase);
    // OK is enabled exactly while there is a text to find.
    void UpdateOkButton();

    QLineEdit* edTextToFind = nullptr;
    QLineEdit* edReplaceWith = nullptr;
    QCheckBox* chIgnoreCase = nullptr;
    QPushButton* buOk = nullptr;
    QPushButton* buCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the dialog modally; on OK the three values are taken and true answered, else
// nothing changes. onShown runs once the dialog is shown (tests).
bool EditImportReplacement(QString& textToFind, QString& replaceWith, bool& ignoreCase,
                           QWidget* parent = nullptr,
                           const std::function<void(TfmImportReplacement&)>& onShown = {});

} // namespace harlock
