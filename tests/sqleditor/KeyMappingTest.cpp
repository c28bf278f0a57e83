// Key mapping: lookups with chords, collisions, schemes and their registry form.
#include "sqleditor/control/KeyMapping.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A letter or digit key has the code of its ASCII character: 'Q' is 0x51, the value that
// SavedSchemeByteForByte expects in Key1.
constexpr uint16_t vkQ = 'Q', vkS = 'S', vkX = 'X', vkK = 'K', vk1 = '1';

// Packs a chord the way FindCommand takes it: the first shortcut in the low 16 bits, the second in
// the high 16. A zero second half means a single key. pair(0, vkS) gives 0x00530000, a chord
// without a first key.
uint32_t pair(TShortCut first, TShortCut second = 0)
{
    return uint32_t(first) | (uint32_t(second) << 16);
}

// A key value carries the key code in its low 16 bits and the modifiers above them, Shift as 1,
// Alt as 2 and Ctrl as 4, so ctrl('Q') is 0x40051. This is not the shortcut form that pair()
// takes.
TKeyValue ctrl(uint16_t vk)
{
    return MakeKey(vk, ksCtrl);
}

// Gives each test a registry file of its own in a temporary directory, with FMapping bound to it,
// so that schemes saved by one test are not seen by another.
class KeyMappingStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("registry.sqlite"));
        FMapping.SetRegistryFile(FFile);
        FMapping.SetRegKey(QStringLiteral("Software\\Tolv\\Test\\KeyMapping"));
    }

    // Every key and value below the mapping's key: path, name, type and data bytes in hex.
    QStringList dump()
    {
        // A separate TRegistry reads the file, so the lines show what was stored and not what
        // FMapping holds in memory.
        TRegistry reg(FFile);
        QStringList lines;
        std::function<void(const QString&)> walk = [&](const QString& path) {
            if (!reg.OpenKeyReadOnly("\\" + path))
                return;
            for (const QString& name : reg.GetValueNames()) {
                uint32_t type = 0;
                const QByteArray data = reg.ReadRawData(name, &type);
                lines << QStringLiteral("%1|%2|%3|%4").arg(path.mid(FMapping.RegKey().size()), name).arg(type).arg(
                             QString::fromLatin1(data.toHex(' ')));
            }
            for (const QString& sub : reg.GetKeyNames()) {
                walk(path + QLatin1Char('\\') + sub);
                reg.OpenKeyReadOnly("\\" + path);
            }
        };
        walk(FMapping.RegKey());
        return lines;
    }

    QTemporaryDir FDir;
    QString FFile;
    TKeyMapping FMapping;
};

} // namespace

TEST(KeyMapping, DefaultTableHas210BindingsOf176CommandsIn15Categories)
{
    // The built-in table as DefaultCommands() starts out: an installed key mapping adds the
    // server kind's commands to the program's table, whichever test installed it before.
    TsqlCommands table;
    TsqlCommands::LoadDefaultCommands(nullptr, &table, {});
    QSet<int32_t> ids;
    QSet<QString> categories;
    for (int i = 0; i < table.GetCount(); ++i) {
        ids << table.GetItem(i)->KeyMap.CommandID;
        categories << table.GetItem(i)->Category;
    }
    // The sets drop repeats, so 210 entries for 176 commands mean that 34 entries are further
    // bindings of a command already listed, such as the second one of 301 below.
    EXPECT_EQ(table.GetCount(), 210);
    EXPECT_EQ(ids.size(), 176);
    EXPECT_EQ(categories.size(), 15);
    // Every key text of the table was understood: commands listed with keys have them.
    const int copy = table.IndexOfCommand(301);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(table.GetItem(copy)->Name, QStringLiteral("&Copy"));
    EXPECT_EQ(table.GetItem(copy)->KeyMap.Keys, TShortKeys{ctrl('C')});
    EXPECT_EQ(table.GetItem(table.IndexOfCommand(301, copy + 1))->KeyMap.Keys, TShortKeys{ctrl(0x2D)});
    EXPECT_EQ(table.GetItem(table.IndexOfCommand(526))->KeyMap.Keys, TShortKeys{ctrl(0xBB)});
    EXPECT_EQ(table.GetItem(table.IndexOfCommand(532))->KeyMap.Keys, (TShortKeys{ctrl('G'), ctrl('T')}));
    EXPECT_EQ(table.IndexOfCommand(4242), -1);
}

TEST(KeyMapping, KeyHelpers)
{
    // Ctrl 4 plus Shift 1 gives 5 above the code. In the next line both parts are too wide:
    // 0x12341 is cut to its low 16 bits, 0x2341, and 0xF to its low three bits, 7.
    EXPECT_EQ(MakeKey(0x41, ksCtrl | ksShift), 0x50041);
    EXPECT_EQ(MakeKey(0x12341, 0xF), 0x72341);
    EXPECT_TRUE(KeyEquals(ctrl(vkQ), ctrl(vkQ)));
    EXPECT_FALSE(KeyEquals(MakeKey(0, ksCtrl), MakeKey(0, ksCtrl))); // code 0 matches nothing
    EXPECT_FALSE(KeyEquals(ctrl(vkQ), MakeKey(vkQ, ksAlt)));
    EXPECT_TRUE(KeysStartWith({ctrl(vkQ), vkS}, {ctrl(vkQ)}));
    EXPECT_FALSE(KeysStartWith({ctrl(vkQ)}, {ctrl(vkQ), vkS}));
    EXPECT_FALSE(KeysStartWith({ctrl(vkQ)}, {}));
    // An empty first half gives no keys, even with a second half set. The way back keeps only the
    // first key: in the list below, Q is dropped and S stays with its three modifiers.
    EXPECT_EQ(ShortCutToShortKeys(pair(scCtrl | vkQ, vkS)), (TShortKeys{ctrl(vkQ), vkS}));
    EXPECT_EQ(ShortCutToShortKeys(pair(0, vkS)), TShortKeys{});
    EXPECT_EQ(ShortKeysToShortCut({MakeKey(vkS, ksCtrl | ksAlt | ksShift), vkQ}), scCtrl | scAlt | scShift | vkS);
    EXPECT_EQ(ShortKeysToShortCut({}), scNone);
}

TEST(KeyMapping, KeysText)
{
    EXPECT_EQ(TKeyMap({ctrl(vkQ), vkS}, 7).GetKeysText(), QStringLiteral("Ctrl+Q, S"));
    EXPECT_EQ(TKeyMap({}, 7).GetKeysText(), QString());
    EXPECT_EQ(ShortKeyToText(MakeKey('F', ksCtrl | ksShift)), QStringLiteral("Ctrl+Shift+F"));
}

TEST(KeyMapping, ChordLookupOnSchemeAndTable)
{
    TKeyMapping mapping;
    const TKeyMappingScheme* scheme = mapping.ActiveScheme();
    ASSERT_TRUE(scheme->IsDefault);
    for (auto find : {std::function<int32_t(uint32_t)>([&](uint32_t p) { return scheme->FindCommand(p); }),
                      std::function<int32_t(uint32_t)>([](uint32_t p) { return DefaultCommands().FindCommand(p); })}) {
        // The result is -1 when the first key begins a chord but the pair is not bound, whether
        // the second key is absent or wrong. It is 0 when nothing begins with the first key, as
        // with Alt+Q at the end.
        EXPECT_EQ(find(pair(scCtrl | vkQ)), -1);
        EXPECT_EQ(find(pair(scCtrl | vkQ, vkS)), 7);
        EXPECT_EQ(find(pair(scCtrl | vkQ, vkX)), -1);
        EXPECT_EQ(find(pair(scCtrl | 'G', scCtrl | 'T')), 532);
        EXPECT_EQ(find(pair(0x24)), 7);                      // Home
        EXPECT_EQ(find(pair(scShift | scCtrl | 'Q')), 1018); // no chord with Shift
        EXPECT_EQ(find(pair(scAlt | 'Q')), 0);
    }
}

TEST(KeyMapping, CollisionsRaiseWithTheBlockingCommand)
{
    TKeyMappingScheme scheme;
    // A binding that is already a prefix of the new keys blocks them, and the exception names the
    // holder of that binding, not the command being added. The refused keys must leave no entry
    // behind.
    scheme.AddKeys(100, {ctrl(vkK)});
    try {
        scheme.AddKeys(200, {ctrl(vkK), vk1});
        FAIL() << "the chord behind Ctrl+K was accepted";
    } catch (const EKeysExists& e) {
        EXPECT_EQ(e.CommandID, 100);
        EXPECT_EQ(e.Message(), QStringLiteral("This key combination already exists"));
    }
    EXPECT_EQ(scheme.GetCount(), 1);

    // A shortcut that is the first key of a longer chord is accepted and then wins when first.
    TKeyMappingScheme chordFirst;
    chordFirst.AddKeys(300, {ctrl(vkK), vk1});
    chordFirst.AddKeys(400, {ctrl(vkK)});
    // An exact match on the first key goes before the -1 of an unfinished chord, so both bindings
    // can be found.
    EXPECT_EQ(chordFirst.FindCommand(pair(scCtrl | vkK)), 400);
    EXPECT_EQ(chordFirst.FindCommand(pair(scCtrl | vkK, vk1)), 300);
    TKeyMappingScheme singleFirst;
    singleFirst.AddKeys(400, {ctrl(vkK)});
    EXPECT_THROW(singleFirst.AddKeys(300, {ctrl(vkK), vk1}), EKeysExists);
    EXPECT_EQ(singleFirst.FindCommand(pair(scCtrl | vkK)), 400);

    // Extending a binding onto an earlier one keeps its old keys.
    TKeyMappingScheme extend;
    extend.AddKeys(10, {ctrl(vkQ), vkS});
    extend.AddKeys(20, {ctrl(vkQ)}); // accepted: a prefix of the chord
    try {
        // Index 1 is the binding Ctrl+Q of command 20; appending S would give it the chord of
        // command 10. The refusal must leave its keys as they were, while X makes a free chord. An
        // index past the end, like 5, returns false and does not raise.
        extend.AddKeyToMap(1, vkS);
        FAIL() << "Ctrl+Q, S taken twice";
    } catch (const EKeysExists& e) {
        EXPECT_EQ(e.CommandID, 10);
    }
    EXPECT_EQ(extend.GetKeyMap(1)->Keys, TShortKeys{ctrl(vkQ)});
    EXPECT_TRUE(extend.AddKeyToMap(1, vkX));
    EXPECT_EQ(extend.GetKeyMap(1)->Keys, (TShortKeys{ctrl(vkQ), vkX}));
    EXPECT_FALSE(extend.AddKeyToMap(5, vkX));

    TKeyMappingScheme fixed;
    // The third argument makes a binding fixed: it can be neither extended nor deleted.
    // DeleteCommandMaps removes the other binding of command 1 and returns true; the second call
    // finds only the fixed one left and returns false.
    fixed.AddKeys(1, {ctrl(vkQ)}, true);
    fixed.AddKeys(1, {ctrl(vkX)});
    EXPECT_FALSE(fixed.AddKeyToMap(0, vkS));
    EXPECT_FALSE(fixed.DeleteMap(0));
    EXPECT_TRUE(fixed.DeleteCommandMaps(1));
    EXPECT_EQ(fixed.GetCount(), 1);
    EXPECT_FALSE(fixed.DeleteCommandMaps(1));
}

TEST_F(KeyMappingStore, SavedSchemeByteForByte)
{
    FMapping.RebuildSchemes();
    TKeyMappingScheme* scheme = FMapping.AddScheme(QStringLiteral("Mine"));
    EXPECT_EQ(scheme->Key, QStringLiteral("1"));
    scheme->AddKeys(7, {ctrl(vkQ), vkS});
    scheme->AddKeys(99, {MakeKey(0x70, ksShift)}, true); // fixed: never saved
    // Saved under \1\2 although it is the third binding: numbering counts only what is written,
    // which leaves no gap for the reader to stop at.
    scheme->AddKeys(1019, {MakeKey(0x74, ksAlt | ksShift)});
    scheme->SaveToRegistry();
    // Selecting a scheme writes ActiveScheme at once, with no further save.
    FMapping.SetActiveScheme(scheme);

    // Integers are stored as four bytes, lowest first: 1019 is 0x3FB and becomes fb 03 00 00. Its
    // Shift1 is 3, Alt 2 plus Shift 1. A plain second key still gets a Shift2 of 0, because keys
    // are read in whole pairs.
    const QStringList expected = {
        "|ActiveScheme|1|31",
        "\\1|Name|1|4d 69 6e 65",
        "\\1\\1|CommandID|4|07 00 00 00",
        "\\1\\1|Shift1|4|04 00 00 00",
        "\\1\\1|Key1|4|51 00 00 00",
        "\\1\\1|Shift2|4|00 00 00 00",
        "\\1\\1|Key2|4|53 00 00 00",
        "\\1\\2|CommandID|4|fb 03 00 00",
        "\\1\\2|Shift1|4|03 00 00 00",
        "\\1\\2|Key1|4|74 00 00 00",
    };
    EXPECT_EQ(dump(), expected);

    TKeyMapping reloaded;
    reloaded.SetRegistryFile(FFile);
    reloaded.SetRegKey(FMapping.RegKey());
    reloaded.RebuildSchemes();
    ASSERT_EQ(reloaded.GetSchemeCount(), 2);
    const TKeyMappingScheme* back = reloaded.ActiveScheme();
    EXPECT_EQ(back->Name, QStringLiteral("Mine"));
    EXPECT_FALSE(back->IsDefault);
    ASSERT_EQ(back->GetCount(), 2);
    EXPECT_EQ(back->FindCommand(pair(scCtrl | vkQ, vkS)), 7);
    EXPECT_EQ(back->GetKeyMap(1)->Keys, TShortKeys{MakeKey(0x74, ksAlt | ksShift)});
}

TEST_F(KeyMappingStore, ReadingSkipsWhatIsNoSchemeOrBinding)
{
    {
        TRegistry reg(FFile);
        const QString root = FMapping.RegKey();
        reg.OpenKey(root, true);
        reg.WriteString(QStringLiteral("ActiveScheme"), QStringLiteral("5"));
        reg.OpenKey("\\" + root + "\\2a", true); // not a scheme
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("Letters"));
        reg.OpenKey("\\" + root + "\\3", true); // no name: not a scheme
        reg.OpenKey("\\" + root + "\\5", true);
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("Five"));
        reg.OpenKey("\\" + root + "\\5\\1", true); // no CommandID
        reg.WriteInteger(QStringLiteral("Shift1"), 4);
        reg.WriteInteger(QStringLiteral("Key1"), 'A');
        reg.OpenKey("\\" + root + "\\5\\2", true); // Shift without Key: no whole pair
        reg.WriteInteger(QStringLiteral("CommandID"), 2);
        reg.WriteInteger(QStringLiteral("Shift1"), 4);
        reg.OpenKey("\\" + root + "\\5\\3", true); // an unreadable pair, then a good one
        reg.WriteInteger(QStringLiteral("CommandID"), 3);
        reg.WriteString(QStringLiteral("Shift1"), QStringLiteral("x"));
        reg.WriteInteger(QStringLiteral("Key1"), 'B');
        reg.WriteInteger(QStringLiteral("Shift2"), 4);
        reg.WriteInteger(QStringLiteral("Key2"), 'C');
        reg.OpenKey("\\" + root + "\\5\\5", true); // after the gap at 4: not read
        reg.WriteInteger(QStringLiteral("CommandID"), 5);
        reg.WriteInteger(QStringLiteral("Shift1"), 4);
        reg.WriteInteger(QStringLiteral("Key1"), 'D');
    }
    FMapping.RebuildSchemes();
    ASSERT_EQ(FMapping.GetSchemeCount(), 2);
    const TKeyMappingScheme* five = FMapping.ActiveScheme();
    EXPECT_EQ(five->Key, QStringLiteral("5"));
    EXPECT_EQ(five->Name, QStringLiteral("Five"));
    // Bindings 1 and 2 are dropped without ending the read; the missing key 4 does that. In
    // binding 3 the unreadable first pair is skipped and the second becomes its only key, so
    // command 3 lands at index 0 with Ctrl+C.
    ASSERT_EQ(five->GetCount(), 1);
    EXPECT_EQ(five->GetKeyMap(0)->CommandID, 3);
    EXPECT_EQ(five->GetKeyMap(0)->Keys, TShortKeys{ctrl('C')});

    // A missing key leaves the default scheme alone.
    TKeyMapping none;
    none.SetRegistryFile(FFile);
    none.SetRegKey(QStringLiteral("Software\\Nothing"));
    none.RebuildSchemes();
    EXPECT_EQ(none.GetSchemeCount(), 1);
    EXPECT_TRUE(none.ActiveScheme()->IsDefault);
}

TEST_F(KeyMappingStore, SchemesAddDeleteAndTheDefaultStays)
{
    FMapping.RebuildSchemes();
    TKeyMappingScheme* one = FMapping.AddScheme(QStringLiteral("One"));
    TKeyMappingScheme* two = FMapping.AddScheme(QStringLiteral("Two"));
    TKeyMappingScheme* three = FMapping.AddScheme(QStringLiteral("Three"));
    EXPECT_EQ(three->Key, QStringLiteral("3"));
    one->SaveToRegistry();
    two->SaveToRegistry();
    three->SaveToRegistry();
    FMapping.SetActiveScheme(two);
    // The argument is a place in the list, not a key; the two agree here because the default holds
    // place 0.
    FMapping.DeleteScheme(2); // the active "2": the default takes over first
    EXPECT_TRUE(FMapping.ActiveScheme()->IsDefault);
    EXPECT_EQ(FMapping.GetSchemeCount(), 3);
    // The change of active scheme is stored as part of the deletion; otherwise ActiveScheme would
    // still name the deleted key 2.
    EXPECT_TRUE(dump().contains(QStringLiteral("|ActiveScheme|1|44 65 66 61 75 6c 74")));
    EXPECT_FALSE(TRegistry(FFile).KeyExists(FMapping.RegKey() + "\\2"));
    // The freed number is used again, so the new key is 2 and not 4. The scheme itself goes to the
    // end of the list, which leaves "Three" at place 2.
    EXPECT_EQ(FMapping.AddScheme(QStringLiteral("Again"))->Key, QStringLiteral("2"));

    TKeyMappingScheme* def = FMapping.GetScheme(0);
    const int bindings = def->GetCount();
    // Deleting and clearing the default are ignored without an exception, so the pointer and the
    // count taken before must still hold.
    FMapping.DeleteScheme(0);
    def->Clear();
    EXPECT_EQ(FMapping.GetScheme(0), def);
    EXPECT_EQ(def->GetCount(), bindings);
    def->SaveToRegistry(); // the default is never written
    EXPECT_FALSE(TRegistry(FFile).KeyExists(FMapping.RegKey() + "\\Default"));

    // A copy of the mapping keeps keys, names and the active scheme's place.
    FMapping.SetActiveScheme(FMapping.GetScheme(1));
    TKeyMapping copy;
    copy.Assign(FMapping);
    ASSERT_EQ(copy.GetSchemeCount(), FMapping.GetSchemeCount());
    EXPECT_EQ(copy.ActiveScheme()->Key, QStringLiteral("1"));
    EXPECT_EQ(copy.GetScheme(2)->Name, QStringLiteral("Three"));

    // Drops the schemes in memory and their registry keys too; \1 was saved above, so its absence
    // shows the second part.
    FMapping.ResetSchemes();
    EXPECT_EQ(FMapping.GetSchemeCount(), 1);
    EXPECT_FALSE(TRegistry(FFile).KeyExists(FMapping.RegKey() + "\\1"));
}
