#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace harlock {

// Resolves the aliases of a server's query plan back to tables: the statement (not the plan)
// is parsed with the SQL grammar into one item per query scope, each with the (alias, table)
// pairs visible in it; views are expanded under their alias prefix ("V T").

class EIBPlanParser : public Exception {
public:
    using Exception::Exception;
};
class EIBPlanListBounds : public EIBPlanParser {
public:
    EIBPlanListBounds() : EIBPlanParser(QStringLiteral("Invalid PlanItem index")) {}
};
class EIBPlanProcFound : public EIBPlanParser {
public:
    explicit EIBPlanProcFound(const QString& text);
};

// What the plan parser asks of the database: whether a name is a procedure, and the
// source of a view. Names come normalised (unquoted as written, or upper case).
class IPlanParserDatabase {
public:
    virtual ~IPlanParserDatabase() = default;
    virtual bool IsProcedure(const QString& name) const = 0;
    // True with the view's source (its SELECT) when the name is a view.
    virtual bool GetViewSource(const QString& name, QString& source) const = 0;
};

class TIBPlanParser;
class TCommonParser;
class TParserSection;

struct TAliasRec {
    QByteArray TableName;
    QByteArray Alias;
};

class TPlanItem {
public:
    TPlanItem(TIBPlanParser* owner, TPlanItem* parent) : FOwner(owner), FParent(parent) {}

    int Count() const { return int(FItems.size()); }
    TPlanItem* GetItem(int index) const;
    // The table of the first alias equal to the text without regard to case; empty when none.
    QByteArray FindTable(const QByteArray& alias) const;
    void Clear() { FItems.clear(); }

    TPlanItem* Parent() const { return FParent; }
    TIBPlanParser* Owner() const { return FOwner; }
    const QList<TAliasRec>& Aliases() const { return FAliases; }
    void AddAlias(const QByteArray& alias, const QByteArray& table);
    TPlanItem* AddChild();

private:
    TIBPlanParser* FOwner;
    TPlanItem* FParent;
    std::vector<std::unique_ptr<TPlanItem>> FItems;
    QList<TAliasRec> FAliases;
};

class TIBPlanParser {
public:
    explicit TIBPlanParser(const IPlanParserDatabase* database);
    ~TIBPlanParser();

    // False when the statement does not parse; raises EIBPlanProcFound for a procedure.
    bool Parse(const QByteArray& statement);
    void Clear();
    int Count() const { return int(FPostOrder.size()); }
    TPlanItem* ItemPostOrder(int index) const;
    TPlanItem* ItemPreOrder(int index) const;
    TPlanItem* Root() const { return FRoot.get(); }

private:
    void Walk(TCommonParser& parser, TPlanItem* item, TParserSection* section,
              const QByteArray& prefix);
    void TableReference(TCommonParser& parser, TPlanItem* item, TParserSection* tableRef,
                        const QByteArray& prefix);
    void ExpandView(TPlanItem* item, const QByteArray& alias, const QByteArray& table);
    void BuildLists(TPlanItem* item);

    const IPlanParserDatabase* FDatabase;
    std::unique_ptr<TPlanItem> FRoot;
    std::vector<TPlanItem*> FPostOrder;
    std::vector<TPlanItem*> FPreOrder;
    QByteArray FGrammar;
    int FViewDepth = 0;
};

} // namespace harlock
