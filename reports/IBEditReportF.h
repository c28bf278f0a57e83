#pragma once

#include "reports/BaseEditReportF.h"

namespace harlock {

// The report editor of InterBase and Firebird databases: the main query is a
// TfrxFIBQuery whose SQL the visual query builder edits and whose fields the server
// describes.
class TfmIBEditReport : public TfmBaseEditReport {
    Q_OBJECT
public:
    using TfmBaseEditReport::TfmBaseEditReport;

    // The SQL help topic.
    static constexpr int SQLHelpTopic = 16;

    void SetQuerySQL(TfrxComponent* query, const QString& sql) override;
    std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const override;
    // The modal query builder (creators::kModalSQLBuilder); false without a database or
    // without the builder.
    bool EditQuerySQL(TMetaDatabase* database, QString& sql) override;
    // The query's fields as the server describes its statement, kept in FieldAliases.
    void RefreshQueryFields(TfrxComponent* query) override;
    bool CanEditQuery() const override;
};

// Installs the creators of the report editor, the preview and the Report Designer window
// (with the main window's Report Designer command).
void InstallReportEditWindows();
void RemoveReportEditWindows();

} // namespace harlock
