#pragma once

// The dialog that gives one input parameter of a procedure box a value, SQL NULL, or
// leaves it undefined. The row changes only on OK.

#include "shell/dialogs/DialogF.h"

#include <functional>

class QCheckBox;
class QLabel;

namespace harlock {

class TOkCancelFrame;
class TQBListItem;

class TfmSQLBuilderProcParam : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmSQLBuilderProcParam(QWidget* parent = nullptr);

    // Loads a row (nothing for none).
    void SetParameter(TQBListItem* row);
    TQBListItem* Item() const { return FItem; }
    QWidget* Editor() const { return FEditor; }
    void done(int result) override;

    // The error box of a refused OK; tests answer it.
    static std::function<void(const QString& text)>& ErrorHook();

    QWidget* paParam = nullptr;
    QLabel* laParamName = nullptr;
    QLabel* laName = nullptr;
    QLabel* laValue = nullptr;
    QCheckBox* cbUndefined = nullptr;
    QCheckBox* cbNull = nullptr;
    TOkCancelFrame* frmButtons = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetEditorValue(const QVariant& value);
    // The editor's value as the row stores it; raises EConvertError for a spin text that
    // is no integer.
    QVariant EditorValue() const;
    void cbUndefinedClick();
    void cbNullClick();
    // A ticked box unticks the other and empties the editor.
    void ExclusiveTick(QCheckBox* clicked, QCheckBox* other);
    void EditPropertiesChange();

    TQBListItem* FItem = nullptr;
    QWidget* FEditor = nullptr;
    bool FUpdating = false;
};

// Shows the dialog modally for the row; true on OK.
bool ShowProcParamDialog(TQBListItem* row);

} // namespace harlock
