#pragma once

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibTypes.h"

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <ibase.h>

namespace harlock {

class TFIBQuery;
struct TFIBSliceLayout;

// The bounds of one array dimension.
struct TFIBArrayBound {
    int Lower = 1;
    int Upper = 1;
};

// The description of an array column (isc_array_lookup_bounds).
struct TFIBArrayDesc {
    int ElementType = 0;   // blr dtype of the elements
    int ElementLength = 0; // bytes per element
    int ElementScale = 0;
    QList<TFIBArrayBound> Bounds;
    int Dimensions() const { return int(Bounds.size()); }
    // One dimension packed as lower (low 16 bits) and upper (high 16 bits).
    static uint32_t PackBound(const TFIBArrayBound& b)
    {
        return (uint32_t(uint16_t(b.Lower))) | (uint32_t(uint16_t(b.Upper)) << 16);
    }
};

// One parameter or result column of a statement: its server description and
// its current value. Parameters that share a name share one TFIBXSQLVAR.
//
// Description: Name (sqlname; for parameters the parameter name), Alias,
// RelationName, OwnerName, SQLType (null bit masked off), SQLSubType (BLOB
// sub-type; for text the character set), SQLScale, SQLLen, CharsetID (for text
// and text BLOBs), Nullable.
//
// Values: numerics with a scale are exact (AsDecimal, AsString, Value gives a
// TFIBDecimal); date-time values keep 1/10,000 s (AsTimeStamp). Text is decoded
// by the column's character set (the connection's for NONE).
class TFIBXSQLVAR {
public:
    int Index() const { return FIndex; }
    QString Name() const { return FName; }
    QString Alias() const;
    // The server's sqlname (for parameters: the column the value goes to, when known).
    QString SQLName() const;
    QString RelationName() const;
    QString OwnerName() const;
    // As the server described it. A parameter passes its value in the type
    // the value came in (the server converts); its description stays.
    int SQLType() const { return FDescribedType; }
    int SQLSubType() const { return FDescribedSubType; }
    int SQLScale() const { return FDescribedScale; }
    int SQLLen() const { return FIsParam ? FDescribedLen : Var()->sqllen; }
    // The type of the value now held.
    int CurType() const { return Var()->sqltype & ~1; }
    int CurScale() const { return Var()->sqlscale; }
    int CurSubType() const { return Var()->sqlsubtype; }
    int CharsetID() const;
    bool Nullable() const { return FIsParam ? FDescribedNullable : (Var()->sqltype & 1) != 0; }
    // Decimal digits of an exact numeric (4, 9, 18 by storage), else 0.
    int Precision() const;
    bool IsText() const { return SQLType() == SQL_TEXT || SQLType() == SQL_VARYING; }
    bool IsBlob() const { return SQLType() == SQL_BLOB; }
    bool IsArray() const { return SQLType() == SQL_ARRAY; }
    bool IsScaled() const;

    bool IsNull() const { return (Var()->sqltype & 1) && *Var()->sqlind == -1; }
    void Clear(); // sets NULL
    void SetIsNull(bool value);

    QVariant Value() const;
    void SetValue(const QVariant& value);
    QString AsString() const;
    void SetAsString(const QString& value);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t value) { SetAsInt64(value); }
    int64_t AsInt64() const;
    void SetAsInt64(int64_t value);
    double AsDouble() const;
    void SetAsDouble(double value);
    TFIBDecimal AsDecimal() const;
    void SetAsDecimal(const TFIBDecimal& value);
    double AsDate() const { return AsTimeStampDate().toDateTime(); }
    void SetAsDate(double value);
    double AsTime() const;
    void SetAsTime(double value);
    double AsDateTime() const { return AsTimeStamp().toDateTime(); }
    void SetAsDateTime(double value) { SetAsTimeStamp(TFIBTimeStamp::fromDateTime(value)); }
    TFIBTimeStamp AsTimeStamp() const;
    void SetAsTimeStamp(const TFIBTimeStamp& value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // A value as a statement's literal would give it, for the server to convert to the
    // parameter's type: a text in the attachment's character set (false when too long
    // for a parameter), an exact numeric.
    bool SetAsTextLiteral(const QString& value);
    void SetAsExactLiteral(int64_t unscaled, int scale);
    static constexpr int MaxTextLiteralBytes = 32765;
    // The BLOB's bytes, read completely; the raw bytes of other types.
    QByteArray AsBlob() const;
    void SetAsBlob(const QByteArray& bytes);
    // A text BLOB decoded by its character set.
    QString AsBlobText() const;
    ISC_QUAD AsQuad() const;
    void SetAsQuad(const ISC_QUAD& id);
    // BLOB size and sub-type from isc_blob_info.
    int64_t BlobSize() const;
    // Arrays: the description and the slice as nested QVariantLists (one level
    // per dimension).
    TFIBArrayDesc ArrayDesc() const;
    QVariant AsArray() const;
    void SetAsArray(const QVariant& value);

private:
    friend class TFIBQuery;
    friend class TFIBXSQLDA;
    XSQLVAR* Var() const { return FVars.front(); }
    TFIBTimeStamp AsTimeStampDate() const;
    void WriteRaw(const void* data, int length);
    void WriteVarying(const QByteArray& bytes, int subtype);
    int AttachmentCharset() const;
    void ApplyPending(); // BLOB and array parameters at execution
    void ApplyPendingArray();
    [[noreturn]] void ConversionError(const QString& what) const;
    int EffectiveCharset() const;

    TFIBQuery* FQuery = nullptr;
    int FIndex = 0;
    QString FName;
    bool FIsParam = false;
    int FDescribedType = 0; // as the server described it, null bit off
    int FDescribedSubType = 0;
    int FDescribedScale = 0;
    int FDescribedLen = 0;
    bool FDescribedNullable = true;
    std::vector<XSQLVAR*> FVars; // every position of the name
    bool FPendingBlob = false;
    QByteArray FPendingBlobData;
    bool FPendingArray = false;
    QVariant FPendingArrayData;
    // The array column's slice layout, looked up once per prepared statement.
    mutable std::shared_ptr<TFIBSliceLayout> FSliceLayout;
    const TFIBSliceLayout* SliceLayout() const;
};

// A described XSQLDA with the buffers of its variables.
class TFIBXSQLDA {
public:
    TFIBXSQLDA();
    ~TFIBXSQLDA();
    XSQLDA* Sqlda() { return FSqlda; }
    void Resize(int count);
    int Count() const { return FSqlda ? FSqlda->sqld : 0; }
    // Allocates one buffer for every variable after describe.
    void AllocateBuffers();
    // The same description over buffers of its own, laid out alike.
    void CloneFrom(const TFIBXSQLDA& other);
    // The values of the variables as one block of bytes (data, then indicators).
    size_t ImageSize() const { return FBuffer.size() + FIndicators.size() * sizeof(short); }
    void SaveImage(char* target) const;
    void LoadImage(const char* source);

private:
    XSQLDA* FSqlda = nullptr;
    std::vector<char> FBuffer;
    std::vector<short> FIndicators;
};

enum TFIBQueryOption : int {
    qoStartTransaction = 0x1, // start the transaction when it is not active
    qoAutoCommit = 0x2,       // commit (retaining) after a successful execution
    qoTrimCharFields = 0x4,   // AsString of CHAR columns without trailing blanks
};
Q_DECLARE_FLAGS(TFIBQueryOptions, TFIBQueryOption)

// A statement on a database and transaction.
//
// Result-column API (for datasets): after Prepare (or ExecQuery) FieldCount()
// and Fields(i) describe the columns; after ExecQuery of a select the first
// row is current when GoToFirstRecordOnExecute is set (the default), Next()
// fetches the next one and answers false at the end; Eof() tells whether the
// cursor is past the last row. Fields(i) values refer to the current row.
class TFIBQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(bool ParamCheck READ ParamCheck WRITE SetParamCheck)
    Q_PROPERTY(bool GoToFirstRecordOnExecute READ GoToFirstRecordOnExecute WRITE
                   SetGoToFirstRecordOnExecute)
    Q_PROPERTY(int SQLMonitorSupport READ SQLMonitorSupport WRITE SetSQLMonitorSupport)
public:
    explicit TFIBQuery(QObject* owner = nullptr);
    ~TFIBQuery() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    TpFIBDatabase* Database() const { return FDatabase; }
    void SetDatabase(TpFIBDatabase* database);
    TFIBTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TFIBTransaction* transaction);

    const QStringList& SQL() const { return FSQL; }
    void SetSQL(const QStringList& lines);
    QString SQLText() const { return FSQL.join(QLatin1Char('\n')); }
    void SetSQLText(const QString& text);
    // The text actually prepared (rewritten, parameters as '?').
    const QString& ReadySQLText() const { return FReadySQL; }
    // The rewriting switch (on at creation).
    bool RewriteSQL() const { return FRewriteSQL; }
    void SetRewriteSQL(bool value) { FRewriteSQL = value; }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool value);
    bool GoToFirstRecordOnExecute() const { return FGoToFirstRecordOnExecute; }
    void SetGoToFirstRecordOnExecute(bool value) { FGoToFirstRecordOnExecute = value; }
    TFIBQueryOptions Options() const { return FOptions; }
    void SetOptions(TFIBQueryOptions options) { FOptions = options; }
    int SQLMonitorSupport() const { return FSQLMonitorSupport; }
    void SetSQLMonitorSupport(int mode) { FSQLMonitorSupport = mode; }
    // The not-monitored mark.
    bool Monitored() const { return FMonitored; }
    void SetMonitored(bool value) { FMonitored = value; }
    // The dataset that owns the statement (its name names the statement in traces).
    QObject* OwnerDataSet() const { return FOwnerDataSet; }
    void SetOwnerDataSet(QObject* dataset) { FOwnerDataSet = dataset; }

    // The prepare is a call in progress of the statement: a cancel of it reaches the server.
    void Prepare();
    bool Prepared() const { return FPrepared; }
    // Called by Prepare with the statement's handle just before the prepare call, so that a
    // worker can publish the handle for a cancel.
    std::function<void(isc_stmt_handle handle)> OnPrepareCall;
    void ExecQuery();
    // Closes the cursor; the statement stays prepared.
    void Close();
    bool Open() const { return FOpen; }
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    // Fetches the next row; false at the end.
    bool Next();
    // Rows read ahead of Next() by a thread of its own, in blocks, while the caller
    // works on the rows it has: for reading a long result once from start to end.
    // The first row still comes with ExecQuery; errors come in order at the row they
    // stopped. Off by default; Close stops the thread.
    void SetReadAhead(bool value) { FReadAhead = value; }
    bool ReadAhead() const { return FReadAhead; }
    void FreeHandle();
    // Another text for the statement handle: the next Prepare prepares it on the same
    // handle, which spares the server a free and an allocation per statement.
    void ReplaceSQLText(const QString& text);
    // Runs a statement on the query's database and transaction without preparing it here.
    void ExecuteImmediate(const QString& sql);
    // Allocates the statement handle (ExecuteImmediate marks its call under it).
    void AllocateHandle();

    // isc_info_sql_stmt_type (isc_info_sql_stmt_select, ...).
    int StatementType() const { return FStatementType; }
    bool IsSelect() const;
    // Rows of the last execution (by the statement type).
    int64_t RowsAffected();
    // Rows inserted, updated and deleted by the last execution, whatever the statement's
    // type (a MERGE does all three).
    int64_t RowsChanged();
    // The plan text; raises when the server cannot give it.
    QString Plan();
    isc_stmt_handle* Handle() { return &FHandle; }
    // Rows fetched since the execution.
    int64_t RecordNumber() const { return FRecordNumber; }

    // Timings in ms.
    int64_t PrepareTicks() const { return FPrepareTicks; }
    int64_t ExecuteTicks() const { return FExecuteTicks; }
    double AvgFetchTime() const;

    // The number of rows the select gives; -1 when it took longer than
    // `latencyMs` (0: no limit), in which case the count is cancelled.
    int64_t RecordCount(int latencyMs = 0);

    // Parameters.
    // Parameters are known once prepared (asking prepares the statement).
    int ParamCount();
    TFIBXSQLVAR& Params(int index);
    TFIBXSQLVAR& ParamByName(const QString& name);
    TFIBXSQLVAR* FindParam(const QString& name);
    QStringList ParamNames() const;

    // Result columns.
    int FieldCount() const { return int(FFields.size()); }
    TFIBXSQLVAR& Fields(int index);
    TFIBXSQLVAR& FieldByName(const QString& name);
    TFIBXSQLVAR* FindField(const QString& name);
    int FieldIndex(const QString& name) const;

    bool IsMonitored() const;
    TFIBSQLMonitorHook* Monitor() const;
    TpFIBDatabase& DB() const;
    TFIBTransaction& TR() const;

    // The handles died with the attachment.
    void MarkHandleDead();

    // Splits SQL at ":name" parameters (outside strings, comments and PSQL
    // bodies) into the text with '?' and the names in order.
    static QString ParseParams(const QString& sql, QStringList& names);

private:
    friend class TFIBXSQLVAR;
    void CheckDatabase() const;
    void EnsureTransaction();
    void Describe();
    bool CheckStatus(const ISC_STATUS* status);
    void ReportError(int flag, const std::exception& error);
    bool FetchRow();
    QString BuildReadySQL();
    struct TReadAheadState;
    void StartReadAhead();
    void StopReadAhead();
    bool NextReadAhead();

    QPointer<TpFIBDatabase> FDatabase;
    QPointer<TFIBTransaction> FTransaction;
    QPointer<QObject> FOwnerDataSet;
    QStringList FSQL;
    QString FReadySQL;
    bool FRewriteSQL = true;
    bool FParamCheck = true;
    bool FGoToFirstRecordOnExecute = true;
    TFIBQueryOptions FOptions = qoStartTransaction;
    int FSQLMonitorSupport = msTransactionDriven;
    bool FMonitored = true;

    isc_stmt_handle FHandle = 0;
    bool FPrepared = false;
    bool FOpen = false;
    bool FEof = true;
    bool FBof = true;
    int FStatementType = 0;
    int64_t FRecordNumber = 0;
    int64_t FRowsAffected = -1;
    bool FRowsKnown = false;
    int64_t FPrepareTicks = 0;
    int64_t FExecuteTicks = 0;
    int64_t FFetchNanos = 0;
    int64_t FFetchCount = 0;
    bool FReadAhead = false;
    std::unique_ptr<TReadAheadState> FAhead;

    TFIBXSQLDA FIn;
    TFIBXSQLDA FOut;
    QStringList FSourceParamNames;
    std::vector<std::vector<char>> FParamData; // value buffers of the parameters
    std::vector<std::unique_ptr<TFIBXSQLVAR>> FParams;
    std::vector<std::unique_ptr<TFIBXSQLVAR>> FFields;
};

using TpFIBQuery = TFIBQuery;

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TFIBQueryOptions)

} // namespace harlock
