/*
 * Turns a SQL statement into a tree of scopes whose aliases can be looked up to find the tables
 * that a query plan names. The parsed sections are first recorded as a flat list of open, close,
 * alias and view operations, and that list is then replayed to build the items. Recording has to
 * finish first, because replaying parses view sources with the same parser. Once the tree is
 * complete, it is also listed in pre-order and post-order.
 */
#include "sqlparse/grammar/PlanParser.h"

#include "sqlparse/grammar/CommonParser.h"
#include "sqlparse/grammar/ParserTexts.h"
#include "sqlparse/grammar/SqlGrammar.h"

#include <QMutexLocker>

namespace harlock {

namespace {

// A quoted name loses its first and last character and keeps its case; any other is upper-cased as
// Unicode text, so emp becomes EMP. A lone quote gives an empty name.
QByteArray normalizedName(const QByteArray& text)
{
    QByteArray t = text.trimmed();
    if (t.startsWith('"'))
        return t.size() >= 2 ? t.mid(1, t.size() - 2) : QByteArray();
    return SqlTo8Bit(SqlFrom8Bit(t).toUpper());
}

// Builds the path of a nested table: D and T give "D T", while at the top level the alias stands
// alone.
QByteArray prefixed(const QByteArray& prefix, const QByteArray& alias)
{
    return prefix.isEmpty() ? alias : prefix + ' ' + alias;
}

QByteArray aliasName(TParserSection* aliasSec)
{
    TParserSection* name = aliasSec->FindChild("Name");
    return normalizedName(name ? name->Text() : aliasSec->Text());
}

} // namespace

// The name is put in after the look-up, so a translated text has to keep %s for the procedure to
// be shown.
EIBPlanProcFound::EIBPlanProcFound(const QString& text)
    : EIBPlanParser(ParserLocalizedText(QStringLiteral("idsIllegalPlanProcFound"),
                                        QStringLiteral("Illegal plan of query, because procedure "
                                                       "is used \"%s\""))
                        .replace(QLatin1String("%s"), text))
{
}

TPlanItem* TPlanItem::GetItem(int index) const
{
    if (index < 0 || index >= int(FItems.size()))
        throw EIBPlanListBounds();
    return FItems[index].get();
}

// Searches this item's own aliases only, not those of its parent. Case is ignored, the first one
// added wins, and an unknown alias gives an empty result.
QByteArray TPlanItem::FindTable(const QByteArray& alias) const
{
    const QString wanted = SqlFrom8Bit(alias);
    for (const TAliasRec& rec : FAliases)
        if (QString::compare(SqlFrom8Bit(rec.Alias), wanted, Qt::CaseInsensitive) == 0)
            return rec.TableName;
    return {};
}

void TPlanItem::AddAlias(const QByteArray& alias, const QByteArray& table)
{
    FAliases.append({table, alias});
}

// The parent owns the child. Items live on the heap, so the returned pointer stays good while more
// children are added.
TPlanItem* TPlanItem::AddChild()
{
    FItems.push_back(std::make_unique<TPlanItem>(FOwner, this));
    return FItems.back().get();
}

TIBPlanParser::TIBPlanParser(const IPlanParserDatabase* database)
    : FDatabase(database), FRoot(std::make_unique<TPlanItem>(this, nullptr))
{
}

TIBPlanParser::~TIBPlanParser() = default;

// Both order lists hold plain pointers into the tree, so they must be emptied together with it.
void TIBPlanParser::Clear()
{
    FRoot->Clear();
    FPostOrder.clear();
    FPreOrder.clear();
}

TPlanItem* TIBPlanParser::ItemPostOrder(int index) const
{
    if (index < 0 || index >= int(FPostOrder.size()))
        throw EIBPlanListBounds();
    return FPostOrder[index];
}

TPlanItem* TIBPlanParser::ItemPreOrder(int index) const
{
    if (index < 0 || index >= int(FPreOrder.size()))
        throw EIBPlanListBounds();
    return FPreOrder[index];
}

// Returns false when the text does not match the grammar, but throws when the parser gave up at
// one of its limits.
bool TIBPlanParser::Parse(const QByteArray& statement)
{
    Clear();
    FViewOps.clear(); // view sources may have changed since the last statement
    FAliasCount = 0;
    TCommonParser& parser = Parser();
    if (!parser.Parse(statement)) {
        if (!parser.ErrorMessage().isEmpty())
            throw EIBPlanParser(parser.ErrorMessage());
        return false;
    }
    // A procedure or too many tables can stop the work halfway; clearing here keeps a half-built
    // tree from being read.
    try {
        TOps ops;
        RecordStatement(parser.RootSection(), ops);
        Replay(FRoot.get(), ops, QByteArray(), 0);
    } catch (...) {
        Clear();
        throw;
    }
    BuildLists(FRoot.get());
    return true;
}

// Creates this object's own parser on first use. The lock covers only the copying of the shared
// grammar text; compiling it happens after the lock is released.
TCommonParser& TIBPlanParser::Parser()
{
    if (!FParser) {
        QByteArray grammar;
        {
            QMutexLocker lock(&SharedSqlParserLock());
            grammar = SharedSqlParser().GrammarText();
        }
        FParser = std::make_unique<TCommonParser>();
        FParser->LoadGrammar(grammar);
    }
    return *FParser;
}

void TIBPlanParser::RecordStatement(TParserSection* statement, TOps& ops)
{
    std::vector<TCte> ctes;
    Record(statement, QByteArray(), ops, ctes);
}

// Walks the sections in text order. A Select within a Select gives open, open, close, close, and
// so a child item inside its parent's item; sections with other names are passed through without
// opening a scope.
void TIBPlanParser::Record(TParserSection* section, const QByteArray& prefix, TOps& ops,
                           std::vector<TCte>& ctes)
{
    for (int i = 0; i < section->Count(); ++i) {
        TParserSection* child = section->GetItem(i);
        const QByteArray& name = child->Name();
        if (name == "With") {
            ops.push_back({TOp::opOpen, {}, {}});
            RecordWith(child, prefix, ops, ctes);
            ops.push_back({TOp::opClose, {}, {}});
        } else if (name == "Select" || name == "Update" || name == "UpdateOrInsert" ||
                   name == "Merge") {
            ops.push_back({TOp::opOpen, {}, {}});
            Record(child, prefix, ops, ctes);
            ops.push_back({TOp::opClose, {}, {}});
        } else if (name == "TableRef") {
            RecordTableRef(child, prefix, ops, ctes);
        } else {
            Record(child, prefix, ops, ctes);
        }
    }
}

void TIBPlanParser::RecordWith(TParserSection* with, const QByteArray& prefix, TOps& ops,
                               std::vector<TCte>& ctes)
{
    // The common table expressions are read where the statement names them, as the server
    // names their tables after the name that reads them ("Q T").
    const size_t outer = ctes.size();
    // The list is nested: each WithList holds one item and possibly the next WithList, so the loop
    // steps inwards until none is left.
    for (TParserSection* list = with->FindChild("WithClause"); list;
         list = list->FindChild("WithList"))
        if (TParserSection* item = list->FindChild("WithItem")) {
            TParserSection* alias = item->FindChild("TableAlias");
            TParserSection* select = item->FindChild("Select");
            if (alias && select)
                ctes.push_back({normalizedName(alias->Text()), select, false});
        }
    // Only the main Select is recorded here, so an expression that nothing reads adds no aliases.
    for (int i = 0; i < with->Count(); ++i)
        if (with->GetItem(i)->Name() == "Select")
            Record(with->GetItem(i), prefix, ops, ctes);
    // Drops the names defined here, which are not visible outside this With.
    ctes.resize(outer);
}

void TIBPlanParser::RecordTableRef(TParserSection* tableRef, const QByteArray& prefix, TOps& ops,
                                   std::vector<TCte>& ctes)
{
    if (TParserSection* proc = tableRef->FindChild("PackageProc"))
        throw EIBPlanProcFound(SqlFrom8Bit(proc->Text().trimmed()));
    if (tableRef->FindChild("Proc"))
        throw EIBPlanProcFound(SqlFrom8Bit(tableRef->Text().trimmed()));
    TParserSection* nameSec = tableRef->FindChild("TableRefName");
    TParserSection* join = tableRef->FindChild("Join");
    // The join lies outside the derived table, so it is recorded with the outer prefix and not
    // with the inner one.
    if (TParserSection* der = tableRef->FindChild("DerTableRef")) {
        // Its Select opens the scope; the server names the tables inside a derived table
        // after the derived table's alias ("D T"), as it does for views.
        QByteArray inner = prefix;
        if (TParserSection* derAlias = tableRef->FindChild("DerTableAlias"))
            if (TParserSection* aliasSec = derAlias->FindChild("TableAlias"))
                inner = prefixed(prefix, aliasName(aliasSec));
        Record(der, inner, ops, ctes);
        if (join)
            Record(join, prefix, ops, ctes);
        return;
    }
    // A reference without a name of its own may wrap another reference; that one keeps the same
    // prefix.
    if (!nameSec) {
        if (TParserSection* inner = tableRef->FindChild("TableRef"))
            RecordTableRef(inner, prefix, ops, ctes);
        if (join)
            Record(join, prefix, ops, ctes);
        return;
    }
    const QByteArray table = normalizedName(nameSec->Text());
    TParserSection* aliasSec = tableRef->FindChild("TableAlias");
    const QByteArray alias = aliasSec ? aliasName(aliasSec) : table;
    TCte* cte = nullptr;
    // Searching from the end lets the name of an inner With hide the same name from an outer one.
    for (auto it = ctes.rbegin(); it != ctes.rend() && !cte; ++it)
        if (it->Name == table)
            cte = &*it;
    if (cte) {
        // A recursive expression's reference to itself adds nothing of its own.
        if (!cte->Expanding) {
            TParserSection* select = cte->Select;
            // Only the expressions defined before it (and itself) are visible inside.
            const size_t index = size_t(cte - ctes.data());
            // Working on a copy keeps the Expanding mark out of the caller's list. If the second
            // of three expressions is read, index is 1 and the copy holds the first two.
            std::vector<TCte> visible(ctes.begin(), ctes.begin() + index + 1);
            visible.back().Expanding = true;
            TOps inner;
            Record(select, prefixed(prefix, alias), inner, visible);
            // The server names the tables of an expression that reads itself after the
            // expression, not after the alias that reads it.
            if (visible.back().ReadsItself && alias != table) {
                // Whether the expression reads itself is known only after the first pass, so its
                // result is thrown away. For Q read as X with a table T inside, "X T" is replaced
                // by "Q T".
                inner.clear();
                Record(select, prefixed(prefix, table), inner, visible);
            }
            ops.push_back({TOp::opOpen, {}, {}});
            ops.insert(ops.end(), inner.begin(), inner.end());
            ops.push_back({TOp::opClose, {}, {}});
        } else {
            cte->ReadsItself = true;
        }
    } else {
        if (FDatabase && FDatabase->IsProcedure(SqlFrom8Bit(table)))
            throw EIBPlanProcFound(SqlFrom8Bit(nameSec->Text().trimmed()));
        // An aliased table is entered under both names: EMP E gives EMP and E, each leading to
        // EMP.
        if (aliasSec)
            ops.push_back({TOp::opAlias, prefixed(prefix, table), table});
        ops.push_back({TOp::opAlias, prefixed(prefix, alias), table});
        // Recorded for plain tables too, since only the replay finds out whether the name is a
        // view.
        ops.push_back({TOp::opView, prefixed(prefix, alias), table});
    }
    if (join)
        Record(join, prefix, ops, ctes);
}

// Keeps the operations of each view for the current statement. A null result is kept as well, so
// the database is asked only once about a plain table. The shared pointer holds the list in place
// while deeper replays add entries to the map.
const TIBPlanParser::TOps* TIBPlanParser::ViewOps(const QByteArray& table)
{
    if (!FDatabase)
        return nullptr;
    auto found = FViewOps.constFind(table);
    if (found != FViewOps.cend())
        return found->get();
    std::shared_ptr<TOps> ops;
    QString source;
    if (FDatabase->GetViewSource(SqlFrom8Bit(table), source)) {
        TCommonParser& parser = Parser();
        if (parser.Parse(SqlTo8Bit(source))) {
            // The view's own statement: its first Select or With, whatever it holds.
            TParserSection* root = parser.RootSection();
            TParserSection* top = nullptr;
            for (int i = 0; i < root->Count() && !top; ++i)
                if (root->GetItem(i)->Name() == "Select" || root->GetItem(i)->Name() == "With")
                    top = root->GetItem(i);
            if (top) {
                ops = std::make_shared<TOps>();
                std::vector<TCte> ctes;
                // The top section is passed in directly, so no open or close is recorded for it.
                if (top->Name() == "With")
                    RecordWith(top, QByteArray(), *ops, ctes);
                else
                    Record(top, QByteArray(), *ops, ctes);
            }
        }
    }
    FViewOps.insert(table, ops);
    return ops.get();
}

// At depth 0 the item pointer moves down on open and back up on close, so balanced operations end
// where they began. Inside a view both are ignored and every alias lands in the reading item.
void TIBPlanParser::Replay(TPlanItem* item, const TOps& ops, const QByteArray& prefix, int depth)
{
    // A view's tables, those of its sub-queries included, join the scope that reads it.
    const bool flat = depth > 0;
    for (const TOp& op : ops) {
        switch (op.Kind) {
        case TOp::opOpen:
            if (!flat)
                item = item->AddChild();
            break;
        case TOp::opClose:
            if (!flat)
                item = item->Parent();
            break;
        case TOp::opAlias:
            // Counts across the whole statement, because views that read other views can multiply
            // the aliases.
            if (++FAliasCount > kMaxAliases)
                throw EIBPlanParser(ParserLocalizedText(
                    QStringLiteral("idsPlanTooManyTables"),
                    QStringLiteral("The statement reads too many tables through its views "
                                   "to resolve its plan")));
            // For a view read as A that holds a table with alias X, the entry becomes "A X".
            item->AddAlias(prefixed(prefix, op.Alias), op.Table);
            break;
        case TOp::opView:
            // The depth limit also ends the replay of views that read each other in a circle.
            if (depth < kMaxViewDepth)
                if (const TOps* view = ViewOps(op.Table))
                    Replay(item, *view, prefixed(prefix, op.Alias), depth + 1);
            break;
        }
    }
}

// The root is in neither list. If the root holds A and C, and A holds B, pre-order is A, B, C and
// post-order is B, A, C.
void TIBPlanParser::BuildLists(TPlanItem* item)
{
    for (int i = 0; i < item->Count(); ++i) {
        TPlanItem* child = item->GetItem(i);
        FPreOrder.push_back(child);
        BuildLists(child);
        FPostOrder.push_back(child);
    }
}

} // namespace harlock
