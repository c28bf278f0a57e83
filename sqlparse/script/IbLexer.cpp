/*
 * Splits InterBase and Firebird SQL scripts into coded tokens: words, literals, operators, blanks,
 * the statement terminator and script directives. ReadLexeme enters ReadToken, which hands words
 * to ReadWord and '#' directives to TryConditional; when no directive is recognised, a saved state
 * puts the position back. ReadDirectiveToken re-enters ReadToken in peek mode to fetch a
 * directive's arguments, so the token fields are shared and must be restored around it. Kind and
 * arguments gather in FDirectiveKind and FDirectiveArgs, from where ResetToken copies them into
 * the token value. Keyword codes come from tables built at first use.
 */
#include "sqlparse/script/IbLexer.h"

#include <QSet>

#include <algorithm>

namespace harlock {

namespace {

// Keywords in every dialect. Codes are handed out in list order from 1000, ACTION getting 1000 and
// ACTIVE 1001, so a word added in the middle shifts the codes behind it; ask KeywordCode and do
// not rely on a number. Each line but the last needs its closing blank, or two words would run
// together.
const char* const CommonKeywords =
    "ACTION ACTIVE ADD ADMIN AFTER ALL ALTER AND ANY AS ASC ASCENDING AT AUTO AVG BEFORE BEGIN "
    "BETWEEN BLOB BY CASCADE CAST CHAR CHARACTER CHECK COLLATE COMMIT COMMITTED COMPUTED "
    "CONDITIONAL CONSTRAINT CONTAINING COUNT CREATE CSTRING CURRENT CURSOR DATABASE DATE DEC "
    "DECIMAL DECLARE DEFAULT DELETE DESC DESCENDING DISTINCT DO DOMAIN DOUBLE DROP ELSE END "
    "ENTRY_POINT ESCAPE EXCEPTION EXECUTE EXISTS EXIT EXTERNAL FILE FILTER FLOAT FOR FOREIGN "
    "FREE_IT FROM FULL FUNCTION GDSCODE GENERATOR GEN_ID GRANT GROUP HAVING IF IN INACTIVE INDEX "
    "INNER INPUT_TYPE INSERT INT INTEGER INTO IS ISOLATION JOIN KEY LEFT LENGTH LEVEL LIKE LONG "
    "MANUAL MAX MERGE MIN MODULE_NAME NAMES NATIONAL NATURAL NCHAR NO NOT NULL NUMERIC OF ON ONLY "
    "OPTION OR ORDER OUTER OUTPUT_TYPE OVERFLOW PAGE PAGES PAGE_SIZE PARAMETER PASSWORD PLAN "
    "POSITION POST_EVENT PRECISION PRIMARY PRIVILEGES PROCEDURE PROTECTED RDB$DB_KEY READ REAL "
    "RECORD_VERSION REFERENCES RESERV RESERVING RESTRICT RETAIN RETURNING_VALUES RETURNS REVOKE "
    "RIGHT ROLE ROLLBACK SCHEMA SEGMENT SELECT SET SHADOW SHARED SINGULAR SIZE SMALLINT SNAPSHOT "
    "SOME SORT SQLCODE STABILITY STARTING STARTS STATISTICS SUB_TYPE SUM SUSPEND TABLE THEN TO "
    "TRANSACTION TRIGGER UNCOMMITTED UNION UNIQUE UPDATE UPPER USER VALUE VALUES VARCHAR VARIABLE "
    "VARYING VIEW WAIT WHEN WHERE WHILE WITH WORK WRITE";

// Keywords in dialect 3 only; under another dialect Find returns 0 for them and ReadWord makes
// them names. The ':=' at the head is no word: ReadToken looks it up in the Dialect3 table when it
// tries two-character operators.
const char* const Dialect3Keywords =
    ":= ABS ABSOLUTE ACCENT ACOS ACOSH ALWAYS ASCII_CHAR ASCII_VAL ASIN ASINH ATAN ATAN2 ATANH "
    "AUTONOMOUS BACKUP BIGINT BIN_AND BIN_NOT BIN_OR BIN_SHL BIN_SHR BIN_XOR BIT_LENGTH BLOCK BODY "
    "BOOLEAN BOTH BREAK CALLER CASE CEIL CEILING CHARACTER_LENGTH CHAR_LENGTH CHAR_TO_UUID CLOSE "
    "COALESCE COLLATION COLUMN COMMENT COMMON CONNECT CONTINUE CORR COS COSH COT COVAR_POP "
    "COVAR_SAMP CROSS CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP "
    "CURRENT_TRANSACTION CURRENT_USER DATA DATEADD DATEDIFF DAY DDL DECODE DECRYPT DELETING "
    "DENSE_RANK DESCRIPTOR DETERMINISTIC DIFFERENCE DISCONNECT ENCRYPT ENGINE EXP EXTRACT FALSE "
    "FETCH FIRST FIRSTNAME FIRST_VALUE FLOOR GENERATED GEN_UUID GLOBAL GRANTED HASH HOUR IDENTITY "
    "IGNORE IIF INCREMENT INSENSITIVE INSERTING LAG LAST LASTNAME LAST_VALUE LEAD LEADING LEAVE "
    "LIMBO LINGER LIST LN LOCK LOG LOG10 LOWER LPAD MAPPING MATCHED MATCHING MAXVALUE MIDDLENAME "
    "MILLISECOND MINUTE MINVALUE MOD MONTH NAME NEXT NTH_VALUE NULLIF NULLS OCTET_LENGTH OFFSET "
    "OPEN OS_NAME OVER OVERLAY PACKAGE PAD PARTITION PERCENT PI PLACING PLUGIN POWER PRESERVE "
    "PRIOR RAND RANK RDB$GET_CONTEXT RDB$RECORD_VERSION RDB$SET_CONTEXT RECREATE RECURSIVE "
    "REGR_AVGX REGR_AVGY REGR_COUNT REGR_INTERCEPT REGR_R2 REGR_SLOPE REGR_SXX REGR_SXY REGR_SYY "
    "RELATIVE RELEASE REPLACE REQUESTS RESTART RETURN RETURNING REVERSE ROUND ROW ROWS ROW_COUNT "
    "ROW_NUMBER RPAD SAVEPOINT SCALAR_ARRAY SCROLL SECOND SENSITIVE SEQUENCE SERVERWIDE SIGN "
    "SIMILAR SIN SINH SKIP SOURCE SPACE SQLSTATE SQRT START STATEMENT STDDEV_POP STDDEV_SAMP "
    "SUBSTRING TAGS TAN TANH TEMPORARY TIES TIME TIMEOUT TIMESTAMP TRAILING TRIM TRUE TRUNC "
    "TRUSTED TWO_PHASE TYPE UNDO UNKNOWN UPDATING USAGE USING UUID_TO_CHAR VAR_POP VAR_SAMP WEEK "
    "WEEKDAY YEAR YEARDAY";

// Used by LoadIBKeywords to pick out the functions. A word here counts only if one of the two
// keyword lists holds it too, since the loop there runs over those lists.
const char* const FunctionWords =
    "AVG CAST COUNT EXISTS GDSCODE GEN_ID UPPER LEFT MAX MIN POSITION RIGHT SQLCODE SUM EXTRACT "
    "YEAR MONTH DAY HOUR MINUTE SECOND WEEKDAY YEARDAY SUBSTRING BIT_LENGTH CHAR_LENGTH "
    "CHARACTER_LENGTH LOWER OCTET_LENGTH TRIM ABS ACOS ASCII_CHAR ASCII_VAL ASIN ATAN ATAN2 "
    "BIN_AND "
    "BIN_OR BIN_SHL BIN_SHR BIN_XOR CEIL CEILING COS COSH COT DATEADD DATEDIFF DECODE EXP FLOOR "
    "GEN_UUID HASH LIST LN LOG LOG10 LPAD MAXVALUE MINVALUE MOD OVERLAY PI POWER RAND REPLACE "
    "REVERSE ROUND RPAD SIGN SIN SINH SQRT TAN TRUNC";

// Synonyms share the code of the first word.
const char* const Synonyms[][2] = {{"ASCENDING", "ASC"},
                                   {"DESCENDING", "DESC"},
                                   {"RESERVING", "RESERV"},
                                   {"STARTS", "STARTING"},
                                   {"INTEGER", "INT"}};

// Codes of the two-character operators. They lie above 256, outside the range TrySetDirective
// accepts for single characters, and below 1000, where the numbering of the keywords starts.
enum : int32_t {
    opLessEqual = 300,
    opGreaterEqual = 301,
    opNotEqual = 302,
    opNotLess = 303,
    opNotGreater = 304,
    opConcat = 305,
};

struct TKeywordTables {
    QHash<QString, int32_t> Operators;
    QHash<QString, int32_t> Common;
    QHash<QString, int32_t> Dialect3;
    QSet<int32_t> Codes;
    QStringList CommonWords, Dialect3Words;

    TKeywordTables()
    {
        // Several spellings share a code: '<>', '!=', '^=' and '~=' all come out as opNotEqual.
        // The one-character entries carry the character's own code, the same that ReadToken
        // returns for a character that starts no operator.
        Operators = {
            {"!<", opNotLess},  {"!=", opNotEqual}, {"!>", opNotGreater}, {"(", '('},
            {")", ')'},         {",", ','},         {"<", '<'},           {"<=", opLessEqual},
            {"<>", opNotEqual}, {"=", '='},         {">", '>'},           {">=", opGreaterEqual},
            {"^<", opNotLess},  {"^=", opNotEqual}, {"^>", opNotGreater}, {"||", opConcat},
            {"~<", opNotLess},  {"~=", opNotEqual}, {"~>", opNotGreater}};
        CommonWords = QString::fromLatin1(CommonKeywords).split(u' ', Qt::SkipEmptyParts);
        Dialect3Words = QString::fromLatin1(Dialect3Keywords).split(u' ', Qt::SkipEmptyParts);
        int32_t next = 1000;
        auto assign = [&](QHash<QString, int32_t>& table, const QStringList& words) {
            for (const QString& word : words) {
                int32_t code = 0;
                // SET and COMMENT need codes known at compile time, because ReadWord tests for
                // them by name.
                if (word == QLatin1String("SET"))
                    code = kwSet;
                else if (word == QLatin1String("COMMENT"))
                    code = kwComment;
                // The first word of a pair takes the code of the second, which must be in Common
                // already: ASC stands ahead of ASCENDING in the list. In the opposite order
                // value() would give 0 and the synonym would get a code of its own.
                for (const auto& synonym : Synonyms)
                    if (word == QLatin1String(synonym[0]))
                        code = Common.value(QLatin1String(synonym[1]));
                if (code == 0)
                    code = next++;
                table.insert(word, code);
                Codes.insert(code);
            }
        };
        // Common has to be filled first, as the synonym lookup reads that table; the numbering
        // then runs on into the dialect 3 words.
        assign(Common, CommonWords);
        assign(Dialect3, Dialect3Words);
        for (auto it = Common.cbegin(); it != Common.cend(); ++it)
            Index.Insert(it.key(), it.value(), false);
        // A word in both lists keeps its common entry and so stays a keyword in every dialect.
        // Insert does not look for duplicates itself.
        for (auto it = Dialect3.cbegin(); it != Dialect3.cend(); ++it)
            if (!Common.contains(it.key()))
                Index.Insert(it.key(), it.value(), true);
    }

    // Open addressing over the upper-case words, looked up without building strings.
    struct TIndex {
        // Must be a power of two, since Size - 1 is the mask that wraps the probe. It must also
        // stay above the number of words: the table does not grow, and without a free slot Insert,
        // or Find for an unknown word, would loop forever.
        static constexpr size_t Size = 2048;
        struct TEntry {
            char16_t Word[32] = {};
            int32_t Length = 0;
            int32_t Code = 0;
            bool Dialect3Only = false;
        };
        std::vector<TEntry> Slots = std::vector<TEntry>(Size);

        // Insert and Find have to use the same hash, or stored words could not be found again.
        // Overflow wraps, as the arithmetic is unsigned.
        static uint32_t Hash(const char16_t* word, int64_t length)
        {
            uint32_t h = 2166136261u ^ uint32_t(length);
            for (int64_t i = 0; i < length; ++i)
                h = (h ^ word[i]) * 16777619u;
            return h;
        }
        void Insert(const QString& word, int32_t code, bool dialect3Only)
        {
            // Word has room for 32 units; a longer word is left out and would be read as a name.
            if (word.size() > 32)
                return;
            const auto* w = reinterpret_cast<const char16_t*>(word.utf16());
            // Starts at the hashed slot and takes the first free one, going on from slot 2047 to
            // slot 0. Length 0 marks a free slot.
            for (size_t i = Hash(w, word.size()) & (Size - 1);; i = (i + 1) & (Size - 1)) {
                if (Slots[i].Length == 0) {
                    std::copy_n(w, word.size(), Slots[i].Word);
                    Slots[i].Length = int32_t(word.size());
                    Slots[i].Code = code;
                    Slots[i].Dialect3Only = dialect3Only;
                    return;
                }
            }
        }
        int32_t Find(const char16_t* word, int64_t length, int32_t dialect) const
        {
            if (length <= 0 || length > 32)
                return 0;
            // Follows the same path as Insert, so the first free slot proves that the word is
            // absent. This holds because entries are not removed.
            for (size_t i = Hash(word, length) & (Size - 1);; i = (i + 1) & (Size - 1)) {
                const TEntry& e = Slots[i];
                if (e.Length == 0)
                    return 0;
                // Outside dialect 3 the newer words are reported as unknown, so DAY or ROW can be
                // a column name there.
                if (e.Length == length && std::equal(word, word + length, e.Word))
                    return e.Dialect3Only && dialect != 3 ? 0 : e.Code;
            }
        }
    } Index;
};

// Built on the first call and shared by all lexers. A local static is initialised once even with
// several threads, and the tables are only read afterwards.
const TKeywordTables& Tables()
{
    static const TKeywordTables tables;
    return tables;
}

// Characters that may continue a word. Digits, '$' and '_' do not start one; ReadToken decides
// that on the first character.
inline bool IsIdentChar(char16_t c)
{
    return c == u'$' || c == u'_' || c == u'{' || c == u'}' || (c >= u'0' && c <= u'9') ||
           QChar::isLetter(c);
}

inline bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Gives the partner of an opening bracket and any other character itself, so q'(a)' closes with
// ')' and q'!a!' with '!'.
char16_t QuoteLiteralClosing(char16_t open)
{
    switch (open) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

bool IsQuoteLiteral(const QString& text)
{
    // Five characters is the shortest form, q'()' with nothing inside. The last but one has to
    // close what the third opened.
    return text.size() >= 5 && (text.at(0) == u'q' || text.at(0) == u'Q') && text.at(1) == u'\'' &&
           text.endsWith(u'\'') &&
           text.at(text.size() - 2).unicode() == QuoteLiteralClosing(text.at(2).unicode());
}

QString UnquotedToken(const QString& text)
{
    // q'(abc)' has 8 characters: 3 go in front and 2 behind, which leaves mid(3, 3), abc. Nothing
    // inside is unescaped.
    if (IsQuoteLiteral(text))
        return text.mid(3, text.size() - 5);
    if (text.size() < 2 || (text.at(0) != u'\'' && text.at(0) != u'"'))
        return text;
    const QChar quote = text.at(0);
    // An unterminated literal loses only its opening quote. Doubled quotes of the literal's own
    // kind then shrink to one: 'it''s' becomes it's.
    QString inner = text.mid(1, text.size() - (text.endsWith(quote) ? 2 : 1));
    return inner.replace(QString(2, quote), QString(quote));
}

TIbLexer::TIbLexer() = default;

// The word must already be in upper case, as the index compares unit by unit. Returns 0 if it is
// no keyword in the given dialect.
int32_t TIbLexer::KeywordCode(const QString& upperWord, int32_t dialect)
{
    return Tables().Index.Find(reinterpret_cast<const char16_t*>(upperWord.constData()),
                               upperWord.size(), dialect);
}

// True for the codes of both keyword lists, whatever the dialect, but not for those in Operators.
// The directive readers use it to accept a keyword where a name may stand.
bool TIbLexer::IsKeywordCode(int32_t code)
{
    return Tables().Codes.contains(code);
}

void TIbLexer::Reset()
{
    TLexer::Reset();
    FDirectiveArgs.clear();
    FDirectiveKind = dkToken;
}

// Copies the current token's directive into the value, or empties those fields if clear is set.
// For a value of another class only the base class does its part.
void TIbLexer::ResetToken(TLexValue* value, bool clear)
{
    TLexer::ResetToken(value, clear);
    auto* ib = dynamic_cast<TIbLexValue*>(value);
    if (!ib)
        return;
    if (clear) {
        ib->DirectiveKind = dkToken;
        ib->Args.clear();
        ib->ArgCount = 0;
    } else {
        ib->DirectiveKind = FDirectiveKind;
        ib->Args = FDirectiveArgs;
        ib->ArgCount = int32_t(FDirectiveArgs.size());
    }
}

TLexValue* TIbLexer::CreateLexValue() const
{
    return new TIbLexValue;
}

int32_t TIbLexer::ReadLexeme()
{
    return ReadToken();
}

int32_t TIbLexer::ReadToken()
{
    // Positions count from 1, which is why ReadWord subtracts 1 to index the text. An FTokenEnd of
    // 0 means that the end is not known yet; it is then set to the current position at the bottom.
    FTokenStart = FCurrentPosition;
    FTokenEnd = 0;
    FTokenStartColumn = FColumn;
    FDirectiveKind = dkToken;
    FDirectiveArgs.clear();
    FQuotedIdentifier = false;
    int32_t code = lxEnd;

    // Blanks and comments.
    bool skipped = false, comment = false;
    // Takes a whole run of blanks and comments at once. A line comment stops in front of its
    // newline, which the next round takes as a blank; an unclosed block comment runs to the end of
    // the text.
    for (;;) {
        const char16_t c = PeekChar();
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            NextChar();
            skipped = true;
        } else if (c == u'-' && PeekCharAt(1) == u'-') {
            while (PeekChar() != 0 && PeekChar() != u'\n')
                NextChar();
            skipped = comment = true;
        } else if (c == u'/' && PeekCharAt(1) == u'*') {
            NextChar();
            NextChar();
            while (PeekChar() != 0 && !(PeekChar() == u'*' && PeekCharAt(1) == u'/'))
                NextChar();
            if (PeekChar() != 0) {
                NextChar();
                NextChar();
            }
            skipped = comment = true;
        } else {
            break;
        }
        // In peek mode the run is no token of its own: the start moves behind it, and reading goes
        // on to the token that follows.
        if (skipped && FPeekMode) {
            FTokenStart = FCurrentPosition;
            FTokenStartColumn = FColumn;
        }
    }
    // One comment in the run is enough to make the whole run dkComment.
    if (skipped && !FPeekMode) {
        FDirectiveKind = comment ? dkComment : dkBlanks;
        code = lxBlank;
    } else if (PeekChar() == 0) {
        code = lxEnd;
    } else if (!FInsideDirective && !FTerminator.isEmpty() && [&] {
                   // Compared ahead of literals, words and operators, so a terminator such as ^
                   // wins over the character it looks like. It is not seen inside literals or
                   // comments, as those are read whole.
                   for (qsizetype i = 0; i < FTerminator.size(); ++i)
                       if (PeekCharAt(i) != FTerminator.at(i).unicode())
                           return false;
                   return true;
               }()) {
        for (qsizetype i = 0; i < FTerminator.size(); ++i)
            NextChar();
        FDirectiveKind = dkTerminator;
        code = lxTerminator;
    } else {
        const char16_t c = PeekChar();
        // With nothing after the quote, the q is read as a word and the quote then starts a
        // string.
        if ((c == u'q' || c == u'Q') && PeekCharAt(1) == u'\'' && PeekCharAt(2) != 0) {
            code = ReadQuoteLiteral();
        } else if (c == u'\'' || c == u'"') {
            NextChar();
            int64_t inner = 0;
            // Stays malformed unless the closing quote turns up before the end of the text.
            code = lxMalformed;
            for (;;) {
                const char16_t d = PeekChar();
                if (d == 0)
                    break;
                NextChar();
                if (d == c) {
                    // A doubled quote is content, not the end, and counts as one character in
                    // inner.
                    if (PeekChar() == c) {
                        NextChar();
                        ++inner;
                        continue;
                    }
                    code = lxString;
                    break;
                }
                ++inner;
            }
            // In dialect 3 double quotes enclose a name, limited to 256 characters by inner's
            // count. In the other dialects the same text stays a string.
            if (code == lxString && c == u'"' && FSQLDialect == 3) {
                FQuotedIdentifier = true;
                code = inner > 256 ? lxMalformed : lxIdentifier;
            }
        } else if (IsDigit(c) || c == u'.') {
            // Accepts 12, 1.5, .5 and 5. as numbers; a point without a digit on either side is the
            // character '.'. A second point ends the number, so 1.2.3 gives 1.2 and then .3.
            bool digits = false;
            while (IsDigit(PeekChar())) {
                NextChar();
                digits = true;
            }
            if (PeekChar() == u'.') {
                NextChar();
                while (IsDigit(PeekChar())) {
                    NextChar();
                    digits = true;
                }
            }
            if (!digits) {
                code = '.';
            } else {
                const char16_t e = PeekChar();
                if (e == u'E' || e == u'e') {
                    int64_t k = 1;
                    if (PeekCharAt(1) == u'+' || PeekCharAt(1) == u'-')
                        k = 2;
                    // The exponent is taken only if a digit follows: 1e-3 is one number, while 1E
                    // leaves the E to the next token.
                    if (IsDigit(PeekCharAt(k))) {
                        for (int64_t i = 0; i < k; ++i)
                            NextChar();
                        while (IsDigit(PeekChar()))
                            NextChar();
                    }
                }
                code = lxNumber;
            }
        } else if (c == u'{' || c == u'}' ||
                   (c != u'_' && c != u'$' && !IsDigit(c) && QChar::isLetter(c))) {
            code = ReadWord();
        } else if (c == u'_') {
            int64_t n = 0;
            while (IsIdentChar(PeekChar())) {
                NextChar();
                ++n;
            }
            // A lone underscore is returned as a character. The limit of 257 is the underscore
            // plus 256 characters of name.
            code = n == 1 ? int('_') : int(n <= 257 ? lxIntroducer : lxMalformed);
        } else {
            const QString two = QString(QChar(c)) + QChar(PeekCharAt(1)).toUpper();
            const TKeywordTables& t = Tables();
            // Two characters are tried before one, so that '<=' is not split into '<' and '='.
            int32_t found = PeekCharAt(1) != 0 ? t.Operators.value(two, 0) : 0;
            if (found == 0 && FSQLDialect == 3 && two == QLatin1String(":="))
                found = t.Dialect3.value(two, 0);
            if (found != 0) {
                NextChar();
                NextChar();
                code = found;
            } else if (c == u'#' && SymbolList && TryConditional()) {
                // FDirectiveKind tells a conditional from real blanks. The token also spans any
                // text that was skipped with it. Without a SymbolList, '#' is a plain character.
                code = lxBlank;
            } else {
                NextChar();
                code = c;
            }
        }
    }
    if (FTokenEnd == 0)
        FTokenEnd = FCurrentPosition;
    FPreviousCode = FCurrentCode;
    FCurrentCode = code;
    return code;
}

// q'<open>…<close>': the closing character is the partner of an opening
// bracket, else the opening character itself; quotes inside stay as written.
int32_t TIbLexer::ReadQuoteLiteral()
{
    NextChar();
    NextChar();
    const char16_t open = NextChar();
    const char16_t close = QuoteLiteralClosing(open);
    for (;;) {
        const char16_t d = PeekChar();
        if (d == 0)
            return lxMalformed;
        NextChar();
        // The closing character counts only with a quote right behind it: q'[a]b]' runs to the
        // second bracket, and the inner quote of q'[it's]' does not end the literal.
        if (d == close && PeekChar() == u'\'') {
            NextChar();
            return lxString;
        }
    }
}

int32_t TIbLexer::ReadWord()
{
    // ASCII word characters are passed in place (a word holds no line break);
    // the rest, and text a provider adds, one by one.
    int64_t n = 0;
    for (int64_t i = FCurrentPosition - 1; FText && i >= 0 && i < FTextLength; ++i, ++n) {
        const char16_t c = FText[i];
        if (c >= 128 || !IsIdentChar(c))
            break;
    }
    FCurrentPosition += n;
    FColumn += int32_t(n);
    while (IsIdentChar(PeekChar())) {
        NextChar();
        ++n;
    }
    if (n > 256)
        return lxMalformed;
    FTokenEnd = FCurrentPosition;
    // Key words are ASCII: the upper case of a short ASCII word, without copying
    // anything to the heap; other words are names.
    constexpr int64_t longestKeyword = 40;
    char16_t buffer[longestKeyword];
    bool ascii = n <= longestKeyword;
    for (int64_t i = 0; ascii && i < n; ++i) {
        char16_t c = FText[FTokenStart - 1 + i];
        if (c >= 128)
            ascii = false;
        else if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        buffer[i] = c;
    }
    // fromRawData does not copy: upper points into buffer on the stack and must not be kept beyond
    // this call. For words with other than ASCII characters, or longer than 40, it is empty and
    // matches neither keyword nor directive.
    const QString upper =
        ascii ? QString::fromRawData(reinterpret_cast<const QChar*>(buffer), qsizetype(n))
              : QString();
    int32_t code = ascii ? KeywordCode(upper, FSQLDialect) : 0;
    // COMMENT is a keyword for Firebird servers only; for InterBase it is read as a name.
    if (code == kwComment && !FServerIsFirebird)
        code = 0;
    if (code == 0)
        code = lxIdentifier;
    FTokenEnd = 0;
    // SET also occurs inside statements, so a directive is only attempted. In UPDATE T SET SQL =
    // 1, SQL is followed by '=' and not by DIALECT; the state goes back to just behind SET, and
    // kwSet is returned.
    if (code == kwSet || (code == lxIdentifier && (upper == QLatin1String("DESCRIBE") ||
                                                   upper == QLatin1String("RECONNECT") ||
                                                   upper == QLatin1String("INPUT")))) {
        const TState state = SaveState();
        const int64_t end = FCurrentPosition;
        if (TryDirective(upper)) {
            // The token reaches to the last argument, so the whole directive is one token.
            FTokenEnd = FCurrentPosition;
            return lxDirective;
        }
        RestoreState(state);
        FCurrentPosition = end;
        // A failed attempt may leave arguments behind, as TryDescribe adds the object kind before
        // it has seen the rest.
        FDirectiveArgs.clear();
        FDirectiveKind = dkToken;
    }
    return code;
}

// One token read ahead while recognising a directive; blanks and comments
// are passed over.
int32_t TIbLexer::ReadDirectiveToken(QString* text)
{
    // Peek mode makes ReadToken pass over blanks. ReadToken also resets the token start, the
    // directive kind and the arguments, so they are saved here for the directive being built. The
    // position is not put back: successive calls walk on through the text, and returning is up to
    // the caller's SaveState and RestoreState.
    const bool peek = FPeekMode;
    FPeekMode = true;
    const int64_t outerStart = FTokenStart;
    const int32_t outerColumn = FTokenStartColumn;
    const uint8_t kind = FDirectiveKind;
    const TSpecLexArgs args = FDirectiveArgs;
    const int32_t previous = FPreviousCode, current = FCurrentCode;
    const int32_t code = ReadToken();
    // Has to be fetched while the token bounds are still those of the token just read.
    if (text)
        *text = GetTokenText();
    FPeekMode = peek;
    FTokenStart = outerStart;
    FTokenStartColumn = outerColumn;
    // Back to "not known", or the outer token would keep the end of this one.
    FTokenEnd = 0;
    FDirectiveKind = kind;
    FDirectiveArgs = args;
    FPreviousCode = previous;
    FCurrentCode = current;
    return code;
}

bool TIbLexer::TryDirective(const QString& upperWord)
{
    FDirectiveArgs.clear();
    if (upperWord == QLatin1String("SET"))
        return TrySetDirective();
    if (upperWord == QLatin1String("DESCRIBE"))
        return TryDescribe();
    if (upperWord == QLatin1String("RECONNECT")) {
        FDirectiveKind = dkReconnect;
        return true;
    }
    // INPUT 'file'
    QString text;
    // Without a string literal behind it, INPUT is an ordinary name.
    if (ReadDirectiveToken(&text) != lxString)
        return false;
    FDirectiveArgs << UnquotedToken(text);
    FDirectiveKind = dkInput;
    return true;
}

bool TIbLexer::TrySetDirective()
{
    QString word;
    const int32_t code = ReadDirectiveToken(&word);
    const QString upper = word.toUpper();
    // TERM, SQL, AUTODDL and BLOBFILE are in neither keyword list, so they arrive as lxIdentifier.
    // A keyword after SET, as in SET TRANSACTION, ends the attempt at once.
    if (code != lxIdentifier)
        return false;
    if (upper == QLatin1String("TERM")) {
        QString terminator;
        for (;;) {
            // Saved ahead of each token, because the old terminator has to stay unread and close
            // the SET TERM itself. With ';' in force, SET TERM ^ ; gives the argument ^ and leaves
            // the ';' to a later read.
            const TState before = SaveState();
            QString text;
            const int32_t next = ReadDirectiveToken(&text);
            if (next == lxEnd || next == lxTerminator) {
                RestoreState(before);
                break;
            }
            // The pieces are joined without the blanks between them, so ! ! gives !!. Single
            // characters and unquoted names are accepted; a number, a string, a keyword or an
            // operator such as || makes it no directive.
            const bool single = next >= 33 && next <= 256 && text.size() == 1;
            if (!single && next != lxIdentifier)
                return false;
            if (next == lxIdentifier && text.startsWith(u'"'))
                return false;
            terminator += text;
        }
        FDirectiveArgs << terminator;
        FDirectiveKind = dkSetTerm;
        return true;
    }
    QString text;
    if (upper == QLatin1String("SQL")) {
        if (ReadDirectiveToken(&text) != lxIdentifier || text.toUpper() != QLatin1String("DIALECT"))
            return false;
        if (ReadDirectiveToken(&text) != lxNumber)
            return false;
        FDirectiveArgs << text;
        FDirectiveKind = dkSetSqlDialect;
        return true;
    }
    if (upper == QLatin1String("AUTODDL")) {
        const int32_t next = ReadDirectiveToken(&text);
        // ON is a keyword and OFF is not, so both kinds of code must pass. The word is handed on
        // as written, without a check of its value.
        if (next != lxIdentifier && !IsKeywordCode(next))
            return false;
        FDirectiveArgs << text;
        FDirectiveKind = dkSetAutoDDL;
        return true;
    }
    if (upper == QLatin1String("BLOBFILE")) {
        if (ReadDirectiveToken(&text) != lxString)
            return false;
        FDirectiveArgs << UnquotedToken(text);
        FDirectiveKind = dkSetBlobFile;
        return true;
    }
    return false;
}

bool TIbLexer::TryDescribe()
{
    QString word;
    const int32_t code = ReadDirectiveToken(&word);
    if (code != lxIdentifier && !IsKeywordCode(code))
        return false;
    const QString object = word.toUpper();
    static const QStringList plain = {"DATABASE",  "DOMAIN", "EXCEPTION", "FILTER", "FUNCTION",
                                      "PROCEDURE", "TABLE",  "TRIGGER",   "VIEW"};
    static const QStringList owned = {"FIELD", "PARAMETER", "COLUMN"};
    // Number of arguments wanted, counting the object kind and the comment: DATABASE takes no
    // name, the other plain kinds one and the owned kinds two. DATABASE is in plain as well and
    // therefore has to be tested first.
    int allowed = 0;
    if (object == QLatin1String("DATABASE"))
        allowed = 2;
    else if (plain.contains(object))
        allowed = 3;
    else if (owned.contains(object))
        allowed = 4;
    else
        return false;
    FDirectiveArgs << object;
    // After FIELD and PARAMETER, a kind word among the names is passed over: DESCRIBE FIELD A
    // TABLE T 'x' yields FIELD, A, T and x. After COLUMN such a word counts as a name.
    const bool skipsObjectWord = object != QLatin1String("COLUMN");
    while (FDirectiveArgs.size() < allowed) {
        QString text;
        const int32_t next = ReadDirectiveToken(&text);
        if (next == lxString) {
            // The comment may come only when exactly one place is left. DESCRIBE TABLE 'x' has one
            // argument at this point where two are needed, so it is refused.
            if (FDirectiveArgs.size() != allowed - 1)
                return false;
            FDirectiveArgs << UnquotedToken(text);
            break;
        }
        if (next != lxIdentifier && !IsKeywordCode(next))
            return false;
        if (FDirectiveArgs.size() == allowed - 1)
            return false; // the comment must come last
        if (skipsObjectWord && allowed == 4 && plain.contains(text.toUpper()))
            continue;
        FDirectiveArgs << (next == lxIdentifier ? UnquotedToken(text) : text);
    }
    FDirectiveKind = dkDescribe;
    return true;
}

bool TIbLexer::TryConditional()
{
    // Called at a '#' and with SymbolList set, which is used below without a check. When the
    // result is false, the position is back at the '#'.
    const TState state = SaveState();
    NextChar(); // '#'
    int64_t n = 0;
    QString word;
    while (IsIdentChar(PeekChar()) && n <= 256) {
        word += QChar(NextChar()).toUpper();
        ++n;
    }
    static const QHash<QString, uint8_t> kinds = {
        {"DEFINE", dkDefine},       {"UNDEF", dkUndef},         {"IFDEF", dkIfDef},
        {"IFNDEF", dkIfNDef},       {"IFTYPE", dkIfType},       {"IFNTYPE", dkIfNType},
        {"IFVER", dkIfVer},         {"IFNVER", dkIfNVer},       {"IFVERLOW", dkIfVerLow},
        {"IFNVERLOW", dkIfNVerLow}, {"IFVERHIGH", dkIfVerHigh}, {"IFNVERHIGH", dkIfNVerHigh},
        {"IFDIAL", dkIfDial},       {"IFNDIAL", dkIfNDial},     {"ELSE", dkElse},
        {"ENDIF", dkEndIf}};
    const auto it = kinds.constFind(word);
    if (n > 256 || it == kinds.cend()) {
        RestoreState(state);
        return false;
    }
    const uint8_t kind = *it;
    QString value;
    if (kind != dkElse && kind != dkEndIf) {
        // Keeps ReadToken from taking the start of the argument for the statement terminator.
        FInsideDirective = true;
        const int32_t code = ReadDirectiveToken(&value);
        FInsideDirective = false;
        if (code != lxIdentifier) {
            RestoreState(state);
            return false;
        }
    }
    const QString upper = value.toUpper();
    const double version = upper.toDouble();
    bool condition = true;
    switch (kind) {
    case dkDefine:
        // Case is ignored, so #DEFINE abc adds nothing if ABC is in the list.
        if (!SymbolList->contains(value, Qt::CaseInsensitive))
            SymbolList->append(value);
        break;
    case dkUndef:
        SymbolList->removeAll(value);
        break;
    case dkIfDef:
    case dkIfNDef:
        // Comparing with the kind turns the result round for the N form: with X defined, #IFNDEF X
        // gives true == false, so its part is skipped.
        condition = SymbolList->contains(value, Qt::CaseInsensitive) == (kind == dkIfDef);
        break;
    case dkIfType:
    case dkIfNType: {
        // A name other than FIREBIRD and INTERBASE matches no server, which makes #IFTYPE false
        // and #IFNTYPE true.
        const bool match = (upper == QLatin1String("FIREBIRD") && FServerIsFirebird) ||
                           (upper == QLatin1String("INTERBASE") && !FServerIsFirebird);
        condition = match == (kind == dkIfType);
        break;
    }
    case dkIfVer:
        condition = FServerVersion == version;
        break;
    case dkIfNVer:
        condition = FServerVersion != version;
        break;
    case dkIfVerLow:
        condition = FServerVersion < version;
        break;
    case dkIfNVerLow:
        condition = FServerVersion >= version;
        break;
    case dkIfVerHigh:
        condition = FServerVersion > version;
        break;
    case dkIfNVerHigh:
        condition = FServerVersion <= version;
        break;
    case dkElse:
        // Reached after a true condition: the #ELSE part is skipped.
        if (FCondition) {
            // After a false condition, SkipConditional has already passed the #ELSE and left
            // FCondition false, so only the part behind a true condition gets here.
            FCondition = false;
            SkipConditional(false);
        }
        break;
    default:
        break;
    }
    // Relies on the If kinds forming one unbroken run of codes with the other kinds outside it.
    // After a true condition nothing is skipped, and the text is read as usual until an #ELSE
    // turns up.
    if (kind >= dkIfDef && kind <= dkIfNVerHigh) {
        FCondition = condition;
        if (!condition)
            SkipConditional(true);
    }
    FDirectiveKind = kind;
    return true;
}

// Passes over text up to and including the next #ENDIF, or #ELSE when it may stop there.
void TIbLexer::SkipConditional(bool atElse)
{
    for (;;) {
        const char16_t c = PeekChar();
        // The end of the text also ends the skip.
        if (c == 0)
            return;
        if (c == u'#') {
            QString word;
            // Counts the '#' and the word behind it: for #ENDIF it ends at 6, the number of
            // characters then passed. The bound of 300 limits the look ahead.
            int64_t i = 1;
            while (IsIdentChar(PeekCharAt(i)) && i < 300)
                word += QChar(PeekCharAt(i++)).toUpper();
            if (word == QLatin1String("ENDIF") || (atElse && word == QLatin1String("ELSE"))) {
                for (int64_t k = 0; k < i; ++k)
                    NextChar();
                FCondition = false;
                return;
            }
        }
        NextChar();
    }
}

// Fills the lists once: if keyWords holds anything, functions and attributes are left alone too. A
// function word goes to functions only and gets no attributes, the others go to keyWords.
// attributes may be null.
void LoadIBKeywords(QStringList& keyWords, QStringList& functions,
                    QHash<QString, TKeywordAttributes>* attributes)
{
    if (!keyWords.isEmpty())
        return;
    static const QSet<QString> functionSet = [] {
        const QStringList words = QString::fromLatin1(FunctionWords).split(u' ');
        return QSet<QString>(words.begin(), words.end());
    }();
    static const QSet<QString> typeWords = {
        "BLOB",      "DATE", "DECIMAL",  "INTEGER", "CHAR", "DOUBLE",    "FLOAT",  "INT",
        "PRECISION", "REAL", "SMALLINT", "VARCHAR", "TIME", "TIMESTAMP", "BIGINT", "BOOLEAN"};
    static const QSet<QString> bothWords = {"CSTRING", "SEGMENT", "SIZE", "SUB_TYPE", "VARYING"};
    const TKeywordTables& t = Tables();
    for (const QStringList* words : {&t.CommonWords, &t.Dialect3Words}) {
        for (const QString& word : *words) {
            if (functionSet.contains(word)) {
                if (!functions.contains(word))
                    functions << word;
                continue;
            }
            if (keyWords.contains(word))
                continue;
            keyWords << word;
            if (attributes) {
                TKeywordAttributes a;
                // Type words set Bytes[2], other words Bytes[3], and those in bothWords set both:
                // VARCHAR gets 1 and 0, SELECT 0 and 1, SUB_TYPE 1 and 1.
                a.Bytes[2] = typeWords.contains(word) || bothWords.contains(word);
                a.Bytes[3] = !typeWords.contains(word) || bothWords.contains(word);
                attributes->insert(word, a);
            }
        }
    }
    keyWords.sort();
    functions.sort();
}

} // namespace harlock
