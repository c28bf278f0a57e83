#pragma once

#include <QProcess>
#include <QStringList>

#include <memory>

namespace harlock::test {

// Starts the platform helper with args and waits (10 s at most) for its "ready" line.
// Null when it did not get ready; the failure is reported to GoogleTest.
std::unique_ptr<QProcess> startReadyHelper(const QStringList& args);
// Runs the helper to its end (60 s at most) and answers its exit code (-1 on a crash).
std::unique_ptr<QProcess> startHelper(const QStringList& args);
int finishHelper(QProcess& process);
// SIGKILLs the helper and waits for it.
void killHelper(QProcess& process);
// A name for named objects unique to this test process.
QString uniqueName(const QString& stem);

} // namespace harlock::test
