/*
 * Checks that a collection of named items finds its members through a hashed key and keeps that
 * index in step with renames, frees, moves and copies. The key is made of name, name space and
 * item type, and small collection subclasses switch case folding, name spaces or quoting to show
 * how each changes lookup and formatting. An item enters a collection through Add and can be found
 * once it has been named. Later tests cover sorted insertion, unique names, name lists and item
 * classes that bring their own hash text and table size.
 */
#include "metamodel/core/MetaNamedItems.h"

#include <QVariant>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TMetaNamedItemClass NamedClass()
{
    return NamedItemClassOf<TMetaNamedItem>();
}

class CaseInsensitiveCollection : public TMetaNamedItemCollection {
public:
    CaseInsensitiveCollection() : TMetaNamedItemCollection(NamedClass()) {}
    bool IsCaseSensitive() const override { return false; }
};

class SpacedCollection : public TMetaNamedItemCollection {
public:
    SpacedCollection() : TMetaNamedItemCollection(NamedClass()) {}
    bool UsesNameSpaces() const override { return true; }
};

class QuotingCollection : public TMetaNamedItemCollection {
public:
    QuotingCollection() : TMetaNamedItemCollection(NamedClass()) {}
    QByteArray NameFormat() const override { return "\"%s\""; }
};

// Naming comes after Add because an unnamed item is not in the hash table. The cast is needed
// since Add hands back a more general type. A type of -1 stands for no type; its type text is
// empty.
TMetaNamedItem* AddItem(TMetaNamedItemCollection& c, const QByteArray& name,
                        const QByteArray& space = {}, int32_t type = -1)
{
    auto* item = static_cast<TMetaNamedItem*>(c.Add());
    item->SetNameAndSpace(name, space, type);
    return item;
}

// Reads names in index order, with the name space and without quotes, so one comparison checks
// both contents and sequence.
QByteArrayList Names(TMetaNamedItemCollection& c)
{
    QByteArrayList names;
    for (int32_t i = 0; i < c.Count(); ++i)
        names << c.GetItem(i)->GetQualifiedName(false, false);
    return names;
}

} // namespace

TEST(MetaNamedItems, HashValueOfText)
{
    // Fixed results pin the hash for texts of 3, 5 and 9 characters. Each lies below 4093, as a
    // bucket number in a table of 4093 buckets has to.
    EXPECT_EQ(FullNameHashValue("A.B", 3037, 8741, 4093), 3959u);
    EXPECT_EQ(FullNameHashValue("ABCDE", 3037, 8741, 4093), 1505u);
    EXPECT_EQ(FullNameHashValue("ABCDEFGHI", 3037, 8741, 4093), 2004u);
    // Name space, a dot, the type in hex and the name are run together: 10 becomes 0A, padded to
    // two digits. Two digits are a minimum and not a limit, since 300 is 0x12C and gives 12C.
    EXPECT_EQ(TMetaNamedItem::BaseHashText("NS", "T", 10), "NS.0AT");
    EXPECT_EQ(TMetaNamedItem::ItemTypeText(-1), "");
    EXPECT_EQ(TMetaNamedItem::ItemTypeText(300), "12C");
}

TEST(MetaNamedItems, RenameKeepsTheIndexRight)
{
    TMetaNamedItemCollection c(NamedClass());
    TMetaNamedItem* item = AddItem(c, "ORDERS");
    AddItem(c, "CUSTOMERS");
    EXPECT_EQ(c.FindItem("ORDERS", {}, -1), item);

    // SetName has to take the item out under the old key and enter it under the new one, or the
    // old name would still be found. The index stays 0: a rename does not move the item.
    item->SetName("ORDERS_OLD");
    EXPECT_EQ(c.FindItem("ORDERS", {}, -1), nullptr);
    EXPECT_EQ(c.FindItem("ORDERS_OLD", {}, -1), item);
    EXPECT_EQ(c.IndexOfItem("ORDERS_OLD", {}, -1), 0);

    // Through the published property as the storing does.
    item->setProperty("Name", QVariant::fromValue(QByteArray("INVOICES")));
    EXPECT_EQ(c.FindByName("INVOICES", -1), item);
    EXPECT_EQ(c.FindByName("ORDERS_OLD", -1), nullptr);

    // Freed items leave the table.
    delete item;
    // Deleting the item directly also takes it out of the collection, so the count falls from 2 to
    // 1.
    EXPECT_EQ(c.FindItem("INVOICES", {}, -1), nullptr);
    EXPECT_EQ(c.Count(), 1);

    // An item that was never named is not in the table.
    c.Add();
    EXPECT_EQ(c.FindItem("", {}, -1), nullptr);
}

TEST(MetaNamedItems, LookupIsHashedOverManyItems)
{
    TMetaNamedItemCollection c(NamedClass());
    // 40930 items over 4093 buckets make 10 per bucket on average. The bound of 60 below leaves
    // room for an uneven spread but fails when many keys gather in one bucket.
    const int n = 40930;
    for (int i = 0; i < n; ++i)
        AddItem(c, "TABLE_" + QByteArray::number(i));
    for (int i = 0; i < n; i += 97)
        ASSERT_EQ(c.FindItem("TABLE_" + QByteArray::number(i), {}, -1)->Index(), i);
    // Chains stay short: the lookup walks one bucket, not the collection.
    TFullNameHashTable* table = c.GetHashTable();
    int longest = 0;
    for (int b = 0; b < table->Buckets().Count(); ++b) {
        int length = 0;
        for (TDLListItem* node = table->Buckets().Bucket(b); node; node = node->Next())
            ++length;
        longest = std::max(longest, length);
    }
    EXPECT_EQ(table->Buckets().Count(), 4093);
    EXPECT_LT(longest, 60);
}

TEST(MetaNamedItems, TypeAndCaseBelongToTheKey)
{
    TMetaNamedItemCollection sensitive(NamedClass());
    // Two items may share a name when their types differ. The lookup must match the type too, so
    // type 3 finds nothing.
    TMetaNamedItem* t1 = AddItem(sensitive, "ORDERS", {}, 1);
    TMetaNamedItem* t2 = AddItem(sensitive, "ORDERS", {}, 2);
    EXPECT_EQ(sensitive.FindItem("ORDERS", {}, 1), t1);
    EXPECT_EQ(sensitive.FindItem("ORDERS", {}, 2), t2);
    EXPECT_EQ(sensitive.FindItem("ORDERS", {}, 3), nullptr);
    EXPECT_EQ(sensitive.FindItem("orders", {}, 1), nullptr);

    // The type is cut to eight bits: 0x1FF is stored as 0xFF. A search with 0x1FF still succeeds,
    // so the lookup has to reduce its argument the same way. SetItemType7 keeps seven bits, giving
    // 0x7F.
    t1->SetItemType(0x1FF);
    EXPECT_EQ(t1->GetItemType(), 0xFF);
    EXPECT_EQ(sensitive.FindItem("ORDERS", {}, 0x1FF), t1);
    t1->SetItemType7(0x1FF);
    EXPECT_EQ(sensitive.FindItem("ORDERS", {}, 0x7F), t1);

    // Hash and comparison must fold case alike. If the comparison alone did, a search for "orders"
    // could look in another bucket than the one holding "ORDERS".
    CaseInsensitiveCollection insensitive;
    TMetaNamedItem* o = AddItem(insensitive, "ORDERS");
    EXPECT_EQ(insensitive.FindItem("orders", {}, -1), o);
    EXPECT_EQ(insensitive.FindItem("Orders", {}, -1), o);
    // Beyond ASCII the same upper-casing is used for hash and equality.
    TMetaNamedItem* u = AddItem(insensitive, "ÜBERSICHT");
    EXPECT_EQ(insensitive.FindItem("übersicht", {}, -1), u);
}

TEST(MetaNamedItems, NameSpaces)
{
    TMetaNamedItemCollection plain(NamedClass());
    TMetaNamedItem* a = AddItem(plain, "T");
    // Without name spaces the setter leaves the space empty, and the lookup ignores the space it
    // is given.
    a->SetNameSpace("S");
    EXPECT_EQ(a->NameSpace(), "");
    EXPECT_EQ(plain.FindItem("T", "anything", -1), a);

    SpacedCollection spaced;
    TMetaNamedItem* s1 = AddItem(spaced, "T", "A");
    TMetaNamedItem* s2 = AddItem(spaced, "T", "B");
    EXPECT_EQ(spaced.FindItem("T", "A", -1), s1);
    EXPECT_EQ(spaced.FindItem("T", "B", -1), s2);
    EXPECT_EQ(spaced.FindByName("B.T", -1), s2);
    EXPECT_EQ(s2->GetQualifiedName(false, false), "B.T");

    // A.B.C is tried as A + B.C, then as A.B + C.
    TMetaNamedItem* abc = AddItem(spaced, "C", "A.B");
    EXPECT_EQ(spaced.FindByName("A.B.C", -1), abc);
    // Now both splits of A.B.C exist. The shorter space A is tried first, so this item hides the
    // earlier one, although that was added before it.
    TMetaNamedItem* a_bc = AddItem(spaced, "B.C", "A");
    EXPECT_EQ(spaced.FindByName("A.B.C", -1), a_bc);
    // A trailing separator means all name.
    TMetaNamedItem* dotted = AddItem(spaced, "X.");
    EXPECT_EQ(spaced.FindByName("X.", -1), dotted);
}

TEST(MetaNamedItems, MovingAnItemToAnotherCollectionMovesItsKey)
{
    TMetaNamedItemCollection first(NamedClass());
    TMetaNamedItemCollection second(NamedClass());
    TMetaNamedItem* item = AddItem(first, "T");
    AddItem(first, "U");
    // The key must leave the first table and enter the second. The rename that follows then works
    // on the second table, and U in the first stays findable.
    item->SetCollection(&second);
    EXPECT_EQ(first.FindItem("T", {}, -1), nullptr);
    EXPECT_EQ(second.FindItem("T", {}, -1), item);
    item->SetName("V");
    EXPECT_EQ(second.FindItem("V", {}, -1), item);
    EXPECT_NE(first.FindItem("U", {}, -1), nullptr);
}

TEST(MetaNamedItems, SortedPositions)
{
    SpacedCollection c;
    AddItem(c, "Zeta");
    AddItem(c, "alpha");
    // Order goes by byte value, so capitals come before small letters: B (66), Z (90), a (97), b
    // (98). Hence Beta goes to 0 and beta to 2. The qualified text does not decide: "A.Zeta" would
    // sort before "Zeta", yet the position is 1. An equal name is placed after the existing one.
    EXPECT_EQ(c.FindInsertPosition("Beta", {}), 0);
    EXPECT_EQ(c.FindInsertPosition("beta", {}), 2);
    EXPECT_EQ(c.FindInsertPosition("Zeta", "A"), 1);
    EXPECT_EQ(c.FindInsertPosition("Zeta", ""), 1);

    // AddNamed uses the name to choose the position and leaves the item unnamed. The caller must
    // set the same name, or the item sits at a place that does not fit it.
    TMetaNamedItem* fresh = c.AddNamed("Beta", {});
    EXPECT_EQ(fresh->Index(), 0);
    EXPECT_EQ(fresh->GetName(), "");
    fresh->SetName("Beta");
    EXPECT_EQ(Names(c), (QByteArrayList{"Beta", "Zeta", "alpha"}));

    // Resort moves a renamed item to its place, through a copy.
    TMetaNamedItem* z = c.GetItem(1);
    // The rename leaves Beta, beta2, alpha, which is out of order. As Resort works through a copy,
    // continue with the returned pointer and not with z.
    z->SetName("beta2");
    TMetaNamedItem* moved = c.Resort(z);
    EXPECT_EQ(Names(c), (QByteArrayList{"Beta", "alpha", "beta2"}));
    EXPECT_EQ(c.FindItem("beta2", {}, -1), moved);
    // Already in place: the same item comes back.
    EXPECT_EQ(c.Resort(moved), moved);
}

TEST(MetaNamedItems, GenerateUniqueName)
{
    // A start of -2 returns the base if it is free; otherwise it counts on from the base's
    // trailing number, or from 1 without one. T5 is split into T and 5, so the next try is T6,
    // then T7. With the base taken, -1 begins at 0 and 5 begins at 5.
    struct Case {
        QByteArrayList existing;
        QByteArray base;
        int32_t start;
        QByteArray expected;
    } cases[] = {
        {{}, "NEW_TABLE", -2, "NEW_TABLE"},
        {{"NEW_TABLE"}, "NEW_TABLE", -2, "NEW_TABLE1"},
        {{"NEW_TABLE", "NEW_TABLE1", "NEW_TABLE2"}, "NEW_TABLE", -2, "NEW_TABLE3"},
        {{"NEW_TABLE"}, "NEW_TABLE", -1, "NEW_TABLE0"},
        {{"NEW_TABLE"}, "NEW_TABLE", 5, "NEW_TABLE5"},
        {{"T", "T5"}, "T5", -2, "T6"},
        {{"T", "T5", "T6"}, "T5", -2, "T7"},
        // The trailing 10 is no number: the scan stops at the 0.
        {{"T10"}, "T10", -2, "T101"},
        {{"T1"}, "T2", -2, "T2"},
    };
    for (const Case& k : cases) {
        TMetaNamedItemCollection c(NamedClass());
        for (const QByteArray& name : k.existing)
            AddItem(c, name);
        EXPECT_EQ(TMetaNamedItemCollection::GenerateUniqueName(&c, k.base, k.start, false, true, -1,
                                                               nullptr, true),
                  k.expected)
            << k.base.constData() << " among " << k.existing.join(',').constData();
    }
}

TEST(MetaNamedItems, GenerateUniqueNameSelfQuotedAndCase)
{
    TMetaNamedItemCollection c(NamedClass());
    TMetaNamedItem* t1 = AddItem(c, "T1");
    // The item passed in does not count as a clash, so it may keep its own name. Without it T1 is
    // taken and the result is T2.
    EXPECT_EQ(TMetaNamedItemCollection::GenerateUniqueName(&c, "T1", -2, false, true, -1, t1, true),
              "T1");
    EXPECT_EQ(
        TMetaNamedItemCollection::GenerateUniqueName(&c, "T1", -2, false, true, -1, nullptr, true),
        "T2");

    QuotingCollection q;
    AddItem(q, "New Table");
    // The quotes are removed for the comparison, and the number goes inside them when they are put
    // back.
    EXPECT_EQ(TMetaNamedItemCollection::GenerateUniqueName(&q, "\"New Table\"", -2, false, true, -1,
                                                           nullptr, true),
              "\"New Table1\"");

    // Ignoring case only counts in a collection that is not case-sensitive.
    CaseInsensitiveCollection ci;
    AddItem(ci, "new_table");
    EXPECT_EQ(TMetaNamedItemCollection::GenerateUniqueName(&ci, "NEW_TABLE", -2, false, true, -1,
                                                           nullptr, true),
              "NEW_TABLE1");
    TMetaNamedItemCollection cs(NamedClass());
    AddItem(cs, "new_table");
    EXPECT_EQ(TMetaNamedItemCollection::GenerateUniqueName(&cs, "NEW_TABLE", -2, false, true, -1,
                                                           nullptr, true),
              "NEW_TABLE");

    // Split name spaces: the prefix of the base name comes back in front.
    SpacedCollection s;
    // A clash counts within one name space. S has T, so T1 is free there; R has T and T1, so it
    // gives T2; Q has neither and keeps T.
    AddItem(s, "T", "S");
    AddItem(s, "T", "R");
    AddItem(s, "T1", "R");
    EXPECT_EQ(
        TMetaNamedItemCollection::GenerateUniqueName(&s, "S.T", -2, true, true, -1, nullptr, true),
        "S.T1");
    EXPECT_EQ(
        TMetaNamedItemCollection::GenerateUniqueName(&s, "R.T", -2, true, true, -1, nullptr, true),
        "R.T2");
    EXPECT_EQ(
        TMetaNamedItemCollection::GenerateUniqueName(&s, "Q.T", -2, true, true, -1, nullptr, true),
        "Q.T");
}

TEST(MetaNamedItems, FillNamesAndQuoting)
{
    SpacedCollection c;
    AddItem(c, "T", "A");
    AddItem(c, "U", "A");
    AddItem(c, "T", "B");
    AddItem(c, "T", "A", 3); // same qualified name, listed once
    QByteArrayList strings{"old"};
    QByteArrayList nonSystem{"stale"};
    // Earlier contents of both lists are replaced: "old" and "stale" are gone afterwards.
    c.FillNames(strings, true, &nonSystem, {});
    EXPECT_EQ(strings, (QByteArrayList{"A.T", "A.U", "B.T"}));
    EXPECT_EQ(nonSystem, strings);

    // Item 3 is the second A.T. With a name space given, the first list drops the prefix while the
    // second keeps it.
    delete c.GetItem(3);
    strings.clear();
    c.FillNames(strings, true, &nonSystem, "A");
    EXPECT_EQ(strings, (QByteArrayList{"T", "U"}));
    EXPECT_EQ(nonSystem, (QByteArrayList{"A.T", "A.U"}));

    // Each part is quoted separately. An empty part vanishes with its dot, and a part already in
    // quotes is not quoted again.
    struct Case {
        QByteArray text, expected;
    } cases[] = {
        {"", ""}, {"A", "[A]"}, {"A.B", "[A].[B]"}, {"A..B", "[A].[B]"}, {"[A].B", "[A].B"}};
    for (const Case& k : cases)
        EXPECT_EQ(QuoteQualifiedName(k.text, '[', ']'), k.expected) << k.text.constData();
    EXPECT_EQ(QuoteQualifiedName("a.b", '"'), "\"a\".\"b\"");

    QuotingCollection q;
    TMetaNamedItem* item = AddItem(q, "T");
    EXPECT_EQ(item->GetQualifiedName(true, true), "\"T\"");
}

TEST(MetaNamedItems, AssignCopiesKeysAndForEachStops)
{
    TMetaNamedItemCollection source(NamedClass());
    AddItem(source, "A", {}, 1);
    AddItem(source, "B", {}, 2);
    TMetaNamedItemCollection copy(NamedClass());
    AddItem(copy, "OLD");
    // A count of new items left from before would make the copy look modified, so Assign has to
    // reset it.
    copy.SetNewItemCount(2);
    copy.Assign(&source);
    EXPECT_EQ(Names(copy), (QByteArrayList{"A", "B"}));
    EXPECT_NE(copy.FindItem("B", {}, 2), nullptr);
    EXPECT_EQ(copy.FindItem("OLD", {}, -1), nullptr);
    EXPECT_FALSE(copy.IsModified());

    // AddCopies keeps what is there and accepts equal keys: 2 + 2 = 4.
    copy.AddCopies(&source);
    EXPECT_EQ(copy.Count(), 4);

    QByteArrayList seen;
    copy.ForEach(
        [&seen](void*, TMetaNamedItem* item, int32_t index, void*, bool& stop) {
            // The stop flag takes effect after the current item, so index 1 is still seen and the
            // other two are not.
            seen << item->GetName();
            stop = index == 1;
        },
        nullptr);
    EXPECT_EQ(seen, (QByteArrayList{"A", "B"}));
}

namespace {

// An item class with its own hash text.
class TPrefixedItem : public TMetaNamedItem {
public:
    explicit TPrefixedItem(TCollection* c = nullptr) : TMetaNamedItem(c) {}
    QByteArray HashText(const QByteArray& nameSpace, const QByteArray& name,
                        int32_t itemType) const override
    {
        return "P:" + TMetaNamedItem::HashText(nameSpace, name, itemType);
    }
    // Static functions cannot be virtual, so these sizes count through the class given to
    // NamedItemClassOf, as the 19 buckets below show.
    static int32_t HashTableSize() { return 19; }
    static int32_t HashMultiplier1() { return 7; }
    static int32_t HashMultiplier2() { return 13; }
};

// Walks each bucket, because a node left behind by a freed item would not show in the collection's
// count.
int NodesInTable(TMetaNamedItemCollection& c)
{
    int nodes = 0;
    TFullNameHashTable* table = c.GetHashTable();
    for (int b = 0; b < table->Buckets().Count(); ++b)
        for (TDLListItem* n = table->Buckets().Bucket(b); n; n = n->Next())
            ++nodes;
    return nodes;
}

} // namespace

TEST(MetaNamedItems, ItemClassesWithOwnHashLeaveTheTableWhenFreed)
{
    TMetaNamedItemCollection c(NamedItemClassOf<TPrefixedItem>());
    EXPECT_EQ(c.GetHashTable()->Buckets().Count(), 19);
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        static_cast<TMetaNamedItem*>(c.Add())->SetName(name);
    EXPECT_EQ(NodesInTable(c), 6);
    // Freed items leave the bucket their own hash text chose.
    delete c.GetItem(2);
    c.Delete(0);
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(NodesInTable(c), 4);
}
