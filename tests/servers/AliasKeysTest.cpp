// The per-alias registry keys: moving them with a new alias in one update, and the databases
// of a host following its new name.

#include "ServersTestSupport.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/Registry.h"
#include "servers/AliasKeys.h"

namespace harlock::test {
namespace {

class AliasKeys : public ServersTest {
protected:
    void Write(const QString& key, const QString& value, int32_t data)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteInteger(value, data);
    }
    // "key/value=data" for every value below a key, sub-keys depth first.
    QStringList Dump(const QString& key)
    {
        QStringList lines;
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(QLatin1Char('\\') + key))
            return lines;
        const QStringList keys = registry.GetKeyNames();
        for (const QString& value : registry.GetValueNames())
            lines << value + QLatin1Char('=') + QString::number(registry.ReadInteger(value));
        for (const QString& sub : keys)
            for (const QString& line : Dump(key + QLatin1Char('\\') + sub))
                lines << sub + QLatin1Char('/') + line;
        return lines;
    }
};

TEST_F(AliasKeys, ARenamedAliasTakesItsThreeKeysAlong)
{
    const QStringList old = harlock::AliasKeys(QStringLiteral("a\\b#c"));
    ASSERT_EQ(old.size(), 3);
    EXPECT_EQ(old[0], Server.GetProjectsKey() + QStringLiteral("\\a#5Cb##c"));
    EXPECT_EQ(old[1], Server.GetFavoritesKey() + QStringLiteral("\\a#5Cb##c"));
    EXPECT_EQ(old[2], Server.GetDBFormsKey() + QStringLiteral("\\a#5Cb##c"));
    Write(old[0] + QStringLiteral("\\Folder"), QStringLiteral("CUSTOMER"), 2);
    Write(old[0], QStringLiteral("ORDERS"), 2);
    Write(old[1], QStringLiteral("Q"), 7);
    Write(old[2] + QStringLiteral("\\DBTools\\SQLEditor"), QStringLiteral("IsActive"), 1);
    // A key already under the new name is replaced.
    const QStringList renamed = harlock::AliasKeys(QStringLiteral("new#1"));
    Write(renamed[1], QStringLiteral("Stale"), 1);

    MoveAliasKeys(QStringLiteral("a\\b#c"), QStringLiteral("new#1"));
    EXPECT_EQ(Dump(renamed[0]), (QStringList{"ORDERS=2", "Folder/CUSTOMER=2"}));
    EXPECT_EQ(Dump(renamed[1]), QStringList{"Q=7"});
    EXPECT_EQ(Dump(renamed[2]), QStringList{"DBTools/SQLEditor/IsActive=1"});
    TRegistry registry;
    for (const QString& key : old)
        EXPECT_FALSE(registry.KeyExists(key)) << key.toStdString();
}

TEST_F(AliasKeys, AMoveTheStoreRefusesLeavesTheOldKeysWhole)
{
    const QStringList old = harlock::AliasKeys(QStringLiteral("old"));
    for (const QString& key : old)
        Write(key, QStringLiteral("V"), 1);
    // Key names hold at most 255 characters.
    const QString tooLong(300, QLatin1Char('x'));
    EXPECT_THROW(MoveAliasKeys(QStringLiteral("old"), tooLong), ERegistryException);
    for (const QString& key : old)
        EXPECT_EQ(Dump(key), QStringList{"V=1"}) << key.toStdString();
}

TEST_F(AliasKeys, TheDatabasesOfARenamedHostFollowIt)
{
    TIFRepository repository;
    auto add = [&](const char* host, const char* alias) {
        TIFDatabase* database = repository.GetDatabases()->Add();
        database->SetHost(host);
        database->SetPort("3050");
        database->SetName("/data/x.fdb");
        database->SetAlias(alias);
        return database;
    };
    TIFDatabase* emp = add("srv", "emp on srv");
    TIFDatabase* own = add("srv", "my own");
    TIFDatabase* taken = add("srv", "dup on srv");
    add("newsrv", "dup on newsrv");
    TIFDatabase* other = add("other", "emp on other");
    Write(harlock::AliasKeys(QStringLiteral("emp on srv"))[2], QStringLiteral("IsActive"), 1);
    TIFHost host;
    host.SetName("newsrv");
    host.SetPort("3050");

    const QList<TManagerDatabase*> changed =
        FollowHostRegistration(repository.GetDatabases(), "srv", "3050", 0, &host);
    EXPECT_EQ(changed, (QList<TManagerDatabase*>{emp, own, taken}));
    struct Case {
        TIFDatabase* database;
        const char* alias;
        const char* host;
    };
    const Case cases[] = {{emp, "emp on newsrv", "newsrv"},
                          {own, "my own", "newsrv"},
                          {taken, "dup on srv", "newsrv"},
                          {other, "emp on other", "other"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.database->GetAlias(), QByteArray(c.alias));
        EXPECT_EQ(c.database->GetHost(), QByteArray(c.host)) << c.alias;
    }
    EXPECT_EQ(Dump(harlock::AliasKeys(QStringLiteral("emp on newsrv"))[2]), QStringList{"IsActive=1"});
}

} // namespace
} // namespace harlock::test
