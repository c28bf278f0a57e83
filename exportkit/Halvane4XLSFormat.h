#pragma once

// The cell formats of the Excel 97-2003 export: the palette, the format classes and the
// per-run registry that turns (number format, format) pairs into XF indices.

#include "exportkit/Halvane4Types.h"
#include "foundation/util/CommonClasses.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QFont;

namespace harlock {

class TQIniFile;

// A colour of the workbook palette.
enum TxlsColor : uint8_t {
    clrBlack,
    clrBrown,
    clrOliveGreen,
    clrDarkGreen,
    clrDarkTeal,
    clrDarkBlue,
    clrIndigo,
    clrGray80Percent,
    clrDarkRed,
    clrOrange,
    clrDarkYellow,
    clrGreen,
    clrTeal,
    clrBlue,
    clrBlueGray,
    clrGray50Percent,
    clrRed,
    clrLightOrange,
    clrLime,
    clrSeaGreen,
    clrAqua,
    clrLightBlue,
    clrViolet,
    clrGray40Percent,
    clrPink,
    clrGold,
    clrYellow,
    clrBrightGreen,
    clrTurquoise,
    clrSkyBlue,
    clrPlum,
    clrGray25Percent,
    clrRose,
    clrTan,
    clrLightYellow,
    clrLihtGreen,
    clrLightTurquoise,
    clrPaleBlue,
    clrLavender,
    clrWhite,
};
constexpr int kXlsColorCount = clrWhite + 1;
// The palette entries: the colours above, then 16 more (palette indices 24-39).
constexpr int kXlsPaletteSize = 56;
constexpr int kXlsFirstPaletteIndex = 8;

// The palette index of a colour (FONT, XF records).
uint8_t XlsPaletteIndex(TxlsColor color);
// Red in the high byte, blue in the low one.
uint32_t XlsColorRGB(TxlsColor color);
// The RGB of palette index 8 + i, i < kXlsPaletteSize.
uint32_t XlsPaletteRGB(int i);
// The first palette colour with that RGB; clrBlack when none (the extra entries map to
// the colour of their index when one has it).
TxlsColor XlsColorOfRGB(uint32_t rgb);
// The template form: a colour constant name or "$" and eight hexadecimal digits of the
// colour value (blue, green, red bytes).
QString XlsColorToText(TxlsColor color);
// Raises EConvertError for a text that is no colour.
TxlsColor XlsColorFromText(const QString& text);
// The colour under key; a text that is none raises EConvertError naming the key, the
// section, the file and the text.
TxlsColor XlsColorFromIni(TQIniFile& ini, const QString& section, const QString& key, TxlsColor fallback);
// A colour value of the sixteen standard ones, else clrBlack.
TxlsColor XlsColorOfStandard(TColor color);

enum TxlsFontStyle : uint8_t { xfsBold = 1, xfsItalic = 2, xfsStrikeOut = 4 };
using TxlsFontStyles = uint8_t;
enum TxlsFontScript : uint8_t { fscNone, fscSuperscript, fscSubscript };
enum TxlsFontUnderline : uint8_t {
    fulNone,
    fulSingle,
    fulDouble,
    fulSingleAccounting,
    fulDoubleAccounting
};
// The values are the file's line style codes.
enum TxlsBorderStyle : uint8_t {
    bstNone,
    bstThin,
    bstMedium,
    bstDashed,
    bstDotted,
    bstThick,
    bstDouble,
    bstHair,
    bstMediumDashed,
    bstDashDot,
    bstMediumDashDot,
    bstDashDotDot,
    bstMediumDashDotDot,
    bstSlantedDashDot
};
// The values are the file's fill pattern codes.
enum TxlsPattern : uint8_t {
    ptNone,
    ptSolid,
    ptChess,
    ptWhiteSpots,
    ptBlackSpots,
    ptBoldHorizontal,
    ptBoldVertical,
    ptBoldDiagRight,
    ptBoldDiagLeft,
    ptBoldChess,
    ptRingMail,
    ptThinGorizontal,
    ptThinVertical,
    ptThinDiagLeft,
    ptThinDiagRight,
    ptCells,
    ptCrissCross,
    ptThinSpots,
    ptThinThinSpots
};
enum TxlsHorizontalAlignment : uint8_t { halGeneral, halLeft, halCenter, halRight, halFill };
enum TxlsVerticalAlignment : uint8_t { valTop, valCenter, valBottom, valJustify };
enum TxlsAggregate : uint8_t { aggNone, aggSum, aggAvg, aggMin, aggMax, aggCount };
enum TxlsNoteFillType : uint8_t { nftSolid, nftGradient };
enum TxlsNoteGradient : uint8_t {
    ngrHorizontal,
    ngrVertical,
    ngrDiagonalUp,
    ngrDiagonalDown,
    ngrFromCorner,
    ngrFromCenter
};
enum TxlsOrientation : uint8_t { xrtNoRotation, xlrTopToBottom, xlrCounterClockWise, xlrClockWise };
// What a collection item of the format is (stored by the style pages).
enum TxlsItemKind : uint8_t {
    ikFormat,
    ikFieldFormat,
    ikNoteFormat,
    ikHyperlink,
    ikNote,
    ikChart,
    ikChartSeries,
    ikPicture,
    ikGraphic = 9,
    ikCell,
    ikMergedCells
};

// The names a template stores for the parts of a cell format, by the values of the
// enumerations above.
struct TxlsFormatEnums {
    Q_GADGET
public:
    // clang-format off
    enum TxlsColor : int { clrBlack, clrBrown, clrOliveGreen, clrDarkGreen, clrDarkTeal, clrDarkBlue, clrIndigo, clrGray80Percent, clrDarkRed, clrOrange, clrDarkYellow, clrGreen, clrTeal, clrBlue, clrBlueGray, clrGray50Percent, clrRed, clrLightOrange, clrLime, clrSeaGreen, clrAqua, clrLightBlue, clrViolet, clrGray40Percent, clrPink, clrGold, clrYellow, clrBrightGreen, clrTurquoise, clrSkyBlue, clrPlum, clrGray25Percent, clrRose, clrTan, clrLightYellow, clrLihtGreen, clrLightTurquoise, clrPaleBlue, clrLavender, clrWhite };
    Q_ENUM(TxlsColor)
    enum TxlsFontScript : int { fscNone, fscSuperscript, fscSubscript };
    Q_ENUM(TxlsFontScript)
    enum TxlsFontUnderline : int { fulNone, fulSingle, fulDouble, fulSingleAccounting, fulDoubleAccounting };
    Q_ENUM(TxlsFontUnderline)
    enum TxlsBorderStyle : int { bstNone, bstThin, bstMedium, bstDashed, bstDotted, bstThick, bstDouble, bstHair, bstMediumDashed, bstDashDot, bstMediumDashDot, bstDashDotDot, bstMediumDashDotDot, bstSlantedDashDot };
    Q_ENUM(TxlsBorderStyle)
    enum TxlsPattern : int { ptNone, ptSolid, ptChess, ptWhiteSpots, ptBlackSpots, ptBoldHorizontal, ptBoldVertical, ptBoldDiagRight, ptBoldDiagLeft, ptBoldChess, ptRingMail, ptThinGorizontal, ptThinVertical, ptThinDiagLeft, ptThinDiagRight, ptCells, ptCrissCross, ptThinSpots, ptThinThinSpots };
    Q_ENUM(TxlsPattern)
    enum TxlsHorizontalAlignment : int { halGeneral, halLeft, halCenter, halRight, halFill };
    Q_ENUM(TxlsHorizontalAlignment)
    enum TxlsVerticalAlignment : int { valTop, valCenter, valBottom, valJustify };
    Q_ENUM(TxlsVerticalAlignment)
    enum TxlsNoteFillType : int { nftSolid, nftGradient };
    Q_ENUM(TxlsNoteFillType)
    enum TxlsNoteGradient : int { ngrHorizontal, ngrVertical, ngrDiagonalUp, ngrDiagonalDown, ngrFromCorner, ngrFromCenter };
    Q_ENUM(TxlsNoteGradient)
    enum TxlsOrientation : int { xrtNoRotation, xlrTopToBottom, xlrCounterClockWise, xlrClockWise };
    Q_ENUM(TxlsOrientation)
    enum TxlsAggregate : int { aggNone, aggSum, aggAvg, aggMin, aggMax, aggCount };
    Q_ENUM(TxlsAggregate)
    // clang-format on
    enum TxlsFontStyle { xfsBold = 1, xfsItalic = 2, xfsStrikeOut = 4 };
    Q_DECLARE_FLAGS(TxlsFontStyles, TxlsFontStyle)
    Q_FLAG(TxlsFontStyles)
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TxlsFormatEnums::TxlsFontStyles)

// A cell font. As a template's section: a size of 1 to 409, a character set of 0 to 255,
// only the bold, italic and strike-out styles, and a colour of the palette.
struct TxlsFont {
    Q_GADGET
    Q_PROPERTY(int Size MEMBER Size WRITE SetSize)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsFontStyles Style READ StoredStyle WRITE SetStoredStyle)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsColor Color READ StoredColor WRITE SetStoredColor)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsFontScript Script READ StoredScript WRITE SetStoredScript)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsFontUnderline Underline READ StoredUnderline WRITE
                   SetStoredUnderline)
    Q_PROPERTY(int Charset READ StoredCharset WRITE SetStoredCharset)
    Q_PROPERTY(QString Name MEMBER Name)
public:
    void SetSize(int value) { Size = std::clamp(value, 1, 409); }
    TxlsFormatEnums::TxlsFontStyles StoredStyle() const
    {
        return TxlsFormatEnums::TxlsFontStyles::fromInt(Style);
    }
    void SetStoredStyle(TxlsFormatEnums::TxlsFontStyles value)
    {
        Style = TxlsFontStyles(value.toInt() & (xfsBold | xfsItalic | xfsStrikeOut));
    }
    TxlsFormatEnums::TxlsColor StoredColor() const { return TxlsFormatEnums::TxlsColor(Color); }
    void SetStoredColor(TxlsFormatEnums::TxlsColor value)
    {
        SetStoredInRange(Color, value, 0, kXlsColorCount - 1);
    }
    TxlsFormatEnums::TxlsFontScript StoredScript() const
    {
        return TxlsFormatEnums::TxlsFontScript(Script);
    }
    void SetStoredScript(TxlsFormatEnums::TxlsFontScript value)
    {
        SetStoredInRange(Script, value, fscNone, fscSubscript);
    }
    TxlsFormatEnums::TxlsFontUnderline StoredUnderline() const
    {
        return TxlsFormatEnums::TxlsFontUnderline(Underline);
    }
    void SetStoredUnderline(TxlsFormatEnums::TxlsFontUnderline value)
    {
        SetStoredInRange(Underline, value, fulNone, fulDoubleAccounting);
    }
    int StoredCharset() const { return Charset; }
    void SetStoredCharset(int value) { Charset = uint8_t(std::clamp(value, 0, 255)); }

    int Size = 10;
    TxlsFontStyles Style = 0;
    TxlsColor Color = clrBlack;
    TxlsFontScript Script = fscNone;
    TxlsFontUnderline Underline = fulNone;
    uint8_t Charset = 1;
    QString Name = QStringLiteral("arial");
    // Set when registered in a run.
    int Index = -1;

    // From a screen font and its colour: the colour maps through the sixteen standard
    // colours, underline becomes fulSingle.
    void Assign(const QFont& font, TColor color);
    // The screen font it draws with.
    QFont ToFont() const;
    bool Equals(const TxlsFont& other) const
    {
        return Size == other.Size && Style == other.Style && Color == other.Color &&
               Script == other.Script && Underline == other.Underline && Charset == other.Charset &&
               Name == other.Name;
    }
};

struct TxlsBorder {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsBorderStyle Style READ StoredStyle WRITE SetStoredStyle)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsColor Color READ StoredColor WRITE SetStoredColor)
public:
    TxlsFormatEnums::TxlsBorderStyle StoredStyle() const
    {
        return TxlsFormatEnums::TxlsBorderStyle(Style);
    }
    void SetStoredStyle(TxlsFormatEnums::TxlsBorderStyle value)
    {
        SetStoredInRange(Style, value, bstNone, bstSlantedDashDot);
    }
    TxlsFormatEnums::TxlsColor StoredColor() const { return TxlsFormatEnums::TxlsColor(Color); }
    void SetStoredColor(TxlsFormatEnums::TxlsColor value)
    {
        SetStoredInRange(Color, value, 0, kXlsColorCount - 1);
    }

    TxlsBorderStyle Style = bstNone;
    TxlsColor Color = clrBlack;
    bool operator==(const TxlsBorder&) const = default;
};

struct TxlsBorders {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsBorder Left MEMBER Left)
    Q_PROPERTY(harlock::TxlsBorder Right MEMBER Right)
    Q_PROPERTY(harlock::TxlsBorder Top MEMBER Top)
    Q_PROPERTY(harlock::TxlsBorder Bottom MEMBER Bottom)
    Q_PROPERTY(harlock::TxlsBorder DiagDown MEMBER DiagDown)
    Q_PROPERTY(harlock::TxlsBorder DiagUp MEMBER DiagUp)
public:
    TxlsBorder Left, Right, Top, Bottom, DiagDown, DiagUp;
    bool operator==(const TxlsBorders&) const = default;
    bool AnyStyle() const;
};

struct TxlsFill {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsColor Background READ StoredBackground WRITE
                   SetStoredBackground)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsPattern Pattern READ StoredPattern WRITE SetStoredPattern)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsColor Foreground READ StoredForeground WRITE
                   SetStoredForeground)
public:
    TxlsFormatEnums::TxlsColor StoredBackground() const
    {
        return TxlsFormatEnums::TxlsColor(Background);
    }
    void SetStoredBackground(TxlsFormatEnums::TxlsColor value)
    {
        SetStoredInRange(Background, value, 0, kXlsColorCount - 1);
    }
    TxlsFormatEnums::TxlsPattern StoredPattern() const { return TxlsFormatEnums::TxlsPattern(Pattern); }
    void SetStoredPattern(TxlsFormatEnums::TxlsPattern value)
    {
        SetStoredInRange(Pattern, value, ptNone, ptThinThinSpots);
    }
    TxlsFormatEnums::TxlsColor StoredForeground() const
    {
        return TxlsFormatEnums::TxlsColor(Foreground);
    }
    void SetStoredForeground(TxlsFormatEnums::TxlsColor value)
    {
        SetStoredInRange(Foreground, value, 0, kXlsColorCount - 1);
    }

    TxlsColor Background = clrWhite;
    TxlsPattern Pattern = ptNone;
    TxlsColor Foreground = clrBlack;
    bool operator==(const TxlsFill&) const = default;
};

struct TxlsAlignment {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsHorizontalAlignment Horizontal READ StoredHorizontal WRITE
                   SetStoredHorizontal)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsVerticalAlignment Vertical READ StoredVertical WRITE
                   SetStoredVertical)
public:
    TxlsFormatEnums::TxlsHorizontalAlignment StoredHorizontal() const
    {
        return TxlsFormatEnums::TxlsHorizontalAlignment(Horizontal);
    }
    void SetStoredHorizontal(TxlsFormatEnums::TxlsHorizontalAlignment value)
    {
        SetStoredInRange(Horizontal, value, halGeneral, halFill);
    }
    TxlsFormatEnums::TxlsVerticalAlignment StoredVertical() const
    {
        return TxlsFormatEnums::TxlsVerticalAlignment(Vertical);
    }
    void SetStoredVertical(TxlsFormatEnums::TxlsVerticalAlignment value)
    {
        SetStoredInRange(Vertical, value, valTop, valJustify);
    }

    TxlsHorizontalAlignment Horizontal = halGeneral;
    TxlsVerticalAlignment Vertical = valBottom;
    bool operator==(const TxlsAlignment&) const = default;
};

// A cell format: font, borders, fill, alignment, wrap, rotation and indent.
// As a template's section: a rotation of 0 to 255 and an indent of 0 to 15.
class TxlsFormat {
    Q_GADGET
    Q_PROPERTY(bool Wrap MEMBER Wrap)
    Q_PROPERTY(int Rotation READ StoredRotation WRITE SetStoredRotation)
    Q_PROPERTY(QString FieldName MEMBER FieldName)
    Q_PROPERTY(int Indent READ StoredIndent WRITE SetStoredIndent)
    Q_PROPERTY(harlock::TxlsFont Font READ StoredFont WRITE SetStoredFont)
    Q_PROPERTY(harlock::TxlsBorders Borders MEMBER Borders)
    Q_PROPERTY(harlock::TxlsFill Fill MEMBER Fill)
    Q_PROPERTY(harlock::TxlsAlignment Alignment MEMBER Alignment)
public:
    int StoredRotation() const { return Rotation; }
    void SetStoredRotation(int value) { Rotation = uint8_t(std::clamp(value, 0, 255)); }
    int StoredIndent() const { return Indent; }
    void SetStoredIndent(int value) { Indent = uint8_t(std::clamp(value, 0, 15)); }
    TxlsFont StoredFont() const { return Font; }
    void SetStoredFont(const TxlsFont& value) { Font = value; }

    virtual ~TxlsFormat() = default;
    virtual TxlsItemKind ItemKind() const { return ikFormat; }
    virtual void ResetToDefault();
    virtual void SaveToIni(TQIniFile& ini, const QString& section) const;
    virtual void LoadFromIni(TQIniFile& ini, const QString& section);
    // Copies everything but FieldName.
    void Assign(const TxlsFormat& source);
    bool IsDefault() const;

    TxlsFont Font;
    TxlsBorders Borders;
    TxlsFill Fill;
    TxlsAlignment Alignment;
    bool Wrap = false;
    uint8_t Rotation = 0;
    QString FieldName;
    uint8_t Indent = 0;
};

// A format with a width and an aggregate for one field.
// As a template's section: a width of at least 0.
class TxlsFieldFormat : public TxlsFormat {
    Q_GADGET
    Q_PROPERTY(int Width MEMBER Width WRITE SetStoredWidth)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsAggregate Aggregate READ StoredAggregate WRITE
                   SetStoredAggregate)
public:
    void SetStoredWidth(int value) { Width = std::max(0, value); }
    TxlsFormatEnums::TxlsAggregate StoredAggregate() const
    {
        return TxlsFormatEnums::TxlsAggregate(Aggregate);
    }
    void SetStoredAggregate(TxlsFormatEnums::TxlsAggregate value)
    {
        SetStoredInRange(Aggregate, value, aggNone, aggCount);
    }

    TxlsItemKind ItemKind() const override { return ikFieldFormat; }
    void ResetToDefault() override;
    void SaveToIni(TQIniFile& ini, const QString& section) const override;
    void LoadFromIni(TQIniFile& ini, const QString& section) override;
    void AssignField(const TxlsFieldFormat& source);

    int Width = 0;
    TxlsAggregate Aggregate = aggNone;
};

// A collection of owned items, copied by value.
template <typename T>
class TxlsCollection {
public:
    TxlsCollection() = default;
    TxlsCollection(const TxlsCollection& other) { *this = other; }
    TxlsCollection& operator=(const TxlsCollection& other)
    {
        if (this == &other)
            return *this;
        FItems.clear();
        for (const auto& item : other.FItems)
            FItems.push_back(std::make_unique<T>(*item));
        return *this;
    }
    T& Add()
    {
        FItems.push_back(std::make_unique<T>());
        return *FItems.back();
    }
    int Count() const { return int(FItems.size()); }
    T& Items(int i) { return *FItems[size_t(i)]; }
    const T& Items(int i) const { return *FItems[size_t(i)]; }
    void Clear() { FItems.clear(); }
    void Delete(int i)
    {
        if (i >= 0 && i < Count())
            FItems.erase(FItems.begin() + i);
    }
    void Exchange(int a, int b)
    {
        if (a >= 0 && b >= 0 && a < Count() && b < Count())
            std::swap(FItems[size_t(a)], FItems[size_t(b)]);
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

using TxlsFormats = TxlsCollection<TxlsFormat>;

class TxlsFieldFormats : public TxlsCollection<TxlsFieldFormat> {
public:
    // Ignoring case; -1 when absent.
    int IndexOfField(const QString& name) const;
    // One field format per name.
    void AssignNames(const QStringList& names);
};

// A note's format. As a template's section: a transparency of 0 to 100.
struct TxlsNoteFormat {
    Q_GADGET
    Q_PROPERTY(int BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(int ForegroundColor MEMBER ForegroundColor)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsNoteFillType FillType READ StoredFillType WRITE
                   SetStoredFillType)
    Q_PROPERTY(int Transparency READ StoredTransparency WRITE SetStoredTransparency)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsOrientation Orientation READ StoredOrientation WRITE
                   SetStoredOrientation)
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsNoteGradient Gradient READ StoredGradient WRITE
                   SetStoredGradient)
    Q_PROPERTY(harlock::TxlsAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(harlock::TxlsFont Font READ StoredFont WRITE SetStoredFont)
public:
    TxlsFont StoredFont() const { return Font; }
    void SetStoredFont(const TxlsFont& value) { Font = value; }
    TxlsFormatEnums::TxlsNoteFillType StoredFillType() const
    {
        return TxlsFormatEnums::TxlsNoteFillType(FillType);
    }
    void SetStoredFillType(TxlsFormatEnums::TxlsNoteFillType value)
    {
        SetStoredInRange(FillType, value, nftSolid, nftGradient);
    }
    int StoredTransparency() const { return Transparency; }
    void SetStoredTransparency(int value) { Transparency = uint8_t(std::clamp(value, 0, 100)); }
    TxlsFormatEnums::TxlsOrientation StoredOrientation() const
    {
        return TxlsFormatEnums::TxlsOrientation(Orientation);
    }
    void SetStoredOrientation(TxlsFormatEnums::TxlsOrientation value)
    {
        SetStoredInRange(Orientation, value, xrtNoRotation, xlrClockWise);
    }
    TxlsFormatEnums::TxlsNoteGradient StoredGradient() const
    {
        return TxlsFormatEnums::TxlsNoteGradient(Gradient);
    }
    void SetStoredGradient(TxlsFormatEnums::TxlsNoteGradient value)
    {
        SetStoredInRange(Gradient, value, ngrHorizontal, ngrFromCenter);
    }

    TxlsItemKind ItemKind() const { return ikNoteFormat; }
    void LoadFromIni(TQIniFile& ini, const QString& section);
    TxlsNoteFormat();

    TxlsAlignment Alignment{halLeft, valTop};
    TColor BackgroundColor = 14811135;
    TColor ForegroundColor = 14811135;
    TxlsNoteFillType FillType = nftSolid;
    TxlsFont Font;
    uint8_t Transparency = 0;
    TxlsOrientation Orientation = xrtNoRotation;
    TxlsNoteGradient Gradient = ngrHorizontal;
};

// The formats and fonts of one run, numbered as the workbook's records are.
class TxlsRegistry {
public:
    static constexpr int kDefaultXF = 15;
    static constexpr int kFirstFont = 5;
    static constexpr int kFirstNumberFormat = 50;
    static constexpr int kFirstXF = 21;
    // Past these a new combination takes the fallback XF, so the workbook still opens.
    static constexpr int kMaxXFs = 4000;
    static constexpr int kMaxFonts = 510;

    struct TXF {
        int Index = 0;
        int Font = -1;         // position in Fonts(), -1 none
        int NumberFormat = -1; // position in NumberFormats(), -1 none
        TxlsBorders Borders;
        TxlsFill Fill;
        TxlsAlignment Alignment;
        bool Wrap = false;
        uint8_t Rotation = 0;
        uint8_t Indent = 0;
    };
    struct TNumberFormat {
        int Index = 0;
        QString Text;
    };

    void Clear();
    // The XF of a number format text and a format (nullptr: none). dataFormat is the
    // sheet's data format: a font equal to its when it is the default takes none.
    // fallback is returned once the limits are reached.
    int GetXF(const QString& formatText, const TxlsFormat* format, const TxlsFormat& dataFormat,
              int fallback = kDefaultXF);
    // The record number of an equal font, registering it when it is new; 0 (the default
    // font) once the limit is reached.
    int RegisterFont(const TxlsFont& font);
    // The format an XF stands for, and its number format text.
    void FormatOfXF(int xf, TxlsFormat& format, QString& formatText, bool& hasFont) const;
    // The font an XF draws with; nullptr for XF 15 or one without a font.
    const TxlsFont* FontOfXF(int xf) const;

    const std::vector<TxlsFont>& Fonts() const { return FFonts; }
    const std::vector<TNumberFormat>& NumberFormats() const { return FFormats; }
    const std::vector<TXF>& XFs() const { return FXFs; }

    // --- the globals' records (each with its 4-byte record header)
    static QByteArray FontRecord(const TxlsFont& font);
    static QByteArray FormatRecord(int index, const QString& text);
    QByteArray XFRecord(const TXF& xf) const;
    static QByteArray DefaultXFRecords();
    static QByteArray StyleRecords();
    static QByteArray PaletteRecord();
    // Fonts 0-3, the registered fonts, formats, 21 default and registered XFs, styles, palette.
    QByteArray GlobalRecords() const;

private:
    std::vector<TxlsFont> FFonts;
    std::vector<TNumberFormat> FFormats;
    std::vector<TXF> FXFs;
};

// A number format of the export in the file's notation: outside quotes the minute code
// "n" becomes "m" and "ampm" "AM/PM".
QString XlsNumberFormatText(const QString& format);

} // namespace harlock
