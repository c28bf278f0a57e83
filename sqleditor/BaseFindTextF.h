#pragma once

#include "shell/TolvBaseF.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;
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

// The modal find dialog over the shared find request. Results: 1 OK, 8 Show All, 2 Cancel.
class TfmBaseFindText : public TTolvBaseForm {
    Q_OBJECT
public:
    explicit TfmBaseFindText(QWidget* parent = nullptr, TSearchInfo* info = nullptr);
    ~TfmBaseFindText() override;

    void SetFindText(const QString& text);
    QString GetFindText() const;

    QComboBox* cbFind = nullptr;
    QCheckBox* chDropMarkers = nullptr;
    QCheckBox* chCase = nullptr;
    QCheckBox* chWhole = nullptr;
    QCheckBox* chReg = nullptr;
    TcxRadioGroup* rgDirection = nullptr;
    TcxRadioGroup* rgOrigin = nullptr;
    TcxRadioGroup* rgScope = nullptr;
    QTabWidget* pcPages = nullptr;
    QPushButton* buNext = nullptr;
    QPushButton* buAll = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

    // The shared request the dialog edits.
    TSearchInfo* Info() const { return FInfo; }
    // Closes as a button would (1 OK, 8 Show All); saves first.
    void Confirm(int result);
    void UpdateActions();

protected:
    virtual void LoadSearchOptions();
    virtual void SaveSearchOptions();
    void showEvent(QShowEvent* event) override;

private:
    void ApplyRegularExpressionRule();
    void ApplyScopeRule();
    void ApplyCaseRule();

    TSearchInfo* FInfo;
};

} // namespace harlock
