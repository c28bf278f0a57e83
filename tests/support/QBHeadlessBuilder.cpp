/*
 * Keeps an ordered list of query tabs, the first being the main query, and gives each tab a parser
 * and an owner object through which that parser calls back. SetSQL drives the work: it parses the
 * main text, then opens a further tab for the rest of the text at each UNION. While a parser runs,
 * the callbacks may open more tabs, and the selected caption decides which tab they are placed
 * under. The separate full parser carries the combined success flag for the whole statement.
 */
#include "tests/support/QBHeadlessBuilder.h"

namespace harlock {

class TQBHeadlessBuilder::TOwner : public TQBParserOwner {
public:
    TOwner(TQBHeadlessBuilder* builder, TQBSelectParser* parser) : FBuilder(builder), FParser(parser) {}

    bool OnlySelect() const override { return FBuilder->OnlySelect; }
    bool HasFullBuilder() const override { return FBuilder->FFull; }
    // Null when the builder is not a full one, so a caller has to check it.
    TQBSelectParser* FullParser() override { return FBuilder->FFull ? FBuilder->FFullParser.get() : nullptr; }
    TQBQueryTab AddSubQuery(bool afterSibling, const QString& caption,
                            const QString& parentCaption) override
    {
        return FBuilder->FFull ? FBuilder->AddSubQuery(afterSibling, caption, parentCaption)
                               : TQBQueryTab();
    }
    TQBQueryTab AddUnionMember(bool unionAll) override
    {
        // Outside full mode an empty tab goes back and the list stays as it was.
        if (!FBuilder->FFull)
            return {};
        TQuery& query = FBuilder->AddQuery(QString(), QString(), true);
        query.Parser->UnionAll = unionAll;
        // The raw pointer outlives later additions: the list holds pointers to the tabs, so its
        // growth moves no tab.
        return {query.Parser.get(), query.Caption};
    }
    void SetQueryText(const TQBQueryTab& tab, const QString& text) override { tab.Parser->ParseText(text); }
    void SetQueryAlias(const TQBQueryTab& tab, const QString& alias) override
    {
        const int index = FBuilder->IndexOf(tab.Parser);
        if (index >= 0)
            FBuilder->Query(index).Alias = alias;
    }
    void SelectQueryTab(const QString& caption) override
    {
        // An unknown caption leaves the selection unchanged. The caption is stored as passed, so
        // its case may differ from the tab's own, and the lookups by caption ignore case.
        if (FBuilder->FindCaption(caption))
            FBuilder->FSelected = caption;
    }
    int QueryCount() const override { return FBuilder->FFull ? FBuilder->Count() : 1; }
    bool IsMainQuery(const TQBSelectParser* parser) const override
    {
        // Index 0 is the first tab; -1, a parser outside the list such as the full parser, counts
        // as main too.
        return !FBuilder->FFull || FBuilder->IndexOf(parser) <= 0;
    }
    QStringList QueryAliases() const override
    {
        QStringList aliases;
        // One entry per tab, empty aliases included, so positions in the result match tab indexes.
        if (FBuilder->FFull)
            for (const auto& query : FBuilder->FQueries)
                aliases << query->Alias;
        return aliases;
    }
    void ListAllColumnNames(QStringList& names) const override { names = FBuilder->DiagramColumns; }

private:
    TQBHeadlessBuilder* FBuilder;
    TQBSelectParser* FParser;
};

// The members initialize in the order of their declaration: the factory has to come before the
// full parser, which is made with it. The full parser gets neither an owner nor the OnNewParser
// call.
TQBHeadlessBuilder::TQBHeadlessBuilder(TParserFactory factory, bool fullBuilder)
    : FFactory(factory ? std::move(factory)
                       : TParserFactory([] { return std::make_unique<TQBSelectParser>(); })),
      FFull(fullBuilder),
      FFullParser(FFactory())
{
}

TQBHeadlessBuilder::~TQBHeadlessBuilder()
{
    Clear();
}

void TQBHeadlessBuilder::Clear()
{
    // Released first, so that no item of another query writes a freed subquery.
    for (auto& query : FQueries)
        query->Parser->Released = true;
    // Removes the last tab first, so the later tabs go before the main query.
    while (!FQueries.empty())
        FQueries.pop_back();
    FSelected.clear();
}

TQBHeadlessBuilder::TQuery& TQBHeadlessBuilder::AddQuery(const QString& caption,
                                                         const QString& parentCaption,
                                                         bool unionMember)
{
    auto query = std::make_unique<TQuery>();
    query->Parser = FFactory();
    query->Owner = std::make_unique<TOwner>(this, query->Parser.get());
    query->Parser->SetQueryOwner(query->Owner.get());
    // A copy taken now: a handler assigned to the builder later reaches only tabs made after it,
    // and the first tab again at the next SetSQL.
    query->Parser->OnParserErrorW = OnParserErrorW;
    query->Parser->Scanner->LineOffset = 0;
    query->Parser->Scanner->ColumnOffset = 0;
    query->UnionMember = unionMember;
    query->ParentCaption = parentCaption;
    // The first tab and UNION members share one numbering and ignore the caption passed in. Only
    // tabs without a parent count, so after "Query 1" and its subquery "Query 1.1" the next member
    // is "Query 2".
    if (unionMember || FQueries.empty()) {
        int members = 0;
        for (const auto& q : FQueries)
            if (q->ParentCaption.isEmpty())
                ++members;
        query->Caption = QStringLiteral("Query %1").arg(members + 1);
    } else {
        query->Caption = caption;
    }
    // Runs before the tab joins the list: during the hook IndexOf gives -1 for this parser and
    // Count does not include it.
    if (OnNewParser)
        OnNewParser(query->Parser.get());
    FQueries.push_back(std::move(query));
    return *FQueries.back();
}

TQBHeadlessBuilder::TQuery* TQBHeadlessBuilder::FindCaption(const QString& caption)
{
    // The first match in tab order wins when captions repeat.
    for (auto& query : FQueries)
        if (query->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return query.get();
    return nullptr;
}

// Finds the parent caption, numbers the new tab among that parent's children and adds it. With
// "Query 1" selected, unnamed subqueries become "Query 1.1" and "Query 1.2"; with "Query 1.1"
// selected, the next is "Query 1.1.1".
TQBQueryTab TQBHeadlessBuilder::AddSubQuery(bool afterSibling, const QString& caption,
                                            const QString& parentCaption)
{
    // With no tab at all the new one becomes the main query, and the caption passed in is dropped.
    if (FQueries.empty()) {
        TQuery& query = AddQuery(QString(), QString(), false);
        return {query.Parser.get(), query.Caption};
    }
    // The parent tab: that of the sibling named by parentCaption, or the selected tab.
    QString parent;
    if (afterSibling) {
        // Without a name the second tab serves as the sibling, or the first when it is alone. A
        // name that is not found falls back to the selected tab as parent.
        const TQuery* sibling = parentCaption.isEmpty()
                                    ? (FQueries.size() > 1 ? FQueries[1].get() : FQueries[0].get())
                                    : FindCaption(parentCaption);
        parent = sibling ? sibling->ParentCaption : FSelected;
    } else {
        parent = FSelected.isEmpty() ? FQueries[0]->Caption : FSelected;
    }
    // The main query and UNION members have no parent, so a sibling of theirs goes under the first
    // tab.
    if (parent.isEmpty())
        parent = FQueries[0]->Caption;
    int children = 0;
    // Named children count as well: after a derived table under "Query 1", the next unnamed one is
    // "Query 1.2".
    for (const auto& q : FQueries)
        if (q->ParentCaption.compare(parent, Qt::CaseInsensitive) == 0)
            ++children;
    const QString generated = parent + u'.' + QString::number(children + 1);
    TQuery& query = AddQuery(caption.isEmpty() ? generated : caption, parent, false);
    // A given caption is also the alias, which is what marks the tab as derived for
    // HasMembersOrDerived.
    if (!caption.isEmpty())
        query.Alias = caption;
    return {query.Parser.get(), query.Caption};
}

int TQBHeadlessBuilder::IndexOf(const TQBSelectParser* parser) const
{
    for (size_t i = 0; i < FQueries.size(); ++i)
        if (FQueries[i]->Parser.get() == parser)
            return int(i);
    return -1;
}

bool TQBHeadlessBuilder::HasMembersOrDerived() const
{
    for (const auto& query : FQueries)
        if (query->UnionMember || !query->Alias.isEmpty())
            return true;
    return false;
}

void TQBHeadlessBuilder::SetSQL(const QString& text)
{
    // The first tab stays with its parser, as a control keeps its own; the others go.
    std::unique_ptr<TQuery> first;
    // Taken out before Clear, so the first parser survives and a pointer from MainParser stays
    // valid across calls.
    if (!FQueries.empty()) {
        first = std::move(FQueries.front());
        FQueries.erase(FQueries.begin());
    }
    Clear();
    FFullParser->ParsedOK = true;
    if (first) {
        first->Parser->Released = false;
        // The kept parser does not go through AddQuery again, so a handler changed since then has
        // to be copied here; OnNewParser is not called for it a second time.
        first->Parser->OnParserErrorW = OnParserErrorW;
        FQueries.push_back(std::move(first));
    } else {
        AddQuery(QString(), QString(), false);
    }
    TQuery& main = *FQueries.front();
    main.Alias.clear();
    FSelected = main.Caption;
    TQBSelectParser* parser = main.Parser.get();
    parser->Scanner->BaseOffset = 0;
    try {
        parser->ParseText(text);
        // Each member from the SELECT after UNION on.
        while (parser->State == qpsUnion && FFull) {
            const int start = parser->UnionStart;
            const int base = parser->Scanner->BaseOffset;
            const int line = parser->UnionLine;
            const int column = parser->UnionColumn;
            const bool all = parser->UnionAll;
            TQuery& member = AddQuery(QString(), QString(), true);
            TQBSelectParser* next = member.Parser.get();
            next->UnionAll = all;
            // Starts are 1-based within the parser's own text, so the bases add up: a UNION start
            // of 20 in the main text gives base 19, and a start of 15 in that member's text gives
            // 19 + 14 = 33 for the next.
            next->Scanner->BaseOffset = base + start - 1;
            next->Scanner->LineOffset = line - 1;
            next->Scanner->ColumnOffset = column - 1;
            // Selected before parsing, so that subqueries opened by this member go under it and
            // not under the previous query.
            FSelected = member.Caption;
            next->ParseText(parser->Scanner->Text.mid(start - 1));
            parser = next;
        }
    } catch (...) {
        // The tabs opened before the error stay in the list.
        FFullParser->ParsedOK = false;
        throw;
    }
    // One failed tab, a subquery included, makes the whole statement count as failed even when
    // nothing was thrown.
    for (const auto& query : FQueries)
        if (!query->Parser->ParsedOK)
            FFullParser->ParsedOK = false;
}

} // namespace harlock
