// What other windows ask of the explorer: the focused node and its database, reloading a
// kind everywhere, finding an object's node, and repainting.

#include "explorer/DBExplorerF.h"

#include "explorer/ExplorerTabs.h"
#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/RefreshableCollection.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHash>

namespace harlock {

namespace {

// The waits shown over each owner, the newest last.
QHash<const QWidget*, QList<IExplorerWait*>>& ShownWaits()
{
    // Waits register and remove themselves through TTrackedWait; the list holds plain pointers and
    // owns nothing.
    static QHash<const QWidget*, QList<IExplorerWait*>> waits;
    return waits;
}

// Stands for a wait while it is the owner's; Cancel reaches the holder's handler.
class TTrackedWait : public IExplorerWait {
public:
    TTrackedWait(const QWidget* owner, std::unique_ptr<IExplorerWait> inner)
        : FOwner(owner), FInner(std::move(inner))
    {
        // OnCancel is looked up when the user cancels, not now, so the holder can set or change
        // its handler after the wait is shown.
        FInner->OnCancel = [this] {
            if (OnCancel)
                OnCancel();
        };
        ShownWaits()[FOwner] << this;
    }
    // Removes itself wherever it stands in the list, so waits over one owner may end in any order.
    // The owner's entry goes with its last wait.
    ~TTrackedWait() override
    {
        QList<IExplorerWait*>& list = ShownWaits()[FOwner];
        list.removeAll(this);
        if (list.isEmpty())
            ShownWaits().remove(FOwner);
        // FInner is destroyed after this body, so its handler, which captures this object, is cut
        // off first.
        FInner->OnCancel = nullptr;
    }
    void SetText(const QString& text) override { FInner->SetText(text); }

private:
    const QWidget* FOwner;
    std::unique_ptr<IExplorerWait> FInner;
};

} // namespace

// Takes ownership of wait, which must not be null because the wrapper uses it at once. The wait
// stays current for owner until the returned object is destroyed.
std::unique_ptr<IExplorerWait> TrackExplorerWait(QWidget* owner, std::unique_ptr<IExplorerWait> wait)
{
    return std::make_unique<TTrackedWait>(owner, std::move(wait));
}

IExplorerWait* CurrentExplorerWait(const QWidget* owner)
{
    // value() does not add an entry for an owner without waits, as operator[] would. With nested
    // waits the newest wins, and the outer one is current again when it ends.
    const QList<IExplorerWait*> list = ShownWaits().value(owner);
    return list.isEmpty() ? nullptr : list.last();
}

// A negative count means the number is unknown: "Loading Tables..." against "Loading Tables...
// (12)". Without a wait over the explorer the text is dropped.
void TfmDBExplorer::ShowLoadingMessage(const QString& text, int count)
{
    IExplorerWait* wait = CurrentExplorerWait(this);
    if (!wait)
        return;
    wait->SetText(count < 0 ? LocalizeFormat(QStringLiteral("sLoadingFmt"), QStringLiteral("Loading %s..."), {text})
                            : LocalizeFormat(QStringLiteral("sLoadingObject"), QStringLiteral("Loading %s... (%d)"),
                                             {text, count}));
}

TcxTreeListNode* TfmDBExplorer::GetFocusedNode() const
{
    auto* tree = qobject_cast<TcxTreeList*>(GetActiveTree());
    return tree ? tree->FocusedNode() : nullptr;
}

TExplorerObject* TfmDBExplorer::GetFocusedExplorerObject() const
{
    return NodePayload(GetFocusedNode());
}

TManagerDatabase* TfmDBExplorer::GetFocusedObjectDatabase() const
{
    TExplorerObject* payload = GetFocusedExplorerObject();
    return payload ? payload->Database : nullptr;
}

QString TfmDBExplorer::GetFocusedItemName() const
{
    TExplorerObject* payload = GetFocusedExplorerObject();
    return payload ? payload->Name : QString();
}

// The explorer's own selection comes first; the global current database is only the fallback.
TMetaDatabase* TfmDBExplorer::GetCurrentDatabase() const
{
    if (TMetaDatabase* selected = SelectedDatabase())
        return selected;
    return dmGlobal() ? dmGlobal()->GetCurrentDatabase() : nullptr;
}

// Works on the whole group that kind belongs to. Databases that are disconnected or busy are
// passed over, not queued for later.
void TfmDBExplorer::RefreshKindInAllDatabases(int32_t kind, bool onlyStale)
{
    TIFServer* server = dynamic_cast<TIFServer*>(GetBaseServer());
    const int32_t group = kind >= 0 ? GetObjectKindGroup(kind) : -1;
    if (!server || group < 0)
        return;
    for (TManagerDatabase* database : RegisteredDatabases()) {
        if (!database->GetConnected() || IsDatabaseBusy(database))
            continue;
        // True means the group has its own way of loading and is finished for this database.
        if (RefreshExtraFolder(group, database))
            continue;
        TRefreshableMetaCollection* collection = server->GetAnyCollection(group, database, false);
        // reload is set only when the caller asked for onlyStale and an existing collection is not
        // refreshed; RefreshKindFolder runs either way.
        const bool reload = onlyStale && collection && !collection->IsRefreshed();
        RefreshKindFolder(group, database, reload, false);
    }
}

void TfmDBExplorer::ReloadConnectedDatabases()
{
    for (TManagerDatabase* database : RegisteredDatabases())
        if (database->GetConnected() && !IsDatabaseBusy(database))
            RefreshDatabaseNode(database, true, false, true);
    ChangeTimerTimer();
}

// Returns whether the group is handled here, not whether something was reloaded: a database
// without a node still gives true, which keeps the caller off the collection path.
bool TfmDBExplorer::RefreshExtraFolder(int32_t group, TManagerDatabase* database)
{
    if (group != ogFavoriteQueries && group != ogLocalScripts)
        return false;
    TcxTreeListNode* databaseNode = database ? FTree.FindDatabaseNode(database) : nullptr;
    if (!databaseNode)
        return true;
    if (group == ogLocalScripts) {
        if (FTree.FindChildNode(databaseNode, nkLocalScriptsFolder, {}))
            SetScriptFolder(database, QString::fromUtf8(database->ScriptDir));
        return true;
    }
    if (TcxTreeListNode* folder = FTree.FindChildNode(databaseNode, nkFavoriteQueries, {})) {
        // The update bracket keeps the emptied folder from being painted before it is filled; the
        // tabs follow once the new children are in place.
        FMainTree->BeginUpdate();
        folder->DeleteChildren();
        LoadExplorerFavorites(folder, database);
        FMainTree->EndUpdate();
        TabsFollowNode(folder);
    }
    return true;
}

// With an empty name the group's folder itself is the answer. Otherwise its direct children are
// compared by exact, case-sensitive name. Nothing is loaded here, so an object without a node yet
// gives null.
TcxTreeListNode* TfmDBExplorer::FindChildObjectNode(TMetaDatabase* database, int32_t kind,
                                                    const QString& ownerName, const QString& name) const
{
    if (!database || kind < 0)
        return nullptr;
    TcxTreeListNode* folder = FTree.FindObjectNode(database, GetObjectKindGroup(kind), ownerName);
    if (!folder || name.isEmpty())
        return folder;
    for (int i = 0; i < folder->Count(); ++i)
        if (TExplorerObject* payload = NodePayload(folder->Items(i)); payload && payload->Name == name)
            return folder->Items(i);
    return nullptr;
}

bool TfmDBExplorer::IsNodeLoaded(const TcxTreeListNode* node)
{
    return !IsNodeUnloaded(node);
}

void TfmDBExplorer::LoadNodeIfNeeded(TcxTreeListNode* node)
{
    if (node && !IsNodeLoaded(node))
        EnsureNodeLoaded(node);
}

// Judges by the kind of the tree node, not by the connection, so it tells what the user sees.
bool TfmDBExplorer::IsDatabaseShownConnected(TMetaDatabase* database) const
{
    TcxTreeListNode* node = database ? FTree.FindDatabaseNode(database) : nullptr;
    return node && NodeKind(node) == nkConnectedDatabase;
}

void TfmDBExplorer::UpdateAllWindowMenus()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* child = qobject_cast<TfmBaseChild*>(widget))
            child->UpdateWindowMenu();
}

void TfmDBExplorer::InvalidateActiveTree()
{
    // Schedules a repaint of the viewport, where the rows are drawn, and returns before it
    // happens.
    if (auto* tree = qobject_cast<TcxTreeList*>(GetActiveTree()))
        tree->viewport()->update();
}

} // namespace harlock
