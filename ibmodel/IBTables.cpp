/*
 * Keeps a database table in memory and turns it back into SQL. A table is read either alone
 * through LoadFromDatabase or as one row of a collection refresh, where GetRefreshQuery builds the
 * select and LoadFromQuery takes the row; both routes end in LoadRow, which reads columns by
 * position, so the two select lists must keep the same order. Columns, indices, constraints and
 * triggers live in sub-collections owned by the table. GetCreateSQL asks these for their text and
 * joins it, while a description sequence collects the matching single statements in the same
 * order.
 */
#include "ibmodel/IBTables.h"

#include "foundation/util/NewValue.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTriggers.h"
#include "platform/fib/FibQuery.h"

#include <bit>

namespace harlock {

namespace {

// The separator goes in front of a part and only between two non-empty texts, so optional sections
// can be passed without a check. With text "A;" and part "B;", blankLine gives "A;", an empty
// line, then "B;"; an empty part leaves "A;" as it was.
void Append(QString& text, const QString& part, bool blankLine)
{
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    text += part;
}

// The current value of a generator when generators are written with their values.
int64_t ReadGeneratorValue(TIFDatabase* database, const QByteArray& name)
{
    // Zero stands for "not read" as well as for a real zero, and no query is run in this case.
    if (!database->DefinitionOptions().testFlag(odoSetGenerators) || database->IsOffline())
        return 0;
    int64_t value = 0;
    WithInternalQuery(database, [&](TFIBQuery& query) {
        // A step of 0 makes gen_id return the current value without advancing it, so writing a
        // script does not change the generator.
        query.SetSQLText(QStringLiteral("select gen_id(%1, 0) from rdb$database")
                             .arg(QuoteName(database, QString::fromUtf8(name))));
        query.ExecQuery();
        if (!query.Eof())
            value = query.Fields(0).AsInt64();
        query.Close();
    });
    return value;
}

} // namespace

// Returned by reference so that a caller can install its own function. While the hook is empty,
// GetCreateSQL looks the procedure up in the database object instead.
TAutoincProcedureHook& AutoincProcedureDefinitionHook()
{
    static TAutoincProcedureHook hook;
    return hook;
}

TIFTable::TIFTable(TCollection* collection) : TIFMetaItem(collection)
{
    // Owned by the table and attached, so that they follow its database.
    FFields = std::make_unique<TIFFields>(this);
    FIndices = std::make_unique<TIFIndices>(this);
    FConstraints = std::make_unique<TIFConstraints>(this);
    // Not passed to AddAttached like the others, so LoadFrom and Invalidate deal with it by hand.
    FDependencies = std::make_unique<TIFDependencies>(this);
    AddAttached(FFields.get());
    AddAttached(FIndices.get());
    AddAttached(FConstraints.get());
    // Held by a raw pointer, unlike the members above, so the destructor has to delete it.
    FTriggerCollection = new TIFTriggers(this);
    AddAttached(FTriggerCollection);
}

TIFTable::~TIFTable()
{
    // The triggers go while their owner is still whole.
    delete FTriggerCollection;
}

// Copies the definition from another table. The same object or an item of another class skips the
// table part and goes straight to the base class.
void TIFTable::LoadFrom(TMetaObject* source)
{
    if (auto* other = qobject_cast<TIFTable*>(source); other && other != this) {
        // The sub-collections copy in the table collection's mode, but for a reload.
        TMetaCollection* collection = GetCollection();
        // A table without a collection, or one being reloaded, copies its sub-objects with amNone;
        // any other mode is handed down unchanged.
        uint8_t mode = amNone;
        if (collection && collection->AssignMode() != amReloaded)
            mode = collection->AssignMode();
        // The mode is set on the target just for the copy and put back on both paths, so a failed
        // Assign does not leave the sub-collection in a foreign mode.
        auto copy = [mode](TMetaCollection* target, TMetaCollection* from) {
            const uint8_t saved = target->AssignMode();
            target->SetAssignMode(mode);
            try {
                target->Assign(from);
            } catch (...) {
                target->SetAssignMode(saved);
                throw;
            }
            target->SetAssignMode(saved);
        };
        copy(FConstraints.get(), other->FConstraints.get());
        copy(FFields.get(), other->FFields.get());
        copy(FIndices.get(), other->FIndices.get());
        if (FTriggerCollection && other->FTriggerCollection)
            copy(FTriggerCollection, other->FTriggerCollection);
        // When changes are being assigned, the type goes through the setter so that a difference
        // can be recorded as a modification. Otherwise the field is written directly, nothing is
        // recorded, and the dependencies come along.
        if (IsAssigningChanged()) {
            SetTemporaryType(other->FTemporaryType);
        } else {
            FDependencies->Assign(*other->FDependencies);
            FTemporaryType = other->FTemporaryType;
        }
        FExternalFile = other->FExternalFile;
        FRelationTypes = other->FRelationTypes;
        FCascade = other->FCascade;
    }
    TIFMetaItem::LoadFrom(source);
}

void TIFTable::Invalidate()
{
    TIFMetaItem::Invalidate();
    FDependencies->Clear();
}

// The item's own database wins; the one remembered by LoadFromDatabase is the fallback for a table
// that has none. The result can be null, which the SQL writers have to allow for.
TIFDatabase* TIFTable::GetIFDatabase() const
{
    if (auto* database = qobject_cast<TIFDatabase*>(GetDatabase()))
        return database;
    return FStandaloneDatabase;
}

// No modification is recorded during an update. LoadRow bypasses this setter and writes the field
// itself, so reading a table does not count as changing it.
void TIFTable::SetTemporaryType(TIFTempTableType value)
{
    if (TakeNewValue(FTemporaryType, value) && !IsUpdating())
        ModifyList().AddModification(mkTemporaryType, QStringLiteral("TemporaryType"));
}

// The word fills the ON COMMIT clause in GetCreateSQL, which uses it just for the two temporary
// types; the other types give an empty string.
QString TIFTable::TemporaryTypeText(TIFTempTableType type)
{
    switch (type) {
    case tttDelete:
        return QStringLiteral("DELETE");
    case tttPreserve:
        return QStringLiteral("PRESERVE");
    default:
        return {};
    }
}

TIFPrimary* TIFTable::GetPrimaryKey() const
{
    for (int32_t i = 0; i < FConstraints->Count(); ++i)
        if (auto* pk = qobject_cast<TIFPrimary*>(FConstraints->GetItem(i)))
            return pk;
    return nullptr;
}

void TIFTable::SetComment(const QString& text)
{
    SetRecordedComment<TMetaItem>(*this, mkTableComment, text);
}

// Reports the primary key first, then the foreign keys in collection order. Unique and check
// constraints are not reported, and a key over several columns counts as soon as it contains this
// one.
void TIFTable::ForOwnKeysOver(const QString& column,
                              const std::function<void(TIFConstraint*)>& add) const
{
    if (TIFPrimary* pk = GetPrimaryKey(); pk && pk->KeyFields().contains(column))
        add(pk);
    for (int32_t i = 0; i < FConstraints->Count(); ++i)
        if (auto* fk = qobject_cast<TIFForeign*>(FConstraints->GetItem(i));
            fk && fk->KeyFields().contains(column))
            add(fk);
}

// The callback captures the table, so it must not outlive it; the columns are held by the table's
// own FFields. Newly loaded columns have no callback yet, which is why both load routes call this
// after the columns are filled.
void TIFTable::WireColumn(TIFField* field)
{
    // The table's own primary and foreign keys over the column.
    field->OnCollectDependentKeys = [this](TIFField* column) {
        QList<TIFField::TDependentKey> keys;
        const QString name = QString::fromUtf8(column->GetName());
        auto add = [&](TIFConstraint* constraint) {
            // Both texts are stored without their last character, so this relies on the constraint
            // ending each with a one-character terminator.
            QString drop = constraint->GetDropSQL();
            drop.chop(1);
            QString create = constraint->GetCreateSQL();
            create.chop(1);
            keys.append({QString::fromUtf8(constraint->GetName()), drop, create});
        };
        ForOwnKeysOver(name, add);
        return keys;
    };
}

void TIFTable::LoadFromDatabase(TIFDatabase* database, const QByteArray& name)
{
    // Set before the null check, so passing null also clears the fallback used by GetIFDatabase.
    FStandaloneDatabase = database;
    if (!database)
        return;
    database->AcquireConnection();
    try {
        // Asked once and used for both the select list and LoadRow, because the fifth column may
        // be read only if it was selected.
        const bool relationTypes = database->HasRelationTypes();
        FRelationTypes = relationTypes;
        QString sql =
            QStringLiteral("select r.rdb$relation_name, r.rdb$system_flag, r.rdb$description, "
                           "r.rdb$external_file");
        if (relationTypes)
            sql += QStringLiteral(", r.rdb$relation_type");
        // Views share rdb$relations with tables; the test on the view source keeps them out. The
        // name is bound as a parameter and so needs no quoting.
        sql += QStringLiteral(
            " from rdb$relations r where (r.rdb$view_source is null) and (r.rdb$relation_name = "
            ":P0)");
        WithInternalQuery(database, [&](TFIBQuery& query) {
            query.SetSQLText(sql);
            query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(name));
            query.ExecQuery();
            if (!query.Eof())
                LoadRow(query, database, relationTypes);
            query.Close();
        });
        // The sub-collections are loaded by GetName(), which LoadRow has just set from the row, so
        // the row must be read first.
        FFields->LoadFromDatabase(database, GetName());
        FIndices->LoadFromDatabase(database, GetName());
        FConstraints->LoadFromDatabase(database, GetName());
        // The triggers belong to the definition as well.
        if (!FTriggerCollection->GetDatabase())
            FTriggerCollection->SetDatabase(database);
        FTriggerCollection->Refresh();
        for (int32_t i = 0; i < FFields->Count(); ++i)
            WireColumn(FFields->GetItem(i));
    } catch (...) {
        database->ReleaseConnection();
        throw;
    }
    database->ReleaseConnection();
}

// Expects name, system flag, description and external file at positions 0 to 3, and the relation
// type at 4 only when relationTypes is true. The database is used only in that case, so it may be
// null otherwise. The refreshing flag and the final ClearModifications leave the item unmodified
// after loading.
void TIFTable::LoadRow(TFIBQuery& query, TIFDatabase* database, bool relationTypes)
{
    SetStateFlag(mstRefreshing, true);
    SetName(query.Fields(0).AsString().trimmed().toUtf8());
    FTemporaryType = tttNonTemp;
    if (relationTypes && !query.Fields(4).IsNull()) {
        // The type column holds a word on InterBase 7.5 and later, and a number elsewhere.
        // "DELETE" in the first form and 5 in the second both give tttDelete; "PRESERVE" and 4
        // give tttPreserve; anything else, such as 0, is an ordinary table.
        if (database->IsInterBase75OrLater()) {
            const QString type = query.Fields(4).AsString().trimmed().toUpper();
            FTemporaryType = type == QLatin1String("PRESERVE") ? tttPreserve
                             : type == QLatin1String("DELETE") ? tttDelete
                                                               : tttNonTemp;
        } else {
            const int type = query.Fields(4).AsInteger();
            FTemporaryType = type == 4 ? tttPreserve : type == 5 ? tttDelete : tttNonTemp;
        }
    }
    // A null flag counts as a user table, as does zero.
    SetSystem(!query.Fields(1).IsNull() && query.Fields(1).AsInteger() > 0);
    // Calls the base version directly, going around this class's SetComment, which would treat the
    // loaded text as an edit.
    TMetaItem::SetComment(
        UnescapeScriptString(query.Fields(2).IsNull() ? QString() : query.Fields(2).AsBlobText()));
    FExternalFile.clear();
    // Must follow the type decision above: a temporary table never takes an external file, and an
    // ordinary one becomes tttExternal purely because the file name is not blank.
    if (FTemporaryType != tttDelete && FTemporaryType != tttPreserve) {
        const QString file =
            query.Fields(3).IsNull() ? QString() : query.Fields(3).AsString().trimmed();
        if (!file.isEmpty()) {
            FExternalFile = file;
            FTemporaryType = tttExternal;
        }
    }
    SetStateFlag(mstRefreshing, false);
    ClearModifications(false);
}

TIFMetaItem* TIFTable::LoadFromQuery(TFIBQuery& query, int)
{
    TIFDatabase* database = GetIFDatabase();
    auto* tables = qobject_cast<TIFTables*>(GetCollection());
    // Inside a TIFTables collection the answer saved by GetRefreshQuery is used, since that is
    // what decided whether the running query has a fifth column.
    const bool relationTypes =
        database && (tables ? tables->RelationTypes() : database->HasRelationTypes());
    FRelationTypes = relationTypes;
    LoadRow(query, database, relationTypes);
    return this;
}

void TIFTable::AfterLoad(TIFMetaItem*)
{
    for (int32_t i = 0; i < FFields->Count(); ++i)
        WireColumn(FFields->GetItem(i));
}

// Works with inherits, so a derived class finds its base's collection: TIFPrimary and TIFForeign
// both lead to the constraints. An unknown or null class gives null.
TMetaItemsCollection* TIFTable::GetSubCollection(const QMetaObject* itemClass) const
{
    if (!itemClass)
        return nullptr;
    if (itemClass->inherits(&TIFField::staticMetaObject))
        return FFields.get();
    if (itemClass->inherits(&TIFIndex::staticMetaObject))
        return FIndices.get();
    if (itemClass->inherits(&TIFConstraint::staticMetaObject))
        return FConstraints.get();
    if (itemClass->inherits(&TIFTrigger::staticMetaObject))
        return FTriggerCollection;
    return nullptr;
}

// Writes generators, the table, column moves, constraints, indices, triggers, procedures and
// comments, in that order, so that objects come after those they need. The description sequence is
// cleared first and refilled alongside the text, so each call starts afresh.
QString TIFTable::GetCreateSQL()
{
    TIFDatabase* database = GetIFDatabase();
    const TObjectDefinitionOptions options =
        database ? database->DefinitionOptions() : TObjectDefinitionOptions();
    const QString name = QuoteName(database, QString::fromUtf8(GetName()));
    QString text;
    GetDescriptionSequence()->Clear();
    // Moves a sub-object's statements into the table's sequence and empties the source, so they
    // are not added again by a later call.
    auto take = [this](TIFCompileSequence* sequence) {
        GetDescriptionSequence()->AddStatements(*sequence);
        sequence->Clear();
    };
    // Foreign keys alone are written here, which lets a script create them after the tables they
    // refer to.
    if (options.testFlag(odoOnlyForeigns)) {
        for (int32_t i = 0; i < FConstraints->Count(); ++i)
            if (FConstraints->GetItem(i)->GetConstraintType() == ibctForeign) {
                Append(text, FConstraints->GetItem(i)->GetCreateSQL(), true);
                take(FConstraints->GetItem(i)->GetExtraSequence());
            }
        return text;
    }
    // Computed columns follow the columns they use and are moved back afterwards.
    // The second pass of the database's change text brings only the sub-objects.
    const bool tableStatement = !database || !database->IsWritingDefinitionText() ||
                                options.testFlag(odoTableWithoutSubobjs);
    QList<TColumnPlace> places;
    if (tableStatement && options.testFlag(odoIncludeComputedBy))
        OrderColumnsByDependencies(places, false);
    QStringList columns;
    // With autoincrements shown, the generators that feed columns come first
    // and the procedures that draw from them last.
    const bool autoincs = tableStatement && database &&
                          database->HasDefinitionOption(odoShowAutoincs);
    // A scratch collection used for this call only. Looking up the name before adding means two
    // columns fed by one generator produce it once.
    std::unique_ptr<TIFGenerators> generators;
    QList<QByteArray> procedures;
    if (autoincs)
        generators = std::make_unique<TIFGenerators>(database);
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TIFField* field = FFields->GetItem(i);
        if (autoincs) {
            TIFAutoincrement autoinc(this);
            FindAutoincrement(field, autoinc);
            if (!autoinc.GeneratorName.isEmpty() &&
                !generators->FindByName(autoinc.GeneratorName)) {
                TIFGenerator* generator = generators->Add();
                // Filled under the refreshing flag and then cleared of modifications, so the
                // scratch generator looks like a loaded one and not an edited one.
                generator->SetStateFlag(mstRefreshing, true);
                generator->SetName(autoinc.GeneratorName);
                generator->SetGenValue(ReadGeneratorValue(database, autoinc.GeneratorName));
                generator->SetStateFlag(mstRefreshing, false);
                generator->ClearModifications(false);
            }
            if (!autoinc.ProcedureName.isEmpty() && !procedures.contains(autoinc.ProcedureName))
                procedures.append(autoinc.ProcedureName);
        }
        if (field->IsComputed() && !options.testFlag(odoIncludeComputedBy))
            continue;
        columns.append(QStringLiteral("\r\n  ") + field->GetCreateSQL());
    }
    QString target = name;
    if (FTemporaryType == tttExternal) {
        const QChar quote =
            database && database->GetSQLDialect() == 1 ? QLatin1Char('"') : QLatin1Char('\'');
        QString file = FExternalFile;
        // Quotes inside the file name are doubled to keep the literal intact: in dialect 3,
        // it's.dat becomes 'it''s.dat'. Dialect 1 uses double quotes instead and doubles those.
        file.replace(quote, QString(quote) + quote);
        target += QStringLiteral(" EXTERNAL %1%2%1").arg(quote, file);
    }
    // A live connection is asked directly; otherwise the answer remembered from loading decides.
    // If relation types are not supported, the table is written as an ordinary one.
    const bool temporary =
        (FTemporaryType == tttDelete || FTemporaryType == tttPreserve) && database &&
        (database->GetConnected() ? database->HasRelationTypes() : FRelationTypes);
    if (generators)
        for (int32_t i = 0; i < generators->Count(); ++i)
            AppendObjectDDL(text, GetDescriptionSequence(), generators->GetItem(i), true, true);
    // The arg call with several strings replaces its markers in one pass, so a "%2" inside a
    // column's default text is not mistaken for a marker.
    const QString statement =
        !tableStatement ? QString()
        : temporary
            ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE %1 (%2)\r\nON COMMIT %3 ROWS")
                  .arg(target, columns.join(QLatin1Char(',')), TemporaryTypeText(FTemporaryType))
            : QStringLiteral("CREATE TABLE %1 (%2)").arg(target, columns.join(QLatin1Char(',')));
    Queue(text, GetDescriptionSequence(), sCreatingTable, QString::fromUtf8(GetName()), statement,
          true);
    // The moves refer to an existing table, so they have to follow the CREATE statement.
    // OrderColumnsByDependencies filled places under the same condition.
    if (tableStatement && options.testFlag(odoIncludeComputedBy))
        AddPositionStatements(text, GetDescriptionSequence(), places);
    if (options.testFlag(odoTableWithoutSubobjs))
        return text;
    // Sub-objects are written without privileges; the option comes back even
    // when writing fails.
    struct TPrivilegesOff {
        TIFDatabase* Database;
        bool Was;
        explicit TPrivilegesOff(TIFDatabase* database)
            : Database(database), Was(database && database->HasDefinitionOption(odoShowPrivileges))
        {
            // The option is touched only if it was on, so one that was off stays off. The guard
            // lives until the function returns and therefore covers triggers and procedures too.
            if (Was)
                Database->SetDefinitionOption(odoShowPrivileges, false);
        }
        ~TPrivilegesOff()
        {
            if (Was)
                Database->SetDefinitionOption(odoShowPrivileges, true);
        }
    } privilegesOff(database);
    // True until a constraint has been written, which puts a blank line before the group and
    // single line breaks within it. Skipped constraints do not clear it, so the blank line still
    // precedes the first one written.
    bool first = true;
    for (int32_t i = 0; i < FConstraints->Count(); ++i) {
        TIFConstraint* constraint = FConstraints->GetItem(i);
        if ((constraint->GetConstraintType() == ibctForeign &&
             options.testFlag(odoSkipForeignKeys)) ||
            (constraint->GetConstraintType() == ibctCheck && options.testFlag(odoSkipTableChecks)))
            continue;
        Append(text, constraint->GetCreateSQL(), first);
        take(constraint->GetExtraSequence());
        first = false;
    }
    first = true;
    for (int32_t i = 0; i < FIndices->Count(); ++i) {
        TIFIndex* index = FIndices->GetItem(i);
        if (index->GetSystem() ||
            (index->IsExpressionIndex() && options.testFlag(odoSkipExpressionIndices)))
            continue;
        Append(text, index->GetCreateSQL(), first);
        take(index->GetExtraSequence());
        first = false;
    }
    // The triggers write straight into the table's sequence, so no take is needed as for
    // constraints and indices.
    if (FTriggerCollection && !options.testFlag(odoSkipTriggers))
        Append(text, FTriggerCollection->GetDefinitionSQL(GetDescriptionSequence()), true);
    // The list has entries only when autoincs was set, which requires a database, so database is
    // not null here.
    for (const QByteArray& procedure : procedures) {
        if (const TAutoincProcedureHook& hook = AutoincProcedureDefinitionHook())
            Append(text, hook(database, procedure, GetDescriptionSequence()), true);
        else if (TIFMetaItem* object = database->FindProcedure(procedure, false))
            AppendObjectDDL(text, GetDescriptionSequence(), object, true, true);
    }
    // Comments come last because they name a table and columns that must exist by then. One flag
    // is shared by the table and its columns, so they form a single block.
    if (options.testFlag(odoShowDescriptions)) {
        first = true;
        QString comment;
        GetComment(comment);
        if (!comment.isEmpty()) {
            Queue(text, GetDescriptionSequence(), 149, QString::fromUtf8(GetName()),
                  GetCommentStatement(false), first);
            first = false;
        }
        for (int32_t i = 0; i < FFields->Count(); ++i) {
            TIFField* field = FFields->GetItem(i);
            field->GetComment(comment);
            if (!comment.isEmpty()) {
                Queue(text, GetDescriptionSequence(), 149, QString::fromUtf8(field->GetName()),
                      field->GetCommentStatement(false), first);
                first = false;
            }
        }
    }
    return text;
}

// An empty name means the table's current one; another can be passed to drop it under a different
// name. With odoOnlyForeigns the name is ignored and just the foreign keys are dropped, matching
// what GetCreateSQL writes under that option.
QString TIFTable::GetDropSQL(const QByteArray& name)
{
    TIFDatabase* database = GetIFDatabase();
    if (database && database->DefinitionOptions().testFlag(odoOnlyForeigns)) {
        QString text;
        for (int32_t i = 0; i < FConstraints->Count(); ++i)
            if (FConstraints->GetItem(i)->GetConstraintType() == ibctForeign)
                Append(text, FConstraints->GetItem(i)->GetDropSQL(), true);
        return text;
    }
    return QStringLiteral("DROP TABLE %1;")
        .arg(QuoteName(database, QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

// The name is needed in two forms: quoted as an identifier for the TABLE target, and escaped as a
// string literal for the UPDATE of the system table. There %1 is the place of the comment and %2
// that of the name.
QString TIFTable::GetCommentStatement(bool asParameter)
{
    TIFDatabase* database = GetIFDatabase();
    return CommentStatement(
        database, QStringLiteral("TABLE ") + QuoteName(database, QString::fromUtf8(GetName())),
        GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$RELATIONS SET\r\nRDB$DESCRIPTION = %1\r\nWHERE "
                       "(RDB$RELATION_NAME = '%2') AND (RDB$VIEW_SOURCE IS NULL);"),
        EscapeSqlString(QString::fromUtf8(GetName())));
}

// ---- TIFTables

TIFTables::TIFTables(QObject* owner) : TIFTypedItemsCollection(owner)
{
    for (const QMetaObject* cls :
         {&TIFTable::staticMetaObject, &TIFField::staticMetaObject, &TIFIndex::staticMetaObject,
          &TIFPrimary::staticMetaObject, &TIFForeign::staticMetaObject,
          &TIFUnique::staticMetaObject, &TIFCheck::staticMetaObject, &TIFTrigger::staticMetaObject})
        RegisterObjectClass(cls);
}

// One bit per kind, at the position given by its enum value. The kinds correspond to the classes
// registered in the constructor apart from the table itself, so a new sub-object class needs
// adding in both places.
uint32_t TIFTables::GetSubObjectKinds() const
{
    return (1u << ifobField) | (1u << ifobPrimary) | (1u << ifobForeign) | (1u << ifobUnique) |
           (1u << ifobCheck) | (1u << ifobIndex) | (1u << ifobTrigger);
}

// Saves whether the relation type is selected, because LoadFromQuery reads that later for each
// row. The first columns must stay in the order LoadRow expects, with the optional one last.
void TIFTables::GetRefreshQuery(const QByteArray& name, const QByteArray&, TRefreshRequest& request)
{
    TIFDatabase* database = GetIFDatabase();
    FRelationTypes = database && database->HasRelationTypes();
    request.Params.clear();
    request.SQL = QStringLiteral("select r.rdb$relation_name, r.rdb$system_flag, "
                                 "r.rdb$description, r.rdb$external_file");
    if (FRelationTypes)
        request.SQL += QStringLiteral(", r.rdb$relation_type");
    request.SQL += QStringLiteral(" from rdb$relations r where (r.rdb$view_source is null) ");
    request.SQL +=
        NameFilterOrOrder(request, name, QStringLiteral("and (r.rdb$relation_name = :P0)"),
                          QStringLiteral(" order by r.rdb$relation_name"));
}

TIFMetaItem* TIFTables::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    // The 1 is the position of rdb$system_flag in the select list built by GetRefreshQuery.
    return CreateItemWithSystemFlag(query, mode, 1);
}

// Replaces the contents of names and keeps the collection's order. System tables are included only
// when a database is present and its option asks for them.
void TIFTables::FillTableNames(QStringList& names)
{
    CheckRefreshNames();
    names.clear();
    TIFDatabase* database = GetIFDatabase();
    // The option is looked up by bit number, while sooTables is a mask; counting trailing zeros
    // converts it, as a mask of 8 would give 3.
    const bool system =
        database && database->HasSystemObjectOption(std::countr_zero(unsigned(sooTables)));
    for (int32_t i = 0; i < Count(); ++i)
        if (system || !GetItem(i)->GetSystem())
            names.append(QString::fromUtf8(GetItem(i)->GetName()));
}

} // namespace harlock
