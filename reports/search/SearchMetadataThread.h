#pragma once

// The worker of the metadata search: walks the object collections of a private copy of a
// database, matches each object's definition against the request and posts every object
// that holds a match to the window. It shares no model object, connection or engine with
// the window's thread; what it tells goes by value in posted events.

#include "foundation/util/CommonClasses.h"
#include "foundation/util/SafeThread.h"
#include "platform/Messages.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

namespace harlock {

class TIFDatabase;
class TIFRepository;
class TMetaDatabase;
class TMetaObject;
class TRefreshableMetaCollection;

// What the worker posts: WM_WORKERPROGRESS with a code in WParam, WM_METASEARCHFOUND with the
// object's group in WParam and its explorer path in Text. Serial tells the search apart.
class TMetaSearchEvent : public TMessageEvent {
public:
    enum : intptr_t { mspPhase = 1, mspStep = 2, mspStatus = 3, mspEnded = 7 };
    TMetaSearchEvent(int serial, uint32_t message, intptr_t wParam, intptr_t lParam, const QString& text)
        : TMessageEvent(message, wParam, lParam, text), Serial(serial)
    {
    }
    int Serial;
};

class TSearchMetadataThread : public TSafeThread {
    Q_OBJECT
public:
    // receiver gets the events; request is copied. The thread starts suspended.
    TSearchMetadataThread(QObject* receiver, const TSearchInfo& request, int serial);
    ~TSearchMetadataThread() override;

    // Ends the walk at the next check; the flavour also cancels the statement in progress.
    virtual void Stop();
    // Nothing more reaches the receiver, and what it has not taken yet is dropped; then stops
    // the walk and waits for its end while the calling thread keeps serving its events (the
    // worker's connection may need the main thread).
    void DetachAndWait();
    bool Stopped() const { return FStop.load() || Terminated(); }
    int Serial() const { return FSerial; }
    const TSearchInfo& Request() const { return FRequest; }
    // An invalid regular expression's error; empty for a usable request.
    static QString RequestError(const TSearchInfo& request);
    // Called on the worker before an object group's collection is read from the server, its
    // status already posted (tests hold the walk there).
    static std::function<void(TSearchMetadataThread* thread, int32_t group)>& RefreshHook();

protected:
    void Execute() override;

    // The private database; none when it could not be made.
    virtual TMetaDatabase* SearchedDatabase() const = 0;
    // The object groups walked, in order: those of the database's explorer node kinds.
    virtual QList<int32_t> SearchedGroups(TMetaDatabase* database);
    // The database's collection of an object group; none for a group without one.
    virtual TRefreshableMetaCollection* GetCollection(int32_t group) = 0;
    // The definition the request is matched against.
    virtual QString GetItemText(TMetaObject* item);
    // The object an entry of a collection other than an items collection stands for.
    virtual TMetaObject* GetListEntryObject(TRefreshableMetaCollection* list, int32_t index) = 0;
    virtual void SearchCollection(TRefreshableMetaCollection* collection);
    virtual void BeforeRefresh(TRefreshableMetaCollection*) {}
    virtual bool IsItemShown(TMetaObject* item);
    virtual void RefreshCollection(TRefreshableMetaCollection* collection);

    void SearchItems(TRefreshableMetaCollection* collection);
    bool MatchItem(TMetaObject* item);
    void Post(uint32_t message, intptr_t wParam, intptr_t lParam = 0, const QString& text = {});

private:
    QMutex FReceiverLock;
    QObject* FReceiver;
    TSearchInfo FRequest;
    int FSerial;
    std::atomic<bool> FStop{false};
};

// The InterBase/Firebird worker: a private repository for the database's host, light lists
// searched through their real objects (only the checks among the constraints), plain
// definitions.
class TIBSearchMetadataThread : public TSearchMetadataThread {
    Q_OBJECT
public:
    TIBSearchMetadataThread(QObject* receiver, TMetaDatabase* database, const TSearchInfo& request, int serial);
    ~TIBSearchMetadataThread() override;

    void Stop() override;

protected:
    TMetaDatabase* SearchedDatabase() const override;
    // The node kinds' groups and, after them, the check constraints.
    QList<int32_t> SearchedGroups(TMetaDatabase* database) override;
    TRefreshableMetaCollection* GetCollection(int32_t group) override;
    TMetaObject* GetListEntryObject(TRefreshableMetaCollection* list, int32_t index) override;
    // A check constraint, which has no script of its own, is its constraint clause.
    QString GetItemText(TMetaObject* item) override;

public:
    // The text an object is matched against (under the definition options in force).
    static QString DefinitionText(TMetaObject* item);

protected:
    void SearchCollection(TRefreshableMetaCollection* collection) override;

private:
    std::unique_ptr<TIFRepository> FRepository;
    TIFDatabase* FDatabase = nullptr;
};

} // namespace harlock
