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
