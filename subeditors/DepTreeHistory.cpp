/*
 * Keeps back and forward lists of roots, nearest first; RootChosen records a root and drops the
 * forward list, while Go moves entries across.
 */
#include "subeditors/DepTreeHistory.h"

namespace harlock {

void TDepTreeHistory::Clear()
{
    FBack.clear();
    FForward.clear();
}

void TDepTreeHistory::RootChosen(const std::optional<Entry>& root)
{
    if (root && (FBack.isEmpty() || FBack.first().Name != root->Name))
        FBack.prepend(*root);
    FForward.clear();
}

TDepTreeHistory::Entry TDepTreeHistory::Go(QList<Entry>& list, QList<Entry>& other, int n,
                                           const std::optional<Entry>& root)
{
    if (n < 0 || n >= list.size())
        return root.value_or(Entry{});
    // With root R, list A, B, C and n 2, other starts B, A, R and C is returned. Neighbours with
    // equal names are stored once.
    if (root && (other.isEmpty() || other.first().Name != root->Name))
        other.prepend(*root);
    const Entry target = list.at(n);
    for (int i = 0; i < n; ++i) {
        const Entry skipped = list.takeFirst();
        if (other.isEmpty() || other.first().Name != skipped.Name)
            other.prepend(skipped);
    }
    list.removeFirst();
    return target;
}

QList<TDepTreeHistory::Entry> TDepTreeHistory::MenuEntries(bool back, int limit) const
{
    const QList<Entry>& list = back ? FBack : FForward;
    return list.mid(0, std::max(0, limit));
}

} // namespace harlock
