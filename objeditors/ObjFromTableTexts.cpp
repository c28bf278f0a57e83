/*
 * Builds SQL texts by filling tags such as "[Fields]" in a template body. A column list is first
 * narrowed to the ticked or writable columns, then turned into comma-separated lines or AND
 * conditions, and these are put into the body together with the names. Nothing is kept between
 * calls, and the input lists and bodies are left unchanged. Column order runs through from the
 * input list to each generated list, so lists built from the same columns line up by position.
 */
#include "objeditors/ObjFromTableTexts.h"

namespace harlock {

namespace {

// Two characters long. CommaLines relies on that length when it cuts the end of its text.
const QString LineBreak = QStringLiteral("\r\n");

// Keeps the input order. The field list and the value list of one statement are built from the
// same result, so the n-th value belongs to the n-th field.
QList<TGenColumn> Ticked(const QList<TGenColumn>& columns)
{
    QList<TGenColumn> result;
    for (const TGenColumn& column : columns)
        if (column.Ticked)
            result << column;
    return result;
}

// Items joined by " AND " and a line break.
QString WhereItems(const QList<TGenColumn>& columns, const QString& format)
{
    QStringList items;
    // The replacement hits every "%s" in the format, so one format fills both sides of a
    // comparison: "(%s = OLD.%s)" with ID gives "(ID = OLD.ID)".
    for (const TGenColumn& column : columns)
        items << QString(format).replace(QStringLiteral("%s"), column.Quoted);
    // The separator stands only between items, so one item gets no AND and an empty list gives an
    // empty string.
    return items.join(QStringLiteral(" AND ") + LineBreak);
}

// Formats one line per column and must be given a format that ends in a comma, because CommaLines
// cuts the last character. The type goes in before the name, so a "%t" that happens to be part of
// a quoted name is left as it is.
QString EntryList(const QList<TGenColumn>& columns, const QString& format)
{
    QStringList entries;
    for (const TGenColumn& column : columns)
        entries << QString(format).replace(QStringLiteral("%t"), column.Type)
                       .replace(QStringLiteral("%s"), column.Quoted);
    return CommaLines(entries);
}

// Works through the pairs in order, and each search runs over the text as the earlier replacements
// left it. The order of the pairs therefore matters wherever an inserted value could itself
// contain a later tag.
QString ReplaceAll(QString text, const QList<QPair<QString, QString>>& tags)
{
    for (const auto& [tag, value] : tags)
        text = ReplaceFirstTag(text, tag, value);
    return text;
}

// Unlike Ticked, this also drops computed columns. The view triggers use it for what they write,
// while their WHERE clause may still compare a computed column.
QList<TGenColumn> Writable(const QList<TGenColumn>& columns)
{
    QList<TGenColumn> result;
    for (const TGenColumn& column : columns)
        if (column.Ticked && !column.Computed)
            result << column;
    return result;
}

} // namespace

QString ReplaceFirstTag(const QString& text, const QString& tag, const QString& value)
{
    // A body without the tag comes back unchanged, so a template may leave out tags it does not
    // need.
    const qsizetype at = text.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, tag.size(), value);
}

QString StatementWithoutTerminator(const QString& text)
{
    QString statement = text.trimmed();
    // Removes an unbroken run of semicolons: "SELECT 1;;" becomes "SELECT 1". The second trim then
    // drops blanks that stood before the run.
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    return statement.trimmed();
}

QString CommaLines(const QStringList& entries)
{
    QString text;
    for (const QString& entry : entries)
        text += entry + LineBreak;
    // Three characters are the final line break and the comma before it: "    ID," and "    NAME,"
    // give "    ID,", a line break and "    NAME". The lower bound keeps an empty list at an empty
    // text.
    text.chop(std::min<qsizetype>(text.size(), 3));
    return text;
}

QString BuildViewFieldList(const QList<TGenColumn>& columns)
{
    return EntryList(Ticked(columns), QStringLiteral("    %s,"));
}

QString BuildViewWhereClause(const QList<TGenColumn>& columns, const QStringList& keyFields)
{
    const QList<TGenColumn> ticked = Ticked(columns);
    QList<TGenColumn> keyed;
    for (const TGenColumn& column : ticked)
        if (keyFields.contains(column.Name))
            keyed << column;
    // With ID and NAME ticked and ID the key, the result is "    (ID = OLD.ID)". Without a ticked
    // key column both are compared. With nothing ticked the clause is empty.
    return WhereItems(keyed.isEmpty() ? ticked : keyed, QStringLiteral("    (%s = OLD.%s)"));
}

QString GenerateViewText(const QString& body, const QString& fieldList, const QString& viewName,
                         const QString& fromText)
{
    QString text = body;
    // Replaces all occurrences, unlike the two calls after it, so a body may show the field list
    // more than once.
    text.replace(QStringLiteral("[Fields]"), fieldList, Qt::CaseInsensitive);
    text = ReplaceFirstTag(text, QStringLiteral("[Name]"), viewName);
    return ReplaceFirstTag(text, QStringLiteral("[TableName]"), fromText);
}

QString GenerateViewInsertTrigger(const QString& body, const QList<TGenColumn>& columns,
                                  const TViewTriggerNames& names)
{
    const QList<TGenColumn> written = Writable(columns);
    // Both lists come from the same columns: ID and NAME give "ID, NAME" for the fields and
    // "NEW.ID, NEW.NAME" for the values, one a line.
    return ReplaceAll(body, {{QStringLiteral("[Fields]"), EntryList(written, QStringLiteral("    %s,"))},
                             {QStringLiteral("[Values]"), EntryList(written, QStringLiteral("    NEW.%s,"))},
                             {QStringLiteral("[Name]"), names.Trigger},
                             {QStringLiteral("[OwnerName]"), names.View},
                             {QStringLiteral("[TableName]"), names.Table}});
}

QString GenerateViewUpdateTrigger(const QString& body, const QList<TGenColumn>& columns,
                                  const QStringList& keyFields, const TViewTriggerNames& names)
{
    // The condition is built from all the columns passed in, the SET list from the writable ones
    // only. A ticked computed column can thus help to find the row without being assigned.
    return ReplaceAll(body,
                      {{QStringLiteral("[WhereClause]"), BuildViewWhereClause(columns, keyFields)},
                       {QStringLiteral("[SetClause]"), EntryList(Writable(columns), QStringLiteral("    %s = NEW.%s,"))},
                       {QStringLiteral("[Name]"), names.Trigger},
                       {QStringLiteral("[OwnerName]"), names.View},
                       {QStringLiteral("[TableName]"), names.Table}});
}

QString GenerateViewDeleteTrigger(const QString& body, const QList<TGenColumn>& columns,
                                  const QStringList& keyFields, const TViewTriggerNames& names)
{
    return ReplaceAll(body,
                      {{QStringLiteral("[WhereClause]"), BuildViewWhereClause(columns, keyFields)},
                       {QStringLiteral("[Name]"), names.Trigger},
                       {QStringLiteral("[OwnerName]"), names.View},
                       {QStringLiteral("[TableName]"), names.Table}});
}

QString GenerateSelectProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table)
{
    const QList<TGenColumn> ticked = Ticked(columns);
    // One column list feeds three places, which must agree in number and order: the selected
    // fields, the output parameters with their types and the INTO variables. For ID of type
    // INTEGER these are "ID", "ID INTEGER" and ":ID".
    return ReplaceAll(body, {{QStringLiteral("[Fields]"), EntryList(ticked, QStringLiteral("      %s,"))},
                             {QStringLiteral("[Name]"), name},
                             {QStringLiteral("[OutParams]"), EntryList(ticked, QStringLiteral("  %s %t,"))},
                             {QStringLiteral("[IntoClause]"), EntryList(ticked, QStringLiteral("      :%s,"))},
                             {QStringLiteral("[TableName]"), table}});
}

QString GenerateInsertProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table)
{
    const QList<TGenColumn> ticked = Ticked(columns);
    return ReplaceAll(body, {{QStringLiteral("[Fields]"), EntryList(ticked, QStringLiteral("    %s,"))},
                             {QStringLiteral("[Name]"), name},
                             {QStringLiteral("[InParams]"), EntryList(ticked, QStringLiteral("  %s %t,"))},
                             {QStringLiteral("[Values]"), EntryList(ticked, QStringLiteral("    :%s,"))},
                             {QStringLiteral("[TableName]"), table}});
}

QString GenerateUpdateProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table)
{
    QList<TGenColumn> unticked;
    for (const TGenColumn& column : columns)
        if (!column.Ticked)
            unticked << column;
    // With ID unticked and NAME ticked, SET gets "NAME = :NAME" and WHERE gets "(ID = :ID)", while
    // both columns are declared as parameters. When all columns are ticked, the condition text is
    // empty.
    return ReplaceAll(body,
                      {{QStringLiteral("[SetClause]"), EntryList(Ticked(columns), QStringLiteral("    %s = :%s,"))},
                       {QStringLiteral("[Name]"), name},
                       {QStringLiteral("[InParams]"), EntryList(columns, QStringLiteral("  %s %t,"))},
                       {QStringLiteral("[WhereClause]"), WhereItems(unticked, QStringLiteral("    (%s = :%s)"))},
                       {QStringLiteral("[TableName]"), table}});
}

QString GenerateDeleteProcedure(const QString& body, const QList<TGenColumn>& columns,
                                const QString& name, const QString& table)
{
    const QList<TGenColumn> ticked = Ticked(columns);
    // Here the ticked columns are the search condition, and just these are declared as input
    // parameters, so each ":name" in the condition has its declaration.
    return ReplaceAll(body,
                      {{QStringLiteral("[WhereClause]"), WhereItems(ticked, QStringLiteral("    (%s = :%s)"))},
                       {QStringLiteral("[Name]"), name},
                       {QStringLiteral("[InParams]"), EntryList(ticked, QStringLiteral("  %s %t,"))},
                       {QStringLiteral("[TableName]"), table}});
}

} // namespace harlock
