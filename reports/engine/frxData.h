#pragma once

// The data a report walks: a dataset named in the document (its UserName) that the
// preparation moves through with First/Next/Eof and asks for field values.

#include "platform/db/DataSet.h"
#include "reports/engine/frxExpression.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace harlock {

class TField;

class TfrxDataSet {
public:
    virtual ~TfrxDataSet() = default;
    // The name expressions use ("Query" in Query."FIELD").
    QString UserName;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() = 0;
    // False when the dataset has no such field.
    virtual bool GetValue(const QString& field, QVariant& value) = 0;
    virtual QStringList FieldNames() const { return {}; }
    // Called before the rows of a detail band are walked for the master's current row.
    virtual void MasterChanged(TfrxDataSet* master) { Q_UNUSED(master); }
    // The report ends with a data error (raised by the preparation).
    QString LastError;
};

// A field value as expressions see it: decimals with their scale (TDecimal; integers at
// scale 0), timestamps as date-times, BLOBs as text.
QVariant frxFieldValue(const QVariant& value);
// A field's value, its date, time or timestamp as the database holds it (TfrxStamp).
QVariant frxFieldValue(const TField& field);

// A dataset of the data layer (a memory dataset, a query's dataset).
class TfrxDBDataSet : public TfrxDataSet {
public:
    explicit TfrxDBDataSet(TDataSet* dataSet = nullptr, const QString& userName = {});
    void SetDataSet(TDataSet* dataSet) { FDataSet = dataSet; }
    TDataSet* DataSet() const { return FDataSet; }

    void First() override;
    void Next() override;
    bool Eof() override;
    bool GetValue(const QString& field, QVariant& value) override;
    QStringList FieldNames() const override;

private:
    QPointer<TDataSet> FDataSet;
};

// A dataset driven by the host's events; with RangeEndCount above 0 it has exactly that
// many rows and OnCheckEOF is not asked.
class TfrxUserDataSet : public TfrxDataSet {
public:
    QStringList Fields;
    int RangeEndCount = 0;
    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<void(bool& eof)> OnCheckEOF;
    std::function<void(const QString& field, QVariant& value)> OnGetValue;
    // The row the walk is on, from 0.
    int RecNo() const { return FRecNo; }

    void First() override;
    void Next() override;
    bool Eof() override;
    bool GetValue(const QString& field, QVariant& value) override;
    QStringList FieldNames() const override { return Fields; }

private:
    int FRecNo = 0;
};

} // namespace harlock
