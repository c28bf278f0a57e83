#pragma once

#include <QByteArray>
#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

#include <ibase.h>

namespace harlock {

// A server date-time at its native precision of 1/10,000 s. A null date means
// a time-only value; Time is always the time of day in 1/10,000 s.
struct TFIBTimeStamp {
    QDate Date;
    uint32_t Time = 0;

    static constexpr uint32_t TicksPerSecond = 10000;
    static constexpr uint32_t TicksPerDay = 86400u * TicksPerSecond;

    bool operator==(const TFIBTimeStamp&) const = default;

    static TFIBTimeStamp fromISC(const ISC_TIMESTAMP& ts);
    static TFIBTimeStamp fromISCDate(ISC_DATE date);
    static TFIBTimeStamp fromISCTime(ISC_TIME time);
    ISC_TIMESTAMP toISC() const;
    ISC_DATE toISCDate() const;
    ISC_TIME toISCTime() const { return Time; }

    // Days since 1899-12-30, the time of day as the fraction.
    double toDateTime() const;
    static TFIBTimeStamp fromDateTime(double value);
    QDateTime toQDateTime() const;
    static TFIBTimeStamp fromQDateTime(const QDateTime& value);
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Time / 10)); }
    static TFIBTimeStamp fromQTime(const QTime& value);

    // "YYYY-MM-DD HH:MM:SS.ffff" with `digits` fraction digits (0-4); a
    // time-only value gives the time part only.
    QString toString(int digits = 4) const;
    // Reads "YYYY-MM-DD[ HH:MM[:SS[.f...]]]", "DD.MM.YYYY ..." and "HH:MM[:SS[.f]]".
    static std::optional<TFIBTimeStamp> fromString(const QString& text);
};

// An exact decimal: Unscaled * 10^Scale (Scale <= 0 as on the server).
struct TFIBDecimal {
    int64_t Unscaled = 0;
    int Scale = 0;

    bool operator==(const TFIBDecimal& other) const = default;
    QString toString() const;
    // The same text as Latin-1 bytes.
    QByteArray toLatin1() const;
    double toDouble() const;
    // Exact parse of "[-]digits[.digits]" rescaled to `scale` (rounded half away
    // from zero); nullopt on malformed text or overflow.
    static std::optional<TFIBDecimal> fromString(const QString& text, int scale);
    std::optional<TFIBDecimal> rescaled(int scale) const;
};

// The Firebird character-set ids (RDB$CHARACTER_SET_ID) and their names.
QString FIBCharsetName(int charsetId);
// The most bytes one character takes in the character set.
int FIBCharsetBytesPerChar(int charsetId);
// -1 when the name is not a Firebird character set.
int FIBCharsetId(const QString& name);
// UNICODE_FSS, UTF8, UNICODE_BE, UNICODE_LE.
bool IsUnicodeCharset(const QString& name);

// Registers the QVariant conversions of the types above (to QString and double).
void RegisterFIBMetaTypes();

} // namespace harlock

Q_DECLARE_METATYPE(harlock::TFIBTimeStamp)
Q_DECLARE_METATYPE(harlock::TFIBDecimal)
