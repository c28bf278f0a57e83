/*
 * Edits a view's definition and runs its select. The definition is kept in three parts: header
 * lines, body lines and the column list in FFields. ParseViewText brings them into line, called
 * through SplitSourceText or as a background job from CreateParseJob whose result ApplyParseJob
 * takes over; BuildDefinitionText turns the parts back into DDL. The Results, Performance and Plan
 * tabs need a text that parses, so PagesChanged applies an edited text before it enters them and
 * goes back to the former tab when that fails. The functions at the end make a new view from a
 * query and register the openers.
 */
#include "objeditors/ViewViewF.h"

#include "dataview/run/IBDataFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ShortCuts.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/ExplorerFm.h"
#include "objeditors/ProcViewF.h"
#include "objeditors/SmallObjectEditors.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibPerformance.h"
#include "platform/fib/FibQuery.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/PageHelp.h"
#include "shell/dialogs/BaseCompileF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "sqlparse/grammar/SqlGrammar.h"
#include "subeditors/SubObjFm.h"
#include "subeditors/TriggersFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Used by GetNewObjectDefaults when the templates give no body; there the [Name] tag is replaced
// by the quoted name.
const char* const DefaultViewBody = "CREATE VIEW [Name] (\r\n    /* Field list */)\r\nAS\r\n/* Select statement */";

// The parser's positions count from 1 and EndPos lies just past the section: StartPos 8 and EndPos
// 11 give mid(7, 3), three characters. A missing section or one without valid positions gives an
// empty string.
QString TextOf(const QString& text, TParserSection* section)
{
    if (!section || section->StartPos <= 0 || section->EndPos < section->StartPos)
        return {};
    return text.mid(section->StartPos - 1, section->EndPos - section->StartPos);
}

// Appends a match before its own descendants, so the list follows the order of the tree. It also
// searches inside a match, which finds nested sections of the same name; a null section adds
// nothing.
void CollectDeep(TParserSection* section, const QByteArray& name, QList<TParserSection*>& list)
{
    for (int i = 0; section && i < section->Count(); ++i) {
        TParserSection* child = section->GetItem(i);
        if (child->Name() == name)
            list.append(child);
        CollectDeep(child, name, list);
    }
}

// Looks for a part of the name, whatever its case, so both DB_KEY and RDB$DB_KEY match.
bool IsDbKey(const QString& name)
{
    return name.contains(QLatin1String("DB_KEY"), Qt::CaseInsensitive);
}

// The view's views collection, names read once in a worker.
TMetaItemsCollection* ViewItems(TIFDatabase* database, QWidget* waitOn)
{
    auto* items = database ? qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(ifobView)) : nullptr;
    // Without a connection the names are not read, and the callers get the collection as it
    // stands. MakeUniqueItemName then knows just the names already present.
    if (items && !items->IsNamesRefreshed() && database->GetConnected())
        RunModelWork(database, [items] { items->RefreshNames(); }, {}, waitOn, 300);
    return items;
}

QString ProposedViewName(TIFDatabase* database, QWidget* waitOn)
{
    TIBAppSettings* settings = GetAppSettings();
    QString name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogViews)) : QString();
    if (name.isEmpty())
        name = QStringLiteral("NEW_VIEW");
    // Capitalizing precedes the search for a unique name, so that the comparison is made with the
    // spelling the view will get.
    if (database && database->IsCapitalizingNames())
        name = name.toUpper();
    if (TMetaItemsCollection* items = ViewItems(database, waitOn))
        name = MakeUniqueItemName(items, name);
    return name;
}

bool PrecompileSetting()
{
    TIBStoredProcOptions* options = StoredProcEditorOptions();
    // Without stored options the answer is true, which selects the strict path in ParseViewText.
    return !options || options->Precompile;
}

} // namespace

// Reconciles the column list with the text (the select prepared on the server). Without
// precompiling only a column count that does not match stops the text: otherwise the
// grammar's reading of the text stands and the server reports the rest at compile.
bool ParseViewText(TIFDatabase* database, TViewParseState& state)
{
    QString comment;
    QString viewName = state.Name;
    // The first attempt works on copies, so a failure leaves the caller's name, header, body,
    // tables and fields as they were. Error and Star are passed directly and may change even then.
    QStringList header = state.Header, body = state.Body, tables = state.Tables;
    TIFFields columns(nullptr);
    columns.Assign(&state.Fields);
    state.Error = TPrecompilerError{QString(), -1, -1};
    if (UpdateViewFromSource(database, viewName, header, state.Error, state.Star, body, comment, columns, tables)) {
        state.Name = viewName;
        state.Header = header;
        state.Body = body;
        state.Tables = tables;
        state.Fields.Assign(&columns);
        return true;
    }
    // The error is recognised by its text, so this lookup must give the very string that
    // UpdateViewFromSource reports. With another wording a wrong column count would slip through
    // to the grammar's reading.
    const QString countError = CommonLocalizeMessage(
        QStringLiteral("idsColDontMatch"), QStringLiteral("Precompiler Error. Number of columns does not match select list."));
    if (state.Precompile || state.Error.ErrorText == countError)
        return false;
    QStringList head = state.Header, select = state.Body, declared, refs;
    // Removes semicolons one by one with the blanks around them: "select A from T; ;" becomes
    // "select A from T".
    QString text = LinesText(select).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    SetLinesText(select, text);
    // A body that is a whole CREATE statement brings its own head, so the stored one is emptied to
    // avoid two. A bare select without a header gets a made-up head, under the name V if the view
    // has none, because the grammar needs a complete statement.
    const bool whole = text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive);
    if (whole)
        head.clear();
    else if (LinesText(head).trimmed().isEmpty())
        head = {QStringLiteral("CREATE VIEW %1 AS")
                    .arg(QuoteName(database, state.Name.isEmpty() ? QStringLiteral("V") : state.Name))};
    QString parsedName;
    TPrecompilerError syntax{QString(), -1, -1};
    bool star = false;
    // On failure state.Error still holds the first attempt's error; the grammar's own error stays
    // in the local variable.
    if (!AnalyzeViewDefinition(database, parsedName, head, syntax, star, declared, refs, select))
        return false;
    // No exit below this point fails, so name, fields, body and header change together.
    state.Star = star;
    if (!parsedName.isEmpty())
        state.Name = parsedName;
    QStringList names;
    for (int32_t i = 0; i < state.Fields.Count(); ++i)
        names << QString::fromUtf8(state.Fields.GetItem(i)->GetName());
    // The comparison includes the order. With fields A and B and a declared list A, C, the field A
    // keeps its properties, B disappears and C starts as a new field with just its name. A text
    // without a declared list keeps the old fields.
    if (!declared.isEmpty() && declared != names) {
        TIFFields kept(nullptr);
        kept.Assign(&state.Fields);
        state.Fields.Clear();
        for (const QString& column : declared) {
            TIFField* field = state.Fields.Add();
            if (TIFField* old = kept.FindByName(column.toUtf8()))
                field->Assign(old);
            // Set after Assign because a column without a predecessor has no other source for its
            // name.
            field->SetName(column.toUtf8());
            field->SetStandaloneDatabase(database);
        }
        names = declared;
    }
    QString selectText = LinesText(select).trimmed();
    while (selectText.endsWith(QLatin1Char(';')))
        selectText = selectText.chopped(1).trimmed();
    SetLinesText(state.Body, selectText);
    // The header is not kept as typed but rebuilt from the name and the final columns, so it
    // agrees with state.Fields.
    state.Header.clear();
    BuildViewHeader(state.Name, database, names, state.Header);
    return true;
}

namespace {

// A parse of the visual editor's text in a worker, on the registered database under its
// model lock.
class TViewParseJob : public TPsqlParseJob {
public:
    void Run() override
    {
        // Held for the whole parse, since ParseViewText reads the shared database model. The error
        // is then copied to the base class, where code that does not know TViewParseState can read
        // it.
        const std::lock_guard<std::recursive_mutex> model(ModelLock(Database));
        Success = ParseViewText(Database, State);
        Error = State.Error;
    }
    TIFDatabase* Database = nullptr;
    TViewParseState State;
};

} // namespace

QString RemoveWithCheckOption(const QString& text)
{
    // The longer alternative stands first: with the shorter one in front, WITH CHECK OPTION would
    // lose two words and leave OPTION behind. One occurrence is removed, and a text without the
    // clause comes back unchanged.
    static const QRegularExpression pattern(QStringLiteral("WITH\\s+CHECK\\s+OPTION|WITH\\s+CHECK"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    const QRegularExpressionMatch match = pattern.match(result);
    if (match.hasMatch())
        result.remove(match.capturedStart(), match.capturedLength());
    return result;
}

// Rewrites the select list so that its columns carry the view's column names and plain fields are
// qualified by their relation. With a view column X, and quote leaving names alone, "select ID
// from T A" becomes "select A.ID as X from T A". Where the grammar's tree cannot be matched to the
// columns, the select is returned as it came. An exception from prepare passes through to the
// caller.
QString RewriteViewSelect(const QString& select, const QStringList& viewColumns,
                          const std::function<QList<TViewResultColumn>(const QString&)>& prepare,
                          const std::function<QString(const QString&)>& quote, QString& relation)
{
    // Cleared at the start so that the early exits below report no relation.
    relation.clear();
    TCommonParser parser;
    parser.LoadGrammar(SqlPatternGrammar());
    if (!parser.Parse(SqlTo8Bit(select)))
        return select;
    TParserSection* root = parser.RootSection();
    QList<TParserSection*> withs, derived;
    CollectDeep(root, "With", withs);
    CollectDeep(root, "DerTableRef", derived);
    TParserSection* sel = FindSectionDeep(root, "Select");
    // With a WITH clause or a derived table, the relation the server names for a column need not
    // be one the outer FROM mentions, so no qualifier can be written.
    if (!sel || !withs.isEmpty() || !derived.isEmpty())
        return select;
    TParserSection* fields = sel->FindChild("Fields");
    TParserSection* from = sel->FindChild("From");
    if (!fields || !from)
        return select;
    // The relations by their aliases; a relation read twice has no single alias.
    QHash<QString, QString> aliases;
    QSet<QString> seen;
    QList<TParserSection*> refs;
    CollectDeep(from, "TableRef", refs);
    for (TParserSection* ref : refs) {
        TParserSection* name = ref->FindChild("TableRefName");
        if (!name)
            continue;
        // Normalized so that the name as typed can be compared with the relation name that prepare
        // reports.
        const QString key = NormalizeIdentifier(TextOf(select, name).trimmed());
        if (seen.contains(key))
            return select;
        seen.insert(key);
        if (TParserSection* alias = ref->FindChild("TableAlias"))
            aliases.insert(key, TextOf(select, alias).trimmed());
    }
    // Collects just the direct items of the list; those of nested selects do not belong to the
    // result's columns.
    QList<TParserSection*> items;
    for (int i = 0; i < fields->Count(); ++i)
        if (fields->GetItem(i)->Name() == "Item")
            items.append(fields->GetItem(i));

    // Called after the grammar checks, so a select that cannot be rewritten does not cost a trip
    // to the server.
    const QList<TViewResultColumn> columns = prepare(select);
    QStringList rewritten;
    QString lastRelation;
    bool oneRelation = true;
    for (int i = 0; i < columns.size(); ++i) {
        const TViewResultColumn& column = columns[i];
        // A key column in last place is left out of the new list, as with ID, NAME, DB_KEY, where
        // two columns remain. The test on i keeps a key that is the only column.
        if (i == columns.size() - 1 && i > 0 && IsDbKey(column.Name))
            break;
        const QString viewName = i < viewColumns.size() ? viewColumns[i] : QString();
        QString text;
        if (!column.Relation.isEmpty() && !column.Field.isEmpty()) {
            // Once a relation has an alias, its columns must be qualified by that alias: FROM
            // EMPLOYEE E gives E, and FROM EMPLOYEE gives the quoted name itself.
            const QString written = aliases.value(column.Relation, quote(column.Relation));
            if (!lastRelation.isEmpty() && lastRelation != written)
                oneRelation = false;
            lastRelation = written;
            text = written + QLatin1Char('.') + quote(column.Field);
            // Columns beyond the end of viewColumns have no name there and keep their own.
            if (!viewName.isEmpty())
                text += QStringLiteral(" as ") + quote(viewName);
        } else {
            // A computed column belongs to no relation, so the result is no longer reported as
            // coming from a single one.
            oneRelation = false;
            // An expression keeps its text under the view column's name.
            if (items.size() != columns.size())
                return select;
            TParserSection* item = items[i];
            TParserSection* alias = FindSectionDeep(item, "Alias");
            if (alias && item->Name() == "Item") {
                // Turns the alias position into an offset within the item's text: an item starting
                // at 8 with its alias at 15 gives 7. Just the alias is replaced, and the
                // expression before it stays as written.
                const int from = alias->StartPos - item->StartPos;
                text = TextOf(select, item);
                if (!viewName.isEmpty())
                    text.replace(from, alias->EndPos - alias->StartPos, quote(viewName));
            } else {
                text = TextOf(select, item);
                if (!viewName.isEmpty())
                    text += QStringLiteral(" as ") + quote(viewName);
            }
        }
        rewritten << text;
    }
    if (rewritten.isEmpty())
        return select;
    if (oneRelation && !lastRelation.isEmpty()) {
        // The relation the grid edits: its name, not its alias.
        for (const TViewResultColumn& column : columns)
            if (!column.Relation.isEmpty()) {
                relation = column.Relation;
                break;
            }
    }
    QString result = select;
    // Replaces the list in one step. The texts above were cut from select and not from result, so
    // the parser's positions still hold here; the minus 1 turns them into offsets from 0.
    result.replace(fields->StartPos - 1, fields->EndPos - fields->StartPos, rewritten.join(QStringLiteral(", ")));
    return result;
}

// Writes the CREATE VIEW statement. The number of columns has to match the select list, which is
// why the callers skip DB_KEY columns and the key is also taken out of the select here. Columns A
// and B give two indented lines with a comma after A.
QString BuildViewFromQueryText(TIFDatabase* database, const QString& quotedName, const QStringList& columns,
                               const QString& select)
{
    QString lines;
    for (const QString& column : columns)
        lines += QStringLiteral("    ") + (database ? QuoteName(database, column) : column) + QStringLiteral(",\r\n");
    // Cuts the three characters of the last comma and line end; without columns there is nothing
    // to cut.
    if (lines.endsWith(QStringLiteral(",\r\n")))
        lines.chop(3);
    QString query = select.trimmed();
    RemoveDbKeyColumn(query, false);
    query = query.trimmed();
    // The closing semicolon is added by the template below, so those in the query are removed
    // first.
    while (query.endsWith(QLatin1Char(';')))
        query = query.chopped(1).trimmed();
    return QStringLiteral("CREATE VIEW %1 (\r\n%2)\r\nAS\r\n%3;").arg(quotedName, lines, query);
}

// ---- the editor

TfmViewView::TfmViewView(QWidget* parent) : TfmDBObjectWithExplorer(parent)
{
    setObjectName(QStringLiteral("fmViewView"));
    setWindowTitle(Loc("sViewCaption", "View"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sViewTab", "&View"));
    Pages->setTabText(Pages->indexOf(tsParameters), Loc("sFieldsTab", "&Fields"));
    edName->setMaxLength(63);

    // Makes one tab page without margins. The reference inner is assigned only if innerName is
    // given, which is why the plan page passes a throwaway pointer.
    const auto page = [this](const char* name, QWidget*& inner, const char* innerName) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        auto* layout = Unpadded(new QVBoxLayout(sheet));
        if (innerName) {
            inner = Named(innerName, new QWidget(sheet));
            Unpadded(new QVBoxLayout(inner));
            layout->addWidget(inner);
        }
        return sheet;
    };
    QWidget* none = nullptr;
    tsTriggers = page("tsTriggers", paTriggers, "paTriggers");
    Pages->insertTab(Pages->indexOf(tsParameters) + 1, tsTriggers, Loc("sTriggersTab", "Triggers"));
    // Stays hidden until LoadFromObject or AfterObjectSaved finds an existing view, since triggers
    // need a view on the server.
    Pages->setTabVisible(Pages->indexOf(tsTriggers), false);
    tsDiagram = page("tsDiagram", none, nullptr);
    frmPlan = Named("frmPlan", new TIBPlanFrame(tsDiagram));
    tsDiagram->layout()->addWidget(frmPlan);
    Pages->insertTab(Pages->indexOf(tsDDL) + 1, tsDiagram, Loc("sPlanTab", "Pla&n"));
    // ObjectActionsUpdate shows this tab as long as the text has no parse error.
    Pages->setTabVisible(Pages->indexOf(tsDiagram), false);

    aEditInSQLBuilder = ObjectActions()->Add(QStringLiteral("aEditInSQLBuilder"),
                                             Loc("aEditInSQLBuilder", "Edit With Query Builder"),
                                             TextToShortCut(QStringLiteral("Ctrl+Alt+B")));
    aEditInSQLBuilder->SetHint(Loc("aEditInSQLBuilder", "Edit With Query Builder"));
    aEditInSQLBuilder->SetCategory(QStringLiteral("Tools"));
    TNavBarItem* builder =
        NavBar()->AddItem(QStringLiteral("nbiEditInSQLBuilder"), Loc("nbiEditInSQLBuilder", "Edit with query builder"));
    SetNavBarItemAction(builder, aEditInSQLBuilder);
    DatabaseGroup()->AddLink(builder);
    aEditInSQLBuilder->OnExecute = [this](TAction*) { aEditInSQLBuilderExecute(); };
    aDebug->setEnabled(false);
    aDebug->setVisible(false);

    // Remembered before the signal is connected, so the first change of tab already has a page to
    // go back to.
    FLastPage = Pages->currentWidget();
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) { PagesChanged(index); });
}

TfmViewView::~TfmViewView()
{
    // The callback leads into this window, so it is removed before the parts it works on go away.
    if (ParameterFrame())
        ParameterFrame()->OnParamsChanged = nullptr;
    // Deleting the frame also takes it out of its parent, so paTriggers does not delete it again.
    delete FTriggers;
    FTriggers = nullptr;
}

const TEditedKind* TfmViewView::EditedKind() const
{
    static const TEditedKind kind{ogViews, ifobView, "sViewCaption", "View", nkView, "views"};
    return &kind;
}

void TfmViewView::InitHelpContext()
{
    TfmDBObjectWithExplorer::InitHelpContext();
    HelpContext = 5501;
    SetPageHelpContexts({{tsObject, 5503},
                         {tsParameters, 5504},
                         {tsTriggers, 5505},
                         {tsDiagram, 5506},
                         {tsPerformance, 36}});
}

void TfmViewView::ShowSQLHelp()
{
    ShowSqlHelpTopic(2);
}

// ---- the parts of the text

void TfmViewView::CreateParameterCollections()
{
    // The list has no owner database; its fields are given one singly through
    // SetStandaloneDatabase.
    FFields = std::make_unique<TIFFields>(nullptr);
}

TMetaItemsCollection* TfmViewView::GetViewFieldList()
{
    // Created on demand, so callers do not get null. The window keeps the ownership.
    if (!FFields)
        CreateParameterCollections();
    return FFields.get();
}

QStringList TfmViewView::FieldNames() const
{
    QStringList names;
    for (int32_t i = 0; FFields && i < FFields->Count(); ++i)
        names << QString::fromUtf8(FFields->GetItem(i)->GetName());
    return names;
}

QStringList TfmViewView::ViewColumnNames() const
{
    return FieldNames();
}

// Makes the header anew from the name box and the columns, dropping the header lines held before.
// An empty name box falls back to the object's own name.
void TfmViewView::BuildDeclarations()
{
    HeaderText().clear();
    const QString name = edName->text().trimmed();
    BuildViewHeader(name.isEmpty() ? GetObjectName() : name, Project(), FieldNames(), HeaderText());
}

bool TfmViewView::SplitSourceText(QString& name, QString& description, TPrecompilerError& error)
{
    TIFDatabase* db = Project();
    if (!db)
        return false;
    // A new view's untouched starting text is not parsed.
    if (FStartedEmpty && !IsExistingObject())
        return true;
    if (LinesText(BodyText()).trimmed().isEmpty()) {
        FHasError = true;
        error.ErrorText = LocalizeMessage(QStringLiteral("idsPrecompilerError"), QStringLiteral("Precompiler Error: %s"))
                              .replace(QStringLiteral("%s"), Loc("sEmptyViewBody", "View body is empty"));
        error.Line = 0;
        error.Column = 0;
        FTextErroneous = true;
        return false;
    }
    if (!FFields)
        CreateParameterCollections();
    // The column list is reconciled with the text in a worker: the select is prepared.
    TViewParseState state;
    // The parse gets copies of the window's parts, so the worker does not touch members the window
    // may be reading.
    state.Name = name;
    state.Header = HeaderText();
    state.Body = BodyText();
    state.Tables = FTableRefs;
    state.Fields.Assign(FFields.get());
    state.Precompile = PrecompileSetting();
    bool ok = false;
    // The lambda refers to local variables, and ok and state are read right below; this depends on
    // RunModelWork returning after the work has ended.
    RunModelWork(GetTargetDatabase(), [&] { ok = ParseViewText(db, state); }, {}, this, 300);
    // Called on failure as well, because the SELECT * flag is taken over either way.
    ApplyViewParse(state, ok);
    FTextErroneous = !ok;
    if (ok)
        name = state.Name;
    else
        error = state.Error;
    return ok;
}

// Takes over a parse result. The star flag is stored even after a failed parse; fields, tables,
// header and body are replaced only on success, so a text with an error does not cost the columns
// known so far.
void TfmViewView::ApplyViewParse(TViewParseState& state, bool ok)
{
    FSelectStar = state.Star;
    if (ok) {
        FFields->Assign(&state.Fields);
        // The background job parses against the target database, so the fields are tied to the
        // window's project again.
        for (int32_t i = 0; i < FFields->Count(); ++i)
            FFields->GetItem(i)->SetStandaloneDatabase(Project());
        FTableRefs = state.Tables;
        HeaderText() = state.Header;
        BodyText() = state.Body;
        FFieldsChanged = false;
    }
    // With SELECT * the column names follow the tables, so they cannot be typed over in the grid.
    if (ParameterFrame() && ParameterFrame()->tlFieldsName)
        ParameterFrame()->tlFieldsName->Properties.ReadOnly = FSelectStar;
}

std::shared_ptr<TPsqlParseJob> TfmViewView::CreateParseJob()
{
    TIFDatabase* source = GetTargetDatabase();
    // Offline and new-view texts are parsed in place.
    if (!source || !source->GetConnected() || !Project() || (FStartedEmpty && !IsExistingObject()))
        return nullptr;
    if (!FFields)
        CreateParameterCollections();
    // The header is rebuilt first, so that the job starts from the name and columns now in the
    // window.
    BuildDeclarations();
    auto job = std::make_shared<TViewParseJob>();
    job->Database = source;
    job->State.Name = edName->text().trimmed();
    job->State.Header = HeaderText();
    // Taken from the editor itself, as BodyText may be older than what has just been typed.
    SetLinesText(job->State.Body, frmEdit->GetText());
    job->State.Tables = FTableRefs;
    job->State.Fields.Assign(FFields.get());
    job->State.Precompile = PrecompileSetting();
    // An empty body gives no job; its error message comes from SplitSourceText.
    if (LinesText(job->State.Body).trimmed().isEmpty())
        return nullptr;
    // The worker owns the copies from here on.
    job->State.Fields.moveToThread(nullptr);
    return job;
}

// Takes over a finished job. The success flag is fixed to true, so the caller must hand over
// successful jobs only, and they must come from CreateParseJob because the cast is not checked.
void TfmViewView::ApplyParseJob(TPsqlParseJob* base)
{
    auto* job = static_cast<TViewParseJob*>(base);
    const QStringList before = FieldNames();
    ApplyViewParse(job->State, true);
    FTextErroneous = false;
    // The explorer pane lists the columns, so it is refilled only when their names or order
    // changed.
    if (FieldNames() != before)
        RefreshExplorerPane();
}

void TfmViewView::BeforeVisualEditorShown(bool& allow)
{
    // The untouched starting text of a new view stays in the text editor.
    if (FStartedEmpty && !IsExistingObject()) {
        allow = false;
        return;
    }
    TfmDBObjectWithExplorer::BeforeVisualEditorShown(allow);
}

QString TfmViewView::GetBodyCaption() const
{
    return Loc("sViewBody", "View body");
}

int TfmViewView::GetParameterFrameKind() const
{
    return TParameterFrame::pfFields;
}

int TfmViewView::GetHeaderLineCount() const
{
    // The cast is needed because HeaderText() is not const; nothing is modified here.
    return int(const_cast<TfmViewView*>(this)->HeaderText().size());
}

QString TfmViewView::GetParameterGroupCaption() const
{
    return Loc("sFields", "Fields");
}

bool TfmViewView::StartsInTextMode() const
{
    if (!IsExistingObject())
        return true;
    return TfmDBObjectWithExplorer::StartsInTextMode();
}

void TfmViewView::GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name, QString& text)
{
    // The base goes first, and only what it left empty is filled in. The name has to be settled
    // before the text, because the text contains it.
    TfmDBObjectWithExplorer::GetNewObjectDefaults(database, source, name, text);
    if (name.trimmed().isEmpty())
        name = ProposedViewName(database, this);
    if (text.isEmpty()) {
        TTemplates* templates = AppObjectTemplates();
        QString body = templates ? templates->Views.Body : QString();
        if (body.isEmpty())
            body = QString::fromLatin1(DefaultViewBody);
        static const QRegularExpression tag(QStringLiteral("\\[name\\]"), QRegularExpression::CaseInsensitiveOption);
        text = body.replace(tag, database ? QuoteName(database, name) : name);
    }
}

QString TfmViewView::BuildDefinitionText() const
{
    TIFDatabase* db = Project();
    if (!db)
        return {};
    auto* self = const_cast<TfmViewView*>(this);
    const QString name = edName->text().trimmed();
    // Composed from the name box, the body and the column list, not from the text in the editor,
    // so those parts must be up to date before the call.
    QString text = BuildViewDDL(db, name, LinesText(self->BodyText()), FieldNames(), DescriptionText());
    const QString description = DescriptionText();
    // Left out while the source text is being built, because the description statement is not part
    // of the text that gets edited and parsed.
    if (!IsBuildingSourceText() && db->HasDefinitionOption(odoShowDescriptions) && !description.trimmed().isEmpty()) {
        QString statement;
        // COMMENT ON exists from Firebird 2.1 on. For older servers the description is written
        // straight into the system table, and the test on the view source limits the update to
        // views.
        if (db->IsFirebird21Capable())
            statement = QStringLiteral("COMMENT ON VIEW %1 IS '%2';")
                            .arg(QuoteName(db, name), EscapeWideScriptLiteral(description));
        else
            statement = QStringLiteral("UPDATE RDB$RELATIONS SET\r\nRDB$DESCRIPTION = '%1'\r\nWHERE (RDB$RELATION_NAME = "
                                       "'%2') AND NOT (RDB$VIEW_SOURCE IS NULL);")
                            .arg(EscapeWideScriptLiteral(description), EscapeWideScriptLiteral(name));
        text += QStringLiteral("\r\n\r\n") + statement;
    }
    return text;
}

void TfmViewView::PlaceParameterFrame(bool inVariablesTab)
{
    TfmDBObjectWithExplorer::PlaceParameterFrame(inVariablesTab);
    if (TParameterFrame* frame = ParameterFrame()) {
        if (frame->tlFieldsName)
            frame->tlFieldsName->Properties.ReadOnly = FSelectStar;
        // The columns come from the select, so rows cannot be added or removed in the grid.
        frame->aAppend->setVisible(false);
        frame->aInsert->setVisible(false);
        frame->aDelete->setVisible(false);
        frame->FillGrid();
    }
}

void TfmViewView::DoParamsChanged()
{
    // Goes back to false when a parse is applied or a view is loaded.
    FFieldsChanged = true;
    TfmDBObjectWithExplorer::DoParamsChanged();
}

// ---- loading and saving

void TfmViewView::LoadFromObject(TMetaObject* object)
{
    if (auto* view = qobject_cast<TIFView*>(object)) {
        if (!FFields)
            CreateParameterCollections();
        // The window works on its own list; edits reach the view's fields through ApplyToMetaItem.
        FFields->Assign(view->GetFields());
        for (int32_t i = 0; i < FFields->Count(); ++i)
            FFields->GetItem(i)->SetStandaloneDatabase(Project());
        FTableRefs.clear();
        FSelectStar = false;
        FFieldsChanged = false;
        Pages->setTabVisible(Pages->indexOf(tsTriggers), IsExistingObject());
        // The trigger frame may still show another state, so the next visit to its tab loads it
        // again.
        FTriggersLoaded = false;
    }
    // Called after the column list is filled, since the definition text is composed from FFields.
    TfmDBObjectWithExplorer::LoadFromObject(object);
}

void TfmViewView::ApplyToMetaItem(TMetaObject* object)
{
    TfmDBObjectWithExplorer::ApplyToMetaItem(object);
    if (auto* view = qobject_cast<TIFView*>(object))
        if (FFields)
            view->SetFields(FFields.get());
}

void TfmViewView::ObjectActionsUpdate()
{
    // The tabs that run the select wait for a text that parses.
    const bool results = !FTextErroneous;
    Pages->setTabVisible(Pages->indexOf(tsResults), results);
    Pages->setTabVisible(Pages->indexOf(tsPerformance), results);
    Pages->setTabVisible(Pages->indexOf(tsDiagram), results);
    const bool onObject = Pages->currentWidget() == tsObject;
    // The query builder works on the view's text and opens through a registered creator, so the
    // action needs both the object tab and that registration.
    aEditInSQLBuilder->setEnabled(onObject && HasCreator(creators::kModalSQLBuilder));
    TfmDBObjectWithExplorer::ObjectActionsUpdate();
    // Repeated after the base update, so that the disabled state is the one that remains.
    aDebug->setEnabled(false);
}

void TfmViewView::AfterObjectSaved(const QString& oldName)
{
    TfmDBObjectWithExplorer::AfterObjectSaved(oldName);
    // The hook is optional and is tested before the call.
    if (ObjectEditorExplorerHooks().RefreshObjectNode)
        ObjectEditorExplorerHooks().RefreshObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
    // Saving turns a new view into an existing one, so the Triggers tab can appear now. If it is
    // already in front, it is reloaded at once, as no change of tab would do it.
    Pages->setTabVisible(Pages->indexOf(tsTriggers), IsExistingObject());
    FTriggersLoaded = false;
    if (Pages->currentWidget() == tsTriggers)
        RefreshTriggers(true);
}

void TfmViewView::UpdateNavBarGroup()
{
    TfmDBObjectWithExplorer::UpdateNavBarGroup();
    // The trigger items are bound to actions of the frame, so there is nothing to add before
    // RefreshTriggers has created it.
    if (!FTriggers || Pages->currentWidget() != tsTriggers)
        return;
    // The items are created on the first visit and reused later; making them at each call would
    // add the same names to the bar again.
    if (FTriggerItems.isEmpty()) {
        const struct {
            const char* Name;
            const char* Caption;
            TAction* Action;
        } items[] = {
            {"nbiNewTrigger", "New Trigger", FTriggers->aNew},
            {"nbiEditTrigger", "Edit Trigger", FTriggers->aEdit},
            {"nbiDropTrigger", "Drop Trigger", FTriggers->aDrop},
            {"nbiActivateTrigger", "Activate Trigger", FTriggers->aActivate},
            {"nbiOpenInSeparateEditor", "Open in Separate Editor", FTriggers->aOpenInSeparateEditor},
        };
        for (const auto& item : items) {
            // An action the frame does not have gets no item.
            if (!item.Action)
                continue;
            TNavBarItem* link = NavBar()->AddItem(QString::fromLatin1(item.Name), Loc(item.Name, item.Caption));
            SetNavBarItemAction(link, item.Action);
            FTriggerItems << link;
        }
    }
    ngObject->SetCaption(Loc("sTriggers", "Triggers"));
    for (TNavBarItem* item : FTriggerItems)
        ngObject->AddLink(item);
    UpdateNavBarGroupItems(ngObject, false);
}

// ---- the explorer pane

void TfmViewView::ShowSubObject(const QString& name, int imageIndex)
{
    if (imageIndex == nkField && ParameterFrame()) {
        SelectViewColumn(name);
        return;
    }
    if (!IsExistingObject())
        return;
    // Changing the tab runs PagesChanged, which creates the trigger frame through RefreshTriggers.
    // That is why FTriggers is tested after this call and not before it.
    Pages->setCurrentWidget(tsTriggers);
    if (FTriggers)
        FTriggers->SelectItemByName(name);
}

bool TfmViewView::FocusSubObject(const QString& name, int32_t nodeKind)
{
    // The comma expression selects the column and then yields true. The answer is false only if
    // there is no parameter frame; whether the column exists is not reported.
    if (nodeKind == nkField)
        return ParameterFrame() && (SelectViewColumn(name), true);
    if (nodeKind != nkTrigger && nodeKind != nkTriggerInactive)
        return false;
    ShowSubObject(name, nodeKind);
    return IsExistingObject();
}

void TfmViewView::SelectViewColumn(const QString& column)
{
    if (!ParameterFrame())
        return;
    // The column grid sits either on its own tab or on the object page, and the visibility of the
    // tab tells which one to bring to the front.
    if (Pages->isTabVisible(Pages->indexOf(tsParameters)))
        Pages->setCurrentWidget(tsParameters);
    else
        Pages->setCurrentWidget(tsObject);
    SelectParameterRow(ParameterFrame(), column, nkField);
}

// Columns come from the window's own list, so unsaved changes show up, while triggers come from
// the view in the project. For a view not found there the trigger folder stays empty.
void TfmViewView::FillExplorerNodes(int32_t kind, TcxTreeList* tree)
{
    auto* view = qobject_cast<TIFView*>(const_cast<TfmViewView*>(this)->FindProjectObject(GetObjectName()));
    for (TcxTreeListNode* folder : ExplorerFoldersToFill(tree, kind)) {
        const int folderKind = folder->ImageIndex();
        const auto add = [&](const QString& name, const QString& text) {
            AddExplorerItem(folder, folderKind, name, text);
        };
        if (folderKind == nkField) {
            for (int32_t j = 0; FFields && j < FFields->Count(); ++j)
                add(QString::fromUtf8(FFields->GetItem(j)->GetName()), FFields->GetItem(j)->GetTypeText());
        } else if (folderKind == nkTrigger && view && view->GetTriggers()) {
            TIFTriggers* triggers = view->GetTriggers();
            for (int32_t j = 0; j < triggers->Count(); ++j) {
                auto* trigger = qobject_cast<TIFTrigger*>(triggers->GetItem(j));
                if (!trigger)
                    continue;
                // The text beside a trigger is its phase followed by its events.
                add(QString::fromUtf8(trigger->GetName()),
                    (trigger->GetBefore() ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) +
                        TriggerEventsToText(trigger->GetEvents()));
            }
        }
    }
}

uint32_t TfmViewView::GetExplorerObjectTypes() const
{
    uint32_t types = 1u << ifobField;
    // A new view has no triggers on the server, so their folder is offered only for an existing
    // one.
    if (IsExistingObject())
        types |= 1u << ifobTrigger;
    return types;
}

// ---- the tabs

bool TfmViewView::ApplyTextBeforeRun()
{
    // The visual editor shows the body alone, so its text goes to BodyText before the parse.
    if (IsVisualEditor()) {
        SetLinesText(BodyText(), frmEdit->GetText());
    }
    return ReparseSource(true);
}

// Loads a tab when it comes to the front. On a tab that runs the select, a changed or new view is
// applied first. Going from the View tab with a faulty text to Results sets FLastPage to Results,
// fails, sets it back and returns to the View tab.
void TfmViewView::PagesChanged(int index)
{
    QWidget* page = Pages->widget(index);
    // setCurrentWidget below emits the same signal again, and the flag stops that nested call. The
    // page is null when the tab widget has no current tab.
    if (FRevertingPage || !page)
        return;
    QWidget* previous = FLastPage;
    FLastPage = page;
    const bool runs = page == tsResults || page == tsPerformance || page == tsDiagram;
    // The conditions stand in this order so that an unchanged saved view is not parsed again.
    if (runs && (GetModifiedState() || !IsExistingObject()) && !ApplyTextBeforeRun()) {
        // The text does not apply: the tab stays where it was.
        FRevertingPage = true;
        FLastPage = previous;
        if (previous && Pages->indexOf(previous) >= 0)
            Pages->setCurrentWidget(previous);
        FRevertingPage = false;
        return;
    }
    if (page == tsResults)
        RefreshResults();
    else if (page == tsPerformance)
        RefreshPerformance();
    else if (page == tsDiagram)
        RefreshPlan();
    else if (page == tsTriggers)
        RefreshTriggers(false);
    UpdateActionsAndNavBar();
}

// Fills the result grid. A saved, unchanged view is read by its name; otherwise the select is
// rewritten so that the grid shows the view's column names before the view exists on the server.
// Without a connection the grid is left alone.
void TfmViewView::RefreshResults()
{
    TIFDatabase* db = GetTargetDatabase();
    TResultsFrame* results = ResultsPane();
    if (!db || !results || !db->GetConnected())
        return;
    // A record being typed in the view's rows is settled before they are read again.
    if (TIBDataFrame* open = results->Grid(); open && !open->SettleEditsBeforeReload())
        return;
    HideMessagePane();
    // Emptied before anything can fail, so that an error does not leave the relation of an earlier
    // run.
    FLastResultsRelation.clear();
    QString sql;
    QString relation;
    const bool changed = !IsExistingObject() || GetModifiedState();
    if (!changed) {
        sql = QStringLiteral("SELECT %1 FROM %2").arg(QStringLiteral("*"), QuoteName(db, GetObjectName()));
        relation = GetObjectName();
    } else {
        const QString body = RemoveWithCheckOption(LinesText(BodyText()).trimmed());
        const QStringList names = ViewColumnNames();
        // Prepares the select just to learn its columns; no rows are read. Relation and field stay
        // empty for computed columns, which RewriteViewSelect depends on.
        const auto prepare = [db](const QString& select) {
            QList<TViewResultColumn> columns;
            WithInternalQuery(db, [&](TFIBQuery& query) {
                query.SetRewriteSQL(false);
                query.SetParamCheck(false);
                query.SetSQLText(select);
                query.Prepare();
                for (int i = 0; i < query.FieldCount(); ++i) {
                    const TFIBXSQLVAR& var = query.Fields(i);
                    // The order of the values is relation, field, name, as RewriteViewSelect reads
                    // them.
                    columns.append({var.RelationName().trimmed(), var.SQLName().trimmed(), var.Name().trimmed()});
                }
                query.FreeHandle();
            });
            return columns;
        };
        const auto quote = [db](const QString& name) { return QuoteName(db, name); };
        QString failure;
        RunModelWork(db, [&] {
            try {
                sql = RewriteViewSelect(body, names, prepare, quote, relation);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }, {}, this, 300);
        if (!failure.isEmpty()) {
            ShowResultError(failure);
            return;
        }
    }
    sql = RemoveWithCheckOption(sql);
    FLastResultsSQL = sql;
    FLastResultsRelation = relation;
    try {
        // A table name makes the grid read that table: only the unchanged view is read by
        // its name; the rewritten select finds its table through the grid's own lookup.
        results->PrepareGrid(db, changed ? QString() : relation, hkViewEditor, true);
        // Runs when the rows have arrived; the performance figures of the run are not complete
        // before that.
        results->OnResultReady = [this](TIBDataFrame* grid) {
            if (TIFDatabase* database = GetTargetDatabase())
                PerformancePane()->ShowPerformance(database);
            if (!PerformancePane()->AnalysisText().isEmpty())
                Pages->setTabVisible(Pages->indexOf(tsPerformance), true);
            Q_UNUSED(grid);
        };
        // The old result is closed before the new text is set and opened.
        results->CloseResults(false);
        results->SetResultsSQL(sql);
        results->OpenResultsWithRows();
    } catch (const std::exception& e) {
        ShowResultError(QString::fromUtf8(e.what()));
    }
}

void TfmViewView::CancelPerformanceRun()
{
    // The flag is set before the handle is read. If the statement is still being prepared, the
    // handle is 0 and nothing is cancelled here; the worker then sees the flag after publishing
    // its handle and cancels the statement itself.
    FCancelRequested = true;
    TIFDatabase* db = GetTargetDatabase();
    if (const uint32_t handle = FRunningHandle; handle && db)
        db->CancelOperation(handle, true);
}

// Runs the bare select to the end and shows the counters. RunServerWork does the waiting and calls
// CancelPerformanceRun on a cancel. The run shares FRunningHandle and FCancelRequested with that
// method, so the order in which they are set matters.
void TfmViewView::RefreshPerformance()
{
    HideMessagePane();
    TIFDatabase* db = GetTargetDatabase();
    const QString body = RemoveWithCheckOption(LinesText(BodyText()).trimmed());
    if (!db || body.isEmpty() || !db->GetConnected())
        return;
    FCancelRequested = false;
    FPerformanceRunning = true;
    // Clears the running flag on whichever way the method is left, an exception included.
    const auto done = qScopeGuard([this] { FPerformanceRunning = false; });
    QString failure;
    TFIBPerformance* counters = db->GetPerformance();
    RunServerWork(
        [&] {
            try {
                WithInternalQuery(db, [&](TFIBQuery& query) {
                    query.SetRewriteSQL(false);
                    query.SetParamCheck(false);
                    query.SetSQLText(body);
                    // Started before Prepare, so the cost of preparing is part of the figures.
                    if (counters)
                        counters->Start();
                    query.Prepare();
                    const isc_stmt_handle handle = *query.Handle();
                    FRunningHandle = handle;
                    // Runs when the query's block is left, also through an exception. Afterwards
                    // no cancel can be sent to a handle that is no longer in use, and one still
                    // pending is withdrawn.
                    const auto unpublish = qScopeGuard([&] {
                        FRunningHandle = 0;
                        if (TpFIBDatabase* fib = db->GetFIBDatabase())
                            fib->WithdrawCancel(handle);
                    });
                    // Catches a cancel that came during Prepare, when there was no handle to
                    // cancel yet.
                    if (FCancelRequested)
                        db->CancelOperation(handle, true);
                    query.ExecQuery();
                    // Reads the rows to the end without keeping them, since the figures should
                    // cover the whole fetch and not just the first row.
                    while (!query.Eof() && !FCancelRequested)
                        query.Next();
                    if (counters)
                        counters->Finish(&query);
                    query.Close();
                    query.FreeHandle();
                });
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        },
        [this] { CancelPerformanceRun(); }, this, 300);
    // After a cancel an error is the expected outcome, so it is not shown.
    if (!failure.isEmpty() && !FCancelRequested) {
        // The server's place in the run text is shown at the user's line and column.
        int column = -1, line = -1;
        if (MoveServerErrorPlace(failure, body, LinesText(BodyText()), line, column) && line > 0)
            ShowCompileError(failure, line, column);
        else
            ShowCompileError(failure, -1, -1);
        FHasError = true;
        mmMessageChange();
        return;
    }
    // A cancelled run has incomplete figures, so the pane keeps its content.
    if (!FCancelRequested)
        PerformancePane()->ShowPerformance(db);
}

void TfmViewView::RefreshPlan()
{
    HideMessagePane();
    TIFDatabase* db = GetTargetDatabase();
    const QString body = RemoveWithCheckOption(LinesText(BodyText()).trimmed());
    // The split expects lines ended by carriage return and line feed.
    frmPlan->SQLLines = body.split(QStringLiteral("\r\n"));
    if (!db || body.isEmpty() || !db->GetConnected()) {
        // Removes the plan of an earlier text, which would otherwise stand beside the new one.
        frmPlan->ClearPlan();
        return;
    }
    frmPlan->Database = db->GetFIBDatabase();
    frmPlan->Transaction = db->GetInternalTransaction();
    // The body is captured by value because the handler stays with the frame after this method has
    // returned. It must be set before ExplainPlan, which reports through it.
    frmPlan->OnErrorPosition = [this, body](QObject*, const QString& message, int line, int column) {
        FHasError = true;
        QString shown = message;
        // The mapping may already have altered the copy when it fails, so the original message is
        // restored.
        if (!MoveServerErrorPlace(shown, body, LinesText(BodyText()), line, column))
            shown = message;
        ShowCompileError(shown, line, column);
        mmMessageChange();
    };
    frmPlan->ExplainPlan();
}

// Fills the trigger tab on the first visit, and later only with reload or after FTriggersLoaded
// was cleared. A new view is skipped, as it has no triggers to read.
void TfmViewView::RefreshTriggers(bool reload)
{
    if (!IsExistingObject())
        return;
    if (FTriggersLoaded && !reload)
        return;
    TIFDatabase* db = GetTargetDatabase();
    if (!db)
        return;
    // Remembers whether the frame existed, so that only a newly created one is put into the layout
    // and a reload does not add it twice.
    const bool made = FTriggers != nullptr;
    CreateSubObjFrame<TTriggersFrame>(FTriggers, this, stEditor, reload, GetObjectName(), {}, db, paTriggers);
    if (!made && FTriggers && paTriggers->layout()->indexOf(FTriggers) < 0)
        paTriggers->layout()->addWidget(FTriggers);
    FTriggersLoaded = true;
}

void TfmViewView::aEditInSQLBuilderExecute()
{
    TQueryRequest request;
    request.Database = GetTargetDatabase();
    const bool untouched = FStartedEmpty && !IsExistingObject();
    // The starting text of a new view is just a placeholder, so the builder gets an empty query
    // instead.
    request.SQL = untouched ? QString() : LinesText(BodyText());
    if (!CallCreator(creators::kModalSQLBuilder, request) || !request.Accepted)
        return;
    const QString text = request.SQL.trimmed();
    // An empty result counts as no change and leaves the body as it is.
    if (text.isEmpty())
        return;
    const QPoint caret = frmEdit->GetCaretPos();
    // The body must be replaced first, because the text for the text editor is built from it. The
    // visual editor shows just the body.
    SetLinesText(BodyText(), text);
    frmEdit->SetText(IsVisualEditor() ? text : BuildSourceText(true));
    SetModifiedState(true);
    ReparseSource(true);
    // Replacing the whole text moves the caret, so the place saved before is restored last.
    frmEdit->smmEdit()->SetCaretPos(caret);
    if (ParameterFrame())
        ParameterFrame()->FillGrid();
}

// ---- the openers

TfmDBObject* CreateViewFromQuery(TMetaDatabase* database, TpFIBDataSet* query)
{
    // The columns come from the data set's own statement without a new preparation. DB_KEY columns
    // are skipped, and those hidden in the data set go into a separate list.
    auto* db = qobject_cast<TIFDatabase*>(database);
    TFIBQuery* statement = query ? query->SelectQuery() : nullptr;
    if (!db || !statement)
        return nullptr;
    QStringList columns, hidden;
    for (int i = 0; i < statement->FieldCount(); ++i) {
        const QString name = statement->Fields(i).Name();
        TField* field = query->FindField(name);
        if (IsDbKey(name))
            continue;
        // A column without a field object in the data set counts as visible.
        if (field && !field->Visible())
            hidden << name;
        else
            columns << name;
    }
    // The hidden columns leave the select list too, so that the counts agree.
    QString select = statement->SQLText();
    // If no visible column is left, the select stays whole, since taking out the hidden ones would
    // leave an empty list.
    if (!columns.isEmpty())
        select = WithoutSelectColumns(select, hidden);
    const QString name = ProposedViewName(db, nullptr);
    return NewView(db, name, BuildViewFromQueryText(db, QuoteName(db, name), columns, select));
}

TfmDBObject* CreateViewFromSelect(TMetaDatabase* database, const QString& sql)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db || sql.trimmed().isEmpty())
        return nullptr;
    // The select's columns as the server describes them.
    QStringList columns;
    // The work fills columns by reference, and the text below uses it, so the call has to be over
    // before that.
    RunModelWork(db, [&] {
        WithInternalQuery(db, [&](TFIBQuery& query) {
            query.SetRewriteSQL(false);
            query.SetParamCheck(false);
            query.SetSQLText(sql);
            query.Prepare();
            for (int i = 0; i < query.FieldCount(); ++i)
                if (!IsDbKey(query.Fields(i).Name()))
                    columns << query.Fields(i).Name();
            query.FreeHandle();
        });
    }, {}, nullptr, 300);
    const QString name = ProposedViewName(db, nullptr);
    return NewView(db, name, BuildViewFromQueryText(db, QuoteName(db, name), columns, sql));
}

TfmDBObject* EditView(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmViewView>(ogViews, ifobView, name, database);
}

TfmDBObject* NewView(TMetaDatabase* database, const QString& name, const QString& text)
{
    return ShowNewObjectFromText([] { return CreateForm<TfmViewView>(); }, database, name, text);
}

void InstallViewEditors()
{
    RegisterEditOpener(creators::kEditView, EditView);
    RegisterNewOpener(creators::kNewView, NewView);
    RegisterFromQueryOpener(creators::kCreateViewFromQuery, [](TFromQueryRequest& request) {
        // A favourite query comes as its text.
        auto* query = qobject_cast<TpFIBDataSet*>(request.DataSet);
        return query ? CreateViewFromQuery(request.Database, query)
                     : CreateViewFromSelect(request.Database, request.Text);
    });
    ChainEditObjectHook(ogViews, EditView);
}

void RemoveViewEditors()
{
    // These must be the same creators that InstallViewEditors registers.
    for (const QString* name : {&creators::kEditView.Name, &creators::kNewView.Name, &creators::kCreateViewFromQuery.Name})
        UnregisterFormCreator(*name);
}

} // namespace harlock
