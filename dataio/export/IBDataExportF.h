#pragma once

// The export wizard of InterBase/Firebird databases and the entry routines of its callers.

#include "dataio/export/DataExportF.h"
#include "metamodel/servers/CreatorRequests.h"

namespace harlock {

class TfmIBDataExport : public TfmDataExport {
    Q_OBJECT
public:
    explicit TfmIBDataExport(QWidget* parent = nullptr);

    // "SELECT * FROM <quoted table>;" for a table; else the query text, with stripLimit
    // cut before a LIMIT behind its FROM, or else without its trailing blanks and ";".
    void GetSelectSQL(bool stripLimit, QString& sql) override;
    bool WantsWideText() const override { return true; }
};

// What a caller hands over; the routines set the wizard up from it and show it. A source
// that fails to open raises before anything shows (the wizard is gone then).
struct TDataExportRequest {
    TMetaDatabase* Database = nullptr;
    QString TableName;
    QString SQLText;
    bool SourceIsControl = false;
    QObject* Source = nullptr;
    bool OpenAsIs = false;
    int RecordLimit = 0;
    TExportQueryParams Params;
    int RecordCount = 0;
    QStringList ExportedFields;
    bool HasExportedFields = false;
    QString FileStem;
};
TfmDataExport* ShowDataExportWizard(const TDataExportRequest& request);
TfmDataExport* ShowDataExportWizardForControl(TMetaDatabase* database, QObject* control, int recordCount,
                                              bool exportAllNodes, const QString& caption,
                                              const QString& fileStem);

// The creators' answers to a request: a table of Database (TableName, else Name) or a list
// control's rows; a query of Database (its Text, the file named after Name). An error
// opening the source is shown; null then.
QObject* OpenDataExportWizard(const TDataToolRequest& request);
QObject* OpenQueryDataExport(const TObjectRequest& request);

} // namespace harlock
