/*
 * Runs one fixed summing procedure under the debug engine and times it. DebugSumInputs builds the
 * two arguments, and RunDebugSum hands them to a local TDebugEngine with the source text, runs it
 * to the end, then checks the outcome before it answers. Each loop turn suspends once, so n turns
 * must leave n result rows, and that count is the proof that the whole loop was stepped.
 */
#pragma once
// The summing procedure the debugger benches step: N loop turns, its limit out of reach.
#include "platform/fib/FibDatabase.h"
#include "script/debug/DebugEngine.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

namespace harlock::bench {

// S adds up the squares of J: N = 3 gives rows with S = 1, 5 and 14.
inline const char* const DebugSumSource = "CREATE PROCEDURE DBG_SUM (N INTEGER, LIMIT BIGINT) RETURNS (I INTEGER, "
                           "S BIGINT, NOTE VARCHAR(20)) AS\n"
                           "DECLARE VARIABLE J INTEGER = 0;\n"
                           "BEGIN\n"
                           "  S = 0;\n"
                           "  NOTE = 'ok';\n"
                           "  WHILE (J < N) DO\n"
                           "  BEGIN\n"
                           "    J = J + 1;\n"
                           "    I = J;\n"
                           "    S = S + J * J;\n"
                           "    IF (S > LIMIT) THEN\n"
                           "      EXCEPTION DBG_E;\n"
                           "    SUSPEND;\n"
                           "  END\n"
                           "  WHEN EXCEPTION DBG_E DO\n"
                           "  BEGIN\n"
                           "    NOTE = 'limit';\n"
                           "    SUSPEND;\n"
                           "  END\n"
                           "END";

inline QVariantMap DebugSumInputs(int n)
{
    // The sum grows as about n^3 / 3, so this limit holds until n nears 2.29 million; beyond that
    // the WHEN branch would end the loop early.
    return {{QStringLiteral("N"), n}, {QStringLiteral("LIMIT"), qlonglong(4000000000000000000LL)}};
}

// Steps the procedure of n loop turns to its end through the engine alone; answers the
// seconds taken. The statement texts sent go to log.
inline double RunDebugSum(TpFIBDatabase& db, int n, QStringList& log)
{
    TDebugEngine engine;
    engine.SetConnection(&db, {QStringLiteral("concurrency"), QStringLiteral("nowait")}, 3);
    engine.SqlLog = &log;
    QElapsedTimer timer;
    timer.start();
    engine.Start(QStringLiteral("DBG_SUM"), QString::fromUtf8(DebugSumSource), dokProcedure, DebugSumInputs(n));
    engine.RunToEnd(100000000);
    // Taken before the checks and Reset, so neither counts in the figure.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (engine.LastFailure().Failed)
        throw std::runtime_error(engine.LastFailure().Message.toStdString());
    if (engine.Results().size() != n)
        throw std::runtime_error("engine: wrong number of rows");
    engine.Reset();
    return seconds;
}

} // namespace harlock::bench
