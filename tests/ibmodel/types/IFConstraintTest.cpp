/*
 * Checks the SQL that constraint objects write to create, alter, drop and comment on themselves,
 * and how a constraint list finds them. The fixture holds an offline Firebird 3.0 database and one
 * list; Make adds a constraint to the list, ties it to the database and to table T, and clears its
 * recorded changes. What a test sets after that counts as a modification, which is what
 * GetAlterSQL works from. Flags on the database then change the text written by the same object.
 */
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBMeta.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

struct IFConstraintText : ::testing::Test {
    // Declared before the list so that it is destroyed after it, because the constraints keep
    // pointing to this database.
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFConstraints constraints{nullptr};

    void SetUp() override
    {
        db->SetOffline(true);
        db->SetServerIdentity(2, 3.0);
    }
    // The cast is unchecked, so T has to be the class that belongs to type. ibctUnknown must not
    // be passed, since AddConstraint returns null for it.
    template <class T> T* Make(TIFConstraintType type, const char* name)
    {
        auto* item = static_cast<T*>(constraints.AddConstraint(type));
        item->SetStandaloneDatabase(db.get());
        item->SetStandaloneOwnerName("T");
        // The name is set in the refreshing state so that it counts as loaded from the server and
        // not as a change by the user.
        item->SetStateFlag(mstRefreshing, true);
        item->SetName(name);
        item->SetStateFlag(mstRefreshing, false);
        item->ClearModifications(false);
        return item;
    }
};

} // namespace

TEST_F(IFConstraintText, ServerNamesAreWrittenOnlyWhenRecreated)
{
    auto* pk = Make<TIFPrimary>(ibctPrimary, "INTEG_5");
    pk->SetKeyFields({"ID"});
    pk->SetIndexName("RDB$PRIMARY3");
    pk->ClearModifications(false);
    // INTEG_5 is a name made by the server and is left out on creation, so the next server can
    // choose its own.
    EXPECT_EQ(pk->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD PRIMARY KEY (ID) USING INDEX RDB$PRIMARY3;");
    // Changing the key after the modifications were cleared makes it an alteration. The constraint
    // is dropped and added again, and this time INTEG_5 is written so that it keeps its name.
    pk->SetKeyFields({"ID", "N"});
    EXPECT_EQ(pk->GetAlterSQL().toStdString(),
              "ALTER TABLE T DROP CONSTRAINT INTEG_5;\r\nALTER TABLE T ADD CONSTRAINT INTEG_5 "
              "PRIMARY KEY (ID,N) USING INDEX RDB$PRIMARY3;");
    // The drop and the add are two separate statements to run.
    EXPECT_EQ(pk->GetCompileSequence()->Count(), 2);

    auto* uq = Make<TIFUnique>(ibctUnique, "UQ");
    uq->SetKeyFields({"A"});
    // An index named like its constraint needs no USING clause.
    uq->SetIndexName("UQ");
    uq->ClearModifications(false);
    EXPECT_EQ(uq->GetCreateSQL().toStdString(), "ALTER TABLE T ADD CONSTRAINT UQ UNIQUE (A);");
    EXPECT_TRUE(uq->GetAlterSQL().isEmpty());
    // A descending index can't be left to the default, so the clause appears even though the index
    // name equals the constraint name.
    uq->SetDesc(true);
    EXPECT_EQ(uq->GetAlterSQL().toStdString(),
              "ALTER TABLE T DROP CONSTRAINT UQ;\r\nALTER TABLE T ADD CONSTRAINT UQ UNIQUE (A) "
              "USING DESC INDEX UQ;");
}

// Scripts for another database (the comparer's) leave server-made index names
// to the target server; a descending index keeps its clause, which needs a name.
TEST_F(IFConstraintText, ComparerScriptsNameNoServerMadeIndex)
{
    // made has the concrete class of its argument and is returned as such, so SetRefTableName and
    // SetDesc can be called on the result.
    auto key = [this](auto* made, const char* field, const char* index) {
        made->SetKeyFields({field});
        made->SetIndexName(index);
        return made;
    };
    auto* pk = key(Make<TIFPrimary>(ibctPrimary, "INTEG_5"), "ID", "RDB$PRIMARY3");
    auto* fk = key(Make<TIFForeign>(ibctForeign, "FK_X"), "A", "RDB$FOREIGN7");
    fk->SetRefTableName("R");
    auto* uq = key(Make<TIFUnique>(ibctUnique, "UQ"), "A", "IX_UQ");
    auto* desc = key(Make<TIFUnique>(ibctUnique, "INTEG_9"), "B", "RDB$9");
    desc->SetDesc(true);
    db->ForDBComparer = true;
    EXPECT_EQ(pk->GetCreateSQL().toStdString(), "ALTER TABLE T ADD PRIMARY KEY (ID);");
    EXPECT_EQ(fk->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD CONSTRAINT FK_X FOREIGN KEY (A) REFERENCES R;");
    // IX_UQ was chosen by a user, so it is still written.
    EXPECT_EQ(uq->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD CONSTRAINT UQ UNIQUE (A) USING INDEX IX_UQ;");
    EXPECT_EQ(desc->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD UNIQUE (B) USING DESC INDEX RDB$9;");
    // The text is built anew on each call: with the flag off, the same object names its index
    // again.
    db->ForDBComparer = false;
    EXPECT_EQ(pk->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD PRIMARY KEY (ID) USING INDEX RDB$PRIMARY3;");
}

TEST_F(IFConstraintText, ForeignRulesChecksAndLookups)
{
    auto* fk = Make<TIFForeign>(ibctForeign, "FK_X");
    fk->SetKeyFields({"A"});
    fk->SetRefTableName("R");
    fk->SetDeleteRule(ibriCascade);
    // RESTRICT adds no ON UPDATE clause to the statement.
    fk->SetUpdateRule(ibriRestrict);
    EXPECT_EQ(fk->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD CONSTRAINT FK_X FOREIGN KEY (A) REFERENCES R ON DELETE CASCADE;");
    // The check shares the name of the foreign key on purpose, so the lookups below have to tell
    // them apart by type.
    auto* check = Make<TIFCheck>(ibctCheck, "FK_X");
    check->SetCheckSource("CHECK (A > 0)");
    // The CHECK word and its outer parentheses are not part of the condition handed back.
    EXPECT_EQ(check->GetCheckSource(), QString("A > 0"));
    EXPECT_TRUE(check->GetCommentStatement(false).isEmpty());
    EXPECT_EQ(constraints.FindByName("FK_X", ibctCheck), check);
    EXPECT_EQ(constraints.FindByName("FK_X", ibctForeign), fk);
    // ibctUnknown means any type, and the constraint added first wins.
    EXPECT_EQ(constraints.FindByName("FK_X", ibctUnknown), fk);
    EXPECT_EQ(constraints.FindByName("FK_X", ibctPrimary), nullptr);
    EXPECT_EQ(constraints.AddConstraint(ibctUnknown), nullptr);
    EXPECT_EQ(fk->GetDropSQL().toStdString(), "ALTER TABLE T DROP CONSTRAINT FK_X;");
}

// A key's comment: COMMENT ON its index from Firebird 2.1 on, before it an update of the index
// found through the constraint; the comment is taken as written, "%2" in it included.
TEST_F(IFConstraintText, KeyCommentByServer)
{
    auto* uq = Make<TIFUnique>(ibctUnique, "UQ");
    uq->SetIndexName("UQ_IX");
    // If the comment were filled in before a later placeholder, its own "%2" would be replaced as
    // well.
    uq->SetComment(QStringLiteral("50%2 it's"));
    // This switch selects between the two forms here, as the server identity stays at 3.0 for the
    // whole test.
    db->SetIsParamCollationSupported(true);
    EXPECT_EQ(uq->GetCommentStatement(false).toStdString(),
              "COMMENT ON INDEX UQ_IX IS '50%2 it''s';");
    db->SetIsParamCollationSupported(false);
    const std::string update =
        "UPDATE RDB$INDICES SET\r\nRDB$DESCRIPTION = %1\r\nWHERE RDB$INDEX_NAME = (SELECT "
        "A.RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS A\r\nWHERE (A.RDB$CONSTRAINT_TYPE = "
        "'UNIQUE') AND\r\n(A.RDB$RELATION_NAME = 'T') AND (A.RDB$CONSTRAINT_NAME = 'UQ'));";
    // Works on a copy so that the template can be used twice, and replaces "%1" by position, which
    // leaves a "%2" in the value untouched.
    const auto with = [&update](const std::string& value) {
        std::string text = update;
        return text.replace(text.find("%1"), 2, value);
    };
    EXPECT_EQ(uq->GetCommentStatement(false).toStdString(), with("'50%2 it''s'"));
    EXPECT_EQ(uq->GetCommentStatement(true).toStdString(), with(":VALUE"));
}
