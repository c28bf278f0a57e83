#pragma once

#include <QString>
#include <QStringList>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;

// The relation names a select reads, as stored (quoted ones as written, others in upper
// case); false when the statement does not parse.
bool SelectRelationNames(const QString& text, QStringList& names);
// Whether the select reads a stored procedure; true when that cannot be told.
bool SelectUsesProcedures(TpFIBDatabase& database, TFIBTransaction& transaction,
                          const QString& text);
// Installs SelectUsesProcedures as the data-access layer's record-count hook.
void InstallSelectUsesProceduresHook();

} // namespace harlock
