/*
 * Builds the date, time and decimal variants that the target tests feed into fields, and names
 * dialects and strings in failure messages.
 */
#pragma once

#include "ddl/TargetDialects.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <ostream>

namespace harlock::testing {

inline QVariant Stamp(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ticks = 0)
{
    TFIBTimeStamp ts;
    // Year 0 stands for no date, which TimeOnly relies on.
    ts.Date = y ? QDate(y, m, d) : QDate();
    // Ticks of 1/10000 second: 03:04:05 plus 6 ticks is 11045 * 10000 + 6 = 110450006.
    ts.Time = uint32_t(((hh * 60 + mm) * 60 + ss) * 10000 + ticks);
    return QVariant::fromValue(ts);
}

inline QVariant TimeOnly(int hh, int mm, int ss, int ticks = 0)
{
    return Stamp(0, 0, 0, hh, mm, ss, ticks);
}

inline QVariant Decimal(int64_t unscaled, int scale)
{
    return QVariant::fromValue(TFIBDecimal{unscaled, scale});
}

inline QVariant Null()
{
    return QVariant();
}

inline const char* DialectName(int code)
{
    switch (code) {
    case tdcDB2:
        return "DB2";
    case tdcInterBase:
        return "Firebird";
    case tdcMSSQL:
        return "MSSQL";
    case tdcMySQL:
        return "MySQL";
    case tdcOracle:
        return "Oracle";
    case tdcPostgreSQL:
        return "PostgreSQL";
    default:
        return "other";
    }
}

} // namespace harlock::testing

// Placed in QString's own namespace, where GoogleTest finds it by argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
