#pragma once

#include "importkit/xls/XlsFile.h"

#include <QString>

#include <memory>
#include <vector>

namespace harlock::sorrel {

// A map text that does not parse or does not fit the workbook. Position is 1-based in
// the trimmed, upper-cased text (0 when the message names none).
class EMapError : public ExlsFileError {
public:
    EMapError(const QString& message, int position = 0) : ExlsFileError(message), Position(position) {}
    int Position;
};

enum TMapDirection { mdForward, mdBackward, mdNone };
enum TMapSheetKind { mskDefault, mskName, mskNumber };
enum TMapRangeType { mrtCol, mrtRow, mrtCell, mrtNone };

class TMapRow;
class TMapRowList;

// One range of a map: part of a column or a row, or one cell, on one worksheet. Rows and
// columns are 1-based; 0 is an open end.
class TMapRange {
public:
    explicit TMapRange(TMapRow* row = nullptr);

    TMapRow* MapRow() const { return FMapRow; }
    TxlsFile* File() const { return FFile; }

    TMapDirection Direction = mdNone;
    TMapSheetKind SheetKind = mskDefault;
    int SheetNumber = 0;
    QString SheetName;
    int StartRow = 0, StartCol = 0, FinishRow = 0, FinishCol = 0;
    TMapRangeType RangeType = mrtNone;
    int Length = 0;

    void Update();
    // Takes the ends, the direction and the sheet, then updates the type and the length.
    void Set(int startCol, int startRow, int finishCol, int finishRow, TMapDirection direction,
             TMapSheetKind sheetKind, int sheetNumber, const QString& sheetName);
    void SetDirection();
    bool HasSheet() const { return !SheetName.isEmpty() || SheetNumber > 0; }
    void Assign(const TMapRange& other);
    // Closes the open ends on the workbook (loaded first when it is not yet).
    void Resolve();
    QString AsString() const;
    bool ContainsCell(const QString& sheetName, int sheetNumber, int row, int col);
    // The worksheet the range reads; raises when there is none.
    TxlsWorkSheet* WorkSheet() const;

private:
    TMapRow* FMapRow;
    TxlsFile* FFile;
};

// One field's map: its ranges in order.
class TMapRow {
public:
    explicit TMapRow(TMapRowList* list = nullptr);
    ~TMapRow();

    TMapRowList* MapList() const { return FMapList; }
    TxlsFile* File() const;
    int SkipRows() const;
    int SkipCols() const;
    int Total = 0;

    int Count() const { return int(FRanges.size()); }
    TMapRange* Items(int index) const { return FRanges[size_t(index)].get(); }
    // Takes the range and resolves it.
    void Add(std::unique_ptr<TMapRange> range);
    void Delete(int index);
    // Swaps the ranges at two indexes.
    void Exchange(int a, int b);
    void Clear() { FRanges.clear(); }
    void CalcTotal();
    // The k-th cell's text (1-based); empty past the map's end.
    QString GetCellText(int k) const;
    void Optimize();
    int IndexOf(const QString& rangeText) const;
    QString AsString() const;
    void SetAsString(const QString& text);
    bool ContainsCell(const QString& sheetName, int sheetNumber, int row, int col);
    void ExcludeCell(const QString& sheetName, int sheetNumber, int row, int col);

private:
    TMapRowList* FMapList;
    std::vector<std::unique_ptr<TMapRange>> FRanges;
};

// All maps of one import.
class TMapRowList {
public:
    explicit TMapRowList(TxlsFile* file = nullptr) : FFile(file) {}
    TxlsFile* File() const { return FFile; }
    int SkipRows = 0;
    int SkipCols = 0;
    int MinIndex = -1;
    int MaxIndex = -1;
    int Count() const { return int(FRows.size()); }
    TMapRow* Items(int index) const { return FRows[size_t(index)].get(); }
    void Add(std::unique_ptr<TMapRow> row) { FRows.push_back(std::move(row)); }
    void FindMinMax();

private:
    TxlsFile* FFile;
    std::vector<std::unique_ptr<TMapRow>> FRows;
};

// Parses a whole map into ranges added to row; a blank text is an empty map.
bool ParseMap(const QString& text, TMapRow& row);
void ParseCell(const QString& text, int& col, int& row);
int ParseCol(const QString& text);
int ParseRow(const QString& text);
int ParseSheetNumber(const QString& text);
QString ParseSheetName(const QString& text);
void CheckRow(int row);
void CheckCol(int col);
bool IsMapKeyword(const QString& text);

} // namespace harlock::sorrel
