/*
 * Creates or changes a trigger of a table or view in a dialog, and works out the name and position
 * proposed for a new one. The openers find the owner, set OwnerName and, for a new trigger, the
 * start values, and then call NewObject or EditObject; SetDatabase and PrepareEditing read these,
 * so they must be set first. FEvents, not the check boxes, holds the chosen events: the boxes
 * write to it and ShowEvents draws it. CheckBody assembles and parses the source for ValidateName,
 * and ApplyToObject writes the controls and variables to the trigger.
 */
#include "subeditors/ModalViewTrigF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggerParsing.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseDBDependF.h"
#include "shell/PageHelp.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

// Views and tables keep separate trigger templates. The result can be null, and callers then fall
// back to DefaultBody or to a name made from the owner's.
TTriggerTemplates* TriggerTemplatesFor(bool view)
{
    TTemplates* templates = AppObjectTemplates();
    if (!templates)
        return nullptr;
    if (view)
        return &templates->Views.SubItems.Triggers;
    TTableSubItemTemplates* sub = AppTableSubItemTemplates();
    return sub ? &sub->Triggers : nullptr;
}

// Holds the body alone, without a CREATE line: type, events and position come from the controls,
// and the text is not split before it is parsed.
const char* const DefaultBody = "BEGIN\r\n  /* Trigger body */\r\nEND";

} // namespace

TfmModalViewTrigger::TfmModalViewTrigger(QWidget* parent) : TfmIBSubObjEditor(parent)
{
    setObjectName(QStringLiteral("fmModalViewTrigger"));
    setWindowTitle(Loc("sTrigger", "Trigger"));
    resize(680, 500);
}

TfmModalViewTrigger::~TfmModalViewTrigger()
{
    FreeVariables();
}

void TfmModalViewTrigger::FreeVariables()
{
    // Same order as for the procedure's lists: callback, frame, then the variables it shows. The
    // pointer to the variables is already null if the database destroyed them.
    if (FVariablesTab)
        FVariablesTab->OnParamsChanged = nullptr;
    delete FVariablesTab;
    FVariablesTab = nullptr;
    delete FVariables.data();
}

void TfmModalViewTrigger::InitHelpContext()
{
    TfmIBSubObjEditor::InitHelpContext();
    HelpContext = 5610;
    SetPageHelpContexts({{tsObject, 5491}, {tsTriggerBody, 5613}, {tsVariables, 5613}});
}

void TfmModalViewTrigger::CreateEditorControls()
{
    tsObject->SetCaption(Loc("sTrigger", "Trigger"));
    auto* panel = new QWidget(tsObject);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 0, 8, 8);
    laTable = Named("laTable", new QLabel(Loc("sForTable", "For table"), panel));
    edTable = Named("edTable", new QLineEdit(panel));
    edTable->setReadOnly(true);
    // Shows the owner for information; the value comes from OwnerName and cannot be changed here.
    edTable->setEnabled(false);
    rgType = new TcxRadioGroup(panel, QStringLiteral("rgType"), Loc("sTriggerType", " Type "));
    rgType->SetItems({Loc("sBefore", "&Before"), Loc("sAfter", "&After")});
    rgType->SetItemIndex(0);
    gbEvent = Named("gbEvent", new QGroupBox(Loc("sOnEvent", " On event "), panel));
    auto* events = new QVBoxLayout(gbEvent);
    chInsert = Named("chInsert", new QCheckBox(Loc("sInsertEvent", "&Insert"), gbEvent));
    // The tags 0, 1 and 2 go to TriggerEventBit when a box is toggled, so they have to agree with
    // teInsert, teUpdate and teDelete, which ShowEvents uses for the same boxes.
    chInsert->setProperty("Tag", 0);
    chUpdate = Named("chUpdate", new QCheckBox(Loc("sUpdateEvent", "&Update"), gbEvent));
    chUpdate->setProperty("Tag", 1);
    chDelete = Named("chDelete", new QCheckBox(Loc("sDeleteEvent", "D&elete"), gbEvent));
    chDelete->setProperty("Tag", 2);
    for (QCheckBox* box : {chInsert, chUpdate, chDelete})
        events->addWidget(box);
    laPos = Named("laPos", new QLabel(Loc("sPosition", "Position"), panel));
    edPos = Named("edPos", new QSpinBox(panel));
    // Below 0 too, so that a typed negative position is reported rather than clamped.
    edPos->setRange(-32768, 32767);
    chActive = Named("chActive", new QCheckBox(Loc("sIsActive", "Is &active"), panel));
    grid->addWidget(laTable, 0, 0);
    grid->addWidget(edTable, 0, 1, 1, 2);
    grid->addWidget(rgType, 1, 0);
    grid->addWidget(gbEvent, 1, 1);
    grid->addWidget(laPos, 2, 0);
    grid->addWidget(edPos, 2, 1);
    grid->addWidget(chActive, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    if (auto* box = qobject_cast<QVBoxLayout*>(tsObject->layout()))
        box->addWidget(panel, 1);

    tsTriggerBody = AddPage(QStringLiteral("tsTriggerBody"), Loc("sBody", "Body"), 1200);
    auto* bodyBox = Unpadded(new QVBoxLayout(tsTriggerBody));
    frmBody = Named("frmBody", CreateForm<TEditFrame>(tsTriggerBody));
    bodyBox->addWidget(frmBody);
    tsVariables = AddPage(QStringLiteral("tsVariables"), Loc("sVariables", "Variables"), 1500);
    auto* varBox = Unpadded(new QVBoxLayout(tsVariables));
    paVariables = Named("paVariables", new QWidget(tsVariables));
    varBox->addWidget(paVariables);
    InitHelpContext();
}

QObject* TfmModalViewTrigger::GetOwnerTable(bool force)
{
    // The base search goes first, and a view is looked for when it finds nothing.
    if (QObject* table = TfmIBSubObjEditor::GetOwnerTable(force))
        return table;
    TIFDatabase* db = Database();
    if (!db || OwnerName.isEmpty())
        return nullptr;
    const QByteArray name = OwnerName.toUtf8();
    TIFMetaItem* view = db->FindView(name, false);
    // Only a standalone editor refreshes the view, either on force or when it has not been
    // refreshed yet. The view is then looked up again, as the pointer from before the refresh may
    // no longer be current.
    if (view && IsStandalone() && (force || !view->IsRefreshed())) {
        RunModelWork(GetSourceDatabase(), [&] { view->Refresh(); });
        view = db->FindView(name, false);
    }
    return view;
}

TMetaItemsCollection* TfmModalViewTrigger::GetCollection()
{
    // Without an owner there is no collection to work in, so OwnerName has to be set before the
    // dialog is opened.
    if (OwnerName.isEmpty())
        return nullptr;
    return TableOrViewTriggers(FindTableOrView(Database(), OwnerName));
}

TMetaItemsCollection* TfmModalViewTrigger::GetSubCollection(QObject* owner) const
{
    return TableOrViewTriggers(owner);
}

TMetaObject* TfmModalViewTrigger::AddSubItem(TMetaItemsCollection* collection, const QString& name)
{
    auto* triggers = qobject_cast<TIFTriggers*>(collection);
    if (!triggers)
        return nullptr;
    TIFTrigger* trigger = triggers->Add();
    trigger->SetName(name.toUtf8());
    return trigger;
}

const TEditedKind* TfmModalViewTrigger::EditedKind() const
{
    static const TEditedKind kind{ogTriggers, ifobTrigger, "sTrigger", "Trigger"};
    return &kind;
}

uint32_t TfmModalViewTrigger::GetRefreshKinds() const
{
    // One bit for each object kind. An editor that is not standalone asks for no refresh.
    return IsStandalone() ? (1u << ifobDomain) | (1u << ifobTable) | (1u << ifobView) |
                                (1u << ifobCollation)
                          : 0;
}

void TfmModalViewTrigger::SetDatabase(TIFDatabase* database)
{
    TIFDatabase* before = Database();
    TfmIBSubObjEditor::SetDatabase(database);
    TIFDatabase* db = Database();
    // Calling again with the same database keeps the variables already entered; another database
    // gets a new list and a new frame.
    if (!db || (db == before && FVariablesTab))
        return;
    frmBody->SetDatabase(GetSourceDatabase());
    FreeVariables();
    // Made before the frame, which receives this form as its host and asks it for the list.
    // OwnerName is passed to the frame below, which is one more reason to set it early.
    FVariables = TIFParameters::Create<TIFContextVariable>(db);
    ShowParameterFrame(FVariablesTab, this, paVariables, nullptr, OwnerName,
                       TParameterFrame::pfVariables, db);
    FVariablesTab->UpdateDescriptionPane();
}

void TfmModalViewTrigger::SetNewTrigger(bool before, TTriggerEvents events, int position)
{
    // These values are merely kept here. PrepareEditing puts them into the controls of a new
    // trigger, so a call after that has no visible effect.
    FBefore = before;
    FEvents = events;
    FPosition = position;
}

void TfmModalViewTrigger::ShowEvents()
{
    // Without the blockers, setting a box would run chInsertPropertiesChange, which alters FEvents
    // while it is being shown and reports a change the user did not make.
    const QSignalBlocker a(chInsert), b(chUpdate), c(chDelete);
    chInsert->setChecked(FEvents & TriggerEventBit(teInsert));
    chUpdate->setChecked(FEvents & TriggerEventBit(teUpdate));
    chDelete->setChecked(FEvents & TriggerEventBit(teDelete));
}

void TfmModalViewTrigger::PrepareEditing()
{
    frmBody->OnChange = [this](TBaseEditFrame*) { ObjectChanged(); };
    if (!EditingExisting()) {
        edTable->setText(OwnerName);
        // A table with the owner's name takes precedence: the view templates are used when no such
        // table is found but a view is.
        const bool view = Database() && !Database()->FindTable(OwnerName.toUtf8(), false) &&
                          Database()->FindView(OwnerName.toUtf8(), false);
        TTriggerTemplates* templates = TriggerTemplatesFor(view);
        frmBody->SetText(templates && !templates->Body.isEmpty() ? templates->Body
                                                                 : QString::fromLatin1(DefaultBody));
        // The template text and the start values below are proposals, not edits by the user.
        frmBody->SetModified(false);
        ShowEvents();
        rgType->SetItemIndex(FBefore ? 0 : 1);
        chActive->setChecked(true);
        edPos->setValue(FPosition);
    }
    TfmIBSubObjEditor::PrepareEditing();
}

void TfmModalViewTrigger::chInsertPropertiesChange(QCheckBox* box)
{
    // Example: with insert set, ticking update gives insert and update. On InterBase the same
    // click leaves update alone and ShowEvents clears the insert box. Unticking the last box
    // leaves no event, which is allowed here and refused by ValidateName.
    const TTriggerEvents bit = TriggerEventBit(box->property("Tag").toInt());
    if (box->isChecked())
        FEvents |= bit;
    else
        FEvents &= ~bit;
    TIFDatabase* db = GetSourceDatabase();
    if (box->isChecked() && db && db->GetServerKind() == skInterBase) {
        // InterBase triggers fire on one event: the boxes act as radio buttons.
        FEvents = bit;
        ShowEvents();
    }
    ObjectChanged();
}

void TfmModalViewTrigger::ConnectEventBoxes(bool connectThem)
{
    for (QCheckBox* box : {chInsert, chUpdate, chDelete}) {
        // Old connections are removed even when connecting, so that enabling twice does not make a
        // toggle report twice. This drops every connection from the control to this form,
        // including any made elsewhere.
        disconnect(box, nullptr, this, nullptr);
        if (connectThem)
            connect(box, &QCheckBox::toggled, this, [this, box] { chInsertPropertiesChange(box); });
    }
    for (QObject* control : {static_cast<QObject*>(edPos), static_cast<QObject*>(chActive)})
        disconnect(control, nullptr, this, nullptr);
    rgType->OnChange = nullptr;
    if (!connectThem)
        return;
    connect(edPos, &QSpinBox::valueChanged, this, [this] { ObjectChanged(); });
    connect(chActive, &QCheckBox::toggled, this, [this] { ObjectChanged(); });
    rgType->OnChange = [this](TcxRadioGroup*) { ObjectChanged(); };
}

void TfmModalViewTrigger::DisableChangeEvents()
{
    // The counterpart of EnableChangeEvents. BeginUpdate and EndUpdate make it necessary to call
    // the two in pairs.
    TfmIBSubObjEditor::DisableChangeEvents();
    frmBody->BeginUpdate();
    ConnectEventBoxes(false);
    if (FVariablesTab)
        FVariablesTab->OnParamsChanged = nullptr;
}

void TfmModalViewTrigger::EnableChangeEvents()
{
    frmBody->EndUpdate();
    ConnectEventBoxes(true);
    if (FVariablesTab)
        FVariablesTab->OnParamsChanged = [this](QObject*) { ObjectChanged(); };
    TfmIBSubObjEditor::EnableChangeEvents();
}

void TfmModalViewTrigger::LoadFromObject(TMetaObject* item)
{
    // Set before the type check, so the owner is shown even if the item is not a trigger.
    edTable->setText(OwnerName);
    auto* trigger = qobject_cast<TIFTrigger*>(item);
    if (!trigger)
        return;
    edPos->setValue(trigger->GetPosition());
    chActive->setChecked(!trigger->GetInactive());
    // FEvents is set before ShowEvents, which draws the boxes from it.
    FEvents = trigger->GetEvents();
    ShowEvents();
    rgType->SetItemIndex(trigger->GetBefore() ? 0 : 1);
    frmBody->SetText(trigger->GetBody().join(QStringLiteral("\r\n")));
    frmBody->SetModified(false);
    // Declaration text without variable objects has to be analyzed before the list is taken over.
    // ApplyToObject rebuilds the declarations from FVariables, so an empty list would lose them on
    // saving.
    if (trigger->GetVariables()->Count() == 0 && !trigger->GetDeclare().isEmpty())
        trigger->Analyze();
    FVariables->Assign(trigger->GetVariables());
    if (FVariablesTab)
        FVariablesTab->FillGrid();
}

bool TfmModalViewTrigger::CheckBody()
{
    TIFDatabase* db = Database();
    if (!db)
        return false;
    QStringList header;
    // Built from the controls rather than from the stored trigger, so that the check covers what
    // the user sees now. Item 0 of rgType means before.
    FormatTriggerTypeClause(!chActive->isChecked(), rgType->ItemIndex() == 0, FEvents, header,
                            edPos->value());
    QStringList declarations;
    BuildVariableDeclarations(FVariables.data(), declarations);
    QStringList body;
    SetLinesText(body, frmBody->GetText());
    const QString prefix = LinesText(header) + LinesText(declarations);
    TPrecompilerError error{QString(), -1, -1};
    TParsedTrigger parsed;
    if (ParseTriggerSource(db, header, declarations, error, parsed, edName->text().trimmed(),
                           OwnerName, FVariables.data(), body)) {
        // The parser worked with FVariables itself, so the grid is filled from it again.
        if (FVariablesTab)
            FVariablesTab->FillGrid();
        return true;
    }
    if (error.Line > 0 && error.Column > 0) {
        // The assembled text has the CREATE line, then the header and declarations.
        const int before = 1 + int(prefix.count(QLatin1Char('\n')));
        frmBody->smmEdit()->ShowErrorLine(std::max(0, error.Line - 1 - before), error.Column - 1);
    }
    return false;
}

bool TfmModalViewTrigger::ValidateName(QString& message, bool focus)
{
    if (!TfmIBSubObjEditor::ValidateName(message, focus))
        return false;
    // Building DDL needs a valid name but no complete trigger, so the checks below are left out.
    if (BuildingDDL())
        return true;
    QWidget* failed = nullptr;
    TTabSheet* page = tsObject;
    // The first failure ends the chain and decides message, control and page. The cheap checks of
    // the controls come before CheckBody, which parses the whole source. The messages are the
    // captions of the fields concerned.
    if (edTable->text().trimmed().isEmpty()) {
        message = laTable->text();
        failed = edTable;
    } else if (!(FEvents & (TriggerEventBit(teInsert) | TriggerEventBit(teUpdate) |
                            TriggerEventBit(teDelete)))) {
        message = gbEvent->title();
        failed = gbEvent;
    } else if (edPos->value() < 0) {
        // The spin box accepts values down to -32768; the ones below 0 are refused here, while 0
        // is valid.
        message = laPos->text();
        failed = edPos;
    } else if (frmBody->GetText().trimmed().isEmpty() || !CheckBody()) {
        message = Loc("sTriggerBody", "Trigger body");
        failed = frmBody->smmEdit();
        // The other checks concern controls on the first page, which is why page starts as
        // tsObject and changes only here.
        page = tsTriggerBody;
    }
    return EntryValid(failed != nullptr, focus, page, failed);
}

void TfmModalViewTrigger::ApplyToObject(TMetaObject* item)
{
    auto* trigger = qobject_cast<TIFTrigger*>(item);
    if (!trigger)
        return;
    // Runs before the variables are read, so that what the handler still writes to them is stored
    // as well.
    if (FVariablesTab)
        FVariablesTab->mmDescExit(nullptr);
    QStringList body;
    SetLinesText(body, frmBody->GetText());
    RemoveDbKeyColumnFromLines(body, false);
    // The index 0 means the variables in SetParameters, whereas GetParameterList below returns the
    // same list for 2. The two numberings must not be mixed.
    trigger->SetParameters(0, FVariables.data());
    // The declaration text is generated from the variables, so list and text on the trigger match.
    QStringList declarations;
    BuildVariableDeclarations(FVariables.data(), declarations);
    trigger->SetDeclare(declarations);
    trigger->SetBody(body);
    trigger->SetBefore(rgType->ItemIndex() == 0);
    trigger->SetEvents(FEvents);
    trigger->SetPosition(edPos->value());
    trigger->SetInactive(!chActive->isChecked());
    // Follows all the setters, because the header is made from the values they store.
    trigger->RebuildHeader();
}

TIFParameters* TfmModalViewTrigger::GetParameterList(int index)
{
    // A trigger has neither input nor output parameters, so the other indexes give null.
    return index == 2 ? FVariables.data() : nullptr;
}

int TfmModalViewTrigger::GetParameterHostKind() const
{
    return ogTriggers;
}

int TfmModalViewTrigger::GetParameterOwnerKind() const
{
    return ogTriggers;
}

// ---------------------------------------------------------------------------------------
// Openers

int DefaultTriggerNameAndPosition(bool before, TTriggerEvents events, TIFTriggers* triggers,
                                  QString& nameTemplate)
{
    // Ordered by group, which counts from 1: before and after for insert, then update, then
    // delete. Example: before insert is group 1 and takes entry 0, so the owner ORDERS gives
    // ORDERS_BI.
    static const char* const Suffixes[] = {"%s_BI", "%s_AI", "%s_BU", "%s_AU", "%s_BD", "%s_AD"};
    const QString owner = triggers ? QString::fromUtf8(triggers->OwnerName()) : QString();
    const int64_t group = EncodeTriggerType(before, events);
    if (owner.isEmpty()) {
        nameTemplate = QStringLiteral("NEW_TRIGGER");
    } else {
        nameTemplate = ReplaceOwnerName(nameTemplate, owner);
        // The suffix is a fallback for an empty template. A group outside 1 to 6, as a combination
        // of events gives, has no entry in the table and must not index it.
        if (nameTemplate.isEmpty() && group >= 1 && group <= 6)
            nameTemplate = QString::fromLatin1(Suffixes[group - 1]).replace(QStringLiteral("%s"), owner);
    }
    // Starts at -1 so that a list without a match gives position 0. Sharing a single event is
    // enough to match. Example: matching triggers at 0 and 4 give 5; the gap between them is not
    // filled.
    int position = -1;
    if (triggers)
        for (int i = 0; i < triggers->Count(); ++i) {
            TIFTrigger* trigger = triggers->GetItem(i);
            if (trigger->GetBefore() == before && (trigger->GetEvents() & events))
                position = std::max(position, int(trigger->GetPosition()));
        }
    return position + 1;
}

bool NewTriggerModal(bool& before, TTriggerEvents events, TIFDatabase* database, bool applyNow,
                     QString& name, const QString& container)
{
    if (!database)
        return false;
    QObject* parent = FindTableOrView(database, container);
    // The owner may be missing merely because the names have not been loaded, so they are fetched
    // and the search is repeated before giving up.
    if (!parent && database->GetConnected()) {
        RunServerWork([&] {
            for (int kind : {ifobTable, ifobView})
                if (TRefreshableMetaCollection* all = database->GetObjectCollection(kind);
                    all && !all->IsNamesRefreshed())
                    all->RefreshNames();
        });
        parent = FindTableOrView(database, container);
    }
    // A missing owner raises an exception, so the caller can tell it from a cancelled dialog,
    // which returns false.
    if (!parent)
        throw Exception(QStringLiteral("Unable to find parent object %1").arg(container));
    // The table has to be loaded before its triggers are used for the position and for the name
    // comparison below.
    if (auto* table = qobject_cast<TIFTable*>(parent); table && !table->IsRefreshed() && database->GetConnected())
        RunModelWork(database, [&] { table->Refresh(); });
    TIFTriggers* triggers = TableOrViewTriggers(parent);
    const int64_t group = EncodeTriggerType(before, events);
    TTriggerTemplates* templates = TriggerTemplatesFor(qobject_cast<TIFView*>(parent) != nullptr);
    // The template index runs from 0 to 5 for groups 1 to 6. Other groups leave the proposal empty
    // for the next call to deal with.
    QString proposal = templates && group >= 1 && group <= 6
                           ? QString::fromUtf8(templates->TriggerName(int32_t(group - 1)))
                           : QString();
    // The proposal goes in as a template and comes back with the owner's name put in; the position
    // comes back as the result.
    const int position = DefaultTriggerNameAndPosition(before, events, triggers, proposal);
    // Done before the name is made unique, so that the comparison uses the final spelling.
    if (database->IsCapitalizingNames())
        proposal = proposal.toUpper();
    // Trigger names share one namespace in the database, so the proposal is compared with the
    // table, view and database triggers as well as with the owner's own list.
    QList<TMetaNamedItemCollection*> collections;
    for (int kind : {ifobTrigger, ifobDBTrigger})
        if (auto* all = qobject_cast<TMetaNamedItemCollection*>(database->GetObjectCollection(kind))) {
            if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(all);
                refreshable && !refreshable->IsNamesRefreshed() && database->GetConnected())
                RunServerWork([refreshable] { refreshable->RefreshNames(); });
            collections.append(all);
        }
    collections.append(triggers);
    proposal = MakeNameUniqueInCollections(collections, proposal);

    std::unique_ptr<TfmModalViewTrigger> form(CreateForm<TfmModalViewTrigger>(GetMainForm()));
    form->SetStandalone(applyNow && !qobject_cast<TIFProject*>(database));
    // The owner and the start values have to be in place before NewObject, because SetDatabase and
    // PrepareEditing read them.
    form->OwnerName = container;
    form->SetNewTrigger(before, events, position);
    if (!form->NewObject(proposal, database))
        return false;
    name = proposal;
    // Handed back because the user can switch between before and after in the dialog. A cancelled
    // dialog leaves the caller's value alone.
    before = form->rgType->ItemIndex() == 0;
    return true;
}

bool EditTriggerModal(const QString& name, TIFDatabase* database, const QString& container,
                      bool applyNow)
{
    if (!database || name.isEmpty())
        return false;
    // Serves as a check that the trigger exists on the given table or, failing that, view; the
    // dialog itself is opened by name. An empty container finds nothing and returns false.
    TMetaObject* trigger = nullptr;
    if (!container.isEmpty()) {
        trigger = database->FindTableTrigger(container.toUtf8(), name.toUtf8(), false);
        if (!trigger)
            trigger = database->FindViewTrigger(container.toUtf8(), name.toUtf8(), false);
    }
    if (!trigger)
        return false;
    std::unique_ptr<TfmModalViewTrigger> form(CreateForm<TfmModalViewTrigger>(GetMainForm()));
    // A project's trigger is changed without compiling, whatever applyNow says.
    form->SetStandalone(applyNow && !qobject_cast<TIFProject*>(database));
    form->OwnerName = container;
    return form->EditObject(name, database);
}

} // namespace harlock
