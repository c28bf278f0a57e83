#include "sqleditor/control/SQLUniSyn.h"

#include "sqleditor/control/SQLOwnerLinks.h"

#include "sqlparse/dialects/TokenizerKeywords.h"

#include <algorithm>
#include <cstring>

namespace harlock {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '$';
}

bool isWordChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int64_t digitRun(const char* s, int64_t n, int64_t i)
{
    int64_t j = i;
    while (j < n && isDigit(s[j]))
        ++j;
    return j - i;
}

// 'e' [+-] digits at i: length, 0 when absent.
int64_t exponent(const char* s, int64_t n, int64_t i)
{
    if (i >= n || (s[i] != 'e' && s[i] != 'E'))
        return 0;
    int64_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-') && j + 1 < n && isDigit(s[j + 1]))
        ++j;
    int64_t d = digitRun(s, n, j);
    return d ? j + d - i : 0;
}

// A quoted run: q ( [^q]+ | qq )* q?
int64_t quoted(const char* s, int64_t n, int64_t i, char q)
{
    if (s[i] != q)
        return 0;
    int64_t j = i + 1;
    while (j < n) {
        if (s[j] != q)
            ++j;
        else if (j + 1 < n && s[j + 1] == q)
            j += 2;
        else
            break;
    }
    if (j < n && s[j] == q)
        ++j;
    return j - i;
}

int utf8Length(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

QSet<QString> wordSet(const QString& commaList)
{
    QSet<QString> out;
    for (const QString& w : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.insert(w.trimmed().toUpper());
    return out;
}

QSet<QString> wordSet(const QStringList& words)
{
    QSet<QString> out;
    for (const QString& w : words)
        out.insert(w.toUpper());
    return out;
}

const char* const StatementStartList =
    "ALTER,BEGIN,COMMENT,COMMIT,CONNECT,CREATE,DECLARE,DELETE,DESCRIBE,DROP,EXECUTE,FETCH,FOR,"
    "GRANT,INPUT,INSERT,MERGE,OPEN,RECREATE,RELEASE,RETURN,REVOKE,ROLLBACK,SAVEPOINT,SELECT,SET,"
    "SHOW,SQL,UPDATE,WITH";

const char* const DataTypeList =
    "BIGINT,BLOB,BOOLEAN,CHAR,CSTRING,DATE,DECIMAL,DOUBLE,FLOAT,INT,INTEGER,NUMERIC,PRECISION,"
    "REAL,SEGMENT,SIZE,SMALLINT,SUB_TYPE,TIME,TIMESTAMP,VARCHAR,VARYING";

const char* const NonReservedList =
    "ABS,ACCENT,ACOS,ACTION,ALWAYS,ASCII_CHAR,ASCII_VAL,ASIN,ATAN,ATAN2,AUTONOMOUS,AVG,BACKUP,"
    "BIN_AND,BIN_NOT,BIN_OR,BIN_SHL,BIN_SHR,BIN_XOR,BIT_LENGTH,BLOCK,CALLER,CASCADE,CAST,CEIL,"
    "CHAR_LENGTH,CHAR_TO_UUID,CHARACTER_LENGTH,COALESCE,COLLATION,COMMON,COS,COSH,COT,COUNT,DATA,"
    "DATEADD,DATEDIFF,DAY,DECODE,DELETING,EXISTS,EXP,EXTRACT,FIRST,FIRSTNAME,FLOOR,FREE_IT,GDSCODE,"
    "GEN_ID,GEN_UUID,GENERATED,GRANTED,HASH,HOUR,IIF,INSERTING,KW_BREAK,KW_DESCRIPTOR,"
    "KW_DIFFERENCE,KW_IGNORE,KW_TYPE,LAST,LASTNAME,LEAVE,LEFT,LIMBO,LIST,LN,LOCK,LOG,LOG10,LOWER,"
    "LPAD,MAPPING,MATCHED,MATCHING,MAX,MAXIMUM,MAXVALUE,MIDDLENAME,MILLISECOND,MIN,MINIMUM,MINUTE,"
    "MINVALUE,MOD,MONTH,NEXT,NULLIF,NULLS,OCTET_LENGTH,OS_NAME,OVERLAY,PAD,PI,PLACING,POSITION,"
    "POWER,PRESERVE,RAND,REPLACE,REQUESTS,RESTART,RESTRICT,RETURNING,REVERSE,RIGHT,ROLE,ROUND,"
    "RPAD,SCALAR_ARRAY,SECOND,SEQUENCE,SIGN,SIN,SINH,SKIP,SOURCE,SPACE,SQLCODE,SQRT,STATEMENT,"
    "SUBSTRING,SUM,TAN,TANH,TEMPORARY,TIMEOUT,TRIM,TRUNC,TWO_PHASE,UNDO,UPDATING,UPPER,"
    "UUID_TO_CHAR,WEEK,WEEKDAY,YEAR,YEARDAY";

const char* const CollationList =
    "ASCII,BIG_5,BS_BA,CS_CZ,CYRL,DA_DA,DB_CSY,DB_DAN865,DB_DEU437,DB_DEU850,DB_ESP437,DB_ESP850,"
    "DB_FIN437,DB_FRA437,DB_FRA850,DB_FRC850,DB_FRC863,DB_ITA437,DB_ITA850,DB_NLD437,DB_NLD850,"
    "DB_NOR865,DB_PLK,DB_PTB850,DB_PTG860,DB_RUS,DB_SLO,DB_SVE437,DB_SVE850,DB_TRK,DB_UK437,"
    "DB_UK850,DB_US437,DB_US850,DE_DE,DOS437,DOS737,DOS775,DOS850,DOS852,DOS857,DOS858,DOS860,"
    "DOS861,DOS862,DOS863,DOS864,DOS865,DOS866,DOS869,DU_NL,EN_UK,EN_US,ES_ES,ES_ES_CI_AI,"
    "EUCJ_0208,FI_FI,FR_CA,FR_FR,GB_2312,GBK,GBK_UNICODE,IS_IS,ISO_HUN,ISO_PLK,ISO8859_1,"
    "ISO8859_13,ISO8859_2,ISO8859_3,ISO8859_4,ISO8859_5,ISO8859_6,ISO8859_7,ISO8859_8,ISO8859_9,"
    "IT_IT,KOI8R,KOI8R_RU,KOI8U,KOI8U_UA,KSC_5601,KSC_DICTIONARY,LT_LT,NEXT,NO_NO,NONE,NXT_DEU,"
    "NXT_ESP,NXT_FRA,NXT_ITA,NXT_US,PDOX_ASCII,PDOX_CSY,PDOX_CYRL,PDOX_HUN,PDOX_INTL,PDOX_ISL,"
    "PDOX_NORDAN4,PDOX_PLK,PDOX_SLO,PDOX_SWEDFIN,PT_BR,PT_PT,PXW_CSY,PXW_CYRL,PXW_GREEK,PXW_HUN,"
    "PXW_HUNDC,PXW_INTL,PXW_INTL850,PXW_NORDAN4,PXW_PLK,PXW_SLOV,PXW_SPAN,PXW_SWEDFIN,PXW_TURK,"
    "SJIS_0208,SV_SV,TIS620,TIS620_UNICODE,UCS_BASIC,UNICODE,UNICODE_CI,UNICODE_FSS,UTF8,WIN_CZ,"
    "WIN_CZ_CI_AI,WIN_PTBR,WIN1250,WIN1251,WIN1251_UA,WIN1252,WIN1253,WIN1254,WIN1255,WIN1256,"
    "WIN1257,WIN1257_EE,WIN1257_LT,WIN1257_LV,WIN1258";

bool isMySQLKind(TServerType t)
{
    return t == TServerTypes::sqlMySQL || t == TServerTypes::sqlMySQL5;
}

} // namespace

const std::vector<TSQLStyleLook>& DefaultSQLStyleLooks()
{
    static const std::vector<TSQLStyleLook> looks = {
        {ssSQLKeyword, Qt::black, true},         {ssSymbol, QColor(Qt::darkRed), true},
        {ssString, QColor(Qt::darkRed), false},  {ssNumber, QColor(Qt::darkBlue), true},
        {ssComment, QColor(Qt::blue), false},    {ssSQLDatatype, QColor(Qt::darkMagenta), true},
        {ssTableAlias, QColor(Qt::magenta), false}, {ssCollation, Qt::black, true}};
    return looks;
}

const QStringList& SQLStyleNames()
{
    static const QStringList names{
        QStringLiteral("Default"),         QStringLiteral("String"),
        QStringLiteral("Number"),          QStringLiteral("SQL keyword"),
        QStringLiteral("Symbol"),          QStringLiteral("Comment"),
        QStringLiteral("Identifier link"), QStringLiteral("Highlighted link"),
        QStringLiteral("Table alias"),     QStringLiteral("SQL datatype"),
        QStringLiteral("SQL variable"),    QStringLiteral("SQL function"),
        QStringLiteral("Wrong symbol"),    QStringLiteral("Exception"),
        QStringLiteral("Parenthesis matching"), QStringLiteral("Current line"),
        QStringLiteral("Selected text"),   QStringLiteral("Search mark"),
        QStringLiteral("Breakpoint"),      QStringLiteral("Disabled breakpoint"),
        QStringLiteral("Available breakpoint"), QStringLiteral("Debug line"),
        QStringLiteral("Conditional directive"), QStringLiteral("Collation"),
        QStringLiteral("Field alias"),     QStringLiteral("Separator"),
    };
    return names;
}

const QStringList& SQLTokenTypeNames()
{
    static const QStringList names{
        QStringLiteral("Unknown"), QStringLiteral("Comment"), QStringLiteral("Identifier"),
        QStringLiteral("Symbol"), QStringLiteral("String"), QStringLiteral("Integer const"),
        QStringLiteral("Float const"), QStringLiteral("Operator"), QStringLiteral("Keyword"),
        QStringLiteral("EOF"), QStringLiteral("EOS"), QStringLiteral("Alias"),
        QStringLiteral("Function Name Keyword"), QStringLiteral("Function End Keyword"),
        QStringLiteral("Nested1 Start"), QStringLiteral("Nested1 End"),
        QStringLiteral("Nested2 End"), QStringLiteral("SELECT Keyword"),
        QStringLiteral("FROM Keyword"), QStringLiteral("Field Keyword"),
        QStringLiteral("JOIN TYPE Keyword"), QStringLiteral("JOIN|USING Keyword"),
        QStringLiteral("JOIN|USING ON Keyword"), QStringLiteral("UNION|WHEN Keyword"),
        QStringLiteral("TRIGGER TYPE Keyword"), QStringLiteral("UPDATE Keyword"),
        QStringLiteral("MERGE INTO Keyword"), QStringLiteral("ProcTrig Start"),
        QStringLiteral("ExBlock Start"), QStringLiteral("InParameter"),
        QStringLiteral("OutParameter"), QStringLiteral("Variable"),
        QStringLiteral("CHARACTER SET Keyword"), QStringLiteral("Cursor"),
        QStringLiteral("Directive"),
    };
    return names;
}

const QStringList& SQLTokenRuleNames()
{
    static const QStringList names{
        QStringLiteral("String"), QStringLiteral("Comment"), QStringLiteral("Any quoted name"),
        QStringLiteral("Any name"), QStringLiteral("Directive"), QStringLiteral("Float"),
        QStringLiteral("Integer"), QStringLiteral("Singleline comment"), QStringLiteral("Symbol"),
        QStringLiteral("Operator"), QStringLiteral("End of statement"),
        QStringLiteral("End of file"),
    };
    return names;
}

int8_t SQLRuleTokenType(TSQLTokenRule rule)
{
    static const int8_t types[trCount] = {ttString, ttComment, ttIdentifier, ttIdentifier, ttOperator, ttFloat,
                                          ttInteger, ttComment,  ttSymbol,     ttOperator,   ttEOS,      ttEOF};
    return rule >= 0 && rule < trCount ? types[rule] : int8_t(ttUnknown);
}

int ScanSQLTokenRule(TSQLTokenRule rule, const char* s, int64_t n, int64_t i)
{
    if (i >= n)
        return 0;
    const char c = s[i];
    switch (rule) {
    case trString:
        return int(quoted(s, n, i, '\''));
    case trQuotedName:
        return int(quoted(s, n, i, '"'));
    case trComment: {
        if (c != '/' || i + 1 >= n || s[i + 1] != '*')
            return 0;
        int64_t j = i + 2;
        while (j + 1 < n && !(s[j] == '*' && s[j + 1] == '/'))
            ++j;
        return int(j + 1 < n ? j + 2 - i : n - i);
    }
    case trAnyName: {
        if (!isNameStart(c))
            return 0;
        int64_t j = i + 1;
        while (j < n && isNameChar(s[j]))
            ++j;
        return int(j - i);
    }
    case trDirective: {
        if (c != '#')
            return 0;
        int64_t j = i + 1;
        while (j < n && isWordChar(s[j]))
            ++j;
        static const QSet<QByteArray> words{"define", "undef",   "ifdef",    "ifndef",
                                            "iftype", "ifntype", "ifver",    "ifnver",
                                            "ifverlow", "ifnverlow", "ifverhigh", "ifnverhigh",
                                            "ifdial", "ifndial", "else",     "endif"};
        return words.contains(QByteArray(s + i + 1, int(j - i - 1)).toLower()) ? int(j - i) : 0;
    }
    case trFloat: {
        const int64_t d1 = digitRun(s, n, i);
        if (!d1)
            return 0;
        int64_t j = i + d1;
        if (j < n && s[j] == '.') {
            const int64_t d2 = digitRun(s, n, j + 1);
            if (d2) {
                const int64_t e = exponent(s, n, j + 1 + d2);
                return int(j + 1 + d2 + e - i);
            }
            return 0;
        }
        if (d1 >= 2) {
            const int64_t e = exponent(s, n, j);
            if (e)
                return int(j + e - i);
        }
        return 0;
    }
    case trInteger:
        return int(digitRun(s, n, i));
    case trLineComment: {
        if (c != '-' || i + 1 >= n || s[i + 1] != '-')
            return 0;
        int64_t j = i + 2;
        while (j < n && s[j] != '\n')
            ++j;
        return int(j - i);
    }
    case trSymbol:
        return std::strchr("/.,:()@=<>+-*[]", c) && c ? 1 : 0;
    case trOperator:
        return std::strchr("/=<>+-*", c) && c ? 1 : 0;
    case trEndOfStatement:
        return c == ';' || c == '^' ? 1 : 0;
    case trEndOfFile: {
        const int64_t len = std::min<int64_t>(utf8Length(static_cast<unsigned char>(c)), n - i);
        if (i + len == n || (i + len == n - 1 && s[n - 1] == '\n'))
            return int(len);
        return 0;
    }
    default:
        return 0;
    }
}

bool NextSQLToken(const char* s, int64_t n, int64_t& i, TSQLTokenRule& rule, int64_t& length)
{
    while (i < n) {
        const char c = s[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        // Names and numbers first: no rule before them takes a letter or a digit.
        if (isNameStart(c)) {
            int64_t j = i + 1;
            while (j < n && isNameChar(s[j]))
                ++j;
            rule = trAnyName;
            length = j - i;
            return true;
        }
        if (isDigit(c)) {
            const int f = ScanSQLTokenRule(trFloat, s, n, i);
            rule = f ? trFloat : trInteger;
            length = f ? f : digitRun(s, n, i);
            return true;
        }
        switch (c) {
        case '\'':
            rule = trString;
            length = quoted(s, n, i, '\'');
            return true;
        case '"':
            rule = trQuotedName;
            length = quoted(s, n, i, '"');
            return true;
        case ',':
        case '.':
        case ':':
        case '(':
        case ')':
        case '@':
        case '[':
        case ']':
            rule = trSymbol;
            length = 1;
            return true;
        case ';':
        case '^':
            rule = trEndOfStatement;
            length = 1;
            return true;
        default:
            break;
        }
        for (int r = 0; r < trCount; ++r)
            if (const int len = ScanSQLTokenRule(TSQLTokenRule(r), s, n, i)) {
                rule = TSQLTokenRule(r);
                length = len;
                return true;
            }
        // A character no rule takes is left unstyled.
        i += std::min<int64_t>(utf8Length(static_cast<unsigned char>(c)), n - i);
    }
    return false;
}

QString TSQLTextRange::Background() const
{
    switch (Kind) {
    case rkStatement:
        return QStringLiteral("bS");
    case rkFieldList:
        return QStringLiteral("bA");
    case rkTableList:
        return QStringLiteral("bL");
    case rkReturns:
    case rkNested:
        return QStringLiteral("bY");
    default:
        return {};
    }
}

// ---- TLinkNameList

void TLinkNameList::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TLinkNameList::Clear()
{
    FNames.clear();
    Changed();
}

void TLinkNameList::Add(const QString& name)
{
    const Qt::CaseSensitivity cs = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto it = std::lower_bound(FNames.begin(), FNames.end(), name, [cs](const QString& a, const QString& b) {
        return QString::compare(a, b, cs) < 0;
    });
    FNames.insert(it, name);
    Changed();
}

void TLinkNameList::Sort()
{
    const Qt::CaseSensitivity cs = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::sort(FNames.begin(), FNames.end(),
              [cs](const QString& a, const QString& b) { return QString::compare(a, b, cs) < 0; });
}

bool TLinkNameList::Contains(const QString& name, bool caseSensitive) const
{
    // The list is sorted by its own case rule; a case-sensitive lookup in a case-insensitive
    // list checks the equal run.
    const Qt::CaseSensitivity order = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto less = [order](const QString& a, const QString& b) { return QString::compare(a, b, order) < 0; };
    auto [lo, hi] = std::equal_range(FNames.begin(), FNames.end(), name, less);
    if (lo == hi && !caseSensitive && FCaseSensitive)
        return std::any_of(FNames.begin(), FNames.end(),
                           [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    for (auto it = lo; it != hi; ++it)
        if (!caseSensitive || *it == name)
            return true;
    return false;
}

void TLinkNameList::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange();
}

// ---- TSQLUniSyn

TSQLUniSyn::TSQLUniSyn(QObject* parent)
    : QObject(parent)
{
    FLinkNames.OnChange = [this] { LinkNamesChanged(); };
    ApplyLinkCase();
    FWords.Keywords = wordSet(QString::fromLatin1(IBKeywords));
    FWords.NonReserved = wordSet(QString::fromLatin1(NonReservedList));
    FWords.DataTypes = wordSet(QString::fromLatin1(DataTypeList));
    FWords.Functions = FWords.NonReserved;
    FWords.Collations = wordSet(QString::fromLatin1(CollationList));
}

std::mutex& SyntaxOwnerLock()
{
    static std::mutex lock;
    return lock;
}

TSQLUniSyn::~TSQLUniSyn()
{
    const std::lock_guard<std::mutex> links(SyntaxOwnerLock());
    for (TSQLClientSyntAnalyzer* c : FClients)
        c->OwnerGone();
}

void TSQLUniSyn::ApplyLinkCase()
{
    const bool insensitive = FServerType == TServerTypes::sqlMSSQL_CI || isMySQLKind(FServerType);
    FLinkNames.SetCaseSensitive(!insensitive && !FCapitalizeLinks);
}

void TSQLUniSyn::SetServerType(TServerType value)
{
    if (value != FServerType) {
        FServerType = value;
        ApplyLinkCase();
        if (OnInitLexer)
            OnInitLexer(this, FServerType, FSQLDialect);
    }
    switch (FServerType) {
    case TServerTypes::sqlMSSQL7:
    case TServerTypes::sqlMSSQL2K:
    case TServerTypes::sqlMSSQL_CS:
    case TServerTypes::sqlMSSQL_CI:
        FQuoteChar = QLatin1Char(']');
        break;
    case TServerTypes::sqlMySQL:
    case TServerTypes::sqlMySQL5:
        FQuoteChar = QLatin1Char('`');
        break;
    case TServerTypes::sqlPostgreSQL:
    case TServerTypes::sqlDB2:
        FQuoteChar = QLatin1Char('"');
        break;
    default:
        break;
    }
}

void TSQLUniSyn::AssignServerType(TServerType value)
{
    FServerType = value;
    ApplyLinkCase();
}

void TSQLUniSyn::Loaded()
{
    FStatementRules = {trAnyName, trComment};
    // The MySQL lexers carry no statement rule of ours: their texts are analysed whole.
    FStatementStartWords.clear();
    const bool hasRule = !isMySQLKind(FServerType);
    if (hasRule) {
        FStatementStartWords = wordSet(QString::fromLatin1(StatementStartList));
        if (IsInterbaseServer(FServerType))
            FStatementStartWords.remove(QStringLiteral("SET"));
    }
    FStatementsEnabled = hasRule && FStatementRules.size() >= 2;
}

void TSQLUniSyn::SetKeywords(const QStringList& words)
{
    QSet<QString> set = wordSet(words);
    std::lock_guard lock(FWordsMutex);
    FWords.Keywords.swap(set);
}

void TSQLUniSyn::SetDataTypes(const QStringList& words)
{
    QSet<QString> set = wordSet(words);
    std::lock_guard lock(FWordsMutex);
    FWords.DataTypes.swap(set);
}

void TSQLUniSyn::SetFunctions(const QStringList& words)
{
    QSet<QString> set = wordSet(words);
    std::lock_guard lock(FWordsMutex);
    FWords.Functions.swap(set);
}

TSQLWordLists TSQLUniSyn::WordLists() const
{
    std::lock_guard lock(FWordsMutex);
    return FWords;
}

bool TSQLUniSyn::IsLinkName(const QString& name, bool caseSensitive)
{
    if (OnLinkCheck)
        return OnLinkCheck(this, name, caseSensitive);
    if (FLinkNames.UpdateCount() > 0)
        return false;
    if (FLinksDirty) {
        if (FCapitalizeLinks) {
            QStringList upper = FLinkNames.Names();
            for (QString& n : upper)
                n = n.toUpper();
            FLinkNames.SetNames(upper);
        }
        FLinkNames.Sort();
        FPreviousLinkNames = FLinkNames.Names();
        FLinksDirty = false;
    }
    if (FCapitalizeLinks)
        return FLinkNames.Contains(name.toUpper(), true);
    return FLinkNames.Contains(name, caseSensitive);
}

void TSQLUniSyn::LinkNamesChanged()
{
    QStringList names = FLinkNames.Names();
    if (FCapitalizeLinks) {
        for (QString& n : names)
            n = n.toUpper();
        FLinkNames.SetNames(names);
    }
    if (names.size() == FPreviousLinkNames.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < names.size(); ++i)
            same = names[i] == FPreviousLinkNames[i]
                || (FCapitalizeLinks && names[i] == FPreviousLinkNames[i].toUpper());
        if (same)
            return;
    }
    FPreviousLinkNames = names;
    FLinksDirty = true;
    emit AnalyserChanged();
}

void TSQLUniSyn::Attach(TSQLClientSyntAnalyzer* client)
{
    FClients.push_back(client);
}

void TSQLUniSyn::Detach(TSQLClientSyntAnalyzer* client)
{
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

// ---- TSQLClientSyntAnalyzer

TSQLClientSyntAnalyzer::TSQLClientSyntAnalyzer(TSQLUniSyn* owner)
    : FOwner(owner)
{
    if (owner) {
        FStatementRules = owner->StatementRules();
        FStatementStartWords = owner->StatementStartWords();
        for (const QString& w : std::as_const(FStatementStartWords))
            FStartWordBytes.insert(w.toUpper().toUtf8());
        FStatementsEnabled = owner->StatementsEnabled();
        const std::lock_guard<std::mutex> links(SyntaxOwnerLock());
        owner->Attach(this);
    }
}

TSQLClientSyntAnalyzer::~TSQLClientSyntAnalyzer()
{
    const std::lock_guard<std::mutex> links(SyntaxOwnerLock());
    if (FOwner)
        FOwner->Detach(this);
}

void TSQLClientSyntAnalyzer::Tokenize(const QByteArray& text)
{
    FTokens.clear();
    FRanges.clear();
    const char* s = text.constData();
    const int64_t n = text.size();
    FTextLength = n;
    int64_t i = 0, len = 0;
    TSQLTokenRule rule = trNone;
    while (NextSQLToken(s, n, i, rule, len)) {
        AddToken(text, i, len, rule);
        i += len;
    }
}

void TSQLClientSyntAnalyzer::AddToken(const QByteArray& text, int64_t start, int64_t length, TSQLTokenRule rule)
{
    static const int8_t styles[trCount] = {ssString, ssComment, ssNone,   ssNone,   ssNone,   ssNumber,
                                           ssNumber, ssComment, ssSymbol, ssSymbol, ssSymbol, ssNone};
    TSQLSyntToken t;
    t.StartPos = start;
    t.EndPos = start + length;
    t.Rule = rule;
    t.TokenType = SQLRuleTokenType(rule);
    t.Style = styles[rule];
    FTokens.push_back(t);
    if (FStatementsEnabled)
        TokenAdded(text, int32_t(FTokens.size() - 1));
}

bool TSQLClientSyntAnalyzer::StartsStatement(const char* s, TSQLTokenRule rule, int64_t start, int64_t length) const
{
    if (!FStatementRules.contains(rule))
        return false;
    if (rule != trAnyName)
        return true;
    char upper[16];
    if (length >= int64_t(sizeof upper))
        return false;
    for (int64_t k = 0; k < length; ++k) {
        const char c = s[start + k];
        upper[k] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    return FStartWordBytes.contains(QByteArray::fromRawData(upper, int(length)));
}

void TSQLClientSyntAnalyzer::TokenAdded(const QByteArray& text, int32_t index)
{
    TSQLSyntToken& t = FTokens[size_t(index)];
    if (StartsStatement(text.constData(), t.Rule, t.StartPos, t.EndPos - t.StartPos)) {
        t.StatementStart = index;
        t.NextStatement = 0;
        if (index > 0) {
            const int32_t s = FTokens[size_t(index - 1)].StatementStart;
            if (s != -1)
                FTokens[size_t(s)].NextStatement = index;
        }
    } else {
        t.NextStatement = 0;
        t.StatementStart = index > 0 ? FTokens[size_t(index - 1)].StatementStart : 0;
    }
}

// ---- Kept text and its index

void TSQLClientSyntAnalyzer::SetText(QByteArray text)
{
    FStore = std::move(text);
    FFront = 0;
    FText = QByteArray::fromRawData(FStore.constData(), FStore.size());
    FPoints.clear();
    FIndexedTo = 0;
    FTokens.clear();
    FRanges.clear();
    FWindowStart = FWindowEnd = 0;
    FTextLength = FText.size();
}

void TSQLClientSyntAnalyzer::ReplaceText(int64_t pos, int64_t removed, const QByteArray& inserted)
{
    const int64_t n = FText.size();
    const int64_t added = inserted.size();
    const int64_t delta = added - removed;
    const int64_t back = FStore.size() - FFront - n; // room after the text
    // An insert near the start moves the bytes before it, one near the end those after it.
    const bool head = pos < n - pos - removed;
    if (delta > (head ? FFront : back)) {
        // Not enough room on that side: a new store with room on both sides, half the text
        // (a text growing at one end, as a log does, is copied a few times, not tens).
        const int64_t room = std::clamp<int64_t>((n + delta) / 2, 64 * 1024, 16 * 1024 * 1024);
        QByteArray store(qsizetype(room + n + delta + room), Qt::Uninitialized);
        char* d = store.data() + room;
        const char* s = FText.constData();
        std::memcpy(d, s, size_t(pos));
        std::memcpy(d + pos, inserted.constData(), size_t(added));
        std::memcpy(d + pos + added, s + pos + removed, size_t(n - pos - removed));
        FStore = std::move(store);
        FFront = room;
    } else {
        char* d = FStore.data();
        if (head) {
            std::memmove(d + FFront - delta, d + FFront, size_t(pos));
            FFront -= delta;
        } else {
            std::memmove(d + FFront + pos + added, d + FFront + pos + removed, size_t(n - pos - removed));
        }
        std::memcpy(d + FFront + pos, inserted.constData(), size_t(added));
    }
    FText = QByteArray::fromRawData(FStore.constData() + FFront, qsizetype(n + delta));
}

int TSQLClientSyntAnalyzer::PointBefore(int64_t pos) const
{
    auto it = std::upper_bound(FPoints.begin(), FPoints.end(), pos * 2 + 1);
    return int(it - FPoints.begin()) - 1;
}

namespace {

// An index scan reaches past its target to the next statement start, or this far at most.
constexpr int64_t ScanReach = 4 * TSQLClientSyntAnalyzer::CheckpointBytes;
// A change rescans at most this far past its end before it leaves the rest to IndexTo.
constexpr int64_t EditRescanBytes = 1 << 20;

} // namespace

bool TSQLClientSyntAnalyzer::IndexTo(int64_t pos, const std::function<bool()>& stop)
{
    const char* s = FText.constData();
    const int64_t n = FText.size();
    int64_t lastPoint = FPoints.empty() ? -CheckpointBytes : FPoints.back() >> 1;
    int64_t i = FIndexedTo, len = 0;
    TSQLTokenRule rule = trNone;
    while (i < n) {
        int64_t at = i;
        if (!NextSQLToken(s, n, at, rule, len))
            break;
        const bool statement = FStatementsEnabled && StartsStatement(s, rule, at, len);
        if (statement || at - lastPoint >= CheckpointBytes) {
            FPoints.push_back(at * 2 + (statement ? 1 : 0));
            lastPoint = at;
            if (at > pos && (statement || at > pos + ScanReach)) {
                FIndexedTo = at + len;
                return true;
            }
            if (stop && stop()) {
                FIndexedTo = at + len;
                return false;
            }
        }
        i = at + len;
    }
    FIndexedTo = n;
    return true;
}

void TSQLClientSyntAnalyzer::ApplyEdit(int64_t pos, int64_t removed, const QByteArray& inserted)
{
    const int64_t n0 = FText.size();
    pos = std::clamp<int64_t>(pos, 0, n0);
    removed = std::clamp<int64_t>(removed, 0, n0 - pos);
    const int64_t added = inserted.size();
    const int64_t delta = added - removed;
    if (pos == 0 && removed == n0) {
        SetText(inserted); // the whole text replaced: indexed anew
        return;
    }
    ReplaceText(pos, removed, inserted);
    FTextLength = FText.size();
    if (pos > FIndexedTo)
        return;
    const char* s = FText.constData();
    const int64_t n = FText.size();
    // Restart at the last point before the change; the points from it on are found again.
    const int k = PointBefore(pos - 1);
    const size_t keep = size_t(std::max(k, 0));
    const int64_t restart = k >= 0 ? FPoints[size_t(k)] >> 1 : 0;
    int64_t lastPoint = keep > 0 ? FPoints[keep - 1] >> 1 : -CheckpointBytes;
    // Old points after the removed bytes may meet the new scan.
    size_t j = size_t(std::lower_bound(FPoints.begin(), FPoints.end(), (pos + removed) * 2) - FPoints.begin());
    const int64_t limit = FIndexedTo >= pos + removed ? FIndexedTo + delta : pos + added;
    std::vector<int64_t> fresh;
    int64_t i = restart, len = 0;
    TSQLTokenRule rule = trNone;
    auto finish = [&](size_t tailFrom, int64_t indexedTo) {
        // Points keep..tailFrom are replaced by the fresh ones; the tail moves by delta.
        const size_t replaced = tailFrom - keep;
        const auto at = FPoints.begin() + ptrdiff_t(keep);
        if (fresh.size() <= replaced) {
            std::copy(fresh.begin(), fresh.end(), at);
            FPoints.erase(at + ptrdiff_t(fresh.size()), at + ptrdiff_t(replaced));
        } else {
            std::copy(fresh.begin(), fresh.begin() + ptrdiff_t(replaced), at);
            FPoints.insert(at + ptrdiff_t(replaced), fresh.begin() + ptrdiff_t(replaced), fresh.end());
        }
        if (delta != 0)
            for (size_t t = keep + fresh.size(); t < FPoints.size(); ++t)
                FPoints[t] += 2 * delta;
        FIndexedTo = indexedTo;
    };
    while (i < n) {
        int64_t at = i;
        if (!NextSQLToken(s, n, at, rule, len))
            break;
        while (j < FPoints.size() && (FPoints[j] >> 1) + delta < at)
            ++j;
        // The same boundary past the change: everything after it is as before.
        if (at >= pos + added && j < FPoints.size() && (FPoints[j] >> 1) + delta == at) {
            finish(j, limit);
            return;
        }
        if (at >= limit || at > pos + EditRescanBytes) {
            finish(FPoints.size(), at);
            return;
        }
        const bool statement = FStatementsEnabled && StartsStatement(s, rule, at, len);
        if (statement || at - lastPoint >= CheckpointBytes) {
            fresh.push_back(at * 2 + (statement ? 1 : 0));
            lastPoint = at;
        }
        i = at + len;
    }
    finish(FPoints.size(), n);
}

void TSQLClientSyntAnalyzer::AnalyseWindow(int64_t start, int64_t end)
{
    FTokens.clear();
    FRanges.clear();
    const int64_t n = FText.size();
    start = std::clamp<int64_t>(start, 0, n);
    end = std::clamp<int64_t>(end, start, n);
    IndexTo(end);
    auto at = [this](int index) { return FPoints[size_t(index)] >> 1; };
    auto statement = [this](int index) { return (FPoints[size_t(index)] & 1) != 0; };
    const int count = int(FPoints.size());
    // From the statement around the start when it is near, else from the restart point.
    int k = PointBefore(start);
    for (int m = k; m >= 0 && start - at(m) < 20000; --m)
        if (statement(m)) {
            k = m;
            break;
        }
    // Then up to 8 statements back.
    if (k >= 0) {
        const int64_t from = at(k);
        for (int back = 0; back < 8 && k > 0 && from - at(k - 1) <= ScanReach;) {
            --k;
            if (statement(k))
                ++back;
        }
    }
    FWindowStart = k >= 0 ? at(k) : 0;
    // To the next statement start after the end, or a restart point at most ScanReach on.
    int e = PointBefore(end) + 1;
    while (e < count && !statement(e) && at(e) <= end + ScanReach)
        ++e;
    FWindowEnd = e < count ? at(e) : (IndexComplete() ? n : std::max(FIndexedTo, end));
    const char* s = FText.constData();
    int64_t i = FWindowStart, len = 0;
    TSQLTokenRule rule = trNone;
    while (NextSQLToken(s, n, i, rule, len) && i < FWindowEnd) {
        AddToken(FText, i, len, rule);
        i += len;
    }
    if (!FTokens.empty())
        ApplyBlockRules(FText, 0, int32_t(FTokens.size()) - 1);
}

int32_t TSQLClientSyntAnalyzer::TokenAt(int64_t offset) const
{
    auto it = std::upper_bound(FTokens.begin(), FTokens.end(), offset,
                               [](int64_t off, const TSQLSyntToken& t) { return off < t.StartPos; });
    return int32_t(it - FTokens.begin()) - 1;
}

bool TSQLClientSyntAnalyzer::GetAnalysisBounds(int32_t& first, int32_t& last,
                                               const TSQLAnalysisView* view) const
{
    first = 0;
    last = 0;
    {
        const std::lock_guard<std::mutex> links(SyntaxOwnerLock());
        if (!FOwner)
            return false;
    }
    const int32_t count = int32_t(FTokens.size());
    if (!FStatementsEnabled) {
        last = count - 1;
        return true;
    }
    int64_t start = 0, end = FTextLength;
    if (view && view->LineOffset) {
        const int t = view->TopLine, b = view->BottomLine;
        const int w = std::max(b - t, 50);
        start = view->LineOffset(std::max(0, t - w - 500));
        end = view->LineOffset(t + 2 * w);
    }
    // Start at the statement around the start when it is near.
    const int32_t at = TokenAt(start);
    if (at >= 0) {
        const int32_t st = FTokens[size_t(at)].StatementStart;
        if (st >= 0) {
            const int64_t s = FTokens[size_t(st)].StartPos;
            if (std::abs(s - start) < 20000)
                start = s;
        }
    }
    first = TokenAt(start);
    last = TokenAt(end);
    if (count > 0) {
        first = std::max(first, 0);
        last = std::max(last, 0);
    }
    for (int k = 0; k < 8 && first > 0; ++k) {
        const int32_t st = FTokens[size_t(first)].StatementStart;
        if (st > 0)
            first = st;
        if (first > 0)
            --first;
    }
    if (last >= 0 && last < count - 1) {
        const int32_t st = FTokens[size_t(last)].StatementStart;
        if (st >= 0) {
            const int32_t e = FTokens[size_t(st)].NextStatement;
            if (e > last)
                last = e;
        }
    }
    return first != -1 && last != -1;
}

} // namespace harlock
