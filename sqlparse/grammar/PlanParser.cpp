#include "sqlparse/grammar/PlanParser.h"

#include "sqlparse/grammar/CommonParser.h"
#include "sqlparse/grammar/ParserTexts.h"
#include "sqlparse/grammar/SqlGrammar.h"

#include <QMutexLocker>

namespace harlock {

namespace {

// Views nest only as deep as the server allows; a cycle in broken metadata stops here.
constexpr int kMaxViewDepth = 64;

QByteArray normalizedName(const QByteArray& text)
{
    QByteArray t = text.trimmed();
    if (t.startsWith('"'))
        return t.size() >= 2 ? t.mid(1, t.size() - 2) : QByteArray();
    return SqlTo8Bit(SqlFrom8Bit(t).toUpper());
}

QByteArray prefixed(const QByteArray& prefix, const QByteArray& alias)
{
    return prefix.isEmpty() ? alias : prefix + ' ' + alias;
}

} // namespace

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

bool TIBPlanParser::Parse(const QByteArray& statement)
{
    Clear();
    if (FGrammar.isEmpty()) {
        QMutexLocker lock(&SharedSqlParserLock());
        FGrammar = SharedSqlParser().GrammarText();
    }
    TCommonParser parser;
    parser.LoadGrammar(FGrammar);
    if (!parser.Parse(statement))
        return false;
    FViewDepth = 0;
    try {
        Walk(parser, FRoot.get(), parser.RootSection(), QByteArray());
    } catch (...) {
        Clear();
        throw;
    }
    BuildLists(FRoot.get());
    return true;
}

void TIBPlanParser::Walk(TCommonParser& parser, TPlanItem* item, TParserSection* section,
                         const QByteArray& prefix)
{
    for (int i = 0; i < section->Count(); ++i) {
        TParserSection* child = section->GetItem(i);
        const QByteArray& name = child->Name();
        if (name == "Select" || name == "Update" || name == "UpdateOrInsert" || name == "Merge" ||
            name == "With") {
            TPlanItem* scope = item->AddChild();
            Walk(parser, scope, child, prefix);
        } else if (name == "TableRef") {
            TableReference(parser, item, child, prefix);
        } else {
            Walk(parser, item, child, prefix);
        }
    }
}

void TIBPlanParser::TableReference(TCommonParser& parser, TPlanItem* item, TParserSection* tableRef,
                                   const QByteArray& prefix)
{
    if (tableRef->FindChild("Proc"))
        throw EIBPlanProcFound(SqlFrom8Bit(tableRef->Text().trimmed()));
    TParserSection* nameSec = tableRef->FindChild("TableRefName");
    if (nameSec && FDatabase) {
        TParserNotion* notion = parser.RootNotion()->LookupNotion("TableRefName");
        for (int i = 0; notion && i < notion->SectionCount(); ++i) {
            QByteArray text = notion->GetSection(i)->Text().trimmed();
            if (FDatabase->IsProcedure(SqlFrom8Bit(normalizedName(text))))
                throw EIBPlanProcFound(SqlFrom8Bit(text));
        }
    }
    TParserSection* join = tableRef->FindChild("Join");
    if (TParserSection* der = tableRef->FindChild("DerTableRef")) {
        // Its Select opens the scope; the server names the tables inside a derived table
        // after the derived table's alias ("D T"), as it does for views.
        QByteArray inner = prefix;
        if (TParserSection* derAlias = tableRef->FindChild("DerTableAlias"))
            if (TParserSection* aliasSec = derAlias->FindChild("TableAlias")) {
                TParserSection* aliasName = aliasSec->FindChild("Name");
                inner = prefixed(prefix,
                                 normalizedName(aliasName ? aliasName->Text() : aliasSec->Text()));
            }
        Walk(parser, item, der, inner);
        if (join)
            Walk(parser, item, join, prefix);
        return;
    }
    if (!nameSec) {
        if (TParserSection* inner = tableRef->FindChild("TableRef"))
            TableReference(parser, item, inner, prefix);
        if (join)
            Walk(parser, item, join, prefix);
        return;
    }
    QByteArray table = normalizedName(nameSec->Text());
    QByteArray alias = table;
    if (TParserSection* aliasSec = tableRef->FindChild("TableAlias")) {
        TParserSection* aliasName = aliasSec->FindChild("Name");
        alias = normalizedName(aliasName ? aliasName->Text() : aliasSec->Text());
        item->AddAlias(prefixed(prefix, table), table);
    }
    item->AddAlias(prefixed(prefix, alias), table);
    ExpandView(item, prefixed(prefix, alias), table);
    if (join)
        Walk(parser, item, join, prefix);
}

void TIBPlanParser::ExpandView(TPlanItem* item, const QByteArray& prefix, const QByteArray& table)
{
    if (!FDatabase)
        return;
    const QString name = SqlFrom8Bit(table);
    if (FDatabase->IsProcedure(name))
        throw EIBPlanProcFound(name);
    QString source;
    if (!FDatabase->GetViewSource(name, source) || FViewDepth >= kMaxViewDepth)
        return;
    TCommonParser parser;
    parser.LoadGrammar(FGrammar);
    if (!parser.Parse(SqlTo8Bit(source)))
        return;
    TParserSection* select = parser.RootSection()->FindSection("Select", 2);
    if (!select)
        return;
    ++FViewDepth;
    Walk(parser, item, select, prefix);
    --FViewDepth;
}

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
