#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibQuery.h"

#include <QStringList>

#include <memory>

namespace harlock {

// A read-only, forward-only dataset over one query: rows are read one at a
// time without the buffering of the full dataset. The row count is taken at
// open with "select count(*) from (...)"; when that statement fails the count
// is 100 (it only drives progress). The last field "DB_KEY..." of a string kind
// is hidden; BLOB fields carry their column's sub-type.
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

    bool CanModify() const override { return false; }
    int RecordCount() const override { return FRecordCount; }
    // The rows the query reports so far.
    int64_t GetQueryRecordCount() const { return FQuery->RecordNumber(); }
    // The value of a field of the current row; false for NULL or a failed conversion.
    QVariant GetFieldValue(TField* field) const;

protected:
    void OpenCursor() override;
    bool FetchNext(TRecordBuilder& record) override;
    void CloseCursor() override;
    void RestartCursor() override;
    bool IsForwardOnly() const override { return true; }
    void FieldsBound() override;

private:
    std::unique_ptr<TFIBQuery> FQuery;
    QStringList FSQL;
    int FRecordCount = 0;
    bool FFirstRowPending = false;
    std::vector<TFIBColumnMap> FColumns;
};

} // namespace harlock
