#pragma once
// Our RTF subset: character formatting (bold, italic, underline, strike-out, font, size,
// colour, highlight), paragraph formatting (alignment, indents, first-line indent, space
// before and after), bullets, the font and colour tables and Unicode escapes. Anything
// else makes the reader refuse the file, so that it is never read half and written back
// damaged.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace harlock {

// Writes the document as RTF of the subset (7-bit text, \uN escapes beyond ASCII).
QByteArray WriteRtf(const QTextDocument& document);
// Reads RTF of the subset into the document (cleared first). False, with the document
// untouched, for text that is not RTF or uses anything outside the subset; `reason`
// names the first such thing.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* reason = nullptr);

} // namespace harlock
