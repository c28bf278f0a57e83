/*
 * Keeps a fixed table of commands and a set of shortcut objects, one slot per table row. Create
 * fills the slots that the current server kind allows, then SetDefaults gives each object its
 * index, category, action names and key from the table. After that, Assign and SetItem change
 * keys, and FindByActionName leads from an action to its shortcut. The row number ties everything
 * together, so a slot, its caption and its defaults share one index. Slots of unavailable commands
 * can be null, and the methods that walk them test for that.
 */
#include "settings/GlobalShortcuts.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"

namespace harlock {

namespace {

// One command as constant text; the strings are converted to QString and to a key when asked for.
struct TCommandRow {
    // Position in the caption list of GetShortcutCategoryCaption, 0 to 8.
    int32_t Category;
    const char* Key;
    // Action names separated by commas, without regard to case. One shortcut serves all of them.
    const char* Actions;
    const char* CaptionId;
    const char* Caption;
};

// The order matters: IsShortcutAvailable refers to a row by number, and FindByActionName takes the
// first match. Rows of a category need not be adjacent (6 appears in two places), so read the
// category from the row. A key may occur more than once, such as Ctrl+N in categories 1 and 4. An
// extra row beyond kCount does not compile, while a missing one would leave a row of null strings.
const TCommandRow kCommands[TGlobalShortcuts::kCount] = {
    {0, "Ctrl+Alt+0", "aWindowList", "sWindowList", "Window List"},
    {0, "F6", "aNextWindow", "sNextWindow", "Next Window"},
    {0, "Ctrl+F6", "aPrevWindow", "sPrevWindow", "Previous Window"},
    {0, "Ctrl+Alt+D", "aSetDefaults", "sSetWinDef", "Set Defaults to All Windows"},
    {1, "Shift+Ctrl+C", "aConnectToDb", "sConnectToDB", "Connect to Database"},
    {1, "Shift+Ctrl+D", "aDisconnectFromDB", "sDisconnectFromDB", "Disconnect from Database"},
    {1, "Shift+Alt+R", "aRegisterDB", "sRegisterDB", "Register Database"},
    {1, "Shift+Alt+U", "aUnregisterDb", "sUnregisterDbSC", "Unregister Database"},
    {1, "F5", "aRefresh,aRefreshObject", "sRefresh", "Refresh"},
    {1, "Ctrl+F", "aFind", "sFindObject", "Find Object"},
    {1, "F3", "aFindNext", "sFindNextNext", "Find Next Object"},
    {1, "Ctrl+N", "aNewObject", "sNewObject", "New Object"},
    {1, "Ctrl+O", "aEditObject", "sEditObject", "Edit Object"},
    {1, "Shift+Del", "aDropObject", "sDropObject", "Drop Object"},
    {1, "Ctrl+R", "aRenameObject", "sRenameObject", "Rename Object..."},
    {1, "Shift+Ctrl+F", "aNewSubFolder,aNewScriptFolder", "sNewSubFolder", "New Sub Folder"},
    {2, "F12", "aSQLEditor", "sSQLEditor", "SQL Editor"},
    {2, "Shift+F12", "aNewSQLEditor", "sNewSQLEditor", "New SQL Editor"},
    {2, "Shift+Ctrl+M", "aSQLMonitor", "sSQLMonitor", "SQL Monitor"},
    {2, "Shift+Ctrl+S", "aSQLScript", "sSQLScript", "SQL Script"},
    {2, "Shift+F9", "aNewSQLScript", "sNewSQLScript", "New SQL Script"},
    {2, "Ctrl+Alt+F", "aFindMetadata", "sSearchMetadata", "Search in Metadata"},
    {3, "Shift+Ctrl+T", "aToDo", "sTodoList", "To-Do List"},
    {3, "F11", "aDBExplorer", "sDBExplorer", "DB Explorer"},
    {4, "Ctrl+N", "aNewQuery", "sNewQuery", "Create New Query"},
    {4, "Shift+Alt+Del", "aDeleteQuery", "sDeleteQuery", "Remove Current Query"},
    {4, "Shift+Ctrl+Del", "aClearHistory", "sClearHistory", "Remove All Queries"},
    {4, "Ctrl+F2", "aRenameQuery", "sRenameTab", "Rename Query"},
    {4, "Ctrl+Alt+B", "aVisualBuilder", "sVisualBuilder", "Run Visual Query Builder"},
    {6, "F9", "aRunQuery,aExecute,aExecuteQuery", "sExecuteScriptOrQuery", "Execute Script or Query"},
    {6, "Alt+F9", "aRunSelected,aExecuteSelected", "sRunSelected", "Execute Selected Only"},
    {6, "Ctrl+Alt+F9", "aRunUnderCursor,aExecuteUnderCursor", "sRunUnderCursor", "Execute under Cursor"},
    {5, "Ctrl+Alt+C", "aCommit,aCommitData", "sCommitGS", "Commit Transaction"},
    {5, "Ctrl+Alt+R", "aRollback,aRollbackData", "sRollbackGS", "Rollback Transaction"},
    {5, "Ctrl+Alt+I", "aExportAsInsert", "sExportAsInsert", "Export Data as SQL Script"},
    {5, "Shift+Ctrl+E", "aExportData", "sExportData", "Export Data"},
    {5, "Ctrl+I", "aImportData", "sImportData", "Import Data"},
    {5, "Shift+Ctrl+0", "aSetToNull", "sSetToNull", "Set to NULL"},
    {5, "Ctrl+B", "aEditBlob", "sEditBLOB", "Edit BLOB..."},
    {5, "Ctrl+Q", "aQFilterEquals", "sQFilterEquals", "Filter \"= Value\""},
    {5, "Ctrl+Ins", "aCopy", "sCopyCell", "Copy Cell"},
    {5, "Shift+Ins", "aPaste", "sPasteCell", "Paste Cell"},
    {5, "Shift+Ctrl+C", "aCopyAll", "sCopyAll", "Copy All"},
    {5, "Shift+Ctrl+V", "aPasteRecs", "sPasteAll", "Paste All"},
    {5, "Ctrl+Alt+W", "aBestFit", "sBestFit", "Fit Columns Widths"},
    {6, "Ctrl+F9", "aCompile", "sCompileObject", "Compile Object"},
    {6, "Ctrl+D", "aDebugObject", "sDebugObject", "Debug object"},
    {7, "F8", "aStepOver", "sStepOver", "Step over"},
    {7, "F5", "aToggleBreakpoint", "sToggleBreakpoint", "Toggle Breakpoint"},
    {7, "Ctrl+P", "aPause", "sPause", "Pause"},
    {7, "Ctrl+F2", "aReset", "sReset", "Reset"},
    {7, "F4", "aRunToCursor", "sRunToCursor", "Run to cursor"},
    {7, "F9", "aRun", "sRun", "Run"},
    {7, "Ctrl+F7", "aAddWatchFromEdit", "sAddWatchFromEdit", "Add watch at cursor"},
    {8, "Ctrl+F9", "aStartDebug", "sStartDebug", "Start debugging"},
    {8, "Shift+F5", "aBreak", "sBreakDebug", "Stop debugging"},
    {8, "F11", "aTraceInto", "sTraceInto", "Trace into"},
    {8, "F10", "aStepOver", "sStepOver", "Step over"},
    {8, "Ctrl+T", "aToggleBreakpoint", "sToggleBreakpoint", "Toggle Breakpoint"},
    {8, "Shift+F8", "aRunToException", "sRunToException", "Run to exception"},
    {8, "Shift+F11", "aTraceOut", "sTraceOut", "Trace Out"},
    {8, "F5", "aContinue", "sContinue", "Continue"},
    {8, "Ctrl+Space", "aEnableBreakpoint", "sEnableBreakpoint", "Enable breakpoint"},
    {8, "Ctrl+Shift+A", "aClearWatches", "sClearWatches", "Clear watches"},
    {8, "Ctrl+U", "aDeleteWatch", "sDeleteWatch", "Delete watch"},
};

// The range check shared by the Command functions and GetShortcut; a bad index throws
// EShortcutNotFound.
const TCommandRow& Row(int32_t index)
{
    if (index < 0 || index >= TGlobalShortcuts::kCount)
        throw EShortcutNotFound();
    return kCommands[index];
}

} // namespace

// Copies the key alone. Index, category and action names describe the slot and stay as Setup left
// them. A null source is ignored, and a source of another type goes to the base class.
void TGlobalShortCut::Assign(TPersistent* source)
{
    if (!source)
        return;
    if (auto* other = qobject_cast<TGlobalShortCut*>(source)) {
        FShortCut = other->FShortCut;
        return;
    }
    TPersistent::Assign(source);
}

void TGlobalShortCut::Setup(int32_t index, int32_t category, const QString& names, TShortCut key)
{
    FIndex = index;
    FCategory = category;
    FShortCut = key;
    // Setup can run again on the same object through SetDefaults, so the old names must go before
    // new ones are appended.
    FActionNames.clear();
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        FActionNames.append(name.trimmed().toUpper());
}

bool TGlobalShortCut::AppliesTo(const QString& actionName) const
{
    // Setup stored the names in upper case, so the argument is raised as well: "arefreshobject"
    // matches the row "aRefresh,aRefreshObject".
    return FActionNames.contains(actionName.toUpper());
}

int32_t TGlobalShortcuts::CommandCategory(int32_t index) { return Row(index).Category; }

QString TGlobalShortcuts::CommandActions(int32_t index)
{
    return QString::fromLatin1(Row(index).Actions);
}

TShortCut TGlobalShortcuts::CommandDefaultKey(int32_t index)
{
    return TextToShortCut(QString::fromLatin1(Row(index).Key));
}

bool TGlobalShortcuts::IsShortcutAvailable(int32_t index) const
{
    const int32_t category = CommandCategory(index);
    const IServerKind* kind = GetServerKind();
    // Categories 7 and 8 are two alternative sets of debug commands, and each branch leaves out
    // one of them. A kind that restricts shortcuts, but not more, gets 7; all other cases,
    // including no server kind, get 8.
    if (kind && kind->RestrictsShortcuts() && !kind->RestrictsShortcutsMore())
        return category != 8;
    // Row 46 is aDebugObject, which goes with category 7. Inserting or removing a row above it
    // means changing this number.
    return category != 7 && index != 46;
}

// Fills empty slots and leaves existing objects alone, so a repeated call keeps their keys. It
// does not remove objects that a different server kind would rule out. SetDefaults has to follow
// to give new objects their data.
void TGlobalShortcuts::Create()
{
    for (int32_t i = 0; i < kCount; ++i)
        if (!FItems[i] && IsShortcutAvailable(i))
            FItems[i] = new TGlobalShortCut(this);
}

// Overwrites keys the user has changed, and skips slots that Create left empty.
void TGlobalShortcuts::SetDefaults()
{
    for (int32_t i = 0; i < kCount; ++i)
        if (FItems[i])
            FItems[i]->Setup(i, CommandCategory(i), CommandActions(i), CommandDefaultKey(i));
}

void TGlobalShortcuts::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TGlobalShortcuts*>(source)) {
        // Slots are matched by index. Where either side has no object, this side stays as it is.
        for (int32_t i = 0; i < kCount; ++i)
            if (FItems[i] && other->FItems[i])
                FItems[i]->Assign(other->FItems[i]);
    }
    // Runs for every source, also after the keys were copied above.
    TSettingsGroup::Assign(source);
}

void TGlobalShortcuts::SetItem(int32_t index, TGlobalShortCut* value)
{
    // The slot keeps its own object and takes over just the key, so the caller still owns value.
    // Null, the slot's own object and an empty slot are ignored.
    if (FItems[index] && value && value != FItems[index])
        FItems[index]->Assign(value);
}

TGlobalShortCut* TGlobalShortcuts::GetShortcut(int32_t index) const
{
    // Called for its range check; the returned row is not needed. A valid index can still give
    // null when the command is unavailable.
    Row(index);
    return FItems[index];
}

TGlobalShortCut* TGlobalShortcuts::FindByActionName(const QString& name) const
{
    // Goes in table order, so the first match wins. aStepOver is in rows 47 (F8) and 57 (F10);
    // with one debug set created, the row that exists is found. Returns null if no object has the
    // name.
    for (TGlobalShortCut* item : FItems)
        if (item && item->AppliesTo(name))
            return item;
    return nullptr;
}

QString GetShortcutCategoryCaption(int32_t category)
{
    // Indexed by category. The last two captions are equal because both debug sets are shown under
    // the same heading.
    static const std::pair<const char*, const char*> captions[] = {
        {"sWindowsCategory", "Windows"}, {"sDBExplorer", "DB Explorer"},
        {"sTools", "Tools"},             {"sViewSC", "View"},
        {"sSQLEditor", "SQL Editor"},    {"sDataOperation", "Data Operation"},
        {"sOther", "Other"},             {"sDebug", "Debug"},
        {"sDebug", "Debug"},
    };
    // The bound is the last index of the list above and must grow with it. Unlike Row, an unknown
    // category gives a placeholder text and no exception.
    if (category < 0 || category > 8)
        return QStringLiteral("-= Unknown group =-");
    return LocalizeMessage(QString::fromLatin1(captions[category].first),
                           QString::fromLatin1(captions[category].second));
}

QString GetShortcutCaption(int32_t index)
{
    // Checks the range itself instead of calling Row, so a bad index gives a text that can be
    // shown. Captions are available for every row, even if its slot is empty.
    if (index < 0 || index >= TGlobalShortcuts::kCount)
        return QStringLiteral("-= Unknown type =-");
    return LocalizeMessage(QString::fromLatin1(kCommands[index].CaptionId),
                           QString::fromLatin1(kCommands[index].Caption));
}

} // namespace harlock
