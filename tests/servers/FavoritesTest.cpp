/*
 * Checks how favorites are turned into stored text and back, as hex text and as folder paths, and
 * which sizes can be stored. It works on plain values without a database.
 */
#include "servers/BaseFavorites.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(Favorites, HexTextAndFolderPaths)
{
    struct HexCase {
        QString text, stored;
    };
    // Each UTF-16 unit becomes four digits, low byte first: "a" is 0061 and gives 6100, "€" is
    // 20AC and gives AC20.
    const HexCase hex[] = {
        {"abc", "hex:610062006300"},
        {"", "hex:"},
        {QString::fromUtf8("ü€"), "hex:FC00AC20"},
    };
    for (const HexCase& c : hex) {
        EXPECT_EQ(TBaseFavorites::EncodeHexText(c.text), c.stored);
        EXPECT_EQ(TBaseFavorites::DecodeHexText(c.stored), c.text);
    }
    // Older rows hold plain text; a cut digit group is left out.
    EXPECT_EQ(TBaseFavorites::DecodeHexText("abc"), "abc");
    EXPECT_EQ(TBaseFavorites::DecodeHexText("hex:6100620"), "a");

    TIFFavorites store;
    struct PathCase {
        QString path, text;
    };
    // The mark ")#(" both opens and closes a path, so the root is a single mark and becomes an
    // empty text.
    const PathCase paths[] = {
        {")#(", ""},
        {")#(Reports)#(", "Reports\\"},
        {")#(Reports)#(Monthly)#(", "Reports\\Monthly\\"},
    };
    for (const PathCase& c : paths) {
        EXPECT_EQ(store.PathToText(c.path), c.text) << c.path.toStdString();
        EXPECT_EQ(store.TextToPath(c.text), c.path) << c.text.toStdString();
    }
    EXPECT_EQ(store.PathToText({}), "");
    // A missing closing backslash or an extra leading one makes no difference to the path.
    EXPECT_EQ(store.TextToPath("Reports\\Monthly"), ")#(Reports)#(Monthly)#(");
    EXPECT_EQ(store.TextToPath("\\Reports"), ")#(Reports)#(");
}

TEST(Favorites, WhatTheTableKeeps)
{
    struct Case {
        int name, path, text;
        bool fits;
    };
    // The first row sits exactly on the limits; each other row exceeds one of them by a single
    // character.
    const Case cases[] = {
        {100, 100, 999, true},
        {101, 3, 10, false},
        {10, 101, 10, false},
        {10, 3, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIFFavorites::CheckStorableFavorite(QString(c.name, 'n'), QString(c.path, 'p'),
                                                      QString(c.text, 't'))
                      .isEmpty(),
                  c.fits)
            << c.name << " " << c.path << " " << c.text;
}

} // namespace
