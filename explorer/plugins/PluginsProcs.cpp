/*
 * Fills the table of C functions through which plug-ins list databases, read table and field data
 * and run transactions and queries. A plug-in holds opaque handles, and each lookup searches a map
 * for them, so an unknown handle is answered like null. The routines that do work run inside
 * Guarded, which refuses other threads and turns exceptions into a failure answer with a kept
 * text. Work that waits for the server goes through RunServerCall, RunRoutineCall or RunModelWork.
 * Errors wait in gErrors for the program and in gLastError for the plug-in, and
 * FreePluginHostObjects ends whatever plug-ins left behind.
 */
#include "explorer/plugins/PluginsProcs.h"

#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/MetaGenerics.h"
#include "platform/Exception.h"
#include "platform/Thread.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "servers/IFServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <QScopeGuard>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace harlock {

namespace {

// Errors waiting for TakePluginHostErrors. HostGetLastError takes the newest one out again once
// the plug-in has read it, so the same error is not handed to both sides.
QStringList gErrors;

// Handles handed to plug-ins. A plug-in passes back only what it got; anything else is
// answered like NULL.
struct THostTransaction {
    std::unique_ptr<TFIBTransaction> Transaction;
    // Becomes null when the database object is destroyed; RunServerCall then runs the call without
    // a database instead of following a dead pointer.
    QPointer<TIFDatabase> Database;
};
struct THostQuery {
    std::unique_ptr<TFIBQuery> Query;
    QPointer<TIFDatabase> Database;
    QByteArray Value; // the text or bytes of the last value handed out
};
// The entry owns neither object. When the collection is destroyed its pointer becomes null, and
// the handle is then answered like an unknown one.
struct THostCollection {
    QPointer<TMetaCollection> Collection;
    QPointer<TIFDatabase> Database;
};

// In all three maps the key is the address of the entry that the map owns. Moving the unique_ptr
// into the map does not move the entry, so the address handed out stays right until the entry is
// erased.
std::map<void*, std::unique_ptr<THostTransaction>> gTransactions;
std::map<void*, std::unique_ptr<THostQuery>> gQueries;
std::map<void*, std::unique_ptr<THostCollection>> gCollections;

// The texts of routines 2, 3, 5, 9 and 12: each routine its own, valid until its next call.
QByteArray gAliasText;
QByteArray gNameText;
QByteArray gFormattedText;
QByteArray gTableTexts[2];
// One buffer for each text, because all pointers of one TPluginFieldInfo must stay valid together;
// a shared buffer would leave them all at the last text.
QByteArray gFieldTexts[10];

// The latest error of a routine, for HostGetLastError; gLastKept: it is also in gErrors.
QString gLastError;
bool gLastKept = false;

// For errors that the program is to receive as well as the plug-in. A routine that reports a
// failure to the plug-in alone sets gLastError itself and leaves gLastKept false.
void Keep(const QString& text)
{
    gErrors << text;
    gLastError = text;
    gLastKept = true;
}

// Runs body on the GUI thread, keeping any error; failure answers otherwise.
template <class R, class F> R Guarded(R failure, F&& body)
{
    // The maps, text buffers and error lists have no lock, so a call from another thread is turned
    // away before it touches them. It gets the failure answer and no error text.
    if (!IsMainThread())
        return failure;
    try {
        return body();
    } catch (const Exception& e) {
        Keep(e.Message());
    } catch (const std::exception& e) {
        Keep(QString::fromUtf8(e.what()));
    } catch (...) {
        Keep(QStringLiteral("Unknown error in a host routine"));
    }
    return failure;
}
// Guarded needs a value to return, so a routine without an answer lends it a 0 that is thrown
// away.
template <class F> void GuardedVoid(F&& body)
{
    Guarded(0, [&] {
        body();
        return 0;
    });
}

TIFDatabases* Databases() { return TIFServer::RegisteredDatabases(); }

// The index is a position in the registered list at the moment of the call. No list, an index out
// of range or an item of another class gives null, which each caller turns into its own failure
// answer.
TIFDatabase* DatabaseAt(int32_t index)
{
    TIFDatabases* dbs = Databases();
    if (!dbs || index < 0 || index >= dbs->GetCount())
        return nullptr;
    return qobject_cast<TIFDatabase*>(dbs->GetItem(index));
}

// A plug-in's call that waits for the server runs in a worker while the GUI thread waits with
// the program's waiting panel: the program stays painted, the panel's Cancel stops the call,
// and a server that does not answer is dropped after CancelBoundMs. False when cancelled; the
// call's error is raised again.
bool RunServerCall(TIFDatabase* database, const std::function<void()>& call)
{
    // Without a database there is no connection that Cancel could reach, so the call takes the way
    // that needs none.
    if (!database)
        return RunServerWork(call);
    // The cancel function runs later than this line, so it holds a guarded pointer and checks both
    // the database and its connection before it uses them.
    const QPointer<TIFDatabase> guarded(database);
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                      : QApplication::activeWindow();
    return RunModelWork(
        database, call,
        [guarded] {
            if (TpFIBDatabase* connection = guarded ? guarded->GetFIBDatabase() : nullptr)
                connection->CancelOperation();
        },
        over, PluginServerWaitDelayMs);
}

// Copies the text into a buffer that outlives the routine and answers a pointer into it. The
// pointer holds until the buffer is next assigned; an empty text gives a pointer to a terminating
// zero, not null.
const char* Hold(QByteArray& buffer, const QByteArray& text)
{
    buffer = text;
    return buffer.constData();
}

// The handle is compared as an address and not followed, so null, a freed handle or a handle of
// another kind is simply not found.
THostTransaction* TransactionOf(void* handle)
{
    auto it = gTransactions.find(handle);
    return it == gTransactions.end() ? nullptr : it->second.get();
}
THostQuery* QueryOf(void* handle)
{
    auto it = gQueries.find(handle);
    return it == gQueries.end() ? nullptr : it->second.get();
}
TMetaCollection* CollectionOf(void* handle)
{
    auto it = gCollections.find(handle);
    return it == gCollections.end() ? nullptr : it->second->Collection.data();
}
TIFDatabase* CollectionDatabase(void* handle)
{
    auto it = gCollections.find(handle);
    return it == gCollections.end() ? nullptr : it->second->Database.data();
}

// One collection keeps one handle: asking for the same table list twice gives the same pointer, so
// the map grows with the collections and not with the calls. An entry whose collection is gone
// holds null and matches no live one.
void* HandleOf(TMetaCollection* collection, TIFDatabase* database)
{
    for (auto& [handle, entry] : gCollections)
        if (entry->Collection == collection)
            return handle;
    auto entry = std::make_unique<THostCollection>();
    entry->Collection = collection;
    entry->Database = database;
    void* handle = entry.get();
    gCollections[handle] = std::move(entry);
    return handle;
}

// ---- values

QVariant ValueAsIs(const TPluginValue* v)
{
    switch (v->Type) {
    case pvInteger:
        return QVariant(qlonglong(v->AsInteger));
    case pvDouble:
    case pvDateTime:
        return QVariant(v->AsDouble);
    case pvText:
        // A positive Length counts bytes; with 0 or less the text is read up to its terminating
        // zero. Length 2 with "abc" gives "ab", Length 0 gives "abc". A null pointer gives a null
        // string.
        return QVariant(v->Text ? QString::fromUtf8(v->Text, v->Length > 0 ? qsizetype(v->Length) : -1)
                                : QString());
    case pvBytes:
        return QVariant(QByteArray(reinterpret_cast<const char*>(v->Bytes), v->Bytes ? qsizetype(v->Length) : 0));
    case pvBoolean:
        return QVariant(v->AsInteger != 0);
    default:
        return {};
    }
}

// Doubles are rounded to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives
// -3. Text that is no number raises, and the routine's Guarded keeps the message.
int64_t ValueAsInt64(const TPluginValue* v)
{
    switch (v->Type) {
    case pvDouble:
    case pvDateTime:
        return int64_t(std::llround(v->AsDouble));
    case pvText: {
        bool ok = false;
        const QString text = ValueAsIs(v).toString().trimmed();
        // Tried as an integer first, because a double holds just 53 bits: "9007199254740993" keeps
        // its last digit here. "12.5" fails this test, is read as a double below and becomes 13.
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return int64_t(std::llround(d));
    }
    default:
        return v->AsInteger;
    }
}

double ValueAsDouble(const TPluginValue* v)
{
    switch (v->Type) {
    case pvInteger:
    case pvBoolean:
        return double(v->AsInteger);
    case pvText: {
        bool ok = false;
        const QString text = ValueAsIs(v).toString().trimmed();
        const double d = text.toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return d;
    }
    default:
        return v->AsDouble;
    }
}

QString ValueAsText(const TPluginValue* v)
{
    switch (v->Type) {
    case pvInteger:
        return QString::number(v->AsInteger);
    case pvDouble:
        // 17 significant digits are enough to get the same double back from the text; the price is
        // that 0.1 is written as 0.10000000000000001.
        return QString::number(v->AsDouble, 'g', 17);
    case pvBoolean:
        return v->AsInteger ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return ValueAsIs(v).toString();
    }
}

// The value's own type picks the setter. Date-times and bytes need their own cases, since
// ValueAsIs gives a date-time as a plain double and the parameter would then be set as a number.
void SetAsIs(TFIBXSQLVAR& param, const TPluginValue* v)
{
    switch (v->Type) {
    case pvNull:
        param.Clear();
        break;
    case pvDateTime:
        param.SetAsDateTime(v->AsDouble);
        break;
    case pvBytes:
        param.SetAsBlob(QByteArray(reinterpret_cast<const char*>(v->Bytes), v->Bytes ? qsizetype(v->Length) : 0));
        break;
    default:
        param.SetValue(ValueAsIs(v));
    }
}

// The plug-in's type code picks the setter and the value is converted to fit: code 16 with the
// text "42" sets the integer 42. A code not listed falls back to the value's own type.
void SetByType(TFIBXSQLVAR& param, int32_t code, const TPluginValue* v)
{
    // Tested before the code, because the converters know no null: ValueAsInt64 would answer the
    // AsInteger of a null value and the parameter would get a number.
    if (v->Type == pvNull) {
        param.Clear();
        return;
    }
    switch (code) {
    case 7:
    case 8:
        param.SetAsInteger(int32_t(ValueAsInt64(v)));
        break;
    case 9:
    case 10:
    case 11:
    case 27:
        param.SetAsDouble(ValueAsDouble(v));
        break;
    case 12:
        param.SetAsDate(ValueAsDouble(v));
        break;
    case 13:
        param.SetAsTime(ValueAsDouble(v));
        break;
    case 35:
        param.SetAsDateTime(ValueAsDouble(v));
        break;
    case 14:
    case 37:
        param.SetAsString(ValueAsText(v));
        break;
    case 16:
        param.SetAsInt64(ValueAsInt64(v));
        break;
    default:
        SetAsIs(param, v);
    }
}

bool RunRoutineCall(TIFDatabase* database, const std::function<void()>& call);

// The field's value of the current row; false when a Cancel stopped the read of a BLOB.
bool ReadValue(THostQuery& q, TFIBXSQLVAR& field, TPluginValue* out)
{
    *out = TPluginValue{};
    // A null field leaves the reset value in out and still answers true, since the read itself
    // worked; false is kept for a cancelled BLOB.
    if (field.IsNull())
        return true;
    // The bytes are copied into the query's single buffer, so the pointer in out holds until the
    // next text or BLOB is read from the same query or the query is freed. Length counts UTF-8
    // bytes, not characters: "é" has 2.
    auto text = [&](const QByteArray& bytes, int type) {
        q.Value = bytes;
        out->Type = type;
        out->Length = q.Value.size();
        if (type == pvText)
            out->Text = q.Value.constData();
        else
            out->Bytes = reinterpret_cast<const uint8_t*>(q.Value.constData());
    };
    switch (field.SQLType()) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The server stores exact decimals as scaled integers: 12.50 in a NUMERIC(9,2) column is
        // 1250 with scale -2. A scale other than 0 therefore goes out as a double, here 12.5, and
        // just whole numbers go out as pvInteger.
        if (field.SQLScale() == 0) {
            out->Type = pvInteger;
            out->AsInteger = field.AsInt64();
        } else {
            out->Type = pvDouble;
            out->AsDouble = field.AsDouble();
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        out->Type = pvDouble;
        out->AsDouble = field.AsDouble();
        break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        out->Type = pvDateTime;
        out->AsDouble = field.SQLType() == SQL_TYPE_TIME ? field.AsTime() : field.AsDateTime();
        break;
    case SQL_BOOLEAN:
        out->Type = pvBoolean;
        out->AsInteger = field.AsBoolean() ? 1 : 0;
        break;
    case SQL_BLOB: {
        // The BLOB's segments are read in the wait for the server.
        const bool isText = field.SQLSubType() == 1;
        QByteArray bytes;
        // The worker fills a local and not q.Value, so after a Cancel out stays reset and the text
        // handed out earlier is still intact.
        if (!RunRoutineCall(q.Database, [&field, isText, &bytes] {
                bytes = isText ? field.AsBlobText().toUtf8() : field.AsBlob();
            }))
            return false;
        text(bytes, isText ? pvText : pvBytes);
        break;
    }
    default:
        text(field.AsString().toUtf8(), pvText);
    }
    return true;
}

// ---- the routines

int32_t HostGetDatabaseCount()
{
    return Guarded<int32_t>(0, [] { return Databases() ? Databases()->GetCount() : 0; });
}

const char* HostGetDatabaseAlias(int32_t index)
{
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        TIFDatabase* db = DatabaseAt(index);
        return db ? Hold(gAliasText, db->GetAlias()) : nullptr;
    });
}

const char* HostGetDatabaseName(int32_t index)
{
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        TIFDatabase* db = DatabaseAt(index);
        return db ? Hold(gNameText, db->GetName()) : nullptr;
    });
}

TPluginBool HostIsDatabaseConnected(int32_t index)
{
    return Guarded<TPluginBool>(0, [&]() -> TPluginBool {
        TIFDatabase* db = DatabaseAt(index);
        return db && db->GetConnected() ? 1 : 0;
    });
}

const char* HostFormatObjectName(const char* name, int32_t index)
{
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        TIFDatabase* db = DatabaseAt(index);
        if (!name || !db)
            return nullptr;
        return Hold(gFormattedText, QuoteName(db, QByteArray(name)));
    });
}

// Answers -1 when the database is already connected. 0 is the answer after a connect call, for an
// unknown index and after an error alike, so HostIsDatabaseConnected or HostGetLastError has to
// tell these apart.
int32_t HostConnectDatabase(int32_t index)
{
    return Guarded<int32_t>(0, [&]() -> int32_t {
        TIFDatabase* db = DatabaseAt(index);
        if (!db)
            return 0;
        if (db->GetConnected())
            return -1;
        if (IExplorerWindow* explorer = GetExplorerWindow())
            explorer->ConnectDatabase(db, true);
        else
            db->Connect();
        return 0;
    });
}

// Mirrors HostConnectDatabase: -1 means that the database was not connected, and 0 covers the
// remaining cases.
int32_t HostDisconnectDatabase(int32_t index)
{
    return Guarded<int32_t>(0, [&]() -> int32_t {
        TIFDatabase* db = DatabaseAt(index);
        if (!db)
            return 0;
        if (!db->GetConnected())
            return -1;
        if (IExplorerWindow* explorer = GetExplorerWindow())
            explorer->DisconnectDatabase(db);
        else
            db->Disconnect();
        return 0;
    });
}

void* HostGetTables(int32_t index, int32_t* count)
{
    // Set before Guarded, so that a failure inside, an exception included, leaves a count of 0
    // next to the null handle.
    if (count)
        *count = 0;
    return Guarded<void*>(nullptr, [&]() -> void* {
        TIFDatabase* db = DatabaseAt(index);
        if (!db || !db->GetConnected())
            return nullptr;
        TIFTables* tables = db->GetTables();
        if (!tables)
            return nullptr;
        // Comes before Count, because the plug-in uses the number handed out as the bound for its
        // table indexes.
        tables->CheckRefresh();
        if (count)
            *count = tables->Count();
        return HandleOf(tables, db);
    });
}

int32_t HostGetTableInfo(void* handle, int32_t tableIndex, TPluginTableInfo* info)
{
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        // Table and field lists share one handle map, so the cast turns away the handle of a field
        // list; it also passes a null from an unknown handle on as null.
        auto* tables = qobject_cast<TIFTables*>(CollectionOf(handle));
        if (!tables || !info || tableIndex < 0 || tableIndex >= tables->Count())
            return -1;
        TIFTable* table = tables->GetItem(tableIndex);
        info->TableName = Hold(gTableTexts[0], table->GetName());
        info->TableDescription = Hold(gTableTexts[1], table->GetCommentText().toUtf8());
        return 0;
    });
}

// Does nothing, because HandleOf gives the same handle to whoever asks for the same collection,
// and freeing it for one caller would take it from another. The entries go in
// FreePluginHostObjects.
void HostFreeCollection(void*) {}

void* HostGetFields(int32_t index, const char* tableName, int32_t* count)
{
    if (count)
        *count = 0;
    return Guarded<void*>(nullptr, [&]() -> void* {
        TIFDatabase* db = DatabaseAt(index);
        if (!tableName || !db || !db->GetConnected())
            return nullptr;
        TIFTable* table = db->FindTable(QByteArray(tableName), false);
        TIFFields* fields = table ? table->GetFields() : nullptr;
        if (!fields)
            return nullptr;
        fields->Refresh();
        if (count)
            *count = fields->Count();
        return HandleOf(fields, db);
    });
}

int32_t HostGetFieldInfo(void* handle, int32_t fieldIndex, TPluginFieldInfo* info)
{
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        auto* fields = qobject_cast<TMetaFields*>(CollectionOf(handle));
        if (!fields || !info || fieldIndex < 0 || fieldIndex >= fields->Count())
            return -1;
        auto* field = qobject_cast<TIFField*>(fields->GetItem(fieldIndex));
        if (!field)
            return -1;
        TIFFieldData* type = field->FieldType();
        TIFDatabase* db = CollectionDatabase(handle);
        // The database is the one noted when the handle was made. If it has been destroyed since,
        // dialect 3 and a Firebird server are assumed, so the field can still be described.
        const int dialect = db ? db->GetSQLDialect() : 3;
        const bool firebird = !db || db->GetServerKind() != skInterBase;
        const int code = type ? DataTypeToFieldTypeCode(type->DataType(), dialect, type->Precision(), firebird)
                              : -1;
        QByteArray* t = gFieldTexts;
        info->FieldName = Hold(t[0], field->GetName());
        info->Position = uint16_t(field->Pos());
        // A negative code, such as the -1 of a field without a type, goes out as 65535 in the
        // unsigned 16 bits, while a code of 37 stays 37.
        info->TypeCode = code < 0 ? 65535 : uint16_t(code);
        info->NotNull = field->NotNull() ? 1 : 0;
        info->Domain = Hold(t[1], field->Domain());
        info->SubType = type ? type->SubType() : 0;
        info->SegmentSize = type ? uint16_t(type->SegmentSize()) : 0;
        info->Size = type ? uint16_t(type->Size()) : 0;
        info->Scale = type ? type->Scale() : 0;
        info->CharacterLen = type ? type->CharacterLen() : 0;
        info->Dimensions = Hold(t[2], type ? type->Dimensions().toUtf8() : QByteArray());
        info->DefaultValue = Hold(t[3], field->GetDefaultValue().toUtf8());
        info->ComputedBy = Hold(t[4], field->ComputedBy().toUtf8());
        info->CollateID = field->CollateID();
        info->CharacterSetID = type ? type->CharacterSetID() : 0;
        info->Collate = Hold(t[5], field->Collate());
        info->CharacterSet = Hold(t[6], type ? type->CharacterSet().toUtf8() : QByteArray());
        info->TypeName = Hold(t[7], type ? type->GetTypeName().toUtf8() : QByteArray());
        return 0;
    });
}

void* HostCreateTransaction(int32_t index, const char* params)
{
    return Guarded<void*>(nullptr, [&]() -> void* {
        TIFDatabase* db = DatabaseAt(index);
        if (!db)
            return nullptr;
        auto entry = std::make_unique<THostTransaction>();
        entry->Transaction = std::make_unique<TFIBTransaction>();
        entry->Database = db;
        // A database that is not connected still yields a handle, but the transaction then gets no
        // connection here, and connecting later does not add one.
        if (db->GetConnected())
            entry->Transaction->SetDefaultDatabase(db->GetFIBDatabase());
        // One parameter on each line: "read_committed\nnowait\n" gives two entries, as empty lines
        // are dropped. A null pointer leaves the transaction's own parameters in place.
        if (params)
            entry->Transaction->SetTRParams(QString::fromUtf8(params).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        // Read before the move, after which entry is empty and would answer null.
        void* handle = entry.get();
        gTransactions[handle] = std::move(entry);
        return handle;
    });
}

const QString& CancelledText()
{
    static const QString text = QStringLiteral("Cancelled by the user.");
    return text;
}

// RunServerCall for a routine without an answer: a Cancel that stopped the call before it
// ended is kept as the routine's error (the latest error, routine 38); one that came after
// the call had done its work changes nothing. False after such a Cancel.
bool RunRoutineCall(TIFDatabase* database, const std::function<void()>& call)
{
    // Set as the worker's last step and read after RunServerCall has returned. A call that raises
    // does not reach the test below: its exception passes on to Guarded, so it is kept as an error
    // and not as a cancel.
    bool ended = false;
    if (!RunServerCall(database, [&call, &ended] {
            call();
            ended = true;
        }) &&
        !ended) {
        Keep(CancelledText());
        return false;
    }
    return true;
}

// An unknown handle does nothing and leaves no error. An error in the worker is raised again on
// this thread, where GuardedVoid keeps it; the commit and rollback routines work the same way.
void HostStartTransaction(void* handle)
{
    GuardedVoid([&] {
        if (THostTransaction* t = TransactionOf(handle)) {
            TFIBTransaction* transaction = t->Transaction.get();
            RunRoutineCall(t->Database, [transaction] { transaction->StartTransaction(); });
        }
    });
}

// A commit that failed or was cancelled before it ended keeps its reason as the latest error.
void HostCommitTransaction(void* handle)
{
    GuardedVoid([&] {
        if (THostTransaction* t = TransactionOf(handle)) {
            TFIBTransaction* transaction = t->Transaction.get();
            RunRoutineCall(t->Database, [transaction] { transaction->Commit(); });
        }
    });
}

void HostRollbackTransaction(void* handle)
{
    GuardedVoid([&] {
        if (THostTransaction* t = TransactionOf(handle)) {
            TFIBTransaction* transaction = t->Transaction.get();
            RunRoutineCall(t->Database, [transaction] { transaction->Rollback(); });
        }
    });
}

// The two free routines hand a handle over to each other, so a plug-in may free either kind with
// either one. This cannot go round in circles, because two live entries have different addresses
// and a handle is in one map at most.
void HostFreeQuery(void* handle);

void HostFreeTransaction(void* handle)
{
    GuardedVoid([&] {
        if (QueryOf(handle)) {
            HostFreeQuery(handle);
            return;
        }
        auto it = gTransactions.find(handle);
        if (it == gTransactions.end())
            return;
        // Taken out of the map before the server is called: the handle is unknown from here on,
        // even if the rollback fails, while the transaction itself lives until the end of this
        // routine.
        std::unique_ptr<THostTransaction> entry = std::move(it->second);
        gTransactions.erase(it);
        TFIBTransaction* transaction = entry->Transaction.get();
        // The queries hold plain pointers to the transaction, so every one that uses it is
        // gathered and detached before it is destroyed.
        std::vector<TFIBQuery*> queries;
        bool open = false;
        for (auto& [key, query] : gQueries)
            if (query->Query->Transaction() == transaction) {
                queries.push_back(query->Query.get());
                open = open || query->Query->Open();
            }
        // The queries lose their transaction whatever the server answers.
        const auto detach = qScopeGuard([&queries] {
            // Locals are destroyed in reverse order, so this runs while entry still holds the
            // transaction. The queries stay in gQueries with valid handles.
            for (TFIBQuery* query : queries)
                query->SetTransaction(nullptr);
        });
        // Their cursors close, then the transaction rolls back, in the wait for the server.
        if (open || transaction->Active())
            RunRoutineCall(entry->Database, [&queries, transaction] {
                for (TFIBQuery* query : queries)
                    query->Close();
                // An open cursor alone may have started this worker, so the transaction is tested
                // again before the rollback.
                if (transaction->Active())
                    transaction->Rollback();
            });
    });
}

void* HostCreateQuery(int32_t index, void* transaction)
{
    return Guarded<void*>(nullptr, [&]() -> void* {
        TIFDatabase* db = DatabaseAt(index);
        if (!db)
            return nullptr;
        // A null transaction is accepted and none is set here. A handle that is given but unknown
        // is refused, rather than making a query without the transaction the plug-in asked for.
        THostTransaction* t = TransactionOf(transaction);
        if (transaction && !t)
            return nullptr;
        auto entry = std::make_unique<THostQuery>();
        entry->Query = std::make_unique<TFIBQuery>();
        entry->Database = db;
        if (db->GetConnected())
            entry->Query->SetDatabase(db->GetFIBDatabase());
        if (t)
            entry->Query->SetTransaction(t->Transaction.get());
        // The first row is current right after HostExecQuery, so a plug-in reads the fields first
        // and then calls HostNextRow; calling it first would skip a row.
        entry->Query->SetGoToFirstRecordOnExecute(true);
        void* handle = entry.get();
        gQueries[handle] = std::move(entry);
        return handle;
    });
}

// The query's parameter count; an unprepared query is prepared in the wait for the server
// (its panel and Cancel), not on the GUI thread. -1 when cancelled.
int ParamCountInWait(THostQuery* q)
{
    TFIBQuery* query = q->Query.get();
    // ParamCount is called in the worker for its side effect, the prepare; the call below then
    // reads the number. Callers refuse an index at or above the answer, so the -1 of a cancel
    // refuses every index and the value is not set.
    if (!query->Prepared() && !RunServerCall(q->Database, [query] { query->ParamCount(); }))
        return -1;
    return query->ParamCount();
}

void HostPrepareQuery(void* handle)
{
    GuardedVoid([&] {
        if (THostQuery* q = QueryOf(handle)) {
            TFIBQuery* query = q->Query.get();
            RunRoutineCall(q->Database, [query] { query->Prepare(); });
        }
    });
}

void HostSetQuerySQL(void* handle, const char* sql)
{
    GuardedVoid([&] {
        THostQuery* q = QueryOf(handle);
        if (!q)
            return;
        // A prepared statement is freed in the wait for the server; the text is set either way.
        TFIBQuery* query = q->Query.get();
        // A null pointer sets an empty text.
        const QString text = sql ? QString::fromUtf8(sql) : QString();
        if (query->Prepared() || *query->Handle())
            RunRoutineCall(q->Database, [query] { query->FreeHandle(); });
        query->SetSQLText(text);
    });
}

TPluginBool HostExecQuery(void* handle)
{
    return Guarded<TPluginBool>(0, [&]() -> TPluginBool {
        THostQuery* q = QueryOf(handle);
        if (!q || !q->Query->Transaction())
            return 0;
        try {
            TFIBQuery* query = q->Query.get();
            // A Cancel that came after the statement ran changes nothing.
            bool ended = false;
            if (!RunServerCall(q->Database, [query, &ended] {
                    // An idle transaction is started here, inside the same wait, so one Cancel
                    // covers the start and the statement. This routine does not commit; the
                    // plug-in calls HostCommitTransaction for that.
                    if (!query->Transaction()->Active())
                        query->Transaction()->StartTransaction();
                    query->ExecQuery();
                    ended = true;
                    if (PluginStatementRanHook)
                        PluginStatementRanHook();
                }) &&
                !ended) {
                gLastError = CancelledText();
                // Must be reset with the text. If an older cancel were still the last entry of
                // gErrors, its text would be equal, and a flag left true would let
                // HostGetLastError remove that unrelated entry.
                gLastKept = false;
                return 0;
            }
        } catch (const Exception& e) {
            // A rejected statement answers false without a box; its reason stays for the plug-in.
            gLastError = e.Message();
            gLastKept = false;
            return 0;
        } catch (const std::exception& e) {
            gLastError = QString::fromUtf8(e.what());
            gLastKept = false;
            return 0;
        }
        return 1;
    });
}

// Runs the statement once for each row of values, which lie row after row: with 3 rows and a count
// of 2, parameter 1 of row 2 is values[5]. The whole batch is one wait. Answers the number of rows
// finished, or -1 for arguments that do not fit.
int32_t HostExecQueryRows(void* handle, int32_t rows, int32_t count, const int32_t* typeCodes,
                          const TPluginValue* values)
{
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        THostQuery* q = QueryOf(handle);
        // With a count of 0 both arrays may be null; a statement without parameters then simply
        // runs rows times.
        if (!q || !q->Query->Transaction() || rows < 0 || count < 0 ||
            (count > 0 && (!typeCodes || (rows > 0 && !values))))
            return -1;
        TFIBQuery* query = q->Query.get();
        // Cancel stops the statement on the server and the rows after it.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        const QPointer<TIFDatabase> guarded(q->Database);
        // Grows after a row has run completely, so it is both the index of the current row and the
        // number finished: if the third of five rows is rejected, the answer is 2. The first two
        // remain in the transaction for the plug-in to commit or roll back.
        int32_t done = 0;
        QString failure;
        bool refused = false;
        bool badCount = false;
        bool cancelled = false;
        QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : QApplication::activeWindow();
        try {
            cancelled = !RunModelWork(
                q->Database,
                [&] {
                    // The first call prepares the statement here, in the wait.
                    if (count > query->ParamCount()) {
                        // More columns than parameters is refused before a row runs. Fewer is
                        // accepted, and the parameters beyond count are not touched.
                        badCount = true;
                        return;
                    }
                    for (; done < rows && !stop->load(); ++done) {
                        // Multiplied in 64 bits, since done times count can pass the 32-bit limit:
                        // 1000000 rows of 3000 values is 3000000000.
                        const TPluginValue* row = values + int64_t(done) * count;
                        // Separates a value that does not convert from a statement that the server
                        // rejects: "abc" for code 16 raises here and sets refused, while an error
                        // of ExecQuery goes to the outer handlers.
                        try {
                            for (int32_t i = 0; i < count; ++i)
                                SetByType(query->Params(i), typeCodes[i], row + i);
                        } catch (const Exception& e) {
                            failure = e.Message();
                            refused = true;
                            return;
                        }
                        if (!query->Transaction()->Active())
                            query->Transaction()->StartTransaction();
                        query->ExecQuery();
                        // A statement that returns rows leaves a cursor open, which is closed
                        // before the next row runs the same statement.
                        if (query->Open())
                            query->Close();
                    }
                    if (PluginStatementRanHook)
                        PluginStatementRanHook();
                },
                [guarded, stop] {
                    // The flag goes first: if the running statement ended just before
                    // CancelOperation, the loop would otherwise start the next row.
                    stop->store(true);
                    if (TpFIBDatabase* connection = guarded ? guarded->GetFIBDatabase() : nullptr)
                        connection->CancelOperation();
                },
                over, PluginServerWaitDelayMs);
        } catch (const Exception& e) {
            // A rejected row ends the rows without a box; its reason stays for the plug-in.
            failure = e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (badCount)
            return -1;
        // A Cancel that came after the last row ran still ends the plug-in's rows: all of them
        // are answered, and the cancel is the latest error.
        if (failure.isEmpty() && (done < rows || cancelled))
            failure = CancelledText();
        if (refused) {
            // As routine 25 keeps a value the parameter refused.
            Keep(failure);
        } else if (!failure.isEmpty()) {
            gLastError = failure;
            gLastKept = false;
        }
        return done;
    });
}

void HostSetParamCheck(void* handle, TPluginBool value)
{
    GuardedVoid([&] {
        THostQuery* q = QueryOf(handle);
        if (!q)
            return;
        // A switch frees the prepared statement, in the wait for the server.
        TFIBQuery* query = q->Query.get();
        // Setting the value it already has keeps the prepared statement and needs no server call.
        if (query->ParamCheck() != (value != 0) && query->Prepared())
            RunRoutineCall(q->Database, [query] { query->FreeHandle(); });
        query->SetParamCheck(value != 0);
    });
}

void HostSetParamValue(void* handle, int32_t index, const TPluginValue* value)
{
    GuardedVoid([&] {
        THostQuery* q = QueryOf(handle);
        if (!q || !value || index < 0 || index >= ParamCountInWait(q))
            return;
        SetAsIs(q->Query->Params(index), value);
    });
}

// Text that does not convert, such as "abc" for code 16, raises before the setter is called: the
// parameter keeps its former value and the message becomes the latest error.
void HostSetParamValueByType(void* handle, int32_t index, int32_t typeCode, const TPluginValue* value)
{
    GuardedVoid([&] {
        THostQuery* q = QueryOf(handle);
        if (!q || !value || index < 0 || index >= ParamCountInWait(q))
            return;
        SetByType(q->Query->Params(index), typeCode, value);
    });
}

// 0 stands for an unknown handle, a missing field, an error or a cancelled BLOB read. A field that
// is null answers 1.
TPluginBool HostGetFieldValueByName(void* handle, const char* name, TPluginValue* value)
{
    return Guarded<TPluginBool>(0, [&]() -> TPluginBool {
        THostQuery* q = QueryOf(handle);
        if (!q || !name || !value)
            return 0;
        TFIBXSQLVAR* field = q->Query->FindField(QString::fromUtf8(name));
        if (!field)
            return 0;
        return ReadValue(*q, *field, value) ? 1 : 0;
    });
}

TPluginBool HostGetFieldValue(void* handle, int32_t index, TPluginValue* value)
{
    return Guarded<TPluginBool>(0, [&]() -> TPluginBool {
        THostQuery* q = QueryOf(handle);
        if (!q || !value || index < 0 || index >= q->Query->FieldCount())
            return 0;
        return ReadValue(*q, q->Query->Fields(index), value) ? 1 : 0;
    });
}

TPluginBool HostIsEof(void* handle)
{
    // The failure answer is 1, and an unknown handle or closed query also counts as the end, so a
    // plug-in's loop over the rows stops instead of running on.
    return Guarded<TPluginBool>(1, [&]() -> TPluginBool {
        THostQuery* q = QueryOf(handle);
        return !q || !q->Query->Open() || q->Query->Eof() ? 1 : 0;
    });
}

void* HostNextRow(void* handle)
{
    return Guarded<void*>(nullptr, [&]() -> void* {
        THostQuery* q = QueryOf(handle);
        if (!q || !q->Query->Open())
            return nullptr;
        // A fetch past the client's batch of rows waits for the server.
        TFIBQuery* query = q->Query.get();
        bool got = false;
        RunRoutineCall(q->Database, [query, &got] { got = query->Next(); });
        // The handle serves as a plain "there is a row" answer. Null covers the end of the rows as
        // well as an error or a Cancel; HostGetLastError tells which.
        return got ? handle : nullptr;
    });
}

void HostFreeQuery(void* handle)
{
    GuardedVoid([&] {
        if (TransactionOf(handle)) {
            HostFreeTransaction(handle);
            return;
        }
        auto it = gQueries.find(handle);
        if (it == gQueries.end())
            return;
        // As with a transaction, the entry leaves the map first, so the handle is gone even when
        // the server call fails or is cancelled.
        std::unique_ptr<THostQuery> entry = std::move(it->second);
        gQueries.erase(it);
        // The cursor closes and the statement is freed in the wait for the server; the query
        // then goes without a server call.
        TFIBQuery* query = entry->Query.get();
        if (query->Open() || *query->Handle())
            RunRoutineCall(entry->Database, [query] {
                // Runs when the worker's call ends, after Close and also when Close raises, so a
                // failing cursor does not leave the statement allocated.
                const auto free = qScopeGuard([query] { query->FreeHandle(); });
                if (query->Open())
                    query->Close();
            });
    });
}

void HostCloseQuery(void* handle)
{
    GuardedVoid([&] {
        if (THostQuery* q = QueryOf(handle); q && q->Query->Open()) {
            TFIBQuery* query = q->Query.get();
            RunRoutineCall(q->Database, [query] { query->Close(); });
        }
    });
}

// An empty function in PluginDialogs makes this do nothing, as does a null text; HostShowInfoBox
// follows the same rule.
void HostShowErrorBox(const char* text)
{
    GuardedVoid([&] {
        if (text && PluginDialogs().Error)
            PluginDialogs().Error(QString::fromUtf8(text));
    });
}

void HostShowInfoBox(const char* text)
{
    GuardedVoid([&] {
        if (text && PluginDialogs().Information)
            PluginDialogs().Information(QString::fromUtf8(text));
    });
}

// Answers an index that the other routines accept, or -1 when no tool database is chosen or it is
// not in the registered list. It is a position, so it can go stale when the list changes.
int32_t HostGetCurrentDatabase()
{
    return Guarded<int32_t>(-1, []() -> int32_t {
        TdmGlobal* global = dmGlobal();
        TMetaDatabase* database = global ? global->GetToolDatabase() : nullptr;
        TIFDatabases* dbs = Databases();
        if (!database || !dbs)
            return -1;
        for (int32_t i = 0; i < dbs->GetCount(); ++i)
            if (dbs->GetItem(i) == database)
                return i;
        return -1;
    });
}

// Reading takes the error away: a second call answers null until another error occurs. The text
// has its own buffer and so outlives the clearing of gLastError.
const char* HostGetLastError()
{
    static QByteArray buffer;
    return Guarded<const char*>(nullptr, []() -> const char* {
        if (gLastError.isEmpty())
            return nullptr;
        // A plug-in that reads its error has dealt with it, so the copy waiting for the program
        // goes too. Just the last entry can be that copy, since Keep writes both together.
        if (gLastKept && !gErrors.isEmpty() && gErrors.last() == gLastError)
            gErrors.removeLast();
        const QByteArray text = gLastError.toUtf8();
        gLastError.clear();
        gLastKept = false;
        return Hold(buffer, text);
    });
}

TPluginHostApi MakeApi()
{
    // Cleared first, so an entry that is not assigned below is null. AbiVersion and Size let a
    // plug-in compare the table with the one it was built for before it calls through it.
    TPluginHostApi api{};
    api.AbiVersion = PLUGIN_ABI_VERSION;
    api.Size = sizeof(TPluginHostApi);
    api.HostGetDatabaseCount = HostGetDatabaseCount;
    api.HostGetDatabaseAlias = HostGetDatabaseAlias;
    api.HostGetDatabaseName = HostGetDatabaseName;
    api.HostIsDatabaseConnected = HostIsDatabaseConnected;
    api.HostFormatObjectName = HostFormatObjectName;
    api.HostConnectDatabase = HostConnectDatabase;
    api.HostDisconnectDatabase = HostDisconnectDatabase;
    api.HostGetTables = HostGetTables;
    api.HostGetTableInfo = HostGetTableInfo;
    api.HostFreeTables = HostFreeCollection;
    api.HostGetFields = HostGetFields;
    api.HostGetFieldInfo = HostGetFieldInfo;
    api.HostFreeFields = HostFreeCollection;
    api.HostCreateTransaction = HostCreateTransaction;
    api.HostStartTransaction = HostStartTransaction;
    api.HostCommitTransaction = HostCommitTransaction;
    api.HostRollbackTransaction = HostRollbackTransaction;
    api.HostFreeTransaction = HostFreeTransaction;
    api.HostCreateQuery = HostCreateQuery;
    api.HostPrepareQuery = HostPrepareQuery;
    api.HostSetQuerySQL = HostSetQuerySQL;
    api.HostExecQuery = HostExecQuery;
    api.HostSetParamCheck = HostSetParamCheck;
    api.HostSetParamValue = HostSetParamValue;
    api.HostSetParamValueByType = HostSetParamValueByType;
    api.HostGetFieldValueByName = HostGetFieldValueByName;
    api.HostGetFieldValue = HostGetFieldValue;
    api.HostIsEof = HostIsEof;
    api.HostNextRow = HostNextRow;
    api.HostFreeQuery = HostFreeQuery;
    api.HostCloseQuery = HostCloseQuery;
    api.HostShowErrorBox = HostShowErrorBox;
    api.HostShowInfoBox = HostShowInfoBox;
    api.HostGetCurrentDatabase = HostGetCurrentDatabase;
    api.HostGetLastError = HostGetLastError;
    api.HostExecQueryRows = HostExecQueryRows;
    return api;
}

} // namespace

// Called inside the waited call once the statement has run, so a Cancel that arises here comes
// after the work. HostExecQueryRows calls it once after its loop, not for each row, and not when a
// row raised.
std::function<void()> PluginStatementRanHook;

// Answers a reference to the one set, so a caller can replace single dialogs for the whole
// program. The functions are given by position and must keep the order of the fields in
// TPluginDialogs.
TPluginDialogs& PluginDialogs()
{
    static TPluginDialogs dialogs{
        [](const QString& text) { ErrorMessage(text); },
        [](const QString& text) { InformationMessage(text); },
        [](const QString& text) { return ConfirmMessage(text); },
        [](QWidget* parent, const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
        },
    };
    return dialogs;
}

const TPluginHostApi& PluginHostApi()
{
    static TPluginHostApi api = MakeApi();
    // Set on each call and not in MakeApi, because the first call may come before the application
    // object exists. The table itself keeps its address, so a pointer to it stays valid.
    api.Application = QCoreApplication::instance();
    return api;
}

QStringList TakePluginHostErrors()
{
    QStringList errors;
    // The swap leaves gErrors empty, so each error is handed out once. The latest error goes with
    // it, and a later HostGetLastError answers null until something fails again.
    errors.swap(gErrors);
    gLastError.clear();
    gLastKept = false;
    return errors;
}

void FreePluginHostObjects()
{
    // More than a precaution: on another thread HostFreeQuery would return without erasing
    // anything, and the loops below would not end.
    if (!IsMainThread())
        return;
    // Each call erases its entry before it turns to the server, so the loops end even if the
    // server fails. Queries go first, while their transactions still exist; the transactions then
    // have no queries left to detach.
    while (!gQueries.empty())
        HostFreeQuery(gQueries.begin()->first);
    while (!gTransactions.empty())
        HostFreeTransaction(gTransactions.begin()->first);
    gCollections.clear();
}

} // namespace harlock
