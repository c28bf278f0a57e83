#include "designer/diagram/vDBDArrange.h"

#include "designer/core/vDBDConnector.h"

#include <algorithm>
#include <unordered_map>

namespace harlock {

namespace {

uint64_t CellKey(int32_t x, int32_t y)
{
    return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}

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

bool TvArrGroup::ForcePass(const std::vector<std::vector<bool>>& linked,
                           std::unordered_map<uint64_t, size_t>& cells)
{
    auto& list = Tables.List;
    const size_t n = list.size();
    for (auto& t : list)
        t->ForceX = t->ForceY = 0;
    bool result = false;
    // The cells are kept in a hash, so a step needs no scan.
    auto step = [&](size_t ti, int32_t dx, int32_t dy, bool& flag) {
        TvArrTable& t = *list[ti];
        const auto it = cells.find(CellKey(t.X + dx, t.Y + dy));
        if (it == cells.end()) {
            cells.erase(CellKey(t.X, t.Y));
            t.X += dx;
            t.Y += dy;
            cells.emplace(CellKey(t.X, t.Y), ti);
            flag = true;
        } else if (linked[ti][it->second]) {
            flag = true;
        }
    };
    for (size_t ti = 0; ti < n; ++ti) {
        TvArrTable& t = *list[ti];
        const std::vector<bool>& links = linked[ti];
        for (size_t ui = 0; ui < n; ++ui) {
            if (ui == ti)
                continue;
            const TvArrTable& u = *list[ui];
            const double dx = u.X - t.X;
            const double dy = u.Y - t.Y;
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
        bool moved = false;
        if (t.ForceX >= 1)
            step(ti, 1, 0, moved);
        else if (t.ForceX <= -1)
            step(ti, -1, 0, moved);
        if (!moved && t.ForceY == 0 && t.ForceX != 0)
            t.ForceY = 1;
        else if (!result)
            result = moved;
        if (t.ForceY >= 1)
            step(ti, 0, 1, result);
        else if (t.ForceY <= -1)
            step(ti, 0, -1, result);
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
    std::vector<std::vector<bool>> linked(n, std::vector<bool>(n, false));
    for (size_t i = 0; i < n; ++i)
        for (TvArrTable* link : list[i]->Links)
            if (const auto it = at.find(link); link && it != at.end())
                linked[i][it->second] = true;
    std::unordered_map<uint64_t, size_t> cells;
    cells.reserve(n * 2);
    for (size_t i = 0; i < n; ++i)
        cells.emplace(CellKey(list[i]->X, list[i]->Y), i);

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
    auto hashOf = [](const TState& s) {
        uint64_t h = 1469598103934665603ull;
        for (int32_t v : s)
            h = (h ^ uint32_t(v)) * 1099511628211ull;
        return h;
    };
    std::vector<TState> states{state()};
    std::vector<QPoint> origins{QPoint(list[0]->X, list[0]->Y)};
    std::unordered_multimap<uint64_t, size_t> seen{{hashOf(states[0]), 0}};
    for (int pass = 1; pass <= vArrMaxPasses; ++pass) {
        const bool moved = ForcePass(linked, cells);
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
    // Spreading: room for objects larger than a cell.
    for (size_t ii = 0; ii < list.size(); ++ii) {
        TvArrTable& i = *list[ii];
        const int32_t sw = ExtraCells(i.WidthL);
        const int32_t sh = ExtraCells(i.HeightL);
        if (sw > 0) {
            int32_t need = 0;
            for (size_t jj = 0; jj < list.size() && need != sw; ++jj) {
                if (jj == ii)
                    continue;
                const TvArrTable& j = *list[jj];
                const int32_t jh = ExtraCells(j.HeightL);
                if (i.X <= j.X && j.X <= i.X + sw &&
                    ((i.Y <= j.Y + jh && j.Y + jh <= i.Y + sh) || (i.Y <= j.Y && j.Y <= i.Y + sh)))
                    need = std::max(need, i.X + sw + 1 - j.X);
            }
            if (need > 0) {
                const int32_t x = i.X;
                for (auto& t : list)
                    if (t->X > x)
                        t->X += need;
                maxX += need;
            }
        }
        if (sh > 0) {
            int32_t need = 0;
            for (size_t jj = 0; jj < list.size() && need != sh; ++jj) {
                if (jj == ii)
                    continue;
                const TvArrTable& j = *list[jj];
                const int32_t jw = ExtraCells(j.WidthL);
                if (i.Y <= j.Y && j.Y <= i.Y + sh &&
                    ((i.X <= j.X + jw && j.X + jw <= i.X + sw) || (i.X <= j.X && j.X <= i.X + sw)))
                    need = std::max(need, i.Y + sh + 1 - j.Y);
            }
            if (need > 0) {
                const int32_t y = i.Y;
                for (auto& t : list)
                    if (t->Y > y)
                        t->Y += need;
                maxY += need;
            }
        }
    }
    GridRect = TvDBDRect(minX, minY, maxX, maxY);
}

namespace {

// The packing of rectangles along the bottom or down the right edge, whichever keeps the whole
// closer to a square.
struct TPacker {
    int32_t PX = 0, PY = 0, W = 0, H = 0, S = 0;
    void Placed(int32_t w, int32_t h)
    {
        if (PY == H) {
            PX += w;
            S = std::max(S, h);
            if (PX + vArrGap > W) {
                W = std::max(W, PX);
                H += S;
                S = 0;
            }
        } else {
            PY += h;
            S = std::max(S, w);
            if (PY + vArrGap > H) {
                H = std::max(H, PY);
                W += S;
                S = 0;
            }
        }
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
    if (Groups.empty())
        return;
    if (Groups.front()->Isolated)
        std::rotate(Groups.begin(), Groups.begin() + 1, Groups.end());
    TPacker p;
    for (auto& group : Groups) {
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
    for (TvArrTable* t : FOrder)
        if (t->Obj)
            t->Obj->MoveTo(t->NewBase);
}

std::vector<QPoint> TvKtArrange::Positions() const
{
    std::vector<QPoint> result;
    for (const TvArrTable* t : FOrder)
        result.push_back(t->NewBase);
    return result;
}

} // namespace harlock
