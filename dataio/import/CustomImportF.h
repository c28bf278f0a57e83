#pragma once

// The import worker: runs one import on its own copy of the wizard's engine and on its own
// attachment to the destination database, reports to the import progress frame with queued
// messages, commits as the run's commit option says and stops at once on Stop.

#include "dataio/import/ImportAccessSourcePage.h"
#include "dataio/import/ImportAdvancedPage.h"
#include "dataio/import/ImportCSVPage.h"
#include "dataio/import/ImportDataFormatsPage.h"
#include "dataio/import/ImportEngine.h"
#include "dataio/import/ImportFormatsPage.h"
#include "dataio/import/ImportMapListPage.h"
#include "dataio/import/ImportOptionsPage.h"
#include "dataio/import/ImportTXTPage.h"
#include "dataio/import/ImportXLSPage.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/xls/XlsMaps.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTabWidget;

namespace harlock {

namespace sorrel {
class TBaseDocumentFile;
}

class TcxTreeList;
class TcxTreeListNode;
class TDataSet;
class TEditFrame;
class TExtraDualList;
class TfrTripleList;
class TImportProgressFrame;
class TSorrel3TXTViewer;
struct TImportThreadLink;

// The pages of the import wizard by their fixed index.
enum TImportPage : int {
    ipBegin,
    ipMDBSource,
    ipXLSOptions,
    ipMDBOptions,
    ipDBFOptions,
    ipXMLOptions,
    ipTXTOptions,
    ipCSVOptions,
    ipHTMLOptions,
    ipXMLDocOptions,
    ipXlsxOptions,
    ipDocxOptions,
    ipODSOptions,
    ipODTOptions,
    ipFormats,
    ipDataFormats,
    ipImportAdvanced,
    ipOptions,
    ipFinish,
};
constexpr int kImportPageCount = ipFinish + 1;
// The mapping page of a type (Access: its options page).
TImportPage ImportOptionPage(TImportType type);

// At most maxRecords records of a delimited text, read by the reader's record rule
// (SorrelReadRecord), each split into its values. stop, when given, ends the reading early.
QList<QStringList> ReadDelimitedRecords(const TSorrelNextLine& nextLine, QChar delimiter,
                                        QChar quote, int maxRecords,
                                        const std::atomic<bool>* stop = nullptr);
// The same over lines without their line ends (a record over lines joins them with LF).
QList<QStringList> ReadDelimitedRecords(const std::function<bool(QString& line)>& nextLine,
                                        QChar delimiter, QChar quote, int maxRecords,
                                        const std::atomic<bool>* stop = nullptr);

// Cells shown read-only in a preview grid, read from their store when shown.
class TImportCellsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TImportCellsModel(int rows, int cols, std::function<QString(int row, int col)> cell,
                      QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int FRows;
    int FCols;
    std::function<QString(int, int)> FCell;
};

class TfmCustomImport;

// A mapping page whose source shows as grids on tabs: the sheets of an XLSX or ODS
// workbook or the tables of an ODT text (by name; columns in letters), the tables of a
// DOCX document (by number) or the chosen table of an HTML page (one grid, tabs hidden).
// Each field takes one source column; the engine's sheet or table follows the active tab.
class TImportTabsPage : public QWidget, public IImportMapPage {
    Q_OBJECT
public:
    struct TKind {
        TImportType Type;
        const char* Prefix; // of the controls' names ("Xlsx" gives tlXlsxFields)
        bool Letters;       // columns in letters, else by number
        bool TextSkip;      // the skip count typed as text
        int Tag;            // of the grids
        QString TImportEngine::*SheetName = nullptr; // tabs by name
        int TImportEngine::*TableNumber = nullptr;   // tabs by number
        int TImportEngine::*SkipLines = nullptr;
        uint8_t TImportEngine::*Selecting = nullptr;
        const char* SkipCaption = "Skip";
        // Row 0 of the grid holds the source's own column titles.
        bool CaptionRow = false;
        // The column Auto Fill gives the first field.
        int AutoFillFrom = 1;
    };
    // The most rows and columns the sheet previews show.
    static constexpr int kSheetPreviewLimit = 256;
    // The most rows the table previews show.
    static constexpr int kTablePreviewRows = 30;

    // pageName: the page's object name.
    TImportTabsPage(TfmCustomImport* wizard, const char* pageName, const TKind& kind,
                    QWidget* parent = nullptr);
    // The grids go before the store they read.
    ~TImportTabsPage() override;

    const TKind& Kind() const { return FKind; }
    // Frees the tabs and then the store their cells are read from.
    void ClearTabs();
    // The store the tabs read from, kept until the tabs go.
    void SetSource(std::shared_ptr<const void> source) { FSource = std::move(source); }
    // One tab; number: the table's 1-based number (tabs by number).
    void AddTab(const QString& caption, int number, int rows, int cols,
                std::function<QString(int row, int col)> cell);
    // After the tabs are built: the engine's sheet or table is the first one's, and that
    // tab is active.
    void TabsBuilt();
    int TabCount() const;
    QTableView* Grid(int tab) const;
    QTableView* ActiveGrid() const;
    QStringList TabCaptions() const;

    void FillFields(const QStringList& fields) override;
    // The column a field takes: letters or a decimal number; empty when none.
    QString FieldColumn(int index) const;
    bool FieldMapped(const TcxTreeListNode* node) const;
    bool HasMappedField() const override;
    void BuildMap(QStringList& map) const override;
    // A map line's value put on its field (false when no field has the name).
    bool ApplyMapLine(const QString& name, const QString& value) override;
    // After the map is put on the fields: the editor shows the focused field.
    void MapApplied() override;
    void ShowSkip();

    void AutoFill();
    void ClearField();
    void ClearAll();
    // The grid's whole column (0-based) selected; outside the columns: no selection.
    void SelectColumn(int column);
    // A click (or a move) onto a cell of the active grid.
    void CellChosen(const QModelIndex& index);

    TcxTreeList* Fields = nullptr;
    QTabWidget* Tabs = nullptr;
    QLineEdit* ColLetters = nullptr;
    QSpinBox* ColNumber = nullptr;
    QSpinBox* Skip = nullptr;
    QLineEdit* SkipText = nullptr;
    QPushButton* buAutoFill = nullptr;
    QPushButton* buClear = nullptr;
    QPushButton* buClearAll = nullptr;
    // Controls a page adds beside the skip editor.
    QHBoxLayout* Options = nullptr;

private:
    QString EditorColumn() const;
    void SetEditorColumn(const QString& column);
    void StoreColumn(TcxTreeListNode* node, const QString& column);
    void ColumnEdited();
    void FieldFocused(TcxTreeListNode* previous, TcxTreeListNode* focused);
    void TabChanged();
    // The editor's column selected on the active grid.
    void ReapplyEditor();
    // After columns were taken from fields: the editor shows none.
    void ColumnsCleared();
    int SkipCount() const;

    TfmCustomImport* FWizard;
    TKind FKind;
    std::shared_ptr<const void> FSource;
    QPointer<QTabWidget> FTabs;
    bool FSelecting = false;
    bool FBuilding = false;
};

// What the worker needs of the wizard that starts it. Every call comes on the main thread
// while the wizard is alive (it calls the thread's WizardGone when it goes).
class IImportThreadOwner {
public:
    virtual ~IImportThreadOwner() = default;
    // The engine whose settings the run copies.
    virtual TImportEngine* GetImportEngine() = 0;
    // A new engine of the wizard's flavour.
    virtual std::unique_ptr<TImportEngine> CreateImportEngine() = 0;
    // The database the import writes to.
    virtual TMetaDatabase* GetImportDatabase() = 0;
    // Puts the mapping shown in the wizard into the engine's Map.
    virtual void BuildEngineMap(TImportEngine& engine) = 0;
    // The encoding chosen for a text source of the type (TXT or CSV).
    virtual TSlCharsetType GetCharsetIndex(TImportType type) = 0;
    // The run failed: the wizard stays open afterwards.
    virtual void SetRunFailed() = 0;
    // "Commit transaction?": true for Yes.
    virtual bool AskCommitTransaction() = 0;
};

class TImportDataThread : public TWizardThread {
    Q_OBJECT
public:
    // Made on the main thread: copies the wizard's engine with its current mapping and
    // the wizard's database (its login lent in memory). Nothing reaches the server here.
    TImportDataThread(IImportThreadOwner* owner, TImportProgressFrame* frame,
                      TfmThreadedWizard* wizard = nullptr);
    ~TImportDataThread() override;

    // Stops the run from the main thread: the import stops at its next row, and the
    // statement running on the worker's attachment is cancelled.
    void CancelRun();
    TImportEngine* Engine() const { return FEngine.get(); }
    TDataSet* Destination() const { return FDestination.get(); }
    // Whether a statement of the run was cancelled on the server.
    bool StatementCancelled() const { return FStatementCancelled.load(); }
    // The least time between two reports of processed rows and written records.
    static constexpr int ReportIntervalMs = 50;

protected:
    void run() override;

    virtual void DoBeforeImport(TSorrel3* component);
    virtual void DoAfterImport(TSorrel3* component);
    virtual void DoImportRecord(const TImportRecord& record);
    virtual void DoImportError(TSorrel3& component);
    virtual void DoImportCancel(TSorrel3& component, bool& goOn);
    virtual void DoAfterPost(TSorrel3& component, TSorrelRow& row);
    virtual void DoImportErrorAdv(TSorrel3& component);
    virtual void DoNeedCommit(TSorrel3& component);
    // block: a commit during the run, else the final one. Both run on the worker.
    virtual void CommitWork(bool block) = 0;
    virtual void RollbackWork() = 0;
    // Makes FDestination on the worker's database (on the worker; what it needs of the
    // wizard is taken in the constructor).
    virtual void CreateDestination() = 0;
    virtual void OpenDestination(TDataSet* dataSet);
    // Before the worker connects.
    virtual void AfterCreate() {}

    TMetaDatabase* Database() const { return DatabaseCopy.get(); }
    std::unique_ptr<TDataSet> FDestination;

private:
    void Post(int32_t code, intptr_t value = 0, const QString& text = {});
    // Sends the summed processed-row and record reports (due: only after the interval).
    void FlushReports(bool dueOnly);
    void StopIfTerminated();
    void ReportFailure(const QString& message);
    // True once the worker's attachment was lost (the network failed, the attachment was
    // dropped): the first time the loss is logged, naming the database, and the run
    // stops; the failures it causes afterwards are not logged one by one.
    bool ConnectionLost(const std::exception* error = nullptr);
    bool AskCommit();
    void Connect();

    IImportThreadOwner* FOwner;
    QPointer<TImportProgressFrame> FFrame;
    std::unique_ptr<TImportEngine> FEngine;
    std::array<int64_t, 4> FPendingRecords{};
    int64_t FPendingProcessed = 0;
    QElapsedTimer FSinceReport;
    bool FStarted = false;
    bool FCancelSent = false;
    bool FConnectionLost = false;
    std::atomic<bool> FStatementCancelled{false};
    std::atomic<TSorrel3*> FComponent{nullptr};
    std::shared_ptr<TImportThreadLink> FLink;
};

// The data import wizard's base: owns the engine the pages edit and templates store, the
// pages in their fixed order (the first page's controls come from the flavour), the moves
// between them, the mapping of the text, CSV and DBF sources, the format pages, the key
// columns and commit options, the run page with the import progress frame, and answers
// the worker's questions.
class TfmCustomImport : public TfmThreadedWizard, public IImportThreadOwner {
    Q_OBJECT
public:
    static constexpr int kImageIndex = 78;
    // The source column of a CSV field row (0: none).
    static constexpr int ColumnRole = TImportCSVPage::ColumnRole;
    // The most records the CSV preview reads.
    static constexpr int kCSVPreviewRecords = 21;

    explicit TfmCustomImport(QWidget* parent = nullptr);
    ~TfmCustomImport() override;

    TImportEngine* Engine() const { return FEngine.get(); }

    // The worker's questions.
    TImportEngine* GetImportEngine() override { return FEngine.get(); }
    std::unique_ptr<TImportEngine> CreateImportEngine() override
    {
        return std::make_unique<TImportEngine>();
    }
    TMetaDatabase* GetImportDatabase() override { return GetDatabase(); }
    void BuildEngineMap(TImportEngine& engine) override;
    TSlCharsetType GetCharsetIndex(TImportType type) override;
    void SetRunFailed() override { RunFailed = true; }
    bool AskCommitTransaction() override;

    virtual TImportDataThread* CreateImportThread() = 0;
    TWizardThread* CreateThread() override;
    void ProcessFinished() override;
    void BeforeStop() override;
    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    // The engine's template in fileName (root section "Import"); false when it failed.
    bool StoreTemplate(const QString& fileName);
    bool RestoreTemplate(const QString& fileName);
    QString GetStorageSection() const override { return QStringLiteral("DataImport"); }
    int GetImageIndex() const override { return kImageIndex; }
    QString GetWindowText() const override;
    bool UsesRunOnNextButton() const override { return false; }
    // Templates load on the first page and are saved from the run page.
    void UpdateButtons() override;

    // Records the page the wizard moves to; the flavour loads the source on a forward move.
    virtual void SetCurrentPage(int index);
    // The engine's settings shown on the pages (Loading set meanwhile).
    virtual void EngineToControls();
    // Reads the source into its mapping page (only while SourceChanged); raises on a missing
    // file, aborts silently on a wrong format or Cancel.
    void LoadSource();
    void FillFieldLists();
    // The mapping of the type's page, one "field=value" line per mapped field.
    void BuildMap(TImportType type, QStringList& map) const;
    // The engine's Map put on the current type's page; Map is emptied.
    void ApplyMapToControls();
    void FillKeyColumns();
    bool CheckKeyColumns();
    // Exactly the option page(s) of the type visible.
    void ShowOptionPages(TImportType type);
    // The indexes of the visible pages, in order.
    QList<int> VisiblePages() const;
    // Whether the focused field of the current mapping page (or any) has a column.
    bool HasMappedField(TImportType type) const;

    // The CSV page's preview read again (automatic: in the charset the file's signature
    // names, when it names one).
    void LoadCSVPreview(bool automatic);
    // The TXT page's viewer read again in the chosen charset.
    void TXTCharsetChanged();
    // The sheet and table pages (XLSX, DOCX, ODS, ODT; HTML with one grid) and their
    // grids' tags.
    static constexpr int kODSGridTag = 1010;
    static constexpr int kODTGridTag = 1020;
    static constexpr int kXlsxGridTag = 1030;
    static constexpr int kDocxGridTag = 1040;
    TImportTabsPage* TabsPage(TImportType type) const;
    // The mapping page of the type (the Access source's: its fields page).
    IImportMapPage* MapPage(TImportType type) const;
    // The three map lists of the DBF, XML data packet and Access pages.
    TfrTripleList* MapLists(TImportType type) const;
    // The HTML page's grid shows the chosen table.
    void ShowHTMLTable();
    // The XML document's nodes that the XPath selects, read again into the grid (Fill Grid).
    void FillXMLDocGrid();
    // The most rows the XML document preview shows.
    static constexpr int kXMLDocPreviewRows = 30;
    // Access source page: the file's tables listed, the engine's table, SQL and source
    // type shown.
    void LoadAccessTables();
    // Runs a reader's work while the "Loading..." window shows (RunServerWork unless set);
    // false when the user cancelled.
    std::function<bool(const std::function<void()>& work, const std::function<void()>& cancel)> LoadingRunner;

    TImportProgressFrame* ImportProgressFrame = nullptr;

    bool SourceChanged = true;
    bool FieldsChanged = true;
    bool Loading = false;
    bool WrongFormat = false;
    // Why the reader refused the source, in its own words; shown in place of "Wrong file
    // format" when known.
    QString WrongFormatReason;
    void NoteWrongFormat(const std::exception& error);
    int CurrentPage = 0;

    // Pages by index (tsBegin and tsFinish are the base's).
    QWidget* tsMDBSource = nullptr;
    QWidget* tsXLSOptions = nullptr;
    QWidget* tsMDBOptions = nullptr;
    QWidget* tsDBFOptions = nullptr;
    QWidget* tsXMLOptions = nullptr;
    QWidget* tsTXTOptions = nullptr;
    QWidget* tsCSVOptions = nullptr;
    QWidget* tsHTMLOptions = nullptr;
    QWidget* tsXMLDocOptions = nullptr;
    QWidget* tsXlsxOptions = nullptr;
    QWidget* tsDocxOptions = nullptr;
    QWidget* tsODSOptions = nullptr;
    QWidget* tsODTOptions = nullptr;
    QWidget* tsFormats = nullptr;
    QWidget* tsDataFormats = nullptr;
    QWidget* tsImportAdvanced = nullptr;
    QWidget* tsOptions = nullptr;

    TImportXLSPage* XLSPage = nullptr;
    // DBF.
    TImportDBFPage* DBFPage = nullptr;
    // ErrorValuesAsNull on the XLS, XLSX and ODS pages (one setting of the engine).
    QCheckBox* chXlsxErrorsAsNull = nullptr;
    QCheckBox* chODSErrorsAsNull = nullptr;
    QCheckBox* NewErrorsAsNullBox(QWidget* page, const char* name);
    TImportTXTPage* TXTPage = nullptr;
    TImportCSVPage* CSVPage = nullptr;
    // HTML, XLSX, DOCX, ODS, ODT.
    TImportTabsPage* HTMLPage = nullptr;
    TImportTabsPage* XlsxPage = nullptr;
    TImportTabsPage* DocxPage = nullptr;
    TImportTabsPage* ODSPage = nullptr;
    TImportTabsPage* ODTPage = nullptr;
    QComboBox* cbHTMLTable = nullptr;
    // XML document.
    TImportTabsPage* XMLDocPage = nullptr;
    QLineEdit* edXMLDocXPath = nullptr;
    QComboBox* cbXMLDocDataLocation = nullptr;
    QPushButton* buXMLDocFillGrid = nullptr;
    // XML data packet and Access fields.
    TImportMapListPage* XMLPage = nullptr;
    TImportMapListPage* MDBMapPage = nullptr;
    // Access source.
    TImportAccessSourcePage* AccessSourcePage = nullptr;
    TImportFormatsPage* FormatsPage = nullptr;
    TImportDataFormatsPage* DataFormatsPage = nullptr;
    TImportAdvancedPage* AdvancedPage = nullptr;
    TImportOptionsPage* OptionsPage = nullptr;

protected:
    // The flavour's engine class replaces the base's engine (from its constructor).
    void UseEngine(std::unique_ptr<TImportEngine> engine);
    void aNextExecute() override;
    void aBackExecute() override;
    void PageChanged() override;
    // Runs a source reader in a worker over the "Loading..." window; false on Cancel.
    bool RunLoading(const std::function<void(const std::atomic<bool>& stop)>& work);
    // Reads the source in RunLoading: false when the reader failed (its words kept for the
    // wrong format message); a cancelled load raises EAbort.
    bool ReadSource(const std::function<void(const std::atomic<bool>& stop)>& read);
    // The source's field names on a map lists page; none is a wrong format.
    void ShowSourceFields(TImportMapListPage* page, const QStringList& names);
    // The source's field names read in the loading worker onto the page; a reader that
    // fails gives none (a wrong format).
    void ReadSourceFields(TImportMapListPage* page,
                          const std::function<void(QStringList* names)>& read);
    // RunLoading of work whose failure is raised again here; a cancelled load raises EAbort.
    void RunLoadingOrRaise(const std::function<void()>& work);
    // The names read in the loading worker; the reader's own message is raised, Cancel aborts.
    QStringList LoadNames(const std::function<void(QStringList* names)>& read);

private:
    void CreatePages();
    // The page classes bound to the current engine.
    void BindPages();
    // The XLS page wired to the wizard: its bold fields and actions follow the wizard's
    // page, its range edits apply a pending map, its "Error values as NULL" is shared.
    void CreateXLSPage();
    void LoadXLSPreview();
    // The box keeps the engine's ErrorValuesAsNull and the other pages' boxes in step.
    void ShareErrorsAsNull(QCheckBox* box);
    void CreateDocumentPages();
    void CreateXMLPages();
    void CreateAccessPages();
    void LoadXMLDocPreview();
    // The Access source's choice changed: fields and map are read again on leaving.
    void AccessSourceEdited();
    void LoadHTMLPreview();
    void LoadXlsxPreview();
    void LoadODSPreview();
    void LoadODTPreview();
    // The engine's file read into the document in the loading worker; false when it failed.
    bool ReadDocument(sorrel::TBaseDocumentFile& file);
    void LoadDocxPreview();
    void CreateCSVPage();

    std::unique_ptr<TImportEngine> FEngine;
    bool FSelecting = false;
};

} // namespace harlock
