#pragma once

#include "metamodel/core/MetaGenerics.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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
    // The single-report query; its parameter P0 is the row's ID once the row was read,
    // else the report's name.
    QString GetRefreshRequest() const;
    // The ID of the report's row (-1 until a listing or a refresh read it). Statements
    // find a row read back by its ID, so two rows of one name are told apart.
    int64_t RowID() const { return FRowID; }
    void SetRowID(int64_t id) { FRowID = id; }
    // Reads a row of "select repname, repalias, id, source, comment".
    void LoadFromQuery(TFIBQuery& query);
    bool IsSameDefinition(TMetaObject* other) const;

    bool IsTableReport() const { return RawItemType() == rkTableRow; }
    TIFDatabase* GetIFDatabase() const;
    TIFCompileSequence* GetCompileSequence() const { return FCompileSequence.get(); }
    TIFCompileSequence* GetCreationSequence() const { return FCreationSequence.get(); }

private:
    // values: the statement's parameters in order.
    void Queue(TIFCompileSequence* sequence, int kind, const QString& sql,
               const QString& objectName, const QStringList& values) const;
    // The row condition: by ID once read back, else by name.
    QString RowCondition(const QByteArray& name) const;
    // The parameter values of a statement: the value, then the ID where it is used.
    QStringList Values(const QString& sql, const QString& value) const;
    QString OwnDropSQL() const;
    // The statements of the pending changes, queued into the compile sequence;
    // each with the value of its :VALUE parameter.
    QList<QPair<QString, QByteArray>> BuildPendingStatements();
    std::unique_ptr<TIFCompileSequence> FCompileSequence;
    std::unique_ptr<TIFCompileSequence> FCreationSequence;
    int64_t FRowID = -1;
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
    TIFReport* TakeTableRow(int32_t& position, const QByteArray& name, int64_t id);
    void RefreshFilePart(int32_t position, bool full);
    TIFDatabase* GetIFDatabase() const;
    mutable int FCaseSensitive = -1;
};

} // namespace harlock
