/*
 * Gives a test a connected scratch database: SetUp builds a nested database fixture from stem,
 * alias and schema and connects it, and TearDown undoes this in reverse order. Db, Exec and
 * Payload all go through that fixture, so they can be used only between the two.
 */
#pragma once

#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/sqlparse/script/QtPrint.h"

#include <memory>
#include <span>

namespace harlock::test {

// The server object over a scratch database with a schema, connected.
class LiveServersTest : public ServersTest {
protected:
    // The alias is the stem unless given.
    LiveServersTest(const char* stem, std::span<const char* const> schema,
                    const char* alias = nullptr)
        : FStem(stem), FAlias(alias ? alias : stem), FSchema(schema)
    {
    }
    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        Fixture = std::make_unique<TFixture>(FStem, FAlias, FSchema);
        Fixture->SetUp();
        // A fatal assertion in the nested SetUp only returns from that function, so it has to be
        // looked for here before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Fixture->db.Connect());
    }
    void TearDown() override
    {
        // SetUp can end before the fixture is made, which leaves the pointer null.
        if (Fixture)
            Fixture->TearDown();
        Fixture.reset();
        ServersTest::TearDown();
    }
    TIFDatabase& Db() { return Fixture->db; }
    void Exec(const QString& sql) { Fixture->Exec(sql); }
    std::unique_ptr<TExplorerObject> Payload(int32_t kind, const char* name,
                                             const char* parent = "", int32_t parentKind = -1)
    {
        return TExplorerObject::CreateForNode(&Db(), kind, QString::fromUtf8(name),
                                              QString::fromUtf8(parent), {}, {}, {}, parentKind);
    }

    struct TFixture : LiveDatabaseTest {
        TFixture(const char* stem, const char* alias, std::span<const char* const> schema)
            : LiveDatabaseTest(stem, alias, schema)
        {
        }
        // Pure virtual in the gtest base; the empty body makes the type concrete, so it can be
        // created by hand.
        void TestBody() override {}
    };
    std::unique_ptr<TFixture> Fixture;

private:
    const char* FStem;
    const char* FAlias;
    std::span<const char* const> FSchema;
};

} // namespace harlock::test
