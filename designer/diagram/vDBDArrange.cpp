#include "designer/diagram/vDBDArrange.h"

#include "designer/core/vDBDConnector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace harlock {

namespace {

// The extra cells an extent of the size covers.
int32_t ExtraCells(int32_t size)
{
    return (size + 16) / vArrCellSize;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

TvArrTable::TvArrTable(TvDBDFloatObject* obj, int32_t width, int32_t height)
    : Obj(obj), WidthL(width), HeightL(height)
{
}

void TvArrTable::SetOwner(TvArrTables* tables)
{
    if (Owner == tables)
        return;
    std::unique_ptr<TvArrTable> self;
    if (Owner) {
        auto& list = Owner->List;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                list.erase(it);
                break;
            }
    }
    if (!self)
        self.reset(this);
    Owner = tables;
    tables->List.push_back(std::move(self));
}

bool TvArrTable::IsLinkedTo(const TvArrTable* other) const
{
    return std::find(Links.begin(), Links.end(), other) != Links.end();
}

// ---------------------------------------------------------------------------
// Groups

TvArrGroup::TvArrGroup(TvArrTables& pool)
{
    std::vector<std::unique_ptr<TvArrTable>>& from = pool.List;
    auto take = [this](std::unique_ptr<TvArrTable> table) {
        table->Owner = &Tables;
        Tables.List.push_back(std::move(table));
    };
    std::vector<std::unique_ptr<TvArrTable>> rest;
    for (auto& table : from)
        if (table->Links.empty())
            take(std::move(table));
        else
            rest.push_back(std::move(table));
    from = std::move(rest);
    if (!Tables.List.empty()) {
        Isolated = true;
        return;
    }
    // Breadth first: each table of the group, in group order, takes every pool table linked
    // to it, in pool order.
    std::unordered_map<const TvArrTable*, std::vector<TvArrTable*>> linkedFrom;
    for (auto& table : from)
        for (TvArrTable* link : table->Links)
            if (link)
                linkedFrom[link].push_back(table.get());
    std::unordered_map<const TvArrTable*, size_t> at;
    for (size_t i = 0; i < from.size(); ++i)
        at[from[i].get()] = i;
    std::vector<bool> taken(from.size(), false);
    auto move = [&](size_t i) {
        taken[i] = true;
        take(std::move(from[i]));
    };
    move(0);
    for (size_t g = 0; g < Tables.List.size(); ++g) {
        const auto it = linkedFrom.find(Tables.List[g].get());
        if (it == linkedFrom.end())
            continue;
        std::vector<size_t> next;
        for (TvArrTable* c : it->second) {
            const size_t i = at[c];
            if (!taken[i])
                next.push_back(i);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        for (size_t i : next)
            move(i);
    }
    std::vector<std::unique_ptr<TvArrTable>> left;
    for (size_t i = 0; i < from.size(); ++i)
        if (!taken[i])
            left.push_back(std::move(from[i]));
    from = std::move(left);
}

// ---------------------------------------------------------------------------
// Force passes
//
// A table steps on four decisions about its summed force: ForceX >= 1, ForceX <= -1,
// ForceY == 0 with ForceX != 0, and ForceY >= 1 or <= -1. The sums themselves are not kept,
// so each pass first sums quickly and with a proven bound on the distance to the exact sum
// (each table in table order, the terms as below); only a decision that the bound leaves open
// takes the exact sum. The steps stay in table order, so each table sees the moves before it.
//
// The quick sum of table t: every other table u at (dx, dy) adds the repulsion
// -(dx, dy) * 10000 / (dx² + dy²), in floats, in sixteen lanes (eight where the machine has no
// 512-bit vectors) each summing at most kChunkSteps terms before the lanes go into doubles; a linked partner adds (dx³ + dx, dy³ + dy) * 10000 / r² in
// doubles, which with the repulsion gives its attraction (dx³, dy³) * 10000 / r². With A the
// computed sum of absolute terms:
// - a float term is off by at most 5 float roundings (dx² + dy², the division, the product;
//   the cells stay within n + vArrMaxPasses of 0, exact in floats), the lane sums by
//   s + 1 more with s <= kChunkSteps terms a lane and twice the halves of the lanes (s with
//   eight lanes and the halves once), so the float part is off by at most (s + 6) * uf * A;
// - the double sums of the lanes and the partners are off by (n + links + 20) * ud * A;
// - the exact sum adds n - 2 roundings of its own, and its terms are off by at most 8 ud of
//   their size, except the y term: 1 - e loses e's error, so it is off by up to
//   6 ud * 10000 * max(|dy|, 1) where dy != 0, summed as off;
// - fused multiply-adds only remove roundings.
// Twice that total is the bound B: it also covers the rounding of B itself and of the
// comparison value - c (a true side with d >= B gives d / (1 + ud) > B / 2). A decision is
// taken where the quick value is more than B from the threshold. B is 0 only when every term
// is zero, and both sums are then exactly 0. The pass is built for the baseline, x86-64-v3 and
// x86-64-v4, picked at load; the exact sum is the original arithmetic, out of line, built for
// the baseline (no fused multiply-add) and without contraction.

namespace {

constexpr double kFloatUnit = 0x1p-24;
constexpr double kDoubleUnit = 0x1p-53;
constexpr size_t kLanes = 16;
constexpr size_t kChunkSteps = 16;
// The padding cell: its distance squared overflows to infinity in floats, so its terms are 0.
constexpr float kFar = 0x1p100f;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
#define HARLOCK_ARR_CLONES __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#define HARLOCK_ARR_WIDE (__builtin_cpu_supports("x86-64-v4") != 0)
#else
#define HARLOCK_ARR_CLONES
#define HARLOCK_ARR_WIDE false
#endif

#if defined(__GNUC__) && !defined(__clang__)
#define HARLOCK_ARR_NO_CONTRACT __attribute__((noinline, optimize("fp-contract=off")))
#else
#define HARLOCK_ARR_NO_CONTRACT __attribute__((noinline))
#endif

using TFloat16 = float __attribute__((vector_size(64)));
using TFloat8 = float __attribute__((vector_size(32)));
using TFloat4 = float __attribute__((vector_size(16)));
using TInt16 = int32_t __attribute__((vector_size(64)));
using TInt8 = int32_t __attribute__((vector_size(32)));
using TDouble4 = double __attribute__((vector_size(32)));

struct TRepulsion {
    double X = 0, Y = 0, AbsX = 0, AbsY = 0;
};

// Adds the halves of the float lanes (twice for sixteen), then the four sums, exactly converted,
// to the double lanes.
inline void AddLanes(TDouble4& to, const TFloat8& v)
{
    const TFloat4 low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
    const TFloat4 high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    to += __builtin_convertvector(low + high, TDouble4);
}

inline void AddLanes(TDouble4& to, const TFloat16& v)
{
    const TFloat8 low = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
    const TFloat8 high = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
    AddLanes(to, TFloat8(low + high));
}

double LaneSum(const TDouble4& v)
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// The sums over count positions (a multiple of kLanes) of (dx, dy) * 10000 / (dx² + dy²) from
// (x, y) and of their absolute values, in lanes of TFloat. A position at (x, y) or at kFar adds
// nothing.
template <class TFloat, class TInt>
inline __attribute__((always_inline)) TRepulsion SumRepulsion(const float* xs, const float* ys,
                                                              size_t count, float x, float y)
{
    constexpr size_t lanes = sizeof(TFloat) / sizeof(float);
    const TFloat zero = {};
    // Below half a unit of 1: adding it leaves every r2 >= 1 as it is.
    const TFloat tiny = zero + 0x1p-30f;
    const TFloat scale = zero + 10000;
    const TInt absBits = TInt{} + 0x7fffffff;
    TDouble4 sx = {}, sy = {}, ax = {}, ay = {};
    for (size_t chunk = 0; chunk < count; chunk += lanes * kChunkSteps) {
        const size_t end = std::min(count, chunk + lanes * kChunkSteps);
        TFloat cx = {}, cy = {}, cax = {}, cay = {};
        for (size_t i = chunk; i < end; i += lanes) {
            TFloat px, py;
            std::memcpy(&px, xs + i, sizeof px);
            std::memcpy(&py, ys + i, sizeof py);
            const TFloat dx = px - x;
            const TFloat dy = py - y;
            // r2 is 0 (the table itself), at least 1, or infinite (kFar): tiny keeps q finite at
            // 0, where the terms stay 0, and changes nothing else.
            const TFloat r2 = dx * dx + dy * dy;
            const TFloat q = scale / (r2 + tiny);
            const TFloat fx = dx * q;
            const TFloat fy = dy * q;
            cx += fx;
            cy += fy;
            cax += (TFloat)((TInt)fx & absBits);
            cay += (TFloat)((TInt)fy & absBits);
        }
        AddLanes(sx, cx);
        AddLanes(sy, cy);
        AddLanes(ax, cax);
        AddLanes(ay, cay);
    }
    return {LaneSum(sx), LaneSum(sy), LaneSum(ax), LaneSum(ay)};
}

// A quick force with its bound.
struct TEstimate {
    double Value = 0;
    double Bound = 0;
    // 1 when the exact force is at least c, 0 when below, -1 when the bound leaves it open.
    int AtLeast(double c) const
    {
        const double d = Value - c;
        return d >= Bound ? 1 : d < -Bound ? 0 : -1;
    }
    int AtMost(double c) const
    {
        const double d = Value - c;
        return d <= -Bound ? 1 : d > Bound ? 0 : -1;
    }
    int IsZero() const
    {
        if (Bound == 0)
            return Value == 0;
        return std::abs(Value) > Bound ? 0 : -1;
    }
};

// The occupied cells and their tables: cell (x, y) is kept in the list of slot (x mod W, y mod H)
// of a torus of W by H slots, powers of two with at least sixteen slots a table, so that near
// cells never share a list and most lists hold one table at most.
class TCellGrid {
public:
    TCellGrid(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
        : FNext(xs.size(), -1), FX(xs), FY(ys)
    {
        unsigned bits = 2;
        while ((size_t(1) << bits) < 16 * xs.size())
            ++bits;
        FShiftX = (bits + 1) / 2;
        FMaskX = (uint32_t(1) << FShiftX) - 1;
        FMaskY = (uint32_t(1) << (bits - FShiftX)) - 1;
        FHeads.assign(size_t(1) << bits, -1);
        for (size_t i = 0; i < xs.size(); ++i) {
            int32_t& head = FHeads[Slot(xs[i], ys[i])];
            FNext[i] = head;
            head = int32_t(i);
        }
    }
    // The table at the cell, or -1.
    int32_t Find(int32_t x, int32_t y) const
    {
        int32_t i = FHeads[Slot(x, y)];
        while (i >= 0 && (FX[size_t(i)] != x || FY[size_t(i)] != y))
            i = FNext[size_t(i)];
        return i;
    }
    void Move(size_t table, int32_t x, int32_t y)
    {
        int32_t* link = &FHeads[Slot(FX[table], FY[table])];
        while (*link != int32_t(table))
            link = &FNext[size_t(*link)];
        *link = FNext[table];
        int32_t& head = FHeads[Slot(x, y)];
        FNext[table] = head;
        head = int32_t(table);
        FX[table] = x;
        FY[table] = y;
    }

private:
    size_t Slot(int32_t x, int32_t y) const
    {
        return (size_t(uint32_t(y) & FMaskY) << FShiftX) | (uint32_t(x) & FMaskX);
    }
    std::vector<int32_t> FHeads, FNext;
    std::vector<int32_t> FX, FY;
    uint32_t FMaskX = 0, FMaskY = 0;
    unsigned FShiftX = 0;
};

} // namespace

// What the passes of a group share.
class TvArrPassState {
public:
    TvArrPassState(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys) : Cells(xs, ys)
    {
    }
    std::vector<std::vector<bool>> Linked;
    // The distinct linked tables of every table, itself left out.
    std::vector<std::vector<size_t>> Partners;
    TCellGrid Cells;
    // The cells as floats, padded to a multiple of the lanes with kFar.
    std::vector<float> Xs, Ys;
    // Sums in sixteen lanes; where the machine has no 512-bit vectors, in eight.
    bool Wide = HARLOCK_ARR_WIDE;
};

HARLOCK_ARR_NO_CONTRACT void TvArrGroup::ExactForce(size_t ti, int32_t x, int32_t y,
                                                    const std::vector<std::vector<bool>>& linked)
{
    auto& list = Tables.List;
    const size_t n = list.size();
    TvArrTable& t = *list[ti];
    const std::vector<bool>& links = linked[ti];
    t.ForceX = t.ForceY = 0;
    for (size_t ui = 0; ui < n; ++ui) {
        if (ui == ti)
            continue;
        const TvArrTable& u = *list[ui];
        const double dx = u.X - x;
        const double dy = u.Y - y;
        if (dx == 0 && dy == 0)
            continue;
        double fx, fy;
        if (dx == 0) {
            fx = 0;
            fy = 10000 / dy;
        } else {
            const double e = 1 / (dy * dy / (dx * dx) + 1);
            fx = 10000 * e / dx;
            fy = dy != 0 ? (1 - e) * 10000 / dy : 0;
        }
        if (!links[ui]) {
            fx = -fx;
            fy = -fy;
        } else {
            fx = fx * dx * dx;
            fy = fy * dy * dy;
        }
        t.ForceX += fx;
        t.ForceY += fy;
    }
}

HARLOCK_ARR_CLONES bool TvArrGroup::ForcePass(TvArrPassState& state)
{
    auto& list = Tables.List;
    const size_t n = list.size();
    bool result = false;
    // The cells are kept in a grid, so a step needs no scan. A table's cell changes in the grid
    // once its turn is over: the target of its second step is neither the cell it left nor the
    // one it passed through.
    auto step = [&](size_t ti, int32_t dx, int32_t dy, bool& flag) {
        TvArrTable& t = *list[ti];
        const int32_t other = state.Cells.Find(t.X + dx, t.Y + dy);
        if (other < 0) {
            t.X += dx;
            t.Y += dy;
            flag = true;
        } else if (state.Linked[ti][size_t(other)]) {
            flag = true;
        }
    };
    for (size_t ti = 0; ti < n; ++ti) {
        TvArrTable& t = *list[ti];
        const TRepulsion r =
            state.Wide ? SumRepulsion<TFloat16, TInt16>(state.Xs.data(), state.Ys.data(),
                                                        state.Xs.size(), float(t.X), float(t.Y))
                       : SumRepulsion<TFloat8, TInt8>(state.Xs.data(), state.Ys.data(),
                                                      state.Xs.size(), float(t.X), float(t.Y));
        double fx = -r.X, fy = -r.Y, ax = r.AbsX, ay = r.AbsY;
        // Where some table is off the row, every other one may be: n bounds the count of terms
        // with dy != 0.
        double off = ay == 0 ? 0 : double(n);
        const std::vector<size_t>& partners = state.Partners[ti];
        const double tx = t.X, ty = t.Y;
        for (size_t ui : partners) {
            const double dx = double(state.Xs[ui]) - tx;
            const double dy = double(state.Ys[ui]) - ty;
            const double q = 10000 / (dx * dx + dy * dy);
            const double cx = (dx * dx * dx + dx) * q;
            const double cy = (dy * dy * dy + dy) * q;
            fx += cx;
            fy += cy;
            ax += std::abs(cx);
            ay += std::abs(cy);
            off += std::abs(dy);
        }
        const double unit = 2 * (double(kChunkSteps + 6) * kFloatUnit +
                                 double(2 * n + partners.size() + 40) * kDoubleUnit);
        TEstimate forceX{fx, unit * ax};
        TEstimate forceY{fy, unit * ay + 2 * 60000 * kDoubleUnit * off};
        ++Decisions;
        // A decision the bound leaves open is taken on the exact force, at the cell the table
        // had before its first step.
        const int32_t x0 = t.X, y0 = t.Y;
        auto decide = [&](auto test) {
            int answer = test();
            if (answer < 0) {
                ++Fallbacks;
                ExactForce(ti, x0, y0, state.Linked);
                forceX = {t.ForceX, 0};
                forceY = {t.ForceY, 0};
                answer = test();
            }
            return answer == 1;
        };
        t.ForceX = forceX.Value;
        t.ForceY = forceY.Value;
        bool moved = false;
        if (decide([&] { return forceX.AtLeast(1); }))
            step(ti, 1, 0, moved);
        else if (decide([&] { return forceX.AtMost(-1); }))
            step(ti, -1, 0, moved);
        bool down;
        if (!moved && decide([&] { return forceY.IsZero(); }) &&
            !decide([&] { return forceX.IsZero(); })) {
            t.ForceY = 1;
            down = true;
        } else {
            if (!result)
                result = moved;
            down = decide([&] { return forceY.AtLeast(1); });
        }
        if (down)
            step(ti, 0, 1, result);
        else if (decide([&] { return forceY.AtMost(-1); }))
            step(ti, 0, -1, result);
        if (t.X != x0 || t.Y != y0) {
            state.Cells.Move(ti, t.X, t.Y);
            state.Xs[ti] = float(t.X);
            state.Ys[ti] = float(t.Y);
        }
    }
    return result;
}

void TvArrGroup::RunPasses()
{
    auto& list = Tables.List;
    const size_t n = list.size();
    std::unordered_map<const TvArrTable*, size_t> at;
    for (size_t i = 0; i < n; ++i)
        at[list[i].get()] = i;
    std::vector<int32_t> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = list[i]->X;
        ys[i] = list[i]->Y;
    }
    TvArrPassState shared(xs, ys);
    shared.Linked.assign(n, std::vector<bool>(n, false));
    for (size_t i = 0; i < n; ++i)
        for (TvArrTable* link : list[i]->Links)
            if (const auto it = at.find(link); link && it != at.end())
                shared.Linked[i][it->second] = true;
    shared.Partners.resize(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (j != i && shared.Linked[i][j])
                shared.Partners[i].push_back(j);
    const size_t padded = (n + kLanes - 1) / kLanes * kLanes;
    shared.Xs.assign(padded, kFar);
    shared.Ys.assign(padded, kFar);
    for (size_t i = 0; i < n; ++i) {
        shared.Xs[i] = float(list[i]->X);
        shared.Ys[i] = float(list[i]->Y);
    }

    // A pass depends only on the positions relative to each other, so once the position vector
    // repeats, shifted or not, the passes cycle: the state the pass limit would stop at is then
    // taken from the cycle, moved on by the shift of every cycle.
    using TState = std::vector<int32_t>;
    auto state = [&] {
        TState s(2 * n);
        for (size_t i = 0; i < n; ++i) {
            s[2 * i] = list[i]->X - list[0]->X;
            s[2 * i + 1] = list[i]->Y - list[0]->Y;
        }
        return s;
    };
    // Four independent lanes, so that the multiplications overlap.
    auto hashOf = [](const TState& s) {
        uint64_t h[4] = {1469598103934665603ull, 1ull, 2ull, 3ull};
        size_t i = 0;
        for (; i + 4 <= s.size(); i += 4)
            for (size_t k = 0; k < 4; ++k)
                h[k] = (h[k] ^ uint32_t(s[i + k])) * 1099511628211ull;
        for (; i < s.size(); ++i)
            h[0] = (h[0] ^ uint32_t(s[i])) * 1099511628211ull;
        return ((h[0] * 31 + h[1]) * 31 + h[2]) * 31 + h[3];
    };
    std::vector<TState> states{state()};
    std::vector<QPoint> origins{QPoint(list[0]->X, list[0]->Y)};
    std::unordered_multimap<uint64_t, size_t> seen{{hashOf(states[0]), 0}};
    for (int pass = 1; pass <= vArrMaxPasses; ++pass) {
        if (Stop && Stop->load())
            return;
        const bool moved = ForcePass(shared);
        if (!moved)
            return;
        TState now = state();
        const QPoint origin(list[0]->X, list[0]->Y);
        const uint64_t h = hashOf(now);
        const auto range = seen.equal_range(h);
        for (auto it = range.first; it != range.second; ++it) {
            if (states[it->second] != now)
                continue;
            const size_t first = it->second;
            const size_t length = size_t(pass) - first;
            const size_t cycles = (size_t(vArrMaxPasses) - first) / length;
            const size_t at = first + (size_t(vArrMaxPasses) - first) % length;
            const QPoint shift = origin - origins[first];
            const QPoint end = origins[at] + shift * int(cycles);
            const TState& last = states[at];
            for (size_t i = 0; i < n; ++i) {
                list[i]->X = end.x() + last[2 * i];
                list[i]->Y = end.y() + last[2 * i + 1];
            }
            return;
        }
        seen.emplace(h, states.size());
        states.push_back(std::move(now));
        origins.push_back(origin);
    }
}

void TvArrGroup::Layout()
{
    auto& list = Tables.List;
    if (list.size() > size_t(vArrForceLimit)) {
        LayoutLarge();
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->X = int32_t(i);
        list[i]->Y = 0;
    }
    RunPasses();
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& t : list) {
        minX = std::min(minX, t->X);
        maxX = std::max(maxX, t->X);
        minY = std::min(minY, t->Y);
        maxY = std::max(maxY, t->Y);
    }
    // Empty columns and rows go.
    auto squeeze = [&list](int32_t TvArrTable::*coord, int32_t from, int32_t& to) {
        std::vector<int32_t> used;
        for (const auto& t : list)
            used.push_back(t.get()->*coord);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        // Each coordinate moves left by the number of empty lines between from and it.
        int32_t removed = 0;
        std::unordered_map<int32_t, int32_t> shift;
        int32_t expect = from;
        for (int32_t v : used) {
            if (v < from)
                continue;
            removed += v - expect;
            shift[v] = removed;
            expect = v + 1;
        }
        removed += std::max(0, to + 1 - expect);
        for (auto& t : list) {
            int32_t& c = t.get()->*coord;
            if (c >= from)
                c -= shift[c];
        }
        to -= removed;
    };
    squeeze(&TvArrTable::X, minX, maxX);
    squeeze(&TvArrTable::Y, minY, maxY);
    Widen(minX, maxX, minY, maxY);
}

void TvArrGroup::LayoutLarge()
{
    // The tables in group order (breadth first from the first one) fill the rows of a square.
    auto& list = Tables.List;
    const int32_t columns = std::max<int32_t>(1, int32_t(std::ceil(std::sqrt(double(list.size())))));
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->X = int32_t(i) % columns;
        list[i]->Y = int32_t(i) / columns;
    }
    Widen(0, columns - 1, 0, (int32_t(list.size()) - 1) / columns);
}

void TvArrGroup::Widen(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY)
{
    // Every column is as many cells wide as its widest object needs, every row as high as its
    // highest one: no object reaches into a neighbour's cell, nor out of the group.
    auto& list = Tables.List;
    std::vector<int32_t> columns(size_t(maxX - minX + 1), 1), rows(size_t(maxY - minY + 1), 1);
    for (const auto& t : list) {
        int32_t& c = columns[size_t(t->X - minX)];
        c = std::max(c, 1 + ExtraCells(t->WidthL));
        int32_t& r = rows[size_t(t->Y - minY)];
        r = std::max(r, 1 + ExtraCells(t->HeightL));
    }
    auto starts = [](std::vector<int32_t>& sizes) {
        int32_t at = 0;
        for (int32_t& size : sizes) {
            const int32_t next = at + size;
            size = at;
            at = next;
        }
        return at;
    };
    const int32_t width = starts(columns), height = starts(rows);
    for (auto& t : list) {
        t->X = columns[size_t(t->X - minX)];
        t->Y = rows[size_t(t->Y - minY)];
    }
    GridRect = TvDBDRect(0, 0, width - 1, height - 1);
}

namespace {

// The packing of rectangles along the bottom or down the right edge, whichever keeps the whole
// closer to a square.
struct TPacker {
    int32_t PX = 0, PY = 0, W = 0, H = 0, S = 0;
    // One step along a line: past its end the line closes and the next starts beside it.
    void Step(int32_t& pos, int32_t& along, int32_t& across, int32_t size, int32_t thickness)
    {
        pos += size;
        S = std::max(S, thickness);
        if (pos + vArrGap > along) {
            along = std::max(along, pos);
            across += S;
            S = 0;
        }
    }
    void Placed(int32_t w, int32_t h)
    {
        if (PY == H)
            Step(PX, W, H, w, h);
        else
            Step(PY, H, W, h, w);
        if (S == 0) {
            if (H > W) {
                PX = W;
                PY = 0;
            } else {
                PX = 0;
                PY = H;
            }
        }
    }
};

} // namespace

void TvArrGroup::LayoutIsolated()
{
    TPacker p;
    for (auto& t : Tables.List) {
        t->MoveBaseTo(QPoint(p.PX, p.PY));
        p.Placed(t->WidthL + vArrGap, t->HeightL + vArrGap);
    }
}

// ---------------------------------------------------------------------------
// Arranger

TvKtArrange::TvKtArrange(const std::vector<TvDBDFloatObject*>& objects,
                         const std::vector<TvDBDFloatObject*>& allObjects)
{
    if (objects.size() < 2)
        return;
    TvArrTables pool;
    std::unordered_map<const TvDBDFloatObject*, std::vector<TvDBDFloatObject*>> partners;
    for (TvDBDFloatObject* obj : allObjects)
        if (auto* c = qobject_cast<TvDBDConnector*>(obj)) {
            if (c->Source())
                partners[c->Source()].push_back(c->Dest());
            if (c->Dest() && c->Dest() != c->Source())
                partners[c->Dest()].push_back(c->Source());
        }
    std::unordered_map<const TvDBDFloatObject*, TvArrTable*> first;
    for (TvDBDFloatObject* obj : objects) {
        const TvDBDRect r = obj->GetObjRect();
        auto table = std::make_unique<TvArrTable>(obj, obj->WidthL(), obj->HeightL());
        table->RectOffset = r.TopLeft() - obj->GetBasePoint();
        table->NewBase = obj->GetBasePoint();
        table->Index = pool.Count();
        table->Owner = &pool;
        first.emplace(obj, table.get());
        FOrder.push_back(table.get());
        pool.List.push_back(std::move(table));
    }
    for (auto& table : pool.List) {
        const auto it = partners.find(table->Obj);
        if (it == partners.end())
            continue;
        for (TvDBDFloatObject* other : it->second) {
            const auto f = first.find(other);
            table->Links.push_back(f == first.end() ? nullptr : f->second);
        }
    }
    Build(pool);
}

TvKtArrange::TvKtArrange(const std::vector<QPoint>& sizes,
                         const std::vector<std::pair<int, int>>& links)
{
    if (sizes.size() < 2) {
        return;
    }
    TvArrTables pool;
    for (const QPoint& size : sizes) {
        auto table = std::make_unique<TvArrTable>(nullptr, size.x(), size.y());
        table->Index = pool.Count();
        table->Owner = &pool;
        FOrder.push_back(table.get());
        pool.List.push_back(std::move(table));
    }
    const int n = int(sizes.size());
    for (const auto& [a, b] : links) {
        if (a < 0 || b < 0 || a >= n || b >= n)
            continue;
        FOrder[size_t(a)]->Links.push_back(FOrder[size_t(b)]);
        if (a != b)
            FOrder[size_t(b)]->Links.push_back(FOrder[size_t(a)]);
    }
    Build(pool);
}

void TvKtArrange::Build(TvArrTables& pool)
{
    while (pool.Count() > 0)
        Groups.push_back(std::make_unique<TvArrGroup>(pool));
}

void TvKtArrange::Arrange(TvDBDRect& extent)
{
    Compute(extent);
    Apply();
}

void TvKtArrange::Apply(const std::function<void()>& paced)
{
    if (Groups.empty() || Stopped())
        return;
    for (TvArrTable* t : FOrder)
        if (t->Obj) {
            t->Obj->MoveTo(t->NewBase);
            if (paced)
                paced();
        }
}

void TvKtArrange::Compute(TvDBDRect& extent)
{
    if (Groups.empty())
        return;
    if (Groups.front()->Isolated)
        std::rotate(Groups.begin(), Groups.begin() + 1, Groups.end());
    TPacker p;
    for (auto& group : Groups) {
        if (Stopped())
            return;
        group->Stop = &FStop;
        if (group->Isolated) {
            group->LayoutIsolated();
            for (auto& t : group->Tables.List) {
                t->MoveBaseTo(t->NewBase + QPoint(p.PX, p.PY));
                p.W = std::max(p.W, t->Left() + t->WidthL);
                p.H = std::max(p.H, t->Top() + t->HeightL);
            }
            continue;
        }
        group->Layout();
        const TvDBDRect& g = group->GridRect;
        for (auto& t : group->Tables.List)
            t->MoveBaseTo(QPoint((t->X - g.Left) * vArrCellSize + p.PX,
                                 (t->Y - g.Top) * vArrCellSize + p.PY));
        p.Placed((g.Right - g.Left + 1) * vArrCellSize, (g.Bottom - g.Top + 1) * vArrCellSize);
    }
    extent = TvDBDRect(0, 0, p.W, p.H);
}

int64_t TvKtArrange::Decisions() const
{
    int64_t count = 0;
    for (const auto& group : Groups)
        count += group->Decisions;
    return count;
}

int64_t TvKtArrange::Fallbacks() const
{
    int64_t count = 0;
    for (const auto& group : Groups)
        count += group->Fallbacks;
    return count;
}

std::vector<QPoint> TvKtArrange::Positions() const
{
    std::vector<QPoint> result;
    for (const TvArrTable* t : FOrder)
        result.push_back(t->NewBase);
    return result;
}

} // namespace harlock
