/*
 * Runs the dialog for a stored procedure, from a proposed name to the object that receives the
 * result. NewProcedureModal passes a unique name to NewObject; SetDatabase makes the parameter
 * lists and the frame showing them, PrepareEditing or LoadFromObject fills the controls,
 * ValidateName parses the source through CheckSource, and ApplyToObject stores it. The three lists
 * are the shared state: the frame reaches them through GetParameterList, the parser receives them
 * and ApplyToObject hands them on. SetDatabase must therefore have run before anything is loaded,
 * checked or applied.
 */
#include "subeditors/ModalViewProcF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedureParsing.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseF.h"
#include "shell/PageHelp.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

TStoredProcTemplates* ProcedureTemplates()
{
    TTemplates* templates = AppObjectTemplates();
    return templates ? &templates->Procedures : nullptr;
}

// Used when there are no templates or their body is empty. It may carry a CREATE line because
// CheckSource and ApplyToObject pass the text through SplitSourceAtAs before using it as a body.
const char* const DefaultBody =
    "CREATE PROCEDURE [Name]\r\nAS\r\nBEGIN\r\n  /* Procedure body */\r\n  SUSPEND;\r\nEND";

} // namespace

TfmModalViewProcedure::TfmModalViewProcedure(QWidget* parent) : TfmIBModalEditor(parent)
{
    setObjectName(QStringLiteral("fmModalViewProcedure"));
    setWindowTitle(Loc("sProcedure", "Procedure"));
    resize(720, 520);
}

TfmModalViewProcedure::~TfmModalViewProcedure()
{
    FreeParameters();
}

void TfmModalViewProcedure::FreeParameters()
{
    // The callback goes first, so that tearing down the frame cannot report a change to a form
    // that may be in its destructor. The frame then goes before the lists it shows. A list that
    // was destroyed with its database reads as null here, and deleting null does nothing.
    if (FParameters)
        FParameters->OnParamsChanged = nullptr;
    delete FParameters;
    FParameters = nullptr;
    delete FInputs.data();
    delete FOutputs.data();
    delete FVariables.data();
}

void TfmModalViewProcedure::InitHelpContext()
{
    TfmIBModalEditor::InitHelpContext();
    HelpContext = 5510;
    SetPageHelpContexts(
        {{tsObject, 5511}, {tsParameters, 5514}, {tsDescription, 5511}, {tsDDL, 5511}});
}

void TfmModalViewProcedure::CreateEditorControls()
{
    tsObject->SetCaption(Loc("sProcedure", "Procedure"));
    frmEdit = Named("frmEdit", CreateForm<TEditFrame>(tsObject));
    if (auto* box = qobject_cast<QVBoxLayout*>(tsObject->layout()))
        box->addWidget(frmEdit, 1);
    tsParameters = AddPage(QStringLiteral("tsParameters"), Loc("sParameters", "Parameters"), 1500);
    auto* box = Unpadded(new QVBoxLayout(tsParameters));
    // Stays empty until SetDatabase puts the parameter frame into it, since the frame's lists need
    // a database.
    paParameters = Named("paParameters", new QWidget(tsParameters));
    box->addWidget(paParameters);
    // Called once tsParameters exists: the help map takes the page pointers as they are at the
    // time of the call.
    InitHelpContext();
}

TMetaItemsCollection* TfmModalViewProcedure::GetCollection()
{
    TIFDatabase* db = Database();
    return db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobProcedure)) : nullptr;
}

const TEditedKind* TfmModalViewProcedure::EditedKind() const
{
    static const TEditedKind kind{ogProcedures, ifobProcedure, "sProcedure", "Procedure"};
    return &kind;
}

uint32_t TfmModalViewProcedure::GetRefreshKinds() const
{
    return IsStandalone() ? (1u << ifobDomain) | (1u << ifobCollation) : 0;
}

void TfmModalViewProcedure::SetDatabase(TIFDatabase* database)
{
    TIFDatabase* before = Database();
    TfmIBModalEditor::SetDatabase(database);
    TIFDatabase* db = Database();
    // The same database with a frame already made keeps the lists and what was entered in them.
    // Without a database the old lists and frame also stay as they are.
    if (!db || (db == before && FParameters))
        return;
    frmEdit->SetDatabase(GetSourceDatabase());
    // The tab and its collections belong to one database: made again for another.
    FreeParameters();
    // The lists are made before the frame, which gets this form as its host and can ask
    // GetParameterList for them.
    FInputs = TIFParameters::Create<TIFInputParameter>(db);
    FOutputs = TIFParameters::Create<TIFOutputParameter>(db);
    FVariables = TIFParameters::Create<TIFContextVariable>(db);
    ShowParameterFrame(FParameters, this, paParameters, nullptr, edName->text(),
                       TParameterFrame::pfInput | TParameterFrame::pfOutput |
                           TParameterFrame::pfVariables,
                       db);
    FParameters->UpdateDescriptionPane();
}

void TfmModalViewProcedure::PrepareEditing()
{
    frmEdit->OnChange = [this](TBaseEditFrame*) { ObjectChanged(); };
    if (!EditingExisting()) {
        TStoredProcTemplates* templates = ProcedureTemplates();
        const QString body = templates && !templates->Body.isEmpty() ? templates->Body
                                                                     : QString::fromLatin1(DefaultBody);
        frmEdit->SetText(body);
        // The proposed text must not count as an edit by the user.
        frmEdit->SetModified(false);
    }
    TfmIBModalEditor::PrepareEditing();
}

void TfmModalViewProcedure::DisableChangeEvents()
{
    TfmIBModalEditor::DisableChangeEvents();
    // Each BeginUpdate here needs the EndUpdate in EnableChangeEvents, so the two methods have to
    // be called in pairs.
    frmEdit->BeginUpdate();
    if (FParameters)
        FParameters->OnParamsChanged = nullptr;
}

void TfmModalViewProcedure::EnableChangeEvents()
{
    frmEdit->EndUpdate();
    if (FParameters)
        FParameters->OnParamsChanged = [this](QObject*) { ObjectChanged(); };
    TfmIBModalEditor::EnableChangeEvents();
}

void TfmModalViewProcedure::LoadFromObject(TMetaObject* item)
{
    auto* procedure = qobject_cast<TIFProcedure*>(item);
    if (!procedure)
        return;
    frmEdit->SetText(procedure->GetBody().join(QStringLiteral("\r\n")));
    frmEdit->SetModified(false);
    // The form works on its own three lists; the procedure gets them back in ApplyToObject. The
    // grid is filled after all three have been assigned, so it shows the loaded state.
    FVariables->Assign(procedure->GetVariables());
    FInputs->Assign(procedure->GetInputParameters());
    FOutputs->Assign(procedure->GetOutputParameters());
    if (FParameters)
        FParameters->FillGrid();
}

bool TfmModalViewProcedure::CheckSource()
{
    TIFDatabase* db = Database();
    if (!db)
        return false;
    QStringList header;
    QStringList declarations;
    BuildParameterClauses(FInputs.data(), FOutputs.data(), header, false);
    BuildVariableDeclarations(FVariables.data(), declarations);
    const QString text = frmEdit->GetText();
    QString source = text;
    SplitSourceAtAs(source, db);
    // The lines of the editor that the split left out before the body.
    const qsizetype start = source.isEmpty() ? 0 : text.indexOf(source.left(qMin<qsizetype>(source.size(), 40)));
    // Example: if the body found starts on the third line of the editor, two line breaks precede
    // it and skipped is 2. It is 0 when nothing was cut off or the split left no text.
    const int skipped = start > 0 ? int(text.left(start).count(QLatin1Char('\n'))) : 0;
    QStringList body;
    // When the split leaves nothing but white space, the whole editor text is parsed as the body.
    SetLinesText(body, source.trimmed().isEmpty() ? text : source);
    TPrecompilerError error{QString(), -1, -1};
    QString definition;
    QString name = edName->text().trimmed();
    const QString prefix = LinesText(header) + LinesText(declarations);
    if (ParseProcedureSource(db, false, header, error, definition, name, FVariables.data(),
                             FOutputs.data(), FInputs.data(), body, declarations)) {
        // The parser was given the form's own lists, so the grid is filled from them again.
        if (FParameters)
            FParameters->FillGrid();
        return true;
    }
    if (error.Line > 0 && error.Column > 0) {
        // The assembled text starts with the CREATE line, which also holds the first
        // clause line; the body editor counts from its own first line.
        const int before = int(prefix.count(QLatin1Char('\n')));
        const int line = std::max(0, error.Line - 1 - before + skipped);
        frmEdit->smmEdit()->ShowErrorLine(line, error.Column - 1);
    }
    return false;
}

bool TfmModalViewProcedure::ValidateName(QString& message, bool focus)
{
    if (!TfmIBModalEditor::ValidateName(message, focus))
        return false;
    // While DDL is being built the base check of the name is enough; the source is not parsed and
    // may still be incomplete.
    if (BuildingDDL())
        return true;
    if (!frmEdit->GetText().trimmed().isEmpty() && CheckSource())
        return true;
    message = Loc("sProcBody", "Procedure body");
    if (focus) {
        // The page is brought to the front first, because an editor on a hidden page cannot take
        // the focus visibly.
        SelectPage(tsObject);
        frmEdit->smmEdit()->setFocus();
    }
    return false;
}

void TfmModalViewProcedure::ApplyToObject(TMetaObject* item)
{
    auto* procedure = qobject_cast<TIFProcedure*>(item);
    if (!procedure)
        return;
    // Runs before the lists are handed over, so that whatever the handler still writes to them is
    // included.
    if (FParameters)
        FParameters->mmDescExit(nullptr);
    QString source = frmEdit->GetText();
    SplitSourceAtAs(source, Database());
    QStringList body;
    // The same split and fallback as in CheckSource, so the body stored comes from the text that
    // was parsed.
    SetLinesText(body, source.trimmed().isEmpty() ? frmEdit->GetText() : source);
    RemoveDbKeyColumnFromLines(body, false);
    // The index selects the list: 1 is input, 2 is output and 0 is the variables.
    procedure->SetParameters(1, FInputs);
    procedure->SetParameters(2, FOutputs);
    procedure->SetParameters(0, FVariables);
    QStringList declarations;
    BuildVariableDeclarations(FVariables.data(), declarations);
    procedure->SetDeclare(declarations);
    procedure->SetBody(body);
    // Comes last because the header depends on the parts set above.
    procedure->RebuildHeader();
}

TIFParameters* TfmModalViewProcedure::GetParameterList(int index)
{
    return PickParameterList(index, FInputs, FOutputs, FVariables);
}

int TfmModalViewProcedure::GetParameterHostKind() const
{
    return ogProcedures;
}

int TfmModalViewProcedure::GetParameterOwnerKind() const
{
    return ogProcedures;
}

bool NewProcedureModal(TIFDatabase* database, QString& name, bool applyNow)
{
    name.clear();
    if (!database)
        return false;
    std::unique_ptr<TfmModalViewProcedure> form(CreateForm<TfmModalViewProcedure>(GetMainForm()));
    // A project is never handled as standalone, even with applyNow. The flag is set before
    // NewObject because GetRefreshKinds depends on it.
    form->SetStandalone(applyNow && !qobject_cast<TIFProject*>(database));
    TStoredProcTemplates* templates = ProcedureTemplates();
    QString proposal = templates ? QString::fromUtf8(templates->GetName()) : QString();
    if (proposal.isEmpty())
        proposal = QStringLiteral("NEW_PROCEDURE");
    // Capitals come before the search for a free name, so that the spelling compared is the one
    // proposed.
    if (database->IsCapitalizingNames())
        proposal = proposal.toUpper();
    if (auto* procedures = qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(ifobProcedure))) {
        // Names are fetched from the server if they are not loaded yet; without a connection the
        // proposal is compared with the names already known.
        if (!procedures->IsNamesRefreshed() && database->GetConnected())
            RunServerWork([procedures] { procedures->RefreshNames(); });
        proposal = MakeUniqueItemName(procedures, proposal);
    }
    if (!form->NewObject(proposal, database))
        return false;
    // Read from the field, as the user may have changed the proposal. After a cancel the name
    // stays empty, as cleared at the start.
    name = form->edName->text();
    return true;
}

} // namespace harlock
