#pragma once

#include "sqlparse/script/LexerBase.h"

#include <QHash>

namespace harlock {

using TSpecLexArgs = QStringList;

// Directive kinds of the InterBase/Firebird lexer.
enum : uint8_t {
    dkBlanks = 1,
    dkToken = 2,
    dkSetTerm = 8,
    dkSetSqlDialect = 9,
    dkSetAutoDDL = 10,
    dkSetBlobFile = 11,
    dkDescribe = 12,
    dkReconnect = 13,
    dkInput = 14,
    dkTerminator = 15,
    dkDefine = 16,
    dkUndef = 17,
    dkIfDef = 18,
    dkIfNDef = 19,
    dkIfType = 20,
    dkIfNType = 21,
    dkIfVer = 22,
    dkIfNVer = 23,
    dkIfVerLow = 24,
    dkIfNVerLow = 25,
    dkIfVerHigh = 26,
    dkIfNVerHigh = 27,
    dkIfDial = 28,
    dkIfNDial = 29,
    dkElse = 30,
    dkEndIf = 31,
    dkComment = 32,
};

// Keyword codes the statement parser and tests name.
enum : int32_t {
    kwSet = 412,
    kwComment = 526,
};

class TIbLexValue : public TLexValue {
public:
    uint8_t DirectiveKind = dkToken;
    uint8_t Extra = 0;
    int32_t ArgCount = 0;
    TSpecLexArgs Args;
};

// Tokenizer of InterBase/Firebird SQL text and script client directives.
class TIbLexer : public TLexer {
public:
    TIbLexer();

    void Reset() override;
    void ResetToken(TLexValue* value, bool clear) override;
    TLexValue* CreateLexValue() const override;
    int32_t ReadLexeme() override;

    void SetSQLDialect(int32_t dialect) { FSQLDialect = dialect; }
    int32_t SQLDialect() const { return FSQLDialect; }
    void SetServerIsFirebird(bool firebird) { FServerIsFirebird = firebird; }
    void SetServerVersion(double version) { FServerVersion = version; }

    uint8_t DirectiveKind() const { return FDirectiveKind; }
    const TSpecLexArgs& DirectiveArgs() const { return FDirectiveArgs; }
    int32_t DirectiveArgCount() const { return int32_t(FDirectiveArgs.size()); }

    // The code of a keyword of the dialect, or 0.
    static int32_t KeywordCode(const QString& upperWord, int32_t dialect);
    static bool IsKeywordCode(int32_t code);

private:
    int32_t ReadToken();
    int32_t ReadWord();
    int32_t ReadQuoteLiteral();
    bool TryDirective(const QString& upperWord);
    bool TrySetDirective();
    bool TryDescribe();
    int32_t ReadDirectiveToken(QString* text);
    bool TryConditional();
    void SkipConditional(bool atElse);

    TSpecLexArgs FDirectiveArgs;
    uint8_t FDirectiveKind = dkToken;
    int32_t FSQLDialect = 3;
    bool FServerIsFirebird = true;
    double FServerVersion = 0;
};

// Attribute record of a key word in the editor lists: byte 2 marks data-type
// words, byte 3 plain key words.
struct TKeywordAttributes {
    uint8_t Bytes[5] = {};
};

// The closing character of a q'…' literal that opens with open.
char16_t QuoteLiteralClosing(char16_t open);
// Whether a string token is a q'…' literal.
bool IsQuoteLiteral(const QString& text);
// A string or quoted token without its quotes, a doubled quote inside as one; other text
// as it stands.
QString UnquotedToken(const QString& text);

// Fills empty key-word and function lists from the keyword tables and sorts them.
void LoadIBKeywords(QStringList& keyWords, QStringList& functions,
                    QHash<QString, TKeywordAttributes>* attributes);

} // namespace harlock
