/*
 * Runs the editor window of one database object on a project of its own, copied from the target
 * database. RefreshProjectObjects reads the project, and LoadObjectState fills the controls from
 * it. Compile checks the input, writes it into the project's object, applies the compile sequence
 * and lets ReloadAfterCompile refresh the database's registered collection and the window.
 * FObjectLoaded, FProjectLoaded and FPermissionsObject tell what is still current, and resetting
 * them causes a later reload. Code that fills controls holds the change lock, so that it does not
 * count as editing. Input left by a lost connection is saved at close and offered again at the
 * next load.
 */
#include "objeditors/DBObjectF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "dataview/results/ResultsFm.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "objeditors/ExplorerFm.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/BaseMainF.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>

#include <chrono>
#include <thread>

namespace harlock {

namespace {

// The label text without its accelerator marks ("&&" stays one "&").
QString WithoutAccelerator(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&Name" gives "Name" and "R&&D" gives "R&D", because the index steps over the second
        // mark of a pair. A lone mark at the end is dropped.
        if (caption.at(i) != QLatin1Char('&'))
            text += caption.at(i);
        else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
            text += caption.at(++i);
    }
    return text;
}

} // namespace

// Only ENoItem leads to another try; other exceptions leave at once. The refresh runs at least
// once, even with attempts at 0.
void RefreshRetryingMissing(const std::function<void()>& refresh, const QString& name, int attempts,
                            int delayMs)
{
    for (int attempt = 1;; ++attempt) {
        try {
            refresh();
            return;
        } catch (const ENoItem&) {
            // The pause also follows the last failure: 5 attempts at 100 ms block the calling
            // thread for 500 ms in all before the final ENoItem, which carries the localized text
            // with the name.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            if (attempt >= attempts)
                throw ENoItem(LocalizeFormat(QStringLiteral("sItemNotFound"),
                                             QStringLiteral("Item '%s' is not found in collection."),
                                             {name}));
        }
    }
}

// The reference is to one mutable set for the whole process, built on first use, so replacing a
// function changes the dialogs of all these windows.
TObjectRestoreDialogs& ObjectRestoreDialogs()
{
    static TObjectRestoreDialogs dialogs = [] {
        TObjectRestoreDialogs d;
        d.YesNoWithCheck = [](const QString& text, const QString& checkText, bool& checked) {
            return ShowMessageDialogWithCheck(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo), 0, checkText,
                                              checked) == mrYes;
        };
        d.Information = [](const QString& text) { InformationMessage(text); };
        return d;
    }();
    return dialogs;
}

// In milliseconds and changeable through the reference; ReloadAfterCompile reads it anew for each
// compile.
int& TfmDBObject::ReloadRetryDelayMs()
{
    static int delay = 100;
    return delay;
}

TfmDBObject::TfmDBObject(QWidget* parent) : TfmBaseDBObject(parent)
{
    setMinimumSize(640, 480);
    // Stays null when the form has no such label; ValidateInput then falls back to a localized
    // caption.
    laName = findChild<QLabel*>(QStringLiteral("laName"));
    tsResults = new QWidget;
    tsResults->setObjectName(QStringLiteral("tsResults"));
    tsPermissions = new QWidget;
    tsPermissions->setObjectName(QStringLiteral("tsPermissions"));
    Pages->addTab(tsResults, Loc("sResultsTab", "Res&ults"));
    Pages->addTab(tsPermissions, Loc("sPermissionsTab", "Permissions"));
    // Their panes come with the results and permissions frames; until then they stay hidden.
    Pages->setTabVisible(Pages->indexOf(tsResults), false);
    Pages->setTabVisible(Pages->indexOf(tsPermissions), false);
    // textEdited comes from typing only, so the setText below does not call this handler again.
    connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A database that keeps names in upper case gets them so as they are typed.
        TIFDatabase* db = GetTargetDatabase();
        if (db && db->IsCapitalizingNames() && text != text.toUpper()) {
            // setText moves the cursor to the end; without putting it back, typing in the middle
            // of a name would jump.
            const int at = edName->cursorPosition();
            edName->setText(text.toUpper());
            edName->setCursorPosition(at);
        }
    });
    // Unlike textEdited, this signal also fires for setText from code, which is why loading code
    // must hold the change lock.
    connect(edName, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
    connect(Pages, &QTabWidget::currentChanged, this,
            [this] { PermissionsPageShown(Pages->currentWidget() == tsPermissions); });
    aRefresh = ObjectActions()->Add(QStringLiteral("aRefresh"), Loc("sRefresh", "Refresh"));
    aRefresh->SetCategory(QStringLiteral("Object"));
    aRefresh->OnExecute = [this](TAction*) { QuerySaveChanges(true); };
    TNavBarItem* refresh = NavBar()->AddItem(QStringLiteral("nbiRefresh"), aRefresh->text());
    SetNavBarItemAction(refresh, aRefresh);
    DatabaseGroup()->AddLink(refresh);
    connect(Pages, &QTabWidget::currentChanged, this, [this] { UpdateRefreshCaption(); });
}

void TfmDBObject::UpdateRefreshCaption()
{
    // Set before the early return below, because the window can change between a new and an
    // existing object while the caption stays the same.
    aRefresh->setEnabled(IsExistingObject());
    const QString caption = GetTabCaption(Pages->currentWidget());
    if (aRefresh->text() == caption)
        return;
    aRefresh->setText(caption);
    aRefresh->setToolTip(caption);
}

QString TfmDBObject::GetTabCaption(QWidget* tab) const
{
    if (tab == tsDependencies)
        return Loc("sRefreshDependencies", "Refresh Dependencies");
    if (tab == tsPermissions)
        return Loc("sRefreshPermissions", "Refresh Permissions");
    if (tab == tsDescription)
        return Loc("sRefreshDescription", "Refresh Description");
    if (tab == tsDDL)
        return Loc("sRefreshDDL", "Refresh DDL");
    if (tab == tsResults)
        return Loc("sRefreshData", "Refresh Data");
    const QString refresh = Loc("sRefresh", "Refresh");
    // The object's own page names the kind as well; pages without a case above get the plain word.
    return tab == tsObject ? refresh + QLatin1Char(' ') + GetKindCaption() : refresh;
}

TfmDBObject::~TfmDBObject() = default;

bool TfmDBObject::SupportsPermissions(TMetaDatabase* database) const
{
    TBaseServer* server = GetBaseServer();
    // Types from 32 up have no node kind here and give -1, which switches permissions off.
    const int32_t kind = GetObjectType() < 32 ? ObjectTypeToNodeKind(TIFDBObject(GetObjectType())) : -1;
    return database && server && kind >= 0 && HasCreator(creators::kCreatePermitionsFrame) &&
           server->SupportsGrants(database, kind);
}

void TfmDBObject::PermissionsPageShown(bool active)
{
    if (!active) {
        HidePermissionActions(FPermissionsFrame);
        return;
    }
    // This builds the pane when the page is first shown, so it must run before the pane's actions
    // are shown.
    RefreshPermissions();
    ShowPermissionActions(FPermissionsFrame);
    UpdateNavBarGroup();
}

void TfmDBObject::UpdateNavBarGroup()
{
    TfmBaseDBObject::UpdateNavBarGroup();
    if (!FPermissionsFrame || Pages->currentWidget() != tsPermissions)
        return;
    ngObject->SetCaption(Loc("sPermissionsTab", "Permissions"));
    AddPermissionNavItems(FPermissionsFrame, ngObject);
    UpdateNavBarGroupItems(ngObject, false);
}

void TfmDBObject::RefreshPermissions()
{
    if (Pages->currentWidget() != tsPermissions || !FProject)
        return;
    // The pane is built on first need and then kept. Without a registered creator, or with one
    // that returns another class, the page stays empty and the next call tries again.
    if (!FPermissionsFrame) {
        const TFormCreator* creator = FindFormCreator(creators::kCreatePermitionsFrame);
        FPermissionsFrame = creator ? qobject_cast<TPermitionsFrame*>((*creator)(this)) : nullptr;
        if (!FPermissionsFrame)
            return;
        ApplyCurrentAppearance(FPermissionsFrame);
        AttachPermissionsFrame(FPermissionsFrame, tsPermissions, NavBar());
        LoadPermissionLayout(FPermissionsFrame, FormStorage());
        FPermissionsFrame->OnChanged = [this](TPermitionsFrame*) { SetModifiedState(true); };
    }
    // Only an object the database has: a new one holds no privileges yet.
    if (!IsExistingObject() || GetObjectName().isEmpty()) {
        FPermissionsFrame->setEnabled(false);
        return;
    }
    FPermissionsFrame->setEnabled(true);
    // The pane is filled once per object name; clearing FPermissionsObject is the way to force a
    // new read.
    if (FPermissionsObject == GetObjectName())
        return;
    // A cancelled load throws from here. The name is recorded only afterwards, so the next showing
    // of the page loads again.
    if (!FProjectLoaded)
        RefreshProjectObjects();
    FPermissionsObject = GetObjectName();
    const int32_t kind = ObjectTypeToNodeKind(TIFDBObject(GetObjectType()));
    SetPermissionsObject(FPermissionsFrame, FProject.get(),
                         GetObjectExplorerPath(FProject.get(), GetObjectName(), GetObjectType()), kind);
}

// Null when there is no database or it is of another class; callers have to test for it.
TIFDatabase* TfmDBObject::GetTargetDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

int32_t TfmDBObject::GetObjectKind() const
{
    const TEditedKind* kind = EditedKind();
    return kind ? kind->ObjectKind : TfmBaseDBObject::GetObjectKind();
}

QString TfmDBObject::GetKindCaption() const
{
    const TEditedKind* kind = EditedKind();
    return kind ? Loc(kind->CaptionId, kind->Caption) : TfmBaseDBObject::GetKindCaption();
}

int32_t TfmDBObject::GetObjectType() const
{
    const TEditedKind* kind = EditedKind();
    return kind ? kind->ObjectType : -1;
}

// Falls back in steps: the singular caption when the kind has no plural, the server's plural when
// it gives one, else the built-in text.
QString TfmDBObject::GetKindPluralCaption() const
{
    const TEditedKind* kind = EditedKind();
    if (!kind || !kind->PluralCaption)
        return GetKindCaption();
    TBaseServer* server = GetBaseServer();
    const QString caption = server ? server->GetKindPluralCaption(kind->PluralNodeKind) : QString();
    return caption.isEmpty() ? QString::fromLatin1(kind->PluralCaption) : caption;
}

// The collection of the window's own project, which compiling changes. GetObjectCollection returns
// the database's registered one instead.
TRefreshableMetaCollection* TfmDBObject::GetKindCollection() const
{
    return FProject ? FProject->GetObjectCollection(GetObjectType()) : nullptr;
}

// Changes made under the lock come from loading code and leave the modified state alone.
void TfmDBObject::ControlChanged()
{
    if (FHandlersLock == 0)
        SetModifiedState(true);
}

// Locks nest: two locks and two unlocks give one BeginLoad at the first lock and one EndLoad at
// the last unlock.
void TfmDBObject::LockChangeHandlers()
{
    if (FHandlersLock++ == 0)
        BeginLoad();
}

void TfmDBObject::UnlockChangeHandlers()
{
    // An unlock without a lock is ignored; a negative count would keep ControlChanged from ever
    // marking the window modified.
    if (FHandlersLock == 0)
        return;
    if (--FHandlersLock == 0)
        EndLoad();
}

bool TfmDBObject::RunWindowWork(const std::function<void()>& work)
{
    // The guard resets the flag even when the work throws. Callers that must know of a cancelled
    // run test the result for false.
    FLoadingServer = true;
    const auto done = qScopeGuard([this] { FLoadingServer = false; });
    TIFDatabase* db = GetTargetDatabase();
    return RunModelWork(
        db, work,
        [db] {
            if (db)
                if (TpFIBDatabase* fib = db->GetFIBDatabase())
                    fib->CancelOperation();
        },
        ClientPanel(), 300);
}

// The names are read once, on first use while connected. The result of the run is not tested, so
// after a cancelled read the collection comes back with the names it has.
TMetaItemsCollection* TfmDBObject::GetObjectCollection()
{
    TIFDatabase* db = GetTargetDatabase();
    auto* collection = db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(GetObjectType()))
                          : nullptr;
    if (collection && db->GetConnected() && !collection->IsNamesRefreshed())
        RunWindowWork([collection] { collection->RefreshNames(); });
    return collection;
}

// Without options, names count as case sensitive.
bool TfmDBObject::CaseSensitiveNames() const
{
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    return !options || options->ObjectListCaseSens;
}

void TfmDBObject::UpdateObjectList()
{
    if (!IsExistingObject())
        return;
    FillObjectList(false);
    if (ListedObjectCount() == 0 || IsLoadingObject() || GetObjectName().isEmpty())
        return;
    // If the edited object is no longer listed, the window goes over to the name selected in the
    // list after HandleMissingObject, provided it is not empty and differs, and the beep tells the
    // user.
    if (!SelectObjectInList(GetObjectName(), false)) {
        HandleMissingObject();
        const QString first = GetSelectedObjectName(tlcObject);
        if (!first.isEmpty() && first != GetObjectName())
            RenameObject(first);
        QApplication::beep();
    }
    RefreshExplorerPane();
}

int TfmDBObject::GetStartPageIndex() const
{
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    return options && options->OpenEditTab ? Pages->indexOf(tsObject) : -1;
}

void TfmDBObject::ObjectActionsUpdate()
{
    TfmBaseDBObject::ObjectActionsUpdate();
    // Printing needs the metadata print dialog.
    PrintAction()->setEnabled(IsLoaded() && HasCreator(creators::kPrintMetadata));
    ShowEnabledBaseNavItems();
    UpdateRefreshCaption();
}

void TfmDBObject::RestoreLayout()
{
    TfmBaseDBObject::RestoreLayout();
    // Only windows that implement the explorer interface get the pane, and it needs a database to
    // show.
    if (!dynamic_cast<IExplorerOwner*>(this) || !GetDatabase())
        return;
    CreateExplorerFrame(FExplorerFrame, this, NavBar(), GetDatabase());
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    TIBTableEditorOptions* table = options ? options->GetTableEditor() : nullptr;
    // Without table editor options the group is shown.
    FExplorerFrame->SetGroupVisible(!table || table->ShowObjExplorer);
    FExplorerFrame->Refresh();
}

void TfmDBObject::SaveLayout()
{
    TfmBaseDBObject::SaveLayout();
    SavePermissionLayout(FPermissionsFrame, FormStorage());
}

void TfmDBObject::RefreshExplorerPane()
{
    if (FExplorerFrame)
        FExplorerFrame->Refresh();
}

int TfmDBObject::ExplorerGroupHeight(TNavBarGroup* group, int minimum) const
{
    return GetNavBarGroupTop(group, minimum);
}

void TfmDBObject::SetDatabase(TMetaDatabase* database)
{
    // Null for a database of another class; the project then stays empty, but the base class still
    // gets the database.
    auto* source = qobject_cast<TIFDatabase*>(database);
    if (!database || database == GetDatabase())
        return;
    TIFDatabase* previous = GetTargetDatabase();
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    project->FullKinds = 0;
    project->NameKinds = 0;
    if (source) {
        project->Assign(source);
        project->SetDefinitionOptions(source->DefinitionOptions());
    }
    // The local pointer now keeps the former project alive until this method ends, so both ways
    // back below can swap it in again. The cleared flags make whichever project remains be read
    // anew.
    std::swap(FProject, project);
    FObjectLoaded = false;
    FProjectLoaded = false;
    FPermissionsObject.clear();
    // GetRelatedObjectTypes reads this page's visibility to choose what to load, so it is settled
    // before the base class switches the database.
    Pages->setTabVisible(Pages->indexOf(tsPermissions), SupportsPermissions(database));
    try {
        TfmBaseDBObject::SetDatabase(database);
    } catch (...) {
        // The base class refused the database, so the former project returns and the exception
        // goes on to the caller.
        std::swap(FProject, project);
        throw;
    }
    FPreviousDatabase = previous;
    // A database without objects of the kind (its selector lists none): back to the
    // previous one.
    if (previous && IsExistingObject() && source && source->GetConnected() && ListedObjectCount() == 0) {
        const QString text = LocalizeFormat(QStringLiteral("sDatabaseWoViewsPrev"),
                                            QStringLiteral("The database has no %s. Previous "
                                                           "database will be applied!"),
                                            {GetKindPluralCaption()});
        ObjectRestoreDialogs().Information(text);
        // The former project must be in place before the base class goes back to its database. The
        // base method is called directly, since this override would build yet another project.
        std::swap(FProject, project);
        FNoSaveQuestion = true;
        const auto asking = qScopeGuard([this] { FNoSaveQuestion = false; });
        TfmBaseDBObject::SetDatabase(previous);
        // Tells the caller that the switch did not happen; the user has already seen the message.
        throw EQuietException(QStringLiteral("No objects of the kind"));
    }
}

void TfmDBObject::RefreshProjectObjects()
{
    if (!FProject || !GetTargetDatabase())
        return;
    TIFProject* project = FProject.get();
    const uint32_t kinds = GetRelatedObjectTypes();
    // The kind's other objects by name (what a new name must not take), the edited one in
    // full: a full load of every object would read each of them.
    const QByteArray name = IsExistingObject() ? GetObjectName().toUtf8() : QByteArray();
    auto* collection = qobject_cast<TMetaItemsCollection*>(GetKindCollection());
    // The lookup has to follow LoadObjects, which brings in the names. A cancelled run throws
    // before FProjectLoaded is set, so an unfinished load is not taken for a full one.
    if (!RunWindowWork([project, kinds, name, collection] {
            project->LoadObjects(0, kinds, 0);
            if (collection && !name.isEmpty())
                if (auto* object = qobject_cast<TMetaObject*>(collection->FindByName(name, -1)))
                    object->Refresh();
        }))
        throw EQuietException(QStringLiteral("Loading cancelled"));
    // Freshly read data must not count as changes to compile.
    project->ClearModifications(false);
    FProjectLoaded = true;
}

uint32_t TfmDBObject::GetRelatedObjectTypes() const
{
    // One bit per type: type 3 gives 1 << 3 = 8. From 32 up the shift would exceed the 32-bit
    // mask, so such types give 0.
    uint32_t kinds = GetObjectType() < 32 ? (1u << GetObjectType()) : 0;
    // The further kinds are loaded only when the permissions page is available, which keeps
    // loading shorter for other windows.
    if (Pages->isTabVisible(Pages->indexOf(tsPermissions)))
        kinds |= 0x0F008804u;
    return kinds;
}

// Searches the window's project; null for an empty name or an unknown object. FindRegisteredObject
// does the same in the database's registered collection.
TMetaObject* TfmDBObject::FindProjectObject(const QString& name) const
{
    auto* collection = qobject_cast<TMetaItemsCollection*>(GetKindCollection());
    if (!collection || name.isEmpty())
        return nullptr;
    return qobject_cast<TMetaObject*>(collection->FindByName(name.toUtf8(), -1));
}

TMetaObject* TfmDBObject::FindRegisteredObject(const QString& name, bool refreshNames) const
{
    TIFDatabase* db = GetTargetDatabase();
    auto* collection = db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(GetObjectType()))
                          : nullptr;
    if (!collection || name.isEmpty())
        return nullptr;
    // The cast is needed because RunWindowWork changes the loading flag, while this lookup is
    // const for its callers.
    if (refreshNames && db->GetConnected() && !collection->IsNamesRefreshed())
        const_cast<TfmDBObject*>(this)->RunWindowWork([collection] { collection->RefreshNames(); });
    return qobject_cast<TMetaObject*>(collection->FindByName(name.toUtf8(), -1));
}

TResultsFrame* TfmDBObject::ResultsPaneOn(TResultsFrame*& results, QWidget* page)
{
    // The caller's pointer is filled on the first call and reused later.
    if (!results)
        CreateResultsPane(results, this, page, NavBar(), nullptr);
    // The index test keeps a pane that is already in the layout from being added a second time.
    if (results && results->parentWidget() == page && page->layout()->indexOf(results) < 0)
        page->layout()->addWidget(results);
    return results;
}

bool TfmDBObject::FindObjectInDatabase(const QString& name)
{
    return FindRegisteredObject(name, true) != nullptr;
}

TMetaObject* TfmDBObject::GetMetaObject(bool refresh)
{
    TMetaObject* object = FindProjectObject(GetObjectName());
    // A new object has nothing on the server to read again.
    if (object && refresh && !object->IsNew())
        RunWindowWork([object] { object->Refresh(); });
    return object;
}

QString TfmDBObject::GetStoredDescription()
{
    // The load can return early, for instance when the window is modified; the text then comes
    // from what the project holds, or is empty without an object.
    if (!FObjectLoaded)
        LoadObjectState();
    TMetaObject* object = FindProjectObject(GetObjectName());
    return object ? object->GetCommentText() : QString();
}

// Fills the window once from the stored object. A modified window is left alone, since loading
// would overwrite the user's input.
void TfmDBObject::LoadObjectState()
{
    if (FObjectLoaded || GetModifiedState())
        return;
    if (!IsExistingObject()) {
        FObjectLoaded = true;
        return;
    }
    // A restore loads the stored object itself and sets FObjectLoaded, so nothing is left to do
    // after it.
    if (RestoreQuickSave())
        return;
    RefreshProjectObjects();
    TMetaObject* object = FindProjectObject(GetObjectName());
    // FObjectLoaded stays false, so a later call looks for the object again.
    if (!object)
        return;
    LockChangeHandlers();
    const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
    edName->setText(QString::fromUtf8(object->GetName()));
    LoadFromObject(object);
    FObjectLoaded = true;
}

void TfmDBObject::RefreshObject()
{
    if (IsRefreshing() || GetObjectName().isEmpty())
        return;
    // Without this, LoadObjectState would return at once and the window would keep its old
    // content.
    FObjectLoaded = false;
    TfmBaseDBObject::RefreshObject();
}

bool TfmDBObject::OpenObject(const QString& name, TMetaDatabase* database)
{
    FObjectLoaded = false;
    // RestoreQuickSave sets this flag if the base opening leads to a restore, so it has to be
    // cleared first.
    FRestored = false;
    const bool result = TfmBaseDBObject::OpenObject(name, database);
    // Restored input stays modified past the opening's own reset.
    if (FRestored)
        SetModifiedState(true);
    FRestored = false;
    // Compile adds the object's state to the history once per opening, before its first change.
    FFirstCompile = true;
    FLastName = name;
    UpdateRefreshCaption();
    return result;
}

void TfmDBObject::NewObject(const QString& name, TMetaDatabase* database)
{
    FObjectLoaded = false;
    // Held over the base call so that filling in the initial values does not mark the window
    // modified.
    LockChangeHandlers();
    const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
    TfmBaseDBObject::NewObject(name, database);
    // A new object has no stored state, so a later LoadObjectState must not try to read one.
    FObjectLoaded = true;
    UpdateRefreshCaption();
}

void TfmDBObject::SetDescriptionSaved(bool value)
{
    TfmBaseDBObject::SetDescriptionSaved(value);
    // An unsaved description modifies the whole object. A saved one does not clear the state, as
    // other input may still be pending.
    if (!value)
        SetModifiedState(true);
}

// A null widget means that the check found no bad entry. Otherwise the result is false, and the
// focus moves there only on request.
bool TfmDBObject::EntryValid(QWidget* failed, bool focus)
{
    if (!failed)
        return true;
    if (focus) {
        Pages->setCurrentWidget(tsObject);
        failed->setFocus();
    }
    return false;
}

// Compile calls this with focus; GetDDLText calls it without, so that producing the text does not
// move the user to another page. On failure the caption still holds its accelerator marks.
bool TfmDBObject::ValidateInput(QString& fieldCaption, bool focus)
{
    QString name = edName->text().trimmed();
    auto* collection = qobject_cast<TMetaItemsCollection*>(GetKindCollection());
    TMetaObject* current = IsExistingObject() ? FindProjectObject(GetObjectName()) : nullptr;
    // An unchanged name of the object itself is its own.
    const bool own = current && QString::fromUtf8(current->GetName()) == name;
    if (!name.isEmpty() &&
        (own || CheckNewObjectName(name, GetObjectType(), collection, current, !IsExistingObject()))) {
        // Writes the trimmed name back, so " ORDERS " becomes "ORDERS". The lock keeps this
        // correction from counting as an edit.
        if (edName->text() != name) {
            LockChangeHandlers();
            edName->setText(name);
            UnlockChangeHandlers();
        }
        return true;
    }
    if (focus) {
        Pages->setCurrentWidget(tsObject);
        edName->setFocus();
    }
    fieldCaption = laName ? laName->text() : Loc("sNameLabel", "&Name");
    return false;
}

// Returns false while the change has not been applied, and true once it has, even if the reload
// afterwards fails.
bool TfmDBObject::Compile()
{
    if (!FProject || !GetKindCollection())
        return false;
    // The model's collection must hold the object (and, for a new one, the names it must
    // not take) before it changes.
    if (IsExistingObject() && !FObjectLoaded)
        LoadObjectState();
    if (!FProjectLoaded)
        RefreshProjectObjects();
    QString caption;
    if (!ValidateInput(caption, true)) {
        ObjectEditorDialogs().Error(
            Loc("sInvalidFieldInput", "There is an error in entry field '%s'.")
                .replace(QStringLiteral("%s"), WithoutAccelerator(caption)));
        return false;
    }
    const QString oldName = GetObjectName();
    const QString newName = edName->text().trimmed();
    const bool wasNew = !IsExistingObject();
    auto* collection = qobject_cast<TMetaCollection*>(GetKindCollection());
    TMetaObject* object = nullptr;
    // A new object joins the project's collection before the input is applied; release takes it
    // out again if that fails.
    if (wasNew) {
        object = collection ? collection->Add() : nullptr;
        if (object)
            object->SetName(newName.toUtf8());
    } else {
        object = FindProjectObject(oldName);
    }
    if (!object)
        return false;
    // The history entry must be made before the name and input below change the object.
    if (FFirstCompile && !wasNew) {
        FProject->AddHistory(object, false);
        FFirstCompile = false;
    }
    if (QString::fromUtf8(object->GetName()) != newName)
        object->SetName(newName.toUtf8());
    // The input and the change reach the model; a failure leaves the model as it was.
    const auto release = [&](bool noItem) {
        // Drops the pending statements first. A new or vanished object then leaves the project,
        // while an existing one has its changes cancelled.
        FProject->CompileSequence()->Clear();
        if (wasNew || noItem) {
            if (collection)
                collection->DeleteItem(collection->IndexOfObject(object), false);
        } else {
            object->CancelChanges();
            object->ClearModifications(false);
        }
        FProject->ClearModifications(false);
        // The project's copy goes back to the stored state; the window keeps the input.
        if (!wasNew)
            try {
                RefreshProjectObjects();
            } catch (const std::exception&) {
                // The project could not be read again, so the next compile loads it before use.
                FProjectLoaded = false;
            }
    };
    try {
        ApplyToMetaItem(object);
        const bool described = Pages->isTabVisible(Pages->indexOf(tsDescription));
        if (described)
            object->SetComment(NormalizeDescriptionLineBreaks(DescriptionText()));
        // A new object's description is created with it.
        const TObjectDefinitionOptions saved = FProject->DefinitionOptions();
        if (described)
            FProject->SetDefinitionOptions(saved | odoShowDescriptions);
        // This guard ends with the try block, so the options are already back when a handler below
        // calls release and reloads.
        const auto restore = qScopeGuard([&] { FProject->SetDefinitionOptions(saved); });
        FProject->ApplyCompileSequence();
    } catch (const ENoItem&) {
        // The object no longer exists, so it is removed from the project instead of being rolled
        // back.
        release(true);
        return false;
    } catch (const EQuietException&) {
        // Quiet exceptions end the compile without a message.
        release(false);
        return false;
    } catch (const std::exception& e) {
        release(false);
        ObjectEditorDialogs().Error(QString::fromUtf8(e.what()));
        return false;
    }
    // The database already has the change, so a failure from here on is only reported and does not
    // turn the result into false.
    try {
        ReloadAfterCompile(newName, oldName, wasNew);
    } catch (const EQuietException&) {
    } catch (const std::exception& e) {
        ObjectEditorDialogs().Error(QString::fromUtf8(e.what()));
    }
    return true;
}

void TfmDBObject::ReloadAfterCompile(const QString& newName, const QString& oldName, bool wasNew)
{
    FProject->ClearModifications(false);
    SetModifiedState(false);
    SetDescriptionSaved(true);
    FObjectLoaded = false;
    // The registered model learns the change: names, then the object itself, which may
    // take a moment to appear.
    TIFDatabase* db = GetTargetDatabase();
    auto* registered = db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(GetObjectType()))
                          : nullptr;
    // Keeps an exception from the work until the window has taken the new name and AfterCompile
    // has run.
    std::exception_ptr failure;
    if (registered) {
        const QByteArray key = newName.toUtf8();
        const int delay = ReloadRetryDelayMs();
        RunWindowWork([&] {
            try {
                registered->RefreshNames();
                // Up to 5 tries with the set delay; the ENoItem thrown inside is what asks for the
                // next one.
                RefreshRetryingMissing(
                    [&] {
                        auto* item = qobject_cast<TMetaObject*>(registered->FindByName(key, -1));
                        if (!item)
                            throw ENoItem(newName);
                        item->Refresh();
                    },
                    newName, 5, delay);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    }
    if (newName != GetObjectName())
        TfmBaseDBDependObject::SetObjectName(newName);
    FLastName = newName;
    // An empty old name tells that the object was created rather than changed.
    AfterCompile(wasNew ? QString() : oldName, true);
    // Compile shows the message. FObjectLoaded is already false, so the window still loads again
    // later.
    if (failure)
        std::rethrow_exception(failure);
    // The window shows the object as the server has it now; the privileges too.
    FObjectLoaded = false;
    FProjectLoaded = false;
    if (FPermissionsFrame && !FPermissionsObject.isEmpty()) {
        // Forgetting the name makes RefreshPermissions fill the pane again although the object's
        // name may be unchanged.
        FPermissionsObject.clear();
        if (auto* grants = db ? db->GetObjectCollection(ifobGrant) : nullptr)
            RunWindowWork([grants] { grants->Refresh(); });
    }
    SetModifiedState(false);
    // Runs with both loaded flags cleared, so the project is read again before the controls are
    // filled.
    RefreshObject();
    RefreshPermissions();
}

// Produces the text from a temporary object, so neither the project's object nor the database is
// changed. Invalid input or a missing stored object gives an empty text.
QString TfmDBObject::GetDDLText() const
{
    auto* self = const_cast<TfmDBObject*>(this);
    QString caption;
    if (!FProject || !self->ValidateInput(caption, false))
        return {};
    // A stand-alone copy of the object, changed as the window shows it.
    TRefreshableMetaCollection* slot = nullptr;
    // The call hands the collection back through the slot; the unique pointer then owns it and
    // frees it on each way out.
    FProject->CreateObjectCollection(slot, GetObjectType(), false);
    std::unique_ptr<TRefreshableMetaCollection> temporary(slot);
    auto* collection = qobject_cast<TMetaCollection*>(temporary.get());
    if (!collection)
        return {};
    QString text;
    try {
        TMetaObject* object = collection->Add();
        if (IsExistingObject()) {
            TMetaObject* stored = FindProjectObject(GetObjectName());
            if (!stored)
                return {};
            // Starts from the stored object, so properties that the window does not show are taken
            // over too; the input then goes on top.
            object->AssignAsNew(stored);
        }
        object->SetName(edName->text().trimmed().toUtf8());
        self->ApplyToMetaItem(object);
        if (Pages->isTabVisible(Pages->indexOf(tsDescription)))
            object->SetComment(NormalizeDescriptionLineBreaks(DescriptionText()));
        object->ClearModifications(false);
        const TObjectDefinitionOptions saved = FProject->DefinitionOptions();
        // The option is meant for this text only; the guard restores the former set even after an
        // exception.
        FProject->SetDefinitionOptions(saved | odoSetGenerators);
        const auto restore = qScopeGuard([&] { FProject->SetDefinitionOptions(saved); });
        object->GetDefinitionText(text);
    } catch (const std::exception& e) {
        ObjectEditorDialogs().Error(QString::fromUtf8(e.what()));
        return {};
    }
    return text;
}

// With separate layouts the section is the tool key plus the encoded object name, otherwise the
// tool key plus "\Common". Missing options count as separate.
QString TfmDBObject::GetStorageSection(int index) const
{
    const QString key = GetToolRegistryKey();
    if (key.isEmpty())
        return {};
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    if (!options || options->KeepLayoutSeparately) {
        // The last opened or compiled name stands in when the window has no current object name.
        const QString name = GetObjectName().isEmpty() ? FLastName : GetObjectName();
        if (name.isEmpty())
            return {};
        return key + QLatin1Char('\\') + EncodeRegistryKeyName(name);
    }
    return key + QStringLiteral("\\Common");
}

// Empty unless set; FormClose then asks the database itself.
std::function<bool(TIFDatabase*)>& TfmDBObject::ConnectionLostProbe()
{
    static std::function<bool(TIFDatabase*)> probe;
    return probe;
}

// A missing key or value, or one that cannot be read, counts as no mark.
bool TfmDBObject::LostMark() const
{
    const QString root = GetStorageRoot();
    const QString section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return false;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(root + QLatin1Char('\\') + section))
        return false;
    try {
        return reg.ValueExists(QStringLiteral("Lost")) && reg.ReadBool(QStringLiteral("Lost"));
    } catch (const std::exception&) {
        return false;
    }
}

void TfmDBObject::SetLostMark(bool value)
{
    const QString root = GetStorageRoot();
    const QString section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return;
    TRegistry reg;
    // The key is created if it does not exist yet.
    if (reg.OpenKey(root + QLatin1Char('\\') + section, true))
        reg.WriteBool(QStringLiteral("Lost"), value);
}

bool TfmDBObject::GetQuickSaveText(QStringList& lines)
{
    if (!HasQuickSaveValue())
        return false;
    lines = GetValueLines();
    return true;
}

void TfmDBObject::QuickLoadText(const QStringList& lines)
{
    LockChangeHandlers();
    SetValueLines(lines);
    UnlockChangeHandlers();
    // Comes after the unlock and is set explicitly, because under the lock the changed controls
    // did not mark the window.
    SetModifiedState(true);
}

bool TfmDBObject::SaveQuickDescription(QStringList& lines)
{
    if (!Pages->isTabVisible(Pages->indexOf(tsDescription)))
        return false;
    lines = DescriptionText().split(QLatin1Char('\n'));
    // Splitting at the line feed leaves a carriage return at the end: "a\r\nb" first gives "a\r"
    // and "b". QuickLoadDescription puts both characters back when joining.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return true;
}

void TfmDBObject::QuickLoadDescription(const QStringList& lines)
{
    SetDescriptionText(lines.join(QStringLiteral("\r\n")));
}

QString TfmDBObject::RestoreQuestion() const
{
    TIFDatabase* db = GetTargetDatabase();
    // The name appears as it would be written in SQL for the database's dialect, and it fills both
    // the first and the last placeholder.
    const QString quoted =
        db ? QuoteNameForDialect(db->GetSQLDialect(), GetObjectName(), true) : GetObjectName();
    return LocalizeFormat(
        QStringLiteral("sConfirmRestoreChanges"),
        QStringLiteral("Last time %s was closed abnormally because connection loss with database "
                       "%s has occured. Your changes were saved. Do you wish to restore your "
                       "changes in the %s?"),
        {quoted, db ? QString::fromUtf8(db->GetAlias()) : QString(), quoted});
}

QString TfmDBObject::NeverRestoreText()
{
    return Loc("sNeverAutoRestore", "Never restore object changes automatically");
}

// Returns true only when the saved input was put into the window; on false, LoadObjectState goes
// on with a normal load.
bool TfmDBObject::RestoreQuickSave()
{
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    // FRestoring stops a second restore from starting inside a running one. The mark is tested
    // last, so the registry is read only when restoring is allowed.
    if (FRestoring || (options && !options->RestoreChangesAfterLostConnect) || !LostMark())
        return false;
    FRestoring = true;
    const auto done = qScopeGuard([this] { FRestoring = false; });
    const QString text = RestoreQuestion();
    bool never = false;
    const bool yes = ObjectRestoreDialogs().YesNoWithCheck(
        text, NeverRestoreText(), never);
    // The tick counts with either answer: with Yes this restore still runs, but later ones are not
    // offered.
    if (options && never)
        options->RestoreChangesAfterLostConnect = false;
    if (!yes)
        return false;
    // The object as stored first, then the saved input over it.
    RefreshProjectObjects();
    if (TMetaObject* object = FindProjectObject(GetObjectName())) {
        LockChangeHandlers();
        edName->setText(QString::fromUtf8(object->GetName()));
        LoadFromObject(object);
        UnlockChangeHandlers();
    }
    // Set before QuickLoad, so that a look at the stored description meanwhile does not load the
    // object again. FRestored makes OpenObject mark the window modified once more.
    FObjectLoaded = true;
    FRestored = true;
    // The saved input over it, without the quick-load question; it marks the window
    // modified.
    SuppressModifiedState(false);
    QuickLoad();
    // Cleared only after QuickLoad has returned; if that throws, the mark remains for another
    // attempt.
    SetLostMark(false);
    SetModifiedState(true);
    return true;
}

bool TfmDBObject::AskQuickLoad()
{
    // During a restore the user has already agreed, so a second question is skipped.
    return FRestoring || TfmBaseDBObject::AskQuickLoad();
}

void TfmDBObject::FormClose()
{
    TIFDatabase* db = GetTargetDatabase();
    // A probe that is set decides instead of the database.
    const bool lost = db && (ConnectionLostProbe() ? ConnectionLostProbe()(db) : db->IsConnectionLost());
    if (IsExistingObject() && !GetObjectName().isEmpty()) {
        // Only unsaved input together with a lost connection is kept for a restore. Other closings
        // of an existing object clear the mark, so old input is not offered again.
        if (IsModified() && lost) {
            QuickSave();
            SetLostMark(true);
        } else {
            SetLostMark(false);
        }
    }
    // The results pane settles its grid now, while the window still stands: a question it
    // asks must not run inside the window's destruction.
    for (TResultsFrame* results : findChildren<TResultsFrame*>())
        results->EndTransactionOnClose();
    TfmBaseDBObject::FormClose();
}

} // namespace harlock
