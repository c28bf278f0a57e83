#pragma once

#include "foundation/datetime/DateTimeFraction.h"

#include <QByteArray>
#include <QString>

namespace harlock {

// The pack's conversion of a date-time text, with the given formats: the standard
// conversion, the short date format as a mask, the system locale's conventions with
// that short date format, a date serial, the mask "yyyy-mm-ddThh:nn:ss", and last the
// system locale's own short date (what the export writes by default). False leaves value
// unchanged.
bool TryTextToDateTime(const QString& text, const TFormatSettings& settings, TDateTime& value);
// The text read by a mask of Y M D H N S Z A tokens; 0 when it does not fit. MMM and
// MMMM match the English month names and then those of settings.
TDateTime ParseDateByFormat(const QString& text, const QString& mask,
                            const TFormatSettings& settings);
TDateTime ParseDateByFormat(const QString& text, const QString& mask);
// The same with its own answer, so that 1899-12-30 (the date 0) is a date too; whole: false
// when the text goes on past the mask with more than blanks.
bool TryParseDateByFormat(const QString& text, const QString& mask, const TFormatSettings& settings,
                          TDateTime& value, bool whole = false);

QString DigitsOnly(const QString& text);
QString NoBreakToSpace(const QString& text);
// text when it reads back through the formats to value (to the server's 1/10000 s), else the
// serial number with the formats' decimal separator.
QString DateTextOrSerial(const QString& text, TDateTime value, const TFormatSettings& settings);
// A duration of days as elapsed hours past 24 as they are ("[h]:mm:ss": 1.5 is 36:00:00),
// milliseconds after the decimal separator where there are any.
QString ElapsedTimeText(double days, QChar timeSeparator, QChar decimalSeparator);
// Letters read in base 26 with each character's digit; empty or more than maxLetters
// characters (0: any number): 0. The column-letter routines of the pack share it.
int LettersBase26(const QString& letters, int maxLetters, int (*digit)(QChar));
// A = 1, Z = 26, AA = 27, ZZZ = 18278 (each character its code - 64); empty or more than
// three letters: 0.
int LettersToColumnNumber(const QString& letters);

// Binary values travel as text of one byte per UTF-16 unit.
QByteArray BinaryTextToBytes(const QString& text);
QString BytesToBinaryText(const QByteArray& bytes);

// Base64 in the MIME form: lines of 76 characters ended by CR LF.
QByteArray Base64Encode(const QByteArray& bytes);
// Characters outside the alphabet are skipped.
QByteArray Base64Decode(const QByteArray& text);
// Throws "File name is not defined" for an empty name and "File ... not found" where no
// file of that name is.
void CheckSourceFileName(const QString& fileName);

// The whole file's bytes in Base64; empty when it cannot be read.
QByteArray FileToBase64Text(const QString& fileName);
// The text narrowed with the ANSI code page, in Base64.
QByteArray Base64EncodeText(const QString& text);
// The text's Base64 decoded (the text taken as Latin-1).
QByteArray Base64DecodeText(const QString& text);

// The text's bytes in the ANSI page read in the OEM page, and the reverse.
QString SorrelOemToAnsi(const QString& text);
QString SorrelAnsiToOem(const QString& text);
// The text in the ANSI code page.
QByteArray SorrelAnsiBytes(const QString& text);
// ANSI bytes read as text.
QString SorrelAnsiText(const QByteArray& bytes);
// The text's ANSI bytes as two lower-case hex digits each.
QByteArray StrToHexText(const QString& text);
// The text whose ANSI bytes hex gives; false (and text untouched) when hex is not pairs
// of hex digits.
bool HexTextToStr(const QByteArray& hex, QString& text);

} // namespace harlock
