/*
 * Ties the diagram model dm to the database objects the window works on. The constructor installs
 * callbacks through which dm asks for tables, views, procedures and foreign keys and requests
 * their editing, then adds the popup commands for boxes. Reads from the server fill a private copy
 * of the database in a worker, and the GUI thread then merges the copy into the window's objects
 * in short slices; where no copy can be made, the window's own objects are refreshed. A change
 * history, FHistory, adds names to those the database gives, while FLoadedHistory carries one from
 * the start of loading a diagram to its end. FBulk and FReferenced keep an index of referenced
 * columns for one batch of boxes.
 */
#include "designer/window/VDBDF.h"

#include "platform/RuntimeDir.h"
#include "platform/DeferredDeleteHold.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDProcs.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/core/vDBDClasses.h"
#include "designer/file/vDBDDiagramFile.h"
#include "designer/print/vDBDPrintJob.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/DelphiFormat.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ModelUse.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRename.h"
#include "ddl/IBExtractMetadata.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/util/Exception.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "platform/Quit.h"
#include "platform/fib/FibDatabase.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "shell/CommonFunx.h"
#include "servers/BaseServer.h"
#include "servers/IFExplorerActions.h"
#include "servers/ObjectListController.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "subeditors/ModalViewProcF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSet>
#include <QHash>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QSaveFile>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace harlock {

namespace {

// Handed to RunServerWork and RunModelWork by the reads and by the script extraction.
// ReadForReverseEngineering does without it on its private copy, because it reports progress from
// a loop of its own.
constexpr int kReadWaitDelayMs = 300;
// How often the progress line follows a read in a worker, and how long a cancelled read is
// waited for before it is left to end by itself.
constexpr int kReadPollMs = 50;
// Counted from the first cancel and tested once per turn of the polling loop, so the wait ends at
// the first turn at or past this mark.
constexpr int kAbandonMs = 1500;
// How soon the merge asks again for a model a worker holds.
constexpr int kMergeRetryMs = 20;
// The longest piece of merging or freeing read objects between two turns of the event loop.
constexpr int kMergeSliceMs = 25;

// Gives the names of the non-system items in collection order. A null collection, or one that does
// not hold meta items, gives an empty list, so callers may pass what GetObjectCollection returned
// without testing it.
QStringList ItemNames(TRefreshableMetaCollection* collection, bool skipService)
{
    QStringList names;
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    if (!items)
        return names;
    IServerKind* kind = GetServerKind();
    for (int32_t i = 0; i < items->Count(); ++i) {
        auto* item = qobject_cast<TMetaItem*>(items->GetItem(i));
        if (!item || item->GetSystem())
            continue;
        const QString name = QString::fromUtf8(item->GetName());
        // Without a server kind nothing counts as a service object, and the name is kept.
        if (skipService && kind && kind->IsServiceObjectName(name))
            continue;
        names << name;
    }
    return names;
}

// Case matters here because quoted identifiers can differ in nothing but case, while unquoted ones
// are stored by the server in one case.
bool Contains(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseSensitive);
}

// The table a box names: what follows the first "." of a qualified name, else the name.
QString BoxTableName(const TvDBDCustomItemsList* box)
{
    const QString name = box->Name();
    // The first dot decides: "A.B.C" gives "B.C", and a name without a dot is returned whole.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

// The selected rows' column names, comma-separated, in row order.
QString SelectedFieldNames(TvDBDCustomItemsList* box)
{
    QStringList names;
    for (int i = 0; i < box->Items().Count(); ++i) {
        TvDBDCustomItem* row = box->GetItem(i);
        if (!row || !row->Selected())
            continue;
        // A row without an attribute name falls back on its text up to the first colon, so "ID:
        // INTEGER" gives "ID".
        QString name = row->AttrName();
        if (name.isEmpty())
            name = row->Text().section(QLatin1Char(':'), 0, 0);
        names << name;
    }
    return names.join(QLatin1Char(','));
}

// The rows the user picked in a box: its selected rows, unless none or all of them are.
QStringList PickedColumns(TvDBDCustomItemsList* box)
{
    const QString picked = SelectedFieldNames(box);
    if (picked.isEmpty())
        return {};
    // Undoes the join made in SelectedFieldNames, which keeps the names in row order.
    const QStringList names = picked.split(QLatin1Char(','));
    int rows = 0;
    // Rows that are not table columns are left out of the total, so that they cannot make a full
    // selection look like a partial one.
    for (TvDBDCustomItem* row : box->Items().Rows())
        if (qobject_cast<TvDBDBaseTableAttribute*>(row))
            ++rows;
    // With five columns, two selected rows are a choice and are returned; five selected rows mean
    // that the box as a whole is selected, so nothing was picked.
    return names.size() < rows ? names : QStringList();
}

// What a new foreign key refers to: the parent's primary key, else the rows picked in it.
QStringList ProposedParentColumns(TvDBDCustomItemsList* parent)
{
    // Key columns are gathered in row order. The result is empty when the table shows no primary
    // key and no partial selection, and the proposal for the child then has nothing to match
    // either.
    QStringList key;
    for (TvDBDCustomItem* row : parent->Items().Rows())
        if (auto* column = qobject_cast<TvDBDBaseTableAttribute*>(row); column && column->PrimaryKey)
            key << column->AttrName();
    return key.isEmpty() ? PickedColumns(parent) : key;
}

// The child's columns for the parent's: the rows picked in it; else, for each parent column,
// the child's column of that name that is not its own key, or one named "<part>_<column>"
// where the part is found in the parent's name (CUST_ID for ID of DW_CUST). Empty when a
// column has no match.
QStringList ProposedChildColumns(TvDBDCustomItemsList* child, const QString& parentName,
                                 const QStringList& parentColumns)
{
    const QStringList picked = PickedColumns(child);
    if (!picked.isEmpty())
        return picked;
    // The box's rows are gathered once: own holds the column names in row order, key those of the
    // child's primary key, which the match by equal name must not use.
    QStringList own, key;
    for (TvDBDCustomItem* row : child->Items().Rows())
        if (auto* column = qobject_cast<TvDBDBaseTableAttribute*>(row)) {
            own << column->AttrName();
            if (column->PrimaryKey)
                key << column->AttrName();
        }
    QStringList matched;
    for (const QString& wanted : parentColumns) {
        QString found;
        // A child's own ID identifies the child, not its parent, so key columns are passed over.
        // The comparison ignores case, and as the loop runs to its end, the last fitting column
        // would win.
        for (const QString& name : own)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0 && !key.contains(name, Qt::CaseInsensitive))
                found = name;
        // Tried when no column has the same name. For ID of DW_CUST the tail is "_ID"; CUST_ID
        // ends in it, and the remaining "CUST" occurs in "DW_CUST". The size test demands a part
        // before the tail, because an empty part would be found in any parent name. Unlike in the
        // first pass, a column of the child's key may match here.
        const QString tail = QLatin1Char('_') + wanted;
        for (int i = 0; found.isEmpty() && i < own.size(); ++i) {
            const QString& name = own[i];
            if (name.size() > tail.size() && name.endsWith(tail, Qt::CaseInsensitive) &&
                parentName.contains(name.left(name.size() - tail.size()), Qt::CaseInsensitive) &&
                !matched.contains(name, Qt::CaseInsensitive))
                found = name;
        }
        // One unmatched column empties the whole proposal: the two column lists of a foreign key
        // correspond by position, and a gap would pair the wrong columns.
        if (found.isEmpty())
            return {};
        matched << found;
    }
    return matched;
}

} // namespace

// The names looked up in FCommands below must already be there, since value() gives a null pointer
// for an unknown name and the assignment writes through it. CreateBoxCommands therefore runs
// first, and the names it does not add have to come from the base class.
TfmVDBD::TfmVDBD(QWidget* parent) : TfmBaseVDBD(parent)
{
    setObjectName(QStringLiteral("fmVDBD"));
    BindHostEvents();
    CreateBoxCommands();
    // A command whose editor is not installed stays off.
    auto needs = [](const QString& opener) { return [opener](TAction* a) { a->setEnabled(HasOpener(opener)); }; };
    FCommands.value(QStringLiteral("aEditTable"))->OnUpdate = needs(creators::kEditTable);
    FCommands.value(QStringLiteral("aNewField"))->OnUpdate = needs(creators::kNewColumn);
    FCommands.value(QStringLiteral("aEditField"))->OnUpdate = needs(creators::kEditColumn);
    FCommands.value(QStringLiteral("aEditForeignKey"))->OnUpdate = needs(creators::kEditConstraint);
    FCommands.value(QStringLiteral("bbCreateRelation"))->OnUpdate = needs(creators::kNewConstraint);
    // The init capture copies the kind out of the structured binding, so the handler does not
    // depend on the loop variable. CanCreateObject is asked at each update, because the answer
    // changes with the database.
    for (const auto& [name, kind] : {std::pair{"aNewTable", nkTable}, std::pair{"bbCreateTable", nkTable},
                                     std::pair{"bbCreateView", nkView}, std::pair{"bbCreateProcedure", nkProcedure}})
        FCommands.value(QString::fromLatin1(name))->OnUpdate = [this, kind = kind](TAction* a) {
            a->setEnabled(CanCreateObject(kind));
        };
}

namespace {

// The box a popup object stands for: itself, or the box of a row.
TvDBDCustomItemsList* PopupBox(QObject* object)
{
    // Climbs from the object through its parents and returns the first list box met. A null
    // object, or one with no such box above it, gives null.
    for (auto* o = qobject_cast<TvDBDFloatObject*>(object); o; o = o->Parent())
        if (auto* box = qobject_cast<TvDBDCustomItemsList*>(o))
            return box;
    return nullptr;
}

// The refresh mask of the collections of those kinds: a bit per kind.
uint32_t KindsMask(const QList<int>& kinds)
{
    // Kinds serve as bit positions and must lie between 0 and 31: kinds 1 and 3 give binary 1010,
    // that is 10. Duplicates do no harm, as the bits are ORed. MergeObjects walks the same bits
    // back to collections.
    uint32_t mask = 0;
    for (int kind : kinds)
        mask |= 1u << kind;
    return mask;
}

} // namespace

void TfmVDBD::CreateBoxCommands()
{
    // Commands are added first and the menus built last, because popup() finds the actions by name
    // in FCommands. The menus are then handed to dm, which holds them as ViewPopupMenu and
    // ProcsPopupMenu.
    TActionList* actions = ObjectActions();
    // The same string names the action and keys it in FCommands. The action is returned so that
    // the caller can attach an OnUpdate handler.
    auto add = [this, actions](const char* name, const QString& caption, std::function<void()> run) {
        TAction* a = actions->Add(QString::fromLatin1(name), caption);
        a->OnExecute = [run](TAction*) { run(); };
        FCommands.insert(QString::fromLatin1(name), a);
        return a;
    };
    // New (at the cursor on the current page), Edit and Drop of one kind of box; box gives
    // the popup object's box of that kind. Returns Drop.
    auto addKind = [this, add](const std::array<const char*, 3>& names,
                               const std::array<QString, 3>& captions, auto box, int32_t kind,
                               auto create, const QString& editor, auto edit) {
        // create and edit are pointers to TvDBDModel methods, which lets one lambda serve views
        // and procedures. Without a current page the command does nothing.
        add(names[0], captions[0], [this, create] {
            if (dm->CurrentPage())
                (dm->*create)(dm->CurrentPage(), CursorPointL());
        })->OnUpdate = [this, kind](TAction* a) { a->setEnabled(CanCreateObject(kind)); };
        // The box is looked up when the command runs, not when it is created. If the popup object
        // is of another kind by then, nothing is edited.
        add(names[1], captions[1], [this, box, edit] {
            if (auto* b = box())
                (dm->*edit)(b);
        })->OnUpdate = [editor](TAction* a) { a->setEnabled(HasOpener(editor)); };
        // The popup's box merely decides whether the command applies; what gets dropped is the
        // model's whole selection.
        return add(names[2], captions[2], [this, box] {
            if (box())
                dm->DropSelectedObjects();
        });
    };
    // Evaluated anew at each call because dm->PopupObject changes from one popup to the next.
    auto viewBox = [this] { return qobject_cast<TvDBDView*>(PopupBox(dm->PopupObject)); };
    auto procBox = [this] { return qobject_cast<TvDBDStoredProc*>(PopupBox(dm->PopupObject)); };
    // addKind returns the Drop action, so the OnUpdate attached at the end of this call belongs to
    // aDropView, not to the New or Edit command.
    addKind(
        {"aNewView", "aEditView", "aDropView"},
        {Loc("sNewView", "New View"), Loc("sEditView", "Edit View"), Loc("sDropView", "Drop View")},
        viewBox, nkView, &TvDBDModel::NewView, creators::kEditView, &TvDBDModel::DoEditView)
        ->OnUpdate = [this, viewBox](TAction* a) {
        // A view not yet created in the database has nothing to drop.
        TvDBDView* box = viewBox();
        // Three cases follow: no view box disables Drop, a view marked as new disables it, and a
        // view the model does not know leaves it enabled.
        TMetaObject* object = box ? FindModelObject(ifobView, box->Name()) : nullptr;
        a->setEnabled(box && !(object && object->IsNew()));
    };
    add("aHideView", Loc("sHideView", "Remove View"), [this, viewBox] {
        TvDBDView* box = viewBox();
        if (!box)
            return;
        // Its pending changes go with it.
        if (TIFDatabase* db = IFDatabase())
            if (auto* views = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobView)))
                if (auto* object = qobject_cast<TMetaObject*>(views->FindByName(box->Name().toUtf8(), -1)))
                    object->ClearModifications(false);
        // Comes after the model lookup above, which still needs the box for its name.
        DeleteSelection();
    });
    addKind({"aNewProc", "aEditProc", "aDropProc"},
            {Loc("sNewProcedure", "New Procedure"), Loc("sEditProcedure", "Edit Procedure"),
             Loc("sDropProcedure", "Drop Procedure")},
            procBox, nkProcedure, &TvDBDModel::NewProcedure, creators::kEditProcedure,
            &TvDBDModel::DoEditProc);
    add("aHideProc", Loc("sHideProcedure", "Hide Procedure"), [this, procBox] {
        if (procBox())
            DeleteSelection();
    });
    // Builds a menu whose entries appear in the order given. Button names join menu and command,
    // as in "pmView_aNewView", which keeps them distinct from menu to menu. The entries must
    // already be in FCommands.
    auto popup = [this](const QString& name, const QList<const char*>& entries) {
        auto* menu = new TBarPopupMenu(FBars, name);
        TBarItemLinks& links = menu->ItemLinks();
        links.BeginUpdate();
        for (const char* entry : entries) {
            auto* button = FBars->AddItem<TBarButton>(name + QLatin1Char('_') + QString::fromLatin1(entry));
            button->SetAction(FCommands.value(QString::fromLatin1(entry)));
            links.Add(button);
        }
        links.EndUpdate();
        return menu;
    };
    dm->ViewPopupMenu = popup(QStringLiteral("pmView"), {"aNewView", "aDropView", "aEditView", "aHideView"});
    // A popup on a row inside a view box counts as well, because PopupBox climbs to the box.
    // Captions are brought up to date just before the menu shows.
    dm->ViewPopupMenu->OnPopup = [this](TBarPopupMenu*, bool& abort) {
        abort = !qobject_cast<TvDBDView*>(PopupBox(dm->PopupObject));
        if (!abort)
            UpdateBoxPopupCaptions();
    };
    dm->ProcsPopupMenu = popup(QStringLiteral("pmProc"), {"aNewProc", "aEditProc", "aDropProc", "aHideProc"});
    // Silently nothing for anything but a procedure box.
    dm->ProcsPopupMenu->OnPopup = [this](TBarPopupMenu*, bool& abort) {
        // The popup object itself is tested, without climbing, so a row inside a procedure box
        // does not open this menu. Function boxes are turned away by a test of their own.
        abort = !qobject_cast<TvDBDStoredProc*>(dm->PopupObject) || qobject_cast<TvDBDStoredFunc*>(dm->PopupObject);
        if (!abort)
            UpdateBoxPopupCaptions();
    };
}

// Runs at each opening of the view or procedure menu, since the captions carry the box's name and
// the size of the selection, and both may have changed since the last time.
void TfmVDBD::UpdateBoxPopupCaptions()
{
    TvDBDCustomItemsList* box = PopupBox(dm->PopupObject);
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!box || !page)
        return;
    // Whatever is not a view is treated as a procedure here; the OnPopup handlers have already
    // turned away other boxes.
    const bool view = qobject_cast<TvDBDView*>(box) != nullptr;
    // Counts distinct boxes, not selected objects: two selected rows of box A together with box B
    // make two boxes. Selected objects without a list box above them are skipped.
    std::vector<TvDBDCustomItemsList*> boxes;
    for (int i = 0; i < page->SelectedCount(); ++i)
        if (TvDBDCustomItemsList* b = PopupBox(page->Selection(i));
            b && std::find(boxes.begin(), boxes.end(), b) == boxes.end())
            boxes.push_back(b);
    // Changes the text of the shared action, which the menu buttons are linked to. The name must
    // be one that CreateBoxCommands has added.
    auto set = [this](const char* name, const QString& text) { FCommands.value(QString::fromLatin1(name))->setText(text); };
    const QString name = box->Name();
    const int count = int(boxes.size());
    // Edit, New, Drop and Remove of the box's kind; Drop and Remove count a selection of more.
    auto setKind = [&](const std::array<const char*, 4>& names, const QString& edit,
                       const QString& create, const QString& dropSelected, const QString& drop,
                       const QString& hide) {
        set(names[0], FormatString(edit, {name}));
        set(names[1], create);
        set(names[2], count > 1 ? FormatString(dropSelected, {count}) : FormatString(drop, {name}));
        set(names[3], count > 1
                          ? FormatString(Loc("sHideNObjects", "Remove %d Selected Object"), {count})
                          : FormatString(hide, {name}));
    };
    if (view)
        setKind({"aEditView", "aNewView", "aDropView", "aHideView"},
                Loc("sEditView2", "Edit View %s"), Loc("sNewView", "New View"),
                Loc("sDropSelectedNViews", "Drop %d Selected Views"),
                Loc("sDropView2", "Drop View %s"), Loc("sHideView2", "Remove View %s"));
    else
        setKind({"aEditProc", "aNewProc", "aDropProc", "aHideProc"},
                Loc("sEditProcedure2", "Edit Procedure %s"), Loc("sNewProcedure", "New Procedure"),
                Loc("sDropSelectedNProcs", "Drop %d Selected Procedures"),
                Loc("sDropProcedure2", "Drop Procedure %s"),
                Loc("sHideProcedure2", "Remove Procedure %s"));
}

TfmVDBD::~TfmVDBD()
{
    // The history calls back into the window: it goes first.
    FLoadedHistory.reset();
    FHistory.reset();
}

// Null both without a database and with one of another class, so a single test in the callers
// covers the two cases.
TIFDatabase* TfmVDBD::IFDatabase() const { return qobject_cast<TIFDatabase*>(GetDatabase()); }

QList<int32_t> TfmVDBD::GetObjectKinds() const { return {nkTable, nkView, nkProcedure}; }

void TfmVDBD::DatabaseChanged()
{
    // Stored objects and history belong to the database just left. With a new one an empty project
    // starts the history; with none, null is bound.
    FStoredObjects.clear();
    BindHistory(IFDatabase() ? std::unique_ptr<TIFProject>(CreateMetaObject<TIFProject>(nullptr)) : nullptr);
}

// Having no database counts as success because there is nothing to refresh, whereas
// ReadCollections itself answers false in that case.
bool TfmVDBD::RefreshAllTables() { return !IFDatabase() || ReadCollections({ifobTable, ifobView, ifobProcedure}); }

// Answers in three ways: 1 for listed, 0 for not listed, and -1 when there is no database or no
// such collection, so that "unknown" is not mistaken for "gone".
int TfmVDBD::ObjectListed(int32_t kind, const QString& name) const
{
    TIFDatabase* db = IFDatabase();
    auto* items = db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind)) : nullptr;
    if (!items)
        return -1;
    return items->FindByName(name.toUtf8(), -1) ? 1 : 0;
}

// Narrows the base class's answer: service objects are refused in addition, and an object the base
// has refused stays refused.
void TfmVDBD::FilterObject(TMetaObject* object, bool& accept)
{
    TfmBaseVDBD::FilterObject(object, accept);
    IServerKind* kind = GetServerKind();
    if (accept && kind && kind->IsServiceObjectName(QString::fromUtf8(object->GetName())))
        accept = false;
}

// Splits a file into history and diagram. True means that diagram holds what is to be loaded, and
// FLoadedHistory, if set, waits for AfterLoadDiagram. False means that the error has been shown to
// the user and the load should not go on.
bool TfmVDBD::BeforeLoadDiagram(const QByteArray& bytes, const QString& fileName, QByteArray& diagram)
{
    // The older form carries a change history ahead of the diagram; a bad one leaves all as it was.
    QByteArray historyBytes;
    // The default for a file without a history section, which passes through as it is.
    diagram = bytes;
    // A history left from an earlier load must not be bound to this diagram.
    FLoadedHistory.reset();
    try {
        if (vDBDReadProjectForm(bytes, fileName, historyBytes, diagram)) {
            // Kept in a local pointer while it is being filled, so an exception from the stream
            // destroys it and FLoadedHistory stays empty.
            std::unique_ptr<TIFProject> history(CreateMetaObject<TIFProject>(nullptr));
            // Bound first: binding empties the recorded drops.
            if (TIFDatabase* db = IFDatabase())
                history->Assign(db);
            QBuffer stream(&historyBytes);
            stream.open(QIODevice::ReadOnly);
            // The drops the file recorded are steps Undo takes back.
            history->LoadFromStream(stream, true);
            FLoadedHistory = std::move(history);
        }
    } catch (const std::exception& e) {
        ShowErrorText(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TfmVDBD::AfterLoadDiagram(bool loaded)
{
    // Moved out before the test, so FLoadedHistory ends up empty either way. After a failed load
    // the history is destroyed here, and the one bound before stays in use.
    std::unique_ptr<TIFProject> history = std::move(FLoadedHistory);
    if (loaded && history)
        BindHistory(std::move(history));
}

// ---- Host answers ----

void TfmVDBD::BindHostEvents()
{
    // The helpers ask for the database at each call, so a change of database needs no new binding.
    // The callbacks capture them by value, because they run long after this function has returned.
    auto collection = [this](int kind) -> TRefreshableMetaCollection* {
        TIFDatabase* db = IFDatabase();
        return db ? db->GetObjectCollection(kind) : nullptr;
    };
    // Null for an unknown table. The callbacks then return early and leave their output parameters
    // as the caller set them, apart from what they filled in before the lookup.
    auto table = [this](const QString& name) -> TIFTable* {
        return qobject_cast<TIFTable*>(FindModelObject(ifobTable, name));
    };
    // Names of the database and of objects the change history brought back.
    auto names = [this, collection](int kind, bool skipService) {
        // Database names come first, followed by the history's names that are not among them: A, B
        // from the database and B, C from the history give A, B, C.
        QStringList s = ItemNames(collection(kind), skipService);
        if (FHistory)
            for (const QString& name : ItemNames(FHistory->GetObjectCollection(kind), skipService))
                if (!s.contains(name))
                    s << name;
        return s;
    };

    // The table list leaves out service objects, while the lists of views and procedures below
    // keep them.
    dm->GetTablesList = [names](QObject*, QStringList& s) { s << names(ifobTable, true); };
    dm->GetViewsList = [names](QObject*, QStringList& s) { s << names(ifobView, false); };
    dm->GetTableColsList = [table](QObject*, const QString& name, TvDBDNameList& s) {
        if (TIFTable* t = table(name))
            for (int32_t i = 0; i < t->GetFields()->Count(); ++i)
                s.Add(QString::fromUtf8(t->GetFields()->GetItem(i)->GetName()));
    };
    // Fills p for one column. ForeignKey becomes true for a column that refers to another table
    // and also for one that a foreign key refers to. An unknown table or column leaves p
    // untouched.
    dm->GetTableColumnParams = [this, table](QObject*, const QString& tableName, const QString& fieldName,
                                             TvDBDColumnParams& p) {
        TIFTable* t = table(tableName);
        if (!t)
            return;
        TIFField* field = t->FindField(fieldName.toUtf8());
        if (!field)
            return;
        p.DataType = field->GetTypeText();
        p.Domain.clear();
        p.NotNull = field->NotNull();
        // Without a primary key on the table, p.PrimaryKey keeps the value the caller gave it.
        if (TIFPrimary* pk = t->GetPrimaryKey())
            p.PrimaryKey = Contains(pk->KeyFields(), fieldName);
        // First the table's own foreign keys are searched; the search through the other keys below
        // is made when these give no match.
        p.ForeignKey = false;
        for (int32_t i = 0; i < t->GetConstraints()->Count() && !p.ForeignKey; ++i)
            if (auto* fk = qobject_cast<TIFForeign*>(t->GetConstraints()->GetItem(i)))
                p.ForeignKey = Contains(fk->KeyFields(), fieldName);
        // Referenced from another table: looked up once for a batch of boxes.
        if (FBulk) {
            if (!p.ForeignKey) {
                // Without the index, each column would mean a pass over the tables: placing 100
                // tables of 10 columns could take 1000 passes over 100 tables. With it, the tables
                // are walked once and the rest are hash lookups.
                const QHash<QString, QSet<QString>>& referenced = ReferencedColumns();
                // constFind leaves the index unchanged when a table is absent, and absence means
                // that no foreign key refers to the table.
                const auto it = referenced.constFind(tableName);
                p.ForeignKey = it != referenced.constEnd() && it->contains(fieldName);
            }
        } else if (TIFTables* all = IFDatabase() ? IFDatabase()->GetTables() : nullptr)
            for (int32_t i = 0; i < all->Count() && !p.ForeignKey; ++i) {
                // The scan covers the whole collection, so a table's foreign key to itself marks
                // the referenced column as well. Both loops end at the first match.
                TIFTable* other = all->GetItem(i);
                for (int32_t c = 0; c < other->GetConstraints()->Count() && !p.ForeignKey; ++c)
                    if (auto* fk = qobject_cast<TIFForeign*>(other->GetConstraints()->GetItem(c)))
                        p.ForeignKey = QString::fromUtf8(fk->RefTableName()) == tableName &&
                                       Contains(fk->RefFields(), fieldName);
            }
    };
    // A foreign key without a name is known by its table, ":" and its place among the keys.
    auto foreignKeys = [](TIFTable* t) {
        QList<QPair<QString, TIFForeign*>> keys;
        // Counts foreign keys, not constraints of other sorts, and starts at 0. Named keys advance
        // it too: if ORDERS has one named key followed by an unnamed one, the second becomes
        // "ORDERS:1".
        int position = 0;
        for (int32_t i = 0; i < t->GetConstraints()->Count(); ++i)
            if (auto* fk = qobject_cast<TIFForeign*>(t->GetConstraints()->GetItem(i))) {
                QString name = QString::fromUtf8(fk->GetName());
                if (name.isEmpty())
                    name = QString::fromUtf8(t->GetName()) + QLatin1Char(':') + QString::number(position);
                keys.append({name, fk});
                ++position;
            }
        return keys;
    };
    dm->GetRelationNames = [table, foreignKeys](QObject*, const QString& name, TvDBDNameList& s) {
        if (TIFTable* t = table(name))
            for (const auto& key : foreignKeys(t))
                s.Add(key.first);
    };
    // Finds the key by comparing names, so it must build them with the same foreignKeys helper as
    // GetRelationNames; otherwise unnamed keys could not be found again.
    dm->GetRelationParams = [table, foreignKeys](QObject*, const QString& relName, const QString& pkTable,
                                                  TvDBDRelationParams& p) {
        p.RelDisplayName = relName;
        TIFTable* t = table(pkTable);
        if (!t)
            return;
        for (const auto& key : foreignKeys(t))
            if (key.first == relName) {
                // Set on a match; otherwise Found keeps the caller's value and just the display
                // name has been filled in.
                p.Found = true;
                // pkTable is the table that holds the foreign key, and FKTable receives the table
                // it refers to, whatever the names suggest. CreateRelation below uses its two
                // boxes in the same way.
                p.FKTable = QString::fromUtf8(key.second->RefTableName());
                p.Fields = key.second->KeyFields();
                p.RefFields = key.second->RefFields();
                return;
            }
    };
    dm->GetViewFieldsList = [this](QObject*, const QString& name, TvDBDNameList& s) {
        auto* view = qobject_cast<TIFView*>(FindModelObject(ifobView, name));
        if (!view)
            return;
        // The answer is a single entry with the view's whole statement, not a list of columns.
        QStringList lines = view->GetBody();
        // A body that does not begin with CREATE gets a header. For view V with the lines "SELECT
        // ID" and "FROM T" the result is "CREATE VIEW V AS SELECT ID FROM T".
        if (lines.isEmpty() || !lines.first().trimmed().startsWith(QLatin1String("create"), Qt::CaseInsensitive)) {
            QStringList header;
            header << QStringLiteral("CREATE VIEW %1 AS").arg(name);
            lines = header + lines;
        }
        s.Add(lines.join(QLatin1Char(' ')).remove(QLatin1Char('\t')));
    };
    dm->GetProcsList = [names](QObject*, QStringList& s) { s << names(ifobProcedure, false); };
    dm->GetProcParamsList = [this](QObject*, const QString& name, TvDBDNameList& s) {
        auto* procedure = qobject_cast<TIFProcedure*>(FindModelObject(ifobProcedure, name));
        if (!procedure)
            return;
        // Names come as inputs, then outputs, then variables. Any of the three lists may be null,
        // which the loop condition tests before asking for a count.
        for (TIFParameters* list :
             {procedure->GetInputParameters(), procedure->GetOutputParameters(), procedure->GetVariables()})
            for (int32_t i = 0; list && i < list->Count(); ++i)
                s.Add(QString::fromUtf8(list->GetItem(i)->GetName()));
    };
    dm->GetProcParamParams = [this](QObject*, const QString& procName, const QString& paramName,
                                    TvDBDParamType& paramType, QString& dataType, QString& domain) {
        auto* procedure = qobject_cast<TIFProcedure*>(FindModelObject(ifobProcedure, procName));
        if (!procedure)
            return;
        // Compared as UTF-8 bytes, the form the model keeps names in, and therefore with regard to
        // case. The lists are searched in the same order as in GetProcParamsList and the first
        // match wins.
        const QByteArray wanted = paramName.toUtf8();
        for (TIFParameters* list :
             {procedure->GetInputParameters(), procedure->GetOutputParameters(), procedure->GetVariables()})
            for (int32_t i = 0; list && i < list->Count(); ++i) {
                TIFParameter* parameter = list->GetItem(i);
                if (parameter->GetName() != wanted)
                    continue;
                domain.clear();
                // A context variable reads as in and out.
                paramType = list == procedure->GetInputParameters() ? ptIn
                            : list == procedure->GetVariables()     ? ptInOut
                                                                    : ptOut;
                // A parameter without a data type leaves dataType as the caller passed it.
                if (TIFFieldData* type = parameter->GetDataType()) {
                    dataType = type->GetTypeDefinition();
                    // The type without its character set.
                    const int charset = dataType.indexOf(QLatin1String(" CHARACTER SET "), 0, Qt::CaseInsensitive);
                    // "VARCHAR(20) CHARACTER SET UTF8" becomes "VARCHAR(20)". The blank at the
                    // start of the pattern is cut away too, so none is left at the end.
                    if (charset >= 0)
                        dataType.truncate(charset);
                }
                return;
            }
    };
    // Editors open through the openers the editor libraries install; a missing one does nothing.
    auto open = [this](const TCreatorSlot<TObjectRequest>& opener, TObjectRequest request) {
        // True takes three things: a database, an editor that ran, and its report of a change. The
        // request is this lambda's own copy, so what an editor writes into it does not reach the
        // caller.
        request.Database = GetDatabase();
        return request.Database && CallCreator(opener, request) && request.Changed;
    };
    auto editor = [open](const TCreatorSlot<TObjectRequest>& opener) {
        // The slots are the program's constants: the pointer outlives the window.
        return [open, slot = &opener](QObject*, const QString& name, bool& refresh) {
            // Stays false whatever the editor reports, so these three callbacks do not ask for a
            // reload of the box; the column callbacks below do.
            refresh = false;
            TObjectRequest request;
            request.Name = name;
            open(*slot, request);
        };
    };
    dm->EditTable = editor(creators::kEditTable);
    dm->EditView = editor(creators::kEditView);
    dm->EditProc = editor(creators::kEditProcedure);
    // A column made or changed in its modal editor: the box reloads and the explorer hears.
    auto columnChanged = [this](const QString& table) {
        // The hooks may be unset, so both are tested before use. The change is announced before
        // the table's node is shown.
        TExplorerActionHooks& hooks = ExplorerActionHooks();
        if (hooks.NotifyObjectChanged)
            hooks.NotifyObjectChanged(table, ogTables, ogFields, GetDatabase());
        if (hooks.ShowObjectNode)
            hooks.ShowObjectNode(table, nkTable, GetDatabase());
    };
    dm->AddTableColumn = [open, columnChanged](QObject*, const QString& table, bool& refresh) {
        TObjectRequest request;
        request.TableName = table;
        refresh = open(creators::kNewColumn, request);
        if (refresh)
            columnChanged(table);
    };
    // TableName carries the table and Name the column, whereas the editors for whole objects above
    // get the object itself in Name.
    dm->EditTableColumn = [open, columnChanged](QObject*, const QString& table, const QString& column, bool& refresh) {
        TObjectRequest request;
        request.TableName = table;
        request.Name = column;
        refresh = open(creators::kEditColumn, request);
        if (refresh)
            columnChanged(table);
    };
    dm->CreateTable = [this](QObject*, bool& created, QString& name) { created = CreateObject(nkTable, name); };
    dm->CreateView = [this](QObject*, bool& created, QString& name) { created = CreateObject(nkView, name); };
    dm->CreateProc = [this](QObject*, bool& created, QString& name) { created = CreateObject(nkProcedure, name); };
    // Foreign keys are made and changed in the constraint editor, compiled when it closes
    // unless the database is a project.
    auto applyNow = [this] { return !qobject_cast<TIFProject*>(GetDatabase()); };
    dm->CreateRelation = [this, applyNow](QObject*, bool& created, QString&, TvDBDCustomItemsList* pkTable,
                                          TvDBDCustomItemsList* fkTable) {
        created = false;
        // Both ends are needed, and created is already false, so an incomplete request ends
        // without opening an editor.
        if (!pkTable || !fkTable || !GetDatabase())
            return;
        TNewConstraintRequest request;
        request.Database = GetDatabase();
        // The table that receives the constraint is pkTable's; fkTable supplies the table referred
        // to.
        request.TableName = BoxTableName(pkTable);
        request.Kind = ogForeignKeys;
        request.Standalone = applyNow();
        // The parent's key and the child's matching columns are proposed.
        const QStringList refFields = ProposedParentColumns(fkTable);
        request.RefFields = refFields.join(QLatin1Char(','));
        // KeyFields and RefFields correspond by position. If fkTable is DW_CUST with key ID, and
        // pkTable has its own key ID and a column CUST_ID, the proposal is "CUST_ID" for "ID".
        // With no match KeyFields is empty and the choice is left to the editor.
        request.KeyFields = ProposedChildColumns(pkTable, BoxTableName(fkTable), refFields).join(QLatin1Char(','));
        request.RefTableName = BoxTableName(fkTable);
        created = CallCreator(creators::kNewConstraint, request) && request.Changed;
    };
    dm->EditRelation = [open, applyNow](QObject*, const QString& relName, const QString& pkTable, bool& refresh) {
        TObjectRequest request;
        request.Name = relName;
        request.TableName = pkTable;
        request.Kind = ogForeignKeys;
        request.Standalone = applyNow();
        // An unnamed key arrives here as the table name, a colon and its position, as the
        // foreignKeys helper made it.
        refresh = open(creators::kEditConstraint, request);
    };
    dm->DropTables = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkTable, refresh);
    };
    dm->DropViews = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkView, refresh);
    };
    dm->DropProcs = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkProcedure, refresh);
    };
    dm->DropFuncs = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkFunction, refresh);
    };
    dm->DropTableColumns = [this](QObject*, const std::vector<TvDBDFloatObject*>& l,
                                  bool& refresh) { DropTableColumns(l, refresh); };
    dm->DropRelation = [this](QObject*, const QString& relName, const QString& pkTable,
                              bool& refresh) { DropRelation(relName, pkTable, refresh); };
    // A virtual relation is the diagram's own: it is named here, and from the first one on
    // the window renames them.
    dm->TvDBDModelEvents::CreateVirtualRelation = [this](QObject*, QString& relName, const QString&,
                                                         QString&, QString&, QString&, QString&) {
        // The test keeps a handler that is already in place, so later creations do not replace it.
        if (!dm->EditVirtualRelation)
            dm->EditVirtualRelation = [this](QObject*, QString& name, const QString&, QString&,
                                             QString&, QString&, QString&, bool& refresh) {
                name = AskVirtualRelationName(name);
                // Set even when the user cancels; AskVirtualRelationName then gives back the old
                // name, so the reload changes nothing.
                refresh = true;
            };
        relName = AskVirtualRelationName(relName);
        // Cancelling the question does not cancel the relation: it is made under the name that was
        // proposed.
        return true;
    };
}

QPoint TfmVDBD::CursorPointL() const
{
    // Stays at the origin when there is no view port to convert through.
    QPoint at;
    if (Main->ViewPort())
        Main->ViewPort()->ClientToLogical(Main->viewport()->mapFromGlobal(QCursor::pos()), at);
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (page && page->Options() && page->Options()->GetSnapToGrid()) {
        // Starts as a copy of the point, so it has a defined value whatever SnapPoint does with
        // it.
        QPoint snapped = at;
        page->SnapPoint(at, snapped);
        at = snapped;
    }
    return at;
}

// Tables and views need an installed modal editor; procedures go through NewProcedureModal, which
// CreateObject calls directly, so for them a database is enough. Other kinds are refused.
bool TfmVDBD::CanCreateObject(int32_t kind) const
{
    if (!IFDatabase())
        return false;
    if (kind == nkTable)
        return HasOpener(creators::kNewTableModal);
    if (kind == nkView)
        return HasOpener(creators::kNewViewModal);
    return kind == nkProcedure;
}

// Makes an object in its modal editor and puts its box on the current page. name passes the
// proposal in and brings the final name out. False means that no box was placed.
bool TfmVDBD::CreateObject(int32_t kind, QString& name)
{
    TIFDatabase* db = IFDatabase();
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!db || !page || !CanCreateObject(kind))
        return false;
    // Taken before the modal editor opens, because the mouse will have moved by the time it
    // closes.
    const QPoint at = CursorPointL();
    bool created = false;
    if (kind == nkProcedure) {
        // The last argument is false for a project and true otherwise, the same distinction as
        // applyNow makes for foreign keys.
        created = NewProcedureModal(db, name, !qobject_cast<TIFProject*>(db));
    } else {
        TObjectRequest request;
        request.Database = db;
        request.Name = name;
        created = CallCreator(kind == nkTable ? creators::kNewTableModal : creators::kNewViewModal, request) &&
                  request.Changed;
        // The user may have changed the proposed name in the editor, and the refresh, the node and
        // the box below all need the final one.
        if (created)
            name = request.Name;
    }
    // Without a name the object could be neither found in the model nor shown in a box.
    if (!created || name.isEmpty())
        return false;
    // The explorer shows the new object, in the database a project stands for.
    TMetaDatabase* shown = db;
    // A project without a source stands for itself and is shown as it is.
    if (auto* project = qobject_cast<TIFProject*>(db); project && project->Source())
        shown = project->Source();
    TExplorerActionHooks& hooks = ExplorerActionHooks();
    if (hooks.RefreshObjects)
        hooks.RefreshObjects(GetObjectKindGroup(kind), shown, {name});
    if (hooks.ShowObjectNode)
        hooks.ShowObjectNode(name, kind, shown);
    // The box reads the new object from the window's model, read again whole: the explorer's
    // refresh may have brought its name without its columns.
    const int32_t modelKind = kind == nkTable ? ifobTable : kind == nkView ? ifobView : ifobProcedure;
    // Collections go by ifob kinds and commands by nk kinds, hence the translation into modelKind.
    // The object list is refreshed afterwards so that it is built from what has just been read.
    ReadCollections({modelKind});
    RefreshObjectList();
    // At the cursor: the model's own placement then finds this box.
    if (kind == nkTable)
        dm->AddTable(page, name, at);
    else if (kind == nkView)
        dm->AddView(page, name, at);
    else
        dm->AddProcedure(page, name, at);
    return true;
}

// Returns the answer or, on cancel, the name passed in. OnAskVirtualRelationName, when set, takes
// the place of the dialog and reports acceptance through its result.
QString TfmVDBD::AskVirtualRelationName(const QString& name)
{
    QString answer = name;
    bool ok = false;
    if (OnAskVirtualRelationName)
        ok = OnAskVirtualRelationName(answer);
    else
        answer = QInputDialog::getText(this, Loc("sVirtualRelationA", "Virtual Relation"),
                                       Loc("sVirtualRelationName", "Virtual relation name"), QLineEdit::Normal, name,
                                       &ok);
    return ok ? answer : name;
}

// ---- Extract Metadata ----

bool TfmVDBD::ExtractMetadata()
{
    // Writes the diagram's tables and the domains of their columns to a temporary script, then
    // passes the script to OnScriptExtracted or opens it in a script window. Returns false without
    // a database, for a diagram without tables, on an error and after a cancel.
    TIFDatabase* db = IFDatabase();
    const QStringList tables = DiagramTableNames();
    if (!db || tables.isEmpty())
        return false;
    // A fresh owner-only file: a fixed name in the shared folder could be planted or read.
    QString fileName;
    {
        QTemporaryFile temp(ProgramTempDir() + QStringLiteral("/diagram-XXXXXX.sql"));
        // The file has to outlive this object: the block's end closes it, and the worker opens it
        // again by name.
        temp.setAutoRemove(false);
        if (!temp.open() || !temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QString text = Loc("sFileWriteError", "File write error!");
            OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
            return false;
        }
        fileName = temp.fileName();
    }
    // The domains the tables' columns are of come first: without them the script stops at
    // its first table.
    QStringList domains;
    for (const QString& name : tables)
        if (auto* table = qobject_cast<TIFTable*>(FindModelObject(ifobTable, name)))
            for (int32_t i = 0; i < table->GetFields()->Count(); ++i) {
                TIFField* field = table->GetFields()->GetItem(i);
                // A column with an implicit domain has its type written out in the table itself,
                // so there is no domain to extract.
                if (field->HasImplicitDomain())
                    continue;
                const QString domain = QString::fromUtf8(field->Domain());
                TMetaObject* known = FindModelObject(ifobDomain, domain);
                auto* item = qobject_cast<TMetaItem*>(known);
                // Skips domains the model marks as system ones, and unknown ones whose name starts
                // with "RDB$", the server's prefix for its own names. An unknown domain called
                // D_MONEY is still listed.
                if ((item && item->GetSystem()) ||
                    (!known && domain.startsWith(QLatin1String("RDB$"))))
                    continue;
                // A domain shared by several columns is listed once, at its first use.
                if (!domains.contains(domain))
                    domains << domain;
            }
    // Null when the database must be read where it is; work and cancel then fall back on db. Both
    // closures share ownership of the copy and of the extractor, so neither can go while one of
    // them remains.
    std::shared_ptr<TIFDatabase> copy = CopyForReading(db);
    auto extractor = std::make_shared<TIFMetaData>();
    auto work = [copy, db, extractor, tables, domains, fileName] {
        TIFDatabase* source = copy ? copy.get() : db;
        if (copy) {
            copy->RaiseConnectErrors = true;
            copy->Connect();
        }
        try {
            extractor->SetDatabase(source);
            extractor->Domains = domains;
            extractor->Tables = tables;
            extractor->Charset = ctUtf8;
            extractor->WriteByteOrderMark = false;
            QFile file(fileName);
            // The file already exists with owner-only permissions. Truncating empties it without
            // creating it anew.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(file.errorString());
            extractor->ExtractMetadata(&file);
        } catch (...) {
            // The copy's connection is ended on this path too, before the error goes on to the
            // caller.
            if (copy && copy->GetConnected())
                copy->Disconnect();
            throw;
        }
        if (copy)
            copy->Disconnect();
    };
    auto cancel = [copy, db, extractor] {
        // Set before the statement is cancelled, so that when the server's error arrives the
        // handler below can tell a cancel from a failure.
        extractor->Aborted = true;
        if (TpFIBDatabase* fib = (copy ? copy.get() : db)->GetFIBDatabase())
            fib->CancelOperation();
    };
    bool done = false;
    try {
        const QString text = Loc("sExtractingMetadata", "Extracting metadata...");
        // Without a copy the work uses the window's own database objects, so it goes through
        // RunModelWork, which is told which database that is.
        done = copy ? RunServerWork(work, cancel, this, kReadWaitDelayMs, text)
                    : RunModelWork(db, work, cancel, this, kReadWaitDelayMs, text);
    } catch (const std::exception& e) {
        // The unfinished script is removed before anything else. If Aborted is set, the error came
        // after the user's cancel and is not shown.
        QFile::remove(fileName);
        if (extractor->Aborted.load())
            return false;
        const QString text = QString::fromUtf8(e.what());
        OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
        return false;
    }
    // A cancel may also end the work without an exception, and the script is then incomplete.
    if (!done || extractor->Aborted.load()) {
        QFile::remove(fileName);
        return false;
    }
    // The receiver takes over the file here; it is not removed.
    if (OnScriptExtracted) {
        OnScriptExtracted(fileName);
        return true;
    }
    // A new script window without a database, named as new.
    TScriptFileRequest request;
    request.FileName = fileName;
    // Has to agree with the extractor's character set, since the file carries no byte order mark
    // to tell it.
    request.Charset = static_cast<int32_t>(ctUtf8);
    request.Untitled = true;
    return CallCreator(creators::kOpenSQLScriptWindow, request);
}

// ---- Database objects ----

bool TfmVDBD::ReadCollections(const QList<int>& kinds)
{
    // Reads the kinds into a private copy and merges them into the window's objects. False without
    // a database or after a cancel, in which case nothing from the copy is merged.
    TIFDatabase* db = IFDatabase();
    if (!db)
        return false;
    std::shared_ptr<TIFDatabase> copy = CopyForReading(db);
    if (!copy)
        return ReadCollectionsInPlace(kinds);
    const uint32_t mask = KindsMask(kinds);
    // Cancel stops the reads between rows and the statement on the server; the copy goes with
    // its attachment and the window's objects stay as they were.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // Told true here and false when the copy's use ends, so a listener can pair the two calls.
    if (OnPrivateCopy)
        OnPrivateCopy(copy.get(), true);
    // Makes the closing call on every way out, an exception included. It is declared after copy
    // and so destroyed before it, which keeps the raw pointer valid while the listener is called.
    struct TCopyEnd {
        TfmVDBD* Window;
        TIFDatabase* Copy;
        ~TCopyEnd()
        {
            if (Window->OnPrivateCopy)
                Window->OnPrivateCopy(Copy, false);
        }
    } copyEnd{this, copy.get()};
    // Both closures hold the shared pointer, so the copy lives as long as either does. The null
    // argument means that no row counter is kept.
    const bool read = RunServerWork(
        [copy, kinds, mask, stop] { ReadCopy(copy, kinds, mask, stop, nullptr); },
        [copy, stop] {
            // The flag goes up first: cancelling makes the running statement fail, and ReadCopy
            // has to see the flag to treat that failure as a cancel.
            stop->store(true);
            if (TpFIBDatabase* fib = copy->GetFIBDatabase())
                fib->CancelOperation();
        },
        this, kReadWaitDelayMs, Loc("sRefreshingDatabase", "Refreshing database..."));
    // ReadCopy returns normally after a cancel, so the result alone is not enough; without the
    // second test a half-read copy would be merged.
    if (!read || stop->load())
        return false;
    // Merging comes first, and then what is still in the copy is freed, both on this thread now
    // that the worker is done.
    MergeObjects(db, copy.get(), mask);
    FreeCopiedObjects(copy.get());
    return true;
}

void TfmVDBD::ReadCopy(const std::shared_ptr<TIFDatabase>& copy, const QList<int>& kinds, uint32_t mask,
                       const std::shared_ptr<std::atomic<bool>>& stop, std::atomic<int>* rows)
{
    // Runs in a worker and touches nothing of the window. It returns normally when finished and
    // also when cancelled, so callers must look at stop before using the copy; other failures are
    // thrown.
    TRefreshCancelScope scope(stop.get());
    copy->RaiseConnectErrors = true;
    // The objects read must survive the Disconnect at the end, because they are merged after it.
    copy->ClearOnDisconnect = false;
    try {
        copy->Connect();
        // Listeners of the copy's collections still hear of each row; a cancel stops
        // the read after its row.
        QHash<TRefreshableMetaCollection*, std::function<void(QObject*, bool&)>> listeners;
        for (int kind : kinds)
            if (auto* target = dynamic_cast<IRefreshTarget*>(copy->GetObjectCollection(kind)))
                if (target->Notifications().OnItemReloaded)
                    listeners.insert(copy->GetObjectCollection(kind), target->Notifications().OnItemReloaded);
        TIFDatabase::TRefreshHandlers handlers;
        handlers.OnItemReloaded = [&listeners, stop, rows](TRefreshableMetaCollection* collection, QObject* item,
                                                           bool& halt) {
            // The collection's own listener is called first, then the row is counted and the
            // cancel flag tested. halt is set to true here but not back to false, so a listener's
            // wish to stop is kept.
            if (auto it = listeners.constFind(collection); it != listeners.constEnd())
                it.value()(item, halt);
            if (rows)
                rows->fetch_add(1);
            if (stop->load())
                halt = true;
        };
        // A cancel that came while connecting skips the read.
        if (!stop->load())
            copy->RefreshObjects(mask, 0, false, handlers);
        // Done while the connection is still open, and just for a read that included procedures.
        // Once stop is set, ReadParameters returns at once.
        if (auto* procedures = qobject_cast<TIFProcedures*>(copy->GetObjectCollection(ifobProcedure));
            procedures && (mask & (1u << ifobProcedure)))
            ReadParameters(procedures, stop.get());
    } catch (...) {
        // The connection may not have come about, or may have dropped, hence the test.
        if (copy->GetConnected())
            copy->Disconnect();
        // An error after a cancel is taken as its consequence and is not passed on.
        if (stop->load())
            return;
        throw;
    }
    copy->Disconnect();
}

bool TfmVDBD::ReadForReverseEngineering()
{
    TIFDatabase* db = IFDatabase();
    // No database means nothing to read, and the caller may go on; false is kept for a cancel or
    // an error.
    if (!db)
        return true;
    const QList<int> kinds{ifobTable, ifobView, ifobProcedure};
    std::shared_ptr<TIFDatabase> copy = CopyForReading(db);
    if (!copy)
        return ReadCollectionsInPlace(kinds);
    const uint32_t mask = KindsMask(kinds);
    // The read runs on the private copy in a worker of its own: everything it touches is the
    // worker's and the copy's, so that a Cancel the server does not answer leaves it behind
    // (it ends by itself when the server answers or the connection drops) and the window goes
    // on at once.
    struct TRead {
        // This state is shared by the GUI thread and the worker through a shared pointer, so it
        // remains valid for a worker left behind after this function has returned.
        std::shared_ptr<std::atomic<bool>> Stop = std::make_shared<std::atomic<bool>>(false);
        std::atomic<int> Rows{0};
        std::atomic<bool> Finished{false};
        std::exception_ptr Failure;
    };
    auto read = std::make_shared<TRead>();
    if (OnPrivateCopy)
        OnPrivateCopy(copy.get(), true);
    // The closure does not capture the window, because an abandoned read may outlast it. It keeps
    // the copy and the shared state alive by itself.
    QThread* worker = QThread::create([copy, kinds, mask, read] {
        const TWorkerScope counted;
        try {
            ReadCopy(copy, kinds, mask, read->Stop, &read->Rows);
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is stored
            // for the GUI thread to handle.
            read->Failure = std::current_exception();
        }
        // Set last: Failure is not atomic, and the GUI thread reads it after it has seen Finished,
        // so this store must follow the write to Failure.
        read->Finished = true;
    });
    // Nobody waits for the thread or keeps its pointer, so it deletes itself when it has finished.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // The first maximum: the objects the window lists now.
    const int expected = tlObjects ? std::max(1, tlObjects->AbsoluteCount()) : 0;
    const QString text = Loc("sRefreshingDatabase", "Refreshing database...");
    QElapsedTimer sinceCancel;
    while (!read->Finished.load()) {
        const int rows = read->Rows.load();
        // The maximum grows with the count, so progress cannot pass it: with 200 expected, row 250
        // shows as 250 of 250.
        ShowProgress(text, rows, std::max(expected, rows));
        // The first false starts the cancel. The timer is valid from then on, so the cancel is
        // sent once, and the loop keeps turning to give the server time to answer.
        if (!KeepAnswering(kReadPollMs) && !sinceCancel.isValid()) {
            sinceCancel.start();
            read->Stop->store(true);
            if (TpFIBDatabase* fib = copy->GetFIBDatabase())
                fib->CancelOperation();
        }
        // A server that does not answer the cancel is not waited for.
        if (sinceCancel.isValid() && sinceCancel.elapsed() >= kAbandonMs)
            break;
    }
    // Taken once, since the worker could finish between two tests and give different answers to
    // them.
    const bool finished = read->Finished.load();
    if (OnPrivateCopy)
        OnPrivateCopy(copy.get(), false);
    // After an abandoned or cancelled read the copy is incomplete or still in the worker's use, so
    // it must not be merged.
    if (!finished || ReverseCancelled())
        return false;
    // The worker's error is raised again on the GUI thread to get at its message. It is shown
    // here, and the caller learns of it through the false result.
    if (read->Failure) {
        try {
            std::rethrow_exception(read->Failure);
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            OnShowError ? OnShowError(message) : void(QMessageBox::critical(this, windowTitle(), message));
        }
        return false;
    }
    MergeObjects(db, copy.get(), mask);
    FreeCopiedObjects(copy.get());
    copy.reset();
    return true;
}

// Called with true before a batch of boxes and with false after it. The index is discarded both
// times, so it lasts for one batch; foreign keys changed within the batch are not seen in an index
// already built.
void TfmVDBD::BulkPlacement(bool starting)
{
    FReferenced.reset();
    FBulk = starting;
}

const QHash<QString, QSet<QString>>& TfmVDBD::ReferencedColumns()
{
    // Built on first use, so a batch that does not ask for columns pays nothing. Without a
    // database an empty index is kept, and the question is not worked out again.
    if (!FReferenced) {
        FReferenced = std::make_unique<QHash<QString, QSet<QString>>>();
        if (TIFTables* all = IFDatabase() ? IFDatabase()->GetTables() : nullptr)
            for (int32_t i = 0; i < all->Count(); ++i) {
                TIFTable* other = all->GetItem(i);
                for (int32_t c = 0; c < other->GetConstraints()->Count(); ++c)
                    if (auto* fk = qobject_cast<TIFForeign*>(other->GetConstraints()->GetItem(c))) {
                        // Maps a table to its referenced columns. One key referring to CUST (ID)
                        // and another to CUST (ID, CODE) leave ID and CODE under CUST.
                        QSet<QString>& columns = (*FReferenced)[QString::fromUtf8(fk->RefTableName())];
                        for (const QString& field : fk->RefFields())
                            columns.insert(field);
                    }
            }
    }
    return *FReferenced;
}

// An empty pointer tells the caller to work on the database itself.
std::shared_ptr<TIFDatabase> TfmVDBD::CopyForReading(TIFDatabase* database)
{
    // A project, or a database that is not attached, is read where it is.
    if (qobject_cast<TIFProject*>(database) || !database->GetConnected() || database->IsOffline())
        return {};
    return CopyDatabaseForWorker(database);
}

// stop may be null, for a read that cannot be cancelled. It is tested before each procedure, so
// the parameter lists of one already begun are still read after a cancel.
void TfmVDBD::ReadParameters(TIFProcedures* procedures, const std::atomic<bool>* stop)
{
    // Parameters the bulk read left out are read here, not on the GUI thread.
    for (int32_t i = 0; i < procedures->Count() && !(stop && stop->load()); ++i)
        for (TIFParameters* list : {procedures->GetItem(i)->GetInputParameters(),
                                    procedures->GetItem(i)->GetOutputParameters(), procedures->GetItem(i)->GetVariables()})
            if (list)
                list->CheckRefreshLong();
}

// Must run on the GUI thread. Prepare does the long part in slices, and Finish completes the merge
// under one lock. If the database is destroyed meanwhile, the merge ends quietly.
void TfmVDBD::MergeObjects(TIFDatabase* database, TIFDatabase* source, uint32_t kinds)
{
    const TDeferredDeleteHold hold;
    // Becomes null when the database object is destroyed, which can happen whenever events are
    // handled below; the raw pointer must not be used after that.
    const QPointer<TIFDatabase> target(database);
    // The window's objects change only while no worker reads the database's model; the GUI
    // thread never blocks on that lock, it keeps painting and comes back for it. The merge
    // goes in slices with the event loop turning in between, the lock taken for each; what
    // the others see meanwhile is TObjectsMerge's business.
    TIFDatabase::TObjectsMerge merge(database, source, kinds);
    QElapsedTimer slice;
    // Runs work with the model lock held and lets go of the lock on return. False means that the
    // database went away while waiting, and work was not run.
    auto locked = [&](const std::function<void()>& work) {
        std::unique_lock<std::recursive_mutex> model(ModelLock(database), std::try_to_lock);
        while (!model.owns_lock()) {
            QEventLoop loop;
            QTimer::singleShot(kMergeRetryMs, &loop, &QEventLoop::quit);
            // User input stays out, so that no new command starts while the merge waits halfway.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            if (!target)
                return false;
            model.try_lock();
        }
        // Started once the lock is held, so time spent waiting does not use up the slice.
        slice.start();
        work();
        return true;
    };
    // Prepare gets a function telling whether time is left in the slice, and returns true when its
    // part is done. Until then it is called again, with the lock released in between.
    for (bool prepared = false; !prepared;) {
        if (!locked(
                [&] { prepared = merge.Prepare([&] { return slice.elapsed() < kMergeSliceMs; }); }))
            return;
        if (!prepared)
            QCoreApplication::processEvents();
        // Handling events may have destroyed the database, so this is tested before the next use
        // of it.
        if (!target)
            return;
    }
    // Finish and the clearing of modifications share one hold of the lock, so a worker taking the
    // lock afterwards does not find the new objects marked as pending. The loop turns the bits of
    // kinds back into collections.
    locked([&] {
        merge.Finish();
        // The objects came from the server: none of them waits to be created.
        for (int bit = 0; bit < 32; ++bit)
            if (kinds & (1u << bit))
                if (TRefreshableMetaCollection* collection = database->GetObjectCollection(bit))
                    collection->ClearModifications(false);
    });
}

// The copy must no longer be in a worker's use: its objects are freed on this thread, and both
// callers get here after the read has ended.
void TfmVDBD::FreeCopiedObjects(TIFDatabase* copy)
{
    // Freeing a large model takes a while too: its objects go in slices of their own.
    const TDeferredDeleteHold hold;
    QElapsedTimer slice;
    do {
        // Comes first in the loop, so the window can paint the merged objects before freeing
        // begins. FreeObjects returns true when nothing is left.
        QCoreApplication::processEvents();
        slice.start();
    } while (!copy->FreeObjects([&] { return slice.elapsed() < kMergeSliceMs; }));
}

// Refreshes the window's own objects, with no copy and no merge. Collections already refreshed
// keep their new contents when a cancel comes between two of them. Both callers have made sure
// that there is a database.
bool TfmVDBD::ReadCollectionsInPlace(const QList<int>& kinds)
{
    TIFDatabase* db = IFDatabase();
    QList<TRefreshableMetaCollection*> collections;
    for (int kind : kinds)
        if (TRefreshableMetaCollection* c = db->GetObjectCollection(kind))
            collections << c;
    // Shared by the two closures below, which run on different threads.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    return RunModelWork(
        db,
        [collections, stop] {
            TRefreshCancelScope scope(stop.get());
            for (TRefreshableMetaCollection* c : collections) {
                // Covers a cancel that arrives between two collections, when no statement is
                // running that could be stopped.
                if (stop->load())
                    return;
                c->Refresh();
                if (auto* procedures = qobject_cast<TIFProcedures*>(c))
                    ReadParameters(procedures, stop.get());
            }
        },
        [db, stop] {
            // The flag goes up before the statement is cancelled, so the loop does not go on to
            // the next collection afterwards.
            stop->store(true);
            if (TpFIBDatabase* fib = db->GetFIBDatabase())
                fib->CancelOperation();
        },
        this, kReadWaitDelayMs, Loc("sRefreshingDatabase", "Refreshing database..."));
}

// ---- Creators ----

void InstallDesignerCreators()
{
    // One function serves both registrations, so the window opens the same way under either name.
    // The object passed in is not used.
    auto create = [](QObject*) -> QObject* { return CreateForm<TfmVDBD>(); };
    RegisterFormCreator(creators::kCreateDesigner, create);
    RegisterFormCreator(DatabaseWindowCreatorName(dwkDesigner), create);
    vDBDInstallPrintLayout();
}

void RemoveDesignerCreators()
{
    // Takes back the two names registered by InstallDesignerCreators; a name added there needs its
    // counterpart here.
    UnregisterFormCreator(creators::kCreateDesigner);
    UnregisterFormCreator(DatabaseWindowCreatorName(dwkDesigner));
}

} // namespace harlock
