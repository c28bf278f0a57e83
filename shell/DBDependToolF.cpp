/*
 * Gives a tool window a project of its own, built from a source database, and moves edits from
 * that project back to the source. SetDatabase builds the project and hands it to the base class,
 * DatabaseActivated fills it through LoadProject, and SaveChanges applies it and refreshes the
 * collection. FProject is the state these steps share: while it is null the source, sequence and
 * collection getters return null, and loading and saving do nothing. Switching the database and
 * closing the window both pass through AskSaveChanges first, so an unwanted answer or a failed
 * save stops them.
 */
#include "shell/DBDependToolF.h"

#include "shell/ChildWindowOptions.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

#include <QBoxLayout>
#include <QCursor>
#include <QMenu>

#include <memory>

namespace harlock {

namespace {

// Returns the address of the setting, not its value, so that AskSaveChanges can also write the
// user's choice back through it. Null when there are no confirmations, which callers treat as "do
// not ask".
bool* SaveObjectConfirmation()
{
    TBaseConfirmations* confirmations = AppConfirmations();
    return confirmations ? &confirmations->SaveObject : nullptr;
}

// Turns a kind into its bit: 3 gives 8, while -1 and 32 give 0. The range check is needed because
// shifting a 32-bit value by a negative count or by 32 and more is undefined.
uint32_t KindMask(int32_t kind)
{
    return kind >= 0 && kind < 32 ? (1u << kind) : 0u;
}

} // namespace

TfmDBDependTool::TfmDBDependTool(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setMinimumSize(640, 480);
    resize(784, 562);
    aRefresh = ObjectActions()->Add(QStringLiteral("aRefresh"), QStringLiteral("Refresh"));
    aRefresh->SetCategory(QStringLiteral("Object"));
    aRefresh->SetHint(QStringLiteral("Refresh"));
    aRefresh->SetImageIndex(34);
    // Standard exceptions end here, since an action handler is called from event code that has
    // nobody to report them to.
    aRefresh->OnExecute = [this](TAction*) {
        try {
            Refresh();
        } catch (const std::exception& error) {
            if (OnSaveError)
                OnSaveError(error);
            else if (IServerKind* kind = GetServerKind())
                kind->ShowDatabaseError(error, objectName());
        }
    };
    nbiRefresh = NavBar()->AddItem(QStringLiteral("nbiRefresh"), QStringLiteral("Refresh"));
    SetNavBarItemAction(nbiRefresh, aRefresh);
    DatabaseGroup()->AddLink(nbiRefresh);
    ngTools = NavBar()->AddGroup(QStringLiteral("ngTools"), QStringLiteral("Tools"));

    FBars = new TBarManager(this, QStringLiteral("bm"));
    FToolsBar = AddTopIconBar(FBars, QStringLiteral("Tools"), QStringLiteral("Tools"));
    TBarItemLinks& links = FToolsBar->ItemLinks();
    links.BeginUpdate();
    auto* databases = FBars->AddItem<TBarButton>(QStringLiteral("bbDBList"));
    databases->SetCaption(QStringLiteral("Databases"));
    databases->SetHint(QStringLiteral("Select Database"));
    databases->SetImageIndex(0);
    databases->OnClick = [this](TBarItem*) {
        DatabaseListMenu()->popup(QCursor::pos());
    };
    links.Add(databases);
    // The first button that is really added opens a new group after the database button. The flag
    // is cleared only after an add, so when aCompile is not found, aRefresh opens the group
    // instead.
    bool groupStart = true;
    for (const char* name : {"aCompile", "aRefresh", "aDefaultSize", "aSQLHelp"}) {
        TAction* action = ObjectActions()->Find(QString::fromLatin1(name));
        if (!action)
            continue;
        // Skipping the first letter of the action's name gives the button's name: "aCompile"
        // becomes "bbCompile".
        auto* button = FBars->AddItem<TBarButton>(QStringLiteral("bb") + QString::fromLatin1(name + 1));
        button->SetAction(action);
        links.Add(button, groupStart);
        groupStart = false;
    }
    links.EndUpdate();
}

// The window owns its project. The source database belongs to others and is left alone.
TfmDBDependTool::~TfmDBDependTool()
{
    delete FProject;
}

bool TfmDBDependTool::CanProcessObject(QString&, bool&) { return true; }

TIFDatabase* TfmDBDependTool::GetToolDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

TIFDatabase* TfmDBDependTool::GetSourceDatabase() const
{
    return FProject ? FProject->Source() : nullptr;
}

TIFCompileSequence* TfmDBDependTool::GetCompileSequence() const
{
    return FProject ? FProject->CompileSequence() : nullptr;
}

// The check for no kind comes before the lookup, because NoToolKind is an ordinary number (29)
// that the project would otherwise be asked for as if it were a real kind.
TRefreshableMetaCollection* TfmDBDependTool::GetToolCollection() const
{
    if (!FProject || GetToolObjectKind() == NoToolKind)
        return nullptr;
    return FProject->GetObjectCollection(GetToolObjectKind());
}

int TfmDBDependTool::GetCurrentPageIndex() const
{
    TPageControl* pages = GetPageControl();
    return pages ? pages->ActivePageIndex() : -1;
}

// The modified state and the pending modifications are cleared after the refresh, so marks set
// while the collection is being refilled do not count as user edits. When the refresh throws,
// neither is cleared and the window still counts as modified.
void TfmDBDependTool::RefreshObjects()
{
    if (TRefreshableMetaCollection* collection = GetToolCollection())
        collection->Refresh();
    SetModifiedState(false);
    if (FProject)
        FProject->ClearModifications(false);
}

void TfmDBDependTool::ClearCompileSequence()
{
    if (TIFCompileSequence* sequence = GetCompileSequence())
        sequence->Clear();
}

void TfmDBDependTool::ObjectChanged() { SetModifiedState(true); }

void TfmDBDependTool::ObjectActionsUpdate()
{
    TfmBaseDBDependTool::ObjectActionsUpdate();
    // The connection of the source decides, since the project is filled from there.
    aRefresh->setEnabled(FProject && FProject->Source() && FProject->Source()->GetConnected());
    UpdateNavBarGroupItems(DatabaseGroup(), false);
    UpdateNavBarGroupItems(ngTools, false);
}

QString TfmDBDependTool::GetWindowText() const { return GetObjectName(); }

// Builds the title from the object name, for example "New EMP - [Sales]" for an object that is not
// loaded, with the source's alias in brackets. The alias comes from the source, as the window's
// own database is the project.
void TfmDBDependTool::UpdateCaption()
{
    QString caption = GetWindowText();
    if (!IsLoaded())
        caption = LocalizeMessage(QStringLiteral("sNew"), QStringLiteral("New")) + QLatin1Char(' ') + caption;
    if (TIFDatabase* source = GetSourceDatabase())
        caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(source->GetAlias()));
    setWindowTitle(caption);
    TfmBaseDBDependTool::UpdateCaption();
}

void TfmDBDependTool::AdjustToServerVersion(bool flag)
{
    if (FProject && FProject->Source())
        AdjustControlsToServer(this, FProject->Source(), flag);
    else
        TfmBaseDBDependTool::AdjustToServerVersion(flag);
}

void TfmDBDependTool::MakeDatabaseCurrent()
{
    if (ChildWindowHooks().SetCurrentDatabase && GetSourceDatabase())
        ChildWindowHooks().SetCurrentDatabase(GetSourceDatabase());
}

// Despite its name this leads from a project to the source behind it; other databases go to the
// base class. SetDatabase and SameDatabase rely on it to treat a project and its source as one
// database.
TMetaDatabase* TfmDBDependTool::GetProject(TMetaDatabase* database) const
{
    if (auto* project = qobject_cast<TIFProject*>(database); project && project->Source())
        return project->Source();
    return TfmBaseDBDependTool::GetProject(database);
}

// With a project only its source matches, and null never does. Without one the window's own
// database is compared directly, so null matches a window that has no database.
bool TfmDBDependTool::IsForDatabase(TMetaDatabase* database) const
{
    if (FProject)
        return database && database == FProject->Source();
    return database == GetDatabase();
}

// Null equals nothing here, not even another null, so SetDatabase with null runs its whole course
// even when the window has no database yet.
bool TfmDBDependTool::SameDatabase(TMetaDatabase* a, TMetaDatabase* b) const
{
    if (!a || !b)
        return false;
    return TfmBaseDBDependTool::SameDatabase(GetProject(a), GetProject(b));
}

// True means the caller may go on: nothing was modified, the question is turned off, the user
// answered No, or the save succeeded. Cancel and a failed save both give false, and only the
// failed save also sets keepOpen.
bool TfmDBDependTool::AskSaveChanges(bool* keepOpen)
{
    bool* confirm = SaveObjectConfirmation();
    if (IsClosingFlag() || !confirm || !*confirm || !IsModified())
        return true;
    const QString text =
        QuestionOfWindow(this, LocalizeMessage(QStringLiteral("sSaveChanges"), QStringLiteral("Save changes?")));
    bool dontAsk = false;
    const int answer =
        OnAskSave ? OnAskSave(text, dontAsk)
                  : ShowMessageDialogWithCheck(text, mtConfirmation,
                                               MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel), 0,
                                               LocalizeMessage(QStringLiteral("sDontAskAgain"),
                                                               QStringLiteral("Don't ask again")),
                                               dontAsk);
    *confirm = !dontAsk;
    if (answer == mrCancel)
        return false;
    // The modified state is read again because it may have changed while the question was open.
    if (answer == mrYes && IsModified() && !SaveChanges()) {
        if (keepOpen)
            *keepOpen = true;
        return false;
    }
    return true;
}

// Replaces the project in an order that can be undone: the new one is built first, the base class
// switches to it, and only then is the old one deleted. A database that does not lead to a
// TIFDatabase gets no project and is passed to the base class as it is.
void TfmDBDependTool::SetDatabase(TMetaDatabase* database)
{
    if (SameDatabase(GetDatabase(), database))
        return;
    // Cancelling has to leave by an exception, as the method returns nothing. When the switch was
    // started through RunDeferred, the quiet type ends it without a message.
    if (!AskSaveChanges(nullptr))
        throw EQuietException(QStringLiteral("Database switch cancelled"));
    SetModifiedState(false);
    auto* source = qobject_cast<TIFDatabase*>(GetProject(database));
    TIFProject* old = FProject;
    if (old)
        FPreviousSource = old->Source();
    TIFProject* project = nullptr;
    if (source) {
        project = CreateMetaObject<TIFProject>(nullptr);
        project->FullKinds = 0;
        project->NameKinds = 0;
        project->Assign(source);
        // Copying the source may mark the project as changed; a fresh copy has no edits to save.
        project->ClearModifications(false);
    }
    // Set before the base call, so overrides that run during the switch already see the new
    // project. If the base class throws, the old project is put back and the new one deleted.
    FProject = project;
    try {
        TfmBaseDBDependTool::SetDatabase(project ? static_cast<TMetaDatabase*>(project) : database);
    } catch (...) {
        FProject = old;
        delete project;
        throw;
    }
    delete old;
    SetSaveState(true);
    if (project && source->GetConnected())
        Refresh();
}

void TfmDBDependTool::LoadProject()
{
    TIFDatabase* source = GetSourceDatabase();
    if (!FProject || !source || !source->GetConnected())
        return;
    // NoToolKind is mapped to -1 first to get an empty mask; passed on as 29 it would give a valid
    // bit and start a load.
    const uint32_t kinds = KindMask(GetToolObjectKind() == NoToolKind ? -1 : GetToolObjectKind());
    if (kinds == 0)
        return;
    // The kind's bit goes into exactly one of the two masks. Kind 3 gives full 8 and names 0 when
    // the load flag is set, and full 0 and names 8 when it is not.
    const uint32_t full = GetLoadFlag() ? kinds : 0;
    const uint32_t names = GetLoadFlag() ? 0 : kinds;
    TIFProject* project = FProject;
    const int mode = IsRefreshing() ? TMetaProject::LoadFromServer : GetLoadOption();
    // The lambda holds copies of its arguments, so the work does not read the window's members.
    RunProjectLoad([project, full, names, mode] { project->LoadObjects(full, names, mode); });
    project->ClearModifications(false);
}

bool TfmDBDependTool::RunProjectLoad(const std::function<void()>& load)
{
    TIFDatabase* source = GetSourceDatabase();
    FLoadCancelled = false;
    // Without a source the load is not run at all, and that counts as not cancelled.
    if (!source)
        return true;
    const bool done = RunCancellableModelWork(source, load, ClientPanel(), 300);
    FLoadCancelled = !done;
    return done;
}

void TfmDBDependTool::DatabaseActivated()
{
    TfmBaseDBDependTool::DatabaseActivated();
    ClearCompileSequence();
    if (!FProject)
        return;
    FProject->ClearModifications(false);
    LoadProject();
}

// Works in two layers. The outer one reports errors and empties the compile sequence, while the
// inner one puts the backup into the collection when applying or refreshing fails. The result
// becomes true only after the refresh, so changes that were applied but could not be read back
// still count as a failed save.
bool TfmDBDependTool::SaveChanges()
{
    TRefreshableMetaCollection* collection = GetToolCollection();
    if (!collection || GetToolObjectKind() == NoToolKind || !FProject)
        return false;
    TRefreshableMetaCollection* slot = nullptr;
    FProject->CreateObjectCollection(slot, GetToolObjectKind(), false);
    std::unique_ptr<TRefreshableMetaCollection> backup(slot);
    bool result = false;
    try {
        QString error;
        bool flag = false;
        // A refusal is thrown before the inner block, so it is shown like other errors but nothing
        // is restored: the collection has not been touched yet.
        if (!CanProcessObject(error, flag))
            throw Exception(error);
        if (backup)
            backup->Assign(collection);
        AfterCopyTaken(backup.get());
        try {
            // The project's changes go to the source through the compile executor; a project
            // whose own state shows no change still hands over what its collections hold.
            if (FProject->IsModified())
                FProject->ApplyChanges();
            else
                FProject->ApplyCompileSequence();
            StartWait();
            try {
                RefreshObjects();
            } catch (...) {
                // The wait has to end on this path too, before the error travels on to where it
                // may be shown.
                StopWait();
                throw;
            }
            StopWait();
            result = true;
        } catch (...) {
            // Whatever failed, the project keeps the edits it held before the save.
            if (backup) {
                collection->Assign(backup.get());
            }
            throw;
        }
    } catch (const EConnectionLost&) {
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        ShowToolError(error);
    }
    // Reached after success and after the failures handled above, so statements left from one save
    // do not enter the next.
    ClearCompileSequence();
    return result;
}

void TfmDBDependTool::ShowToolError(const std::exception& error)
{
    if (OnSaveError)
        OnSaveError(error);
    else if (IServerKind* kind = GetServerKind())
        kind->ShowDatabaseError(error, objectName());
    else
        ErrorMessage(QString::fromUtf8(error.what()));
}

bool TfmDBDependTool::FormCloseQuery()
{
    bool keepOpen = false;
    // The window is brought to the front only when a question is about to be asked, under the same
    // conditions that AskSaveChanges tests.
    if (!IsClosingFlag() && IsModified()) {
        if (bool* confirm = SaveObjectConfirmation(); confirm && *confirm) {
            raise();
            activateWindow();
        }
    }
    return AskSaveChanges(&keepOpen) && !keepOpen;
}

} // namespace harlock
