// The formatter's dialects: parser, stop words and word rules of each server family, and
// the factory that picks one by server-type code.
#include "sqlparse/dialects/SimpleSqlParser.h"
#include "sqlparse/format/SQLFormat.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace harlock {

namespace {

// The break the dialects append to output. TPgSQLFormat::GetTokenText relies on its length of two
// characters when it strips a leading break with remove(0, 2).
const QString CRLF = QStringLiteral("\r\n");

// Exact, case-sensitive comparison, so callers pass upper-cased words and the lists are written in
// capitals.
bool OneOf(QStringView w, std::initializer_list<QStringView> words)
{
    return std::find(words.begin(), words.end(), w) != words.end();
}

bool OneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A zero or negative count gives an empty string. TMySQLFormat::BlockText relies on this: with no
// block open and closing set, its level is -1 and it asks for -2 spaces.
QString Spaces(int n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

// As the formatter's line builder: VT, FF and the Unicode separators are text.
bool IsBreakChar(QChar c)
{
    return c == u'\r' || c == u'\n';
}

QString TrimLeftBlanks(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    return s.mid(i);
}

QString TrimRightBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == u'\t'))
        --n;
    return s.left(n);
}

// Line breaks as CR LF.
QString CrlfBreaks(const QString& s)
{
    QString out;
    out.reserve(s.size() + s.size() / 16);
    // The CR of a CR LF pair is skipped and its LF writes the pair, while a lone CR or lone LF is
    // widened to one. "a\r\nb\rc\nd" therefore becomes four lines with no empty ones between them.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            continue;
        if (IsBreakChar(s[i]))
            out += CRLF;
        else
            out += s[i];
    }
    return out;
}

// Looks at the first character alone, so it tells how a token starts and not whether its quote is
// closed.
bool IsQuoted(const QString& t)
{
    return !t.isEmpty() && (t[0] == u'\'' || t[0] == u'"' || t[0] == u'`');
}

bool IsCreateAlterDrop(const QString& p)
{
    return OneOf(p, {u"CREATE", u"ALTER", u"DROP"});
}

} // namespace

// --- InterBase/Firebird and DB2 -----------------------------------------------------------

TIBSQLFormat::TIBSQLFormat()
{
    FPlainHooks = true;
    Init();
}

void TIBSQLFormat::InitDialect()
{
    FParser = std::make_unique<TSimpleIBParser>();
    FStopWords = QStringList{QStringLiteral("BEGIN"), QStringLiteral("IF"), QStringLiteral("DO"),
                             QStringLiteral("SUSPEND"), QStringLiteral("ELSE")};
}

TDB2SQLFormat::TDB2SQLFormat()
{
    FPlainHooks = true;
    Init();
}

void TDB2SQLFormat::InitDialect()
{
    FParser = std::make_unique<TSimpleDB2SQLParser>();
    FStopWords = QStringList{QStringLiteral("LOOP")};
}

// --- SQL Server ---------------------------------------------------------------------------

TMSSQLFormat::TMSSQLFormat()
{
    // Called from the dialect's own constructor because virtual calls made while a base
    // constructor runs would not reach this class's overrides.
    Init();
}

void TMSSQLFormat::InitDialect()
{
    FParser = std::make_unique<TSimpleMSSQLParser>();
    FStopWords = QStringList{QStringLiteral("GO"), QStringLiteral("BEGIN")};
}

int TMSSQLFormat::GetRightMargin() const
{
    // Kinds 31 and 32 are the CONTRACT and SERVICE statements set in DetectObjectKind. INT_MAX
    // puts the margin out of reach for them, whatever the user's option says.
    return FKind == 31 || FKind == 32 ? INT_MAX : Options.RightMargin;
}

// Decides whether the current token may start a query layout. Words that look like DML verbs or
// EXECUTE but belong to a header or clause have to be refused here, or the rest of the header
// would be laid out as a query.
bool TMSSQLFormat::CanFormatQuery() const
{
    const TBigToken& cur = FParser->Current();
    const QString& u = CurUpper();
    const QString& p = PrevUpper();
    // The event list of a trigger, and ON UPDATE / ON DELETE of a reference.
    if (OneOf(u, {u"UPDATE", u"INSERT", u"DELETE"}) &&
        (p == TFormatWord("ON") || (FKind == 10 && OneOf(p, {u"FOR", u"AFTER", u"OF", u","}))))
        return false;
    // EXECUTE AS names a security context and is not a call of a procedure.
    if (cur.SectionCode == scExecute && NextUpper() == TFormatWord("AS"))
        return false;
    return true;
}

void TMSSQLFormat::UpdateBlockDepth(const QString& w)
{
    // A rule has no BEGIN, so its AS opens the depth instead. GO ends the batch and drops the
    // depth to zero however many blocks are still open; other words are counted by the base class.
    if (FKind == 26 && w == TFormatWord("AS"))
        ++FBlockDepth;
    else if (w == TFormatWord("GO"))
        FBlockDepth = 0;
    else
        TSQLFormat::UpdateBlockDepth(w);
}

bool TMSSQLFormat::IsIndentOpener(const QString& w) const
{
    // Inside a rule AS is the sole opener, so BEGIN and CASE are not considered there.
    if (FKind == 26)
        return w == TFormatWord("AS");
    if (FKind != 4)
        return false;
    // BEGIN TRANSACTION and its relatives have no matching END. Counted as openers, they would
    // leave the indent one step too deep for the rest of the batch.
    if (w == TFormatWord("BEGIN"))
        return !OneOf(NextUpper(),
                      {u"TRANSACTION", u"TRAN", u"CONVERSATION", u"DIALOG", u"DISTRIBUTED"});
    return w == TFormatWord("CASE");
}

bool TMSSQLFormat::IsIndentCloser(const QString& w) const
{
    // END counts only in kind 4, matching the kind in which BEGIN and CASE open an indent. GO
    // closes in any kind.
    return (w == TFormatWord("END") && FKind == 4) || w == TFormatWord("GO");
}

bool TMSSQLFormat::IsBlockOpener(const QString& w) const
{
    return w == TFormatWord("BEGIN") && OneOf(FKind, {0, 8, 9, 10, 35});
}

bool TMSSQLFormat::IsPrecisionType() const
{
    return TSQLFormat::IsPrecisionType() || PrevUpper() == TFormatWord("ISNULL");
}

TTokenText TMSSQLFormat::GetTokenText()
{
    return FKind == 35 ? DeclarationText() : TSQLFormat::GetTokenText();
}

// Runs the base detection first, then refines its result. The order matters: the word table at the
// end is consulted only if the kind is still 1, a CREATE-like statement whose object is not yet
// known.
void TMSSQLFormat::DetectObjectKind(const QString& w)
{
    const int before = FKind;
    TSQLFormat::DetectObjectKind(w);
    // The flag is cleared on entry to kind 8 or 9 and not on each word, since it has to survive
    // from the first parameter to the end of the header.
    if ((FKind == 8 || FKind == 9) && FKind != before)
        FParamsSeen = false;
    if (w == TFormatWord("DECLARE") && FKind != 4)
        SetKind(35);
    // Recognises a parameter list written without brackets, as in CREATE PROCEDURE p @a int, @b
    // int. The name must come early, at most 9 counts after FKindCount, so that a variable further
    // on does not pass for a parameter.
    if ((FKind == 8 || FKind == 9) && w.startsWith(u'@') && FBracketDepth == 0 &&
        FParser->Count() - FKindCount <= 9)
        FParamsSeen = true;
    if (FKind != 1)
        return;
    static const std::pair<TFormatWord, int> words[] = {
        {TFormatWord("AGGREGATE"), 24}, {TFormatWord("DEFAULT"), 25},     {TFormatWord("RULE"), 26},     {TFormatWord("QUEUE"), 28},
        {TFormatWord("KEY"), 29},       {TFormatWord("CERTIFICATE"), 30}, {TFormatWord("CONTRACT"), 31}, {TFormatWord("SERVICE"), 32},
        {TFormatWord("ROUTE"), 33},     {TFormatWord("ENDPOINT"), 21},    {TFormatWord("LOGIN"), 22},    {TFormatWord("ASSEMBLY"), 45}};
    // Setting a kind ends the search for good, because later words find FKind no longer 1. In
    // CREATE SYMMETRIC KEY the word SYMMETRIC matches nothing and leaves kind 1, then KEY gives
    // 29; an ENCRYPTION BY CERTIFICATE after it cannot turn that into 30.
    for (const auto& [word, kind] : words)
        if (w == word) {
            SetKind(kind);
            return;
        }
}

void TMSSQLFormat::UpdateColumnListState()
{
    TSQLFormat::UpdateColumnListState();
    // Must follow the base call, which could otherwise set the state again. Unbracketed parameters
    // are broken up as option words by IsOptionWord, so they must not be treated as a column list
    // too.
    if (FKind == 18 || ((FKind == 8 || FKind == 9) && FParamsSeen))
        FColumnState = 0;
}

bool TMSSQLFormat::IsGluedPair(const QString& p, const QString& w) const
{
    // Whatever follows COLLATE is a collation name, so it is glued without looking at the word
    // itself.
    if (TSQLFormat::IsGluedPair(p, w) || p == TFormatWord("COLLATE"))
        return true;
    // Built from the two upper-cased words with one blank between them, so the spacing or line
    // breaks of the source do not affect the match.
    const QString pair = p + u' ' + w;
    if (OneOf(pair, {u"KEY CLUSTERED", u"ENCRYPTION BY", u"UNIQUE CLUSTERED", u"CLUSTERED INDEX",
                     u"WITH EXECUTE", u"WITHOUT LOGIN"}) ||
        (pair == TFormatWord("ADD CONSTRAINT") && FKind == 2))
        return true;
    // The object types here are those DetectObjectKind gives a kind of its own. A type added there
    // needs adding here as well to stay on one line with its verb.
    return IsCreateAlterDrop(p) &&
           OneOf(w, {u"AGGREGATE", u"DEFAULT", u"RULE", u"QUEUE", u"KEY", u"CERTIFICATE",
                     u"CONTRACT", u"SERVICE", u"ROUTE", u"LOGIN", u"ENDPOINT", u"ASSEMBLY"});
}

// The answer depends on the statement kind, since the same word can be an option in one statement
// and plain text in another: FROM counts in kinds 18, 22 and 29 but not in a table. AUTHORIZATION
// counts in any kind.
bool TMSSQLFormat::IsOptionWord(const QString& w) const
{
    if (w == TFormatWord("AUTHORIZATION"))
        return true;
    const QString& p = PrevUpper();
    switch (FKind) {
    case 6:
        return OneOf(w, {u"ON", u"TEXTIMAGE_ON"});
    case 8:
    case 9:
        // The AS that introduces a routine's body counts, but the one in WITH EXECUTE AS does not,
        // as it belongs to the word before it. Parameter names count only outside brackets, so a
        // bracketed parameter list is left to the column list layout.
        return (w == TFormatWord("AS") && p != TFormatWord("EXECUTE")) ||
               w == TFormatWord("RETURNS") ||
               (FParamsSeen && w.startsWith(u'@') && FBracketDepth == 0);
    case 14:
        return OneOf(w, {u"WITH", u"WITHOUT", u"FOR"});
    case 16:
        return w == TFormatWord("FOR");
    case 18:
        return OneOf(w, {u"EXTERNAL", u"FROM"});
    case 21:
        return OneOf(w, {u"AS", u"FOR", u"STATE"});
    case 22:
        return OneOf(w, {u"FROM", u"DEFAULT_DATABASE", u"DEFAULT_LANGUAGE", u"CHECK_EXPIRATION",
                         u"CHECK_POLICY", u"CREDENTIAL"});
    case 29:
        return OneOf(w, {u"ALGORITHM", u"KEY_SOURCE", u"IDENTITY_VALUE", u"ENCRYPTION", u"PASSWORD",
                         u"CERTIFICATE", u"ASYMMETRIC", u"SYMMETRIC", u"FROM"});
    case 30:
        // FILE and FOR are common words, so they count only in their fixed phrases, FROM FILE and
        // ACTIVE FOR.
        return OneOf(w, {u"ENCRYPTION", u"DECRYPTION", u"ASSEMBLY", u"EXECUTABLE", u"WITH",
                         u"START_DATE", u"EXPIRY_DATE"}) ||
               (w == TFormatWord("FILE") && p == TFormatWord("FROM")) ||
               (w == TFormatWord("FOR") && p == TFormatWord("ACTIVE"));
    case 32:
        // ON is tied to a following QUEUE so that another ON in the statement does not count.
        return w == TFormatWord("ON") && NextUpper() == TFormatWord("QUEUE");
    case 33:
        return OneOf(
            w, {u"SERVICE_NAME", u"BROKER_INSTANCE", u"LIFETIME", u"ADDRESS", u"MIRROR_ADDRESS"});
    case 45:
        // A national string literal arrives as one token, prefix and text together, so it is
        // recognised by how it starts.
        return w == TFormatWord("WITH") || w.startsWith(TFormatWord("N'"));
    default:
        return false;
    }
}

// --- Oracle -------------------------------------------------------------------------------

TOraSQLFormat::TOraSQLFormat()
{
    Init();
    // Kind 35 is a DECLARE section and 4 the code block after it. Depth counted among the
    // declarations must not carry over, or the block would start too deep. The lambda holds this,
    // so the object must stay at its address; the factory hands it out by pointer.
    OnKindChange = [this](int from, int to) {
        if (from == 35 && to == 4)
            FBlockDepth = 0;
    };
}

void TOraSQLFormat::InitDialect()
{
    FParser = std::make_unique<TSimpleOraSQlParser>();
    FStopWords = QStringList{QStringLiteral("LOOP")};
}

void TOraSQLFormat::UpdateBlockDepth(const QString& w)
{
    UpdateBlockDepthWithDeclare(w);
}

bool TOraSQLFormat::IsAlterWord(const QString& w) const
{
    // Inside a code block words such as SET, LOCK and MERGE are ordinary parts of the code and
    // must not start a new top-level statement. The base class's words are switched off there too.
    if (FKind == 4)
        return false;
    return TSQLFormat::IsAlterWord(w) ||
           OneOf(w, {u"ANALYZE", u"ASSOCIATE", u"AUDIT", u"CALL", u"COMMENT", u"DISASSOCIATE",
                     u"EXPLAIN", u"FLASHBACK", u"LOCK", u"MERGE", u"NOAUDIT", u"PURGE", u"SET",
                     u"TRUNCATE"});
}

bool TOraSQLFormat::IsIndentOpener(const QString& w) const
{
    if (w == TFormatWord("BEGIN"))
        return true;
    // In END IF and END LOOP the word closes a block. Without the look at the previous word, each
    // such pair would add an indent at the place where one ends.
    if (w == TFormatWord("IF") || w == TFormatWord("LOOP"))
        return PrevUpper() != TFormatWord("END");
    return w == TFormatWord("DECLARE") && FKind != 4;
}

bool TOraSQLFormat::IsBlockOpener(const QString& w) const
{
    return w == TFormatWord("BEGIN") && OneOf(FKind, {0, 1, 4, 8, 9, 10, 18, 19, 34, 35});
}

bool TOraSQLFormat::IsBlockCloser(const QString& w) const
{
    // In kind 4, END also closes nested blocks, so the block as a whole ends at the "/" line.
    return FKind == 4 ? w == TFormatWord("/") : w == TFormatWord("END");
}

bool TOraSQLFormat::IsStatementTerminator(const QString& w) const
{
    // Declarations are separated by semicolons, so a semicolon cannot end the section; BEGIN does.
    // A package is full of semicolons as well and runs to its "/".
    if (FKind == 35)
        return w == TFormatWord("BEGIN");
    if (FKind == 34)
        return w == TFormatWord("/");
    return w == TFormatWord(";");
}

bool TOraSQLFormat::IsPrecisionType() const
{
    return TSQLFormat::IsPrecisionType() || PrevUpper() == TFormatWord("NUMBER");
}

TTokenText TOraSQLFormat::GetTokenText()
{
    return FKind == 35 ? DeclarationText() : TSQLFormat::GetTokenText();
}

// The base class goes first and the tests below correct its choice. The tests for BODY and LOG
// stand above the early return because the kind has usually moved on from 1 by the time these
// words arrive.
void TOraSQLFormat::DetectObjectKind(const QString& w)
{
    TSQLFormat::DetectObjectKind(w);
    const QString& p = PrevUpper();
    // DECLARE has to be the first word on its line to open a declaration section.
    if (w == TFormatWord("DECLARE") && FParser->Current().NewLine)
        SetKind(35);
    if (w == TFormatWord("WRAPPED"))
        SetKind(5);
    // TYPE and VIEW have made their own kinds by the time BODY or LOG follows.
    if (w == TFormatWord("BODY") && p == TFormatWord("TYPE") && (FKind == 1 || FKind == 18))
        SetKind(19);
    if (w == TFormatWord("LOG") && p == TFormatWord("VIEW") && (FKind == 1 || FKind == 7))
        SetKind(6);
    if (FKind != 1)
        return;
    static const std::pair<TFormatWord, int> words[] = {
        {TFormatWord("PACKAGE"), 34}, {TFormatWord("OPERATOR"), 38}, {TFormatWord("LIBRARY"), 37}, {TFormatWord("DIMENSION"), 39},
        {TFormatWord("PROFILE"), 40}, {TFormatWord("ROLLBACK"), 41}, {TFormatWord("REDO"), 42}};
    for (const auto& [word, kind] : words)
        if (w == word) {
            SetKind(kind);
            return;
        }
    // Traced for CREATE MATERIALIZED VIEW LOG: VIEW after MATERIALIZED gives kind 7, then LOG
    // after VIEW changes it to 6 in the test further up.
    if (w == TFormatWord("VIEW") && p == TFormatWord("MATERIALIZED"))
        SetKind(7);
}

bool TOraSQLFormat::IsGluedPair(const QString& p, const QString& w) const
{
    return IsCreateAlterDrop(p) && OneOf(w, {u"PACKAGE", u"TYPE", u"OPERATOR", u"LIBRARY",
                                             u"DIMENSION", u"PROFILE", u"ROLLBACK", u"REDO"});
}

bool TOraSQLFormat::IsOptionWord(const QString& w) const
{
    // Words overlap with those DetectObjectKind uses. LIBRARY right after CREATE makes kind 37,
    // while within kind 18 or 34 it is an option of that statement; the kind test there keeps the
    // two apart.
    switch (FKind) {
    case 2:
    case 46:
        return OneOf(w, {u"STORAGE", u"MODIFY", u"CONSTRAINT", u"PRIMARY", u"FOREIGN",
                         u"REFERENCES", u"CHECK"});
    case 9:
        return OneOf(w, {u"RETURN", u"DETERMINISTIC", u"AGGREGATE", u"PIPELINED"});
    case 14:
        return OneOf(w, {u"IDENTIFIED", u"DEFAULT", u"PROFILE", u"ACCOUNT", u"TEMPORARY"});
    case 17:
        return OneOf(w, {u"INCREMENT", u"START WITH", u"MAXVALUE", u"MINVALUE", u"NOCYCLE",
                         u"CACHE", u"NOORDER"});
    case 18:
        return OneOf(w, {u"RETURN", u"LIBRARY"});
    case 34:
        return OneOf(w, {u"RETURN", u"LANGUAGE", u"LIBRARY", u"PARAMETERS", u"WITH"});
    case 36:
        return w == TFormatWord("STORAGE");
    case 37:
        return w == TFormatWord("AS");
    case 38:
        return OneOf(w, {u"BINDING", u"RETURN", u"USING"});
    case 39:
        return OneOf(w, {u"LEVEL", u"HIERARCHY", u"ATTRIBUTE"});
    case 40:
        return OneOf(w,
                     {u"COMPOSITE_LIMIT", u"SESSIONS_PER_USER", u"CPU_PER_SESSION", u"CPU_PER_CALL",
                      u"LOGICAL_READS_PER_SESSION", u"LOGICAL_READS_PER_CALL", u"IDLE_TIME",
                      u"CONNECT_TIME", u"PRIVATE_SGA", u"FAILED_LOGIN_ATTEMPTS",
                      u"PASSWORD_LIFE_TIME", u"PASSWORD_REUSE_TIME", u"PASSWORD_REUSE_MAX",
                      u"PASSWORD_VERIFY_FUNCTION", u"PASSWORD_LOCK_TIME", u"PASSWORD_GRACE_TIME"});
    case 41:
        return OneOf(w, {u"TABLESPACE", u"STORAGE"});
    default:
        return false;
    }
}

// --- PostgreSQL ---------------------------------------------------------------------------

TPgSQLFormat::TPgSQLFormat(bool dollarQuoting) : FDollarQuoting(dollarQuoting)
{
    Init();
    // Needs the parser, which InitDialect creates, so it comes after Init(). The tokenizer option
    // and FDollarQuoting are set from the same argument: IsRoutineBody expects a whole
    // dollar-quoted body in one token.
    FParser->SetTokenizerOption(dollarQuoting ? 1 : 0);
    OnKindChange = [this](int from, int to) { KindChanged(from, to); };
}

void TPgSQLFormat::InitDialect()
{
    FParser = std::make_unique<TSimplePgSQlParser>();
    FStopWords = QStringList{QStringLiteral("LOOP")};
}

// Clears what is carried from token to token. FDollarQuoting stays, since it is the mode the
// object was built for and not a state of the run.
void TPgSQLFormat::ResetDialect()
{
    FSquareDepth = 0;
    FPlPgSQL = false;
    FHasBody = false;
    FBody.clear();
    FBodyLine = 0;
    FBreakAfterBody = false;
}

// Leaving kind 9 or 10 for 0 is the moment the whole statement has been read, so a held-back body
// can go in.
void TPgSQLFormat::KindChanged(int from, int to)
{
    if (from == 35 && to == 4)
        FBlockDepth = 0;
    // A trigger's body is put back like a function's, so that no text is lost.
    if ((from == 9 || from == 10) && to == 0 && FHasBody)
        InsertBody();
}

// Covers text that ends while a routine statement is still open, when no change of kind to 0 comes
// to put the body back.
void TPgSQLFormat::FinishRun()
{
    if (FHasBody)
        InsertBody();
}

// Writes the held-back body into the output at FBodyLine. It waits until the statement's end
// because LANGUAGE plpgsql may follow the body, and only that clause tells whether the text is to
// be formatted; a body in another language goes in as it was.
void TPgSQLFormat::InsertBody()
{
    FHasBody = false;
    QString body = FBody;
    if (FPlPgSQL) {
        // The nested formatter is built with dollar quoting off, which makes its IsRoutineBody
        // false throughout. So it cannot set a body aside in turn, and the nesting stops at one
        // level.
        TPgSQLFormat nested(false);
        nested.Options = Options;
        // The selection option concerns the outer text; the body is formatted whole.
        nested.Options.Option &= uint8_t(~opFormatSelection);
        // Sharing the flag lets a cancel reach the nested run as well. Its result is then not
        // used, and the body falls back to the source text.
        nested.SetCancelFlag(FCancel);
        nested.SetSQLText(body);
        body = nested.FormatText();
        if (nested.Cancelled())
            body = FBody;
    }
    // The body gets a line of its own, so blanks and breaks before it would only push it away from
    // the header.
    qsizetype i = 0;
    while (i < body.size() && (body[i] == u' ' || body[i] == u'\t' || IsBreakChar(body[i])))
        ++i;
    FBuilder.InsertLine(FBodyLine, CrlfBreaks(body.mid(i)));
    FBody.clear();
}

bool TPgSQLFormat::IsRoutineBody() const
{
    const TBigToken& cur = FParser->Current();
    if (!FDollarQuoting || cur.Kind != bkString || (FKind != 9 && FKind != 10))
        return false;
    const QString t = cur.Text.trimmed();
    // Accepts $$...$$ as well as tagged forms such as $body$...$body$. The size test keeps a lone
    // "$" from counting as both the opening and the closing sign.
    return t.size() >= 2 && t.startsWith(u'$') && t.endsWith(u'$');
}

void TPgSQLFormat::UpdateBlockDepth(const QString& w)
{
    UpdateBlockDepthWithDeclare(w);
}

bool TPgSQLFormat::IsAlterWord(const QString& w) const
{
    return TSQLFormat::IsAlterWord(w) || w == TFormatWord("SET") || w == TFormatWord("COMMENT");
}

bool TPgSQLFormat::IsIndentOpener(const QString& w) const
{
    if (w == TFormatWord("LOOP"))
        return PrevUpper() != TFormatWord("END");
    return OneOf(w, {u"BEGIN", u"IF", u"CASE"}) || (w == TFormatWord("DECLARE") && FKind != 4);
}

// END LOOP and END IF are known by their token kinds. A plain END counts when a semicolon or CASE
// follows it, so an END in the middle of an expression is not taken for the end of a block.
bool TPgSQLFormat::IsIndentCloser(const QString& w) const
{
    const TBigToken& cur = FParser->Current();
    if (cur.Kind == bkEndLoop || cur.Kind == bkEndIf)
        return true;
    if (w != TFormatWord("END"))
        return false;
    const TBigToken& next = FParser->Next();
    return next.Kind == bkSemicolon || NextUpper() == TFormatWord("CASE");
}

bool TPgSQLFormat::IsStatementTerminator(const QString& w) const
{
    return (FKind == 35 && w == TFormatWord("BEGIN")) || TSQLFormat::IsStatementTerminator(w);
}

bool TPgSQLFormat::KeepsLineBreaks() const
{
    // These are the kinds for which IsOptionWord has a case: their layout comes from the option
    // words, so the source's breaks are dropped. Keep the two lists in step.
    return !OneOf(FKind, {6, 9, 10, 11, 17, 20, 24, 43, 44});
}

void TPgSQLFormat::TrackStatement()
{
    TSQLFormat::TrackStatement();
    if (FKind != 9 && FKind != 10)
        return;
    // Fixes the place for the body while the output stands right before it. GetTokenText then
    // stores the text, and InsertBody uses the place later.
    if (IsRoutineBody()) {
        // Two bodies in one statement: the first goes in before the second is read.
        if (FHasBody)
            InsertBody();
        // The body goes in as a line of its own between what is written before and after it.
        const int n = FBuilder.LineCount();
        // With five lines written and the last one blank, the body takes index 4 and the blank
        // line moves down for what follows. If the last line has text, a break is made and the
        // body takes index 5.
        if (FBuilder.Pending() || n == 0) {
            FBodyLine = n;
        } else if (FBuilder.LastLineBlank()) {
            FBodyLine = n - 1;
        } else {
            FBuilder.BreakPending();
            FBreakAfterBody = true;
            FBodyLine = n;
        }
    }
    // Checked on each token of a routine, because the clause may stand before the body or after
    // it.
    if (CurUpper() == TFormatWord("PLPGSQL") && PrevUpper() == TFormatWord("LANGUAGE"))
        FPlPgSQL = true;
}

void TPgSQLFormat::DetectObjectKind(const QString& w)
{
    TSQLFormat::DetectObjectKind(w);
    // Counts array brackets so that UpdateColumnListState can keep the commas in ARRAY[1, 2] from
    // being laid out as columns.
    if (w == TFormatWord("["))
        ++FSquareDepth;
    else if (w == TFormatWord("]"))
        --FSquareDepth;
    if (w == TFormatWord("DECLARE") && FParser->Current().NewLine)
        SetKind(35);
    // The guard lets LANGUAGE mean two things: after CREATE it makes kind 43, while in a statement
    // already of kind 9 it is a clause and leaves the kind alone.
    if (FKind != 1)
        return;
    if (w == TFormatWord("AGGREGATE"))
        SetKind(24);
    else if (w == TFormatWord("LANGUAGE"))
        SetKind(43);
    else if (w == TFormatWord("OPERATOR"))
        SetKind(38);
}

void TPgSQLFormat::UpdateColumnListState()
{
    TSQLFormat::UpdateColumnListState();
    if (FSquareDepth > 0)
        FColumnState = 0;
}

// Produces the text for the current token in three steps: choose the layout, drop a break that has
// already been made, then apply the reserved word case. A routine body yields nothing here and is
// kept for InsertBody.
TTokenText TPgSQLFormat::GetTokenText()
{
    const TBigToken& cur = FParser->Current();
    TTokenText r;
    if (cur.Text == TFormatWord("(") && FParser->Previous().Text == TFormatWord(")")) {
        r = {NewLineIndent(CurUpper()), cur.Text};
    } else if (IsRoutineBody()) {
        FBody = cur.LeadingBlanks + cur.Text;
        FHasBody = true;
        // Returning early also leaves FBreakAfterBody set, so that it acts on the token after the
        // body and not on the body itself.
        return {};
    } else if (FKind == 35) {
        r = DeclarationText();
    } else {
        r = TSQLFormat::GetTokenText();
    }
    // The line after a body has been begun already.
    if (FBreakAfterBody) {
        FBreakAfterBody = false;
        // TrackStatement has already started the next line, so a second break here would leave an
        // empty one. The break may sit in Lead or in the text, hence the test on both joined; the
        // rest goes into Text as a whole.
        QString joined = r.Joined();
        if (joined.startsWith(CRLF)) {
            r.Lead.clear();
            r.SetText(joined.remove(0, 2));
        }
    }
    const uint8_t k = cur.Kind;
    // The range test relies on the order of the block token kinds: those between bkCase and
    // bkEndWhile must stay keywords of blocks.
    if (k == bkClause || k == bkKeyword || k == bkAndOr || (k >= bkCase && k <= bkEndWhile)) {
        if (r.Text == cur.Text) {
            r.SetText(ApplyCase(cur.Text, Options.CaseReservedWord));
        } else {
            // The text may carry layout in front of the word. For "\r\n  as" the first four
            // characters become Lead and only "as" changes case. If the text does not end with the
            // token, it is left as it is.
            const QString joined = r.Joined();
            if (joined.endsWith(cur.Text)) {
                r.Lead = joined.left(joined.size() - cur.Text.size());
                r.SetText(ApplyCase(cur.Text, Options.CaseReservedWord));
            }
        }
    }
    return r;
}

bool TPgSQLFormat::IsGluedPair(const QString& p, const QString& w) const
{
    return IsCreateAlterDrop(p) && OneOf(w, {u"AGGREGATE", u"LANGUAGE", u"OPERATOR"});
}

bool TPgSQLFormat::IsOptionWord(const QString& w) const
{
    const QString& p = PrevUpper();
    switch (FKind) {
    case 6:
        // ON is left out: the word before it can never be COMMIT.
        return OneOf(w, {u"WITHOUT", u"WITH", u"INHERITS", u"TABLESPACE"});
    case 9:
        return OneOf(w, {u"RETURNS", u"LANGUAGE", u"AS", u"WINDOW", u"IMMUTABLE", u"STABLE",
                         u"VOLATILE", u"CALLED", u"STRICT", u"EXTERNAL", u"COST", u"ROWS", u"SET",
                         u"WITH"}) ||
               (w == TFormatWord("SECURITY") && p != TFormatWord("EXTERNAL"));
    case 10:
        return OneOf(w, {u"BEFORE", u"AFTER", u"ON", u"EXECUTE"}) ||
               (w == TFormatWord("FOR") && NextUpper() == TFormatWord("EACH"));
    case 11:
        return OneOf(w, {u"WITH", u"TABLESPACE", u"WHERE"});
    case 17:
        return OneOf(w, {u"INCREMENT", u"CACHE", u"NO", u"OWNED"}) ||
               (OneOf(w, {u"CYCLE", u"MINVALUE", u"MAXVALUE"}) && p != TFormatWord("NO"));
    case 20:
        return OneOf(w, {u"OWNER", u"LOCATION"});
    case 24:
        return w == TFormatWord("(") || w == TFormatWord(")");
    case 43:
        return w == TFormatWord("HANDLER");
    case 44:
        return w == TFormatWord("AUTHORIZATION");
    default:
        return false;
    }
}

// --- MySQL --------------------------------------------------------------------------------

TMySQLFormat::TMySQLFormat()
{
    Init();
    // Push stops at MaxBlocks, so with this room reserved the stack does not grow its storage
    // during a run.
    FBlocks.reserve(MaxBlocks);
}

void TMySQLFormat::InitDialect()
{
    FParser = std::make_unique<TSimpleMySQLParser>();
    FStopWords = QStringList{QStringLiteral("LOOP")};
}

void TMySQLFormat::ResetDialect()
{
    FBlocks.clear();
    FAlterCount = 0;
    FBodySeen = false;
}

// Block codes are kept in a byte each, and pushes beyond MaxBlocks are dropped. Pop on an empty
// stack does nothing, so a stray END in the source is harmless to the stack.
void TMySQLFormat::Push(int code)
{
    if (int(FBlocks.size()) < MaxBlocks)
        FBlocks.push_back(uint8_t(code));
}

void TMySQLFormat::Pop()
{
    if (!FBlocks.empty())
        FBlocks.pop_back();
}

namespace {

// The token that closes a MySQL block of the given code.
bool Closes(const TBigToken& token, int code)
{
    switch (code) {
    case 1:
        return token.Kind == bkEndIf;
    case 2:
        return token.Kind == bkEndRepeat;
    case 3:
        return token.Kind == bkEndWord;
    case 6:
        return token.Kind == bkEndCase;
    case 7:
        return token.Kind == bkEndLoop;
    case 8:
        return token.Kind == bkEndWhile;
    // The codes of the routine header have no closing token. TokenText takes them off the stack
    // itself, when the bracket closes or a characteristic or BEGIN follows.
    default:
        return false;
    }
}

// Must name the same codes as Closes: a code listed here but not there would stay on the stack and
// keep the statement open.
bool IsBlockKeyword(int code)
{
    return OneOf(code, {1, 2, 3, 6, 7, 8});
}

} // namespace

bool TMySQLFormat::ClosesTop() const
{
    return Closes(FParser->Current(), Top());
}

// Gives the indent for the line about to start and stores it in FBaseIndent. With an IF inside a
// BEGIN two blocks are open: after THEN the level is 2, four spaces, but if ELSE comes next the
// level is 1, two spaces, so that it lines up with IF.
QString TMySQLFormat::BlockText(bool closing)
{
    const int n = int(FBlocks.size());
    const int t = Top();
    const QString next = NextUpper();
    int level = n - 1;
    if (!closing && !(t == mbRepeat && next == TFormatWord("UNTIL")) &&
        !(t == mbIf && (next == TFormatWord("ELSE") || next == TFormatWord("ELSEIF"))))
        level = ClosesTop() ? n - 1 : n;
    FBaseIndent = Spaces(2 * level);
    return FBaseIndent;
}

int TMySQLFormat::ContextBaseColumn() const
{
    // A statement on a line the block text has indented starts there.
    if (FBuilder.LastLineBlank() && !FBuilder.Pending())
        return FBuilder.LastLineSize();
    const int n = int(FBlocks.size());
    // The same level as in BlockText, as a column: two open blocks give column 4, or 2 while the
    // current token closes the inner one.
    return std::max(0, 2 * (ClosesTop() ? n - 1 : n));
}

void TMySQLFormat::BeginContextStatement(const QString&, bool breakBefore)
{
    // The block text before the statement has already indented its line.
    if (FBuilder.LastLineBlank())
        return;
    if (breakBefore)
        FBuilder.Append(CRLF + Spaces(ContextBaseColumn()));
}

// Text of a token inside a block, chosen by the innermost one. Words normally get a blank after
// them; those that introduce a body, such as THEN, DO and LOOP, get a break and the indent of that
// body. TokenText trims the blank where punctuation follows.
QString TMySQLFormat::BlockKeywordText(const QString& t, const QString& u)
{
    const TBigToken& cur = FParser->Current();
    switch (Top()) {
    case mbIf:
        return u == TFormatWord("THEN") || u == TFormatWord("ELSE")
                   ? t + CRLF + BlockText(false)
                   : t + u' ';
    case mbRepeat:
        return u == TFormatWord("REPEAT") ? t + CRLF + BlockText(false) : t + u' ';
    case mbBegin:
        if (u == TFormatWord("BEGIN")) {
            // Kept in a variable so that the two BlockText calls run in this order and FBaseIndent
            // ends up as the body's indent. For an outermost BEGIN the word stands at column 0 and
            // its body at 2; if END follows at once, that is at 0 too.
            const QString before = CRLF + BlockText(true) + t;
            return before + CRLF + BlockText(Closes(FParser->Next(), mbBegin));
        }
        if (cur.Kind == bkEndWord)
            return t;
        if (u == TFormatWord("FOR") && PrevUpper() == TFormatWord("CURSOR"))
            return t + CRLF + BlockText(false);
        return t + u' ';
    case mbCase:
        // After a semicolon TokenText has already begun a new line, so WHEN brings its own break
        // only when something else comes before it.
        if (cur.Kind == bkWhen && FParser->Previous().Kind != bkSemicolon)
            return CRLF + BlockText(false) + t + u' ';
        return t + u' ';
    case mbLoop:
        return u == TFormatWord("LOOP") ? t + CRLF + BlockText(false) : t + u' ';
    case mbWhile:
        return u == TFormatWord("DO") ? t + CRLF + BlockText(false) : t + u' ';
    default:
        return t + u' ';
    }
}

// Lays out the header in three phases kept on the stack: parameters, characteristics and return
// type. FBracketDepth does not yet include the current token, so the bracket that closes the
// parameter list sees depth 1.
QString TMySQLFormat::RoutineHeaderText(const QString& t, const QString& u)
{
    const int d = FBracketDepth;
    const QString next = NextUpper();
    switch (Top()) {
    case mbParameters:
        if (OneOf(u, {u"IN", u"OUT", u"INOUT"}))
            return CRLF + Spaces(8) + t;
        if (t == TFormatWord(")") && d == 1)
            return CRLF + Spaces(4) + t;
        // Keeps a type's brackets tight: in DECIMAL(10,2) the "(" comes at depth 1, and its
        // contents and ")" at depth 2, so none gets a blank.
        if (((t == TFormatWord(",") || t == TFormatWord("(")) && d == 1) || d > 1)
            return t;
        return u' ' + t;
    case mbCharacteristics:
        // SQL ends a characteristic in CONTAINS SQL, so the break follows it. In SQL SECURITY and
        // READS SQL DATA the phrase goes on, and the break waits for its last word.
        if (OneOf(u, {u"DETERMINISTIC", u"RETURNS", u"DATA", u"DEFINER", u"INVOKER"}) ||
            (u == TFormatWord("SQL") && next != TFormatWord("SECURITY") &&
             next != TFormatWord("DATA")))
            return u' ' + t + CRLF + Spaces(4);
        return d == 1 || t == TFormatWord(")") ? t : u' ' + t;
    case mbReturns:
        // For RETURNS INT DETERMINISTIC the break comes after INT, since the next word starts a
        // characteristic. TokenText pops the return type on the same list of words, so the two
        // lists must agree.
        if (OneOf(next, {u"DETERMINISTIC", u"NOT", u"NO", u"SQL", u"COMMENT"}))
            return t + CRLF + Spaces(4);
        return u == TFormatWord("RETURNS") ? t + u' ' : t;
    default:
        return u' ' + t;
    }
}

QString TMySQLFormat::KindText(const QString& t, const QString& u)
{
    const QString next = NextUpper();
    const int d = FBracketDepth;
    switch (FKind) {
    case 1: {
        static const std::pair<TFormatWord, int> words[] = {
            {TFormatWord("VIEW"), 7}, {TFormatWord("PROCEDURE"), 8}, {TFormatWord("FUNCTION"), 9}, {TFormatWord("TRIGGER"), 10}, {TFormatWord("EVENT"), 23}};
        for (const auto& [word, kind] : words)
            if (u == word)
                SetKind(kind);
        // The word that decides the kind is still written plainly; the new kind's layout starts
        // with the token after it.
        return u' ' + t;
    }
    case 2:
        // Counts ALTER as 1, TABLE as 2 and the name as 3, so the changes start on a line of their
        // own.
        return ++FAlterCount == 3 ? u' ' + t + CRLF : u' ' + t;
    case 6:
        if (t == TFormatWord("(") && d == 0)
            return t + CRLF + Spaces(3);
        if (t == TFormatWord(",") && d == 1)
            return t + CRLF + Spaces(3);
        if (t == TFormatWord(")"))
            return d == 1 ? CRLF + t : t;
        return FParser->Next().Text == TFormatWord(")") ? t : u' ' + t;
    case 7:
        return u == TFormatWord("AS") ? CRLF + t + CRLF + Spaces(2) : u' ' + t;
    case 8:
    case 9:
        return RoutineHeaderText(t, u);
    case 10:
        if (u == TFormatWord("BEFORE") || u == TFormatWord("AFTER")) {
            // Takes the event along with BEFORE or AFTER. Left to the main loop, INSERT, UPDATE or
            // DELETE would meet the DML test in Format() first and be laid out as a query. The
            // parser then stands on the event word.
            NextToken();
            return CRLF + Spaces(2) + t + u' ' + FParser->Current().Text;
        }
        if (u == TFormatWord("FOR") && next == TFormatWord("EACH"))
            return CRLF + Spaces(2) + t;
        if (u == TFormatWord("BEGIN"))
            return CRLF + t + CRLF + Spaces(2);
        if (u == TFormatWord("END"))
            return CRLF + t;
        return u' ' + t;
    case 23:
        if (OneOf(u, {u"ON", u"ENABLE", u"DISABLE"}))
            return CRLF + Spaces(2) + t;
        if (u == TFormatWord("DO"))
            return CRLF + t + CRLF + Spaces(2);
        return u' ' + t;
    default:
        return u' ' + t;
    }
}

// Works in a fixed order: push a block the token opens, build the text with that block on top,
// then pop what the token closes and count brackets. The text functions rely on seeing the stack
// and depth in that state.
QString TMySQLFormat::TokenText()
{
    const TBigToken& cur = FParser->Current();
    // Copies, not references: KindText may step the parser on, after which cur need no longer
    // describe this token.
    const QString t = cur.Text;
    const QString u = CurUpper();
    const uint8_t kind = cur.Kind;
    const int top = Top();
    // Blocks opened by the token.
    if (u == TFormatWord("RETURNS") && top == mbCharacteristics) {
        Push(mbReturns);
    } else if (u == TFormatWord("BEGIN")) {
        // BEGIN ends a routine's characteristics, its return type among them.
        if (Top() == mbReturns)
            Pop();
        if (Top() == mbCharacteristics)
            Pop();
        Push(mbBegin);
        FBodySeen = true;
    } else if (u == TFormatWord("IF") && OneOf(FKind, {8, 9, 10, 23})) {
        // Elsewhere IF is part of IF [NOT] EXISTS.
        Push(mbIf);
    } else if (u == TFormatWord("WHILE")) {
        Push(mbWhile);
    } else if (u == TFormatWord("REPEAT")) {
        Push(mbRepeat);
    } else if (kind == bkCase) {
        Push(mbCase);
    } else if (u == TFormatWord("LOOP")) {
        Push(mbLoop);
    } else if (t == TFormatWord("(") && (FKind == 8 || FKind == 9) && FBlocks.empty()) {
        Push(mbParameters);
    }
    const TBigToken& prev = FParser->Previous();
    const TBigToken& next = FParser->Next();
    // A quoted account name: 'user'@'host'.
    if ((t == TFormatWord("@") && IsQuoted(prev.Text) && IsQuoted(next.Text)) ||
        (IsQuoted(t) && prev.Text == TFormatWord("@")))
        return t;
    if (kind == bkSemicolon)
        return IsBlockKeyword(Top()) ? t + CRLF + BlockText(Closes(next, Top())) : t + CRLF;
    // Applied after the text is built: an opening bracket is laid out at the depth outside it and
    // its closing bracket at the depth inside.
    const auto updateDepth = [&] {
        if (kind == bkOpenBracket)
            ++FBracketDepth;
        else if (kind == bkCloseBracket)
            --FBracketDepth;
    };
    if (IsBlockKeyword(Top())) {
        QString r = BlockKeywordText(t, u);
        const QString& n = next.Text;
        if (n == TFormatWord(";") || n == TFormatWord(",") || n == TFormatWord(")") ||
            n == TFormatWord("(") || t == TFormatWord("("))
            r = TrimRightBlanks(r);
        // Popping comes last because BlockKeywordText needs to know which block the token closes.
        if (ClosesTop())
            Pop();
        updateDepth();
        return r;
    }
    const int depth = FBracketDepth;
    const QString r = KindText(t, u);
    // KindText may have taken the next token as well.
    if (Closes(FParser->Current(), Top()))
        Pop();
    else if (Top() == mbParameters && kind == bkCloseBracket && depth == 1) {
        Pop();
        Push(mbCharacteristics);
    } else if (Top() == mbReturns &&
               OneOf(NextUpper(), {u"DETERMINISTIC", u"NOT", u"NO", u"SQL", u"COMMENT"})) {
        Pop();
    }
    updateDepth();
    return r;
}

bool TMySQLFormat::EndsStatement() const
{
    const TBigToken& cur = FParser->Current();
    if (cur.Kind != bkSemicolon)
        return false;
    switch (FKind) {
    case 1: // CREATE of an object without a layout of its own
    case 2:
    case 3:
    case 7:
    case 23:
        return true;
    // A table definition may end at a semicolon only once its brackets are closed.
    case 6:
        return FBracketDepth == 0;
    case 8:
    case 9:
    // FBodySeen is set at the first BEGIN. From then on semicolons separate statements of the
    // body, and only one right after END can end the routine.
    case 10:
        // A routine without BEGIN ... END ends at its first ";".
        return FParser->Previous().Kind == bkEndWord || !FBodySeen;
    default:
        return false;
    }
}

// Drives the run token by token. Comments are copied, DML goes through the shared query layout,
// tokens of an object definition go to TokenText, and text outside either keeps its own blanks. A
// cancelled run returns an empty string.
QString TMySQLFormat::Format()
{
    if (!BeginRun())
        return {};
    FBuilder.WrapIndent.clear();
    QString tail;
    while (StepRun(tail)) {
        const TBigToken& cur = FParser->Current();
        // A token on a line of its own in the source starts one in the output.
        const bool lineBreak =
            cur.NewLine && !FBuilder.AtLineStart() && cur.LeadingBlanks.contains(u'\n');
        if (cur.Kind == bkLineComment || cur.Kind == bkComment) {
            AppendToken(lineBreak ? CRLF + cur.Text : cur.Text);
            continue;
        }
        if (IsDmlVerb() && (Options.Option & opFormatQuery)) {
            if (!FInStatement) {
                StartStatement();
                if (FParser->Next().Kind == bkEnd)
                    EndStatement();
                continue;
            }
            const uint8_t cls = AdvanceClassify();
            const QString& text = Place(cls, true);
            if (FParser->Next().Kind == bkEnd)
                EndStatement();
            // A semicolon that ends a query inside a definition falls through to TokenText, which
            // adds the break and the indent of the enclosing block. Outside a definition it is
            // written here.
            if (!(text == TFormatWord(";") && FKind != 0)) {
                AppendPlaced(text);
                continue;
            }
        }
        if (FKind != 0) {
            AppendToken(TokenText());
            // What a routine header leaves on the stack does not keep the statement open.
            if (FKind != 0 && std::none_of(FBlocks.begin(), FBlocks.end(), IsBlockKeyword) &&
                EndsStatement()) {
                FBlocks.clear();
                SetKind(0);
                // The semicolon's text has brought one break; this second one sets the finished
                // definition apart from what follows.
                FBuilder.Append(CRLF);
            }
            continue;
        }
        const QString u = CurUpper();
        int kind = 0;
        if (u == TFormatWord("CREATE"))
            kind = NextUpper() == TFormatWord("TABLE") ? 6 : 1;
        else if (u == TFormatWord("DROP"))
            kind = 3;
        else if (u == TFormatWord("ALTER"))
            kind = 2;
        if (kind == 0) {
            AppendToken(cur.LeadingBlanks + cur.Text);
            continue;
        }
        SetKind(kind);
        // Reset before TokenText is called below, as that call already counts ALTER as the first
        // word and may look at the block stack.
        FAlterCount = 0;
        FBodySeen = false;
        FBlocks.clear();
        // The layouts put a blank before a token, which would otherwise indent the first word of
        // the statement.
        const QString text = TrimLeftBlanks(TokenText());
        AppendToken(lineBreak ? CRLF + text : text);
    }
    return FCancelled ? QString() : FinishText(tail);
}

// --- factory ------------------------------------------------------------------------------

bool HasSQLFormat(int serverType)
{
    const int code = serverType & 0x7F;
    return (code >= 1 && code <= 14) || OneOf(code, {17, 18, 19, 21, 22});
}

std::unique_ptr<TSQLFormat> CreateSQLFormat(int serverType)
{
    // Only the low seven bits choose the dialect: 0x8B gives 11 and so SQL Server. Codes without a
    // formatter, such as 0 or 15, return null, and the caller has to check for it.
    const int code = serverType & 0x7F;
    std::unique_ptr<TSQLFormat> format;
    if (code >= 1 && code <= 10)
        format = std::make_unique<TIBSQLFormat>();
    else if (OneOf(code, {11, 17, 21, 22}))
        format = std::make_unique<TMSSQLFormat>();
    else if (code == 12 || code == 13)
        format = std::make_unique<TMySQLFormat>();
    else if (code == 14)
        format = std::make_unique<TOraSQLFormat>();
    else if (code == 18)
        format = std::make_unique<TPgSQLFormat>();
    else if (code == 19)
        format = std::make_unique<TDB2SQLFormat>();
    if (format)
        format->Options.ServerType = code;
    return format;
}

} // namespace harlock
