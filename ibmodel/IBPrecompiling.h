#pragma once

#include "sqlparse/script/PrecompilerError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace harlock {

class IIBNameRules;
class TIbSqlParserCtx;

// No error: empty text, column and line -1.
TPrecompilerError NoPrecompilerError();

// Analyses the text in a fresh parser context (terminator ";"), handed to the caller.
// On a fault the error holds "Precompiler Error: <message> - <text at the fault>." and
// the fault's line (from 1) and column (from 0).
bool PrecompileStatement(const QString& text, TPrecompilerError& error, QString& objectName,
                         std::unique_ptr<TIbSqlParserCtx>& context, bool firebird, int dialect);
// The same with the server kind and SQL dialect of the database.
bool PrecompileStatement(const QString& text, TPrecompilerError& error, QString& objectName,
                         std::unique_ptr<TIbSqlParserCtx>& context, const IIBNameRules& database);
// The same message from an analysed context; line and column as the context has them.
void FormatPrecompilerError(const TIbSqlParserCtx& context, const QString& text,
                            TPrecompilerError& error);

// The line and column of the edited text that a server or precompiler message points at.
// Without an error object the message is used; a data-access error gives its SQL message.
bool LocateErrorPosition(const std::exception* error, const QString& message,
                         const QStringList& lines, int& column, int& line, int lineOffset);

// Moves the place a server message names ("line L, column C", from 1, in `statement`) into
// `text`, which holds the statement (its last occurrence): line and column from 1 in text,
// and the message rewritten to name them. False when the message names no place.
bool MoveServerErrorPlace(QString& message, const QString& statement, const QString& text,
                          int& line, int& column);

// The view name of a CREATE VIEW text.
bool ExtractViewNameFromDDL(const QString& text, QString& name);

// Texts of the temporary procedure TMP that carry an expression to the precompiler.
QString CheckConstraintProcedureText(const QString& tableName, const QString& checkSource);
QString ExpressionProcedureText(const QString& expression, const QString& tableName);
// VALUE tokens become " VAL " (same length, so positions stay valid).
QString DomainCheckProcedureText(const QString& condition);

// A name an analysed text refers to, with its object type (ifobTable, ifobView, ...).
struct TParsedReference {
    QString Name;
    int ObjectType = 0;
};
// Object type of a name in the database, or a negative value for a name of no object.
using TObjectKindLookup = std::function<int(const QString& name)>;

// The relations and routines the analysed text refers to, in order, each once, kept
// when the lookup knows them.
QList<TParsedReference> CollectParsedReferences(const TIbSqlParserCtx& context,
                                                const TObjectKindLookup& lookup);
// Precompiles a domain CHECK condition; on success lists the objects it uses.
bool CheckDomainCheckExpression(QList<TParsedReference>& names, const QString& condition,
                                bool firebird, int dialect, const TObjectKindLookup& lookup,
                                TPrecompilerError& error);
// Precompiles a table CHECK condition (the text after CHECK) over the table.
bool CheckConstraintExpression(QList<TParsedReference>& names, const QString& tableName,
                               const QString& checkSource, bool firebird, int dialect,
                               const TObjectKindLookup& lookup, TPrecompilerError& error);

// Precompiles a computed column's or expression index's expression over the table.
bool CheckTableExpression(QList<TParsedReference>& names, const QString& tableName,
                          const QString& expression, bool firebird, int dialect,
                          const TObjectKindLookup& lookup, TPrecompilerError& error);

// Told of a GEN_ID found: generator name, column name, the generator token's start and
// end (0-based, end exclusive), the caller's data and the text; a non-empty answer ends
// the search.
using TGenIdCallback =
    std::function<QString(const QString& generator, const QString& column, qsizetype start,
                          qsizetype end, void* data, const QString& text)>;
// Walks the GEN_ID calls of a module text: with assignmentOnly only those assigned to
// the column ("column = GEN_ID(...)"). The first non-empty callback answer, else empty.
QString FindGenIdGenerator(const QString& text, const TGenIdCallback& callback,
                           const IIBNameRules* database, bool assignmentOnly, void* data,
                           const QString& columnName);

} // namespace harlock
