#pragma once

// The InterBase/Firebird layer of the sub-object tab frames: an editor of pending changes.
// A drop or rename is recorded in the owner object's sub-collection and shown at once, the
// descriptions are edited in the pane and stored into the items, new items are bold; the
// owner window compiles all of it later.

#include "subeditors/SubObjFm.h"

#include <functional>

namespace harlock {

class TIFDatabase;
class TIFProject;
class TMetaItemsCollection;

class TIFSubObjFrame : public TSubObjFrame {
    Q_OBJECT
public:
    explicit TIFSubObjFrame(QWidget* parent = nullptr);
    ~TIFSubObjFrame() override;
    void AfterConstruction() override;

    TIFDatabase* GetDatabase() const;
    void NotifyChanged(QObject* sender);

    bool IsOwnerSaved() const override { return !FDescModified; }
    void RefreshItems() override;
    void SetupActions() override;
    QString GetDescriptionCaption(const QString& name) const override;
    QString GetExportCaption() const override;
    void DescriptionMemoChanged() override;
    void RenameItem(TcxTreeListColumn* column) override;
    void DropItem() override;
    TMetaObject* FindItem(const QString& name) override;
    void UpdateActions() override;
    void FillGrid() override;
    void ShowFocusedItem() override;
    void StoreDescription() override {}

    // Fills the list from the owner's collection; refresh: the items were read again.
    virtual void LoadItems(bool refresh) = 0;
    // Renames the item in its collection (pending) and tells the owner.
    virtual void DoRenameObject(TMetaObject* item, const QString& oldName, const QString& newName);
    virtual TMetaItemsCollection* GetItemsCollection() const = 0;
    TMetaObject* FindItemByNode(TcxTreeListNode* node, TcxTreeListColumn* column);
    bool IsNameColumn(TcxTreeListColumn* column) const { return column == tlObjectsName; }
    // The object type (TIFDBObject) of the items, for the name check.
    virtual int GetItemObjectType() const { return -1; }

    // Adds a node for an item; a descendant's LoadItems uses it.
    TcxTreeListNode* AddItemNode(TMetaObject* item);
    // The page control is about to change page: an edited description is stored.
    void pcObjectsPageChanging();
    void pcObjectsChange();

    std::function<void(QObject* sender)> OnChanged;
    std::function<void(QObject* sender)> OnActionsChanged;
    std::function<void(QObject* sender)> OnPageChanged;
    // Focused after the next refresh (then cleared).
    QString SelectName;
    bool DescriptionModified() const { return FDescModified; }

protected:
    // The project's lookup of an item by owner and item name.
    using TProjectFind = std::function<TMetaObject*(TIFProject* project, const QByteArray& owner,
                                                    const QByteArray& item)>;
    // The item named name (the focused one when name is empty): in a project through find,
    // elsewhere as FindItem of this class finds it.
    TMetaObject* FindItemOf(const QString& name, const TProjectFind& find);
    void tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused) override;
    void mmDescExit() override;
    // Stores the pane's text into the item named FCurrentName; trimmed in the cell when asked.
    void StorePaneDescription(bool trimCell);

    // Fills the list again (focused on the named item, when given) and tells the owner of
    // the pending change.
    void RefillChanged(const QString& focus = QString());
    // Opens the focused item in a modal editor (none focused: nothing), which may rename it;
    // refills focused on the (new) name and tells the owner when the editor was accepted.
    void EditFocusedWith(const std::function<bool(QString& name)>& editor);
    // Rename, Reorder, Export List and the base's: the shortcuts the table's column, index
    // and constraint tabs take from their window.
    bool IsListShortcut(TAction* action) const;
    // A read-only column of the grid (width 0: the grid's default); check: shown as a check box.
    static TcxTreeListColumn* AddReadOnlyColumn(TcxTreeList* grid, const QString& caption,
                                                const QString& name, int width, bool check = false);
    // The text on one line, as a cell shows it: each line break becomes a space.
    static QString OneLine(QString text);
    // The description column last in the grid, 200 wide.
    static void PlaceCommentLast(TcxTreeList* grid, TcxTreeListColumn* comment);
    // Takes away the separator that opens Export List's group and gives the menu, so that a
    // tab's own group goes in before Export List.
    QMenu* PopupMenuWithoutExportSeparator();

    TcxTreeListNode* FNodeToFocus = nullptr;

private:
    bool FDescModified = false;
};

} // namespace harlock
