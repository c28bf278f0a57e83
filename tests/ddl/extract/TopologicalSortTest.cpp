/*
 * Checks that BuildDependencyChains turns two parallel lists, where entry i of the first depends
 * on entry i of the second, into chains that put objects after what they need, and that a handler
 * decides what happens to cycles. A table of small graphs pins exact orders, and further tests
 * cover the selection, the key comparison and a handler that refuses. Two tests with random graphs
 * check only the rules an order must keep, since the exact order is not known beforehand.
 */
#include "ddl/Topological_Sort.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace harlock;

namespace {

// "11:P1" is the procedure P1.
TDepObject Obj(const QString& text)
{
    const int colon = int(text.indexOf(u':'));
    return TDepObject{text.mid(colon + 1), text.left(colon).toInt()};
}

// Reverses Obj for a whole list, joined by blanks, as in "0:D 1:T". An empty list gives an empty
// string, which the table below uses for "nothing expected".
std::string Text(const TDepObjectList& list)
{
    QStringList parts;
    for (const TDepObject& o : list)
        parts << QString::number(o.Kind) + u':' + o.Name;
    return parts.join(u' ').toStdString();
}

// One graph and what must come of it. The order of the expected chains matters, as the test
// compares them by index.
struct ChainCase {
    const char* title;
    // "dependent>dependency" pairs.
    std::vector<const char*> pairs;
    // Per chain: objects, second pass and released, as Text gives them.
    std::vector<std::array<const char*, 3>> chains;
};

class DependencyChains : public testing::TestWithParam<ChainCase> {};

TEST_P(DependencyChains, OrderCyclesAndSecondPass)
{
    const ChainCase& c = GetParam();
    TDepObjectList dependents, dependencies;
    for (const char* pair : c.pairs) {
        const QStringList ends = QString::fromLatin1(pair).split(u'>');
        dependents.push_back(Obj(ends[0]));
        dependencies.push_back(Obj(ends[1]));
    }
    std::unique_ptr<TDepChains> chains;
    // With a null selection and the flag off only the chains are built, which is why Reached and
    // Dependents must be empty below.
    BuildDependencyChains(dependents, dependencies, nullptr, false, chains, BreakDependencyCycles);
    ASSERT_TRUE(chains);
    ASSERT_EQ(chains->Count, int32_t(c.chains.size())) << c.title;
    ASSERT_EQ(chains->Chains.size(), c.chains.size());
    for (size_t i = 0; i < c.chains.size(); ++i) {
        const TDepChain& chain = chains->Chains[i];
        EXPECT_EQ(Text(chain.Objects), std::string(c.chains[i][0])) << c.title << " #" << i;
        EXPECT_EQ(Text(chain.SecondPass), std::string(c.chains[i][1])) << c.title << " #" << i;
        EXPECT_EQ(Text(chain.Released), std::string(c.chains[i][2])) << c.title << " #" << i;
    }
    EXPECT_TRUE(chains->Reached.empty());
    EXPECT_TRUE(chains->Dependents.empty());
    FreeDependencyChains(chains);
    EXPECT_FALSE(chains);
}

// Where a cycle is broken with a second pass, the object in the second column gives up its edges.
// In the ring A>B, B>C, C>A, A loses A>B, so B>C and C>A remain and the order is A, C, B. When P1
// also gives up P1>G, nothing else holds G, so G moves from the chain to the third column. The
// table cycle still gets an order without a second pass; a cycle of views alone leaves the chain
// empty.
const ChainCase kChainCases[] = {
    {"no pairs", {}, {}},
    {"self reference and duplicate edges",
     {"1:T>1:T", "1:ORDERS>1:CUSTOMERS", "1:ORDERS>1:CUSTOMERS", "1:ORDERS>0:DMONEY"},
     {{"1:T", "", ""}, {"1:CUSTOMERS 0:DMONEY 1:ORDERS", "", ""}}},
    {"only a self reference: a vertex without edges", {"11:P>11:P"}, {{"11:P", "", ""}}},
    {"separate components keep their own chains",
     {"2:V1>1:T1", "2:V2>1:T2", "1:T1>0:D1"},
     {{"0:D1 1:T1 2:V1", "", ""}, {"1:T2 2:V2", "", ""}}},
    {"a longer chain sorts every object after those it depends on",
     {"14:TRG>1:T", "14:TRG>17:GEN", "2:V>1:T", "11:P>2:V", "1:T>0:D"},
     {{"0:D 1:T 17:GEN 14:TRG 2:V 11:P", "", ""}}},
    {"domain check refers to the table using the domain",
     {"1:T>0:D", "0:D>1:T"},
     {{"0:D 1:T", "0:D", ""}}},
    {"mutually recursive procedures: the first gets an empty body first",
     {"11:P1>11:P2", "11:P2>11:P1"},
     {{"11:P1 11:P2", "11:P1", ""}}},
    {"three procedures in a ring",
     {"11:A>11:B", "11:B>11:C", "11:C>11:A"},
     {{"11:A 11:C 11:B", "11:A", ""}}},
    {"an object that loses all its edges is released",
     {"11:P1>17:G", "11:P1>11:P2", "11:P2>11:P1"},
     {{"11:P1 11:P2", "11:P1", "17:G"}}},
    {"tables in a foreign-key cycle keep their domains",
     {"1:T1>1:T2", "1:T2>1:T1", "1:T1>0:D"},
     {{"0:D 1:T1 1:T2", "", ""}}},
    {"views only: no edge removed, the chain stays empty",
     {"2:V1>2:V2", "2:V2>2:V1", "2:V1>1:T"},
     {{"", "", ""}}},
    // The procedure gives up both its edges (two removed for two cycles), so the
    // re-sort splits the component: the view cycle stays unsorted there.
    {"a view cycle beside a procedure cycle in one component",
     {"2:V1>2:V2", "2:V2>2:V1", "11:P1>11:P2", "11:P2>11:P1", "11:P1>2:V1"},
     {{"11:P1 11:P2", "11:P1", ""}}},
    {"a view cycle beside a procedure cycle, the view depending on the procedure",
     {"2:V1>2:V2", "2:V2>2:V1", "11:P1>11:P2", "11:P2>11:P1", "2:V1>11:P1"},
     {{"", "11:P1", ""}}},
    {"two cycles through one procedure",
     {"11:P2>11:P1", "11:P1>11:P2", "11:P2>11:P3", "11:P3>11:P2"},
     {{"11:P2 11:P1 11:P3", "11:P2", ""}}},
};

// GoogleTest finds this by the argument's type and prints the title for a parameter; without it
// the struct would show up as raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.title;
}

INSTANTIATE_TEST_SUITE_P(Cases, DependencyChains, testing::ValuesIn(kChainCases),
                         [](const testing::TestParamInfo<ChainCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // titles with their blanks and commas cannot serve; the index is also
                             // unique.
                             return "Case" + std::to_string(info.index);
                         });

TEST(DependencyChainsSelection, ReachedAndDependents)
{
    // ORDERS -> CUSTOMERS -> DNAME; V_ORDERS -> ORDERS; LONELY is no vertex.
    const TDepObjectList dependents = {Obj("1:ORDERS"), Obj("1:CUSTOMERS"), Obj("2:V_ORDERS"),
                                       Obj("1:items")};
    const TDepObjectList dependencies = {Obj("1:CUSTOMERS"), Obj("0:DNAME"), Obj("1:ORDERS"),
                                         Obj("1:ORDERS")};
    const TDepObjectList selected = {Obj("1:ORDERS"), Obj("1:LONELY")};

    std::unique_ptr<TDepChains> chains;
    BuildDependencyChains(dependents, dependencies, &selected, true, chains, BreakDependencyCycles);
    // Reached holds the selected ORDERS and all it needs, directly or not, and comes sorted by
    // name: CUSTOMERS stands before DNAME although it depends on it. LONELY occurs in no pair and
    // is left out.
    EXPECT_EQ(Text(chains->Reached), "1:CUSTOMERS 0:DNAME 1:ORDERS");
    // Case-sensitive order puts the lower-case name last.
    EXPECT_EQ(Text(chains->Dependents), "1:ORDERS 2:V_ORDERS 1:items");

    // The same pointer is used again, so this also shows that a new build replaces the old result:
    // Dependents was filled above and must be empty now.
    BuildDependencyChains(dependents, dependencies, &selected, false, chains,
                          BreakDependencyCycles);
    EXPECT_EQ(Text(chains->Reached), "1:CUSTOMERS 0:DNAME 1:ORDERS");
    EXPECT_TRUE(chains->Dependents.empty());

    const TDepObjectList onlyLonely = {Obj("1:LONELY")};
    BuildDependencyChains(dependents, dependencies, &onlyLonely, true, chains,
                          BreakDependencyCycles);
    EXPECT_TRUE(chains->Reached.empty());
    EXPECT_TRUE(chains->Dependents.empty());
    // The selection does not limit the chains: the one component of the graph is there although
    // nothing selected belongs to it.
    EXPECT_EQ(chains->Count, 1);
}

TEST(DependencyChainsSelection, KeysTellKindsApartAndCompareCaseSensitively)
{
    // A table and a domain of the same name, and names that differ in case only.
    const TDepObjectList dependents = {Obj("1:X"), Obj("1:x")};
    // Were kinds ignored, 1:X>0:X would be a self reference; were case ignored, 1:x>1:X would be
    // one. Either mistake would lose an object from the expected order.
    const TDepObjectList dependencies = {Obj("0:X"), Obj("1:X")};
    std::unique_ptr<TDepChains> chains;
    BuildDependencyChains(dependents, dependencies, nullptr, false, chains, BreakDependencyCycles);
    ASSERT_EQ(chains->Count, 1);
    EXPECT_EQ(Text(chains->Chains[0].Objects), "0:X 1:X 1:x");
}

TEST(DependencyChainsHandler, RefusingHandlerLeavesTheChainEmptyAndIsCalledOncePerComponent)
{
    int calls = 0;
    // The handler sees the cyclic component with all its edges, also B>T, which is in no cycle.
    // V>T2 forms a component without a cycle and must not lead to a call.
    TDepCycleHandler refuse = [&](TDepCycles& cycles, TDepObjectList&, TDepObjectList&) {
        ++calls;
        EXPECT_EQ(cycles.CycleCount, 1);
        EXPECT_EQ(Text(cycles.Cycles.at(0)), "11:A 11:B");
        EXPECT_EQ(Text(cycles.FromList), "11:A 11:B 11:B");
        EXPECT_EQ(Text(cycles.ToList), "11:B 11:A 1:T");
        return false;
    };
    const TDepObjectList dependents = {Obj("11:A"), Obj("11:B"), Obj("11:B"), Obj("2:V")};
    const TDepObjectList dependencies = {Obj("11:B"), Obj("11:A"), Obj("1:T"), Obj("1:T2")};
    std::unique_ptr<TDepChains> chains;
    BuildDependencyChains(dependents, dependencies, nullptr, false, chains, refuse);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(chains->Count, 2);
    // The refused component keeps its place as an empty chain, and the component after it is still
    // sorted.
    EXPECT_TRUE(chains->Chains[0].Objects.empty());
    EXPECT_EQ(Text(chains->Chains[1].Objects), "1:T2 2:V");
}

} // namespace

namespace {

// Random acyclic graphs: every object is listed once, in one chain, after every
// object it depends on.
TEST(DependencyChainsProperty, RandomAcyclicGraphsAreOrdered)
{
    // With a fixed seed the engine gives the same numbers on every platform, so a failing round
    // can be repeated.
    std::mt19937 random(20261221);
    for (int round = 0; round < 50; ++round) {
        const int n = 2 + int(random() % 60);
        TDepObjectList dependents, dependencies;
        for (int e = 0; e < n * 2; ++e) {
            const int a = int(random() % n), b = int(random() % n);
            if (a == b)
                continue;
            // Edges point from the higher number to the lower: no cycle.
            const int from = std::max(a, b), to = std::min(a, b);
            dependents.push_back(TDepObject{QString("T%1").arg(from), 1});
            dependencies.push_back(TDepObject{QString("T%1").arg(to), 1});
        }
        std::unique_ptr<TDepChains> chains;
        BuildDependencyChains(dependents, dependencies, nullptr, false, chains,
                              BreakDependencyCycles);
        QHash<QString, std::pair<size_t, size_t>> place; // chain, position
        for (size_t c = 0; c < chains->Chains.size(); ++c)
            for (size_t i = 0; i < chains->Chains[c].Objects.size(); ++i) {
                const QString key = chains->Chains[c].Objects[i].Key();
                ASSERT_FALSE(place.contains(key)) << "listed twice: " << key.toStdString();
                place.insert(key, {c, i});
            }
        for (size_t e = 0; e < dependents.size(); ++e) {
            // SIZE_MAX stands for an object that no chain lists. The first check rules it out for
            // the dependent, and the equality check then rules it out for the dependency as well.
            const auto from = place.value(dependents[e].Key(), {SIZE_MAX, 0});
            const auto to = place.value(dependencies[e].Key(), {SIZE_MAX, 0});
            ASSERT_NE(from.first, SIZE_MAX);
            ASSERT_EQ(from.first, to.first) << "one component, one chain";
            EXPECT_GT(from.second, to.second)
                << dependents[e].Name.toStdString() << " before its dependency "
                << dependencies[e].Name.toStdString();
        }
    }
}

} // namespace

namespace {

// Random call graphs of procedures, cycles included: every procedure is listed
// once (in a chain or as released); every call of a procedure that is written
// in one pass comes after the procedure it calls.
TEST(DependencyChainsProperty, RandomProcedureCyclesAreAlwaysBroken)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const int n = 2 + int(random() % 30);
        TDepObjectList dependents, dependencies;
        for (int e = 0; e < n * 2; ++e) {
            dependents.push_back(TDepObject{QString("P%1").arg(random() % n), 11});
            dependencies.push_back(TDepObject{QString("P%1").arg(random() % n), 11});
        }
        std::unique_ptr<TDepChains> chains;
        BuildDependencyChains(dependents, dependencies, nullptr, false, chains,
                              BreakDependencyCycles);
        QHash<QString, std::pair<size_t, size_t>> place;
        QSet<QString> released, secondPass;
        for (size_t c = 0; c < chains->Chains.size(); ++c) {
            const TDepChain& chain = chains->Chains[c];
            for (size_t i = 0; i < chain.Objects.size(); ++i) {
                const QString key = chain.Objects[i].Key();
                ASSERT_FALSE(place.contains(key)) << "listed twice: " << key.toStdString();
                place.insert(key, {c, i});
            }
            for (const TDepObject& o : chain.Released) {
                // A released procedure must not stand in a chain too, whereas one in SecondPass
                // may: its empty body is written at its place in Objects.
                ASSERT_FALSE(place.contains(o.Key()));
                released.insert(o.Key());
            }
            for (const TDepObject& o : chain.SecondPass)
                secondPass.insert(o.Key());
        }
        for (size_t e = 0; e < dependents.size(); ++e) {
            const QString from = dependents[e].Key(), to = dependencies[e].Key();
            EXPECT_TRUE(place.contains(from) || released.contains(from)) << from.toStdString();
            // A second-pass procedure first exists with an empty body, so its own calls put no
            // demand on the order, and a self call never can. With P1>P2, P2>P1 and P1 in
            // SecondPass, only P2>P1 is checked.
            if (from == to || secondPass.contains(from))
                continue;
            // The caller is written in one pass, so its edge still stands and neither end may have
            // been released.
            ASSERT_TRUE(place.contains(from) && place.contains(to));
            EXPECT_EQ(place[from].first, place[to].first);
            EXPECT_GT(place[from].second, place[to].second);
        }
    }
}

} // namespace
