/*
 * Text helpers for trimming, splitting, quoting and file-name cleaning, for byte strings and for
 * QString. Where both kinds need the same rule, a template in the unnamed namespace holds it and
 * thin overloads call it, with Code and Ascii hiding the character type. The delimited-path
 * functions of DString build on Split, AppendWithSeparator and DelimiterOrDefault. The functions
 * keep no state between calls; results come back as return values or through reference parameters.
 */
#include "foundation/util/StringHelpers.h"

namespace harlock {

namespace {

bool isFileNameReserved(uint32_t c)
{
    switch (c) {
    case '"':
    case ':':
    case '/':
    case '\\':
    case '?':
    case '*':
    case '[':
    case ']':
    case '<':
    case '>':
    case '|':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

// The byte and the wide forms below share one body: a character's code (bytes unsigned)
// and an ASCII character of the string's kind.
uint32_t Code(char c)
{
    // Goes through uint8_t because plain char may be signed; byte 0xC3 must give 195, not a huge
    // wrapped number.
    return uint8_t(c);
}

uint32_t Code(QChar c)
{
    return c.unicode();
}

// Has no general body on purpose of use: only the char and QChar specializations below can be
// instantiated and linked.
template <class C> C Ascii(char c);

template <> char Ascii<char>(char c)
{
    return c;
}

template <> QChar Ascii<QChar>(char c)
{
    return QLatin1Char(c);
}

template <class S> S TrimBlanksOf(const S& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // The bounds test also ends the loop on text made of blanks alone; first then equals last and
    // the result is empty.
    while (first < last && Code(text.at(first)) <= 32)
        ++first;
    while (last > first && Code(text.at(last - 1)) <= 32)
        --last;
    return text.mid(first, last - first);
}

template <class S> S ValidFileNameOf(const S& text)
{
    using C = typename S::value_type;
    const C space = Ascii<C>(' ');
    S result;
    result.reserve(text.size());
    for (const C c : text) {
        if (isFileNameReserved(Code(c))) {
            // Looks at the result, not at the input, so a run of reserved characters adds one
            // blank: "a:?b" gives "a b" and ":a" gives "a". Blanks that are in the text itself are
            // copied as they stand.
            if (!result.isEmpty() && !result.endsWith(space))
                result.append(space);
        } else {
            result.append(c);
        }
    }
    return result;
}

template <class S> S NormalizeBlanksOf(const S& text)
{
    using C = typename S::value_type;
    const C space = Ascii<C>(' ');
    S work = text;
    // Control characters turn into blanks before the trim and the collapse, so a tab or line break
    // counts as part of a blank run: "a\t\n b" gives "a b".
    for (C& c : work)
        if (Code(c) < 32)
            c = space;
    work = TrimBlanksOf(work);
    S result;
    result.reserve(work.size());
    for (const C c : work)
        if (!(c == space && result.endsWith(space)))
            result.append(c);
    return result;
}

// Stops at the first quote that is not doubled and drops what follows, so 'it''s' x gives it's.
// Without a closing quote the rest of the text is taken.
template <class S, class C> S DequoteOf(const S& text, C quote)
{
    if (text.size() < 2 || text.at(0) != quote)
        return text;
    S result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                result.append(quote);
                ++i;
                continue;
            }
            break;
        }
        result.append(text.at(i));
    }
    return result;
}

} // namespace

QByteArray TrimBlanks(const QByteArray& text)
{
    return TrimBlanksOf(text);
}

QString TrimBlanks(const QString& text)
{
    return TrimBlanksOf(text);
}

QByteArray DString::DelimiterOrDefault(const QByteArray& delimiter)
{
    return delimiter.isEmpty() ? DConst::DefaultDelimiter() : delimiter;
}

QByteArray DString::IncludeTrailingDelimiter(const QByteArray& text, const QByteArray& delimiter)
{
    const QByteArray d = DelimiterOrDefault(delimiter);
    QByteArray result = TrimBlanks(text);
    // Blank text stays empty and gets no delimiter, so it does not turn into a root path.
    if (!result.isEmpty() && !result.endsWith(d))
        result += d;
    return result;
}

void DString::AppendWithSeparator(QByteArray& text, const QByteArray& part,
                                  const QByteArray& separator)
{
    // Emptiness of text decides on the separator, so in Join leading empty parts leave no trace:
    // "", "a", "b" give a and b with one separator, while "a", "", "b" give two in a row.
    if (!text.isEmpty())
        text = text + separator + part;
    else
        text = part;
}

// With dropEmpty off there is at least one part, since even empty text yields one empty part;
// ParentPart relies on this. A trailing delimiter yields an empty last part.
void DString::Split(const QByteArray& text, const QByteArray& delimiter, TByteArrayList& parts,
                    bool dropEmpty)
{
    const QByteArray d = DelimiterOrDefault(delimiter);
    parts.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(d, from);
        const QByteArray part = text.mid(from, at < 0 ? -1 : at - from);
        if (!(dropEmpty && part.isEmpty()))
            parts.append(part);
        if (at < 0)
            break;
        from = at + d.size();
    }
}

void DString::Join(const TByteArrayList& parts, int highestIndex, QByteArray& text,
                   const QByteArray& separator)
{
    text.clear();
    for (int i = 0; i <= highestIndex && i < parts.size(); ++i)
        AppendWithSeparator(text, parts.at(i), separator);
}

QByteArray DString::LastPart(const QByteArray& text, const QByteArray& delimiter)
{
    TByteArrayList parts;
    Split(text, delimiter, parts, true);
    return parts.isEmpty() ? QByteArray() : parts.last();
}

QByteArray DString::ParentPart(const QByteArray& text, const QByteArray& delimiter)
{
    if (text.isEmpty())
        return {};
    const QByteArray d = DelimiterOrDefault(delimiter);
    TByteArrayList parts;
    // Empty parts are kept here so that join rebuilds the path exactly. a\b\c gives a\b\, and a
    // path that already ends with the delimiter comes back unchanged.
    Split(text, d, parts, false);
    parts.removeLast();
    return parts.join(d) + d;
}

TByteArrayList DString::RemoveAll(const TByteArrayList& list, const QByteArray& text)
{
    TByteArrayList result;
    for (const QByteArray& item : list)
        if (item != text)
            result.append(item);
    return result;
}

void DString::ListToArray(const TByteArrayList& list, TByteArrayList& parts)
{
    parts = list;
}

void SplitFirst(QByteArray& text, const QByteArray& delimiter, QByteArray& head)
{
    // An empty delimiter counts as not found; a search for it would match at position 0.
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (at < 0) {
        head = text;
        text.clear();
        return;
    }
    // head must be taken before text is cut. "a=b=c" with "=" leaves "a" in head and "b=c" in
    // text.
    head = text.left(at);
    text = text.mid(at + delimiter.size());
}

QByteArray MakeValidFileName(const QByteArray& text)
{
    return ValidFileNameOf(text);
}

QString MakeValidFileName(const QString& text)
{
    return ValidFileNameOf(text);
}

QString EscapeSqlString(const QString& text, bool enclose)
{
    QString result;
    result.reserve(text.size() + 8);
    if (enclose)
        result.append(QLatin1Char('\''));
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0:
            result.append(QLatin1String("\\0"));
            break;
        case 8:
            result.append(QLatin1String("\\b"));
            break;
        case 9:
            result.append(QLatin1String("\\t"));
            break;
        case 10:
            result.append(QLatin1String("\\n"));
            break;
        case 13:
            result.append(QLatin1String("\\r"));
            break;
        case 26:
            result.append(QLatin1String("\\Z"));
            break;
        case '"':
            result.append(QLatin1String("\\\""));
            break;
        case '\'':
            // The single quote is doubled, unlike the other cases, which take a backslash: with
            // enclose on, O'Brien gives 'O''Brien'.
            result.append(QLatin1String("''"));
            break;
        case '\\':
            result.append(QLatin1String("\\\\"));
            break;
        default:
            result.append(c);
        }
    }
    if (enclose)
        result.append(QLatin1Char('\''));
    return result;
}

QByteArray NormalizeBlanks(const QByteArray& text)
{
    return NormalizeBlanksOf(text);
}

QString NormalizeBlanks(const QString& text)
{
    return NormalizeBlanksOf(text);
}

QString SkipLeadingEmptyLines(const QString& text)
{
    QString result = text;
    for (;;) {
        const qsizetype lf = result.indexOf(QLatin1Char('\n'));
        // The part before LF may still hold a CR; TrimBlanks removes it, so CR LF lines count as
        // empty too. A last line without LF is kept even when blank.
        if (lf < 0 || !TrimBlanks(result.left(lf)).isEmpty())
            break;
        result.remove(0, lf + 1);
    }
    return result;
}

QString TrimTrailingBlanks(const QString& text)
{
    qsizetype i = text.size();
    qsizetype firstBreak = -1;
    while (i > 0) {
        const char16_t c = text.at(i - 1).unicode();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            break;
        --i;
        // Walking backwards, the last assignment is the earliest break of the trailing run. For "a
        // \n\n" the cut is at 3 and the blanks after a stay; without a break the text is returned
        // unchanged.
        if (c == '\r' || c == '\n')
            firstBreak = i;
    }
    return firstBreak < 0 ? text : text.left(firstBreak);
}

QString TrimEmptyLines(const QString& text)
{
    return SkipLeadingEmptyLines(TrimTrailingBlanks(text));
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

QByteArray DequoteString(const QByteArray& text, char quote)
{
    return DequoteOf(text, quote);
}

QString DequoteString(const QString& text, QChar quote)
{
    return DequoteOf(text, quote);
}

bool NeedsCommaQuotes(const QString& item)
{
    for (const QChar c : item)
        if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    return false;
}

QString QuotedText(const QString& text, QChar quote)
{
    QString inner = text;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

// The character at from is taken as the quote whatever it is, so from must be a valid index. For
// "a""b",c read from 0 the result is a"b and from ends at 6, on the comma.
QString ReadQuoted(const QString& text, qsizetype& from)
{
    const QChar quote = text.at(from);
    const qsizetype n = text.size();
    QString item;
    qsizetype i = from + 1;
    while (i < n) {
        if (text.at(i) == quote) {
            if (i + 1 < n && text.at(i + 1) == quote) {
                item += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        item += text.at(i++);
    }
    from = i;
    return item;
}

int LastPos(const QByteArray& sub, const QByteArray& text, int start)
{
    if (sub.isEmpty())
        return 0;
    // Becomes zero or negative when sub is longer than text; the loop then does not run and the
    // result is 0. For "ab" in "abab" it is 3, where the match is found.
    const qsizetype lastPossible = text.size() - sub.size() + 1;
    if (start <= 0 || start > lastPossible)
        start = int(lastPossible);
    for (qsizetype p = start; p >= 1; --p)
        if (text.mid(p - 1, sub.size()) == sub)
            return int(p);
    return 0;
}

int LastPosW(const QString& sub, const QString& text)
{
    if (sub.isEmpty())
        return 0;
    // A miss gives -1, which the added 1 turns into the 0 that stands for not found.
    return int(text.lastIndexOf(sub) + 1);
}

QString CleanFileName(const QString& text)
{
    // Holds the same characters as isFileNameReserved, which serves MakeValidFileName; a change to
    // one set needs the same change to the other.
    static const QString dropped = QStringLiteral("\":/\\?*[]<>|\r\n");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!dropped.contains(c))
            result += c;
        else if (!result.isEmpty() && !result.endsWith(QLatin1Char(' ')))
            result += QLatin1Char(' ');
    }
    return result;
}

} // namespace harlock
