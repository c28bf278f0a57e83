#pragma once

// The XLSX export: one worksheet of an Office Open XML spreadsheet, streamed row by row
// into a package folder and zipped at the end.

#include "exportkit/Halvane4Office.h"
#include "exportkit/Halvane4Text.h"
#include "exportkit/Halvane4ZipMcpt.h"
#include "foundation/storing/PropInfo.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace harlock {

class TQIniFile;
class TXlsxFileMaker;
class THalvane4Xlsx;

// A cell font: name, size in points, style bits, colour and character set. The properties
// are a template's font section; a size below one is stored as one.
struct TMSFont {
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size WRITE SetSize)
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(bool Bold MEMBER Bold)
    Q_PROPERTY(bool Italic MEMBER Italic)
    Q_PROPERTY(bool Underline MEMBER Underline)
    Q_PROPERTY(bool StrikeOut MEMBER StrikeOut)
    Q_PROPERTY(int Charset MEMBER Charset)
public:
    void SetSize(int value) { Size = std::max(1, value); }

    QString Name = QStringLiteral("Calibri");
    int Size = 11;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = 0;
    int Charset = 1; // the default character set
    QFont ToQFont() const;
    // The keys FontName, FontSize, FontColor, FontBold, FontItalic and FontUnderline of a
    // style section; what a section lacks is read as a default font's.
    void SaveToIni(TQIniFile& ini, const QString& section) const;
    void LoadFromIni(TQIniFile& ini, const QString& section);
    bool operator==(const TMSFont&) const = default;
};

struct TXlsxBorder {
    TXlsxBorderStyle Style = TMSEnums::xbsThin;
    TColor Color = 0;
    void SetDefault() { *this = TXlsxBorder(); }
    bool operator==(const TXlsxBorder&) const = default;
};

class TXlsxCellStyle {
    Q_GADGET
    Q_PROPERTY(harlock::TMSFont Font MEMBER Font)
    Q_PROPERTY(bool UseBackground MEMBER UseBackground)
    Q_PROPERTY(int BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(harlock::TMSEnums::TMSCellAlignment Alignment MEMBER Alignment WRITE SetAlignment)
    Q_PROPERTY(harlock::TMSEnums::TMSCellVerticalAligment VerticalAlignment MEMBER VerticalAligment
                   WRITE SetVerticalAlignment)
    Q_PROPERTY(bool WrapText MEMBER WrapText)
    Q_PROPERTY(bool UseBorder MEMBER UseBorder)
    Q_PROPERTY(
        harlock::TMSEnums::TXlsxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString NumericFormat MEMBER NumericFormat)
public:
    TXlsxCellStyle() { SetDefault(); }
    void SetAlignment(TMSCellAlignment value)
    {
        SetStoredInRange(Alignment, value, TMSEnums::caLeft, TMSEnums::caJustify);
    }
    void SetVerticalAlignment(TMSCellVerticalAligment value)
    {
        SetStoredInRange(VerticalAligment, value, TMSEnums::cvaTop, TMSEnums::cvaBottom);
    }
    TXlsxBorderStyle BorderStyle() const { return Border.Style; }
    void SetBorderStyle(TXlsxBorderStyle value)
    {
        SetStoredInRange(Border.Style, value, TMSEnums::xbsThin, TMSEnums::xbsMediumDashDotDot);
    }
    int BorderColor() const { return Border.Color; }
    void SetBorderColor(int value) { Border.Color = value; }
    bool operator==(const TXlsxCellStyle&) const = default;
    virtual ~TXlsxCellStyle() = default;
    TXlsxCellStyle(const TXlsxCellStyle&) = default;
    TXlsxCellStyle& operator=(const TXlsxCellStyle&) = default;

    // Every setting and index but ColumnName back to its default.
    virtual void SetDefault();
    void Assign(const TXlsxCellStyle& source) { *this = source; }
    void SetNumericFormat(const QString& code) { NumericFormat = code; }
    void SaveToIni(TQIniFile& ini, const QString& section) const;
    void LoadFromIni(TQIniFile& ini, const QString& section);

    TMSFont Font;
    TColor BackgroundColor = 0xFFFFFF;
    bool UseBackground = false;
    TMSCellAlignment Alignment = TMSEnums::caLeft;
    TMSCellVerticalAligment VerticalAligment = TMSEnums::cvaBottom;
    bool WrapText = false;
    bool UseBorder = false;
    TXlsxBorder Border;

    QString NumericFormat;
    QString ColumnName;
    int XfIndex = -1;
    int NumFmtId = -1;
    int FontId = -1;
    int FillId = -1;
    int BorderId = -1;
};

struct TXlsxStyleItem {
    TXlsxCellStyle Options;
};

// Style items with the counters of the style table build.
class TXlsxStyleList {
public:
    int Count() const { return int(FItems.size()); }
    TXlsxStyleItem& Items(int index) { return FItems[size_t(index)]; }
    const TXlsxStyleItem& Items(int index) const { return FItems[size_t(index)]; }
    TXlsxStyleItem& Add()
    {
        FItems.emplace_back();
        return FItems.back();
    }
    void Clear() { FItems.clear(); }
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    // Takes the item at from out and puts it in at to.
    void Move(int from, int to)
    {
        TXlsxStyleItem item = std::move(FItems[size_t(from)]);
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + to, std::move(item));
    }
    // The XfIndex of the first item whose ColumnName is name; -1 when none.
    int FindXfByColumnName(const QString& name) const;
    const TXlsxStyleItem* FindItemByXf(int xfIndex) const;
    // The XfIndex (above 0) of the first item with every attribute of style; -1 when none.
    int FindSameStyle(const TXlsxCellStyle& style) const;

    int XfCount = 0;
    int NumFmtCount = 0;
    int FontCount = 0;
    int FillCount = 0;
    int BorderCount = 0;

private:
    std::vector<TXlsxStyleItem> FItems;
};

struct THalvane4XlsxOptions {
    Q_GADGET
    Q_PROPERTY(QString SheetName MEMBER SheetName WRITE SetSheetName)
    Q_PROPERTY(
        harlock::TMSEnums::TMSStripStyleType StripType MEMBER StripStyleType WRITE SetStripType)
    Q_PROPERTY(harlock::TXlsxCellStyle HeaderStyle MEMBER HeaderStyle)
    Q_PROPERTY(harlock::TXlsxCellStyle CaptionRowStyle MEMBER CaptionRowStyle)
    Q_PROPERTY(harlock::TXlsxCellStyle DataStyle MEMBER DataStyle)
    Q_PROPERTY(harlock::TXlsxCellStyle FooterStyle MEMBER FooterStyle)
    Q_PROPERTY(harlock::TGadgetList StripStyles READ StoredStripStyles)
public:
    // An empty name is ignored.
    void SetSheetName(const QString& value)
    {
        if (!value.isEmpty())
            SheetName = value;
    }
    void SetStripType(TMSStripStyleType value)
    {
        SetStoredInRange(StripStyleType, value, TMSEnums::ssNone, TMSEnums::ssRow);
    }

    QString SheetName = QStringLiteral("sheet1");
    bool AutoCalcColWidth = false;
    TXlsxCellStyle HeaderStyle;
    TXlsxCellStyle CaptionRowStyle;
    TXlsxCellStyle DataStyle;
    TXlsxCellStyle FooterStyle;
    TMSStripStyleType StripStyleType = TMSEnums::ssNone;
    TXlsxStyleList StripStylesList;
    // Everything but the sheet name and AutoCalcColWidth.
    void Assign(const THalvane4XlsxOptions& source);
    TGadgetList StoredStripStyles()
    {
        return GadgetListOf(StripStylesList, [](TXlsxStyleList& l, int i) -> TXlsxCellStyle& {
            return l.Items(i).Options;
        });
    }
};

namespace halvanexlsx {
// A data cell's style, offered before it is written: Col and Row are 1-based; set
// UseStyle to write the cell with Style.
struct TGetDataParamsEvent {
    THalvane4Xlsx* Sender = nullptr;
    int Col = 0;
    int Row = 0;
    TXlsxCellStyle* Style = nullptr;
    bool UseStyle = false;
};
} // namespace halvanexlsx

// Keys of the style table build.
QString FontKey(const TMSFont& font);
QString BorderKey(const TXlsxBorder& border);
QString XfKey(const TXlsxCellStyle& style, bool withIndex);
QString NumFmtKey(const TXlsxCellStyle& style, bool withIndex);
// "A" ... "Z", "AA" ... for a 1-based column number.
QString ColumnLetters(int number);

void ResetXlsxStyle(TXlsxCellStyle* style, bool reset);
// A sample of style on box.
void DrawXlsxStylePreview(QPainter& painter, const QRect& box, const TXlsxCellStyle* style);

// The state of one package.
class TXlsxFileMaker : public TPackageFolderMaker {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCellText = 32767;

    TXlsxFileMaker(const QString& targetFileName, THalvaneFormats* formats, const THalvane4XlsxOptions* options);
    // Closes what is still open and removes the package folder when it is still there.
    ~TXlsxFileMaker();
    TXlsxFileMaker(const TXlsxFileMaker&) = delete;
    TXlsxFileMaker& operator=(const TXlsxFileMaker&) = delete;

    void SetSheetName(const QString& name);
    QString SheetName() const { return FSheetName; }
    bool RightToLeft = false;

    void WriteStaticParts(const THalvaneColumns& columns);
    void BeginSheet(bool splitForColumns);
    void WriteCell(int colIndex, int rowNumber, int xfIndex, THalvaneColType colType, const QString& text,
                   int columnCount);
    int AddSharedString(const QString& text, THalvaneColType colType);
    void WriteCols(const THalvaneColumns& columns);
    // Closes whatever a failed row left open.
    void CloseOpenRow();
    void EndSheet(const THalvaneColumns& columns);
    // Writes the range of the cells written into the sheet's dimension in head, the bytes
    // of the sheet before its rows.
    void WriteDimension(QByteArray& head) const;
    void BuildStyles(const THalvaneColumns& columns);
    void WriteStyles(const THalvaneColumns& columns);
    void WriteSharedStrings();

    TXlsxStyleList StyleItems;
    TXlsxStyleList CustomStyles;

private:
    void AddColumnStyle(const THalvaneColumn& column, const TXlsxCellStyle& base);
    static void CompleteOpenStartTag(halvanezip::TQXMLWriter& w, QByteArray& b);
    void FlushRow(bool close);
    void CloseStreams();

    QString FSheetName = QStringLiteral("sheet1");
    THalvaneFormats* FFormats;
    const THalvane4XlsxOptions* FOptions;
    int FSharedStringIndex = -1;
    // The shared strings and the sheet's rows are deflated while written; the sheet's
    // head (up to sheetData) and tail are small files, joined around the rows at the end,
    // the column widths spliced in after the head's sheetFormatPr.
    QString FSharedStringsFileName;
    QString FSheetHeadName;
    QString FSheetRowsName;
    QString FSheetTailName;
    bool FSplitForColumns = false;
    QByteArray FColsXml;
    std::unique_ptr<TDeflatingFile> FSharedStringsStream;
    std::unique_ptr<halvanezip::TQXMLWriter> FSharedStringsWriter;
    std::unique_ptr<QIODevice> FSheetStream;
    std::unique_ptr<TDeflatingFile> FSheetRows;
    std::unique_ptr<halvanezip::TQXMLWriter> FSheetWriter;
    qint64 FSheetHeaderLength = 0;
    // Where the sheet's dimension attribute starts, and the last cell written (1-based).
    qint64 FDimensionPos = -1;
    int FLastRow = 0;
    int FLastColumn = 0;
    QByteArray FRow;
    bool FRowOpen = false;
    std::vector<QByteArray> FLetters;
};

class THalvane4Xlsx : public THalvane4FormatText {
    Q_OBJECT
    Q_PROPERTY(bool AutoTruncateValue READ AutoTruncateValue WRITE SetAutoTruncateValue)
    Q_PROPERTY(bool AutoCalcColWidth READ AutoCalcColWidth WRITE SetAutoCalcColWidth)
    Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    explicit THalvane4Xlsx(QObject* owner = nullptr);
    ~THalvane4Xlsx() override;

    bool AutoTruncateValue() const { return FAutoTruncateValue; }
    void SetAutoTruncateValue(bool value) { FAutoTruncateValue = value; }
    QString SheetName() const { return FXlsxOptions.SheetName; }
    // An empty name is ignored.
    void SetSheetName(const QString& value) { FXlsxOptions.SetSheetName(value); }
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool value) { FRightToLeft = value; }
    THalvane4XlsxOptions& XlsxOptions() { return FXlsxOptions; }
    void SetXlsxOptions(const THalvane4XlsxOptions& value) { FXlsxOptions.Assign(value); }
    int RowNumber() const { return FRowNumber; }

    std::function<void(halvanexlsx::TGetDataParamsEvent& event)> OnGetDataParams;

    void Execute() override;
    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;

    // The text a data cell is written with (Formats.NULLString for NULL). cellType, when
    // given, becomes ectString where the value is written as text: a day before 1900 or
    // after 9999 (ISO text), an integer beyond 2^53 (a double would change it).
    QString GetCellValueText(const THalvaneCol& cell, THalvaneColType* cellType = nullptr);

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    void WriteDataRow() override;

private:
    void WriteHeaderLines();
    void WriteFooterLines();
    void WriteLines(const QStringList& lines, int xfIndex);
    void NextRowNumber();
    int DataCellXf(int position, const THalvaneColumn& column);
    void MeasureColumn(const QString& text, int xfIndex, int colIndex);

    bool FAutoTruncateValue = false;
    bool FRightToLeft = false;
    THalvane4XlsxOptions FXlsxOptions;
    int FRowNumber = 0;
    int FStripRowIndex = 0;
    std::unique_ptr<TXlsxFileMaker> FFileMaker;
    int FDigitWidth = 0;
    // The package folders exist and the parts are open.
    bool FReady = false;
    std::vector<int> FColumnXf;
};

} // namespace harlock
