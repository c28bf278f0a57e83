// Named shared memory: create, open, contents, mode, unlink.
#include "platform/SharedMapping.h"
#include "tests/platform/HelperProcess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace {

using namespace harlock;
using harlock::test::uniqueName;

// Follows one named block through its life: missing, created, mapped again by name, unlinked and
// closed. Several objects map the same name at once, and bytes written through one are read
// through another to show that they share memory.
TEST(SharedMapping, CreateOpenAndUnlink)
{
    const QString name = uniqueName(QStringLiteral("tolv.fib.sql.monitor"));
    SharedMapping none;
    EXPECT_FALSE(none.Open(name));

    SharedMapping first;
    first.Create(name, 16384);
    ASSERT_TRUE(first.IsOpen());
    EXPECT_FALSE(first.AlreadyExisted());
    ASSERT_EQ(first.Size(), 16384u);
    const auto* bytes = static_cast<const unsigned char*>(first.Data());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[16383], 0);
    // The text lies at 16282 to 16286, past the 4096 bytes the second object asks for. Finding it
    // there proves that the whole existing block was mapped.
    std::memcpy(static_cast<char*>(first.Data()) + 16282, "hello", 5);

    struct stat st {};
    const QByteArray path = "/dev/shm" + SharedMapping::ObjectName(name).toUtf8();
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedMapping second;
    second.Create(name, 4096); // exists: maps the whole block
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_EQ(second.Size(), 16384u);
    EXPECT_EQ(std::memcmp(static_cast<char*>(second.Data()) + 16282, "hello", 5), 0);

    SharedMapping third;
    ASSERT_TRUE(third.Open(name));
    EXPECT_EQ(third.Size(), 16384u);
    static_cast<char*>(third.Data())[0] = 'x';
    EXPECT_EQ(bytes[0], 'x'); // one block

    // Unlinking takes away the name alone: new opens fail, while the mappings already made keep
    // their memory until they are closed.
    EXPECT_TRUE(SharedMapping::Unlink(name));
    EXPECT_FALSE(SharedMapping::Unlink(name));
    SharedMapping after;
    EXPECT_FALSE(after.Open(name));
    EXPECT_EQ(bytes[0], 'x'); // still mapped
    first.Close();
    EXPECT_FALSE(first.IsOpen());
}

} // namespace
