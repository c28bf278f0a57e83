#pragma once

// The keyboard templates dialog: the editor's expansion templates with their values,
// marker buttons, old- and new-style markers, the case of expansion and the defaults.

#include "shell/BaseF.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TOkCancelFrame;
class TSQLUniMemo;
class TSQLUniSyn;
class TcxRadioGroup;

// The input marker after the highest "<marker n>" of the text.
QString NextInputMarker(const QString& text);

class TfmKeyTemplate : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmKeyTemplate(QWidget* parent = nullptr);
    ~TfmKeyTemplate() override;

    void LoadTemplates();
    void SaveTemplates();

    void AddTemplateClick();
    void EditTemplateClick();
    void DeleteTemplateClick();
    void ResetToDefaultsClick();
    // Inserts a TTemplateMarker or, for the number after the last, the next input marker; the
    // marker buttons are in that order.
    void InsertMarker(int marker);
    void OldStyleClicked();
    // The row of a name; null when none has it.
    QTreeWidgetItem* FindRow(const QString& name) const;

    // The input box, replaceable for tests: true with the entered text.
    std::function<bool(const QString& caption, QString& value)> Input;

    QTreeWidget* tlTemplates = nullptr;
    TSQLUniMemo* smmValue = nullptr;
    QPushButton* buMarkers[6] = {};
    QCheckBox* chOldStyle = nullptr;
    TcxRadioGroup* rgCase = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buEdit = nullptr;
    QPushButton* buDelete = nullptr;
    QPushButton* buReset = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

    // OK saves the templates.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RowChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void StoreEditor(QTreeWidgetItem* row);
    void UpdateActions();

    std::unique_ptr<TSQLUniSyn> FSyn;
    bool FShowing = false;
};

// Loads, shows and on OK saves the templates.
bool ShowKeyTemplates();

void InstallKeyTemplatesDialog();
void RemoveKeyTemplatesDialog();

} // namespace harlock
