#pragma once

// The settings object and driver of one data export: the shared settings (record range,
// value formats, field lists, header and footer), the format groups and the component of
// each format. Its published properties are the content of the export templates (".exp").

#include "dataio/OptionsPersistent.h"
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
class TExportOptions : public TOptionsPersistent {
    Q_OBJECT
    Q_PROPERTY(bool ShowFile MEMBER ShowFile)
    Q_PROPERTY(bool PrintFile MEMBER PrintFile)
    Q_PROPERTY(bool ExportEmpty MEMBER ExportEmpty)
    Q_PROPERTY(int SkipRecCount MEMBER SkipRecCount)
    Q_PROPERTY(int ExportRecCount MEMBER ExportRecCount)
    Q_PROPERTY(harlock::TExportEnums::TExportMode ExportMode MEMBER ExportMode)
    Q_PROPERTY(bool AllowCaptions MEMBER AllowCaptions)
public:
    explicit TExportOptions(QObject* parent = nullptr) : TOptionsPersistent(parent) {}

    bool ShowFile = false;
    bool PrintFile = false;
    bool ExportEmpty = true;
    int SkipRecCount = 0;
    int ExportRecCount = 100;
    TExportMode ExportMode = exmFetched;
    bool AllowCaptions = true;
};

// Value formats of the export.
class TExportFormats : public TOptionsPersistent {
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
class TMDBOptions : public TOptionsPersistent {
    Q_OBJECT
    Q_PROPERTY(bool AutoCreateTable MEMBER AutoCreateTable)
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    explicit TMDBOptions(QObject* parent = nullptr) : TOptionsPersistent(parent) {}

    bool AutoCreateTable = true;
    QString TableName = QStringLiteral("EXPORT_TABLE");
};

// TXT and CSV: reads and writes the text component.
class TASCIIOptions : public TOptionsPersistent {
    Q_OBJECT
    Q_PROPERTY(bool TXTAutoCalcColWidth READ TXTAutoCalcColWidth WRITE SetTXTAutoCalcColWidth)
    Q_PROPERTY(int TXTSpacing READ TXTSpacing WRITE SetTXTSpacing)
    Q_PROPERTY(bool CSVQuoteStrings READ CSVQuoteStrings WRITE SetCSVQuoteStrings)
    Q_PROPERTY(bool CSVQuoteCaptions READ CSVQuoteCaptions WRITE SetCSVQuoteCaptions)
    Q_PROPERTY(QChar CSVQuote READ CSVQuote WRITE SetCSVQuote)
    Q_PROPERTY(QChar CSVComma READ CSVComma WRITE SetCSVComma)
public:
    TASCIIOptions(TExportEngine* engine, THalvane4ASCII* component);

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

// The SQL script: copied into the script component at every run.
class TSQLOptions : public TOptionsPersistent {
    Q_OBJECT
    Q_PROPERTY(bool CommitAfterScript MEMBER CommitAfterScript)
    Q_PROPERTY(int CommitRecCount MEMBER CommitRecCount)
    Q_PROPERTY(QString CommitStatement MEMBER CommitStatement)
    Q_PROPERTY(bool CreateTable MEMBER CreateTable)
    Q_PROPERTY(QChar StatementTerm MEMBER StatementTerm)
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    explicit TSQLOptions(QObject* parent = nullptr) : TOptionsPersistent(parent) {}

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
