#pragma once

// The key mapping page of the editor options: the editor commands by category, the keys of
// the focused command in the chosen scheme, key capture, chords, named schemes and the
// export of the command list.

#include "shell/dialogs/LocFm.h"
#include "sqleditor/control/KeyMapping.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TKeyMappingFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TKeyMappingFrame(QWidget* parent = nullptr);
    ~TKeyMappingFrame() override;

    // The dialog's copy; set before loading, it receives the result of applying.
    TKeyMapping* ExternalMapping = nullptr;
    TKeyMapping* WorkingMapping() const { return FWorking.get(); }

    void LoadFromMapping();
    // Removes the command rows the server kind does not offer.
    void HideUnavailableCommands();
    void ApplyToMapping();
    // Back to the commands' defaults and the stored schemes.
    void DiscardChanges();
    // Every stored scheme deleted (at once in the store); the default scheme chosen.
    void ResetToDefaults();

    // The scheme edits go to: the edited one, else the chosen one.
    TKeyMappingScheme* SelectedScheme() const;
    TKeyMappingScheme* EditedScheme() const { return FEditedScheme; }
    // A key press in the "Key" field: modifiers and lock keys alone change nothing.
    bool CaptureKey(int qtKey, Qt::KeyboardModifiers modifiers);
    TKeyValue CapturedKey() const { return FCapturedKey; }
    // Focuses the command row of an id; false when none shows it.
    bool FocusCommand(int32_t commandId);

    void NewClick();
    void AddClick();
    void DeleteKeyClick();
    void ClearClick();
    void SaveAsClick();
    void DeleteSchemeClick();
    // Writes the command list with the chosen scheme's keys; false when nothing was written.
    bool ExportToFile(const QString& fileName);
    void ExportClick();

    // The dialogs of the page, replaceable for tests.
    std::function<bool(QString& name)> SchemeNameInput;
    std::function<bool(QString& fileName)> ExportFileChooser;

    QComboBox* cbSchemeName = nullptr;
    QPushButton* buSaveAs = nullptr;
    QPushButton* buDeleteScheme = nullptr;
    QTreeWidget* tlCommands = nullptr;
    QTreeWidget* tlKeys = nullptr;
    QLabel* laKey = nullptr;
    QLineEdit* edKey = nullptr;
    QPushButton* buNew = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buDeleteKey = nullptr;
    QPushButton* buClear = nullptr;
    QPushButton* buExport = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillCommands();
    void FillSchemes();
    void FillKeys();
    void UpdateButtons();
    void UpdateDeleteScheme();
    void SchemeChanged();
    // The scheme that takes the edits; a named scheme is copied into an unnamed one first.
    TKeyMappingScheme* StartEdit();
    int32_t FocusedCommand() const;
    int FocusedBinding() const;
    void ShowKeysExist(const EKeysExists& error);
    QString CommandText(int32_t commandId) const;

    std::unique_ptr<TKeyMapping> FWorking;
    TKeyMappingScheme* FEditedScheme = nullptr;
    QString FPendingName;
    QString FDefaultSchemeName;
    TKeyValue FCapturedKey = 0;
    bool FDontAskDeleteKey = false;
    bool FDontAskClear = false;
    bool FFilling = false;
};

} // namespace harlock
