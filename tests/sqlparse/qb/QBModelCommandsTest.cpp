/*
 * Checks that edits made through TQBModelCommands change the parser's model and are told to its
 * listeners in the right order. Each case starts from the same parsed statement with one join,
 * attaches a recorder, runs a single edit, and compares both the events and the joins left in the
 * model. A separate test covers a whole new parse, which is told as one clearing instead of item
 * by item.
 */
#include "sqlparse/qb/QBModelCommands.h"

#include "foundation/util/Exception.h"
#include "sqlparse/qb/QBJoinKind.h"
#include "sqlparse/qb/QBParser.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// The "=" between the two sides is fixed; the real operator comes last, after the number of the
// join kind. An inner join thus reads O.CUST_ID=C.ID 0 =.
QString JoinText(const TQBJoinDef* j)
{
    return QStringLiteral("%1.%2=%3.%4 %5 %6")
        .arg(j->LeftAlias, j->LeftField, j->RightAlias, j->RightField)
        .arg(j->JoinKind)
        .arg(j->Operator);
}

// What the model tells, with the joins as they stand when told.
struct TRecorder : TQBModelListener {
    // Events are stored as text at the moment of the call, so later changes to a join, or its
    // removal, do not alter what was recorded.
    QStringList Events;
    void TableAdded(TQBTableDef* t) override { Events << QStringLiteral("table added ") + t->Name; }
    void TableRemoving(TQBTableDef* t) override { Events << QStringLiteral("table removing ") + t->Name; }
    void JoinAdded(TQBJoinDef* j) override
    {
        // Shows whether the aliases were already resolved to tables when the join was told. A
        // listener that follows these pointers depends on that order.
        const bool bound = j->LeftTable && j->RightTable;
        Events << QStringLiteral("added %1%2").arg(JoinText(j), bound ? QString() : QStringLiteral(" unbound"));
    }
    void JoinRemoving(TQBJoinDef* j) override { Events << QStringLiteral("removing ") + JoinText(j); }
    void JoinChanged(TQBJoinDef* j) override { Events << QStringLiteral("changed ") + JoinText(j); }
};

QStringList Joins(const TQBSelectParser& parser)
{
    QStringList joins;
    for (int i = 0; i < parser.Joins->Count(); ++i)
        joins << JoinText(parser.Joins->Items(i));
    return joins;
}

} // namespace

TEST(QBModelCommands, EachEditIsWrittenAndTold)
{
    struct Case {
        const char* name;
        std::function<void(TQBModelCommands&, TQBSelectParser&)> edit;
        QStringList events;
        QStringList joins;
        bool raises = false;
    };
    // Looks up the parsed join when the edit runs, because each case gets its own parser after
    // this table is built.
    auto first = [](TQBSelectParser& p) { return p.Joins->Items(0); };
    const Case cases[] = {
        {"a new join, bound before it is told",
         [](TQBModelCommands& c, TQBSelectParser&) { c.AddJoin({"O", "NAME"}, {"C", "NAME"}, jkLeftOuter); },
         {"added O.NAME=C.NAME 1 ="},
         {"O.CUST_ID=C.ID 0 =", "O.NAME=C.NAME 1 ="}},
        {"a join the model holds the other way round is told again",
         [](TQBModelCommands& c, TQBSelectParser& p) {
             // The given sides are the mirror of the parsed join. The existing object must come
             // back, told in its original direction, and no second join may appear.
             EXPECT_EQ(c.AddJoin({"C", "ID"}, {"O", "CUST_ID"}, jkInner), p.Joins->Items(0));
         },
         {"added O.CUST_ID=C.ID 0 ="},
         {"O.CUST_ID=C.ID 0 ="}},
        {"an alias of no table is told, then raises",
         [](TQBModelCommands& c, TQBSelectParser&) { c.AddJoin({"O", "ID"}, {"X", "ID"}, jkInner); },
         {"added O.ID=X.ID 0 = unbound"},
         {"O.CUST_ID=C.ID 0 =", "O.ID=X.ID 0 ="},
         true},
        {"a kind changed reaches the joins of the pair, mirrored when written the other way",
         [&](TQBModelCommands& c, TQBSelectParser& p) {
             // The three joins connect the same pair of tables. Changing the first to kind 1 gives
             // the second, written from C to O, the mirrored kind 2, but it keeps its own "="
             // operator. The third already has kind 1, so it is not told as changed.
             c.AddJoin({"C", "NAME"}, {"O", "NAME"}, jkInner);
             c.AddJoin({"O", "ID"}, {"C", "ID"}, jkLeftOuter);
             c.ChangeJoin(first(p), jkLeftOuter, QStringLiteral(">="));
         },
         {"added C.NAME=O.NAME 0 =", "added O.ID=C.ID 1 =", "changed O.CUST_ID=C.ID 1 >=",
          "changed C.NAME=O.NAME 2 ="},
         {"O.CUST_ID=C.ID 1 >=", "C.NAME=O.NAME 2 =", "O.ID=C.ID 1 ="}},
        {"a join removed",
         [&](TQBModelCommands& c, TQBSelectParser& p) { c.RemoveJoin(first(p)); },
         {"removing O.CUST_ID=C.ID 0 ="},
         {}},
        {"a table removed takes its joins first",
         [](TQBModelCommands& c, TQBSelectParser& p) {
             // The joins must go while the table still exists, so a listener never gets a join
             // whose table has already been removed.
             c.RemoveTable(p.Tables->FindTableByAlias(QStringLiteral("C")));
         },
         {"removing O.CUST_ID=C.ID 0 =", "table removing CUSTOMERS"},
         {}},
        {"a table added",
         [](TQBModelCommands& c, TQBSelectParser& p) {
             TQBTableDef* t = c.AddTable(QStringLiteral("ITEMS"), QStringLiteral("I"), qbtkProcedure);
             EXPECT_EQ(p.Tables->FindTableByAlias(QStringLiteral("I")), t);
             EXPECT_EQ(t->TableKind, qbtkProcedure);
         },
         {"table added ITEMS"},
         {"O.CUST_ID=C.ID 0 ="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQBSelectParser parser;
        parser.ParseText(QStringLiteral("SELECT O.ID FROM ORDERS O INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)"));
        ASSERT_EQ(Joins(parser), QStringList{"O.CUST_ID=C.ID 0 ="});
        TRecorder recorder;
        // Attached only after the parse, so the events are those of the edit alone.
        parser.AddModelListener(&recorder);
        TQBModelCommands commands(&parser);
        // The checks below also run after an expected exception: the join with the unknown alias
        // has been told and stays in the model.
        if (c.raises)
            EXPECT_THROW(c.edit(commands, parser), Exception);
        else
            c.edit(commands, parser);
        // The recorder is declared after the parser and so is destroyed first; without this call
        // the parser would be left with a pointer to a dead listener.
        parser.RemoveModelListener(&recorder);
        EXPECT_EQ(recorder.Events, c.events);
        EXPECT_EQ(Joins(parser), c.joins);
    }
}

TEST(QBModelCommands, AModelClearedAsAWholeTellsThat)
{
    // Removals of tables and joins share one counter, as the test only asks that there are none.
    struct TClears : TQBModelListener {
        int Cleared = 0;
        int Removing = 0;
        void ModelCleared() override { ++Cleared; }
        void TableRemoving(TQBTableDef*) override { ++Removing; }
        void JoinRemoving(TQBJoinDef*) override { ++Removing; }
    } listener;
    TQBSelectParser parser;
    parser.ParseText(QStringLiteral("SELECT O.ID FROM ORDERS O INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)"));
    parser.AddModelListener(&listener);
    parser.ParseText(QStringLiteral("SELECT X.ID FROM ITEMS X"));
    EXPECT_EQ(listener.Cleared, 1);
    // Parsing an empty text clears the model too, and is told in the same way.
    parser.ParseText(QString());
    EXPECT_EQ(listener.Cleared, 2);
    EXPECT_EQ(listener.Removing, 0);
    parser.RemoveModelListener(&listener);
}
