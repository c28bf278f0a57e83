/*
 * Reads lists of triggers, parameters, fields, indices and constraints from a live database and
 * looks up single items to check their owner, flags and source texts. The schema is created
 * through Exec before db connects, and each list is then filled by its own Refresh. A second test
 * needs no server: it follows the shared event list through its reference count and notifications,
 * and checks how archive letters map to numbers.
 */
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

struct LightLists : LiveDatabaseTest {
    LightLists() : LiveDatabaseTest("lightlists", "Light") {}
};

} // namespace

TEST_F(LightLists, EveryKindListedWithOwnerAndFlags)
{
    // T1 supplies a named primary key, an unnamed NOT NULL, a computed column and a named check.
    // T2 adds a foreign key and an expression index. V1 is there because its fields and triggers
    // must not be flagged as belonging to a table.
    Exec("create table T1 (ID integer not null constraint PK_T1 primary key, "
         "C2 computed by (ID * 2), Q integer constraint CK_Q check (Q > 0))");
    Exec("create table T2 (ID integer, REF_ID integer constraint FK_T2 references T1 (ID))");
    Exec("create index IX_EXPR on T2 computed by (ID + 1)");
    Exec("create view V1 as select ID from T1");
    Exec("create trigger TR1 for T1 inactive before insert as begin end");
    Exec("create trigger TRV for V1 before insert as begin end");
    Exec("create procedure P1 (A integer) returns (B integer) as begin end");
    Exec("comment on trigger TR1 is 'first'");
    ASSERT_TRUE(db.Connect());

    TIFTriggerList triggers(&db);
    triggers.Refresh();
    // FindItem takes a name, an owner and a type. An empty owner or a type of -1 leaves that
    // criterion open, and the result is null when nothing fits.
    TIFTriggerItem* tr1 = qobject_cast<TIFTriggerItem*>(triggers.FindItem("TR1", {}, -1));
    ASSERT_TRUE(tr1);
    EXPECT_EQ(tr1->GetTableName(), "T1");
    EXPECT_TRUE(tr1->Inactive);
    EXPECT_TRUE(tr1->OnTable);
    EXPECT_FALSE(tr1->System);
    EXPECT_EQ(tr1->Comment, "first");
    auto* trv = qobject_cast<TIFTriggerItem*>(triggers.FindItem("TRV", {}, -1));
    ASSERT_TRUE(trv);
    EXPECT_FALSE(trv->OnTable);
    // The check constraint's trigger carries a system prefix.
    bool checkTrigger = false;
    // Firebird enforces CK_Q through triggers it names CHECK_ and a number. There is no break, so
    // the last of them decides the result.
    for (int i = 0; i < triggers.Count(); ++i)
        if (triggers.GetItem(i)->GetName().startsWith("CHECK_"))
            checkTrigger = triggers.GetItem(i)->System;
    EXPECT_TRUE(checkTrigger);

    TIFParameterList parameters(&db);
    parameters.Refresh();
    ASSERT_TRUE(parameters.FindItem("A", "P1", -1));
    EXPECT_TRUE(parameters.FindItem("B", "P1", -1));

    TIFFieldList fields(&db);
    fields.Refresh();
    auto* c2 = qobject_cast<TIFFieldItem*>(fields.FindItem("C2", "T1", -1));
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->ComputedSource, "(ID * 2)");
    EXPECT_TRUE(c2->OnTable);
    auto* vid = qobject_cast<TIFFieldItem*>(fields.FindItem("ID", "V1", -1));
    ASSERT_TRUE(vid);
    EXPECT_FALSE(vid->OnTable);
    // Fields of system tables are listed too. The ASSERT has to come first, since the next line
    // dereferences the result of the same search.
    ASSERT_TRUE(fields.FindItem("RDB$RELATION_NAME", "RDB$RELATIONS", -1));
    EXPECT_TRUE(static_cast<TIFFieldItem*>(fields.FindItem("RDB$RELATION_NAME", "RDB$RELATIONS", -1))->System);

    TIFIndexList indices(&db);
    indices.Refresh();
    auto* expr = qobject_cast<TIFIndexItem*>(indices.FindItem("IX_EXPR", {}, -1));
    ASSERT_TRUE(expr);
    EXPECT_TRUE(expr->IsExpression());
    EXPECT_EQ(expr->ExpressionSource, "(ID + 1)");
    EXPECT_EQ(expr->GetTableName(), "T2");
    // Firebird gives the index behind a named constraint the name of that constraint, so the
    // primary key's index is found as PK_T1.
    auto* pk = qobject_cast<TIFIndexItem*>(indices.FindItem("PK_T1", {}, -1));
    ASSERT_TRUE(pk);
    EXPECT_FALSE(pk->IsExpression());

    TIFConstraintList constraints(&db);
    constraints.Refresh();
    auto* fk = qobject_cast<TIFConstraintItem*>(constraints.FindItem("FK_T2", {}, -1));
    ASSERT_TRUE(fk);
    EXPECT_EQ(fk->GetConstraintType(), ibctForeign);
    EXPECT_EQ(fk->ReferencedTable, "T1");
    auto* ck = qobject_cast<TIFConstraintItem*>(constraints.FindItem("CK_Q", {}, -1));
    ASSERT_TRUE(ck);
    EXPECT_EQ(ck->GetConstraintType(), ibctCheck);
    // The source keeps the word check in front of the condition, spelled as it was typed.
    EXPECT_EQ(ck->CheckSource, "check (Q > 0)");
    // With a type given, the name alone is not enough: FK_T2 is found as a foreign key and not as
    // a check.
    EXPECT_TRUE(constraints.FindItem("FK_T2", {}, ibctForeign));
    EXPECT_FALSE(constraints.FindItem("FK_T2", {}, ibctCheck));
    // NOT NULL constraints are listed with the check type.
    bool notNullIsCheck = false;
    for (int i = 0; i < constraints.Count(); ++i) {
        auto* c = static_cast<TIFConstraintItem*>(constraints.GetItem(i));
        // INTEG_ starts the names Firebird makes up for unnamed constraints. PK_T1 and CK_Q have
        // names of their own, so in T1 this leaves the NOT NULL of ID, which has no check source.
        if (c->GetName().startsWith("INTEG_") && c->GetTableName() == "T1" && c->CheckSource.isEmpty())
            notNullIsCheck = c->GetConstraintType() == ibctCheck;
    }
    EXPECT_TRUE(notNullIsCheck);

    // Renaming compares exactly.
    fields.RenameTable("t1", "T9");
    EXPECT_TRUE(fields.FindItem("C2", "T1", -1));
    fields.RenameTable("T1", "T9");
    EXPECT_TRUE(fields.FindItem("C2", "T9", -1));

    // The copy is made after the renaming, so C2 has to be looked up under T9. Its source shows
    // that AssignItems carries over the details of a field and not only its name.
    TIFFieldList copy(&db);
    copy.AssignItems(&fields);
    ASSERT_EQ(copy.Count(), fields.Count());
    EXPECT_EQ(static_cast<TIFFieldItem*>(copy.FindItem("C2", "T9", -1))->ComputedSource, "(ID * 2)");
}

// Create hands out one shared list and counts its holders, so each Create is paired with one Free.
// After a->Free() the entry is still there through b.
TEST(LightListsOffline, EventListIsSharedAndCounted)
{
    TIBEventList* a = TIBEventList::Create();
    TIBEventList* b = TIBEventList::Create();
    EXPECT_EQ(a, b);
    int added = 0, cleared = 0;
    QString name;
    // The handler refers to locals of this test, so it must not be called once the test has ended.
    // Kind 0 reports an added event; the name is copied out during the call.
    a->ConnectionPoint()->Connect([&](TEventObject& e) {
        if (e.Kind == 0) {
            ++added;
            name = static_cast<TIBEventListNotifyObject&>(e).Info->EventName;
        } else {
            ++cleared;
        }
    });
    // An index outside the list throws, here 0 while the list is empty.
    EXPECT_THROW(a->Items(0), Exception);
    a->Add("[db]", "EV1", 2);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(name, "EV1");
    a->Free();
    EXPECT_EQ(b->Count(), 1);
    EXPECT_EQ(b->Items(0).Source, "[db]");
    EXPECT_EQ(b->Items(0).Count, 2);
    b->Clear();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(b->Count(), 0);
    b->Free();
    TIBEventList* c = TIBEventList::Create();
    EXPECT_EQ(c->Count(), 0);
    c->Free();

    EXPECT_EQ(JournalArchiveKind("J"), 3);
    EXPECT_EQ(JournalArchiveKind("D"), 1);
    EXPECT_EQ(JournalArchiveKind("S"), 2);
    // A lower case s is not taken for S and gives 0.
    EXPECT_EQ(JournalArchiveKind("s"), 0);
}
