#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/core/RefreshableCollection.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "sqlparse/script/IbLexer.h"

#include <QHash>

#include <algorithm>

namespace harlock {

namespace {

constexpr QChar kEscape(27);

// Built-in functions and their signatures: ";" separates arguments, "||"
// alternative forms.
const char* const kFunctionHints[][2] = {
    {"ABS", "<number>"},
    {"ACOS", "<number>"},
    {"ASCII_CHAR", "<number>"},
    {"ASCII_VAL", "<string>"},
    {"ASIN", "<number>"},
    {"ATAN", "<number>"},
    {"ATAN2", "<number>; <number>"},
    {"AVG", "<number>"},
    {"BIN_AND", "<number> [; <number> ...]"},
    {"BIN_OR", "<number> [; <number> ...]"},
    {"BIN_SHL", "<number>; <number>"},
    {"BIN_SHR", "<number>; <number>"},
    {"BIN_XOR", "<number> [; <number> ...]"},
    {"BIT_LENGTH", "<expression>"},
    {"CAST", "<expression> AS <type>"},
    {"CEIL", "<number>"},
    {"CHARACTER_LENGTH", "<expression>"},
    {"CHAR_LENGTH", "<expression>"},
    {"COS", "<number>"},
    {"COSH", "<number>"},
    {"COT", "<number>"},
    {"COUNT", "<expression>"},
    {"DATEADD", "<number> <timestamp_part> TO <date_time>||<timestamp_part>; <number>; <date_time>"},
    {"DATEDIFF",
     "<timestamp_part> FROM <date_time> TO <date_time>||<timestamp_part>; <date_time>; <date_time>"},
    {"DECODE", "<expression>; <search>; <result> [; <search>; <result> ...] [; <default> ]"},
    {"EXP", "<number>"},
    {"EXTRACT", "timestamp_part FROM <expression>"},
    {"FLOOR", "<number>"},
    {"GEN_ID", "generator;<step>"},
    {"GEN_UUID", ""},
    {"HASH", "<string>"},
    {"LEFT", "<string>; <number>"},
    {"LIST", "<expression> [; <delimiter> ]"},
    {"LN", "<number>"},
    {"LOG", "<number>; <number>"},
    {"LOG10", "<number>"},
    {"LOWER", "<expression>"},
    {"LPAD", "<string>; <number> [; <string> ]"},
    {"MAX", "<expression>"},
    {"MAXVALUE", "<value> [; <value> ...]"},
    {"MIN", "<expression>"},
    {"MINVALUE", "<value> [; <value> ...]"},
    {"MOD", "<number>; <number>"},
    {"OCTET_LENGTH", "<expression>"},
    {"OVERLAY", "<string> PLACING <string> FROM <number> [ FOR <number> ]"},
    {"PI", "without parameters"},
    {"POSITION", "<string> IN <string>||<string>; <string> [; <number> ]"},
    {"POWER", "<number>; <number>"},
    {"RAND", "without parameters"},
    {"REPLACE", "<string>; <string>; <string>"},
    {"REVERSE", "<string>"},
    {"RIGHT", "<string>; <number>"},
    {"ROUND", "<number> [; <number> ]"},
    {"RPAD", "<string>; <number> [; <string> ]"},
    {"SIGN", "<number>"},
    {"SIN", "<number>"},
    {"SINH", "<number>"},
    {"SQRT", "<number>"},
    {"SUBSTRING", "<expression> FROM pos [ FOR count ]"},
    {"SUM", "<expression>"},
    {"TAN", "<number>"},
    {"TANH", "<number>"},
    {"TRIM", "[[ LEADING | TRAILING | BOTH ] [ <trim character> ] FROM ] <expression>"},
    {"TRUNC", "<number> [; <number> ]"},
    {"UPPER", "<expression>"},
};

const char* FindFunctionHint(const QString& name)
{
    for (const auto& entry : kFunctionHints)
        if (name == QLatin1String(entry[0]))
            return entry[1];
    return nullptr;
}

TIFDatabase* AsIF(TMetaDatabase* database) { return qobject_cast<TIFDatabase*>(database); }

QString NameOf(const TMetaObject* object) { return QString::fromUtf8(object->GetName()); }

// Reads the names of the kinds' collections that never read them.
void EnsureNames(TIFDatabase* db, std::initializer_list<TIFDBObject> kinds)
{
    for (TIFDBObject kind : kinds)
        if (TRefreshableMetaCollection* collection = db->GetObjectCollection(kind))
            if (!collection->IsNamesRefreshed())
                collection->CheckRefreshNames();
}

// The program's identifier rule for an analyser's dialect, then unquoted.
QString NormalizeIdentifier(const TIFServer& server, const QString& text, int32_t dialect)
{
    QString name = text;
    const bool quoted = IsQuotedName(name);
    if (dialect >= 3) {
        if (!quoted)
            name = name.toUpper();
    } else {
        name = (quoted ? name.mid(1, name.size() - 2) : name).toUpper();
    }
    return server.UnquoteName(name);
}

// The global syntax parser's rule lists; set by the SQL editor.
ISQLRuleTokens* GlobalRules()
{
    return GlobalRuleTokensHook() ? GlobalRuleTokensHook()() : nullptr;
}

void AddRuleWords(const QString& ruleName, const QString& prefix, QStringList* list,
                  QStringList* images)
{
    ISQLRuleTokens* rules = GlobalRules();
    QStringList* tokens = rules ? rules->RuleTokenList(ruleName) : nullptr;
    if (!tokens || !list)
        return;
    for (const QString& token : *tokens) {
        list->append(token);
        if (images)
            images->append(prefix + token);
    }
}

QString TypeList(TIFParameters* params, bool withNames)
{
    QStringList parts;
    for (int32_t i = 0; params && i < params->Count(); ++i) {
        TIFParameter* param = params->GetItem(i);
        const QString type = param->GetDataType()->GetTypeName();
        parts.append(withNames ? NameOf(param) + QStringLiteral(" : ") + type : type);
    }
    return parts.join(QStringLiteral(", "));
}

// The "Statement Start" range around the token at the caret (or the last
// token before it).
TSQLRuleRange StatementAtCaret(ISQLNamedRules* rules)
{
    const std::vector<TSQLNamedToken>& tokens = rules->NamedTokens();
    int32_t at = rules->TokenIndexAt(rules->CaretPosition());
    if (at < 0)
        for (int32_t i = 0; i < int32_t(tokens.size()); ++i)
            if (tokens[size_t(i)].Start <= rules->CaretPosition())
                at = i;
    if (at < 0)
        return {};
    return rules->EnclosingRange(QStringLiteral("Statement Start"), at);
}

} // namespace

std::function<ISQLRuleTokens*()>& GlobalRuleTokensHook()
{
    static std::function<ISQLRuleTokens*()> hook;
    return hook;
}

TMetaItemsCollection* GetNamedSubItems(const QString& name)
{
    TIFDatabase* db = AsIF(EditorCurrentDatabase());
    if (!db)
        return nullptr;
    EnsureNames(db, {ifobTable, ifobView, ifobProcedure});
    const QByteArray bytes = name.toUtf8();
    if (TIFTable* table = db->FindTable(bytes, false))
        return table->GetFields();
    if (db->FindView(bytes, true))
        return db->GetViewFields(bytes, true);
    if (auto* procedure = qobject_cast<TIFProcedure*>(db->FindProcedure(bytes, true)))
        return procedure->GetOutputParameters();
    return nullptr;
}

void TIFServer::SetupSQLParser(ISQLRuleTokens* parser, TMetaRepository* repository) const
{
    if (!parser || !repository)
        return;
    QHash<QString, TKeywordAttributes> attributes;
    LoadIBKeywords(repository->KeyWords(), repository->Functions(), &attributes);
    if (QStringList* functions = parser->RuleTokenList(QStringLiteral("TAG FUNCTION")))
        *functions = repository->Functions();
    QStringList* keywords = parser->RuleTokenList(QStringLiteral("Keywords"));
    QStringList* dataTypes = parser->RuleTokenList(QStringLiteral("DataTypes"));
    if (!keywords || !dataTypes)
        return;
    keywords->clear();
    dataTypes->clear();
    for (const QString& word : repository->KeyWords()) {
        const TKeywordAttributes marks = attributes.value(word);
        if (marks.Bytes[2])
            dataTypes->append(word);
        if (marks.Bytes[3])
            keywords->append(word);
    }
    *keywords << QStringLiteral("CLIENT") << QStringLiteral("SSHHOST") << QStringLiteral("SSHUSER")
              << QStringLiteral("PHRASE") << QStringLiteral("BLOBFILE");
}

void TIFServer::FillAnalyzerObjectNames(QStringList& words, TMetaDatabase* database) const
{
    words.clear();
    TIFDatabase* db = AsIF(database);
    if (!db)
        return;
    static const TIFDBObject kinds[] = {
        ifobDomain,    ifobTable,     ifobView,        ifobUDF,     ifobFunction,
        ifobTrigger,   ifobGenerator, ifobException,   ifobProcedure, ifobBlobFilter,
        ifobRole,      ifobDBTrigger, ifobJournal,     ifobEmbeddedUser,
    };
    for (TIFDBObject kind : kinds)
        if (auto* collection = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind)))
            FillAnalyzerWords(words, collection, db);
    words.sort();
}

void TIFServer::FillNamedCompletion(ISQLEditFrame* editor, const QString& name, int32_t kind,
                                    QStringList* list, QStringList* images, bool clear) const
{
    Q_UNUSED(editor);
    Q_UNUSED(kind);
    if (!list)
        return;
    if (clear) {
        list->clear();
        if (images)
            images->clear();
    }
    if (name.isEmpty())
        return;
    if (name.startsWith(kEscape)) {
        const QString prefix = GetCompletionImagePrefix(4);
        for (const QString& part : name.mid(1).split(QLatin1Char(','))) {
            const QString word = part.trimmed();
            if (word.isEmpty())
                continue;
            list->append(word);
            if (images)
                images->append(prefix + word);
        }
        return;
    }
    TMetaItemsCollection* collection = GetNamedSubItems(name);
    if (!collection)
        return;
    if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(collection))
        refreshable->CheckRefreshNames();
    const QString prefix =
        GetCompletionImagePrefix(qobject_cast<TIFFields*>(collection) ? 4 : 124);
    for (int32_t i = 0; i < collection->Count(); ++i) {
        const QString word = NameOf(collection->GetItem(i));
        list->append(word);
        if (images)
            images->append(prefix + word);
    }
}

void TIFServer::FillObjectCompletion(ISQLEditFrame* editor, int32_t kind, QStringList* list,
                                     QStringList* images, bool clear) const
{
    // The repository's SQL words are loaded by the first list that asks for them.
    if (kind == nkSQLKeywords || kind == nkSQLFunctions)
        if (TMetaRepository* repository = EditorRepository())
            LoadIBKeywords(repository->KeyWords(), repository->Functions(), nullptr);
    TBaseServer::FillObjectCompletion(editor, kind, list, images, clear);
    if (kind != nkSQLKeywords)
        return;
    const QString prefix = GetCompletionImagePrefix(200);
    for (const char* rule : {"Collation Key", "Directive Key", "Keywords Non-reserved"})
        AddRuleWords(QString::fromLatin1(rule), prefix, list, images);
}

bool TIFServer::FillProcedureCompletion(ISQLEditFrame* frame, int32_t tokenIndex,
                                        const QString& packageName, QStringList* list,
                                        QStringList* images) const
{
    Q_UNUSED(tokenIndex);
    TIFDatabase* db = frame ? AsIF(frame->FrameDatabase()) : nullptr;
    if (!db || !list)
        return false;
    auto* packages = qobject_cast<TIFPackages*>(db->GetObjectCollection(ifobPackage));
    if (!packages)
        return false;
    if (!packages->IsNamesRefreshed())
        packages->RefreshNames();
    TIFPackage* package = packages->FindByName(packageName.toUtf8());
    if (!package)
        return false;
    const qsizetype before = list->size();
    for (const auto& [memberKind, imageKind] : {std::pair{int(ifobProcedure), 26},
                                                std::pair{int(ifobFunction), 27}}) {
        QStringList names;
        package->GetMemberNames(memberKind, names, false);
        const QString prefix = GetCompletionImagePrefix(imageKind);
        for (const QString& name : names) {
            list->append(name);
            if (images)
                images->append(prefix + name);
        }
    }
    return list->size() > before;
}

int32_t TIFServer::GetObjectKindByName(const QString& name, TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return -1;
    EnsureNames(db, {ifobTable, ifobView, ifobProcedure});
    const QByteArray bytes = name.toUtf8();
    if (db->FindTable(bytes, true) || db->FindView(bytes, true))
        return 203;
    if (db->FindProcedure(bytes, true))
        return 123;
    return -1;
}

bool TIFServer::GetParamCompletionText(QStringList* list, const QString& routineName) const
{
    const QString name = IsQuotedName(routineName) ? DequoteName(routineName)
                                                   : routineName.toUpper();
    if (!list)
        return false;
    list->clear();
    TIFDatabase* db = AsIF(EditorCurrentDatabase());
    if (!db)
        return false;
    if (const char* hint = FindFunctionHint(name)) {
        const QString signature = QString::fromLatin1(hint)
                                      .replace(QStringLiteral("; "), QStringLiteral(", "))
                                      .replace(QLatin1Char(';'), QStringLiteral(", "));
        for (const QString& part : signature.split(QStringLiteral("||")))
            list->append(part);
    }
    if (!list->isEmpty())
        return false;
    EnsureNames(db, {ifobProcedure, ifobUDF, ifobFunction});
    const QByteArray bytes = name.toUtf8();
    if (auto* procedure = qobject_cast<TIFProcedure*>(db->FindProcedure(bytes, true))) {
        procedure->CheckRefresh();
        list->append(TypeList(procedure->GetInputParameters(), true));
    } else if (TIFUDF* udf = db->FindUDF(bytes, true)) {
        udf->CheckRefresh();
        QStringList types;
        for (int32_t i = 0; udf->Arguments() && i < udf->Arguments()->Count(); ++i) {
            TIFArgument* argument = udf->Arguments()->GetItem(i);
            if (argument->GetIsInput())
                types.append(argument->FieldData()->GetTypeName());
        }
        list->append(types.join(QStringLiteral(", ")));
    } else if (auto* function = qobject_cast<TIFProcedure*>(db->FindFunction(bytes, true))) {
        function->CheckRefresh();
        list->append(TypeList(function->GetInputParameters(), true));
    }
    return false;
}

TSQLRuleRange TIFServer::ParseTableAliases(ISQLNamedRules* rules, QStringList& aliases,
                                           QStringList* tables) const
{
    if (!rules)
        return {};
    const std::vector<TSQLNamedToken>& tokens = rules->NamedTokens();
    const TSQLRuleRange statement = StatementAtCaret(rules);
    if (!statement.IsValid())
        return {};
    aliases.clear();
    if (tables)
        tables->clear();
    const int32_t dialect = rules->Dialect();
    const int32_t count = int32_t(tokens.size());
    const QList<TSQLRuleRange> lists = rules->RuleRanges(QStringLiteral("TABLE LIST Start"));
    for (qsizetype r = lists.size() - 1; r >= 0; --r) {
        const TSQLRuleRange& range = lists[r];
        for (int32_t i = range.LastToken; i >= range.FirstToken; --i) {
            const TSQLNamedToken& token = tokens[size_t(i)];
            if (token.Type != QLatin1String("Alias"))
                continue;
            aliases.append(NormalizeIdentifier(*this, token.Text, dialect));
            if (!tables)
                continue;
            int32_t before = i - 1;
            if (before >= 0 && tokens[size_t(before)].Type == QLatin1String("Keyword"))
                --before;
            const bool identifier =
                before >= 0 && tokens[size_t(before)].Type == QLatin1String("Identifier");
            const bool opensList = i + 1 < count && tokens[size_t(i + 1)].Text == QLatin1String("(");
            if (!identifier && opensList) {
                QString columns(kEscape);
                for (int32_t j = i + 2; j < count; ++j) {
                    const QString& text = tokens[size_t(j)].Text;
                    if (text == QLatin1String(")") || text == QLatin1String(";"))
                        break;
                    columns += text;
                }
                tables->append(columns);
            } else {
                tables->append(before >= 0
                                   ? NormalizeIdentifier(*this, tokens[size_t(before)].Text,
                                                         dialect)
                                   : QString());
            }
        }
    }
    return statement;
}

TSQLRuleRange TIFServer::CollectBlockVariables(ISQLNamedRules* rules,
                                               QList<TCompletionItem>& list, bool flag) const
{
    Q_UNUSED(flag);
    if (!rules || rules->NamedTokens().empty())
        return {};
    const std::vector<TSQLNamedToken>& tokens = rules->NamedTokens();
    const TSQLRuleRange statement = StatementAtCaret(rules);
    if (!statement.IsValid())
        return {};
    bool hasBlock = false;
    for (const TSQLRuleRange& block : rules->RuleRanges(QStringLiteral("ProcTrigBlock Start")))
        if (block.FirstToken >= statement.FirstToken && block.FirstToken <= statement.LastToken)
            hasBlock = true;
    if (!hasBlock)
        return statement;
    const qsizetype before = list.size();
    for (int32_t i = statement.FirstToken; i <= statement.LastToken; ++i) {
        const QString& rule = tokens[size_t(i)].MarkedBy;
        int32_t kind = -1;
        if (rule == QLatin1String("InParameter"))
            kind = 123;
        else if (rule == QLatin1String("OutParameter"))
            kind = 124;
        else if (rule == QLatin1String("Variable"))
            kind = 0;
        else if (rule == QLatin1String("Cursor"))
            kind = 235;
        if (kind >= 0)
            list.append({tokens[size_t(i)].Text, kind});
    }
    if (list.size() - before > 1)
        std::sort(list.begin() + before, list.end(),
                  [](const TCompletionItem& a, const TCompletionItem& b) { return a.Text < b.Text; });
    return statement;
}

bool TIFServer::IsAliasAt(ISQLNamedRules* rules, int64_t position) const
{
    if (!TBaseServer::IsAliasAt(rules, position))
        return false;
    const int32_t token = rules->TokenIndexAt(position);
    if (token < 0)
        return false;
    return rules->EnclosingRange(QStringLiteral("FIELD LIST Start"), token).IsValid() ||
           rules->EnclosingRange(QStringLiteral("TABLE Alias"), token).IsValid();
}

void TIFServer::QuoteForEditorIn(TMetaDatabase* database, const QString& word, int32_t kind,
                                 QString& result) const
{
    TIFDatabase* db = AsIF(database);
    if (kind != nkVariable || !db) {
        TBaseServer::QuoteForEditorIn(database, word, kind, result);
        return;
    }
    result = word;
    TIBToolOptions* tools = AppIBToolOptions();
    if (tools && tools->GetObjEditors()->StoredProc.QuoteLocalVariables)
        result = NormalizeName(word, db->QuoteReserved(), !UsesDialect3Rules(*db),
                               IsReservedWord(word, db));
}

} // namespace harlock
