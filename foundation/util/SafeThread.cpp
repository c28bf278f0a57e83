/*
 * Catches an Exception raised by the termination notification and shows it through Synchronize,
 * using the installed presenter or, without one, standard error.
 */
#include "foundation/util/SafeThread.h"

#include <QMutex>

#include <cstdio>

namespace harlock {

namespace {

QMutex presenterMutex;
TSafeThread::ErrorPresenter& presenter()
{
    static TSafeThread::ErrorPresenter p;
    return p;
}

void writeToConsole(const QString& message)
{
    std::fflush(stdout);
    const QByteArray text = message.left(1023).toLocal8Bit() + "\r\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void TSafeThread::SetErrorPresenter(ErrorPresenter p)
{
    QMutexLocker lock(&presenterMutex);
    presenter() = std::move(p);
}

void TSafeThread::DoTerminate()
{
    try {
        TThread::DoTerminate();
    } catch (const Exception& e) {
        // Points at the caught exception, which lives only until this handler ends, so it is
        // cleared before then.
        FException = &e;
        try {
            Synchronize([this] { ShowThreadError(); });
        } catch (...) {
        }
        FException = nullptr;
    }
}

void TSafeThread::ShowThreadError()
{
    if (!FException)
        return;
    // The presenter is copied under the lock and called outside it, so it may call
    // SetErrorPresenter itself without a deadlock.
    ErrorPresenter show;
    {
        QMutexLocker lock(&presenterMutex);
        show = presenter();
    }
    const QString caption = QStringLiteral("Application Error").left(63);
    if (show)
        show(caption, FException->Message());
    else
        writeToConsole(FException->Message());
}

} // namespace harlock
