// A second running copy for the explorer tests: holds one use count of the name given
// as its argument (as a copy that has the database connected does), says "ready" and
// waits until it is killed.
#include "platform/UseCounter.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    harlock::UseCounter counter(QString::fromLocal8Bit(argv[1]));
    if (!counter.AcquireSync())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
