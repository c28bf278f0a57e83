#pragma once
// Cells of copied records: rows separated by CR LF, cells by TAB, a NULL as an
// empty cell, any other value quoted with its quotes doubled (character 0 as
// "#$00"; the "#" of a "#$" already in the text as "#$23").

#include <QString>

namespace harlock {

// Whether values of the field type travel as text (BLOB-like types do not).
bool IsCopyableFieldType(int type);
// A non-NULL value as a cell.
QString QuoteClipCell(const QString& text);

} // namespace harlock
