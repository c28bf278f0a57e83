#include "servers/IFEditorHelpers.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "sqlparse/script/PsqlContext.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QPointer>

#include <memory>

namespace harlock {

namespace {

QString FillName(const QString& templateText, const QString& tableName,
                 const QString& columnName, TIFDatabase* database)
{
    QString name = ReplaceOwnerName(templateText, tableName);
    name.replace(QStringLiteral("[FieldName]"), columnName, Qt::CaseInsensitive);
    if (database && database->IsCapitalizingNames())
        name = name.toUpper();
    return name;
}

TMetaItemsCollection* KindCollection(TIFDatabase* database, TIFDBObject kind)
{
    return database ? qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(kind))
                    : nullptr;
}

const TIFServer* IFServer() { return dynamic_cast<const TIFServer*>(GetServerKind()); }

// The saved security paths of the hosts being prepared.
QHash<TIFHost*, QString>& SavedSecurityPaths()
{
    static QHash<TIFHost*, QString> paths;
    return paths;
}

// Fills the two "%s" of a message in order.
QString FormatTwo(QString text, const QString& first, const QString& second)
{
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, first);
    const qsizetype next = text.indexOf(QStringLiteral("%s"), at < 0 ? 0 : at + first.size());
    if (next >= 0)
        text.replace(next, 2, second);
    return text;
}

void NotifyColumnsChanged(const QString& tableName, TMetaDatabase* database)
{
    TEditorHelperHooks& hooks = EditorHelperHooks();
    if (hooks.NotifyObjectChanged)
        hooks.NotifyObjectChanged(tableName, 1, 4, database);
    if (hooks.ShowObjectNode)
        hooks.ShowObjectNode(tableName, 2, database);
}

} // namespace

TEditorHelperHooks& EditorHelperHooks()
{
    static TEditorHelperHooks hooks;
    return hooks;
}

void FillDataTypeList(QList<QPair<QString, int32_t>>& list, TIFDatabase* database,
                      int32_t nodeKind)
{
    list.clear();
    auto add = [&](const char* name, int32_t type) { list.append({QString::fromLatin1(name), type}); };
    const bool dialect3 = database && database->GetSQLDialect() == 3;
    add("SMALLINT", 0);
    add("INTEGER", 1);
    if (database && dialect3 && database->IsFirebird15OrLater())
        add("BIGINT", 14);
    if (database && ((database->IsInterBase7OrLater() && dialect3) ||
                     database->IsFirebird3Capable()))
        add("BOOLEAN", 13);
    add("FLOAT", 2);
    add("DOUBLE PRECISION", 6);
    add("NUMERIC", 10);
    add("DECIMAL", 11);
    add("DATE", 3);
    if (database && database->SupportsDialects() && dialect3) {
        add("TIME", 4);
        add("TIMESTAMP", 7);
    }
    add("CHAR", 5);
    add("VARCHAR", 8);
    const bool parameter = nodeKind == nkInputParameter || nodeKind == nkOutputParameter;
    if (!parameter || (database && database->GetServerKind() == skFirebird))
        add("BLOB", 9);
    if (nodeKind == nkUDFArgument || nodeKind == nkFunctionArgument ||
        nodeKind == nkFunctionResult) {
        add("CSTRING", 12);
        if (nodeKind == nkFunctionResult)
            add("PARAMETER", 15);
    }
}

QObject* FindTableOrView(TIFDatabase* database, const QString& name)
{
    if (!database || name.isEmpty())
        return nullptr;
    if (TIFTable* table = database->FindTable(name.toUtf8(), false))
        return table;
    return database->FindView(name.toUtf8(), false);
}

TIFTriggers* TableOrViewTriggers(QObject* relation)
{
    if (auto* table = qobject_cast<TIFTable*>(relation))
        return table->GetTriggerCollection();
    if (auto* view = qobject_cast<TIFView*>(relation))
        return view->GetTriggers();
    return nullptr;
}

QString GetTriggerTypeCaption(int32_t type)
{
    switch (type) { // the trigger types 0-5 of the header
    case 0:
        return Loc("sBeforeInsert", "Before Insert");
    case 1:
        return Loc("sAfterInsert", "After Insert");
    case 2:
        return Loc("sBeforeUpdate", "Before Update");
    case 3:
        return Loc("sAfterUpdate", "After Update");
    case 4:
        return Loc("sBeforeDelete", "Before Delete");
    case 5:
        return Loc("sAfterDelete", "After Delete");
    default:
        return {};
    }
}

QString MakeBlankString(int32_t count) { return QString(qMax(count, 0), QLatin1Char(' ')); }

QString GetShortFileName(const QString& path) { return path; }

namespace {

// The desktop-entry form of an argument: quoted, with the reserved characters escaped.
QString DesktopQuoted(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        result += c;
    }
    return QLatin1Char('"') + result + QLatin1Char('"');
}

QString FileSafe(const QString& text)
{
    QString result;
    for (const QChar c : text)
        result += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-'))
                      ? c
                      : QLatin1Char('_');
    return result;
}

} // namespace

bool RegisterFileAssociation(const QString& programPath, const QString& classKey,
                             const QString& description, const QString& extension,
                             int32_t iconIndex, bool force)
{
    Q_UNUSED(iconIndex);
    const QString name = FileSafe(classKey);
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (name.isEmpty() || ext.isEmpty() || FileSafe(ext) != ext)
        return false;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QString mimeType = QStringLiteral("application/x-") + name.toLower().replace(QLatin1Char('.'), QLatin1Char('-'));
    const QString packagePath = data + QStringLiteral("/mime/packages/") + name + QStringLiteral(".xml");
    // The extensions registered before, one glob each.
    QStringList globs;
    {
        QFile package(packagePath);
        if (package.open(QIODevice::ReadOnly)) {
            static const QRegularExpression glob(QStringLiteral("<glob pattern=\"\\*\\.([^\"]+)\"/>"));
            auto it = glob.globalMatch(QString::fromUtf8(package.readAll()));
            while (it.hasNext())
                globs.append(it.next().captured(1));
        }
    }
    if (globs.contains(ext, Qt::CaseInsensitive) && !force)
        return false;
    if (!globs.contains(ext, Qt::CaseInsensitive))
        globs.append(ext);
    if (!QDir().mkpath(data + QStringLiteral("/mime/packages")) ||
        !QDir().mkpath(data + QStringLiteral("/applications")))
        return false;
    QString xml = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                      "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n")
                      .arg(mimeType, description.toHtmlEscaped());
    for (const QString& entry : globs)
        xml += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(entry);
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    QSaveFile package(packagePath);
    if (!package.open(QIODevice::WriteOnly) || package.write(xml.toUtf8()) < 0 || !package.commit())
        return false;
    QString desktop = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n"
                                     "MimeType=%3;\nNoDisplay=true\n")
                          .arg(QString(description).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                               DesktopQuoted(GetShortFileName(programPath)), mimeType);
    QSaveFile entry(data + QStringLiteral("/applications/") + name + QStringLiteral(".desktop"));
    return entry.open(QIODevice::WriteOnly) && entry.write(desktop.toUtf8()) >= 0 && entry.commit();
}

bool ParseArrayDimension(QString& text, int32_t& lower, int32_t& upper)
{
    if (text.isEmpty())
        return false;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const QString item = comma < 0 ? text : text.left(comma);
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    auto number = [](const QString& part) {
        bool ok = false;
        const int32_t value = part.trimmed().toInt(&ok);
        return ok ? value : -1;
    };
    if (colon < 0) {
        lower = 1;
        upper = number(item);
    } else {
        lower = number(item.left(colon));
        upper = number(item.mid(colon + 1));
    }
    if (lower < 0 || upper <= 0)
        return false;
    if (comma < 0)
        text.clear();
    else
        text.remove(0, comma + 1);
    return true;
}

bool RecomputeIndices(TMetaDatabase* database, const QStringList& names)
{
    if (!database)
        throw Exception(
            QStringLiteral("Unable to recompute indices becouse of unassigned database"));
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (auto* project = qobject_cast<TIFProject*>(database)) {
        TIFDatabase* parent = project->Source();
        if (!parent || !parent->GetConnected())
            throw ETIFProjectUsage(QStringLiteral(
                "RecomputeIndex cannot be used with TIFProject without ParentDatabase or with "
                "inactive ParentDatabase"));
        db = parent;
    }
    if (!db)
        throw Exception(
            QStringLiteral("Unable to recompute indices becouse of unassigned database"));
    TIFCompileSequence sequence(nullptr);
    QString text;
    for (const QString& name : names)
        AddScriptStatement(text, &sequence, 48, false, {}, true, false, name,
                           QStringLiteral("SET STATISTICS INDEX %1").arg(QuoteName(db, name)));
    if (!CompileExecutorHook())
        return false;
    return CompileExecutorHook()(nullptr, &sequence, db, true, 0, 0, false);
}

bool RecomputeIndex(TMetaDatabase* database, const QString& name)
{
    return RecomputeIndices(database, QStringList{name});
}

QString MakeUniqueItemName(TMetaNamedItemCollection* collection, const QString& name)
{
    if (!collection)
        return name;
    if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(collection))
        if (!refreshable->IsNamesRefreshed())
            refreshable->RefreshNames();
    auto taken = [&](const QString& candidate) {
        return collection->FindByName(candidate.toUtf8(), -1) != nullptr;
    };
    if (!taken(name))
        return name;
    for (int32_t number = 1;; ++number) {
        const QString candidate = name + QString::number(number);
        if (!taken(candidate))
            return candidate;
    }
}

QString MakeNameUniqueInCollections(const QList<TMetaNamedItemCollection*>& collections,
                                    const QString& name)
{
    QString result = name;
    for (bool changed = true; changed;) {
        changed = false;
        for (TMetaNamedItemCollection* collection : collections) {
            if (!collection)
                continue;
            const QString unique = MakeUniqueItemName(collection, result);
            if (unique != result) {
                result = unique;
                changed = true;
            }
        }
    }
    return result;
}

QString MakeNewIndexName(const QString& tableName, TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    QString name = ReplaceOwnerName(templates ? QString::fromUtf8(templates->IndexName)
                                              : QStringLiteral("IDX_[OwnerName]"),
                                    tableName);
    if (database && database->IsCapitalizingNames())
        name = name.toUpper();
    if (!database)
        return name;
    // The database's list of all indices loads whole (a names-only read leaves it empty).
    TRefreshableMetaCollection* all = database->GetObjectCollection(ifobIndex);
    if (all && !all->IsRefreshed() && database->GetConnected())
        all->Refresh();
    QList<TMetaNamedItemCollection*> collections{all};
    if (database->FindTable(tableName.toUtf8(), false))
        collections.append(database->GetTableIndices(tableName.toUtf8(), true));
    return MakeNameUniqueInCollections(collections, name);
}

QString MakeNewFieldName(const QString& tableName, TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    const QString pattern = templates ? QString::fromUtf8(templates->FieldName) : QString();
    // The column template itself: the server kind's template routine names triggers.
    const QString name = FillName(ReplaceOwnerName(pattern, tableName), tableName, QString(), database);
    if (!database)
        return name;
    TIFTable* table = database->FindTable(tableName.toUtf8(), false);
    return table ? MakeUniqueItemName(table->GetFields(), name) : name;
}

QString MakeAutoIncGeneratorName(const QString& tableName, const QString& columnName,
                                 TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    const QString name = FillName(templates ? QString::fromUtf8(templates->AutoInc.GenName) : QString(),
                                  tableName, columnName, database);
    return MakeUniqueItemName(KindCollection(database, ifobGenerator), name);
}

QString MakeAutoIncTriggerName(const QString& tableName, const QString& columnName,
                               TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    QString name =
        FillName(templates ? QString::fromUtf8(templates->AutoInc.TriggerName) : QString(),
                 tableName, columnName, database);
    if (!database)
        return name;
    QList<TMetaNamedItemCollection*> collections{KindCollection(database, ifobTrigger),
                                                 KindCollection(database, ifobDBTrigger)};
    if (database->FindTable(tableName.toUtf8(), false))
        collections.append(database->GetTableTriggers(tableName.toUtf8(), false));
    return MakeNameUniqueInCollections(collections, name);
}

QString MakeAutoIncTriggerBody(const QString& columnName, const QString& generatorName,
                               TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    QString body = templates ? templates->AutoInc.TriggerBody : QString();
    body.replace(QStringLiteral("[FieldName]"), QuoteName(database, columnName));
    body.replace(QStringLiteral("[GeneratorName]"), QuoteName(database, generatorName));
    return body;
}

QString MakeAutoIncProcName(const QString& tableName, const QString& columnName,
                            TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    const QString name =
        FillName(templates ? QString::fromUtf8(templates->AutoInc.ProcName) : QString(),
                 tableName, columnName, database);
    return MakeUniqueItemName(KindCollection(database, ifobProcedure), name);
}

QString MakeAutoIncProcBody(const QString& generatorName, TIFDatabase* database)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    QString body = templates ? templates->AutoInc.ProcBody : QString();
    body.replace(QStringLiteral("[GeneratorName]"), QuoteName(database, generatorName));
    return body;
}

namespace {

// The grantee type of a PSQL object's window kind; 0 for others.
int32_t GranteeTypeOfGroup(int32_t group)
{
    switch (group) {
    case ogProcedures:
        return 3;
    case ogViews:
        return 5;
    case ogTriggers:
        return 4;
    case ogDBTriggers:
        return 6;
    default:
        return 0;
    }
}

// An object a PSQL object uses: its name, the usage bits (select, insert, update, delete,
// execute, references) and the grant kind (1 relation, 2 procedure, 3 role).
struct TGrantUse {
    QString Name;
    uint8_t Usage = 0;
    int GrantKind = 0;
};

// The GRANT statements of the uses to the grantee, appended to the sequence.
void AddGrantsForUses(TIFDatabase* database, TIFCompileSequence* sequence, const QByteArray& grantee,
                      int32_t granteeType, const QList<TGrantUse>& uses)
{
    if (uses.isEmpty())
        return;
    TIBGrants grants(database);
    TIBGrant* grant = grants.Add();
    grant->SetGranteeName(grantee);
    grant->SetGranteeType(granteeType);
    for (const TGrantUse& use : uses) {
        TIBPrivilegeRecord states{};
        states[1] = (use.Usage & 1) ? 1 : 0;
        states[2] = (use.Usage & 2) ? 1 : 0;
        states[5] = (use.Usage & 4) ? 1 : 0;
        states[3] = (use.Usage & 8) ? 1 : 0;
        states[6] = (use.Usage & 16) ? 1 : 0;
        states[4] = (use.Usage & 32) ? 1 : 0;
        grant->SetObjectPrivileges(use.Name, QString(), states, use.GrantKind);
    }
    grant->GetCompileSequence()->Clear();
    QString text;
    grant->GetCreateSQL(text);
    sequence->AddStatements(*grant->GetCompileSequence());
}

} // namespace

void BuildAutoGrants(TIFDatabase* database, TIFCompileSequence* sequence,
                     const QString& objectName, int32_t group)
{
    if (!database || !sequence)
        return;
    TIFMetaItem* object = nullptr;
    if (ICompileSequenceOwner* owner = sequence->GetOwner())
        if (owner->SequenceOwnerKind() == ICompileSequenceOwner::okMetadataItem)
            object = dynamic_cast<TIFMetaItem*>(owner);
    if (!object)
        if (const TIFServer* server = IFServer())
            if (TMetaItemsCollection* collection = server->GetCollection(group, database, false)) {
                if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(collection))
                    if (!refreshable->IsNamesRefreshed())
                        refreshable->RefreshNames();
                object = qobject_cast<TIFMetaItem*>(collection->FindByName(objectName.toUtf8(), -1));
            }
    if (!object)
        return;
    const int32_t granteeType = GranteeTypeOfGroup(group);
    if (granteeType == 0)
        return;
    auto* related = qobject_cast<TIFRelatedItem*>(object);
    TIFDependencies* dependencies = related ? related->Dependencies() : nullptr;
    if (!dependencies)
        return;
    object->CheckRefresh();
    dependencies->Refresh();
    for (int i = 0; i < dependencies->Count(); ++i)
        dependencies->Resolve(dependencies->GetItem(i));
    QList<TGrantUse> uses;
    for (int i = 0; i < dependencies->Count(); ++i) {
        TIFDependence* dependence = dependencies->GetItem(i);
        if (!dependence->OwnerDepends() || dependence->UsageFlags == 0)
            continue;
        const TIFDBObject kind = TIFDBObject(dependence->DependedOnKind);
        int grantKind = 0;
        if (kind == ifobTable || kind == ifobView)
            grantKind = 1;
        else if (kind == ifobProcedure)
            grantKind = 2;
        else if (kind == ifobRole)
            grantKind = 3;
        else
            continue;
        uses.append({dependence->NameSpace, dependence->UsageFlags, grantKind});
    }
    AddGrantsForUses(database, sequence, object->GetName(), granteeType, uses);
}

void BuildAutoGrantsFromText(TIFDatabase* database, TIFCompileSequence* sequence,
                             const QString& objectName, int32_t group, const QString& text)
{
    if (!database || !sequence)
        return;
    const int32_t granteeType = GranteeTypeOfGroup(group);
    if (granteeType == 0)
        return;
    const QString select = Loc("sSelect", "Select");
    const QString insert = Loc("sInsert", "Insert");
    const QString update = Loc("sUpdate", "Update");
    const QString remove = Loc("sDelete", "&Delete");
    const QString execute = Loc("sExecute", "Execute");
    QList<TGrantUse> uses;
    for (const TOperationRow& row : FillOperationsList(text, database)) {
        if (row.ObjectName.isEmpty() || row.ObjectName.compare(objectName, Qt::CaseInsensitive) == 0)
            continue;
        const int32_t kind = FindNamedObjectKind(row.ObjectName, database);
        const int grantKind = (kind == 2 || kind == 28) ? 1 : kind == 26 ? 2 : 0;
        if (grantKind == 0)
            continue;
        // Usage bits: select, insert, update, delete, execute.
        const uint8_t usage = row.Operation == insert   ? 2
                              : row.Operation == update ? 4
                              : row.Operation == remove ? 8
                              : row.Operation == execute ? 16
                              : row.Operation == select ? 1
                                                        : 0;
        if (usage == 0)
            continue;
        auto found = std::find_if(uses.begin(), uses.end(), [&](const TGrantUse& use) {
            return use.Name.compare(row.ObjectName, Qt::CaseInsensitive) == 0;
        });
        if (found == uses.end())
            uses.append({row.ObjectName, usage, grantKind});
        else
            found->Usage |= usage;
    }
    AddGrantsForUses(database, sequence, objectName.toUtf8(), granteeType, uses);
}

int32_t FindNamedObjectKind(const QString& name, TIFDatabase* database)
{
    if (!database || name.trimmed().isEmpty())
        return 255;
    const QByteArray bytes = name.toUtf8();
    if (database->FindTable(bytes, false))
        return 2;
    if (database->FindView(bytes, false))
        return 28;
    if (database->FindProcedure(bytes, false))
        return 26;
    if (database->FindUDF(bytes, false))
        return 3;
    if (database->FindFunction(bytes, false))
        return 27;
    return 255;
}

QList<TOperationRow> FillOperationsList(const QString& text, TIFDatabase* database)
{
    QList<TOperationRow> rows;
    if (!database)
        return rows;
    TPrecompilerError error;
    QString objectName;
    std::unique_ptr<TIbSqlParserCtx> context;
    if (!PrecompileStatement(text, error, objectName, context, *database) || !context)
        return rows;
    const QString analysed = context->Text();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString select = Loc("sSelect", "Select");
    std::function<void(const TStatement*)> walk = [&](const TStatement* statement) {
        for (; statement; statement = statement->Next) {
            const QString body =
                analysed.mid(qMax(statement->StartPos - 1, 0), statement->Length);
            const QString verb = body.trimmed().section(blanks, 0, 0).toUpper();
            for (qsizetype i = 0; i < statement->ObjectNames.size(); ++i) {
                TOperationRow row;
                row.Data = int64_t(statement->Length) * 1000000 + statement->StartPos;
                row.ObjectName = statement->ObjectNames[i];
                row.Text = body.simplified();
                if (statement->Kind == TStatement::skExecProc ||
                    statement->Kind == TStatement::skExecStmt || verb == QLatin1String("EXECUTE"))
                    row.Operation = Loc("sExecute", "Execute");
                else if (i == 0 && verb == QLatin1String("INSERT"))
                    row.Operation = Loc("sInsert", "Insert");
                else if (i == 0 && verb == QLatin1String("UPDATE"))
                    row.Operation = Loc("sUpdate", "Update");
                else if (i == 0 && verb == QLatin1String("DELETE"))
                    row.Operation = Loc("sDelete", "&Delete");
                else
                    row.Operation = select;
                rows.append(row);
            }
            if (statement->Kind != TStatement::skClose && statement->Kind != TStatement::skFetch) {
                walk(statement->FirstChild);
                walk(statement->SecondChild);
            }
        }
    };
    walk(context->Body);
    return rows;
}

void SetColumnOrder(TIFTable* table, const QStringList& names, bool apply)
{
    if (!table || !table->Collection() || names.isEmpty())
        return;
    TIFFields* fields = table->GetFields();
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        TIFField* field = fields->FindByName(names[i].toUtf8());
        if (!field)
            continue;
        field->SetPos(int(i));
        field->SetIndex(int32_t(i));
    }
    if (!apply)
        return;
    try {
        table->ApplyChanges();
    } catch (const std::exception& error) {
        if (const TIFServer* server = IFServer())
            server->HandleMetaError(error, table, false, false);
        return;
    }
    NotifyColumnsChanged(QString::fromUtf8(table->GetName()), table->GetIFDatabase());
}

void PrepareHostSecurityDatabase(TIFHost* host)
{
    if (!host)
        return;
    SavedSecurityPaths().insert(host, host->GetDBName());
}

void ReleaseHostSecurityDatabase(TIFHost* host)
{
    if (!host)
        return;
    auto it = SavedSecurityPaths().find(host);
    if (it == SavedSecurityPaths().end())
        return;
    if (host->GetDBName() != it.value())
        host->SetDBName(it.value());
    SavedSecurityPaths().erase(it);
}

void DuplicateField(TIFDatabase* database, const QString& tableName, const QString& columnName)
{
    if (!database)
        return;
    const TIFServer* server = IFServer();
    TIFTable* table = database->FindTable(tableName.toUtf8(), false);
    if (table)
        table->CheckRefresh();
    TIFFields* fields = table ? table->GetFields() : nullptr;
    TIFField* source = fields ? fields->FindByName(columnName.toUtf8()) : nullptr;
    if (!source)
        return;
    try {
        TEditorHelperHooks& hooks = EditorHelperHooks();
        if (!hooks.InputQuery)
            return;
        QString newName = columnName + QStringLiteral("_new");
        for (;;) {
            if (!hooks.InputQuery(Loc("sNewField", "New Field..."), Loc("sName", "Name"), newName))
                return;
            if (database->IsCapitalizingNames())
                newName = newName.toUpper();
            if (!newName.trimmed().isEmpty() && !fields->FindByName(newName.toUtf8()))
                break;
        }
        QPointer<TIFField> copy = qobject_cast<TIFField*>(fields->Add());
        copy->Assign(source);
        copy->SetName(newName.toUtf8());
        database->PushDefinitionOptions();
        try {
            database->SetDefinitionOption(odoShowDescriptions, true);
            copy->GetAddSQL();
            TIFCompileSequence* add = copy->GetExtraSequence();
            for (int64_t i = 0; i < add->Count(); ++i) {
                QString sql = add->GetItem(i)->GetSQLText().trimmed();
                if (sql.endsWith(QLatin1Char(';')))
                    sql.chop(1);
                database->ExecuteSQL(sql);
            }
            copy->ClearModifications(false);
        } catch (const std::exception& error) {
            database->PopDefinitionOptions();
            if (server)
                server->HandleMetaError(error, copy, true, true);
            throw;
        }
        database->PopDefinitionOptions();
        const bool ask = ServerUIHooks().AskYesNo
                             ? ServerUIHooks().AskYesNo(
                                   FormatTwo(Loc("sCopyDataFromTo", "Copy data from %s to %s?"),
                                             columnName, newName))
                             : true;
        if (ask) {
            try {
                // Names as the database writes them, never the text as typed.
                database->ExecuteSQL(QStringLiteral("UPDATE %1 SET %2 = %3")
                                         .arg(QuoteName(database, tableName),
                                              QuoteName(database, newName),
                                              QuoteName(database, columnName)));
            } catch (const std::exception& error) {
                if (server)
                    server->ShowDatabaseError(error, database);
            }
        }
        NotifyColumnsChanged(tableName, database);
    } catch (const std::exception& error) {
        if (server)
            server->ShowDatabaseError(error, database);
    }
}

} // namespace harlock
