#include "settings/SQLToolOptions.h"

namespace harlock {

void TSQLMonitorOptions::SetDefaults()
{
    ResetToInitialValues(this);
    SQLMonitorOperations = DefaultOperations();
}

TSQLMonitorOptions::TSQLMonitorOperations TSQLMonitorOptions::DefaultOperations() const
{
    return TSQLMonitorOperations(sqlmConnect | sqlmCreate | sqlmDrop | sqlmDialect |
                                 sqlmDisconnect | sqlmBegin | sqlmCommit | sqlmRollback |
                                 sqlmShow | sqlmExecute);
}

} // namespace harlock
