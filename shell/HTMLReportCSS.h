#pragma once

#include <QStringList>

namespace harlock {

// Clears the list and fills it with the default style sheet of the HTML report.
void FillDefaultReportStyleSheet(QStringList& list);

// The names of the built-in style sheets the wizard offers, in their order.
QStringList BuiltInReportStyleSheetNames();
// A built-in style sheet (index into the names above; empty for another index): the
// default sheet's rules in the sheet's own colours.
QStringList BuiltInReportStyleSheet(int index);

// The process-wide style sheet of the HTML report, filled with the default at first use.
// A copy is handed out: the report reads it in its worker while the main thread may set it.
QStringList HTMLReportStyleSheet();
void SetHTMLReportStyleSheet(const QStringList& lines);

} // namespace harlock
