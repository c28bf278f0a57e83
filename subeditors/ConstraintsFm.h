#pragma once

// The constraints tab of the table editor: one page per constraint kind (primary key,
// foreign keys, checks, uniques), each with its own list. New and Edit open the constraint
// editor, renames and drops are pending changes of the table's model that the owner
// compiles; Recompute Index recomputes the statistics of a key's index at once.

#include "ibmodel/IBGlobal.h"
#include "subeditors/IFSubObjFm.h"

namespace harlock {

class TIFConstraint;
class TIFTable;
class TStatusBar;

class TConstraintFrame : public TIFSubObjFrame {
    Q_OBJECT
public:
    enum TPageIndex { piPrimary = 0, piForeign = 1, piCheck = 2, piUnique = 3, PageCount = 4 };

    explicit TConstraintFrame(QWidget* parent = nullptr);
    ~TConstraintFrame() override;

    int GetObjectKind() const override;
    int GetItemObjectType() const override;
    bool KindHasDescriptions() const override;
    void SetupActions() override;
    void BuildPopupMenu() override;
    void LoadColumnWidths() override;
    void UpdateActions() override;
    TMetaObject* FindItem(const QString& name) override;
    TMetaItemsCollection* GetItemsCollection() const override;
    void LoadItems(bool refresh) override;
    void DoRenameObject(TMetaObject* item, const QString& oldName, const QString& newName) override;
    void NewItem() override;
    void EditItem() override;

    // The current page; switching refills its list (quiet: only binds it, nothing is asked
    // or loaded).
    int PageIndex() const { return FPage; }
    void SetPageIndex(int index, bool quiet = false);
    // Makes the page of the object kind (6, 7, 22, 62) current when its tab is shown, then
    // focuses the row of that name.
    void SelectConstraint(const QString& name, int objectKind);
    TIFConstraintType PageType(int page) const;
    TcxTreeList* PageGrid(int page) const;
    TIFConstraint* FocusedConstraint();

    void aRecomputeExecute();

    TTabSheet* tsForeign = nullptr;
    TTabSheet* tsCheck = nullptr;
    TTabSheet* tsUnique = nullptr;
    TcxTreeList* tlForeigns = nullptr;
    TcxTreeList* tlChecks = nullptr;
    TcxTreeList* tlUniques = nullptr;
    TAction* aRecompute = nullptr;

protected:
    bool IsSwitchableShortcut(TAction* action) const override;

private:
    struct TPage {
        TTabSheet* Sheet = nullptr;
        TcxTreeList* Grid = nullptr;
        TcxTreeListColumn* Name = nullptr;
        TcxTreeListColumn* Comment = nullptr;
        TcxTreeListColumn* OnFields = nullptr;
        TcxTreeListColumn* RefTable = nullptr;
        TcxTreeListColumn* RefFields = nullptr;
        TcxTreeListColumn* IndexName = nullptr;
        TcxTreeListColumn* Sorting = nullptr;
        TcxTreeListColumn* Source = nullptr;
    };
    void BuildPage(int index, TTabSheet* sheet, TcxTreeList* grid);
    // The base works on tlObjects and its two columns: they follow the current page.
    void BindCurrentPage();
    void PageChanged();
    TIFTable* OwnerTable() const;

    TPage FPages[PageCount];
    int FPage = piPrimary;
    bool FQuietPage = false;
    QAction* FRecomputeGroup = nullptr;
};

// Makes the constraints tab on first use with the page of the index current (its change
// handling quiet), then opens it on the owner's table.
void CreateConstraintsTab(TConstraintFrame*& frame, QWidget* owner, TStatusBar* statusBar, bool refresh,
                          const QString& ownerName, std::function<bool()> canLeaveItem,
                          TMetaDatabase* database, QWidget* panel, int pageIndex);

} // namespace harlock
