/*
 * Lets the user write a view as SQL text, checks it, creates it in the database and returns the
 * resulting name to the caller. NewViewDialog prepares a name and runs the dialog; the dialog
 * hosts a frame that holds the text and turns it into a TNewViewText through CreateViewObject.
 * Closing with OK goes through done, NewObjectDialogEnd and the frame's CreateAndAddView, which
 * queues the statements in a compile sequence and runs them. The frame's name edit is the shared
 * state: it enables OK, decides whether a cancel asks about saving, and finally holds the name
 * handed back.
 */
#include "objeditors/NewViewModalF.h"
#include "objeditors/CreateObjFromTableF.h"
#include "objeditors/ObjFromTableTexts.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

// ---- The frame

TfrmBaseCreateView::TfrmBaseCreateView(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmBaseCreateView"));
    auto* box = Unpadded(new QVBoxLayout(this));
    pcViewInfo = new TPageControl(this, QStringLiteral("pcViewInfo"));
    box->addWidget(pcViewInfo, 1);
    // A new page with a caption label on top; the column the page lays out in.
    const auto captionedPage = [this](TTabSheet*& page, const char* pageName,
                                      const QString& pageCaption, QLabel*& label,
                                      const char* labelName, const QString& labelText) {
        // Page and label are references to the frame's pointer members, so one call fills both;
        // the caller goes on adding widgets to the returned column below the label.
        page = pcViewInfo->AddPage(QLatin1String(pageName), pageCaption);
        QVBoxLayout* column = PageColumn(page);
        label = Named(labelName, new QLabel(labelText, page));
        column->addWidget(label);
        return column;
    };
    QVBoxLayout* view = captionedPage(tsView, "tsView", Loc("sViewPage", "View"), laProperties,
                                      "laProperties", Loc("sViewProperties", "View Properties "));
    paProps = Named("paProps", new QWidget(tsView));
    auto* props = Unpadded(new QVBoxLayout(paProps));
    laView = Named("laView", new QLabel(Loc("sViewName", "View name"), paProps));
    edView = Named("edView", new QLineEdit(paProps));
    edView->setMaxLength(128);
    laFields = Named("laFields", new QLabel(Loc("sViewFields", "View fields"), paProps));
    edFields = Named("edFields", new QLineEdit(paProps));
    edFields->setMaxLength(128);
    for (QWidget* w : {static_cast<QWidget*>(laView), static_cast<QWidget*>(edView), static_cast<QWidget*>(laFields),
                       static_cast<QWidget*>(edFields)})
        props->addWidget(w);
    view->addWidget(paProps);
    frmDef = Named("frmDef", new TEditFrame(tsView));
    frmDef->SetText(QStringLiteral("SELECT"));
    view->addWidget(frmDef, 1);
    QVBoxLayout* ddl = captionedPage(tsDDL, "tsDDL", Loc("sDDLPage", "DDL"), laTableDef,
                                     "laTableDef", Loc("sTableDefinition", " Table Definition "));
    DDLFrame = Named("DDLFrame", new TBaseDDLFrame(tsDDL));
    ddl->addWidget(DDLFrame, 1);
    // Connected last, because adding the first page to an empty QTabWidget already changes its
    // current index, and the handler would then run before the editors exist.
    connect(pcViewInfo, &QTabWidget::currentChanged, this, [this] { pcViewInfoChange(); });
}

QString TfrmBaseCreateView::GetViewName() const
{
    return edView->text();
}

void TfrmBaseCreateView::SetViewName(const QString& name)
{
    edView->setText(name);
}

// The DDL frame is not told here; it gets the database when its page is opened. FDatabase is a
// QPointer, so it turns null if the database object is destroyed while the frame lives.
void TfrmBaseCreateView::SetFrameDatabase(TMetaDatabase* database)
{
    FDatabase = database;
    frmDef->SetDatabase(database);
}

// The page is switched first so that the edit can be on screen when it takes the focus. In the IB
// frame the edit sits in a hidden panel, so the focus step is skipped there and only the message
// appears.
bool TfrmBaseCreateView::CheckViewName()
{
    if (!edView->text().trimmed().isEmpty())
        return true;
    pcViewInfo->SetActivePage(tsView);
    if (edView->isVisible() && edView->isEnabled())
        edView->setFocus();
    ErrorMessage(Loc("sViewNameNotDefined", "View name is not specified."));
    return false;
}

void TfrmBaseCreateView::SetNewViewName(const QString& name)
{
    SetViewName(name);
}

// Only the sequence matters to the caller; the script text that AddScriptStatement also takes is
// local and dropped. Overrides call this first and append statements that depend on the view.
void TfrmBaseCreateView::BuildStatements(const TNewViewText& view, TIFCompileSequence& sequence)
{
    QString script;
    AddScriptStatement(script, &sequence, sCreatingView, false, {}, true, false, view.Name, view.Statement);
}

bool TfrmBaseCreateView::AddViewToDatabase(const TNewViewText& view)
{
    // The sequence lives on the stack, so the executor has to be done with it when the call
    // returns. With no executor installed nothing runs and the result is false, which keeps the
    // dialog open.
    TIFCompileSequence sequence(nullptr);
    BuildStatements(view, sequence);
    if (!CompileExecutorHook())
        return false;
    return CompileExecutorHook()(nullptr, &sequence, FDatabase.data(), SuccessCompileSetting(), 0, 0, true);
}

// True only when the text was valid and the executor reported success. A rollback ends quietly
// with false, while other standard exceptions are shown first; neither leaves this method, so done
// can treat false simply as a reason to stay open.
bool TfrmBaseCreateView::CreateAndAddView()
{
    if (!FDatabase)
        return false;
    try {
        const TNewViewText view = CreateViewObject();
        return view.Valid && AddViewToDatabase(view);
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        ErrorMessage(QString::fromUtf8(error.what()));
    }
    return false;
}

void TfrmBaseCreateView::pcViewInfoChange()
{
    // The DDL is rebuilt on each switch to its page, so it follows edits made on the others. A
    // blank name skips the check and an invalid view yields an empty text. The statement comes
    // without its terminator, hence the added semicolon.
    if (pcViewInfo->ActivePage() == tsDDL) {
        DDLFrame->SetDatabase(FDatabase);
        TNewViewText view;
        if (!edView->text().trimmed().isEmpty())
            view = CreateViewObject();
        DDLFrame->SetText(view.Valid ? view.Statement + QStringLiteral(";") : QString());
    }
    UpdateFrameControls();
    if (OnPageChange)
        OnPageChange(this);
}

// ---- The InterBase/Firebird frame

TfrmIBCreateView::TfrmIBCreateView(QWidget* parent) : TfrmBaseCreateView(parent)
{
    setObjectName(QStringLiteral("frmIBCreateView"));
    // The inherited label and name panel are hidden, not removed: here the name is written in the
    // SQL text, but edView still stores it for GetViewName, the OK button and the closing
    // question.
    laProperties->hide();
    paProps->hide();
    laViewProp =
        Named("laViewProp", new QLabel(Loc("sViewProperties", "View Properties "), tsView));
    static_cast<QVBoxLayout*>(tsView->layout())->insertWidget(0, laViewProp);

    tsFields = new TTabSheet(pcViewInfo, QStringLiteral("tsFields"), Loc("sFieldsPage", "Fields"));
    // The base frame has View at 0 and DDL at 1. Moving the new pages to 1, 2 and 3 gives View,
    // Fields, Plan, Description, DDL.
    pcViewInfo->MovePage(tsFields, 1);
    paFields = Named("paFields", new QWidget(tsFields));
    PageColumn(tsFields)->addWidget(paFields);
    tlFields = new TcxTreeList(paFields, QStringLiteral("tlFields"));
    tlFields->CreateColumn(Loc("sName", "Name"), QStringLiteral("tlFieldsName"))->SetWidth(180);
    tlFields->CreateColumn(Loc("sType", "Type"), QStringLiteral("tlFieldsType"));
    tlFields->setRootIsDecorated(false);
    tlFields->header()->setStretchLastSection(true);
    PageColumn(paFields)->addWidget(tlFields);
    tsPlan = new TTabSheet(pcViewInfo, QStringLiteral("tsPlan"), Loc("sPlanPage", "Plan"));
    pcViewInfo->MovePage(tsPlan, 2);
    PlanFrame = Named("PlanFrame", new TIBPlanFrame(tsPlan));
    PageColumn(tsPlan)->addWidget(PlanFrame);
    tsDescription = new TTabSheet(pcViewInfo, QStringLiteral("tsDescription"), Loc("sDescriptionPage", "Description"));
    pcViewInfo->MovePage(tsDescription, 3);
    frmDesc = Named("frmDesc", new TMemoEditFrame(tsDescription));
    PageColumn(tsDescription)->addWidget(frmDesc);

    // The pages above the message memo.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // The page control leaves the frame's layout before the splitter takes it over. It goes in as
    // index 0, so the stretch factor below gives extra height to the pages and not to the message
    // memo.
    outer->removeWidget(pcViewInfo);
    spMessage = Named("spMessage", new QSplitter(Qt::Vertical, this));
    spMessage->addWidget(pcViewInfo);
    mmMessage = Named("mmMessage", new QPlainTextEdit(spMessage));
    mmMessage->setReadOnly(true);
    spMessage->addWidget(mmMessage);
    spMessage->setStretchFactor(0, 1);
    spMessage->setSizes({400, 60});
    outer->addWidget(spMessage, 1);
    // Drops the SELECT the base constructor put in; SetNewViewName supplies a whole CREATE VIEW
    // skeleton instead.
    frmDef->SetText(QString());
}

void TfrmIBCreateView::SetNewViewName(const QString& name)
{
    TfrmBaseCreateView::SetNewViewName(name);
    auto* db = qobject_cast<TIFDatabase*>(FDatabase.data());
    // Quoting follows the database's rules, so the database must be set before this call; without
    // one the name goes in as it is. For V1 left unquoted the text begins with CREATE VIEW V1( and
    // an empty column list. Both arguments go to one arg call, so a percent sequence inside the
    // name is not expanded again.
    const QString quoted = db ? QuoteName(db, name) : name;
    frmDef->SetText(QStringLiteral("CREATE VIEW %1(\r\n%2)\r\nAS\r\nSELECT\r\nFROM\r\nWHERE\r\n;").arg(quoted, QString()));
    pcViewInfo->SetActivePage(tsView);
}

// Checks the editor's text and collects what the other pages and the creation need. It has visible
// effects: each check with a database replaces the message memo, and a failed one may mark the
// error and move the focus to the editor. Without an InterBase/Firebird database, or on a failed
// check, Valid stays false and the remaining fields stay empty.
TNewViewText TfrmIBCreateView::CreateViewObject()
{
    TNewViewText result;
    auto* db = qobject_cast<TIFDatabase*>(FDatabase.data());
    if (!db)
        return result;
    QString name = edView->text().trimmed();
    TPrecompilerError error;
    QString comment;
    TIFFields columns(nullptr);
    QStringList body;
    const bool parsed = CheckViewText(db, frmDef->GetText(), name, error, this, &columns, &body, &comment);
    mmMessage->clear();
    if (!parsed) {
        mmMessage->setPlainText(error.ErrorText);
        if (error.Line > 0 && error.Column > 0) {
            frmDef->smmEdit()->ShowErrorLine(error.Line - 1, error.Column - 1);
            frmDef->smmEdit()->setFocus();
        }
        return result;
    }
    result.Valid = true;
    result.Name = name;
    result.Statement = StatementWithoutTerminator(frmDef->GetText());
    result.Select = body.join(QStringLiteral("\r\n"));
    for (int32_t i = 0; i < columns.Count(); ++i)
        if (auto* column = qobject_cast<TIFField*>(columns.GetItem(i)))
            result.Columns << QString::fromUtf8(column->GetName()) + QLatin1Char(' ') + column->GetTypeText();
    TIBToolOptions* tools = AppIBToolOptions();
    // A comment found in the text wins over the Description page, but only when the option for
    // comments in scripts is on and the comment is not blank.
    const bool fromText = tools && tools->GetObjEditors()->ShowCommentsInScript && !comment.trimmed().isEmpty();
    result.Description = fromText ? comment.trimmed() : frmDesc->GetText().trimmed();
    return result;
}

void TfrmIBCreateView::BuildStatements(const TNewViewText& view, TIFCompileSequence& sequence)
{
    TfrmBaseCreateView::BuildStatements(view, sequence);
    auto* db = qobject_cast<TIFDatabase*>(FDatabase.data());
    // The description is a second statement, placed after the CREATE VIEW because COMMENT ON needs
    // the view to exist. It is left out when empty or when the server does not support it, and the
    // view is then created without it.
    if (!db || view.Description.isEmpty() || !db->IsFirebird21Capable())
        return;
    QString script;
    AddScriptStatement(script, &sequence, sSettingDescFor, false, {}, true, false, view.Name,
                       QStringLiteral("COMMENT ON VIEW %1 IS '%2'")
                           .arg(QuoteName(db, view.Name), EscapeWideScriptLiteral(view.Description)));
}

bool TfrmIBCreateView::CreateAndAddView()
{
    if (!TfrmBaseCreateView::CreateAndAddView())
        return false;
    // The collection's names are reloaded so that the new view shows up in the model; this happens
    // only after a successful creation.
    if (auto* db = qobject_cast<TIFDatabase*>(FDatabase.data()))
        RunModelWork(db, [db] {
            if (TRefreshableMetaCollection* views = db->GetObjectCollection(ifobView))
                views->RefreshNames();
        }, {}, this);
    // The user may have changed the name in the SQL text, so the name edit is brought in line with
    // the statement that ran. Execute reads it afterwards; if no name can be extracted, the
    // earlier one stays.
    QString named;
    if (ExtractViewNameFromDDL(frmDef->GetText(), named) && !named.isEmpty())
        SetViewName(named);
    return true;
}

void TfrmIBCreateView::pcViewInfoChange()
{
    // The base handler goes first and serves the DDL page. Only Plan and Fields need a check of
    // their own, so the other pages return without a second parse.
    TfrmBaseCreateView::pcViewInfoChange();
    TTabSheet* page = pcViewInfo->ActivePage();
    if (page != tsPlan && page != tsFields)
        return;
    const TNewViewText view = CreateViewObject();
    if (page == tsFields) {
        tlFields->BeginUpdate();
        tlFields->Clear();
        // An invalid view has no columns, so the list is simply left empty. Each entry is cut at
        // its first space: AMOUNT NUMERIC(15, 2) gives AMOUNT and NUMERIC(15, 2), keeping the
        // spaces within the type.
        for (const QString& column : view.Columns) {
            TcxTreeListNode* node = tlFields->Add();
            node->SetTexts(0, column.section(QLatin1Char(' '), 0, 0));
            node->SetTexts(1, column.section(QLatin1Char(' '), 1));
        }
        tlFields->EndUpdate();
        return;
    }
    auto* db = qobject_cast<TIFDatabase*>(FDatabase.data());
    // A plan comes from the server, so it needs a live connection as well as a valid text;
    // otherwise the old plan is cleared rather than left beside changed SQL.
    if (!view.Valid || !db || !db->GetConnected()) {
        PlanFrame->ClearPlan();
        return;
    }
    PlanFrame->Database = db->GetFIBDatabase();
    PlanFrame->Transaction = db->GetInternalTransaction();
    // Splits at the same separator CreateViewObject joined the select's lines with.
    PlanFrame->SQLLines = view.Select.split(QStringLiteral("\r\n"));
    PlanFrame->ExplainPlan();
}

// ---- The dialog

TfmBaseNewViewModal::TfmBaseNewViewModal(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseNewViewModal"));
    setSizeGripEnabled(true);
    resize(560, 460);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    frmOkCancel->buOK->setText(Loc("sOkButton", "&OK"));
    box->addWidget(frmOkCancel);
    UpdateCaption();
}

// Must run from a derived constructor: CreateFrame is pure virtual here, and a call from the base
// constructor would not reach the override. The frame goes in at index 0, above the buttons, and
// the name edit then drives the OK button.
void TfmBaseNewViewModal::PlaceFrame()
{
    FFrame = CreateFrame();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FFrame, 1);
    connect(FFrame->edView, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    UpdateOkButton();
}

void TfmBaseNewViewModal::UpdateOkButton()
{
    frmOkCancel->buOK->setEnabled(FFrame && !FFrame->GetViewName().trimmed().isEmpty());
}

QString TfmBaseNewViewModal::GetStorageSection(int) const
{
    return QStringLiteral("CreateView");
}

void TfmBaseNewViewModal::SetDatabase(TMetaDatabase* database)
{
    // Setting the same database again does nothing, so Execute can call this each time. A frame
    // placed later is not given the database here, which is why the frame is made in the
    // constructor, before Execute.
    if (FDatabase == database)
        return;
    FDatabase = database;
    if (FFrame)
        FFrame->SetFrameDatabase(database);
    UpdateCaption();
}

void TfmBaseNewViewModal::UpdateCaption()
{
    setWindowTitle(CaptionWithAlias(Loc("sNewViewCapt", "New View"), FDatabase));
}

// Needs a placed frame. The database goes in before the name because the frame quotes the name for
// it. On a cancel the caller's name is left alone; on OK it is read back after creation, so it
// reflects a name changed in the SQL text.
bool TfmBaseNewViewModal::Execute(TMetaDatabase* database, QString& name)
{
    SetDatabase(database);
    FFrame->SetNewViewName(name);
    UpdateCaption();
    if (exec() != QDialog::Accepted)
        return false;
    name = FFrame->GetViewName();
    return true;
}

void RegisterNewObjectModal(const TCreatorSlot<TObjectRequest>& slot,
                            bool (*dialog)(TMetaDatabase* database, QString& name))
{
    RegisterFormCreator(slot, [dialog](TObjectRequest& request) -> QObject* {
        // The dialog works on a copy, so a cancelled request keeps its original name. The creator
        // returns no object because the dialog is already gone; the outcome travels in the
        // request.
        QString name = request.Name;
        request.Changed = dialog(request.Database, name);
        if (request.Changed)
            request.Name = name;
        return nullptr;
    });
}

std::optional<int> NewObjectDialogEnd(int result, bool complete, const std::function<bool()>& checkAndCreate,
                                      const std::function<bool()>& create)
{
    // An empty optional means stay open. A plain int could not say that as simply, since
    // QDialog::Rejected is 0 and a valid result.
    if (result == QDialog::Accepted)
        return checkAndCreate() ? std::optional<int>(result) : std::nullopt;
    if (!complete)
        return result;
    switch (ConfirmYesNoCancel(Loc("sSaveChanges", "Save changes?"))) {
    case mrYes:
        // Complete already holds here, so create runs without the name check. If it succeeds, a
        // cancel turns into Accepted and Execute reports a created object; if it fails, the dialog
        // stays open with its text.
        return create() ? std::optional<int>(QDialog::Accepted) : std::nullopt;
    case mrNo:
        return result;
    default:
        return std::nullopt;
    }
}

// QDialog sends OK, Cancel and Escape through done, so this one override guards them all. The base
// done is called only when there is a result to close with. Before a frame exists there is nothing
// to save and the dialog closes directly. As Execute puts its name into the edit, a non-blank one
// makes the view count as complete at once, and a cancel then asks even if nothing was typed.
void TfmBaseNewViewModal::done(int result)
{
    if (!FFrame) {
        TfmDialog::done(result);
        return;
    }
    const std::optional<int> end = NewObjectDialogEnd(
        result, !FFrame->GetViewName().trimmed().isEmpty(),
        [this] { return FFrame->CheckViewName() && FFrame->CreateAndAddView(); },
        [this] { return FFrame->CreateAndAddView(); });
    if (end)
        TfmDialog::done(*end);
}

TfmIBNewViewModal::TfmIBNewViewModal(QWidget* parent) : TfmBaseNewViewModal(parent)
{
    setObjectName(QStringLiteral("fmIBNewViewModal"));
    PlaceFrame();
}

TfrmBaseCreateView* TfmIBNewViewModal::CreateFrame()
{
    return new TfrmIBCreateView(this);
}

bool NewViewDialog(TMetaDatabase* database, QString& name)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return false;
    // Only a blank name is replaced. The proposal is written into the caller's variable before the
    // dialog opens and stays there after a cancel; RegisterNewObjectModal passes a copy for that
    // reason or not, and its request is unaffected.
    if (name.trimmed().isEmpty()) {
        TIBAppSettings* settings = GetAppSettings();
        name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogViews)) : QString();
        if (name.isEmpty())
            name = QStringLiteral("NEW_VIEW");
        if (db->IsCapitalizingNames())
            name = name.toUpper();
        // Uniqueness is checked only while connected; offline the template is used as it is.
        // Upper-casing comes first so that the comparison uses the final spelling. The work
        // captures name by reference and the dialog reads it right after, so it must have finished
        // when RunModelWork returns.
        if (auto* views = qobject_cast<TMetaNamedItemCollection*>(db->GetObjectCollection(ifobView));
            views && db->GetConnected())
            RunModelWork(db, [&] { name = MakeUniqueItemName(views, name); }, {}, nullptr);
    }
    // The dialog is owned here and freed on return, instead of staying with the main form after it
    // closes.
    std::unique_ptr<TfmIBNewViewModal> dialog(CreateForm<TfmIBNewViewModal>(GetMainForm()));
    return dialog->Execute(database, name);
}

void InstallNewViewDialog()
{
    RegisterNewObjectModal(creators::kNewViewModal, NewViewDialog);
}

} // namespace harlock
