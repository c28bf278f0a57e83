/*
 * Declares the settings tree and the two helpers that build and copy it. The root owns the
 * preferences, the preferences own the environment among other groups, and the environment owns
 * the tool options with their sub-groups; MakeGroup ties a group to its parent and starts the
 * level below. Many groups come from virtual factory operations, which lets a derived class put
 * its own types into the tree. The setters copy into the owned group and do not exchange pointers.
 * Group pointers are null until Create runs, so on the root it has to come before Load, Save and
 * the shortcut accessors.
 */
#pragma once

#include "foundation/storing/StoringClasses.h"
#include "foundation/util/CommonClasses.h"
#include "settings/AppearOptions.h"
#include "settings/EnvOptions.h"
#include "settings/GlobalShortcuts.h"
#include "settings/GridOptions.h"
#include "settings/OptionsGroup.h"
#include "settings/SQLToolOptions.h"
#include "settings/Templates.h"
#include "settings/ToolGroupOptions.h"

#include <QChar>

namespace harlock {

// Copies value into the owned group target (nothing when it is that group).
template <class T>
void AssignInto(T* target, TPersistent* value)
{
    // Null on either side is ignored, so a setter called before Create, or without a source,
    // changes nothing. An object is not assigned to itself, because an Assign that clears its
    // target first would lose the values it is about to copy.
    if (target && value && value != target)
        target->Assign(value);
}

// Creates a group through a "class of" operation, below parent, with its
// own sub-groups.
template <class T>
T* MakeGroup(QObject* parent, T* group)
{
    // The parent is set first, so it is already in place when the group builds its own children.
    // It also takes over ownership: the caller must not delete the group afterwards.
    group->setParent(parent);
    // Decided at compile time from T: a type with a callable Create has it called, another type is
    // just parented. T is the pointer type the factory returns, so an overridden virtual Create is
    // reached, but a Create first introduced in a derived class would not be seen.
    if constexpr (requires { group->Create(); })
        group->Create();
    return group;
}

// Holds the option groups of the single tools plus settings of its own, such as those for the
// dependency tree and for the question about open transactions. It is the level below
// TBaseEnvironment.
class TBaseToolOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TDepTreeViewStyle { dtBoth, dtDependent, dtDependOn };
    Q_ENUM(TDepTreeViewStyle)
    // A fixed type: a stored value outside the names stays a value, which users range-check.
    enum TTransactDefaultAction : int { tcCommit, tcRollback };
    Q_ENUM(TTransactDefaultAction)

private:
    // The property names matter beyond Qt: TBaseAppSettings opens the path Preferences,
    // Environment, Tools in the store and reads DisableTransactConfirm there, which are the names
    // declared in this tree. Renaming one would cut the program off from values already stored
    // under it.
    Q_PROPERTY(bool ActiveDatabaseFromDBExplorer MEMBER ActiveDatabaseFromDBExplorer)
    Q_PROPERTY(harlock::TBaseDBExplorerOptions* DBExplorer READ GetDBExplorer WRITE SetDBExplorer)
    Q_PROPERTY(harlock::TBaseTableEditorOptions* TableEditor READ GetTableEditor WRITE SetTableEditor)
    Q_PROPERTY(harlock::TBaseSQLEditorOptions* SQLEditor READ GetSQLEditor WRITE SetSQLEditor)
    Q_PROPERTY(harlock::TBaseSQLScriptOptions* SQLScript READ GetSQLScript WRITE SetSQLScript)
    Q_PROPERTY(harlock::TSQLMonitorOptions* SQLMonitor READ GetSQLMonitor WRITE SetSQLMonitor)
    Q_PROPERTY(harlock::TDiffFrameOptions* DiffFrame READ GetDiffFrame WRITE SetDiffFrame)
    Q_PROPERTY(harlock::TBaseDataExportOptions* DataExport READ GetDataExport WRITE SetDataExport)
    Q_PROPERTY(harlock::TBaseQueryBuilderOptions* QueryBuilder READ GetQueryBuilder WRITE SetQueryBuilder)
    Q_PROPERTY(harlock::TBaseVDDOptions* VDD READ GetVDD WRITE SetVDD)
    Q_PROPERTY(int HistItemNumInDepTree MEMBER HistItemNumInDepTree)
    Q_PROPERTY(harlock::TBaseReportOptions* Reports READ GetReports WRITE SetReports)
    Q_PROPERTY(bool ShowSubObjectsInDepTree MEMBER ShowSubObjectsInDepTree)
    Q_PROPERTY(bool SelectObjectViewStyle MEMBER SelectObjectViewStyle)
    Q_PROPERTY(bool ShowConnectedDBs MEMBER ShowConnectedDBs)
    Q_PROPERTY(bool AllowParams MEMBER AllowParams)
    Q_PROPERTY(bool WordWrapDesc MEMBER WordWrapDesc)
    Q_PROPERTY(bool DisableTransactConfirm MEMBER DisableTransactConfirm)
    Q_PROPERTY(bool ExpandDepends MEMBER ExpandDepends)
    Q_PROPERTY(bool ShowEmptyDependencyCategories MEMBER ShowEmptyDependencyCategories)
    Q_PROPERTY(bool DepTreeRootInView MEMBER DepTreeRootInView)
    Q_PROPERTY(TDepTreeViewStyle DepTreeViewStyle MEMBER DepTreeViewStyle)
    Q_PROPERTY(TTransactDefaultAction TransactDefaultAction MEMBER TransactDefaultAction)
    Q_PROPERTY(bool ShowDepsFromOtherDB MEMBER ShowDepsFromOtherDB)
    Q_PROPERTY(bool DBAliasInCaptionWhenMDI MEMBER DBAliasInCaptionWhenMDI)
    Q_PROPERTY(harlock::TBaseProjectOptions* Project READ GetProject WRITE SetProject)

public:
    using TOptionsGroup::TOptionsGroup;
    void Create() override;
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    // SetDefaults calls it as one of its steps, so an override changes the full reset as well as
    // the reset of the dependency tree alone.
    virtual void ResetDependencyDefaults();

    // The "class of" operations of the sub-groups.
    virtual TBaseDBExplorerOptions* CreateDBExplorerOptions() { return new TBaseDBExplorerOptions; }
    // An override returns a new object and hands it over, as Create passes the result to
    // MakeGroup. Returning an object already in use elsewhere would move it below this parent.
    virtual TBaseReportOptions* CreateReportOptions() { return new TBaseReportOptions; }
    virtual TBaseDataExportOptions* CreateDataExportOptions() { return new TBaseDataExportOptions; }
    virtual TBaseQueryBuilderOptions* CreateQueryBuilderOptions() { return new TBaseQueryBuilderOptions; }
    virtual TBaseVDDOptions* CreateVDDOptions() { return new TBaseVDDOptions; }
    virtual TBaseSQLEditorOptions* CreateSQLEditorOptions() { return new TBaseSQLEditorOptions; }
    virtual TBaseSQLScriptOptions* CreateSQLScriptOptions() { return new TBaseSQLScriptOptions; }
    virtual TBaseTableEditorOptions* CreateTableEditorOptions() { return new TBaseTableEditorOptions; }
    virtual TSQLMonitorOptions* CreateSQLMonitorOptions() { return new TSQLMonitorOptions; }
    virtual TDiffFrameOptions* CreateDiffFrameOptions() { return new TDiffFrameOptions; }
    virtual TBaseProjectOptions* CreateProjectOptions() { return new TBaseProjectOptions; }

    // The getters hand out the owned group itself, so a change made through the pointer acts on
    // the settings at once.
    TBaseDBExplorerOptions* GetDBExplorer() const { return FDBExplorer; }
    TBaseTableEditorOptions* GetTableEditor() const { return FTableEditor; }
    TBaseSQLEditorOptions* GetSQLEditor() const { return FSQLEditor; }
    TBaseSQLScriptOptions* GetSQLScript() const { return FSQLScript; }
    TSQLMonitorOptions* GetSQLMonitor() const { return FSQLMonitor; }
    TDiffFrameOptions* GetDiffFrame() const { return FDiffFrame; }
    TBaseDataExportOptions* GetDataExport() const { return FDataExport; }
    TBaseQueryBuilderOptions* GetQueryBuilder() const { return FQueryBuilder; }
    TBaseVDDOptions* GetVDD() const { return FVDD; }
    TBaseReportOptions* GetReports() const { return FReports; }
    TBaseProjectOptions* GetProject() const { return FProject; }
    // The content of value is copied and the caller keeps its object. Pointers taken from the
    // getters earlier therefore stay valid after the call.
    void SetDBExplorer(TBaseDBExplorerOptions* value) { AssignInto(FDBExplorer, value); }
    void SetTableEditor(TBaseTableEditorOptions* value) { AssignInto(FTableEditor, value); }
    void SetSQLEditor(TBaseSQLEditorOptions* value) { AssignInto(FSQLEditor, value); }
    void SetSQLScript(TBaseSQLScriptOptions* value) { AssignInto(FSQLScript, value); }
    void SetSQLMonitor(TSQLMonitorOptions* value) { AssignInto(FSQLMonitor, value); }
    void SetDiffFrame(TDiffFrameOptions* value) { AssignInto(FDiffFrame, value); }
    void SetDataExport(TBaseDataExportOptions* value) { AssignInto(FDataExport, value); }
    void SetQueryBuilder(TBaseQueryBuilderOptions* value) { AssignInto(FQueryBuilder, value); }
    void SetVDD(TBaseVDDOptions* value) { AssignInto(FVDD, value); }
    void SetReports(TBaseReportOptions* value) { AssignInto(FReports, value); }
    void SetProject(TBaseProjectOptions* value) { AssignInto(FProject, value); }

    // SetDefaults and ResetDependencyDefaults repeat the initial values given here; change both
    // places together, so that a new object and a reset one agree.
    bool ActiveDatabaseFromDBExplorer = false;
    int32_t HistItemNumInDepTree = 20;
    bool ShowSubObjectsInDepTree = true;
    bool SelectObjectViewStyle = false;
    bool ShowConnectedDBs = false;
    bool AllowParams = true;
    bool WordWrapDesc = false;
    // The sense is negative: false means that the question is asked. A stored true can be turned
    // back once by TBaseAppSettings::ResetOldTransactConfirm when it looks like the old default.
    bool DisableTransactConfirm = false;
    bool ExpandDepends = true;
    bool ShowEmptyDependencyCategories = false;
    bool DepTreeRootInView = true;
    TDepTreeViewStyle DepTreeViewStyle = dtBoth;
    TTransactDefaultAction TransactDefaultAction = tcCommit;
    bool ShowDepsFromOtherDB = false;
    bool DBAliasInCaptionWhenMDI = false;
    // The parameter sign of query texts; not stored, copied by Assign.
    QChar ParamSign = QLatin1Char(':');

protected:
    // The sub-groups, for the flavour's own operations.
    QList<TSettingsGroup*> SubGroups() const;

private:
    // Set once in Create and kept from then on; the QObject parent link frees the groups. Create
    // tests FDBExplorer to see whether it has run, so that group has to stay the first one made.
    TBaseDBExplorerOptions* FDBExplorer = nullptr;
    TBaseTableEditorOptions* FTableEditor = nullptr;
    TBaseSQLEditorOptions* FSQLEditor = nullptr;
    TBaseSQLScriptOptions* FSQLScript = nullptr;
    TSQLMonitorOptions* FSQLMonitor = nullptr;
    TDiffFrameOptions* FDiffFrame = nullptr;
    TBaseDataExportOptions* FDataExport = nullptr;
    TBaseQueryBuilderOptions* FQueryBuilder = nullptr;
    TBaseVDDOptions* FVDD = nullptr;
    TBaseReportOptions* FReports = nullptr;
    TBaseProjectOptions* FProject = nullptr;
};

// The level between the preferences and the tool options. Nine of its ten groups are properties;
// the localization group is not, so code that walks the property list does not meet it and Assign
// has to add it.
class TBaseEnvironment : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TBaseEnvPreferences* Preferences READ GetPreferences WRITE SetPreferences)
    Q_PROPERTY(harlock::TBaseConfirmations* Confirmations READ GetConfirmations WRITE SetConfirmations)
    Q_PROPERTY(harlock::TBaseWindows* Windows READ GetWindows WRITE SetWindows)
    Q_PROPERTY(harlock::TBaseToolOptions* Tools READ GetTools WRITE SetTools)
    Q_PROPERTY(harlock::TAppFonts* Fonts READ GetFonts WRITE SetFonts)
    Q_PROPERTY(harlock::TBaseGridOptions* Grid READ GetGrid WRITE SetGrid)
    Q_PROPERTY(harlock::TBaseInfoDirect* InfoDirect READ GetInfoDirect WRITE SetInfoDirect)
    Q_PROPERTY(harlock::TBaseDataViewOptions* DataView READ GetDataView WRITE SetDataView)
    Q_PROPERTY(harlock::TBasePrintPreview* PrintPreview READ GetPrintPreview WRITE SetPrintPreview)
public:
    using TOptionsGroup::TOptionsGroup;
    void Create() override;
    void SetDefaults() override;
    void Assign(TPersistent* source) override;

    // A derived class can replace five of the groups through these operations. Windows, fonts,
    // info direct, print preview and localization are made with new inside Create, so another type
    // for them would take an override of Create itself.
    virtual TBaseConfirmations* CreateConfirmations() { return new TBaseConfirmations; }
    virtual TBaseEnvPreferences* CreateEnvPreferences() { return new TBaseEnvPreferences; }
    virtual TBaseToolOptions* CreateToolOptions() { return new TBaseToolOptions; }
    virtual TBaseGridOptions* CreateGridOptions() { return new TBaseGridOptions; }
    virtual TBaseDataViewOptions* CreateDataViewOptions() { return new TBaseDataViewOptions; }

    TBaseEnvPreferences* GetPreferences() const { return FPreferences; }
    TBaseConfirmations* GetConfirmations() const { return FConfirmations; }
    TBaseWindows* GetWindows() const { return FWindows; }
    TBaseToolOptions* GetTools() const { return FTools; }
    TAppFonts* GetFonts() const { return FFonts; }
    TBaseGridOptions* GetGrid() const { return FGrid; }
    TBaseInfoDirect* GetInfoDirect() const { return FInfoDirect; }
    TBaseDataViewOptions* GetDataView() const { return FDataView; }
    TBasePrintPreview* GetPrintPreview() const { return FPrintPreview; }
    TAppLocalization* GetLocalization() const { return FLocalization; }
    void SetPreferences(TBaseEnvPreferences* value) { AssignInto(FPreferences, value); }
    void SetConfirmations(TBaseConfirmations* value) { AssignInto(FConfirmations, value); }
    void SetWindows(TBaseWindows* value) { AssignInto(FWindows, value); }
    // Copies a whole subtree: the call ends in TBaseToolOptions::Assign, so ParamSign travels
    // along although it is no property.
    void SetTools(TBaseToolOptions* value) { AssignInto(FTools, value); }
    void SetFonts(TAppFonts* value) { AssignInto(FFonts, value); }
    void SetGrid(TBaseGridOptions* value) { AssignInto(FGrid, value); }
    void SetInfoDirect(TBaseInfoDirect* value) { AssignInto(FInfoDirect, value); }
    void SetDataView(TBaseDataViewOptions* value) { AssignInto(FDataView, value); }
    void SetPrintPreview(TBasePrintPreview* value) { AssignInto(FPrintPreview, value); }
    // For direct callers; the property system does not know this setter.
    void SetLocalization(TAppLocalization* value) { AssignInto(FLocalization, value); }

private:
    // Made first in Create, which tests it to see whether the groups exist already.
    TBaseEnvPreferences* FPreferences = nullptr;
    TBaseConfirmations* FConfirmations = nullptr;
    TBaseWindows* FWindows = nullptr;
    TBaseToolOptions* FTools = nullptr;
    TAppFonts* FFonts = nullptr;
    TBaseGridOptions* FGrid = nullptr;
    TBaseInfoDirect* FInfoDirect = nullptr;
    TBaseDataViewOptions* FDataView = nullptr;
    TBasePrintPreview* FPrintPreview = nullptr;
    TAppLocalization* FLocalization = nullptr;
};

// Gathers the editor, environment, appearance, tool, formatter and shortcut groups. Its Create
// also gives the editor colours the server type and SQL dialect of the current server kind, if
// there is one, and connects the editor's quick code to FillQuickCodeAttributes.
class TBasePreferences : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TEditorProperties* Editor2 READ GetEditor2 WRITE SetEditor2)
    Q_PROPERTY(harlock::TBaseEnvironment* Environment READ GetEnvironment WRITE SetEnvironment)
    Q_PROPERTY(harlock::TAppearanceOptions* Appearance READ GetAppearance WRITE SetAppearance)
    Q_PROPERTY(harlock::TExternalTools* ExtTools READ GetExtTools WRITE SetExtTools)
    Q_PROPERTY(harlock::TPluginTools* PluginTools READ GetPluginTools WRITE SetPluginTools)
    Q_PROPERTY(harlock::TBaseSQLFormatterOptions* Formatter READ GetFormatter WRITE SetFormatter)
    Q_PROPERTY(harlock::TGlobalShortcuts* GlobalShortCuts READ GetGlobalShortCuts WRITE SetGlobalShortCuts)
public:
    using TOptionsGroup::TOptionsGroup;
    void Create() override;
    void SetDefaults() override;
    // Forwards to the base class alone, since all seven groups are properties. A new member that
    // is not a property would have to be copied here, as TBaseToolOptions does with ParamSign.
    void Assign(TPersistent* source) override;

    // These cover three of the seven groups. The editor, external tools, plugin tools and
    // formatter have fixed types, set in Create.
    virtual TBaseEnvironment* CreateEnvironment() { return new TBaseEnvironment; }
    virtual TGlobalShortcuts* CreateGlobalShortcuts() { return new TGlobalShortcuts; }
    virtual TAppearanceOptions* CreateAppearanceOptions() { return new TAppearanceOptions; }

    // The property is called Editor2, while MigrateVer33Editor reads the version 3.3 values from a
    // key called Editor at the same level, so old and new values do not share a key.
    TEditorProperties* GetEditor2() const { return FEditor2; }
    TBaseEnvironment* GetEnvironment() const { return FEnvironment; }
    TAppearanceOptions* GetAppearance() const { return FAppearance; }
    TExternalTools* GetExtTools() const { return FExtTools; }
    TPluginTools* GetPluginTools() const { return FPluginTools; }
    TBaseSQLFormatterOptions* GetFormatter() const { return FFormatter; }
    TGlobalShortcuts* GetGlobalShortCuts() const { return FGlobalShortCuts; }
    void SetEditor2(TEditorProperties* value) { AssignInto(FEditor2, value); }
    // Takes the localization group along, because TBaseEnvironment::Assign adds it.
    void SetEnvironment(TBaseEnvironment* value) { AssignInto(FEnvironment, value); }
    void SetAppearance(TAppearanceOptions* value) { AssignInto(FAppearance, value); }
    void SetExtTools(TExternalTools* value) { AssignInto(FExtTools, value); }
    void SetPluginTools(TPluginTools* value) { AssignInto(FPluginTools, value); }
    void SetFormatter(TBaseSQLFormatterOptions* value) { AssignInto(FFormatter, value); }
    void SetGlobalShortCuts(TGlobalShortcuts* value) { AssignInto(FGlobalShortCuts, value); }

private:
    // The quick-code callback installed in Create holds this same pointer, so the editor must
    // remain the object made there. SetEditor2 keeps to that by copying into it.
    TEditorProperties* FEditor2 = nullptr;
    TBaseEnvironment* FEnvironment = nullptr;
    TAppearanceOptions* FAppearance = nullptr;
    TExternalTools* FExtTools = nullptr;
    TPluginTools* FPluginTools = nullptr;
    TBaseSQLFormatterOptions* FFormatter = nullptr;
    TGlobalShortcuts* FGlobalShortCuts = nullptr;
};

// Rebuilds the quick-code attributes: one per editable kind of the server
// kind, then SQL keywords (200) and SQL functions (202), each with the look of
// the default highlighting attribute.
void FillQuickCodeAttributes(TEditorProperties* editor, TEditorQuickCode* quickCode);
// Gives an attribute (all when nullptr) the look of the default highlighting attribute.
void ResetQuickCodeAttribute(TEditorProperties* editor, TEditorQuickCode* quickCode,
                             TEditorColorAttribute* attribute);

// The root of every user preference.
class TBaseAppSettings : public TRegStoringPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TBasePreferences* Preferences READ GetPreferences WRITE SetPreferences)
    Q_PROPERTY(harlock::TKeyTemplates* KeyTemplates READ GetKeyTemplates WRITE SetKeyTemplates)
    Q_PROPERTY(bool ShowTipsOnStartup MEMBER ShowTipsOnStartup)
    Q_PROPERTY(int LastTip MEMBER LastTip)
    Q_PROPERTY(bool LangSelected MEMBER LangSelected)
    Q_PROPERTY(bool Ver3BeenRun MEMBER Ver3BeenRun)
    Q_PROPERTY(QByteArray Version MEMBER Version)
    Q_PROPERTY(int LastMonitor MEMBER LastMonitor)
    Q_PROPERTY(QByteArray MetaDir MEMBER MetaDir)
    Q_PROPERTY(QByteArray ExportDir MEMBER ExportDir)
    Q_PROPERTY(QByteArray ScriptDir MEMBER ScriptDir)
    Q_PROPERTY(QByteArray ImportDir MEMBER ImportDir)
    Q_PROPERTY(QByteArray HTMLDir MEMBER HTMLDir)
    Q_PROPERTY(QByteArray BackupDir MEMBER BackupDir)
    Q_PROPERTY(harlock::TBaseTemplates* ObjTemplates READ GetObjTemplates WRITE SetObjTemplates)
    Q_PROPERTY(QByteArray ReportDir MEMBER ReportDir)
    Q_PROPERTY(int ReportDababaseCounter MEMBER ReportDababaseCounter)
    Q_PROPERTY(int ReportQueryCounter MEMBER ReportQueryCounter)
public:
    // Fills ProgramFileVersion and leaves the group pointers null. The groups have to wait for
    // Create because the factories are virtual, and a call from this constructor would not reach
    // the overrides of a derived class.
    explicit TBaseAppSettings(QObject* parent = nullptr);
    ~TBaseAppSettings() override;
    // Creates the groups through the class operations and sets the defaults;
    // called once, right after construction.
    virtual void Create();
    void Assign(TPersistent* source) override;
    // Returns the result of the base-class read alone; the steps after it run whatever that result
    // is. They may change values once more, so what the caller sees can differ from what the store
    // held.
    bool Load() override;
    // Changes the object as well as the store: Version may be raised to that of the program, and
    // the appearance group gets its built-in schemes added after the write.
    bool Save() override;
    // Empties the key templates and does not fill them; their defaults come by way of
    // ResetKeyTemplates when Load finds a first run. FirstRun is set to true here and holds until
    // Load has looked at the store.
    virtual void SetDefaults();
    // A product with its own settings starts here: the object returned decides, through its own
    // factories, which types stand below it, since MakeGroup calls its Create.
    virtual TBasePreferences* CreatePreferences() { return new TBasePreferences; }
    virtual TBaseTemplates* CreateTemplates() { return new TBaseTemplates; }
    // The string-read handler of loading: key template values lose their
    // "<~XX~>" escapes.
    void ReadStringHook(QObject* instance, const QByteArray& name, QByteArray& value);
    // Empties the key templates; when they live below this object's key, the
    // default templates are written there for the next read.
    void ResetKeyTemplates();

    TBasePreferences* GetPreferences() const { return FPreferences; }
    void SetPreferences(TBasePreferences* value) { AssignInto(FPreferences, value); }
    TKeyTemplates* GetKeyTemplates() const { return FKeyTemplates; }
    void SetKeyTemplates(TKeyTemplates* value);
    TBaseTemplates* GetObjTemplates() const { return FObjTemplates; }
    void SetObjTemplates(TBaseTemplates* value) { AssignInto(FObjTemplates, value); }

    // Shortcuts into the tree. The getters above give a null pointer before Create, but these
    // follow the pointers without a test and need Create to have run.
    TBaseConfirmations* GetConfirmations() const;
    TAppFonts* GetFonts() const;
    TBaseGridOptions* GetGrid() const;
    TBaseEnvPreferences* GetEnvPreferences() const;
    TBaseWindows* GetWindows() const;
    TAppearanceOptions* GetAppearance() const;
    TEditorProperties* GetEditor() const;
    TExternalTools* GetExtTools() const;
    TBaseToolOptions* GetTools() const;
    TBaseDBExplorerOptions* GetDBExplorer() const;
    TAppLocalization* GetLocalization() const;
    TBaseInfoDirect* GetInfoDirect() const;
    TBaseQueryBuilderOptions* GetQueryBuilder() const;
    TBaseVDDOptions* GetVDD() const;
    TBaseDataExportOptions* GetDataExport() const;
    TBaseReportOptions* GetReports() const;
    TBaseSQLFormatterOptions* GetFormatter() const;
    // The name templates are returned by value, so changing the result does not alter the stored
    // template.
    QByteArray GetFieldNameTemplate() const;
    QByteArray GetIndexNameTemplate() const;
    QByteArray GetTableNameTemplate() const;
    QByteArray GetReportNameTemplate() const;
    QByteArray GetFavoriteNameTemplate() const;

    // Display names of the 24 highlighting attributes and of the quick-code attributes.
    static void LocalizeEditorColorNames(TEditorColors* colors);
    // Works on this object's own quick-code list and finds the entries by Tag, while the static
    // method above is given its colours and goes by index.
    void LocalizeQuickCodeNames();

    bool ShowTipsOnStartup = true;
    int32_t LastTip = 0;
    bool LangSelected = false;
    bool Ver3BeenRun = false;
    // The version that last stamped these settings. Save sets it when it is empty or lower than
    // that of the program and leaves a higher one alone.
    QByteArray Version;
    int32_t LastMonitor = -1;
    // Empty means that no folder has been chosen yet; SetDefaults clears the folder members and
    // does not put in a path.
    QByteArray MetaDir;
    QByteArray ExportDir;
    QByteArray ScriptDir;
    QByteArray ImportDir;
    QByteArray HTMLDir;
    QByteArray BackupDir;
    QByteArray ReportDir;
    int32_t ReportDababaseCounter = 0;
    int32_t ReportQueryCounter = 0;
    // True when the product branch was missing at the last load.
    bool FirstRun = true;
    // The "FileVersion" of the program that saves.
    QString ProgramFileVersion;

protected:
    // The one-time carry-over of the version-3.3 editor keys.
    void MigrateVer33Editor();
    // Stores of builds that saved the transaction question off by default ask again, once.
    void ResetOldTransactConfirm();
    // Called at the end of Save. It does nothing if the tools key cannot be opened or the marker
    // is there already.
    void MarkTransactConfirmReset();

private:
    // The root's own parts, created together in Create, which tests FPreferences to see whether it
    // has run.
    TBasePreferences* FPreferences = nullptr;
    TKeyTemplates* FKeyTemplates = nullptr;
    TBaseTemplates* FObjTemplates = nullptr;
    // Holds the handler found in OnLoadString while Load is reading; Load puts that handler back
    // after the read and empties this member.
    TStorageStringEvent FPreviousReadHook;
};

} // namespace harlock
