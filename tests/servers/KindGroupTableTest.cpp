#include "servers/BaseServer.h"
#include "shell/CommonFunx.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The server object and the shell read one node-kind -> group table; the shell alone
// steps from a derived kind to its base.
TEST(KindGroupTable, ServerAndShellAnswerFromOneTable)
{
    struct Case {
        int32_t Kind;
        int32_t Listed;   // the server object's answer (the table as listed)
        int32_t WithBase; // the shell's answer
    };
    const Case cases[] = {
        {0, 0, 0},        {1, 0, 0},        {330, 0, 0},      {1000, 0, 0},     {2, 1, 1},
        {3, 2, 2},        {5, 3, 3},        {125, 3, 3},      {6, 50, 50},      {11, 6, 6},
        {215, 6, 6},      {329, 6, 6},      {30, 31, 31},     {32, 31, 31},     {61, 52, 52},
        {126, 52, 52},    {127, 52, 52},    {88, 39, 39},     {263, 77, 77},    {399, 178, 178},
        {13, 12, 12},     {424, 0, 0},      // listed only by the shell before
        {282, -1, 138},   {422, -1, 1},     // derived kinds: the base's group in the shell only
        {9999, -1, -1},   {-5, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TBaseServer::ObjectKindGroup(c.Kind), c.Listed) << "kind " << c.Kind;
        EXPECT_EQ(FindObjectKindGroup(c.Kind), c.Listed) << "kind " << c.Kind;
        EXPECT_EQ(GetObjectKindGroup(c.Kind), c.WithBase) << "kind " << c.Kind;
    }
}

} // namespace
