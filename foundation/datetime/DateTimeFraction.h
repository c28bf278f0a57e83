#pragma once

#include "foundation/util/SysErrors.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

class QLocale;

namespace harlock {

// Date/time values are Delphi-style doubles: days since 1899-12-30, the fraction the part of
// the day (for dates before that day the fraction still counts forward from midnight).
using TDateTime = double;

// The locale settings the date/time text follows. Names are listed January and Sunday first.
struct TFormatSettings {
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char('.');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    QStringList ShortDayNames;
    QStringList LongDayNames;
    int TwoDigitYearCenturyWindow = 50;
    QString EraName = QStringLiteral("A.D.");

    TFormatSettings();
    // The settings of a Qt locale, its formats turned into the tokens of these routines.
    static TFormatSettings FromLocale(const QLocale& locale);
};

// The process-wide settings (English defaults until the program sets them).
TFormatSettings FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// Ticks of 10^-p second since midnight and days since 0001-01-01 (day 1).
struct TTimeStamp {
    int32_t Time = 0;
    int32_t Date = 0;
};

int32_t TicksPerDay(int precision);

// An empty format means "C". keepSeparators keeps "/" and "-" as written.
QString FormatDateTimeWithFraction(const QString& format, int precision, bool keepSeparators,
                                   TDateTime value, const TFormatSettings& settings);
QString FormatDateTimeWithFraction(const QString& format, int precision, bool keepSeparators,
                                   TDateTime value);

TDateTime EncodeTimeWithFraction(int hour, int minute, int second, int precision, int fraction);
bool TryEncodeTimeWithFraction(int hour, int minute, int second, TDateTime& value,
                               int32_t ticksPerDay, int32_t fractionsPerSecond, int fraction);
void DecodeTimeWithFraction(int precision, TDateTime value, int& hour, int& minute, int& second,
                            int& fraction);

// position: 0-based start in text, and where the parse ended.
bool TryStrToTimeWithFraction(const QString& text, int precision, int& position, TDateTime& value,
                              const TFormatSettings& settings);
bool TryStrToTimeWithFraction(const QString& text, int precision, int& position, TDateTime& value);
TDateTime StrToTimeWithFraction(const QString& text, int precision,
                                const TFormatSettings& settings);
TDateTime StrToTimeWithFraction(const QString& text, int precision);
TDateTime StrToDateTimeWithFraction(const QString& text, int precision,
                                    const TFormatSettings& settings);
TDateTime StrToDateTimeWithFraction(const QString& text, int precision);
// Parses text that follows a display format; sets error instead of raising.
TDateTime StrToDateTimeByFormat(const QString& text, const QString& format, bool& error,
                                const TFormatSettings& settings);
TDateTime StrToDateTimeByFormat(const QString& text, const QString& format, bool& error);

QString NormalizeFractionSeparator(const QString& text, const TFormatSettings& settings);
QString NormalizeFractionSeparator(const QString& text);

TTimeStamp DateTimeToStampWithFraction(int precision, TDateTime value);
TDateTime StampToDateTimeWithFraction(const TTimeStamp& stamp, int precision);
int64_t StampToTicks(const TTimeStamp& stamp, int precision);
TTimeStamp TicksToStamp(int precision, int64_t ticks);
void ValidateStamp(const TTimeStamp& stamp, int32_t ticksPerDay);

// Calendar helpers on TDateTime.
TDateTime EncodeDateValue(int year, int month, int day);
bool TryEncodeDateValue(int year, int month, int day, TDateTime& value);
void DecodeDateValue(TDateTime value, int& year, int& month, int& day);

} // namespace harlock
