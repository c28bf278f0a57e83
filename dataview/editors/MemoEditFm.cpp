/*
 * Runs a plain-text editing pane around one memo control, with a set of actions, a status bar and
 * a find and replace engine. The memo asks CheckCommand whether a command may run and hands print,
 * search, load and save to ExtraCommand; its signals come back to set the modified flag, notify
 * the owner and rewrite the panels. Panel 1 shows the caret or the incremental search text, panel
 * 2 the modified mark, panel 3 the typing mode or the read-only mark. Several frames can share one
 * bar, whose Tag property names the memo it belongs to. Word wrap and overwrite mode are kept in
 * the application settings, so they carry over from frame to frame.
 */
#include "dataview/editors/MemoEditFm.h"

#include "dataview/editors/FramePopup.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/FindTextF.h"
#include "sqleditor/ReplaceTextF.h"
#include "sqleditor/SQLActns.h"
#include "sqleditor/control/KeyMapping.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"
#include "widgets/memo/EditorCommands.h"
#include "widgets/print/PrintPreview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStringDecoder>

namespace harlock {

namespace {

// The memo editor's own print command (the memo prints its text).
constexpr int ecMemoPrint = 630;

// Gives null when there are no application settings, so code that reads a field from the result
// tests it first.
TEditorProperties* EditorSettings()
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetEditor() : nullptr;
}

// Tests each step of the chain, because both the constructor and the destructor come through here.
// A null result means the wrap setting is neither applied nor saved.
TBaseDataViewOptions* DataViewSettings()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings || !settings->GetPreferences() || !settings->GetPreferences()->GetEnvironment())
        return nullptr;
    return settings->GetPreferences()->GetEnvironment()->GetDataView();
}

// The key chords the active scheme binds to a command, joined; empty when none.
QString CommandKeysText(int command)
{
    TKeyMapping* mapping = EditorKeyMapping();
    if (!mapping || !mapping->ActiveScheme())
        return {};
    const TKeyMappingScheme* scheme = mapping->ActiveScheme();
    QStringList chords;
    // Each lookup resumes one past the last hit and a negative index ends the loop. With bindings
    // at entries 2 and 5 the searches start at 0, 3 and 6.
    for (int i = scheme->IndexOfCommand(command, 0); i >= 0; i = scheme->IndexOfCommand(command, i + 1))
        if (const QString text = scheme->GetKeyMap(i)->GetKeysText(); !text.isEmpty())
            chords << text;
    return chords.join(QStringLiteral(", "));
}

// The print action of the frame: enabled and run through the memo's print command.
class TMemoPrintAction : public TsqlPrintAction {
public:
    using TsqlPrintAction::TsqlPrintAction;

protected:
    // A memo whose print command is disabled counts as no target. For the frame's memo that test
    // ends in CheckCommand, so a text of blanks only gives null here.
    TSQLUniMemo* GetTarget(TSQLUniMemo* memo) override
    {
        return memo && memo->IsCommandEnabled(ecMemoPrint) ? memo : nullptr;
    }
    void DoExecute() override
    {
        if (TSQLUniMemo* memo = CurrentTarget())
            memo->ExecCommand(ecMemoPrint);
    }
};

// Wraps the constructor in a plain function, since a constructor has no address that the table in
// CreateActions could hold.
template <class T>
TsqlBaseAction* MakeAction(QObject* parent, const QString& name)
{
    return new T(parent, name);
}

} // namespace

// -- the control -------------------------------------------------------------------------------

TMemoEditControl::TMemoEditControl(QWidget* parent) : TSQLUniMemo(nullptr, parent) {}

// Print is answered here and never reaches the base class. The result is true only if the command
// is enabled, a handler is set and the handler reports success, so a cancelled print dialog gives
// false.
bool TMemoEditControl::ExecCommand(int commandId)
{
    if (commandId != ecMemoPrint)
        return TSQLUniMemo::ExecCommand(commandId);
    return IsCommandEnabled(commandId) && OnExtraCommand && OnExtraCommand(commandId, nullptr);
}

// Without OnExtraCommand nobody could carry out the print, so it is disabled. A missing
// OnCheckCommand counts as consent.
bool TMemoEditControl::IsCommandEnabled(int commandId) const
{
    if (commandId != ecMemoPrint)
        return TSQLUniMemo::IsCommandEnabled(commandId);
    return OnExtraCommand && (!OnCheckCommand || OnCheckCommand(commandId, nullptr));
}

// -- construction ------------------------------------------------------------------------------

TMemoEditFrame::TMemoEditFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("MemoEditFrame"));
    FMemo = new TMemoEditControl(this);
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->SetEditorLook();
    FMemo->SetOptions(FMemo->Options() | soHideSelection);
    FMemo->setContextMenuPolicy(Qt::NoContextMenu);
    FMemo->installEventFilter(this);
    // The viewport is a widget of its own that receives the mouse events of the text area, so a
    // filter on the memo alone would miss the clicks.
    FMemo->viewport()->installEventFilter(this);

    FOwnBar = NewFrameStatusBar(this, QStringLiteral("StatusBar"), {52, 100, 80, 80, 50});
    FStatusBar = FOwnBar;

    StackFramePanes(this, {FMemo, FOwnBar}, FMemo);

    // The handle of this one connection is kept because BeginUpdate cuts it and EndUpdate makes it
    // anew. The other three stay up during an update, so caret moves are still shown.
    FTextConnection = connect(FMemo, &TSyntaxMemo::TextChanged, this, &TMemoEditFrame::MemoTextChanged);
    connect(FMemo, &TSyntaxMemo::CaretMoved, this, &TMemoEditFrame::MemoCaretPosChanged);
    connect(FMemo, &TSyntaxMemo::CommandExecuted, this, &TMemoEditFrame::MemoExecuteCommand);
    connect(FMemo, &TSyntaxMemo::IncrementalSearchChanged, this, &TMemoEditFrame::MemoIncSearchChange);
    FMemo->OnCheckCommand = [this](int command, void*) { return CheckCommand(command); };
    FMemo->OnExtraCommand = [this](int command, void*) { return ExtraCommand(command); };
    // Incremental search takes its direction and case rule from the same shared record that Find
    // uses.
    FMemo->OnIncrementalSearchStart = [](TSyntaxMemo*, bool& backward, bool& caseSensitive) {
        backward = FindInfo().Backward != 0;
        caseSensitive = (FindInfo().Options & TSearchInfo::soCaseSensitive) != 0;
    };

    FSearchMemo = CreateMemoSearch(FMemo);
    // The engine works on a raw pointer to the search adapter. The class declares FSearchEngine
    // after FSearchMemo, so the engine is destroyed first; keep that order.
    FSearchEngine = std::make_unique<TSearchingEngine>(FSearchMemo.get());
    FSearchEngine->Info = &FindInfo();
    FSearchEngine->OnFindDialog = [this](TSearchingEngine*) { return ShowFindDialog(this, EditorSettings()); };
    FSearchEngine->OnReplaceDialog = [this](TSearchingEngine*, const QString& text, bool selectedOnly) {
        return ShowReplaceDialog(this, text, selectedOnly, EditorSettings());
    };
    FSearchEngine->OnInformation = [](const QString& text) {
        ShowMessageDialog(text, mtInformation, MsgButton(mbOK));
    };

    CreateActions();
    FrameActions()->OnUpdate = [this](QAction*, bool& handled) {
        ActionsUpdate();
        handled = false;
    };

    WritePanel(1, CaretText());
    WriteModePanel();
    if (TBaseDataViewOptions* dataView = DataViewSettings())
        SetWordWrap(dataView->BlobMemoWordWrap);
    Clear();
}

// The memo is a child widget and outlives this body, as the QWidget base deletes it later. Its
// filters and signals are therefore cut here, or they could reach a frame whose members are gone.
// OnChange is dropped first so that the owner hears nothing during teardown. The wrap state is
// saved while the memo still exists, and the last frame destroyed decides what new frames start
// with.
TMemoEditFrame::~TMemoEditFrame()
{
    OnChange = nullptr;
    if (TBaseDataViewOptions* dataView = DataViewSettings())
        dataView->BlobMemoWordWrap = GetWordWrap();
    FreeFramePopup(FPopupMenu);
    FMemo->removeEventFilter(this);
    FMemo->viewport()->removeEventFilter(this);
    disconnect(FMemo, nullptr, this, nullptr);
}

// Builds the actions from one table. The pointer to member in each row tells the loop which public
// field to fill, so a new action needs a field in the class and a row here. This must run before
// SetMenuManager, since the menu is built from these fields.
void TMemoEditFrame::CreateActions()
{
    struct TDef {
        TsqlBaseAction* TMemoEditFrame::* Field;
        TsqlBaseAction* (*Make)(QObject*, const QString&);
        const char* Name;
        const char* Category;
        const char* Caption;
        const char* Hint;
    };
    const char* const search = "SQL Search & Replace";
    const char* const editor = "SQL Editor";
    const char* const bookmark = "SQL Bookmark";
    const TDef defs[] = {
        {&TMemoEditFrame::sqlSearch, &MakeAction<TsqlCommandSearch>, "sqlSearch", search, "Find...", "Find text"},
        {&TMemoEditFrame::sqlReplace, &MakeAction<TsqlCommandReplace>, "sqlReplace", search, "Replace...",
         "Replace text"},
        {&TMemoEditFrame::sqlSearchNext, &MakeAction<TsqlCommandSearchNext>, "sqlSearchNext", search,
         "Search Again", "Search Again"},
        {&TMemoEditFrame::sqlWordWrap, &MakeAction<TsqlToggleWordWrap>, "sqlWordWrap", editor, "Word Wrap",
         "Word Wrap"},
        {&TMemoEditFrame::sqlCopy, &MakeAction<TsqlCopy>, "sqlCopy", editor, "&Copy",
         "Copy|Copy selection to clipboard"},
        {&TMemoEditFrame::sqlCut, &MakeAction<TsqlCut>, "sqlCut", editor, "Cu&t", "Cut|Cut selection to clipboard"},
        {&TMemoEditFrame::sqlPaste, &MakeAction<TsqlPaste>, "sqlPaste", editor, "&Paste",
         "Paste|Paste clipboard to current position"},
        {&TMemoEditFrame::sqlSelectAll, &MakeAction<TsqlSelectAll>, "sqlSelectAll", editor, "Select &All",
         "Select All|Select entire contents of editor, cursor to end"},
        {&TMemoEditFrame::sqlUndo, &MakeAction<TsqlUndo>, "sqlUndo", editor, "&Undo", "Undo|Perform undo if available"},
        {&TMemoEditFrame::sqlRedo, &MakeAction<TsqlRedo>, "sqlRedo", editor, "&Redo", "Redo|Perform redo if available"},
        {&TMemoEditFrame::sqlLoadFromFile, &MakeAction<TsqlLoadFromFile>, "sqlLoadFromFile", editor,
         "Load...", "Load|Load text from file"},
        {&TMemoEditFrame::sqlSaveToFile, &MakeAction<TsqlSaveToFile>, "sqlSaveToFile", editor, "Save...",
         "Save|Save text to file"},
        {&TMemoEditFrame::sqlIncrementalSearch, &MakeAction<TsqlIncrementalSearch>, "sqlIncrementalSearch", search,
         "Incremental Search", "Incremental Search|Incremental Search"},
        {&TMemoEditFrame::sqlDropMarker, &MakeAction<TsqlMarkerDrop>, "sqlDropMarker", bookmark, "Drop Marker",
         "Push Marker on Stack"},
        {&TMemoEditFrame::sqlCollectMarker, &MakeAction<TsqlMarkerCollect>, "sqlCollectMarker", bookmark,
         "Collect Marker", "Pop Marker from Stack"},
        {&TMemoEditFrame::sqlSwapMarker, &MakeAction<TsqlMarkerSwap>, "sqlSwapMarker", bookmark, "Swap Marker",
         "Swap Marker"},
        {&TMemoEditFrame::sqlPrint, &MakeAction<TMemoPrintAction>, "sqlPrint", "SQL Print & Export", "&Print",
         "Print|Print document"},
    };
    for (const TDef& def : defs) {
        TsqlBaseAction* action = def.Make(this, QString::fromLatin1(def.Name));
        action->SetCaption(QString::fromUtf8(def.Caption));
        action->SetHint(QString::fromUtf8(def.Hint));
        action->SetCategory(QString::fromUtf8(def.Category));
        // Only actions derived from the memo action class can be bound to the memo; the cast
        // leaves others alone.
        if (auto* memoAction = qobject_cast<TsqlBaseMemoAction*>(action))
            memoAction->SetSyntMemo(FMemo);
        // Actions start without keys, the same state that MenuClosed restores after the menu was
        // open.
        action->SetShortCut(0);
        FrameActions()->Append(action);
        this->*def.Field = action;
    }
    sqlWordWrap->SetAutoCheck(true);
    sqlWordWrap->setCheckable(true);
    sqlWordWrap->SetGroupIndex(1);
}

// Writes the panel texts again in the new language. Panel 3 serves two purposes, and the read-only
// mark takes precedence over the typing mode.
void TMemoEditFrame::ApplyLanguage()
{
    WritePanel(1, CaretText());
    WritePanel(2, FModified ? Loc("sModified", "Modified") : QString());
    if (GetReadOnly())
        WritePanel(3, Loc("sReadOnly", "Read Only"));
    else
        WriteModePanel();
}

// -- text and flags ----------------------------------------------------------------------------

QString TMemoEditFrame::GetText() const
{
    return FMemo->Text();
}

void TMemoEditFrame::SetText(const QString& text)
{
    FMemo->SetText(text);
}

// Updates nest by count: only the first begin cuts the connection and only the matching last end
// restores it. Two begins and two ends take the count through 1, 2, 1 and 0. Changes made in
// between are not reported afterwards.
void TMemoEditFrame::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        disconnect(FTextConnection);
}

void TMemoEditFrame::EndUpdate()
{
    // Without this test a stray end would bring the count to -1, and the next begin, finding -1
    // instead of 0, would not cut the connection.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        FTextConnection = connect(FMemo, &TSyntaxMemo::TextChanged, this, &TMemoEditFrame::MemoTextChanged);
}

// Returns at once when the flag already has the value, so steady typing writes the panel only at
// the first change. Only clearing is passed on to the memo's own flag.
void TMemoEditFrame::SetModified(bool value)
{
    if (FModified == value)
        return;
    WritePanel(2, value ? Loc("sModified", "Modified") : QString());
    FModified = value;
    if (!value)
        FMemo->SetModified(false);
}

// The text is emptied inside an update, so neither OnChange nor Changed fires. The caret and the
// flag are reset after it.
void TMemoEditFrame::Clear()
{
    BeginUpdate();
    FMemo->SetText(QString());
    EndUpdate();
    FMemo->SetCaretPos(QPoint(0, 0));
    SetModified(false);
}

bool TMemoEditFrame::GetReadOnly() const
{
    return FMemo->ReadOnly();
}

void TMemoEditFrame::SetReadOnly(bool value)
{
    FMemo->SetReadOnly(value);
    WritePanel(3, value ? Loc("sReadOnly", "Read Only") : QString());
}

bool TMemoEditFrame::GetWordWrap() const
{
    // The memo itself holds the wrap state, and any mode other than none counts as wrapped.
    return FMemo->wrapMode() != QsciScintilla::WrapNone;
}

void TMemoEditFrame::SetWordWrap(bool value)
{
    FMemo->setWrapMode(value ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

// -- status panels -----------------------------------------------------------------------------

QString TMemoEditFrame::CaretText() const
{
    // The caret counts from zero with x as the column, and the panel shows column before line,
    // both from one. A caret of x 0 and y 4 gives 1 and 5, each padded to five places.
    const QPoint caret = FMemo->CaretPos();
    return QString::asprintf("%5d:%5d", caret.x() + 1, caret.y() + 1);
}

// The frame's own bar always belongs to it. A shared bar belongs to the memo whose tag was written
// to it last, and with no bar the answer is false.
bool TMemoEditFrame::OwnsStatusBar() const
{
    return FStatusBar && (FStatusBar == FOwnBar || FStatusBar->property("Tag").toInt() == FMemo->Tag());
}

// FStatusBar is a guarded pointer, so once the owner's window has deleted a shared bar it reads as
// null and the write is dropped. A negative index is not tested; callers pass 1 to 3.
void TMemoEditFrame::WritePanel(int index, const QString& text)
{
    // A bar of fewer panels skips the write.
    if (!FStatusBar || index >= FStatusBar->PanelCount())
        return;
    FStatusBar->SetPanelText(index, text);
}

// The shared setting wins over the memo's own mode, which is asked only when there are no
// settings.
void TMemoEditFrame::WriteModePanel()
{
    TEditorProperties* settings = EditorSettings();
    const bool overwrite = settings ? settings->General.ReplaceMode : FMemo->overwriteMode();
    WritePanel(3, overwrite ? Loc("sOverWriteMode2", "Overwrite") : Loc("sInsertMode2", "Insert"));
}

// Panels from 4 on are blanked because a shared bar may still show what its previous user wrote
// there. Panel 0 is left untouched.
void TMemoEditFrame::RefreshPanels()
{
    WritePanel(1, CaretText());
    WritePanel(2, FModified ? Loc("sModified", "Modified") : QString());
    WriteModePanel();
    if (FStatusBar)
        for (int i = 4; i < FStatusBar->PanelCount(); ++i)
            FStatusBar->SetPanelText(i, QString());
}

// The typing mode is applied even without a bar, so a frame picks up a mode that was switched in
// another one. Writing the tag makes OwnsStatusBar false for the frame that had the shared bar
// before.
void TMemoEditFrame::TakeStatusBar()
{
    if (TEditorProperties* settings = EditorSettings())
        FMemo->setOverwriteMode(settings->General.ReplaceMode);
    if (!FStatusBar)
        return;
    FStatusBar->setProperty("Tag", FMemo->Tag());
    RefreshPanels();
}

// The own bar is hidden while another one is in use. A memo without a tag gets one from the low 31
// bits of its address, which keeps the int from being negative: an address ending in 8ABCDE00 hex
// gives 0ABCDE00. The tag has to exist before TakeStatusBar writes it to the bar.
void TMemoEditFrame::SetStatusBar(TStatusBar* bar)
{
    FStatusBar = bar ? bar : FOwnBar;
    FOwnBar->setVisible(FStatusBar == FOwnBar);
    if (FStatusBar == FOwnBar)
        return;
    // The tag names the memo that owns a shared bar.
    if (FMemo->Tag() == 0)
        FMemo->SetTag(int(reinterpret_cast<quintptr>(FMemo) & 0x7FFFFFFF));
    TakeStatusBar();
}

// -- menu --------------------------------------------------------------------------------------

void TMemoEditFrame::SetMenuManager(TBarManager* manager)
{
    FreeFramePopup(FPopupMenu);
    // BuildPopupMenu reads this field, so it is set before the build.
    FMenuManager = manager;
    if (manager)
        BuildPopupMenu();
}

void TMemoEditFrame::BuildPopupMenu()
{
    FPopupMenu = BuildFramePopup(FMenuManager, objectName(), QStringLiteral("MemoEditFramePopupMenu"),
                                 {{sqlUndo, false},
                                  {sqlRedo, false},
                                  {sqlCut, true},
                                  {sqlCopy, false},
                                  {sqlPaste, false},
                                  {sqlSelectAll, false},
                                  {sqlDropMarker, true},
                                  {sqlCollectMarker, false},
                                  {sqlSwapMarker, false},
                                  {sqlSearch, true},
                                  {sqlReplace, false},
                                  {sqlSearchNext, false},
                                  {sqlIncrementalSearch, false},
                                  {sqlPrint, true},
                                  {sqlWordWrap, true}},
                                 {sqlWordWrap});
    // Runs MenuOpening at each popup, so that the menu reflects the current text, selection and
    // key mapping.
    FPopupMenu->OnPopup = [this](TBarPopupMenu*, bool&) { MenuOpening(); };
}

// Refreshes the actions, then looks up the keys of each command in the active scheme, so a changed
// mapping shows at the next opening. Word wrap has no entry here and gets no key text.
void TMemoEditFrame::MenuOpening()
{
    ActionsUpdate();
    const struct {
        TsqlBaseAction* Action;
        int Command;
    } bound[] = {
        {sqlUndo, ecUndo},
        {sqlRedo, ecRedo},
        {sqlCut, ecCut},
        {sqlCopy, ecCopy},
        {sqlPaste, ecPaste},
        {sqlSelectAll, ecSelectAll},
        {sqlDropMarker, ecDropMarker},
        {sqlCollectMarker, ecCollectMarker},
        {sqlSwapMarker, ecSwapMarker},
        {sqlSearch, ecSearch},
        {sqlReplace, ecReplace},
        {sqlSearchNext, ecSearchNext},
        {sqlIncrementalSearch, ecIncrementalSearch},
        {sqlPrint, ecMemoPrint},
    };
    for (const auto& entry : bound) {
        // Old texts are removed first; otherwise a key no longer bound to the command would stay
        // in the menu.
        entry.Action->ClearSecondaryShortCuts();
        if (const QString keys = CommandKeysText(entry.Command); !keys.isEmpty())
            entry.Action->AddSecondaryShortCutText(keys);
    }
}

// Goes through all of the frame's actions, not just those MenuOpening gave keys to, and clears
// primary and secondary keys alike.
void TMemoEditFrame::MenuClosed()
{
    // Closed, the actions carry no keys: every key goes to the memo's own mapping.
    for (TAction* action : FrameActions()->Actions()) {
        action->SetShortCut(0);
        action->SetSecondaryShortCuts({});
        if (auto* sql = qobject_cast<TsqlBaseAction*>(action))
            sql->ClearSecondaryShortCuts();
    }
}

// -- handlers ----------------------------------------------------------------------------------

void TMemoEditFrame::ActionsUpdate()
{
    // In a read-only memo the editing actions are hidden rather than greyed out.
    const bool editable = !GetReadOnly();
    sqlCut->setVisible(editable);
    sqlPaste->setVisible(editable);
    sqlLoadFromFile->setVisible(editable);
    sqlReplace->setVisible(editable);
    for (TAction* action : FrameActions()->Actions())
        if (auto* memoAction = qobject_cast<TsqlBaseMemoAction*>(action))
            memoAction->Refresh();
    // Comes after the loop so that this result stands whatever Refresh has set. Searching again
    // needs a text from an earlier search.
    sqlSearchNext->setEnabled(FSearchEngine->Info && !FSearchEngine->Info->FindText.isEmpty());
}

// The flag is set before the owner is called, so IsModified is already true inside OnChange and
// the Changed handlers. During an update this does not run, as the signal is disconnected.
void TMemoEditFrame::MemoTextChanged()
{
    SetModified(true);
    if (OnChange)
        OnChange(this);
    emit Changed(this);
}

void TMemoEditFrame::MemoCaretPosChanged()
{
    // Keeps a frame that shares a bar from overwriting the caret position of the frame now using
    // it.
    if (!OwnsStatusBar())
        return;
    WritePanel(1, CaretText());
}

void TMemoEditFrame::MemoExecuteCommand(int command)
{
    // A mouse command in a frame without the bar claims it. TakeStatusBar has then written the
    // panels, so nothing is left to do.
    if (command == ecMouseMove && !OwnsStatusBar()) {
        TakeStatusBar();
        return;
    }
    // Carries the typing mode over to the shared settings, which WriteModePanel reads below. A
    // toggle turns a stored false into true, so the panel changes from Insert to Overwrite.
    if (TEditorProperties* settings = EditorSettings()) {
        bool& replace = settings->General.ReplaceMode;
        if (command == ecInsertMode)
            replace = false;
        else if (command == ecOverwriteMode)
            replace = true;
        else if (command == ecToggleInsertMode)
            replace = !replace;
    }
    if (OwnsStatusBar())
        WriteModePanel();
}

void TMemoEditFrame::MemoIncSearchChange()
{
    if (!OwnsStatusBar())
        return;
    // While the search is active, its text takes the place of the caret in panel 1, for example
    // "Search: abc".
    if (FMemo->IncrementalSearchActive()) {
        WritePanel(1, Loc("sSearch", "Search") + QStringLiteral(": ") + FMemo->IncrementalSearchText());
        return;
    }
    const QPoint caret = FMemo->CaretPos();
    WritePanel(1, Loc("sColRowInfo", "Line: %3d   Col: %3d").replace(QStringLiteral("%3d"), QStringLiteral("%1"))
                      .arg(caret.y() + 1, 3)
                      .arg(caret.x() + 1, 3));
}

// The server kind can veto a command before the frame's own rules are looked at. Commands not
// listed in the switch are allowed.
bool TMemoEditFrame::CheckCommand(int command) const
{
    if (IServerKind* kind = GetServerKind(); kind && !kind->IsActionAvailable(command))
        return false;
    // The focus may sit on the memo or on its viewport, and either counts.
    const bool focused = FMemo->hasFocus() || FMemo->viewport()->hasFocus();
    switch (command) {
    case ecCopy:
    case ecCut:
        return FMemo->hasSelectedText() && focused;
    case ecPaste: {
        if (GetReadOnly() || !focused)
            return false;
        // The clipboard may hold no data or only an image, and both refuse the paste, as does an
        // empty text.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasText() && !data->text().isEmpty();
    }
    case ecUndo:
        return FMemo->CanUndo();
    case ecRedo:
        return FMemo->CanRedo();
    case ecMemoPrint:
        return CanPrint();
    case ecSearchNext:
        return FSearchEngine->Info && !FSearchEngine->Info->FindText.isEmpty();
    case ecReplace:
    case ecLoad:
        return !GetReadOnly();
    case ecSave:
        return CanSave();
    default:
        return true;
    }
}

// Checks again because it is public and can be called without going through the memo. False covers
// a disabled or unknown command, a cancelled dialog and a failed load, save or print; the three
// search commands return true whether or not anything was found.
bool TMemoEditFrame::ExtraCommand(int command)
{
    if (!CheckCommand(command))
        return false;
    switch (command) {
    case ecMemoPrint:
        return PrintText();
    case ecSearch:
        Find();
        return true;
    case ecSearchNext:
        FindNext();
        return true;
    case ecReplace:
        Replace();
        return true;
    case ecLoad:
    case ecSave: {
        QString name;
        if (OnFileDialog)
            name = OnFileDialog(command == ecSave);
        else if (command == ecSave)
            name = QFileDialog::getSaveFileName(this, QString(), QString(), Loc("sAllFilesFilter", "All files (*)"));
        else
            name = QFileDialog::getOpenFileName(this, QString(), QString(), Loc("sAllFilesFilter", "All files (*)"));
        // An empty name is how both the file dialogs and OnFileDialog report a cancel.
        if (name.isEmpty())
            return false;
        return command == ecSave ? SaveToFile(name) : LoadFromFile(name);
    }
    default:
        return false;
    }
}

void TMemoEditFrame::Find()
{
    // Replace leaves the engine on its own record, so Find has to point it back.
    FSearchEngine->Info = &FindInfo();
    FSearchEngine->Find();
}

void TMemoEditFrame::FindNext()
{
    // Leaves the record as it is, so it repeats whichever of Find and Replace ran last.
    FSearchEngine->FindNext();
}

void TMemoEditFrame::Replace()
{
    FSearchEngine->Info = &ReplaceInfo();
    FSearchEngine->Replace();
}

// Unlike CheckCommand, this asks for no focus, so a host can use it for its own buttons while the
// memo is not focused.
bool TMemoEditFrame::CanCopy() const
{
    return FMemo->hasSelectedText();
}

bool TMemoEditFrame::CanCut() const
{
    return !GetReadOnly() && FMemo->hasSelectedText();
}

// Looks only at the read-only state; the clipboard is tested in CheckCommand.
bool TMemoEditFrame::CanPaste() const
{
    return !GetReadOnly();
}

bool TMemoEditFrame::CanUndo() const
{
    return !GetReadOnly() && FMemo->CanUndo();
}

// Counts blanks as text, unlike CanPrint: a memo of three spaces can be saved but not printed.
bool TMemoEditFrame::CanSave() const
{
    return FMemo->TextLength() > 0;
}

bool TMemoEditFrame::CanPrint() const
{
    return !FMemo->Text().trimmed().isEmpty();
}

bool TMemoEditFrame::PrintText()
{
    if (!CanPrint())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    SetReportPaperSize(printer);
    printer.setPageOrientation(QPageLayout::Portrait);
    // The margins are left, top, right and bottom, in inches.
    printer.setPageMargins(QMarginsF(0.2167, 0.25, 0.2567, 0.2017), QPageLayout::Inch);
    // A cancelled dialog ends here without a message.
    if (!AskFramePrinter(printer, window(), OnPrintDialog))
        return false;
    // The whole text prints; wrapping follows the memo's.
    if (FMemo->Print(printer, false) > 0)
        return true;
    if (FMemo->length() > 0)
        ShowPrintFailure(window(), PrintFailureText(printer));
    return false;
}

// Reads the whole file into memory before the memo is touched, so a file that cannot be opened
// leaves the old text in place.
bool TMemoEditFrame::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageDialog(file.errorString(), mtError, MsgButton(mbOK));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // UTF-8 when the bytes are valid UTF-8, the local code page otherwise; no mark is taken.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result, and storing it in a QString is what runs the conversion.
    // The error test below is valid only after that. A lone E9 byte, as in "café" saved in a
    // Western code page, is not valid UTF-8, so the same bytes are decoded again with the local
    // code page.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLocal8Bit(bytes);
    // Drops one leading byte order mark if it is still there, or it would become the first
    // character of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Set outside an update, so a loaded file counts as a change by the user: the frame becomes
    // modified and the owner is told.
    FMemo->SetText(text);
    return true;
}

// Writes UTF-8 without a byte order mark, also for text that was loaded in the local code page.
// The modified flag stays as it was.
bool TMemoEditFrame::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(GetText().toUtf8()) < 0) {
        ShowMessageDialog(file.errorString(), mtError, MsgButton(mbOK));
        return false;
    }
    return true;
}

bool TMemoEditFrame::IsSwitchableShortcut(TAction* action) const
{
    return action == sqlSearch || action == sqlReplace || action == sqlSearchNext;
}

bool TMemoEditFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FMemo || watched == FMemo->viewport()) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            if (FPopupMenu) {
                // The unique connection keeps later openings of the same menu from adding another
                // call of MenuClosed.
                if (FPopupMenu->Popup(static_cast<QContextMenuEvent*>(event)->globalPos()) && FPopupMenu->Menu())
                    connect(FPopupMenu->Menu(), &QMenu::aboutToHide, this, &TMemoEditFrame::MenuClosed,
                            Qt::UniqueConnection);
            }
            return true; // the control's own menu stays off
        case QEvent::MouseButtonPress:
            // The call is queued so that it runs after the memo has handled the press. This is how
            // a click hands a shared status bar to this frame. With the frame as context object,
            // the call is dropped if the frame is deleted first, and the press itself still goes
            // on to the memo.
            if (watched == FMemo->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                QMetaObject::invokeMethod(this, [this] { MemoExecuteCommand(ecMouseMove); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

} // namespace harlock
