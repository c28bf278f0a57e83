#pragma once

#include "shell/TolvBaseF.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace harlock {

class TcxRadioGroup;
struct TSearchInfo;

// The modal replace dialog over the shared replace request. Results: 1 OK, 8 Replace All, 2 Cancel.
class TfmBaseReplaceText : public TTolvBaseForm {
    Q_OBJECT
public:
    explicit TfmBaseReplaceText(QWidget* parent = nullptr, TSearchInfo* info = nullptr);
    ~TfmBaseReplaceText() override;

    void SetFindText(const QString& text);
    QString GetFindText() const;
    void SetReplaceText(const QString& text);
    QString GetReplaceText() const;

    QComboBox* cbFind = nullptr;
    QComboBox* cbReplace = nullptr;
    QCheckBox* chCase = nullptr;
    QCheckBox* chWhole = nullptr;
    QCheckBox* chReg = nullptr;
    QCheckBox* chPrompt = nullptr;
    QCheckBox* cbReplaceWithTempl = nullptr;
    QCheckBox* chDropMarkers = nullptr;
    TcxRadioGroup* rgScope = nullptr;
    TcxRadioGroup* rgOrigin = nullptr;
    TcxRadioGroup* rgDirection = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buAll = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

    TSearchInfo* Info() const { return FInfo; }
    void Confirm(int result);
    // OK and Replace All only with a find text.
    virtual void UpdateOKActions();

protected:
    virtual void LoadReplaceOptions();
    virtual void SaveReplaceOptions();
    void showEvent(QShowEvent* event) override;

private:
    void ApplyRegularExpressionRule();
    void ApplyScopeRule();
    void ApplyCaseRule();

    TSearchInfo* FInfo;
};

} // namespace harlock
