/*
 * Checks that items of a collection registered with RegisterDefaultsItem store just the values
 * that differ from those of a free item, and that values left out come back as that item's
 * defaults. A table of single changes drives the main test through saving, loading, resetting and
 * saving again. The other tests load a store in which each value was written, load into a
 * collection whose new items start differently, and save a collection twice into the same key. The
 * registration has to be in place before the first save, so the fixture does it for the whole
 * suite.
 */
#include "foundation/storing/PropStorage.h"
#include "foundation/storing/StoredDefaults.h"
#include "tests/foundation/storing/StoringTestTypes.h"

#include <cmath>
#include <functional>

using namespace harlock;
using namespace harlock::test;

namespace {

const QString kKey = QStringLiteral("Software\\Test\\Defaults");

class StoredDefaultsTest : public StoringTest {
protected:
    // Runs once before the first test of the suite. The registration is tied to the collection's
    // class, so it holds for every TDefaultedItems made afterwards.
    static void SetUpTestSuite()
    {
        RegisterDefaultsItem(&TDefaultedItems::staticMetaObject, [](const TCollection* c) {
            // Creating the item with a null owner keeps it out of the collection being saved, and
            // the caller owns the result. Its values serve as the defaults to compare with.
            return std::unique_ptr<TCollectionItem>(c->ItemClass().Create(nullptr));
        });
    }
};

template <class T> void Save(T& holder, const QString& key = kKey)
{
    TRegistryStorage s(&holder);
    s.RegistryKey = key;
    s.Save();
}

template <class T> void Load(T& holder, const QString& key = kKey)
{
    TRegistryStorage s(&holder);
    s.RegistryKey = key;
    s.Load();
}

// The stored value names of an item key and its Inner and Style subkeys, "Inner\Width" and so on.
QStringList StoredNames(const QString& item)
{
    // A missing item key gives a marker name, so it cannot be mistaken for a key that exists but
    // holds no values. A missing Inner or Style subkey simply adds no names.
    TRegistry reg;
    QStringList names;
    if (!reg.OpenKey("\\" + kKey + "\\Items\\" + item, false))
        return {QStringLiteral("<no key>")};
    names << reg.GetValueNames();
    for (const QString& sub : {QStringLiteral("Inner"), QStringLiteral("Style")}) {
        TRegistry nested;
        if (nested.OpenKey("\\" + kKey + "\\Items\\" + item + "\\" + sub, false))
            for (const QString& name : nested.GetValueNames())
                names << sub + "\\" + name;
    }
    // Because of the sort, the expected lists in the tests have to be in alphabetical order.
    names.sort();
    return names;
}

void ExpectSame(const TDefaultedItem& a, const TDefaultedItem& b, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(a.Flag, b.Flag);
    EXPECT_EQ(a.Color, b.Color);
    // The signs are compared separately because -0.0 and 0.0 count as equal, so the next check
    // alone would miss a lost minus sign.
    EXPECT_EQ(std::signbit(a.Ratio), std::signbit(b.Ratio));
    EXPECT_EQ(a.Ratio, b.Ratio);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Caption, b.Caption);
    EXPECT_EQ(a.Lines, b.Lines);
    EXPECT_EQ(a.Style, b.Style);
    EXPECT_EQ(a.Inner.Width, b.Inner.Width);
    EXPECT_EQ(a.Inner.Caption, b.Inner.Caption);
}

// One row of the table: a change to a default item and the names that must then be stored, in the
// sorted order of StoredNames.
struct TChange {
    const char* Name;
    std::function<void(TDefaultedItem&)> Apply;
    QStringList Stored; // what the item key holds afterwards
};

// Each row after the first moves one property off its default. Zero, false and empty values are
// stored like any others when the default is something else. A set is written whole, so emptying
// it stores all three elements.
const TChange kChanges[] = {
    {"all defaults", [](TDefaultedItem&) {}, {}},
    {"integer", [](TDefaultedItem& i) { i.Count = 0; }, {"Count"}},
    {"boolean", [](TDefaultedItem& i) { i.Flag = false; }, {"Flag"}},
    {"enumeration", [](TDefaultedItem& i) { i.Color = TAllKinds::ckRed; }, {"Color"}},
    {"float", [](TDefaultedItem& i) { i.Ratio = 0; }, {"Ratio"}},
    {"negative zero", [](TDefaultedItem& i) { i.Ratio = -0.0; }, {"Ratio"}},
    {"empty text", [](TDefaultedItem& i) { i.Name.clear(); }, {"Name"}},
    {"wide text", [](TDefaultedItem& i) { i.Caption = QString::fromUtf8("Grüße"); }, {"Caption"}},
    {"empty list", [](TDefaultedItem& i) { i.Lines.clear(); }, {"Lines"}},
    {"set", [](TDefaultedItem& i) { i.Style = {}; },
     {"Style\\fsBold", "Style\\fsItalic", "Style\\fsUnderline"}},
    {"nested object", [](TDefaultedItem& i) { i.Inner.Caption = "in"; }, {"Inner\\Caption"}},
    {"nested to zero", [](TDefaultedItem& i) { i.Inner.Width = 0; }, {"Inner\\Width"}},
};

} // namespace

TEST_F(StoredDefaultsTest, OnlyValuesOtherThanTheDefaultsAreStoredAndComeBack)
{
    for (const TChange& change : kChanges) {
        SCOPED_TRACE(change.Name);
        TDefaultedHolder saved;
        auto* item = static_cast<TDefaultedItem*>(saved.Items.Add());
        change.Apply(*item);
        Save(saved);
        EXPECT_EQ(StoredNames("Item0"), change.Stored);

        TDefaultedHolder loaded;
        Load(loaded);
        ASSERT_EQ(loaded.Items.Count(), 1);
        ExpectSame(*loaded.Items.Item(0), *item, "loaded");

        // Set back to the defaults and saved again: nothing of the earlier value stays.
        TDefaultedItem fresh;
        item->Count = fresh.Count;
        item->Flag = fresh.Flag;
        item->Color = fresh.Color;
        item->Ratio = fresh.Ratio;
        item->Name = fresh.Name;
        item->Caption = fresh.Caption;
        item->Lines = fresh.Lines;
        item->Style = fresh.Style;
        item->Inner.Width = fresh.Inner.Width;
        item->Inner.Caption = fresh.Inner.Caption;
        Save(saved);
        // An empty list also shows that the item key is still there, since a missing key would
        // give the marker. The load needs the key to know that there is an item.
        EXPECT_EQ(StoredNames("Item0"), QStringList());
        TDefaultedHolder again;
        Load(again);
        ASSERT_EQ(again.Items.Count(), 1);
        ExpectSame(*again.Items.Item(0), fresh, "reset");
    }
}

TEST_F(StoredDefaultsTest, StoreWithEveryValueWrittenLoadsEqual)
{
    // Written as earlier versions did: every value, defaults included.
    TPlainHolder old;
    auto* changed = static_cast<TDefaultedItem*>(old.Items.Add());
    changed->Count = 11;
    changed->Style = TAllKinds::fsBold;
    changed->Inner.Caption = "in";
    auto* defaults = static_cast<TDefaultedItem*>(old.Items.Add());
    Save(old);
    EXPECT_EQ(StoredNames("Item1"),
              (QStringList{"Caption", "Color", "Count", "Flag", "Inner\\Caption", "Inner\\Width",
                           "Lines", "Name", "Ratio", "Style\\fsBold", "Style\\fsItalic",
                           "Style\\fsUnderline"}));

    TDefaultedHolder loaded;
    Load(loaded);
    ASSERT_EQ(loaded.Items.Count(), 2);
    ExpectSame(*loaded.Items.Item(0), *changed, "changed item");
    ExpectSame(*loaded.Items.Item(1), *defaults, "default item");

    // Saved again by this version, the defaults go and the values stay.
    Save(loaded);
    // Five of the twelve names remain: Count, the inner caption and the three elements of Style,
    // which are kept together although only fsBold and fsItalic can differ.
    EXPECT_EQ(StoredNames("Item0"),
              (QStringList{"Count", "Inner\\Caption", "Style\\fsBold", "Style\\fsItalic",
                           "Style\\fsUnderline"}));
    EXPECT_EQ(StoredNames("Item1"), QStringList());
    TDefaultedHolder again;
    Load(again);
    ASSERT_EQ(again.Items.Count(), 2);
    ExpectSame(*again.Items.Item(0), *changed, "changed item again");
    ExpectSame(*again.Items.Item(1), *defaults, "default item again");
}

TEST_F(StoredDefaultsTest, ItemsMadeInTheCollectionOtherThanTheDefaultsGetTheStoredDefault)
{
    // Count equals the free item's default, so it is not stored; items made in the loading
    // collection start with another Count and must still come back with the saved one.
    TDefaultedHolder saved;
    saved.Items.Add();
    static_cast<TDefaultedItem*>(saved.Items.Add())->Count = 4;
    Save(saved);

    TDefaultedHolder loaded;
    // Items that this collection makes start with a Count of 9, while a free item has 3. The first
    // saved item has no stored Count, so the load must set 3 and not leave the 9.
    loaded.Items.FirstCount = 9;
    Load(loaded);
    ASSERT_EQ(loaded.Items.Count(), 2);
    EXPECT_EQ(loaded.Items.Item(0)->Count, 3);
    EXPECT_EQ(loaded.Items.Item(1)->Count, 4);
}

TEST_F(StoredDefaultsTest, CollectionSavedInPlaceDropsValuesBackAtTheirDefaults)
{
    // A collection saved into its own key keeps the item keys; a value set back to its
    // default must not be read back from the earlier save.
    TDefaultedItems items;
    auto* item = static_cast<TDefaultedItem*>(items.Add());
    item->Count = 0;
    item->Style = {};
    // This storage has no object, as SaveCollection gets the collection and the key directly. The
    // key matches the path that StoredNames looks in.
    TRegistryStorage storage;
    storage.SaveCollection(&items, kKey + "\\Items");
    EXPECT_EQ(StoredNames("Item0"),
              (QStringList{"Count", "Style\\fsBold", "Style\\fsItalic", "Style\\fsUnderline"}));

    // Both values go back to the defaults, 3 and fsItalic, so the second save has to delete Count
    // and the three Style values written by the first.
    item->Count = 3;
    item->Style = TAllKinds::fsItalic;
    storage.SaveCollection(&items, kKey + "\\Items");
    EXPECT_EQ(StoredNames("Item0"), QStringList());

    TDefaultedItems loaded;
    loaded.FirstCount = 9;
    // Here the collection itself is the object being loaded, so RegistryKey names the key that
    // holds the items.
    TRegistryStorage reader(&loaded);
    reader.RegistryKey = kKey + "\\Items";
    reader.Load();
    ASSERT_EQ(loaded.Count(), 1);
    // A leftover from the first save would give 0 and an untouched new item would give 9. Only the
    // restored default gives 3.
    EXPECT_EQ(loaded.Item(0)->Count, 3);
    EXPECT_EQ(loaded.Item(0)->Style, TAllKinds::TFontStyles(TAllKinds::fsItalic));
}
