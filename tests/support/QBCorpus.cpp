/*
 * Gathers SQL statements for tests from corpus files, plain scripts and Firebird's employee
 * example, and builds the employee database itself. Files are read by readText, which unpacks
 * ".gz" through gzip; LoadQBCorpus goes line by line, while EmployeeQueries and ScriptStatements
 * rest on SplitQBScript. Each statement leaves with CR LF line ends and a Source that tells where
 * it was found. An unreadable file gives an empty list; BuildEmployeeDatabase instead returns an
 * error text, empty on success.
 */
#include "tests/support/QBCorpus.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace harlock {

namespace {

// Runs a client tool; its output on failure, empty on success.
QString runTool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    // With both channels merged, the one readAll on failure also carries what the tool wrote to
    // its error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return program + QStringLiteral(" did not start: ") + process.errorString();
    process.write(input);
    // Closing the channel gives the tool its end of input; one that reads until then would
    // otherwise run into the five-minute limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
    return {};
}

QString readText(const QString& path)
{
    if (path.endsWith(QLatin1String(".gz"))) {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        // A gzip that cannot start fails this wait too. Callers get a null string, the same as for
        // a file that cannot be opened, and cannot tell it from an empty file.
        if (!gzip.waitForFinished(30000) || gzip.exitCode() != 0)
            return QString();
        return QString::fromUtf8(gzip.readAllStandardOutput());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The character after the word must not be a letter or digit: "select(" passes for SELECT,
// "SELECTED" does not. Spaces inside word must match exactly, so a doubled space between two
// keywords fails.
bool startsWithWord(const QString& text, const QString& word)
{
    return text.startsWith(word, Qt::CaseInsensitive)
           && (text.size() == word.size() || !text[word.size()].isLetterOrNumber());
}

} // namespace

QString QBCrLf(const QString& text)
{
    QString result = text;
    // The order matters: pairs shrink to "\n" first, so the lone "\r" step cannot turn one line
    // end into two. "a\r\nb\rc" ends as "a\r\nb\r\nc".
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(u'\r', u'\n');
    result.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return result;
}

QString EmployeeScriptPath()
{
    return QStringLiteral("/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz");
}

// Quoted text and comments are taken whole before the terminator is looked for, so a ";" inside
// them does not split. One left open runs to the end of the script. A doubled quote needs no case
// of its own: 'it''s' is read as two literals side by side.
QStringList SplitQBScript(const QString& script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const QString text = QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    qsizetype i = 0;
    auto flush = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        // SET TERM is obeyed and not returned. After "SET TERM ^ ;" statements end at "^", so the
        // semicolons of a procedure body stay in it, until "SET TERM ; ^" switches back.
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = setTerm.match(statement);
        if (match.hasMatch()) {
            terminator = match.captured(1);
            return;
        }
        statements << statement;
    };
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype end = text.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end + 1;
            current += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (ch == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? text.size() : end + 2;
            // A comment ahead of a statement is dropped, so that the statement begins with its
            // keyword, as the SET TERM pattern and startsWithWord require. One further in is kept.
            if (!current.trimmed().isEmpty())
                current += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (ch == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            // The line end stays for the main loop, which keeps the next line's text out of the
            // comment.
            const qsizetype stop = end < 0 ? text.size() : end;
            if (!current.trimmed().isEmpty())
                current += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(terminator)) {
            i += terminator.size();
            flush();
            continue;
        }
        current += ch;
        ++i;
    }
    // The last statement counts even without a terminator.
    flush();
    return statements;
}

QList<TQBCorpusStatement> LoadQBCorpus(const QString& path)
{
    QList<TQBCorpusStatement> corpus;
    const QString text = readText(path);
    int dialect = 3;
    bool live = false;
    bool beyond = false;
    QString current;
    int startLine = 0;
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const QString trimmed = line.trimmed();
        // Directives are read between statements only. live, parse-only and dialect hold until
        // changed, while beyond covers just the next statement. A dialect that is no number
        // becomes 0.
        if (current.isEmpty() && trimmed.startsWith(QLatin1String("--@"))) {
            const QString directive = trimmed.mid(3).trimmed();
            if (directive == QLatin1String("live"))
                live = true;
            else if (directive == QLatin1String("parse-only"))
                live = false;
            else if (directive == QLatin1String("beyond"))
                beyond = true;
            else if (directive.startsWith(QLatin1String("dialect")))
                dialect = directive.mid(7).trimmed().toInt();
            continue;
        }
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        if (current.isEmpty())
            startLine = n + 1;
        current += (current.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        // A statement ends only where a line ends in ";", with no regard to quotes or comments; a
        // ";" in mid-line stays in the text. Text after the last such line is not returned.
        if (trimmed.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            TQBCorpusStatement statement;
            statement.Text = QBCrLf(current.trimmed());
            // Gives the file name without its folder and the 1-based line where the statement
            // starts, such as "a.sql:12".
            statement.Source = QStringLiteral("%1:%2").arg(path.section(u'/', -1)).arg(startLine);
            statement.Dialect = dialect;
            statement.Live = live;
            statement.Beyond = beyond;
            corpus << statement;
            current.clear();
            beyond = false;
        }
    }
    return corpus;
}

QList<TQBCorpusStatement> EmployeeQueries(const QString& gzPath)
{
    QList<TQBCorpusStatement> queries;
    const QString script = readText(gzPath);
    if (script.isEmpty())
        return queries;
    // A view is taken only when AS follows its name directly; one with a column list does not
    // match.
    static const QRegularExpression view(QStringLiteral("^CREATE\\s+VIEW\\s+\\S+\\s+AS\\s+(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression parameter(QStringLiteral(":[A-Za-z_][A-Za-z0-9_$]*"));
    static const QRegularExpression into(QStringLiteral("\\s+INTO\\s+:.*$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression doClause(QStringLiteral("\\s+DO\\b.*$"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    int number = 0;
    for (const QString& statement : SplitQBScript(script)) {
        // Counts every statement of the script, used or not, so the number in Source is the place
        // in the script.
        ++number;
        const QRegularExpressionMatch match = view.match(statement);
        if (match.hasMatch()) {
            TQBCorpusStatement query;
            query.Text = QBCrLf(match.captured(1).trimmed());
            query.Source = QStringLiteral("employee view %1").arg(number);
            query.Live = true;
            queries << query;
            continue;
        }
        if (!startsWithWord(statement, QStringLiteral("CREATE PROCEDURE")))
            continue;
        // The statements of the body, each up to its ";" (or the DO of a FOR SELECT).
        const qsizetype begin = statement.indexOf(QRegularExpression(QStringLiteral("\\bBEGIN\\b"),
                                                                      QRegularExpression::CaseInsensitiveOption));
        if (begin < 0)
            continue;
        static const QRegularExpression start(QStringLiteral("\\b(SELECT|UPDATE|DELETE\\s+FROM|INSERT\\s+INTO)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        // Comments out of the way: their words are no statements.
        QString body = statement;
        static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                                QRegularExpression::DotMatchesEverythingOption);
        body.replace(comment, QStringLiteral(" "));
        // The position is looked up again because replacing the comments moved the text. Starting
        // at BEGIN leaves out the header and the declarations.
        qsizetype at = body.indexOf(QRegularExpression(QStringLiteral("\\bBEGIN\\b"),
                                                         QRegularExpression::CaseInsensitiveOption));
        QRegularExpressionMatch found;
        while ((found = start.match(body, at)).hasMatch()) {
            const qsizetype from = found.capturedStart();
            qsizetype end = body.indexOf(u';', from);
            if (end < 0)
                end = body.size();
            QString text = body.mid(from, end - from);
            // "SELECT a FROM t WHERE b = :x INTO :y DO ..." loses the DO part, then the INTO part,
            // and ends as "SELECT a FROM t WHERE b = '0'". Parameters come last, since the INTO
            // pattern needs the colon they would lose.
            text.remove(doClause);
            const bool select = startsWithWord(text, QStringLiteral("SELECT"));
            if (select)
                text.remove(into);
            text.replace(parameter, QStringLiteral("'0'"));
            TQBCorpusStatement query;
            query.Text = QBCrLf(text.trimmed());
            query.Source = QStringLiteral("employee procedure %1").arg(number);
            // Only queries are marked live; UPDATE, DELETE and INSERT are listed with Live false.
            query.Live = select;
            queries << query;
            at = from + 6;
            // The search goes on at the semicolon, so a SELECT nested in the one just taken is not
            // listed again. The same jump passes over whatever a DO clause holds before that
            // semicolon.
            at = std::max(at, end);
        }
    }
    return queries;
}

QList<TQBCorpusStatement> ScriptStatements(const QString& path)
{
    QList<TQBCorpusStatement> statements;
    const QString script = readText(path);
    int number = 0;
    for (const QString& statement : SplitQBScript(script)) {
        ++number;
        // A statement can start with at most one of these words, so it is added once at most.
        // Dialect, Live and Beyond keep the defaults of their type.
        for (const char* word : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
            if (!startsWithWord(statement, QLatin1String(word)))
                continue;
            TQBCorpusStatement entry;
            entry.Text = QBCrLf(statement);
            entry.Source = QStringLiteral("%1 statement %2").arg(path.section(u'/', -1)).arg(number);
            statements << entry;
        }
    }
    return statements;
}

QString BuildEmployeeDatabase(const QString& connection, const QStringList& extra)
{
    QByteArray script = readText(EmployeeScriptPath()).toUtf8();
    const QByteArray create = "create database 'employee.fdb';";
    // The match is exact, case included. An unreadable script is empty and so ends in this error
    // as well.
    const qsizetype at = script.indexOf(create);
    if (at < 0)
        return QStringLiteral("%1 has no \"%2\" line (package firebird3.0-examples)")
            .arg(EmployeeScriptPath(), QString::fromLatin1(create));
    const QByteArray target = "'" + connection.toUtf8() + "'";
    // The database is made on its own first, because gfix needs an existing one to switch to async
    // writes before the script loads its data.
    QString error = runTool(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, "create database " + target + ";\n");
    if (error.isEmpty())
        error = runTool(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), connection}, {});
    if (!error.isEmpty())
        return error;
    // The script now connects to that database where it would have created one.
    script.replace(at, create.size(), "connect " + target + ";");
    for (const QString& statement : extra)
        script += "\n" + statement.toUtf8() + ";";
    script += "\nCOMMIT;\n";
    // With -bail isql stops at the first error and exits with a failure code, which runTool turns
    // into the returned text.
    return runTool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")}, script);
}

} // namespace harlock
