#pragma once

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace harlock {

// The locale whose formats stand for the system's; QLocale::system() unless
// a locale is pinned (tests).
QLocale SystemLocale();
void PinSystemLocale(const QLocale& locale);
void UnpinSystemLocale();

// The system formats in the program's display-format letters
// (d, m, yy, yyyy, h, hh, mm, ss, AM/PM).
QString SystemShortDateFormat();
QString SystemShortTimeFormat();
QString SystemLongTimeFormat();
QChar SystemDecimalSeparator();
QChar SystemThousandSeparator();
QChar SystemDateSeparator();
QChar SystemTimeSeparator();
// Decimal digits of currency amounts.
int32_t SystemCurrencyDecimals();

// The comparison key of a dotted version text: 5.0.0.0 gives 5000000,
// 5.5.3.52046 gives 50503052046; a text without digits gives 0.
int64_t VersionStringToNumber(const QString& text);

// "<~XX~>" (two upper-case hexadecimal digits naming a character 0-31, a
// double quote or "<") becomes that character; the enclosing quotes stay.
QByteArray ReplaceTextMacros(const QByteArray& text);
QString ReplaceTextMacros(const QString& text);
// The inverse, with the whole result in double quotes; a "<" that opens a
// sequence that would decode is itself written as "<~3C~>".
QByteArray EncodeTextMacros(const QByteArray& text);
QString EncodeTextMacros(const QString& text);

// Visual styles count as active here, and the native look never is.
bool IsThemeActive();
bool IsNativeLookActive();

} // namespace harlock
