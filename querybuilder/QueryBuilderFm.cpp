/*
 * Runs a visual query frame in which one statement lives twice, as a diagram on the Builder page
 * and as text on the Edit page, with Result and Plan pages shown on demand. PagesPageChanging
 * carries the statement across when the user changes page, and FDiagramFromText with
 * FTextAfterParse tells whether the diagram still equals the text it was parsed from, so typed
 * text is rewritten only after a change in the diagram. A run passes from RunQuery to ExecuteQuery
 * and the result grid, and Commit or Rollback ends it by hiding and releasing that grid.
 * FPageEventsDetached keeps page switches made by the code from moving text, while FQuietParse and
 * FRestoring turn parse errors into quiet exceptions. The constructor makes the pages and actions
 * but not the diagram control, so InstallBuilder has to be called before the frame is used.
 */
#include "querybuilder/QueryBuilderFm.h"

#include "dataview/grid/BaseDataFm.h"
#include "foundation/util/ShortCuts.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/Messages.h"
#include "platform/PasswordMask.h"
#include "platform/Registry.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBWindow.h"
#include "querybuilder/SQLBuilderProcParamF.h"
#include "servers/BaseServer.h"
#include "servers/ObjectListController.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/PlanTree.h"
#include "sqleditor/SQLLogFile.h"
#include "sqleditor/TransactionConfirm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/dialects/Tokenizers.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace harlock {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A parse error met while the frame parses on the host's behalf: fails without a box.
class EQBQuietParse : public EQuietException {
public:
    EQBQuietParse() : EQuietException(QString()) {}
};

void FillPage(QWidget* page, QWidget* child)
{
    auto* layout = Unpadded(new QVBoxLayout(page));
    layout->addWidget(child);
}

QByteArray Utf16Bytes(const QString& text)
{
    // Two bytes per UTF-16 unit, low byte first, with no byte order mark and no terminator: "A"
    // becomes 41 00. FromUtf16Bytes reads the same layout back.
    QByteArray bytes(int(text.size()) * 2, '\0');
    for (int i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i].unicode() & 0xFF);
        bytes[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    return bytes;
}

QString FromUtf16Bytes(const QByteArray& bytes)
{
    // Rounding up keeps an odd last byte as a character of its own: three bytes give two
    // characters, the second with a high byte of zero.
    QString text((bytes.size() + 1) / 2, QChar(0));
    for (int i = 0; i < text.size(); ++i) {
        const auto lo = uint8_t(bytes[2 * i]);
        const auto hi = 2 * i + 1 < bytes.size() ? uint8_t(bytes[2 * i + 1]) : 0;
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return text;
}

QString RightTrimmed(const QString& text)
{
    // Leading space is kept, which QString::trimmed would drop, so the indentation of a
    // statement's first line survives.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

TQBSplitterState DecodeSplitterValue(int stored, int maximum)
{
    // Bit 15 is the closed mark and the other bits are the position. With a maximum of 1200, 32968
    // (0x8000 + 200) decodes to closed at 200, while 1500 is too large and falls back to 400, a
    // third of the maximum.
    TQBSplitterState state;
    state.Closed = (stored & 0x8000) != 0;
    const int value = stored & ~0x8000;
    state.Position = value < maximum ? value : maximum / 3;
    return state;
}

int EncodeSplitterValue(bool closed, int position)
{
    // The position has to stay below 0x8000, or it would run into the closed mark that
    // DecodeSplitterValue takes off.
    return closed ? (position | 0x8000) : position;
}

QString TrimTrailingTerminators(const QString& text, const QString& terminator)
{
    QString result = RightTrimmed(text);
    // Every text ends with the empty string, so without this return the loop below would never
    // finish.
    if (terminator.isEmpty())
        return result;
    // Space is trimmed again after each removal, so terminators with blanks between them all go:
    // "SELECT 1; ;" with ";" becomes "SELECT 1;" and then "SELECT 1".
    while (result.endsWith(terminator, Qt::CaseInsensitive))
        result = RightTrimmed(result.left(result.size() - terminator.size()));
    return result;
}

QString NormalizeLineBreaks(const QString& text)
{
    QString result = text;
    // The pairs must be folded first. If single carriage returns were replaced before them, each
    // CR LF pair would turn into two line breaks.
    result.replace(kCRLF, QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    result.replace(QStringLiteral("\n"), kCRLF);
    return result;
}

int DangerousStatementKinds(const QString& text)
{
    // Each counter climbs in steps: 0 is nothing seen, 1 is the verb, 2 is the verb followed by
    // FROM or SET with no WHERE yet. "DELETE FROM T" ends at 2 and is reported, while the UPDATE
    // of "SELECT ... FOR UPDATE" stops at 1 because no SET follows.
    TIBTokenizer tokenizer(true, false);
    tokenizer.SetTextOnly(text);
    int deleting = 0;
    int updating = 0;
    for (;;) {
        const TToken& token = tokenizer.NextToken();
        if (token.HasKind(tkEOF) || (tokenizer.AtEnd() && token.Text().isEmpty()))
            break;
        // Bare words only: quoted names, texts and comments never count.
        if (!token.HasKind(tkKeyword | tkWord | tkIdentifier) || token.HasKind(tkQuoted | tkString | tkComment))
            continue;
        const QString word = token.Text().toUpper();
        if (word == QLatin1String("DELETE") && deleting == 0)
            deleting = 1;
        else if (word == QLatin1String("UPDATE") && updating == 0)
            updating = 1;
        else if (word == QLatin1String("FROM") && deleting == 1)
            deleting = 2;
        else if (word == QLatin1String("SET") && updating == 1)
            updating = 2;
        else if (word == QLatin1String("WHERE")) {
            // WHERE clears a counter only once its pair is complete, and back at 0 it can pick up
            // a further DELETE or UPDATE in the same text.
            if (deleting == 2)
                deleting = 0;
            if (updating == 2)
                updating = 0;
        }
    }
    return (deleting == 2 ? dskDeleteWithoutWhere : dskNone) | (updating == 2 ? dskUpdateWithoutWhere : dskNone);
}

QString SQLLogEntry(const QString& text, const QString& terminator, const QString& stamp)
{
    // The terminator is added only when the text does not end with it already. One that starts
    // with a letter, such as GO, goes on a line of its own so it cannot fuse with the last word,
    // while ";" follows the text directly.
    QString body = RightTrimmed(text);
    if (!terminator.isEmpty() && !body.endsWith(terminator, Qt::CaseInsensitive))
        body += (terminator.at(0).isLetter() ? kCRLF : QString()) + terminator;
    return kCRLF + QStringLiteral("/*------ ") + stamp + QStringLiteral(" --------*/") + kCRLF + kCRLF +
           MaskPasswords(NormalizeLineBreaks(body)) + kCRLF;
}

// ---------------------------------------------------------------------------
// Construction

TQueryBuilderFrame::TQueryBuilderFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("QueryBuilderFrame"));
    BuildPages();
    BuildActions();
}

TQueryBuilderFrame::~TQueryBuilderFrame()
{
    // The order matters. The splitters are read while they still exist, and the page handlers are
    // cut off before anything is torn down, so a page change on the way cannot call back into a
    // half-destroyed frame. FBuilder is then deleted by hand and nulled, while the frame's other
    // members are still alive.
    StorePlanSplitters();
    if (Pages) {
        Pages->OnPageChanging = nullptr;
        Pages->OnChange = nullptr;
    }
    if (FResultGrid)
        FreeDataFrame(FResultGrid);
    delete FBuilder;
    FBuilder = nullptr;
}

void TQueryBuilderFrame::BuildPages()
{
    auto* layout = Unpadded(new QVBoxLayout(this));
    Pages = new TPageControl(this, QStringLiteral("Pages"));
    Pages->setMinimumSize(100, 50);
    layout->addWidget(Pages);
    tsBuilder = Pages->AddPage(QStringLiteral("tsBuilder"), tr("Builder"));
    tsEdit = Pages->AddPage(QStringLiteral("tsEdit"), tr("Edit"));
    tsResult = Pages->AddPage(QStringLiteral("tsResult"), tr("Result"));
    tsResult->SetTabVisible(false);
    new QVBoxLayout(tsResult);
    tsResult->layout()->setContentsMargins(0, 0, 0, 0);
    tsPlan = Pages->AddPage(QStringLiteral("tsPlan"), tr("Plan"));
    tsPlan->SetTabVisible(false);

    frmEdit = Named("frmEdit", new TEditFrame(tsEdit));
    FillPage(tsEdit, frmEdit);
    // Installed after the edit frame's own filter, so it sees drags first and passes on
    // what it does not take.
    if (TSQLUniMemo* memo = frmEdit->smmEdit())
        memo->viewport()->installEventFilter(this);

    // The vertical splitter holds the horizontal one above tlPlan, and the horizontal one holds
    // the plan tree beside its parameters.
    spPlanVert = Named("spPlanVert", new QSplitter(Qt::Vertical, tsPlan));
    FillPage(tsPlan, spPlanVert);
    spPlanHor = Named("spPlanHor", new QSplitter(Qt::Horizontal, spPlanVert));
    ptPlan = Named("ptPlan", new TPlanTree(spPlanHor));
    ptPlan->SetMode(pmCompact);
    tlPlanParams = new TcxTreeList(spPlanHor, QStringLiteral("tlPlanParams"));
    tlPlanParams->CreateColumn(tr("Parameter"));
    tlPlanParams->CreateColumn(tr("Value"));
    tlPlan = new TcxTreeList(spPlanVert, QStringLiteral("tlPlan"));
    // Adding the widgets explicitly fixes their order. The second place of each splitter,
    // tlPlanParams and tlPlan, is the one whose size StorePlanSplitters saves and
    // RestorePlanSplitters sets.
    spPlanHor->addWidget(ptPlan);
    spPlanHor->addWidget(tlPlanParams);
    spPlanVert->addWidget(spPlanHor);
    spPlanVert->addWidget(tlPlan);
    // Extra room goes to the first pane, so the stored second pane keeps its size when the frame
    // is resized.
    spPlanHor->setStretchFactor(0, 1);
    spPlanVert->setStretchFactor(0, 1);

    // The Builder page is active from the start, without the page handlers.
    Pages->SetActivePage(tsBuilder);
    Pages->OnPageChanging = [this](TPageControl*, TTabSheet* page, bool& allow) { PagesPageChanging(page, allow); };
    Pages->OnChange = [this](TPageControl*) { PagesChange(); };
    // Comes last because it sets the sizes of panes that have to be in the splitters already.
    RestorePlanSplitters();
}

void TQueryBuilderFrame::BuildActions()
{
    TActionList* list = FrameActions();
    // Registers one command: a null keys gives it no shortcut, and run is moved into the action's
    // handler. Adding the action to the frame as well is what lets Qt deliver its shortcut while
    // the frame has the focus.
    auto add = [&](const char* name, const QString& caption, const char* keys, std::function<void()> run) {
        TAction* action = list->Add(QString::fromLatin1(name), caption,
                                    keys ? TextToShortCut(QString::fromLatin1(keys)) : scNone);
        action->SetCategory(QStringLiteral("Query Bulider"));
        action->OnExecute = [run = std::move(run)](TAction*) { run(); };
        addAction(action);
        return action;
    };
    aCommitTransaction = add("aCommitTransaction", tr("Commit Transaction"), "Ctrl+Alt+C",
                             [this] { CommitTransactionCommand(); });
    aRollbackTransaction = add("aRollbackTransaction", tr("Rollback Transaction"), "Ctrl+Alt+R",
                               [this] { RollbackTransactionCommand(); });
    aRunQuery = add("aRunQuery", tr("Execute Query"), "F9", [this] {
        // ExecuteQuery passes failures on after its own cleanup, so the command is where they
        // become a message for the user.
        try {
            RunQuery();
        } catch (const Exception& e) {
            ShowError(e.Message());
        }
    });
    aExportData = add("aExportData", tr("Export Data"), "Ctrl+E", [this] {
        // The grid comes and goes with each transaction, so its actions are looked up at the
        // moment of the call instead of being connected once.
        if (FResultGrid && FResultGrid->aExportData)
            FResultGrid->aExportData->trigger();
    });
    aExportAsInsert = add("aExportAsInsert", tr("Export as SQL Script..."), "Ctrl+Alt+E", [this] {
        if (FResultGrid && FResultGrid->aExportAsInsert)
            FResultGrid->aExportAsInsert->trigger();
    });
    aLoadQuery = add("aLoadQuery", tr("Load Query"), "Ctrl+L", [this] {
        // One key serves both pages, picking the text or the diagram by the page in front. On the
        // Result and Plan pages it does nothing.
        if (Pages->ActivePage() == tsEdit)
            aLoadSQL->trigger();
        else if (Pages->ActivePage() == tsBuilder)
            aLoadDiagram->trigger();
    });
    aSaveQuery = add("aSaveQuery", tr("Save Query"), "Ctrl+S", [this] {
        if (Pages->ActivePage() == tsEdit)
            aSaveSQL->trigger();
        else if (Pages->ActivePage() == tsBuilder)
            aSaveDiagram->trigger();
    });
    aClearQuery = add("aClearQuery", tr("Clear Query"), "Ctrl+Del", [this] { ClearQuery(); });
    aLoadDiagram = add("aLoadDiagram", tr("Load Diagram"), nullptr, [this] { LoadDiagramFile(); });
    aSaveDiagram = add("aSaveDiagram", tr("Save Diagram"), nullptr, [this] { SaveDiagramFile(); });
    aLoadSQL = add("aLoadSQL", tr("Load SQL"), nullptr, [this] { LoadSQLFile(); });
    aSaveSQL = add("aSaveSQL", tr("Save SQL"), nullptr, [this] { SaveSQLFile(); });
    // One call of ObjectActionsUpdate sets the state of all the commands together, whichever
    // action asked, and handled reports that nothing is left to decide.
    list->OnUpdate = [this](QAction*, bool& handled) {
        ObjectActionsUpdate();
        handled = true;
    };
}

void TQueryBuilderFrame::InstallBuilder()
{
    // Call this once: it puts a new layout on tsBuilder and takes no account of an earlier
    // FBuilder.
    FBuilder = CreateBuilder();
    FBuilder->setParent(tsBuilder);
    FillPage(tsBuilder, FBuilder);
    FBuilder->OnParserErrorW = [this](TQBSelectParser*, const QString& message, const QString&, int line,
                                      int column) { ParserError(message, line, column); };
    FBuilder->OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
        data = nullptr;
        StartWait();
        // Ends the wait state on every way out, also when reading the columns throws.
        struct TStop {
            ~TStop() { StopWait(); }
        } stop;
        // Splits at the first dot: SALES.ORDERS gives owner SALES and object ORDERS. A name that
        // starts with a quote stays whole, since its dot may be part of the name, and so does one
        // that starts with a dot.
        const qsizetype dot = name.indexOf(u'.');
        const bool quoted = name.startsWith(u'"');
        const QString owner = dot > 0 && !quoted ? name.left(dot) : QString();
        const QString object = dot > 0 && !quoted ? name.mid(dot + 1) : name;
        TQBProcParams params;
        // A name from a parsed text carries no object kind, so -1 goes where AddTables passes the
        // dropped item's ImageIndex.
        GetObjectFields(name, object, params, data, -1, owner);
        // Stored under the full name as it was asked for, even when the list is empty, so a new
        // read replaces an old result. The two handlers below look it up by the same name and do
        // not read again.
        FFetchedParams.insert(name, params);
    };
    FBuilder->OnTableFieldsBatch = [this](const QStringList& names) { PrepareObjectFields(names); };
    // Asked after the columns, from what their read found.
    FBuilder->OnCheckProcedureName = [this](const QString& name, bool& isProcedure) {
        // A name that was not read, or whose read found no parameters, gives an empty list and so
        // does not count as a procedure.
        isProcedure = !FFetchedParams.value(name).isEmpty();
    };
    FBuilder->OnGetTableParamsW = [this](const QString& name, TQBFieldList& parameters) {
        // Parameters of each direction are handed on with their direction, unlike in AddTables,
        // which picks out the inputs itself.
        for (const TQBProcParam& p : FFetchedParams.value(name))
            parameters.append(TQBFieldInfo(p.Name, p.DataType, p.Direction));
    };
    ApplyOptions();
}

// ---------------------------------------------------------------------------
// Pages and text

void TQueryBuilderFrame::PagesPageChanging(TTabSheet* newPage, bool& allow)
{
    // Nothing is carried over during a quiet parse, before the builder exists, or while the code
    // itself is switching pages.
    if (FQuietParse || !FBuilder || FPageEventsDetached)
        return;
    TTabSheet* active = Pages->ActivePage();
    if (active == tsBuilder && newPage != tsBuilder) {
        // The comparison is with what the diagram produced right after the parse, not with the
        // typed text. The diagram writes its own layout, so the typed text would nearly always
        // look different and be overwritten without any edit.
        const QString text = FBuilder->GetSQL();
        // Only a diagram changed since it took the text rewrites it.
        if (!FDiagramFromText || text != FTextAfterParse) {
            frmEdit->SetText(text);
            frmEdit->SetModified(false);
            FDiagramFromText = false;
        }
    } else if (newPage == tsBuilder && active != tsBuilder) {
        try {
            // Reset for each attempt, so ParserError shows the first error of this parse and holds
            // back the ones that follow.
            FErrorShown = false;
            FBuilder->SetSQL(NormalizeLineBreaks(frmEdit->GetText()));
            // Refusing the change keeps the user on the page they came from. The editor's Modified
            // mark stands for a text the diagram has not taken, so it is cleared on success and
            // set on failure.
            allow = FBuilder->ParsedOK();
            frmEdit->SetModified(!allow);
            if (allow) {
                // Taken straight after the parse, as the reference for telling later whether the
                // diagram was edited.
                FTextAfterParse = FBuilder->GetSQL();
                FDiagramFromText = true;
            }
        } catch (const EQuietException&) {
            allow = false;
        } catch (const Exception& e) {
            // A parse error was shown by the error handler already.
            if (!FErrorShown)
                ShowError(e.Message());
            allow = false;
            frmEdit->SetModified(true);
        }
    }
}

void TQueryBuilderFrame::PagesChange()
{
    // The grid's keys work only while its page is in front, so they never compete with the
    // editor's or the diagram's.
    if (!FResultGrid)
        return;
    const bool on = tsResult->TabVisible() && Pages->ActivePage() == tsResult;
    // The search goes through the grid's whole object tree, so actions of its nested parts are
    // switched too. Plain QActions have no SetShortcutsEnabled and are passed over.
    for (QAction* action : FResultGrid->findChildren<QAction*>())
        if (auto* own = qobject_cast<TAction*>(action))
            own->SetShortcutsEnabled(on);
}

void TQueryBuilderFrame::ParserError(const QString& message, int line, int column)
{
    // Throwing from the handler breaks off the parse, so whoever started it sees a failure without
    // a message box or a page switch.
    if (FQuietParse || FRestoring)
        throw EQBQuietParse();
    // The control and its query report one error; the user sees it once.
    if (std::exchange(FErrorShown, true))
        return;
    // With the handlers active, leaving the Builder page here would write the partly built diagram
    // over the text that needs correcting.
    FPageEventsDetached = true;
    Pages->SetActivePage(tsEdit);
    FPageEventsDetached = false;
    if (TSQLUniMemo* memo = frmEdit->smmEdit()) {
        memo->SetCaretPos(QPoint(std::max(0, column - 1), std::max(0, line - 1)));
        memo->setFocus();
    }
    ShowError(tr("Query Builder can't visualize the query.\r\nParser error: %1").arg(message));
}

QString TQueryBuilderFrame::GetEditSQL() const
{
    return TrimTrailingTerminators(frmEdit->GetText(), Terminator());
}

QString TQueryBuilderFrame::GetCurrentSQL()
{
    // On the Builder page this is the diagram's own text, where GetSQLText may give back the typed
    // one. On the other pages it is the editor's text, which SyncAfterRun has brought up to date
    // after a run from the diagram.
    return Pages->ActivePage() == tsBuilder ? FBuilder->GetSQL() : GetEditSQL();
}

QString TQueryBuilderFrame::GetSQLText()
{
    TTabSheet* page = Pages->ActivePage();
    // The Result and Plan pages hold no statement, so the page the run or the plan was started
    // from decides which side is asked.
    if (page == tsBuilder || (page != tsEdit && FRanFromBuilder)) {
        // A diagram that only took the text gives the text back as it was typed.
        const QString text = FBuilder->GetSQL();
        if (FDiagramFromText && text == FTextAfterParse)
            return GetEditSQL();
        return text;
    }
    return GetEditSQL();
}

void TQueryBuilderFrame::SetSQLText(const QString& text)
{
    // Loads a statement without any message. The editor receives the text exactly as given in both
    // cases; whether the diagram could take it decides which page opens.
    FQuietParse = true;
    bool ok = false;
    try {
        FBuilder->SetSQL(NormalizeLineBreaks(text));
        ok = FBuilder->ParsedOK();
    } catch (const std::exception&) {
        ok = false;
    }
    FQuietParse = false;
    frmEdit->SetText(text);
    if (!ok) {
        // Drops whatever was built before the error, so half a statement does not stay in the
        // diagram.
        FBuilder->Clear();
        FDiagramFromText = false;
        FPageEventsDetached = true;
        Pages->SetActivePage(tsEdit);
        FPageEventsDetached = false;
        frmEdit->SetModified(true);
    } else {
        FTextAfterParse = FBuilder->GetSQL();
        FDiagramFromText = true;
        frmEdit->SetModified(false);
        // The switch is detached because diagram and editor already agree; the handler would only
        // parse the same text a second time.
        FPageEventsDetached = true;
        Pages->SetActivePage(tsBuilder);
        FPageEventsDetached = false;
    }
}

int TQueryBuilderFrame::GetActivePageKind() const
{
    TTabSheet* page = Pages->ActivePage();
    // 0 is Edit, 1 is Builder, and 2 covers both Result and Plan.
    return page == tsEdit ? 0 : page == tsBuilder ? 1 : 2;
}

void TQueryBuilderFrame::SetActivePageKind(int kind)
{
    switch (kind) {
    case 0:
        Pages->SetActivePage(tsEdit, true);
        break;
    case 1:
        Pages->SetActivePage(tsBuilder, true);
        break;
    case 2:
        // The Result page is hidden until a run has shown it, so its tab has to appear before it
        // can be activated.
        tsResult->SetTabVisible(true);
        Pages->SetActivePage(tsResult, true);
        break;
    default:
        break;
    }
}

bool TQueryBuilderFrame::IsSelectStatement() const
{
    return FBuilder && FBuilder->StatementKind() == 0;
}

void TQueryBuilderFrame::SetStorageSubKey(const QString& key)
{
    // Guarantees a single leading backslash: "Tools" becomes "\Tools" and "\Tools" stays as it is.
    FStorageSubKey = key.startsWith(u'\\') ? key : u'\\' + key;
}

void TQueryBuilderFrame::SetSuppressRestore(bool value)
{
    // Setting it does two things: it blocks RestoreContents and it empties both diagram and
    // editor. Clearing it changes the flag alone and brings nothing back.
    FSuppressRestore = value;
    if (!value)
        return;
    if (FBuilder)
        FBuilder->Clear();
    FDiagramFromText = false;
    frmEdit->SetText(QString());
}

// ---------------------------------------------------------------------------
// Database and contents

QString TQueryBuilderFrame::ContentsKey(TMetaDatabase* database) const
{
    // An empty key means that nothing is kept for this database, and both SaveContents and
    // RestoreContents return on it.
    if (InDialog || !OnGetContentsKey || !database)
        return {};
    return OnGetContentsKey(database);
}

void TQueryBuilderFrame::SetDatabase(TMetaDatabase* database)
{
    if (database == FDatabase)
        return;
    TMetaDatabase* previous = FDatabase;
    // Has to come before FDatabase changes, because the registry key is derived from FDatabase and
    // the statement belongs to the old database.
    if (previous)
        SaveContents();
    FDatabase = database;
    frmEdit->SetDatabase(database);
    // The grid was created for the previous database, so it cannot serve the new one; the next run
    // creates another.
    ReleaseResultGrid();
    DatabaseChanged();
    // Replacing one database by another asks before it restores. The first database after none
    // restores without a question, and detaching leaves the statement where it is.
    if (previous && database) {
        const QString key = ContentsKey(database);
        TRegistry reg;
        const bool saved = !key.isEmpty() && reg.OpenKeyReadOnly(key) && reg.ValueExists(QStringLiteral("SQLW"));
        if (!saved) {
            SetSuppressRestore(true);
            frmEdit->SetModified(false);
        } else if (AskYesNo(tr("Do you wish to restore contents of Query Builder for database '%1'?")
                                .arg(QString::fromUtf8(database->GetAlias())))) {
            // The flag is cleared here because RestoreContents returns at once while it is set.
            FSuppressRestore = false;
            RestoreContents();
        } else {
            SetSuppressRestore(true);
        }
    } else if (database) {
        RestoreContents();
    }
    ApplyPlanColumnRules();
}

void TQueryBuilderFrame::ApplyPlanColumnRules()
{
    // First shows again what the previous database's rules had hidden. FHiddenPlanColumns lists
    // only those, so a column the user hid stays hidden.
    for (int column : FHiddenPlanColumns)
        if (column < tlPlan->columnCount())
            tlPlan->setColumnHidden(column, false);
    FHiddenPlanColumns.clear();
    if (!FDatabase)
        return;
    // A column that is hidden already is not recorded. If the user hid column 2 and the rule hides
    // column 4, only 4 is revealed at the next change of database.
    for (int c = 0; c < tlPlan->columnCount(); ++c)
        if (!tlPlan->isColumnHidden(c) && !IsPlanColumnAvailable(c)) {
            tlPlan->setColumnHidden(c, true);
            FHiddenPlanColumns << c;
        }
}

void TQueryBuilderFrame::RestoreContents()
{
    const QString key = ContentsKey(FDatabase);
    if (!FDatabase || InDialog || FSuppressRestore || key.isEmpty())
        return;
    // While this is set, ParserError throws quietly instead of showing a box and moving to the
    // Edit page.
    FRestoring = true;
    // The leading backslash is cut off because the root is passed separately: "\A\B" becomes
    // "A\B". The TRegistry calls below use the key with it.
    const bool ok = FBuilder->LoadFromRegistry(HKEY_CURRENT_USER, key.mid(key.startsWith(u'\\') ? 1 : 0), true) &&
                    FBuilder->ParsedOK();
    FRestoring = false;
    if (ok) {
        frmEdit->SetText(FBuilder->GetSQL());
        FTextAfterParse = FBuilder->GetSQL();
        FDiagramFromText = true;
    } else {
        // A text the diagram could not take comes back on the Edit page.
        QString text;
        TRegistry reg;
        if (reg.OpenKeyReadOnly(key) && reg.ValueExists(QStringLiteral("SQLW")))
            text = FromUtf16Bytes(reg.ReadBinaryData(QStringLiteral("SQLW")));
        // The pair empties diagram and editor but leaves later restores allowed: the setter does
        // the clearing, and the plain assignment takes the block away again.
        SetSuppressRestore(true);
        FSuppressRestore = false;
        if (!text.isEmpty()) {
            frmEdit->SetText(text);
            FPageEventsDetached = true;
            Pages->SetActivePage(tsEdit);
            FPageEventsDetached = false;
        }
    }
    frmEdit->SetModified(false);
    FBuilder->update();
}

void TQueryBuilderFrame::SaveContents()
{
    const QString key = ContentsKey(FDatabase);
    if (!FDatabase || InDialog || key.isEmpty())
        return;
    // A statement that does not parse must not raise a box while the database is being changed.
    FRestoring = true;
    try {
        QString text;
        bool parsed = true;
        // With the Edit page in front its text may be newer than the diagram, so it is parsed
        // first and the diagram saved below matches it. On the other pages the diagram is saved as
        // it stands.
        if (Pages->ActivePage() == tsEdit) {
            const QString edit = GetEditSQL();
            try {
                FBuilder->SetSQL(NormalizeLineBreaks(edit));
                parsed = FBuilder->ParsedOK();
            } catch (const std::exception&) {
                parsed = false;
            }
            if (!parsed) {
                // The layout is then saved empty, and the unparsed text goes into SQLW alone,
                // where RestoreContents looks for it when the diagram does not load.
                FBuilder->Clear();
                text = edit;
            }
        }
        const QString path = key.mid(key.startsWith(u'\\') ? 1 : 0);
        FBuilder->SaveToRegistry(HKEY_CURRENT_USER, path, true);
        if (parsed)
            text = FBuilder->GetSQL();
        TRegistry reg;
        if (reg.OpenKey(key, true)) {
            // An empty statement removes the value instead of storing nothing, because SetDatabase
            // takes the presence of SQLW as a sign that there is something to offer.
            if (text.isEmpty())
                reg.DeleteValue(QStringLiteral("SQLW"));
            else
                reg.WriteBinaryData(QStringLiteral("SQLW"), Utf16Bytes(text));
        }
        if (!parsed)
            frmEdit->SetText(text);
    } catch (...) {
        // The contents stay unsaved.
    }
    FRestoring = false;
}

// ---------------------------------------------------------------------------
// Drops

bool TQueryBuilderFrame::CanDropNode(TcxTreeListNode* node) const
{
    TExplorerObject* object = TObjectListController::NodeObject(node);
    if (!object)
        return false;
    const int kind = node->ImageIndex();
    // Either the object's own kind or the node's picture is enough to accept the node.
    return object->Kind == 2 || object->Kind == 28 || kind == 2 || kind == 28 || IsProcedureKind(object->Kind);
}

bool TQueryBuilderFrame::QueryBuilderDragOver(QObject* source)
{
    auto* list = qobject_cast<TcxTreeList*>(source);
    if (!list || !CanDropNode(list->FocusedNode()))
        return false;
    TExplorerObject* object = TObjectListController::NodeObject(list->FocusedNode());
    // An object without a database of its own counts as belonging to the current one.
    return !object->Database || object->Database == FDatabase || AcceptsOtherRegistration();
}

void TQueryBuilderFrame::QueryBuilderDragDrop(QObject* source, int x, int y)
{
    auto* list = qobject_cast<TcxTreeList*>(source);
    if (!list || !FDatabase)
        return;
    // Without a selection the focused node is what was dragged.
    QList<TcxTreeListNode*> nodes = list->Selections();
    if (nodes.isEmpty() && list->FocusedNode())
        nodes << list->FocusedNode();
    TDragObjectList items;
    TMetaDatabase* database = nullptr;
    for (TcxTreeListNode* node : nodes) {
        // The drop is taken whole or not at all: one node that is no table or procedure, or one
        // from a second database, cancels it before anything reaches the diagram.
        if (!CanDropNode(node))
            return;
        TExplorerObject* object = TObjectListController::NodeObject(node);
        TMetaDatabase* db = object->Database ? object->Database : FDatabase.data();
        if (database && db != database)
            return;
        database = db;
        TDragObjectItem item;
        item.OwnerName = object->OwnerName;
        item.ObjectName = object->Name;
        item.QualifiedName = item.OwnerName.isEmpty() ? item.ObjectName : item.OwnerName + u'.' + item.ObjectName;
        if (db != FDatabase)
            item.QualifiedName = QString::fromUtf8(db->GetAlias()) + u'.' + item.QualifiedName;
        item.ImageIndex = IsProcedureKind(object->Kind) ? 26 : object->Kind;
        items << item;
    }
    if (items.isEmpty())
        return;
    if (database != FDatabase) {
        if (OnShowWarning)
            OnShowWarning(tr("The source database is different from the current database in Query Builder."));
        else
            WarningMessage(tr("The source database is different from the current database in Query Builder."));
        return;
    }
    try {
        AddTables(items, x, y);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

void TQueryBuilderFrame::AddTables(const TDragObjectList& list, int x, int y)
{
    if (list.isEmpty() || !FBuilder)
        return;
    TCustomQueryBuilder* query = FBuilder->ActiveQuery();
    if (!query)
        return;
    StartWait();
    FBuilder->BeginUpdate();
    // Closes the update and the wait state on every way out, exceptions included. It is declared
    // before the TPrepared guard, so it runs after that one and the prepared columns are released
    // while the update is still open.
    struct TEnd {
        TQueryBuilderFrame* Frame;
        ~TEnd()
        {
            Frame->FBuilder->EndUpdate();
            StopWait();
        }
    } end{this};
    // A negative coordinate means no drop point, and the work area then chooses the places.
    const bool placed = x >= 0 && y >= 0;
    struct TPrepared {
        TQueryBuilderFrame* Frame;
        ~TPrepared() { Frame->PrepareObjectFields({}); }
    } prepared{this};
    QStringList names;
    for (const TDragObjectItem& item : list)
        names << (item.QualifiedName.isEmpty() ? item.ObjectName : item.QualifiedName);
    // All names are announced together before the single reads, so their columns can be fetched in
    // one go; the empty list from TPrepared ends that.
    PrepareObjectFields(names);
    for (const TDragObjectItem& item : list) {
        TQBProcParams params;
        TDataSet* source = nullptr;
        GetObjectFields(item.QualifiedName, item.ObjectName, params, source, item.ImageIndex, item.OwnerName);
        // An object whose columns could not be read gets no box, and the rest of the list still
        // goes in.
        if (!source)
            continue;
        const QString name = GetObjectSourceName(item.QualifiedName, item.OwnerName);
        TQBFieldList fields;
        const TFieldDefs& defs = source->FieldDefs();
        for (int i = 0; i < defs.Count(); ++i)
            fields.append({defs[i].Name, uint8_t(defs[i].DataType), 2});
        TQBFloatBox* box = nullptr;
        TQBWorkArea* area = query->WorkArea();
        if (IsProcedureKind(item.ImageIndex)) {
            TQBFieldList inputs;
            for (const TQBProcParam& p : params)
                if (p.Direction == qptInput)
                    inputs.append({p.Name, p.DataType, 1});
            box = area->AddStoredProc(name, QString(), inputs, fields);
            if (box && placed)
                box->SetBounds(x, y, box->Width(), box->Height());
        } else {
            box = placed ? area->AddTableAt(name, QString(), QPoint(x, y), fields)
                         : area->AddTable(name, QString(), fields);
            TableAdded(name);
        }
        // The next box starts 10 pixels right of this one, so a group does not land in one pile: a
        // box at 50 with width 150 puts the next at 210.
        if (box && placed)
            x = box->Left() + box->Width() + 10;
    }
    // The diagram has moved on from the text it was parsed from, so FTextAfterParse no longer
    // describes it.
    FDiagramFromText = false;
    frmEdit->SetText(FBuilder->GetSQL());
}

// ---------------------------------------------------------------------------
// Runs

bool TQueryBuilderFrame::ConfirmDangerousStatement(const QString& text)
{
    // A text can hold both kinds, and each has its own question. The first refusal ends the run.
    const int kinds = DangerousStatementKinds(text);
    if ((kinds & dskDeleteWithoutWhere) &&
        !AskYesNo(tr("You try to execute the DELETE query without WHERE clause.\r\n\r\nALL rows will be "
                     "DELETED!\r\n\r\nDo you really want to execute the query?\r\n")))
        return false;
    if ((kinds & dskUpdateWithoutWhere) &&
        !AskYesNo(tr("You try to execute the UPDATE query without WHERE clause.\r\n\r\nAll rows will be "
                     "UPDATED!\r\n\r\nDo you really want to execute the query?\r\n")))
        return false;
    return true;
}

void TQueryBuilderFrame::LogSQL(const QString& text)
{
    auto* db = qobject_cast<TManagerDatabase*>(FDatabase.data());
    if (!db || !db->GetSQLLog())
        return;
    const QString fileName = QFile::decodeName(db->GetSQLLogFile()).trimmed();
    if (fileName.isEmpty())
        return;
    const QString entry =
        SQLLogEntry(text, Terminator(), QLocale().toString(CurrentDateTime(), QLocale::ShortFormat));
    CreateSQLLogFile(fileName, db->SQLLogIsUnicode);
    AppendTextToLogFile(fileName, entry, db->SQLLogIsUnicode, false, 0);
}

bool TQueryBuilderFrame::RunQuery()
{
    // Noted before any page switch, because the run goes through the Result page and ShowResultTab
    // needs to know where to return.
    FRanFromBuilder = Pages->ActivePage() == tsBuilder;
    const QString text = RightTrimmed(GetCurrentSQL());
    FLastRunText = text;
    // Asked before BeforeRun and the log, so a refused statement leaves no log entry. One that is
    // accepted is logged before it executes, and stays logged if it fails.
    if (!ConfirmDangerousStatement(text))
        return false;
    BeforeRun();
    LogSQL(text);
    FBusy = true;
    // FBusy goes back to false on each way out, early returns and exceptions included. Otherwise
    // ObjectActionsUpdate would keep the commands disabled.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FBusy};
    if (!FResultGrid)
        CreateResultGrid();
    else
        FResultGrid->CloseData(false);
    // CreateResultGrid returns without a grid when the frame has no TManagerDatabase.
    if (!FResultGrid)
        return false;
    FResultGrid->SetSQL(TrimTrailingTerminators(text, Terminator()));
    // False means the run was called off at the parameters, and the statement is not executed.
    if (!PrepareParameters(text))
        return false;
    BeforeExecute();
    return ExecuteQuery();
}

bool TQueryBuilderFrame::ExecuteQuery()
{
    HideResultTabForRun();
    try {
        FResultGrid->OpenQuery();
        LastExecutionTime = FResultGrid->LastRunMs();
    } catch (...) {
        // An error raised while cleaning up is swallowed, so the rethrow below still reports the
        // one that made the query fail.
        try {
            AfterExecute(true);
        } catch (...) {
        }
        throw;
    }
    // Must come before the Result page opens, since it acts only while the Builder page is in
    // front. A statement that returned no data then leads back to its start page.
    SyncAfterRun();
    ShowResultTab(FResultGrid->HasData());
    AfterExecute(false);
    return true;
}

void TQueryBuilderFrame::HideResultTabForRun()
{
    // The run's own start is remembered: its end returns to the page it started on.
    const bool fromBuilder = FRanFromBuilder;
    ShowResultTab(false);
    // ShowResultTab(false) resets the mark, and without putting it back GetSQLText would ask the
    // editor for a query that came from the diagram.
    FRanFromBuilder = fromBuilder;
}

void TQueryBuilderFrame::SyncAfterRun()
{
    // ShowResultTab opens the Result page with the handlers detached, so PagesPageChanging does
    // not copy the diagram's text to the editor. Without the copy made here, going back to the
    // Builder page would parse the old editor text and lose the changes to the diagram.
    if (Pages->ActivePage() != tsBuilder || !FBuilder)
        return;
    const QString text = FBuilder->GetSQL();
    if (!FDiagramFromText || text != FTextAfterParse) {
        frmEdit->SetText(text);
        frmEdit->SetModified(false);
        FDiagramFromText = false;
    }
}

void TQueryBuilderFrame::AfterExecute(bool failed)
{
    if (!failed)
        AfterSuccessfulExecute();
}

void TQueryBuilderFrame::ShowResultTab(bool show)
{
    if (show) {
        tsResult->SetTabVisible(true);
        FPageEventsDetached = true;
        Pages->SetActivePage(tsResult);
        FPageEventsDetached = false;
        return;
    }
    // A page in front has to be left before its tab is hidden. The user returns to the page the
    // run started on, and to the Edit page if the Builder page did not come to the front.
    TTabSheet* page = Pages->ActivePage();
    if (page != tsEdit && page != tsBuilder) {
        FPageEventsDetached = true;
        if (FRanFromBuilder)
            Pages->SetActivePage(tsBuilder);
        if (Pages->ActivePage() != tsBuilder)
            Pages->SetActivePage(tsEdit);
        FPageEventsDetached = false;
    }
    tsResult->SetTabVisible(false);
    // The mark counts for one return only; the next run sets it anew.
    FRanFromBuilder = false;
}

void TQueryBuilderFrame::CreateResultGrid()
{
    auto* db = qobject_cast<TManagerDatabase*>(FDatabase.data());
    if (!db)
        return;
    // A grid whose connect failed or was cancelled is set up for the next run all the same.
    std::exception_ptr failure;
    try {
        CreateDataFrame(FResultGrid, this, tsResult, db);
    } catch (...) {
        failure = std::current_exception();
    }
    if (FResultGrid) {
        FResultGrid->SetHost(hkQueryBuilder, nullptr);
        // Checked first so the grid is not added twice if it is in the layout already.
        if (tsResult->layout()->indexOf(FResultGrid) < 0)
            tsResult->layout()->addWidget(FResultGrid);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TQueryBuilderFrame::RecreateResultGrid()
{
    ReleaseResultGrid();
    CreateResultGrid();
}

void TQueryBuilderFrame::ReleaseResultGrid()
{
    if (FResultGrid)
        FreeDataFrame(FResultGrid);
    FResultGrid = nullptr;
}

bool TQueryBuilderFrame::InTransaction() const
{
    return FResultGrid && FResultGrid->IsInTransaction();
}

bool TQueryBuilderFrame::IsConnected() const
{
    return FDatabase && FDatabase->GetConnected();
}

bool TQueryBuilderFrame::PostPendingEdits()
{
    // Having no grid means there is nothing to post, which counts as success.
    return !FResultGrid || FResultGrid->PostEdits(true);
}

void TQueryBuilderFrame::CancelPendingEdits()
{
    if (FResultGrid)
        FResultGrid->CancelEdits();
}

void TQueryBuilderFrame::Commit()
{
    if (!FResultGrid)
        return;
    // Pending edits are posted first so that they belong to the transaction being committed. The
    // Result page is hidden before its grid is released, and the log entry and the host's notice
    // come after CommitWork, so a failed commit reports neither.
    FResultGrid->PostEdits(false);
    FResultGrid->CommitWork();
    if (FResultGrid->IsDataActive())
        FResultGrid->CloseData(false);
    TransactionEnded();
    ShowResultTab(false);
    ReleaseResultGrid();
    LogSQL(QStringLiteral("COMMIT WORK;"));
    if (OnTransactionEnded)
        OnTransactionEnded();
}

void TQueryBuilderFrame::Rollback()
{
    if (!FResultGrid)
        return;
    // Pending edits are dropped here, not posted as in Commit, since the rollback would undo them
    // anyway.
    FResultGrid->CancelEdits();
    FResultGrid->RollbackWork();
    if (FResultGrid->IsDataActive())
        FResultGrid->CloseData(false);
    TransactionEnded();
    ShowResultTab(false);
    ReleaseResultGrid();
    LogSQL(QStringLiteral("ROLLBACK WORK;"));
    if (OnTransactionEnded)
        OnTransactionEnded();
}

void TQueryBuilderFrame::CommitTransactionCommand()
{
    // Edits that cannot be posted stop the command before the question, and the transaction stays
    // open for the user to correct them.
    if (!FResultGrid || !FResultGrid->PostEdits(true))
        return;
    if (!ConfirmEndTransaction(true, OnConfirmWithCheck))
        return;
    try {
        Commit();
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

void TQueryBuilderFrame::RollbackTransactionCommand()
{
    if (!FResultGrid)
        return;
    if (!ConfirmEndTransaction(false, OnConfirmWithCheck))
        return;
    try {
        Rollback();
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

bool TQueryBuilderFrame::AskEndTransaction()
{
    // True tells the caller it may go on, as it does at once when no transaction is open. False
    // means the user chose to stay.
    if (!IsConnected() || !FResultGrid || !FResultGrid->IsInTransaction())
        return true;
    try {
        BeforeEndTransactionQuestion();
    } catch (...) {
        // If the hook throws, no question is asked and the caller may go on.
        return true;
    }
    int answer = 2;
    TBaseToolOptions* tools = AppToolOptions();
    if (tools && tools->DisableTransactConfirm) {
        answer = int(tools->TransactDefaultAction);
    } else {
        const QString message = QuestionOfWindow(this, tr("Commit transaction?"));
        // The dialog answers with mrFirstCaption plus the button's place, so the subtraction gives
        // 0 for Commit, 1 for Rollback and 2 for Cancel, the numbering a host's OnAskTransaction
        // has to follow.
        answer = OnAskTransaction ? OnAskTransaction(message)
                                  : ShowButtonsDialog(message, mtConfirmation,
                                                      {tr("&Commit"), tr("&Rollback"), tr("Cancel")}) -
                                        mrFirstCaption;
    }
    if (answer == TBaseToolOptions::tcCommit)
        Commit();
    else if (answer == TBaseToolOptions::tcRollback)
        Rollback();
    else
        return false;
    return true;
}

bool TQueryBuilderFrame::ExplainQuery(QString& plan, const QString& given)
{
    plan.clear();
    QString text = given;
    if (text.isEmpty()) {
        FRanFromBuilder = Pages->ActivePage() == tsBuilder;
        // A statement passed in wins. Otherwise the page in front supplies it, and on the Result
        // and Plan pages the text stays empty.
        text = FRanFromBuilder ? FBuilder->GetSQL() : Pages->ActivePage() == tsEdit ? GetEditSQL() : QString();
    }
    text = RightTrimmed(text);
    LogSQL(text);
    // Hidden before the fetch, so a failed request does not leave the plan of an earlier query on
    // show.
    tsPlan->SetTabVisible(false);
    const bool ok = FetchPlan(text, plan);
    if (ok) {
        tsPlan->SetTabVisible(true);
        FPageEventsDetached = true;
        Pages->SetActivePage(tsPlan);
        FPageEventsDetached = false;
    }
    return ok;
}

bool TQueryBuilderFrame::FetchPlan(const QString&, QString& plan)
{
    // Reports that there is no plan, on which ExplainQuery leaves the Plan page hidden.
    plan.clear();
    return false;
}

bool TQueryBuilderFrame::CanRunQuery() const
{
    TTabSheet* page = Pages->ActivePage();
    if (page == tsEdit)
        return !frmEdit->GetText().trimmed().isEmpty();
    if (page == tsBuilder && FBuilder) {
        // One table in any of the statement's queries is enough, so a main query that is still
        // empty does not block the run.
        for (int i = 0; i < FBuilder->QueryCount(); ++i)
            if (FBuilder->Query(i)->Parser()->Tables->Count() > 0)
                return true;
    }
    return false;
}

void TQueryBuilderFrame::ObjectActionsUpdate()
{
    TTabSheet* page = Pages->ActivePage();
    const bool editing = page == tsBuilder || page == tsEdit;
    // The readiness test stands first because FResultGrid is used at the end of the same
    // condition.
    const bool transaction = IsResultGridReady() && !FBusy && IsConnected() && FResultGrid->IsInTransaction();
    aCommitTransaction->setEnabled(transaction);
    aRollbackTransaction->setEnabled(transaction);
    aRunQuery->setEnabled(!FBusy && CanRunQuery());
    // Saving SQL and loading a diagram work from both editing pages, because their handlers bring
    // the editor up to date themselves. Loading SQL needs the Edit page and saving a diagram the
    // Builder page.
    for (TAction* action : {aClearQuery, aLoadQuery, aSaveQuery, aSaveSQL, aLoadDiagram})
        action->setEnabled(!FBusy && editing);
    aLoadSQL->setEnabled(!FBusy && page == tsEdit);
    aSaveDiagram->setEnabled(!FBusy && page == tsBuilder);
    // The grid's own rule, not its actions' state: a hidden grid's actions are not updated.
    const bool exporting = !FBusy && tsResult->TabVisible() && IsResultGridReady() && FResultGrid->HasData();
    aExportData->setEnabled(exporting && FResultGrid->CanExport());
    aExportAsInsert->setEnabled(exporting && FResultGrid->CanExportScript());
}

void TQueryBuilderFrame::ApplyOptions()
{
    TBaseQueryBuilderOptions* options = AppQueryBuilderOptions();
    if (!options || !FBuilder)
        return;
    FBuilder->SetOptions(options->General);
    if (options->GetStyle())
        FBuilder->Style()->Assign(options->GetStyle());
    // The Data page's bit is always added, whatever the options say: Tabs of 3 gives 3 | 16 = 19.
    FBuilder->SetVisibleTabs(uint8_t(int(options->Tabs) | qbtData));
    if (options->GetScriptFormat())
        FBuilder->SetScriptFormat(options->GetScriptFormat());
    FBuilder->UnionAllByDefault = options->UnionAllByDefault;
    FBuilder->SetUseIcons(options->UseIcons);
}

// ---------------------------------------------------------------------------
// Files and clearing

void TQueryBuilderFrame::ClearQuery()
{
    // Empties diagram and editor first, then ends a transaction that may be open. The block on
    // restoring stays set afterwards, so RestoreContents brings nothing back until it is lifted.
    SetSuppressRestore(true);
    try {
        Rollback();
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

void TQueryBuilderFrame::LoadSQLFile()
{
    QString fileName = LastSQLFile;
    // The two flags of OnAskFileName are saving and diagram: false, false here asks for an SQL
    // file to load. Without the handler, LoadFromFile is called with true to get the name itself.
    if (OnAskFileName && !OnAskFileName(fileName, false, false))
        return;
    if (!frmEdit->LoadFromFile(fileName, !OnAskFileName))
        return;
    LastSQLFile = fileName;
    // Marked as modified although it was just loaded, because the diagram has not taken this text
    // yet.
    frmEdit->SetModified(true);
    FDiagramFromText = false;
    if (OnContentsFileChanged)
        OnContentsFileChanged();
}

void TQueryBuilderFrame::SaveSQLFile()
{
    const bool modified = frmEdit->Modified();
    // The file is written from the editor, so when another page is in front the diagram's text is
    // put there first.
    if (Pages->ActivePage() != tsEdit) {
        frmEdit->SetText(FBuilder->GetSQL());
        frmEdit->SetModified(false);
    }
    QString fileName = LastSQLFile;
    if (OnAskFileName && !OnAskFileName(fileName, true, false))
        return;
    if (frmEdit->SaveToFile(fileName, !OnAskFileName))
        LastSQLFile = fileName;
    // Saving does not mean the diagram took the text, so the mark from before is put back.
    if (Pages->ActivePage() == tsEdit)
        frmEdit->SetModified(modified);
    if (OnContentsFileChanged)
        OnContentsFileChanged();
}

void TQueryBuilderFrame::LoadDiagramFile()
{
    QString fileName = LastDiagramFile;
    // The dialog's answer is assigned inside the condition, and an empty name means it was
    // cancelled.
    const bool given = OnAskFileName ? OnAskFileName(fileName, false, true)
                                     : !(fileName = QFileDialog::getOpenFileName(
                                             this, tr("Load diagram"), fileName,
                                             tr("Visual Query Builder diagrams (*.vqb);;All files (*)")))
                                            .isEmpty();
    if (!given)
        return;
    FBuilder->LoadFromIniFile(fileName, true);
    LastDiagramFile = fileName;
    FDiagramFromText = false;
    // With the Edit page in front, the next switch to the Builder page would parse the old text
    // over the loaded diagram, so the editor follows at once. On the Builder page the text is
    // written when the page is left.
    if (Pages->ActivePage() != tsBuilder) {
        frmEdit->SetText(FBuilder->GetSQL());
        frmEdit->SetModified(false);
    }
    if (OnContentsFileChanged)
        OnContentsFileChanged();
}

void TQueryBuilderFrame::SaveDiagramFile()
{
    QString fileName = LastDiagramFile;
    const bool given = OnAskFileName ? OnAskFileName(fileName, true, true)
                                     : !(fileName = QFileDialog::getSaveFileName(
                                             this, tr("Save diagram as"), fileName,
                                             tr("Visual Query Builder diagrams (*.vqb);;All files (*)")))
                                            .isEmpty();
    if (!given)
        return;
    // Only a name without any extension gets one: "orders" becomes "orders.vqb" and "orders.txt"
    // stays. LastDiagramFile keeps the completed name.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".vqb");
    FBuilder->SaveToIniFile(fileName, true);
    LastDiagramFile = fileName;
    if (OnContentsFileChanged)
        OnContentsFileChanged();
}

// ---------------------------------------------------------------------------
// Plan layout

QString TQueryBuilderFrame::PlanSplitterKey() const
{
    IServerKind* kind = GetServerKind();
    return (kind ? kind->GetToolsKey() : QString()) + QStringLiteral("\\SQLBuilder");
}

void TQueryBuilderFrame::RestorePlanLayout(const QString& key)
{
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(key))
            return;
        if (reg.ValueExists(QStringLiteral("Widths")))
            tlPlan->SetColumnWidthsText(reg.ReadWideString(QStringLiteral("Widths")));
        // Hidden is a comma-separated list of column indexes, "1,4" hiding the second and fifth.
        // An index for which Columns finds nothing is skipped.
        if (reg.ValueExists(QStringLiteral("Hidden")))
            for (const QString& n : reg.ReadWideString(QStringLiteral("Hidden")).split(u',', Qt::SkipEmptyParts))
                if (TcxTreeListColumn* column = tlPlan->Columns(n.toInt()))
                    column->SetVisible(false);
    } catch (const std::exception&) {
    }
}

void TQueryBuilderFrame::StorePlanLayout(const QString& key)
{
    // Columns hidden by the database's rules are shown first, so the list below records only what
    // the user hid. They stay visible until ApplyPlanColumnRules runs again.
    for (int column : std::as_const(FHiddenPlanColumns))
        if (TcxTreeListColumn* c = tlPlan->Columns(column))
            c->SetVisible(true);
    FHiddenPlanColumns.clear();
    QStringList hidden;
    for (int i = 0; i < tlPlan->ColumnCount(); ++i)
        if (!tlPlan->Columns(i)->Visible())
            hidden << QString::number(i);
    try {
        TRegistry reg;
        if (reg.OpenKey(key, true)) {
            reg.WriteString(QStringLiteral("Widths"), tlPlan->ColumnWidthsText());
            reg.WriteString(QStringLiteral("Hidden"), hidden.join(u','));
        }
    } catch (const std::exception&) {
    }
}

void TQueryBuilderFrame::RestorePlanSplitters()
{
    int hor = 200;
    int vert = 100;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(PlanSplitterKey())) {
        if (reg.ValueExists(QStringLiteral("HorSplitPosition")))
            hor = reg.ReadInteger(QStringLiteral("HorSplitPosition"));
        if (reg.ValueExists(QStringLiteral("VertSplitPosition")))
            vert = reg.ReadInteger(QStringLiteral("VertSplitPosition"));
    }
    const TQBSplitterState h = DecodeSplitterValue(hor, 1200);
    const TQBSplitterState v = DecodeSplitterValue(vert, 800);
    // The open size is kept as a property because a closed pane has size 0 and could not tell it
    // when the splitters are stored.
    spPlanHor->setProperty("OpenPosition", h.Position);
    spPlanVert->setProperty("OpenPosition", v.Position);
    // QSplitter spreads the available room in proportion to these numbers, so they need not add up
    // to its real width, and 0 collapses the pane.
    spPlanHor->setSizes({1000, h.Closed ? 0 : h.Position});
    spPlanVert->setSizes({1000, v.Closed ? 0 : v.Position});
    spPlanHor->setProperty("Closed", h.Closed);
    spPlanVert->setProperty("Closed", v.Closed);
}

void TQueryBuilderFrame::StorePlanSplitters()
{
    if (!spPlanHor || !spPlanVert)
        return;
    auto value = [](QSplitter* splitter) {
        const QList<int> sizes = splitter->sizes();
        const int size = sizes.size() > 1 ? sizes[1] : 0;
        // A size of 0 is read as closed and the remembered open size is stored with the mark:
        // closed at 200 is written as 32968. A later restore then still knows how wide the pane
        // was.
        const bool closed = size == 0;
        return EncodeSplitterValue(closed, closed ? splitter->property("OpenPosition").toInt() : size);
    };
    try {
        TRegistry reg;
        if (!reg.OpenKey(PlanSplitterKey(), true))
            return;
        reg.WriteInteger(QStringLiteral("HorSplitPosition"), value(spPlanHor));
        reg.WriteInteger(QStringLiteral("VertSplitPosition"), value(spPlanVert));
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Procedure parameters and drops into the text

void TQueryBuilderFrame::EnterProcParameter(TQBFloatBox* box, TQBListItem* row)
{
    // The request is posted so that the dialog opens after the event of the box or row has
    // finished. Requests arriving while ProcParameterMessage is setting a value are dropped, or
    // the assignment could ask for the value again.
    if (FEnteringParameter || !box || !row)
        return;
    QCoreApplication::postEvent(this, new TMessageEvent(kQBProcParameterMessage, reinterpret_cast<intptr_t>(box),
                                                        reinterpret_cast<intptr_t>(row)));
}

void TQueryBuilderFrame::ProcParameterMessage(TQBFloatBox* box, TQBListItem* row)
{
    // The box may have been closed while the message waited.
    TQBWorkArea* area = nullptr;
    // Until a work area is found to hold the box, the pointer is only compared and never followed,
    // since the box may be gone. The row is checked in the same way before it is used.
    for (int i = 0; FBuilder && !area && i < FBuilder->QueryCount(); ++i)
        if (FBuilder->Query(i)->WorkArea()->Boxes().contains(box))
            area = FBuilder->Query(i)->WorkArea();
    if (!area || !box->Rows().contains(row))
        return;
    if (OnEditProcParameter)
        OnEditProcParameter(row);
    else
        ShowProcParamDialog(row);
    FEnteringParameter = true;
    area->SetParamValue(box, row);
    FEnteringParameter = false;
    row->Repaint();
}

bool TQueryBuilderFrame::event(QEvent* event)
{
    if (event->type() == MessageEventType(kQBProcParameterMessage)) {
        const auto* m = static_cast<TMessageEvent*>(event);
        ProcParameterMessage(reinterpret_cast<TQBFloatBox*>(m->WParam), reinterpret_cast<TQBListItem*>(m->LParam));
        return true;
    }
    return TLocalizedFrame::event(event);
}

bool TQueryBuilderFrame::EditDragOver(QObject* source) const
{
    auto* list = qobject_cast<TcxTreeList*>(source);
    // Takes a drag only from a tree list in the same window with something selected, and only
    // while the editor can be written to.
    return list && list->window() == window() && !list->Selections().isEmpty() && !frmEdit->ReadOnly();
}

void TQueryBuilderFrame::EditDragDrop(QObject* source, const QPoint& point)
{
    if (!EditDragOver(source))
        return;
    TSQLUniMemo* memo = frmEdit->smmEdit();
    TBaseServer* server = GetBaseServer();
    QStringList names;
    for (TcxTreeListNode* node : static_cast<TcxTreeList*>(source)->Selections()) {
        const QString caption = node->Texts(0);
        names << (server ? server->QuoteObjectName(caption, FDatabase) : caption);
    }
    // A blank separates the names from text already there: dropping A and B gives " A, B", or "A,
    // B" in an empty editor.
    const QString text = (frmEdit->GetText().isEmpty() ? QString() : QStringLiteral(" ")) +
                         names.join(QStringLiteral(", "));
    // Turns the drop point into a text position. Going there also clears the selection, so
    // ReplaceSelText inserts the names and overwrites nothing.
    const int64_t position = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, point.x(), point.y());
    memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
    memo->ReplaceSelText(text);
    memo->setFocus();
}

bool TQueryBuilderFrame::eventFilter(QObject* watched, QEvent* event)
{
    TSQLUniMemo* memo = frmEdit ? frmEdit->smmEdit() : nullptr;
    if (!memo || watched != memo->viewport())
        return TLocalizedFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const TDragPayload* payload = TDragRegistry::Find(drag->mimeData());
        // Explorer objects are the edit frame's own.
        if (!payload || payload->Data.value<QObject*>() || !EditDragOver(payload->Source))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const TDragPayload* payload = TDragRegistry::Find(drop->mimeData());
        if (!payload || payload->Data.value<QObject*>() || !EditDragOver(payload->Source))
            return false;
        drop->acceptProposedAction();
        EditDragDrop(payload->Source, drop->position().toPoint());
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Boxes

void TQueryBuilderFrame::ShowError(const QString& message)
{
    if (OnShowError)
        OnShowError(message);
    else
        ErrorMessage(message);
}

bool TQueryBuilderFrame::AskYesNo(const QString& message)
{
    if (OnAskYesNo)
        return OnAskYesNo(message);
    // Only Yes counts as consent; closing the box in another way is taken as No.
    return ShowMessageDialog(message, mtWarning, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes;
}

} // namespace harlock
