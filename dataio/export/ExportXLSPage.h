#pragma once

// The XLS format's page of the export wizard: the data format tab with the field, option
// and strip lists and the font, border, fill and aggregate editors; the extensions tab with
// the tree of what the sheet gets besides the data (merged cells, hyperlinks, notes, charts
// and their series, cells) and the editor of the focused item; the advanced tab.

#include "dataio/export/ExportPageControls.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/util/CommonClasses.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace harlock {

class TExportEngine;
class TcxButtonEdit;
class TcxComboBox;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListNode;

class TExportXLSPage : public QWidget {
    Q_OBJECT
public:
    // engine gives the export engine whose workbook component and page settings the page
    // shows and edits. Without makeControls the controls wait for MakeControls.
    explicit TExportXLSPage(std::function<TExportEngine*()> engine, QWidget* parent = nullptr,
                            bool makeControls = true);
    ~TExportXLSPage() override;

    // Makes the controls and connects them, once.
    void MakeControls();

    // What the page asks of its owner. Each has a default: the program's dialogs, and an
    // owner without a field list.
    // True while the owner reloads its texts: the editors then write nothing.
    std::function<bool()> Reloading;
    // True while the owner shows its option page (a list shown then takes the keyboard).
    std::function<bool()> OptionsShown;
    // The colour and file dialogs.
    TExportPageAsk Ask;
    // The palette dialog on a colour index; the chosen index, or the one passed in.
    std::function<uint8_t(uint8_t index, const std::function<void()>& onActivate)>
        SelectXLSColorIndex;
    // The question before all formats of a list are reset.
    std::function<bool(const QString& text)> ConfirmResetAllXLSFormats;
    // A style file that cannot be read; a hyperlink target that may not be opened.
    std::function<void(const QString& text)> ShowXLSStyleFileError;
    std::function<void(const QString& text)> ShowXLSHyperlinkRefusal;
    // The fields the workbook writes and their captions, listed by FillXLSOptionFormats;
    // none lists no field.
    std::function<void(QStringList& names, QStringList& captions)> XLSFields;
    // The field name of a column list's text and the text of a field name; none keeps the
    // text as it is.
    std::function<QString(const QString& label)> FieldNameOfLabel;
    std::function<QString(const QString& name)> LabelOfFieldName;
    // An owner that knows the exported fields offers charts: the extension tree then
    // has the Charts root.
    bool OffersCharts = false;

    // Shows the engine's page texts.
    void ShowXLSAdvanced();
    // The option and field lists, the strip styles and the extension tree from the engine.
    void LoadFromEngine();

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

    // The tree from the engine's collections, the first item focused; then the Charts root
    // when the page offers charts.
    void FillXLSExtensions();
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
    // The Charts root before Cells, with a "Series" group under each chart.
    void AddXLSChartsRoot();
    // The sorted column lists of the chart and series pages.
    void FillXLSChartColumns(const QStringList& columns);
    // The column names of the chart and series items and the texts of the lists (through
    // FieldNameOfLabel and LabelOfFieldName).
    QString GetChartCategoryColumn();
    void SelectChartCategoryColumn(const QString& name);
    QString GetSeriesColumn();
    void SelectSeriesColumn(const QString& name);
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
    // The smallest n >= 1 that no child of parent carries as prefix + n.
    static int NextFreeItemNumber(TcxTreeListNode* parent, const QString& prefix);
    // The edit's number within the range (0 for a text that is none); the edit then shows it.
    static int StoreNumericEdit(QLineEdit* edit, int minimum, int maximum);

    // The five option items, each with its own copy of the engine's format; then the field
    // list of XLSFields.
    void FillXLSOptionFormats();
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

private:
    void CreateXLSPage();
    void CreateXLSExtensions();
    void ConnectXLSHandlers();
    void EditXLSFormat(const std::function<void(TxlsFormat&)>& edit);
    void XLSBorderStyleChanged(int side);
    void XLSBorderToggled(int side);
    void XLSBorderColorClick(int side);
    void XLSFillColorClick(bool background);
    void XLSPatternChanged();
    // The style, underline and alignment buttons of a font editor, in the order of their
    // values.
    struct TFontButtons {
        QToolButton* Bold;
        QToolButton* Italic;
        QToolButton* StrikeOut;
        std::array<QToolButton*, 4> Underline;  // single, single accounting, double, double accounting
        std::array<QToolButton*, 4> Horizontal; // left, center, right, fill
        std::array<QToolButton*, 3> Vertical;   // top, center, bottom
    };
    // Each button down exactly when the font or alignment has its value.
    static void ShowFontButtons(const TFontButtons& buttons, const TxlsFont& font, const TxlsAlignment& alignment);
    // True while the page is the one its owner's stack shows.
    bool IsCurrentSheet() const;
    bool IsReloading() const;
    bool IsOptionsShown() const;
    // The option items of FillXLSOptionFormats and the tree of FillXLSExtensions without
    // the owner's part.
    void FillXLSOptionItems();
    void FillXLSExtensionItems();
    // The field name of a column list's text; the list's item of a field name.
    QString ColumnOfText(const QString& text) const;
    void SelectColumnText(QComboBox* box, const QString& name) const;

    std::function<TExportEngine*()> FEngine;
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

} // namespace harlock
