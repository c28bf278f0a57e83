#include "tests/servers/LiveServersSupport.h"

#include "platform/Registry.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "servers/DBToolWindows.h"
#include "shell/CommonFunx.h"

using namespace harlock;
using namespace harlock::test;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE KEEP (ID INTEGER)",
    "CREATE TABLE GONE (ID INTEGER)",
    "CREATE GENERATOR G_KEEP",
};

// Works on a live database made from kSchema. Window creation is replaced by hooks, so no real
// editor opens.
class DBToolWindows : public LiveServersTest {
protected:
    DBToolWindows() : LiveServersTest("servers_tools", kSchema) {}
    void TearDown() override
    {
        // The hooks and the creator are global and hold lambdas that refer to locals of the test,
        // so they must not outlive it.
        DBToolWindowHooks() = {};
        UnregisterFormCreator(DatabaseWindowCreatorName(3));
        LiveServersTest::TearDown();
    }
    // The alias is encoded because a backslash in it would otherwise split the key into two
    // levels.
    QString AliasKey() const
    {
        return Server.GetDBFormsKey() + QLatin1Char('\\') +
               EncodeRegistryKeyName(QString::fromUtf8(Fixture->db.GetAlias()));
    }
    void SetActive(const QString& key, bool active, const char* reportType = nullptr)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteBool(QStringLiteral("IsActive"), active);
        if (reportType)
            registry.WriteString(QStringLiteral("ReportType"), reportType);
        registry.CloseKey();
    }
    bool Exists(const QString& key)
    {
        TRegistry registry;
        return registry.KeyExists(key);
    }
};

} // namespace

TEST_F(DBToolWindows, ActiveWindowsReopenWithTheDesktop)
{
    int editors = 0;
    RegisterFormCreator(DatabaseWindowCreatorName(3), [&](QObject*) -> QObject* {
        ++editors;
        return new QObject;
    });
    QStringList opened, reports;
    DBToolWindowHooks().EditObject = [&](int32_t group, const QString& name, TMetaDatabase*) {
        opened.append(QStringLiteral("%1 %2").arg(group).arg(name));
        // Thrown after the name is recorded, so the list shows both that BROKEN was tried and that
        // KEEP still followed.
        if (name == QLatin1String("BROKEN"))
            throw Exception(QStringLiteral("cannot open"));
    };
    DBToolWindowHooks().OpenReport = [&](const QString& name, int32_t type, TMetaDatabase*) {
        reports.append(QStringLiteral("%1 %2").arg(name).arg(type));
    };
    SetActive(AliasKey() + QStringLiteral("\\DBTools\\SQLEditor"), false);
    SetActive(AliasKey() + QStringLiteral("\\Tables\\BROKEN"), true);
    SetActive(AliasKey() + QStringLiteral("\\Tables\\KEEP"), true);
    SetActive(AliasKey() + QStringLiteral("\\Tables\\GONE"), false);
    SetActive(AliasKey() + QStringLiteral("\\Exceptions\\E1"), true);
    // The key REP1_1 opens report REP1: the suffix is cut off and the type 2 comes from
    // ReportType. UNTYPED has no such value and is passed over although it is active.
    SetActive(AliasKey() + QStringLiteral("\\Reports\\REP1_1"), true, "2");
    SetActive(AliasKey() + QStringLiteral("\\Reports\\UNTYPED"), true);
    Server.RestoreDesktop(&Db());
    EXPECT_EQ(editors, 0);
    EXPECT_EQ(reports, QStringList{QStringLiteral("REP1 2")});
    // In group order: exceptions (48) before tables (1); a failing editor does not stop the rest.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("48 E1"), QStringLiteral("1 BROKEN"),
                                   QStringLiteral("1 KEEP")}));
    // The same key was inactive in the first restore, so the count going from 0 to 1 is due to the
    // flag alone.
    SetActive(AliasKey() + QStringLiteral("\\DBTools\\SQLEditor"), true);
    Server.RestoreDesktop(&Db());
    EXPECT_EQ(editors, 1);
}

TEST_F(DBToolWindows, AnAliasWithHashAndBackslashReopensItsWindowsAndPrunesItsKeys)
{
    Db().SetAlias("tools\\a#b");
    // The backslash becomes #5C, its hexadecimal code, and # is doubled, so the two cannot be
    // confused when the name is decoded.
    ASSERT_EQ(AliasKey(), Server.GetDBFormsKey() + QStringLiteral("\\tools#5Ca##b"));
    int editors = 0;
    RegisterFormCreator(DatabaseWindowCreatorName(3), [&](QObject*) -> QObject* {
        ++editors;
        return new QObject;
    });
    QStringList opened;
    DBToolWindowHooks().EditObject = [&](int32_t group, const QString& name, TMetaDatabase*) {
        opened.append(QStringLiteral("%1 %2").arg(group).arg(name));
    };
    SetActive(AliasKey() + QStringLiteral("\\DBTools\\SQLEditor"), true);
    SetActive(AliasKey() + QStringLiteral("\\Tables\\KEEP"), true);
    SetActive(AliasKey() + QStringLiteral("\\Tables\\GONE"), true);
    Server.RestoreDesktop(&Db());
    EXPECT_EQ(editors, 1);
    // KEEP was written first but GONE opens first, so the order within a group does not follow the
    // order of writing.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("1 GONE"), QStringLiteral("1 KEEP")}));

    // Fetched before the drop, so the collection still lists GONE and the later call with false
    // has one to return. RefreshNames must then come before the pruning, which goes by the listed
    // names.
    Server.GetCollection(1, &Db(), true);
    Exec(QStringLiteral("DROP TABLE GONE"));
    qobject_cast<TRefreshableMetaCollection*>(Server.GetCollection(1, &Db(), false))->RefreshNames();
    RefreshDatabaseKinds(&Db());
    EXPECT_FALSE(Exists(AliasKey() + QStringLiteral("\\Tables\\GONE")));
    EXPECT_TRUE(Exists(AliasKey() + QStringLiteral("\\Tables\\KEEP")));
}

TEST_F(DBToolWindows, KeysOfDroppedObjectsArePruned)
{
    SetActive(AliasKey() + QStringLiteral("\\Tables\\GONE"), true);
    // The schema has no index of this name, so this key is stale from the start.
    SetActive(AliasKey() + QStringLiteral("\\Indices\\IX_ANY"), true);
    SetActive(AliasKey() + QStringLiteral("\\Generators\\G_KEEP"), true);
    Server.GetCollection(1, &Db(), true);
    Exec(QStringLiteral("DROP TABLE GONE"));
    Db().Disconnect();
    // A disconnected database prunes nothing.
    RefreshDatabaseKinds(&Db());
    EXPECT_TRUE(Exists(AliasKey() + QStringLiteral("\\Tables\\GONE")));
    ASSERT_TRUE(Db().Connect());
    qobject_cast<TRefreshableMetaCollection*>(Server.GetCollection(1, &Db(), false))->RefreshNames();
    // Collection 38 holds the generators. Their object keys lie under Generators, although the
    // tool sub-key of that group is Sequences, as the last test shows.
    qobject_cast<TRefreshableMetaCollection*>(Server.GetCollection(38, &Db(), false))->RefreshNames();
    RefreshDatabaseKinds(&Db());
    EXPECT_FALSE(Exists(AliasKey() + QStringLiteral("\\Tables\\GONE")));
    // Tables held nothing but GONE, so the emptied kind key has to go as well, not just the
    // object's.
    EXPECT_FALSE(Exists(AliasKey() + QStringLiteral("\\Tables")));
    EXPECT_FALSE(Exists(AliasKey() + QStringLiteral("\\Indices")));
    EXPECT_TRUE(Exists(AliasKey() + QStringLiteral("\\Generators\\G_KEEP")));
    // The alias key goes with its last sub-key.
    Exec(QStringLiteral("DROP GENERATOR G_KEEP"));
    qobject_cast<TRefreshableMetaCollection*>(Server.GetCollection(38, &Db(), false))->RefreshNames();
    RefreshDatabaseKinds(&Db());
    EXPECT_FALSE(Exists(AliasKey()));
}

TEST_F(ServersTest, ToolKeysAndDataFolder)
{
    struct Case {
        int32_t group;
        const char* key;
    };
    const Case cases[] = {{48, "Exceptions"}, {51, "BlobFilters"}, {53, "IBMessageEditor"},
                          {91, "Journals"},   {1, "Tables"},       {10, "SQLEditor"},
                          {38, "Sequences"},  {77, "DDLTriggers"}};
    for (const Case& c : cases)
        EXPECT_EQ(Server.GetToolSubKey(c.group), QString::fromLatin1(c.key)) << c.group;
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("a\\b#c");
    // These queries belong to one database and carry its encoded alias; the SQL editor's own key
    // below is shared and has no alias in it.
    EXPECT_EQ(Server.GetQueriesKey(db.get(), true),
              Server.GetDBFormsKey() + QStringLiteral("\\a#5Cb##c\\SQLEditor\\Queries2"));
    EXPECT_EQ(Server.GetSQLEditorQueriesKey(db.get(), true),
              Server.GetToolsKey() + QStringLiteral("\\SQLEditor\\Queries"));
    // This path is relative: it starts at the alias, without the forms key in front. A class that
    // is no known kind gives an empty string.
    EXPECT_EQ(GetObjectKindKeyPath(db.get(), &TIFTable::staticMetaObject),
              QStringLiteral("a#5Cb##c\\Tables"));
    EXPECT_EQ(GetObjectKindKeyPath(db.get(), &QObject::staticMetaObject), QString());
    // A colon cannot stand in a folder name on Windows, so "db:one" becomes "db_one", and the path
    // ends with a slash ready for a file name.
    const QString folder = GetUserDataFolder(QStringLiteral("db:one"));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("db_one/"))) << folder.toStdString();
    EXPECT_FALSE(folder.contains(QLatin1Char(':')));
}
