#pragma once
// The Firebird flavour of the Create Grid Level wizard: tables (all of them, or
// those referencing the master table by a foreign key), foreign-key links, a
// query's columns read through a probe that returns no rows, and the check of
// the final query, all on the wizard's database.

#include "dataview/grid/BaseAddGridLevelF.h"

namespace harlock {

class TIFDatabase;

class TfmIBAddGridLevel : public TfmBaseAddGridLevel {
    Q_OBJECT

public:
    explicit TfmIBAddGridLevel(QWidget* parent = nullptr);

    QString GetParamPrefix() const override { return {}; }

protected:
    void ApplyForeignKey(const QString& name) override;
    void FillTableList() override;
    void FillDetailFieldsFromQuery(const QString& sql) override;
    void AddForeignKeyItems(const QString& masterCaption, const QString& tableName) override;
    void CheckParamQuery(const QString& sql) override;
    QStringList GetTableColumns(const QString& tableName) override;
    bool TableExists(const QString& tableName) override;
    QString QuoteObjectName(const QString& name) const override;

private:
    TIFDatabase* Database() const;
    // The table of the focused master level.
    QString MasterTable() const;
    // Opens the statement and closes it again on a transaction of its own; the
    // fields (a hidden DB_KEY last left out) when fields is given.
    void OpenProbe(const QString& sql, QStringList* fields);
};

} // namespace harlock
