/*
 * Checks that the XML serializer matches named collection items by name, appends those it does not
 * find, and leaves unchanged objects out of what it writes. CreateCollectionItem is first called
 * directly, then reached through Deserialize on a small root object with a collection property.
 */
#include "metamodel/core/IBXMLSerializer.h"
#include "metamodel/core/MetaNamedItems.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Passes the item class to the base, so the collection can be default-constructed as a plain
// member.
class TNamedItems : public TMetaNamedItemCollection {
public:
    TNamedItems() : TMetaNamedItemCollection(NamedItemClassOf<TMetaNamedItem>()) {}
};

} // namespace

// Root for Deserialize: the Items element in the text matches the property of that name, which has
// no setter.
class TProjectLike : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TMetaNamedItemCollection* Items READ GetItems CONSTANT)
public:
    TProjectLike() { Items.setParent(this); }
    TMetaNamedItemCollection* GetItems() { return &Items; }
    TNamedItems Items;
};

namespace {

} // namespace

TEST(IBXMLSerializer, NamedItemsAreFoundOrAppended)
{
    TNamedItems items;
    auto* a = static_cast<TMetaNamedItem*>(items.Add());
    a->SetName("ALPHA");
    TIFXMLSerializer s;
    EXPECT_EQ(s.CreateCollectionItem(&items, "ALPHA"), a);
    TCollectionItem* b = s.CreateCollectionItem(&items, "BETA");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(static_cast<TMetaNamedItem*>(b)->GetName(), "BETA");
    // Asking again for BETA must return the item just appended, or repeated reads would pile up
    // duplicates.
    EXPECT_EQ(s.CreateCollectionItem(&items, "BETA"), b);

    // Other collections make their own items.
    TCollection plain(ItemClassOf<TCollectionItem>());
    EXPECT_EQ(s.CreateCollectionItem(&plain, "X"), nullptr);

    // Named items read from a project text fill the item of that name.
    TProjectLike project;
    auto* p = static_cast<TMetaNamedItem*>(project.Items.Add());
    p->SetName("ALPHA");
    s.Deserialize(&project, "<TProjectLike><Items>"
                            "<TMetaNamedItem><Name>ALPHA</Name></TMetaNamedItem>"
                            "<TMetaNamedItem><Name>GAMMA</Name></TMetaNamedItem>"
                            "</Items></TProjectLike>");
    ASSERT_EQ(project.Items.Count(), 2); // ALPHA filled again, GAMMA appended
    // Pointer identity proves ALPHA was reused, so pointers held elsewhere stay valid.
    EXPECT_EQ(project.Items.GetItem(0), p);
    EXPECT_EQ(project.Items.GetItem(1)->GetName(), "GAMMA");

    // What is written: unchanged collections and model objects without changes are left out.
    EXPECT_FALSE(s.CanSerializeObject(&items));
    EXPECT_TRUE(s.CanSerializeCollection(&plain));
    EXPECT_FALSE(s.CanSerializeCollection(nullptr));
    EXPECT_EQ(s.CanSerializeCollection(&items), items.IsModified());
    QObject modelObject, other;
    // An empty optional leaves the decision to the serializer; false keeps the object out.
    TIFXMLSerializer::SetModifiedQuery([&](QObject* o) -> std::optional<bool> {
        if (o == &modelObject)
            return false;
        return std::nullopt;
    });
    EXPECT_FALSE(s.CanSerializeObject(&modelObject));
    EXPECT_TRUE(s.CanSerializeObject(&other));
    // The static query holds a reference to a local object and must not outlive it.
    TIFXMLSerializer::SetModifiedQuery(nullptr);
}

#include "IBXMLSerializerTest.moc"
