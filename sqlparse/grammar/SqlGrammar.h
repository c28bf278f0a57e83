#pragma once

#include "sqlparse/grammar/CommonParser.h"
#include "sqlparse/script/PrecompilerError.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class QObject;

namespace harlock {

// The program's SQL grammar (the resource "SQLPATTERN") and the statement analysis on it.

// The grammar text of the resource (empty when the resource is missing).
QByteArray SqlPatternGrammar();

// The shared parser loaded with the grammar; callers hold SharedSqlParserLock() while they
// parse with it and read its sections.
TCommonParser& SharedSqlParser();
QMutex& SharedSqlParserLock();

// 8-bit text of the grammar's code page (1251), one byte per UTF-16 unit so that positions
// agree with the wide text; and back.
QByteArray SqlTo8Bit(const QString& text);
QString SqlFrom8Bit(const QByteArray& text);

TParserSection* FindSectionDeep(TParserSection* section, const QByteArray& name);
TParserSection* FindChildSection(TParserSection* section, const QByteArray& name);

// fieldPositions[i] is the position of view field i; select items move to those places.
QString ReorderSelectItems(const QString& query, const QList<int>& fieldPositions);

// A view's select with its select list put in the order of the view's columns:
// positions[i] is the 0-based place in the select list of view column i. Every Select of a
// UNION chain is reordered alike. The text comes back unchanged when the positions are not
// a permutation of 0..n-1, when it does not parse, when it starts with a WITH clause, or
// when any Select of the chain has another number of items than there are positions.
QString ReorderViewSelectList(const QString& select, const QList<int>& positions);

bool AnalyzeViewDefinition(const QObject* object, QString& viewName, QStringList& head,
                           TPrecompilerError& error, bool& hasStar, QStringList& columns,
                           QStringList& tables, QStringList& body);
bool GetSelectTableNames(const QString& text, QStringList& list);
bool IsSelectText(const QString& text);
// Parses the text as a SELECT statement. On success the error's text is empty; on failure it
// holds the line and column (1-based) and "Precompiler Error: '<character>'.".
void CheckSelectSyntax(const QString& text, TPrecompilerError& error);
bool HasWithClause(const QString& text, bool& parseFailed);
void GetSingleTableColumns(const QString& text, QStringList& list, bool& parseFailed,
                           QString& table);
void GetViewColumnList(const QString& text, TPrecompilerError& error, QString& columnList);
QString NormalizeIdentifier(const QString& name);

// Helpers of the analysis: SQL text without its comments (strings and quoted names kept),
// CR LF pairs trimmed from both ends, and a quoted text without its quotes.
QString RemoveSqlComments(const QString& text);
QString TrimCrLfPairs(const QString& text);

} // namespace harlock
