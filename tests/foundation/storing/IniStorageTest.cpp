/*
 * Tests the storing of object properties in INI files by saving objects, comparing the file byte
 * by byte, and loading it, or hand-written text, into another object. SaveIni and LoadIni run one
 * TIniStorage each, which is given an object, a file name and a section; the section is the root
 * under which nested objects and lists get sections of their own, joined by a backslash. Some
 * tests set hooks on the storage to change or refuse values. The later tests cover the pieces on
 * their own: routines for single values, comma text, float text and the ordered collection.
 */
#include "foundation/storing/IniFiles.h"
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/PropRoutines.h"
#include "foundation/storing/PropStorage.h"
#include "tests/foundation/storing/StoringTestTypes.h"

#include <QFile>

#include <cmath>

using namespace harlock;
using namespace harlock::test;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // WriteOnly truncates, so a test can write the same path again. A failed ASSERT_TRUE leaves
    // this function only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Expected(const char* name)
{
    return ReadFile(QStringLiteral(HARLOCK_TEST_DATA_DIR "/foundation/") + name);
}

void SaveIni(QObject* obj, const QString& file, const QByteArray& section = "Root")
{
    TIniStorage s(obj);
    s.FileName = file;
    s.Section = section;
    s.Save();
}

void LoadIni(QObject* obj, const QString& file, const QByteArray& section = "Root")
{
    TIniStorage s(obj);
    s.FileName = file;
    s.Section = section;
    s.Load();
}

} // namespace

TEST_F(StoringTest, IniOutputIsExact)
{
    TAllKinds obj;
    obj.Fill();
    const QString file = Path("all.ini");
    SaveIni(&obj, file);
    EXPECT_EQ(ReadFile(file), Expected("storing_all_kinds.ini"));
}

TEST_F(StoringTest, IniRoundTrip)
{
    TAllKinds saved;
    saved.Fill();
    const QString file = Path("round.ini");
    SaveIni(&saved, file);

    TAllKinds loaded;
    loaded.Items.AddItem("stale", 0);
    LoadIni(&loaded, file);
    EXPECT_EQ(loaded.Count, 42);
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
    EXPECT_EQ(loaded.Items.Tag, 3);
    ASSERT_EQ(loaded.Items.Count(), 2);
    EXPECT_EQ(loaded.Items.Item(1)->Name, "second");
    EXPECT_EQ(loaded.Lines, (QStringList{"a", "b c", ""}));
}

TEST_F(StoringTest, IniResaveKeepsOtherSectionsAndShrinksCollection)
{
    const QString file = Path("resave.ini");
    WriteFile(file, "[Other]\r\nKeep=yes\r\n; a comment\r\n  Bare line  \r\n\r\n" +
                        Expected("storing_all_kinds.ini"));
    TAllKinds obj;
    obj.Fill();
    obj.Items.Delete(1);
    SaveIni(&obj, file);
    EXPECT_EQ(ReadFile(file), Expected("storing_resaved.ini"));

    // The dropped item's section is gone with it.
    TAllKinds loaded;
    LoadIni(&loaded, file);
    EXPECT_EQ(loaded.Items.Count(), 1);
}

TEST_F(StoringTest, IniRootSectionMustMatch)
{
    const QString file = Path("near.ini");
    // One section name ends in the root name, the other begins with it. Neither equals
    // ExportOptions nor continues it with a backslash, so the load leaves the object as it was and
    // does not take Count=5.
    WriteFile(file, "[MyExportOptions]\r\nCount=5\r\n\r\n[ExportOptionsOld\\Items]\r\nTag=1\r\n");
    TAllKinds obj;
    obj.Fill();
    LoadIni(&obj, file, "ExportOptions");
    EXPECT_EQ(obj.Items.Count(), 2); // not emptied by a near miss
    EXPECT_EQ(obj.Lines.size(), 3);
    EXPECT_EQ(obj.Count, 42);

    // Sections below the root count as the root's, in any case.
    WriteFile(file, "[exportoptions\\Items]\r\nTag=8\r\n");
    // The root section itself is absent, but the section below it is enough for a full load: Tag
    // becomes 8, and the collection is emptied because no ItemN key is found.
    LoadIni(&obj, file, "ExportOptions");
    EXPECT_EQ(obj.Items.Tag, 8);
    EXPECT_EQ(obj.Items.Count(), 0);
    EXPECT_TRUE(obj.Lines.isEmpty()); // an absent ident empties a string list
}

TEST_F(StoringTest, IniLoadTolerance)
{
    const QString file = Path("tolerance.ini");
    WriteFile(file, "[Root]\r\n"
                    "Count = 0x1F \r\n"
                    "Mask=junk\r\n"
                    "Active=TRUE\r\n"
                    "Color=ckPurple\r\n"
                    "Ratio=abc\r\n"
                    "Style=6\r\n"
                    "[Root\\Items]\r\n"
                    "item1=Root\\Items\\Item1\r\n"
                    "Tag=4\r\n"
                    "ITEM0=whatever\r\n"
                    "[Root\\Items\\Item1]\r\nName=one\r\n"
                    "[Root\\Items\\ITEM0]\r\nName=zero\r\n");
    TAllKinds obj;
    // The start values differ from 0, which tells two outcomes apart: a malformed number reads as
    // 0, so Mask goes from 9 to 0 and Ratio from 3 to 0.0, while the unknown enum name leaves
    // ckGreen in place.
    obj.Mask = 9;
    obj.Color = TAllKinds::ckGreen;
    obj.Ratio = 3;
    LoadIni(&obj, file);
    // Blanks around key and value are dropped and 0x marks hexadecimal: 0x1F is 16 + 15 = 31.
    EXPECT_EQ(obj.Count, 31);
    EXPECT_EQ(obj.Mask, 0u);
    EXPECT_TRUE(obj.Active);
    EXPECT_EQ(obj.Color, TAllKinds::ckGreen);
    EXPECT_EQ(obj.Ratio, 0.0);
    EXPECT_EQ(obj.Style, TAllKinds::TFontStyles(TAllKinds::fsItalic | TAllKinds::fsUnderline));
    // Items in file order, found by the ident, whatever its value.
    ASSERT_EQ(obj.Items.Count(), 2);
    // item1 comes first in the file and so gets index 0 in spite of its number. The value of ITEM0
    // is no path, yet its section is found as Root\Items\ITEM0.
    EXPECT_EQ(obj.Items.Item(0)->Name, "one");
    EXPECT_EQ(obj.Items.Item(1)->Name, "zero");
    EXPECT_EQ(obj.Items.Tag, 4);
}

TEST_F(StoringTest, IniHooksAndSubPathAfterErrors)
{
    TAllKinds obj;
    obj.Fill();
    TIniStorage s(&obj);
    s.FileName = Path("hooks.ini");
    s.Section = "Root\\";
    s.OnSaveString = [](QObject*, const QByteArray& name, QByteArray& value) {
        if (name == "Caption")
            value = "wide-hooked";
    };
    s.OnSaveProperty = [](QObject* o, const QByteArray& name, bool& accept) {
        accept = name != "Ratio";
        // The exception comes while an item of the nested collection is being saved, when the
        // storage is deep in its path. The cast result is used at once, so Name must belong to
        // TTestItem objects alone.
        if (name == "Name" && qobject_cast<TTestItem*>(o)->Value == 2)
            throw Exception("stop");
    };
    EXPECT_THROW(s.Save(), Exception);
    // The same storage saves again below; a path left over from the failed run would shift its
    // sections.
    EXPECT_TRUE(s.SubPath.isEmpty());
    EXPECT_FALSE(QFile::exists(s.FileName)); // a failed save writes nothing

    s.OnSaveProperty = [](QObject*, const QByteArray& name, bool& accept) {
        accept = name != "Ratio";
    };
    s.Save();
    TMemIniFile ini(s.FileName);
    EXPECT_EQ(ini.ReadString("Root\\", "Caption", {}), "wide-hooked");
    EXPECT_FALSE(ini.ValueExists("Root\\", "Ratio"));
    EXPECT_EQ(ini.ReadString("Root\\Items", "Item1", {}), "Root\\Items\\Item1");
}

// A property the load hook refuses keeps its value; the others are read.
TEST_F(StoringTest, IniLoadHookSkipsRefusedProperties)
{
    const QString file = Path("loadhook.ini");
    WriteFile(file, "[Root]\r\nCount=7\r\nTitle=read\r\n");
    TAllKinds obj;
    obj.Count = 1;
    TIniStorage s(&obj);
    s.FileName = file;
    s.Section = "Root";
    QList<QByteArray> asked;
    s.OnLoadProperty = [&](QObject*, const QByteArray& name, bool& accept) {
        asked << name;
        accept = name != "Count";
    };
    s.Load();
    EXPECT_EQ(obj.Count, 1);
    EXPECT_EQ(obj.Title, "read");
    EXPECT_TRUE(asked.contains("Count"));
    EXPECT_FALSE(asked.contains("Extra")); // a variant is no ini value
}

// A gadget-valued property is a section of its own, its values in declaration order; a
// value the file does not hold keeps the current one.
TEST_F(StoringTest, IniGadgetGroupIsASectionOfItsOwn)
{
    TWithGadget saved;
    saved.Tag = 5;
    saved.After = QStringLiteral("end");
    saved.FGroup.Width = 40;
    saved.FGroup.Shown = false;
    saved.FGroup.Side = TGadgetGroup::sdRight;
    saved.FGroup.Caption = QStringLiteral("Grüße, \"all\"");
    saved.FGroup.Lines = {QStringLiteral("a b"), QStringLiteral("c")};
    saved.FGroup.Letter = QLatin1Char(';');
    const QString file = Path("gadget.ini");
    SaveIni(&saved, file);
    // Booleans and enum values are written as names, the list as comma text and the letter ; as
    // its code, 59. The literal is split after \x9f because the e that follows is a hex digit and
    // would be read into the escape.
    EXPECT_EQ(ReadFile(file), QByteArray("[Root]\r\nTag=5\r\nAfter=end\r\n\r\n"
                                         "[Root\\Group]\r\nWidth=40\r\nShown=False\r\nSide=sdRight\r\n"
                                         "Caption=Gr\xc3\xbc\xc3\x9f" "e, \"all\"\r\nLines=\"a b\",c\r\nLetter=59\r\n\r\n"));

    TWithGadget loaded;
    LoadIni(&loaded, file);
    EXPECT_EQ(loaded.Tag, 5);
    EXPECT_EQ(loaded.After, QStringLiteral("end"));
    EXPECT_EQ(loaded.FGroup.Width, 40);
    EXPECT_FALSE(loaded.FGroup.Shown);
    EXPECT_EQ(loaded.FGroup.Side, TGadgetGroup::sdRight);
    EXPECT_EQ(loaded.FGroup.Caption, saved.FGroup.Caption);
    EXPECT_EQ(loaded.FGroup.Lines, saved.FGroup.Lines);
    EXPECT_EQ(loaded.FGroup.Letter, QLatin1Char(';'));

    // Side names no enum value, and Width and Shown are absent; the three keep what the object
    // had, while Caption is read.
    WriteFile(Path("part.ini"), "[Root]\r\nTag=7\r\n[Root\\Group]\r\nSide=sdNowhere\r\nCaption=set\r\n");
    TWithGadget partial;
    partial.FGroup.Width = 12;
    LoadIni(&partial, Path("part.ini"));
    EXPECT_EQ(partial.Tag, 7);
    EXPECT_EQ(partial.FGroup.Width, 12);
    EXPECT_TRUE(partial.FGroup.Shown);
    EXPECT_EQ(partial.FGroup.Side, TGadgetGroup::sdLeft);
    EXPECT_EQ(partial.FGroup.Caption, QStringLiteral("set"));
    // Two keys of the group are in the file but there is one write: the group is filled first and
    // handed to its owner as a whole.
    EXPECT_EQ(partial.Writes, 1);
}

// A list of gadgets is a section with an ItemN key for each item and each item a section
// of its own below it, in a gadget too; a load replaces the items, a shorter list leaves
// none of a longer one behind and a value an item's section lacks keeps the default.
TEST_F(StoringTest, IniGadgetListKeepsEachItemInASectionOfItsOwn)
{
    auto group = [](int width, TGadgetGroup::TSide side, const QString& caption) {
        TGadgetGroup g;
        g.Width = width;
        g.Side = side;
        g.Caption = caption;
        return g;
    };
    TWithGadgetList saved;
    saved.Tag = 3;
    saved.FGroups = {group(10, TGadgetGroup::sdRight, QStringLiteral("first")),
                     group(20, TGadgetGroup::sdLeft, QStringLiteral("second, \"quoted\"")),
                     group(30, TGadgetGroup::sdRight, QStringLiteral("third"))};
    saved.FShelf.Label = QStringLiteral("shelf");
    saved.FShelf.Entries.Add().Options =
        group(7, TGadgetGroup::sdRight, QStringLiteral("on the shelf"));
    const QString file = Path("list.ini");
    SaveIni(&saved, file);
    EXPECT_EQ(TMemIniFile(file).ReadSections(),
              (QByteArrayList{"Root", "Root\\Groups", "Root\\Groups\\Item0", "Root\\Groups\\Item1",
                              "Root\\Groups\\Item2", "Root\\Shelf", "Root\\Shelf\\Groups",
                              "Root\\Shelf\\Groups\\Item0"}));
    saved.FGroups.removeLast();
    SaveIni(&saved, file);

    TMemIniFile ini(file);
    EXPECT_FALSE(ini.SectionExists("Root\\Groups\\Item2"));
    EXPECT_EQ(ini.ReadSection("Root\\Groups"), (QByteArrayList{"Item0", "Item1"}));
    // The key holds the full path of the item's section, though a load goes by the key, as the
    // case with Item0=x shows.
    EXPECT_EQ(ini.ReadString("Root\\Groups", "Item1", {}), "Root\\Groups\\Item1");
    EXPECT_EQ(ini.ReadSection("Root\\Groups\\Item1"),
              (QByteArrayList{"Width", "Shown", "Side", "Caption", "Lines", "Letter"}));
    EXPECT_EQ(ini.ReadString("Root\\Groups\\Item0", "Side", {}), "sdRight");
    EXPECT_EQ(ini.ReadString("Root\\Shelf\\Groups\\Item0", "Caption", {}), "on the shelf");

    struct TCase {
        const char* Name;
        QByteArray File;
        std::vector<std::pair<int, QString>> Groups; // width, caption
        std::vector<int> ShelfWidths;
    };
    // In the second case the defaults show through: Item0 has no Width and gives 1, item5 has no
    // Caption and gives "none". Gaps in the numbering do no harm, and Other is not an ItemN key,
    // so two items result.
    const TCase cases[] = {
        {"as saved",
         ReadFile(file),
         {{10, QStringLiteral("first")}, {20, QStringLiteral("second, \"quoted\"")}},
         {7}},
        {"item without width, unknown item key skipped",
         "[Root]\r\nTag=3\r\n[Root\\Groups]\r\nItem0=x\r\nOther=y\r\nitem5=z\r\n"
         "[Root\\Groups\\Item0]\r\nCaption=only\r\n[Root\\Groups\\item5]\r\nWidth=5\r\n",
         {{1, QStringLiteral("only")}, {5, QStringLiteral("none")}},
         {}},
        {"no list section empties the lists", "[Root]\r\nTag=3\r\n", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(Path("case.ini"), c.File);
        TWithGadgetList loaded;
        loaded.FGroups = {group(99, TGadgetGroup::sdRight, QStringLiteral("old")),
                          group(98, TGadgetGroup::sdRight, {}),
                          group(97, TGadgetGroup::sdRight, {})};
        loaded.FShelf.Entries.Add();
        loaded.FShelf.Entries.Add();
        LoadIni(&loaded, Path("case.ini"));
        EXPECT_EQ(loaded.Tag, 3);
        std::vector<std::pair<int, QString>> groups;
        for (const TGadgetGroup& g : loaded.FGroups)
            groups.emplace_back(g.Width, g.Caption);
        EXPECT_EQ(groups, c.Groups);
        std::vector<int> shelf;
        for (int i = 0; i < loaded.FShelf.Entries.Count(); ++i)
            shelf.push_back(loaded.FShelf.Entries.Items(i).Options.Width);
        EXPECT_EQ(shelf, c.ShelfWidths);
        EXPECT_EQ(loaded.Writes, 1); // the shelf is written back once, its list in it
    }
}

TEST_F(StoringTest, UniStoringPersistentReportsFailure)
{
    TUniStoringPersistent p;
    p.SetIniFileName(Path("missing-dir/x.ini"));
    p.SetIniSection("Import");
    EXPECT_FALSE(p.SaveToIni());
    EXPECT_TRUE(p.LoadFromIni()); // nothing to read is no failure
    EXPECT_TRUE(p.LoadSucceeded());
}

TEST_F(StoringTest, IniAdapterRoutines)
{
    const QString file = Path("adapter.ini");
    {
        TIniFile ini(file);
        // Text in a matching pair of quotes gets an extra pair, because reading takes one pair
        // off: "abc" is stored as ""abc"" and read as "abc". A lone opening quote makes no pair
        // and is stored bare.
        WriteIniString(&ini, "S", "Quoted", "\"abc\"");
        WriteIniString(&ini, "S", "Single", "'x'");
        WriteIniString(&ini, "S", "Plain", "\"abc");
        WriteIniInteger(&ini, "S", "N", 12);
    }
    EXPECT_EQ(ReadFile(file),
              "[S]\r\nQuoted=\"\"abc\"\"\r\nSingle=\"'x'\"\r\nPlain=\"abc\r\nN=12\r\n\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ReadIniString(&ini, "S", "Quoted", {}), "\"abc\"");
    EXPECT_EQ(ReadIniString(&ini, "S", "Single", {}), "'x'");
    EXPECT_EQ(ReadIniInteger(&ini, "S", "N", 0), 12);
    EXPECT_EQ(ReadIniInteger(&ini, "S", "Missing", 7), 7);

    // Other INI objects give defaults and take nothing.
    TMemIniFile mem(file);
    // The file does hold N=12, so getting dflt shows that the object's type is refused, not that
    // the key is missing.
    EXPECT_EQ(ReadIniString(&mem, "S", "N", "dflt"), "dflt");
    WriteIniString(&mem, "S", "New", "v");
    EXPECT_FALSE(mem.ValueExists("S", "New"));

    // The registry-backed INI object takes values unchanged.
    TRegistryIniFile reg("Software\\Test\\Ini");
    WriteIniString(&reg, "Sec", "Quoted", "\"abc\"");
    WriteIniInteger(&reg, "Sec", "N", 5);
    EXPECT_EQ(ReadIniString(&reg, "Sec", "Quoted", {}), "\"abc\"");
    EXPECT_EQ(ReadIniInteger(&reg, "Sec", "N", 0), 5);
    EXPECT_EQ(reg.ReadSection("Sec"), (QByteArrayList{"Quoted", "N"}));
}

// ---------------------------------------------------------------------------

TEST(CommaText, Writing)
{
    // Items with a blank, tab, comma or quote are quoted, with inner quotes doubled. An empty item
    // is bare unless it is the sole one: empty text stands for an empty list, so {""} needs a pair
    // of quotes, while two empty items are told by the comma.
    struct Case {
        QByteArrayList list;
        QByteArray text;
    } cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b c", ""}, "a,\"b c\","},
        {{"plain", "with,comma", "say \"hi\""}, "plain,\"with,comma\",\"say \"\"hi\"\"\""},
        {{"tab\there", "x"}, "\"tab\there\",x"},
        {{"", ""}, ","},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListToCommaText(c.list), c.text) << c.text.constData();
}

TEST(CommaText, Reading)
{
    // Reading accepts more than writing produces. Blanks separate items as commas do, so a b gives
    // two, but blanks beside a comma add none. An unclosed quote runs to the end of the text, and
    // a comma at the end adds an empty item.
    struct Case {
        QByteArray text;
        QByteArrayList list;
    } cases[] = {
        {"", {}},
        {"\"\"", {""}},
        {"a,\"b c\",", {"a", "b c", ""}},
        {"a b", {"a", "b"}},
        {"  a ,  b  ", {"a", "b"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"open", {"open"}},
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommaTextToList(c.text), c.list) << c.text.constData();
}

TEST(FloatText, GeneralFormat)
{
    // The decimal sign follows the default locale, which is process-wide, so it is fixed before
    // the table is checked.
    QLocale::setDefault(QLocale::c());
    // At most 15 significant digits are written. 123456789012345 just fits and stays plain, 1e15
    // would need 16 and turns to 1E15; on the small side 0.00001 is plain and 1.5e-7 takes an
    // exponent.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {2.5, "2.5"},
        {-3.25, "-3.25"},
        {100, "100"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.1, "0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToText(c.value), c.text) << c.text;
        double back = -1;
        EXPECT_TRUE(TextToFloat(c.text, back)) << c.text;
        // The tolerance scales with the value, since 1/3 cut to 15 digits does not come back
        // exactly; for 0 it is zero and the match must be exact.
        EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-14) << c.text;
    }
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FloatToText(2.5), "2,5");
    double v = 0;
    EXPECT_TRUE(TextToFloat("2,5", v));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(LocaleListSeparator(), ';');
}

TEST(MovableCollection, MoveAndInsert)
{
    TTestItems items;
    for (int i = 0; i < 4; ++i)
        items.AddItem(QByteArray::number(i), i);
    auto names = [&] {
        QByteArray s;
        for (int i = 0; i < items.Count(); ++i)
            s += items.Item(i)->Name;
        return s;
    };
    items.MoveItem(2, 2);
    items.MoveItem(-1, 0);
    EXPECT_EQ(names(), "0123");
    // The target is the index after removal: taking 3 out of 0123 leaves 012, and putting it at 1
    // gives 0312.
    items.MoveItem(3, 1);
    EXPECT_EQ(names(), "0312");
    items.MoveItem(0, 3);
    EXPECT_EQ(names(), "3120");
    EXPECT_THROW(items.MoveItem(0, 4), EListError);

    // Index 1 puts a before the old second item; 99 lies beyond the end and appends, just as
    // Count() does, so 3120 grows to 3a120bc.
    static_cast<TTestItem*>(InsertCollectionItem(&items, 1))->Name = "a";
    static_cast<TTestItem*>(InsertCollectionItem(&items, 99))->Name = "b";
    static_cast<TTestItem*>(InsertCollectionItem(&items, items.Count()))->Name = "c";
    EXPECT_EQ(names(), "3a120bc");

    auto e = items.GetEnumerator();
    // The enumerator starts before the first item, so MoveNext must come before Current.
    EXPECT_EQ(e->CurrentIndex(), -1);
    QByteArray walked;
    while (e->MoveNext())
        walked += static_cast<TTestItem*>(e->Current())->Name;
    EXPECT_EQ(walked, names());
}
