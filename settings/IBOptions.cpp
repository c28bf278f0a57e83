/*
 * Keeps the program's one settings object, supplies the longer default resets of the option
 * groups, and gives typed access to the options tree. NewAppSettings builds a settings object by
 * creating its tree first and then binding it to a registry branch; loading the stored values is
 * left to the caller. The member getters narrow a base group with qobject_cast and so give nullptr
 * when the group is of another class. The free App functions go through the global slot, which
 * CreateAppSettings fills and FreeAppSettings empties, and check it before use.
 */
#include "settings/IBOptions.h"

#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/SettingsRoutines.h"

namespace harlock {

namespace {

// Set only by CreateAppSettings; a working copy from NewAppSettings is not recorded here.
TIBAppSettings* gAppSettings = nullptr;

} // namespace

// An operation that is not named in this mask is not among the defaults, so a new one has to be
// added by hand.
TSQLMonitorOptions::TSQLMonitorOperations TIBSQLMonitorOptions::DefaultOperations() const
{
    return TSQLMonitorOperations(sqlmConnect | sqlmCreate | sqlmDrop | sqlmDialect |
                                 sqlmDisconnect | sqlmBegin | sqlmCommit | sqlmRollback |
                                 sqlmExecute | sqlmCommitRetaining | sqlmRollbackRetaining |
                                 sqlmPrepare | sqlmFetchRecord);
}

void TIBDBExplorerOptions::SetDefaults()
{
    // Both choices are saved before the base reset and written back last, so they come through
    // unchanged whatever the steps in between touch.
    const TGeneratorDetails generator = GeneratorDetails;
    const TExceptionDetails exception = ExceptionDetails;
    TBaseDBExplorerOptions::SetDefaults();
    SystemObjectsColor = clWindowText;
    ExpandBranches = {};
    FProcedureDetails = tdFields;
    FUDFDetails = tdDDL;
    ShowViewSubobjs = false;
    ShowProcedureSubobjs = false;
    ShowUDFSubobjs = false;
    ErroneousObjectsColor = clWindow;
    DetectErroneousObjects = false;
    ShowErrorsInAssistant = false;
    FViewDetails = tdDDL;
    GeneratorDetails = generator;
    ExceptionDetails = exception;
}

TIBObjEditorsOptions::TIBObjEditorsOptions(QObject* parent) : TOptionsGroup(parent)
{
    // StoredProc is a member held by value. It is destroyed before the QObject base of this group
    // and then leaves the child list, so Qt does not delete it a second time.
    StoredProc.setParent(this);
}

void TIBObjEditorsOptions::SetDefaults()
{
    KeepLayoutSeparately = true;
    ObjectListCaseSens = false;
    RestoreChangesAfterLostConnect = true;
    ShowObjectPrivilegies = false;
    ShowObjectDescriptions = false;
    ShowCommentsInScript = false;
    OpenEditTab = true;
    TabByExplorer = true;
    StoredProc.SetDefaults();
    // The pointer is null until TIBToolOptions::Create has bound a group; a reset before that
    // covers just this group's own options and StoredProc.
    if (FTableEditor)
        FTableEditor->SetDefaults();
}

TIBToolOptions::TIBToolOptions(QObject* parent) : TBaseToolOptions(parent)
{
    Extract.setParent(this);
    ObjEditors.setParent(this);
}

void TIBToolOptions::Create()
{
    TBaseToolOptions::Create();
    // The base Create has to come first, because the table editor group must exist before it can
    // be bound. The cast relies on CreateTableEditorOptions making a TIBTableEditorOptions; with
    // another class ObjEditors would be left with a null pointer.
    ObjEditors.BindTableEditor(qobject_cast<TIBTableEditorOptions*>(GetTableEditor()));
}

void TIBToolOptions::SetDefaults()
{
    TBaseToolOptions::SetDefaults();
    Extract.SetDefaults();
    // This also resets the bound table editor group, through the pointer that ObjEditors holds.
    ObjEditors.SetDefaults();
    DBInfoRefreshInterval = 5;
    ShowConnectedSrvs = false;
    UseSimpleDependencies = false;
    ShowDomainsInDepTree = true;
    AllowParams = true;
}

// A narrower reset than SetDefaults. The two values are repeated from there, so a changed default
// has to be changed in both places.
void TIBToolOptions::ResetDependencyDefaults()
{
    TBaseToolOptions::ResetDependencyDefaults();
    UseSimpleDependencies = false;
    ShowDomainsInDepTree = true;
}

TIBAppSettings::TIBAppSettings(QObject* parent) : TBaseAppSettings(parent) {}

TIBAppSettings::~TIBAppSettings()
{
    // Deleting a working copy must leave the global slot alone; only the object that sits in the
    // slot clears it, so that GetAppSettings does not return a dangling pointer.
    if (gAppSettings == this)
        gAppSettings = nullptr;
}

void TIBAppSettings::SetHostList(const QStringList& list)
{
    FHostList = list;
    // Duplicates are compared with case, while the sort ignores it: b, A, b becomes A, b, but Host
    // and host would both stay.
    FHostList.removeDuplicates();
    FHostList.sort(Qt::CaseInsensitive);
}

void TIBAppSettings::AddFoundHost(const QString& name)
{
    // A name that is already stored is not added again, yet it is still marked as found below. The
    // list is sorted again only when it has grown.
    if (!FHostList.contains(name)) {
        FHostList.append(name);
        FHostList.sort(Qt::CaseInsensitive);
    }
    FFoundHosts.insert(name);
}

bool TIBAppSettings::Load()
{
    const bool result = TBaseAppSettings::Load();
    // Runs after the base load and whatever that load returned. Settings whose Version converts to
    // less than 5000000 get the default font name in place of the loaded one; the return value
    // still reports the base load alone.
    if (VersionStringToNumber(QString::fromUtf8(Version)) < 5000000)
        GetFonts()->SysFontName = GetDefaultFontName().toUtf8();
    return result;
}

void TIBAppSettings::Assign(TPersistent* source)
{
    TBaseAppSettings::Assign(source);
    // The set of found hosts is not a published property, so it is copied by hand. A null source
    // or one of another class leaves the set as it was.
    if (auto* other = qobject_cast<TIBAppSettings*>(source))
        FFoundHosts = other->FFoundHosts;
}

TIBConfirmations* TIBAppSettings::GetConfirmations() const
{
    // The base getter has the same name, so the call must be qualified; without that the method
    // would call itself forever.
    return qobject_cast<TIBConfirmations*>(TBaseAppSettings::GetConfirmations());
}
TIBGridOptions* TIBAppSettings::GetGridOptions() const
{
    return qobject_cast<TIBGridOptions*>(GetGrid());
}
TIBDBExplorerOptions* TIBAppSettings::GetDBExplorerOptions() const
{
    return qobject_cast<TIBDBExplorerOptions*>(GetDBExplorer());
}
TIBToolOptions* TIBAppSettings::GetToolOptions() const
{
    return qobject_cast<TIBToolOptions*>(GetTools());
}
TIBSQLEditorOptions* TIBAppSettings::GetSQLEditorOptions() const
{
    // The tool options must exist by now, which means that Create has to run before this getter is
    // used.
    return qobject_cast<TIBSQLEditorOptions*>(GetTools()->GetSQLEditor());
}
TIBSQLScriptOptions* TIBAppSettings::GetSQLScriptOptions() const
{
    return qobject_cast<TIBSQLScriptOptions*>(GetTools()->GetSQLScript());
}
TIBExtractMetadataOptions* TIBAppSettings::GetExtractOptions() const
{
    TIBToolOptions* tools = GetToolOptions();
    // Extract is a member of the tool options, so the pointer is valid only as long as they live.
    return tools ? &tools->Extract : nullptr;
}
TTemplates* TIBAppSettings::GetObjTemplates() const
{
    return qobject_cast<TTemplates*>(TBaseAppSettings::GetObjTemplates());
}

// Covers just the groups listed in the switch. Others give an empty name: ogTables, for example,
// falls through to the default.
QByteArray TIBAppSettings::GetObjectNameTemplate(int32_t group) const
{
    TTemplates* t = GetObjTemplates();
    switch (group) {
    case ogUDFs:
        return t->UDFs.GetName();
    case ogUsers:
        return t->Users.GetName();
    case ogProcedures:
        return t->Procedures.GetName();
    case ogFunctions:
        return t->Functions.GetName();
    case ogViews:
        return t->Views.GetName();
    case ogRoles:
        return t->Roles.GetName();
    case ogGenerators:
        return t->Generators.GetName();
    case ogDomains:
        return t->Domains.GetName();
    case ogExceptions:
        return t->Exceptions.GetName();
    case ogBlobFilters:
        return t->BlobFilters.GetName();
    case ogCollations:
        return t->Collations.GetName();
    default:
        return {};
    }
}

// Only tables and views have a body here, and in both cases it is the body of their triggers.
QString TIBAppSettings::GetBodyTemplate(int32_t group) const
{
    TTemplates* t = GetObjTemplates();
    if (group == ogTables)
        return t->GetTableTemplates()->SubItemsEx()->Triggers.Body;
    if (group == ogViews)
        return t->Views.SubItems.Triggers.Body;
    return {};
}

QByteArray TIBAppSettings::GetTableSubItemName(int32_t type) const
{
    TTemplates* t = GetObjTemplates();
    // Codes 0 to 5 are table triggers, and 6 to 10 are the database triggers handled by the
    // switch. Type 7 thus gives DisconnectName, while -1 and 11 give an empty name.
    if (type >= 0 && type <= 5)
        return t->GetTableTemplates()->SubItemsEx()->Triggers.TriggerName(type);
    switch (type) {
    case 6:
        return t->DBTrigger.ConnectName;
    case 7:
        return t->DBTrigger.DisconnectName;
    case 8:
        return t->DBTrigger.StartName;
    case 9:
        return t->DBTrigger.CommitName;
    case 10:
        return t->DBTrigger.RollbackName;
    default:
        return {};
    }
}

QByteArray TIBAppSettings::GetViewTriggerName(int32_t type) const
{
    // The type is passed on as it is; there is no range check at this level.
    return GetObjTemplates()->Views.SubItems.Triggers.TriggerName(type);
}

namespace {

// The member of a template group for a kind code, or an empty value.
template <class Group, class T, size_t N>
T MemberAt(const Group& group, T Group::*const (&members)[N], int32_t index, int32_t first = 0)
{
    // Codes that do not begin at zero are shifted by first. With first 1 and three members, kind 3
    // reads entry 2, while kinds 0 and 4 give -1 and 3 and so an empty value.
    const int32_t at = index - first;
    return at >= 0 && at < int32_t(N) ? group.*members[at] : T();
}

// Select, update, insert, delete.
QByteArray TSUIDTemplates::*const kSUIDNames[] = {
    &TSUIDTemplates::TableSelectName, &TSUIDTemplates::TableUpdateName,
    &TSUIDTemplates::TableInsertName, &TSUIDTemplates::TableDeleteName};
// Must keep the order of kSUIDNames, since one kind code indexes both tables; otherwise a
// procedure would get the body of another operation.
QString TSUIDTemplates::*const kSUIDBodies[] = {&TSUIDTemplates::SelectBody,
                                                &TSUIDTemplates::UpdateBody,
                                                &TSUIDTemplates::InsertBody,
                                                &TSUIDTemplates::DeleteBody};
// Update, insert, delete (kinds 1-3).
QByteArray TUIDViewTemplates::*const kUIDNames[] = {&TUIDViewTemplates::TableUpdateName,
                                                    &TUIDViewTemplates::TableInsertName,
                                                    &TUIDViewTemplates::TableDeleteName};
// Kept in the order of kUIDNames for the same reason.
QString TUIDViewTemplates::*const kUIDBodies[] = {&TUIDViewTemplates::UpdateBody,
                                                  &TUIDViewTemplates::InsertBody,
                                                  &TUIDViewTemplates::DeleteBody};

} // namespace

QByteArray TIBAppSettings::GetSUIDProcName(int32_t kind) const
{
    return MemberAt(GetObjTemplates()->Procedures.SUIDTemplates, kSUIDNames, kind);
}

QString TIBAppSettings::GetSUIDProcBody(int32_t kind) const
{
    return MemberAt(GetObjTemplates()->Procedures.SUIDTemplates, kSUIDBodies, kind);
}

QByteArray TIBAppSettings::GetUIDViewTriggerName(int32_t kind) const
{
    // Starting at 1 keeps the codes equal to those of the procedures: 1 is update, 2 insert and 3
    // delete in both families. Kind 0, select, has no view trigger and gives an empty name.
    return MemberAt(GetObjTemplates()->Views.UIDTemplates, kUIDNames, kind, 1);
}

QString TIBAppSettings::GetUIDViewTriggerBody(int32_t kind) const
{
    return MemberAt(GetObjTemplates()->Views.UIDTemplates, kUIDBodies, kind, 1);
}

QByteArray TIBAppSettings::GetAutoIncGeneratorName() const
{
    return GetObjTemplates()->GetTableTemplates()->SubItemsEx()->AutoInc.GenName;
}
QByteArray TIBAppSettings::GetAutoIncTriggerName() const
{
    return GetObjTemplates()->GetTableTemplates()->SubItemsEx()->AutoInc.TriggerName;
}
QString TIBAppSettings::GetAutoIncTriggerBody() const
{
    return GetObjTemplates()->GetTableTemplates()->SubItemsEx()->AutoInc.TriggerBody;
}
QByteArray TIBAppSettings::GetAutoIncProcName() const
{
    return GetObjTemplates()->GetTableTemplates()->SubItemsEx()->AutoInc.ProcName;
}
QString TIBAppSettings::GetAutoIncProcBody() const
{
    return GetObjTemplates()->GetTableTemplates()->SubItemsEx()->AutoInc.ProcBody;
}

TIBAppSettings* NewAppSettings(QObject* parent)
{
    auto* settings = new TIBAppSettings(parent);
    // The tree must be created before anything reads a group from the new object.
    settings->Create();
    settings->SetRootKey(HKEY_CURRENT_USER);
    const IServerKind* kind = GetServerKind();
    // Without a server kind the general settings branch is used instead.
    settings->SetRegistryKey(kind ? kind->GetRegistryRoot() : SettingsRegistryBranch());
    return settings;
}

TIBAppSettings* GetAppSettings() { return gAppSettings; }

TBaseToolOptions* AppToolOptions() { return gAppSettings ? gAppSettings->GetTools() : nullptr; }

TIBConfirmations* AppConfirmations()
{
    return gAppSettings ? gAppSettings->GetConfirmations() : nullptr;
}

TIBToolOptions* AppIBToolOptions()
{
    return gAppSettings ? gAppSettings->GetToolOptions() : nullptr;
}

TIBDBExplorerOptions* AppDBExplorerOptions()
{
    return gAppSettings ? gAppSettings->GetDBExplorerOptions() : nullptr;
}

TTemplates* AppObjectTemplates()
{
    return gAppSettings ? gAppSettings->GetObjTemplates() : nullptr;
}

TTableSubItemTemplates* AppTableSubItemTemplates()
{
    TTemplates* templates = AppObjectTemplates();
    TTableTemplates* tables = templates ? templates->GetTableTemplates() : nullptr;
    // A null at any earlier step ends in nullptr, and so does a sub-item group of another class.
    return tables ? qobject_cast<TTableSubItemTemplates*>(tables->GetSubItems()) : nullptr;
}

TBaseSQLEditorOptions* AppSQLEditorOptions()
{
    TBaseToolOptions* tools = AppToolOptions();
    return tools ? tools->GetSQLEditor() : nullptr;
}

TBaseSQLScriptOptions* AppSQLScriptOptions()
{
    TBaseToolOptions* tools = AppToolOptions();
    return tools ? tools->GetSQLScript() : nullptr;
}

TBaseQueryBuilderOptions* AppQueryBuilderOptions()
{
    TBaseToolOptions* tools = AppToolOptions();
    return tools ? tools->GetQueryBuilder() : nullptr;
}

TIBAppSettings* CreateAppSettings()
{
    // Later calls return the same object, so repeated creation is harmless and keeps the current
    // settings.
    if (!gAppSettings)
        gAppSettings = NewAppSettings();
    return gAppSettings;
}

void FreeAppSettings()
{
    TIBAppSettings* settings = gAppSettings;
    // The slot is emptied before the deletion, so code that runs during destruction sees no
    // settings instead of a half-destroyed object. A second call deletes a null pointer, which
    // does nothing.
    gAppSettings = nullptr;
    delete settings;
}

} // namespace harlock
