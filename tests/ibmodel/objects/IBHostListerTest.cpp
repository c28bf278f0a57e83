// The InterBase/Firebird database lister lists nothing and never asks.
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

TEST(IBHost, ListsNothingTriesNoAddressAndLogsInWithoutAsking)
{
    TIBHost host;
    host.SetHostName("srv");
    host.SetUserName("SYSDBA");
    host.SetPassword("secret");
    // Prompting is switched on and the callback would refuse, so a true result from Login shows
    // that the callback was not consulted.
    host.SetLoginPrompt(true);
    bool asked = false;
    SetHostLoginCallback([&asked](THost*) {
        asked = true;
        return false;
    });
    EXPECT_TRUE(host.Login());
    EXPECT_FALSE(asked);
    // The callback holds a reference to a local variable and is set globally, so it is removed
    // before the test ends.
    SetHostLoginCallback({});

    // The old entry shows that the list is emptied, not just left alone, even when addresses are
    // passed.
    QStringList list{"stale"};
    host.GetDatabaseList(&list, {"10.0.0.1", "srv2"});
    EXPECT_TRUE(list.isEmpty());
    host.SetAddress("10.0.0.1");
    // The address is dropped when set.
    EXPECT_TRUE(host.GetAddress().isEmpty());
    EXPECT_EQ(host.DatabaseList(), nullptr);
    EXPECT_NO_THROW(host.ClearDatabaseList());
    EXPECT_NO_THROW(host.RefreshDatabaseList());

    // Copied and handed to a registration like any lister.
    TIBHost copy;
    copy.Assign(&host);
    EXPECT_EQ(copy.GetHostName(), "srv");
    EXPECT_EQ(copy.GetUserName(), "SYSDBA");
    EXPECT_TRUE(copy.GetLoginPrompt());
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    copy.AssignToDatabase(db.get());
    EXPECT_EQ(db->GetHost(), "srv");
    EXPECT_EQ(db->GetLogin(), "SYSDBA");
    EXPECT_EQ(db->GetPassword(), "secret");
}
