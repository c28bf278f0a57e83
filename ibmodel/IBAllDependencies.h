#pragma once

#include "ibmodel/IBGlobal.h"

#include <QList>
#include <QString>

#include <functional>

namespace harlock {

class TIFDatabase;

// One entry of a whole-database dependency list: a name (or "RELATION.COLUMN")
// with its object kind.
struct TIFDependencyEntry {
    QString Name;
    int Kind = 0;
    bool operator==(const TIFDependencyEntry& other) const
    {
        return Name == other.Name && Kind == other.Kind;
    }
};

// The progress of GetAllDependencies: the number of steps at the start, then a
// call per row, constraint or index that answers true to stop.
struct TIFDependencyProgress {
    std::function<void(int steps)> Start;
    std::function<bool()> Step;
};

// Which object of the database depends on which: dependents[i] depends on
// dependedOn[i], in the order found. Reads rdb$dependencies (computed columns
// at their table, or at column level when detailed), with withDomains the
// column and parameter domains, and the foreign keys of the constraint list.
// A step that asks to stop ends the run with what was found.
void GetAllDependencies(TIFDatabase* database, QList<TIFDependencyEntry>& dependents,
                        QList<TIFDependencyEntry>& dependedOn, bool withDomains, bool detailed,
                        const TIFDependencyProgress& progress = {});

} // namespace harlock
