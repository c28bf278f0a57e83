/*
 * Quotes, splits and classifies pieces of SQL text, and encodes text with control characters for
 * storage. The functions share no state and return new values, except for UpperCaseList, which
 * changes the caller's list. Character positions passed in or returned are 1-based, and 0 from
 * TextPos means not found. ContainsAggregate combines the two position tests to recognise a
 * function call.
 */
#include "sqlparse/qb/QBClasses.h"

namespace harlock {

namespace {

// The searches pass a fixed number along with each array, so adding or removing a character also
// means changing that number at the call.
const QChar kOperatorChars[] = {u'+', u'-', u'*', u'/', u'|', u',', u'('};
const QChar kDelimiterChars[] = {u'+', u'-', u'*', u'/', u'|', u',', u'(', u' '};

} // namespace

QString QuoteText(const QString& text, QChar open, QChar close)
{
    if (open != close)
        return open + text + close;
    // With the same character on both sides, inner quotes are doubled so the end stays
    // recognisable: a"b becomes "a""b".
    QString result;
    result.reserve(text.size() + 2);
    result += open;
    for (const QChar ch : text) {
        result += ch;
        if (ch == open)
            result += ch;
    }
    result += close;
    return result;
}

QString QuoteIfNeeded(const QString& text, QChar open, QChar close)
{
    if (!text.isEmpty() && text.front() == open && text.back() == close)
        return text;
    return QuoteText(text, open, close);
}

QString UnquoteText(const QString& text, QChar open, QChar close)
{
    if (text.size() <= 1 || text.front() != open)
        return text;
    if (open != close)
        return text.back() == close ? text.mid(1, text.size() - 2) : text;
    // Undoubles pairs and stops at the first single quote, ignoring whatever follows: "a""b"x
    // gives a"b.
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == open) {
            if (i + 1 < text.size() && text[i + 1] == open) {
                result += open;
                ++i;
                continue;
            }
            break;
        }
        result += text[i];
    }
    return result;
}

// Scans from the right for the last dot outside quotes, so "A.B"."C" gives "A.B" while "A.B" alone
// gives nothing. For equal quotes, a doubled pair raises depth and lowers it again, leaving the
// name still open.
QString ExtractQualifier(const QString& name, QChar open, QChar close)
{
    qsizetype i = name.size() - 1;
    int depth = 0;
    if (i >= 0 && name[i] == close) {
        depth = 1;
        --i;
    }
    for (; i >= 0; --i) {
        const QChar ch = name[i];
        if (open == close) {
            if (ch == open && depth > 0) {
                if (i > 0 && name[i - 1] == open)
                    ++depth;
                else
                    --depth;
            }
        } else if (ch == close) {
            ++depth;
        } else if (ch == open) {
            --depth;
        }
        if (ch == u'.' && depth == 0)
            return name.left(i);
    }
    return QString();
}

QString ExtractFieldName(const QString& name, QChar open, QChar close)
{
    const QString qualifier = ExtractQualifier(name, open, close);
    if (qualifier.isEmpty())
        return name;
    return name.mid(qualifier.size() + 1);
}

bool IsFollowedByParen(qsizetype position, const QString& text)
{
    if (position < 1)
        position = 1;
    for (qsizetype i = position - 1; i < text.size(); ++i) {
        if (text[i] == u' ')
            continue;
        return text[i] == u'(';
    }
    return false;
}

bool IsPrecededByDelimiter(qsizetype position, const QString& text)
{
    // The character before a 1-based position has index position - 2. Position 1 has none and
    // gives false, which is why ContainsAggregate tests for it separately.
    if (position < 2 || position - 2 >= text.size())
        return false;
    return TTolvCharacter::InArray(text[position - 2], kDelimiterChars, 7);
}

// The comparison is case-sensitive, so text and names must be in the same case. In
// ACCOUNT(X)+COUNT(Y) the match at position 3 follows a C and is passed over; the one at 12
// follows a plus and counts.
bool ContainsAggregate(const QString& text, const QStringList& names)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        // Every occurrence counts: "ACCOUNT(" before "COUNT(" must not hide the call.
        for (qsizetype at = text.indexOf(name, 0, Qt::CaseSensitive); at >= 0;
             at = text.indexOf(name, at + 1, Qt::CaseSensitive)) {
            const qsizetype position = at + 1;
            if (IsFollowedByParen(position + name.size(), text)
                && (position == 1 || IsPrecededByDelimiter(position, text)))
                return true;
        }
    }
    return false;
}

bool IsExpression(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (const QChar ch : text)
        if (TTolvCharacter::InArray(ch, kOperatorChars, 6))
            return true;
    return false;
}

bool IsInteger(const QString& text)
{
    // toInt also fails on overflow, so digits beyond the 32-bit range do not count as an integer.
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

qsizetype TextPos(const QString& sub, const QString& text, bool caseSensitive)
{
    const qsizetype at = caseSensitive ? text.indexOf(sub)
                                       : text.toUpper().indexOf(sub.toUpper());
    return at < 0 ? 0 : at + 1;
}

void UpperCaseList(QStringList* list)
{
    if (!list)
        return;
    for (QString& entry : *list)
        entry = entry.toUpper();
}

// Closes the quotes around each run of codes and reopens them after it. With ' and #, the letters
// a and b around a line feed become 'a'#10'b', and the return adds one more pair outside.
QString EncodeStoredText(const QString& text, QChar quote, QChar code)
{
    const QString quoted = QuoteText(text, quote, quote);
    QString result;
    bool previousPrintable = true;
    QChar previous;
    for (const QChar ch : quoted) {
        // A code after a quote would read back as the start of a code run, so it is
        // written as a code run itself.
        const bool printable = ch.unicode() >= 32 && !(ch == code && previous == quote);
        previous = ch;
        if (printable) {
            if (!previousPrintable)
                result += quote;
            result += ch;
        } else {
            if (previousPrintable)
                result += quote;
            result += code;
            result += QString::number(ch.unicode());
        }
        previousPrintable = printable;
    }
    return quote + result + quote;
}

// Expects one layer of quotes: 'a'#10'b' gives a, line feed, b. Decoded characters go to result
// and are not searched again, so a decoded code character cannot start a new run.
QString DecodeStoredText(const QString& text, QChar quote, QChar code)
{
    const QString marker = QString(quote) + code;
    QString rest = text;
    QString result;
    for (qsizetype at = rest.indexOf(marker); at >= 0; at = rest.indexOf(marker)) {
        result += rest.left(at);
        rest = rest.mid(at + marker.size());
        const qsizetype end = rest.indexOf(quote);
        const QString digits = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QString() : rest.mid(end + 1);
        // One run may hold several codes: 13#10 gives two characters. Pieces that are not numbers
        // or exceed 0xFFFF are skipped.
        for (const QString& piece : digits.split(code)) {
            bool ok = false;
            const uint value = piece.toUInt(&ok);
            if (ok && value <= 0xFFFF)
                result += QChar(char16_t(value));
        }
    }
    result += rest;
    return UnquoteText(result, quote, quote);
}

} // namespace harlock
