#pragma once

#include "metamodel/core/MetaGenerics.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>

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
    static constexpr int sDroppingReport = 145;
    static constexpr int sCreatingReport = 146;
    static constexpr int sRenamingReport = 147;
    static constexpr int sAlteringReport = 148;
    static constexpr int sSetDescription = 149;

    explicit TIFReport(TCollection* collection = nullptr);
    ~TIFReport() override;

    void InitMetaObject(TCollection* collection) override;
    void SetComment(const QString& text) override;
    // A table report is reloaded from its row and stored by its pending
    // statements: through the compile executor when one is installed, else run
    // here; file reports are handled by the base.
    void DoRefresh() override;
    void Commit() override;
    void Invalidate() override;
    void GetCommentStatement(QString& text) override;
    QString GetCommentStatementFor(bool asParameter) const;
    bool IsRenamed() const override { return false; }
    void GetAddSQL(QString& text) override;
    void GetDropSQL(int32_t ignored, QString& text) override;
    QString GetDropSQLFor(const QByteArray& name) const;
    // Queued into the compile sequence (rename with the former name as object
    // name, then alteration), each with the source as its parameter value.
    void GetAlterSQL(QString& text) override;
    // Queued into the creation sequence with the source as its parameter value.
    void GetCreateSQL(QString& text) const;
    // The single-report query; its parameter P0 is the report's name.
    QString GetRefreshRequest() const;
    // Reads a row of "select repname, repalias, id, source, comment".
    void LoadFromQuery(TFIBQuery& query);
    bool IsSameDefinition(TMetaObject* other) const;

    bool IsTableReport() const { return RawItemType() == rkTableRow; }
    TIFDatabase* GetIFDatabase() const;
    TIFCompileSequence* GetCompileSequence() const { return FCompileSequence.get(); }
    TIFCompileSequence* GetCreationSequence() const { return FCreationSequence.get(); }

private:
    void Queue(TIFCompileSequence* sequence, int kind, const QString& sql,
               const QString& objectName, const QString& value) const;
    // The statements of the pending changes, queued into the compile sequence;
    // each with the value of its :VALUE parameter.
    QList<QPair<QString, QByteArray>> BuildPendingStatements();
    std::unique_ptr<TIFCompileSequence> FCompileSequence;
    std::unique_ptr<TIFCompileSequence> FCreationSequence;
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
