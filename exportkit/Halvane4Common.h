#pragma once

#include "exportkit/Halvane4Types.h"
#include "foundation/util/CommonClasses.h"
#include "platform/db/DBTypes.h"

#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QColor;
class QFont;
class QIODevice;
class QPainter;
class QRect;

namespace harlock {

// --- file names
// index.html, 3, 2 -> index03.html.
QString NumberedFileName(const QString& fileName, int number, int digits);

// --- character set names
// How a text format spells the character sets of the encodings: its UTF names, its names
// of the two Mac sets and its name of a code page.
struct THalvaneCharsetNames {
    QString Utf8, Utf16, Utf32;
    QString MacCentralEurope, MacRoman;
    QString (*AnsiCodePage)(int codePage);
    QString (*OemCodePage)(int codePage);
};
// The name of the character set an encoding writes, under the system code page: ANSI is
// UTF-8 where the system page is, and Mac is Central European beside the 1250 page.
QString HalvaneCharsetName(THalvaneEncoding encoding, const THalvaneCharsetNames& names);
// The IANA names of Windows and DOS code pages: windows-1252, IBM850.
QString WindowsCodePageName(int codePage);
QString IbmCodePageName(int codePage);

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

// --- spreadsheet dates
// Excel's 1900 date system, as both workbook writers count it: the serial of a Delphi day
// number (days since 1899-12-30, the time as the fraction), counting the 29th of February
// 1900 that never was (serials below 61 are one less). False for days the system cannot
// hold: before 1900-01-01 and after 9999-12-31. A time in the last half millisecond of a
// day is written as 23:59:59.999: readers count milliseconds and would round it into the
// next day.
bool ExcelDateSerial(double delphiValue, double& serial);
// A time of day (a fraction of a day) as its serial, kept in its day the same way.
double ExcelTimeSerial(double fraction);
// The same from a date and time of 1/10,000 s.
bool ExcelDateSerial(int32_t delphiDay, uint32_t ticks, uint32_t ticksPerDay, double& serial);
// A date or time cell's value as a stamp (days since 1899-12-30 and 1/10,000 s); a value of
// another kind as its day number asDouble.
TSQLTimeStamp CellStamp(const QVariant& value, double asDouble);
// A date or moment the 1900 date system cannot hold, as its ISO text with the server's
// 1/10,000 s (the date alone for a date column).
QString ExcelOutOfRangeText(const TSQLTimeStamp& stamp, bool dateOnly);
// The shortest text that reads back as the same double, "." as separator ("%.17g" at most).
QString ShortestNumberText(double v);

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

// --- Office drawing records (OfficeArt): objects that know their size and write themselves
constexpr uint16_t kmsoBase = 0xF000;
constexpr int kmsoHeader = 8;

// Appends an 8-byte record header.
void PutMsoHeader(QByteArray& out, uint16_t recordType, uint16_t version, uint16_t instance,
                  uint32_t length);

class TmsoObject {
public:
    TmsoObject(uint16_t recordType, uint16_t version, uint16_t instance)
        : RecordType(recordType), Version(version), Instance(instance)
    {
    }
    virtual ~TmsoObject() = default;
    // Header plus data.
    virtual int TotalSize() const = 0;
    int DataSize() const { return TotalSize() - kmsoHeader; }
    // Appends the header and the data.
    virtual void WriteToBuffer(QByteArray& out) const;

    uint16_t RecordType;
    uint16_t Version;
    uint16_t Instance;

protected:
    virtual uint32_t HeaderLength() const { return uint32_t(DataSize()); }
    virtual void WriteData(QByteArray& out) const = 0;
};
using TmsoList = std::vector<std::unique_ptr<TmsoObject>>;

// Its children, in order; ExtraLength counts data written later in another record.
class TmsoContainer : public TmsoObject {
public:
    TmsoContainer(uint16_t recordType, uint16_t instance) : TmsoObject(recordType, 15, instance) {}
    int TotalSize() const override;
    template <typename T, typename... A> T& Add(A&&... args)
    {
        Children.push_back(std::make_unique<T>(std::forward<A>(args)...));
        return static_cast<T&>(*Children.back());
    }
    // The header alone.
    void WriteHeader(QByteArray& out) const;
    TmsoList Children;
    int ExtraLength = 0;

protected:
    uint32_t HeaderLength() const override { return uint32_t(DataSize() + ExtraLength); }
    void WriteData(QByteArray& out) const override;
};

// Fixed-size data given as words of four bytes.
class TmsoFixed : public TmsoObject {
public:
    TmsoFixed(uint16_t recordType, uint16_t version, uint16_t instance, std::vector<uint32_t> words)
        : TmsoObject(recordType, version, instance), Words(std::move(words))
    {
    }
    int TotalSize() const override { return kmsoHeader + 4 * int(Words.size()); }
    std::vector<uint32_t> Words;

protected:
    void WriteData(QByteArray& out) const override;
};

// The drawing group's figures: next free shape id, shapes saved (patriarchs included),
// drawings saved; one id cluster.
class TmsoDgg : public TmsoFixed {
public:
    TmsoDgg(uint32_t nextId, uint32_t shapes, uint32_t drawings)
        : TmsoFixed(kmsoBase + 6, 0, 0, {nextId, 2, shapes, drawings, 1, nextId - 1024})
    {
    }
};

// A sheet drawing's figures: its shapes (the patriarch included) and its last shape id.
class TmsoDg : public TmsoFixed {
public:
    TmsoDg(uint16_t drawing, uint32_t shapes, uint32_t lastId)
        : TmsoFixed(kmsoBase + 8, 0, drawing, {shapes, lastId})
    {
    }
};

class TmsoSpgr : public TmsoFixed {
public:
    TmsoSpgr() : TmsoFixed(kmsoBase + 9, 1, 0, {0, 0, 0, 0}) {}
};

class TmsoSp : public TmsoFixed {
public:
    TmsoSp(uint16_t shapeType, uint32_t id, uint32_t flags)
        : TmsoFixed(kmsoBase + 10, 2, shapeType, {id, flags})
    {
    }
};

class TmsoSplitMenuColors : public TmsoFixed {
public:
    TmsoSplitMenuColors()
        : TmsoFixed(kmsoBase + 0x11E, 0, 4, {0x0800000D, 0x0800000C, 0x08000017, 0x100000F7})
    {
    }
};

class TmsoClientData : public TmsoFixed {
public:
    TmsoClientData() : TmsoFixed(kmsoBase + 0x11, 0, 0, {}) {}
};

class TmsoClientTextBox : public TmsoFixed {
public:
    TmsoClientTextBox() : TmsoFixed(kmsoBase + 0x0D, 0, 0, {}) {}
};

// A shape's place: left column, x offset (1/1024 of the column), top row, y offset (1/256
// of the row), right column, x offset, bottom row, y offset.
struct TmsoAnchor {
    uint16_t Col1 = 0, X1 = 0, Row1 = 0, Y1 = 0, Col2 = 0, X2 = 0, Row2 = 0, Y2 = 0;
};

class TmsoClientAnchor : public TmsoObject {
public:
    TmsoClientAnchor(uint16_t flags, const TmsoAnchor& anchor)
        : TmsoObject(kmsoBase + 0x10, 0, 0), Flags(flags), Anchor(anchor)
    {
    }
    int TotalSize() const override { return kmsoHeader + 18; }
    uint16_t Flags;
    TmsoAnchor Anchor;

protected:
    void WriteData(QByteArray& out) const override;
};

// One property; a complex one carries its text (value: its UTF-16 bytes with a zero).
struct TmsoOPTData {
    static constexpr uint16_t kComplex = 0x8000;
    static constexpr uint16_t kPicture = 0x4000;
    TmsoOPTData(uint16_t id, uint32_t value) : Id(id), Value(value) {}
    TmsoOPTData(uint16_t id, const QString& text)
        : Id(id), Value(uint32_t(2 * text.size() + 2)), Text(text)
    {
    }
    bool IsComplex() const { return Id & kComplex; }
    uint16_t Id;
    uint32_t Value;
    QString Text;
};
using TmsoOPTDataList = std::vector<TmsoOPTData>;

class TmsoOPT : public TmsoObject {
public:
    TmsoOPT() : TmsoObject(kmsoBase + 11, 3, 0) {}
    int TotalSize() const override;
    void WriteToBuffer(QByteArray& out) const override;
    void Add(uint16_t id, uint32_t value) { Properties.emplace_back(id, value); }
    void Add(uint16_t id, const QString& text) { Properties.emplace_back(id, text); }
    TmsoOPTDataList Properties;

protected:
    void WriteData(QByteArray& out) const override;
};

// Picture kinds of the store.
// The record type is 0xF018 plus the kind; the metafile kinds are not written yet.
enum TmsoBlipKind : uint8_t { bkNone = 0, bkEMF = 2, bkWMF = 3, bkJPEG = 5, bkPNG = 6, bkDIB = 7 };

// A picture in the store: its record type follows its kind, its data a 17-byte prefix.
class TmsoBLIPData : public TmsoObject {
public:
    TmsoBLIPData(uint8_t kind, QByteArray bytes);
    int TotalSize() const override { return kmsoHeader + 17 + int(Bytes.size()); }
    uint8_t Kind;
    QByteArray Bytes;

protected:
    void WriteData(QByteArray& out) const override;
};

// A picture store entry: kind, the size of its picture's record, its reference count.
class TmsoBSEData : public TmsoObject {
public:
    TmsoBSEData(uint8_t kind, int blipSize, uint32_t references)
        : TmsoObject(kmsoBase + 7, 2, kind), Kind(kind), BlipSize(blipSize), References(references)
    {
    }
    int TotalSize() const override { return kmsoHeader + 36; }
    uint8_t Kind;
    int BlipSize;
    uint32_t References;

protected:
    // Its picture's record follows at once and counts in, as readers look for it there.
    uint32_t HeaderLength() const override { return uint32_t(DataSize() + BlipSize); }
    void WriteData(QByteArray& out) const override;
};

// --- colours
// Six upper-case hexadecimal digits, red, green, blue.
QString ColorToHexRGB(TColor color);

// --- style previews of the export wizard: painted on any device, so the pages call them
// from their paint events and tests paint them into images (the RTF sample is drawn by
// its style's unit, as the other formats' samples are).
enum TxlsColor : uint8_t;
enum TxlsBorderStyle : uint8_t;
enum TxlsPattern : uint8_t;
enum TxlsFontStyle : uint8_t;
using TxlsFontStyles = uint8_t;
class TxlsFormat;

// The screen colour of a workbook colour (its low 7 bits; the 40 colours, then the 16
// further palette entries; black past them).
QColor XlsColorOf(int index);
// The 4 x 4 motif of a fill pattern: bit 3 of a row is its left pixel, a set bit takes the
// pattern colour. Empty for ptNone and ptSolid.
std::array<uint8_t, 4> XlsPatternTile(TxlsPattern pattern);
// The motif with its top left pixel at (x, y).
void DrawXlsPatternTile(QPainter& painter, int x, int y, TxlsPattern pattern, const QColor& pen);
// One line of a border style across the middle of the box, from 10 pixels inside its left
// edge to 10 inside its right one; "None" centred for bstNone.
void DrawBorderStyleSample(QPainter& painter, const QRect& box, TxlsBorderStyle style,
                           const QColor& color);
// A line of a border style starting at (x, y) over length pixels, rightwards or downwards;
// a wide pen grows around y (x), the double style draws one pixel before and after it.
void DrawXlsBorderLine(QPainter& painter, int x, int y, int length, bool vertical,
                       TxlsBorderStyle style, const QColor& color);
// A pattern item: "None" in black on white for ptNone, else the background with the
// pattern's motif in the foreground colour.
void DrawXlsPatternSample(QPainter& painter, const QRect& box, TxlsPattern pattern,
                          TxlsColor background, TxlsColor foreground);
// The text ("Aa Zz") in a cell format: the background (white without a pattern) and the
// pattern's motif, font, alignment with 5-pixel margins, underline kind, and the four
// borders 2 pixels inside the box.
void DrawXlsFormatSample(QPainter& painter, const QRect& box, const TxlsFormat& format,
                         const QString& text = QStringLiteral("Aa Zz"));
// A swatch of a free or a workbook colour with a dark frame.
void FillBoxColor(QPainter& painter, const QRect& box, const QColor& color);
void FillBoxXlsColor(QPainter& painter, const QRect& box, TxlsColor color);

enum THalvaneFontStyle : uint8_t { hfsBold, hfsItalic, hfsUnderline, hfsStrikeOut };
// Adds or removes one style element of a screen font or of a workbook font's style set.
void SetFontStyle(QFont& font, THalvaneFontStyle style, bool on);
void SetStyleFlag(TxlsFontStyles& styles, TxlsFontStyle flag, bool on);
// The defaults of a caption format: a bold font.
void SetXlsCaptionFormatDefaults(TxlsFormat& format);

} // namespace harlock
