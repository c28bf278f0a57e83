#pragma once

// The tokens of a SQL text as the formatter must keep them: words upper-cased, line
// breaks inside tokens as LF, a comment's own blanks and line break dropped.

#include "sqlparse/dialects/SimpleSqlParser.h"
#include "sqlparse/dialects/Tokenizers.h"

#include <QStringList>

#include <memory>

namespace harlock::test {

// serverType picks the dialect's tokenizer; 0 the plain InterBase/Firebird one.
inline QStringList FormatTokens(const QString& text, int serverType = 0)
{
    std::unique_ptr<TSimpleSqlParser> parser = serverType ? CreateSimpleSqlParser(serverType) : nullptr;
    // A dollar-quoted routine body is formatted too: its inside is read token by token.
    if (parser)
        parser->SetTokenizerOption(0);
    TIBTokenizer plain;
    TTokenizer& tokenizer = parser ? *parser->Tokenizer() : plain;
    tokenizer.SetText(text);
    QStringList out;
    for (qsizetype guard = 0; !(tokenizer.Current().Kind() & tkEOF) && guard <= text.size(); ++guard) {
        const TToken& t = tokenizer.Current();
        QString s = t.Text();
        s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        if (t.Kind() & tkComment)
            s = s.trimmed();
        else if (!(t.Kind() & tkQuoted))
            s = s.toUpper();
        if (!s.isEmpty())
            out << s;
        tokenizer.NextToken();
    }
    return out;
}

} // namespace harlock::test
