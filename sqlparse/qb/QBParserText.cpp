// The statement text of the query model: the select list, the FROM clause with its
// join chains, table references and procedure argument lists, and the statement.

#include "sqlparse/grammar/ParserTexts.h"
#include "sqlparse/qb/QBClasses.h"
#include "sqlparse/qb/QBParser.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <functional>

namespace harlock {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Only spaces, CR and LF are cut, and only at the end. Leading blanks stay, so a suffix keeps the
// space that parts it from the table name before it.
QString cutTrailing(QString text)
{
    while (!text.isEmpty()
           && (text.back() == u' ' || text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    return text;
}

// The listed types and those from 36 up are the ones whose values GetArgumentList writes as they
// stand, without quotes. Types 9, 10 and 11 are not among them and take the date and time path
// there.
bool isTextValueType(uint8_t dataType)
{
    switch (dataType) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 14:
    case 19:
    case 20:
    case 21:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 32:
    case 33:
    case 34:
        return true;
    default:
        return dataType >= 36;
    }
}

// Places the tables of one join group: a depth-first search over the tables, each
// candidate with the joins that connect it to the tables placed before it. The
// remaining joins keep an order (a join taken back goes to its end); each join's
// place in that order is its sequence number, and each table knows its joins, so a
// candidate is checked without walking all remaining joins.
class TJoinOrder {
public:
    // FIndex has to be filled before the joins are read, because IndexOf looks each end up in it.
    // The group index of a table also addresses FPlaced and FTableJoins, so all three must keep
    // the order of the group.
    TJoinOrder(const QList<TQBTableDef*>& group, const QList<TQBJoinDef*>& joins) : FGroup(group)
    {
        for (qsizetype t = 0; t < group.size(); ++t)
            FIndex.insert(group[t], int(t));
        FPlaced.fill(false, group.size());
        FTableJoins.resize(group.size());
        for (TQBJoinDef* join : joins) {
            const int number = int(FJoins.size());
            FJoins << Join{join, IndexOf(join->LeftTable), IndexOf(join->RightTable), FNextSequence++,
                           true};
            if (FJoins.last().left >= 0)
                FTableJoins[FJoins.last().left] << number;
            // A join with both ends on one table is listed once for it; otherwise ConnectingJoins
            // would look at the same number twice.
            if (FJoins.last().right >= 0 && FJoins.last().right != FJoins.last().left)
                FTableJoins[FJoins.last().right] << number;
        }
    }

    // Tries each table as the start of the chain until PlaceRest can attach all others. On true,
    // FOrder and FConnecting hold the answer; on false their contents have no meaning. An empty
    // group gives false.
    bool Search()
    {
        for (qsizetype first = 0; first < FGroup.size(); ++first) {
            FOrder = {FGroup[first]};
            // The start table gets an empty list of joins, which keeps FConnecting at the same
            // length and the same positions as FOrder.
            FConnecting = {{}};
            FPlaced[first] = true;
            if (PlaceRest())
                return true;
            // Only the mark has to be reset here: FOrder and FConnecting are assigned anew at the
            // top of the next round.
            FPlaced[first] = false;
        }
        return false;
    }

    // Read after a successful Search. FConnecting at position p holds the joins whose conditions
    // belong to the table at position p of FOrder.
    QList<TQBTableDef*> FOrder;
    QList<QList<TQBJoinDef*>> FConnecting;

private:
    struct Join {
        TQBJoinDef* join;
        int left;  // index in the group, -1 outside it
        int right;
        // Smaller numbers come first. Numbers are handed out from FNextSequence and not reused, so
        // no two joins compare equal.
        qint64 sequence;
        // False while the join is assigned to a placed table, true again once that table is taken
        // back.
        bool remaining;
    };

    // A null table and a table outside the group both give -1. Callers that must tell the two
    // apart have to test the pointer in the join as well.
    int IndexOf(const TQBTableDef* table) const { return table ? FIndex.value(table, -1) : -1; }

    // The remaining joins between the candidate and placed tables (or no table), in
    // the order of the remaining joins.
    QList<int> ConnectingJoins(int candidate) const
    {
        QList<int> found;
        for (const int number : FTableJoins[candidate]) {
            const Join& j = FJoins[number];
            if (!j.remaining)
                continue;
            // The other end must be absent or already placed. An end that names a table outside
            // the group has index -1 with a non-null pointer, so such a join does not connect the
            // candidate.
            const bool left = j.left == candidate
                              && (!j.join->RightTable || (j.right >= 0 && FPlaced[j.right]));
            const bool right = j.right == candidate
                               && (!j.join->LeftTable || (j.left >= 0 && FPlaced[j.left]));
            if (left || right)
                found << number;
        }
        // The order matters to the callers: the first join decides in Compatible, and in
        // WriteJoinChain it supplies the join words for the whole table.
        std::sort(found.begin(), found.end(),
                  [this](int a, int b) { return FJoins[a].sequence < FJoins[b].sequence; });
        return found;
    }

    // With two or more connecting joins the first decides which others may join it.
    bool Compatible(const QList<int>& joins, const TQBTableDef* candidate) const
    {
        // The list must not be empty. PlaceRest calls this only with two or more joins, since they
        // share one join word and one ON clause.
        const TQBJoinDef* first = FJoins[joins.first()].join;
        for (qsizetype i = 1; i < joins.size(); ++i) {
            const TQBJoinDef* other = FJoins[joins[i]].join;
            switch (first->JoinKind) {
            case jkInner:
                if (other->JoinKind != jkInner)
                    return false;
                break;
            case jkLeftOuter:
            case jkRightOuter:
                // Each further join must keep the rows of the placed tables and have the candidate
                // on its optional side: a left outer join with the candidate at the right, or a
                // right outer join with it at the left.
                if (!((other->JoinKind == jkLeftOuter && other->RightTable == candidate) ||
                      (other->JoinKind == jkRightOuter && other->LeftTable == candidate)))
                    return false;
                break;
            default:
                if (other->JoinKind != jkFullOuter)
                    return false;
            }
        }
        return true;
    }

    // Adds one table per level of recursion and returns true once all are placed. On false, the
    // order, the connecting joins and the marks are as they were on entry, but the sequence
    // numbers of joins tried in between have changed.
    bool PlaceRest()
    {
        if (FOrder.size() == FGroup.size())
            return true;
        for (qsizetype candidate = 0; candidate < FGroup.size(); ++candidate) {
            if (FPlaced[candidate])
                continue;
            const QList<int> joins = ConnectingJoins(int(candidate));
            // A table read after CROSS JOIN follows the placed ones without a join.
            if (joins.isEmpty() && !FGroup[candidate]->CrossJoined)
                continue;
            if (joins.size() >= 2) {
                // This ends the whole level, not just this candidate: the caller takes back the
                // table it placed last and tries another. Nothing of this level is placed at this
                // point, so there is nothing to undo.
                if (FJoins[joins.first()].join->Verbatim)
                    return false;
                if (!Compatible(joins, FGroup[candidate]))
                    continue;
            }
            QList<TQBJoinDef*> placedJoins;
            // Both lists are needed: the numbers to release the joins when backtracking, the
            // pointers as the result for WriteJoinChain.
            for (const int number : joins) {
                FJoins[number].remaining = false;
                placedJoins << FJoins[number].join;
            }
            FPlaced[candidate] = true;
            FOrder << FGroup[candidate];
            FConnecting << placedJoins;
            if (PlaceRest())
                return true;
            FOrder.removeLast();
            FConnecting.removeLast();
            FPlaced[candidate] = false;
            // Taken back to the end of the remaining joins.
            for (const int number : joins) {
                FJoins[number].remaining = true;
                // With joins numbered 0, 1 and 2, taking back join 0 gives it number 3, so the
                // order becomes 1, 2, 0. A later attempt may then find a different first join, and
                // with it another join word and another outcome in Compatible.
                FJoins[number].sequence = FNextSequence++;
            }
        }
        return false;
    }

    QList<TQBTableDef*> FGroup;
    QHash<const TQBTableDef*, int> FIndex;
    QList<bool> FPlaced;
    QList<QList<int>> FTableJoins;
    QList<Join> FJoins;
    qint64 FNextSequence = 0;
};

// The tables of one join chain in the order they were met, with a set for look-ups.
class TTableGroup {
public:
    explicit TTableGroup(TQBTableDef* table) : FTables{table}, FMembers{table} {}
    // Both, also when they are one table.
    TTableGroup(TQBTableDef* left, TQBTableDef* right) : FTables{left, right}, FMembers{left, right} {}
    bool contains(const TQBTableDef* table) const { return FMembers.contains(table); }
    bool isEmpty() const { return FTables.isEmpty(); }
    void append(TQBTableDef* table)
    {
        // Adding a table twice has no effect, so the list keeps the order of first meeting. Both
        // containers must change together.
        if (!FMembers.contains(table)) {
            FMembers.insert(table);
            FTables << table;
        }
    }
    // Used on a group merged into another. The empty group stays in the outer list so that
    // positions there do not shift, and it is skipped when the chains are written.
    void clear()
    {
        FTables.clear();
        FMembers.clear();
    }
    const QList<TQBTableDef*>& tables() const { return FTables; }

private:
    QList<TQBTableDef*> FTables;
    QSet<const TQBTableDef*> FMembers;
};

} // namespace

// ---------------------------------------------------------------------------
// Table references

QString TQBTableDef::GetArgumentList()
{
    // The parser may be null. Then text is quoted with plain single quotes, booleans use the
    // variant's own text, and an empty list still gives a pair of brackets.
    TQBSelectParser* parser = LiveParser();
    QStringList arguments;
    for (int i = 0; i < Fields->Count(); ++i) {
        const TQBFieldDef* field = Fields->Items(i);
        if (!field->IsInputParameter())
            continue;
        const QVariant& value = field->Value;
        // An invalid variant means that no value was set, and the parameter is written by name,
        // such as :id. This test must precede the null test, because an invalid QVariant also
        // reports itself as null and would come out as NULL.
        if (!value.isValid()) {
            arguments << u':' + (field->ArgumentName.isEmpty() ? field->GetName() : field->ArgumentName);
            continue;
        }
        if (value.isNull()) {
            arguments << QStringLiteral("NULL");
            continue;
        }
        auto quoted = [&](const QString& text) {
            return parser && parser->Scanner ? parser->Scanner->QuotedString(text)
                                             : QuoteText(text, u'\'', u'\'');
        };
        const uint8_t type = field->DataType;
        const bool temporal = type == 9 || type == 10 || type == 11 || type == 36;
        // A non-empty result is taken as finished SQL text and gets no quotes. An empty one means
        // there is no dialect form, and the branches below decide.
        const QString dialectText =
            temporal && parser ? parser->FormatDateTimeValue(type, value) : QString();
        if (!dialectText.isEmpty()) {
            arguments << dialectText;
        } else if (isTextValueType(type)) {
            arguments << value.toString();
        } else if (type == 5) {
            arguments << (parser && parser->Scanner ? parser->Scanner->GetBooleanText(value.toBool())
                                                    : value.toString());
        } else if (temporal) {
            // The default locale of the application sets the format, so the same value can give
            // different text under different settings. A value whose stored type does not fit the
            // parameter type, such as a time for type 9, uses the variant's own conversion.
            const QLocale locale;
            const int typeId = value.metaType().id();
            QString text;
            if (type == 9 && (typeId == QMetaType::QDate || typeId == QMetaType::QDateTime))
                text = locale.toString(value.toDate(), QLocale::ShortFormat);
            else if (type == 10 && (typeId == QMetaType::QTime || typeId == QMetaType::QDateTime))
                text = locale.toString(value.toTime(), QLocale::LongFormat);
            else if (type == 11 && typeId == QMetaType::QDateTime)
                text = locale.toString(value.toDateTime(), QLocale::ShortFormat);
            else
                text = value.toString();
            arguments << quoted(text);
        } else {
            arguments << quoted(value.toString());
        }
    }
    // Without arguments the result is () unless the parser is set to leave the brackets out.
    if (arguments.isEmpty() && parser && !parser->GetEmptyProcedureBrackets())
        return QString();
    return u'(' + arguments.join(QStringLiteral(", ")) + u')';
}

QString TQBTableDef::GetText()
{
    TQBSelectParser* parser = LiveParser();
    QString text = QuoteIdent(Name);
    // The arguments must follow the name directly, before the alias is added.
    if (TableKind == 1)
        text += GetArgumentList();
    // The comparison is case-sensitive: an alias that differs from the name only in case is still
    // written.
    if (!Alias.isEmpty() && Alias != Name) {
        if (parser) {
            const bool quote = parser->Scanner && parser->Scanner->GetQuoteIdentifiers();
            // No space is added on either side of the separator, so it has to bring its own.
            text += parser->FormatKeyword(parser->GetAliasSeparator())
                    + (quote ? QuoteIdent(Alias) : Alias);
        } else {
            text += u' ' + Alias;
        }
    }
    return text + cutTrailing(Suffix.join(kCrLf));
}

// ---------------------------------------------------------------------------
// Join conditions

QString TQBJoinDef::GetText()
{
    struct Side {
        const TQBTableDef* table;
        QString alias;
        QString field;
        bool expression;
        QString tail;
    };
    // The sides are copies, so swapping them for a reversed join changes the written order and
    // leaves the join itself alone. With a.id on the left, b.aid on the right and the operator =,
    // the text is (a.id = b.aid), or (b.aid = a.id) when reversed, apart from identifier quoting.
    Side a{LeftTable, LeftAlias, LeftField, LeftIsExpression, LeftTail};
    Side b{RightTable, RightAlias, RightField, RightIsExpression, RightTail};
    if (Reversed)
        std::swap(a, b);
    auto write = [this](const Side& side) {
        // An expression is written whole, without a table reference or quoting.
        if (side.expression)
            return side.field;
        QString reference;
        // A resolved table takes precedence over the alias text stored in the join, so a changed
        // table alias shows up in the condition.
        if (side.table)
            reference = QuoteIdent(side.table->Alias.isEmpty() ? side.table->Name : side.table->Alias);
        else if (!side.alias.trimmed().isEmpty())
            reference = QuoteIdent(side.alias);
        if (!reference.isEmpty())
            return reference + u'.' + QuoteIdent(side.field);
        // Without a table reference, a verbatim join keeps the field text untouched.
        return Verbatim ? side.field : QuoteIdent(side.field);
    };
    auto withTail = [](const QString& text, const QString& tail) {
        return tail.isEmpty() ? text : text + u' ' + tail;
    };
    return u'(' + withTail(write(a), a.tail) + u' ' + Operator + u' ' + withTail(write(b), b.tail)
           + u')';
}

// ---------------------------------------------------------------------------
// Select list and FROM clause

QString TQBTableDefs::GetText()
{
    // Builds the column list, then the table chains, and joins them in the order the statement
    // kind needs. It also changes the model: joins whose aliases match no table are deleted on the
    // way.
    TQBSelectParser* parser = LiveParser();
    const uint8_t kind = parser ? parser->StatementKind : uint8_t(qskSelect);
    auto keyword = [parser](const QString& s) { return parser ? parser->FormatKeyword(s) : s; };

    QStringList columns;
    for (TQBFieldDef* field : FieldsByNumber()) {
        // Input parameters are written by GetArgumentList inside the brackets of their table, so
        // they must not appear as columns too.
        if (!field || field->IsInputParameter())
            continue;
        const QString text = field->GetText();
        if (!text.isEmpty())
            columns << QStringLiteral("  ") + text;
    }
    const QString list = columns.join(u',' + kCrLf);

    QString from;
    if (parser) {
        TQBJoinDefs* joins = parser->Joins;
        QList<TTableGroup> groups;
        const TQBTableAliasIndex aliases(this);
        for (int i = 0; i < joins->Count();) {
            const TQBJoinDef* join = joins->Items(i);
            TQBTableDef* left = aliases.Find(join->LeftAlias);
            TQBTableDef* right = aliases.Find(join->RightAlias);
            if (!left || !right) {
                // The index is not advanced after a deletion, because the next join has moved to
                // this position.
                joins->Delete(i);
                continue;
            }
            bool held = false;
            // The loop does not stop at the first match, since a join may link two groups. With
            // groups A, B and C, D, a join of B and C makes them A, B, C and C, D, B; the shared
            // tables let the merge below find them.
            for (TTableGroup& group : groups) {
                if (group.contains(left)) {
                    held = true;
                    if (!right->Name.isEmpty())
                        group.append(right);
                }
                if (group.contains(right)) {
                    held = true;
                    if (!left->Name.isEmpty())
                        group.append(left);
                }
            }
            if (!held)
                groups << TTableGroup(left, right);
            ++i;
        }
        // Going from the last group down lets merges add up: a group that took in tables is itself
        // compared with the earlier ones later. In the end no table is in two groups, so none is
        // written twice in FROM.
        for (qsizetype g = groups.size() - 1; g >= 1; --g) {
            for (qsizetype h = 0; h < g; ++h) {
                const QList<TQBTableDef*>& members = groups[g].tables();
                const bool shares = std::any_of(members.cbegin(), members.cend(),
                                                [&](TQBTableDef* t) { return groups[h].contains(t); });
                if (!shares)
                    continue;
                for (TQBTableDef* table : members)
                    groups[h].append(table);
                groups[g].clear();
                break;
            }
        }
        // Tables that no join mentions form groups of their own and become separate items after
        // the joined chains.
        for (int t = 0; t < Count(); ++t) {
            TQBTableDef* table = Items(t);
            if (table->IsBlank())
                continue;
            const bool grouped = std::any_of(groups.cbegin(), groups.cend(), [&](const TTableGroup& group) {
                return group.contains(table);
            });
            if (!grouped)
                groups << TTableGroup(table);
        }
        bool first = true;
        for (const TTableGroup& group : groups) {
            if (group.isEmpty())
                continue;
            // The chain starts with two spaces, hence the trimming before the alias test. A later
            // chain that is just the alias of a subquery is left out; the first chain is written
            // untested.
            const QString chain = WriteJoinChain(group.tables());
            if (first) {
                from = chain;
                first = false;
            } else if (!parser->IsSubQueryAlias(chain.trimmed())) {
                from += u',' + kCrLf + chain;
            }
        }
    } else {
        // Joins are reached through the parser, so without one the tables are simply listed with
        // commas.
        QStringList references;
        for (int t = 0; t < Count(); ++t)
            if (!Items(t)->IsBlank())
                references << QStringLiteral("  ") + Items(t)->GetText();
        from = references.join(u',' + kCrLf);
    }

    QString head;
    if (!list.isEmpty()) {
        head = kind == qskInsert ? u'(' + kCrLf + list + u')' : kCrLf + list;
    } else if (!from.isEmpty()) {
        if (kind == qskUpdate) {
            // An UPDATE without column text sets each target column to NULL. Targets A and B give
            // the lines A = NULL and B = NULL with a comma between them.
            const QStringList targets = parser ? parser->TargetColumns : QStringList();
            for (qsizetype i = 0; i < targets.size(); ++i)
                head += (i == 0 ? kCrLf : u',' + kCrLf) + QStringLiteral("  ") + targets[i]
                        + QStringLiteral(" = ") + keyword(QStringLiteral("NULL"));
        } else if (kind != qskInsert) {
            head = QStringLiteral("*");
        }
    }

    switch (kind) {
    case qskSelect:
        if (!from.isEmpty())
            return head + kCrLf + keyword(QStringLiteral("FROM")) + kCrLf + from + kCrLf;
        // A select with columns but no tables yields text only inside a subquery, with FROM and
        // nothing after it. Elsewhere it yields an empty string, which GetSQL takes as no
        // statement.
        if (!head.isEmpty() && parser && parser->Values->IsSubQuery)
            return head + kCrLf + keyword(QStringLiteral("FROM")) + kCrLf;
        return QString();
    case qskUpdate:
        // In an UPDATE the tables come before the column list; in a SELECT they come after it.
        return from.isEmpty() ? QString()
                              : kCrLf + from + kCrLf + keyword(QStringLiteral("SET")) + head + kCrLf;
    case qskDelete:
        return from.isEmpty() ? QString()
                              : kCrLf + keyword(QStringLiteral("FROM")) + kCrLf + from + kCrLf;
    default:
        return from.isEmpty() ? QString() : kCrLf + from + head + kCrLf;
    }
}

QString TQBTableDefs::WriteJoinChain(const QList<TQBTableDef*>& group)
{
    // A lone table needs neither the parser nor a search. Larger groups need a live parser, which
    // is not tested below; GetText calls this only when it has one.
    if (group.size() == 1)
        return QStringLiteral("  ") + group.first()->GetText();
    TQBSelectParser* parser = LiveParser();
    // Must run before the loop below, which picks the joins by their table pointers.
    parser->Joins->ResolveAll();
    const QSet<const TQBTableDef*> members(group.cbegin(), group.cend());
    QList<TQBJoinDef*> joins;
    for (int i = 0; i < parser->Joins->Count(); ++i) {
        TQBJoinDef* join = parser->Joins->Items(i);
        // One end in the group is enough, so a join whose other end has no table is included and
        // its condition is not lost.
        if (members.contains(join->LeftTable) || members.contains(join->RightTable))
            joins << join;
    }
    // With a cross join the tables are tried in the order they were read first: the
    // join after it may name both of its tables.
    QList<TQBTableDef*> tables = group;
    if (std::any_of(tables.cbegin(), tables.cend(),
                    [](const TQBTableDef* t) { return t->CrossJoined; }))
        std::stable_sort(
            tables.begin(), tables.end(),
            [](const TQBTableDef* a, const TQBTableDef* b) { return a->Index() < b->Index(); });
    // The search may start at any table, so the written order can differ from the order of the
    // group. If no order attaches every table, the exception leaves GetSQL without any text.
    TJoinOrder order(tables, joins);
    if (!order.Search())
        throw Exception(ParserLocalizedText(QStringLiteral("QBCannotBuildJoin"),
                                            QStringLiteral("Cannot build right JOIN expression for this query")));
    QString text = QStringLiteral("  ") + order.FOrder.first()->GetText();
    for (qsizetype p = 1; p < order.FOrder.size(); ++p) {
        const TQBTableDef* table = order.FOrder[p];
        const QList<TQBJoinDef*>& connecting = order.FConnecting[p];
        // Only a table marked CrossJoined can be placed without joins, so an empty list here
        // stands for a cross join.
        if (connecting.isEmpty()) {
            text += kCrLf + QStringLiteral("  ") +
                    parser->FormatKeyword(QStringLiteral("CROSS JOIN")) + u' ' +
                    order.FOrder[p]->GetText();
            continue;
        }
        const TQBJoinDef* join = connecting.first();
        uint8_t kind = join->JoinKind;
        // LEFT and RIGHT are relative to the text already written. If A LEFT OUTER JOIN B is
        // stored and B was placed first, A is added with RIGHT OUTER JOIN, which keeps the same
        // rows.
        if ((kind == jkLeftOuter || kind == jkRightOuter) && join->LeftTable && join->RightTable &&
            table == join->LeftTable)
            kind = kind == jkLeftOuter ? jkRightOuter : jkLeftOuter;
        // The words are indexed by the join kind and must stay in the order of its constants.
        // Kinds beyond the last are clamped to FULL OUTER JOIN, which keeps the index in range.
        static const char* const words[] = {"INNER JOIN", "LEFT OUTER JOIN", "RIGHT OUTER JOIN",
                                            "FULL OUTER JOIN"};
        const QString word =
            parser->FormatKeyword(QString::fromLatin1(words[std::min<int>(kind, jkFullOuter)]));
        // All joins of this table share one ON clause. Each condition brings its own brackets, so
        // AND can be put between them without changing their meaning.
        QString conditions;
        for (qsizetype c = 0; c < connecting.size(); ++c) {
            if (c > 0)
                conditions += kCrLf + QStringLiteral("  ") + parser->FormatKeyword(QStringLiteral("AND")) + u' ';
            conditions += connecting[c]->GetText();
        }
        text += kCrLf + QStringLiteral("  ") + word + u' ' + order.FOrder[p]->GetText() + u' '
                + parser->FormatKeyword(QStringLiteral("ON")) + u' ' + conditions;
    }
    return text;
}

// ---------------------------------------------------------------------------
// The statement

QString TQBSelectParser::GetSQL()
{
    // The tables decide whether there is a statement at all: if their text is empty, the other
    // clauses are not asked for.
    const QString tables = Tables->GetText();
    if (tables.isEmpty())
        return QString();
    switch (StatementKind) {
    case qskInsert:
        // No space is needed after INTO, because the table text for this kind begins with a line
        // break. The same holds for UPDATE and DELETE below.
        return FormatKeyword(QStringLiteral("INSERT")) + u' ' + FormatKeyword(QStringLiteral("INTO"))
               + tables + Values->GetClauseText();
    case qskUpdate:
        return FormatKeyword(QStringLiteral("UPDATE")) + tables + Where->GetClauseText();
    case qskDelete:
        return FormatKeyword(QStringLiteral("DELETE")) + tables + Where->GetClauseText();
    default:
        break;
    }
    // SQL fixes this order of clauses: WHERE, GROUP BY, HAVING, ORDER BY.
    QString text = SelectHead() + tables;
    text += Where->GetClauseText();
    text += GroupBy->GetClauseText();
    text += Having->GetClauseText();
    text += OrderBy->GetClauseText();
    return text;
}

QString TQBSelectParser::SelectHead() const
{
    QString head = FormatKeyword(QStringLiteral("SELECT")) + u' ';
    // DISTINCT wins when both flags are set, as the two words exclude each other.
    if (Distinct)
        head += FormatKeyword(QStringLiteral("DISTINCT")) + u' ';
    else if (SelectAll)
        head += FormatKeyword(QStringLiteral("ALL")) + u' ';
    return head;
}

QString TQBSelectParser::GetDisplaySQL()
{
    const QString text = GetSQL();
    if (!text.isEmpty() || StatementKind != qskSelect)
        return text;
    // Reached only for a select without text. It gives a skeleton, SELECT * FROM, followed by the
    // grouping, having and ordering clauses, so there is something to show before a table is
    // chosen.
    QString display = SelectHead() + u'*' + u' ' + FormatKeyword(QStringLiteral("FROM")) + kCrLf;
    display += GroupBy->GetClauseText();
    display += Having->GetClauseText();
    display += OrderBy->GetClauseText();
    return display;
}

QString TQBSelectParser::FormatDateTimeValue(uint8_t dataType, const QVariant& value) const
{
    // The empty result tells GetArgumentList that there is no dialect form for the value, whatever
    // its type.
    Q_UNUSED(dataType);
    Q_UNUSED(value);
    return QString();
}

} // namespace harlock
