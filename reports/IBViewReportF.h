#pragma once

#include "reports/BaseViewReportF.h"

#include <QString>

namespace harlock {

// The query line of a report stored in the older layout rebuilt as the current query
// element: a line with a "<TfrxFIBQuery " element becomes exactly the rebuilt element (its
// Name, SQL.text, Database and Propdata values kept; anything else on the line dropped);
// any other line is returned unchanged.
QString ConvertStoredReportLine(const QString& line);

// The stored-report window of InterBase and Firebird databases.
class TfmIBViewReport : public TfmBaseViewReport {
    Q_OBJECT
public:
    using TfmBaseViewReport::TfmBaseViewReport;
};

// Installs the window's creator and the explorer's opener.
void InstallReportViewWindows();
void RemoveReportViewWindows();

} // namespace harlock
