#pragma once

#include "sqleditor/BaseFindTextF.h"

namespace harlock {

// The modal replace dialog over the shared replace request. Results: 1 OK, 8 Replace All, 2 Cancel.
class TfmBaseReplaceText : public TfmBaseSearchText {
    Q_OBJECT
public:
    explicit TfmBaseReplaceText(QWidget* parent = nullptr, TSearchInfo* info = nullptr);
    ~TfmBaseReplaceText() override;

    void SetFindText(const QString& text);
    void SetReplaceText(const QString& text);
    QString GetReplaceText() const;

    QComboBox* cbReplace = nullptr;
    QCheckBox* chPrompt = nullptr;
    QCheckBox* cbReplaceWithTempl = nullptr;
    QPushButton* buOK = nullptr;

    void Confirm(int result) override;
    // OK and Replace All only with a find text.
    virtual void UpdateOKActions();

protected:
    virtual void LoadReplaceOptions();
    virtual void SaveReplaceOptions();
    void UpdateButtons() override { UpdateOKActions(); }
    // Templates only with regular expressions.
    void ApplyRegularExpressionRule() override;
    void ApplyCaseRule() override;
};

} // namespace harlock
