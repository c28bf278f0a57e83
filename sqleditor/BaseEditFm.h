#pragma once

#include "foundation/charsets/Charsets.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/ShortCuts.h"
#include "shell/BaseFm.h"
#include "sqleditor/EditFramePopups.h"
#include "sqleditor/EncodeThread.h"
#include "widgets/core/StatusBar.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QPoint>
#include <QRect>
#include <QProgressBar>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QKeyEvent;
class QMenu;
class QToolBar;
class QToolButton;

namespace harlock {

class TAction;
class TSQLUniMemo;
class TSQLUniSyn;
class TsqlBaseAction;
class TsqlCustomCommandAction;
class TWaitingFrame;
class TBaseSQLFormatterOptions;
class TSQLFormat;

// Comment markers of a text: block style (0) wraps, line style (1) prefixes every line.
struct TCommentSyntax {
    QString BeginMarker = QStringLiteral("/*");
    QString EndMarker = QStringLiteral("*/");
    int Style = 0;
};

// The text with its comment toggled: block markers removed when both occur, added when
// neither does, the text unchanged when only one does; line markers taken off the lines
// that start with one (after blanks) and put in front of the others.
QString ToggleCommentText(const QString& text, const TCommentSyntax& syntax);

// What a text change does to the completion list.
enum TCompletionTrigger { ctNone, ctCloseList, ctCloseAndTemplate, ctStartDelay };
struct TCompletionState {
    bool CodeCompletion = false;
    int32_t CodeSensitivity = 0;
    bool UseKeyboardTemplate = false;
    bool ListShowing = false;
    int32_t TypedCount = 0; // counted with this change
};
// The reaction to a change at position of count characters (> 0 inserted, < 0 removed) in
// the text as it is after the change.
TCompletionTrigger CompletionTrigger(const QString& text, int64_t position, int64_t count,
                                     const TCompletionState& state);
// The same on a window of the text that starts at windowStart and holds the characters next
// to the change, in a text of length characters.
TCompletionTrigger CompletionTrigger(const QString& window, int64_t windowStart, int64_t length, int64_t position,
                                     int64_t count, const TCompletionState& state);
// A word character of completion: letter, digit, @ # $ % _ and, with dot, the full stop.
bool IsCompletionWordChar(QChar c, bool withDot);

// A line number typed into the go-to box, limited to 1..lineCount; false when no integer.
bool ClampLineNumber(const QString& answer, int lineCount, int& line);

// The name in the save dialog after another file type was picked: the name up to its first
// full stop with the pattern's extension ("*.zsql" gives ".zsql"; "*.*" appends nothing).
// Only the file name part is cut, never a folder of the path.
QString ChangeSaveFileType(const QString& fileName, const QString& pattern);

// The text a code template inserts: an Advanced template the login name (of the database,
// or the user's), any other its code without trailing line breaks.
QString TemplateInsertText(const QString& code, bool advanced, const QString& login);
// A key template's text with its markers expanded: "<paste>" the clipboard text, "<date>"
// and "<time>" now, "<author>" the author, input markers removed; caret: where "<caret>"
// stood (-1 without one).
QString ExpandTemplateMarkers(const QString& text, const QString& clipboard, const QString& author, int* caret);
// The markers of key templates in the new and the old syntax.
enum TTemplateMarker : int { tmAuthor, tmTime, tmDate, tmCaret, tmPaste };
QString TemplateMarkerText(TTemplateMarker marker, bool oldStyle);
// A key template's text with its markers converted from the new syntax ("<caret>",
// "<paste>", "<date>", "<time>", "<author>") to the old ("|", "#", "#Date", "#Time",
// "#Author") or back; input markers stay.
QString ConvertTemplateMarkers(const QString& text, bool toOldStyle);
// How an expanded key template is written (TemplateCase of the key templates).
enum TTemplateCase : int { tcAsIs, tcUpperCase, tcLowerCase, tcFirstUpper };
// The template's own words in that case (before its markers are expanded): quoted strings
// and identifiers keep theirs. First upper: every word's first letter upper case, the rest
// lower.
QString ApplyTemplateCase(const QString& text, int templateCase);
// The login name of the user running the program (at most 511 characters).
QString CurrentUserName();

// The search engine's view of an editor control: find, replace and marks on its text.
std::unique_ptr<ISearchMemo> CreateMemoSearch(TSQLUniMemo* memo);

// A code template of the template popup.
struct TCodeTemplate {
    QString Name;
    QString Description;
    QString Code;
    // Inserts the login name instead of its code.
    bool Advanced = false;
    // The code's markers are in the old syntax.
    bool OldStyle = false;
};

// The pane around the SQL editor control of every window that edits SQL: settings, status
// panels, completion triggers, highlighters, comments, find and replace, menus, macros,
// bookmarks and files in any character set or as compressed scripts.
class TBaseEditFrame : public TBaseFrame {
    Q_OBJECT
public:
    // syn: the shared analyser; without one the frame keeps its own.
    explicit TBaseEditFrame(QWidget* parent = nullptr, TSQLUniSyn* syn = nullptr);
    ~TBaseEditFrame() override;

    void AfterConstruction() override;

    TSQLUniMemo* smmEdit() const { return FMemo; }

    // Text.
    void SetText(const QString& text);
    QString GetText() const;
    void Clear();
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool ShowModified() const { return FShowModified; }
    void SetShowModified(bool value) { FShowModified = value; }
    QPoint GetCaretPos() const;

    // Status bar lent by the owner window (not owned).
    void SetStatusBar(TStatusBar* bar);
    // Makes this editor the owner of a shared status bar; false when it already was.
    bool TakeStatusBar();
    TStatusBar* StatusBar() const { return FStatusBar; }
    void SetProgressBar(QProgressBar* bar) { FProgressBar = bar; }
    int MessagePanel() const { return FMessagePanel; }
    void RefreshStatusPanels();
    void ShowCharsetPanel();
    void SetEditStatusPanel(int panel, const QString& text, bool refresh);

    TCharsetType Charset() const { return FCharset; }
    void SetCharset(TCharsetType value);

    // Settings (not owned); applied when set and again when they change.
    void SetEditorProperties(TEditorProperties* value);
    void ApplyEditorSettings();
    // The syntax analyser takes the server type and dialect of the database.
    void ApplyServerType();
    void SetDebugMode(bool value);
    bool IsDebugMode() const;

    // Database the text belongs to; used for the template login and the code-page dialog.
    QObject* Database() const { return FDatabase; }
    void SetDatabase(QObject* database, const QString& loginName = {});

    // Comments, misprints, names.
    void ToggleComment();
    QStringList& SkippedMisprints() { return FSkippedMisprints; }
    // Whether the misprint highlighter marks the word.
    bool IsMisprint(const QString& word) const;
    QStringList Corrections(const QString& word) const;
    bool IsMisprintAtCaret() const;
    // Replaces every misprint of the text that is not skipped by its first correction.
    void CorrectAllMisprints();
    QStringList& AliasNames() { return FAliasNames; }
    QStringList& VariableNames() { return FVariableNames; }
    QStringList& ExtraNames() { return FExtraNames; }
    bool IsVariableMarked(const QString& word) const;
    bool MisprintHighlighting() const { return FMisprintsOn; }
    // Marks the misprints and variables of the lines in view (after the text settled).
    void HighlightWords();
    int MisprintRangeStyle() const { return FMisprintStyle; }
    // Aliases are marked only in the statement they were read from.
    void SetAliasRange(int64_t start, int64_t end);
    int AliasRangeStyle() const { return FAliasStyle; }
    bool IsAliasMarked(const QString& word) const;
    int VariableRangeStyle() const { return FVariableStyle; }
    // Clears the resolutions and analyses the text again.
    void Reanalyze();

    // Actions and menus.
    TAction* FindBookmarkAction(int number, bool toggle) const;
    TAction* FindFrameAction(const QString& name) const;
    void AddCommandShortcutText(int command, TAction* action);
    void FrameActionsUpdate();
    // After a language change: command actions refreshed from the command table, editor keys
    // taken off the actions again.
    void LanguageChanged();
    QMenu* EditorMenu() const { return FEditorMenu; }
    QMenu* GutterBagMenu() const { return FGutterBagMenu; }
    TAction* aMacroRecord() const { return FMacroRecord; }
    TAction* aMacroExecute() const { return FMacroExecute; }
    QToolBar* tbMacroState() const { return FMacroBar; }
    TWaitingFrame* frmWaiting() const { return FWaiting; }
    // Opens the editor menu's preparation (as at a right click) without showing it.
    void PrepareEditorMenu() { EditorMenuPopup(FEditorMenu); }
    // The gutter-bag menu for the bookmarks of a line, prepared; selection tells whether the
    // line holds selected text.
    void PrepareGutterBagMenu(const QList<int>& bookmarks, bool selection);

    // Go to line: asks and moves the caret.
    void GotoLineNumber();

    // Find and replace through the shared search requests.
    TSearchingEngine* SearchEngine() const { return FSearchEngine.get(); }

    // Files.
    bool LoadFromFile(QString& fileName, bool ask, const QString& defaultFolder = {},
                      TCharsetType charset = ctUndefined);
    bool SaveToFile(QString& fileName, bool ask, bool overwritePrompt = true,
                    const QString& defaultFolder = {});
    void StopLoading(bool wait);
    bool IsLoading() const { return !FLoadFinished; }
    bool LoadFailed() const { return FLoadFailed; }
    bool Interrupted() const { return FInterrupted; }
    bool CharsetChosen() const { return FCharsetChosen; }
    const TCompressedSaveHeader& CompressedHeader() const { return FCompressedHeader; }
    QString CompressedFileName() const { return FCompressedFileName; }
    QString TempFileName() const;

    // Manual charset choice; the base shows the code-page dialog. True when one was taken.
    virtual bool SelectCodePage(QIODevice* stream, QObject* database, bool acceptUnicode,
                                TCharsetType& charset);

    // Events.
    std::function<void(TBaseEditFrame*)> OnChange;
    std::function<void(TBaseEditFrame*)> OnChanging;
    std::function<void(TSQLUniMemo*, QPoint)> OnCaretPosChanged;
    std::function<void(TBaseEditFrame*)> OnStop;
    std::function<void(int command, bool& result, bool& handled)> OnExtraCommand;
    std::function<void(QObject*)> OnEditorPopup;
    // Fires when a load ends (text in place or not).
    std::function<void(TBaseEditFrame*)> OnLoadFinished;

    // State the flavour reads.
    bool FCommandFlag = true;
    int FLastCommand = -1;
    int TypedCount() const { return FTypedCount; }
    // The completion list: shown by its delay timer or command 1009.
    bool CompletionListShowing() const;
    bool CompletionDelayActive() const { return FCompletionTimer.isActive(); }
    void CloseCompletionList();
    // The list popup once it opened ("acTable"), else null.
    TCompletionListPopup* CompletionList() const { return FCompletionList; }
    // Times the template popup ran for a blank typed after a word.
    int TemplateRuns() const { return FTemplateRuns; }
    // The templates of the popup (the flavour fills them).
    QList<TCodeTemplate>& CodeTemplates() { return FTemplates; }
    // How expanded templates are written (a TTemplateCase).
    int TemplateCase() const { return FTemplateCase; }
    void SetTemplateCase(int value) { FTemplateCase = value; }
    // Inserts a template in place of the word before the caret.
    void ApplyTemplate(const TCodeTemplate& codeTemplate, int64_t wordStart, int64_t wordEnd);
    QMenu* TemplatePopup() const { return FTemplatePopup; }

    // Parameter hint (command 1010, or typing "(" with automatic hints on): the signatures
    // of the routine whose argument list holds the caret, the caret's argument in bold; it
    // follows the caret and closes when the caret leaves the list, on Escape or focus loss.
    void ShowParameterHint();
    void CloseParameterHint();
    bool ParameterHintShowing() const;
    TParameterHintPopup* ParamCompletion() const { return FParamHint; }
    const TParameterContext& ParameterHintContext() const { return FHintContext; }
    // Shown for a routine without parameters.
    QString NoParamStr;
    // Select-character popup (command 703): the chosen character is typed at the caret.
    void ShowSelectCharacter();
    TSelectCharacterPopup* SelectCharacterPopup() const { return FCharPopup; }

protected:
    // The parameter signatures of a routine, one per overload (an empty one: no parameters);
    // false when the routine is unknown. The base knows none.
    virtual bool GetParameterHint(const QString& routine, QStringList& signatures) { return false; }
    // The select-character popup closed.
    virtual void CharPopupClosed() {}
    // Virtual operations of the frame.
    virtual void PrepareSearchDialog(QWidget* dialog) {}
    virtual bool IsEditorKeyAction(TAction* action) const;
    virtual TEditorProperties* GetEditorProperties() const { return FEditorProperties; }
    // The stored formatter settings; none in the base frame.
    virtual TBaseSQLFormatterOptions* GetFormatterOptions() const { return nullptr; }
    // The memo's formatter takes the formatter settings, the right margin and the tabs.
    void ReadFormatterParams(TSQLFormat* format);
    virtual bool IsCommandAvailable(int command) const { return true; }
    bool HasProgressBar() const { return FProgressBar != nullptr; }
    virtual bool ShowReplaceDialog(const QString& findText, bool selectionOnly);
    virtual bool ShowFindDialog();
    virtual void AddExtraItems(QStringList& items, QStringList& details) {}
    virtual void CaretPosChanged(QPoint pos);
    virtual void BuildEditorMenu();
    virtual void EditBreakpointProperties() {}
    virtual void GetCommentSyntax(TCommentSyntax& syntax) {}
    virtual void AddMisprintToDictionary() {}
    virtual void CorrectMisprintWith() {}
    virtual void EditorMenuPopup(QMenu* menu);
    virtual void DisableFrameActions();
    virtual void SetupLocalizer() {}
    virtual void BeforeLoadFile(const QString& fileName) {}
    virtual void SetupEditor() {}
    virtual void AddToFavorites() {}
    // Asks for a line number; false when cancelled. The base shows the input box.
    virtual bool AskLineNumber(const QString& caption, QString& value);
    // The open and save dialogs; false when cancelled. charsetCaption: the charset box.
    virtual bool ExecuteOpenDialog(QString& fileName, const QString& folder, QString& charsetCaption);
    virtual bool ExecuteSaveDialog(QString& fileName, const QString& folder, bool overwritePrompt,
                                   QString& charsetCaption, bool& dontAddBOM);
    // Completion items of the list; the base has none.
    virtual void GetCompletionItems(QStringList& items) {}
    // How a completion item shows in the list and what choosing it inserts in place of the
    // word before the caret (token); the base shows and inserts the item.
    virtual QString CompletionCaption(const QString& item) const { return item; }
    virtual QString CompletionInsertText(const QString& item, const QString& token) { return item; }
    // Shows an error box; tests replace it.
    virtual void ShowError(const QString& message);
    // Editor commands of 1000 and above that the base does not handle; false when unknown.
    virtual bool FlavourCommand(int command) { return false; }
    // The word at the caret and its replacement.
    QString CaretWord() const { return WordAtCaret(); }
    void ReplaceCaretWord(const QString& word) { ReplaceWordAtCaret(word); }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs the window's action of the key's shortcut; false when none took it.
    bool RunWindowShortcut(const QKeyEvent& key);
    // Opens the completion list at the caret now (command 1009).
    void ShowCompletionList();

private:
    void CreateActions();
    void BuildGutterBagMenu();
    void RemoveActionShortcuts();
    void TextChanged(qint64 offset, qint64 removed, qint64 inserted);
    void EditMChange(int64_t position, int64_t count, int lineChange);
    bool CheckCommand(int command) const;
    void InsertCompletion(const QString& item);
    // The caret's line on the screen.
    QRect CaretLineRect() const;
    bool ExtraCommand(int command);
    void CommandExecuted(int command);
    // The keyboard run expands a template whose name stands before the typed blank; the
    // command shows the popup of the templates starting with the word before the caret.
    void RunTemplatePopup(bool fromKeyboard, int64_t position);
    void MacroRecorderChange();
    void RecordMacro();
    void PlayMacro();
    void LoaderFinished();
    void LoaderReport(int code, intptr_t value, const QString& text);
    void RefreshModePanels();
    void SkipMisprint(bool all);
    // Auto-correction while typing: the word before a typed separator is corrected.
    void AutoCorrectBefore(int64_t position);
    QString WordAtCaret() const;
    void ReplaceWordAtCaret(const QString& word);
    void GutterClicked(int band, int line);
    // Below the caret, in global coordinates.
    QPoint CaretScreenPoint() const;
    void RefreshParameterHint();

    std::unique_ptr<TSQLUniSyn> FOwnSyn;
    TSQLUniMemo* FMemo = nullptr;
    QPointer<TEditorProperties> FEditorProperties;
    QPointer<QObject> FDatabase;
    QString FDatabaseLogin;
    TCharsetType FCharset = ctUndefined;
    bool FModified = false;
    bool FReadOnly = false;
    int FUpdateCount = 0;
    bool FShowModified = true;
    bool FSettingText = false;
    QPointer<TStatusBar> FStatusBar;
    QPointer<QProgressBar> FProgressBar;
    TWaitingFrame* FWaiting = nullptr;
    int FMessagePanel = 6;
    std::unique_ptr<class TFrameSearchMemo> FSearchMemo;
    std::unique_ptr<TSearchingEngine> FSearchEngine;
    int FTypedCount = 0;
    int FTemplateCase = tcAsIs;
    QStringList FSkippedMisprints;
    QStringList FAliasNames;
    QStringList FVariableNames;
    QStringList FExtraNames;
    bool FMisprintsOn = false;
    bool FAliasesOn = false;
    bool FVariablesOn = false;
    QList<QPair<QString, TShortCut>> FActionShortcuts;
    QMenu* FEditorMenu = nullptr;
    QMenu* FGutterBagMenu = nullptr;
    QMenu* FToggleBookmarksMenu = nullptr;
    QMenu* FGotoBookmarksMenu = nullptr;
    QMenu* FQuickCodeMenu = nullptr;
    QMenu* FBagToggleMenu = nullptr;
    QMenu* FBagGotoMenu = nullptr;
    QList<QAction*> FSuggestionItems;
    TAction* FMacroRecord = nullptr;
    TAction* FMacroExecute = nullptr;
    QToolBar* FMacroBar = nullptr;
    QAction* FTbExecute = nullptr;
    QAction* FTbRecord = nullptr;
    QAction* FTbStop = nullptr;
    QTimer FCompletionTimer;
    QTimer FHighlightTimer;
    int FMisprintStyle = -1;
    int FVariableStyle = -1;
    int FAliasStyle = -1;
    int64_t FAliasRangeStart = 0;
    int64_t FAliasRangeEnd = -1;
    std::vector<TStyledRange> FWordRanges;
    TCompletionListPopup* FCompletionList = nullptr;
    // What the list's rows insert (their captions may differ).
    QStringList FCompletionItems;
    int FTemplateRuns = 0;
    QList<TCodeTemplate> FTemplates;
    QMenu* FTemplatePopup = nullptr;
    TParameterHintPopup* FParamHint = nullptr;
    TParameterContext FHintContext;
    TSelectCharacterPopup* FCharPopup = nullptr;
    std::unique_ptr<TEncodeThread> FEncodeThread;
    std::unique_ptr<QTemporaryFile> FTempFile;
    bool FLoadFinished = true;
    bool FLoading = false;
    bool FLoadFailed = false;
    bool FInterrupted = false;
    bool FCharsetChosen = false;
    bool FFirstOpen = true;
    bool FFirstSave = true;
    TCompressedSaveHeader FCompressedHeader;
    QString FCompressedFileName;
    QString FLoadFileName;
};

} // namespace harlock
