/*
 * Lets the user pick one or several database objects from a list filled from the metadata model
 * or, for group kinds, from the explorer's tree. A caller sets the database and the filter flags,
 * calls SelectInitial, runs the dialog and reads the selection. The pressed kind button decides
 * what FillList shows. List items carry an index into FEntries, which owns their explorer objects,
 * so the list and the vector are emptied together. The last kind and the view style outlive a
 * dialog and start the next one.
 */
#include "explorer/BaseSelObjectF.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerTree.h"
#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/SlotForm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace harlock {

namespace {

// Index of the item's object in FEntries. The list keeps a number instead of a pointer, so
// EntryObject can check its range.
constexpr int EntryRole = Qt::UserRole + 1;
constexpr int KindRole = Qt::UserRole + 2;
// Dynamic properties of a kind button: Tag holds the object group that FindKindButton compares,
// Glyph the node kind that GetSelectedKind returns.
constexpr char TagProperty[] = "Tag";
constexpr char GlyphProperty[] = "Glyph";

QIcon KindIcon(int32_t nodeKind, bool large)
{
    return ObjectListIcon(nodeKind, large);
}

TBaseToolOptions* ToolOptions()
{
    return ObjectListToolOptions();
}

} // namespace

// The node kind doubles as the index into the shared image list, so a negative or too large kind,
// like a missing list, gives an empty icon.
QIcon ObjectListIcon(int32_t nodeKind, bool large)
{
    TdmImages* images = dmImages();
    if (!images || !images->ImageList || nodeKind < 0 || nodeKind >= images->ImageList->Count())
        return {};
    const QPixmap pixmap = images->ImageList->Pixmap(nodeKind);
    return QIcon(large ? pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation) : pixmap);
}

TBaseToolOptions* ObjectListToolOptions()
{
    return AppIBToolOptions();
}

void SetObjectListStyle(QListWidget* list, bool icons, int kindRole)
{
    list->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    list->setIconSize(icons ? QSize(32, 32) : QSize(16, 16));
    list->setResizeMode(QListView::Adjust);
    // An empty grid size turns the grid off, so the plain list lays out its rows by their own
    // size.
    list->setGridSize(icons ? QSize(110, 60) : QSize());
    list->setWordWrap(icons);
    // Pictures are scaled when they are made, so the items already listed need new ones. AddEntry
    // takes the right size itself for items added later.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setIcon(ObjectListIcon(list->item(i)->data(kindRole).toInt(), icons));
}

// Starts at 2, as FCurrentKind does. It is handed out by reference so that the destructor can
// store a closing dialog's kind for the next one.
int32_t& TfmBaseSelDBObject::LastKind()
{
    static int32_t kind = 2;
    return kind;
}

QString& TfmBaseSelDBObject::LastSchema()
{
    static QString schema;
    return schema;
}

// Builds the widgets without a database: the kind buttons wait for BuildKindButtons, and the list
// stays empty until FillList runs.
TfmBaseSelDBObject::TfmBaseSelDBObject(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseSelDBObject"));
    setWindowTitle(Loc("sSelectObject", "Select Object"));
    HelpContext = 40;
    setSizeGripEnabled(true);
    resize(497, 339);
    // Gives 497 by 339, the start size, so the dialog can grow but not shrink below it.
    setMinimumSize(505 - 8, 373 - 34);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* body = new QHBoxLayout;
    ObjectsBar = Named("ObjectsBar", new QToolBar(Loc("sObjectsBar", "Objects Bar"), this));
    ObjectsBar->setOrientation(Qt::Vertical);
    ObjectsBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FKindGroup = new QActionGroup(this);
    // With one checked action at a time, checkedAction is enough for GetSelectedKind to tell the
    // kind.
    FKindGroup->setExclusive(true);
    auto design = [this](const QString& name, const char* id, const char* caption) {
        auto* action = new QAction(Loc(id, caption), this);
        action->setObjectName(name);
        action->setCheckable(true);
        FKindGroup->addAction(action);
        ObjectsBar->addAction(action);
        // Connected to triggered, not toggled: SelectInitial checks a button in code and then
        // fills the list itself, so the list is not filled twice.
        connect(action, &QAction::triggered, this, [this] { ObjTypeBtnClick(); });
        return action;
    };
    bbTables = design(QStringLiteral("bbTables"), "sTables", "Tables");
    bbIndices = design(QStringLiteral("bbIndices"), "sIndices", "Indices");
    body->addWidget(ObjectsBar);
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    laObjType = Named("laObjType", new QLabel(this));
    top->addWidget(laObjType, 1);
    cbSchema = Named("cbSchema", new QComboBox(this));
    cbSchema->hide();
    top->addWidget(cbSchema);
    bbIcons = Named("bbIcons", new QToolButton(this));
    bbIcons->setText(Loc("sIcons", "Icons"));
    bbIcons->setCheckable(true);
    bbList = Named("bbList", new QToolButton(this));
    bbList->setText(Loc("sList", "List"));
    bbList->setCheckable(true);
    top->addWidget(bbIcons);
    top->addWidget(bbList);
    right->addLayout(top);
    auto* pathRow = new QHBoxLayout;
    aLevelUp = Named("aLevelUp", new QAction(Loc("sUp", "Up"), this));
    aLevelUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    aLevelUp->setEnabled(false);
    addAction(aLevelUp);
    buLevelUp = Named("buLevelUp", new QToolButton(this));
    buLevelUp->setDefaultAction(aLevelUp);
    laPath = Named("laPath", new QLabel(this));
    pathRow->addWidget(buLevelUp);
    pathRow->addWidget(laPath, 1);
    right->addLayout(pathRow);
    lvObj = Named("lvObj", new QListWidget(this));
    lvObj->setSelectionMode(QAbstractItemView::SingleSelection);
    lvObj->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvObj->installEventFilter(this);
    right->addWidget(lvObj, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    outer->addWidget(frmOkCancel);

    connect(aLevelUp, &QAction::triggered, this, [this] { aLevelUpExecute(); });
    connect(lvObj, &QListWidget::itemSelectionChanged, this, [this] { lvObjSelectItem(); });
    connect(lvObj, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { lvObjDblClick(item); });
    // The two buttons are in no exclusive group. SetIconView sets both checked states, which keeps
    // the pressed one down when it is clicked again.
    connect(bbIcons, &QToolButton::clicked, this, [this] { SetIconView(true); });
    connect(bbList, &QToolButton::clicked, this, [this] { SetIconView(false); });
    connect(cbSchema, &QComboBox::currentTextChanged, this, [this] { FillList(); });

    // A dialog closed before a kind was listed thus writes the same last kind back in the
    // destructor.
    FCurrentKind = LastKind();
    const TBaseToolOptions* tools = ToolOptions();
    SetIconView(tools && tools->SelectObjectViewStyle);
    // Nothing is selected yet, so this disables OK.
    lvObjSelectItem();
}

TfmBaseSelDBObject::~TfmBaseSelDBObject()
{
    LastSchema() = cbSchema->isVisible() ? cbSchema->currentText() : LastSchema();
    LastKind() = FCurrentKind;
    if (TBaseToolOptions* tools = ToolOptions())
        tools->SelectObjectViewStyle = FIconView;
    ClearList();
}

QString TfmBaseSelDBObject::GetStorageSection(int) const
{
    return QStringLiteral("SelectObject");
}

void TfmBaseSelDBObject::SetIconView(bool icons)
{
    FIconView = icons;
    bbIcons->setChecked(icons);
    bbList->setChecked(!icons);
    SetObjectListStyle(lvObj, icons, KindRole);
}

// ---- Kind buttons

QAction* TfmBaseSelDBObject::AddKindButton(int32_t group)
{
    auto* action = new QAction(this);
    action->setCheckable(true);
    action->setProperty(TagProperty, group);
    TBaseServer* server = GetBaseServer();
    // The group leads to the node kind whose plural caption names the button. Without a server the
    // bare number does: group 5 shows "5" and is named bbKind5.
    const int32_t nodeKind = GetObjectKindImage(group);
    const QString caption = server ? server->GetKindPluralCaption(nodeKind) : QString::number(group);
    action->setText(caption);
    action->setToolTip(caption);
    action->setObjectName(QStringLiteral("bbKind%1").arg(group));
    FKindGroup->addAction(action);
    ObjectsBar->addAction(action);
    connect(action, &QAction::triggered, this, [this] { ObjTypeBtnClick(); });
    FButtons << action;
    return action;
}

// Replaces the two fixed buttons by one button per allowed kind: first the node kinds of the
// database, then its extra folders. Without a server or a database no button stays visible.
void TfmBaseSelDBObject::AddKindButtons()
{
    bbTables->setVisible(false);
    bbIndices->setVisible(false);
    TBaseServer* server = GetBaseServer();
    if (!server || !FDatabase)
        return;
    const int32_t count = server->GetNodeKindCountOf(FDatabase);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = server->GetNodeKindOf(FDatabase, i);
        if (IsKindAllowed(kind))
            AddKindButton(GetObjectKindGroup(kind));
    }
    for (int32_t kind : server->GetExtraFolderKinds(FDatabase))
        if (IsKindAllowed(kind))
            AddKindButton(GetObjectKindGroup(kind));
}

void TfmBaseSelDBObject::BuildKindButtons()
{
    // Called from both SelectInitial and showEvent. Without a database the built flag stays false,
    // so a later call can still make the buttons.
    if (FButtonsBuilt || !FDatabase)
        return;
    FButtonsBuilt = true;
    bbTables->setProperty(TagProperty, int32_t(ogTables));
    bbIndices->setProperty(TagProperty, int32_t(ogIndices));
    bbIndices->setVisible(false);
    // Set before AddKindButtons, which appends to it; the order of this list is the order in which
    // buttons are searched.
    FButtons = {bbTables, bbIndices};
    AddKindButtons();
    for (QAction* button : FButtons) {
        const int32_t tag = button->property(TagProperty).toInt();
        if (tag > 0) {
            button->setProperty(GlyphProperty, GetObjectKindImage(tag));
            button->setIcon(KindIcon(GetObjectKindImage(tag), false));
        }
    }
    // "Up" belongs to group folders: favourites and scripts.
    const bool folders = AllowedKinds.none() || AllowedKinds.test(29) || AllowedKinds.test(187);
    buLevelUp->setVisible(folders);
    laPath->setVisible(folders);
}

QAction* TfmBaseSelDBObject::FindKindButton(int32_t group) const
{
    // Hidden buttons are passed over because a fixed button can have the same group as an added
    // one.
    for (QAction* button : FButtons)
        if (button->isVisible() && button->property(TagProperty).toInt() == group)
            return button;
    return nullptr;
}

// A checked button that is hidden counts as none, which makes FillList leave the list alone.
int32_t TfmBaseSelDBObject::GetSelectedKind() const
{
    QAction* pressed = FKindGroup->checkedAction();
    return pressed && pressed->isVisible() ? pressed->property(GlyphProperty).toInt() : -1;
}

// A non-empty AllowedKinds decides alone and overrides the two flags below. The range test comes
// first because bitset::test throws for an index of 256 or more. Otherwise sub-objects and groups
// are dropped by flag, with kind 29 let through as a group.
bool TfmBaseSelDBObject::IsKindAllowed(int32_t kind) const
{
    if (AllowedKinds.any())
        return kind >= 0 && kind < 256 && AllowedKinds.test(size_t(kind));
    TBaseServer* server = GetBaseServer();
    if (NoSubObjects && server && server->IsSubObjectKind(kind))
        return false;
    if (!AllowGroups && server && server->IsGroupKind(kind) && kind != 29)
        return false;
    return true;
}

// A null item is refused, which also covers collection entries that are no TMetaItem. HideSystem
// takes effect here, when the list is filled, not on the buttons.
bool TfmBaseSelDBObject::IsItemAllowed(TMetaItem* item) const
{
    TBaseServer* server = GetBaseServer();
    if (!item || (server && !server->IsItemVisible(item)))
        return false;
    if (HideSystem && item->GetSystem())
        return false;
    return true;
}

void TfmBaseSelDBObject::SetDatabase(TMetaDatabase* database)
{
    // Setting the same database again changes nothing. A new one neither refills the list nor
    // rebuilds buttons already made, so set it before SelectInitial.
    if (FDatabase == database)
        return;
    FDatabase = database;
    FillSchemas();
}

void TfmBaseSelDBObject::FillSchemas()
{
    TBaseServer* server = GetBaseServer();
    const bool shown = FDatabase && server && server->HasQualifiedTables(FDatabase);
    cbSchema->setVisible(shown);
}

// ---- The list

void TfmBaseSelDBObject::ClearList()
{
    lvObj->clear();
    FEntries.clear();
}

// The index stored in the item is the vector's size before the push: with two entries present the
// third gets 2. A null object is pushed too, or the later indexes would point at the wrong entry.
void TfmBaseSelDBObject::AddEntry(std::unique_ptr<TExplorerObject> object, const QString& caption, int32_t kind)
{
    auto* item = new QListWidgetItem(KindIcon(kind, FIconView), caption, lvObj);
    item->setData(EntryRole, int(FEntries.size()));
    item->setData(KindRole, kind);
    FEntries.push_back(std::move(object));
}

// The dialog keeps ownership, and the pointer dies with the next ClearList. Null also comes back
// for an entry whose tree node had no payload.
TExplorerObject* TfmBaseSelDBObject::EntryObject(QListWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const int index = item->data(EntryRole).toInt();
    return index >= 0 && size_t(index) < FEntries.size() ? FEntries[size_t(index)].get() : nullptr;
}

// Without a database, a server or a pressed button the list stays as it is. Otherwise FCurrentKind
// follows the button, and the folder tests rely on it.
void TfmBaseSelDBObject::FillList()
{
    if (!FDatabase)
        return;
    TBaseServer* server = GetBaseServer();
    const int32_t kind = GetSelectedKind();
    if (kind < 0 || !server)
        return;
    FCurrentKind = kind;
    lvObj->setUpdatesEnabled(false);
    ClearList();
    // Group kinds have their content in the explorer's tree, so ListFolder reads it there, from
    // the top of the folder. Report kinds are taken from a model collection like plain objects.
    if (server->IsGroupKind(kind) && !TBaseServer::IsReportKind(kind)) {
        FPath.clear();
        laPath->clear();
        ListFolder(kind, {});
    } else {
        TMetaItemsCollection* collection = server->GetCollection(GetObjectKindGroup(kind), FDatabase, false);
        // Names not read yet are fetched first, which needs a connection. For a disconnected
        // database the list shows what the collection already holds.
        if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(collection);
            refreshable && !refreshable->IsNamesRefreshed() && FDatabase->GetConnected())
            RunModelWork(FDatabase, [refreshable] { refreshable->CheckRefreshNames(); }, {}, this);
        FillFromCollection(collection, kind);
    }
    lvObj->setUpdatesEnabled(true);
    if (lvObj->selectedItems().isEmpty() && lvObj->count() > 0)
        lvObj->setCurrentRow(0);
    laObjType->setText(QLatin1Char(' ') + server->GetKindPluralCaption(kind));
    // Called directly because a list that ends up empty may send no selection change, and OK would
    // keep its old state.
    lvObjSelectItem();
}

// The caption is the object's path, the text that SelectInitial looks for. The glyph of the
// pressed button steps in when the server knows no kind for an item.
void TfmBaseSelDBObject::FillFromCollection(TMetaItemsCollection* collection, int32_t glyph)
{
    TBaseServer* server = GetBaseServer();
    if (!collection || !server)
        return;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        auto* item = qobject_cast<TMetaItem*>(collection->GetItem(i));
        if (!IsItemAllowed(item))
            continue;
        std::unique_ptr<TExplorerObject> object = TExplorerObject::Create(item);
        const QString caption = object->GetPath();
        const int32_t kind = server->GetItemNodeKind(item);
        AddEntry(std::move(object), caption, kind >= 0 ? kind : glyph);
    }
}

// Walks from the explorer's folder node down the captions in path and lists the children found
// there. The path {"A", "B"} is shown as "A\B\". Without an explorer window or the folder's node
// the list stays empty.
void TfmBaseSelDBObject::ListFolder(int32_t kind, const QStringList& path)
{
    ClearList();
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    TcxTreeListNode* node = explorer ? explorer->Tree().FindObjectNode(FDatabase, GetObjectKindGroup(kind)) : nullptr;
    if (!node) {
        aLevelUp->setEnabled(false);
        return;
    }
    QString shown;
    for (const QString& name : path) {
        TcxTreeListNode* child = nullptr;
        for (int i = 0; i < node->Count() && !child; ++i)
            if (node->Items(i)->Texts(0) == name)
                child = node->Items(i);
        // A folder that is no longer in the tree ends the walk with the list empty.
        if (!child)
            return;
        node = child;
        shown += name + QLatin1Char('\\');
    }
    laPath->setText(shown);
    aLevelUp->setEnabled(!path.isEmpty());
    for (int i = 0; i < node->Count(); ++i) {
        TcxTreeListNode* child = node->Items(i);
        TExplorerObject* payload = NodePayload(child);
        // The entry gets its own copy of the payload, so it does not depend on the tree node
        // staying alive. The node's image index serves as its kind.
        AddEntry(payload ? TExplorerObject::CreateCopy(payload) : nullptr, child->Texts(0), child->ImageIndex());
    }
    if (lvObj->count() > 0)
        lvObj->setCurrentRow(0);
}

bool TfmBaseSelDBObject::IsFolderItem(QListWidgetItem* item) const
{
    TBaseServer* server = GetBaseServer();
    // Both tests are needed: a container kind counts as a folder to open just while a group kind
    // is listed.
    return item && server && server->IsGroupKind(FCurrentKind) &&
           server->IsContainerKind(item->data(KindRole).toInt());
}

// Folders are refused even when AllowGroups is set, since they are opened, not chosen. The item
// must not be null.
bool TfmBaseSelDBObject::IsSelectable(QListWidgetItem* item) const
{
    if (IsFolderItem(item))
        return false;
    TBaseServer* server = GetBaseServer();
    return AllowGroups || !server || !server->IsGroupKind(item->data(KindRole).toInt());
}

// OK needs a selection in which each entry may be chosen; in multi-select one folder among the
// objects is enough to disable it.
void TfmBaseSelDBObject::lvObjSelectItem()
{
    const QList<QListWidgetItem*> selected = lvObj->selectedItems();
    bool ok = !selected.isEmpty();
    for (QListWidgetItem* item : selected)
        ok = ok && IsSelectable(item);
    frmOkCancel->buOK->setEnabled(ok);
}

void TfmBaseSelDBObject::lvObjDblClick(QListWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    if (IsFolderItem(item)) {
        // The caption is taken before ListFolder clears the list and frees the item, which must
        // not be used after that call.
        FPath << item->text();
        ListFolder(FCurrentKind, FPath);
        return;
    }
    // Goes through the button, so a double click ends the dialog the same way as OK.
    if (frmOkCancel->buOK->isEnabled())
        frmOkCancel->buOK->click();
}

void TfmBaseSelDBObject::aLevelUpExecute()
{
    if (FPath.isEmpty())
        return;
    FPath.removeLast();
    ListFolder(FCurrentKind, FPath);
}

// While a folder is selected OK is disabled, so Enter opens the folder instead. Returning true
// keeps the key from the dialog's own Enter handling.
bool TfmBaseSelDBObject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvObj && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QListWidgetItem* item = lvObj->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item && item->isSelected() &&
            !frmOkCancel->buOK->isEnabled() && IsFolderItem(item)) {
            lvObjDblClick(item);
            return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

void TfmBaseSelDBObject::ObjTypeBtnClick()
{
    FillList();
}

void TfmBaseSelDBObject::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    BuildKindButtons();
}

// Closing runs through here, so returning early on an empty selection keeps the dialog open.
// Cancel passes unchecked.
void TfmBaseSelDBObject::done(int result)
{
    // OK needs a selected entry.
    if (result == QDialog::Accepted && lvObj->selectedItems().isEmpty())
        return;
    TfmDialog::done(result);
}

void TfmBaseSelDBObject::SelectInitial(const QString& name, int32_t kind)
{
    BuildKindButtons();
    // A kind of 0 or less means the last one used. Any other kind goes through its group to the
    // kind its button carries, so variants of one group find the same button.
    const int32_t wanted = kind <= 0 ? LastKind() : GetObjectKindImage(GetObjectKindGroup(kind));
    for (QAction* button : FButtons)
        if (button->isVisible() && button->property(GlyphProperty).toInt() == wanted) {
            button->setChecked(true);
            break;
        }
    // Without a matching button nothing gets checked, and this call returns without filling the
    // list.
    FillList();
    // Compares the whole caption, so the name must be the path text that GetResult gives out.
    // Without a match the first row is taken.
    const QList<QListWidgetItem*> found = lvObj->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        lvObj->setCurrentItem(found.first());
    else if (lvObj->selectedItems().isEmpty() && lvObj->count() > 0)
        lvObj->setCurrentRow(0);
}

void TfmBaseSelDBObject::GetSelection(QString& name, int32_t& kind) const
{
    kind = GetSelectedKind();
    const QList<QListWidgetItem*> selected = lvObj->selectedItems();
    name = selected.isEmpty() ? QString() : selected.first()->text();
}

// Without a selection both arguments keep their values. The kind is that of the pressed button,
// not the one stored with the entry, while the name is the entry's path.
void TfmBaseSelDBObject::GetResult(QString& name, int32_t& kind) const
{
    const QList<QListWidgetItem*> selected = lvObj->selectedItems();
    if (selected.isEmpty())
        return;
    TExplorerObject* object = EntryObject(selected.first());
    name = object ? object->GetPath() : selected.first()->text();
    kind = GetSelectedKind();
}

namespace {

// The dialog of the class factory's slot, the base without one.
std::unique_ptr<TfmBaseSelDBObject> MakeSelectDialog()
{
    return std::unique_ptr<TfmBaseSelDBObject>(
        CreateSlotForm<TfmBaseSelDBObject>(creators::kCreateSelectDBObject));
}

bool NodeHasChild(TcxTreeListNode* node, const QString& caption, int32_t kind)
{
    for (int i = 0; i < node->Count(); ++i)
        if (node->Items(i)->Texts(0) == caption && NodeKind(node->Items(i)) == kind)
            return true;
    return false;
}

} // namespace

void TfmBaseSelDBObject::SetMultiSelect(bool multi)
{
    lvObj->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Works in three passes: add the nodes, read the objects that are still unread in a worker, then
// fill the sub-folders on this thread from the model.
void TfmBaseSelDBObject::AddSelectionToNode(TcxTreeListNode* node)
{
    TBaseServer* server = GetBaseServer();
    if (!node || !server)
        return;
    // Guarded pointers, because the wait for the worker runs the event loop, in which nodes can be
    // deleted.
    QList<QPointer<TExplorerNodeData>> added;
    for (int row = 0; row < lvObj->count(); ++row) {
        QListWidgetItem* item = lvObj->item(row);
        if (!item->isSelected())
            continue;
        TExplorerObject* object = EntryObject(item);
        const QString caption = object ? object->GetPath() : item->text();
        const int32_t kind = item->data(KindRole).toInt();
        // The children added by earlier rows count as well, so two selected entries with the same
        // caption and kind give one node.
        if (NodeHasChild(node, caption, kind))
            continue;
        TcxTreeListNode* child = AddExplorerNode(node->TreeList(), node, caption, kind,
                                                 object ? TExplorerObject::CreateCopy(object) : nullptr);
        // Nodes outside this list stay without sub-folders and cost no read.
        if (server->IsKindShownInTree(kind, true))
            added << ExplorerNode(child);
    }
    if (added.isEmpty() || !FDatabase)
        return;
    // The sub-folders need the objects read: that is a worker's job, the filling is not.
    std::vector<QPointer<TMetaItem>> unread;
    for (TExplorerNodeData* child : added)
        if (auto* item = qobject_cast<TMetaItem*>(server->FindMetaObject(child->GetPayload(), FDatabase));
            item && !item->IsRefreshed() && !item->IsNew())
            unread.emplace_back(item);
    if (!unread.empty() && FDatabase->GetConnected())
        RunModelWork(
            FDatabase,
            [&unread] {
                for (const QPointer<TMetaItem>& item : unread)
                    if (item)
                        item->CheckRefresh();
            },
            {}, node->TreeList() ? node->TreeList()->window() : nullptr, 300);
    // Filling reads the model on this thread, so it holds the lock that explorer workers take for
    // their reads.
    const std::lock_guard<std::recursive_mutex> model(ModelLock(FDatabase));
    // The worker's wait runs the event loop: the tree may have dropped nodes meanwhile.
    for (TExplorerNodeData* child : added) {
        // Looked up again instead of reusing the pointers from before the wait, since the object
        // may be gone by now.
        auto* item = child ? qobject_cast<TMetaItem*>(server->FindMetaObject(child->GetPayload(), FDatabase))
                           : nullptr;
        // An object that could not be read keeps its node, without sub-folders.
        if (item && (item->IsRefreshed() || item->IsNew()))
            server->ExpandExplorerNode(child, item);
    }
}

bool SelectDBObject(TMetaDatabase* database, QString& name, int32_t& kind, bool objectsOnly, bool hideSystem,
                    bool noSubObjects)
{
    if (!database)
        return false;
    std::unique_ptr<TfmBaseSelDBObject> dialog = MakeSelectDialog();
    dialog->SetDatabase(database);
    dialog->HideSystem = hideSystem;
    dialog->NoSubObjects = noSubObjects;
    dialog->AllowGroups = !objectsOnly;
    // The flags must be set by now: this call builds the buttons once, and IsKindAllowed reads the
    // flags while it does.
    dialog->SelectInitial(name, kind);
    const QString title = Loc("sSelObjCapt", "Select Object - %s [%s]");
    QString text = title;
    // The first placeholder takes the alias, the next the database name: "EMP" and "emp.fdb" give
    // "Select Object - EMP [emp.fdb]". A translation with fewer placeholders just leaves a part
    // out.
    const qsizetype first = text.indexOf(QStringLiteral("%s"));
    if (first >= 0)
        text.replace(first, 2, QString::fromUtf8(database->GetAlias()));
    const qsizetype second = text.indexOf(QStringLiteral("%s"));
    if (second >= 0)
        text.replace(second, 2, QString::fromUtf8(database->GetName()));
    dialog->setWindowTitle(text);
    // Cancel returns before GetResult, so the caller's name and kind stay untouched.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    dialog->GetResult(name, kind);
    return true;
}

bool SelectObjectsIntoNode(TMetaDatabase* database, TcxTreeListNode* node)
{
    if (!database || !node)
        return false;
    std::unique_ptr<TfmBaseSelDBObject> dialog = MakeSelectDialog();
    dialog->SetMultiSelect(true);
    dialog->SetDatabase(database);
    dialog->SelectInitial({}, nkTable);
    // The node may go while the dialog runs (a reload of the tree); its data goes with it.
    const QPointer<TExplorerNodeData> alive(ExplorerNode(node));
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // OK was pressed, so the answer is true although there is no node left to add to.
    if (!alive)
        return true;
    dialog->AddSelectionToNode(node);
    return true;
}

} // namespace harlock
