#pragma once

// The settings object and driver of one data export: the shared settings (record range,
// value formats, field lists, header and footer), the format groups and the component of
// each format. Its published properties are the content of the export templates (".exp").

#include "exportkit/Halvane4.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4XML.h"
#include "exportkit/Halvane4Xlsx.h"
#include "foundation/storing/StoringClasses.h"
#include "foundation/util/Classes.h"

#include <QChar>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace harlock {

class TCustomIniFile;
class TExportEngine;
class THalvane4ASCII;
class THalvane4DBF;
class THalvane4HTML;
class THalvane4PDF;
class THalvane4RTF;
class THalvane4LaTeX;
class THalvane4XML;
class THalvane4SQL;
class THalvane4XLS;
class TQIniFile;

class TExportEnums {
    Q_GADGET
public:
    // Templates of the older layout store the ordinal.
    enum TAllowedExport : int {
        aeXLS,
        aeMDB,
        aeDOC,
        aeRTF,
        aeHTML,
        aePDF,
        aeTXT,
        aeCSV,
        aeDIF,
        aeSYLK,
        aeTEX,
        aeXML,
        aeDBF,
        aeSQL,
        aeXlsx,
        aeDocx,
        aeODS,
        aeODT,
    };
    Q_ENUM(TAllowedExport)
    enum TExportMode : int { exmFetched, exmNumber, exmAll };
    Q_ENUM(TExportMode)
    // The strip direction of the spreadsheet format.
    enum TxlsStripType : int { ssNone, ssCol, ssRow };
    Q_ENUM(TxlsStripType)
    enum TxlsAggregate : int { aggNone, aggSum, aggAvg, aggMin, aggMax, aggCount };
    Q_ENUM(TxlsAggregate)
    // The XML document kinds of the export component.
    static constexpr THalvaneXMLType xtDatapacket2 = THalvaneXMLEnums::xtDatapacket2;
    static constexpr THalvaneXMLType xtAccess = THalvaneXMLEnums::xtAccess;
};
using TAllowedExport = TExportEnums::TAllowedExport;
using TExportMode = TExportEnums::TExportMode;
using TxlsStripType = TExportEnums::TxlsStripType;
using TExportEnums::aeCSV;
using TExportEnums::aeDBF;
using TExportEnums::aeDIF;
using TExportEnums::aeDOC;
using TExportEnums::aeDocx;
using TExportEnums::aeHTML;
using TExportEnums::aeMDB;
using TExportEnums::aeODS;
using TExportEnums::aeODT;
using TExportEnums::aePDF;
using TExportEnums::aeRTF;
using TExportEnums::aeSQL;
using TExportEnums::aeSYLK;
using TExportEnums::aeTEX;
using TExportEnums::aeTXT;
using TExportEnums::aeXLS;
using TExportEnums::aeXlsx;
using TExportEnums::aeXML;
using TExportEnums::exmAll;
using TExportEnums::exmFetched;
using TExportEnums::exmNumber;

constexpr int kAllowedExportCount = aeODT + 1;

// The extension (without the dot) and the file dialog filter of a format.
QString ExportFileExtension(TAllowedExport type);
QString ExportFileFilter(TAllowedExport type);
// The format's name in texts ("MS Excel", "CSV", ...).
QString ExportTypeName(TAllowedExport type);
// Why a format cannot be run here (MS Access: no database engine); empty when it can.
QString ExportUnavailableReason(TAllowedExport type);

// Record range and result options.
class TExportOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool ShowFile MEMBER ShowFile)
    Q_PROPERTY(bool PrintFile MEMBER PrintFile)
    Q_PROPERTY(bool ExportEmpty MEMBER ExportEmpty)
    Q_PROPERTY(int SkipRecCount MEMBER SkipRecCount)
    Q_PROPERTY(int ExportRecCount MEMBER ExportRecCount)
    Q_PROPERTY(harlock::TExportEnums::TExportMode ExportMode MEMBER ExportMode)
    Q_PROPERTY(bool AllowCaptions MEMBER AllowCaptions)
public:
    explicit TExportOptions(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(TPersistent* source) override;

    bool ShowFile = false;
    bool PrintFile = false;
    bool ExportEmpty = true;
    int SkipRecCount = 0;
    int ExportRecCount = 100;
    TExportMode ExportMode = exmFetched;
    bool AllowCaptions = true;
};

// Value formats of the export.
class TExportFormats : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString IntegerFormat MEMBER IntegerFormat)
    Q_PROPERTY(QString FloatFormat MEMBER FloatFormat)
    Q_PROPERTY(QString DateFormat MEMBER DateFormat)
    Q_PROPERTY(QString TimeFormat MEMBER TimeFormat)
    Q_PROPERTY(QString DateTimeFormat MEMBER DateTimeFormat)
    Q_PROPERTY(QString CurrencyFormat MEMBER CurrencyFormat)
    Q_PROPERTY(QString BooleanTrue MEMBER BooleanTrue)
    Q_PROPERTY(QString BooleanFalse MEMBER BooleanFalse)
    Q_PROPERTY(QString NullString MEMBER NullString)
    Q_PROPERTY(QChar DecimalSeparator MEMBER DecimalSeparator)
    Q_PROPERTY(QChar ThousandSeparator MEMBER ThousandSeparator)
    Q_PROPERTY(QChar DateSeparator MEMBER DateSeparator)
    Q_PROPERTY(QChar TimeSeparator MEMBER TimeSeparator)
public:
    // The defaults of the export pack (taken from the locale).
    explicit TExportFormats(QObject* parent = nullptr);
    void Assign(TPersistent* source) override;

    QString IntegerFormat;
    QString FloatFormat;
    QString DateFormat;
    QString TimeFormat;
    QString DateTimeFormat;
    QString CurrencyFormat;
    QString BooleanTrue;
    QString BooleanFalse;
    QString NullString;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
};

// The Access target. No component writes it here, so the group keeps its values.
class TMDBOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool AutoCreateTable MEMBER AutoCreateTable)
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    explicit TMDBOptions(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(TPersistent* source) override;

    bool AutoCreateTable = true;
    QString TableName = QStringLiteral("EXPORT_TABLE");
};

// TXT and CSV: reads and writes the text component.
class TASCIIOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool TXTAutoCalcColWidth READ TXTAutoCalcColWidth WRITE SetTXTAutoCalcColWidth)
    Q_PROPERTY(int TXTSpacing READ TXTSpacing WRITE SetTXTSpacing)
    Q_PROPERTY(bool CSVQuoteStrings READ CSVQuoteStrings WRITE SetCSVQuoteStrings)
    Q_PROPERTY(bool CSVQuoteCaptions READ CSVQuoteCaptions WRITE SetCSVQuoteCaptions)
    Q_PROPERTY(QChar CSVQuote READ CSVQuote WRITE SetCSVQuote)
    Q_PROPERTY(QChar CSVComma READ CSVComma WRITE SetCSVComma)
public:
    TASCIIOptions(TExportEngine* engine, THalvane4ASCII* component);
    void Assign(TPersistent* source) override;

    bool TXTAutoCalcColWidth() const;
    void SetTXTAutoCalcColWidth(bool value);
    int TXTSpacing() const;
    void SetTXTSpacing(int value);
    bool CSVQuoteStrings() const;
    void SetCSVQuoteStrings(bool value);
    bool CSVQuoteCaptions() const;
    void SetCSVQuoteCaptions(bool value);
    QChar CSVQuote() const;
    void SetCSVQuote(QChar value);
    QChar CSVComma() const;
    void SetCSVComma(QChar value);

private:
    THalvane4ASCII* FComponent;
};

// A collection of the templates over a list kept by a component: the items stand for the
// list's entries by position; a template's new item adds an entry, emptying empties it.
class TComponentItems : public TCollection {
    Q_OBJECT
public:
    TComponentItems(TCollectionItemClass itemClass, QObject* parent) : TCollection(std::move(itemClass), parent) {}
    // Items for the list's entries as they are now.
    void Sync();
    void Clear() override;
    // Called by an item made in this collection.
    void ItemMade()
    {
        if (!FSyncing)
            AddEntry();
    }

protected:
    virtual int EntryCount() const = 0;
    virtual void AddEntry() = 0;
    virtual void ClearEntries() = 0;

private:
    bool FSyncing = false;
};

// The strip styles of a component, as a collection over its list (a vector or a list
// with Count, Add and Clear).
template <typename TList> class TStripItems : public TComponentItems {
public:
    TStripItems(TCollectionItemClass itemClass, QObject* parent, std::function<TList&()> list)
        : TComponentItems(std::move(itemClass), parent), FList(std::move(list))
    {
    }
    TList& Styles() const { return FList(); }

protected:
    int EntryCount() const override
    {
        if constexpr (requires(TList & l) { l.Count(); })
            return Styles().Count();
        else
            return int(Styles().size());
    }
    void AddEntry() override
    {
        if constexpr (requires(TList & l) { l.Add(); })
            Styles().Add();
        else
            Styles().emplace_back();
    }
    void ClearEntries() override
    {
        if constexpr (requires(TList & l) { l.Clear(); })
            Styles().Clear();
        else
            Styles().clear();
    }

private:
    std::function<TList&()> FList;
};

// A workbook cell format, fixed or an item of the strip styles.
class TxlsFormatEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(bool Wrap READ Wrap WRITE SetWrap)
    Q_PROPERTY(int Rotation READ Rotation WRITE SetRotation)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(harlock::TxlsFont Font READ Font WRITE SetFont)
    Q_PROPERTY(harlock::TxlsBorders Borders READ Borders WRITE SetBorders)
    Q_PROPERTY(harlock::TxlsFill Fill READ Fill WRITE SetFill)
    Q_PROPERTY(harlock::TxlsAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    // An item of the strip styles (TxlsFormatsEx).
    explicit TxlsFormatEx(TCollection* collection);
    TxlsFormatEx(QObject* parent, std::function<TxlsFormat&()> format);

    bool Wrap() const { return X().Wrap; }
    void SetWrap(bool v) { X().Wrap = v; }
    int Rotation() const { return X().Rotation; }
    void SetRotation(int v) { X().Rotation = uint8_t(std::clamp(v, 0, 255)); }
    QString FieldName() const { return X().FieldName; }
    void SetFieldName(const QString& v) { X().FieldName = v; }
    int Indent() const { return X().Indent; }
    void SetIndent(int v) { X().Indent = uint8_t(std::clamp(v, 0, 15)); }
    TxlsFont Font() const { return X().Font; }
    void SetFont(const TxlsFont& v) { X().Font = v; }
    TxlsBorders Borders() const { return X().Borders; }
    void SetBorders(const TxlsBorders& v) { X().Borders = v; }
    TxlsFill Fill() const { return X().Fill; }
    void SetFill(const TxlsFill& v) { X().Fill = v; }
    TxlsAlignment Alignment() const { return X().Alignment; }
    void SetAlignment(const TxlsAlignment& v) { X().Alignment = v; }

protected:
    TxlsFormatEx(TCollection* collection, std::function<TxlsFormat&()> format);
    TxlsFormat& X() const { return FFormat(); }

private:
    std::function<TxlsFormat&()> FFormat;
};

// The format of one field: a cell format with a width and an aggregate.
class TxlsFieldFormatEx : public TxlsFormatEx {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(harlock::TExportEnums::TxlsAggregate Aggregate READ Aggregate WRITE SetAggregate)
public:
    explicit TxlsFieldFormatEx(TCollection* collection);
    int Width() const { return Field().Width; }
    void SetWidth(int v) { Field().Width = std::max(0, v); }
    TExportEnums::TxlsAggregate Aggregate() const { return TExportEnums::TxlsAggregate(Field().Aggregate); }
    void SetAggregate(TExportEnums::TxlsAggregate v)
    {
        if (int(v) >= aggNone && int(v) <= aggCount)
            Field().Aggregate = TxlsAggregate(v);
    }

private:
    TxlsFieldFormat& Field() const { return static_cast<TxlsFieldFormat&>(X()); }
};

// The workbook's page texts (the engine's) and option formats (the XLS component's).
class TXLSOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString PageHeader READ PageHeader WRITE SetPageHeader)
    Q_PROPERTY(QString PageFooter READ PageFooter WRITE SetPageFooter)
    Q_PROPERTY(QString SheetTitle READ SheetTitle WRITE SetSheetTitle)
    Q_PROPERTY(harlock::TxlsFormatEx* HeaderFormat READ HeaderFormat)
    Q_PROPERTY(harlock::TxlsFormatEx* CaptionsFormat READ CaptionsFormat)
    Q_PROPERTY(harlock::TxlsFormatEx* DataFormat READ DataFormat)
    Q_PROPERTY(harlock::TxlsFormatEx* AggregateFormat READ AggregateFormat)
    Q_PROPERTY(harlock::TxlsFormatEx* FooterFormat READ FooterFormat)
    Q_PROPERTY(harlock::TxlsFormatEx* HyperlinkFormat READ HyperlinkFormat)
    Q_PROPERTY(harlock::TxlsNoteFormat NoteFormat READ NoteFormat WRITE SetNoteFormat)
public:
    TXLSOptionsEx(TExportEngine* engine, THalvane4XLS* component);
    QString PageHeader() const;
    void SetPageHeader(const QString& v);
    QString PageFooter() const;
    void SetPageFooter(const QString& v);
    QString SheetTitle() const;
    void SetSheetTitle(const QString& v);
    TxlsFormatEx* HeaderFormat() const { return FFormats[0]; }
    TxlsFormatEx* CaptionsFormat() const { return FFormats[1]; }
    TxlsFormatEx* DataFormat() const { return FFormats[2]; }
    TxlsFormatEx* AggregateFormat() const { return FFormats[3]; }
    TxlsFormatEx* FooterFormat() const { return FFormats[4]; }
    TxlsFormatEx* HyperlinkFormat() const { return FFormats[5]; }
    TxlsNoteFormat NoteFormat() const;
    void SetNoteFormat(const TxlsNoteFormat& v);

private:
    TExportEngine* FEngine;
    std::array<TxlsFormatEx*, 6> FFormats{};
    THalvane4XLS* FComponent;
};

// The strip styles of the XLS component.
class TxlsFormatsEx : public TComponentItems {
    Q_OBJECT
public:
    TxlsFormatsEx(QObject* parent, THalvane4XLS* component);
    TxlsFormats& Formats() const { return FComponent->StripStyles(); }

protected:
    int EntryCount() const override { return Formats().Count(); }
    void AddEntry() override { Formats().Add(); }
    void ClearEntries() override { Formats().Clear(); }

private:
    THalvane4XLS* FComponent;
};

// The field formats of the XLS component.
class TxlsFieldFormatsEx : public TComponentItems {
    Q_OBJECT
public:
    TxlsFieldFormatsEx(QObject* parent, THalvane4XLS* component);
    TxlsFieldFormats& Formats() const { return FComponent->FieldFormats(); }

protected:
    int EntryCount() const override { return Formats().Count(); }
    void AddEntry() override { Formats().Add(); }
    void ClearEntries() override { Formats().Clear(); }

private:
    THalvane4XLS* FComponent;
};

class TxlsMergedCellsEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(int FirstCol READ FirstCol WRITE SetFirstCol)
    Q_PROPERTY(int FirstRow READ FirstRow WRITE SetFirstRow)
    Q_PROPERTY(int LastCol READ LastCol WRITE SetLastCol)
    Q_PROPERTY(int LastRow READ LastRow WRITE SetLastRow)
public:
    explicit TxlsMergedCellsEx(TCollection* collection);
    int FirstCol() const { return M().FirstCol; }
    void SetFirstCol(int v) { M().FirstCol = v; }
    int FirstRow() const { return M().FirstRow; }
    void SetFirstRow(int v) { M().FirstRow = v; }
    int LastCol() const { return M().LastCol; }
    void SetLastCol(int v) { M().LastCol = v; }
    int LastRow() const { return M().LastRow; }
    void SetLastRow(int v) { M().LastRow = v; }

private:
    TxlsMergedCells& M() const;
};

// The merged ranges of the XLS component.
class TxlsMergedCellListEx : public TComponentItems {
    Q_OBJECT
public:
    TxlsMergedCellListEx(QObject* parent, THalvane4XLS* component);
    TxlsMergedCellList& Ranges() const { return FComponent->MergedCells(); }

protected:
    int EntryCount() const override { return Ranges().Count(); }
    void AddEntry() override { Ranges().Add(); }
    void ClearEntries() override { Ranges().Clear(); }

private:
    THalvane4XLS* FComponent;
};

// A link cell of the XLS component.
class TxlsHyperlinkEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(int Col READ Col WRITE SetCol)
    Q_PROPERTY(int Row READ Row WRITE SetRow)
    Q_PROPERTY(harlock::TxlsExtrasEnums::TxlsHyperlinkStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Target READ Target WRITE SetTarget)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString ScreenTip READ ScreenTip WRITE SetScreenTip)
    Q_PROPERTY(harlock::TxlsFormatEx* Format READ Format)
public:
    explicit TxlsHyperlinkEx(TCollection* collection);
    int Col() const { return H().Col; }
    void SetCol(int v) { H().Col = std::clamp(v, 0, 65535); }
    int Row() const { return H().Row; }
    void SetRow(int v) { H().Row = std::clamp(v, 0, 65535); }
    TxlsExtrasEnums::TxlsHyperlinkStyle Style() const { return H().Style; }
    void SetStyle(TxlsExtrasEnums::TxlsHyperlinkStyle v)
    {
        if (v == TxlsExtrasEnums::hlsURL || v == TxlsExtrasEnums::hlsLocalFile)
            H().Style = v;
    }
    QString Target() const { return H().Target; }
    void SetTarget(const QString& v) { H().Target = v; }
    QString Title() const { return H().Title; }
    void SetTitle(const QString& v) { H().Title = v; }
    QString ScreenTip() const { return H().ScreenTip; }
    void SetScreenTip(const QString& v) { H().ScreenTip = v; }
    TxlsFormatEx* Format() const { return FFormat; }

private:
    TxlsHyperlink& H() const;
    TxlsFormatEx* FFormat;
};

// An extra cell of the XLS component: its place, type, value and format.
class TxlsCellEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TxlsExtrasEnums::TxlsCellType CellType READ CellType WRITE SetCellType)
    Q_PROPERTY(int Col READ Col WRITE SetCol)
    Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
    Q_PROPERTY(QString NumericFormat READ NumericFormat WRITE SetNumericFormat)
    Q_PROPERTY(int Row READ Row WRITE SetRow)
    Q_PROPERTY(bool BooleanValue READ BooleanValue WRITE SetBooleanValue)
    Q_PROPERTY(double DateTimeValue READ DateTimeValue WRITE SetDateTimeValue)
    Q_PROPERTY(double NumericValue READ NumericValue WRITE SetNumericValue)
    Q_PROPERTY(QString StringValue READ StringValue WRITE SetStringValue)
    Q_PROPERTY(harlock::TxlsFormatEx* Format READ Format)
public:
    explicit TxlsCellEx(TCollection* collection);
    TxlsExtrasEnums::TxlsCellType CellType() const { return C().CellType; }
    void SetCellType(TxlsExtrasEnums::TxlsCellType v)
    {
        if (int(v) >= TxlsExtrasEnums::ctBoolean && int(v) <= TxlsExtrasEnums::ctString)
            C().CellType = v;
    }
    int Col() const { return C().Col; }
    void SetCol(int v) { C().Col = std::clamp(v, 0, 65535); }
    QString DateTimeFormat() const { return C().DateTimeFormat; }
    void SetDateTimeFormat(const QString& v) { C().DateTimeFormat = v; }
    QString NumericFormat() const { return C().NumericFormat; }
    void SetNumericFormat(const QString& v) { C().NumericFormat = v; }
    int Row() const { return C().Row; }
    void SetRow(int v) { C().Row = std::clamp(v, 0, 65535); }
    bool BooleanValue() const { return C().BooleanValue; }
    void SetBooleanValue(bool v) { C().BooleanValue = v; }
    double DateTimeValue() const { return C().DateTimeValue; }
    // A template's number that is no finite value leaves the cell's.
    void SetDateTimeValue(double v)
    {
        if (std::isfinite(v))
            C().DateTimeValue = v;
    }
    double NumericValue() const { return C().NumericValue; }
    void SetNumericValue(double v)
    {
        if (std::isfinite(v))
            C().NumericValue = v;
    }
    QString StringValue() const { return C().StringValue; }
    void SetStringValue(const QString& v) { C().StringValue = v; }
    TxlsFormatEx* Format() const { return FFormat; }

private:
    TxlsCell& C() const;
    TxlsFormatEx* FFormat;
};

// A cell note of the XLS component.
class TxlsNoteEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(int Row READ Row WRITE SetRow)
    Q_PROPERTY(int Col READ Col WRITE SetCol)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(harlock::TxlsNoteFormat Format READ Format WRITE SetFormat)
public:
    explicit TxlsNoteEx(TCollection* collection);
    int Row() const { return N().Row; }
    void SetRow(int v) { N().Row = std::clamp(v, 0, 65535); }
    int Col() const { return N().Col; }
    void SetCol(int v) { N().Col = std::clamp(v, 0, 65535); }
    QStringList Lines() const { return N().Lines; }
    void SetLines(const QStringList& v) { N().Lines = v; }
    TxlsNoteFormat Format() const { return N().Format; }
    void SetFormat(const TxlsNoteFormat& v) { N().Format = v; }

private:
    TxlsNote& N() const;
};

// Cells of a chart's data.
using TxlsChartSeriesListEx = TStripItems<TxlsChartSeriesList>;

// A series of a chart.
class TxlsChartSeriesEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TxlsFormatEnums::TxlsColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataColumn READ DataColumn WRITE SetDataColumn)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsRangeType DataRangeType READ DataRangeType WRITE SetDataRangeType)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(harlock::TxlsDataRange DataRange READ DataRange WRITE SetDataRange)
public:
    explicit TxlsChartSeriesEx(TCollection* collection);
    TxlsFormatEnums::TxlsColor Color() const { return TxlsFormatEnums::TxlsColor(S().Color); }
    void SetColor(TxlsFormatEnums::TxlsColor v)
    {
        SetStoredInRange(S().Color, v, 0, kXlsColorCount - 1);
    }
    QString DataColumn() const { return S().DataColumn; }
    void SetDataColumn(const QString& v) { S().DataColumn = v; }
    TxlsChartEnums::TxlsRangeType DataRangeType() const { return S().DataRangeType; }
    void SetDataRangeType(TxlsChartEnums::TxlsRangeType v)
    {
        if (v == TxlsChartEnums::rtColumn || v == TxlsChartEnums::rtCustom)
            S().DataRangeType = v;
    }
    QString Title() const { return S().Title; }
    void SetTitle(const QString& v) { S().Title = v; }
    TxlsDataRange DataRange() const { return S().DataRange; }
    void SetDataRange(const TxlsDataRange& v) { S().DataRange = v; }

private:
    TxlsChartSeries& S() const;
};

// A chart of the XLS component with its series.
class TxlsChartEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(bool AutoColor READ AutoColor WRITE SetAutoColor)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsRangeType CategoryLabelsType READ CategoryLabelsType WRITE
                   SetCategoryLabelsType)
    Q_PROPERTY(QString CategoryLabelsColumn READ CategoryLabelsColumn WRITE SetCategoryLabelsColumn)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsChartLegendPlacement LegendPlacement READ LegendPlacement WRITE
                   SetLegendPlacement)
    Q_PROPERTY(bool ShowLegend READ ShowLegend WRITE SetShowLegend)
    Q_PROPERTY(harlock::TxlsChartEnums::TxlsChartStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(harlock::TxlsDataRange CategoryLabels READ CategoryLabels WRITE SetCategoryLabels)
    Q_PROPERTY(harlock::TxlsChartPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(harlock::TComponentItems* Series READ Series)
public:
    explicit TxlsChartEx(TCollection* collection);
    bool AutoColor() const { return C().AutoColor; }
    void SetAutoColor(bool v) { C().AutoColor = v; }
    TxlsChartEnums::TxlsRangeType CategoryLabelsType() const { return C().CategoryLabelsType; }
    void SetCategoryLabelsType(TxlsChartEnums::TxlsRangeType v)
    {
        if (v == TxlsChartEnums::rtColumn || v == TxlsChartEnums::rtCustom)
            C().CategoryLabelsType = v;
    }
    QString CategoryLabelsColumn() const { return C().CategoryLabelsColumn; }
    void SetCategoryLabelsColumn(const QString& v) { C().CategoryLabelsColumn = v; }
    TxlsChartEnums::TxlsChartLegendPlacement LegendPlacement() const { return C().LegendPlacement; }
    void SetLegendPlacement(TxlsChartEnums::TxlsChartLegendPlacement v)
    {
        if (int(v) >= TxlsChartEnums::clpBottom && int(v) <= TxlsChartEnums::clpLeft)
            C().LegendPlacement = v;
    }
    bool ShowLegend() const { return C().ShowLegend; }
    void SetShowLegend(bool v) { C().ShowLegend = v; }
    TxlsChartEnums::TxlsChartStyle Style() const { return C().Style; }
    void SetStyle(TxlsChartEnums::TxlsChartStyle v)
    {
        if (int(v) >= TxlsChartEnums::xcsColumn && int(v) <= TxlsChartEnums::xcsRadarArea)
            C().Style = v;
    }
    QString Title() const { return C().Title; }
    void SetTitle(const QString& v) { C().Title = v; }
    TxlsDataRange CategoryLabels() const { return C().CategoryLabels; }
    void SetCategoryLabels(const TxlsDataRange& v) { C().CategoryLabels = v; }
    TxlsChartPosition Position() const { return C().Position; }
    void SetPosition(const TxlsChartPosition& v) { C().Position = v; }
    TxlsChartSeriesListEx* Series() const
    {
        FSeries->Sync();
        return FSeries;
    }

private:
    TxlsChart& C() const;
    TxlsChartSeriesListEx* FSeries;
};

using TxlsHyperlinksEx = TStripItems<TxlsHyperlinks>;
using TxlsNotesEx = TStripItems<TxlsNotes>;
using TxlsChartsEx = TStripItems<TxlsCharts>;
using TxlsCellsEx = TStripItems<TxlsCells>;

// The SQL script: copied into the script component at every run.
class TSQLOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool CommitAfterScript MEMBER CommitAfterScript)
    Q_PROPERTY(int CommitRecCount MEMBER CommitRecCount)
    Q_PROPERTY(QString CommitStatement MEMBER CommitStatement)
    Q_PROPERTY(bool CreateTable MEMBER CreateTable)
    Q_PROPERTY(QChar StatementTerm MEMBER StatementTerm)
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    explicit TSQLOptions(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(TPersistent* source) override;

    bool CommitAfterScript = false;
    int CommitRecCount = 0;
    QString CommitStatement = QStringLiteral("COMMIT WORK;");
    bool CreateTable = false;
    QChar StatementTerm = QLatin1Char(';');
    QString TableName;
};

class TExportEngine : public TUniStoringPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TExportEnums::TAllowedExport ExportType READ ExportType WRITE SetExportType)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(harlock::TExportOptions* Options READ Options)
    Q_PROPERTY(harlock::TExportFormats* Formats READ Formats)
    Q_PROPERTY(QStringList ExportedFields MEMBER ExportedFields)
    Q_PROPERTY(QStringList FieldCaptions MEMBER FieldCaptions)
    Q_PROPERTY(QStringList FieldWidths MEMBER FieldWidths)
    Q_PROPERTY(QStringList FieldAligns MEMBER FieldAligns)
    Q_PROPERTY(QStringList Header MEMBER Header)
    Q_PROPERTY(QStringList Footer MEMBER Footer)
    Q_PROPERTY(harlock::TXLSOptionsEx* XLSOptions READ XLSOptions)
    Q_PROPERTY(harlock::TComponentItems* XLSHyperlinks READ XLSHyperlinks)
    Q_PROPERTY(harlock::TComponentItems* XLSNotes READ XLSNotes)
    Q_PROPERTY(harlock::TComponentItems* XLSCharts READ XLSCharts)
    Q_PROPERTY(harlock::TxlsFormatsEx* XLSStripStyles READ XLSStripStyles)
    Q_PROPERTY(harlock::TExportEnums::TxlsStripType XLSStripType MEMBER XLSStripType)
    Q_PROPERTY(bool XLSAutoCalcColWidth MEMBER XLSAutoCalcColWidth)
    Q_PROPERTY(QString XLSPageBackground MEMBER XLSPageBackground)
    Q_PROPERTY(harlock::TxlsFieldFormatsEx* XLSFieldFormats READ XLSFieldFormats)
    Q_PROPERTY(harlock::TComponentItems* XLSCells READ XLSCells)
    Q_PROPERTY(harlock::TxlsMergedCellListEx* XLSMergedCells READ XLSMergedCells)
    Q_PROPERTY(harlock::TMDBOptions* MDBOptions READ MDBOptions)
    Q_PROPERTY(harlock::THalvane4HTMLOptions HTMLOptions READ HTMLOptions WRITE SetHTMLOptions)
    Q_PROPERTY(harlock::TRTFOptions RTFOptions READ RTFOptions WRITE SetRTFOptions)
    Q_PROPERTY(harlock::TPDFOptions PDFOptions READ PDFOptions WRITE SetPDFOptions)
    Q_PROPERTY(harlock::THalvane4XlsxOptions XlsxOptions READ XlsxOptions WRITE SetXlsxOptions)
    Q_PROPERTY(harlock::THalvane4DocxOptions DocxOptions READ DocxOptions WRITE SetDocxOptions)
    Q_PROPERTY(harlock::THalvaneODSOptions ODSOptions READ ODSOptions WRITE SetODSOptions)
    Q_PROPERTY(harlock::THalvaneODTOptions ODTOptions READ ODTOptions WRITE SetODTOptions)
    Q_PROPERTY(harlock::TASCIIOptions* ASCIIOptions READ ASCIIOptions)
    Q_PROPERTY(harlock::TSQLOptions* SQLOptions READ SQLOptions)
public:
    static constexpr const char* kTemplateSection = "ExportOptions";

    explicit TExportEngine(QObject* parent = nullptr);
    ~TExportEngine() override;

    TAllowedExport ExportType() const { return FExportType; }
    void SetExportType(TAllowedExport value);
    TExportOptions* Options() const { return FOptions; }
    TExportFormats* Formats() const { return FFormats; }
    TMDBOptions* MDBOptions() const { return FMDBOptions; }
    TXLSOptionsEx* XLSOptions() const { return FXLSOptions; }
    TxlsHyperlinksEx* XLSHyperlinks() const
    {
        FXLSHyperlinks->Sync();
        return FXLSHyperlinks;
    }
    TxlsNotesEx* XLSNotes() const
    {
        FXLSNotes->Sync();
        return FXLSNotes;
    }
    TxlsChartsEx* XLSCharts() const
    {
        FXLSCharts->Sync();
        return FXLSCharts;
    }
    TxlsCellsEx* XLSCells() const
    {
        FXLSCells->Sync();
        return FXLSCells;
    }
    TxlsFormatsEx* XLSStripStyles() const
    {
        FXLSStripStyles->Sync();
        return FXLSStripStyles;
    }
    TxlsFieldFormatsEx* XLSFieldFormats() const
    {
        FXLSFieldFormats->Sync();
        return FXLSFieldFormats;
    }
    TxlsMergedCellListEx* XLSMergedCells() const
    {
        FXLSMergedCells->Sync();
        return FXLSMergedCells;
    }
    // The HTML options; UseMultiFile there is the run's: off, the pages go to one file.
    THalvane4HTMLOptions HTMLOptions() const { return FHTML->Options(); }
    void SetHTMLOptions(const THalvane4HTMLOptions& value) { FHTML->SetOptions(value); }
    TRTFOptions RTFOptions() const { return FRTF->Options(); }
    void SetRTFOptions(const TRTFOptions& value) { FRTF->SetOptions(value); }
    TPDFOptions PDFOptions() const { return FPDF->Options(); }
    void SetPDFOptions(const TPDFOptions& value) { FPDF->SetOptions(value); }
    TASCIIOptions* ASCIIOptions() const { return FASCIIOptions; }
    // The XML document's options; templates do not keep them.
    TXMLOptions& XMLOptions() { return FXMLOptions; }
    TSQLOptions* SQLOptions() const { return FSQLOptions; }

    QString GetFileExtension() const { return ExportFileExtension(FExportType); }
    QString GetFileFilter() const { return ExportFileFilter(FExportType); }
    bool HasDataFormats() const;
    // The component of the format; none for a format whose writer is not in the program.
    THalvane4* GetExportComponent() const;
    THalvane4ASCII* ASCIIComponent() const { return FASCII.get(); }
    // The workbook component: its formats, field formats and strip styles.
    THalvane4XLS* XLSComponent() const { return FXLS.get(); }
    // The paged and styled formats run with the options set on them here.
    THalvane4PDF* PDFComponent() const { return FPDF.get(); }
    THalvane4HTML* HTMLComponent() const { return FHTML.get(); }
    THalvane4RTF* RTFComponent() const { return FRTF.get(); }
    THalvane4DBF* DBFComponent() const { return FDBF.get(); }
    // The Office Open XML workbook; its sheet is named "Export" until a page or a
    // template names it.
    THalvane4Xlsx* XlsxComponent() const { return FXlsx.get(); }
    THalvane4Docx* DocxComponent() const { return FDocx.get(); }
    THalvane4ODS* ODSComponent() const { return FODS.get(); }
    THalvane4ODT* ODTComponent() const { return FODT.get(); }
    THalvane4XlsxOptions XlsxOptions() const { return FXlsx->XlsxOptions(); }
    void SetXlsxOptions(const THalvane4XlsxOptions& value) { FXlsx->XlsxOptions() = value; }
    THalvane4DocxOptions DocxOptions() const { return FDocx->DocxOptions(); }
    void SetDocxOptions(const THalvane4DocxOptions& value) { FDocx->DocxOptions() = value; }
    THalvaneODSOptions ODSOptions() const { return FODS->ODSOptions(); }
    void SetODSOptions(const THalvaneODSOptions& value) { FODS->ODSOptions() = value; }
    THalvaneODTOptions ODTOptions() const { return FODT->ODTOptions(); }
    void SetODTOptions(const THalvaneODTOptions& value) { FODT->ODTOptions() = value; }

    // Runs the export on the calling thread. Raises when there is nothing to run it with
    // (no component, no open data set, a folder that cannot be made) and passes on what
    // the component raises.
    void Execute();
    // Requests the running component to stop; any thread.
    void Abort();
    // Whether the last Execute returned without saving its file (it was stopped).
    bool LastRunAborted() const { return FLastRunAborted; }

    // Copies the settings of another engine (not DataSet nor the events).
    void Assign(TPersistent* source) override;

    // Templates of the older layout ("GENERAL" section).
    void LoadLegacyTemplate(TQIniFile& ini);
    // Their workbook formats: "XLS_FIELD_" sections into the existing field formats,
    // "XLS_OPTION_" into the option formats, "XLS_STYLE_" as the strip styles.
    void LoadLegacyXlsFormats(TQIniFile& ini);
    void LoadLegacyRtf(TQIniFile& ini);
    void LoadLegacyHtml(TQIniFile& ini);
    void LoadLegacyPdf(TQIniFile& ini);
    // The per-format rule of template saving: false skips the property.
    bool StoresProperty(const QByteArray& name) const;

    QString FileName;
    QStringList ExportedFields;
    QStringList FieldCaptions;
    QStringList FieldWidths;
    QStringList FieldAligns;
    QStringList Header;
    QStringList Footer;
    TxlsStripType XLSStripType = TExportEnums::ssNone;
    bool XLSAutoCalcColWidth = false;
    QString XLSPageBackground;
    // The spreadsheet page texts (kept for the templates of the older layout).
    QString XLSPageHeader;
    QString XLSPageFooter;
    QString XLSSheetTitle;

    QPointer<TDataSet> DataSet;
    QString QueryText;
    bool HasQueryText = false;

    THalvane4::TNotifyEvent OnBeginExport;
    THalvane4::TNotifyEvent OnEndExport;
    THalvane4::TExportedRecordEvent OnSkippedRecord;
    THalvane4::TExportedRecordEvent OnExportedRecord;
    THalvane4::THalvaneStopEvent OnStopExport;

protected:
    void DoLoadFromIni() override;

private:
    TAllowedExport FExportType = aeXLS;
    TExportOptions* FOptions;
    TExportFormats* FFormats;
    std::unique_ptr<THalvane4XLS> FXLS;
    std::unique_ptr<THalvane4ASCII> FASCII;
    std::unique_ptr<THalvane4SQL> FSQL;
    std::unique_ptr<THalvane4DBF> FDBF;
    std::unique_ptr<THalvane4LaTeX> FLaTeX;
    std::unique_ptr<THalvane4XML> FXML;
    std::unique_ptr<THalvane4PDF> FPDF;
    std::unique_ptr<THalvane4HTML> FHTML;
    std::unique_ptr<THalvane4RTF> FRTF;
    std::unique_ptr<THalvane4Xlsx> FXlsx;
    std::unique_ptr<THalvane4Docx> FDocx;
    std::unique_ptr<THalvane4ODS> FODS;
    std::unique_ptr<THalvane4ODT> FODT;
    TXLSOptionsEx* FXLSOptions;
    TxlsHyperlinksEx* FXLSHyperlinks;
    TxlsNotesEx* FXLSNotes;
    TxlsChartsEx* FXLSCharts;
    TxlsCellsEx* FXLSCells;
    TxlsFormatsEx* FXLSStripStyles;
    TxlsFieldFormatsEx* FXLSFieldFormats;
    TxlsMergedCellListEx* FXLSMergedCells;
    TMDBOptions* FMDBOptions;
    TASCIIOptions* FASCIIOptions;
    TXMLOptions FXMLOptions;
    TSQLOptions* FSQLOptions;
    std::atomic<THalvane4*> FRunning{nullptr};
    bool FLastRunAborted = false;
};

// The text of the export pack's messages 34014-34025 in the program's language; empty for
// any other id (the pack then uses its own table).
void LocalizeExportMessage(int id, QString& text);

// A colour of the templates: a colour constant ("clRed") or "$" and eight hexadecimal
// digits (blue, green, red bytes), or a decimal number; fallback for any other text.
TColor ColorFromText(const QString& text, TColor fallback);

// The header or footer lines with every "{query_text}" (any letter case) replaced.
QStringList ReplaceQueryText(const QStringList& lines, const QString& queryText);

} // namespace harlock
