#include "metamodel/servers/ServerKind.h"

#include "foundation/locale/LanguageSource.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QRegularExpression>

#include <utility>

namespace harlock {

namespace {

Q_LOGGING_CATEGORY(lcCreators, "harlock.creators", QtWarningMsg)

IServerKind* gServerKind = nullptr;
IClassFactory* gClassFactory = nullptr;

struct TCreatorTable {
    QHash<QString, TFormCreator> Forms;
    QHash<QString, TErasedCreator> Typed;
    // How often each slot was installed since it was last removed.
    QHash<QString, int> Installs;
    TFoundOptionRunner FoundOptionRunner;
    THostLoginRunner HostLoginRunner;
};

TCreatorTable& Creators()
{
    static TCreatorTable table;
    return table;
}

// The request types of the typed slots, filled while the slot constants are made.
QHash<QString, const std::type_info*>& DeclaredRequests()
{
    static QHash<QString, const std::type_info*> types;
    return types;
}

// The tool sub-keys of the window kinds.
const QHash<int32_t, QString>& ToolSubKeys()
{
    static const QHash<int32_t, QString> table = [] {
        static const std::pair<int32_t, const char*> rows[] = {
            {0, "Databases"},        {1, "Tables"},          {2, "UDFs"},
            {3, "Indices"},          {4, "Fields"},          {5, "Users"},
            {6, "Hosts"},            {7, "ForeignKeys"},     {8, "Procedures"},
            {9, "Functions"},        {10, "SQLEditor"},      {11, "SQLScript"},
            {12, "SQLBuilder"},      {13, "SQLMonitor"},     {14, "BLOBEditor"},
            {15, "UserManager"},     {16, "GrantManager"},   {17, "ServerProps"},
            {18, "PrintMetadata"},   {19, "HTMLReport"},     {20, "VisualDD"},
            {21, "CreateTable"},     {22, "ToDoList"},       {23, "VuriRideru"},
            {29, "Favorite Objects"}, {30, "Views"},         {31, "Reports"},
            {32, "Types"},           {33, "Groups"},         {34, "Aggregates"},
            {35, "Languages"},       {36, "Operators"},      {37, "Rules"},
            {38, "Sequences"},       {39, "Triggers"},       {40, "Checks"},
            {41, "Schemas"},         {42, "Domains"},        {43, "TableSpaces"},
            {44, "GroupManager"},    {46, "DepTree"},        {47, "FuncDebugger"},
            {49, "SPParameters"},    {50, "PrimaryKeys"},    {52, "Arguments"},
            {54, "MetaSearch"},      {57, "Alerts"},         {59, "Default"},
            {60, "Assemblies"},      {65, "Jobs"},           {66, "Alerts"},
            {67, "NotifyOperators"}, {68, "JobsHistory"},    {69, "Rules"},
            {74, "XMLSchemaColls"},  {76, "Synonyms"},       {77, "DDLTriggers"},
            {78, "PartitionFunctions"}, {79, "PartitionSchemes"}, {80, "DTSPackages"},
            {81, "UniqueKeys"},      {82, "LinkedServers"},  {83, "SPVars"},
            {87, "Packages"},        {88, "PackageBodies"},  {89, "Clusters"},
            {90, "MaterializedViews"}, {91, "MaterializedViewLogs"}, {92, "DatabaseLinks"},
            {93, "ObjectTypes"},     {94, "ObjectTypeBodies"}, {95, "ArrayTypes"},
            {96, "Directories"},     {97, "JavaSources"},    {98, "JavaClasses"},
            {99, "JavaResources"},   {100, "IndexTypes"},    {101, "Dimensions"},
            {102, "Contexts"},       {103, "Profiles"},      {104, "RollbackSegments"},
            {105, "RedoLogGroups"},  {106, "ConsumerGroups"}, {107, "ResourcePlans"},
            {111, "FavoriteQueries"}, {115, "EventMonitor"}, {131, "Schedules"},
            {134, "FullTextCatalog"}, {135, "SymmetricKey"}, {136, "AsymmetricKey"},
            {137, "Certificate"},    {139, "ServerLog"},     {140, "ActivityMonitor"},
            {145, "CompositeTypes"}, {146, "EnumTypes"},     {147, "FindOption"},
            {171, "Cursors"},        {173, "ReportDesigner"}, {174, "ReportViewer"},
            {175, "Collations"},     {1001, "Grid"},
        };
        QHash<int32_t, QString> result;
        for (const auto& [kind, name] : rows)
            result.insert(kind, QString::fromLatin1(name));
        return result;
    }();
    return table;
}

QObject* CreateByName(const QString& name, QObject* owner) { return CreateFromSlot(name, owner); }

} // namespace

namespace {

// Calls the slot's creator with a request of that one of TRequests the slot takes, filled
// with the owner alone.
template <class... TRequests>
QObject* CreateWithOwner(const QString& name, const std::type_info& type, QObject* owner)
{
    QObject* made = nullptr;
    const auto tryOne = [&]<class TRequest>() {
        if (type != typeid(TRequest))
            return;
        TRequest request;
        request.Owner = owner;
        CallCreator(name, request, &made);
    };
    (tryOne.template operator()<TRequests>(), ...);
    return made;
}

} // namespace

QObject* CreateFromSlot(const QString& name, QObject* owner)
{
    if (const std::type_info* type = CreatorRequestType(name))
        return CreateWithOwner<TOwnerRequest, TObjectRequest, TRegisterDatabaseRequest,
                               TRegistrationInfoRequest, TDataToolRequest, TDebugRequest>(name, *type,
                                                                                          owner);
    const TFormCreator* creator = FindFormCreator(name);
    return creator ? (*creator)(owner) : nullptr;
}

QString IServerKind::GetRegistryRoot() const
{
    return QStringLiteral("\\Software\\Tolv\\") + GetProductRegistryName();
}

QString IServerKind::GetFormsKey() const { return GetRegistryRoot() + QStringLiteral("\\Forms"); }
QString IServerKind::GetDBFormsKey() const { return GetFormsKey() + QStringLiteral("\\DBForms"); }
QString IServerKind::GetToolsKey() const { return GetFormsKey() + QStringLiteral("\\Tools"); }

QString IServerKind::GetCommonBarsKey() const
{
    return GetFormsKey() + QStringLiteral("\\CommonBars");
}

QString IServerKind::GetToolSubKey(int32_t kind) const { return ToolSubKeys().value(kind); }

QString IServerKind::GetToolKey(int32_t kind) const
{
    return GetToolsKey() + QLatin1Char('\\') + GetToolSubKey(kind);
}

QString IServerKind::GetMRUKey() const { return GetRegistryRoot() + QStringLiteral("\\MRU"); }

QString IServerKind::GetRepositoryKey() const
{
    return GetRegistryRoot() + QStringLiteral("\\Repository");
}

QString IServerKind::GetProjectsKey() const
{
    return GetRegistryRoot() + QStringLiteral("\\Projects");
}

QString IServerKind::GetKeyMappingKey() const
{
    return GetRegistryRoot() + QStringLiteral("\\KeyMapping");
}

QString IServerKind::GetProductFullTitle() const { return GetProductName(); }
QString IServerKind::GetDefaultPort() const { return {}; }
QString IServerKind::GetDefaultService() const { return {}; }
QString IServerKind::GetHelpDownloadPage() const { return {}; }
QString IServerKind::GetHomePage() const { return {}; }
QString IServerKind::GetBugReportPage() const { return {}; }
QString IServerKind::GetProductWebAddress() const { return GetHomePage(); }
QString IServerKind::GetOnlineDocumentationPage() const { return {}; }
QString IServerKind::GetFaqPage() const { return {}; }
QString IServerKind::GetNewsAddress() const { return {}; }

QString IServerKind::GetProperTerms() const
{
    return QStringLiteral("Clipboard,SQL,DDL,SQL Editor,SQL Builder,SQL Monitor,"
                          "Visual Query Builder,Query Builder,SQL Script,Grant Manager,"
                          "User Manager,Visual Database Designer,Database Designer,as INSERT");
}

QString IServerKind::GetWelcomeText(bool caption) const
{
    const QString product = GetProductFullTitle();
    if (caption)
        return LocalizeMessage(QStringLiteral("sWelcomCapt"), QStringLiteral("Welcome to ") + product);
    return LocalizeMessage(QStringLiteral("sWelcomToProg"),
                           QStringLiteral("Welcome to ") + product +
                               QStringLiteral(" - an excellent tool to administer your database!"));
}

QString IServerKind::GetKindCaption(int32_t kind) const { return QString::number(kind); }
QString IServerKind::GetKindPluralCaption(int32_t kind) const { return GetKindCaption(kind); }

void IServerKind::ListNodeKinds(TMetaDatabase* database, QList<int32_t>& list, bool all) const
{
    list.clear();
    for (int32_t i = 0; i < GetNodeKindCount(); ++i)
        list.append(GetNodeKind(i));
}

QString IServerKind::BuildExplorerFullPath(TMetaDatabase* database, const QString& name,
                                           int32_t nodeKind) const
{
    return GetKindPluralCaption(nodeKind) + QLatin1Char('\\') + name;
}

bool IServerKind::IsItemVisible(TMetaItem* item) const { return item != nullptr; }

QString IServerKind::UnquoteName(const QString& name) const
{
    if (name.size() >= 2 && IsQuoteChar(name.front()) && IsClosingQuote(name.back())) {
        QString inner = name.mid(1, name.size() - 2);
        const QString closing(GetClosingQuote());
        return inner.replace(closing + closing, closing);
    }
    return name;
}

bool IServerKind::IsSelectStatement(TMetaDatabase* database, const QString& text) const
{
    static const QRegularExpression select(QStringLiteral("^\\s*(select|with)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(text).hasMatch();
}

QString ReplaceOwnerName(const QString& templateText, const QString& ownerName)
{
    QString text = templateText;
    text.replace(QStringLiteral("[OwnerName]"), ownerName, Qt::CaseInsensitive);
    return text;
}

QString IServerKind::MakeNameFromTemplate(const QString& templateText, const QString& name) const
{
    return name.isEmpty() ? templateText : name;
}

QObject* IClassFactory::CreateOptionsDialog(QObject* owner) const
{
    return CreateByName(creators::kOptionsDialog, owner);
}
QObject* IClassFactory::CreateEditorOptions(QObject* owner) const
{
    return CreateByName(creators::kEditorOptions, owner);
}
QObject* IClassFactory::CreateObjectTemplates(QObject* owner) const
{
    return CreateByName(creators::kObjectTemplates, owner);
}
QObject* IClassFactory::CreateRegHostOptions(QObject* owner) const
{
    return CreateByName(creators::kCreateRegHostOptions, owner);
}
QObject* IClassFactory::CreateServerOptionsForm(QObject* owner) const
{
    return CreateByName(creators::kCreateServerOptionsForm, owner);
}
QObject* IClassFactory::CreateRegDBOptions(QObject* owner) const
{
    return CreateByName(creators::kCreateRegDBOptions, owner);
}
QObject* IClassFactory::CreateDatabaseProperties(QObject* owner) const
{
    return CreateByName(creators::kDatabaseProperties, owner);
}
QObject* IClassFactory::CreateOptionsExportWizard(QObject* owner) const
{
    return CreateByName(creators::kSaveSettings, owner);
}
QObject* IClassFactory::CreateSplash(QObject* owner) const
{
    return CreateByName(creators::kCreateSplash, owner);
}
QObject* IClassFactory::CreateDDLFrame(QObject* owner) const
{
    return CreateByName(creators::kCreateDDLFrame, owner);
}
QObject* IClassFactory::CreateSelectObjectsFrame(QObject* owner) const
{
    return CreateByName(creators::kCreateSelectObjectsFrame, owner);
}
QObject* IClassFactory::CreateMetaSearch(QObject* owner) const
{
    return CreateByName(creators::kMetadataSearch, owner);
}
QObject* IClassFactory::CreateComparison(QObject* owner) const
{
    return CreateByName(creators::kCreateComparison, owner);
}

bool IClassFactory::ExecuteWithFoundOption(QObject* dialog, const TFoundOption& option,
                                           const QString& name) const
{
    const TFoundOptionRunner& runner = Creators().FoundOptionRunner;
    return dialog && runner ? runner(dialog, option, name) : false;
}

bool IClassFactory::ShowHostLogin(THost* host) const
{
    const THostLoginRunner& runner = Creators().HostLoginRunner;
    return runner ? runner(host) : false;
}

QObject* IClassFactory::CreateDatabaseWindow(int32_t kind, QObject* owner) const
{
    return CreateByName(DatabaseWindowCreatorName(kind), owner);
}

IServerKind* GetServerKind() { return gServerKind; }
void SetServerKind(IServerKind* serverKind) { gServerKind = serverKind; }
IClassFactory* GetClassFactory() { return gClassFactory; }
void SetClassFactory(IClassFactory* factory) { gClassFactory = factory; }

bool IsCreatorSlot(const QString& name)
{
    static const QSet<QString> names(creators::AllSlots().begin(), creators::AllSlots().end());
    if (names.contains(name))
        return true;
    const QString prefix = creators::kDatabaseWindowPrefix;
    bool number = false;
    if (name.startsWith(prefix))
        name.mid(prefix.size()).toInt(&number);
    return number;
}

namespace {

void CheckCreatorName(const QString& name)
{
    if (!IsCreatorSlot(name))
        qFatal("\"%s\" is no creator slot (metamodel/servers/CreatorNames.h)", qPrintable(name));
}

// A slot is installed and looked up with the request type it is declared with (nullptr:
// the owner alone).
void CheckRequestType(const QString& name, const std::type_info* request)
{
    const std::type_info* declared = CreatorRequestType(name);
    if (declared == request || (declared && request && *declared == *request))
        return;
    qFatal("the creator slot \"%s\" takes %s, not %s", qPrintable(name),
           declared ? declared->name() : "the owner alone", request ? request->name() : "the owner alone");
}

} // namespace

void RegisterFormCreator(const QString& name, TFormCreator creator)
{
    CheckCreatorName(name);
    CheckRequestType(name, nullptr);
    if (creator) {
        Creators().Forms.insert(name, std::move(creator));
        ++Creators().Installs[name];
    } else {
        UnregisterFormCreator(name);
    }
}

void RegisterErasedCreator(const QString& name, const std::type_info& request,
                           TErasedCreator creator)
{
    CheckCreatorName(name);
    CheckRequestType(name, &request);
    if (creator) {
        Creators().Typed.insert(name, std::move(creator));
        ++Creators().Installs[name];
    } else {
        UnregisterFormCreator(name);
    }
}

void UnregisterFormCreator(const QString& name)
{
    Creators().Forms.remove(name);
    Creators().Typed.remove(name);
    Creators().Installs.remove(name);
}

QStringList CheckCreatorSlots()
{
    const TCreatorTable& table = Creators();
    for (auto it = table.Installs.constBegin(); it != table.Installs.constEnd(); ++it)
        if (it.value() > 1)
            qFatal("the creator slot \"%s\" was installed %d times", qPrintable(it.key()),
                   it.value());
    QStringList missing;
    for (const QString& name : creators::AllSlots())
        if (!table.Forms.contains(name) && !table.Typed.contains(name))
            missing << name;
    // Off unless asked for (QT_LOGGING_RULES="harlock.creators.debug=true"): most slots
    // are overridden by a server kind's own factory, so a normal start has nothing to say.
    qCDebug(lcCreators, "creator slots no library installed: %s",
            qPrintable(missing.join(QStringLiteral(", "))));
    return missing;
}

const TFormCreator* FindFormCreator(const QString& name)
{
    CheckCreatorName(name);
    CheckRequestType(name, nullptr);
    const auto& forms = Creators().Forms;
    const auto it = forms.constFind(name);
    return it == forms.constEnd() ? nullptr : &it.value();
}

const TErasedCreator* FindErasedCreator(const QString& name, const std::type_info& request)
{
    CheckCreatorName(name);
    CheckRequestType(name, &request);
    const auto& typed = Creators().Typed;
    const auto it = typed.constFind(name);
    return it == typed.constEnd() ? nullptr : &it.value();
}

bool HasFormCreator(const QString& name)
{
    CheckCreatorName(name);
    return Creators().Forms.contains(name) || Creators().Typed.contains(name);
}

const std::type_info* CreatorRequestType(const QString& name)
{
    return DeclaredRequests().value(name);
}

void DeclareCreatorSlot(const QString& name, const std::type_info& request)
{
    const std::type_info*& declared = DeclaredRequests()[name];
    if (declared && *declared != request)
        qFatal("the creator slot \"%s\" is declared with two request types", qPrintable(name));
    declared = &request;
}

QString DatabaseWindowCreatorName(int32_t kind)
{
    return QStringLiteral("DatabaseWindow") + QString::number(kind);
}

void SetFoundOptionRunner(TFoundOptionRunner runner)
{
    Creators().FoundOptionRunner = std::move(runner);
}

void SetHostLoginRunner(THostLoginRunner runner) { Creators().HostLoginRunner = std::move(runner); }

TServerKindInstaller::TServerKindInstaller(IServerKind* serverKind, IClassFactory* factory)
    : FPreviousKind(gServerKind), FPreviousFactory(gClassFactory)
{
    gServerKind = serverKind;
    gClassFactory = factory;
}

TServerKindInstaller::~TServerKindInstaller()
{
    gServerKind = FPreviousKind;
    gClassFactory = FPreviousFactory;
}

} // namespace harlock
