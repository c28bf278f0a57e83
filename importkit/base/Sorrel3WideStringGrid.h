#pragma once

// The import pack's sparse matrix of wide-string cells: only written cells take memory.
// Every index from 0 to the largest int is addressable (a worksheet reaches row index
// 1,048,575 and column index 16,383); sections are kept in an ordered directory that
// holds only the sections in use, so nothing is ever allocated dense.

#include "foundation/util/Classes.h"
#include "foundation/util/Exception.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace harlock {

// Misuse of a grid, such as inserting into a row or column view.
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

enum TSPAQuantum { SPASmall, SPALarge }; // sections of 16 or 256 slots

class TTolvSparsePointerArray {
public:
    explicit TTolvSparsePointerArray(TSPAQuantum quantum);
    ~TTolvSparsePointerArray();
    TTolvSparsePointerArray(const TTolvSparsePointerArray&) = delete;
    TTolvSparsePointerArray& operator=(const TTolvSparsePointerArray&) = delete;

    // The item at index (>= 0), or nullptr. Never allocates.
    void* GetAt(int index) const;
    // Stores item (nullptr clears the slot; clearing an empty slot allocates nothing).
    void PutAt(int index, void* item);
    // The largest index holding an item; -1 when none.
    int HighBound() const { return FHighBound; }
    // Calls fn(index, item) for every stored item in index order; the first non-zero
    // result stops the walk and is returned.
    int ForAll(const std::function<int(int, void*)>& fn) const;
    // Moves every item at index >= from by delta (+1 or -1); the slot from + delta - 1
    // of a move down must be empty.
    void Shift(int from, int delta);
    TSPAQuantum Quantum() const { return FQuantum; }
    int SectionCount() const { return int(FSections.size()); }

private:
    void** Section(quint32 number) const;
    void RecomputeHighBound();

    TSPAQuantum FQuantum;
    int FShift;
    int FMask;
    std::map<quint32, std::unique_ptr<void*[]>> FSections;
    int FHighBound = -1;
    mutable int FCacheIndex = -1;
    mutable void* FCacheItem = nullptr;
};

class TTolvSparseList {
public:
    explicit TTolvSparseList(TSPAQuantum quantum);

    int Count() const { return FCount; }
    // A negative index raises EListError "List index out of bounds (%d)".
    void* Get(int index) const;
    void Put(int index, void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Clear();
    int ForAll(const std::function<int(int, void*)>& fn) const { return FList->ForAll(fn); }
    TSPAQuantum Quantum() const { return FQuantum; }
    const TTolvSparsePointerArray& Array() const { return *FList; }

private:
    TSPAQuantum FQuantum;
    std::unique_ptr<TTolvSparsePointerArray> FList;
    int FCount = 0;
};

// One grid row: texts and objects by column; an empty text without object is no item.
class TTolvWideStringSparseList {
public:
    explicit TTolvWideStringSparseList(TSPAQuantum quantum);
    ~TTolvWideStringSparseList();
    TTolvWideStringSparseList(const TTolvWideStringSparseList&) = delete;
    TTolvWideStringSparseList& operator=(const TTolvWideStringSparseList&) = delete;

    int Count() const { return FList.Count(); }
    QString Get(int index) const;
    QObject* GetObject(int index) const;
    void Put(int index, const QString& text);
    void PutObject(int index, QObject* object);
    void Insert(int index, const QString& text, QObject* object = nullptr);
    void Delete(int index);
    void Exchange(int a, int b);
    // Moves item from to to (read, delete, insert with text and object).
    void Move(int from, int to);
    void Clear();
    // Calls fn(index) for every stored item in index order.
    void ForEachStored(const std::function<void(int)>& fn) const;
    const TTolvSparseList& Items() const { return FList; }

    std::function<void()> OnChange;

private:
    struct TItem {
        QObject* Object = nullptr;
        QString Text;
    };
    TItem* ItemAt(int index) const { return static_cast<TItem*>(FList.Get(index)); }
    void Changed();

    TTolvSparseList FList;
};

class TTolvWideStringGrid;

// A view of one row (code r + 1) or one column (code -c - 1) of a grid.
class TTolvWideStringGridStrings {
public:
    TTolvWideStringGridStrings(TTolvWideStringGrid* grid, int index) : FGrid(grid), FIndex(index) {}

    int Count() const;
    QString Get(int index) const;
    QObject* GetObject(int index) const;
    void Put(int index, const QString& text);
    void PutObject(int index, QObject* object);
    // The first cell with empty text gets the text (a single space for an empty text);
    // its index, or -1 when no cell is empty.
    int Add(const QString& text);
    void Clear();
    // Views have a fixed length: both raise EInvalidGridOperation.
    void Delete(int index);
    void Insert(int index, const QString& text);
    // Puts the first min(source, Count) strings into the cells, inside one update.
    void Assign(const QStringList& source);
    void BeginUpdate();
    void EndUpdate();

private:
    TTolvWideStringGrid* FGrid;
    int FIndex;
    int FUpdates = 0;
};

// The headless grid: counts, cells, objects, row and column views, line moves, inserts
// and removals. A drawing layer hooks OnCellChanged and OnRepaint.
class TTolvWideStringGrid {
public:
    static constexpr int kDefaultCount = 5;
    static constexpr int kLargeColumns = 512; // rows first written above this use 256-slot sections
    static constexpr int kLargeRows = 256;

    TTolvWideStringGrid();
    ~TTolvWideStringGrid();
    TTolvWideStringGrid(const TTolvWideStringGrid&) = delete;
    TTolvWideStringGrid& operator=(const TTolvWideStringGrid&) = delete;

    int ColCount() const { return FColCount; }
    void SetColCount(int count) { FColCount = std::max(0, count); }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int count) { FRowCount = std::max(0, count); }

    // Reading never creates anything and does not look at the counts. Negative indexes
    // raise EListError.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    QObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, QObject* object);

    TTolvWideStringGridStrings& ColStrings(int col);
    TTolvWideStringGridStrings& RowStrings(int row);

    // Moves the cells of column from to to in every stored row.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    // Inserts an empty row or column before index (the counts grow by one), or removes
    // one (the counts shrink by one).
    void InsertRow(int row);
    void DeleteRow(int row);
    void InsertColumn(int col);
    void DeleteColumn(int col);

    // While updating, cell changes only mark a pending repaint; switching off repaints once.
    void SetUpdateState(bool updating);
    bool Updating() const { return FUpdating; }

    // The stored list of a row, or nullptr.
    const TTolvWideStringSparseList* RowList(int row) const;
    const TTolvSparseList& Data() const { return FData; }

    std::function<void(int col, int row)> OnCellChanged;
    std::function<void()> OnRepaint;

private:
    TTolvWideStringSparseList& MakeRow(int row);
    TTolvWideStringGridStrings& View(TTolvSparseList& views, int index, int code);
    void Touch(int col, int row);
    void Repaint();

    int FColCount = kDefaultCount;
    int FRowCount = kDefaultCount;
    TTolvSparseList FData;
    TTolvSparseList FRowViews;
    TTolvSparseList FColViews;
    bool FUpdating = false;
    bool FNeedsRepaint = false;
};

} // namespace harlock
