#pragma once

#include "exportkit/Halvane4Types.h"
#include "foundation/util/CommonClasses.h"
#include "platform/db/DBTypes.h"

#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QString>

#include <memory>

class QFont;
class QIODevice;

namespace harlock {

// --- file names
// index.html, 3, 2 -> index03.html.
QString NumberedFileName(const QString& fileName, int number, int digits);

// --- numbers and separators
QString ThousandSepToComma(const QString& text, QChar sep);
QString CommaToThousandSep(const QString& text, QChar sep);
// The last decimal separator that follows a digit becomes ".", the thousand
// separators before it ",".
QString ToStandardNumber(const QString& text, QChar decimalSep, QChar thousandSep);
QString FromStandardNumber(const QString& text, QChar decimalSep, QChar thousandSep);
// The last decimal separator of the locale defaults becomes ".".
QString DecimalSepToDot(const QString& text);
// ";" where the decimal separator is ",", else ",".
QChar GetListSeparator();

// --- characters
// 0 for an empty text, the character of a one-character text, the code after "#".
QChar CharFromDisplay(const QString& text);
// The character itself from "!" to character 127, else "#" and its code.
QString CharToDisplay(QChar ch);

// --- text widths
// Measures texts for column widths; QFontMetricsF by default (works offscreen).
class THalvaneTextMeasurer {
public:
    virtual ~THalvaneTextMeasurer() = default;
    virtual double TextWidth(const QString& text, const QFont& font) const;
};
// Installs a measurer (nullptr: the default); the previous one is returned.
std::shared_ptr<const THalvaneTextMeasurer>
SetHalvaneTextMeasurer(std::shared_ptr<const THalvaneTextMeasurer> measurer);
int DisplayTextWidth(const QString& text, const QFont& font);

// --- page units
int InchToDots(double x);
int MMToDots(double x);
double DotsToInch(double d);
double DotsToMM(double d);
double RoundToDigits(int digits, double x);
int UnitsToDots(THalvaneUnits units, double x);
double DotsToUnits(THalvaneUnits units, double d);
double PageWidthInches(THalvanePageFormat format);
double PageHeightInches(THalvanePageFormat format);

// --- encodings and bytes
// Wide text in a Windows code page (65001 UTF-8); unmapped characters become "?".
QByteArray WideToCodePage(const QString& text, int codePage);
QString ByteToHex(uint8_t b);
QString StreamToHexText(QIODevice* stream);
QString StreamToHexBetween(QIODevice* stream, const QString& prefix, const QString& suffix,
                           int maxSize);
QString BytesToOctalEscaped(const QByteArray& bytes, bool quoted);
QString StreamToOctalEscaped(QIODevice* stream);

// --- BLOB values as SQL constants (the text's bytes in the system code page)
QString BlobToDB2Value(const QString& text);
QString BlobToMSSQLValue(const QString& text);
QString BlobToHexValue(const QString& text);
QString BlobToOracleValue(const QString& text, TFieldType fieldType);
QString BlobToPostgreSQLValue(const QString& text);
QString EscapeMySQLText(const QString& text);

// --- pictures
// Kinds: 0 bitmap, 1 GIF, 2 PNG, 3 WMF, 4 EMF, 5 icon, 6 PCX, 7 JPEG, 8 TIFF, 9 none.
enum THalvaneGraphicType : int {
    gtBitmap,
    gtGIF,
    gtPNG,
    gtWMF,
    gtEMF,
    gtIcon,
    gtPCX,
    gtJPEG,
    gtTIFF,
    gtNone
};
// A picture: decoded where Qt reads the kind, else (WMF, EMF, PCX) its bytes.
struct THalvaneGraphic {
    THalvaneGraphicType Type = gtNone;
    QImage Image;
    QByteArray Bytes;
};
std::unique_ptr<THalvaneGraphic> CreateGraphicOfType(int type);
QString GraphicTypeExt(int type);
// The first kind that loads from the whole stream; nullptr and gtNone when none does.
std::unique_ptr<THalvaneGraphic> LoadGraphicDetectType(QIODevice* stream, int& type);

// --- colours
// Six upper-case hexadecimal digits, red, green, blue.
QString ColorToHexRGB(TColor color);

} // namespace harlock
