#include "sqlparse/dialects/TolvSQLParser.h"

#include "platform/fib/FibTypes.h"

#include "platform/fib/FibErrors.h"

#include <cstring>

namespace harlock {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Whether c is one of set's characters (set may hold NUL).
template <size_t N> bool OneOf(QChar c, const char16_t (&set)[N])
{
    for (size_t i = 0; i + 1 < N; ++i)
        if (c.unicode() == set[i])
            return true;
    return false;
}

bool IsWordBefore(QChar c)
{
    return OneOf(c, u" \n)\t\r\"");
}

bool IsWordAfter(QChar c)
{
    return OneOf(c, u" \r\t\n\0;(/-\"");
}

bool IsLead(QChar c)
{
    return OneOf(c, u" \r\t\n\0;(/-");
}

bool IsWordEnd(QChar c)
{
    return OneOf(c, u" \r\t\n;(/-");
}

bool IsWordStart(QChar c)
{
    return OneOf(c, u" \n)\t\r");
}

bool IsBlank(QChar c)
{
    return OneOf(c, u" \t\r\n");
}

bool IsAny(QChar)
{
    return true;
}

// Blanks, NUL and ";" (passed over after WHERE).
bool IsWhereGap(QChar c)
{
    return IsBlank(c) || c.unicode() == 0 || c == u';';
}

QString CharClassString(bool (*cls)(QChar))
{
    QString s;
    for (char16_t c : {u' ', u'\r', u'\t', u'\n', u'\0', u';', u'(', u')', u'/', u'-', u'"'})
        if (cls(QChar(c)))
            s += QChar(c);
    return s;
}

bool IsBlankText(const QString& s)
{
    return s.trimmed().isEmpty();
}

[[noreturn]] void RaiseBrackets(bool tooMany)
{
    throw EFIBClientError(
        -1, tooMany ? QStringLiteral("Malformed query. There are too many closing brackets")
                    : QStringLiteral("Malformed query. There aren't enough closing brackets"));
}

// Removes "--" and "/* */" comments; quoted text is copied as it is.
QString RemoveComments(const QString& t)
{
    QString out;
    out.reserve(t.size());
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == u'"' || c == u'\'') {
            qsizetype j = t.indexOf(c, i + 1);
            j = j < 0 ? n : j + 1;
            out += QStringView(t).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            qsizetype j = i + 2;
            while (j < n && t[j] != u'\r' && t[j] != u'\n')
                ++j;
            if (j < n && t[j] == u'\r')
                ++j;
            if (j < n && t[j] == u'\n')
                ++j;
            i = j;
        } else if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype j = t.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool IsCollapsed(QChar c)
{
    return OneOf(c, u" \r\t\n;/");
}

QString CollapseSeparators(const QString& t)
{
    QString out;
    out.reserve(t.size());
    bool quoted = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!quoted && IsCollapsed(c)) {
            const QChar prev = i > 0 ? t[i - 1] : QChar(u' ');
            if (!out.isEmpty() && !IsCollapsed(prev) && prev != u'-')
                out += u' ';
            continue;
        }
        if (out.isEmpty() && c == u'(')
            continue;
        if (c == u'"')
            quoted = !quoted;
        out += c;
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

// First "," at bracket depth zero from index from; -1 when none.
qsizetype TopLevelComma(const QString& t, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < t.size(); ++i) {
        if (t[i] == u'(')
            ++depth;
        else if (t[i] == u')')
            --depth;
        else if (t[i] == u',' && depth <= 0)
            return i;
    }
    return -1;
}

QString ResolveJoins(QString t)
{
    const QString before = CharClassString(IsWordBefore);
    const QString after = CharClassString(IsWordAfter);
    if (FindWord(QStringLiteral("JOIN"), t, before, after) == 0)
        return t;
    // Every JOIN separates two entries, as a comma does.
    for (int p; (p = FindWord(QStringLiteral("JOIN"), t, before, after)) > 0;)
        t.replace(p - 1, qMin<qsizetype>(5, t.size() - (p - 1)), QStringLiteral(", "));
    for (const char* w :
         {" LEFT ", " RIGHT ", " FULL ", " INNER ", " OUTER ", " JOIN ", " NATURAL ", " CROSS "})
        t.replace(QLatin1String(w), QStringLiteral(" "), Qt::CaseInsensitive);
    // Drop each join condition up to the next entry.
    for (int p; (p = FindWord(QStringLiteral("ON"), t, before, after)) > 0;) {
        const QString rest = t.mid(p + 1);
        const qsizetype comma = TopLevelComma(rest, 0);
        t = t.left(p - 1) + (comma >= 0 ? rest.mid(comma) : QString());
    }
    return t;
}

QString RemoveBrackets(QString t, bool includeProcedures)
{
    for (qsizetype open; (open = t.indexOf(u'(')) >= 0;) {
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = open; i < t.size(); ++i) {
            if (t[i] == u'(')
                ++depth;
            else if (t[i] == u')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0)
            break;
        if (includeProcedures) {
            t.remove(open, close - open + 1);
        } else {
            const qsizetype comma = open > 0 ? t.lastIndexOf(u',', open - 1) : -1;
            const qsizetype start = comma >= 0 ? comma : 0;
            const qsizetype next = t.indexOf(u',', close + 1);
            const qsizetype end = next >= 0 ? next : t.size();
            t.remove(start, end - start);
        }
    }
    return t;
}

QString NormalizeEntryCase(const QString& f)
{
    const qsizetype q = f.indexOf(u'"', 1);
    if (q < 0)
        return f.toUpper();
    if (f.startsWith(u'"'))
        return f;
    const bool closed = f.indexOf(u'"', q + 1) >= 0;
    return f.left(q).toUpper() + (closed ? f.mid(q) : f.mid(q).toUpper());
}

QStringList SplitEntries(const QString& t)
{
    QStringList list;
    for (const QString& part : t.split(u',', Qt::SkipEmptyParts)) {
        const QString f = part.trimmed();
        if (!f.isEmpty())
            list << NormalizeEntryCase(f);
    }
    return list;
}

} // namespace

// ---------------------------------------------------------------------------------------

TTOLVSQLParser::TTOLVSQLParser() = default;

TTOLVSQLParser::TTOLVSQLParser(const QString& text)
{
    SetText(text);
}

QString TTOLVSQLParser::Mid(int from, int to) const
{
    from = qMax(from, 1);
    to = qMin(to, FLength);
    return to < from ? QString() : FText.mid(from - 1, to - from + 1);
}

QString TTOLVSQLParser::From(int from) const
{
    return Mid(from, FLength);
}

bool TTOLVSQLParser::WordAt(int pos, const char* word, TCharClass before, TCharClass after,
                            bool acceptFirst) const
{
    const int n = int(std::strlen(word));
    const int need = n + (std::strcmp(word, "PLAN") == 0 ? 1 : 0);
    if (pos < 1 || FLength - pos < need)
        return false;
    if (pos == 1 ? !acceptFirst : !before(At(pos - 1)))
        return false;
    for (int k = 0; k < n; ++k)
        if (At(pos + k).toUpper() != QLatin1Char(word[k]))
            return false;
    if (!after(At(pos + n)))
        return false;
    return !DepthZeroWord(word) || FBracketDepth == 0;
}

bool TTOLVSQLParser::DepthZeroWord(const char* word) const
{
    return std::strcmp(word, "FROM") == 0 || std::strcmp(word, "GROUP") == 0 ||
           std::strcmp(word, "ORDER") == 0 || std::strcmp(word, "ROWS") == 0;
}

bool TTOLVSQLParser::EndWordAt(int pos, std::initializer_list<const char*> words, TCharClass before,
                               TCharClass after, int minLeft) const
{
    if (pos == FLength)
        return true;
    if (pos <= 1 || FLength - pos < minLeft)
        return false;
    for (const char* w : words)
        if (WordAt(pos, w, before, after, false))
            return true;
    return false;
}

bool TTOLVSQLParser::IsFromAt(int pos) const
{
    return WordAt(pos, "FROM", IsWordStart, IsWordEnd, false);
}
bool TTOLVSQLParser::IsWhereAt(int pos) const
{
    return WordAt(pos, "WHERE", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsGroupAt(int pos) const
{
    return WordAt(pos, "GROUP", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsOrderAt(int pos) const
{
    return WordAt(pos, "ORDER", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsRowsAt(int pos) const
{
    return WordAt(pos, "ROWS", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsPlanAt(int pos) const
{
    return WordAt(pos, "PLAN", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsIntoAt(int pos) const
{
    return WordAt(pos, "INTO", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsByAt(int pos) const
{
    return WordAt(pos, "BY", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsHavingAt(int pos) const
{
    return WordAt(pos, "HAVING", IsWordBefore, IsWordAfter, false);
}
bool TTOLVSQLParser::IsFromEndAt(int pos) const
{
    return EndWordAt(pos, {"FOR", "PLAN", "ROWS", "GROUP", "ORDER", "UNION", "WHERE", "HAVING"},
                     IsBlank, IsWordEnd, 2);
}
bool TTOLVSQLParser::IsWhereEndAt(int pos) const
{
    return EndWordAt(pos, {"HAVING", "START", "UNION", "GROUP", "ORDER", "PLAN", "ROWS", "FOR"},
                     IsWordBefore, IsWordAfter, 0);
}
bool TTOLVSQLParser::IsPlanEndAt(int pos) const
{
    return EndWordAt(pos, {"ORDER", "ROWS"}, IsBlank, IsWordAfter, 0);
}
bool TTOLVSQLParser::IsRowsEndAt(int pos) const
{
    return EndWordAt(pos, {"FOR"}, IsBlank, IsWordAfter, 0);
}

int TTOLVSQLParser::ScanFor(int from, TTest test)
{
    FLexState = 0;
    FFoundPos = 0;
    FScanStartDepth = FBracketDepth;
    for (FScanPos = qMax(from, 1); FScanPos <= FLength; ++FScanPos) {
        const int p = FScanPos;
        const QChar c = FText[p - 1];
        switch (c.unicode()) {
        case '"':
            if (FLexState == 0)
                FLexState = 1;
            else if (FLexState == 1)
                FLexState = 0;
            break;
        case '\'':
            if (FLexState == 0)
                FLexState = 4;
            else if (FLexState == 4)
                FLexState = 0;
            break;
        case '(':
            if (FLexState == 0)
                ++FBracketDepth;
            break;
        case ')':
            if (FLexState == 0) {
                if (FStopAtOwnBracket && FBracketDepth - 1 < FScanStartDepth) {
                    FFoundPos = p;
                    return FFoundPos;
                }
                --FBracketDepth;
            }
            break;
        case '*':
            if (FLexState == 2 && At(p + 1) == u'/')
                FLexState = 0;
            else if (FLexState == 0 && At(p - 1) == u'/')
                FLexState = 2;
            break;
        case '-':
            if (FLexState == 0 && At(p + 1) == u'-')
                FLexState = 3;
            break;
        default:
            if (FLexState == 3) {
                if (c == u'\n' || (c == u'\r' && At(p + 1) != u'\n'))
                    FLexState = 0;
            } else if (FLexState == 0 && (this->*test)(p) && FBracketDepth == FScanStartDepth) {
                FFoundPos = p;
                return FFoundPos;
            }
            break;
        }
    }
    if (FLexState == 0 && FBracketDepth == FScanStartDepth && (this->*test)(FLength))
        FFoundPos = FLength;
    if (FBracketDepth != FScanStartDepth) {
        const bool tooMany = FBracketDepth < FScanStartDepth;
        FBracketDepth = FScanStartDepth;
        RaiseBrackets(tooMany);
    }
    return FFoundPos;
}

int TTOLVSQLParser::SkipLead(int pos) const
{
    int p = pos;
    while (p < FLength) {
        const QChar c = At(p);
        if (!IsLead(c))
            break;
        if (c != u'/' && c != u'-') {
            ++p;
            continue;
        }
        if (c == u'-' && At(p + 1) == u'-') {
            p += 2;
            while (p <= FLength && At(p) != u'\r' && At(p) != u'\n')
                ++p;
            continue;
        }
        if (c == u'/' && At(p + 1) == u'*') {
            const qsizetype e = FText.indexOf(QLatin1String("*/"), p + 1);
            p = e < 0 ? FLength + 1 : int(e) + 3;
            continue;
        }
        break;
    }
    return p;
}

uint8_t TTOLVSQLParser::SetText(const QString& text)
{
    FText = text;
    FLength = int(text.size());
    FTableList.clear();
    FTableListDone = false;
    FStart = SkipLead(1);
    const int s = FStart;
    auto kw = [&](const char* w) { return WordAt(s, w, IsWordBefore, IsWordAfter, true); };
    if (kw("SELECT") || kw("MERGE")) {
        FKind = skSelect;
    } else if (kw("UPDATE")) {
        FKind = skUpdate;
    } else if (kw("DELETE")) {
        FKind = skDelete;
    } else if (kw("INSERT")) {
        FKind = skInsert;
    } else if (kw("EXECUTE")) {
        const int q = SkipLead(s + 7);
        if (WordAt(q, "PROCEDURE", IsAny, IsWordAfter, true))
            FKind = skExecuteProcedure;
        else if (WordAt(q, "BLOCK", IsAny, IsWordAfter, true))
            FKind = skExecuteBlock;
        else
            FKind = skOther;
    } else if (FLength > 0 && (kw("ALTER") || kw("CREATE") || kw("COMMENT") || kw("DROP") ||
                               kw("DECLARE") || kw("RECREATE") || kw("SET"))) {
        FKind = skDDL;
    } else {
        FKind = skOther;
    }
    FDataStatement = FKind != skDDL;
    return FKind;
}

// --- clause finders ---------------------------------------------------------------------

void TTOLVSQLParser::GetFromBounds(int& fromPos, int& endPos)
{
    fromPos = ScanFor(FStart, &TTOLVSQLParser::IsFromAt);
    if (fromPos == 0) {
        endPos = 0;
        return;
    }
    const int e = ScanFor(fromPos + 5, &TTOLVSQLParser::IsFromEndAt);
    endPos = e == 0 ? FLength : (e == FLength ? e : e - 1);
}

QString TTOLVSQLParser::GetFromClause()
{
    int f = 0, e = 0;
    GetFromBounds(f, e);
    return f == 0 ? QString() : Mid(f + 5, e);
}

QString TTOLVSQLParser::GetSelectList()
{
    if (FKind != skSelect)
        return {};
    int f = 0, fe = 0;
    GetFromBounds(f, fe);
    if (f == 0)
        f = FLength + 1;
    int p = FStart + 6;
    auto skipBlanks = [&] {
        while (p <= FLength && IsBlank(At(p)))
            ++p;
    };
    auto skipDigits = [&] {
        while (p <= FLength && At(p).isDigit())
            ++p;
    };
    auto follows = [&](const char* rest) {
        const int n = int(std::strlen(rest));
        for (int k = 0; k < n; ++k)
            if (At(p + 1 + k).toUpper() != QLatin1Char(rest[k]))
                return false;
        return IsBlank(At(p + 1 + n)) && At(p + 1 + n).unicode() != 0;
    };
    auto skipRule = [&] {
        if (At(p).toUpper() == u'S' && follows("KIP")) {
            p += 4;
            skipBlanks();
            skipDigits();
        }
    };
    skipBlanks();
    const QChar c = At(p).toUpper();
    if (c == u'F') {
        if (follows("IRST")) {
            p += 5;
            skipBlanks();
            skipDigits();
        }
        skipBlanks();
        skipRule();
    } else if (c == u'A' && follows("LL")) {
        p += 3;
    } else if (c == u'D' && follows("ISTINCT")) {
        p += 8;
    } else {
        skipRule();
    }
    skipBlanks();
    int e = f - 1;
    while (e >= p && IsBlank(At(e)))
        --e;
    return Mid(p, e);
}

QString TTOLVSQLParser::GetGroupByClause(int& groupPos, int& endPos)
{
    groupPos = endPos = 0;
    const int g = ScanFor(FStart, &TTOLVSQLParser::IsGroupAt);
    if (g == 0)
        return {};
    const int b = ScanFor(g + 5, &TTOLVSQLParser::IsByAt);
    if (b == 0)
        return {};
    int c = ScanFor(g, &TTOLVSQLParser::IsHavingAt);
    if (c == 0)
        c = ScanFor(g, &TTOLVSQLParser::IsPlanAt);
    if (c == 0)
        c = ScanFor(g, &TTOLVSQLParser::IsOrderAt);
    if (c == 0)
        c = ScanFor(g, &TTOLVSQLParser::IsRowsAt);
    groupPos = g;
    endPos = c == 0 ? FLength : c - 1;
    return Mid(b + 2, endPos);
}

QString TTOLVSQLParser::GetOrderByClause(int& orderPos, int& endPos)
{
    orderPos = endPos = 0;
    const int o = ScanFor(FStart, &TTOLVSQLParser::IsOrderAt);
    if (o == 0)
        return {};
    const int b = ScanFor(o + 5, &TTOLVSQLParser::IsByAt);
    if (b == 0)
        return {};
    const int c = ScanFor(o, &TTOLVSQLParser::IsRowsAt);
    orderPos = o;
    endPos = c == 0 ? FLength : c - 1;
    return Mid(b + 2, endPos);
}

QString TTOLVSQLParser::GetRowsClause(int& rowsPos, int& endPos)
{
    rowsPos = endPos = 0;
    const int r = ScanFor(FStart, &TTOLVSQLParser::IsRowsAt);
    if (r == 0)
        return {};
    const int c = ScanFor(r + 4, &TTOLVSQLParser::IsRowsEndAt);
    rowsPos = r;
    // The end of the text ends the clause after its last character.
    endPos = (c == 0 || c == FLength) ? FLength : c - 1;
    return Mid(r + 4, endPos);
}

void TTOLVSQLParser::FindPlan(int& keywordPos, int& startPos, int& endPos)
{
    FFoundPos = 0;
    keywordPos = startPos = endPos = 0;
    const int p = ScanFor(FStart, &TTOLVSQLParser::IsPlanAt);
    if (p == 0)
        return;
    int s = p + 5;
    FStopAtOwnBracket = FBracketDepth > 0;
    while (s <= FLength && (IsWhereGap(At(s)) || At(s) == u'/' || At(s) == u'-'))
        ++s;
    int e = 0;
    try {
        e = ScanFor(s, &TTOLVSQLParser::IsPlanEndAt);
    } catch (...) {
        FStopAtOwnBracket = false;
        throw;
    }
    FStopAtOwnBracket = false;
    // An unterminated quote or comment: the clause runs to the end of the text.
    int end = (e == 0 || e == FLength) ? FLength : e - 1;
    while (end >= s && IsWordAfter(At(end)))
        --end;
    keywordPos = p;
    startPos = s;
    endPos = end;
}

QString TTOLVSQLParser::GetPlanClause(int& startPos, int& endPos)
{
    int k = 0;
    FindPlan(k, startPos, endPos);
    return startPos == 0 ? QString() : Mid(startPos, endPos);
}

void TTOLVSQLParser::FindWhere(int& wherePos, int& textStart, int& endPos)
{
    wherePos = textStart = endPos = 0;
    const int w = ScanFor(FStart, &TTOLVSQLParser::IsWhereAt);
    if (w == 0)
        return;
    FStopAtOwnBracket = FBracketDepth > 0;
    int s = w + 5;
    while (s <= FLength && IsWhereGap(At(s)))
        ++s;
    int e = 0;
    try {
        e = ScanFor(s, &TTOLVSQLParser::IsWhereEndAt);
    } catch (...) {
        FStopAtOwnBracket = false;
        throw;
    }
    FStopAtOwnBracket = false;
    // An unterminated quote or comment: the clause runs to the end of the text.
    int end = (e == 0 || e == FLength) ? FLength : e - 1;
    while (end > w + 4 && (IsWhereGap(At(end)) || At(end) == u'-'))
        --end;
    wherePos = w;
    textStart = s;
    endPos = end;
}

QString TTOLVSQLParser::GetWhereClause(int& wherePos, int& endPos)
{
    int s = 0;
    FindWhere(wherePos, s, endPos);
    return wherePos == 0 ? QString() : Mid(s, endPos);
}

// --- target table -----------------------------------------------------------------------

QString TTOLVSQLParser::ReadToken(int& pos) const
{
    int p = SkipLead(pos);
    const int start = p;
    bool quoted = false;
    while (p <= FLength) {
        const QChar c = At(p);
        if (quoted) {
            ++p;
            if (c == u'"')
                break;
        } else if (c == u'"') {
            quoted = true;
            ++p;
        } else if (c == u'(' || c == u'-' || c == u'/' || IsWordAfter(c)) {
            break;
        } else {
            ++p;
        }
    }
    pos = p;
    return Mid(start, p - 1);
}

QString TTOLVSQLParser::GetTargetTable()
{
    auto joined = [](const QString& t1, const QString& t2, const char* stop) {
        if (t2.isEmpty() || t2.toUpper() == QLatin1String(stop))
            return t1;
        return t1 + u' ' + t2;
    };
    switch (FKind) {
    case skUpdate: {
        int p = FStart + 6;
        const QString t1 = ReadToken(p);
        const QString t2 = ReadToken(p);
        return joined(t1, t2, "SET");
    }
    case skInsert: {
        const int i = ScanFor(FStart + 7, &TTOLVSQLParser::IsIntoAt);
        if (i == 0)
            return QStringLiteral("Unknown");
        int p = i + 5;
        return ReadToken(p);
    }
    case skDelete: {
        const int f = ScanFor(FStart, &TTOLVSQLParser::IsFromAt);
        if (f == 0)
            return QStringLiteral("Unknown");
        int p = f + 4;
        const QString t1 = ReadToken(p);
        const QString t2 = ReadToken(p);
        return joined(t1, t2, "WHERE");
    }
    default:
        return {};
    }
}

// --- table lists ------------------------------------------------------------------------

QStringList TTOLVSQLParser::GetFromTableNames(bool includeProcedures)
{
    QString t = GetFromClause();
    if (t.isEmpty())
        return {};
    t = CollapseSeparators(RemoveComments(t));
    t = ResolveJoins(t);
    t = RemoveBrackets(t, includeProcedures);
    return SplitEntries(t);
}

const QStringList& TTOLVSQLParser::GetTableNames(bool includeProcedures)
{
    if (FTableListDone && !FTableList.isEmpty())
        return FTableList;
    if (FKind == skSelect) {
        FTableList = GetFromTableNames(includeProcedures);
    } else {
        const QString target = GetTargetTable();
        FTableList.clear();
        if (!target.isEmpty())
            FTableList << target;
    }
    FTableListDone = true;
    return FTableList;
}

TTOLVSQLParser::TOrderFields TTOLVSQLParser::GetOrderFields()
{
    int o = 0, e = 0;
    const QString list = RemoveComments(GetOrderByClause(o, e)).trimmed();
    const int n = CountFields(list, QStringLiteral(","));
    TOrderFields rows;
    if (n == 0)
        return rows;
    const QString before = CharClassString(IsWordBefore);
    const QString after = CharClassString(IsWordAfter);
    const QString end = CharClassString(IsWordEnd);
    rows.resize(n, QVariantList{QVariant(), QVariant(), QVariant()});
    for (int i = 0; i < n; ++i) {
        QString item = GetField(list, QStringLiteral(","), i + 1).trimmed();
        const qsizetype dot = item.indexOf(u'.');
        if (dot >= 0) {
            QString first = item.left(dot);
            QString second = item.mid(dot + 1).trimmed();
            if (!first.startsWith(u'"'))
                first = first.toUpper();
            if (!second.startsWith(u'"'))
                second = second.toUpper();
            item = first + u'.' + second;
        }
        bool meaningful = false;
        for (QChar c : item)
            if (!IsWordAfter(c))
                meaningful = true;
        if (!meaningful)
            continue;
        bool nullsFirst = false;
        if (const int p = FindWord(QStringLiteral("NULLS"), item, before, after); p > 0) {
            int q = p + 5;
            while (q <= item.size() && end.contains(item[q - 1]))
                ++q;
            if (q <= item.size())
                nullsFirst = item[q - 1].toUpper() == u'F';
            item = item.left(p - 1);
        }
        bool ascending = true;
        int p = FindWord(QStringLiteral("DESC"), item, before, after);
        if (p == 0)
            p = FindWord(QStringLiteral("DESCENDING"), item, before, after);
        if (p > 0) {
            ascending = false;
            item = item.left(p - 1);
        } else {
            p = FindWord(QStringLiteral("ASC"), item, before, after);
            if (p == 0)
                p = FindWord(QStringLiteral("ASCENDING"), item, before, after);
            if (p > 0)
                item = item.left(p - 1);
        }
        if (const int c = FindWord(QStringLiteral("COLLATE"), item, before, after); c > 0)
            item = item.left(c - 1);
        rows[i] = QVariantList{item.trimmed(), ascending, nullsFirst};
    }
    return rows;
}

// --- rewrites ---------------------------------------------------------------------------

QString TTOLVSQLParser::AddCondition(const QString& condition)
{
    if (condition.isEmpty())
        return FText;
    int w = 0, s = 0, e = 0;
    FindWhere(w, s, e);
    if (w > 0)
        return Mid(1, w + 4) + u'(' + CRLF + Mid(w + 5, e) + CRLF + QStringLiteral(") and ") +
               CRLF + QStringLiteral("( ") + condition + QStringLiteral(" )") + CRLF + From(e + 1);
    int f = 0, x = 0;
    GetFromBounds(f, x);
    return Mid(1, x) + CRLF + QStringLiteral("WHERE") + CRLF + condition + CRLF + From(x + 1);
}

QString TTOLVSQLParser::ReplaceClause(int pos, int endPos, const QString& keyword,
                                      const QString& value) const
{
    if (IsBlankText(value))
        return Mid(1, pos - 1) + CRLF + From(endPos + 1);
    QString r = Mid(1, pos - 1);
    if (At(pos - 1) != u'\n')
        r += CRLF;
    r += keyword + value;
    if (At(endPos + 1) != u'\r')
        r += CRLF;
    return r + From(endPos + 1);
}

QString TTOLVSQLParser::ReplaceWhereCondition(const QString& condition)
{
    int w = 0, s = 0, e = 0;
    FindWhere(w, s, e);
    if (w == 0)
        return FText;
    return ReplaceClause(w, e, QStringLiteral("WHERE "), condition);
}

QString TTOLVSQLParser::SetWhereCondition(const QString& condition)
{
    int w = 0, s = 0, e = 0;
    FindWhere(w, s, e);
    if (w == 0)
        return AddCondition(condition);
    return ReplaceClause(w, e, QStringLiteral("WHERE "), condition);
}

QString TTOLVSQLParser::SetOrderBy(const QString& orderList)
{
    int o = 0, e = 0;
    GetOrderByClause(o, e);
    if (o == 0)
        return IsBlankText(orderList)
                   ? FText
                   : FText.trimmed() + CRLF + QStringLiteral("ORDER BY ") + orderList;
    return ReplaceClause(o, e, QStringLiteral("ORDER BY "), orderList);
}

QString TTOLVSQLParser::SetRows(const QString& rows)
{
    int r = 0, e = 0;
    GetRowsClause(r, e);
    if (r == 0)
        return IsBlankText(rows) ? FText : FText.trimmed() + CRLF + QStringLiteral("ROWS ") + rows;
    return ReplaceClause(r, e, QStringLiteral("ROWS "), rows);
}

QString TTOLVSQLParser::SetPlan(const QString& plan)
{
    int k = 0, s = 0, e = 0;
    FindPlan(k, s, e);
    const bool blank = IsBlankText(plan);
    if (s > 0)
        return blank ? Mid(1, k - 1) + From(e + 1) : Mid(1, s - 1) + plan + From(e + 1);
    if (blank)
        return FText;
    // A new plan goes in front of ORDER BY, or in front of ROWS when there is no ORDER BY.
    int o = 0, oe = 0;
    GetOrderByClause(o, oe);
    if (o == 0) {
        int r = 0, re = 0;
        GetRowsClause(r, re);
        o = r;
    }
    if (o == 0)
        return FText + (FText.endsWith(u'\n') ? QString() : CRLF) + QStringLiteral("PLAN ") + plan;
    QString head = Mid(1, o - 1);
    if (!head.endsWith(u'\n'))
        head += CRLF;
    return head + QStringLiteral("PLAN ") + plan + CRLF + From(o);
}

QString TTOLVSQLParser::SetSelectList(const QString& selectList)
{
    if (FKind != skSelect)
        return FText;
    int f = 0, e = 0;
    GetFromBounds(f, e);
    if (f == 0)
        f = FLength + 1;
    return Mid(1, FStart + 5) + CRLF + selectList + CRLF + From(f);
}

// --- free routines ----------------------------------------------------------------------

QString AddConditionToSQL(const QString& sql, const QString& condition)
{
    TTOLVSQLParser parser(sql);
    return parser.AddCondition(condition);
}

QString SetOrderByInSQL(const QString& sql, const QString& orderList)
{
    TTOLVSQLParser parser(sql);
    int o = 0, e = 0;
    const QString list = parser.GetOrderByClause(o, e);
    if (o == 0)
        return orderList.isEmpty() ? sql : sql + QStringLiteral(" ORDER BY ") + orderList;
    const QString head = sql.left(o - 1);
    const QString tail = sql.mid(e);
    if (orderList.isEmpty())
        return head + u' ' + tail;
    // The old list is the text after BY; replace it there, not at its first look-alike
    // (" b" would otherwise match the " by" in front of it).
    const QString clause = sql.mid(o - 1, e - o + 1);
    const qsizetype at = clause.size() - list.size();
    return head + clause.left(at) + u' ' + orderList + u' ' + tail;
}

bool IsWhereAt(const QString& sql, int pos)
{
    TTOLVSQLParser parser(sql);
    return parser.IsWhereAt(pos);
}

bool IsWhereEndAt(const QString& sql, int pos)
{
    TTOLVSQLParser parser(sql);
    return parser.IsWhereEndAt(pos);
}

void GetSQLTables(const QString& sql, QStringList& list, bool includeProcedures, bool keepAliases)
{
    TTOLVSQLParser parser(sql);
    list = parser.GetTableNames(includeProcedures);
    if (!keepAliases)
        StripAliases(list);
}

void GetFromTables(const QString& sql, QStringList& list, bool includeProcedures, bool keepAliases)
{
    TTOLVSQLParser parser(sql);
    list = parser.GetFromTableNames(includeProcedures);
    if (!keepAliases)
        StripAliases(list);
}

int AliasStart(const QString& entry)
{
    QChar quote;
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const QChar c = entry[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (IsBlank(c)) {
            for (qsizetype j = i + 1; j < entry.size(); ++j)
                if (!IsLead(entry[j]))
                    return int(j) + 1;
            return 0;
        }
    }
    return 0;
}

QString TablePart(const QString& entry, int aliasPos)
{
    if (aliasPos == 0)
        aliasPos = AliasStart(entry);
    return aliasPos == 0 ? entry.trimmed() : entry.left(aliasPos - 1).trimmed();
}

QString AliasPart(const QString& entry, int aliasPos)
{
    if (aliasPos == 0)
        aliasPos = AliasStart(entry);
    if (aliasPos == 0)
        return entry.trimmed();
    if (entry.size() >= aliasPos + 3 && entry[aliasPos - 1].toUpper() == u'A' &&
        entry[aliasPos].toUpper() == u'S' && IsLead(entry[aliasPos + 1]))
        aliasPos += 3;
    return entry.mid(aliasPos - 1).trimmed();
}

bool SameObjectName(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return true;
    const bool qa = a.startsWith(u'"');
    const bool qb = b.startsWith(u'"');
    if (qa)
        return qb ? a == b : a.mid(1, a.size() - 2) == b.toUpper();
    if (qb)
        return u'"' + a + u'"' == b || u'"' + a.toUpper() + u'"' == b;
    return a.toUpper() == b.toUpper();
}

void StripAliases(QStringList& list)
{
    for (QString& entry : list)
        entry = TablePart(entry);
}

namespace {

// The double-quoted identifier an entry begins with, unquoted; empty when it has none.
QString LeadingQuotedName(const QString& entry)
{
    if (!entry.startsWith(u'"'))
        return {};
    QString name;
    for (qsizetype i = 1; i < entry.size(); ++i) {
        if (entry[i] == u'"') {
            if (i + 1 < entry.size() && entry[i + 1] == u'"') {
                name += u'"';
                ++i;
                continue;
            }
            return name;
        }
        name += entry[i];
    }
    return {};
}

} // namespace

QString AliasOfTable(const QString& sql, const QString& table)
{
    QStringList list;
    GetFromTables(sql, list, true, true);
    for (const QString& entry : list) {
        const QString quoted = LeadingQuotedName(entry);
        if (SameObjectName(TablePart(entry), table) || (!quoted.isEmpty() && quoted == table))
            return AliasPart(entry);
    }
    return {};
}

QString TableOfAlias(const QString& sql, const QString& alias)
{
    QStringList list;
    GetSQLTables(sql, list, true, true);
    for (const QString& entry : list)
        if (SameObjectName(AliasPart(entry), alias))
            return TablePart(entry);
    for (const QString& entry : list)
        if (SameObjectName(TablePart(entry), alias))
            return TablePart(entry);
    return {};
}

QString ResolveFieldName(const QString& sql, const QString& fieldName)
{
    const qsizetype dot = fieldName.indexOf(u'.');
    if (dot < 0)
        return fieldName;
    QString table = TableOfAlias(sql, fieldName.left(dot));
    if (table.isEmpty())
        return fieldName;
    auto unquote = [](QString s) {
        s = s.trimmed();
        return s.startsWith(u'"') ? s.mid(1, s.size() - 2) : s.toUpper();
    };
    return unquote(table) + u'.' + unquote(fieldName.mid(dot + 1));
}

QString MainTableName(const QString& sql, bool keepAsWritten)
{
    TTOLVSQLParser parser(sql);
    const QString t = parser.GetTargetTable().trimmed();
    if (keepAsWritten || t.isEmpty())
        return t;
    if (t.startsWith(u'"')) {
        const qsizetype q = t.indexOf(u'"', 2);
        return q < 0 ? t.mid(1) : t.mid(1, q - 1);
    }
    for (qsizetype i = 1; i < t.size(); ++i)
        if (IsLead(t[i]))
            return t.left(i).toUpper();
    return t.toUpper();
}

QString QualifiedFieldName(const QString& table, const QString& field)
{
    if (table.isEmpty())
        return FormatIdentifier3(field);
    return FormatIdentifier3(table) + u'.' + FormatIdentifier3(field);
}

QString InvertOrderBy(const QString& orderList)
{
    enum { sName, sQuoted, sAfterName, sCollation, sAfterComma, sAfterNulls } state = sName;
    const QString& t = orderList;
    const qsizetype n = t.size();
    QString out;
    bool needsDesc = true;
    bool endedInNulls = false;
    bool collationName = false;
    qsizetype i = 0;
    auto isBlank = [](QChar c) { return IsBlank(c); };
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    auto skipBlanks = [&] {
        while (i < n && isBlank(t[i]))
            ++i;
    };
    auto skipWord = [&] {
        while (i < n && isWordChar(t[i]))
            ++i;
    };
    auto comma = [&] {
        out += needsDesc ? QStringLiteral(" desc,") : QStringLiteral(",");
        needsDesc = true;
        endedInNulls = false;
        ++i;
    };
    skipBlanks();
    while (i < n) {
        const QChar c = t[i];
        if (state != sQuoted) {
            if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
                while (i < n && t[i] != u'\r' && t[i] != u'\n')
                    ++i;
                continue;
            }
            if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
                const qsizetype e = t.indexOf(QLatin1String("*/"), i + 2);
                i = e < 0 ? n : e + 2;
                continue;
            }
        }
        switch (state) {
        case sName:
            endedInNulls = false;
            if (isBlank(c)) {
                state = sAfterName;
                ++i;
            } else if (c == u'"') {
                out += c;
                state = sQuoted;
                ++i;
            } else if (c == u',') {
                comma();
                skipBlanks();
            } else {
                out += c;
                ++i;
            }
            break;
        case sQuoted:
            out += c;
            ++i;
            if (c == u'"')
                state = sName;
            break;
        case sAfterName: {
            const bool wordStart = i == 0 || !isWordChar(t[i - 1]);
            const QChar u = c.toUpper();
            if (c == u',') {
                comma();
                state = sAfterComma;
            } else if (wordStart && u == u'A') {
                skipWord(); // ASC, ASCENDING
            } else if (wordStart && u == u'D') {
                needsDesc = false;
                skipWord(); // DESC, DESCENDING
            } else if (wordStart && u == u'C') {
                out += t[i - 1];
                out += c;
                ++i;
                collationName = false;
                state = sCollation;
            } else if (wordStart && u == u'N') {
                if (needsDesc)
                    out += QStringLiteral(" desc ");
                skipWord(); // NULLS
                skipBlanks();
                if (i < n && t[i].toUpper() == u'F')
                    out += QStringLiteral(" NULLS LAST");
                else
                    out += QStringLiteral(" NULLS FIRST");
                skipWord(); // FIRST or LAST
                needsDesc = true;
                endedInNulls = true;
                state = sAfterNulls;
            } else {
                ++i;
            }
            break;
        }
        case sCollation:
            // COLLATE, the blanks after it, then the collation name.
            if (c == u',' || (isBlank(c) && collationName)) {
                state = sAfterName;
                break;
            }
            if (!isBlank(c) && i > 0 && isBlank(t[i - 1]))
                collationName = true;
            out += c;
            ++i;
            break;
        case sAfterComma:
            skipBlanks();
            state = sName;
            break;
        case sAfterNulls:
            if (c == u',') {
                out += u',';
                ++i;
                skipBlanks();
                endedInNulls = false;
                needsDesc = true;
                state = sName;
            } else {
                ++i;
            }
            break;
        }
    }
    if (needsDesc && !endedInNulls)
        out += QStringLiteral(" desc");
    return out;
}

void SplitAtPercent(const QString& text, QChar ch, QString& after, QString& before)
{
    const qsizetype p = text.indexOf(u'%');
    const QString head = p >= 0 ? text.left(p) : text;
    before = text.startsWith(ch) ? head : QString(ch) + head;
    if (p >= 0)
        after = text.mid(p + 1);
}

int CountFields(const QString& text, const QString& separators)
{
    int count = 0;
    bool inField = false;
    for (QChar c : text) {
        const bool sep = separators.contains(c);
        if (!sep && !inField)
            ++count;
        inField = !sep;
    }
    return count;
}

QString GetField(const QString& text, const QString& separators, int index)
{
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && separators.contains(text[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !separators.contains(text[i]))
            ++i;
        if (++count == index)
            return text.mid(start, i - start);
    }
    return index == 1 && count == 0 ? text : QString();
}

int FindWord(const QString& word, const QString& text, const QString& before, const QString& after)
{
    // Case-insensitive search on the text itself: upper-casing can change the length
    // ("ß" becomes "SS"), and positions must be those of the text.
    const QString& w = word;
    const QString& t = text;
    if (w.isEmpty())
        return 0;
    for (qsizetype p = t.indexOf(w, 0, Qt::CaseInsensitive); p >= 0;
         p = t.indexOf(w, p + 1, Qt::CaseInsensitive)) {
        const bool okBefore = p == 0 || before.contains(t[p - 1]);
        const qsizetype e = p + w.size();
        const bool okAfter = e >= t.size() || after.contains(t[e]);
        if (okBefore && okAfter)
            return int(p) + 1;
    }
    return 0;
}

// --- identifiers and character sets -----------------------------------------------------

namespace {

const char* const ReservedWords[] = {
    "ADD",
    "ALL",
    "ALTER",
    "AND",
    "ANY",
    "AS",
    "AT",
    "AVG",
    "BEGIN",
    "BETWEEN",
    "BIGINT",
    "BIT_LENGTH",
    "BLOB",
    "BOOLEAN",
    "BOTH",
    "BY",
    "CASE",
    "CAST",
    "CHAR",
    "CHARACTER",
    "CHAR_LENGTH",
    "CHARACTER_LENGTH",
    "CHECK",
    "CLOSE",
    "COLLATE",
    "COLUMN",
    "COMMIT",
    "CONNECT",
    "CONSTRAINT",
    "CORR",
    "COUNT",
    "CREATE",
    "CROSS",
    "CURRENT",
    "CURRENT_CONNECTION",
    "CURRENT_DATE",
    "CURRENT_ROLE",
    "CURRENT_TIME",
    "CURRENT_TIMESTAMP",
    "CURRENT_TRANSACTION",
    "CURRENT_USER",
    "CURSOR",
    "DATE",
    "DAY",
    "DEC",
    "DECIMAL",
    "DECLARE",
    "DEFAULT",
    "DELETE",
    "DELETING",
    "DETERMINISTIC",
    "DISCONNECT",
    "DISTINCT",
    "DOUBLE",
    "DROP",
    "ELSE",
    "END",
    "ESCAPE",
    "EXECUTE",
    "EXISTS",
    "EXTERNAL",
    "EXTRACT",
    "FALSE",
    "FETCH",
    "FILTER",
    "FLOAT",
    "FOR",
    "FOREIGN",
    "FROM",
    "FULL",
    "FUNCTION",
    "GDSCODE",
    "GLOBAL",
    "GRANT",
    "GROUP",
    "HAVING",
    "HOUR",
    "IN",
    "INDEX",
    "INNER",
    "INSENSITIVE",
    "INSERT",
    "INSERTING",
    "INT",
    "INTEGER",
    "INTO",
    "IS",
    "JOIN",
    "LEADING",
    "LEFT",
    "LIKE",
    "LONG",
    "LOWER",
    "MAX",
    "MERGE",
    "MIN",
    "MINUTE",
    "MONTH",
    "NATIONAL",
    "NATURAL",
    "NCHAR",
    "NO",
    "NOT",
    "NULL",
    "NUMERIC",
    "OCTET_LENGTH",
    "OF",
    "OFFSET",
    "ON",
    "ONLY",
    "OPEN",
    "OR",
    "ORDER",
    "OUTER",
    "OVER",
    "PARAMETER",
    "PLAN",
    "POSITION",
    "POST_EVENT",
    "PRECISION",
    "PRIMARY",
    "PROCEDURE",
    "RDB$DB_KEY",
    "RDB$RECORD_VERSION",
    "REAL",
    "RECORD_VERSION",
    "RECREATE",
    "RECURSIVE",
    "REFERENCES",
    "REGR_AVGX",
    "RELEASE",
    "RETURN",
    "RETURNING_VALUES",
    "RETURNS",
    "REVOKE",
    "RIGHT",
    "ROLLBACK",
    "ROW",
    "ROWS",
    "ROW_COUNT",
    "SAVEPOINT",
    "SCROLL",
    "SECOND",
    "SELECT",
    "SENSITIVE",
    "SET",
    "SIMILAR",
    "SMALLINT",
    "SOME",
    "SQLCODE",
    "SQLSTATE",
    "START",
    "SUM",
    "TABLE",
    "THEN",
    "TIME",
    "TIMESTAMP",
    "TO",
    "TRAILING",
    "TRIGGER",
    "TRIM",
    "TRUE",
    "UNION",
    "UNIQUE",
    "UNKNOWN",
    "UPDATE",
    "UPDATING",
    "UPPER",
    "USER",
    "USING",
    "VALUE",
    "VALUES",
    "VARCHAR",
    "VARIABLE",
    "VARYING",
    "VIEW",
    "WHEN",
    "WHERE",
    "WHILE",
    "WITH",
    "YEAR",
};

bool IsReservedWord(const QString& upper)
{
    for (const char* w : ReservedWords)
        if (upper == QLatin1String(w))
            return true;
    return false;
}


} // namespace

QString FormatIdentifier3(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'"'))
        return name;
    bool plain = name[0] >= u'A' && name[0] <= u'Z';
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'))
            plain = false;
    if (plain && !IsReservedWord(name))
        return name;
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CharsetNameOfId(int id)
{
    const QString name = FIBCharsetName(id);
    return id != 0 && name == QLatin1String("NONE") ? QStringLiteral("UNKNOWN") : name;
}

} // namespace harlock
