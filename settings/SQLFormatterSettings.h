#pragma once

// The formatter's options from the stored settings: the formatter group, the editor's
// right margin as line width and its tab stops as tab size.

#include "sqlparse/format/SQLFormat.h"

#include <QByteArray>

namespace harlock {

class TBaseSQLFormatterOptions;
class TEditorProperties;

// Tab size of a tab-stops setting: its number, 4 when it is not one.
int FormatterTabWidth(const QByteArray& tabStops);

// Either source may be missing; its fields then keep the formatter's defaults.
TSQLFormatOptions SQLFormatOptionsFromSettings(const TBaseSQLFormatterOptions* formatter,
                                               const TEditorProperties* editor, int serverType);

} // namespace harlock
