#pragma once

// The back and forward history of the roots a dependency diagram showed: choosing a new
// root, stepping or jumping through either list, and the entries a history menu offers.

#include <QList>
#include <QString>

#include <optional>

namespace harlock {

struct TDepTreeHistoryEntry {
    QString Name;
    int Kind = 0;
    bool operator==(const TDepTreeHistoryEntry&) const = default;
};

class TDepTreeHistory {
public:
    using Entry = TDepTreeHistoryEntry;

    const QList<Entry>& Back() const { return FBack; }
    const QList<Entry>& Forward() const { return FForward; }
    void Clear();

    // A new root was chosen in the diagram while it showed root (if any): the shown root goes
    // to the front of the back history unless it already stands there; forward is cleared.
    void RootChosen(const std::optional<Entry>& root);
    // Goes to entry n of the back (or forward) history and answers it, the new root: the shown
    // root goes to the other list, and so do the entries skipped on the way.
    Entry GoBack(int n, const std::optional<Entry>& root) { return Go(FBack, FForward, n, root); }
    Entry GoForward(int n, const std::optional<Entry>& root) { return Go(FForward, FBack, n, root); }
    // What a history menu lists: the first entries, at most limit.
    QList<Entry> MenuEntries(bool back, int limit) const;

private:
    static Entry Go(QList<Entry>& list, QList<Entry>& other, int n, const std::optional<Entry>& root);
    QList<Entry> FBack, FForward;
};

} // namespace harlock
