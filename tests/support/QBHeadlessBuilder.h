#pragma once

// A query builder without a diagram, for tests and benchmarks: the query tabs of a
// full builder (main query, UNION members, subqueries and derived tables), each with
// a plain parser of the chosen dialect.

#include "sqlparse/qb/QBOwner.h"
#include "sqlparse/qb/QBParser.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TQBHeadlessBuilder {
public:
    using TParserFactory = std::function<std::unique_ptr<TQBSelectParser>()>;

    struct TQuery {
        std::unique_ptr<TQBSelectParser> Parser;
        std::unique_ptr<TQBParserOwner> Owner;
        QString Caption;
        QString Alias;
        QString ParentCaption; // empty for the main query and UNION members
        bool UnionMember = false;
    };

    // Without a factory every tab gets a base-dialect parser.
    explicit TQBHeadlessBuilder(TParserFactory factory = {}, bool fullBuilder = true);
    ~TQBHeadlessBuilder();
    TQBHeadlessBuilder(const TQBHeadlessBuilder&) = delete;
    TQBHeadlessBuilder& operator=(const TQBHeadlessBuilder&) = delete;

    bool OnlySelect = false;
    // Column names the diagram would list (alias-or-name "." column).
    QStringList DiagramColumns;
    TQBParserErrorEventW OnParserErrorW;
    // Called on every new parser before it parses (dialect settings).
    std::function<void(TQBSelectParser*)> OnNewParser;

    // Clears the tabs and parses the text: the main query, then each UNION member
    // from the SELECT after UNION on. The parse error passes on.
    void SetSQL(const QString& text);
    void Clear();

    int Count() const { return int(FQueries.size()); }
    TQuery& Query(int index) { return *FQueries[size_t(index)]; }
    TQBSelectParser* MainParser() { return FQueries.empty() ? nullptr : FQueries[0]->Parser.get(); }
    TQBSelectParser* FullParser() { return FFullParser.get(); }
    QString SelectedCaption() const { return FSelected; }
    // A UNION member or derived table was given a tab: the main query's text alone is
    // not the whole statement.
    bool HasMembersOrDerived() const;
    int IndexOf(const TQBSelectParser* parser) const;
    bool ParsedOK() const { return FFullParser->ParsedOK; }

private:
    class TOwner;
    friend class TOwner;

    TQuery& AddQuery(const QString& caption, const QString& parentCaption, bool unionMember);
    TQBQueryTab AddSubQuery(bool afterSibling, const QString& caption, const QString& parentCaption);
    TQuery* FindCaption(const QString& caption);

    TParserFactory FFactory;
    bool FFull;
    std::unique_ptr<TQBSelectParser> FFullParser;
    std::vector<std::unique_ptr<TQuery>> FQueries;
    QString FSelected;
};

} // namespace harlock
