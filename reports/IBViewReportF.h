#pragma once

#include <QString>

namespace harlock {

// The query line of a report stored in the older layout rebuilt as the current query
// element: a line with a "<TfrxFIBQuery " element becomes exactly the rebuilt element (its
// Name, SQL.text, Database and Propdata values kept; anything else on the line dropped);
// any other line is returned unchanged.
QString ConvertStoredReportLine(const QString& line);

} // namespace harlock
