#pragma once

// The external tools dialogs: the reorderable list of tools and the dialog of one tool.

#include "foundation/util/ShortCuts.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/LocFm.h"
#include "shell/dialogs/DialogF.h"

#include <functional>
#include <optional>

class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;

namespace harlock {

class TExternalTools;
class TOkCancelFrame;
class TcxButtonEdit;
class TcxTreeList;
class TcxTreeListNode;

struct TExternalToolInfo {
    QString Title;
    QString WorkDir;
    QString Params;
    QString Program;
    TShortCut ShortCut = 0;
    bool operator==(const TExternalToolInfo&) const = default;
};

// A one-column list whose rows move with Up/Down (Ctrl+Shift+Up/Down) or by dragging.
class TSingleListFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TSingleListFrame(QWidget* parent = nullptr);

    void MoveItemUp();
    void MoveItemDown();
    void UpdateActions();

    TcxTreeList* tlItems = nullptr;
    QLabel* laInfo = nullptr;
    QPushButton* buUp = nullptr;
    QPushButton* buDown = nullptr;
    QAction* aMoveItemUp = nullptr;
    QAction* aMoveItemDown = nullptr;

private:
    void MoveFocused(int delta);
};

// One tool: title, program, working folder, parameters and hot key.
class TfmAddExtTool : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmAddExtTool(QWidget* parent = nullptr);

    void InitHelpContext() override;
    void SetInfo(const TExternalToolInfo& info);
    // The fields as a tool; a new tool keeps the first 255 characters of its title.
    TExternalToolInfo Info(bool newTool) const;
    // OK only with both a title and a program.
    void UpdateOk();
    // A key pressed in the hot-key box; true when it changed the shortcut.
    bool HotKeyPressed(int qtKey, Qt::KeyboardModifiers modifiers);
    void done(int result) override;

    QLineEdit* edTitle = nullptr;
    TcxButtonEdit* edProgram = nullptr;
    QLineEdit* edWorkDir = nullptr;
    QLineEdit* edParams = nullptr;
    QLineEdit* edShortCut = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
    // The open dialog of the program button, replaceable for tests: true with a chosen name.
    std::function<bool(QString& fileName)> FileChooser;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TShortCut FShortCut = 0;
};

// The new tool entered in the tool dialog; nothing on Cancel.
std::optional<TExternalToolInfo> AddToolDialog();
// The tool edited in the tool dialog; true for OK.
bool EditToolDialog(TExternalToolInfo& info);

// The list of tools.
class TfmExternalTools : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmExternalTools(QWidget* parent = nullptr);

    void InitHelpContext() override;
    void LoadTools(const TExternalTools* tools);
    // The rows in their order replace the tools.
    void StoreTools(TExternalTools* tools) const;
    QList<TExternalToolInfo> Tools() const;

    void AddTool();
    void EditTool();
    void DeleteTool();
    void UpdateActions();

    TSingleListFrame* frmTools = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buEdit = nullptr;
    QPushButton* buDelete = nullptr;
    QAction* aAddTool = nullptr;
    QAction* aEditTool = nullptr;
    QAction* aDeleteTool = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
    // The tool dialogs, replaceable for tests.
    std::function<std::optional<TExternalToolInfo>()> OnAddTool = AddToolDialog;
    std::function<bool(TExternalToolInfo&)> OnEditTool = EditToolDialog;

private:
    TcxTreeListNode* AddRow(const TExternalToolInfo& info);
    void SetRow(TcxTreeListNode* row, const TExternalToolInfo& info);
};

// The list dialog on the settings' tools; the tools take the rows on OK. True for OK.
bool EditExternalTools();

// The "ExternalToolsDialog" creator: the list dialog on the settings' tools, stored on OK.
void InstallExternalToolsDialog();
void RemoveExternalToolsDialog();

} // namespace harlock
