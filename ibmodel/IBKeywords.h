#pragma once

#include <QString>
#include <QStringView>

namespace harlock {

// Token codes of the InterBase/Firebird lexer that the object model relies on.
enum TIBTokenCode : int {
    tokEnd = 0,
    tokBlank = 32,
    tokOpenBracket = 40,
    tokCloseBracket = 41,
    tokEquals = 61,
    tokString = 39, // a single-quoted string literal
    tokInteger = 454,
    tokIdentifier = 456,
    tokAs = 265,
    tokBegin = 271,
    tokCheck = 278,
    tokDeclare = 297,
    tokDefault = 298,
    tokEnd_ = 307, // the keyword END
    tokFrom = 319,
    tokFunction = 321,
    tokGenId = 325,
    tokNull = 350,
    tokValue = 353,
    tokSelect = 411,
    tokUser = 438,
    tokCurrentDate = 480,
    tokCurrentTime = 481,
    tokCurrentTimestamp = 482,
    tokCurrentUser = 485,
    tokCurrentRole = 486,
    tokCurrentConnection = 493,
    tokCurrentTransaction = 494,
    tokCase = 496,
    tokComment = 526,
    // Keywords without a code of their own above get codes from here on.
    tokOtherKeyword = 1000,
};

// The keyword's token code, or tokIdentifier when the word is no keyword for the
// dialect. A word that starts with a double quote is dequoted first. The words of
// all dialects are searched, and for dialect 3 and higher also the dialect-3 words;
// COMMENT counts only for Firebird.
int FindIBKeyword(QStringView word, int dialect, bool firebird);

} // namespace harlock
