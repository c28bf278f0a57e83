#include "ibmodel/IBLightLists.h"

#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBTextHelpers.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

namespace {

TFIBXSQLVAR* Column(TFIBQuery& query, const char* name)
{
    return query.FindField(QString::fromLatin1(name));
}

QString WideText(TFIBQuery& query, const char* name, TIFDatabase* db)
{
    TFIBXSQLVAR* column = Column(query, name);
    if (!column)
        return {};
    return ReadBlobWideText(*column, db ? db->GetFIBDatabase() : nullptr).trimmed();
}

bool IsNullOrMissing(TFIBQuery& query, const char* name)
{
    TFIBXSQLVAR* column = Column(query, name);
    return !column || column->IsNull();
}

} // namespace

// ---- entries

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
    if (TFIBXSQLVAR* c = Column(query, "TRINACTIVE"))
        Inactive = !c->IsNull() && c->AsInteger() == 1;
    OnTable = IsNullOrMissing(query, "VSOURCE");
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
    ExpressionSource = db && db->IsFirebird2OrLater() ? WideText(query, "EXSOURCE", db) : QString();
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
        SetConstraintType(item->FConstraintType);
    }
}

void TIFConstraintItem::SetConstraintType(TIFConstraintType value)
{
    if (value == FConstraintType)
        return;
    FConstraintType = value;
    if (value != ibctUnknown)
        SetItemType(int32_t(value));
}

void TIFConstraintItem::LoadExtra(TFIBQuery& query)
{
    CheckSource = WideText(query, "CHSOURCE", GetDatabase());
    if (TFIBXSQLVAR* c = Column(query, "REFTABLE"); c && !c->IsNull())
        ReferencedTable = c->AsString().trimmed().toUtf8();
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
        for (int32_t j = i; j < Count() && !own; ++j) {
            TIFListItem* candidate = GetItem(j);
            if (candidate->GetName() == from->GetName() &&
                candidate->GetTableName() == from->GetTableName() &&
                candidate->GetItemType() == from->GetItemType())
                own = candidate;
        }
        if (own)
            own->SetIndex(i);
        else
            own = Insert(i);
        own->Assign(from);
    }
    while (Count() > list->Count())
        Delete(Count() - 1);
    EndUpdate();
}

void TIFList::Clear()
{
    TRefreshableMetaCollection::Clear();
    FPosition = 0;
}

TIFListItem* TIFList::CreateItemFromRow(TFIBQuery& query)
{
    TIFListItem* item = Add();
    item->SetNameAndSpace(query.FieldByName(QStringLiteral("NAME")).AsString().trimmed().toUtf8(),
                          query.FieldByName(QStringLiteral("TABLENAME")).AsString().trimmed().toUtf8(),
                          item->GetItemType());
    TFIBXSQLVAR* system = query.FindField(QStringLiteral("SYSTEMFLAG"));
    item->System = system && !system->IsNull() && system->AsInteger() > 0;
    TFIBXSQLVAR* description = query.FindField(QStringLiteral("DESCRIPTION"));
    item->Comment = description && !description->IsNull()
                        ? ReadBlobText(*description)
                        : QString();
    item->LoadExtra(query);
    ++FPosition;
    return item;
}

void TIFList::DoRefresh()
{
    Clear();
    TRefreshRequest request;
    request.SQL = GetRefreshQuery();
    BeginUpdate();
    try {
        ExecuteRefreshQuery(*this, request, rcmCountForProgress,
                            [this](TFIBQuery& query) -> void* { return CreateItemFromRow(query); });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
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
    return QStringLiteral(
        "select pp.rdb$parameter_name as Name, pp.rdb$procedure_name as TableName, "
        "pp.rdb$system_flag as SystemFlag, pp.rdb$description as description from "
        "rdb$procedure_parameters pp order by pp.rdb$parameter_name, pp.rdb$procedure_name");
}

QString TIFFieldList::GetRefreshQuery() const
{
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
    if (GetDatabase() && GetDatabase()->IsFirebird2OrLater())
        sql += QStringLiteral(", i.rdb$expression_source as exsource");
    sql += QStringLiteral(" from rdb$indices i left join rdb$relation_constraints rc on "
                          "i.rdb$index_name = rc.rdb$index_name order by i.rdb$index_name, "
                          "i.rdb$relation_name");
    return sql;
}

QString TIFConstraintList::GetRefreshQuery() const
{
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

// ---- TIBEventList

namespace {
TIBEventList* gEventList = nullptr;
}

TIBEventList::TIBEventList() : FConnectionPoint(std::make_unique<TEventConnectionPoint>()) {}

TIBEventList::~TIBEventList() = default;

TIBEventList* TIBEventList::Create()
{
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
    if (--FUsers > 0)
        return;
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
    info->Time = QDateTime::currentDateTime();
    FItems.push_back(std::move(info));
    TIBEventListNotifyObject event(this, FItems.back().get());
    FConnectionPoint->DispatchEvent(event);
}

void TIBEventList::Clear()
{
    FItems.clear();
    if (FClosing)
        return;
    TEventObject event(this, 1);
    FConnectionPoint->DispatchEvent(event);
}

const TIBEventInfo& TIBEventList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *FItems[size_t(index)];
}

int JournalArchiveKind(const QString& letter)
{
    if (letter == QLatin1String("J"))
        return 3;
    if (letter == QLatin1String("D"))
        return 1;
    if (letter == QLatin1String("S"))
        return 2;
    return 0;
}

} // namespace harlock
