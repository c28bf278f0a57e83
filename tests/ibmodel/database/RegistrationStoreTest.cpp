/*
 * Saves database and host registrations through one repository, inspects the registry store
 * directly, then loads them into a second repository and compares. Tables of property name, value
 * and stored form drive the checks through Qt properties, so one row covers the setter, the
 * written text or number, and the value read back. Passwords are kept out of the tables and
 * checked apart, because their clear text must not appear in the store. The tests also rewrite
 * stored values by hand to check numeric encodings and unknown numbers. Repositories and direct
 * registry reads meet on one file named by an environment variable, which the fixture sets and
 * restores.
 */
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/Registry.h"

#include <QMetaProperty>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The tests move one TRegistry from key to key with full paths built on this, so a path has to be
// taken from the root and not from the key already open.
const QString RepositoryKey = QStringLiteral("\\Software\\Tolv\\Fenwold4\\Repository");

// A registration property, the value a test gives it and, when the stored form
// is checked too, the registry text it is written as (a REG_DWORD when `Dword`).
struct TStoredValue {
    const char* Name;
    QVariant Value;
    // With this empty and Dword false, ExpectStoredForms checks no stored text, as for
    // SystemObjectOptions.
    QByteArray Stored = {};
    bool Dword = false;
};

// The whole suite shares one store per test, chosen through the environment as
// the program chooses it.
struct RegistrationStore : ::testing::Test {
    QTemporaryDir dir;
    QByteArray savedFile;
    // Needed beside savedFile, which would be empty both for a variable that is unset and for one
    // set to nothing.
    bool hadFile = false;

    void SetUp() override
    {
        hadFile = qEnvironmentVariableIsSet("HARLOCK_REGISTRY_FILE");
        savedFile = qgetenv("HARLOCK_REGISTRY_FILE");
        // Set before the test body runs, because neither Make() nor the tests' own TRegistry
        // objects name a file; both reach the store through this variable.
        qputenv("HARLOCK_REGISTRY_FILE", dir.filePath("registry.sqlite").toUtf8());
    }
    // The environment belongs to the whole process, so without this a later test would inherit a
    // path into a temporary directory that goes away with this fixture.
    void TearDown() override
    {
        if (hadFile)
            qputenv("HARLOCK_REGISTRY_FILE", savedFile);
        else
            qunsetenv("HARLOCK_REGISTRY_FILE");
    }
    // Gives a repository with its key and hooks set but nothing loaded. Call Load() to see what an
    // earlier object saved; a second call in the same test works on the same store.
    std::unique_ptr<TIFRepository> Make()
    {
        auto r = std::make_unique<TIFRepository>();
        r->SetRegistryKey(RepositoryKey);
        r->InstallPropertyHooks();
        return r;
    }
    // Sets every value on the object; a value the property refuses fails the test.
    static void Apply(QObject* object, const std::vector<TStoredValue>& values)
    {
        // For a name the class doesn't declare, setProperty returns false and adds a dynamic
        // property. Without the check a misspelled name could be set and read back without
        // touching a real setting.
        for (const TStoredValue& v : values)
            EXPECT_TRUE(object->setProperty(v.Name, v.Value)) << v.Name;
    }
    static void ExpectValues(QObject* object, const std::vector<TStoredValue>& values)
    {
        for (const TStoredValue& v : values) {
            const QVariant got = object->property(v.Name);
            // A failed ASSERT returns from this helper only: the remaining values go unchecked,
            // but the calling test carries on.
            ASSERT_TRUE(got.isValid()) << v.Name;
            // The tables hold enumerations as plain int, so both sides are reduced to int before
            // they are compared. Other values are compared as variants, which is why a row has to
            // use the property's own type, QByteArray or QString.
            if (got.metaType().flags() & QMetaType::IsEnumeration)
                EXPECT_EQ(got.toInt(), v.Value.toInt()) << v.Name;
            else
                EXPECT_EQ(got, v.Value) << v.Name << " read back " << got.toString().toStdString();
        }
    }
    // The comparison of ExpectValues given as an answer instead of an expectation, for deciding
    // whether a value equals the default. The kind of comparison is chosen from the first
    // argument, so the value read from a property goes there.
    static bool SameValue(const QVariant& got, const QVariant& want)
    {
        if (got.metaType().flags() & QMetaType::IsEnumeration)
            return got.toInt() == want.toInt();
        return got == want;
    }
    // With defaults (a new object of the class), a value equal to the default's is not stored,
    // but for the grid settings, which are always there.
    static void ExpectStoredForms(TRegistry& reg, const std::vector<TStoredValue>& values,
                                  const QObject* defaults = nullptr)
    {
        // These are looked for in the store even when they equal the default, so they skip the
        // first branch of the loop below.
        static const QByteArrayList grid = {"LoadAllRowsMode", "SharedConnection", "AsyncQueryExecution",
                                            "SQLFilter",       "SQLSort",          "StrFldsWidth",
                                            "SwitchToGridModeRecs", "DetectErroneousObjects",
                                            "GetRecordsCountMode",  "QuickQueryLatency"};
        for (const TStoredValue& v : values) {
            // Without a defaults object this branch is never taken, and a row with a stored form
            // must be found in that form.
            if (defaults && !grid.contains(QByteArray(v.Name)) && SameValue(defaults->property(v.Name), v.Value)) {
                EXPECT_EQ(reg.GetRegType(v.Name), uint32_t(REG_NONE)) << v.Name << " equals its default";
            } else if (v.Dword) {
                // The type is checked before the value is read: SSHPort must be the number 2222,
                // and the text "2222" would fail here. Booleans go the other way and are stored as
                // the text "True" or "False".
                ASSERT_EQ(reg.GetRegType(v.Name), uint32_t(REG_DWORD)) << v.Name;
                EXPECT_EQ(reg.ReadInteger(v.Name), v.Value.toInt()) << v.Name;
            } else if (!v.Stored.isEmpty()) {
                ASSERT_EQ(reg.GetRegType(v.Name), uint32_t(REG_SZ)) << v.Name;
                EXPECT_EQ(reg.ReadString(v.Name), v.Stored) << v.Name;
            }
        }
    }
    // No string value of the key or its subkeys holds the text.
    static void ExpectNowhere(TRegistry& reg, const QString& key, const QByteArray& secret)
    {
        // Opens by full path and leaves the registry on the last key visited, so a caller has to
        // reopen its own key afterwards.
        ASSERT_TRUE(reg.OpenKey(key, false)) << key.toStdString();
        for (const QString& name : reg.GetValueNames()) {
            const uint32_t type = reg.GetRegType(name);
            // Numbers are skipped, since only text can hold the password. The search is for a part
            // of the value, so a password inside a longer text is found too.
            if (type == REG_SZ || type == REG_EXPAND_SZ) {
                EXPECT_FALSE(reg.ReadString(name).contains(secret))
                    << name.toStdString() << " holds a password in the clear";
            }
        }
        // The subkey names are fetched while this key is still open. The first recursive call
        // moves the registry elsewhere, which is why each call starts from the full path.
        for (const QString& sub : reg.GetKeyNames())
            ExpectNowhere(reg, key + QLatin1Char('\\') + sub, secret);
    }
};

// Every setting a registration keeps, each away from the value a new database has.
std::vector<TStoredValue> DatabaseValues()
{
    // A row gives the property, the value to set, the stored text and the number flag.
    // Enumerations and booleans are stored by name, counts such as QuickSavePeriod as numbers, and
    // the Events list as one text joined by commas. The comment's last letter lies outside ASCII
    // to show that the store holds UTF-8: U+00E4 is written as the bytes C3 A4.
    return {
        {"Alias", QByteArray("Sales"), "Sales"},
        {"Host", QByteArray("srv.example"), "srv.example"},
        {"Port", QByteArray("3051"), "3051"},
        {"DBConnectionType", int(dbctSSH), "dbctSSH"},
        {"Login", QByteArray("CLERK"), "CLERK"},
        {"StorePasswords", true, "True"},
        {"LoginPrompt", false, "False"},
        {"Cached", true, "True"},
        {"Name", QByteArray("/data/sales.fdb"), "/data/sales.fdb"},
        {"Role", QByteArray("ACCOUNTANT"), "ACCOUNTANT"},
        {"CharSet", QByteArray("WIN1251"), "WIN1251"},
        {"DBFontCharSet", int(dfcRUSSIAN_CHARSET), "dfcRUSSIAN_CHARSET"},
        {"LibraryName", QByteArray("/opt/fb/lib/libfbclient.so"), "/opt/fb/lib/libfbclient.so"},
        {"MetaDir", QByteArray("/w/meta"), "/w/meta"},
        {"ExportDir", QByteArray("/w/export"), "/w/export"},
        {"ImportDir", QByteArray("/w/import"), "/w/import"},
        {"ExportLastDir", QByteArray("/w/export/last"), "/w/export/last"},
        {"ImportLastDir", QByteArray("/w/import/last"), "/w/import/last"},
        {"HTMLDir", QByteArray("/w/html"), "/w/html"},
        {"BackupDir", QByteArray("/w/backup"), "/w/backup"},
        {"ScriptDir", QByteArray("/w/scripts"), "/w/scripts"},
        {"ReportDir", QByteArray("/w/reports"), "/w/reports"},
        {"ReportLastDir", QByteArray("/w/reports/last"), "/w/reports/last"},
        {"QuickSaveDirectory", QByteArray("/w/quick"), "/w/quick"},
        {"ExtractDirectory", QByteArray("/w/extract"), "/w/extract"},
        {"MetaLog", true, "True"},
        {"MetaLogFile", QByteArray("/w/meta.log"), "/w/meta.log"},
        {"SQLLog", true, "True"},
        {"SQLLogFile", QByteArray("/w/sql.log"), "/w/sql.log"},
        {"AutoConnect", true, "True"},
        {"VCSProjectId", 7, {}, true},
        {"SupportIB6", false, "False"},
        {"QuoteReserved", false, "False"},
        {"CapitalizeNames", false, "False"},
        {"EditTrSystemTables", true, "True"},
        {"ShowSystemTablesInPerf", true, "True"},
        {"SortByPrimaryKey", true, "True"},
        {"TrimCharFields", false, "False"},
        {"UseBoolean", false, "False"},
        {"SetRequired", true, "True"},
        {"SetReadOnly", false, "False"},
        {"GetDefaults", false, "False"},
        {"GetRecordCountBeforeHand", true, "True"},
        {"ProtectedEdit", true, "True"},
        {"DataTransact", int(tpSnapshot), "tpSnapshot"},
        {"SystemObjectOptions", 0},
        {"DetectErroneousObjects", true, "True"},
        {"QuickSaveEnabled", true, "True"},
        {"QuickSavePeriod", 5, {}, true},
        {"DisconnectWithHost", false, "False"},
        {"Events", QStringList{"ORDER_PLACED", "ORDER_PAID"}, "ORDER_PLACED,ORDER_PAID"},
        {"EventsRegistered", true, "True"},
        {"IsParamCollationSupported", true, "True"},
        {"IsParamOfColumnSupported", true, "True"},
        {"IsArgOfColumnSupported", true, "True"},
        {"IsParamDefaultSupported", true, "True"},
        {"MetaTransact", int(tpSnapshot), "tpSnapshot"},
        {"SSHHost", QString("gate.example"), "gate.example"},
        {"SSHKeyFile", QString("/home/u/.ssh/id_ed25519"), "/home/u/.ssh/id_ed25519"},
        {"SSHLogin", QString("tunnel"), "tunnel"},
        {"SSHLoginPrompt", true, "True"},
        {"SSHPort", 2222, {}, true},
        {"SSHUseKeyFile", true, "True"},
        {"CVSExecutablePath", QByteArray("/usr/bin/cvs"), "/usr/bin/cvs"},
        {"CVSRoot", QByteArray(":pserver:u@cvs:/r"), ":pserver:u@cvs:/r"},
        {"SVNLibPath", QByteArray("/usr/lib/svn"), "/usr/lib/svn"},
        {"VSSDbFilename", QByteArray("/vss/srcsafe.ini"), "/vss/srcsafe.ini"},
        {"TFSServer", QByteArray("tfs.example"), "tfs.example"},
        {"TFSWorkspace", QByteArray("ws1"), "ws1"},
        {"VCUsername", QByteArray("vcuser"), "vcuser"},
        {"VCProvider", int(svcSVN), "svcSVN"},
        {"VCWorkingFolder", QByteArray("/w/vc"), "/w/vc"},
        {"VCProject", QByteArray("sales"), "sales"},
        {"VCBranch", QByteArray("release"), "release"},
        {"VCEnabled", true, "True"},
        {"RefreshOnConnect", false, "False"},
        {"AskedNotToRefreshOnConnect", true, "True"},
        {"LoadAllRowsMode", true, "True"},
        {"SharedConnection", true, "True"},
        {"AsyncQueryExecution", false, "False"},
        {"SQLFilter", true, "True"},
        {"SQLSort", true, "True"},
        {"StrFldsWidth", 44, {}, true},
        {"SwitchToGridModeRecs", 250, {}, true},
        {"SelectAll", true, "True"},
        {"LimitRecords", 900, {}, true},
        {"StoreResult", true, "True"},
        {"_DontRestoreSorting", true, "True"},
        {"SQLLogIsUnicode", false, "False"},
        {"MetaLogIsUnicode", false, "False"},
        {"Selected", true, "True"},
        {"QuickQueryLatency", 300u, {}, true},
        {"GetRecordsCountMode", int(grcSometimes), "grcSometimes"},
        {"AutoCommit", true, "True"},
        {"ForDBComparer", true, "True"},
        {"Comment", QString("Sales ledger \u00e4"), "Sales ledger \xc3\xa4"},
    };
}

// The settings of a host of each kind, each away from a new host's value.
struct THostCase {
    // Put into the failure trace, so that a mismatch names the kind of host it belongs to.
    const char* Kind;
    std::vector<TStoredValue> Values;
};

// The order matters: the host test adds hosts in this order, finds case i under Item i, and after
// the load picks the SSH host by index 1 and the embedded one by index 2.
std::vector<THostCase> HostCases()
{
    // Settings given to each kind of host alike. Login, Role and LibraryName are QString here but
    // QByteArray in the database table, following the type each class's property returns.
    const std::vector<TStoredValue> common = {
        {"AutoConnect", true, "True"},
        {"BinDirectory", QString("/opt/fb/bin"), "/opt/fb/bin"},
        {"ConnectWithDatabase", true, "True"},
        {"LoginPrompt", false, "False"},
        {"LibraryWarnings", false, "False"},
        {"DBName", QString("/data/employee.fdb"), "/data/employee.fdb"},
        {"Login", QString("SYSDBA"), "SYSDBA"},
        {"StorePasswords", true, "True"},
        {"LibraryName", QString("/opt/fb/lib/libfbclient.so"), "/opt/fb/lib/libfbclient.so"},
        {"Role", QString("RDB$ADMIN"), "RDB$ADMIN"},
        {"AuthType", int(atMixed), "atMixed"},
        {"ClientString", QString("LI-V3.0.12 Firebird 3.0"), "LI-V3.0.12 Firebird 3.0"},
        {"ServerString", QString("LI-V3.0.12 Firebird 3.0"), "LI-V3.0.12 Firebird 3.0"},
        {"IsSecurityAllowed", true, "True"},
        {"IsServiceAllowed", true, "True"},
        {"IsTCPAllowed", true, "True"},
        {"Comment", QString("Build server \u00e9"), "Build server \xc3\xa9"},
    };
    std::vector<THostCase> cases = {
        {"direct",
         {{"Name", QByteArray("db.example"), "db.example"},
          {"NameSpace", QByteArray("3050"), "3050"},
          {"ConnectionType", int(dbctDirect), "dbctDirect"},
          {"Protocol", int(TCP), "TCP"}}},
        {"SSH tunnel",
         {{"Name", QByteArray("inner.example"), "inner.example"},
          {"NameSpace", QByteArray("3055"), "3055"},
          {"ConnectionType", int(dbctSSH), "dbctSSH"},
          {"Protocol", int(TCP), "TCP"},
          {"SSHLogin", QString("tunnel"), "tunnel"},
          {"SSHLoginPrompt", true, "True"},
          {"SSHPort", 2222, {}, true},
          {"SSHHost", QString("gate.example"), "gate.example"},
          {"SSHKeyFile", QString("/home/u/.ssh/id_rsa"), "/home/u/.ssh/id_rsa"},
          {"SSHUseKeyFile", true, "True"}}},
        {"Embedded",
         {{"Name", QByteArray("embedded"), "embedded"},
          {"NameSpace", QByteArray("0"), "0"},
          {"ConnectionType", int(dbctDirect), "dbctDirect"},
          {"Protocol", int(Embedded), "Embedded"},
          {"Root", QString("/opt/fb-embedded \u00fc"), "/opt/fb-embedded \xc3\xbc"}}},
    };
    // The shared rows go after a kind's own, so Apply sets name, connection type and protocol
    // first. The direct case ends up with 4 + 17 = 21 rows.
    for (THostCase& c : cases)
        c.Values.insert(c.Values.end(), common.begin(), common.end());
    return cases;
}

} // namespace

TEST_F(RegistrationStore, EveryDatabaseSettingSurvivesSaveAndReload)
{
    const std::vector<TStoredValue> values = DatabaseValues();
    {
        auto r = Make();
        TIFDatabase* db = r->AddIFDatabase();
        Apply(db, values);
        // The values just applied turn StorePasswords on, which lets these four passwords survive
        // the save. They have no table rows because their clear text must not be found in the
        // store.
        db->SetPassword("db-secret");
        db->SetSSHPassword("ssh-secret");
        db->VCPassword = "vc-secret";
        db->SetEncryptionPassword("enc-secret");
        // To-do items and editor options are objects of their own that the property table doesn't
        // reach. They are saved in subkeys of the database's key, which are opened separately
        // below.
        TToDoItem* todo = db->GetToDoItems()->Add();
        todo->Priority = 3;
        todo->ObjectName = "ORDERS";
        todo->Action = "Add an index";
        todo->UserName = "ann";
        todo->Category = "speed";
        db->VCSqlEditorOptions()->CollectScript = vcscOnlyDBChangeSql;
        db->VCSqlEditorOptions()->CommentBeforeExec = true;
        ASSERT_TRUE(r->Save());
    }

    TRegistry reg;
    // ExpectStoredForms reads by value name alone, so the right key has to be open before it is
    // called. The only database added is Item0.
    ASSERT_TRUE(reg.OpenKey(RepositoryKey + "\\Databases\\Item0", false));
    // A new database supplies the defaults, so the test keeps no second list of them.
    const std::unique_ptr<TIFDatabase> defaults(CreateMetaObject<TIFDatabase>(nullptr));
    ExpectStoredForms(reg, values, defaults.get());
    ASSERT_TRUE(reg.OpenKey(RepositoryKey + "\\Databases\\Item0\\ToDoItems\\Item0", false));
    EXPECT_EQ(reg.ReadWideString("Action"), QString("Add an index"));
    ASSERT_TRUE(reg.OpenKey(RepositoryKey + "\\Databases\\Item0\\VCSqlEditorOptions", false));
    EXPECT_EQ(reg.ReadString("CollectScript"), QByteArray("vcscOnlyDBChangeSql"));
    // The walk starts at the repository's own key, so a password in the clear is noticed in
    // whichever subkey or value name it turns up.
    for (const QByteArray secret : {"db-secret", "ssh-secret", "vc-secret", "enc-secret"})
        ExpectNowhere(reg, RepositoryKey, secret);

    // A second repository object reads what the first one wrote.
    auto r = Make();
    ASSERT_TRUE(r->Load());
    ASSERT_EQ(r->GetDatabases()->Count(), 1);
    TIFDatabase* db = r->GetDatabases()->GetItem(0);
    ExpectValues(db, values);
    // These lines were never set by the test: they have to follow from the loaded DataTransact
    // value, tpSnapshot.
    EXPECT_EQ(db->DataTransactProps(), GetTransactionParamLines(tpSnapshot));
    // The passwords come back whole although the walk above found none of them as text, so the
    // load has to undo the form they were stored in.
    EXPECT_EQ(db->GetPassword(), QByteArray("db-secret"));
    EXPECT_EQ(db->GetSSHPassword(), QString("ssh-secret"));
    EXPECT_EQ(db->VCPassword, QByteArray("vc-secret"));
    EXPECT_EQ(db->EncryptionPassword(), QByteArray("enc-secret"));
    ASSERT_EQ(db->GetToDoItems()->Count(), 1);
    TToDoItem* todo = db->GetToDoItems()->GetItem(0);
    EXPECT_EQ(todo->Priority, 3);
    EXPECT_EQ(todo->ObjectName, QString("ORDERS"));
    EXPECT_EQ(todo->Action, QString("Add an index"));
    EXPECT_EQ(todo->UserName, QString("ann"));
    EXPECT_EQ(todo->Category, QString("speed"));
    EXPECT_EQ(db->VCSqlEditorOptions()->CollectScript, vcscOnlyDBChangeSql);
    EXPECT_TRUE(db->VCSqlEditorOptions()->CommentBeforeExec);
}

TEST_F(RegistrationStore, EveryHostSettingSurvivesSaveAndReloadForEachKind)
{
    const std::vector<THostCase> cases = HostCases();
    {
        auto r = Make();
        for (const THostCase& c : cases) {
            TIFHost* host = r->AddHost();
            Apply(host, c.Values);
            // StorePasswords is among the shared values, so both passwords are expected back after
            // the load.
            host->SetPassword(QStringLiteral("host-secret"));
            host->SetSSHPassword(QStringLiteral("tunnel-secret"));
        }
        ASSERT_TRUE(r->Save());
    }

    TRegistry reg;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Kind);
        // Hosts are numbered from Item0 in the order they were added, so i selects the same host
        // in the table and in the store.
        ASSERT_TRUE(reg.OpenKey(RepositoryKey + "\\Hosts\\Item" + QString::number(i), false));
        // No defaults are passed, so a host's value must be present even where it equals that of a
        // new host, as Protocol TCP does.
        ExpectStoredForms(reg, cases[i].Values);
    }
    for (const QByteArray secret : {"host-secret", "tunnel-secret"})
        ExpectNowhere(reg, RepositoryKey, secret);

    auto r = Make();
    ASSERT_TRUE(r->Load());
    TIFHosts* hosts = r->GetIFHosts();
    // Asserted first because the loop and the fixed indexes below rely on all the hosts being
    // there.
    ASSERT_EQ(hosts->Count(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Kind);
        TIFHost* host = hosts->GetItem(int32_t(i));
        ExpectValues(host, cases[i].Values);
        EXPECT_EQ(host->GetPassword(), QString("host-secret"));
        EXPECT_EQ(host->GetSSHPassword(), QString("tunnel-secret"));
    }
    TIFHost* tunnelled = hosts->GetItem(1);
    EXPECT_TRUE(tunnelled->IsSSHConnection());
    // The lookup takes the connection type as well as name and port. For a tunnelled host those
    // are the inner server's, inner.example and 3055, not the gateway's gate.example and 2222.
    EXPECT_EQ(hosts->FindHost("inner.example", "3055", dbctSSH), tunnelled);
    EXPECT_EQ(hosts->GetItem(2)->GetProtocol(), Embedded);
}

TEST_F(RegistrationStore, PasswordsStayOutOfTheStoreUnlessStoringIsChosen)
{
    {
        auto r = Make();
        TIFDatabase* db = r->AddIFDatabase();
        // StorePasswords isn't touched on the database or the host, so it is the default that has
        // to keep the passwords out.
        db->SetAlias("NoPasswords");
        db->SetPassword("db-secret");
        db->SetSSHPassword("ssh-secret");
        db->VCPassword = "vc-secret";
        db->SetEncryptionPassword("enc-secret");
        TIFHost* host = r->AddHost();
        host->SetName("db.example");
        host->SetPort("3050");
        host->SetServerString("LI-V3.0.12 Firebird 3.0");
        host->SetClientString("LI-V3.0.12 Firebird 3.0");
        host->SetPassword("host-secret");
        host->SetSSHPassword("tunnel-secret");
        ASSERT_TRUE(r->Save());
    }
    TRegistry reg;
    for (const char* key : {"\\Databases\\Item0", "\\Hosts\\Item0"}) {
        ASSERT_TRUE(reg.OpenKey(RepositoryKey + key, false));
        // Plain and encrypted names are both looked for: without the choice to store, not even an
        // encrypted password may be written.
        for (const char* name : {"Password", "SSHPassword", "EncryptedPassword",
                                 "EncryptedSSHPassword", "VCEncryptedPassword",
                                 "EncryptionEncryptedPassword"})
            EXPECT_FALSE(reg.ValueExists(name)) << key << " " << name;
    }
    auto r = Make();
    ASSERT_TRUE(r->Load());
    // Loading has to accept the absent values and give empty passwords.
    EXPECT_TRUE(r->GetDatabases()->GetItem(0)->GetPassword().isEmpty());
    EXPECT_TRUE(r->GetDatabases()->GetItem(0)->EncryptionPassword().isEmpty());
    EXPECT_TRUE(r->GetIFHosts()->GetItem(0)->GetPassword().isEmpty());
}

// Stores written before value names hold enumerations and option sets as numbers;
// both forms read back the same settings, and a save writes the named forms.
TEST_F(RegistrationStore, NumberedAndNamedEncodingsReadBackAlike)
{
    // Three definition options and two system options are chosen; the rest stay off, so the store
    // can be checked for both 1 and 0.
    const TObjectDefinitionOptions definition = odoShowPrivileges | odoSkipTriggers | odoCreateOrAlter;
    const TSystemObjectOptions system = sooTables | sooRoles;
    // Property, its named form, and the number an older store holds.
    struct TEncoded {
        const char* Key;
        const char* Name;
        const char* Stored;
        int32_t Number;
    };
    // The number comes from the enumeration itself, so the rows follow if its values are
    // renumbered. Key is appended to RepositoryKey, and Item0 and Item1 match the order in which
    // the hosts are added below.
    const std::vector<TEncoded> enums = {
        {"\\Databases\\Item0", "Protocol", "Local", int(Local)},
        {"\\Databases\\Item0", "DataTransact", "tpReadWriteStability", int(tpReadWriteStability)},
        {"\\Databases\\Item0", "MetaTransact", "tpReadOnlyStability", int(tpReadOnlyStability)},
        {"\\Hosts\\Item0", "Protocol", "Embedded", int(Embedded)},
        {"\\Hosts\\Item0", "AuthType", "atWin32", int(atWin32)},
        {"\\Hosts\\Item1", "Protocol", "NamedPipe", int(NamedPipe)},
        {"\\Hosts\\Item1", "AuthType", "atMixed", int(atMixed)},
    };
    {
        auto r = Make();
        TIFDatabase* db = r->AddIFDatabase();
        db->SetAlias("Encodings");
        db->SetProtocol(Local);
        db->SetDataTransact(tpReadWriteStability);
        db->SetMetaTransact(tpReadOnlyStability);
        db->SetDefinitionOptions(definition);
        db->SetSystemObjectOptions(system);
        TIFHost* embedded = r->AddHost();
        embedded->SetName("embedded");
        embedded->SetProtocol(Embedded);
        embedded->SetAuthType(atWin32);
        TIFHost* pipe = r->AddHost();
        pipe->SetName("pipe.example");
        pipe->SetProtocol(NamedPipe);
        pipe->SetAuthType(atMixed);
        for (TIFHost* host : {embedded, pipe}) {
            host->SetServerString("LI-V3.0.12 Firebird 3.0");
            host->SetClientString("LI-V3.0.12 Firebird 3.0");
        }
        ASSERT_TRUE(r->Save());
    }
    // Builds a new repository on each run, so the settings compared come from the store as it
    // stands then and not from an earlier load. A failed ASSERT leaves only the lambda.
    const auto expectLoaded = [&] {
        auto r = Make();
        ASSERT_TRUE(r->Load());
        ASSERT_EQ(r->GetDatabases()->Count(), 1);
        TIFDatabase* db = r->GetDatabases()->GetItem(0);
        EXPECT_EQ(db->GetProtocol(), Local);
        EXPECT_EQ(db->DataTransact(), tpReadWriteStability);
        EXPECT_EQ(db->MetaTransact(), tpReadOnlyStability);
        // The transaction lines must follow from DataTransact whether it was stored as a name or
        // as a number.
        EXPECT_EQ(db->DataTransactProps(), GetTransactionParamLines(tpReadWriteStability));
        EXPECT_EQ(db->DefinitionOptions(), definition);
        EXPECT_EQ(db->SystemObjectOptions(), system);
        ASSERT_EQ(r->GetIFHosts()->Count(), 2);
        TIFHost* embedded = r->GetIFHosts()->GetItem(0);
        EXPECT_EQ(embedded->GetProtocol(), Embedded);
        EXPECT_TRUE(embedded->IsEmbedded());
        EXPECT_EQ(embedded->GetAuthType(), atWin32);
        EXPECT_EQ(r->GetIFHosts()->GetItem(1)->GetProtocol(), NamedPipe);
        EXPECT_EQ(r->GetIFHosts()->GetItem(1)->GetAuthType(), atMixed);
    };
    // Looks at the store itself, since a correct load can't tell which of the two forms was read.
    const auto expectNamed = [&] {
        TRegistry reg;
        for (const TEncoded& e : enums) {
            SCOPED_TRACE(std::string(e.Key) + " " + e.Name);
            ASSERT_TRUE(reg.OpenKey(RepositoryKey + e.Key, false));
            ASSERT_EQ(reg.GetRegType(e.Name), uint32_t(REG_SZ));
            EXPECT_EQ(reg.ReadString(e.Name), QByteArray(e.Stored));
        }
        // One value per option, 1 for the chosen ones; no number left beside them.
        const QString item = RepositoryKey + "\\Databases\\Item0";
        ASSERT_TRUE(reg.OpenKey(item, false));
        // The named options live in a subkey with the same name as the old numeric value. On the
        // second run these two checks show that saving removed the numbers written by hand.
        EXPECT_FALSE(reg.ValueExists("DefinitionOptions"));
        EXPECT_FALSE(reg.ValueExists("SystemObjectOptions"));
        ASSERT_TRUE(reg.OpenKey(item + "\\DefinitionOptions", false));
        // Three options are chosen, yet there are 29 values, because an option that is off is
        // written as 0. Adding an option to the set changes this number.
        EXPECT_EQ(reg.GetValueNames().size(), 29);
        EXPECT_EQ(reg.ReadInteger("odoShowPrivileges"), 1);
        EXPECT_EQ(reg.ReadInteger("odoCreateOrAlter"), 1);
        EXPECT_EQ(reg.ReadInteger("odoRefreshGrants"), 0);
        ASSERT_TRUE(reg.OpenKey(item + "\\SystemObjectOptions", false));
        // Likewise 8 values for the two chosen system options.
        EXPECT_EQ(reg.GetValueNames().size(), 8);
        EXPECT_EQ(reg.ReadInteger("sooTables"), 1);
        EXPECT_EQ(reg.ReadInteger("sooDomains"), 0);
    };
    {
        SCOPED_TRACE("named");
        // Run before anything is rewritten, so a failure in the later block can be put down to the
        // numeric form.
        expectNamed();
        expectLoaded();
    }
    {
        // Rewritten as an older program stored them.
        TRegistry reg;
        for (const TEncoded& e : enums) {
            ASSERT_TRUE(reg.OpenKey(RepositoryKey + e.Key, false));
            // Overwrites the name in place, so the load finds only the number.
            reg.WriteInteger(e.Name, e.Number);
        }
        // The loop above ended on the second host's key, while the deletes and writes below name
        // things relative to the database's key.
        ASSERT_TRUE(reg.OpenKey(RepositoryKey + "\\Databases\\Item0", false));
        // The named subkeys have to go, or the load could take the options from them and the
        // numbers would prove nothing.
        ASSERT_TRUE(reg.DeleteKey("DefinitionOptions"));
        ASSERT_TRUE(reg.DeleteKey("SystemObjectOptions"));
        // The option set is turned into its bit mask first and then into the signed type that
        // WriteInteger is given.
        reg.WriteInteger("DefinitionOptions", int32_t(uint32_t(definition)));
        reg.WriteInteger("SystemObjectOptions", int32_t(uint32_t(system)));
    }
    {
        SCOPED_TRACE("numbered");
        expectLoaded();
        auto r = Make();
        // Loading and saving with no setter called in between: the named forms expected next can
        // only have come from the numbers.
        ASSERT_TRUE(r->Load());
        ASSERT_TRUE(r->Save());
        // Adds to the trace set above; both stay in force to the end of the block.
        SCOPED_TRACE("numbered, saved again");
        expectNamed();
        expectLoaded();
    }
}

// A number no value of the enumeration carries leaves the setting as it was.
TEST_F(RegistrationStore, UnknownStoredNumberKeepsTheDefault)
{
    {
        auto r = Make();
        TIFHost* host = r->AddHost();
        host->SetName("db.example");
        host->SetServerString("LI-V3.0.12 Firebird 3.0");
        host->SetClientString("LI-V3.0.12 Firebird 3.0");
        ASSERT_TRUE(r->Save());
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(RepositoryKey + "\\Hosts\\Item0", false));
        // One number above the enumeration's values and one below zero, each replacing what the
        // save wrote.
        reg.WriteInteger("Protocol", 9);
        reg.WriteInteger("AuthType", -1);
    }
    auto r = Make();
    ASSERT_TRUE(r->Load());
    // Neither setting was ever set on the host, so TCP and atNormal are what a new host has. The
    // load still succeeds in spite of the unknown numbers.
    EXPECT_EQ(r->GetIFHosts()->GetItem(0)->GetProtocol(), TCP);
    EXPECT_EQ(r->GetIFHosts()->GetItem(0)->GetAuthType(), atNormal);
}
