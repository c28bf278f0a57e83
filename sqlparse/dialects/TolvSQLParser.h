#pragma once

// Statement rewriter of the data-access layer: finds and replaces the clauses of one
// SQL statement (conditions, order, plan, rows, select list), lists its tables with
// their aliases and reads its ORDER BY items. Works on UTF-16 text with 1-based
// character positions (0 = absent) and never talks to the server.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <initializer_list>

namespace harlock {

class TTOLVSQLParser {
public:
    // Statement kinds answered by SetText.
    enum TStatementKind : uint8_t {
        skOther = 0,
        skSelect = 1,
        skUpdate = 2,
        skInsert = 3,
        skDelete = 4,
        skExecuteProcedure = 5,
        skDDL = 6,
        skExecuteBlock = 7,
    };

    // One ORDER BY item: field text, ascending, NULLS FIRST. A row whose item held
    // nothing but separators has three invalid values.
    using TOrderFields = QList<QVariantList>;

    TTOLVSQLParser();
    explicit TTOLVSQLParser(const QString& text);

    uint8_t SetText(const QString& text);
    const QString& Text() const { return FText; }
    uint8_t StatementKind() const { return FKind; }
    bool IsDataStatement() const { return FDataStatement; }
    int StatementStart() const { return FStart; }

    const QStringList& GetTableNames(bool includeProcedures);
    QString GetFromClause();
    void GetFromBounds(int& fromPos, int& endPos);
    QString GetSelectList();
    QString GetGroupByClause(int& groupPos, int& endPos);
    QString GetOrderByClause(int& orderPos, int& endPos);
    QString GetRowsClause(int& rowsPos, int& endPos);
    QString GetPlanClause(int& startPos, int& endPos);
    QString GetWhereClause(int& wherePos, int& endPos);
    TOrderFields GetOrderFields();
    QString GetTargetTable();
    // The tables of the FROM clause whatever the statement kind (not kept).
    QStringList GetFromTableNames(bool includeProcedures);

    QString AddCondition(const QString& condition);
    QString SetWhereCondition(const QString& condition);
    QString ReplaceWhereCondition(const QString& condition);
    QString SetOrderBy(const QString& orderList);
    QString SetRows(const QString& rows);
    QString SetPlan(const QString& plan);
    QString SetSelectList(const QString& selectList);

    // The keyword tests, public for IsWhereAt and IsWhereEndAt.
    bool IsWhereAt(int pos) const;
    bool IsWhereEndAt(int pos) const;

private:
    using TTest = bool (TTOLVSQLParser::*)(int) const;

    QChar At(int pos) const { return pos >= 1 && pos <= FLength ? FText[pos - 1] : QChar(0); }
    QString Mid(int from, int to) const; // text[from … to], both 1-based and inclusive
    QString From(int from) const;        // text[from …]

    using TCharClass = bool (*)(QChar);
    bool WordAt(int pos, const char* word, TCharClass before, TCharClass after,
                bool acceptFirst) const;
    bool EndWordAt(int pos, std::initializer_list<const char*> words, TCharClass before,
                   TCharClass after, int minLeft) const;
    bool DepthZeroWord(const char* word) const;

    bool IsFromAt(int pos) const;
    bool IsGroupAt(int pos) const;
    bool IsOrderAt(int pos) const;
    bool IsRowsAt(int pos) const;
    bool IsPlanAt(int pos) const;
    bool IsIntoAt(int pos) const;
    bool IsByAt(int pos) const;
    bool IsHavingAt(int pos) const;
    bool IsFromEndAt(int pos) const;
    bool IsPlanEndAt(int pos) const;
    bool IsRowsEndAt(int pos) const;

    int ScanFor(int from, TTest test);
    int SkipLead(int pos) const;
    QString ReadToken(int& pos) const;
    void FindWhere(int& wherePos, int& textStart, int& endPos);
    void FindPlan(int& keywordPos, int& startPos, int& endPos);
    QString ReplaceClause(int pos, int endPos, const QString& keyword, const QString& value) const;

    int32_t FBracketDepth = 0;
    int32_t FScanStartDepth = 0;
    QStringList FTableList;
    bool FTableListDone = false;
    bool FDataStatement = true;
    int FScanPos = 0;
    int FStart = 1;
    int FLength = 0;
    int FFoundPos = 0;
    bool FStopAtOwnBracket = false;
    uint8_t FKind = skOther;
    QString FText;
    uint8_t FLexState = 0;
};

// Free routines; each works on a private parser.
QString AddConditionToSQL(const QString& sql, const QString& condition);
QString SetOrderByInSQL(const QString& sql, const QString& orderList);
bool IsWhereAt(const QString& sql, int pos);
bool IsWhereEndAt(const QString& sql, int pos);

void GetSQLTables(const QString& sql, QStringList& list, bool includeProcedures, bool keepAliases);
void GetFromTables(const QString& sql, QStringList& list, bool includeProcedures, bool keepAliases);
int AliasStart(const QString& entry);
QString TablePart(const QString& entry, int aliasPos = 0);
QString AliasPart(const QString& entry, int aliasPos = 0);
bool SameObjectName(const QString& a, const QString& b);
void StripAliases(QStringList& list);
// The alias under which a table is read; empty when the table is not in the FROM list.
QString AliasOfTable(const QString& sql, const QString& table);
// The table an alias (or a table name) stands for; empty when nothing matches.
QString TableOfAlias(const QString& sql, const QString& alias);
QString ResolveFieldName(const QString& sql, const QString& fieldName);
QString MainTableName(const QString& sql, bool keepAsWritten);
QString QualifiedFieldName(const QString& table, const QString& field);
QString InvertOrderBy(const QString& orderList);
// Splits at the first "%": before gets the part in front (prefixed with ch unless the
// text starts with it); after gets the rest, and stays as passed when there is no "%".
void SplitAtPercent(const QString& text, QChar ch, QString& after, QString& before);
int CountFields(const QString& text, const QString& separators);
QString GetField(const QString& text, const QString& separators, int index);
int FindWord(const QString& word, const QString& text, const QString& before, const QString& after);

// Identifier formatting for SQL dialect 3: a name that is not a plain upper-case
// identifier (or is a keyword) is put in double quotes, inner quotes doubled.
QString FormatIdentifier3(const QString& name);

// InterBase/Firebird character-set name of a server character-set id; "UNKNOWN" for an
// id the server does not know.
QString CharsetNameOfId(int id);

} // namespace harlock
