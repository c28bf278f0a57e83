/*
 * Checks how object properties are stored in registry keys and read back, both through
 * TRegistryStorage with the components built on it and through the free routines such as
 * SaveCollectionToRegistry. A test usually saves with one of these and inspects the raw values
 * with a TRegistry, or writes values by hand and loads them into an object. Several tests set the
 * two ways side by side, because they differ on variants, events, wrongly typed values and wide
 * text. The property list that gives the order of the values has a test of its own.
 */
#include "foundation/storing/AnsiText.h"
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/PropRoutines.h"
#include "foundation/storing/PropStorage.h"
#include "tests/foundation/storing/StoringTestTypes.h"

#include <cstring>

using namespace harlock;
using namespace harlock::test;

namespace {

// There is no leading backslash here. Open adds one, and direct calls to TRegistry put it in front
// themselves.
const QString kRoot = QStringLiteral("Software\\Test\\Root");

// Gives the eight raw bytes expected for a stored double: 2.5 becomes 00 00 00 00 00 00 04 40.
QByteArray DoubleBytes(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8); // little-endian host
    return b;
}

// Opens an existing key without creating it and returns the registry so that a read or write can
// follow in the same expression. A failure is recorded with EXPECT_TRUE, as the ASSERT macros
// return without a value and cannot be used in a function that returns a reference. The caller
// therefore carries on after a failed open.
TRegistry& Open(TRegistry& reg, const QString& path)
{
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\") + path, false)) << path.toStdString();
    return reg;
}

// Uses a new storage for each call, so no hooks carry over from one save to the next.
void SaveAll(TAllKinds& obj, const QString& key = kRoot)
{
    TRegistryStorage s(&obj);
    s.RegistryKey = key;
    s.Save();
}

void LoadAll(TAllKinds& obj, const QString& key = kRoot)
{
    TRegistryStorage s(&obj);
    s.RegistryKey = key;
    s.Load();
}

} // namespace

TEST_F(StoringTest, RegistryLayoutOfEveryKind)
{
    TAllKinds obj;
    obj.Fill();
    SaveAll(obj);

    TRegistry reg;
    Open(reg, kRoot);
    // Simple properties become values in this order. Sets, nested objects and the collection are
    // not in the list because they become subkeys, checked further down.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"Count", "Mask", "Letter", "WideLetter", "Active",
                                                "Color", "Ratio", "Title", "Caption", "Lines"}));
    // The expected type and raw bytes of each value. Numbers and characters are dwords with the
    // low byte first, so 42 is 2A 00 00 00 and the euro sign U+20AC is AC 20 00 00. Booleans and
    // enumerations are stored as their names. In the text for Lines, the comma at the end stands
    // for a third, empty string.
    struct Value {
        const char* name;
        uint32_t type;
        QByteArray data;
    } values[] = {
        {"Count", REG_DWORD, QByteArray("\x2A\0\0\0", 4)},
        {"Mask", REG_DWORD, QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"Letter", REG_DWORD, QByteArray("\x41\0\0\0", 4)},
        {"WideLetter", REG_DWORD, QByteArray("\xAC\x20\0\0", 4)},
        {"Active", REG_SZ, "True"},
        {"Color", REG_SZ, "ckBlue"},
        {"Ratio", REG_BINARY, DoubleBytes(2.5)},
        {"Title", REG_SZ, "Hello"},
        {"Caption", REG_SZ,
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"Lines", REG_SZ, "a,\"b c\","},
    };
    for (const Value& v : values) {
        uint32_t type = 0;
        EXPECT_EQ(reg.ReadRawData(v.name, &type), v.data) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
    }
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Inner", "Items", "Missing", "Style"}));

    Open(reg, kRoot + "\\Style");
    // Every element of the set gets a value, 1 when it is in the set and 0 when it is not.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"fsBold", "fsItalic", "fsUnderline"}));
    EXPECT_EQ(reg.ReadInteger("fsBold"), 1);
    EXPECT_EQ(reg.ReadInteger("fsItalic"), 0);
    EXPECT_EQ(reg.ReadInteger("fsUnderline"), 1);

    Open(reg, kRoot + "\\Inner");
    EXPECT_EQ(reg.ReadInteger("Width"), 7);

    // The collection: its own properties, "Item" subkeys, no count value.
    Open(reg, kRoot + "\\Items");
    EXPECT_EQ(reg.GetValueNames(), QStringList{"Tag"});
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Item0", "Item1"}));
    // Item keys count from zero, so Item1 holds the second item.
    Open(reg, kRoot + "\\Items\\Item1");
    EXPECT_EQ(reg.ReadString("Name"), "second");
    EXPECT_EQ(reg.ReadInteger("Value"), 2);

    // An object property without an object gives an empty subkey.
    Open(reg, kRoot + "\\Missing");
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(StoringTest, RegistryRoundTrip)
{
    TAllKinds saved;
    saved.Fill();
    SaveAll(saved);

    TAllKinds loaded;
    // An item is already there before the load. The count of 2 below shows that loading replaces
    // the items and does not add to them.
    loaded.Items.AddItem("stale", 9);
    LoadAll(loaded);
    EXPECT_EQ(loaded.Count, 42);
    // All 32 bits are set, so this fails if the value is cut to the signed range on its way
    // through the dword.
    EXPECT_EQ(loaded.Mask, 0xFFFFFFFFu);
    EXPECT_EQ(loaded.Letter, 'A');
    EXPECT_EQ(loaded.WideLetter, QChar(0x20AC));
    EXPECT_TRUE(loaded.Active);
    EXPECT_EQ(loaded.Color, TAllKinds::ckBlue);
    EXPECT_EQ(loaded.Ratio, 2.5);
    EXPECT_EQ(loaded.Title, "Hello");
    EXPECT_EQ(loaded.Caption, QString::fromUtf8("Grüße"));
    EXPECT_EQ(loaded.Style, TAllKinds::TFontStyles(TAllKinds::fsBold | TAllKinds::fsUnderline));
    EXPECT_EQ(loaded.Inner.Width, 7);
    EXPECT_EQ(loaded.Inner.Caption, "In");
    EXPECT_EQ(loaded.Items.Tag, 3);
    ASSERT_EQ(loaded.Items.Count(), 2);
    EXPECT_EQ(loaded.Items.Item(0)->Name, "first");
    EXPECT_EQ(loaded.Items.Item(1)->Value, 2);
    EXPECT_EQ(loaded.Lines, (QStringList{"a", "b c", ""}));
    // 64-bit integers and variants are not stored by the storage.
    EXPECT_EQ(loaded.Big, 0);
    EXPECT_FALSE(loaded.Extra.isValid());
}

TEST_F(StoringTest, RegistryCollectionShrinksOnResave)
{
    TAllKinds obj;
    obj.Fill();
    // Fill leaves two items, so the first save writes five keys, Item0 to Item4. The second save
    // has two items and must remove Item2, Item3 and Item4.
    for (int i = 0; i < 3; ++i)
        obj.Items.AddItem("more", i);
    SaveAll(obj);
    obj.Items.Clear();
    obj.Items.AddItem("a", 1);
    obj.Items.AddItem("b", 2);
    SaveAll(obj);

    TRegistry reg;
    Open(reg, kRoot + "\\Items");
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Item0", "Item1"}));
}

TEST_F(StoringTest, RegistryItemOrderOnLoad)
{
    // Items load by the number after "Item", so 10 follows 2. A suffix that is not a number comes
    // after the numbered ones, gaps do no harm, and keys with another prefix, "item3" in lower
    // case included, are passed over.
    struct Case {
        QStringList keys; // in creation order
        QByteArrayList expected;
    } cases[] = {
        {{"Item0", "Item2", "Item5"}, {"0", "2", "5"}},
        {{"Item0", "Item1", "Item10", "Item2"}, {"0", "1", "2", "10"}},
        {{"ItemAB", "Item1", "Item0"}, {"0", "1", "AB"}},
        {{"Other", "item3", "Item7"}, {"7"}},
    };
    for (const Case& c : cases) {
        {
            TRegistry reg;
            // Removes the keys of the previous case, which would otherwise be loaded as further
            // items.
            reg.DeleteKey("\\" + kRoot);
            for (const QString& key : c.keys) {
                ASSERT_TRUE(reg.OpenKey("\\" + kRoot + "\\Items\\" + key, true));
                // The item is named after what follows the first four characters of its key, so
                // "Item10" gives "10" and the loaded names show the order.
                reg.WriteString("Name", key.mid(4).toUtf8());
            }
        }
        TAllKinds obj;
        LoadAll(obj);
        QByteArrayList names;
        for (int i = 0; i < obj.Items.Count(); ++i)
            names << obj.Items.Item(i)->Name;
        EXPECT_EQ(names, c.expected) << c.keys.join(',').toStdString();
    }
}

TEST_F(StoringTest, RegistryLoadTolerance)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\" + kRoot, true));
        reg.WriteInteger("Active", 5);        // a Boolean stored as a number
        reg.WriteString("Color", "ckPurple"); // names no value
        reg.WriteString("Ratio", "2.5");      // float of the wrong type
        reg.WriteString("Title", "after");    // still loads
        reg.WriteString("Count", "12");       // integer of the wrong type
        ASSERT_TRUE(reg.OpenKey("\\" + kRoot + "\\Style", true));
        reg.WriteString("fsBold", "1"); // set element of the wrong type
        reg.WriteInteger("fsItalic", 1);
    }
    TAllKinds obj;
    // These starting values differ from the stored ones, so a property that the load skipped can
    // be told from one it changed: Count stays 3 and does not become 12.
    obj.Color = TAllKinds::ckGreen;
    obj.Ratio = 7;
    obj.Count = 3;
    LoadAll(obj);
    // Any nonzero number would do for true here; the 5 is not compared with 1.
    EXPECT_TRUE(obj.Active);
    EXPECT_EQ(obj.Color, TAllKinds::ckGreen);
    EXPECT_EQ(obj.Ratio, 7);
    EXPECT_EQ(obj.Count, 3);
    EXPECT_EQ(obj.Title, "after");
    // The failing set left the walk in the object's key: Caption still loads.
    {
        TRegistry reg;
        Open(reg, kRoot).WriteString("Caption", "still");
    }
    LoadAll(obj);
    EXPECT_EQ(obj.Caption, "still");

    // Enumeration names compare ignoring the case of ASCII letters.
    {
        TRegistry reg;
        Open(reg, kRoot).WriteString("Color", "CKBLUE");
    }
    LoadAll(obj);
    EXPECT_EQ(obj.Color, TAllKinds::ckBlue);
}

TEST_F(StoringTest, RegistryMissingKeyLeavesObjectAndLoadSucceeds)
{
    TStoredSettings settings;
    settings.SetRegistryKey("Software\\Test\\Nothing");
    settings.Count = 17;
    // A key that does not exist counts as a successful load that changes nothing, so a first run
    // without stored settings is no error.
    EXPECT_TRUE(settings.Load());
    EXPECT_TRUE(settings.LoadSucceeded());
    EXPECT_EQ(settings.Count, 17);
    TRegistry reg;
    // Loading must not create the key it looks for.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Test\\Nothing"));
}

TEST_F(StoringTest, RegistryHooks)
{
    TAllKinds obj;
    obj.Fill();
    TRegistryStorage s(&obj);
    s.RegistryKey = kRoot;
    // The hook answers through its reference argument. Refusing a nested object such as Inner
    // keeps its whole subkey from being written.
    s.OnSaveProperty = [](QObject*, const QByteArray& name, bool& accept) {
        accept = name != "Count" && name != "Inner";
    };
    // The hook changes the string in place, and the changed bytes are what gets stored.
    s.OnSaveString = [](QObject*, const QByteArray& name, QByteArray& value) {
        if (name == "Title")
            value = "enc:" + value;
    };
    s.Save();
    {
        TRegistry reg;
        Open(reg, kRoot);
        EXPECT_FALSE(reg.ValueExists("Count"));
        EXPECT_FALSE(reg.KeyExists("Inner"));
        EXPECT_EQ(reg.ReadString("Title"), "enc:Hello");
        // Wide strings do not pass the string hook.
        EXPECT_EQ(reg.ReadWideString("Caption"), QString::fromUtf8("Grüße"));
    }

    TAllKinds loaded;
    // Hooks belong to the storage and not to the object, so the loading side sets its own.
    TRegistryStorage l(&loaded);
    l.RegistryKey = kRoot;
    // The prefix is tested first because this hook receives other strings too, and those must pass
    // unchanged. The 4 is the length of "enc:".
    l.OnLoadString = [](QObject*, const QByteArray&, QByteArray& value) {
        if (value.startsWith("enc:"))
            value = value.mid(4);
    };
    l.OnLoadProperty = [](QObject*, const QByteArray& name, bool& accept) {
        accept = name != "Ratio";
    };
    l.Load();
    EXPECT_EQ(loaded.Title, "Hello");
    // The stored 2.5 was refused by the hook, so the fresh object's 0 stays.
    EXPECT_EQ(loaded.Ratio, 0);

    // A hook that raises ends the save, and the save leaves nothing half-written.
    obj.Count = 99;
    // Leaving the last argument alone accepts the property. Count and Title come before Caption,
    // so both have been handled when the exception is thrown.
    s.OnSaveProperty = [](QObject*, const QByteArray& name, bool&) {
        if (name == "Caption")
            throw Exception("stop");
    };
    // Without this hook the save would store a plain "Hello". Finding "enc:Hello" afterwards
    // therefore shows that the old value was kept.
    s.OnSaveString = {};
    EXPECT_THROW(s.Save(), Exception);
    TRegistry reg;
    Open(reg, kRoot);
    // The first save refused Count and the failed one accepted it, so a value here would be left
    // over from the save that was broken off.
    EXPECT_FALSE(reg.ValueExists("Count"));
    EXPECT_EQ(reg.ReadString("Title"), "enc:Hello");
}

TEST_F(StoringTest, StoringComponentFlagsAndErrors)
{
    TStoredComponent c;
    c.SetRegistryKey(kRoot);
    c.Count = 4;
    bool savingSeen = false;
    // The flag is read from inside the hook, as it is set just while the save runs.
    c.OnSaveProperty() = [&](QObject*, const QByteArray&, bool&) { savingSeen = c.Saving(); };
    EXPECT_TRUE(c.Save());
    EXPECT_TRUE(savingSeen);
    EXPECT_FALSE(c.Saving());

    bool loadingSeen = false;
    // Count is cleared so that the 4 found after the second load can only come from the registry.
    c.Count = 0;
    // The component does not let this exception through: Load returns false, keeps the message in
    // LastError and still resets the Loading flag. TRegistryStorage, by contrast, passes a hook's
    // exception on to its caller.
    c.OnLoadProperty() = [&](QObject*, const QByteArray&, bool&) {
        loadingSeen = c.Loading();
        throw Exception("cannot read");
    };
    EXPECT_FALSE(c.Load());
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(c.Loading());
    EXPECT_EQ(c.LastError(), "cannot read");

    c.OnLoadProperty() = {};
    EXPECT_TRUE(c.Load());
    // A load that succeeds clears the message of the earlier failure.
    EXPECT_TRUE(c.LastError().isEmpty());
    EXPECT_EQ(c.Count, 4);

    TStoredComponent copy;
    // A different root is set first, so the check below shows that Assign overwrites it and does
    // not merely find the default.
    copy.SetRootKey(HKEY_LOCAL_MACHINE);
    copy.Assign(&c);
    EXPECT_EQ(copy.GetRegistryKey(), kRoot);
    EXPECT_EQ(copy.GetRootKey(), HKEY_CURRENT_USER);
}

TEST_F(StoringTest, RegStoringPersistentRoundTrip)
{
    TStoredSettings a;
    a.SetRegistryKey("Software\\Test\\Settings");
    a.Count = 8;
    a.Items.AddItem("x", 1);
    EXPECT_TRUE(a.Save());
    TStoredSettings b;
    b.SetRegistryKey("Software\\Test\\Settings");
    EXPECT_TRUE(b.Load());
    EXPECT_EQ(b.Count, 8);
    ASSERT_EQ(b.Items.Count(), 1);
    EXPECT_EQ(b.Items.Item(0)->Name, "x");
}

TEST_F(StoringTest, StorageSaveCollectionRemovesStaleItems)
{
    TTestItems items;
    for (int i = 0; i < 5; ++i)
        items.AddItem("i", i);
    // No object is needed here, as SaveCollection is given both the collection and its key.
    TRegistryStorage s(nullptr);
    s.SaveCollection(&items, kRoot);
    // Deleting from the end keeps the remaining indexes valid and leaves the items that were saved
    // as Item0 and Item1.
    items.Delete(4);
    items.Delete(3);
    items.Delete(2);
    s.SaveCollection(&items, kRoot);
    TRegistry reg;
    Open(reg, kRoot);
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Item0", "Item1"}));
}

// ---------------------------------------------------------------------------
// PropRoutines

TEST_F(StoringTest, RoutinesRoundTripWithVariantAndStaleItems)
{
    TAllKinds obj;
    obj.Fill();
    for (int i = 0; i < 3; ++i)
        obj.Items.AddItem("more", i);
    // The first save stores five items and the second stores two under the same key, so this
    // routine has to remove the surplus keys as well.
    SaveCollectionToRegistry(&obj.Items, HKEY_CURRENT_USER, kRoot + "\\List");
    obj.Items.Clear();
    obj.Items.AddItem("one", 1);
    obj.Items.AddItem("two", 2);
    SaveCollectionToRegistry(&obj.Items, HKEY_CURRENT_USER, kRoot + "\\List");

    TTestItems loaded;
    ASSERT_TRUE(LoadCollectionFromRegistry(&loaded, HKEY_CURRENT_USER, kRoot + "\\List"));
    ASSERT_EQ(loaded.Count(), 2); // deleted items do not come back
    EXPECT_EQ(loaded.Item(0)->Name, "one");
    EXPECT_EQ(loaded.Item(1)->Name, "two");
    EXPECT_EQ(loaded.Tag, 3);
    // A missing key is reported by the return value and not by an exception.
    EXPECT_FALSE(LoadCollectionFromRegistry(&loaded, HKEY_CURRENT_USER, kRoot + "\\None"));

    // Whole objects too: the variant is stored as its text.
    SaveCollectionToRegistry(&obj, HKEY_CURRENT_USER, kRoot + "\\Obj");
    TAllKinds back;
    ASSERT_TRUE(LoadCollectionFromRegistry(&back, HKEY_CURRENT_USER, kRoot + "\\Obj"));
    EXPECT_EQ(back.Extra, QVariant(QStringLiteral("x")));
    EXPECT_EQ(back.Caption, obj.Caption);
    EXPECT_EQ(back.Style, obj.Style);
    EXPECT_EQ(back.Items.Count(), 2);
    EXPECT_EQ(back.Lines, obj.Lines);
}

TEST_F(StoringTest, RoutinesErrorsPass)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\" + kRoot, true));
        reg.WriteInteger("Active", 5);
    }
    TAllKinds obj;
    // The routine does not accept a number where a Boolean's text belongs, and it lets the
    // registry's exception reach the caller.
    EXPECT_THROW(LoadCollectionFromRegistry(&obj, HKEY_CURRENT_USER, kRoot), ERegistryException);
    // The storage takes the same value for True.
    LoadAll(obj);
    EXPECT_TRUE(obj.Active);

    try {
        // A key name of 300 characters is refused. The message repeats the path just as it was
        // passed in, without a leading backslash.
        SaveCollectionToRegistry(&obj, HKEY_CURRENT_USER, QString(300, 'k'));
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Cannot create key: " + QString(300, 'k'));
    }
}

TEST_F(StoringTest, RoutinesLoadItemsInListingOrder)
{
    {
        TRegistry reg;
        // Item10 is created before Item2 and also sorts before it as text, yet 2 is expected ahead
        // of 10. ItemX, which has no number, comes last and is not dropped.
        for (const char* key : {"Item0", "Item1", "Item10", "Item2", "ItemX"}) {
            ASSERT_TRUE(reg.OpenKey("\\" + kRoot + "\\" + key, true));
            reg.WriteString("Name", QByteArray(key).mid(4));
        }
    }
    TTestItems items;
    ASSERT_TRUE(LoadCollectionFromRegistry(&items, HKEY_CURRENT_USER, kRoot));
    QByteArrayList names;
    for (int i = 0; i < items.Count(); ++i)
        names << items.Item(i)->Name;
    EXPECT_EQ(names, (QByteArrayList{"0", "1", "2", "10", "X"}));
}

TEST_F(StoringTest, IntArrays)
{
    std::vector<int32_t> values{1, 2, 3, 4};
    // The second argument is the last index and not a count: 2 writes three of the four values,
    // giving "1;2;3".
    WriteIntArrayToRegistry(values, 2, HKEY_CURRENT_USER, ';', "Widths", kRoot);
    {
        TRegistry reg;
        EXPECT_EQ(Open(reg, kRoot).ReadString("Widths"), "1;2;3");
    }
    {
        TRegistry reg;
        Open(reg, kRoot).WriteString("Parts", "1,x,3");
    }
    std::vector<int32_t> read{7, 7, 7};
    // The last index 1 allows two results. The "x" is not a number and uses up no place, so 3
    // moves into the second slot and the third element keeps its 7.
    ReadIntArrayFromRegistry(read, 1, HKEY_CURRENT_USER, ',', "Parts", kRoot);
    EXPECT_EQ(read, (std::vector<int32_t>{1, 3, 7}));

    // The locale's list separator for NUL; a missing key changes nothing.
    WriteIntArrayToRegistry(values, 3, HKEY_CURRENT_USER, '\0', "Locale", kRoot);
    std::vector<int32_t> again(4, 0);
    // Writing and reading both pass NUL and so agree on the separator, whichever one the locale
    // has. The index 3 covers all four values.
    ReadIntArrayFromRegistry(again, 3, HKEY_CURRENT_USER, '\0', "Locale", kRoot);
    EXPECT_EQ(again, values);
    ReadIntArrayFromRegistry(again, 3, HKEY_CURRENT_USER, ',', "Locale", "Software\\None");
    EXPECT_EQ(again, values);
}

TEST_F(StoringTest, RoutinesStoreEventHandlersByMethodName)
{
    THandler handler;
    TWithEvents obj;
    // An event property pairs an object with a method name. Only the name is stored, and a name
    // that the object's class does not have is saved as an empty string.
    obj.OnClick = {&handler, "ItemClick"};
    obj.OnDblClick = {&handler, "NoSuchMethod"};
    SaveCollectionToRegistry(&obj, HKEY_CURRENT_USER, kRoot);
    {
        TRegistry reg;
        Open(reg, kRoot);
        EXPECT_EQ(reg.ReadString("OnClick"), "ItemClick");
        EXPECT_EQ(reg.ReadString("OnDblClick"), "");
        // Stores a usable name, so that the load below would have something to bind if it did not
        // skip the property for lack of an object.
        Open(reg, kRoot).WriteString("OnDblClick", "ItemDblClick");
    }
    // The storage leaves events alone.
    TRegistryStorage s(&obj);
    // A subkey of its own keeps the storage's values apart from those the routine has just
    // written.
    s.RegistryKey = kRoot + "\\Storage";
    s.Save();
    {
        TRegistry reg;
        EXPECT_EQ(Open(reg, kRoot + "\\Storage").GetValueNames(), QStringList{"Tag"});
    }

    // A second object shows that loading keeps the object already bound and changes just the
    // method name.
    THandler other;
    TWithEvents loaded;
    loaded.OnClick = {&other, "Old"};
    loaded.OnDblClick = {nullptr, "Old"};
    ASSERT_TRUE(LoadCollectionFromRegistry(&loaded, HKEY_CURRENT_USER, kRoot));
    // The name is taken in the class of the object already bound.
    EXPECT_EQ(loaded.OnClick.Data, &other);
    EXPECT_EQ(loaded.OnClick.Code, "ItemClick");
    // Without a bound object the property is left as it is.
    EXPECT_EQ(loaded.OnDblClick.Code, "Old");

    {
        TRegistry reg;
        // An unknown method name and an empty one both clear the method on load, while the bound
        // object stays in place.
        Open(reg, kRoot).WriteString("OnClick", "Missing");
        reg.WriteString("OnDblClick", "");
    }
    loaded.OnDblClick = {&other, "ItemClick"};
    ASSERT_TRUE(LoadCollectionFromRegistry(&loaded, HKEY_CURRENT_USER, kRoot));
    EXPECT_TRUE(loaded.OnClick.Code.isEmpty());
    EXPECT_TRUE(loaded.OnDblClick.Code.isEmpty());
    EXPECT_EQ(loaded.OnDblClick.Data, &other);
}

TEST(PropList, DeclarationOrderInheritedFirst)
{
    TDerivedOrder obj;
    QByteArrayList names;
    for (const TPropInfo& info : GetPropList(&obj))
        names << info.Name;
    EXPECT_EQ(names, (QByteArrayList{"A", "B", "C"}));
    // The redeclared property keeps its place and uses the new accessors.
    const TPropInfo& a = GetPropList(&obj).front();
    // The value 2 comes from the derived class's reader, although A still stands where the base
    // class declared it.
    EXPECT_EQ(GetOrdProp(&obj, a), 2);
    EXPECT_TRUE(a.HasWriter());
    TBaseOrder base;
    // The base class's A has no writer, so the redeclaration must change the derived list and
    // leave the base class's list alone.
    EXPECT_FALSE(GetPropList(&base).front().HasWriter());
}

TEST_F(StoringTest, CodePageHooksConvertWideText)
{
    // A code page layer that writes wide text as Latin-1.
    AnsiTextHooks().ToAnsi = [](const QString& s) { return s.toLatin1(); };
    // Both directions are replaced, because the load at the end has to turn the Latin-1 bytes back
    // into the same text.
    AnsiTextHooks().ToWide = [](const QByteArray& b) { return QString::fromLatin1(b); };
    TAllKinds obj;
    obj.Fill();
    SaveCollectionToRegistry(&obj, HKEY_CURRENT_USER, kRoot + "\\Routines");
    SaveAll(obj, kRoot + "\\Storage");
    TRegistry reg;
    // The routines pass wide text through the hooks, so ü is the single byte FC. The storage
    // ignores them and writes UTF-8, C3 BC. The literals are split before the "e" because it is a
    // hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(Open(reg, kRoot + "\\Routines").ReadString("Caption"), "Gr\xFC\xDF"
                                                                     "e");
    EXPECT_EQ(Open(reg, kRoot + "\\Storage").ReadString("Caption"), "Gr\xC3\xBC\xC3\x9F"
                                                                    "e");
    TAllKinds back;
    LoadCollectionFromRegistry(&back, HKEY_CURRENT_USER, kRoot + "\\Routines");
    EXPECT_EQ(back.Caption, obj.Caption);
    // The hooks are shared by the whole process and would otherwise change how later tests convert
    // text.
    AnsiTextHooks() = {};
}
