#pragma once

#include "exportkit/Halvane4Font.h"
#include "exportkit/Halvane4Text.h"
#include "foundation/util/CommonClasses.h"

#include <QByteArray>
#include <QFont>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace harlock {

// A rectangle in points.
struct TPDFBox {
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
    int Top = 0;
    bool operator==(const TPDFBox&) const = default;
};

// The PDF fonts' enumerations whose names templates store.
struct TPDFEnums {
    Q_GADGET
public:
    enum TPDFFontEncoding : int {
        poStandardEncoding,
        poWinAnsiEncoding,
        poMacRomanEncoding,
        poPDFDocEncoding
    };
    Q_ENUM(TPDFFontEncoding)
    enum TPDFFontName : int {
        poHelvetica,
        poHelveticaBold,
        poHelveticaOblique,
        poHelveticaBoldOblique,
        poCourier,
        poCourierBold,
        poCourierOblique,
        poCourierBoldOblique,
        poTimesRoman,
        poTimesBold,
        poTimesItalic,
        poTimesBoldItalic,
        poSymbol,
        poZapfDingbats
    };
    Q_ENUM(TPDFFontName)
};
using TPDFFontEncoding = TPDFEnums::TPDFFontEncoding;
using TPDFFontName = TPDFEnums::TPDFFontName;
using enum TPDFEnums::TPDFFontEncoding;
using enum TPDFEnums::TPDFFontName;

QString PDFFontEncodingName(TPDFFontEncoding encoding);
QString PDFFontNameText(TPDFFontName name);

// A font as the document writes it: one of the standard fonts or a system font,
// with the advance widths of its 256 byte codes.
class TPDFFont {
    Q_GADGET
    Q_PROPERTY(
        harlock::TPDFEnums::TPDFFontEncoding FontEncoding MEMBER FontEncoding WRITE SetFontEncoding)
    Q_PROPERTY(harlock::TPDFEnums::TPDFFontName BaseFont MEMBER BaseFont WRITE SetBaseFont)
    Q_PROPERTY(int FontSize MEMBER FontSize WRITE SetFontSize)
    Q_PROPERTY(int FontColor MEMBER FontColor)
    Q_PROPERTY(bool UseUserFont MEMBER UseUserFont)
    Q_PROPERTY(harlock::THalvaneFont UserFont READ StoredUserFont WRITE SetStoredUserFont)
public:
    TPDFFont();
    void SetFontEncoding(TPDFFontEncoding value)
    {
        SetStoredInRange(FontEncoding, value, poStandardEncoding, poPDFDocEncoding);
    }
    void SetBaseFont(TPDFFontName value)
    {
        SetStoredInRange(BaseFont, value, poHelvetica, poZapfDingbats);
    }
    // One or more.
    void SetFontSize(int value) { FontSize = std::max(1, value); }
    THalvaneFont StoredUserFont() const
    {
        return {FUserFont, UserFontColor, UserFontCharset, UserFontPitch};
    }
    void SetStoredUserFont(const THalvaneFont& value);
    bool operator==(const TPDFFont&) const = default;

    QString Name;
    TPDFFontEncoding FontEncoding = poWinAnsiEncoding;
    bool UseUserFont = false;
    TPDFFontName BaseFont = poHelvetica;
    int FontSize = 10;
    TColor FontColor = 0;
    // Kept for the templates, not written: the user font's colour, character set and the
    // pitch asked for.
    TColor UserFontColor = 0;
    int UserFontCharset = 1;
    THalvaneFont::TFontPitch UserFontPitch = THalvaneFont::fpDefault;

    const QFont& UserFont() const { return FUserFont; }
    // Copies the font and measures the widths again.
    void SetUserFont(const QFont& font);
    // Advance of each Windows-1252 code in points (the font at its point size, 72 dpi).
    const std::array<int, 256>& Widths() const { return FWidths; }
    void MeasureWidths();
    // Width of count average characters of the user font.
    int AverageWidth(double count) const;
    // Size in points: the user font's when it is used, else FontSize.
    int Size() const;

private:
    QFont FUserFont;
    std::array<int, 256> FWidths{};
};

// Widths of the standard fonts in points; the text is taken as Windows-1252 bytes.
int StdFontTextWidth(const QByteArray& text, int size, int fontName);
int StdFontAverageWidth(int size, int fontName, double count);
// The sum of the user font's advances over the text's Windows-1252 bytes.
int UserFontTextWidth(const QByteArray& text, const TPDFFont& font);
// The advance in thousandths of the font size of a byte code in a standard font.
int StdFontCharWidth(int fontName, uint8_t code);

// The text in Windows-1252; false when a character has no code there.
bool ToWinAnsi(const QString& text, QByteArray& out);

class TPDFUnicodeFonts;

// Writes a PDF 1.3 file as it goes: objects are appended to the stream and only
// their offsets and the page references stay in memory. Lines end in CR only, but
// for the stream keyword, which the format wants followed by CR LF; reals are
// written with "." whatever the locale.
//
// Text that Windows-1252 holds is written with the current font; any other text
// with embedded subsets of system fonts (Identity-H, with a ToUnicode map), whose
// glyph sets grow as pages go and are written at the end.
class TPDFDocument {
public:
    explicit TPDFDocument(QIODevice* stream);
    ~TPDFDocument();
    TPDFDocument(const TPDFDocument&) = delete;
    TPDFDocument& operator=(const TPDFDocument&) = delete;

    void BeginDoc();
    void NewPage();
    void EndPage();
    void EndDoc();
    // Fonts are not owned and must live until EndDoc; a name registered already
    // (ignoring case) raises "Font %s already exists".
    void AddFont(const TPDFFont* font);
    void SelectFont(const TPDFFont& font);
    const TPDFFont& Font() const { return FFont; }

    // The text escaped for a literal string: "\" as "\\", "(" as "\(", ")" as "\)".
    void TextOut(int x, int y, const QString& text, TColor color);
    void DrawLine(TColor color, double x1, double y1, double x2, double y2);
    void FillRect(TColor color, double x, double y, double width, double height);
    TColor SetLineColor(TColor color);
    TColor SetFillColor(TColor color);

    // Width in points of escaped text in the font, as TextOut would draw it.
    int TextWidth(const QString& text, const TPDFFont& font);

    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double value) { FLineWidth = value; }
    TColor LineColor() const { return FLineColor; }
    TColor FillColor() const { return FFillColor; }
    int ObjNumber() const { return int(FOffsets.size()); }
    int PageCount() const { return int(FPages.size()); }
    const TPDFBox& MediaBox() const { return FMediaBox; }
    void SetMediaBox(const TPDFBox& box) { FMediaBox = box; }
    const TPDFBox& TrimBox() const { return FTrimBox; }
    void SetTrimBox(const TPDFBox& box) { FTrimBox = box; }

private:
    int NewObjNumber();
    void Write(const QByteArray& bytes);
    void Flush();
    void Write(const QString& text) { Write(text.toLatin1()); }
    void WriteUnicodeText(const QString& text, int size);
    int WriteFonts();
    int WritePages(int resources);
    int WriteCatalog(int pages, int outlines);
    qint64 WriteXRef();

    QIODevice* FStream;
    qint64 FPos = 0;
    std::vector<int> FPages;      // content stream object of each page
    std::vector<qint64> FOffsets; // entry n-1: offset of object n
    std::vector<const TPDFFont*> FFonts;
    qint64 FContentStart = 0;
    TPDFFont FFont;
    QByteArray FFontName; // the current font's resource name
    QByteArray FLine;     // the operator being written
    QByteArray FAnsi;     // a text in Windows-1252
    QByteArray FBuffer;   // written to the stream in blocks
    double FLineWidth = 1.0;
    TColor FLineColor = 0;
    TColor FFillColor = 0;
    TPDFBox FMediaBox{0, 0, 612, 792};
    TPDFBox FTrimBox{50, 50, 562, 742};
    std::unique_ptr<TPDFUnicodeFonts> FUnicode;
};

// Lengths in points; the published values read and write them in Units.
// The page's size, orientation and margins in its units. As a template's section, Width and
// Height are those of the page upright, so that its sizes hold whatever orientation follows
// them, and a paper format comes upright in the orientation the page has.
class THalvanePDFPageOptions {
    Q_GADGET
    Q_PROPERTY(harlock::THalvaneEnums::THalvaneUnits Units READ Units WRITE SetUnits)
    Q_PROPERTY(double Width READ UprightWidth WRITE SetUprightWidth)
    Q_PROPERTY(double Height READ UprightHeight WRITE SetUprightHeight)
    Q_PROPERTY(harlock::THalvaneEnums::THalvanePageFormat Format READ Format WRITE SetFormatTurned)
    Q_PROPERTY(harlock::THalvaneEnums::THalvanePageOrientation Orientation READ Orientation WRITE
                   SetOrientation)
    Q_PROPERTY(double MarginLeft READ MarginLeft WRITE SetMarginLeft)
    Q_PROPERTY(double MarginRight READ MarginRight WRITE SetMarginRight)
    Q_PROPERTY(double MarginTop READ MarginTop WRITE SetMarginTop)
    Q_PROPERTY(double MarginBottom READ MarginBottom WRITE SetMarginBottom)
public:
    THalvaneUnits Units() const { return FUnits; }
    void SetUnits(THalvaneUnits value) { FUnits = value; }
    THalvanePageFormat Format() const { return FFormat; }
    void SetFormat(THalvanePageFormat value);
    double Width() const;
    void SetWidth(double value);
    double Height() const;
    void SetHeight(double value);
    THalvanePageOrientation Orientation() const { return FOrientation; }
    void SetOrientation(THalvanePageOrientation value);
    double MarginLeft() const;
    void SetMarginLeft(double value);
    double MarginRight() const;
    void SetMarginRight(double value);
    double MarginTop() const;
    void SetMarginTop(double value);
    double MarginBottom() const;
    void SetMarginBottom(double value);

    // The sizes of the page upright.
    double UprightWidth() const { return Upright() ? Width() : Height(); }
    void SetUprightWidth(double value) { Upright() ? SetWidth(value) : SetHeight(value); }
    double UprightHeight() const { return Upright() ? Height() : Width(); }
    void SetUprightHeight(double value) { Upright() ? SetHeight(value) : SetWidth(value); }
    // The paper format in the page's orientation.
    void SetFormatTurned(THalvanePageFormat value);

    TPDFBox GetPageBox() const;
    TPDFBox GetPrintBox() const;
    int WidthDots() const { return FWidth; }
    int HeightDots() const { return FHeight; }
    bool operator==(const THalvanePDFPageOptions&) const = default;

private:
    bool Upright() const { return FOrientation == poPortrait; }

    THalvaneUnits FUnits = unInch;
    THalvanePageFormat FFormat = pfA4;
    int FWidth = 595;
    int FHeight = 842;
    THalvanePageOrientation FOrientation = poPortrait;
    int FMarginLeft = 84;
    int FMarginRight = 42;
    int FMarginTop = 56;
    int FMarginBottom = 56;
};

class TPDFOptions {
    Q_GADGET
    Q_PROPERTY(double RowSpacing MEMBER RowSpacing)
    Q_PROPERTY(double ColSpacing MEMBER ColSpacing)
    Q_PROPERTY(int GridLineWidth MEMBER GridLineWidth)
    Q_PROPERTY(int GridLineColor MEMBER GridLineColor)
    Q_PROPERTY(harlock::THalvanePDFPageOptions PageOptions MEMBER PageOptions)
    Q_PROPERTY(harlock::TPDFFont HeaderFont MEMBER HeaderFont)
    Q_PROPERTY(harlock::TPDFFont CaptionFont MEMBER CaptionFont)
    Q_PROPERTY(harlock::TPDFFont DataFont MEMBER DataFont)
    Q_PROPERTY(harlock::TPDFFont FooterFont MEMBER FooterFont)
public:
    TPDFOptions();

    TPDFFont HeaderFont;
    TPDFFont CaptionFont;
    TPDFFont DataFont;
    TPDFFont FooterFont;
    THalvanePDFPageOptions PageOptions;
    double RowSpacing = 1.0;
    double ColSpacing = 3.0;
    int GridLineWidth = 1;
    TColor GridLineColor = 0;
};

class TQPDFWriter : public THalvaneWriter {
public:
    TQPDFWriter(THalvane4* owner, QIODevice* stream);
    TPDFDocument* PDFDocument() const { return FDocument.get(); }

private:
    std::unique_ptr<TPDFDocument> FDocument;
};

// Writes the rows as a ruled table on pages of a PDF file: column widths from the
// data font's average character, narrowed to the page's width where they are wider,
// long cells and captions broken into lines, new pages as rows reach the bottom margin.
// Columns that do not fit the page at a readable width go on in bands: each page of
// rows is followed by pages of the same rows with the next columns.
class THalvane4PDF : public THalvane4FormatText {
    Q_OBJECT
    Q_PROPERTY(bool AutoBreakString READ AutoBreakString WRITE SetAutoBreakString)
    Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
    Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    using TGetCellFontColorEvent =
        std::function<void(THalvane4* sender, int recNo, int colNo, const QString& value, TColor& color)>;

    explicit THalvane4PDF(QObject* owner = nullptr);

    TPDFOptions& Options() { return FOptions; }
    void SetOptions(const TPDFOptions& value) { FOptions = value; }
    bool AutoBreakString() const { return FAutoBreakString; }
    void SetAutoBreakString(bool value) { FAutoBreakString = value; }
    static QList<QChar> GetSpecialChars() { return {QLatin1Char('\\')}; }

    // Raised after OnGetCellParams with the cell's text colour (a QFont has none).
    TGetCellFontColorEvent OnGetCellFontColor;

    // Layout state, read by the tests.
    const std::vector<int>& ColumnEdges() const { return FEdges; }
    // The first column of each band of columns and, last, the number of columns.
    const std::vector<int>& ColumnBands() const { return FBands; }

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    void WriteDataRow() override;
    QString EscapeText(const QString& text) override;

private:
    TPDFDocument* Doc() const;
    int Avg(const TPDFFont& font, double count) const;
    void MeasureSpacing();
    int Width(const TPDFFont& font, const QString& text) const;
    int LineStep(const TPDFFont& font) const;
    int HalfGap(const TPDFFont& font) const;
    int RowHeight(const TPDFFont& font) const;
    void HorizontalRule(int y);
    void DrawColumnLines(int top, int bottom);
    void WriteHeaderLines();
    void WriteFooterLines();
    int CellLineCount(int col, int width) const;
    int RowLineCount();
    // width < 0: measured here.
    int CellTextX(int col, const QString& piece, THalvaneColAlign align, int width = -1) const;
    void StartNewPage();
    // Narrows the columns in proportion where they are wider than the print box, down to a
    // readable width; the columns that still do not fit go into further bands. Long texts
    // break into lines inside their cells.
    void FitColumnsToPage();
    int BandOf(int col) const;
    // What x of the laid-out columns is on the page of the column's band.
    int Shift(int col) const;
    // Draws now on the first band's page or keeps the drawing for its band's page.
    void CellText(int col, int x, int y, const QString& text, TColor color, const TPDFFont& font);
    void CellFill(int col, TColor color, double x, double y, double width, double height);
    void Rule(int y);
    // Ends a page of rows: its column lines, then the pages of the further bands.
    void EndRows(int top, int bottom);

    struct TDeferred {
        enum TKind { dkText, dkFill, dkRule } Kind;
        double X, Y, Width, Height;
        QString Text;
        TColor Color;
        const TPDFFont* Font;
    };

    TPDFOptions FOptions;
    bool FAutoBreakString = true;
    int FY = 0;
    int FTableTop = 0;
    TPDFBox FPrint;
    std::vector<int> FEdges;
    std::vector<int> FBands;
    int FBand = 0; // the band being drawn
    std::vector<std::vector<TDeferred>> FDeferred;
    std::vector<QString> FRowTexts;
    std::vector<int> FRowWidths;
    int FDataSpacing = 0;       // average characters of the data font: ColSpacing
    int FDataHalfSpacing = 0;   // ColSpacing / 2
    int FDataCenterSpacing = 0; // ColSpacing * 1.5
    double FSpacingScale = 1;   // below 1 where the columns were narrowed to the page
};

// Cuts escaped text into at most count pieces of about equal length (the last one the
// shortest), never inside an escape pair or a surrogate pair.
QStringList SplitEscapedText(const QString& text, int count);

} // namespace harlock
