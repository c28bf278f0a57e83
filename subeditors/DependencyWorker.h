#pragma once

// What the dependency workers share: the private connection they read through (a copy of
// the database's registration in a scratch repository, connected by the worker and
// disconnected or parked for the next worker after it, whose running server call any
// thread may cancel), the stop request, the progress
// they post and the status bar the windows show it in.

#include "ibmodel/IBAllDependencies.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

namespace harlock {

class TIFDatabase;
class TMetaDatabase;

class TDependencyCopy {
public:
    // Made and freed on the GUI thread.
    explicit TDependencyCopy(TMetaDatabase* source);
    ~TDependencyCopy();
    TDependencyCopy(const TDependencyCopy&) = delete;
    TDependencyCopy& operator=(const TDependencyCopy&) = delete;

    // Worker: attaches the copy; throws with the server's message when it cannot.
    void Open();
    // Worker: detaches the copy (errors dropped).
    void Close();
    // Any thread: asks the server to end the copy's running call.
    void Cancel();
    TIFDatabase* Database() const { return FDatabase; }
    TMetaDatabase* Source() const { return FSource; }
    bool Cancelled();

private:
    TIFDatabase* FDatabase = nullptr;
    TMetaDatabase* FSource = nullptr;
    QMutex FLock;
    bool FOpen = false;
    bool FCancelled = false;
};

// GUI thread. A copy whose run ended well stays attached for a while, for the next worker
// on the same database: an attach costs about as much as reading the dependencies. It is
// detached when the database disconnects or is dropped (at once, before the database's
// own detach), and in a thread of its own when another copy is parked, when it was not
// taken for ParkedCopyLifeMs, or when it is asked for after an attachment of the program
// changed definitions (changes by other programs are not seen).
void ParkDependencyCopy(std::unique_ptr<TDependencyCopy> copy);
// The parked copy of the database, or a new one.
std::unique_ptr<TDependencyCopy> TakeDependencyCopy(TMetaDatabase* database);
// Whether a copy of the database is parked.
bool HasParkedDependencyCopy(TMetaDatabase* database);
// Detaches the parked copy.
void DropParkedDependencyCopies();
constexpr int ParkedCopyLifeMs = 30000;

// A worker reading dependencies on its own copy of a database. Progress and status texts
// reach the GUI thread through its signals; results are read after `finished`.
class TDependencyWorker : public QThread {
    Q_OBJECT
public:
    // GUI thread; the copy of the registration is made here unless one is given (the
    // attached copy of an opener, say).
    explicit TDependencyWorker(TMetaDatabase* database, std::unique_ptr<TDependencyCopy> copy = {});
    ~TDependencyWorker() override;

    // Any thread: the run stops at its next row and the server ends a running call.
    void Stop();
    // GUI thread, after `finished`: the attached copy of a run that ended well (the worker
    // keeps no copy then), else nullptr.
    std::unique_ptr<TDependencyCopy> TakeAttachedCopy();
    bool Stopped() const { return FTerminated; }
    // Empty on success.
    const QString& Error() const { return FError; }
    int Position() const { return FPosition; }
    // The GUI has taken the last posted step; the next step posts again.
    void StepReceived() { FStepPosted = false; }

signals:
    void StageStarted(int maximum);
    void ProgressStepped(int position);
    void StatusText(const QString& text);

protected:
    // Opens the copy, runs the work on it and keeps an error's text; the copy is closed
    // unless the work ended well, and then parked when the worker goes.
    void RunOnCopy(const std::function<void(TIFDatabase* database)>& work);
    // Progress for GetAllDependencies: a stage per start, one queued step at a time.
    TIFDependencyProgress Progress();

    std::atomic<bool> FTerminated = false;

private:
    std::unique_ptr<TDependencyCopy> FCopy;
    bool FKeepCopy = false;
    std::atomic<int> FPosition = 0;
    std::atomic<bool> FStepPosted = false;
    QString FError;
};

// Attaches a copy of the database ahead of a first load and reads the constraint and index
// lists every load reads on a new attachment; the copy is parked when the worker goes,
// unless it failed or was stopped.
class TDependencyCopyOpener : public TDependencyWorker {
    Q_OBJECT
public:
    using TDependencyWorker::TDependencyWorker;

protected:
    void run() override;
};

class TWaitingFrame;

// GUI thread: stops the worker, which frees itself once it has ended; owner no longer hears
// from it.
void StopAndRelease(TDependencyWorker* worker, QObject* owner);

// Follows a worker on a window while current() says it is the window's: a stage shows the
// waiting panel and resets the bar, a step moves the bar, a status text goes to status;
// changed(percent) runs after each stage and step.
void FollowDependencyWorker(TDependencyWorker* worker, QObject* window, TWaitingFrame* waiting, QProgressBar* bar,
                            const std::function<bool()>& current, const std::function<void(const QString&)>& status,
                            const std::function<void(int percent)>& changed = {});

// The status line of a dependency window: a text and a progress bar (hidden).
QWidget* CreateDependencyStatusBar(QWidget* parent, const QString& name, QLabel*& text, QProgressBar*& progress);

} // namespace harlock
