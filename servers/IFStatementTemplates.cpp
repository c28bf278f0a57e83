/*
 * Turns an explorer object into SQL text and runs the quick-code commands of the SQL editor. A
 * request passes from the explorer node to its payload, then by object kind to the table or the
 * routine template, which reads the metadata, builds column or parameter lists and sets them into
 * a statement skeleton. One constant table of commands drives their registration, availability and
 * execution. A separate path prepares and precompiles a statement to find out what can be made of
 * it. The command list and the locate hook are shared, program-wide state.
 */
#include "servers/IFStatementTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "servers/IFServer.h"
#include "servers/SQLEditorAids.h"
#include "settings/IBOptions.h"
#include "sqlparse/script/PsqlContext.h"

#include <QRegularExpression>

#include <array>
#include <memory>

namespace harlock {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Virtual key codes of the shortcuts.
constexpr uint32_t vkReturn = 0x0D;
// The modifier bits lie above the low 16 bits, so a key code can be combined with them by OR:
// 0x60000 with 'C' (0x43) gives 0x60043.
constexpr uint32_t shiftCtrlAlt = (4u | 2u) << 16;

// Each row holds the command code, caption and description with their localization ids, the key
// and the node kind. A key of 0 means no shortcut, and a node kind of -1 means the command is not
// tied to a completion list. The array size must grow with the rows, or the table does not
// compile.
constexpr std::array<TQuickCodeCommand, 14> kQuickCode{{
    {ecShowTableFields, "sFields", "Fields", "sShowTableFields", "Show fields", 'C', nkCompletionField},
    {ecShowProcedures, "sProcs", "Procedures", "sShowProcedures", "Show procedures", 'P', nkProcedure},
    {ecShowViews, "sViews", "Views", "sShowViews", "Show views", 'V', nkView},
    {ecShowSQLKeywords, "sSQLKeyWords", "SQL keywords", "sShowSQLKeyWords", "Show SQL keywords", 'S', nkSQLKeywords},
    {ecShowTables, "sTables", "Tables", "sShowTables", "Show tables", 'T', nkTable},
    {ecShowUDFs, "sUDFs", "External Functions", "sShowUDFs", "Show user-defined functions", 'U', nkUDF},
    {ecShowTriggers, "sTriggers", "Triggers", "sShowTriggers", "Show triggers", 'G', nkTrigger},
    {ecShowTableInAssistant, "sTableInAssistant", "Select table", "sShowTableInAssistant",
     "Select table in SQL Assistant", vkReturn, -1},
    {ecShowDomains, "sDomains", "Domains", "sShowDomains", "Show domains", 'M', nkDomain},
    {ecShowGenerators, "sGenerators", "Generators", "sShowGenerators", "Show generators", 'E', nkGenerator},
    {ecShowExceptions, "sExceptions", "Exceptions", "sShowExceptions", "Show exceptions", 'X', nkException},
    {ecShowRoles, "sRoles", "Roles", "sShowRoles", "Show roles", 'R', nkRole},
    {ecShowSQLFunctions, "sSQLFunctions", "SQL functions", "sShowSQLFunctions", "Show SQL functions", 0, nkSQLFunctions},
    {ecShowBlobFilters, "sBlobFilters", "BLOB Filters", "sShowBlobFilters", "Show BLOB filters", 0, nkBlobFilter},
}};

// Gives null for a null pointer as well as for a database of another class; callers use that as
// their type test.
TIFDatabase* AsIF(TMetaDatabase* database) { return qobject_cast<TIFDatabase*>(database); }

QString NameOf(const TMetaObject* object) { return QString::fromUtf8(object->GetName()); }

// Removes blanks and line breaks from the start (left) or both ends.
QString TrimLeftBreaks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\r') ||
                               text[i] == QLatin1Char('\n')))
        ++i;
    return text.mid(i);
}

QString TrimBreaks(const QString& text)
{
    // Tabs are kept; only blanks, CR and LF go. "\r\nID,\r\nNAME\r\n" becomes "ID,\r\nNAME", with
    // the inner break untouched.
    QString result = TrimLeftBreaks(text);
    qsizetype n = result.size();
    while (n > 0 && (result[n - 1] == QLatin1Char(' ') || result[n - 1] == QLatin1Char('\r') ||
                     result[n - 1] == QLatin1Char('\n')))
        --n;
    result.truncate(n);
    return result;
}

// The column lists of the table and view templates.
struct TColumnTemplates {
    const TIFServer& Server;
    TMetaDatabase* Database;
    uint8_t Mode;
    // Quoted by the caller, so it is inserted as it stands; quoting it again here would spoil it.
    QString Alias; // quoted
    QString Prefix;
    // Stays null when the object was not found, and every list is then empty, without even the
    // closing line break.
    TMetaItemsCollection* Fields = nullptr;
    QStringList PrimaryKey{}; // empty without a primary key
    bool HasPrimaryKey = false;

    // Builds one list from the fields in collection order. names gives the column, parameters
    // gives ":" with prefix and column, and assignments gives both joined by "="; andJoined
    // switches the separator to AND and, for UPDATE and DELETE, restricts the list to key columns.
    // With alias A, a SELECT on ID and NAME lists A.ID and A.NAME on lines of their own, provided
    // quoting leaves the names unchanged.
    QString List(bool names, bool assignments, bool parameters, bool andJoined) const
    {
        if (!Fields)
            return {};
        const QString indent = (Mode == smFieldsList || Mode == smNameAndType)
                                   ? QString()
                                   : QStringLiteral("  ");
        // Must agree with the skeletons in TableTemplate: DELETE and INSERT name the table without
        // its alias, so a qualified column there would refer to an alias the statement never
        // declares.
        const QString qualifier = ((Mode == smSelect || Mode == smUpdate) && !Alias.isEmpty())
                                      ? Alias + QLatin1Char('.')
                                      : QString();
        const QString separator = andJoined ? QStringLiteral(" AND ") : QStringLiteral(",");
        QString result;
        bool first = true;
        for (int32_t i = 0; i < Fields->Count(); ++i) {
            auto* field = qobject_cast<TIFField*>(Fields->GetItem(i));
            if (!field)
                continue;
            const QString plain = NameOf(field);
            const QString quoted = Server.QuoteObjectName(plain, Database);
            // These two modes pair each column with its type and ignore all four flags. A
            // parameter of EXECUTE BLOCK reads like "ID INTEGER = :ID", while the other mode stops
            // after the type. The comma is handled here because the code further down is skipped.
            if (Mode == smExecuteBlock || Mode == smNameAndType) {
                if (!first)
                    result += QLatin1Char(',');
                first = false;
                const QString type = field->FieldType()->GetTypeName().toUpper();
                if (Mode == smExecuteBlock)
                    result += CRLF + indent + quoted + QLatin1Char(' ') + type +
                              QStringLiteral(" = :") + Prefix + plain;
                else
                    result += CRLF + quoted + QLatin1Char(' ') + type;
                continue;
            }
            if ((Mode == smUpdate || Mode == smDelete) && assignments) {
                // Looks up the unquoted name; the comparison is case-sensitive.
                const bool inKey = PrimaryKey.contains(plain);
                // The WHERE list takes key columns only. With no primary key known, as for a view,
                // no column passes.
                if (andJoined && !inKey)
                    continue;
                // The SET list leaves the key out, since the key identifies the row. For ID (key)
                // and NAME, SET gets "NAME = :NAME" and WHERE gets "ID = :ID". Without a key every
                // column is assigned.
                if (!andJoined && HasPrimaryKey && inKey)
                    continue;
            }
            // Reached only by columns that survived the tests above, so a skipped column leaves no
            // stray separator behind.
            if (!first)
                result += separator;
            first = false;
            result += CRLF + indent;
            if (names || assignments)
                result += qualifier + quoted;
            if (assignments)
                result += QStringLiteral(" = :") + Prefix + plain;
            if (parameters)
                result += QLatin1Char(':') + Prefix + plain;
        }
        // The closing break matters: the SELECT skeletons put FROM directly behind the list,
        // without a blank of their own.
        return result + CRLF;
    }
};

void TableTemplate(const TIFServer& server, TExplorerObject* payload, TMetaDatabase* database,
                   uint8_t mode, const QString& alias, const QString& prefix, QString& text)
{
    // Lives for this one call and borrows the field collection of the metadata object; it owns
    // nothing of it.
    TColumnTemplates columns{server, database, mode, alias, prefix};
    if (TIFDatabase* db = AsIF(database)) {
        const QByteArray name = payload->GetFullPath().toUtf8();
        if (payload->Kind == nkTable) {
            if (TIFTable* table = db->FindTable(name, false)) {
                // Done before the fields and the key are fetched, so the lists are built from the
                // object's state after the refresh check.
                table->CheckRefresh();
                columns.Fields = table->GetFields();
                if (TIFPrimary* key = table->GetPrimaryKey()) {
                    columns.HasPrimaryKey = true;
                    columns.PrimaryKey = key->KeyFields();
                }
            }
        } else if (auto* view = qobject_cast<TIFView*>(server.FindMetaObject(payload, db))) {
            view->CheckRefresh();
            columns.Fields = view->GetFields();
        }
    }
    // Starts with a line break and an indent, which puts the object name on its own line below
    // FROM, INTO or UPDATE. The variant with the alias serves SELECT and UPDATE.
    const QString R = CRLF + QStringLiteral("  ") + server.QuoteObjectName(payload->Name, database);
    const QString RA = R + QLatin1Char(' ') + alias;
    switch (mode) {
    case smSelect:
        // Both values are passed in a single arg call, which replaces the markers in one pass.
        // With chained calls, a "%1" inside a quoted name would be taken for a marker.
        text = QStringLiteral("SELECT %1FROM %2;").arg(columns.List(true, false, false, false), RA);
        break;
    case smSelectInto:
    case smForSelect:
        // The INTO targets come from the same fields in the same order as the selected columns, so
        // the two lists pair up by position.
        text = QStringLiteral("%1 %2FROM %3\r\nINTO %4;")
                   .arg(mode == smSelectInto ? QStringLiteral("SELECT")
                                             : QStringLiteral("FOR SELECT"),
                        columns.List(true, false, false, false), RA,
                        columns.List(false, false, true, false));
        break;
    case smInsert:
        // Columns and values are two passes over the same collection, so they match one to one.
        text = QStringLiteral("INSERT INTO %1\r\n(%2) \r\nVALUES (%3);")
                   .arg(R, columns.List(true, false, false, false),
                        columns.List(false, false, true, false));
        break;
    case smUpdate:
        // The same assignment form is used twice: first for the columns to set, then AND-joined
        // for the key columns that select the row.
        text = QStringLiteral("UPDATE %1 \r\nSET %2 \r\nWHERE %3;")
                   .arg(RA, columns.List(false, true, false, false),
                        columns.List(false, true, false, true));
        break;
    case smDelete:
        text = QStringLiteral("DELETE FROM %1 \r\nWHERE %2;")
                   .arg(R, columns.List(false, true, false, true));
        break;
    case smFieldsList:
    case smNameAndType:
        // Drops the outer line breaks that List adds, because this text is used by itself and not
        // inside a statement.
        text = TrimBreaks(columns.List(true, false, false, false));
        break;
    case smExecuteBlock:
        text = QStringLiteral("EXECUTE BLOCK \r\n(%1) \r\nAS\r\nBEGIN\r\n\r\nEND")
                   .arg(columns.List(true, false, false, false));
        break;
    // Other modes have no table template; the text stays empty, as the caller cleared it.
    default:
        break;
    }
}

void RoutineTemplate(const TIFServer& server, TExplorerObject* payload, TMetaDatabase* database,
                     uint8_t mode, const QString& prefix, QString& text)
{
    // Inputs are collected as plain names and quoted later by makeList. Outputs are quoted as they
    // are collected, because they also serve as the column list of a SELECT; quoting them again
    // would double the quotes.
    QStringList inputs, outputs;
    QString routineName;
    if (TMetaObject* object = server.FindMetaObject(payload, database)) {
        object->Refresh();
        routineName = NameOf(object);
        TIFDatabase* db = AsIF(database);
        if (auto* procedure = qobject_cast<TIFProcedure*>(object)) {
            if (TIFParameters* params = procedure->GetInputParameters())
                for (int32_t i = 0; i < params->Count(); ++i)
                    inputs.append(NameOf(params->GetItem(i)));
            if (TIFParameters* params = procedure->GetOutputParameters())
                for (int32_t i = 0; i < params->Count(); ++i)
                    outputs.append(QuoteName(db, NameOf(params->GetItem(i))));
        } else if (auto* udf = qobject_cast<TIFUDF*>(object)) {
            // A UDF contributes only its input arguments and leaves the outputs empty.
            if (TIFArguments* args = udf->Arguments())
                for (int32_t i = 0; i < args->Count(); ++i)
                    if (args->GetItem(i)->GetIsInput())
                        inputs.append(NameOf(args->GetItem(i)));
        }
    }
    const QString mark = mode == smParamsList ? QString() : QStringLiteral(" :");
    // Joins the names with commas, each behind the mark and the prefix. Inputs A and B give " :A,
    // :B"; for the parameter list they come without a colon, each on a new line. The quote flag is
    // false for names that are quoted already.
    auto makeList = [&](const QStringList& names, bool quote) {
        QString list;
        for (const QString& name : names) {
            if (!list.isEmpty())
                list += QLatin1Char(',');
            if (mode == smParamsList)
                list += CRLF;
            list += mark + prefix + (quote ? server.QuoteObjectName(name, database) : name);
        }
        return list;
    };
    const QString inputList = makeList(inputs, true);
    // Only these modes use the outputs as variables; the others leave this list empty.
    const QString outputList = (mode == smSelectInto || mode == smForSelect ||
                                mode == smParamsList)
                                   ? makeList(outputs, false)
                                   : QString();
    const QString R = routineName.isEmpty() ? QString()
                                            : server.QuoteObjectName(routineName, database);
    const QString O = outputs.join(QStringLiteral(", "));
    // Selecting applies to procedures only. For a UDF or a function the SELECT modes leave the
    // text empty, and the execute mode writes a plain call instead of EXECUTE PROCEDURE.
    const bool procedure = payload->Kind == nkProcedure;
    switch (mode) {
    case smSelect:
        if (procedure)
            text = inputList.isEmpty() ? QStringLiteral("SELECT %1\r\nFROM %2;").arg(O, R)
                                       : QStringLiteral("SELECT %1\r\nFROM %2(%3);")
                                             .arg(O, R, inputList);
        break;
    case smSelectInto:
    case smForSelect:
        if (procedure) {
            const QString head =
                mode == smSelectInto ? QStringLiteral("SELECT") : QStringLiteral("FOR SELECT");
            // A procedure without inputs is written without parentheses; the same choice is made
            // for SELECT and EXECUTE PROCEDURE.
            text = inputList.isEmpty()
                       ? QStringLiteral("%1 %2\r\nFROM %3\r\nINTO %4;").arg(head, O, R, outputList)
                       : QStringLiteral("%1 %2\r\nFROM %3(%4)\r\nINTO %5;")
                             .arg(head, O, R, inputList, outputList);
        }
        break;
    case smExecute:
        if (procedure)
            text = inputList.isEmpty()
                       ? QStringLiteral("EXECUTE PROCEDURE %1;").arg(R)
                       : QStringLiteral("EXECUTE PROCEDURE %1(%2);").arg(R, inputList);
        else
            text = QStringLiteral("%1(%2);").arg(R, inputList);
        break;
    case smParamsList:
        // The break is added before trimming, so it separates inputs from outputs but vanishes
        // when there are no inputs. Inputs A, B and output C give "A,\r\nB\r\nC"; with C alone the
        // result is just "C".
        text = TrimLeftBreaks(inputList + CRLF) + TrimBreaks(outputList);
        break;
    default:
        // Modes without a skeleton for routines, such as INSERT or UPDATE, yield the bare input
        // list.
        text = inputList;
        break;
    }
}

} // namespace

// The span refers to the constant table itself, so it stays valid for the whole run of the
// program.
std::span<const TQuickCodeCommand> QuickCodeCommands() { return kQuickCode; }

const TQuickCodeCommand* FindQuickCodeCommand(int32_t code)
{
    // Returns a pointer into the constant table; it must not be deleted, and it is null for a code
    // that is no quick-code command.
    for (const TQuickCodeCommand& command : kQuickCode)
        if (command.Code == code)
            return &command;
    return nullptr;
}

QString StatementModeCaption(uint8_t mode)
{
    // SQL keywords are returned as they are and only the descriptive captions are localized. An
    // unknown mode gives an empty string.
    switch (mode) {
    case smName:
        return Loc("sName", "Name");
    case smSelect:
        return QStringLiteral("SELECT");
    case smSelectInto:
        return QStringLiteral("SELECT INTO");
    case smForSelect:
        return QStringLiteral("FOR SELECT");
    case smInsert:
        return QStringLiteral("INSERT");
    case smUpdate:
        return QStringLiteral("UPDATE");
    case smDelete:
        return QStringLiteral("DELETE");
    case smExecute:
        return QStringLiteral("EXECUTE");
    case smCreate:
        return QStringLiteral("CREATE");
    case smAlter:
        return QStringLiteral("ALTER");
    case smDrop:
        return QStringLiteral("DROP");
    case smFieldsList:
        return Loc("sFieldsList", "Fields list");
    case smParamsList:
        return Loc("sParamsList", "Params list");
    case smNameAndType:
        return Loc("sNameAndType", "Name and Type");
    case smExecuteBlock:
        return QStringLiteral("EXECUTE BLOCK");
    default:
        return {};
    }
}

QString TIFServer::QuoteObjectName(const QString& name, TMetaDatabase* database) const
{
    return QuoteName(AsIF(database), name);
}

void TIFServer::GetObjectDDL(TExplorerObject* payload, TMetaDatabase* database, uint8_t mode,
                             QString& text) const
{
    GetObjectDDLEx(payload, database, mode, QString(), QString(), text);
}

bool TIFServer::GetObjectDDLEx(QObject* explorerObject, TMetaDatabase* database, QString& text,
                               const QString& variablePrefix, const QString& alias,
                               int32_t statementType) const
{
    text.clear();
    // A cross-cast from QObject to the node interface. It gives null both for a null pointer and
    // for an object that is no explorer node, so one test covers both.
    auto* node = dynamic_cast<IExplorerNode*>(explorerObject);
    TExplorerObject* payload = node ? node->GetPayload() : nullptr;
    // The range is checked before the cast to uint8_t, because 256 would otherwise wrap round to
    // mode 0. A new mode beyond smExecuteBlock needs this bound raised.
    if (!payload || statementType < 0 || statementType > smExecuteBlock)
        return false;
    // The two overloads take alias and prefix in opposite order, and both are strings, so the
    // compiler does not notice a swap.
    GetObjectDDLEx(payload, database ? database : payload->Database, uint8_t(statementType), alias,
                   variablePrefix, text);
    // An empty text means that no template exists for this kind and mode, and is reported as
    // failure.
    return !text.isEmpty();
}

void TIFServer::GetObjectDDLEx(TExplorerObject* payload, TMetaDatabase* database, uint8_t mode,
                               const QString& alias, const QString& prefix, QString& text) const
{
    // Cleared first, so every early return and every unhandled kind leaves an empty text rather
    // than an old one.
    text.clear();
    const QString quotedAlias = alias.isEmpty() ? QString() : QuoteObjectName(alias, database);
    if (!payload)
        return;
    // Handled before the kinds are told apart, so the plain name is available for every kind of
    // object.
    if (mode == smName) {
        text = QuoteObjectName(payload->Name, payload->Database);
        return;
    }
    switch (payload->Kind) {
    case nkTable:
    case nkView:
        TableTemplate(*this, payload, database, mode, quotedAlias, prefix, text);
        break;
    case nkUDF:
    case nkProcedure:
    case nkFunction:
        RoutineTemplate(*this, payload, database, mode, prefix, text);
        break;
    default:
        break;
    }
}

void TIFServer::FillQuickCodeCategories(QStringList& list) const
{
    const QString category = Loc("sQuickCode", "Quick Code");
    // Can be called repeatedly: the category is added once, and AddSQLCommand replaces entries
    // that have the same code.
    if (!list.contains(category))
        list.append(category);
    for (const TQuickCodeCommand& command : kQuickCode) {
        TSQLCommandInfo info;
        info.Code = command.Code;
        info.CaptionId = QString::fromLatin1(command.CaptionId);
        info.Caption = Loc(command.CaptionId, command.Caption);
        info.DescriptionId = QString::fromLatin1(command.DescriptionId);
        info.Description = Loc(command.DescriptionId, command.Description);
        info.CategoryId = QStringLiteral("sQuickCode");
        info.Category = category;
        // Commands without a key get 0 rather than the bare modifier bits, which would otherwise
        // be a shortcut value shared by several commands.
        info.ShortCut = command.Key ? int32_t(shiftCtrlAlt | command.Key) : 0;
        AddSQLCommand(info);
    }
}

bool TIFServer::IsActionAvailable(int32_t commandId) const
{
    // The base class can veto any command. Commands outside the quick-code table, and those with a
    // negative node kind, need no further test.
    if (!TBaseServer::IsActionAvailable(commandId))
        return false;
    const TQuickCodeCommand* command = FindQuickCodeCommand(commandId);
    if (!command || command->NodeKind < 0)
        return true;
    TEditorQuickCode* quickCode = EditorQuickCodeSettings();
    if (!quickCode)
        return false;
    // The attributes are tagged with the node kind or with its object group;
    // one counts as enabled while it is not hidden.
    TEditorColorAttribute* attribute = quickCode->FindAttrByTag(command->NodeKind);
    // The attribute tagged with the node kind itself takes precedence; the group is tried only
    // when there is none. A negative group means the kind belongs to no group.
    const int32_t group = ObjectKindGroup(command->NodeKind);
    if (!attribute && group >= 0)
        attribute = quickCode->FindAttrByTag(group);
    return attribute && !attribute->Hidden;
}

QString TIFServer::GetSampleProcedureText() const
{
    return QStringLiteral("create procedure set_stock_levels(\r\n"
                          " stock_nb varchar(15),\r\n"
                          " level numeric(15, 2))\r\n"
                          "as\r\n"
                          "  declare variable temp varchar(15);\r\n"
                          "begin\r\n"
                          "  /* comment */\r\n"
                          "  temp = \"STOCK0123456789\";\r\n"
                          "  suspend;\r\n"
                          "end;\r\n"
                          "#ifdef log_action\r\n"
                          "execute procedure log('set_stock_levels');\r\n"
                          "#endif");
}

void TIFServer::PrepareStatementText(const QString& text, TMetaDatabase* database,
                                     QString& result) const
{
    // Set at the start, so a database of another class, or a failure on the way, leaves the caller
    // with the original text.
    result = text;
    TIFDatabase* db = AsIF(database);
    if (!db)
        return;
    TFIBQuery query;
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(db->GetInternalTransaction());
    // The guard is created only after the connection is acquired, so a failed attempt is not
    // followed by a release.
    db->AcquireConnection();
    struct TRelease {
        TIFDatabase* Db;
        ~TRelease() { Db->ReleaseConnection(); }
    } release{db};
    // Guards are destroyed in reverse order of declaration: the transaction is committed first and
    // the connection released after it. Swapping them would commit on a connection already given
    // back.
    db->StartTransaction();
    struct TCommit {
        TIFDatabase* Db;
        ~TCommit()
        {
            // A destructor that lets an exception escape ends the program, so a failing commit is
            // swallowed here. Errors from Prepare still reach the caller.
            try {
                Db->CommitTransaction();
            } catch (...) {
            }
        }
    } commit{db};
    query.SetSQLText(text);
    query.Prepare();
    // Read only after Prepare has succeeded; if that throws, the result keeps the original text.
    result = query.ReadySQLText();
}

uint32_t TIFServer::GetStatementFlags(const QString& text, TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    // Blank text and foreign databases are answered at once, without using a connection or a
    // transaction.
    if (!db || text.trimmed().isEmpty())
        return 0;
    try {
        QString prepared;
        PrepareStatementText(text, database, prepared);
        TPrecompilerError error;
        QString objectName;
        std::unique_ptr<TIbSqlParserCtx> context;
        // Only a statement that can be both prepared and precompiled gets flags.
        if (!PrecompileStatement(prepared, error, objectName, context, *db))
            return 0;
        // Static, so the pattern is built once. The word boundary keeps a word like "selection"
        // from passing as "select".
        static const QRegularExpression head(
            QStringLiteral("^\\s*(execute\\s+block|select|with)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = head.match(prepared);
        if (!match.hasMatch())
            return 0;
        // EXECUTE BLOCK can be debugged or turned into a procedure. SELECT and WITH fall through
        // to the next return, which offers a procedure or a view.
        if (match.captured(1).startsWith(QLatin1String("execute"), Qt::CaseInsensitive))
            return sfDebug | sfCreateProc;
        return sfCreateProc | sfCreateView;
    } catch (...) {
        // Any failure, such as a syntax error found by the server, means that no action is
        // offered; the caller never sees the exception.
        return 0;
    }
}

void TIFServer::ExecuteExtraCommand(ISQLEditFrame* frame, int32_t command) const
{
    if (!frame)
        return;
    // Depends on the numeric order of the codes, from ecShowBlobFilters up to ecShowTableFields.
    // The lookup inside filters out codes in that range that have no table row.
    if (command >= ecShowBlobFilters && command <= ecShowTableFields) {
        if (const TQuickCodeCommand* entry = FindQuickCodeCommand(command)) {
            // The kind must be set first, because the completion command itself does not say which
            // list to show.
            frame->SetCompletionKind(entry->NodeKind);
            frame->ExecuteEditorCommand(ecCodeCompletion);
        }
    } else if (command == ecShowTableInAssistant) {
        // The hook may still be unset, so it is tested before the call; the command then does
        // nothing.
        if (LocateObjectHook())
            LocateObjectHook()(frame->FrameDatabase(), frame->TokenAtCaret());
    }
}

TLocateObjectHook& LocateObjectHook()
{
    // Created on the first call, so it is ready even for code that runs during static
    // initialization. The returned reference lets callers install their own hook.
    static TLocateObjectHook hook;
    return hook;
}

QList<TSQLCommandInfo>& ExtraSQLCommands()
{
    static QList<TSQLCommandInfo> commands;
    return commands;
}

void AddSQLCommand(const TSQLCommandInfo& command)
{
    QList<TSQLCommandInfo>& commands = ExtraSQLCommands();
    for (TSQLCommandInfo& entry : commands)
        if (entry.Code == command.Code) {
            // Overwrites the entry in place, so each code occurs once and the command keeps its
            // position in the list.
            entry = command;
            return;
        }
    commands.append(command);
}

} // namespace harlock
