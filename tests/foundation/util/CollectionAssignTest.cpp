/*
 * Checks that assigning one collection to another copies the items' names with a single update
 * notification, using an item class that copies its own name and a collection that counts calls of
 * Update.
 */
#include "foundation/util/Classes.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

class TNamedItem : public TCollectionItem {
public:
    explicit TNamedItem(TCollection* c = nullptr) : TCollectionItem(c) {}
    void Assign(TPersistent* source) override
    {
        if (auto* other = dynamic_cast<TNamedItem*>(source)) {
            Name = other->Name;
            return;
        }
        // A null source or one of another class fails the cast and is left to the base class.
        TCollectionItem::Assign(source);
    }
    QString Name;
};

class TNamedItems : public TCollection {
public:
    // The item class given here lets Add create TNamedItem objects, which the static casts below
    // rely on.
    TNamedItems() : TCollection(ItemClassOf<TNamedItem>()) {}
    void AddNamed(const QString& name) { static_cast<TNamedItem*>(Add())->Name = name; }
    QStringList Names() const
    {
        QStringList names;
        for (int32_t i = 0; i < Count(); ++i)
            names << static_cast<TNamedItem*>(GetItem(i))->Name;
        return names;
    }

protected:
    void Update(TCollectionItem*) override { ++Updates; }

public:
    int Updates = 0;
};

// Assign replaces the items by copies of the source's, with one update at the end; a
// collection assigned to itself keeps its items.
TEST(CollectionAssign, CopiesItemsInOneUpdateAndKeepsItselfOnSelfAssign)
{
    TNamedItems source;
    source.AddNamed(QStringLiteral("a"));
    source.AddNamed(QStringLiteral("b"));
    TNamedItems target;
    target.AddNamed(QStringLiteral("stale"));
    // Filling the target may already have counted updates, so counting starts again here.
    target.Updates = 0;

    target.Assign(&source);
    EXPECT_EQ(target.Names(), (QStringList{"a", "b"}));
    EXPECT_EQ(target.Updates, 1);

    target.Assign(&target);
    EXPECT_EQ(target.Names(), (QStringList{"a", "b"}));
}

} // namespace
} // namespace harlock
