#pragma once

// The "Visible Bands" and "Visible Columns" sub-menus of a plan list: one check button per
// band and per column, which shows or hides it.

#include <functional>

namespace harlock {

class TBarManager;
class TBarSubItem;
class TcxTreeList;

struct TPlanColumnMenus {
    TBarManager* Bars = nullptr;
    TBarSubItem* Bands = nullptr;
    TBarSubItem* Columns = nullptr;
    TcxTreeList* List = nullptr;
    // Whether a column may show at all; unset: every column.
    std::function<bool(int column)> Allowed;

    // Builds the buttons again (in the manager's "Plan Menu" category); the band menu is
    // hidden while the list shows no bands.
    void Build() const;
    // Before a menu opens: each button shows its column's (or band's) state.
    void UpdateColumns() const;
    void UpdateBands() const;

private:
    bool IsAllowed(int column) const { return !Allowed || Allowed(column); }
};

} // namespace harlock
