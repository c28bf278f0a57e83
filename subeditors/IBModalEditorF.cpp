/*
 * Runs the modal dialogs that create or edit one database object, with a page for the object, one
 * for its description and one previewing its DDL. The Prepare methods bind the database and
 * caption and load the first page; later page changes refresh through a short timer. Edits are
 * tracked as a modified flag plus a separate flag for the description. Closing with OK goes
 * through `FormCloseQuery` to `ApplyChanges`, which changes the model and, when stand-alone, runs
 * the project's compile sequence, putting the state back on failure. In stand-alone mode the work
 * is done on a private project copied from the database. `TfmIBSubObjEditor` adapts this to
 * objects living inside a table, where lookup, preview and undo go through the owner table.
 */
#include "subeditors/IBModalEditorF.h"

#include "dataview/editors/MemoEditFm.h"
#include "explorer/DBExplorerF.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Fills the "%s" of a text in order.
QString FillIn(QString text, const QStringList& parts)
{
    // Parts beyond the last placeholder are dropped and placeholders without a part stay: " [%s] -
    // [%s]" with A and B gives " [A] - [B]".
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, part);
    }
    return text;
}

// Qt stacks override cursors, so each set needs its restore; the destructor gives it on early
// returns and exceptions too.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfmIBModalEditor::TfmIBModalEditor(QWidget* parent) : TfmDialogTree(parent)
{
    setSizeGripEnabled(true);
    resize(624, 442);
    tsObject = AddPage(QStringLiteral("tsObject"), QStringLiteral("tsObject"), 1000);
    paObject = Named("paObject", new QWidget(tsObject));
    laName = Named("laName", new QLabel(QStringLiteral("&Name"), paObject));
    laName->move(8, 4);
    edName = Named("edName", new QLineEdit(paObject));
    edName->setGeometry(8, 20, 300, 21);
    laName->setBuddy(edName);
    auto* objectBox = Unpadded(new QVBoxLayout(tsObject));
    objectBox->setSpacing(0);
    paObject->setFixedHeight(46);
    objectBox->addWidget(paObject);

    tsDescription = AddPage(QStringLiteral("tsDescription"), QStringLiteral("Description"), 2000,
                            -1, 11);
    auto* descBox = Unpadded(new QVBoxLayout(tsDescription));
    frmDesc = Named("frmDesc", CreateForm<TMemoEditFrame>(tsDescription));
    descBox->addWidget(frmDesc);

    tsDDL = AddPage(QStringLiteral("tsDDL"), QStringLiteral("DDL"), 3000, -1, 10);
    auto* ddlBox = Unpadded(new QVBoxLayout(tsDDL));
    paDDL = Named("paDDL", new QWidget(tsDDL));
    Unpadded(new QVBoxLayout(paDDL));
    ddlBox->addWidget(paDDL);

    // `textEdited` fires for typing but not for `setText`, so upper-casing follows the user alone.
    // `textChanged`, which marks the object modified, is connected and disconnected separately by
    // the change event methods.
    connect(edName, &QLineEdit::textEdited, this, [this] { edNameKeyPress(); });
    connect(pcPages, &QTabWidget::currentChanged, this, [this] { pcPagesChange(); });
}

// The preview frame goes first, then the private project if there is one; a database handed in by
// the caller is not deleted.
TfmIBModalEditor::~TfmIBModalEditor()
{
    FreeDDLFrame();
    FreeOwnedDatabase();
}

void TfmIBModalEditor::FormCreate()
{
    // The timer does not exist until this point, and the page change signal is already connected
    // by the constructor; that is why `pcPagesChange` and `SetObjectName` test the pointer.
    FRefreshTimer = Named("RefreshTimer", new QTimer(this));
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(RefreshDelayMs);
    connect(FRefreshTimer, &QTimer::timeout, this, [this] { RefreshTimerTick(); });
    FOwnsDatabase = false;
    // Taken before the base class step, so the size the dialog has at this moment becomes its
    // lower limit.
    setMinimumSize(size());
    TfmDialogTree::FormCreate();
    FObjectCaption.clear();
    FDescriptionUnchanged = true;
    CreateEditorControls();
    BuildCategoryTree();
    AfterFormCreate();
}

void TfmIBModalEditor::FormShow()
{
    TfmDialogTree::FormShow();
    // Focus goes to the name only when its page is in front and the box can take it; derived
    // editors may have disabled or hidden it.
    if (pcPages->ActivePage() == tsObject && edName->isEnabled() && edName->isVisible() &&
        edName->focusPolicy() != Qt::NoFocus)
        edName->setFocus();
}

int TfmIBModalEditor::GetObjectKind() const
{
    const TEditedKind* kind = EditedKind();
    return kind ? kind->ObjectKind : -1;
}

// Gives -1 when there is no edited kind; `GetDDLText` then produces no preview.
int TfmIBModalEditor::GetObjectType() const
{
    const TEditedKind* kind = EditedKind();
    return kind ? kind->ObjectType : -1;
}

QString TfmIBModalEditor::GetKindCaption() const
{
    const TEditedKind* kind = EditedKind();
    return kind ? Loc(kind->CaptionId, kind->Caption) : QString();
}

QString TfmIBModalEditor::GetStorageRoot() const
{
    IServerKind* kind = GetServerKind();
    return kind ? kind->GetDBFormsKey() : TfmDialogTree::GetStorageRoot();
}

// The key carries the folder name of the kind, so kinds with different folder names keep separate
// settings.
QString TfmIBModalEditor::GetStorageSection(int) const
{
    return QStringLiteral("Modal") + GetKindFolderName();
}

bool TfmIBModalEditor::ExecuteWithFoundOption(const TFoundOption&)
{
    return false;
}

// ---------------------------------------------------------------------------------------
// Opening

void TfmIBModalEditor::PrepareEditObject(const QString& caption, TIFDatabase* database)
{
    // The flag must be down before `SetObjectName`, because `RefreshActivePage` and `LoadObject`
    // skip the load of a modified object. The database has to be set before it as well, since the
    // caption is looked up in that database's collection.
    SetModified(false);
    FDescriptionUnchanged = true;
    FEditingExisting = true;
    SetDatabase(database);
    PrepareEditing();
    SetObjectName(caption);
    AfterObjectLoaded();
}

// True only when the dialog was accepted and something differs: OK without an edit returns false,
// and a changed description alone is enough for true.
bool TfmIBModalEditor::EditObject(const QString& caption, TIFDatabase* database)
{
    PrepareEditObject(caption, database);
    const bool ok = Execute();
    return ok && (IsModified() || !FDescriptionUnchanged);
}

// A new object counts as modified from the start, so the object page is not loaded from the model
// and OK applies even when the user changes nothing. The name box gets the caption without its
// owner part, after `SetObjectName` has finished its refresh.
void TfmIBModalEditor::PrepareNewObject(const QString& caption, TIFDatabase* database)
{
    SetDatabase(database);
    FEditingExisting = false;
    FDescriptionUnchanged = true;
    SetModified(true);
    SetObjectName(caption);
    QString name = caption;
    GetDisplayName(name);
    edName->setText(name);
    PrepareEditing();
}

bool TfmIBModalEditor::NewObject(const QString& caption, TIFDatabase* database)
{
    PrepareNewObject(caption, database);
    return Execute();
}

// Stores the caption first, as the refresh below finds the object by it. Change events are off
// between `BeginUpdate` and `EndUpdate`, so filling the controls does not count as an edit.
void TfmIBModalEditor::SetObjectName(const QString& caption)
{
    FObjectCaption = caption;
    BeginUpdate();
    pcPages->SetActivePage(tsObject);
    if (TcxTreeListNode* node = FindPageNode(pcPages->IndexOfPage(tsObject)))
        node->SetFocused(true);
    // The page is loaded now, not on the timer a page change started.
    if (FRefreshTimer)
        FRefreshTimer->stop();
    RefreshActivePage();
    EndUpdate();
}

// Passes the verdict through inverted: `failed` true gives false. With `focus` set it also brings
// up the page at fault and, if a control is given and enabled, moves the focus there.
bool TfmIBModalEditor::EntryValid(bool failed, bool focus, TTabSheet* page, QWidget* control)
{
    if (!failed)
        return true;
    if (focus) {
        SelectPage(page);
        if (control && control->isEnabled())
            control->setFocus();
    }
    return false;
}

// Keeps what follows the last dot: "ORDERS.IDX_DATE" becomes "IDX_DATE", and a name without a dot
// stays as it is.
void TfmIBModalEditor::GetDisplayName(QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
}

// Connects the description's change callback and switches name tracking on. An existing object
// gets this before its data is loaded, so that load relies on `BeginUpdate` and `FLoading` to stay
// unnoticed.
void TfmIBModalEditor::PrepareEditing()
{
    frmDesc->OnChange = [this](TMemoEditFrame*) { DescriptionChanged(); };
    EnableChangeEvents();
}

// ---------------------------------------------------------------------------------------
// Database

TIFDatabase* TfmIBModalEditor::Database() const
{
    return static_cast<TIFDatabase*>(FDatabase.data());
}

// Compares the databases behind the projects: a project stands for its source, so a private copy
// of a database equals that database. A project without a source is compared as itself.
bool TfmIBModalEditor::SameDatabase(TIFDatabase* a, TIFDatabase* b)
{
    auto through = [](TIFDatabase* db) -> TIFDatabase* {
        auto* project = qobject_cast<TIFProject*>(db);
        return project && project->Source() ? project->Source() : db;
    };
    return through(a) == through(b);
}

// The real database behind a private copy. A project that the caller passed in is returned itself,
// since there the project is what is being edited.
TIFDatabase* TfmIBModalEditor::GetSourceDatabase() const
{
    auto* project = qobject_cast<TIFProject*>(Database());
    return FOwnsDatabase && project && project->Source() ? project->Source() : Database();
}

// The pointer is cleared in either case, but only a project created by `SetDatabase` is deleted.
void TfmIBModalEditor::FreeOwnedDatabase()
{
    if (FOwnsDatabase)
        delete FDatabase.data();
    FOwnsDatabase = false;
    FDatabase = nullptr;
}

// Setting the same database again keeps the current copy and whatever has been changed in it. Null
// drops the present database and leaves the editor without one.
void TfmIBModalEditor::SetDatabase(TIFDatabase* database)
{
    if (FDatabase && SameDatabase(database, Database()))
        return;
    FreeOwnedDatabase();
    if (!database)
        return;
    // An editor that is not stand-alone works directly on the given model, and so does one given a
    // project. Otherwise a private project is made, so edits stay out of the caller's model until
    // they are applied.
    if (!FStandalone || qobject_cast<TIFProject*>(database)) {
        FDatabase = database;
    } else {
        auto* project = CreateMetaObject<TIFProject>(nullptr);
        project->FullKinds = 0;
        project->NameKinds = 0;
        project->Assign(database);
        // The copying itself must not count as changes of the project.
        project->ClearModifications(false);
        FDatabase = project;
        FOwnsDatabase = true;
    }
    const uint32_t names = GetRefreshNameKinds();
    // A kind wanted both ways is read by name only: with kinds 6 and names 2, the kinds left are
    // 4.
    const uint32_t kinds = GetRefreshKinds() & ~names;
    if (kinds | names) {
        TIFDatabase* db = Database();
        if (auto* project = qobject_cast<TIFProject*>(db)) {
            // The project loads through its source, so a closed source is connected before
            // `LoadObjects`.
            if (project->Source() && !project->Source()->GetConnected())
                RunServerWork([&] { project->Source()->Connect(); });
            RunModelWork(GetSourceDatabase(), [&] { project->LoadObjects(kinds, names, 1); });
        } else {
            RunModelWork(GetSourceDatabase(), [&] { db->RefreshObjects(kinds, names, true); });
        }
    }
    // Runs after the load, when the database and the kinds the editor asked for are in place. The
    // early returns above skip it.
    AdjustToServerVersion(true);
}

// Null without a database; `ClearCompileSequence` depends on that test.
TIFCompileSequence* TfmIBModalEditor::GetCompileSequence() const
{
    return FDatabase ? Database()->CompileSequence() : nullptr;
}

void TfmIBModalEditor::ClearCompileSequence()
{
    if (TIFCompileSequence* sequence = GetCompileSequence())
        sequence->Clear();
}

// Only a project records changed kinds: for a plain database this gives 0, and `SetProjectFlags`
// does nothing.
uint32_t TfmIBModalEditor::GetProjectFlags() const
{
    auto* project = qobject_cast<TIFProject*>(Database());
    return project ? project->ChangedKinds() : 0;
}

void TfmIBModalEditor::SetProjectFlags(uint32_t flags)
{
    if (auto* project = qobject_cast<TIFProject*>(Database()))
        project->Project().SetChangedKinds(flags);
}

// ---------------------------------------------------------------------------------------
// Pages

void TfmIBModalEditor::pcPagesChange()
{
    // A running timer keeps its count: switches within the delay give one refresh.
    if (FRefreshTimer && !FRefreshTimer->isActive())
        FRefreshTimer->start();
}

void TfmIBModalEditor::RefreshTimerTick()
{
    FRefreshTimer->stop();
    RefreshActivePage();
}

// The frame is rebuilt for each showing of the DDL page. Clearing the pointer lets `ShowDDL` know
// that it has to create a new one.
void TfmIBModalEditor::FreeDDLFrame()
{
    delete FDDLFrame;
    FDDLFrame = nullptr;
}

// Loads the page in front and leaves edited data alone: the object page is read only while
// unmodified, the description only while unchanged. The preview is dropped on each refresh and
// built anew from the controls, so it follows edits made on the other pages.
void TfmIBModalEditor::RefreshActivePage()
{
    ++FRefreshCount;
    FreeDDLFrame();
    if (!FDatabase)
        return;
    TTabSheet* page = pcPages->ActivePage();
    if (page == tsObject) {
        if (!IsModified()) {
            // While this is set, `ObjectChanged` and `DescriptionChanged` ignore what the load
            // does to the controls.
            const TBusyFlag loading(FLoading);
            LoadObject();
        }
    } else if (page == tsDescription) {
        if (FDescriptionUnchanged) {
            frmDesc->BeginUpdate();
            LoadDescription();
            frmDesc->EndUpdate();
            // Set again after the load, so a change event caused by filling the memo is not taken
            // for an edit.
            FDescriptionUnchanged = true;
        }
    } else if (page == tsDDL) {
        ShowDDL();
    }
}

void TfmIBModalEditor::LoadObject()
{
    if (IsModified())
        return;
    TWaitCursor wait;
    const TUpdateGuard update(this);
    // A new object has nothing to read. For an existing one that is not found, the controls and
    // the modified flag stay as they are.
    if (FEditingExisting) {
        TMetaObject* object = FindObject(FObjectCaption, true);
        if (object) {
            edName->setText(QString::fromUtf8(object->GetName()));
            LoadFromObject(object);
            // The description is loaded together with the object, so it is there even if its page
            // is never opened.
            LoadDescription();
            // Comes after all controls are filled, to clear whatever the loading may have marked.
            SetModified(false);
        }
    }
}

// Does nothing once the user has edited the text, so a page switch cannot overwrite it. An
// exception while reading is swallowed: the dialog stays usable and the description is still
// counted as unchanged.
void TfmIBModalEditor::LoadDescription()
{
    if (!FDescriptionUnchanged || !FEditingExisting)
        return;
    try {
        TMetaObject* object = FindObject(FObjectCaption, false);
        if (!object)
            return;
        frmDesc->BeginUpdate();
        frmDesc->SetText(object->GetCommentText());
        frmDesc->EndUpdate();
        frmDesc->SetModified(false);
        if (isVisible() && pcPages->ActivePage() == tsDescription && frmDesc->isEnabled())
            frmDesc->Memo()->setFocus();
    } catch (...) {
    }
}

// Writes the comment only after an edit; an untouched description adds no change to the object.
void TfmIBModalEditor::StoreDescription(TMetaObject* item)
{
    if (item && !FDescriptionUnchanged)
        item->SetComment(frmDesc->GetText());
}

// Looks the object up by the last part of its caption; an empty caption means the current one. The
// result may be null, for lack of a collection or of a match.
TMetaObject* TfmIBModalEditor::FindObject(const QString& caption, bool refresh)
{
    TMetaItemsCollection* collection = GetCollection();
    if (!collection)
        return nullptr;
    QString name = caption.isEmpty() ? FObjectCaption : caption;
    GetDisplayName(name);
    auto* object = qobject_cast<TMetaObject*>(collection->FindByName(name.toUtf8(), -1));
    if (object && refresh && FStandalone) {
        RunModelWork(GetSourceDatabase(), [&] { object->RefreshIfOutdated(); });
        // Looked up again because the refresh may have replaced or removed the object, and the
        // earlier pointer must not be used then.
        object = qobject_cast<TMetaObject*>(collection->FindByName(name.toUtf8(), -1));
    }
    return object;
}

// Builds the preview under temporary definition options. The push and the pop have to pair on both
// ways out, or the preview's options would stay on the database. `FBuildingDDL` makes
// `ValidateName` accept the name as typed during this time.
void TfmIBModalEditor::ShowDDL()
{
    FBuildingDDL = true;
    TIFDatabase* db = Database();
    db->PushDefinitionOptions();
    try {
        TIBToolOptions* tools = AppIBToolOptions();
        TIBObjEditorsOptions* editors = tools ? tools->GetObjEditors() : nullptr;
        auto option = [&](TObjectDefinitionOption flag, bool on) { db->SetDefinitionOption(flag, on); };
        // Without settings the options keep the values the database already had.
        if (editors) {
            option(odoShowPrivileges, editors->ShowObjectPrivilegies);
            option(odoShowDescriptions, editors->ShowObjectDescriptions);
            option(odoShowTriggerMessages, editors->StoredProc.ShowTriggerMessages);
            option(odoShowAutoincs,
                   editors->GetTableEditor() && editors->GetTableEditor()->ShowAutoincObjects);
            option(odoShowComments, editors->ShowCommentsInScript);
        }
        option(odoSetGenerators, true);
        if (!FDDLFrame) {
            FDDLFrame = Named("frmDDL", CreateForm<TBaseDDLFrame>(paDDL));
            paDDL->layout()->addWidget(FDDLFrame);
            FDDLFrame->show();
        }
        FDDLFrame->SetDatabase(GetSourceDatabase());
        QString text;
        GetDDLText(text);
        // An existing object without pending changes yields no change script, so its full
        // definition is shown instead. This also covers a name box left empty, for which
        // `GetDDLText` returns nothing.
        if (text.isEmpty() && FEditingExisting)
            if (TMetaObject* object = FindObject(FObjectCaption, false))
                GetStoredDefinition(object, text);
        FDDLFrame->SetText(text);
        ApplyCurrentAppearance(FDDLFrame);
        FDDLFrame->frmEdit()->SetModified(false);
    } catch (...) {
        db->PopDefinitionOptions();
        FBuildingDDL = false;
        throw;
    }
    db->PopDefinitionOptions();
    FBuildingDDL = false;
}

void TfmIBModalEditor::GetDDLText(QString& text)
{
    text.clear();
    QString message;
    TIFDatabase* db = Database();
    // The text was cleared first, so each early return means an empty preview. The name is checked
    // without moving the focus, as the user is on another page.
    if (!db || GetObjectType() < 0 || !ValidateName(message, false))
        return;
    // A stand-alone copy of the object, changed as the dialog shows it: the preview never
    // touches the edited model.
    TRefreshableMetaCollection* slot = nullptr;
    db->CreateObjectCollection(slot, GetObjectType(), false);
    // Takes over the collection filled into `slot`; the entry added below belongs to it, so both
    // go when the method returns.
    std::unique_ptr<TRefreshableMetaCollection> temporary(slot);
    auto* collection = qobject_cast<TMetaCollection*>(temporary.get());
    if (!collection)
        return;
    TMetaObject* entry = collection->Add();
    if (!entry)
        return;
    if (FEditingExisting) {
        TMetaObject* object = FindObject(FObjectCaption, false);
        if (!object)
            return;
        // The flag marks the assignment as loading rather than editing, and the modifications are
        // cleared after it. What `GetChangesText` reports is then the difference made by the
        // dialog alone.
        entry->SetStateFlag(mstRefreshing, true);
        entry->Assign(object);
        entry->SetStateFlag(mstRefreshing, false);
        entry->ClearModifications(false);
    }
    const QString name = edName->text().trimmed();
    // The name is set only when it differs, so an unchanged one is not handled as a rename.
    if (QString::fromUtf8(entry->GetName()) != name)
        entry->SetName(name.toUtf8());
    ApplyToObject(entry);
    StoreDescription(entry);
    // An existing object shows the statements for its changes, a new one its whole definition.
    if (FEditingExisting)
        entry->GetChangesText(text);
    else
        entry->GetDefinitionText(text);
}

void TfmIBModalEditor::GetStoredDefinition(TMetaObject* object, QString& text)
{
    object->GetDefinitionText(text);
}

// ---------------------------------------------------------------------------------------
// Change tracking

void TfmIBModalEditor::BeginUpdate()
{
    // Calls nest and only the outermost pair switches events: after two begins and one end the
    // count is 1 and they are still off.
    if (FUpdateCount++ == 0)
        DisableChangeEvents();
}

void TfmIBModalEditor::EndUpdate()
{
    // An end without a begin is ignored, so the count cannot go below zero.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        EnableChangeEvents();
}

void TfmIBModalEditor::DisableChangeEvents()
{
    // Only `textChanged` is cut; the `textEdited` connection stays, so typed names are still
    // upper-cased.
    disconnect(edName, &QLineEdit::textChanged, this, nullptr);
    frmDesc->BeginUpdate();
}

void TfmIBModalEditor::EnableChangeEvents()
{
    frmDesc->EndUpdate();
    // This can run repeatedly without a disable in between, from `PrepareEditing` and from
    // `EndUpdate`. Disconnecting first leaves a single connection, and so one call per change.
    disconnect(edName, &QLineEdit::textChanged, this, nullptr);
    connect(edName, &QLineEdit::textChanged, this, [this] { ObjectChanged(); });
}

void TfmIBModalEditor::ObjectChanged()
{
    if (!FLoading)
        SetModified(true);
}

void TfmIBModalEditor::DescriptionChanged()
{
    if (!FLoading)
        FDescriptionUnchanged = false;
}

// The description is tracked apart from the object, so both have to be asked.
bool TfmIBModalEditor::HasChanges()
{
    return IsModified() || !FDescriptionUnchanged;
}

// Turns a typed name into capitals when the database capitalizes names: "ord" becomes "ORD". Text
// already in capitals is left alone.
void TfmIBModalEditor::edNameKeyPress()
{
    if (FUpperCasing || !FDatabase || !Database()->IsCapitalizingNames())
        return;
    const QString upper = edName->text().toUpper();
    if (upper == edName->text())
        return;
    FUpperCasing = true;
    // `setText` moves the cursor to the end; putting it back lets the user go on typing in the
    // middle of a name.
    const int at = edName->cursorPosition();
    edName->setText(upper);
    edName->setCursorPosition(at);
    FUpperCasing = false;
}

// ---------------------------------------------------------------------------------------
// Applying

bool TfmIBModalEditor::ValidateName(QString& message, bool focus)
{
    // An empty or blank name fails in every mode. For an existing object any other name passes and
    // the trimmed form is written back; a new name must also pass `CheckNewObjectName`, whose
    // resulting text goes into the box.
    const QString name = edName->text().trimmed();
    if (!name.isEmpty()) {
        // The preview takes the name as typed: the check of a new name reads the
        // database's names, which is OK's work, not a page change's.
        if (FEditingExisting || FBuildingDDL) {
            if (!FBuildingDDL)
                edName->setText(name);
            return true;
        }
        QString checked = name;
        if (CheckNewObjectName(checked, GetObjectType(), GetCollection(),
                               FindObject(FObjectCaption, false),
                               FDatabase && Database()->IsCapitalizingNames())) {
            edName->setText(checked);
            return true;
        }
    }
    if (focus) {
        SelectPage(tsObject);
        edName->setFocus();
    }
    // The message is just the caption of the name field, which `CheckName` hands on as the field
    // that was not filled properly.
    message = laName->text();
    return false;
}

void TfmIBModalEditor::CheckName()
{
    QString message;
    FInvalidPage = nullptr;
    FInvalidControl = nullptr;
    if (!ValidateName(message, true))
        RaiseInvalidFieldInput(message);
}

// For a new object this already adds an item to the collection. If the apply fails later,
// `CancelObject` has to take it out again.
TMetaObject* TfmIBModalEditor::FindEditedObject(const QString& newName, const QString& oldCaption)
{
    if (FEditingExisting)
        return FindObject(oldCaption, false);
    TMetaItemsCollection* collection = GetCollection();
    if (!collection)
        return nullptr;
    const QString name = FDatabase && Database()->IsCapitalizingNames() ? newName.toUpper() : newName;
    TMetaObject* item = collection->Add();
    if (item)
        item->SetName(name.toUtf8());
    return item;
}

void TfmIBModalEditor::ResolveAppliedItem(TMetaObject*&) {}

// Removes the item when it is new or `missing` says that it no longer exists, and nulls the
// caller's pointer so that nothing is restored into it. An item that existed before stays in place
// for the caller to reset. Pending statements are cleared first when stand-alone.
void TfmIBModalEditor::CancelObject(TMetaObject*& item, bool missing)
{
    if (FStandalone)
        ClearCompileSequence();
    if (!item)
        return;
    if (missing || item->IsNew()) {
        TMetaCollection* collection = item->GetCollection();
        const int32_t index = collection ? collection->IndexOfObject(item) : -1;
        // An item held by a collection is deleted through it by index; one outside any collection
        // is deleted directly.
        if (index >= 0)
            collection->DeleteItem(index, false);
        else
            delete item;
        item = nullptr;
    }
}

// Applies the dialog to the model and returns whether that worked. The inner try restores the
// model and either returns false or throws on; the outer one shows the error. The name is checked
// before the inner try, because at that point nothing has been changed that would need restoring.
bool TfmIBModalEditor::ApplyChanges()
{
    TMetaItemsCollection* collection = GetCollection();
    if (!collection)
        return false;
    bool result = false;
    try {
        CheckName();
        const QString oldCaption = FObjectCaption;
        const QString newName = edName->text().trimmed();
        TMetaObject* item = nullptr;
        // The state before OK, put back when the apply fails.
        std::unique_ptr<TMetaObject> backup;
        try {
            // Must come before `FindEditedObject`, which may reread the owner table or add an
            // item: the kept state has to be older than both.
            KeepStateBeforeApply();
            item = FindEditedObject(newName, oldCaption);
            if (!item) {
                if (FEditingExisting) {
                    QString name = oldCaption;
                    GetDisplayName(name);
                    ShowSubEditorError(LocalizeFormat(
                        QStringLiteral("sEditingObjectNotFoundFmt"),
                        QStringLiteral("%s '%s' not found in current database.\r\nProbably it "
                                       "has been deleted or renamed from outside."),
                        {GetKindCaption(), name}));
                }
                return false;
            }
            if (FEditingExisting) {
                // Only an existing object needs a copy to return to; a new one is simply removed
                // on failure.
                backup.reset(NewScratchObject());
                if (backup) {
                    backup->SetStateFlag(mstRefreshing, true);
                    backup->Assign(item);
                    backup->SetStateFlag(mstRefreshing, false);
                }
            }
            const QString name =
                FDatabase && Database()->IsCapitalizingNames() ? newName.toUpper() : newName;
            if (QString::fromUtf8(item->GetName()) != name)
                item->SetName(name.toUtf8());
            ApplyToObject(item);
            StoreDescription(item);
            // Only a stand-alone editor runs the collected statements here. Otherwise the change
            // stays in the model that the caller passed in.
            if (FStandalone) {
                auto* project = qobject_cast<TIFProject*>(Database());
                if (project)
                    project->ApplyCompileSequence();
            }
            // Read back from the item, whose name may differ in case from the typed one;
            // `AfterApply` finds the object by this caption.
            FObjectCaption = QString::fromUtf8(item->GetName());
            result = true;
        } catch (const std::exception& e) {
            // Whatever failed, the model goes back to the state before OK; the errors
            // that were not reported yet are shown below.
            const bool quiet = dynamic_cast<const EConnectionLost*>(&e) ||
                               dynamic_cast<const ETransactionRollback*>(&e) ||
                               dynamic_cast<const ENoItem*>(&e);
            const bool missing = dynamic_cast<const ENoItem*>(&e) != nullptr;
            // With `ENoItem` even an existing item is taken out of the model, and the pointer
            // comes back null, so the restore below is skipped.
            CancelObject(item, missing);
            if (!missing && item) {
                if (backup) {
                    // The old values go back as a load, not as an edit, and the modifications are
                    // cleared, so the next OK starts from the same state as this one.
                    item->SetStateFlag(mstRefreshing, true);
                    item->Assign(backup.get());
                    item->SetStateFlag(mstRefreshing, false);
                    item->ClearModifications(false);
                } else {
                    item->CancelChanges();
                }
            }
            RestoreStateAfterFailedApply();
            FObjectCaption = oldCaption;
            if (!quiet)
                throw;
            return false;
        }
        ForgetStateBeforeApply();
        // `result` is already true here: an exception from this step is shown, but the apply still
        // counts as done and the new caption stays.
        AfterApply(oldCaption);
    } catch (const std::exception& e) {
        ShowSubEditorDatabaseError(e, objectName());
    }
    return result;
}

// Clears the statements that have been dealt with and tells the explorer when stand-alone. If the
// object cannot be found under its caption, the explorer is still told, but the rest is skipped.
void TfmIBModalEditor::AfterApply(const QString& oldCaption)
{
    TMetaObject* item = FindObject(FObjectCaption, false);
    if (!item) {
        if (FStandalone)
            NotifyExplorer();
        return;
    }
    ClearCompileSequence();
    ResolveAppliedItem(item);
    // Tested again because `ResolveAppliedItem` gets the pointer by reference and may change or
    // clear it.
    if (item && FStandalone)
        NotifyExplorer();
    Q_UNUSED(oldCaption);
}

// Reports the source database, since the private copy is known to this dialog alone.
void TfmIBModalEditor::NotifyExplorer()
{
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    if (explorer && GetSourceDatabase())
        explorer->NotifyObjectChanged(FObjectCaption, GetObjectKind(), -1, {}, this,
                                      GetSourceDatabase(), {});
}

// ---------------------------------------------------------------------------------------
// Closing

bool TfmIBModalEditor::FormCloseQuery(int result)
{
    // Leaving without OK asks only if the confirmation is enabled, something changed, and there is
    // a kind caption and a database; otherwise the dialog closes at once. No closes without
    // saving, Cancel keeps it open.
    if (result != QDialog::Accepted) {
        TBaseConfirmations* confirmations = AppConfirmations();
        if (!confirmations || !confirmations->SaveObject || !HasChanges() ||
            GetKindCaption().isEmpty() || !FDatabase)
            return true;
        QString text;
        if (FEditingExisting) {
            text = GetKindCaption() +
                   FillIn(QStringLiteral(" [%s] - [%s] %s. %s"),
                          {FObjectCaption, QString::fromUtf8(GetSourceDatabase()->GetAlias()),
                           Loc("sHasBeenChanged", "has been changed"),
                           Loc("sSaveChanges", "Save changes?")});
        } else {
            raise();
            text = Loc("sSaveChanges", "Save changes?");
        }
        bool stop = false;
        const int answer = AskYesNoCancelWithCheck(
            text, Loc("sDontAskAgain", "Don't ask me again"), stop);
        // The choice is kept whatever the answer was, even with Cancel.
        if (stop)
            confirmations->SaveObject = false;
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            // Saved on the way out: the caller takes it as OK.
            FSavedOnClose = ApplyChanges();
            // A failed save keeps the dialog open with the user's input.
            return FSavedOnClose;
        }
        return true;
    }
    // OK without changes closes without touching the model; with changes it closes only after a
    // successful apply.
    return !HasChanges() || ApplyChanges();
}

void TfmIBModalEditor::done(int result)
{
    // Reset for each attempt, so an earlier try does not decide the result. When the user cancels
    // but then chooses to save, the flag turns the rejected result into an accepted one.
    FSavedOnClose = false;
    if (!FormCloseQuery(result))
        return;
    TfmDialogTree::done(FSavedOnClose ? int(QDialog::Accepted) : result);
}

// ---------------------------------------------------------------------------------------
// TfmIBSubObjEditor

QObject* TfmIBSubObjEditor::GetOwnerTable(bool force)
{
    // Finds the table the edited object belongs to, null without a database or an owner name. Only
    // on a private copy is the table read again: when it is absent, out of date, not loaded yet,
    // or when `force` is set. In a model supplied by the caller it is returned as found.
    TIFDatabase* db = Database();
    if (!db || OwnerName.isEmpty())
        return nullptr;
    const QByteArray name = OwnerName.toUtf8();
    TIFTable* table = db->FindTable(name, false);
    if (OwnsDatabase() && (!table || force || table->NeedsRefresh() || !table->IsRefreshed())) {
        RunModelWork(GetSourceDatabase(), [&] {
            table = db->FindTable(name, false);
            if (table && (force || table->NeedsRefresh() || !table->IsRefreshed()))
                table->Refresh();
        });
        // The refresh may have replaced or dropped the table, so the pointer is fetched anew.
        table = db->FindTable(name, false);
    }
    return table;
}

void TfmIBSubObjEditor::KeepStateBeforeApply()
{
    // -2 means that nothing is kept. Marks from -1 up are real history positions, which is why the
    // restore tests for -1 and not for 0.
    FUndoMark = -2;
    auto* project = qobject_cast<TIFProject*>(Database());
    if (!project || !OwnsDatabase() || OwnerName.isEmpty())
        return;
    TIFTable* table = project->FindTable(OwnerName.toUtf8(), false);
    if (!table)
        return;
    // A step of the project's own history: undoing it gives the table back with its
    // columns, keys and pending statements, and the objects dropped since.
    FUndoMark = project->Project().HistoryPosition();
    project->AddHistory(table, false);
}

void TfmIBSubObjEditor::RestoreStateAfterFailedApply()
{
    auto* project = qobject_cast<TIFProject*>(Database());
    if (project && FUndoMark >= -1 && OwnsDatabase()) {
        // Undoes everything recorded since the mark: with a mark of 3 it repeats until the
        // position is 3 or lower.
        while (project->Project().HistoryPosition() > FUndoMark)
            project->Undo();
    }
    FUndoMark = -2;
}

// After a successful apply the mark is dropped, so the applied step cannot be undone by a later
// restore.
void TfmIBSubObjEditor::ForgetStateBeforeApply()
{
    FUndoMark = -2;
}

// The table is looked up on each call instead of being kept, as a refresh may replace it. Null
// when there is no database, table or matching sub-collection.
TMetaItemsCollection* TfmIBSubObjEditor::GetCollection()
{
    QObject* table = Database() ? Database()->FindTable(OwnerName.toUtf8(), false) : nullptr;
    return table ? GetSubCollection(table) : nullptr;
}

// A sub-object is refreshed through its table, so the owner is reread if needed and the base
// lookup is then told not to refresh.
TMetaObject* TfmIBSubObjEditor::FindObject(const QString& caption, bool refresh)
{
    if (refresh && IsStandalone())
        GetOwnerTable(false);
    return TfmIBModalEditor::FindObject(caption, false);
}

TMetaObject* TfmIBSubObjEditor::FindEditedObject(const QString& newName, const QString& oldCaption)
{
    if (EditingExisting()) {
        // Standalone, the object must still be on the server: the table is read again.
        if (IsStandalone())
            GetOwnerTable(true);
        return TfmIBModalEditor::FindObject(oldCaption, false);
    }
    TMetaItemsCollection* collection = GetCollection();
    if (!collection)
        return nullptr;
    TIFDatabase* db = Database();
    // The new item is created by `AddSubItem`, which derived editors fit to their kind of
    // sub-object; the name is capitalized first if the database does so.
    return AddSubItem(collection, db && db->IsCapitalizingNames() ? newName.toUpper() : newName);
}

// Repeats the edit on a copy of the whole owner table, because the sub-object needs its table
// around it. Any failed step leaves the text empty, and `ShowDDL` then falls back to the stored
// definition of an existing object.
void TfmIBSubObjEditor::GetDDLText(QString& text)
{
    text.clear();
    QString message;
    if (!ValidateName(message, false))
        return;
    auto* table = qobject_cast<TIFTable*>(GetOwnerTable(false));
    if (!table)
        return;
    // A scratch copy of the owner table: the preview never touches the edited model.
    TIFTable scratch;
    scratch.SetStandaloneDatabase(Database());
    // Copied as a load and then cleared of modifications, so only the edit made below shows up as
    // a change.
    scratch.SetStateFlag(mstRefreshing, true);
    scratch.Assign(table);
    scratch.SetStateFlag(mstRefreshing, false);
    scratch.ClearModifications(false);
    TMetaItemsCollection* sub = GetSubCollection(&scratch);
    if (!sub)
        return;
    const QString name = edName->text().trimmed();
    TMetaObject* item = nullptr;
    if (EditingExisting()) {
        QString oldName = ObjectCaption();
        GetDisplayName(oldName);
        // Found by the old name: the copy still carries it, and the name from the box is set only
        // afterwards.
        item = qobject_cast<TMetaObject*>(sub->FindByName(oldName.toUtf8(), -1));
        if (!item)
            return;
        if (QString::fromUtf8(item->GetName()) != name)
            item->SetName(name.toUtf8());
    } else {
        item = AddSubItem(sub, name);
    }
    if (!item)
        return;
    ApplyToObject(item);
    StoreDescription(item);
    GetItemChangesText(item, text);
}

void TfmIBSubObjEditor::GetItemChangesText(TMetaObject* item, QString& text)
{
    item->GetChangesText(text);
}

// The apply ran on the private copy, so the source's own table is reread first, even with no
// explorer open. The explorer is then told about the table, with the sub-object's caption as
// detail.
void TfmIBSubObjEditor::NotifyExplorer()
{
    TIFDatabase* source = GetSourceDatabase();
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    if (!source || OwnerName.isEmpty())
        return;
    const QByteArray owner = OwnerName.toUtf8();
    if (TIFTable* table = source->FindTable(owner, false))
        RunModelWork(GetSourceDatabase(), [&] { table->Refresh(); });
    if (!explorer)
        return;
    // GetObjectKind is already the window kind of the edited sub-object.
    explorer->NotifyObjectChanged(OwnerName, ogTables, GetObjectKind(), ObjectCaption(), this,
                                  source, {});
    TExplorerTree& tree = explorer->Tree();
    // Each lookup depends on the one before, and any of them may be null when that part of the
    // tree is not there. The folder is refilled only for index editors, from the indices of the
    // table just refreshed.
    TcxTreeListNode* tables = tree.FindObjectNode(source, ogTables);
    TcxTreeListNode* tableNode = tables ? tree.FindChildNode(tables, -1, OwnerName) : nullptr;
    TcxTreeListNode* folder =
        tableNode ? tree.FindChildNode(tableNode, nkIndicesFolder, {}) : nullptr;
    if (folder && GetObjectKind() == ogIndices)
        explorer->LoadFolderObjects(folder, source->GetTableIndices(owner, false), nkIndex, false);
}

} // namespace harlock
