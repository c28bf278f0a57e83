/*
 * Runs tables of cases through the rules behind the extract wizard: which pages it shows, how the
 * script's name follows compression, and which options are enabled, forced or cleared.
 * ApplyExtractOptionRules has two outputs, the state it returns and the choices it rewrites in
 * place. The tests therefore fill the choices first, mostly with values the rule has to change,
 * and afterwards compare both. None of this needs a window or a database.
 */
#include "reports/ExtractOptionRules.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(ExtractOptionRules, PagesFollowTheComponentsChosen)
{
    struct Case {
        bool ExtractAll;
        TExtractComponents Components;
        bool Target, MetaObjects, Blob, DataObjects, DataSame;
    };
    // With ExtractAll set, the components make no difference: the first two rows differ only there
    // and expect the same pages. Without it, Structure loses the BLOB and data pages, while Data
    // loses the metadata page and the "same" choice, which has no structure selection to copy.
    const Case cases[] = {
        {true, TExtractComponents::Both, false, false, true, false, true},
        {true, TExtractComponents::Structure, false, false, true, false, true},
        {false, TExtractComponents::Both, true, true, true, true, true},
        {false, TExtractComponents::Structure, true, true, false, false, true},
        {false, TExtractComponents::Data, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        const TExtractPages p = ExtractVisiblePages(c.ExtractAll, c.Components);
        SCOPED_TRACE(testing::Message() << c.ExtractAll << int(c.Components));
        EXPECT_EQ(p.Target, c.Target);
        EXPECT_EQ(p.MetaObjects, c.MetaObjects);
        EXPECT_EQ(p.Blob, c.Blob);
        EXPECT_EQ(p.DataObjects, c.DataObjects);
        EXPECT_EQ(p.DataSameEnabled, c.DataSame);
    }
}

TEST(ExtractOptionRules, CompressionRenamesSqlAndBack)
{
    // The match on the extension ignores case but the new extension is written in capitals, so
    // a.sql becomes a.ZSQL and comes back as a.SQL. A name that already suits the setting keeps
    // its spelling (a.sql uncompressed stays a.sql), and other extensions are left alone.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"/d/a.sql", true, "/d/a.ZSQL"},  {"/d/a.SQL", true, "/d/a.ZSQL"}, {"/d/a.txt", true, "/d/a.txt"},
        {"/d/a.ZSQL", false, "/d/a.SQL"}, {"/d/a.zsql", false, "/d/a.SQL"}, {"/d/a.txt", false, "/d/a.txt"},
        {"/d/a.ZSQL", true, "/d/a.ZSQL"}, {"/d/a.sql", false, "/d/a.sql"},
    };
    for (const auto& [name, compress, expected] : cases)
        EXPECT_EQ(ScriptNameForCompression(QString::fromUtf8(name), compress).toStdString(), expected)
            << name << " " << compress;
}

TEST(ExtractOptionRules, OptionsFollowWhatTheRunIncludes)
{
    struct Case {
        const char* Name;
        bool ExtractAll;
        TExtractComponents Components;
        bool AllMeta;
        bool AnyTable;
        bool AllData;
        // Expected.
        bool SetGensEnabled;
        bool SetGens;
        bool StructureOptions;
        bool DependenciesEnabled;
    };
    // Setting generators is forced on when structure and data go together, forced off for data
    // only, and left to the user when no data is written. "Both, no table chosen" counts as the
    // last of these: with AnyTable and AllData false it expects the same as "structure only".
    const Case cases[] = {
        {"extract all", true, TExtractComponents::Both, false, false, false, false, true, true, false},
        {"structure and data", false, TExtractComponents::Both, true, true, false, false, true, true, false},
        {"data only", false, TExtractComponents::Data, true, false, true, false, false, false, true},
        {"structure only", false, TExtractComponents::Structure, true, false, false, true, false, true, false},
        {"both, no table chosen", false, TExtractComponents::Both, true, false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TExtractRunChoices choices;
        choices.ExtractAll = c.ExtractAll;
        choices.Components = c.Components;
        choices.AllMeta = c.AllMeta;
        choices.AllData = c.AllData;
        choices.IncludeDescriptions = true;
        choices.AddSetAutoDDL = true;
        // Starts as the opposite of the expected value, so a rule that leaves the choice alone
        // fails in each row. In "structure only" it starts true and must come back false although
        // the box is enabled.
        choices.SetGenerators = !c.SetGens;
        TExtractOptionInputs inputs;
        inputs.AnyTableSelected = c.AnyTable;
        const TExtractOptionState s = ApplyExtractOptionRules(inputs, choices);
        EXPECT_EQ(s.SetGeneratorsEnabled, c.SetGensEnabled);
        EXPECT_EQ(choices.SetGenerators, c.SetGens);
        EXPECT_EQ(s.StructureOptionsEnabled, c.StructureOptions);
        // The two structure choices were set to true above, so they survive where structure is
        // written and are cleared for data only.
        EXPECT_EQ(choices.IncludeDescriptions, c.StructureOptions);
        EXPECT_EQ(choices.AddSetAutoDDL, c.StructureOptions);
        EXPECT_EQ(s.DependenciesEnabled, c.DependenciesEnabled);
        // A disabled box still feeds the run, so its value must be on. In "data only" the box is
        // enabled and the value is the user's, which is why nothing is expected of it there.
        if (!s.DependenciesEnabled) {
            EXPECT_TRUE(choices.WithDependencies);
        }
    }
}

TEST(ExtractOptionRules, CreateDatabaseClearsDropAndConnect)
{
    // Both options start ticked. With create true they must be disabled and also cleared, since a
    // disabled box that stayed ticked would still reach the script; with create false they must
    // come through untouched.
    for (const bool create : {true, false}) {
        TExtractRunChoices choices;
        choices.AllMeta = true;
        choices.AddCreate = create;
        choices.UseDrop = true;
        choices.AddConnect = true;
        const TExtractOptionState s = ApplyExtractOptionRules({}, choices);
        EXPECT_EQ(s.DropEnabled, !create);
        EXPECT_EQ(s.ConnectEnabled, !create);
        EXPECT_EQ(choices.UseDrop, !create);
        EXPECT_EQ(choices.AddConnect, !create);
    }
}

TEST(ExtractOptionRules, JournalTickedForAllObjectsUnlessATemplateSaidOtherwise)
{
    // The third row shows that a database without journals clears the choice even when all objects
    // are taken. The second and fourth differ only in the template flag: a partial selection
    // unticks the journal, unless a loaded template brought the tick with it.
    const std::tuple<bool, bool, bool, bool> cases[] = {
        // journals, all objects, template loaded, expected
        {true, true, false, true},
        {true, false, false, false},
        {false, true, false, false},
        {true, false, true, true},
    };
    for (const auto& [journals, all, loaded, expected] : cases) {
        TExtractRunChoices choices;
        choices.AllMeta = all;
        // Ticked beforehand, so a false result proves that the rule cleared it.
        choices.AddJournal = true;
        TExtractOptionInputs inputs;
        inputs.Journals = journals;
        inputs.AnyObjectSelected = true;
        inputs.TemplateLoaded = loaded;
        const TExtractOptionState s = ApplyExtractOptionRules(inputs, choices);
        EXPECT_EQ(s.JournalVisible, journals);
        EXPECT_EQ(choices.AddJournal, expected) << journals << all << loaded;
    }
}

} // namespace
