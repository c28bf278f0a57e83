#pragma once

// The tokens of a SQL text as the formatter must keep them: words upper-cased, line
// breaks inside tokens as LF, a comment's own blanks and line break dropped.

#include "sqlparse/dialects/SimpleSqlParser.h"
#include "sqlparse/dialects/Tokenizers.h"
#include "sqlparse/format/SQLFormat.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>

namespace harlock::test {

// serverType picks the dialect's tokenizer; 0 the plain InterBase/Firebird one.
// wholeDollarStrings: a dollar-quoted string is read whole, as the server reads it; its
// inside, which the formatter may lay out as a routine body, is read token by token.
inline QStringList FormatTokens(const QString& text, int serverType = 0, bool wholeDollarStrings = true)
{
    std::unique_ptr<TSimpleSqlParser> parser = serverType ? CreateSimpleSqlParser(serverType) : nullptr;
    if (parser)
        parser->SetTokenizerOption(wholeDollarStrings ? 1 : 0);
    TIBTokenizer plain;
    TTokenizer& tokenizer = parser ? *parser->Tokenizer() : plain;
    const TPgSQLTokenizer* dollars = wholeDollarStrings ? dynamic_cast<TPgSQLTokenizer*>(&tokenizer) : nullptr;
    tokenizer.SetText(text);
    QStringList out;
    for (qsizetype guard = 0; !(tokenizer.Current().Kind() & tkEOF) && guard <= text.size(); ++guard) {
        const TToken& t = tokenizer.Current();
        QString s = t.Text();
        // The tag of the token just read, when it is a dollar-quoted string.
        const QString tag = dollars && t.Kind() == (tkQuoted | tkString) ? dollars->DollarTag() : QString();
        if (!tag.isEmpty() && s.startsWith(tag)) {
            const bool closed = s.size() >= 2 * tag.size() && s.endsWith(tag);
            out << tag;
            out << FormatTokens(s.mid(tag.size(), s.size() - tag.size() * (closed ? 2 : 1)), serverType, false);
            if (closed)
                out << tag;
            tokenizer.NextToken();
            continue;
        }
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

// The server types the formatter knows.
inline constexpr int kFormatServerTypes[] = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 19, 21, 22};

// Formats one input as the fuzz harness reads it: the options from its first byte, the
// server type and the cases from its second, the whole input as UTF-8 text; tweak, when given, changes
// the options further. Returns an empty string when the tokens survive, else where they part.
inline QString FormatChangesTokens(const uint8_t* data, size_t size,
                                   const std::function<void(TSQLFormatOptions&)>& tweak = {})
{
    static std::unique_ptr<TSQLFormat> formats[std::size(kFormatServerTypes)];
    const uint8_t seed = size ? data[0] : 0;
    const size_t pick = size > 1 ? data[1] % std::size(kFormatServerTypes) : 0;
    const int type = kFormatServerTypes[pick];
    if (!formats[pick])
        formats[pick] = CreateSQLFormat(type);
    TSQLFormat& format = *formats[pick];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    format.Options = TSQLFormatOptions{};
    format.Options.ServerType = type;
    format.Options.Option = uint8_t(seed & 0x1F);
    format.Options.InLine = (seed & 0x20) ? 0x3FFF : 0;
    format.Options.OrAnd = TOrAndOption(seed % 3);
    format.Options.RightMargin = (seed & 0x40) ? 20 : 150;
    format.Options.TabWidth = seed >> 6;
    // What the second byte holds beyond the server type picks the cases.
    const unsigned cases = size > 1 ? unsigned(data[1] / std::size(kFormatServerTypes)) : 0;
    format.Options.CaseReservedWord = TCaseWord(cases & 3);
    format.Options.CaseIdentifier = TCaseWord((cases >> 2) & 3);
    if (tweak)
        tweak(format.Options);
    format.SetSQLText(text);
    const QString out = (seed & 0x80) ? format.FormatSelection(seed & 0x0F) : format.FormatText();
    // Only whitespace and case may change, as the dialect's own tokenizer reads the text.
    const QStringList before = FormatTokens(text, type);
    const QStringList after = FormatTokens(out, type);
    if (after == before)
        return {};
    qsizetype i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    return QStringLiteral("server type %1, token %2 was [%3], is [%4]")
        .arg(type)
        .arg(i)
        .arg(before.value(i), after.value(i));
}

} // namespace harlock::test
