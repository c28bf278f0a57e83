#include "metamodel/core/MetaRepository.h"
#include "platform/db/DBTypes.h"

#include "foundation/crypto/PasswordCipher.h"
#include "foundation/crypto/StoredPasswords.h"
#include "platform/Registry.h"
#include "tests/metamodel/core/MetaTestTypes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

const QString kKey = QStringLiteral("\\Software\\Tolv\\Fenwold4\\Repository");

struct Store {
    Store() : File(Dir.path() + "/registry.sqlite") {}
    std::unique_ptr<TTestRepository> Repository()
    {
        auto r = std::make_unique<TTestRepository>();
        r->SetRegistryFile(File);
        return r;
    }
    std::unique_ptr<TRegistry> Registry(const QString& key)
    {
        auto reg = std::make_unique<TRegistry>(File);
        if (!reg->OpenKey(key, false))
            return nullptr;
        return reg;
    }
    QTemporaryDir Dir;
    QString File;
};

// (name, type, data) of every value of a key, in creation order.
struct Value {
    QString Name;
    uint32_t Type;
    QByteArray Data;
    bool operator==(const Value& o) const
    {
        return Name == o.Name && Type == o.Type && Data == o.Data;
    }
};

std::vector<Value> Dump(TRegistry& reg)
{
    std::vector<Value> values;
    for (const QString& name : reg.GetValueNames()) {
        uint32_t type = 0;
        QByteArray data = reg.ReadRawData(name, &type);
        values.push_back({name, type, data});
    }
    return values;
}

// The values with each stored password of the current form (a new random nonce at
// every save) shown as "opened:" and what it opens to.
std::vector<Value> Opened(std::vector<Value> values)
{
    for (Value& v : values)
        if (IsCurrentStoredPassword(v.Data)) {
            bool ok = false;
            const QByteArray plain = DecryptStoredPassword(v.Data, &ok);
            v.Data = ok ? "opened:" + plain : QByteArray("refused");
        }
    return values;
}

Value Sz(const char* name, const QByteArray& text)
{
    return {QString::fromLatin1(name), REG_SZ, text};
}

Value Dword(const char* name, int32_t v)
{
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return {QString::fromLatin1(name), REG_DWORD, data};
}

void PrintTo(const Value& v, std::ostream* os)
{
    *os << v.Name.toStdString() << "=" << v.Type << ":" << v.Data.toStdString();
}

} // namespace

TEST(MetaRepository, MutexName)
{
    EXPECT_EQ(DefaultRepositoryKey(), kKey);
    EXPECT_EQ(RepositoryMutexName(kKey),
              QStringLiteral("TOLV_REGISTRY_LOCK__Software_Tolv_Fenwold4_Repository"));
}

TEST(MetaRepository, SavedLayoutValueByValue)
{
    Store store;
    auto r = store.Repository();
    r->KeyWords() << "SELECT";
    r->Functions() << "UPPER";
    TTestDatabase* db = static_cast<TTestDatabase*>(r->AddDatabase());
    db->SetName("Main");
    db->SetAlias("main");
    db->SetHost("srv");
    db->SetLogin("SYSDBA");
    db->SetPassword("pw");
    db->SetComment(QString::fromUtf8("Grüße"));
    db->StrFldsWidth = 25;
    db->DBConnectionType = dbctSSH;
    db->VCPassword = "vcpw";
    TToDoItem* todo = db->GetToDoItems()->Add();
    todo->Priority = 2;
    todo->ObjectName = "T";
    TTestDatabase* quiet = static_cast<TTestDatabase*>(r->AddDatabase());
    quiet->SetAlias("quiet");
    quiet->SetPassword("hidden");
    quiet->VCPassword = "hidden too";
    quiet->StorePasswords = false;
    TTestHost* host = r->AddHost();
    host->SetName("srv");
    host->SetPort("3050");
    host->Password = "hostpw";
    TTestHost* other = r->AddHost();
    other->SetName("srv");
    other->SetPort("3051");
    other->StorePasswords = false;
    other->Password = "x";
    ASSERT_TRUE(r->Save()) << r->LastError().toStdString();

    auto root = store.Registry(kKey);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetKeyNames(), (QStringList{"Databases", "Hosts"}));
    EXPECT_TRUE(root->GetValueNames().isEmpty()); // no KeyWords, Functions, Name, Tag
    auto databases = store.Registry(kKey + "\\Databases");
    EXPECT_EQ(databases->GetKeyNames(), (QStringList{"Item0", "Item1"}));
    EXPECT_TRUE(databases->GetValueNames().isEmpty()); // no count value

    auto item = store.Registry(kKey + "\\Databases\\Item0");
    // Values a new registration has stay out of the store; the grid settings are always
    // there, since a missing one takes the current grid setting.
    const std::vector<Value> expected = {
        Sz("Name", "Main"),
        Sz("Comment", QString::fromUtf8("Grüße").toUtf8()),
        Sz("EncryptedPassword", "opened:pw"),
        Sz("LoadAllRowsMode", "False"),
        Sz("SharedConnection", "False"),
        Sz("AsyncQueryExecution", "True"),
        Sz("SQLFilter", "False"),
        Sz("SQLSort", "False"),
        Dword("StrFldsWidth", 25),
        Dword("SwitchToGridModeRecs", 1000),
        Dword("QuickQueryLatency", 0),
        Sz("GetRecordsCountMode", "grcNever"),
        Sz("Alias", "main"),
        Sz("Host", "srv"),
        Sz("Login", "SYSDBA"),
        Sz("DBConnectionType", "dbctSSH"),
        Sz("VCEncryptedPassword", "opened:vcpw"),
    };
    EXPECT_EQ(Opened(Dump(*item)), expected);
    EXPECT_EQ(item->GetKeyNames(), (QStringList{"ToDoItems", "VCSqlScriptOptions"}));
    auto todoKey = store.Registry(kKey + "\\Databases\\Item0\\ToDoItems\\Item0");
    ASSERT_TRUE(todoKey);
    EXPECT_EQ(Dump(*todoKey),
              (std::vector<Value>{Dword("Priority", 2), Sz("ObjectName", "T"), Sz("Action", ""),
                                  Sz("UserName", ""), Sz("Category", "")}));
    auto options = store.Registry(kKey + "\\Databases\\Item0\\VCSqlScriptOptions");
    EXPECT_EQ(Dump(*options), std::vector<Value>{}); // as a new registration's

    // A registration that does not store passwords has none of them.
    auto quietKey = store.Registry(kKey + "\\Databases\\Item1");
    EXPECT_FALSE(quietKey->ValueExists("EncryptedPassword"));
    EXPECT_FALSE(quietKey->ValueExists("VCEncryptedPassword"));
    auto hostKey = store.Registry(kKey + "\\Hosts\\Item0");
    EXPECT_EQ(Dump(*hostKey),
              (std::vector<Value>{Sz("Name", "srv"), Sz("NameSpace", "3050"), Sz("Comment", ""),
                                  Sz("Login", ""), Sz("StorePasswords", "True"),
                                  Sz("EncryptedPassword", EncryptPassword("hostpw"))}));
    auto otherKey = store.Registry(kKey + "\\Hosts\\Item1");
    EXPECT_FALSE(otherKey->ValueExists("EncryptedPassword"));
    EXPECT_FALSE(otherKey->ValueExists("Password"));

    // A password stored by an earlier save goes with the rewrite.
    db->StorePasswords = false;
    ASSERT_TRUE(r->Save());
    EXPECT_FALSE(store.Registry(kKey + "\\Databases\\Item0")->ValueExists("EncryptedPassword"));

    // Loading gives the same registrations back; passwords come after the load.
    auto loaded = store.Repository();
    ASSERT_TRUE(loaded->Load());
    ASSERT_EQ(loaded->Databases()->Count(), 2);
    EXPECT_EQ(loaded->Database(0)->GetAlias(), "main");
    EXPECT_EQ(loaded->Database(0)->DBConnectionType, dbctSSH);
    EXPECT_EQ(loaded->Database(0)->GetPassword(), "");
    EXPECT_EQ(loaded->Database(0)->GetCommentText(), QString::fromUtf8("Grüße"));
    EXPECT_EQ(loaded->Database(0)->GetToDoItems()->Count(), 1);
    EXPECT_FALSE(loaded->Database(0)->IsModified());
    ASSERT_EQ(loaded->GetHosts()->Count(), 2);
    EXPECT_EQ(loaded->Host(0)->Password, "hostpw");
    EXPECT_EQ(loaded->GetHosts()->Find("srv", "3051"), loaded->Host(1));
    EXPECT_NE(loaded->Host(0)->SyncName(), loaded->Host(1)->SyncName());
}

TEST(MetaRepository, PasswordIsHeldBackDuringTheLoad)
{
    Store store;
    {
        auto r = store.Repository();
        auto* a = static_cast<TTestDatabase*>(r->AddDatabase());
        a->SetAlias("a");
        a->SetPassword("first");
        auto* b = static_cast<TTestDatabase*>(r->AddDatabase());
        b->SetAlias("b");
        b->SetPassword("second");
        ASSERT_TRUE(r->Save());
    }
    // Another program marks "b" as prompting: its stored password is not used.
    {
        TRegistry reg(store.File);
        ASSERT_TRUE(reg.OpenKey(kKey + "\\Databases\\Item1", false));
        reg.WriteString(QStringLiteral("LoginPrompt"), QByteArray("True"));
        reg.WriteInteger(QStringLiteral("SQLFilter"), 5);
    }
    auto r = store.Repository();
    QByteArray seenWhileLoading = "unset";
    auto filter = r->OnLoadProperty();
    r->OnLoadProperty() = [&](QObject* o, const QByteArray& name, bool& accept) {
        filter(o, name, accept);
        if (name == "LoginPrompt" && qobject_cast<TTestDatabase*>(o) &&
            static_cast<TTestDatabase*>(o)->GetAlias() == "a")
            seenWhileLoading = static_cast<TTestDatabase*>(o)->GetPassword();
    };
    ASSERT_TRUE(r->Load());
    EXPECT_EQ(seenWhileLoading, "");
    EXPECT_EQ(r->Database(0)->GetPassword(), "first");
    EXPECT_FALSE(r->Database(0)->IsModified());
    EXPECT_TRUE(r->Database(1)->GetLoginPrompt());
    EXPECT_EQ(r->Database(1)->GetPassword(), "");
    EXPECT_TRUE(r->Database(1)->SQLFilter); // a DWORD other than 0 is true
}

TEST(MetaRepository, ItemOrderAndForeignValues)
{
    Store store;
    {
        TRegistry reg(store.File);
        for (const char* item : {"Item0", "Item10", "Item2", "ItemX"}) {
            ASSERT_TRUE(reg.OpenKey(kKey + "\\Databases\\" + item, true));
            reg.WriteString(QStringLiteral("Alias"), QByteArray(item));
        }
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        reg.WriteString(QStringLiteral("KeyWords"), QByteArray("FOREIGN"));
    }
    auto r = store.Repository();
    ASSERT_TRUE(r->Load());
    ASSERT_EQ(r->Databases()->Count(), 4);
    EXPECT_EQ(r->Database(0)->GetAlias(), "Item0");
    EXPECT_EQ(r->Database(1)->GetAlias(), "Item2");
    EXPECT_EQ(r->Database(2)->GetAlias(), "Item10");
    EXPECT_EQ(r->Database(3)->GetAlias(), "ItemX");
    EXPECT_TRUE(r->KeyWords().isEmpty());

    // Removing a database leaves no stale item key.
    delete r->Databases()->GetItem(0);
    ASSERT_TRUE(r->Save());
    EXPECT_EQ(store.Registry(kKey + "\\Databases")->GetKeyNames(),
              (QStringList{"Item0", "Item1", "Item2"}));
    auto again = store.Repository();
    ASSERT_TRUE(again->Load());
    EXPECT_EQ(again->Databases()->Count(), 3);
}

TEST(MetaRepository, SaveKeepsWhatOtherCopiesRegistered)
{
    Store store;
    {
        auto first = store.Repository();
        first->AddDatabase()->SetAlias("one");
        first->AddDatabase()->SetAlias("two");
        ASSERT_TRUE(first->Save());
    }
    auto a = store.Repository();
    ASSERT_TRUE(a->Load());

    // Copy B registers a database and saves while A runs.
    QProcess b;
    b.start(QStringLiteral(HARLOCK_REPO_HELPER),
            {QStringLiteral("register"), store.File, QStringLiteral("from B")});
    ASSERT_TRUE(b.waitForFinished(30000));
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(b.readAllStandardOutput().trimmed(), "saved 3");

    // A removes one of its own, renames another, adds one and saves.
    delete a->Databases()->GetItem(0);
    a->Database(0)->SetAlias("two renamed");
    a->AddDatabase()->SetAlias("from A");
    ASSERT_TRUE(a->Save()) << a->LastError().toStdString();
    EXPECT_NE(a->Databases()->FindByAlias("from B", true), nullptr); // taken in

    auto check = store.Repository();
    ASSERT_TRUE(check->Load());
    QByteArrayList aliases;
    for (int i = 0; i < check->Databases()->Count(); ++i)
        aliases << check->Database(i)->GetAlias();
    std::sort(aliases.begin(), aliases.end());
    EXPECT_EQ(aliases, (QByteArrayList{"from A", "from B", "two renamed"}));
}

TEST(MetaRepository, KilledHolderLeavesNoUseCounts)
{
    const QByteArray alias = "held " + QUuid::createUuid().toByteArray(QUuid::Id128).left(12);
    QProcess holder;
    holder.start(QStringLiteral(HARLOCK_REPO_HELPER),
                 {QStringLiteral("hold"), QString::fromLatin1(alias)});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    TTestRepository r;
    auto* database = static_cast<TTestDatabase*>(r.AddDatabase());
    database->SetAlias(alias);
    ASSERT_TRUE(database->AcquireSync());
    EXPECT_TRUE(database->IsSyncShared());
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_FALSE(database->IsSyncShared());
    EXPECT_FALSE(database->ReleaseSync());
}

TEST(MetaHost, ConnectionKindAndPort)
{
    TTestRepository r;
    TTestHost* host = r.AddHost();
    EXPECT_EQ(host->GetConnectionType(), dbctDirect);
    host->SetConnectionType(dbctHTTP);
    EXPECT_EQ(host->GetConnectionType(), dbctHTTP);
    host->SetName("h");
    host->SetPort("3055");
    EXPECT_EQ(host->GetPort(), "3055");
    EXPECT_EQ(host->SyncName(), QStringLiteral("Sync semaphore for TTestHost h:3055"));
    EXPECT_TRUE(r.GetHosts()->UsesNameSpaces());
}

namespace {

class TestLister : public THost {
public:
    TCollection* CreateDatabaseList() override { return nullptr; }
    bool ListsWithoutAddress() override { return false; }
    void AbstractHook() override {}
    void SetAddress(const QByteArray& text) override { Address = text; }
    QByteArray GetAddress() const override { return Address; }
    void FillDatabaseList(QStringList& list) override
    {
        Tried << Address;
        if (Address.startsWith("bad"))
            throw Exception("unreachable " + QString::fromLatin1(Address));
        if (Address == "full")
            list << "employee.fdb";
    }
    QByteArray Address;
    QByteArrayList Tried;
};

} // namespace

TEST(THost, DatabaseListTriesTheAddresses)
{
    struct Case {
        QStringList Addresses;
        QStringList Expected;
        const char* Error;
    } cases[] = {
        {{"bad1", "full", "never"}, {"employee.fdb"}, nullptr},
        {{"bad1", "empty"}, {}, nullptr},
        {{"bad1", "bad2"}, {}, "unreachable bad2"},
    };
    for (const Case& c : cases) {
        TestLister lister;
        QStringList list{"stale"};
        if (c.Error) {
            try {
                lister.GetDatabaseList(&list, c.Addresses);
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), c.Error);
            }
        } else {
            lister.GetDatabaseList(&list, c.Addresses);
            EXPECT_EQ(list, c.Expected);
        }
    }
    TestLister lister;
    lister.SetLoginPrompt(true);
    EXPECT_FALSE(lister.Login());
    SetHostLoginCallback([](THost*) { return true; });
    EXPECT_TRUE(lister.Login());
    SetHostLoginCallback({});
}

TEST(MetaRepository, AGridSettingLikeANewRegistrationsIsKeptAgainstTheApplicationValue)
{
    Store store;
    const TTestDatabase fresh;
    {
        auto r = store.Repository();
        auto* db = static_cast<TTestDatabase*>(r->AddDatabase());
        db->SetAlias("plain");
        ASSERT_EQ(db->StrFldsWidth, fresh.StrFldsWidth);
        ASSERT_TRUE(r->Save()) << r->LastError().toStdString();
    }
    auto key = store.Registry(kKey + "\\Databases\\Item0");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->ValueExists("StrFldsWidth"));
    EXPECT_FALSE(key->ValueExists("SelectAll")); // as a new registration's
    auto r = store.Repository();
    r->OnBeforeReadDatabaseProperty = [&fresh](QObject* database, const QByteArray& name) {
        if (name == "StrFldsWidth")
            static_cast<TTestDatabase*>(database)->StrFldsWidth = fresh.StrFldsWidth + 52;
    };
    ASSERT_TRUE(r->Load());
    EXPECT_EQ(r->Database(0)->StrFldsWidth, fresh.StrFldsWidth);
    EXPECT_EQ(r->Database(0)->GetAlias(), QByteArray("plain"));
}

TEST(MetaRepository, GridSettingsStartFromTheApplicationValue)
{
    Store store;
    {
        TRegistry reg(store.File);
        ASSERT_TRUE(reg.OpenKey(kKey + "\\Databases\\Item0", true));
        reg.WriteString(QStringLiteral("Alias"), QByteArray("without"));
        ASSERT_TRUE(reg.OpenKey(kKey + "\\Databases\\Item1", true));
        reg.WriteString(QStringLiteral("Alias"), QByteArray("with"));
        reg.WriteInteger(QStringLiteral("StrFldsWidth"), 12);
    }
    auto r = store.Repository();
    QByteArrayList asked;
    r->OnBeforeReadDatabaseProperty = [&](QObject* database, const QByteArray& name) {
        asked << name;
        if (name == "StrFldsWidth")
            static_cast<TTestDatabase*>(database)->StrFldsWidth = 77;
    };
    ASSERT_TRUE(r->Load());
    EXPECT_EQ(r->Database(0)->StrFldsWidth, 77);
    EXPECT_EQ(r->Database(1)->StrFldsWidth, 12);
    EXPECT_TRUE(asked.contains("GetRecordsCountMode"));
    EXPECT_FALSE(asked.contains("Alias"));
}
