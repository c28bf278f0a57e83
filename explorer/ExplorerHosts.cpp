// The explorer's registered hosts: their nodes and states, connecting a host in a worker,
// disconnecting it with its databases, and its Users folder.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerWork.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace harlock {

namespace {

// Connects and disconnects registered hosts for the explorer and keeps their tree nodes in step. A
// connect logs in on the GUI thread, attaches in a worker, then reads the host's users and fills
// its Users folder; a disconnect closes the host's databases first and the host after them.
// FBusyHosts ties these paths together: a host in it refuses a second connect, refresh or
// disconnect until its worker has ended. FCurrentHost follows the last host connected here and
// moves to another connected one when that host goes. Hosts arrive either as objects or as texts,
// which are matched against the display text built here.
QString HostDisplayText(TMetaHost* host)
{
    return FormatHostName(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                          int32_t(host->GetConnectionType()));
}

// The registered host a text names: its display text, else its name alone.
TIFHost* HostByText(const QString& text)
{
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    if (!hosts)
        return nullptr;
    // Two full passes, so an exact display text anywhere in the list wins over a bare name. Among
    // hosts that share a name, the bare name gives the first registered.
    for (int32_t i = 0; i < hosts->Count(); ++i)
        if (HostDisplayText(hosts->GetItem(i)) == text)
            return hosts->GetItem(i);
    for (int32_t i = 0; i < hosts->Count(); ++i)
        if (QString::fromUtf8(hosts->GetItem(i)->GetName()) == text)
            return hosts->GetItem(i);
    return nullptr;
}

// Items read in a worker belong to its thread; the GUI thread takes them before use.
void MoveItemsToGuiThread(TCollection* collection)
{
    // Qt lets an object be moved only from the thread it lives in, so this has to run in the
    // worker itself. Called on the GUI thread it moves nothing.
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (!gui || !collection)
        return;
    for (int32_t i = 0; i < collection->Count(); ++i)
        if (QObject* item = collection->GetItem(i); item && item->thread() == QThread::currentThread() &&
                                                    item->thread() != gui)
            item->moveToThread(gui);
}

bool IsHostDatabase(TIFDatabase* database, TIFHost* host)
{
    return database && host && FindDatabaseHost(database) == host;
}

} // namespace

// Null until a host connects, and again once the last connected host is disconnected through
// DisconnectHost.
TIFHost* TfmDBExplorer::CurrentHost() const
{
    return FCurrentHost.data();
}

// A host stays busy after a cancelled wait too, until the worker has really ended and the cleanup
// has run.
bool TfmDBExplorer::IsHostBusy(const TMetaHost* host) const
{
    return FBusyHosts.contains(host);
}

TIFHost* TfmDBExplorer::NodeHost(const TcxTreeListNode* node) const
{
    return FindNodeHost(node);
}

// Matches by the name, port and connection type kept in the node's payload, not by pointer, and
// looks at top-level nodes only. A host whose name, port or type differs from its payload is not
// found.
TcxTreeListNode* TfmDBExplorer::FindHostNode(TMetaHost* host) const
{
    if (!host)
        return nullptr;
    for (int i = 0; i < FMainTree->Count(); ++i) {
        TcxTreeListNode* node = FMainTree->Items(i);
        const TExplorerObject* payload = NodePayload(node);
        if (payload && IsHostNodeKind(NodeKind(node)) &&
            payload->Name == QString::fromUtf8(host->GetName()) &&
            payload->CaptionSuffix == QString::fromUtf8(host->GetPort()) &&
            payload->GetParentKindCode() == uint8_t(host->GetConnectionType()))
            return node;
    }
    return nullptr;
}

// The folder and the users in it share the node kind nkUser; the payload kind pkKindFolder tells
// the folder apart.
TcxTreeListNode* TfmDBExplorer::FindHostFolderNode(TMetaHost* host) const
{
    TcxTreeListNode* node = FindHostNode(host);
    if (!node)
        return nullptr;
    for (int i = 0; i < node->Count(); ++i) {
        TcxTreeListNode* child = node->Items(i);
        const TExplorerObject* payload = NodePayload(child);
        if (NodeKind(child) == nkUser && payload && payload->Kind == pkKindFolder)
            return child;
    }
    return nullptr;
}

bool TfmDBExplorer::ConnectHost(const QString& name, const QString& port, int kind)
{
    TIFHost* host = FindRegisteredHost(name, port, kind);
    return host && ConnectHostObject(host);
}

// True means the connect may go on. Another connected SSH host is no conflict if SSH host, port,
// login and password all match. With one open as ann on gate:22, a second as ann with the same
// password passes, while one as bob brings up the question.
bool TfmDBExplorer::CheckSSHConflicts(TIFHost* host)
{
    if (!host || !host->IsSSHConnection())
        return true;
    QList<TIFHost*> conflicts;
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i) {
        TIFHost* other = hosts->GetItem(i);
        if (other == host || !other->GetConnected() || !other->IsSSHConnection())
            continue;
        if (other->GetSSHHost() == host->GetSSHHost() && other->GetSSHPort() == host->GetSSHPort() &&
            other->GetSSHLogin() == host->GetSSHLogin() &&
            other->GetSSHPassword() == host->GetSSHPassword())
            continue;
        conflicts << other;
    }
    if (conflicts.isEmpty())
        return true;
    if (!ExplorerDialogs().AskYesNo(Loc("sPrevSSHActive", "Previous SSH connection is currently active.\r\n"
                                                          "Do you want to drop it?")))
        return false;
    // One answer covers all conflicts. They were gathered beforehand, so the host list is not
    // being walked while hosts are disconnected.
    for (TIFHost* other : conflicts)
        DisconnectHost(HostDisplayText(other));
    return true;
}

// Returns true at once for a connected host and false for a null or busy one. Otherwise the order
// is SSH check, login, attach in the worker, then tree and users back on the GUI thread.
bool TfmDBExplorer::ConnectHostObject(TIFHost* host)
{
    if (!host || FBusyHosts.contains(host))
        return false;
    if (host->GetConnected())
        return true;
    if (!CheckSSHConflicts(host))
        return false;
    {
        // The login prompt and the library warning need the GUI thread.
        TIFHostWarningScope scope(host);
        if (!host->PrepareConnect())
            return false;
    }
    // The cleanup can run after the window or the host is gone, so it holds guarded pointers and
    // tests each before use.
    QPointer<TIFHost> guard(host);
    QPointer<TfmDBExplorer> self(this);
    FBusyHosts.insert(host);
    UpdateActions();
    std::unique_ptr<IExplorerWait> wait = StartExplorerWait(
        this, Loc("sConnectingToHost", "Connecting to %s...").replace(QStringLiteral("%s"),
                                                                      QString::fromUtf8(host->GetName())));
    auto job = std::make_shared<TWorkerJob>();
    // The connector is copied, and the worker captures only the host, so the worker does not read
    // members of the window.
    std::function<void(TIFHost*)> connector = HostConnector;
    auto work = [host, connector]() -> bool {
        if (connector)
            connector(host);
        else
            host->AttachPrepared();
        return host->GetConnected();
    };
    // The attach cannot be stopped: a late one is undone once the worker ends.
    auto cleanup = [self, guard] {
        // The late connection is dropped even when the window no longer exists; only the node and
        // action updates depend on it.
        if (guard && guard->GetConnected()) {
            try {
                guard->Disconnect();
            } catch (const std::exception&) {
            }
        }
        if (self) {
            self->FBusyHosts.remove(guard.data());
            if (guard)
                UpdateHostNodeState(self->FindHostNode(guard), guard);
            self->UpdateActions();
        }
    };
    bool connected = false;
    try {
        // On false the busy mark is left to the cleanup, and nothing here is touched any more.
        if (!RunExplorerWork(this, host, wait, job, work, {}, cleanup))
            return false;
        connected = job->Result && host->GetConnected();
    } catch (const std::exception& error) {
        // The wait closes before the error dialog opens. A half-made connection is undone first,
        // so the node is drawn from the final state.
        wait.reset();
        if (host->GetConnected()) {
            try {
                host->Disconnect();
            } catch (const std::exception&) {
            }
        }
        FBusyHosts.remove(host);
        UpdateHostNodeState(FindHostNode(host), host);
        UpdateActions();
        // An EQuietException ends the connect without a message.
        if (!dynamic_cast<const EQuietException*>(&error))
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
        return false;
    }
    wait.reset();
    // The mark must go before RefreshHostFolders is called, because that method turns a busy host
    // away.
    FBusyHosts.remove(host);
    // Paired with the ReleaseSync in DisconnectHostObject.
    if (connected)
        host->AcquireSync();
    TcxTreeListNode* node = FindHostNode(host);
    UpdateHostNodeState(node, host);
    if (connected) {
        FCurrentHost = host;
        try {
            RefreshHostFolders(host, false);
        } catch (const std::exception& error) {
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
        }
        // The refresh may have waited on a worker meanwhile, so the node is looked up again. A
        // failed refresh is reported but leaves the host connected.
        if ((node = FindHostNode(host))) {
            node->SetExpanded(true);
            SelectNode(node);
        }
    }
    UpdateActions();
    return connected;
}

// Reads the users only when forced or not yet read, then rebuilds the folder's nodes from the
// collection. Without force, a host whose users are already read costs no server call. Embedded,
// unconnected and busy hosts give false.
bool TfmDBExplorer::RefreshHostFolders(TIFHost* host, bool force)
{
    if (!host || !host->GetConnected() || host->IsEmbedded() || FBusyHosts.contains(host))
        return false;
    TIFUsers* users = host->Users();
    if (force || !users->IsRefreshed()) {
        QPointer<TfmDBExplorer> self(this);
        QPointer<TIFHost> guard(host);
        FBusyHosts.insert(host);
        std::unique_ptr<IExplorerWait> wait = StartExplorerWait(
            this, Loc("sRefreshingHost", "Refreshing Host %s").replace(QStringLiteral("%s"),
                                                                       QString::fromUtf8(host->GetName())));
        auto job = std::make_shared<TWorkerJob>();
        auto work = [users]() -> bool {
            try {
                users->Refresh();
            } catch (...) {
                // Users read before the failure are moved as well, since the folder is still built
                // from them on the GUI thread.
                MoveItemsToGuiThread(users);
                throw;
            }
            MoveItemsToGuiThread(users);
            return true;
        };
        auto cleanup = [self, guard] {
            if (self)
                self->FBusyHosts.remove(guard.data());
        };
        bool done = false;
        try {
            // There are three ways out: success clears the busy mark below, an exception clears it
            // in the handler and goes on to the folder, and a cancel leaves it to the cleanup and
            // returns false.
            done = RunExplorerWork(this, host, wait, job, work, {}, cleanup);
        } catch (const std::exception& error) {
            wait.reset();
            FBusyHosts.remove(host);
            // The folder shows what the collection still holds.
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
        }
        if (done)
            FBusyHosts.remove(host);
        if (!done && job->Cancelled)
            return false;
    }
    TcxTreeListNode* hostNode = FindHostNode(host);
    // Without a host node there is nothing to fill, but the users have been read, so this counts
    // as success.
    if (!hostNode)
        return true;
    TcxTreeListNode* folder = FindHostFolderNode(host);
    // Remembered because the folder is emptied and refilled below; a new folder starts collapsed.
    const bool expanded = folder && folder->Expanded();
    if (!folder) {
        TBaseServer* server = GetBaseServer();
        auto payload = TExplorerObject::CreateForNode(nullptr, pkKindFolder, {},
                                                      QString::fromUtf8(host->GetName()));
        folder = AddExplorerNode(FMainTree, hostNode,
                                 server ? server->GetKindPluralCaption(nkUser) : QStringLiteral("Users"),
                                 nkUser, std::move(payload));
    }
    FMainTree->BeginUpdate();
    folder->DeleteChildren();
    for (int32_t i = 0; i < users->Count(); ++i) {
        QObject* user = users->GetItem(i);
        auto payload = TExplorerObject::Create(user);
        // The caption is taken before the call that moves the payload, as the order in which
        // arguments are evaluated is not fixed.
        const QString caption = payload->GetDisplayText();
        AddExplorerNode(FMainTree, folder, caption, nkUser, std::move(payload));
    }
    FMainTree->EndUpdate();
    folder->SetExpanded(expanded);
    return true;
}

// Success is judged by the connection state afterwards, not by whether Disconnect threw. A host
// still connected keeps its sync.
bool TfmDBExplorer::DisconnectHostObject(TIFHost* host)
{
    if (!host)
        return false;
    try {
        host->Disconnect();
    } catch (const std::exception&) {
    }
    if (host->GetConnected())
        return false;
    if (host->SyncUseCount() > 0)
        host->ReleaseSync();
    return true;
}

// True only if each database concerned, and the host if it was connected, was closed. A failure
// does not stop the loop, because DisconnectDatabase stands before "&& all": if the second of
// three fails, the third is still tried and the result is false.
bool TfmDBExplorer::DisconnectHost(const QString& text)
{
    TIFHost* host = HostByText(text);
    if (!host) {
        // Databases grouped under a host that is not registered.
        bool all = true;
        for (TManagerDatabase* database : RegisteredDatabases()) {
            auto* ifDatabase = qobject_cast<TIFDatabase*>(database);
            if (database->GetConnected() && GetDatabaseDisplayName(database) == text &&
                (!ifDatabase || ifDatabase->DisconnectWithHost))
                all = DisconnectDatabase(database) && all;
        }
        return all;
    }
    if (FBusyHosts.contains(host))
        return false;
    bool all = true;
    for (TManagerDatabase* database : RegisteredDatabases()) {
        auto* ifDatabase = qobject_cast<TIFDatabase*>(database);
        // Databases with DisconnectWithHost off stay open when their host goes.
        if (ifDatabase && ifDatabase->GetConnected() && ifDatabase->DisconnectWithHost &&
            IsHostDatabase(ifDatabase, host))
            all = DisconnectDatabase(database) && all;
    }
    // A host that is not connected itself needs no further work, so the databases alone decide the
    // result.
    if (!host->GetConnected())
        return all;
    TcxTreeListNode* node = FindHostNode(host);
    TcxTreeListNode* focused = FMainTree->FocusedNode();
    bool focusBelow = false;
    // Climbs from the focused node to the root. The flag is set only for focus beneath the host,
    // not on the host node itself.
    for (TcxTreeListNode* n = focused; n && node; n = n->Parent())
        focusBelow = focusBelow || (n == node && n != focused);
    // The selection moves up to the host before its Users folder, which may hold the focused node,
    // is deleted.
    if (focusBelow)
        SelectNode(node);
    const bool disconnected = DisconnectHostObject(host);
    if (disconnected) {
        if (FCurrentHost == host) {
            // The first connected host in registration order takes over, or none.
            FCurrentHost = nullptr;
            TIFHosts* hosts = TIFServer::RegisteredHosts();
            for (int32_t i = 0; hosts && i < hosts->Count() && !FCurrentHost; ++i)
                if (hosts->GetItem(i)->GetConnected())
                    FCurrentHost = hosts->GetItem(i);
        }
        if (TcxTreeListNode* folder = FindHostFolderNode(host))
            folder->Delete();
        UpdateHostNodeState(FindHostNode(host), host);
        if (focusBelow)
            SelectNode(FindHostNode(host));
    }
    UpdateActions();
    return all && disconnected;
}

// Creates the host's node if it is missing, refreshes its state and its users, and selects it when
// the flag is set. It does nothing while hosts are hidden or the text names no registered host.
void TfmDBExplorer::RebuildHostNode(const QString& text, bool flag)
{
    if (!FOptions.ShowHosts)
        return;
    TIFHost* host = HostByText(text);
    if (!host)
        return;
    TcxTreeListNode* node = FindHostNode(host);
    if (!node)
        node = FTree.EnsureHostNode(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                                    int32_t(host->GetConnectionType()));
    UpdateHostNodeState(node, host);
    if (host->GetConnected() && !host->IsEmbedded())
        RefreshHostFolders(host, false);
    if (flag)
        SelectNode(FindHostNode(host));
}

} // namespace harlock
