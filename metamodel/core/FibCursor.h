#pragma once

#include "foundation/util/Classes.h"
#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace harlock {

class TFIBQuery;
class TFIBTransaction;
class TpFIBDatabase;

// A forward-only cursor asked to move back.
class EFibCursorError : public Exception {
public:
    using Exception::Exception;
};

// A read-only, forward-only row source over one query of the data-access
// layer, with the row count taken before the rows are read. Used to read table
// data row by row without buffering the rows.
//
// Values keep the server's precision: TIMESTAMP and TIME values are
// TFIBTimeStamp (1/10,000 s), exact numerics TFIBDecimal. Errors of the
// statement pass to the caller with the server's own text (EFIBError).
class TFibCursor : public TComponent {
    Q_OBJECT
public:
    enum TFieldType {
        ftUnknown,
        ftString,
        ftSmallint,
        ftInteger,
        ftWord,
        ftBoolean,
        ftFloat,
        ftBCD,
        ftDate,
        ftTime,
        ftDateTime,
        ftBlob,
        ftMemo,
        ftWideString,
        ftLargeint,
        ftArray
    };
    Q_ENUM(TFieldType)

    struct TFieldDef {
        QString Name;
        TFieldType DataType = ftUnknown;
        int32_t Size = 0;      // characters of a string, the scale of a BCD
        int32_t Precision = 0; // digits of a BCD
        int32_t BlobSubType = 0;
        bool Visible = true;
        bool Required = false;
    };

    // Row count not known (the count statement failed).
    static constexpr int64_t UnknownRecordCount = -1;

    explicit TFibCursor(QObject* owner = nullptr);
    ~TFibCursor() override;

    void SetDatabase(TpFIBDatabase* database);
    void SetTransaction(TFIBTransaction* transaction);
    // The statement, filled before Open.
    QStringList SQL;

    // Counts the rows, executes the statement, describes the fields and moves
    // to the first row.
    void Open();
    void Close();
    bool IsCursorOpen() const;
    bool Active() const { return IsCursorOpen(); }
    // Executes the statement again and stands on its first row.
    void First();
    // The next row; false at the end.
    bool Next();
    // Raises EFibCursorError: the cursor does not go back.
    void Prior();
    bool Eof() const;
    bool Bof() const;

    const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return int(FFieldDefs.size()); }
    int FieldIndex(const QString& name) const;

    bool IsNull(int field) const;
    // The column's value (false for null or a value that cannot be read).
    QVariant GetFieldValue(int field) const;
    // False for null or a failed conversion; value may be null to ask only.
    bool GetFieldData(int field, QVariant* value) const;
    // The bytes of a BLOB (or of any column as 8-bit text); empty for null.
    std::unique_ptr<QIODevice> CreateBlobStream(int field) const;

    // The count taken at Open: 0 for an empty statement, UnknownRecordCount
    // when the count statement failed.
    int64_t GetRecordCount() const { return FRecordCount; }
    bool RecordCountKnown() const { return FRecordCount != UnknownRecordCount; }
    // The rows the statement gives now (a count on the server); UnknownRecordCount
    // when it cannot be counted.
    int64_t GetQueryRecordCount();

    TFIBQuery* Query() const { return FQuery.get(); }

private:
    void DescribeFields();

    std::unique_ptr<TFIBQuery> FQuery;
    std::vector<TFieldDef> FFieldDefs;
    int64_t FRecordCount = 0;
    bool FAtFirst = false;
};

} // namespace harlock
