/*
 * Takes SQL source texts apart and puts them together again: statements, module declarations and
 * bodies, check conditions, default values, comments and description literals. Where quoting or
 * nesting matters, helpers run TIBSourceLexer and cut the original string by token offsets, so the
 * kept parts retain their spelling; simpler jobs scan characters or use a pattern. The lexer
 * settings come from the IIBNameRules passed in; a null one means either dialect 3 with Firebird
 * or an early return. Results are returned or written back through a reference argument, and no
 * state is kept between calls.
 */
#include "ibmodel/IBSourceUtils.h"

#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceLexer.h"

#include <QRegularExpression>

#include <vector>

namespace harlock {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Holds offsets, not text, so a list of these fits only the string it was lexed from; after an
// edit the string must be lexed again.
struct TTok {
    int Code;
    qsizetype Start;
    qsizetype End;
    bool Comment;
};

TIBSourceLexer LexerFor(const IIBNameRules* database)
{
    if (!database)
        return TIBSourceLexer(3, true);
    // Every server kind other than skInterBase is lexed as Firebird.
    return TIBSourceLexer(database->SQLDialect(), database->ServerKind() != skInterBase);
}

// Blank tokens are kept, because NestingStep looks two tokens back and expects one blank between
// the keywords. The closing tokEnd is not stored.
std::vector<TTok> Tokens(TIBSourceLexer& lexer, const QString& text)
{
    std::vector<TTok> result;
    lexer.SetSource(text);
    while (lexer.Next() != tokEnd)
        result.push_back({lexer.Code(), lexer.Start(), lexer.End(), lexer.IsComment()});
    return result;
}

// The nesting rule of module sources; answers the change at token i.
int NestingStep(const std::vector<TTok>& t, size_t i, int nesting)
{
    // DECLARE FUNCTION F ... AS BEGIN ... END gives +1 at FUNCTION, 0 at the BEGIN after AS and -1
    // at END, so the level returns to 0. Counting that BEGIN as well would leave it at 1.
    const int code = t[i].Code;
    if (code == tokFunction && i >= 2 && t[i - 2].Code == tokDeclare && t[i - 1].Code == tokBlank)
        return 1;
    if (code == tokBegin && !(i >= 2 && t[i - 2].Code == tokAs))
        return 1;
    // A CASE has an END of its own, which would otherwise close the block around it.
    if (code == tokCase)
        return 1;
    // tokEnd_ is the keyword END, while tokEnd marks the end of the text. The check on nesting
    // keeps the level from going below 0.
    if (code == tokEnd_ && nesting > 0)
        return -1;
    return 0;
}

// Narrower than the lexer's own test: form feed and vertical tab are not trimmed here.
bool IsBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

QString TrimBlanksLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlankChar(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimBlanksRight(const QString& s, bool semicolons = false)
{
    qsizetype n = s.size();
    while (n > 0 && (IsBlankChar(s[n - 1]) || (semicolons && s[n - 1] == QLatin1Char(';'))))
        --n;
    return s.left(n);
}

} // namespace

QString TrimStatementText(const QString& text, bool cutTrailingComments)
{
    QString s = TrimBlanksLeft(text);
    if (!cutTrailingComments)
        return TrimBlanksRight(s);
    // Without a comment opener the text has no comments to keep apart.
    if (!s.contains(QStringLiteral("--")) && !s.contains(QStringLiteral("/*")))
        return TrimBlanksRight(s, true);
    TIBSourceLexer lexer;
    lexer.SetSource(s);
    qsizetype lastEnd = 0;
    // Comments count as blank, so lastEnd stops after the last real token and whatever follows is
    // only white space and comments.
    while (lexer.Next() != tokEnd)
        if (!lexer.IsBlank())
            lastEnd = lexer.End();
    // Semicolons are cut from the statement part alone: "SELECT 1; -- note" becomes "SELECT 1 --
    // note".
    const QString statement = TrimBlanksRight(s.left(lastEnd), true);
    const QString comments = TrimBlanksRight(s.mid(lastEnd));
    return statement + comments;
}

// Works on the first upper-case FROM and the last comma before it. The text is replaced by its
// trimmed form even when no column is removed.
void RemoveDbKeyColumn(QString& text, bool cutTrailingComments)
{
    QString s = TrimStatementText(text, cutTrailingComments);
    const qsizetype from = s.indexOf(QStringLiteral("FROM"));
    // FROM at 0 has nothing before it, and from - 1 would then be -1, which lastIndexOf takes as
    // the last character.
    if (from > 0) {
        const qsizetype comma = s.lastIndexOf(QLatin1Char(','), from - 1);
        // 1-based position of the comma after 5
        if (comma >= 5) {
            const QString part = s.mid(comma, from - comma);
            // The character just before FROM is left as the separator. In "SELECT A, RDB$DB_KEY
            // FROM T" the comma is at 8 and FROM at 21, so 12 characters go and "SELECT A FROM T"
            // remains.
            if (part.toUpper().contains(QStringLiteral("DB_KEY")))
                s.remove(comma, from - 1 - comma);
        }
    }
    text = s;
}

void RemoveDbKeyColumnFromLines(QStringList& lines, bool cutTrailingComments)
{
    QString text = lines.join(CRLF);
    RemoveDbKeyColumn(text, cutTrailingComments);
    lines = text.split(CRLF);
}

// Answers the declarations, beginning with AS, and leaves the body in source: "AS DECLARE X INT;
// BEGIN END" gives "AS DECLARE X INT;" and "BEGIN END". When no main BEGIN is found the answer is
// empty and source stays as it was.
QString SplitSourceAtAs(QString& source, const IIBNameRules* database)
{
    if (!database || source.isEmpty())
        return {};
    TIBSourceLexer lexer = LexerFor(database);
    // Lexed up to the main BEGIN only: the body after it can be long.
    std::vector<TTok> t;
    int nesting = 0;
    qsizetype mainBegin = -1;
    lexer.SetSource(source);
    while (lexer.Next() != tokEnd) {
        t.push_back({lexer.Code(), lexer.Start(), lexer.End(), lexer.IsComment()});
        const size_t i = t.size() - 1;
        // Tested before the step is added: a BEGIN inside a declared function meets level 1 and is
        // passed over, and the first one at level 0 starts the body.
        if (t[i].Code == tokBegin && nesting == 0) {
            mainBegin = t[i].Start;
            break;
        }
        nesting += NestingStep(t, i, nesting);
    }
    if (mainBegin < 0)
        return {};
    QString decl = source.left(mainBegin);
    // Passing false keeps the semicolon that ends the last declaration. The call can shorten decl,
    // so the tokens gathered above no longer fit it and it is lexed anew.
    RemoveDbKeyColumn(decl, false);
    QString body = source.mid(mainBegin);

    // Sub-function and sub-procedure blocks of the declarations stay with the body.
    t = Tokens(lexer, decl);
    nesting = 0;
    qsizetype declareStart = -1, blockStart = -1;
    std::vector<std::pair<qsizetype, qsizetype>> blocks;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].Code == tokDeclare)
            declareStart = t[i].Start;
        const int step = NestingStep(t, i, nesting);
        // The block begins at the latest DECLARE seen when the level leaves 0. blockStart holds
        // that place, since a DECLARE inside the block moves declareStart on.
        if (step > 0 && nesting == 0)
            blockStart = declareStart;
        nesting += step;
        if (step < 0 && nesting == 0) {
            if (blockStart >= 0)
                blocks.push_back({blockStart, t[i].End});
            blockStart = -1;
        }
    }
    // Going from last to first keeps the offsets of the earlier blocks valid while decl shrinks,
    // and putting each block in front of body restores their order.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        body = decl.mid(it->first, it->second - it->first) + CRLF + body;
        decl.remove(it->first, it->second - it->first);
    }
    source = body;

    if (decl.trimmed().isEmpty())
        return QStringLiteral("AS");
    // The declarations start with their AS when the source holds it; an AS
    // further on belongs to a declaration (a cursor's column alias).
    for (const TTok& token : Tokens(lexer, decl)) {
        if (token.Code == tokBlank || token.Comment)
            continue;
        if (token.Code == tokAs)
            return decl.mid(token.Start);
        break;
    }
    return QStringLiteral("AS") + CRLF + decl;
}

// Appends to list without clearing it. Runs of separators give no empty words.
void SplitWords(const QString& text, QStringList& list)
{
    QString word;
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(',') ||
            c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (!word.isEmpty())
                list.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        list.append(word);
}

// Removes the named columns between the first SELECT and the last FROM, ignoring case: "SELECT A,
// B, C FROM T" without b becomes "SELECT A,C FROM T". The lines stay untouched when either keyword
// is missing, nothing stands between them, or the list is a lone asterisk.
void RemoveSelectColumns(QStringList& lines, const QStringList& names, const IIBNameRules* database)
{
    const QString text = lines.join(CRLF);
    TIBSourceLexer lexer = LexerFor(database);
    const std::vector<TTok> all = Tokens(lexer, text);
    std::vector<TTok> t;
    for (const TTok& k : all)
        if (k.Code != tokBlank)
            t.push_back(k);
    qsizetype select = -1, from = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].Code == tokSelect && select < 0)
            select = qsizetype(i);
        if (t[i].Code == tokFrom)
            from = qsizetype(i);
    }
    if (select < 0 || from < 0 || from <= select + 1)
        return;
    const qsizetype start = t[select + 1].Start;
    const qsizetype end = t[from - 1].End;
    const QString list = text.mid(start, end - start);
    if (list == QStringLiteral("*"))
        return;
    QStringList words;
    SplitWords(list, words);
    QStringList kept;
    for (const QString& w : words)
        if (!names.contains(w, Qt::CaseInsensitive))
            kept.append(w);
    QString result = text;
    result.replace(list, kept.join(QLatin1Char(',')), Qt::CaseInsensitive);
    lines = result.split(CRLF);
}

// Peels one enclosing bracket pair per pass, along with a CHECK in front. "CHECK ((a) or (b))"
// gives "(a) or (b)"; the next pass meets "or" after its pair has closed and stops there.
QString UnwrapCheckCondition(const IIBNameRules* database, const QString& source)
{
    if (!database || source.isEmpty())
        return source.trimmed();
    TIBSourceLexer lexer = LexerFor(database);
    qsizetype start = 0, end = source.size();
    for (;;) {
        lexer.SetSource(source, start);
        bool opened = false, closed = false, content = false, failed = false;
        int depth = 0;
        qsizetype newStart = start, newEnd = start;
        while (lexer.Next() != tokEnd && lexer.End() <= end) {
            const int code = lexer.Code();
            if (code == tokCheck || (lexer.IsBlank() && !lexer.IsComment()))
                continue;
            if (code == tokOpenBracket && !opened) {
                opened = true;
                depth = 1;
                continue;
            }
            // Only the bracket that brings depth back from 1 closes the outer pair; deeper ones
            // are content and just move depth.
            if (code == tokCloseBracket && opened && !closed && depth == 1) {
                closed = true;
                depth = 0;
                continue;
            }
            // Anything outside the pair, a comment included, ends the peeling, so it is never
            // dropped from the condition.
            if (!opened || closed) {
                failed = true;
                break;
            }
            if (code == tokOpenBracket)
                ++depth;
            else if (code == tokCloseBracket)
                --depth;
            if (!content)
                newStart = lexer.Start();
            content = true;
            newEnd = lexer.End();
        }
        // An empty pair has no content to narrow to and is kept. The range changes only after a
        // full match, so a failed pass leaves the previous result in place.
        if (failed || !opened || !closed || !content)
            break;
        start = newStart;
        end = newEnd;
    }
    return source.mid(start, end - start).trimmed();
}

bool EndsInLineComment(const QString& source)
{
    enum { Code, Text, Name, Block, Line } state = Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('\''))
                state = Text;
            else if (c == QLatin1Char('"'))
                state = Name;
            else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                ++i;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                state = Line;
                ++i;
            }
            break;
        case Text:
            // A doubled quote needs no case of its own: the first one leaves the state and the
            // second enters it again at once.
            if (c == QLatin1Char('\''))
                state = Code;
            break;
        case Name:
            if (c == QLatin1Char('"'))
                state = Code;
            break;
        case Block:
            // The opener was skipped as two characters, so its star cannot serve as the start of
            // the closing mark.
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = Code;
                ++i;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                state = Code;
            break;
        }
    }
    return state == Line;
}

// Lets a caller append text that would otherwise become part of a trailing line comment.
QString CloseLineComment(const QString& source)
{
    return EndsInLineComment(source) ? source + QStringLiteral("\r\n") : source;
}

QString WrapCheckSource(const IIBNameRules* database, const QString& source, bool unwrap,
                        bool doubleBrackets)
{
    if (!database)
        return source;
    QString s = unwrap ? UnwrapCheckCondition(database, source) : source;
    if (s.isEmpty())
        return s;
    // The line break before the closing brackets ends a line comment at the end of the condition,
    // which would otherwise swallow them.
    return doubleBrackets ? QStringLiteral("((\r\n") + s + QStringLiteral("\r\n))")
                          : QStringLiteral("(\r\n") + s + QStringLiteral("\r\n)");
}

// Turns a default clause into its bare value: "DEFAULT 'it''s'" gives it's, and "DEFAULT 0;" gives
// 0.
QString CleanDefaultValue(const IIBNameRules* database, const QString& text)
{
    QString s = text.trimmed();
    if (!database || s.isEmpty())
        return s;
    TIBSourceLexer lexer = LexerFor(database);
    lexer.SetSource(s);
    const int first = lexer.Next();
    if (first == tokEquals || first == tokDefault) {
        // Comments after the keyword are blank tokens too and are skipped with the white space.
        // When nothing follows, the value is empty.
        while (lexer.Next() == tokBlank) {
        }
        s = lexer.Code() == tokEnd ? QString() : s.mid(lexer.Start());
    }
    // The size test leaves a bare '' as written, so an empty string default stays distinct from no
    // default at all.
    if (s.size() > 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) {
        QString inner = s.mid(1, s.size() - 2);
        inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        return inner;
    }
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return s;
}

QString StripComments(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("(?s)(?:\\x20|\\t)*(?:--([^\\n]*)|\\/\\*.*?(?:\\*\\/|\\z))"));
    QString s = text;
    s.remove(re);
    return s;
}

// Cuts all comments ahead of the first real token and answers their contents joined by line
// breaks. Without any comment the text is left alone, leading white space included.
QString ExtractLeadingComment(QString& text)
{
    TIBSourceLexer lexer;
    lexer.SetSource(text);
    QStringList contents;
    qsizetype end = 0;
    while (lexer.Next() == tokBlank) {
        if (lexer.IsComment()) {
            const QString c = lexer.Text();
            if (c.startsWith(QLatin1String("--")))
                contents.append(TrimBlanksRight(c.mid(2)));
            else
                contents.append(c.mid(2, c.endsWith(QLatin1String("*/")) && c.size() >= 4
                                             ? c.size() - 4
                                             : c.size() - 2));
        }
        // Moved on for white space as well, so the gap between the last comment and the code is
        // removed too.
        end = lexer.End();
    }
    if (contents.isEmpty())
        return {};
    text.remove(0, end);
    return contents.join(CRLF);
}

QByteArray TrimLineBreaks(const QByteArray& text)
{
    qsizetype a = 0, b = text.size();
    // The cast matters where char is signed: bytes from 128 up, as in UTF-8 text, would compare as
    // negative and be trimmed. Spaces and control characters go along with line breaks.
    while (a < b && uint8_t(text[a]) <= ' ')
        ++a;
    while (b > a && uint8_t(text[b - 1]) <= ' ')
        --b;
    return text.mid(a, b - a);
}

QString EscapeWideScriptLiteral(const QString& text)
{
    if (text.size() > 65536)
        return QStringLiteral("'-- BLOB string is too long --'");
    // The server takes a literal as written: only its quotes are doubled.
    QString r = text;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return r;
}

QString DescriptionValue(const QString& comment, bool asParameter)
{
    // In parameter form the comment is not used here, and the caller has to supply it as VALUE.
    return asParameter ? QStringLiteral(":VALUE")
                       : QLatin1Char('\'') + EscapeWideScriptLiteral(comment) + QLatin1Char('\'');
}

QString UnescapeScriptString(const QString& text)
{
    // Descriptions are stored as they were written: backslashes are text.
    return text;
}

} // namespace harlock
