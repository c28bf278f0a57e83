/*
 * Runs a metadata search on a worker thread and reports to a receiver object through posted
 * events. Execute connects the database, goes through the object groups, refreshes each collection
 * that needs it and passes it to SearchCollection, which leads through SearchItems to MatchItem.
 * The base class holds this sequence and the stop handling; TIBSearchMetadataThread supplies a
 * private database copy, its collections and the definition texts. The receiver pointer is shared
 * between threads under FReceiverLock, and each event carries the search's serial number. A
 * derived class that owns data used by the worker must call DetachAndWait in its own destructor,
 * before releasing that data.
 */
#include "reports/search/SearchMetadataThread.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/fib/FibDatabase.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace harlock {

namespace {

QString Format(const char* key, const char* format, const QVariantList& args)
{
    return LocalizeFormat(QString::fromLatin1(key), QString::fromUtf8(format), args);
}

} // namespace

TSearchMetadataThread::TSearchMetadataThread(QObject* receiver, const TSearchInfo& request, int serial)
    : TSafeThread(true), FReceiver(receiver), FRequest(request), FSerial(serial)
{
}

// When this runs, the derived part is already destroyed, so the virtual Stop called by
// DetachAndWait resolves to the base version here. A second call is harmless: the receiver is
// already null and the wait ends at once for a finished thread.
TSearchMetadataThread::~TSearchMetadataThread()
{
    DetachAndWait();
}

void TSearchMetadataThread::DetachAndWait()
{
    QObject* receiver = nullptr;
    {
        QMutexLocker lock(&FReceiverLock);
        // Taking the pointer under the lock means no Post can add an event afterwards, so the
        // removal below also catches the last one. Removing first would let the worker queue
        // another event for a receiver about to go.
        std::swap(receiver, FReceiver);
    }
    if (receiver) {
        QCoreApplication::removePostedEvents(receiver, MessageEventType(WM_WORKERPROGRESS));
        QCoreApplication::removePostedEvents(receiver, MessageEventType(WM_METASEARCHFOUND));
    }
    Stop();
    if (IsMainThread()) {
        // Called from the receiver's destructor: its own deletion, asked for by its close,
        // waits meanwhile.
        const TDeferredDeleteHold hold;
        // The main thread keeps handling events while the worker winds down, but leaves user input
        // queued so no new command starts in the middle. Other threads simply block in wait().
        while (isRunning())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    wait();
}

void TSearchMetadataThread::Stop()
{
    FStop = true;
    Terminate();
}

// Returns an empty string when the request is usable. Plain text always passes; only a regular
// expression is compiled, and its syntax error is the result.
QString TSearchMetadataThread::RequestError(const TSearchInfo& request)
{
    if (!(request.Options & TSearchInfo::soRegularExpression))
        return {};
    const QRegularExpression re(request.FindText);
    return re.isValid() ? QString() : re.errorString();
}

// The hook is called on the worker thread, without a lock, just before a collection that is not
// yet refreshed is loaded. It has to be set before a search starts; an empty function is skipped.
std::function<void(TSearchMetadataThread*, int32_t)>& TSearchMetadataThread::RefreshHook()
{
    static std::function<void(TSearchMetadataThread*, int32_t)> hook;
    return hook;
}

void TSearchMetadataThread::Post(uint32_t message, intptr_t wParam, intptr_t lParam, const QString& text)
{
    // The receiver detaches before it goes.
    QMutexLocker lock(&FReceiverLock);
    // The lock is held across the post so that DetachAndWait cannot clear the receiver between the
    // test and the call. The event queue takes ownership of the event.
    if (FReceiver)
        QCoreApplication::postEvent(FReceiver, new TMetaSearchEvent(FSerial, message, wParam, lParam, text));
}

void TSearchMetadataThread::Execute()
{
    TMetaDatabase* database = SearchedDatabase();
    TBaseServer* server = GetBaseServer();
    if (!database || !server || Stopped())
        return;
    // The expression is checked before connecting, so a bad pattern costs no database work. An end
    // message with 1 carries an error text, one with 0 marks a completed run; a stopped run posts
    // neither.
    const QString invalid = RequestError(FRequest);
    if (!invalid.isEmpty()) {
        Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspEnded, 1, invalid);
        return;
    }
    // A database that cannot be connected raises out of the thread, which shows the error.
    if (!database->GetConnected())
        database->Connect();
    Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspStatus, 0,
         Format("sRefreshingDB", "Refreshing %s", {QString::fromUtf8(database->GetAlias())}));
    for (const int32_t group : SearchedGroups(database)) {
        TRefreshableMetaCollection* collection = GetCollection(group);
        if (!collection)
            continue;
        try {
            if (!collection->IsRefreshed()) {
                Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspStatus, 0,
                     Format("sRefreshingDB", "Refreshing %s", {server->GetKindPluralCaption(FindObjectKindImage(group))}));
                BeforeRefresh(collection);
                if (const auto& hook = RefreshHook())
                    hook(this, group);
                RefreshCollection(collection);
            }
            // A stop may arrive during a long refresh that still returns normally, so it is tested
            // again before the items are searched.
            if (Stopped())
                return;
            SearchCollection(collection);
        } catch (const std::exception& e) {
            // A stop cancels the statement in progress: its error is no failure.
            if (Stopped())
                return;
            Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspEnded, 1, QString::fromUtf8(e.what()));
            return;
        }
        if (Stopped())
            return;
    }
    Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspEnded, 0);
}

// Several node kinds may belong to one group, and each group is kept once, at its first place:
// kinds with groups A, B, A give A, B. Without this a collection would be searched twice and its
// objects reported twice.
QList<int32_t> TSearchMetadataThread::SearchedGroups(TMetaDatabase* database)
{
    QList<int32_t> groups;
    TBaseServer* server = GetBaseServer();
    const int32_t kinds = server ? server->GetNodeKindCountOf(database) : 0;
    for (int32_t i = 0; i < kinds; ++i) {
        const int32_t group = GetObjectKindGroup(server->GetNodeKindOf(database, i));
        if (!groups.contains(group))
            groups << group;
    }
    return groups;
}

QString TSearchMetadataThread::GetItemText(TMetaObject* item)
{
    QString text;
    item->GetDefinitionText(text);
    return text;
}

void TSearchMetadataThread::SearchCollection(TRefreshableMetaCollection* collection)
{
    if (collection && !Stopped())
        SearchItems(collection);
}

// Hides only what the server declares invisible. An item that is no TMetaItem, or any item when
// there is no server, counts as shown.
bool TSearchMetadataThread::IsItemShown(TMetaObject* item)
{
    TBaseServer* server = GetBaseServer();
    auto* metaItem = qobject_cast<TMetaItem*>(item);
    return !server || !metaItem || server->IsItemVisible(metaItem);
}

void TSearchMetadataThread::RefreshCollection(TRefreshableMetaCollection* collection)
{
    collection->CheckRefreshLong();
}

void TSearchMetadataThread::SearchItems(TRefreshableMetaCollection* collection)
{
    TBaseServer* server = GetBaseServer();
    const int32_t count = collection->Count();
    Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspPhase, count);
    Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspStatus, 0, Loc("sPreparing", "Preparing..."));
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    const bool backward = FRequest.Backward != 0;
    for (int32_t n = 0; n < count; ++n) {
        // With 5 items a backward search visits 4, 3, 2, 1, 0, so results arrive in reverse order.
        const int32_t index = backward ? count - 1 - n : n;
        // A TMetaItemsCollection hands out its objects directly; any other collection goes through
        // GetListEntryObject, where null means the entry is to be skipped.
        TMetaObject* item = items ? items->GetItem(index) : GetListEntryObject(collection, index);
        if (!item || !IsItemShown(item))
            continue;
        if (Stopped())
            return;
        const int32_t kind = server ? server->GetItemNodeKind(item) : -1;
        Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspStatus, 0,
             Format("sSearching", "Searching in %s - %s",
                    {server ? server->GetKindPluralCaption(kind) : QString(), QString::fromUtf8(item->GetName())}));
        Post(WM_WORKERPROGRESS, TMetaSearchEvent::mspStep, -1);
        if (!MatchItem(item))
            continue;
        std::unique_ptr<TExplorerObject> object = TExplorerObject::Create(item);
        // The explorer path identifies the found object to the receiver; the bare name stands in
        // when no explorer object can be created.
        const QString path = object ? object->GetPath() : QString::fromUtf8(item->GetName());
        Post(WM_METASEARCHFOUND, GetObjectKindGroup(kind), 0, path);
    }
}

bool TSearchMetadataThread::MatchItem(TMetaObject* item)
{
    // A stored report is found by its name alone.
    const QString text = qobject_cast<TMetaReport*>(item) ? QString::fromUtf8(item->GetName()) : GetItemText(item);
    int32_t start = 1, end = 0;
    // One occurrence is enough to report the object, so the end position is discarded. The stop
    // flag is passed along so that a search within a long text can be ended too.
    return SearchText(text, start, FRequest, FRequest.Backward != 0, end, nullptr, &FStop);
}

// ---- TIBSearchMetadataThread

TIBSearchMetadataThread::TIBSearchMetadataThread(QObject* receiver, TMetaDatabase* database,
                                                 const TSearchInfo& request, int serial)
    : TSearchMetadataThread(receiver, request, serial)
{
    // For a database of another type no copy is made, and Execute then returns without searching.
    auto* source = qobject_cast<TIFDatabase*>(database);
    if (!source)
        return;
    FRepository.reset(CreateRepositoryForHost(source));
    FDatabase = FRepository->AddIFDatabase();
    FDatabase->AssignSettings(source);
    // A prompted login is lent in memory by a connected database; the copy never asks.
    if (source->GetLoginPromptSetting() && source->GetConnected()) {
        FDatabase->SetLogin(source->GetLogin());
        FDatabase->SetPassword(source->GetPassword());
    }
    FDatabase->SetLoginPrompt(false);
    FDatabase->RaiseConnectErrors = true;
    FDatabase->ClearModifications(false);
}

// DetachAndWait must come first: the worker uses FDatabase until it ends, and only here does Stop
// still reach the override that cancels the running statement.
TIBSearchMetadataThread::~TIBSearchMetadataThread()
{
    DetachAndWait();
    if (FDatabase && FDatabase->GetConnected())
        try {
            FDatabase->Disconnect();
        } catch (...) {
        }
    FDatabase = nullptr;
    FRepository.reset();
}

void TIBSearchMetadataThread::Stop()
{
    // The stop flag is set before the cancel, so when the cancelled statement raises its error,
    // Execute already sees the stop and returns quietly. In the reverse order the error could be
    // reported as a failed search.
    TSearchMetadataThread::Stop();
    // The statement in progress (a long collection refresh) ends at once.
    if (FDatabase && isRunning())
        if (TpFIBDatabase* fib = FDatabase->GetFIBDatabase())
            fib->CancelOperation();
}

TMetaDatabase* TIBSearchMetadataThread::SearchedDatabase() const
{
    return FDatabase;
}

QList<int32_t> TIBSearchMetadataThread::SearchedGroups(TMetaDatabase* database)
{
    // Checks have no folder of their own; their list holds every constraint.
    QList<int32_t> groups = TSearchMetadataThread::SearchedGroups(database);
    if (!groups.contains(ogChecks))
        groups << ogChecks;
    return groups;
}

TRefreshableMetaCollection* TIBSearchMetadataThread::GetCollection(int32_t group)
{
    TIFServer* server = GetIFServer();
    return server && FDatabase ? server->GetAnyCollection(group, FDatabase, false) : nullptr;
}

TMetaObject* TIBSearchMetadataThread::GetListEntryObject(TRefreshableMetaCollection* list, int32_t index)
{
    auto* light = qobject_cast<TIFList*>(list);
    if (!light)
        return nullptr;
    TIFListItem* entry = light->GetItem(index);
    // The list behind ogChecks mixes constraint types. With a primary key and a check in it, the
    // first yields null and is skipped by SearchItems, and only the check is searched.
    if (auto* constraint = qobject_cast<TIFConstraintItem*>(entry);
        constraint && constraint->GetConstraintType() != ibctCheck)
        return nullptr;
    return entry ? entry->GetObject() : nullptr;
}

// A check is represented by its constraint clause alone, other objects by their definition text;
// null gives an empty string.
QString TIBSearchMetadataThread::DefinitionText(TMetaObject* item)
{
    if (auto* check = qobject_cast<TIFCheck*>(item))
        return check->GetConstraintClause();
    QString text;
    if (item)
        item->GetDefinitionText(text);
    return text;
}

QString TIBSearchMetadataThread::GetItemText(TMetaObject* item)
{
    return DefinitionText(item);
}

void TIBSearchMetadataThread::SearchCollection(TRefreshableMetaCollection* collection)
{
    if (!collection || Stopped() || !FDatabase)
        return;
    // The object's own definition only: no sub-objects, comments or privileges.
    FDatabase->PushDefinitionOptions();
    FDatabase->SetPlainDefinitionOptions();
    try {
        SearchItems(collection);
    } catch (...) {
        FDatabase->PopDefinitionOptions();
        throw;
    }
    FDatabase->PopDefinitionOptions();
}

} // namespace harlock
