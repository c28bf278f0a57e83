#include "widgets/core/ProgramApplication.h"

#include "platform/DeferredDeleteHold.h"

#include <QMessageBox>
#include <QMutex>
#include <QTimer>

#include <exception>

namespace harlock {

namespace {

QMutex gCaughtLock;
QString gLastCaught;
bool gBoxShown = false;

void ShowCaught(const QString& text)
{
    qWarning("An exception left an event handler: %s", qPrintable(text));
    {
        const QMutexLocker locker(&gCaughtLock);
        gLastCaught = text;
    }
    if (gBoxShown || !qApp)
        return;
    gBoxShown = true;
    // Out of the failed event (a paint, a timer): the box's own loop does not run inside it.
    QTimer::singleShot(0, qApp, [text] {
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                        owner);
        box.setObjectName(QStringLiteral("CaughtExceptionBox"));
        box.exec();
        gBoxShown = false;
    });
}

} // namespace

bool DeliverCatchingExceptions(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        ShowCaught(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowCaught(QStringLiteral("Unknown error"));
    }
    return false;
}

QString LastCaughtException()
{
    const QMutexLocker locker(&gCaughtLock);
    return gLastCaught;
}

TProgramApplication::TProgramApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // No deferred deletion runs inside another one or inside a wait that holds them.
    TDeferredDeleteHold::Install();
}

bool TProgramApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverCatchingExceptions([&] { return QApplication::notify(receiver, event); });
}

} // namespace harlock
