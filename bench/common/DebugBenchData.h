#pragma once
// The summing procedure the debugger benches step: N loop turns, its limit out of reach.
#include <QString>
#include <QVariantMap>

namespace harlock::bench {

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
    return {{QStringLiteral("N"), n}, {QStringLiteral("LIMIT"), qlonglong(4000000000000000000LL)}};
}

} // namespace harlock::bench
