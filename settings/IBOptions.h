/*
 * Declares the option groups that extend the base options tree, and the settings object at its
 * root. The tree is put together by virtual factories: TIBAppSettings supplies the preferences,
 * these the environment, and this the confirmations, tool and grid options; the tool options in
 * turn supply the explorer, editor, script, table editor and monitor groups. The typed getters of
 * TIBAppSettings depend on these factories, because they cast each group back to the class
 * declared here. Most groups add published properties to those of their base, and
 * CopyPublishedProperties works on such properties, so a field without one needs its own copying
 * code.
 */
#pragma once

#include "settings/BaseOptions.h"

#include <QSet>
#include <QStringList>

namespace harlock {

// Like the other groups here, it states its default twice: as the initial value of the field and
// in SetDefaults. The two must agree, or a new object would differ from a reset one.
class TIBGridOptions : public TBaseGridOptions {
    Q_OBJECT
    Q_PROPERTY(bool SortByPrimaryKey MEMBER SortByPrimaryKey)
public:
    using TBaseGridOptions::TBaseGridOptions;
    void SetDefaults() override
    {
        // The base options are reset first, so that values set afterwards have the last word.
        TBaseGridOptions::SetDefaults();
        SortByPrimaryKey = false;
    }
    bool SortByPrimaryKey = false;
};

class TIBConfirmations : public TBaseConfirmations {
    Q_OBJECT
    Q_PROPERTY(bool LibraryWarning MEMBER LibraryWarning)
    Q_PROPERTY(bool RefreshWarning MEMBER RefreshWarning)
    Q_PROPERTY(bool NONECharsetWarning MEMBER NONECharsetWarning)
public:
    using TBaseConfirmations::TBaseConfirmations;
    void SetDefaults() override
    {
        TBaseConfirmations::SetDefaults();
        // Resetting the confirmations turns all three warnings back on, including those the user
        // had silenced.
        LibraryWarning = RefreshWarning = NONECharsetWarning = true;
    }
    bool LibraryWarning = true;
    bool RefreshWarning = true;
    bool NONECharsetWarning = true;
};

class TIBSQLEditorOptions : public TBaseSQLEditorOptions {
    Q_OBJECT
    Q_PROPERTY(bool SubstConstraints MEMBER SubstConstraints)
    Q_PROPERTY(bool UseMacros MEMBER UseMacros)
    Q_PROPERTY(bool AutoDDLOff MEMBER AutoDDLOff)
public:
    using TBaseSQLEditorOptions::TBaseSQLEditorOptions;
    void SetDefaults() override
    {
        TBaseSQLEditorOptions::SetDefaults();
        SubstConstraints = true;
        UseMacros = true;
        AutoDDLOff = false;
        // This option is inherited, not declared here. It has to be set after the base reset,
        // which could otherwise replace the value.
        ShowStrPlan = true;
    }
    bool SubstConstraints = true;
    bool UseMacros = true;
    bool AutoDDLOff = false;
};

class TIBSQLScriptOptions : public TBaseSQLScriptOptions {
    Q_OBJECT
public:
    // Each option is one bit, so that they can be combined; a further option would need the value
    // 4.
    enum TIBScriptOption { ibsoAutoDDL = 1, ibsoAutoCommitOpened = 2 };
    Q_DECLARE_FLAGS(TIBScriptOptions, TIBScriptOption)
    Q_FLAG(TIBScriptOptions)

private:
    // The accessors are private because they serve the property system, which moc's generated code
    // inside the class can reach. Other code uses the public field directly.
    Q_PROPERTY(TIBScriptOptions AdvBatchOptions READ GetAdvBatchOptions WRITE SetAdvBatchOptions)
    TIBScriptOptions GetAdvBatchOptions() const { return AdvBatchOptions; }
    void SetAdvBatchOptions(TIBScriptOptions value) { AdvBatchOptions = value; }

public:
    using TBaseSQLScriptOptions::TBaseSQLScriptOptions;
    void SetDefaults() override
    {
        TBaseSQLScriptOptions::SetDefaults();
        // The flag operators are declared only at the end of this header, so the bar yields a
        // plain integer here, 1 | 2 = 3, and the explicit conversion is needed to turn it back
        // into flags.
        AdvBatchOptions = TIBScriptOptions(ibsoAutoDDL | ibsoAutoCommitOpened);
    }
    TIBScriptOptions AdvBatchOptions = TIBScriptOptions(ibsoAutoDDL | ibsoAutoCommitOpened);
};

// Differs from its base only in which operations are monitored by default.
class TIBSQLMonitorOptions : public TSQLMonitorOptions {
    Q_OBJECT
public:
    using TSQLMonitorOptions::TSQLMonitorOptions;
    TSQLMonitorOperations DefaultOperations() const override;
};

// One object of this class is reachable in two ways: as the table editor group of the tool options
// and, through a borrowed pointer, as a property of TIBObjEditorsOptions. A change made through
// one is seen through the other.
class TIBTableEditorOptions : public TBaseTableEditorOptions {
    Q_OBJECT
    Q_PROPERTY(bool FillNotNullColumns MEMBER FillNotNullColumns)
    Q_PROPERTY(bool ShowAutoincObjects MEMBER ShowAutoincObjects)
    Q_PROPERTY(bool SeparateTriggerEditor MEMBER SeparateTriggerEditor)
public:
    using TBaseTableEditorOptions::TBaseTableEditorOptions;
    void SetDefaults() override
    {
        TBaseTableEditorOptions::SetDefaults();
        FillNotNullColumns = true;
        ShowAutoincObjects = false;
        SeparateTriggerEditor = false;
    }
    bool FillNotNullColumns = true;
    bool ShowAutoincObjects = false;
    bool SeparateTriggerEditor = false;
};

// Mixes plain fields with three detail levels that are reached through accessors, since those are
// limited when read.
class TIBDBExplorerOptions : public TBaseDBExplorerOptions {
    Q_OBJECT
public:
    // These values start at 0 in the order written, so inserting one in the middle would shift the
    // numbers of those after it.
    enum TGeneratorDetails { gdValue, gdDDL };
    Q_ENUM(TGeneratorDetails)
    enum TExceptionDetails { edText, edDescription, edDDL };
    Q_ENUM(TExceptionDetails)
    enum TExpandBranch {
        // One bit for each branch, so that a set of branches fits in one value: tables and
        // procedures together are 0x1 | 0x4 = 0x5. A new branch must take an unused bit.
        ebTables = 0x1,
        ebViews = 0x2,
        ebProcedures = 0x4,
        ebTriggers = 0x8,
        ebUDFs = 0x10,
        ebRoles = 0x20,
        ebDomains = 0x40,
        ebGenerators = 0x80,
        ebExceptions = 0x100,
        ebDBTriggers = 0x200,
    };
    Q_DECLARE_FLAGS(TExpandBranches, TExpandBranch)
    Q_FLAG(TExpandBranches)

private:
    Q_PROPERTY(int SystemObjectsColor MEMBER SystemObjectsColor)
    Q_PROPERTY(TGeneratorDetails GeneratorDetails MEMBER GeneratorDetails)
    Q_PROPERTY(TExceptionDetails ExceptionDetails MEMBER ExceptionDetails)
    Q_PROPERTY(TExpandBranches ExpandBranches READ GetExpandBranches WRITE SetExpandBranches)
    TExpandBranches GetExpandBranches() const { return ExpandBranches; }
    // Replaces the whole set; branches missing from the value are no longer expanded.
    void SetExpandBranches(TExpandBranches value) { ExpandBranches = value; }
    // The enum belongs to the base class and is written with its full scope, because moc records
    // the type of a property as text.
    Q_PROPERTY(harlock::TBaseDBExplorerOptions::TTableDetails ProcedureDetails READ GetProcedureDetails WRITE SetProcedureDetails)
    Q_PROPERTY(harlock::TBaseDBExplorerOptions::TTableDetails UDFDetails READ GetUDFDetails WRITE SetUDFDetails)
    Q_PROPERTY(bool ShowViewSubobjs MEMBER ShowViewSubobjs)
    Q_PROPERTY(bool ShowProcedureSubobjs MEMBER ShowProcedureSubobjs)
    Q_PROPERTY(bool ShowUDFSubobjs MEMBER ShowUDFSubobjs)
    Q_PROPERTY(int ErroneousObjectsColor MEMBER ErroneousObjectsColor)
    Q_PROPERTY(bool DetectErroneousObjects MEMBER DetectErroneousObjects)
    Q_PROPERTY(bool ShowErrorsInAssistant MEMBER ShowErrorsInAssistant)
    Q_PROPERTY(harlock::TBaseDBExplorerOptions::TTableDetails ViewDetails READ GetViewDetails WRITE SetViewDetails)

public:
    using TBaseDBExplorerOptions::TBaseDBExplorerOptions;
    // Every option but GeneratorDetails and ExceptionDetails.
    void SetDefaults() override;

    // The limit is applied on reading, not on writing: the setters store the value unchanged, and
    // the three getters pass it through ClampDetails. Code inside the class should therefore use
    // the getters when it needs a valid level.
    TTableDetails GetProcedureDetails() const { return ClampDetails(FProcedureDetails); }
    TTableDetails GetUDFDetails() const { return ClampDetails(FUDFDetails); }
    TTableDetails GetViewDetails() const { return ClampDetails(FViewDetails); }
    void SetProcedureDetails(TTableDetails value) { FProcedureDetails = value; }
    void SetUDFDetails(TTableDetails value) { FUDFDetails = value; }
    void SetViewDetails(TTableDetails value) { FViewDetails = value; }

    TColor SystemObjectsColor = clWindowText;
    TGeneratorDetails GeneratorDetails = gdValue;
    TExceptionDetails ExceptionDetails = edText;
    // Starts as the empty set, which is also what SetDefaults restores.
    TExpandBranches ExpandBranches;
    bool ShowViewSubobjs = false;
    bool ShowProcedureSubobjs = false;
    bool ShowUDFSubobjs = false;
    TColor ErroneousObjectsColor = clWindow;
    bool DetectErroneousObjects = false;
    bool ShowErrorsInAssistant = false;

private:
    // Held as a plain integer, so that the field can carry a number that matches no level until
    // the getter limits it.
    int32_t FProcedureDetails = tdFields;
    int32_t FUDFDetails = tdDDL;
    int32_t FViewDetails = tdDDL;
};

class TIBStoredProcOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool Autogrants MEMBER Autogrants)
    Q_PROPERTY(bool Precompile MEMBER Precompile)
    Q_PROPERTY(bool ShowProcHeader MEMBER ShowProcHeader)
    Q_PROPERTY(bool RecompileDepends MEMBER RecompileDepends)
    Q_PROPERTY(bool TraceEmbeddedCalls MEMBER TraceEmbeddedCalls)
    Q_PROPERTY(bool ShowTriggerMessages MEMBER ShowTriggerMessages)
    Q_PROPERTY(bool QuoteLocalVariables MEMBER QuoteLocalVariables)
    Q_PROPERTY(bool VisualMode MEMBER VisualMode)
public:
    using TOptionsGroup::TOptionsGroup;
    // Copies the published properties of a newly built object into this one, so the initial values
    // below are the only place where these defaults are written. A field added without a
    // Q_PROPERTY would not be reset.
    void SetDefaults() override { ResetToInitialValues(this); }
    bool Autogrants = false;
    bool Precompile = true;
    bool ShowProcHeader = true;
    bool RecompileDepends = true;
    bool TraceEmbeddedCalls = false;
    bool ShowTriggerMessages = false;
    bool QuoteLocalVariables = false;
    bool VisualMode = true;
};

// Owns the stored procedure options as a member but only borrows the table editor options, which
// have to be bound from outside.
class TIBObjEditorsOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool KeepLayoutSeparately MEMBER KeepLayoutSeparately)
    Q_PROPERTY(bool ObjectListCaseSens MEMBER ObjectListCaseSens)
    Q_PROPERTY(bool RestoreChangesAfterLostConnect MEMBER RestoreChangesAfterLostConnect)
    Q_PROPERTY(bool ShowObjectPrivilegies MEMBER ShowObjectPrivilegies)
    Q_PROPERTY(bool ShowObjectDescriptions MEMBER ShowObjectDescriptions)
    Q_PROPERTY(bool ShowCommentsInScript MEMBER ShowCommentsInScript)
    Q_PROPERTY(bool OpenEditTab MEMBER OpenEditTab)
    Q_PROPERTY(harlock::TIBStoredProcOptions* StoredProc READ GetStoredProc WRITE SetStoredProc)
    Q_PROPERTY(bool TabByExplorer MEMBER TabByExplorer)
    Q_PROPERTY(harlock::TIBTableEditorOptions* TableEditor READ GetTableEditor WRITE SetTableEditor)
public:
    explicit TIBObjEditorsOptions(QObject* parent = nullptr);
    void SetDefaults() override;

    // Returns the address of the member, so the caller must not delete it.
    TIBStoredProcOptions* GetStoredProc() { return &StoredProc; }
    // The group itself cannot be exchanged, as it is a member; AssignInto is given its address and
    // the new value.
    void SetStoredProc(TIBStoredProcOptions* value) { AssignInto(&StoredProc, value); }
    // The tool options' own table editor group (not owned here).
    TIBTableEditorOptions* GetTableEditor() const { return FTableEditor; }
    // Writing the property does not rebind anything by itself; BindTableEditor is the call that
    // sets the pointer. Before binding, the target passed here is null.
    void SetTableEditor(TIBTableEditorOptions* value) { AssignInto(FTableEditor, value); }
    // Takes no ownership. The group has to outlive its use here or be replaced by another call;
    // TIBToolOptions::Create binds the table editor of the same tool options.
    void BindTableEditor(TIBTableEditorOptions* group) { FTableEditor = group; }

    bool KeepLayoutSeparately = true;
    bool ObjectListCaseSens = false;
    bool RestoreChangesAfterLostConnect = true;
    bool ShowObjectPrivilegies = false;
    bool ShowObjectDescriptions = false;
    bool ShowCommentsInScript = false;
    bool OpenEditTab = true;
    TIBStoredProcOptions StoredProc;
    bool TabByExplorer = true;

private:
    // May be null, so code in this class has to check it before following it, as SetDefaults does.
    TIBTableEditorOptions* FTableEditor = nullptr;
};

class TIBExtractMetadataOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool UseAutoTemplate MEMBER UseAutoTemplate)
    Q_PROPERTY(QByteArray AutoTemplateName MEMBER AutoTemplateName)
public:
    using TOptionsGroup::TOptionsGroup;
    // Leaves AutoTemplateName as it is.
    void SetDefaults() override { UseAutoTemplate = false; }
    bool UseAutoTemplate = false;
    // Empty in a new object; since a reset does not touch it, a name once entered remains until it
    // is overwritten.
    QByteArray AutoTemplateName;
};

// Holds two groups by value, Extract and ObjEditors, and overrides the factories for those that
// the base class keeps. The two kinds differ in lifetime: the members exist from construction, the
// others only once they have been created.
class TIBToolOptions : public TBaseToolOptions {
    Q_OBJECT
    Q_PROPERTY(harlock::TIBExtractMetadataOptions* Extract READ GetExtract WRITE SetExtract)
    Q_PROPERTY(int DBInfoRefreshInterval MEMBER DBInfoRefreshInterval)
    Q_PROPERTY(harlock::TIBObjEditorsOptions* ObjEditors READ GetObjEditors WRITE SetObjEditors)
    Q_PROPERTY(bool ShowConnectedSrvs MEMBER ShowConnectedSrvs)
    Q_PROPERTY(bool UseSimpleDependencies MEMBER UseSimpleDependencies)
    Q_PROPERTY(bool ShowDomainsInDepTree MEMBER ShowDomainsInDepTree)
public:
    explicit TIBToolOptions(QObject* parent = nullptr);
    // Has to run before the table editor can be reached through ObjEditors, and before the reset
    // that is meant to include it.
    void Create() override;
    void SetDefaults() override;
    void ResetDependencyDefaults() override;

    // This and the factories below return a new object without a parent, so the caller becomes
    // responsible for it. The class matters too: TIBAppSettings::GetDBExplorerOptions would return
    // nullptr if another one were made here.
    TBaseDBExplorerOptions* CreateDBExplorerOptions() override { return new TIBDBExplorerOptions; }
    TBaseSQLEditorOptions* CreateSQLEditorOptions() override { return new TIBSQLEditorOptions; }
    TBaseSQLScriptOptions* CreateSQLScriptOptions() override { return new TIBSQLScriptOptions; }
    // TIBToolOptions::Create casts the table editor group to this class before binding it.
    TBaseTableEditorOptions* CreateTableEditorOptions() override { return new TIBTableEditorOptions; }
    TSQLMonitorOptions* CreateSQLMonitorOptions() override { return new TIBSQLMonitorOptions; }

    TIBExtractMetadataOptions* GetExtract() { return &Extract; }
    // Copies into the existing member, so pointers handed out by GetExtract remain valid.
    void SetExtract(TIBExtractMetadataOptions* value) { AssignInto(&Extract, value); }
    TIBObjEditorsOptions* GetObjEditors() { return &ObjEditors; }
    void SetObjEditors(TIBObjEditorsOptions* value) { AssignInto(&ObjEditors, value); }

    TIBExtractMetadataOptions Extract;
    // The same 5 stands in SetDefaults and must be changed along with it.
    int32_t DBInfoRefreshInterval = 5;
    TIBObjEditorsOptions ObjEditors;
    bool ShowConnectedSrvs = false;
    bool UseSimpleDependencies = false;
    bool ShowDomainsInDepTree = true;
};

// Publishes the localization group under the name Localization4, although its accessors carry no
// number. The property name is what the property system sees, so it should not be tidied to match
// them.
class TIBEnvironment : public TBaseEnvironment {
    Q_OBJECT
    Q_PROPERTY(harlock::TAppLocalization* Localization4 READ GetLocalization WRITE SetLocalization)
public:
    using TBaseEnvironment::TBaseEnvironment;
    // The class made here decides whether TIBAppSettings::GetConfirmations finds its group or
    // returns nullptr; the same holds for the tool and grid options below.
    TBaseConfirmations* CreateConfirmations() override { return new TIBConfirmations; }
    TBaseToolOptions* CreateToolOptions() override { return new TIBToolOptions; }
    TBaseGridOptions* CreateGridOptions() override { return new TIBGridOptions; }
};

class TIBPreferences : public TBasePreferences {
    Q_OBJECT
public:
    using TBasePreferences::TBasePreferences;
    // The link between the settings object and the environment; without it the base class would
    // choose the environment and the groups below it.
    TBaseEnvironment* CreateEnvironment() override { return new TIBEnvironment; }
};

// The settings object the program creates.
class TIBAppSettings : public TBaseAppSettings {
    Q_OBJECT
    Q_PROPERTY(QStringList HostList READ GetHostList WRITE SetHostList)
public:
    explicit TIBAppSettings(QObject* parent = nullptr);
    // Clears the global slot when this is the program's own object, however it came to be deleted.
    ~TIBAppSettings() override;
    // Returns the result of the base load; the font adjustment that follows does not affect it.
    bool Load() override;
    // Takes over the source's found marks in addition to what the base class copies.
    void Assign(TPersistent* source) override;
    TBasePreferences* CreatePreferences() override { return new TIBPreferences; }
    // The template getters below work on this class, so a replacement would have to derive from
    // it.
    TBaseTemplates* CreateTemplates() override { return new TTemplates; }

    // The stored host names, sorted; the network neighbourhood is not searched
    // here, so the list holds what was stored and what callers add.
    QStringList GetHostList() const { return FHostList; }
    // Replaces the whole list. Found marks are kept, so a name may be marked without being in the
    // list any more.
    void SetHostList(const QStringList& list);
    // Adds a host name found during this run (marked found).
    void AddFoundHost(const QString& name);
    // Compares with case, and is false for a name that was merely stored and not reported through
    // AddFoundHost.
    bool IsHostFound(const QString& name) const { return FFoundHosts.contains(name); }

    // These getters return groups that belong to the settings tree. Callers must not delete them
    // or keep them beyond the life of this object.
    TIBConfirmations* GetConfirmations() const;
    TIBGridOptions* GetGridOptions() const;
    TIBDBExplorerOptions* GetDBExplorerOptions() const;
    TIBToolOptions* GetToolOptions() const;
    TIBSQLEditorOptions* GetSQLEditorOptions() const;
    TIBSQLScriptOptions* GetSQLScriptOptions() const;
    TIBExtractMetadataOptions* GetExtractOptions() const;
    TTemplates* GetObjTemplates() const;

    // Takes one of the og group codes; a group without a name template gives an empty result.
    QByteArray GetObjectNameTemplate(int32_t group) const;
    QString GetBodyTemplate(int32_t group) const;
    // Accepts 0 to 10, table triggers first and database triggers after them; other values give an
    // empty name.
    QByteArray GetTableSubItemName(int32_t type) const;
    QByteArray GetViewTriggerName(int32_t type) const;
    // Kinds run from 0 to 3: select, update, insert, delete. Anything else gives an empty value.
    QByteArray GetSUIDProcName(int32_t kind) const;
    QString GetSUIDProcBody(int32_t kind) const;
    // Kinds run from 1 to 3, with the same meaning as for the procedures.
    QByteArray GetUIDViewTriggerName(int32_t kind) const;
    QString GetUIDViewTriggerBody(int32_t kind) const;
    // This getter and the four after it read the same AutoInc templates, kept among the sub-items
    // of the table templates.
    QByteArray GetAutoIncGeneratorName() const;
    QByteArray GetAutoIncTriggerName() const;
    QString GetAutoIncTriggerBody() const;
    QByteArray GetAutoIncProcName() const;
    QString GetAutoIncProcBody() const;

private:
    // Both writers keep this list sorted without regard to case and free of exact duplicates; new
    // code that changes it has to do the same.
    QStringList FHostList;
    // Grows through AddFoundHost and is replaced as a whole by Assign. It is not published as a
    // property.
    QSet<QString> FFoundHosts;
};

// The one settings object of the program; nullptr before CreateAppSettings
// and after FreeAppSettings.
TIBAppSettings* GetAppSettings();
// The tool options of the program's settings and three of their groups; nullptr
// without settings.
TBaseToolOptions* AppToolOptions();
// Returns the base class; code that needs the options added here calls GetSQLEditorOptions on the
// settings object.
TBaseSQLEditorOptions* AppSQLEditorOptions();
TBaseSQLScriptOptions* AppSQLScriptOptions();
TBaseQueryBuilderOptions* AppQueryBuilderOptions();
// The confirmation switches of the program's settings; nullptr without settings.
TIBConfirmations* AppConfirmations();
// The program's settings' tool options as this flavour's class, its explorer options and its
// object templates; nullptr without settings.
TIBToolOptions* AppIBToolOptions();
// Also nullptr when the explorer group is of another class, so a null result does not prove that
// there are no settings.
TIBDBExplorerOptions* AppDBExplorerOptions();
TTemplates* AppObjectTemplates();
// The name templates of a table's keys, indices, columns and triggers in the program's
// settings; nullptr without settings.
TTableSubItemTemplates* AppTableSubItemTemplates();
// Creates the global object bound to the product's branch below
// HKEY_CURRENT_USER (the server kind's registry root when one is installed).
TIBAppSettings* CreateAppSettings();
// Pointers obtained earlier from the App functions are dangling after this call. It may be called
// without settings, and CreateAppSettings can build a new object afterwards.
void FreeAppSettings();
// A new settings object (a dialog's working copy), not bound to the global slot.
TIBAppSettings* NewAppSettings(QObject* parent = nullptr);

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TIBSQLScriptOptions::TIBScriptOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIBDBExplorerOptions::TExpandBranches)

} // namespace harlock
