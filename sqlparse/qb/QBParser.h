#pragma once

// The query model of one statement of the query builder: the FROM list with its
// columns and parameters, joins, WHERE and HAVING condition trees, GROUP BY, ORDER BY
// and VALUES, the operator table and the text format; and TQBSelectParser, which owns
// one model and its scanner. Items and lists write their own SQL text.

#include "sqlparse/qb/QBJoinKind.h"
#include "sqlparse/qb/QBModelListener.h"
#include "sqlparse/qb/QBParamDirection.h"
#include "sqlparse/qb/QBOwner.h"
#include "sqlparse/qb/QBScanner.h"
#include "sqlparse/qb/QBScriptFormat.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace harlock {

class TQBSelectParser;
class TQBCollection;
class TQBTableDef;
class TQBTableDefs;
class TQBFunctionDefs;
class TQBCriterions;

// The text made one line: line breaks become blanks, runs of blanks one blank, one
// trailing blank cut.
QString FlattenSQL(const QString& text);

// Item kinds of TQBFunctionDef::Kind.
enum : uint8_t {
    qikPlain = 0,
    qikFunction = 1,
    qikColumn = 2,
    qikNumber = 3,
    qikConstant = 4,
    qikString = 5,
    qikExpression = 6,
    qikParameter = 7,
};

// Statement kinds.
enum : uint8_t { qskSelect = 0, qskInsert = 1, qskUpdate = 2, qskDelete = 3 };

// Parameter directions of TQBFieldDef::ParamType: qptInput, qptOutput, qptInputOutput
// (sqlparse/qb/QBParamDirection.h).


// ---------------------------------------------------------------------------
// Collections

class TQBCollectionItem {
public:
    explicit TQBCollectionItem(TQBCollection* collection);
    virtual ~TQBCollectionItem();
    TQBCollectionItem(const TQBCollectionItem&) = delete;
    TQBCollectionItem& operator=(const TQBCollectionItem&) = delete;

    TQBCollection* Collection() const { return FCollection; }
    int Index() const;

    TQBSelectParser* Parser = nullptr;

    virtual TQBSelectParser* GetParser() const;
    virtual void SetParser(TQBSelectParser* parser);
    virtual QString QuoteIdent(const QString& s) const;
    virtual bool SameName(const QString& a, const QString& b) const;
    QString FormatFunctionName(const QString& s) const;
    QString FormatKeyword(const QString& s) const;
    virtual void Assign(const TQBCollectionItem& source);

    // The bound parser, or none while that parser is being destroyed.
    TQBSelectParser* LiveParser() const;

private:
    friend class TQBCollection;
    TQBCollection* FCollection = nullptr;
};

class TQBCollection {
public:
    TQBCollection() = default;
    virtual ~TQBCollection();
    TQBCollection(const TQBCollection&) = delete;
    TQBCollection& operator=(const TQBCollection&) = delete;

    TQBSelectParser* Parser = nullptr;

    virtual void SetParser(TQBSelectParser* parser);
    virtual bool SameName(const QString& a, const QString& b) const;

    int Count() const { return int(FItems.size()); }
    // Raises "List index out of bounds (%d)" for an index out of range.
    TQBCollectionItem* ItemAt(int index) const;
    TQBCollectionItem* AddItem();
    TQBCollectionItem* InsertItem(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TQBCollectionItem* item) const { return int(FItems.indexOf(item)); }
    void Move(int from, int to) { FItems.move(from, to); }

    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    virtual void Assign(const TQBCollection& source);

    TQBSelectParser* LiveParser() const;

protected:
    // A new item of the collection's item class, appended.
    virtual TQBCollectionItem* NewItem() = 0;
    // Delete is about to free the item (Clear tells nothing).
    virtual void ItemRemoving(TQBCollectionItem*) {}

private:
    friend class TQBCollectionItem;
    QList<TQBCollectionItem*> FItems;
    int FUpdateCount = 0;
};

template <class Item, class Base = TQBCollection>
class TQBTypedCollection : public Base {
public:
    using Base::Base;
    Item* Items(int index) const { return static_cast<Item*>(Base::ItemAt(index)); }
    Item* Add() { return static_cast<Item*>(Base::AddItem()); }
    Item* Insert(int index) { return static_cast<Item*>(Base::InsertItem(index)); }
};

// ---------------------------------------------------------------------------
// Expression items

class TQBFunctionDef : public TQBCollectionItem {
public:
    explicit TQBFunctionDef(TQBCollection* collection);
    ~TQBFunctionDef() override;

    bool IsSubQuery = false;
    QString Text;
    TQBFunctionDefs* Arguments = nullptr;
    uint8_t Kind = 0;
    bool OuterMark = false;
    // A column the text named without a qualifier: with more than one table in the
    // FROM list it is written without one, since the model cannot tell its table.
    bool Unqualified = false;
    // Read from a text that names no column (1 + 1, UPPER('a')): grouping by it alone
    // changes the rows, grouping by it beside others does not.
    bool ColumnFree = false;
    // Cleared by Qt when the subquery's parser is freed.
    QPointer<TQBSelectParser> SubQuery;

    virtual QString GetName() const { return Text; }
    virtual QString GetText();
    virtual void SetText(const QString& s);
    virtual void SetKind(uint8_t k);
    virtual void ClearItem();
    void SetParser(TQBSelectParser* parser) override;
    void Assign(const TQBCollectionItem& source) override;

    // The first table met going up through the lists that own this item.
    TQBTableDef* OwningTable() const;
    // The item text of a plain column reference: no arguments and kind 2.
    bool IsPlainColumn() const;
    // Nothing to write: no name, and not a string (an empty string is a value).
    bool IsBlank() const;
};

class TQBFunctionDefs : public TQBTypedCollection<TQBFunctionDef> {
public:
    explicit TQBFunctionDefs(TQBCollectionItem* ownerItem) : OwnerItem(ownerItem) {}
    ~TQBFunctionDefs() override { Clear(); }

    QString FunctionName;
    TQBCollectionItem* OwnerItem = nullptr;
    bool IsSubQuery = false;
    QPointer<TQBSelectParser> SubQuery;

    virtual QString GetText();
    virtual QString GetSubQueryText();
    void Assign(const TQBCollection& source) override;

protected:
    TQBCollectionItem* NewItem() override;
};

class TQBCriterias;

class TQBFieldDef : public TQBFunctionDef {
public:
    explicit TQBFieldDef(TQBCollection* collection);
    ~TQBFieldDef() override;

    QString Alias;
    int Number = 0;
    uint8_t ParamType = qptOutput;
    uint8_t DataType = 0;
    QVariant Value;
    QString ValueText;
    // The name a procedure argument without a value was written with (":" name), when it
    // differs from its parameter's name; the argument is written so again.
    QString ArgumentName;
    bool IsCase = false;
    TQBCriterias* CaseConditions = nullptr;
    TQBFunctionDefs* CaseResults = nullptr;

    virtual QString MakeUniqueAlias(const QString& base, bool force) const;
    QString GetName() const override { return IsCase ? Alias : Text; }
    void ClearItem() override;
    void SetKind(uint8_t k) override;
    QString GetText() override;
    void SetParser(TQBSelectParser* parser) override;
    void Assign(const TQBCollectionItem& source) override;

    void MoveToNumber(int n);
    // The table of a TQBTableDefs that holds this column, or none.
    TQBTableDef* Table() const;
    TQBTableDefs* TableList() const;
    bool IsInputParameter() const { return ParamType == qptInput || ParamType == qptInputOutput; }
    // The text GROUP BY uses for this column.
    QString ExpressionText();
    // The CASE expression without its alias.
    QString CaseText();

private:
    friend class TQBTableDef;
    // Freed as a moved column: no renumbering, no ORDER BY cascade.
    bool FDetached = false;
};

class TQBFieldDefs : public TQBTypedCollection<TQBFieldDef, TQBFunctionDefs> {
public:
    using TQBTypedCollection::TQBTypedCollection;
    ~TQBFieldDefs() override;

    TQBFieldDef* FindByAlias(const QString& s) const;
    TQBFieldDef* FindByName(const QString& s) const;
    QString GetText() override;

protected:
    TQBCollectionItem* NewItem() override;
};

// ---------------------------------------------------------------------------
// FROM list

// TableKind values: a table or view, or a selectable procedure.
enum : uint8_t { qbtkTable = 0, qbtkProcedure = 1 };

class TQBTableDef : public TQBCollectionItem {
public:
    explicit TQBTableDef(TQBCollection* collection);
    ~TQBTableDef() override;

    QString Alias;
    TQBFieldDefs* Fields = nullptr;
    QString Name;
    uint8_t TableKind = 0;
    QStringList Suffix;
    // Read after CROSS JOIN: written so after the table before it when no join
    // connects the two.
    bool CrossJoined = false;

    void SetParser(TQBSelectParser* parser) override;
    void Assign(const TQBCollectionItem& source) override;

    void SetTableName(const QString& s);
    void SetTableAlias(const QString& s);
    void AdoptColumns(const QStringList& datasetFields);
    // The table reference of the FROM list, and a procedure's argument list.
    virtual QString GetText();
    virtual QString GetArgumentList();
    bool IsBlank() const { return Name.trimmed().isEmpty() && Alias.trimmed().isEmpty(); }
    TQBTableDefs* Tables() const;
    // What qualifies its columns: the alias, else the name; a packaged procedure without
    // an alias by the procedure's name alone.
    QString ColumnQualifier() const;
};

class TQBTableDefs : public TQBTypedCollection<TQBTableDef> {
public:
    TQBTableDefs() = default;
    ~TQBTableDefs() override;

    // Some column of some table has an alias of that name.
    bool AliasInUse(const QString& alias) const;
    TQBTableDef* FindTableByAlias(const QString& s) const;
    TQBTableDef* FindTableByName(const QString& s) const;
    TQBTableDef* FindTable(const QString& s) const;
    int TotalFieldCount() const;
    TQBFieldDef* FindFieldByNumber(int n) const;
    // FindFieldByNumber for every number from 0 to TotalFieldCount() - 1, in one pass.
    QList<TQBFieldDef*> FieldsByNumber() const;
    QString MakeUniqueAlias(const QString& base, bool force) const;
    bool HasProcedure() const;
    // The select list and the FROM clause of the statement.
    virtual QString GetText();
    // One join chain of the FROM clause; raises "Cannot build right JOIN expression
    // for this query" when no order of the tables meets the join kinds.
    virtual QString WriteJoinChain(const QList<TQBTableDef*>& group);
    void EndUpdate() override;
    // Tells the parser's model listeners about a table a caller added and filled in.
    void AnnounceAdded(TQBTableDef* table);

protected:
    TQBCollectionItem* NewItem() override;
    void ItemRemoving(TQBCollectionItem* item) override;
};

// FindTableByAlias for many look-ups while the tables and their aliases stay unchanged.
class TQBTableAliasIndex {
public:
    explicit TQBTableAliasIndex(const TQBTableDefs* tables);
    TQBTableDef* Find(const QString& alias) const;

private:
    // Equal keys exactly when SameName holds; none for a text the key cannot fold.
    std::optional<QString> Key(const QString& s) const;

    const TQBTableDefs* FTables;
    bool FCaseSensitive = true;
    bool FComplete = true;
    QHash<QString, TQBTableDef*> FFirst;
};

// ---------------------------------------------------------------------------
// Joins

class TQBJoinDef : public TQBCollectionItem {
public:
    using TQBCollectionItem::TQBCollectionItem;

    QString Operator = QStringLiteral("=");
    uint8_t JoinKind = jkInner;
    QString LeftAlias;
    QString RightAlias;
    QString LeftField;
    QString RightField;
    TQBTableDef* LeftTable = nullptr;
    TQBTableDef* RightTable = nullptr;
    QString HostAlias;
    TQBTableDef* HostTable = nullptr;
    uint8_t Flags[4] = {0, 0, 0, 0};
    bool Verbatim = false;
    bool Reversed = false;
    QString LeftTail;
    QString RightTail;
    bool LeftIsExpression = false;
    bool RightIsExpression = false;

    // Raises "Cannot bind JOIN expression" for an alias that names no table. The index,
    // when given, is one of the parser's tables.
    void ResolveTables(const TQBTableAliasIndex* index = nullptr);
    // The join condition, in brackets.
    virtual QString GetText();
    void Assign(const TQBCollectionItem& source) override;
};

class TQBJoinDefs : public TQBTypedCollection<TQBJoinDef> {
public:
    TQBJoinDefs() = default;
    ~TQBJoinDefs() override;
    TQBJoinDef* Add();
    void ResolveAll();
    int IndexOfTable(const QString& alias) const;
    void DeleteJoinsOfTable(const QString& alias);
    TQBJoinDef* Find(const QString& leftAlias, const QString& leftField,
                     const QString& rightField, const QString& rightAlias) const;
    // Tells the parser's model listeners about a join a caller added and filled in, or changed.
    void AnnounceAdded(TQBJoinDef* join);
    void AnnounceChanged(TQBJoinDef* join);

protected:
    TQBCollectionItem* NewItem() override;
    void ItemRemoving(TQBCollectionItem* item) override;
};

// ---------------------------------------------------------------------------
// Conditions

class TQBCriterion : public TQBCollectionItem {
public:
    explicit TQBCriterion(TQBCollection* collection);
    ~TQBCriterion() override;

    TQBCriterions* SubCriteria = nullptr;
    QString OperatorCaption;
    TQBFunctionDefs* Operands = nullptr;
    TQBFunctionDef* LeftOperand = nullptr;
    int SourceTag = 0;

    virtual QString GetText();
    void SetParser(TQBSelectParser* parser) override;
    void Assign(const TQBCollectionItem& source) override;
    QString QuoteIdent(const QString& s) const override;

private:
    QString OperandText(TQBFunctionDef* operand);
};

class TQBCriterions : public TQBTypedCollection<TQBCriterion> {
public:
    TQBCriterions() = default;
    explicit TQBCriterions(TQBCriterion* ownerItem) : OwnerItem(ownerItem) {}
    ~TQBCriterions() override;

    uint8_t GroupKind = 0;
    TQBCriterion* OwnerItem = nullptr;

    virtual QString GetText();
    void Assign(const TQBCollection& source) override;

protected:
    TQBCollectionItem* NewItem() override;
    QString FormatKeyword(const QString& s) const;
};

class TQBWhereItems : public TQBCriterions {
public:
    // The WHERE clause.
    QString GetClauseText();
};

class TQBHavingItems : public TQBCriterions {
public:
    // The HAVING clause (only with a GROUP BY entry).
    QString GetClauseText();
};

class TQBCriterias {
public:
    explicit TQBCriterias(TQBSelectParser* parser) : Parser(parser) {}
    ~TQBCriterias() { Clear(); }
    TQBCriterias(const TQBCriterias&) = delete;
    TQBCriterias& operator=(const TQBCriterias&) = delete;

    TQBSelectParser* Parser = nullptr;

    TQBCriterions* Add();
    void Clear();
    int Count() const { return int(FGroups.size()); }
    TQBCriterions* Items(int index) const;
    void Assign(const TQBCriterias& source);
    void SetParser(TQBSelectParser* parser);

private:
    QList<TQBCriterions*> FGroups;
};

// ---------------------------------------------------------------------------
// Operators

class TQBOperator : public TQBCollectionItem {
public:
    using TQBCollectionItem::TQBCollectionItem;

    int Count = 1;
    QString Prefix;
    QString Relate;
    QString Caption;
    QString Name;
    QString Postfix;
    bool CommaList = false;
    QStringList Alternatives;

    void Assign(const TQBCollectionItem& source) override;
};

class TQBOperators : public TQBTypedCollection<TQBOperator> {
public:
    TQBOperators() = default;
    ~TQBOperators() override;
    void Assign(const TQBCollection& source) override;
    TQBOperator* FindOperatorByCaption(const QString& s) const;
    TQBOperator* FindOperatorByName(const QString& s) const;
    TQBOperator* MatchOperator(const QString& s, bool* partial) const;
    // Appends one row; caption and name equal.
    TQBOperator* AddRow(const QString& captionAndName, int count = 1, const QString& prefix = {},
                        const QString& postfix = {}, const QString& relate = {},
                        bool commaList = false);

protected:
    TQBCollectionItem* NewItem() override;
};

// ---------------------------------------------------------------------------
// String lists

class TQBStringList : public QStringList {
public:
    explicit TQBStringList(TQBSelectParser* parser) : Parser(parser) {}
    virtual ~TQBStringList() = default;
    TQBStringList(const TQBStringList&) = default;
    TQBStringList& operator=(const TQBStringList&) = default;
    TQBSelectParser* Parser = nullptr;
};

class TQBOrderByItems : public TQBStringList {
public:
    using TQBStringList::TQBStringList;

    QList<int> Directions;

    int Add(const QString& s) { return AddWithDirection(s, 0); }
    int AddWithDirection(const QString& s, int direction);
    void Delete(int index);
    void Clear();
    int Direction(int index) const
    {
        return index >= 0 && index < Directions.size() ? Directions[index] : 0;
    }
    void Assign(const TQBOrderByItems& source);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    virtual QString GetClauseText();

private:
    int FUpdateCount = 0;
};

class TQBGroupByItems : public TQBStringList {
public:
    using TQBStringList::TQBStringList;
    virtual QString GetClauseText();
};

class TQBValuesItems : public TQBStringList {
public:
    using TQBStringList::TQBStringList;

    bool IsSubQuery = false;
    QPointer<TQBSelectParser> SubQuery;

    void Clear()
    {
        QStringList::clear();
        IsSubQuery = false;
    }
    virtual QString GetClauseText();
};

// ---------------------------------------------------------------------------
// The parser: owner of one model and its scanner. It reads one statement into the
// model (a state machine over the scanner's tokens, one handler per clause) and
// answers the dialect questions of the writers.

// Parse states.
enum : uint8_t {
    qpsStart = 0,
    qpsError = 1,
    qpsFinished = 2,
    qpsOptions = 3,
    qpsColumns = 4,
    qpsInto = 5,
    qpsFrom = 6,
    qpsTableList = 7,
    qpsWhere = 8,
    qpsGroupBy = 9,
    qpsHaving = 10,
    qpsOrderBy = 11,
    qpsTail = 12,
    qpsUnion = 13,
    qpsTarget = 14,
    qpsInsertValues = 15,
    qpsDerived = 16,
};

// Subqueries and derived tables nested deeper end the parse with a general error.
constexpr int kQBMaxNesting = 256;

using TQBParserErrorEventW = std::function<void(TQBSelectParser* sender, const QString& message,
                                                const QString& token, int line, int column)>;

class TQBSelectParser : public QObject {
    Q_OBJECT
public:
    explicit TQBSelectParser(QObject* owner = nullptr);
    ~TQBSelectParser() override;

    bool Released = false;
    TQBValuesItems* Values = nullptr;
    bool UnionAll = false;
    uint8_t StatementKind = qskSelect;
    TQBSQLScanner* Scanner = nullptr;
    bool ParsedOK = true;
    uint8_t State = 0;
    TQBTableDefs* Tables = nullptr;
    QStringList AllColumnNames;
    TQBJoinDefs* Joins = nullptr;
    TQBWhereItems* Where = nullptr;
    TQBOrderByItems* OrderBy = nullptr;
    TQBGroupByItems* GroupBy = nullptr;
    TQBHavingItems* Having = nullptr;
    // The aggregates offered for a column, and those of two arguments: recognised as
    // aggregates, never offered.
    QStringList Aggregates;
    QStringList PairAggregates;
    TQBOperators* Operators = nullptr;
    bool Distinct = false;
    TQBScriptFormat* ScriptFormat = nullptr;
    bool SelectAll = false;
    // Target columns of an INSERT or UPDATE without values.
    QStringList TargetColumns;
    // INSERT ... DEFAULT VALUES.
    bool DefaultValues = false;
    QString LastTableName;
    QString CurrentTable;
    QString JoinLeftTable;
    QString JoinRightTable;
    uint8_t PendingJoinKind = jkInner;
    int ErrorCode = 0;
    TQBParserErrorEventW OnParserErrorW;
    // Where the SELECT after UNION [ALL] begins (state 13): 1-based index into the
    // scanner's text, with its line and column.
    int UnionStart = 0;
    int UnionLine = 0;
    int UnionColumn = 0;
    // Subquery nesting of this parser's statement (0 for the main query).
    int Depth = 0;

    TQBParserOwner* QueryOwner() const { return FQueryOwner; }
    void SetQueryOwner(TQBParserOwner* owner) { FQueryOwner = owner; }

    // The parser does not own its listeners; each removes itself before it goes.
    void AddModelListener(TQBModelListener* listener);
    void RemoveModelListener(TQBModelListener* listener);
    // Calls every listener, in the order they were added.
    void NotifyModelListeners(const std::function<void(TQBModelListener*)>& call) const;

    // The entry of the owner: an empty text only clears the model.
    void ParseText(const QString& text);
    virtual void Clear();
    // The caption of the last derived table: one value for the whole program.
    static QString LastDerivedCaption();
    static void SetLastDerivedCaption(const QString& caption);
    void PropagateParseResult(bool isFullBuilder, bool ok);
    virtual bool IsJoinWord(const QString& text) const;
    virtual bool NeedsBlankBetween(const QString& previous, const QString& current,
                                   TQBTokenKinds currentKind, TQBTokenKinds previousKind) const;
    virtual int GetErrorCode(const QString& token, TQBTokenKinds kind) const;
    // Raises the error at the token (1-based start in the scanner's text; the current
    // token's when 0) after the error event was told.
    [[noreturn]] void ReportError(int code, const QString& token, int line, int column, int start = 0);

    virtual bool GetNamesCaseSensitive() const { return FNamesCaseSensitive; }
    virtual void SetNamesCaseSensitive(bool value) { FNamesCaseSensitive = value; }
    virtual QString GetAggregatesText() const { return QStringLiteral("SUM,MIN,MAX,AVG,COUNT"); }
    virtual QString GetPairAggregatesText() const { return QString(); }
    virtual void LoadAggregates(const QStringList& extra = {});
    virtual void LoadOperators();
    // The statement text written from the model.
    virtual QString GetSQL();
    // The statement, or for an empty SELECT its head with an asterisk and FROM.
    QString GetDisplaySQL();
    // A date, time or timestamp argument of a procedure as the dialect writes it,
    // quoted; empty when the user's formats apply.
    virtual QString FormatDateTimeValue(uint8_t dataType, const QVariant& value) const;
    // An argument-less function call is written with "()".
    virtual bool GetEmptyArgumentBrackets() const { return true; }
    // A procedure without argument values is written with "()".
    virtual bool GetEmptyProcedureBrackets() const { return true; }
    virtual QString GetAliasSeparator() const { return QStringLiteral(" "); }
    // The query is the main query of its builder (true without a builder).
    virtual bool IsMainQuery() const;
    // The name is the alias of one of the builder's queries.
    virtual bool IsSubQueryAlias(const QString& name) const;

    QString FormatKeyword(const QString& s) const;
    QString FormatFunctionName(const QString& s) const;
    // One of Aggregates or PairAggregates.
    bool IsAggregateName(const QString& s) const;
    // The text calls an aggregate of either list.
    bool ContainsAggregateCall(const QString& text) const;
    // Sets the format by assignment (nothing for the parser's own object).
    void SetScriptFormat(TQBScriptFormat* format);
    bool Destroying() const { return FDestroying; }
    // "SELECT " with DISTINCT or ALL.
    QString SelectHead() const;

protected:
    virtual TQBSQLScanner* CreateScanner() { return new TQBSQLScanner(); }

    virtual void Parse();
    virtual void ParseStatementKind();
    virtual void ParseSelectOptions();
    virtual void ParseInto();
    virtual void ParseColumnList();
    virtual void ParseFrom();
    virtual void ParseTableList();
    virtual TQBTableDef* ParseTableReference();
    virtual void ParseProcedureArguments(TQBTableDef* table);
    virtual void ParseJoin();
    virtual void ParsePlan();
    virtual void ParseWhere();
    virtual void ParseGroupBy();
    virtual void ParseHaving();
    virtual void ParseOrderBy();
    virtual void ParseTail();
    virtual void ParseTargetTable();
    virtual void ParseInsertValues();
    virtual void ParseSelectItem();
    virtual void ParseConditions(TQBCriterions* target);
    // Reads one expression from the current token into item; leaves the token after
    // it. Flags: 1 adds a missing table for a qualified column, 2 allows an alias.
    virtual void ParseExpression(TQBFunctionDef* item, TQBTableDef** table, int flags,
                                 const QStringList& stopExemptions, TQBTokenKinds stopKinds);

    // Token helpers over the scanner.
    const QString& Tok() const { return Scanner->Token; }
    TQBTokenKinds TokKind() const { return Scanner->Kind; }
    bool AtEnd() const { return Scanner->Kind & qtkEnd; }
    void Next();
    // The token is the unquoted word (any case).
    bool IsWord(const QString& word) const;
    // The token is the single delimiter character.
    bool IsChar(QChar ch) const;
    // The token came from inside quotes.
    bool TokenQuoted() const;
    // The token is a keyword and nothing else a name could be.
    bool IsPlainKeyword() const;
    // The token is a keyword that stands for a value or begins one (CURRENT_DATE,
    // NULL, TRIM(...), DATE '...').
    bool IsValueKeyword();
    // The token is a character set introducer before a string (_UTF8 'x').
    bool IsIntroducer();
    // The next token (peeked) is the word.
    bool NextIsWord(const QString& word);
    // The current token and each identifier after a "." appended to parts, the token after
    // the name left current; unquoted takes each part as the name it is (doubled quotes of
    // a quoted part made single). A "." without an identifier after it sets the error
    // state: false.
    bool ReadNameParts(QStringList& parts, bool unquoted = false);
    // An expression with no table read into item; false (the error state set) on an error
    // or when nothing was read.
    bool ParseOperand(TQBFunctionDef* item, int flags, const QStringList& stopExemptions,
                      TQBTokenKinds stopKinds);
    // A "(+)" after an operand: marks it an outer join's and steps past.
    void TakeOuterMark(TQBFunctionDef* item);
    // The text of the bracketed query that begins at the current SELECT token; leaves
    // the token at the closing bracket. Sets the error state when the bracket does
    // not close.
    QString CutBracketed();
    // A new subquery tab with the text, its scanner placed at start (1-based index,
    // line, column of the SELECT); none (error state) without a full builder. A derived
    // table asks the owner for a derived-table tab.
    TQBSelectParser* ParseSubQuery(const QString& text, int start, int line, int column,
                                   bool afterSibling, const QString& caption,
                                   const QString& parentCaption, QString* tabCaption,
                                   bool derived = false);
    // The subquery of the "(" SELECT at the current token, the token left at the closing
    // bracket; none on an error.
    TQBSelectParser* ParseBracketedSubQuery();
    void ParseDerivedTable(bool asChild);
    void ParseJoinCondition(uint8_t joinKind, bool continues);
    void ParseOnCondition();
    void ParseCase(TQBFieldDef* item, TQBTableDef** table);
    void ParseCriterion(TQBCriterion* criterion);
    // UNION [ALL] SELECT at the current token: state 13.
    bool ParseUnionStart();
    // The state of the clause at the current token, after the clause of state after:
    // the end, UNION, GROUP BY, HAVING, ORDER BY (each only after the ones before it),
    // or the tail.
    void ParseNextClause(uint8_t after);
    // The comma-separated expressions of GROUP BY or ORDER BY up to the next clause;
    // take is given each one's text, the token after it current. A plain keyword ends
    // the list; with tableNames, not one that names a table. False on an error.
    bool ParseExpressionList(bool tableNames, const std::function<void(const QString&)>& take);
    TQBTableDef* HolderTable(bool create);
    TQBTableDef* MergeTable(TQBTableDef* definition);
    QString FormatToken(const QString& text, TQBTokenKinds kind) const;
    QString RequoteToken(const QString& text, TQBTokenKinds kind, QChar quote) const;
    // The rebuilt text of the last expression read.
    QString FLastExpressionText;

private:
    struct TCondNode;
    std::unique_ptr<TCondNode> ParseOrGroup(TQBCriterions* scratch, int nesting);
    std::unique_ptr<TCondNode> ParseAndGroup(TQBCriterions* scratch, int nesting);
    std::unique_ptr<TCondNode> ParseNotGroup(TQBCriterions* scratch, int nesting);
    std::unique_ptr<TCondNode> ParseJoinedGroup(uint8_t kind, TQBCriterions* scratch, int nesting);
    std::unique_ptr<TCondNode> ParseConditionPrimary(TQBCriterions* scratch, int nesting);
    bool BracketIsOperand();
    bool StartsCriterion();

    bool FNamesCaseSensitive = false;
    bool FDestroying = false;
    TQBParserOwner* FQueryOwner = nullptr;
    QList<TQBModelListener*> FModelListeners;
    int FJoinOpenBrackets = 0;
    // The table reference just read ended in CROSS JOIN: the next table follows as after a comma.
    bool FCrossJoinRead = false;
};

// Whether the text refers to key as a whole qualifier: key + "." at the start or
// after a character that is neither an identifier character nor an identifier quote,
// outside string literals.
bool ContainsQualifier(const QString& text, const QString& key, bool caseSensitive);

} // namespace harlock
