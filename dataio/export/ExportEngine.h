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
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/StoringClasses.h"
#include "foundation/util/Classes.h"

#include <QChar>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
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
    // The stored names of the paged and styled formats' settings.
    enum TrtfStripType : int { stNone, stCol, stRow };
    Q_ENUM(TrtfStripType)
    enum TrtfTextAlignment : int { talLeft, talRight, talCenter, talFill };
    Q_ENUM(TrtfTextAlignment)
    enum TPDFFontEncoding : int { poStandardEncoding, poWinAnsiEncoding, poMacRomanEncoding, poPDFDocEncoding };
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


class TXMLOptionsEx : public TPersistent {
    Q_OBJECT
public:
    // Pictures of Access documents become bitmaps unless the user says otherwise.
    explicit TXMLOptionsEx(QObject* parent = nullptr) : TPersistent(parent) { Options.XMLMSAccessConvertImages = true; }
    void Assign(TPersistent* source) override;
    void SetDocumentType(THalvaneXMLType value) { Options.DocumentType = value; }
    void SetExportXSDSchema(bool value) { Options.ExportXSDSchema = value; }

    TXMLOptions Options;
};

// A font of a style or a page part in the settings' form, over a screen font (and its
// colour when the part has one) kept elsewhere.
class TExportFont : public TPersistent {
    Q_OBJECT
public:
    enum TFontPitch : int { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

private:
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
    using TGetFont = std::function<QFont()>;
    using TSetFont = std::function<void(const QFont&)>;
    // color may be nullptr: the colour is then the group's own.
    TExportFont(QObject* parent, TGetFont get, TSetFont set, std::function<TColor*()> color = {});
    void Assign(TPersistent* source) override;
    // What the screen font does not hold: the charset, the pitch asked for and the own colour.
    void AssignOwn(const TExportFont& source);

    int Charset() const { return FCharset; }
    void SetCharset(int value) { FCharset = value; }
    int Color() const;
    void SetColor(int value);
    // In pixels at 96 dots per inch, negative: the character height.
    int Height() const;
    void SetHeight(int value);
    QString Name() const { return FGet().family(); }
    void SetName(const QString& value);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch value);
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles value);

private:
    TGetFont FGet;
    TSetFont FSet;
    std::function<TColor*()> FColorOf;
    TColor FColor = 0;
    int FCharset = 1;
    TFontPitch FPitch = fpDefault;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TExportFont::TFontStyles)

// The HTML page's colours and text font.
class THTMLPageOptionsEx : public TPersistent {
    Q_OBJECT
public:
    // The font properties left to the browser.
    enum TDefaultOption { doFontName = harlock::doFontName, doFontSize = harlock::doFontSize };
    Q_DECLARE_FLAGS(TDefaultOptions, TDefaultOption)
    Q_FLAG(TDefaultOptions)

private:
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QString BackgroundFileName READ BackgroundFileName WRITE SetBackgroundFileName)
    Q_PROPERTY(int LinkColor READ LinkColor WRITE SetLinkColor)
    Q_PROPERTY(int VLinkColor READ VLinkColor WRITE SetVLinkColor)
    Q_PROPERTY(int ALinkColor READ ALinkColor WRITE SetALinkColor)
    Q_PROPERTY(QStringList AdvancedAttributes READ AdvancedAttributes WRITE SetAdvancedAttributes)
    Q_PROPERTY(TDefaultOptions DefaultOptions READ DefaultOptions WRITE SetDefaultOptions)
    Q_PROPERTY(harlock::TExportFont* TextFont READ TextFont)
public:
    THTMLPageOptionsEx(QObject* parent, THalvane4HTML* component);
    THTMLOptions& O() const { return FComponent->HTMLOptions(); }
    int BackgroundColor() const { return O().BackgroundColor; }
    void SetBackgroundColor(int v) { O().BackgroundColor = v; }
    QString BackgroundFileName() const { return O().BackgroundFileName; }
    void SetBackgroundFileName(const QString& v) { O().BackgroundFileName = v; }
    int LinkColor() const { return O().LinkColor; }
    void SetLinkColor(int v) { O().LinkColor = v; }
    int VLinkColor() const { return O().VLinkColor; }
    void SetVLinkColor(int v) { O().VLinkColor = v; }
    int ALinkColor() const { return O().ALinkColor; }
    void SetALinkColor(int v) { O().ALinkColor = v; }
    QStringList AdvancedAttributes() const { return O().AdvancedAttributes; }
    void SetAdvancedAttributes(const QStringList& v) { O().AdvancedAttributes = v; }
    TDefaultOptions DefaultOptions() const { return TDefaultOptions::fromInt(O().DefaultOptions); }
    void SetDefaultOptions(TDefaultOptions v) { O().DefaultOptions = v.toInt() & (doFontName | doFontSize); }
    TExportFont* TextFont() const { return FTextFont; }

private:
    THalvane4HTML* FComponent;
    TExportFont* FTextFont;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(THTMLPageOptionsEx::TDefaultOptions)

// HTML: reads and writes the HTML component; UseMultiFile is the group's own.
class THTMLOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::THalvane4HTML::THTMLTemplate HTMLTemplate READ HTMLTemplate WRITE SetHTMLTemplate)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(harlock::THalvane4HTML::TUsingCSS UsingCSS READ UsingCSS WRITE SetUsingCSS)
    Q_PROPERTY(QString CSSFileName READ CSSFileName WRITE SetCSSFileName)
    Q_PROPERTY(bool OverwriteCSSFile READ OverwriteCSSFile WRITE SetOverwriteCSSFile)
    Q_PROPERTY(bool UseMultiFile MEMBER UseMultiFile)
    Q_PROPERTY(int MaxRecords READ MaxRecords WRITE SetMaxRecords)
    Q_PROPERTY(bool GenerateIndex READ GenerateIndex WRITE SetGenerateIndex)
    Q_PROPERTY(bool BoolAsCheckBox READ BoolAsCheckBox WRITE SetBoolAsCheckBox)
    Q_PROPERTY(harlock::THTMLPageOptionsEx* HTMLOptions READ HTMLOptions)
    Q_PROPERTY(harlock::TTableOptions TableOptions READ TableOptions WRITE SetTableOptions)
    Q_PROPERTY(harlock::THalvaneHTMLNavigation Navigation READ Navigation WRITE SetNavigation)
public:
    THTMLOptionsEx(TExportEngine* engine, THalvane4HTML* component);
    void Assign(TPersistent* source) override;

    THalvane4HTML::THTMLTemplate HTMLTemplate() const { return FComponent->HTMLTemplate(); }
    void SetHTMLTemplate(THalvane4HTML::THTMLTemplate v) { FComponent->SetHTMLTemplate(v); }
    QString Title() const { return FComponent->Title(); }
    void SetTitle(const QString& v) { FComponent->SetTitle(v); }
    THalvane4HTML::TUsingCSS UsingCSS() const { return FComponent->UsingCSS(); }
    void SetUsingCSS(THalvane4HTML::TUsingCSS v) { FComponent->SetUsingCSS(v); }
    QString CSSFileName() const { return FComponent->CSSFileName(); }
    void SetCSSFileName(const QString& v) { FComponent->SetCSSFileName(v); }
    bool OverwriteCSSFile() const { return FComponent->OverwriteCSSFile(); }
    void SetOverwriteCSSFile(bool v) { FComponent->SetOverwriteCSSFile(v); }
    int MaxRecords() const { return FComponent->MaxRecords(); }
    void SetMaxRecords(int v) { FComponent->SetMaxRecords(v); }
    bool GenerateIndex() const { return FComponent->GenerateIndex(); }
    void SetGenerateIndex(bool v) { FComponent->SetGenerateIndex(v); }
    // Logical values as check boxes instead of their texts.
    bool BoolAsCheckBox() const { return FComponent->BoolAsCheckBox(); }
    void SetBoolAsCheckBox(bool v) { FComponent->SetBoolAsCheckBox(v); }
    THTMLPageOptionsEx* HTMLOptions() const { return FHTMLOptions; }
    TTableOptions TableOptions() const { return FComponent->TableOptions(); }
    void SetTableOptions(const TTableOptions& v) { FComponent->TableOptions() = v; }
    THalvaneHTMLNavigation Navigation() const { return FComponent->Navigation(); }
    void SetNavigation(const THalvaneHTMLNavigation& v) { FComponent->Navigation() = v; }

    bool UseMultiFile = false;

private:
    THalvane4HTML* FComponent;
    THTMLPageOptionsEx* FHTMLOptions;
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

using TrtfStylesEx = TStripItems<TrtfStyles>;
using TXlsxStylesEx = TStripItems<TXlsxStyleList>;
using TDocxStylesEx = TStripItems<TDocxStripStyleList>;
using TODSStylesEx = TStripItems<TODSStylesList>;
using TODTStylesEx = TStripItems<TODTStylesList>;

// An RTF style, fixed or an item of the strip styles.
class TrtfStyleEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(int HighlightColor READ HighlightColor WRITE SetHighlightColor)
    Q_PROPERTY(bool AllowHighlight READ AllowHighlight WRITE SetAllowHighlight)
    Q_PROPERTY(bool AllowBackground READ AllowBackground WRITE SetAllowBackground)
    Q_PROPERTY(harlock::TExportEnums::TrtfTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(harlock::TExportFont* Font READ Font)
public:
    // An item of the strip styles (TrtfStylesEx).
    explicit TrtfStyleEx(TCollection* collection);
    TrtfStyleEx(QObject* parent, std::function<TrtfStyle&()> style);

    int BackgroundColor() const { return S().BackgroundColor; }
    void SetBackgroundColor(int v) { S().BackgroundColor = v; }
    int HighlightColor() const { return S().HighlightColor; }
    void SetHighlightColor(int v) { S().HighlightColor = v; }
    bool AllowHighlight() const { return S().AllowHighlight; }
    void SetAllowHighlight(bool v) { S().AllowHighlight = v; }
    bool AllowBackground() const { return S().AllowBackground; }
    void SetAllowBackground(bool v) { S().AllowBackground = v; }
    TExportEnums::TrtfTextAlignment Alignment() const { return TExportEnums::TrtfTextAlignment(S().Alignment); }
    void SetAlignment(TExportEnums::TrtfTextAlignment v);
    TExportFont* Font() const { return FFont; }

private:
    TrtfStyle& S() const { return FStyle(); }
    void MakeFont();
    std::function<TrtfStyle&()> FStyle;
    TExportFont* FFont = nullptr;
};

// RTF and DOC: reads and writes the RTF component's options.
class TRTFOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QStringList CaptionAligns READ CaptionAligns WRITE SetCaptionAligns)
    Q_PROPERTY(harlock::THalvaneEnums::THalvanePageOrientation PageOrientation READ PageOrientation WRITE
                   SetPageOrientation)
    Q_PROPERTY(harlock::TExportEnums::TrtfStripType StripType READ StripType WRITE SetStripType)
    Q_PROPERTY(harlock::TrtfStyleEx* CaptionStyle READ CaptionStyle)
    Q_PROPERTY(harlock::TrtfStyleEx* DataStyle READ DataStyle)
    Q_PROPERTY(harlock::TrtfStyleEx* HeaderStyle READ HeaderStyle)
    Q_PROPERTY(harlock::TrtfStyleEx* FooterStyle READ FooterStyle)
    Q_PROPERTY(harlock::TComponentItems* StripStyles READ StripStyles)
public:
    TRTFOptionsEx(TExportEngine* engine, THalvane4RTF* component);
    TRTFOptions& O() const { return FComponent->Options(); }
    QStringList CaptionAligns() const { return O().CaptionAligns; }
    void SetCaptionAligns(const QStringList& v) { O().CaptionAligns = v; }
    THalvanePageOrientation PageOrientation() const { return O().PageOrientation; }
    void SetPageOrientation(THalvanePageOrientation v) { O().PageOrientation = v; }
    TExportEnums::TrtfStripType StripType() const { return TExportEnums::TrtfStripType(O().StripType); }
    void SetStripType(TExportEnums::TrtfStripType v);
    TrtfStyleEx* CaptionStyle() const { return FCaptionStyle; }
    TrtfStyleEx* DataStyle() const { return FDataStyle; }
    TrtfStyleEx* HeaderStyle() const { return FHeaderStyle; }
    TrtfStyleEx* FooterStyle() const { return FFooterStyle; }
    TrtfStylesEx* StripStyles() const
    {
        FStripStyles->Sync();
        return FStripStyles;
    }

private:
    THalvane4RTF* FComponent;
    TrtfStyleEx* FCaptionStyle;
    TrtfStyleEx* FDataStyle;
    TrtfStyleEx* FHeaderStyle;
    TrtfStyleEx* FFooterStyle;
    TrtfStylesEx* FStripStyles;
};

// An XLSX style, fixed or an item of the strip styles.
class TXlsxStyleEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TMSFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool UseBackground READ UseBackground WRITE SetUseBackground)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(harlock::TMSEnums::TMSCellAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(harlock::TMSEnums::TMSCellVerticalAligment VerticalAlignment READ VerticalAlignment
                   WRITE SetVerticalAlignment)
    Q_PROPERTY(bool WrapText READ WrapText WRITE SetWrapText)
    Q_PROPERTY(bool UseBorder READ UseBorder WRITE SetUseBorder)
    Q_PROPERTY(
        harlock::TMSEnums::TXlsxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString NumericFormat READ NumericFormat WRITE SetNumericFormat)
public:
    explicit TXlsxStyleEx(TCollection* collection);
    TXlsxStyleEx(QObject* parent, std::function<TXlsxCellStyle&()> style);
    TMSFont Font() const { return S().Font; }
    void SetFont(const TMSFont& v) { S().Font = v; }
    bool UseBackground() const { return S().UseBackground; }
    void SetUseBackground(bool v) { S().UseBackground = v; }
    int BackgroundColor() const { return S().BackgroundColor; }
    void SetBackgroundColor(int v) { S().BackgroundColor = v; }
    TMSCellAlignment Alignment() const { return S().Alignment; }
    void SetAlignment(TMSCellAlignment v);
    TMSCellVerticalAligment VerticalAlignment() const { return S().VerticalAligment; }
    void SetVerticalAlignment(TMSCellVerticalAligment v);
    bool WrapText() const { return S().WrapText; }
    void SetWrapText(bool v) { S().WrapText = v; }
    bool UseBorder() const { return S().UseBorder; }
    void SetUseBorder(bool v) { S().UseBorder = v; }
    TXlsxBorderStyle BorderStyle() const { return S().Border.Style; }
    void SetBorderStyle(TXlsxBorderStyle v);
    int BorderColor() const { return S().Border.Color; }
    void SetBorderColor(int v) { S().Border.Color = v; }
    QString NumericFormat() const { return S().NumericFormat; }
    void SetNumericFormat(const QString& v) { S().NumericFormat = v; }

private:
    TXlsxCellStyle& S() const { return FStyle(); }
    std::function<TXlsxCellStyle&()> FStyle;
};

// A DOCX style, fixed or an item of the strip styles.
class TDocxStyleEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TMSFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool UseBackground READ UseBackground WRITE SetUseBackground)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(bool UseHighlight READ UseHighlight WRITE SetUseHighlight)
    Q_PROPERTY(harlock::TMSEnums::TMSHighlightColor HighlightColor READ HighlightColor WRITE
                   SetHighlightColor)
    Q_PROPERTY(harlock::TMSEnums::TMSCellAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TDocxStyleEx(TCollection* collection);
    TDocxStyleEx(QObject* parent, std::function<TDocxCellStyle&()> style);
    TMSFont Font() const { return S().Font; }
    void SetFont(const TMSFont& v) { S().Font = v; }
    bool UseBackground() const { return S().UseBackground; }
    void SetUseBackground(bool v) { S().UseBackground = v; }
    int BackgroundColor() const { return S().BackgroundColor; }
    void SetBackgroundColor(int v) { S().BackgroundColor = v; }
    bool UseHighlight() const { return S().UseHighlight; }
    void SetUseHighlight(bool v) { S().UseHighlight = v; }
    TMSHighlightColor HighlightColor() const { return S().HighlightColor; }
    void SetHighlightColor(TMSHighlightColor v);
    TMSCellAlignment Alignment() const { return S().Alignment; }
    void SetAlignment(TMSCellAlignment v);

private:
    TDocxCellStyle& S() const { return FStyle(); }
    std::function<TDocxCellStyle&()> FStyle;
};

// An ODS cell style; TODSStripStyleEx adds what a strip style has more.
class TODSStyleEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TMSFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool AllowBackground READ AllowBackground WRITE SetAllowBackground)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(harlock::TODFEnums::TODFTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(harlock::TODFEnums::TODFTextVerticalAligment VerticalAlignment READ VerticalAlignment
                   WRITE SetVerticalAlignment)
    Q_PROPERTY(
        harlock::TODFEnums::TODFBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TODSStyleEx(QObject* parent, std::function<TODSCellParagraphStyle&()> style);
    TMSFont Font() const { return S().Font; }
    void SetFont(const TMSFont& v) { S().Font = v; }
    bool AllowBackground() const { return S().AllowBackground; }
    void SetAllowBackground(bool v) { S().AllowBackground = v; }
    int BackgroundColor() const { return S().BackgroundColor; }
    void SetBackgroundColor(int v) { S().BackgroundColor = v; }
    TODFTextAlignment Alignment() const { return S().Alignment; }
    void SetAlignment(TODFTextAlignment v);
    TODFTextVerticalAligment VerticalAlignment() const { return S().VerticalAligment; }
    void SetVerticalAlignment(TODFTextVerticalAligment v);
    TODFBorderStyle BorderStyle() const { return S().Border.BorderStyle; }
    void SetBorderStyle(TODFBorderStyle v);
    int BorderWidth() const { return S().Border.BorderWidth(); }
    void SetBorderWidth(int v) { S().Border.SetBorderWidth(v); }
    int BorderColor() const { return S().Border.BorderColor; }
    void SetBorderColor(int v) { S().Border.BorderColor = v; }

protected:
    explicit TODSStyleEx(TCollection* collection);
    TODSCellParagraphStyle& S() const { return FStyle(); }
    std::function<TODSCellParagraphStyle&()> FStyle;
};

class TODSStripStyleEx : public TODSStyleEx {
    Q_OBJECT
    Q_PROPERTY(bool UseDataStyleBorder READ UseDataStyleBorder WRITE SetUseDataStyleBorder)
public:
    explicit TODSStripStyleEx(TCollection* collection);
    bool UseDataStyleBorder() const { return Strip().UseDataStyleBorder; }
    void SetUseDataStyleBorder(bool v) { Strip().UseDataStyleBorder = v; }

private:
    TODSStripCellParagraphStyle& Strip() const
    {
        return static_cast<TODSStripCellParagraphStyle&>(S());
    }
};

// An ODT paragraph style (header and footer); TODTCellStyleEx adds the cells' alignment.
class TODTStyleEx : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TMSFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool AllowBackground READ AllowBackground WRITE SetAllowBackground)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(harlock::TODFEnums::TODFTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AllowHighlight READ AllowHighlight WRITE SetAllowHighlight)
    Q_PROPERTY(int HighlightColor READ HighlightColor WRITE SetHighlightColor)
public:
    TODTStyleEx(QObject* parent, std::function<TODTParagraphStyle&()> style);
    TMSFont Font() const { return S().Font; }
    void SetFont(const TMSFont& v) { S().Font = v; }
    bool AllowBackground() const { return S().AllowBackground; }
    void SetAllowBackground(bool v) { S().AllowBackground = v; }
    int BackgroundColor() const { return S().BackgroundColor; }
    void SetBackgroundColor(int v) { S().BackgroundColor = v; }
    TODFTextAlignment Alignment() const { return S().Alignment; }
    void SetAlignment(TODFTextAlignment v);
    bool AllowHighlight() const { return S().AllowHighlight; }
    void SetAllowHighlight(bool v) { S().AllowHighlight = v; }
    int HighlightColor() const { return S().HighlightColor; }
    void SetHighlightColor(int v) { S().HighlightColor = v; }

protected:
    explicit TODTStyleEx(TCollection* collection);
    TODTParagraphStyle& S() const { return FStyle(); }
    std::function<TODTParagraphStyle&()> FStyle;
};

class TODTCellStyleEx : public TODTStyleEx {
    Q_OBJECT
    Q_PROPERTY(harlock::TODFEnums::TODFTextVerticalAligment VerticalAlignment READ VerticalAlignment
                   WRITE SetVerticalAlignment)
public:
    explicit TODTCellStyleEx(TCollection* collection);
    TODTCellStyleEx(QObject* parent, std::function<TODTCellParagraphStyle&()> style);
    TODFTextVerticalAligment VerticalAlignment() const { return Cell().VerticalAligment; }
    void SetVerticalAlignment(TODFTextVerticalAligment v);

private:
    TODTCellParagraphStyle& Cell() const { return static_cast<TODTCellParagraphStyle&>(S()); }
};

// XLSX: the sheet name and the styles of the component.
class TXlsxOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(harlock::TMSEnums::TMSStripStyleType StripType READ StripType WRITE SetStripType)
    Q_PROPERTY(harlock::TXlsxStyleEx* HeaderStyle READ HeaderStyle)
    Q_PROPERTY(harlock::TXlsxStyleEx* CaptionRowStyle READ CaptionRowStyle)
    Q_PROPERTY(harlock::TXlsxStyleEx* DataStyle READ DataStyle)
    Q_PROPERTY(harlock::TXlsxStyleEx* FooterStyle READ FooterStyle)
    Q_PROPERTY(harlock::TComponentItems* StripStyles READ StripStyles)
public:
    TXlsxOptionsEx(QObject* parent, THalvane4Xlsx* component);
    void Assign(TPersistent* source) override;
    QString SheetName() const { return FComponent->SheetName(); }
    void SetSheetName(const QString& value) { FComponent->SetSheetName(value); }
    TMSStripStyleType StripType() const { return FComponent->XlsxOptions().StripStyleType; }
    void SetStripType(TMSStripStyleType v);
    TXlsxStyleEx* HeaderStyle() const { return FHeaderStyle; }
    TXlsxStyleEx* CaptionRowStyle() const { return FCaptionRowStyle; }
    TXlsxStyleEx* DataStyle() const { return FDataStyle; }
    TXlsxStyleEx* FooterStyle() const { return FFooterStyle; }
    TXlsxStylesEx* StripStyles() const
    {
        FStripStyles->Sync();
        return FStripStyles;
    }

private:
    THalvane4Xlsx* FComponent;
    TXlsxStyleEx* FHeaderStyle;
    TXlsxStyleEx* FCaptionRowStyle;
    TXlsxStyleEx* FDataStyle;
    TXlsxStyleEx* FFooterStyle;
    TXlsxStylesEx* FStripStyles;
};

// DOCX: the styles, the document border and the page orientation of the component.
class TDocxOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TMSEnums::TMSStripStyleType StripType READ StripType WRITE SetStripType)
    Q_PROPERTY(harlock::TDocxStyleEx* HeaderStyle READ HeaderStyle)
    Q_PROPERTY(harlock::TDocxStyleEx* CaptionRowStyle READ CaptionRowStyle)
    Q_PROPERTY(harlock::TDocxStyleEx* DataStyle READ DataStyle)
    Q_PROPERTY(harlock::TDocxStyleEx* FooterStyle READ FooterStyle)
    Q_PROPERTY(harlock::TComponentItems* StripStyles READ StripStyles)
    Q_PROPERTY(bool UseBorder READ UseBorder WRITE SetUseBorder)
    Q_PROPERTY(
        harlock::TMSEnums::TDocxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(harlock::THalvaneEnums::THalvanePageOrientation PageOrientation READ PageOrientation
                   WRITE SetPageOrientation)
public:
    TDocxOptionsEx(QObject* parent, THalvane4Docx* component);
    void Assign(TPersistent* source) override;
    THalvane4DocxOptions& O() const { return FComponent->DocxOptions(); }
    TMSStripStyleType StripType() const { return O().StripStyleType; }
    void SetStripType(TMSStripStyleType v);
    TDocxStyleEx* HeaderStyle() const { return FHeaderStyle; }
    TDocxStyleEx* CaptionRowStyle() const { return FCaptionRowStyle; }
    TDocxStyleEx* DataStyle() const { return FDataStyle; }
    TDocxStyleEx* FooterStyle() const { return FFooterStyle; }
    TDocxStylesEx* StripStyles() const
    {
        FStripStyles->Sync();
        return FStripStyles;
    }
    bool UseBorder() const { return O().UseBorder; }
    void SetUseBorder(bool v) { O().UseBorder = v; }
    TDocxBorderStyle BorderStyle() const { return O().Border.Style; }
    void SetBorderStyle(TDocxBorderStyle v);
    int BorderColor() const { return O().Border.Color; }
    void SetBorderColor(int v) { O().Border.Color = v; }
    THalvanePageOrientation PageOrientation() const { return O().PageOrientation; }
    void SetPageOrientation(THalvanePageOrientation v);

private:
    THalvane4Docx* FComponent;
    TDocxStyleEx* FHeaderStyle;
    TDocxStyleEx* FCaptionRowStyle;
    TDocxStyleEx* FDataStyle;
    TDocxStyleEx* FFooterStyle;
    TDocxStylesEx* FStripStyles;
};

// ODS: the sheet name and the styles of the component.
class TODSOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(harlock::TODFEnums::TODFStripStyleType StripType READ StripType WRITE SetStripType)
    Q_PROPERTY(harlock::TODSStyleEx* HeaderStyle READ HeaderStyle)
    Q_PROPERTY(harlock::TODSStyleEx* CaptionRowStyle READ CaptionRowStyle)
    Q_PROPERTY(harlock::TODSStyleEx* DataStyle READ DataStyle)
    Q_PROPERTY(harlock::TODSStyleEx* FooterStyle READ FooterStyle)
    Q_PROPERTY(harlock::TComponentItems* StripStyles READ StripStyles)
public:
    TODSOptionsEx(QObject* parent, THalvane4ODS* component);
    void Assign(TPersistent* source) override;
    QString SheetName() const { return FComponent->SheetName(); }
    void SetSheetName(const QString& value) { FComponent->SetSheetName(value); }
    TODFStripStyleType StripType() const { return FComponent->ODSOptions().StripStyle; }
    void SetStripType(TODFStripStyleType v);
    TODSStyleEx* HeaderStyle() const { return FHeaderStyle; }
    TODSStyleEx* CaptionRowStyle() const { return FCaptionRowStyle; }
    TODSStyleEx* DataStyle() const { return FDataStyle; }
    TODSStyleEx* FooterStyle() const { return FFooterStyle; }
    TODSStylesEx* StripStyles() const
    {
        FStripStyles->Sync();
        return FStripStyles;
    }

private:
    THalvane4ODS* FComponent;
    TODSStyleEx* FHeaderStyle;
    TODSStyleEx* FCaptionRowStyle;
    TODSStyleEx* FDataStyle;
    TODSStyleEx* FFooterStyle;
    TODSStylesEx* FStripStyles;
};

// ODT: the table name, the styles and the tables' border of the component.
class TODTOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(harlock::TODFEnums::TODFStripStyleType StripType READ StripType WRITE SetStripType)
    Q_PROPERTY(harlock::TODTStyleEx* HeaderStyle READ HeaderStyle)
    Q_PROPERTY(harlock::TODTStyleEx* FooterStyle READ FooterStyle)
    Q_PROPERTY(harlock::TODTCellStyleEx* CaptionRowStyle READ CaptionRowStyle)
    Q_PROPERTY(harlock::TODTCellStyleEx* DataStyle READ DataStyle)
    Q_PROPERTY(harlock::TComponentItems* StripStyles READ StripStyles)
    Q_PROPERTY(
        harlock::TODFEnums::TODFBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TODTOptionsEx(QObject* parent, THalvane4ODT* component);
    void Assign(TPersistent* source) override;
    THalvaneODTOptions& O() const { return FComponent->ODTOptions(); }
    QString TableName() const { return FComponent->TableName(); }
    void SetTableName(const QString& value) { FComponent->SetTableName(value); }
    TODFStripStyleType StripType() const { return O().StripStyle; }
    void SetStripType(TODFStripStyleType v);
    TODTStyleEx* HeaderStyle() const { return FHeaderStyle; }
    TODTStyleEx* FooterStyle() const { return FFooterStyle; }
    TODTCellStyleEx* CaptionRowStyle() const { return FCaptionRowStyle; }
    TODTCellStyleEx* DataStyle() const { return FDataStyle; }
    TODTStylesEx* StripStyles() const
    {
        FStripStyles->Sync();
        return FStripStyles;
    }
    TODFBorderStyle BorderStyle() const { return O().Border.BorderStyle; }
    void SetBorderStyle(TODFBorderStyle v);
    int BorderWidth() const { return O().Border.BorderWidth(); }
    void SetBorderWidth(int v) { O().Border.SetBorderWidth(v); }
    int BorderColor() const { return O().Border.BorderColor; }
    void SetBorderColor(int v) { O().Border.BorderColor = v; }

private:
    THalvane4ODT* FComponent;
    TODTStyleEx* FHeaderStyle;
    TODTStyleEx* FFooterStyle;
    TODTCellStyleEx* FCaptionRowStyle;
    TODTCellStyleEx* FDataStyle;
    TODTStylesEx* FStripStyles;
};

// One of the four fonts of a PDF export.
class TPDFFontEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TExportEnums::TPDFFontEncoding FontEncoding READ FontEncoding WRITE SetFontEncoding)
    Q_PROPERTY(harlock::TExportEnums::TPDFFontName BaseFont READ BaseFont WRITE SetBaseFont)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool UseUserFont READ UseUserFont WRITE SetUseUserFont)
    Q_PROPERTY(harlock::TExportFont* UserFont READ UserFont)
public:
    TPDFFontEx(QObject* parent, TPDFFont* font);
    TExportEnums::TPDFFontEncoding FontEncoding() const { return TExportEnums::TPDFFontEncoding(FFont->FontEncoding); }
    void SetFontEncoding(TExportEnums::TPDFFontEncoding v);
    TExportEnums::TPDFFontName BaseFont() const { return TExportEnums::TPDFFontName(FFont->BaseFont); }
    void SetBaseFont(TExportEnums::TPDFFontName v);
    int FontSize() const { return FFont->FontSize; }
    void SetFontSize(int v) { FFont->FontSize = std::max(1, v); }
    int FontColor() const { return FFont->FontColor; }
    void SetFontColor(int v) { FFont->FontColor = v; }
    bool UseUserFont() const { return FFont->UseUserFont; }
    void SetUseUserFont(bool v) { FFont->UseUserFont = v; }
    TExportFont* UserFont() const { return FUserFont; }

private:
    TPDFFont* FFont;
    TExportFont* FUserFont;
};

// PDF: reads and writes the PDF component's options.
class TPDFOptionsEx : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(double RowSpacing READ RowSpacing WRITE SetRowSpacing)
    Q_PROPERTY(double ColSpacing READ ColSpacing WRITE SetColSpacing)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(int GridLineColor READ GridLineColor WRITE SetGridLineColor)
    Q_PROPERTY(harlock::THalvanePDFPageOptions PageOptions READ PageOptions WRITE SetPageOptions)
    Q_PROPERTY(harlock::TPDFFontEx* HeaderFont READ HeaderFont)
    Q_PROPERTY(harlock::TPDFFontEx* CaptionFont READ CaptionFont)
    Q_PROPERTY(harlock::TPDFFontEx* DataFont READ DataFont)
    Q_PROPERTY(harlock::TPDFFontEx* FooterFont READ FooterFont)
public:
    TPDFOptionsEx(TExportEngine* engine, THalvane4PDF* component);
    TPDFOptions& O() const { return FComponent->Options(); }
    double RowSpacing() const { return O().RowSpacing; }
    void SetRowSpacing(double v) { O().RowSpacing = v; }
    double ColSpacing() const { return O().ColSpacing; }
    void SetColSpacing(double v) { O().ColSpacing = v; }
    int GridLineWidth() const { return O().GridLineWidth; }
    void SetGridLineWidth(int v) { O().GridLineWidth = v; }
    int GridLineColor() const { return O().GridLineColor; }
    void SetGridLineColor(int v) { O().GridLineColor = v; }
    THalvanePDFPageOptions PageOptions() const { return O().PageOptions; }
    void SetPageOptions(const THalvanePDFPageOptions& v) { O().PageOptions = v; }
    TPDFFontEx* HeaderFont() const { return FHeaderFont; }
    TPDFFontEx* CaptionFont() const { return FCaptionFont; }
    TPDFFontEx* DataFont() const { return FDataFont; }
    TPDFFontEx* FooterFont() const { return FFooterFont; }

private:
    THalvane4PDF* FComponent;
    TPDFFontEx* FHeaderFont;
    TPDFFontEx* FCaptionFont;
    TPDFFontEx* FDataFont;
    TPDFFontEx* FFooterFont;
};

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
    Q_PROPERTY(harlock::TXLSOptions XLSOptions READ XLSOptions WRITE SetXLSOptions)
    Q_PROPERTY(harlock::TGadgetList XLSHyperlinks READ XLSHyperlinks)
    Q_PROPERTY(harlock::TGadgetList XLSNotes READ XLSNotes)
    Q_PROPERTY(harlock::TGadgetList XLSCharts READ XLSCharts)
    Q_PROPERTY(harlock::TGadgetList XLSStripStyles READ XLSStripStyles)
    Q_PROPERTY(harlock::TExportEnums::TxlsStripType XLSStripType MEMBER XLSStripType)
    Q_PROPERTY(bool XLSAutoCalcColWidth MEMBER XLSAutoCalcColWidth)
    Q_PROPERTY(QString XLSPageBackground MEMBER XLSPageBackground)
    Q_PROPERTY(harlock::TGadgetList XLSFieldFormats READ XLSFieldFormats)
    Q_PROPERTY(harlock::TGadgetList XLSCells READ XLSCells)
    Q_PROPERTY(harlock::TGadgetList XLSMergedCells READ XLSMergedCells)
    Q_PROPERTY(harlock::TMDBOptions* MDBOptions READ MDBOptions)
    Q_PROPERTY(harlock::THTMLOptionsEx* HTMLOptions READ HTMLOptions)
    Q_PROPERTY(harlock::TRTFOptionsEx* RTFOptions READ RTFOptions)
    Q_PROPERTY(harlock::TPDFOptionsEx* PDFOptions READ PDFOptions)
    Q_PROPERTY(harlock::TXlsxOptionsEx* XlsxOptions READ XlsxOptionsEx)
    Q_PROPERTY(harlock::TDocxOptionsEx* DocxOptions READ DocxOptionsEx)
    Q_PROPERTY(harlock::TODSOptionsEx* ODSOptions READ ODSOptionsEx)
    Q_PROPERTY(harlock::TODTOptionsEx* ODTOptions READ ODTOptionsEx)
    Q_PROPERTY(harlock::TASCIIOptions* ASCIIOptions READ ASCIIOptions)
    Q_PROPERTY(harlock::TXMLOptionsEx* XMLOptionsEx READ XMLOptionsEx)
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
    // The component's formats with the engine's page texts.
    TXLSOptions XLSOptions() const;
    void SetXLSOptions(const TXLSOptions& value);
    TGadgetList XLSHyperlinks() const { return GadgetListOf(FXLS->Hyperlinks()); }
    TGadgetList XLSNotes() const { return GadgetListOf(FXLS->Notes()); }
    TGadgetList XLSCharts() const { return GadgetListOf(FXLS->Charts()); }
    TGadgetList XLSCells() const { return GadgetListOf(FXLS->Cells()); }
    TGadgetList XLSStripStyles() const { return GadgetListOf(FXLS->StripStyles()); }
    TGadgetList XLSFieldFormats() const { return GadgetListOf(FXLS->FieldFormats()); }
    TGadgetList XLSMergedCells() const { return GadgetListOf(FXLS->MergedCells()); }
    THTMLOptionsEx* HTMLOptions() const { return FHTMLOptions; }
    TRTFOptionsEx* RTFOptions() const { return FRTFOptions; }
    TPDFOptionsEx* PDFOptions() const { return FPDFOptions; }
    TASCIIOptions* ASCIIOptions() const { return FASCIIOptions; }
    TXMLOptionsEx* XMLOptionsEx() const { return FXMLOptionsEx; }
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
    TXlsxOptionsEx* XlsxOptionsEx() const { return FXlsxOptionsEx; }
    TDocxOptionsEx* DocxOptionsEx() const { return FDocxOptionsEx; }
    TODSOptionsEx* ODSOptionsEx() const { return FODSOptionsEx; }
    TODTOptionsEx* ODTOptionsEx() const { return FODTOptionsEx; }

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
    TMDBOptions* FMDBOptions;
    THTMLOptionsEx* FHTMLOptions;
    TRTFOptionsEx* FRTFOptions;
    TPDFOptionsEx* FPDFOptions;
    TASCIIOptions* FASCIIOptions;
    TXMLOptionsEx* FXMLOptionsEx;
    TSQLOptions* FSQLOptions;
    TXlsxOptionsEx* FXlsxOptionsEx;
    TDocxOptionsEx* FDocxOptionsEx;
    TODSOptionsEx* FODSOptionsEx;
    TODTOptionsEx* FODTOptionsEx;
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
