#pragma once

// The names of the creator table's slots (RegisterFormCreator, FindFormCreator): one
// constant per slot. Libraries above install a creator under its slot's name; the
// libraries below look it up and leave their command disabled while it is missing.
// Registering a slot twice or naming a slot that does not exist is a programming error
// (the registration checks it against IsCreatorSlot); CheckCreatorSlots lists the slots no library installed.
// A slot declared as a TCreatorSlot takes its request type (CreatorRequests.h): it is
// installed and called with that type only (RegisterFormCreator, CallCreator); the other
// slots take the owner alone.

#include "metamodel/servers/CreatorRequests.h"

#include <QString>
#include <QStringList>

#include <type_traits>
#include <typeinfo>
#include <utility>

namespace harlock {

// Records the request type of a typed slot; a name declared with two types stops the
// program.
void DeclareCreatorSlot(const QString& name, const std::type_info& request);

// A slot whose creator takes a TRequest.
template <class TRequest>
struct TCreatorSlot {
    static_assert(std::is_base_of_v<TOwnerRequest, TRequest>, "a request is a TOwnerRequest");
    using TRequestType = TRequest;
    explicit TCreatorSlot(QString name) : Name(std::move(name))
    {
        DeclareCreatorSlot(Name, typeid(TRequest));
    }
    operator const QString&() const { return Name; }
    QString Name;
};

} // namespace harlock

namespace harlock::creators {

// Main window commands. Those that take a TOwnerRequest open their window for the owner alone.
inline const QString kExplorerWindow = QStringLiteral("ExplorerWindow");
// The wizard prefilled from a connection string or the focused registration.
inline const TCreatorSlot<TRegisterDatabaseRequest> kRegisterDatabaseWizard{QStringLiteral("RegisterDatabaseWizard")};
inline const TCreatorSlot<TOwnerRequest> kRegisterHostWizard{QStringLiteral("RegisterHostWizard")};
inline const TCreatorSlot<TOwnerRequest> kUnregisterDatabase{QStringLiteral("UnregisterDatabase")};
inline const TCreatorSlot<TOwnerRequest> kUnregisterHost{QStringLiteral("UnregisterHost")};
inline const TCreatorSlot<TRegistrationInfoRequest> kDatabaseRegistrationInfo{QStringLiteral("DatabaseRegistrationInfo")};
// The create database wizard on the host HostName; Changed: it registered the new database.
inline const TCreatorSlot<TObjectRequest> kCreateDatabase{QStringLiteral("CreateDatabaseWizard")};
// Also called "NewObjectDialog".
inline const TCreatorSlot<TOwnerRequest> kNewObject{QStringLiteral("CreateNewObjectDialog")};
// Also called "DuplicateObjectDialog".
inline const TCreatorSlot<TOwnerRequest> kDuplicateObject{QStringLiteral("CreateDuplicateWizard")};
// The duplicate wizard on an object, onto another database, and in a database; each
// says whether it duplicated (TDuplicateRequest).
inline const TCreatorSlot<TDuplicateRequest> kDuplicateObjectOf{QStringLiteral("DuplicateObject")};
inline const TCreatorSlot<TDuplicateRequest> kDuplicateObjectTo{QStringLiteral("DuplicateObjectTo")};
inline const TCreatorSlot<TDuplicateRequest> kDuplicateObjectInDatabase{QStringLiteral("DuplicateObjectInDatabase")};
// Also called "DependencyTree". The dependency tree of Database, on the object Name of the
// node kind Kind when named.
inline const TCreatorSlot<TObjectRequest> kDependencyTree{QStringLiteral("CreateDependencyTree")};
// The user manager on the host HostName, else on the host of Database.
inline const TCreatorSlot<TObjectRequest> kUserManager{QStringLiteral("UserManager")};
inline const TCreatorSlot<TObjectRequest> kGrantManager{QStringLiteral("GrantManager")};
inline const TCreatorSlot<TObjectRequest> kSQLMonitor{QStringLiteral("SQLMonitor")};
inline const TCreatorSlot<TObjectRequest> kExtractMetadata{QStringLiteral("ExtractMetadataWizard")};
// Also called "HTMLReportWizard", "HtmlReport".
inline const TCreatorSlot<TObjectRequest> kHTMLReport{QStringLiteral("CreateHTMLReportWizard")};
inline const TCreatorSlot<TObjectRequest> kCompareDatabases{QStringLiteral("CompareDatabases")};
inline const TCreatorSlot<TReportDesignRequest> kReportDesigner{QStringLiteral("ReportDesigner")};
inline const TCreatorSlot<TObjectRequest> kInstanceManager{QStringLiteral("InstanceManager")};
// Also called "MetadataSearch". The search in Database's metadata: for the object Name, else
// with the find dialog's request when Text is given, else from the search dialog.
inline const TCreatorSlot<TObjectRequest> kMetadataSearch{QStringLiteral("CreateMetaSearch")};
inline const QString kOptionsDialog = QStringLiteral("CreateOptionsDialog");
// Also called "EditorOptions".
inline const TCreatorSlot<TOwnerRequest> kEditorOptions{QStringLiteral("CreateEditorOptions")};
inline const TCreatorSlot<TOwnerRequest> kVisualOptions{QStringLiteral("VisualOptionsDialog")};
inline const TCreatorSlot<TOwnerRequest> kKeyboardTemplates{QStringLiteral("KeyboardTemplatesDialog")};
inline const TCreatorSlot<TOwnerRequest> kObjectTemplates{QStringLiteral("CreateObjectTemplates")};
inline const TCreatorSlot<TOwnerRequest> kFindOption{QStringLiteral("FindOptionWindow")};
inline const TCreatorSlot<TOwnerRequest> kSaveSettings{QStringLiteral("CreateOptionsExportWizard")};
inline const TCreatorSlot<TOwnerRequest> kSelectLanguage{QStringLiteral("SelectLanguageDialog")};
inline const TCreatorSlot<TOwnerRequest> kExternalTools{QStringLiteral("ExternalToolsDialog")};
inline const TCreatorSlot<TOwnerRequest> kPluginOptions{QStringLiteral("PluginOptionsDialog")};

// The class factory's operations.
inline const QString kCreateRegHostOptions = QStringLiteral("CreateRegHostOptions");
inline const QString kCreateServerOptionsForm = QStringLiteral("CreateServerOptionsForm");
inline const QString kCreateRegDBOptions = QStringLiteral("CreateRegDBOptions");
inline const TCreatorSlot<TObjectRequest> kDatabaseProperties{QStringLiteral("CreateDatabaseProperties")};
inline const QString kCreateSplash = QStringLiteral("CreateSplash");
inline const QString kCreateDDLFrame = QStringLiteral("CreateDDLFrame");
inline const QString kCreateSelectObjectsFrame = QStringLiteral("CreateSelectObjectsFrame");
inline const QString kCreateComparison = QStringLiteral("CreateComparison");
inline const TCreatorSlot<TDataToolRequest> kCreateDataExportWizard{QStringLiteral("CreateDataExportWizard")};
inline const QString kCreateDataFrame = QStringLiteral("CreateDataFrame");
// The import wizard into a table of Database (TableName, else Name).
inline const TCreatorSlot<TObjectRequest> kCreateDataImportWizard{QStringLiteral("CreateDataImportWizard")};
inline const QString kCreateDatabaseManager = QStringLiteral("CreateDatabaseManager");
// Also called "CreateDebugger".
inline const TCreatorSlot<TDebugRequest> kDebugWindow{QStringLiteral("DebugWindow")};
inline const QString kCreateDependencyFrame = QStringLiteral("CreateDependencyFrame");
// The Permissions tab of the object editors.
inline const QString kCreatePermitionsFrame = QStringLiteral("CreatePermitionsFrame");
inline const QString kCreateDesigner = QStringLiteral("CreateDesigner");
// A table of Database (TableName, else Name) exported as INSERT statements.
inline const TCreatorSlot<TObjectRequest> kCreateExportSQLScriptWizard{QStringLiteral("CreateExportSQLScriptWizard")};
inline const QString kCreateHostLogin = QStringLiteral("CreateHostLogin");
inline const QString kCreateModifyVariable = QStringLiteral("CreateModifyVariable");
inline const QString kCreateObjectsComparer = QStringLiteral("CreateObjectsComparer");
// Also called "CreatePrintMetadata". Printing Database's metadata: the printing options of the
// object Name of the object group Kind when named, else the print metadata window.
inline const TCreatorSlot<TObjectRequest> kPrintMetadata{QStringLiteral("PrintMetadata")};
inline const QString kCreateProcFromTable = QStringLiteral("CreateProcFromTable");
inline const QString kCreateRegDBWizard = QStringLiteral("CreateRegDBWizard");
inline const QString kCreateReportEditor = QStringLiteral("CreateReportEditor");
inline const QString kCreateReportTool = QStringLiteral("CreateReportTool");
inline const QString kCreateReportView = QStringLiteral("CreateReportView");
inline const QString kCreateReportViewer = QStringLiteral("CreateReportViewer");
// The Create Report wizard of Database; Changed: it made a report.
inline const TCreatorSlot<TObjectRequest> kCreateReportWizard{QStringLiteral("CreateReportWizard")};
inline const QString kCreateSQLBuilder = QStringLiteral("CreateSQLBuilder");
// The modal query builder (TQueryRequest).
inline const TCreatorSlot<TQueryRequest> kModalSQLBuilder{QStringLiteral("ModalSQLBuilder")};
inline const QString kCreateSQLEditor = QStringLiteral("CreateSQLEditor");
inline const QString kCreateSQLScript = QStringLiteral("CreateSQLScript");
inline const QString kCreateSelectDBObject = QStringLiteral("CreateSelectDBObject");
inline const QString kCreateToolWindow = QStringLiteral("CreateToolWindow");
inline const QString kCreateViewFromTable = QStringLiteral("CreateViewFromTable");
inline const QString kCreateExplorerWindow = QStringLiteral("CreateExplorerWindow");
inline const QString kOpenNewTable = QStringLiteral("OpenNewTable");
inline const QString kShowOptionsDialog = QStringLiteral("ShowOptionsDialog");
inline const QString kHostRegistrationDialog = QStringLiteral("HostRegistrationDialog");

// The explorer's openers.
inline const TCreatorSlot<TObjectRequest> kEditBlobFilter{QStringLiteral("EditBlobFilter")};
inline const TCreatorSlot<TObjectRequest> kEditCollation{QStringLiteral("EditCollation")};
inline const TCreatorSlot<TObjectRequest> kEditColumn{QStringLiteral("EditColumn")};
inline const TCreatorSlot<TObjectRequest> kEditConstraint{QStringLiteral("EditConstraint")};
inline const TCreatorSlot<TObjectRequest> kEditDBTrigger{QStringLiteral("EditDBTrigger")};
inline const TCreatorSlot<TObjectRequest> kEditDomain{QStringLiteral("EditDomain")};
inline const TCreatorSlot<TObjectRequest> kEditEmbeddedUser{QStringLiteral("EditEmbeddedUser")};
inline const TCreatorSlot<TObjectRequest> kEditException{QStringLiteral("EditException")};
inline const TCreatorSlot<TObjectRequest> kEditGenerator{QStringLiteral("EditGenerator")};
inline const TCreatorSlot<TObjectRequest> kEditIndex{QStringLiteral("EditIndex")};
inline const TCreatorSlot<TObjectRequest> kEditJournal{QStringLiteral("EditJournal")};
inline const TCreatorSlot<TObjectRequest> kEditPackage{QStringLiteral("EditPackage")};
inline const TCreatorSlot<TObjectRequest> kEditProcedure{QStringLiteral("EditProcedure")};
inline const TCreatorSlot<TObjectRequest> kEditSQLFunction{QStringLiteral("EditSQLFunction")};
inline const TCreatorSlot<TObjectRequest> kEditTable{QStringLiteral("EditTable")};
inline const TCreatorSlot<TObjectRequest> kEditTrigger{QStringLiteral("EditTrigger")};
inline const TCreatorSlot<TObjectRequest> kEditUDF{QStringLiteral("EditUDF")};
inline const TCreatorSlot<TObjectRequest> kEditView{QStringLiteral("EditView")};
inline const TCreatorSlot<TObjectRequest> kNewBlobFilter{QStringLiteral("NewBlobFilter")};
inline const TCreatorSlot<TObjectRequest> kNewCollation{QStringLiteral("NewCollation")};
inline const TCreatorSlot<TObjectRequest> kNewColumn{QStringLiteral("NewColumn")};
inline const TCreatorSlot<TNewConstraintRequest> kNewConstraint{QStringLiteral("NewConstraint")};
inline const TCreatorSlot<TObjectRequest> kNewDBTrigger{QStringLiteral("NewDBTrigger")};
inline const TCreatorSlot<TObjectRequest> kNewDomain{QStringLiteral("NewDomain")};
inline const TCreatorSlot<TObjectRequest> kNewEmbeddedUser{QStringLiteral("NewEmbeddedUser")};
inline const TCreatorSlot<TObjectRequest> kNewException{QStringLiteral("NewException")};
inline const TCreatorSlot<TObjectRequest> kNewGenerator{QStringLiteral("NewGenerator")};
inline const TCreatorSlot<TObjectRequest> kNewIndex{QStringLiteral("NewIndex")};
inline const TCreatorSlot<TObjectRequest> kNewJournal{QStringLiteral("NewJournal")};
inline const TCreatorSlot<TObjectRequest> kNewPackage{QStringLiteral("NewPackage")};
inline const TCreatorSlot<TObjectRequest> kNewProcedure{QStringLiteral("NewProcedure")};
inline const TCreatorSlot<TObjectRequest> kNewRole{QStringLiteral("NewRole")};
inline const TCreatorSlot<TObjectRequest> kNewSQLFunction{QStringLiteral("NewSQLFunction")};
inline const TCreatorSlot<TObjectRequest> kNewTable{QStringLiteral("NewTable")};
inline const TCreatorSlot<TNewTriggerRequest> kNewTrigger{QStringLiteral("NewTrigger")};
inline const TCreatorSlot<TObjectRequest> kNewUDF{QStringLiteral("NewUDF")};
inline const TCreatorSlot<TObjectRequest> kNewView{QStringLiteral("NewView")};
inline const TCreatorSlot<TObjectRequest> kOpenFavoriteQuery{QStringLiteral("OpenFavoriteQuery")};
inline const TCreatorSlot<TObjectRequest> kOpenReportViewer{QStringLiteral("OpenReportViewer")};
inline const TCreatorSlot<TScriptFileRequest> kOpenSQLScriptWindow{QStringLiteral("OpenSQLScriptWindow")};
// Also called "RoleManager".
inline const TCreatorSlot<TObjectRequest> kRoleManager{QStringLiteral("ShowRoleManager")};
// Also called "DatabaseBackupWizard", "BackupWizard".
inline const TCreatorSlot<TObjectRequest> kBackupWizard{QStringLiteral("ShowDatabaseBackupWizard")};
inline const QString kShowDatabaseProperties = QStringLiteral("ShowDatabaseProperties");
// Drops Database after asking and unregisters it.
inline const TCreatorSlot<TObjectRequest> kDropDatabase{QStringLiteral("DropDatabase")};
// The export of a query's rows: Database, the query's Text, the file named after Name.
inline const TCreatorSlot<TObjectRequest> kExportQueryData{QStringLiteral("ExportQueryData")};

// The explorer's task commands.
// Also called "RestoreWizard".
inline const TCreatorSlot<TObjectRequest> kRestoreWizard{QStringLiteral("DatabaseRestoreWizard")};
// Also called "ValidationWizard".
inline const TCreatorSlot<TObjectRequest> kValidationWizard{QStringLiteral("DatabaseValidationWizard")};
// Also called "StatisticsWizard".
inline const TCreatorSlot<TObjectRequest> kStatisticsWizard{QStringLiteral("DatabaseStatisticsWizard")};
// Also called "StartStopWizard".
inline const TCreatorSlot<TObjectRequest> kStartStopWizard{QStringLiteral("DatabaseStartStopWizard")};
inline const TCreatorSlot<TObjectRequest> kDatabaseMonitor{QStringLiteral("DatabaseMonitor")};
inline const TCreatorSlot<TObjectRequest> kTableAlteringMonitor{QStringLiteral("TableAlteringMonitor")};
// Also called "EventMonitor".
inline const TCreatorSlot<TObjectRequest> kEventMonitor{QStringLiteral("EventAlerter")};
// Also called "ServerMessagesEditor".
inline const TCreatorSlot<TObjectRequest> kServerMessagesEditor{QStringLiteral("MessageFileEditor")};
inline const TCreatorSlot<TObjectRequest> kToDoList{QStringLiteral("ToDoList")};
// Also called "PurgeWindow".
inline const TCreatorSlot<TObjectRequest> kPurge{QStringLiteral("PurgeDatabase")};
inline const TCreatorSlot<TObjectRequest> kTruncateTable{QStringLiteral("TruncateTable")};
inline const TCreatorSlot<TObjectRequest> kReorderColumns{QStringLiteral("ReorderColumns")};
inline const TCreatorSlot<TObjectRequest> kCreateSIUDProcedures{QStringLiteral("CreateSIUDProcedures")};
inline const TCreatorSlot<TFromQueryRequest> kCreateViewFromQuery{QStringLiteral("CreateViewFromQuery")};
// The New View dialog: the name in and out, Changed out.
inline const TCreatorSlot<TObjectRequest> kNewViewModal{QStringLiteral("NewViewModal")};
// The New Table dialog: the name in and out, Changed out.
inline const TCreatorSlot<TObjectRequest> kNewTableModal{QStringLiteral("NewTableModal")};
// A view over a table or a selectable procedure: request "Database", "Name", "Kind".
inline const TCreatorSlot<TObjectRequest> kCreateViewFromObject{QStringLiteral("CreateViewFromObject")};
inline const TCreatorSlot<TFromQueryRequest> kCreateProcedureFromQuery{QStringLiteral("CreateProcedureFromQuery")};
inline const TCreatorSlot<TObjectRequest> kSweepService{QStringLiteral("SweepService")};
inline const TCreatorSlot<TObjectRequest> kIndexRebuild{QStringLiteral("IndexRebuildWindow")};

// The database windows of a window kind ("DatabaseWindow3"): DatabaseWindowCreatorName.
inline const QString kDatabaseWindowPrefix = QStringLiteral("DatabaseWindow");

// Every slot above, the database windows aside.
const QStringList& AllSlots();

} // namespace harlock::creators
