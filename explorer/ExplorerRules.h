#pragma once

// What the explorer's commands may do at a node, how they are captioned, which context
// menu a node gets, which selections are kept, and how a node's cell is drawn: functions
// over the node data, so they run without a window.

#include "explorer/ExplorerTree.h"

#include <QColor>
#include <QList>
#include <QString>

class QPalette;

namespace harlock {

struct TcxTreeListCustomDrawInfo;

// The facts every rule reads, taken once from the focused node and the selection.
struct TNodeFacts {
    TcxTreeListNode* Node = nullptr;
    int32_t Kind = 0;
    int32_t Class = 0;
    int32_t Category = -1;
    TExplorerObject* Object = nullptr;
    // The program's own storage objects (report repository, favourites table) and their
    // generators and triggers.
    bool Service = false;
    // A sub-object or detail of such a service object.
    bool ServiceSub = false;
    int SelectionCount = 0;
    bool Multi = false;
    bool FolderInFavorites = false;
    // The object has details for the assistant.
    bool Details = false;
    // The first selected node (the focused one without a selection).
    TcxTreeListNode* FirstSelected = nullptr;
};

TNodeFacts GetNodeFacts(const TExplorerTree& tree, TcxTreeListNode* focused,
                        const QList<TcxTreeListNode*>& selection);

// The service kinds: tables, generators and triggers.
bool IsServiceKind(int32_t kind);
// A node of the program's own storage objects (by its payload's path).
bool IsServiceObjectNode(const TcxTreeListNode* node);

// ---- Action rules
bool CanEditNodeRule(const TNodeFacts& facts);
bool CanRenameNodeRule(const TNodeFacts& facts);
bool CanDropNodeRule(const TNodeFacts& facts);
bool CanNewObjectRule(const TNodeFacts& facts);
bool CanDuplicateNode(const TNodeFacts& facts);
bool CanShowObjectProperties(const TNodeFacts& facts);
bool DeleteObjectEnabled(const TNodeFacts& facts);
// Objects are added into the favourite objects folder and its sub-folders.
bool AddObjectEnabled(const TNodeFacts& facts);
bool DeleteFavoriteEnabled(const TNodeFacts& facts, bool homogeneous);
bool CanExportNodeData(const TNodeFacts& facts);
// The kind the Create button creates at the node (0: a database); windowKind is the
// node kind of the active window's object group for class 10 (-1 without a window).
int32_t CreateButtonKind(const TNodeFacts& facts, int32_t windowKind = -1);
// The Quick Jump sub-menu needs more than one registered database.
inline bool QuickJumpEnabled(int databaseCount) { return databaseCount > 1; }

// ---- Captions
QString RefreshCaption(const TNodeFacts& facts);
QString EditCaption(const TNodeFacts& facts, bool multiEditable);
QString DropCaption(const TNodeFacts& facts, bool confirmDrop);
QString NewObjectCaption(const TNodeFacts& facts);
// The kind and name the per-object captions speak of.
void CaptionKindAndName(const TNodeFacts& facts, int32_t& kind, QString& name);

// ---- Selections
// Folders, favourite queries, scripts and anything else are never mixed.
bool IsMultiSelectionHomogeneous(const QList<TcxTreeListNode*>& selection);
// Whether a selection of two or more nodes may stay selected.
bool KeepMultiSelection(const TExplorerTree& tree, const QList<TcxTreeListNode*>& selection);

// ---- Context menus
enum TExplorerMenu {
    emNone,
    emDBProjects,
    emDatabase,
    emFavoriteQueries,
    emScripts,
    emFavoriteObjects,
    emWindowList,
    emOperations,
    // The assistant list's menu and the Create button's drop-down.
    emAssistant,
    emCreate,
};
TExplorerMenu ContextMenuFor(const TNodeFacts& facts, bool homogeneous, bool projectsTree);

// ---- Drawing
// Bold connected databases and folders with children, "(n)" child counts in pure blue,
// the payload's caption suffix in grey (inverted on selected rows).
void DescribeNodeCell(const TExplorerTree& tree, TcxTreeListCustomDrawInfo& info,
                      const QPalette& palette, bool treeFocused);
// The suffix colour on a selected row: window text turns white, button shadow silver,
// any other colour is inverted.
QColor SelectedSuffixColor(const QColor& color, const QPalette& palette);
// The number shown after a node's caption: children, or connected databases of a host.
int NodeChildCount(const TExplorerTree& tree, TcxTreeListNode* node);

// ---- Assistant
// One row of the assistant list: a copy of a child node's caption and kind, and for a
// database's folders their count ("Unknown" while not loaded).
struct TAssistantRow {
    QString Caption;
    // The second column: a folder's count, a field's type, an index's fields...
    QString Count;
    int32_t Kind = -1;
    // The model item of an object's detail row (its payload is made from it).
    QObject* Item = nullptr;
    bool operator==(const TAssistantRow&) const = default;
};
struct TAssistantContent {
    // The path caption: a database's caption, else the captions from the top joined by "\".
    QString Path;
    // The node kind plus its class times 1000.
    int32_t Tag = 0;
    QStringList Columns;
    QList<TAssistantRow> Rows;
};
// What the assistant shows for a node: the databases of a host, the folders of a database
// with their counts, the children of a folder; objects show their own details (none here).
TAssistantContent FillAssistantContent(const TExplorerTree& tree, TcxTreeListNode* node);

// What a database's information text shows, as the model holds it: nothing is asked of the
// server while it is built (the dialect and the on-disk structure come from connecting).
struct TDatabaseInfoFacts {
    // 1 InterBase, 2 Firebird, 3 Yaffil, else unknown.
    int ServerKind = 0;
    QString ServerVersion;
    bool Connected = false;
    int Dialect = 0;
    int OdsMajor = -1;
    int OdsMinor = -1;
    QString Alias, DatabaseName, Login, Role, Charset, Description;
    // The connection error (empty: none); alone when the server never answered (client
    // library, tunnel or connection check), else after the other lines.
    QString ErrorText;
    bool ErrorAlone = false;
};
// The lines " <label>: <value>", one a line.
QString DatabaseInfoText(const TDatabaseInfoFacts& facts);

// What a host's information text shows; values that are blank read "Unavailable".
struct THostInfoFacts {
    int ServerKind = 0;
    QString ServerVersion, Name;
    bool ServicesAllowed = false;
    QString Implementation, Root;
    // Firebird 2.1 and later keep no separate security database line.
    bool SecurityDatabaseShown = true;
    QString SecurityDatabase, Library;
    int ClientKind = 0;
    QString ClientVersion;
    // A host with a connection error shows its text alone.
    QString ErrorText;
};
QString HostInfoText(const THostInfoFacts& facts);

} // namespace harlock
