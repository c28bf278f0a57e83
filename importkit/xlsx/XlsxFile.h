#pragma once

// The XLSX reader: the workbook's shared strings, cell formats and sheet list, and each
// worksheet streamed row by row from its part. A preview load also keeps each sheet's
// first cells in a grid.

#include "foundation/datetime/DateTimeFraction.h"
#include "importkit/base/Sorrel3WideStringGrid.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock::sorrel {

class TXlsxXmlReader;

struct TXlsxStyle {
    int NumFmtId = 0;
    QString FormatCode;
};

class TXlsxStyleList {
public:
    int Count() const { return int(FItems.size()); }
    TXlsxStyle& Items(int index) { return FItems.at(size_t(index)); }
    const TXlsxStyle& Items(int index) const { return FItems.at(size_t(index)); }
    TXlsxStyle& Add() { return FItems.emplace_back(); }
    // Every style of the number format id gets the code.
    void SetFormatCode(int id, const QString& code);
    void Clear() { FItems.clear(); }

private:
    std::vector<TXlsxStyle> FItems;
};

struct TXlsxMerge {
    QString Range;
    QString FirstCell;
    QString Value;
    int FirstRow = 0;
    int FirstCol = 0;
    int LastRow = 0;
    int LastCol = 0;
    void SetRange(const QString& range);
};

struct TXlsxCellValue {
    int Row = 0; // 1-based
    int Col = 0;
    QString Value;
};

class TXlsxWorkSheet {
public:
    TXlsxWorkSheet();

    QString Name;
    QString RelationId; // "rId3"
    int SheetID = 0;    // the number of RelationId
    QString PartName;   // "xl/worksheets/sheet1.xml"
    int ColCount = 0;   // greatest column and row of any cell read
    int RowCount = 0;
    int DimensionRows = -1; // last row of the part's dimension; -1 when it has none
    std::vector<TXlsxMerge> Merges;
    // Preview cells (0-based column and row), as far as the grid's cap reaches.
    TTolvWideStringGrid& Grid() { return *FGrid; }
    const TTolvWideStringGrid& Grid() const { return *FGrid; }

private:
    std::unique_ptr<TTolvWideStringGrid> FGrid;
};

class TXlsxWorkSheetList {
public:
    int Count() const { return int(FItems.size()); }
    TXlsxWorkSheet& Items(int index) { return *FItems.at(size_t(index)); }
    TXlsxWorkSheet& Add();
    // Item 0; raises "Sheets Count must be > 0!" when there is none.
    TXlsxWorkSheet& FirstSheet();
    // Empty name: FirstSheet. Otherwise names compared with a-z folded; nullptr when none.
    TXlsxWorkSheet* SheetByName(const QString& name);
    TXlsxWorkSheet* SheetByID(int id);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TXlsxWorkSheet>> FItems;
};

class TXlsxWorkbook {
public:
    bool LoadHiddenSheet = false;
    bool NeedFillMerge = false;
    bool Date1904 = false;
    // Numbers and dates become text with these settings.
    TFormatSettings Formats;

    TXlsxWorkSheetList Sheets;
    TXlsxStyleList Styles;
    const QStringList& SharedStrings() const { return FSharedStrings; }

    // Reads shared strings, styles, the sheet list and the relationships (starting empty).
    void ReadWorkbook(const TPackage& package);
    // Streams the sheet's rows in part order: each row number (1-based) with its cells
    // in part order, values turned into text and, with NeedFillMerge, merges filled.
    // onRow returns false to stop (cancel). Merges are read in a first pass when needed.
    void StreamSheet(const TPackage& package, TXlsxWorkSheet& sheet,
                     const std::function<bool(int row, std::vector<TXlsxCellValue>& cells)>& onRow) const;
    // The last row of the sheet: its dimension, or a counting pass (onRow as above, cells
    // not converted).
    int LastRow(const TPackage& package, TXlsxWorkSheet& sheet, const std::function<bool()>& goOn = {}) const;

    // The text of a cell's value by the reader's rules (t, s and v as written; v null
    // when absent).
    QString CellValue(const QString& t, const QString& s, const QString& v, const QString& inlineText) const;
    static QString DecodeEscapes(const QString& text);

private:
    friend class TXlsxSheetStream;
    void ReadSharedStrings(TXlsxXmlReader& reader);
    void ReadStyles(TXlsxXmlReader& reader);
    void ReadMerges(const TPackage& package, TXlsxWorkSheet& sheet) const;
    QString FormatByStyle(const TXlsxStyle& style, const QString& v) const;

    QStringList FSharedStrings;
};

// A worksheet read row by row from its part (merges first, in a pass of their own, when
// the workbook fills them).
class TXlsxSheetStream {
public:
    TXlsxSheetStream(const TXlsxWorkbook& book, const TPackage& package, TXlsxWorkSheet& sheet);
    ~TXlsxSheetStream();
    // The next row that is in the part (1-based number) and its cells; false at the end.
    bool NextRow(int& row, std::vector<TXlsxCellValue>& cells);
    // When set, only cells it accepts (row, col) are converted and handed out; the counts
    // still take every cell.
    std::function<bool(int, int)> Wanted;

private:
    const std::vector<size_t>& MergesOf(int row);

    const TXlsxWorkbook& FBook;
    TXlsxWorkSheet& FSheet;
    std::unique_ptr<TXlsxXmlReader> FReader;
    int FDataDepth = -1; // depth of sheetData while the reader is inside it
    bool FEnded = false;
    int FPreviousRow = 0;
    std::vector<size_t> FByFirstRow;
    std::vector<size_t> FActive;
    size_t FNextMerge = 0;
    int FActiveRow = 0;
};

// The reader of the preview and of callers that want every sheet's size and first cells.
class TXlsxFile : public TBaseDocumentFile {
public:
    TXlsxFile();
    ~TXlsxFile() override;

    TXlsxWorkbook& Workbook() { return FWorkbook; }
    // Cells kept per sheet grid (columns, rows); 0 keeps everything.
    void SetGridLimit(int cols, int rows)
    {
        FGridCols = cols;
        FGridRows = rows;
    }

protected:
    void LoadFromFolder(const TPackage& package) override;

private:
    TXlsxWorkbook FWorkbook;
    int FGridCols = 0;
    int FGridRows = 0;
};

} // namespace harlock::sorrel
