#include "subeditors/DependencyWorker.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "platform/Quit.h"
#include "platform/fib/FibDatabase.h"
#include "servers/IFObjectPaths.h"
#include "shell/dialogs/WaitingFm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace harlock {

TDependencyCopy::TDependencyCopy(TMetaDatabase* source) : FDatabase(CloneDatabase(source))
{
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
    if (!FDatabase->GetConnected() && !FDatabase->Connect())
        throw Exception(QStringLiteral("Unable to connect to database"));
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
    if (!FDatabase || !FDatabase->GetConnected())
        return;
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
    FCancelled = true;
    if (FOpen)
        if (TpFIBDatabase* fib = FDatabase->GetFIBDatabase())
            fib->CancelOperation();
}

TDependencyWorker::TDependencyWorker(TMetaDatabase* database) : FCopy(std::make_unique<TDependencyCopy>(database)) {}

TDependencyWorker::~TDependencyWorker() = default;

void TDependencyWorker::Stop()
{
    FTerminated = true;
    FCopy->Cancel();
}

void TDependencyWorker::RunOnCopy(const std::function<void(TIFDatabase* database)>& work)
{
    // The end of the program waits for the worker before it frees what it uses.
    const TWorkerScope counted;
    try {
        if (!FTerminated) {
            FCopy->Open();
            work(FCopy->Database());
        }
    } catch (const std::exception& error) {
        FError = QString::fromUtf8(error.what());
        if (FError.isEmpty())
            FError = QStringLiteral("?");
    }
    FCopy->Close();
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
        if (!current())
            return;
        waiting->ShowWaiting();
        bar->setRange(0, std::max(0, maximum));
        bar->setValue(0);
        bar->show();
        if (changed)
            changed(0);
    });
    QObject::connect(worker, &TDependencyWorker::ProgressStepped, window, [=](int) {
        if (!current())
            return;
        worker->StepReceived();
        bar->setValue(std::min(bar->maximum(), worker->Position()));
        if (changed && bar->maximum() > 0)
            changed(std::min(100, (bar->value() * 100 + bar->maximum() / 2) / bar->maximum()));
    });
    QObject::connect(worker, &TDependencyWorker::StatusText, window, [=](const QString& text) {
        if (current())
            status(text);
    });
}

QWidget* CreateDependencyStatusBar(QWidget* parent, const QString& name, QLabel*& text, QProgressBar*& progress)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 1, 2, 1);
    text = new QLabel(bar);
    text->setObjectName(QStringLiteral("laStatus"));
    progress = new QProgressBar(bar);
    progress->setObjectName(QStringLiteral("pbProgress"));
    progress->setMaximumWidth(160);
    progress->hide();
    layout->addWidget(text, 1);
    layout->addWidget(progress);
    return bar;
}

} // namespace harlock
