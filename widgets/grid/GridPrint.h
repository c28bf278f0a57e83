#pragma once
// The report link of a grid view: a table document of the view's shown columns
// and rows (group rows as their text, a footer row with the summaries) for the
// print preview.

#include "widgets/print/PrintPreview.h"

#include <memory>

namespace harlock {

class TGridView;

struct TGridReportOptions {
    QString Title;
    bool SelectedOnly = false;
    bool Footer = true;
};

std::unique_ptr<TTablePrintDocument> MakeGridReportLink(TGridView* view, const TGridReportOptions& options = {});

} // namespace harlock
