/*
 * Runs dependency analyses in worker threads on private copies of a database, and keeps a copy's
 * connection for the next analysis. A worker takes a copy, opens it, does its job and closes the
 * copy unless the job ended well. The destructor of a worker that ended well parks the attached
 * copy, and the next worker for the same database takes it over. A timer, a disconnect of the
 * source, a changed definition serial or the end of the program empties that single slot. Stopping
 * sets flags and cancels the running database operation, while progress goes to the window through
 * signals.
 */
#include "subeditors/DependencyWorker.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectLookup.h"
#include "platform/Quit.h"
#include "platform/fib/FibDatabase.h"
#include "servers/IFObjectPaths.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/core/Controls.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace harlock {

TDependencyCopy::TDependencyCopy(TMetaDatabase* source) : FDatabase(CloneDatabase(source)), FSource(source)
{
    // Open connects on a worker thread, where a login dialog could not be shown.
    FDatabase->SetLoginPrompt(false);
    FDatabase->ClearModifications(false);
}

TDependencyCopy::~TDependencyCopy()
{
    Close();
    FreeClonedDatabase(FDatabase);
}

void TDependencyCopy::Open()
{
    {
        QMutexLocker lock(&FLock);
        if (FCancelled)
            throw Exception(QStringLiteral("Interrupted by user!"));
    }
    // A copy taken from the parking is still connected and skips the connect. The lock is not held
    // here, so Cancel does not wait for a slow connect.
    if (!FDatabase->GetConnected() && !FDatabase->Connect())
        throw Exception(QStringLiteral("Unable to connect to database"));
    // A Cancel during the connect saw FOpen false and only set the flag, so the operation is
    // cancelled here for it. Setting FOpen and testing the flag under one lock leaves no gap
    // between the two.
    QMutexLocker lock(&FLock);
    FOpen = true;
    if (FCancelled)
        FDatabase->GetFIBDatabase()->CancelOperation();
}

void TDependencyCopy::Close()
{
    {
        // A cancel running now ends before the attachment goes; later ones leave it alone.
        QMutexLocker lock(&FLock);
        FOpen = false;
    }
    // A second Close returns here, as when the destructor follows a close in the background.
    if (!FDatabase || !FDatabase->GetConnected())
        return;
    // Close runs in the destructor and in thread functions, where an escaping exception would end
    // the program.
    try {
        FDatabase->Disconnect();
    } catch (const std::exception&) {
        if (TpFIBDatabase* fib = FDatabase->GetFIBDatabase())
            fib->ForceClose();
    }
}

void TDependencyCopy::Cancel()
{
    QMutexLocker lock(&FLock);
    // The flag stays set: a later Open throws, and TakeAttachedCopy does not give the copy out for
    // parking.
    FCancelled = true;
    if (FOpen)
        if (TpFIBDatabase* fib = FDatabase->GetFIBDatabase())
            fib->CancelOperation();
}

bool TDependencyCopy::Cancelled()
{
    QMutexLocker lock(&FLock);
    return FCancelled;
}

namespace {

// Frees a copy on the GUI thread, where copies are made.
void FreeOnGuiThread(TDependencyCopy* copy)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        delete copy;
    else
        QMetaObject::invokeMethod(app, [copy] { delete copy; }, Qt::QueuedConnection);
}

// Detaches the copy in a thread of its own and frees it on the GUI thread afterwards.
void CloseInBackground(std::unique_ptr<TDependencyCopy> copy)
{
    if (!copy)
        return;
    // Ownership passes to the finished handler below. The copy is already detached when it is
    // deleted there, so the application's thread does not wait for the disconnect.
    TDependencyCopy* raw = copy.release();
    QThread* closer = QThread::create([raw] {
        const TWorkerScope counted;
        raw->Close();
    });
    QObject::connect(closer, &QThread::finished, QCoreApplication::instance(), [raw, closer] {
        delete raw;
        closer->deleteLater();
    });
    closer->start();
}

// The one parked copy. Parked and taken on the GUI thread; a disconnect of its database
// drops it at once on the disconnecting thread, so that nothing of the program still
// holds the database afterwards (a drop of the database follows, say).
class TCopyParking : public QObject {
public:
    static TCopyParking& Get()
    {
        // The application owns the parking as its child. The pointer turns null when the parking
        // is deleted, so a later application object gets a new one.
        static QPointer<TCopyParking> parking;
        if (!parking) {
            parking = new TCopyParking;
            parking->setParent(QCoreApplication::instance());
        }
        return *parking;
    }
    ~TCopyParking() override
    {
        // The end of the program: detached here, since nothing waits for a closing thread.
        FTimer.stop();
        Unwatch();
        QMutexLocker lock(&FLock);
        FCopy.reset();
    }

    void Park(std::unique_ptr<TDependencyCopy> copy)
    {
        // Empties the slot and removes the old watch and timer before the new copy moves in.
        Drop();
        auto* source = qobject_cast<TIFDatabase*>(copy->Source());
        TpFIBDatabase* connection = source ? source->GetFIBDatabase() : nullptr;
        if (!connection || !source->GetConnected() || !copy->Database()->GetConnected()) {
            CloseInBackground(std::move(copy));
            return;
        }
        {
            QMutexLocker lock(&FLock);
            FCopy = std::move(copy);
            FSource = source;
            FProgramSerial = TpFIBDatabase::ProgramDefinitionSerial();
        }
        // A direct connection runs DropNow inside the emission, so the disconnecting code goes on
        // only after the copy is closed.
        FWatch = connect(connection, &TpFIBDatabase::BeforeDisconnect, this, [this] { DropNow(); },
                         Qt::DirectConnection);
        FTimer.start(ParkedCopyLifeMs);
    }

    std::unique_ptr<TDependencyCopy> Take(TMetaDatabase* database)
    {
        std::unique_ptr<TDependencyCopy> copy;
        {
            QMutexLocker lock(&FLock);
            if (!FCopy || FCopy->Source() != database)
                return {};
            // FSource turns null when the source is destroyed, which rules out a new database at
            // the same address. The serial must be unchanged too: a copy parked at 7 and asked for
            // at 8 is dropped.
            if (FSource && database->GetConnected() && FProgramSerial == TpFIBDatabase::ProgramDefinitionSerial())
                copy = std::move(FCopy);
        }
        if (!copy) {
            // Called after the lock is released, since Drop takes the same non-recursive mutex.
            Drop();
            return {};
        }
        FTimer.stop();
        Unwatch();
        return copy;
    }

    bool Holds(TMetaDatabase* database)
    {
        QMutexLocker lock(&FLock);
        return FCopy && FCopy->Source() == database;
    }

    // GUI thread: the copy goes in a thread of its own.
    void Drop()
    {
        FTimer.stop();
        Unwatch();
        std::unique_ptr<TDependencyCopy> copy;
        {
            QMutexLocker lock(&FLock);
            copy = std::move(FCopy);
        }
        CloseInBackground(std::move(copy));
    }

private:
    TCopyParking()
    {
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, [this] { Drop(); });
        // Detached while the program's models still stand.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            FTimer.stop();
            Unwatch();
            DropNow();
        });
    }
    // Any thread: the database is going; its copy goes first.
    void DropNow()
    {
        // Leaves the timer and the watch alone, because they belong to the GUI thread. A timer
        // that fires later finds the slot empty and does nothing more.
        std::unique_ptr<TDependencyCopy> copy;
        {
            QMutexLocker lock(&FLock);
            copy = std::move(FCopy);
        }
        if (!copy)
            return;
        copy->Close();
        FreeOnGuiThread(copy.release());
    }
    void Unwatch()
    {
        if (FWatch)
            disconnect(FWatch);
        FWatch = {};
    }

    // Guards FCopy, FSource and FProgramSerial; FWatch and FTimer are used on the GUI thread only.
    QMutex FLock;
    std::unique_ptr<TDependencyCopy> FCopy;
    QPointer<TIFDatabase> FSource;
    uint64_t FProgramSerial = 0;
    QMetaObject::Connection FWatch;
    QTimer FTimer;
};

} // namespace

void ParkDependencyCopy(std::unique_ptr<TDependencyCopy> copy)
{
    // Without an application object the copy is freed here, and its destructor detaches it.
    if (copy && QCoreApplication::instance())
        TCopyParking::Get().Park(std::move(copy));
}

std::unique_ptr<TDependencyCopy> TakeDependencyCopy(TMetaDatabase* database)
{
    if (QCoreApplication::instance())
        if (std::unique_ptr<TDependencyCopy> parked = TCopyParking::Get().Take(database))
            return parked;
    return std::make_unique<TDependencyCopy>(database);
}

bool HasParkedDependencyCopy(TMetaDatabase* database)
{
    return QCoreApplication::instance() && TCopyParking::Get().Holds(database);
}

void DropParkedDependencyCopies()
{
    if (QCoreApplication::instance())
        TCopyParking::Get().Drop();
}

TDependencyWorker::TDependencyWorker(TMetaDatabase* database, std::unique_ptr<TDependencyCopy> copy)
    : FCopy(copy ? std::move(copy) : TakeDependencyCopy(database))
{
}

TDependencyWorker::~TDependencyWorker()
{
    // A copy that is still connected but not fit for parking, as when the worker never ran, is
    // closed in the background so that this destructor does not wait.
    if (std::unique_ptr<TDependencyCopy> attached = TakeAttachedCopy())
        ParkDependencyCopy(std::move(attached));
    else if (FCopy && FCopy->Database() && FCopy->Database()->GetConnected())
        CloseInBackground(std::move(FCopy));
}

void TDependencyWorker::Stop()
{
    // Set before the cancel: the cancelled work may return at once, and RunOnCopy must then
    // already see the flag.
    FTerminated = true;
    if (FCopy)
        FCopy->Cancel();
}

std::unique_ptr<TDependencyCopy> TDependencyWorker::TakeAttachedCopy()
{
    // isFinished ensures that the worker's thread no longer uses the copy. After a successful call
    // FCopy is null, so a second call returns nothing.
    if (!FCopy || !FKeepCopy || FTerminated || FCopy->Cancelled() || !isFinished())
        return {};
    return std::move(FCopy);
}

void StopAndRelease(TDependencyWorker* worker, QObject* owner)
{
    worker->Stop();
    worker->disconnect(owner);
    // Connected before the test below, so a thread that ends in between is still freed; calling
    // deleteLater twice does no harm.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (worker->isFinished())
        worker->deleteLater();
}

void TDependencyWorker::RunOnCopy(const std::function<void(TIFDatabase* database)>& work)
{
    // The end of the program waits for the worker before it frees what it uses.
    const TWorkerScope counted;
    try {
        if (!FTerminated) {
            FCopy->Open();
            work(FCopy->Database());
            // An exception skips this line, so a failed job leaves the flag false and the copy is
            // closed below.
            FKeepCopy = !FTerminated;
        }
    } catch (const std::exception& error) {
        FError = QString::fromUtf8(error.what());
        // Keeps a failure without a text from looking like success.
        if (FError.isEmpty())
            FError = QStringLiteral("?");
    }
    if (!FKeepCopy)
        FCopy->Close();
}

void TDependencyCopyOpener::run()
{
    RunOnCopy([this](TIFDatabase* copy) {
        // The flag is tested before each list, so a stop takes effect between the two.
        for (TIFDBObject kind : {ifobCheck, ifobIndex})
            if (TIFList* list = FTerminated ? nullptr : IFLightList(copy, kind))
                list->CheckRefresh();
    });
}

TIFDependencyProgress TDependencyWorker::Progress()
{
    TIFDependencyProgress progress;
    progress.Start = [this](int steps) {
        FPosition = 0;
        emit StageStarted(steps);
    };
    progress.Step = [this] {
        ++FPosition;
        // One queued step at a time: the GUI reads the latest position.
        if (!FStepPosted.exchange(true))
            emit ProgressStepped(FPosition);
        return FTerminated.load();
    };
    return progress;
}

void FollowDependencyWorker(TDependencyWorker* worker, QObject* window, TWaitingFrame* waiting, QProgressBar* bar,
                            const std::function<bool()>& current, const std::function<void(const QString&)>& status,
                            const std::function<void(int percent)>& changed)
{
    QObject::connect(worker, &TDependencyWorker::StageStarted, window, [=](int maximum) {
        // Signals already queued by a replaced worker can still arrive; current() turns them away.
        if (!current())
            return;
        waiting->ShowWaiting();
        // A maximum of 0 or less gives the range 0 to 0, which the bar shows as busy.
        bar->setRange(0, std::max(0, maximum));
        bar->setValue(0);
        bar->show();
        if (changed)
            changed(0);
    });
    QObject::connect(worker, &TDependencyWorker::ProgressStepped, window, [=](int) {
        if (!current())
            return;
        // Acknowledged before the position is read, so that a step in between posts a new signal
        // and is not missed.
        worker->StepReceived();
        bar->setValue(std::min(bar->maximum(), worker->Position()));
        // Adding half the maximum rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67.
        // A maximum of 0 is skipped, as it would divide by zero.
        if (changed && bar->maximum() > 0)
            changed(std::min(100, (bar->value() * 100 + bar->maximum() / 2) / bar->maximum()));
    });
    QObject::connect(worker, &TDependencyWorker::StatusText, window, [=](const QString& text) {
        if (current())
            status(text);
    });
}

// The label and the progress bar are returned through the reference parameters but belong to the
// returned widget.
QWidget* CreateDependencyStatusBar(QWidget* parent, const QString& name, QLabel*& text, QProgressBar*& progress)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 1, 2, 1);
    text = Named("laStatus", new QLabel(bar));
    progress = Named("pbProgress", new QProgressBar(bar));
    progress->setMaximumWidth(160);
    progress->hide();
    layout->addWidget(text, 1);
    layout->addWidget(progress);
    return bar;
}

} // namespace harlock
