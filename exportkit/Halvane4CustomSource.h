#pragma once

#include "exportkit/Halvane4Types.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class ThvCustomSource4;
class ThvCustomColumns;

// One column of a custom source.
class ThvCustomColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ColumnName READ ColumnName WRITE SetColumnName)
    Q_PROPERTY(harlock::THalvaneEnums::THalvaneColType ColumnType READ ColumnType WRITE SetColumnType)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    QString ColumnName() const { return FColumnName; }
    // Ignored for an empty name and for a name some column (this one too) already
    // has, ignoring case.
    void SetColumnName(const QString& value);
    THalvaneColType ColumnType() const { return FColumnType; }
    void SetColumnType(THalvaneColType value) { FColumnType = value; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    ThvCustomColumns* Collection() const { return FCollection; }
    int Index() const;
    // The current record's value as text, through the source's OnGetColumnValue.
    QString GetValueText() const;

private:
    friend class ThvCustomColumns;
    explicit ThvCustomColumn(ThvCustomColumns* collection);
    ThvCustomColumns* FCollection;
    QString FColumnName;
    THalvaneColType FColumnType = ectString;
    QString FCaption;
    int FWidth = 15;
    int FSize = 15;
    int FTag = 0;
};

// The columns of a custom source; owns them.
class ThvCustomColumns {
public:
    explicit ThvCustomColumns(ThvCustomSource4* source) : FSource(source) {}
    ThvCustomColumns(const ThvCustomColumns&) = delete;
    ThvCustomColumns& operator=(const ThvCustomColumns&) = delete;

    ThvCustomSource4* Source() const { return FSource; }
    // A new column named "Column%d" with the lowest free number from 0.
    ThvCustomColumn* Add();
    int Count() const { return int(FItems.size()); }
    ThvCustomColumn* Items(int i) const { return FItems[size_t(i)].get(); }
    void Delete(int i);
    void Clear() { FItems.clear(); }
    // First column whose name equals name, ignoring case; -1 when none.
    int IndexOfName(const QString& name) const;
    void Assign(const ThvCustomColumns& source);

private:
    friend class ThvCustomColumn;
    ThvCustomSource4* FSource;
    std::vector<std::unique_ptr<ThvCustomColumn>> FItems;
};

// A source whose records come from two events: one moves to the next record, one
// gives a column's value.
class ThvCustomSource4 : public QObject {
    Q_OBJECT

public:
    // (source, the record left, eof): set eof when there is no next record.
    using TGetNextRecordEvent = std::function<void(ThvCustomSource4* sender, int recNo, bool& eof)>;
    using TGetColumnValueEvent = std::function<void(ThvCustomSource4* sender, int recNo,
                                                    ThvCustomColumn* column, QVariant& value)>;

    explicit ThvCustomSource4(QObject* owner = nullptr);

    ThvCustomColumns& Columns() { return FColumns; }
    const ThvCustomColumns& Columns() const { return FColumns; }
    void SetColumns(const ThvCustomColumns& columns) { FColumns.Assign(columns); }
    TGetNextRecordEvent OnGetNextRecord;
    TGetColumnValueEvent OnGetColumnValue;

    int RecNo() const { return FRecNo; }
    void SetRecNo(int value) { FRecNo = value; }
    bool Eof() const { return FEof; }
    void SetEof(bool value) { FEof = value; }

    ThvCustomColumn* ColumnByName(const QString& name) const;
    int ColumnCount() const { return FColumns.Count(); }
    void ResetSource();
    void AdvanceSource();

private:
    ThvCustomColumns FColumns;
    int FRecNo = 1;
    bool FEof = false;
};

} // namespace harlock
