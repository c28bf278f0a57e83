/*
 * Checks the text of a PSQL routine or a single statement and builds a tree of its statements with
 * the variables they read and write. CreateAndAnalyze fills a context, Analyze runs TPsqlAnalyzer
 * over it, the tokenizer first splits the whole text, and recursive descent then walks the tokens
 * by index. Compound statements are parsed by their own methods, while conditions, expressions and
 * SQL go through Scan, which rewrites variable references as question marks. Results, ownership of
 * the nodes and the first error live in the context. Syntax errors end the run by an exception
 * caught in Run, and name errors wait until the syntax has held.
 */
#include "sqlparse/script/PsqlContext.h"

#include "foundation/locale/LanguageSource.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace harlock {

namespace {

thread_local TStatementObserver tlsStatementObserver;

} // namespace

// The observer belongs to the calling thread, so setting it here does not affect analyses on other
// threads. Finish calls it for each statement it closes; an empty function switches it off.
void SetStatementObserver(TStatementObserver observer)
{
    tlsStatementObserver = std::move(observer);
}

// ---------------------------------------------------------------------------------------------
// Tokens

struct TPsqlToken {
    // The kind tells how Upper may be compared. A quoted name has its own kind, so a column
    // written "END" is not mistaken for the keyword, yet it can still match a plain name as a
    // variable.
    enum TKind { tkEnd, tkName, tkQuoted, tkString, tkNumber, tkSymbol };
    TKind Kind = tkEnd;
    QString Text;  // as written
    QString Upper; // names: normalised; symbols: the symbol
    // Pos is 1-based and Len counts UTF-16 units, so the source of a token is mid(Pos - 1, Len).
    // The end token has Len 0.
    int32_t Pos = 0, Len = 0, Line = 1, Col = 1;
    // LeadStart is 0-based, unlike Pos, and can be passed to mid as it is.
    int32_t LeadStart = 0, LeadLen = 0; // the blanks and comments before the token
    bool LeadComment = false;
};

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Splits the first FLen characters of the text into tokens. FI is the 0-based reading position.
// The text is held by reference and must outlive the tokenizer; FLen may be shorter than the text,
// which is how a trailing terminator is left out.
class TPsqlTokenizer {
public:
    TPsqlTokenizer(const QString& text, int32_t length) : FText(text), FLen(length) {}

    // Closes the list with an end token, even for empty text, so the analyzer can rely on T[0] and
    // on a last element that stops its loops. For the text a := 1 the tokens are a at 1, := at 3
    // with length 2, 1 at 6, and the end at 7.
    std::vector<TPsqlToken> Run()
    {
        std::vector<TPsqlToken> out;
        out.reserve(size_t(FLen / 4 + 4));
        for (;;) {
            int32_t leadStart = FI;
            bool comment = SkipBlanks();
            TPsqlToken t;
            t.LeadStart = leadStart;
            t.LeadLen = FI - leadStart;
            t.LeadComment = comment;
            t.Pos = FI + 1;
            t.Line = FLine;
            t.Col = FCol;
            if (FI >= FLen) {
                t.Kind = TPsqlToken::tkEnd;
                out.push_back(t);
                return out;
            }
            ReadToken(t);
            t.Len = FI + 1 - t.Pos;
            t.Text = FText.mid(t.Pos - 1, t.Len);
            // Normalises names so that spellings of the same identifier compare equal: total
            // becomes TOTAL, and "TOTAL" without its quotes is TOTAL too. A quoted name keeps its
            // case, and a doubled quote inside it becomes a single one. Strings and numbers leave
            // Upper empty.
            if (t.Kind == TPsqlToken::tkName)
                t.Upper = t.Text.toUpper();
            else if (t.Kind == TPsqlToken::tkQuoted)
                t.Upper = t.Text.mid(1, t.Text.size() - 2)
                              .replace(QLatin1String("\"\""), QLatin1String("\""));
            else if (t.Kind == TPsqlToken::tkSymbol)
                t.Upper = t.Text;
            out.push_back(std::move(t));
        }
    }

private:
    // Gives a null character past the end, so lookahead needs no bounds test of its own. The limit
    // is FLen and not the size of the text.
    QChar At(int32_t i) const { return i < FLen ? FText[i] : QChar(); }
    // Moves by one character and must be called with FI below FLen. Moving FI in another way would
    // leave the line and column of later tokens wrong.
    void Step()
    {
        if (FText[FI] == QLatin1Char('\n')) {
            ++FLine;
            FCol = 1;
        } else {
            ++FCol;
        }
        ++FI;
    }
    // Returns whether a comment was among the blanks. A line comment stops before its line feed,
    // which the next round consumes as a blank. A block comment without its end runs to the end of
    // the text.
    bool SkipBlanks()
    {
        bool comment = false;
        while (FI < FLen) {
            QChar c = FText[FI];
            if (c.isSpace()) {
                Step();
            } else if (c == QLatin1Char('-') && At(FI + 1) == QLatin1Char('-')) {
                comment = true;
                while (FI < FLen && FText[FI] != QLatin1Char('\n'))
                    Step();
            } else if (c == QLatin1Char('/') && At(FI + 1) == QLatin1Char('*')) {
                comment = true;
                Step();
                Step();
                while (FI < FLen &&
                       !(FText[FI] == QLatin1Char('*') && At(FI + 1) == QLatin1Char('/')))
                    Step();
                if (FI < FLen) {
                    Step();
                    Step();
                }
            } else {
                break;
            }
        }
        return comment;
    }
    // Stands on the opening quote and ends after the closing one. A doubled quote belongs to the
    // text, so 'it''s' is one token of length 7. Without a closing quote the token takes the rest
    // of the text.
    void ReadQuoted(QChar quote)
    {
        Step();
        while (FI < FLen) {
            if (FText[FI] == quote) {
                if (At(FI + 1) == quote) {
                    Step();
                    Step();
                    continue;
                }
                Step();
                return;
            }
            Step();
        }
    }
    void ReadToken(TPsqlToken& t)
    {
        QChar c = FText[FI];
        QChar n = At(FI + 1);
        // This test and the one for x'...' come before the name test, which would otherwise take
        // the letter as a name of its own and leave a plain string behind it.
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && n == QLatin1Char('\'')) {
            // q'<delimiter>text<closing delimiter>'
            t.Kind = TPsqlToken::tkString;
            Step();
            Step();
            if (FI >= FLen)
                return;
            QChar open = FText[FI];
            QChar close = open == QLatin1Char('(')   ? QLatin1Char(')')
                          : open == QLatin1Char('[') ? QLatin1Char(']')
                          : open == QLatin1Char('{') ? QLatin1Char('}')
                          : open == QLatin1Char('<') ? QLatin1Char('>')
                                                     : open;
            Step();
            // The closing delimiter ends the string only when a quote follows it directly. In
            // q'[it's]' the inner quote is preceded by t, so the token goes on to the final ]' and
            // has length 9.
            while (FI < FLen && !(FText[FI] == close && At(FI + 1) == QLatin1Char('\'')))
                Step();
            if (FI < FLen) {
                Step();
                Step();
            }
            return;
        }
        if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && n == QLatin1Char('\'')) {
            t.Kind = TPsqlToken::tkString;
            Step();
            // The x has been stepped over, so ReadQuoted starts on the quote as it expects.
            ReadQuoted(QLatin1Char('\''));
            return;
        }
        if (isNameStart(c)) {
            t.Kind = TPsqlToken::tkName;
            while (FI < FLen && isNamePart(FText[FI]))
                Step();
            return;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && n.isDigit())) {
            t.Kind = TPsqlToken::tkNumber;
            if (c == QLatin1Char('0') && (n == QLatin1Char('x') || n == QLatin1Char('X'))) {
                Step();
                Step();
                while (FI < FLen && isxdigit(FText[FI].toLatin1()))
                    Step();
                return;
            }
            // For a number such as .5 this loop takes nothing and the branch for the point reads
            // the rest.
            while (FI < FLen && FText[FI].isDigit())
                Step();
            if (At(FI) == QLatin1Char('.')) {
                Step();
                while (FI < FLen && FText[FI].isDigit())
                    Step();
            }
            // The letter belongs to the number only if a digit follows, directly or after a sign.
            // 1e5 and 1e-5 are single tokens, whereas 2E gives the number 2 and the name E. The
            // two steps below take the letter and the sign or first digit.
            if ((At(FI) == QLatin1Char('e') || At(FI) == QLatin1Char('E')) &&
                (At(FI + 1).isDigit() ||
                 ((At(FI + 1) == QLatin1Char('+') || At(FI + 1) == QLatin1Char('-')) &&
                  At(FI + 2).isDigit()))) {
                Step();
                Step();
                while (FI < FLen && FText[FI].isDigit())
                    Step();
            }
            return;
        }
        if (c == QLatin1Char('\'')) {
            t.Kind = TPsqlToken::tkString;
            ReadQuoted(c);
            return;
        }
        if (c == QLatin1Char('"')) {
            t.Kind = TPsqlToken::tkQuoted;
            ReadQuoted(c);
            return;
        }
        t.Kind = TPsqlToken::tkSymbol;
        // Pairs are tried before the single character is taken, so <= does not fall apart into <
        // and =. A symbol that starts no pair in the list is one character long.
        static const char* twoChar[] = {
            "||", "<=", ">=", "<>", "!=", "^=", "~=", "!<", "!>", "^<", "^>", ":="};
        for (const char* s : twoChar)
            if (c == QLatin1Char(s[0]) && n == QLatin1Char(s[1])) {
                Step();
                Step();
                return;
            }
        Step();
    }

    const QString& FText;
    int32_t FLen;
    int32_t FI = 0;
    int32_t FLine = 1;
    int32_t FCol = 1;
};

// Words that are never variables where a PSQL expression may name one.
const QSet<QString>& expressionKeywords()
{
    // The set is built once, on first use, and shared afterwards. A word in it can still be a
    // variable if the routine declares one by that name; IsVariableName makes that check. It also
    // keeps such words from counting as operands or routine calls.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"NULL",        "NOT",       "AND",        "OR",          "IS",
              "IN",          "LIKE",      "BETWEEN",    "CONTAINING",  "STARTING",
              "WITH",        "SIMILAR",   "TO",         "ESCAPE",      "CASE",
              "WHEN",        "THEN",      "ELSE",       "END",         "DISTINCT",
              "FROM",        "FOR",       "AS",         "COLLATE",     "TRUE",
              "FALSE",       "UNKNOWN",   "ALL",        "ANY",         "SOME",
              "EXISTS",      "SINGULAR",  "NEXT",       "VALUE",       "BOTH",
              "LEADING",     "TRAILING",  "YEAR",       "MONTH",       "DAY",
              "HOUR",        "MINUTE",    "SECOND",     "MILLISECOND", "WEEK",
              "WEEKDAY",     "YEARDAY",   "CHARACTER",  "CHAR",        "VARCHAR",
              "NCHAR",       "NATIONAL",  "SET",        "VARYING",     "INTEGER",
              "INT",         "SMALLINT",  "BIGINT",     "NUMERIC",     "DECIMAL",
              "DEC",         "FLOAT",     "DOUBLE",     "PRECISION",   "REAL",
              "DATE",        "TIME",      "TIMESTAMP",  "BLOB",        "BOOLEAN",
              "SUB_TYPE",    "SEGMENT",   "SIZE",       "TYPE",        "OF",
              "COLUMN",      "PLACING",   "USER",       "ZONE",        "WITHOUT",
              "EXTERNAL",    "DATA",      "SOURCE",     "AUTONOMOUS",  "COMMON",
              "TRANSACTION", "CALLER",    "PRIVILEGES", "PASSWORD",    "ROLE",
              "ON",          "EXCESS",    "DEFAULT",    "NULLS",       "FIRST",
              "LAST",        "ASC",       "ASCENDING",  "DESC",        "DESCENDING",
              "ORDER",       "BY",        "SQLSTATE",   "LOCALTIME",   "LOCALTIMESTAMP",
              "RDB$DB_KEY",  "OVER",      "PARTITION",  "ROWS",        "RANGE",
              "PRECEDING",   "FOLLOWING", "CURRENT",    "ROW",         "UNBOUNDED",
              "SELECT",      "WHERE",     "GROUP",      "HAVING",      "UNION",
              "JOIN",        "INNER",     "LEFT",       "RIGHT",       "FULL",
              "OUTER",       "CROSS",     "NATURAL",    "USING",       "PLAN",
              "RETURNING",   "INTO",      "VALUES"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Words written before "(" that call no routine of the database: built-in functions with
// a syntax of their own, aggregates and statement or plan words.
const QSet<QString>& nonRoutineWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"CAST",    "EXTRACT",   "SUBSTRING", "TRIM",   "POSITION",  "OVERLAY", "COALESCE",
              "NULLIF",  "IIF",       "DECODE",    "GEN_ID", "COUNT",     "SUM",     "AVG",
              "MIN",     "MAX",       "LIST",      "INSERT", "UPDATE",    "DELETE",  "MATCHING",
              "INDEX",   "SORT",      "MERGE",     "HASH",   "STATEMENT", "BLOCK",   "PROCEDURE",
              "EXECUTE", "RECURSIVE", "LATERAL"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Operators that need an operand after them.
const QSet<QString>& operandOperators()
{
    // The asterisk is left out because it may also stand for all columns, as in COUNT(*).
    // CheckOperand decides that case by the token before it.
    static const QSet<QString> symbols = {
        QStringLiteral("+"),   QStringLiteral("-"),       QStringLiteral("/"),
        QStringLiteral("||"),  QStringLiteral("="),       QStringLiteral("<"),
        QStringLiteral(">"),   QStringLiteral("<="),      QStringLiteral(">="),
        QStringLiteral("<>"),  QStringLiteral("!="),      QStringLiteral("^="),
        QStringLiteral("~="),  QStringLiteral("!<"),      QStringLiteral("!>"),
        QStringLiteral("^<"),  QStringLiteral("^>"),      QStringLiteral(","),
        QStringLiteral("AND"), QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("IS"),  QStringLiteral("BETWEEN"), QStringLiteral("LIKE"),
        QStringLiteral("IN")};
    return symbols;
}

// Type uses the same codes as ParseDataType assigns to declared variables, for example 12 for DATE
// and 37 for a varying string.
struct TImplicitType {
    int16_t Type;
    int16_t Length;
};

const QHash<QString, TImplicitType>& contextVariables()
{
    // Context words that Scan treats as values read by a statement. Each becomes an implicit
    // variable of the type given here, so callers see it among the inputs like a declared one.
    static const QHash<QString, TImplicitType> vars = {
        {"CURRENT_DATE", {12, 0}},       {"CURRENT_TIME", {13, 0}},  {"CURRENT_TIMESTAMP", {35, 0}},
        {"CURRENT_USER", {37, 31}},      {"CURRENT_ROLE", {37, 31}}, {"CURRENT_CONNECTION", {8, 0}},
        {"CURRENT_TRANSACTION", {8, 0}}, {"GDSCODE", {8, 0}},        {"SQLCODE", {8, 0}},
        {"ROW_COUNT", {8, 0}},           {"INSERTING", {17, 0}},     {"UPDATING", {17, 0}},
        {"DELETING", {17, 0}},
    };
    return vars;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Comments

QString ExtractComments(const QString& text)
{
    // Works on plain text without knowing strings, so two dashes inside a literal would count as a
    // comment. The analyzer passes it just the stretch of blanks and comments before a token.
    // Pieces are joined by line breaks and trimmed at the outer ends: the block comment a followed
    // by the line comment b gives two lines, a and b.
    QStringList parts;
    qsizetype i = 0, n = text.size();
    while (i < n) {
        if (text[i] == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), i + 2);
            if (end < 0)
                end = n;
            parts.append(text.mid(i + 2, end - i - 2));
            i = end;
        } else if (text[i] == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            // A block comment that is not closed adds nothing and ends the search; pieces found
            // before it are kept.
            if (end < 0)
                break;
            parts.append(text.mid(i + 2, end - i - 2));
            i = end + 2;
        } else {
            ++i;
        }
    }
    return parts.join(QLatin1String("\r\n")).trimmed();
}

// ---------------------------------------------------------------------------------------------
// Variables

void TCtxVariables::Clear()
{
    FItems.clear();
    FIndex.clear();
}

// Hands the variables over instead of freeing them. Statements hold raw pointers to them in
// InputVars and OutputVars, and moving the owning pointer leaves the object where it is, so those
// pointers stay good as long as store lives.
void TCtxVariables::MoveTo(std::vector<std::unique_ptr<TCtxVariable>>& store)
{
    for (auto& item : FItems)
        store.push_back(std::move(item));
    Clear();
}

void TCtxVariables::Add(std::unique_ptr<TCtxVariable> variable)
{
    // The index stores the position the variable is about to take, so this line must run before
    // the push.
    FIndex.insert(variable->Name, int(FItems.size()));
    FItems.push_back(std::move(variable));
}

// Looks a name up among the non-cursor entries; null when there is none. A variable and a cursor
// may share a name, which is why entries with the same key are walked until one of the right sort
// turns up. The name must be normalised, as Upper of a token is.
TCtxVariable* TCtxVariables::FindVariable(const QString& name) const
{
    for (auto it = FIndex.constFind(name); it != FIndex.cend() && it.key() == name; ++it)
        if (FItems[size_t(it.value())]->DataType != TCtxVariable::dtCursor)
            return FItems[size_t(it.value())].get();
    return nullptr;
}

TCtxVariable* TCtxVariables::FindCursor(const QString& name) const
{
    for (auto it = FIndex.constFind(name); it != FIndex.cend() && it.key() == name; ++it)
        if (FItems[size_t(it.value())]->DataType == TCtxVariable::dtCursor)
            return FItems[size_t(it.value())].get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Contexts

TSqlParserCtx::TSqlParserCtx() = default;
TSqlParserCtx::~TSqlParserCtx() = default;

// Forgets the results of the previous analysis and leaves the settings, such as VariableAnalysis
// and the terminator, as they are.
void TSqlParserCtx::Reset()
{
    ErrorText.clear();
    ErrorPos = ErrorLength = ErrorLine = ErrorColumn = 0;
    Variables.Clear();
    Body = nullptr;
    SubStatements.clear();
    ObjectName.clear();
}

// The base has no grammar: it clears the results and reports failure. A derived context supplies
// the analysis.
bool TSqlParserCtx::Analyze()
{
    Reset();
    return false;
}

// A negative length, or one not below the size of the text, means the whole text. Empty text
// returns false before Analyze and its Reset, so results from an earlier run are still there
// afterwards.
bool TSqlParserCtx::AnalyzeText(const QString& text, int length, bool variableAnalysis,
                                const QString& terminator)
{
    if (text.isEmpty())
        return false;
    FText = length >= 0 && length < text.size() ? text.left(length) : text;
    FTerminator = terminator;
    VariableAnalysis = variableAnalysis;
    return Analyze();
}

TIbSqlParserCtx::TIbSqlParserCtx() = default;
TIbSqlParserCtx::~TIbSqlParserCtx() = default;

// Frees the statements and handlers of the last run, so pointers taken from Body or a tree are
// dead after this. The base part goes first and drops its references to them. TriggerActive starts
// true because a trigger header may leave out ACTIVE.
void TIbSqlParserCtx::Reset()
{
    TSqlParserCtx::Reset();
    FRetired.clear();
    FStatements.clear();
    FHandlers.clear();
    HasParameters = false;
    HasSuspend = false;
    TriggerActive = true;
    TriggerPosition = 0;
    TriggerRelation.clear();
    TriggerType = 0;
    LeadingComment.clear();
    BodyOffset = 0;
    IsTrigger = false;
}

// ---------------------------------------------------------------------------------------------
// The analyzer: recursive descent over the tokens of one routine.

class TPsqlAnalyzer {
public:
    // The text is kept by reference, and the tokens' positions refer to it; it must not change
    // while the analyzer runs.
    TPsqlAnalyzer(TIbSqlParserCtx& ctx, const QString& text) : C(ctx), FText(text) {}

    void Run();

private:
    // Thrown by Error after the message has been stored in the context, and caught in Run. It
    // carries nothing and serves to leave the recursion from whatever depth.
    struct TAbort {};

    // Token access
    const TPsqlToken& Cur() const { return T[P]; }
    // Stops at the end token, so looking several tokens ahead near the end of the text gives that
    // token again.
    const TPsqlToken& Peek(size_t k = 1) const { return T[std::min(P + k, T.size() - 1)]; }
    // Before the start of the text this gives an empty token of kind tkEnd, which matches no word
    // or symbol; tests on the previous token need no check for the first position.
    const TPsqlToken& Prev(size_t k = 1) const
    {
        static const TPsqlToken none;
        return P >= k ? T[P - k] : none;
    }
    // Matches unquoted words only, and w must be written in upper case because Upper is.
    static bool IsWord(const TPsqlToken& t, const char* w)
    {
        return t.Kind == TPsqlToken::tkName && t.Upper == QLatin1String(w);
    }
    static bool IsSym(const TPsqlToken& t, const char* s)
    {
        return t.Kind == TPsqlToken::tkSymbol && t.Upper == QLatin1String(s);
    }
    static bool IsName(const TPsqlToken& t)
    {
        return t.Kind == TPsqlToken::tkName || t.Kind == TPsqlToken::tkQuoted;
    }
    bool Is(const char* w) const { return IsWord(Cur(), w); }
    bool Sym(const char* s) const { return IsSym(Cur(), s); }
    void Advance();
    void ExpectWord(const char* w)
    {
        if (!Is(w))
            SyntaxError();
        Advance();
    }
    void ExpectSym(const char* s)
    {
        if (!Sym(s))
            SyntaxError();
        Advance();
    }
    // The reference points into T, which does not change once Run has filled it, so it stays good
    // after Advance.
    const TPsqlToken& ExpectName()
    {
        if (!IsName(Cur()))
            SyntaxError();
        const TPsqlToken& t = Cur();
        Advance();
        return t;
    }

    [[noreturn]] void Error(const QString& message, const TPsqlToken& at);
    // A fault of names: kept while the analysis goes on, reported only when the syntax
    // holds (the server parses the whole text before it looks at names).
    void NameError(const QString& message, const TPsqlToken& at);
    [[noreturn]] void SyntaxError() { Error(Loc("idsSyntaxError", "Syntax error"), Cur()); }
    QString TakeComment()
    {
        // Taking the comment empties it, so that it goes to one declaration and not also to the
        // next.
        QString c = FPending;
        FPending.clear();
        return c;
    }

    // Declarations
    TCtxVariable* DeclareVariable(const TPsqlToken& name, bool cursor, bool check);
    void ParseDataType(TCtxVariable& v);
    void ParseDeclarationTail(TCtxVariable& v, bool allowDefault);
    void ParseParameters(int32_t direction);
    void ParseDeclarations();
    void SkipSubRoutine();

    // Headers
    void ParseProcedure();
    void ParseFunction();
    void ParseTrigger();
    void ParseExecuteBlock();
    void ParsePackageBody();
    void ParsePlain();
    void ParseRoutineBody();
    void ParseEnd();

    // Statements
    TStatement* NewStatement(int32_t kind, TStatement* parent, const TPsqlToken& start);
    void Finish(TStatement* s);
    TStatement* ParseBlock(TStatement* parent);
    TStatement* ParseStatement(TStatement* parent);
    TStatement* ParseSimpleOrCompound(TStatement* parent);
    void ParseHandler(TStatement* block);
    TStatement* ParseSql(TStatement* parent, const TPsqlToken& start);
    void ParseTargets(TStatement* s);

    // Variable references
    void UseVariable(TStatement* s, const TPsqlToken& name, bool output, const TPsqlToken& at);
    TCtxVariable* Implicit(const QString& name, int16_t type, int16_t length);

    // In smExpr a bare name may be a variable, and two operands in a row are refused. In smSql
    // bare names are columns or tables, and a variable needs its colon.
    enum TScanMode { smSql, smExpr };
    using TStop = std::function<bool(const TPsqlToken&)>;
    // Reads tokens up to a stop token at bracket depth 0 into the statement's text.
    void Scan(TStatement* s, TScanMode mode, const TStop& stop, bool intoTargets = false);
    bool ContextReference(TStatement* s, QStringList& parts, bool output);
    bool IsVariableName(const TPsqlToken& t) const;
    // Refuses an operator at the current token that has no operand after it.
    void CheckOperand();
    // Whether a token ends or starts an operand of a value expression.
    // A literal, a name that is no keyword or operator word, or the symbol.
    static bool IsOperandEdge(const TPsqlToken& t, QLatin1String symbol);
    static bool EndsOperand(const TPsqlToken& t);
    static bool StartsOperand(const TPsqlToken& t);
    bool IsRoutineCall(const TPsqlToken& t) const;

    TIbSqlParserCtx& C;
    const QString& FText;
    std::vector<TPsqlToken> T;
    size_t P = 0;
    // The text of the last comment passed, waiting for a declaration to take it.
    QString FPending;
    // Set once the body of a routine begins. Until then UseVariable does nothing, so names in the
    // defaults of parameters are not checked.
    bool FRoutine = false;
    // Set for a statement outside a routine, where Scan drops its checks of END, of operands and
    // of semicolons within brackets.
    bool FPlain = false;
    const TStatement* FIntoOf = nullptr; // the statement whose INTO targets were read
    TCtxVariable* FResult = nullptr;     // a function's return value
    QString FNameError;
    TPsqlToken FNameErrorAt;
    // Nesting of statements; bounded so that hostile text cannot exhaust the stack.
    static constexpr int kMaxNesting = 1000;
    int FDepth = 0;
    void Nest();
    void SkipDeterminism();
    void Unnest() { --FDepth; }
};

void TPsqlAnalyzer::Advance()
{
    if (C.TokenObserver && Cur().Kind != TPsqlToken::tkEnd)
        C.TokenObserver(C.TokenObserverData, 0, Cur().Text);
    if (P + 1 < T.size()) {
        ++P;
        const TPsqlToken& t = T[P];
        if (t.LeadComment && C.VariableAnalysis)
            FPending = ExtractComments(FText.mid(t.LeadStart, t.LeadLen));
    }
}

// The first error stored wins. For EXECUTE BLOCK AS BEGIN the fault is noticed at the end token,
// and the position reported is that of BEGIN: 18, with length 5.
void TPsqlAnalyzer::Error(const QString& message, const TPsqlToken& at)
{
    if (C.ErrorText.isEmpty()) {
        // At the end of the text the server points at the start of the last token.
        const TPsqlToken& where =
            at.Kind == TPsqlToken::tkEnd && T.size() > 1 ? T[T.size() - 2] : at;
        C.ErrorText = message;
        C.ErrorPos = where.Pos;
        C.ErrorLength = where.Len;
        C.ErrorLine = where.Line;
        C.ErrorColumn = where.Col;
    }
    throw TAbort{};
}

// Keeps the first fault and a copy of its token, since the caller may pass a token that lives only
// on its stack, as UseVariable does.
void TPsqlAnalyzer::NameError(const QString& message, const TPsqlToken& at)
{
    if (FNameError.isEmpty()) {
        FNameError = message;
        FNameErrorAt = at;
    }
}

// [NOT] DETERMINISTIC after a function's result.
void TPsqlAnalyzer::SkipDeterminism()
{
    if (Is("NOT") && IsWord(Peek(), "DETERMINISTIC"))
        Advance();
    if (Is("DETERMINISTIC"))
        Advance();
}

// Counts the statements now open and fails above the limit. Unnest need not run after a failure,
// as the exception ends the whole analysis.
void TPsqlAnalyzer::Nest()
{
    if (++FDepth > kMaxNesting)
        Error(Loc("idsTooDeeplyNested", "Statements are nested too deeply"), Cur());
}

// Tokenizes the text, chooses a header parser by the first words and leaves the outcome in the
// context. A CREATE, ALTER or RECREATE of some other object is treated as a plain statement.
void TPsqlAnalyzer::Run()
{
    QString body = FText;
    // A terminator after the routine (other than ";") is not part of it.
    int32_t length = int32_t(body.size());
    QString term = C.FTerminator.trimmed();
    // With the terminator ^ a text ending in END^ loses one character, also when blanks follow the
    // ^. Only the length given to the tokenizer shrinks, so positions still refer to the full
    // text. A semicolon is left in place because ParseEnd accepts one.
    if (!term.isEmpty() && term != QLatin1String(";")) {
        QString trimmed = body;
        while (!trimmed.isEmpty() && trimmed.back().isSpace())
            trimmed.chop(1);
        if (trimmed.endsWith(term))
            length = int32_t(trimmed.size() - term.size());
    }
    T = TPsqlTokenizer(FText, length).Run();
    P = 0;
    if (T[0].LeadComment) {
        C.LeadingComment = ExtractComments(FText.mid(T[0].LeadStart, T[0].LeadLen));
        // Pos is 1-based, so this is the 0-based offset of the first token after the leading
        // comment.
        C.BodyOffset = T[0].Pos - 1;
    }
    try {
        if (Cur().Kind == TPsqlToken::tkEnd)
            SyntaxError();
        if (Is("CREATE") || Is("ALTER") || Is("RECREATE")) {
            size_t start = P;
            if (Is("CREATE")) {
                Advance();
                if (Is("OR")) {
                    Advance();
                    ExpectWord("ALTER");
                }
            } else {
                Advance();
            }
            if (Is("PROCEDURE"))
                ParseProcedure();
            else if (Is("FUNCTION"))
                ParseFunction();
            else if (Is("TRIGGER"))
                ParseTrigger();
            else if (Is("PACKAGE") && IsWord(Peek(), "BODY"))
                ParsePackageBody();
            else {
                // Goes back to the first word so that the plain statement starts at CREATE and
                // covers the whole text.
                P = start;
                ParsePlain();
            }
        } else if (Is("EXECUTE") && IsWord(Peek(), "BLOCK")) {
            ParseExecuteBlock();
        } else {
            ParsePlain();
        }
        // Reached only when the syntax held; a syntax error would have left through the exception
        // before this and is the one reported.
        if (!FNameError.isEmpty())
            Error(FNameError, FNameErrorAt);
    } catch (const TAbort&) {
    }
}

// --- declarations ----------------------------------------------------------------------------

TCtxVariable* TPsqlAnalyzer::DeclareVariable(const TPsqlToken& name, bool cursor, bool check)
{
    QString key = name.Upper;
    // The variable is added even when its name is taken, so parsing goes on and later uses are
    // resolved. Cursors are compared with cursors and variables with variables. The implicit
    // RESULT of a function does not count, so a routine may declare its own RESULT.
    if (check && C.VariableAnalysis) {
        if (cursor) {
            if (C.Variables.FindCursor(key))
                NameError(Loc("idsDuplicateCursor", "Duplicate cursor"), name);
        } else if (TCtxVariable* found = C.Variables.FindVariable(key);
                   found && found != FResult) {
            NameError(Loc("idsDuplicateVariable", "Duplicate variable"), name);
        }
    }
    auto v = std::make_unique<TIbCtxVariable>();
    v->Name = key;
    v->WrittenName = name.Text;
    v->Comment = TakeComment();
    if (cursor)
        v->DataType = TCtxVariable::dtCursor;
    TCtxVariable* raw = v.get();
    C.Variables.Add(std::move(v));
    return raw;
}

// Reads one type at the current token into v and stops after it; NOT NULL, COLLATE and defaults
// are left to the callers. The codes are those of DataType throughout. Sizes go into Length, and
// names of domains or columns into Source, without looking them up.
void TPsqlAnalyzer::ParseDataType(TCtxVariable& v)
{
    auto number = [&]() -> int32_t {
        if (Cur().Kind != TPsqlToken::tkNumber)
            SyntaxError();
        int32_t n = Cur().Text.toInt();
        Advance();
        return n;
    };
    // The tokenizer gives a minus sign as a symbol of its own, so a negative subtype arrives as
    // two tokens.
    auto signedNumber = [&]() -> int32_t {
        if (Sym("-") && Peek().Kind == TPsqlToken::tkNumber) {
            Advance();
            return -number();
        }
        return number();
    };
    auto charSet = [&]() {
        if (Is("CHARACTER") && IsWord(Peek(), "SET")) {
            Advance();
            Advance();
            v.CharSet = ExpectName().Upper;
        }
    };
    // Entered after CHAR, CHARACTER or NCHAR. Without a length a fixed string has length 1, while
    // VARYING must have one: CHARACTER VARYING(20) gives type 37 and length 20. A CHARACTER SET
    // clause read afterwards overrides the set given by national.
    auto charType = [&](bool national) {
        bool varying = false;
        if (Is("VARYING")) {
            varying = true;
            Advance();
        }
        v.DataType = varying ? 37 : 14;
        v.Length = varying ? 0 : 1;
        if (Sym("(")) {
            Advance();
            v.Length = int16_t(number());
            ExpectSym(")");
        } else if (varying) {
            SyntaxError();
        }
        if (national)
            v.CharSet = QStringLiteral("UNICODE");
        charSet();
    };
    if (Is("SMALLINT")) {
        v.DataType = 7;
        Advance();
    } else if (Is("INTEGER") || Is("INT")) {
        v.DataType = 8;
        Advance();
    } else if (Is("BIGINT")) {
        v.DataType = 16;
        v.SubType = 0;
        Advance();
    } else if (Is("BOOLEAN")) {
        v.DataType = 17;
        Advance();
    } else if (Is("DATE")) {
        v.DataType = 12;
        Advance();
    } else if (Is("TIME") || Is("TIMESTAMP")) {
        v.DataType = Is("TIME") ? 13 : 35;
        Advance();
        if ((Is("WITH") || Is("WITHOUT")) && IsWord(Peek(), "TIME")) {
            Advance();
            Advance();
            ExpectWord("ZONE");
        }
    } else if (Is("FLOAT") || Is("REAL")) {
        v.DataType = 10;
        Advance();
        if (Sym("(")) {
            Advance();
            // FLOAT(7) keeps the single type 10, FLOAT(8) becomes the double type 27.
            v.DataType = number() < 8 ? 10 : 27;
            ExpectSym(")");
        }
    } else if (Is("DOUBLE")) {
        Advance();
        ExpectWord("PRECISION");
        v.DataType = 27;
    } else if (Is("VARCHAR")) {
        Advance();
        v.DataType = 37;
        ExpectSym("(");
        v.Length = int16_t(number());
        ExpectSym(")");
        charSet();
    } else if (Is("CHAR") || Is("CHARACTER")) {
        Advance();
        charType(false);
    } else if (Is("NCHAR")) {
        Advance();
        charType(true);
    } else if (Is("NATIONAL")) {
        Advance();
        if (!Is("CHAR") && !Is("CHARACTER"))
            SyntaxError();
        Advance();
        charType(true);
    } else if (Is("BLOB")) {
        Advance();
        v.DataType = 261;
        v.Length = 80;
        if (Sym("(")) {
            Advance();
            v.Length = int16_t(number());
            if (Sym(",")) {
                Advance();
                v.SubType = int16_t(signedNumber());
            }
            ExpectSym(")");
        }
        // SUB_TYPE, SEGMENT SIZE and CHARACTER SET are taken in whatever order they come; the
        // first other token ends the type. A subtype given by name is 1 for TEXT and 0 for other
        // names.
        for (;;) {
            if (Is("SUB_TYPE")) {
                Advance();
                if (Cur().Kind == TPsqlToken::tkNumber || Sym("-")) {
                    v.SubType = int16_t(signedNumber());
                } else {
                    QString st = ExpectName().Upper;
                    v.SubType = st == QLatin1String("TEXT") ? 1 : 0;
                }
            } else if (Is("SEGMENT")) {
                Advance();
                ExpectWord("SIZE");
                v.Length = int16_t(number());
            } else if (Is("CHARACTER") && IsWord(Peek(), "SET")) {
                charSet();
            } else {
                break;
            }
        }
    } else if (Is("NUMERIC") || Is("DECIMAL") || Is("DEC")) {
        bool numeric = Is("NUMERIC");
        Advance();
        v.SubType = numeric ? 1 : 2;
        // The storage type when no precision is written. With one, it depends on the digits:
        // NUMERIC(4,2) gives 7, DECIMAL(4,2) gives 8, both give 8 up to nine digits, and
        // NUMERIC(15,2) gives 16 on Firebird in dialect 3 and 27 otherwise.
        v.DataType = 8;
        if (Sym("(")) {
            Advance();
            // Kept before number() moves on, so that an error about the precision points at the
            // number itself.
            const TPsqlToken& precTok = Cur();
            int32_t p = number();
            int32_t s = 0;
            if (Sym(",")) {
                Advance();
                s = number();
            }
            ExpectSym(")");
            if (p < 1 || p > 18)
                Error(QStringLiteral("Precision must be between 1 and 18"), precTok);
            v.Precision = int16_t(p);
            v.Scale = int16_t(s);
            if (p <= 4)
                v.DataType = numeric ? 7 : 8;
            else if (p <= 9)
                v.DataType = 8;
            else
                v.DataType = (C.IsFirebird && C.Dialect == 3) ? 16 : 27;
        }
    } else if (Is("TYPE") && IsWord(Peek(), "OF")) {
        Advance();
        Advance();
        if (Is("COLUMN")) {
            Advance();
            QString table = ExpectName().Upper;
            ExpectSym(".");
            QString column = ExpectName().Upper;
            // Source holds the column as TABLE.COLUMN. The other form of TYPE OF names a domain
            // and is marked by TypeOf, which tells it from a domain used directly.
            v.DataType = TCtxVariable::dtTypeOfColumn;
            v.Source = table + QLatin1Char('.') + column;
        } else {
            v.DataType = TCtxVariable::dtDomain;
            v.TypeOf = true;
            v.Source = ExpectName().Upper;
        }
    } else if (IsName(Cur())) {
        // Takes whatever name is left as a domain, so it must stay behind the tests for built-in
        // types. A misspelt type name therefore passes here as a domain.
        v.DataType = TCtxVariable::dtDomain;
        v.Source = Cur().Upper;
        Advance();
    } else {
        SyntaxError();
    }
}

// Takes NOT NULL, COLLATE and CHARACTER SET in free order, a repeated clause replacing the earlier
// one. A default is read by the callers after this returns.
void TPsqlAnalyzer::ParseDeclarationTail(TCtxVariable& v, bool allowDefault)
{
    for (;;) {
        if (Is("NOT") && IsWord(Peek(), "NULL")) {
            Advance();
            Advance();
            v.NotNull = true;
        } else if (Is("COLLATE")) {
            Advance();
            v.Collation = ExpectName().Upper;
        } else if (Is("CHARACTER") && IsWord(Peek(), "SET")) {
            Advance();
            Advance();
            v.CharSet = ExpectName().Upper;
        } else {
            break;
        }
    }
}

// Reads a bracketed list and declares each name with the given direction. Empty brackets are
// accepted and do not set HasParameters, whereas a filled RETURNS list sets it just as an input
// list does.
void TPsqlAnalyzer::ParseParameters(int32_t direction)
{
    ExpectSym("(");
    if (Sym(")")) {
        Advance();
        return;
    }
    C.HasParameters = true;
    for (;;) {
        const TPsqlToken& name = ExpectName();
        TCtxVariable* v = DeclareVariable(name, false, true);
        v->Direction = direction;
        ParseDataType(*v);
        ParseDeclarationTail(*v, true);
        if (Sym("=") || Is("DEFAULT")) {
            Advance();
            int32_t from = Cur().Pos;
            // The scan only finds where the default ends; the statement is thrown away. Nothing
            // keeps a pointer to it, because variables and INTO targets are not recorded before
            // FRoutine is set. A comma inside brackets, as in F(1, 2), does not end the default.
            TStatement scratch;
            Scan(&scratch, smSql,
                 [](const TPsqlToken& t) { return IsSym(t, ",") || IsSym(t, ")"); });
            // Cuts the default from the source, not from the rewritten scan. In (N INTEGER = 10)
            // the value starts at 14, the last token has position 14 and length 2, and so two
            // characters are taken.
            v->Default = FText.mid(from - 1, Prev().Pos + Prev().Len - from).trimmed();
        }
        if (Sym(",")) {
            Advance();
            continue;
        }
        break;
    }
    ExpectSym(")");
}

void TPsqlAnalyzer::SkipSubRoutine()
{
    // DECLARE PROCEDURE / FUNCTION name ... [AS [declarations] BEGIN ... END]
    Advance();
    ExpectName();
    // Looks for the AS that starts the body. Brackets are counted so that a semicolon or AS inside
    // the parameter list is passed over.
    int depth = 0;
    while (Cur().Kind != TPsqlToken::tkEnd) {
        if (depth == 0 && Sym(";")) {
            Advance();
            return; // a forward declaration
        }
        if (depth == 0 && Is("AS"))
            break;
        if (Sym("("))
            ++depth;
        else if (Sym(")"))
            --depth;
        Advance();
    }
    ExpectWord("AS");
    int blocks = 0;
    while (Cur().Kind != TPsqlToken::tkEnd) {
        // CASE is counted along with BEGIN because both close with END. For BEGIN X = CASE WHEN A
        // THEN 2 END; END the count goes 1, 2, 1, 0, and the last END closes the routine. The body
        // is skipped as tokens, so its names are not checked against the outer routine.
        if (Is("BEGIN") || Is("CASE")) {
            ++blocks;
        } else if (Is("END")) {
            if (--blocks == 0) {
                Advance();
                if (Sym(";"))
                    Advance();
                return;
            }
        }
        Advance();
    }
    SyntaxError();
}

// Reads the DECLARE lines before BEGIN. A variable with an initial value also yields a statement;
// these are linked through Next with the first in C.Body, and ParseRoutineBody hangs the block
// behind them. Cursors and plain variables add nothing to that chain.
void TPsqlAnalyzer::ParseDeclarations()
{
    TStatement* lastInit = nullptr;
    while (Is("DECLARE")) {
        const TPsqlToken& declare = Cur();
        Advance();
        if (Is("PROCEDURE") || Is("FUNCTION")) {
            SkipSubRoutine();
            continue;
        }
        if (Is("VARIABLE") && IsName(Peek()))
            Advance();
        const TPsqlToken& name = ExpectName();
        bool cursor = Is("CURSOR") || Is("SCROLL") || (Is("NO") && IsWord(Peek(), "SCROLL"));
        if (cursor) {
            if (Is("NO"))
                Advance();
            if (Is("SCROLL"))
                Advance();
            ExpectWord("CURSOR");
            ExpectWord("FOR");
            TCtxVariable* v = DeclareVariable(name, true, true);
            ExpectSym("(");
            TStatement* select = NewStatement(TStatement::skSql, nullptr, Cur());
            int32_t from = Cur().Pos;
            Scan(select, smSql, [](const TPsqlToken& t) { return IsSym(t, ")"); });
            // Finish measures up to the token before the current one, so it runs before the
            // closing bracket is taken, and the statement covers the select alone.
            Finish(select);
            // OPEN, CLOSE and FETCH find the select again through this link.
            v->CursorStatement = select;
            v->CursorText = FText.mid(from - 1, Prev().Pos + Prev().Len - from);
            ExpectSym(")");
            ExpectSym(";");
            continue;
        }
        TCtxVariable* v = DeclareVariable(name, false, true);
        v->Direction = TCtxVariable::vdLocal;
        ParseDataType(*v);
        ParseDeclarationTail(*v, true);
        if (Sym("=") || Is("DEFAULT")) {
            Advance();
            // Starts at DECLARE, so the statement spans the whole declaration except its
            // semicolon, as Finish runs before that is taken.
            TStatement* init = NewStatement(TStatement::skSql, nullptr, declare);
            int32_t from = Cur().Pos;
            Scan(init, smExpr, [](const TPsqlToken& t) { return IsSym(t, ";"); });
            v->Default = FText.mid(from - 1, Prev().Pos + Prev().Len - from).trimmed();
            init->OutputVars.append(v);
            // The value 2 marks a variable as written and 1 as read; an initialised variable
            // counts as written.
            v->UsageFlags |= 2;
            Finish(init);
            if (lastInit)
                lastInit->Next = init;
            else
                C.Body = init;
            lastInit = init;
        }
        ExpectSym(";");
    }
}

// --- headers ---------------------------------------------------------------------------------

void TPsqlAnalyzer::ParseRoutineBody()
{
    // Must be set before the declarations, whose initial values may already refer to parameters
    // and earlier variables.
    FRoutine = true;
    ParseDeclarations();
    TStatement* block = ParseBlock(nullptr);
    // C.Body is not null here when some declaration had an initial value. The block goes to the
    // end of that chain, so the initial values come first when the chain is followed.
    if (C.Body && C.Body != block) {
        TStatement* last = C.Body;
        while (last->Next)
            last = last->Next;
        last->Next = block;
    } else {
        C.Body = block;
    }
    ParseEnd();
}

// Takes one optional semicolon and requires the end of the text, so a second statement after the
// routine is a syntax error.
void TPsqlAnalyzer::ParseEnd()
{
    if (Sym(";"))
        Advance();
    if (Cur().Kind != TPsqlToken::tkEnd)
        SyntaxError();
}

// Entered on the word PROCEDURE, with CREATE, ALTER or RECREATE already passed. Parameters are
// declared before the body so that its statements can find them.
void TPsqlAnalyzer::ParseProcedure()
{
    Advance();
    C.ObjectName = ExpectName().Upper;
    if (Sym("("))
        ParseParameters(TCtxVariable::vdInput);
    if (Is("RETURNS"))
        Advance(), ParseParameters(TCtxVariable::vdOutput);
    // Skips three tokens: SQL, SECURITY and the word after them, which is not examined.
    if (Is("SQL") && IsWord(Peek(), "SECURITY"))
        Advance(), Advance(), Advance();
    // The rest of an external routine is left unread, so it is not checked.
    if (Is("EXTERNAL"))
        return;
    if (Cur().Kind == TPsqlToken::tkEnd || (Sym(";") && Peek().Kind == TPsqlToken::tkEnd))
        return; // ALTER without a body
    ExpectWord("AS");
    ParseRoutineBody();
}

void TPsqlAnalyzer::ParseFunction()
{
    Advance();
    C.ObjectName = ExpectName().Upper;
    if (Sym("("))
        ParseParameters(TCtxVariable::vdInput);
    ExpectWord("RETURNS");
    // The return value gets an implicit variable named RESULT. It is declared from a copy of the
    // RETURNS token, so it has a name although none is written in the header.
    TPsqlToken result = Prev();
    result.Upper = QStringLiteral("RESULT");
    result.Text = QStringLiteral("RESULT");
    TCtxVariable* v = DeclareVariable(result, false, false);
    // Remembered so that RETURN can list it as its output and DeclareVariable can tell it from a
    // variable the routine declares.
    FResult = v;
    v->Direction = TCtxVariable::vdOutput;
    ParseDataType(*v);
    ParseDeclarationTail(*v, false);
    SkipDeterminism();
    if (Is("SQL") && IsWord(Peek(), "SECURITY"))
        Advance(), Advance(), Advance();
    if (Is("EXTERNAL"))
        return;
    ExpectWord("AS");
    ParseRoutineBody();
}

void TPsqlAnalyzer::ParseExecuteBlock()
{
    Advance();
    Advance();
    C.ObjectName = QStringLiteral("EXECUTE BLOCK");
    if (Sym("("))
        ParseParameters(TCtxVariable::vdInput);
    if (Is("RETURNS"))
        Advance(), ParseParameters(TCtxVariable::vdOutput);
    ExpectWord("AS");
    ParseRoutineBody();
}

void TPsqlAnalyzer::ParsePackageBody()
{
    // PACKAGE BODY name AS BEGIN { PROCEDURE ... | FUNCTION ... } END: each routine is
    // checked with its own names; declarations without a body end with ";".
    Advance();
    Advance();
    C.ObjectName = ExpectName().Upper;
    ExpectWord("AS");
    ExpectWord("BEGIN");
    while (!Is("END")) {
        const bool function = Is("FUNCTION");
        if (!function && !Is("PROCEDURE"))
            SyntaxError();
        Advance();
        ExpectName();
        // Runs before the parameters of the next routine are declared, so that equal names in two
        // routines are not reported as duplicates. The three fields below belong to one routine
        // too; a leftover FResult would make RETURN in a procedure write to the result of the
        // function before it.
        C.RetireVariables();
        FResult = nullptr;
        FIntoOf = nullptr;
        FRoutine = false;
        if (Sym("("))
            ParseParameters(TCtxVariable::vdInput);
        if (function) {
            ExpectWord("RETURNS");
            TPsqlToken result = Prev();
            result.Upper = QStringLiteral("RESULT");
            result.Text = QStringLiteral("RESULT");
            FResult = DeclareVariable(result, false, false);
            FResult->Direction = TCtxVariable::vdOutput;
            ParseDataType(*FResult);
            ParseDeclarationTail(*FResult, false);
            SkipDeterminism();
        } else if (Is("RETURNS")) {
            Advance();
            ParseParameters(TCtxVariable::vdOutput);
        }
        if (Sym(";")) {
            Advance();
            continue;
        }
        if (Is("EXTERNAL")) {
            while (Cur().Kind != TPsqlToken::tkEnd && !Sym(";"))
                Advance();
            ExpectSym(";");
            continue;
        }
        ExpectWord("AS");
        FRoutine = true;
        // The declarations and block are parsed for their checks, and C.Body then gets its former
        // value back, so the statements of packaged routines do not appear there. They remain
        // owned by the context and have been shown to the observer.
        TStatement* const kept = C.Body;
        ParseDeclarations();
        ParseBlock(nullptr);
        C.Body = kept;
        if (Sym(";"))
            Advance();
    }
    Advance();
    ParseEnd();
}

void TPsqlAnalyzer::ParseTrigger()
{
    // The header clauses are read in a loop and may come in varying order. haveEvents notes that
    // the event clause was seen, which changes the meaning of ON: before it, ON introduces a
    // database event, and after it, the table, as in BEFORE INSERT ON T.
    Advance();
    C.ObjectName = ExpectName().Upper;
    C.IsTrigger = true;
    bool after = false;
    bool haveEvents = false;
    for (;;) {
        if (Is("FOR") && !haveEvents) {
            Advance();
            C.TriggerRelation = ExpectName().Upper;
        } else if (Is("ACTIVE") || Is("INACTIVE")) {
            C.TriggerActive = Is("ACTIVE");
            Advance();
        } else if (Is("POSITION")) {
            Advance();
            if (Cur().Kind != TPsqlToken::tkNumber)
                SyntaxError();
            C.TriggerPosition = Cur().Text.toInt();
            Advance();
        } else if (Is("ON") && !haveEvents) {
            Advance();
            static const QHash<QString, int64_t> dbEvents = {{"CONNECT", 8193},
                                                             {"DISCONNECT", 8194}};
            if (dbEvents.contains(Cur().Upper) && Cur().Kind == TPsqlToken::tkName) {
                C.TriggerType = dbEvents.value(Cur().Upper);
                Advance();
            } else if (Is("TRANSACTION")) {
                Advance();
                if (Is("START"))
                    C.TriggerType = 8195;
                else if (Is("COMMIT"))
                    C.TriggerType = 8196;
                else if (Is("ROLLBACK"))
                    C.TriggerType = 8197;
                else
                    SyntaxError();
                Advance();
            } else {
                SyntaxError();
            }
            haveEvents = true;
        } else if (Is("ON") && haveEvents) {
            Advance();
            C.TriggerRelation = ExpectName().Upper;
        } else if ((Is("BEFORE") || Is("AFTER")) && !haveEvents) {
            after = Is("AFTER");
            Advance();
            haveEvents = true;
            if (Is("INSERT") || Is("UPDATE") || Is("DELETE")) {
                // Packs up to three events in one number: two bits for each event from bit 1
                // upwards, plus 1 for AFTER, less 1 in total. BEFORE INSERT gives 2 - 1 = 1, AFTER
                // INSERT gives 3 - 1 = 2, and BEFORE INSERT OR UPDATE gives 2 + 16 - 1 = 17.
                int64_t type = after ? 1 : 0;
                for (int i = 0;; ++i) {
                    int64_t ev = Is("INSERT") ? 1 : Is("UPDATE") ? 2 : Is("DELETE") ? 3 : 0;
                    // Refuses a word that is no event as well as a fourth event, for which the
                    // number has no place.
                    if (!ev || i > 2)
                        SyntaxError();
                    Advance();
                    type += ev << (2 * i + 1);
                    if (!Is("OR"))
                        break;
                    Advance();
                }
                C.TriggerType = type - 1;
            } else {
                // DDL events
                int64_t bits = 0;
                if (Is("ANY")) {
                    Advance();
                    ExpectWord("DDL");
                    ExpectWord("STATEMENT");
                    bits = int64_t(0x7FFFFFFFFFFFFFFEULL) & ~(int64_t(1) << 13);
                } else {
                    for (;;) {
                        int action = Is("CREATE") ? 0 : Is("ALTER") ? 1 : Is("DROP") ? 2 : -1;
                        if (action < 0)
                            SyntaxError();
                        Advance();
                        QString object = Cur().Upper;
                        if (Cur().Kind != TPsqlToken::tkName)
                            SyntaxError();
                        Advance();
                        // The number is the bit of CREATE; ALTER is the next one and DROP the one
                        // after. TABLE thus uses bits 1 to 3 and PROCEDURE bits 4 to 6. PACKAGE
                        // BODY, COLLATION and CHARACTER SET lack some of these actions and are
                        // handled before this table is asked.
                        static const QHash<QString, int> base = {
                            {"TABLE", 1},      {"PROCEDURE", 4}, {"FUNCTION", 7},   {"TRIGGER", 10},
                            {"EXCEPTION", 16}, {"VIEW", 19},     {"DOMAIN", 22},    {"ROLE", 25},
                            {"INDEX", 28},     {"SEQUENCE", 31}, {"GENERATOR", 31}, {"USER", 34},
                            {"PACKAGE", 40},   {"MAPPING", 45}};
                        int bit = -1;
                        if (object == QLatin1String("PACKAGE") && Is("BODY")) {
                            Advance();
                            bit = action == 0 ? 43 : action == 2 ? 44 : -1;
                        } else if (object == QLatin1String("COLLATION")) {
                            bit = action == 0 ? 37 : action == 2 ? 38 : -1;
                        } else if (object == QLatin1String("CHARACTER")) {
                            ExpectWord("SET");
                            bit = action == 1 ? 39 : -1;
                        } else if (base.contains(object)) {
                            bit = base.value(object) + action;
                        }
                        // The action and object words have been passed by now, so the error is
                        // placed on the token before the current one.
                        if (bit < 0)
                            Error(Loc("idsSyntaxError", "Syntax error"), Prev());
                        bits |= int64_t(1) << bit;
                        if (!Is("OR"))
                            break;
                        Advance();
                    }
                }
                // Combines the marker for DDL triggers, one bit per event and bit 0 for AFTER.
                // BEFORE CREATE TABLE gives 16384 + 2 = 16386, and AFTER DROP TABLE gives 16384 +
                // 8 + 1 = 16393.
                C.TriggerType = 16384 | bits | (after ? 1 : 0);
            }
        } else if (Is("SQL") && IsWord(Peek(), "SECURITY")) {
            Advance(), Advance(), Advance();
        } else {
            break;
        }
    }
    if (Is("EXTERNAL"))
        return;
    if (Cur().Kind == TPsqlToken::tkEnd || (Sym(";") && Peek().Kind == TPsqlToken::tkEnd))
        return; // ALTER TRIGGER without a body
    ExpectWord("AS");
    ParseRoutineBody();
}

void TPsqlAnalyzer::ParsePlain()
{
    // One statement of any kind (packages included): kept whole, the server judges it.
    TStatement* s = NewStatement(TStatement::skSql, nullptr, Cur());
    bool select = Is("SELECT") || Is("WITH");
    // Set before Scan, which otherwise would stop at an END and refuse semicolons in brackets,
    // both of which may occur in a statement kept whole.
    FPlain = true;
    // A semicolon ends the text only when it is the last token; earlier ones are scanned as part
    // of the statement. Unbalanced brackets are still refused.
    Scan(
        s, smSql,
        [&](const TPsqlToken& t) { return IsSym(t, ";") && Peek().Kind == TPsqlToken::tkEnd; },
        select);
    Finish(s);
    C.Body = s;
    ParseEnd();
}

// --- statements ------------------------------------------------------------------------------

TStatement* TPsqlAnalyzer::NewStatement(int32_t kind, TStatement* parent, const TPsqlToken& start)
{
    // The context owns the node through a unique_ptr, so the raw pointer stays good while the
    // vector grows, until the next Reset.
    C.FStatements.push_back(std::make_unique<TIFStatement>());
    TStatement* s = C.FStatements.back().get();
    s->Kind = kind;
    s->Parent = parent;
    s->StartPos = start.Pos;
    return s;
}

// Call it when the last token of the statement has just been passed: the length runs from StartPos
// to the end of the previous token. Inner statements finish before the one around them, so the
// observer sees children first. The line it receives is that of the token after the statement.
void TPsqlAnalyzer::Finish(TStatement* s)
{
    const TPsqlToken& last = Prev();
    s->Length = std::max<int32_t>(0, last.Pos + last.Len - s->StartPos);
    if (tlsStatementObserver)
        tlsStatementObserver(s->StartPos, Cur().Line, s);
}

// Links the statements of the block through Next, with the first in FirstChild. WHEN handlers are
// kept apart in Handlers and must come last. Each round either consumes tokens or fails, and the
// end of the text is tested here because END would not turn up any more.
TStatement* TPsqlAnalyzer::ParseBlock(TStatement* parent)
{
    TStatement* block = NewStatement(TStatement::skBlock, parent, Cur());
    ExpectWord("BEGIN");
    TStatement* last = nullptr;
    while (!Is("END")) {
        if (Cur().Kind == TPsqlToken::tkEnd)
            SyntaxError();
        if (Is("WHEN")) {
            ParseHandler(block);
            continue;
        }
        if (block->Handlers)
            SyntaxError(); // statements after the handlers
        TStatement* s = ParseStatement(block);
        if (last)
            last->Next = s;
        else
            block->FirstChild = s;
        last = s;
    }
    Advance();
    Finish(block);
    return block;
}

// Reads one WHEN with its conditions. WHEN SQLCODE -803, ANY DO makes two handler records that
// share one statement, so code walking the handlers can meet the same statement more than once.
void TPsqlAnalyzer::ParseHandler(TStatement* block)
{
    Advance(); // WHEN
    std::vector<TWhenDo*> handlers;
    for (;;) {
        C.FHandlers.push_back(std::make_unique<TWhenDo>());
        TWhenDo* h = C.FHandlers.back().get();
        handlers.push_back(h);
        if (Is("ANY")) {
            h->Any = true;
            Advance();
        } else if (Is("SQLCODE")) {
            Advance();
            bool minus = false;
            if (Sym("-")) {
                minus = true;
                Advance();
            } else if (Sym("+")) {
                Advance();
            }
            if (Cur().Kind != TPsqlToken::tkNumber)
                SyntaxError();
            // The sign is a separate token and was noted above, because toInt sees just the
            // digits.
            h->SqlCode = Cur().Text.toInt() * (minus ? -1 : 1);
            Advance();
        } else if (Is("GDSCODE")) {
            Advance();
            h->GdsCode = ExpectName().Upper;
        } else if (Is("EXCEPTION")) {
            Advance();
            h->ExceptionName = ExpectName().Upper;
        } else if (Is("SQLSTATE")) {
            Advance();
            if (Cur().Kind != TPsqlToken::tkString)
                SyntaxError();
            // Kept as written, including the quotes.
            h->SqlState = Cur().Text;
            Advance();
        } else {
            SyntaxError();
        }
        if (Sym(",")) {
            Advance();
            continue;
        }
        break;
    }
    ExpectWord("DO");
    TStatement* s = ParseStatement(block);
    // Walks to the link that ends the list, which is either the block's own pointer or the Next of
    // the last handler. Handlers of a later WHEN are thus appended and the written order is kept.
    TWhenDo** tail = &block->Handlers;
    while (*tail)
        tail = &(*tail)->Next;
    for (TWhenDo* h : handlers) {
        h->Statement = s;
        *tail = h;
        tail = &h->Next;
    }
}

// Reads the variables after INTO or RETURNING_VALUES, with or without brackets and colons, and
// records each as an output of s. The token at the colon is kept, so that an unknown name is
// reported from there.
void TPsqlAnalyzer::ParseTargets(TStatement* s)
{
    bool bracket = Sym("(");
    if (bracket)
        Advance();
    for (;;) {
        const TPsqlToken& at = Cur();
        if (Sym(":"))
            Advance();
        if (!IsName(Cur()))
            SyntaxError();
        if ((IsWord(Cur(), "NEW") || IsWord(Cur(), "OLD")) && IsSym(Peek(), ".") && C.IsTrigger) {
            // ContextReference adds a question mark for the statement's text; a target is not part
            // of that text, so the mark is dropped.
            QStringList dummy;
            ContextReference(s, dummy, true);
        } else {
            UseVariable(s, Cur(), true, at);
            Advance();
        }
        if (Sym(",")) {
            Advance();
            continue;
        }
        break;
    }
    if (bracket)
        ExpectSym(")");
}

TStatement* TPsqlAnalyzer::ParseSql(TStatement* parent, const TPsqlToken& start)
{
    TStatement* s = NewStatement(TStatement::skSql, parent, start);
    bool select = Is("SELECT") || Is("WITH");
    Scan(
        s, smSql, [](const TPsqlToken& t) { return IsSym(t, ";"); }, select);
    // The kind follows from what Scan found: a select that recorded targets is a select into
    // variables. With variable analysis off no targets are recorded, and the kind stays skSql.
    if (select && !s->OutputVars.isEmpty())
        s->Kind = TStatement::skSelectInto;
    // Taken before Finish, so the length of the statement includes its semicolon.
    ExpectSym(";");
    Finish(s);
    return s;
}

// The way into a nested statement. Each level of recursion passes through here, which is what
// makes the nesting limit hold.
TStatement* TPsqlAnalyzer::ParseStatement(TStatement* parent)
{
    Nest();
    TStatement* s = ParseSimpleOrCompound(parent);
    Unnest();
    return s;
}

TStatement* TPsqlAnalyzer::ParseSimpleOrCompound(TStatement* parent)
{
    // Taken before the label, so a labelled loop starts at its label.
    const TPsqlToken& start = Cur();
    QString label;
    // A name and a colon count as a label only in front of a loop.
    if (IsName(Cur()) && IsSym(Peek(), ":") &&
        (IsWord(Peek(2), "FOR") || IsWord(Peek(2), "WHILE"))) {
        label = Cur().Upper;
        Advance();
        Advance();
    }
    auto semicolon = [](const TPsqlToken& t) { return IsSym(t, ";"); };
    TStatement* s = nullptr;
    if (Is("BEGIN")) {
        s = ParseBlock(parent);
        return s;
    }
    if (Is("IF")) {
        // An ELSE IF chain is read in a loop: its branches do not nest deeper.
        std::vector<TStatement*> chain;
        TStatement* owner = parent;
        for (;;) {
            // Each ELSE IF becomes the SecondChild of the branch before it and has that branch as
            // its parent, so the tree is as deep as the chain although the parser is not.
            TStatement* branch = NewStatement(TStatement::skIf, owner, Cur());
            if (chain.empty())
                s = branch;
            else
                chain.back()->SecondChild = branch;
            chain.push_back(branch);
            Advance();
            ExpectSym("(");
            if (Sym(")"))
                SyntaxError();
            Scan(branch, smExpr, [](const TPsqlToken& t) { return IsSym(t, ")"); });
            ExpectSym(")");
            ExpectWord("THEN");
            branch->FirstChild = ParseStatement(branch);
            // An inner IF read as the THEN statement has already taken an ELSE that follows it, so
            // ELSE belongs to the nearest IF.
            if (!Is("ELSE"))
                break;
            Advance();
            if (!Is("IF")) {
                branch->SecondChild = ParseStatement(branch);
                break;
            }
            owner = branch;
        }
        // The branches share one last token. Closing them from the last to the first gives each
        // its length and lets the observer see the inner ones first.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            Finish(*it);
        return s;
    }
    if (Is("WHILE")) {
        s = NewStatement(TStatement::skWhile, parent, start);
        s->Label = label;
        Advance();
        ExpectSym("(");
        if (Sym(")"))
            SyntaxError();
        Scan(s, smExpr, [](const TPsqlToken& t) { return IsSym(t, ")"); });
        ExpectSym(")");
        ExpectWord("DO");
        s->FirstChild = ParseStatement(s);
        Finish(s);
        return s;
    }
    if (Is("FOR") && (IsWord(Peek(), "SELECT") || IsWord(Peek(), "WITH"))) {
        s = NewStatement(TStatement::skForSelect, parent, start);
        s->Label = label;
        Advance();
        Scan(
            s, smSql, [](const TPsqlToken& t) { return IsWord(t, "DO") || IsWord(t, "AS"); }, true);
        // The scan halts at AS because AS CURSOR may follow. For FOR SELECT A AS B FROM T the
        // first scan leaves SELECT A; the word is added by hand, and the next scan continues the
        // same text, since Scan starts from the SqlText already there.
        while (Is("AS") && !IsWord(Peek(), "CURSOR")) {
            // AS inside the select list at depth 0 was not a stop: keep scanning
            s->SqlText += QLatin1String(" AS");
            Advance();
            Scan(
                s, smSql, [](const TPsqlToken& t) { return IsWord(t, "DO") || IsWord(t, "AS"); },
                true);
        }
        bool cursor = false;
        if (Is("AS")) {
            Advance();
            ExpectWord("CURSOR");
            const TPsqlToken& name = ExpectName();
            // Declared before the body is parsed, so the statements in the loop can find the
            // cursor.
            TCtxVariable* declared = DeclareVariable(name, true, true);
            declared->CursorStatement = s;
            cursor = true;
        }
        if (!cursor && FIntoOf != s && Is("DO")) {
            // A loop without INTO nor cursor; right after a table reference the server
            // reads DO as the table's alias and refuses the token after it.
            // The relation before DO: a name, or a procedure with its arguments.
            size_t relation = 1;
            // Counts back from the closing bracket to its opening one to reach the procedure name.
            // In FROM P(1) DO the opening bracket is three tokens back, so relation becomes 4, the
            // token P.
            if (IsSym(Prev(), ")")) {
                int depth = 0;
                size_t k = 1;
                for (; k <= P; ++k) {
                    if (IsSym(Prev(k), ")"))
                        ++depth;
                    else if (IsSym(Prev(k), "(") && --depth == 0)
                        break;
                }
                relation = k + 1;
            }
            const bool alias =
                IsWord(Prev(), "AS") ||
                (IsName(Prev(relation)) && !IsSym(Prev(relation + 1), ".") &&
                 (IsWord(Prev(relation + 1), "FROM") || IsWord(Prev(relation + 1), "JOIN") ||
                  IsSym(Prev(relation + 1), ",")));
            if (alias)
                Error(Loc("idsSyntaxError", "Syntax error"), Peek());
            SyntaxError();
        }
        ExpectWord("DO");
        s->FirstChild = ParseStatement(s);
        Finish(s);
        return s;
    }
    if (Is("FOR") && IsWord(Peek(), "EXECUTE") && IsWord(Peek(2), "STATEMENT")) {
        s = NewStatement(TStatement::skForExecStmt, parent, start);
        s->Label = label;
        Advance();
        Advance();
        Advance();
        Scan(s, smExpr, [](const TPsqlToken& t) { return IsWord(t, "INTO") || IsWord(t, "DO"); });
        if (Is("INTO")) {
            Advance();
            ParseTargets(s);
        }
        ExpectWord("DO");
        s->FirstChild = ParseStatement(s);
        Finish(s);
        return s;
    }
    // A label is still set here if FOR introduced neither a query nor EXECUTE STATEMENT; no other
    // statement may carry one.
    if (!label.isEmpty())
        SyntaxError();
    if (Is("SELECT") || Is("INSERT") || Is("UPDATE") || Is("DELETE") || Is("MERGE") || Is("WITH")) {
        return ParseSql(parent, start);
    }
    if (Is("EXECUTE") && IsWord(Peek(), "PROCEDURE")) {
        s = NewStatement(TStatement::skExecProc, parent, start);
        Advance();
        Advance();
        s->ObjectNames.append(ExpectName().Upper);
        // The procedure name has been passed, so the text is begun by hand and Scan appends the
        // arguments. EXECUTE PROCEDURE P(:A) ends up as EXECUTE PROCEDURE P ( ? ).
        s->SqlText = QStringLiteral("EXECUTE PROCEDURE ") + Prev().Text;
        Scan(s, smExpr,
             [](const TPsqlToken& t) { return IsSym(t, ";") || IsWord(t, "RETURNING_VALUES"); });
        if (Is("RETURNING_VALUES")) {
            Advance();
            ParseTargets(s);
        }
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("EXECUTE") && IsWord(Peek(), "STATEMENT")) {
        s = NewStatement(TStatement::skExecStmt, parent, start);
        Advance();
        Advance();
        Scan(s, smExpr, [](const TPsqlToken& t) { return IsSym(t, ";") || IsWord(t, "INTO"); });
        if (Is("INTO")) {
            Advance();
            ParseTargets(s);
        }
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("EXCEPTION")) {
        s = NewStatement(TStatement::skException, parent, start);
        Advance();
        // Without a name the statement raises the current exception again, and Name stays empty.
        if (IsName(Cur())) {
            s->Name = Cur().Upper;
            s->ObjectNames.append(Cur().Upper);
            Advance();
            if (!Sym(";"))
                Scan(s, smExpr, semicolon);
        }
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("EXIT") || Is("SUSPEND")) {
        s = NewStatement(Is("EXIT") ? TStatement::skExit : TStatement::skSuspend, parent, start);
        if (Is("SUSPEND"))
            C.HasSuspend = true;
        Advance();
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("LEAVE") || Is("BREAK") || Is("CONTINUE")) {
        // The three words share one kind, so the kind alone does not tell leaving a loop from
        // going on with it.
        s = NewStatement(TStatement::skLeave, parent, start);
        Advance();
        if (IsName(Cur())) {
            s->Label = Cur().Upper;
            Advance();
        }
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("OPEN") || Is("CLOSE") || Is("FETCH")) {
        int32_t kind = Is("OPEN")    ? TStatement::skOpen
                       : Is("CLOSE") ? TStatement::skClose
                                     : TStatement::skFetch;
        s = NewStatement(kind, parent, start);
        Advance();
        if (kind == TStatement::skFetch) {
            // FROM must follow, because a cursor may itself be named NEXT or FIRST.
            if ((Is("NEXT") || Is("PRIOR") || Is("FIRST") || Is("LAST")) &&
                IsWord(Peek(), "FROM")) {
                Advance();
            } else if (Is("ABSOLUTE") || Is("RELATIVE")) {
                Advance();
                Scan(s, smExpr, [](const TPsqlToken& t) { return IsWord(t, "FROM"); });
            }
            if (Is("FROM"))
                Advance();
        }
        const TPsqlToken& name = ExpectName();
        s->Name = name.Upper;
        TCtxVariable* cursor = C.Variables.FindCursor(name.Upper);
        if (!cursor && C.VariableAnalysis)
            NameError(Loc("idsCursorNotDeclared", "Cursor not declared"), name);
        // This is a link to the statement that defines the cursor, not a child of s. For a cursor
        // of a FOR loop it may be a loop around s, so code that walks the tree must not descend
        // through it without care.
        if (cursor)
            s->FirstChild = cursor->CursorStatement;
        if (kind == TStatement::skFetch && Is("INTO")) {
            Advance();
            ParseTargets(s);
        }
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("RETURN")) {
        s = NewStatement(TStatement::skReturn, parent, start);
        Advance();
        Scan(s, smExpr, semicolon);
        // FResult is null outside a function, and then RETURN has no output.
        if (FResult)
            s->OutputVars.append(FResult);
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("POST_EVENT")) {
        s = NewStatement(TStatement::skOneArg, parent, start);
        Advance();
        Scan(s, smExpr, semicolon);
        ExpectSym(";");
        Finish(s);
        return s;
    }
    if (Is("IN") && IsWord(Peek(), "AUTONOMOUS")) {
        s = NewStatement(TStatement::skAutonomous, parent, start);
        Advance();
        Advance();
        ExpectWord("TRANSACTION");
        ExpectWord("DO");
        s->FirstChild = ParseStatement(s);
        Finish(s);
        return s;
    }
    // A function called for its effect: RDB$SET_CONTEXT(...);
    if (Cur().Kind == TPsqlToken::tkName && IsSym(Peek(), "(")) {
        s = NewStatement(TStatement::skSql, parent, start);
        Scan(s, smExpr, semicolon);
        ExpectSym(";");
        Finish(s);
        return s;
    }
    // Assignment: name = value, NEW.col = value, :name = value
    {
        // Kept for two uses: the colon is reported as the place of an unknown target, and if this
        // is no assignment the position goes back so that the syntax error points at the first
        // token.
        size_t save = P;
        bool colon = Sym(":");
        if (colon)
            Advance();
        bool context = C.IsTrigger && (Is("NEW") || Is("OLD")) && IsSym(Peek(), ".") &&
                       IsName(Peek(2)) && IsSym(Peek(3), "=");
        if (context || (IsName(Cur()) && IsSym(Peek(), "="))) {
            s = NewStatement(TStatement::skSql, parent, start);
            if (context) {
                QStringList dummy;
                ContextReference(s, dummy, true);
            } else {
                UseVariable(s, Cur(), true, colon ? T[save] : Cur());
                Advance();
            }
            ExpectSym("=");
            if (Sym(";"))
                SyntaxError();
            // The scan begins after the equals sign, so SqlText holds just the right side; the
            // target is found in OutputVars. X = A + :B gives the text ? + ? with A and B as
            // inputs.
            Scan(s, smExpr, semicolon);
            ExpectSym(";");
            Finish(s);
            return s;
        }
        P = save;
    }
    SyntaxError();
}

// --- variable references ---------------------------------------------------------------------

TCtxVariable* TPsqlAnalyzer::Implicit(const QString& name, int16_t type, int16_t length)
{
    // Several uses of the same context word or column share one variable, so their usage flags add
    // up there.
    if (TCtxVariable* v = C.Variables.FindVariable(name))
        return v;
    auto v = std::make_unique<TIbCtxVariable>();
    v->Name = name;
    v->WrittenName = name;
    v->DataType = type;
    v->Length = length;
    v->Implicit = true;
    TCtxVariable* raw = v.get();
    C.Variables.Add(std::move(v));
    return raw;
}

void TPsqlAnalyzer::UseVariable(TStatement* s, const TPsqlToken& name, bool output,
                                const TPsqlToken& at)
{
    // Without analysis, or outside the body of a routine, names are neither looked up nor
    // reported.
    if (!C.VariableAnalysis || !FRoutine)
        return;
    TCtxVariable* v = C.Variables.FindVariable(name.Upper);
    if (!v) {
        // Placed at the colon, when there is one; the offending text runs on to the name's end.
        TPsqlToken span = at;
        // For :TOTAL with the colon at 10 and the name at 11 with length 5, the marked stretch is
        // 11 + 5 - 10 = 6 characters.
        if (name.Pos > at.Pos)
            span.Len = name.Pos + name.Len - at.Pos;
        NameError(Loc("idsUnknownVariable", "Unknown variable"), span);
        return;
    }
    // The flags are combined, so a variable both read and written ends with 3. The lists get an
    // entry per use, repeats included, in the order in which the names are met.
    if (output) {
        v->UsageFlags |= 2;
        s->OutputVars.append(v);
    } else {
        v->UsageFlags |= 1;
        s->InputVars.append(v);
    }
}

// NEW.col / OLD.col at the current token: an implicit variable "new.COL".
bool TPsqlAnalyzer::ContextReference(TStatement* s, QStringList& parts, bool output)
{
    // The prefix is made lower case, so new.COL cannot coincide with a plain name, which is stored
    // in upper case. The column is not looked up in a table, and its type is left at 0.
    QString prefix = Cur().Upper.toLower();
    const TPsqlToken& column = Peek(2);
    QString name = prefix + QLatin1Char('.') + column.Upper;
    if (C.VariableAnalysis) {
        TCtxVariable* v = Implicit(name, 0, 0);
        v->UsageFlags |= output ? 2 : 1;
        (output ? s->OutputVars : s->InputVars).append(v);
    }
    parts.append(QStringLiteral("?"));
    // Passes the three tokens NEW or OLD, the dot and the column. Callers have tested the first
    // two.
    Advance();
    Advance();
    Advance();
    return true;
}

// Decides by the neighbours whether a bare name in an expression stands for a variable. It looks
// around the current position, so t must be the current token. A name it accepts but the routine
// has not declared is reported by UseVariable.
bool TPsqlAnalyzer::IsVariableName(const TPsqlToken& t) const
{
    if (!IsName(t))
        return false;
    const TPsqlToken& prev = Prev();
    const TPsqlToken& next = Peek();
    // Parts of a qualified name, functions and the names of named arguments are not variables.
    if (IsSym(prev, ".") || IsSym(next, ".") || IsSym(next, "(") || IsSym(next, ":="))
        return false;
    if (t.Kind == TPsqlToken::tkName) {
        // A non-reserved word may name a variable; only a declared one counts.
        if (expressionKeywords().contains(t.Upper))
            return C.Variables.FindVariable(t.Upper) != nullptr && !IsWord(prev, "AS") &&
                   !IsWord(prev, "COLLATE");
        if (t.Upper.startsWith(QLatin1Char('_')) && next.Kind == TPsqlToken::tkString)
            return false; // character set introducer
    }
    if (IsWord(prev, "AS") || IsWord(prev, "COLLATE") || IsWord(prev, "SET") ||
        IsWord(prev, "SUB_TYPE") || IsWord(prev, "OF") || IsWord(prev, "COLUMN") ||
        IsWord(prev, "EXCESS"))
        return false;
    if (IsWord(prev, "FOR") && IsWord(Prev(2), "VALUE"))
        return false; // NEXT VALUE FOR generator
    if (IsSym(prev, "(") && IsWord(Prev(2), "GEN_ID"))
        return false;
    return true;
}

// Like IsVariableName it must be called for the current token. A quoted name before a bracket
// counts at once, since it cannot be a keyword or a built-in function with a syntax of its own.
bool TPsqlAnalyzer::IsRoutineCall(const TPsqlToken& t) const
{
    if (!IsName(t) || !IsSym(Peek(), "(") || IsSym(Prev(), ".") || IsWord(Prev(), "AS"))
        return false;
    if (t.Kind == TPsqlToken::tkQuoted)
        return true;
    return !expressionKeywords().contains(t.Upper) && !nonRoutineWords().contains(t.Upper) &&
           !contextVariables().contains(t.Upper);
}

bool TPsqlAnalyzer::IsOperandEdge(const TPsqlToken& t, QLatin1String symbol)
{
    switch (t.Kind) {
    case TPsqlToken::tkNumber:
    case TPsqlToken::tkString:
    case TPsqlToken::tkQuoted:
        return true;
    case TPsqlToken::tkName:
        // Keywords count as no operand, even those that stand for a value such as NULL. The test
        // for two operands in a row thus lets some faults pass but does not refuse correct
        // expressions such as A IS NULL.
        return !expressionKeywords().contains(t.Upper) && !operandOperators().contains(t.Upper);
    case TPsqlToken::tkSymbol:
        return t.Upper == symbol;
    default:
        return false;
    }
}

bool TPsqlAnalyzer::EndsOperand(const TPsqlToken& t)
{
    return IsOperandEdge(t, QLatin1String(")"));
}

bool TPsqlAnalyzer::StartsOperand(const TPsqlToken& t)
{
    return IsOperandEdge(t, QLatin1String(":"));
}

// Acts only if the next token closes something. X = A + ; is refused at the semicolon, while an
// operator before another token is left alone. An asterisk is taken for all columns after an
// opening bracket, a dot, SELECT, DISTINCT or ALL, and for a multiplication elsewhere.
void TPsqlAnalyzer::CheckOperand()
{
    const TPsqlToken& t = Cur();
    const TPsqlToken& next = Peek();
    if (!(next.Kind == TPsqlToken::tkEnd || IsSym(next, ";") || IsSym(next, ")") ||
          IsSym(next, ",")))
        return;
    bool needsOperand = false;
    if (t.Kind == TPsqlToken::tkSymbol)
        needsOperand =
            operandOperators().contains(t.Upper) ||
            (t.Upper == QLatin1String("*") && !IsSym(Prev(), "(") && !IsSym(Prev(), ".") &&
             !IsWord(Prev(), "SELECT") && !IsWord(Prev(), "DISTINCT") && !IsWord(Prev(), "ALL"));
    else if (t.Kind == TPsqlToken::tkName)
        needsOperand = operandOperators().contains(t.Upper) && !IsSym(Prev(), ".");
    if (needsOperand)
        Error(Loc("idsSyntaxError", "Syntax error"), next);
}

// Reads tokens until stop holds outside brackets, the end of the text or an END of the enclosing
// block; the stop token is left for the caller. On the way it builds SqlText, records inputs,
// outputs and object names, and checks brackets and operands. SqlText is joined by single spaces
// and has marks for variables, so the original wording must be taken from the source by position.
void TPsqlAnalyzer::Scan(TStatement* s, TScanMode mode, const TStop& stop, bool intoTargets)
{
    QStringList parts;
    // Text already present becomes the first part, which lets a caller prepare the beginning or
    // resume after a stop.
    if (!s->SqlText.isEmpty())
        parts.append(s->SqlText);
    int depth = 0;
    // One entry per open bracket that holds a select. It stores an index because SubStatements may
    // move in memory when it grows, and the depth tells which closing bracket ends it.
    struct TOpenSub {
        int Depth;
        size_t Index;
        int32_t Start;
    };
    std::vector<TOpenSub> subs;
    bool returning = false;
    int cases = 0;
    const bool analyse = C.VariableAnalysis;
    // The first token is exempt from the test for two operands in a row: what precedes it belongs
    // to the caller, such as the procedure name before arguments written without brackets.
    const size_t first = P;
    while (Cur().Kind != TPsqlToken::tkEnd) {
        const TPsqlToken& t = Cur();
        if (depth == 0 && stop(t))
            break;
        // Two operands in a row outside sub-selects (a character set introducer such as
        // _UTF8 before a string excepted).
        if (mode == smExpr && !FPlain && subs.empty() && P > first && EndsOperand(Prev()) &&
            StartsOperand(t) &&
            !(Prev().Kind == TPsqlToken::tkName && Prev().Upper.startsWith(QLatin1Char('_')) &&
              t.Kind == TPsqlToken::tkString))
            SyntaxError();
        if (IsWord(t, "CASE")) {
            ++cases;
        } else if (IsWord(t, "END") && !FPlain) {
            // Each CASE seen here expects its own END, so an END beyond those belongs to a block.
            // The loop stops there, and the caller then fails on the semicolon it expects.
            if (cases == 0)
                break; // the end of the enclosing block: the statement lacks its end
            --cases;
        }
        if (!FPlain) {
            if (depth > 0 && IsSym(t, ";"))
                SyntaxError(); // a bracket is not closed
            CheckOperand();
        }
        if (IsSym(t, "(")) {
            ++depth;
            if (IsWord(Peek(), "SELECT") || IsWord(Peek(), "WITH")) {
                C.SubStatements.push_back({11, Peek().Pos, 0});
                subs.push_back({depth, C.SubStatements.size() - 1, Peek().Pos});
            }
            parts.append(t.Text);
            Advance();
            continue;
        }
        if (IsSym(t, ")")) {
            if (depth == 0)
                SyntaxError();
            if (!subs.empty() && subs.back().Depth == depth) {
                TSubStatement& sub = C.SubStatements[subs.back().Index];
                // Runs from SELECT or WITH to the token before the closing bracket. In (SELECT 1)
                // SELECT is at 2 and 1 at 9, so the length is 9 + 1 - 2 = 8.
                sub.Length = Prev().Pos + Prev().Len - sub.StartPos;
                subs.pop_back();
            }
            --depth;
            parts.append(t.Text);
            Advance();
            continue;
        }
        // Tells the two uses of INTO in an INSERT apart: before RETURNING it names the table,
        // after it the target variables.
        if (depth == 0 && IsWord(t, "RETURNING"))
            returning = true;
        if (depth == 0 && (intoTargets || returning) && IsWord(t, "INTO") && FRoutine) {
            if (FIntoOf == s)
                SyntaxError(); // a second INTO
            // Also tells the FOR SELECT branch that this loop has targets. INTO and its targets
            // are left out of SqlText.
            FIntoOf = s;
            Advance();
            ParseTargets(s);
            continue;
        }
        // Must precede the general colon case, which would take NEW itself for the variable.
        if (IsSym(t, ":") && C.IsTrigger && (IsWord(Peek(), "NEW") || IsWord(Peek(), "OLD")) &&
            IsSym(Peek(2), ".") && IsName(Peek(3))) {
            Advance();
            ContextReference(s, parts, false);
            continue;
        }
        if (IsSym(t, ":") && IsName(Peek())) {
            size_t at = P;
            Advance();
            UseVariable(s, Cur(), false, T[at]);
            parts.append(QStringLiteral("?"));
            Advance();
            continue;
        }
        if (C.IsTrigger && (IsWord(t, "NEW") || IsWord(t, "OLD")) && IsSym(Peek(), ".") &&
            IsName(Peek(2))) {
            ContextReference(s, parts, false);
            continue;
        }
        // A word after a dot is a column that happens to have such a name and is copied as
        // written. Elsewhere the mark is written even outside a routine, though a variable is
        // recorded only inside one.
        if (t.Kind == TPsqlToken::tkName && !IsSym(Prev(), ".") &&
            contextVariables().contains(t.Upper)) {
            if (analyse && FRoutine) {
                const TImplicitType& type = contextVariables()[t.Upper];
                TCtxVariable* v = Implicit(t.Upper, type.Type, type.Length);
                v->UsageFlags |= 1;
                s->InputVars.append(v);
            }
            parts.append(QStringLiteral("?"));
            Advance();
            continue;
        }
        if (IsName(t) &&
            (IsWord(Prev(), "FROM") || IsWord(Prev(), "JOIN") || IsWord(Prev(), "UPDATE") ||
             (IsWord(Prev(), "INTO") && !intoTargets)) &&
            !IsSym(Peek(), "."))
            s->ObjectNames.append(t.Upper);
        else if (IsRoutineCall(t))
            s->ObjectNames.append(t.Upper);
        // Inside a sub-select bare names are columns, so there a variable is recognised by its
        // colon alone.
        if (mode == smExpr && subs.empty() && IsVariableName(t)) {
            UseVariable(s, t, false, t);
            parts.append(QStringLiteral("?"));
            Advance();
            continue;
        }
        parts.append(t.Text);
        Advance();
    }
    // Reached at the end of the text, or at an END, with a bracket still open.
    if (!subs.empty() || depth != 0)
        SyntaxError();
    s->SqlText = parts.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------------------------

bool TIbSqlParserCtx::Analyze()
{
    // Clears the earlier results first, so a context can be used again for another text. The
    // analyzer lives only for this call; what it found stays in the context, and true means that
    // no error text was stored.
    Reset();
    if (FText.isEmpty())
        return false;
    TPsqlAnalyzer analyzer(*this, FText);
    analyzer.Run();
    return ErrorText.isEmpty();
}

// Returns null for empty text and a context otherwise, also when the analysis failed, so callers
// must look at ErrorText. The options are copied before AnalyzeText because parsing depends on
// them: the type of a long NUMERIC, for one, follows from IsFirebird and Dialect.
std::unique_ptr<TIbSqlParserCtx> CreateAndAnalyze(const QString& text, int length,
                                                  const TAnalyzeOptions& options)
{
    if (text.isEmpty())
        return nullptr;
    auto ctx = std::make_unique<TIbSqlParserCtx>();
    ctx->IsFirebird = options.Firebird;
    ctx->TokenObserver = options.TokenObserver;
    ctx->TokenObserverData = options.TokenObserverData;
    ctx->ServerVersion = options.Version;
    ctx->Dialect = options.Dialect;
    ctx->AnalyzeText(text, length, options.VariableAnalysis, options.Terminator);
    return ctx;
}

// Turns a stored error into an exception for callers that just want a statement refused. The
// length -1 takes the whole text, and empty text passes without an exception.
void PrecompileCheck(const QString& text, const TAnalyzeOptions& options)
{
    auto ctx = CreateAndAnalyze(text, -1, options);
    if (ctx && !ctx->ErrorText.isEmpty())
        throw EPrecompilerError(ctx->GetPrecompilerError());
}

} // namespace harlock
