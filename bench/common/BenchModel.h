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
inline void registerModel(TIFDatabase& model, const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon > 1) {
        model.SetHost(name.left(colon).toUtf8());
        model.SetName(name.mid(colon + 1).toUtf8());
    } else {
        model.SetName(name.toUtf8());
    }
    model.SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
    model.SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
    model.SetCharSet("UTF8");
    model.SetLoginPrompt(false);
    model.SharedConnection = true;
    model.AsyncQueryExecution = true;
    model.ClearModifications(false);
}

} // namespace harlock::bench
