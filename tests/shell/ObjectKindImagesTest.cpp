/*
 * Checks the lookups from an object kind to its pictures and back again. Literal tables pin chosen
 * entries in both directions, with -1 as the answer where a lookup has nothing to give. Other
 * tests compare the lookups with each other, so kinds that share pictures must keep sharing them.
 * A picture number changed in the maps has to be changed here too where a table names it.
 */
#include "shell/frames/ObjectKindImages.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ObjectKindImages, StyleMap)
{
    const struct {
        // Kinds such as 8, -1 and the smallest int32_t must give -1 for each style. That minimum
        // is written as -2147483647 - 1 because 2147483648 does not fit an int.
        int32_t Kind;
        // The position is the style: kind 2 expects 13 for style 0 and 356 for style 3.
        int32_t Styles[5]; // styles 0-4
    } cases[] = {
        {0, {4, -1, -1, -1, -1}},      {1, {99, -1, -1, -1, -1}},
        {2, {13, 355, 357, 356, -1}},  {30, {158, 559, 560, 561, -1}},
        {40, {-1, 702, 703, 704, -1}}, {293, {473, 474, -1, 475, -1}},
        {517, {517, -1, -1, -1, -1}},  {8, {-1, -1, -1, -1, -1}},
        {518, {-1, -1, -1, -1, -1}},   {-1, {-1, -1, -1, -1, -1}},
        {-2147483647 - 1, {-1, -1, -1, -1, -1}},
    };
    // The message casts style to int because a uint8_t would be printed as a character.
    for (const auto& c : cases)
        for (uint8_t style = 0; style <= 4; ++style)
            EXPECT_EQ(GetObjectStyleImageIndex(c.Kind, style), c.Styles[style])
                << "kind " << c.Kind << " style " << int(style);
    // Kind 2 has pictures, so only the style, the largest a uint8_t holds, is out of range here.
    EXPECT_EQ(GetObjectStyleImageIndex(2, 255), -1);
}

TEST(ObjectKindImages, SharedKindsShareEveryPicture)
{
    // The first kind of a group is the reference. Pairs repeat their second kind just to fill the
    // three columns.
    const int32_t groups[][3] = {{26, 262, 262}, {30, 31, 32}, {108, 263, 263}};
    for (const auto& group : groups)
        for (int32_t kind : group) {
            // Starts at 1 because style 0 may differ within a group, as it does for 30, 31 and 32.
            for (uint8_t style = 1; style <= 3; ++style)
                EXPECT_EQ(GetObjectStyleImageIndex(kind, style),
                          GetObjectStyleImageIndex(group[0], style));
            EXPECT_EQ(GetObjectImageIndex(kind), GetObjectImageIndex(group[0]));
        }
    EXPECT_EQ(GetObjectStyleImageIndex(262, 0), GetObjectStyleImageIndex(26, 0));
    // The three report kinds differ only in their object pictures.
    EXPECT_EQ(GetObjectStyleImageIndex(31, 0), 344);
    EXPECT_EQ(GetObjectStyleImageIndex(32, 0), 171);
}

TEST(ObjectKindImages, InverseMaps)
{
    const struct {
        int32_t (*Fn)(int32_t);
        int32_t Index;
        // Not a full inverse: style 0 of kind 1 is picture 99, yet 99 gives -1 here.
        int32_t Kind;
    } cases[] = {
        {GetObjectKindByStyleImageIndex, 13, 2},   {GetObjectKindByStyleImageIndex, 3, 0},
        {GetObjectKindByStyleImageIndex, 4, 0},    {GetObjectKindByStyleImageIndex, 99, -1},
        {GetObjectKindByStyleImageIndex, 614, 352}, {GetObjectKindByStyleImageIndex, 616, 352},
        {GetObjectKindByStyleImageIndex, 355, -1}, {GetObjectKindByStyleImageIndex, 251, 252},
        {GetObjectKindByStyleImageIndex, 142, 26}, {GetObjectKindByStyleImageIndex, 684, 377},
        {GetObjectKindByStyleImageIndex, 526, 321}, {GetObjectKindByStyleImageIndex, 49, -1},
        {GetObjectKindByStyleImageIndex, 838, -1}, {GetObjectKindByStyleImageIndex, 839, -1},
        {GetObjectKindByStyleImageIndex, -1, -1},  {GetObjectKindByImageIndex, 36, 2},
        {GetObjectKindByImageIndex, 226, 0},       {GetObjectKindByImageIndex, 365, -1},
        {GetObjectKindByImageIndex, 11, -1},       {GetObjectKindByImageIndex, 41, 30},
        {GetObjectKindByImageIndex, 376, 377},     {GetObjectKindByImageIndex, 294, 144},
        {GetObjectKindByImageIndex, 366, 194},     {GetObjectKindByImageIndex, 8, 19},
        {GetObjectKindByImageIndex, 429, 427},     {GetObjectKindByImageIndex, 430, -1},
        {GetObjectKindByImageIndex, 431, -1},      {GetObjectKindByImageIndex, -7, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Fn(c.Index), c.Kind) << "picture " << c.Index;

    // Kinds 9 and 18 share picture 365, whose inverse row above expects -1.
    EXPECT_EQ(GetObjectImageIndex(9), 365);
    EXPECT_EQ(GetObjectImageIndex(18), 365);
    // Picture 226 is shared as well, but its inverse is kind 0.
    for (int32_t kind : {0, 1, 330})
        EXPECT_EQ(GetObjectImageIndex(kind), 226);

    // Every kind with a node picture and no shared picture comes back from it.
    for (int32_t kind = 0; kind < 600; ++kind) {
        const int32_t image = GetObjectImageIndex(kind);
        if (image < 0)
            continue;
        // Pictures are compared, not kinds, because a shared picture may lead to another kind: 1
        // gives 226, which gives 0, which gives 226 again.
        const int32_t back = GetObjectKindByImageIndex(image);
        if (back >= 0) {
            EXPECT_EQ(GetObjectImageIndex(back), image) << "kind " << kind;
        }
    }
}

} // namespace
} // namespace harlock
