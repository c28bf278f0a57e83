// The registry store: typed values, names, enumeration orders, deletion, updates.
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace harlock;

// Each test gets a new fixture object and with it an empty directory, so no store carries over to
// the next test. Several TRegistry objects may open file() at once, which is how the tests bring
// in a second connection.
class RegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("registry.sqlite")); }
};

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    {
        TRegistry reg(file());
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Tolv\\Test"), true));
        // The byte E4 followed by a blank is not valid UTF-8, so this value shows that a byte
        // string is kept as it is and not converted.
        reg.WriteString(QStringLiteral("Str"), QByteArray("8-bit \xE4 text"));
        reg.WriteString(QStringLiteral("Wide"), QStringLiteral("Grüße ✓"));
        reg.WriteString(QStringLiteral("Empty"), QByteArray());
        reg.WriteExpandString(QStringLiteral("Exp"), QByteArray("$HOME/x"));
        reg.WriteInteger(QStringLiteral("Int"), -123456);
        reg.WriteInteger(QStringLiteral("Max"), std::numeric_limits<int32_t>::max());
        reg.WriteBool(QStringLiteral("Bool"), true);
        reg.WriteFloat(QStringLiteral("Float"), 3.25e-7);
        reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("\x00\x01\xFF", 3));
        // The empty lines, one of them at the end, must survive. A reader that stopped at the
        // first empty line would return only "a".
        reg.WriteMultiSz(QStringLiteral("Multi"),
                         {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()});
        reg.WriteMultiSz(QStringLiteral("NoLines"), {});
    }
    // A new object on the same file reads everything back.
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Tolv\\Test")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Str")), QByteArray("8-bit \xE4 text"));
    EXPECT_EQ(reg.ReadWideString(QStringLiteral("Wide")), QStringLiteral("Grüße ✓"));
    // Wide text is stored as UTF-8, and the byte reader returns just those bytes.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Wide")), QStringLiteral("Grüße ✓").toUtf8());
    EXPECT_EQ(reg.ReadString(QStringLiteral("Empty")), QByteArray());
    EXPECT_EQ(reg.ReadString(QStringLiteral("Exp")), QByteArray("$HOME/x"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Int")), -123456);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Max")), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Bool")));
    EXPECT_EQ(reg.ReadFloat(QStringLiteral("Float")), 3.25e-7);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin")), QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(reg.ReadMultiSz(QStringLiteral("Multi")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(reg.ReadMultiSz(QStringLiteral("NoLines")), QStringList());

    // Sizes count the terminating NULs. "Str" has 12 bytes and one NUL, which makes 13. "Multi"
    // takes 2 + 1 + 2 + 1 bytes for its four lines and one more to end the list, which makes 7;
    // "NoLines" has that last byte alone. A missing value reports size -1, which ValueExists is
    // compared with below.
    struct Case {
        const char* name;
        TRegDataType type;
        uint32_t regType;
        int size;
    } cases[] = {
        {"Str", rdString, REG_SZ, 13},
        {"Empty", rdString, REG_SZ, 1},
        {"Exp", rdExpandString, REG_EXPAND_SZ, 8},
        {"Int", rdInteger, REG_DWORD, 4},
        {"Bool", rdInteger, REG_DWORD, 4},
        {"Float", rdBinary, REG_BINARY, 8},
        {"Bin", rdBinary, REG_BINARY, 3},
        {"Multi", rdMultiSz, REG_MULTI_SZ, 7},
        {"NoLines", rdMultiSz, REG_MULTI_SZ, 1},
        {"Missing", rdUnknown, REG_NONE, -1},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(reg.GetDataType(name), c.type) << c.name;
        EXPECT_EQ(reg.GetRegType(name), c.regType) << c.name;
        EXPECT_EQ(reg.GetDataSize(name), c.size) << c.name;
        EXPECT_EQ(reg.ValueExists(name), c.size >= 0) << c.name;
    }
}

TEST_F(RegistryTest, FloatIsEightLittleEndianBytes)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    // The double 1.0 has the bits 3FF0000000000000. With the low byte first that is six zero
    // bytes, then F0 and 3F.
    reg.WriteFloat(QStringLiteral("F"), 1.0);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("F")),
              QByteArray("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
    reg.WriteFloat(QStringLiteral("NaN"), std::nan(""));
    // NaN is unequal even to itself, so a plain comparison would fail on a correct result.
    EXPECT_TRUE(std::isnan(reg.ReadFloat(QStringLiteral("NaN"))));
    reg.WriteInteger(QStringLiteral("D"), 0x01020304);
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("D")), QByteArray("\x04\x03\x02\x01", 4));
}

TEST_F(RegistryTest, MissingAndMistypedReadsRaise)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    reg.WriteString(QStringLiteral("S"), "text");
    reg.WriteInteger(QStringLiteral("I"), 7);
    // Four bytes are the size of an integer but not of a double. ReadInteger therefore has to
    // refuse this value for its type, and ReadFloat, which does read binary data, for its length.
    reg.WriteBinaryData(QStringLiteral("B4"), QByteArray(4, '\1'));

    // A missing string reads as empty text; every other missing read raises.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Nope")), QByteArray());
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Nope")), ERegistryException);
    EXPECT_THROW(reg.ReadBool(QStringLiteral("Nope")), ERegistryException);
    EXPECT_THROW(reg.ReadFloat(QStringLiteral("Nope")), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData(QStringLiteral("Nope")), ERegistryException);
    EXPECT_THROW(reg.ReadMultiSz(QStringLiteral("Nope")), ERegistryException);

    EXPECT_THROW(reg.ReadString(QStringLiteral("I")), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("S")), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("B4")), ERegistryException);
    EXPECT_THROW(reg.ReadFloat(QStringLiteral("B4")), ERegistryException); // wrong size
    EXPECT_THROW(reg.ReadFloat(QStringLiteral("S")), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData(QStringLiteral("S")), ERegistryException);
    EXPECT_THROW(reg.ReadMultiSz(QStringLiteral("B4")), ERegistryException);
    // That this read throws is checked above; here the text counts, which has to name the value.
    try {
        reg.ReadInteger(QStringLiteral("S"));
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for 'S'"));
    }
}

// Each integer but 0 reads as true. Text is true only when it spells "true" in any case, so "yes"
// reads as false and raises nothing. The rows "True" and "true" read one and the same value, last
// written as "TRUE".
TEST_F(RegistryTest, ReadBoolAcceptsDwordsAndTrueText)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    struct Case {
        const char* name;
        bool expected;
    } cases[] = {{"D0", false},  {"D5", true},     {"True", true},
                 {"true", true}, {"False", false}, {"Other", false}};
    reg.WriteInteger(QStringLiteral("D0"), 0);
    reg.WriteInteger(QStringLiteral("D5"), 5);
    reg.WriteString(QStringLiteral("True"), "True");
    reg.WriteString(QStringLiteral("true"), "TRUE"); // same value as "True": rewritten
    reg.WriteString(QStringLiteral("False"), "False");
    reg.WriteString(QStringLiteral("Other"), "yes");
    for (const auto& c : cases)
        EXPECT_EQ(reg.ReadBool(QString::fromLatin1(c.name)), c.expected) << c.name;
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirCase)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\MixedCase"), true));
    reg.WriteString(QStringLiteral("ValueName"), "one");
    reg.WriteString(QStringLiteral("VALUENAME"), "two"); // rewrites, keeps the first spelling
    // Names are matched without case beyond ASCII as well, which SQLite's built-in NOCASE does not
    // do: "äRGER" has to find "Ärger".
    reg.WriteString(QStringLiteral("Ärger"), "umlaut");
    EXPECT_EQ(reg.GetValueNames(),
              QStringList({QStringLiteral("ValueName"), QStringLiteral("Ärger")}));
    EXPECT_EQ(reg.ReadString(QStringLiteral("valuename")), QByteArray("two"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("äRGER")), QByteArray("umlaut"));

    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\SOFTWARE\\mixedcase")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\software\\MIXEDCASE"), true));
    // The path repeats the spelling it was opened with, while the enumeration below gives the
    // spelling the key was created in.
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("software\\MIXEDCASE"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("VALUEname")));
    // Closing the key makes "Software" start at the root again. With the key open it would be
    // looked up below MixedCase.
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({QStringLiteral("MixedCase")}));
}

TEST_F(RegistryTest, KeyNameRules)
{
    TRegistry reg(file());
    // 255 characters are the most that one part of a path may have.
    const QString longest(255, QLatin1Char('k'));
    const QString tooLong(256, QLatin1Char('k'));
    EXPECT_TRUE(reg.CreateKey(QStringLiteral("\\A\\") + longest));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("A\\") + longest));
    // A name that is too long makes OpenKey and KeyExists return false, while CreateKey throws,
    // with the path in its message.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("A\\") + tooLong, true));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("A\\") + tooLong));
    try {
        reg.CreateKey(QStringLiteral("A\\") + tooLong);
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create key: A\\") + tooLong);
    }
    // Any character but the separator.
    const QString odd = QStringLiteral("sp ace/slash:colon*\"'\t?日本");
    // Slashes, colons, quotes, a tab and Japanese letters are plain characters in a key name. Only
    // the backslash divides a path.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A\\") + odd, true));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("A"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({longest, odd}));
    // Value names may hold the separator.
    reg.WriteInteger(QStringLiteral("a\\b"), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("a\\b")), 1);
}

TEST_F(RegistryTest, RelativeAndAbsolutePaths)
{
    TRegistry reg(file());
    EXPECT_EQ(reg.CurrentPath(), QString());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Tolv"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Tolv"));
    // A path without a leading backslash starts at the open key if there is one, and at the root
    // otherwise. That is why the same form reached Software\Tolv from the root two steps earlier.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Fenwold4\\Repository"), true)); // relative
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Tolv\\Fenwold4\\Repository"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Tolv\\Fenwold4")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software"))); // relative to the open key
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software"));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Nothing"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software")); // a failed open keeps the key
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\Nothing")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Nothing")));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), QString());
    EXPECT_FALSE(reg.HasOpenKey());
}

TEST_F(RegistryTest, RootsAreSeparateTrees)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\X"), true));
    reg.WriteInteger(QStringLiteral("V"), 1);
    // Another root means another tree, so the open key can't stay valid and is closed. Going back
    // below finds the data but does not open the key again.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.HasOpenKey());
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\X")));
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\X")));

    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,     HKEY_LOCAL_MACHINE,
                          HKEY_USERS,        HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,
                          HKEY_DYN_DATA};
    QStringList names;
    for (HKEY root : roots) {
        names << RootKeyName(root);
        EXPECT_EQ(RootKeyFromName(RootKeyName(root)), root);
    }
    EXPECT_EQ(names, QStringList({"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS", "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                  "HKEY_DYN_DATA"}));
    // Only the full names are known. An unknown name gives 0 and an unknown root an empty name,
    // neither of them an exception.
    EXPECT_EQ(RootKeyFromName(QStringLiteral("HKCU")), 0u);
    EXPECT_EQ(RootKeyName(0x12345), QString());
}

TEST_F(RegistryTest, KeyNamesWithValueFindOnlyDirectSubkeysHoldingIt)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\List"), true));
    // (subkey, value written in it, value written one level deeper)
    const struct {
        const char* Key;
        const char* Value;
        const char* Deeper;
    } cases[] = {{"Item1", "password", nullptr}, {"Item0", "PASSWORD", nullptr},
                 {"Item2", "Other", "Password"}, {"Item3", nullptr, nullptr}};
    for (const auto& c : cases) {
        const QString key = QStringLiteral("\\List\\") + QLatin1String(c.Key);
        ASSERT_TRUE(reg.OpenKey(key, true));
        if (c.Value)
            reg.WriteString(QString::fromLatin1(c.Value), "x");
        if (c.Deeper) {
            ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Sub"), true));
            reg.WriteString(QString::fromLatin1(c.Deeper), "x");
        }
    }
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\List"), false));
    // Neither this value nor the one below Item2 may add to the result: the search covers the
    // direct subkeys, not the key itself and not deeper levels.
    reg.WriteString(QStringLiteral("Password"), "on the key itself");
    EXPECT_EQ(reg.GetKeyNamesWithValue(QStringLiteral("Password")), QStringList({"Item0", "Item1"}));
    EXPECT_TRUE(reg.GetKeyNamesWithValue(QStringLiteral("Absent")).isEmpty());
}

TEST_F(RegistryTest, EnumerationOrders)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Coll"), true));
    // The expected order compares names as text in upper case. "item10" comes before "Item2"
    // because "1" is less than "2", and "_x" comes last because "_" follows "Z"; compared in lower
    // case it would come before "a".
    for (const char* name : {"Item2", "item10", "Item0", "_x", "ITEM1", "b"})
        ASSERT_TRUE(reg.CreateKey(QString::fromLatin1(name)));
    // Case-insensitive name order, with the case each name was created in.
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"b", "Item0", "ITEM1", "item10", "Item2", "_x"}));
    // Values in creation order; rewriting keeps the place, deleting and adding moves to the end.
    for (const char* name : {"Zeta", "alpha", "Mid", "beta"})
        reg.WriteInteger(QString::fromLatin1(name), 1);
    // The rewrite changes the type from integer to string and still keeps both the place and the
    // first spelling.
    reg.WriteString(QStringLiteral("ALPHA"), "again");
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Zeta", "alpha", "Mid", "beta"}));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("zeta")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("zeta")));
    reg.WriteInteger(QStringLiteral("Zeta"), 2);
    EXPECT_EQ(reg.GetValueNames(), QStringList({"alpha", "Mid", "beta", "Zeta"}));
    // A renamed value keeps its place and its data. The rename is refused when the new name is
    // taken, in whatever case, and when there is no value of the old name.
    EXPECT_TRUE(reg.RenameValue(QStringLiteral("mid"), QStringLiteral("Middle")));
    EXPECT_FALSE(reg.RenameValue(QStringLiteral("Middle"), QStringLiteral("BETA")));
    EXPECT_FALSE(reg.RenameValue(QStringLiteral("gone"), QStringLiteral("x")));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"alpha", "Middle", "beta", "Zeta"}));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("middle")), 1);

    // The longest data is that of the rewritten string, since each of the three integers takes 4
    // bytes.
    const TRegKeyInfo info = reg.GetKeyInfo();
    EXPECT_EQ(info.NumSubKeys, 6);
    EXPECT_EQ(info.MaxSubKeyLen, 6); // "item10"
    EXPECT_EQ(info.NumValues, 4);
    EXPECT_EQ(info.MaxValueLen, 6); // "Middle"
    EXPECT_EQ(info.MaxDataLen, 6);  // "again" and its NUL
}

TEST_F(RegistryTest, DeleteKeyIsRecursive)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Root\\Coll\\Item0\\Set"), true));
    reg.WriteInteger(QStringLiteral("A"), 1);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Root\\Coll\\Item1"), true));
    reg.WriteString(QStringLiteral("Name"), "x");
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Root\\Keep"), true));
    // The kept key holds a value with the same name as the one in the deleted Item1, so a deletion
    // that reached too far would show.
    reg.WriteString(QStringLiteral("Name"), "kept");
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Root"), false));
    EXPECT_TRUE(reg.HasSubKeys());

    // The return value says whether a key was deleted, so the same call gives false the second
    // time.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Coll")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Coll")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Root\\Coll\\Item0\\Set")));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Keep"}));
    // A key re-created under the old name starts empty.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Coll\\Item0"), true));
    EXPECT_FALSE(reg.HasSubKeys());
    EXPECT_EQ(reg.GetValueNames(), QStringList());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Root\\Keep"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QByteArray("kept"));
    EXPECT_FALSE(reg.HasSubKeys());
    // Roots and the open key itself (empty path) are never deleted.
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\")));
    EXPECT_FALSE(reg.DeleteKey(QString()));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Root\\Keep")));
}

// A tree deeper than SQLite lets a cascade recurse (1,000 levels) is deleted whole.
TEST_F(RegistryTest, DeleteKeyRemovesATreeOfThousandsOfLevels)
{
    TRegistry reg(file());
    {
        // One update turns thousands of small writes into a single commit. Without the Commit at
        // its end the whole tree would be rolled back.
        TRegistryUpdate update(reg);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Deep"), true));
        for (int level = 0; level < 3000; ++level) {
            // The name is relative, so each round opens a key below the one before and goes one
            // level down. An absolute path would open the same key 3000 times.
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("k"), true));
            reg.WriteInteger(QStringLiteral("Level"), level);
        }
        update.Commit();
    }
    // Leaves the deep tree before it is deleted, and adds a neighbour that has to survive.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Kept"), true));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\Deep")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Deep")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Kept"}));
}

// A refused write or creation throws, and a refused deletion returns false. The mode belongs to
// the object as it stands, not to the path: DeleteKey is refused for an absolute path too.
TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    reg.WriteInteger(QStringLiteral("V"), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\K")));
    EXPECT_TRUE(reg.ReadOnly());
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("V"), 2), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("V")));
    EXPECT_THROW(reg.CreateKey(QStringLiteral("Sub")), ERegistryException);
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\K")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 1);
}

TEST_F(RegistryTest, UpdateCommitsOrRollsBack)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Coll"), true));
    reg.WriteString(QStringLiteral("Old"), "old");

    // Rolled back: the delete-then-rewrite never happened.
    {
        // A second object does the writing, so reg reads what is in the store and not what the
        // writer has pending.
        TRegistry writer(file());
        writer.BeginUpdate();
        EXPECT_TRUE(writer.DeleteKey(QStringLiteral("\\Coll")));
        ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Coll"), true));
        writer.WriteString(QStringLiteral("New"), "new");
        EXPECT_TRUE(writer.InUpdate());
    } // destroyed uncommitted
    // The deletion was rolled back together with the new value, so the key is there with its old
    // value.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Coll"), false));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Old"}));

    // Nested updates: the inner rollback undoes its part only.
    {
        TRegistry writer(file());
        // Starts an update with the object. If the object goes away without a Commit, the update
        // is rolled back.
        TRegistryUpdate outer(writer);
        ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Coll"), false));
        writer.WriteString(QStringLiteral("A"), "a");
        writer.BeginUpdate();
        writer.WriteString(QStringLiteral("B"), "b");
        // Takes back B but leaves A pending, since A was written in the outer update.
        writer.Rollback();
        writer.BeginUpdate();
        writer.WriteString(QStringLiteral("C"), "c");
        // Ends the inner update only. C becomes lasting with the commit of the outer one, and
        // would be lost with it.
        writer.Commit();
        outer.Commit();
        EXPECT_FALSE(writer.InUpdate());
    }
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Coll"), false));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Old", "A", "C"}));
    // Without an open update there is nothing to commit, and the call throws instead of doing
    // nothing.
    EXPECT_THROW(reg.Commit(), ERegistryException);
}

// The count follows commits, not writes. If it stands at 5 after the key is created, one value
// makes it 6, ten values in one update make it 7, and the update dropped at the end leaves it at
// 7.
TEST_F(RegistryTest, ChangeCountGrowsWithEachCommit)
{
    TRegistry reg(file());
    const int64_t start = reg.ChangeCount();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    // Only growth is asked for here; how many commits the creation of a key takes is left open.
    EXPECT_GT(reg.ChangeCount(), start);
    const int64_t afterCreate = reg.ChangeCount();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true)); // exists: no change
    EXPECT_EQ(reg.ChangeCount(), afterCreate);
    reg.WriteInteger(QStringLiteral("V"), 1);
    EXPECT_EQ(reg.ChangeCount(), afterCreate + 1);
    {
        TRegistryUpdate update(reg);
        for (int i = 0; i < 10; ++i)
            reg.WriteInteger(QStringLiteral("V%1").arg(i), i);
        update.Commit();
    }
    EXPECT_EQ(reg.ChangeCount(), afterCreate + 2);
    {
        TRegistryUpdate update(reg);
        reg.WriteInteger(QStringLiteral("W"), 1);
    }
    EXPECT_EQ(reg.ChangeCount(), afterCreate + 2);
}

TEST_F(RegistryTest, StoreFileAndDefaultLocation)
{
    {
        TRegistry reg(file());
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
        reg.WriteInteger(QStringLiteral("V"), 1);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    // Only the owner may read and write the store.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString wal = file() + QStringLiteral("-wal");
    // SQLite normally deletes the write-ahead log when the last connection closes, so the file may
    // be absent. If it is there it has to be as private as the store, because it holds the same
    // data.
    if (QFileInfo::exists(wal)) {
        ASSERT_EQ(::stat(QFile::encodeName(wal).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // The variables belong to the whole process, so the values found here are put back at the end
    // for the tests that follow.
    const QByteArray savedOverride = qgetenv("HARLOCK_REGISTRY_FILE");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // This variable names the file itself and comes before the other places. It has to be unset
    // again before XDG_CONFIG_HOME has an effect.
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(file()));
    EXPECT_EQ(RegistryFileName(), file());
    EXPECT_EQ(TRegistry().FileName(), file());
    qunsetenv("HARLOCK_REGISTRY_FILE");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(RegistryFileName(), dir.path() + QStringLiteral("/Tolv/registry.sqlite"));
    {
        // The folder is made on first use.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
        EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Tolv/registry.sqlite")));
    }
    // With neither variable set, the file is looked for under .config in the home folder. Only the
    // name is asked for here; no store is opened there.
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFileName(),
              QDir::homePath() + QStringLiteral("/.config/Tolv/registry.sqlite"));
    // A variable that was not set before stays unset and does not come back as an empty one.
    if (!savedOverride.isNull())
        qputenv("HARLOCK_REGISTRY_FILE", savedOverride);
    if (!savedConfig.isNull())
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(RegistryTest, SecondConnectionSeesCommitsAtOnce)
{
    // Another thread has its own connection, as another process would.
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    const int64_t version = reg.DataVersion();
    // The join makes sure that the write is committed before reg reads, so the test does not
    // depend on timing.
    std::thread([this] {
        TRegistry other(file());
        ASSERT_TRUE(other.OpenKey(QStringLiteral("\\K"), false));
        other.WriteString(QStringLiteral("FromThread"), "yes");
    }).join();
    // The key opened before the write is still good: reg finds the new value without opening it
    // again.
    EXPECT_EQ(reg.ReadString(QStringLiteral("FromThread")), QByteArray("yes"));
    // A commit on another connection changes this number, which lets a connection notice that the
    // store is no longer the one it read.
    EXPECT_NE(reg.DataVersion(), version);
}

} // namespace

namespace {

using namespace harlock;

TEST_F(RegistryTest, ReadSectionSeesOneSnapshot)
{
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\K"), true));
    reg.WriteInteger(QStringLiteral("V"), 1);
    // An ASSERT inside the thread's function leaves only that function; the test goes on and is
    // still marked as failed.
    auto writeFromThread = [this](int value) {
        std::thread([this, value] {
            TRegistry other(file());
            ASSERT_TRUE(other.OpenKey(QStringLiteral("\\K"), false));
            other.WriteInteger(QStringLiteral("V"), value);
        }).join();
    };
    {
        TRegistryRead snapshot(reg);
        // This read comes before the other connection's write on purpose: the first read of a
        // section fixes what the section sees.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 1);
        writeFromThread(2); // another connection may write meanwhile
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 1);
        // A section only reads. Both a single write and a new update are refused until it ends.
        EXPECT_THROW(reg.WriteInteger(QStringLiteral("V"), 3), ERegistryException);
        EXPECT_THROW(reg.BeginUpdate(), ERegistryException);
        uint32_t type = REG_NONE;
        QByteArray data;
        // This reader reports a missing value by returning false, where ReadInteger throws. Names
        // ignore case here as well, and the integer 1 arrives with its low byte first.
        EXPECT_TRUE(reg.TryReadRawData(QStringLiteral("v"), &type, &data));
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(data, QByteArray("\x01\x00\x00\x00", 4));
        EXPECT_FALSE(reg.TryReadRawData(QStringLiteral("none"), &type, &data));
    }
    // With the section over, the same object sees the 2 that was written meanwhile.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 2);
    reg.WriteInteger(QStringLiteral("V"), 4); // writable again

    // Inside an update a read section changes nothing.
    {
        TRegistryUpdate update(reg);
        TRegistryRead snapshot(reg);
        // The open update counts for more than the section: the write is accepted, and the read
        // below sees it before it is committed.
        reg.WriteInteger(QStringLiteral("V"), 5);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 5);
        update.Commit();
    }
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 5);
}

// A read section answers each key's own values, in any order of keys and past the number of
// keys it keeps at once, and forgets them when it ends.
TEST_F(RegistryTest, ReadSectionKeepsEachKeysValuesApart)
{
    TRegistry reg(file());
    const int keys = 40;
    {
        TRegistryUpdate update(reg);
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), true));
            reg.WriteInteger(QStringLiteral("Value"), i);
            reg.WriteString(QStringLiteral("Name"), QByteArray("key ") + QByteArray::number(i));
        }
        update.Commit();
    }
    {
        TRegistryRead snapshot(reg);
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < keys; ++i) {
                // The first round goes from K0 to K39 and the second back from K39 to K0. K39 is
                // thus asked for again at once and K0 only after all the others, so both a key
                // still held and one long since dropped have to answer rightly.
                const int k = round == 0 ? i : keys - 1 - i;
                ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(k), false));
                EXPECT_EQ(reg.ReadInteger(QStringLiteral("VALUE")), k);
                EXPECT_EQ(reg.ReadString(QStringLiteral("name")), QByteArray("key ") + QByteArray::number(k));
                EXPECT_FALSE(reg.ValueExists(QStringLiteral("Other")));
                // A value of the wrong type throws inside a section just as it does outside.
                EXPECT_THROW(reg.ReadInteger(QStringLiteral("Name")), ERegistryException);
            }
    }
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K3"), false));
    reg.DeleteValue(QStringLiteral("Value"));
    reg.WriteInteger(QStringLiteral("Added"), 7);
    // A new section after a deletion and an addition by the same object. Values remembered from
    // the section above would give "Value" and miss "Added".
    TRegistryRead snapshot(reg);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Value")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Added")), 7);
}

// A section that reads many keys reads the whole store in one pass: it answers as the keys
// read one by one do (keys without values, absent values and types included) and sees the
// snapshot its first read fixed, not what another connection wrote afterwards.
TEST_F(RegistryTest, ReadSectionOfManyKeysAnswersAsSingleReads)
{
    TRegistry reg(file());
    const int keys = 200;
    {
        TRegistryUpdate update(reg);
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), true));
            // K0, K5, K10 and so on hold nothing. They must still open, and must not answer with a
            // neighbour's values.
            if (i % 5 == 0)
                continue; // a key without values
            reg.WriteInteger(QStringLiteral("Value"), i);
            reg.WriteString(QStringLiteral("Name"), QByteArray("key ") + QByteArray::number(i));
            // Quarters are exact in binary, so the value read back can be compared without a
            // tolerance.
            reg.WriteFloat(QStringLiteral("F"), i / 4.0);
        }
        update.Commit();
    }
    // Checks one key against what was written above. "Late" is looked for in each key, because it
    // is written only after the snapshot was fixed.
    const auto check = [&](int k) {
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(k), false));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Other")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Late")));
        if (k % 5 == 0) {
            EXPECT_FALSE(reg.ValueExists(QStringLiteral("Value")));
            return;
        }
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("VALUE")), k);
        EXPECT_EQ(reg.ReadString(QStringLiteral("name")), QByteArray("key ") + QByteArray::number(k));
        EXPECT_EQ(reg.ReadFloat(QStringLiteral("f")), k / 4.0);
        EXPECT_THROW(reg.ReadInteger(QStringLiteral("Name")), ERegistryException);
    };
    {
        TRegistryRead snapshot(reg);
        // Fixes the snapshot before the other connection writes. K1 does hold values, so this
        // really reads the store.
        check(1);
        std::thread([&] {
            TRegistry other(file());
            // K150 is a key without values that the section has not read yet, and K1, below, one
            // it has. The write may show in neither while the section lasts.
            ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Many\\K150"), false));
            other.WriteInteger(QStringLiteral("Late"), 1);
            ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Many\\K1"), false));
            other.WriteInteger(QStringLiteral("Late"), 1);
        }).join();
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < keys; ++i)
                check(round == 0 ? i : keys - 1 - i);
        // Paths resolve from the pass as well: relative, in any case, absent ones refused.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many"), false));
        // \Many has no values of its own, so those of its subkeys must not show up here.
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Value")));
        EXPECT_TRUE(reg.KeyExists(QStringLiteral("k7")));
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("K7\\Deeper")));
        // The keys end at K199, so K200 is the first that does not exist. The failed open keeps
        // \Many open, which the relative path below relies on.
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("K%1").arg(keys), false));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("k7"), false));
        EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Many\\k7"));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Value")), 7);
    }
    // Outside the section the write made meanwhile is visible.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K150"), false));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Late")));
}

// A later section reuses the pass only while the store is unchanged: a write of this
// connection or of another one between the sections is seen by the next section, values and
// keys alike.
TEST_F(RegistryTest, LaterSectionSeesWritesMadeAfterAPass)
{
    TRegistry reg(file());
    const int keys = 100;
    {
        TRegistryUpdate update(reg);
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), true));
            reg.WriteInteger(QStringLiteral("Value"), i);
        }
        update.Commit();
    }
    // Reads every key in one section (enough for a pass) and returns K0's value and whether
    // the key "New" is there.
    const auto readAll = [&](int& first, bool& newKey) {
        TRegistryRead snapshot(reg);
        // Counts down so that K0 is the last key opened; the read after the loop takes its value
        // from there.
        for (int i = keys - 1; i >= 0; --i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), false));
            // K0 is left out since its value changes from one step to the next.
            if (i > 0) {
                EXPECT_EQ(reg.ReadInteger(QStringLiteral("Value")), i);
            }
        }
        first = reg.ReadInteger(QStringLiteral("Value"));
        newKey = reg.KeyExists(QStringLiteral("\\Many\\New"));
    };
    // The four steps work on one store and build on each other: nothing, a write by this
    // connection, a write and a new key by another one, and an update that deletes that key again.
    const std::function<void()> writes[] = {
        [] {},
        [&] {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K0"), false));
            reg.WriteInteger(QStringLiteral("Value"), 1000);
        },
        [&] {
            std::thread([&] {
                TRegistry other(file());
                ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Many\\K0"), false));
                other.WriteInteger(QStringLiteral("Value"), 2000);
                ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Many\\New"), true));
            }).join();
        },
        [&] {
            TRegistryUpdate update(reg);
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many"), false));
            reg.DeleteKey(QStringLiteral("New"));
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K0"), false));
            reg.WriteInteger(QStringLiteral("Value"), 3000);
            update.Commit();
        },
    };
    // K0's value after each step, and in the next line whether the key "New" is there then. Both
    // go by the order of the steps above.
    const int expected[] = {0, 1000, 2000, 3000};
    const bool expectedNew[] = {false, false, true, false};
    for (size_t w = 0; w < std::size(writes); ++w) {
        SCOPED_TRACE(w);
        // No step stores -1, so a read that breaks off early can't look like a result.
        int first = -1;
        bool newKey = false;
        // This first reading gives the connection a pass that may be out of date after the write.
        // The second one must not answer from it.
        readAll(first, newKey);
        writes[w]();
        readAll(first, newKey);
        EXPECT_EQ(first, expected[w]);
        EXPECT_EQ(newKey, expectedNew[w]);
    }
}

// A pass read ahead serves the first section of a thread that reads many keys while the store is
// the one it read; a write after it leaves the section to its own reads. Each section runs on a
// thread of its own (a fresh connection, as at a program's start).
TEST_F(RegistryTest, ReadAheadServesASectionOnlyOfTheStoreItRead)
{
    const int keys = 100;
    {
        TRegistry reg(file());
        TRegistryUpdate update(reg);
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), true));
            reg.WriteInteger(QStringLiteral("Value"), i);
        }
        update.Commit();
    }
    // Reads all keys in one section and expects the given number in K0 and the index in each other
    // key. The join ends the section before Taken is looked at.
    const auto readSection = [&](int expectedFirst) {
        std::thread([&] {
            TRegistry reg(file());
            TRegistryRead snapshot(reg);
            for (int i = keys - 1; i >= 0; --i) {
                ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), false));
                EXPECT_EQ(reg.ReadInteger(QStringLiteral("Value")), i == 0 ? expectedFirst : i);
            }
            EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Many\\K7")));
            EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Many\\K%1").arg(keys)));
        }).join();
    };
    struct TCase {
        const char* Name;
        int WrittenBetween; // K0's value written after the read-ahead; -1: none
    };
    // The store carries over between the cases: K0 holds 0, then 500, then 600, and the checks
    // after the loop still count on 600.
    for (const TCase& c : {TCase{"unchanged store", -1}, TCase{"written after the read-ahead", 500},
                           TCase{"written again", 600}}) {
        SCOPED_TRACE(c.Name);
        TRegistryReadAhead readAhead(file());
        ASSERT_TRUE(readAhead.Started());
        // Once the worker has finished, the write below surely comes after what it read.
        readAhead.Wait();
        EXPECT_FALSE(readAhead.Taken());
        if (c.WrittenBetween >= 0)
            std::thread([&] {
                TRegistry other(file());
                ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Many\\K0"), false));
                other.WriteInteger(QStringLiteral("Value"), c.WrittenBetween);
            }).join();
        readSection(c.WrittenBetween >= 0 ? c.WrittenBetween : 0);
        // True for the written cases too, so it does not prove that the section answered from the
        // read-ahead. That the write was not missed shows in K0's value.
        EXPECT_TRUE(readAhead.Taken());
    }
    // One at a time; none of a file that is not there; another file's sections leave it.
    {
        // The block ends this read-ahead before the next check, which would otherwise get its
        // refusal because one is already running.
        TRegistryReadAhead first(file());
        EXPECT_TRUE(first.Started());
        EXPECT_FALSE(TRegistryReadAhead(file()).Started());
    }
    EXPECT_FALSE(TRegistryReadAhead(dir.filePath(QStringLiteral("absent.sqlite"))).Started());
    // Makes the second file, since a read-ahead of a file that does not exist does not start.
    TRegistry(dir.filePath(QStringLiteral("other.sqlite"))).CreateKey(QStringLiteral("\\Other"));
    TRegistryReadAhead other(dir.filePath(QStringLiteral("other.sqlite")));
    ASSERT_TRUE(other.Started());
    other.Wait();
    // A section on the first store still finds its own 600 and leaves the other file's read-ahead
    // untouched.
    readSection(600);
    EXPECT_FALSE(other.Taken());
}

// Writes of another connection while a read-ahead reads the store are never lost: the first
// section after them sees every one, whether the worker read before, during or after them.
TEST_F(RegistryTest, AWriteDuringAReadAheadIsSeenByTheSectionAfterIt)
{
    // The more there is to read, the longer the worker takes and the more likely the writes fall
    // into that time.
    const int keys = 2000;
    {
        TRegistry reg(file());
        TRegistryUpdate update(reg);
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), true));
            reg.WriteInteger(QStringLiteral("Value"), i);
            reg.WriteString(QStringLiteral("Text"), QByteArray(40, 'x'));
        }
        update.Commit();
    }
    const int written = 10;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        // There is no wait before the writes below. Waiting here would put them all after the
        // read, and the overlap would never come about.
        TRegistryReadAhead readAhead(file());
        ASSERT_TRUE(readAhead.Started());
        // One committed write per key, as a second copy of the program saves.
        std::thread([&] {
            TRegistry other(file());
            for (int i = 0; i < written; ++i) {
                // i * 2000 / 10 gives K0, K200 and so on up to K1800, spread over the whole store.
                // Each write is a commit of its own, so the worker's read may fall between two of
                // them.
                ASSERT_TRUE(
                    other.OpenKey(QStringLiteral("\\Many\\K%1").arg(i * keys / written), false));
                // Negative numbers can't be mistaken for the first values, and a new one in each
                // round tells a value left from the round before from the one just written.
                other.WriteInteger(QStringLiteral("Value"), -round);
            }
        }).join();
        std::thread([&] {
            TRegistry reg(file());
            TRegistryRead snapshot(reg);
            for (int i = keys - 1; i >= 0; --i) {
                ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Many\\K%1").arg(i), false));
                // 2000 / 10 is 200, so the multiples of 200 are the keys written in this round.
                EXPECT_EQ(reg.ReadInteger(QStringLiteral("Value")),
                          i % (keys / written) == 0 ? -round : i)
                    << "K" << i;
            }
        }).join();
        // Lets the worker finish before the next round starts a read-ahead, as only one may exist
        // at a time.
        readAhead.Wait();
    }
}

} // namespace

namespace {

using namespace harlock;

// Connections that create the same keys at once all succeed.
TEST_F(RegistryTest, ConcurrentKeyCreation)
{
    // Makes the store before the threads start, so that they compete for keys and not for setting
    // up the file.
    TRegistry(file()).CreateKey(QStringLiteral("\\Warm"));
    std::vector<std::thread> threads;
    // Atomic because all four threads may count a failure at the same time.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // An exception that left the thread's function would end the whole program, so it is
            // counted as a failure.
            try {
                TRegistry reg(file());
                // Each thread asks for the same hundred keys with their subkeys. One that comes
                // second has to open what the other made, not fail because it is already there.
                for (int i = 0; i < 100; ++i)
                    if (!reg.OpenKey(QStringLiteral("\\Race\\Key%1\\Sub").arg(i), true))
                        ++failures;
            } catch (const ERegistryException&) {
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    TRegistry reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Race"), false));
    // 100 and not up to 400: the threads share their keys, and no name was created twice.
    EXPECT_EQ(reg.GetKeyNames().size(), 100);
}

} // namespace
