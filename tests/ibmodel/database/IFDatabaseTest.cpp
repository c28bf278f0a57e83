/*
 * Checks the answers a TIFDatabase gives without a server: defaults, abilities that depend on kind
 * and version, limits for a slow database, transaction settings, and the matching of connections
 * and hosts. Tests share no state, as each makes its own objects, and the wider rules are written
 * as tables of cases run in a loop. The only Connect call here is expected to be refused because
 * of its settings.
 */
#include "ibmodel/IBMeta.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {
// A registered database made in both creation steps.
std::unique_ptr<harlock::TIFDatabase> NewDatabase()
{
    // The caller owns the result. The tests work through a reference to it, so the pointer has to
    // stay in scope as long as that reference is used.
    return std::unique_ptr<harlock::TIFDatabase>(
        harlock::CreateMetaObject<harlock::TIFDatabase>(nullptr));
}
} // namespace

TEST(IFDatabase, NewInstanceDefaults)
{
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    EXPECT_EQ(db.GetPort(), QString("gds_db"));
    EXPECT_EQ(db.GetSSHPort(), 0);
    EXPECT_FALSE(db.StorePasswords());
    EXPECT_EQ(db.SystemObjectOptions(), TSystemObjectOptions(sooRoles));
    EXPECT_TRUE(db.QuoteReserved());
    EXPECT_EQ(db.DataTransactProps(),
              (QStringList{"write", "nowait", "read_committed", "rec_version"}));
    EXPECT_FALSE(db.GetConnected());
    EXPECT_EQ(db.GetServerVersion(), 0.0);
    EXPECT_EQ(db.GetFieldTypeSize(ibftTimeStamp), 16);
    EXPECT_EQ(db.GetFieldTypeSize(ibftTime), 2);
    // Zero means that no fixed size is known: it is the answer for VARCHAR and also for 99, which
    // stands for a type number the table does not cover.
    EXPECT_EQ(db.GetFieldTypeSize(ibftVarchar), 0);
    EXPECT_EQ(db.GetFieldTypeSize(TIFFieldType(99)), 0);
}

TEST(IFDatabase, CapabilityTable)
{
    // Kind, version and flag count together. At 2.5 the parameter-of-column flag decides about
    // FB25, while 2.4 fails even with the flag, and InterBase 1.5 is no match for FB15.
    // Neighbouring rows sit on both sides of a limit, such as 8.0 and 8.1.
    struct {
        int kind;
        double version;
        bool paramColl, paramCol, argCol;
        const char* test;
        bool expected;
    } cases[] = {
        {skFirebird, 2.5, false, true, false, "FB25", true},
        {skFirebird, 2.5, false, false, false, "FB25", false},
        {skFirebird, 2.4, false, true, false, "FB25", false},
        {skFirebird, 2.1, true, false, false, "FB21", true},
        {skFirebird, 3.0, false, false, true, "FB3", true},
        {skFirebird, 3.0, false, false, false, "FB3", false},
        {skFirebird, 1.5, false, false, false, "FB15", true},
        {skInterBase, 1.5, false, false, false, "FB15", false},
        {skInterBase, 8.1, false, false, false, "IB81", true},
        {skInterBase, 8.0, false, false, false, "IB81", false},
        {skInterBase, 7.5, false, false, false, "IB75", true},
        {skInterBase, 6.0, false, false, false, "Dialects", true},
        {skInterBase, 5.6, false, false, false, "Dialects", false},
        {skYaffil, 1.0, false, false, false, "Dialects", true},
        {skInterBase, 5.6, false, false, false, "MaxPrec15", true},
        {skInterBase, 6.0, false, false, false, "MaxPrec15", false},
    };
    // A new database for each row keeps the flags of one case from reaching the next.
    for (auto& c : cases) {
        auto dbPtr = NewDatabase();
        TIFDatabase& db = *dbPtr;
        db.SetServerIdentity(c.kind, c.version);
        db.SetIsParamCollationSupported(c.paramColl);
        db.SetIsParamOfColumnSupported(c.paramCol);
        db.SetIsArgOfColumnSupported(c.argCol);
        const QString t = c.test;
        bool got = false;
        // The name in the row picks the query. A name without a branch leaves the result false, so
        // a new kind of row needs its own branch here.
        if (t == "FB25")
            got = db.IsFirebird25Capable();
        else if (t == "FB21")
            got = db.IsFirebird21Capable();
        else if (t == "FB3")
            got = db.IsFirebird3Capable();
        else if (t == "FB15")
            got = db.IsFirebird15OrLater();
        else if (t == "IB81")
            got = db.IsInterBase81OrLater();
        else if (t == "IB75")
            got = db.IsInterBase75OrLater();
        else if (t == "Dialects")
            got = db.SupportsDialects();
        else if (t == "MaxPrec15")
            got = db.GetMaxPrecision() == 15;
        EXPECT_EQ(got, c.expected) << c.test << " " << c.version;
    }
}

TEST(IFDatabase, VersionNumbersAndOfflineAnswers)
{
    EXPECT_DOUBLE_EQ(TIFDatabase::VersionFromNumbers(5, 6), 5.6);
    // Major number 3 is counted as 4, so 3 and 2 give 4.2, and a negative minor number adds
    // nothing: 7 and -1 give 7.0.
    EXPECT_DOUBLE_EQ(TIFDatabase::VersionFromNumbers(3, 2), 4.2);
    EXPECT_DOUBLE_EQ(TIFDatabase::VersionFromNumbers(7, -1), 7.0);
    auto projectPtr = NewDatabase();
    TIFDatabase& project = *projectPtr;
    // No server identity is set here; being offline with dialect 3 is enough for the three answers
    // below, while the plain database further down denies relation types.
    project.SetOffline(true);
    project.SetOfflineSQLDialect(3);
    EXPECT_TRUE(project.HasRelationTypes());
    EXPECT_TRUE(project.SupportsDialects());
    EXPECT_TRUE(project.IsDialect3());
    auto plainPtr = NewDatabase();
    TIFDatabase& plain = *plainPtr;
    EXPECT_FALSE(plain.HasRelationTypes());
    EXPECT_FALSE(plain.HasSystemObjectOption(8));
    EXPECT_TRUE(plain.HasSystemObjectOption(6)); // sooRoles
    plain.SetSystemObjectOption(1, true);
    EXPECT_TRUE(plain.HasSystemObjectOption(1));
    // The option is given by its position, not as a mask: 6 is sooRoles and 1 is sooTables.
    // Position 9 is ignored, so the set still holds just those two.
    plain.SetSystemObjectOption(9, true);
    EXPECT_EQ(plain.SystemObjectOptions(), TSystemObjectOptions(sooRoles | sooTables));
}

TEST(IFDatabase, SlowDatabaseLimits)
{
    // The quickest read decides: 41 ms counts as slow and 40 does not, so {40, 400} passes in
    // spite of its second value. Apart from that, 2000 relations are enough even with reads of 1
    // ms, and 1999 are not. No reads and no relations count as not slow.
    const struct {
        QList<uint32_t> readMs;
        int relations;
        bool slow;
    } cases[] = {
        // A loaded machine: some reads took long, the quickest did not (the small employee
        // database was asked about on its first connect).
        {{400, 3, 650, 2, 900, 1, 5, 2, 300}, 15, false},
        // A slow connection: every read waits for the server.
        {{120, 95, 150, 88, 101, 97, 93, 99, 90}, 15, true},
        {{41, 41}, 0, true},
        {{40, 400}, 0, false},
        {{1, 1}, 1999, false},
        {{1, 1}, 2000, true},
        {{}, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TIFDatabase::IsSlowSetup(c.readMs, c.relations), c.slow) << c.relations << " " << c.readMs.size();
}

TEST(IFDatabase, TransactKindsRebuildLines)
{
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    db.SetMetaTransact(tpSnapshot);
    EXPECT_EQ(db.MetaTransactProps(), (QStringList{"concurrency", "nowait"}));
    // The given line is not stored as it stands: reading the property back gives the full four
    // lines that a new database has.
    db.SetDataTransactProps({"read"});
    EXPECT_EQ(db.DataTransactProps(),
              (QStringList{"write", "nowait", "read_committed", "rec_version"}));
}

TEST(IFDatabase, SSHOverOtherProtocolRefused)
{
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    db.SetName(QString("/tmp/x.fdb").toUtf8());
    db.SetTunnelInUse(true);
    EXPECT_TRUE(db.IsSSHConnection());
    // The tunnel alone is accepted as an SSH connection; it is the local protocol on top of it
    // that makes Connect throw.
    db.SetProtocol(Local);
    EXPECT_THROW(db.Connect(), ESSHException);
    // The reason is also kept in the database, so code that looks after the exception can still
    // tell an SSH failure from another one.
    EXPECT_TRUE(db.ConnectionError().SSHFailure);
    db.SetTunnelInUse(false);
    EXPECT_FALSE(db.IsSSHConnection());
}

TEST(IFDatabase, PasswordNotInDefinitionByDefault)
{
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    EXPECT_EQ(db.DefinitionOptions(),
              TObjectDefinitionOptions(odoIncludeComputedBy | odoRefreshGrants));
    // Still guards the password option if the default set compared above is ever changed.
    EXPECT_FALSE(db.DefinitionOptions().testFlag(odoDBDefIncludePassword));
}

TEST(IFDatabase, SameConnectionParams)
{
    auto aPtr = NewDatabase(), bPtr = NewDatabase();
    TIFDatabase &a = *aPtr, &b = *bPtr;
    for (TIFDatabase* d : {&a, &b}) {
        d->SetName(QString("/db/x.fdb").toUtf8());
        d->SetLogin(QString("SYSDBA").toUtf8());
        d->SetPassword(QString("p").toUtf8());
        d->SetCharSet(QString("UTF8").toUtf8());
    }
    EXPECT_TRUE(SameConnectionParams(&a, &b));
    b.SetRole(QString("R").toUtf8());
    EXPECT_FALSE(SameConnectionParams(&a, &b));
    // The role goes back to empty so that the password is the only difference left for the next
    // comparison.
    b.SetRole(QString("").toUtf8());
    b.SetPassword(QString("q").toUtf8());
    EXPECT_FALSE(SameConnectionParams(&a, &b));
    EXPECT_FALSE(SameConnectionParams(&a, nullptr));
}

TEST(IFDatabase, HostsMatchAddressesByNamePortAndConnection)
{
    TMetaHosts hosts(nullptr);
    TMetaHost* a = hosts.Add();
    a->SetName("Srv");
    // The empty port stands for the default, so this host matches an address with "gds_db". Names
    // are compared without regard to case, which leaves the port to decide between the two hosts.
    a->SetPort("");
    TMetaHost* b = hosts.Add();
    b->SetName("srv");
    b->SetPort("3051");
    TServerAddress address{"SRV", "gds_db", dbctDirect};
    EXPECT_EQ(FindMatchingHost(&hosts, address), a);
    address.Port = "3051";
    EXPECT_EQ(FindMatchingHost(&hosts, address), b);
    // Name and port still fit the second host, so the missing match shows that the connection type
    // counts too.
    address.ConnectionType = dbctSSH;
    EXPECT_EQ(FindMatchingHost(&hosts, address), nullptr);
    EXPECT_EQ(FindMatchingHost(&hosts, TServerAddress{}), nullptr);
}

TEST(IFDatabase, DisconnectForgetsThePassPhraseUnlessComparing)
{
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    db.SetSSHKeyPassphrase("phrase");
    db.ForDBComparer = true;
    // Disconnect answers true even though this database was never connected, and it handles the
    // passphrase all the same.
    EXPECT_TRUE(db.Disconnect());
    EXPECT_EQ(db.GetSSHKeyPassphrase(), QString("phrase"));
    db.ForDBComparer = false;
    EXPECT_TRUE(db.Disconnect());
    EXPECT_TRUE(db.GetSSHKeyPassphrase().isEmpty());
}
