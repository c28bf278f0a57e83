/*
 * Runs SQL text through the parser and reports a fault as a message with line and column.
 * Conditions and expressions cannot be analysed alone, so they are first wrapped in a procedure
 * named TMP; the resulting statement tree is then walked for names that the caller's lookup
 * recognises. Other functions work without the parser: two read places out of error messages and
 * map them to the edited text, and one scans tokens for GEN_ID calls. Calls share no state beyond
 * constant regular expressions.
 */
#include "ibmodel/IBPrecompiling.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBKeywords.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceLexer.h"
#include "platform/fib/FibErrors.h"
#include "sqlparse/script/PsqlContext.h"

#include <QRegularExpression>
#include <QSet>

namespace harlock {

namespace {

// ErrorPos counts from 1, and 0 or less means no position, which leaves the quoted part empty. The
// length is clamped because mid() takes a negative one as "to the end". For "select from t" with
// position 8 and length 4 the message ends in " - from.".
QString PrecompilerMessage(const TIbSqlParserCtx& context, const QString& text)
{
    const QString at = context.ErrorPos > 0
                           ? text.mid(context.ErrorPos - 1, qMax(context.ErrorLength, 0))
                           : QString();
    return QStringLiteral("Precompiler Error: %1")
        .arg(context.ErrorText + QStringLiteral(" - ") + at + QStringLiteral("."));
}

// Siblings are followed in the loop; children and handlers are reached by recursion. The shared
// set ends the walk at a statement already visited, so links that meet or form a ring neither
// repeat names nor loop forever. A statement's own names come before those of its children, and
// duplicates between statements are still in the list.
void WalkStatements(const TStatement* s, QSet<const TStatement*>& seen, QStringList& names)
{
    for (; s && !seen.contains(s); s = s->Next) {
        seen.insert(s);
        names += s->ObjectNames;
        WalkStatements(s->FirstChild, seen, names);
        WalkStatements(s->SecondChild, seen, names);
        for (const TWhenDo* h = s->Handlers; h; h = h->Next)
            WalkStatements(h->Statement, seen, names);
    }
}

// The list is written only after a successful analysis. The callers clear it beforehand, so a
// fault leaves them with an empty list and a filled error.
bool PrecompileForReferences(QList<TParsedReference>& names, const QString& text, bool firebird,
                             int dialect, const TObjectKindLookup& lookup, TPrecompilerError& error)
{
    QString objectName;
    std::unique_ptr<TIbSqlParserCtx> context;
    if (!PrecompileStatement(text, error, objectName, context, firebird, dialect))
        return false;
    names = CollectParsedReferences(*context, lookup);
    return true;
}

} // namespace

TPrecompilerError NoPrecompilerError()
{
    return {QString(), -1, -1};
}

bool PrecompileStatement(const QString& text, TPrecompilerError& error, QString& objectName,
                         std::unique_ptr<TIbSqlParserCtx>& context, bool firebird, int dialect)
{
    error = NoPrecompilerError();
    TAnalyzeOptions options;
    options.Firebird = firebird;
    options.Dialect = dialect;
    options.Terminator = QStringLiteral(";");
    context = CreateAndAnalyze(text, -1, options);
    // A text that yields no context counts as success with an empty object name, so a true result
    // does not prove that the context is set.
    if (!context) {
        objectName.clear();
        return true;
    }
    // The name is handed over before the fault test, so the caller gets whatever name was
    // recognised even when the result is false.
    objectName = context->ObjectName;
    if (context->ErrorText.isEmpty())
        return true;
    error.ErrorText = PrecompilerMessage(*context, text);
    // Line from 1, column from 0: every character before the fault advances the column,
    // every LF starts a new line.
    int line = 1, column = 0;
    const int end = qMin(int(text.size()), qMax(context->ErrorPos - 1, 0));
    for (int i = 0; i < end; ++i) {
        if (text[i] == QLatin1Char('\n')) {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    error.Line = line;
    error.Column = column;
    return false;
}

bool PrecompileStatement(const QString& text, TPrecompilerError& error, QString& objectName,
                         std::unique_ptr<TIbSqlParserCtx>& context, const IIBNameRules& database)
{
    // Every server kind other than InterBase is analysed by the Firebird rules.
    return PrecompileStatement(text, error, objectName, context,
                               database.ServerKind() != skInterBase, database.SQLDialect());
}

void FormatPrecompilerError(const TIbSqlParserCtx& context, const QString& text,
                            TPrecompilerError& error)
{
    error.ErrorText = PrecompilerMessage(context, text);
    error.Line = context.ErrorLine;
    error.Column = context.ErrorColumn;
}

bool LocateErrorPosition(const std::exception* error, const QString& message,
                         const QStringList& lines, int& column, int& line, int lineOffset)
{
    column = -1;
    line = -1;
    QString text = message;
    // A given error object replaces the message entirely. A data-access error with an empty SQL
    // message falls through to the general exception text, and a foreign exception to what().
    if (error) {
        const auto* fib = dynamic_cast<const EFIBError*>(error);
        if (fib && !fib->SQLMessage().isEmpty())
            text = fib->SQLMessage();
        else if (const auto* e = dynamic_cast<const Exception*>(error))
            text = e->Message();
        else
            text = QString::fromUtf8(error->what());
    }
    // Without a line number nothing is located, and line and column both stay at -1.
    static const QRegularExpression lineRe(QStringLiteral("(?i)LINE +(\\d+)"));
    const QRegularExpressionMatch lm = lineRe.match(text);
    if (!lm.hasMatch())
        return false;
    line = lineOffset + lm.captured(1).toInt() - 1;
    static const QRegularExpression columnRe(QStringLiteral("(?i)(?:COLUMN|CHAR) +(\\d+)"));
    const QRegularExpressionMatch cm = columnRe.match(text);
    if (cm.hasMatch()) {
        column = cm.captured(1).toInt() + 2;
        return true;
    }
    // Reached when the message names a line but no column number; the digits required above keep
    // the words "Column unknown" from matching. Column 0 then stands for the line as a whole.
    if (text.contains(QLatin1String("Column unknown"))) {
        column = 0;
        return true;
    }
    const qsizetype unknown = text.indexOf(QLatin1String("Table unknown"));
    // "Table unknown" is 13 characters long, so the copy starts right behind it. From a line break
    // followed by "-CUSTOMER" the two loops below cut out CUSTOMER; a dot or blank ends the name.
    if (unknown >= 0) {
        // The name follows the phrase after a line break or blank, perhaps behind "-".
        QString name = text.mid(unknown + 13, 255);
        qsizetype from = 0;
        while (from < name.size() && (name[from].isSpace() || name[from] == QLatin1Char('-')))
            ++from;
        qsizetype to = from;
        while (to < name.size() && name[to] != QLatin1Char('.') && !name[to].isSpace())
            ++to;
        name = name.mid(from, to - from);
        if (name.isEmpty())
            return false;
        for (int i = 0; i < lines.size(); ++i) {
            const qsizetype at = lines[i].toUpper().indexOf(name.toUpper());
            if (at >= 0) {
                line = i + 1;
                column = int(at) + 1;
                return true;
            }
        }
        return false;
    }
    // On this path the line taken from the message stays set although the result is false; the
    // column is still -1.
    return false;
}

bool MoveServerErrorPlace(QString& message, const QString& statement, const QString& text,
                          int& line, int& column)
{
    // Both numbers must be present in this form. The word boundary keeps a word that merely ends
    // in "line" from matching.
    static const QRegularExpression placeRe(QStringLiteral("(?i)\\bline +(\\d+), +column +(\\d+)"));
    const QRegularExpressionMatch m = placeRe.match(message);
    if (!m.hasMatch())
        return false;
    line = m.captured(1).toInt();
    column = m.captured(2).toInt();
    // Both copies get plain LF breaks, so a statement is found even when its line ends differ from
    // those of the text. The caller's strings are not changed.
    QString whole = text, part = statement;
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    part.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype at = part.isEmpty() ? -1 : whole.lastIndexOf(part);
    // At 0 the statement opens the text, and at -1 it was not found; in both cases the numbers
    // stay as the server gave them and the result is still true.
    if (at > 0) {
        const qsizetype lineStart = whole.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
        if (line == 1)
            column += int(at - lineStart);
        line += int(whole.left(at).count(QLatin1Char('\n')));
    }
    // The new message is pieced together from offsets into the old one, so the wording around and
    // between the two numbers is kept.
    message = message.left(m.capturedStart(1)) + QString::number(line) +
              message.mid(m.capturedEnd(1), m.capturedStart(2) - m.capturedEnd(1)) +
              QString::number(column) + message.mid(m.capturedEnd(2));
    return true;
}

bool ExtractViewNameFromDDL(const QString& text, QString& name)
{
    // CREATE must be followed directly by VIEW, so CREATE OR ALTER VIEW does not match. Quotes are
    // left out of the result, and the name is untouched when nothing matches.
    static const QRegularExpression re(
        QStringLiteral("(?i)\\bcreate\\s+view\\s+\"?(?<Name>\\w+)\"?"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    name = m.captured(QStringLiteral("Name"));
    return true;
}

QString CheckConstraintProcedureText(const QString& tableName, const QString& checkSource)
{
    static const QRegularExpression checkRe(QStringLiteral("(?i)\\bCHECK\\b"));
    QString condition = checkSource;
    const QRegularExpressionMatch m = checkRe.match(condition);
    // Everything through the first CHECK is cut, so both a full clause and a bare condition are
    // accepted: "CHECK (A > 0)" ends up as "WHERE ( (A > 0))". Selecting from the table lets the
    // condition name its columns.
    if (m.hasMatch())
        condition = condition.mid(m.capturedEnd());
    return QStringLiteral("CREATE PROCEDURE TMP\r\nAS\r\nBEGIN\r\n  IF (EXISTS(SELECT * FROM %1 "
                          "WHERE (%2))) THEN\r\n    EXIT;\r\nEND")
        .arg(tableName, condition);
}

QString ExpressionProcedureText(const QString& expression, const QString& tableName)
{
    // The expression stands in the select list, where it may use the table's columns and need not
    // be a condition. One arg() call for both values keeps a "%2" inside the expression intact.
    return QStringLiteral("CREATE PROCEDURE TMP\r\nAS\r\nBEGIN\r\n  IF (EXISTS(SELECT (%1) FROM "
                          "%2)) THEN\r\n    EXIT;\r\nEND")
        .arg(expression, tableName);
}

QString DomainCheckProcedureText(const QString& condition)
{
    // Only whole-word VALUE outside quotes: "VALUE" inside a string stays.
    QString c = condition;
    bool inString = false;
    QChar quote;
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QChar ch = c[i];
        // A doubled quote needs no special case: the first one closes the string and the second
        // opens it again at once, so the text after it is still skipped.
        if (inString) {
            if (ch == quote)
                inString = false;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            inString = true;
            quote = ch;
            continue;
        }
        const auto isWordChar = [](QChar x) {
            return x.isLetterOrNumber() || x == QLatin1Char('_') || x == QLatin1Char('$');
        };
        // Only the start of a word is examined. Since "_" and "$" count as word characters,
        // MY_VALUE and VALUE$1 are read whole and left alone.
        if (isWordChar(ch) && (i == 0 || !isWordChar(c[i - 1]))) {
            qsizetype j = i;
            while (j < c.size() && isWordChar(c[j]))
                ++j;
            if (c.mid(i, j - i).compare(QLatin1String("VALUE"), Qt::CaseInsensitive) == 0)
                c.replace(i, 5, QStringLiteral(" VAL "));
            // Five characters were replaced by five, so j still marks the end of the word, and the
            // loop's increment moves on to it.
            i = j - 1;
        }
    }
    return QStringLiteral("CREATE PROCEDURE TMP\r\nAS\r\nDECLARE VARIABLE VAL INTEGER;\r\nBEGIN\r\n"
                          "  IF (%1) THEN\r\n    EXIT;\r\nEND")
        .arg(c);
}

QList<TParsedReference> CollectParsedReferences(const TIbSqlParserCtx& context,
                                                const TObjectKindLookup& lookup)
{
    QStringList names;
    QSet<const TStatement*> seen;
    WalkStatements(context.Body, seen, names);
    QList<TParsedReference> result;
    QSet<QString> listed;
    // A name is marked as listed before the lookup, so an unknown one is not looked up again when
    // it recurs. Kind 0 is kept, negative kinds are dropped, and without a lookup the result is
    // empty.
    for (const QString& name : names) {
        if (listed.contains(name))
            continue;
        listed.insert(name);
        const int kind = lookup ? lookup(name) : -1;
        if (kind >= 0)
            result.append({name, kind});
    }
    return result;
}

bool CheckDomainCheckExpression(QList<TParsedReference>& names, const QString& condition,
                                bool firebird, int dialect, const TObjectKindLookup& lookup,
                                TPrecompilerError& error)
{
    names.clear();
    return PrecompileForReferences(names, DomainCheckProcedureText(condition), firebird, dialect,
                                   lookup, error);
}

bool CheckConstraintExpression(QList<TParsedReference>& names, const QString& tableName,
                               const QString& checkSource, bool firebird, int dialect,
                               const TObjectKindLookup& lookup, TPrecompilerError& error)
{
    names.clear();
    return PrecompileForReferences(names, CheckConstraintProcedureText(tableName, checkSource),
                                   firebird, dialect, lookup, error);
}

bool CheckTableExpression(QList<TParsedReference>& names, const QString& tableName,
                          const QString& expression, bool firebird, int dialect,
                          const TObjectKindLookup& lookup, TPrecompilerError& error)
{
    names.clear();
    return PrecompileForReferences(names, ExpressionProcedureText(expression, tableName), firebird,
                                   dialect, lookup, error);
}

QString FindGenIdGenerator(const QString& text, const TGenIdCallback& callback,
                           const IIBNameRules* database, bool assignmentOnly, void* data,
                           const QString& columnName)
{
    if (!callback || text.isEmpty())
        return {};
    // Without a database the text is read as dialect 3 for Firebird.
    TIBSourceLexer lexer(database ? database->SQLDialect() : 3,
                         !database || database->ServerKind() != skInterBase);
    lexer.SetSource(text);
    auto next = [&lexer] {
        int code;
        do
            code = lexer.Next();
        while (code == tokBlank);
        return code;
    };
    int code = next();
    // Each "continue" below goes back with the token just read still unexamined, so a failed match
    // swallows nothing. In "A = B = GEN_ID(G, 1)" searched for column B, the B that ends the first
    // attempt starts the second.
    while (code != tokEnd) {
        bool matched = false;
        if (assignmentOnly) {
            if (code == tokIdentifier) {
                const QString name = TokenToObjectName(lexer.Text());
                code = next();
                if (code != tokEquals)
                    continue;
                code = next();
                // The comparison is exact, so columnName must have the form that TokenToObjectName
                // returns.
                matched = code == tokGenId && name == columnName;
                if (!matched)
                    continue;
            }
        } else {
            matched = code == tokGenId;
        }
        if (matched) {
            code = next();
            if (code != tokOpenBracket)
                continue;
            code = next();
            if (code == tokEnd)
                break;
            const QString generator = TokenToObjectName(lexer.Text());
            // The lexer still stands on the generator's name, so Start() and End() give the place
            // of the name and not of the whole call. An empty answer lets the search go on behind
            // it.
            const QString answer =
                callback(generator, columnName, lexer.Start(), lexer.End(), data, text);
            if (!answer.isEmpty())
                return answer;
        }
        code = next();
    }
    return {};
}

} // namespace harlock
