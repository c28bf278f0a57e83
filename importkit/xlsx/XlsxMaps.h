#pragma once

// The range maps of XLSX sources: "Field=B2-B40;[Sales]C2-C40", each Map line handing out
// one cell per imported row, range after range.

#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace harlock::sorrel {

enum TXlsxRangeDirection { xrdSingle, xrdDown, xrdUp, xrdRight, xrdLeft };

struct TXlsxRangeItem {
    static constexpr int kLastRow = 1048576;
    static constexpr int kLastCol = 16384;

    QString SheetName;    // between "[" and "]"; empty when none
    int SheetNumber = -1; // between "[:" and "]"; -1 when none or no integer
    int StartCol = 0;
    int StartRow = 0;
    int EndCol = 0;
    int EndRow = 0;

    TXlsxRangeDirection Direction() const;
    // The cells the range hands out.
    qint64 CellCount() const;
};

// One Map line: its remaining ranges and the cells taken from the first of them.
class TXlsxMapParserItem {
public:
    // Parses "Name=location"; raises ESorrelError "Map value %s is not valid" for a range
    // without column or row. The skips move the start of the first range only.
    TXlsxMapParserItem(const QString& text, int skipRows, int skipCols);

    // The next cell (1-based row and column) with its range's sheet; false when none is left.
    bool NextCell(int& row, int& col, QString& sheetName, int& sheetNumber);
    const std::deque<TXlsxRangeItem>& Ranges() const { return FRanges; }
    int Position() const { return FPosition; }

private:
    static TXlsxRangeItem ParseRange(const QString& item);
    static bool ApplySkip(TXlsxRangeItem& range, int skipRows, int skipCols);

    std::deque<TXlsxRangeItem> FRanges;
    int FPosition = 0;
};

class TXlsxMapParserItems {
public:
    void Add(const QString& text, int skipRows, int skipCols);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TXlsxMapParserItem& Items(int index) { return *FItems.at(size_t(index)); }
    const TXlsxMapParserItem& Items(int index) const { return *FItems.at(size_t(index)); }

private:
    std::vector<std::unique_ptr<TXlsxMapParserItem>> FItems;
};

} // namespace harlock::sorrel
