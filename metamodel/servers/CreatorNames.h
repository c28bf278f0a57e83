#pragma once

// The names of the creator table's slots (RegisterFormCreator, FindFormCreator): one
// constant per slot. Libraries above install a creator under its slot's name; the
// libraries below look it up and leave their command disabled while it is missing.
// Registering a slot twice or naming a slot that does not exist is a programming error
// (the registration checks it against IsCreatorSlot); CheckCreatorSlots lists the slots no library installed.

#include <QString>
#include <QStringList>

namespace harlock::creators {

// Main window commands.
inline const QString kExplorerWindow = QStringLiteral("ExplorerWindow");
inline const QString kRegisterDatabaseWizard = QStringLiteral("RegisterDatabaseWizard");
inline const QString kRegisterHostWizard = QStringLiteral("RegisterHostWizard");
inline const QString kUnregisterDatabase = QStringLiteral("UnregisterDatabase");
inline const QString kUnregisterHost = QStringLiteral("UnregisterHost");
inline const QString kDatabaseRegistrationInfo = QStringLiteral("DatabaseRegistrationInfo");
inline const QString kCreateDatabase = QStringLiteral("CreateDatabaseWizard");
// Also called "NewObjectDialog".
inline const QString kNewObject = QStringLiteral("CreateNewObjectDialog");
// Also called "DuplicateObjectDialog".
inline const QString kDuplicateObject = QStringLiteral("CreateDuplicateWizard");
// The duplicate wizard on an object ("Database", "Name", "Kind", "TableName"), onto another
// database ("Target" too), and in a database; each sets "Changed".
inline const QString kDuplicateObjectOf = QStringLiteral("DuplicateObject");
inline const QString kDuplicateObjectTo = QStringLiteral("DuplicateObjectTo");
inline const QString kDuplicateObjectInDatabase = QStringLiteral("DuplicateObjectInDatabase");
// Also called "DependencyTree".
inline const QString kDependencyTree = QStringLiteral("CreateDependencyTree");
inline const QString kUserManager = QStringLiteral("UserManager");
inline const QString kGrantManager = QStringLiteral("GrantManager");
inline const QString kSQLMonitor = QStringLiteral("SQLMonitor");
inline const QString kExtractMetadata = QStringLiteral("ExtractMetadataWizard");
// Also called "HTMLReportWizard", "HtmlReport".
inline const QString kHTMLReport = QStringLiteral("CreateHTMLReportWizard");
inline const QString kCompareDatabases = QStringLiteral("CompareDatabases");
inline const QString kReportDesigner = QStringLiteral("ReportDesigner");
inline const QString kInstanceManager = QStringLiteral("InstanceManager");
// Also called "MetadataSearch".
inline const QString kMetadataSearch = QStringLiteral("CreateMetaSearch");
inline const QString kOptionsDialog = QStringLiteral("CreateOptionsDialog");
// Also called "EditorOptions".
inline const QString kEditorOptions = QStringLiteral("CreateEditorOptions");
inline const QString kVisualOptions = QStringLiteral("VisualOptionsDialog");
inline const QString kKeyboardTemplates = QStringLiteral("KeyboardTemplatesDialog");
inline const QString kObjectTemplates = QStringLiteral("CreateObjectTemplates");
inline const QString kFindOption = QStringLiteral("FindOptionWindow");
inline const QString kSaveSettings = QStringLiteral("CreateOptionsExportWizard");
inline const QString kSelectLanguage = QStringLiteral("SelectLanguageDialog");
inline const QString kExternalTools = QStringLiteral("ExternalToolsDialog");
inline const QString kPluginOptions = QStringLiteral("PluginOptionsDialog");

// The class factory's operations.
inline const QString kCreateRegHostOptions = QStringLiteral("CreateRegHostOptions");
inline const QString kCreateServerOptionsForm = QStringLiteral("CreateServerOptionsForm");
inline const QString kCreateRegDBOptions = QStringLiteral("CreateRegDBOptions");
inline const QString kDatabaseProperties = QStringLiteral("CreateDatabaseProperties");
inline const QString kCreateSplash = QStringLiteral("CreateSplash");
inline const QString kCreateDDLFrame = QStringLiteral("CreateDDLFrame");
inline const QString kCreateSelectObjectsFrame = QStringLiteral("CreateSelectObjectsFrame");
inline const QString kCreateComparison = QStringLiteral("CreateComparison");
inline const QString kCreateDataExportWizard = QStringLiteral("CreateDataExportWizard");
inline const QString kCreateDataFrame = QStringLiteral("CreateDataFrame");
inline const QString kCreateDataImportWizard = QStringLiteral("CreateDataImportWizard");
inline const QString kCreateDatabaseManager = QStringLiteral("CreateDatabaseManager");
// Also called "CreateDebugger".
inline const QString kDebugWindow = QStringLiteral("DebugWindow");
inline const QString kCreateDependencyFrame = QStringLiteral("CreateDependencyFrame");
// The Permissions tab of the object editors.
inline const QString kCreatePermitionsFrame = QStringLiteral("CreatePermitionsFrame");
inline const QString kCreateDesigner = QStringLiteral("CreateDesigner");
inline const QString kCreateExportSQLScriptWizard = QStringLiteral("CreateExportSQLScriptWizard");
inline const QString kCreateHostLogin = QStringLiteral("CreateHostLogin");
inline const QString kCreateModifyVariable = QStringLiteral("CreateModifyVariable");
inline const QString kCreateObjectsComparer = QStringLiteral("CreateObjectsComparer");
// Also called "CreatePrintMetadata".
inline const QString kPrintMetadata = QStringLiteral("PrintMetadata");
inline const QString kCreateProcFromTable = QStringLiteral("CreateProcFromTable");
inline const QString kCreateRegDBWizard = QStringLiteral("CreateRegDBWizard");
inline const QString kCreateReportEditor = QStringLiteral("CreateReportEditor");
inline const QString kCreateReportTool = QStringLiteral("CreateReportTool");
inline const QString kCreateReportView = QStringLiteral("CreateReportView");
inline const QString kCreateReportViewer = QStringLiteral("CreateReportViewer");
inline const QString kCreateReportWizard = QStringLiteral("CreateReportWizard");
inline const QString kCreateSQLBuilder = QStringLiteral("CreateSQLBuilder");
// The modal query builder: request "Database", "SQL" in and out, "Accepted" out.
inline const QString kModalSQLBuilder = QStringLiteral("ModalSQLBuilder");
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
inline const QString kEditBlobFilter = QStringLiteral("EditBlobFilter");
inline const QString kEditCollation = QStringLiteral("EditCollation");
inline const QString kEditColumn = QStringLiteral("EditColumn");
inline const QString kEditConstraint = QStringLiteral("EditConstraint");
inline const QString kEditDBTrigger = QStringLiteral("EditDBTrigger");
inline const QString kEditDomain = QStringLiteral("EditDomain");
inline const QString kEditEmbeddedUser = QStringLiteral("EditEmbeddedUser");
inline const QString kEditException = QStringLiteral("EditException");
inline const QString kEditGenerator = QStringLiteral("EditGenerator");
inline const QString kEditIndex = QStringLiteral("EditIndex");
inline const QString kEditJournal = QStringLiteral("EditJournal");
inline const QString kEditPackage = QStringLiteral("EditPackage");
inline const QString kEditProcedure = QStringLiteral("EditProcedure");
inline const QString kEditSQLFunction = QStringLiteral("EditSQLFunction");
inline const QString kEditTable = QStringLiteral("EditTable");
inline const QString kEditTrigger = QStringLiteral("EditTrigger");
inline const QString kEditUDF = QStringLiteral("EditUDF");
inline const QString kEditView = QStringLiteral("EditView");
inline const QString kNewBlobFilter = QStringLiteral("NewBlobFilter");
inline const QString kNewCollation = QStringLiteral("NewCollation");
inline const QString kNewColumn = QStringLiteral("NewColumn");
inline const QString kNewConstraint = QStringLiteral("NewConstraint");
inline const QString kNewDBTrigger = QStringLiteral("NewDBTrigger");
inline const QString kNewDomain = QStringLiteral("NewDomain");
inline const QString kNewEmbeddedUser = QStringLiteral("NewEmbeddedUser");
inline const QString kNewException = QStringLiteral("NewException");
inline const QString kNewGenerator = QStringLiteral("NewGenerator");
inline const QString kNewIndex = QStringLiteral("NewIndex");
inline const QString kNewJournal = QStringLiteral("NewJournal");
inline const QString kNewPackage = QStringLiteral("NewPackage");
inline const QString kNewProcedure = QStringLiteral("NewProcedure");
inline const QString kNewRole = QStringLiteral("NewRole");
inline const QString kNewSQLFunction = QStringLiteral("NewSQLFunction");
inline const QString kNewTable = QStringLiteral("NewTable");
inline const QString kNewTrigger = QStringLiteral("NewTrigger");
inline const QString kNewUDF = QStringLiteral("NewUDF");
inline const QString kNewView = QStringLiteral("NewView");
inline const QString kOpenFavoriteQuery = QStringLiteral("OpenFavoriteQuery");
inline const QString kOpenReportViewer = QStringLiteral("OpenReportViewer");
inline const QString kOpenSQLScriptWindow = QStringLiteral("OpenSQLScriptWindow");
// Also called "RoleManager".
inline const QString kRoleManager = QStringLiteral("ShowRoleManager");
// Also called "DatabaseBackupWizard", "BackupWizard".
inline const QString kBackupWizard = QStringLiteral("ShowDatabaseBackupWizard");
inline const QString kShowDatabaseProperties = QStringLiteral("ShowDatabaseProperties");
inline const QString kDropDatabase = QStringLiteral("DropDatabase");
inline const QString kExportQueryData = QStringLiteral("ExportQueryData");

// The explorer's task commands.
// Also called "RestoreWizard".
inline const QString kRestoreWizard = QStringLiteral("DatabaseRestoreWizard");
// Also called "ValidationWizard".
inline const QString kValidationWizard = QStringLiteral("DatabaseValidationWizard");
// Also called "StatisticsWizard".
inline const QString kStatisticsWizard = QStringLiteral("DatabaseStatisticsWizard");
// Also called "StartStopWizard".
inline const QString kStartStopWizard = QStringLiteral("DatabaseStartStopWizard");
inline const QString kDatabaseMonitor = QStringLiteral("DatabaseMonitor");
inline const QString kTableAlteringMonitor = QStringLiteral("TableAlteringMonitor");
// Also called "EventMonitor".
inline const QString kEventMonitor = QStringLiteral("EventAlerter");
// Also called "ServerMessagesEditor".
inline const QString kServerMessagesEditor = QStringLiteral("MessageFileEditor");
inline const QString kToDoList = QStringLiteral("ToDoList");
// Also called "PurgeWindow".
inline const QString kPurge = QStringLiteral("PurgeDatabase");
inline const QString kTruncateTable = QStringLiteral("TruncateTable");
inline const QString kReorderColumns = QStringLiteral("ReorderColumns");
inline const QString kCreateSIUDProcedures = QStringLiteral("CreateSIUDProcedures");
inline const QString kCreateViewFromQuery = QStringLiteral("CreateViewFromQuery");
// A view over a table or a selectable procedure: request "Database", "Name", "Kind".
// The New View dialog: request "Database", "Name" in and out, "Changed" out.
inline const QString kNewViewModal = QStringLiteral("NewViewModal");
// The New Table dialog: request "Database", "Name" in and out, "Changed" out.
inline const QString kNewTableModal = QStringLiteral("NewTableModal");
inline const QString kCreateViewFromObject = QStringLiteral("CreateViewFromObject");
inline const QString kCreateProcedureFromQuery = QStringLiteral("CreateProcedureFromQuery");
inline const QString kSweepService = QStringLiteral("SweepService");
inline const QString kIndexRebuild = QStringLiteral("IndexRebuildWindow");

// The database windows of a window kind ("DatabaseWindow3"): DatabaseWindowCreatorName.
inline const QString kDatabaseWindowPrefix = QStringLiteral("DatabaseWindow");

// Every slot above, the database windows aside.
const QStringList& AllSlots();

} // namespace harlock::creators
