// What a connected database knows of its server without asking again: the on-disk
// structure version read at connect answers the capability checks that windows make in
// reaction to a click (a compile, a page shown), so no server round trip happens there.
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/TcpProxy.h"

namespace harlock {
namespace {

struct ConnectTimeFacts : test::LiveDatabaseTest {
    ConnectTimeFacts() : LiveDatabaseTest("connect_facts", "FACTS") {}
    test::TTcpProxy Proxy;
};

TEST_F(ConnectTimeFacts, TheOnDiskStructureChecksSendNothingToTheServer)
{
    ASSERT_NE(Proxy.Start(), 0);
    db.SetHost("127.0.0.1");
    db.SetPort(QByteArray::number(Proxy.Port()));
    ASSERT_TRUE(db.Connect());
    const int64_t sent = Proxy.BytesUp();
    EXPECT_DOUBLE_EQ(db.OnDiskStructureVersion(), 12.0); // Firebird 3
    EXPECT_TRUE(db.HasRelationTypes());
    EXPECT_FALSE(db.SupportsEUA());
    EXPECT_EQ(Proxy.BytesUp(), sent);
    db.Disconnect();
    EXPECT_DOUBLE_EQ(db.OnDiskStructureVersion(), 0.0);
}

} // namespace
} // namespace harlock
