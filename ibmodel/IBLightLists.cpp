/*
 * Keeps flat lists of triggers, parameters, fields, indices and constraints across a whole
 * database, each entry holding little more than its name, its table and a comment. A refresh
 * empties the list, runs the query of its kind and adds one entry per row; LoadExtra then reads
 * the columns special to that kind. Entries find the full model object on demand and parse their
 * expressions once for the objects they reference, using the list's map of names to kinds. Also
 * here are the generator, trigger and procedure names of an autoincrement field and the shared,
 * reference-counted list of database events.
 */
#include "ibmodel/IBLightLists.h"

#include "foundation/util/NewValue.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBObjectLookup.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTextHelpers.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/Clock.h"
#include "platform/fib/FibQuery.h"

#include <QRegularExpression>

namespace harlock {

namespace {

TFIBXSQLVAR* Column(TFIBQuery& query, const char* name)
{
    return query.FindField(QString::fromLatin1(name));
}

QString WideText(TFIBQuery& query, const char* name, TIFDatabase* db)
{
    // A column the query did not select gives empty text, so the loaders need not know which
    // columns their query has.
    TFIBXSQLVAR* column = Column(query, name);
    if (!column)
        return {};
    return ReadBlobWideText(*column, db ? db->GetFIBDatabase() : nullptr).trimmed();
}

bool IsNullOrMissing(TFIBQuery& query, const char* name)
{
    TFIBXSQLVAR* column = Column(query, name);
    // A missing column counts as NULL.
    return !column || column->IsNull();
}

bool IsFirebirdDatabase(TIFDatabase* db)
{
    // Without a database, Firebird and dialect 3 (below) are assumed, so expressions can still be
    // parsed.
    return !db || db->GetServerKind() != skInterBase;
}

int DialectOf(TIFDatabase* db)
{
    return db ? db->GetSQLDialect() : 3;
}

// The table (else the view) of that name.
TMetaObject* FindRelation(TIFDatabase* db, const QByteArray& name)
{
    // Tables are tried first, so a view is searched for only when no table has the name.
    if (TMetaObject* table = IFFindObject(db, ifobTable, name, true))
        return table;
    return IFFindObject(db, ifobView, name, true);
}

TMetaObject* FindInSubCollection(TMetaObject* owner, TIFDBObject kind, const QByteArray& name)
{
    TMetaItemsCollection* collection = IFSubCollection(owner, kind);
    return collection ? qobject_cast<TMetaObject*>(collection->FindByName(name, -1)) : nullptr;
}

} // namespace

// ---- entries

const QList<TParsedReference>& TIFListItem::GetReferencedObjects()
{
    if (!FReferencedObjectsRead) {
        // Set before parsing, so an expression that cannot be parsed is tried once and not at
        // every call.
        FReferencedObjectsRead = true;
        QList<TParsedReference> names;
        // Names are gathered in a local list and taken over only on success, so a failed parse
        // leaves no partial result.
        if (CollectReferences(names))
            FReferencedObjects = names;
    }
    return FReferencedObjects;
}

TMetaObject* TIFTriggerItem::GetObject()
{
    // The owner may be a table or a view, since both can carry triggers.
    TMetaObject* relation = FindRelation(GetDatabase(), GetTableName());
    return IFFindInCollection(IFSubCollection(relation, ifobTrigger), GetName(), false);
}

TMetaObject* TIFParameterItem::GetObject()
{
    TMetaObject* procedure = IFFindObject(GetDatabase(), ifobProcedure, GetTableName(), true);
    if (!procedure)
        return nullptr;
    // Input parameters are searched before output ones, so an input parameter wins if both have
    // the name. The search is a lambda because it may have to run twice.
    auto find = [&] {
        TMetaObject* found = FindInSubCollection(procedure, ifobInParameter, GetName());
        return found ? found : FindInSubCollection(procedure, ifobOutParameter, GetName());
    };
    TMetaObject* found = find();
    if (!found) {
        // The procedure may be known without its current parameters, so it is brought up to date
        // before the second and last try.
        procedure->RefreshIfOutdated();
        found = find();
    }
    return found;
}

TMetaObject* TIFFieldItem::GetObject()
{
    TIFDatabase* db = GetDatabase();
    // A table that lacks the field does not end the search; a view of the same name is tried next.
    if (TMetaObject* table = IFFindObject(db, ifobTable, GetTableName(), true))
        if (TMetaObject* field = FindInSubCollection(table, ifobField, GetName()))
            return field;
    if (TMetaObject* view = IFFindObject(db, ifobView, GetTableName(), true))
        return FindInSubCollection(view, ifobField, GetName());
    return nullptr;
}

bool TIFFieldItem::CollectReferences(QList<TParsedReference>& names)
{
    // An ordinary column has no expression and so no references; false leaves the entry's list
    // empty.
    if (ComputedSource.isEmpty())
        return false;
    TIFDatabase* db = GetDatabase();
    auto* list = qobject_cast<TIFList*>(Collection());
    TPrecompilerError error;
    QString expression = ComputedSource;
    // "COMPUTED BY (expr)": the expression alone.
    static const QRegularExpression computedRe(QStringLiteral("^\\s*(?i)COMPUTED\\s+(BY\\s+)?"));
    // BY is optional in the pattern and case is ignored, so "computed (A + B)" is cut to "(A + B)"
    // as well.
    expression.remove(computedRe);
    // The parser learns what a name stands for through the list's ObjectKindOf; an entry outside a
    // list answers -1 for every name.
    return CheckTableExpression(
        names, QuoteName(db, QString::fromUtf8(GetTableName())), expression, IsFirebirdDatabase(db),
        DialectOf(db), [list](const QString& name) { return list ? list->ObjectKindOf(name) : -1; },
        error);
}

TMetaObject* TIFIndexItem::GetObject()
{
    TMetaObject* table = IFFindObject(GetDatabase(), ifobTable, GetTableName(), true);
    return FindInSubCollection(table, ifobIndex, GetName());
}

bool TIFIndexItem::CollectReferences(QList<TParsedReference>& names)
{
    // Only an expression index is parsed; the columns of a plain index are not reported as
    // references.
    if (ExpressionSource.isEmpty())
        return false;
    TIFDatabase* db = GetDatabase();
    auto* list = qobject_cast<TIFList*>(Collection());
    TPrecompilerError error;
    return CheckTableExpression(
        names, QuoteName(db, QString::fromUtf8(GetTableName())), ExpressionSource,
        IsFirebirdDatabase(db), DialectOf(db),
        [list](const QString& name) { return list ? list->ObjectKindOf(name) : -1; }, error);
}

void TIFListItem::Assign(TPersistent* source)
{
    TMetaNamedItem::Assign(source);
    if (auto* item = qobject_cast<TIFListItem*>(source)) {
        System = item->System;
        Comment = item->Comment;
    }
}

TIFDatabase* TIFListItem::GetDatabase() const
{
    // An entry reaches the database through the list that holds it, so outside a TIFList there is
    // none and the callers get nullptr.
    auto* list = qobject_cast<TIFList*>(Collection());
    return list ? list->GetDatabase() : nullptr;
}

void TIFTriggerItem::Assign(TPersistent* source)
{
    TIFListItem::Assign(source);
    if (auto* item = qobject_cast<TIFTriggerItem*>(source)) {
        Inactive = item->Inactive;
        OnTable = item->OnTable;
    }
}

void TIFTriggerItem::LoadExtra(TFIBQuery& query)
{
    // If the column is missing, Inactive keeps its value; a NULL in it means active.
    if (TFIBXSQLVAR* c = Column(query, "TRINACTIVE"))
        Inactive = !c->IsNull() && c->AsInteger() == 1;
    // Only a view has a view source, so NULL means that the trigger belongs to a table.
    OnTable = IsNullOrMissing(query, "VSOURCE");
    // The trigger's own name comes again as CHECKNAME. It is examined only when the system flag
    // has not already made the entry a system one.
    if (TFIBXSQLVAR* c = Column(query, "CHECKNAME"); c && !System)
        System = !c->IsNull() && IsSystemObjectName(c->AsString().trimmed());
}

void TIFFieldItem::Assign(TPersistent* source)
{
    TIFListItem::Assign(source);
    if (auto* item = qobject_cast<TIFFieldItem*>(source)) {
        ComputedSource = item->ComputedSource;
        OnTable = item->OnTable;
    }
}

void TIFFieldItem::LoadExtra(TFIBQuery& query)
{
    // System already holds the row's flag, set by CreateItemFromRow; the name can add to it but
    // not take it away.
    System = System || IsSystemObjectName(GetName());
    ComputedSource = WideText(query, "COMP", GetDatabase());
    OnTable = IsNullOrMissing(query, "VSOURCE");
}

void TIFIndexItem::Assign(TPersistent* source)
{
    TIFListItem::Assign(source);
    if (auto* item = qobject_cast<TIFIndexItem*>(source))
        ExpressionSource = item->ExpressionSource;
}

void TIFIndexItem::LoadExtra(TFIBQuery& query)
{
    TIFDatabase* db = GetDatabase();
    // The list's query selects this column under the same version test, so both must change
    // together.
    ExpressionSource = db && db->IsFirebird2OrLater() ? WideText(query, "EXSOURCE", db) : QString();
    // With a flag column the flag decides, otherwise an index used by a constraint counts as a
    // system one. The name is the last test and can only turn System on.
    if (TFIBXSQLVAR* c = Column(query, "SYSTEMFLAG"))
        System = !c->IsNull() && c->AsInteger() > 0;
    else
        System = !IsNullOrMissing(query, "INAME");
    if (!System)
        System = IsSystemObjectName(GetName());
}

void TIFConstraintItem::Assign(TPersistent* source)
{
    TIFListItem::Assign(source);
    if (auto* item = qobject_cast<TIFConstraintItem*>(source)) {
        CheckSource = item->CheckSource;
        ReferencedTable = item->ReferencedTable;
        // Goes through the setter so that the item type follows the constraint type.
        SetConstraintType(item->FConstraintType);
    }
}

void TIFConstraintItem::SetConstraintType(TIFConstraintType value)
{
    // The item type takes part in matching entries, so it is kept in step with the constraint
    // type. An unknown type is stored but leaves the item type as it was.
    if (TakeNewValue(FConstraintType, value) && value != ibctUnknown)
        SetItemType(int32_t(value));
}

TMetaObject* TIFConstraintItem::GetObject()
{
    TMetaObject* table = IFFindObject(GetDatabase(), ifobTable, GetTableName(), true);
    auto* constraints = qobject_cast<TIFConstraints*>(IFSubCollection(table, ifobCheck));
    // Constraints are looked up by name and type together; the search by name alone serves a
    // collection of another class.
    if (constraints)
        return constraints->FindByName(GetName(), FConstraintType);
    return FindInSubCollection(table, ifobCheck, GetName());
}

bool TIFConstraintItem::CollectReferences(QList<TParsedReference>& names)
{
    // Only constraints with a check text are parsed. A foreign key's table is held in
    // ReferencedTable instead.
    if (CheckSource.isEmpty())
        return false;
    TIFDatabase* db = GetDatabase();
    auto* list = qobject_cast<TIFList*>(Collection());
    TPrecompilerError error;
    return CheckConstraintExpression(
        names, QuoteName(db, QString::fromUtf8(GetTableName())), CheckSource,
        IsFirebirdDatabase(db), DialectOf(db),
        [list](const QString& name) { return list ? list->ObjectKindOf(name) : -1; }, error);
}

void TIFConstraintItem::LoadExtra(TFIBQuery& query)
{
    CheckSource = WideText(query, "CHSOURCE", GetDatabase());
    // A constraint that refers to no table has NULL here, and ReferencedTable is left as it is.
    if (TFIBXSQLVAR* c = Column(query, "REFTABLE"); c && !c->IsNull())
        ReferencedTable = c->AsString().trimmed().toUtf8();
    // The constraint query selects neither a system flag nor a description, so the name alone
    // decides and the comment is emptied.
    System = IsSystemObjectName(GetName());
    Comment.clear();
    // Column 2 of the list's query.
    if (query.FieldCount() > 2)
        SetConstraintType(ConstraintTypeFromText(query.Fields(2).AsString().trimmed()));
}

// ---- TIFList

TIFList::TIFList(TIFDatabase* database, TMetaNamedItemClass itemClass)
    : TRefreshableMetaCollection(std::move(itemClass), database), FDatabase(database)
{
}

bool TIFList::IsCaseSensitive() const
{
    // 0 means not yet determined, 1 case-sensitive and 2 not. The answer is worked out at the
    // first call and kept; without a database names are case-sensitive.
    if (FCaseFlag == 0)
        FCaseFlag = (!FDatabase || FDatabase->IsDialect3()) ? 1 : 2;
    return FCaseFlag == 1;
}

TIFListItem* TIFList::FindItem(const QByteArray& name, const QByteArray& tableName,
                               int32_t itemType)
{
    const Qt::CaseSensitivity cs = IsCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString wanted = QString::fromUtf8(name);
    const QString table = QString::fromUtf8(tableName);
    for (int32_t i = 0; i < Count(); ++i) {
        TIFListItem* item = GetItem(i);
        // An item type of -1 matches all types. The table name counts only in lists that compare
        // name spaces; in others the first entry of that name is returned whatever its table.
        if ((itemType == -1 || item->GetItemType() == itemType) &&
            QString::fromUtf8(item->GetName()).compare(wanted, cs) == 0 &&
            (!ComparesNameSpace() ||
             QString::fromUtf8(item->GetTableName()).compare(table, cs) == 0))
            return item;
    }
    return nullptr;
}

void TIFList::RenameTable(const QByteArray& oldName, const QByteArray& newName)
{
    // Table names are compared exactly, whatever IsCaseSensitive says, so oldName must be spelled
    // as it was loaded.
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetTableName() == oldName)
            GetItem(i)->SetTableName(newName);
}

void TIFList::AssignItems(TCollection* source)
{
    auto* list = qobject_cast<TIFList*>(source);
    if (!list) {
        TRefreshableMetaCollection::AssignItems(source);
        return;
    }
    BeginUpdate();
    for (int32_t i = 0; i < list->Count(); ++i) {
        TIFListItem* from = list->GetItem(i);
        TIFListItem* own = nullptr;
        // The search starts at i because the places before it already match the source. With A, B,
        // C here and B, C in the source, B moves to 0 and C to 1, leaving B, C, A.
        for (int32_t j = i; j < Count() && !own; ++j) {
            TIFListItem* candidate = GetItem(j);
            if (candidate->GetName() == from->GetName() &&
                candidate->GetTableName() == from->GetTableName() &&
                candidate->GetItemType() == from->GetItemType())
                own = candidate;
        }
        // Moving a matching entry keeps the object alive for those who hold it; a new one is
        // inserted only when none matches.
        if (own)
            own->SetIndex(i);
        else
            own = Insert(i);
        own->Assign(from);
    }
    // What the source does not have has been pushed to the end, so cutting the tail removes
    // exactly those entries.
    while (Count() > list->Count())
        Delete(Count() - 1);
    EndUpdate();
}

void TIFList::Clear()
{
    TRefreshableMetaCollection::Clear();
    FPosition = 0;
    // The map of kinds goes with the entries, so the first ObjectKindOf after a refresh reads it
    // anew.
    FObjectKinds.clear();
    FObjectKindsRead = false;
}

int TIFList::ObjectKindOf(const QString& name)
{
    if (!FObjectKindsRead) {
        // Set before reading, so a failed read is not repeated for each name that an expression
        // mentions.
        FObjectKindsRead = true;
        ReadObjectKinds();
    }
    auto it = FObjectKinds.constFind(name);
    // In a case-insensitive list a name written in lower case is tried again in upper case. An
    // exact hit comes first, and -1 means an unknown name.
    if (it == FObjectKinds.constEnd() && !IsCaseSensitive())
        it = FObjectKinds.constFind(name.toUpper());
    return it == FObjectKinds.constEnd() ? -1 : it.value();
}

void TIFList::ReadObjectKinds()
{
    FObjectKinds.clear();
    // Offline the map stays empty, so every name is reported as unknown.
    if (!FDatabase || FDatabase->IsOffline())
        return;
    struct TKindQuery {
        const char* sql;
        int kind;
    };
    // Functions without a module are stored functions.
    const TKindQuery queries[] = {
        {"select rdb$relation_name, 0 from rdb$relations where rdb$view_blr is null", ifobTable},
        {"select rdb$relation_name, 0 from rdb$relations where not rdb$view_blr is null", ifobView},
        {"select rdb$procedure_name, 0 from rdb$procedures", ifobProcedure},
        {"select rdb$function_name, rdb$module_name from rdb$functions", ifobUDF},
        {"select rdb$generator_name, 0 from rdb$generators", ifobGenerator},
    };
    InDatabaseBrackets(FDatabase, [&] {
        for (const TKindQuery& q : queries) {
            TFIBQuery query;
            UseInternalTransaction(query, FDatabase);
            query.SetSQLText(QString::fromLatin1(q.sql));
            query.SetGoToFirstRecordOnExecute(true);
            try {
                query.ExecQuery();
            } catch (const Exception&) {
                // A failing select is skipped, so the kinds the other queries give are still
                // collected.
                continue;
            }
            while (!query.Eof()) {
                int kind = q.kind;
                if (kind == ifobUDF && query.Fields(1).IsNull())
                    kind = ifobFunction;
                // Insert replaces an earlier entry, so when two kinds share a name the later query
                // wins: a procedure named like a table is kept as a procedure.
                FObjectKinds.insert(query.Fields(0).AsString().trimmed(), kind);
                query.Next();
            }
            query.Close();
        }
    });
}

TIFListItem* TIFList::CreateItemFromRow(TFIBQuery& query)
{
    TIFListItem* item = Add();
    // NAME and TABLENAME have to be in the query of every list, while the columns fetched with
    // FindField below are optional. The item type is passed back unchanged.
    item->SetNameAndSpace(query.FieldByName(QStringLiteral("NAME")).AsString().trimmed().toUtf8(),
                          query.FieldByName(QStringLiteral("TABLENAME")).AsString().trimmed().toUtf8(),
                          item->GetItemType());
    TFIBXSQLVAR* system = query.FindField(QStringLiteral("SYSTEMFLAG"));
    item->System = system && !system->IsNull() && system->AsInteger() > 0;
    TFIBXSQLVAR* description = query.FindField(QStringLiteral("DESCRIPTION"));
    item->Comment = description && !description->IsNull()
                        ? ReadBlobText(*description)
                        : QString();
    // Runs after the common columns because it may correct them: triggers add to System, and
    // constraints clear the comment.
    item->LoadExtra(query);
    ++FPosition;
    // Every row brings a new entry: the list is read into an empty list.
    if (FNotifications.OnItemAdded)
        FNotifications.OnItemAdded(item);
    return item;
}

void TIFList::NotifyItemLoaded(void* item)
{
    // The pointer comes from the row function in DoRefresh, which turned a TIFListItem pointer
    // into void, so it must be cast back to exactly that type.
    auto* entry = static_cast<TIFListItem*>(item);
    FNotifications.ItemLoaded(entry, entry->GetName());
}

void TIFList::DoRefresh()
{
    FInterrupted = false;
    // Must come before the query: CreateItemFromRow adds an entry for each row without looking for
    // an old one, so a filled list would end up with duplicates.
    Clear();
    TRefreshRequest request;
    request.SQL = GetRefreshQuery();
    // Keeps the list in update mode until the function is left, also when the query throws.
    const TUpdateGuard update(this);
    ExecuteRefreshQuery(*this, request, rcmCountForProgress,
                        [this](TFIBQuery& query) -> void* { return CreateItemFromRow(query); });
}

IConnectionInterface* TIFList::GetRefreshConnection()
{
    return FDatabase ? FDatabase->GetConnectionInterface() : nullptr;
}

void TIFList::RecordServerError(const EFIBError& error)
{
    if (FDatabase)
        FDatabase->SetLastError(error);
}

QString TIFTriggerList::GetRefreshQuery() const
{
    // The left join keeps triggers that belong to no relation. The view source is selected only so
    // that LoadExtra can tell tables from views.
    return QStringLiteral(
        "select t.rdb$trigger_name as Name, t.rdb$relation_name as TableName, "
        "t.rdb$system_flag as SystemFlag, t.rdb$description as description, "
        "t.rdb$trigger_inactive as trinactive, r.rdb$view_source as vsource, "
        "t.rdb$trigger_name as CheckName from rdb$triggers t left join rdb$relations r on "
        "t.rdb$relation_name = r.rdb$relation_name where t.rdb$trigger_type < 8192 order by "
        "t.rdb$trigger_name, t.rdb$relation_name");
}

QString TIFParameterList::GetRefreshQuery() const
{
    // The procedure's name takes the place of the table name, which is why TIFParameterItem looks
    // up a procedure by GetTableName.
    return QStringLiteral(
        "select pp.rdb$parameter_name as Name, pp.rdb$procedure_name as TableName, "
        "pp.rdb$system_flag as SystemFlag, pp.rdb$description as description from "
        "rdb$procedure_parameters pp order by pp.rdb$parameter_name, pp.rdb$procedure_name");
}

QString TIFFieldList::GetRefreshQuery() const
{
    // The computed source is stored with the field's domain in rdb$fields, hence the second join;
    // rdb$relations supplies the view source.
    return QStringLiteral(
        "select rf.rdb$field_name as Name, rf.rdb$relation_name as TableName, "
        "rf.rdb$system_flag as SystemFlag, rf.rdb$description as description, "
        "f.rdb$computed_source as comp, r.rdb$view_source as vsource from rdb$relations r "
        "left join (rdb$relation_fields rf left join rdb$fields f on rf.rdb$field_source = "
        "f.rdb$field_name) on rf.rdb$relation_name = r.rdb$relation_name order by "
        "rf.rdb$field_name, rf.rdb$relation_name");
}

QString TIFIndexList::GetRefreshQuery() const
{
    QString sql = QStringLiteral(
        "select i.rdb$index_name as Name, i.rdb$relation_name as TableName, "
        "i.rdb$system_flag as SystemFlag, i.rdb$description as description, "
        "rc.rdb$index_name as iname");
    // LoadExtra reads EXSOURCE under the same test; older servers would reject the unknown column.
    if (GetDatabase() && GetDatabase()->IsFirebird2OrLater())
        sql += QStringLiteral(", i.rdb$expression_source as exsource");
    sql += QStringLiteral(" from rdb$indices i left join rdb$relation_constraints rc on "
                          "i.rdb$index_name = rc.rdb$index_name order by i.rdb$index_name, "
                          "i.rdb$relation_name");
    return sql;
}

QString TIFConstraintList::GetRefreshQuery() const
{
    // The constraint type must stay the third column, as LoadExtra reads it by number. The trigger
    // type test picks one trigger of a check constraint, since a subselect may give one row at
    // most. DISTINCT serves the same end for the referenced table: a two-column key joins 2 by 2
    // segments into four rows with the same name.
    return QStringLiteral(
        "select rc.rdb$constraint_name as Name, rc.rdb$relation_name as TableName, "
        "rc.rdb$constraint_type as ConstType, (select c.rdb$trigger_source from "
        "rdb$check_constraints b left join rdb$triggers c on c.rdb$trigger_name = "
        "b.rdb$trigger_name where b.rdb$constraint_name = rc.rdb$constraint_name and "
        "c.rdb$trigger_type = 1) as chsource, (select distinct c.rdb$relation_name from "
        "rdb$ref_constraints b, rdb$relation_constraints c, rdb$index_segments d, "
        "rdb$index_segments e where (b.rdb$constraint_name = rc.rdb$constraint_name) and "
        "(b.rdb$const_name_uq=c.rdb$constraint_name) and (c.rdb$index_name=d.rdb$index_name) "
        "and (rc.rdb$index_name=e.rdb$index_name)) as reftable from rdb$relation_constraints "
        "rc order by rc.rdb$constraint_name, rc.rdb$relation_name");
}

// ---- TIFAutoincrement

TIFAutoincrement::TIFAutoincrement(QObject* owner) : FOwner(owner)
{
    // The owner may be the database itself or an item that knows its database. The lookups below
    // return nullptr while there is none.
    if (auto* db = qobject_cast<TIFDatabase*>(owner))
        FDatabase = db;
    else if (auto* item = qobject_cast<TMetaItem*>(owner))
        FDatabase = qobject_cast<TIFDatabase*>(item->GetDatabase());
}

void TIFAutoincrement::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TIFAutoincrement*>(source)) {
        // Only the names are copied; owner and database remain those of this object.
        GeneratorName = other->GeneratorName;
        TriggerName = other->TriggerName;
        ProcedureName = other->ProcedureName;
        return;
    }
    TPersistent::Assign(source);
}

void TIFAutoincrement::Clear()
{
    GeneratorName.clear();
    TriggerName.clear();
    ProcedureName.clear();
}

TIFGenerator* TIFAutoincrement::GetGenerator(bool checkNames, bool reload)
{
    if (!FDatabase || GeneratorName.isEmpty())
        return nullptr;
    // The name is resolved at each call and no pointer is kept, so a renamed or dropped generator
    // leaves nothing dangling here. With reload the object found is also read again.
    auto* generator = qobject_cast<TIFGenerator*>(
        IFFindObject(FDatabase, ifobGenerator, GeneratorName, checkNames));
    if (generator && reload)
        generator->Refresh();
    return generator;
}

TMetaObject* TIFAutoincrement::GetProcedure(bool checkNames, bool reload)
{
    if (!FDatabase || ProcedureName.isEmpty())
        return nullptr;
    TMetaObject* procedure = IFFindObject(FDatabase, ifobProcedure, ProcedureName, checkNames);
    if (procedure && reload)
        procedure->Refresh();
    return procedure;
}

TMetaObject* TIFAutoincrement::GetTrigger(bool refresh, bool reload)
{
    if (!FDatabase || !FOwner)
        return nullptr;
    const QString cls = ObjectClassName(FOwner->metaObject());
    // Only tables and views own triggers. The test comes before the one for an empty name, so a
    // wrong owner throws even when no trigger is set.
    if (cls != QLatin1String("TIFTable") && cls != QLatin1String("TIFView"))
        throw EIFObjectTypeError(QStringLiteral("Unknown type of object: %1").arg(cls));
    TMetaItemsCollection* triggers =
        IFSubCollection(qobject_cast<TMetaObject*>(FOwner), ifobTrigger);
    if (!triggers || TriggerName.isEmpty())
        return nullptr;
    // With refresh the names are read again in any case; otherwise the collection decides whether
    // it needs to.
    if (refresh)
        triggers->RefreshNames();
    else
        triggers->CheckRefreshNames();
    auto* trigger = qobject_cast<TMetaObject*>(triggers->FindByName(TriggerName, -1));
    // A new trigger is returned as it stands and not reloaded, even if the caller asks for it.
    if (trigger && reload && !trigger->IsNew())
        trigger->Refresh();
    return trigger;
}

// ---- TIBEventList

namespace {
// The one shared instance, present from the first Create to the last Free.
TIBEventList* gEventList = nullptr;
}

TIBEventList::TIBEventList() : FConnectionPoint(std::make_unique<TEventConnectionPoint>()) {}

TIBEventList::~TIBEventList() = default;

TIBEventList* TIBEventList::Create()
{
    // The first user creates the list and connects it to the event sink; later users share it.
    // Each Create needs one Free, or the list is never deleted.
    if (!gEventList) {
        gEventList = new TIBEventList();
        IBEventSink() = [](const QString& source, const QString& name, int count) {
            if (gEventList)
                gEventList->Add(source, name, count);
        };
    }
    ++gEventList->FUsers;
    return gEventList;
}

void TIBEventList::Free()
{
    // Only the last user gets past this line. The object then deletes itself, so the pointer must
    // not be used after that call.
    if (--FUsers > 0)
        return;
    // Set first so that an Add or Clear arriving during the teardown returns before it touches the
    // connection point, which is about to go.
    FClosing = true;
    IBEventSink() = nullptr;
    FConnectionPoint.reset();
    FItems.clear();
    if (gEventList == this)
        gEventList = nullptr;
    delete this;
}

void TIBEventList::Add(const QString& source, const QString& eventName, int count)
{
    if (FClosing)
        return;
    auto info = std::make_unique<TIBEventInfo>();
    info->Count = count;
    info->Source = source;
    info->EventName = eventName;
    info->Time = CurrentDateTime();
    // The list owns the entry before listeners hear of it. The pointer they get is valid until the
    // list is cleared or freed.
    FItems.push_back(std::move(info));
    TIBEventListNotifyObject event(this, FItems.back().get());
    FConnectionPoint->DispatchEvent(event);
}

void TIBEventList::Clear()
{
    // Emptied before the event goes out, so listeners already see an empty list; pointers to
    // former entries are invalid by then.
    FItems.clear();
    if (FClosing)
        return;
    TEventObject event(this, 1);
    FConnectionPoint->DispatchEvent(event);
}

const TIBEventInfo& TIBEventList::Items(int index) const
{
    // An index outside 0 to Count() - 1 throws. The reference returned lasts as long as the entry
    // stays in the list.
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *FItems[size_t(index)];
}

int JournalArchiveKind(const QString& letter)
{
    // The numbers are those of TIBJournal::TArchiveType: J is a journal, D a database and S a
    // secondary database. Other text, lower case included, gives 0, which
    // TIBJournals::CreateItemFromRow stores as -1.
    if (letter == QLatin1String("J"))
        return 3;
    if (letter == QLatin1String("D"))
        return 1;
    if (letter == QLatin1String("S"))
        return 2;
    return 0;
}

} // namespace harlock
