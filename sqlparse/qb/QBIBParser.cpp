/*
 * Fits the generic scanner and parser to InterBase and Firebird by overriding their hooks. The
 * scanner's dialect decides whether double quotes enclose a string or a name, and quoting and case
 * folding follow from that. The parser hands the base class whatever is standard and reads FIRST,
 * SKIP, PLAN and ROWS itself into IBOptions and FBOptions. GetSQL writes those options back in the
 * places where the parsing hooks accept them, so the reading and writing halves have to change
 * together. SQLServer gates both halves: Firebird drops ROWS, InterBase drops FIRST and SKIP, and
 * the neutral setting allows all of them.
 */
#include "sqlparse/qb/QBIBParser.h"

#include "sqlparse/qb/QBClasses.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace harlock {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// NeedsQuotes and the scanner's IsIdentChar share this test, so a name left unquoted on output is
// read back as one token. The dollar sign occurs in system names such as RDB$DATABASE. Letters are
// ASCII only, so an accented letter forces quotes.
bool isPlainNameChar(QChar ch)
{
    return TTolvCharacter::IsLetter(ch) || TTolvCharacter::IsDigit(ch) || ch == u'_' || ch == u'$';
}

} // namespace

// ---------------------------------------------------------------------------
// TQBIBScanner

TQBIBScanner::TQBIBScanner()
{
    // The base constructor filled the lists from the base texts.
    LoadLists();
    Dialect = qibDialect3;
}

bool TQBIBScanner::IsDelimiter(QChar ch) const
{
    // The caret begins the negated comparisons ^=, ^< and ^>.
    return ch == u'^' || TQBSQLScanner::IsDelimiter(ch);
}

QString TQBIBScanner::GetComparisonOperatorsText() const
{
    // The base list is comma-separated, hence the leading comma. These nine spellings are the ones
    // LoadOperators registers as alternatives; a spelling added in one place needs the other too.
    return TQBSQLScanner::GetComparisonOperatorsText() +
           QStringLiteral(",!=,^=,~=,!<,^<,~<,!>,^>,~>");
}

// In dialect 1 both quote characters enclose strings; in dialect 3 the double quote moves to
// IsIdentQuote. The two tests never accept the same character under one dialect.
bool TQBIBScanner::IsQuote(QChar ch) const
{
    return ch == u'\'' || (Dialect == qibDialect1 && ch == u'"');
}

bool TQBIBScanner::IsIdentQuote(QChar ch) const
{
    return Dialect == qibDialect3 && ch == u'"';
}

bool TQBIBScanner::IsIdentChar(QChar ch) const
{
    return isPlainNameChar(ch);
}

QString TQBIBScanner::GetKeywordsText() const
{
    // Entries are upper case because NeedsQuotes looks names up in upper case. Adjacent literals
    // are joined as they stand, so each line but the last must end in a comma: without it AUTODDL
    // and BASED would become the single word AUTODDLBASED. The words tested by ParseSelectOptions
    // and ParseTail are all listed here.
    return QStringLiteral(
        "ACTION,ACTIVE,ADD,ADMIN,AFTER,ALL,ALTER,AND,ANY,AS,ASC,ASCENDING,AT,AUTO,AUTODDL,"
        "BASED,BASENAME,BASE_NAME,BEFORE,BEGIN,BETWEEN,BIGINT,BLOB,BLOBEDIT,BOOLEAN,BREAK,"
        "BUFFER,BY,CACHE,CASCADE,CHAR,CHARACTER,CHARACTER_LENGTH,CHAR_LENGTH,CHECK,"
        "CHECK_POINT_LEN,CHECK_POINT_LENGTH,COLLATE,COLLATION,COLUMN,COMMIT,COMMITED,COMMITS,"
        "COMPILETIME,COMPUTED,CLOSE,CONDITIONAL,CONNECT,CONSTRAINT,CONTAINING,CONTINUE,CREATE,"
        "CSTRING,CURRENT,CURRENT_CONNECTION,CURRENT_DATE,CURRENT_ROLE,CURRENT_TIME,"
        "CURRENT_TIMESTAMP,CURRENT_TRANSACTION,CURRENT_USER,CURSOR,DATABASE,DATE,DAY,DB_KEY,"
        "DEBUG,DEC,DECIMAL,DECLARE,DEFAULT,DELETE,DELETING,DESC,DESCENDING,DESCRIBE,DESCRIPTOR,"
        "DISCONNECT,DISPLAY,DISTINCT,DO,DOMAIN,DOUBLE,DROP,ECHO,EDIT,ELSE,END,ENTRY_POINT,"
        "ESCAPE,EVENT,EXCEPTION,EXECUTE,EXISTS,EXIT,EXTERN,EXTERNAL,FALSE,FETCH,FILE,FILTER,"
        "FIRST,FLOAT,FLUSH,FOR,FOREIGN,FOUND,FREE_IT,FROM,FULL,FUNCTION,GDSCODE,GENERATOR,"
        "GLOBAL,GOTO,GRANT,GROUP,GROUP_COMMIT_WAIT,GROUP_COMMIT_WAIT_TIME,HAVING,HELP,HOUR,IF,"
        "IMMEDIATE,IN,INACTIVE,INDEX,INDICATOR,INIT,INNER,INPUT,INPUT_TYPE,INSERT,INSERTING,"
        "INT,INTEGER,INTO,IS,ISOLATION,ISQL,JOIN,KEY,LC_MESSAGES,LC_TYPE,LEFT,LEAVE,LENGTH,LEV,"
        "LEVEL,LIKE,LINGER,LOCALTIME,LOCALTIMESTAMP,LOCK,LOGFILE,LOG_BUFFER_SIZE,LOG_BUF_SIZE,LONG,"
        "MANUAL,MAXIMUM,"
        "MAXIMUM_SEGMENT,MAX_SEGMENT,MEMORY,MERGE,MESSAGE,MINIMUM,MINUTE,MODULE_NAME,MONTH,"
        "NAMES,NATIONAL,NATURAL,NCHAR,NO,NOAUTO,NOT,NULL,NULLIF,NUMERIC,NUM_LOG_BUFFS,"
        "NUM_LOG_BUFFERS,OCTET_LENGTH,OF,ON,ONLY,OPEN,OPTION,OR,ORDER,OUTER,OUTPUT,OUTPUT_TYPE,"
        "OVERFLOW,PAGE,PAGELENGTH,PAGES,PAGE_SIZE,PARAMETER,PASSWORD,PERCENT,PLAN,PLANONLY,"
        "POSITION,POST_EVENT,PRECISION,PREPARE,PROCEDURE,PROTECTED,PRIMARY,PRIVILEGES,PUBLIC,"
        "QUIT,RAW_PARTITIONS,READ,REAL,RECLAIM,RECORD_VERSION,RECREATE,REFERENCES,RELEASE,"
        "RESERV,RESERVING,RESTRICT,RETAIN,RETURN,RETURNING_VALUES,RETURNS,REVOKE,RIGHT,ROLE,"
        "ROW_COUNT,ROWS,ROLLBACK,RUNTIME,SAVEPOINT,SCHEMA,SECOND,SEGMENT,SELECT,SET,SHADOW,"
        "SHARED,SHELL,SHOW,SINGULAR,SIZE,SKIP,SMALLINT,SNAPSHOT,SOME,SORT,SQL,SQLCODE,SQLERROR,"
        "SQLWARNING,STABILITY,STARTING,STARTS,STATEMENT,STATIC,STATISTICS,SUB_TYPE,SUSPEND,"
        "TABLE,TERMINATOR,THEN,TIES,TIME,TIMESTAMP,TO,TRANSACTION,TRANSLATE,TRANSLATION,"
        "TRIGGER,TRIM,TRUE,TYPE,UNCOMMITTED,UNION,UNIQUE,UNKNOWN,UPDATE,UPDATING,USER,USING,"
        "VALUE,VALUES,VARCHAR,VARIABLE,VARYING,VERSION,VIEW,WAIT,WEEKDAY,WHEN,WHENEVER,WHERE,"
        "WHILE,WITH,WORK,WRITE,YEAR,YEARDAY");
}

QString TQBIBScanner::GetFunctionsText() const
{
    return QStringLiteral(
        "AVG,CAST,COALESCE,COUNT,EXTRACT,GEN_ID,MAX,MIN,SUBSTRING,SUM,UPPER,CURRENT_DATE");
}

void TQBIBScanner::SetBooleanTexts()
{
    FalseText = QStringLiteral("FALSE");
    TrueText = QStringLiteral("TRUE");
}

void TQBIBScanner::UnquoteIdentifier(const QString& text, QString& result) const
{
    // A quoted name keeps its letter case; an unquoted one is the server's upper case.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        TQBSQLScanner::UnquoteIdentifier(text, result);
    else
        result = text.toUpper();
}

void TQBIBScanner::RequoteDottedIdentifier(const QString& text, bool wasQuoted,
                                           QString& result) const
{
    // Without quotes the whole dotted name is folded at once, so emp.name becomes EMP.NAME. Only
    // quoted names need the base class to treat their parts.
    if (!wasQuoted) {
        result = text.toUpper();
        return;
    }
    TQBSQLScanner::RequoteDottedIdentifier(text, wasQuoted, result);
}

bool TQBIBScanner::NeedsQuotes(const QString& text) const
{
    // The length test comes first because front() and back() need a non-empty text, and because a
    // lone quotation mark would otherwise count as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return false;
    const QString upper = text.toUpper();
    // Both lists are needed: COUNT, for one, is a function name but not in the keyword text. The
    // upper-cased copy makes the test independent of the name's case.
    if (IsKeyword(upper) || IsFunctionName(upper))
        return true;
    for (const QChar ch : text)
        if (!isPlainNameChar(ch))
            return true;
    // The server reads an unquoted name in upper case.
    if (Dialect == qibDialect3 && text != upper)
        return true;
    // What gets here is made of plain characters only and, in dialect 3, is all upper case. ORDERS
    // reaches this line, while Orders was already sent to quotes above.
    return TQBSQLScanner::NeedsQuotes(text) && !IsIdentifier(text);
}

void TQBIBScanner::QuoteQualifiedName(const QString& text, QString& result) const
{
    if (Dialect == qibDialect3) {
        TQBSQLScanner::QuoteQualifiedName(text, result);
        return;
    }
    // Dialect 1 has no quoted names, so the text is made into a plain one instead: "Order Items"
    // becomes ORDER_ITEMS.
    result = text.toUpper();
    result.replace(u' ', u'_');
}

void TQBIBScanner::QuoteNamePart(const QString& text, QString& result) const
{
    if (Dialect == qibDialect3)
        TQBSQLScanner::QuoteNamePart(text, result);
    else
        QuoteQualifiedName(text, result);
}

// ---------------------------------------------------------------------------
// Options

QString TQBIBOptions::RowsText(const TQBSelectParser& parser) const
{
    // PERCENT and WITH TIES only qualify a row range, so neither produces any text by itself.
    if (Rows <= 0 && To <= 0 && By <= 0)
        return QString();
    QString text = parser.FormatKeyword(QStringLiteral("ROWS")) + u' ' + QString::number(Rows);
    if (To > 0)
        text += u' ' + parser.FormatKeyword(QStringLiteral("TO")) + u' ' + QString::number(To);
    if (By > 0)
        text += u' ' + parser.FormatKeyword(QStringLiteral("BY")) + u' ' + QString::number(By);
    if (Percent)
        text += u' ' + parser.FormatKeyword(QStringLiteral("PERCENT"));
    if (WithTies)
        text += u' ' + parser.FormatKeyword(QStringLiteral("WITH TIES"));
    return text;
}

QString TQBIBOptions::PlanText(const TQBSelectParser& parser) const
{
    if (PlanTable.trimmed().isEmpty() && PlanMethod.trimmed().isEmpty())
        return QString();
    return parser.FormatKeyword(QStringLiteral("PLAN")) + kCrLf + QStringLiteral("  (") + PlanTable
           + u' ' + PlanMethod + u')' + kCrLf;
}

QString TQBFBOptions::Text(const TQBSelectParser& parser) const
{
    QString text;
    if (First > 0)
        text = parser.FormatKeyword(QStringLiteral("FIRST")) + u' ' + QString::number(First);
    if (Skip > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += parser.FormatKeyword(QStringLiteral("SKIP")) + u' ' + QString::number(Skip);
    }
    // The trailing blank lets GetSQL append DISTINCT or the table text directly. First 10 and Skip
    // 20 give "FIRST 10 SKIP 20 ", and with neither set nothing is added, not even the blank.
    return text.isEmpty() ? text : text + u' ';
}

// ---------------------------------------------------------------------------
// TQBIBSelectParser

TQBIBSelectParser::TQBIBSelectParser(QObject* owner) : TQBSelectParser(owner)
{
    // IBScanner casts without a check, so the scanner held here has to be a TQBIBScanner. The
    // operators and aggregates are loaded in this constructor because a virtual call made while
    // the base class is being constructed does not reach the overrides below.
    delete Scanner;
    Scanner = new TQBIBScanner();
    TQBIBSelectParser::LoadOperators();
    LoadAggregates();
}

QString TQBIBSelectParser::GetAggregatesText() const
{
    return QStringLiteral("SUM,MIN,MAX,AVG,COUNT,LIST,VAR_SAMP,VAR_POP,STDDEV_SAMP,STDDEV_POP");
}

QString TQBIBSelectParser::GetPairAggregatesText() const
{
    // These functions take two arguments, as in CORR(Y, X), and are kept apart from the
    // single-argument list.
    return QStringLiteral("COVAR_SAMP,COVAR_POP,CORR,REGR_AVGX,REGR_AVGY,REGR_COUNT,"
                          "REGR_INTERCEPT,REGR_R2,REGR_SLOPE,REGR_SXX,REGR_SXY,REGR_SYY");
}

void TQBIBSelectParser::LoadOperators()
{
    // The base rows must exist first, since the loop below looks them up by name and adds to them.
    // An operator that is not found is passed over. For example "!<", not less than, becomes
    // another spelling of ">=".
    TQBSelectParser::LoadOperators();
    // The server's other spellings read as the operator they mean.
    const struct {
        const char* name;
        QStringList alternatives;
    } spellings[] = {
        {"<>", {"!=", "^=", "~="}},
        {">=", {"!<", "^<", "~<"}},
        {"<=", {"!>", "^>", "~>"}},
    };
    for (const auto& spelling : spellings)
        if (TQBOperator* op = Operators->FindOperatorByName(QString::fromLatin1(spelling.name)))
            op->Alternatives << spelling.alternatives;
    Operators->AddRow(QStringLiteral("CONTAINING"));
    Operators->AddRow(QStringLiteral("STARTING WITH"));
    Operators->AddRow(QStringLiteral("NOT STARTING WITH"));
}

bool TQBIBSelectParser::GetNamesCaseSensitive() const
{
    // The checked cast makes any other scanner, or none, answer true. Only dialect 1 treats names
    // as case-insensitive.
    const auto* scanner = dynamic_cast<const TQBIBScanner*>(Scanner);
    return !(scanner && scanner->Dialect == qibDialect1);
}

QString TQBIBSelectParser::FormatDateTimeValue(uint8_t dataType, const QVariant& value) const
{
    // A value that arrives as text is not reformatted, only split at its first blank: "03/15/2024
    // 10:30:00" gives "03/15/2024" as the date part and "10:30:00" as the time part. Other values
    // are converted and written with the fixed patterns.
    const bool isText = value.metaType().id() == QMetaType::QString;
    const QString string = value.toString();
    const qsizetype blank = string.indexOf(u' ');
    auto dateText = [&] {
        if (isText)
            return blank < 0 ? string : string.left(blank);
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    };
    auto timeText = [&] {
        if (isText)
            return blank < 0 ? string : string.mid(blank + 1);
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    };
    QString text;
    switch (dataType) {
    case 9:
        text = dateText();
        break;
    case 10:
        text = timeText();
        break;
    case 11:
    case 36:
        text = dateText() + u' ' + timeText();
        break;
    default:
        // Other data types get an empty result without quotes, which differs from a quoted empty
        // literal.
        return QString();
    }
    return Scanner->QuotedString(text);
}

QString TQBIBSelectParser::GetSQL()
{
    const QString rows = SQLServer != qssFireBird ? IBOptions.RowsText(*this) : QString();
    if (StatementKind == qskInsert)
        return TQBSelectParser::GetSQL();
    if (StatementKind == qskUpdate || StatementKind == qskDelete) {
        const QString text = TQBSelectParser::GetSQL();
        // An empty statement stays empty rather than turning into a lone ROWS clause.
        return text.isEmpty() ? text : text + rows;
    }
    const QString tables = Tables->GetText();
    if (tables.isEmpty())
        return QString();
    QString text = FormatKeyword(QStringLiteral("SELECT")) + u' ';
    // FIRST and SKIP go before DISTINCT or ALL, the same place where ParseSelectOptions reads
    // them.
    if (SQLServer != qssInterBase)
        text += FBOptions.Text(*this);
    if (Distinct)
        text += FormatKeyword(QStringLiteral("DISTINCT")) + u' ';
    else if (SelectAll)
        text += FormatKeyword(QStringLiteral("ALL")) + u' ';
    text += tables;
    text += Where->GetClauseText();
    text += GroupBy->GetClauseText();
    text += Having->GetClauseText();
    // PLAN belongs between HAVING and ORDER BY; ParseTail resumes from the HAVING stage after
    // reading it.
    text += IBOptions.PlanText(*this);
    text += OrderBy->GetClauseText();
    return text + rows;
}

// ---------------------------------------------------------------------------
// Reading the dialect's clauses

void TQBIBSelectParser::Clear()
{
    TQBSelectParser::Clear();
    // Without these resets the next statement would inherit the row limits and plan of the
    // previous one. SQLServer and the scanner's dialect are settings, not statement content, and
    // are kept.
    IBOptions.Clear();
    FBOptions.Clear();
}

bool TQBIBSelectParser::ReadNumber(int* value)
{
    bool ok = false;
    // toInt also fails for a fraction such as 1.5 and for a number beyond 32 bits such as
    // 3000000000. On failure the target keeps its value and the token is not consumed.
    const int number = (TokKind() & qtkNumber) ? Tok().toInt(&ok) : 0;
    if (!ok) {
        State = qpsError;
        return false;
    }
    *value = number;
    Next();
    return true;
}

bool TQBIBSelectParser::ReadNumberAfter(const QString& word, int* value)
{
    // A missing word counts as success, which lets callers chain optional parts with || and stop
    // at the first real error.
    if (!IsWord(word))
        return true;
    Next();
    return ReadNumber(value);
}

void TQBIBSelectParser::ParseSelectOptions()
{
    // For "FIRST 10 SKIP 20 NAME" this stores 10 and 20 and leaves NAME for the base class. A word
    // without its number returns early with the error state already set.
    if (StatementKind == qskSelect && SQLServer != qssInterBase &&
        (!ReadNumberAfter(QStringLiteral("FIRST"), &FBOptions.First) ||
         !ReadNumberAfter(QStringLiteral("SKIP"), &FBOptions.Skip)))
        return;
    TQBSelectParser::ParseSelectOptions();
}

void TQBIBSelectParser::ParsePlan()
{
    // PLAN (table method): the one-table form only.
    State = qpsError;
    Next();
    if (!IsChar(u'('))
        return;
    Next();
    if (!(TokKind() & qtkIdentifier))
        return;
    const QString table = Tok();
    Next();
    // The method may be a keyword because NATURAL is one in this scanner. The error state set at
    // the start covers every early return.
    if (!(TokKind() & (qtkIdentifier | qtkKeyword)) || IsChar(u'('))
        return;
    const QString method = Tok();
    Next();
    if (!IsChar(u')'))
        return;
    // Both values are stored only once the closing parenthesis is seen, so a malformed plan leaves
    // the options as they were.
    IBOptions.PlanTable = table;
    IBOptions.PlanMethod = method;
    Next();
    State = qpsTableList;
}

void TQBIBSelectParser::ParseTail()
{
    if (IsWord(QStringLiteral("PLAN")) && StatementKind == qskSelect) {
        // The server takes PLAN after WHERE, GROUP BY and HAVING, where it is written.
        ParsePlan();
        if (State != qpsError)
            ParseNextClause(qpsHaving);
        return;
    }
    if (SQLServer == qssFireBird || !IsWord(QStringLiteral("ROWS"))) {
        State = qpsError;
        return;
    }
    Next();
    // The order is fixed: "ROWS 10 TO 20 BY 2" is read in full, but in "ROWS 10 BY 2 TO 20" the TO
    // is left over and the end test below reports an error.
    if (!ReadNumber(&IBOptions.Rows) || !ReadNumberAfter(QStringLiteral("TO"), &IBOptions.To) ||
        !ReadNumberAfter(QStringLiteral("BY"), &IBOptions.By))
        return;
    if (IsWord(QStringLiteral("PERCENT"))) {
        IBOptions.Percent = true;
        Next();
    }
    if (IsWord(QStringLiteral("WITH"))) {
        Next();
        if (!IsWord(QStringLiteral("TIES"))) {
            State = qpsError;
            return;
        }
        IBOptions.WithTies = true;
        Next();
    }
    // ROWS closes the statement, so any remaining token is an error.
    State = AtEnd() ? qpsFinished : qpsError;
}

} // namespace harlock
