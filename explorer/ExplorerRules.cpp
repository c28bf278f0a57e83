/*
 * Decides what the explorer's commands may do at a node and builds the captions, menu choice, cell
 * drawing and information texts that go with it. GetNodeFacts gathers the node's kind, class,
 * category, payload and selection into one TNodeFacts; the action, caption and menu rules work
 * from that record and ask the global server object for the rest. The selection checks, the
 * drawing and the assistant content read the tree nodes directly, while the information texts are
 * assembled from plain fact records. Nothing is kept between calls, and a TNodeFacts holds raw
 * node and payload pointers, so it must be taken anew once the focus, the selection or the tree
 * changes.
 */
#include "explorer/ExplorerRules.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QPalette>
#include <QRegularExpression>

#include <algorithm>

namespace harlock {

namespace {

bool In(int32_t value, std::initializer_list<int32_t> list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsObjectClass(int32_t cls)
{
    return cls == ncObject || cls == ncSubObject;
}

// Whether the server knows the name as one of the program's own objects; false without a server or
// with an empty name, so an unnamed node is treated as an ordinary object.
bool ServiceName(const QString& name)
{
    TBaseServer* server = GetBaseServer();
    return server && !name.isEmpty() && server->IsServiceObjectName(name);
}

// Without a server object a node counts as modifiable; only a server can refuse. Rules that must
// not pass in that state test for the server themselves, as CanRenameNodeRule does.
bool ModifyRule(TcxTreeListNode* node)
{
    TIFServer* server = GetIFServer();
    return node && (!server || server->CanModifyNode(ExplorerNode(node)));
}

// Stricter than ModifyRule and CreateInRule: without a server object nothing may be deleted.
bool DeleteRule(TcxTreeListNode* node)
{
    TIFServer* server = GetIFServer();
    return node && server && server->CanDeleteNode(ExplorerNode(node));
}

bool CreateInRule(TcxTreeListNode* node)
{
    TIFServer* server = GetIFServer();
    return node && (!server || server->CanCreateInNode(ExplorerNode(node)));
}

// Fills the first %s or %d, whichever comes first, with the value: "Edit %d Selected Objects" and
// "3" give "Edit 3 Selected Objects". A later placeholder stays as it is, and a text with none
// comes back unchanged, so a translation that lacks the placeholder does no harm.
QString Format(QString text, const QString& value)
{
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("%[sd]")));
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

// Scripts, favourite queries, user folders and the rest.
int SelectionGroup(int32_t kind)
{
    if (kind == nkUserFolder)
        return 0;
    if (kind == nkFavoriteQuery || kind == nkStoredFavoriteQuery)
        return 1;
    if (In(kind, {nkLocalScript, nkSharedScript, nkReadOnlySharedScript}))
        return 2;
    return 3;
}

} // namespace

bool IsServiceKind(int32_t kind)
{
    return kind == nkTable || kind == nkGenerator || kind == nkTrigger;
}

// Reads the payload directly and ignores whether the window list is active, unlike the Service
// fact. A node without a payload is never a service object.
bool IsServiceObjectNode(const TcxTreeListNode* node)
{
    const TExplorerObject* payload = NodePayload(node);
    return payload && IsServiceKind(payload->Kind) && ServiceName(payload->GetPath());
}

// The pointers in the result belong to the tree and its nodes. Both a null focused node and an
// empty selection are accepted; the facts then keep their defaults where there is nothing to read.
TNodeFacts GetNodeFacts(const TExplorerTree& tree, TcxTreeListNode* focused,
                        const QList<TcxTreeListNode*>& selection)
{
    TNodeFacts facts;
    facts.Node = focused;
    facts.Kind = focused ? NodeKind(focused) : 0;
    facts.Class = tree.GetNodeClass(focused);
    facts.Category = tree.GetNodeCategory(focused);
    // A window list row gets no object, so the rules that require one, such as renaming and
    // duplicating, refuse it.
    facts.Object = facts.Class == ncWindowList ? nullptr : NodePayload(focused);
    facts.SelectionCount = int(selection.size());
    facts.Multi = selection.size() > 1;
    facts.FirstSelected = selection.isEmpty() ? focused : selection.first();
    // A node without a payload is judged by its caption instead of its path.
    if (focused && !tree.WindowListActive && IsServiceKind(facts.Kind))
        facts.Service = ServiceName(facts.Object ? facts.Object->GetPath() : focused->Texts(0));
    TBaseServer* server = GetBaseServer();
    // Two things must hold for ServiceSub: the parent is of a service kind and the owner's name is
    // a service name. A ParentKind of -1 means none was recorded and is tested as kind 2.
    if (facts.Object && server &&
        (facts.Class == ncDetail || facts.Class == ncSubObject ||
         (facts.Class == ncObject && server->IsSubObjectKind(facts.Object->Kind))))
        facts.ServiceSub = IsServiceKind(facts.Object->ParentKind == -1 ? 2 : facts.Object->ParentKind) &&
                           ServiceName(facts.Object->GetOwnerCaption());
    // Looked up only for a multiple selection, since CanDropNodeRule reads it only there; a single
    // user folder in the favourites leaves it false and can be dropped.
    if (facts.Multi && facts.Category == nkFavoriteObjects)
        for (TcxTreeListNode* node : selection)
            if (NodeKind(node) == nkUserFolder)
                facts.FolderInFavorites = true;
    if (focused && server) {
        if (facts.Kind == nkTable) {
            TIBAppSettings* settings = GetAppSettings();
            const TIBDBExplorerOptions* options =
                settings ? settings->GetDBExplorerOptions() : nullptr;
            // A table lacks details only when the option is set to tdStatus and the server does
            // not count kind 2 as a detail kind. Missing settings or options count as "not
            // tdStatus", so details are then on.
            facts.Details = !(options && options->GetTableDetails() == TBaseDBExplorerOptions::tdStatus) ||
                            server->IsDetailKind(2);
        } else {
            facts.Details = server->IsDetailKind(facts.Kind);
        }
    }
    return facts;
}

bool CanEditNodeRule(const TNodeFacts& facts)
{
    return IsObjectClass(facts.Class) && !facts.Service && !facts.ServiceSub &&
           ModifyRule(facts.Node);
}

// Renaming needs a payload with a database, because the server is asked about that database and
// the group of the object's kind, not about the kind alone.
bool CanRenameNodeRule(const TNodeFacts& facts)
{
    TIFServer* server = GetIFServer();
    if (!facts.Node || !facts.Object || facts.Service || facts.ServiceSub || !server)
        return false;
    if (!IsObjectClass(facts.Class) || !facts.Object->Database)
        return false;
    return server->IsKindRenamable(facts.Object->Database,
                                   GetObjectKindGroup(facts.Object->Kind)) &&
           ModifyRule(facts.Node);
}

bool CanDropNodeRule(const TNodeFacts& facts)
{
    // For several nodes the class and ServiceSub come from the focused node and the delete
    // permission from the first selected one. A user folder among favourites blocks the whole
    // drop.
    if (facts.Multi)
        return IsObjectClass(facts.Class) && !facts.ServiceSub && !facts.FolderInFavorites &&
               DeleteRule(facts.FirstSelected);
    // A registered database and a favourites folder are accepted before DeleteRule is reached, so
    // these two work without a server object.
    if (facts.Class == ncDatabase && facts.Node && facts.Object && facts.Object->Kind == pkDatabase)
        return true;
    if (facts.Class == ncUserFolder && facts.Category == nkFavoriteObjects)
        return true;
    // The program's own objects may be dropped, never edited.
    return IsObjectClass(facts.Class) && !facts.ServiceSub &&
           (facts.Service || DeleteRule(facts.Node));
}

bool CanNewObjectRule(const TNodeFacts& facts)
{
    // Relies on the numeric order of the node classes: whatever is numbered after ncSubObject
    // cannot take a new object. Inserting or reordering classes changes this rule.
    if (!facts.Node || facts.Class > ncSubObject)
        return false;
    TBaseServer* server = GetBaseServer();
    // A folder qualifies only if its category is something the server can create: an object or
    // group kind, or a user kind. Without a server the test is skipped and CreateInRule accepts
    // the node.
    if ((facts.Class == ncFolder || facts.Class == ncSchemaObject) && server &&
        !server->IsObjectOrGroupKind(facts.Category) && !server->IsUserKind(facts.Category))
        return false;
    // Details and sub-objects of the program's own objects take no new siblings; the owner's name
    // decides, as the node itself carries the sub-object's name.
    if ((facts.Class == ncDetail || facts.Class == ncSubObject) && IsServiceKind(facts.Category) && facts.Object &&
        ServiceName(facts.Object->GetOwnerCaption()))
        return false;
    return CreateInRule(facts.Node);
}

bool CanDuplicateNode(const TNodeFacts& facts)
{
    if (!facts.Node || !facts.Object)
        return false;
    if (!IsObjectClass(facts.Class) && facts.Class != ncProject)
        return false;
    TBaseServer* server = GetBaseServer();
    // The service test is made on the node rather than through facts.Service, which stays false
    // while the window list is active.
    return server && server->IsDatabaseObjectKind(facts.Object->Kind) &&
           !IsServiceObjectNode(facts.Node) && CreateInRule(facts.Node);
}

bool CanShowObjectProperties(const TNodeFacts& facts)
{
    if (!In(facts.Class, {ncNone, ncDatabase, ncObject, ncProject}))
        return false;
    if (facts.Class == ncProject)
        return true;
    TBaseServer* server = GetBaseServer();
    // An object is judged by its payload's kind; hosts and databases, and objects without a
    // payload, by the node's kind.
    const int32_t kind = facts.Class == ncObject && facts.Object
                             ? facts.Object->Kind
                             : facts.Kind;
    return server && server->IsTopLevelKind(kind);
}

bool DeleteObjectEnabled(const TNodeFacts& facts)
{
    return (facts.Category == nkFavoriteObjects || facts.Category == nkFavoriteQuery) &&
           In(facts.Class, {ncObject, ncUserFolder});
}

bool AddObjectEnabled(const TNodeFacts& facts)
{
    return facts.Category == nkFavoriteObjects && In(facts.Class, {ncFolder, ncUserFolder}) && facts.Object &&
           facts.Object->Database;
}

bool DeleteFavoriteEnabled(const TNodeFacts& facts, bool homogeneous)
{
    // In the favourite queries category the homogeneous flag plays no part; it matters only for
    // queries kept among the favourite objects, where other nodes can be selected along with them.
    return facts.Category == nkFavoriteQuery ||
           (facts.Category == nkFavoriteObjects &&
            In(facts.Kind, {nkFavoriteQuery, nkStoredFavoriteQuery}) && homogeneous);
}

bool CanExportNodeData(const TNodeFacts& facts)
{
    TBaseServer* server = GetBaseServer();
    // A count of 0 passes as well: a focused node without a selection can be exported.
    return facts.Node && server && server->CanExportKindData(facts.Kind) &&
           facts.Class == ncObject && facts.SelectionCount <= 1;
}

// Works in stages, each able to override the one before: the node's or window's kind, then
// corrections by class, then the container's item kind or the payload's own kind.
int32_t CreateButtonKind(const TNodeFacts& facts, int32_t windowKind)
{
    int32_t kind = 0;
    if (!facts.Node)
        kind = 0;
    else if (facts.Class == ncWindowList)
        kind = windowKind;
    else
        kind = facts.Kind;
    // Classes numbered below ncFolder, such as hosts and databases, create a database (0); this
    // too depends on the order of the classes.
    if (facts.Node && facts.Class < ncFolder) {
        kind = 0;
    } else if (facts.Class == ncDetail) {
        // The node's kind is used as an image index to find the kind its items have; a negative
        // answer means there is no match.
        const int32_t item = GetObjectKindByImageIndex(kind);
        kind = item >= 0 ? item : 2;
    } else if (kind == nkUserFolder) {
        if (facts.Category == nkFavoriteObjects)
            kind = nkFavoriteObjects;
        else if (facts.Category == nkFavoriteQuery)
            kind = 187;
    }
    TBaseServer* server = GetBaseServer();
    // The kind > 0 test keeps 0 and the -1 of "no window" away from the container lookup. A
    // container with no matching item keeps its own kind.
    if (server && kind > 0 && server->IsContainerKind(kind)) {
        const int32_t item = GetObjectKindByImageIndex(kind);
        if (item >= 0)
            kind = item;
    } else if ((facts.Class == ncObject || facts.Class == ncSubObject) && facts.Object) {
        kind = facts.Object->Kind;
    }
    return kind;
}

// The three fixed cases need no server; other nodes take the plural caption of their category, as
// in "Refresh %s" filled with that plural.
QString RefreshCaption(const TNodeFacts& facts)
{
    const QString format = Loc("sRefreshObj", "Refresh %s");
    if (!facts.Node || facts.Class == ncNone)
        return Loc("sRefresh", "Refresh");
    if (facts.Class == ncDatabase)
        return Format(format, Loc("sDatabase", "Database"));
    if (facts.Class == ncProject)
        return Format(format, Loc("sProject", "Project"));
    TBaseServer* server = GetBaseServer();
    return Format(format, server ? server->GetKindPluralCaption(facts.Category) : QString());
}

// The name is filled in only when the payload itself is described; in the other cases it is left
// empty and the caption speaks of the kind alone. Both outputs are always set, and kind is -1
// without a node.
void CaptionKindAndName(const TNodeFacts& facts, int32_t& kind, QString& name)
{
    TBaseServer* server = GetBaseServer();
    name.clear();
    if (facts.Object && IsObjectClass(facts.Class) && server &&
        (server->IsFolderOrGroupKind(facts.Object->Kind) ||
         server->IsSubObjectKind(facts.Object->Kind) || server->IsUserKind(facts.Object->Kind) ||
         server->IsServerObjectKind(facts.Object->Kind))) {
        kind = facts.Object->Kind;
        name = facts.Object->GetCaption();
        return;
    }
    if (!facts.Node) {
        kind = -1;
    } else if (facts.Class == ncFolder || facts.Class == ncSchemaObject || facts.Class == ncDetail) {
        // A folder's kind is translated to the kind of its items, so the command speaks of what
        // lies in the folder; without a match the folder's own kind stays.
        const int32_t item = GetObjectKindByImageIndex(facts.Kind);
        kind = item >= 0 ? item : facts.Kind;
    } else {
        kind = facts.Kind;
    }
}

QString EditCaption(const TNodeFacts& facts, bool multiEditable)
{
    // With multiEditable false, a multiple selection still gets the caption of the focused node.
    if (facts.Multi && multiEditable)
        return Format(Loc("sEditSelectedObjects", "Edit %d Selected Objects"),
                      QString::number(facts.SelectionCount));
    int32_t kind = -1;
    QString name;
    CaptionKindAndName(facts, kind, name);
    TBaseServer* server = GetBaseServer();
    return server ? server->GetActionCaption(TBaseServer::oaEdit, kind, name) : QString();
}

QString DropCaption(const TNodeFacts& facts, bool confirmDrop)
{
    QString caption;
    if (facts.Multi) {
        caption = Format(Loc("sDropSelectedObjects", "Drop %d Selected Objects"),
                         QString::number(facts.SelectionCount));
    } else {
        int32_t kind = -1;
        QString name;
        CaptionKindAndName(facts, kind, name);
        TBaseServer* server = GetBaseServer();
        caption = server ? server->GetActionCaption(TBaseServer::oaDrop, kind, name) : QString();
    }
    // The dots announce the confirmation question; the check keeps a caption that already ends in
    // them from getting six.
    if (confirmDrop && !caption.endsWith(QLatin1String("...")))
        caption += QStringLiteral("...");
    return caption;
}

QString NewObjectCaption(const TNodeFacts& facts)
{
    int32_t kind = -1;
    QString name;
    CaptionKindAndName(facts, kind, name);
    TBaseServer* server = GetBaseServer();
    return server ? server->GetActionCaption(TBaseServer::oaNew, kind, name) : QString();
}

// Compares groups, not kinds: a local and a shared script match, and so do any two kinds outside
// the folder, query and script groups. Fewer than two nodes count as homogeneous.
bool IsMultiSelectionHomogeneous(const QList<TcxTreeListNode*>& selection)
{
    if (selection.size() < 2)
        return true;
    const int group = SelectionGroup(NodeKind(selection.first()));
    for (TcxTreeListNode* node : selection)
        if (SelectionGroup(NodeKind(node)) != group)
            return false;
    return true;
}

bool KeepMultiSelection(const TExplorerTree& tree, const QList<TcxTreeListNode*>& selection)
{
    if (selection.size() < 2)
        return true;
    // Only siblings may stay selected together. This is checked first because the first node's
    // category and class then stand for the whole selection.
    TcxTreeListNode* parent = selection.first()->Parent();
    for (TcxTreeListNode* node : selection)
        if (node->Parent() != parent)
            return false;
    const int32_t category = tree.GetNodeCategory(selection.first());
    const int32_t cls = tree.GetNodeClass(selection.first());
    // Among favourite objects anything but details may be selected together; elsewhere the first
    // node must be an object or a sub-object.
    if (category == nkFavoriteObjects) {
        if (cls == ncDetail)
            return false;
    } else if (!IsObjectClass(cls)) {
        return false;
    }
    // The class test above saw only the first node, so a folder selected after a query is caught
    // here.
    if (category == nkFavoriteQuery)
        for (TcxTreeListNode* node : selection)
            if (NodeKind(node) == nkUserFolder)
                return false;
    return true;
}

// The order of the tests matters, as the first match wins: a placeholder gets no menu even in the
// projects tree, and in that tree the remaining nodes share one menu.
TExplorerMenu ContextMenuFor(const TNodeFacts& facts, bool homogeneous, bool projectsTree)
{
    if (facts.Class == ncUserFolder && facts.Object && facts.Object->Kind == pkTabPlaceholder)
        return emNone;
    if (projectsTree)
        return emDBProjects;
    // Covers the classes numbered up to ncDatabase, which again depends on the order of the
    // classes.
    if (facts.Class <= ncDatabase)
        return emDatabase;
    if (facts.Category == nkFavoriteQuery ||
        (facts.Category == nkFavoriteObjects &&
         In(facts.Kind, {nkFavoriteQuery, nkStoredFavoriteQuery}) && homogeneous))
        return emFavoriteQueries;
    if ((facts.Class == ncFolder || facts.Class == ncObject) &&
        In(facts.Kind, {nkLocalScriptsFolder, nkLocalScript, nkSharedScriptsFolder,
                        nkSharedScript, nkReadOnlySharedScript}))
        return emScripts;
    // A mixed selection among the favourites ends up here, because the query menu above requires a
    // homogeneous one.
    if (facts.Class == ncUserFolder || (facts.Class == ncFolder && facts.Kind == nkFavoriteObjects) ||
        (facts.Category == nkFavoriteObjects && !homogeneous))
        return emFavoriteObjects;
    if (facts.Class == ncWindowList)
        return emWindowList;
    if (facts.Class == ncDeepNode)
        return emNone;
    return emOperations;
}

QColor SelectedSuffixColor(const QColor& color, const QPalette& palette)
{
    // Window text is tested first, so a palette where it equals the Dark colour gives white. Any
    // third colour is inverted by channel: (10, 20, 30) becomes (245, 235, 225).
    if (color == palette.color(QPalette::WindowText))
        return QColor(Qt::white);
    if (color == palette.color(QPalette::Dark))
        return QColor(0xC0, 0xC0, 0xC0);
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

int NodeChildCount(const TExplorerTree& tree, TcxTreeListNode* node)
{
    // A node that is not loaded counts 0 whatever children it holds, as they do not yet tell the
    // real number.
    if (!node || node->childCount() == 0 || IsNodeUnloaded(node))
        return 0;
    if (tree.GetNodeClass(node) != ncNone)
        return node->childCount();
    // For a host only connected databases count: five registered with two connected give 2.
    int connected = 0;
    for (int i = 0; i < node->childCount(); ++i) {
        TManagerDatabase* database = tree.NodeDatabase(node->Items(i));
        if (database && database->GetConnected() && IsDatabaseNodeKind(NodeKind(node->Items(i))))
            ++connected;
    }
    return connected;
}

// Fills in only what differs from the defaults already in info. The order matters: selection
// colours come first, a placeholder may override them, and the child count is set before the
// caption suffix.
void DescribeNodeCell(const TExplorerTree& tree, TcxTreeListCustomDrawInfo& info,
                      const QPalette& palette, bool treeFocused)
{
    TcxTreeListNode* node = info.Node;
    if (!node)
        return;
    if (info.Selected) {
        info.TextColor = treeFocused ? palette.color(QPalette::HighlightedText)
                                     : palette.color(QPalette::WindowText);
        if (!treeFocused)
            info.Background = palette.color(QPalette::Button);
    }
    const int32_t cls = tree.GetNodeClass(node);
    const TExplorerObject* payload = NodePayload(node);
    // A placeholder keeps the Dark text colour even when selected, and gets no bold, count or
    // suffix.
    if (cls == ncUserFolder && payload && payload->Kind == pkTabPlaceholder) {
        info.TextColor = palette.color(QPalette::Dark);
        return;
    }
    if (cls == ncDatabase) {
        // Bold as the node shows it: the connected kind, or a database that is connected.
        TManagerDatabase* database = tree.NodeDatabase(node);
        if (NodeKind(node) == nkConnectedDatabase || (database && database->GetConnected()))
            info.Font.setBold(true);
    }
    if (In(cls, {ncNone, ncFolder, ncSchemaObject, ncDetail, ncUserFolder}) && node->childCount() > 0) {
        const int count = NodeChildCount(tree, node);
        // Sets bold either way, so a host whose databases are all disconnected, or an unloaded
        // folder, is drawn plain.
        info.Font.setBold(count > 0);
        // An expanded host stays bold but drops the number, while folders show it in both states.
        if (count > 0 && !(cls == ncNone && node->isExpanded())) {
            info.ExtraText = QStringLiteral(" (%1)").arg(count);
            info.ExtraColor = QColor(0, 0, 255);
        }
    }
    // Count and suffix share ExtraText, so a node that already shows its child count does not show
    // the suffix.
    if (payload && payload->Database && payload->Kind != pkDatabase &&
        !payload->CaptionSuffix.isEmpty() && info.ExtraText.isEmpty()) {
        const QColor grey = palette.color(QPalette::Dark);
        info.ExtraText = QLatin1Char(' ') + payload->CaptionSuffix;
        info.ExtraColor = info.Selected ? SelectedSuffixColor(grey, palette) : grey;
    }
}

// Copies captions, kinds and counts out of the nodes, one level deep, so the rows hold no node
// pointers. A null node gives empty content.
TAssistantContent FillAssistantContent(const TExplorerTree& tree, TcxTreeListNode* node)
{
    TAssistantContent content;
    if (!node)
        return content;
    int32_t cls = tree.GetNodeClass(node);
    // A user folder goes on as class 3 from here, both in the tag and in the switch below.
    if (cls == ncUserFolder)
        cls = 3;
    if (cls == ncDatabase) {
        content.Path = node->Texts(0);
    } else {
        QStringList captions;
        // Walks up to the root and prepends each caption, so the topmost comes first: a host
        // "Main" with a folder "Tables" two levels below might read "Main\Sales\Tables".
        for (TcxTreeListNode* up = node; up; up = up->Parent())
            captions.prepend(up->Texts(0));
        content.Path = captions.join(QLatin1Char('\\'));
    }
    // Kind 12 in class 3 gives 3012, so the same kind in different classes has a different tag.
    content.Tag = NodeKind(node) + cls * 1000;
    auto copyChildren = [&](TcxTreeListNode* parent, bool counts) {
        for (int i = 0; i < parent->childCount(); ++i) {
            TcxTreeListNode* child = parent->Items(i);
            TAssistantRow row{child->Texts(0), {}, NodeKind(child)};
            // Counts are filled only for a database's children. An unloaded folder says "Unknown",
            // since its child count would pass for the real number.
            if (counts)
                row.Count = IsNodeUnloaded(child) ? Loc("sUnknown", "Unknown")
                                                  : QString::number(child->childCount());
            content.Rows << row;
        }
    };
    switch (cls) { // the node class of GetNodeClass, not a kind
    case ncNone: {
        content.Columns = {Loc("sDatabases", "Databases")};
        TcxTreeListNode* host = node;
        while (host && tree.GetNodeClass(host) != ncNone)
            host = host->Parent();
        for (int i = 0; host && i < host->childCount(); ++i) {
            TcxTreeListNode* child = host->Items(i);
            // Children of other classes under the host are left out.
            if (tree.GetNodeClass(child) == ncDatabase)
                content.Rows << TAssistantRow{child->Texts(0), {}, NodeKind(child)};
        }
        break;
    }
    case ncDatabase:
        content.Columns = {Loc("sObjects", "Objects"), Loc("sCount", "Count")};
        copyChildren(node, true);
        break;
    case ncFolder:
    case ncSchemaObject:
    case ncDetail:
    case ncProject:
        content.Columns = {node->Texts(0)};
        copyChildren(node, false);
        break;
    default:
        break;
    }
    return content;
}

namespace {

// The prefix ends in a space so that the label can follow directly. For an unknown family the
// database text asks for "Unknown ", while the host text asks for nothing.
QString FamilyPrefix(int kind, bool unknownText)
{
    switch (kind) {
    case 1: return QStringLiteral("Interbase ");
    case 2: return QStringLiteral("Firebird ");
    case 3: return QStringLiteral("Yaffil ");
    default: return unknownText ? Loc("sUnknown", "Unknown") + QLatin1Char(' ') : QString();
    }
}

} // namespace

// Each line starts with a space and ends with one before the break, which gives the text a margin
// on both sides.
QString DatabaseInfoText(const TDatabaseInfoFacts& facts)
{
    if (!facts.ErrorText.isEmpty() && facts.ErrorAlone)
        return facts.ErrorText;
    QStringList lines;
    auto line = [&lines](const QString& label, const QString& value) {
        lines << QLatin1Char(' ') + label + QStringLiteral(": ") + value;
    };
    line(FamilyPrefix(facts.ServerKind, true) + Loc("sServer", "Server"), facts.ServerVersion);
    // Dialect and ODS version appear only while connected; a value not known yet leaves its line
    // with an empty value.
    if (facts.Connected) {
        line(Loc("sDialect", "Dialect"), facts.Dialect > 0 ? QString::number(facts.Dialect) : QString());
        // A negative minor number is shown as 0: major 11 with minor -1 reads "11.0".
        line(Loc("sODS", "ODS Version"), facts.OdsMajor >= 0 ? QStringLiteral("%1.%2").arg(facts.OdsMajor).arg(
                                                                   std::max(0, facts.OdsMinor))
                                                             : QString());
    }
    line(Loc("sAlias", "Alias"), facts.Alias);
    line(Loc("sDBName", "Database Name"), facts.DatabaseName);
    line(Loc("sActiveUser", "Active User"), facts.Login);
    line(Loc("sSQLRole", "SQL Role"), facts.Role);
    // The charset closes the joined lines, and join adds nothing after the last one, so it brings
    // its own trailing space. That is why the description below starts with a bare line break.
    line(Loc("sCharSet", "Charset"), facts.Charset + QLatin1Char(' '));
    QString text = lines.join(QStringLiteral(" \n"));
    if (!facts.Description.isEmpty())
        text += QStringLiteral("\n ") + Loc("sDescription", "Description") + QStringLiteral(": ") + facts.Description +
                QLatin1Char(' ');
    // Reached when ErrorAlone is false: the error then follows the other lines instead of
    // replacing them.
    if (!facts.ErrorText.isEmpty())
        text += QStringLiteral(" \n") + facts.ErrorText;
    return text;
}

QString HostInfoText(const THostInfoFacts& facts)
{
    if (!facts.ErrorText.isEmpty())
        return facts.ErrorText;
    // Trims the value before testing it, so a text of blanks also counts as unavailable.
    auto value = [](const QString& text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? Loc("sUnavailable", "Unavailable") : trimmed;
    };
    QStringList lines;
    auto line = [&](const QString& label, const QString& text) {
        lines << QLatin1Char(' ') + label + QStringLiteral(": ") + value(text);
    };
    line(FamilyPrefix(facts.ServerKind, false) + Loc("sServer", "Server"), facts.ServerVersion);
    line(Loc("sName", "Name"), facts.Name);
    if (facts.ServicesAllowed) {
        line(Loc("sImplementation", "Implementation"), facts.Implementation);
        line(Loc("sLocation", "Root"), facts.Root);
    }
    if (facts.SecurityDatabaseShown)
        line(Loc("sUserDB", "Security Database"), facts.SecurityDatabase);
    line(Loc("sLibrary", "Client Library"), facts.Library);
    // The client line bypasses the value helper because a missing version reads "not defined"
    // here, not "Unavailable". Its family comes from ClientKind, so the client library and the
    // server may be of different families.
    const QString client = facts.ClientVersion.trimmed();
    lines << QLatin1Char(' ') + FamilyPrefix(facts.ClientKind, false) + Loc("sLibraryVersion", "Client") +
                 QStringLiteral(": ") + (client.isEmpty() ? Loc("sUndefined", "not defined") : client);
    return lines.join(QStringLiteral(" \n"));
}

} // namespace harlock
