#pragma once

// Character tests and text routines of the query builder: quoting, dotted names,
// aggregate calls and the stored form of a query text. Letters and digits are ASCII
// only; positions count UTF-16 code units from 1.

#include <QChar>
#include <QString>
#include <QStringList>

namespace harlock {

// The character classes of the query builder's scanner and parser.
class TTolvCharacter {
public:
    static bool IsLetter(QChar ch)
    {
        const char16_t c = ch.unicode();
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    static bool IsDigit(QChar ch)
    {
        const char16_t c = ch.unicode();
        return c >= u'0' && c <= u'9';
    }
    // True when ch equals one of chars[0] ... chars[lastIndex].
    static bool InArray(QChar ch, const QChar* chars, int lastIndex)
    {
        for (int i = 0; i <= lastIndex; ++i)
            if (chars[i] == ch)
                return true;
        return false;
    }
};

// open + text + close; with open equal to close every inner open is doubled.
QString QuoteText(const QString& text, QChar open, QChar close);
// The text unchanged when it is not empty and already enclosed in open ... close.
QString QuoteIfNeeded(const QString& text, QChar open, QChar close);
// The quoted string at the start of the text with doubled quotes made single (open
// equal to close), or the text without its brackets (open and close differ).
QString UnquoteText(const QString& text, QChar open, QChar close);

// The part before the last "." outside open ... close quotes (empty when none), and
// the part after it (the whole name when there is no qualifier).
QString ExtractQualifier(const QString& name, QChar open, QChar close);
QString ExtractFieldName(const QString& name, QChar open, QChar close);

// From the 1-based position on, blanks skipped: the next character is "(".
bool IsFollowedByParen(qsizetype position, const QString& text);
// The character before the 1-based position is one of + - * / | , ( or a blank.
bool IsPrecededByDelimiter(qsizetype position, const QString& text);
// The text calls one of the names (exact case, any occurrence of a name as a whole
// word followed by "(").
bool ContainsAggregate(const QString& text, const QStringList& names);
// The trimmed text is not empty and holds one of + - * / | , (.
bool IsExpression(const QString& text);
// The text converts to a 32-bit integer.
bool IsInteger(const QString& text);
// 1-based position of sub in text, 0 when absent; upper-cased copies unless
// caseSensitive.
qsizetype TextPos(const QString& sub, const QString& text, bool caseSensitive);
void UpperCaseList(QStringList* list);

// The form of a query text inside an INI value: quoted, control characters (and a
// code character right after a quote) as code + decimal number outside the quoted parts.
QString EncodeStoredText(const QString& text, QChar quote, QChar code);
QString DecodeStoredText(const QString& text, QChar quote, QChar code);

} // namespace harlock
