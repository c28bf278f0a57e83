#pragma once

#include "exportkit/Halvane4Columns.h"
#include "exportkit/Halvane4CustomSource.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4Types.h"
#include "foundation/util/CommonClasses.h"
#include "platform/db/DataSet.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QFont;

namespace harlock {

class THalvane4;
class THalvaneFormats;
class TQIniFile;
template <typename TOwner> struct TTemplateValue;

// Appends text to a stream in the output encoding of its component.
class THalvaneWriter {
public:
    THalvaneWriter(THalvane4* owner, QIODevice* stream);
    virtual ~THalvaneWriter() = default;
    THalvaneWriter(const THalvaneWriter&) = delete;
    THalvaneWriter& operator=(const THalvaneWriter&) = delete;

    QIODevice* Stream() const { return FStream; }
    THalvane4* Owner() const { return FOwner; }

    // Writes text in the owner's encoding; nothing without an owner.
    virtual void Write(const QString& text);
    virtual QString AlignToStr(THalvaneColAlign align) const;

    void DoWrite(const QString& text) { Write(text); }
    void WriteLn(const QString& text);
    void EmptyLine() { WriteLn(QString()); }
    void CharLine(QChar ch, int count);
    void WriteSignature();

    static QString PadLeft(const QString& text, QChar padChar, int width);
    static QString PadRight(const QString& text, QChar padChar, int width);
    static QString PadCenter(const QString& text, QChar padChar, int width);
    // The bytes of text in the encoding (no line ending is changed).
    static QByteArray EncodeBytes(const QString& text, THalvaneEncoding encoding);
    static void WriteEncoded(QIODevice* stream, const QString& text, THalvaneEncoding encoding);
    static QByteArray Signature(THalvaneEncoding encoding);

protected:
    void WriteBytes(const QByteArray& bytes);
    // The text of align among the three given; fallback for a value outside the enumeration.
    static QString AlignText(THalvaneColAlign align, const char* left, const char* center,
                             const char* right, const QString& fallback = {});

private:
    THalvane4* FOwner;
    QIODevice* FStream;
};

// The reason of device's failed write: its own text, or the system's (errno, read first)
// where it gives only "Unknown error". Call it right after the failed call.
QString DeviceErrorText(const QIODevice* device);
// "Error writing output file: " and DeviceErrorText.
QString WriteErrorText(const QIODevice* device);

using THalvaneWriterFactory = std::function<std::unique_ptr<THalvaneWriter>(THalvane4*, QIODevice*)>;

// The base export component: binds one source, builds the export columns and
// runs begin, caption row, data rows and end, with events, skip/limit and abort.
// The run happens in the caller's thread; only that thread reads the source.
class THalvane4 : public QObject, private THalvaneSourceAccess {
    Q_OBJECT
    Q_PROPERTY(harlock::THalvaneEnums::THalvaneSource ExportSource READ ExportSource WRITE SetExportSource)
    Q_PROPERTY(harlock::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(harlock::ThvCustomSource4* CustomSource READ CustomSource WRITE SetCustomSource)
    Q_PROPERTY(harlock::TExportViewSource* ListView READ ListView WRITE SetListView)
    Q_PROPERTY(harlock::TExportViewSource* DBGrid READ DBGrid WRITE SetDBGrid)
    Q_PROPERTY(harlock::TExportViewSource* StringGrid READ StringGrid WRITE SetStringGrid)
    Q_PROPERTY(QStringList ExportedFields READ ExportedFields WRITE SetExportedFields)
    Q_PROPERTY(bool CurrentRecordOnly READ CurrentRecordOnly WRITE SetCurrentRecordOnly)
    Q_PROPERTY(bool GoToFirstRecord READ GoToFirstRecord WRITE SetGoToFirstRecord)
    Q_PROPERTY(int ExportRecCount READ ExportRecCount WRITE SetExportRecCount)
    Q_PROPERTY(int SkipRecCount READ SkipRecCount WRITE SetSkipRecCount)
    Q_PROPERTY(bool OnlyVisibleFields READ OnlyVisibleFields WRITE SetOnlyVisibleFields)
    Q_PROPERTY(bool AutoCalcStrType READ AutoCalcStrType WRITE SetAutoCalcStrType)
    Q_PROPERTY(int CaptionRow READ CaptionRow WRITE SetCaptionRow)
    Q_PROPERTY(bool ExportEmpty READ ExportEmpty WRITE SetExportEmpty)

public:
    using TNotifyEvent = std::function<void(THalvane4* sender)>;
    using TExportedRecordEvent = std::function<void(THalvane4* sender, int recNo)>;
    using THalvaneStopEvent = std::function<void(THalvane4* sender, bool& canContinue)>;
    using TGetExportTextEvent = std::function<void(THalvane4* sender, int colNo, QString& text)>;
    using TBeforeExportRowEvent =
        std::function<void(THalvane4* sender, THalvaneRow* row, bool& accept)>;
    using TOnCustomFormat = std::function<void(THalvane4* sender, TField* field, QString& value)>;
    using TGetCellParamsEvent =
        std::function<void(THalvane4* sender, int recNo, int colNo, const QString& value,
                           THalvaneColAlign& align, QFont* font, TColor& background)>;

    explicit THalvane4(QObject* owner = nullptr);
    ~THalvane4() override;

    // --- published settings
    THalvaneSource ExportSource() const { return FExportSource; }
    void SetExportSource(THalvaneSource value) { FExportSource = value; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value) { FDataSet = value; }
    ThvCustomSource4* CustomSource() const { return FCustomSource; }
    void SetCustomSource(ThvCustomSource4* value) { FCustomSource = value; }
    // View sources are not owned and must outlive the run.
    TExportViewSource* ListView() const { return FListView; }
    void SetListView(TExportViewSource* value) { FListView = value; }
    TExportViewSource* DBGrid() const { return FDBGrid; }
    void SetDBGrid(TExportViewSource* value) { FDBGrid = value; }
    TExportViewSource* StringGrid() const { return FStringGrid; }
    void SetStringGrid(TExportViewSource* value) { FStringGrid = value; }
    QStringList ExportedFields() const { return FExportedFields; }
    void SetExportedFields(const QStringList& value) { FExportedFields = value; }
    bool CurrentRecordOnly() const { return FCurrentRecordOnly; }
    void SetCurrentRecordOnly(bool value) { FCurrentRecordOnly = value; }
    bool GoToFirstRecord() const { return FGoToFirstRecord; }
    void SetGoToFirstRecord(bool value) { FGoToFirstRecord = value; }
    int ExportRecCount() const { return FExportRecCount; }
    void SetExportRecCount(int value) { FExportRecCount = value; }
    int SkipRecCount() const { return FSkipRecCount; }
    void SetSkipRecCount(int value) { FSkipRecCount = value; }
    bool OnlyVisibleFields() const { return FOnlyVisibleFields; }
    void SetOnlyVisibleFields(bool value) { FOnlyVisibleFields = value; }
    bool AutoCalcStrType() const { return FAutoCalcStrType; }
    void SetAutoCalcStrType(bool value) { FAutoCalcStrType = value; }
    int CaptionRow() const { return FCaptionRow; }
    void SetCaptionRow(int value) { FCaptionRow = value; }
    bool ExportEmpty() const { return FExportEmpty; }
    void SetExportEmpty(bool value) { FExportEmpty = value; }

    // --- settings the formats publish
    // A format whose options keep the title gives its own.
    virtual QString Title() const { return FTitle; }
    virtual void SetTitle(const QString& value) { FTitle = value; }
    QStringList Header() const { return FHeader; }
    void SetHeader(const QStringList& value) { FHeader = value; }
    QStringList Footer() const { return FFooter; }
    void SetFooter(const QStringList& value) { FFooter = value; }
    QStringList Captions() const { return FCaptions; }
    void SetCaptions(const QStringList& value) { FCaptions = value; }
    bool AllowCaptions() const { return FAllowCaptions; }
    void SetAllowCaptions(bool value) { FAllowCaptions = value; }
    THalvaneFormats* Formats() const { return FFormats.get(); }
    void SetFormats(THalvaneFormats* value);
    QStringList UserFormats() const { return FUserFormats; }
    void SetUserFormats(const QStringList& value) { FUserFormats = value; }
    QStringList ColumnsWidth() const { return FColumnsWidth; }
    void SetColumnsWidth(const QStringList& value) { FColumnsWidth = value; }
    QStringList ColumnsAlign() const { return FColumnsAlign; }
    void SetColumnsAlign(const QStringList& value) { FColumnsAlign = value; }
    QStringList ColumnsLength() const { return FColumnsLength; }
    void SetColumnsLength(const QStringList& value) { FColumnsLength = value; }
    bool AutoCalcColWidth() const { return FAutoCalcColWidth; }
    void SetAutoCalcColWidth(bool value) { FAutoCalcColWidth = value; }

    // --- events (called in the thread that runs Execute)
    TNotifyEvent OnBeginExport;
    TNotifyEvent OnEndExport;
    TExportedRecordEvent OnSkippedRecord;
    TExportedRecordEvent OnExportedRecord;
    THalvaneStopEvent OnStopExport;
    TGetExportTextEvent OnGetExportText;
    TBeforeExportRowEvent OnBeforeExportRow;
    TOnCustomFormat OnCustomFormat;
    // Published by the formats that fire them.
    TExportedRecordEvent OnFetchedRecord;
    TGetCellParamsEvent OnGetCellParams;

    // --- the run
    virtual void Execute() {}
    // Requests a stop; safe from another thread.
    virtual void Abort();
    void ExportToStream(QIODevice* stream);
    void RunExport();

    virtual void SetEncoding(THalvaneEncoding value) { FEncoding = value; }
    THalvaneEncoding Encoding() const { return FEncoding; }
    bool Aborted() const { return FAborted.load(); }
    int RecordCounter() const { return FRecordCounter; }
    // The settings the column list reads: those the format has, the others empty.
    THalvaneColumnSettings ColumnSettings() const override;
    THalvaneColumns& Columns() { return *FColumns; }
    const THalvaneColumns& Columns() const { return *FColumns; }
    THalvaneRow& ExportRow() { return *FExportRow; }
    THalvaneWriter* GetWriter() const { return FWriter; }

    virtual void SaveTemplate(TQIniFile& iniFile);
    virtual void LoadTemplate(TQIniFile& iniFile);
    // A line "key=name=value" read from a template becomes "name=value".
    static void StripTemplateKeys(QStringList& strings);

protected:
    // The column settings a format adds to ColumnSettings: captions with the formats,
    // the formats and user formats, the column widths, the column alignments.
    void AddCaptionSettings(THalvaneColumnSettings& settings) const;
    void AddFormatSettings(THalvaneColumnSettings& settings) const;
    void AddWidthSettings(THalvaneColumnSettings& settings) const;
    void AddAlignSettings(THalvaneColumnSettings& settings) const;

    virtual std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream);
    virtual void BeginExport();
    virtual void BeforeExportData() {}
    virtual void AfterExportData();
    virtual void EndExport();
    virtual bool EndOfSource() override;
    virtual QString GetCaptionRow();
    virtual void WriteCaptionRow() {}
    virtual void FillRow();
    virtual QString GetDataRow();
    virtual void WriteDataRow() {}
    virtual QString GetColCaption(int index);
    virtual QString FormatCellValue(const QString& text, const THalvaneColumn& column);
    virtual QString EscapeText(const QString& text) { return text; }
    virtual QString GetCellText(const THalvaneCol& col);
    virtual void ShowResult() {}
    virtual void GetColumnData(int colIndex);
    void DoGetCellParams(int recNo, int colNo, const QString& text, THalvaneColAlign& align,
                         QFont* font, TColor& background);

    bool CanContinue();
    // Shows the result on the main thread once the run is over.
    void StartResultTimer();

    // --- the source adapter
    void CheckSourceAssigned();
    bool IsSourceActive();
    bool IsSourceEmpty() override;
    void DisableSourceControls();
    void EnableSourceControls();
    void GoToFirstRow() override;
    void NextRow() override;
    void SkipRows();
    QVariant GetSourcePosition() override;
    void GotoSourcePosition(const QVariant& position) override;
    void FreeSourcePosition(QVariant& position) override;
    TDataSet* SourceDataSet() const;
    TExportViewSource* SourceView() const;

    int FRecordCounter = 0;
    std::atomic<bool> FAborted{false};
    THalvaneEncoding FEncoding = enUTF8;

private:
    // The plain settings of the GENERAL section of a template.
    static const TTemplateValue<THalvane4> kTemplateValues[];
    void ResultTimerTick();
    int GetRecordCounter() const override { return FRecordCounter; }
    void SetRecordCounter(int value) override { FRecordCounter = value; }
    int StringGridRow() const override { return FGridRow; }
    void FetchedRecord(int recNo) override;
    int ViewRowCount() const;

    THalvaneSource FExportSource = esDataSet;
    QPointer<TDataSet> FDataSet;
    QPointer<ThvCustomSource4> FCustomSource;
    TExportViewSource* FListView = nullptr;
    TExportViewSource* FDBGrid = nullptr;
    TExportViewSource* FStringGrid = nullptr;
    QStringList FExportedFields;
    bool FCurrentRecordOnly = false;
    bool FGoToFirstRecord = true;
    int FExportRecCount = 0;
    int FSkipRecCount = 0;
    bool FOnlyVisibleFields = false;
    bool FAutoCalcStrType = false;
    int FCaptionRow = -1;
    bool FExportEmpty = true;

    QString FTitle;
    QStringList FHeader;
    QStringList FFooter;
    QStringList FCaptions;
    bool FAllowCaptions = true;
    std::unique_ptr<THalvaneFormats> FFormats;
    QStringList FUserFormats;
    QStringList FColumnsWidth;
    QStringList FColumnsAlign;
    QStringList FColumnsLength;
    bool FAutoCalcColWidth = false;

    std::unique_ptr<THalvaneColumns> FColumns;
    std::unique_ptr<THalvaneRow> FExportRow;
    int FRowSizeHint = 0; // the longest data row so far, for the next one's buffer
    THalvaneWriter* FWriter = nullptr;
    int FGridRow = 0;
};

} // namespace harlock
