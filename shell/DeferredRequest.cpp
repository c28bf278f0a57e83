#include "shell/DeferredRequest.h"

#include "platform/Exception.h"
#include "shell/dialogs/dnDialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace harlock {

TDeferredRequest::TDeferredRequest(QObject* request, std::initializer_list<const char*> names)
{
    if (request)
        for (const char* name : names)
            if (request->property(name).isValid())
                setProperty(name, request->property(name));
    Schedule();
}

bool TDeferredRequest::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange)
        Schedule();
    return QObject::event(event);
}

void TDeferredRequest::Schedule()
{
    if (FScheduled)
        return;
    FScheduled = true;
    QTimer::singleShot(0, qApp, [self = QPointer<TDeferredRequest>(this)] {
        if (!self)
            return;
        try {
            self->Act();
        } catch (const EQuietException&) {
        } catch (const std::exception& e) {
            ErrorMessage(QString::fromUtf8(e.what()));
        }
        self->deleteLater();
    });
}

} // namespace harlock
