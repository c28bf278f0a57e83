/*
 * Builds small sets of database objects in memory and checks how they are paired, compared,
 * copied, scripted and configured. A collection gets its options from a context, and its kind and
 * its master and target collections must be set before Compare() fills it with items. Slot 0 of an
 * item is the master object and slot 1 the target object; either may be null. CompareProperty then
 * shows, compares or copies one property of such a pair, and SameProperty gives the agreement as a
 * bool. The remaining tests cover circular script marks, option storage, progress, cancelling and
 * source normalisation.
 */
#include "ddl/IBCompareItems.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBMeta.h"
#include "foundation/storing/IniFiles.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBViews.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Owns the compare options and answers null for side databases and grants, so the tests run on the
// objects they build themselves. Collections receive a plain pointer to it, so each test declares
// it before its collection and it is destroyed after it.
class TTestContext : public TIbCompareContext {
public:
    TdbcCompareOptions* Options() const override { return FOptions.get(); }
    TIFDatabase* SideDatabase(int32_t) const override { return nullptr; }
    TIBGrants* GetGrants(TIFDatabase*) override { return nullptr; }

private:
    std::unique_ptr<TnewIbCompareOptions> FOptions = std::make_unique<TnewIbCompareOptions>();
};

// Offline collections are compared as they stand.
class TOfflineCollection : public TdbcIbCompareItemsCollection {
public:
    using TdbcIbCompareItemsCollection::TdbcIbCompareItemsCollection;
    void RefreshSource(TMetaCollection*) override {}
};

class TOfflineConstraints : public TIbConstraintItemCollection {
public:
    using TIbConstraintItemCollection::TIbConstraintItemCollection;
    void RefreshSource(TMetaCollection*) override {}
};

// The members are destroyed in reverse order, so the generator lists go before the databases they
// were given pointers to. Keep that order when adding fields.
struct Generators : ::testing::Test {
    TIFDatabase database[2];
    std::unique_ptr<TIFGenerators> gens[2];
    TTestContext context;

    void SetUp() override
    {
        for (int side = 0; side < 2; ++side) {
            database[side].SetOffline(true);
            gens[side] = std::make_unique<TIFGenerators>(&database[side]);
        }
        // The names cover each pairing outcome: GEN_A is on both sides, gen_b and GEN_B differ
        // only in case, the TMP_ names exist on one side each, and RDB$SYS is a system object of
        // the master only.
        for (const char* name : {"GEN_A", "TMP_ONE", "gen_b", "RDB$SYS"})
            gens[0]->Add()->SetName(name);
        gens[0]->FindByName("RDB$SYS")->SetSystem(true);
        for (const char* name : {"GEN_A", "TMP_TWO", "GEN_B"})
            gens[1]->Add()->SetName(name);
    }

    // "master|target" of each pair, "!" marking an ignored one.
    QStringList Pairs(TdbcCompareItemsCollection& c)
    {
        // The list is sorted, so the expected lists do not depend on the order of the items. The
        // sort goes by character code: capitals, then small letters, then "|", which puts
        // target-only entries last.
        QStringList pairs;
        for (int32_t i = 0; i < c.Count(); ++i) {
            TdbcCompareItem* item = c.GetItem(i);
            QString text =
                (item->Object(0) ? QString::fromUtf8(item->Object(0)->GetName()) : QString()) +
                "|" + (item->Object(1) ? QString::fromUtf8(item->Object(1)->GetName()) : QString());
            // An ignored item without a target reads "RDB$SYS|!".
            if (item->IsIgnored())
                text += "!";
            pairs << text;
        }
        pairs.sort();
        return pairs;
    }
    // Each call builds a new collection, so options changed between two calls take effect and no
    // pairs are left from the run before. The result refers to the fixture's lists and context and
    // must not outlive them.
    std::unique_ptr<TOfflineCollection> Compare()
    {
        auto c = std::make_unique<TOfflineCollection>(ItemClassOf<TIbGeneratorItem>(), &context);
        c->Kind = ckGenerator;
        c->MasterCollection = gens[0].get();
        c->TargetCollection = gens[1].get();
        c->Compare();
        return c;
    }
    // The options that Compare() works with, since both use ckGenerator and the same context.
    TdbcCompareOptionsCollection& Kind() { return *context.Options()->FindKind(ckGenerator); }
};

} // namespace

TEST_F(Generators, PairsFollowFiltersAndCaseRule)
{
    struct Case {
        const char* Label;
        bool CaseSensitive;
        QStringList Exclusions;
        const char* Filter;
        bool RegExp;
        QStringList Expected;
    };
    // The filter and the pairing treat case separately. In "include expression" the search ignores
    // case, so gen_b and GEN_B both pass, yet they stay two items because CaseSensitive is true;
    // "include mask" turns it off and they pair.
    const Case cases[] = {
        // No filtering: the system object is paired and ignored.
        {"plain",
         true,
         {},
         "",
         false,
         {"GEN_A|GEN_A", "RDB$SYS|!", "TMP_ONE|", "gen_b|", "|GEN_B", "|TMP_TWO"}},
        {"case-insensitive",
         false,
         {},
         "",
         false,
         {"GEN_A|GEN_A", "RDB$SYS|!", "TMP_ONE|", "gen_b|GEN_B", "|TMP_TWO"}},
        // Filtering removes the system object before matching.
        {"exclusion mask", true, {"TMP*"}, "", false, {"GEN_A|GEN_A", "gen_b|", "|GEN_B"}},
        // Upper-cased pattern, searched without case, unanchored.
        {"include expression", true, {}, "EN_", true, {"GEN_A|GEN_A", "gen_b|", "|GEN_B"}},
        {"include mask", false, {}, "GEN_*", false, {"GEN_A|GEN_A", "gen_b|GEN_B"}},
    };
    for (const Case& c : cases) {
        // The options live in the fixture and survive from one case to the next, so all four
        // settings are written each time, empty ones included.
        context.Options()->CaseSensitive = c.CaseSensitive;
        Kind().ExclusionList() = c.Exclusions;
        Kind().Filter()->SetRegExp(c.RegExp);
        Kind().Filter()->SetText(QString::fromLatin1(c.Filter));
        auto collection = Compare();
        EXPECT_EQ(Pairs(*collection), c.Expected) << c.Label;
        EXPECT_EQ(collection->State, 0);
    }
}

TEST_F(Generators, NamesDifferingInCaseAreEqualWithoutCaseRule)
{
    context.Options()->CaseSensitive = false;
    auto collection = Compare();
    TdbcCompareItem* pair = nullptr;
    for (int32_t i = 0; i < collection->Count(); ++i)
        if (collection->GetItem(i)->Object(0) &&
            collection->GetItem(i)->Object(0)->GetName() == "gen_b")
            pair = collection->GetItem(i);
    // ASSERT rather than EXPECT, because the lines below dereference the pair and its target.
    ASSERT_TRUE(pair && pair->Object(1));
    EXPECT_TRUE(pair->SameProperty(cpName));
    QString text;
    // Mode 2 copies the name only if it counts as different. Without the case rule gen_b equals
    // GEN_B, so the target keeps its own spelling.
    pair->CompareProperty(2, pair->Object(0), text, cpName, pair->Object(1));
    EXPECT_EQ(pair->Object(1)->GetName(), "GEN_B");

    // The same pair now gives the opposite answer without a new Compare(): the case rule is read
    // when a property is compared, not stored when the pair is made.
    context.Options()->CaseSensitive = true;
    EXPECT_FALSE(pair->SameProperty(cpName));
    pair->CompareProperty(2, pair->Object(0), text, cpName, pair->Object(1));
    EXPECT_EQ(pair->Object(1)->GetName(), "gen_b");
}

TEST_F(Generators, ValuesCompareAndCopyAndTheTargetOnlyObjectIsMissed)
{
    // Runs with the default options, which tell case apart. GEN_A is therefore the only full pair,
    // and GEN_B has no master object.
    auto collection = Compare();
    TdbcCompareItem* same = nullptr;
    TdbcCompareItem* targetOnly = nullptr;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        TdbcCompareItem* item = collection->GetItem(i);
        if (item->Object(0) && item->Object(1))
            same = item;
        // An item has at least one object, so when slot 0 is empty slot 1 can be read without a
        // check.
        if (!item->Object(0) && item->Object(1)->GetName() == "GEN_B")
            targetOnly = item;
    }
    ASSERT_TRUE(same && targetOnly);
    EXPECT_EQ(targetOnly->GetDisplayName(0), "Missed");
    EXPECT_EQ(targetOnly->GetDisplayName(1), "GEN_B");

    static_cast<TIFGenerator*>(same->Object(0))->SetGenValue(-42);
    EXPECT_FALSE(same->SameProperty(cpValue));
    QString text;
    // Showing a value needs the source only, so the target may be null in mode 0.
    same->CompareProperty(0, same->Object(0), text, cpValue, nullptr);
    EXPECT_EQ(text, "-42");
    same->CompareProperty(2, same->Object(0), text, cpValue, same->Object(1));
    EXPECT_TRUE(same->SameProperty(cpValue));

    // A freed object leaves its slot empty.
    gens[1]->DeleteItem(gens[1]->IndexOfObject(same->Object(1)), false);
    // The item itself stays in the collection and only its slot turns null. Code that keeps items
    // must test Object(1) again after objects have been deleted.
    EXPECT_EQ(same->Object(1), nullptr);
}

TEST(CompareScripts, BlankStatementsStayOutAndCyclesAreMarked)
{
    TTestContext context;
    TOfflineCollection collection(ItemClassOf<TIbGeneratorItem>(), &context);
    auto* item = static_cast<TdbcCompareItem*>(collection.Add());
    TdbcItemScriptList& script = item->Script(0);
    // Text made only of spaces and line breaks adds no entry and returns null, so the next
    // statement gets index 0.
    EXPECT_EQ(script.Add(" \r\n ", dskCreate, 1, 0), nullptr);
    ASSERT_TRUE(script.Add("  CREATE GENERATOR G;  ", dskCreate, 1, 0));
    EXPECT_EQ(script.Item(0)->Text, "  CREATE GENERATOR G;  ");
    // Add keeps the text exactly as given, while ReplaceText trims both ends.
    script.ReplaceText(0, "  CREATE GENERATOR H;  ");
    EXPECT_EQ(script.Item(0)->Text, "CREATE GENERATOR H;");

    // Marked twice on purpose: the second call must find the mark and add nothing. The count is
    // then 2, the warning at index 0 and the CREATE statement after it.
    item->MarkCircularDependency(0, {}, nullptr);
    item->MarkCircularDependency(0, {}, nullptr);
    ASSERT_EQ(script.Count(), 2);
    EXPECT_EQ(script.Item(0)->Text,
              "-- !!! The object has a circular dependency. Script correction required\r\n");
    EXPECT_EQ(script.Item(0)->Kind, dskCreate);
    // An alteration alone is no cycle mark.
    item->Script(1).Add("SET GENERATOR G TO 1;", dskAlter, 1, 0);
    item->MarkCircularDependency(1, {}, nullptr);
    EXPECT_EQ(item->Script(1).Count(), 1);
}

TEST(CompareConstraints, PrimaryKeysPairWhateverTheirNames)
{
    TTestContext context;
    TIFConstraints master(nullptr), target(nullptr);
    // The primary key comes first here but second in the target, so the pairs can't come about by
    // position.
    master.AddConstraint(ibctPrimary)->SetName("PK_A");
    master.AddConstraint(ibctUnique)->SetName("UQ_X");
    master.AddConstraint(ibctCheck)->SetName("INTEG_1");
    // Indexes follow the order of adding, so GetItem(2) is the check added on the line above. An
    // insertion before it would make this cast wrong.
    static_cast<TIFCheck*>(master.GetItem(2))->SetCheckSource("X > 0");
    master.AddConstraint(ibctCheck)->SetName("INTEG_2");
    static_cast<TIFCheck*>(master.GetItem(3))->SetCheckSource("X < 9");
    target.AddConstraint(ibctUnique)->SetName("UQ_X");
    target.AddConstraint(ibctPrimary)->SetName("PK_B");
    target.AddConstraint(ibctCheck)->SetName("INTEG_7");
    static_cast<TIFCheck*>(target.GetItem(2))->SetCheckSource("X > 0");
    target.AddConstraint(ibctForeign)->SetName("FK_ONLY");
    TOfflineConstraints collection(ItemClassOf<TIbConstraintItem>(), &context);
    collection.Kind = ckConstraint;
    collection.MasterCollection = &master;
    collection.TargetCollection = &target;
    collection.Compare();
    // PK_A-PK_B, UQ_X, INTEG_1-INTEG_7 (same check), INTEG_2 alone, FK_ONLY alone.
    ASSERT_EQ(collection.Count(), 5);
    TdbcCompareItem* pk = collection.GetItem(0);
    ASSERT_TRUE(pk->Object(1));
    EXPECT_EQ(pk->Object(1)->GetName(), "PK_B");
    // Being paired does not make the names equal: PK_A and PK_B are still reported as a
    // difference.
    EXPECT_FALSE(pk->SameProperty(cpName));
    EXPECT_EQ(static_cast<TIbConstraintItem*>(pk)->GetCreateOrder(), 4);
    // Server-generated names pair by definition and count as equal; a check has
    // no key fields to differ in.
    TdbcCompareItem* check = collection.GetItem(2);
    ASSERT_TRUE(check->Object(1));
    EXPECT_EQ(check->Object(1)->GetName(), "INTEG_7");
    // INTEG_2 checks "X < 9", which no target check has, so it stays alone although the target has
    // a check with a server-generated name.
    EXPECT_FALSE(collection.GetItem(3)->Object(1));
    EXPECT_TRUE(check->SameProperty(cpName));
    EXPECT_TRUE(check->SameProperty(cpFields));
    TdbcCompareItem* foreign = collection.GetItem(4);
    EXPECT_FALSE(foreign->Object(0));
    // There is no master object, so the order has to be found with slot 0 empty. It depends on the
    // constraint type: the create order is 1 here and 4 for the primary key.
    EXPECT_EQ(static_cast<TIbConstraintItem*>(foreign)->GetDropOrder(), 2);
    EXPECT_EQ(static_cast<TIbConstraintItem*>(foreign)->GetCreateOrder(), 1);
}

// One property table serves the three modes: the source's text (0), the
// agreement (1) and the copy into the target (2), after which they agree. A
// property that neither constraint has agrees; one that only one has differs.
TEST(CompareConstraints, PropertiesShowCompareAndCopyByKind)
{
    TTestContext context;
    TIFConstraints master(nullptr), target(nullptr);
    auto* pkA = static_cast<TIFKey*>(master.AddConstraint(ibctPrimary));
    pkA->SetName("PK_A");
    pkA->SetKeyFields({"ID"});
    auto* pkB = static_cast<TIFKey*>(target.AddConstraint(ibctPrimary));
    pkB->SetName("PK_B");
    pkB->SetKeyFields({"ID", "N"});
    // Both sides get the same foreign key except for its table and delete rule, and the same check
    // under two different server-style names. The SameBefore column below follows from this.
    for (TIFConstraints* side : {&master, &target}) {
        auto* fk = static_cast<TIFForeign*>(side->AddConstraint(ibctForeign));
        fk->SetName("FK_X");
        fk->SetKeyFields({"R"});
        fk->SetRefTableName(side == &master ? "PARENTS" : "OTHERS");
        fk->SetDeleteRule(side == &master ? ibriCascade : ibriRestrict);
        auto* check = static_cast<TIFCheck*>(side->AddConstraint(ibctCheck));
        check->SetName(side == &master ? "INTEG_1" : "INTEG_7");
        check->SetCheckSource("CHECK (X > 0)");
    }
    TOfflineConstraints collection(ItemClassOf<TIbConstraintItem>(), &context);
    collection.Kind = ckConstraint;
    collection.MasterCollection = &master;
    collection.TargetCollection = &target;
    collection.Compare();
    // Finds a pair by its master name and returns null if there is none. PK_B and INTEG_7 are
    // target names and would not be found.
    auto pairOf = [&](const QByteArray& name) -> TdbcCompareItem* {
        for (int32_t i = 0; i < collection.Count(); ++i)
            if (collection.GetItem(i)->Object(0) &&
                collection.GetItem(i)->Object(0)->GetName() == name)
                return collection.GetItem(i);
        return nullptr;
    };
    // Copied set to false means that the copy is not tried for the row, not that it would fail.
    struct Case {
        const char* Pair;
        int32_t Property;
        const char* Shown; // nullptr: the object's own text
        bool SameBefore;
        bool Copied; // the copy makes them agree
    } cases[] = {
        {"PK_A", cpFields, "ID", false, true},
        {"PK_A", cpRefTableName, "", true, false},
        {"PK_A", cpCheckSource, "", true, false},
        {"PK_A", cpType, "Primary", true, false},
        {"FK_X", cpDeleteAction, "Cascade", false, true},
        {"FK_X", cpRefTableName, "PARENTS", false, true},
        {"FK_X", cpFields, "R", true, true},
        {"INTEG_1", cpCheckSource, nullptr, true, true},
        {"INTEG_1", cpFields, "", true, false},
        {"INTEG_1", cpName, "INTEG_1", true, false},
    };
    // The rows share the same pairs, and a copy changes the target for good. No pair and property
    // occurs twice, so no row sees a value already copied by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Pair) + " " + std::to_string(c.Property));
        TdbcCompareItem* item = pairOf(c.Pair);
        ASSERT_TRUE(item && item->Object(1));
        QString text;
        ASSERT_TRUE(item->CompareProperty(0, item->Object(0), text, c.Property, item->Object(1)));
        if (c.Shown)
            EXPECT_EQ(text, c.Shown);
        else
            EXPECT_FALSE(text.isEmpty());
        // Has to be read before the copy below, which makes the two sides agree.
        EXPECT_EQ(item->SameProperty(c.Property), c.SameBefore);
        if (!c.Copied)
            continue;
        item->CompareProperty(2, item->Object(0), text, c.Property, item->Object(1));
        EXPECT_TRUE(item->SameProperty(c.Property));
    }
    // A check and a key: key fields belong to the key only, so they differ.
    TIFConstraints keys(nullptr), checks(nullptr);
    static_cast<TIFKey*>(keys.AddConstraint(ibctUnique))->SetKeyFields({"A"});
    checks.AddConstraint(ibctCheck);
    // This item only lends its method. The objects compared are the ones passed in, not the pair
    // in its own slots.
    TIbConstraintItem* any = static_cast<TIbConstraintItem*>(pairOf("PK_A"));
    QString text;
    // Mode 1 gives its answer through the text: empty means that the two do not agree. Both
    // directions are tried, since either object may be the one without key fields.
    any->CompareProperty(1, checks.GetItem(0), text, cpFields, keys.GetItem(0));
    EXPECT_TRUE(text.isEmpty());
    any->CompareProperty(1, keys.GetItem(0), text, cpFields, checks.GetItem(0));
    EXPECT_TRUE(text.isEmpty());
    // A check can't take key fields. The attempt must neither fail nor alter the source key, which
    // still has "A".
    any->CompareProperty(2, keys.GetItem(0), text, cpFields, checks.GetItem(0));
    EXPECT_EQ(static_cast<TIFKey*>(keys.GetItem(0))->KeyFields(), QStringList({"A"}));
}

TEST_F(Generators, ValueShownComparedAndCopied)
{
    gens[0]->FindByName("GEN_A")->SetGenValue(5);
    gens[1]->FindByName("GEN_A")->SetGenValue(7);
    std::unique_ptr<TOfflineCollection> c = Compare();
    TdbcCompareItem* item = nullptr;
    for (int32_t i = 0; i < c->Count(); ++i)
        if (c->GetItem(i)->Object(0) && c->GetItem(i)->Object(0)->GetName() == "GEN_A")
            item = c->GetItem(i);
    ASSERT_TRUE(item && item->Object(1));
    QString text;
    // Mode 0 shows the object passed as source, so the text is the master's 5 and not the target's
    // 7.
    item->CompareProperty(0, item->Object(0), text, cpValue, item->Object(1));
    EXPECT_EQ(text, "5");
    EXPECT_FALSE(item->SameProperty(cpValue));
    item->CompareProperty(2, item->Object(0), text, cpValue, item->Object(1));
    EXPECT_EQ(static_cast<TIFGenerator*>(item->Object(1))->GetGenValue(), 5);
    EXPECT_TRUE(item->SameProperty(cpValue));
    // Without a target nothing agrees and nothing is copied.
    item->CompareProperty(1, item->Object(0), text, cpValue, nullptr);
    EXPECT_TRUE(text.isEmpty());
}

TEST(CompareOptionsIB, KindsPropertiesAndParents)
{
    TnewIbCompareOptions options;
    // The test stops here if the count is wrong, as the following lines use the kinds by position
    // and through unchecked pointers.
    ASSERT_EQ(options.Count(), 16);
    EXPECT_EQ(options.Kinds(0)->Kind, ckDomain);
    const TdbcCompareOptionsCollection* generators = options.FindKind(ckGenerator);
    ASSERT_TRUE(generators);
    EXPECT_EQ(generators->Name, "Generator List Compare Options");
    // Value and name only: the comment of a generator is not compared.
    EXPECT_EQ(generators->Count(), 2);
    EXPECT_TRUE(generators->FindProperty(cpValue));
    EXPECT_FALSE(generators->FindProperty(cpDescription));
    EXPECT_TRUE(options.FindKind(ckTable)->FindProperty(cpExternalFile)->ReadOnly);
    // No statement changes a role's owner: a difference is shown, never scripted.
    EXPECT_TRUE(options.FindKind(ckRole)->FindProperty(cpOwner)->ReadOnly);
    EXPECT_FALSE(options.FindKind(ckRole)->FindProperty(cpRoleMembers)->ReadOnly);
    // A property that is not offered is still found in the list, unlike the generator's
    // cpDescription above, for which FindProperty returns null.
    EXPECT_FALSE(options.FindKind(ckTable)->FindProperty(cpGrants)->Offered);
    EXPECT_FALSE(options.FindKind(ckConstraint)->FindProperty(cpDescription)->Offered);
    EXPECT_EQ(options.FindKind(ckViewField)->Name, "ViewFields Compare Options");
    // Enabled is a kind's own switch, while IsEnabled() also takes the parent into account.
    // Turning tables off therefore turns off fields and constraints without touching their
    // switches; view fields do not hang on tables.
    options.FindKind(ckTable)->Enabled = false;
    EXPECT_FALSE(options.FindKind(ckField)->IsEnabled());
    EXPECT_FALSE(options.FindKind(ckConstraint)->IsEnabled());
    EXPECT_TRUE(options.FindKind(ckViewField)->IsEnabled());
}

TEST(CompareFactory, ClassesMapToKinds)
{
    TIbObjectsComparer comparer;
    TComparerClassFactory* factory = comparer.ClassFactory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->GetKind(&TIFGenerator::staticMetaObject), ckGenerator);
    // A foreign key has no kind of its own and is compared as a constraint. A class that is not
    // registered gives kind 0 and an empty item class.
    EXPECT_EQ(factory->GetKind(&TIFForeign::staticMetaObject), ckConstraint);
    EXPECT_EQ(factory->GetKind(&TIFDatabase::staticMetaObject), 0);
    EXPECT_EQ(factory->GetItemClass(&TIFRole::staticMetaObject).MetaObject,
              &TIbRoleItem::staticMetaObject);
    EXPECT_FALSE(factory->GetItemClass(&TIFDatabase::staticMetaObject));
    // The options are a temporary that is destroyed at the end of this statement, so the pointer
    // is only tested and never kept.
    EXPECT_TRUE(dynamic_cast<TnewIbCompareOptions*>(comparer.CreateOptions().get()));
}

TEST(CompareViews, ACycleWritesAStubFirstAndTheViewAsAlterationAfter)
{
    TIFDatabase database;
    database.SetOffline(true);
    TIFViews views(&database);
    TIFView* view = views.Add();
    view->SetName("V_LOOP");
    // The stub needs a column list with types, so the view gets one column, ID INTEGER.
    TIFField* column = view->GetFields()->Add();
    column->SetName("ID");
    column->FieldType()->SetDataType(ibftInteger);
    TTestContext context;
    // The item class decides how a cycle is handled: Add() creates a TIbViewItem here, which
    // writes a stub where the generator item above only put a warning in its script.
    TOfflineCollection collection(ItemClassOf<TIbViewItem>(), &context);
    collection.Kind = ckView;
    auto* item = static_cast<TdbcCompareItem*>(collection.Add());
    item->SetObject(0, view);
    item->Script(0).Add("CREATE VIEW V_LOOP (ID) AS SELECT ID FROM P_LOOP;", dskCreate, 1, 0);
    item->Script(0).Add("COMMENT ON VIEW V_LOOP IS 'x';", dskAlter, 2, 0);
    // The cycle consists of the item alone. The second call must change nothing, so the two
    // statements plus one stub stay at three.
    item->MarkCircularDependency(0, {item}, nullptr);
    item->MarkCircularDependency(0, {item}, nullptr);
    const TdbcItemScriptList& script = item->Script(0);
    ASSERT_EQ(script.Count(), 3);
    EXPECT_EQ(script.Item(0)->Phase, 0);
    EXPECT_EQ(script.Item(0)->Kind, dskCreate);
    EXPECT_TRUE(script.Item(0)->Text.startsWith("CREATE VIEW V_LOOP"))
        << script.Item(0)->Text.toStdString();
    EXPECT_TRUE(script.Item(0)->Text.contains("CAST(NULL AS INTEGER)"))
        << script.Item(0)->Text.toStdString();
    // rdb$database is the server's own single-row system table, so the stub's SELECT needs none of
    // the objects in the cycle.
    EXPECT_TRUE(script.Item(0)->Text.contains("rdb$database"));
    // The stub has already created the view, so a second CREATE would fail. Only the first word
    // changes, and phase 2 puts the statement behind the stub's phase 0.
    EXPECT_EQ(script.Item(1)->Text, "ALTER VIEW V_LOOP (ID) AS SELECT ID FROM P_LOOP;");
    EXPECT_EQ(script.Item(1)->Phase, 2);
}

TEST(CompareOptionsIB, IniRoundTrip)
{
    RegisterIFCompareInfoProviders();
    TnewIbCompareOptions options;
    // These settings differ from the defaults, so a value that is not saved or not loaded can't
    // pass unnoticed.
    options.CaseSensitive = false;
    options.FindKind(ckGenerator)->FindProperty(cpValue)->Enabled = false;
    options.FindKind(ckTable)->ExclusionList() = {"TMP*"};
    options.FindKind(ckIndex)->Filter()->SetText("IX_*");
    // The braces matter: with QString() this line would declare a function instead of an object.
    TMemIniFile ini(QString{});
    options.SaveToIni(ini, "Compare Options");
    // "?" is returned for a missing entry, so it can't be mistaken for a stored 0 or 1.
    EXPECT_EQ(ini.ReadString("Generator List Compare Options", "Value", "?"), "0");
    // The key must match the stored one letter by letter; changing it would lose settings already
    // saved under it. The 1 shows that switches nobody touched are written too.
    EXPECT_EQ(ini.ReadString("Indices Compare Options", "Expresson", "?"), "1");
    EXPECT_EQ(ini.ReadString("Tables Compare Options", "Item_0", "?"), "TMP*");

    TnewIbCompareOptions loaded;
    loaded.LoadFromIni(ini, "Compare Options");
    EXPECT_FALSE(loaded.CaseSensitive);
    EXPECT_FALSE(loaded.FindKind(ckGenerator)->FindProperty(cpValue)->Enabled);
    TMemIniFile again(QString{});
    // Saving the loaded options again and comparing the whole text covers what is not checked
    // singly, such as the IX_* filter.
    loaded.SaveToIni(again, "Compare Options");
    EXPECT_EQ(again.Text().toStdString(), ini.Text().toStdString());
}

TEST(CompareContext, ProgressCodesAreThinnedOutByTheirSize)
{
    TTestContext context;
    QList<int32_t> passed;
    context.OnProgress = [&](TdbcCompareItemsCollection*, int32_t code, bool) { passed << code; };
    for (int32_t code : {0, 9, 10, 15, 90, 99, 100, 120, 150, 999, 1000, 1050, 1100})
        context.ReportProgress(nullptr, code, false);
    // The codes passed fit a step that grows with the size: each one below 10, tens below 100,
    // fifties below 1000, then hundreds. So 150 is reported, but 1050 is not.
    EXPECT_EQ(passed, QList<int32_t>({0, 9, 10, 90, 100, 150, 1000, 1100}));
}

TEST(CompareContext, ACancelledComparisonKeepsThePairsSoFar)
{
    TIFDatabase database[2];
    TIFGenerators gens[2] = {TIFGenerators(&database[0]), TIFGenerators(&database[1])};
    for (int side = 0; side < 2; ++side) {
        database[side].SetOffline(true);
        for (const char* name : {"G1", "G2", "G3"})
            gens[side].Add()->SetName(name);
    }
    TTestContext context;
    TOfflineCollection collection(ItemClassOf<TIbGeneratorItem>(), &context);
    collection.Kind = ckGenerator;
    collection.MasterCollection = &gens[0];
    collection.TargetCollection = &gens[1];
    int calls = 0;
    // Cancels from inside the second call. Returning null offers no match from the callback.
    collection.OnMatch = [&](TMetaObject*, TdbcCompareItemsCollection*, int32_t, bool&,
                             bool&) -> TMetaObject* {
        if (++calls == 2)
            context.Cancel();
        return nullptr;
    };
    collection.Compare();
    // The item in progress when Cancel() is called is still added, hence 2 and not 1; the third is
    // not reached.
    EXPECT_EQ(collection.Count(), 2);
    // State goes back to 0 after a cancelled run just as after a complete one.
    EXPECT_EQ(collection.State, 0);
}

TEST(CompareSources, BodiesCompareByTheirTokens)
{
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    };
    // Line breaks, spacing around operators and both comment styles do not count. Spaces inside a
    // string literal do, since they are part of its value, and so does the case of identifiers: X
    // and x differ.
    const Case cases[] = {
        {"begin\r\n  x = 1;\r\nend", "begin x=1; end", true},
        {"begin /* note */ x = 1; -- tail\r\nend", "begin x = 1; end", true},
        {"begin x = 'a  b'; end", "begin x = 'a b'; end", false},
        {"begin X = 1; end", "begin x = 1; end", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizedSource(c.A) == NormalizedSource(c.B), c.Same) << c.A << " / " << c.B;
}
