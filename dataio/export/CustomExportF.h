#pragma once

// The export wizard: owns the engine that mirrors its controls, offers the pages common to
// every format (value formats, header and footer, the option page of the format, record
// range and result options, the run page) and runs the export in a worker thread on a copy
// of the engine. The data-export wizards derive from it: they fill the first page, add the
// field page and supply the source.

#include "dataio/export/ExportEngine.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QFrame;
class QTabWidget;
class QToolButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace harlock {

class TBaseDataExportOptions;
class TDataSet;
class TExportProgressFrame;
class TcxButtonEdit;
class TcxComboBox;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListNode;
class TExportASCIIPage;
class TExportDocxPage;
class TExportHTMLPage;
class TExportMDBPage;
class TExportODSPage;
class TExportODTPage;
class TExportPDFPage;
class TExportRTFPage;
class TExportSQLPage;
class TExportStylePage;
class TExportXMLPage;
class TExportXlsxPage;
class TfmCustomExport;
class TIFDatabase;
class TProgressBalancer;

class TExportDataThread : public TWizardThread {
    Q_OBJECT
public:
    // Made on the main thread: copies the wizard's engine and, for a source of its own,
    // the wizard's database (its login lent in memory).
    TExportDataThread(TfmCustomExport* wizard, TExportProgressFrame* frame);
    ~TExportDataThread() override;

    // Stops the run from the main thread: cancels the statement running on the worker's
    // own attachment and asks the component to stop at its next record.
    void CancelRun();
    TExportEngine* Engine() const { return FEngine.get(); }
    bool OwnSource() const { return !FSourceCopy; }

protected:
    void run() override;
    // Opens the worker's own source.
    virtual void OpenSource(TDataSet* dataSet, int value);

private:
    void Post(int32_t code, intptr_t value = 0, const QString& text = {});
    void ExportedRecord(THalvane4* sender, int recNo);
    void RunOwnSource();

    QPointer<TExportProgressFrame> FFrame;
    std::unique_ptr<TExportEngine> FEngine;
    std::unique_ptr<TProgressBalancer> FBalancer;
    std::unique_ptr<TDataSet> FSourceCopy; // a copy of the wizard's rows
    std::unique_ptr<TDataSet> FOwnSource;  // the query on the worker's own connection
    QString FSQL;
    int FOpenSourceValue = 0;
    std::atomic<TIFDatabase*> FOwnDatabase{nullptr};
    bool FStopPosted = false;
};

// The short reason of a failed export for its status line: "connection lost" when the
// server went away, else the first line of the message.
QString ExportFailureReason(const std::exception& error, const QString& message);

class TfmCustomExport : public TfmThreadedWizard {
    Q_OBJECT
public:
    explicit TfmCustomExport(QWidget* parent = nullptr);
    ~TfmCustomExport() override;

    TExportEngine* GetEngine() const { return FEngine.get(); }

    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    // The template of the engine in fileName; false when it could not be written.
    bool StoreTemplate(const QString& fileName);
    // True when the template was read (the controls then show it).
    bool RestoreTemplate(const QString& fileName);

    // ExportType := index below 13, else index + 1 (the format choice has no SQL entry).
    virtual void SetExportTypeIndex(int index);
    virtual void UpdateExportTypePages();
    virtual void LoadControlsFromEngine(bool formatsFromEngine);
    // The SQL text of a source that the worker opens on its own connection.
    virtual void GetSourceSQL(QString& sql) = 0;
    // A data set over the SQL on the worker's database.
    virtual TDataSet* GetSourceQuery(TIFDatabase* database, const QString& sql);
    virtual TExportDataThread* CreateExportThread();
    TWizardThread* CreateThread() override;
    void BeforeStop() override;
    int GetImageIndex() const override { return 51; }
    QString GetWindowText() const override;
    bool UsesRunOnNextButton() const override { return false; }

    // Sets the enabled state of the control and of every control below it.
    int PageIndexOf(QWidget* page) const;

    // The source belongs to the wizard (the worker gets a copy of its rows) instead of a
    // query the worker opens on its own connection.
    bool SourceBelongsToWizard = false;
    int OpenSourceValue = 0;
    // The program's default value formats; none leaves the engine's.
    TBaseDataExportOptions* DataExportSettings = nullptr;

    // Core pages.
    QWidget* tsFormats = nullptr;
    QWidget* tsHeaderFooter = nullptr;
    QWidget* tsExportTypeOptions = nullptr;
    QWidget* tsOptions = nullptr;
    QLineEdit* edIntegerFormat = nullptr;
    QLineEdit* edFloatFormat = nullptr;
    QLineEdit* edDateFormat = nullptr;
    QLineEdit* edTimeFormat = nullptr;
    QLineEdit* edDateTimeFormat = nullptr;
    QLineEdit* edCurrencyFormat = nullptr;
    QLabel* laBoolTrue = nullptr;
    QLineEdit* edBooleanTrue = nullptr;
    QLabel* laBoolFalse = nullptr;
    QLineEdit* edBooleanFalse = nullptr;
    QLineEdit* edNullString = nullptr;
    QLineEdit* edDecimalSeparator = nullptr;
    QLineEdit* edThousandSeparator = nullptr;
    QLineEdit* edDateSeparator = nullptr;
    QLineEdit* edTimeSeparator = nullptr;
    QPlainTextEdit* memHeader = nullptr;
    QPlainTextEdit* memFooter = nullptr;
    QStackedWidget* pcExportTypeOptions = nullptr;
    QWidget* tsXLS = nullptr;
    QWidget* tsMDB = nullptr;
    QWidget* tsRTF = nullptr;
    QWidget* tsHTML = nullptr;
    QWidget* tsPDF = nullptr;
    QWidget* tsASCII = nullptr;
    QWidget* tsXML = nullptr;
    QWidget* tsSQL = nullptr;
    QWidget* tsXlsx = nullptr;
    QWidget* tsDocx = nullptr;
    QWidget* tsODS = nullptr;
    QWidget* tsODT = nullptr;
    QCheckBox* chExportEmpty = nullptr;
    QRadioButton* raExportAll = nullptr;
    QRadioButton* raExportOnly = nullptr;
    QSpinBox* edExportRecCount = nullptr;
    QLabel* laExportRecCount = nullptr;
    QSpinBox* edSkipRecCount = nullptr;
    QCheckBox* chShowFile = nullptr;
    QCheckBox* chPrintFile = nullptr;
    TExportProgressFrame* ExportProgressFrame = nullptr;

    // Text, CSV, XML, SQL and Access pages.
    TExportASCIIPage* ASCIIPage = nullptr;
    TExportXMLPage* XMLPage = nullptr;
    TExportSQLPage* SQLPage = nullptr;
    TExportMDBPage* MDBPage = nullptr;

    TExportPDFPage* PDFPage = nullptr;

    TExportHTMLPage* HTMLPage = nullptr;

    // XLS page: the data format tab with the field, option and strip lists and the format
    // editors, the extensions tab and the advanced tab.
    enum TXLSBorderSide { xbsTop, xbsBottom, xbsLeft, xbsRight };
    QTabWidget* pcXLS = nullptr;
    QWidget* tsXLSDataFormat = nullptr;
    QWidget* tshXLSExtensions = nullptr;
    QWidget* tsXLSAdvanced = nullptr;
    QTabWidget* pcXLSFormats = nullptr;
    QWidget* tshXLSFields = nullptr;
    QWidget* tshXLSOptions = nullptr;
    QWidget* tshXLSStyles = nullptr;
    TcxTreeList* lstXLSFields = nullptr;
    TcxTreeList* lstXLSOptions = nullptr;
    TcxTreeList* lstXLSStyles = nullptr;
    TcxRadioGroup* rgXLSStripStyle = nullptr;
    QToolButton* tbtAddXLSStyle = nullptr;
    QToolButton* tbtDelXLSStyle = nullptr;
    QToolButton* tbtUpXLSStyle = nullptr;
    QToolButton* tbtDownXLSStyle = nullptr;
    QToolButton* tbtLoadXLSStyle = nullptr;
    QToolButton* tbtSaveXLSStyle = nullptr;
    QWidget* paXLSFormats = nullptr;
    QTabWidget* pcXLSDataFormat = nullptr;
    QWidget* tsXLSFont = nullptr;
    QWidget* tsXLSBorders = nullptr;
    QWidget* tsXLSFill = nullptr;
    QWidget* tsXLSAggregate = nullptr;
    QWidget* paXLS_Paint_box = nullptr;
    QWidget* pbXLSCell = nullptr;
    QPushButton* sbuXLSResetItem = nullptr;
    QPushButton* sbuXLSResetAll = nullptr;
    QComboBox* cbXLSFont = nullptr;
    QComboBox* cbXLSFontSize = nullptr;
    QPushButton* sbuFontColor = nullptr;
    QWidget* pbFontColor = nullptr;
    QToolButton* sbuFontBold = nullptr;
    QToolButton* sbuFontItalic = nullptr;
    QToolButton* sbuFontStrikeOut = nullptr;
    QToolButton* sbuUnderlineSingle = nullptr;
    QToolButton* sbuUnderlineSingleAccounting = nullptr;
    QToolButton* sbuUnderlineDouble = nullptr;
    QToolButton* sbuUnderlineDoubleAccounting = nullptr;
    QToolButton* sbuHorizontalLeft = nullptr;
    QToolButton* sbuHorizontalCenter = nullptr;
    QToolButton* sbuHorizontalRight = nullptr;
    QToolButton* sbuHorizontalFill = nullptr;
    QToolButton* sbuVerticalTop = nullptr;
    QToolButton* sbuVerticalCenter = nullptr;
    QToolButton* sbuVerticalBottom = nullptr;
    // By TXLSBorderSide: sbuBorderTop, cbBorderTop, sbuBorderTopColor, pbBorderTop ...
    std::array<QToolButton*, 4> sbuBorder{};
    std::array<TcxComboBox*, 4> cbBorder{};
    std::array<QPushButton*, 4> sbuBorderColor{};
    std::array<QWidget*, 4> pbBorder{};
    QPushButton* sbuFillBackground = nullptr;
    QWidget* pbFillBackground = nullptr;
    QPushButton* sbuFillForeground = nullptr;
    QWidget* pbFillForeground = nullptr;
    TcxComboBox* cbPattern = nullptr;
    TcxRadioGroup* rgXLSFunction = nullptr;
    QLineEdit* edXLSPageHeader = nullptr;
    QLineEdit* edXLSPageFooter = nullptr;
    QLineEdit* edXLSSheetTitle = nullptr;
    TcxButtonEdit* edXLSPageBackground = nullptr;
    QCheckBox* chXLSAutoCalcColWidth = nullptr;

    // Extensions: the tree of what the sheet gets besides the data, and the item's editor.
    // The kind of a tree item is its image index.
    static constexpr int kXLSHyperlinkKind = 3;
    static constexpr int kXLSNoteKind = 4;
    static constexpr int kXLSChartKind = 5;
    static constexpr int kXLSSeriesKind = 6;
    static constexpr int kXLSCellKind = 7;
    static constexpr int kXLSMergedCellsKind = 8;
    QToolButton* tbtAddXLSExtension = nullptr;
    QToolButton* tbtDelXLSExtension = nullptr;
    TcxTreeList* tlXLSExtensions = nullptr;
    QStackedWidget* pcXLSExtensions = nullptr;
    QWidget* tshXLSMergedCells = nullptr;
    QLineEdit* edXLSMergedCellsFirstCol = nullptr;
    QLineEdit* edXLSMergedCellsFirstRow = nullptr;
    QLineEdit* edXLSMergedCellsLastCol = nullptr;
    QLineEdit* edXLSMergedCellsLastRow = nullptr;
    // Hyperlinks.
    QWidget* tshXLSHyperlinks = nullptr;
    QLineEdit* edXLSHyperlinkRow = nullptr;
    QLineEdit* edXLSHyperlinkCol = nullptr;
    TcxRadioGroup* rgXLSHyperlinkStyle = nullptr;
    QLineEdit* edXLSHyperlinkTitle = nullptr;
    TcxButtonEdit* edXLSHyperlinkTarget = nullptr;
    QLineEdit* edXLSHyperlinkScreenTip = nullptr;
    // Notes: base, font and fill tabs.
    QWidget* tshXLSNotes = nullptr;
    QTabWidget* pcXLSNotes = nullptr;
    QWidget* tshXLSNoteBase = nullptr;
    QWidget* tshXLSNoteFont = nullptr;
    QWidget* tshXLSNoteFill = nullptr;
    QLineEdit* edXLSNoteRow = nullptr;
    QLineEdit* edXLSNoteCol = nullptr;
    QPlainTextEdit* mmXLSNoteLines = nullptr;
    QComboBox* cbXLSNoteFont = nullptr;
    QComboBox* cbXLSNoteFontSize = nullptr;
    QPushButton* btnXLSNoteFontColor = nullptr;
    QWidget* pbXLSNoteFontColor = nullptr;
    QToolButton* btnXLSNoteFontBold = nullptr;
    QToolButton* btnXLSNoteFontItalic = nullptr;
    QToolButton* btnXLSNoteFontStrikeOut = nullptr;
    QToolButton* btnXLSNoteUnderlineSingle = nullptr;
    QToolButton* btnXLSNoteUnderlineSingleAccounting = nullptr;
    QToolButton* btnXLSNoteUnderlineDouble = nullptr;
    QToolButton* btnXLSNoteUnderlineDoubleAccounting = nullptr;
    QToolButton* btnXLSNoteHorizontalLeft = nullptr;
    QToolButton* btnXLSNoteHorizontalCenter = nullptr;
    QToolButton* btnXLSNoteHorizontalRight = nullptr;
    QToolButton* btnXLSNoteHorizontalFill = nullptr;
    QToolButton* btnXLSNoteVerticalTop = nullptr;
    QToolButton* btnXLSNoteVerticalCenter = nullptr;
    QToolButton* btnXLSNoteVerticalBottom = nullptr;
    TcxRadioGroup* rgXLSNoteOrientation = nullptr;
    QPushButton* btnXLSNoteBackgroundColor = nullptr;
    QWidget* pbXLSNoteBackgroundColor = nullptr;
    QPushButton* btnXLSNoteForegroundColor = nullptr;
    QWidget* pbXLSNoteForegroundColor = nullptr;
    QLabel* laXLSNoteTransparency = nullptr;
    QSlider* trXLSNoteTransparency = nullptr;
    QRadioButton* rbXLSNoteFillSolid = nullptr;
    QRadioButton* rbXLSNoteFillGradient = nullptr;
    // By TxlsNoteGradient: Horizontal, Vertical, DiagonalUp, DiagonalDown, FromCorner, FromCenter.
    std::array<QRadioButton*, 6> rbXLSNoteGradient{};
    // Cells: the base tab, then the format tabs of the data format page while shown.
    QWidget* tshXLSCharts = nullptr;
    QTabWidget* pcXLSCharts = nullptr;
    QWidget* tshXLSChartBase = nullptr;
    QWidget* tshXLSChartPosition = nullptr;
    QWidget* tshXLSChartCategoryLabels = nullptr;
    QLineEdit* edXLSChartTitle = nullptr;
    QComboBox* cbXLSChartStyle = nullptr;
    TcxRadioGroup* rgXLSChartLegendPosition = nullptr;
    QCheckBox* chXLSChartShowLegend = nullptr;
    QCheckBox* chXLSChartAutoColor = nullptr;
    QRadioButton* rbXLSChartAutoPosition = nullptr;
    TcxRadioGroup* rgXLSChartPlacement = nullptr;
    QGroupBox* gbXLSChartAutoPosition = nullptr;
    QLineEdit* edXLSChartLeft = nullptr;
    QLineEdit* edXLSChartTop = nullptr;
    QLineEdit* edXLSChartHeight = nullptr;
    QLineEdit* edXLSChartWidth = nullptr;
    QRadioButton* rbXLSChartCustomPosition = nullptr;
    QGroupBox* gbXLSChartCustomPosition = nullptr;
    QLineEdit* edXLSChartPositionX1 = nullptr;
    QLineEdit* edXLSChartPositionY1 = nullptr;
    QLineEdit* edXLSChartPositionX2 = nullptr;
    QLineEdit* edXLSChartPositionY2 = nullptr;
    QRadioButton* rbXLSChartCategoryLabelColumn = nullptr;
    QComboBox* cbXLSChartCategoryLabelColumn = nullptr;
    QRadioButton* rbXLSChartCategoryLabelCustom = nullptr;
    // The labels and edits of the custom category range.
    QWidget* paXLSChartCategoryLabels = nullptr;
    QLineEdit* edXLSChartCategoryLabelsCol1 = nullptr;
    QLineEdit* edXLSChartCategoryLabelsRow1 = nullptr;
    QLineEdit* edXLSChartCategoryLabelsCol2 = nullptr;
    QLineEdit* edXLSChartCategoryLabelsRow2 = nullptr;

    QWidget* tshXLSSeries = nullptr;
    QLineEdit* edXLSSeriesTitle = nullptr;
    QPushButton* btnXLSSeriesColor = nullptr;
    QWidget* pbXLSSeriesColor = nullptr;
    QRadioButton* rbXLSSeriesColumn = nullptr;
    QComboBox* cbXLSSeriesColumn = nullptr;
    QRadioButton* rbXLSSeriesCustom = nullptr;
    // The labels and edits of the custom data range.
    QWidget* paXLSSeriesDataRange = nullptr;
    QLineEdit* edXLSSeriesDataRangeCol1 = nullptr;
    QLineEdit* edXLSSeriesDataRangeRow1 = nullptr;
    QLineEdit* edXLSSeriesDataRangeCol2 = nullptr;
    QLineEdit* edXLSSeriesDataRangeRow2 = nullptr;

    QWidget* tshXLSCells = nullptr;
    QTabWidget* pcXLSCells = nullptr;
    QWidget* tshXLSCellsBase = nullptr;
    QLineEdit* edXLSCellCol = nullptr;
    QLineEdit* edXLSCellRow = nullptr;
    QComboBox* cbXLSCellType = nullptr;
    QLineEdit* edXLSCellValue = nullptr;
    QLabel* laXLSCellDateTimeFormat = nullptr;
    QLineEdit* edXLSCellDateTimeFormat = nullptr;
    QLabel* laXLSCellNumericFormat = nullptr;
    QLineEdit* edXLSCellNumericFormat = nullptr;
    QWidget* pbXLSCellSample = nullptr;

    // The tree from the engine's collections; the first item is focused.
    virtual void FillXLSExtensions();
    void tlXLSExtensionsChangeNode();
    void AddXLSExtension();
    void DeleteXLSExtension();
    void ShowXLSMergedCells();
    void ShowXLSHyperlink();
    void ShowXLSNote();
    void ShowXLSCell();
    void ShowXLSChart();
    void ShowXLSSeries();
    void UpdateChartCategoryControls();
    void UpdateChartPositionControls();
    void UpdateSeriesRangeControls();
    // The Charts root before Cells, with a "Series" group under each chart; a wizard that
    // knows the exported fields adds it after the inherited tree.
    void AddXLSChartsRoot();
    // The sorted column lists of the chart and series pages.
    void FillXLSChartColumns(const QStringList& columns);
    // The column names of the chart and series items and the texts of the lists.
    virtual QString GetChartCategoryColumn();
    virtual void SelectChartCategoryColumn(const QString& name);
    virtual QString GetSeriesColumn();
    virtual void SelectSeriesColumn(const QString& name);
    void UpdateNoteGradientControls();
    void UpdateXLSCellFormatControls();
    // The kind of a node (its root's for a root), -1 for none.
    static int ExtensionKind(const TcxTreeListNode* node);
    // The item of the focused node; null for a root or another kind.
    TxlsMergedCells* CurrentXLSMergedCells() const;
    TxlsHyperlink* CurrentXLSHyperlink() const;
    TxlsNote* CurrentXLSNote() const;
    TxlsCell* CurrentXLSCell() const;
    // The chart of a chart node, or of the "Series" group or series under it.
    TxlsChart* CurrentXLSChart() const;
    TxlsChartSeries* CurrentXLSSeries() const;
    // "Cell(Col: %d Row: %d)".
    static QString XLSCellCaption(const TxlsCell& cell);
    // The open button of the hyperlink target; a refused target is reported.
    void OpenXLSHyperlinkTarget();
    virtual void ShowXLSHyperlinkRefusal(const QString& text);
    // The smallest n >= 1 that no child of parent carries as prefix + n.
    static int NextFreeItemNumber(TcxTreeListNode* parent, const QString& prefix);
    // The edit's number within the range (0 for a text that is none); the edit then shows it.
    static int StoreNumericEdit(QLineEdit* edit, int minimum, int maximum);

    // The five option items, each with its own copy of the engine's format.
    virtual void FillXLSOptionFormats();
    // The strip list from the engine's strip styles, and the strip type.
    void FillXLSStyles();
    // The field list: one item per field name, captioned by captions (the names when empty).
    void FillXLSFields(const QStringList& fieldNames, const QStringList& captions = {});
    // The option copies back into the engine's header, caption, aggregate, footer and
    // hyperlink formats.
    void StoreXLSOptionFormats();
    // The list of the shown format tab.
    TcxTreeList* GetActiveXLSFormatList() const;
    // The format the Font, Borders and Fill editors edit; null with none.
    TxlsFormat* GetCurrentXLSFormat() const;
    // The format of a list item; null for an item without one.
    TxlsFormat* XLSFormatOf(TcxTreeListNode* node) const;
    void ShowXLSFormat(const TxlsFormat& format);
    void XLSFormatEdited();
    void ResetXLSFormatItem(TcxTreeListNode* node);
    void ResetAllXLSFormats();
    void UpdateXLSStyleButtons();
    void RenumberXLSStyles();
    void SaveXLSStyles(const QString& fileName);
    // The styles of a style file; one that cannot be read is reported and changes nothing.
    void LoadXLSStyles(const QString& fileName);
    virtual void ShowXLSStyleFileError(const QString& text);
    // The hyperlink option format into every listed hyperlink.
    void ApplyHyperlinkFormat();
    void RepaintXLSBorderBoxes();
    // The focused item of the active format list shown in the editors.
    void lstXLSFieldsChangeNode();
    void AddXLSStyle();
    void DeleteXLSStyle();
    void MoveXLSStyle(int delta);
    void ResetXLSItem();
    void ResetAllXLSItems();
    // The palette dialog on a colour index; the chosen index, or the one passed in.
    virtual uint8_t SelectXLSColorIndex(uint8_t index, const std::function<void()>& onActivate);
    // The question before all formats of a list are reset.
    virtual bool ConfirmResetAllXLSFormats(const QString& text);

    TExportRTFPage* RTFPage = nullptr;

    // XLSX page.
    TExportXlsxPage* XlsxPage = nullptr;

    TExportDocxPage* DocxPage = nullptr;

    TExportODSPage* ODSPage = nullptr;
    TExportODTPage* ODTPage = nullptr;

    // The file dialogs of the page; an empty name is a cancelled dialog.
    virtual QString GetSaveFileName(const QString& title, const QString& proposed, const QString& filter);
    virtual QString GetOpenFileName(const QString& title, const QString& filter);

    // "0.00" for inches, "0" for millimetres and dots.
    // The colour dialog seeded with color; true with another colour chosen.
    virtual bool SelectColor(TColor& color);

protected:
    void aReadyExecute() override;
    void PageChanged() override;
    // Handlers ignore their events while the controls are filled or the texts reload.
    bool Quiet() const;

private:
    void CreateCorePages();
    // The load and save dialogs of a style page's files; a saved name without a suffix
    // takes the page's extension.
    void AskStyleFileNames(TExportStylePage* page);
    void CreateXLSPage();
    void CreateXLSExtensions();
    void ConnectXLSHandlers();
    void ShowXLSAdvanced();
    void EditXLSFormat(const std::function<void(TxlsFormat&)>& edit);
    void XLSBorderStyleChanged(int side);
    void XLSBorderToggled(int side);
    void XLSBorderColorClick(int side);
    void XLSFillColorClick(bool background);
    void XLSPatternChanged();
    void ConnectHandlers();
    void raExportAllClick();

    std::unique_ptr<TExportEngine> FEngine;
    bool FFilling = false;
    // Set while a workbook format is shown in the editors.
    bool FXLSFilling = false;
    TcxTreeListNode* FXLSFormatItem = nullptr;
    // The field of each item of the field list, by position.
    QStringList FXLSFieldNames;
    int FXLSDataFormatTab = 0;
    TcxTreeListNode* FXLSMergedCellsRoot = nullptr;
    TcxTreeListNode* FXLSHyperlinksRoot = nullptr;
    TcxTreeListNode* FXLSNotesRoot = nullptr;
    TcxTreeListNode* FXLSCellsRoot = nullptr;
    TcxTreeListNode* FXLSChartsRoot = nullptr;
    // Set while an extension item is shown in its page.
    bool FXLSShowingExtension = false;
    void CreateXLSHyperlinkPage();
    void CreateXLSNotePage();
    void CreateXLSCellPage();
    void CreateXLSChartPages();
    void ConnectXLSChartHandlers();
    // The chart node of a chart, "Series" group or series node; null for others.
    TcxTreeListNode* XLSChartNodeOf(TcxTreeListNode* node) const;
    void ConnectXLSExtensionHandlers();
    // The Font, Borders and Fill tabs on the cell page (true) or on the data format page.
    void PlaceXLSFormatTabs(bool onCells);
    template <typename T> void EditXLSNote(T&& edit);
};

// "#" and a decimal code give that character; one character itself; else character 0.
QChar SeparatorFromText(const QString& text);

} // namespace harlock
