#pragma once

#include "dataio/import/ImportMapPage.h"
#include "dataio/import/ImportPageBinding.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QPushButton;
class QSpinBox;
class QTableView;
class QTabWidget;

namespace harlock {

namespace sorrel {
class TbiffCell;
class TMapRange;
class TMapRow;
class TxlsFile;
class TxlsWorkSheet;
} // namespace sorrel

class TcxTreeList;
class TcxTreeListNode;
class TImportEngine;
class TImportFormats;

// The text a workbook cell shows in the XLS preview: strings as they are, booleans "true"
// or "false", numbers as decimal text, dates and times in the import's short formats,
// formulas by their stored result.
QString XLSCellText(const sorrel::TbiffCell& cell, const TImportFormats& formats);

// One worksheet shown in a preview grid: row 0 the column letters, column 0 the row
// numbers; the cells are read from the workbook when shown, never copied.
class TXLSSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid shows at least these rows and columns (captions included).
    static constexpr int kMinRows = 31;
    static constexpr int kMinCols = 27;
    // Sheet rows past this 0-based index are not shown.
    static constexpr int kMaxShownRow = 25535;

    // formats: the import's formats in force when a cell is shown.
    TXLSSheetModel(const sorrel::TxlsWorkSheet* sheet,
                   std::function<const TImportFormats*()> formats, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const sorrel::TxlsWorkSheet* Sheet() const { return FSheet; }

private:
    const sorrel::TxlsWorkSheet* FSheet;
    std::function<const TImportFormats*()> FFormats;
    int FRows = kMinRows;
    int FCols = kMinCols;
};

// The Excel 97-2003 page of the import wizard: one preview grid per sheet of the workbook,
// the destination fields, each with its own list of cell ranges, and the range list of the
// focused field. Ranges are picked by clicks in the preview (with Ctrl or Shift into a
// pending selection that Enter hands to the field), by Auto Fill and by the range dialog.
// Bound, the skip counts and "Error values as NULL" go into the engine, whose formats the
// preview shows.
class TImportXLSPage : public QWidget,
                       public TImportPageBinding<TImportEngine>,
                       public IImportMapPage {
    Q_OBJECT
public:
    // The tag of the preview grids.
    static constexpr int kGridTag = 1000;
    // The painted colours of the preview: highlighted ranges and pending cells.
    static QColor HighlightColor();
    static QColor PendingColor();

    explicit TImportXLSPage(QWidget* parent = nullptr);
    // The grids go before the workbook they read.
    ~TImportXLSPage() override;

    // The skip counts and "Error values as NULL" shown.
    void LoadFrom(const TImportEngine& engine);
    void StoreInto(TImportEngine& engine) const;
    // Whether fields with ranges are drawn bold (only up to the formats page); unset: always.
    std::function<bool()> ShowsMapped;
    // Whether the page is the one shown (the range actions are enabled only then); unset:
    // always.
    std::function<bool()> Shown;
    // The range dialog (EditXLSRange unless set); tests answer it.
    std::function<bool(sorrel::TMapRange&, const QStringList&)> EditRangeHook;

    // Frees the sheet tabs, then the workbook; nothing is pending afterwards.
    void ClearSheets();
    // One tab per sheet of the workbook read, the first one active.
    void ShowWorkbook(std::unique_ptr<sorrel::TxlsFile> file);
    sorrel::TxlsFile* Workbook() const { return FFile.get(); }
    QTableView* Grid(int sheetIndex) const;
    QTableView* ActiveGrid() const;
    QStringList SheetNames() const;

    // Every field with an empty range list, the first one focused.
    void FillFields(const QStringList& fields) override;
    // The ranges of the field row (index in tlXLSFields); null past the fields.
    sorrel::TMapRow* FieldMap(int index) const;
    bool FieldMapped(const TcxTreeListNode* node) const;
    bool HasMappedField() const override;
    // One "field=ranges" line per field with ranges.
    void BuildMap(QStringList& map) const override;
    // A map line's ranges put on its field (false when no field has the name); a text the
    // parser refuses leaves the field without ranges and shows the parser's message.
    bool ApplyMapLine(const QString& name, const QString& value) override;
    // After the map is put on the fields: the focused field's ranges shown.
    void MapApplied() override;

    // Each field takes the sheet's column (row) of its place among the used ones; without
    // an active sheet "Wrong file format" is raised.
    void AutoFillCols();
    void AutoFillRows();
    void ClearRanges();
    void ClearAll();
    void AddRange();
    void EditRange();
    void DeleteRange();
    void MoveRange(bool up);
    void UpdateActions();
    // A mouse press in a preview grid whose focus has moved to the index.
    void GridPressed(QTableView* grid, const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    // The cells, columns and rows picked with Ctrl or Shift, not yet given to the field.
    const sorrel::TMapRow& Pending() const { return *FPending; }
    bool MultiSelect() const { return FMultiSelect; }
    // Enter: the pending ranges go to the focused field.
    void TakePending();
    void CancelPending();
    // The background of a preview cell (invalid: the grid's own).
    QColor CellColor(int sheetIndex, int row, int col) const;
    // Every preview grid repainted.
    void Repaint();

    TcxTreeList* tlXLSFields = nullptr;
    TcxTreeList* tlXLSRanges = nullptr;
    QTabWidget* pcXLSFile = nullptr;
    QPushButton* buXLSAutoFillCols = nullptr;
    QPushButton* buXLSAutoFillRows = nullptr;
    QPushButton* buXLSClearRanges = nullptr;
    QPushButton* buXLSClearAll = nullptr;
    QSpinBox* edXLSSkipCols = nullptr;
    QSpinBox* edXLSSkipRows = nullptr;
    QCheckBox* chXLSErrorsAsNull = nullptr;
    QAction* aAddRange = nullptr;
    QAction* aEditRange = nullptr;
    QAction* aDeleteRange = nullptr;
    QAction* aMoveRangeUp = nullptr;
    QAction* aMoveRangeDown = nullptr;

signals:
    // The user changed the ranges with a range action, Auto Fill, Enter or a Ctrl or Shift
    // click on the captions.
    void RangesEdited();

private:
    // The focused field's ranges (null when none is focused).
    sorrel::TMapRow* FocusedMap() const;
    // The focused field's ranges into the range list.
    void ShowRanges();
    void RangeFocused();
    void ActivateSheet(const sorrel::TMapRange& range);
    void AddRangeRow(const sorrel::TMapRange& range, bool focus);
    bool EditRangeOf(sorrel::TMapRange& range);
    // Auto Fill along the columns or the rows of the active sheet.
    void AutoFill(bool byCols);
    // The active sheet's caption and 1-based number (empty and 0 without tabs).
    QString ActiveSheetName() const;
    int ActiveSheetNumber() const;
    void ShiftWalk(int col, int row);
    // The skip counts in force: the engine's when bound, else the editors'.
    int SkipCols() const;
    int SkipRows() const;

    std::unique_ptr<sorrel::TxlsFile> FFile;
    std::vector<std::unique_ptr<sorrel::TMapRow>> FMaps;
    std::unique_ptr<sorrel::TMapRow> FPending;
    bool FMultiSelect = false;
    int FAnchorCol = 0;
    int FAnchorRow = 0;
    // The pending text before the last Shift+click and that click's anchor: a repeated
    // Shift+click from the same anchor replaces the cells of the previous one.
    QString FBeforeShift;
    int FShiftCol = -1;
    int FShiftRow = -1;
    // Keep the range list and the sheet tabs from driving each other while refilled.
    bool FFillingRanges = false;
    bool FActivatingSheet = false;
    QObject* FFilter = nullptr;
};

} // namespace harlock
