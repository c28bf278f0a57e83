#pragma once

// The tokens of a SQL text as the formatter must keep them: words upper-cased, line
// breaks inside tokens as LF, a comment's own blanks and line break dropped.

#include "sqlparse/dialects/Tokenizers.h"

#include <QStringList>

namespace harlock::test {

inline QStringList FormatTokens(const QString& text)
{
    TIBTokenizer tokenizer;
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
