#pragma once

// The texts of the objects made from a table: an updatable view with its three BEFORE
// triggers, and the SELECT, INSERT, UPDATE and DELETE procedures. Names come in already
// quoted; every tag is replaced at its first occurrence, case ignored, unless said.

#include <QList>
#include <QString>
#include <QStringList>

namespace harlock {

// One row of a column list: the column's name as stored, quoted for the database, the
// type text of the list and whether it is ticked.
struct TGenColumn {
    QString Name;
    QString Quoted;
    QString Type;
    bool Ticked = true;
    // A computed column is read, never written.
    bool Computed = false;
};

// The text with the first occurrence of the tag, in any case, replaced.
QString ReplaceFirstTag(const QString& text, const QString& tag, const QString& value);
// The statement of a script text without its terminating ";" (the server takes it without).
QString StatementWithoutTerminator(const QString& text);
// Each entry on a line of its own; the last entry loses its final character (the comma).
QString CommaLines(const QStringList& entries);

// ---- The view and its triggers

// Four blanks and the quoted name of each ticked column, one a line, comma-separated.
QString BuildViewFieldList(const QList<TGenColumn>& columns);
// "(q = OLD.q)" items joined by " AND " and a line break: the ticked key columns when at
// least one key column is ticked (names compared exactly), else every ticked column.
QString BuildViewWhereClause(const QList<TGenColumn>& columns, const QStringList& keyFields);
// Every "[Fields]" the field list, then "[Name]" and "[TableName]" (the FROM text: the
// quoted table, or the procedure's call).
QString GenerateViewText(const QString& body, const QString& fieldList, const QString& viewName,
                         const QString& fromText);
// The triggers write the ticked columns that are not computed (the server refuses a trigger
// that writes one).
struct TViewTriggerNames {
    QString Trigger; // quoted
    QString View;    // quoted
    QString Table;   // quoted
};
QString GenerateViewInsertTrigger(const QString& body, const QList<TGenColumn>& columns,
                                  const TViewTriggerNames& names);
QString GenerateViewUpdateTrigger(const QString& body, const QList<TGenColumn>& columns,
                                  const QStringList& keyFields, const TViewTriggerNames& names);
QString GenerateViewDeleteTrigger(const QString& body, const QList<TGenColumn>& columns,
                                  const QStringList& keyFields, const TViewTriggerNames& names);

// ---- The procedures (name and table quoted)

QString GenerateSelectProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table);
QString GenerateInsertProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table);
// Every row is an input parameter; ticked rows are SET, unticked ones the WHERE condition.
QString GenerateUpdateProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table);
QString GenerateDeleteProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table);

} // namespace harlock
