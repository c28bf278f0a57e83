/*
 * A zero timer on qApp runs act after the caller returns; quiet exceptions are swallowed and
 * standard ones shown, so neither reaches the event loop.
 */
#include "shell/DeferredRequest.h"

#include "platform/Exception.h"
#include "shell/dialogs/dnDialogs.h"

#include <QCoreApplication>
#include <QTimer>

namespace harlock {

void RunDeferred(std::function<void()> act)
{
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        try {
            act();
        } catch (const EQuietException&) {
        } catch (const std::exception& e) {
            ErrorMessage(QString::fromUtf8(e.what()));
        }
    });
}

} // namespace harlock
