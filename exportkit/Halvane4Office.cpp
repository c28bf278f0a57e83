#include "exportkit/Halvane4Office.h"

#include <iterator>

namespace harlock {

namespace {

template <size_t N>
QString nameAt(const char* const (&names)[N], int value)
{
    if (value < 0 || size_t(value) >= N)
        return QString();
    return QString::fromLatin1(names[value]);
}

bool isDroppedControl(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

} // namespace

QString EscapeXMLText(const QString& text, bool dropControls)
{
    // Most texts need no change: they are returned as they are, without a copy.
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>' || (dropControls && isDroppedControl(c))) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (dropControls && isDroppedControl(c))
            continue;
        switch (c) {
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString HighlightColorName(int color)
{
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
    static const char* const names[] = {"top", "center", "bottom"};
    return nameAt(names, alignment);
}

QString XlsxBorderStyleName(int style)
{
    static const char* const names[] = {"thin",         "dashed",        "dashDot",      "dashDotDot",
                                        "dotted",       "hair",          "double",       "thick",
                                        "medium",       "mediumDashed",  "mediumDashDot", "slantDashDot",
                                        "mediumDashDotDot"};
    return nameAt(names, style);
}

QString DocxBorderStyleName(int style)
{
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
