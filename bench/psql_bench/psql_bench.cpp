// psql_bench FILE [TERMINATOR] [SECONDS]
// Analyzes every routine of a script (routines separated by lines that hold only the
// terminator, "^" by default; lines starting with "--@" are skipped) and prints how many
// routines per second the PSQL analyzer handles.
#include "sqlparse/script/PsqlContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

// Splits the script into routines in memory, then analyzes the whole list again and again until
// the time is used up. Reading and splitting stay outside the clock, so the rate is that of
// CreateAndAnalyze alone, apart from the loop itself.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [TERMINATOR] [SECONDS]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString terminator = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("^");
    const double seconds = argc > 3 ? std::atof(argv[3]) : 2.0;

    QStringList routines;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Trimming lets a terminator with spaces or a carriage return around it still match.
        if (line.trimmed() == terminator) {
            QString text = lines.join(QLatin1Char('\n')).trimmed();
            if (!text.isEmpty())
                routines.append(text);
            lines.clear();
        } else if (!line.startsWith(QLatin1String("--@"))) {
            lines.append(line);
        }
    }
    // The last routine needs no terminator after it.
    QString rest = lines.join(QLatin1Char('\n')).trimmed();
    if (!rest.isEmpty())
        routines.append(rest);
    // An empty list would leave analysed at 0, the divisor further down.
    if (routines.isEmpty()) {
        std::fprintf(stderr, "no routines in %s\n", argv[1]);
        return 1;
    }

    int64_t analysed = 0, refused = 0;
    QElapsedTimer timer;
    timer.start();
    // The time is checked only between passes, so at least one full pass runs and each routine has
    // equal weight.
    do {
        for (const QString& routine : routines) {
            auto ctx = harlock::CreateAndAnalyze(routine);
            if (ctx && !ctx->ErrorText.isEmpty())
                ++refused;
            ++analysed;
        }
    } while (timer.nsecsElapsed() < int64_t(seconds * 1e9));
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    std::printf("routines %lld\n", static_cast<long long>(routines.size()));
    // With 3 routines, 1 of them refused, 10 passes give 10 * 3 / 30 = 1.
    std::printf("refused_per_pass %lld\n",
                static_cast<long long>(refused * routines.size() / analysed));
    std::printf("routines_per_second %.0f\n", double(analysed) / elapsed);
    return 0;
}
