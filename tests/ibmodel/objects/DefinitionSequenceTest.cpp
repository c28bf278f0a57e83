// Asking an object for its definition twice queues its statements once.
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;

namespace {

// Builds a database object that reports Firebird 3 without connecting. The version matters to the
// package case, since packages first appear in Firebird 3, and the three flags are set by hand
// because no server is there to ask.
std::unique_ptr<TIFDatabase> Firebird3()
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    db->SetIsArgOfColumnSupported(true);
    return db;
}

} // namespace

TEST(DefinitionSequence, ASecondDefinitionQueuesNoStatementsTwice)
{
    std::unique_ptr<TIFDatabase> db = Firebird3();
    // Descriptions are switched on so that a comment also produces a statement to count.
    db->SetDefinitionOptions(db->DefinitionOptions() | odoShowDescriptions);
    TIFProcedures procedures(db.get());
    TIFDBTriggers dbTriggers(db.get());
    TIFViews views(db.get());
    TIFPackages packages(db.get());
    TIFDomains domains(db.get());
    TIFGenerators generators(db.get());
    TIFRoles roles(db.get());
    TIFUDFs udfs(db.get());
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName("TAB");
    // Table triggers belong to a table, so this collection gets the table as well as the database;
    // both are declared earlier and outlive it.
    TIFTriggers triggers(table.get(), db.get());

    struct Case {
        const char* kind;
        // Needs std::function because the lambdas capture the collections above. A call adds a new
        // item to its collection, so the loop calls it once per case.
        std::function<TIFMetaItem*()> make;
    } cases[] = {
        {"procedure",
         [&]() -> TIFMetaItem* {
             TIFProcedure* p = procedures.Add();
             p->SetName("P");
             p->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  SUSPEND;", "END"});
             // No other case sets a comment, so this one covers the description sequence with
             // something in it.
             p->SetComment("about P");
             return p;
         }},
        {"table trigger",
         [&]() -> TIFMetaItem* {
             TIFTrigger* t = triggers.Add();
             t->SetName("TAB_BI");
             // The events are a bit mask; TriggerEventBit turns one event into its bit.
             t->SetEvents(TriggerEventBit(teInsert));
             t->SetBody({"BEGIN", "END"});
             return t;
         }},
        {"database trigger",
         [&]() -> TIFMetaItem* {
             TIFDBTrigger* t = dbTriggers.Add();
             t->SetName("DB_C");
             t->SetEvents(TriggerEventBit(teConnect));
             t->SetBody({"BEGIN", "END"});
             return t;
         }},
        {"view",
         [&]() -> TIFMetaItem* {
             TIFView* v = views.Add();
             v->SetName("V");
             v->SetBody({"SELECT 1 FROM RDB$DATABASE"});
             return v;
         }},
        {"package",
         [&]() -> TIFMetaItem* {
             TIFPackage* p = packages.Add();
             p->SetName("PK");
             // Header and body are separate texts, and both are set so that the definition has to
             // cover the two parts.
             p->SetHeader("\r\nfunction F returns integer;\r\n");
             p->SetBody("\r\nfunction F returns integer as begin return 1; end\r\n");
             return p;
         }},
        {"domain",
         [&]() -> TIFMetaItem* {
             TIFDomain* d = domains.Add();
             d->SetName("D");
             d->GetDataType()->SetDataType(ibftInteger);
             return d;
         }},
        {"generator",
         [&]() -> TIFMetaItem* {
             TIFGenerator* g = generators.Add();
             g->SetName("G");
             return g;
         }},
        {"role",
         [&]() -> TIFMetaItem* {
             TIFRole* r = roles.Add();
             r->SetName("R");
             return r;
         }},
        {"external function",
         [&]() -> TIFMetaItem* {
             TIFUDF* u = udfs.Add();
             u->SetName("F_U");
             u->SetEntryPoint("ep");
             u->SetLibName("lib");
             return u;
         }},
    };
    for (const Case& c : cases) {
        TIFMetaItem* item = c.make();
        ASSERT_TRUE(item) << c.kind;
        QString first, second;
        item->GetDefinitionText(first);
        // The counts after the first call are the baseline. The sequences belong to the item and
        // persist between calls, so a second call that appended without clearing would raise them.
        const int64_t queued = item->GetCompileSequence()->Count();
        const int64_t described = item->GetDescriptionSequence()->Count();
        // With nothing queued, the later comparison would hold trivially as 0 equal to 0.
        EXPECT_GT(queued, 0) << c.kind << " " << first.toStdString();
        item->GetDefinitionText(second);
        EXPECT_EQ(second, first) << c.kind;
        EXPECT_EQ(item->GetCompileSequence()->Count(), queued) << c.kind;
        EXPECT_EQ(item->GetDescriptionSequence()->Count(), described) << c.kind;
        // The change script of the new object holds the definition once too.
        item->GetChangesText(second);
        // The change script puts the description statements into the compile sequence as well.
        // With 1 statement queued and 1 describing, the count has to be 2; a definition queued
        // again would make it 3.
        EXPECT_EQ(item->GetCompileSequence()->Count(), queued + described) << c.kind;
    }
}
