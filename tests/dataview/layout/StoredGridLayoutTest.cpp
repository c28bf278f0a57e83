// The frame's values in the stored grid layout, byte for byte.
#include "dataview/layout/StoredGridLayout.h"

#include "platform/Registry.h"
#include "platform/db/MemData.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridStorage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Written without a leading backslash, the form the layout functions take. The fixture's helpers
// add the backslash when they open a key in the registry directly.
const QString GridKey = QStringLiteral("Software\\Tolv\\Forms\\TableEditor\\cxGrid");

// Gives each test an empty registry of its own in a temporary directory, so no key carries over to
// another test. The directory must be declared before the registry: its path is needed to create
// the file, and in reverse order of destruction the registry goes before its directory is removed.
struct StoredLayout : ::testing::Test {
    QTemporaryDir dir;
    TRegistry reg{dir.filePath(QStringLiteral("reg.sqlite"))};

    QString viewKey(const QString& name) const
    {
        return GridKey + QStringLiteral("\\frmData.") + name;
    }
    // Creates an empty key, which WriteViewValues needs because it does not create one itself.
    // ASSERT inside a helper leaves only the helper; the calling test goes on.
    void makeKey(const QString& key)
    {
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, true));
        reg.CloseKey();
    }
    // Creates the key if needed and stores nothing but the Active value, the state of a view saved
    // earlier.
    void writeActive(const QString& key, bool active)
    {
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, true));
        reg.WriteBool(QStringLiteral("Active"), active);
        reg.CloseKey();
    }
    // Returns the stored bytes undecoded, so a test sees the escapes as they lie in the registry.
    // It uses EXPECT because gtest's ASSERT needs a function that returns void.
    QByteArray raw(const QString& key, const QString& value)
    {
        EXPECT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key));
        const QByteArray bytes = reg.ReadString(value);
        reg.CloseKey();
        return bytes;
    }
};

TEST_F(StoredLayout, TheLayoutKeyOfAHost)
{
    // A host of another kind uses the table's key as it is, even with a query given. The SQL
    // editor without a query stops at the trailing backslash. The query builder adds the digest of
    // the query bytes as 40 upper-case hex digits, which keeps the layouts of different queries
    // apart.
    struct TCase {
        int HostKind;
        QByteArray Query;
        QString Expected;
    } cases[] = {
        {3, "select 1", QStringLiteral("Tables\\EMPLOYEE")},
        {HostKindSQLEditor, {}, QStringLiteral("Tables\\EMPLOYEE\\CustomQueries\\")},
        // SHA-1 of "abc".
        {HostKindQueryBuilder, "abc",
         QStringLiteral("Tables\\EMPLOYEE\\CustomQueries\\A9993E364706816ABA3E25717850C26C9CD0D89D")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StoredLayoutKey(QStringLiteral("Tables\\EMPLOYEE"), c.HostKind, c.Query),
                  c.Expected)
            << c.HostKind;
}

TEST_F(StoredLayout, LevelTextsKeepTheirControlCharactersAsHexEscapes)
{
    const QString key = viewKey(QStringLiteral("View_0_0_1T"));
    TStoredLevel level;
    level.MasterFields = QStringLiteral("ID");
    level.DetailFields = QStringLiteral("ORDER_ID");
    level.LevelSql = QStringLiteral("select *\r\nfrom LINES\twhere 1=1");
    level.LevelPrmzSql = QStringLiteral("select * from LINES\r\nwhere ORDER_ID = ?ID \u00e9");
    level.TableName = QStringLiteral("LINES");
    level.LevelCapt = QStringLiteral("Order lines");
    makeKey(key);
    ASSERT_TRUE(WriteViewValues(reg, key, &level, nullptr));

    // Each control character becomes "#$" and two hex digits: carriage return 13 is #$0D, line
    // feed 10 is #$0A and tab 9 is #$09. Other characters are stored as UTF-8, so the accented
    // letter in the next value keeps its two bytes.
    EXPECT_EQ(raw(key, QStringLiteral("LevelSql")), QByteArray("select *#$0D#$0Afrom LINES#$09where 1=1"));
    EXPECT_EQ(raw(key, QStringLiteral("LevelPrmzSql")),
              QByteArray("select * from LINES#$0D#$0Awhere ORDER_ID = ?ID \xc3\xa9"));
    EXPECT_EQ(raw(key, QStringLiteral("MasterFields")), QByteArray("ID"));
    // ReadStoredLevel works on the key that is open at the moment, whereas WriteViewValues is
    // given a path. The caller has to open the key first and close it afterwards.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Active")));
    TStoredLevel back;
    ASSERT_TRUE(ReadStoredLevel(reg, back));
    reg.CloseKey();
    EXPECT_EQ(back.LevelSql, level.LevelSql);
    EXPECT_EQ(back.LevelPrmzSql, level.LevelPrmzSql);
    EXPECT_EQ(back.DetailFields, level.DetailFields);
    EXPECT_EQ(back.TableName, level.TableName);
    EXPECT_EQ(back.LevelCapt, level.LevelCapt);
}

TEST_F(StoredLayout, ALevelMissingAValueIsNotRestoredAndNonUtf8TextReadsAs8Bit)
{
    const QString key = viewKey(QStringLiteral("View_0_0_1T"));
    TStoredLevel level{QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("select 1"),
                       QStringLiteral("select 2"), QStringLiteral("T"), QStringLiteral("Cap")};
    makeKey(key);
    ASSERT_TRUE(WriteViewValues(reg, key, &level, nullptr));
    // The key stays open for the write, both reads and the deletion that follow. False means it
    // must exist already.
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, false));
    // A value written by an 8-bit build: not valid UTF-8.
    reg.WriteString(QStringLiteral("LevelCapt"), QByteArray("Caf\xe9"));
    TStoredLevel back;
    ASSERT_TRUE(ReadStoredLevel(reg, back));
    // Read as 8-bit text, each byte gives one character, so "Caf" and the byte E9 make four. Which
    // letter the last one becomes is left open; it just must not be the replacement character of a
    // failed UTF-8 decoding.
    EXPECT_EQ(back.LevelCapt.size(), 4);
    EXPECT_TRUE(back.LevelCapt.startsWith(QStringLiteral("Caf")));
    EXPECT_NE(back.LevelCapt[3], QChar(0xFFFD));
    // One missing value of the six is enough to reject the level.
    ASSERT_TRUE(reg.DeleteValue(QStringLiteral("LevelPrmzSql")));
    EXPECT_FALSE(ReadStoredLevel(reg, back));
    reg.CloseKey();
}

TEST_F(StoredLayout, ViewValuesWriteTheSummariesAndSwitchTheTwinsActiveValue)
{
    TdxMemData ds;
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds.Open();
    TGridControl grid;
    auto* view = static_cast<TGridTableView*>(grid.RootLevel()->Add()->CreateView(gvkTable));
    view->SetDataSet(&ds);
    view->ColumnByFieldName(QStringLiteral("AMOUNT"))->FooterSummary = {skSum, "#,##0.00"};
    view->ColumnByFieldName(QStringLiteral("ID"))->GroupSummary = {skCount, ""};

    const QString tableKey = viewKey(QStringLiteral("View_0T"));
    const QString cardKey = viewKey(QStringLiteral("View_0C"));
    // The table and card keys of one view differ only in the last letter. Writing either of them
    // makes it active and its twin inactive, so that a single form of the view is restored.
    writeActive(cardKey, true); // the grid showed cards before
    makeKey(tableKey);
    ASSERT_TRUE(WriteViewValues(reg, tableKey, nullptr, view));
    // An entry is field, number of the kind and format. The format holds a comma itself and is
    // therefore quoted. The ID entry below has no format and ends in its comma, and columns
    // without a summary are left out.
    EXPECT_EQ(raw(tableKey, QStringLiteral("FooterSummary")), QByteArray("AMOUNT,1,\"#,##0.00\""));
    EXPECT_EQ(raw(tableKey, QStringLiteral("GroupSummary")), QByteArray("ID,4,"));
    EXPECT_EQ(raw(tableKey, QStringLiteral("GroupFooterSummary")), QByteArray());
    EXPECT_TRUE(ReadViewActive(reg, tableKey));
    EXPECT_FALSE(ReadViewActive(reg, cardKey));
    // Restoring the summaries gives the format with its comma back.
    view->ColumnByFieldName(QStringLiteral("AMOUNT"))->FooterSummary = {};
    ApplySummaryList(view, 0, QString::fromUtf8(raw(tableKey, QStringLiteral("FooterSummary"))));
    EXPECT_EQ(view->ColumnByFieldName(QStringLiteral("AMOUNT"))->FooterSummary.Format,
              QStringLiteral("#,##0.00"));
    EXPECT_EQ(view->ColumnByFieldName(QStringLiteral("AMOUNT"))->FooterSummary.Kind, skSum);

    // The card view is shown again: the table twin goes inactive.
    ASSERT_TRUE(WriteViewValues(reg, cardKey, nullptr, nullptr));
    EXPECT_TRUE(ReadViewActive(reg, cardKey));
    EXPECT_FALSE(ReadViewActive(reg, tableKey));
}

TEST_F(StoredLayout, AViewKeyThatCannotBeOpenedReportsTheError)
{
    const QString key = viewKey(QStringLiteral("View_0T"));
    QString error;
    // The key was not created beforehand, unlike in the other tests, and the function does not
    // make up for it: it returns false and names the key in the message.
    EXPECT_FALSE(WriteViewValues(reg, key, nullptr, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("Can't save level properties to regisrty key ") + key +
                         QLatin1Char('.'));
}

TEST_F(StoredLayout, LevelsComeBackByDepthThenNumberTakingTheActiveTwin)
{
    // The numbers after "View_" place a level: how many there are gives its depth and the last one
    // its order within that depth. The final letter tells the table twin from the card twin.
    struct TKey {
        const char* Name;
        int Active; // -1: no value
    } keys[] = {
        {"frmData.View_0T", 1},        // top level: not a detail
        {"frmData.View_0_0_2T", 1},    // depth 2
        {"frmData.View_0_0T", 0},      // depth 1, number 0: both twins inactive -> T
        {"frmData.View_0_0C", -1},
        {"frmData.View_0_1C", 1},      // depth 1, number 1: the card twin is active
        {"frmData.View_0_1T", 0},
        {"frmData.View_0_0_1T", 1},    // depth 2, number 1
        {"frmData.View_0_0_1C", 1},    // both active -> T
        {"frmData.Other_0_0X", 1},     // no kind letter
        {"frmData.View_a_bT", -1},     // no number: -1, first of its depth
    };
    for (const TKey& k : keys) {
        const QString key = GridKey + QLatin1Char('\\') + QString::fromLatin1(k.Name);
        if (k.Active < 0)
            makeKey(key);
        else
            writeActive(key, k.Active == 1);
    }
    // Depth 1 comes first with the numbers -1, 0 and 1, then depth 2 with 1 and 2, so a level
    // never comes before a shallower one. View_0_0_2T was written second but is listed last: the
    // order of creation does not matter.
    EXPECT_EQ(StoredLevelOrder(reg, GridKey),
              (QStringList{"frmData.View_a_bT", "frmData.View_0_0T", "frmData.View_0_1C",
                           "frmData.View_0_0_1T", "frmData.View_0_0_2T"}));
    // A grid key that does not exist gives an empty list and no error.
    EXPECT_TRUE(StoredLevelOrder(reg, GridKey + QStringLiteral("X")).isEmpty());

    // Drops the form name if there is one, the kind letter and the last number: View_0_0_1T leads
    // to View_0_0. The result carries no letter because the parent may be shown as either twin. A
    // top-level view has no parent and gives an empty text.
    EXPECT_EQ(StoredLevelParentPrefix(QStringLiteral("frmData.View_0_0_1T"), QStringLiteral("frmData")),
              QStringLiteral("View_0_0"));
    EXPECT_EQ(StoredLevelParentPrefix(QStringLiteral("View_0_1C"), QStringLiteral("frmData")),
              QStringLiteral("View_0"));
    EXPECT_EQ(StoredLevelParentPrefix(QStringLiteral("frmData.View_0T"), QStringLiteral("frmData")),
              QString());
}

TEST_F(StoredLayout, CustomQueryKeysGoWhenThereAreMoreThanTwenty)
{
    const QString root = QStringLiteral("Software\\Tolv");
    const QString section = QStringLiteral("SQLEditor");
    // Q0 to Q19 are exactly twenty keys, which is still allowed, so the first call removes nothing
    // and returns false.
    for (int i = 0; i < 20; ++i)
        makeKey(root + QStringLiteral("\\SQLEditor\\CustomQueries\\Q%1").arg(i));
    EXPECT_FALSE(TrimCustomQueries(reg, root, section));
    makeKey(root + QStringLiteral("\\SQLEditor\\CustomQueries\\Q20"));
    // The 21st key tips the balance. The whole CustomQueries branch goes, not just the surplus
    // key, while the section above it stays.
    EXPECT_TRUE(TrimCustomQueries(reg, root, section));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Tolv\\SQLEditor\\CustomQueries")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Tolv\\SQLEditor")));
}

} // namespace
} // namespace harlock
