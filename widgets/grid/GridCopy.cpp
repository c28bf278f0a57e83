/*
 * Tells which field types can be copied as text and writes one value as a quoted clipboard cell.
 */
#include "widgets/grid/GridCopy.h"

#include "platform/db/DBTypes.h"

namespace harlock {

bool IsCopyableFieldType(int type)
{
    switch (type) {
    case ftUnknown:
    case ftBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftInterface:
    case ftIDispatch:
        return false;
    default:
        return true;
    }
}

QString QuoteClipCell(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // The escapes keep a real character 0 apart from the same characters typed as text: the text
    // #$00 becomes #$23$00, while a character 0 becomes #$00. A "#" without "$" after it stays as
    // it is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            out += QLatin1String("#$00");
        else if (c == QLatin1Char('#') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('$'))
            out += QLatin1String("#$23");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\"\"");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace harlock
