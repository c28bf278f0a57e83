#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

// A database object as the dependency ordering sees it: its name and its
// object kind (a TIFDBObject value).
struct TDepObject {
    QString Name;
    int32_t Kind = 0;

    // The kind in decimal digits followed by the name ("1CUSTOMERS").
    QString Key() const { return QString::number(Kind) + Name; }
    bool operator==(const TDepObject& other) const = default;
};
using TDepObjectList = std::vector<TDepObject>;

// One component of the dependency graph.
struct TDepChain {
    // The component's objects in dependency order; empty when its cycles could
    // not be broken.
    TDepObjectList Objects;
    // Objects that lost all their edges when cycles were broken.
    TDepObjectList Released;
    // Objects written twice: first without the part that closes a cycle.
    TDepObjectList SecondPass;
};

struct TDepChains {
    int32_t Count = 0;
    std::vector<TDepChain> Chains;
    // The selected objects and all they depend on, sorted by name.
    TDepObjectList Reached;
    // The selected objects and all that depend on them, sorted by name
    // (case-sensitively); filled only when asked for.
    TDepObjectList Dependents;
};

// What the cycle handler gets for one component with cycles: its edges (the
// dependent object in FromList, the object it depends on in ToList) and the
// objects on each cycle.
struct TDepCycles {
    TDepObjectList FromList;
    TDepObjectList ToList;
    int32_t CycleCount = 0;
    std::vector<TDepObjectList> Cycles;
};

// Removes edges from the cycles' FromList/ToList and fills Released and
// SecondPass; true when the remaining edges should be sorted again.
using TDepCycleHandler =
    std::function<bool(TDepCycles& cycles, TDepObjectList& released, TDepObjectList& secondPass)>;

// Orders objects by their dependencies: entry i of dependents depends on entry
// i of dependencies. selected (empty: all) chooses the objects whose reach is
// reported; collectDependents asks for the objects that depend on them too.
// Every weakly connected component becomes one chain; a component with a cycle
// goes to the cycle handler and its remaining edges are sorted again.
void BuildDependencyChains(const TDepObjectList& dependents, const TDepObjectList& dependencies,
                           const TDepObjectList* selected, bool collectDependents,
                           std::unique_ptr<TDepChains>& chains,
                           const TDepCycleHandler& cycleHandler);

void FreeDependencyChains(std::unique_ptr<TDepChains>& chains);

// The InterBase/Firebird policy: on each cycle, the first domain gives up its
// dependencies (its CHECK), the first table those on anything but domains, the
// first procedure its dependencies (its body); such domains and procedures are
// written in two passes.
bool BreakDependencyCycles(TDepCycles& cycles, TDepObjectList& released,
                           TDepObjectList& secondPass);

} // namespace harlock
