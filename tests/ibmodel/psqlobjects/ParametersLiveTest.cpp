// Parameters read from the server's system tables: every kind of type, TYPE OF,
// TYPE OF COLUMN, defaults, NOT NULL, collations and comments; the declaration
// they give runs on the server and reads back the same.
#include "ibmodel/IBPsqlObjects.h"
#include "tests/ibmodel/psqlobjects/TestRoutine.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::TTestRoutine;
using harlock::test::TTestRoutines;

namespace {

// The order of the array matters twice. The domain and table come first because the procedure
// refers to them, and SetUp runs just entries 0 and 1 in the second database. Inside P, the
// parameters stand in the order A, C, D, E, G, B, F, H, J, and the tests address them by that
// index, so F is item 6 and J is item 8.
const char* const Fixture[] = {
    "create domain D_NAME varchar(20) default 'x'",
    "create table T (ID integer, FULL_NAME varchar(30) collate UNICODE_CI)",
    "create procedure P (\n"
    "  A integer,\n"
    "  C type of D_NAME,\n"
    "  D D_NAME,\n"
    "  E type of column T.FULL_NAME,\n"
    "  G blob sub_type text,\n"
    "  B varchar(10) character set win1251 collate pxw_cyrl = 'it''s',\n"
    "  F numeric(9,2) not null = 1.5,\n"
    "  H boolean default true,\n"
    "  J varchar(20) default 'C:\\new')\n"
    "returns (R1 bigint, R2 char(5), R3 type of column T.ID)\n"
    "as begin suspend; end",
    "comment on procedure parameter P.A is 'about A'",
};

// The database is declared before the routine list because the list is built on its pointer. The
// raw routine pointer belongs to the list and is null until Open has connected.
struct Model {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TTestRoutines> routines;
    TTestRoutine* routine = nullptr;

    // ASSERT_TRUE leaves only this function when the connection fails, and routine then stays
    // null. That is why a caller has to check HasFatalFailure() before it touches routine.
    void Open(const QString& path)
    {
        const FbTestEnv& env = FbTestEnv::get();
        db->SetAlias("Psql");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        routines = std::make_unique<TTestRoutines>(db.get());
        routine = routines->Add();
        routine->SetName("P");
        routine->ClearModifications(false);
        // Only the two parameter lists are loaded here, so a test that wants a complete procedure
        // has to supply the declarations and body itself.
        routine->Inputs()->Refresh();
        routine->Outputs()->Refresh();
    }
    ~Model()
    {
        // The list goes before the connection closes, since its items were made for this database
        // object.
        routines.reset();
        if (db->GetConnected())
            db->Disconnect();
    }
};

struct ParametersLive : ::testing::Test {
    IscTestDb first, second;
    QString firstPath, secondPath;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        firstPath = env.newDatabasePath("params1");
        secondPath = env.newDatabasePath("params2");
        ASSERT_TRUE(first.create(env.remote(firstPath))) << first.error().toStdString();
        ASSERT_TRUE(second.create(env.remote(secondPath))) << second.error().toStdString();
        // The path and the SQL are streamed into the message so that a failing entry can be told
        // from the others.
        for (const char* sql : Fixture)
            ASSERT_TRUE(first.exec(sql)) << sql << "\n" << first.error().toStdString();
        // The second database has what the procedure depends on, not the procedure.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(second.exec(Fixture[i])) << second.error().toStdString();
    }
    void TearDown() override
    {
        // Google Test calls TearDown even after a fatal failure in SetUp, so either database may
        // never have been created.
        if (first.handle())
            first.drop();
        if (second.handle())
            second.drop();
    }
};

QStringList Declarations(TIFParameters* list)
{
    QStringList out;
    for (int i = 0; i < list->Count(); ++i)
        out.append(list->ParameterDeclaration(i));
    return out;
}

} // namespace

TEST_F(ParametersLive, EveryKindIsReadAndWrittenAsDeclared)
{
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFParameters* in = m.routine->Inputs();
    TIFParameters* out = m.routine->Outputs();
    ASSERT_EQ(in->Count(), 9);
    ASSERT_EQ(out->Count(), 3);
    // The expected text is the model's own spelling, not the fixture's. For example, "sub_type
    // text" comes back as SUB_TYPE 1 and numeric(9,2) gains a space, while each default keeps the
    // "=" or "default" it was written with. C and D show no default although D_NAME has one,
    // because it belongs to the domain.
    const QStringList expectedIn = {
        "A INTEGER",
        "C TYPE OF D_NAME",
        "D D_NAME",
        "E TYPE OF COLUMN T.FULL_NAME",
        "G BLOB SUB_TYPE 1",
        "B VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL = 'it''s'",
        "F NUMERIC(9, 2) NOT NULL = 1.5",
        "H BOOLEAN default true",
        // The default source is SQL, not an escaped description: its backslash stays.
        "J VARCHAR(20) default 'C:\\new'",
    };
    // The lists are compared as one joined std::string, so a mismatch prints as readable text.
    EXPECT_EQ(Declarations(in).join("\n").toStdString(), expectedIn.join("\n").toStdString());
    EXPECT_EQ(Declarations(out).join("\n").toStdString(),
              QStringList({"R1 BIGINT", "R2 CHAR(5)", "R3 TYPE OF COLUMN T.ID"})
                  .join("\n")
                  .toStdString());
    EXPECT_EQ(in->GetItem(0)->GetCommentText(), "about A");
    EXPECT_EQ(in->GetItem(1)->GetInheritanceMode(), ifimDomainImitation);
    EXPECT_EQ(in->GetItem(2)->GetInheritanceMode(), ifimDirectDomain);
    EXPECT_EQ(in->GetItem(3)->GetInheritanceMode(), ifimColumnImitation);
    EXPECT_EQ(in->GetItem(3)->GetAncestor(), "T.FULL_NAME");
    // Positions count from zero and agree with the list index.
    EXPECT_EQ(in->GetItem(6)->GetPos(), 6);
    EXPECT_TRUE(in->GetItem(6)->GetNotNull());
    // The value comes without the SQL quotes that the declaration above keeps around it.
    EXPECT_EQ(in->GetItem(8)->GetDefaultValue(), "C:\\new");
    EXPECT_EQ(in->GetItem(4)->GetDataType()->DataType(), ibftBlob);
    EXPECT_EQ(in->GetItem(7)->GetDataType()->DataType(), ibftBoolean);
    // The form shown to the user names the ancestor and its type.
    EXPECT_EQ(in->GetItem(1)->GetTypeText(0).toStdString(), "D_NAME (VARCHAR(20))");
    EXPECT_EQ(in->GetItem(3)->GetTypeText(0).toStdString(), "T.FULL_NAME (VARCHAR(30))");
    // Loading from the server must not count as an edit, otherwise an untouched parameter would
    // look changed.
    for (int i = 0; i < in->Count(); ++i)
        EXPECT_FALSE(in->GetItem(i)->IsModified()) << i;

    // The header built from the lists creates the same procedure elsewhere.
    m.routine->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS"});
    m.routine->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  SUSPEND;", "END"});
    m.routine->RebuildHeader();
    QString ddl;
    m.routine->GetCreateSQL(ddl);
    // The first two fixture entries already exist there, so D_NAME and T.FULL_NAME resolve when
    // this statement compiles.
    ASSERT_TRUE(second.exec(ddl)) << ddl.toStdString() << "\n" << second.error().toStdString();
    // A parameter comment is no part of CREATE PROCEDURE and needs its own statement, which can
    // run only once the procedure exists.
    ASSERT_TRUE(second.exec(in->GetItem(0)->GetDescriptionSQL(false)));
    Model again;
    again.Open(secondPath);
    if (HasFatalFailure())
        return;
    // Checking against the same literal list, not only against the first model, shows that nothing
    // was lost on the way through the server.
    EXPECT_EQ(Declarations(again.routine->Inputs()).join("\n").toStdString(),
              expectedIn.join("\n").toStdString());
    EXPECT_EQ(Declarations(again.routine->Outputs()), Declarations(out));
    QString ddl2;
    again.routine->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS"});
    again.routine->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  SUSPEND;", "END"});
    again.routine->RebuildHeader();
    again.routine->GetCreateSQL(ddl2);
    EXPECT_EQ(ddl2.toStdString(), ddl.toStdString());
}

TEST_F(ParametersLive, OneParameterReloadsAndNamesRefreshReadsNoTypes)
{
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFParameters* in = m.routine->Inputs();
    TIFParameter* b = in->FindByName("B");
    ASSERT_TRUE(b);
    // Reloading one item must fill in its type again without adding to or removing from the list,
    // hence the count check after it.
    b->Refresh();
    EXPECT_EQ(b->GetDataType()->DataType(), ibftVarchar);
    EXPECT_EQ(in->Count(), 9);
    // A names refresh over a filled list must not append the nine names a second time, and J has
    // to stay last.
    in->RefreshNames();
    EXPECT_EQ(in->Count(), 9);
    EXPECT_EQ(in->GetItem(8)->GetName(), "J");
}
