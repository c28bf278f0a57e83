#pragma once

#include "ibmodel/IBGlobal.h"

#include <QList>
#include <QString>

#include <functional>

namespace harlock {

class TIFDatabase;

// One entry of a whole-database dependency list: a name (or "RELATION.COLUMN")
// with its object kind, and for a trigger, constraint or index the table or view it
// belongs to when the row names it (no part of the entry's identity).
struct TIFDependencyEntry {
    QString Name;
    int Kind = 0;
    QString Relation = {};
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
// at their table, or at column level when detailed; views also on the relations
// of their source); extended adds trigger, computed-column, view-column and
// check-constraint rows; withDomains the column and parameter domains and what
// domain checks use; then foreign keys, checks and (Firebird 2 on) expression
// indices of the light lists. A step that asks to stop ends the run with what
// was found. Handlers the progress leaves empty are the database's progress events.
// The kinds' names come from the database's collections, refreshed when outdated; without
// refreshNames (a private copy whose model is thrown away) collections that have not read
// their names are left alone and plain name queries tell the rows apart.
void GetAllDependencies(TIFDatabase* database, QList<TIFDependencyEntry>& dependents,
                        QList<TIFDependencyEntry>& dependedOn, bool extended, bool withDomains,
                        bool detailed, const TIFDependencyProgress& progress = {}, bool refreshNames = true);
// The same without the extended rows.
void GetAllDependencies(TIFDatabase* database, QList<TIFDependencyEntry>& dependents,
                        QList<TIFDependencyEntry>& dependedOn, bool withDomains, bool detailed,
                        const TIFDependencyProgress& progress = {});

} // namespace harlock
