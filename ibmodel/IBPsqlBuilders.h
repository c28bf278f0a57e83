#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace harlock {

class TIFDatabase;

// Trigger events by bit: 0-2 row events, 3-7 database events, 8 any DDL statement,
// 9-52 single DDL events.
enum TTriggerEvent : int32_t {
    teInsert = 0,
    teUpdate = 1,
    teDelete = 2,
    teConnect = 3,
    teDisconnect = 4,
    teTransactionStart = 5,
    teTransactionCommit = 6,
    teTransactionRollback = 7,
    teAnyDDLStatement = 8,
    teCreateTable = 9,
    teDropMapping = 52,
    TriggerEventCount = 53
};
using TTriggerEvents = uint64_t;

constexpr TTriggerEvents TriggerEventBit(int32_t event)
{
    return TTriggerEvents(1) << event;
}
// The SQL name of an event ("TRANSACTION START", "CREATE TABLE").
QString TriggerEventName(int32_t event);

// Trigger messages are numbered by place from 0 unless their stored numbers are given.

// One parameter or variable collection as the builders read it.
class IPsqlParameterList {
public:
    virtual ~IPsqlParameterList() = default;
    // What the collection holds.
    enum : int32_t { plVariables = 0, plInputs = 1, plOutputs = 2 };
    virtual int32_t Direction() const = 0;
    virtual int32_t ParameterCount() const = 0;
    virtual bool IsParametersModified() const = 0;
    // Name, data type, NOT NULL, default and collation as written in a declaration.
    virtual QString ParameterDeclaration(int32_t index) const = 0;
    virtual QString ParameterDescription(int32_t index) const = 0;
    virtual QString ParameterName(int32_t index) const = 0;
    // The TYPE OF origin: a domain, or relation.column.
    virtual QString ParameterAncestor(int32_t index) const = 0;
    // The data type alone.
    virtual QString ParameterTypeText(int32_t index) const = 0;
    virtual bool IsOutputParameter(int32_t index) const = 0;
    // A function's result as written after RETURNS: its domain (TYPE OF one, a column's
    // type) or its data type. By default a user domain of the ancestor or the type text.
    virtual QString ResultTypeText(int32_t index) const;
};

// A plain list for callers that hold the declarations as texts.
class TPsqlParameterList : public IPsqlParameterList {
public:
    struct TItem {
        QString Name;
        QString TypeText;
        QString Declaration; // empty: name, a blank and the type text
        QString Description;
        QString Ancestor;
    };
    explicit TPsqlParameterList(int32_t direction) : FDirection(direction) {}
    void Add(const TItem& item) { FItems.push_back(item); }
    bool Modified = false;

    int32_t Direction() const override { return FDirection; }
    int32_t ParameterCount() const override { return int32_t(FItems.size()); }
    bool IsParametersModified() const override { return Modified; }
    QString ParameterDeclaration(int32_t index) const override;
    QString ParameterDescription(int32_t index) const override { return At(index).Description; }
    QString ParameterName(int32_t index) const override { return At(index).Name; }
    QString ParameterAncestor(int32_t index) const override { return At(index).Ancestor; }
    QString ParameterTypeText(int32_t index) const override { return At(index).TypeText; }
    bool IsOutputParameter(int32_t index) const override
    {
        (void)index;
        return FDirection == plOutputs;
    }

private:
    const TItem& At(int32_t index) const { return FItems[size_t(index)]; }
    int32_t FDirection;
    std::vector<TItem> FItems;
};

// TStrings-like text of a list: every line followed by CR LF.
QString LinesText(const QStringList& lines);
void SetLinesText(QStringList& lines, const QString& text);
// A routine or trigger source edited in parts is whole in its body when the header and
// the declarations are blank.
bool IsWholeSourceBody(const QStringList& header, const QStringList& declarations);

// The statement framed for a script: with SET TERM and the database's terminator, or
// followed by ";" under odoDisableSetTerm or odoProcBodyOnly; bare when not framed.
QString FramePsqlStatement(TIFDatabase* database, const QString& statement, bool framed);
// "/* text */" for a description: a "*/" inside becomes "* /", so that the
// comment ends where it is meant to for the server and the script splitter.
QString BlockComment(const QString& text);
// "/* description */" in front, under odoShowComments (never under odoProcBodyOnly).
QString AddDescriptionComment(TIFDatabase* database, const QString& text,
                              const QString& description);

QString BuildProcedureDDL(TIFDatabase* database, bool isFunction, const QString& name,
                          QStringList* declarations, QStringList* header, bool framed,
                          const QString& description, const QString& body,
                          const IPsqlParameterList* variables, const IPsqlParameterList* outputs,
                          const IPsqlParameterList* inputs);
QString BuildTriggerDDL(TIFDatabase* database, const QString& triggerName, const QString& tableName,
                        QStringList* declarations, QStringList* header, bool framed,
                        const IPsqlParameterList* variables, int32_t position, bool active,
                        bool before, TTriggerEvents events, const QStringList* messages,
                        const QString& description, const QString& body,
                        const QList<int32_t>* messageNumbers = nullptr);
QString BuildDBTriggerDDL(TIFDatabase* database, const QString& triggerName, const QString& body,
                          QStringList* declarations, QStringList* header, bool framed,
                          const IPsqlParameterList* variables, int32_t position, bool before,
                          bool active, TTriggerEvents events, const QStringList* messages,
                          const QString& description,
                          const QList<int32_t>* messageNumbers = nullptr);
// The view's header from its column names; nothing without a database or name.
void BuildViewHeader(const QString& viewName, TIFDatabase* database, const QStringList& columns,
                     QStringList& target);
QString BuildViewDDL(TIFDatabase* database, const QString& viewName, const QString& source,
                     const QStringList& columns, const QString& description);
QString BuildExecuteBlockDDL(TIFDatabase* database, const IPsqlParameterList* inputs,
                             const IPsqlParameterList* outputs, bool framed, const QString& body,
                             const IPsqlParameterList* variables);

void BuildParameterClauses(const IPsqlParameterList* inputs, const IPsqlParameterList* outputs,
                           QStringList& target, bool isFunction);
void BuildExecuteBlockParams(const IPsqlParameterList* inputs, const IPsqlParameterList* outputs,
                             QStringList& target);
void BuildVariableDeclarations(const IPsqlParameterList* variables, QStringList& target);

void FormatTriggerTypeClause(bool inactive, bool before, TTriggerEvents events, QStringList& target,
                             int32_t position);
void FormatTriggerTypeClauseEx(bool inactive, bool before, TTriggerEvents events,
                               QStringList& target, int32_t position);
QString TriggerEventsToText(TTriggerEvents events);
bool HasDatabaseEvents(TTriggerEvents events);
// RDB$TRIGGER_TYPE of a table trigger; 0 when the set cannot be encoded.
int64_t EncodeTriggerType(bool before, TTriggerEvents events);
TTriggerEvents DecodeTriggerType(int64_t value);

} // namespace harlock
