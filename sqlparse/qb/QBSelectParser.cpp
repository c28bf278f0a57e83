// The statement reader of the query model: the driver and the clause handlers of
// SELECT, INSERT, UPDATE and DELETE, expressions, condition trees and CASE, the FROM
// list with joins, procedure calls and derived tables, and subqueries handed to tabs
// of the owner's full builder.

#include "sqlparse/qb/QBClasses.h"
#include "sqlparse/qb/QBParser.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace harlock {

namespace {

// Upper bound for the passes of one reading loop, so that a loop that makes no progress ends in an
// error and not in a hang. It also limits real input: ParseExpression takes one token per pass, so
// an expression of a thousand or more tokens is refused even when it is well formed.
constexpr int kPassLimit = 1000;

// One shared empty list for calls of ParseExpression and ParseOperand that exempt no word from the
// stop kinds; a static object, so the reference stays valid after the call.
const QStringList& noWords()
{
    static const QStringList words;
    return words;
}

// Static, so there is one caption for the whole process and not one per parser: a parser in
// another tab sees what the last ParseDerivedTable stored, and hands it on as the parent caption
// of the next derived table.
QString& lastDerivedCaption()
{
    static QString caption;
    return caption;
}

// One token of an expression as the parser keeps it.
struct TExprToken {
    // The contents without the enclosing quotes. A quote character doubled inside is still doubled
    // here, until unescaped() makes it single.
    QString text;
    TQBTokenKinds kind;
    QChar quote;        // the quote it came from, or 0
    bool glued = false; // written without a blank before it (the string of X'41')
    // A quoted token does not match, so a "(" inside quotes is not counted as a bracket and a
    // quoted "." does not join name parts.
    bool Single(QChar ch) const { return quote.isNull() && text.size() == 1 && text[0] == ch; }
    // A token can carry the identifier and the string flag together; it then counts as a name only
    // if it really stood in quotes.
    bool Name() const { return (kind & qtkIdentifier) && !(kind & qtkString && quote.isNull()); }
};

// Nothing was read for the item; an empty or blank string is a value.
bool isEmptyItem(const TQBFunctionDef* item)
{
    return item->Kind != qikString && item->Text.isEmpty() && item->Arguments->Count() == 0;
}

// Tests for an overlap of flags, not for equality: a word that is a keyword or function as well as
// an identifier passes too. Callers that must leave keywords out test qtkKeyword themselves.
bool isOperandKind(TQBTokenKinds kind)
{
    return kind & (qtkBoolean | qtkIdentifier | qtkString | qtkDecimal | qtkNumber);
}

// The tokens from..to-1 are a name: parts joined by "." (the last may be "*").
bool isNameChain(const std::vector<TExprToken>& tokens, size_t from, size_t to)
{
    if (from >= to || !tokens[from].Name())
        return false;
    // Takes a dot and a part per step. For S . T . * there are five tokens: i is 1, then 3, and
    // the "*" passes because 3 + 2 equals the end. In T . * . B the "*" is not last, so the range
    // is no name.
    for (size_t i = from + 1; i < to; i += 2) {
        if (!tokens[i].Single(u'.') || i + 1 >= to)
            return false;
        const TExprToken& part = tokens[i + 1];
        if (!part.Name() && !(part.Single(u'*') && i + 2 == to))
            return false;
    }
    return true;
}

// The contents of a quoted token with the doubled quote characters made single.
QString unescaped(const QString& text, QChar quote)
{
    // A null quote means the token was not quoted, and such text has nothing to undo. With a
    // single quote, O''Brien becomes O'Brien.
    if (quote.isNull())
        return text;
    QString doubled(2, quote);
    QString result = text;
    result.replace(doubled, QString(quote));
    return result;
}

} // namespace

// A node of the temporary tree that the condition readers build before anything is written to the
// model. It is either a leaf, with a criterion, or a group with members. The criteria live in the
// scratch list of ParseConditions, so a tree must not be used after that list is gone.
struct TQBSelectParser::TCondNode {
    TQBCriterion* leaf = nullptr; // a condition of the scratch list, or a group
    // How the members are joined, meaningful when leaf is null: 0 is AND, 1 is OR, 2 is the
    // negated OR (None), 3 the negated AND (Not all), and 4 a NOT around one member.
    // ParseConditions copies the number into GroupKind, so the codes must agree with the model's.
    uint8_t group = 0;
    std::vector<std::unique_ptr<TCondNode>> members;
};

// ---------------------------------------------------------------------------
// Owner questions

bool TQBSelectParser::IsMainQuery() const
{
    // A parser without an owner stands alone and counts as the main query.
    return !FQueryOwner || FQueryOwner->IsMainQuery(this);
}

bool TQBSelectParser::IsSubQueryAlias(const QString& name) const
{
    if (!FQueryOwner || !FQueryOwner->HasFullBuilder() || name.isEmpty())
        return false;
    const QString quoted = Scanner ? Scanner->QuotedQualifiedName(name) : name;
    for (const QString& alias : FQueryOwner->QueryAliases()) {
        if (alias.isEmpty())
            continue;
        // Both spellings are compared without regard to case, so a name given plain also finds an
        // alias that is stored in its quoted form.
        if (alias.compare(name, Qt::CaseInsensitive) == 0
            || alias.compare(quoted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TQBSelectParser::LastDerivedCaption()
{
    return lastDerivedCaption();
}

void TQBSelectParser::SetLastDerivedCaption(const QString& caption)
{
    lastDerivedCaption() = caption;
}

void TQBSelectParser::PropagateParseResult(bool isFullBuilder, bool ok)
{
    // A failure is taken from anyone, a success only from the full builder. ParseSubQuery passes
    // false for isFullBuilder, so a subquery that parsed well cannot wipe out the failure of an
    // earlier one.
    if (ok != ParsedOK && (!ok || isFullBuilder))
        ParsedOK = ok;
}

bool TQBSelectParser::IsJoinWord(const QString& text) const
{
    // CROSS and NATURAL are missing here; ParseTableReference deals with them itself. OUTER is
    // listed although no join starts with it: ParseTableList then hands it to ParseJoin, which
    // refuses it because no JOIN follows directly.
    for (const char* word : {"INNER", "OUTER", "LEFT", "RIGHT", "FULL", "JOIN"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Token helpers

void TQBSelectParser::Next()
{
    // The text handed back is dropped: the helpers below read the token, its kind and its place
    // from the scanner's own fields, which NextToken has just changed.
    QString token;
    Scanner->NextToken(token);
}

// Works out from the text whether the current token stood in quotes. TokenStart points at the
// first character of the contents, so the opening quote is the character before it. The kind is
// tested as well because other tokens can follow a quote: in "A",B the comma at position 4 comes
// right after the closing quote at position 3, but is no text or name.
bool TQBSelectParser::TokenQuoted() const
{
    const int before = Scanner->TokenStart - 1;
    if (before < 1 || before > Scanner->TextLength || (Scanner->Kind & qtkEnd))
        return false;
    const QChar ch = Scanner->Text[before - 1];
    return (Scanner->IsQuote(ch) || Scanner->IsIdentQuote(ch))
           && (Scanner->Kind & (qtkString | qtkIdentifier));
}

// Compares the whole token without regard to case. A quoted token does not match, so a column
// named "FROM" in quotes does not end a list, and the end of the text matches no word.
bool TQBSelectParser::IsWord(const QString& word) const
{
    return !(Scanner->Kind & qtkEnd) && Tok().compare(word, Qt::CaseInsensitive) == 0
           && !TokenQuoted();
}

bool TQBSelectParser::IsChar(QChar ch) const
{
    // Tokens of string or identifier kind are left out, so a quoted name or text of one character
    // cannot pass for a bracket, comma or dot.
    return Tok().size() == 1 && Tok()[0] == ch && !(Scanner->Kind & (qtkString | qtkIdentifier));
}

bool TQBSelectParser::IsPlainKeyword() const
{
    return (Scanner->Kind & qtkKeyword) && !TokenQuoted();
}

bool TQBSelectParser::NextIsWord(const QString& word)
{
    // Looks one token ahead and then restores the scanner, so the current token is the same before
    // and after. What is found has to be read again with Next.
    const TQBSQLScanner::TState state = Scanner->SaveState();
    Next();
    const bool is = IsWord(word);
    Scanner->RestoreState(state);
    return is;
}

// Reads a name of one or more parts joined by dots, S.T.C giving S, T and C, and leaves the
// scanner on the token after it. The caller has already checked that the current token can start a
// name. A dot without an identifier behind it sets qpsError and returns false, with the parts read
// so far still in the list.
bool TQBSelectParser::ReadNameParts(QStringList& parts, bool unquoted)
{
    // With unquoted set, doubled quote characters inside a quoted part are made single, as the
    // model keeps column names; otherwise the token text is passed on unchanged, as table names
    // are built from it.
    auto part = [&] {
        return unquoted ? unescaped(Tok(), TokenQuoted() ? Scanner->IdentQuoteChar() : QChar())
                        : Tok();
    };
    parts << part();
    Next();
    while (IsChar(u'.')) {
        Next();
        if (!(TokKind() & qtkIdentifier)) {
            State = qpsError;
            return false;
        }
        parts << part();
        Next();
    }
    return true;
}

bool TQBSelectParser::ParseOperand(TQBFunctionDef* item, int flags,
                                   const QStringList& stopExemptions, TQBTokenKinds stopKinds)
{
    TQBTableDef* none = nullptr;
    ParseExpression(item, &none, flags, stopExemptions, stopKinds);
    if (State == qpsError)
        return false;
    // ParseExpression accepts an expression of no tokens and leaves it to the caller to judge; an
    // operand must not be missing, so that case becomes an error here. An empty text in quotes
    // still counts as a value.
    if (isEmptyItem(item)) {
        State = qpsError;
        return false;
    }
    return true;
}

void TQBSelectParser::TakeOuterMark(TQBFunctionDef* item)
{
    // The mark arrives as one token. Operands that may carry it are read with qtkExtraOperator
    // among the stop kinds; without that, ParseExpression would take the mark into the operand's
    // text before this test.
    if ((TokKind() & qtkExtraOperator) && Tok() == QStringLiteral("(+)")) {
        item->OuterMark = true;
        Next();
    }
}

bool TQBSelectParser::IsIntroducer()
{
    // _CHARSET before a quoted text: a word of no class of its own.
    if (TokKind() || TokenQuoted() || !Tok().startsWith(u'_'))
        return false;
    // The word counts as an introducer only by what follows it: a quoted text, or the X of a
    // hexadecimal literal, as in _UTF8 'abc' and _UTF8 X'41'. The look ahead is undone before
    // returning.
    const TQBSQLScanner::TState state = Scanner->SaveState();
    Next();
    const bool string = (TokKind() & qtkString) && TokenQuoted();
    const bool hex = Tok().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 && !TokenQuoted();
    Scanner->RestoreState(state);
    return string || hex;
}

// Tells whether a keyword at the current place is a value and not the start of a clause. Some
// words are values alone, such as NULL; some only before "(", such as CAST; and DATE, TIME and
// TIMESTAMP only before a quoted text. The scanner is put back afterwards, so this can be asked
// anywhere in a condition.
bool TQBSelectParser::IsValueKeyword()
{
    if (!IsPlainKeyword())
        return false;
    static const QStringList values = {
        "NULL",         "CURRENT_DATE", "CURRENT_TIME",       "CURRENT_TIMESTAMP",   "CURRENT_USER",
        "CURRENT_ROLE", "USER",         "CURRENT_CONNECTION", "CURRENT_TRANSACTION", "ROW_COUNT",
        "GDSCODE",      "SQLCODE",      "LOCALTIME",          "LOCALTIMESTAMP"};
    for (const QString& word : values)
        if (IsWord(word))
            return true;
    static const QStringList calls = {"TRIM",      "POSITION",         "CHAR_LENGTH",
                                      "CHARACTER_LENGTH", "OCTET_LENGTH", "NULLIF",
                                      "CAST",      "EXTRACT",          "SUBSTRING"};
    static const QStringList typed = {"DATE", "TIME", "TIMESTAMP"};
    const TQBSQLScanner::TState state = Scanner->SaveState();
    bool is = false;
    for (const QString& word : calls) {
        if (IsWord(word)) {
            Next();
            is = IsChar(u'(');
            break;
        }
    }
    if (!is) {
        for (const QString& word : typed) {
            if (IsWord(word)) {
                Next();
                is = (Scanner->Kind & qtkString) && TokenQuoted();
                break;
            }
        }
    }
    Scanner->RestoreState(state);
    return is;
}

QString TQBSelectParser::FormatToken(const QString& text, TQBTokenKinds kind) const
{
    // The order of the tests decides for words with several flags: a name keeps its letters,
    // because their case may matter, and a word that is both function and keyword follows the
    // function setting.
    if (kind & qtkIdentifier)
        return text;
    if (kind & qtkFunction)
        return FormatFunctionName(text);
    if (kind & qtkKeyword)
        return FormatKeyword(text);
    return text;
}

QString TQBSelectParser::RequoteToken(const QString& text, TQBTokenKinds kind, QChar quote) const
{
    // A token with both flags is settled by its quote: in a string quote it is a text, otherwise a
    // name. A token with the string flag alone is a text whatever quote it had.
    if ((kind & qtkString) && (!(kind & qtkIdentifier) || Scanner->IsQuote(quote))) {
        // The contents still hold their doubled quotes: made single, then written with
        // the string quote of the dialect.
        return QuoteText(unescaped(text, quote), Scanner->StringQuoteChar(),
                         Scanner->StringQuoteChar());
    }
    if (kind & qtkIdentifier)
        return Scanner->QuotedNamePart(unescaped(text, quote));
    return text;
}

// Decides the spacing of the rebuilt text from two neighbouring tokens. The first rule that fits
// wins, so their order matters: the guard against comments comes before the rules that would push
// two operators together. Kinds are looked at as well as characters, since a quoted "." needs
// other spacing than the dot of a name.
bool TQBSelectParser::NeedsBlankBetween(const QString& previous, const QString& current,
                                        TQBTokenKinds currentKind,
                                        TQBTokenKinds previousKind) const
{
    if (previous.isEmpty())
        return false;
    // A word of no class (an introducer such as _UTF8) is text as well.
    const bool prevText =
        (previousKind & (qtkString | qtkIdentifier)) ||
        (!previousKind && (previous[0].isLetterOrNumber() || previous[0] == u'_'));
    const bool curText = currentKind & (qtkString | qtkIdentifier);
    // Two characters that would open a comment stay apart.
    if (!prevText && !curText && !previous.isEmpty() && !current.isEmpty()
        && ((previous.back() == u'-' && current.front() == u'-')
            || (previous.back() == u'/' && current.front() == u'*')))
        return true;
    // Nothing follows these with a blank: the dot of a name, an opening bracket, the colon of a
    // parameter. The next test does the same for characters that close up to what stands before
    // them.
    if (!prevText && previous.size() == 1 && QStringLiteral(".([{:#&@").contains(previous[0]))
        return false;
    if (!curText && current.size() == 1 && QStringLiteral(".,)]}").contains(current[0]))
        return false;
    const bool prevOperator = previousKind & (qtkArithmetic | qtkComparison);
    const bool curOperator = currentKind & (qtkArithmetic | qtkComparison);
    // A bracket gets a blank after an operator and none after a word, which gives A * (B) but
    // COUNT(A).
    if (!curText && current.size() == 1 && QStringLiteral("([{").contains(current[0]))
        return prevOperator;
    if (prevOperator && curOperator)
        return false;
    // Keeps the sign with its number. The binary minus is treated alike, so A - 5 is written as A
    // -5, which has the same meaning.
    if (!prevText && previous == QStringLiteral("-") && (currentKind & (qtkNumber | qtkDecimal)))
        return false;
    return true;
}

int TQBSelectParser::GetErrorCode(const QString& token, TQBTokenKinds kind) const
{
    Q_UNUSED(token);
    // The kind alone decides: a statement that stops too early is reported differently from a
    // token that does not fit.
    return (kind & qtkEnd) ? qbeUnexpectedEnd : qbeInvalidToken;
}

// Reports an error and does not return: it marks the parse as failed, calls the error event and
// throws. Callers such as ParseSubQuery rely on this and do not return after the call.
void TQBSelectParser::ReportError(int code, const QString& token, int line, int column, int start)
{
    ParsedOK = false;
    EQBParserError error(code, line, column, token);
    // Both start and TokenStart count from 1 while Offset counts from 0, hence the minus one. With
    // a BaseOffset of 10 and a start of 5 the offset is 14. A start that is not positive means the
    // current token.
    error.Offset = Scanner->BaseOffset + (start > 0 ? start : Scanner->TokenStart) - 1;
    // Set before the throw, so that a Parse the exception passes through rethrows it and does not
    // call the error event a second time.
    error.Reported = true;
    if (OnParserErrorW)
        OnParserErrorW(this, QString::fromUtf8(error.what()), token, line, column);
    throw error;
}

// ---------------------------------------------------------------------------
// Driver

void TQBSelectParser::Clear()
{
    // Listeners hear of the clearing while the old contents are still there. During destruction
    // they are not called.
    if (!Destroying())
        NotifyModelListeners([](TQBModelListener* l) { l->ModelCleared(); });
    Joins->Clear();
    Tables->Clear();
    Where->Clear();
    Where->GroupKind = 0;
    GroupBy->clear();
    Having->Clear();
    Having->GroupKind = 0;
    OrderBy->Clear();
    Values->Clear();
    Values->SubQuery = nullptr;
    TargetColumns.clear();
    DefaultValues = false;
    // The scanner loses its text too, so whoever wants to parse that text again has to copy it
    // before calling Clear.
    Scanner->SetText(QString());
    ParsedOK = true;
}

void TQBSelectParser::ParseText(const QString& text)
{
    ErrorCode = 0;
    // A blank text is a valid, empty query: the model is emptied, ParsedOK ends up true and no
    // error is raised.
    if (text.trimmed().isEmpty()) {
        Clear();
        return;
    }
    // Scanned by the parse, which reports a text that fails at its first token too.
    Scanner->Text = text;
    // Only the raw fields are set, because Parse picks the text up from Scanner->Text and calls
    // SetText itself, inside its try block.
    Scanner->TextLength = int(text.size());
    Parse();
}

// Runs the statement as a state machine. A handler starts on the token that belongs to its clause,
// reads as far as it can and sets State to what comes next. To fail, it sets qpsError and leaves
// the scanner on the offending token, whose text and place are then reported; ErrorCode is set
// only where a more exact code is known.
void TQBSelectParser::Parse()
{
    ParsedOK = true;
    // Copied first, since Clear empties the scanner's text.
    const QString text = Scanner->Text;
    Clear();
    State = qpsStart;
    ErrorCode = 0;
    UnionStart = 0;
    CurrentTable.clear();
    LastTableName.clear();
    JoinLeftTable.clear();
    JoinRightTable.clear();
    PendingJoinKind = jkInner;
    FJoinOpenBrackets = 0;
    int passes = 0;
    try {
        Scanner->SetText(text);
        // Subqueries parse with their parent's Depth plus one, so this stops endless nesting
        // before the first token is looked at.
        if (Depth > kQBMaxNesting) {
            State = qpsError;
            ErrorCode = qbeGeneral;
        }
        while (State != qpsError && State != qpsFinished && passes < kPassLimit) {
            ++passes;
            switch (State) {
            case qpsStart: ParseStatementKind(); break;
            case qpsOptions: ParseSelectOptions(); break;
            case qpsColumns: ParseColumnList(); break;
            case qpsInto: ParseInto(); break;
            case qpsFrom: ParseFrom(); break;
            case qpsTableList: ParseTableList(); break;
            case qpsWhere: ParseWhere(); break;
            case qpsGroupBy: ParseGroupBy(); break;
            case qpsHaving: ParseHaving(); break;
            case qpsOrderBy: ParseOrderBy(); break;
            case qpsTail: ParseTail(); break;
            case qpsTarget: ParseTargetTable(); break;
            case qpsInsertValues: ParseInsertValues(); break;
            default: State = qpsError; break;
            }
            // qpsUnion ends the loop without being an error: the rest of the text is another
            // SELECT, whose place ParseUnionStart has stored in UnionStart, UnionLine and
            // UnionColumn.
            if (State == qpsError || State == qpsUnion || State == qpsFinished)
                break;
            // A handler may have read up to the end and still named a next state; with nothing
            // left to read, the statement is complete.
            if (AtEnd()) {
                State = qpsFinished;
                break;
            }
            // Steps over the word that led to the new state, such as FROM, WHERE or the BY of
            // GROUP BY. The states listed here begin on a token they still need: the first column,
            // the first table, the target name, VALUES, or the word to be reported.
            if (State != qpsColumns && State != qpsTableList && State != qpsTail
                && State != qpsTarget && State != qpsInsertValues)
                Next();
        }
        if (State == qpsFinished && Scanner->Token == QStringLiteral(";")) {
            // Only terminators may follow: what else comes is another statement.
            while (Scanner->Token == QStringLiteral(";"))
                Next();
            if (!Scanner->Token.isEmpty())
                ReportError(qbeSecondStatement, Tok(), Scanner->TokenLine, Scanner->TokenColumn);
        }
    } catch (const EPassCountError&) {
        // This handler must come before the one for EQBParserError, its base class. The error is
        // turned into a state, so that the common report below gives it the current token.
        State = qpsError;
        ErrorCode = qbeGeneral;
    } catch (const EQBParserError& e) {
        ParsedOK = false;
        // An error that was thrown without ReportError gets its event here; ReportError then
        // throws a new error with the offset filled in. One already reported is passed on as it
        // is.
        if (!e.Reported) {
            ErrorCode = e.Code();
            ReportError(e.Code(), e.Token(), e.Line(), e.Position());
        }
        throw;
    }
    if (State == qpsError || passes >= kPassLimit) {
        if (passes >= kPassLimit && State != qpsError)
            ErrorCode = qbeGeneral;
        // A code set by a handler wins. Otherwise the token decides between an unexpected end and
        // an invalid token.
        const int code = ErrorCode != 0 ? ErrorCode : GetErrorCode(Tok(), TokKind());
        ReportError(code, Tok(), Scanner->TokenLine, Scanner->TokenColumn);
    }
}

// ---------------------------------------------------------------------------
// Statement kinds and select options

void TQBSelectParser::ParseStatementKind()
{
    // Failure is the starting assumption, so each early return below is an error unless State has
    // been set by then. Several handlers work this way.
    State = qpsError;
    if (IsWord(QStringLiteral("SELECT"))) {
        StatementKind = qskSelect;
        State = qpsOptions;
        return;
    }
    const bool changing = IsWord(QStringLiteral("INSERT")) || IsWord(QStringLiteral("UPDATE"))
                          || IsWord(QStringLiteral("DELETE"));
    // An owner that admits only SELECT gives INSERT, UPDATE and DELETE an error code of their own;
    // any other word is reported as an invalid token.
    if (FQueryOwner && FQueryOwner->OnlySelect()) {
        if (changing)
            ErrorCode = qbeOnlySelect;
        return;
    }
    if (IsWord(QStringLiteral("INSERT"))) {
        // INSERT is recognised only with INTO behind it. The scanner stays on INTO, and Parse
        // steps over it as it steps over SELECT or UPDATE.
        Next();
        if (!IsWord(QStringLiteral("INTO")))
            return;
        StatementKind = qskInsert;
    } else if (IsWord(QStringLiteral("UPDATE"))) {
        StatementKind = qskUpdate;
    } else if (IsWord(QStringLiteral("DELETE"))) {
        StatementKind = qskDelete;
    } else {
        return;
    }
    State = qpsOptions;
}

void TQBSelectParser::ParseSelectOptions()
{
    State = qpsError;
    Distinct = false;
    SelectAll = false;
    if (StatementKind == qskSelect) {
        if (IsWord(QStringLiteral("DISTINCT"))) {
            Distinct = true;
            Next();
        } else if (IsWord(QStringLiteral("ALL"))) {
            SelectAll = true;
            Next();
        }
    }
    switch (StatementKind) {
    case qskDelete:
        // FROM stays the current token, because ParseTargetTable tests for it again and skips it.
        if (IsWord(QStringLiteral("FROM")))
            State = qpsTarget;
        break;
    case qskSelect:
        if (AtEnd() || IsWord(QStringLiteral("FROM")))
            break;
        // The tokens that can begin a column: a star, a bracket, a parameter's colon, a minus
        // sign, an operand or function, a keyword that is a value, or a character set introducer.
        // Anything else is refused here, before a list is begun.
        if (IsChar(u'*') || IsChar(u'(') || IsChar(u':') || IsChar(u'-') ||
            (TokKind() &
             (qtkNumber | qtkDecimal | qtkString | qtkIdentifier | qtkFunction | qtkBoolean)) ||
            IsValueKeyword() || IsIntroducer())
            State = qpsColumns;
        break;
    default:
        if (TokKind() & qtkIdentifier)
            State = qpsTarget;
        break;
    }
}

void TQBSelectParser::ParseInto()
{
    State = qpsError;
}

void TQBSelectParser::ParseTail()
{
    // Clauses the handlers do not know end up here and are refused. Parse does not step before
    // this state, so the error names the word that began the clause.
    State = qpsError;
}

void TQBSelectParser::ParsePlan()
{
    State = qpsError;
}

void TQBSelectParser::ParseFrom()
{
    // A state of its own so that Parse steps over FROM between the column list and the first
    // table.
    State = qpsTableList;
}

// ---------------------------------------------------------------------------
// Column lists

TQBTableDef* TQBSelectParser::HolderTable(bool create)
{
    // The table without name and alias collects columns whose table is not known yet, because the
    // select list is read before FROM. MergeTable later gives it the name of a table of the list.
    // With create false a missing holder gives null.
    for (int t = 0; t < Tables->Count(); ++t) {
        TQBTableDef* table = Tables->Items(t);
        if (table->Name.isEmpty() && table->Alias.isEmpty())
            return table;
    }
    return create ? Tables->Add() : nullptr;
}

// Reads the select list, the target columns of an INSERT, or the assignments of an UPDATE, and
// ends on the word or bracket that closes the list. The next state depends on that word. On an
// error the tables are emptied, so that no half-read list stays in the model.
void TQBSelectParser::ParseColumnList()
{
    // For the changing statements ParseTargetTable has already put the target in as the first
    // table; a SELECT has no target.
    TQBTableDef* target = StatementKind == qskSelect ? nullptr : (Tables->Count() ? Tables->Items(0) : nullptr);
    if (StatementKind == qskInsert && IsChar(u'('))
        Next();
    if (StatementKind == qskUpdate && IsWord(QStringLiteral("SET")))
        Next();
    int passes = 0;
    auto ended = [this] {
        return State == qpsError || State == qpsFinished || State == qpsInto || State == qpsFrom
               || State == qpsWhere || State == qpsTail || State == qpsInsertValues;
    };
    while (!ended()) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        if (AtEnd()) {
            // A SELECT needs its FROM list; the columns of an UPDATE may end it.
            State =
                StatementKind == qskInsert || StatementKind == qskSelect ? qpsError : qpsFinished;
            break;
        }
        // A target column may be named like a keyword that reserves nothing (ACTIVE).
        const bool keywordColumn = StatementKind != qskSelect && IsPlainKeyword() &&
                                   !IsWord(QStringLiteral("WHERE")) && [this] {
                                       const TQBSQLScanner::TState state = Scanner->SaveState();
                                       Next();
                                       const bool name =
                                           IsChar(u',') || IsChar(u')') || IsChar(u'=');
                                       Scanner->RestoreState(state);
                                       return name;
                                   }();
        // A keyword that cannot be a value ends the list. Words that are also functions or
        // identifiers go on to be read as columns, as do the keywords found to be target column
        // names above.
        if (IsPlainKeyword() && !keywordColumn && !(TokKind() & (qtkFunction | qtkIdentifier))
            && !IsValueKeyword()) {
            if (StatementKind == qskSelect) {
                if (IsWord(QStringLiteral("FROM")))
                    State = qpsFrom;
                else if (IsWord(QStringLiteral("INTO")))
                    State = qpsInto;
                else
                    State = qpsError;
            } else if (StatementKind == qskUpdate) {
                State = IsWord(QStringLiteral("WHERE")) ? qpsWhere : qpsTail;
            } else {
                State = qpsError;
            }
            break;
        }
        if (StatementKind != qskSelect) {
            // A target column, possibly qualified by the target table.
            if (!target || !((TokKind() & qtkIdentifier) || keywordColumn)) {
                State = qpsError;
                break;
            }
            QStringList parts;
            if (!ReadNameParts(parts, true))
                return;
            // The last part is the column, what stands before it the qualifier. That must be the
            // target's name or, in an UPDATE, its alias: UPDATE T X SET X.A = 1 is accepted, and a
            // column of another table is not.
            const QString name = parts.takeLast();
            if (!parts.isEmpty()) {
                const QString qualifier = parts.join(u'.');
                const bool ok = Tables->SameName(qualifier, target->Name)
                                || (StatementKind == qskUpdate
                                    && Tables->SameName(qualifier, target->Alias));
                if (!ok) {
                    State = qpsError;
                    break;
                }
            }
            QString value;
            if (StatementKind == qskUpdate) {
                if (!IsChar(u'=')) {
                    State = qpsError;
                    break;
                }
                Next();
                // A throwaway item: ParseExpression needs something to fill, but only the
                // normalised text in FLastExpressionText is kept. NULL is exempted because as a
                // keyword it would otherwise stop the expression before it began.
                TQBFunctionDef item(nullptr);
                item.SetParser(this);
                TQBTableDef* none = nullptr;
                ParseExpression(&item, &none, 0, {QStringLiteral("NULL")}, qtkKeyword);
                if (State == qpsError)
                    break;
                value = FLastExpressionText;
                if (value.isEmpty()) {
                    State = qpsError;
                    break;
                }
                // An empty ValueText stands for NULL, while a missing expression was refused just
                // above. A quoted 'NULL' keeps its quotes in the text, so it does not match and
                // remains a string.
                if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                    value.clear();
            }
            TQBFieldDef* column = target->Fields->Add();
            column->Text = name;
            column->Alias = name;
            column->Kind = qikColumn;
            column->ValueText = value;
        } else if (IsChar(u'(') && NextIsWord(QStringLiteral("SELECT"))) {
            // A subquery column.
            TQBSelectParser* sub = ParseBracketedSubQuery();
            if (!sub)
                break;
            // ParseBracketedSubQuery leaves the scanner on the closing bracket.
            Next();
            TQBFieldDef* field = HolderTable(true)->Fields->Add();
            field->IsSubQuery = true;
            field->SubQuery = sub;
            // SetKind gives the field an alias, and Text is built from it on the next line. Both
            // come before the alias of the SQL text is read, so that alias replaces the generated
            // one without changing Text.
            field->SetKind(qikExpression);
            field->Text = u'_' + field->Alias;
            const bool as = IsWord(QStringLiteral("AS"));
            if (as)
                Next();
            // After AS a keyword that is also an identifier may be the alias. Without AS it is not
            // taken, since it may begin the next clause.
            if ((TokKind() & qtkIdentifier) && (as || !IsPlainKeyword())) {
                field->Alias =
                    unescaped(Tok(), TokenQuoted() ? Scanner->IdentQuoteChar() : QChar());
                Next();
            } else if (as) {
                State = qpsError;
                break;
            }
            // Without an alias the column keeps the one its kind gave it.
        } else {
            ParseSelectItem();
            if (State == qpsError)
                break;
        }
        if (IsChar(u',')) {
            Next();
        } else if (StatementKind == qskInsert && IsChar(u')')) {
            // The closing bracket of the target columns must lead to the values. The word after it
            // stays current, because ParseInsertValues looks at it.
            Next();
            if (IsWord(QStringLiteral("VALUES")) || IsWord(QStringLiteral("VALUE"))
                || IsWord(QStringLiteral("SELECT")))
                State = qpsInsertValues;
            else
                State = qpsError;
        } else if (StatementKind == qskUpdate && AtEnd()) {
            State = qpsFinished;
        } else if (StatementKind != qskSelect && !IsPlainKeyword()) {
            State = qpsError;
        } else if (StatementKind == qskSelect && !IsPlainKeyword() && !AtEnd()) {
            // Two items without a comma between them.
            State = qpsError;
        }
    }
    if (State == qpsError) {
        Tables->Clear();
        return;
    }
    // A bare "*" is no column list. (Not through the column texts: writing a column
    // of a subquery gives it an alias.)
    if (StatementKind == qskSelect && Tables->Count() == 1 && Tables->Items(0)->Fields->Count() == 1) {
        // Only the lone star matches: ParseExpression makes it qikPlain, whereas T.* is a name and
        // becomes qikColumn, so that one stays in the list.
        const TQBFieldDef* only = Tables->Items(0)->Fields->Items(0);
        if (only->Kind == qikPlain && only->Text == QStringLiteral("*") && only->Arguments->Count() == 0)
            Tables->Items(0)->Fields->Clear();
    }
}

void TQBSelectParser::ParseSelectItem()
{
    // Read into a local field first, because the table the column belongs to is known only after
    // its qualifier has been read. Flags 3 lets ParseExpression create a table for that qualifier
    // (1) and take an alias (2).
    TQBFieldDef item(nullptr);
    item.SetParser(this);
    TQBTableDef* table = nullptr;
    if (IsWord(QStringLiteral("CASE")))
        ParseCase(&item, &table);
    else
        ParseExpression(&item, &table, 3, {QStringLiteral("AS"), QStringLiteral("NULL")},
                        qtkKeyword);
    if (State == qpsError)
        return;
    // A CASE without an operand has no text and no arguments but is still a complete item.
    if (isEmptyItem(&item) && !item.IsCase) {
        State = qpsError;
        return;
    }
    // No table came back, as for a calculated expression, so the column goes to the nameless
    // table.
    if (!table)
        table = HolderTable(true);
    TQBFieldDef* column = table->Fields->Add();
    column->Assign(item);
    // Calculated columns need an alias that no other column has. An empty one, or one already used
    // in any table, is replaced by a generated name that begins with FIELD_; plain columns keep
    // what they have.
    if (column->Kind != qikColumn && column->Kind != qikPlain) {
        bool taken = column->Alias.isEmpty();
        for (int t = 0; !taken && t < Tables->Count(); ++t) {
            TQBFieldDefs* fields = Tables->Items(t)->Fields;
            for (int f = 0; f < fields->Count(); ++f)
                if (fields->Items(f) != column && Tables->SameName(fields->Items(f)->Alias, column->Alias))
                    taken = true;
        }
        if (taken) {
            column->Alias.clear();
            column->Alias = Tables->MakeUniqueAlias(QStringLiteral("FIELD_"), true);
        }
    }
}

// ---------------------------------------------------------------------------
// Expressions

void TQBSelectParser::ParseExpression(TQBFunctionDef* item, TQBTableDef** table, int flags,
                                      const QStringList& stopExemptions, TQBTokenKinds stopKinds)
{
    // Works in two steps. First it collects tokens up to the end of the expression and builds its
    // normalised text; then it looks at the collected tokens and gives the item the simplest kind
    // that fits, with qikExpression as the last resort. Flag 1 lets it add a table for a qualifier
    // not seen before, flag 2 lets it read an alias. It leaves the scanner on the first token it
    // did not take.
    if (table)
        *table = nullptr;
    std::vector<TExprToken> tokens;
    QString text;
    QString alias;
    int depth = 0;
    int caseDepth = 0; // inside CASE ... END, whose keywords belong to the expression
    int passes = 0;
    TQBTokenKinds prevKind;
    QString prevText;
    const QChar identQuote = Scanner->IdentQuoteChar();
    for (;;) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        const TQBTokenKinds kind = TokKind();
        if (kind & qtkEnd)
            break;
        const bool quoted = TokenQuoted();
        const QString& tok = Tok();
        const bool single = !quoted && tok.size() == 1 && !(kind & (qtkString | qtkIdentifier));
        if (!quoted && (kind & qtkIdentifier) && tok.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0)
            ++caseDepth;
        else if (caseDepth > 0 && IsWord(QStringLiteral("END")))
            --caseDepth;
        else if (depth == 0 && caseDepth == 0) {
            // Outside brackets and CASE a comma separates items of the caller's list; inside them
            // it belongs to the expression, as in F(A, B).
            if (single && tok[0] == u',')
                break;
            // Without stop kinds no keyword ends the expression, so the join words are tested by
            // name.
            if (!stopKinds && !quoted && IsJoinWord(tok))
                break;
            if ((kind & stopKinds) && !quoted) {
                bool stop = true;
                for (const QString& word : stopExemptions)
                    if (tok.compare(word, Qt::CaseInsensitive) == 0)
                        stop = false;
                // A word that is both keyword and function, met where only one of the two kinds
                // stops, is read on as a function.
                const TQBTokenKinds both = TQBTokenKinds(qtkKeyword) | qtkFunction;
                if ((kind & both) == both && (stopKinds & both) != both)
                    stop = false;
                // After a colon the word is a parameter's name, even if it is spelt like a
                // keyword.
                if (prevText == QStringLiteral(":") && (kind & qtkKeyword))
                    stop = false;
                // Where an operand is due, a value keyword is that operand and not the next
                // clause: CURRENT_DATE is read on in A + CURRENT_DATE because an arithmetic sign
                // came before it. After a complete operand the same word stops the expression.
                if (stop && (kind & qtkKeyword) && !(kind & (qtkComparison | qtkExtraOperator))
                    && (tokens.empty() || (prevKind & (qtkArithmetic | qtkComparison))
                        || prevText == QStringLiteral("("))
                    && IsValueKeyword())
                    stop = false;
                if (stop)
                    break;
            }
        }
        if (single && tok[0] == u'(')
            ++depth;
        if (single && tok[0] == u')') {
            // A closing bracket that was not opened here belongs to the caller, for example to an
            // argument list, and stays unread.
            if (depth == 0)
                break;
            --depth;
        }
        // An alias is looked for only after at least one token and outside brackets and CASE. With
        // AS a name must follow; without AS a name counts only after something complete.
        if ((flags & 2) && depth == 0 && caseDepth == 0 && !tokens.empty()) {
            if (IsWord(QStringLiteral("AS"))) {
                Next();
                if (!(TokKind() & qtkIdentifier)) {
                    State = qpsError;
                    return;
                }
                alias = unescaped(Tok(), TokenQuoted() ? identQuote : QChar());
                Next();
                break;
            }
            // True after an operand, a closing bracket or a keyword such as NULL, so B is the
            // alias in A B and in (A + 1) B. After an operator or a dot the name is part of the
            // expression.
            const bool afterOperand =
                (isOperandKind(prevKind) && prevText != QStringLiteral(".")) || prevText == QStringLiteral(")")
                || (prevKind & qtkKeyword && !(prevKind & qtkArithmetic));
            if ((kind & qtkIdentifier) && !(kind & qtkString && !quoted) && alias.isEmpty()
                && afterOperand && !(kind & qtkKeyword) && tokens.back().text != QStringLiteral(".")) {
                alias = unescaped(tok, quoted ? identQuote : QChar());
                Next();
                break;
            }
        }
        // A word of no class holds name characters (an introducer, a name the dialect does
        // not know) or bars (a||b): any other character outside quotes the server refuses,
        // and the writer would quote the word into a name.
        if (!quoted && !kind && std::any_of(tok.begin(), tok.end(), [this](QChar ch) {
                return !Scanner->IsIdentChar(ch) && ch != u'|' && ch != u'?';
            })) {
            State = qpsError;
            return;
        }
        // TokenStart counts from 1 and the text from 0, so the opening quote is two below it:
        // contents that start at position 5 have their quote at position 4, which is index 3.
        const QChar quote = quoted ? Scanner->Text[Scanner->TokenStart - 2] : QChar();
        // X directly before a quoted text makes one hexadecimal literal.
        const bool glued =
            quote == Scanner->StringQuoteChar() && !tokens.empty() &&
            tokens.back().quote.isNull() &&
            tokens.back().text.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 &&
            Scanner->TokenStart >= 3 && Scanner->Text[Scanner->TokenStart - 3].toUpper() == u'X';
        // Two operands in a row outside brackets: the second belongs to what follows
        // (NULLS LAST, RETURNING ...), not to this expression.
        if (!glued && depth == 0 && caseDepth == 0 && !tokens.empty() && isOperandKind(kind) &&
            !(kind & (qtkKeyword | qtkFunction)) &&
            ((isOperandKind(prevKind) && !(prevKind & qtkKeyword) &&
              prevText != QStringLiteral(".")) ||
             prevText == QStringLiteral(")")))
            break;
        // Blanks inside texts and names are part of them; around other tokens they are not wanted,
        // because the spacing is decided anew.
        const QString trimmed = (kind & (qtkString | qtkIdentifier)) ? tok : tok.trimmed();
        const QString written = RequoteToken(FormatToken(trimmed, kind), kind, quote);
        if (!text.isEmpty() && !glued && NeedsBlankBetween(prevText, trimmed, kind, prevKind))
            text += u' ';
        text += written;
        tokens.push_back({trimmed, kind, quote, glued});
        prevKind = kind;
        // A quoted token is remembered as a neutral letter, so that contents such as "(" or ":"
        // are not taken for punctuation by the tests on the next token.
        prevText = quoted ? QStringLiteral("x") : trimmed;
        Next();
    }
    // An operator without its right operand (A *): no expression the server reads.
    const bool dangling = tokens.size() > 1 && tokens.back().quote.isNull()
                          && (tokens.back().kind & (qtkArithmetic | qtkComparison))
                          && !tokens[tokens.size() - 2].Single(u'.');
    if (depth > 0 || caseDepth > 0 || dangling) {
        State = qpsError;
        return;
    }
    // The full text, whatever kind the item gets below; many callers use this and not the item.
    // The next ParseExpression overwrites it, so it has to be read right after the call.
    FLastExpressionText = text;
    // True when there is at least one token and none of them is an identifier, so the expression
    // names no column.
    item->ColumnFree =
        !tokens.empty() && std::none_of(tokens.cbegin(), tokens.cend(), [](const TExprToken& t) {
            return bool(t.kind & qtkIdentifier);
        });
    // A plain TQBFunctionDef has no alias and belongs to no table; for it this pointer is null,
    // and both steps are left out.
    auto* field = dynamic_cast<TQBFieldDef*>(item);
    if (field && !alias.isEmpty())
        field->Alias = alias;
    item->Arguments->Clear();
    const size_t n = tokens.size();
    if (n == 0) {
        item->Text.clear();
        item->Kind = qikPlain;
        return;
    }
    // A name: the column's table comes from its qualifier.
    auto nameOf = [&](size_t from, size_t to) {
        QString name;
        for (size_t i = from; i < to; ++i) {
            const TExprToken& t = tokens[i];
            if (t.Single(u'.'))
                name += u'.';
            else if (t.Name() && !t.quote.isNull())
                name += t.text.contains(u'.') ? t.text : unescaped(t.text, t.quote);
            else
                name += t.text;
        }
        return name;
    };
    auto attach = [&](const QString& qualifier, TQBFunctionDef* column) {
        if (!field || !table)
            return;
        // Remembers that the text named no table, before the column is put under one.
        if (qualifier.isEmpty() && column)
            column->Unqualified = true;
        TQBTableDef* found = qualifier.isEmpty() ? nullptr : Tables->FindTableByAlias(qualifier);
        // A packaged procedure without an alias, by the procedure's name.
        for (int t = 0; !found && !qualifier.isEmpty() && t < Tables->Count(); ++t)
            if (Tables->Items(t)->ColumnQualifier() != Tables->Items(t)->Name &&
                Tables->SameName(Tables->Items(t)->ColumnQualifier(), qualifier))
                found = Tables->Items(t);
        // The select list comes before FROM, so a qualifier may name a table not read yet. A table
        // with the qualifier as both name and alias is put in for it: SELECT C.ID adds a table C,
        // which MergeTable later finds by its alias and gives its real name.
        if (!found && (flags & 1)) {
            if (qualifier.isEmpty()) {
                found = HolderTable(true);
            } else {
                found = Tables->Add();
                found->Name = qualifier;
                found->Alias = qualifier;
            }
        }
        *table = found;
    };
    // The lone star goes to the holder table and passes no column, so nothing is marked as
    // unqualified.
    if (n == 1 && tokens[0].Single(u'*')) {
        item->Text = QStringLiteral("*");
        item->Kind = qikPlain;
        attach(QString(), nullptr);
        return;
    }
    if (isNameChain(tokens, 0, n)) {
        const QString name = nameOf(0, n);
        const QString qualifier = ExtractQualifier(name, identQuote, identQuote);
        item->Kind = qikColumn;
        // A field keeps the bare column name, as its table carries the qualifier. A plain item has
        // no table and keeps the name with its qualifier.
        item->Text = field ? ExtractFieldName(name, identQuote, identQuote) : name;
        attach(qualifier, item);
        return;
    }
    const TExprToken& first = tokens[0];
    if ((first.kind & qtkFunction) && first.quote.isNull() && n >= 3 && tokens[1].Single(u'(')
        && tokens[n - 1].Single(u')')) {
        // A call whose brackets enclose everything after the name.
        int level = 0;
        bool whole = true;
        // Checks that the bracket after the name closes with the last token. In F(A) + G(B) the
        // level falls to 0 at the first ")", index 3 of 9 tokens, so this is no single call and
        // becomes an expression below.
        for (size_t i = 1; i < n; ++i) {
            if (tokens[i].Single(u'('))
                ++level;
            else if (tokens[i].Single(u')') && --level == 0 && i != n - 1)
                whole = false;
        }
        if (whole) {
            item->Kind = qikFunction;
            item->Text = FormatFunctionName(first.text);
            // One argument holds everything between the brackets: F(A, B) gets a single expression
            // argument with the text A, B. Only a lone column name is split into column and table.
            TQBFunctionDef* argument = item->Arguments->Add();
            if (isNameChain(tokens, 2, n - 1) && !tokens[n - 2].Single(u'*')) {
                const QString name = nameOf(2, n - 1);
                argument->Kind = qikColumn;
                argument->Text = field ? ExtractFieldName(name, identQuote, identQuote) : name;
                attach(ExtractQualifier(name, identQuote, identQuote), argument);
            } else {
                // The text inside the brackets.
                QString inner;
                TQBTokenKinds innerPrev;
                QString innerPrevText;
                // The text is built again because the one collected above includes the function's
                // name and brackets. The rules for blanks and quotes are the same.
                for (size_t i = 2; i + 1 < n; ++i) {
                    const TExprToken& t = tokens[i];
                    if (!inner.isEmpty() && !t.glued &&
                        NeedsBlankBetween(innerPrevText, t.text, t.kind, innerPrev))
                        inner += u' ';
                    inner += RequoteToken(FormatToken(t.text, t.kind), t.kind, t.quote);
                    innerPrev = t.kind;
                    innerPrevText = t.quote.isNull() ? t.text : QStringLiteral("x");
                }
                // The setting decides whether a call with empty brackets keeps an empty argument
                // or has none.
                if (inner.isEmpty() && !GetEmptyArgumentBrackets()) {
                    item->Arguments->Clear();
                } else {
                    argument->Kind = qikExpression;
                    argument->Text = inner;
                }
            }
            return;
        }
    }
    if (n == 1 && (first.kind & qtkFunction) && first.quote.isNull()) {
        item->Kind = qikFunction;
        item->Text = FormatFunctionName(first.text);
        return;
    }
    // A parameter is two tokens, the colon and the name; the name is stored without the colon.
    if (n == 2 && first.Single(u':') && tokens[1].quote.isNull()) {
        item->Kind = qikParameter;
        item->Text = tokens[1].text;
        return;
    }
    if (n == 1 && (first.kind & qtkString) && (first.quote.isNull() || Scanner->IsQuote(first.quote))) {
        const QString value = unescaped(first.text, first.quote);
        const QChar q = Scanner->StringQuoteChar();
        // The literal '''a''' has the contents ''a'', which become 'a' when the doubled quotes are
        // made single. Such a value looks like a quoted text itself, so the full written form is
        // kept as an expression.
        if (value.size() >= 2 && value.front() == q && value.back() == q) {
            // Written as it stands, it would lose its own quotes.
            item->Kind = qikExpression;
            item->Text = text;
        } else {
            item->Kind = qikString;
            item->Text = value;
        }
        return;
    }
    // Whole numbers become qikNumber, while those of the decimal kind become qikConstant in the
    // next test; both keep their text as it was written.
    if (n == 1 && (first.kind & qtkNumber) && Scanner->IsNumber(first.text)) {
        item->Kind = qikNumber;
        item->Text = first.text;
        return;
    }
    if (n == 1 && (first.kind & qtkDecimal)) {
        item->Kind = qikConstant;
        item->Text = first.text;
        return;
    }
    item->Kind = qikExpression;
    item->Text = text;
}

// Reads both forms of CASE: with an operand after CASE, whose text goes to Text, and without one,
// where Text stays empty. The two lists run in parallel, the condition at an index belonging to
// the result at the same index.
void TQBSelectParser::ParseCase(TQBFieldDef* item, TQBTableDef** table)
{
    if (table)
        *table = nullptr;
    if (!IsWord(QStringLiteral("CASE"))) {
        State = qpsError;
        return;
    }
    item->IsCase = true;
    item->CaseConditions->Clear();
    item->CaseResults->Clear();
    Next();
    if (!IsWord(QStringLiteral("WHEN"))) {
        TQBTableDef* named = nullptr;
        ParseExpression(item, &named, 0, noWords(), qtkKeyword);
        if (State == qpsError)
            return;
        item->Text = FLastExpressionText;
    } else {
        item->Text.clear();
    }
    // Set after the operand was read, because ParseExpression gives the item a kind of its own.
    item->Kind = qikExpression;
    int passes = 0;
    while (!IsWord(QStringLiteral("END"))) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        if (AtEnd() || State == qpsError) {
            State = qpsError;
            return;
        }
        if (IsWord(QStringLiteral("WHEN"))) {
            Next();
            ParseConditions(item->CaseConditions->Add());
            if (State == qpsError)
                return;
            if (!IsWord(QStringLiteral("THEN"))) {
                State = qpsError;
                return;
            }
        } else if (IsWord(QStringLiteral("ELSE"))) {
            // ELSE gets an empty condition, which keeps the lists equally long: WHEN A = 1 THEN 2
            // ELSE 3 leaves two conditions, the second one empty, and two results.
            item->CaseConditions->Add();
        } else {
            State = qpsError;
            return;
        }
        // Steps over THEN, or over ELSE, which has no THEN; the result follows directly in both
        // cases.
        Next();
        if (!ParseOperand(item->CaseResults->Add(), 0, {QStringLiteral("NULL")}, qtkKeyword))
            return;
    }
    Next();
    if (IsWord(QStringLiteral("AS")))
        Next();
    if ((TokKind() & qtkIdentifier) && !IsPlainKeyword()) {
        item->Alias = unescaped(Tok(), TokenQuoted() ? Scanner->IdentQuoteChar() : QChar());
        Next();
    }
}

// ---------------------------------------------------------------------------
// Conditions

bool TQBSelectParser::StartsCriterion()
{
    if (TokKind() & qtkEnd)
        return false;
    if (TokKind() & qtkFunction)
        return true;
    // An opening bracket is not among the accepted tokens, because it may also open a group;
    // ParseConditionPrimary decides about it.
    if (TokenQuoted() || (isOperandKind(TokKind()) && !IsPlainKeyword()))
        return true;
    if (IsChar(u':') || IsChar(u'-') || IsChar(u'+'))
        return true;
    return IsValueKeyword() || IsWord(QStringLiteral("CASE"));
}

// Tells the bracket of a value from the bracket of a group of conditions by scanning ahead to its
// partner. (A + B) > 3 has a comparison after the bracket, so the bracket is an operand; after (A
// = 1 OR B = 2) no operator follows, so it is a group. A SELECT inside makes it an operand at
// once.
bool TQBSelectParser::BracketIsOperand()
{
    const TQBSQLScanner::TState state = Scanner->SaveState();
    Next();
    bool operand = IsWord(QStringLiteral("SELECT"));
    int depth = 1;
    int passes = 0;
    // Counts tokens over a whole bracket, possibly a long one, hence a limit far above kPassLimit.
    // If the partner is not reached, the bracket is taken for a group.
    while (!operand && !AtEnd() && ++passes < 100000) {
        if (IsChar(u'('))
            ++depth;
        else if (IsChar(u')') && --depth == 0)
            break;
        Next();
    }
    if (!operand && depth == 0) {
        Next();
        const TQBTokenKinds kind = TokKind();
        if (kind & (qtkComparison | qtkArithmetic | qtkExtraOperator)) {
            operand = true;
        } else {
            for (const char* word : {"IS", "IN", "BETWEEN", "LIKE", "CONTAINING", "STARTING",
                                     "COLLATE", "NOT", "SIMILAR"})
                if (IsWord(QLatin1String(word)))
                    operand = true;
        }
    }
    // The scan ahead is undone in both cases; the caller reads the bracket from its start.
    Scanner->RestoreState(state);
    return operand;
}

// Reads one condition: left operand, operator, and the operands or the subquery on the right.
// EXISTS has neither a left operand nor an operator and goes straight to its subquery. The scanner
// ends on the token after the condition.
void TQBSelectParser::ParseCriterion(TQBCriterion* criterion)
{
    const bool exists = (TokKind() & qtkFunction) && !TokenQuoted()
                        && TQBSQLScanner::InSortedList(Scanner->ExistsWords, Tok());
    const TQBOperator* op = nullptr;
    if (!exists) {
        if (!ParseOperand(criterion->LeftOperand, 1, noWords(),
                          TQBTokenKinds(qtkKeyword) | qtkComparison | qtkExtraOperator))
            return;
        TakeOuterMark(criterion->LeftOperand);
        // The operator, one word at a time.
        const TQBSQLScanner::TState before = Scanner->SaveState();
        // Operators may consist of several words, so words are added until the list knows the
        // whole: NOT alone is only the beginning of an operator, NOT LIKE is complete. Reading
        // stops at the first match not marked partial, or when nothing matches.
        QString words;
        int passes = 0;
        while ((TokKind() & (qtkKeyword | qtkComparison)) && !TokenQuoted()) {
            if (++passes > kPassLimit)
                throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
            if (!words.isEmpty())
                words += u' ';
            words += Tok().trimmed().toUpper();
            bool partial = false;
            const TQBOperator* match = Operators->MatchOperator(words, &partial);
            if (!match)
                break;
            // Exact: the operator's name or one of its other spellings.
            if (!partial) {
                op = match;
                Next();
                break;
            }
            Next();
        }
        // No operator: the words read belong to what follows, such as AND or THEN, and are given
        // back. The condition then consists of its left operand alone, which is what the WHEN 1 of
        // a CASE with an operand needs.
        if (!op) {
            Scanner->RestoreState(before);
            criterion->OperatorCaption.clear();
            return;
        }
    }
    criterion->OperatorCaption = op ? op->Caption : QString();
    const bool quantifier = (TokKind() & qtkFunction) && !TokenQuoted()
                            && (TQBSQLScanner::InSortedList(Scanner->Quantifiers, Tok())
                                || TQBSQLScanner::InSortedList(Scanner->ExistsWords, Tok()));
    // A word such as EXISTS stands for a whole condition and cannot follow an operator, as a
    // quantifier such as ANY can.
    if (op && quantifier && TQBSQLScanner::InSortedList(Scanner->ExistsWords, Tok())) {
        State = qpsError;
        return;
    }
    if (quantifier) {
        criterion->Operands->Clear();
        criterion->Operands->FunctionName = Tok().toUpper();
        Next();
    }
    // Tested before the operator's own prefix, so that the bracket of IN (SELECT ...) is read as a
    // subquery and not as the start of a value list.
    if (IsChar(u'(') && NextIsWord(QStringLiteral("SELECT"))) {
        TQBSelectParser* sub = ParseBracketedSubQuery();
        if (!sub)
            return;
        criterion->Operands->IsSubQuery = true;
        criterion->Operands->SubQuery = sub;
        Next();
        return;
    }
    if (quantifier || !op) {
        // A quantifier or EXISTS needs a subquery here.
        State = qpsError;
        return;
    }
    const TQBTokenKinds stops = TQBTokenKinds(qtkKeyword) | qtkComparison | qtkExtraOperator;
    // Count operands are read, with the Relate word between them: for BETWEEN that is operand,
    // AND, operand. Prefix and Postfix are the texts required around an operand, such as the
    // brackets of a list.
    for (int i = 0; i < op->Count; ++i) {
        if (i > 0) {
            if (!IsWord(op->Relate)) {
                State = qpsError;
                return;
            }
            Next();
        }
        if (!op->Prefix.isEmpty()) {
            if (Tok().compare(op->Prefix, Qt::CaseInsensitive) != 0 || TokenQuoted()) {
                State = qpsError;
                return;
            }
            Next();
        }
        for (;;) {
            TQBFunctionDef* operand = criterion->Operands->Add();
            if (!ParseOperand(operand, 1, {QStringLiteral(".")}, stops))
                return;
            TakeOuterMark(operand);
            // Only operators with CommaList take more values after a comma, as in IN (1, 2, 3);
            // for others the comma stays unread and fails a later test.
            if (op->CommaList && IsChar(u',')) {
                Next();
                continue;
            }
            break;
        }
        if (!op->Postfix.isEmpty()) {
            if (Tok().compare(op->Postfix, Qt::CaseInsensitive) != 0 || TokenQuoted()) {
                State = qpsError;
                return;
            }
            Next();
        }
    }
}

std::unique_ptr<TQBSelectParser::TCondNode> TQBSelectParser::ParseConditionPrimary(
    TQBCriterions* scratch, int nesting)
{
    // Brackets and NOT make these readers call themselves, so the depth is limited here and in
    // ParseNotGroup before the call stack is at risk.
    if (nesting > kQBMaxNesting) {
        ErrorCode = qbeGeneral;
        State = qpsError;
        return nullptr;
    }
    if (IsChar(u'(') && !BracketIsOperand()) {
        Next();
        // Inside brackets reading starts again at OR, the weakest link, which lets a bracket
        // override the usual order. The result is returned without a node for the bracket, since
        // the shape of the tree already shows the grouping.
        auto inner = ParseOrGroup(scratch, nesting + 1);
        if (!inner)
            return nullptr;
        if (!IsChar(u')')) {
            State = qpsError;
            return nullptr;
        }
        Next();
        return inner;
    }
    // A bracket that gets this far was found to be an operand, so it may begin a condition too.
    if (!StartsCriterion() && !IsChar(u'(')) {
        State = qpsError;
        return nullptr;
    }
    auto node = std::make_unique<TCondNode>();
    node->leaf = scratch->Add();
    node->leaf->SourceTag = -1;
    ParseCriterion(node->leaf);
    if (State == qpsError)
        return nullptr;
    return node;
}

std::unique_ptr<TQBSelectParser::TCondNode> TQBSelectParser::ParseNotGroup(TQBCriterions* scratch,
                                                                            int nesting)
{
    // NOT binds more tightly than AND: in NOT A AND B this reader takes NOT A, and the AND is left
    // to ParseJoinedGroup.
    if (!IsWord(QStringLiteral("NOT")))
        return ParseConditionPrimary(scratch, nesting);
    if (nesting > kQBMaxNesting) {
        ErrorCode = qbeGeneral;
        State = qpsError;
        return nullptr;
    }
    Next();
    auto member = ParseNotGroup(scratch, nesting + 1);
    if (!member)
        return nullptr;
    auto node = std::make_unique<TCondNode>();
    // NOT (A AND B) becomes group 3 with the members A and B, NOT (A OR B) group 2. Everything
    // else, a single condition or a group already negated, is wrapped in group 4, so NOT NOT A
    // gives two such nodes.
    if (!member->leaf && (member->group == 0 || member->group == 1) && member->members.size() >= 2) {
        // NOT of an AND or OR group: Not all, None.
        node->group = member->group == 0 ? 3 : 2;
        node->members = std::move(member->members);
    } else {
        node->group = 4;
        node->members.push_back(std::move(member));
    }
    return node;
}

std::unique_ptr<TQBSelectParser::TCondNode> TQBSelectParser::ParseAndGroup(TQBCriterions* scratch,
                                                                            int nesting)
{
    return ParseJoinedGroup(0, scratch, nesting);
}

std::unique_ptr<TQBSelectParser::TCondNode> TQBSelectParser::ParseOrGroup(TQBCriterions* scratch,
                                                                           int nesting)
{
    return ParseJoinedGroup(1, scratch, nesting);
}

// Members joined by AND (kind 0; each a NOT group or a primary) or by OR (kind 1; each
// an AND group); a member that is itself a group of the same kind gives its members.
std::unique_ptr<TQBSelectParser::TCondNode> TQBSelectParser::ParseJoinedGroup(uint8_t kind,
                                                                               TQBCriterions* scratch,
                                                                               int nesting)
{
    const QString word = kind == 0 ? QStringLiteral("AND") : QStringLiteral("OR");
    auto member = [&] {
        return kind == 0 ? ParseNotGroup(scratch, nesting) : ParseAndGroup(scratch, nesting);
    };
    // Without a joining word the member itself is returned, so no group of one is built. Because
    // OR reads AND groups as its members, A OR B AND C gives an OR of A and the AND of B and C.
    auto first = member();
    if (!first || !IsWord(word))
        return first;
    auto node = std::make_unique<TCondNode>();
    node->group = kind;
    auto add = [&node, kind](std::unique_ptr<TCondNode> m) {
        // (A AND B) AND C becomes one group of three. Negated groups have other codes and stay
        // whole, since their members cannot be moved out without changing the meaning.
        if (!m->leaf && m->group == kind && !m->members.empty()) {
            for (auto& inner : m->members)
                node->members.push_back(std::move(inner));
        } else {
            node->members.push_back(std::move(m));
        }
    };
    add(std::move(first));
    while (IsWord(word)) {
        Next();
        auto next = member();
        if (!next)
            return nullptr;
        add(std::move(next));
    }
    return node;
}

// Reads a condition tree and writes it to the target only when all of it has been read, so a
// failed parse does not leave half a tree there. At the end of the text, or at a keyword that
// begins no condition, it returns without an error and leaves the target as it was.
void TQBSelectParser::ParseConditions(TQBCriterions* target)
{
    if (AtEnd() || (IsPlainKeyword() && !IsWord(QStringLiteral("NOT")) && !StartsCriterion()
                    && !(TokKind() & qtkFunction)))
        return;
    TQBCriterions scratch;
    scratch.SetParser(this);
    auto root = ParseOrGroup(&scratch, 0);
    if (!root || State == qpsError) {
        if (State != qpsError)
            State = qpsError;
        return;
    }
    if (IsChar(u')') && State != qpsTableList && State != qpsDerived) {
        // A closing bracket that no condition opened.
        ReportError(qbeInvalidToken, Tok(), Scanner->TokenLine, Scanner->TokenColumn);
    }
    // Only the end, a keyword or a closing bracket may follow; anything else means that two
    // conditions stand side by side without AND or OR.
    if (!AtEnd() && !IsPlainKeyword() && !IsChar(u')')) {
        State = qpsError;
        return;
    }
    // Copies the tree into the model, a member group becoming the SubCriteria of a new criterion.
    // Leaves are copied by Assign, because the scratch list they live in ends with this method.
    std::function<void(TQBCriterions*, TCondNode*)> fill = [&](TQBCriterions* list, TCondNode* node) {
        list->GroupKind = node->group;
        for (auto& member : node->members) {
            TQBCriterion* criterion = list->Add();
            if (member->leaf) {
                criterion->Assign(*member->leaf);
                criterion->SourceTag = -1;
            } else {
                fill(criterion->SubCriteria, member.get());
            }
        }
    };
    target->Clear();
    // A single condition has no group node, so it is put into an AND group by hand.
    if (root->leaf) {
        target->GroupKind = 0;
        TQBCriterion* criterion = target->Add();
        criterion->Assign(*root->leaf);
        criterion->SourceTag = -1;
    } else {
        fill(target, root.get());
    }
}

// ---------------------------------------------------------------------------
// Subqueries

QString TQBSelectParser::CutBracketed()
{
    // The scanner is on the first token inside the bracket; the opening one is already behind it,
    // hence a depth of 1 at the start. At the end it stands on the matching closing bracket, which
    // the caller skips.
    const int start = Scanner->TokenStart;
    int depth = 1;
    int passes = 0;
    for (;;) {
        if (++passes > 1000000)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        Next();
        if (AtEnd()) {
            // The end test is also true at a ";", so only an empty token means that the text
            // really ran out and the bracket was left open.
            if (Tok().isEmpty()) {
                State = qpsError;
                return QString();
            }
            continue; // a ";" inside the brackets
        }
        if (IsChar(u'('))
            ++depth;
        else if (IsChar(u')') && --depth == 0)
            break;
    }
    // Positions count from 1 and mid from 0. In (SELECT 1) the start is 2 and the closing bracket
    // is at 10, so 8 characters from index 1 give SELECT 1.
    QString text = Scanner->Text.mid(start - 1, Scanner->TokenStart - start);
    while (!text.isEmpty() && (text.back().isSpace()))
        text.chop(1);
    return text;
}

// Called on a "(" that has SELECT behind it. It notes where the SELECT stands, cuts the text out
// and has it parsed in a tab of its own. The scanner is left on the closing bracket, and null
// means that State is qpsError.
TQBSelectParser* TQBSelectParser::ParseBracketedSubQuery()
{
    Next();
    const int start = Scanner->TokenStart;
    const int line = Scanner->TokenLine;
    const int column = Scanner->TokenColumn;
    const QString text = CutBracketed();
    if (State == qpsError)
        return nullptr;
    QString caption;
    return ParseSubQuery(text, start, line, column, false, QString(), QString(), &caption);
}

TQBSelectParser* TQBSelectParser::ParseSubQuery(const QString& text, int start, int line,
                                                int column, bool afterSibling,
                                                const QString& caption,
                                                const QString& parentCaption, QString* tabCaption,
                                                bool derived)
{
    // ReportError throws, so the code below can count on an owner with a full builder.
    if (!FQueryOwner || !FQueryOwner->HasFullBuilder()) {
        // No tab can hold the subquery: an error at its first token.
        ReportError(qbeInvalidToken, text.left(6), line, column, start);
    }
    // Checked before a tab is created, so too deep a nesting leaves no empty tab behind.
    if (Depth + 1 > kQBMaxNesting) {
        ErrorCode = qbeGeneral;
        ReportError(qbeGeneral, text.left(6), line, column, start);
    }
    const TQBQueryTab tab = derived ? FQueryOwner->AddDerivedTable(afterSibling, caption, parentCaption)
                                    : FQueryOwner->AddSubQuery(afterSibling, caption, parentCaption);
    if (!tab) {
        State = qpsError;
        return nullptr;
    }
    TQBSelectParser* sub = tab.Parser;
    sub->Depth = Depth + 1;
    // Set before the text is handed over, so that errors found in the subquery are placed in the
    // whole text. With a start of 20 and a parent offset of 0 the base is 19, and an error at the
    // subquery's first character gets the offset 19.
    sub->Scanner->BaseOffset = Scanner->BaseOffset + start - 1;
    sub->Scanner->LineOffset = line - 1;
    sub->Scanner->ColumnOffset = column - 1;
    if (!text.isEmpty())
        FQueryOwner->SetQueryText(tab, text);
    // Passes a failure up to the full builder's parser; a good result changes nothing there.
    if (TQBSelectParser* full = FQueryOwner->FullParser())
        full->PropagateParseResult(false, sub->ParsedOK);
    FQueryOwner->SelectQueryTab(tab.Caption);
    if (tabCaption)
        *tabCaption = tab.Caption;
    return sub;
}

// ---------------------------------------------------------------------------
// FROM list

TQBTableDef* TQBSelectParser::MergeTable(TQBTableDef* definition)
{
    // Looks for the table that a qualifier in the select list may have put in already. For SELECT
    // C.ID FROM CUSTOMER C that table is called C in name and alias, is found by the alias C, and
    // gets the name CUSTOMER below.
    TQBTableDef* table = definition->Alias.isEmpty() || definition->Alias == definition->Name
                             ? Tables->FindTableByAlias(definition->Name)
                             : Tables->FindTableByAlias(definition->Alias);
    if (table && !table->Name.isEmpty() && table->Name != table->Alias
        && definition->Alias.isEmpty())
        table = nullptr; // found by the alias of another table with another name
    if (!table && definition->Alias.isEmpty() &&
        definition->ColumnQualifier() != definition->Name) {
        // A packaged procedure its columns named before FROM was read.
        table = Tables->FindTableByAlias(definition->ColumnQualifier());
        if (table && table->Name != table->Alias)
            table = nullptr;
    }
    // No qualifier matched: the first such table takes over the nameless holder and with it the
    // unqualified columns. Once the holder has a name it is not found again, so later tables are
    // added.
    if (!table)
        table = HolderTable(false);
    if (!table)
        table = Tables->Add();
    // The definition's own fields, for example the arguments of a procedure, are added after the
    // columns the table already has.
    for (int i = 0; i < definition->Fields->Count(); ++i)
        table->Fields->Add()->Assign(*definition->Fields->Items(i));
    table->TableKind = definition->TableKind;
    table->Name = definition->Name;
    table->Alias = definition->Alias.isEmpty() ? definition->Name : definition->Alias;
    LastTableName = table->Name;
    // The alias, and not the name, is what a following JOIN takes as its left table.
    CurrentTable = table->Alias;
    return table;
}

void TQBSelectParser::ParseTableList()
{
    while (IsChar(u'('))
        Next();
    // No table follows FROM. The end of the text finishes the statement, and WHERE is let through
    // only if no column was read or the holder's single column is the star; otherwise this is an
    // error.
    if (!(TokKind() & (qtkIdentifier | qtkString)) && !IsWord(QStringLiteral("SELECT"))) {
        State = qpsError;
        if (AtEnd()) {
            State = qpsFinished;
        } else if (IsWord(QStringLiteral("WHERE"))) {
            const TQBTableDef* holder = Tables->Count() == 1 ? Tables->Items(0) : nullptr;
            if (Tables->Count() == 0
                || (holder && holder->Name.isEmpty()
                    && (holder->Fields->Count() == 0
                        || (holder->Fields->Count() == 1
                            && holder->Fields->Items(0)->Text == QStringLiteral("*")))))
                State = qpsWhere;
        }
        return;
    }
    int passes = 0;
    auto ended = [this] {
        // Depends on the numeric order of the states: the clause states must lie between qpsWhere
        // and qpsUnion, and none that keeps this loop running may be placed among them.
        return State == qpsError || State == qpsFinished
               || (State >= qpsWhere && State <= qpsUnion);
    };
    while (!ended()) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        if (AtEnd()) {
            State = qpsFinished;
            break;
        }
        const bool keyword = IsPlainKeyword() && !(TokKind() & qtkIdentifier);
        if (keyword && IsJoinWord(Tok())) {
            // An AND after the join condition adds another pair of columns to the same join, so
            // ParseJoin is called again for each one.
            ParseJoin();
            while (State != qpsError && IsWord(QStringLiteral("AND")))
                ParseJoin();
            if (State == qpsError)
                break;
            if (IsChar(u','))
                Next();
            continue;
        }
        if (!keyword || IsWord(QStringLiteral("SELECT"))) {
            // A text in string quotes names no table.
            if ((TokKind() & qtkString) && !(TokKind() & qtkIdentifier) && TokenQuoted()
                && Scanner->TokenStart >= 2
                && Scanner->Text[Scanner->TokenStart - 2] == Scanner->StringQuoteChar()) {
                State = qpsError;
                break;
            }
            if (IsChar(u')')) {
                while (IsChar(u')'))
                    Next();
                continue;
            }
            ParseTableReference();
            if (State == qpsError)
                break;
            if (IsChar(u',')) {
                Next();
            } else if ((TokKind() & qtkIdentifier) && !IsPlainKeyword() && !FCrossJoinRead) {
                // A name after a table and its alias: no comma, a misspelt JOIN.
                State = qpsError;
                break;
            }
            while (IsChar(u')'))
                Next();
            continue;
        }
        // A true result covers both a UNION and a failed one; State tells which, and the test
        // after the loop handles the error.
        if (ParseUnionStart())
            break;
        if (State == qpsError)
            break;
        if (IsWord(QStringLiteral("WHERE"))) {
            State = qpsWhere;
        } else if (IsWord(QStringLiteral("GROUP")) && NextIsWord(QStringLiteral("BY"))) {
            // Steps to BY; Parse then steps over BY itself before the clause is read.
            Next();
            State = qpsGroupBy;
        } else if (IsWord(QStringLiteral("HAVING"))) {
            State = qpsHaving;
        } else if (IsWord(QStringLiteral("ORDER")) && NextIsWord(QStringLiteral("BY"))) {
            Next();
            State = qpsOrderBy;
        } else if (IsWord(QStringLiteral("AS"))) {
            Next();
        } else if (IsWord(QStringLiteral("ON"))) {
            ParseOnCondition();
        } else if (IsWord(QStringLiteral("PLAN"))) {
            ParsePlan();
        } else {
            State = qpsTail;
        }
    }
    if (State == qpsError) {
        Tables->Clear();
        return;
    }
    try {
        // Joins hold their tables as alias texts until now, because they can be matched to the
        // tables only when the whole list is known. A failure empties the tables, like any other
        // error of the list.
        Joins->ResolveAll();
    } catch (const Exception&) {
        State = qpsError;
        Tables->Clear();
        return;
    }
    if (IsChar(u')'))
        Next();
}

bool TQBSelectParser::ParseUnionStart()
{
    // Returns false with nothing read if there is no UNION. Otherwise it returns true, even if no
    // SELECT follows, so callers have to look at State.
    if (!IsWord(QStringLiteral("UNION")))
        return false;
    Next();
    UnionAll = false;
    if (IsWord(QStringLiteral("ALL"))) {
        UnionAll = true;
        Next();
    } else if (IsWord(QStringLiteral("DISTINCT"))) {
        Next();
    }
    if (!IsWord(QStringLiteral("SELECT"))) {
        State = qpsError;
        return true;
    }
    // Remembers where the next SELECT begins, since this parser stops here and does not read it.
    UnionStart = Scanner->TokenStart;
    UnionLine = Scanner->TokenLine;
    UnionColumn = Scanner->TokenColumn;
    State = qpsUnion;
    return true;
}

TQBTableDef* TQBSelectParser::ParseTableReference()
{
    // The flag was set while the previous table was read: for A CROSS JOIN B, reading A takes the
    // words CROSS JOIN, and this call, reading B, marks B. It is cleared at once so that it does
    // not reach a third table.
    const bool crossJoined = FCrossJoinRead;
    FCrossJoinRead = false;
    if (IsChar(u'(') || IsWord(QStringLiteral("SELECT"))) {
        if (IsChar(u'('))
            Next();
        if (IsWord(QStringLiteral("SELECT"))) {
            ParseDerivedTable(State == qpsDerived);
            if (State == qpsError)
                return nullptr;
            // The select list may have put in a table with this alias already, through a qualified
            // column; a second one must not be added beside it.
            bool named = false;
            for (int t = 0; t < Tables->Count(); ++t)
                if (Tables->SameName(Tables->Items(t)->Alias, CurrentTable))
                    named = true;
            if (Tables->Count() <= 1 && !named) {
                TQBTableDef* table = Tables->Add();
                table->Name = CurrentTable;
                table->Alias = CurrentTable;
                // All columns of the derived table, written as its alias and ".*".
                TQBFieldDef* all = table->Fields->Add();
                all->Text = QStringLiteral("*");
                all->Kind = qikColumn;
            }
        } else {
            State = qpsError;
        }
        // Null is returned for a derived table that was read well, too, so ParseTableList looks at
        // State and not at the result.
        return nullptr;
    }
    if (!(TokKind() & (qtkIdentifier | qtkString))) {
        State = qpsError;
        return nullptr;
    }
    TQBTableDef definition(nullptr);
    definition.SetParser(this);
    QStringList parts;
    if (!ReadNameParts(parts))
        return nullptr;
    definition.Name = parts.join(u'.');
    // What may follow a table name: the end, a comma, a bracket, an alias or a keyword. Any other
    // token is reported here and not as a fault of a later clause.
    if (!(AtEnd() || IsChar(u',') || IsChar(u'(') || IsChar(u')') || (TokKind() & (qtkIdentifier | qtkKeyword)))) {
        State = qpsError;
        return nullptr;
    }
    // A bracket after the name makes this a procedure call, and its arguments become fields of the
    // table.
    if (IsChar(u'(')) {
        Next();
        ParseProcedureArguments(&definition);
        if (State == qpsError)
            return nullptr;
        if (!IsChar(u')')) {
            State = qpsError;
            return nullptr;
        }
        Next();
    }
    if (IsWord(QStringLiteral("AS")))
        Next();
    // Words such as UNION or the join words may come as identifiers and would then be swallowed as
    // the alias. CROSS is ruled out only before JOIN, so it can still be an alias elsewhere.
    if ((TokKind() & qtkIdentifier) && (!IsPlainKeyword() || TokenQuoted())
        && !(IsWord(QStringLiteral("UNION")) || (IsJoinWord(Tok()) && !TokenQuoted()))
        && !(IsWord(QStringLiteral("CROSS")) && NextIsWord(QStringLiteral("JOIN")))
        && !IsWord(QStringLiteral("NATURAL"))) {
        definition.Alias = unescaped(Tok(), TokenQuoted() ? Scanner->IdentQuoteChar() : QChar());
        Next();
    }
    TQBTableDef* table = MergeTable(&definition);
    if (table && crossJoined)
        table->CrossJoined = true;
    if (IsWord(QStringLiteral("CROSS")) && NextIsWord(QStringLiteral("JOIN"))) {
        // Both words are taken here, so that the caller's loop finds the next table as if a comma
        // had stood between the two.
        Next();
        Next();
        FCrossJoinRead = true;
    }
    return table;
}

void TQBSelectParser::ParseProcedureArguments(TQBTableDef* table)
{
    table->TableKind = 1;
    int passes = 0;
    while (!IsChar(u')') && !AtEnd()) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        TQBFieldDef* argument = table->Fields->Add();
        argument->ParamType = qptInput;
        // A parameter is stored by its name without the colon and with an invalid QVariant,
        // meaning that no value is known; other arguments keep their text and a value.
        const bool parameter = IsChar(u':');
        if (parameter) {
            Next();
            if (!(TokKind() & (qtkIdentifier | qtkKeyword))) {
                State = qpsError;
                return;
            }
            argument->Text = Tok();
            argument->Kind = qikColumn;
            argument->Value = QVariant();
            Next();
        } else {
            TQBFunctionDef item(nullptr);
            item.SetParser(this);
            TQBTableDef* none = nullptr;
            // No stop kinds are passed, so keywords inside an argument do not end it; the comma or
            // the closing bracket of the call does.
            ParseExpression(&item, &none, 1, {QStringLiteral("NULL")}, TQBTokenKinds());
            if (State == qpsError)
                return;
            const QString text = FLastExpressionText;
            if (text.isEmpty()) {
                State = qpsError;
                return;
            }
            argument->Text = text;
            argument->Kind = qikExpression;
            // A written NULL is stored as a QVariant that is valid but null, which keeps it apart
            // from the invalid one of a parameter. The kind is tested first so that the text
            // 'NULL' stays a string.
            if (item.Kind != qikString && text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                argument->Value = QVariant::fromValue(nullptr);
            } else if (item.Kind == qikNumber) {
                bool ok = false;
                const qlonglong value = item.Text.toLongLong(&ok);
                argument->DataType = 3;
                // A number too large for 64 bits fails the conversion and is kept as text, so no
                // digits are lost.
                argument->Value = ok ? QVariant(value) : QVariant(item.Text);
            } else if (item.Kind == qikString) {
                argument->DataType = 1;
                argument->Value = item.Text;
            } else {
                argument->DataType = 0;
                argument->Value = text;
            }
        }
        if (IsChar(u','))
            Next();
        else if (!IsChar(u')')) {
            State = qpsError;
            return;
        }
    }
}

// Reads one join with its condition, or, on an AND, one more condition for the join just read. The
// left table is CurrentTable, the alias of the table read last; the aliases of both sides stay in
// JoinLeftTable and JoinRightTable for the conditions that follow.
void TQBSelectParser::ParseJoin()
{
    uint8_t kind = jkInner;
    const bool continues = IsWord(QStringLiteral("AND"));
    if (continues) {
        // A further condition has the same kind as its join, which was stored at the end of the
        // previous call.
        kind = PendingJoinKind;
    } else if (IsWord(QStringLiteral("LEFT")) || IsWord(QStringLiteral("RIGHT"))
               || IsWord(QStringLiteral("FULL"))) {
        kind = IsWord(QStringLiteral("LEFT"))    ? jkLeftOuter
               : IsWord(QStringLiteral("RIGHT")) ? jkRightOuter
                                                 : jkFullOuter;
        Next();
        if (IsWord(QStringLiteral("OUTER")))
            Next();
    } else if (IsWord(QStringLiteral("INNER"))) {
        Next();
    }
    if (!IsWord(QStringLiteral("JOIN")) && !continues) {
        State = qpsError;
        return;
    }
    // A join needs a table on its left, so a FROM list cannot begin with JOIN.
    if (CurrentTable.isEmpty() || !Tables->FindTableByAlias(CurrentTable)) {
        State = qpsError;
        return;
    }
    if (!continues) {
        Next();
        if (IsChar(u'(')) {
            // Saved because reading the bracket moves CurrentTable to a table inside it, while the
            // left side of this join is still the table before the bracket.
            const QString before = CurrentTable;
            Next();
            if (AtEnd()) {
                State = qpsError;
                return;
            }
            if (IsWord(QStringLiteral("SELECT"))) {
                ParseDerivedTable(true);
                if (State == qpsError)
                    return;
                State = qpsTableList;
            } else {
                ParseTableReference();
                if (State == qpsError)
                    return;
                // Joins inside the bracket are read by recursion, conditions included, up to the
                // closing bracket; in A JOIN (B JOIN C ON ...) ON ... the outer ON is left for
                // this call.
                while (State != qpsError && IsPlainKeyword() && IsJoinWord(Tok())) {
                    ParseJoin();
                    while (State != qpsError && IsWord(QStringLiteral("AND")))
                        ParseJoin();
                }
                if (State == qpsError)
                    return;
                if (!IsChar(u')')) {
                    State = qpsError;
                    return;
                }
                Next();
            }
            // The derived table's alias, or the table current after the bracket.
            JoinRightTable = CurrentTable;
            CurrentTable = before;
            JoinLeftTable = before;
        } else {
            JoinLeftTable = CurrentTable;
            TQBTableDef* right = ParseTableReference();
            if (State == qpsError || !right) {
                State = qpsError;
                return;
            }
            JoinRightTable = right->Alias;
            // MergeTable made the right table current; the left one is put back before the
            // condition is read.
            CurrentTable = JoinLeftTable;
        }
    }
    if (IsWord(QStringLiteral("AND")) || IsWord(QStringLiteral("ON"))) {
        Next();
        ParseJoinCondition(kind, continues);
    } else {
        State = qpsError;
        return;
    }
    PendingJoinKind = kind;
}

void TQBSelectParser::ParseJoinCondition(uint8_t joinKind, bool continues)
{
    // The count is a member because one bracket can span several calls: in ON (A.X = B.X AND A.Y =
    // B.Y) the first call opens it and the second, made for the AND, closes it.
    while (IsChar(u'(')) {
        ++FJoinOpenBrackets;
        Next();
    }
    const TQBTokenKinds stops = TQBTokenKinds(qtkKeyword) | qtkComparison | qtkExtraOperator;
    TQBFieldDef first(nullptr);
    first.SetParser(this);
    TQBFieldDef second(nullptr);
    second.SetParser(this);
    TQBTableDef* firstTable = nullptr;
    TQBTableDef* secondTable = nullptr;
    // Both sides name tables of the FROM list read so far or the derived tables of the
    // join; a table the condition alone names is refused with the join.
    const int knownTables = Tables->Count();
    // The count was taken before the expressions are read, because ParseExpression with flag 1
    // adds a table for an unknown qualifier, and that table must not pass as known. Derived tables
    // may be missing from the list and are recognised by the aliases of the join.
    auto known = [&](TQBTableDef* table) {
        if (!table)
            return false;
        for (int i = 0; i < knownTables; ++i)
            if (Tables->Items(i) == table)
                return true;
        return Tables->SameName(table->Alias, JoinRightTable) ||
               Tables->SameName(table->Alias, JoinLeftTable);
    };
    ParseExpression(&first, &firstTable, 1, {QStringLiteral("not")}, stops);
    if (State == qpsError)
        return;
    if (!known(firstTable))
        firstTable = nullptr;
    QString op;
    // Without a comparison op stays empty, and the test below refuses the join.
    if ((TokKind() & qtkComparison) && !TokenQuoted()) {
        op = Tok().trimmed().toUpper();
        Next();
        ParseExpression(&second, &secondTable, 1, noWords(), stops);
        if (!known(secondTable))
            secondTable = nullptr;
        if (State == qpsError)
            return;
    }
    while (FJoinOpenBrackets > 0 && IsChar(u')')) {
        --FJoinOpenBrackets;
        Next();
    }
    // A table without a name is the holder of unqualified columns; a join condition has to say
    // which table each side belongs to.
    if (firstTable && firstTable->Name.isEmpty())
        firstTable = nullptr;
    if (secondTable && secondTable->Name.isEmpty())
        secondTable = nullptr;
    if (op.isEmpty() || !firstTable || !secondTable || !first.IsPlainColumn()
        || !second.IsPlainColumn() || first.Text.isEmpty() || second.Text.isEmpty()) {
        ErrorCode = qbeInadmissibleJoin;
        State = qpsError;
        return;
    }
    TQBJoinDef* join = Joins->Add();
    // Puts the join's left table on the left. For A JOIN B ON B.ID = A.ID the first side is B, the
    // right table, so the sides are swapped: left becomes A.ID, right B.ID, and Reversed is set.
    bool swap;
    if (continues)
        swap = Tables->SameName(firstTable->Alias, JoinRightTable);
    else
        swap = (Tables->SameName(firstTable->Alias, JoinRightTable)
                || Tables->SameName(secondTable->Alias, JoinLeftTable))
               && !Tables->SameName(secondTable->Alias, JoinRightTable);
    TQBFieldDef* left = swap ? &second : &first;
    TQBFieldDef* right = swap ? &first : &second;
    TQBTableDef* leftTable = swap ? secondTable : firstTable;
    TQBTableDef* rightTable = swap ? firstTable : secondTable;
    join->LeftAlias = leftTable->Alias;
    join->LeftField = left->Text;
    join->RightAlias = rightTable->Alias;
    join->RightField = right->Text;
    // The operator is kept as written even when the sides were swapped, so for signs such as "<"
    // it has to be read together with Reversed.
    join->Operator = op;
    join->LeftIsExpression = left->Kind >= qikNumber && left->Kind <= qikExpression;
    join->RightIsExpression = right->Kind >= qikNumber && right->Kind <= qikExpression;
    join->HostAlias = rightTable->Alias;
    join->Reversed = swap;
    join->JoinKind = joinKind;
    // The table named first in the condition becomes the left table of the next JOIN.
    CurrentTable = firstTable->Alias;
}

void TQBSelectParser::ParseOnCondition()
{
    // An ON met by the table list itself and not by ParseJoin: its condition is read against the
    // left and right tables of the last join.
    Next();
    ParseJoinCondition(0, false);
    PendingJoinKind = jkInner;
}

void TQBSelectParser::ParseDerivedTable(bool asChild)
{
    if (!IsWord(QStringLiteral("SELECT")))
        return;
    const int start = Scanner->TokenStart;
    const int line = Scanner->TokenLine;
    const int column = Scanner->TokenColumn;
    // Tested before the text is cut, so the error points at the SELECT and the scanner has not
    // moved on.
    if (!FQueryOwner || !FQueryOwner->HasFullBuilder())
        ReportError(qbeInvalidToken, Tok(), line, column, start);
    const QString text = CutBracketed();
    if (State == qpsError)
        return;
    // Steps over the closing bracket. The alias is read before the subquery is parsed because it
    // is handed over as the caption for the new tab.
    Next();
    QString alias;
    if (IsWord(QStringLiteral("AS")))
        Next();
    if ((TokKind() & qtkIdentifier) && (!IsPlainKeyword() || TokenQuoted())
        && !IsJoinWord(Tok()) && !IsWord(QStringLiteral("UNION"))) {
        alias = unescaped(Tok(), TokenQuoted() ? Scanner->IdentQuoteChar() : QChar());
        Next();
    }
    // The first derived table, and one nested in a join, go in as a child; later ones are placed
    // after a sibling.
    const bool afterSibling = !(FQueryOwner->QueryCount() == 1 || asChild);
    QString caption;
    TQBSelectParser* sub = ParseSubQuery(text, start, line, column, afterSibling, alias,
                                         LastDerivedCaption(), &caption, true);
    if (!sub)
        return;
    // Without an alias the tab's caption serves as one, with dots and blanks turned into
    // underscores: Query 1.2 would give Query_1_2.
    if (alias.isEmpty()) {
        alias = caption;
        alias.replace(u'.', u'_');
        alias.replace(u' ', u'_');
    }
    Values->IsSubQuery = true;
    Values->SubQuery = sub;
    FQueryOwner->SetQueryAlias({sub, caption}, alias);
    SetLastDerivedCaption(caption);
    // Makes the derived table current under its alias, which is how ParseTableReference and
    // ParseJoin learn its name; the method itself returns nothing.
    CurrentTable = alias;
    State = qpsTableList;
}

// ---------------------------------------------------------------------------
// WHERE, GROUP BY, HAVING, ORDER BY

void TQBSelectParser::ParseWhere()
{
    ParseConditions(Where);
    if (State == qpsError)
        return;
    // For these statements WHERE is the last clause; whatever follows goes to ParseTail and is
    // refused there.
    if (StatementKind == qskUpdate || StatementKind == qskDelete) {
        State = AtEnd() ? qpsFinished : qpsTail;
        return;
    }
    ParseNextClause(qpsWhere);
}

// Reads expressions separated by commas and hands each one's text to take. It returns false only
// with State set to qpsError; a list that is empty because a clause word comes first gives true.
bool TQBSelectParser::ParseExpressionList(bool tableNames,
                                          const std::function<void(const QString&)>& take)
{
    int passes = 0;
    while (!AtEnd()) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        // A clause keyword ends the list. With tableNames set, a keyword that is also the name or
        // alias of a table of this query is read as an entry.
        if (IsPlainKeyword() && !(TokKind() & qtkFunction) && !IsValueKeyword() &&
            !(tableNames && (Tables->FindTableByAlias(Tok()) || Tables->FindTableByName(Tok()))))
            break;
        TQBFunctionDef item(nullptr);
        item.SetParser(this);
        TQBTableDef* none = nullptr;
        ParseExpression(&item, &none, 0, noWords(), qtkKeyword);
        if (State == qpsError)
            return false;
        // In the quoted form: the writer unquotes and quotes each part again.
        const QString entry = FLastExpressionText;
        if (entry.isEmpty()) {
            State = qpsError;
            return false;
        }
        // Called while the scanner is on the token after the expression and before the comma is
        // tested, so the callback may read words of its own; ParseOrderBy takes the sort direction
        // this way.
        take(entry);
        if (IsChar(u',')) {
            Next();
            continue;
        }
        if (!AtEnd() && !IsPlainKeyword()) {
            State = qpsError;
            return false;
        }
        break;
    }
    return true;
}

void TQBSelectParser::ParseGroupBy()
{
    const bool read = ParseExpressionList(true, [this](const QString& entry) {
        // An entry that is written twice is kept once, at its first place.
        if (!GroupBy->contains(entry))
            GroupBy->append(entry);
    });
    if (read)
        ParseNextClause(qpsGroupBy);
}

void TQBSelectParser::ParseHaving()
{
    ParseConditions(Having);
    if (State == qpsError)
        return;
    ParseNextClause(qpsHaving);
}

void TQBSelectParser::ParseOrderBy()
{
    const bool read = ParseExpressionList(false, [this](const QString& entry) {
        // 0 is ascending, also when no word is given, and 1 descending. The word is consumed
        // before the test for duplicates, so a repeated entry does not leave it behind; the
        // direction of the first one stays.
        int direction = 0;
        if (IsWord(QStringLiteral("DESC")) || IsWord(QStringLiteral("DESCENDING"))) {
            direction = 1;
            Next();
        } else if (IsWord(QStringLiteral("ASC")) || IsWord(QStringLiteral("ASCENDING"))) {
            Next();
        }
        if (!OrderBy->contains(entry))
            OrderBy->AddWithDirection(entry, direction);
    });
    if (read)
        ParseNextClause(qpsOrderBy);
}

// Chooses the next state from the clause just read. A clause is accepted only if its state is
// greater than after, so the numeric order of the states must be the order of the clauses: GROUP
// BY after HAVING falls through to qpsTail and is refused.
void TQBSelectParser::ParseNextClause(uint8_t after)
{
    if (AtEnd()) {
        State = qpsFinished;
    } else if (ParseUnionStart()) {
    } else if (after < qpsGroupBy && IsWord(QStringLiteral("GROUP")) && NextIsWord(QStringLiteral("BY"))) {
        Next();
        State = qpsGroupBy;
    } else if (after < qpsHaving && IsWord(QStringLiteral("HAVING"))) {
        State = qpsHaving;
    } else if (after < qpsOrderBy && IsWord(QStringLiteral("ORDER")) && NextIsWord(QStringLiteral("BY"))) {
        Next();
        State = qpsOrderBy;
    } else {
        State = qpsTail;
    }
}

// ---------------------------------------------------------------------------
// INSERT, UPDATE, DELETE

void TQBSelectParser::ParseTargetTable()
{
    if (StatementKind == qskDelete) {
        if (!IsWord(QStringLiteral("FROM"))) {
            State = qpsError;
            return;
        }
        Next();
    }
    if (!(TokKind() & qtkIdentifier)) {
        State = qpsError;
        return;
    }
    TQBTableDef definition(nullptr);
    definition.SetParser(this);
    QStringList parts;
    if (!ReadNameParts(parts))
        return;
    definition.Name = parts.join(u'.');
    // SET and WHERE could otherwise be read as the alias of a table that has none. An INSERT
    // target gets no alias.
    const bool aliasAllowed =
        (StatementKind == qskUpdate && !IsWord(QStringLiteral("SET")))
        || (StatementKind == qskDelete && !IsWord(QStringLiteral("WHERE")));
    if (aliasAllowed && (TokKind() & qtkIdentifier) && (!IsPlainKeyword() || TokenQuoted())) {
        definition.Alias = unescaped(Tok(), TokenQuoted() ? Scanner->IdentQuoteChar() : QChar());
        Next();
    }
    TQBTableDef* table = MergeTable(&definition);
    switch (StatementKind) {
    case qskInsert:
        if (IsChar(u'(')) {
            State = qpsColumns;
        } else if (IsWord(QStringLiteral("VALUES")) || IsWord(QStringLiteral("VALUE"))) {
            QStringList names;
            // An INSERT without a column list takes its columns from the owner, which knows the
            // columns of the table. Without an owner the list is empty, and ParseInsertValues
            // refuses the first value.
            if (FQueryOwner)
                FQueryOwner->ListAllColumnNames(names);
            AllColumnNames = names;
            const QChar quote = Scanner->IdentQuoteChar();
            for (const QString& entry : AllColumnNames) {
                const QString qualifier = ExtractQualifier(entry, quote, quote);
                // Names that carry another table's qualifier are skipped; those without a
                // qualifier are taken.
                if (!qualifier.isEmpty() && !Tables->SameName(qualifier, table->Name))
                    continue;
                TQBFieldDef* column = table->Fields->Add();
                column->Text = ExtractFieldName(entry, quote, quote);
                column->Alias = column->Text;
                column->Kind = qikColumn;
            }
            State = qpsInsertValues;
        } else if (IsWord(QStringLiteral("SELECT"))) {
            State = qpsInsertValues;
        } else if (IsWord(QStringLiteral("DEFAULT"))) {
            Next();
            if (!IsWord(QStringLiteral("VALUES"))) {
                State = qpsError;
                return;
            }
            DefaultValues = true;
            Next();
            // DEFAULT VALUES is complete by itself, so only the end of the statement may follow.
            State = AtEnd() ? qpsFinished : qpsError;
        } else {
            State = qpsError;
        }
        break;
    case qskUpdate:
        State = IsWord(QStringLiteral("SET")) ? qpsColumns : qpsError;
        break;
    default:
        if (AtEnd())
            State = qpsFinished;
        else if (IsWord(QStringLiteral("WHERE")))
            State = qpsWhere;
        else if (IsPlainKeyword())
            State = qpsTail;
        else
            State = qpsError;
        break;
    }
}

void TQBSelectParser::ParseInsertValues()
{
    // INSERT ... SELECT: the rest of the statement, without trailing blanks and semicolons, is the
    // subquery. There is no bracket to look for, so a UNION in it goes along.
    if (IsWord(QStringLiteral("SELECT"))) {
        const int start = Scanner->TokenStart;
        const int line = Scanner->TokenLine;
        const int column = Scanner->TokenColumn;
        QString text = Scanner->Text.mid(start - 1);
        while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
            text.chop(1);
        QString caption;
        TQBSelectParser* sub =
            ParseSubQuery(text, start, line, column, false, QString(), QString(), &caption);
        if (!sub)
            return;
        Values->IsSubQuery = true;
        Values->SubQuery = sub;
        // Everything was handed to the subquery, so the scanner is moved to the end and given an
        // end token. Parse then finds no ";" and no second statement.
        Scanner->Skip(Scanner->TextLength);
        Scanner->Kind = qtkEnd;
        Scanner->Token.clear();
        State = qpsFinished;
        return;
    }
    Next();
    if (!IsChar(u'(')) {
        State = qpsError;
        return;
    }
    Next();
    // Values are matched to columns by position, so the columns are needed in the order of their
    // numbers; gaps in the numbering come as null and are removed.
    QList<TQBFieldDef*> columns = Tables->FieldsByNumber();
    columns.removeAll(nullptr);
    int index = 0;
    int passes = 0;
    for (;;) {
        if (++passes > kPassLimit)
            throw EPassCountError(Scanner->Line, Scanner->Column, Tok());
        TQBFunctionDef item(nullptr);
        item.SetParser(this);
        TQBTableDef* none = nullptr;
        ParseExpression(&item, &none, 0, {QStringLiteral("NULL")}, TQBTokenKinds());
        if (State == qpsError)
            return;
        QString value = FLastExpressionText;
        // Guards the index below: a value beyond the last column is an error, as is an empty place
        // between two commas.
        if (value.isEmpty() || index >= columns.size()) {
            State = qpsError;
            return;
        }
        // NULL is stored as an empty text, the same rule as for the assignments of an UPDATE.
        if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            value.clear();
        columns[index++]->ValueText = value;
        if (IsChar(u',')) {
            Next();
            continue;
        }
        if (!IsChar(u')')) {
            State = qpsError;
            return;
        }
        break;
    }
    Next();
    // Too few values are refused as well, so INSERT INTO T (A, B) VALUES (1) fails here with index
    // 1 and two columns. Nothing may follow the closing bracket.
    if (!AtEnd() || index != columns.size()) {
        State = qpsError;
        return;
    }
    State = qpsFinished;
}

} // namespace harlock
