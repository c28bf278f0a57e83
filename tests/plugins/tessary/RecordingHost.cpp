/*
 * Answers a plugin's host calls from the databases held in one TRecordingHost and notes what the
 * plugin does with transactions and queries. Api hands out plain functions, which carry no object
 * of their own and so reach the shared state through H(). SetParam gathers values in Pending, Exec
 * moves them to Rows, Commit moves Rows to Committed, and Rollback drops them. Returned strings
 * point into buffers at namespace scope and last only until the same buffer is filled again.
 */
#include "tests/plugins/tessary/RecordingHost.h"

namespace harlock::test {

namespace {

TRecordingHost& H()
{
    return TRecordingHost::Instance();
}

// The addresses of these tags serve as the opaque handles, so every transaction shares one handle
// and so does every query.
int gTransactionTag = 0;
int gQueryTag = 0;
int gTablesTag = 0;
// Shared by Alias, Name and Format: a caller that needs two of their results at once must copy the
// first.
QByteArray gText;
QByteArray gFieldName, gFieldType, gFieldComputed, gTableName;

struct TColumnsHandle {
    int Database = -1;
    int Table = -1;
};
// Handles given out by Fields and not yet freed. Membership is tested by pointer value before a
// handle is dereferenced.
QList<TColumnsHandle*> gColumnHandles;

// The pointer leads into the Databases list, so it must not be kept across a change to that list.
const TFakeDatabase* Db(int32_t index)
{
    return index >= 0 && index < H().Databases.size() ? &H().Databases[index] : nullptr;
}

int32_t DatabaseCount()
{
    return int32_t(H().Databases.size());
}
const char* Alias(int32_t index)
{
    const TFakeDatabase* db = Db(index);
    return db ? (gText = db->Alias).constData() : nullptr;
}
const char* Name(int32_t index)
{
    const TFakeDatabase* db = Db(index);
    return db ? (gText = db->Name).constData() : nullptr;
}
TPluginBool Connected(int32_t index)
{
    const TFakeDatabase* db = Db(index);
    return db && db->Connected ? 1 : 0;
}
const char* Format(const char* name, int32_t index)
{
    if (!name || !Db(index))
        return nullptr;
    gText = '"' + QByteArray(name) + '"';
    return gText.constData();
}
void* Tables(int32_t index, int32_t* count)
{
    const TFakeDatabase* db = Db(index);
    if (!db || !db->Connected) {
        *count = 0;
        return nullptr;
    }
    *count = int32_t(db->Tables.size());
    // The tag also carries which database was asked for, shifted by one so that the initial 0
    // becomes index -1, which Db rejects. A later call for another database redirects the same
    // handle.
    gTablesTag = index + 1;
    return &gTablesTag;
}
int32_t TableInfo(void* tables, int32_t i, TPluginTableInfo* info)
{
    const TFakeDatabase* db = tables == &gTablesTag ? Db(gTablesTag - 1) : nullptr;
    if (!db || i < 0 || i >= db->Tables.size())
        return -1;
    info->TableName = (gTableName = db->Tables[i].Name).constData();
    info->TableDescription = "";
    return 0;
}
void FreeCollection(void*) {}
void* Fields(int32_t index, const char* table, int32_t* count)
{
    *count = 0;
    if (!table)
        return nullptr;
    // The name as asked for: the caller's text may change while the hook runs.
    const QByteArray name(table);
    if (H().OnGetFields)
        H().OnGetFields(name);
    // Looked up only after the hook, which may have disconnected the database or changed its
    // tables.
    const TFakeDatabase* db = Db(index);
    if (!db || !db->Connected)
        return nullptr;
    for (int t = 0; t < db->Tables.size(); ++t)
        if (db->Tables[t].Name == name) {
            *count = int32_t(db->Tables[t].Columns.size());
            // Positions are stored instead of pointers, so FieldInfo reads the columns as they are
            // at the time of its call. The positions must still exist then.
            auto* handle = new TColumnsHandle{index, t};
            gColumnHandles << handle;
            return handle;
        }
    return nullptr;
}
int32_t FieldInfo(void* fields, int32_t i, TPluginFieldInfo* info)
{
    auto* handle = static_cast<TColumnsHandle*>(fields);
    if (!gColumnHandles.contains(handle))
        return -1;
    const TFakeTable& table = H().Databases[handle->Database].Tables[handle->Table];
    if (i < 0 || i >= table.Columns.size())
        return -1;
    const TFakeColumn& c = table.Columns[i];
    *info = TPluginFieldInfo{};
    // Name, type and computed text have a buffer each, so all three stay valid together until the
    // next FieldInfo call.
    info->FieldName = (gFieldName = c.Name).constData();
    info->Position = uint16_t(i);
    info->TypeCode = uint16_t(c.TypeCode);
    info->Size = uint16_t(c.Size);
    info->Scale = c.Scale;
    info->CharacterLen = c.CharacterLen;
    info->ComputedBy = (gFieldComputed = c.ComputedBy).constData();
    info->TypeName = (gFieldType = c.TypeName).constData();
    info->Domain = "";
    info->Dimensions = "";
    info->DefaultValue = "";
    info->Collate = "";
    info->CharacterSet = "";
    return 0;
}
void FreeFields(void* fields)
{
    auto* handle = static_cast<TColumnsHandle*>(fields);
    // A null, unknown or already freed handle is not in the list, so nothing is deleted twice.
    if (gColumnHandles.removeOne(handle))
        delete handle;
}
void* CreateTransaction(int32_t index, const char* params)
{
    H().Calls
        << QStringLiteral("create transaction %1 [%2]").arg(index).arg(QString::fromUtf8(params));
    ++H().OpenTransactions;
    return &gTransactionTag;
}
void Start(void*)
{
    H().Calls << QStringLiteral("start");
}
void Commit(void*)
{
    H().Calls << QStringLiteral("commit");
    H().Committed += H().Rows;
    H().Rows.clear();
}
void Rollback(void*)
{
    H().Calls << QStringLiteral("rollback");
    H().Rows.clear();
}
void FreeObject(void* object)
{
    // One function frees both kinds of object, and the address tells them apart. Any other pointer
    // is ignored.
    if (object == &gTransactionTag) {
        H().Calls << QStringLiteral("free transaction");
        // Freeing with rows still uncommitted counts as a rollback, so Calls shows "free
        // transaction" followed by "rollback".
        if (!H().Rows.isEmpty())
            Rollback(object);
        --H().OpenTransactions;
    } else if (object == &gQueryTag) {
        H().Calls << QStringLiteral("free query");
        --H().OpenQueries;
    }
}
void* CreateQuery(int32_t, void* transaction)
{
    ++H().OpenQueries;
    return transaction == &gTransactionTag ? &gQueryTag : nullptr;
}
void SetSql(void*, const char* sql)
{
    H().Sql = sql;
}
TPluginBool Exec(void* query)
{
    if (query != &gQueryTag)
        return 0;
    // With FailAtRow 3, the calls made with 0 and 1 rows pass, and the one with 2 rows fails since
    // 2 + 1 >= 3. Commit and Rollback empty Rows, so the count starts again with them. A failed
    // call leaves Pending as it was.
    if (H().FailAtRow > 0 && H().Rows.size() + 1 >= H().FailAtRow)
        return 0;
    H().Rows << H().Pending;
    // Values do not carry over to the next execution; a parameter not set again is missing or null
    // in the next row.
    H().Pending.clear();
    if (H().OnExecuted)
        H().OnExecuted(int(H().Rows.size()));
    return 1;
}
void SetParam(void*, int32_t index, int32_t typeCode, const TPluginValue* value)
{
    TRecordedRow& row = H().Pending;
    // Parameters may arrive in any order: setting index 2 first makes three entries, the first two
    // null until they are set.
    while (row.size() <= index)
        row << TRecordedValue{};
    TRecordedValue& v = row[index];
    v.TypeCode = typeCode;
    v.Type = value->Type;
    switch (value->Type) {
    case pvInteger:
    case pvBoolean:
        v.Value = qlonglong(value->AsInteger);
        break;
    case pvDouble:
    case pvDateTime:
        v.Value = value->AsDouble;
        break;
    case pvText:
        // The length is passed on, so the text does not have to end in a zero byte.
        v.Value = QString::fromUtf8(value->Text, qsizetype(value->Length));
        break;
    default:
        v.Value = QVariant();
    }
}
void CloseQuery(void*) {}
void ErrorBox(const char* text)
{
    if (text)
        H().Errors << QString::fromUtf8(text);
}

} // namespace

TRecordingHost& TRecordingHost::Instance()
{
    static TRecordingHost host;
    return host;
}

// Assigning a fresh object also drops the hooks, the counters and FailAtRow. Column handles live
// outside the object and are still released only through FreeFields.
void TRecordingHost::Reset()
{
    *this = TRecordingHost();
}

TPluginHostApi TRecordingHost::Api() const
{
    // Zero-initialised, so an entry not assigned below is a null pointer.
    TPluginHostApi api{};
    api.AbiVersion = PLUGIN_ABI_VERSION;
    api.Size = sizeof(TPluginHostApi);
    api.HostGetDatabaseCount = DatabaseCount;
    api.HostGetDatabaseAlias = Alias;
    api.HostGetDatabaseName = Name;
    api.HostIsDatabaseConnected = Connected;
    api.HostFormatObjectName = Format;
    api.HostGetTables = Tables;
    api.HostGetTableInfo = TableInfo;
    api.HostFreeTables = FreeCollection;
    api.HostGetFields = Fields;
    api.HostGetFieldInfo = FieldInfo;
    api.HostFreeFields = FreeFields;
    api.HostCreateTransaction = CreateTransaction;
    api.HostStartTransaction = Start;
    api.HostCommitTransaction = Commit;
    api.HostRollbackTransaction = Rollback;
    api.HostFreeTransaction = FreeObject;
    api.HostCreateQuery = CreateQuery;
    api.HostSetQuerySQL = SetSql;
    api.HostExecQuery = Exec;
    api.HostSetParamValueByType = SetParam;
    api.HostFreeQuery = FreeObject;
    api.HostCloseQuery = CloseQuery;
    api.HostShowErrorBox = ErrorBox;
    return api;
}

} // namespace harlock::test
