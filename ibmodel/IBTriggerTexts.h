#pragma once

#include "ibmodel/IBPsqlBuilders.h"

#include <QString>

#include <cstdint>

namespace harlock {

class TIFDatabase;

// Owners whose triggers one refresh reads.
enum TTriggerOwnerKind { tokTableOwner, tokViewOwner, tokDatabaseOwner };

// The refresh query of triggers joined with their messages. Columns: 0 name, 1 owner,
// 2 inactive, 3 type, 4 source, 5 sequence, 6 system flag, 7 description, 8 name,
// 9 message, 10 message number. Parameters: P0 the owner (P0 the trigger for database
// triggers), P1 the trigger. allOwners reads the triggers of every owner at once.
QString TriggerRefreshQuery(TTriggerOwnerKind owner, bool allOwners, bool oneTrigger);

// The firing of a stored RDB$TRIGGER_TYPE: table triggers fire before on odd codes;
// database and DDL triggers are read one above codes below 16384 and fire before on
// even ones.
struct TTriggerFiring {
    bool Before = false;
    TTriggerEvents Events = 0;
};
TTriggerFiring TriggerFiringFromType(int64_t storedType, bool databaseTrigger);

// "ALTER TRIGGER name ACTIVE;" or INACTIVE.
QString TriggerActivityStatement(TIFDatabase* database, const QString& name, bool inactive);
QString TriggerDropStatement(TIFDatabase* database, const QString& name);
// COMMENT ON TRIGGER on servers that have it, else the UPDATE of RDB$TRIGGERS; the value
// is ":VALUE" when asParameter, else the escaped comment. owner is empty for database
// triggers.
QString TriggerCommentStatement(TIFDatabase* database, const QString& name, const QString& owner,
                                const QString& comment, bool asParameter);

} // namespace harlock
