/*
 * Adapts the threaded SQL editor to Firebird: it prepares statements, asks for and remembers their
 * parameters, and shows plans and performance counters. A run comes in at ExecuteStatement, which
 * prepares when parameters or a plan are wanted and hands over to a batch or a single start;
 * BeforeStatementStart binds the values, and ExecutionDone commits where AutoDDL or auto-commit
 * calls for it. FInputParams holds the current parameters and FStoredParams the values to offer
 * again. Two small adapters let the parser read a registered database and the plan frame drive the
 * diagram control. The install functions at the end make this editor and the Firebird grid the
 * ones the program opens.
 */
#include "dataview/sqleditor/IBSQLEditorF.h"

#include "dataview/grid/BaseDataFm.h"
#include "dataview/run/IBDataFm.h"
#include "dataview/run/ThreadedDataFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBQueryBrackets.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/db/DBTypes.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "foundation/storing/PropRoutines.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/CommonFunx.h"
#include "settings/SQLToolOptions.h"
#include "settings/IBOptions.h"
#include "sqleditor/PlanTree.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/BaseParser.h"
#include "sqlparse/script/ScriptDatabase.h"
#include "shell/dialogs/BaseCompileF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ProgramKeyMapping.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/Splitter.h"
#include "widgets/core/StatusBar.h"
#include "widgets/pages/PageControl.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

namespace harlock {

namespace {

// Returns null while there are no application settings, so callers check the result and choose
// their own default.
TIBSQLEditorOptions* IBEditorOptions()
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetSQLEditorOptions() : nullptr;
}

// A registered database as the script parser sees it: alias, connection and dialect.
// The parser never changes the registration through it.
class TMetaScriptDatabase : public TScriptDatabase {
public:
    explicit TMetaScriptDatabase(TMetaDatabase* database) : FDatabase(database) {}
    QString Alias() const override { return FDatabase ? QString::fromUtf8(FDatabase->GetAlias()) : QString(); }
    QString ConnectionString() const override
    {
        if (!FDatabase)
            return {};
        const QString host = QString::fromUtf8(FDatabase->GetHost());
        const QString name = QString::fromUtf8(FDatabase->GetName());
        // With host "srv" and name "/db/a.fdb" this gives "srv:/db/a.fdb"; without a host the name
        // stands alone.
        return host.isEmpty() ? name : host + QLatin1Char(':') + name;
    }
    int32_t ConnectionType() const override { return 0; }
    bool Connected() const override { return FDatabase && FDatabase->GetConnected(); }
    int32_t SQLDialect() const override
    {
        auto* db = qobject_cast<TIFDatabase*>(FDatabase.data());
        // Dialect 3 is the answer for a database that is gone or is not a TIFDatabase.
        return db ? db->GetSQLDialect() : 3;
    }
    bool IsFirebird3Capable() const override
    {
        auto* db = qobject_cast<TIFDatabase*>(FDatabase.data());
        return db && db->IsFirebird3Capable();
    }
    QString Login() const override { return FDatabase ? QString::fromUtf8(FDatabase->GetLogin()) : QString(); }
    // Tells only whether a password is present. The password itself is not put into the values
    // that GetConnectionValues returns; those carry the login alone.
    bool StoresPassword() const override { return FDatabase && !FDatabase->GetPassword().isEmpty(); }
    TScriptConnectionValues GetConnectionValues() const override
    {
        TScriptConnectionValues values;
        values.Login = Login();
        return values;
    }
    void SetConnectionValues(const TScriptConnectionValues&) override {}
    TScriptRepository* Repository() const override { return nullptr; }

private:
    // A QPointer, so that once the database object is deleted the getters fall back to empty
    // texts, false or dialect 3 instead of reading a dead object.
    QPointer<TMetaDatabase> FDatabase;
};

// The plan diagram control as the plan frame's diagram.
class TPlanTreeDiagram : public IPlanDiagram {
public:
    explicit TPlanTreeDiagram(TPlanTree* tree) : FTree(tree)
    {
        FTree->OnSelection = [this](TCustomPlanTree*, TPlanNode* node, bool selected) {
            // FSelecting marks a selection made by SelectItem. Passing that one on would send the
            // plan frame's own request back to it as if the user had clicked.
            if (FSelecting || !OnSelection)
                return;
            // A node that is not in the map, or no node at all, is reported as a null operation.
            auto it = FItems.find(node);
            OnSelection(it != FItems.end() ? it->second : nullptr, selected);
        };
    }
    void ClearPlan() override
    {
        FTree->Clear();
        FItems.clear();
    }
    void AddPlan(const TPlanOperation* root) override
    {
        // Nothing is cleared here, so a second call adds another root beside the first; ClearPlan
        // has to come before a new plan.
        FTree->BeginUpdate();
        Add(nullptr, root);
        FTree->EndUpdate();
    }
    void SelectItem(const TPlanOperation* item, bool scroll) override
    {
        Q_UNUSED(scroll);
        FSelecting = true;
        TPlanNode* found = nullptr;
        // The map is keyed by node, so the way back from an operation to its node is a search over
        // all entries. An operation that is not shown leaves found null, and SetSelected gets
        // null.
        for (const auto& [node, op] : FItems)
            if (op == item)
                found = node;
        FTree->SetSelected(found);
        FSelecting = false;
    }

private:
    // Adds a node for the operation and then its children below it, depth first, so parents exist
    // before their children. The text is the operation, with the object name on a second line if
    // there is one.
    void Add(TPlanNode* parent, const TPlanOperation* op)
    {
        TPlanNode* node = FTree->AddChild(parent);
        QString text = op->Operation;
        if (!op->ObjectName.isEmpty())
            text += QLatin1Char('\n') + op->ObjectName;
        node->SetText(text);
        FItems[node] = op;
        for (const auto& child : op->Children)
            Add(node, child.get());
    }

    TPlanTree* FTree;
    // The operations are borrowed from whoever called AddPlan. They must stay alive until
    // ClearPlan, because OnSelection hands these pointers out.
    std::map<TPlanNode*, const TPlanOperation*> FItems;
    bool FSelecting = false;
};

} // namespace

// For these kinds PrepareStatementOfKind reports success without going to the server, so any error
// in them shows up when the statement is run. A kind added here gets neither a plan nor a
// parameter list from preparing.
bool IsUnpreparedStatementKind(int32_t kind)
{
    switch (kind) {
    case skCreateProcedure:
    case skAlterProcedure:
    case skCreateOrAlterProcedure:
    case skRecreateProcedure:
    case skCreateTrigger:
    case skAlterTrigger:
    case skRecreateTrigger:
    case skCreateOrAlterTrigger:
    case skCreateDBTrigger:
    case skAlterDBTrigger:
    case skRecreateDBTrigger:
    case skCreateOrAlterDBTrigger:
    case skCreateFunction:
    case skAlterFunction:
    case skCreateOrAlterFunction:
    case skCreateUser:
    case skDropUser:
        return true;
    default:
        return false;
    }
}

TfmIBSQLEditor::TfmIBSQLEditor(QWidget* parent) : TfmThreadedSQLEditor(parent)
{
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      std::function<void()> run) {
        return AddWindowAction(name, caption, keys, std::move(run));
    };
    aPrepare = add("aPrepare", "Prepare Query", QKeySequence(Qt::CTRL | Qt::Key_F9),
                   [this] { PrepareAll(); });
    aAutoDDL = add("aAutoDDL", "Disable AutoDDL", {}, [this] { ToggleAutoDDL(); });
    aAutoDDL->SetHint(QStringLiteral("Toggle AutoDDL"));
    // The debugger and the view and procedure makers register their entry points with
    // the class factory; until then the actions stay disabled.
    aDebug = add("aDebug", "Debug Query", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F9), [this] { DebugQuery(); });
    aCreateView = add("aCreateView", "Create View", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V),
                      [this] { CreateViewFromResults(); });
    aCreateProc = add("aCreateProc", "Create Procedure",
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), [this] { CreateProcedureFromResults(); });
    // The enabled state is read once, here, so a creator has to be registered before the editor is
    // constructed for its action to become available.
    aDebug->setEnabled(HasFormCreator(creators::kDebugWindow));
    aCreateView->setEnabled(HasFormCreator(creators::kCreateViewFromQuery));
    aCreateProc->setEnabled(HasFormCreator(creators::kCreateProcedureFromQuery));

    // Both collections exist from here on and are replaced, not set to null, so the methods below
    // use them without a null check.
    FInputParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    FStoredParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));

    tsPerformance = Pages->AddPage(QStringLiteral("tsPerformance"), QStringLiteral("Performance &Analysis"));
    // The tab stays hidden until counters arrive; ShowPerformanceTab and PerformanceReady show it,
    // and HideResultsPane hides it again.
    tsPerformance->SetTabVisible(false);
    frmPerformance = new TfrmPerformance(tsPerformance);
    auto* box = new QVBoxLayout(tsPerformance);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(frmPerformance);

    // The plan page: the plan frame's tree list beside the diagram.
    frmPlan = new TIBPlanFrame(paDiagram);
    frmPlan->setObjectName(QStringLiteral("frmPlan"));
    // The adapter belongs to this editor, while the plan frame only gets its raw pointer. The
    // destructor therefore has to take the pointer back.
    FDiagram = std::make_unique<TPlanTreeDiagram>(ptDiagram);
    frmPlan->SetDiagram(FDiagram.get(), ptDiagram);
    static_cast<TAlignLayout*>(paDiagram->layout())->AddControl(frmPlan, alClient);
    paDiagramPanel->hide();
    spHorDiagram->hide();
}

TfmIBSQLEditor::~TfmIBSQLEditor()
{
    // The parser was given a raw pointer to FParserDatabase, which is destroyed with this class's
    // members. Detaching it first keeps the parser from holding a dead adapter while the base
    // classes are torn down.
    if (Parser())
        Parser()->SetDatabase(nullptr);
    // The diagram goes before the plan controls it serves.
    ptDiagram->OnSelection = nullptr;
    // The frame is a child widget and outlives FDiagram, which goes with the members, so it must
    // let go of the adapter first.
    frmPlan->SetDiagram(nullptr, nullptr);
}

TIFDatabase* TfmIBSQLEditor::IBDatabase() const { return qobject_cast<TIFDatabase*>(GetDatabase()); }

void TfmIBSQLEditor::FormCreate()
{
    TfmThreadedSQLEditor::FormCreate();
    // The plan menu's visible columns are those of the plan frame's tree list.
    SetPlanTreeList(frmPlan->PlanTree());
    TIBSQLEditorOptions* options = IBEditorOptions();
    // AutoDDL starts switched on when there are no options to read.
    SetAutoDDL(!options || !options->AutoDDLOff);
    // Panels are added until the index kAutoDDLPanel exists: an index of 2 needs three panels.
    while (stEditor->PanelCount() <= kAutoDDLPanel)
        stEditor->AddPanel(90);
    // SetAutoDDL above could not write the status text if the panel was still missing, so it is
    // written again now.
    ShowAutoDDLStatus();
}

void TfmIBSQLEditor::SetDatabase(TMetaDatabase* database)
{
    // Comparing and storing the resolved database means that a project and its source count as the
    // same one, and choosing either again changes nothing.
    database = GetProject(database);
    if (database && database == GetDatabase())
        return;
    TfmThreadedSQLEditor::SetDatabase(database);
    // The base class may keep the former database. In that case the log, the parameters and the
    // parser stay with it too.
    if (GetDatabase() != database)
        return;
    if (auto* log = qobject_cast<TEditFrame*>(frmLog))
        log->SetDatabase(database);
    else if (frmLog)
        frmLog->SetDatabase(database, database ? QString::fromUtf8(database->GetLogin()) : QString());
    // The parameters were described by the former database, so neither they nor their remembered
    // values carry over.
    ClearParams();
    // The parser reads the database's dialect from it.
    if (TBaseParser* parser = Parser()) {
        // The reset on the next line deletes the old adapter, so the parser has to drop its
        // pointer before that and take the new one afterwards.
        parser->SetDatabase(nullptr);
        FParserDatabase.reset(database ? new TMetaScriptDatabase(database) : nullptr);
        parser->SetDatabase(FParserDatabase.get());
    }
}

// A project that has a source database is replaced by that source; everything else is resolved by
// the base class.
TMetaDatabase* TfmIBSQLEditor::GetProject(TMetaDatabase* database) const
{
    if (auto* project = qobject_cast<TIFProject*>(database); project && project->Source())
        return project->Source();
    return TfmThreadedSQLEditor::GetProject(database);
}

QString TfmIBSQLEditor::GetToolRegistryKey() const
{
    TMetaDatabase* db = GetDatabase();
    IServerKind* kind = GetServerKind();
    if (!db || !kind)
        return {};
    // The alias is encoded so that it forms a single key name; a backslash in it would otherwise
    // split the path.
    return EncodeRegistryKeyName(QString::fromUtf8(db->GetAlias())) + QStringLiteral("\\DBTools\\") +
           kind->GetToolSubKey(GetObjectKind());
}

void TfmIBSQLEditor::ShowSQLHelp() { ShowSqlHelpTopic(14); }

void TfmIBSQLEditor::ClearParams()
{
    FInputParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    FStoredParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
}

bool TfmIBSQLEditor::CanControlTransaction() const
{
    // Commit and rollback are left to the user only when the database does not commit by itself;
    // without a database there is nothing to control.
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    return db && !db->GetAutoCommit();
}

void TfmIBSQLEditor::UpdateEditorActions()
{
    TfmThreadedSQLEditor::UpdateEditorActions();
    if (aPrepare) {
        TThreadedDataFrame* frame = DataFrame();
        // Preparing needs a database and must not overlap a running statement or a parse in
        // progress.
        aPrepare->setEnabled(GetDatabase() && !(frame && frame->IsRunning()) && !RunParsing());
    }
}

// ---------------------------------------------------------------- AutoDDL

void TfmIBSQLEditor::SetAutoDDL(bool on)
{
    FAutoDDL = on;
    UpdateAutoDDLCaption();
    ShowAutoDDLStatus();
}

void TfmIBSQLEditor::ToggleAutoDDL() { SetAutoDDL(!FAutoDDL); }

void TfmIBSQLEditor::UpdateAutoDDLCaption()
{
    // The caption names what a click will do, while the status panel names the present state: with
    // AutoDDL on, the action reads "Disable AutoDDL" and the panel "AutoDDL On".
    if (aAutoDDL)
        aAutoDDL->setText(FAutoDDL ? Loc("sDisableAutoDDL", "Disable AutoDDL")
                                   : Loc("sEnableAutoDDL", "Enable AutoDDL"));
}

void TfmIBSQLEditor::ShowAutoDDLStatus()
{
    // SetAutoDDL can be called before FormCreate has added the panel; the text is then left for
    // FormCreate to write.
    if (!stEditor || stEditor->PanelCount() <= kAutoDDLPanel)
        return;
    stEditor->SetPanelText(kAutoDDLPanel, FAutoDDL ? Loc("sAutoDDLOn", "AutoDDL On")
                                                   : Loc("sAutoDDLOff", "AutoDDL Off"));
}

// ---------------------------------------------------------------- panes

void TfmIBSQLEditor::HideResultsPane()
{
    TfmThreadedSQLEditor::HideResultsPane();
    if (tsPerformance)
        tsPerformance->SetTabVisible(false);
}

bool TfmIBSQLEditor::IsResultsPaneVisible() const
{
    return TfmThreadedSQLEditor::IsResultsPaneVisible() && tsPerformance &&
           tsPerformance->TabVisible();
}

void TfmIBSQLEditor::ShowPlan()
{
    pcMessage->Page(1)->SetTabVisible(false);
    ShowPlanText(true);
}

void TfmIBSQLEditor::ShowStatementError(const QString& message, bool showPosition,
                                        const QString& prefix, int line, int64_t endPos,
                                        int64_t startPos)
{
    TfmThreadedSQLEditor::ShowStatementError(message, showPosition, prefix, line, endPos, startPos);
}

void TfmIBSQLEditor::ShowPerformanceTab(TIFDatabase* database)
{
    // Shows the counters of the database as a whole. PerformanceReady uses this when the grid has
    // no dataset of its own to read from.
    if (!database || !frmPerformance)
        return;
    frmPerformance->ShowPerformance(database);
    // Without available counters the tab's visibility is left as it was.
    if (const TFIBPerformance* counters = database->GetPerformance(); counters && counters->Available)
        tsPerformance->SetTabVisible(true);
}

void TfmIBSQLEditor::PerformanceReady(TThreadedDataFrame* frame)
{
    // Only a Firebird grid with a dataset carries counters for its own statement; otherwise the
    // database's counters are shown.
    auto* ib = qobject_cast<TIBDataFrame*>(frame);
    if (!ib || !ib->qData() || !frmPerformance) {
        ShowPerformanceTab(IBDatabase());
        return;
    }
    // The grid's dataset measured its statement from the open on.
    const TFIBPerformance& counters = ib->qData()->Performance();
    if (!counters.Available)
        return;
    // The same counters go to the tab and, as a text report, to the messages.
    frmPerformance->ShowPerformance(&counters);
    tsPerformance->SetTabVisible(true);
    AddMessage(PerformanceReportText(counters));
}

// ---------------------------------------------------------------- plans

void TfmIBSQLEditor::ResetPlanViews()
{
    // Clears the views only. FPlanText and FAdaptedPlanText are separate, and callers that start a
    // new statement clear them as well.
    frmPlan->ClearPlan();
    tsDiagram->SetTabVisible(false);
}

void TfmIBSQLEditor::ShowPlanDiagram(const QString& sql, const QString& plan)
{
    // Parses the plan in the calling thread, look-ups included. PrepareStatement parses in its
    // worker instead and calls the other overload with the finished result.
    ShowPlanDiagram(sql,
                    TIBPlanFrame::ParsePlan(sql, plan, frmPlan->Database, frmPlan->Transaction));
}

void TfmIBSQLEditor::ShowPlanDiagram(const QString& sql, TParsedPlan parsed)
{
    tsDiagram->SetTabVisible(true);
    // The plan frame holds the diagram and the tree list; the side panel stays away.
    paDiagramPanel->hide();
    spHorDiagram->hide();
    // An earlier plan that could not be drawn may have left the diagram hidden.
    ptDiagram->show();
    // A server error withdraws the whole plan page and is shown at the statement. Another
    // Exception hides the diagram alone, keeps the page, and leaves its message in the tooltip.
    try {
        frmPlan->ShowParsedPlan(sql, std::move(parsed));
    } catch (const EFIBError& e) {
        ResetPlanViews();
        ShowStatementError(e.Message(), true, {}, ErrorLine(), ErrorEnd(), ErrorStart());
    } catch (const Exception& e) {
        ptDiagram->hide();
        paDiagram->setToolTip(e.Message());
    }
}

void TfmIBSQLEditor::ShowPlanText(bool clearMessages)
{
    TIBSQLEditorOptions* options = IBEditorOptions();
    // No text is written without a plan, without options, or with ShowStrPlan off; the diagram
    // does not depend on this.
    if (FPlanText.isEmpty() || !options || !options->ShowStrPlan)
        return;
    if (clearMessages)
        ClearMessages(false);
    FlushMessages();
    QString text = Loc("sPlan", "Plan") + QStringLiteral(":\n") + FPlanText;
    if (options->SubstConstraints && !FAdaptedPlanText.isEmpty())
        text += QStringLiteral("\n") + Loc("sAdaptedPlan", "Adapted plan") + QStringLiteral(":\n") +
                FAdaptedPlanText;
    // The leading line break sets the plan apart from messages that are already there; in an empty
    // pane it would only leave a blank first line.
    if (!mmMessage->toPlainText().isEmpty())
        text.prepend(QLatin1Char('\n'));
    AddMessage(text);
}

bool TfmIBSQLEditor::PreparePlan(const QString& text) { return PrepareStatement(text, true); }

// ---------------------------------------------------------------- prepare

void TfmIBSQLEditor::BuildInputParameters(TFIBQuery& query)
{
    // The list is built anew from the prepared query's description, so names, order and types are
    // those of the current statement and nothing is left of the one before.
    FInputParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    FillStatementParams(query, FInputParams.get(), TIFTypeServer::Of(IBDatabase()));
    for (int32_t i = 0; i < FInputParams->Count(); ++i) {
        TIFParameter* p = FInputParams->GetItem(i);
        // An unnamed parameter cannot be matched by name, so it keeps the state that
        // FillStatementParams gave it.
        if (p->GetName().trimmed().isEmpty())
            continue;
        // A value given before for the name is offered again, converted to the type the
        // statement gives the parameter now; one that does not convert is dropped.
        if (TIFParameter* stored = FStoredParams->FindByName(p->GetName()))
            p->SetValue(StoredParamValue(stored, p));
    }
}

// ---------------------------------------------------------------- remembered parameters

QString TfmIBSQLEditor::RunTabCaption() const
{
    QString caption = FRunTabCaption;
    // Strips one leading accelerator mark, so "&Orders" and "Orders" lead to the same stored
    // values.
    if (caption.startsWith(QLatin1Char('&')))
        caption.remove(0, 1);
    return caption;
}

QString TfmIBSQLEditor::StoredParamsKey(const QString& caption, bool legacy) const
{
    TBaseServer* server = GetBaseServer();
    // An empty key means that there is no place to store values; the load and save methods then do
    // nothing.
    if (!server || !GetDatabase())
        return {};
    // A caption is one key name: a backslash in it must not reach another key.
    const QString tab = TBaseServer::EscapeKeyName(caption);
    // The current and the legacy place differ in the parent key and both end in the escaped
    // caption followed by "\Params". The legacy parent also depends on whether queries are shared
    // by all databases.
    if (!legacy)
        return server->GetQueriesKey(GetDatabase(), false) + QLatin1Char('\\') + tab +
               QStringLiteral("\\Params");
    const TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    const bool shared = options && options->SameQueriesForAllDb;
    return server->GetSQLEditorQueriesKey(GetDatabase(), shared) + QLatin1Char('\\') + tab +
           QStringLiteral("\\Params");
}

void TfmIBSQLEditor::LoadStoredParams(const QString& caption)
{
    const QString key = StoredParamsKey(caption, false);
    if (key.isEmpty())
        return;
    // Loading goes into a separate collection that replaces FStoredParams only at the very end, so
    // a failed or missing load leaves the session's values untouched.
    std::unique_ptr<TIFParameters> loaded(TIFParameters::Create<TIFInputParameter>(nullptr));
    try {
        // The legacy key is read only if nothing could be loaded from the current one. Saving
        // always goes to the current key, so old values move over with the next run.
        if (!LoadCollectionFromRegistry(loaded.get(), HKEY_CURRENT_USER, key) &&
            !LoadCollectionFromRegistry(loaded.get(), HKEY_CURRENT_USER,
                                        StoredParamsKey(caption, true)))
            return;
    } catch (const std::exception&) {
        return; // an unreadable store leaves the values of this session
    }
    // The store keeps values as texts: an empty one of a non-text type was a null.
    for (int32_t i = 0; i < loaded->Count(); ++i) {
        TIFParameter* p = loaded->GetItem(i);
        const TIFFieldData* type = p->GetDataType();
        // An empty text is a real value for the two character types only. A VARCHAR keeps "",
        // while an integer, or a parameter with no known type, becomes null.
        const bool text = type && (type->DataType() == ibftChar || type->DataType() == ibftVarchar);
        if (!text && p->GetValue().toString().isEmpty())
            p->SetValue(QVariant());
    }
    FStoredParams = std::move(loaded);
}

void TfmIBSQLEditor::SaveStoredParams(const QString& caption)
{
    const QString key = StoredParamsKey(caption, false);
    if (key.isEmpty())
        return;
    try {
        SaveCollectionToRegistry(FStoredParams.get(), HKEY_CURRENT_USER, key);
    } catch (const std::exception&) {
        // The values stay remembered for this session.
    }
}

// Prepares one statement and fills the parameter list, the plan texts and the plan page from it.
// Returns false after an error or a cancel, both of which it has already reported. A statement
// without a plan still counts as prepared.
bool TfmIBSQLEditor::PrepareStatement(const QString& text, bool withPlan)
{
    // The old plan goes first, so a failed or cancelled prepare does not leave the plan of another
    // statement on show.
    ResetPlanViews();
    FPlanText.clear();
    FAdaptedPlanText.clear();
    TIFDatabase* db = IBDatabase();
    if (!db || !db->GetFIBDatabase())
        return false;
    bool ok = true;
    QString error;
    // The server's part (prepare, plan, the plan's look-ups) runs in a worker behind the
    // waiting frame with Cancel; the window shows the outcome once it has ended. The query
    // stays here for the parameters, read from its description.
    TFIBQuery query;
    // The worker writes its results into these locals and touches no widget; the window reads them
    // after RunCancellableModelWork has returned.
    QString plan;
    QString adapted;
    TParsedPlan parsed;
    const TIBSQLEditorOptions* options = IBEditorOptions();
    // Options and FAllowParams are read here, before the worker starts, so that the worker uses
    // fixed copies.
    const bool adapt = withPlan && options && options->SubstConstraints;
    const bool check = FAllowParams;
    bool finished = false;
    try {
        finished = RunCancellableModelWork(
            db,
            [&] {
                InDatabaseBrackets(db, TBracketsFailure::Commit, [&] {
                    UseInternalTransaction(query, db);
                    query.SetParamCheck(check);
                    query.SetSQLText(text);
                    // A failed prepare is noted and the block is left by a plain return, so the
                    // brackets do not see an exception. The message is shown later, in the
                    // window's thread.
                    try {
                        query.Prepare();
                    } catch (const EFIBError& e) {
                        ok = false;
                        error = e.Message();
                        return;
                    }
                    if (!withPlan)
                        return;
                    // A plan that cannot be read does not make the prepare fail; the statement
                    // then simply has none.
                    try {
                        plan = query.Plan().trimmed();
                    } catch (const std::exception&) {
                        plan.clear();
                    }
                    if (plan.isEmpty())
                        return;
                    // Parsing may look things up on the server, so it is done here with the same
                    // internal transaction, while the worker still has the brackets open.
                    parsed = TIBPlanFrame::ParsePlan(text, plan, db->GetFIBDatabase(),
                                                     db->GetInternalTransaction());
                    if (adapt) {
                        // The adapted plan is an extra: if it cannot be made, the plain plan is
                        // shown without it.
                        try {
                            adapted = GetAdaptedPlan(db->GetFIBDatabase(),
                                                     db->GetInternalTransaction(), plan);
                        } catch (const std::exception&) {
                            adapted.clear();
                        }
                    }
                });
            },
            this, 250);
    } catch (const EFIBError& e) {
        // Errors from the brackets or the plan's look-ups arrive here and are reported in the same
        // way as a failed prepare.
        ok = false;
        error = e.Message();
    }
    // Unfinished work without an error text means the user cancelled. With an error text the flow
    // goes on to the error display below.
    if (!finished && error.isEmpty()) {
        AddMessage(Loc("sCanceledByUser", "Query execution was canceled by user request."));
        return false;
    }
    if (ok) {
        // With no parameters the remembered values are dropped too. Otherwise BuildInputParameters
        // reads FStoredParams to fill the new list.
        if (query.ParamCount() == 0) {
            FInputParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
            FStoredParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
        } else {
            BuildInputParameters(query);
        }
        if (!plan.isEmpty()) {
            FPlanText = plan;
            ShowPlanDiagram(text, std::move(parsed));
            FAdaptedPlanText = adapted;
        }
    }
    if (!ok)
        ShowStatementError(error, true, {}, ErrorLine(), ErrorEnd(), ErrorStart());
    return ok;
}

// Success here can mean that nothing was prepared, since the unprepared kinds return true at once.
// The plan is fetched, and its text shown, only with ExplainQuery on.
bool TfmIBSQLEditor::PrepareStatementOfKind(const QString& text, int32_t kind)
{
    if (IsUnpreparedStatementKind(kind))
        return true;
    TBaseSQLEditorOptions* options = IBEditorOptions();
    const bool explain = options && options->ExplainQuery;
    const bool ok = PrepareStatement(text, explain);
    if (ok && explain)
        ShowPlanText(true);
    return ok;
}

void TfmIBSQLEditor::PrepareAll()
{
    bool selection = false;
    const QString text = GetQueryText(&selection);
    Parser()->ParseText(text, nullptr);
    // Messages are cleared once, before the loop, so what is reported for the statements adds up
    // over the whole text.
    ClearWarningIcon(true);
    ClearMessages(true);
    const int count = int(Parser()->GetStatementCount());
    for (int i = 0; i < count; ++i) {
        TBaseStatement* statement = Parser()->GetStatement(i);
        // Empty statements and terminator changes are matters for the parser and are not sent to
        // the server.
        if (statement->IsEmpty() || statement->IsTerminatorChange())
            continue;
        // The position has to be taken before the prepare, because an error there is shown with
        // ErrorLine, ErrorStart and ErrorEnd.
        TakeStatementPosition(i);
        // The first statement that fails or is cancelled ends the loop, so later ones are not
        // tried.
        if (!PrepareStatementOfKind(statement->GetSQLText(), statement->GetKind()))
            break;
    }
}

// ---------------------------------------------------------------- running

void TfmIBSQLEditor::ExecuteStatement(int index, bool selectedOnly, bool& stop)
{
    Q_UNUSED(selectedOnly);
    // ExecutionDone uses this index later to find the statement and decide about a commit.
    FCurrentStatement = index;
    TBaseStatement* statement = Parser()->GetStatement(index);
    if (!statement || statement->GetKind() == skSetTerm)
        return;
    const QString text = statement->GetSQLText();
    const QString caption = RunTabCaption();
    // The remembered values must be loaded before the prepare, which offers them for parameters of
    // the same name. They are kept per tab caption.
    LoadStoredParams(caption);
    TBaseSQLEditorOptions* options = IBEditorOptions();
    if (!(options && options->ExplainQuery) && !HasParameterMarkers(text)) {
        // Nothing to ask before the run: the run prepares the statement in the worker and
        // reports its errors, and the window makes no round trip of its own per statement.
        ResetPlanViews();
        FPlanText.clear();
        FAdaptedPlanText.clear();
        FInputParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
        FStoredParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    } else if (!PrepareStatementOfKind(text, statement->GetKind())) {
        stop = true;
        return;
    }
    if (FInputParams->Count() > 0) {
        TIFDatabase* db = IBDatabase();
        // OnEditParams, when set, takes the place of the dialog. Either way, false means the
        // values were not given, and the whole run stops, not just this statement.
        const bool given = OnEditParams ? OnEditParams(FInputParams.get(), text)
                                        : EditInputParams(FInputParams.get(), true, text,
                                                          db ? QString::fromUtf8(db->GetAlias()) : QString(),
                                                          this);
        if (!given) {
            stop = true;
            return;
        }
    }
    // Values are remembered before the statement runs, so they are offered again even if it fails.
    FStoredParams->Assign(FInputParams.get());
    SaveStoredParams(caption);
    // A run's first statement, and every statement on an auto-commit database, gets a
    // fresh grid; the others reuse the previous grid with its open transaction.
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    if ((db && db->GetAutoCommit()) || IsFirstStatementOfText(index))
        RenewResultsFrame();
    // When StartBatch returns false the statement is not lost: it goes on to the single start
    // below.
    if (RunsInBatch(index, text) && StartBatch(index, stop))
        return;
    StartStatement(index, text, statement->IsExecuteStatement(), stop);
}

// A batch takes plain INSERT, UPDATE and DELETE statements of an asynchronous run. An UPDATE with
// literal values qualifies; the same one with a parameter marker does not, since its values have
// to be asked for, nor does any statement that needs a plan shown or its own commit on an
// auto-commit database.
bool TfmIBSQLEditor::RunsInBatch(int index, const QString& text) const
{
    if (!RunIsAsync())
        return false;
    TBaseStatement* statement = Parser()->GetStatement(index);
    if (!statement || statement->IsExecuteStatement())
        return false;
    const int32_t kind = statement->GetKind();
    if (kind != skInsert && kind != skUpdate && kind != skDelete)
        return false;
    if (const auto* options = IBEditorOptions(); options && options->ExplainQuery)
        return false;
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    if (!db || db->GetAutoCommit())
        return false;
    return !HasParameterMarkers(text);
}

void TfmIBSQLEditor::DebugQuery()
{
    const int tab = ActiveTab();
    QString caption = tab >= 0 ? tcHistory->tabText(tab) : QString();
    if (caption.startsWith(QLatin1Char('&')))
        caption.remove(0, 1);
    TDebugRequest request;
    request.Owner = this;
    request.Database = GetDatabase();
    request.Kind = 111;
    request.Name = caption;
    // The request borrows the parameter list. The next prepare or change of database replaces that
    // list, so the pointer must not be kept beyond that.
    request.Inputs = FInputParams.get();
    request.Text = GetQueryText();
    CallCreator(creators::kDebugWindow, request);
}

void TfmIBSQLEditor::CreateProcedureFromResults()
{
    RunQueryCreator(creators::kCreateProcedureFromQuery);
}

void TfmIBSQLEditor::CreateViewFromResults()
{
    RunQueryCreator(creators::kCreateViewFromQuery);
}

// Both creators work from the query behind the current grid, so nothing happens without a
// registered creator or a Firebird grid that holds a select query. The dataset in the request
// still belongs to the grid.
void TfmIBSQLEditor::RunQueryCreator(const TCreatorSlot<TFromQueryRequest>& slot)
{
    auto* grid = qobject_cast<TIBDataFrame*>(DataFrame());
    if (!HasFormCreator(slot) || !grid || !grid->qData() || !grid->qData()->SelectQuery())
        return;
    TFromQueryRequest request;
    request.Database = GetDatabase();
    request.DataSet = grid->qData();
    CallCreator(slot, request);
}

void TfmIBSQLEditor::CreateResultsFrame()
{
    TfmThreadedSQLEditor::CreateResultsFrame();
    TThreadedDataFrame* frame = DataFrame();
    if (!frame)
        return;
    frame->SetStatusBar(stEditor);
    // The status bar is shared by the pages, so a new grid takes it over at once only if the
    // results page is in front; ShowResultsStatus does it otherwise.
    if (Pages->ActivePage() == tsResults)
        frame->TakeStatusBar();
    // Refreshes after a commit also fetch rows; only a statement of a run reports.
    disconnect(frame, &TThreadedDataFrame::PerformanceReady, this, nullptr);
    // The disconnect above removes every link of this signal to the editor, so this is the one
    // left. The exchange uses the flag up: the first report after a start passes, and later
    // fetches find it false.
    connect(frame, &TThreadedDataFrame::PerformanceReady, this, [this](TThreadedDataFrame* grid) {
        if (std::exchange(FAwaitingPerformance, false))
            PerformanceReady(grid);
    });
}

void TfmIBSQLEditor::ShowResultsStatus()
{
    if (TThreadedDataFrame* frame = DataFrame())
        frame->TakeStatusBar();
}

void TfmIBSQLEditor::BeforeStatementStart(TThreadedDataFrame* frame)
{
    FAwaitingPerformance = true;
    // The Firebird frame's statement takes the values at once, exact numerics as text; it is
    // prepared for them in a worker behind the waiting frame with Cancel.
    if (auto* ib = qobject_cast<TIBDataFrame*>(frame); ib && ib->qData() && FInputParams->Count() > 0) {
        // The dataset has to be prepared before its select query can take the values, so binding
        // follows only when the worker has finished.
        TpFIBDataSet* data = ib->qData();
        if (!RunCancellableModelWork(
                ib->GetWorkDatabase(), [data] { data->Prepare(); }, this, 250)) {
            // The run's start ends here; an asynchronous one says nothing of its own.
            const QString cancelled =
                Loc("sCanceledByUser", "Query execution was canceled by user request.");
            AddMessage(cancelled);
            // The exception is what keeps the statement from starting after a cancel; a plain
            // return would let it run without its values.
            throw EDatabaseError(cancelled);
        }
        BindStatementParams(FInputParams.get(), *data->SelectQuery());
    }
    // The values also go into the frame's general parameter list, for every kind of frame. A
    // parameter without a known type is passed with type -1.
    frame->PrepareQueryParams();
    TQueryParams* params = frame->GetQueryParams();
    for (int32_t i = 0; i < FInputParams->Count(); ++i) {
        TIFParameter* p = FInputParams->GetItem(i);
        const int type = p->GetDataType() ? int(p->GetDataType()->DataType()) : -1;
        params->Add(QString::fromUtf8(p->GetName()), p->GetValue(), type);
    }
}

void TfmIBSQLEditor::EndTransaction(bool commit, bool refresh)
{
    TfmThreadedSQLEditor::EndTransaction(commit, refresh);
    // With AutoDDL off, ExecutionDone does not commit object changes on AutoDDL's account, so they
    // take effect with the transaction end, and the explorer is refreshed from here.
    if (!FAutoDDL)
        RefreshExplorerObjects();
}

int32_t TfmIBSQLEditor::GetStatementObjectKind(int32_t kind) const
{
    return StatementKindToObjectGroup(kind);
}

void TfmIBSQLEditor::RefreshExplorerObjects()
{
    const TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    IExplorerWindow* explorer = GetExplorerWindow();
    if (options && options->RefreshDBExplorer && explorer && GetDatabase()) {
        // One matching statement among those executed is enough, and the explorer is asked once
        // however many there were. The base class's own refresh follows in any case.
        const bool tablesOrViews = std::any_of(ExecutedKinds().begin(), ExecutedKinds().end(),
                                               [this](int32_t kind) {
                                                   const int32_t group = GetStatementObjectKind(kind);
                                                   return group == 1 || group == 30;
                                               });
        if (tablesOrViews)
            explorer->RefreshObjects(39, GetDatabase(), true, true, true, true);
    }
    TfmThreadedSQLEditor::RefreshExplorerObjects();
}

void TfmIBSQLEditor::ExecutionDone(bool cancelled, const QString& errorText, const QString& extra)
{
    // A flag that is still set must not make a later refresh of the grid report as if it were a
    // statement.
    FAwaitingPerformance = false;
    // Nothing is committed after a cancel or an error; that is left to whoever ends the
    // transaction.
    if (!cancelled && errorText.isEmpty()) {
        TBaseStatement* statement = Parser()->GetStatement(FCurrentStatement);
        auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
        const int32_t kind = statement ? statement->GetKind() : -1;
        // On an auto-commit database each successful statement is committed here, except those for
        // which IsExecuteStatement is true. Those are committed only if AutoDDL applies to their
        // kind.
        const bool autoCommit = db && db->GetAutoCommit() && statement && !statement->IsExecuteStatement();
        if ((FAutoDDL && IsAutoDDLStatementKind(kind)) || autoCommit) {
            try {
                EndTransaction(true, ClearsResultsOnTransactionEnd());
            } catch (const std::exception& error) {
                // The commit failed: shown at the statement, and the run ends here.
                const auto* e = dynamic_cast<const Exception*>(&error);
                // The base class's ExecutionDone is skipped on this path, so the running state is
                // cleared, the run marked as failed and the actions updated here. Without this the
                // editor would still count as executing.
                FExecuting = false;
                ShowStatementError(e ? e->Message() : QString::fromUtf8(error.what()), true, {},
                                   ErrorLine(), ErrorEnd(), ErrorStart());
                FRunFailed = true;
                UpdateEditorActions();
                return;
            }
        }
    }
    TfmThreadedSQLEditor::ExecutionDone(cancelled, errorText, extra);
}

// ---------------------------------------------------------------- creators

void InstallIBSQLEditorCreators()
{
    // Takes the place of the base editor.
    UnregisterFormCreator(DatabaseWindowCreatorName(kSQLEditorWindowKind));
    RegisterFormCreator(DatabaseWindowCreatorName(kSQLEditorWindowKind),
                        [](QObject*) -> QObject* { return CreateForm<TfmIBSQLEditor>(); });
    TfmBaseSQLEditor::ResultsFrameCreator() = [](TfmBaseSQLEditor* editor, QWidget* parent,
                                                 TMetaDatabase* database) -> QWidget* {
        // Declared outside the try block so that a frame already created when CreateDataFrame
        // throws is still at hand: it is returned after a cancelled connect and deleted after
        // other failures.
        TBaseDataFrame* frame = nullptr;
        try {
            CreateDataFrame(frame, editor, parent, qobject_cast<TManagerDatabase*>(database));
        } catch (const EIBDataFrameConnectCancelled&) {
            // The grid connects at the next statement.
        } catch (...) {
            delete frame;
            throw;
        }
        return frame;
    };
}

void InstallProgramSQLEditor()
{
    // Has to run before InstallIBSQLEditorCreators, which removes the entry for the SQL editor
    // window and puts its own in place; in the opposite order the Firebird entry would not be the
    // last one made.
    InstallSQLEditorCreators();
    // The editors' keys: the shared key mapping, read when the data module starts.
    InstallProgramKeyMapping();
    TfmBaseSQLEditor::EditFrameCreator() = [](QWidget* parent) -> TBaseEditFrame* {
        return new TEditFrame(parent);
    };
    // Every data grid frame the program makes is the Firebird one.
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
        return new TIBDataFrame(owner);
    });
    // The SQL editor that opens is the Firebird one, its results on the data frame.
    InstallIBSQLEditorCreators();
}

void RemoveProgramSQLEditor()
{
    // Takes back the key mapping, the results frame creator and the data frame factory that
    // InstallProgramSQLEditor put in place.
    RemoveProgramKeyMapping();
    TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
    SetDataFrameFactory(nullptr);
}

} // namespace harlock
