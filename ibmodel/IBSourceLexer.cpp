/*
 * Cuts a source text into tokens, one per call of Next. SetSource stores the text and resets the
 * position; each Next starts where the last token ended, so the tokens cover the text without gaps
 * and callers can cut it by Start and End. The first character, with the second for comments,
 * decides the kind of token, and words that are not all digits go to FindIBKeyword.
 */
#include "ibmodel/IBSourceLexer.h"

namespace harlock {

namespace {

bool IsBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

void TIBSourceLexer::SetSource(const QString& text, qsizetype from)
{
    FText = text;
    FPos = from;
    FStart = FEnd = from;
    FCode = tokEnd;
    FComment = false;
}

int TIBSourceLexer::Next()
{
    const qsizetype n = FText.size();
    FStart = FPos;
    FComment = false;
    if (FPos >= n) {
        FEnd = FPos;
        return FCode = tokEnd;
    }
    const QChar c = FText[FPos];
    const QChar d = FPos + 1 < n ? FText[FPos + 1] : QChar();
    if (IsBlankChar(c)) {
        while (FPos < n && IsBlankChar(FText[FPos]))
            ++FPos;
        FCode = tokBlank;
    } else if (c == QLatin1Char('-') && d == QLatin1Char('-')) {
        // The newline stays out of the comment and opens the next blank token; a carriage return
        // before it still belongs to the comment.
        while (FPos < n && FText[FPos] != QLatin1Char('\n'))
            ++FPos;
        FComment = true;
        FCode = tokBlank;
    } else if (c == QLatin1Char('/') && d == QLatin1Char('*')) {
        const qsizetype close = FText.indexOf(QStringLiteral("*/"), FPos + 2);
        FPos = close < 0 ? n : close + 2;
        FComment = true;
        FCode = tokBlank;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        ++FPos;
        while (FPos < n) {
            if (FText[FPos] == c) {
                // A doubled quote stays inside the token: 'it''s' is one string of 7 characters.
                if (FPos + 1 < n && FText[FPos + 1] == c) {
                    FPos += 2;
                    continue;
                }
                ++FPos;
                break;
            }
            ++FPos;
        }
        FCode = c == QLatin1Char('\'') ? tokString : tokIdentifier;
    } else if (IsWordChar(c)) {
        bool digits = true;
        while (FPos < n && IsWordChar(FText[FPos])) {
            if (!FText[FPos].isDigit())
                digits = false;
            ++FPos;
        }
        FCode = digits ? tokInteger
                       : FindIBKeyword(QStringView(FText).mid(FStart, FPos - FStart), FDialect,
                                       FFirebird);
    } else {
        ++FPos;
        FCode = c.unicode() < 128 ? int(c.unicode()) : tokOtherKeyword - 1;
    }
    FEnd = FPos;
    return FCode;
}

} // namespace harlock
