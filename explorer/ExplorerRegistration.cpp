// What follows an edited registration in the explorer: the tabs of the database take its
// new alias and host text, its node its new caption (or its new host node), the tabs bound
// to it are filled again; a host's new name carries its node and databases along, with
// every expansion kept.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerTabs.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IFServer.h"
#include "shell/BaseMainF.h"
#include "widgets/treelist/TreeList.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace harlock {

namespace {

QString AliasText(const TMetaDatabase* database)
{
    return QString::fromUtf8(database->GetAlias());
}

// Tabs store this same text as their host and host nodes show it as their caption, so the
// comparisons in FollowHostRename hold only while all of them are formatted alike.
QString HostCaption(const TMetaHost* host)
{
    return FormatHostName(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                          int32_t(host->GetConnectionType()));
}

// Collects in pre-order, the node itself first, so that a parent stands before its children when
// the list is expanded again.
void CollectExpanded(TcxTreeListNode* node, QList<TcxTreeListNode*>& expanded)
{
    if (node->Expanded())
        expanded << node;
    for (int i = 0; i < node->Count(); ++i)
        CollectExpanded(node->Items(i), expanded);
}

// Moves the node below target as its last child; the node and its descendants keep their
// expansion (a move collapses them).
void MoveKeepingExpansion(TcxTreeListNode* node, TcxTreeListNode* target)
{
    QList<TcxTreeListNode*> expanded;
    // The list has to be filled before the move, because afterwards the Expanded flags no longer
    // tell what was open. The collected pointers stay usable since the same node objects are hung
    // below the target.
    CollectExpanded(node, expanded);
    node->MoveTo(target, tlamAddChild);
    for (TcxTreeListNode* item : expanded)
        item->SetExpanded(true);
}

} // namespace

// Two passes let an alias win over a display text wherever the two stand in the list: if the first
// database displays as "X" and the third has the alias "X", the third is returned. Null when
// neither pass matches.
TManagerDatabase* TfmDBExplorer::DatabaseByDisplayName(const QString& name) const
{
    const QList<TManagerDatabase*> databases = RegisteredDatabases();
    for (TManagerDatabase* database : databases)
        if (AliasText(database) == name)
            return database;
    for (TManagerDatabase* database : databases)
        if (GetDatabaseDisplayName(database) == name)
            return database;
    return nullptr;
}

bool TfmDBExplorer::EditDatabaseRegistrationAt(const QString& displayName, const TFoundOption& option)
{
    TManagerDatabase* database = DatabaseByDisplayName(displayName);
    // A negative PageIndex means that no particular option was found, and the dialog then gets a
    // null option.
    return database && EditRegistration(database, option.PageIndex >= 0 ? &option : nullptr);
}

bool TfmDBExplorer::EditRegistration(TManagerDatabase* database, const TFoundOption* option)
{
    if (!database || !HasCreator(creators::kDatabaseRegistrationInfo))
        return false;
    // The dialog saves, tells RegistrationChanged and connects again when its change asks.
    TRegistrationInfoRequest request;
    request.Owner = window();
    request.Database = database;
    request.FoundOption = option;
    return RunCreator(creators::kDatabaseRegistrationInfo, request) == QDialog::Accepted;
}

void TfmDBExplorer::RegistrationChanged(TMetaDatabase* database, const QString& oldAlias,
                                        const QString& oldHostText)
{
    // Only a TManagerDatabase can have a node and tabs to follow; for another database just the
    // actions are refreshed.
    if (auto* managed = qobject_cast<TManagerDatabase*>(database)) {
        UpdateAfterRegistrationChange(managed, oldHostText, oldAlias);
        // The information pane of the focused registration shows its new alias and file.
        if (TcxTreeListNode* node = FTree.FindDatabaseNode(managed); node && node == FMainTree->FocusedNode())
            RefreshSQLAssistant();
    }
    UpdateActions();
}

// The old texts come as parameters because the database already carries the new ones. The order
// matters: tabs take the new alias first, then the node is moved and captioned, and last the tabs
// are filled from the finished tree.
void TfmDBExplorer::UpdateAfterRegistrationChange(TManagerDatabase* database, const QString& oldHostText,
                                                  const QString& oldAlias)
{
    if (!database)
        return;
    const QString alias = AliasText(database);
    const QString hostText = GetDatabaseDisplayName(database);
    TcxTreeListNode* node = FTree.FindDatabaseNode(database);
    // With both texts unchanged only the node's state can differ, so no tab is saved or filled
    // again.
    if (alias == oldAlias && hostText == oldHostText) {
        FTree.UpdateDatabaseNodeState(node, database);
        return;
    }
    UpdateTabsAlias(oldAlias, oldHostText, database);
    // Database nodes are moved between host nodes only while hosts are shown and the host text
    // really changed.
    if (node && hostText != oldHostText && FOptions.ShowHosts) {
        // The node moves with its folders and expansion below the new host's node.
        TcxTreeListNode* oldHost = node->Parent();
        TcxTreeListNode* newHost = FTree.EnsureHostNode(
            QString::fromUtf8(database->GetHost()), QString::fromUtf8(database->GetPort()),
            int32_t(database->DBConnectionType));
        if (newHost && newHost != oldHost) {
            MoveKeepingExpansion(node, newHost);
            newHost->SetExpanded(true);
        }
        // The old host's node goes only when this move left it without databases. TabsNodeDeleting
        // runs before Delete, while the node still exists for the tabs that refer to it.
        if (oldHost && oldHost != newHost && IsEmptyHostNode(oldHost)) {
            TabsNodeDeleting(oldHost);
            oldHost->Delete();
        }
    }
    if (node) {
        FTree.SetupDatabaseNode(node, database);
        // The payload keeps its own copy of the alias, which has to follow the caption.
        if (TExplorerObject* payload = NodePayload(node))
            payload->Name = alias;
    } else {
        RebuildDatabaseNode(database, false);
    }
    // This looks tabs up by the new alias, so it works only after UpdateTabsAlias has written it.
    ReloadTabsOfDatabase(oldHostText, database);
}

void TfmDBExplorer::UpdateTabsAlias(const QString& oldAlias, const QString& oldHostText,
                                    TManagerDatabase* database)
{
    if (!FTabs)
        return;
    const QString hostText = GetDatabaseDisplayName(database);
    bool changed = false;
    for (TTabItem* tab : FTabs->Tabs()) {
        // An empty old alias matches nothing; otherwise each tab without a database would be taken
        // for one of this database.
        if (tab->DBAlias() != oldAlias || oldAlias.isEmpty())
            continue;
        tab->SetDBAlias(AliasText(database));
        // A tab with no host text, or with a different one, keeps what it has.
        if (!tab->DBHost().isEmpty() && tab->DBHost() == oldHostText)
            tab->SetDBHost(hostText);
        changed = true;
    }
    if (changed)
        FTabs->SaveTabs();
}

void TfmDBExplorer::ReloadTabsOfDatabase(const QString& oldHostText, TManagerDatabase* database)
{
    if (!FTabs)
        return;
    const QString alias = AliasText(database);
    const QString hostText = GetDatabaseDisplayName(database);
    const QList<TTabItem*> tabs = FTabs->Tabs();
    for (TTabItem* tab : tabs) {
        // A path of one step with a host text marks a tab standing on the host itself. Such a tab
        // may have no alias, in which case UpdateTabsAlias passed it by and it can still hold the
        // old host text; hence both texts are accepted.
        const bool hostTab = tab->Path.size() == 1 && !tab->DBHost().isEmpty();
        if (tab->DBAlias() == alias ||
            (hostTab && (tab->DBHost() == hostText || tab->DBHost() == oldHostText)))
            FTabs->ActivateTab(tab);
    }
}

bool TfmDBExplorer::EditHostRegistrationAt(const QString& displayName, const TFoundOption& option)
{
    TIFHost* host = nullptr;
    // The full caption is tried on all hosts before the bare name, so hosts that share a name but
    // differ in port are told apart when the caption is given. With the bare name the first such
    // host is taken.
    if (TIFHosts* hosts = TIFServer::RegisteredHosts()) {
        for (int32_t i = 0; i < hosts->Count() && !host; ++i)
            if (HostCaption(hosts->GetItem(i)) == displayName)
                host = hosts->GetItem(i);
        for (int32_t i = 0; i < hosts->Count() && !host; ++i)
            if (QString::fromUtf8(hosts->GetItem(i)->GetName()) == displayName)
                host = hosts->GetItem(i);
    }
    if (!host)
        return false;
    // The host's node and every registration are taken before the dialog changes them.
    TcxTreeListNode* hostNode = FindHostNode(host);
    const QString oldCaption = HostCaption(host);
    struct TBefore {
        QString Alias;
        QString HostText;
    };
    // The display texts of databases can change with their host, so both texts are copied now,
    // keyed by the database, and handed back through the callback below. A database that is not in
    // the table makes the callback return false and is left alone.
    QHash<TManagerDatabase*, TBefore> before;
    for (TManagerDatabase* database : RegisteredDatabases())
        before.insert(database, {AliasText(database), GetDatabaseDisplayName(database)});
    bool reconnect = false;
    if (!ShowHostRegistrationDialogAt(host, reconnect, option))
        return false;
    FollowHostRename(host, hostNode, oldCaption, [&before](TManagerDatabase* database, QString& alias,
                                                         QString& hostText) {
        const auto found = before.constFind(database);
        if (found == before.constEnd())
            return false;
        alias = found->Alias;
        hostText = found->HostText;
        return true;
    });
    // The repository is saved after the tree and tabs have followed the change, and connecting
    // again comes last, when the new registration is in place.
    SaveRepository();
    if (reconnect)
        ConnectHostObject(host);
    UpdateActions();
    return true;
}

// Works in three steps: tabs by caption, the host's node, then each registered database. With an
// unchanged caption the first two are skipped, but the databases are still compared with their old
// texts.
void TfmDBExplorer::FollowHostRename(TIFHost* host, TcxTreeListNode* hostNode, const QString& oldCaption,
                                     const TOldRegistration& oldRegistration)
{
    const QString caption = HostCaption(host);
    // Tabs below the host take its new caption first: they then stay with the moved nodes.
    if (FTabs && caption != oldCaption) {
        bool changed = false;
        for (TTabItem* tab : FTabs->Tabs())
            if (tab->DBHost() == oldCaption) {
                tab->SetDBHost(caption);
                changed = true;
            }
        if (changed)
            FTabs->SaveTabs();
    }
    if (hostNode && caption != oldCaption) {
        // Another node may show the new host already: the databases join it.
        TcxTreeListNode* target = hostNode;
        for (int i = 0; i < FMainTree->Count(); ++i) {
            TcxTreeListNode* top = FMainTree->Items(i);
            if (top != hostNode && IsHostNodeKind(NodeKind(top)) && top->Texts(0) == caption)
                target = top;
        }
        // With no other node of that caption the node stays where it is and takes a new payload,
        // kind, caption and state, so its children need no move.
        if (target == hostNode) {
            const int32_t tunnel = int32_t(host->GetConnectionType());
            ExplorerNode(hostNode)->SetPayload(TExplorerObject::CreateHost(
                QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()), tunnel));
            if (TBaseServer* server = GetBaseServer())
                SetNodeKind(hostNode, server->GetHostNodeKind(tunnel));
            hostNode->SetTexts(0, caption);
            UpdateHostNodeState(hostNode, host);
        } else {
            // Each move takes the first child away, so index 0 is the next one until none is left.
            // As MoveKeepingExpansion appends, the databases keep their order below the target.
            while (hostNode->Count() > 0) {
                MoveKeepingExpansion(hostNode->Items(0), target);
            }
            TabsNodeDeleting(hostNode);
            hostNode->Delete();
        }
    }
    // The nodes already hang below their host here, so UpdateAfterRegistrationChange has no second
    // move to make when EnsureHostNode finds that same host node.
    for (TManagerDatabase* database : RegisteredDatabases()) {
        QString oldAlias;
        QString oldHostText;
        if (oldRegistration(database, oldAlias, oldHostText))
            UpdateAfterRegistrationChange(database, oldHostText, oldAlias);
    }
}

} // namespace harlock
