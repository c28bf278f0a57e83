/*
 * Checks how registered databases and hosts travel through the registry store and what the server
 * object does with them at start-up. Each test builds a repository, saves it, lets it go out of
 * scope and then reads the store again, either value by value through the registry or through a
 * second repository. Between the two steps some tests edit single values to imitate entries
 * written under other rules. The database tests find their entries by index under one common key,
 * so the repository and the helpers have to agree on that key. Reading back takes two calls in a
 * fixed order, first the load and then the server's follow-up step.
 */
#include "tests/servers/ServersTestSupport.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace harlock;
using namespace harlock::test;

namespace {

struct Repository : ServersTest {
    void TearDown() override
    {
        // The shutting-down flag is static and would outlive the test that sets it, so it is reset
        // here even when that test stops early. Left set, it would keep hosts from being pinged in
        // later tests of the same process.
        TIFServer::SetShuttingDown(false);
        ServersTest::TearDown();
    }
    // A repository made and wired by the server object, as start-up does.
    std::unique_ptr<TIFRepository> Make()
    {
        std::unique_ptr<TIFRepository> r(
            static_cast<TIFRepository*>(Server.CreateRepository(nullptr)));
        // The repository gets its key before it is wired, and the same Key() serves the helpers
        // below, so what Save writes is what Values and Edit open.
        r->SetRegistryKey(Key());
        Server.SetupRepository(r.get());
        return r;
    }
    std::unique_ptr<TIFRepository> Load()
    {
        // A failed load is recorded with EXPECT, so the follow-up step still runs and the caller
        // still receives an object. A test that needs the state between the two calls uses Make
        // and Load on its own instead.
        auto r = Make();
        EXPECT_TRUE(r->Load());
        Server.AfterRepositoryLoaded(r.get());
        return r;
    }
    static QString Key() { return QStringLiteral("Software\\Tolv\\Fenwold4\\Repository"); }
    static QString Entry(int index)
    {
        return Key() + QStringLiteral("\\Databases\\Item%1").arg(index);
    }
    // Value names of a stored entry.
    static QStringList Values(const QString& key)
    {
        // A key that cannot be opened gives an empty list, the same answer as a key without
        // values. A test that expects a value to be absent should therefore first show that the
        // entry exists.
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(key))
            return {};
        return registry.GetValueNames();
    }
    static bool HasValue(const QString& key, const char* name)
    {
        // Value names are compared without regard to case, so a password stored under another
        // spelling of the name would still be found.
        for (const QString& value : Values(key))
            if (value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    static void Edit(const QString& key, const std::function<void(TRegistry&)>& change)
    {
        TRegistry registry;
        // The assertion leaves only this helper, not the calling test, which goes on with the
        // failure recorded. The change is then not applied.
        ASSERT_TRUE(registry.OpenKey(key, false)) << key.toStdString();
        change(registry);
    }
    // Index of the stored entry whose alias is the text.
    static int EntryOf(const char* alias)
    {
        // Looks at Item0 to Item9 and returns the first match. Without a match the result is -1,
        // which Entry turns into the key ending in Item-1, so a wrong alias shows up as an entry
        // without values.
        for (int i = 0; i < 10; ++i) {
            TRegistry registry;
            if (registry.OpenKeyReadOnly(Entry(i)) &&
                registry.ReadString(QStringLiteral("Alias")) == alias)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(Repository, PasswordsAreStoredOnlyEncipheredAndOnlyWhenAsked)
{
    {
        // The two databases get the same passwords and differ in SetStorePasswords, which stays at
        // its default for Plain. Any difference in the store therefore comes from that switch.
        auto r = Make();
        TIFDatabase* plain = r->AddIFDatabase();
        plain->SetAlias("Plain");
        plain->SetName("/db/plain.fdb");
        plain->SetPassword("secret");
        plain->SetSSHPassword("ssh-secret");
        TIFDatabase* stored = r->AddIFDatabase();
        stored->SetAlias("Stored");
        stored->SetName("/db/stored.fdb");
        stored->SetPassword("secret");
        stored->SetSSHPassword("ssh-secret");
        stored->SetStorePasswords(true);
        TIFHost* host = r->AddHost();
        host->SetName("srv");
        host->SetPassword("host-secret");
        ASSERT_TRUE(r->Save());
    }
    const QString plain = Entry(EntryOf("Plain"));
    const QString stored = Entry(EntryOf("Stored"));
    // Shows that the entry was found and has values. Without this the four absence checks below
    // would also pass for a key that is not there.
    ASSERT_FALSE(Values(plain).isEmpty());
    for (const char* name : {"Password", "SSHPassword", "EncryptedPassword", "EncryptedSSHPassword"})
        EXPECT_FALSE(HasValue(plain, name)) << name;
    EXPECT_FALSE(HasValue(stored, "Password"));
    EXPECT_FALSE(HasValue(stored, "SSHPassword"));
    EXPECT_TRUE(HasValue(stored, "EncryptedPassword"));
    EXPECT_TRUE(HasValue(stored, "EncryptedSSHPassword"));
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(stored));
        // The clear text must not appear inside the stored value either, since a value with the
        // right name could still carry the password unchanged.
        EXPECT_FALSE(registry.ReadString("EncryptedPassword").contains("secret"));
    }
    const QString hostKey = Key() + "\\Hosts\\Item0";
    EXPECT_FALSE(HasValue(hostKey, "EncryptedPassword"));
    EXPECT_FALSE(HasValue(hostKey, "Password"));

    auto r = Load();
    // A new repository gets the password back from the stored form, so the enciphering has to be
    // reversible across objects and not depend on the one that saved.
    EXPECT_EQ(r->GetDatabases()->FindByAlias("Stored")->GetPassword(), QByteArray("secret"));
    EXPECT_TRUE(r->GetDatabases()->FindByAlias("Plain")->GetPassword().isEmpty());
}

TEST_F(Repository, AnOldClearPasswordIsReadAndGoneAfterOneSave)
{
    {
        auto r = Make();
        TIFDatabase* db = r->AddIFDatabase();
        db->SetAlias("Old");
        db->SetName("/db/old.fdb");
        ASSERT_TRUE(r->Save());
    }
    // The only database saved so far lies at index 0, so the clear value can be written there
    // without a search. It has to be written after Save, as Save itself leaves no such value.
    Edit(Entry(0), [](TRegistry& registry) { registry.WriteString("Password", "clear-old"); });
    auto r = Load();
    TIFDatabase* db = r->GetDatabases()->FindByAlias("Old");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetPassword(), QByteArray("clear-old"));
    // Loading alone is not expected to clean the store. The clear value is gone once the loaded
    // repository has been written back.
    ASSERT_TRUE(r->Save());
    EXPECT_FALSE(HasValue(Entry(0), "Password"));
}

TEST_F(Repository, MissingGridValuesTakeTheSettingAndOldRegistrationsTheDefaultsOnce)
{
    TIBGridOptions* grid = Settings()->GetGridOptions();
    {
        auto r = Make();
        TIFDatabase* a = r->AddIFDatabase();
        a->SetAlias("A");
        a->StrFldsWidth = 31;
        a->LimitRecords = 5;
        TIFDatabase* b = r->AddIFDatabase();
        b->SetAlias("B");
        b->StrFldsWidth = 42;
        b->LimitRecords = 5;
        ASSERT_TRUE(r->Save());
    }
    const int a = EntryOf("A");
    // One value is taken from A alone, so A has to fall back to the setting (77) while B keeps its
    // own stored 42. The setting is changed after the save, so 77 cannot have come from the store.
    Edit(Entry(a), [](TRegistry& registry) { registry.DeleteValue("StrFldsWidth"); });
    grid->StrFldsWidth = 77;
    grid->LimitRecords = 1234;
    {
        auto r = Load();
        EXPECT_EQ(r->GetDatabases()->FindByAlias("A")->StrFldsWidth, 77);
        EXPECT_EQ(r->GetDatabases()->FindByAlias("B")->StrFldsWidth, 42);
        // The store has LoadAllRowsMode: no old-registration defaults.
        EXPECT_EQ(r->GetDatabases()->FindByAlias("B")->LimitRecords, 5);
    }
    // The value is removed from the first entry only, yet both databases then load with 1234 from
    // the setting in place of their stored 5. The decision is thus made for the store as a whole,
    // not for each entry.
    Edit(Entry(0), [](TRegistry& registry) { registry.DeleteValue("LoadAllRowsMode"); });
    {
        auto r = Load();
        EXPECT_EQ(r->GetDatabases()->FindByAlias("A")->LimitRecords, 1234);
        EXPECT_EQ(r->GetDatabases()->FindByAlias("B")->LimitRecords, 1234);
        // This save is what makes the defaults apply once. It writes 1234 into the entries, so the
        // next load keeps 1234 although the setting has become 999 by then.
        ASSERT_TRUE(r->Save());
    }
    grid->LimitRecords = 999;
    auto r = Load();
    EXPECT_EQ(r->GetDatabases()->FindByAlias("A")->LimitRecords, 1234);
}

TEST_F(Repository, StartUpFillsAliasesAndPingsEveryHostOnce)
{
    {
        auto r = Make();
        for (const char* name : {"127.0.0.1", "localhost"}) {
            TIFHost* host = r->AddHost();
            host->SetName(name);
            // Both hosts point at port 1 of the local machine, where the test expects no server,
            // so each ping ends in a connection error that can be checked below.
            host->SetPort("1");
        }
        TIFDatabase* unnamed = r->AddIFDatabase();
        unnamed->SetName("/db/sales.fdb");
        unnamed->SetHost("srv");
        TIFDatabase* twin = r->AddIFDatabase();
        // This alias is the one the unnamed database would get from its name and host. The
        // filled-in alias therefore has to step aside and becomes "/db/sales.fdb on srv(1)".
        twin->SetAlias("/db/sales.fdb on srv");
        twin->SetName("/db/other.fdb");
        ASSERT_TRUE(r->Save());
    }
    auto r = Make();
    // Load and the follow-up step are called separately here, because the static accessors must
    // already point at this repository before the follow-up step runs.
    ASSERT_TRUE(r->Load());
    EXPECT_EQ(TIFServer::Repository(), r.get());
    EXPECT_EQ(TIFServer::RegisteredHosts(), r->GetIFHosts());
    Server.AfterRepositoryLoaded(r.get());
    TIFHosts* hosts = r->GetIFHosts();
    ASSERT_EQ(hosts->Count(), 2);
    WaitForPings(hosts);
    for (int i = 0; i < hosts->Count(); ++i) {
        TIFHost* host = hosts->GetItem(i);
        EXPECT_FALSE(host->IsPinging()) << i;
        EXPECT_TRUE(host->HasConnectionError()) << i;
    }
    QStringList aliases;
    for (int i = 0; i < r->GetDatabases()->Count(); ++i)
        aliases << QString::fromUtf8(r->GetDatabases()->GetItem(i)->GetAlias());
    EXPECT_TRUE(aliases.contains("/db/sales.fdb on srv(1)")) << aliases.join('|').toStdString();

    // No ping starts while the application goes down.
    auto second = Make();
    ASSERT_TRUE(second->Load());
    // The flag has to be set before the follow-up step, as that is where pings start. The second
    // repository reads the same two hosts from the store, so the loop below has something to
    // check.
    TIFServer::SetShuttingDown(true);
    Server.AfterRepositoryLoaded(second.get());
    for (int i = 0; i < second->GetIFHosts()->Count(); ++i)
        EXPECT_FALSE(second->GetIFHosts()->GetItem(i)->IsPinging());
}
