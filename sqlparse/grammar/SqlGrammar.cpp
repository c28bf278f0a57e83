/*
 * Turns SQL text into a tree of sections with one shared parser, then reads names, columns and
 * errors from that tree or rewrites parts of the text. A function that parses takes the shared
 * lock, converts the text to 8 bits, parses, and reads the sections before the lock is released,
 * because the next parse reuses the same parser. Section positions are 1-based with an exclusive
 * end. They index the original QString directly, since the conversion yields exactly one byte per
 * UTF-16 unit. Comment removal, identifier normalising and the tree searches take no lock
 * themselves.
 */
#include "sqlparse/grammar/SqlGrammar.h"

#include "foundation/util/StringHelpers.h"

#include "sqlparse/grammar/ParserTexts.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>

#include <deque>
#include <functional>

// Stands at file scope because Q_INIT_RESOURCE declares an external function and so cannot be used
// inside a namespace. The call registers the resource even when the linker would otherwise leave
// its initialiser out, as happens with static libraries.
static void initSqlGrammarResource()
{
    Q_INIT_RESOURCE(SqlGrammar);
}

namespace harlock {

namespace {

// Entry i is the UTF-16 unit of byte 0x80 + i, so entry 64, U+0410, belongs to byte 0xC0. The
// order is therefore fixed. 0xFFFD at entry 24 marks byte 0x98, which has no character.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// A character outside the code page becomes its unassigned byte: no letter, no blank.
constexpr char kUnmapped = char(0x98);

// Inverse of the table above, built on first use. The 0xFFFD entry is left out, so looking up a
// unit that has no byte falls back to the default the caller gives.
const QHash<char16_t, char>& cp1251Reverse()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        for (int i = 0; i < 128; ++i)
            if (kCp1251High[i] != 0xFFFD)
                m.insert(kCp1251High[i], char(0x80 + i));
        return m;
    }();
    return map;
}

// Cuts a section's source out of the wide text: StartPos 8 and EndPos 11 give mid(7, 3). A null
// section or an empty range gives an empty string, so callers may pass the result of a failed
// search.
QString sectionText(const QString& text, TParserSection* s)
{
    if (!s || s->StartPos <= 0 || s->EndPos <= s->StartPos)
        return {};
    return text.mid(s->StartPos - 1, s->EndPos - s->StartPos);
}

// A SELECT and the members of its UNION, in order: the members stand side by side
// under the first.
QList<TParserSection*> unionMembers(TParserSection* select)
{
    QList<TParserSection*> members;
    // A null select gives an empty list, which lets callers pass the result of FindSectionDeep
    // without testing it first.
    if (!select)
        return members;
    members.append(select);
    for (int i = 0; i < select->Count(); ++i)
        if (select->GetItem(i)->Name() == "Union")
            if (TParserSection* member = select->GetItem(i)->FindChild("Select"))
                members.append(member);
    return members;
}

// Goes through the grammar's notion of that name instead of walking the tree; a name the grammar
// lacks gives an empty list. The pointers belong to the parser, so the lock has to be held for as
// long as they are used.
QList<TParserSection*> notionSections(TCommonParser& parser, const QByteArray& name)
{
    QList<TParserSection*> list;
    TParserNotion* notion = parser.RootNotion()->LookupNotion(name);
    if (notion)
        for (int i = 0; i < notion->SectionCount(); ++i)
            list.append(notion->GetSection(i));
    return list;
}

QStringList toLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line break ends the last line and does not start another: "a", break, "b", break
    // gives two lines. Only one empty entry is removed, so blank lines at the end of the text
    // survive.
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

// Ends every line with a break, the last one too. AnalyzeViewDefinition relies on this twice: head
// and body can be joined without running together, and the body has one known extra character at
// its end.
QString joinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

// Fills in the position and message of the parse that has just failed, so it must run before the
// parser is used again. With singleChar the message quotes the character at the error position,
// otherwise the text from the error's start up to and including that position: start 5 and
// position 8 quote four characters.
void fillParseError(TCommonParser& parser, const QString& text, TPrecompilerError& error,
                    bool singleChar)
{
    int32_t pos = parser.ErrorPos();
    QString fragment;
    if (singleChar) {
        fragment = text.mid(pos - 1, 1);
    } else {
        int32_t start = parser.ErrorStart() > 0 ? parser.ErrorStart() : 1;
        fragment = text.mid(start - 1, pos - start + 1);
    }
    error.Line = parser.ErrorLine();
    error.Column = parser.ErrorColumn();
    if (!parser.ErrorMessage().isEmpty()) {
        // Broken off at the parser's bounds: the reason, not a fragment.
        error.ErrorText = ParserLocalizedText(QStringLiteral("idsPrecompilerError"),
                                              QStringLiteral("Precompiler Error: %s"))
                              .replace(QLatin1String("%s"), parser.ErrorMessage());
        return;
    }
    error.ErrorText =
        ParserLocalizedText(QStringLiteral("idsPrecompilerError"),
                            QStringLiteral("Precompiler Error: %s"))
            .replace(QLatin1String("%s"), QLatin1Char('\'') + fragment + QLatin1String("'."));
}

} // namespace

// Reads the resource once and keeps the result for the life of the process. A failed open is kept
// as well, as an empty grammar, and is not tried again.
QByteArray SqlPatternGrammar()
{
    static const QByteArray grammar = [] {
        initSqlGrammarResource();
        QFile file(QStringLiteral(":/sqlparse/SQLPATTERN"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }();
    return grammar;
}

// The mutex is not recursive. A function that holds it must not call another one here that locks
// it, or the thread waits for itself.
QMutex& SharedSqlParserLock()
{
    static QMutex mutex;
    return mutex;
}

// Loads the grammar on the first call and reuses it afterwards. The parser is never deleted, so it
// does not depend on the order in which static objects are destroyed at exit.
TCommonParser& SharedSqlParser()
{
    static TCommonParser* parser = [] {
        auto* p = new TCommonParser;
        p->LoadGrammar(SqlPatternGrammar());
        return p;
    }();
    return *parser;
}

QByteArray SqlTo8Bit(const QString& text)
{
    // The output has as many bytes as the input has units, and the loop writes each of them. A
    // character outside the basic plane is two units and becomes two unmapped bytes, which keeps
    // later positions aligned.
    QByteArray out(text.size(), Qt::Uninitialized);
    const auto& reverse = cp1251Reverse();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c < 0x80)
            out[i] = char(c);
        else
            out[i] = reverse.value(c, kUnmapped);
    }
    return out;
}

QString SqlFrom8Bit(const QByteArray& text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The unsigned cast matters where char is signed: byte 0xC0 would otherwise be negative,
        // pass the test below 0x80 and never reach the table. Byte 0x98 comes back as U+FFFD, so
        // characters outside the code page are not restored.
        uint8_t b = uint8_t(text[i]);
        out[i] = b < 0x80 ? QChar(b) : QChar(kCp1251High[b - 0x80]);
    }
    return out;
}

// Depth-first search that tests the section itself before its children and returns the first match
// in tree order. For nested selects that is the outer one, since a parent is tested before
// anything inside it.
TParserSection* FindSectionDeep(TParserSection* section, const QByteArray& name)
{
    if (!section)
        return nullptr;
    if (section->Name() == name)
        return section;
    for (int i = 0; i < section->Count(); ++i)
        if (TParserSection* found = FindSectionDeep(section->GetItem(i), name))
            return found;
    return nullptr;
}

TParserSection* FindChildSection(TParserSection* section, const QByteArray& name)
{
    return section ? section->FindChild(name) : nullptr;
}

// Gives names a form that can be compared: "Ab" in quotes keeps its case and becomes Ab, while a
// bare Ab becomes AB. The length test keeps a lone quote character from counting as both the
// opening and the closing quote.
QString NormalizeIdentifier(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

QString RemoveSqlComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0, n = text.size();
    while (i < n) {
        QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    // A doubled quote stands for one quote inside the literal and does not end it,
                    // so 'it''s -- x' is copied whole and its dashes are not taken for a comment.
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For a literal that is never closed j equals n here; mid() then copies what is left
            // and the outer loop ends.
            out += text.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            // Stops in front of the line break, which the next round copies, so the words on both
            // sides stay apart and the line count is kept.
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += QLatin1Char(' ');
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString TrimCrLfPairs(const QString& text)
{
    QString t = text;
    while (t.startsWith(QLatin1String("\r\n")))
        t.remove(0, 2);
    while (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    return t;
}

// Slot i of the new list receives item fieldPositions[i]: with {2, 0, 1} the items a, b, c come
// out as c, a, b. The positions should form a permutation of the item indexes, since an item whose
// index is not listed is left out. Text that is blank or does not parse is returned as it came.
QString ReorderSelectItems(const QString& query, const QList<int>& fieldPositions)
{
    if (fieldPositions.isEmpty() || query.trimmed().isEmpty())
        return query;
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(query)))
        return query;

    const QList<TParserSection*> selects =
        unionMembers(FindSectionDeep(parser.RootSection(), "Select"));

    // The section positions refer to the unchanged query, while result changes length with each
    // list replaced. shift carries the sum of those differences; a new list two characters shorter
    // than the old one lowers it by 2 for the members that follow.
    QString result = query;
    int32_t shift = 0;
    for (TParserSection* sel : selects) {
        TParserSection* fields = sel->FindChild("Fields");
        if (!fields)
            break;
        QList<TParserSection*> items;
        QStringList leads;
        for (int i = 0; i < fields->Count(); ++i) {
            TParserSection* child = fields->GetItem(i);
            if (child->Name() != "Item")
                continue;
            // The first item has no lead because the replacement starts exactly at its first
            // character. For later items the lead is the text since the preceding child; it stays
            // with the slot and does not move with the item, so the layout of the list is kept.
            if (items.isEmpty() || i == 0) {
                leads.append(QString());
            } else {
                TParserSection* before = fields->GetItem(i - 1);
                leads.append(query.mid(before->EndPos - 1, child->StartPos - before->EndPos));
            }
            items.append(child);
        }
        // A member with another number of items than positions ends the loop.
        // ReorderViewSelectList compares the counts of all members beforehand, so its calls do not
        // stop halfway through a UNION.
        if (items.size() > fieldPositions.size())
            break;
        if (items.size() < fieldPositions.size())
            break;
        QStringList slotTexts;
        for (int i = 0; i < fieldPositions.size(); ++i)
            slotTexts.append(QString());
        for (int a = 0; a < items.size(); ++a) {
            int slot = fieldPositions.indexOf(a);
            if (slot >= 0)
                slotTexts[slot] = sectionText(query, items[a]);
        }
        QString list;
        for (int i = 0; i < slotTexts.size(); ++i) {
            if (i > 0)
                list += QLatin1Char(',');
            list += leads.value(i) + slotTexts[i];
        }
        int32_t from = items.first()->StartPos;
        int32_t to = items.last()->EndPos;
        result.replace(from - 1 + shift, to - from, list);
        shift += int32_t(list.size()) - (to - from);
    }
    return result;
}

// Checks everything that could make a reordering change the meaning of the view, and leaves the
// rewriting to ReorderSelectItems. Each refusal returns the select unchanged, so a caller cannot
// tell a refusal from an order that was already right.
QString ReorderViewSelectList(const QString& select, const QList<int>& positions)
{
    QList<bool> seen(positions.size(), false);
    bool identity = true;
    for (int i = 0; i < positions.size(); ++i) {
        const int p = positions[i];
        // Every value in range and none seen twice, over n entries, means a permutation: {1, 2, 0}
        // passes, while {1, 1, 0} stops at its second entry. An empty list counts as identity and
        // returns before any parsing.
        if (p < 0 || p >= positions.size() || seen[p])
            return select;
        seen[p] = true;
        identity = identity && p == i;
    }
    if (identity)
        return select;
    {
        // The enclosing block ends the lock before ReorderSelectItems is called, which takes the
        // same mutex and parses the text again. No section pointer may be carried out of the
        // block.
        QMutexLocker lock(&SharedSqlParserLock());
        TCommonParser& parser = SharedSqlParser();
        if (!parser.Parse(SqlTo8Bit(select)))
            return select;
        // A common table expression's select comes first; the main list is not the first.
        if (!notionSections(parser, "With").isEmpty())
            return select;
        // ORDER BY 2 or GROUP BY 1 name select-list places, which moving the items would
        // change.
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        for (TParserSection* item : notionSections(parser, "OrderItem")) {
            TParserSection* val = item->FindChild("Val");
            const QString text = SqlFrom8Bit(val ? val->Text() : item->Text()).trimmed();
            if (number.match(text).hasMatch())
                return select;
        }
        // Matches a bare number as any entry of the list: GROUP BY A, 2 matches, GROUP BY A2 does
        // not, because the digits must follow the keyword's blank or a comma. simplified() first
        // folds line breaks and runs of blanks.
        static const QRegularExpression groupNumber(
            QStringLiteral("(?i)^GROUP\\s+BY\\s+(.*,\\s*)?\\d+\\s*(,|$)"));
        QList<TParserSection*> groups;
        // Gathers GroupBy sections at every depth, so a numbered grouping in a subquery also
        // prevents the rewrite. It is a std::function because the lambda calls itself.
        std::function<void(TParserSection*)> collect = [&](TParserSection* section) {
            for (int i = 0; i < section->Count(); ++i) {
                TParserSection* child = section->GetItem(i);
                if (child->Name() == "GroupBy")
                    groups.append(child);
                collect(child);
            }
        };
        collect(parser.RootSection());
        for (TParserSection* group : groups)
            if (groupNumber.match(SqlFrom8Bit(group->Text()).simplified()).hasMatch())
                return select;
        // Only a chain whose every Select has one item per column is rewritten, so that
        // the branches of a UNION never end up in different orders.
        const QList<TParserSection*> members =
            unionMembers(FindSectionDeep(parser.RootSection(), "Select"));
        if (members.isEmpty())
            return select;
        for (TParserSection* sel : members) {
            TParserSection* fields = sel->FindChild("Fields");
            int items = 0;
            for (int i = 0; fields && i < fields->Count(); ++i)
                items += fields->GetItem(i)->Name() == "Item" ? 1 : 0;
            // A member without Fields counts 0 items and is refused too, since positions cannot be
            // empty at this point.
            if (items != positions.size())
                return select;
        }
    }
    return ReorderSelectItems(select, positions);
}

// head and body are both input and output: they are joined, parsed as one definition, and split
// again where the body begins. object is only tested for null. After a parse error only error has
// changed; a later false return can leave tables already replaced.
bool AnalyzeViewDefinition(const QObject* object, QString& viewName, QStringList& head,
                           TPrecompilerError& error, bool& hasStar, QStringList& columns,
                           QStringList& tables, QStringList& body)
{
    if (!object)
        return false;
    QString text = joinLines(head) + joinLines(body);
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(text))) {
        fillParseError(parser, text, error, false);
        return false;
    }
    tables.clear();
    for (TParserSection* s : notionSections(parser, "TableRefName"))
        tables.append(sectionText(text, s));
    // Names defined by a WITH clause look like tables where they are read, so they are taken out
    // of the list again. Each level holds one WithItem and, when more follow, a nested WithList,
    // which the loop descends until none is left.
    for (TParserSection* with : notionSections(parser, "With")) {
        TParserSection* list = with->FindChild("WithClause");
        while (list) {
            if (TParserSection* item = list->FindChild("WithItem"))
                if (TParserSection* alias = item->FindChild("TableAlias"))
                    tables.removeAll(sectionText(text, alias));
            list = list->FindChild("WithList");
        }
    }
    TParserSection* root = parser.RootSection();
    TParserSection* view = root->FindSection("View", 2);
    if (!view)
        return false;
    viewName = DequoteString(sectionText(text, root->FindSection("Name", 0)).trimmed(), QLatin1Char('"'));
    columns.clear();
    if (TParserSection* colList = root->FindSection("ColList", 2))
        for (int i = 0; i < colList->Count(); ++i)
            if (colList->GetItem(i)->Name() == "Name")
                columns.append(
                    DequoteString(sectionText(text, colList->GetItem(i)).trimmed(), QLatin1Char('"')));
    // WITH is tried before Select so that the body starts at the clause and keeps the definitions
    // its select needs.
    TParserSection* bodySec = root->FindSection("With", 2);
    if (!bodySec)
        bodySec = root->FindSection("Select", 2);
    if (!bodySec)
        return false;
    // The length stops one character short of the end, which drops the break joinLines added: with
    // 30 characters and a body at 21, characters 21 to 29 are taken. The head runs from the View
    // section up to the body.
    body = toLines(text.mid(bodySec->StartPos - 1, text.size() - bodySec->StartPos));
    head = toLines(text.mid(view->StartPos - 1, bodySec->StartPos - view->StartPos));
    hasStar = false;
    if (TParserSection* select = FindSectionDeep(bodySec, "Select"))
        if (TParserSection* fields = select->FindChild("Fields"))
            hasStar = fields->FindChild("AllColumns") != nullptr;
    return true;
}

// Lists tables by where they are read: the loop climbs to the nearest Select, and the table counts
// only if that Select is not directly below the root. Later members of a UNION qualify, as their
// Select stands under a Union section. When parsing fails, list keeps its old content.
bool GetSelectTableNames(const QString& text, QStringList& list)
{
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(text)))
        return false;
    list.clear();
    TParserSection* root = parser.RootSection();
    for (TParserSection* s : notionSections(parser, "TableRefName")) {
        TParserSection* sel = s->Parent();
        while (sel && sel->Name() != "Select")
            sel = sel->Parent();
        if (sel && sel->Parent() && sel->Parent() != root)
            list.append(sectionText(text, s));
    }
    return true;
}

// The Select may stand at any depth, so a statement that merely contains one is accepted as well.
// Text that is empty once its comments are gone gives false without a parse.
bool IsSelectText(const QString& text)
{
    QString t = RemoveSqlComments(text).trimmed();
    if (t.isEmpty())
        return false;
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(t)))
        return false;
    return FindSectionDeep(parser.RootSection(), "Select") != nullptr;
}

// Parses the text with its comments left in, so that the reported line and column fit what the
// caller holds.
void CheckSelectSyntax(const QString& text, TPrecompilerError& error)
{
    error = TPrecompilerError{QString(), -1, -1};
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(text))) {
        fillParseError(parser, text, error, true);
        return;
    }
    if (FindSectionDeep(parser.RootSection(), "Select"))
        return;
    // Another statement: the error stands at its first character.
    const qsizetype at = std::max<qsizetype>(0, text.indexOf(QRegularExpression(QStringLiteral("\\S"))));
    error.Line = int(text.left(at).count(QLatin1Char('\n'))) + 1;
    error.Column = int(at - text.lastIndexOf(QLatin1Char('\n'), at - 1));
    error.ErrorText = ParserLocalizedText(QStringLiteral("idsPrecompilerError"),
                                          QStringLiteral("Precompiler Error: %s"))
                          .replace(QLatin1String("%s"),
                                   QLatin1Char('\'') + text.mid(at, 1) + QLatin1String("'."));
}

// parseFailed is only ever set to true here, so the caller has to initialise it to false.
bool HasWithClause(const QString& text, bool& parseFailed)
{
    QString t = RemoveSqlComments(text).trimmed();
    if (t.isEmpty())
        return false;
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(t))) {
        parseFailed = true;
        return false;
    }
    return !notionSections(parser, "With").isEmpty();
}

// Gives columns only for a select that reads one plain table. A subselect in the select list, a
// second table reference, a join or a parenthesis in the reference each end the work with list and
// table empty. table is filled only when at least one column was found, so an empty table means no
// usable result.
void GetSingleTableColumns(const QString& text, QStringList& list, bool& parseFailed,
                           QString& table)
{
    list.clear();
    table.clear();
    parseFailed = false;
    QString t = RemoveSqlComments(text).trimmed();
    if (t.isEmpty())
        return;
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(t))) {
        parseFailed = true;
        return;
    }
    TParserSection* select = FindSectionDeep(parser.RootSection(), "Select");
    if (!select)
        return;
    TParserSection* fields = select->FindChild("Fields");
    TParserSection* from = select->FindChild("From");
    if (!fields || !from)
        return;
    for (int i = 0; i < fields->Count(); ++i)
        if (FindSectionDeep(fields->GetItem(i), "Select"))
            return;
    TParserSection* tableRef = nullptr;
    for (int i = 0; i < from->Count(); ++i) {
        if (from->GetItem(i)->Name() != "TableRef")
            continue;
        if (tableRef)
            return;
        tableRef = from->GetItem(i);
    }
    if (!tableRef || tableRef->Count() > 2 || tableRef->FindChild("Join"))
        return;
    QString tableText = TrimCrLfPairs(sectionText(t, tableRef).trimmed());
    if (tableText.contains(QLatin1Char('(')) || tableText.contains(QLatin1Char(')')))
        return;
    // Splits at the first dot: t.id gives ID, t."Id" gives Id, and a name without a dot is taken
    // from group 1. A star comes through as the entry *, alone or after a table name.
    static const QRegularExpression re(QStringLiteral("([^\\.]+)(?:\\.(.+))?"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < fields->Count(); ++i) {
        TParserSection* child = fields->GetItem(i);
        if (child->Name() != "Item" && child->Name() != "AllColumns")
            continue;
        QString itemText = TrimCrLfPairs(sectionText(t, child).trimmed());
        QRegularExpressionMatch m = re.match(itemText);
        if (!m.hasMatch())
            continue;
        QString last = m.capturedLength(2) > 0 ? m.captured(2) : m.captured(1);
        QString name = NormalizeIdentifier(last);
        if (!name.isEmpty())
            list.append(name);
    }
    if (!list.isEmpty())
        table = tableText;
}

// error is written only when parsing fails and columnList only when it succeeds; a definition
// without a column list gives an empty string.
void GetViewColumnList(const QString& text, TPrecompilerError& error, QString& columnList)
{
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(text))) {
        fillParseError(parser, text, error, true);
        return;
    }
    columnList = sectionText(text, parser.RootSection()->FindSection("ColList", 2));
}

} // namespace harlock
