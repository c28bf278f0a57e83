/*
 * Carries out diagram edits on the parser's Tables and Joins and has those collections tell the
 * listeners. Additions and changes are announced explicitly here, while removals rely on Delete to
 * do the telling. The parser is borrowed, so it must outlive this object.
 */
#include "sqlparse/qb/QBModelCommands.h"

#include "sqlparse/qb/QBJoinKind.h"
#include "sqlparse/qb/QBParser.h"

#include <exception>

namespace harlock {

TQBTableDef* TQBModelCommands::AddTable(const QString& name, const QString& alias, uint8_t kind)
{
    TQBTableDef* table = FParser->Tables->Add();
    table->SetTableName(name);
    if (!alias.isEmpty())
        table->SetTableAlias(alias);
    table->TableKind = kind;
    // Announced last, so listeners see the name, alias and kind already set.
    FParser->Tables->AnnounceAdded(table);
    return table;
}

void TQBModelCommands::RemoveTable(TQBTableDef* table)
{
    if (!table)
        return;
    // Joins refer to a table by its alias, or by its name when the alias is blank: EMPLOYEE with
    // alias E loses the joins that name E. They go before the table does.
    FParser->Joins->DeleteJoinsOfTable(table->Alias.trimmed().isEmpty() ? table->Name : table->Alias);
    // A listener may have taken the table already while its joins went.
    const int index = FParser->Tables->IndexOf(table);
    if (index >= 0)
        FParser->Tables->Delete(index);
}

TQBJoinDef* TQBModelCommands::FindJoin(const TQBJoinEnd& left, const TQBJoinEnd& right) const
{
    TQBJoinDefs* joins = FParser->Joins;
    // Find takes the two fields between the two aliases, not alias and field in pairs. The second
    // call swaps the ends, so A.ID = B.ID is also found as B.ID = A.ID.
    if (TQBJoinDef* join = joins->Find(left.Alias, left.Field, right.Field, right.Alias))
        return join;
    return joins->Find(right.Alias, right.Field, left.Field, left.Alias);
}

TQBJoinDef* TQBModelCommands::AddJoin(const TQBJoinEnd& left, const TQBJoinEnd& right, uint8_t kind)
{
    // The held join keeps its own kind; the kind passed in is ignored.
    if (TQBJoinDef* held = FindJoin(left, right)) {
        FParser->Joins->AnnounceAdded(held);
        return held;
    }
    TQBJoinDef* join = FParser->Joins->Add();
    join->LeftAlias = left.Alias;
    join->LeftField = left.Field;
    join->RightAlias = right.Alias;
    join->RightField = right.Field;
    join->JoinKind = kind;
    std::exception_ptr failure;
    try {
        join->ResolveTables();
    } catch (...) {
        // The exception is held until the listeners have been told, then passed on. The join stays
        // in the model even though it is not bound.
        failure = std::current_exception();
    }
    FParser->Joins->AnnounceAdded(join);
    if (failure)
        std::rethrow_exception(failure);
    return join;
}

void TQBModelCommands::RemoveJoin(TQBJoinDef* join)
{
    const int index = join ? FParser->Joins->IndexOf(join) : -1;
    if (index >= 0)
        FParser->Joins->Delete(index);
}

void TQBModelCommands::ChangeJoin(TQBJoinDef* join, uint8_t kind, const QString& op)
{
    TQBJoinDefs* joins = FParser->Joins;
    if (!join || joins->IndexOf(join) < 0)
        return;
    // Copied by value, so the loop below need not read the join again after listeners have run.
    const QString left = join->LeftAlias;
    const QString right = join->RightAlias;
    join->Operator = op;
    join->JoinKind = kind;
    joins->AnnounceChanged(join);
    // A join of the same tables written the other way round keeps the same rows.
    const uint8_t mirrored = kind == jkLeftOuter    ? uint8_t(jkRightOuter)
                             : kind == jkRightOuter ? uint8_t(jkLeftOuter)
                                                    : kind;
    for (int i = 0; i < joins->Count(); ++i) {
        TQBJoinDef* other = joins->Items(i);
        if (other == join)
            continue;
        const bool same = joins->SameName(other->LeftAlias, left) && joins->SameName(other->RightAlias, right);
        const bool reversed = joins->SameName(other->LeftAlias, right) && joins->SameName(other->RightAlias, left);
        // With a left outer join from A to B, another A to B join becomes left outer and a B to A
        // join right outer. Their operators are left alone, and joins already of the wanted kind
        // are not announced.
        const uint8_t wanted = reversed ? mirrored : kind;
        if ((!same && !reversed) || other->JoinKind == wanted)
            continue;
        other->JoinKind = wanted;
        joins->AnnounceChanged(other);
    }
}

} // namespace harlock
