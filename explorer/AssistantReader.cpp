#include "explorer/AssistantReader.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/Quit.h"
#include "platform/fib/FibDatabase.h"
#include "metamodel/servers/ModelUse.h"
#include "servers/IFObjectPaths.h"

#include <QCoreApplication>
#include <QTimer>

#include <mutex>

#include <utility>

namespace harlock {

namespace {

QObject* TopOf(QObject* object)
{
    while (object && object->parent())
        object = object->parent();
    return object;
}

// Ends the copy's attachment, forced when the server does not answer.
void Detach(TIFDatabase* copy)
{
    try {
        if (copy->GetConnected())
            copy->Disconnect();
    } catch (const std::exception&) {
        if (TpFIBDatabase* fib = copy->GetFIBDatabase())
            fib->ForceClose();
    }
}

// Worker: the copy's collection of the class, its object of the name read again.
TFreshReadState ReadFresh(TIFDatabase* copy, const QMetaObject* collectionClass, const QByteArray& name,
                          int32_t itemType, TMetaObject*& fresh, QString& error)
{
    try {
        if (!copy->GetConnected() && !copy->Connect()) {
            error = QStringLiteral("Unable to connect to database");
            return frFailed;
        }
        TMetaItemsCollection* collection = nullptr;
        for (int kind = 0; kind <= ifobPackage && !collection; ++kind)
            if (auto* own = qobject_cast<TMetaItemsCollection*>(copy->GetObjectCollection(kind));
                own && own->metaObject() == collectionClass)
                collection = own;
        if (!collection) {
            error = QStringLiteral("No collection of class %1").arg(QString::fromLatin1(collectionClass->className()));
            return frFailed;
        }
        const int32_t index = collection->IndexOfName(name, itemType);
        fresh = index >= 0 ? collection->GetItem(index) : collection->InsertTyped(collection->Count(), name, itemType);
        if (!fresh) {
            error = QStringLiteral("No object %1").arg(QString::fromUtf8(name));
            return frFailed;
        }
        if (index < 0) {
            fresh->SetName(name);
            // Made to be read, not a new object of the user's.
            fresh->ClearModifications(false);
        }
        fresh->Refresh();
        return frRead;
    } catch (const ENoItem& gone) {
        error = gone.Message();
        return frGone;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
        return frFailed;
    }
}

} // namespace

TAssistantReader::TAssistantReader(QObject* owner) : QObject(owner)
{
    FThread.setObjectName(QStringLiteral("AssistantReader"));
    FWorker = new QObject;
    FWorker->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.start();
}

TAssistantReader::~TAssistantReader()
{
    // A read waiting on the server ends now.
    if (FRunning)
        if (TpFIBDatabase* fib = FRunning->GetFIBDatabase())
            fib->CancelOperation();
    FDestroying = true;
    FThread.quit();
    // A connect in the thread asks this thread for its login step: it is answered meanwhile.
    while (!FThread.wait(10))
        QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    for (TMetaDatabase* database : FListened)
        if (auto* managed = qobject_cast<TManagerDatabase*>(database))
            managed->RemoveListener(this);
    // The thread has ended: what it used is this thread's to free, the copies whose release
    // it had not reached yet included.
    for (const TCopy& copy : FCopies)
        FreeCopy(copy);
    for (const TCopy& copy : std::exchange(FReleasing, {}))
        FreeCopy(copy);
}

bool TAssistantReader::CanRead(TMetaObject* object)
{
    auto* collection = object ? qobject_cast<TMetaItemsCollection*>(object->GetCollection()) : nullptr;
    auto* database = collection ? qobject_cast<TIFDatabase*>(collection->GetOwner()) : nullptr;
    return database && database->GetConnected() && !object->IsNew();
}

bool TAssistantReader::Read(TMetaObject* object, std::function<bool()> take,
                            std::function<void(TFreshReadState state, const QString& error)> done)
{
    if (FReading || !CanRead(object))
        return false;
    auto* collection = qobject_cast<TMetaItemsCollection*>(object->GetCollection());
    auto* live = qobject_cast<TIFDatabase*>(collection->GetOwner());
    TCopy copy = FCopies.value(live);
    if (!copy.Database) {
        // Made here from the registration, then handed to the reading thread.
        copy.Database = CloneDatabase(live);
        copy.Database->SetLoginPrompt(false);
        copy.Database->ClearModifications(false);
        copy.Root = TopOf(copy.Database);
        copy.RepositoryRoot = TopOf(copy.Database->GetRepository());
        for (QObject* root : {copy.Root, copy.RepositoryRoot})
            if (root && root->thread() != &FThread)
                root->moveToThread(&FThread);
        FCopies.insert(live, copy);
        ++FCopiesMade;
        if (auto* managed = qobject_cast<TManagerDatabase*>(static_cast<TMetaDatabase*>(live));
            managed && !FListened.contains(live)) {
            managed->AddListener(this);
            FListened << live;
        }
    }
    FReading = true;
    FRunning = copy.Database;
    const QPointer<TMetaObject> target(object);
    const QMetaObject* collectionClass = collection->metaObject();
    const QByteArray name = object->GetName();
    const int32_t itemType = -1;
    QPointer<TAssistantReader> self(this);
    const QPointer<TIFDatabase> liveDatabase(live);
    QMetaObject::invokeMethod(FWorker, [=, this, database = copy.Database, live = liveDatabase] {
        const TWorkerScope counted;
        TMetaObject* fresh = nullptr;
        QString error;
        const TFreshReadState state = ReadFresh(database, collectionClass, name, itemType, fresh, error);
        QMetaObject::invokeMethod(qApp, [=, this] {
            if (self && !FDestroying)
                TakeOver(live, target, fresh, state, error, take, done);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return true;
}

void TAssistantReader::TakeOver(const QPointer<TIFDatabase>& live, const QPointer<TMetaObject>& target,
                                TMetaObject* fresh, TFreshReadState state, const QString& error,
                                const std::function<bool()>& take,
                                const std::function<void(TFreshReadState, const QString&)>& done)
{
    if (FDestroying)
        return;
    // The worker waits for its next request: the fresh copy is read here undisturbed. The
    // shared object changes only while no other worker reads the database's model; the GUI
    // thread never waits for that lock, it comes back for it.
    std::unique_lock<std::recursive_mutex> model;
    if (live) {
        model = std::unique_lock<std::recursive_mutex>(ModelLock(live), std::try_to_lock);
        if (!model.owns_lock()) {
            QTimer::singleShot(kTakeOverRetryMs, this,
                               [=, this] { TakeOver(live, target, fresh, state, error, take, done); });
            return;
        }
    }
    if (state == frRead && target && fresh && (!take || take())) {
        target->AssignReloaded(fresh);
        target->ClearModifications(false);
        target->SetRefreshedDeep(true);
    }
    if (model.owns_lock())
        model.unlock();
    FReading = false;
    FRunning = nullptr;
    if (done)
        done(state, error);
    const QList<TMetaDatabase*> pending = std::exchange(FPendingForget, {});
    for (const TMetaDatabase* database : pending)
        ReleaseCopy(database);
}

void TAssistantReader::Forget(TMetaDatabase* database)
{
    // The database is alive while it tells its listeners; a release put off past a read
    // uses its address only, for it may be gone by then.
    if (FListened.removeAll(database))
        if (auto* managed = qobject_cast<TManagerDatabase*>(database))
            managed->RemoveListener(this);
    if (FReading) {
        if (!FPendingForget.contains(database))
            FPendingForget << database;
        return;
    }
    ReleaseCopy(database);
}

void TAssistantReader::ReleaseCopy(const TMetaDatabase* database)
{
    const TCopy copy = FCopies.take(const_cast<TMetaDatabase*>(database));
    if (!copy.Database)
        return;
    // The reading thread detaches the copy and hands it back to be freed here; until then it
    // waits among the releases, which the destructor completes when the thread stopped first.
    FReleasing << copy;
    QPointer<TAssistantReader> self(this);
    QThread* home = thread();
    TIFDatabase* released = copy.Database;
    QMetaObject::invokeMethod(FWorker, [=] {
        Detach(copy.Database);
        for (QObject* root : {copy.Root, copy.RepositoryRoot})
            if (root && root->thread() == QThread::currentThread())
                root->moveToThread(home);
        QMetaObject::invokeMethod(qApp, [=] {
            if (!self)
                return;
            for (qsizetype i = 0; i < self->FReleasing.size(); ++i)
                if (self->FReleasing.at(i).Database == released) {
                    self->FreeCopy(self->FReleasing.takeAt(i));
                    return;
                }
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void TAssistantReader::RunInReader(std::function<void()> work)
{
    QMetaObject::invokeMethod(FWorker, std::move(work), Qt::QueuedConnection);
}

void TAssistantReader::FreeCopy(TCopy copy)
{
    Detach(copy.Database);
    FreeClonedDatabase(copy.Database);
}

} // namespace harlock
