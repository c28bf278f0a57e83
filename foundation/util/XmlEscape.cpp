/*
 * Makes text fit for XML in two steps: a quick scan tells whether anything must change, and only
 * then is the text rebuilt character by character. The markup flag parts the two families of
 * functions: the escaping ones turn markup characters into entities, while the others just drop
 * what XML cannot hold. Scan and rebuild have to agree, since text the scan passes is used as it
 * stands.
 */
#include "foundation/util/XmlEscape.h"

namespace harlock {

namespace {

// The length of the character at i that XML can hold (1 or 2 units), 0 when it cannot.
qsizetype xmlCharAt(QStringView text, qsizetype i)
{
    const QChar ch = text[i];
    // A matched pair stands for a code point from U+10000 to U+10FFFF, which XML allows
    // throughout, so it needs no further test.
    if (ch.isHighSurrogate())
        return i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 0;
    if (ch.isLowSurrogate())
        return 0;
    return IsXmlChar(ch.unicode()) ? 1 : 0;
}

// True when append could change the text. It may say so too often, since a valid surrogate pair
// also counts, but a character append would drop or replace must be caught here.
bool needsWork(QStringView text, TXmlEscape mode, bool markup)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (markup && (c == u'&' || c == u'<' || c == u'>' || c == u'"'))
            return true;
        if (c < 0x20) {
            if ((c != u'\t' && c != u'\n' && c != u'\r') || mode == TXmlEscape::Attribute)
                return true;
        } else if (ch.isSurrogate() || c >= 0xFFFE) {
            return true;
        }
    }
    return false;
}

void append(QString& out, QStringView text, TXmlEscape mode, bool markup)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = xmlCharAt(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        if (n == 2) {
            out += text.mid(i, 2);
            i += 2;
            continue;
        }
        const QChar ch = text[i++];
        switch (ch.unicode()) {
        case u'&':
            out += markup ? QLatin1String("&amp;") : QLatin1String("&");
            break;
        case u'<':
            out += markup ? QLatin1String("&lt;") : QLatin1String("<");
            break;
        case u'>':
            out += markup ? QLatin1String("&gt;") : QLatin1String(">");
            break;
        case u'"':
            out += markup ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'\t':
            out += mode == TXmlEscape::Attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case u'\n':
            out += mode == TXmlEscape::Attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case u'\r':
            out += mode == TXmlEscape::Attribute ? QLatin1String("&#13;") : QLatin1String("\r");
            break;
        default:
            out += ch;
        }
    }
}

} // namespace

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendXmlEscaped(QString& out, QStringView text, TXmlEscape mode)
{
    if (!needsWork(text, mode, true)) {
        out += text;
        return;
    }
    append(out, text, mode, true);
}

QString XmlEscaped(const QString& text, TXmlEscape mode)
{
    // Most texts need no change: they are returned without a copy.
    if (!needsWork(text, mode, true))
        return text;
    QString out;
    // An eighth more plus 8 units leaves room for a few entities, so 80 units reserve 98; a longer
    // result makes the string grow.
    out.reserve(text.size() + text.size() / 8 + 8);
    append(out, text, mode, true);
    return out;
}

// Text mode keeps TAB, LF and CR as they are.
QString XmlCharsOnly(const QString& text)
{
    if (!needsWork(text, TXmlEscape::Text, false))
        return text;
    QString out;
    out.reserve(text.size());
    append(out, text, TXmlEscape::Text, false);
    return out;
}

void AppendXmlChars(QString& out, QStringView text)
{
    if (!needsWork(text, TXmlEscape::Text, false))
        out += text;
    else
        append(out, text, TXmlEscape::Text, false);
}

} // namespace harlock
