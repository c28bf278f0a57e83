/*
 * Edits stored procedures and, through a subclass, SQL functions, and builds the SQL to describe
 * them, run them or make one from a query. The source lives in parts: header lines, declaration
 * lines, body lines and three collections for inputs, outputs and variables. SplitSourceText
 * parses text into these parts, BuildDeclarations and BuildDefinitionText turn them back into
 * text, and ApplyToMetaItem hands them to the TIFProcedure before a compile. Execution compiles
 * pending changes first, asks for input values, then runs the statement in the results grid and
 * shows its figures. The collections are created on demand, so methods call GetParameterList
 * before using them.
 */
#include "objeditors/ProcViewF.h"

#include "dataview/results/ParamsWarning.h"
#include "dataview/run/IBDataFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ShortCuts.h"
#include "foundation/storing/PropRoutines.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProcedureParsing.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/OperationsFm.h"
#include "objeditors/SmallObjectEditors.h"
#include "platform/Registry.h"
#include "platform/db/FIBDataSet.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "settings/Templates.h"
#include "shell/PageHelp.h"
#include "shell/dialogs/BaseCompileF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "ibmodel/IBDataTypes.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTypes.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

TTemplates* ObjectTemplates()
{
    return AppObjectTemplates();
}

// The stored form of a typed name: dequoted, or upper-cased when unquoted in dialect 3.
// The name box holds the stored name (the definition text quotes it where it needs quotes);
// a name typed in quotes is taken without them.
QString StoredName(const QString& typed)
{
    const QString name = typed.trimmed();
    // The size test keeps a lone quote character from counting as both opening and closing quote.
    // Doubled quotes inside become single ones: "a""b" in quotes gives a"b.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    // An unquoted name keeps the case it was typed in; only outer blanks go.
    return name;
}

// Used by GetNewObjectDefaults when the templates give no body. The [Name] tag is filled in by
// ReplaceNameTag.
const char* const DefaultProcedureBody =
    "CREATE PROCEDURE [Name]\r\nAS\r\nBEGIN\r\n  /* Procedure Text */\r\n  SUSPEND;\r\nEND";
const char* const DefaultFunctionBody =
    "CREATE FUNCTION [Name]\r\nRETURNS INTEGER\r\nAS\r\nBEGIN\r\n  /* Function Text */\r\n  RETURN 0;\r\nEND";

// A parse of the visual editor's parts on copies, in a worker.
class TProcedureParseJob : public TPsqlParseJob {
public:
    // Deletes the database copy on which CreateParseJob created the three collections.
    ~TProcedureParseJob() override { delete Database; }
    // Touches only the job's own fields, so it can run in a worker while the editor stays in use.
    // The definition text that the parser also returns is dropped; ApplyParseJob takes the parts.
    void Run() override
    {
        QString definition;
        Success = ParseProcedureSource(Database, IsFunction, Header, Error, definition, Name, Variables,
                                       Outputs, Inputs, Body, Declarations);
    }
    TIFDatabase* Database = nullptr;
    TIFParameters* Inputs = nullptr;
    TIFParameters* Outputs = nullptr;
    TIFParameters* Variables = nullptr;
    QStringList Header, Body, Declarations;
    QString Name;
    bool IsFunction = false;
};

} // namespace

// The tag matches in any case, so [Name] and [NAME] are both replaced, at every place where they
// occur. The name goes in as given, so a caller that needs quotes must add them first.
QString ReplaceNameTag(const QString& text, const QString& name)
{
    QString result = text;
    static const QRegularExpression tag(QStringLiteral("\\[name\\]"),
                                        QRegularExpression::CaseInsensitiveOption);
    return result.replace(tag, name);
}

QString BuildRoutineDescriptionStatement(TIFDatabase* database, bool isFunction, const QString& name,
                                         const QString& description)
{
    // COMMENT ON takes the name as an identifier, hence QuoteName on the stored form. Passing all
    // three strings in one arg call fills the markers in a single pass, so a "%1" typed in the
    // description stays as it is.
    if (database && database->IsFirebird21Capable())
        return QStringLiteral("COMMENT ON %1 %2 IS '%3';")
            .arg(isFunction ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE"),
                 QuoteName(database, StoredName(name)), EscapeWideScriptLiteral(description));
    const QString literal = QLatin1Char('\'') + EscapeWideScriptLiteral(description) + QLatin1Char('\'');
    // The system tables hold names without identifier quotes, so the stored name is compared here
    // as a string literal and needs literal escaping instead of QuoteName.
    const QString stored = EscapeWideScriptLiteral(StoredName(name));
    if (isFunction)
        return QStringLiteral("UPDATE RDB$FUNCTIONS SET\r\nRDB$DESCRIPTION = %1\r\nWHERE RDB$FUNCTION_NAME = '%2';")
            .arg(literal, stored);
    return QStringLiteral("UPDATE RDB$PROCEDURES SET\r\nRDB$DESCRIPTION = %1\r\nWHERE RDB$PROCEDURE_NAME = '%2';")
        .arg(literal, stored);
}

// Writes each input as a named parameter with a leading question mark. With inputs ID and KIND a
// selectable procedure P gives "select * from P(?ID, ?KIND)", otherwise "execute procedure P(?ID,
// ?KIND)". Without a database the names go in unquoted.
QString BuildRoutineRunStatement(TIFDatabase* database, bool isFunction, bool selectable,
                                 const QString& name, const QStringList& inputs)
{
    const QString quoted = database ? QuoteName(database, name) : name;
    QString arguments;
    if (!inputs.isEmpty()) {
        QStringList marks;
        for (const QString& input : inputs)
            marks << QLatin1Char('?') + (database ? QuoteName(database, input) : input);
        arguments = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (isFunction) {
        // A function call keeps its parentheses even without arguments, as in "select F() from
        // rdb$database"; a procedure without inputs is written without them.
        arguments = QStringLiteral("()");
    }
    // Tested before selectable, which therefore has no effect for a function.
    if (isFunction)
        return QStringLiteral("select ") + quoted + arguments + QStringLiteral(" from rdb$database");
    if (selectable)
        return QStringLiteral("select * from ") + quoted + arguments;
    return QStringLiteral("execute procedure ") + quoted + arguments;
}

// ---- the procedure editor

TfmProcView::TfmProcView(QWidget* parent) : TfmDBObjectWithExplorer(parent)
{
    setObjectName(QStringLiteral("fmProcView"));
    setWindowTitle(Loc("sStoredProcCaption", "Stored Procedure"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sStoredProcTab", "&Stored Procedure"));
    Pages->setTabText(Pages->indexOf(tsParameters), Loc("sParametersTab", "Para&meters"));
    Pages->setTabText(Pages->indexOf(tsDescription), Loc("sDescriptionTab2", "Descr&iption"));
    edName->setMaxLength(63);
    InsertPanelTab(Pages->indexOf(tsDDL) + 1, tsOperations, "tsOperations", paOperations,
                   "paOperations", Loc("sOperationsTab", "Op&erations"));

    aExecute = ObjectActions()->Add(QStringLiteral("aExecute"), Loc("aExecute", "Execute"),
                                    TextToShortCut(QStringLiteral("F9")));
    aExecute->SetHint(Loc("sExecuteProcHint", "Execute Procedure"));
    aExecute->SetCategory(QStringLiteral("Object"));
    TNavBarItem* execute = NavBar()->AddItem(QStringLiteral("nbiExecute"), Loc("nbiExecute", "Execute procedure"));
    SetNavBarItemAction(execute, aExecute);
    DatabaseGroup()->AddLink(execute);
    aExecute->OnExecute = [this](TAction*) { aExecuteExecute(); };
    aCreateView = ObjectActions()->Add(QStringLiteral("aCreateView"), Loc("aCreateView", "Create View..."),
                                       TextToShortCut(QStringLiteral("Shift+Ctrl+V")));
    aCreateView->SetHint(Loc("sCreateViewHint", "Create new view from this procedure"));
    aCreateView->SetCategory(QStringLiteral("Object"));
    TNavBarItem* view = NavBar()->AddItem(QStringLiteral("nbiCreateView"), Loc("nbiCreateView", "Create view"));
    SetNavBarItemAction(view, aCreateView);
    DatabaseGroup()->AddLink(view);
    aCreateView->OnExecute = [this](TAction*) { aCreateViewExecute(); };
    // The operations are read when their tab is turned to. DatabaseActivated covers the case where
    // the tab is already in front.
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        if (Pages->currentWidget() == tsOperations && GetDatabase())
            RefreshOperations();
    });
}

// The frame's callback is cleared first so that it cannot call into a view that is being torn
// down. The operations frame and the collections go after that.
TfmProcView::~TfmProcView()
{
    if (ParameterFrame())
        ParameterFrame()->OnParamsChanged = nullptr;
    delete FOperations;
    FOperations = nullptr;
    FreeCollections();
}

// Replaces the input values dialog when set. It gets the input collection to fill in and the
// statement to run; returning false cancels the run. The reference gives access to one function
// shared by all procedure windows.
std::function<bool(TIFParameters*, const QString&)>& TfmProcView::InputValuesHook()
{
    static std::function<bool(TIFParameters*, const QString&)> hook;
    return hook;
}

// Handed to ShowParamsWarning when a compile finds changed parameters, so a caller can answer that
// question without the window.
std::function<int(TfmParamsWarning*)>& TfmProcView::DependantsHook()
{
    static std::function<int(TfmParamsWarning*)> hook;
    return hook;
}

const TEditedKind* TfmProcView::EditedKind() const
{
    static const TEditedKind kind{ogProcedures,       ifobProcedure, "sStoredProcCaption",
                                  "Stored Procedure", nkProcedure,   "procedures"};
    return &kind;
}

void TfmProcView::InitHelpContext()
{
    // The base call comes first, so the values set after it win.
    TfmDBObjectWithExplorer::InitHelpContext();
    HelpContext = 5511;
    SetPageHelpContexts(
        {{tsObject, 5513}, {tsParameters, 5514}, {tsOperations, 35}, {tsPerformance, 36}});
}

void TfmProcView::ShowSQLHelp()
{
    ShowSqlHelpTopic(1);
}

// Deleting null is harmless, so this also works before the collections were ever created. The
// members are not assigned here: CreateParameterCollections fills them again at once, and the
// destructor has no more use for them.
void TfmProcView::FreeCollections()
{
    delete FInputs.data();
    delete FOutputs.data();
    delete FVariables.data();
}

// Replaces all three collections together, so pointers taken from an earlier set are no longer
// valid. Without a project the current ones are kept, and they may still be null.
void TfmProcView::CreateParameterCollections()
{
    TIFDatabase* db = Project();
    if (!db)
        return;
    FreeCollections();
    FInputs = TIFParameters::Create<TIFInputParameter>(db);
    FOutputs = TIFParameters::Create<TIFOutputParameter>(db);
    FVariables = TIFParameters::Create<TIFContextVariable>(db);
}

// Creates the collections if one of them is missing. Other methods call it with 0 and ignore the
// result, just to be sure the three exist.
TIFParameters* TfmProcView::GetParameterList(int index)
{
    if (!FInputs || !FOutputs || !FVariables)
        CreateParameterCollections();
    return PickParameterList(index, FInputs, FOutputs, FVariables);
}

void TfmProcView::ClearDeclarations()
{
    TfmDBObjectWithExplorer::ClearDeclarations();
    FDeclarations.clear();
}

// Goes from the collections to text: inputs and outputs become header lines, variables become
// declaration lines. SplitSourceText goes the other way.
void TfmProcView::BuildDeclarations()
{
    GetParameterList(0);
    BuildParameterClauses(FInputs.data(), FOutputs.data(), HeaderText(), IsFunctionEditor());
    BuildVariableDeclarations(FVariables.data(), FDeclarations);
}

// Gives the body editor the names that are not in its own text. In the visual mode the parameters
// and variables live in the grids, so they must be supplied; otherwise the whole source is in the
// editor and the list stays empty.
void TfmProcView::UpdateEditorIdentifiers()
{
    QStringList& names = frmEdit->ExtraNames();
    names.clear();
    if (!IsVisualEditor())
        return;
    for (TIFParameters* list : {FInputs.data(), FOutputs.data(), FVariables.data()})
        if (list)
            for (int32_t i = 0; i < list->Count(); ++i)
                names << QString::fromUtf8(list->GetItem(i)->GetName());
}

// Parses the source into header, declarations, body and the three collections, and fills name from
// it. The description argument is left untouched, and a failure is returned through error and the
// result.
bool TfmProcView::SplitSourceText(QString& name, QString& description, TPrecompilerError& error)
{
    TIFDatabase* db = Project();
    GetParameterList(0);
    QString definition;
    const bool ok = ParseProcedureSource(db, IsFunctionEditor(), HeaderText(), error, definition, name,
                                         FVariables.data(), FOutputs.data(), FInputs.data(), BodyText(),
                                         FDeclarations);
    // When the whole text of a procedure cannot be parsed, the parts are emptied so that nothing
    // half read or left from an earlier parse stays behind. In the visual mode, and for a
    // function, they stay as the parser left them.
    if (!ok && !IsVisualEditor() && !IsFunctionEditor()) {
        HeaderText().clear();
        FDeclarations.clear();
        for (TIFParameters* list : {FInputs.data(), FOutputs.data(), FVariables.data()})
            if (list)
                list->Clear();
    }
    // Runs after a failed parse too, since the collections may have changed either way.
    UpdateEditorIdentifiers();
    return ok;
}

QString TfmProcView::GetBodyCaption() const
{
    return Loc("sProcBody", "Procedure body");
}

int TfmProcView::GetParameterFrameKind() const
{
    return TParameterFrame::pfInput | TParameterFrame::pfOutput | TParameterFrame::pfVariables;
}

// Counts the header and declaration lines, the ones kept apart from the body. With 3 header lines
// and 2 declaration lines the result is 5. The const_cast is needed because HeaderText is called
// on a non-const object.
int TfmProcView::GetHeaderLineCount() const
{
    auto* self = const_cast<TfmProcView*>(this);
    return int(self->HeaderText().size() + FDeclarations.size());
}

QString TfmProcView::GetParameterGroupCaption() const
{
    // The cases follow the page order of the parameter frame; with no frame the caption is that of
    // the inputs.
    switch (ParameterFrame() ? ParameterFrame()->ActivePageIndex() : 0) {
    case 0:
        return Loc("sInputParams", "Input Parameters");
    case 1:
        return Loc("sOutputParams", "Output Parameters");
    case 2:
        return Loc("sVariables", "Variables");
    default:
        return Loc("sCursors", "Cursors");
    }
}

// Fills in only what the base left empty, so a name or text given by the caller survives. The name
// is settled first because the default text contains it.
void TfmProcView::GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                                       QString& text)
{
    TfmDBObjectWithExplorer::GetNewObjectDefaults(database, source, name, text);
    TIBAppSettings* settings = GetAppSettings();
    const bool function = IsFunctionEditor();
    if (name.trimmed().isEmpty()) {
        name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(function ? ogFunctions : ogProcedures))
                        : QString();
        if (name.isEmpty())
            name = function ? QStringLiteral("NEW_FUNCTION") : QStringLiteral("NEW_PROCEDURE");
        // Upper-casing comes before the uniqueness check, so that the name compared with the
        // existing ones is the one that will be used.
        if (database && database->IsCapitalizingNames())
            name = name.toUpper();
        if (auto* items = database ? qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(GetObjectType()))
                                   : nullptr) {
            // Reads the names if that has not been done yet, as MakeUniqueItemName can only avoid
            // names the collection knows. When disconnected it works with what is there.
            if (!items->IsNamesRefreshed() && database->GetConnected())
                RunModelWork(database, [items] { items->RefreshNames(); }, {}, nullptr, 300);
            name = MakeUniqueItemName(items, name);
        }
    }
    if (text.isEmpty()) {
        TTemplates* templates = ObjectTemplates();
        QString body;
        if (templates)
            body = function ? templates->Functions.Body : templates->Procedures.Body;
        if (body.isEmpty())
            body = QString::fromLatin1(function ? DefaultFunctionBody : DefaultProcedureBody);
        // The text gets the quoted name, while the name argument keeps the unquoted form for the
        // name box.
        text = ReplaceNameTag(body, database ? QuoteName(database, name) : name);
    }
}

// Puts the source together from the parts, with the name taken from the name box. Without a
// project the result is empty. The const_casts are there because the collections may have to be
// created and the builder takes the part lists by pointer.
QString TfmProcView::BuildDefinitionText() const
{
    auto* self = const_cast<TfmProcView*>(this);
    TIFDatabase* db = Project();
    if (!db)
        return {};
    self->GetParameterList(0);
    QString text = BuildProcedureDDL(db, IsFunctionEditor(), edName->text().trimmed(), &self->FDeclarations,
                                     &self->HeaderText(), !IsBuildingSourceText(), DescriptionText(),
                                     LinesText(self->BodyText()), FVariables.data(), FOutputs.data(),
                                     FInputs.data());
    // The description statement follows the definition only in the text meant for display: not
    // while the source text is being built, only with the option on, and not for a blank
    // description.
    const QString description = DescriptionText();
    if (!IsBuildingSourceText() && db->HasDefinitionOption(odoShowDescriptions) &&
        !description.trimmed().isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                BuildRoutineDescriptionStatement(db, IsFunctionEditor(), edName->text(), description);
    return text;
}

// Packs copies of all parts into a job for a worker thread. It returns null without a target
// database or a project.
std::shared_ptr<TPsqlParseJob> TfmProcView::CreateParseJob()
{
    TIFDatabase* source = GetTargetDatabase();
    if (!source || !Project())
        return nullptr;
    // Brings the header and declaration lines in step with the collections before both are copied,
    // so the job does not start from lines older than the grids.
    BuildDeclarations();
    auto job = std::make_shared<TProcedureParseJob>();
    // The collections are created on a copy of the database, which keeps the worker away from the
    // one the editor is using.
    job->Database = CreateParseDatabaseCopy(source);
    job->Inputs = TIFParameters::Create<TIFInputParameter>(job->Database);
    job->Outputs = TIFParameters::Create<TIFOutputParameter>(job->Database);
    job->Variables = TIFParameters::Create<TIFContextVariable>(job->Database);
    job->Inputs->Assign(FInputs.data());
    job->Outputs->Assign(FOutputs.data());
    job->Variables->Assign(FVariables.data());
    job->Header = HeaderText();
    job->Declarations = FDeclarations;
    // Taken straight from the editor, since BodyText may not have the latest typing yet.
    SetLinesText(job->Body, frmEdit->GetText());
    job->Name = edName->text().trimmed();
    job->IsFunction = IsFunctionEditor();
    // The worker owns the copies from here on.
    job->Database->moveToThread(nullptr);
    return job;
}

// Expects a job made by CreateParseJob, because the cast is not checked, and collections that
// exist, which that method saw to. Contents are copied with Assign since the job's own collections
// belong to the job. The parsed name is not taken over here.
void TfmProcView::ApplyParseJob(TPsqlParseJob* base)
{
    auto* job = static_cast<TProcedureParseJob*>(base);
    HeaderText() = job->Header;
    FDeclarations = job->Declarations;
    BodyText() = job->Body;
    FInputs->Assign(job->Inputs);
    FOutputs->Assign(job->Outputs);
    FVariables->Assign(job->Variables);
}

void TfmProcView::StartDebugger(const QString& text)
{
    TDebugRequest request;
    request.Owner = this;
    request.Database = GetTargetDatabase();
    request.Kind = GetObjectKind();
    request.Name = GetObjectName();
    // The request carries the editor's own input collection and not a copy, so it must not be
    // replaced while the request is being handled.
    request.Inputs = FInputs.data();
    request.Text = text;
    CallCreator(creators::kDebugWindow, request);
}

void TfmProcView::LoadFromObject(TMetaObject* object)
{
    if (auto* procedure = qobject_cast<TIFProcedure*>(object)) {
        // Kept for later choices: whether a view can be created from the procedure and whether it
        // is run with a select.
        FHasSuspend = procedure->GetHasSuspending();
        GetParameterList(0);
        // Copies the contents, so edits in the grids leave the stored procedure alone until
        // ApplyToMetaItem.
        FInputs->Assign(procedure->GetInputParameters());
        FOutputs->Assign(procedure->GetOutputParameters());
        FVariables->Assign(procedure->GetVariables());
        FDeclarations = procedure->GetDeclare();
    }
    TfmDBObjectWithExplorer::LoadFromObject(object);
}

// Moves the edited parts into the object that is about to be compiled, after asking about
// dependent objects where the parameters changed.
void TfmProcView::ApplyToMetaItem(TMetaObject* object)
{
    auto* procedure = qobject_cast<TIFProcedure*>(object);
    TIBStoredProcOptions* options = StoredProcEditorOptions();
    // FDependants exists only while Compile runs, so other callers get no warning. The check must
    // come before SetParameters below: it compares the stored parameters with the edited ones, and
    // would find them equal once they were written.
    if (procedure && IsExistingObject() && FDependants && (!options || options->RecompileDepends) &&
        ParametersChangedSinceLoad())
        ShowParamsWarning(GetObjectName(), GetTargetDatabase(), FDependants.get(), DependantsHook());
    TfmDBObjectWithExplorer::ApplyToMetaItem(object);
    if (!procedure)
        return;
    GetParameterList(0);
    // The first argument picks the list: 1 inputs, 2 outputs, 0 variables.
    procedure->SetParameters(1, FInputs);
    procedure->SetParameters(2, FOutputs);
    procedure->SetParameters(0, FVariables);
    // Rebuilt from the collection, so the declaration text handed over matches the variables set
    // above.
    BuildVariableDeclarations(FVariables.data(), FDeclarations);
    procedure->SetDeclare(FDeclarations);
    // Has to follow SetParameters, so that the header is made from the new parameters.
    procedure->RebuildHeader();
    // Null when no dependent object was collected. The sequence stays owned by FDependants, which
    // Compile releases at its end.
    procedure->SetAttachedSequence(FDependants && FDependants->Count() > 0 ? FDependants.get() : nullptr);
}

// Compares the SQL text of the inputs and outputs, in order, with those of the stored procedure. A
// changed name, type or order therefore counts as a change: "A INTEGER, B INTEGER" against "B
// INTEGER, A INTEGER" gives true. Variables are left out because they are local to the procedure
// and callers do not depend on them.
bool TfmProcView::ParametersChangedSinceLoad() const
{
    auto* self = const_cast<TfmProcView*>(this);
    auto* stored = qobject_cast<TIFProcedure*>(self->FindProjectObject(GetObjectName()));
    // A procedure that is not in the project yet has nothing to compare with, so it counts as
    // unchanged.
    if (!stored)
        return false;
    const auto texts = [](TIFParameters* list) {
        QStringList lines;
        if (list)
            for (int32_t i = 0; i < list->Count(); ++i) {
                QString text;
                list->GetItem(i)->GetCreateSQL(text);
                lines << text;
            }
        return lines;
    };
    return texts(stored->GetInputParameters()) != texts(FInputs.data()) ||
           texts(stored->GetOutputParameters()) != texts(FOutputs.data());
}

// Hides the results and performance tabs, whose contents belong to an earlier run, and provides
// the sequence that collects dependent objects while the base compiles.
bool TfmProcView::Compile()
{
    Pages->setTabVisible(Pages->indexOf(tsResults), false);
    Pages->setTabVisible(Pages->indexOf(tsPerformance), false);
    FDependants = std::make_unique<TIFCompileSequence>(nullptr);
    // The guard drops the sequence on every way out, an exception included, so that FDependants is
    // set only during a compile.
    const auto release = qScopeGuard([this] { FDependants.reset(); });
    return TfmDBObjectWithExplorer::Compile();
}

void TfmProcView::ObjectActionsUpdate()
{
    TIFDatabase* db = GetTargetDatabase();
    // Only a saved procedure with SUSPEND can be selected from, so a view needs one. Unsaved
    // changes switch the action off because the view would be made from the stored version.
    aCreateView->setEnabled(!IsFunctionEditor() && FHasSuspend && db && db->IsFirebird25Capable() &&
                            IsExistingObject() && !HasUnsavedChanges() &&
                            HasCreator(creators::kCreateViewFromObject));
    // Needs no saved object, since aExecuteExecute compiles a new or changed one first.
    aExecute->setEnabled(GetDatabase() != nullptr);
    TfmDBObjectWithExplorer::ObjectActionsUpdate();
}

void TfmProcView::DatabaseActivated()
{
    // With the operations tab in front only that list is refreshed, and the base handling is
    // skipped.
    if (Pages->currentWidget() == tsOperations) {
        if (GetDatabase())
            RefreshOperations();
        return;
    }
    TfmDBObjectWithExplorer::DatabaseActivated();
}

void TfmProcView::AfterObjectSaved(const QString& oldName)
{
    TfmDBObjectWithExplorer::AfterObjectSaved(oldName);
    // The hook is optional. It is called after the base has finished saving, with the name the
    // object has now.
    if (ObjectEditorExplorerHooks().RefreshObjectNode)
        ObjectEditorExplorerHooks().RefreshObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
}

void TfmProcView::RefreshOperations()
{
    RefreshOperationsFrame(FOperations, paOperations);
}

// A negative kind fills every top folder, another value only the folders of that kind. The image
// index of a folder doubles as its node kind.
void TfmProcView::FillExplorerNodes(int32_t kind, TcxTreeList* tree)
{
    for (int i = 0; i < tree->Count(); ++i) {
        TcxTreeListNode* folder = tree->Items(i);
        const int folderKind = folder->ImageIndex();
        if (kind >= 0 && folderKind != kind)
            continue;
        // Variables, other variables and cursors share one collection; FillParameterNodes gets the
        // folder kind to tell them apart. A kind not named here falls to the inputs.
        TIFParameters* list = folderKind == nkOutputParameter ? FOutputs.data()
                              : (folderKind == nkVariable || folderKind == nkVariablesOther || folderKind == nkCursor)
                                  ? FVariables.data()
                                  : FInputs.data();
        FillParameterNodes(folder, list, folderKind);
    }
}

uint32_t TfmProcView::GetExplorerObjectTypes() const
{
    return 0;
}

// Joins root, tool key and "Params" with backslashes: root R and key K give R\K\Params. An empty
// result turns remembering off in AskProcedureInputParams.
QString TfmProcView::ParamsStorageKey() const
{
    const QString root = GetStorageRoot();
    const QString key = GetToolRegistryKey();
    if (root.isEmpty() || key.isEmpty())
        return {};
    return root + QLatin1Char('\\') + key + QStringLiteral("\\Params");
}

// Fills the inputs with values remembered from earlier runs, lets the user edit them and stores
// them again. Returns false if the user cancels, in which case nothing is stored.
bool TfmProcView::AskProcedureInputParams()
{
    TIFDatabase* db = Project();
    std::unique_ptr<TIFParameters> remembered(TIFParameters::Create<TIFInputParameter>(db));
    // Detached from its parent so that the unique_ptr is the only owner.
    remembered->setParent(nullptr);
    const QString key = ParamsStorageKey();
    // Remembered values are a convenience, so a failed read is ignored and the dialog opens
    // without them.
    if (!key.isEmpty())
        try {
            LoadCollectionFromRegistry(remembered.get(), HKEY_CURRENT_USER, key);
        } catch (const std::exception&) {
        }
    for (int32_t i = 0; i < FInputs->Count(); ++i) {
        TIFParameter* input = FInputs->GetItem(i);
        TIFParameter* stored = remembered->FindByName(input->GetName());
        // A value is reused only if the type text is the same too. A remembered ID of type
        // VARCHAR(10) is not offered for an ID that is now INTEGER.
        if (stored && stored->GetTypeText(0) == input->GetTypeText(0))
            input->SetValue(stored->GetValue());
    }
    const QString name = GetObjectName();
    const bool ok = InputValuesHook()
                        ? InputValuesHook()(FInputs.data(), FLastRun)
                        : EditInputParams(FInputs.data(), true, FLastRun,
                                          GetTargetDatabase() ? QString::fromUtf8(GetTargetDatabase()->GetAlias())
                                                              : QString(),
                                          this);
    if (!ok)
        return false;
    // Merges into the remembered list instead of replacing it, so values of parameters this
    // procedure does not have stay stored for others under the same key.
    for (int32_t i = 0; i < FInputs->Count(); ++i) {
        TIFParameter* input = FInputs->GetItem(i);
        TIFParameter* stored = remembered->FindByName(input->GetName());
        if (!stored) {
            stored = remembered->Add();
            stored->SetName(input->GetName());
        }
        // Takes over the type as well, which the comparison above relies on next time.
        stored->Assign(input);
        stored->SetValue(input->GetValue());
    }
    if (!key.isEmpty())
        try {
            SaveCollectionToRegistry(remembered.get(), HKEY_CURRENT_USER, key);
        } catch (const std::exception&) {
        }
    // Reached even when the values could not be stored; that must not stop the run.
    return true;
}

// Runs the routine as stored in the database. The order matters: compile, build the statement, ask
// for values, prepare, bind, open.
void TfmProcView::aExecuteExecute()
{
    // The server runs the stored version, so pending changes are compiled first, and a failed
    // compile ends the run.
    if (HasUnsavedChanges() || GetModifiedState() || !IsExistingObject()) {
        if (!Compile())
            return;
    }
    HideMessagePane();
    auto* procedure = qobject_cast<TIFProcedure*>(GetMetaObject(true));
    TIFDatabase* db = GetTargetDatabase();
    if (!procedure || !db)
        return;
    GetParameterList(0);
    QStringList inputs;
    for (int32_t i = 0; i < FInputs->Count(); ++i)
        inputs << QString::fromUtf8(FInputs->GetItem(i)->GetName());
    // Decides at the end how the results are opened and who reports the figures.
    const bool outputs = FOutputs->Count() > 0;
    // Built before the values are asked for because the dialog receives the statement. Either
    // source of the SUSPEND flag is enough to choose the select form.
    FLastRun = BuildRoutineRunStatement(db, IsFunctionEditor(), FHasSuspend || procedure->GetHasSuspending(),
                                        GetObjectName(), inputs);
    // Without inputs no dialog appears and the run starts at once.
    if (!inputs.isEmpty() && !AskProcedureInputParams())
        return;
    TResultsFrame* results = ResultsPane();
    if (!results)
        return;
    try {
        // The grid runs the statement; a table name would make it read a table of that name.
        results->PrepareGrid(db, QString(), hkProcedureEditor, true);
        TIBDataFrame* grid = results->Grid();
        if (!grid)
            return;
        // Set before the results are opened, so the callback is in place when they arrive.
        results->OnResultReady = [this](TIBDataFrame* frame) { ShowRunStatistics(frame); };
        results->CloseResults(false);
        results->SetResultsSQL(FLastRun);
        // Prepared in a worker behind the waiting frame with Cancel.
        if (TpFIBDataSet* data = grid->qData(); !inputs.isEmpty() && data) {
            // The statement is prepared before the values are bound to its parameters. A false
            // result means the user cancelled, and the run ends with a message instead of a
            // result.
            if (!RunCancellableModelWork(
                    grid->GetWorkDatabase(), [data] { data->Prepare(); }, this, 250)) {
                ShowResultError(
                    Loc("sCanceledByUser", "Query execution was canceled by user request."));
                return;
            }
            BindStatementParams(FInputs.data(), *data->SelectQuery());
        }
        // The grid keeps a parameter list of its own, which is filled with the same values. An
        // input without type data is passed with type -1.
        grid->PrepareQueryParams();
        TQueryParams* params = grid->GetQueryParams();
        for (int32_t i = 0; i < FInputs->Count(); ++i) {
            TIFParameter* p = FInputs->GetItem(i);
            const int type = p->GetDataType() ? int(p->GetDataType()->DataType()) : -1;
            params->Add(QString::fromUtf8(p->GetName()), p->GetValue(), type);
        }
        if (!outputs) {
            results->OpenResults();
            // No rows come: the figures are read once the run is done.
            ShowRunStatistics(grid);
        } else {
            results->OpenResultsWithRows();
        }
    } catch (const std::exception& e) {
        // Errors from preparing, binding or opening end up here and are shown in the window, so
        // they do not leave the action handler.
        ShowResultError(QString::fromUtf8(e.what()));
    }
}

void TfmProcView::ShowRunStatistics(TIBDataFrame* grid)
{
    // The grid's dataset measured the run from its open on; else the connection's figures.
    TIFDatabase* db = GetTargetDatabase();
    const TFIBPerformance* counters = grid && grid->qData() ? &grid->qData()->Performance() : nullptr;
    // Also falls back when the dataset exists but has no figures available. Counters can still be
    // null afterwards if there is no database either.
    if ((!counters || !counters->Available) && db)
        counters = db->GetPerformance();
    PerformancePane()->ShowPerformance(counters);
    // The results tab appears only for a routine with outputs, and it comes to the front only if
    // FResultsAfterRun is set.
    if (FOutputs && FOutputs->Count() > 0) {
        Pages->setTabVisible(Pages->indexOf(tsResults), true);
        if (FResultsAfterRun)
            Pages->setCurrentWidget(tsResults);
    }
    if (counters && counters->Available) {
        Pages->setTabVisible(Pages->indexOf(tsPerformance), true);
        ShowMessageText(PerformanceReportText(*counters));
    }
}

void TfmProcView::aCreateViewExecute()
{
    TObjectRequest request;
    request.Database = GetTargetDatabase();
    request.Name = GetObjectName();
    request.Kind = nkProcedure;
    CallCreator(creators::kCreateViewFromObject, request);
}

// ---- a procedure from a query

namespace {

QString JoinedLines(const QStringList& lines)
{
    return lines.join(QStringLiteral(",\r\n"));
}

// Accepts both spellings, in any case and with blanks around them.
bool IsDbKeyName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    return upper == QLatin1String("DB_KEY") || upper == QLatin1String("RDB$DB_KEY");
}

// Gives the SQL type of a query column or parameter. A throwaway collection with a single
// parameter receives the type, so that the text comes from the same GetTypeText the editor uses.
QString VarTypeText(TIFDatabase* database, TFIBXSQLVAR& var)
{
    const TIFTypeServer server = TIFTypeServer::Of(database);
    std::unique_ptr<TIFParameters> holder(TIFParameters::Create<TIFInputParameter>(database));
    // Leaves the unique_ptr as the only owner, as the database would otherwise be its parent.
    holder->setParent(nullptr);
    TIFParameter* p = holder->Add();
    TIFFieldData* type = p->GetDataType();
    const TIFFieldType ib = SetVarDataType(type, var, server);
    QString text = p->GetTypeText(0);
    // Character sets apply to CHAR, VARCHAR and blobs of subtype 1. The clause is added only if
    // the type text lacks it, so VARCHAR(20) with the set UTF8 becomes VARCHAR(20) CHARACTER SET
    // UTF8.
    const bool textual = ib == ibftChar || ib == ibftVarchar || (ib == ibftBlob && var.SQLSubType() == 1);
    const QString charset = FIBCharsetName(var.CharsetID());
    if (textual && !charset.isEmpty() && !text.contains(QLatin1String("CHARACTER SET"), Qt::CaseInsensitive))
        text += QStringLiteral(" CHARACTER SET ") + charset;
    return text;
}

} // namespace

// Removes the named columns from a select list by scanning the text. With RDB$DB_KEY excluded,
// "select ID, RDB$DB_KEY from T" splits into ID and RDB$DB_KEY and becomes "select ID from T".
// Text it cannot split is returned unchanged.
QString WithoutSelectColumns(const QString& select, const QStringList& names)
{
    if (names.isEmpty())
        return select;
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(select);
    if (!m.hasMatch())
        return select;
    const qsizetype start = m.capturedEnd();
    int depth = 0;
    qsizetype from = -1;
    QList<QPair<qsizetype, qsizetype>> items;
    qsizetype itemStart = start;
    for (qsizetype i = start; i < select.size(); ++i) {
        const QChar c = select.at(i);
        // Jumps over literals and quoted names, so commas or a "from" inside them do not count. A
        // doubled quote reads as two quoted stretches side by side, which has the same effect. An
        // unclosed quote gives the select back as it came.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = select.indexOf(c, i + 1);
            if (close < 0)
                return select;
            i = close;
            continue;
        }
        // Only commas and "from" at depth 0 split the list. This keeps "extract(year from D)" and
        // "coalesce(A, B)" in one piece.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char(',')) {
            items.append({itemStart, i});
            itemStart = i + 1;
        } else if (depth == 0 && select.mid(i, 4).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0 &&
                   (i == 0 || !select.at(i - 1).isLetterOrNumber()) &&
                   (i + 4 >= select.size() || !select.at(i + 4).isLetterOrNumber())) {
            // Reached only for "from" as a word of its own, so a column such as FROMDATE does not
            // end the list.
            from = i;
            break;
        }
    }
    if (from < 0)
        return select;
    // The last column has no comma after it, so it is added here, ending where "from" starts.
    items.append({itemStart, from});
    QStringList kept;
    for (const auto& [a, b] : items) {
        const QString item = select.mid(a, b - a).trimmed();
        // A star hides the column names, so nothing can be taken out and the select stays as it
        // is.
        if (item == QLatin1String("*"))
            return select;
        // Takes the last word of the item as its name, which is the alias where there is one:
        // "A.ID as KEY" gives KEY and "A.ID" gives ID. If no word ends the item, the whole item is
        // compared.
        static const QRegularExpression last(QStringLiteral("([A-Za-z0-9_$]+|\"[^\"]+\")\\s*$"));
        const QRegularExpressionMatch word = last.match(item);
        QString name = word.hasMatch() ? word.captured(1) : item;
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        bool drop = false;
        for (const QString& excluded : names)
            if (name.compare(excluded, Qt::CaseInsensitive) == 0)
                drop = true;
        if (!drop)
            kept << item;
    }
    return select.left(start) + kept.join(QStringLiteral(", ")) + QLatin1Char(' ') + select.mid(from);
}

// Writes a procedure that loops over the query with FOR ... INTO and suspends once per row. The
// name goes in as given, so the caller quotes it.
QString BuildProcedureFromQueryText(TIFDatabase* database, const QString& name,
                                    const QList<TQueryColumnInfo>& parameters,
                                    const QList<TQueryColumnInfo>& fields, const QString& select)
{
    const auto quoted = [database](const QString& text) { return database ? QuoteName(database, text) : text; };
    // A DB_KEY column goes in any spelling of the select list.
    QStringList inputs, outputs, into, excluded{QStringLiteral("RDB$DB_KEY")};
    // Every parameter of the procedure needs its own name: an output named like an input
    // ("where ID = :ID" selecting ID) or like an earlier output (two tables' ID) takes a
    // suffix; the select itself stays as it is.
    QSet<QString> used;
    for (const TQueryColumnInfo& p : parameters) {
        inputs << QStringLiteral("    ") + quoted(p.Name) + QLatin1Char(' ') + p.TypeText;
        // Held in upper case so that names differing only in case count as the same.
        used.insert(p.Name.toUpper());
    }
    for (const TQueryColumnInfo& f : fields) {
        // A field left out of the outputs is also taken out of the select, because the select list
        // and the INTO list must match column by column.
        if (!f.Visible || IsDbKeyName(f.Name) || f.TypeText == QLatin1String("PARAMETER 8")) {
            excluded << f.Name;
            continue;
        }
        QString output = f.Name;
        // Tries _1, _2 and so on until the name is free. With an input ID and two fields named ID,
        // the outputs become ID_1 and ID_2.
        for (int n = 1; used.contains(output.toUpper()); ++n)
            output = f.Name + QStringLiteral("_%1").arg(n);
        used.insert(output.toUpper());
        outputs << QStringLiteral("    ") + quoted(output) + QLatin1Char(' ') + f.TypeText;
        into << QStringLiteral("      :") + quoted(output);
    }
    // RETURNS and INTO cannot be empty, so a query without a usable column ends in an exception
    // the caller has to expect.
    if (outputs.isEmpty())
        throw Exception(LocalizeMessage(QStringLiteral("sEmptyAllowedFields"),
                                        QStringLiteral("Can't create procedure due to the empty list of allowed fields")));
    QStringList selectLines;
    SetLinesText(selectLines, select.trimmed());
    RemoveDbKeyColumnFromLines(selectLines, false);
    QString query = WithoutSelectColumns(LinesText(selectLines).trimmed(), excluded);
    QStringList forLines;
    SetLinesText(forLines, query);
    for (QString& line : forLines)
        line = QStringLiteral("    ") + line;
    // Trimmed because the template below already indents the first line; the following lines keep
    // the four blanks added above.
    const QString forPart = forLines.join(QStringLiteral("\r\n")).trimmed();
    QString text = QStringLiteral("CREATE PROCEDURE %1\r\n").arg(name);
    // With no inputs the parameter list is left out together with its parentheses.
    if (!inputs.isEmpty())
        text += QStringLiteral("(\r\n%1)\r\n").arg(JoinedLines(inputs));
    // The three texts go in with one arg call, so a percent sign followed by a digit in the query
    // is not taken for a marker.
    text += QStringLiteral("RETURNS (\r\n%1)\r\nAS\r\nBEGIN\r\n  FOR\r\n    %2\r\n    INTO\r\n%3\r\n  DO\r\n  "
                           "BEGIN\r\n    SUSPEND;\r\n  END\r\nEND")
                .arg(JoinedLines(outputs), forPart, JoinedLines(into));
    return text;
}

// Collects the parameters and columns of the dataset's select statement and opens the result as a
// new procedure, which is not compiled here. Returns null without a suitable database or
// statement.
TfmDBObject* CreateProcedureFromQuery(TMetaDatabase* database, TpFIBDataSet* query)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    TFIBQuery* statement = query ? query->SelectQuery() : nullptr;
    if (!db || !statement)
        return nullptr;
    QList<TQueryColumnInfo> parameters, fields;
    for (const QString& name : statement->ParamNames()) {
        // A parameter without a name cannot be declared as an input, so it is passed over.
        if (name.isEmpty())
            continue;
        parameters.append({name, VarTypeText(db, statement->ParamByName(name)), true});
    }
    for (int i = 0; i < statement->FieldCount(); ++i) {
        TFIBXSQLVAR& var = statement->Fields(i);
        // A column for which the dataset has no field counts as visible; only a field hidden in
        // the dataset is left out.
        TField* field = query->FindField(var.Name());
        fields.append({var.Name(), VarTypeText(db, var), !field || field->Visible()});
    }
    // The procedures' template name, upper-cased when the database capitalizes names, made
    // unique and quoted.
    TIBAppSettings* settings = GetAppSettings();
    QString name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogProcedures)) : QString();
    if (name.isEmpty())
        name = QStringLiteral("NEW_PROCEDURE");
    if (db->IsCapitalizingNames())
        name = name.toUpper();
    if (auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobProcedure))) {
        if (!items->IsNamesRefreshed() && db->GetConnected())
            RunModelWork(db, [items] { items->RefreshNames(); }, {}, nullptr, 300);
        name = MakeUniqueItemName(items, name);
    }
    const QString text = BuildProcedureFromQueryText(db, QuoteName(db, name), parameters, fields,
                                                     statement->SQLText());
    // The editor gets the plain name for its name box, while the text already holds the quoted
    // one.
    return NewProcedure(db, name, text);
}

// ---- the function editor

TfmSQLFunctionView::TfmSQLFunctionView(QWidget* parent) : TfmProcView(parent)
{
    setObjectName(QStringLiteral("fmSQLFunctionView"));
    setWindowTitle(Loc("sSQLFunctionCaption", "SQL Function"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sSQLFunctionTab", "&SQL Function"));
    // The base constructor has built everything by now, so the actions that do not apply to
    // functions are hidden and the captions replaced.
    aAutoGrants->setVisible(false);
    aCreateView->setVisible(false);
    aDebug->SetCaption(Loc("sDebugSQLFunction", "Debug SQL function"));
    aDebug->SetHint(Loc("sDebugSQLFunctionHint", "Debug SQL Function"));
}

// Overriding this makes the inherited code look up and save functions instead of procedures.
const TEditedKind* TfmSQLFunctionView::EditedKind() const
{
    static const TEditedKind kind{ogFunctions,    ifobFunction, "sSQLFunctionCaption",
                                  "SQL Function", nkFunction,   "functions"};
    return &kind;
}

void TfmSQLFunctionView::InitHelpContext()
{
    // The base sets the procedure topics first; the window's and the first tab's are then
    // replaced, while the other tabs keep theirs.
    TfmProcView::InitHelpContext();
    HelpContext = 554010;
    tsObject->setProperty("HelpContext", 554010);
}

// The same lists as for a procedure, with pfOutputFixed added for the output list.
int TfmSQLFunctionView::GetParameterFrameKind() const
{
    return TParameterFrame::pfInput | TParameterFrame::pfOutput | TParameterFrame::pfOutputFixed |
           TParameterFrame::pfVariables;
}

// ---- the openers

TfmDBObject* ShowNewObjectFromText(const std::function<TfmDBObjectWithError*()>& create,
                                   TMetaDatabase* database, const QString& name,
                                   const QString& text)
{
    // Checked before create is called, so an unsuitable database leaves no window behind.
    if (!qobject_cast<TIFDatabase*>(database))
        return nullptr;
    TfmDBObjectWithError* editor = create();
    // The lambda holds references to the arguments, so it must run before this function returns.
    return StartEditorWindow(editor, [&] {
        editor->NewObjectFromText(database, name, text);
        return true;
    });
}

TfmDBObject* EditProcedure(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmProcView>(ogProcedures, ifobProcedure, name, database);
}

// Also the last step of CreateProcedureFromQuery, which passes a finished text;
// GetNewObjectDefaults replaces only a name or text that is empty.
TfmDBObject* NewProcedure(TMetaDatabase* database, const QString& name, const QString& text)
{
    return ShowNewObjectFromText([] { return CreateForm<TfmProcView>(); }, database, name, text);
}

TfmDBObject* EditSQLFunction(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmSQLFunctionView>(ogFunctions, ifobFunction, name, database);
}

TfmDBObject* NewSQLFunction(TMetaDatabase* database, const QString& name, const QString& text)
{
    return ShowNewObjectFromText([] { return CreateForm<TfmSQLFunctionView>(); }, database, name,
                                 text);
}

// Registers the openers under their creator names, so other parts can open these windows without
// knowing their classes. The edit openers are also chained into the hook for their object group.
void InstallProcedureEditors()
{
    RegisterEditOpener(creators::kEditProcedure, EditProcedure);
    RegisterNewOpener(creators::kNewProcedure, NewProcedure);
    // A dataset of another class turns into null in the cast, and CreateProcedureFromQuery then
    // returns null.
    RegisterFromQueryOpener(creators::kCreateProcedureFromQuery, [](TFromQueryRequest& request) {
        return CreateProcedureFromQuery(request.Database,
                                        qobject_cast<TpFIBDataSet*>(request.DataSet));
    });
    RegisterEditOpener(creators::kEditSQLFunction, EditSQLFunction);
    RegisterNewOpener(creators::kNewSQLFunction, NewSQLFunction);
    ChainEditObjectHook(ogProcedures, EditProcedure);
    ChainEditObjectHook(ogFunctions, EditSQLFunction);
}

void RemoveProcedureEditors()
{
    // Names the same five creators that InstallProcedureEditors registers. An opener added there
    // needs its name here as well, or it would stay registered.
    for (const QString* name : {&creators::kEditProcedure.Name, &creators::kNewProcedure.Name, &creators::kCreateProcedureFromQuery.Name,
                                &creators::kEditSQLFunction.Name, &creators::kNewSQLFunction.Name})
        UnregisterFormCreator(*name);
}

} // namespace harlock
