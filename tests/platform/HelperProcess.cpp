/*
 * Drives a separate helper program for the platform tests. A helper is started, and where needed
 * waited for until it prints its ready line; the caller owns the process and ends it with
 * finishHelper, which waits for its own end, or with killHelper. Failures to start, to get ready
 * or to finish are reported to the running test, and a null pointer or -1 tells the caller.
 */
#include "tests/platform/HelperProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace harlock::test {

std::unique_ptr<QProcess> startHelper(const QStringList& args)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(HARLOCK_PLATFORM_HELPER), args);
    if (!process->waitForStarted(10000)) {
        ADD_FAILURE() << "helper did not start: " << process->errorString().toStdString();
        return nullptr;
    }
    return process;
}

std::unique_ptr<QProcess> startReadyHelper(const QStringList& args)
{
    auto process = startHelper(args);
    if (!process)
        return nullptr;
    // Output may arrive in pieces, so it is collected until the whole line is there.
    QByteArray out;
    while (!out.contains("ready\n")) {
        if (!process->waitForReadyRead(10000)) {
            ADD_FAILURE() << "helper not ready: " << process->readAllStandardError().toStdString();
            killHelper(*process);
            return nullptr;
        }
        out += process->readAllStandardOutput();
    }
    return process;
}

int finishHelper(QProcess& process)
{
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "helper did not finish";
        killHelper(process);
        return -1;
    }
    // A crash answers -1 without reporting a failure, whereas a nonzero exit code is both reported
    // and returned.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (process.exitCode() != 0)
        ADD_FAILURE() << "helper failed: " << process.readAllStandardError().toStdString();
    return process.exitCode();
}

void killHelper(QProcess& process)
{
    process.kill(); // SIGKILL
    process.waitForFinished(10000);
}

QString uniqueName(const QString& stem)
{
    return QStringLiteral("%1-test-%2").arg(stem).arg(::getpid());
}

} // namespace harlock::test
