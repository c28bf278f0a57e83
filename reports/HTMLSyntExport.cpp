/*
 * Turns SQL text into a complete HTML page with its style rules and coloured spans. An analyser of
 * its own is first set up from the server type, dialect and words of another one; the export then
 * cuts the text into tokens with it and writes tokens and the gaps between them in order. Without
 * an analyser the page holds the same text uncoloured.
 */
#include "reports/HTMLSyntExport.h"

#include "reports/HTMLText.h"
#include "sqleditor/control/SQLUniSyn.h"

#include <QStringList>

namespace harlock {

namespace {

QString StyleClass(int style)
{
    // Style rules and spans both get their class name here, style 3 giving s3, so they have to
    // keep sharing it.
    return QStringLiteral("s%1").arg(style);
}

QStringList SortedWords(const QSet<QString>& words)
{
    QStringList list(words.begin(), words.end());
    // A QSet has no fixed order; sorting makes the lists the same from run to run.
    list.sort();
    return list;
}

} // namespace

std::unique_ptr<TSQLUniSyn> CreateExportAnalyzer(TSQLUniSyn* source)
{
    auto analyzer = std::make_unique<TSQLUniSyn>();
    analyzer->SetServerType(source ? source->ServerType() : TServerTypes::sqlFirebird21);
    analyzer->SetSQLDialect(source ? source->SQLDialect() : 3);
    // Without a source the new analyser keeps its own word lists.
    if (source) {
        const TSQLWordLists words = source->WordLists();
        analyzer->SetKeywords(SortedWords(words.Keywords));
        analyzer->SetDataTypes(SortedWords(words.DataTypes));
        analyzer->SetFunctions(SortedWords(words.Functions));
    }
    analyzer->Loaded();
    return analyzer;
}

QString THTMLSyntExport::Export(const QString& text) const
{
    QString out = QStringLiteral("<HTML>\r\n<HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n");
    out += QLatin1String(".s0 { font: 10pt \"Courier New\"; color: #000000; }\r\n");
    for (const TSQLStyleLook& look : DefaultSQLStyleLooks())
        out += QStringLiteral(".%1 { font: 10pt \"Courier New\"; color: %2;%3 }\r\n")
                   .arg(StyleClass(look.Style), look.Color.name(),
                        look.Bold ? QStringLiteral(" font-weight: bold;") : QString());
    out += QLatin1String("</STYLE>\r\n</HEAD>\r\n<body class=\"s0\">\r\n");

    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Token positions are compared with and cut from these UTF-8 bytes, not the QString, whose
    // indexes differ after the first non-ASCII character.
    const QByteArray bytes = normalized.toUtf8();
    std::vector<TSQLSyntToken> tokens;
    if (FAnalyzer) {
        TSQLClientSyntAnalyzer client(FAnalyzer);
        client.Tokenize(bytes);
        if (!client.Tokens().empty())
            client.ApplyBlockRules(bytes, 0, int32_t(client.Tokens().size()) - 1);
        tokens = client.Tokens();
    }
    // Markup of a piece of the text: escaped, line breaks as "<br>" and CR LF, blanks kept.
    auto plain = [](const QByteArray& piece) {
        // Escaping comes first, or it would destroy the entities and tags the replacements below
        // insert.
        QString s = EscapeHTML(QString::fromUtf8(piece));
        s.replace(QLatin1String("  "), QLatin1String("&nbsp; "));
        s.replace(QLatin1Char('\t'), QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
        return s.replace(QLatin1Char('\n'), QLatin1String("<br>\r\n"));
    };
    int64_t pos = 0;
    for (const TSQLSyntToken& token : tokens) {
        // Here pos is the first byte not yet written. An empty, overlapping or overlong token is
        // skipped without moving it, so its unwritten bytes follow with the next gap or the tail.
        // With pos 6, a token from 8 to 12 writes bytes 6 and 7 plain, then itself, and sets pos
        // to 12; a token starting at 10 is then skipped.
        if (token.StartPos < pos || token.EndPos <= token.StartPos || token.EndPos > bytes.size())
            continue;
        out += plain(bytes.mid(pos, token.StartPos - pos));
        const QString piece = plain(bytes.mid(token.StartPos, token.EndPos - token.StartPos));
        if (token.Style > ssDefault)
            out += QStringLiteral("<span class=\"%1\">%2</span>").arg(StyleClass(token.Style), piece);
        else
            out += piece;
        pos = token.EndPos;
    }
    out += plain(bytes.mid(pos));
    out += QLatin1String("\r\n</body>\r\n</HTML>\r\n");
    return out;
}

} // namespace harlock
