#include "ibmodel/IBExternalItems.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

namespace {

QString Literal(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace

void TIFExternalItem::SetEntryPoint(const QString& value)
{
    if (value == FEntryPoint)
        return;
    FEntryPoint = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFExternalItem::SetLibName(const QString& value)
{
    if (value == FLibName)
        return;
    FLibName = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFExternalItem::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TIFExternalItem*>(source)) {
        if (IsAssigningChanged()) {
            SetEntryPoint(item->FEntryPoint);
            SetLibName(item->FLibName);
        } else {
            SetEntryDirect(item->FEntryPoint, item->FLibName);
        }
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFExternalItem::Invalidate()
{
    TIFRelatedItem::Invalidate();
    SetEntryDirect({}, {});
}

void TIFExternalItem::LoadExternalRow(TFIBQuery& query, const char* table)
{
    const QString fallback = query.Fields(2).AsString().trimmed();
    FLibName = QueryTextOnSecondConnection(
        GetIFDatabase(),
        QStringLiteral("select f.rdb$module_name from %1 f where f.rdb$function_name = %2")
            .arg(QLatin1String(table), Literal(QString::fromUtf8(GetName()))),
        fallback);
    SetSystemDirect(query.Fields(4).AsInteger() > 0);
    FEntryPoint = query.Fields(3).AsString().trimmed();
    TIFDatabase* db = GetIFDatabase();
    SetCommentDirect(UnescapeScriptString(
        ReadBlobWideText(query.Fields(1), db ? db->GetFIBDatabase() : nullptr)));
}

// ---- TIFBlobFilter

void TIFBlobFilter::SetInputType(int value)
{
    if (value == FInputType)
        return;
    FInputType = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFBlobFilter::SetOutputType(int value)
{
    if (value == FOutputType)
        return;
    FOutputType = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFBlobFilter::LoadFrom(TMetaObject* source)
{
    if (auto* filter = qobject_cast<TIFBlobFilter*>(source)) {
        if (IsAssigningChanged()) {
            SetInputType(filter->FInputType);
            SetOutputType(filter->FOutputType);
        } else {
            FInputType = filter->FInputType;
            FOutputType = filter->FOutputType;
        }
    }
    TIFExternalItem::LoadFrom(source);
}

QString TIFBlobFilter::GetDescriptionSQL(bool asParameter)
{
    TIFDatabase* db = GetIFDatabase();
    const QString name = QuoteName(db, QString::fromUtf8(GetName()));
    if (db && db->IsFirebird21Capable())
        return QStringLiteral("COMMENT ON FILTER %1 IS '%2';")
            .arg(name, EscapeWideScriptLiteral(GetCommentText()));
    QString value;
    GetCommentStatement(asParameter, value);
    return QStringLiteral("UPDATE RDB$FILTERS SET\r\nRDB$DESCRIPTION = %1\r\nWHERE "
                          "RDB$FUNCTION_NAME = %2;")
        .arg(value, Literal(QString::fromUtf8(GetName())));
}

void TIFBlobFilter::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DROP FILTER %1;")
               .arg(QuoteName(GetIFDatabase(),
                              QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

void TIFBlobFilter::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    text = QStringLiteral("UPDATE RDB$FILTERS SET\r\nRDB$MODULE_NAME=%1,\r\nRDB$ENTRYPOINT=%2,\r\n"
                          "RDB$INPUT_SUB_TYPE=%3,\r\nRDB$OUTPUT_SUB_TYPE=%4\r\nWHERE "
                          "RDB$FUNCTION_NAME = %5;")
               .arg(Literal(GetLibName()), Literal(GetEntryPoint()))
               .arg(FInputType)
               .arg(FOutputType)
               .arg(Literal(QString::fromUtf8(GetName())));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 122, {}, {}, text);
}

void TIFBlobFilter::GetCreateSQL(QString& text)
{
    text = QStringLiteral("DECLARE FILTER %1\r\nINPUT_TYPE %2 OUTPUT_TYPE %3\r\nENTRY_POINT %4 "
                          "MODULE_NAME %5;")
               .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())))
               .arg(FInputType)
               .arg(FOutputType)
               .arg(Literal(GetEntryPoint()), Literal(GetLibName()));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 120, {}, {}, text);
}

TIFMetaItem* TIFBlobFilter::LoadFromQuery(TFIBQuery& query, int)
{
    LoadExternalRow(query, "rdb$filters");
    FInputType = query.Fields(5).AsInteger();
    FOutputType = query.Fields(6).AsInteger();
    return this;
}

bool TIFBlobFilters::UsesSecondConnection() const
{
    TIFDatabase* db = GetIFDatabase();
    return db && IsUnicodeCharSetName(QString::fromUtf8(db->GetCharSet()));
}

void TIFBlobFilters::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                     TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    request.SQL = UsesSecondConnection()
                      ? QStringLiteral("select f.rdb$function_name, f.rdb$description, '', "
                                       "f.rdb$entrypoint, f.rdb$system_flag, f.rdb$input_sub_type, "
                                       "f.rdb$output_sub_type from rdb$filters f ")
                      : QStringLiteral("select f.rdb$function_name, f.rdb$description, "
                                       "f.rdb$module_name, f.rdb$entrypoint, f.rdb$system_flag, "
                                       "f.rdb$input_sub_type, f.rdb$output_sub_type from "
                                       "rdb$filters f ");
    request.Params.clear();
    if (!name.isEmpty()) {
        request.SQL += QStringLiteral(" where f.rdb$function_name = :P0 ");
        request.Params = {QString::fromUtf8(name)};
    } else {
        request.SQL += QStringLiteral(" order by f.rdb$function_name");
    }
}

TIFMetaItem* TIFBlobFilters::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    if (item)
        item->SetSystem(query.Fields(4).AsInteger() > 0);
    return item;
}

} // namespace harlock
