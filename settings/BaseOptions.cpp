/*
 * Builds the tree of application settings, fills it with defaults, copies it between objects and
 * moves it to and from the registry store. Creation starts at the root and runs down through
 * MakeGroup to the environment and the tool options. Load notes whether the product branch exists,
 * reads the properties through the base class with a string hook in place, and then runs the steps
 * that depend on the values just read: merging quick-code attributes, carrying over version 3.3
 * editor keys and resetting an old transaction default. Save stamps the version, writes, and marks
 * the store as already handled by that reset.
 */
#include "settings/BaseOptions.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/VersionInfo.h"
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/PropStorage.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "settings/SettingsRoutines.h"
#include "settings/Ver33Settings.h"

#include <algorithm>

namespace harlock {

// The attributes are value members that also become QObject children of this object. Qt allows
// this because members are destroyed before the QObject base, and each one leaves its parent's
// child list as it goes, so the base does not delete it a second time.
TEditorColorsVer33::TEditorColorsVer33(QObject* parent) : TPersistent(parent)
{
    for (TEditorColorAttributeVer33* attr :
         {&DefaultAttri, &CommentAttri, &IdentifierAttri, &KeyAttri, &LinkAttri, &NumberAttri,
          &StringAttri, &SymbolAttri, &WrongAttri, &SelectedAttri, &FunctionAttri,
          &DataTypeAttri, &VariableAttri, &ExceptionAttri})
        attr->setParent(this);
}

// ---------------------------------------------------------------------------
// Tool options

QList<TSettingsGroup*> TBaseToolOptions::SubGroups() const
{
    // The entries are null until Create has run, so a caller has to test them, as SetDefaults
    // does. A group added to the class must be listed here too, or SetDefaults will pass over it.
    return {FDBExplorer, FTableEditor, FSQLEditor, FSQLScript, FSQLMonitor, FDiffFrame,
            FDataExport, FQueryBuilder, FVDD, FReports, FProject};
}

void TBaseToolOptions::Create()
{
    // FDBExplorer is the first group made and marks that creation is done. Without this test a
    // second call would replace the pointers to all eleven groups and leave the old objects behind
    // as children.
    if (FDBExplorer)
        return;
    FDBExplorer = MakeGroup(this, CreateDBExplorerOptions());
    FReports = MakeGroup(this, CreateReportOptions());
    FDataExport = MakeGroup(this, CreateDataExportOptions());
    FQueryBuilder = MakeGroup(this, CreateQueryBuilderOptions());
    FVDD = MakeGroup(this, CreateVDDOptions());
    FSQLEditor = MakeGroup(this, CreateSQLEditorOptions());
    FSQLScript = MakeGroup(this, CreateSQLScriptOptions());
    FTableEditor = MakeGroup(this, CreateTableEditorOptions());
    FSQLMonitor = MakeGroup(this, CreateSQLMonitorOptions());
    FDiffFrame = MakeGroup(this, CreateDiffFrameOptions());
    FProject = MakeGroup(this, CreateProjectOptions());
}

// Touches just the six dependency tree options, so it can be called alone without disturbing the
// other tool options or the sub-groups. ShowDepsFromOtherDB is not among them; SetDefaults sets it
// itself.
void TBaseToolOptions::ResetDependencyDefaults()
{
    ExpandDepends = true;
    ShowEmptyDependencyCategories = false;
    ShowSubObjectsInDepTree = true;
    DepTreeRootInView = true;
    DepTreeViewStyle = dtBoth;
    HistItemNumInDepTree = 20;
}

void TBaseToolOptions::SetDefaults()
{
    ActiveDatabaseFromDBExplorer = false;
    SelectObjectViewStyle = false;
    ShowConnectedDBs = false;
    AllowParams = true;
    WordWrapDesc = false;
    // An open transaction is asked about unless the user turned the question off.
    DisableTransactConfirm = false;
    // Commit together with DisableTransactConfirm set to true is the pair that
    // ResetOldTransactConfirm looks for. With the flag false, as here, that method leaves the
    // options alone.
    TransactDefaultAction = tcCommit;
    ShowDepsFromOtherDB = false;
    DBAliasInCaptionWhenMDI = false;
    ResetDependencyDefaults();
    for (TSettingsGroup* group : SubGroups())
        if (group)
            group->SetDefaults();
    ParamSign = QLatin1Char(':');
}

void TBaseToolOptions::Assign(TPersistent* source)
{
    // ParamSign is a plain member without a Q_PROPERTY, so it is copied by hand. For a null source
    // or one of another class qobject_cast gives null; the copy is then skipped and the base class
    // still gets the source.
    if (auto* other = qobject_cast<TBaseToolOptions*>(source))
        ParamSign = other->ParamSign;
    TOptionsGroup::Assign(source);
}

// ---------------------------------------------------------------------------
// Environment

void TBaseEnvironment::Create()
{
    // Same guard as in TBaseToolOptions::Create, on the first group made here. Making the tool
    // group below also runs its Create, so one call builds both levels.
    if (FPreferences)
        return;
    FPreferences = MakeGroup(this, CreateEnvPreferences());
    FConfirmations = MakeGroup(this, CreateConfirmations());
    FWindows = MakeGroup(this, new TBaseWindows);
    FTools = MakeGroup(this, CreateToolOptions());
    FFonts = MakeGroup(this, new TAppFonts);
    FGrid = MakeGroup(this, CreateGridOptions());
    FInfoDirect = MakeGroup(this, new TBaseInfoDirect);
    FDataView = MakeGroup(this, CreateDataViewOptions());
    FPrintPreview = MakeGroup(this, new TBasePrintPreview);
    FLocalization = MakeGroup(this, new TAppLocalization);
}

void TBaseEnvironment::SetDefaults()
{
    for (TSettingsGroup* group : std::initializer_list<TSettingsGroup*>{
             FPreferences, FConfirmations, FWindows, FTools, FFonts, FGrid, FInfoDirect,
             FDataView, FPrintPreview, FLocalization})
        if (group)
            group->SetDefaults();
    // Comes after the loop to have the last word on the directory, whatever the group's own
    // SetDefaults put there. Languages is appended without a separator, so the folder string has
    // to end with one.
    if (FLocalization)
        FLocalization->SetDefaultDir((GetProductDataFolder() + QStringLiteral("Languages")).toUtf8());
}

void TBaseEnvironment::Assign(TPersistent* source)
{
    // The localization group has a getter and a setter but no Q_PROPERTY, so it is copied by hand
    // like ParamSign above.
    if (auto* other = qobject_cast<TBaseEnvironment*>(source))
        AssignInto(FLocalization, other->FLocalization);
    TOptionsGroup::Assign(source);
}

// ---------------------------------------------------------------------------
// Preferences

void FillQuickCodeAttributes(TEditorProperties* editor, TEditorQuickCode* quickCode)
{
    if (!quickCode)
        return;
    TEditorColorCollection& list = quickCode->AttrCollection;
    list.BeginUpdate();
    list.Clear();
    // The first highlighting attribute is the pattern for the new ones. It belongs to the editor's
    // colours and not to the list just cleared, so the pointer stays valid during the rebuild.
    // Without an editor or colours it is null, and the new attributes keep the look they are
    // created with.
    TEditorColorAttribute* look =
        editor && editor->Colors.Attributes.Count() > 0 ? editor->Colors.Attri(0) : nullptr;
    const IServerKind* kind = GetServerKind();
    QList<int32_t> kinds;
    // Without a server kind the list of kinds stays empty, so the loop below does not run and the
    // null pointer is not used; the result is then just the two SQL entries.
    if (kind) {
        // A QSet has no fixed iteration order, so the kinds are sorted to keep the attribute order
        // stable. A set of 7, 2 and 5, for example, yields attributes tagged 2, 5, 7, 200 and 202.
        const QSet<int32_t> set = kind->GetEditableKinds(1);
        kinds = QList<int32_t>(set.begin(), set.end());
        std::sort(kinds.begin(), kinds.end());
    }
    auto add = [&](int32_t tag, const QString& name) {
        TEditorColorAttribute* attr = list.Add();
        // The look is copied first; tag and name follow, so whatever Assign brings over for those
        // two is replaced.
        if (look)
            attr->Assign(look);
        attr->Tag = tag;
        attr->SetDisplayName(name.toUtf8());
    };
    for (const int32_t k : kinds)
        add(k, kind->GetKindPluralCaption(k));
    // LocalizeQuickCodeNames recognises these two entries by the tags 200 and 202 and takes any
    // other tag for an object kind, so the numbers must stay the same in both places.
    add(200, LocalizeMessage(QStringLiteral("sSQLKeyWords"), QStringLiteral("SQL keywords")));
    add(202, LocalizeMessage(QStringLiteral("sSQLFunctions"), QStringLiteral("SQL functions")));
    list.EndUpdate();
}

void ResetQuickCodeAttribute(TEditorProperties* editor, TEditorQuickCode* quickCode,
                             TEditorColorAttribute* attribute)
{
    if (!editor || !quickCode || editor->Colors.Attributes.Count() == 0)
        return;
    const TEditorColorAttribute* look = editor->Colors.Attri(0);
    // Copies the look field by field instead of calling Assign, so that the attribute keeps its
    // Tag and display name.
    auto reset = [&](TEditorColorAttribute* attr) {
        attr->BgColor = look->BgColor;
        attr->Font.Assign(const_cast<TFont*>(&look->Font));
        attr->FormatType = look->FormatType;
        attr->Hidden = look->Hidden;
        attr->ReadOnly = look->ReadOnly;
        attr->ChangeCase = look->ChangeCase;
        attr->FormatFlags = look->FormatFlags;
    };
    // When one attribute is given, it alone is reset; whether it belongs to the quick-code list is
    // not checked.
    if (attribute) {
        reset(attribute);
        return;
    }
    for (int32_t i = 0; i < quickCode->AttrCollection.Count(); ++i)
        reset(quickCode->AttrCollection.GetItem(i));
}

void TBasePreferences::Create()
{
    if (FEditor2)
        return;
    FEditor2 = MakeGroup(this, new TEditorProperties);
    TEditorProperties* editor = FEditor2;
    if (const IServerKind* kind = GetServerKind()) {
        editor->Colors.ServerType = TServerType(kind->GetServerVersionKind(nullptr));
        editor->Colors.SQLDialect = kind->GetSQLDialect(nullptr);
    }
    // Installed before the root's Create calls SetDefaults, so that the first reset can already
    // build the attributes. The lambda holds a bare pointer to the editor; since the lambda is
    // stored in the editor's own QuickCode member, the pointer lasts as long as the callback.
    editor->QuickCode.OnSetDefaults = [editor](TEditorQuickCode* sender) {
        FillQuickCodeAttributes(editor, sender);
    };
    FEnvironment = MakeGroup(this, CreateEnvironment());
    FAppearance = MakeGroup(this, CreateAppearanceOptions());
    FExtTools = MakeGroup(this, new TExternalTools);
    FPluginTools = MakeGroup(this, new TPluginTools);
    FFormatter = MakeGroup(this, new TBaseSQLFormatterOptions);
    FGlobalShortCuts = MakeGroup(this, CreateGlobalShortcuts());
}

void TBasePreferences::SetDefaults()
{
    for (TSettingsGroup* group : std::initializer_list<TSettingsGroup*>{
             FEditor2, FEnvironment, FAppearance, FExtTools, FPluginTools, FFormatter,
             FGlobalShortCuts})
        if (group)
            group->SetDefaults();
}

void TBasePreferences::Assign(TPersistent* source) { TOptionsGroup::Assign(source); }

// ---------------------------------------------------------------------------
// Application settings

TBaseAppSettings::TBaseAppSettings(QObject* parent)
    : TRegStoringPersistent(parent), ProgramFileVersion(GetAppFileVersion())
{
}

TBaseAppSettings::~TBaseAppSettings() = default;

void TBaseAppSettings::Create()
{
    if (FPreferences)
        return;
    FPreferences = MakeGroup(this, CreatePreferences());
    FKeyTemplates = new TKeyTemplates(this);
    FObjTemplates = MakeGroup(this, CreateTemplates());
    // Runs after all three parts exist, because SetDefaults skips a part that is still null.
    SetDefaults();
}

// Copies the templates one by one into the owned list, and the caller keeps its object. Null is
// ignored, and so is the list itself: without that test Clear would empty the very list about to
// be read.
void TBaseAppSettings::SetKeyTemplates(TKeyTemplates* value)
{
    if (FKeyTemplates && value && value != FKeyTemplates) {
        FKeyTemplates->Clear();
        for (int32_t i = 0; i < value->Count(); ++i)
            FKeyTemplates->Add()->Assign(value->GetItem(i));
        FKeyTemplates->TemplateCase = value->TemplateCase;
    }
}

void TBaseAppSettings::SetDefaults()
{
    if (FPreferences)
        FPreferences->SetDefaults();
    if (FObjTemplates)
        FObjTemplates->SetDefaults();
    if (FKeyTemplates) {
        FKeyTemplates->Clear();
        FKeyTemplates->TemplateCase = 0;
    }
    ShowTipsOnStartup = true;
    LastTip = 0;
    LangSelected = false;
    Ver3BeenRun = false;
    Version.clear();
    LastMonitor = -1;
    MetaDir.clear();
    ExportDir.clear();
    ScriptDir.clear();
    ImportDir.clear();
    HTMLDir.clear();
    BackupDir.clear();
    ReportDir.clear();
    ReportDababaseCounter = 0;
    ReportQueryCounter = 0;
    FirstRun = true;
}

void TBaseAppSettings::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TBaseAppSettings*>(source);
    if (!other) {
        TRegStoringPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    // The parts that hold objects are copied here, which is why the loop below skips properties of
    // class kind.
    AssignInto(FPreferences, other->FPreferences);
    SetKeyTemplates(other->FKeyTemplates);
    AssignInto(FObjTemplates, other->FObjTemplates);
    for (const TPropInfo& info : GetPropList(this)) {
        if (info.Kind == TPropKind::pkClass || !info.HasWriter())
            continue;
        // The index is looked up in the source's own meta-object, since the two objects may be of
        // different derived classes that number their properties differently. A property the
        // source lacks gives -1 and keeps its value here.
        const int index = other->metaObject()->indexOfProperty(info.Name.constData());
        if (index >= 0)
            info.Property.write(this, other->metaObject()->property(index).read(other));
    }
    // FirstRun is no property, so the loop has not copied it. ProgramFileVersion is none either,
    // and this object keeps its own.
    FirstRun = other->FirstRun;
}

void TBaseAppSettings::ResetKeyTemplates()
{
    FKeyTemplates->Clear();
    FKeyTemplates->TemplateCase = 0;
    // The defaults are installed into the store and read back with the
    // other properties, so that their escapes are decoded like stored ones.
    if (TKeyTemplates::RegistryKey().startsWith(GetRegistryKey(), Qt::CaseInsensitive)) {
        // Reached when the templates' key begins with this object's key in any letter case: a key
        // Root\KeyTemplates qualifies for Root, Other\KeyTemplates does not. Stored templates are
        // removed before the defaults are written, so the two do not mix.
        FKeyTemplates->RemoveStored();
        FKeyTemplates->InstallDefaults();
    }
}

void TBaseAppSettings::ReadStringHook(QObject* instance, const QByteArray& name, QByteArray& value)
{
    // The handler found at the start of Load goes first, so macros are replaced in the value it
    // leaves behind.
    if (FPreviousReadHook)
        FPreviousReadHook(instance, name, value);
    if (qobject_cast<TKeyTemplate*>(instance) && name == "Value")
        value = ReplaceTextMacros(value);
}

bool TBaseAppSettings::Load()
{
    TAppearanceOptions* appearance = GetAppearance();
    appearance->Schemes.Clear();
    {
        // The braces end the life of this registry object before later steps open the store again.
        // If the storage names no file, RegistryFileName() supplies it.
        TRegistry reg(Storage().RegistryFile.isEmpty() ? RegistryFileName()
                                                       : Storage().RegistryFile);
        // Must be tested before ResetKeyTemplates, which can write below this key and so bring the
        // branch into being.
        FirstRun = !reg.KeyExists(GetRegistryKey());
    }
    if (FirstRun) {
        // The key templates first: the auto-correction defaults are installed
        // only below an existing branch.
        ResetKeyTemplates();
        GetEditor()->AutoCorrection.SetDefaults();
    }
    // The current handler is kept so that ReadStringHook can call it and so that it can be put
    // back after the read. The new one captures this object and is meant for this read alone.
    FPreviousReadHook = OnLoadString();
    OnLoadString() = [this](QObject* instance, const QByteArray& name, QByteArray& value) {
        ReadStringHook(instance, name, value);
    };
    // A copy of the attributes as they were before the read changes the list. MergeMissing gets it
    // afterwards, so that an attribute the store does not know yet can be put back.
    TEditorColorCollection quickCode;
    quickCode.Assign(&GetEditor()->QuickCode.AttrCollection);

    const bool result = TRegStoringPersistent::Load();

    GetEditor()->QuickCode.AttrCollection.MergeMissing(&quickCode);
    if (TBaseDataExportOptions* exportOptions = GetDataExport())
        exportOptions->ClearOldDefaultFormats();
    OnLoadString() = FPreviousReadHook;
    FPreviousReadHook = nullptr;
    GetGrid()->FillEmptyFormatLists();
    appearance->AfterLoad();
    // This step and the next test values that the read has just put into the objects, Ver4BeenRun
    // and the transaction options, so they have to follow it.
    MigrateVer33Editor();
    ResetOldTransactConfirm();
    return result;
}

bool TBaseAppSettings::Save()
{
    TAppearanceOptions* appearance = GetAppearance();
    appearance->BeforeSave();
    // The stamp can rise but not fall. With program version 2.0, an empty Version or 1.9 becomes
    // 2.0, while 2.1 stays as it is.
    if (Version.isEmpty() ||
        VersionStringToNumber(QString::fromUtf8(Version)) < VersionStringToNumber(ProgramFileVersion))
        Version = ProgramFileVersion.toUtf8();
    const bool result = TRegStoringPersistent::Save();
    appearance->AddBuiltInSchemes();
    // Comes after the write because the marker goes below the tools key, which may not exist
    // before the settings have been saved for the first time.
    MarkTransactConfirmReset();
    return result;
}

namespace {
// Below the product branch: where the tool options live and the value that tells that
// their transaction question was reset (or never had the old default).
const QString kToolsKey = QStringLiteral("\\Preferences\\Environment\\Tools");
// Not a property of TBaseToolOptions, so the two methods below read and write it directly through
// TRegistry.
const QString kTransactConfirmMarker = QStringLiteral("TransactConfirmReset");
} // namespace

void TBaseAppSettings::ResetOldTransactConfirm()
{
    // Earlier builds saved "don't ask" as their default, so every close committed without
    // a question. A store without the marker holding exactly what that default wrote
    // asks again; a user who turns the question off afterwards keeps that.
    if (FirstRun)
        return;
    TRegistry reg(Storage().RegistryFile.isEmpty() ? RegistryFileName() : Storage().RegistryFile);
    // Without a tools key there is nothing stored to correct, and a marker shows that this store
    // has been through the check before.
    if (!reg.OpenKey(GetRegistryKey() + kToolsKey, false) || reg.ValueExists(kTransactConfirmMarker))
        return;
    TBaseToolOptions* tools = GetTools();
    // All three must hold: the question is off, the action is commit, and the store itself holds
    // the text True. With rollback as the action the options stay as they are, yet the marker is
    // still written, so the check is not repeated.
    if (tools->DisableTransactConfirm && tools->TransactDefaultAction == TBaseToolOptions::tcCommit &&
        reg.ReadString(QStringLiteral("DisableTransactConfirm")) == "True") {
        tools->DisableTransactConfirm = false;
        // Changed in the store as well as in memory, because the marker written below stops the
        // next load from correcting it again if no save happens in between.
        reg.WriteString(QStringLiteral("DisableTransactConfirm"), "False");
        qInfo("The transaction question is on again: the settings held the old default that committed "
              "open transactions without asking");
    }
    reg.WriteString(kTransactConfirmMarker, "1");
}

// Lets a store written by this program count as checked. When a user turns the question off and
// the next load finds True with commit, the marker keeps that choice from being taken for the old
// default.
void TBaseAppSettings::MarkTransactConfirmReset()
{
    TRegistry reg(Storage().RegistryFile.isEmpty() ? RegistryFileName() : Storage().RegistryFile);
    if (reg.OpenKey(GetRegistryKey() + kToolsKey, false) && !reg.ValueExists(kTransactConfirmMarker))
        reg.WriteString(kTransactConfirmMarker, "1");
}

void TBaseAppSettings::MigrateVer33Editor()
{
    TEditorProperties* editor = GetEditor();
    if (editor->Ver4BeenRun)
        return;
    const QString oldKey = GetRegistryKey() + QStringLiteral("\\Preferences\\Editor");
    {
        TRegistry reg(Storage().RegistryFile.isEmpty() ? RegistryFileName()
                                                       : Storage().RegistryFile);
        if (!reg.KeyExists(oldKey))
            return;
    }
    // Loads one old object from its own key: General, for example, comes from
    // Preferences\Editor\General below the product key.
    auto read = [&](QObject* object, const char* sub) {
        TRegistryStorage storage(object);
        storage.RegistryFile = Storage().RegistryFile;
        storage.RegistryKey = oldKey + QLatin1Char('\\') + QLatin1String(sub);
        // A part that fails to load must not stop the others, so a standard exception ends here
        // and the object goes on with the values it holds by then.
        try {
            storage.Load();
        } catch (const std::exception&) {
        }
    };

    TEditorGeneralVer33 general;
    read(&general, "General");
    TEditorGeneral& g = editor->General;
    using G33 = TEditorGeneralVer33;
    // A set flag changes the matching new option; a clear flag leaves the current setting
    // untouched.
    if (general.Options) {
        if (general.Options & G33::smeoAutoIndent)
            g.Options |= TEditorGeneral::soAutoIndentMode;
        // The sense is turned round: the old flag says insert, the new member says replace.
        if (general.Options & G33::smeoInsertMode)
            g.ReplaceMode = false;
        if (general.Options & G33::smeoFindTextAtCursor)
            g.AdditionalOptions |= TEditorGeneral::smeoFindTextAtCursor;
        if (general.Options & G33::smeoShowHyperlinks)
            g.AdditionalOptions |= TEditorGeneral::smeoShowHyperlinks;
        if (general.Options & G33::smeoShowLineNums)
            g.ShowLineNumbers = true;
    }
    if (general.AdditionalOptions) {
        if (general.AdditionalOptions & G33::smeoDragDropEditing)
            g.Options |= TEditorGeneral::soDragText;
        if (general.AdditionalOptions & G33::smeoGroupUndo)
            g.Options |= TEditorGeneral::soGroupUndo;
        if (general.AdditionalOptions & G33::smeoKeepCaretX)
            g.Options |= TEditorGeneral::soKeepCaretInText;
        // Also turned round: trimming means that trailing blanks are not kept. The enumerator is
        // wrapped in the flags type before ~, so the mask keeps every option but this one.
        if (general.AdditionalOptions & G33::smeoTrimTrailingSpaces)
            g.Options &= ~TEditorGeneral::TSyntaxMemoOptions(TEditorGeneral::soKeepTrailingBlanks);
    }
    // This value and the next two replace the current ones outright; what the old key does not set
    // arrives as the default of the Ver33 object. Tab stops change from a number to text, so 4
    // becomes "4".
    g.TabStops = QByteArray::number(general.TabStops);
    g.UndoLimit = general.UndoLimit;
    g.CommentIndex = general.CommentIndex;
    if (general.SmartTabs)
        g.TabMode = TEditorGeneral::tmSmartTab;

    // Unlike general, display starts from the current values, so whatever the old key does not set
    // comes back unchanged: a right margin of 80 stays 80 unless the old key holds another.
    TEditorDisplayVer33 display;
    display.VisibleGutter = editor->Display.VisibleGutter;
    display.VisibleRightMargin = editor->Display.VisibleRightMargin;
    display.RightMargin = editor->Display.RightMargin;
    display.GutterWidth = editor->Display.GutterWidth;
    display.EditorFont.Assign(&editor->Display.EditorFont);
    read(&display, "Display");
    editor->Display.VisibleGutter = display.VisibleGutter;
    editor->Display.VisibleRightMargin = display.VisibleRightMargin;
    editor->Display.RightMargin = display.RightMargin;
    editor->Display.GutterWidth = display.GutterWidth;
    editor->Display.EditorFont.Assign(&display.EditorFont);

    TEditorColorsVer33 colors;
    read(&colors, "Colors");
    // Pairs an old attribute with its index in the current colours. Twelve of the fourteen old
    // attributes are listed; IdentifierAttri and ExceptionAttri are not carried over.
    const std::pair<TEditorColorAttributeVer33*, int> map[] = {
        {&colors.StringAttri, 1},    {&colors.KeyAttri, 3},       {&colors.NumberAttri, 2},
        {&colors.SymbolAttri, 4},    {&colors.CommentAttri, 5},   {&colors.WrongAttri, 12},
        {&colors.LinkAttri, 6},      {&colors.SelectedAttri, 16}, {&colors.DefaultAttri, 0},
        {&colors.FunctionAttri, 11}, {&colors.DataTypeAttri, 9},  {&colors.VariableAttri, 10},
    };
    for (const auto& [old, index] : map) {
        // Allows for a shorter collection: with 12 attributes the indexes end at 11, and the
        // entries for 12 and 16 are skipped.
        if (index >= editor->Colors.Attributes.Count())
            continue;
        TEditorColorAttribute* attr = editor->Colors.Attri(index);
        attr->BgColor = old->Background;
        attr->Font.Color = old->Foreground;
        attr->Font.Style = old->Style;
        attr->UseDefForeground = old->UseDefForeground;
        attr->UseDefBackground = old->UseDefBackground;
    }

    TEditorQuickCodeVer33 quick;
    read(&quick, "QuickCode");
    TEditorQuickCode& q = editor->QuickCode;
    q.CodeParameters = quick.CodeParameters;
    q.CodeCompletion = quick.CodeCompletion;
    q.CodeComplSortFields = quick.CodeComplSortFields;
    q.CodeDelay = quick.CodeDelay;
    q.UseKeyboardTemplate = quick.UseKeyboardTemplate;
    q.ListSort = quick.ListSort == TEditorQuickCodeVer33::qsByScope ? TEditorQuickCode::qsByScope
                                                                     : TEditorQuickCode::qsByName;
    const TSyntaxFormat::TChangeCase change =
        quick.CodeCase == TEditorQuickCodeVer33::eccUpper   ? TSyntaxFormat::TChangeCase(1)
        : quick.CodeCase == TEditorQuickCodeVer33::eccLower ? TSyntaxFormat::TChangeCase(2)
                                                            : TSyntaxFormat::TChangeCase(4);
    // The old format had one letter case for the whole quick code, the new one has it per
    // attribute, so the value is spread over the list. Load has merged missing attributes by now,
    // so these get it too.
    for (int32_t i = 0; i < q.AttrCollection.Count(); ++i)
        q.AttrCollection.GetItem(i)->ChangeCase = change;
    // Set last, once the parts have been taken over. From then on the method returns at its first
    // test, and later edits are not overwritten by the old keys.
    editor->Ver4BeenRun = true;
}

// Accessors.
TBaseConfirmations* TBaseAppSettings::GetConfirmations() const
{
    return FPreferences->GetEnvironment()->GetConfirmations();
}
TAppFonts* TBaseAppSettings::GetFonts() const { return FPreferences->GetEnvironment()->GetFonts(); }
TBaseGridOptions* TBaseAppSettings::GetGrid() const
{
    return FPreferences->GetEnvironment()->GetGrid();
}
TBaseEnvPreferences* TBaseAppSettings::GetEnvPreferences() const
{
    return FPreferences->GetEnvironment()->GetPreferences();
}
TBaseWindows* TBaseAppSettings::GetWindows() const
{
    return FPreferences->GetEnvironment()->GetWindows();
}
TAppearanceOptions* TBaseAppSettings::GetAppearance() const { return FPreferences->GetAppearance(); }
TEditorProperties* TBaseAppSettings::GetEditor() const { return FPreferences->GetEditor2(); }
TExternalTools* TBaseAppSettings::GetExtTools() const { return FPreferences->GetExtTools(); }
TBaseToolOptions* TBaseAppSettings::GetTools() const
{
    return FPreferences->GetEnvironment()->GetTools();
}
TBaseDBExplorerOptions* TBaseAppSettings::GetDBExplorer() const { return GetTools()->GetDBExplorer(); }
TAppLocalization* TBaseAppSettings::GetLocalization() const
{
    return FPreferences->GetEnvironment()->GetLocalization();
}
TBaseInfoDirect* TBaseAppSettings::GetInfoDirect() const
{
    return FPreferences->GetEnvironment()->GetInfoDirect();
}
TBaseQueryBuilderOptions* TBaseAppSettings::GetQueryBuilder() const
{
    return GetTools()->GetQueryBuilder();
}
TBaseVDDOptions* TBaseAppSettings::GetVDD() const { return GetTools()->GetVDD(); }
TBaseDataExportOptions* TBaseAppSettings::GetDataExport() const { return GetTools()->GetDataExport(); }
TBaseReportOptions* TBaseAppSettings::GetReports() const { return GetTools()->GetReports(); }
TBaseSQLFormatterOptions* TBaseAppSettings::GetFormatter() const { return FPreferences->GetFormatter(); }

QByteArray TBaseAppSettings::GetFieldNameTemplate() const
{
    // Field and index templates sit one level deeper than the table template, among the sub-items
    // of the tables.
    return FObjTemplates->GetTables()->GetSubItems()->FieldName;
}
QByteArray TBaseAppSettings::GetIndexNameTemplate() const
{
    return FObjTemplates->GetTables()->GetSubItems()->IndexName;
}
QByteArray TBaseAppSettings::GetTableNameTemplate() const { return FObjTemplates->GetTables()->GetName(); }
QByteArray TBaseAppSettings::GetReportNameTemplate() const { return FObjTemplates->Reports.GetName(); }
QByteArray TBaseAppSettings::GetFavoriteNameTemplate() const
{
    return FObjTemplates->Favorites.GetName();
}

void TBaseAppSettings::LocalizeEditorColorNames(TEditorColors* colors)
{
    // The localized list of attribute names, comma-separated in index order;
    // without a translation the built-in names stay.
    if (!colors)
        return;
    const QString list = LocalizeMessage(QStringLiteral("sEditorColorNames"), QString());
    if (list.isEmpty())
        return;
    const QStringList names = list.split(QLatin1Char(','));
    // Stops at the shortest of the three lengths, so a translation with ten names renames
    // attributes 0 to 9 and leaves the rest. Empty parts are kept by split, so an empty entry does
    // not shift the names behind it.
    for (int32_t i = 0; i < TEditorColors::AttributeCount && i < colors->Attributes.Count() &&
                        i < names.size();
         ++i)
        colors->Attri(i)->SetDisplayName(names[i].trimmed().toUtf8());
}

// Renames the existing attributes in place, so their colours and fonts stay, whereas a rebuild by
// FillQuickCodeAttributes would reset them. Without a server kind, attributes other than the two
// SQL ones keep their names.
void TBaseAppSettings::LocalizeQuickCodeNames()
{
    const IServerKind* kind = GetServerKind();
    TEditorColorCollection& list = GetEditor()->QuickCode.AttrCollection;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TEditorColorAttribute* attr = list.GetItem(i);
        if (attr->Tag == 200)
            attr->SetDisplayName(
                LocalizeMessage(QStringLiteral("sSQLKeyWords"), QStringLiteral("SQL keywords")).toUtf8());
        else if (attr->Tag == 202)
            attr->SetDisplayName(
                LocalizeMessage(QStringLiteral("sSQLFunctions"), QStringLiteral("SQL functions")).toUtf8());
        else if (kind)
            attr->SetDisplayName(kind->GetKindPluralCaption(attr->Tag).toUtf8());
    }
}

} // namespace harlock
