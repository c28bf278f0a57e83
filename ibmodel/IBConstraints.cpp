/*
 * Models the primary, unique, foreign and check constraints of a table, reading them from the
 * system tables and writing the ALTER TABLE statements that create, drop or replace them.
 * TIFConstraints supplies a query per constraint type and turns its rows into items; the rows of a
 * key with several columns are gathered in one item through AddRow. The column positions in
 * ConstraintsQuery are a contract with LoadFromQuery, AddRow and both loading loops. Setters mark
 * an item altered, and GetAlterSQL then drops the constraint and adds it again from
 * GetConstraintClause, which each kind builds in its own way.
 */
#include "ibmodel/IBConstraints.h"

#include "foundation/util/NewValue.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTextHelpers.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QScopeGuard>

namespace harlock {

namespace {

// Null becomes an empty text, and the blanks that pad fixed-length system names are cut off. Names
// are compared as whole strings later, so the trimming matters.
QString Text(TFIBQuery& query, int i)
{
    return query.Fields(i).IsNull() ? QString() : query.Fields(i).AsString().trimmed();
}

// Null reads as 0, which for a field position means the first column of a key.
int Number(TFIBQuery& query, int i)
{
    return query.Fields(i).IsNull() ? 0 : query.Fields(i).AsInteger();
}

QString BlobText(TFIBQuery& query, int i)
{
    return query.Fields(i).IsNull() ? QString() : query.Fields(i).AsBlobText();
}

// The statement is recorded without a semicolon, while the returned text gets one. Callers must
// therefore pass SQL that does not end in a semicolon.
void AddStatement(QString& text, TIFCompileSequence* sequence, int kindCode,
                  const QString& objectName, const QString& sql)
{
    auto statement = std::make_unique<TIFCompileStatement>(sequence);
    statement->Kind = uint8_t(kindCode);
    statement->SetSQLText(sql);
    statement->SetArgumentText(objectName);
    sequence->AddItem(std::move(statement));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    text += sql + QLatin1Char(';');
}

} // namespace

TIFConstraint::TIFConstraint(TCollection* collection) : TMetaItem(collection) {}

TIFConstraint::~TIFConstraint() = default;

// "INTEG_" starts the names the server gives to constraints declared without one, such as
// INTEG_12.
bool TIFConstraint::HasSystemName() const
{
    return GetName().toUpper().startsWith("INTEG_");
}

// A comment has a modification kind of its own, so changing it does not set mkAltered and does not
// cause the constraint to be recreated.
void TIFConstraint::SetComment(const QString& text)
{
    SetRecordedComment<TMetaItem>(*this, mkConstraintComment, text);
}

void TIFConstraint::Changed()
{
    AddModification(mkAltered);
}

QString TIFConstraint::Quote(const QString& name) const
{
    return QuoteName(GetIFDatabase(), name);
}

QString TIFConstraint::QuoteList(const QStringList& names) const
{
    return JoinQuotedNames(names, GetIFDatabase());
}

QString TIFConstraint::ClausePrefix() const
{
    // A constraint without a name, or with a server-made one, is written without CONSTRAINT so
    // that the server names it. During GetAlterSQL the name is written even then, so the recreated
    // constraint keeps the name it had.
    if (GetName().isEmpty() || (HasSystemName() && !FRecreating))
        return {};
    return QStringLiteral("CONSTRAINT %1 ").arg(Quote(QString::fromUtf8(GetName())));
}

QString TIFConstraint::GetConstraintClause()
{
    return ClausePrefix();
}

QString TIFConstraint::GetCreateSQL()
{
    QString text;
    // The extra sequence holds just the result of the latest call. It is cleared before the early
    // return, so an empty clause leaves no old statement in it.
    GetExtraSequence()->Clear();
    const QString clause = GetConstraintClause();
    if (clause.trimmed().isEmpty())
        return text;
    AddStatement(
        text, GetExtraSequence(), sCreatingConstraint, QString::fromUtf8(GetName()),
        QStringLiteral("ALTER TABLE %1 ADD %2").arg(Quote(QString::fromUtf8(OwnerName())), clause));
    return text;
}

// An empty name stands for the constraint's own. The result ends in a semicolon, which GetAlterSQL
// has to remove.
QString TIFConstraint::GetDropSQL(const QByteArray& name)
{
    if (OwnerName().isEmpty())
        return {};
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;")
        .arg(Quote(QString::fromUtf8(OwnerName())),
             Quote(QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

QString TIFConstraint::GetAlterSQL()
{
    QString text;
    if (!ModifyList().HasKind(mkAltered))
        return text;
    QString drop = GetDropSQL();
    // AddStatement adds its own semicolon, so the one from GetDropSQL is taken off first.
    drop.chop(1);
    AddStatement(text, GetCompileSequence(), sDroppingConstraint, QString::fromUtf8(GetName()),
                 drop);
    // FRecreating changes what ClausePrefix writes, so it is set for the create alone. The guard
    // resets it also when GetCreateSQL throws; left on, it would make later scripts spell out
    // server-made names.
    FRecreating = true;
    {
        const auto done = qScopeGuard([this] { FRecreating = false; });
        text += QStringLiteral("\r\n") + GetCreateSQL();
    }
    // GetCreateSQL puts its statement in the extra sequence. It is added here behind the drop,
    // which must run first because the same name is used again, and then the extra sequence is
    // emptied.
    GetCompileSequence()->AddStatements(*GetExtraSequence());
    GetExtraSequence()->Clear();
    return text;
}

QString TIFConstraint::GetCommentStatement(bool asParameter)
{
    // The comment of a constraint is kept on its index. The update text finds that index through
    // RDB$RELATION_CONSTRAINTS by type, table and constraint name, since the index may be named
    // differently.
    return CommentStatement(
        GetIFDatabase(), QStringLiteral("INDEX ") + Quote(QString::fromUtf8(GetName())),
        GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$INDICES SET\r\nRDB$DESCRIPTION = %1\r\nWHERE RDB$INDEX_NAME = "
                       "(SELECT A.RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS A\r\nWHERE "
                       "(A.RDB$CONSTRAINT_TYPE = '%2') AND\r\n(A.RDB$RELATION_NAME = '%3') AND "
                       "(A.RDB$CONSTRAINT_NAME = '%4'));"),
        ConstraintTypeToText(FType), EscapeSqlString(QString::fromUtf8(OwnerName())),
        EscapeSqlString(QString::fromUtf8(GetName())));
}

// ---- keys

void TIFKey::SetDesc(bool value)
{
    if (TakeNewValue(FDesc, value))
        Changed();
}

void TIFKey::SetKeyFields(const QStringList& value)
{
    if (TakeNewValue(FKeyFields, value))
        Changed();
}

// Reads the first row of a key; further rows come through AddRow. Columns are 3 for the field, 4
// for its position, 5 for the index and 6 for the description.
void TIFKey::LoadFromQuery(TFIBQuery& query)
{
    SetStateFlag(mstRefreshing, true);
    FKeyFields.clear();
    if (Number(query, 4) == 0) {
        FIndexName = Text(query, 5).toUtf8();
        // The qualified call goes past TIFConstraint::SetComment, which would record the text as a
        // change made by the user.
        TMetaItem::SetComment(UnescapeScriptString(BlobText(query, 6)));
    }
    AddRow(query);
    SetStateFlag(mstRefreshing, false);
    // What was just read equals what the server holds, so the item must end without modifications;
    // otherwise GetAlterSQL could produce a script for an untouched key.
    ClearModifications(false);
}

void TIFKey::AddRow(TFIBQuery& query)
{
    // The index type is looked up by name because its place differs: column 7 in the query for
    // primary and unique keys, column 13 in the one for foreign keys. A value of 1 means
    // descending.
    FDesc = Number(query, query.FieldIndex(QStringLiteral("IDXTYPE"))) == 1;
    FKeyFields.append(Text(query, 3));
}

QString TIFKey::UsingClause() const
{
    // A compare script runs on another database, where a server-made index
    // name (RDB$PRIMARYn, RDB$FOREIGNn, RDB$n) may belong to another key: the
    // target names the ascending index itself.
    TIFDatabase* database = GetIFDatabase();
    // The comparer flag is read from the owner's database when the constraint has none of its own,
    // for example when it is not attached to one directly.
    if (!database)
        database = qobject_cast<TIFDatabase*>(FindOwnerDatabase());
    // A descending index is excepted, because leaving out the clause would turn it into an
    // ascending one.
    if (!FDesc && database && database->ForDBComparer && FIndexName.toUpper().startsWith("RDB$"))
        return {};
    // A key PK_A on an index PK_A needs no clause. On an index IX_A it gets " USING INDEX IX_A",
    // and if that index is descending " USING DESC INDEX IX_A".
    if ((!FIndexName.isEmpty() && FIndexName != GetName()) || FDesc)
        return QStringLiteral(" USING %1INDEX %2")
            .arg(FDesc ? QStringLiteral("DESC ") : QString(), Quote(QString::fromUtf8(FIndexName)));
    return {};
}

QString TIFKey::GetCommentStatement(bool asParameter)
{
    TIFDatabase* database = GetIFDatabase();
    // From 2.1 on COMMENT ON INDEX is used, and it needs the name of the index, not that of the
    // constraint. Older servers get the inherited update of the system table.
    if (database && database->IsFirebird21Capable()) {
        QString comment;
        GetComment(comment);
        return QStringLiteral("COMMENT ON INDEX %1 IS '%2';")
            .arg(Quote(QString::fromUtf8(FIndexName)), EscapeWideScriptLiteral(comment));
    }
    return TIFConstraint::GetCommentStatement(asParameter);
}

TIFPrimary::TIFPrimary(TCollection* collection) : TIFKey(collection)
{
    // The type is set in the constructor since the collection, the queries and the comment
    // statement tell constraints apart by it.
    SetConstraintType(ibctPrimary);
}

QString TIFPrimary::GetConstraintClause()
{
    return ClausePrefix() + QStringLiteral("PRIMARY KEY (%1)").arg(QuoteList(FKeyFields)) +
           UsingClause();
}

TIFUnique::TIFUnique(TCollection* collection) : TIFKey(collection)
{
    SetConstraintType(ibctUnique);
}

QString TIFUnique::GetConstraintClause()
{
    return ClausePrefix() + QStringLiteral("UNIQUE (%1)").arg(QuoteList(FKeyFields)) +
           UsingClause();
}

TIFForeign::TIFForeign(TCollection* collection) : TIFKey(collection)
{
    SetConstraintType(ibctForeign);
}

void TIFForeign::SetRefTableName(const QByteArray& value)
{
    if (TakeNewValue(FRefTableName, value))
        Changed();
}

void TIFForeign::SetRefFields(const QStringList& value)
{
    if (TakeNewValue(FRefFields, value))
        Changed();
}

void TIFForeign::SetUpdateRule(TIFRIAction value)
{
    if (TakeNewValue(FUpdateRule, value))
        Changed();
}

void TIFForeign::SetDeleteRule(TIFRIAction value)
{
    if (TakeNewValue(FDeleteRule, value))
        Changed();
}

// Builds, for instance, FOREIGN KEY (A) REFERENCES T(X) ON DELETE CASCADE. Without referenced
// fields the list is left out, and SQL then takes the primary key of the referenced table.
QString TIFForeign::GetConstraintClause()
{
    QString text =
        ClausePrefix() + QStringLiteral("FOREIGN KEY (%1) REFERENCES %2")
                             .arg(QuoteList(FKeyFields), Quote(QString::fromUtf8(FRefTableName)));
    if (!FRefFields.isEmpty())
        text += QStringLiteral("(%1)").arg(QuoteList(FRefFields));
    const QString onDelete = ForeignKeyRuleToClause(FDeleteRule);
    // Restrict is what the server applies when no rule is given, so it is not written. A rule
    // without clause text is skipped as well.
    if (FDeleteRule != ibriRestrict && !onDelete.isEmpty())
        text += QStringLiteral(" ON DELETE %1").arg(onDelete);
    const QString onUpdate = ForeignKeyRuleToClause(FUpdateRule);
    if (FUpdateRule != ibriRestrict && !onUpdate.isEmpty())
        text += QStringLiteral(" ON UPDATE %1").arg(onUpdate);
    return text + UsingClause();
}

// The column layout differs from that of the other keys, so nothing is shared with
// TIFKey::LoadFromQuery. Columns 10 and 11 are the positions in the referenced and in the own
// index.
void TIFForeign::LoadFromQuery(TFIBQuery& query)
{
    SetStateFlag(mstRefreshing, true);
    FKeyFields.clear();
    FRefFields.clear();
    FRefTableName.clear();
    // The values that belong to the constraint as a whole are repeated in every row; they are
    // taken from the row where both positions are 0.
    if (Number(query, 10) == 0 && Number(query, 11) == 0) {
        FRefTableName = Text(query, 6).toUtf8();
        FIndexName = Text(query, 7).toUtf8();
        FUpdateRule = ParseForeignKeyRule(Text(query, 4));
        FDeleteRule = ParseForeignKeyRule(Text(query, 5));
        TMetaItem::SetComment(UnescapeScriptString(BlobText(query, 12)));
    }
    AddRow(query);
    SetStateFlag(mstRefreshing, false);
    ClearModifications(false);
}

void TIFForeign::AddRow(TFIBQuery& query)
{
    const QString own = Text(query, 9);
    const QString ref = Text(query, 8);
    // The query joins both indexes without matching positions, so a key (A, B) to (X, Y) comes as
    // four rows: X/A, X/B, Y/A, Y/B. The tests for presence reduce them to A, B and X, Y, in index
    // order thanks to the sorting by both positions.
    if (!FKeyFields.contains(own))
        FKeyFields.append(own);
    if (!FRefFields.contains(ref))
        FRefFields.append(ref);
    FDesc = Number(query, query.FieldIndex(QStringLiteral("IDXTYPE"))) == 1;
}

TIFCheck::TIFCheck(TCollection* collection) : TIFConstraint(collection)
{
    SetConstraintType(ibctCheck);
}

// FCheck holds the full source including the word CHECK, while this getter and its setter work
// with the bare condition.
QString TIFCheck::GetCheckSource() const
{
    return UnwrapCheckCondition(GetIFDatabase(), FCheck);
}

void TIFCheck::SetCheckSource(const QString& condition)
{
    const QString bare = UnwrapCheckCondition(GetIFDatabase(), condition);
    // Both sides are compared without their wrapping, so adding or removing just the CHECK keyword
    // and outer parentheses is no change.
    if (bare == GetCheckSource())
        return;
    Changed();
    FCheck = bare.isEmpty()
                 ? QString()
                 : QStringLiteral("CHECK ") + WrapCheckSource(GetIFDatabase(), bare, false, false);
}

QString TIFCheck::GetConstraintClause()
{
    // A stored source that ends in a "--" comment would hide what follows.
    return ClausePrefix() + CloseLineComment(FCheck);
}

// Column 3 of the check query is the trigger source, which the server keeps as the user wrote it.
// It is assigned directly, since SetCheckSource would mark the constraint altered.
void TIFCheck::LoadFromQuery(TFIBQuery& query)
{
    FCheck = BlobText(query, 3);
    ClearModifications(false);
}

// Each override calls its base first and then copies its own fields directly, without the setters,
// so no Changed is triggered here. The casts leave a source of another class with only the part
// both have in common.
void TIFConstraint::LoadFrom(TMetaObject* source)
{
    TMetaItem::LoadFrom(source);
    if (auto* other = qobject_cast<TIFConstraint*>(source))
        FType = other->FType;
}

void TIFKey::LoadFrom(TMetaObject* source)
{
    TIFConstraint::LoadFrom(source);
    if (auto* other = qobject_cast<TIFKey*>(source)) {
        FDesc = other->FDesc;
        FIndexName = other->FIndexName;
        FKeyFields = other->FKeyFields;
    }
}

void TIFForeign::LoadFrom(TMetaObject* source)
{
    TIFKey::LoadFrom(source);
    if (auto* other = qobject_cast<TIFForeign*>(source)) {
        FRefTableName = other->FRefTableName;
        FRefFields = other->FRefFields;
        FUpdateRule = other->FUpdateRule;
        FDeleteRule = other->FDeleteRule;
    }
}

void TIFCheck::LoadFrom(TMetaObject* source)
{
    TIFConstraint::LoadFrom(source);
    if (auto* other = qobject_cast<TIFCheck*>(source))
        FCheck = other->FCheck;
}

// ---- collection

TIFConstraints::TIFConstraints(QObject* owner)
    : TMetaItemsCollection(owner, false, MetaItemClassOf<TIFConstraint>()), TIFCollectionFace(this)
{
}

// The class of a constraint cannot be changed later, so every copy is made by AddConstraint from
// the source's type before Assign fills it. Items that are no constraints, or have no known type,
// are skipped.
void TIFConstraints::AssignItems(TCollection* source)
{
    Clear();
    for (int32_t i = 0; i < source->Count(); ++i) {
        auto* constraint = qobject_cast<TIFConstraint*>(source->GetItem(i));
        if (!constraint)
            continue;
        if (TIFConstraint* copy = AddConstraint(constraint->GetConstraintType()))
            copy->Assign(constraint);
    }
}

// The new item is handed this collection as its parent. An unknown type gives null, which callers
// that take the type from outside must test.
TIFConstraint* TIFConstraints::AddConstraint(TIFConstraintType type)
{
    switch (type) {
    case ibctPrimary:
        return new TIFPrimary(this);
    case ibctForeign:
        return new TIFForeign(this);
    case ibctCheck:
        return new TIFCheck(this);
    case ibctUnique:
        return new TIFUnique(this);
    default:
        return nullptr;
    }
}

TIFConstraint* TIFConstraints::InsertConstraint(int32_t position, TIFConstraintType type)
{
    TIFConstraint* item = AddConstraint(type);
    // The item is created first and then moved to its place; a null from an unknown type is passed
    // on.
    if (item)
        item->SetIndex(position);
    return item;
}

// The name must match exactly, upper and lower case included. ibctUnknown matches any type, and
// the first hit is returned.
TIFConstraint* TIFConstraints::FindByName(const QByteArray& name, TIFConstraintType type)
{
    for (int32_t i = 0; i < Count(); ++i) {
        TIFConstraint* item = GetItem(i);
        if (item->GetName() == name && (type == ibctUnknown || item->GetConstraintType() == type))
            return item;
    }
    return nullptr;
}

// With allTables the condition on the table is left out, and so is the parameter P0; setting it is
// then not possible. Sorting keeps the rows of one constraint together, which the loading loops
// need, as they compare a row only with the item before it.
QString TIFConstraints::ConstraintsQuery(TIFConstraintType type, bool allTables)
{
    const QString condition =
        allTables ? QString() : QStringLiteral("and (a.rdb$relation_name = :P0) ");
    switch (type) {
    case ibctPrimary:
    case ibctUnique:
        return QStringLiteral(
                   "select a.rdb$constraint_name, a.rdb$constraint_type, a.rdb$relation_name as "
                   "owner, i.rdb$field_name, i.rdb$field_position, a.rdb$index_name, "
                   "ind.rdb$description, ind.rdb$index_type as idxtype from "
                   "rdb$relation_constraints a, rdb$index_segments i, rdb$indices ind where "
                   "(i.rdb$index_name = a.rdb$index_name) and (a.rdb$constraint_type = '%1') and "
                   "(a.rdb$index_name = ind.rdb$index_name)")
                   .arg(ConstraintTypeToText(type)) +
               condition +
               QStringLiteral(
                   " order by a.rdb$relation_name, a.rdb$constraint_name, i.rdb$field_position");
    case ibctForeign:
        return QStringLiteral(
                   "select a.rdb$constraint_name, a.rdb$constraint_type, a.rdb$relation_name as "
                   "owner, b.rdb$const_name_uq, b.rdb$update_rule, b.rdb$delete_rule, "
                   "c.rdb$relation_name as ref_table, a.rdb$index_name, d.rdb$field_name as "
                   "ref_field, e.rdb$field_name as on_field, d.rdb$field_position, "
                   "e.rdb$field_position, i.rdb$description, i.rdb$index_type as idxtype from "
                   "rdb$ref_constraints b, rdb$relation_constraints a, rdb$indices i, "
                   "rdb$relation_constraints c, rdb$index_segments d, rdb$index_segments e where "
                   "(a.rdb$constraint_type = 'FOREIGN KEY') and (a.rdb$constraint_name = "
                   "b.rdb$constraint_name) and (b.rdb$const_name_uq = c.rdb$constraint_name) and "
                   "(c.rdb$index_name = d.rdb$index_name) and (a.rdb$index_name = "
                   "e.rdb$index_name) and (a.rdb$index_name = i.rdb$index_name)") +
               condition +
               QStringLiteral(" order by a.rdb$relation_name, a.rdb$constraint_name, "
                              "d.rdb$field_position, e.rdb$field_position");
    case ibctCheck:
        // The server implements a check with one trigger for inserts and one for updates, both
        // with the same source. Trigger type 1, before insert, keeps one row for each constraint.
        return QStringLiteral(
                   "select a.rdb$constraint_name, a.rdb$constraint_type, a.rdb$relation_name as "
                   "owner, c.rdb$trigger_source from rdb$relation_constraints a, "
                   "rdb$check_constraints b, rdb$triggers c where (a.rdb$constraint_type = "
                   "'CHECK') and (a.rdb$constraint_name = b.rdb$constraint_name) and "
                   "(b.rdb$trigger_name = c.rdb$trigger_name) and (c.rdb$trigger_type = 1) ") +
               condition +
               (allTables ? QStringLiteral(" order by a.rdb$relation_name, a.rdb$constraint_name")
                          : QStringLiteral(" order by a.rdb$constraint_name"));
    default:
        return {};
    }
}

void TIFConstraints::LoadFromDatabase(TIFDatabase* database, const QByteArray& relation)
{
    Clear();
    if (!database)
        return;
    InDatabaseBrackets(database, [&] {
        // The types are read in this order, which is also the order of the items in the
        // collection.
        for (TIFConstraintType type : {ibctCheck, ibctPrimary, ibctForeign, ibctUnique}) {
            TFIBQuery query;
            UseInternalTransaction(query, database);
            query.SetSQLText(ConstraintsQuery(type));
            query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(relation));
            query.ExecQuery();
            // Reset for each type, so that the first row of a query cannot be added to a key from
            // the query before.
            TIFConstraint* previous = nullptr;
            while (!query.Eof()) {
                const QByteArray name = Text(query, 0).toUtf8();
                auto* key = qobject_cast<TIFKey*>(previous);
                bool further = false;
                if (key && previous->GetName() == name) {
                    // A row continues the previous key only if the name matches and it is not a
                    // first row. For primary and unique keys the position in column 4 tells this;
                    // for foreign keys either of the two positions above 0 does.
                    further = type == ibctForeign ? (Number(query, 10) > 0 || Number(query, 11) > 0)
                                                  : Number(query, 4) > 0;
                }
                if (further) {
                    key->AddRow(query);
                } else {
                    previous = AddConstraint(type);
                    // Database and table name are given first, because loading and later text
                    // building ask the item for them.
                    previous->SetStandaloneDatabase(database);
                    previous->SetStandaloneOwnerName(relation);
                    previous->SetStateFlag(mstRefreshing, true);
                    previous->SetName(name);
                    previous->SetStateFlag(mstRefreshing, false);
                    previous->LoadFromQuery(query);
                }
                query.Next();
            }
            query.Close();
        }
    });
}

// The second argument carries the type words, such as "PRIMARY KEY", and not the name of a table.
// Other words leave the request without SQL.
void TIFConstraints::GetRefreshQuery(const QByteArray&, const QByteArray& ownerName,
                                     TRefreshRequest& request)
{
    const QString words = QString::fromUtf8(ownerName);
    const TIFConstraintType type = words == QLatin1String("PRIMARY KEY")   ? ibctPrimary
                                   : words == QLatin1String("FOREIGN KEY") ? ibctForeign
                                   : words == QLatin1String("UNIQUE")      ? ibctUnique
                                   : words == QLatin1String("CHECK")       ? ibctCheck
                                                                           : ibctUnknown;
    request.Params.clear();
    request.SQL.clear();
    if (type == ibctUnknown)
        return;
    // When the owners themselves are being refreshed, one query reads the constraints of all
    // tables and has no parameter. Otherwise the owner's name is passed for P0.
    const bool all = OwnersRefreshing();
    request.SQL = ConstraintsQuery(type, all);
    if (!all) {
        TMetaObject* owner = FaceOwner();
        request.Params = {owner ? QString::fromUtf8(owner->GetName()) : QString()};
    }
}

TMetaObject* TIFConstraints::CreateItemFromQuery(TFIBQuery& query, int)
{
    // Every constraints query has the constraint type in column 1.
    const QString words = Text(query, 1);
    const TIFConstraintType type = words == QLatin1String("PRIMARY KEY")   ? ibctPrimary
                                   : words == QLatin1String("FOREIGN KEY") ? ibctForeign
                                   : words == QLatin1String("UNIQUE")      ? ibctUnique
                                   : words == QLatin1String("CHECK")       ? ibctCheck
                                                                           : ibctUnknown;
    if (type == ibctUnknown)
        return nullptr;
    const QByteArray name = Text(query, 0).toUtf8();
    // FFacePosition is the place for the next new item, so the constraint read last stands just
    // before it. At position 0 there is none.
    TIFConstraint* previous =
        FFacePosition > 0 && FFacePosition <= Count() ? GetItem(FFacePosition - 1) : nullptr;
    auto* key = qobject_cast<TIFKey*>(previous);
    if (key && previous->GetName() == name && previous->GetConstraintType() == type &&
        (type == ibctForeign ? (Number(query, 10) > 0 || Number(query, 11) > 0)
                             : Number(query, 4) > 0)) {
        key->AddRow(query);
        // Null here is not a failure: the row has been added to the existing key and no new item
        // came of it.
        return nullptr;
    }
    TIFConstraint* item = InsertConstraint(FFacePosition, type);
    if (!item)
        return nullptr;
    // Moved on only for a new item, so that further rows of this key still find it at the position
    // before.
    ++FFacePosition;
    // The name and system flag are set under mstRefreshing, as they come from the server and not
    // from an edit. LoadFromQuery then clears the modifications.
    item->SetStateFlag(mstRefreshing, true);
    item->SetName(name);
    // The server keeps no system flag of constraints: those of system tables are system ones.
    if (TMetaObject* owner = FaceOwner())
        item->SetSystem(owner->GetSystem());
    item->SetStateFlag(mstRefreshing, false);
    item->LoadFromQuery(query);
    return item;
}

} // namespace harlock
