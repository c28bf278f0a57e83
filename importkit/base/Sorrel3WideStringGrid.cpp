/*
 * Stores a grid of texts and object pointers so that only filled cells take memory. A sparse
 * pointer array keeps slots in sections made on demand; a sparse list adds a count with insert,
 * delete and move; a string list on top owns one item per filled cell. The grid holds a sparse
 * list of such rows, created at the first write, and hands out row and column views that address
 * its cells by position. Writes go through SetCells or SetObjects, which notify per cell or,
 * during an update, save up one repaint.
 */
#include "importkit/base/Sorrel3WideStringGrid.h"

#include <limits>
#include <vector>

namespace harlock {

namespace {

// The shifts give sections of 16 or 256 slots.
constexpr int kSmallShift = 4;
constexpr int kLargeShift = 8;

[[noreturn]] void ListError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// A negative index raises the list error.
void CheckIndex(int index)
{
    if (index < 0)
        ListError(index);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TTolvSparsePointerArray

TTolvSparsePointerArray::TTolvSparsePointerArray(TSPAQuantum quantum)
    : FQuantum(quantum), FShift(quantum == SPALarge ? kLargeShift : kSmallShift), FMask((1 << FShift) - 1)
{
}

TTolvSparsePointerArray::~TTolvSparsePointerArray() = default;

// Null means that no slot of this section has been filled yet, which readers treat as empty.
void** TTolvSparsePointerArray::Section(quint32 number) const
{
    const auto it = FSections.find(number);
    return it == FSections.end() ? nullptr : it->second.get();
}

void* TTolvSparsePointerArray::GetAt(int index) const
{
    // The last lookup is remembered, an empty result included. Even a const read changes this
    // cache, so threads that read the same array need a lock.
    if (index == FCacheIndex)
        return FCacheItem;
    // The high bits choose the section and the low bits the slot: with 16 slots, index 35 is slot
    // 3 of section 2.
    void** section = Section(quint32(index) >> FShift);
    void* item = section ? section[index & FMask] : nullptr;
    FCacheIndex = index;
    FCacheItem = item;
    return item;
}

// Replaces the pointer without freeing the old item; ownership lies with the classes above.
void TTolvSparsePointerArray::PutAt(int index, void* item)
{
    const quint32 number = quint32(index) >> FShift;
    void** section = Section(number);
    // Clearing an empty slot changes nothing, so no section is created for it.
    if (!item && (!section || !section[index & FMask]))
        return;
    // The cache may hold the item about to be replaced.
    FCacheIndex = -1;
    FCacheItem = nullptr;
    if (!section) {
        auto fresh = std::make_unique<void*[]>(size_t(FMask) + 1); // zero-filled
        section = fresh.get();
        FSections.emplace(number, std::move(fresh));
    }
    section[index & FMask] = item;
    if (item) {
        // The bound rises at once, but needs a search only when the topmost item is removed.
        FHighBound = std::max(FHighBound, index);
    } else if (index == FHighBound) {
        RecomputeHighBound();
    }
}

// Searches from the last section and slot downward for the first filled one; an empty array gives
// -1, which makes the list's count 0.
void TTolvSparsePointerArray::RecomputeHighBound()
{
    FHighBound = -1;
    for (auto it = FSections.rbegin(); it != FSections.rend(); ++it) {
        for (int slot = FMask; slot >= 0; --slot) {
            if (it->second[slot]) {
                FHighBound = int((it->first << FShift) | quint32(slot));
                return;
            }
        }
    }
}

// Visits the filled slots in ascending order and stops at the first nonzero result, which it
// returns. The callback may delete the item, since a slot is not read again after the call; the
// freed pointer then stays in the array until it is cleared or destroyed.
int TTolvSparsePointerArray::ForAll(const std::function<int(int, void*)>& fn) const
{
    for (const auto& [number, section] : FSections) {
        for (int slot = 0; slot <= FMask; ++slot) {
            if (void* item = section[slot]) {
                if (const int rc = fn(int((number << FShift) | quint32(slot)), item))
                    return rc;
            }
        }
    }
    return 0;
}

void TTolvSparsePointerArray::Shift(int from, int delta)
{
    // Moving an item up from the largest int would overflow its index, so this is refused before
    // anything has changed.
    if (delta > 0 && FHighBound == std::numeric_limits<int>::max())
        ListError(FHighBound);
    // Items are lifted out first and put back afterwards, so that none lands on a neighbour that
    // has yet to move. With from 3 and delta 1, items at 3 and 5 go to 4 and 6 and slot 3 is left
    // empty.
    std::vector<std::pair<int, void*>> moved;
    for (auto it = FSections.lower_bound(quint32(std::max(from, 0)) >> FShift); it != FSections.end(); ++it) {
        for (int slot = 0; slot <= FMask; ++slot) {
            const int index = int((it->first << FShift) | quint32(slot));
            if (index >= from && it->second[slot]) {
                moved.emplace_back(index, it->second[slot]);
                it->second[slot] = nullptr;
            }
        }
    }
    FCacheIndex = -1;
    FCacheItem = nullptr;
    // PutAt only raises the bound for an item, so it must be lowered first: a lone item moving
    // from 5 to 4 would otherwise leave the bound at 5.
    RecomputeHighBound();
    for (const auto& [index, item] : moved)
        PutAt(index + delta, item);
}

// ---------------------------------------------------------------------------------------------
// TTolvSparseList

TTolvSparseList::TTolvSparseList(TSPAQuantum quantum)
    : FQuantum(quantum), FList(std::make_unique<TTolvSparsePointerArray>(quantum))
{
}

void* TTolvSparseList::Get(int index) const
{
    CheckIndex(index);
    return FList->GetAt(index);
}

void TTolvSparseList::Put(int index, void* item)
{
    CheckIndex(index);
    FList->PutAt(index, item);
    // The count follows the highest filled slot, so storing null at the end shrinks the list.
    // Empty places that Insert counted past that slot last only until the next Put.
    FCount = FList->HighBound() + 1;
}

void TTolvSparseList::Insert(int index, void* item)
{
    CheckIndex(index);
    FList->Shift(index, 1);
    FList->PutAt(index, item);
    // Inserting past the end also counts the gap: index 7 in a list of 3 gives a count of 8.
    FCount = std::max(FCount, index) + 1;
}

void TTolvSparseList::Delete(int index)
{
    // Unlike Get and Put, an index out of range is ignored here, even a negative one.
    if (index < 0 || index >= FCount)
        return;
    // The slot has to be empty before the shift; if the next one is empty too, nothing would
    // overwrite the old pointer.
    FList->PutAt(index, nullptr);
    FList->Shift(index + 1, -1);
    --FCount;
}

void TTolvSparseList::Exchange(int a, int b)
{
    void* first = Get(a);
    void* second = Get(b);
    Put(a, second);
    Put(b, first);
}

void TTolvSparseList::Move(int from, int to)
{
    if (from == to)
        return;
    // The target is the position after removal: moving 1 to 3 in A B C D gives A C D B. A source
    // past the end counts as an empty place, so the items from the target on still shift up by
    // one.
    void* item = Get(from);
    Delete(from);
    Insert(to, item);
}

void TTolvSparseList::Clear()
{
    // Drops the pointers only; an owner must have freed the items before.
    FList = std::make_unique<TTolvSparsePointerArray>(FQuantum);
    FCount = 0;
}

// ---------------------------------------------------------------------------------------------
// TTolvWideStringSparseList

TTolvWideStringSparseList::TTolvWideStringSparseList(TSPAQuantum quantum) : FList(quantum) {}

// Frees the items, not the objects they refer to.
TTolvWideStringSparseList::~TTolvWideStringSparseList()
{
    FList.ForAll([](int, void* item) {
        delete static_cast<TItem*>(item);
        return 0;
    });
}

void TTolvWideStringSparseList::Changed()
{
    if (OnChange)
        OnChange();
}

QString TTolvWideStringSparseList::Get(int index) const
{
    const TItem* item = ItemAt(index);
    return item ? item->Text : QString();
}

QObject* TTolvWideStringSparseList::GetObject(int index) const
{
    const TItem* item = ItemAt(index);
    return item ? item->Object : nullptr;
}

void TTolvWideStringSparseList::Put(int index, const QString& text)
{
    TItem* old = ItemAt(index);
    QObject* object = old ? old->Object : nullptr;
    // An item exists only while it has text or an object; PutObject and Insert keep to the same
    // rule. An emptied text therefore keeps its item if an object is attached.
    if (!text.isEmpty() || object) {
        if (old) {
            old->Text = text;
        } else {
            FList.Put(index, new TItem{object, text});
        }
    } else {
        FList.Put(index, nullptr);
        delete old;
    }
    Changed();
}

void TTolvWideStringSparseList::PutObject(int index, QObject* object)
{
    if (TItem* item = ItemAt(index)) {
        item->Object = object;
        if (!object && item->Text.isEmpty()) {
            FList.Put(index, nullptr);
            delete item;
        }
    } else if (object) {
        FList.Put(index, new TItem{object, QString()});
    }
    Changed();
}

void TTolvWideStringSparseList::Insert(int index, const QString& text, QObject* object)
{
    // An empty entry still takes a position and shifts those after it, but is stored as null.
    FList.Insert(index, (text.isEmpty() && !object) ? nullptr : new TItem{object, text});
    Changed();
}

void TTolvWideStringSparseList::Delete(int index)
{
    CheckIndex(index);
    if (index >= FList.Count())
        return;
    // The list below drops just the pointer, so the item is freed first.
    delete ItemAt(index);
    FList.Delete(index);
    Changed();
}

void TTolvWideStringSparseList::Exchange(int a, int b)
{
    FList.Exchange(a, b);
}

void TTolvWideStringSparseList::Move(int from, int to)
{
    if (from == to)
        return;
    // Copies are needed because Delete frees the item.
    const QString text = Get(from);
    QObject* object = GetObject(from);
    Delete(from);
    Insert(to, text, object);
}

void TTolvWideStringSparseList::Clear()
{
    FList.ForAll([](int, void* item) {
        delete static_cast<TItem*>(item);
        return 0;
    });
    // Must follow the loop, which leaves freed pointers in the slots.
    FList.Clear();
    Changed();
}

void TTolvWideStringSparseList::ForEachStored(const std::function<void(int)>& fn) const
{
    FList.ForAll([&](int index, void*) {
        fn(index);
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// TTolvWideStringGridStrings

int TTolvWideStringGridStrings::Count() const
{
    // The sign of the index tells the kind of view: n above 0 is row n - 1, n below 0 is column -n
    // - 1, and 0 is bound to nothing. So 1 is row 0 and -3 is column 2. A row has as many entries
    // as the grid has columns.
    if (FIndex > 0)
        return FGrid->ColCount();
    if (FIndex < 0)
        return FGrid->RowCount();
    return 0;
}

QString TTolvWideStringGridStrings::Get(int index) const
{
    if (FIndex > 0)
        return FGrid->Cells(index, FIndex - 1);
    if (FIndex < 0)
        return FGrid->Cells(-FIndex - 1, index);
    return QString();
}

QObject* TTolvWideStringGridStrings::GetObject(int index) const
{
    if (FIndex > 0)
        return FGrid->Objects(index, FIndex - 1);
    if (FIndex < 0)
        return FGrid->Objects(-FIndex - 1, index);
    return nullptr;
}

void TTolvWideStringGridStrings::Put(int index, const QString& text)
{
    if (FIndex > 0)
        FGrid->SetCells(index, FIndex - 1, text);
    else if (FIndex < 0)
        FGrid->SetCells(-FIndex - 1, index, text);
}

void TTolvWideStringGridStrings::PutObject(int index, QObject* object)
{
    if (FIndex > 0)
        FGrid->SetObjects(index, FIndex - 1, object);
    else if (FIndex < 0)
        FGrid->SetObjects(-FIndex - 1, index, object);
}

int TTolvWideStringGridStrings::Add(const QString& text)
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (Get(i).isEmpty()) {
            // Fills the first cell without text. An empty text is written as a blank so that the
            // cell counts as taken and the next Add moves on; -1 means there was no room.
            Put(i, text.isEmpty() ? QStringLiteral(" ") : text);
            return i;
        }
    }
    return -1;
}

void TTolvWideStringGridStrings::Clear()
{
    if (FIndex > 0) {
        const int row = FIndex - 1;
        // The positions are collected first because clearing a cell removes its item from the list
        // being walked.
        std::vector<int> stored;
        if (const TTolvWideStringSparseList* list = FGrid->RowList(row))
            list->ForEachStored([&](int c) { stored.push_back(c); });
        for (int c : stored) {
            FGrid->SetObjects(c, row, nullptr);
            FGrid->SetCells(c, row, QString());
        }
    } else if (FIndex < 0) {
        const int col = -FIndex - 1;
        for (int i = Count() - 1; i >= 0; --i) {
            FGrid->SetObjects(col, i, nullptr);
            FGrid->SetCells(col, i, QString());
        }
    }
}

void TTolvWideStringGridStrings::Delete(int)
{
    // Entries stand for the grid's own columns or rows, so a view cannot change its length.
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TTolvWideStringGridStrings::Insert(int, const QString&)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TTolvWideStringGridStrings::Assign(const QStringList& source)
{
    BeginUpdate();
    // Surplus source lines are ignored, and cells beyond a short source keep their content. Cells
    // that are written lose their object.
    const int n = std::min(int(source.size()), Count());
    for (int i = 0; i < n; ++i) {
        Put(i, source.at(i));
        PutObject(i, nullptr);
    }
    EndUpdate();
}

void TTolvWideStringGridStrings::BeginUpdate()
{
    // Calls may nest; only the outermost pair switches the grid's state, and an EndUpdate without
    // a BeginUpdate does nothing.
    if (FUpdates++ == 0)
        FGrid->SetUpdateState(true);
}

void TTolvWideStringGridStrings::EndUpdate()
{
    if (FUpdates > 0 && --FUpdates == 0)
        FGrid->SetUpdateState(false);
}

// ---------------------------------------------------------------------------------------------
// TTolvWideStringGrid

TTolvWideStringGrid::TTolvWideStringGrid()
    : FData(kDefaultCount > kLargeRows ? SPALarge : SPASmall),
      FRowViews(kDefaultCount > kLargeRows ? SPALarge : SPASmall),
      FColViews(kDefaultCount > kLargeColumns ? SPALarge : SPASmall)
{
}

TTolvWideStringGrid::~TTolvWideStringGrid()
{
    // The grid owns its views and rows. The pointers are stored untyped, so each must be cast back
    // to its real type for the right destructor to run.
    for (TTolvSparseList* views : {&FRowViews, &FColViews})
        views->ForAll([](int, void* view) {
            delete static_cast<TTolvWideStringGridStrings*>(view);
            return 0;
        });
    FData.ForAll([](int, void* row) {
        delete static_cast<TTolvWideStringSparseList*>(row);
        return 0;
    });
}

const TTolvWideStringSparseList* TTolvWideStringGrid::RowList(int row) const
{
    // Null for a row that has not been written to; a negative row raises the list error.
    return static_cast<const TTolvWideStringSparseList*>(FData.Get(row));
}

QString TTolvWideStringGrid::Cells(int col, int row) const
{
    // Checked here because a row without a list would otherwise answer a bad column with an empty
    // text.
    CheckIndex(col);
    const TTolvWideStringSparseList* list = RowList(row);
    return list ? list->Get(col) : QString();
}

QObject* TTolvWideStringGrid::Objects(int col, int row) const
{
    CheckIndex(col);
    const TTolvWideStringSparseList* list = RowList(row);
    return list ? list->GetObject(col) : nullptr;
}

TTolvWideStringSparseList& TTolvWideStringGrid::MakeRow(int row)
{
    if (auto* list = static_cast<TTolvWideStringSparseList*>(FData.Get(row)))
        return *list;
    // The section size is chosen from the column count at this moment and stays with the row.
    auto* list = new TTolvWideStringSparseList(FColCount > kLargeColumns ? SPALarge : SPASmall);
    FData.Put(row, list);
    return *list;
}

void TTolvWideStringGrid::SetCells(int col, int row, const QString& text)
{
    // Checked before MakeRow, so that a bad column does not leave a new empty row behind.
    CheckIndex(col);
    CheckIndex(row);
    MakeRow(row).Put(col, text);
    Touch(col, row);
}

void TTolvWideStringGrid::SetObjects(int col, int row, QObject* object)
{
    CheckIndex(col);
    CheckIndex(row);
    MakeRow(row).PutObject(col, object);
    Touch(col, row);
}

TTolvWideStringGridStrings& TTolvWideStringGrid::View(TTolvSparseList& views, int index, int code)
{
    // A view is made at the first request and reused, so repeated calls return the same object,
    // which the grid keeps until its own destruction.
    if (auto* view = static_cast<TTolvWideStringGridStrings*>(views.Get(index)))
        return *view;
    auto* view = new TTolvWideStringGridStrings(this, code);
    views.Put(index, view);
    return *view;
}

TTolvWideStringGridStrings& TTolvWideStringGrid::ColStrings(int col)
{
    return View(FColViews, col, -col - 1);
}

TTolvWideStringGridStrings& TTolvWideStringGrid::RowStrings(int row)
{
    return View(FRowViews, row, row + 1);
}

void TTolvWideStringGrid::Touch(int col, int row)
{
    // Both calls are made for their side effect: the views of this column and row exist
    // afterwards.
    ColStrings(col);
    RowStrings(row);
    if (FUpdating)
        FNeedsRepaint = true;
    else if (OnCellChanged)
        OnCellChanged(col, row);
}

void TTolvWideStringGrid::Repaint()
{
    if (OnRepaint)
        OnRepaint();
}

void TTolvWideStringGrid::SetUpdateState(bool updating)
{
    FUpdating = updating;
    if (!updating && FNeedsRepaint) {
        // Reset before the handler runs, so that changes made inside it can ask for a repaint of
        // their own.
        FNeedsRepaint = false;
        Repaint();
    }
}

void TTolvWideStringGrid::MoveColumn(int from, int to)
{
    // Rows without a list have nothing to move. Views hold a position and not the data, so the
    // view of column 2 shows whatever column is there afterwards.
    FData.ForAll([&](int, void* row) {
        static_cast<TTolvWideStringSparseList*>(row)->Move(from, to);
        return 0;
    });
    Repaint();
}

void TTolvWideStringGrid::MoveRow(int from, int to)
{
    FData.Move(from, to);
    Repaint();
}

void TTolvWideStringGrid::InsertRow(int row)
{
    // Null stands for an empty row, whose list is made when a cell is written. The row count is
    // kept apart because the list's own count may end at the last stored row.
    FData.Insert(row, nullptr);
    ++FRowCount;
    Repaint();
}

void TTolvWideStringGrid::DeleteRow(int row)
{
    CheckIndex(row);
    // The list must be freed before its pointer is dropped. For a row past the stored ones this is
    // null and only the row count goes down.
    delete static_cast<TTolvWideStringSparseList*>(FData.Get(row));
    FData.Delete(row);
    FRowCount = std::max(0, FRowCount - 1);
    Repaint();
}

void TTolvWideStringGrid::InsertColumn(int col)
{
    // With no stored rows the loop below would not run and a negative column would pass unnoticed.
    CheckIndex(col);
    FData.ForAll([&](int, void* row) {
        static_cast<TTolvWideStringSparseList*>(row)->Insert(col, QString());
        return 0;
    });
    ++FColCount;
    Repaint();
}

void TTolvWideStringGrid::DeleteColumn(int col)
{
    CheckIndex(col);
    FData.ForAll([&](int, void* row) {
        // Rows whose stored part ends before this column are left as they are.
        static_cast<TTolvWideStringSparseList*>(row)->Delete(col);
        return 0;
    });
    FColCount = std::max(0, FColCount - 1);
    Repaint();
}

} // namespace harlock
