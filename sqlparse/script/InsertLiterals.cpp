/*
 * Parses a single-row INSERT whose values are all plain literals and refuses every other text, so
 * a false result means only that the statement is not of this simple form. ParseLiteralInsert
 * drives one TScanner from left to right; its methods share the position FAt and skip blanks and
 * comments before they look at a character. Keyword alone puts the position back after a mismatch,
 * while a failed Name or Literal may leave it mid-token, which is harmless because the parse then
 * ends. The parsed result can give a key built from its table and columns.
 */
#include "sqlparse/script/InsertLiterals.h"
#include "foundation/util/StringHelpers.h"

namespace harlock {

namespace {

class TScanner {
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the scanner. The
    // extended flag admits exponents and :name parameters in Literal.
    TScanner(const QString& text, bool extended) : FText(text), FExtended(extended) {}

    // The blanks of the server's lexer: it refuses other spaces as unknown tokens.
    void SkipBlanks()
    {
        const qsizetype n = FText.size();
        while (FAt < n) {
            const QChar c = FText.at(FAt);
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
                ++FAt;
            } else if (c == u'-' && FAt + 1 < n && FText.at(FAt + 1) == u'-') {
                // Stops at the line feed, which the next pass of the loop takes as a blank; a
                // comment on the last line simply runs to the end of the text.
                while (FAt < n && FText.at(FAt) != u'\n')
                    ++FAt;
            } else if (c == u'/' && FAt + 1 < n && FText.at(FAt + 1) == u'*') {
                const qsizetype end = FText.indexOf(QLatin1String("*/"), FAt + 2);
                if (end < 0)
                    FUnclosed = true;
                FAt = end < 0 ? n : end + 2;
            } else {
                break;
            }
        }
    }

    bool AtEnd()
    {
        SkipBlanks();
        // An unclosed comment also moves FAt to the end of the text, so the position alone would
        // look like a finished statement; the flag makes it fail.
        return FAt >= FText.size() && !FUnclosed;
    }

    bool Char(char16_t c)
    {
        SkipBlanks();
        if (FAt < FText.size() && FText.at(FAt) == c) {
            ++FAt;
            return true;
        }
        return false;
    }

    // A plain word, upper-cased.
    bool Word(QString& word)
    {
        SkipBlanks();
        const qsizetype start = FAt;
        const qsizetype n = FText.size();
        if (FAt >= n || !IsStart(FText.at(FAt)))
            return false;
        ++FAt;
        while (FAt < n && IsPart(FText.at(FAt)))
            ++FAt;
        word = FText.mid(start, FAt - start).toUpper();
        return true;
    }

    // The keyword must be given in upper case, because Word upper-cases what it reads before the
    // comparison.
    bool Keyword(const char* keyword)
    {
        const qsizetype saved = FAt;
        QString word;
        if (Word(word) && word == QLatin1String(keyword))
            return true;
        FAt = saved;
        return false;
    }

    // A plain (upper-cased) or double-quoted name.
    bool Name(QString& name)
    {
        SkipBlanks();
        if (FAt < FText.size() && FText.at(FAt) == u'"') {
            ++FAt;
            name.clear();
            while (FAt < FText.size()) {
                const QChar c = FText.at(FAt++);
                if (c == u'"') {
                    // A doubled quote stands for one quote inside the name: "a""b" gives a"b.
                    // Quoted names keep their case and skip the reserved-word test; an empty or
                    // unclosed one fails.
                    if (FAt < FText.size() && FText.at(FAt) == u'"') {
                        name += c;
                        ++FAt;
                        continue;
                    }
                    return !name.isEmpty();
                }
                name += c;
            }
            return false;
        }
        return Word(name) && !IsReserved(name);
    }

    bool Literal(TInsertLiteral& literal)
    {
        SkipBlanks();
        const qsizetype n = FText.size();
        if (FAt >= n)
            return false;
        const QChar c = FText.at(FAt);
        if (c == u'\'') {
            ++FAt;
            QString text;
            while (FAt < n) {
                const QChar d = FText.at(FAt++);
                if (d == u'\'') {
                    if (FAt < n && FText.at(FAt) == u'\'') {
                        text += d;
                        ++FAt;
                        continue;
                    }
                    literal.Kind = TInsertLiteral::lkString;
                    literal.Text = text;
                    return true;
                }
                text += d;
            }
            return false;
        }
        if (c == u'-' || c == u'+' || c == u'.' || c.isDigit()) {
            const qsizetype start = FAt;
            // The sign must touch the number: "- 5" ends with no digits counted and is refused.
            if (c == u'-' || c == u'+')
                ++FAt;
            int digits = 0;
            bool point = false;
            while (FAt < n) {
                const QChar d = FText.at(FAt);
                if (d >= u'0' && d <= u'9') {
                    ++digits;
                } else if (d == u'.' && !point) {
                    point = true;
                } else {
                    break;
                }
                ++FAt;
            }
            // Digits on both sides of the point count, leading zeros too. Eighteen digits always
            // fit a signed 64-bit integer, nineteen may not. The test also refuses a lone sign or
            // point, and non-ASCII digits that isDigit let in.
            if (digits == 0 || digits > 18)
                return false;
            bool exponent = false;
            if (FExtended && FAt < n && (FText.at(FAt) == u'e' || FText.at(FAt) == u'E')) {
                ++FAt;
                if (FAt < n && (FText.at(FAt) == u'+' || FText.at(FAt) == u'-'))
                    ++FAt;
                const qsizetype digitsAt = FAt;
                while (FAt < n && FText.at(FAt) >= u'0' && FText.at(FAt) <= u'9')
                    ++FAt;
                if (FAt == digitsAt)
                    return false;
                exponent = true;
            }
            // An exponent, or a name glued to the number, is no plain literal.
            if (FAt < n && (IsPart(FText.at(FAt)) || FText.at(FAt) == u'.'))
                return false;
            literal.Kind = exponent ? TInsertLiteral::lkApproximate
                           : point  ? TInsertLiteral::lkDecimal
                                    : TInsertLiteral::lkNumber;
            // The text keeps its sign and spelling, so +1.50 stays "+1.50" and 5. counts as a
            // decimal.
            literal.Text = FText.mid(start, FAt - start);
            return true;
        }
        if (c == u':' && FExtended) {
            // The colon is left out of the stored name, and no blank may follow it: :id gives ID.
            const qsizetype start = ++FAt;
            while (FAt < n && IsPart(FText.at(FAt)))
                ++FAt;
            if (FAt == start)
                return false;
            literal.Kind = TInsertLiteral::lkParameter;
            literal.Text = FText.mid(start, FAt - start).toUpper();
            return true;
        }
        QString word;
        if (!Word(word))
            return false;
        if (word == QLatin1String("NULL")) {
            literal.Kind = TInsertLiteral::lkNull;
            literal.Text.clear();
            return true;
        }
        if (word == QLatin1String("TRUE") || word == QLatin1String("FALSE")) {
            literal.Kind = TInsertLiteral::lkBoolean;
            literal.Text = word;
            return true;
        }
        return false;
    }

private:
    static bool IsStart(QChar c)
    {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    static bool IsPart(QChar c)
    {
        return IsStart(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
    }
    static bool IsReserved(const QString& word)
    {
        return word == QLatin1String("VALUES") || word == QLatin1String("DEFAULT") ||
               word == QLatin1String("SELECT") || word == QLatin1String("RETURNING");
    }

    const QString& FText;
    bool FExtended = false;
    bool FUnclosed = false;
    qsizetype FAt = 0;
};

} // namespace

// Table T with columns A and B gives T, A and B joined by character 1. Values never enter the key.
QString TLiteralInsert::ShapeKey() const
{
    QString key = Table;
    key += QChar(1);
    key += Columns.join(QChar(1));
    // Without a column list the number of values takes its place, so rows of two and three values
    // for one table get different keys.
    if (Columns.isEmpty())
        key += QString::number(Values.size());
    return key;
}

// On false, insert may hold a partly filled result and must not be used.
bool ParseLiteralInsert(const QString& text, TLiteralInsert& insert, bool extended)
{
    TScanner scan(text, extended);
    insert.Columns.clear();
    insert.Values.clear();
    if (!scan.Keyword("INSERT") || !scan.Keyword("INTO") || !scan.Name(insert.Table))
        return false;
    if (scan.Char(u'(')) {
        do {
            QString column;
            if (!scan.Name(column))
                return false;
            insert.Columns << column;
        } while (scan.Char(u','));
        if (!scan.Char(u')'))
            return false;
    }
    if (!scan.Keyword("VALUES") || !scan.Char(u'('))
        return false;
    // The loop reads a literal first, so empty parentheses are refused, as are expressions and
    // function calls.
    do {
        TInsertLiteral literal;
        if (!scan.Literal(literal))
            return false;
        insert.Values.push_back(std::move(literal));
    } while (scan.Char(u','));
    if (!scan.Char(u')'))
        return false;
    // Without a column list there is nothing to compare the count with, so any number of values
    // passes.
    if (!insert.Columns.isEmpty() && qsizetype(insert.Values.size()) != insert.Columns.size())
        return false;
    // Only blanks and closed comments may follow; a semicolon, a second row or a RETURNING clause
    // makes the parse fail.
    return scan.AtEnd();
}

QString QuotedIdentifier(const QString& name)
{
    return QuotedText(name, QLatin1Char('"'));
}

} // namespace harlock
