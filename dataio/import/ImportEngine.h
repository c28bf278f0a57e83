#pragma once

// The settings object and driver of one data import: the source and its format, the map
// of destination fields to source columns, the number and date formats, the field
// formats and the run options. Its published properties are the content of the import
// templates (".imt"); it also reads the older template layout (section "FIRST_STEP").
// A run hands the settings to the import component of the source format and starts it
// against the destination dataset on the calling thread.

#include "dataio/OptionsPersistent.h"
#include "foundation/storing/StoringClasses.h"
#include "foundation/util/Classes.h"
#include "importkit/base/Sorrel3.h"
#include "importkit/readers/Sorrel3Charsets.h"
#include "importkit/readers/Sorrel3DBFFile.h"
#include "importkit/readers/Sorrel3ReaderEnums.h"

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace harlock {

class TCustomIniFile;
class TMetaDatabase;
class TSorrel3ASCII;
class TSorrel3DBF;
class TSorrel3Docx;
class TSorrel3HTML;
class TSorrel3ODS;
class TSorrel3ODT;
class TSorrel3XLS;
class TSorrel3Xlsx;
class TSorrel3XML;
class TSorrel3XMLDoc;
class TADO_Sorrel3Access;
namespace sorrel {
class THTMLFile;
class TXMLDocFile;
}

class TImportEnums {
    Q_GADGET
public:
    enum TImportType : int {
        itXLS,
        itMDB,
        itDBF,
        itXML,
        itTXT,
        itCSV,
        itHTML,
        itXMLDoc,
        itXlsx,
        itDocx,
        itODS,
        itODT,
    };
    Q_ENUM(TImportType)
    enum TImportModeType : int { imtUniversal, imtBatchInsert, imtSingleCommands };
    Q_ENUM(TImportModeType)
    enum TCommitType : int { ctCommitWhenDone, ctCommitEachBlock, ctCommitManually };
    Q_ENUM(TCommitType)
    enum TSorrelAccessSourceType : int { isTable, isSQL };
    Q_ENUM(TSorrelAccessSourceType)
    enum TXMLDataLocation : int { tlAttributes, tlSubNodes };
    Q_ENUM(TXMLDataLocation)
};
using TImportType = TImportEnums::TImportType;
using TImportModeType = TImportEnums::TImportModeType;
using TCommitType = TImportEnums::TCommitType;
using TSorrelAccessSourceType = TImportEnums::TSorrelAccessSourceType;
using TXMLDataLocation = TImportEnums::TXMLDataLocation;
using enum TImportEnums::TImportType;
using enum TImportEnums::TImportModeType;
using enum TImportEnums::TCommitType;
using enum TImportEnums::TSorrelAccessSourceType;
using enum TImportEnums::TXMLDataLocation;

constexpr int kImportTypeCount = itODT + 1;

// Rows written by one statement or post. Kind 1 inserted, 2 updated, 3 deleted.
enum TImportRecordKind : uint8_t { irkInserted = 1, irkUpdated = 2, irkDeleted = 3 };
struct TImportRecord {
    uint8_t Kind = 0;
    int32_t Count = 0;
};

// The number and date formats of the run and the texts of true, false and null (one
// accepted text per item).
class TImportFormats : public TOptionsPersistent {
    Q_OBJECT
    Q_PROPERTY(QChar DecimalSeparator MEMBER DecimalSeparator)
    Q_PROPERTY(QChar ThousandSeparator MEMBER ThousandSeparator)
    Q_PROPERTY(QString ShortDateFormat MEMBER ShortDateFormat)
    Q_PROPERTY(QString LongDateFormat MEMBER LongDateFormat)
    Q_PROPERTY(QChar DateSeparator MEMBER DateSeparator)
    Q_PROPERTY(QString ShortTimeFormat MEMBER ShortTimeFormat)
    Q_PROPERTY(QString LongTimeFormat MEMBER LongTimeFormat)
    Q_PROPERTY(QChar TimeSeparator MEMBER TimeSeparator)
    Q_PROPERTY(QStringList BooleanTrue MEMBER BooleanTrue)
    Q_PROPERTY(QStringList BooleanFalse MEMBER BooleanFalse)
    Q_PROPERTY(QStringList NullValues MEMBER NullValues)
public:
    // The program's current number and date formats.
    explicit TImportFormats(QObject* parent = nullptr);

    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QChar DateSeparator;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QChar TimeSeparator;
    QStringList BooleanTrue{QStringLiteral("True")};
    QStringList BooleanFalse{QStringLiteral("False")};
    QStringList NullValues{QStringLiteral("Null")};
};

class TImportOptions : public TOptionsPersistent {
    Q_OBJECT
    Q_PROPERTY(int CommitRecCount MEMBER CommitRecCount)
    Q_PROPERTY(bool ImportAllRecords MEMBER ImportAllRecords)
    Q_PROPERTY(int ImportRecCount MEMBER ImportRecCount)
    Q_PROPERTY(bool EnableSQLLog MEMBER EnableSQLLog)
    Q_PROPERTY(QString SQLLogFileName MEMBER SQLLogFileName)
    Q_PROPERTY(harlock::TSorrelEnums::TSorrelMode ImportMode MEMBER ImportMode)
    Q_PROPERTY(harlock::TSorrelEnums::TSorrelAddType AddType MEMBER AddType)
    Q_PROPERTY(QStringList KeyColumns MEMBER KeyColumns)
    Q_PROPERTY(harlock::TImportEnums::TCommitType CommitType MEMBER CommitType)
    Q_PROPERTY(bool RollbackOnError MEMBER RollbackOnError)
    Q_PROPERTY(bool KeepIdentity MEMBER KeepIdentity)
    Q_PROPERTY(bool KeepNulls MEMBER KeepNulls)
    Q_PROPERTY(bool FireTrigger MEMBER FireTrigger)
    Q_PROPERTY(QString BulkFileName MEMBER BulkFileName)
    Q_PROPERTY(QString BulkTerminator MEMBER BulkTerminator)
    Q_PROPERTY(bool StopOnError MEMBER StopOnError)
public:
    explicit TImportOptions(QObject* parent = nullptr) : TOptionsPersistent(parent) {}

    int CommitRecCount = 100;
    bool ImportAllRecords = true;
    int ImportRecCount = 1;
    bool EnableSQLLog = false;
    QString SQLLogFileName = QStringLiteral("import.sql");
    TSorrelMode ImportMode = qimInsertAll;
    TSorrelAddType AddType = qatAppend;
    QStringList KeyColumns;
    TCommitType CommitType = ctCommitEachBlock;
    bool RollbackOnError = false;
    bool KeepIdentity = false;
    bool KeepNulls = false;
    bool FireTrigger = false;
    QString BulkFileName;
    QString BulkTerminator;
    // What a failed row does: with neither flag the row is left out and the run goes on;
    // StopOnError ends the run at it (what came before stays); RollbackOnError ends the run
    // and undoes all of it (no block is committed before the run's end).
    bool StopOnError = false;
};

// The stored form of the field formats: one collection item per field format, its
// replacements a collection of their own.
class TImportReplacementItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString TextToFind MEMBER TextToFind)
    Q_PROPERTY(QString ReplaceWith MEMBER ReplaceWith)
    Q_PROPERTY(bool IgnoreCase MEMBER IgnoreCase)
public:
    using TCollectionItem::TCollectionItem;
    QString TextToFind;
    QString ReplaceWith;
    bool IgnoreCase = false;
};

class TImportReplacements : public TCollection {
    Q_OBJECT
public:
    explicit TImportReplacements(QObject* owner = nullptr);
};

class TImportFieldFormatItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    // A 64-bit number: stored as its decimal text.
    Q_PROPERTY(QString GeneratorValue READ GeneratorValueText WRITE SetGeneratorValueText)
    Q_PROPERTY(int GeneratorStep READ GeneratorStep WRITE SetGeneratorStep)
    Q_PROPERTY(QString ConstantValue READ ConstantValue WRITE SetConstantValue)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(QString LeftQuote READ LeftQuote WRITE SetLeftQuote)
    Q_PROPERTY(QString RightQuote READ RightQuote WRITE SetRightQuote)
    Q_PROPERTY(
        harlock::TSorrelEnums::TQuoteAction QuoteAction READ QuoteAction WRITE SetQuoteAction)
    Q_PROPERTY(harlock::TSorrelEnums::TSorrelCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(harlock::TSorrelEnums::TSorrelCharSet CharSet READ CharSet WRITE SetCharSet)
    Q_PROPERTY(harlock::TSorrelEnums::TSorrelFunctions Functions READ Functions WRITE SetFunctions)
    Q_PROPERTY(harlock::TImportReplacements* Replacements READ Replacements)
public:
    explicit TImportFieldFormatItem(TCollection* collection = nullptr);

    // The value itself, without the replacements (they live in Replacements()).
    TSorrelFieldFormat Format;

    QString FieldName() const { return Format.FieldName; }
    void SetFieldName(const QString& v) { Format.FieldName = v; }
    QString GeneratorValueText() const { return QString::number(Format.GeneratorValue); }
    void SetGeneratorValueText(const QString& v)
    {
        Format.GeneratorValue = v.trimmed().toLongLong();
    }
    int GeneratorStep() const { return Format.GeneratorStep; }
    void SetGeneratorStep(int v) { Format.GeneratorStep = v; }
    QString ConstantValue() const { return Format.ConstantValue; }
    void SetConstantValue(const QString& v) { Format.ConstantValue = v; }
    QString NullValue() const { return Format.NullValue; }
    void SetNullValue(const QString& v) { Format.NullValue = v; }
    QString DefaultValue() const { return Format.DefaultValue; }
    void SetDefaultValue(const QString& v) { Format.DefaultValue = v; }
    QString LeftQuote() const { return Format.LeftQuote; }
    void SetLeftQuote(const QString& v) { Format.LeftQuote = v; }
    QString RightQuote() const { return Format.RightQuote; }
    void SetRightQuote(const QString& v) { Format.RightQuote = v; }
    TQuoteAction QuoteAction() const { return Format.QuoteAction; }
    void SetQuoteAction(TQuoteAction v) { Format.QuoteAction = v; }
    TSorrelCharCase CharCase() const { return Format.CharCase; }
    void SetCharCase(TSorrelCharCase v) { Format.CharCase = v; }
    TSorrelCharSet CharSet() const { return Format.CharSet; }
    void SetCharSet(TSorrelCharSet v) { Format.CharSet = v; }
    TSorrelFunctions Functions() const { return Format.Functions; }
    void SetFunctions(TSorrelFunctions v) { Format.Functions = v; }
    TImportReplacements* Replacements() const { return FReplacements; }

    // The component's form: the format with the replacements.
    TSorrelFieldFormat ToFormat() const;
    void FromFormat(const TSorrelFieldFormat& format);
    void Assign(TPersistent* source) override;

private:
    TImportReplacements* FReplacements;
};

class TImportFieldFormats : public TCollection {
    Q_OBJECT
public:
    explicit TImportFieldFormats(QObject* owner = nullptr);
    TImportFieldFormatItem* Item(int index) const;
    TImportFieldFormatItem* AddItem(const QString& fieldName = {});
    // By FieldName, ignoring case; -1 when none.
    int IndexByName(const QString& name) const;
    TSorrelFieldFormats ToFormats() const;
};

class TImportEngine : public TUniStoringPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TImportEnums::TImportType ImportType READ ImportType WRITE SetImportType)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QChar Delimiter MEMBER Delimiter)
    Q_PROPERTY(QChar Quote MEMBER Quote)
    Q_PROPERTY(int XLSSkipCols MEMBER XLSSkipCols)
    Q_PROPERTY(int XLSSkipRows MEMBER XLSSkipRows)
    Q_PROPERTY(
        harlock::TImportEnums::TSorrelAccessSourceType AccessSourceType MEMBER AccessSourceType)
    Q_PROPERTY(QString AccessTableName MEMBER AccessTableName)
    Q_PROPERTY(QString AccessPassword MEMBER AccessPassword)
    Q_PROPERTY(QStringList AccessSQL MEMBER AccessSQL)
    Q_PROPERTY(int TXTSkipLines READ TXTSkipLines WRITE SetTXTSkipLines)
    Q_PROPERTY(int CSVSkipLines READ TXTSkipLines WRITE SetTXTSkipLines)
    Q_PROPERTY(bool DBFSkipDeleted READ DBFSkipDeleted WRITE SetDBFSkipDeleted)
    Q_PROPERTY(
        harlock::TDBFCharSetEnums::TDBFCharSet DBFCharset READ DBFCharset WRITE SetDBFCharset)
    Q_PROPERTY(int HTMLSkipLines MEMBER HTMLSkipLines)
    Q_PROPERTY(int HTMLTableNumber MEMBER HTMLTableNumber)
    Q_PROPERTY(int XMLDocSkipLines MEMBER XMLDocSkipLines)
    Q_PROPERTY(QString XMLDocXPath MEMBER XMLDocXPath)
    Q_PROPERTY(harlock::TImportEnums::TXMLDataLocation XMLDocDataLocation MEMBER XMLDocDataLocation)
    Q_PROPERTY(int XlsxSkipLines MEMBER XlsxSkipLines)
    Q_PROPERTY(bool ErrorValuesAsNull MEMBER ErrorValuesAsNull)
    Q_PROPERTY(QString XlsxSheetName MEMBER XlsxSheetName)
    Q_PROPERTY(int DocxSkipLines MEMBER DocxSkipLines)
    Q_PROPERTY(int DocxTableNumber MEMBER DocxTableNumber)
    Q_PROPERTY(int ODSSkipLines MEMBER ODSSkipLines)
    Q_PROPERTY(QString ODSSheetName MEMBER ODSSheetName)
    Q_PROPERTY(int ODTSkipLines MEMBER ODTSkipLines)
    Q_PROPERTY(QString ODTSheetName MEMBER ODTSheetName)
    Q_PROPERTY(QStringList Map MEMBER Map)
    Q_PROPERTY(harlock::TImportFormats* Formats READ Formats)
    Q_PROPERTY(harlock::TImportOptions* Options READ Options)
    Q_PROPERTY(harlock::TImportFieldFormats* FieldFormats READ FieldFormats)
    Q_PROPERTY(harlock::TImportEnums::TImportModeType ImportModeType MEMBER ImportModeType)
public:
    using TImportEvent = std::function<void(TImportEngine&, TSorrel3*)>;
    using TImportRecordEvent = std::function<void(TImportEngine&, const TImportRecord&)>;
    using TComponentEvent = std::function<void(TSorrel3&)>;
    using TEngineEvent = std::function<void(TImportEngine&)>;

    explicit TImportEngine(QObject* parent = nullptr);
    ~TImportEngine() override;

    TImportType ImportType() const { return FImportType; }
    void SetImportType(TImportType value) { FImportType = value; }
    int TXTSkipLines() const;
    void SetTXTSkipLines(int value);
    bool DBFSkipDeleted() const;
    void SetDBFSkipDeleted(bool value);
    TDBFCharSet DBFCharset() const;
    void SetDBFCharset(TDBFCharSet value);
    TImportFormats* Formats() const { return FFormats; }
    TImportOptions* Options() const { return FOptions; }
    TImportFieldFormats* FieldFormats() const { return FFieldFormats; }
    // The text component's encoding (the wizard's choice for TXT and CSV).
    TSlCharsetType Encoding() const;
    void SetEncoding(TSlCharsetType value);

    // Copies the settings of another engine (not Destination, Database,
    // DestinationFields nor the events).
    void Assign(TPersistent* source) override;

    // The component of ImportType with its delimiter and quote set for the type;
    // none for a type without a reader in the program.
    TSorrel3* GetImportComponent();
    TSorrel3ASCII* ASCIIComponent() const { return FASCII.get(); }
    TSorrel3DBF* DBFComponent() const { return FDBF.get(); }
    TSorrel3XLS* XLSComponent() const { return FXLS.get(); }
    TSorrel3HTML* HTMLComponent() const { return FHTML.get(); }
    TSorrel3Xlsx* XlsxComponent() const { return FXlsx.get(); }
    TSorrel3Docx* DocxComponent() const { return FDocx.get(); }
    TSorrel3ODS* ODSComponent() const { return FODS.get(); }
    TSorrel3ODT* ODTComponent() const { return FODT.get(); }
    TSorrel3XML* XMLComponent() const { return FXML.get(); }
    TSorrel3XMLDoc* XMLDocComponent() const { return FXMLDoc.get(); }
    TADO_Sorrel3Access* AccessComponent() const { return FAccess.get(); }
    // The XML document the wizard's preview reads (the run reads the file anew).
    sorrel::TXMLDocFile* XMLDocFile() const { return FXMLDocFile.get(); }
    // The HTML page the wizard's preview reads (the run reads the file anew).
    sorrel::THTMLFile* HTMLFile() const { return FHTMLFile.get(); }
    // Map in the form the component of the type reads: the letters of an ODT column
    // become its number; the other types read Map as it stands.
    QStringList ComponentMap() const;

    // Runs the import on the calling thread; nothing without a component or an open
    // destination. Passes on what the component raises.
    void Execute();
    // Ends what a run left on the server once its transaction is over.
    virtual void EndRun() {}
    // Makes FieldFormats and DestinationFields follow the visible fields of Destination.
    void SyncFieldFormats();
    // The field names of the DBF file FileName, in file order.
    void GetDBFFieldNames(QStringList* list);
    // The field names of an XML data packet FileName ("attrname", else "FieldName"), or
    // of an Access XML export; sets XMLDocumentType to the kind found.
    void GetXMLFieldNames(QStringList* list);
    // The user tables of the Access file FileName.
    void GetAccessTableNames(QStringList* list);
    // The columns of the chosen Access table or query.
    void GetAccessFieldNames(QStringList* list);

    // Thousand separators out and the decimal separator as "." (with decimal ".", ","
    // becomes "."), by the run's formats.
    void NormalizeNumber(QString& text) const;
    static QString GenerateTempTableName();

    // Templates of the older layout (section "FIRST_STEP").
    void LoadLegacyTemplate(TCustomIniFile& ini);

    QString FileName;
    QChar Delimiter = QLatin1Char(';');
    QChar Quote = QLatin1Char('"');
    int XLSSkipCols = 0;
    int XLSSkipRows = 0;
    TSorrelAccessSourceType AccessSourceType = isTable;
    QString AccessTableName;
    // Kept in memory only: never written to a template.
    QString AccessPassword;
    QStringList AccessSQL;
    int HTMLSkipLines = 0;
    int HTMLTableNumber = 0;
    int XMLDocSkipLines = 0;
    QString XMLDocXPath;
    TXMLDataLocation XMLDocDataLocation = tlAttributes;
    int XlsxSkipLines = 0;
    QString XlsxSheetName;
    // XLS, XLSX and ODS: error values (#DIV/0!, #N/A) as NULL instead of their texts.
    bool ErrorValuesAsNull = false;
    int DocxSkipLines = 0;
    int DocxTableNumber = 0;
    int ODSSkipLines = 0;
    QString ODSSheetName;
    int ODTSkipLines = 0;
    QString ODTSheetName;
    QStringList Map;
    TImportModeType ImportModeType = imtUniversal;

    // Not stored.
    QPointer<TDataSet> Destination;
    QPointer<TMetaDatabase> Database;
    void SetDatabase(TMetaDatabase* database);
    QString TableName;
    QStringList DestinationFields;
    uint8_t DocxSelecting = 0;
    uint8_t XlsxSelecting = 0;
    uint8_t ODSSelecting = 0;
    uint8_t ODTSelecting = 0;
    // The kind of the XML data file as its field names were read (Access exports get
    // their own conversions).
    sorrel::TSlXMLDocType XMLDocumentType = sorrel::TReaderEnums::xtDataPacket2;

    TImportEvent OnBeforeImport;
    TImportEvent OnAfterImport;
    TImportRecordEvent OnImportRecord;
    TComponentEvent OnImportError;
    TComponentEvent OnImportErrorAdv;
    TComponentEvent OnNeedCommit;
    TEngineEvent OnProcessedRows;
    TSorrel3::TImportCancelEvent OnImportCancel;
    TSorrel3::TImportBeforePostEvent OnBeforePost;
    TSorrel3::TRowEvent OnAfterPost;

protected:
    void DoLoadFromIni() override;

    // Hooks of a run, on the worker's thread.
    virtual void DoBeforeImport(TSorrel3& component);
    virtual void DoImportRowComplete(TSorrel3& component, TSorrelRow& row);
    virtual void DoNeedCommit(TSorrel3& component);
    virtual void DoAfterImport(TSorrel3& component);
    virtual void DoImportError(TSorrel3& component);

    void ReportRecords(uint8_t kind, int count);
    // A failure of the current row: logged, counted and reported through the component.
    void ReportError(const QString& text);
    // A failure of several rows at once (a block): logged and reported, no row counted.
    void ReportBlockError(const QString& text);
    void HandleImportRecord(TSorrel3& component);
    // The component of the running import (none outside Execute).
    TSorrel3* RunningComponent() const { return FRunning; }

public:
    // Failed rows and blocks of the last run.
    int RunErrors() const { return FRunErrors; }
    // Whether the last run is to be undone as a whole (it failed under RollbackOnError).
    bool RunToRollBack() const { return FOptions->RollbackOnError && FRunErrors > 0; }

private:
    // The Access component set from the engine's settings.
    void PrepareAccess();
    void ReadPacketFieldNames(QStringList* list);

    TImportType FImportType = itXLS;
    TImportFormats* FFormats;
    TImportOptions* FOptions;
    TImportFieldFormats* FFieldFormats;
    std::unique_ptr<TSorrel3ASCII> FASCII;
    std::unique_ptr<TSorrel3DBF> FDBF;
    std::unique_ptr<TSorrel3XLS> FXLS;
    std::unique_ptr<TSorrel3HTML> FHTML;
    std::unique_ptr<TSorrel3Xlsx> FXlsx;
    std::unique_ptr<TSorrel3Docx> FDocx;
    std::unique_ptr<TSorrel3ODS> FODS;
    std::unique_ptr<TSorrel3ODT> FODT;
    std::unique_ptr<TSorrel3XML> FXML;
    std::unique_ptr<TSorrel3XMLDoc> FXMLDoc;
    std::unique_ptr<TADO_Sorrel3Access> FAccess;
    std::unique_ptr<sorrel::THTMLFile> FHTMLFile;
    std::unique_ptr<sorrel::TXMLDocFile> FXMLDocFile;
    TSorrel3* FRunning = nullptr;
    int FRunErrors = 0;
};

// The legacy type codes of templates of the older layout.
TImportType LegacyImportType(int code);
// A character stored as text ("#9" for tab): empty or unreadable keeps current.
QChar LegacyCharFromText(const QString& text, QChar current);
QString CharToLegacyText(QChar ch);

} // namespace harlock
