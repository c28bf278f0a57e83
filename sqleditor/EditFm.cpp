/*
 * Extends the base edit frame into the SQL editor, with its menu, printing, misprint dictionary,
 * completion, links and drops. Work of the application goes out through the functions in
 * EditFrameHooks, each tested before use, and server-specific work through the server kind, which
 * may be null. Caret moves lead to RefreshWordHighlights, which finds aliases and variables in the
 * text by regular expressions. Completion is collected in CompletionEntries and kept by
 * GetCompletionItems, so that the later caption and insert-text calls can look an item up by name.
 * FCodeFeaturesDisabled switches the analysis and the completion off for the whole frame.
 */
#include "sqleditor/EditFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "servers/SQLEditorAids.h"
#include "sqleditor/CompletionColumns.h"
#include "sqleditor/SqlFrameTexts.h"
#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibDatabase.h"
#include "servers/IFServer.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/FindTextF.h"
#include "sqleditor/ReplaceTextF.h"
#include "sqleditor/SQLActns.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Actions.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/print/PrintPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <numeric>

namespace harlock {

namespace {

// The server's editor aids look at the editor's database and its repository: the frame's
// own for the life of the scope (the repository only where the frame has a database), then
// what they looked at before.
class TEditorDatabaseScope {
public:
    explicit TEditorDatabaseScope(TMetaDatabase* database)
        : FSavedDatabase(EditorDatabaseHook()), FSavedRepository(EditorRepositoryHook())
    {
        // The hooks hold a guarded pointer: should the database be deleted while the scope lives,
        // they answer null instead of a dangling address.
        QPointer<TMetaDatabase> guarded(database);
        EditorDatabaseHook() = [guarded] { return guarded.data(); };
        if (database && database->GetRepository())
            EditorRepositoryHook() = [guarded] { return guarded ? guarded->GetRepository() : nullptr; };
    }
    ~TEditorDatabaseScope()
    {
        EditorDatabaseHook() = std::move(FSavedDatabase);
        EditorRepositoryHook() = std::move(FSavedRepository);
    }
    // A copy would put the saved hooks back a second time, so copying is ruled out.
    TEditorDatabaseScope(const TEditorDatabaseScope&) = delete;
    TEditorDatabaseScope& operator=(const TEditorDatabaseScope&) = delete;

private:
    std::function<TMetaDatabase*()> FSavedDatabase;
    std::function<TMetaRepository*()> FSavedRepository;
};

// The kind whose caption stands before a statement's alias in the completion list.
constexpr int AliasKind = 313;

QMenu* subMenuTitled(QMenu* menu, const QString& title)
{
    // The match is by the shown title, so callers must pass the same localized text the menu was
    // built with. A missing sub-menu gives null.
    for (QAction* item : menu->actions())
        if (item->menu() && item->text() == title)
            return item->menu();
    return nullptr;
}

// The item after which to insert, found by the action it shows.
QAction* itemAfter(QMenu* menu, QAction* action)
{
    const QList<QAction*> items = menu->actions();
    const qsizetype index = items.indexOf(action);
    // A null result covers both a missing action and one that stands last. QMenu inserts before a
    // null action by appending, so in both cases new items land at the end of the menu.
    return index >= 0 ? items.value(index + 1) : nullptr;
}

} // namespace

TEditFrameHooks& EditFrameHooks()
{
    // One instance serves all frames; a hook set here takes effect everywhere at once.
    static TEditFrameHooks hooks;
    return hooks;
}

QString GetColorElementCaption(int index)
{
    // The index is the row in this table, so moving a row changes which caption a caller's number
    // gets. More rows than ColorElementCount do not compile, while fewer would leave null pointers
    // at the end.
    static const char* const elements[ColorElementCount][2] = {
        {"sDefault", "Default"},
        {"sString", "String"},
        {"sNumber", "Number"},
        {"sSQLKeyword", "SQL keyword"},
        {"sSymbol", "Symbol"},
        {"sComment", "Comment"},
        {"sIdentifierLink", "Identifier link"},
        {"sHighlightedLink", "Highlighted link"},
        {"sTableAlias", "Table alias"},
        {"sSQLDatatype", "SQL datatype"},
        {"sSQLVariable", "SQL variable"},
        {"sSQLFunction", "SQL function"},
        {"sWrongSymbol", "Wrong symbol"},
        {"sException", "Exception"},
        {"sParenthesisMatching", "Parenthesis matching"},
        {"sCurrentLine", "Current line"},
        {"sSelectedText", "Selected text"},
        {"sSearchMark", "Search mark"},
        {"sBreakpoint", "Breakpoint"},
        {"sDisabledBreakpoint", "Disabled breakpoint"},
        {"sAvailableBreakpoint", "Available breakpoint"},
        {"sDebugLine", "Debug line"},
        {"sConditionalDirective", "Conditional directive"},
        {"sCollation", "Collation"},
    };
    if (index < 0 || index >= ColorElementCount)
        return {};
    return Loc(elements[index][0], elements[index][1]);
}

void SortByListOrder(QStringList& target, QStringList& order, bool byName)
{
    // Sorts positions rather than the lists themselves, so each name keeps its partner. With
    // target {b, a}, order {2, 1} and byName, the positions become {1, 0} and the lists {a, b} and
    // {1, 2}. Entries beyond the length of the shorter list are not sorted and stay at the end.
    const qsizetype count = std::min(target.size(), order.size());
    std::vector<qsizetype> positions(static_cast<size_t>(count));
    std::iota(positions.begin(), positions.end(), 0);
    // A reference to one of the two lists, so neither may be assigned before the sort is done.
    const QStringList& keys = byName ? target : order;
    // The stable sort leaves names that differ only in case in the order they came.
    std::stable_sort(positions.begin(), positions.end(), [&keys](qsizetype a, qsizetype b) {
        return keys.at(a).compare(keys.at(b), Qt::CaseInsensitive) < 0;
    });
    QStringList sortedTarget;
    QStringList sortedOrder;
    for (qsizetype i : positions) {
        sortedTarget << target.at(i);
        sortedOrder << order.at(i);
    }
    target = sortedTarget + target.mid(count);
    order = sortedOrder + order.mid(count);
}

void BringParentFormToFront(QWidget* control)
{
    if (!control)
        return;
    QWidget* form = control->window();
    form->raise();
    form->activateWindow();
    control->setFocus();
}

bool PrintEditorText(QPrinter* printer, const QString& title, const QString& text, int paperSize)
{
    printer->setPageSize(QPageSize(paperSize == 1 ? QPageSize::Letter : QPageSize::A4));
    QPainter painter;
    // Nothing has been drawn when the painter cannot start; the false result lets PrintOrPreview
    // report the failure.
    if (!painter.begin(printer))
        return false;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    QFont titleFont = font;
    titleFont.setBold(true);
    // Measured against the printer, so header and footer heights are in the same device pixels as
    // the page rectangle.
    const qreal lineHeight = QFontMetricsF(font, printer).height();
    const qreal header = lineHeight * 2;
    const qreal footer = lineHeight * 2;
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.setPageSize(QSizeF(page.width(), page.height() - header - footer));
    document.documentLayout()->setPaintDevice(printer);
    // Set a second time because the layout got the printer as its paint device only on the line
    // before; the document is laid out again and its page breaks follow the printer's metrics.
    document.setPageSize(QSizeF(page.width(), page.height() - header - footer));
    // At least one page, so an empty text still prints its title and page number.
    const int pages = std::max(1, document.pageCount());
    for (int number = 0; number < pages; ++number) {
        if (number > 0)
            printer->newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, page.width(), header), Qt::AlignLeft | Qt::AlignTop, title);
        painter.save();
        painter.translate(0, header - number * document.pageSize().height());
        document.drawContents(&painter, QRectF(0, number * document.pageSize().height(), page.width(),
                                               document.pageSize().height()));
        painter.restore();
        painter.setFont(font);
        painter.drawText(QRectF(0, page.height() - footer, page.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("%1 / %2").arg(number + 1).arg(pages));
    }
    painter.end();
    return true;
}

// -- frame -----------------------------------------------------------------------------------

TBaseSQLFormatterOptions* TEditFrame::GetFormatterOptions() const
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetFormatter() : nullptr;
}

TEditFrame::TEditFrame(QWidget* parent, TSQLUniSyn* syn) : TBaseEditFrame(parent, syn)
{
    setObjectName(QStringLiteral("EditFrame"));
    if (TIBAppSettings* settings = GetAppSettings())
        SetEditorProperties(settings->GetEditor());
    LoadKeyTemplates();
    FExportSelQuery = new TAction(this, QStringLiteral("aExportSelQuery"));
    FExportSelQuery->SetCategory(QStringLiteral("SQL Miscellaneous"));
    FExportSelQuery->SetCaption(Loc("aExportSelQuery", "Export Data of Selected Query..."));
    FExportSelQuery->SetImageIndex(51);
    FExportSelQuery->OnExecute = [this](TAction*) { ExportSelectedQuery(); };
    FrameActions()->Append(FExportSelQuery);
    smmEdit()->OnLink = [this](TSQLUniMemo*, const QString& name, int64_t offset) { LinkClicked(name, offset); };
    smmEdit()->setAcceptDrops(true);
    smmEdit()->viewport()->setAcceptDrops(true);
    // Drag, drop and context-menu events of the memo arrive at its viewport, so that is the widget
    // eventFilter has to watch.
    smmEdit()->viewport()->installEventFilter(this);
    // Gutter pictures from the icon theme; an animation where a marker or bookmark is set.
    TSQLUniMemo* memo = smmEdit();
    memo->SetLineMarkImage(lmDebug, GutterPicture(gpDebugLine));
    memo->SetLineMarkImage(lmBreakpoint, GutterPicture(gpBreakpoint));
    memo->SetLineMarkImage(lmDisabledBreakpoint, GutterPicture(gpDisabledBreakpoint));
    memo->SetLineMarkImage(lmError, GutterPicture(gpErrorLine));
    for (int n = 0; n <= 9; ++n)
        memo->SetBookmarkImage(n, BookmarkPicture(n));
    connect(memo, &TSyntaxMemo::CommandExecuted, this, [this](int command) {
        // A bookmark command animates only if the bookmark exists when the signal arrives, so
        // taking one away shows nothing. The command's distance from ecToggleBookmark0 is the
        // bookmark number.
        if (command == ecDropMarker || (command >= ecToggleBookmark0 && command <= ecToggleBookmark9 &&
                                        smmEdit()->HasBookmark(command - ecToggleBookmark0)))
            AnimateMarker();
    });
}

TEditFrame::~TEditFrame() = default;

void TEditFrame::LoadKeyTemplates()
{
    // Emptied before anything else, so a reload neither doubles the templates nor keeps old ones
    // when the settings are gone.
    CodeTemplates().clear();
    TIBAppSettings* settings = GetAppSettings();
    TKeyTemplates* templates = settings ? settings->GetKeyTemplates() : nullptr;
    SetTemplateCase(templates ? templates->TemplateCase : tcAsIs);
    if (!templates)
        return;
    for (int i = 0; i < templates->Count(); ++i) {
        const TKeyTemplate* item = templates->GetItem(i);
        if (!item->Active)
            continue;
        TCodeTemplate code;
        code.Name = AnsiToWide(item->Name);
        code.Code = AnsiToWide(item->Value);
        code.OldStyle = item->OldStyle;
        // The first line of the code serves as description: a template "select *" followed by
        // "from" on the next line is described as "select *".
        code.Description = code.Code.section(QLatin1Char('\n'), 0, 0).trimmed();
        CodeTemplates().append(code);
    }
}

void TEditFrame::AnimateMarker()
{
    TSQLUniMemo* memo = smmEdit();
    // Scintilla counts positions in its own units, so the caret offset is converted before the
    // point is asked for. Half the line height is added to y to centre the animation on the line.
    const long position = long(memo->OffsetToPosition(memo->CaretOffset()));
    const QPoint point(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, position)),
                       int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, position)) +
                           memo->textHeight(memo->CaretLine()) / 2);
    // A second marker set quickly replaces the running animation instead of adding another one
    // over it.
    if (FAnimation)
        FAnimation->deleteLater();
    FAnimation = new TMarkerAnimation(memo->viewport(), point);
}

void TEditFrame::AfterConstruction()
{
    TBaseEditFrame::AfterConstruction();
    SetEditFrameOption(false);
}

TMetaDatabase* TEditFrame::GetDatabase() const
{
    return FIFDatabase;
}

void TEditFrame::SetDatabase(TMetaDatabase* database)
{
    // Both this frame's pointer and the one the base holds must match before the call is skipped;
    // if they differ, the steps below bring them together again.
    if (FIFDatabase == database && Database() == database)
        return;
    FIFDatabase = database;
    TBaseEditFrame::SetDatabase(database, database ? QString::fromUtf8(database->GetLogin()) : QString());
    // Detaching ends here: the base already has the null database, and the rest needs a real one.
    if (!database)
        return;
    AdjustControlsToServer(this, database, false);
    smmEdit()->viewport()->update();
    const TEditorProperties* settings = GetEditorProperties();
    IServerKind* serverKind = GetServerKind();
    // Read only over a live connection and with the option on, since it means a trip to the
    // server.
    if (serverKind && database->GetConnected() && settings && settings->QuickCode.RefreshCodeComplitionsNames)
        ReadCompletionNames(serverKind, database);
}

void TEditFrame::ReadCompletionNames(IServerKind* serverKind, TMetaDatabase* database)
{
    // The names of tables and views, where stale, read by a worker that holds the model's
    // lock: the database's collections are shared with the explorer and other windows'
    // workers, and the window keeps painting while the server answers.
    auto* fib = qobject_cast<TIFDatabase*>(database);
    try {
        RunModelWork(
            database,
            [serverKind, database] {
                for (int kind : {1, 30})
                    serverKind->GetCollection(kind, database, true);
            },
            [fib] {
                // fib is null for a database that is no TIFDatabase, or without an open attachment
                // object there is no connection; cancelling then does nothing.
                if (TpFIBDatabase* connection = fib ? fib->GetFIBDatabase() : nullptr)
                    connection->CancelOperation();
            },
            this, 300);
    } catch (const std::exception&) {
        // The names only help completion: a read that failed or was cut off leaves them as
        // they were.
    }
}

void TEditFrame::SetEditFrameOption(bool disableCodeFeatures)
{
    // Worked out before the field is overwritten. Only the step from disabled to enabled needs a
    // new analysis: the lists were emptied by SetupEditor while the features were off. A call that
    // repeats the present state just runs SetupEditor again.
    const bool enabling = FCodeFeaturesDisabled && !disableCodeFeatures;
    FCodeFeaturesDisabled = disableCodeFeatures;
    SetupEditor();
    if (enabling)
        Reanalyze();
}

void TEditFrame::SetupEditor()
{
    TBaseEditFrame::SetupEditor();
    // Without code features nothing the analyser found is marked: no misprints, aliases or
    // variables, and the completion lists stay empty.
    if (FCodeFeaturesDisabled) {
        AliasNames().clear();
        VariableNames().clear();
    }
}

QString TEditFrame::EffectiveReportTitle() const
{
    return ReportTitle.isEmpty() ? Loc("sContentOfSQLEditor", "Content of SQL editor") : ReportTitle;
}

QMenu* TEditFrame::ToggleBookmarksMenu() const
{
    return subMenuTitled(EditorMenu(), Loc("sToggleBookmarks", "Toggle Bookmarks"));
}

QMenu* TEditFrame::GotoBookmarksMenu() const
{
    return subMenuTitled(EditorMenu(), Loc("sGotoBookmarks", "Go to Bookmarks"));
}

QMenu* TEditFrame::QuickCodeMenu() const
{
    return subMenuTitled(EditorMenu(), Loc("sQuickCode", "Quick Code"));
}

bool TEditFrame::IsCommandAvailable(int command) const
{
    if (command == ecAddToFavoriteQueries) {
        // Save as Favorite: only for a connected database, with the explorer there.
        TMetaDatabase* database = GetDatabase();
        if (!database || !database->GetConnected() || !EditFrameHooks().AddFavoriteQuery)
            return false;
    }
    IServerKind* kind = GetServerKind();
    // With no server kind there is nothing to rule the command out, so it counts as available.
    return !kind || kind->IsActionAvailable(command);
}

bool TEditFrame::ShowFindDialog()
{
    PrepareSearchDialog(nullptr);
    // The qualifier is needed: the member function of the same name hides the free one inside this
    // class. The same holds for the replace dialog below.
    return harlock::ShowFindDialog(this, GetEditorProperties());
}

bool TEditFrame::ShowReplaceDialog(const QString& findText, bool selectionOnly)
{
    return harlock::ShowReplaceDialog(this, findText, selectionOnly, GetEditorProperties());
}

// -- context menu ----------------------------------------------------------------------------

void TEditFrame::BuildEditorMenu()
{
    TBaseEditFrame::BuildEditorMenu();
    QMenu* menu = EditorMenu();
    const auto action = [this](const char* name) { return FindFrameAction(QString::fromLatin1(name)); };
    FMarkersMenu = subMenuTitled(menu, Loc("sMarkers", "Markers"));
    // Anchor for the block on top. Each insert goes directly above it, so the items appear in the
    // order of the calls. Where there is no markers sub-menu, the first item of the menu takes its
    // place.
    QAction* first = FMarkersMenu ? FMarkersMenu->menuAction() : menu->actions().value(0);
    // The misprint actions lead the menu.
    for (const char* name : {"sqlSkip", "sqlSkipAll", "sqlCorrectAll"})
        menu->insertAction(first, action(name));
    menu->insertSeparator(first);
    menu->insertAction(first, action("sqlAddToDictionary"));
    menu->insertAction(first, action("sqlCorrectWith"));
    menu->insertSeparator(first);
    // The debug sub-menu after Go to Line.
    FDebugMenu = new QMenu(Loc("sDebug", "Debug"), menu);
    FDebugMenu->addAction(action("sqlBreakpointToggle"));
    FDebugMenu->addAction(action("sqlBreakpointStyleToggle"));
    FDebugMenu->addAction(action("sqlBreakpointProperties"));
    // Looked up before the inserts: afterwards the item behind Go to Line would be the new
    // separator. As all inserts use the same anchor, the separator comes first and the sub-menu
    // second.
    QAction* afterGoto = itemAfter(menu, action("sqlGotoLine"));
    menu->insertSeparator(afterGoto);
    menu->insertMenu(afterGoto, FDebugMenu);
    // Favourites, export and printing after Save to File.
    QAction* afterSave = itemAfter(menu, action("sqlSaveToFile"));
    menu->insertAction(afterSave, action("sqlSaveAsFavorite"));
    menu->insertSeparator(afterSave);
    menu->insertAction(afterSave, FExportSelQuery);
    menu->insertSeparator(afterSave);
    menu->insertAction(afterSave, action("sqlExternalPreview"));
    menu->insertAction(afterSave, action("sqlExternalPrint"));
    menu->addSeparator();
    menu->addAction(action("sqlExternalProperties"));
}

int TEditFrame::MisprintCount() const
{
    if (FCodeFeaturesDisabled)
        return 0;
    // Words are cut from the plain text, so those inside strings and comments are passed to
    // IsMisprint too. The characters @, #, $ and % count as part of a word, so RDB$NAME is looked
    // up as one word.
    static const QRegularExpression word(QStringLiteral("[\\w@#$%]+"));
    int count = 0;
    const QString text = GetText();
    for (auto it = word.globalMatch(text); it.hasNext();)
        if (IsMisprint(it.next().captured()))
            ++count;
    return count;
}

void TEditFrame::EditorMenuPopup(QMenu* menu)
{
    TBaseEditFrame::EditorMenuPopup(menu);
    const auto action = [this](const char* name) { return FindFrameAction(QString::fromLatin1(name)); };
    TSQLUniMemo* memo = smmEdit();
    const bool debug = IsDebugMode();
    // Export needs all three: a visible action, a selection and somebody behind the hook to do the
    // work.
    FExportSelQuery->setEnabled(FExportSelQuery->isVisible() && memo->SelLength() > 0 &&
                                bool(EditFrameHooks().ExportQueryData));

    // Misprints and the breakpoint items at the top.
    QList<QAction*> misprintItems;
    for (const char* name : {"sqlSkip", "sqlSkipAll", "sqlCorrectAll", "sqlAddToDictionary", "sqlCorrectWith"})
        misprintItems << action(name);
    // All misprint items start hidden and the branch below shows those that apply, so with
    // corrections off none is left from an earlier popup.
    for (QAction* item : misprintItems)
        item->setVisible(false);
    // An earlier click on the gutter may have put the debug items directly into this menu. They
    // are taken out again here; as an action can belong to several menus, they stay in the debug
    // sub-menu.
    for (QAction* item : FDebugMenu->actions())
        if (menu->actions().contains(item))
            menu->removeAction(item);
    TEditorProperties* settings = GetEditorProperties();
    const bool corrections = !FCodeFeaturesDisabled && settings &&
                             settings->AutoCorrection.Mode != TEditorAutoCorrection::scmdNone;
    // FPopupPoint comes from the context-menu event seen in eventFilter. A negative x means no
    // such event came before this popup, which then counts as opened over the text.
    const bool inFirstBand = FPopupPoint.x() >= 0 && memo->GutterBandAt(FPopupPoint.x()) == 0;
    bool breakpointsOnTop = false;
    if (corrections) {
        if (debug && inFirstBand) {
            breakpointsOnTop = true;
            // The item that was first stays the anchor, so the debug items stand above it in their
            // own order.
            QAction* top = menu->actions().value(0);
            for (QAction* item : FDebugMenu->actions())
                menu->insertAction(top, item);
            // The suggestions of a misprint make no sense on the gutter.
            for (QAction* item : menu->actions())
                if (item->data().toInt() == 1000)
                    item->setVisible(false);
        } else {
            const bool misprints = MisprintCount() > 0;
            action("sqlCorrectAll")->setVisible(misprints);
            action("sqlSkipAll")->setVisible(misprints);
            const QByteArray word = CaretWord().toUtf8();
            // A word that is already a correct entry of the dictionary can be neither added nor
            // given a correction, so both items stay hidden for it, as they do when the caret is
            // on no word.
            const bool known = !word.isEmpty() && FindSubstitution(word);
            action("sqlAddToDictionary")->setVisible(!word.isEmpty() && !known);
            action("sqlCorrectWith")->setVisible(!word.isEmpty() && !known);
            action("sqlSkip")->setVisible(IsMisprintAtCaret());
        }
    }
    // Debug sub-menu: only in debug mode and with items; style and properties only for a
    // breakpoint other than the plain kind.
    TBreakpoint* breakpoint = debug ? memo->GetBreakpointAt(memo->CaretLine()) : nullptr;
    // No breakpoint on the line, or one of the states bsAvailable and bsNone, hides style and
    // properties. The tick below tells an enabled breakpoint from a disabled one.
    const bool special = breakpoint && breakpoint->State != bsAvailable && breakpoint->State != bsNone;
    action("sqlBreakpointStyleToggle")->setVisible(special);
    action("sqlBreakpointProperties")->setVisible(special);
    action("sqlBreakpointStyleToggle")->setChecked(breakpoint && breakpoint->State == bsEnabled);
    // Hidden while its items stand at the top of the menu, so they are not offered twice.
    FDebugMenu->menuAction()->setVisible(debug && !breakpointsOnTop && !FDebugMenu->actions().isEmpty());

    static const std::pair<int, const char*> texts[] = {
        {1005, "sqlExternalPreview"}, {1004, "sqlExternalPrint"}, {1018, "sqlSaveAsFavorite"},
        {1015, "sqlSkip"},            {1016, "sqlSkipAll"},       {1017, "sqlCorrectAll"},
        {1019, "sqlBreakpointToggle"}, {1020, "sqlBreakpointStyleToggle"}};
    for (const auto& [command, name] : texts)
        AddCommandShortcutText(command, action(name));
    action("sqlSaveAsFavorite")->setEnabled(IsCommandAvailable(1018));
    if (OnCompletionPopupShown)
        OnCompletionPopupShown();
    if (OnContextMenuShown)
        OnContextMenuShown(menu);
    // Forgets the click, so that the next popup without a context-menu event is not taken for one
    // on the gutter.
    FPopupPoint = QPoint(-1, -1);
}

void TEditFrame::DisableFrameActions()
{
    TBaseEditFrame::DisableFrameActions();
    if (OnCharPopupClosed)
        OnCharPopupClosed();
}

// -- comments and dictionary -----------------------------------------------------------------

void TEditFrame::GetCommentSyntax(TCommentSyntax& syntax)
{
    IServerKind* kind = GetServerKind();
    TEditorProperties* settings = GetEditorProperties();
    // Every early return leaves the caller's syntax as it was passed in, so its defaults hold when
    // the server names no style.
    if (!kind || kind->GetCommentStyleCount() <= 0)
        return;
    const int index = settings ? settings->General.CommentIndex : 0;
    QString opening;
    QString closing;
    bool lineStyle = false;
    // The saved index may come from a server with more styles. With two styles an index of 5
    // becomes 1, and a negative one becomes 0.
    if (!kind->GetCommentStyle(std::clamp(index, 0, kind->GetCommentStyleCount() - 1), opening, closing, lineStyle))
        return;
    syntax.BeginMarker = opening;
    syntax.EndMarker = closing;
    syntax.Style = lineStyle ? 1 : 0;
}

// A dictionary entry holds the correct word as its name and the wrong spellings in its Misprints.
// This finds an entry by the correct word; IsKnownMisprint searches the wrong ones. The returned
// entry belongs to the settings' list and must not be freed by the caller.
TSubstitution* TEditFrame::FindSubstitution(const QByteArray& word) const
{
    TEditorProperties* settings = GetEditorProperties();
    if (!settings)
        return nullptr;
    const int32_t index = settings->AutoCorrection.Substitutions.IndexOfName(word);
    return index >= 0 ? settings->AutoCorrection.Substitutions.GetItem(index) : nullptr;
}

bool TEditFrame::IsKnownMisprint(const QByteArray& word) const
{
    TEditorProperties* settings = GetEditorProperties();
    if (!settings)
        return false;
    const TSubstitutions& list = settings->AutoCorrection.Substitutions;
    // A wrong spelling can stand under any correct word, so all entries have to be gone through.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->Misprints.IndexOfName(word) >= 0)
            return true;
    return false;
}

// Needs the editor properties and does not test for them; both callers return early when there are
// none.
void TEditFrame::RemoveMisprintEverywhere(const QByteArray& word)
{
    TEditorProperties* settings = GetEditorProperties();
    TSubstitutions& list = settings->AutoCorrection.Substitutions;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TMisprints& misprints = list.GetItem(i)->Misprints;
        // Deleting shifts the later indexes, so the position is searched anew each time. This also
        // clears a word that is listed more than once under the same entry.
        for (int32_t at = misprints.IndexOfName(word); at >= 0; at = misprints.IndexOfName(word))
            misprints.Delete(at);
    }
}

void TEditFrame::AddMisprintToDictionary()
{
    TEditorProperties* settings = GetEditorProperties();
    const QByteArray word = CaretWord().toUtf8();
    if (!settings || word.isEmpty())
        return;
    // The word is about to become a correct one, while the dictionary still lists it as a wrong
    // spelling of another.
    if (IsKnownMisprint(word)) {
        TBaseConfirmations* confirm = AppConfirmations();
        bool remove = true;
        // Asked while the confirmation is on or there are no confirmation settings. When it is
        // off, remove keeps its starting value of true and the entries go without a question.
        if (!confirm || confirm->RemoveMisprint) {
            bool withoutAsking = false;
            remove = AskQuestionWithCheck(
                Loc("sDeleteMisprintFmt",
                    "Substitution '%s' was found in the dictionary as misprint.\r\nDo you wish to delete it from "
                    "misprints?")
                    .replace(QStringLiteral("%s"), QString::fromUtf8(word)),
                Loc("sDeleteWithoutConfirmation", "Delete without confirmation"), withoutAsking);
            if (withoutAsking && confirm)
                confirm->RemoveMisprint = false;
        }
        if (remove)
            RemoveMisprintEverywhere(word);
    }
    // A word that has its own entry already is not added twice.
    if (!FindSubstitution(word))
        settings->AutoCorrection.Substitutions.Add()->Name = word;
    SaveAutoCorrection();
    HighlightWords();
}

void TEditFrame::CorrectMisprintWith()
{
    TEditorProperties* settings = GetEditorProperties();
    const QByteArray misprint = CaretWord().toUtf8();
    if (!settings || misprint.isEmpty())
        return;
    QString answer;
    if (!AskText(Loc("sAddSubstitution", "Add Substitution"), Loc("sName", "Name"), answer))
        return;
    const QByteArray correct = answer.trimmed().toUtf8();
    // Equal words would make a word a misprint of itself. The comparison minds case, so a
    // correction that changes only the case is accepted.
    if (correct.isEmpty() || correct == misprint)
        return;
    if (TBaseConfirmations* confirm = AppConfirmations(); confirm && confirm->AddToDictionary) {
        bool withoutAsking = false;
        const bool yes = AskQuestionWithCheck(
            Loc("sAddCorrectionToDictionary", "Do you wish to add this correction to the dictionary?"),
            Loc("sAddWithoutConfirmation", "Add without confirmation"), withoutAsking);
        if (withoutAsking)
            confirm->AddToDictionary = false;
        // A refusal ends the call before the dictionary is touched.
        if (!yes)
            return;
    }
    // The correct word must not stay listed as a misprint of some other entry, or it would be
    // right and wrong at once. After this its entry is looked up or created, and the misprint is
    // added unless it is there already.
    RemoveMisprintEverywhere(correct);
    TSubstitution* substitution = FindSubstitution(correct);
    if (!substitution) {
        substitution = settings->AutoCorrection.Substitutions.Add();
        substitution->Name = correct;
    }
    if (substitution->Misprints.IndexOfName(misprint) < 0)
        substitution->Misprints.Add()->Name = misprint;
    SaveAutoCorrection();
    HighlightWords();
}

void TEditFrame::SaveAutoCorrection()
{
    TIBAppSettings* settings = GetAppSettings();
    // Written only when the frame works on the application's own editor properties. A frame that
    // was given another set changes that set in memory and leaves the stored settings alone.
    if (settings && settings->GetEditor() == GetEditorProperties())
        settings->Save();
}

// -- boxes -----------------------------------------------------------------------------------

bool TEditFrame::AskQuestion(const QString& text)
{
    return ConfirmMessage(text);
}

bool TEditFrame::AskQuestionWithCheck(const QString& text, const QString& checkCaption, bool& checked)
{
    return ShowMessageDialogWithCheck(text, mtConfirmation, TMsgDlgButtons(mbYes | mbNo), 0, checkCaption,
                                      checked) == mrYes;
}

bool TEditFrame::AskText(const QString& caption, const QString& prompt, QString& value)
{
    return InputQueryText(caption, prompt, value);
}

void TEditFrame::ShowInformation(const QString& text)
{
    InformationMessage(text);
}

// -- files -----------------------------------------------------------------------------------

void TEditFrame::BeforeLoadFile(const QString& fileName)
{
    CheckFileSize(fileName);
}

void TEditFrame::CheckFileSize(const QString& fileName)
{
    if (FCodeFeaturesDisabled)
        return;
    const QFileInfo info(fileName);
    // The limit itself still passes: a file of exactly LargeScriptFileSize bytes raises no
    // question. A name that is no regular file is left for the loading code to deal with.
    if (!info.isFile() || info.size() <= LargeScriptFileSize)
        return;
    // On yes the features go off for the frame, not just for this file; SetEditFrameOption(false)
    // brings them back.
    if (AskQuestion(Loc("sFileTooLarge",
                        "File size is too large for comfortable script editing. Disable all code features?")))
        SetEditFrameOption(true);
}

// -- commands --------------------------------------------------------------------------------

bool TEditFrame::FlavourCommand(int command)
{
    // The result tells whether the command was dealt with. Options count as handled even when no
    // hook is set, while the server's commands count only if the server kind says so.
    switch (command) {
    case ecPrint:
        PrintOrPreview(false);
        return true;
    case ecPreview:
        PrintOrPreview(true);
        return true;
    case ecProperties:
        if (EditFrameHooks().EditorOptions)
            EditFrameHooks().EditorOptions(this);
        return true;
    case ecOriginalHelp: {
        IServerKind* kind = GetServerKind();
        // Help is asked for the selection, or without one for the word at the caret.
        const QString text = smmEdit()->SelLength() > 0 ? smmEdit()->selectedText() : CaretWord();
        return kind && kind->ExecuteEditorCommand(command, text);
    }
    default: {
        IServerKind* kind = GetServerKind();
        return kind && kind->ExecuteEditorCommand(command, QString());
    }
    }
}

void TEditFrame::PrintOrPreview(bool preview)
{
    const QString text = GetText();
    // An empty text opens no preview, but it can still be printed.
    if (preview && text.trimmed().isEmpty())
        return;
    const QString title = EffectiveReportTitle();
    // The hook gets the first chance. If it returns false, the built-in printing below does the
    // job.
    if (EditFrameHooks().PrintText && EditFrameHooks().PrintText(title, GetDatabase(), text, preview))
        return;
    TIBAppSettings* settings = GetAppSettings();
    const TBaseReportOptions* reports = settings ? settings->GetReports() : nullptr;
    const int paper = reports ? reports->PaperSize : 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(paper == 1 ? QPageSize::Letter : QPageSize::A4));
    printer.setDocName(title);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, this);
        // The captured locals are taken by reference. That holds because the dialog lives in this
        // block and is run here, so the lambda is not called after they are gone.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [&](QPrinter* target) { PrintEditorText(target, title, text, paper); });
        // A true result from RunPreview means the preview has been dealt with, and the dialog is
        // then not run. The version in this class returns false, so the dialog opens.
        RunPreview(&printer) || dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, this);
    // Closing the dialog without accepting is no failure; only a painter that could not start
    // leads to the message.
    if (dialog.exec() == QDialog::Accepted && !PrintEditorText(&printer, title, text, paper))
        ShowPrintFailure(this, PrintFailureText(printer));
}

bool TEditFrame::RunPreview(QPrinter*)
{
    return false;
}

void TEditFrame::ExportSelectedQuery()
{
    TSQLUniMemo* memo = smmEdit();
    if (memo->SelLength() <= 0 || !EditFrameHooks().ExportQueryData)
        return;
    const QString query = memo->selectedText();
    IServerKind* kind = GetServerKind();
    // The hook receives only text the server kind takes for a select statement. Without a server
    // kind this cannot be told, and the user gets the message instead.
    if (kind && kind->IsSelectStatement(GetDatabase(), query))
        EditFrameHooks().ExportQueryData(GetDatabase(), query, QStringLiteral("Query_Result"));
    else
        ShowInformation(Loc("sNotAQuery", "The selected text is not a query."));
}

void TEditFrame::AddToFavorites()
{
    TBaseEditFrame::AddToFavorites();
    if (!EditFrameHooks().AddFavoriteQuery)
        return;
    const bool fromSelection = smmEdit()->SelLength() > 0;
    const QString text = fromSelection ? smmEdit()->selectedText() : GetText();
    QObject* node = EditFrameHooks().AddFavoriteQuery(GetDatabase(), text);
    if (OnFavoriteAdded)
        OnFavoriteAdded(node, fromSelection);
}

void TEditFrame::EditBreakpointProperties()
{
    if (IsDebugMode() && EditFrameHooks().BreakpointProperties)
        EditFrameHooks().BreakpointProperties(this, smmEdit()->CaretLine());
}

QHash<QString, QString> StatementAliases(const QString& statement)
{
    // Finds a table after FROM, JOIN, UPDATE or INTO and the word behind it. "from EMPLOYEE e join
    // DEPT as d on" gives E for EMPLOYEE and D for DEPT. The negative lookahead keeps a following
    // clause word from being read as an alias: "from EMPLOYEE where" gives none.
    static const QRegularExpression source(
        QStringLiteral("\\b(?:from|join|update|into)\\s+(\"[^\"]+\"|[\\w$]+)(?:\\s+as)?(?:\\s+(?!(?:where|join|left|right|"
                       "inner|outer|full|cross|on|set|order|group|having|union|values|plan|rows)\\b)(\"[^\"]+\"|[\\w$]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> aliases;
    for (auto it = source.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString alias = match.captured(2);
        if (!alias.isEmpty())
            aliases.insert(alias.toUpper(), match.captured(1));
    }
    return aliases;
}

// Finds the text between the semicolons around an offset, looking at no more than maxLines lines
// each way so that a caret move stays cheap in a long script. In "a; b; c" with offset 4 the left
// part is "a; b", whose last semicolon is at 1, so Start is 2; the next semicolon from 4 on is at
// 4, so End is 4.
TTextSpan StatementSpanAround(TSyntaxMemo* memo, int64_t offset, int maxLines)
{
    TTextSpan span{0, memo->TextLength()};
    const int caretLine = memo->OffsetToLine(offset);
    for (int line = caretLine, n = 0; line >= 0 && n < maxLines; --line, ++n) {
        const int64_t lineStart = memo->LineOffset(line);
        QString text = memo->LineText(line);
        // Only the text before the offset counts for the start. A semicolon right at the offset
        // closes the statement and is found by the second loop.
        if (line == caretLine)
            text.truncate(qsizetype(offset - lineStart));
        const qsizetype semicolon = text.lastIndexOf(QLatin1Char(';'));
        if (semicolon >= 0) {
            span.Start = lineStart + semicolon + 1;
            break;
        }
        // The line limit is reached without a semicolon, so the span begins at this line. If the
        // text's first line comes sooner, Start keeps its initial 0.
        if (n + 1 == maxLines)
            span.Start = lineStart;
    }
    for (int line = caretLine, n = 0; line < memo->LineCount() && n < maxLines; ++line, ++n) {
        const int64_t lineStart = memo->LineOffset(line);
        const QString text = memo->LineText(line);
        const qsizetype from = line == caretLine ? qsizetype(offset - lineStart) : 0;
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), from);
        if (semicolon >= 0) {
            span.End = lineStart + semicolon;
            break;
        }
        if (n + 1 == maxLines)
            span.End = lineStart + text.size();
    }
    return span;
}

namespace {

// The first identifier of every top-level entry of the parenthesised list opening at open.
void AddListNames(const QString& text, qsizetype open, QStringList& names)
{
    static const QRegularExpression name(QStringLiteral("^\\s*(\"[^\"]+\"|[A-Za-z_][\\w$]*)"));
    // Counts the brackets opened inside the list. In "(A INTEGER, B NUMERIC(10,2))" the comma in
    // (10,2) is met at depth 1 and splits nothing, so the names are A and B.
    int depth = 0;
    qsizetype entry = open + 1;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
        else if ((c == QLatin1Char(',') && depth == 0) || (c == QLatin1Char(')') && depth == 0)) {
            // Runs at a comma or at the closing bracket of the list itself. An entry without a
            // bracket or comma after it, as in a list still being typed, is not collected.
            const QRegularExpressionMatch match = name.match(text.mid(entry, i - entry));
            if (match.hasMatch())
                names << match.captured(1);
            entry = i + 1;
            if (c == QLatin1Char(')'))
                return;
        }
    }
}

} // namespace

QStringList PsqlVariableNames(const QString& text)
{
    // VARIABLE is optional, so "DECLARE VARIABLE X INTEGER" and "DECLARE X INTEGER" both give X.
    static const QRegularExpression declare(
        QStringLiteral("\\bDECLARE\\s+(?:VARIABLE\\s+)?(\"[^\"]+\"|[A-Za-z_][\\w$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression header(
        QStringLiteral("\\b(?:PROCEDURE|FUNCTION)\\s+(?:\"[^\"]+\"|[\\w$]+)\\s*\\(|\\bEXECUTE\\s+BLOCK\\s*\\(|\\bRETURNS\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Each alternative of the header pattern ends with the opening bracket, so the last
        // matched character is where the list starts.
        AddListNames(text, match.capturedEnd() - 1, names);
    }
    for (auto it = declare.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    names.removeDuplicates();
    return names;
}

QString TriggerTableOfText(const QString& text)
{
    // Covers both ways to name the table: "TRIGGER T1 FOR EMP" and "TRIGGER T1 ACTIVE BEFORE
    // INSERT ON EMP" both give EMP. A text without such a header gives an empty string.
    static const QRegularExpression trigger(
        QStringLiteral("\\bTRIGGER\\s+(?:\"[^\"]+\"|[\\w$]+)\\s+(?:FOR\\s+|(?:ACTIVE|INACTIVE|BEFORE|AFTER|INSERT|UPDATE|"
                       "DELETE|OR|POSITION|\\d+|\\s)*\\bON\\s+)(\"[^\"]+\"|[\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = trigger.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

void TEditFrame::CaretPosChanged(QPoint pos)
{
    TBaseEditFrame::CaretPosChanged(pos);
    // Unforced, so a caret move within the same statement of an unchanged text parses nothing
    // again.
    RefreshWordHighlights(false);
}

void TEditFrame::RefreshWordHighlights(bool force)
{
    const TEditorProperties* settings = GetEditorProperties();
    if (!settings || FCodeFeaturesDisabled)
        return;
    TSQLUniMemo* memo = smmEdit();
    const uint64_t revision = memo->ChangeCount();
    const int64_t caret = memo->CaretOffset();
    bool changed = false;
    if (settings->General.ResolveAliases) {
        // The aliases hold for one statement. They are read again when the text changed, when the
        // caret left the span they came from, or when the caller insists.
        if (force || revision != FAliasRevision || caret < FAliasSpan.Start || caret > FAliasSpan.End) {
            FAliasRevision = revision;
            FAliasSpan = StatementSpanAround(memo, caret);
            QStringList aliases = StatementAliases(memo->TextRange(FAliasSpan.Start, FAliasSpan.End)).keys();
            // The keys of a hash come in no fixed order; sorted, two equal sets compare as equal
            // lists.
            aliases.sort();
            SetAliasRange(FAliasSpan.Start, FAliasSpan.End);
            // A list that is not empty counts as changed even with the same names, because the
            // range it applies to may have moved to another statement.
            if (aliases != AliasNames() || !aliases.isEmpty()) {
                AliasNames() = aliases;
                changed = true;
            }
        }
    } else if (!AliasNames().isEmpty()) {
        // Reached with the option off: the old names are cleared once, and later calls find the
        // list empty and do nothing.
        AliasNames().clear();
        changed = true;
    }
    // Variables belong to the whole text (a procedure, a trigger or a block); read again
    // after changes, and only for texts of ordinary size.
    constexpr int64_t VariableTextLimit = 256 * 1024;
    // Up to and including 262144 characters the whole text is searched. A longer text goes to the
    // branch below, which drops names found while it was shorter.
    if (settings->General.SeekVariables && memo->TextLength() <= VariableTextLimit) {
        if (force || revision != FVariableRevision) {
            FVariableRevision = revision;
            const QStringList variables = PsqlVariableNames(GetText());
            if (variables != VariableNames()) {
                VariableNames() = variables;
                changed = true;
            }
        }
    } else if (!VariableNames().isEmpty()) {
        VariableNames().clear();
        changed = true;
    }
    if (changed)
        HighlightWords();
}

namespace {

// The frame as the server object's editor aids see it.
class TFrameAidsView : public ISQLEditFrame {
public:
    // Carries just the database to the server's aids: the setters do nothing and there is no
    // token. It does not own the pointer and lives on the stack for one call.
    explicit TFrameAidsView(TMetaDatabase* database) : FDatabase(database) {}
    TMetaDatabase* FrameDatabase() const override { return FDatabase; }
    void SetCompletionKind(int32_t) override {}
    void ExecuteEditorCommand(int32_t) override {}
    QString TokenAtCaret() const override { return {}; }

private:
    TMetaDatabase* FDatabase;
};

} // namespace

QList<TCompletionEntry> TEditFrame::PackageMembers(const QString& name) const
{
    QList<TCompletionEntry> entries;
    auto* server = dynamic_cast<TIFServer*>(GetServerKind());
    TMetaDatabase* database = GetDatabase();
    if (!server || !database || name.isEmpty())
        return entries;
    TFrameAidsView view(database);
    QStringList names;
    QStringList images;
    if (!server->FillProcedureCompletion(&view, 0, name, &names, &images))
        return entries;
    const QString functionPrefix = GetCompletionImagePrefix(27);
    // The names come back without a kind, so it is told from the picture next to each: a text
    // starting with the prefix of kind 27 marks that kind, any other one 26.
    for (qsizetype i = 0; i < names.size(); ++i)
        entries << TCompletionEntry{names.at(i), names.at(i), images.value(i).startsWith(functionPrefix) ? 27 : 26};
    return entries;
}

QStringList TEditFrame::ObjectNames(int kind) const
{
    QStringList names;
    IServerKind* serverKind = GetServerKind();
    TMetaDatabase* database = GetDatabase();
    // The false asks only for what the model already holds, unlike ReadCompletionNames, which
    // passes true to have the names read.
    TMetaItemsCollection* collection = serverKind && database ? serverKind->GetCollection(kind, database, false) : nullptr;
    if (!collection)
        return names;
    for (int32_t i = 0; i < collection->Count(); ++i)
        if (TMetaObject* item = collection->GetItem(i))
            names << QString::fromUtf8(item->GetName());
    return names;
}

QStringList TEditFrame::QualifierMembers(const QString& name) const
{
    QStringList members;
    IServerKind* serverKind = GetServerKind();
    TMetaDatabase* database = GetDatabase();
    if (!serverKind || !database || name.isEmpty())
        return members;
    const QByteArray wanted = name.toUtf8();
    // What the model holds, never read on a keystroke: tables, then views (window kinds 1
    // and 30) whose fields (kind 4) are in. The name as typed first, then without case.
    bool known = false;
    for (int kind : {1, 30}) {
        TMetaItemsCollection* collection = serverKind->GetCollection(kind, database, false);
        if (!collection)
            continue;
        TMetaItem* found = nullptr;
        // Two passes, so that an exact name wins over one that differs in case, whichever comes
        // first in the collection.
        for (int pass = 0; pass < 2 && !found; ++pass)
            for (int32_t i = 0; i < collection->Count() && !found; ++i) {
                auto* item = qobject_cast<TMetaItem*>(collection->GetItem(i));
                if (item && (pass == 0 ? item->GetName() == wanted
                                       : QString::fromUtf8(item->GetName()).compare(name, Qt::CaseInsensitive) == 0))
                    found = item;
            }
        if (!found)
            continue;
        // Remembered even if the fields turn out to be missing: a relation the model knows
        // justifies another background read below.
        known = true;
        if (TMetaItemsCollection* fields = serverKind->GetSubItems(found, 4))
            for (int32_t i = 0; i < fields->Count(); ++i)
                if (TMetaObject* field = fields->GetItem(i))
                    members << QString::fromUtf8(field->GetName());
        // The first relation found ends the search, so a table comes before a view of the same
        // name.
        break;
    }
    if (!members.isEmpty())
        return members;
    // Else the columns read in the background: a read starts when they are not in (or the
    // model knows a relation they lack), and the list opens once they arrived while the
    // caret stayed where it was.
    TCompletionColumns* columns = TCompletionColumns::Of(database);
    // Returns when the background columns have the relation, the call having filled members, or
    // when a finished read lacks it and the model does not know it either, so that reading again
    // would bring nothing.
    if (!columns || columns->Columns(name, members) || (columns->Loaded() && !known))
        return members;
    // The read may end after the frame was closed, hence the guarded pointer. The cast is needed
    // because this method is const, while the callback opens the list.
    QPointer<TEditFrame> self(const_cast<TEditFrame*>(this));
    const int64_t caret = smmEdit()->CaretOffset();
    const int64_t length = smmEdit()->TextLength();
    columns->Load([self, caret, length] {
        // The caret must be where it was and the text as long as before. The length catches edits
        // that leave the caret offset alone, so the list does not pop up over something typed
        // meanwhile.
        if (self && self->isVisible() && self->smmEdit()->CaretOffset() == caret &&
            self->smmEdit()->TextLength() == length && !self->CompletionListShowing())
            self->ShowCompletionList();
    });
    // Empty at this point; the list comes later through the callback, if at all.
    return members;
}

QList<TCompletionEntry> TEditFrame::CompletionEntries() const
{
    QList<TCompletionEntry> entries;
    if (FCodeFeaturesDisabled)
        return entries;
    IServerKind* serverKind = GetServerKind();
    const auto prefix = [serverKind](int kind) {
        const QString caption = serverKind ? serverKind->GetKindCaption(kind) : QString();
        return caption.isEmpty() ? QString() : caption.toLower() + QLatin1Char(' ');
    };
    TSQLUniMemo* memo = smmEdit();
    const int64_t caret = memo->CaretOffset();
    const int64_t lineStart = memo->LineOffset(memo->OffsetToLine(caret));
    const QString head = memo->TextRange(lineStart, caret);
    // Walks back to the start of the word at the caret. In "select e.na" it stops at 9, right
    // behind the dot at 8, which leads to the member branch below.
    qsizetype wordStart = head.size();
    while (wordStart > 0 && IsCompletionWordChar(head.at(wordStart - 1), false))
        --wordStart;
    // The table aliases of the statement at the caret: between the semicolons around it.
    const auto caretAliases = [this, caret] {
        const QString text = GetText();
        // The max keeps the search position from going negative at the very start of the text. No
        // semicolon before the caret gives -1, and the added 1 makes that 0.
        const qsizetype begin = text.lastIndexOf(QLatin1Char(';'), std::max<qsizetype>(caret - 1, 0)) + 1;
        qsizetype end = text.indexOf(QLatin1Char(';'), caret);
        if (end < 0)
            end = text.size();
        return StatementAliases(text.mid(begin, end - begin));
    };
    // An explicit request for one kind lists all its names, whatever has been typed before the
    // caret.
    if (RequestedKind >= 0) {
        for (const QString& name : ObjectNames(RequestedKind))
            entries << TCompletionEntry{name, prefix(RequestedKind) + name, RequestedKind};
        return entries;
    }
    if (wordStart > 0 && head.at(wordStart - 1) == QLatin1Char('.')) {
        // After "qualifier.": the members of the table, view or alias.
        qsizetype qualifierStart = wordStart - 1;
        const bool quoted = qualifierStart > 0 && head.at(qualifierStart - 1) == QLatin1Char('"');
        // A quoted qualifier may hold blanks, so it is taken from its opening quote instead of
        // being walked back by word characters. In the text "My T". with its quotes at 0 and 5 and
        // the dot at 6, the qualifier is the six characters from 0. Without an opening quote it
        // stays empty and nothing is offered.
        if (quoted) {
            const qsizetype open = head.lastIndexOf(QLatin1Char('"'), qualifierStart - 2);
            qualifierStart = open < 0 ? qualifierStart : open;
        } else {
            while (qualifierStart > 0 && IsCompletionWordChar(head.at(qualifierStart - 1), false))
                --qualifierStart;
        }
        QString qualifier = head.mid(qualifierStart, wordStart - 1 - qualifierStart);
        if (qualifier.isEmpty())
            return entries;
        const QHash<QString, QString> aliases = caretAliases();
        const QString unquoted = serverKind ? serverKind->UnquoteName(qualifier) : qualifier;
        // Aliases are stored in upper case, so the look-up is too. A qualifier that is no alias
        // stands for itself.
        QString target = aliases.value(unquoted.toUpper(), unquoted);
        // In a trigger OLD and NEW stand for its table's row.
        const bool triggerRow = unquoted.compare(QLatin1String("OLD"), Qt::CaseInsensitive) == 0 ||
                                unquoted.compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0;
        // An alias that is really called OLD or NEW wins over the trigger's row. TriggerTableName
        // is used when set; otherwise the table is read from the trigger's header in the text.
        if (triggerRow && !aliases.contains(unquoted.toUpper())) {
            const QString table = TriggerTableName.isEmpty() ? TriggerTableOfText(GetText()) : TriggerTableName;
            if (!table.isEmpty())
                target = table;
        }
        // An alias or trigger header gives the table as it was written, possibly with quotes,
        // while the model and the column reader know it without them.
        if (serverKind)
            target = serverKind->UnquoteName(target);
        const QStringList members = QualifierMembers(target);
        if (members.isEmpty()) {
            // A package: its procedures and functions.
            if (!triggerRow && !aliases.contains(unquoted.toUpper()))
                for (TCompletionEntry entry : PackageMembers(target)) {
                    entry.Caption = prefix(entry.Kind) + entry.Name;
                    entries << entry;
                }
            return entries;
        }
        // The entry for all fields is left out for OLD and NEW, which stand for a single row of
        // the trigger.
        if (!triggerRow)
            entries << TCompletionEntry{QStringLiteral("*"), prefix(4) + QStringLiteral("<ALL>"), 4};
        for (const QString& member : members)
            entries << TCompletionEntry{member, prefix(FieldKind) + member, FieldKind};
        return entries;
    }
    // Elsewhere only at a line start or after a blank or a delimiter.
    const QChar before = wordStart > 0 ? head.at(wordStart - 1) : QChar();
    if (!before.isNull() && !before.isSpace() && QStringLiteral(",;()=<>+-*/|").indexOf(before) < 0)
        return entries;
    // The names that begin with the word before the caret: the database's objects of every
    // kind it shows, as the model holds them (nothing is read from the server here), the
    // statement's aliases, the SQL keywords and functions and the frame's own keywords.
    const QString token = head.mid(wordStart);
    const auto matches = [&token](const QString& name) {
        return !name.isEmpty() && name.startsWith(token, Qt::CaseInsensitive);
    };
    QStringList names;
    QStringList captions;
    QHash<QString, int> kindOf;
    // Keywords, functions and aliases are no object kinds of the server: their own captions.
    const auto wordPrefix = [&prefix](int kind) {
        if (kind == KeywordKind)
            return Loc("sKeywordPrefix", "keyword ");
        if (kind == FunctionKind)
            return Loc("sFunctionPrefix", "function ");
        if (kind == AliasKind)
            return Loc("sAliasPrefix", "alias ");
        return prefix(kind);
    };
    const auto add = [&](const QString& name, int kind) {
        // The first kind to bring a name keeps it. Objects of the database are added before
        // aliases, and these before keywords, so a table is not shown as a keyword of the same
        // spelling.
        if (!matches(name) || kindOf.contains(name))
            return;
        names << name;
        captions << wordPrefix(kind) + name;
        kindOf.insert(name, kind);
    };
    if (auto* server = dynamic_cast<const TBaseServer*>(serverKind)) {
        // The fill calls below are given no frame, so the hooks set by this scope are what points
        // them to this editor's database. It must live until the last of them.
        TEditorDatabaseScope scope(GetDatabase());
        QStringList plain;
        if (TMetaDatabase* database = GetDatabase())
            for (int32_t i = 0; i < server->GetNodeKindCountOf(database); ++i) {
                const int32_t kind = server->GetNodeKindOf(database, i);
                server->FillObjectCompletion(nullptr, kind, &plain, nullptr, true);
                for (const QString& name : plain)
                    add(name, kind);
            }
        const TEditorProperties* editor = GetEditorProperties();
        // Without editor properties aliases are offered; with them, only if the frame is set to
        // resolve aliases.
        if (!editor || editor->General.ResolveAliases)
            for (const QString& alias : caretAliases().keys())
                add(alias, AliasKind);
        for (const int kind : {KeywordKind, FunctionKind}) {
            server->FillObjectCompletion(nullptr, kind, &plain, nullptr, true);
            for (const QString& name : plain)
                add(name, kind);
        }
    }
    // Kind 0 in the frame's list means a plain keyword; other entries bring their own kind.
    for (const auto& [keyword, kind] : KeywordList)
        add(keyword, kind == 0 ? KeywordKind : kind);
    // Nothing to complete when all that begins so is the word itself.
    if (std::all_of(names.cbegin(), names.cend(),
                    [&token](const QString& name) { return name.compare(token, Qt::CaseInsensitive) == 0; }))
        return entries;
    const TEditorProperties* settings = GetEditorProperties();
    const bool byName = !settings || settings->QuickCode.ListSort == TEditorQuickCode::qsByName;
    // Names and captions are sorted as pairs. Captions begin with the kind, so when not sorting by
    // name the entries end up grouped by kind and then by name.
    SortByListOrder(names, captions, byName);
    // Sorting has broken the link between position and kind, so the kind is fetched by name.
    for (qsizetype i = 0; i < names.size(); ++i)
        entries << TCompletionEntry{names.at(i), captions.at(i), kindOf.value(names.at(i))};
    return entries;
}

void TEditFrame::GetCompletionItems(QStringList& items)
{
    FCompletion.clear();
    for (const TCompletionEntry& entry : CompletionEntries()) {
        // Kept for CompletionCaption and CompletionInsertText, which get only the item's text. Two
        // entries with the same name share one record, and the later one stays.
        FCompletion.insert(entry.Name, entry);
        items << entry.Name;
    }
    // A requested kind holds for one list only; the next completion is an ordinary one again.
    RequestedKind = -1;
}

QString TEditFrame::CompletionCaption(const QString& item) const
{
    const auto it = FCompletion.constFind(item);
    return it == FCompletion.constEnd() ? item : it->Caption;
}

QString TEditFrame::CompletionInsertText(const QString& item, const QString& token)
{
    const auto it = FCompletion.constFind(item);
    const int kind = it == FCompletion.constEnd() ? 0 : it->Kind;
    // The star and variables go in exactly as shown: quoting would turn the star into a name.
    if (item.isEmpty() || item == QLatin1String("*") || kind == nkVariable)
        return item;
    IServerKind* serverKind = GetServerKind();
    QString text = serverKind ? serverKind->QuoteForEditor(kind, item) : item;
    // The user has already typed the opening quote, so the quotes added by QuoteForEditor are
    // removed and only a missing closing one is put back. For the item Emp and a token of a quote
    // and Em, the result is Emp with a quote behind it; if the token ends with a quote, plain Emp.
    if (serverKind && token.size() >= 2 && serverKind->IsQuoteChar(token.at(0))) {
        text = serverKind->UnquoteName(text);
        if (!serverKind->IsClosingQuote(token.back()))
            text += serverKind->GetClosingQuote();
    }
    // Added last, so the brackets stand behind a closing quote and not inside the name.
    if (kind == nkFunction || kind == FunctionKind)
        text += QStringLiteral("()");
    return text;
}

bool TEditFrame::GetParameterHint(const QString& routine, QStringList& signatures)
{
    auto* server = dynamic_cast<TIFServer*>(GetServerKind());
    if (FCodeFeaturesDisabled || !server)
        return false;
    // Needed before the call below: it receives only the routine's name, and the editor's database
    // reaches the server through the hooks.
    TEditorDatabaseScope scope(GetDatabase());
    server->GetParamCompletionText(&signatures, routine);
    return !signatures.isEmpty();
}

bool TEditFrame::SelectCodePage(QIODevice* stream, QObject* database, bool acceptUnicode, TCharsetType& charset)
{
    // A hook, once set, decides alone, and its false is not followed by the base's dialog. The
    // cast turns a database object of another class into null.
    if (EditFrameHooks().SelectCodePage)
        return EditFrameHooks().SelectCodePage(stream, qobject_cast<TMetaDatabase*>(database), acceptUnicode, charset);
    return TBaseEditFrame::SelectCodePage(stream, database, acceptUnicode, charset);
}

void TEditFrame::CharPopupClosed()
{
    if (OnCharPopupClosed)
        OnCharPopupClosed();
}

// -- links ---------------------------------------------------------------------------------

void TEditFrame::LinkClicked(const QString& name, int64_t offset)
{
    TMetaDatabase* database = GetDatabase();
    if (!database || name.isEmpty())
        return;
    IServerKind* serverKind = GetServerKind();
    // In debug mode a click on a data object goes to OnLinkClicked instead of the explorer. Names
    // that are no data object fall through to LocateObject below.
    if (IsDebugMode() && serverKind) {
        TSQLUniMemo* memo = smmEdit();
        const int line = memo->OffsetToLine(offset);
        const QPoint pos(int(offset - memo->LineOffset(line)), line);
        for (int32_t kind : serverKind->GetDataKinds()) {
            TMetaItemsCollection* collection = serverKind->GetCollection(kind, database, true);
            for (int32_t i = 0; collection && i < collection->Count(); ++i) {
                TMetaObject* item = collection->GetItem(i);
                if (item && QString::fromUtf8(item->GetName()).compare(name, Qt::CaseInsensitive) == 0) {
                    if (OnLinkClicked)
                        OnLinkClicked(pos, QString::fromUtf8(item->GetName()), kind);
                    // The search ends at the first match even if nobody listens, so the explorer
                    // is not moved during debugging.
                    return;
                }
            }
        }
    }
    if (EditFrameHooks().LocateObject)
        EditFrameHooks().LocateObject(database, name);
}

// -- drops -----------------------------------------------------------------------------------

void TEditFrame::InsertExplorerObject(QObject* explorerObject)
{
    // The object may be null by now: the call was queued with a guarded pointer and the object may
    // have been deleted in between. A drop on a read-only editor ends here too.
    if (ReadOnly() || !explorerObject || !EditFrameHooks().DropText)
        return;
    const QString text = EditFrameHooks().DropText(explorerObject, GetDatabase(), this);
    // An empty text means there is nothing to insert, and the selection is left alone. The focus
    // returns to the editor in either case.
    if (!text.isEmpty())
        smmEdit()->ReplaceSelText(text);
    smmEdit()->setFocus();
}

bool TEditFrame::eventFilter(QObject* watched, QEvent* event)
{
    TSQLUniMemo* memo = smmEdit();
    if (memo && watched == memo->viewport()) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            // Only the place is noted, for EditorMenuPopup; the event itself goes on to the base
            // filter.
            FPopupPoint = static_cast<QContextMenuEvent*>(event)->pos();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const TDragPayload* payload = TDragRegistry::Find(drag->mimeData());
            // Accepted here only for a payload that carries an object and an editor that can be
            // changed. Other drags, such as plain text, are left to the base.
            if (payload && payload->Data.value<QObject*>() && !ReadOnly()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const TDragPayload* payload = TDragRegistry::Find(drop->mimeData());
            QObject* object = payload ? payload->Data.value<QObject*>() : nullptr;
            if (!object)
                break;
            drop->acceptProposedAction();
            const int64_t position = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                                         drop->position().toPoint().x(), drop->position().toPoint().y());
            // Moving the caret also drops the selection, so the later ReplaceSelText inserts at
            // the drop point instead of replacing text selected before.
            memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
            BringParentFormToFront(memo);
            // The insert dialog runs after the drag has ended.
            QPointer<QObject> guard(object);
            QMetaObject::invokeMethod(this, [this, guard] { InsertExplorerObject(guard); }, Qt::QueuedConnection);
            return true;
        }
        default:
            break;
        }
    }
    return TBaseEditFrame::eventFilter(watched, event);
}

} // namespace harlock
