/*
 * Checks the option groups inside the settings object: copying with Assign, going back with
 * SetDefaults or RestoreDefaults, storing in the registry, and the small rules kept by single
 * setters. Most tests take fresh objects from NewSettings or build one group on the stack, change
 * it, and look at a second object that was assigned or loaded from it. Whole groups are flattened
 * by PublishedValues and compared with DiffLines, whose empty text means that the lists agree.
 * Some tests write registry values first and then load, so the order of writing, saving and
 * loading matters. The server kind, the system locale and the editor's analyser factory are shared
 * state that has to be set before the objects depending on them are built or reset.
 */
#include "tests/settings/SettingsTestSupport.h"

#include "foundation/util/ShortCuts.h"
#include "settings/PrintOptions.h"
#include "settings/SettingsRoutines.h"

#include <vector>

using namespace harlock;
using namespace harlock::test;

namespace {

using OptionGroupsTest = SettingsTest;

// The key is spelled out in full here, while other tests build theirs from Branch(). It has to lie
// in the branch that Load reads, or the values written below it would go unnoticed.
QString Grid() { return QStringLiteral("\\Software\\Tolv\\Fenwold4\\Preferences\\Environment\\Grid"); }

} // namespace

// One changed object is compared with an assigned copy and with a loaded one, and the copy is then
// reset to show which values SetDefaults leaves alone.
TEST_F(OptionGroupsTest, EveryOptionChangedSurvivesAssignAndTheStore)
{
    // The default values are listed before the change, because the count of differences further
    // down needs them.
    auto changed = NewSettings();
    const QStringList defaults = PublishedValues(changed.get());
    ChangeEveryOption(changed.get());
    ASSERT_TRUE(changed->Save());
    // Loading fills empty format lists, so the saved object needs the same filling before its
    // values can equal those of a loaded one. It is done after Save, so the store does not get the
    // filled lists from here.
    changed->GetGrid()->FillEmptyFormatLists();
    const QStringList values = PublishedValues(changed.get());
    // The loop pairs both lists by index, which has a meaning only when they have the same length.
    EXPECT_EQ(values.size(), defaults.size());
    int differing = 0;
    for (qsizetype i = 0; i < values.size(); ++i)
        differing += values[i] != defaults[i];
    // More than 700 values must really have changed. Without this floor the comparisons below
    // could succeed on objects that still hold their defaults.
    EXPECT_GT(differing, 700);

    auto copy = NewSettings();
    copy->Assign(changed.get());
    // The colour set's preview server kind is copied with its styles.
    EXPECT_EQ(DiffLines(PublishedValues(copy.get()), values), "");
    // Both answers are needed: false against the source of the copy and true against a fresh grid,
    // so a DiffersFrom with a constant result would fail one of the two lines.
    EXPECT_FALSE(copy->GetGrid()->DiffersFrom(changed->GetGrid()));
    EXPECT_TRUE(copy->GetGrid()->DiffersFrom(NewSettings()->GetGrid()));

    // This object gets its values from the registry alone, which makes it the check on Save and
    // Load, apart from the one on Assign.
    auto loaded = NewSettings();
    ASSERT_TRUE(loaded->Load());
    EXPECT_EQ(DiffLines(PublishedValues(loaded.get()), values), "");

    // Back to the defaults, but for what the groups keep on purpose.
    copy->SetDefaults();
    // The nested explorer group is reset along with its parent, so the count returns to 10.
    EXPECT_EQ(copy->GetTools()->GetDBExplorer()->RecentCount, 10);
    // SetDefaults keeps the value that Assign brought in, so the changed object supplies the
    // expected value and not a fresh one.
    EXPECT_EQ(copy->GetDBExplorerOptions()->GeneratorDetails,
              changed->GetDBExplorerOptions()->GeneratorDetails);
    EXPECT_EQ(copy->GetExtractOptions()->AutoTemplateName,
              changed->GetExtractOptions()->AutoTemplateName);
}

// Covers which classes stand behind the base getters, some defaults, and the one table editor that
// is reachable by two paths.
TEST_F(OptionGroupsTest, TheFlavourSubstitutesItsGroupsAndSharesOneTableEditor)
{
    auto settings = NewSettings();
    // qobject_cast gives null for an object of another class, so these lines check the run-time
    // class and not just that a group exists.
    EXPECT_NE(qobject_cast<TIBPreferences*>(settings->GetPreferences()), nullptr);
    EXPECT_NE(qobject_cast<TIBEnvironment*>(settings->GetPreferences()->GetEnvironment()), nullptr);
    EXPECT_NE(settings->GetConfirmations(), nullptr);
    EXPECT_NE(settings->GetGridOptions(), nullptr);
    EXPECT_NE(settings->GetDBExplorerOptions(), nullptr);
    EXPECT_NE(settings->GetSQLEditorOptions(), nullptr);
    EXPECT_NE(settings->GetSQLScriptOptions(), nullptr);
    EXPECT_NE(qobject_cast<TIBSQLMonitorOptions*>(settings->GetTools()->GetSQLMonitor()), nullptr);
    EXPECT_NE(settings->GetObjTemplates(), nullptr);
    TIBToolOptions* tools = settings->GetToolOptions();
    ASSERT_NE(tools, nullptr);
    // The pointers are compared, not the values: both paths lead to one object, and a change made
    // through either is seen through the other.
    EXPECT_EQ(tools->ObjEditors.GetTableEditor(), tools->GetTableEditor());
    // The property read by name must hand out the same object as the typed getter, not an equal
    // copy.
    EXPECT_EQ(settings->GetLocalization(),
              settings->GetPreferences()->GetEnvironment()->property("Localization4").value<QObject*>());

    // Flavour defaults.
    EXPECT_TRUE(settings->GetSQLEditorOptions()->ShowStrPlan);
    // Of the bits from 0x1 to 0x2000 only 0x100 is left out, so the default mask is 0x3EFF, with
    // thirteen operations switched on.
    EXPECT_EQ(int(settings->GetTools()->GetSQLMonitor()->SQLMonitorOperations),
              0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400 | 0x800 | 0x1000 |
                  0x2000);
    EXPECT_EQ(int(settings->GetSQLScriptOptions()->AdvBatchOptions), 3);

    // The shared table editor is written under both keys; the second decides on reading.
    TRegistry reg;
    // Both keys below this one describe the same object: Save writes it twice, once directly and
    // once under ObjEditors.
    const QString toolsKey = Branch() + "\\Preferences\\Environment\\Tools";
    ASSERT_TRUE(settings->Save());
    EXPECT_TRUE(reg.KeyExists(toolsKey + "\\TableEditor"));
    EXPECT_TRUE(reg.KeyExists(toolsKey + "\\ObjEditors\\TableEditor"));
    // Opened without leave to create it, so the key has to come from the Save above.
    ASSERT_TRUE(reg.OpenKey(toolsKey + "\\ObjEditors\\TableEditor", false));
    // Only the copy under ObjEditors is changed, and the other keeps what Save wrote. The loaded
    // value therefore shows which of the two keys is applied last.
    reg.WriteString("DoNotRecCount", "True");
    auto loaded = NewSettings();
    loaded->Load();
    EXPECT_TRUE(loaded->GetTools()->GetTableEditor()->DoNotRecCount);
}

// Sets the narrow reset of the dependency switches against the full SetDefaults, and checks that
// Assign carries the fields of the derived classes.
TEST_F(OptionGroupsTest, ToolOptionsCopyAndResetTheirDependencySwitches)
{
    auto a = NewSettings();
    TIBToolOptions* tools = a->GetToolOptions();
    EXPECT_FALSE(tools->ShowEmptyDependencyCategories);
    tools->ShowEmptyDependencyCategories = true;
    tools->ParamSign = QLatin1Char('?');
    tools->DBInfoRefreshInterval = 17;
    tools->UseSimpleDependencies = true;
    auto b = NewSettings();
    // Assign has to copy the switch, the sign and the interval alike; a field forgotten there
    // would keep the default of b.
    b->GetToolOptions()->Assign(tools);
    EXPECT_TRUE(b->GetToolOptions()->ShowEmptyDependencyCategories);
    EXPECT_EQ(b->GetToolOptions()->ParamSign, QLatin1Char('?'));
    EXPECT_EQ(b->GetToolOptions()->DBInfoRefreshInterval, 17);
    // Clears the two dependency switches. The parameter sign is still the question mark at this
    // point, and SetDefaults brings back the colon further down.
    tools->ResetDependencyDefaults();
    EXPECT_FALSE(tools->ShowEmptyDependencyCategories);
    EXPECT_FALSE(tools->UseSimpleDependencies);
    // A value in a nested group is changed to show that SetDefaults on the tools also reaches the
    // groups they own.
    tools->GetDBExplorer()->RecentCount = 3;
    tools->SetDefaults();
    EXPECT_EQ(tools->GetDBExplorer()->RecentCount, 10);
    EXPECT_EQ(tools->ParamSign, QLatin1Char(':'));

    // SortByPrimaryKey is set on one grid group and must arrive in the other, so an Assign that
    // skipped this field would be noticed.
    TIBGridOptions grid;
    grid.SortByPrimaryKey = true;
    TIBGridOptions other;
    other.Assign(&grid);
    EXPECT_TRUE(other.SortByPrimaryKey);
}

// Shows which explorer details a reset restores and which of them stay as the user set them.
TEST_F(OptionGroupsTest, ExplorerDetailsAndTheirDefaults)
{
    TIBDBExplorerOptions explorer;
    explorer.SetTableDetails(TBaseDBExplorerOptions::TTableDetails(11));
    EXPECT_EQ(explorer.GetTableDetails(), TBaseDBExplorerOptions::tdFields);
    explorer.GeneratorDetails = TIBDBExplorerOptions::gdDDL;
    explorer.ExceptionDetails = TIBDBExplorerOptions::edDDL;
    explorer.ShowViewSubobjs = true;
    // The generator and exception details stay at DDL through this call, while ShowViewSubobjs
    // goes back to false. A new field should be placed knowingly on one of these two sides.
    explorer.SetDefaults();
    EXPECT_EQ(explorer.GeneratorDetails, TIBDBExplorerOptions::gdDDL);
    EXPECT_EQ(explorer.ExceptionDetails, TIBDBExplorerOptions::edDDL);
    EXPECT_FALSE(explorer.ShowViewSubobjs);
    EXPECT_EQ(explorer.GetUDFDetails(), TBaseDBExplorerOptions::tdDDL);
}

// Runs the same checks under an American and a German locale, whose decimal and thousand
// separators are swapped, so a hard-coded separator fails in one of the rows.
TEST_F(OptionGroupsTest, GridFormatListsFollowTheSystemLocale)
{
    const struct {
        QLocale locale;
        QStringList times;
        QStringList dates;
        QChar decimal, thousand, date;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"h:mm:ss AM/PM", "h:mm:ss.zzz AM/PM"}, {"m/d/yy"}, '.', ',', '/'},
        {QLocale(QLocale::German, QLocale::Germany), {"hh:mm:ss", "hh:mm:ss,zzz"}, {"dd.mm.yy"},
         ',', '.', '.'},
    };
    for (const auto& row : rows) {
        // The locale must be pinned before the groups are built and filled, since their lists and
        // separators are taken from the locale then in force.
        PinSystemLocale(row.locale);
        TBaseGridOptions grid;
        grid.FillEmptyFormatLists();
        EXPECT_EQ(grid.GetTimeFormats(), row.times) << row.locale.name().toStdString();
        EXPECT_EQ(grid.GetDateFormats(), row.dates) << row.locale.name().toStdString();
        // The integer format is the same in both rows: its comma stands for grouping and is not
        // replaced by the German point.
        EXPECT_EQ(grid.GetIntFormats(), QStringList{"#,##0"});
        TBaseDataExportOptions exportOptions;
        // SetDefaults takes the three separators from the pinned locale, so in the German row the
        // decimal is a comma and the thousand separator a point.
        exportOptions.SetDefaults();
        EXPECT_EQ(exportOptions.GetDecimalSeparator(), row.decimal);
        EXPECT_EQ(exportOptions.GetThousandSeparator(), row.thousand);
        EXPECT_EQ(exportOptions.GetDateSeparator(), row.date);
        // Gives #,###,##0 in the American row and #.###.##0 in the German one, the form that
        // ClearOldIntegerFormat recognises and empties.
        exportOptions.IntegerFormat =
            QStringLiteral("#%1###%1##0").arg(row.thousand).toUtf8();
        exportOptions.ClearOldIntegerFormat();
        EXPECT_TRUE(exportOptions.IntegerFormat.isEmpty());
        // This shorter mask is not the recognised form, even where the comma is the thousand
        // separator, so it has to survive the same call.
        exportOptions.IntegerFormat = "#,##0";
        exportOptions.ClearOldIntegerFormat();
        EXPECT_EQ(exportOptions.IntegerFormat, QByteArray("#,##0"));
        // The value masks start empty (each format's own default); former defaults
        // stored by older versions become empty again, other masks stay.
        EXPECT_TRUE(exportOptions.DateFormat.isEmpty());
        EXPECT_TRUE(exportOptions.DateTimeFormat.isEmpty());
        // Only the grouping character follows the locale. The German row gives #.###.##0.00, with
        // a point before the decimals as well.
        exportOptions.FloatFormat = QStringLiteral("#%1###%1##0.00").arg(row.thousand).toUtf8();
        // The date and time masks are asked from the system functions under the pinned locale, so
        // they match what ClearOldDefaultFormats compares them with in each row.
        exportOptions.DateFormat = SystemShortDateFormat().toUtf8();
        exportOptions.TimeFormat = SystemShortTimeFormat().toUtf8();
        exportOptions.DateTimeFormat = (SystemShortDateFormat() + QLatin1Char(' ') + SystemShortTimeFormat()).toUtf8();
        // A mask with its own suffix equals no former default and must be left as it is.
        exportOptions.CurrencyFormat = "0.00 EUR";
        exportOptions.ClearOldDefaultFormats();
        EXPECT_TRUE(exportOptions.FloatFormat.isEmpty());
        EXPECT_TRUE(exportOptions.DateFormat.isEmpty());
        EXPECT_TRUE(exportOptions.TimeFormat.isEmpty());
        EXPECT_TRUE(exportOptions.DateTimeFormat.isEmpty());
        EXPECT_EQ(exportOptions.CurrencyFormat, QByteArray("0.00 EUR"));
        // The date mask was emptied by the first call. A date mask of the user's own is now set to
        // show that the second call does not clear the field whatever it holds.
        exportOptions.DateFormat = "dddd yyyy";
        exportOptions.ClearOldDefaultFormats();
        EXPECT_EQ(exportOptions.DateFormat, QByteArray("dddd yyyy"));
    }
}

// Covers the history of integer formats, the making of float formats, and grid switches whose
// loaded value is not simply the stored one.
TEST_F(OptionGroupsTest, GridSettersAndStoredValues)
{
    TBaseGridOptions grid;
    // Setting the same format twice leaves one entry in the list. The blank format becomes the
    // current one but is not added to the list.
    grid.SetIntFormat("#,##0.0");
    grid.SetIntFormat("#,##0.0");
    grid.SetIntFormat("   ");
    EXPECT_EQ(grid.GetIntFormat(), QByteArray("   "));
    EXPECT_EQ(grid.GetIntFormats(), QStringList{"#,##0.0"});
    // Three digits give three zeros, and 200 is cut to 70. Zero does not mean no decimals: it
    // gives up to six optional ones.
    EXPECT_EQ(TBaseGridOptions::GetFloatFormat(3), ",0.000");
    EXPECT_EQ(TBaseGridOptions::GetFloatFormat(200), ",0." + QString(70, '0'));
    EXPECT_EQ(TBaseGridOptions::GetFloatFormat(0), ",0.######");

    TRegistry reg;
    // The key is created by hand, as nothing has been saved in this test yet.
    ASSERT_TRUE(reg.OpenKey(Grid(), true));
    reg.WriteString("FitWidths", "True");
    reg.WriteString("SaveGridView", "True");
    reg.WriteString("StoreResult", "False");
    auto settings = NewSettings();
    settings->Load();
    // FitWidths was stored as True and StoreResult as False, and both come out reversed after
    // loading. Only SaveGridView shows its stored value, so a plain round trip must not be assumed
    // for these switches.
    EXPECT_FALSE(settings->GetGrid()->GetFitWidths());
    EXPECT_TRUE(settings->GetGrid()->GetSaveGridView());
    EXPECT_TRUE(settings->GetGrid()->GetStoreResult());
}

// Gathers rules of several small groups, each checked on objects built here, with one look at the
// store at the end.
TEST_F(OptionGroupsTest, SmallGroupRules)
{
    TBaseInfoDirect info;
    // With the last update at 1000, a poll is due at 1008 and not yet at 1006. The result at 1007
    // is not pinned down.
    info.LastUpdate = 1000;
    EXPECT_TRUE(info.IsPollDue(1008));
    EXPECT_FALSE(info.IsPollDue(1006));

    TBaseReportOptions reports;
    // The group stores the parts that are not saved, and the getter gives the complement. Choosing
    // all of 0x7FFF therefore leaves 0 in DontSavePrintDataOpts.
    reports.SetSavedPrintDataParts(TBaseReportOptions::TPrintDataParts(0x7FFF));
    EXPECT_EQ(int(reports.DontSavePrintDataOpts), 0);
    EXPECT_EQ(int(reports.GetSavedPrintDataParts()), 0x7FFF);
    reports.SetSavedPrintDataParts(TBaseReportOptions::pdoCards);
    EXPECT_EQ(int(reports.GetSavedPrintDataParts()), int(TBaseReportOptions::pdoCards));

    TBaseSQLEditorOptions editor;
    EXPECT_FALSE(editor.GetLogErroneousQueries());

    TBaseQueryBuilderOptions qb;
    qb.SetDefaults();
    EXPECT_EQ(qb.GetPalette()->GetTableClient(), clWhite);
    EXPECT_EQ(qb.GetStyle()->GetButtonStyle(), TQBStyle::qbsFlat);
    int changes = 0;
    TQBPalette palette;
    // The handler hangs on the target alone, so the setters called on the other palette do not
    // count.
    palette.OnChange = [&](QObject*) { ++changes; };
    TQBPalette other;
    other.SetField(clRed);
    other.SetGroup(clBlue);
    palette.Assign(&other);
    // The two colours set above differ from the target's and give one notice each; colours that
    // are equal already give none.
    EXPECT_EQ(changes, 2);
    // A style takes every value of another through its setters: a notice for each that
    // differs, the object style's own included.
    TQBStyle style(nullptr);
    // Collects the notices in the order they arrive, since the test checks their order as well as
    // their number.
    std::vector<int> styleChanges;
    style.OnStyleChanged = [&](TQBStyle::TQBStyleProperty which) { styleChanges.push_back(which); };
    TQBStyle source(nullptr);
    source.SetButtonStyle(TQBStyle::qbs3DLook);
    // The opposite of the target's own value is taken, so the two differ whatever the default is
    // and a notice is certain to be due.
    source.GetObjectStyle()->SetFlat(!style.GetObjectStyle()->GetFlat());
    source.SetOldStyleLook(!style.GetOldStyleLook());
    style.Assign(&source);
    EXPECT_EQ(style.GetButtonStyle(), TQBStyle::qbs3DLook);
    EXPECT_EQ(style.GetObjectStyle()->GetFlat(), source.GetObjectStyle()->GetFlat());
    EXPECT_EQ(style.GetTableStyle(), source.GetTableStyle());
    EXPECT_EQ(style.GetOldStyleLook(), source.GetOldStyleLook());
    // The table style is equal on both sides and gives no entry. Changing the order of the setters
    // inside Assign would change this list.
    EXPECT_EQ(styleChanges, (std::vector<int>{TQBStyle::qspButtonStyle, TQBStyle::qspObjectStyle,
                                              TQBStyle::qspOldStyleLook}));

    EXPECT_EQ(NavBarViewFor(TAppearanceNavBarOptions::nsXP), 11);
    EXPECT_EQ(NavBarViewFor(TAppearanceNavBarOptions::nsOffice11), 12);

    // A stored monitor set lacking element names leaves them out.
    TRegistry reg;
    // The set is stored as a key of its own, with one integer value for each element name.
    const QString key = Branch() + "\\Preferences\\Environment\\Tools\\SQLMonitor\\SQLMonitorOperations";
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger("sqlmConnect", 1);
    reg.WriteInteger("sqlmShow", 1);
    auto settings = NewSettings();
    settings->Load();
    // Names missing from the key count as switched off. The default set of thirteen operations
    // does not fill the gaps once the key is there.
    EXPECT_EQ(int(settings->GetTools()->GetSQLMonitor()->SQLMonitorOperations),
              int(TSQLMonitorOptions::sqlmConnect | TSQLMonitorOptions::sqlmShow));
}

// Walks through the list of shortcuts by number and by action name, then through copying, and last
// through a server kind that restricts them.
TEST_F(OptionGroupsTest, GlobalShortcutsOfTheProgramsKind)
{
    auto settings = NewSettings();
    TGlobalShortcuts* shortcuts = settings->GetPreferences()->GetGlobalShortCuts();
    // A null result means a known number that this kind of program leaves out, while the numbers
    // 65 and -1, tried below, throw instead.
    EXPECT_EQ(shortcuts->GetShortcut(47), nullptr);
    EXPECT_EQ(shortcuts->GetShortcut(46), nullptr);
    ASSERT_NE(shortcuts->GetShortcut(54), nullptr);
    EXPECT_THROW(shortcuts->GetShortcut(65), EShortcutNotFound);
    EXPECT_THROW(shortcuts->GetShortcut(-1), EShortcutNotFound);
    // Action names are matched without regard to case, and the entry found is the very object held
    // under its number.
    EXPECT_EQ(shortcuts->FindByActionName("arefreshobject"), shortcuts->GetShortcut(8));
    EXPECT_EQ(shortcuts->FindByActionName("aStepOver"), shortcuts->GetShortcut(57));
    EXPECT_EQ(shortcuts->FindByActionName("aNothing"), nullptr);
    // The key is a sum of modifier bits and a key code: Shift is 0x2000, Ctrl is 0x4000 and C is
    // 0x43, together 0x6043.
    EXPECT_EQ(shortcuts->GetShortcut(4)->Key(), scShift | scCtrl | 'C');
    EXPECT_EQ(GetShortcutCaption(29), "Execute Script or Query");
    // The caption functions answer an unknown number with a fixed text, where GetShortcut throws.
    EXPECT_EQ(GetShortcutCaption(99), "-= Unknown type =-");
    EXPECT_EQ(GetShortcutCategoryCaption(8), "Debug");
    EXPECT_EQ(GetShortcutCategoryCaption(9), "-= Unknown group =-");

    auto other = NewSettings();
    TGlobalShortcuts* target = other->GetPreferences()->GetGlobalShortCuts();
    shortcuts->GetShortcut(8)->SetShortCut(0x75);
    target->Assign(shortcuts);
    EXPECT_EQ(target->GetShortcut(8)->Key(), 0x75);
    // Assign brings the new key, and the entry still has its action names and category afterwards.
    EXPECT_EQ(target->GetShortcut(8)->ActionNames(), (QStringList{"AREFRESH", "AREFRESHOBJECT"}));
    EXPECT_EQ(target->GetShortcut(8)->Category(), 1);

    // A kind that restricts shortcuts drops the editor debugger instead.
    FScope.Kind.Restricts = true;
    // Create has to run after the kind was switched, because the kind decides which entries the
    // list leaves out.
    TGlobalShortcuts restricted;
    restricted.Create();
    // The reverse of the first checks: 47 is present now and 54 is missing.
    EXPECT_NE(restricted.GetShortcut(47), nullptr);
    EXPECT_EQ(restricted.GetShortcut(54), nullptr);
}

// Needs no settings and no fixture, as the conversions depend on their arguments alone.
TEST(ShortcutKeysTest, QtKeysAndTheStoredForm)
{
    // The stored form puts Shift at 0x2000, Ctrl at 0x4000 and Alt at 0x8000 above a key code.
    // Ctrl+Alt+0 is thus 0xC000 plus 0x30, which makes 0xC030.
    const struct {
        QKeyCombination key;
        TShortCut stored;
        const char* text;
    } rows[] = {
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C), 0x6043, "Shift+Ctrl+C"},
        {QKeyCombination(Qt::Key_F5), 0x0074, "F5"},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Left), 0x8025, "Alt+Left"},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_0), 0xC030, "Ctrl+Alt+0"},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), 0x202E, "Shift+Del"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Space), 0x4020, "Ctrl+Space"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Insert), 0x402D, "Ctrl+Ins"},
    };
    // Each row is converted in four directions: from Qt and back to Qt, from text and back to
    // text.
    for (const auto& row : rows) {
        EXPECT_EQ(KeyCombinationToShortCut(row.key), row.stored) << row.text;
        EXPECT_EQ(ShortCutToKeySequence(row.stored), QKeySequence(row.key)) << row.text;
        EXPECT_EQ(TextToShortCut(row.text), row.stored) << row.text;
        EXPECT_EQ(ShortCutToText(row.stored), row.text);
    }
    // Reading accepts the modifiers in either order, although writing puts Shift before Ctrl.
    EXPECT_EQ(TextToShortCut("Ctrl+Shift+A"), 0x6041);
    // The stored form has no bit for Meta. The result is 0, no shortcut, and not a bare A that
    // would fire on plain typing.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::MetaModifier, Qt::Key_A)), 0);
    // Qt reports Shift+Tab as a key of its own. It is stored as Tab, 0x09, with the Shift bit.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)), 0x2009);
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::Key_unknown)), 0);
    // An unknown modifier name makes the whole text invalid, so Q is not taken without it.
    EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
}

// Checks how the macros in a template are filled, how free names are numbered, which numbers have
// a template, and that edited templates survive the store.
TEST_F(OptionGroupsTest, TemplatesMakeNamesAndBodies)
{
    auto settings = NewSettings();
    const IServerKind* kind = GetServerKind();
    const QString field = QString::fromUtf8(settings->GetFieldNameTemplate());
    EXPECT_EQ(kind->MakeNameFromTemplate(field, "CUSTOMER"), "CUSTOMER_FLD");
    // The macro name is found in lower case too, so the spelling of a user's template does not
    // matter here.
    EXPECT_EQ(kind->MakeNameFromTemplate("[ownername]_X", "CUSTOMER"), "CUSTOMER_X");
    const QString trigger = QString::fromUtf8(settings->GetAutoIncTriggerName());
    // One call replaces one macro, so the calls are nested: the owner goes in first, then the
    // field.
    EXPECT_EQ(ReplaceTemplateMacro(ReplaceTemplateMacro(trigger, "[OwnerName]", "T"), "[FieldName]", "ID"),
              "BI_T_ID");
    const QStringList reports{"New_Report", "New_Report1"};
    auto taken = [&](const QString& name) { return reports.contains(name); };
    // New_Report and New_Report1 are taken, so counting goes on to 2.
    EXPECT_EQ(MakeNumberedName(QString::fromUtf8(settings->GetReportNameTemplate()), taken),
              "New_Report2");
    // An empty template falls back to the word report and carries a number from the start, though
    // the bare word is not taken.
    EXPECT_EQ(MakeNumberedName("", taken), "report1");
    EXPECT_EQ(MakeNumberedName("New_Report", taken), "New_Report2");
    EXPECT_EQ(settings->GetObjectNameTemplate(30), QByteArray("NEW_VIEW"));
    // A number without a template gives an empty array and no error. The later lines with empty
    // arrays rely on the same rule.
    EXPECT_EQ(settings->GetObjectNameTemplate(1), QByteArray());
    EXPECT_EQ(settings->GetTableSubItemName(6), QByteArray("NEW_DBTRIGGER_C"));
    EXPECT_EQ(settings->GetTableSubItemName(3), QByteArray("[OwnerName]_AU"));
    EXPECT_EQ(settings->GetTableSubItemName(11), QByteArray());
    EXPECT_EQ(settings->GetSUIDProcName(2), QByteArray("[OwnerName]_I"));
    // For view triggers 0 has no name, while the procedures below have a body at 0. The two tables
    // must not be read with each other's numbers.
    EXPECT_EQ(settings->GetUIDViewTriggerName(0), QByteArray());
    EXPECT_EQ(settings->GetUIDViewTriggerName(1), QByteArray("[OwnerName]_BU"));
    EXPECT_EQ(settings->GetUIDViewTriggerName(4), QByteArray());
    EXPECT_TRUE(settings->GetUIDViewTriggerBody(3).contains("BEFORE DELETE"));
    EXPECT_TRUE(settings->GetSUIDProcBody(0).contains("SUSPEND"));
    EXPECT_EQ(settings->GetSUIDProcName(4), QByteArray());
    EXPECT_EQ(settings->GetTableNameTemplate(), QByteArray("NEW_TABLE"));
    EXPECT_TRUE(settings->GetBodyTemplate(30).startsWith("BEGIN\r\n"));

    TTemplates* templates = settings->GetObjTemplates();
    templates->Packages.SetName("PK_NEW");
    // The empty line, the line breaks and the letter outside ASCII must come back from the store
    // unchanged.
    templates->Packages.Body = QStringLiteral("BEGIN\r\n  -- mine \u00fc\r\n\r\nEND");
    // Mixes both kinds of line end and adds a character that Latin-1 lacks, so any tidying of line
    // ends or narrowing of the text would show.
    templates->Views.Body = QStringLiteral("line1\r\nline2\n\u20ac");
    ASSERT_TRUE(settings->Save());
    auto loaded = NewSettings();
    loaded->Load();
    EXPECT_EQ(loaded->GetObjTemplates()->Packages.GetName(), QByteArray("PK_NEW"));
    EXPECT_EQ(loaded->GetObjTemplates()->Packages.Body, templates->Packages.Body);
    EXPECT_EQ(loaded->GetObjTemplates()->Views.Body, templates->Views.Body);
    TTemplates copy;
    // Create comes first, then the defaults, and Assign last, so that the assigned values are the
    // ones left standing.
    copy.Create();
    copy.SetDefaults();
    copy.Assign(templates);
    EXPECT_EQ(copy.Packages.GetName(), QByteArray("PK_NEW"));
    EXPECT_EQ(copy.Packages.Body, templates->Packages.Body);
    // The header was not edited in the source, so the default text is still expected after the
    // copy.
    EXPECT_EQ(copy.Packages.Header, QStringLiteral("BEGIN\r\n  -- Package header\r\n\r\nEND"));
}

namespace {

// An analyser whose formats are plain styles of every name asked for.
class TPlainAnalyser : public ISQLSyntaxAnalyser {
public:
    void SetServerType(int32_t) override {}
    void SetSQLDialect(int32_t) override {}
    // Every call makes a new format, even for a name asked for before. The analyser keeps
    // ownership, so the pointer is good only while the analyser lives.
    TSyntaxFormat* FindFormat(const QString& name) override
    {
        auto format = std::make_unique<TSyntaxFormat>();
        format->SetDisplayName(name.toUtf8());
        format->FormatType = TSyntaxFormat::ftFontAttr;
        FFormats.push_back(std::move(format));
        return FFormats.back().get();
    }

private:
    // The formats are held by pointer, so those already handed out stay valid when the vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<TSyntaxFormat>> FFormats;
};

} // namespace

// Changes every group of the editor properties, resets it, and compares it with a second object
// that was only reset.
TEST_F(OptionGroupsTest, EditorGroupsResetEveryField)
{
    // The factory is static and must be in place before Colors.SetDefaults runs, which takes the
    // styles from the analyser it makes.
    TEditorColors::SetSyntaxAnalyserFactory([](const TEditorColors::TInitLexerEvent&) {
        return std::unique_ptr<ISQLSyntaxAnalyser>(std::make_unique<TPlainAnalyser>());
    });
    TEditorProperties defaults;
    defaults.General.SetDefaults();
    defaults.Display.SetDefaults();
    defaults.QuickCode.SetDefaults();
    defaults.Colors.SetDefaults();

    TEditorProperties changed;
    // These three groups can be changed through their common base by one helper; the colours are
    // changed by hand below.
    for (TSettingsGroup* group : {static_cast<TSettingsGroup*>(&changed.General),
                                  static_cast<TSettingsGroup*>(&changed.Display),
                                  static_cast<TSettingsGroup*>(&changed.QuickCode)}) {
        ChangeEveryOption(group);
        group->SetDefaults();
    }
    // Each attribute gets striking values in many fields, so a field that the reset forgets shows
    // up as a difference.
    for (int i = 0; i < TEditorColors::AttributeCount; ++i) {
        TEditorColorAttribute* attr = changed.Colors.Attri(i);
        attr->FormatType = TSyntaxFormat::ftBackGround;
        attr->Font.Color = 0x123456;
        attr->BgColor = 0x654321;
        attr->Enabled = false;
        attr->UseDefForeground = true;
        attr->UseDefBackground = true;
        attr->VertAlignment = TSyntaxFormat::vaBottom;
        attr->BorderTop.Style = TSyntaxBorder::blWavyLine;
        attr->MultiLineBorder = true;
    }
    // No set-up handler: the analyser's own styles are taken.
    changed.Colors.SetDefaults();
    // The factory would outlive this test and serve later ones in the same process, so it is taken
    // out before the checks, which need only values already held.
    TEditorColors::SetSyntaxAnalyserFactory(nullptr);

    EXPECT_EQ(DiffLines(PublishedValues(&changed.General), PublishedValues(&defaults.General)), "");
    EXPECT_EQ(DiffLines(PublishedValues(&changed.Display), PublishedValues(&defaults.Display)), "");
    EXPECT_EQ(DiffLines(PublishedValues(&changed.QuickCode), PublishedValues(&defaults.QuickCode)), "");
    EXPECT_EQ(DiffLines(PublishedValues(&changed.Colors), PublishedValues(&defaults.Colors)), "");
    // Both sides went through SetDefaults, so the comparison alone would accept a wrong default.
    // These lines pin some values absolutely.
    EXPECT_FALSE(changed.General.ReplaceMode);
    EXPECT_FALSE(changed.General.WordWrap);
    EXPECT_EQ(changed.General.CollapseLevel, 0);
    // The loop above switched this attribute off, so the reset itself must have switched it on
    // again.
    EXPECT_TRUE(changed.Colors.GetKeyAttri()->Enabled);
}

// Every print-settings group goes back to the values a new one starts with.
TEST_F(OptionGroupsTest, PrintGroupsRestoreTheirInitialValues)
{
    // The type of the pointer passed in selects the group class, which must be default
    // constructible.
    auto check = [](auto fresh) {
        using T = std::remove_pointer_t<decltype(fresh)>;
        // Takes over the object made by the caller, so the bare new expressions below do not leak.
        std::unique_ptr<T> initial(fresh);
        T group;
        ChangeEveryOption(&group);
        // All classes run through the same lines, so the class name is needed to tell which of
        // them failed.
        SCOPED_TRACE(group.metaObject()->className());
        // Without a real change the comparison after the reset would prove nothing.
        EXPECT_NE(PublishedValues(&group), PublishedValues(initial.get()));
        // The call goes through the common base, so every type handed to this lambda has to derive
        // from TdxReportLinkOptions.
        static_cast<TdxReportLinkOptions&>(group).RestoreDefaults();
        EXPECT_EQ(DiffLines(PublishedValues(&group), PublishedValues(initial.get())), "");
    };
    // A further print group is covered only once it has a line of its own here.
    check(new TdxGridReportLinkOptionsCards);
    check(new TdxGridReportLinkOptionsDetails);
    check(new TdxGridReportLinkOptionsExpanding);
    check(new TdxGridReportLinkOptionsFormatting);
    check(new TdxGridReportLinkOptionsLevels);
    check(new TdxGridReportLinkOptionsOnEveryPage);
    check(new TdxGridReportLinkOptionsPagination);
    check(new TdxGridReportLinkOptionsPreview);
    check(new TdxGridReportLinkOptionsRefinements);
    check(new TdxGridReportLinkOptionsSelection);
    check(new TdxGridReportLinkOptionsSize);
    check(new TdxGridReportLinkOptionsView);
    check(new TdxPrinterPage);
    check(new TdxReportTitle);
}
