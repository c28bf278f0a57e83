#pragma once

// What the statement parser asks of the query builder control that owns it: the
// only-select switch, the full builder with its query tabs (subqueries and UNION
// members each get a tab with a parser of their own), the main-query test and the
// columns of the diagram.

#include <QString>
#include <QStringList>

namespace harlock {

class TQBSelectParser;

// One query tab of a full builder: its parser and caption.
struct TQBQueryTab {
    TQBSelectParser* Parser = nullptr;
    QString Caption;

    explicit operator bool() const { return Parser != nullptr; }
};

class TQBParserOwner {
public:
    virtual ~TQBParserOwner() = default;

    // Statements other than SELECT are refused.
    virtual bool OnlySelect() const = 0;
    // A full builder stands above this query: subqueries, derived tables and UNION
    // members can be given tabs of their own.
    virtual bool HasFullBuilder() const = 0;
    // The full builder's own parser, on which a subquery's result is propagated; none
    // without a full builder.
    virtual TQBSelectParser* FullParser() = 0;
    // A new subquery tab. With afterSibling it follows the last sibling of the tab
    // captioned parentCaption, otherwise it becomes a child of the selected tab; a
    // non-empty caption replaces the generated one and becomes the query's alias.
    virtual TQBQueryTab AddSubQuery(bool afterSibling, const QString& caption,
                                    const QString& parentCaption) = 0;
    // A new tab for a derived table of the asking query's FROM clause; the arguments as
    // for AddSubQuery. Without an override it is a subquery tab like any other.
    virtual TQBQueryTab AddDerivedTable(bool afterSibling, const QString& alias,
                                        const QString& anchorCaption)
    {
        return AddSubQuery(afterSibling, alias, anchorCaption);
    }
    // A new UNION member tab after the last member.
    virtual TQBQueryTab AddUnionMember(bool unionAll) = 0;
    // Parses the text in that tab's query (its parser's offsets are already set);
    // the parse error passes on.
    virtual void SetQueryText(const TQBQueryTab& tab, const QString& text) = 0;
    virtual void SetQueryAlias(const TQBQueryTab& tab, const QString& alias) = 0;
    virtual void SelectQueryTab(const QString& caption) = 0;
    // The tab count of the full builder (1 without one).
    virtual int QueryCount() const = 0;
    // True without a full builder and for its first query.
    virtual bool IsMainQuery(const TQBSelectParser* parser) const = 0;
    // The aliases of the full builder's queries.
    virtual QStringList QueryAliases() const = 0;
    // Fills the parser's AllColumnNames: alias-or-name "." column of every column of
    // every box on the diagram.
    virtual void ListAllColumnNames(QStringList& names) const = 0;
};

} // namespace harlock
