#pragma once

#include "ibmodel/IBKeywords.h"

#include <QString>

namespace harlock {

// A small InterBase/Firebird lexer over a source text: white space and comments
// come as blank tokens (comments marked), single-quoted strings, identifiers
// (quoted ones included), integers, keywords by their token code and every other
// character as its own code.
class TIBSourceLexer {
public:
    explicit TIBSourceLexer(int dialect = 3, bool firebird = true)
        : FDialect(dialect), FFirebird(firebird)
    {
    }
    void SetSQLDialect(int dialect) { FDialect = dialect; }
    void SetFirebird(bool firebird) { FFirebird = firebird; }
    void SetSource(const QString& text, qsizetype from = 0);

    // Reads the next token and answers its code (tokEnd at the end of the text).
    int Next();
    int Code() const { return FCode; }
    bool IsComment() const { return FComment; }
    bool IsBlank() const { return FCode == tokBlank; }
    // 0-based, end exclusive.
    qsizetype Start() const { return FStart; }
    qsizetype End() const { return FEnd; }
    QString Text() const { return FText.mid(FStart, FEnd - FStart); }
    const QString& Source() const { return FText; }

private:
    QString FText;
    qsizetype FPos = 0;
    qsizetype FStart = 0;
    qsizetype FEnd = 0;
    int FCode = tokEnd;
    bool FComment = false;
    int FDialect = 3;
    bool FFirebird = true;
};

} // namespace harlock
