/*
 * Checks the SQL an index object writes for its creation, change, drop and comment, without a
 * server. An offline database supplies the capabilities that steer the text. Values set while
 * mstRefreshing is on count as loaded state; setters called outside it record changes, which
 * GetAlterSQL turns into statements and ClearModifications forgets.
 */
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

struct IFIndexText : ::testing::Test {
    // Declared before the index, so it is destroyed after the object that was handed its plain
    // pointer.
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFIndex index;

    void SetUp() override
    {
        db->SetOffline(true);
        db->SetServerIdentity(2, 3.0);
        db->SetIsParamCollationSupported(true);
        index.SetStandaloneDatabase(db.get());
        index.SetStandaloneOwnerName("T1");
        index.SetStateFlag(mstRefreshing, true);
        index.SetName("IX_A");
        index.SetFieldList({"A", "b c"});
        index.SetStateFlag(mstRefreshing, false);
        index.ClearModifications(false);
    }
};

} // namespace

TEST_F(IFIndexText, Definitions)
{
    EXPECT_EQ(index.GetCreateSQL(), QString("CREATE INDEX IX_A ON T1(A,\"b c\");"));
    index.SetStateFlag(mstRefreshing, true);
    index.SetUnique(true);
    index.SetDesc(true);
    index.SetInactive(true);
    index.SetStateFlag(mstRefreshing, false);
    EXPECT_EQ(index.GetCreateSQL(),
              QString("CREATE UNIQUE DESC INDEX IX_A ON T1(A,\"b c\");\r\nALTER INDEX IX_A "
                      "INACTIVE;"));
    EXPECT_EQ(index.GetExtraSequence()->Count(), 2);
    // An expression replaces the column list: the fields become empty and COMPUTED BY stands where
    // (A,"b c") was.
    index.SetExpressionValue("UPPER(A)");
    EXPECT_TRUE(index.FieldList().isEmpty());
    EXPECT_TRUE(index.GetCreateSQL().startsWith(
        "CREATE UNIQUE DESC INDEX IX_A ON T1 COMPUTED BY (UPPER(A));"));
    EXPECT_EQ(index.GetDropSQL(), QString("DROP INDEX IX_A;"));
    EXPECT_FALSE(index.GetSystem());
    index.SetName("RDB$PRIMARY1");
    EXPECT_TRUE(index.GetSystem());
}

TEST_F(IFIndexText, Alterations)
{
    // Switching on, off and on again yields one statement for the final state, not three.
    index.SetInactive(true);
    index.SetInactive(false);
    index.SetInactive(true);
    EXPECT_EQ(index.GetAlterSQL(), QString("ALTER INDEX IX_A INACTIVE;"));
    index.ClearModifications(false);
    index.GetCompileSequence()->Clear();

    // New columns mean drop and create; INACTIVE follows because clearing the modifications left
    // the flag itself set.
    index.SetFieldList({"A"});
    EXPECT_EQ(index.GetAlterSQL(),
              QString("DROP INDEX IX_A;\r\nCREATE INDEX IX_A ON T1(A);\r\nALTER INDEX IX_A "
                      "INACTIVE;"));
    EXPECT_EQ(index.GetCompileSequence()->Count(), 3);
    index.ClearModifications(false);

    TIFIndices indices(nullptr);
    TIFIndex* other = indices.Add();
    other->SetStandaloneDatabase(db.get());
    other->SetName("IX_B");
    other->ClearModifications(false);
    indices.RecomputeStatistics();
    EXPECT_EQ(other->GetAlterSQL(), QString("SET STATISTICS INDEX IX_B;"));

    index.SetComment("x'y");
    EXPECT_EQ(index.GetCommentStatement(false), QString("COMMENT ON INDEX IX_A IS 'x''y';"));
    db->SetIsParamCollationSupported(false);
    // With the capability off, the comment becomes an UPDATE of the system table, and the argument
    // true puts :VALUE in place of the quoted literal.
    EXPECT_EQ(index.GetCommentStatement(true),
              QString("UPDATE RDB$INDICES SET\r\nRDB$DESCRIPTION = :VALUE\r\nWHERE "
                      "(RDB$RELATION_NAME = 'T1')\r\nAND (RDB$INDEX_NAME = 'IX_A');"));
}
