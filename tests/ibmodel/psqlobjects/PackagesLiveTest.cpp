// Packages with header and body: read, written, run in a fresh database, read and
// written again; altered and dropped on the live server; members listed.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Order matters: the body and the comment need the PK header first. F_HIDDEN is in the body only,
// which makes it private, HEAD_ONLY never gets a body, and P_PLAIN is a standalone procedure to
// tell apart from the packaged ones.
const char* const Package[] = {
    "create package PK as\n"
    "begin\n"
    "  procedure P_ONE (A integer) returns (R integer);\n"
    "  function F_ONE (X integer) returns integer;\n"
    "end",
    "create package body PK as\n"
    "begin\n"
    "  function F_HIDDEN returns integer as begin return 2; end\n"
    "  procedure P_ONE (A integer) returns (R integer) as begin R = A + F_HIDDEN(); suspend; end\n"
    "  function F_ONE (X integer) returns integer as begin return X * 2; end\n"
    "end",
    "create package HEAD_ONLY as\nbegin\n  procedure P_LATER;\nend",
    "comment on package PK is 'two members'",
    "create procedure P_PLAIN as begin exit; end",
};

// Holds one connected database model and its package list. The list is built on a raw pointer to
// db, so it has to go first.
struct Model {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFPackages> packages;

    // A failed ASSERT leaves only this function, with packages still null. Callers therefore check
    // HasFatalFailure before they touch the list.
    void Open(const QString& path)
    {
        const FbTestEnv& env = FbTestEnv::get();
        db->SetAlias("Packages");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        // Descriptions must be switched on for the COMMENT ON statement to be part of the
        // definition text.
        db->SetDefinitionOptions(db->DefinitionOptions() | odoShowDescriptions);
        packages = std::make_unique<TIFPackages>(db.get());
        packages->Refresh();
    }
    ~Model()
    {
        // Released before Disconnect, so the list never outlives the connection it was read
        // through.
        packages.reset();
        if (db->GetConnected())
            db->Disconnect();
    }
    QStringList Scripts()
    {
        QStringList texts;
        for (int32_t i = 0; i < packages->Count(); ++i) {
            QString text;
            // GetDefinitionText also fills the compile sequence, which the test runs afterwards.
            // Clearing it first keeps statements from an earlier call out.
            packages->GetItem(i)->GetCompileSequence()->Clear();
            packages->GetItem(i)->GetDefinitionText(text);
            texts.append(text);
        }
        return texts;
    }
};

// Runs the statements one by one on a plain connection and stops at the first failure. The closing
// semicolon belongs to scripts and is cut off, as the server is handed single statements.
void RunSequence(IscTestDb& server, TIFCompileSequence* sequence)
{
    for (int64_t i = 0; i < sequence->Count(); ++i) {
        QString sql = sequence->GetStatement(i)->GetSQLText().trimmed();
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        ASSERT_TRUE(server.exec(sql)) << sql.toStdString() << "\n" << server.error().toStdString();
    }
}

struct PackagesLive : ::testing::Test {
    IscTestDb first, second;
    QString firstPath, secondPath;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        firstPath = env.newDatabasePath("pkg1");
        secondPath = env.newDatabasePath("pkg2");
        ASSERT_TRUE(first.create(env.remote(firstPath))) << first.error().toStdString();
        ASSERT_TRUE(second.create(env.remote(secondPath))) << second.error().toStdString();
        for (const char* sql : Package)
            ASSERT_TRUE(first.exec(sql)) << sql << "\n" << first.error().toStdString();
    }
    // Runs even when SetUp stopped early, so each database is dropped only if it has a handle.
    void TearDown() override
    {
        if (first.handle())
            first.drop();
        if (second.handle())
            second.drop();
    }
    QString One(IscTestDb& server, const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(server.query(sql, &rows)) << server.error().toStdString();
        // Anything other than exactly one row gives an empty string, which then fails the caller's
        // comparison.
        return rows.size() == 1 ? rows[0][0] : QString();
    }
};

} // namespace

TEST_F(PackagesLive, ReadWriteRunReadWriteGivesEqualTexts)
{
    // As a local of the test body, the model is destroyed and disconnected before TearDown drops
    // the database it uses.
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    // The list is in name order, so index 0 is HEAD_ONLY and index 1 is PK in the texts below.
    ASSERT_EQ(m.packages->Count(), 2);
    TIFPackage* pk = m.packages->FindByName("PK");
    ASSERT_TRUE(pk);
    EXPECT_TRUE(pk->GetValid());
    EXPECT_EQ(pk->GetCommentText(), "two members");
    EXPECT_FALSE(pk->IsModified());
    const QStringList texts = m.Scripts();
    EXPECT_TRUE(texts[1].startsWith("SET TERM ^ ;\r\n\r\nCREATE PACKAGE PK AS\r\n")) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains("SET TERM ; ^\r\n\r\nSET TERM ^ ;\r\n\r\nCREATE PACKAGE BODY PK AS\r\n"));
    EXPECT_TRUE(texts[1].endsWith("COMMENT ON PACKAGE PK IS 'two members';"));
    // A package without a body is created without one.
    EXPECT_FALSE(texts[0].contains("PACKAGE BODY")) << texts[0].toStdString();
    for (int32_t i = 0; i < m.packages->Count(); ++i) {
        TIFPackage* p = m.packages->GetItem(i);
        // The sequences left behind by Scripts are what gets run, so header creation has to come
        // first in each.
        ASSERT_EQ(p->GetCompileSequence()->GetStatement(0)->GetKind(),
                  TIFPackage::sCreatingPackageHeader);
        RunSequence(second, p->GetCompileSequence());
        // The comment has a sequence of its own; without this run the second reading would lack
        // its COMMENT ON line.
        RunSequence(second, p->GetDescriptionSequence());
        if (HasFatalFailure())
            return;
    }
    // 3 plus the 2 returned by F_HIDDEN gives 5, so the private function reached the second
    // database as well.
    EXPECT_EQ(One(second, "select R from PK.P_ONE(3)"), "5");
    Model again;
    again.Open(secondPath);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(again.Scripts(), texts);

    // Members for code completion, public and private.
    QStringList names;
    // Each call replaces the contents of names. False asks for members declared in the header,
    // true for those found only in the body.
    pk->GetMemberNames(ifobProcedure, names, false);
    EXPECT_EQ(names, QStringList({"P_ONE"}));
    pk->GetMemberNames(ifobFunction, names, false);
    EXPECT_EQ(names, QStringList({"F_ONE"}));
    pk->GetMemberNames(ifobFunction, names, true);
    EXPECT_EQ(names, QStringList({"F_HIDDEN"}));

    // Routines of packages are not listed among the database's own.
    TIFProcedures procedures(m.db.get());
    // P_ONE and P_LATER would show up here if the query did not leave out package members.
    procedures.Refresh();
    ASSERT_EQ(procedures.Count(), 1);
    EXPECT_EQ(procedures.GetItem(0)->GetName(), "P_PLAIN");
    TIFFunctions functions(m.db.get());
    functions.Refresh();
    EXPECT_EQ(functions.Count(), 0);
}

TEST_F(PackagesLive, BodyChangeRewritesHeaderAndBodyAndDropRuns)
{
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFPackage* pk = m.packages->FindByName("PK");
    ASSERT_TRUE(pk);
    // Copied before the edit, to check that the unchanged header is written again along with the
    // body.
    const QString header = pk->GetHeader();
    QString body = pk->GetBody();
    body.replace("return X * 2;", "return X * 3;");
    // The extra line breaks are trimmed in the written statements but kept in the object, which
    // the checks below tell apart.
    pk->SetBody("\r\n" + body + "\r\n");
    EXPECT_TRUE(pk->ModifyList().HasKind(mkAltered));
    QString text;
    pk->GetChangesText(text);
    EXPECT_TRUE(text.contains("ALTER PACKAGE PK AS\r\n" + header.trimmed() + "^")) << text.toStdString();
    EXPECT_TRUE(text.contains("RECREATE PACKAGE BODY PK AS\r\n" + body.trimmed() + "^"));
    // Changing just the body yields two statements, and the header has to come before the body
    // that implements it.
    ASSERT_EQ(pk->GetCompileSequence()->Count(), 2);
    EXPECT_EQ(pk->GetCompileSequence()->GetStatement(0)->GetKind(), TIFPackage::sAlteringPackageHeader);
    EXPECT_EQ(pk->GetCompileSequence()->GetStatement(1)->GetKind(), TIFPackage::sRecreatingPackageBody);
    RunSequence(first, pk->GetCompileSequence());
    if (HasFatalFailure())
        return;
    // 2 * 3 gives 6, where the old body would have returned 4.
    EXPECT_EQ(One(first, "select PK.F_ONE(2) from rdb$database"), "6");
    // The object keeps its texts as given.
    EXPECT_TRUE(pk->GetBody().startsWith("\r\n"));
    // After this the current texts count as the starting point. GetChangesText must also empty its
    // argument, which still holds the earlier script.
    pk->ClearModifications(false);
    pk->GetChangesText(text);
    EXPECT_TRUE(text.isEmpty());

    pk->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP PACKAGE PK;");
    // GetDropSQLFor only writes the statement, so it is run separately here, without the
    // semicolon.
    ASSERT_TRUE(first.exec("DROP PACKAGE PK")) << first.error().toStdString();
    m.packages->Refresh();
    EXPECT_FALSE(m.packages->FindByName("PK"));
}

// Needs no server: the queries are only built, and Refresh on 2.5 leaves the list empty without a
// connection.
TEST(Packages, NothingIsReadBeforeFirebird3)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, 2.5);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    TIFPackages packages(db.get());
    TRefreshRequest request;
    packages.GetRefreshQuery({}, {}, request);
    EXPECT_TRUE(request.SQL.isEmpty());
    packages.Refresh();
    EXPECT_EQ(packages.Count(), 0);
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsArgOfColumnSupported(true);
    // Giving a name adds the :P0 condition; the same request object is filled again after the
    // empty result above.
    packages.GetRefreshQuery("PK", {}, request);
    EXPECT_EQ(request.SQL.toStdString(),
              "select rdb$package_name, rdb$package_header_source, rdb$package_body_source, "
              "rdb$valid_body_flag, rdb$description, rdb$system_flag from RDB$PACKAGES where "
              "rdb$package_name = :P0 order by rdb$package_name");
    TIFPackage* p = packages.Add();
    p->SetName("PK");
    p->SetHeader("\r\nBEGIN\r\n  PROCEDURE A;\r\nEND\r\n");
    // With SET TERM disabled the statement ends in a semicolon instead of the caret, and the blank
    // lines around the header are trimmed.
    db->SetDefinitionOptions(db->DefinitionOptions() | odoDisableSetTerm | odoProcAlter);
    QString text;
    p->GetCreateSQL(text);
    // The creation form does not change under odoProcAlter.
    EXPECT_EQ(text.toStdString(), "CREATE PACKAGE PK AS\r\nBEGIN\r\n  PROCEDURE A;\r\nEND;");
    p->SetComment("it's");
    EXPECT_EQ(p->GetDescriptionSQL(false), "COMMENT ON PACKAGE PK IS 'it''s';");
    // Naming a newly added package does not count as a rename.
    EXPECT_FALSE(p->IsRenamed());
}
