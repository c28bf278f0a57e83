/*
 * Holds the indices of a table, loads them from the InterBase/Firebird system tables and writes
 * the SQL that creates, alters and drops them. The select gives one row per index segment: the row
 * at position 0 or NULL fills an index, and later rows append one column to the index before, so
 * loading depends on the ORDER BY of the queries. Setters record kinds of modification, and
 * GetAlterSQL turns the recorded kinds into statements. Each statement goes into a script text and
 * into a compile sequence in the same order. GetCreateSQL collects into the extra sequence, from
 * which GetAlterSQL passes the statements on.
 */
#include "ibmodel/IBIndices.h"

#include "foundation/util/NewValue.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTextHelpers.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IFCompileStatements.h"

namespace harlock {

TIFIndex::TIFIndex(TCollection* collection) : TMetaIndex(collection) {}

TIFIndex::~TIFIndex() = default;

void TIFIndex::SetFieldList(const QStringList& value)
{
    SetAltered(*this, FFieldList, value, true);
}

void TIFIndex::SetExpressionValue(const QString& value)
{
    // Setting the same text again must not reach the lines below, which would drop the column
    // list.
    if (value == FExpression)
        return;
    FExpression = value;
    // During an update only the text is taken: the column list stays and no modification is
    // recorded.
    if (IsUpdating())
        return;
    // An index has either columns or an expression, so a changed expression empties the list.
    FFieldList.clear();
    AddModification(mkAltered);
}

void TIFIndex::SetInactive(bool value)
{
    // TakeNewValue stands first so that the value is stored even during an update. One mkActivity
    // entry is enough, because GetAlterSQL reads FInactive when it builds the statement and so
    // writes the latest state.
    if (TakeNewValue(FInactive, value) && !IsUpdating() && !ModifyList().HasKind(mkActivity))
        ModifyList().AddModification(mkActivity, QStringLiteral("Inactive"));
}

void TIFIndex::SetDesc(bool value)
{
    SetAltered(*this, FDesc, value, true);
}

bool TIFIndex::GetSystem() const
{
    // An index is a system one by its stored flag or by its name alone.
    return TMetaIndex::GetSystem() || IsSystemObjectName(GetName());
}

void TIFIndex::SetComment(const QString& text)
{
    SetRecordedComment<TMetaIndex>(*this, mkIndexComment, text);
}

void TIFIndex::RequestStatistics()
{
    // Nothing is computed here; the entry makes GetAlterSQL write SET STATISTICS. Repeated
    // requests still give one statement, since it only asks whether the kind is present.
    ModifyList().AddModification(mkStatistics, QStringLiteral("Statistics"));
}

// Fields are read by position, so the numbers must follow the column order of IndicesSelect. NULL
// numbers count as 0 and NULL blobs as empty text.
void TIFIndex::LoadFromQuery(TFIBQuery& query)
{
    // The flag's former state is put back at the end, so a load inside a running refresh does not
    // end that refresh.
    const bool wasRefreshing = State() & mstRefreshing;
    SetStateFlag(mstRefreshing, true);
    auto& f = query;
    auto number = [&](int i) { return f.Fields(i).IsNull() ? 0 : f.Fields(i).AsInteger(); };
    auto blob = [&](int i) { return f.Fields(i).IsNull() ? QString() : f.Fields(i).AsBlobText(); };
    SetName(f.Fields(0).AsString().trimmed().toUtf8());
    FFieldList.clear();
    // An expression index has no segment row, so the left join gives NULL here, which counts as
    // position 0 and still loads the properties.
    if (number(6) == 0) {
        // Field 7 is filled when a constraint uses the index; such an index counts as a system
        // one, as does one with a positive system flag.
        SetSystem(!f.Fields(7).IsNull() || number(9) > 0);
        SetUnique(number(2) == 1);
        FInactive = number(3) == 1;
        FDesc = number(4) == 1;
        FStatistics = f.Fields(10).IsNull() ? 0 : f.Fields(10).AsString().toDouble();
        TMetaIndex::SetComment(UnescapeScriptString(blob(8)));
        QString expression = blob(11).trimmed();
        // The outer brackets go because GetCreateSQL puts its own pair round the expression:
        // "(UPPER(NAME))" is kept as "UPPER(NAME)".
        if (expression.startsWith(QLatin1Char('(')) && expression.endsWith(QLatin1Char(')')))
            expression = expression.mid(1, expression.size() - 2).trimmed();
        FExpression = expression;
    }
    // An expression index gets one empty entry here. Whether an index is an expression index is
    // therefore decided by FExpression, not by the list.
    FFieldList.append(f.Fields(5).IsNull() ? QString() : f.Fields(5).AsString().trimmed());
    SetStateFlag(mstRefreshing, wasRefreshing);
    // The values just read are the stored state, so they must not remain recorded as changes.
    ClearModifications(false);
}

void TIFIndex::LoadFrom(TMetaObject* source)
{
    TMetaIndex::LoadFrom(source);
    if (auto* other = qobject_cast<TIFIndex*>(source)) {
        FFieldList = other->FFieldList;
        FExpression = other->FExpression;
        FInactive = other->FInactive;
        FDesc = other->FDesc;
        FStatistics = other->FStatistics;
    }
}

// The sequence gets the bare statement and the text gets it with a semicolon. Statements in the
// text are parted by a line break, which is left out while the text is empty.
void TIFIndex::Emit(QString& text, TIFCompileSequence* sequence, int kindCode, const QString& sql)
{
    auto statement = std::make_unique<TIFCompileStatement>(sequence);
    statement->Kind = uint8_t(kindCode);
    statement->SetSQLText(sql);
    statement->SetArgumentText(QString::fromUtf8(GetName()));
    sequence->AddItem(std::move(statement));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    text += sql + QLatin1Char(';');
}

QString TIFIndex::GetCreateSQL()
{
    TIFDatabase* database = GetIFDatabase();
    QString text;
    // The extra sequence holds the statements of one call, so those of an earlier call are dropped
    // first.
    GetExtraSequence()->Clear();
    QString prefix;
    if (IsUnique())
        prefix += QStringLiteral("UNIQUE ");
    if (FDesc)
        prefix += QStringLiteral("DESC ");
    const QString name = QuoteName(database, QString::fromUtf8(GetName()));
    const QString table = QuoteName(database, QString::fromUtf8(OwnerName()));
    // An expression takes precedence over the column list. A unique descending index X on column A
    // of T gives "CREATE UNIQUE DESC INDEX X ON T(A)" when no name needs quotes. All arguments go
    // into one arg call, so a "%1" inside an expression is not replaced in turn.
    if (IsExpressionIndex())
        Emit(text, GetExtraSequence(), sCreatingIndex,
             QStringLiteral("CREATE %1INDEX %2 ON %3 COMPUTED BY (%4)")
                 .arg(prefix, name, table, FExpression));
    else
        Emit(text, GetExtraSequence(), sCreatingIndex,
             QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                 .arg(prefix, name, table, JoinQuotedNames(FFieldList, database)));
    // CREATE INDEX makes an active index, so the inactive state needs a second statement after it.
    if (FInactive)
        Emit(text, GetExtraSequence(), sAlteringIndex,
             QStringLiteral("ALTER INDEX %1 INACTIVE").arg(name));
    return text;
}

QString TIFIndex::GetDropSQL(const QByteArray& name)
{
    // An empty name stands for the index's own; another can be passed to drop the index under that
    // name.
    return QStringLiteral("DROP INDEX %1;")
        .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

QString TIFIndex::GetAlterSQL()
{
    QString text;
    TIFDatabase* database = GetIFDatabase();
    const QString name = QuoteName(database, QString::fromUtf8(GetName()));
    TModifyList& list = ModifyList();
    // A changed definition is applied by dropping the index and creating it again, so the drop
    // must come first in both outputs.
    if (list.HasKind(mkAltered)) {
        QString drop = GetDropSQL();
        // Emit adds a semicolon of its own, so the one from GetDropSQL is cut off.
        drop.chop(1);
        Emit(text, GetCompileSequence(), sDroppingIndex, drop);
        // GetCreateSQL starts a text of its own, so the line break after the drop has to be added
        // here. Its statements then follow the drop in the compile sequence too.
        text += QStringLiteral("\r\n") + GetCreateSQL();
        GetCompileSequence()->AddStatements(*GetExtraSequence());
        GetExtraSequence()->Clear();
    }
    if (list.HasKind(mkActivity))
        Emit(text, GetCompileSequence(), sAlteringIndex,
             QStringLiteral("ALTER INDEX %1 %2")
                 .arg(name, FInactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE")));
    if (list.HasKind(mkStatistics))
        Emit(text, GetCompileSequence(), sRecomputingIndex,
             QStringLiteral("SET STATISTICS INDEX %1").arg(name));
    return text;
}

QString TIFIndex::GetCommentStatement(bool asParameter)
{
    TIFDatabase* database = GetIFDatabase();
    // The names in the UPDATE stand inside string literals and are escaped as such, while the
    // INDEX form takes the name as a quoted identifier.
    return CommentStatement(
        database, QStringLiteral("INDEX ") + QuoteName(database, QString::fromUtf8(GetName())),
        GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$INDICES SET\r\nRDB$DESCRIPTION = %1\r\nWHERE "
                       "(RDB$RELATION_NAME = '%2')\r\nAND (RDB$INDEX_NAME = '%3');"),
        EscapeSqlString(QString::fromUtf8(OwnerName())),
        EscapeSqlString(QString::fromUtf8(GetName())));
}

TIFIndices::TIFIndices(QObject* owner)
    : TMetaIndices(owner, false, MetaItemClassOf<TIFIndex>()), TIFCollectionFace(this)
{
}

TIFIndex* TIFIndices::FindByName(const QByteArray& name)
{
    // Names are compared byte by byte, so case counts.
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetName() == name)
            return GetItem(i);
    return nullptr;
}

void TIFIndices::RecomputeStatistics()
{
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->RequestStatistics();
}

namespace {

QString IndicesSelect(TIFDatabase* database)
{
    // The column order is a contract with LoadFromQuery, LoadFromDatabase and CreateItemFromQuery,
    // which read by number. The left joins keep indices that have no segments or no constraint.
    QString sql = QStringLiteral(
        "select i.rdb$index_name, i.rdb$relation_name as owner, i.rdb$unique_flag, "
        "i.rdb$index_inactive, i.rdb$index_type, isg.rdb$field_name, isg.rdb$field_position, "
        "rc.rdb$index_name, i.rdb$description, i.rdb$system_flag, i.rdb$statistics");
    // Servers without expression indices, and a null database, get a NULL column so that field 11
    // exists in either case.
    sql += database && database->IsFirebird2OrLater() ? QStringLiteral(", i.rdb$expression_source")
                                                      : QStringLiteral(", NULL");
    sql += QStringLiteral(
        " from rdb$indices i left join rdb$index_segments isg on isg.rdb$index_name = "
        "i.rdb$index_name left join rdb$relation_constraints rc on i.rdb$index_name = "
        "rc.rdb$index_name ");
    return sql;
}

} // namespace

QString TIFIndices::AllIndicesQuery(TIFDatabase* database)
{
    // The segments of an index must follow each other by position, since CreateItemFromQuery
    // compares a row with the index just before it.
    return IndicesSelect(database) +
           QStringLiteral(
               " order by i.rdb$relation_name, i.rdb$index_name, isg.rdb$field_position");
}

QString TIFIndices::IndicesQuery(TIFDatabase* database, bool oneIndex)
{
    QString sql = IndicesSelect(database);
    sql += oneIndex
               ? QStringLiteral(" where (i.rdb$relation_name = :P0) and (i.rdb$index_name = :P1)")
               : QStringLiteral(" where i.rdb$relation_name = :P0 ");
    sql += QStringLiteral(" order by i.rdb$index_name, isg.rdb$field_position");
    return sql;
}

void TIFIndices::LoadFromDatabase(TIFDatabase* database, const QByteArray& relation)
{
    Clear();
    if (!database)
        return;
    TIFIndex* previous = nullptr;
    ForEachRelationRow(
        database, relation, [&] { return IndicesQuery(database, false); },
        [&](TFIBQuery& query) {
            // An index on (A, B) gives two rows: position 0 creates it with A, position 1 appends
            // B. A NULL position starts a new index.
            const bool furtherSegment =
                previous && !query.Fields(6).IsNull() && query.Fields(6).AsInteger() > 0;
            if (furtherSegment) {
                previous->AddSegment(query.Fields(5).AsString().trimmed());
            } else {
                previous = Add();
                previous->SetStandaloneDatabase(database);
                previous->SetStandaloneOwnerName(relation);
                previous->LoadFromQuery(query);
            }
        });
}

void TIFIndices::GetRefreshQuery(const QByteArray& name, const QByteArray&,
                                 TRefreshRequest& request)
{
    TIFDatabase* database = FaceDatabase();
    request.Params.clear();
    // When all owners refresh, one query without parameters serves every table; otherwise the
    // owner's name is :P0 and a given index name is :P1, in that order.
    if (OwnersRefreshing()) {
        request.SQL = AllIndicesQuery(database);
        return;
    }
    TMetaObject* owner = FaceOwner();
    request.SQL = IndicesQuery(database, !name.isEmpty());
    request.Params = {owner ? QString::fromUtf8(owner->GetName()) : QString()};
    if (!name.isEmpty())
        request.Params.append(QString::fromUtf8(name));
}

TMetaObject* TIFIndices::CreateItemFromQuery(TFIBQuery& query, int)
{
    const QByteArray name = query.Fields(0).AsString().trimmed().toUtf8();
    // FFacePosition is the place for the next index, so the one a further segment can belong to
    // lies just before it.
    TIFIndex* previous =
        FFacePosition > 0 && FFacePosition <= Count() ? GetItem(FFacePosition - 1) : nullptr;
    if (previous && previous->GetName() == name && !query.Fields(6).IsNull() &&
        query.Fields(6).AsInteger() > 0) {
        previous->AddSegment(query.Fields(5).AsString().trimmed());
        // The row only extended an existing index, so there is no item to hand back.
        return nullptr;
    }
    auto* index = static_cast<TIFIndex*>(ReuseOrAddItem(this, FFacePosition, name));
    if (index)
        index->LoadFromQuery(query);
    return index;
}

} // namespace harlock
