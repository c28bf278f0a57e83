#pragma once

// Drives a tree list of the metadata objects of one database (the objects a user drags into
// a query builder or a diagram): fills it for the kinds the owner allows, and adds to the
// list's popup menu a "Show ..." item per kind, "As Tree", the sort orders the server kind
// allows and Refresh.

#include "metamodel/core/MetaDatabases.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace harlock {

class TBarButton;
class TBarItem;
class TBarPopupMenu;
class TExplorerObject;
class TMetaObject;
class TcxTreeList;
class TcxTreeListNode;

class TObjectListController : public QObject {
    Q_OBJECT
public:
    enum TSortType : uint8_t {
        stTypeName = 0,
        stName = 1,
        stTypeNameSchema = 2,
        stNameSchema = 3,
        stTypeSchemaName = 4,
        stSchemaName = 5
    };
    static constexpr int SortRadioGroup = 221;
    static constexpr int SchemaFolderImage = 63;

    TObjectListController(TcxTreeList* list, TBarPopupMenu* menu);
    ~TObjectListController() override;

    void AddKind(int32_t kind);
    void ClearKinds();
    int GetKindCount() const { return int(FKinds.size()); }
    TMetaDatabase* Database() const { return FDatabase.data(); }
    // Rebuilds the menu's items and refills the list when the database changes.
    void SetDatabase(TMetaDatabase* database);
    bool ShowAsTree() const { return FShowAsTree; }
    void SetShowAsTree(bool value);
    uint8_t SortType() const { return FSortType; }
    void SetSortType(uint8_t value);
    bool IsKindShown(int32_t kind) const;
    void GetShownKinds(QList<int32_t>& kinds) const;
    void Refresh(bool forced);
    // The sort types offered for the current database and kinds.
    QList<uint8_t> OfferedSortTypes() const;
    // Rebuilds the popup menu's items (SetDatabase does it).
    void BuildMenu();

    // The explorer object of an object node; none for folders.
    static TExplorerObject* NodeObject(const TcxTreeListNode* node);
    // True when a sorts before b in the current sort type.
    bool Less(const TcxTreeListNode* a, const TcxTreeListNode* b) const;

    const QList<TBarButton*>& KindItems() const { return FKindItems; }
    const QList<TBarButton*>& SortItems() const { return FSortItems; }
    TBarButton* TreeItem() const { return FTreeItem; }
    TBarItem* RefreshItem() const { return FRefreshItem; }

    std::function<void(TObjectListController* sender, TMetaObject* object, bool& accept)> OnFilter;
    std::function<void(TObjectListController* sender)> OnBeforeFill;
    std::function<void(TExplorerObject* object, QString& caption)> OnCaption;
    // A read of the objects failed (a lost connection): the list shows what the model held.
    // Without a handler the error is shown in a box.
    std::function<void(TObjectListController* sender, const QString& error)> OnReadFailed;

private:
    bool SupportsSchemas() const;
    QString CaptionOf(const TcxTreeListNode* node) const;
    void Recaption();
    void SortList();
    void Fill(bool forced);
    void KindClicked(TBarButton* item);
    void MenuPopup();
    int KindPosition(int32_t kind) const;

    QPointer<TcxTreeList> FList;
    QPointer<TBarPopupMenu> FMenu;
    QList<TBarItem*> FOwnerItems;
    QList<bool> FOwnerGroups;
    QPointer<TMetaDatabase> FDatabase;
    QList<int32_t> FKinds;
    QList<int32_t> FOfferedKinds;
    QList<TBarButton*> FKindItems;
    QList<TBarButton*> FSortItems;
    TBarButton* FTreeItem = nullptr;
    TBarItem* FRefreshItem = nullptr;
    bool FShowAsTree = false;
    uint8_t FSortType = stTypeName;
};

} // namespace harlock
