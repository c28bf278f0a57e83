#pragma once

// Reads a model object again from the server for the SQL assistant without touching the
// shared model in the background: the read runs in a thread of its own on a private copy
// of the database (its own attachment and model), one read at a time, and the fresh copy
// is taken over by the shared object on the GUI thread.

#include "metamodel/core/MetaDatabases.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

namespace harlock {

class TIFDatabase;
class TMetaObject;

enum TFreshReadState { frRead, frGone, frFailed };

class TAssistantReader : public QObject, public IDatabaseConnectionListener {
    Q_OBJECT
public:
    explicit TAssistantReader(QObject* owner = nullptr);
    ~TAssistantReader() override;

    bool IsReading() const { return FReading; }
    // Whether the object can be read this way: a top-level object of a connected database.
    static bool CanRead(TMetaObject* object);
    // Starts reading object again. When the read ends, take (asked on the GUI thread) says
    // whether the object takes the fresh copy over; then done runs with the outcome (frGone:
    // the server has no such object). False when nothing was started.
    bool Read(TMetaObject* object, std::function<bool()> take,
              std::function<void(TFreshReadState state, const QString& error)> done);
    // Runs work in the reading thread after what is queued there.
    void RunInReader(std::function<void()> work);
    // The number of private copies made (each attaches once), and of those not freed yet.
    int CopiesMade() const { return FCopiesMade; }
    int CopiesHeld() const { return int(FCopies.size() + FReleasing.size()); }

    // IDatabaseConnectionListener: a disconnect lets the private copy go.
    void DatabaseConnected(TMetaDatabase*) override {}
    void DatabaseDisconnecting(TMetaDatabase* database) override { Forget(database); }
    void DatabaseDestroying(TMetaDatabase* database) override { Forget(database); }
    bool CanDisconnectDatabase(TMetaDatabase*) override { return true; }

private:
    struct TCopy {
        TIFDatabase* Database = nullptr;
        QObject* Root = nullptr;
        QObject* RepositoryRoot = nullptr;
    };
    void Forget(TMetaDatabase* database);
    // Lets the database's private copy go; the database itself is not touched.
    void ReleaseCopy(const TMetaDatabase* database);
    void FreeCopy(TCopy copy);
    // On the GUI thread: the shared object takes the fresh copy over once no worker holds
    // the database's model lock, then the read ends.
    void TakeOver(const QPointer<TIFDatabase>& live, const QPointer<TMetaObject>& target, TMetaObject* fresh,
                  TFreshReadState state, const QString& error, const std::function<bool()>& take,
                  const std::function<void(TFreshReadState, const QString&)>& done);
    static constexpr int kTakeOverRetryMs = 10;

    QThread FThread;
    QObject* FWorker = nullptr;
    // Touched by the worker only while a read runs; by the GUI thread otherwise.
    QHash<TMetaDatabase*, TCopy> FCopies;
    QList<TMetaDatabase*> FListened;
    QList<TMetaDatabase*> FPendingForget;
    // Copies let go whose detach the reading thread has not handed back yet.
    QList<TCopy> FReleasing;
    TIFDatabase* FRunning = nullptr;
    bool FReading = false;
    bool FDestroying = false;
    int FCopiesMade = 0;
};

} // namespace harlock
