#pragma once
// The Modify Variable dialog: one debugger variable's value in the editor of its type, or
// Null.

#include "shell/dialogs/DialogF.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;

namespace harlock {

struct TVarInfo;
class TOkCancelFrame;

class TfmBaseModifyVar : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseModifyVar(QWidget* parent = nullptr);
    virtual void SetVariable(TVarInfo* variable) { FVariable = variable; }
    // Writes the edited value into the variable; false when it does not convert.
    virtual bool StoreValue() = 0;
    void done(int result) override;
    TVarInfo* Variable() const { return FVariable; }

    // The error box of a refused OK; tests answer it.
    static std::function<void(const QString& text)>& ErrorHook();

    QLabel* paVarName = nullptr;
    QWidget* paNumEdit = nullptr;
    QLineEdit* ceNumEdit = nullptr;
    QWidget* paDateTimeEdit = nullptr;
    QDateEdit* deDate = nullptr;
    QTimeEdit* teTime = nullptr;
    QWidget* paStringEdit = nullptr;
    QLineEdit* eStringEdit = nullptr;
    QWidget* paBoolEdit = nullptr;
    QComboBox* BoolEdit = nullptr;
    QCheckBox* chNull = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    TVarInfo* FVariable = nullptr;
};

// The Firebird dialog: dialect 1 dates carry a time of day.
class TfmModifyVar : public TfmBaseModifyVar {
    Q_OBJECT
public:
    using TfmBaseModifyVar::TfmBaseModifyVar;
    void SetDialect(int dialect) { FDialect = dialect; }
    void SetVariable(TVarInfo* variable) override;
    bool StoreValue() override;

private:
    QWidget* EditPanel() const;
    int FDialect = 3;
};

// The dialog (the creator "CreateModifyVariable") for the variable; true on OK.
bool ShowModifyVar(TVarInfo* variable, int dialect);
void InstallModifyVariable();

} // namespace harlock
