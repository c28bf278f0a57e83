/*
 * Checks the settings object as a whole: what it writes into an empty store, what it makes of
 * missing, old or odd values when loading, and how long the global object lives. The typical path
 * is to write registry values with the small helpers, load a fresh object from NewSettings, and
 * compare it with expected values or with a reference object. Saving and loading again with
 * another object shows whether a conversion is done once or repeated. All objects of a test share
 * the one Branch, so what an earlier step left in the store is part of the next step's input.
 */
#include "tests/settings/SettingsTestSupport.h"

#include "foundation/util/TolvCommonFunx.h"
#include "settings/SettingsRoutines.h"

#include <QFile>

using namespace harlock;
using namespace harlock::test;

namespace {

// The directory macro has to expand to a string literal, because the compiler joins it with the
// text after it.
QString DataFile(const char* name)
{
    return QStringLiteral(HARLOCK_TEST_DATA_DIR "/settings/") + QLatin1String(name);
}

// Creates the key when needed and stores text. A failed ASSERT leaves only this helper: the
// calling test records the failure and goes on.
void Write(const QString& key, const QString& name, const QByteArray& value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
}

void WriteDword(const QString& key, const QString& name, int32_t value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
}

// Gives the number of direct subkeys, or -1 when the key is missing, so a missing list differs
// from an empty one. Opening it read-only avoids creating the key by asking.
int SchemeKeys(const QString& key)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key))
        return -1;
    return int(reg.GetKeyNames().size());
}

using SettingsObjectTest = SettingsTest;

} // namespace

// Compares a dump of the whole branch with a file, so a changed default or a changed encoding
// shows up as a line difference.
TEST_F(SettingsObjectTest, DefaultsSavedIntoAnEmptyStoreEqualTheCheckedInTree)
{
    auto settings = NewSettings();
    ASSERT_TRUE(settings->Save());
    const QString dump = DumpRegistryTree(Branch());
    QFile file(DataFile("defaults-tree.txt"));
    // With this variable set the file is rewritten from the current dump first, and the comparison
    // below then agrees with what was just written. The result has to be read by a person before
    // it is kept.
    if (qEnvironmentVariableIsSet("HARLOCK_UPDATE_SETTINGS_DUMP")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(dump.toUtf8());
        // The same file object is opened again for reading, so it has to be closed first, which
        // also writes out what is buffered.
        file.close();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(DiffLines(dump.split('\n'), QString::fromUtf8(file.readAll()).split('\n')), "");
    // Spot checks of the encodings.
    EXPECT_TRUE(dump.contains("ShowTipsOnStartup = SZ \"True\""));
    // Enumerations are stored by name, so renaming an enumerator would break existing stores.
    EXPECT_TRUE(dump.contains("TableDetails = SZ \"tdFields\""));
    // A header followed directly by the next header is a key without values: the shortcut has a
    // key even when there is nothing to store in it.
    EXPECT_TRUE(dump.contains("[Preferences\\GlobalShortCuts\\StepOver]\n["));
    EXPECT_TRUE(dump.contains("[Preferences\\GlobalShortCuts\\EditorDeleteBreakpoint]\n["));
    EXPECT_TRUE(dump.contains("[Preferences\\Environment\\Tools\\SQLScript\\BatchOptions]"));

    auto loaded = NewSettings();
    EXPECT_TRUE(loaded->Load());
    // The branch exists after the Save, so this load does not count as a first run.
    EXPECT_FALSE(loaded->FirstRun);
    settings->GetGrid()->FillEmptyFormatLists(); // what every load does
    EXPECT_EQ(DiffLines(PublishedValues(loaded.get()), PublishedValues(settings.get())), "");
}

// Loads from an empty store and compares with a fresh object that has been given just what such a
// load is known to add.
TEST_F(SettingsObjectTest, FirstStartKeepsTheDefaults)
{
    auto settings = NewSettings();
    const QStringList defaults = PublishedValues(settings.get());
    settings->Load();
    EXPECT_TRUE(settings->FirstRun);
    auto reference = NewSettings();
    reference->GetGrid()->FillEmptyFormatLists();
    // Five schemes are built in, at the indexes 0 to 4. User schemes follow from 5 on.
    EXPECT_EQ(settings->GetAppearance()->Schemes.Count(), 5);
    EXPECT_EQ(settings->GetAppearance()->GetActiveSchemeIndex(), 0);
    // The default key templates are installed and read with their escapes decoded.
    ASSERT_EQ(settings->GetKeyTemplates()->Count(), 37);
    for (int i = 0; i < settings->GetKeyTemplates()->Count(); ++i)
        EXPECT_FALSE(settings->GetKeyTemplates()->GetItem(i)->Value.contains("<~0D~>")) << i;
    // The templates are installed by the load and missing in a fresh object. Handing them to the
    // reference keeps them from hiding any other difference.
    reference->SetKeyTemplates(settings->GetKeyTemplates());
    // So are the auto-correction defaults (read from the store they are installed into).
    EXPECT_GT(settings->GetEditor()->AutoCorrection.GetCount(), 0);
    reference->GetEditor()->AutoCorrection.Assign(&settings->GetEditor()->AutoCorrection);
    EXPECT_EQ(DiffLines(PublishedValues(settings.get()), PublishedValues(reference.get())), "");
    // Makes sure that the load did add something, or the comparison above would say little.
    EXPECT_NE(PublishedValues(settings.get()), defaults);
}

TEST_F(SettingsObjectTest, ActiveSchemeBeyondTheListBecomesZero)
{
    // With the five built-in schemes 4 is the highest valid index, so 9 points beyond the list.
    WriteDword(Branch() + "\\Preferences\\Appearance", "ActiveScheme", 9);
    auto settings = NewSettings();
    settings->Load();
    EXPECT_EQ(settings->GetAppearance()->GetActiveSchemeIndex(), 0);
}

// The decision rests on the numbers that VersionStringToNumber makes, not on comparing the
// versions part by part.
TEST_F(SettingsObjectTest, VersionIsRaisedToTheProgramsButNeverLowered)
{
    const struct {
        const char* stored;
        const char* saved;
    } rows[] = {
        {"", "5.5.3.52046"},
        {"5.6.0.1", "5.5.3.52046"},
        {"5.5.3.60000", "5.5.3.60000"},
    };
    for (const auto& row : rows) {
        auto settings = NewSettings();
        settings->Version = row.stored;
        ASSERT_TRUE(settings->Save());
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(Branch()));
        EXPECT_EQ(reg.ReadString("Version"), QByteArray(row.saved)) << row.stored;
    }
}

// The parts after the first fill at least two digits each, and a five-digit build fills six:
// 5.5.3.52046 is read as 5, 05, 03 and 052046. Numbers with short and long builds therefore do not
// sort like the versions themselves. Missing parts count as zero, and a leading letter is skipped.
TEST(VersionStringToNumberTest, Table)
{
    const struct {
        const char* text;
        int64_t number;
    } rows[] = {
        {"5.0.0.0", 5000000},        {"5.5.3.52046", 50503052046}, {"5.6.0.1", 5060001},
        {"4.7.0.10", 4070010},       {"5.5.3.60000", 50503060000}, {"5", 5000000},
        {"no digits", 0},            {"", 0},                      {"v5.1", 5010000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VersionStringToNumber(QString::fromLatin1(row.text)), row.number) << row.text;
}

TEST_F(SettingsObjectTest, KeyTemplateValuesLoseTheirControlCharacterEscapes)
{
    const QString item = Branch() + "\\KeyTemplates\\Item0";
    Write(item, "Name", "ab");
    // The carriage return, the line feed and the quote are decoded. The escape for 41, a plain
    // letter, has to stay as it is.
    Write(item, "Value", "a<~0D~><~0A~>b<~41~><~22~>");
    Write(Branch() + "\\KeyTemplates\\Item1", "Name", "a<~0D~>");
    auto settings = NewSettings();
    settings->Load();
    // Templates found in the store keep the 37 default ones from being installed, so exactly these
    // two are there.
    ASSERT_EQ(settings->GetKeyTemplates()->Count(), 2);
    EXPECT_EQ(settings->GetKeyTemplates()->GetItem(0)->Value, QByteArray("a\r\nb<~41~>\""));
    // Only values are decoded.
    EXPECT_EQ(settings->GetKeyTemplates()->GetItem(1)->Name, QByteArray("a<~0D~>"));
}

// Encoding adds quotes around the text, which have to be cut off before decoding. A bracket is
// escaped only where the text would otherwise be taken for an escape: the text with 0D needs it,
// the one with 41 does not.
TEST(TextMacrosTest, EncodeAndReplaceAreInverse)
{
    const struct {
        QByteArray text;
        QByteArray encoded;
    } rows[] = {
        {"plain", "\"plain\""},
        {"a\r\nb", "\"a<~0D~><~0A~>b\""},
        {"say \"hi\"", "\"say <~22~>hi<~22~>\""},
        {"<~41~>", "\"<~41~>\""},
        {"<~0D~> literal", "\"<~3C~>~0D~> literal\""},
    };
    for (const auto& row : rows) {
        const QByteArray encoded = EncodeTextMacros(row.text);
        EXPECT_EQ(encoded, row.encoded);
        EXPECT_EQ(ReplaceTextMacros(encoded.mid(1, encoded.size() - 2)), row.text);
    }
    // Hexadecimal letters in lower case and the code 7F are not recognised, so both stay as text.
    EXPECT_EQ(ReplaceTextMacros(QByteArray("<~0d~><~7F~>")), QByteArray("<~0d~><~7F~>"));
}

// Fills the keys of the old layout, loads and saves once, then changes an old key to show that it
// is no longer read.
TEST_F(SettingsObjectTest, VersionThreeEditorKeysAreCarriedOverOnce)
{
    const QString old = Branch() + "\\Preferences\\Editor";
    Write(old + "\\General", "SmartTabs", "True");
    // The old value is a number and the new property a text, so 4 has to arrive as the string "4".
    WriteDword(old + "\\General", "TabStops", 4);
    WriteDword(old + "\\General", "UndoLimit", 77);
    WriteDword(old + "\\General\\Options", "smeoShowLineNums", 1);
    WriteDword(old + "\\General\\Options", "smeoAutoIndent", 1);
    // The old option trims trailing blanks and the new one keeps them, so a 1 here must switch the
    // new option off.
    WriteDword(old + "\\General\\AdditionalOptions", "smeoTrimTrailingSpaces", 1);
    WriteDword(old + "\\Display", "RightMargin", 99);
    Write(old + "\\QuickCode", "CodeCase", "eccLower");
    WriteDword(old + "\\Colors\\KeyAttri", "Foreground", 0x123456);

    auto settings = NewSettings();
    // Switched off beforehand, so that a true value after loading can only come from the old key.
    settings->GetEditor()->General.ShowLineNumbers = false;
    settings->Load();
    TEditorProperties* editor = settings->GetEditor();
    EXPECT_TRUE(editor->Ver4BeenRun);
    EXPECT_EQ(editor->General.TabMode, TEditorGeneral::tmSmartTab);
    EXPECT_EQ(editor->General.TabStops, QByteArray("4"));
    EXPECT_EQ(editor->General.UndoLimit, 77);
    EXPECT_TRUE(editor->General.ShowLineNumbers);
    EXPECT_TRUE(editor->General.Options & TEditorGeneral::soAutoIndentMode);
    EXPECT_FALSE(editor->General.Options & TEditorGeneral::soKeepTrailingBlanks);
    EXPECT_EQ(editor->Display.RightMargin, 99);
    EXPECT_EQ(editor->Colors.Attri(3)->Font.Color, 0x123456);
    ASSERT_GT(editor->QuickCode.AttrCollection.Count(), 0);
    EXPECT_EQ(int(editor->QuickCode.AttrCollection.GetItem(0)->ChangeCase), 2);
    ASSERT_TRUE(settings->Save());

    // The Save above stored that the old keys were taken over, so this 9 must not reach the next
    // object.
    WriteDword(old + "\\General", "TabStops", 9);
    auto again = NewSettings();
    again->Load();
    EXPECT_EQ(again->GetEditor()->General.TabStops, QByteArray("4"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(old + "\\General"));
    EXPECT_EQ(reg.ReadInteger("TabStops"), 9); // never written
}

// User schemes are the only ones written, as the built-in ones are present in every new object and
// would otherwise be doubled on loading.
TEST_F(SettingsObjectTest, UserSchemesAloneAreStored)
{
    auto settings = NewSettings();
    for (const char* name : {"Mine", "Yours"}) {
        TAppearanceScheme* scheme = settings->GetAppearance()->Schemes.Add();
        scheme->SchemeName = name;
        scheme->NavBarOptions.Border = true;
    }
    // Index 6 is the second user scheme: five built-in ones, then Mine at 5 and Yours at 6.
    settings->GetAppearance()->SetActiveScheme(6);
    ASSERT_TRUE(settings->Save());
    EXPECT_EQ(settings->GetAppearance()->Schemes.Count(), 7);
    EXPECT_EQ(SchemeKeys(Branch() + "\\Preferences\\Appearance\\Schemes"), 2);

    auto loaded = NewSettings();
    loaded->Load();
    const TAppearanceSchemes& schemes = loaded->GetAppearance()->Schemes;
    ASSERT_EQ(schemes.Count(), 7);
    EXPECT_EQ(schemes.GetItem(5)->SchemeName, QByteArray("Mine"));
    EXPECT_EQ(schemes.GetItem(6)->SchemeName, QByteArray("Yours"));
    EXPECT_TRUE(schemes.GetItem(6)->NavBarOptions.Border);
    EXPECT_EQ(loaded->GetAppearance()->GetActiveSchemeIndex(), 6);
    EXPECT_EQ(schemes.IndexOfName("Office XP style"), 1);
    EXPECT_EQ(schemes.GetItem(3)->SchemeName, QByteArray("Windows native style"));
    // Saving what was loaded must leave two keys again, without the built-in schemes or a second
    // set of user ones.
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(SchemeKeys(Branch() + "\\Preferences\\Appearance\\Schemes"), 2);

    // One user scheme and an index beyond it.
    TRegistry reg;
    // Removes Yours. Six schemes remain, 5 is the highest index, and the stored 6 falls back to 0.
    ASSERT_TRUE(reg.DeleteKey(Branch() + "\\Preferences\\Appearance\\Schemes\\Item1"));
    auto fewer = NewSettings();
    fewer->Load();
    EXPECT_EQ(fewer->GetAppearance()->Schemes.Count(), 6);
    EXPECT_EQ(fewer->GetAppearance()->GetActiveSchemeIndex(), 0);
}

TEST_F(SettingsObjectTest, OldVersionsGetTheSystemFont)
{
    for (const auto& [version, expected] :
         {std::pair<const char*, QByteArray>{"4.7.0.10", GetDefaultFontName().toUtf8()},
          std::pair<const char*, QByteArray>{"5.0.0.0", "Stored Font"}}) {
        // Version and font are both written again in each round, because the rounds share one
        // store.
        Write(Branch(), "Version", version);
        Write(Branch() + "\\Preferences\\Environment\\Fonts", "SysFontName", "Stored Font");
        auto settings = NewSettings();
        settings->Load();
        EXPECT_EQ(settings->GetFonts()->SysFontName, expected) << version;
    }
}

// Follows the global object from before its creation until after it is freed. The accessors must
// answer null outside that span, so callers have to be ready for null.
TEST_F(SettingsObjectTest, GlobalObjectExistsBetweenCreateAndFree)
{
    EXPECT_EQ(GetAppSettings(), nullptr);
    EXPECT_EQ(AppTableSubItemTemplates(), nullptr);
    EXPECT_EQ(AppConfirmations(), nullptr);
    TIBAppSettings* settings = CreateAppSettings();
    EXPECT_EQ(GetAppSettings(), settings);
    EXPECT_EQ(settings->GetRegistryKey(), Branch());
    // The table name templates are the global object's.
    ASSERT_NE(AppTableSubItemTemplates(), nullptr);
    // The accessors hand out parts of the global object and not copies, so such a pointer must not
    // be used after FreeAppSettings.
    EXPECT_EQ(AppTableSubItemTemplates(),
              settings->GetObjTemplates()->GetTableTemplates()->GetSubItems());
    EXPECT_EQ(AppTableSubItemTemplates()->PrimaryName, QByteArray("PK_[OwnerName]"));
    EXPECT_EQ(AppConfirmations(), settings->GetConfirmations());
    EXPECT_EQ(AppIBToolOptions(), settings->GetToolOptions());
    EXPECT_EQ(AppDBExplorerOptions(), settings->GetDBExplorerOptions());
    EXPECT_EQ(AppObjectTemplates(), settings->GetObjTemplates());
    EXPECT_NE(AppIBToolOptions(), nullptr);
    EXPECT_NE(AppDBExplorerOptions(), nullptr);
    EXPECT_NE(AppObjectTemplates(), nullptr);
    ASSERT_NE(AppConfirmations(), nullptr);
    // A separate object owned by the caller; making it must not replace the global one.
    std::unique_ptr<TIBAppSettings> copy(NewAppSettings());
    EXPECT_EQ(GetAppSettings(), settings);
    FreeAppSettings();
    EXPECT_EQ(GetAppSettings(), nullptr);
    EXPECT_EQ(AppTableSubItemTemplates(), nullptr);
    EXPECT_EQ(AppConfirmations(), nullptr);
    EXPECT_EQ(AppIBToolOptions(), nullptr);
    EXPECT_EQ(AppDBExplorerOptions(), nullptr);
    EXPECT_EQ(AppObjectTemplates(), nullptr);
}

// Builds that saved "don't ask about an open transaction" as their default left it in
// every store: such a store asks again, once; a user's own choice afterwards stays.
TEST_F(SettingsObjectTest, TheOldDefaultThatCommittedWithoutAskingIsResetOnce)
{
    const QString tools = Branch() + "\\Preferences\\Environment\\Tools";
    struct Case {
        const char* disable;
        const char* action;
        bool asksAfterLoad;
    } cases[] = {
        {"True", "tcCommit", true},     // what the old default wrote
        {"True", "tcRollback", false},  // chosen by the user: not the old default
        {"False", "tcCommit", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disable) + " " + c.action);
        {
            // The reset is remembered in the store, so each case needs an emptied branch, or the
            // second case would count as already reset. The block closes the registry object
            // before the settings are loaded.
            TRegistry reg;
            reg.DeleteKey(Branch());
        }
        Write(tools, "DisableTransactConfirm", c.disable);
        Write(tools, "TransactDefaultAction", c.action);
        auto settings = NewSettings();
        ASSERT_TRUE(settings->Load());
        // Only the exact pair that the old default wrote is changed. With tcRollback in place of
        // tcCommit the switch stays on.
        EXPECT_EQ(settings->GetTools()->DisableTransactConfirm, !c.asksAfterLoad);
        // Read again without a save in between: the reset is in the store already.
        auto again = NewSettings();
        ASSERT_TRUE(again->Load());
        EXPECT_EQ(again->GetTools()->DisableTransactConfirm, !c.asksAfterLoad);
        // The user turns the question off: it stays off.
        again->GetTools()->DisableTransactConfirm = true;
        again->GetTools()->TransactDefaultAction = TBaseToolOptions::tcCommit;
        ASSERT_TRUE(again->Save());
        auto later = NewSettings();
        ASSERT_TRUE(later->Load());
        EXPECT_TRUE(later->GetTools()->DisableTransactConfirm);
    }
    // A store begun by this build keeps the user's choice from its first save on.
    {
        TRegistry reg;
        reg.DeleteKey(Branch());
    }
    // Here the store starts empty and no old pair is written. The choice made after the first load
    // must survive the first save and the next load.
    auto fresh = NewSettings();
    ASSERT_TRUE(fresh->Load());
    EXPECT_FALSE(fresh->GetTools()->DisableTransactConfirm);
    fresh->GetTools()->DisableTransactConfirm = true;
    ASSERT_TRUE(fresh->Save());
    auto reread = NewSettings();
    ASSERT_TRUE(reread->Load());
    EXPECT_TRUE(reread->GetTools()->DisableTransactConfirm);
}
