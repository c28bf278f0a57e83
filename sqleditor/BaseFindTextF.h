#pragma once

#include "shell/TolvBaseF.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;
class QHBoxLayout;
class QTabWidget;

namespace harlock {

class TcxRadioGroup;
class TAction;
struct TSearchInfo;

// A text box that remembers its last entries (at most 8, newest first) while the program runs.
void RememberSearchEntry(QComboBox* box, QStringList& entries, Qt::CaseSensitivity cs);
QComboBox* CreateSearchBox(QWidget* parent, const QString& name, const QStringList& entries);
TcxRadioGroup* CreateSearchRadioGroup(QWidget* parent, const QString& name, const QString& caption,
                                      const QStringList& items);

// What the find and the replace dialogs share over their request: the find text, the
// options, direction, origin and scope, the buttons but OK, and the rules between them.
// Each dialog makes and lays out the controls itself.
class TfmBaseSearchText : public TTolvBaseForm {
    Q_OBJECT
public:
    ~TfmBaseSearchText() override;

    QString GetFindText() const;

    QComboBox* cbFind = nullptr;
    QCheckBox* chDropMarkers = nullptr;
    QCheckBox* chCase = nullptr;
    QCheckBox* chWhole = nullptr;
    QCheckBox* chReg = nullptr;
    TcxRadioGroup* rgDirection = nullptr;
    TcxRadioGroup* rgOrigin = nullptr;
    TcxRadioGroup* rgScope = nullptr;
    QPushButton* buAll = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

    // The shared request the dialog edits.
    TSearchInfo* Info() const { return FInfo; }

protected:
    TfmBaseSearchText(QWidget* parent, TSearchInfo* info);
    // The row of OK (named okName), all (allCaption), Cancel and Help; returns OK.
    QPushButton* CreateButtons(QHBoxLayout* row, const QString& okName, const QString& allCaption);
    // Connects the buttons and the rules once the controls are made.
    void ConnectControls(QPushButton* ok);
    // The shared part of the request to and from the controls.
    void LoadCommonOptions();
    void SaveCommonOptions();
    Qt::CaseSensitivity CaseSensitivity() const;
    // OK and all only with a find text.
    void EnableForFindText(QPushButton* ok);
    virtual void UpdateButtons() = 0;
    virtual void ApplyRegularExpressionRule();
    virtual void ApplyCaseRule();
    void ApplyScopeRule();
    // Closes with the result (1 OK, 8 all) unless the find text is empty.
    virtual void Confirm(int result) = 0;
    void showEvent(QShowEvent* event) override;

private:
    TSearchInfo* FInfo;
};

// The modal find dialog over the shared find request. Results: 1 OK, 8 Show All, 2 Cancel.
class TfmBaseFindText : public TfmBaseSearchText {
    Q_OBJECT
public:
    explicit TfmBaseFindText(QWidget* parent = nullptr, TSearchInfo* info = nullptr);
    ~TfmBaseFindText() override;

    void SetFindText(const QString& text);

    QTabWidget* pcPages = nullptr;
    QPushButton* buNext = nullptr;

    // Closes as a button would (1 OK, 8 Show All); saves first.
    void Confirm(int result) override;
    void UpdateActions();

protected:
    virtual void LoadSearchOptions();
    virtual void SaveSearchOptions();
    void UpdateButtons() override { UpdateActions(); }
};

} // namespace harlock
