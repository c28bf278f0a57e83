/*
 * Keeps the objects a user picks from one database, over several object kinds, and mirrors them in
 * a two-list control. FSelection is the lasting record; dlObjects shows just the current kind, and
 * Reload builds both lists anew from FillAvailable, placing an entry left or right by IsSelected.
 * Edits in the control come back through UserAdded and UserRemoved, which are shut off by FFilling
 * while Reload works. A reload may open the database for its own duration, and ReadCollection
 * refreshes the names in a worker.
 */
#include "shell/frames/BaseSelectObjectsFm.h"

#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/ImagesDm.h"
#include "shell/controls/dnDualList.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "platform/fib/FibDatabase.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Kinds whose entries are the registered databases themselves, so FillAvailable needs no metadata
// collection for them.
bool IsDatabaseKind(int32_t kind)
{
    return kind == nkConnectedDatabase || kind == nkDatabase || kind == nkFailedDatabase;
}

} // namespace

TBaseSelectObjectsFrame::TBaseSelectObjectsFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("BaseSelectObjectsFrame"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    dlObjects = new TExtraDualList(this, QStringLiteral("dlObjects"));
    dlObjects->SetRightCaption(QStringLiteral("Selected"));
    dlObjects->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                  QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
    if (TdmImages* images = dmImages())
        dlObjects->SetImages(images->ImageList);
    layout->addWidget(dlObjects);
    // Both handlers do nothing while Reload fills the lists. Items the control reports then are
    // not edits of the user, and taking them as such would change FSelection.
    dlObjects->OnAddItem = [this](TExtraDualList*, QString& text) {
        if (!FFilling)
            UserAdded(text);
    };
    dlObjects->OnRemoveItem = [this](TExtraDualList*, QString& text, bool&, int&) {
        if (!FFilling)
            UserRemoved(text);
    };
}

TBaseSelectObjectsFrame::~TBaseSelectObjectsFrame() = default;

bool TBaseSelectObjectsFrame::CanListObject(int32_t, TMetaObject* object)
{
    // System objects show as the explorer's options say.
    IServerKind* server = GetServerKind();
    auto* item = qobject_cast<TMetaItem*>(object);
    return !server || !item || server->IsItemVisible(item);
}

void TBaseSelectObjectsFrame::RefreshCollection(TMetaItemsCollection* collection, bool checkOnly)
{
    if (!collection)
        return;
    if (checkOnly)
        collection->CheckRefreshNames();
    else
        collection->RefreshNames();
}

// The caption is also the key of a selection: Reload looks an entry up in FSelection by it. An
// override therefore has to give the objects of one kind distinct captions. A null object gives an
// empty one.
void TBaseSelectObjectsFrame::GetObjectCaption(TMetaObject* object, QString& text)
{
    text = object ? QString::fromUtf8(object->GetName()) : QString();
}

void TBaseSelectObjectsFrame::SetObjectKind(int32_t kind)
{
    if (kind == FObjectKind)
        return;
    FObjectKind = kind;
    Reload(true);
}

void TBaseSelectObjectsFrame::SetDatabase(TMetaDatabase* database)
{
    if (database == FDatabase)
        return;
    FDatabase = database;
    // The names belong to the previous database, so they go for every kind, and before Reload asks
    // IsSelected about the new entries. OnSelectionChanged is not called here.
    FSelection.clear();
    Reload(true);
}

// Names are compared exactly, case included. The same name under two kinds counts as two separate
// selections.
bool TBaseSelectObjectsFrame::IsSelected(const QString& name, int32_t kind) const
{
    return std::any_of(FSelection.begin(), FSelection.end(),
                       [&](const TSelectedObject& s) { return s.Kind == kind && s.Name == name; });
}

// True with a null collection means there is nothing to list. True for a closed database hands out
// the collection with the names it already holds, without a refresh. False can come only from
// RunModelWork, and FillAvailable then adds no entries.
bool TBaseSelectObjectsFrame::ReadCollection(bool forced, TMetaItemsCollection*& collection)
{
    collection = nullptr;
    IServerKind* server = GetServerKind();
    if (!server || !FDatabase)
        return true;
    collection = server->GetCollection(GetObjectKindGroup(FObjectKind), FDatabase, false);
    if (!collection || !FDatabase->GetConnected())
        return true;
    TMetaItemsCollection* target = collection;
    TMetaDatabase* database = FDatabase;
    // The flag is turned round on the way: a forced reload ends in RefreshNames, an unforced one
    // in CheckRefreshNames. The second function stops a running query by cancelling the operation
    // of the FIB database; for another database type it does nothing.
    return RunModelWork(
        database, [this, target, forced] { RefreshCollection(target, !forced); },
        [database] {
            if (auto* db = qobject_cast<TIFDatabase*>(database))
                if (TpFIBDatabase* fib = db->GetFIBDatabase())
                    fib->CancelOperation();
        },
        this, 300);
}

void TBaseSelectObjectsFrame::FillAvailable(bool forced, QList<TSelectObjectEntry>& list)
{
    IServerKind* server = GetServerKind();
    if (IsDatabaseKind(FObjectKind)) {
        QList<TMetaDatabase*> databases =
            ChildWindowHooks().RegisteredDatabases ? ChildWindowHooks().RegisteredDatabases() : QList<TMetaDatabase*>();
        TIBAppSettings* settings = GetAppSettings();
        TBaseDBExplorerOptions* explorer = settings ? settings->GetDBExplorer() : nullptr;
        if (explorer && explorer->SortByAliases)
            std::stable_sort(databases.begin(), databases.end(), [](TMetaDatabase* a, TMetaDatabase* b) {
                return QString::fromUtf8(a->GetAlias()).compare(QString::fromUtf8(b->GetAlias()),
                                                                 Qt::CaseInsensitive) < 0;
            });
        for (TMetaDatabase* db : databases) {
            // Only nkConnectedDatabase filters the list; the other two database kinds show open
            // and closed databases alike.
            if (FObjectKind == nkConnectedDatabase && !db->GetConnected())
                continue;
            // The error is tested first, so a database that is connected but has a connection
            // error gets the failed picture.
            const int image = db->HasConnectionError() ? nkFailedDatabase
                              : db->GetConnected()     ? nkConnectedDatabase
                                                       : nkDatabase;
            list.append({QString::fromUtf8(db->GetAlias()), image});
        }
        return;
    }
    TMetaItemsCollection* collection = nullptr;
    if (!ReadCollection(forced, collection) || !collection)
        return;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        TMetaObject* object = collection->GetItem(i);
        if (!object || !CanListObject(FObjectKind, object))
            continue;
        QString caption;
        GetObjectCaption(object, caption);
        const int image = server ? server->GetItemNodeKind(object) : FObjectKind;
        // A negative node kind means no picture of its own, and the entry takes that of the listed
        // kind.
        list.append({caption, image >= 0 ? image : FObjectKind});
    }
}

// The guard is set up before the first return, so each way out, an exception included, ends the
// update, clears FFilling and closes a connection opened here. FSelection is only read: a selected
// name that the listing no longer has stays selected and is still returned by GetSelectedNames.
void TBaseSelectObjectsFrame::Reload(bool forced)
{
    FFilling = true;
    dlObjects->BeginUpdate();
    TMetaDatabase* connectedHere = nullptr;
    const auto restore = qScopeGuard([&] {
        // Only a connection made by this reload is closed; one that was open before stays open. An
        // exception leaving the guard's destructor would end the program, so it is swallowed.
        if (connectedHere && connectedHere->GetConnected())
            try {
                connectedHere->Disconnect();
            } catch (...) {
            }
        dlObjects->EndUpdate();
        FFilling = false;
    });
    dlObjects->Clear();
    if (!FDatabase)
        return;
    if (FObjectKind != NoKind && !IsTopLevelObjectKind(FObjectKind) && !FDatabase->GetConnected()) {
        QString error;
        TMetaDatabase* database = FDatabase;
        // A failure with a text is thrown to the caller. Without a text the reload ends quietly
        // and both lists stay empty.
        if (!ConnectDatabaseInWorker(database, &error, this) || !database->GetConnected()) {
            if (!error.isEmpty())
                throw Exception(error);
            return;
        }
        connectedHere = database;
    }
    QList<TSelectObjectEntry> entries;
    StartWait();
    // StopWait has to match StartWait on the failing path too, so the exception is caught and
    // passed on.
    try {
        FillAvailable(forced, entries);
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
    for (int i = 0; i < entries.size(); ++i) {
        const TSelectObjectEntry& entry = entries[i];
        TcxTreeListNode* node = IsSelected(entry.Caption, FObjectKind)
                                    ? dlObjects->AddSelectedItem(entry.Caption, entry.ImageIndex, i)
                                    : dlObjects->AddSourceItem(entry.Caption, entry.ImageIndex, i);
        // Called for entries of both lists and with FFilling still set, so list changes made by
        // the handler do not reach FSelection.
        if (node && OnNodeAdded)
            OnNodeAdded(this, node);
    }
    for (TcxTreeList* list : {dlObjects->AvailableList(), dlObjects->SelectedList()})
        if (list->Count() > 0) {
            list->SetFocusedNode(list->Items(0));
            list->Items(0)->SetSelected(true);
        }
}

// Works through the control, which holds one kind at a time. With kind A shown and names given for
// B, the lists are reloaded for B, changed, and reloaded for A; the selection of A is left alone.
// When the kind is already shown, neither call of SetObjectKind reloads.
void TBaseSelectObjectsFrame::SetSelection(int32_t kind, const QStringList& names)
{
    const int32_t previous = FObjectKind;
    dlObjects->BeginUpdate();
    const auto resume = qScopeGuard([this] { dlObjects->EndUpdate(); });
    SetObjectKind(kind);
    // FFilling is false again at this point, so removals and additions the control reports are
    // recorded in FSelection like those of a user.
    dlObjects->RemoveItems(true);
    for (const QString& name : names)
        dlObjects->IncludeItem(name);
    SetObjectKind(previous);
}

void TBaseSelectObjectsFrame::GetSelectedNames(int32_t kind, QStringList& target, bool qualified) const
{
    target.clear();
    IServerKind* server = GetServerKind();
    for (const TSelectedObject& s : FSelection) {
        if (s.Kind != kind)
            continue;
        // Without a server kind there is no explorer path to build, and the bare name is given
        // even if qualified is set.
        target << (qualified && server ? server->BuildExplorerFullPath(FDatabase, s.Name, kind) : s.Name);
    }
}

void TBaseSelectObjectsFrame::ClearSelection()
{
    FSelection.clear();
    SelectionChanged();
}

void TBaseSelectObjectsFrame::SetFrameEnabled(bool enabled)
{
    setEnabled(enabled);
    dlObjects->setEnabled(enabled);
}

void TBaseSelectObjectsFrame::SelectionChanged()
{
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TBaseSelectObjectsFrame::UserAdded(const QString& name)
{
    // A name already recorded for this kind is not stored twice and raises no events.
    if (IsSelected(name, FObjectKind))
        return;
    FSelection.push_back({name, FObjectKind});
    SelectionChanged();
    if (OnItemAdded)
        OnItemAdded(nullptr, name);
}

void TBaseSelectObjectsFrame::UserRemoved(const QString& name)
{
    const auto it = std::find_if(FSelection.begin(), FSelection.end(), [&](const TSelectedObject& s) {
        return s.Kind == FObjectKind && s.Name == name;
    });
    // The record is changed before the events go out, so handlers that read Selection see the new
    // state. An unknown name raises none.
    if (it == FSelection.end())
        return;
    FSelection.erase(it);
    SelectionChanged();
    if (OnItemRemoved)
        OnItemRemoved(nullptr, name);
}

} // namespace harlock
