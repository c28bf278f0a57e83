#pragma once

// The Excel 97-2003 export: one or more sources into the sheets of one workbook.

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4Text.h"
#include "exportkit/Halvane4XLSFile.h"
#include "exportkit/Halvane4XLSFormat.h"
#include "foundation/storing/PropInfo.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class QBuffer;
class QImage;
class QTemporaryFile;

namespace harlock {

class THalvane4XLS;
class TxlsSheet;

struct TxlsEnums {
    Q_GADGET
public:
    enum TxlsStripType : int { ssNone, ssCol, ssRow };
    Q_ENUM(TxlsStripType)
};

// Page texts, the sheet title and the cell formats of a sheet.
struct TXLSOptions {
    Q_GADGET
    Q_PROPERTY(QString PageHeader MEMBER PageHeader)
    Q_PROPERTY(QString PageFooter MEMBER PageFooter)
    Q_PROPERTY(QString SheetTitle READ StoredSheetTitle WRITE SetSheetTitle)
    Q_PROPERTY(harlock::TxlsFormat HeaderFormat READ StoredHeaderFormat WRITE SetStoredHeaderFormat)
    Q_PROPERTY(
        harlock::TxlsFormat CaptionsFormat READ StoredCaptionsFormat WRITE SetStoredCaptionsFormat)
    Q_PROPERTY(harlock::TxlsFormat DataFormat READ StoredDataFormat WRITE SetStoredDataFormat)
    Q_PROPERTY(harlock::TxlsFormat AggregateFormat READ StoredAggregateFormat WRITE
                   SetStoredAggregateFormat)
    Q_PROPERTY(harlock::TxlsFormat FooterFormat READ StoredFooterFormat WRITE SetStoredFooterFormat)
    Q_PROPERTY(harlock::TxlsFormat HyperlinkFormat READ StoredHyperlinkFormat WRITE
                   SetStoredHyperlinkFormat)
    Q_PROPERTY(harlock::TxlsNoteFormat NoteFormat READ StoredNoteFormat WRITE SetStoredNoteFormat)
public:
    TXLSOptions();
    QString PageHeader;
    QString PageFooter = QStringLiteral("Page &P of &N");
    // "Sheet1" where the title is empty.
    QString SheetTitle() const;
    void SetSheetTitle(const QString& value) { FSheetTitle = value; }
    // The title as it was set, also empty.
    QString StoredSheetTitle() const { return FSheetTitle; }
    TxlsFormat StoredHeaderFormat() const { return HeaderFormat; }
    void SetStoredHeaderFormat(const TxlsFormat& value) { HeaderFormat = value; }
    TxlsFormat StoredCaptionsFormat() const { return CaptionsFormat; }
    void SetStoredCaptionsFormat(const TxlsFormat& value) { CaptionsFormat = value; }
    TxlsFormat StoredDataFormat() const { return DataFormat; }
    void SetStoredDataFormat(const TxlsFormat& value) { DataFormat = value; }
    TxlsFormat StoredAggregateFormat() const { return AggregateFormat; }
    void SetStoredAggregateFormat(const TxlsFormat& value) { AggregateFormat = value; }
    TxlsFormat StoredFooterFormat() const { return FooterFormat; }
    void SetStoredFooterFormat(const TxlsFormat& value) { FooterFormat = value; }
    TxlsFormat StoredHyperlinkFormat() const { return HyperlinkFormat; }
    void SetStoredHyperlinkFormat(const TxlsFormat& value) { HyperlinkFormat = value; }
    TxlsNoteFormat StoredNoteFormat() const { return NoteFormat; }
    void SetStoredNoteFormat(const TxlsNoteFormat& value) { NoteFormat = value; }
    TxlsFormat HeaderFormat;
    TxlsFormat CaptionsFormat;
    TxlsFormat DataFormat;
    TxlsFormat AggregateFormat;
    TxlsFormat FooterFormat;
    TxlsFormat HyperlinkFormat;
    TxlsNoteFormat NoteFormat;

private:
    QString FSheetTitle = QStringLiteral("Sheet 1");
};

// A formula cell over an explicit range (0-based worksheet coordinates).
struct TXLSAggregateItem {
    int Col = 0, Row = 0, StartCol = 0, FinishCol = 0, StartRow = 0, FinishRow = 0;
    TxlsAggregate Aggregate = aggNone;
};
using TXLSAggregateList = TxlsCollection<TXLSAggregateItem>;

// A merged range (1-based; valid when all four are set).
struct TxlsMergedCells {
    Q_GADGET
    Q_PROPERTY(int FirstCol MEMBER FirstCol)
    Q_PROPERTY(int FirstRow MEMBER FirstRow)
    Q_PROPERTY(int LastCol MEMBER LastCol)
    Q_PROPERTY(int LastRow MEMBER LastRow)
public:
    int FirstCol = 0, FirstRow = 0, LastCol = 0, LastRow = 0;
    bool IsValid() const { return FirstCol != 0 && FirstRow != 0 && LastCol != 0 && LastRow != 0; }
};
using TxlsMergedCellList = TxlsCollection<TxlsMergedCells>;

struct TxlsExtrasEnums {
    Q_GADGET
public:
    enum TxlsHyperlinkStyle : int { hlsURL, hlsLocalFile };
    Q_ENUM(TxlsHyperlinkStyle)
    enum TxlsCellType : int { ctBoolean, ctDateTime, ctNumeric, ctString };
    Q_ENUM(TxlsCellType)
};

// A link cell (1-based; valid in columns 1-256 with a title and a target).
// As a template's section: a column and a row of 0 to 65535.
struct TxlsHyperlink {
    Q_GADGET
    Q_PROPERTY(int Col MEMBER Col WRITE SetCol)
    Q_PROPERTY(int Row MEMBER Row WRITE SetRow)
    Q_PROPERTY(harlock::TxlsExtrasEnums::TxlsHyperlinkStyle Style MEMBER Style WRITE SetStyle)
    Q_PROPERTY(QString Target MEMBER Target)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString ScreenTip MEMBER ScreenTip)
    Q_PROPERTY(harlock::TxlsFormat Format READ StoredFormat WRITE SetStoredFormat)
public:
    using TxlsHyperlinkStyle = TxlsExtrasEnums::TxlsHyperlinkStyle;
    void SetCol(int value) { Col = std::clamp(value, 0, 65535); }
    void SetRow(int value) { Row = std::clamp(value, 0, 65535); }
    // A link or a local file; another value keeps the style.
    void SetStyle(TxlsHyperlinkStyle value)
    {
        if (value == TxlsExtrasEnums::hlsURL || value == TxlsExtrasEnums::hlsLocalFile)
            Style = value;
    }
    TxlsFormat StoredFormat() const { return Format; }
    void SetStoredFormat(const TxlsFormat& value) { Format = value; }

    int Col = 0, Row = 0;
    TxlsFormat Format;
    TxlsHyperlinkStyle Style = TxlsExtrasEnums::hlsURL;
    QString Target;
    QString Title;
    QString ScreenTip;
    bool IsValid() const
    {
        return Col >= 1 && Col <= 256 && Row >= 1 && !Title.isEmpty() && !Target.isEmpty();
    }
    void LoadFromIni(TQIniFile& ini, const QString& section);
};
using TxlsHyperlinks = TxlsCollection<TxlsHyperlink>;

// A cell of a fixed value (1-based; valid when both are set). It keeps one value per type.
// As a template's section: a column and a row of 0 to 65535, finite numbers.
class TxlsCell {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsExtrasEnums::TxlsCellType CellType MEMBER CellType WRITE SetCellType)
    Q_PROPERTY(int Col MEMBER Col WRITE SetCol)
    Q_PROPERTY(QString DateTimeFormat MEMBER DateTimeFormat)
    Q_PROPERTY(QString NumericFormat MEMBER NumericFormat)
    Q_PROPERTY(int Row MEMBER Row WRITE SetRow)
    Q_PROPERTY(bool BooleanValue MEMBER BooleanValue)
    Q_PROPERTY(double DateTimeValue MEMBER DateTimeValue WRITE SetDateTimeValue)
    Q_PROPERTY(double NumericValue MEMBER NumericValue WRITE SetNumericValue)
    Q_PROPERTY(QString StringValue MEMBER StringValue)
    Q_PROPERTY(harlock::TxlsFormat Format READ StoredFormat WRITE SetStoredFormat)
public:
    using TxlsCellType = TxlsExtrasEnums::TxlsCellType;
    TxlsCell();
    // One of the four types; another value keeps the type.
    void SetCellType(TxlsCellType value)
    {
        if (int(value) >= TxlsExtrasEnums::ctBoolean && int(value) <= TxlsExtrasEnums::ctString)
            CellType = value;
    }
    void SetCol(int value) { Col = std::clamp(value, 0, 65535); }
    void SetRow(int value) { Row = std::clamp(value, 0, 65535); }
    // A number that is no finite value keeps the cell's.
    void SetDateTimeValue(double value)
    {
        if (std::isfinite(value))
            DateTimeValue = value;
    }
    void SetNumericValue(double value)
    {
        if (std::isfinite(value))
            NumericValue = value;
    }
    TxlsFormat StoredFormat() const { return Format; }
    void SetStoredFormat(const TxlsFormat& value) { Format = value; }

    TxlsCellType CellType = TxlsExtrasEnums::ctString;
    int Col = 0, Row = 0;
    QString DateTimeFormat;
    TxlsFormat Format;
    QString NumericFormat = QStringLiteral("###,###,#0.00");

    bool IsValid() const { return Col != 0 && Row != 0; }
    QString DisplayName() const;
    // The value of CellType.
    QVariant Value() const;
    // Converted to CellType; a value that does not convert resets that type's value.
    void SetValue(const QVariant& value);
    void LoadFromIni(TQIniFile& ini, const QString& section);

    bool BooleanValue = false;
    double DateTimeValue = 0; // days since 1899-12-30
    double NumericValue = 0;
    QString StringValue;
};
using TxlsCells = TxlsCollection<TxlsCell>;

// A cell comment (1-based; valid in columns 1-255 with some text).
// As a template's section: a row and a column of 0 to 65535.
struct TxlsNote {
    Q_GADGET
    Q_PROPERTY(int Row MEMBER Row WRITE SetRow)
    Q_PROPERTY(int Col MEMBER Col WRITE SetCol)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(harlock::TxlsNoteFormat Format READ StoredFormat WRITE SetStoredFormat)
public:
    void SetRow(int value) { Row = std::clamp(value, 0, 65535); }
    void SetCol(int value) { Col = std::clamp(value, 0, 65535); }
    TxlsNoteFormat StoredFormat() const { return Format; }
    void SetStoredFormat(const TxlsNoteFormat& value) { Format = value; }

    int Row = 0, Col = 0;
    QStringList Lines;
    TxlsNoteFormat Format;
    // The lines joined by LF, trimmed of blanks and control characters at both ends.
    QString Text() const;
    bool IsValid() const { return Col >= 1 && Col <= 255 && Row >= 1 && !Text().isEmpty(); }
    // From the cell's column over three columns, from the row above it over six rows.
    TmsoAnchor GetAnchor() const;
    void LoadFromIni(TQIniFile& ini, const QString& section);
};
using TxlsNotes = TxlsCollection<TxlsNote>;

// A picture named by a file; assignment may hand over its pixels instead.
class TxlsGraphic {
public:
    enum TPictureKind : int { pkNone, pkWMF, pkEMF, pkJPEG, pkPNG, pkGIF, pkBMP, pkICO };

    QString FileName;
    // Of the file's extension.
    TPictureKind PictureKind() const;
    // Held 24-bit pixels (rows bottom up, each padded to four bytes) with their size.
    QByteArray Data;
    int Width = 0, Height = 0;
    bool HasData() const { return !Data.isEmpty() && Width > 0 && Height > 0; }
    void Clear();
    // The pixels of a decoded picture in the held form.
    static QByteArray BitmapPixels(const QImage& image);
    // Decodes a whole picture; false for bytes that are no picture or end before the
    // picture does (a decoder would fill the missing part).
    static bool DecodePicture(const QByteArray& bytes, QImage& image);
};

// A picture of the workbook's store, named for the images that show it.
struct TxlsPicture {
    QString Name;
    QString FileName;
};

class TxlsPictures : public TxlsCollection<TxlsPicture> {
public:
    // Named "Picture_N" with the smallest N no picture has.
    TxlsPicture& Add();
    // Raises "A picture name cannot be empty" or "A picture %s already exists".
    void SetName(int index, const QString& name);
    // Ignoring case.
    bool Find(const QString& name, int& index) const;
};

// A placed picture: 0-based cell, its picture's name, a zoom in percent.
struct TxlsImage {
    int Col = 0, Row = 0;
    QString PictureName;
    QString Title;
    int Zoom = 100;
};

class TxlsImages : public TxlsCollection<TxlsImage> {
public:
    // Titled "Image_N" with the smallest N no image has.
    TxlsImage& Add();
    bool Find(const QString& title, int& index) const;
};

struct TxlsChartEnums {
    Q_GADGET
public:
    enum TxlsRangeType : int { rtColumn, rtCustom };
    Q_ENUM(TxlsRangeType)
    enum TxlsChartLegendPlacement : int { clpBottom, clpCorner, clpTop, clpRight, clpLeft };
    Q_ENUM(TxlsChartLegendPlacement)
    enum TxlsChartStyle : int {
        xcsColumn,
        xcsColumn3d,
        xcsBar,
        xcsBar3d,
        xcsLine,
        xcsLineMark,
        xcsLine3d,
        xcsPie,
        xcsPie3d,
        xcsArea,
        xcsArea3d,
        xcsSurface,
        xcsSurface3d,
        xcsRadar,
        xcsRadarArea
    };
    Q_ENUM(TxlsChartStyle)
    enum TxlsChartPositionType : int { cptAuto, cptCustom };
    Q_ENUM(TxlsChartPositionType)
    enum TxlsChartPlacement : int { cpBottom, cpRight };
    Q_ENUM(TxlsChartPlacement)
};

// Cells of a chart's data (1-based).
// As a template's section: columns of 0 to 255, rows of 0 to 65535.
struct TxlsDataRange {
    Q_GADGET
    Q_PROPERTY(int Col1 MEMBER Col1 WRITE SetCol1)
    Q_PROPERTY(int Col2 MEMBER Col2 WRITE SetCol2)
    Q_PROPERTY(int Row1 MEMBER Row1 WRITE SetRow1)
    Q_PROPERTY(int Row2 MEMBER Row2 WRITE SetRow2)
public:
    void SetCol1(int value) { Col1 = std::clamp(value, 0, 255); }
    void SetCol2(int value) { Col2 = std::clamp(value, 0, 255); }
    void SetRow1(int value) { Row1 = std::clamp(value, 0, 65535); }
    void SetRow2(int value) { Row2 = std::clamp(value, 0, 65535); }

    int Col1 = 0, Col2 = 0, Row1 = 0, Row2 = 0;
    bool IsSet() const { return Col1 > 0 && Col2 > 0 && Row1 > 0 && Row2 > 0; }
    void LoadFromIni(TQIniFile& ini, const QString& section);
};

// In rows and columns from the sheet's used range.
struct TxlsChartAutoPosition {
    Q_GADGET
    Q_PROPERTY(
        harlock::TxlsChartEnums::TxlsChartPlacement Placement MEMBER Placement WRITE SetPlacement)
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(int Top MEMBER Top)
    Q_PROPERTY(int Width MEMBER Width)
public:
    // Below or to the right; another value keeps the placement.
    void SetPlacement(TxlsChartEnums::TxlsChartPlacement value)
    {
        if (value == TxlsChartEnums::cpBottom || value == TxlsChartEnums::cpRight)
            Placement = value;
    }

    TxlsChartEnums::TxlsChartPlacement Placement = TxlsChartEnums::cpBottom;
    int Height = 10, Left = 0, Top = 0, Width = 5;
};

// 1-based corner cells.
// As a template's section: columns of 0 to 255, rows of 0 to 65535.
struct TxlsChartCustomPosition {
    Q_GADGET
    Q_PROPERTY(int X1 MEMBER X1 WRITE SetX1)
    Q_PROPERTY(int X2 MEMBER X2 WRITE SetX2)
    Q_PROPERTY(int Y1 MEMBER Y1 WRITE SetY1)
    Q_PROPERTY(int Y2 MEMBER Y2 WRITE SetY2)
public:
    void SetX1(int value) { X1 = std::clamp(value, 0, 255); }
    void SetX2(int value) { X2 = std::clamp(value, 0, 255); }
    void SetY1(int value) { Y1 = std::clamp(value, 0, 65535); }
    void SetY2(int value) { Y2 = std::clamp(value, 0, 65535); }

    int X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

struct TxlsChartPosition {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsChartPositionType PositionType MEMBER PositionType WRITE
                   SetPositionType)
    Q_PROPERTY(harlock::TxlsChartAutoPosition AutoPosition READ StoredAutoPosition WRITE
                   SetStoredAutoPosition)
    Q_PROPERTY(harlock::TxlsChartCustomPosition CustomPosition READ StoredCustomPosition WRITE
                   SetStoredCustomPosition)
public:
    // Automatic or custom; another value keeps the type.
    void SetPositionType(TxlsChartEnums::TxlsChartPositionType value)
    {
        if (value == TxlsChartEnums::cptAuto || value == TxlsChartEnums::cptCustom)
            PositionType = value;
    }
    TxlsChartAutoPosition StoredAutoPosition() const { return AutoPosition; }
    void SetStoredAutoPosition(const TxlsChartAutoPosition& value) { AutoPosition = value; }
    TxlsChartCustomPosition StoredCustomPosition() const { return CustomPosition; }
    void SetStoredCustomPosition(const TxlsChartCustomPosition& value) { CustomPosition = value; }

    TxlsChartAutoPosition AutoPosition;
    TxlsChartCustomPosition CustomPosition;
    TxlsChartEnums::TxlsChartPositionType PositionType = TxlsChartEnums::cptAuto;
};

// The values of one series: a written column by name, or a range.
// As a template's section: a colour of the palette.
struct TxlsChartSeries {
    Q_GADGET
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsColor Color READ StoredColor WRITE SetStoredColor)
    Q_PROPERTY(QString DataColumn MEMBER DataColumn)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsRangeType DataRangeType MEMBER DataRangeType WRITE
                   SetDataRangeType)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(harlock::TxlsDataRange DataRange READ StoredDataRange WRITE SetStoredDataRange)
public:
    TxlsFormatEnums::TxlsColor StoredColor() const { return TxlsFormatEnums::TxlsColor(Color); }
    void SetStoredColor(TxlsFormatEnums::TxlsColor value)
    {
        SetStoredInRange(Color, value, 0, kXlsColorCount - 1);
    }
    // A column or a custom range; another value keeps the type.
    void SetDataRangeType(TxlsChartEnums::TxlsRangeType value)
    {
        if (value == TxlsChartEnums::rtColumn || value == TxlsChartEnums::rtCustom)
            DataRangeType = value;
    }
    TxlsDataRange StoredDataRange() const { return DataRange; }
    void SetStoredDataRange(const TxlsDataRange& value) { DataRange = value; }

    TxlsColor Color = clrAqua;
    QString DataColumn;
    TxlsDataRange DataRange;
    TxlsChartEnums::TxlsRangeType DataRangeType = TxlsChartEnums::rtColumn;
    QString Title;
    void LoadFromIni(TQIniFile& ini, const QString& section);
};
using TxlsChartSeriesList = TxlsCollection<TxlsChartSeries>;

// A chart over the sheet's cells, placed beside or below them or at fixed cells.
struct TxlsChart {
    Q_GADGET
    Q_PROPERTY(bool AutoColor MEMBER AutoColor)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsRangeType CategoryLabelsType MEMBER CategoryLabelsType
                   WRITE SetCategoryLabelsType)
    Q_PROPERTY(QString CategoryLabelsColumn MEMBER CategoryLabelsColumn)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsChartLegendPlacement LegendPlacement MEMBER
                   LegendPlacement WRITE SetLegendPlacement)
    Q_PROPERTY(bool ShowLegend MEMBER ShowLegend)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsChartStyle Style MEMBER Style WRITE SetStyle)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(harlock::TxlsDataRange CategoryLabels READ StoredCategoryLabels WRITE
                   SetStoredCategoryLabels)
    Q_PROPERTY(harlock::TxlsChartPosition Position READ StoredPosition WRITE SetStoredPosition)
    Q_PROPERTY(harlock::TGadgetList Series READ StoredSeries)
public:
    using TxlsChartStyle = TxlsChartEnums::TxlsChartStyle;
    // Each of the setters below keeps the value where the new one has no name.
    void SetCategoryLabelsType(TxlsChartEnums::TxlsRangeType value)
    {
        if (value == TxlsChartEnums::rtColumn || value == TxlsChartEnums::rtCustom)
            CategoryLabelsType = value;
    }
    void SetLegendPlacement(TxlsChartEnums::TxlsChartLegendPlacement value)
    {
        SetStoredInRange(LegendPlacement, value, TxlsChartEnums::clpBottom,
                         TxlsChartEnums::clpLeft);
    }
    void SetStyle(TxlsChartStyle value)
    {
        SetStoredInRange(Style, value, TxlsChartEnums::xcsColumn, TxlsChartEnums::xcsRadarArea);
    }
    TxlsDataRange StoredCategoryLabels() const { return CategoryLabels; }
    void SetStoredCategoryLabels(const TxlsDataRange& value) { CategoryLabels = value; }
    TxlsChartPosition StoredPosition() const { return Position; }
    void SetStoredPosition(const TxlsChartPosition& value) { Position = value; }
    TGadgetList StoredSeries() { return GadgetListOf(Series); }

    bool AutoColor = true;
    TxlsDataRange CategoryLabels;
    TxlsChartEnums::TxlsRangeType CategoryLabelsType = TxlsChartEnums::rtColumn;
    QString CategoryLabelsColumn;
    TxlsChartEnums::TxlsChartLegendPlacement LegendPlacement = TxlsChartEnums::clpRight;
    TxlsChartPosition Position;
    TxlsChartSeriesList Series;
    bool ShowLegend = true;
    TxlsChartStyle Style = TxlsChartEnums::xcsColumn;
    QString Title;
    // Over the used range of the sheet (0-based; -1 where nothing was written).
    TmsoAnchor GetAnchor(int firstRow, int lastRow, int firstCol, int lastCol) const;
    // The series are read from the sections named section + "_SERIES_" and more.
    void LoadFromIni(TQIniFile& ini, const QString& section);
};
using TxlsCharts = TxlsCollection<TxlsChart>;

namespace halvanexls {
using TxlsExportSheetEvent = std::function<void(THalvane4XLS* sender, int sheetIndex)>;
using TxlsBeforeExportRowEvent =
    std::function<void(THalvane4XLS* sender, int sheet, THalvaneRow* row, bool& accept)>;
using TxlsExportedRecordEvent = std::function<void(THalvane4XLS* sender, int sheet, int recNo)>;
using TxlsGetExportTextEvent =
    std::function<void(TxlsSheet* sender, int sheet, int colNo, QString& text)>;
using TxlsGetExportDataEvent =
    std::function<void(TxlsSheet* sender, int sheet, int colNo, QVariant& data)>;
using TGetHeaderFooterParamsEvent = std::function<void(TxlsSheet* sender, int sheet, int col,
                                                       int row, TxlsFormat& format, QString& text)>;
using TGetCaptionParamsEvent = std::function<void(TxlsSheet* sender, int sheet, int col,
                                                  TxlsFormat& format, QString& caption)>;
using TGetDataParamsEvent = std::function<void(TxlsSheet* sender, int sheet, int col, int row,
                                               TxlsFormat& format, QString& formatText)>;
using TGetAggregateParamsEvent =
    std::function<void(TxlsSheet* sender, int sheet, int col, TxlsFormat& format,
                       QString& formatText, QString& value)>;
} // namespace halvanexls

// One worksheet: its source, settings and formats.
class TxlsSheet {
public:
    using TxlsStripType = TxlsEnums::TxlsStripType;

    TxlsSheet();
    ~TxlsSheet();
    TxlsSheet(const TxlsSheet&) = delete;
    TxlsSheet& operator=(const TxlsSheet&) = delete;

    // All settings but DefRowHeight, DefColWidth, Exported and Tag; SplitByRows too.
    void Assign(const TxlsSheet& source);
    void LoadFromComponent(const THalvane4XLS& component);
    void StoreToComponent(THalvane4XLS& component) const;
    int Index() const { return FIndex; }

    bool AutoCalcColWidth = false;
    QString Title;
    TXLSOptions Options;
    TxlsFieldFormats FieldFormats;
    TxlsFormats StripStyles;
    TxlsStripType StripType = TxlsEnums::ssNone;
    TXLSAggregateList Aggregates;
    TxlsMergedCellList MergedCells;
    TxlsHyperlinks Hyperlinks;
    TxlsCells Cells;
    TxlsNotes Notes;
    TxlsImages Images;
    TxlsCharts Charts;
    TxlsGraphic Background;
    // New items taking the link and note formats of Options.
    TxlsHyperlink& AddHyperlink();
    TxlsNote& AddNote();
    QString SubAggControlColumn;
    THalvaneSource ExportSource = esDataSet;
    QPointer<TDataSet> DataSet;
    QPointer<ThvCustomSource4> CustomSource;
    TExportViewSource* ListView = nullptr;
    TExportViewSource* DBGrid = nullptr;
    TExportViewSource* StringGrid = nullptr;
    int HeaderRows = 0;
    int StartDataCol = 0;
    int FooterRows = 0;
    QStringList ExportedFields;
    QStringList Captions;
    QStringList UserFormats;
    QStringList ColumnsWidth;
    QStringList Header;
    QStringList Footer;
    std::unique_ptr<THalvaneFormats> Formats;
    double DefRowHeight = 12.75;
    int DefColWidth = 8;
    bool AllowCaptions = true;
    bool GoToFirstRecord = true;
    int ExportRecCount = 0;
    int SkipRecCount = 0;
    bool CurrentRecordOnly = false;
    bool OnlyVisibleFields = true;
    bool AutoCalcStrType = false;
    int CaptionRow = -1;
    bool Exported = true;
    int Tag = 0;
    int SplitByRows = 0;

    // --- run state
    int CurrentRow = 0;
    int RecNo = 0;
    std::vector<std::pair<int, int>> SubAggregates;
    // The cells written under each column (0-based), by case-folded column name.
    struct TColumnRange {
        int FirstRow = -1, LastRow = -1, FirstCol = -1, LastCol = -1;
    };
    QHash<QString, TColumnRange> ColumnRanges;
    // The 1-based data range of a written column; false when none was written under it.
    bool ColumnDataRange(const QString& name, TxlsDataRange& range) const;

private:
    friend class TxlsSheets;
    friend class THalvane4XLS;
    int FIndex = -1;
    bool FContinuation = false;
    bool FHasGroup = false;
    QString FGroupValue;
    int FGroupStart = 0;
};

class TxlsSheets {
public:
    int Count() const { return int(FItems.size()); }
    TxlsSheet& Items(int i) { return *FItems[size_t(i)]; }
    const TxlsSheet& Items(int i) const { return *FItems[size_t(i)]; }
    // A new sheet titled "Sheet N" (N: the number of sheets after adding).
    TxlsSheet& Add() { return Insert(Count()); }
    TxlsSheet& Insert(int index);
    void Delete(int index);
    void Clear() { FItems.clear(); }

private:
    void Renumber();
    std::vector<std::unique_ptr<TxlsSheet>> FItems;
};

// The component's writer object; records go through the component's own record writer.
class TQXLSWriter : public THalvaneWriter {
public:
    using THalvaneWriter::THalvaneWriter;
};

// Writes a BIFF8 workbook in a compound file, one sheet per item of Sheets (or one from
// its own settings), typed cells, aggregates and sub-totals; a full sheet continues on
// an inserted one.
class THalvane4XLS : public THalvane4FormatText {
    Q_OBJECT
    Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
    Q_PROPERTY(bool AutoCalcColWidth READ AutoCalcColWidth WRITE SetAutoCalcColWidth)
    Q_PROPERTY(bool AutoAddSheet READ AutoAddSheet WRITE SetAutoAddSheet)
    Q_PROPERTY(bool AutoTruncateValue READ AutoTruncateValue WRITE SetAutoTruncateValue)
    Q_PROPERTY(int HeaderRows READ HeaderRows WRITE SetHeaderRows)
    Q_PROPERTY(int StartDataCol READ StartDataCol WRITE SetStartDataCol)
    Q_PROPERTY(int FooterRows READ FooterRows WRITE SetFooterRows)
    Q_PROPERTY(QString SubAggControlColumn READ SubAggControlColumn WRITE SetSubAggControlColumn)
    Q_PROPERTY(double DefRowHeight READ DefRowHeight WRITE SetDefRowHeight)
    Q_PROPERTY(harlock::TxlsEnums::TxlsStripType StripType READ StripType WRITE SetStripType)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    using TxlsStripType = TxlsEnums::TxlsStripType;

    explicit THalvane4XLS(QObject* owner = nullptr);
    ~THalvane4XLS() override;

    bool AutoAddSheet() const { return FAutoAddSheet; }
    void SetAutoAddSheet(bool value) { FAutoAddSheet = value; }
    bool AutoTruncateValue() const { return FAutoTruncateValue; }
    void SetAutoTruncateValue(bool value) { FAutoTruncateValue = value; }
    int HeaderRows() const { return FHeaderRows; }
    void SetHeaderRows(int value) { FHeaderRows = std::clamp(value, 0, 65535); }
    int StartDataCol() const { return FStartDataCol; }
    void SetStartDataCol(int value) { FStartDataCol = std::clamp(value, 0, 255); }
    int FooterRows() const { return FFooterRows; }
    void SetFooterRows(int value) { FFooterRows = std::clamp(value, 0, 65535); }
    QString SubAggControlColumn() const { return FSubAggControlColumn; }
    void SetSubAggControlColumn(const QString& value) { FSubAggControlColumn = value; }
    double DefRowHeight() const { return FDefRowHeight; }
    void SetDefRowHeight(double value) { FDefRowHeight = value; }
    TxlsStripType StripType() const { return FStripType; }
    void SetStripType(TxlsStripType value) { FStripType = value; }
    int SplitByRows() const { return FSplitByRows; }
    void SetSplitByRows(int value) { FSplitByRows = std::max(0, value); }

    TXLSOptions& Options() { return FOptions; }
    const TXLSOptions& Options() const { return FOptions; }
    TxlsFieldFormats& FieldFormats() { return FFieldFormats; }
    const TxlsFieldFormats& FieldFormats() const { return FFieldFormats; }
    TxlsFormats& StripStyles() { return FStripStyles; }
    const TxlsFormats& StripStyles() const { return FStripStyles; }
    TXLSAggregateList& Aggregates() { return FAggregates; }
    const TXLSAggregateList& Aggregates() const { return FAggregates; }
    TxlsMergedCellList& MergedCells() { return FMergedCells; }
    const TxlsMergedCellList& MergedCells() const { return FMergedCells; }
    TxlsHyperlinks& Hyperlinks() { return FHyperlinks; }
    const TxlsHyperlinks& Hyperlinks() const { return FHyperlinks; }
    TxlsCells& Cells() { return FCells; }
    const TxlsCells& Cells() const { return FCells; }
    TxlsImages& Images() { return FImages; }
    const TxlsImages& Images() const { return FImages; }
    TxlsPictures& Pictures() { return FPictures; }
    const TxlsPictures& Pictures() const { return FPictures; }
    // The images of all sheets that show the picture (ignoring case); the component's own
    // while it has no sheets.
    int ReferenceCount(const QString& pictureName) const;
    TxlsNotes& Notes() { return FNotes; }
    const TxlsNotes& Notes() const { return FNotes; }
    TxlsCharts& Charts() { return FCharts; }
    const TxlsCharts& Charts() const { return FCharts; }
    // New items taking the link and note formats of Options.
    TxlsHyperlink& AddHyperlink();
    TxlsNote& AddNote();
    TxlsGraphic& Background() { return FBackground; }
    const TxlsGraphic& Background() const { return FBackground; }
    TxlsSheets& Sheets() { return FSheets; }
    const TxlsSheets& Sheets() const { return FSheets; }

    halvanexls::TxlsExportSheetEvent OnBeforeExportSheet;
    halvanexls::TxlsExportSheetEvent OnAfterExportSheet;
    halvanexls::TxlsBeforeExportRowEvent OnAdvancedBeforeExportRow;
    halvanexls::TxlsExportedRecordEvent OnExportedSheetRecord;
    halvanexls::TxlsGetExportTextEvent OnAdvancedGetExportText;
    halvanexls::TxlsGetExportDataEvent OnAdvancedGetExportData;
    halvanexls::TGetHeaderFooterParamsEvent OnGetHeaderParams;
    halvanexls::TGetHeaderFooterParamsEvent OnGetFooterParams;
    halvanexls::TGetHeaderFooterParamsEvent OnGetBeforeDataParams;
    halvanexls::TGetCaptionParamsEvent OnGetCaptionParams;
    halvanexls::TGetDataParamsEvent OnGetDataParams;
    halvanexls::TGetAggregateParamsEvent OnGetAggregateParams;

    void Execute() override;
    void SaveTemplate(TQIniFile& ini) override;
    void LoadTemplate(TQIniFile& ini) override;

    // --- of the last run (tests, the bench)
    int64_t SharedStringTotal() const { return FLastSSTTotal; }
    int SharedStringUnique() const { return FLastSSTUnique; }
    int64_t SharedStringMemory() const { return FLastSSTMemory; }

    // A column width of that many pixels, in 1/256 of a digit's width (whole digits,
    // rounded up; 65535 from 256 digits on).
    static uint16_t PixelsToColumnWidth(double pixels, double digitWidth);

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;

private:
    struct TBoundSheet {
        int SheetIndex = 0;
        QString Title;
        qint64 BOFPos = 0;
        qint64 DimensionsPos = 0;
        int FirstRow = -1, LastRow = -1, FirstCol = -1, LastCol = -1;
        int Shapes = 0; // drawing shapes, the patriarch left out
        int Charts = 0;
    };

    void OpenWorkbook();
    void CloseWorkbook(bool complete);
    void ExportSheets();
    void ExportSheet(int index);
    void ApplySheet(const TxlsSheet& sheet);
    void CheckSheetSource(const TxlsSheet& sheet);
    void PrepareSheet(TxlsSheet& sheet);
    void SplitSheet(int index);
    void WriteSheetPrefix(TxlsSheet& sheet);
    void WriteSheetSuffix(TxlsSheet& sheet);
    void WriteWorkbookGlobals();
    void WriteLines(TxlsSheet& sheet, const QStringList& lines, int count, const TxlsFormat& format,
                    const halvanexls::TGetHeaderFooterParamsEvent& event);
    void WriteBeforeDataCells(TxlsSheet& sheet);
    void WriteCaptions(TxlsSheet& sheet);
    void FillSheetRow(TxlsSheet& sheet);
    void WriteSheetRow(TxlsSheet& sheet);
    void WriteAggregates(TxlsSheet& sheet);
    void PatchColumnWidths();
    int HeaderRowCount(const TxlsSheet& sheet) const;
    int FooterLineCount(const TxlsSheet& sheet) const;
    bool HasTotalRow(const TxlsSheet& sheet) const;
    QString DisplayFormat(int col) const;
    int GetXF(const TxlsSheet& sheet, const QString& formatText, const TxlsFormat* format,
              int fallback = 15);
    int GetDataXF(TxlsSheet& sheet, int col);
    void InitColumnWidths(const TxlsSheet& sheet);
    void UpdateAutoWidth(const QString& text, int xf, int col);
    void WriteString(int row, int col, const QString& text, int xf);
    void ExtendSheetRange(int row, int col);
    // Positions taken by the sheet's extra and link cells, which its other cells leave alone.
    void CollectFixedCells(const TxlsSheet& sheet);
    bool IsFixedCell(int row, int col) const { return FFixedCells.contains(CellKey(row, col)); }
    static quint32 CellKey(int row, int col) { return (quint32(row) << 8) | quint32(col & 0xFF); }
    void WriteExtraCells(TxlsSheet& sheet);
    void WriteBackground(TxlsGraphic& graphic);
    void WriteSheetDrawings(TxlsSheet& sheet);
    // The chart's substream; its references name the sheet by its place among the
    // written sheets.
    void WriteChart(int boundSheet, const TxlsSheet& sheet, const TxlsChart& chart);
    QByteArray DrawingGroup() const;
    // Reads the pictures that go into the store; each keeps its 1-based place there.
    void PrepareStore();
    bool ImageAnchor(const TxlsSheet& sheet, const TxlsImage& image, TmsoAnchor& anchor) const;
    // From a cell over the picture's pixels at the zoom.
    TmsoAnchor PictureAnchor(const TxlsSheet& sheet, int col, int row, int width, int height,
                             int zoom) const;
    // A picture BLOB of column i in the current row goes into the store and onto its cell;
    // false for a value that is no picture, which is written as its text.
    bool WriteBlobPicture(TxlsSheet& sheet, int i, int row, int col, int xf);
    struct TStored {
        QString Name;
        uint8_t Kind = 0;
        QByteArray Bytes;
        int Width = 0, Height = 0;
        uint32_t References = 0;
        bool FromBlob = false;
    };
    std::vector<TStored> FStore;
    QHash<QByteArray, int> FBlobStore; // digest of a BLOB's bytes -> store position
    // Pictures of BLOB cells on the current sheet.
    struct TBlobImage {
        int StoreIndex = 0; // 1-based
        int Col = 0, Row = 0;
        QString Title;
    };
    std::vector<TBlobImage> FBlobImages;
    bool RowFits(int row) const { return row >= 0 && row < kXlsMaxRows; }

    bool FAutoAddSheet = true;
    bool FAutoTruncateValue = false;
    int FHeaderRows = 0;
    int FStartDataCol = 0;
    int FFooterRows = 0;
    QString FSubAggControlColumn;
    double FDefRowHeight = 12.75;
    TxlsStripType FStripType = TxlsEnums::ssNone;
    int FSplitByRows = 0;
    TXLSOptions FOptions;
    TxlsFieldFormats FFieldFormats;
    TxlsFormats FStripStyles;
    TXLSAggregateList FAggregates;
    TxlsMergedCellList FMergedCells;
    TxlsHyperlinks FHyperlinks;
    TxlsCells FCells;
    TxlsNotes FNotes;
    TxlsCharts FCharts;
    TxlsImages FImages;
    TxlsPictures FPictures;
    TxlsGraphic FBackground;
    TxlsSheets FSheets;

    // --- run state
    TxlsRegistry FRegistry;
    TxlsSST FSST;
    std::vector<TBoundSheet> FBoundSheets;
    std::vector<uint16_t> FColumnWidths;
    qint64 FColInfoPos = 0;
    QHash<QString, int> FFieldXFs; // upper-case name -> XF, current sheet
    QHash<int, int> FStripXFs;     // strip key -> XF, current sheet
    QHash<int, int> FDataXFCache;  // strip key -> XF, while no event chooses
    QSet<quint32> FFixedCells;
    std::vector<int> FHyperlinkCells; // items of Hyperlinks written, current sheet
    std::vector<int> FFieldXFByColumn;
    std::vector<TxlsSheet::TColumnRange> FColumnRanges; // by column, current sheet
    std::unique_ptr<TxlsCompoundFile> FFile;
    std::unique_ptr<QTemporaryFile> FSheetFile;
    std::unique_ptr<QBuffer> FPrefix;
    std::unique_ptr<TxlsRecordWriter> FRecords;
    bool FFirstSheet = true;
    int FExportedCount = 0;
    double FDigitWidth = 1;
    int64_t FLastSSTTotal = 0;
    int FLastSSTUnique = 0;
    int64_t FLastSSTMemory = 0;
};

} // namespace harlock
