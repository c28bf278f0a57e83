#pragma once

// The indices tab of the table editor: the table's indices with their columns or expression,
// sorting, uniqueness, activity and statistics. New and Edit open the index editor, the
// activity switch stays pending until the owner compiles; recomputing the statistics of one
// index or of all runs at once.

#include "ibmodel/IBGlobal.h"
#include "metamodel/servers/NodeKinds.h"
#include "subeditors/IFSubObjFm.h"

namespace harlock {

class TIFIndex;
class TIFIndices;

class TIndicesFrame : public TIFSubObjFrame {
    Q_OBJECT
public:
    static constexpr int ImgActive = 5;
    static constexpr int ImgInactive = 125;

    explicit TIndicesFrame(QWidget* parent = nullptr);
    ~TIndicesFrame() override;

    int GetObjectKind() const override { return ogIndices; }
    int GetItemObjectType() const override { return ifobIndex; }
    void SetupActions() override;
    void BuildPopupMenu() override;
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateActions() override;
    void UpdateActionStates() override;
    TMetaObject* FindItem(const QString& name) override;
    TMetaItemsCollection* GetItemsCollection() const override;
    void LoadItems(bool refresh) override;
    void NewItem() override;
    void EditItem() override;

    TIFIndex* FocusedIndex();
    void aRecomputeExecute();
    void aRecomputeAllExecute();
    void aActivateExecute();
    // The menu's extra items as the opening menu shows them.
    void UpdatePopupItems();

    TcxTreeListColumn* tlcObjectsIsExpressionIndex = nullptr;
    TcxTreeListColumn* tlObjectsOnFields = nullptr;
    TcxTreeListColumn* tlObjectsSorting = nullptr;
    TcxTreeListColumn* tlObjectsUnique = nullptr;
    TcxTreeListColumn* tlObjectsActive = nullptr;
    TcxTreeListColumn* tlObjectsStatistics = nullptr;
    TAction* aRecompute = nullptr;
    TAction* aRecomputeAll = nullptr;
    TAction* aActivate = nullptr;

protected:
    bool IsSwitchableShortcut(TAction* action) const override;
    void tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused) override;

private:
    QAction* FRecomputeGroup = nullptr;
    QAction* FRecomputeAllGroup = nullptr;
};

} // namespace harlock
