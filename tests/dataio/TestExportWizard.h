#pragma once

// The export wizard with a source given by the test: an SQL text for the worker's own
// connection, or a data set of the test's (copied for the worker).

#include "dataio/export/CustomExportF.h"

namespace harlock::test {

class TTestExportWizard : public TfmCustomExport {
    Q_OBJECT
public:
    using TfmCustomExport::TfmCustomExport;
    void GetSourceSQL(QString& sql) override { sql = SQL; }
    QString SQL;
};

} // namespace harlock::test
