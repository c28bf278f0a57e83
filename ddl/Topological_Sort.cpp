/*
 * Turns two parallel lists, dependents and what they depend on, into chains in which an object
 * comes after the objects it needs. BuildDependencyChains numbers the objects as vertices, splits
 * the graph into weakly connected components and sorts each component that has no cycle. A
 * component with a cycle goes to the handler, which cuts edges in the lists it is given; a
 * recursive call orders what is left, and its chains are joined into the one chain of that
 * component. BreakDependencyCycles is such a handler and keeps the count of edge ends that tells
 * which objects dropped out of the graph.
 */
#include "ddl/Topological_Sort.h"

#include <QHash>
#include <QSet>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/strong_components.hpp>
#include <boost/graph/topological_sort.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace harlock {

namespace {

// Object kinds that the cycle policy looks for (TIFDBObject values).
constexpr int32_t KindDomain = 0;
constexpr int32_t KindTable = 1;
constexpr int32_t KindProcedure = 11;

using TDirectedGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
using TUndirectedGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using TEdge = std::pair<int, int>; // dependent, dependency

// The vertices (selection included) reachable from the start vertices along
// the given adjacency, each once, ascending.
std::vector<int> Reach(const std::vector<int>& start, const std::vector<std::vector<int>>& adjacent)
{
    std::vector<char> seen(adjacent.size(), 0);
    std::vector<int> stack;
    for (int v : start)
        if (!seen[size_t(v)]) {
            // Marked when pushed and not when popped, so a vertex is on the stack at most once and
            // the walk ends on a cycle too.
            seen[size_t(v)] = 1;
            stack.push_back(v);
        }
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (int w : adjacent[size_t(v)])
            if (!seen[size_t(w)]) {
                seen[size_t(w)] = 1;
                stack.push_back(w);
            }
    }
    std::vector<int> result;
    for (size_t v = 0; v < seen.size(); ++v)
        if (seen[v])
            result.push_back(int(v));
    return result;
}

// Vertices and Edges hold numbers of the whole graph, not positions inside the component.
struct TComponent {
    std::vector<int> Vertices; // ascending
    std::vector<TEdge> Edges;  // in input order
};

} // namespace

// Vertices are numbered by first appearance in the pairs, and this numbering sets the order of the
// chains and of the objects in a cycle. chains is replaced before anything else, so empty input
// gives an object with Count 0 and not a null pointer. The recursion ends only if a handler that
// returns true has removed at least one edge; otherwise the same edges would come back unchanged.
void BuildDependencyChains(const TDepObjectList& dependents, const TDepObjectList& dependencies,
                           const TDepObjectList* selected, bool collectDependents,
                           std::unique_ptr<TDepChains>& chains,
                           const TDepCycleHandler& cycleHandler)
{
    chains = std::make_unique<TDepChains>();
    if (dependents.empty())
        return;

    // Vertex table.
    TDepObjectList vertexNames;
    QHash<QString, int> vertexKeys;
    // The number is the position in vertexNames, so the hash and the list have to grow together.
    // Objects with equal keys share one vertex.
    auto vertexOf = [&](const TDepObject& object) {
        const QString key = object.Key();
        const auto it = vertexKeys.constFind(key);
        if (it != vertexKeys.constEnd())
            return it.value();
        const int v = int(vertexNames.size());
        vertexKeys.insert(key, v);
        vertexNames.push_back(object);
        return v;
    };

    // Edges without self references and duplicates.
    std::vector<TEdge> edges;
    QSet<quint64> seenEdges;
    // Surplus entries of the longer list are ignored.
    const size_t pairCount = std::min(dependents.size(), dependencies.size());
    for (size_t i = 0; i < pairCount; ++i) {
        const int from = vertexOf(dependents[i]);
        const int to = vertexOf(dependencies[i]);
        // Both ends are in the vertex table by now, so an object that refers only to itself still
        // becomes a chain of one object.
        if (from == to)
            continue;
        // Both numbers fit one key: from 2 and to 5 give 2 * 2^32 + 5 = 8589934597, while from 5
        // and to 2 give another key.
        const quint64 id = (quint64(uint32_t(from)) << 32) | uint32_t(to);
        if (seenEdges.contains(id))
            continue;
        seenEdges.insert(id);
        edges.emplace_back(from, to);
    }
    const int vertexCount = int(vertexNames.size());

    // Selection: objects outside every pair are no vertices.
    std::vector<int> selection;
    // The selection only affects Reached and Dependents; the chains further down cover every
    // component with or without it.
    if (selected)
        for (const TDepObject& object : *selected) {
            const auto it = vertexKeys.constFind(object.Key());
            if (it != vertexKeys.constEnd())
                selection.push_back(it.value());
        }

    if (!selection.empty()) {
        // forward leads from an object to what it depends on, backward to the objects that depend
        // on it.
        std::vector<std::vector<int>> forward(static_cast<size_t>(vertexCount)),
            backward(static_cast<size_t>(vertexCount));
        for (const TEdge& e : edges) {
            forward[size_t(e.first)].push_back(e.second);
            backward[size_t(e.second)].push_back(e.first);
        }
        for (int v : Reach(selection, forward))
            chains->Reached.push_back(vertexNames[size_t(v)]);
        if (collectDependents)
            for (int v : Reach(selection, backward))
                chains->Dependents.push_back(vertexNames[size_t(v)]);
        // Reach returns ascending vertices and the sort is stable, so names that differ only in
        // case keep their order of first appearance.
        std::stable_sort(chains->Reached.begin(), chains->Reached.end(),
                         [](const TDepObject& a, const TDepObject& b) {
                             return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
                         });
        std::stable_sort(chains->Dependents.begin(), chains->Dependents.end(),
                         [](const TDepObject& a, const TDepObject& b) { return a.Name < b.Name; });
    }

    // Weakly connected components, numbered by their lowest vertex.
    TUndirectedGraph undirected(static_cast<size_t>(vertexCount));
    for (const TEdge& e : edges)
        boost::add_edge(size_t(e.first), size_t(e.second), undirected);
    std::vector<int> weak(static_cast<size_t>(vertexCount));
    boost::connected_components(undirected, weak.data());
    // Maps the library's component numbers to positions in components; -1 means not met yet.
    // Labels 1, 0, 1 for the vertices 0, 1, 2 put 0 and 2 into component 0 and 1 into component 1.
    // There are at most as many components as vertices, so the size is enough.
    std::vector<int> componentIndex(static_cast<size_t>(vertexCount), -1);
    std::vector<TComponent> components;
    for (int v = 0; v < vertexCount; ++v) {
        int& index = componentIndex[size_t(weak[size_t(v)])];
        if (index < 0) {
            index = int(components.size());
            components.emplace_back();
        }
        components[size_t(index)].Vertices.push_back(v);
    }
    auto componentOf = [&](int v) { return componentIndex[size_t(weak[size_t(v)])]; };
    // Looking at one end is enough, as an edge joins both ends into the same weak component.
    for (const TEdge& e : edges)
        components[size_t(componentOf(e.first))].Edges.push_back(e);

    // Strongly connected components: one of more than one vertex is a cycle.
    TDirectedGraph directed(static_cast<size_t>(vertexCount));
    for (const TEdge& e : edges)
        boost::add_edge(size_t(e.first), size_t(e.second), directed);
    std::vector<int> strong(static_cast<size_t>(vertexCount));
    const int strongCount = int(boost::strong_components(directed, strong.data()));
    std::vector<std::vector<int>> strongMembers(static_cast<size_t>(strongCount));
    for (int v = 0; v < vertexCount; ++v)
        strongMembers[size_t(strong[size_t(v)])].push_back(v);

    chains->Count = int32_t(components.size());
    chains->Chains.resize(components.size());
    for (size_t c = 0; c < components.size(); ++c) {
        const TComponent& component = components[c];
        TDepChain& chain = chains->Chains[c];

        std::vector<int> cycleIds;
        for (int v : component.Vertices) {
            const int s = strong[size_t(v)];
            // A cycle is noted only at its lowest member, so it is listed once: for the members 1,
            // 4 and 6 only v = 1 adds it.
            if (strongMembers[size_t(s)].size() > 1 && strongMembers[size_t(s)].front() == v)
                cycleIds.push_back(s);
        }

        // topological_sort throws on a cycle, so this branch depends on the check above and on
        // self references having been left out of the edges.
        if (cycleIds.empty()) {
            // The component's own graph needs vertices from 0 without gaps: the vertices 2, 5, 7
            // become 0, 1, 2, and an edge from 5 to 7 becomes one from 1 to 2.
            QHash<int, size_t> local;
            for (size_t i = 0; i < component.Vertices.size(); ++i)
                local.insert(component.Vertices[i], i);
            TDirectedGraph graph(component.Vertices.size());
            for (const TEdge& e : component.Edges)
                boost::add_edge(local.value(e.first), local.value(e.second), graph);
            // Reverse topological order: every vertex after those it has an edge to.
            std::vector<size_t> order;
            order.reserve(component.Vertices.size());
            boost::topological_sort(graph, std::back_inserter(order));
            for (size_t i : order)
                chain.Objects.push_back(vertexNames[size_t(component.Vertices[i])]);
            continue;
        }

        TDepCycles cycles;
        cycles.CycleCount = int32_t(cycleIds.size());
        for (int s : cycleIds) {
            TDepObjectList& cycle = cycles.Cycles.emplace_back();
            for (int v : strongMembers[size_t(s)])
                cycle.push_back(vertexNames[size_t(v)]);
        }
        // All edges of the component are handed over, not only those on a cycle, because the
        // nested build has to order the remaining objects as well.
        for (const TEdge& e : component.Edges) {
            cycles.FromList.push_back(vertexNames[size_t(e.first)]);
            cycles.ToList.push_back(vertexNames[size_t(e.second)]);
        }
        // On refusal Objects stays empty, yet the chain still counts, and whatever the handler
        // already put into Released and SecondPass stays there.
        if (!cycleHandler || !cycleHandler(cycles, chain.Released, chain.SecondPass))
            continue;
        std::unique_ptr<TDepChains> nested;
        // The cuts may split the component into several chains. No remaining edge joins them, so
        // putting them one after another keeps the order valid. An object without any edge left is
        // in no pair any more, so the nested build does not place it in Objects; it is found
        // through Released.
        BuildDependencyChains(cycles.FromList, cycles.ToList, nullptr, collectDependents, nested,
                              cycleHandler);
        for (const TDepChain& part : nested->Chains) {
            chain.Objects.insert(chain.Objects.end(), part.Objects.begin(), part.Objects.end());
            chain.SecondPass.insert(chain.SecondPass.end(), part.SecondPass.begin(),
                                    part.SecondPass.end());
            chain.Released.insert(chain.Released.end(), part.Released.begin(), part.Released.end());
        }
    }
}

void FreeDependencyChains(std::unique_ptr<TDepChains>& chains)
{
    chains.reset();
}

// Edges are picked by their dependent end over the whole component, so an edge that leads out of
// the cycle is cut as well. The lists stay parallel throughout.
bool BreakDependencyCycles(TDepCycles& cycles, TDepObjectList& released, TDepObjectList& secondPass)
{
    // How often each object is an end of an edge.
    QHash<QString, int> endKeys;
    for (size_t i = 0; i < cycles.FromList.size(); ++i) {
        ++endKeys[cycles.FromList[i].Key()];
        ++endKeys[cycles.ToList[i].Key()];
    }
    // An object is released when its last edge end goes: with two edges the first cut lowers the
    // count to 1 and the second releases it.
    auto dropEnd = [&](const TDepObject& object) {
        const auto it = endKeys.find(object.Key());
        if (it == endKeys.end())
            return;
        if (--it.value() == 0) {
            endKeys.erase(it);
            released.push_back(object);
        }
    };

    int removed = 0;
    for (const TDepObjectList& cycle : cycles.Cycles) {
        auto firstOf = [&](int32_t kind) -> std::optional<TDepObject> {
            for (const TDepObject& object : cycle)
                if (object.Kind == kind)
                    return object;
            return std::nullopt;
        };
        const std::optional<TDepObject> domain = firstOf(KindDomain);
        const std::optional<TDepObject> table = firstOf(KindTable);
        const std::optional<TDepObject> procedure = firstOf(KindProcedure);
        // A cycle with none of the three kinds stays as it is and adds nothing to removed.
        if (!domain && !table && !procedure)
            continue;

        bool domainCut = false;
        bool procedureCut = false;
        // Runs backwards, so an erase shifts only entries that were already looked at.
        for (size_t i = cycles.FromList.size(); i-- > 0;) {
            const TDepObject& from = cycles.FromList[i];
            const TDepObject& to = cycles.ToList[i];
            const bool byDomain = domain && from == *domain;
            const bool byTable = table && from == *table && to.Kind != KindDomain;
            const bool byProcedure = procedure && from == *procedure;
            if (!byDomain && !byTable && !byProcedure)
                continue;
            domainCut = domainCut || byDomain;
            procedureCut = procedureCut || byProcedure;
            // from and to refer into the lists, so both objects are copied before the erase makes
            // the references invalid.
            const TDepObject fromEnd = from;
            const TDepObject toEnd = to;
            cycles.FromList.erase(cycles.FromList.begin() + ptrdiff_t(i));
            cycles.ToList.erase(cycles.ToList.begin() + ptrdiff_t(i));
            dropEnd(fromEnd);
            dropEnd(toEnd);
            ++removed;
        }
        // Only a domain that really lost an edge is written twice. A table gets no second pass
        // here.
        if (domainCut)
            secondPass.push_back(TDepObject{domain->Name, KindDomain});
        if (procedureCut)
            secondPass.push_back(TDepObject{procedure->Name, KindProcedure});
    }
    // Compares totals only: one cycle may have lost several edges and another none. A cycle that
    // remains is found by the nested build, which calls the handler again.
    return removed >= cycles.CycleCount;
}

} // namespace harlock
