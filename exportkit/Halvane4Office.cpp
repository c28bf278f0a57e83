/*
 * Turns the style enumerations of the Office exports into the words used as attribute values, and
 * passes text on to the shared XML escaper. Each name function keeps a table in the order of its
 * enumeration and leaves the lookup and the range check to one template.
 */
#include "exportkit/Halvane4Office.h"

#include "foundation/util/XmlEscape.h"

#include <iterator>

namespace harlock {

namespace {

// N is deduced from the array, so the bound follows the table when a name is added. The value is
// the index, which ties each table to the order of its enumeration.
template <size_t N>
QString nameAt(const char* const (&names)[N], int value)
{
    // The sign is tested before the cast to size_t, so the second comparison sees no negative
    // value. Both failures give a null QString.
    if (value < 0 || size_t(value) >= N)
        return QString();
    return QString::fromLatin1(names[value]);
}

} // namespace

QString EscapeXMLText(const QString& text, bool /*dropControls*/)
{
    return XmlEscaped(text, TXmlEscape::Text);
}

QString HighlightColorName(int color)
{
    // Entry 0 is empty, so hcNone gives an empty text just as a value out of range does. A caller
    // cannot tell the two apart from the result.
    static const char* const names[] = {"",          "yellow",     "green",       "cyan",
                                        "magenta",   "blue",       "red",         "darkBlue",
                                        "darkCyan",  "darkGreen",  "darkMagenta", "darkRed",
                                        "darkYellow", "darkGray",  "lightGray",   "black"};
    return nameAt(names, color);
}

QString CellAlignmentName(int alignment)
{
    static const char* const names[] = {"left", "right", "center", "justify"};
    return nameAt(names, alignment);
}

QString VerticalAlignmentName(int alignment)
{
    // The middle entry is spelled "center" although the enumerator is cvaMiddle.
    static const char* const names[] = {"top", "center", "bottom"};
    return nameAt(names, alignment);
}

QString XlsxBorderStyleName(int style)
{
    // Thirteen names for thirteen enumerators. For example xbsMedium has the value 8 and picks
    // "medium". Moving an entry here without moving the enumerator would shift the borders of
    // existing styles.
    static const char* const names[] = {"thin",         "dashed",        "dashDot",      "dashDotDot",
                                        "dotted",       "hair",          "double",       "thick",
                                        "medium",       "mediumDashed",  "mediumDashDot", "slantDashDot",
                                        "mediumDashDotDot"};
    return nameAt(names, style);
}

QString DocxBorderStyleName(int style)
{
    // The order follows TDocxBorderStyle: dbsWave has the value 18 and picks "wave".
    static const char* const names[] = {"single",
                                        "thick",
                                        "double",
                                        "hairline",
                                        "dot",
                                        "dashLargeGap",
                                        "dotDash",
                                        "dotDotDash",
                                        "triple",
                                        "thinThickSmallGap",
                                        "thickThinSmallGap",
                                        "thinThickThinSmallGap",
                                        "thinThickMediumGap",
                                        "thickThinMediumGap",
                                        "thinThickThinMediumGap",
                                        "thinThickLargeGap",
                                        "thickThinLargeGap",
                                        "thinThickThinLargeGap",
                                        "wave",
                                        "doubleWave",
                                        "dashSmallGap",
                                        "dashDotStroker",
                                        "emboss3D",
                                        "engrave3D"};
    return nameAt(names, style);
}

} // namespace harlock
