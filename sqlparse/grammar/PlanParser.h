#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QHash>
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

    // False when the statement does not parse; raises EIBPlanProcFound for a procedure and
    // EIBPlanParser when the statement or its views go beyond the bounds below.
    bool Parse(const QByteArray& statement);
    void Clear();
    int Count() const { return int(FPostOrder.size()); }
    TPlanItem* ItemPostOrder(int index) const;
    TPlanItem* ItemPreOrder(int index) const;
    TPlanItem* Root() const { return FRoot.get(); }

    // Views nest only as deep as the server allows; a cycle in broken metadata stops there.
    static constexpr int kMaxViewDepth = 64;
    // Views that read other views several times multiply their tables; past this many
    // aliases the statement is refused.
    static constexpr int kMaxAliases = 100000;

private:
    // What a statement gives its plan items, recorded once per statement or view and
    // replayed under each alias the view is read by.
    struct TOp {
        enum TKind : uint8_t { opOpen, opClose, opAlias, opView };
        TKind Kind;
        QByteArray Alias;
        QByteArray Table;
    };
    using TOps = std::vector<TOp>;
    struct TCte {
        QByteArray Name;
        TParserSection* Select;
        bool Expanding;
        bool ReadsItself = false;
    };

    TCommonParser& Parser();
    void RecordStatement(TParserSection* statement, TOps& ops);
    void Record(TParserSection* section, const QByteArray& prefix, TOps& ops,
                std::vector<TCte>& ctes);
    void RecordWith(TParserSection* with, const QByteArray& prefix, TOps& ops,
                    std::vector<TCte>& ctes);
    void RecordTableRef(TParserSection* tableRef, const QByteArray& prefix, TOps& ops,
                        std::vector<TCte>& ctes);
    const TOps* ViewOps(const QByteArray& table);
    void Replay(TPlanItem* item, const TOps& ops, const QByteArray& prefix, int depth);
    void BuildLists(TPlanItem* item);

    const IPlanParserDatabase* FDatabase;
    std::unique_ptr<TPlanItem> FRoot;
    std::vector<TPlanItem*> FPostOrder;
    std::vector<TPlanItem*> FPreOrder;
    std::unique_ptr<TCommonParser> FParser; // the grammar, compiled once
    // Recorded views by name; null for a name that is no view or whose source does not parse.
    QHash<QByteArray, std::shared_ptr<const TOps>> FViewOps;
    int FAliasCount = 0;
};

} // namespace harlock
