#pragma once

// A connection check of a database's settings: a throw-away copy connects in a worker
// behind a wait box with Cancel, so that a silent server never holds the window.

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QComboBox;
class QObject;
class QThread;
class QWidget;

namespace harlock {

class TIFDatabase;

struct TDatabaseProbeResult {
    std::atomic<bool> Done{false};
    bool Connected = false;
    // Read only when asked for: the database's character sets and its default one.
    QStringList Charsets;
    QString DefaultCharset;
    std::exception_ptr Error;
};

// Connects probe (a copy in no collection; taken over, detached and freed in the worker,
// also after a cancel) with its login prompt off and its errors raised. The wait box is
// window-modal to owner; quiet shows it only when the check lasts. Empty when cancelled or
// when owner went meanwhile.
std::shared_ptr<TDatabaseProbeResult> RunDatabaseProbe(QWidget* owner, TIFDatabase* probe,
                                                       bool readCharsets, bool quiet);
// The same with probing (the owner's own flag) set while the check runs; it is cleared
// again unless owner went meanwhile.
std::shared_ptr<TDatabaseProbeResult> RunDatabaseProbe(QWidget* owner, TIFDatabase* probe, bool readCharsets,
                                                       bool quiet, bool& probing);
// The same without a wait box and without waiting: done runs on the GUI thread once the
// check ended, unless owner went meanwhile.
void StartDatabaseProbe(QObject* owner, TIFDatabase* probe, bool readCharsets,
                        std::function<void(const std::shared_ptr<TDatabaseProbeResult>&)> done);
// A check that failed: its error goes to the database-error display unless quiet.
bool ProbeFailed(const TDatabaseProbeResult& result, bool quiet);
// Test Connection's answer: "Connected!", or the error as ProbeFailed shows it.
void ReportTestConnection(const TDatabaseProbeResult& result);
// Whether a window may read the character sets for the database name: a quiet read only once
// the name was edited (nameEdited is cleared), none while a check runs or without a name.
bool CharsetReadDue(bool quiet, bool& nameEdited, bool probing, const QString& databaseName);
// Whether a character set read answered: not when cancelled or failed; a quiet failure
// selects the first entry of charsets.
bool CharsetReadAnswered(const TDatabaseProbeResult* result, bool quiet, QComboBox* charsets);
// Workers of connection checks still running, abandoned ones included.
int RunningDatabaseProbes();

} // namespace harlock
