#pragma once
// The print-data settings (program-wide defaults of grid reports) and the option
// groups of a grid report link: one mapping between the two, honouring the
// parts the settings do not keep.

#include "widgets/grid/GridPrint.h"

namespace harlock {

class TBaseReportOptions;
class TRegistry;

// The parts the settings keep (TGridPrintPart bits): all fifteen minus the
// settings' DontSavePrintDataOpts.
unsigned StoredGridPrintParts(const TBaseReportOptions& settings);

// Assigns the kept parts of the settings to options: each kept option group
// (row pagination switched on when pagination is read), the page number format,
// the printer page (orientation and margins) and the report title. Options
// that only one side knows keep their values.
void LoadGridPrintOptions(const TBaseReportOptions& settings, TGridReportLinkOptions& options);

// Copies the parts in `parts` that the settings keep from options into the settings.
void StoreGridPrintOptions(const TGridReportLinkOptions& options, TBaseReportOptions& settings,
                           unsigned parts = kAllGridPrintParts);

// The options of a view's report: the link defaults, the settings' kept parts
// over them, then the kept parts the view stored below viewKey (when reg is set
// and the key is not empty).
TGridReportLinkOptions ViewGridPrintOptions(const TBaseReportOptions* settings, TRegistry* reg,
                                            const QString& viewKey);
// Stores the kept parts of a view's options below viewKey; false when the key
// cannot be written.
bool SaveViewGridPrintOptions(const TGridReportLinkOptions& options, const TBaseReportOptions* settings,
                              TRegistry& reg, const QString& viewKey);

} // namespace harlock
