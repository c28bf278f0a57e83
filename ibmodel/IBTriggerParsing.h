#pragma once

#include "ibmodel/IBPsqlBuilders.h"
#include "sqlparse/script/PrecompilerError.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace harlock {

class TIFDatabase;
class TIFParameters;

// What the precompiler found in an edited trigger.
struct TParsedTrigger {
    QString Definition; // the text that was precompiled
    QString TriggerName;
    QString TableName; // table triggers only
    int32_t Position = 0;
    bool Active = true;
    bool Before = false;
    TTriggerEvents Events = 0;
};

// Checks an edited table trigger without the server: the header, declarations and
// body run together behind CREATE TRIGGER name FOR table (or the body alone when it
// holds the whole definition). On success the variables are refilled from the
// declarations and the header, declarations and body lists are rewritten; on failure
// only the error changes. triggerName and tableName give the names to use and come
// back as the text declares them.
bool ParseTriggerSource(TIFDatabase* database, QStringList& header, QStringList& declarations,
                        TPrecompilerError& error, TParsedTrigger& result,
                        const QString& triggerName, const QString& tableName,
                        TIFParameters* variables, QStringList& body);
// The same for a database or DDL trigger (no table).
bool ParseDBTriggerSource(TIFDatabase* database, QStringList& header, QStringList& declarations,
                          TPrecompilerError& error, TParsedTrigger& result,
                          const QString& triggerName, TIFParameters* variables, QStringList& body);

} // namespace harlock
