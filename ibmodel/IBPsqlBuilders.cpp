/*
 * Builds InterBase/Firebird DDL text for procedures, functions, triggers, views and EXECUTE BLOCK,
 * and converts trigger event sets to and from the numeric trigger type. The procedure and trigger
 * builders take header and declaration lines from the caller, regenerate them when they are blank
 * (parameters and variables also when marked modified), and leave the regenerated lines in the
 * caller's lists. They then append the prepared body, pick the verb from the database's definition
 * options, frame the statement with a terminator on request and put the description on top.
 * Between these steps text travels as line lists, joined by LinesText and split by SetLinesText.
 * Apart from those lists, no state survives a call.
 */
#include "ibmodel/IBPsqlBuilders.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceUtils.h"

namespace harlock {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Indexed by event number, which is also the event's bit number in TTriggerEvents. The order is
// fixed by DecodeTriggerType, which computes these indexes from bit positions, and by the text
// output, which lists events in this order. Inserting or moving a name shifts the meaning of the
// later ones.
const char* const EventNames[TriggerEventCount] = {
    "INSERT", "UPDATE", "DELETE", "CONNECT", "DISCONNECT", "TRANSACTION START",
    "TRANSACTION COMMIT", "TRANSACTION ROLLBACK", "ANY DDL STATEMENT",
    // 9-20
    "CREATE TABLE", "ALTER TABLE", "DROP TABLE", "CREATE PROCEDURE", "ALTER PROCEDURE",
    "DROP PROCEDURE", "CREATE FUNCTION", "ALTER FUNCTION", "DROP FUNCTION", "CREATE TRIGGER",
    "ALTER TRIGGER", "DROP TRIGGER",
    // 21-35
    "CREATE EXCEPTION", "ALTER EXCEPTION", "DROP EXCEPTION", "CREATE VIEW", "ALTER VIEW",
    "DROP VIEW", "CREATE DOMAIN", "ALTER DOMAIN", "DROP DOMAIN", "CREATE ROLE", "ALTER ROLE",
    "DROP ROLE", "CREATE INDEX", "ALTER INDEX", "DROP INDEX",
    // 36-44
    "CREATE SEQUENCE", "ALTER SEQUENCE", "DROP SEQUENCE", "CREATE USER", "ALTER USER", "DROP USER",
    "CREATE COLLATION", "DROP COLLATION", "ALTER CHARACTER SET",
    // 45-52
    "CREATE PACKAGE", "ALTER PACKAGE", "DROP PACKAGE", "CREATE PACKAGE BODY", "DROP PACKAGE BODY",
    "CREATE MAPPING", "ALTER MAPPING", "DROP MAPPING"};

// A null database counts as having the option off, so builders that work without a database
// produce the plain form.
bool HasOption(TIFDatabase* database, TObjectDefinitionOption option)
{
    return database && database->HasDefinitionOption(option);
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The body cut at its main BEGIN, a trailing RDB$DB_KEY column and semicolons removed.
QString PrepareBody(TIFDatabase* database, const QString& body)
{
    QString b = body;
    SplitSourceAtAs(b, database);
    RemoveDbKeyColumn(b, true);
    return b;
}

// Keeps the caller's declaration text as it stands unless the variables were modified or the text
// holds nothing beyond "AS"; only then are the lines regenerated, overwriting the caller's list.
// Regenerating also supplies the "AS" that a blank list lacks, so it happens with null variables
// too.
QString DeclarationsText(QStringList& declarations, const IPsqlParameterList* variables)
{
    const QString text = LinesText(declarations);
    if ((variables && variables->IsParametersModified()) || IsBlank(text) ||
        text.trimmed().compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
        BuildVariableDeclarations(variables, declarations);
    return LinesText(declarations);
}

// Parameters separated by "," and a line break, each preceded by its description.
QString JoinParameters(const IPsqlParameterList* list, bool isFunction, bool executeBlock)
{
    if (!list)
        return {};
    QStringList parts;
    const int32_t n = list->ParameterCount();
    for (int32_t i = 0; i < n; ++i) {
        QString item;
        const QString description = list->ParameterDescription(i);
        if (!description.isEmpty())
            item += QStringLiteral("  ") + BlockComment(description) + CRLF;
        // The sole output of a function is its unnamed return type, so only the type is written. A
        // function with a single input fails the IsOutputParameter test and still gets its name
        // and type.
        if (isFunction && n == 1 && list->IsOutputParameter(i)) {
            item += QStringLiteral("   ") + list->ResultTypeText(i);
        } else {
            // EXECUTE BLOCK binds each input to a parameter of the surrounding statement, so an
            // input A of type INTEGER becomes "A INTEGER = :A". Outputs take no such binding,
            // hence the direction test.
            item += QStringLiteral("  ") + list->ParameterDeclaration(i);
            if (executeBlock && list->Direction() == IPsqlParameterList::plInputs)
                item += QStringLiteral(" = :") + list->ParameterName(i);
        }
        parts.append(item);
    }
    return parts.join(QStringLiteral(",") + CRLF);
}

// Lists that stand in for a header or declarations the caller left out.
struct OwnPsqlLists {
    QStringList header, declarations;
    // The pointers set here refer to this object's own members, so it has to outlive their use;
    // the builders keep it as a local for the whole call. Lists the caller did pass are left in
    // place and receive the generated lines.
    void Fill(QStringList*& headerTarget, QStringList*& declarationsTarget)
    {
        if (!headerTarget)
            headerTarget = &header;
        if (!declarationsTarget)
            declarationsTarget = &declarations;
    }
};

// Appends one INSERT into the system table RDB$TRIGGER_MESSAGES per message. A message without an
// entry in numbers takes its index instead: three messages with numbers {5, 7} are stored as 5, 7
// and 2. The text comes back unchanged for body-only and ALTER output, when the option is off, or
// when there are no messages.
QString AppendTriggerMessages(TIFDatabase* database, const QString& text,
                              const QString& triggerName, const QStringList* messages,
                              const QList<int32_t>* numbers)
{
    if (HasOption(database, odoProcBodyOnly) || HasOption(database, odoProcAlter) ||
        !HasOption(database, odoShowTriggerMessages) || !messages || messages->isEmpty())
        return text;
    QString result = text + CRLF;
    for (int i = 0; i < messages->size(); ++i)
        result += CRLF + QStringLiteral("INSERT INTO RDB$TRIGGER_MESSAGES (\r\nRDB$MESSAGE,\r\n"
                                        "RDB$TRIGGER_NAME,\r\nRDB$MESSAGE_NUMBER\r\n)\r\n"
                                        "VALUES(\r\n'%1',\r\n'%2',\r\n%3\r\n);")
                             .arg(EscapeSqlString(messages->at(i)), EscapeSqlString(triggerName))
                             .arg(numbers && i < numbers->size() ? numbers->at(i) : i);
    return result;
}

} // namespace

QString TriggerEventName(int32_t event)
{
    if (event < 0 || event >= TriggerEventCount)
        return {};
    return QString::fromLatin1(EventNames[event]);
}

// Names the domain only when the ancestor is a plain user name. An ancestor with a dot, such as
// TABLE.COLUMN, or a system name is replaced by the written-out type.
QString IPsqlParameterList::ResultTypeText(int32_t index) const
{
    const QString ancestor = ParameterAncestor(index);
    const bool userDomain = !ancestor.isEmpty() && !ancestor.contains(QLatin1Char('.')) &&
                            !IsSystemObjectName(ancestor);
    return userDomain ? ancestor : ParameterTypeText(index);
}

// A stored declaration wins over the one put together from name and type, so changing Name or
// TypeText has no effect on the output while Declaration is filled.
QString TPsqlParameterList::ParameterDeclaration(int32_t index) const
{
    const TItem& item = At(index);
    if (!item.Declaration.isEmpty())
        return item.Declaration;
    return item.Name + QLatin1Char(' ') + item.TypeText;
}

// The last line gets a break too, so the next piece of a statement can be appended directly. An
// empty list gives an empty string, not an empty line.
QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + CRLF;
    return text;
}

// Lines of white space count as nothing. The header generated for a procedure without parameters
// is one empty line and so passes, but declarations holding just "AS" make the answer false.
bool IsWholeSourceBody(const QStringList& header, const QStringList& declarations)
{
    return LinesText(header).trimmed().isEmpty() && LinesText(declarations).trimmed().isEmpty();
}

// Splits at CRLF, a lone CR or a lone LF. A break at the end adds no empty line, so text from
// LinesText splits back into the same lines, while a leading break does yield an empty first line,
// which BuildParameterClauses relies on.
void SetLinesText(QStringList& lines, const QString& text)
{
    lines.clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines.append(text.mid(start, end - start));
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        start = end;
    }
}

// Unframed text is returned untouched, with no terminator. Framing matters because a PSQL body
// contains semicolons that a script reader would otherwise take as the end of the statement.
QString FramePsqlStatement(TIFDatabase* database, const QString& statement, bool framed)
{
    if (!framed)
        return statement;
    // A body that ends in a "--" comment would hide the terminator.
    const QString closed = CloseLineComment(statement);
    if (HasOption(database, odoDisableSetTerm) || HasOption(database, odoProcBodyOnly))
        return closed + QLatin1Char(';');
    const QString term = database ? database->Terminator() : QStringLiteral("^");
    // With the terminator "^" the script reads "SET TERM ^ ;", the statement followed by "^", then
    // "SET TERM ; ^". The last line puts the semicolon back, so whatever is appended later, such
    // as trigger messages, can end in ";".
    return QStringLiteral("SET TERM %1 ;").arg(term) + CRLF + CRLF + closed + term + CRLF +
           CRLF + QStringLiteral("SET TERM ; %1").arg(term);
}

QString BlockComment(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("*/"), QLatin1String("* /"));
    return QStringLiteral("/* ") + t + QStringLiteral(" */");
}

QString AddDescriptionComment(TIFDatabase* database, const QString& text,
                              const QString& description)
{
    if (HasOption(database, odoProcBodyOnly) || !HasOption(database, odoShowComments) ||
        description.isEmpty())
        return text;
    return BlockComment(description) + CRLF + text;
}

// Assembles the header, then "AS" with the declarations, then the body. The caller's header and
// declarations may be null. Without both parameter lists, header and declarations are left out and
// the prepared body follows the name directly. Returns an empty string without a database.
QString BuildProcedureDDL(TIFDatabase* database, bool isFunction, const QString& name,
                          QStringList* declarations, QStringList* header, bool framed,
                          const QString& description, const QString& body,
                          const IPsqlParameterList* variables, const IPsqlParameterList* outputs,
                          const IPsqlParameterList* inputs)
{
    if (!database)
        return {};
    OwnPsqlLists own;
    own.Fill(header, declarations);
    const bool bodyOnly = database->HasDefinitionOption(odoProcBodyOnly);
    const bool emptyBody = database->HasDefinitionOption(odoProcEmptyBody);
    QString text;
    if (!bodyOnly && inputs && outputs) {
        // A header the user edited survives as long as no parameter was modified. Once one was,
        // the header is rebuilt from the lists and the edit is lost, also in the caller's list.
        if (inputs->IsParametersModified() || outputs->IsParametersModified() ||
            IsBlank(LinesText(*header)))
            BuildParameterClauses(inputs, outputs, *header, isFunction);
        text = LinesText(*header);
        if (emptyBody)
            text += QStringLiteral("AS") + CRLF;
        else
            text += DeclarationsText(*declarations, variables);
    }
    // An empty function body must still return.
    QString bodyText = !emptyBody   ? PrepareBody(database, body)
                       : isFunction ? QStringLiteral("\r\nBEGIN\r\n  RETURN NULL;\r\nEND")
                                    : QStringLiteral("\r\nBEGIN\r\n  SUSPEND;\r\nEND");
    text += bodyText;

    // Header text follows the name with no separator, so a caller's header has to open with "(" or
    // an empty line, as BuildParameterClauses produces. The two-argument arg() fills both markers
    // in one pass, so a "%1" inside the body is not replaced.
    QString statement;
    const QString quoted = QuoteName(database, name);
    // The order decides: body-only beats ALTER, and ALTER beats CREATE OR ALTER, which only
    // procedures on a server capable of Firebird 2.5 get.
    if (bodyOnly)
        statement = bodyText;
    else if (database->HasDefinitionOption(odoProcAlter))
        statement = (isFunction ? QStringLiteral("ALTER FUNCTION %1%2")
                                : QStringLiteral("ALTER PROCEDURE %1%2"))
                        .arg(quoted, text);
    else if (isFunction)
        statement = QStringLiteral("CREATE FUNCTION %1%2").arg(quoted, text);
    else if (database->IsFirebird25Capable() && database->HasDefinitionOption(odoCreateOrAlter))
        statement = QStringLiteral("CREATE OR ALTER PROCEDURE %1%2").arg(quoted, text);
    else
        statement = QStringLiteral("CREATE PROCEDURE %1%2").arg(quoted, text);
    return AddDescriptionComment(database, FramePsqlStatement(database, statement, framed),
                                 description);
}

namespace {

// The DDL of a table trigger or, with an empty table name and onDatabase, a database trigger.
QString TriggerDDL(TIFDatabase* database, bool onDatabase, const QString& triggerName,
                   const QString& tableName, QStringList* declarations, QStringList* header,
                   bool framed, const IPsqlParameterList* variables, int32_t position, bool active,
                   bool before, TTriggerEvents events, const QStringList* messages,
                   const QString& description, const QString& body,
                   const QList<int32_t>* messageNumbers)
{
    if (!database)
        return {};
    OwnPsqlLists own;
    own.Fill(header, declarations);
    const bool bodyOnly = database->HasDefinitionOption(odoProcBodyOnly);
    QString text;
    if (!bodyOnly) {
        // Only a blank header is generated. With a filled one the active, before, events and
        // position arguments have no effect, so a caller that changes them must clear the header
        // first.
        if (IsBlank(LinesText(*header))) {
            if (onDatabase)
                FormatTriggerTypeClauseEx(!active, before, events, *header, position);
            else
                FormatTriggerTypeClause(!active, before, events, *header, position);
        }
        text = LinesText(*header);
        // A table trigger whose body starts with CHECK, in any case, gets neither "AS" nor
        // declarations, and the caller's declaration list is emptied. The test looks at the very
        // first characters, so leading white space prevents the match.
        if (!onDatabase && body.left(5).compare(QLatin1String("CHECK"), Qt::CaseInsensitive) == 0)
            declarations->clear();
        else
            text += DeclarationsText(*declarations, variables);
    }
    const QString bodyText = PrepareBody(database, body);
    text += bodyText;
    QString statement;
    const QString quoted = QuoteName(database, triggerName);
    // The ALTER and RECREATE forms name no table; only CREATE for a table trigger writes FOR. With
    // the alter option, a database trigger on a Firebird 3 capable server is recreated, which
    // replaces it as a whole.
    if (bodyOnly)
        statement = bodyText;
    else if (database->HasDefinitionOption(odoProcAlter))
        statement = (onDatabase && database->IsFirebird3Capable()
                         ? QStringLiteral("RECREATE TRIGGER %1\r\n%2")
                         : QStringLiteral("ALTER TRIGGER %1\r\n%2"))
                        .arg(quoted, text);
    else if (onDatabase)
        statement = QStringLiteral("CREATE TRIGGER %1\r\n%2").arg(quoted, text);
    else
        statement = QStringLiteral("CREATE TRIGGER %1 FOR %2\r\n%3")
                        .arg(quoted, QuoteName(database, tableName), text);
    // The description is added after framing so that it stands above the SET TERM line, and the
    // messages come last, once the normal terminator is back.
    const QString result = AddDescriptionComment(
        database, FramePsqlStatement(database, statement, framed), description);
    return AppendTriggerMessages(database, result, triggerName, messages, messageNumbers);
}

} // namespace

QString BuildTriggerDDL(TIFDatabase* database, const QString& triggerName, const QString& tableName,
                        QStringList* declarations, QStringList* header, bool framed,
                        const IPsqlParameterList* variables, int32_t position, bool active,
                        bool before, TTriggerEvents events, const QStringList* messages,
                        const QString& description, const QString& body,
                        const QList<int32_t>* messageNumbers)
{
    return TriggerDDL(database, false, triggerName, tableName, declarations, header, framed,
                      variables, position, active, before, events, messages, description, body,
                      messageNumbers);
}

// Takes before ahead of active, while BuildTriggerDDL and TriggerDDL take active first. All are
// bool, so the compiler does not notice a swap.
QString BuildDBTriggerDDL(TIFDatabase* database, const QString& triggerName, const QString& body,
                          QStringList* declarations, QStringList* header, bool framed,
                          const IPsqlParameterList* variables, int32_t position, bool before,
                          bool active, TTriggerEvents events, const QStringList* messages,
                          const QString& description, const QList<int32_t>* messageNumbers)
{
    return TriggerDDL(database, true, triggerName, {}, declarations, header, framed, variables,
                      position, active, before, events, messages, description, body,
                      messageNumbers);
}

// Leaves the target untouched without a database, a view name or columns; BuildViewDDL then emits
// the bare select.
void BuildViewHeader(const QString& viewName, TIFDatabase* database, const QStringList& columns,
                     QStringList& target)
{
    if (!database || IsBlank(viewName))
        return;
    QStringList names;
    for (const QString& c : columns)
        names.append(QStringLiteral("  ") + QuoteName(database, c));
    const QString text = names.join(QStringLiteral(",") + CRLF);
    if (text.isEmpty())
        return;
    const QString pattern = database->HasDefinitionOption(odoProcAlter)
                                ? QStringLiteral("ALTER VIEW %1(\r\n%2)\r\nAS\r\n")
                                : QStringLiteral("CREATE VIEW %1(\r\n%2)\r\nAS\r\n");
    SetLinesText(target, pattern.arg(QuoteName(database, viewName), text));
}

QString BuildViewDDL(TIFDatabase* database, const QString& viewName, const QString& source,
                     const QStringList& columns, const QString& description)
{
    // Source that already is a CREATE statement passes through as is, without description, header
    // or added semicolon.
    if (source.trimmed().left(6).compare(QLatin1String("create"), Qt::CaseInsensitive) == 0)
        return source;
    QString result;
    if (!HasOption(database, odoProcBodyOnly)) {
        QStringList header;
        BuildViewHeader(viewName, database, columns, header);
        result = LinesText(header);
    }
    QString select = source;
    RemoveDbKeyColumn(select, false);
    while (!select.isEmpty() && select.back().isSpace())
        select.chop(1);
    // A trailing line comment would swallow the semicolon.
    const qsizetype lastBreak = select.lastIndexOf(QLatin1Char('\n'));
    const QString lastLine = select.mid(lastBreak + 1);
    const qsizetype dash = lastLine.indexOf(QLatin1String("--"));
    // Quoting is not considered, so a literal such as 'a--b' in the last line also moves the
    // semicolon to a line of its own, which does not change the statement.
    const bool commentAtEnd = dash >= 0 && !lastLine.mid(dash + 2).trimmed().isEmpty();
    result += select + (commentAtEnd ? CRLF + QStringLiteral(";") : QStringLiteral(";"));
    return AddDescriptionComment(database, result, description);
}

// Parameters and declarations are always generated afresh here, with no caller lists to preserve.
// Unframed text gets a closing semicolon only when a database is given.
QString BuildExecuteBlockDDL(TIFDatabase* database, const IPsqlParameterList* inputs,
                             const IPsqlParameterList* outputs, bool framed, const QString& body,
                             const IPsqlParameterList* variables)
{
    QStringList params, declarations;
    BuildExecuteBlockParams(inputs, outputs, params);
    BuildVariableDeclarations(variables, declarations);
    QString b = body;
    SplitSourceAtAs(b, database);
    RemoveDbKeyColumn(b, true);
    const QString statement =
        QStringLiteral("EXECUTE BLOCK%1").arg(LinesText(params) + LinesText(declarations) + b);
    if (!framed)
        return database ? statement + QLatin1Char(';') : statement;
    return FramePsqlStatement(database, statement, true);
}

void BuildParameterClauses(const IPsqlParameterList* inputs, const IPsqlParameterList* outputs,
                           QStringList& target, bool isFunction)
{
    QString in = JoinParameters(inputs, isFunction, false);
    if (!in.isEmpty())
        in = QStringLiteral("(\r\n%1)").arg(in);
    QString out = JoinParameters(outputs, isFunction, false);
    if (!out.isEmpty())
        out = isFunction ? QStringLiteral("RETURNS %1\r\n").arg(out.trimmed())
                         : QStringLiteral("RETURNS(\r\n%1)\r\n").arg(out);
    // The break between the clauses is kept even when both are empty. It becomes an empty header
    // line that separates the name from what follows; without it a procedure P would read "PAS".
    // With input A and output B the lines are "(", "  A INTEGER)", "RETURNS(", "  B INTEGER)".
    SetLinesText(target, in + CRLF + out);
}

void BuildExecuteBlockParams(const IPsqlParameterList* inputs, const IPsqlParameterList* outputs,
                             QStringList& target)
{
    QString in = JoinParameters(inputs, false, true);
    if (!in.isEmpty())
        in = QStringLiteral("(\r\n%1)").arg(in);
    QString out = JoinParameters(outputs, false, true);
    if (!out.isEmpty())
        out = QStringLiteral("RETURNS(\r\n%1)\r\n").arg(out);
    SetLinesText(target, in + CRLF + out);
}

// The first line is always "AS", even for null variables, because the builders take the keyword
// from this list. A variable N of type INTEGER adds "DECLARE VARIABLE N INTEGER;", below its
// description if it has one.
void BuildVariableDeclarations(const IPsqlParameterList* variables, QStringList& target)
{
    target.clear();
    target.append(QStringLiteral("AS"));
    if (!variables)
        return;
    for (int32_t i = 0; i < variables->ParameterCount(); ++i) {
        const QString description = variables->ParameterDescription(i);
        if (variables->Direction() == IPsqlParameterList::plVariables && !description.isEmpty())
            target.append(BlockComment(description));
        target.append(
            QStringLiteral("DECLARE VARIABLE %1;").arg(variables->ParameterDeclaration(i)));
    }
}

// The event names bring their own line breaks, so the first entry of the target spans several
// lines. INSERT and UPDATE at position 0 give "ACTIVE BEFORE", "INSERT OR", "UPDATE" and then
// "POSITION 0".
void FormatTriggerTypeClause(bool inactive, bool before, TTriggerEvents events, QStringList& target,
                             int32_t position)
{
    target.clear();
    target.append(QString(inactive ? QStringLiteral("INACTIVE ") : QStringLiteral("ACTIVE ")) +
                  (before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER")) + QLatin1Char(' ') +
                  TriggerEventsToText(events));
    target.append(QStringLiteral("POSITION %1").arg(position));
}

void FormatTriggerTypeClauseEx(bool inactive, bool before, TTriggerEvents events,
                               QStringList& target, int32_t position)
{
    target.clear();
    QString line = inactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE");
    // Connection and transaction events are written with ON and have no before or after, so that
    // argument is ignored for them. One such event in the set is enough to choose this form for
    // the whole set.
    if (HasDatabaseEvents(events))
        line += QStringLiteral(" ON ") + TriggerEventsToText(events);
    else
        line += QLatin1Char(' ') + (before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER")) +
                QLatin1Char(' ') + TriggerEventsToText(events);
    target.append(line);
    target.append(QStringLiteral("POSITION %1").arg(position));
}

QString TriggerEventsToText(TTriggerEvents events)
{
    QStringList names;
    for (int32_t e = 0; e < TriggerEventCount; ++e)
        if (events & TriggerEventBit(e))
            names.append(TriggerEventName(e));
    if (names.isEmpty())
        return {};
    // Starts with a line break, so callers put it straight after a keyword; an empty set gives an
    // empty string without the break.
    return QStringLiteral("\r\n  ") + names.join(QStringLiteral(" OR \r\n  "));
}

bool HasDatabaseEvents(TTriggerEvents events)
{
    for (int32_t e = teConnect; e <= teTransactionRollback; ++e)
        if (events & TriggerEventBit(e))
            return true;
    return false;
}

// Returns the type number of a table trigger, or 0 when the set is empty or holds an event other
// than INSERT, UPDATE and DELETE. The numbers match the slots DecodeTriggerType reads.
int64_t EncodeTriggerType(bool before, TTriggerEvents events)
{
    const TTriggerEvents rows =
        TriggerEventBit(teInsert) | TriggerEventBit(teUpdate) | TriggerEventBit(teDelete);
    if (events & ~rows)
        return 0;
    const bool i = events & TriggerEventBit(teInsert), u = events & TriggerEventBit(teUpdate),
               d = events & TriggerEventBit(teDelete);
    int64_t value = 0;
    // The widest combination is tested first, since all three events would also satisfy each pair.
    // For INSERT and UPDATE the slots are 1 and 2, packed as 1 + 2 * 4 = 9, and the number is 2 *
    // 9 - 1 = 17.
    if (i && u && d)
        value = 113;
    else if (i && u)
        value = 17;
    else if (i && d)
        value = 25;
    else if (u && d)
        value = 27;
    else if (i)
        value = 1;
    else if (u)
        value = 3;
    else if (d)
        value = 5;
    else
        return 0;
    // BEFORE types are odd and the matching AFTER type is the next even number: 17 becomes 18.
    return before ? value : value + 1;
}

// Yields only the events; whether the trigger fires before or after is dropped, so 1 and 2 both
// decode to INSERT.
TTriggerEvents DecodeTriggerType(int64_t value)
{
    TTriggerEvents events = 0;
    if (value >= 8193 && value <= 8197)
        return TriggerEventBit(teConnect + int32_t(value - 8193));
    // Adding 1 and halving removes the before/after difference and leaves two bits per event,
    // lowest first, with 0 for an unused slot. 113 gives 57, binary 11 10 01, which reads as
    // INSERT, UPDATE, DELETE; 114 gives 57 as well.
    if (value < 16384) {
        int64_t packed = (value + 1) >> 1;
        for (int i = 0; i < 3; ++i, packed >>= 2) {
            const int slot = int(packed & 3);
            if (slot == 1)
                events |= TriggerEventBit(teInsert);
            else if (slot == 2)
                events |= TriggerEventBit(teUpdate);
            else if (slot == 3)
                events |= TriggerEventBit(teDelete);
        }
        return events;
    }
    const uint64_t v = uint64_t(value);
    // Has to come before the bit loops, which would report such a value as all 44 single DDL
    // events. The low half may be anything from 0xFFFFDFFE up, so the setting of bit 0 does not
    // matter.
    if ((v >> 32) == 0x7FFFFFFFu && (v & 0xFFFFFFFFu) >= 0xFFFFDFFEu)
        return TriggerEventBit(teAnyDDLStatement);
    // Bit k stands for event k + 8, from bit 1, CREATE TABLE (9), to bit 12, DROP TRIGGER (20).
    // 16386 is bit 14 plus bit 1 and decodes to CREATE TABLE alone, since bits 0 and 13 to 15 are
    // not read.
    for (int k = 1; k <= 12; ++k)
        if (v & (uint64_t(1) << k))
            events |= TriggerEventBit(k + 8);
    // The numbering resumes after the skipped bits, so the offset falls to 5: bit 16 is CREATE
    // EXCEPTION (21) and bit 47 is DROP MAPPING (52). The 64-bit one is required for shifts beyond
    // 31.
    for (int k = 16; k <= 47; ++k)
        if (v & (uint64_t(1) << k))
            events |= TriggerEventBit(k + 5);
    return events;
}

} // namespace harlock
