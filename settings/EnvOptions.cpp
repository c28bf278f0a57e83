#include "settings/EnvOptions.h"

#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/ServerKind.h"

namespace harlock {

void TBaseEnvPreferences::SetDefaults()
{
    ShowSplash = true;
    SaveDesktop = true;
    NotRestoreDesktopIfNoRefresh = true;
    MultiInstances = true;
    ShowDesktopPanel = true;
}

void TBaseConfirmations::SetDefaults()
{
    SaveObject = ExitEditor = DropObject = AppExit = true;
    SuccessCompile = DeletingRecords = AddToDictionary = RemoveMisprint = true;
    TranConfirmations = TTranConfirmations(etcTranCommit | etcTranRollback);
    NotSaveQueries = true;
}

void TBaseWindows::SetDefaults()
{
    MDIStyle = true;
    NewMDIStyle = true;
    EditorsRestricted = false;
    EditorsCount = 10;
    ZoomOptions = zooMainInspector;
    BarType = dnbtBoth;
    FloatingBars = true;
    MDIChildState = wsMaximized;
}

void TBaseInfoDirect::SetDefaults()
{
    AutoPoll = true;
    PollInterval = 7;
    LastUpdate = 0;
}

bool TBaseInfoDirect::IsPollDue(double now) const { return now - LastUpdate >= PollInterval; }

void TBaseDBExplorerOptions::SetDefaults()
{
    ShowHosts = true;
    ShowTableSubobjs = false;
    FTableDetails = tdFields;
    ObjDetails = odDDL;
    ShowDefPort = false;
    ShowExplTabRootNode = false;
    RecentCount = 10;
    RenameInPlace = false;
    SortByAliases = false;
    RefreshOnShowInSQLAssistant = true;
    ShowHint = true;
    AutoExpandNavigationPane = true;
    SearchByCategory = false;
    UseCaseSensitiveSearch = false;
    SearchInCollapsedNodes = true;
    SearchStartWith = false;
}

TBaseDBExplorerOptions::TTableDetails TBaseDBExplorerOptions::ClampDetails(int32_t ordinal)
{
    return ordinal < tdFields || ordinal > tdUnique ? tdFields : TTableDetails(ordinal);
}

TBaseDBExplorerOptions::TTableDetails TBaseDBExplorerOptions::GetTableDetails() const
{
    return ClampDetails(FTableDetails);
}

void TBaseTableEditorOptions::SetDefaults()
{
    OpenFieldsTab = true;
    ShowObjExplorer = true;
    DoNotRecCount = false;
}

QString TBaseProjectOptions::DefaultProjectDir()
{
    const IServerKind* kind = GetServerKind();
    const QString product =
        ReplaceInvalidFileChars(kind ? kind->GetProductFolderName() : QString());
    QString folder = PersonalFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + product + QStringLiteral("/Projects/");
}

void TBaseProjectOptions::SetDefaults() { ProjectDir = DefaultProjectDir(); }

void TDiffFrameOptions::SetDefaults()
{
    ScrollSynchronizing = true;
    DiffLinesColor = 0xFFFFCC;
    DiffFontColor = 0xFFFFFF;
    AddedLinesColor = 0xCCCCCC;
    AddedFontColor = 0x000000;
    AdditionalLinesColor = 0xCCFFFF;
    AdditionalFontColor = 0x000000;
    DeletedLinesColor = 0x9999FF;
    DeletedFontColor = 0xFFFFFF;
}

} // namespace harlock
