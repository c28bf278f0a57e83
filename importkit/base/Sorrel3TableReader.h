#pragma once

// The run of a reader whose source is a table of rows numbered from 0: the source is
// opened before the run, the leading rows are passed over, each map line takes one cell of
// the row, and the source is closed after the run. A reader gives only what differs: how a
// map line names its cell, how the source opens and closes, and a cell's text.

#include "importkit/base/Sorrel3.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace harlock {

// One line of the map: "Field=source".
struct TSorrelMapLine {
    QString Field;
    QString Source;         // trimmed; empty when the line has no '='
    bool HasSource = false; // the line has a '='
    int Column = -1;        // the reader's column of the source, 0-based
};

class TSorrel3TableReader : public TSorrel3 {
    Q_OBJECT

public:
    explicit TSorrel3TableReader(QObject* owner = nullptr);
    ~TSorrel3TableReader() override;

    // The map as read at the start of the run.
    const std::vector<TSorrelMapLine>& MapLines() const { return FMapLines; }

    // The 1-based column number of a map line, as the 0-based column;
    // raises EConvertError "'%s' is not a valid integer value".
    static int MapNumberColumn(const TSorrelMapLine& line);
    // As MapNumberColumn; a number below 1 raises "List index out of bounds (%d)".
    static int MapIndexColumn(const TSorrelMapLine& line);
    static QString ListIndexErrorText(int index);
    // The table of a 1-based number; raises "List index out of bounds (%d)".
    template <class T> static const T& TableByNumber(const std::vector<T>& tables, int number)
    {
        const int index = number - 1;
        if (index < 0 || index >= int(tables.size()))
            throw Exception(ListIndexErrorText(index));
        return tables[size_t(index)];
    }

protected:
    // --- what a reader gives
    // The column of a map line; by default its 1-based number.
    virtual int MapColumn(const TSorrelMapLine& line) { return MapNumberColumn(line); }
    // Opens the file and chooses the table; returns its rows, or -1 when there is no table
    // (then the total is not set).
    virtual int OpenSource() = 0;
    // Gives back what OpenSource took; also after a failed start.
    virtual void CloseSource() = 0;
    // Rows passed over at the start.
    virtual int LeadingRows() const { return SkipFirstRows(); }
    // The total of a source of so many rows.
    virtual int RecordsToImport(int rows) const { return std::max(0, rows - LeadingRows()); }
    // Called with the row to fill before its cells are asked for; false leaves the row as
    // it is (cleared, nothing mapped).
    virtual bool ReadRow(int row)
    {
        Q_UNUSED(row);
        return true;
    }
    virtual QString CellText(const TSorrelMapLine& line, int row) = 0;
    // Whether an empty cell of the row is empty text the source wrote as such, not NULL.
    virtual bool CellIsEmptyText(const TSorrelMapLine& line, int row)
    {
        Q_UNUSED(line);
        Q_UNUSED(row);
        return false;
    }

    // Raises "File name is not defined" and "File %s not found".
    void CheckSourceFile() const;
    // Ends the run at the current row.
    void StopRun() { FStopRun = true; }
    bool RunStopped() const { return FStopRun; }
    int CurrentRow() const { return FCurrentRow; }
    int SourceRows() const { return FSourceRows; }

    // --- the run
    void BeforeImport() override;
    void AfterImport() override;
    void StartImport() override { FCurrentRow = 0; }
    bool HasMoreRows() override { return !FStopRun && FCurrentRow < FSourceRows; }
    bool SkipRow() override;
    void FillImportRow() override;
    int ImportRow() override;
    void NextRow() override { ++FCurrentRow; }
    void FinishImport() override { StandardFinishImport(); }

private:
    std::vector<TSorrelMapLine> FMapLines;
    int FSourceRows = 0;
    int FCurrentRow = 0;
    bool FStopRun = false;
};

// A reader of a document that holds several tables and imports the one of TableNumber.
// Map lines are "Field=n": each field takes the n-th cell (1-based) of the row.
class TSorrel3NumberedTableReader : public TSorrel3TableReader {
    Q_OBJECT
    Q_PROPERTY(int TableNumber READ TableNumber WRITE SetTableNumber)

public:
    using TSorrel3TableReader::TSorrel3TableReader;

    // 1-based, in document order.
    int TableNumber() const { return FTableNumber; }
    void SetTableNumber(int v) { FTableNumber = v; }

protected:
    int MapColumn(const TSorrelMapLine& line) override { return MapIndexColumn(line); }
    // The table of TableNumber; null when neither a table nor rows to skip are given.
    template <class T> const T* ChosenTable(const std::vector<T>& tables) const
    {
        if (FTableNumber <= 0 && SkipFirstRows() <= 0)
            return nullptr;
        return &TableByNumber(tables, FTableNumber);
    }

private:
    int FTableNumber = 0;
};

} // namespace harlock
