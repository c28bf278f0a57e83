#pragma once
// Automatic arrangement of a page: connected groups laid out on a coarse grid by a
// force-directed iteration and packed close to a square, loose objects packed after them.
// Columns and rows of a group are as wide and high as their largest objects, and groups are
// packed by their whole extent, so that no two objects overlap.

#include "designer/core/vDBDScaling.h"

#include <QPoint>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

namespace harlock {

class TvDBDFloatObject;
class TvArrTables;
class TvArrPassState;

// The grid cell of a connected group, in logical units.
constexpr int32_t vArrCellSize = 200;
// The gap between loose objects.
constexpr int32_t vArrGap = 20;
// The most force passes a group runs.
constexpr int vArrMaxPasses = 5001;
// The largest group laid out by force passes (each costs the square of its size); a larger one
// fills a square in its breadth-first order.
constexpr int vArrForceLimit = 500;

// One object being arranged.
class TvArrTable {
public:
    // Obj may be null: the table then stands for a box of the given size at the origin.
    TvArrTable(TvDBDFloatObject* obj, int32_t width, int32_t height);

    TvDBDFloatObject* Obj;
    // The partners at the other ends of its connectors, one per connector; null for a partner
    // that is not being arranged.
    std::vector<TvArrTable*> Links;
    TvArrTables* Owner = nullptr;
    int32_t X = 0;
    int32_t Y = 0;
    // The force of the last pass; exact only where a step depended on it closely.
    double ForceX = 0;
    double ForceY = 0;
    int32_t WidthL;
    int32_t HeightL;
    // The offset of the object's rectangle from its base point.
    QPoint RectOffset;
    // Where its base point goes.
    QPoint NewBase;
    // The order of the table in the pool.
    int Index = 0;

    void SetOwner(TvArrTables* tables);
    int LinkCount() const { return int(Links.size()); }
    TvArrTable* Link(int i) const { return i >= 0 && i < LinkCount() ? Links[size_t(i)] : nullptr; }
    bool IsLinkedTo(const TvArrTable* other) const;
    void MoveBaseTo(const QPoint& p) { NewBase = p; }
    int32_t Left() const { return NewBase.x() + RectOffset.x(); }
    int32_t Top() const { return NewBase.y() + RectOffset.y(); }
};

// A list of tables; owns them.
class TvArrTables {
public:
    int Count() const { return int(List.size()); }
    TvArrTable* Items(int i) const
    {
        return i >= 0 && i < Count() ? List[size_t(i)].get() : nullptr;
    }
    std::vector<std::unique_ptr<TvArrTable>> List;
};

// One connected group, or the group of objects without connectors.
class TvArrGroup {
public:
    // Takes its tables out of the pool.
    explicit TvArrGroup(TvArrTables& pool);
    TvArrTables Tables;
    TvDBDRect GridRect;
    bool Isolated = false;

    // The step decisions the passes took, and those that needed the force summed in full.
    int64_t Decisions = 0;
    int64_t Fallbacks = 0;

    void Layout();
    void LayoutIsolated();
    // Set from another thread: the passes end at the next one.
    const std::atomic<bool>* Stop = nullptr;

private:
    void LayoutLarge();
    // Grid columns and rows made as wide and high in cells as their largest objects need; the
    // tables' columns and rows become cells, GridRect the cells of the group.
    void Widen(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);
    void RunPasses();
    // One pass over the tables.
    bool ForcePass(TvArrPassState& state);
    // The force on a table standing at (x, y), summed term by term in table order.
    void ExactForce(size_t ti, int32_t x, int32_t y, const std::vector<std::vector<bool>>& linked);
};

class TvKtArrange {
public:
    // Objects to arrange, and a list in which every connector of the page occurs.
    TvKtArrange(const std::vector<TvDBDFloatObject*>& objects,
                const std::vector<TvDBDFloatObject*>& allObjects);
    // Boxes of the sizes joined by the links (pairs of indexes), without objects.
    TvKtArrange(const std::vector<QPoint>& sizes, const std::vector<std::pair<int, int>>& links);

    // Moves every object; Extent becomes the size of the arrangement when there is a group.
    void Arrange(TvDBDRect& extent);
    // Arrange in two steps: the places computed (no object is touched, so it may run in
    // another thread), then the objects moved to them.
    void Compute(TvDBDRect& extent);
    // Paced runs after each object.
    void Apply(const std::function<void()>& paced = {});
    // Ends a computation running in another thread early; Apply then moves nothing.
    void Stop() { FStop = true; }
    bool Stopped() const { return FStop.load(); }
    // The new base point of every object, in the order given.
    std::vector<QPoint> Positions() const;
    // The step decisions of every group, and those that needed the force summed in full.
    int64_t Decisions() const;
    int64_t Fallbacks() const;

    std::vector<std::unique_ptr<TvArrGroup>> Groups;

private:
    void Build(TvArrTables& pool);
    std::vector<TvArrTable*> FOrder;
    std::atomic<bool> FStop{false};
};

} // namespace harlock
