// The multi-query builder's statement text: a UNION chain split into its members, the members
// joined back, and the derived tables, which are queries of their own, written back into the
// FROM clauses of their parents.

#include "querybuilder/QBWindow.h"

#include "querybuilder/QBControls.h"
#include "sqlparse/qb/QBScanner.h"
#include "widgets/treelist/TreeList.h"

namespace harlock {

namespace {

// Used between the clauses and union members this code writes; text that came from the queries
// keeps its own line breaks.
const QString kCrLf = QStringLiteral("\r\n");

// One token of a text as the builder's scanner reads it: its source span [Begin, End),
// the bracket depth it stands at and whether it was quoted.
struct TSqlToken {
    QString Text;
    int Begin = 0;
    int End = 0;
    int Depth = 0;
    bool Quoted = false;

    // A quoted name spelled like a keyword does not match, so "FROM" used as a column name is not
    // taken for the clause.
    bool IsWord(const char* word) const
    {
        return !Quoted && Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};

// Reads the whole text through TQBSQLScanner. The scanner already holds the first token after
// SetText, so each turn records the current token and then advances. The spans are 0-based offsets
// into the given text, so callers can cut and paste by them.
QList<TSqlToken> ScanTokens(const QString& text)
{
    QList<TSqlToken> tokens;
    TQBSQLScanner scanner;
    scanner.LineOffset = 0;
    scanner.ColumnOffset = 0;
    scanner.SetText(text);
    // The guard stops the loop after text.size() + 1 turns, in case the scanner does not reach its
    // end mark.
    for (int guard = 0; !(scanner.Kind & qtkEnd) && guard <= text.size(); ++guard) {
        TSqlToken token;
        token.Text = scanner.Token;
        // TokenStart counts from 1. For a quoted token it points behind the opening quote, which
        // is why the character before it is tested.
        const int start = scanner.TokenStart - 1;
        const QChar before = start > 0 ? text[start - 1] : QChar();
        token.Quoted = (scanner.Kind & (qtkString | qtkIdentifier))
                       && (scanner.IsQuote(before) || scanner.IsIdentQuote(before));
        // Begin and End of a quoted token take in both quotes, although Text holds the name
        // without them. Replacing the span therefore leaves no stray quote behind.
        token.Begin = token.Quoted ? start - 1 : start;
        token.End = token.Quoted ? scanner.Position : scanner.Position - 1;
        const bool open = !token.Quoted && token.Text == QLatin1String("(");
        // The scanner has already counted an opening bracket when it reports it. One is taken off
        // so that the bracket gets the depth of the text around it.
        token.Depth = open ? scanner.BracketLevel - 1 : scanner.BracketLevel;
        tokens << token;
        QString next;
        scanner.NextToken(next);
    }
    return tokens;
}

// The words that end a FROM list. The caller checks the depth itself, so that a WHERE inside a
// bracketed query does not end the outer list.
bool ClauseAfterFrom(const TSqlToken& token)
{
    for (const char* word : {"WHERE", "GROUP", "HAVING", "ORDER", "PLAN", "UNION", "ROWS"})
        if (token.IsWord(word))
            return true;
    return false;
}

bool SameName(const TSqlToken& token, const QString& name)
{
    // A quoted name must match to the letter, an unquoted one in any case: Q2 matches q2, but "q2"
    // does not match Q2.
    return token.Quoted ? token.Text == name : token.Text.compare(name, Qt::CaseInsensitive) == 0;
}

// The query text with the derived table written in: in place of the reference to its alias
// in the FROM clause (after JOIN as "JOIN (...) AS alias"), else after the FROM list.
QString WriteDerivedTable(const QString& text, const QString& alias, const QString& quotedAlias,
                          const QString& derived)
{
    const QList<TSqlToken> tokens = ScanTokens(text);
    // Only a FROM at depth 0 belongs to this query; one inside a bracketed subquery is passed
    // over. Without such a FROM the text goes back unchanged.
    int from = -1;
    for (int i = 0; i < tokens.size() && from < 0; ++i)
        if (tokens[i].Depth == 0 && tokens[i].IsWord("FROM"))
            from = i;
    if (from < 0)
        return text;
    int end = from + 1;
    while (end < tokens.size() && !(tokens[end].Depth == 0 && ClauseAfterFrom(tokens[end])))
        ++end;
    const QString body = u'(' + derived.trimmed() + u')';
    // Looks for the first reference to the alias between FROM and the next clause. With the alias
    // Q2, "FROM T1, Q2 WHERE" becomes "FROM T1, (...) Q2 WHERE", and "JOIN Q2 ON" becomes "JOIN
    // (...) AS Q2 ON".
    for (int i = from + 1; i < end; ++i) {
        const TSqlToken& token = tokens[i];
        if (token.Depth != 0 || !SameName(token, alias))
            continue;
        const TSqlToken& previous = tokens[i - 1];
        const bool joined = previous.IsWord("JOIN");
        // A name counts as a table reference only right after FROM, JOIN or a comma. The same name
        // elsewhere in the range, for example in an ON condition, is left alone.
        if (!joined && !previous.IsWord("FROM") && previous.Text != QLatin1String(","))
            continue;
        // The reference may repeat the alias, as in "Q2 Q2" or "Q2 AS Q2". The replaced span then
        // reaches to the end of the second name, or the alias would stand there twice.
        int spanEnd = token.End;
        int j = i + 1;
        if (j < end && tokens[j].IsWord("AS"))
            ++j;
        if (j < end && tokens[j].Depth == 0 && SameName(tokens[j], alias))
            spanEnd = tokens[j].End;
        const QString reference = joined ? body + QStringLiteral(" AS ") + quotedAlias + u' '
                                         : body + u' ' + quotedAlias;
        // The joined form already ends in a blank, so one blank of the remaining text is dropped.
        QString rest = text.mid(spanEnd);
        if (joined && rest.startsWith(u' '))
            rest.remove(0, 1);
        return text.left(token.Begin) + reference + rest;
    }
    // No reference was found, so the derived table goes to the end of the list. White space before
    // the next clause is stepped over and stays behind the insertion: "FROM T1", line break,
    // "WHERE" gets the comma directly after T1 and keeps WHERE on its own line.
    int listEnd = end < tokens.size() ? tokens[end].Begin : int(text.size());
    while (listEnd > tokens[from].End && text[listEnd - 1].isSpace())
        --listEnd;
    // With nothing between FROM and the next clause the new entry is the first of the list and
    // takes no comma before it.
    const bool emptyList = listEnd == tokens[from].End;
    return text.left(listEnd) + (emptyList ? kCrLf : u',' + kCrLf) + QStringLiteral("  ") + body + u' '
           + quotedAlias + text.mid(listEnd);
}

} // namespace

// Works from the bottom up: each child's text is folded with its own descendants first and only
// then written into this node's text. The result is built in a copy, and the queries themselves
// are not changed.
QString TFullQueryBuilder::FoldFromSubqueries(TcxTreeListNode* node, const QString& text)
{
    QString result = text;
    TItem* owner = ItemOf(node);
    for (int i = 0; owner && i < node->Count(); ++i) {
        TcxTreeListNode* child = node->Items(i);
        TItem* item = ItemOf(child);
        if (!item)
            continue;
        TCustomQueryBuilder* query = item->Control;
        const QString own = query->GetSQL();
        const QString folded = FoldFromSubqueries(child, own);
        if (!query->IsFromSubquery) {
            // A select-list or condition subquery is written by its parent's parser; the
            // derived tables below it are written into that text.
            if (folded != own && !own.isEmpty()) {
                // The search uses the flattened, bracketed form of the subquery. If the parent's
                // text does not contain it in exactly that form, the text stays as it is.
                const QString needle = u'(' + FlattenSQL(own) + u')';
                const qsizetype at = result.indexOf(needle);
                if (at >= 0)
                    result.replace(at, needle.size(), u'(' + FlattenSQL(folded) + u')');
            }
            continue;
        }
        // A derived table without a statement would give empty brackets, so it is left out.
        if (folded.trimmed().isEmpty())
            continue;
        // The caption stands in for a missing alias. SyncFromSubqueryBox makes the same choice, so
        // the box and the statement use one name.
        const QString alias = query->Alias.isEmpty() ? query->Caption : query->Alias;
        TQBSelectParser* parser = owner->Control->Parser();
        const QString quoted = parser->Scanner->QuotedNamePart(alias);
        if (result.trimmed().isEmpty()) {
            // A parent without tables of its own selects the derived table's columns.
            QStringList columns;
            TQBTableDefs* tables = query->Parser()->Tables;
            for (int t = 0; t < tables->Count(); ++t)
                for (int f = 0; f < tables->Items(t)->Fields->Count(); ++f) {
                    TQBFieldDef* field = tables->Items(t)->Fields->Items(f);
                    // Outside the derived table a column is known by its alias if it has one, so
                    // the alias is preferred. A "*" field is not listed; if no named column is
                    // left, the whole list becomes "*".
                    if (field->ParamType == qptOutput && field->GetName() != QLatin1String("*"))
                        columns << (field->Alias.isEmpty() ? field->GetName() : field->Alias);
                }
            result = parser->FormatKeyword(QStringLiteral("SELECT")) + u' '
                     + (columns.isEmpty() ? QStringLiteral("*") : columns.join(u',')) + kCrLf
                     + parser->FormatKeyword(QStringLiteral("FROM")) + kCrLf;
        }
        // For a parent that was empty, the FROM written above has an empty list, so the derived
        // table becomes its first entry. The next derived child then finds text and is added after
        // a comma.
        result = WriteDerivedTable(result, alias, quoted, folded);
    }
    return result;
}

// The first parameter is not used. A null query, or one without a node in the tree, gives an empty
// text.
QString TFullQueryBuilder::FoldSubqueryText(TCustomQueryBuilder*, TCustomQueryBuilder* derived)
{
    TcxTreeListNode* node = derived ? FindNode(derived->Caption) : nullptr;
    return node ? FoldFromSubqueries(node, derived->GetSQL()) : QString();
}

QString TFullQueryBuilder::GetSQL()
{
    if (FQueries.empty())
        return QString();
    TCustomQueryBuilder* first = FQueries.front()->Control;
    QString text = first->GetSQL();
    // A lone query has nothing to fold or join, and a statement other than SELECT is returned as
    // the first query holds it.
    if (FTree->AbsoluteCount() <= 1 || first->Parser()->StatementKind != qskSelect)
        return text;
    text.clear();
    // The root nodes are the members of the union; everything below them is folded into their
    // text.
    for (int i = 0; i < FTree->Count(); ++i) {
        TcxTreeListNode* node = FTree->Items(i);
        TItem* item = ItemOf(node);
        if (!item)
            continue;
        const QString member = FoldFromSubqueries(node, item->Control->GetSQL());
        // A blank member is skipped together with its UNION, so the chain has no gap.
        if (member.trimmed().isEmpty())
            continue;
        if (text.isEmpty()) {
            text = member;
            continue;
        }
        // ALL comes from the member that follows the keyword, which matches how SetSQL stores it.
        // Two members A and B, with UnionAll set on B, give A, UNION ALL, B.
        const QString all = item->Control->UnionAll ? u' ' + FTemplate->FormatKeyword(QStringLiteral("ALL"))
                                                    : QString();
        text += kCrLf + FTemplate->FormatKeyword(QStringLiteral("UNION")) + all + kCrLf + kCrLf + member;
    }
    return text;
}

void TFullQueryBuilder::SetSQL(const QString& text)
{
    // Holds the syncing count up and painting off while the queries are rebuilt. As a destructor
    // undoes both, they are also restored when parsing throws.
    struct TParsing {
        TFullQueryBuilder* b;
        explicit TParsing(TFullQueryBuilder* builder) : b(builder)
        {
            ++b->FSyncing;
            b->setUpdatesEnabled(false);
        }
        ~TParsing()
        {
            --b->FSyncing;
            b->setUpdatesEnabled(true);
            b->UpdateStatementKinds();
        }
    };
    Clear();
    FTemplate->ParsedOK = true;
    TCustomQueryBuilder* first = Query(0);
    {
        TParsing parsing(this);
        TQBSQLScanner* scanner = first->Parser()->Scanner;
        // The offsets are reset because the first statement starts at the beginning of the text.
        scanner->BaseOffset = 0;
        scanner->LineOffset = 0;
        scanner->ColumnOffset = 0;
        try {
            first->SetSQL(text);
            TQBSelectParser* previous = first->Parser();
            if (!previous->ParsedOK)
                FTemplate->ParsedOK = false;
            // Each member from the SELECT after UNION [ALL] on, at its place in the whole text.
            while (previous->State == qpsUnion) {
                TCustomQueryBuilder* member = AddQuery(true);
                // The parser that met the UNION knows whether ALL followed, but the flag is kept
                // on the next member.
                const bool all = previous->UnionAll;
                if (member->UnionAll != all)
                    ToggleUnionAll(FindNode(member->Caption), all);
                TQBSQLScanner* next = member->Parser()->Scanner;
                // UnionStart counts from 1 within the previous member's own text, so the offsets
                // add up. With a base of 0 and a UnionStart of 21 the next base is 20; a
                // UnionStart of 31 in that member then gives 50. Line and column are set without
                // adding an earlier offset.
                next->BaseOffset = previous->Scanner->BaseOffset + previous->UnionStart - 1;
                next->LineOffset = previous->UnionLine - 1;
                next->ColumnOffset = previous->UnionColumn - 1;
                // The member gets all the remaining text. Its parser stops at the next UNION,
                // which keeps the loop going.
                member->SetSQL(previous->Scanner->Text.mid(previous->UnionStart - 1));
                if (!member->Parser()->ParsedOK)
                    FTemplate->ParsedOK = false;
                previous = member->Parser();
            }
        } catch (...) {
            FTemplate->ParsedOK = false;
            throw;
        }
    }
    // The selector entry is looked up by its text, not by the number of the kind. If the entry is
    // not there, the selection stays as it was.
    const int kind = int(FSelector->GetItems().indexOf(
        QStringList{QStringLiteral("Select"), QStringLiteral("Insert"), QStringLiteral("Update"),
                    QStringLiteral("Delete")}
            .value(first->Parser()->StatementKind)));
    if (kind >= 0) {
        // Signals are blocked so that setting the index does not act like a choice made by the
        // user.
        const QSignalBlocker quiet(FSelector);
        FSelector->setCurrentIndex(kind);
    }
    ShowQuery(first->Caption);
    RefreshFromSubqueryFields();
}

// The name may be a caption or an alias; captions are tried first. Nothing happens unless the
// query has a parent node with image index 0. With add set, the derived table's box is shown in
// the parent from the data set; otherwise the query is deleted if the parent has a box for it.
void TFullQueryBuilder::SyncFromSubqueryBox(const QString& name, TDataSet* dataSet, bool add, bool refreshIfExists)
{
    TcxTreeListNode* node = FindNode(name);
    for (int i = 0; !node && i < QueryCount(); ++i)
        if (Query(i)->Alias.compare(name, Qt::CaseInsensitive) == 0)
            node = FindNode(Query(i)->Caption);
    if (!node || !node->Parent() || node->Parent()->ImageIndex() != 0)
        return;
    TItem* parent = ItemOf(node->Parent());
    TItem* derived = ItemOf(node);
    if (!parent || !derived)
        return;
    const QString alias = derived->Control->Alias.isEmpty() ? derived->Control->Caption : derived->Control->Alias;
    if (add) {
        if (dataSet) {
            ++FSyncing;
            parent->Control->ShowDerivedBox(alias, dataSet, refreshIfExists);
            --FSyncing;
        }
        return;
    }
    if (parent->Control->WorkArea()->FindBox(alias)) {
        // DeleteQuery runs with FBoxClosing set, which marks the deletion as coming from the box.
        FBoxClosing = true;
        DeleteQuery(derived->Control->Caption);
        FBoxClosing = false;
    }
}

// Asks OnGetTableFieldsW for the fields of each derived table marked for a refresh and passes them
// to its box in the parent. The text sent is the folded one, so it includes nested derived tables.
// With fewer than two queries there can be no parent and child.
bool TFullQueryBuilder::RefreshFromSubqueryFields()
{
    if (QueryCount() < 2)
        return false;
    bool changed = false;
    for (int i = QueryCount() - 1; i >= 0; --i) {
        TCustomQueryBuilder* query = Query(i);
        if (!query->IsFromSubquery || query->Alias.isEmpty() || !query->NeedRefreshQueryFields)
            continue;
        const QString text = FoldSubqueryText(nullptr, query);
        if (!text.isEmpty() && OnGetTableFieldsW) {
            TDataSet* dataSet = nullptr;
            OnGetTableFieldsW(text, dataSet);
            if (dataSet)
                SyncFromSubqueryBox(query->Caption, dataSet, true, true);
        }
        // The mark is cleared even if no data set came back, so the handler is not asked again
        // until the mark is set anew. The return value counts such queries too.
        query->NeedRefreshQueryFields = false;
        changed = true;
    }
    return changed;
}

} // namespace harlock
