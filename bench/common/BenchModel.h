#pragma once

// The Firebird database model a window benchmark runs on, and the wait for its work.

#include "ibmodel/IBMeta.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace harlock::bench {

// Runs the events until done holds or ms pass; the last answer.
inline bool waitFor(const std::function<bool()>& done, int ms = 1800000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return done();
}

// The registration of the bench database ("host:/path" or a local path), the login
// from ISC_USER and ISC_PASSWORD.
// "host:path" or "host/port:path" (a proxy's port, say) as the registration's fields.
inline void setConnection(TIFDatabase& model, const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon > 1) {
        const QString host = name.left(colon);
        const qsizetype slash = host.indexOf(QLatin1Char('/'));
        model.SetHost(host.left(slash).toUtf8());
        if (slash > 0)
            model.SetPort(host.mid(slash + 1).toUtf8());
        model.SetName(name.mid(colon + 1).toUtf8());
    } else {
        model.SetName(name.toUtf8());
    }
}

inline void registerModel(TIFDatabase& model, const QString& name)
{
    setConnection(model, name);
    model.SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
    model.SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
    model.SetCharSet("UTF8");
    model.SetLoginPrompt(false);
    model.SharedConnection = true;
    model.AsyncQueryExecution = true;
    model.ClearModifications(false);
}

} // namespace harlock::bench
