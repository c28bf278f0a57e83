/*
 * Places boxes on a plane from their sizes and the links between them. The constructor turns the
 * links into partner lists, and Run splits the boxes into connected groups, lays each group out on
 * a grid of 200-unit cells and packs the groups into one area. Within a group, Pass pulls linked
 * boxes together and pushes the others apart, one cell at a time, until nothing changes or a limit
 * is reached. Boxes without links skip the grid and are packed by size. The working state lives in
 * Boxes, and because the boxes move in turn, their order affects the result.
 */
#pragma once
// The arrangement done step by step, every pass run and every cell found by a scan: the
// reference the arranger's results are compared with.

#include <QPoint>

#include <algorithm>
#include <vector>

namespace harlock::testing {

class TDirectArrange {
public:
    // The constructor fills this by position, so a new or moved field means changing the
    // initializer there.
    struct TBox {
        int W = 0, H = 0;
        // Two connectors between the same boxes leave two entries, which does no harm: the list is
        // only searched or tested for being empty.
        std::vector<int> Links; // indexes of the partners, one per connector
        int X = 0, Y = 0;       // grid cell
        // Net force on the box in the current pass, cleared at the start of Pass.
        double FX = 0, FY = 0;
        QPoint Pos;
    };

    // Takes width from x and height from y. Links are index pairs into sizes, and each is recorded
    // at both ends, so later code may look from either side.
    TDirectArrange(const std::vector<QPoint>& sizes, const std::vector<std::pair<int, int>>& links)
    {
        for (const QPoint& s : sizes)
            Boxes.push_back({s.x(), s.y(), {}, 0, 0, 0, 0, {}});
        const int n = int(Boxes.size());
        // Links in connector order, as each box meets the connectors.
        for (int i = 0; i < n; ++i)
            for (const auto& [a, b] : links) {
                // Pairs that point outside the boxes are skipped.
                if (a < 0 || b < 0 || a >= n || b >= n)
                    continue;
                // A box linked to itself gets one entry, its own index. It therefore does not
                // count as isolated and ends up in a group of its own.
                if (a == i)
                    Boxes[size_t(i)].Links.push_back(b);
                else if (b == i)
                    Boxes[size_t(i)].Links.push_back(a);
            }
    }

    // Returns the positions in the order of the sizes given to the constructor. With fewer than
    // two boxes they stay at the origin and Extent is not touched.
    std::vector<QPoint> Run()
    {
        const int n = int(Boxes.size());
        for (auto& b : Boxes)
            b.Pos = QPoint();
        if (n < 2)
            return Positions();
        std::vector<int> pool(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            pool[size_t(i)] = i;
        // The flag is true for the group of boxes without links. There is at most one such group,
        // because the first round takes them all.
        std::vector<std::pair<bool, std::vector<int>>> groups;
        while (!pool.empty()) {
            std::vector<int> group;
            // k moves on only when nothing was removed, since erase brings the next element to the
            // same index.
            for (size_t k = 0; k < pool.size();) {
                if (Boxes[size_t(pool[k])].Links.empty()) {
                    group.push_back(pool[k]);
                    pool.erase(pool.begin() + long(k));
                } else {
                    ++k;
                }
            }
            if (!group.empty()) {
                groups.push_back({true, group});
                continue;
            }
            // The lowest remaining index starts a connected group. With links 0-2 and 2-3 the
            // group grows from 0 to 0, 2 and then 0, 2, 3, and a last round that adds nothing ends
            // it.
            group.push_back(pool.front());
            pool.erase(pool.begin());
            bool movedAny = true;
            while (movedAny) {
                movedAny = false;
                // A copy, because group grows inside the loop; boxes found now are searched from
                // in the next round.
                const std::vector<int> start = group;
                for (int t : start)
                    for (size_t k = 0; k < pool.size();) {
                        const auto& links = Boxes[size_t(pool[k])].Links;
                        if (std::find(links.begin(), links.end(), t) != links.end()) {
                            group.push_back(pool[k]);
                            pool.erase(pool.begin() + long(k));
                            movedAny = true;
                        } else {
                            ++k;
                        }
                    }
            }
            groups.push_back({false, group});
        }
        // An isolated group is always the first one found, and here it goes to the end, so it is
        // placed after the linked groups. If it is the only group, nothing moves.
        if (groups.front().first)
            std::rotate(groups.begin(), groups.begin() + 1, groups.end());
        // px, py is the next free corner, w and h the area filled so far, and s the thickness of
        // the open row or column, 0 when none is open.
        int px = 0, py = 0, w = 0, h = 0, s = 0;
        for (auto& [isolated, group] : groups) {
            if (isolated) {
                LayoutIsolated(group);
                for (int i : group) {
                    Box(i).Pos += QPoint(px, py);
                    w = std::max(w, Box(i).Pos.x() + Box(i).W);
                    h = std::max(h, Box(i).Pos.y() + Box(i).H);
                }
                // This group comes last, so the corner need not be moved on.
                continue;
            }
            int minX, minY, maxX, maxY;
            Layout(group, minX, minY, maxX, maxY);
            const int gw = (maxX - minX + 1) * 200, gh = (maxY - minY + 1) * 200;
            for (int i : group)
                Box(i).Pos = QPoint((Box(i).X - minX) * 200 + px, (Box(i).Y - minY) * 200 + py);
            // py equals h only while a row is being filled below the area; a column is closed
            // before py gets there. For example, a 400x200 group gives w = 400, h = 200 and the
            // next corner (0, 200). Two 200x200 groups then fill that row, and h becomes 400.
            if (py == h) {
                px += gw;
                s = std::max(s, gh);
                if (px + 20 > w) {
                    w = std::max(w, px);
                    h += s;
                    s = 0;
                }
            } else {
                py += gh;
                s = std::max(s, gw);
                if (py + 20 > h) {
                    h = std::max(h, py);
                    w += s;
                    s = 0;
                }
            }
            if (s == 0) {
                // The next strip goes along the shorter side, a column on the right if the area is
                // higher than wide, otherwise a row below, which keeps the area near a square.
                if (h > w) {
                    px = w;
                    py = 0;
                } else {
                    px = 0;
                    py = h;
                }
            }
        }
        Extent = QPoint(w, h);
        return Positions();
    }

    std::vector<TBox> Boxes;
    QPoint Extent;

private:
    TBox& Box(int i) { return Boxes[size_t(i)]; }
    std::vector<QPoint> Positions() const
    {
        std::vector<QPoint> p;
        for (const auto& b : Boxes)
            p.push_back(b.Pos);
        return p;
    }
    bool Linked(int t, int u) const
    {
        const auto& l = Boxes[size_t(t)].Links;
        return std::find(l.begin(), l.end(), u) != l.end();
    }
    // Scans the group and gives the box in that cell, or -1 for a free one. Other groups are not
    // seen, as each has its own grid.
    int At(const std::vector<int>& group, int x, int y) const
    {
        for (int i : group)
            if (Boxes[size_t(i)].X == x && Boxes[size_t(i)].Y == y)
                return i;
        return -1;
    }
    // Moves t one cell if the target is free. If a linked partner is there, t stays but the flag
    // is still set; if another box is there, nothing happens. The flag is never cleared here.
    void Step(const std::vector<int>& group, int t, int dx, int dy, bool& flag)
    {
        const int other = At(group, Box(t).X + dx, Box(t).Y + dy);
        if (other < 0) {
            Box(t).X += dx;
            Box(t).Y += dy;
            flag = true;
        } else if (Linked(t, other)) {
            flag = true;
        }
    }
    // Boxes move one after the other, so later ones already react to the new cells. Returns true
    // if any box moved or was stopped by a partner.
    bool Pass(const std::vector<int>& group)
    {
        for (int i : group)
            Box(i).FX = Box(i).FY = 0;
        bool result = false;
        for (int t : group) {
            for (int u : group) {
                if (u == t)
                    continue;
                const double dx = Box(u).X - Box(t).X, dy = Box(u).Y - Box(t).Y;
                // The same cell has no direction, and going on would divide by zero.
                if (dx == 0 && dy == 0)
                    continue;
                double fx, fy;
                if (dx == 0) {
                    fx = 0;
                    fy = 10000 / dy;
                } else {
                    // e is the horizontal share of the squared distance. For dx = 2, dy = 1 it is
                    // 0.8, giving fx = 4000 and fy = 2000. An unlinked pair turns this into -4000
                    // and -2000, a linked pair into 16000 and 2000, so attraction grows with
                    // distance while repulsion fades.
                    const double e = 1 / (dy * dy / (dx * dx) + 1);
                    fx = 10000 * e / dx;
                    fy = dy != 0 ? (1 - e) * 10000 / dy : 0;
                }
                if (!Linked(t, u)) {
                    fx = -fx;
                    fy = -fy;
                } else {
                    fx = fx * dx * dx;
                    fy = fy * dy * dy;
                }
                Box(t).FX += fx;
                Box(t).FY += fy;
            }
            bool moved = false;
            if (Box(t).FX >= 1)
                Step(group, t, 1, 0, moved);
            else if (Box(t).FX <= -1)
                Step(group, t, -1, 0, moved);
            // All boxes start in one row, where no vertical force can arise. A box that is pushed
            // sideways but cannot step is sent down one cell, which is what breaks up the row.
            if (!moved && Box(t).FY == 0 && Box(t).FX != 0)
                Box(t).FY = 1;
            else if (!result)
                result = moved;
            if (Box(t).FY >= 1)
                Step(group, t, 0, 1, result);
            else if (Box(t).FY <= -1)
                Step(group, t, 0, -1, result);
        }
        return result;
    }
    // Sets X and Y for the group and returns bounds starting at 0, since both paths end in Widen.
    void Layout(const std::vector<int>& group, int& minX, int& minY, int& maxX, int& maxY)
    {
        if (group.size() > 500) {
            // A large group fills the rows of a square in group order.
            int columns = 1;
            // The smallest square that holds the group: 501 boxes take 23 columns, as 22*22 is
            // only 484, and fill 22 rows.
            while (columns * columns < int(group.size()))
                ++columns;
            for (size_t i = 0; i < group.size(); ++i) {
                Box(group[i]).X = int(i) % columns;
                Box(group[i]).Y = int(i) / columns;
            }
            minX = minY = 0;
            maxX = columns - 1;
            maxY = (int(group.size()) - 1) / columns;
            Widen(group, minX, minY, maxX, maxY);
            return;
        }
        // Every box starts in a cell of its own, and Step enters only free cells, so two boxes
        // never share one.
        for (size_t i = 0; i < group.size(); ++i) {
            Box(group[i]).X = int(i);
            Box(group[i]).Y = 0;
        }
        // The limit is needed: two linked boxes side by side keep reporting true without moving,
        // and would never end the loop.
        for (int pass = 0; pass < 5001; ++pass)
            if (!Pass(group))
                break;
        // The bounds include cell 0 even when no box is there; the loops below remove such gaps.
        minX = maxX = minY = maxY = 0;
        for (int i : group) {
            minX = std::min(minX, Box(i).X);
            maxX = std::max(maxX, Box(i).X);
            minY = std::min(minY, Box(i).Y);
            maxY = std::max(maxY, Box(i).Y);
        }
        // Closes empty columns. c stays put after a removal, because the next column has moved
        // into its place. Boxes in columns 3 to 5 end up in 0 to 2. Rows follow in the same way.
        for (int c = minX; c <= maxX;) {
            bool used = false;
            for (int i : group)
                used = used || Box(i).X == c;
            if (used) {
                ++c;
                continue;
            }
            for (int i : group)
                if (Box(i).X > c)
                    --Box(i).X;
            --maxX;
        }
        for (int r = minY; r <= maxY;) {
            bool used = false;
            for (int i : group)
                used = used || Box(i).Y == r;
            if (used) {
                ++r;
                continue;
            }
            for (int i : group)
                if (Box(i).Y > r)
                    --Box(i).Y;
            --maxY;
        }
        Widen(group, minX, minY, maxX, maxY);
    }
    // Each column as many cells wide as its widest box needs, each row as high as its highest.
    void Widen(const std::vector<int>& group, int& minX, int& minY, int& maxX, int& maxY)
    {
        // First grid cell of each old column and row, indexed from minX and minY. A width of 183
        // fits one cell, 184 needs two, since 184 + 16 reaches 200.
        std::vector<int> columnX, rowY;
        int x = 0;
        for (int c = minX; c <= maxX; ++c) {
            int cells = 1;
            for (int i : group)
                if (Box(i).X == c)
                    cells = std::max(cells, 1 + (Box(i).W + 16) / 200);
            columnX.push_back(x);
            x += cells;
        }
        int y = 0;
        for (int r = minY; r <= maxY; ++r) {
            int cells = 1;
            for (int i : group)
                if (Box(i).Y == r)
                    cells = std::max(cells, 1 + (Box(i).H + 16) / 200);
            rowY.push_back(y);
            y += cells;
        }
        for (int i : group) {
            Box(i).X = columnX[size_t(Box(i).X - minX)];
            Box(i).Y = rowY[size_t(Box(i).Y - minY)];
        }
        // Only now may the minimum be reset, as the lookups above subtract the old one.
        minX = minY = 0;
        maxX = x - 1;
        maxY = y - 1;
    }
    // Same packing as in Run, but by box size plus a gap of 20 instead of whole cells. Positions
    // start at 0, 0, and Run adds the group's corner. A first box of 100x50 gives w = 120, h = 70,
    // so the second goes to (0, 70).
    void LayoutIsolated(const std::vector<int>& group)
    {
        int px = 0, py = 0, w = 0, h = 0, s = 0;
        for (int i : group) {
            Box(i).Pos = QPoint(px, py);
            if (py == h) {
                px += Box(i).W + 20;
                s = std::max(s, Box(i).H + 20);
                if (px + 20 > w) {
                    w = std::max(w, px);
                    h += s;
                    s = 0;
                }
            } else {
                py += Box(i).H + 20;
                s = std::max(s, Box(i).W + 20);
                if (py + 20 > h) {
                    h = std::max(h, py);
                    w += s;
                    s = 0;
                }
            }
            if (s == 0) {
                if (h > w) {
                    px = w;
                    py = 0;
                } else {
                    px = 0;
                    py = h;
                }
            }
        }
    }
};

} // namespace harlock::testing
