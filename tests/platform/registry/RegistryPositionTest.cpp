// Coming back to an open key without walking its path again.
#include "platform/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

TEST(RegistryPositionTest, RestoresTheKeyAndItsModeWhileTheKeyExists)
{
    QTemporaryDir dir;
    TRegistry reg(dir.filePath("registry.sqlite"));
    ASSERT_TRUE(reg.OpenKey("\\A\\B", true));
    reg.WriteInteger("x", 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\A\\B"));
    const TRegistry::TKeyPosition position = reg.Position();
    ASSERT_TRUE(reg.OpenKey("\\A\\C", true));

    ASSERT_TRUE(reg.RestorePosition(position));
    EXPECT_EQ(reg.CurrentPath(), "A\\B");
    EXPECT_TRUE(reg.ReadOnly());
    EXPECT_EQ(reg.ReadInteger("x"), 1);

    TRegistry other(dir.filePath("registry.sqlite"));
    ASSERT_TRUE(other.DeleteKey("\\A\\B"));
    EXPECT_FALSE(reg.RestorePosition(position));
    EXPECT_FALSE(reg.HasOpenKey());
    EXPECT_FALSE(reg.RestorePosition(TRegistry::TKeyPosition{}));
}

// A read section that reads the whole store answers from its snapshot: a key deleted before
// the section is gone, one still there is restored with its values.
TEST(RegistryPositionTest, AWholeStoreReadRestoresTheKeysOfItsSnapshot)
{
    QTemporaryDir dir;
    TRegistry reg(dir.filePath("registry.sqlite"));
    reg.BeginUpdate();
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K\\%1").arg(i), true));
        reg.WriteInteger("x", i);
    }
    ASSERT_TRUE(reg.OpenKey("\\A\\B", true));
    reg.WriteInteger("x", -1);
    reg.Commit();
    ASSERT_TRUE(reg.OpenKey("\\A\\B", false));
    const TRegistry::TKeyPosition gone = reg.Position();
    ASSERT_TRUE(reg.OpenKey("\\K\\3", false));
    const TRegistry::TKeyPosition kept = reg.Position();
    TRegistry other(dir.filePath("registry.sqlite"));
    ASSERT_TRUE(other.DeleteKey("\\A\\B"));

    for (int round = 0; round < 2; ++round) {
        TRegistryRead snapshot(reg);
        // Values of many keys in one section: the store is read in one pass.
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\K\\%1").arg(i)));
            EXPECT_EQ(reg.ReadInteger("x"), i);
        }
        EXPECT_FALSE(reg.RestorePosition(gone)) << round;
        ASSERT_TRUE(reg.RestorePosition(kept)) << round;
        EXPECT_EQ(reg.CurrentPath(), "K\\3");
        EXPECT_EQ(reg.ReadInteger("x"), 3);
    }
}
