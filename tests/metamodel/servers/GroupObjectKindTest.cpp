// The object kind of an object group, the reverse of the kind's group.
#include "metamodel/servers/NodeKinds.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(GroupObjectKind, IsTheReverseOfTheKindsGroup)
{
    struct TCase {
        int32_t Group;
        int32_t Kind;
    };
    for (const TCase& c : {TCase{ogTables, nkTable}, TCase{ogViews, nkView}, TCase{ogProcedures, nkProcedure},
                           TCase{ogFunctions, nkFunction}}) {
        SCOPED_TRACE(c.Group);
        EXPECT_EQ(GetGroupObjectKind(c.Group), c.Kind);
        EXPECT_EQ(GetObjectKindGroup(c.Kind), c.Group);
    }
    EXPECT_EQ(GetGroupObjectKind(ogNone), int32_t(nkNone));
}

} // namespace
