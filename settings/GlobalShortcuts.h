/*
 * Holds the keys assigned to commands of a fixed set of 65 and publishes the slots as named Qt
 * properties, so code that goes by property name and code that goes by command index reach the
 * same objects. A TGlobalShortcuts starts with null slots; Create has to run before they hold
 * objects, and a command that is not available stays null after it. Setup gives an object its
 * index, category, action names and key, while its ShortCut property carries the key alone.
 */
#pragma once

#include "settings/OptionsGroup.h"
#include "foundation/util/ShortCuts.h"

#include <QStringList>

namespace harlock {

// Raised for an index outside 0-64, so it points to a wrong index in the caller, not to a missing
// object: a valid index without an object gives nullptr instead. The message is fixed and does not
// name the index.
class EShortcutNotFound : public Exception {
public:
    EShortcutNotFound() : Exception(QStringLiteral("ShortCut not found")) {}
};

// One user-assignable shortcut of a common command.
class TGlobalShortCut : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int ShortCut READ GetShortCut WRITE SetShortCut)
public:
    // Starts blank: key 0, index and category -1, no action names. Storing a key afterwards does
    // not give the object an identity; that takes Setup.
    explicit TGlobalShortCut(QObject* parent = nullptr) : TPersistent(parent) {}
    // Another shortcut: the key only; nullptr is ignored.
    void Assign(TPersistent* source) override;
    // Index, category and key; the action names become the upper-cased comma list.
    void Setup(int32_t index, int32_t category, const QString& names, TShortCut key);

    // Read side of the only property declared here. Code that walks the properties of this class
    // finds the key, but not the index, category or action names.
    int32_t GetShortCut() const { return FShortCut; }
    void SetShortCut(int32_t value) { FShortCut = TShortCut(value); }
    TShortCut Key() const { return FShortCut; }
    int32_t Index() const { return FIndex; }
    int32_t Category() const { return FCategory; }
    // Returns a reference to the object's own list: it ends with the object and shows the new
    // names after another Setup. A caller that keeps the names longer needs a copy, which Qt's
    // implicit sharing makes cheap.
    const QStringList& ActionNames() const { return FActionNames; }
    // Setup stores the names in upper case, so the case of the given name matters to the
    // comparison: a list "Run,Stop" is held as RUN and STOP, and a plain comparison with "Run"
    // would find nothing.
    bool AppliesTo(const QString& actionName) const;

private:
    TShortCut FShortCut = 0;
    // -1 lies outside the valid range 0-64, so an object that has not been through Setup cannot be
    // mistaken for command 0.
    int32_t FIndex = -1;
    int32_t FCategory = -1;
    QStringList FActionNames;
};

// The commands' shortcuts, by command index 0-64.
class TGlobalShortcuts : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TGlobalShortCut* WindowList READ GetWindowList WRITE SetWindowList)
    Q_PROPERTY(harlock::TGlobalShortCut* NextWindow READ GetNextWindow WRITE SetNextWindow)
    Q_PROPERTY(harlock::TGlobalShortCut* PrevWindow READ GetPrevWindow WRITE SetPrevWindow)
    Q_PROPERTY(harlock::TGlobalShortCut* SetWinDef READ GetSetWinDef WRITE SetSetWinDef)
    Q_PROPERTY(harlock::TGlobalShortCut* ConnectToDB READ GetConnectToDB WRITE SetConnectToDB)
    Q_PROPERTY(harlock::TGlobalShortCut* DisconnectFromDB READ GetDisconnectFromDB WRITE SetDisconnectFromDB)
    Q_PROPERTY(harlock::TGlobalShortCut* RegisterDB READ GetRegisterDB WRITE SetRegisterDB)
    Q_PROPERTY(harlock::TGlobalShortCut* UnregisterDB READ GetUnregisterDB WRITE SetUnregisterDB)
    Q_PROPERTY(harlock::TGlobalShortCut* RefreshObj READ GetRefreshObj WRITE SetRefreshObj)
    Q_PROPERTY(harlock::TGlobalShortCut* FindObj READ GetFindObj WRITE SetFindObj)
    Q_PROPERTY(harlock::TGlobalShortCut* FindNextObj READ GetFindNextObj WRITE SetFindNextObj)
    Q_PROPERTY(harlock::TGlobalShortCut* NewObject READ GetNewObject WRITE SetNewObject)
    Q_PROPERTY(harlock::TGlobalShortCut* EditObject READ GetEditObject WRITE SetEditObject)
    Q_PROPERTY(harlock::TGlobalShortCut* DropObject READ GetDropObject WRITE SetDropObject)
    Q_PROPERTY(harlock::TGlobalShortCut* RenameObject READ GetRenameObject WRITE SetRenameObject)
    Q_PROPERTY(harlock::TGlobalShortCut* NewSubFolder READ GetNewSubFolder WRITE SetNewSubFolder)
    Q_PROPERTY(harlock::TGlobalShortCut* SQLEditor READ GetSQLEditor WRITE SetSQLEditor)
    Q_PROPERTY(harlock::TGlobalShortCut* NewSQLEditor READ GetNewSQLEditor WRITE SetNewSQLEditor)
    Q_PROPERTY(harlock::TGlobalShortCut* SQLMonitor READ GetSQLMonitor WRITE SetSQLMonitor)
    Q_PROPERTY(harlock::TGlobalShortCut* SQLScript READ GetSQLScript WRITE SetSQLScript)
    Q_PROPERTY(harlock::TGlobalShortCut* NewSQLScript READ GetNewSQLScript WRITE SetNewSQLScript)
    Q_PROPERTY(harlock::TGlobalShortCut* FindMetadata READ GetFindMetadata WRITE SetFindMetadata)
    Q_PROPERTY(harlock::TGlobalShortCut* ToDo READ GetToDo WRITE SetToDo)
    Q_PROPERTY(harlock::TGlobalShortCut* DBExplorer READ GetDBExplorer WRITE SetDBExplorer)
    Q_PROPERTY(harlock::TGlobalShortCut* NewQuery READ GetNewQuery WRITE SetNewQuery)
    Q_PROPERTY(harlock::TGlobalShortCut* DeleteQuery READ GetDeleteQuery WRITE SetDeleteQuery)
    Q_PROPERTY(harlock::TGlobalShortCut* ClearHistory READ GetClearHistory WRITE SetClearHistory)
    Q_PROPERTY(harlock::TGlobalShortCut* RenameQuery READ GetRenameQuery WRITE SetRenameQuery)
    Q_PROPERTY(harlock::TGlobalShortCut* VisualBuilder READ GetVisualBuilder WRITE SetVisualBuilder)
    Q_PROPERTY(harlock::TGlobalShortCut* RunQuery READ GetRunQuery WRITE SetRunQuery)
    Q_PROPERTY(harlock::TGlobalShortCut* RunSelected READ GetRunSelected WRITE SetRunSelected)
    Q_PROPERTY(harlock::TGlobalShortCut* RunUnderCursor READ GetRunUnderCursor WRITE SetRunUnderCursor)
    Q_PROPERTY(harlock::TGlobalShortCut* Commit READ GetCommit WRITE SetCommit)
    Q_PROPERTY(harlock::TGlobalShortCut* Rollback READ GetRollback WRITE SetRollback)
    Q_PROPERTY(harlock::TGlobalShortCut* ExportAsInsert READ GetExportAsInsert WRITE SetExportAsInsert)
    Q_PROPERTY(harlock::TGlobalShortCut* ExportData READ GetExportData WRITE SetExportData)
    Q_PROPERTY(harlock::TGlobalShortCut* ImportData READ GetImportData WRITE SetImportData)
    Q_PROPERTY(harlock::TGlobalShortCut* SetToNull READ GetSetToNull WRITE SetSetToNull)
    Q_PROPERTY(harlock::TGlobalShortCut* EditBlob READ GetEditBlob WRITE SetEditBlob)
    Q_PROPERTY(harlock::TGlobalShortCut* QFilterEquals READ GetQFilterEquals WRITE SetQFilterEquals)
    Q_PROPERTY(harlock::TGlobalShortCut* CopyCell READ GetCopyCell WRITE SetCopyCell)
    Q_PROPERTY(harlock::TGlobalShortCut* PasteCell READ GetPasteCell WRITE SetPasteCell)
    Q_PROPERTY(harlock::TGlobalShortCut* CopyAll READ GetCopyAll WRITE SetCopyAll)
    Q_PROPERTY(harlock::TGlobalShortCut* PasteRecs READ GetPasteRecs WRITE SetPasteRecs)
    Q_PROPERTY(harlock::TGlobalShortCut* BestFit READ GetBestFit WRITE SetBestFit)
    Q_PROPERTY(harlock::TGlobalShortCut* Compile READ GetCompile WRITE SetCompile)
    Q_PROPERTY(harlock::TGlobalShortCut* DebugObject READ GetDebugObject WRITE SetDebugObject)
    Q_PROPERTY(harlock::TGlobalShortCut* StepOver READ GetStepOver WRITE SetStepOver)
    Q_PROPERTY(harlock::TGlobalShortCut* ToggleBreakpoint READ GetToggleBreakpoint WRITE SetToggleBreakpoint)
    Q_PROPERTY(harlock::TGlobalShortCut* Pause READ GetPause WRITE SetPause)
    Q_PROPERTY(harlock::TGlobalShortCut* Reset READ GetReset WRITE SetReset)
    Q_PROPERTY(harlock::TGlobalShortCut* RunToCursor READ GetRunToCursor WRITE SetRunToCursor)
    Q_PROPERTY(harlock::TGlobalShortCut* Run READ GetRun WRITE SetRun)
    Q_PROPERTY(harlock::TGlobalShortCut* AddWatchFromEdit READ GetAddWatchFromEdit WRITE SetAddWatchFromEdit)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorStartDebug READ GetEditorStartDebug WRITE SetEditorStartDebug)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorBreakDebug READ GetEditorBreakDebug WRITE SetEditorBreakDebug)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorTraceInto READ GetEditorTraceInto WRITE SetEditorTraceInto)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorStepOver READ GetEditorStepOver WRITE SetEditorStepOver)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorDeleteBreakpoint READ GetEditorDeleteBreakpoint WRITE SetEditorDeleteBreakpoint)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorToggleBreakpoint READ GetEditorToggleBreakpoint WRITE SetEditorToggleBreakpoint)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorRunToException READ GetEditorRunToException WRITE SetEditorRunToException)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorTraceOut READ GetEditorTraceOut WRITE SetEditorTraceOut)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorContinue READ GetEditorContinue WRITE SetEditorContinue)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorEnableBreakpoint READ GetEditorEnableBreakpoint WRITE SetEditorEnableBreakpoint)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorClearWatches READ GetEditorClearWatches WRITE SetEditorClearWatches)
    Q_PROPERTY(harlock::TGlobalShortCut* EditorDeleteWatch READ GetEditorDeleteWatch WRITE SetEditorDeleteWatch)
public:
    // Sizes FItems and fixes the valid indexes at 0-64. The named accessors use literal indexes,
    // so a new command takes a larger count, its own property, an accessor pair with the next
    // index, 65, and matching entries in the command functions; inserting in the middle would
    // shift the indexes after it.
    static constexpr int32_t kCount = 65;

    // Creates no shortcut objects. A virtual call made while the base constructor runs does not
    // reach this class's Create either, so the slots stay nullptr until Create is called on the
    // finished object.
    explicit TGlobalShortcuts(QObject* parent = nullptr) : TOptionsGroup(parent) {}
    // Creates the shortcuts of the available commands.
    void Create() override;
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    // Virtual, so a derived class can offer a different set of commands. The answer matters when
    // Create runs: a later change of the answer does not by itself add or remove an object.
    virtual bool IsShortcutAvailable(int32_t index) const;

    // The object of a command (nullptr when not created); raises
    // EShortcutNotFound outside 0-64.
    TGlobalShortCut* GetShortcut(int32_t index) const;
    // The first shortcut, in index order, that applies to the action name.
    TGlobalShortCut* FindByActionName(const QString& name) const;

    // The table of the commands.
    static int32_t CommandCategory(int32_t index);
    // Comma-separated action names, in the form Setup takes as its names argument. Being static,
    // it can be asked about a command that has no object.
    static QString CommandActions(int32_t index);
    // The built-in key, independent of what is assigned: comparing it with Key() of the object at
    // the same index tells whether that command has been given another key.
    static TShortCut CommandDefaultKey(int32_t index);

    // The named accessors tie one property each to a fixed index; the number has to match the
    // command functions, or the property would carry another command's key. The getters read the
    // slot without a range check, which the literal indexes make needless, and return nullptr
    // while the slot is empty. For example GetWindowList() and GetShortcut(0) give the same
    // object.
    TGlobalShortCut* GetWindowList() const { return FItems[0]; }
    // Like the setters of the other slots, passes its index and the value to SetItem, so what
    // becomes of the given object is decided there once.
    void SetWindowList(TGlobalShortCut* value) { SetItem(0, value); }
    TGlobalShortCut* GetNextWindow() const { return FItems[1]; }
    void SetNextWindow(TGlobalShortCut* value) { SetItem(1, value); }
    TGlobalShortCut* GetPrevWindow() const { return FItems[2]; }
    void SetPrevWindow(TGlobalShortCut* value) { SetItem(2, value); }
    // The property is called SetWinDef, so its getter is GetSetWinDef and its setter SetSetWinDef;
    // there is no method SetWinDef.
    TGlobalShortCut* GetSetWinDef() const { return FItems[3]; }
    void SetSetWinDef(TGlobalShortCut* value) { SetItem(3, value); }
    TGlobalShortCut* GetConnectToDB() const { return FItems[4]; }
    void SetConnectToDB(TGlobalShortCut* value) { SetItem(4, value); }
    TGlobalShortCut* GetDisconnectFromDB() const { return FItems[5]; }
    void SetDisconnectFromDB(TGlobalShortCut* value) { SetItem(5, value); }
    TGlobalShortCut* GetRegisterDB() const { return FItems[6]; }
    void SetRegisterDB(TGlobalShortCut* value) { SetItem(6, value); }
    TGlobalShortCut* GetUnregisterDB() const { return FItems[7]; }
    void SetUnregisterDB(TGlobalShortCut* value) { SetItem(7, value); }
    TGlobalShortCut* GetRefreshObj() const { return FItems[8]; }
    void SetRefreshObj(TGlobalShortCut* value) { SetItem(8, value); }
    TGlobalShortCut* GetFindObj() const { return FItems[9]; }
    void SetFindObj(TGlobalShortCut* value) { SetItem(9, value); }
    TGlobalShortCut* GetFindNextObj() const { return FItems[10]; }
    void SetFindNextObj(TGlobalShortCut* value) { SetItem(10, value); }
    TGlobalShortCut* GetNewObject() const { return FItems[11]; }
    void SetNewObject(TGlobalShortCut* value) { SetItem(11, value); }
    TGlobalShortCut* GetEditObject() const { return FItems[12]; }
    void SetEditObject(TGlobalShortCut* value) { SetItem(12, value); }
    TGlobalShortCut* GetDropObject() const { return FItems[13]; }
    void SetDropObject(TGlobalShortCut* value) { SetItem(13, value); }
    TGlobalShortCut* GetRenameObject() const { return FItems[14]; }
    void SetRenameObject(TGlobalShortCut* value) { SetItem(14, value); }
    TGlobalShortCut* GetNewSubFolder() const { return FItems[15]; }
    void SetNewSubFolder(TGlobalShortCut* value) { SetItem(15, value); }
    TGlobalShortCut* GetSQLEditor() const { return FItems[16]; }
    void SetSQLEditor(TGlobalShortCut* value) { SetItem(16, value); }
    TGlobalShortCut* GetNewSQLEditor() const { return FItems[17]; }
    void SetNewSQLEditor(TGlobalShortCut* value) { SetItem(17, value); }
    TGlobalShortCut* GetSQLMonitor() const { return FItems[18]; }
    void SetSQLMonitor(TGlobalShortCut* value) { SetItem(18, value); }
    TGlobalShortCut* GetSQLScript() const { return FItems[19]; }
    void SetSQLScript(TGlobalShortCut* value) { SetItem(19, value); }
    TGlobalShortCut* GetNewSQLScript() const { return FItems[20]; }
    void SetNewSQLScript(TGlobalShortCut* value) { SetItem(20, value); }
    TGlobalShortCut* GetFindMetadata() const { return FItems[21]; }
    void SetFindMetadata(TGlobalShortCut* value) { SetItem(21, value); }
    TGlobalShortCut* GetToDo() const { return FItems[22]; }
    void SetToDo(TGlobalShortCut* value) { SetItem(22, value); }
    TGlobalShortCut* GetDBExplorer() const { return FItems[23]; }
    void SetDBExplorer(TGlobalShortCut* value) { SetItem(23, value); }
    TGlobalShortCut* GetNewQuery() const { return FItems[24]; }
    void SetNewQuery(TGlobalShortCut* value) { SetItem(24, value); }
    TGlobalShortCut* GetDeleteQuery() const { return FItems[25]; }
    void SetDeleteQuery(TGlobalShortCut* value) { SetItem(25, value); }
    TGlobalShortCut* GetClearHistory() const { return FItems[26]; }
    void SetClearHistory(TGlobalShortCut* value) { SetItem(26, value); }
    TGlobalShortCut* GetRenameQuery() const { return FItems[27]; }
    void SetRenameQuery(TGlobalShortCut* value) { SetItem(27, value); }
    TGlobalShortCut* GetVisualBuilder() const { return FItems[28]; }
    void SetVisualBuilder(TGlobalShortCut* value) { SetItem(28, value); }
    TGlobalShortCut* GetRunQuery() const { return FItems[29]; }
    void SetRunQuery(TGlobalShortCut* value) { SetItem(29, value); }
    // RunQuery, RunSelected and RunUnderCursor have neighbouring slots, 29 to 31. The property
    // called plain Run is another slot, 52, with its own key.
    TGlobalShortCut* GetRunSelected() const { return FItems[30]; }
    void SetRunSelected(TGlobalShortCut* value) { SetItem(30, value); }
    TGlobalShortCut* GetRunUnderCursor() const { return FItems[31]; }
    void SetRunUnderCursor(TGlobalShortCut* value) { SetItem(31, value); }
    TGlobalShortCut* GetCommit() const { return FItems[32]; }
    void SetCommit(TGlobalShortCut* value) { SetItem(32, value); }
    TGlobalShortCut* GetRollback() const { return FItems[33]; }
    void SetRollback(TGlobalShortCut* value) { SetItem(33, value); }
    TGlobalShortCut* GetExportAsInsert() const { return FItems[34]; }
    void SetExportAsInsert(TGlobalShortCut* value) { SetItem(34, value); }
    TGlobalShortCut* GetExportData() const { return FItems[35]; }
    void SetExportData(TGlobalShortCut* value) { SetItem(35, value); }
    TGlobalShortCut* GetImportData() const { return FItems[36]; }
    void SetImportData(TGlobalShortCut* value) { SetItem(36, value); }
    // As with SetWinDef, the property name itself begins with Set: SetToNull is read through
    // GetSetToNull and written through SetSetToNull.
    TGlobalShortCut* GetSetToNull() const { return FItems[37]; }
    void SetSetToNull(TGlobalShortCut* value) { SetItem(37, value); }
    TGlobalShortCut* GetEditBlob() const { return FItems[38]; }
    void SetEditBlob(TGlobalShortCut* value) { SetItem(38, value); }
    TGlobalShortCut* GetQFilterEquals() const { return FItems[39]; }
    void SetQFilterEquals(TGlobalShortCut* value) { SetItem(39, value); }
    TGlobalShortCut* GetCopyCell() const { return FItems[40]; }
    void SetCopyCell(TGlobalShortCut* value) { SetItem(40, value); }
    TGlobalShortCut* GetPasteCell() const { return FItems[41]; }
    void SetPasteCell(TGlobalShortCut* value) { SetItem(41, value); }
    TGlobalShortCut* GetCopyAll() const { return FItems[42]; }
    void SetCopyAll(TGlobalShortCut* value) { SetItem(42, value); }
    TGlobalShortCut* GetPasteRecs() const { return FItems[43]; }
    void SetPasteRecs(TGlobalShortCut* value) { SetItem(43, value); }
    TGlobalShortCut* GetBestFit() const { return FItems[44]; }
    void SetBestFit(TGlobalShortCut* value) { SetItem(44, value); }
    TGlobalShortCut* GetCompile() const { return FItems[45]; }
    void SetCompile(TGlobalShortCut* value) { SetItem(45, value); }
    TGlobalShortCut* GetDebugObject() const { return FItems[46]; }
    void SetDebugObject(TGlobalShortCut* value) { SetItem(46, value); }
    // StepOver has slot 47 here and EditorStepOver has slot 57; ToggleBreakpoint and
    // EditorToggleBreakpoint are split the same way over 48 and 58. The slots are independent and
    // their keys may be equal, so a search by key, instead of by index or action name, could match
    // two commands.
    TGlobalShortCut* GetStepOver() const { return FItems[47]; }
    void SetStepOver(TGlobalShortCut* value) { SetItem(47, value); }
    TGlobalShortCut* GetToggleBreakpoint() const { return FItems[48]; }
    void SetToggleBreakpoint(TGlobalShortCut* value) { SetItem(48, value); }
    TGlobalShortCut* GetPause() const { return FItems[49]; }
    void SetPause(TGlobalShortCut* value) { SetItem(49, value); }
    TGlobalShortCut* GetReset() const { return FItems[50]; }
    void SetReset(TGlobalShortCut* value) { SetItem(50, value); }
    TGlobalShortCut* GetRunToCursor() const { return FItems[51]; }
    void SetRunToCursor(TGlobalShortCut* value) { SetItem(51, value); }
    TGlobalShortCut* GetRun() const { return FItems[52]; }
    void SetRun(TGlobalShortCut* value) { SetItem(52, value); }
    TGlobalShortCut* GetAddWatchFromEdit() const { return FItems[53]; }
    void SetAddWatchFromEdit(TGlobalShortCut* value) { SetItem(53, value); }
    TGlobalShortCut* GetEditorStartDebug() const { return FItems[54]; }
    void SetEditorStartDebug(TGlobalShortCut* value) { SetItem(54, value); }
    TGlobalShortCut* GetEditorBreakDebug() const { return FItems[55]; }
    void SetEditorBreakDebug(TGlobalShortCut* value) { SetItem(55, value); }
    TGlobalShortCut* GetEditorTraceInto() const { return FItems[56]; }
    void SetEditorTraceInto(TGlobalShortCut* value) { SetItem(56, value); }
    TGlobalShortCut* GetEditorStepOver() const { return FItems[57]; }
    void SetEditorStepOver(TGlobalShortCut* value) { SetItem(57, value); }
    // Up to EditorStepOver the place of a property in this class's declaration list, counted from
    // 0, equals its index. EditorDeleteBreakpoint then takes place 58 without a slot, so from here
    // the place is one higher: EditorToggleBreakpoint is at 59 but uses slot 58. An index must not
    // be derived from a property's position.
    TGlobalShortCut* GetEditorToggleBreakpoint() const { return FItems[58]; }
    void SetEditorToggleBreakpoint(TGlobalShortCut* value) { SetItem(58, value); }
    TGlobalShortCut* GetEditorRunToException() const { return FItems[59]; }
    void SetEditorRunToException(TGlobalShortCut* value) { SetItem(59, value); }
    TGlobalShortCut* GetEditorTraceOut() const { return FItems[60]; }
    void SetEditorTraceOut(TGlobalShortCut* value) { SetItem(60, value); }
    TGlobalShortCut* GetEditorContinue() const { return FItems[61]; }
    void SetEditorContinue(TGlobalShortCut* value) { SetItem(61, value); }
    TGlobalShortCut* GetEditorEnableBreakpoint() const { return FItems[62]; }
    void SetEditorEnableBreakpoint(TGlobalShortCut* value) { SetItem(62, value); }
    TGlobalShortCut* GetEditorClearWatches() const { return FItems[63]; }
    void SetEditorClearWatches(TGlobalShortCut* value) { SetItem(63, value); }
    TGlobalShortCut* GetEditorDeleteWatch() const { return FItems[64]; }
    void SetEditorDeleteWatch(TGlobalShortCut* value) { SetItem(64, value); }
    // This property has no slot: it reads as nullptr and ignores what is written, while its name
    // stays known to the meta-object system. Code that walks the properties meets 66 of this class
    // for 65 slots and has to expect nullptr here even after Create.
    TGlobalShortCut* GetEditorDeleteBreakpoint() const { return nullptr; }
    void SetEditorDeleteBreakpoint(TGlobalShortCut*) {}

private:
    // Takes the writes of the slot-backed properties. The index comes from a literal in the
    // calling setter, while value is whatever the caller or the property system supplied, nullptr
    // included.
    void SetItem(int32_t index, TGlobalShortCut* value);

    // The empty braces set all 65 pointers to nullptr, which lets the getters be called before
    // Create. These are plain pointers, so the array deletes no object when it goes; their
    // lifetime has to be tied elsewhere, for instance to a QObject parent.
    TGlobalShortCut* FItems[kCount] = {};
};

// Localized captions of a category and a command.
QString GetShortcutCategoryCaption(int32_t category);
// Takes a command index as GetShortcut does, whereas the function above takes a category as
// CommandCategory returns it. Both are int32_t, so the compiler does not notice when one is passed
// for the other.
QString GetShortcutCaption(int32_t index);

} // namespace harlock
