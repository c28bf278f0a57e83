#pragma once

// The triggers tab of the table and view editors: six firing groups (before/after insert,
// update, delete) with the triggers under each group they fire in, the focused trigger's
// DDL below, activation of the selected triggers, and New and Edit in the modal trigger
// editor or the separate trigger editor window. Everything is a pending change of the
// owner's model that the owner compiles.

#include "metamodel/servers/NodeKinds.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "subeditors/IFSubObjFm.h"

namespace harlock {

class TBaseDDLFrame;
class TIFTrigger;
class TIFTriggers;
struct TcxTreeListCustomDrawInfo;

class TTriggersFrame : public TIFSubObjFrame {
    Q_OBJECT
public:
    static constexpr int GroupCount = 6;

    explicit TTriggersFrame(QWidget* parent = nullptr);
    ~TTriggersFrame() override;
    void AfterConstruction() override;

    int GetObjectKind() const override { return ogTriggers; }
    void BuildPopupMenu() override;
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateDescriptionPane() override;
    void UpdateActions() override;
    void UpdateActionStates() override;
    TMetaObject* FindItem(const QString& name) override;
    TMetaItemsCollection* GetItemsCollection() const override;
    void LoadItems(bool refresh) override;
    void NewItem() override;
    void EditItem() override;
    bool HasFocusedItem() const override;

    // The table or view of the owner name; raises "Unable to find parent object" without.
    QObject* FindParent() const;
    TIFTrigger* FocusedTrigger() const;
    // The group row of an index (0 before insert ... 5 after delete).
    TcxTreeListNode* GroupNode(int index) const;
    // How many trigger rows a group holds.
    int GroupCountOf(int index) const;
    // The moment and event set a new trigger gets from the focused row.
    void NewTriggerPreset(bool& before, TTriggerEvents& events) const;

    void aActivateExecute();
    void aOpenInSeparateEditorExecute();

    TcxTreeListColumn* tlObjectsPosition = nullptr;
    TcxTreeListColumn* tlObjectsActive = nullptr;
    TBaseDDLFrame* frmTriggerDDL = nullptr;
    TAction* aActivate = nullptr;
    TAction* aOpenInSeparateEditor = nullptr;

protected:
    bool IsSwitchableShortcut(TAction* action) const override;
    void tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused) override;

private:
    bool SeparateEditor() const;
    bool ParentIsSystem() const;
    void OpenSeparate(const QString& name);
    void CustomDraw(TcxTreeListCustomDrawInfo& info);
    bool FHasTriggers = false;
};

} // namespace harlock
