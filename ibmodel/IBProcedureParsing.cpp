/*
 * Parses the edited source of a procedure or function and spreads the result over the model: the
 * parameter and variable collections, and the header, declaration and body texts. Both entry
 * points precompile first and change the collections only after that succeeds, so a faulty source
 * leaves them as they were. Refill then brings one collection at a time in line with the parsed
 * entries of its direction. The texts are rebuilt from the refilled collections, which fixes the
 * order of the steps.
 */
#include "ibmodel/IBProcedureParsing.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "sqlparse/script/PsqlContext.h"

namespace harlock {

namespace {

// A parsed name's direction is the parameter collection it refills.
static_assert(int(TCtxVariable::vdLocal) == TIFParameter::pdVariable && int(TCtxVariable::vdInput) == TIFParameter::pdInput &&
              int(TCtxVariable::vdOutput) == TIFParameter::pdOutput);
// The list codes of IPsqlParameterList must carry the same numbers; if one of them changes, the
// build stops here.
static_assert(int(IPsqlParameterList::plVariables) == TIFParameter::pdVariable &&
              int(IPsqlParameterList::plInputs) == TIFParameter::pdInput &&
              int(IPsqlParameterList::plOutputs) == TIFParameter::pdOutput);

// Refills one collection with the entries of a direction, in declaration order.
void Refill(TIFDatabase* database, TIFParameters* list, const TIbSqlParserCtx& context,
            int direction)
{
    if (!list)
        return;
    const int dialect = database ? database->GetSQLDialect() : 3;
    int32_t position = 0;
    for (int i = 0; i < context.Variables.Count(); ++i) {
        const TCtxVariable* entry = context.Variables.Item(i);
        if (entry->Direction != direction || entry->Implicit)
            continue;
        // The creation text of the item's earlier state is taken now, because the reset below
        // wipes it. A new name has no earlier item and gives an empty text.
        const QString before = [&] {
            TIFParameter* old = list->FindByName(entry->Name.toUtf8());
            QString text;
            if (old)
                old->GetCreateSQL(text);
            return text;
        }();
        auto* item = qobject_cast<TIFParameter*>(
            ReuseOrAddItem(list, position, entry->Name.toUtf8(), -1));
        if (!item)
            continue;
        if (auto* local = qobject_cast<TIFContextVariable*>(item)) {
            local->SetSourceName(NormalizeNameCase(dialect, entry->WrittenName));
            local->SetSourceDomain(WrittenTypeSource(database, *entry));
        }
        // The item takes the declared type whole: no ancestor, collation or default
        // of an earlier declaration stays behind.
        const bool wasRefreshing = item->State() & mstRefreshing;
        item->SetStateFlag(mstRefreshing, true);
        item->SetAncestor(QString());
        item->SetInheritanceMode(ifimNone);
        item->SetCollateID(-1);
        item->GetDataType()->Clear();
        item->SetStateFlag(mstRefreshing, wasRefreshing);
        ApplyParsedVariableType(database, item, *entry);
        // A cursor keeps its text in the item's default text.
        if (entry->DataType == TCtxVariable::dtCursor)
            item->SetDefaultTextDirect(entry->CursorText.trimmed());
        QString after;
        item->GetCreateSQL(after);
        // Comparing creation texts marks only parameters whose declaration really differs, so
        // parsing an unchanged source again alters nothing. Entries of direction 0 are not marked.
        if (direction != 0 && after != before)
            item->AddModification(mkAltered);
    }
    // Items from position on match no parsed entry. Deleting from the end keeps the indexes still
    // to be visited valid.
    for (int32_t i = list->Count() - 1; i >= position; --i)
        list->DeleteItem(i, direction != 0);
}

} // namespace

bool ParseProcedureSource(TIFDatabase* database, bool isFunction, QStringList& header,
                          TPrecompilerError& error, QString& definition, QString& name,
                          TIFParameters* variables, TIFParameters* outputs, TIFParameters* inputs,
                          QStringList& body, QStringList& declarations)
{
    error = NoPrecompilerError();
    // Without a database the result is false with an empty error, so a caller cannot take false
    // alone as a syntax fault.
    if (!database)
        return false;
    QString text = LinesText(body);
    // When the body lines already hold the whole statement they are parsed as they are; otherwise
    // a statement is put together from name, header, declarations and body.
    if (!IsWholeSourceBody(header, declarations)) {
        QString head = QStringLiteral("CREATE PROCEDURE %1%2");
        if (isFunction)
            head = QStringLiteral("CREATE FUNCTION %1%2");
        else if (database->IsFirebird25Capable() && database->HasDefinitionOption(odoCreateOrAlter))
            head = QStringLiteral("CREATE OR ALTER PROCEDURE %1%2");
        text =
            head.arg(QuoteName(database, name), LinesText(header) + LinesText(declarations) + text);
    }
    std::unique_ptr<TIbSqlParserCtx> context;
    QString objectName;
    // The context is tested as well, because PrecompileStatement also returns true when it has
    // none.
    if (!PrecompileStatement(text, error, objectName, context, *database) || !context)
        return false;
    definition = text;
    // A name written in the source replaces the one passed in; if the parser found none, the
    // passed name stays.
    if (!objectName.isEmpty())
        name = DequoteName(objectName);

    Refill(database, variables, *context, TCtxVariable::vdLocal);
    Refill(database, inputs, *context, TCtxVariable::vdInput);
    Refill(database, outputs, *context, TCtxVariable::vdOutput);

    // These builders read the collections, so they must run after the three refills.
    BuildParameterClauses(inputs, outputs, header, isFunction);
    BuildVariableDeclarations(variables, declarations);
    // SplitSourceAtAs works on the string in place, so it gets a copy, and what it leaves there
    // becomes the new body.
    QString rest = text;
    SplitSourceAtAs(rest, database);
    SetLinesText(body, rest.trimmed());
    return true;
}

bool ParseBodyVariables(TIFParameters* variables, const QString& text, TPrecompilerError& error,
                        bool& hasSuspend)
{
    error = NoPrecompilerError();
    TIFDatabase* database = variables ? variables->GetIFDatabase() : nullptr;
    if (!database)
        return false;
    std::unique_ptr<TIbSqlParserCtx> context;
    QString objectName;
    if (!PrecompileStatement(text, error, objectName, context, *database) || !context)
        return false;
    // Set only after a successful parse; on an earlier return the caller's value is unchanged.
    hasSuspend = context->HasSuspend;
    const bool wasRefreshing = variables->IsRefreshing();
    variables->SetStateFlag(mstRefreshing, true);
    // The old variables are dropped before refilling, so unlike in ParseProcedureSource no item is
    // reused. Clearing happens under the refreshing flag, which is then put back.
    variables->Clear();
    variables->SetStateFlag(mstRefreshing, wasRefreshing);
    Refill(database, variables, *context, TCtxVariable::vdLocal);
    return true;
}

} // namespace harlock
