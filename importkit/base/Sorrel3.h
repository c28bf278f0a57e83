#pragma once

#include "importkit/base/Sorrel3Consts.h"
#include "importkit/base/Sorrel3Formats.h"
#include "importkit/base/Sorrel3Types.h"

#include "platform/db/DataSet.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace harlock {

class TCustomIniFile;
class TExportViewSource;
class TpFIBDataSet;

// One value of the current row: the destination column's name and index and the text.
// A binary value carries one byte per UTF-16 unit.
class TSorrelCol {
public:
    QString Name;
    QString Value;
    int ColumnIndex = -1;
    bool Binary = false;
    // An empty Value is empty text, not NULL: its field format makes it so (a null or a
    // constant value of '').
    bool KeepEmpty = false;
};

// The shared row: columns in Map order, then those only field formats give values.
class TSorrelRow {
public:
    TSorrelCol& AddCol(const QString& name);
    // The column created for that Map line; other names are ignored.
    // emptyText: an empty value is empty text the source wrote as such, not NULL.
    void SetValue(const QString& mapName, const QString& value, bool emptyText = false);
    void SetBinaryValue(const QString& mapName, const QByteArray& bytes);
    void ClearValues();
    // By column name, ignoring case; nullptr when none.
    TSorrelCol* FindCol(const QString& name) const;
    TSorrelCol& Items(int index) const { return *FCols[size_t(index)]; }
    int Count() const { return int(FCols.size()); }
    void Clear();

private:
    friend class TSorrel3;
    void IndexMapName(const QString& mapName, int column);
    std::vector<std::unique_ptr<TSorrelCol>> FCols;
    QHash<QString, int> FMapIndex;
    QHash<QString, int> FNameIndex;
};

// A row failed with a message that is formatted as wide text.
class WideException : public Exception {
public:
    using Exception::Exception;
};

// The abstract base of the import components: a reader opens its source, walks its rows
// and fills Row; the base maps, converts, writes, matches keys, counts, commits, logs.
// Execute runs on the caller's thread; Cancel may come from any thread.
class TSorrel3 : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AutoTrimValue READ AutoTrimValue WRITE SetAutoTrimValue)
    Q_PROPERTY(bool ImportEmptyRows READ ImportEmptyRows WRITE SetImportEmptyRows)
    Q_PROPERTY(bool SkipInvisibleColumns READ SkipInvisibleColumns WRITE SetSkipInvisibleColumns)
    Q_PROPERTY(int GridCaptionRow READ GridCaptionRow WRITE SetGridCaptionRow)
    Q_PROPERTY(int GridStartRow READ GridStartRow WRITE SetGridStartRow)
    Q_PROPERTY(TSorrelEnums::TSorrelDestination ImportDestination READ ImportDestination WRITE
                   SetImportDestination)
    Q_PROPERTY(TSorrelEnums::TSorrelMode ImportMode READ ImportMode WRITE SetImportMode)
    Q_PROPERTY(QStringList Map READ Map WRITE SetMap)
    Q_PROPERTY(bool ErrorLog READ ErrorLog WRITE SetErrorLog)
    Q_PROPERTY(QString ErrorLogFileName READ ErrorLogFileName WRITE SetErrorLogFileName)
    Q_PROPERTY(bool RewriteErrorLogFile READ RewriteErrorLogFile WRITE SetRewriteErrorLogFile)
    Q_PROPERTY(bool ShowErrorLog READ ShowErrorLog WRITE SetShowErrorLog)
    Q_PROPERTY(int ImportRecCount READ ImportRecCount WRITE SetImportRecCount)
    Q_PROPERTY(int CommitRecCount READ CommitRecCount WRITE SetCommitRecCount)
    Q_PROPERTY(bool CommitAfterDone READ CommitAfterDone WRITE SetCommitAfterDone)
    Q_PROPERTY(TSorrelEnums::TSorrelAddType AddType READ AddType WRITE SetAddType)
    Q_PROPERTY(QStringList KeyColumns READ KeyColumns WRITE SetKeyColumns)
    Q_PROPERTY(bool AllowDuplicates READ AllowDuplicates WRITE SetAllowDuplicates)

public:
    using TNotifyEvent = std::function<void(TSorrel3&)>;
    using TImportErrorEvent = std::function<void(TSorrel3&, TSorrelStage)>;
    using TImportCancelEvent = std::function<void(TSorrel3&, bool& Continue)>;
    using TImportBeforePostEvent = std::function<void(TSorrel3&, TSorrelRow&, bool& Accept)>;
    using TRowEvent = std::function<void(TSorrel3&, TSorrelRow&)>;
    using TDestinationLocateEvent = std::function<void(
        TSorrel3&, const QStringList& KeyColumns, TSorrelRow&, QString& KeyFields,
        QVariant& KeyValues)>;
    using TImportCheckFieldEvent = std::function<void(TSorrel3&, TField*, const QString&)>;
    using TScriptExecuteError = std::function<void(TSorrel3&, const TScriptErrorMsg&,
                                                   const QString& column, bool& RaiseError,
                                                   QString& ErrorMessage)>;
    using TScriptBeforeExecute =
        std::function<void(TSorrel3&, const QString& field, QString& value)>;

    explicit TSorrel3(QObject* owner = nullptr);
    ~TSorrel3() override;

    // --- settings
    bool AutoTrimValue() const { return FAutoTrimValue; }
    void SetAutoTrimValue(bool v) { FAutoTrimValue = v; }
    // Spreadsheet error values (#DIV/0!, #N/A, Err:502) as NULL instead of their texts.
    bool ErrorsAsNull() const { return FErrorsAsNull; }
    void SetErrorsAsNull(bool v) { FErrorsAsNull = v; }
    bool ImportEmptyRows() const { return FImportEmptyRows; }
    void SetImportEmptyRows(bool v) { FImportEmptyRows = v; }
    bool SkipInvisibleColumns() const { return FSkipInvisibleColumns; }
    void SetSkipInvisibleColumns(bool v) { FSkipInvisibleColumns = v; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ds);
    // The grid's view source; not owned, the caller clears it before the view goes.
    TExportViewSource* DBGrid() const { return FDBGrid; }
    void SetDBGrid(TExportViewSource* grid) { FDBGrid = grid; }
    // Rows are items: column 0 the caption, column n sub-item n-1; headers are captions.
    QAbstractItemModel* ListView() const { return FListView; }
    void SetListView(QAbstractItemModel* model) { FListView = model; }
    QAbstractItemModel* StringGrid() const { return FStringGrid; }
    void SetStringGrid(QAbstractItemModel* model) { FStringGrid = model; }
    int GridCaptionRow() const { return FGridCaptionRow; }
    void SetGridCaptionRow(int v) { FGridCaptionRow = v; }
    int GridStartRow() const { return FGridStartRow; }
    void SetGridStartRow(int v) { FGridStartRow = v; }
    TSorrelDestination ImportDestination() const { return FImportDestination; }
    void SetImportDestination(TSorrelDestination v) { FImportDestination = v; }
    TSorrelMode ImportMode() const { return FImportMode; }
    void SetImportMode(TSorrelMode v) { FImportMode = v; }
    QStringList Map() const { return FMap; }
    void SetMap(const QStringList& map) { FMap = map; }
    TSorrelFormats& Formats() { return FFormats; }
    const TSorrelFormats& Formats() const { return FFormats; }
    void SetFormats(const TSorrelFormats& formats) { FFormats.Assign(formats); }
    TSorrelFieldFormats& FieldFormats() { return FFieldFormats; }
    void SetFieldFormats(const TSorrelFieldFormats& formats) { FFieldFormats.Assign(formats); }
    bool ErrorLog() const { return FErrorLog; }
    void SetErrorLog(bool v) { FErrorLog = v; }
    QString ErrorLogFileName() const { return FErrorLogFileName; }
    void SetErrorLogFileName(const QString& v) { FErrorLogFileName = v; }
    bool RewriteErrorLogFile() const { return FRewriteErrorLogFile; }
    void SetRewriteErrorLogFile(bool v) { FRewriteErrorLogFile = v; }
    bool ShowErrorLog() const { return FShowErrorLog; }
    void SetShowErrorLog(bool v) { FShowErrorLog = v; }
    int ImportRecCount() const { return FImportRecCount; }
    void SetImportRecCount(int v) { FImportRecCount = v; }
    int CommitRecCount() const { return FCommitRecCount; }
    void SetCommitRecCount(int v) { FCommitRecCount = v; }
    bool CommitAfterDone() const { return FCommitAfterDone; }
    void SetCommitAfterDone(bool v) { FCommitAfterDone = v; }
    TSorrelAddType AddType() const { return FAddType; }
    void SetAddType(TSorrelAddType v) { FAddType = v; }
    QStringList KeyColumns() const { return FKeyColumns; }
    void SetKeyColumns(const QStringList& v) { FKeyColumns = v; }
    bool AllowDuplicates() const { return FAllowDuplicates; }
    void SetAllowDuplicates(bool v) { FAllowDuplicates = v; }
    TSorrel3ScriptEngine* ScriptEngine() const { return FScriptEngine; }
    void SetScriptEngine(TSorrel3ScriptEngine* engine) { FScriptEngine = engine; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    int SkipFirstRows() const { return FSkipFirstRows; }
    void SetSkipFirstRows(int v) { FSkipFirstRows = v; }
    int SkipFirstCols() const { return FSkipFirstCols; }
    void SetSkipFirstCols(int v) { FSkipFirstCols = v; }

    // --- events
    TNotifyEvent OnBeforeImport, OnAfterImport, OnImportRecord, OnImportError, OnImportErrorAdv,
        OnNeedCommit, OnGetTotalRecCount;
    TImportErrorEvent OnError;
    TImportCancelEvent OnImportCancel;
    TImportBeforePostEvent OnBeforePost;
    TRowEvent OnAfterPost, OnUserDefinedImport, OnImportRowComplete;
    TDestinationLocateEvent OnDestinationLocate;
    TScriptExecuteError OnScriptExecuteError;
    TScriptBeforeExecute OnBeforeScriptExecute;
    TImportCheckFieldEvent OnImportCheckField;

    // --- configuration: the settings in sections of an INI file (values in the ANSI page);
    // readers add sections of their own.
    virtual void LoadConfiguration(TCustomIniFile& ini);
    virtual void SaveConfiguration(TCustomIniFile& ini);
    // A reader's switch, stored as 1 or 0 under the reader's section.
    struct TIniSwitch {
        const char* Ident;
        bool* Value;
    };
    // A sheet reader's skip count, sheet name and switches under its own section ("SkipRows",
    // "SheetName"); the load keeps the current name and switches where none is stored.
    void SaveSheetChoice(TCustomIniFile& ini, const QByteArray& section, const QString& sheetName,
                         std::initializer_list<TIniSwitch> switches = {});
    void LoadSheetChoice(TCustomIniFile& ini, const QByteArray& section, QString& sheetName,
                         std::initializer_list<TIniSwitch> switches = {});

    // --- run
    // Runs one import; invalid settings raise ESorrelError before anything changes.
    bool Execute();
    // From any thread: the loop stops at the next row unless OnImportCancel goes on.
    void Cancel() { FCanceled.store(true); }
    // The run ends after the current row, without the cancel question (an error ends it).
    void StopAtError() { FStopRequested = true; }
    bool StopRequested() const { return FStopRequested; }
    bool Canceled() const { return FCanceled.load(); }

    // A failure of the current row found outside the component (a writer of SQL in the
    // row-complete event): logged and reported as the row's error; the row counts as failed,
    // not as imported.
    void RowFailed(const QString& message);
    // A failure that belongs to no single row (a block of rows written together): logged
    // and reported as an error; no row is counted.
    void ReportFailure(const QString& message);

    TSorrelRow& Row() { return FRow; }
    // Messages of failed rows, kept while ErrorLog is set.
    const QStringList& Errors() const { return FErrors; }
    // While OnImportError runs: the failed row was counted as imported before (a queued
    // row its block refused when it was written).
    bool FailedRowCounted() const { return FFailedRowCounted; }
    // Every failed row of the run.
    int ErrorRecs() const { return FErrorRecs; }
    // What the last row did.
    enum TRowAction { raNone, raInserted, raEdited, raDeleted };
    TRowAction LastRowAction() const { return FRowAction; }
    int ImportedRecs() const { return FImportedRecs; }
    int LineNumber() const { return FLineNumber; }
    int TotalRecCount() const { return FTotalRecCount; }
    void SetTotalRecCount(int v) { FTotalRecCount = v; }
    QString LastErrorMessage() const { return FLastErrorMessage; }
    bool RowIsEmpty() const { return FRowIsEmpty; }
    void SetRowIsEmpty(bool v) { FRowIsEmpty = v; }
    bool SkipDestinationWrite() const { return FSkipDestinationWrite; }
    void SetSkipDestinationWrite(bool v) { FSkipDestinationWrite = v; }
    // Rows are written one by one, never queued in blocks, so that a row the server
    // refuses is met at its own line (a run that stops at its first error).
    bool RowByRow() const { return FRowByRow; }
    void SetRowByRow(bool v) { FRowByRow = v; }
    // The log file of the last run that wrote one.
    QString ErrorLogPath() const { return FErrorLogPath; }

    int DestinationColumnCount() const;
    QString DestinationColumnName(int index) const;

    // Opens a written log for ShowErrorLog (the program installs the desktop's handler).
    static void SetShowLogHook(std::function<void(const QString& path)> hook);

    // The value of Text for a field of the type, by the formats in force.
    // An empty text is NULL for every type unless keepEmpty.
    QVariant ConvertValue(const QString& text, TFieldType type, bool binary = false,
                          bool keepEmpty = false);

protected:
    // The destination's field of a row column (ColumnIndex); none when unmapped.
    TField* DestinationField(int columnIndex) const;
    // Reader slots, in order.
    virtual void DoUserDefinedImport();
    virtual void DoImportRowComplete();
    virtual void StartImport() = 0;
    virtual bool HasMoreRows() = 0;
    virtual bool SkipRow() = 0;
    virtual void FillImportRow() = 0;
    // 0 go on, 1 row failed, 2 stop.
    virtual int ImportRow() = 0;
    virtual void NextRow() = 0;
    virtual void FinishImport() = 0;
    virtual void FileNameChanged() {}
    virtual bool CheckProperties();
    virtual bool CanImportRow() { return true; }
    virtual void AfterImport();
    virtual void BeforeImport();
    virtual QVariant StrToFloatValue(const QString& text, TFieldType type);
    virtual QVariant StrToIntValue(const QString& text, TFieldType type);
    virtual QVariant StrToDateTimeValue(const QString& text);
    virtual QVariant StrToStringValue(const QString& text, TFieldType type);
    virtual QVariant StrToBlobValue(const QString& text, bool binary);
    // The current date and time (log lines, field functions).
    virtual TDateTime Now() const;

    virtual void DoBeforeImport();
    virtual bool DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoImportRecord();
    virtual void DoImportError(const std::exception& e, TSorrelStage stage);
    virtual void DoError(const QString& message, TSorrelStage stage);
    virtual void DoNeedCommit();
    virtual void DoAfterImport();

    // Readers whose first source rows are passed over count them in the line numbers.
    void SetLineNumber(int v) { FLineNumber = v; }
    // The row step every reader's ImportRow follows, and the finish step of FinishImport.
    int StandardImportRow();
    void StandardFinishImport();

    void ImportRecord();
    void ApplyFieldFormat(TSorrelCol& col);
    // A cell's text as the row takes it: an error value empty under ErrorsAsNull, the text
    // trimmed under AutoTrimValue.
    QString CellValue(QString text) const;
    // After a row's values are set: whether it is empty, and each field's format applied.
    void RowFilled(bool empty);
    void CancelDestinationRecord();
    void DoImportErrorAdv(const QString& text, TSorrelStage stage);
    bool ConfirmCancel();
    QString TimeStampText() const;
    QString LogStampText() const;

private:
    class TKeyIndex;
    // The error text of the current line told in the run's stage (before or after the
    // import when it came there).
    void DoLineError(const QString& text, TSorrelStage stage);

    void ImportRows();
    void PrepareRow();
    void UndoBeforeImport();
    // Gives back what a run took: the formats in force, the row, the indexes, the controls.
    void ReleaseRunState();
    int FindDestinationColumn(const QString& name) const;
    TDataSet* DestinationDataSet() const;
    QAbstractItemModel* DestinationModel() const;
    void OpenErrorLog();
    void WriteLog(const QString& text);
    void CloseErrorLog();

    bool FindKeyMatch();
    bool FindDuplicate();
    bool LocateInDataSet(const QStringList& columns, bool keys);
    bool FindModelRow(const QStringList& columns, bool caseInsensitive, int& found);
    void InsertDestination();
    void EditDestination();
    void DeleteDestination();
    void WriteRowValues();
    void PostDestinationRecord();
    QString SetFieldValue(TField* field, const TSorrelCol& col);
    void IndexBeforeChange();
    void IndexAfterChange();
    // Insert-all into a server table queues the rows and writes them in blocks.
    void BeginBlockInserts();
    void FlushBlockInserts();
    void EndBlockInserts();
    void BlockRowFailed(int lineNumber, const QString& message);
    // Writes the queued rows, then asks for the commit.
    void RequestCommit();

    bool FAutoTrimValue = false;
    bool FErrorsAsNull = false;
    bool FImportEmptyRows = true;
    bool FSkipInvisibleColumns = false;
    QPointer<TDataSet> FDataSet;
    TExportViewSource* FDBGrid = nullptr;
    QPointer<QAbstractItemModel> FListView;
    QPointer<QAbstractItemModel> FStringGrid;
    int FGridCaptionRow = -1;
    int FGridStartRow = -1;
    TSorrelDestination FImportDestination = qidDataSet;
    TSorrelMode FImportMode = qimInsertAll;
    QStringList FMap;
    TSorrelFormats FFormats;
    TSorrelFieldFormats FFieldFormats;
    bool FErrorLog = false;
    QString FErrorLogFileName = QStringLiteral("error.log");
    bool FRewriteErrorLogFile = true;
    bool FShowErrorLog = false;
    int FImportRecCount = 0;
    int FCommitRecCount = 1000;
    bool FCommitAfterDone = false;
    TSorrelAddType FAddType = qatInsert;
    QStringList FKeyColumns;
    bool FAllowDuplicates = true;
    QPointer<TSorrel3ScriptEngine> FScriptEngine;
    QString FFileName;
    int FSkipFirstRows = 0;
    int FSkipFirstCols = 0;

    TSorrelRow FRow;
    QStringList FErrors;
    int FErrorRecs = 0;
    int FImportedRecs = 0;
    int FLineNumber = 0;
    int FTotalRecCount = 0;
    std::atomic<bool> FCanceled{false};
    bool FStopRequested = false;
    QString FLastErrorMessage;
    bool FRowIsEmpty = false;
    bool FSkipDestinationWrite = false;
    bool FRowByRow = false;

    TRowAction FRowAction = raNone;
    TRowAction FPrevRowAction = raNone;
    int FGridWriteRow = -1;
    int FGridFoundRow = -1;
    int FGridInsertedRow = -1;
    int FFoundItem = -1;
    QStringList FNonKeyColumns;
    TSorrelGenerators FGenerators;
    std::unique_ptr<QFile> FLogFile;
    QString FErrorLogPath;
    bool FRowFailed = false;
    bool FFailedRowCounted = false;
    bool FInBeforeImport = false;
    bool FInAfterImport = false;
    bool FControlsDisabled = false;
    bool FFormatsApplied = false;
    TDateTime FRunNow = 0;
    std::unique_ptr<TKeyIndex> FKeyIndex;
    std::unique_ptr<TKeyIndex> FDuplicateIndex;
    QPointer<TpFIBDataSet> FBlockDataSet;
    // The destination whose empty-text-to-NULL option the run cleared, to set it again.
    QPointer<TpFIBDataSet> FEmptyStrToNullDataSet;
    // The destination that names the mapped columns in its INSERTs for the run.
    QPointer<TpFIBDataSet> FInsertFieldsDataSet;
};

} // namespace harlock
