#pragma once

// The SQL text frame every window places where SQL is edited or shown: the SQL edit frame
// bound to the program's settings, the server kind, the explorer and the search dialogs.

#include "metamodel/servers/NodeKinds.h"
#include "sqleditor/BaseEditFm.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMenu;
class QPrinter;

namespace harlock {

class IServerKind;
class TMetaDatabase;

// What the frame asks of the libraries above it; app/ installs them. While one is missing
// its command is disabled (or, for links and breakpoints, does nothing).
struct TEditFrameHooks {
    // The data export wizard for a query text (name "Query_Result").
    std::function<void(TMetaDatabase* database, const QString& query, const QString& name)> ExportQueryData;
    // Adds a favourite query; the new explorer node or nullptr.
    std::function<QObject*(TMetaDatabase* database, const QString& text)> AddFavoriteQuery;
    // The reports' print module: prints (or previews) the editor text; false leaves it to the
    // frame's own printing.
    std::function<bool(const QString& title, TMetaDatabase* database, const QString& text, bool preview)> PrintText;
    // Asks the explorer to locate an object by name.
    std::function<void(TMetaDatabase* database, const QString& name)> LocateObject;
    // The breakpoint properties dialog of a line in debug mode.
    std::function<void(QWidget* frame, int line)> BreakpointProperties;
    // The editor options dialog.
    std::function<void(QWidget* frame)> EditorOptions;
    // The import support's code-page choice for a script stream; false when cancelled.
    // Without it the frame shows its own code-page dialog.
    std::function<bool(QIODevice* stream, TMetaDatabase* database, bool acceptUnicode, TCharsetType& charset)>
        SelectCodePage;
    // The text an explorer object dropped on the frame inserts (the insert-statement dialog).
    std::function<QString(QObject* explorerObject, TMetaDatabase* database, QWidget* frame)> DropText;
};
TEditFrameHooks& EditFrameHooks();

// The colour elements of the editor: 24 captions, "Default" … "Collation".
constexpr int ColorElementCount = 24;
QString GetColorElementCaption(int index);

// Orders two lists of the same length together (target[i] stays paired with order[i]):
// alphabetically, without case, by the texts of order, or with byName by those of target.
void SortByListOrder(QStringList& target, QStringList& order, bool byName);

// Walks up to the control's window, brings it to the front and focuses it.
void BringParentFormToFront(QWidget* control);

// Files above this size (50 MiB) offer to switch the code features off.
constexpr qint64 LargeScriptFileSize = 52428800;

// One entry of the completion list: what is inserted, what is shown, its object kind.
struct TCompletionEntry {
    QString Name;
    QString Caption;
    int Kind = 0;
};

// The table aliases of a statement: alias (upper case) to the table or view name, from the
// FROM, JOIN, UPDATE and INTO clauses.
QHash<QString, QString> StatementAliases(const QString& statement);

// A stretch of a memo's text, in characters.
struct TTextSpan {
    int64_t Start = 0;
    int64_t End = 0;
};
// The statement around offset: after the last ";" before it up to the next ";" (or the
// text's ends), looked for over at most maxLines lines each way.
TTextSpan StatementSpanAround(TSyntaxMemo* memo, int64_t offset, int maxLines = 2000);
// The PSQL variables and parameters a text declares: DECLARE [VARIABLE] names and the
// parameters of a procedure, function or EXECUTE BLOCK header and of its RETURNS list.
QStringList PsqlVariableNames(const QString& text);
// The table of the trigger a text creates or alters ("TRIGGER name FOR table" or "... ON
// table"); empty when it holds none.
QString TriggerTableOfText(const QString& text);

// Prints the text with a title and page numbers on A4, or on Letter when paperSize is 1.
// False when the printer cannot start the document.
bool PrintEditorText(QPrinter* printer, const QString& title, const QString& text, int paperSize);

class TEditFrame : public TBaseEditFrame {
    Q_OBJECT
public:
    // Kinds of completion entries: fields, keywords, functions, the "all fields" entry.
    static constexpr int FieldKind = 203;
    static constexpr int KeywordKind = nkSQLKeywords;
    static constexpr int FunctionKind = nkSQLFunctions;

    explicit TEditFrame(QWidget* parent = nullptr, TSQLUniSyn* syn = nullptr);
    ~TEditFrame() override;

    void AfterConstruction() override;
    TBaseSQLFormatterOptions* GetFormatterOptions() const override;
    // The active keyboard templates of the settings become the frame's code templates.
    void LoadKeyTemplates();

    TMetaDatabase* GetDatabase() const;
    // Binds the frame to a database: server type, dialect, quoting, controls adapted.
    void SetDatabase(TMetaDatabase* database);

    // Switches the code features (analyser, highlighting, completion, links, misprints).
    void SetEditFrameOption(bool disableCodeFeatures);
    bool CodeFeaturesDisabled() const { return FCodeFeaturesDisabled; }

    // The report title of print and preview; empty: "Content of SQL editor".
    QString ReportTitle;
    QString EffectiveReportTitle() const;
    // Object kind whose names the next completion list shows alone; -1 none.
    int RequestedKind = -1;
    // The table OLD and NEW stand for in completion; empty: the trigger the text defines.
    QString TriggerTableName;
    // Re-reads the aliases of the caret's statement and the text's variables for their
    // highlighting; without force only when the caret left the statement or the text changed.
    void RefreshWordHighlights(bool force);
    // Keywords added to every completion list, each with its object kind (0 plain keyword).
    QList<QPair<QString, int>> KeywordList;

    TAction* aExportSelQuery() const { return FExportSelQuery; }
    QMenu* MarkersMenu() const { return FMarkersMenu; }
    QMenu* DebugMenu() const { return FDebugMenu; }
    QMenu* ToggleBookmarksMenu() const;
    QMenu* GotoBookmarksMenu() const;
    QMenu* QuickCodeMenu() const;
    // Where the next editor menu opens, in the editor's coordinates (set by a right click).
    void SetPopupPoint(const QPoint& point) { FPopupPoint = point; }
    // The number of misprints the checker finds in the text.
    int MisprintCount() const;

    // Events for the owner.
    std::function<void(const QPoint& pos, const QString& name, int kind)> OnLinkClicked;
    std::function<void(QObject* node, bool fromSelection)> OnFavoriteAdded;
    std::function<void()> OnCharPopupClosed;
    std::function<void()> OnCompletionPopupShown;
    std::function<void(QMenu* menu)> OnContextMenuShown;

    // The animation of the marker or bookmark last set while it runs.
    TMarkerAnimation* MarkerAnimation() const { return FAnimation; }
    void AnimateMarker();

    // The entries the completion list shows for the caret now.
    QList<TCompletionEntry> CompletionEntries() const;

    // A click on the identifier link name at offset: in debug mode the owner hears of a data
    // object of that name; otherwise the explorer is asked to locate it.
    void LinkClicked(const QString& name, int64_t offset);

    // Drops an explorer object at the caret (what a drop from the explorer does).
    void InsertExplorerObject(QObject* explorerObject);
    // Selected query to the export wizard; the information box when it is no query.
    void ExportSelectedQuery();
    // Prints or previews the text.
    void PrintOrPreview(bool preview);

    bool SelectCodePage(QIODevice* stream, QObject* database, bool acceptUnicode, TCharsetType& charset) override;

protected:
    bool IsCommandAvailable(int command) const override;
    bool ShowReplaceDialog(const QString& findText, bool selectionOnly) override;
    bool ShowFindDialog() override;
    void BuildEditorMenu() override;
    void EditorMenuPopup(QMenu* menu) override;
    void DisableFrameActions() override;
    void GetCommentSyntax(TCommentSyntax& syntax) override;
    void AddMisprintToDictionary() override;
    void CorrectMisprintWith() override;
    void EditBreakpointProperties() override;
    void BeforeLoadFile(const QString& fileName) override;
    void SetupEditor() override;
    void AddToFavorites() override;
    void GetCompletionItems(QStringList& items) override;
    QString CompletionCaption(const QString& item) const override;
    QString CompletionInsertText(const QString& item, const QString& token) override;
    // The members (fields) of a table or view; empty when it is neither.
    virtual QStringList QualifierMembers(const QString& name) const;
    // The procedures (kind 26) and functions (kind 27) of a package of the bound database;
    // empty when there is no such package.
    virtual QList<TCompletionEntry> PackageMembers(const QString& name) const;
    // The names of one object kind in the bound database.
    virtual QStringList ObjectNames(int kind) const;
    bool FlavourCommand(int command) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The server object's signatures of a built-in function or a routine of the database.
    bool GetParameterHint(const QString& routine, QStringList& signatures) override;
    void CharPopupClosed() override;
    void CaretPosChanged(QPoint pos) override;

    // Boxes; tests replace them.
    virtual bool AskQuestion(const QString& text);
    virtual bool AskQuestionWithCheck(const QString& text, const QString& checkCaption, bool& checked);
    virtual bool AskText(const QString& caption, const QString& prompt, QString& value);
    virtual void ShowInformation(const QString& text);
    // Stores the auto-correction lists at once.
    virtual void SaveAutoCorrection();
    // Runs the frame's own preview window; false when nothing was shown.
    virtual bool RunPreview(QPrinter* printer);

private:
    void CheckFileSize(const QString& fileName);
    // Reads the stale names of tables and views on a worker; the window waits, painting.
    void ReadCompletionNames(IServerKind* serverKind, TMetaDatabase* database);
    void RemoveMisprintEverywhere(const QByteArray& word);
    TSubstitution* FindSubstitution(const QByteArray& word) const;
    bool IsKnownMisprint(const QByteArray& word) const;

    QPointer<TMetaDatabase> FIFDatabase;
    bool FCodeFeaturesDisabled = false;
    TAction* FExportSelQuery = nullptr;
    QMenu* FMarkersMenu = nullptr;
    QMenu* FDebugMenu = nullptr;
    QPoint FPopupPoint{-1, -1};
    QHash<QString, TCompletionEntry> FCompletion;
    QPointer<TMarkerAnimation> FAnimation;
    TTextSpan FAliasSpan{0, -1};
    uint64_t FAliasRevision = ~uint64_t(0);
    uint64_t FVariableRevision = ~uint64_t(0);
};

} // namespace harlock
