/*
 * Turns names, comments and paths into pieces of HTML, links and file names by plain character
 * replacement. Each helper returns a new string, and where several replacements are chained, their
 * order keeps inserted markup and codes from being escaped again. Nothing is shared between calls
 * except constant character sets.
 */
#include "reports/HTMLText.h"

#include "foundation/util/XmlEscape.h"

namespace harlock {

namespace {

// Copies s, each character for which replace() holds becoming one `by`; none at the start
// and none right after another `by` at the end of the result.
template <class Pred> QString ReplaceRuns(const QString& s, Pred replace, QChar by)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (replace(c)) {
            if (!out.isEmpty() && !out.endsWith(by))
                out += by;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString EscapeHTML(const QString& s)
{
    return XmlEscaped(s, TXmlEscape::Text);
}

QString EscapeText(const QString& s)
{
    return EscapeHTML(s).replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

QString CommentToHTML(const QString& s)
{
    QString text = EscapeHTML(s);
    // Dropping the carriage returns first lets a CRLF pair give one line break with no stray
    // character.
    text.remove(QLatin1Char('\r'));
    return text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString ToURLPath(const QString& s)
{
    return QString(s).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString EscapeHash(const QString& s)
{
    return QString(s).replace(QLatin1Char('#'), QLatin1String("%23"));
}

QString MakeFileName(const QString& s)
{
    // A run of bad characters gives one underscore: "A: B" becomes "A_B".
    static const QString bad = QStringLiteral(" \"*/:<>?[\\]");
    return ReplaceRuns(
        s, [](QChar c) { return c.unicode() < 32 || bad.contains(c); }, QLatin1Char('_'));
}

QString MakePathPart(const QString& s)
{
    static const QString bad = QStringLiteral("\n\r\"'*/:<>?[\\]|");
    return ReplaceRuns(s, [](QChar c) { return bad.contains(c); }, QLatin1Char(' '));
}

QString MakeHref(const QString& path)
{
    // The percent sign goes first, or the "%23" made from "#" would turn into "%2523".
    QString href = ToURLPath(path).replace(QLatin1Char('%'), QLatin1String("%25"));
    href = EscapeHash(href);
    href.replace(QLatin1Char('"'), QLatin1String("%22"))
        .replace(QLatin1Char('<'), QLatin1String("%3C"))
        .replace(QLatin1Char('>'), QLatin1String("%3E"));
    return href.replace(QLatin1Char('&'), QLatin1String("&amp;"));
}

} // namespace harlock
