#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibQuery.h"

#include <QStringList>

#include <algorithm>
#include <climits>

#include <memory>

namespace harlock {

// A read-only, forward-only dataset over one query: rows are read one at a
// time without the buffering of the full dataset. The row count is taken at
// open with "select count(*) from (...)" in 64 bits; when that statement fails
// the count is unknown (UnknownRecordCount), never an invented number. Errors
// of the statement itself pass with the server's text. The last field
// "DB_KEY..." of a string kind is hidden; BLOB fields carry their column's sub-type.
class TFibCursor : public TDataSet {
    Q_OBJECT

public:
    explicit TFibCursor(QObject* owner = nullptr);
    ~TFibCursor() override;

    void SetDatabase(TpFIBDatabase* database);
    void SetTransaction(TFIBTransaction* transaction);
    QStringList& SQL() { return FSQL; }
    void SetSQL(const QStringList& sql) { FSQL = sql; }
    TFIBQuery* Query() const { return FQuery.get(); }
    // Rows read ahead by a thread of their own while the caller works on the current
    // ones (TFIBQuery::SetReadAhead): for reading a long result once, start to end.
    void SetReadAhead(bool value) { FQuery->SetReadAhead(value); }

    static constexpr int64_t UnknownRecordCount = -1;

    bool CanModify() const override { return false; }
    // The count taken at open, cut to int; -1 when unknown.
    int RecordCount() const override { return int(std::clamp<int64_t>(FRecordCount, -1, INT32_MAX)); }
    int64_t GetRecordCount() const { return FRecordCount; }
    bool RecordCountKnown() const { return FRecordCount != UnknownRecordCount; }
    // The rows the query reports so far.
    int64_t GetQueryRecordCount() const { return FQuery->RecordNumber(); }
    // The value of a field of the current row; false for NULL or a failed conversion.
    QVariant GetFieldValue(TField* field) const;
    // The fields of the statement from its description alone: nothing is run or fetched,
    // and the statement's errors pass with the server's text.
    void Prepare() override;

protected:
    void OpenCursor() override;
    bool FetchNext(TRecordBuilder& record) override;
    void CloseCursor() override;
    void RestartCursor() override;
    bool IsForwardOnly() const override { return true; }
    void FieldsBound() override;

private:
    void DescribeStructure();
    std::unique_ptr<TFIBQuery> FQuery;
    QStringList FSQL;
    int64_t FRecordCount = 0;
    bool FFirstRowPending = false;
    std::vector<TFIBColumnMap> FColumns;
};

} // namespace harlock
