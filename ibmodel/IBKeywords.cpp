/*
 * Classifies a word as a keyword or an identifier for the object model. The lexer's lists decide
 * whether it is a keyword in the dialect; the table here only gives codes to those the model tells
 * apart.
 */
#include "ibmodel/IBKeywords.h"

#include "sqlparse/script/IbLexer.h"

#include <QHash>

namespace harlock {

namespace {

int FixedCode(const QString& w)
{
    // Built once, at the first call. 0 means that the keyword has no code of its own.
    static const QHash<QString, int> codes = {
        {QStringLiteral("AS"), tokAs},
        {QStringLiteral("BEGIN"), tokBegin},
        {QStringLiteral("CHECK"), tokCheck},
        {QStringLiteral("DECLARE"), tokDeclare},
        {QStringLiteral("DEFAULT"), tokDefault},
        {QStringLiteral("END"), tokEnd_},
        {QStringLiteral("FROM"), tokFrom},
        {QStringLiteral("FUNCTION"), tokFunction},
        {QStringLiteral("GEN_ID"), tokGenId},
        {QStringLiteral("NULL"), tokNull},
        {QStringLiteral("VALUE"), tokValue},
        {QStringLiteral("SELECT"), tokSelect},
        {QStringLiteral("USER"), tokUser},
        {QStringLiteral("CURRENT_DATE"), tokCurrentDate},
        {QStringLiteral("CURRENT_TIME"), tokCurrentTime},
        {QStringLiteral("CURRENT_TIMESTAMP"), tokCurrentTimestamp},
        {QStringLiteral("CURRENT_USER"), tokCurrentUser},
        {QStringLiteral("CURRENT_ROLE"), tokCurrentRole},
        {QStringLiteral("CURRENT_CONNECTION"), tokCurrentConnection},
        {QStringLiteral("CURRENT_TRANSACTION"), tokCurrentTransaction},
        {QStringLiteral("CASE"), tokCase},
        {QStringLiteral("COMMENT"), tokComment},
    };
    return codes.value(w, 0);
}

} // namespace

int FindIBKeyword(QStringView word, int dialect, bool firebird)
{
    QString w = word.toString();
    // The outer quotes go and doubled ones become single: "A""B" in quotes is looked up as A"B.
    if (w.startsWith(QLatin1Char('"'))) {
        w = w.mid(1);
        if (w.endsWith(QLatin1Char('"')))
            w.chop(1);
        w.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    if (w.isEmpty())
        return tokIdentifier;
    // The table's keys are upper case, so the word must be too before either lookup.
    w = w.toUpper();
    // The keyword lists of the lexer: the words of all dialects, and for dialect 3
    // and higher the dialect-3 words.
    if (TIbLexer::KeywordCode(w, dialect >= 3 ? 3 : dialect) == 0)
        return tokIdentifier;
    const int code = FixedCode(w);
    // COMMENT is an ordinary name on InterBase even if the lexer's list has it.
    if (code == tokComment && !firebird)
        return tokIdentifier;
    return code ? code : int(tokOtherKeyword);
}

} // namespace harlock
