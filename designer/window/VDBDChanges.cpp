// The designer window's changes of the database: drops of boxes, fields and foreign keys run
// through the compile dialog, the change history's undo and redo, Compile and Refresh.

#include "designer/window/VDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDProcs.h"
#include "designer/diagram/vDBDRelations.h"
#include "designer/diagram/vDBDTables.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFExplorerActions.h"
#include "shell/BaseChildF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

#include <mutex>

namespace harlock {

namespace {

// A box that stands for no database object.
constexpr int32_t kNoObjectKind = -1;

// The model kind (TIFDBObject) of a node kind the window drops.
int32_t ModelKindOf(int32_t nodeKind)
{
    // A node kind without its own case counts as a table, so a caller that passes an unexpected
    // kind gets the table collection and not an error.
    switch (nodeKind) {
    case nkView:
        return ifobView;
    case nkProcedure:
        return ifobProcedure;
    case nkFunction:
        return ifobFunction;
    default:
        return ifobTable;
    }
}

// Returns -1 when the class of the object has no type code, because ObjectClassToKtOType reports
// that by an exception. BoxClassOf maps -1 to nullptr, so ObjectRemoved ignores such objects
// without a check of its own.
int32_t TypeCodeOf(const TMetaObject* object)
{
    try {
        return int32_t(ObjectClassToKtOType(object->metaObject()));
    } catch (const std::exception&) {
        return -1;
    }
}

// The box class that stands for objects of the type code; nullptr for objects without a box.
const QMetaObject* BoxClassOf(int32_t typeCode)
{
    // Functions are droppable node kinds but have no case here, so the removal of a function from
    // the history touches no box.
    switch (typeCode) {
    case ifobTable:
        return &TvDBDTable::staticMetaObject;
    case ifobView:
        return &TvDBDView::staticMetaObject;
    case ifobProcedure:
        return &TvDBDStoredProc::staticMetaObject;
    default:
        return nullptr;
    }
}

TMetaObject* FindInCollection(TRefreshableMetaCollection* collection, const QString& name)
{
    // The cast turns a null collection, or one of another class, into nullptr, so callers pass the
    // result of GetObjectCollection straight in. To them a missing collection and a missing name
    // look the same.
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    return items ? qobject_cast<TMetaObject*>(items->FindByName(name.toUtf8(), -1)) : nullptr;
}

// Undo recording off for the lifetime of the scope.
struct TNoUndo {
    // The previous value is kept instead of assuming false, so scopes can nest: an inner one that
    // ends leaves recording off for the outer one. The destructor also restores it when an
    // exception leaves the scope.
    explicit TNoUndo(TvDBDModel* model) : Model(model), Kept(model->UndoDisabled) { model->UndoDisabled = true; }
    ~TNoUndo() { Model->UndoDisabled = Kept; }
    TvDBDModel* Model;
    bool Kept;
};

} // namespace

void TfmVDBD::BindHistory(std::unique_ptr<TIFProject> history)
{
    // The window owns the history from here on. Null is allowed and means no history; the methods
    // below test FHistory before each use.
    FHistory = std::move(history);
    if (!FHistory)
        return;
    if (TIFDatabase* db = IFDatabase(); db && FHistory->Source() != db)
        FHistory->Assign(db);
    // These two callbacks tie the history to the diagram: ObjectRemoved takes a box away and
    // remembers its place, ObjectRestored puts it back there. They capture this, so they must not
    // be called once the window is gone.
    FHistory->Project().OnObjectDropped = [this](TMetaObject* object) { ObjectRemoved(object); };
    FHistory->Project().OnObjectRestored = [this](TMetaObject* object) { ObjectRestored(object); };
}

TMetaObject* TfmVDBD::FindModelObject(int32_t kind, const QString& name) const
{
    // The database is asked first. Only a name it does not list is looked up in the history, which
    // holds copies of the objects dropped through this window.
    TIFDatabase* db = IFDatabase();
    if (TMetaObject* object = db ? FindInCollection(db->GetObjectCollection(kind), name) : nullptr)
        return object;
    return FHistory ? FindInCollection(FHistory->GetObjectCollection(kind), name) : nullptr;
}

bool TfmVDBD::CloseObjectWindow(const QString& name, int32_t nodeKind, TMetaDatabase* database)
{
    // No open editor counts as closed. False comes back only when the editor refuses in
    // CloseQuery, and DropObjectsFromDatabase then gives up the whole drop.
    TfmBaseChild* window = FindObjectWindow(name, GetObjectKindGroup(nodeKind), database, false);
    if (!window)
        return true;
    // The editor asks its own save question; a refusal keeps it and its edits.
    if (!window->CloseQuery())
        return false;
    // The MDI frame is fetched before the editor is deleted, as it is reached through the editor.
    // It is hidden at once and freed later from the event loop, while the editor itself goes
    // immediately, before the object it shows is dropped.
    if (QMdiSubWindow* sub = window->MdiSubWindow()) {
        sub->hide();
        sub->deleteLater();
    }
    delete window;
    return true;
}

// Works in passes: collect the objects behind the boxes, close their editors, copy and delete them
// under the model lock with a single apply, then record the drop in the history or take it back.
// The refresh flag is left alone when there is no database or compile dialog, and is set in every
// other case, even when an editor refuses or the compile is cancelled.
void TfmVDBD::DropObjectsFromDatabase(const std::vector<TvDBDFloatObject*>& l, int32_t nodeKind, bool& refresh)
{
    // Afterwards the model frees the boxes of objects the database no longer lists.
    TIFDatabase* db = IFDatabase();
    if (!db || !CompileExecutorHook())
        return;
    refresh = true;
    const int32_t kind = ModelKindOf(nodeKind);
    auto* collection = qobject_cast<TMetaCollection*>(db->GetObjectCollection(kind));
    // Guarded pointers, because closing the editors runs foreign code between the collecting and
    // the deleting; an object destroyed meanwhile reads as null and is skipped. The names are kept
    // beside them, since they are still needed after the objects are gone.
    QList<QPointer<TMetaObject>> objects;
    QStringList names;
    for (TvDBDFloatObject* obj : l) {
        auto* box = qobject_cast<TvDBDCustomItemsList*>(obj);
        if (!box || box->Name().isEmpty() || !collection)
            continue;
        TMetaObject* object = FindInCollection(collection, box->Name());
        // The same table may have a box on more than one page. Two boxes named ORDERS lead to one
        // object, so it is deleted once and its name is listed once.
        if (!object || !object->GetCollection() || objects.contains(object))
            continue;
        objects << object;
        names << box->Name();
    }
    // Every editor of the objects closes first; one that refuses cancels the whole drop.
    for (const QString& name : names)
        if (!CloseObjectWindow(name, nodeKind, db))
            return;
    if (objects.isEmpty()) {
        RefreshObjectList();
        return;
    }
    // The history keeps its own copies: they are recorded once the drop has run.
    QList<QPointer<TMetaObject>> copies;
    // Without a history this stays null, no copies are made, and the drop still runs.
    auto* kept = FHistory ? qobject_cast<TMetaCollection*>(FHistory->GetObjectCollection(kind)) : nullptr;
    bool applied = false;
    {
        // The lock covers both the deletions and the apply, so no other thread that takes it sees
        // a half-changed collection. It is recursive, so calls made from here may take it again.
        const std::lock_guard<std::recursive_mutex> model(ModelLock(db));
        try {
            for (const QPointer<TMetaObject>& object : objects) {
                if (!object)
                    continue;
                // The copy is made while the original is still alive, as Assign reads from it. A
                // name the history already holds is not copied again, and only the copies made
                // here are listed for removal if the drop fails.
                if (kept && !FindInCollection(kept, QString::fromUtf8(object->GetName()))) {
                    TMetaObject* copy = kept->Add();
                    copy->Assign(object.data());
                    copies << copy;
                }
                // The index is looked up right before each deletion, because an earlier deletion
                // in the same collection shifts the places behind it.
                TMetaCollection* owner = object->GetCollection();
                owner->DeleteItem(owner->IndexOfObject(object), true);
            }
            if (db->IsModified())
                db->ApplyChanges();
            // Set as the last step, so an exception from a deletion or from the apply leaves it
            // false and sends the code below into the branch that undoes the copies.
            applied = true;
        } catch (const ETransactionRollback&) {
            // Cancelled in the compile dialog, or refused and rolled back.
        } catch (const std::exception& e) {
            ShowErrorText(QString::fromUtf8(e.what()));
        }
    }
    // Only after a successful apply does the history record the drops, which keeps undo from
    // offering something that never happened. After a failure the copies are deleted again, or the
    // history would list objects whose drop was cancelled.
    if (applied) {
        for (const QPointer<TMetaObject>& copy : copies)
            if (copy)
                FHistory->DropObject(copy);
    } else {
        for (const QPointer<TMetaObject>& copy : copies)
            if (copy && copy->GetCollection())
                copy->GetCollection()->DeleteItem(copy->GetCollection()->IndexOfObject(copy), false);
        // The objects come back as the server still has them; their boxes stay.
        ReadCollections({kind});
    }
    // The explorer is refreshed after success and after failure alike, since the failed path has
    // read the collection anew. The hook may be unset, so it is tested first.
    TExplorerActionHooks& hooks = ExplorerActionHooks();
    if (hooks.RefreshObjects)
        hooks.RefreshObjects(GetObjectKindGroup(nodeKind), db, names);
    RefreshObjectList();
    UpdateChangeActions();
}

void TfmVDBD::DropTableColumns(const std::vector<TvDBDFloatObject*>& l, bool& refresh)
{
    if (!CompileExecutorHook())
        return;
    // OnConfirmDropFields, when set, answers in place of the message box. The answer also becomes
    // the refresh flag, so a refusal leaves the caller with nothing to refresh.
    const QString question = Loc("sSureDropSelectedFields", "Are you sure you want to drop selected fields?");
    const bool yes = OnConfirmDropFields ? OnConfirmDropFields(question)
                                         : QMessageBox::question(this, windowTitle(), question,
                                                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    refresh = yes;
    TIFDatabase* db = IFDatabase();
    if (!yes || !db)
        return;
    // The fields of every table, in the order their tables are met: one compile per table.
    QStringList tableNames;
    // A QHash has no order, so tableNames keeps the order of first sight. Selected rows ORDERS.ID,
    // ITEMS.ID and ORDERS.QTY give the tables ORDERS, ITEMS with the fields ID, QTY and ID, and
    // thus two compiles.
    QHash<QString, QStringList> fields;
    for (TvDBDFloatObject* obj : l) {
        auto* row = qobject_cast<TvDBDTableAttribute*>(obj);
        auto* box = row ? qobject_cast<TvDBDTable*>(row->Owner()) : nullptr;
        if (!box)
            continue;
        if (!tableNames.contains(box->Name()))
            tableNames << box->Name();
        if (!fields[box->Name()].contains(row->AttrName()))
            fields[box->Name()] << row->AttrName();
    }
    // A TIFProject is a model without a server behind it: fields are dropped from the model alone
    // and ApplyChanges is left out.
    const bool offline = qobject_cast<TIFProject*>(db) != nullptr;
    for (const QString& tableName : tableNames) {
        QPointer<TIFTable> table = db->GetTables()->FindByName(tableName.toUtf8());
        if (!table)
            continue;
        // Stays false when none of the names is found in the table any more, and then nothing is
        // compiled.
        bool dropped = false;
        try {
            const std::lock_guard<std::recursive_mutex> model(ModelLock(db));
            for (const QString& name : fields.value(tableName)) {
                TIFField* field = table->FindField(name.toUtf8());
                if (!field)
                    continue;
                // Recorded before the drop, while the field still belongs to its table and can be
                // read.
                if (FHistory)
                    FHistory->AddScriptItem(field, true);
                table->DropSubObject(field);
                dropped = true;
            }
            if (dropped && !offline)
                table->ApplyChanges();
        } catch (const std::exception&) {
            // The compile dialog showed what failed; the table's fields are read again.
            if (table)
                RunModelWork(db, [table] {
                    // The lambda holds its own guarded pointer and tests it when the work runs, as
                    // the table may be gone by then.
                    if (table)
                        table->Refresh();
                }, {}, this, 300, Loc("sRefreshingDatabase", "Refreshing database..."));
        }
        {
            // Each page is searched, because a table may have a box on several of them. Undo
            // recording is off, so rebuilding the rows does not become a step of its own.
            TNoUndo noUndo(dm);
            for (int p = 0; p < dm->PageCount(); ++p)
                if (TvDBDTable* box = dm->FindTable(dm->Page(p), tableName))
                    box->RefreshAttributes();
        }
        TExplorerActionHooks& hooks = ExplorerActionHooks();
        if (hooks.NotifyObjectChanged)
            hooks.NotifyObjectChanged(tableName, ogTables, ogFields, db);
        if (hooks.ShowObjectNode)
            hooks.ShowObjectNode(tableName, nkTable, db);
    }
    Main->viewport()->update();
    UpdateChangeActions();
}

void TfmVDBD::DropRelation(const QString& relName, const QString& pkTable, bool& refresh)
{
    // The key is searched in the constraints of the table named by pkTable. Without a database, a
    // compile dialog or that table nothing happens and refresh keeps its value.
    TIFDatabase* db = IFDatabase();
    TIFTable* table = db && CompileExecutorHook() ? db->GetTables()->FindByName(pkTable.toUtf8()) : nullptr;
    if (!table)
        return;
    // A key without a name is known by its table, ":" and its place among the keys.
    TIFForeign* key = nullptr;
    // Counts foreign keys only, named ones included. With the constraints primary key, FK_A and an
    // unnamed foreign key in ORDERS, FK_A has place 0 and the unnamed key is known as ORDERS:1.
    int position = 0;
    for (int32_t i = 0; i < table->GetConstraints()->Count() && !key; ++i)
        if (auto* fk = qobject_cast<TIFForeign*>(table->GetConstraints()->GetItem(i))) {
            QString name = QString::fromUtf8(fk->GetName());
            if (name.isEmpty())
                name = pkTable + QLatin1Char(':') + QString::number(position);
            if (name == relName)
                key = fk;
            ++position;
        }
    if (!key)
        return;
    try {
        const std::lock_guard<std::recursive_mutex> model(ModelLock(db));
        if (FHistory)
            FHistory->AddScriptItem(key, true);
        table->DropSubObject(key);
        // The inner handler deals with a failed compile by reading the table again, so the lines
        // after it still run: refresh is set and the explorer is told in that case too.
        if (!qobject_cast<TIFProject*>(db)) {
            try {
                table->ApplyChanges();
            } catch (const std::exception&) {
                // The compile dialog showed what failed; the table's keys are read again.
                QPointer<TIFTable> held = table;
                RunModelWork(db, [held] {
                    if (held)
                        held->Refresh();
                }, {}, this, 300, Loc("sRefreshingDatabase", "Refreshing database..."));
            }
        }
        refresh = true;
        TExplorerActionHooks& hooks = ExplorerActionHooks();
        if (hooks.NotifyObjectChanged)
            hooks.NotifyObjectChanged(pkTable, ogTables, ogForeignKeys, db);
    } catch (const std::exception&) {
    }
    UpdateChangeActions();
}

bool TfmVDBD::HasPendingChanges() const
{
    // Recorded script items count first, then modified objects that have a box on some page. A
    // modified object without a box does not count here.
    if (FHistory && FHistory->ScriptList()->Count() > 0)
        return true;
    TIFDatabase* db = IFDatabase();
    if (!db)
        return false;
    for (int p = 0; p < dm->PageCount(); ++p)
        for (TvDBDCustomItemsList* box : vDBDPageItems(dm->Page(p))) {
            // The view is tested before the table, because a view box may also pass the cast to
            // TvDBDTable and would then be looked up among the tables.
            const int32_t kind = qobject_cast<TvDBDView*>(box)         ? ifobView
                                 : qobject_cast<TvDBDStoredProc*>(box) ? ifobProcedure
                                 : qobject_cast<TvDBDTable*>(box)      ? ifobTable
                                                                       : kNoObjectKind;
            if (kind == kNoObjectKind)
                continue;
            if (TMetaObject* object = FindInCollection(db->GetObjectCollection(kind), box->Name());
                object && object->IsModified())
                return true;
        }
    return false;
}

void TfmVDBD::CompileChanges()
{
    TIFDatabase* db = IFDatabase();
    if (!db)
        return;
    try {
        // An exception from any compile leaves the try block before the script list is cleared, so
        // the recorded items still count as pending afterwards. A cancelled compile is silent, a
        // lost connection is shown only if it brings a text, and other errors are shown.
        const std::lock_guard<std::recursive_mutex> model(ModelLock(db));
        // The boxes' objects first, each in its compile; what else waits goes with the database.
        for (int p = 0; p < dm->PageCount(); ++p)
            for (TvDBDCustomItemsList* box : vDBDPageItems(dm->Page(p)))
                for (int32_t kind : {ifobTable, ifobView, ifobProcedure})
                    if (TMetaObject* object = FindInCollection(db->GetObjectCollection(kind), box->Name());
                        object && object->IsModified())
                        object->ApplyChanges();
        if (db->IsModified())
            db->ApplyChanges();
        // The recorded drops ran when they were made: nothing of them waits any longer.
        if (FHistory)
            FHistory->ScriptList()->Clear();
    } catch (const ETransactionRollback&) {
    } catch (const EConnectionLost& e) {
        if (!QString::fromUtf8(e.what()).isEmpty())
            ShowErrorText(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        ShowErrorText(QString::fromUtf8(e.what()));
    }
    UpdateChangeActions();
}

void TfmVDBD::UndoChange()
{
    // Database steps go before diagram steps: as long as the history can undo something it is
    // used, and only then does the base window undo moves and styles. UpdateChangeActions enables
    // the action when either of them has a step.
    if (!FHistory || !FHistory->CanUndo()) {
        TfmBaseVDBD::UndoChange();
        return;
    }
    FHistory->Undo();
    RefreshBoxes();
    Main->viewport()->update();
    UpdateChangeActions();
}

void TfmVDBD::RedoChange()
{
    // Same order as UndoChange: the history's steps first, then those of the base window.
    if (!FHistory || !FHistory->CanRedo()) {
        TfmBaseVDBD::RedoChange();
        return;
    }
    FHistory->Redo();
    RefreshBoxes();
    Main->viewport()->update();
    UpdateChangeActions();
}

void TfmVDBD::DiscardChanges()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local object resets the cursor, so it is restored on the early return without a database
    // and when an exception passes through.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TIFDatabase* db = IFDatabase();
    if (FHistory) {
        // The stored box positions serve only the undo of recorded drops, so they are cleared
        // together with the history.
        FHistory->Clear();
        FStoredObjects.clear();
    }
    if (!db)
        return;
    // The objects' own pending modifications go back to what the server has.
    for (int p = 0; p < dm->PageCount(); ++p)
        for (TvDBDCustomItemsList* box : vDBDPageItems(dm->Page(p)))
            for (int32_t kind : {ifobTable, ifobView, ifobProcedure})
                if (TMetaObject* object = FindInCollection(db->GetObjectCollection(kind), box->Name());
                    object && object->IsModified())
                    object->CancelChanges();
    if (db->IsModified())
        db->CancelChanges();
    auto listed = [db](int32_t kind, const QString& name) {
        return FindInCollection(db->GetObjectCollection(kind), name) != nullptr;
    };
    TNoUndo noUndo(dm);
    // Runs backwards because objects are freed on the way, and checks the index again because one
    // Free may take further objects along. With 10 objects, if freeing index 9 removes three in
    // all, 7 are left and indexes 8 and 7 are skipped.
    for (int i = dm->TopObjectCount() - 1; i >= 0; --i) {
        if (i >= dm->TopObjectCount())
            continue;
        TvDBDFloatObject* obj = dm->TopObject(i);
        bool gone = false;
        if (auto* view = qobject_cast<TvDBDView*>(obj))
            gone = !listed(ifobView, view->Name());
        else if (auto* proc = qobject_cast<TvDBDStoredProc*>(obj))
            gone = !listed(ifobProcedure, proc->Name());
        else if (auto* box = qobject_cast<TvDBDTable*>(obj))
            gone = !listed(ifobTable, box->Name());
        else if (auto* relation = qobject_cast<TvDBDRelation*>(obj)) {
            // A relation stays only if the table behind its source box still lists a foreign key
            // of that name. A missing source box or table makes the relation go as well.
            auto* holder = qobject_cast<TvDBDBaseTable*>(relation->Source());
            TIFTable* table = holder ? db->GetTables()->FindByName(holder->Name().toUtf8()) : nullptr;
            gone = !table;
            if (table) {
                bool found = false;
                for (int32_t c = 0; c < table->GetConstraints()->Count() && !found; ++c)
                    if (auto* fk = qobject_cast<TIFForeign*>(table->GetConstraints()->GetItem(c)))
                        found = QString::fromUtf8(fk->GetName()) == relation->Name();
                gone = !found;
            }
        }
        if (gone)
            obj->Free();
    }
    Main->viewport()->update();
}

void TfmVDBD::RefreshDiagram()
{
    // Without pending changes the page is read anew from the server. After an answer the flag is
    // worked out again, because Yes may end in a cancelled compile: what is still pending then
    // turns the reread off, just as Cancel does.
    bool reread = true;
    if (HasPendingChanges()) {
        const QString text = Loc("sVDBDChangedFmt",
                                 "Visual Database Designer diagram has been changed. Do you wish to save it right now?");
        // Closing the question without a choice counts as Cancel, which neither compiles nor
        // discards.
        int answer = mrCancel;
        if (OnAskPendingChanges)
            answer = OnAskPendingChanges(text);
        else {
            const auto button = QMessageBox::question(this, windowTitle(), text,
                                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            answer = button == QMessageBox::Yes ? mrYes : button == QMessageBox::No ? mrNo : mrCancel;
        }
        if (answer == mrYes)
            CompileChanges();
        else if (answer == mrNo)
            DiscardChanges();
        // Kept changes stay in the model: the page is re-read from it, not from the server.
        reread = !HasPendingChanges();
    } else {
        DiscardChanges();
    }
    RefreshPage(reread);
}

void TfmVDBD::ObjectRemoved(TMetaObject* object)
{
    // Constraints are left out here, as they have no box of their own to remove.
    if (!object || qobject_cast<TIFConstraint*>(object))
        return;
    const int32_t kind = TypeCodeOf(object);
    const QMetaObject* boxClass = BoxClassOf(kind);
    if (!boxClass)
        return;
    const QString name = QString::fromUtf8(object->GetName());
    // Only the first match, counted from the top index down, is removed and remembered. The method
    // returns right after the Free, so neither the freed box nor the changed index is used again.
    for (int i = dm->TopObjectCount() - 1; i >= 0; --i) {
        auto* box = qobject_cast<TvDBDCustomItemsList*>(dm->TopObject(i));
        if (!box || !boxClass->cast(box) || box->Name() != name)
            continue;
        // A view is no table box, whatever its base.
        if (kind == ifobTable && qobject_cast<TvDBDView*>(box))
            continue;
        // Place, kind and name are stored before the Free, while the box can still be read.
        // ObjectRestored compares with the same 0x7F mask, so the two must stay alike.
        FStoredObjects.push_back({box->GetBasePoint(), kind & 0x7F, name});
        TNoUndo noUndo(dm);
        box->Free();
        Main->viewport()->update();
        return;
    }
}

void TfmVDBD::ObjectRestored(TMetaObject* object)
{
    if (!object)
        return;
    const QString name = QString::fromUtf8(object->GetName());
    const int32_t kind = TypeCodeOf(object) & 0x7F;
    // An entry matches by name and kind together, so a table and a procedure of the same name are
    // kept apart. An object whose removal took no box has no entry and brings none back.
    auto it = std::find_if(FStoredObjects.begin(), FStoredObjects.end(),
                           [&](const TStoredVDBDObj& stored) { return stored.Name == name && stored.Kind == kind; });
    if (it == FStoredObjects.end())
        return;
    // Copied before the erase, which invalidates the iterator. The entry is used up, so a later
    // drop of the same object stores a fresh position.
    const TStoredVDBDObj stored = *it;
    FStoredObjects.erase(it);
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return;
    TNoUndo noUndo(dm);
    if (stored.Kind == ifobTable)
        dm->AddTable(page, stored.Name, stored.Position);
    else if (stored.Kind == ifobView)
        dm->AddView(page, stored.Name, stored.Position);
    else if (stored.Kind == ifobProcedure)
        dm->AddProcedure(page, stored.Name, stored.Position);
    Main->viewport()->update();
}

bool TfmVDBD::CanCompile() const { return bool(CompileExecutorHook()) && IFDatabase(); }

bool TfmVDBD::Compile()
{
    // CompileChanges reports errors itself and throws none of them on, so success is judged by
    // what is still pending. With nothing to compile the result is true.
    CompileChanges();
    return !HasPendingChanges();
}

void TfmVDBD::UpdateChangeActions()
{
    // Visibility follows the pending changes, while the enabled state follows the means to compile
    // them. This has to run after each step that changes either one, which is why the methods
    // above end with it.
    CompileAction()->setVisible(HasPendingChanges());
    // Drops and Compile need the compile dialog.
    CompileAction()->setEnabled(CanCompile());
    aUndo->setEnabled((FHistory && FHistory->CanUndo()) || dm->CanUndo());
    aRedo->setEnabled((FHistory && FHistory->CanRedo()) || dm->CanRedo());
}

} // namespace harlock
