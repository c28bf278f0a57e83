/*
 * Checks how groups of application settings get their defaults, travel to and from the registry
 * and are copied between objects. The fixture points the registry at a file in a temporary
 * directory and sets the branch under which the groups build their keys. Most storage checks
 * follow one path: defaults are written, a TRegistryStorage or collection load reads them into an
 * object, and the result is compared with known values. Other tests cover rules that need no
 * store, such as Assign, charset fallback and merging. The branch and the analyser factory are
 * shared by the whole process, so tests must set or reset them.
 */
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/PropRoutines.h"
#include "foundation/storing/PropStorage.h"
#include "foundation/util/CommonClasses.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace harlock;

namespace {

// GoogleTest builds a new fixture for each test, so FDir and the registry file in it are new as
// well. The tests that expect keys to be absent at the start rely on this.
class SettingsGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // Has to come before a test opens a TRegistry, so that the keys land in the temporary
        // directory and not in the user's own settings.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
        // Set anew for every test because the branch is global and one of the tests changes it.
        SetSettingsRegistryBranch("\\Software\\Tolv\\Fenwold4");
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& data)
    {
        QFile f(Path(name));
        // ASSERT_TRUE returns from the enclosing function, which is why this helper is void; a
        // failed open ends the helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QString EditorKey()
    {
        return SettingsRegistryBranch() + TEditorProperties::RegistrySubKey();
    }
    QTemporaryDir FDir;
};

// Adds up the misprints of all words. The total tells a list holding only names, which gives 0,
// from one loaded in full, which gives 167 for the default words.
int MisprintCount(const TSubstitutions& s)
{
    int n = 0;
    for (int i = 0; i < s.Count(); ++i)
        n += s.GetItem(i)->Misprints.Count();
    return n;
}

} // namespace

TEST_F(SettingsGroupsTest, KeyTemplatesInstalledIntoAnEmptyStore)
{
    TKeyTemplates templates;
    templates.InstallDefaults();
    TRegistry reg;
    // Items are numbered from 0, so 37 templates end at Item36 and Item37 must be missing.
    ASSERT_TRUE(reg.KeyExists("\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item36"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item37"));

    // Loads into the same object that installed the defaults; the count of 37 below shows that
    // loading does not double the list.
    ASSERT_TRUE(
        LoadCollectionFromRegistry(&templates, HKEY_CURRENT_USER, TKeyTemplates::RegistryKey()));
    ASSERT_EQ(templates.Count(), 37);
    EXPECT_EQ(templates.TemplateCase, 0);
    struct {
        int index;
        const char* name;
        const char* value;
        bool oldStyle;
    } expected[] = {
        {0, "ADA", "ALTER DATABASE <caret> ADD ADMIN OPTION;", false},
        {6, "CREX", "CREATE EXCEPTION <caret> '<marker1>';", false},
        {9, "ALU",
         "ALTER USER <caret> SET PASSWORD <marker1> DEFAULT ROLE <marker2> SYSTEM USER NAME "
         "<marker3> GROUP NAME <marker4> UID <marker5> GID <marker6> DESCRIPTION <marker7> FIRST "
         "NAME <marker8> MIDDLE NAME <marker9> LAST NAME <marker10> ACTIVE;",
         false},
        {31, "IS", "INSERT INTO <caret> SELECT <marker2> FROM <marker1>", false},
        {32, "++", " # = # + 1", true},
        {33, "**", "/* | */", true},
        {35, "//", "/* | */", true},
        {36, "DE", "DESCRIBE |", true},
    };
    for (const auto& e : expected) {
        TKeyTemplate* t = templates.GetItem(e.index);
        EXPECT_EQ(t->Name, e.name) << e.index;
        EXPECT_EQ(t->Value, e.value) << e.index;
        EXPECT_EQ(t->OldStyle, e.oldStyle) << e.index;
    }
    for (int i = 0; i < templates.Count(); ++i)
        EXPECT_TRUE(templates.GetItem(i)->Active) << i;

    // Installed once: a changed template survives; RemoveStored brings the defaults back.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item0", false));
    reg.WriteString("Name", QByteArray("MINE"));
    reg.CloseKey();
    templates.InstallDefaults();
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item0", false));
    EXPECT_EQ(reg.ReadString("Name"), "MINE");
    reg.CloseKey();
    // Removes the KeyTemplates key as a whole. The defaults are in the registry again only after
    // the InstallDefaults call that follows.
    templates.RemoveStored();
    EXPECT_FALSE(reg.KeyExists(TKeyTemplates::RegistryKey()));
    templates.InstallDefaults();
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item0", false));
    EXPECT_EQ(reg.ReadString("Name"), "ADA");
}

TEST_F(SettingsGroupsTest, KeyTemplatesFollowTheProductBranch)
{
    SetSettingsRegistryBranch("\\Software\\Tolv\\Other");
    TKeyTemplates templates;
    templates.InstallDefaults();
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists("\\Software\\Tolv\\Other\\KeyTemplates\\Item0"));
    // Nothing may appear under the branch the fixture set before, which shows that the key is
    // built from the branch in force when the defaults are installed.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Tolv\\Fenwold4"));
}

TEST_F(SettingsGroupsTest, SubstitutionsInstalledOnceTheBranchExists)
{
    // Without the product branch nothing is written.
    TEditorAutoCorrection none;
    none.SetDefaults();
    EXPECT_EQ(none.GetCount(), 0);
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(TSubstitutions::RegistryKey()));

    // The bare branch key is enough: with it in place the same SetDefaults call that did nothing
    // above now installs the list.
    ASSERT_TRUE(reg.CreateKey(SettingsRegistryBranch()));
    TEditorAutoCorrection ac;
    ac.SetDefaults();
    ASSERT_EQ(ac.GetCount(), 44);
    EXPECT_EQ(ac.GetSubstitution(0)->Name, "alias");
    EXPECT_EQ(ac.GetSubstitution(43)->Name, "while");
    // Valid indexes run from 0 to 43; outside that range GetSubstitution answers with null and
    // does not throw.
    EXPECT_EQ(ac.GetSubstitution(44), nullptr);
    EXPECT_EQ(ac.GetSubstitution(-1), nullptr);
    // The lookup ignores case, since the stored word is in lower case, and reports a missing name
    // with a negative index.
    EXPECT_GE(ac.Substitutions.IndexOfName("HAVING"), 0);
    EXPECT_LT(ac.Substitutions.IndexOfName("heaving"), 0);
    EXPECT_EQ(MisprintCount(ac.Substitutions), 0); // names only until the settings load

    // The ordinary loading of the group reads the whole list back.
    TEditorAutoCorrection loaded;
    TRegistryStorage storage(&loaded);
    // The key must be set before Load, as it tells the storage where the group lives.
    storage.RegistryKey = TSubstitutions::RegistryKey();
    storage.Load();
    EXPECT_TRUE(loaded.IgnoreCase);
    EXPECT_FALSE(loaded.CaseConsistancy);
    EXPECT_TRUE(loaded.MaintainCase);
    EXPECT_EQ(loaded.Mode, TEditorAutoCorrection::scmdHighlight);
    EXPECT_EQ(loaded.Separator, "=");
    ASSERT_EQ(loaded.GetCount(), 44);
    EXPECT_EQ(MisprintCount(loaded.Substitutions), 167);
    TMisprints& alias = loaded.GetSubstitution(0)->Misprints;
    // Stops the test before GetItem could be called with an index that does not exist.
    ASSERT_EQ(alias.Count(), 4);
    const char* aliasMisprints[] = {"laias", "ailas", "alais", "alisa"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(alias.GetItem(i)->Name, aliasMisprints[i]);
        EXPECT_FALSE(alias.GetItem(i)->Ignore);
    }
    const int having = loaded.Substitutions.IndexOfName("having");
    ASSERT_GE(having, 0);
    EXPECT_GE(loaded.GetSubstitution(having)->Misprints.IndexOfName("hvaing"), 0);

    QStringList replace;
    loaded.GetReplaceList(replace);
    // One line for each misprint, so the size equals the 167 misprints and not the 44 words.
    EXPECT_EQ(replace.size(), 167);
    EXPECT_TRUE(replace.contains("laias = alias"));
    // The list must come sorted without regard to case. Comparing it with a sorted copy checks
    // that without spelling out 167 lines.
    QStringList sorted = replace;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(replace, sorted);

    // A second SetDefaults leaves the stored list alone.
    ASSERT_TRUE(reg.OpenKey(TSubstitutions::RegistryKey() + "\\Substitutions\\Item0", false));
    reg.WriteString("Name", QByteArray("alias2"));
    reg.CloseKey();
    TEditorAutoCorrection again;
    again.SetDefaults();
    // With a list already stored, SetDefaults does not fill the object either; the words reach it
    // only through a load.
    EXPECT_EQ(again.GetCount(), 0);
}

// Unlike SetDefaults, a reset needs no existing branch and replaces whatever is there, both in the
// object and in the registry.
TEST_F(SettingsGroupsTest, ResetOnAnEmptyStoreWritesTheWordsWithMisprints)
{
    TRegistry reg;
    ASSERT_FALSE(reg.KeyExists(SettingsRegistryBranch()));
    TEditorAutoCorrection ac;
    ac.Mode = TEditorAutoCorrection::scmdNone;
    // A word of the user's own, which the reset must drop: 44 words remain, not 45, and the first
    // is alias.
    ac.Substitutions.Add()->Name = "mine";
    ac.ResetStoredDefaults();
    EXPECT_EQ(ac.Mode, TEditorAutoCorrection::scmdHighlight);
    ASSERT_EQ(ac.GetCount(), 44);
    EXPECT_EQ(ac.GetSubstitution(0)->Name, "alias");
    // After a reset the object holds the names only, while the registry has the misprints too, as
    // the load below shows with 167.
    EXPECT_EQ(MisprintCount(ac.Substitutions), 0);

    TEditorAutoCorrection loaded;
    TRegistryStorage storage(&loaded);
    storage.RegistryKey = TSubstitutions::RegistryKey();
    storage.Load();
    ASSERT_EQ(loaded.GetCount(), 44);
    EXPECT_EQ(MisprintCount(loaded.Substitutions), 167);

    // A stored list that was changed is replaced again.
    ASSERT_TRUE(reg.OpenKey(TSubstitutions::RegistryKey() + "\\Substitutions\\Item0", false));
    reg.WriteString("Name", QByteArray("alias2"));
    reg.CloseKey();
    // The same object is used again, so a reset must work when both the object and the store are
    // already filled.
    ac.ResetStoredDefaults();
    EXPECT_EQ(ac.GetSubstitution(0)->Name, "alias");
}

TEST_F(SettingsGroupsTest, ReplaceListOfIgnoredAndBareWords)
{
    TEditorAutoCorrection ac;
    ac.Separator = "->";
    TSubstitution* a = ac.Substitutions.Add();
    a->Name = "select";
    TMisprint* m = a->Misprints.Add();
    m->Name = "slect";
    // An ignored misprint gives no line, and because select has no other misprint the word is left
    // out altogether.
    m->Ignore = true;
    // A word without misprints is listed by its name alone, with no separator.
    ac.Substitutions.Add()->Name = "bare";
    TSubstitution* c = ac.Substitutions.Add();
    c->Name = "from";
    c->Misprints.Add()->Name = "form";
    c->Misprints.Add()->Name = "fro";
    // The old entry must be gone afterwards, since GetReplaceList replaces the contents of the
    // list instead of adding to them.
    QStringList list{"old"};
    ac.GetReplaceList(list);
    EXPECT_EQ(list, (QStringList{"bare", "form -> from", "fro -> from"}));
}

TEST_F(SettingsGroupsTest, EditorPropertiesDefaultsStoredAndReadBack)
{
    TEditorProperties props;
    TRegistry reg;
    // Without this key the auto-correction part of SetDefaults would leave its list empty, and the
    // count of 44 below would fail.
    ASSERT_TRUE(reg.CreateKey(SettingsRegistryBranch()));
    props.SetDefaults();
    EXPECT_EQ(uint32_t(props.General.Options.toInt()), 0x00912F95u);
    EXPECT_EQ(props.General.TabStops, "4");
    EXPECT_EQ(props.General.UndoLimit, 50);
    EXPECT_EQ(props.General.BlockIndent, 2);
    EXPECT_EQ(props.Display.EditorFont.Name, "Courier New");
    EXPECT_EQ(props.Display.EditorFont.Size, 10);
    EXPECT_EQ(props.Display.NumberFont.Size, 8);
    EXPECT_EQ(props.Display.GutterColor, clBtnFace);
    EXPECT_EQ(props.Display.RightMarginColor, 0x808080);
    EXPECT_EQ(props.QuickCode.Width, 200);
    EXPECT_EQ(props.QuickCode.CodeDelay, 1000);
    EXPECT_EQ(props.AutoCorrection.GetCount(), 44);
    EXPECT_EQ(props.GetLastOpenFileCharsetName(), TEditorProperties::AutodetectCharset);
    // The autodetect entry is no real charset, so it is not handed on as the name for saving.
    EXPECT_TRUE(props.GetLastSaveFileCharsetName().isEmpty());
    EXPECT_TRUE(props.LastSaveByteOrderMark);

    // As the settings root does: the stored values over the defaults, then changes.
    {
        TRegistryStorage first(&props);
        first.RegistryKey = EditorKey();
        first.Load();
    }
    // SetDefaults left only the names in the object; the load added the misprints from the
    // registry.
    EXPECT_EQ(MisprintCount(props.AutoCorrection.Substitutions), 167);
    // The changes are spread over an enumeration, a set of font styles, a nested font colour and a
    // charset name, so that saving and loading are tried on different kinds of values.
    props.General.TabMode = TEditorGeneral::tmSmartTab;
    props.Display.EditorFont.Style = TFont::TFontStyles(TFont::fsBold | TFont::fsItalic);
    props.Colors.GetKeyAttri()->Font.Color = 0x0000FF;
    props.Colors.ServerType = TServerTypes::sqlFirebird21;
    props.SetLastSaveFileCharsetName("UTF8");
    TRegistryStorage save(&props);
    save.RegistryKey = EditorKey();
    save.Save();

    ASSERT_TRUE(reg.OpenKey(EditorKey() + "\\General", false));
    // The enumeration is stored by the name of its value, not as a number, so renaming tmSmartTab
    // would affect settings that are already stored.
    EXPECT_EQ(reg.ReadString("TabMode"), "tmSmartTab");
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(EditorKey() + "\\Colors\\KeyAttri\\Font"));
    // Item43 is the last of the 44 words, so its Misprints key shows that nested collections are
    // written down to the end of the list.
    EXPECT_TRUE(reg.KeyExists(EditorKey() + "\\AutoCorrection\\Substitutions\\Item43\\Misprints"));

    TEditorProperties loaded;
    TRegistryStorage load(&loaded);
    load.RegistryKey = EditorKey();
    load.Load();
    // The groups are compared one by one before the whole, so a failure shows which of them lost a
    // value.
    EXPECT_FALSE(loaded.General.DiffersFrom(&props.General));
    EXPECT_FALSE(loaded.Display.DiffersFrom(&props.Display));
    EXPECT_FALSE(loaded.QuickCode.DiffersFrom(&props.QuickCode));
    EXPECT_FALSE(loaded.DiffersFrom(&props));
    EXPECT_EQ(uint32_t(loaded.General.Options.toInt()), 0x00912F95u);
    EXPECT_EQ(loaded.Display.EditorFont, props.Display.EditorFont);
    EXPECT_EQ(loaded.Colors.GetKeyAttri()->Font.Color, 0x0000FF);
    EXPECT_EQ(loaded.Colors.GetKeyAttri()->DisplayName(), "SQL keyword");
    EXPECT_EQ(loaded.Colors.ServerType, TServerTypes::sqlFirebird21);
    EXPECT_EQ(loaded.GetLastSaveFileCharsetName(), "UTF8");
    EXPECT_EQ(loaded.AutoCorrection.GetCount(), 44);

    // A dialog copy is equal and assigned back.
    TEditorProperties copy;
    copy.Assign(&loaded);
    EXPECT_FALSE(copy.General.DiffersFrom(&loaded.General));
    EXPECT_EQ(copy.AutoCorrection.GetCount(), 44);
    EXPECT_EQ(MisprintCount(copy.AutoCorrection.Substitutions), 167);
    EXPECT_EQ(copy.Colors.GetKeyAttri()->Font.Color, 0x0000FF);
    // The copy keeps the server kind its sample highlighter is set up for.
    EXPECT_EQ(copy.Colors.ServerType, TServerTypes::sqlFirebird21);
    EXPECT_EQ(copy.Colors.SQLDialect, loaded.Colors.SQLDialect);
    // The copy had the limit of 50 from the loaded object. Changing it to 7 must make the two
    // differ, which also shows that they do not share their General settings.
    copy.General.UndoLimit = 7;
    EXPECT_TRUE(copy.General.DiffersFrom(&loaded.General));
}

TEST_F(SettingsGroupsTest, CharsetNamesFallBackOnEachOther)
{
    struct {
        const char* open;
        const char* save;
        const char* readOpen;
        const char* readSave;
    } cases[] = {
        {"- Autodetect character set -", "", "- Autodetect character set -", ""},
        {"- Select character set manually -", "", "- Select character set manually -", ""},
        {"WIN1252", "", "WIN1252", "WIN1252"},
        {"", "UTF8", "UTF8", "UTF8"},
        {"", "", "", ""},
        {"WIN1251", "UTF8", "WIN1251", "UTF8"},
    };
    for (const auto& c : cases) {
        TEditorProperties p;
        p.SetLastOpenFileCharsetName(c.open);
        p.SetLastSaveFileCharsetName(c.save);
        EXPECT_EQ(p.GetLastOpenFileCharsetName(), c.readOpen) << c.open << "|" << c.save;
        EXPECT_EQ(p.GetLastSaveFileCharsetName(), c.readSave) << c.open << "|" << c.save;
        // The copy must give the same name for saving, whether it was set directly or comes from
        // the fallback.
        TEditorProperties copy;
        copy.Assign(&p);
        EXPECT_EQ(copy.GetLastSaveFileCharsetName(), c.readSave);
    }
}

TEST_F(SettingsGroupsTest, LanguageFilesAreListed)
{
    // There is no LanguageName here, so the name comes from the file name, cut at the first dot
    // and with its first letter in upper case: Deutsch.
    WriteFile("deutsch.old.lng", "[General Settings]\r\nTranslator=Hans\r\n");
    // The literal is split because a hex escape takes in every hex digit that follows: the a of
    // ais would otherwise become part of \xA7.
    WriteFile("fr.lng", "[General Settings]\r\nLanguageName=Fran\xC3\xA7"
                        "ais\r\nTranslator=Luc\r\n");
    WriteFile(".hidden.lng", "");
    WriteFile("notes.txt", "");
    TAppLocalization loc;
    loc.SetDefaultDir(FDir.path().toUtf8());
    // The directory is kept with a closing slash, so file names can be appended directly.
    EXPECT_EQ(loc.GetDefaultDir(), FDir.path().toUtf8() + "/");
    loc.ScanLanguages(true);
    // The three .lng files count, the hidden one included; notes.txt is passed over.
    ASSERT_EQ(loc.Languages.Count(), 3);
    std::map<QByteArray, QByteArray> byName;
    for (int i = 0; i < loc.Languages.Count(); ++i)
        byName[loc.Languages.GetItem(i)->Name] = loc.Languages.GetItem(i)->FileName;
    EXPECT_EQ(byName["Deutsch"], loc.GetDefaultDir() + "deutsch.old.lng");
    EXPECT_EQ(byName["Fran\xC3\xA7"
                     "ais"],
              loc.GetDefaultDir() + "fr.lng");
    EXPECT_EQ(byName.count(""), 1u); // ".hidden" cut at its first dot
    const int de = loc.Languages.IndexOfName("Deutsch");
    EXPECT_EQ(loc.Languages.GetItem(de)->Translator, "Hans");
    // Language names are looked up with regard to case, unlike the words of the auto-correction
    // list.
    EXPECT_EQ(loc.Languages.IndexOfName("deutsch"), -1);

    // A second scan adds nothing; a file that cannot be read is named after it.
    loc.ScanLanguages(false);
    EXPECT_EQ(loc.Languages.Count(), 3);
    TAppLanguage* missing = loc.AddLanguageFile(loc.GetDefaultDir() + "Polski.lng");
    EXPECT_EQ(missing->Name, "Polski");
    EXPECT_EQ(loc.Languages.Count(), 4);

    // An empty directory stays empty and does not turn into a slash, and a path that already ends
    // in one gets no second.
    loc.SetDefaultDir("");
    EXPECT_EQ(loc.GetDefaultDir(), "");
    loc.SetDefaultDir("/already/");
    EXPECT_EQ(loc.GetDefaultDir(), "/already/");

    // Moves two fields away from their defaults, so that the reset has something to undo.
    // SetDefaults also empties the language list but keeps the directory.
    loc.ActiveLanguage = 2;
    loc.AutoScanLangs = false;
    loc.SetDefaults();
    EXPECT_EQ(loc.ActiveLanguage, -1);
    EXPECT_EQ(loc.Languages.Count(), 0);
    EXPECT_TRUE(loc.AutoScanLangs);
    EXPECT_EQ(loc.GetDefaultDir(), "/already/");
}

TEST_F(SettingsGroupsTest, AssignRules)
{
    // Font groups: a difference in GridFontSize alone is seen.
    TAppFonts a, b;
    a.SetDefaults();
    b.Assign(&a);
    EXPECT_FALSE(b.DiffersFrom(&a));
    EXPECT_EQ(a.SysFontSize, 8);
    // By default the grid uses the same font name as the system font, so a single changed field is
    // enough to make the groups differ.
    EXPECT_EQ(a.GridFontName, a.SysFontName);
    b.GridFontSize = 9;
    EXPECT_TRUE(b.DiffersFrom(&a));

    // Another settings group is accepted and ignored; anything else cannot be assigned.
    TPluginTools plugins;
    // A value that must survive the assignment from a foreign group and disappear only with
    // SetDefaults.
    plugins.ActivePluginName = "kept";
    EXPECT_NO_THROW(plugins.Assign(&a));
    EXPECT_EQ(plugins.ActivePluginName, "kept");
    TFont font;
    // TFont is not a settings group, so the assignment fails with an exception instead of being
    // ignored.
    EXPECT_THROW(plugins.Assign(&font), EConvertError);
    plugins.SetDefaults();
    EXPECT_TRUE(plugins.ActivePluginName.isEmpty());

    // A key template list assigned from another keeps its own items.
    TKeyTemplates mine, other;
    mine.Add()->Name = "MINE";
    other.Add()->Name = "X";
    other.Add()->Name = "Y";
    other.TemplateCase = 2;
    mine.Assign(&other);
    // Only the settings of the list itself, here TemplateCase, are taken over; the two items of
    // the other list are not.
    ASSERT_EQ(mine.Count(), 1);
    EXPECT_EQ(mine.GetItem(0)->Name, "MINE");
    EXPECT_EQ(mine.TemplateCase, 2);

    // External tools copy all five; a tool ignores other sources.
    TExternalTools tools, toolsCopy;
    TExtTool* t = tools.Items.Add();
    t->Name = "isql";
    t->ProgramFile = "/usr/bin/isql-fb";
    t->Params = "-q";
    t->WorkDir = "/tmp";
    t->ShortCut = 0x4000 | 'I';
    toolsCopy.Assign(&tools);
    ASSERT_EQ(toolsCopy.Items.Count(), 1);
    EXPECT_EQ(toolsCopy.Items.GetItem(0)->ProgramFile, "/usr/bin/isql-fb");
    EXPECT_EQ(toolsCopy.Items.GetItem(0)->ShortCut, 0x4000 | 'I');
    EXPECT_NO_THROW(toolsCopy.Items.GetItem(0)->Assign(&font));
    EXPECT_EQ(toolsCopy.Items.GetItem(0)->Name, "isql");
}

namespace {

// An analyser that knows a single format, SQL keyword, and remembers the server type and dialect
// it is given. FindFormat returns a pointer into the object itself, valid only while the analyser
// lives, and null for other names.
class FakeAnalyser : public ISQLSyntaxAnalyser {
public:
    FakeAnalyser()
    {
        Keyword.SetDisplayName("SQL keyword");
        Keyword.Font.Color = 0x00AA00;
        Keyword.FormatFlags = TSyntaxFormat::ffBold;
    }
    void SetServerType(int32_t serverType) override { ServerType = serverType; }
    void SetSQLDialect(int32_t dialect) override { Dialect = dialect; }
    TSyntaxFormat* FindFormat(const QString& name) override
    {
        return name == Keyword.DisplayName() ? &Keyword : nullptr;
    }
    TSyntaxFormat Keyword;
    int32_t ServerType = -1;
    int32_t Dialect = -1;
};

} // namespace

// Follows a colour reset from the analyser factory to the attributes, then checks captions,
// merging by Tag and the callbacks of TEditorQuickCode. The flags are set to true beforehand, so
// that a reset shows up as a change to false.
TEST_F(SettingsGroupsTest, ColoursResetToTheAnalyserFormats)
{
    int32_t seenServer = -1, seenDialect = -1;
    // The factory belongs to the class, not to one object. It receives a callback to run on the
    // new analyser and returns the analyser with its ownership.
    TEditorColors::SetSyntaxAnalyserFactory([&](const TEditorColors::TInitLexerEvent& init) {
        auto a = std::make_unique<FakeAnalyser>();
        init(a.get());
        return std::unique_ptr<ISQLSyntaxAnalyser>(std::move(a));
    });
    TEditorColors colors;
    ASSERT_EQ(colors.Attributes.Count(), 24);
    EXPECT_EQ(colors.GetCollationAttri()->DisplayName(), "Collation");
    EXPECT_EQ(colors.GetLinkAttri()->DisplayName(), "Identifier link");
    colors.GetKeyAttri()->UseDefForeground = true;
    colors.GetStringAttri()->UseDefForeground = true;

    // Without OnInitLexer the analyser's own formats are taken all the same.
    colors.SetDefaults();
    EXPECT_FALSE(colors.GetKeyAttri()->UseDefForeground);
    // The reset above cleared the flag, so it is raised once more for the second reset to clear.
    colors.GetKeyAttri()->UseDefForeground = true;

    bool initCalled = false;
    colors.OnInitLexer = [&](ISQLSyntaxAnalyser*) { initCalled = true; };
    colors.ServerType = TServerTypes::sqlFirebird2;
    colors.SQLDialect = 3;
    TEditorColors::SetSyntaxAnalyserFactory([&](const TEditorColors::TInitLexerEvent& init) {
        auto a = std::make_unique<FakeAnalyser>();
        // The callback runs on a temporary analyser, which is enough to set initCalled, while a
        // different object is returned. The recorded server type and dialect therefore come from
        // calls made on the returned Spy.
        init(a.get());
        // Spy writes through pointers into locals of the test, so the values can be read without
        // access to the analyser once it has been handed over.
        struct Spy : FakeAnalyser {
            int32_t* S;
            int32_t* D;
            void SetServerType(int32_t v) override { *S = v; }
            void SetSQLDialect(int32_t v) override { *D = v; }
        };
        auto spy = std::make_unique<Spy>();
        spy->S = &seenServer;
        spy->D = &seenDialect;
        return std::unique_ptr<ISQLSyntaxAnalyser>(std::move(spy));
    });
    colors.SetDefaults();
    EXPECT_TRUE(initCalled);
    EXPECT_EQ(seenServer, int32_t(TServerTypes::sqlFirebird2));
    EXPECT_EQ(seenDialect, 3);
    // Colour and format flags come from the format whose name equals the attribute's display name,
    // and taking them over clears UseDefForeground.
    EXPECT_EQ(colors.GetKeyAttri()->Font.Color, 0x00AA00);
    EXPECT_EQ(colors.GetKeyAttri()->FormatFlags,
              TSyntaxFormat::TFormatFlags(TSyntaxFormat::ffBold));
    EXPECT_FALSE(colors.GetKeyAttri()->UseDefForeground);
    EXPECT_TRUE(colors.GetStringAttri()->UseDefForeground); // no format of that name
    // The factory refers to locals of this test, so it must not stay installed after the test
    // ends.
    TEditorColors::SetSyntaxAnalyserFactory(nullptr);

    // Captions and merging by Tag.
    TEditorColorAttribute* attr = colors.GetKeyAttri();
    EXPECT_EQ(attr->Caption(), "SQL keyword");
    attr->SetCaption("Keywords");
    EXPECT_EQ(attr->Caption(), "Keywords");
    // Setting the display name as the caption again brings back the original text.
    attr->SetCaption("SQL keyword");
    EXPECT_EQ(attr->Caption(), "SQL keyword");

    TEditorColorCollection mine, other;
    mine.Add()->Tag = 1;
    other.Add()->Tag = 1;
    TEditorColorAttribute* extra = other.Add();
    extra->Tag = 2;
    extra->SetDisplayName("Extra");
    // Tag 1 exists on both sides and is not added a second time, while tag 2 is missing and gets
    // copied with its display name. The result has two attributes, not three.
    mine.MergeMissing(&other);
    ASSERT_EQ(mine.Count(), 2);
    EXPECT_EQ(mine.GetItem(1)->DisplayName(), "Extra");
    TEditorQuickCode qc;
    qc.AttrCollection.Assign(&mine);
    // The attribute passed on from other to mine is found in the assigned collection as well; an
    // unknown tag gives null.
    EXPECT_EQ(qc.FindAttrByTag(2)->DisplayName(), "Extra");
    EXPECT_EQ(qc.FindAttrByTag(3), nullptr);
    TEditorColorAttribute* notified = nullptr;
    qc.OnAttributeChanged = [&](TEditorQuickCode*, TEditorColorAttribute* a) { notified = a; };
    qc.NotifyAttributeChanged(qc.FindAttrByTag(2));
    // The handler must receive the very attribute that was passed in, so the pointers are compared
    // and not the contents.
    EXPECT_EQ(notified, qc.FindAttrByTag(2));
    bool defaultsHook = false;
    qc.OnSetDefaults = [&](TEditorQuickCode*) { defaultsHook = true; };
    qc.SetDefaults();
    EXPECT_TRUE(defaultsHook);
}
