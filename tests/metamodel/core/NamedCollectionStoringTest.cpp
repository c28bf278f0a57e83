#include "foundation/storing/PropStorage.h"
#include "metamodel/core/MetaNamedItems.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

class TSpacedCollection : public TMetaNamedItemCollection {
public:
    TSpacedCollection() : TMetaNamedItemCollection(NamedItemClassOf<TMetaNamedItem>()) {}
    bool UsesNameSpaces() const override { return true; }
};

} // namespace

// Items created by the loader are named through their published properties
// and can be found by name afterwards.
TEST(NamedCollectionStoring, LoadedItemsAreFoundByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath("registry.sqlite").toLocal8Bit());

    TSpacedCollection saved;
    for (const char* name : {"EMPLOYEE", "CUSTOMER", "ORDERS"}) {
        auto* item = static_cast<TMetaNamedItem*>(saved.Add());
        item->SetNameAndSpace(name, "SALES", 1);
    }
    TRegistryStorage storage(&saved);
    storage.RegistryKey = QStringLiteral("Software\\Test\\Objects");
    storage.Save();

    TSpacedCollection loaded;
    static_cast<TMetaNamedItem*>(loaded.Add())->SetName("STALE");
    storage.Owner = &loaded;
    storage.Load();
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.FindItem("STALE", {}, -1), nullptr);
    // Name and name space are published; the item type is not.
    EXPECT_EQ(loaded.FindItem("ORDERS", "SALES", 1), nullptr);
    TMetaNamedItem* orders = loaded.FindByName("SALES.ORDERS", -1);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Index(), 2);
    EXPECT_EQ(loaded.FindItem("ORDERS", {}, -1), nullptr);
}
