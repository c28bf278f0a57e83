// The pages of the import wizard on their own: each shows the engine's settings, writes a
// changed control into the engine at once (not while its owner fills the controls), stores
// every control on request and keeps the mapping it is given.
#include "dataio/import/CustomImportF.h"
#include "dataio/import/ImportCSVPage.h"
#include "dataio/import/ImportEngine.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ImportFormatPages, CsvPageShowsWritesAndStoresTheSkipCount)
{
    TImportEngine shown;
    shown.SetTXTSkipLines(3);
    TImportCSVPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edCSVSkip->value(), 3);

    TImportEngine engine;
    bool quiet = false;
    page.Bind(&engine, [&quiet] { return quiet; });
    page.edCSVSkip->setValue(5);
    EXPECT_EQ(engine.TXTSkipLines(), 5);
    // While the owner fills the controls nothing is written.
    quiet = true;
    page.LoadFrom(shown);
    EXPECT_EQ(engine.TXTSkipLines(), 5);
    // Bound again, the page writes into the new engine only.
    TImportEngine other;
    quiet = false;
    page.Bind(&other, [] { return false; });
    page.edCSVSkip->setValue(7);
    EXPECT_EQ(other.TXTSkipLines(), 7);
    EXPECT_EQ(engine.TXTSkipLines(), 5);

    TImportEngine stored;
    page.edCSVSkip->setValue(2);
    page.StoreInto(stored);
    EXPECT_EQ(stored.TXTSkipLines(), 2);
}

TEST(ImportFormatPages, CsvPageMapsFieldsOntoColumns)
{
    TImportCSVPage page;
    page.FillFields({"A", "B", "C"});
    page.ShowRecords({{"1", "2"}, {"3"}});
    // A caption row as wide as the widest record.
    ASSERT_EQ(page.CSVModel->rowCount(), 3);
    EXPECT_EQ(page.CSVModel->Rows().first(), (QStringList{"Column_1", "Column_2"}));
    EXPECT_FALSE(page.HasMappedField());

    struct TCase {
        const char* Name;
        std::function<void(TImportCSVPage&)> Act;
        QStringList Map;
        int Editor; // the column shown for the focused field A
    };
    const TCase cases[] = {
        {"auto fill: no column past the preview's", [](TImportCSVPage& p) { p.AutoFill(); },
         {"A=1", "B=2"}, 1},
        {"map lines by name in any case; a negative column is none",
         [](TImportCSVPage& p) {
             EXPECT_TRUE(p.ApplyMapLine("c", "2"));
             EXPECT_TRUE(p.ApplyMapLine("B", "-4"));
             EXPECT_FALSE(p.ApplyMapLine("D", "1"));
             p.MapApplied();
         },
         {"C=2"}, 0},
        {"the editor gives the focused field its column",
         [](TImportCSVPage& p) { p.edCSVCol->setValue(2); }, {"A=2"}, 2},
        {"a click on the preview picks the column",
         [](TImportCSVPage& p) { p.grCSV->setCurrentIndex(p.CSVModel->index(1, 1)); },
         {"A=2"}, 2},
        {"clear all", [](TImportCSVPage& p) {
             p.AutoFill();
             p.ClearAll();
         },
         {}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        page.ClearAll();
        page.tlCSVFields->SetFocusedNode(page.tlCSVFields->Items(0));
        QSignalSpy edited(&page, &TImportCSVPage::ColumnEdited);
        c.Act(page);
        QStringList map;
        page.BuildMap(map);
        EXPECT_EQ(map, c.Map);
        EXPECT_EQ(page.HasMappedField(), !c.Map.isEmpty());
        EXPECT_EQ(page.edCSVCol->value(), c.Editor);
        // Only a column typed or picked counts as an edit of the user.
        EXPECT_EQ(edited.count() > 0, c.Editor == 2);
    }

    // Moving to another field keeps the column typed for the one left.
    page.ClearAll();
    page.tlCSVFields->SetFocusedNode(page.tlCSVFields->Items(1));
    page.edCSVCol->setValue(1);
    page.tlCSVFields->SetFocusedNode(page.tlCSVFields->Items(2));
    EXPECT_EQ(page.edCSVCol->value(), 0);
    QStringList map;
    page.BuildMap(map);
    EXPECT_EQ(map, QStringList{"B=1"});
}

TEST(ImportFormatPages, CsvPageTellsOnlyTheUsersCharsetChoice)
{
    TImportCSVPage page;
    QSignalSpy chosen(&page, &TImportCSVPage::CharsetChosen);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctWinDefined);
    page.SelectCharset(TSlCharsetEnums::ctUtf8);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctUtf8);
    EXPECT_EQ(chosen.count(), 0);
    page.cbCsvCharset->setCurrentIndex(page.cbCsvCharset->findData(int(TSlCharsetEnums::ctWinDefined)));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctWinDefined);
}

} // namespace
} // namespace harlock
