/*
 * Fills a tree list with the metadata objects of one database and keeps the list's popup menu in
 * step with it. BuildMenu turns the added kinds into tick items, and the Down state of those items
 * is the only record of which kinds are shown. Fill reads the ticks, loads the collections and
 * hangs an explorer object on each object node; Recaption and SortList then finish the list. A new
 * database rebuilds the menu and refills, a kind or tree click refills, and a new sort type only
 * recaptions and sorts. Kinds have to be added before the menu is built, or they get no item.
 */
#include "servers/ObjectListController.h"

#include "servers/BaseServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "widgets/bars/BarManager.h"
#include "widgets/treelist/TreeList.h"

#include <QCollator>

#include <algorithm>
#include <memory>

namespace harlock {

namespace {

// Owns a node's explorer object; freed with the node.
class TExplorerObjectHolder : public QObject {
public:
    explicit TExplorerObjectHolder(std::unique_ptr<TExplorerObject> object) : Object(std::move(object)) {}
    std::unique_ptr<TExplorerObject> Object;
};

struct TSortCaption {
    uint8_t Type;
    const char* Key;
    const char* Text;
};

// BuildMenu indexes this table by the sort type itself, so a row's position must equal its Type:
// type 3 reads the fourth row.
const TSortCaption kSortCaptions[] = {
    {0, "sSortByTypeName", "Sort by Type, Name"},
    {1, "sSortByName", "Sort by Name"},
    {2, "sSortByTypeNameSchema", "Sort by Type, Name, Schema"},
    {3, "sSortByNameSchema", "Sort by Name, Schema"},
    {4, "sSortByTypeSchemaName", "Sort by Type, Schema, Name"},
    {5, "sSortBySchemaName", "Sort by Schema, Name"},
};

// The collator is built once, on first use. Names that differ only in case compare as 0, so the
// next sort key or the previous order decides between them.
int CompareText(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

} // namespace

// Remembers the items the owner had already put in the menu, with their group flags, because
// BuildMenu clears all links and puts these back first. Items the owner links later are not
// remembered and drop out at the next BuildMenu.
TObjectListController::TObjectListController(TcxTreeList* list, TBarPopupMenu* menu)
    : QObject(list), FList(list), FMenu(menu)
{
    if (FMenu) {
        const TBarItemLinks& links = FMenu->ItemLinks();
        for (int i = 0; i < links.Count(); ++i) {
            FOwnerItems.append(links[i].Item.data());
            FOwnerGroups.append(links[i].BeginGroup);
        }
        connect(FMenu, &TBarPopupMenu::AboutToPopup, this, [this] { MenuPopup(); });
    }
}

// FList is null when the list went first. An exception must not leave a destructor, as that would
// end the program, so one thrown by Clear is swallowed.
TObjectListController::~TObjectListController()
{
    if (FList)
        try {
            FList->Clear();
        } catch (...) {
        }
}

// Folders carry no holder, so a null result is also how Fill, CaptionOf and Less tell a folder
// from an object. The node keeps ownership: the pointer is dead after the next Fill.
TExplorerObject* TObjectListController::NodeObject(const TcxTreeListNode* node)
{
    auto* holder = node ? dynamic_cast<TExplorerObjectHolder*>(node->Data()) : nullptr;
    return holder ? holder->Object.get() : nullptr;
}

void TObjectListController::AddKind(int32_t kind)
{
    if (!FKinds.contains(kind))
        FKinds.append(kind);
}

void TObjectListController::ClearKinds() { FKinds.clear(); }

bool TObjectListController::SupportsSchemas() const
{
    IServerKind* server = GetServerKind();
    return server && FDatabase && server->SupportsSchemas();
}

// Orders that start with the type are offered only for several kinds; with one kind they would
// equal the orders without it. One kind without schemas leaves nothing to choose, hence the empty
// list.
QList<uint8_t> TObjectListController::OfferedSortTypes() const
{
    const bool many = FKinds.size() > 1;
    if (SupportsSchemas())
        return many ? QList<uint8_t>{2, 3, 4, 5} : QList<uint8_t>{3, 5};
    return many ? QList<uint8_t>{0, 1} : QList<uint8_t>{};
}

// The menu comes first: Fill takes the shown kinds from the menu's items, and BuildMenu may also
// replace a sort type the new database does not offer.
void TObjectListController::SetDatabase(TMetaDatabase* database)
{
    if (database == FDatabase)
        return;
    FDatabase = database;
    BuildMenu();
    Refresh(false);
}

// Without a menu or its manager no kind items are made, so GetShownKinds stays empty and Fill adds
// no objects.
void TObjectListController::BuildMenu()
{
    if (!FMenu || !FMenu->Manager())
        return;
    TBarManager* manager = FMenu->Manager();
    TBarItemLinks& links = FMenu->ItemLinks();
    links.BeginUpdate();
    links.Clear();
    // The kinds ticked now, remembered for the kinds offered again.
    QList<int32_t> ticked;
    // Has to run before the kind items are deleted below, since their Down state is the only place
    // the ticks are kept.
    GetShownKinds(ticked);
    qDeleteAll(FKindItems);
    FKindItems.clear();
    qDeleteAll(FSortItems);
    FSortItems.clear();
    delete FTreeItem;
    FTreeItem = nullptr;
    delete FRefreshItem;
    FRefreshItem = nullptr;

    IServerKind* server = GetServerKind();
    const QString format = LocalizeMessage(QStringLiteral("sShowFmt"), QStringLiteral("Show %s"));
    for (int32_t kind : FKinds) {
        auto* item = manager->AddItem<TBarButton>(QStringLiteral("bbShowKind%1").arg(kind));
        item->SetButtonStyle(TBarButton::bsChecked);
        item->SetTag(kind);
        // A fresh copy for each kind, because replace changes the string in place; working on
        // format itself would leave no %s for the second kind.
        QString caption = format;
        item->SetCaption(caption.replace(QStringLiteral("%s"), server ? server->GetKindPluralCaption(kind) : QString()));
        // A kind that was not offered before starts ticked, one offered before keeps its state.
        // With 1 and 2 offered and only 2 ticked, a rebuild for 1, 2 and 3 leaves 1 off and ticks
        // 2 and 3.
        item->SetDown(!FOfferedKinds.contains(kind) || ticked.contains(kind));
        item->OnClick = [this](TBarItem* sender) { KindClicked(static_cast<TBarButton*>(sender)); };
        FKindItems.append(item);
    }
    if (!FKindItems.isEmpty() &&
        std::none_of(FKindItems.begin(), FKindItems.end(), [](TBarButton* b) { return b->Down(); }))
        FKindItems.first()->SetDown(true);
    // A single kind needs no choice, but its hidden item must exist and stay ticked, as
    // GetShownKinds still reads it.
    if (FKindItems.size() <= 1 && !FKindItems.isEmpty())
        FKindItems.first()->SetVisible(ivNever);
    // Updated only after the loop above, which compares against the kinds of the previous build.
    FOfferedKinds = FKinds;

    for (int i = 0; i < FOwnerItems.size(); ++i)
        if (FOwnerItems[i])
            links.Add(FOwnerItems[i], FOwnerGroups.value(i));
    // The first kind item opens a group only if owner items stand above it; otherwise the menu
    // would begin with a separator.
    bool first = !FOwnerItems.isEmpty();
    for (TBarButton* item : FKindItems) {
        links.Add(item, first);
        first = false;
    }

    FTreeItem = manager->AddItem<TBarButton>(QStringLiteral("bbShowAsTree"));
    FTreeItem->SetButtonStyle(TBarButton::bsChecked);
    FTreeItem->SetCaption(LocalizeMessage(QStringLiteral("sShowAsTree"), QStringLiteral("As Tree")));
    FTreeItem->SetDown(FShowAsTree);
    FTreeItem->OnClick = [this](TBarItem* sender) { SetShowAsTree(static_cast<TBarButton*>(sender)->Down()); };
    links.Add(FTreeItem, links.Count() > 0);

    // A sort type that is no longer offered falls back to the first offered one: type 0 becomes 2
    // when several kinds meet a database with schemas. When nothing is offered the old type stays.
    const QList<uint8_t> offered = OfferedSortTypes();
    if (!offered.isEmpty() && !offered.contains(FSortType))
        FSortType = offered.first();
    first = true;
    // Counts down, so the menu lists the highest type first: 5, 4, 3, 2 with schemas and several
    // kinds, 5 and 3 with one kind.
    for (int type = 5; type >= 0; --type) {
        if (!offered.contains(uint8_t(type)))
            continue;
        auto* item = manager->AddItem<TBarButton>(QStringLiteral("bbSort%1").arg(type));
        item->SetButtonStyle(TBarButton::bsChecked);
        item->SetGroupIndex(SortRadioGroup);
        item->SetTag(type);
        item->SetCaption(LocalizeMessage(QString::fromLatin1(kSortCaptions[type].Key),
                                         QString::fromLatin1(kSortCaptions[type].Text)));
        item->SetDown(type == FSortType);
        item->OnClick = [this](TBarItem* sender) { SetSortType(uint8_t(sender->Tag())); };
        links.Add(item, first);
        first = false;
        FSortItems.append(item);
    }
    if (FSortItems.size() == 1)
        FSortItems.first()->SetVisible(ivNever);

    FRefreshItem = manager->AddItem<TBarButton>(QStringLiteral("bbRefreshList"));
    FRefreshItem->SetCaption(LocalizeMessage(QStringLiteral("sRefresh"), QStringLiteral("Refresh")));
    FRefreshItem->SetImageIndex(34);
    // The menu's Refresh is the forced one: Fill then calls CheckRefresh on the collections
    // instead of CheckRefreshNames.
    FRefreshItem->OnClick = [this](TBarItem*) { Refresh(true); };
    links.Add(FRefreshItem, true);
    links.EndUpdate();
}

// SetSortType does not touch the items when code calls it, so the ticks are brought up to date
// just before the menu shows. The sort items are disabled while the tree is switched on.
void TObjectListController::MenuPopup()
{
    for (TBarButton* item : FSortItems) {
        item->SetDown(item->Tag() == FSortType);
        item->SetEnabled(!FShowAsTree);
    }
}

// The button has already changed its state here. At least one kind must stay ticked, and the first
// one steps in, not the clicked one: if only the second kind is shown, unticking it shows the
// first.
void TObjectListController::KindClicked(TBarButton*)
{
    if (!FKindItems.isEmpty() &&
        std::none_of(FKindItems.begin(), FKindItems.end(), [](TBarButton* b) { return b->Down(); }))
        FKindItems.first()->SetDown(true);
    Refresh(false);
}

// Answers from the menu items, so a kind added since the last BuildMenu counts as not shown.
bool TObjectListController::IsKindShown(int32_t kind) const
{
    for (TBarButton* item : FKindItems)
        if (item->Tag() == kind)
            return item->Down();
    return false;
}

void TObjectListController::GetShownKinds(QList<int32_t>& kinds) const
{
    kinds.clear();
    for (TBarButton* item : FKindItems)
        if (item->Down())
            kinds.append(item->Tag());
}

// A click has already set the item's state; SetDown matters when code calls this. The check for an
// unchanged value saves a needless refill.
void TObjectListController::SetShowAsTree(bool value)
{
    if (value == FShowAsTree)
        return;
    FShowAsTree = value;
    if (FTreeItem)
        FTreeItem->SetDown(value);
    Refresh(false);
}

// Captions depend on the sort type when schemas are supported, so they are renewed as well. The
// objects are not read again.
void TObjectListController::SetSortType(uint8_t value)
{
    if (value == FSortType)
        return;
    FSortType = value;
    Recaption();
    SortList();
}

void TObjectListController::Refresh(bool forced) { Fill(forced); }

// The rank of a kind is the order in which it was added; unknown kinds share the place after the
// last. With kinds 5 and 7 added, 7 gives 1 and 9 gives 2.
int TObjectListController::KindPosition(int32_t kind) const
{
    const int at = int(FKinds.indexOf(kind));
    return at >= 0 ? at : int(FKinds.size());
}

// Rebuilds the list from nothing, so explorer objects taken from it earlier are gone afterwards.
// Every way out after BeginUpdate must call EndUpdate.
void TObjectListController::Fill(bool forced)
{
    if (!FList)
        return;
    FList->BeginUpdate();
    FList->Clear();
    if (!FDatabase) {
        FList->EndUpdate();
        return;
    }
    // Called before the ticks are read, so kinds the handler ticks or unticks already count in
    // this fill.
    if (OnBeforeFill)
        OnBeforeFill(this);
    IServerKind* server = GetServerKind();
    QList<int32_t> kinds;
    GetShownKinds(kinds);
    const bool schemas = SupportsSchemas();
    // Folders need something to group by: a single kind without schemas stays a flat list even
    // when the tree is switched on.
    const bool tree = FShowAsTree && (schemas || kinds.size() > 1);
    TMetaDatabase* database = FDatabase;
    // A failed or cancelled read ends the reads: the other kinds show what the model holds.
    bool reading = true;
    QString failure;
    for (int32_t kind : kinds) {
        TMetaItemsCollection* collection =
            server ? server->GetCollection(GetObjectKindGroup(kind), database, false) : nullptr;
        // A collection exists only if there is a server, so the code below can use server without
        // testing it again.
        if (!collection)
            continue;
        // Without a connection nothing is read and the list shows what the model already holds.
        if (reading && database->GetConnected()) {
            try {
                // The second function is the cancel action; it reaches the running operation only
                // through a TIFDatabase and does nothing for other databases. A false result stops
                // the reads for the kinds that follow, but their objects are still listed.
                reading = RunModelWork(
                    database,
                    [collection, forced] {
                        if (forced)
                            collection->CheckRefresh();
                        else
                            collection->CheckRefreshNames();
                    },
                    [database] {
                        if (auto* db = qobject_cast<TIFDatabase*>(database))
                            if (TpFIBDatabase* fib = db->GetFIBDatabase())
                                fib->CancelOperation();
                    },
                    FList, 300);
            } catch (const std::exception& error) {
                reading = false;
                // The server's text without the internal transaction's name.
                failure = StripFIBMessagePrefix(QString::fromUtf8(error.what()));
                // A lost connection is named first, followed by the server's text on a new line.
                // The startsWith test keeps the phrase from appearing twice.
                if (IsConnectionLostError(error) && !failure.startsWith(ConnectionLostText()))
                    failure = ConnectionLostText() + QStringLiteral(".\r\n") + failure;
            }
        }
        TcxTreeListNode* kindFolder = nullptr;
        // A kind folder is made even if the kind turns out to have no objects; schema folders
        // below appear only with their first object.
        if (tree && !schemas) {
            kindFolder = FList->Add();
            kindFolder->SetTexts(0, server->GetKindPluralCaption(kind));
            const int image = GetObjectImageIndex(kind);
            kindFolder->SetImageIndex(image);
            kindFolder->SetSelectedIndex(image);
        }
        for (int32_t i = 0; i < collection->Count(); ++i) {
            TMetaObject* object = collection->GetItem(i);
            if (!object)
                continue;
            bool accept = true;
            // A filter handler replaces the server's visibility test, it does not add to it.
            // Without a handler, objects that are not a TMetaItem are accepted.
            if (OnFilter)
                OnFilter(this, object, accept);
            else if (auto* item = qobject_cast<TMetaItem*>(object))
                accept = server->IsItemVisible(item);
            if (!accept)
                continue;
            auto explorer = TExplorerObject::Create(object);
            if (!explorer)
                continue;
            explorer->Kind = kind;
            TcxTreeListNode* parent = kindFolder;
            if (tree && schemas) {
                const QString schema = explorer->OwnerName;
                TcxTreeListNode* folder = nullptr;
                // Looks for the schema's folder among the top nodes, ignoring case, so "Abc" and
                // "ABC" share the folder made first.
                for (int f = 0; f < FList->Count() && !folder; ++f)
                    if (!NodeObject(FList->Items(f)) &&
                        FList->Items(f)->Texts(0).compare(schema, Qt::CaseInsensitive) == 0)
                        folder = FList->Items(f);
                if (!folder) {
                    folder = FList->Add();
                    folder->SetTexts(0, schema);
                    folder->SetImageIndex(SchemaFolderImage);
                    folder->SetSelectedIndex(SchemaFolderImage);
                }
                parent = folder;
                // With several kinds the path is schema, kind, object; with one kind the objects
                // hang directly under the schema.
                if (kinds.size() > 1) {
                    const QString caption = server->GetKindPluralCaption(kind);
                    TcxTreeListNode* sub = nullptr;
                    for (int c = 0; c < folder->Count() && !sub; ++c)
                        if (!NodeObject(folder->Items(c)) && folder->Items(c)->Texts(0) == caption)
                            sub = folder->Items(c);
                    if (!sub) {
                        sub = folder->AddChild();
                        sub->SetTexts(0, caption);
                        sub->SetImageIndex(GetObjectImageIndex(kind));
                        sub->SetSelectedIndex(GetObjectImageIndex(kind));
                    }
                    parent = sub;
                }
            }
            TcxTreeListNode* node = parent ? parent->AddChild() : FList->Add();
            const int image = server->GetItemNodeKind(object);
            node->SetImageIndex(image >= 0 ? image : kind);
            node->SetSelectedIndex(image >= 0 ? image : kind);
            // The node's data takes over the explorer object, so anything needed from explorer has
            // to be read before this move.
            node->SetData(new TExplorerObjectHolder(std::move(explorer)));
        }
    }
    FList->setRootIsDecorated(tree);
    // Object nodes have had no text so far. Captions wait until the tree is complete because
    // CaptionOf looks at a node's children.
    Recaption();
    SortList();
    FList->EndUpdate();
    // Done after sorting, so the focus lands on the first node as displayed.
    if (FList->Count() > 0) {
        FList->SetFocusedNode(FList->Items(0));
        FList->Items(0)->SetSelected(true);
    }
    // Reported last, when the list is filled and its updates have ended. A read that returned
    // false without an exception leaves failure empty and is not reported.
    if (!failure.isEmpty()) {
        if (OnReadFailed)
            OnReadFailed(this, failure);
        else
            ErrorMessage(failure);
    }
}

// Folders keep their text, and OnCaption is asked only when schemas are supported. Object T of
// schema S reads "T (S)", except in the sort types that put the schema before the name, which use
// GetDisplayText.
QString TObjectListController::CaptionOf(const TcxTreeListNode* node) const
{
    TExplorerObject* object = NodeObject(node);
    if (!object)
        return node->Texts(0);
    if (node->Count() > 0 || !SupportsSchemas())
        return object->Name;
    if (OnCaption) {
        QString caption = object->Name;
        OnCaption(object, caption);
        return caption;
    }
    if (FSortType == stTypeSchemaName || FSortType == stSchemaName)
        return object->GetDisplayText();
    return object->Name + QStringLiteral(" (") + object->OwnerName + QLatin1Char(')');
}

void TObjectListController::Recaption()
{
    if (!FList)
        return;
    // GetNext has to step into child nodes too, since objects inside folders get their text only
    // here.
    for (TcxTreeListNode* node = FList->Count() ? FList->Items(0) : nullptr; node; node = node->GetNext())
        node->SetTexts(0, CaptionOf(node));
}

bool TObjectListController::Less(const TcxTreeListNode* a, const TcxTreeListNode* b) const
{
    TExplorerObject* oa = NodeObject(a);
    TExplorerObject* ob = NodeObject(b);
    if (oa && ob) {
        const int name = CompareText(oa->Name, ob->Name);
        const int schema = CompareText(oa->OwnerName, ob->OwnerName);
        const int kind = KindPosition(oa->Kind) - KindPosition(ob->Kind);
        int wa = 0, wb = 0;
        // Each key's weight exceeds the sum of those after it, so a later key decides only if the
        // earlier ones tie. In stTypeNameSchema, a later kind gives b 4, while an earlier name and
        // schema give a only 2 + 1 = 3, so a does not come first. Equal keys give 0 and 0, hence
        // false, as std::stable_sort requires.
        auto weigh = [&](int order, int weight) {
            if (order < 0)
                wa += weight;
            else if (order > 0)
                wb += weight;
        };
        switch (FSortType) {
        case stTypeName:
            weigh(kind, 2);
            weigh(name, 1);
            break;
        case stName:
            weigh(name, 1);
            break;
        case stTypeNameSchema:
            weigh(kind, 4);
            weigh(name, 2);
            weigh(schema, 1);
            break;
        case stNameSchema:
            weigh(name, 2);
            weigh(schema, 1);
            break;
        case stTypeSchemaName:
            weigh(kind, 4);
            weigh(schema, 2);
            weigh(name, 1);
            break;
        case stSchemaName:
            weigh(schema, 2);
            weigh(name, 1);
            break;
        default:
            break;
        }
        return wa > wb;
    }
    // Reached when at least one node is a folder. Schema folders share one image and sort by text;
    // kind folders differ in image, which is turned back into a kind and ranked by the order of
    // adding.
    if (a->ImageIndex() == b->ImageIndex())
        return CompareText(a->Texts(0), b->Texts(0)) < 0;
    return KindPosition(GetObjectKindByImageIndex(a->ImageIndex())) <
           KindPosition(GetObjectKindByImageIndex(b->ImageIndex()));
}

void TObjectListController::SortList()
{
    if (!FList)
        return;
    // Sorts one level at a time, so nodes never leave their folder. The lambda gets itself as an
    // argument because it cannot name itself to recurse. Nodes are taken out, sorted and put back;
    // top nodes have no parent and need their own loop.
    auto sortChildren = [this](auto& self, TcxTreeListNode* parent) -> void {
        QList<QTreeWidgetItem*> items =
            parent ? parent->takeChildren() : [this] {
                QList<QTreeWidgetItem*> top;
                while (FList->topLevelItemCount() > 0)
                    top.append(FList->takeTopLevelItem(0));
                return top;
            }();
        // A stable sort leaves equal nodes in their previous order. The casts rely on the list
        // holding nothing but TcxTreeListNode items.
        std::stable_sort(items.begin(), items.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return Less(static_cast<TcxTreeListNode*>(a), static_cast<TcxTreeListNode*>(b));
        });
        if (parent)
            parent->addChildren(items);
        else
            FList->addTopLevelItems(items);
        for (QTreeWidgetItem* item : items)
            if (item->childCount() > 0)
                self(self, static_cast<TcxTreeListNode*>(item));
    };
    sortChildren(sortChildren, nullptr);
}

} // namespace harlock
