// The alteration, purge, autoincrement and privileges of a table.
#include "ibmodel/IBTables.h"

#include "ibmodel/IBGrants.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSourceLexer.h"
#include "ibmodel/IBTextHelpers.h"
#include "ibmodel/IBTriggerTexts.h"
#include "ibmodel/IBTriggers.h"
#include "platform/fib/FibCancelWatch.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace harlock {

// One group of purge statements: what it changes before the rows go and what
// puts the change back afterwards (or after a failed run).
struct TIFTable::TPurgeStep {
    // A psSetup step runs before the rows go and is the kind whose Restore lists get filled.
    // psDelete marks the one DELETE step, and psFinal holds work that waits until the setup
    // changes have been put back.
    enum TKind { psSetup, psDelete, psFinal };
    TKind Kind = psSetup;
    // Statements, Codes and Names run in parallel: entry k of each describes the same statement,
    // with its text, its kind code and the object it touches. Append to all three together.
    QStringList Statements;
    QList<int> Codes;
    QStringList Names;
    // The Restore lists are parallel in the same way. For a trigger step, Statements holds the
    // deactivation and Restore the activation. For a foreign key, Restore holds the statements
    // that bring the former delete rule back.
    QStringList Restore;
    QList<int> RestoreCodes;
    QStringList RestoreNames;
};

namespace {

// A statement text without its final ";".
QString Bare(QString sql)
{
    // Text that is already bare passes through unchanged, so callers may strip a statement before
    // Queue strips it again. "DROP INDEX A;;" gives "DROP INDEX A".
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

// Statements of a sequence written one per line, each ending with ";".
void MoveStatements(TIFCompileSequence* from, TIFCompileSequence* to)
{
    // With from and to the same sequence, the statements would be added to themselves and then
    // cleared away, so that case leaves the sequence as it is.
    if (!from || !to || from == to)
        return;
    to->AddStatements(*from);
    // The source is emptied so that a later move from the same object does not deliver these
    // statements twice.
    from->Clear();
}

// The kind code of a dropped sub-object's statement.
int DropCodeOf(const QString& sql)
{
    // simplified() turns line breaks into single blanks, so "ALTER TABLE T\r\nDROP CONSTRAINT C"
    // still matches the patterns below, which expect blanks around DROP.
    const QString upper = sql.simplified().toUpper();
    if (upper.startsWith(QLatin1String("DROP INDEX")))
        return TIFIndex::sDroppingIndex;
    // This test has to precede the general " DROP " test, which a constraint drop would satisfy
    // too and which would then give it the column code.
    if (upper.contains(QLatin1String(" DROP CONSTRAINT ")))
        return TIFConstraint::sDroppingConstraint;
    if (upper.startsWith(QLatin1String("ALTER TABLE")) && upper.contains(QLatin1String(" DROP ")))
        return 29;
    return TIFTable::sDeletingData;
}

// Runs one statement in a transaction of its own on the database's connection.
void ExecuteCommitted(TIFDatabase* database, const QString& sql)
{
    // The work is permanent as soon as this function returns, independent of the database's
    // internal transaction. That is why RunPurgeSequence undoes its changes with further
    // statements and cannot simply roll back.
    TFIBTransaction transaction;
    transaction.SetDefaultDatabase(database->GetFIBDatabase());
    transaction.SetTRParams(database->MetaTransactProps());
    transaction.StartTransaction();
    try {
        TFIBQuery query;
        query.SetDatabase(database->GetFIBDatabase());
        query.SetTransaction(&transaction);
        query.SetSQLText(sql);
        query.ExecQuery();
        query.Close();
        query.FreeHandle();
        transaction.Commit();
    } catch (...) {
        // Whether the statement or the commit failed, the transaction is rolled back only if it is
        // still active. The caller then gets the original exception.
        if (transaction.Active())
            transaction.Rollback();
        throw;
    }
}

// The first column of every row of a one-parameter query.
QStringList QueryNames(TIFDatabase* database, const QString& sql, const QString& p0)
{
    // A missing or offline database gives an empty list, which callers cannot tell from a query
    // without rows. Server errors come out as exceptions.
    QStringList names;
    if (!database || database->IsOffline())
        return names;
    // The connection is the outer resource and the transaction the inner one. Both failure paths
    // unwind in that order: the transaction is ended first, then the connection is released, and
    // the exception travels on.
    database->AcquireConnection();
    try {
        database->StartTransaction(false);
        try {
            TFIBQuery query;
            query.SetDatabase(database->GetFIBDatabase());
            query.SetTransaction(database->GetInternalTransaction());
            query.SetSQLText(sql);
            // A null string means the query has no P0 parameter, while an empty but non-null
            // string is still bound. GeneratorNames relies on this by passing QString().
            if (!p0.isNull())
                query.ParamByName(QStringLiteral("P0")).SetAsString(p0);
            query.ExecQuery();
            while (!query.Eof()) {
                QString row = query.Fields(0).AsString().trimmed();
                // A second column is joined to the name behind a NUL character, which does not
                // occur in object names. A trigger BI with source "AS BEGIN END" gives "BI", NUL,
                // "AS BEGIN END", and a null source leaves nothing after the NUL. Callers split
                // the row with section(QChar(0), ...).
                if (query.FieldCount() > 1)
                    row += QChar(0) + (query.Fields(1).IsNull() ? QString()
                                                                : query.Fields(1).AsBlobText());
                names.append(row);
                query.Next();
            }
            query.Close();
        } catch (...) {
            database->CommitTransaction(false);
            throw;
        }
        database->CommitTransaction(false);
    } catch (...) {
        database->ReleaseConnection();
        throw;
    }
    database->ReleaseConnection();
    return names;
}

// The names of the tables whose foreign keys reference the table.
QList<QByteArray> ReferencingTables(TIFDatabase* database, const QByteArray& table)
{
    // "distinct" keeps a table with several such keys from being listed, and later loaded, more
    // than once. Views and system tables are left out. A table with a key to itself appears in its
    // own list, so callers must decide what to do with it.
    QList<QByteArray> names;
    for (const QString& name : QueryNames(
             database,
             QStringLiteral(
                 "select distinct a.rdb$relation_name from rdb$relation_constraints a join "
                 "rdb$ref_constraints b on b.rdb$constraint_name = a.rdb$constraint_name join "
                 "rdb$relation_constraints c on c.rdb$constraint_name = b.rdb$const_name_uq join "
                 "rdb$relations r on r.rdb$relation_name = a.rdb$relation_name where "
                 "a.rdb$constraint_type = 'FOREIGN KEY' and c.rdb$relation_name = :P0 and "
                 "r.rdb$view_source is null and coalesce(r.rdb$system_flag, 0) = 0"),
             QString::fromUtf8(table)))
        names.append(name.toUtf8());
    return names;
}

// Marks an object refreshing for the scope: its setters record nothing.
class TSilent {
public:
    // The former flag is remembered, so a silent scope inside another one, or on an object that is
    // already refreshing, does not end the outer silence when it closes.
    explicit TSilent(TMetaObject* object)
        : FObject(object), FWas(object->State() & mstRefreshing)
    {
        object->SetStateFlag(mstRefreshing, true);
    }
    ~TSilent() { FObject->SetStateFlag(mstRefreshing, FWas); }

private:
    TMetaObject* FObject;
    bool FWas;
};

// A new index or constraint of the table: bound to the table, named without a
// modification of its own, and marked created.
template <typename T> T* SetUpNewItem(T* item, TIFTable* table, const QByteArray& name)
{
    // The database and owner are set before the name. The creation mark comes after the silent
    // scope has closed, because a modification made inside that scope might not be recorded.
    item->SetStandaloneDatabase(table->GetIFDatabase());
    item->SetStandaloneOwnerName(table->GetName());
    {
        TSilent silent(item);
        item->SetName(name);
    }
    item->AddModification(mkCreated);
    return item;
}

} // namespace

// ---- modifications

bool TIFTable::IsModified() const
{
    if (TMetaItem::IsModified())
        return true;
    for (int32_t i = 0; i < FFields->Count(); ++i)
        if (FFields->GetItem(i)->IsModified())
            return true;
    for (int32_t i = 0; i < FIndices->Count(); ++i)
        if (FIndices->GetItem(i)->IsModified())
            return true;
    for (int32_t i = 0; i < FConstraints->Count(); ++i)
        if (FConstraints->GetItem(i)->IsModified())
            return true;
    // The trigger collection may be absent, so it is tested before use here and elsewhere, unlike
    // the column, index and constraint collections.
    if (FTriggerCollection)
        for (int32_t i = 0; i < FTriggerCollection->Count(); ++i)
            if (FTriggerCollection->GetItem(i)->IsModified())
                return true;
    return false;
}

// Clears the table's own modifications and those of its parts. With keep set, constraints and
// triggers are not touched at all, and columns and indices receive the flag to handle themselves.
void TIFTable::ClearModifications(bool keep)
{
    TMetaItem::ClearModifications(keep);
    for (int32_t i = 0; i < FFields->Count(); ++i)
        FFields->GetItem(i)->ClearModifications(keep);
    for (int32_t i = 0; i < FIndices->Count(); ++i)
        FIndices->GetItem(i)->ClearModifications(keep);
    if (keep)
        return;
    for (int32_t i = 0; i < FConstraints->Count(); ++i)
        FConstraints->GetItem(i)->ClearModifications(false);
    if (FTriggerCollection)
        for (int32_t i = 0; i < FTriggerCollection->Count(); ++i)
            FTriggerCollection->GetItem(i)->ClearModifications(false);
}

// Creates a column that the next change script will add. The position counts from 0 and is checked
// after the column has joined the collection: with three columns before the call, 0 to 3 are
// accepted, while -1 or 4 leave the column where Add put it.
TIFField* TIFTable::NewField(const QByteArray& name, int position)
{
    TIFField* field = FFields->Add();
    field->SetStandaloneDatabase(GetIFDatabase());
    field->SetStandaloneOwnerName(GetName());
    {
        TSilent silent(field);
        field->SetName(name);
    }
    if (position >= 0 && position < FFields->Count())
        field->SetIndex(position);
    field->AddModification(mkCreated);
    WireColumn(field);
    return field;
}

TIFIndex* TIFTable::NewIndex(const QByteArray& name)
{
    return SetUpNewItem(FIndices->Add(), this, name);
}

// Answers null when the collection creates no constraint for the type, so callers must test the
// result before setting it up further.
TIFConstraint* TIFTable::NewConstraint(TIFConstraintType type, const QByteArray& name)
{
    TIFConstraint* constraint = FConstraints->AddConstraint(type);
    if (!constraint)
        return nullptr;
    return SetUpNewItem(constraint, this, name);
}

// Stores a finished statement among the table's modifications until AlterSubObjects writes it.
// Details holds the kind code as text first and the object name second, and AlterSubObjects reads
// them back by those places.
void TIFTable::AddPendingStatement(int kindCode, const QString& objectName, const QString& sql)
{
    const int32_t index = ModifyList().AddModification(mkPendingStatement, Bare(sql));
    if (index >= 0)
        ModifyList().Item(index)->Details = {QString::number(kindCode), objectName};
}

// Drops a column, index or constraint from the model and remembers the server statement. The
// statement and the name are taken before the object is deleted, since both come from it. The
// caller's pointer is invalid afterwards.
void TIFTable::DropSubObject(TMetaObject* object)
{
    if (!object)
        return;
    QString sql;
    int code = sExecutingStatement;
    if (auto* field = qobject_cast<TIFField*>(object)) {
        sql = field->GetDropSQL();
        code = 29;
    } else if (auto* index = qobject_cast<TIFIndex*>(object)) {
        sql = index->GetDropSQL();
        code = TIFIndex::sDroppingIndex;
    } else if (auto* constraint = qobject_cast<TIFConstraint*>(object)) {
        sql = constraint->GetDropSQL();
        code = TIFConstraint::sDroppingConstraint;
    } else {
        // Objects of other classes are neither recorded nor deleted, so the caller still has a
        // live object.
        return;
    }
    // An object that never reached the server leaves nothing to drop.
    if (!object->IsNew())
        AddPendingStatement(code, QString::fromUtf8(object->GetName()), sql);
    delete object;
}

// ---- statements

void TIFTable::Queue(QString& text, TIFCompileSequence* sequence, int kindCode,
                     const QString& objectName, QString sql, bool blankLine)
{
    // The same statement goes two ways: bare into the sequence, if there is one, and with a single
    // ";" into the text. Without a sequence only the text grows, and an empty statement adds to
    // neither. With the text "A;", queueing "B;" gives "A;\r\nB;", or "A;\r\n\r\nB;" with
    // blankLine set.
    sql = Bare(sql);
    if (sql.isEmpty())
        return;
    if (sequence) {
        auto statement = std::make_unique<TIFCompileBlobStatement>(sequence);
        // The kind is narrowed to one byte, so codes passed to Queue have to stay within 0 to 255.
        statement->Kind = uint8_t(kindCode);
        statement->SetSQLText(sql);
        statement->SetArgumentText(objectName.isEmpty() ? QString::fromUtf8(GetName())
                                                        : objectName);
        sequence->AddItem(std::move(statement));
    }
    if (!text.isEmpty())
        text += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    text += sql + QLatin1Char(';');
}

// Takes the zero-based index of the model, so index 2 gives POSITION 3.
QString TIFTable::PositionStatement(const QByteArray& column, int index) const
{
    TIFDatabase* database = GetIFDatabase();
    // ALTER COLUMN ... POSITION counts from 1 on every server.
    const int position = index + 1;
    return QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\nPOSITION %3")
        .arg(QuoteName(database, QString::fromUtf8(GetName())),
             QuoteName(database, QString::fromUtf8(column)))
        .arg(position);
}

// Rearranges the columns so that a computed column comes after the columns its expression names.
// On return the list is sorted by former place, while each field's Pos and its index in FFields
// hold the interim place. AddPositionStatements needs that difference and must follow to put the
// model back.
void TIFTable::OrderColumnsByDependencies(QList<TColumnPlace>& list, bool keepUnchangedComputed)
{
    list.clear();
    TIFDatabase* database = GetIFDatabase();
    const int count = FFields->Count();
    QHash<QByteArray, int> former;
    QList<TIFField*> columns;
    for (int i = 0; i < count; ++i) {
        TIFField* field = FFields->GetItem(i);
        TSilent silent(field);
        field->SetPos(i);
        // The former index is recorded for all columns before the first move, because SetIndex
        // below changes the order of FFields. The later loops walk the copy in columns for the
        // same reason.
        former.insert(field->GetName(), i);
        columns.append(field);
    }
    // The columns of this table each computed expression names, in index order.
    QHash<TIFField*, QList<TIFField*>> references;
    // Without a database the expressions are read as dialect 3 on Firebird.
    TIBSourceLexer lexer(database ? database->GetSQLDialect() : 3,
                         !database || database->GetServerKind() == skFirebird);
    for (TIFField* field : columns) {
        if (!field->IsComputed())
            continue;
        QList<int> indices;
        lexer.SetSource(field->ComputedBy());
        while (lexer.Next() != tokEnd) {
            if (lexer.Code() != tokIdentifier)
                continue;
            const QByteArray name = TokenToObjectName(lexer.Text()).toUtf8();
            // Identifiers that are no column of this table, such as function names, are not found
            // here and are ignored. Repeated names and a reference to the column itself are
            // dropped as well.
            const auto found = former.constFind(name);
            if (found != former.constEnd() && !indices.contains(found.value()) &&
                columns[found.value()] != field)
                indices.append(found.value());
        }
        std::sort(indices.begin(), indices.end());
        QList<TIFField*>& refs = references[field];
        for (int index : indices)
            refs.append(columns[index]);
    }
    QSet<TIFField*> placed;
    auto place = [&](TIFField* field) {
        // The next free place is the current length of the list. Field index and Pos are set to it
        // together, so they agree while the column statements are written.
        const int position = int(list.size());
        list.append({field->GetName(), former.value(field->GetName())});
        field->SetIndex(position);
        TSilent silent(field);
        field->SetPos(position);
        placed.insert(field);
    };
    // Ordinary columns keep their relative order and go first. With keepUnchangedComputed,
    // unmodified computed columns join them, since they get no statement of their own that could
    // depend on the order. Take A, C computed from B, and B, with C modified: A gets 0, B gets 1,
    // and C is left for the visit below, which gives it 2.
    for (TIFField* field : columns)
        if (!field->IsComputed() || (keepUnchangedComputed && !field->IsModified()))
            place(field);
    std::function<void(TIFField*, QSet<TIFField*>&)> visit = [&](TIFField* field,
                                                                  QSet<TIFField*>& path) {
        // A column is visited after everything it refers to. The path stops circular references:
        // if X uses Y and Y uses X, visiting X visits Y, which finds X on the path and returns, so
        // Y is placed first and X second.
        if (placed.contains(field) || path.contains(field))
            return;
        path.insert(field);
        for (TIFField* ref : references.value(field))
            visit(ref, path);
        place(field);
    };
    for (TIFField* field : columns) {
        QSet<TIFField*> path;
        visit(field, path);
    }
    // Sorting has to wait until all columns are placed, since the list's length served as the next
    // place. In the example with A, C and B the list ends as A 0, C 1, B 2, while the fields' Pos
    // values are 0, 2 and 1.
    std::stable_sort(list.begin(), list.end(), [](const TColumnPlace& a, const TColumnPlace& b) {
        return a.FormerIndex < b.FormerIndex;
    });
}

void TIFTable::AddPositionStatements(QString& text, TIFCompileSequence* sequence,
                                     const QList<TColumnPlace>& list)
{
    // Only columns whose interim place differs from the former one get a statement, in ascending
    // order of target place. For A 0, C 1, B 2 with Pos values 0, 2 and 1, C is moved to POSITION
    // 2 and then B to POSITION 3, while A needs nothing.
    for (const TColumnPlace& entry : list) {
        TIFField* field = FFields->FindByName(entry.Name);
        if (field && field->Pos() != entry.FormerIndex)
            Queue(text, sequence, sExecutingStatement, QString::fromUtf8(GetName()),
                  PositionStatement(entry.Name, entry.FormerIndex), true);
    }
    // Back to the places the user gave, the lowest first so that every move
    // lands where it belongs.
    for (const TColumnPlace& entry : list) {
        TIFField* field = FFields->FindByName(entry.Name);
        if (!field)
            continue;
        TSilent silent(field);
        field->SetPos(entry.FormerIndex);
        field->SetIndex(entry.FormerIndex);
    }
}

// Collects the keys that stand in the way of altering a column, each with its name, drop statement
// and create statement. The texts are taken while the constraint objects exist, because those of
// other tables live only for one pass of the loop.
QList<TIFField::TDependentKey> TIFTable::CollectDependentKeys(TIFField* column)
{
    QList<TIFField::TDependentKey> keys;
    const QString name = QString::fromUtf8(column->GetName());
    auto add = [&](TIFConstraint* constraint) {
        keys.append({QString::fromUtf8(constraint->GetName()), Bare(constraint->GetDropSQL()),
                     Bare(constraint->GetCreateSQL())});
    };
    ForOwnKeysOver(name, add);
    // A foreign key elsewhere can refer only to columns that are covered by a key of this table.
    // Without such a key the server need not be asked.
    if (keys.isEmpty())
        return keys;
    TIFDatabase* database = GetIFDatabase();
    for (const QByteArray& table : ReferencingTables(database, GetName())) {
        // Keys of the table itself come from the model through ForOwnKeysOver, so loading them
        // again from the server could list a key twice.
        if (table == GetName())
            continue;
        // The other table's constraints are loaded into a temporary collection, which leaves the
        // model of that table untouched.
        TIFConstraints constraints(nullptr);
        constraints.LoadFromDatabase(database, table);
        for (int32_t i = 0; i < constraints.Count(); ++i)
            if (auto* fk = qobject_cast<TIFForeign*>(constraints.GetItem(i));
                fk && fk->RefTableName() == GetName() && fk->RefFields().contains(name))
                add(fk);
    }
    return keys;
}

// Gives the statements of one new or changed column as text and moves the same statements into the
// table's own sequence. The caller therefore joins only the text and must not queue it again.
QString TIFTable::ColumnChanges(TIFField* field)
{
    QString text;
    TIFDatabase* database = GetIFDatabase();
    if (field->IsNew()) {
        // A new column delivers its statements through its extra sequence, a changed one through
        // its compile sequence. The description follows as a separate statement, because the
        // column must exist before it can be commented.
        text = field->GetAddSQL();
        MoveStatements(field->GetExtraSequence(), GetCompileSequence());
        QString comment;
        field->GetComment(comment);
        if (!comment.isEmpty())
            Queue(text, GetCompileSequence(), sSettingDescFor, QString::fromUtf8(field->GetName()),
                  field->GetCommentStatement(false));
        return text;
    }
    // Has to be installed before GetAlterSQL, so that the column can ask for the dependent keys
    // while it builds its statements. The handler stays on the field after this method returns and
    // refers to this table.
    field->OnCollectDependentKeys = [this](TIFField* column) {
        return CollectDependentKeys(column);
    };
    // Emptied first, so that statements left from an earlier generation do not move into the
    // table's sequence along with the new ones.
    field->GetCompileSequence()->Clear();
    text = field->GetAlterSQL();
    MoveStatements(field->GetCompileSequence(), GetCompileSequence());
    if (database && field->ModifyList().FindModification(TIFField::mkFieldComment, {}))
        Queue(text, GetCompileSequence(), sSettingDescFor, QString::fromUtf8(field->GetName()),
              field->GetCommentStatement(false));
    return text;
}

// Builds the statements that change an existing table and queues them in its compile sequence as
// it goes. The table's comment is not part of it; the overload with a text parameter adds that.
QString TIFTable::GetAlterSQL()
{
    QString text;
    TIFDatabase* database = GetIFDatabase();
    const TObjectDefinitionOptions options =
        database ? database->DefinitionOptions() : TObjectDefinitionOptions();
    TIFCompileSequence* sequence = GetCompileSequence();
    const QString table = QuoteName(database, QString::fromUtf8(GetName()));

    // A DML script holds only the updates that fill columns with values. It returns before any
    // structural change is written.
    if (options.testFlag(odoDMLScript)) {
        for (int32_t i = 0; i < FFields->Count(); ++i) {
            TIFField* field = FFields->GetItem(i);
            if (field->FillMode() == TIFField::cfmNothing)
                continue;
            QString value;
            if (field->FillMode() == TIFField::cfmColumn) {
                // In this mode the fill value is the name of another column of the table. A name
                // that is not found skips the update, since the statement would refer to a column
                // that does not exist.
                const QByteArray source = field->FillValue().toString().toUtf8();
                if (!FFields->FindByName(source))
                    continue;
                value = QuoteName(database, QString::fromUtf8(source));
            } else {
                const QVariant fill = field->FillValue();
                // Numbers are written bare, Booleans as keywords, and everything else as a quoted
                // literal. An integer 5 gives "= 5", a text x gives "= 'x'", and a null or invalid
                // value gives "= NULL".
                switch (fill.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Double:
                    value = fill.toString();
                    break;
                case QMetaType::Bool:
                    value = fill.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                default:
                    value = fill.isNull() ? QStringLiteral("NULL")
                                          : SqlStringLiteral(fill.toString());
                }
            }
            const QString column = QuoteName(database, QString::fromUtf8(field->GetName()));
            // A new column has no values worth keeping, so every row is filled. In an existing
            // column only the null values are replaced, which the "where" of the second form
            // ensures.
            QString sql = field->IsNew()
                              ? QStringLiteral("update %1 set %2 = %3").arg(table, column, value)
                              : QStringLiteral("update %1 set %2 = %3 where %2 is null")
                                    .arg(table, column, value);
            Queue(text, sequence, sAlteringTable, QString::fromUtf8(GetName()), sql);
        }
        return text;
    }

    // The database's change text writes the table in two passes: the first
    // (without sub-objects) brings the temporary type and the comment, the
    // second everything else.
    const bool writing = database && database->IsWritingDefinitionText();
    // Outside the database's change text there is a single pass and both parts are written. Inside
    // it, odoTableWithoutSubobjs marks the first pass: subObjects is then false and the temporary
    // type is written, while the second pass does the reverse.
    const bool subObjects = !writing || !options.testFlag(odoTableWithoutSubobjs);
    const TModifyList& list = ModifyList();
    if (subObjects)
        AlterSubObjects(text, options);
    if (list.HasKind(mkTemporaryType) && (!writing || options.testFlag(odoTableWithoutSubobjs)) &&
        (FTemporaryType == tttDelete || FTemporaryType == tttPreserve)) {
        // Only InterBase 7.5 and later gets CASCADE or RESTRICT. For other servers the tail stays
        // empty, and trimmed() removes the blank that the pattern leaves after ROWS.
        QString tail;
        if (database && database->IsInterBase75OrLater())
            tail = FCascade ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT");
        Queue(text, sequence, sAlteringTable, QString::fromUtf8(GetName()),
              QStringLiteral("ALTER TABLE %1\r\nON COMMIT %2 ROWS %3")
                  .arg(table, TemporaryTypeText(FTemporaryType), tail)
                  .trimmed());
    }
    return text;
}

void TIFTable::AlterSubObjects(QString& text, TObjectDefinitionOptions options)
{
    TIFCompileSequence* sequence = GetCompileSequence();
    // The table's own waiting statements (dropped sub-objects among them).
    const TModifyList& list = ModifyList();
    // Waiting statements go first, so a dropped index or constraint is gone, and its name free,
    // before a new one with the same name is created further down.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TModifyItem* item = list.Item(i);
        if (item->Kind != mkPendingStatement || item->Text.isEmpty())
            continue;
        // Details are present when AddPendingStatement recorded the entry. For entries without
        // them the kind is derived from the statement text, and the name below comes from
        // OldValue.
        const int code = item->Details.isEmpty() ? DropCodeOf(item->Text)
                                                 : item->Details.value(0).toInt();
        const QString name = item->Details.size() > 1 ? item->Details.value(1)
                                                      : QString::fromUtf8(item->OldValue);
        Queue(text, sequence, code, name, item->Text);
    }

    // Columns, computed ones after the columns they use, then back in place.
    QList<TColumnPlace> places;
    // From here until AddPositionStatements the columns stand in dependency order, and the loop
    // below relies on that order. The two calls belong together: leaving between them would keep
    // the model's columns in their interim places.
    OrderColumnsByDependencies(places, true);
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TIFField* field = FFields->GetItem(i);
        if (!field->IsModified() ||
            (field->IsComputed() && !options.testFlag(odoIncludeComputedBy)))
            continue;
        const QString part = ColumnChanges(field);
        // ColumnChanges has already put these statements into the sequence, so only the text is
        // joined here. Passing the part to Queue would enter them twice.
        if (!part.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\r\n")) + part;
    }
    AddPositionStatements(text, sequence, places);

    // A changed index's or constraint's statements, with its description.
    const auto AddItemChanges = [&](auto* item, int commentKind) {
        // The item's description is queued into part after its own statements, so in both the text
        // and the sequence the object is created or altered before it is commented.
        QString part;
        if (item->IsNew()) {
            part = item->GetCreateSQL();
            MoveStatements(item->GetExtraSequence(), sequence);
        } else {
            // Emptied before generation for the same reason as in ColumnChanges: leftovers would
            // otherwise be moved along with the new statements.
            item->GetCompileSequence()->Clear();
            part = item->GetAlterSQL();
            MoveStatements(item->GetCompileSequence(), sequence);
        }
        if (item->ModifyList().FindModification(commentKind, {}))
            Queue(part, sequence, sSettingDescFor, QString::fromUtf8(item->GetName()),
                  item->GetCommentStatement(false));
        if (!part.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\r\n")) + part;
    };
    for (int32_t i = 0; i < FIndices->Count(); ++i) {
        TIFIndex* index = FIndices->GetItem(i);
        if (!index->IsModified())
            continue;
        AddItemChanges(index, TIFIndex::mkIndexComment);
    }

    // Constraints come after the columns and indices, because a constraint may name a column that
    // was added just above. The options let a caller leave out foreign keys and checks separately
    // from the rest.
    for (int32_t i = 0; i < FConstraints->Count(); ++i) {
        TIFConstraint* constraint = FConstraints->GetItem(i);
        if (!constraint->IsModified() ||
            (constraint->GetConstraintType() == ibctForeign &&
             options.testFlag(odoSkipForeignKeys)) ||
            (constraint->GetConstraintType() == ibctCheck && options.testFlag(odoSkipTableChecks)))
            continue;
        AddItemChanges(constraint, TIFConstraint::mkConstraintComment);
    }

    if (FTriggerCollection && !options.testFlag(odoSkipTriggers)) {
        // The collection puts its statements straight into the sequence it is given, so again only
        // the returned text is appended. Triggers come last because their bodies may use the new
        // columns.
        const QString part = FTriggerCollection->GetChangesSQL(sequence);
        if (!part.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\r\n")) + part;
    }
}

// Gives the complete change script of the table and leaves the same statements in its compile
// sequence. A new table is created, a dropped one is dropped, and otherwise the changes are
// written. Being new is tested first, so a new table takes the creation path even if it is also
// marked as dropped.
QString TIFTable::GetChangesSQL()
{
    GetCompileSequence()->Clear();
    // A change script runs under the compile option set, put back afterwards;
    // inside the database's change text the database has chosen the options.
    TIFDatabase* owner = GetIFDatabase();
    // The destructor restores the options, so they are put back on every way out, including an
    // exception while the statements are built. The database must outlive this object.
    struct TOptions {
        TIFDatabase* Database;
        explicit TOptions(TIFDatabase* database) : Database(database)
        {
            if (!Database)
                return;
            Database->PushDefinitionOptions();
            // A DML script keeps its options as well: switching to the compile set could lose the
            // flag that makes GetAlterSQL write updates instead of structure.
            if (!Database->IsWritingDefinitionText() &&
                !Database->DefinitionOptions().testFlag(odoDMLScript))
                Database->SetCompileDefinitionOptions();
        }
        ~TOptions()
        {
            if (Database)
                Database->PopDefinitionOptions();
        }
    } options(owner);
    QString text;
    if (IsNew()) {
        text = GetCreateSQL();
        // Statements gathered in the description sequence are appended here, after those of the
        // creation, since they refer to a table that must exist by then.
        MoveStatements(GetDescriptionSequence(), GetCompileSequence());
    } else if (ModifyList().HasKind(mkDropped)) {
        Queue(text, GetCompileSequence(), 24, QString::fromUtf8(GetName()), GetDropSQL());
    } else {
        GetAlterSQL(text);
    }
    // The attached statements go to the end of the sequence but not into the returned text.
    // Detaching them afterwards keeps a second call from adding them again.
    if (TIFCompileSequence* attached = GetAttachedSequence()) {
        GetCompileSequence()->AddStatements(*attached);
        SetAttachedSequence(nullptr);
    }
    return text;
}

void TIFTable::GetAlterSQL(QString& text)
{
    // The text is replaced, not extended, so whatever the caller passed in is lost.
    text = GetAlterSQL();
    TIFDatabase* database = GetIFDatabase();
    // The comment belongs to the first of the database's two passes, or to the single pass outside
    // its change text. Without this test a full change text would set the same comment twice.
    const bool secondPass = database && database->IsWritingDefinitionText() &&
                            !database->DefinitionOptions().testFlag(odoTableWithoutSubobjs);
    if (!secondPass && ModifyList().FindModification(mkTableComment, {}))
        Queue(text, GetCompileSequence(), sSettingDescFor, QString::fromUtf8(GetName()),
              GetCommentStatement(false), true);
}

// ---- purge

void TIFTable::BuildPurgeSequence()
{
    // Prepares a purge in two forms: FPurgeSteps, which RunPurgeSequence executes, and the flat
    // list in the compile sequence. Nothing on the server is changed here, but triggers, foreign
    // keys and index names are read from it, so the steps describe the state at this moment.
    TIFDatabase* database = GetIFDatabase();
    FPurgeSteps.clear();
    if (!database)
        return;
    const QString name = QString::fromUtf8(GetName());

    // Triggers to switch off while the rows go.
    if (FPurgeOptions & poDeactivateTriggers) {
        // Read from the server: the model's triggers may be outdated or not loaded.
        const QStringList triggers = QueryNames(database,
                                   QStringLiteral(
                                       "select rdb$trigger_name from rdb$triggers where "
                                       "rdb$relation_name = :P0 and coalesce(rdb$system_flag, 0) "
                                       "= 0 and coalesce(rdb$trigger_inactive, 0) = 0 order by "
                                       "rdb$trigger_sequence, rdb$trigger_name"),
                                   name);
        // The query lists active triggers only. A trigger that was already inactive gets no step,
        // so the purge does not switch it on at the end.
        for (const QString& trigger : triggers) {
            auto step = std::make_shared<TPurgeStep>();
            step->Statements = {Bare(TriggerActivityStatement(database, trigger, true))};
            step->Codes = {sAlteringTrigger};
            step->Names = {trigger};
            step->Restore = {Bare(TriggerActivityStatement(database, trigger, false))};
            step->RestoreCodes = {sAlteringTrigger};
            step->RestoreNames = {trigger};
            FPurgeSteps.push_back(step);
        }
    }

    // Foreign keys that refer to the table get the purge's delete rule; their
    // model objects are copies, so the model keeps the rules the server has.
    QList<std::shared_ptr<TPurgeStep>> ruleSteps;
    // A foreign key of the table to itself is included, since ReferencingTables lists the table
    // too and it is not skipped here.
    if (FPurgeOptions & poChangeDeleteRule) {
        for (const QByteArray& table : ReferencingTables(database, GetName())) {
            TIFConstraints constraints(nullptr);
            constraints.LoadFromDatabase(database, table);
            for (int32_t i = 0; i < constraints.Count(); ++i) {
                auto* fk = qobject_cast<TIFForeign*>(constraints.GetItem(i));
                // A key that already has the purge's rule needs no change and gets no step.
                if (!fk || fk->RefTableName() != GetName() || fk->DeleteRule() == FPurgeRule)
                    continue;
                const TIFRIAction former = fk->DeleteRule();
                // Turns the key's current modification into statements and copies them out.
                // Clearing the modification afterwards matters: the next SetDeleteRule then counts
                // as a fresh change, and its statements start from the rule just set.
                auto collect = [&](QStringList& sqls, QList<int>& codes, QStringList& names) {
                    fk->GetCompileSequence()->Clear();
                    fk->GetAlterSQL();
                    TIFCompileSequence* seq = fk->GetCompileSequence();
                    for (int64_t k = 0; k < seq->Count(); ++k) {
                        TIFCompileStatement* statement = seq->GetStatement(k);
                        sqls.append(Bare(statement->GetSQLText()));
                        codes.append(statement->Kind);
                        names.append(statement->GetArgumentText());
                    }
                    seq->Clear();
                    fk->ClearModifications(false);
                };
                auto step = std::make_shared<TPurgeStep>();
                // The order is fixed: first the change to the purge's rule, then the way back to
                // the former one. At the second collect the key already counts as having the
                // purge's rule, so the statements describe the return.
                fk->SetDeleteRule(FPurgeRule);
                collect(step->Statements, step->Codes, step->Names);
                fk->SetDeleteRule(former);
                collect(step->Restore, step->RestoreCodes, step->RestoreNames);
                ruleSteps.append(step);
            }
        }
    }
    // Triggers first off and last on; rules changed after the triggers and put
    // back before them.
    std::vector<std::shared_ptr<TPurgeStep>> triggerSteps = FPurgeSteps;
    FPurgeSteps.clear();
    for (auto& step : triggerSteps)
        FPurgeSteps.push_back(step);
    for (auto& step : ruleSteps)
        FPurgeSteps.push_back(step);

    // The deletion follows all setup steps. With triggers T1 and T2 and a key K1 the run is T1,
    // T2, K1, DELETE, and walking the steps backwards puts back K1, T2, T1.
    auto deletion = std::make_shared<TPurgeStep>();
    deletion->Kind = TPurgeStep::psDelete;
    deletion->Statements = {QStringLiteral("DELETE FROM %1").arg(QuoteName(database, name))};
    deletion->Codes = {sDeletingData};
    deletion->Names = {name};
    FPurgeSteps.push_back(deletion);

    // Every index of the table, read from the server: a table found by name alone has no
    // indices loaded.
    const QStringList indices =
        (FPurgeOptions & poRecomputeStatistics)
            ? QueryNames(database,
                         QStringLiteral("select rdb$index_name from rdb$indices where rdb$relation_name = :P0 "
                                        "order by rdb$index_name"),
                         name)
            : QStringList();
    // A table without indices, or a purge without the option, gets no final step at all.
    if (!indices.isEmpty()) {
        auto statistics = std::make_shared<TPurgeStep>();
        statistics->Kind = TPurgeStep::psFinal;
        for (const QString& index : indices) {
            statistics->Statements.append(
                QStringLiteral("SET STATISTICS INDEX %1").arg(QuoteName(database, index)));
            statistics->Codes.append(TIFIndex::sRecomputingIndex);
            statistics->Names.append(index);
        }
        FPurgeSteps.push_back(statistics);
    }

    // The sequence: every change, the deletion, the changes put back (rules
    // before triggers), the statistics.
    auto sequence = std::make_unique<TIFCompileSequence>(nullptr);
    QString text;
    // Missing entries in the parallel lists are tolerated: a missing code becomes
    // sExecutingStatement, and a missing name makes Queue use the table's name. The text that
    // Queue builds is not used further; only the sequence counts.
    auto queue = [&](const QStringList& sqls, const QList<int>& codes, const QStringList& names) {
        for (qsizetype k = 0; k < sqls.size(); ++k)
            Queue(text, sequence.get(), codes.value(k, sExecutingStatement), names.value(k),
                  sqls[k]);
    };
    for (const auto& step : FPurgeSteps)
        if (step->Kind == TPurgeStep::psSetup || step->Kind == TPurgeStep::psDelete)
            queue(step->Statements, step->Codes, step->Names);
    for (auto it = FPurgeSteps.rbegin(); it != FPurgeSteps.rend(); ++it)
        if ((*it)->Kind == TPurgeStep::psSetup)
            queue((*it)->Restore, (*it)->RestoreCodes, (*it)->RestoreNames);
    for (const auto& step : FPurgeSteps)
        if (step->Kind == TPurgeStep::psFinal)
            queue(step->Statements, step->Codes, step->Names);
    // Replaces whatever the table's compile sequence held before, so pending change statements do
    // not mix with the purge.
    GetCompileSequence()->Clear();
    GetCompileSequence()->AddStatements(*sequence);
}

// Executes the steps that BuildPurgeSequence prepared; without them it does nothing. Each
// statement is committed on its own, so a failure or cancellation before the deletion is complete
// is answered by putting the setup changes back and throwing. After the deletion everything else
// is attempted, and the first error is thrown at the end.
void TIFTable::RunPurgeSequence(const std::function<bool()>& cancelled, TFIBCancelWatch* watch)
{
    TIFDatabase* database = GetIFDatabase();
    if (!database || FPurgeSteps.empty())
        return;
    database->AcquireConnection();
    // Executed counts the statements of the step that were committed, which tells restore how far
    // the step got.
    struct TDone {
        std::shared_ptr<TPurgeStep> Step;
        int Executed = 0;
    };
    QList<TDone> done;
    // Puts back what the setup changed, the latest change first; a partly run
    // step (a key dropped but not re-created) re-creates the former key only.
    auto restore = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const TPurgeStep& step = *it->Step;
            // A step whose first statement failed has changed nothing, so there is nothing to put
            // back.
            if (step.Kind != TPurgeStep::psSetup || it->Executed == 0)
                continue;
            // Take a key changed by a drop and a create. With both executed, Restore runs from 0
            // and drops the changed key before creating the former one. With only the drop
            // executed, it starts at 1, since the key to drop is already gone. A trigger step has
            // one statement, so it is either skipped or restored from 0.
            const qsizetype from = it->Executed < step.Statements.size() ? 1 : 0;
            for (qsizetype k = from; k < step.Restore.size(); ++k) {
                try {
                    // An error here is passed over so that the remaining changes still go back.
                    // The caller then throws the error that started the restoring.
                    ExecuteCommitted(database, step.Restore[k]);
                } catch (const Exception&) {
                }
            }
        }
    };
    try {
        bool deleted = false;
        std::exception_ptr failure;
        for (const auto& step : FPurgeSteps) {
            if (step->Kind == TPurgeStep::psFinal)
                continue;
            // Asked before each step, the deletion included, but not between the statements of a
            // step. The deletion is the last step of this loop, so once it has succeeded the purge
            // is no longer cancelled here.
            if (cancelled && cancelled()) {
                restore();
                throw EPurgeCancelled(QStringLiteral("The purge was cancelled."));
            }
            // Entered before its statements run, so that a step failing halfway is known to
            // restore.
            done.append({step, 0});
            try {
                for (const QString& sql : step->Statements) {
                    // The window covers exactly one statement. The statements that put changes
                    // back, and the statistics, run without a window of their own.
                    TFIBCancelWindow window(watch);
                    ExecuteCommitted(database, sql);
                    // Counted only after ExecuteCommitted has returned, so a failed statement,
                    // which was rolled back, is not included.
                    ++done.last().Executed;
                }
            } catch (...) {
                restore();
                throw;
            }
            if (step->Kind == TPurgeStep::psDelete)
                deleted = true;
        }
        // All setup steps ran completely if this point is reached, so each Restore list is
        // executed from its first statement, the latest step first.
        if (deleted) {
            // The rows are gone: every change goes back, whatever fails meanwhile.
            for (auto it = FPurgeSteps.rbegin(); it != FPurgeSteps.rend(); ++it) {
                if ((*it)->Kind != TPurgeStep::psSetup)
                    continue;
                for (const QString& sql : (*it)->Restore) {
                    try {
                        ExecuteCommitted(database, sql);
                    } catch (...) {
                        // Only the first error is kept. The others are dropped, because the
                        // remaining statements must run in any case.
                        if (!failure)
                            failure = std::current_exception();
                    }
                }
            }
            for (const auto& step : FPurgeSteps)
                if (step->Kind == TPurgeStep::psFinal)
                    for (const QString& sql : step->Statements) {
                        try {
                            ExecuteCommitted(database, sql);
                        } catch (...) {
                            if (!failure)
                                failure = std::current_exception();
                        }
                    }
        }
        // Thrown inside the outer try on purpose, so that the handler below releases the
        // connection before the error reaches the caller.
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        database->ReleaseConnection();
        throw;
    }
    database->ReleaseConnection();
}

// ---- autoincrement and privileges

namespace {

// Lets the searches below pass over columns that a generator value would not suit, before any
// query is sent.
bool IsAutoincrementType(TIFField* column)
{
    return IsNumericDataType(column->FieldType()->DataType());
}

// The fragment completes "coalesce(rdb$system_flag, 0) %1" in the queries below. A user table is
// thus matched with user triggers, generators and procedures, and a system table with system ones.
QString SystemFlagCondition(const TIFTable* table)
{
    return table->GetSystem() ? QStringLiteral("> 0") : QStringLiteral("= 0");
}

// Name NUL source of each trigger of the table, in firing order.
QStringList TableTriggerSources(TIFDatabase* database, const TIFTable* table)
{
    return QueryNames(
        database,
        QStringLiteral("select rdb$trigger_name, rdb$trigger_source from rdb$triggers where "
                       "rdb$relation_name = :P0 and coalesce(rdb$system_flag, 0) %1 order by "
                       "rdb$trigger_sequence, rdb$trigger_name")
            .arg(SystemFlagCondition(table)),
        QString::fromUtf8(table->GetName()));
}

QStringList GeneratorNames(TIFDatabase* database, const TIFTable* table)
{
    return QueryNames(database,
                      QStringLiteral("select rdb$generator_name from rdb$generators where "
                                     "coalesce(rdb$system_flag, 0) %1")
                          .arg(SystemFlagCondition(table)),
                      QString());
}

// The first trigger that assigns GEN_ID of a known generator to the column: its index
// in triggers and the generator; -1 without one.
int FindFeedingTrigger(TIFDatabase* database, const QStringList& triggers,
                       const QStringList& generators, const QString& columnName, QString& generator)
{
    // In dialect 3 names can differ by case alone, so they are compared exactly. In the other
    // dialects GEN_A and gen_a are the same generator.
    const bool exact = database->IsDialect3();
    auto known = [&](const QString& name) {
        // Answers the name as the server's list spells it, not as the trigger wrote it. An empty
        // answer means the generator is unknown.
        for (const QString& candidate : generators)
            if (candidate.compare(name, exact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                return candidate;
        return QString();
    };
    // The generator is overwritten for each trigger tried, so it has a meaning only when the
    // result is 0 or more. The triggers come in firing order, which makes the first match the one
    // that fires first.
    for (int i = 0; i < triggers.size(); ++i) {
        generator = FindGenIdGenerator(
            triggers[i].section(QChar(0), 1),
            [&](const QString& name, const QString&, qsizetype, qsizetype, void*,
                const QString&) { return known(TokenToObjectName(name)); },
            database, true, nullptr, columnName);
        if (!generator.isEmpty())
            return i;
    }
    return -1;
}

} // namespace

// Gives the names of the columns that a trigger feeds from a generator. The tests run from cheap
// to costly, and the trigger sources and generator names are fetched once and then searched for
// every candidate, instead of being queried again per column.
QSet<QByteArray> TIFTable::FindAutoincrementColumns()
{
    QSet<QByteArray> columns;
    TIFDatabase* database = GetIFDatabase();
    if (!database || database->IsOffline())
        return columns;
    QList<TIFField*> candidates;
    // A new column is not on the server yet, so no trigger stored there can assign to it.
    for (int32_t i = 0; i < FFields->Count(); ++i)
        if (TIFField* column = FFields->GetItem(i); !column->IsNew() && IsAutoincrementType(column))
            candidates.append(column);
    if (candidates.isEmpty())
        return columns;
    // Triggers read with the table and none among them: nothing to ask the server.
    if (FTriggerCollection && FTriggerCollection->IsRefreshed() && FTriggerCollection->Count() == 0)
        return columns;
    const QStringList triggers = TableTriggerSources(database, this);
    if (triggers.isEmpty())
        return columns;
    const QStringList generators = GeneratorNames(database, this);
    if (generators.isEmpty())
        return columns;
    QString generator;
    for (TIFField* column : candidates)
        if (FindFeedingTrigger(database, triggers, generators, QString::fromUtf8(column->GetName()),
                               generator) >= 0)
            columns.insert(column->GetName());
    return columns;
}

// Finds the generator and trigger that feed one column, and a procedure that uses the same
// generator. The result is cleared first, so each early return leaves empty names and not those of
// an earlier search.
void TIFTable::FindAutoincrement(TIFField* column, TIFAutoincrement& result)
{
    result.GeneratorName.clear();
    result.TriggerName.clear();
    result.ProcedureName.clear();
    TIFDatabase* database = GetIFDatabase();
    if (!column || !database || database->IsOffline() || column->IsNew() ||
        !IsAutoincrementType(column))
        return;
    const QString systemFlag = SystemFlagCondition(this);
    const QStringList generators = GeneratorNames(database, this);
    const QStringList triggers = TableTriggerSources(database, this);
    const bool exact = database->IsDialect3();
    QString fed;
    const int trigger =
        FindFeedingTrigger(database, triggers, generators, QString::fromUtf8(column->GetName()), fed);
    if (trigger >= 0) {
        result.GeneratorName = fed.toUtf8();
        // The part before the first NUL is the trigger's name; the source behind it was needed
        // only for the search.
        result.TriggerName = triggers[trigger].section(QChar(0), 0, 0).toUtf8();
    }
    // Without a feeding trigger there is no generator to look for, so the sources of all
    // procedures are not read from the server.
    if (result.GeneratorName.isEmpty())
        return;
    const QStringList procedures = QueryNames(
        database,
        QStringLiteral("select rdb$procedure_name, rdb$procedure_source from rdb$procedures "
                       "where coalesce(rdb$system_flag, 0) %1 order by rdb$procedure_name")
            .arg(systemFlag),
        QString());
    const QString generator = QString::fromUtf8(result.GeneratorName);
    for (const QString& row : procedures) {
        // Unlike the trigger search, this one is given no column name, and its callback accepts
        // only the generator already found. The first procedure in name order that matches is
        // taken.
        const QString found = FindGenIdGenerator(
            row.section(QChar(0), 1),
            [&](const QString& name, const QString&, qsizetype, qsizetype, void*,
                const QString&) {
                return TokenToObjectName(name).compare(
                           generator, exact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0
                           ? generator
                           : QString();
            },
            database, false, nullptr, {});
        if (!found.isEmpty()) {
            result.ProcedureName = row.section(QChar(0), 0, 0).toUtf8();
            break;
        }
    }
    return;
}

// Gives the table's grant statements as text and queues them in the given sequence, or in the
// table's compile sequence when none is given.
QString TIFTable::GetGrantsSQL(TIBGrants* grants, TIFCompileSequence* sequence)
{
    QString text;
    AddGrantStatements(grants, QString::fromUtf8(GetName()), 1, false, text,
                       sequence ? sequence : GetCompileSequence());
    return text;
}

// Appends the grants to a text that may already hold the table's definition, and queues them in
// the description sequence. For a new table GetChangesSQL moves that sequence behind the creation,
// so the grants meet an existing table.
void TIFTable::GetGrantsSQL(QString& text)
{
    TIFDatabase* database = GetIFDatabase();
    if (!database)
        return;
    auto* grants = qobject_cast<TIBGrants*>(database->GetObjectCollection(ifobGrant));
    if (!grants)
        return;
    // The grants are read anew only on request and only with a connection. Otherwise the
    // collection is used as it stands, which may be older than the server's state.
    if (database->HasDefinitionOption(odoRefreshGrants) && !database->IsOffline())
        grants->Refresh();
    QString part;
    AddGrantStatements(grants, QString::fromUtf8(GetName()), 1, false, part,
                       GetDescriptionSequence());
    // Leaving here keeps the caller's text free of a trailing blank line when there are no grants.
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += QStringLiteral("\r\n\r\n");
    text += part.trimmed();
}

} // namespace harlock
