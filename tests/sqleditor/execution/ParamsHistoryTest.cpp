/*
 * Saves and loads histories of parameter values through a registry kept in a file, and checks both
 * the stored bytes and what comes back. Before each test the fixture points HARLOCK_REGISTRY_FILE
 * at a temporary directory, so tests start with no entries and share none. A test fills a history,
 * saves it under database caption, statement key and type, then loads it with the same three or
 * opens the registry keys itself.
 */
#include "sqleditor/execution/BaseParamsHistory.h"

#include "platform/Registry.h"
#include "tests/support/FakeServerKind.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace harlock {
namespace {

const QString kDb = QStringLiteral("Employee");
const QString kType = QStringLiteral("SqlHistory");

class ParamsHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // Kept because the variable belongs to the whole process. TearDown puts it back before the
        // members are destroyed, so it no longer names FDir when that directory is deleted.
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
    }
    void TearDown() override { qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry); }

    QString Root() const { return FKind.Kind.GetRegistryRoot(); }

    // Records one use of a set holding the single parameter "A". The set is a local that ends with
    // this call, so the tests rely on the history having its own values.
    static void AddUse(TParamsHistory& history, const QString& value, TDateTime date,
                       bool isNull = false)
    {
        TParamValues values;
        values.AddValue(QStringLiteral("A"), value, isNull);
        history.AddUse(&values, date);
    }

    QTemporaryDir FDir;
    QByteArray FSavedRegistry;
    test::TFakeServerKindScope FKind;
};

TEST_F(ParamsHistoryTest, StatementKeyIsSha1OfUtf16LeInUpperCaseHex)
{
    // A literal digest catches a change of encoding, byte order or hex case. After such a change,
    // entries stored under the former keys would no longer be found.
    EXPECT_EQ(StatementHistoryKey(QStringLiteral("select * from t where a = :A")),
              QStringLiteral("D4EDC0DE12C557738E41C711B59E9ED1D74E6C96"));
    // Letter case makes another statement.
    EXPECT_NE(StatementHistoryKey(QStringLiteral("SELECT 1 FROM RDB$DATABASE")),
              StatementHistoryKey(QStringLiteral("select 1 from rdb$database")));
}

TEST_F(ParamsHistoryTest, StoresTheLayoutByteForByte)
{
    const QString key = StatementHistoryKey(QStringLiteral("select :A, :B from rdb$database"));
    TParamsHistory history;
    TParamValues values;
    // The last letters need several bytes in UTF-8: two each for ü and ß, three for €. B has no
    // text and counts as NULL.
    values.AddValue(QStringLiteral("A"), QString::fromUtf8("Grüße €"), false);
    values.AddValue(QStringLiteral("B"), QString(), true);
    const TDateTime date = 46018.5; // 2025-12-27 12:00
    history.AddUse(&values, date);
    SaveParamsHistory(kDb, key, kType, &history);

    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Root() + QStringLiteral("\\ObjectParamsList\\Item0")));
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("DBCaption")), QByteArray("Employee"));
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("ObjCaption")), key.toLatin1());
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("ObjType")), QByteArray("SqlHistory"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(Root() +
                                    QStringLiteral("\\ObjectParamsList\\Item0\\ParamsHistory\\Item0")));
    uint32_t type = 0;
    const QByteArray dateBytes = reg.ReadRawData(QStringLiteral("Date"), &type);
    EXPECT_EQ(type, REG_BINARY);
    // The size must hold before the copy below, which takes eight bytes whatever was read.
    ASSERT_EQ(dateBytes.size(), 8);
    double stored = 0;
    std::memcpy(&stored, dateBytes.constData(), 8); // little-endian like the machine
    EXPECT_EQ(stored, date);
    // Taken while the key of the use is open, since opening a value's key changes the current
    // path. The backslash put in front lets Item1 open from the root although Item0 is then
    // current.
    const QString valuesKey = reg.CurrentPath() + QStringLiteral("\\ParamValues");
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\") + valuesKey + QStringLiteral("\\Item0")));
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("ParamName"), &type), QByteArray("A"));
    EXPECT_EQ(type, REG_SZ);
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // "e" is one.
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("ParamValue")), QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("IsNull")), QByteArray("False"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\") + valuesKey + QStringLiteral("\\Item1")));
    // Qt treats a null and an empty QByteArray as equal, so this shows only that there are no
    // bytes. IsNull is what marks the value as NULL.
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("ParamValue")), QByteArray());
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("IsNull")), QByteArray("True"));

    TParamsHistory loaded;
    LoadParamsHistory(kDb, key, kType, &loaded);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Item(0)->Date, date);
    EXPECT_TRUE(loaded.Item(0)->GetParamValues()->SameValues(&values));
}

TEST_F(ParamsHistoryTest, TwentyFirstUseDropsTheOldestAndEqualValuesRenewTheDate)
{
    const QString key = StatementHistoryKey(QStringLiteral("select :A from rdb$database"));
    TParamsHistory history;
    // Dates out of order: the oldest is the use of "5".
    for (int i = 0; i < 20; ++i)
        AddUse(history, QString::number(i), i == 5 ? 100.0 : 200.0 + i);
    SaveParamsHistory(kDb, key, kType, &history);
    TParamsHistory loaded;
    LoadParamsHistory(kDb, key, kType, &loaded);
    // Twenty uses are still within the limit, so even the use dated 100 survives the first save.
    ASSERT_EQ(loaded.Count(), 20);

    // A known set only gets the new date.
    AddUse(loaded, QStringLiteral("5"), 500.0);
    ASSERT_EQ(loaded.Count(), 20);
    SaveParamsHistory(kDb, key, kType, &loaded);
    TParamsHistory renewed;
    LoadParamsHistory(kDb, key, kType, &renewed);
    ASSERT_EQ(renewed.Count(), 20);
    // Renewing keeps the position: "5" is still sixth, with 500 in place of 100. That leaves "0",
    // dated 200, as the oldest.
    EXPECT_EQ(renewed.Item(5)->Date, 500.0);

    // The 21st distinct use drops the oldest one ("0", dated 200).
    AddUse(renewed, QStringLiteral("new"), 600.0);
    // The count is checked only after saving and loading, so the test does not settle whether
    // adding or saving drops the extra use.
    SaveParamsHistory(kDb, key, kType, &renewed);
    TParamsHistory trimmed;
    LoadParamsHistory(kDb, key, kType, &trimmed);
    ASSERT_EQ(trimmed.Count(), 20);
    QStringList kept;
    for (int i = 0; i < trimmed.Count(); ++i)
        kept << trimmed.Item(i)->GetParamValues()->Item(0)->ParamValue;
    EXPECT_FALSE(kept.contains(QStringLiteral("0")));
    EXPECT_TRUE(kept.contains(QStringLiteral("5")));
    EXPECT_EQ(kept.last(), QStringLiteral("new"));
}

TEST_F(ParamsHistoryTest, EntriesAreKeptApartByEveryKeyAndByTheNullFlag)
{
    const QString key = StatementHistoryKey(QStringLiteral("select :A from rdb$database"));
    TParamsHistory history;
    AddUse(history, QString(), 1.0, true);
    AddUse(history, QString(), 2.0, false);
    EXPECT_EQ(history.Count(), 2); // NULL and an empty text are different uses
    SaveParamsHistory(kDb, key, kType, &history);

    TParamsHistory other;
    AddUse(other, QStringLiteral("x"), 3.0);
    SaveParamsHistory(QStringLiteral("Employee2"), key, kType, &other);

    TParamsHistory a, b, none;
    LoadParamsHistory(kDb, key, kType, &a);
    LoadParamsHistory(QStringLiteral("Employee2"), key, kType, &b);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(b.Count(), 1);
    // Filled before the load to show that a missing entry leaves the target as it was. The
    // lower-case caption also shows that captions are compared with regard to case.
    AddUse(none, QStringLiteral("kept"), 4.0);
    LoadParamsHistory(QStringLiteral("employee"), key, kType, &none); // no such entry
    ASSERT_EQ(none.Count(), 1);
    EXPECT_EQ(none.Item(0)->GetParamValues()->Item(0)->ParamValue, QStringLiteral("kept"));

    // An emptied history keeps its entry.
    TParamsHistory empty;
    SaveParamsHistory(kDb, key, kType, &empty);
    TStorableParamsHistory stored;
    // Reads the whole store, because LoadParamsHistory into an empty history would look the same
    // for an emptied entry and for none.
    ASSERT_TRUE(stored.Load());
    TObjectParams* entry = stored.GetObjectParamsList()->Find("Employee", key.toLatin1(), "SqlHistory");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetParamsHistory()->Count(), 0);
}

} // namespace
} // namespace harlock
