#pragma once

#include "metamodel/core/MetaGenerics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace harlock {

class TFIBQuery;
class TIFDatabase;

// Storage kind of a report kept as a row of the report table.
enum : int32_t { rkTableRow = 31 };

// A report kept in the database's report table (kind 31) or as a file of the
// database's report folder (kinds 32 and 33, handled by the base).
class TIFReport : public TMetaReport {
    Q_OBJECT
public:
    explicit TIFReport(TCollection* collection = nullptr);

    void InitMetaObject(TCollection* collection) override;
    void SetComment(const QString& text) override;
    // A table report is reloaded from its row, stored by running its pending
    // statements; file reports are handled by the base.
    void DoRefresh() override;
    void Commit() override;
    void Invalidate() override;
    void GetCommentStatement(QString& text) override;
    QString GetCommentStatementFor(bool asParameter) const;
    bool IsRenamed() const override { return false; }
    void GetAddSQL(QString& text) override;
    void GetDropSQL(int32_t ignored, QString& text) override;
    QString GetDropSQLFor(const QByteArray& name) const;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) const;
    // The single-report query; its parameter P0 is the report's name.
    QString GetRefreshRequest() const;
    // Reads a row of "select repname, repalias, id, source, comment".
    void LoadFromQuery(TFIBQuery& query);
    bool IsSameDefinition(TMetaObject* other) const;

    bool IsTableReport() const { return RawItemType() == rkTableRow; }
    TIFDatabase* GetIFDatabase() const;
};

// The reports of one database: the rows of the report table, then the report files.
class TIFReports : public TMetaReports {
    Q_OBJECT
public:
    explicit TIFReports(QObject* owner);

    TIFReport* GetItem(int32_t index) const override
    {
        return static_cast<TIFReport*>(TMetaReports::GetItem(index));
    }
    TIFReport* Add() { return static_cast<TIFReport*>(TMetaReports::Add()); }
    // The report of that name and storage kind; of any kind (table rows
    // first) when the kind is -1.
    TIFReport* FindByName(const QByteArray& name, int32_t itemType = -1);

    // The database holds the table "WYB$REPORTS".
    bool HasReportTable() const;
    bool IsCaseSensitive() const override;
    uint32_t GetNamesRefreshInterval() const override;
    bool GetRefreshMode() const override { return false; }
    void DoRefresh() override;
    void DoRefreshNames() override;

private:
    void RefreshReports(bool full);
    int32_t RefreshTablePart(bool full);
    void RefreshFilePart(int32_t position, bool full);
    TIFDatabase* GetIFDatabase() const;
    mutable int FCaseSensitive = -1;
};

} // namespace harlock
