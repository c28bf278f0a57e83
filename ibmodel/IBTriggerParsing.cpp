/*
 * Checks edited trigger source by precompiling it locally, then hands back what the precompiler
 * found. The entry points for table and database triggers share one worker and differ in the flag
 * and table name they pass. The worker joins header, declarations and body into one text,
 * precompiles it, and rewrites the caller's lists only after success, so a rejected edit stays as
 * typed.
 */
#include "ibmodel/IBTriggerParsing.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "sqlparse/script/PsqlContext.h"

namespace harlock {

namespace {

bool ParseSource(TIFDatabase* database, bool databaseTrigger, QStringList& header,
                 QStringList& declarations, TPrecompilerError& error, TParsedTrigger& result,
                 const QString& triggerName, const QString& tableName, TIFParameters* variables,
                 QStringList& body)
{
    // Reset before the database check, so a null database returns false with no precompiler error
    // set.
    error = NoPrecompilerError();
    if (!database)
        return false;
    QString text = LinesText(body);
    if (!IsWholeSourceBody(header, declarations)) {
        const QString parts = LinesText(header) + LinesText(declarations) + text;
        // One arg() call with several strings substitutes in a single pass, so a %1 inside the
        // trigger source is not taken for a placeholder.
        text = databaseTrigger ? QStringLiteral("CREATE TRIGGER %1\r\n%2")
                                     .arg(QuoteName(database, triggerName), parts)
                               : QStringLiteral("CREATE TRIGGER %1 FOR %2\r\n%3")
                                     .arg(QuoteName(database, triggerName),
                                          QuoteName(database, tableName), parts);
    }
    std::unique_ptr<TIbSqlParserCtx> context;
    QString objectName;
    if (!PrecompileStatement(text, error, objectName, context, *database) || !context)
        return false;

    result.Definition = text;
    // A name found in the text wins; the one passed in is only the fallback.
    result.TriggerName = DequoteName(objectName.isEmpty() ? triggerName : objectName);
    result.TableName = databaseTrigger ? QString()
                                       : DequoteName(context->TriggerRelation.isEmpty()
                                                         ? tableName
                                                         : context->TriggerRelation);
    result.Position = context->TriggerPosition;
    result.Active = context->TriggerActive;
    // The precompiler gives database events in their decoded numbers (8193 CONNECT ...).
    result.Before = databaseTrigger ? context->TriggerType % 2 == 0 : context->TriggerType % 2 != 0;
    // The same number gives phase and events: 8193 leaves remainder 1, so a CONNECT trigger gets
    // Before false, while a table type of 1 gets Before true.
    result.Events = DecodeTriggerType(context->TriggerType);
    if (variables)
        RefillParsedVariables(database, variables, *context);

    if (databaseTrigger)
        FormatTriggerTypeClauseEx(!result.Active, result.Before, result.Events, header,
                                  result.Position);
    else
        FormatTriggerTypeClause(!result.Active, result.Before, result.Events, header,
                                result.Position);
    // Must follow the refill above, because the declaration lines are rebuilt from the variables.
    BuildVariableDeclarations(variables, declarations);
    // The split shortens its argument in place, and what remains becomes the body. Its returned
    // declarations are dropped here, as they were just rebuilt.
    QString rest = text;
    SplitSourceAtAs(rest, database);
    SetLinesText(body, rest.trimmed());
    return true;
}

} // namespace

bool ParseTriggerSource(TIFDatabase* database, QStringList& header, QStringList& declarations,
                        TPrecompilerError& error, TParsedTrigger& result,
                        const QString& triggerName, const QString& tableName,
                        TIFParameters* variables, QStringList& body)
{
    return ParseSource(database, false, header, declarations, error, result, triggerName, tableName,
                       variables, body);
}

bool ParseDBTriggerSource(TIFDatabase* database, QStringList& header, QStringList& declarations,
                          TPrecompilerError& error, TParsedTrigger& result,
                          const QString& triggerName, TIFParameters* variables, QStringList& body)
{
    return ParseSource(database, true, header, declarations, error, result, triggerName, {},
                       variables, body);
}

} // namespace harlock
