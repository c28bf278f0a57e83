#pragma once

// The explorer's command table: the actions its menus and tool bar show, the nine pop-up
// menus in their order, the rules each menu applies when it opens, and the object commands
// behind the actions (scripts to an SQL editor or the clipboard, object references, the
// connection test, data transfer, opening several objects).

#include "explorer/ExplorerRules.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QToolBar;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TExplorerObject;
class TfmDBExplorer;
class TMetaDatabase;

// Where a script goes: a new SQL editor tab (or its empty text), the clipboard.
enum TScriptTarget { stNone = 0, stSQLEditor = 1, stClipboard = 2 };

// The statement kinds of the script menus, in menu order, with their bar buttons.
struct TScriptStatement {
    int32_t Kind;
    const char* Button;
    const char* Key;
    const char* Caption;
};
const QList<TScriptStatement>& ScriptStatements();

// The text of a statement kind for the object: 0, 1 and 4 to 7 as the server writes them
// (name, SELECT, INSERT, UPDATE, DELETE, EXECUTE), 8 create, 9 alter, 10 drop.
QString GetObjectScript(TExplorerObject* payload, int32_t statementKind);
// "{Table: NAME}" for an object or sub-object node, "{host\file - Kind: NAME}" for any other
// payload with a database, "{}" otherwise.
QString UserItemText(TExplorerObject* payload, int32_t nodeClass);

// Data transfer as the explorer's commands number it, and as the data tools number it.
enum TTransferKind { tkExportData = 0, tkExportAsInsert = 1, tkImportData = 2 };
enum TDataTool { dtExport = 0, dtImport = 1, dtExportAsInsert = 2 };
// The data tool a transfer kind means (-1 for other kinds, which the object's window takes).
int32_t DataToolOfTransfer(int32_t transferKind);
// The creator of a data tool ("" for other codes).
QString DataToolCreatorName(int32_t tool);

class TExplorerCommandTable : public QObject {
    Q_OBJECT
public:
    explicit TExplorerCommandTable(TfmDBExplorer* explorer);

    // An action of the table by its name (the explorer's own actions included).
    QAction* Action(const QString& name) const;
    // The menu built on first use; emAssistant and emCreate included.
    QMenu* Menu(int menu);
    // The two script sub-menus of a menu ("bsiScriptToNewSQLEditor", "bsiScriptToCipboard").
    // Sets enabled states that depend on the focused node (the explorer calls it with its own).
    void UpdateActions();
    // Runs a menu's rules for the focused node, as its pop-up does.
    void PrepareMenu(int menu);

    // ---- Object commands
    // The script's text to the target; nothing for an empty text.
    void SendScript(int target, const QString& text, TMetaDatabase* database);
    void ScriptFocused(int target, int32_t statementKind);
    void CopyUserItem();
    // The Create button and its drop-down: what the node kind creates at the focused node
    // (databases, favourites, scripts and reports by their own commands).
    void CreateKind(int32_t kind);
    void TestConnection();
    void TransferData(int32_t kind);
    // Runs the data tool on the focused table: request "Database", "Name" (the full name),
    // "TableName" and "OwnerName".
    void RunDataTool(int32_t tool);
    // Edit Objects of the assistant's list, by the folder the main tree's focused node lies in:
    // a favourite query edited; scripts (the focused entry, or every selected one) opened in
    // the script window; objects opened all when all are editable, else the focused one.
    void EditObjects(TcxTreeList* list);
    // Drop Objects of the assistant's list: the entries' nodes in the main tree dropped as the
    // tree's own drop does (scripts deleted on disk, a favourite query removed).
    void DropObjects(TcxTreeList* list);
    // The main-tree node an entry of the assistant's list stands for (nullptr when none): a
    // child of the main tree's focused node with its caption and kind, else the node of its
    // object.
    TcxTreeListNode* MainNodeOfEntry(TcxTreeListNode* entry) const;
    // Every selected node is a modifiable object or sub-object (the focused one without a
    // selection); false for no node.
    static bool AllSelectedEditable(TcxTreeList* list);
    // The list Edit Objects and Add Objects work on (the assistant's list when not set).
    std::function<TcxTreeList*()> AssistantList;

private:
    QAction* Ensure(const char* name, const QString& caption, const QKeySequence& shortcut,
                    std::function<void()> run = {});
    void BuildActions();
    void BuildToolBar();
    QMenu* BuildScriptMenu(QMenu* owner, int target);
    void ApplyVisibility(QMenu* menu, const QHash<QAction*, bool>& shown);
    void PrepareOperations(const TNodeFacts& facts);
    void PrepareDatabase(const TNodeFacts& facts);
    void PrepareFavoriteObjects(const TNodeFacts& facts);
    void PrepareFavoriteQueries(const TNodeFacts& facts);
    void PrepareScripts(const TNodeFacts& facts);
    void PrepareProjects(const TNodeFacts& facts);
    void PrepareWindowList(const TNodeFacts& facts);
    void PrepareCreate();
    void PrepareScriptMenus(TExplorerObject* payload);
    TNodeFacts FocusedFacts() const;
    // The action of that name exists and is enabled.
    bool Enabled(const char* name) const;
    TMetaDatabase* ScriptDatabase() const;

    TfmDBExplorer* FExplorer;
    QHash<QString, QAction*> FActions;
    QHash<int, QMenu*> FMenus;
    QList<QMenu*> FScriptMenus;
    // Actions a pop-up hid; they come back when it closes (the tool bar shares them).
    QList<QPointer<QAction>> FHidden;
};

} // namespace harlock
