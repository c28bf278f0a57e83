#pragma once

// The to-do list of a registered database: a child window that shows and edits the entries
// kept with the registration, and the dialog that edits one entry. The window needs no
// connection.

#include "shell/BaseDBDependF.h"
#include "shell/dialogs/DialogF.h"

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QLineEdit;
class QSpinBox;

namespace harlock {

class TBarManager;
class TcxTreeList;
class TcxTreeListNode;
class TOkCancelFrame;
class TToDoItem;

// The registry key of a database's registration ("…\Databases\ItemN").
QString DatabaseRegistrationKey(TMetaDatabase* database);

class TfmToDoItem : public TfmDialog {
    Q_OBJECT
public:
    static constexpr int MaxCategories = 14;

    explicit TfmToDoItem(QWidget* parent = nullptr);
    QString GetStorageSection(int kind) const override { return QStringLiteral("ToDoItem"); }

    void LoadFrom(const TToDoItem* item, bool isNew, const QString& login);
    void StoreTo(TToDoItem* item) const;
    void done(int result) override;

    QComboBox* cbCategory = nullptr;
    QSpinBox* edPriority = nullptr;
    QLineEdit* edUserName = nullptr;
    QPlainTextEdit* frmText = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Edits the entry at index of the database's to-do list; false without a database, with an
// index outside the list or when the user cancelled.
bool EditToDoItem(TMetaDatabase* database, int index, bool isNew);
// How EditToDoItem shows the dialog (exec when not set); a test may drive it.
extern std::function<int(TfmToDoItem* dialog)> ToDoItemRunner;

class TfmToDo : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 22;
    // The database-window number the main window opens the list with.
    static constexpr int32_t DatabaseWindowNumber = 5;

    explicit TfmToDo(QWidget* parent = nullptr);

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void SetDatabase(TMetaDatabase* database) override;
    bool EnsureConnected(TMetaDatabase*) override { return true; }
    bool Compile() override { return true; }
    void UpdateCaption() override;
    void InitHelpContext() override { HelpContext = 22; }

    void FillList();
    void AddItem();
    void EditItem();
    void DeleteItem();
    void DeleteAll();
    // Moves the focused entry one place up (-1) or down (1).
    void MoveItem(int delta);
    // Writes the list under the database's registration when its alias still matches.
    bool WriteList();

    TcxTreeList* tlActions = nullptr;
    TAction* aAddItem = nullptr;
    TAction* aEditItem = nullptr;
    TAction* aDeleteItem = nullptr;
    TAction* aDeleteAll = nullptr;
    TAction* aMoveUp = nullptr;
    TAction* aMoveDown = nullptr;

    // The delete questions (a test may answer them; true: yes).
    std::function<bool(const QString& text)> OnConfirm;

protected:
    void ObjectActionsUpdate() override;
    void FormClose() override;

private:
    bool Confirm(const QString& text);
    void ShowRow(TcxTreeListNode* node, const TToDoItem* item);

    TBarManager* FBars = nullptr;
    QList<TNavBarItem*> FNavItems;
};

void InstallToDoWindow();
void RemoveToDoWindow();

} // namespace harlock
