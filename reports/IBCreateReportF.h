#pragma once

// The Create Report wizard of InterBase and Firebird databases: the report table, a
// TfrxFIBDatabase with the registration's connection settings and TfrxFIBQuery queries
// whose SQL the visual query builder edits and whose fields the server describes.

#include "reports/BaseCreateReportF.h"

namespace harlock {

class TIFDatabase;

class TfmIBCreateReport : public TfmBaseCreateReport {
    Q_OBJECT
public:
    explicit TfmIBCreateReport(QWidget* parent = nullptr);

    void CreateRepository() override;
    bool RepositoryExists() override;
    QList<TMetaDatabase*> ConnectedDatabases() const override;
    QString ReportFolder() const override;
    bool CanEditQuerySQL() const override;

    // Holds no password: a stored report asks for the login when it connects.
    TfrxComponent* CreateReportDatabase(TMetaDatabase* database, TfrxComponent* owner) override;
    TfrxComponent* CreateReportQuery(TfrxComponent* dataPage, int kind) override;
    void SetQuerySQL(TfrxComponent* query, const QStringList& sql) override;
    std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const override;
    // The modal query builder (creators::kModalSQLBuilder); false without a database or
    // without the builder.
    bool EditQuerySQL(TMetaDatabase* database, QString& sql) override;
    // The statement prepared on the chosen registered database; nothing is fetched.
    void RefreshQueryFields(TfrxComponent* query) override;
    std::optional<QStringList> GetQueryFieldDefs(TfrxComponent* query) const override;

private:
    TIFDatabase* IFDatabase() const;
};

// Runs the wizard on a database; on success the explorer shows the new report and, when
// open and the wizard's box ask for it, the stored-report window opens on it.
bool ShowCreateReportWizard(TMetaDatabase* database, bool open);

// The creator of the explorer's "New" on report folders (request "Database").
void InstallCreateReportCreator();
void RemoveCreateReportCreator();

} // namespace harlock
