#pragma once

// The tab of the PSQL editors that lists the input and output parameters and the local
// variables and cursors of a procedure, stored function or trigger, and the fields of a
// view. Every change goes straight into the host's collections (the host compiles them);
// the type of a parameter or variable, or a cursor's SELECT, is chosen in a popup under
// the type cell.

#include "subeditors/SubObjFm.h"

#include <QPointer>

#include <iterator>

class QFrame;
class QKeyEvent;
class QPainter;
class QToolButton;

namespace harlock {

class TDatatypeEditFrame;
class TEditFrame;
class TFormStorage;
class TIFDataContainer;
class TIFDatabase;
class TIFParameter;
class TIFParameters;
class TMetaItemsCollection;
class TOkCancelFrame;
struct TcxTreeListCustomDrawInfo;
struct TcxTreeListHitTest;

// What the tab asks of the window that shows it: the collections it edits and the kind
// of editor the window is. A window without this interface shows empty pages.
class IParameterFrameHost {
public:
    virtual ~IParameterFrameHost() = default;
    // 0 input parameters, 1 output parameters, 2 variables; nullptr when the host has none.
    virtual TIFParameters* GetParameterList(int index) = 0;
    // The view's fields; nullptr for hosts that are no view editors.
    virtual TMetaItemsCollection* GetViewFieldList() { return nullptr; }
    // 8 procedure, 9 stored function, 39 trigger, 77 database trigger, 30 view, -1 other.
    virtual int GetParameterHostKind() const = 0;
    // A modal editor answers its sub-object kind as the tab's owner kind; -1 otherwise.
    virtual int GetParameterOwnerKind() const { return -1; }

    // GetParameterList's answer for a host that keeps the three lists.
    static TIFParameters* PickParameterList(int index, TIFParameters* inputs, TIFParameters* outputs,
                                            TIFParameters* variables)
    {
        TIFParameters* const lists[] = {inputs, outputs, variables};
        return index >= 0 && index < int(std::size(lists)) ? lists[index] : nullptr;
    }
};

class TParameterFrame : public TSubObjFrame {
    Q_OBJECT
    Q_PROPERTY(bool ReorderAllowed READ ReorderAllowed WRITE SetReorderAllowed)
    Q_PROPERTY(int VisiblePages READ VisiblePages WRITE SetVisiblePages)
public:
    // Page flags.
    static constexpr int pfInput = 1;
    static constexpr int pfOutput = 2;
    static constexpr int pfVariables = 4;
    static constexpr int pfFields = 8;
    static constexpr int pfOutputFixed = 16;
    // Pages (and the tags of their grids).
    enum TParamPage : int { ppInput = 0, ppOutput = 1, ppVariables = 2, ppFields = 3 };
    static constexpr int PopupSize = 370;

    explicit TParameterFrame(QWidget* parent = nullptr);
    ~TParameterFrame() override;
    void AfterConstruction() override;

    // The window whose collections the tab edits (the host interface is asked of it).
    void SetHost(QWidget* host);
    QWidget* Host() const { return FHost; }
    IParameterFrameHost* HostInterface() const;
    int HostKind() const;

    int VisiblePages() const { return FPageFlags; }
    void SetVisiblePages(int flags);
    bool ReorderAllowed() const { return FReorderAllowed; }
    void SetReorderAllowed(bool value);

    // The active page, its grid, its collection and the focused row's item.
    int ActivePageIndex() const;
    TcxTreeList* ActiveGrid() const;
    TcxTreeList* Grid(int page) const { return FGrids[page]; }
    TTabSheet* Page(int page) const { return FPages[page]; }
    TMetaItemsCollection* PageCollection(int page) const;
    TMetaObject* FocusedItem() const;
    TIFDatabase* IFDatabase() const;

    // The text of a parameter's or variable's type cell.
    QString GetTypeText(TIFDataContainer* item) const;
    // Makes the name unique in the collections it may clash with; asks before changing
    // the name of an item that already has one. False when the user declines.
    bool CheckNewName(QString& name, TMetaObject* item, bool asCursor);
    // Appends (or inserts before the focused row) a new item and names it.
    void AddItem(bool append);
    void MoveItem(int fromIndex, int toIndex);

    // The type popup of the focused row: opened, closed with OK (false: it stays open)
    // or cancelled.
    void tlInTypePropertiesInitPopup();
    bool tlInTypePropertiesCloseQuery(bool ok);
    void ShowTypePopup();
    void pcVarsChange();
    void bnEditInQBClick();
    bool IsTypePopupShown() const;
    // The Default Value, Not Null and view-field columns shown as the database and host allow.
    void ApplyColumnVisibility();

    // The description memo was left; hosts flush a pending description with no sender.
    void mmDescExit(QObject* sender);
    bool DescriptionPending() const { return FDescPending; }

    // TSubObjFrame
    void SetOwnerSaved(bool saved) override;
    bool IsOwnerSaved() const override { return FDescSaved; }
    int GetObjectKind() const override;
    void RefreshItems() override;
    QString GetDescriptionCaption(const QString& name) const override;
    QString GetExportCaption() const override { return {}; }
    void BuildPopupMenu() override;
    void SetupActions() override;
    void DescriptionMemoChanged() override;
    void LoadColumnWidths() override;
    void SaveColumnWidths() override;
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateDescriptionPane() override;
    bool HasFocusedItem() const override;
    void DropItem() override;
    void RenameItem(TcxTreeListColumn* column) override;
    int GetOwnerKind() const override;
    bool ConfirmDropItem() override;
    TMetaObject* FindItem(const QString& name) override;
    void UpdateActions() override;
    void UpdateActionStates() override;
    void AfterOpen() override;
    void FillGrid() override;
    void ShowFocusedItem() override;
    void StoreDescription() override {}

    // Events of the host.
    std::function<void(QObject* sender)> OnParamsChanged;
    std::function<void(QObject* sender)> OnPageChanged;
    std::function<void(TParameterFrame* frame)> OnActionsUpdated;
    std::function<void(TParameterFrame* frame)> OnFocusedItemChanged;

    TTabSheet* tsOut = nullptr;
    TTabSheet* tsVars = nullptr;
    TTabSheet* tsFields = nullptr;
    TcxTreeListColumn* tlDefaultValue = nullptr;
    TcxTreeListColumn* tlInType = nullptr;
    TcxTreeListColumn* tlcNotNull = nullptr;
    TcxTreeList* tlOut = nullptr;
    TcxTreeListColumn* tlOutName = nullptr;
    TcxTreeListColumn* tlOutType = nullptr;
    TcxTreeListColumn* tlcOutNotNull = nullptr;
    TcxTreeListColumn* tlOutComment = nullptr;
    TcxTreeList* tlVars = nullptr;
    TcxTreeListColumn* tlVarsName = nullptr;
    TcxTreeListColumn* tlVarsDefaultValue = nullptr;
    TcxTreeListColumn* tlVarsType = nullptr;
    TcxTreeListColumn* tlcVarNotNull = nullptr;
    TcxTreeListColumn* tlVarsComment = nullptr;
    TcxTreeList* tlFields = nullptr;
    TcxTreeListColumn* tlFieldsName = nullptr;
    TcxTreeListColumn* tlFieldsType = nullptr;
    TcxTreeListColumn* tlFieldsDomain = nullptr;
    TcxTreeListColumn* tlFieldsNotNull = nullptr;
    TcxTreeListColumn* tlFieldsDefault = nullptr;
    TcxTreeListColumn* tlFieldsComputed = nullptr;
    TcxTreeListColumn* tlFieldsComment = nullptr;

    TAction* aAppend = nullptr;
    TAction* aInsert = nullptr;
    TAction* aDelete = nullptr;
    TAction* aUp = nullptr;
    TAction* aDown = nullptr;

    QFrame* paVars = nullptr;
    TPageControl* pcVars = nullptr;
    TTabSheet* tsVariable = nullptr;
    TTabSheet* tsCursor = nullptr;
    TDatatypeEditFrame* frmDataType = nullptr;
    TEditFrame* frmCursorQuery = nullptr;
    TOkCancelFrame* frmCursorQueryButtons = nullptr;
    QToolButton* bnEditInQB = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsSwitchableShortcut(TAction* action) const override;
    void mmDescExit() override { mmDescExit(this); }

private:
    struct TGridColumns {
        TcxTreeListColumn* Name = nullptr;
        TcxTreeListColumn* Comment = nullptr;
        TcxTreeListColumn* Type = nullptr;
        TcxTreeListColumn* Default = nullptr;
        TcxTreeListColumn* NotNull = nullptr;
    };
    void BuildPages();
    // The type popup is built when first shown.
    void BuildTypePopup();
    void BindGrid(TcxTreeList* grid);
    TcxTreeList* MakeGrid(TTabSheet* page, const QString& name, int tag);
    const TGridColumns& Columns(const TcxTreeList* grid) const;
    int PageOfGrid(const TcxTreeList* grid) const;
    TMetaObject* ItemOfNode(const TcxTreeList* grid, const TcxTreeListNode* node) const;
    void FillRow(TcxTreeList* grid, TcxTreeListNode* node, TMetaObject* item);
    void InitNewRow(TcxTreeList* grid, TcxTreeListNode* node, TIFParameter* item);
    QString TemplateName(int page) const;
    void RenameNode(TcxTreeList* grid, TcxTreeListNode* node, bool fresh);
    void StoreDescriptionInto(TcxTreeList* grid, TcxTreeListNode* node, QObject* sender);
    void GridFocusChanged(TcxTreeList* grid, TcxTreeListNode* previous, TcxTreeListNode* focused);
    void GridKeyDown(TcxTreeList* grid, QKeyEvent* event, bool& handled);
    void GridDoubleClick(TcxTreeList* grid, const TcxTreeListHitTest& hit);
    void GridCustomDraw(TcxTreeList* grid, QPainter* painter, TcxTreeListCustomDrawInfo& info);
    void MoveFocused(int direction);
    void aDeleteExecute();
    void pcObjectsPageChanging();
    void pcObjectsChange();
    QString ColumnWidthsKey(int page) const;
    // Each page's widths key in the host window's form storage; storage faults are ignored.
    void ForEachColumnWidthsKey(const std::function<void(TFormStorage& storage, int page,
                                                         const QString& key)>& visit) const;
    // Runs change with the grid and the items in update and the focus events suppressed.
    void ChangeRows(TcxTreeList* grid, TMetaItemsCollection* items,
                    const std::function<void()>& change);
    void ClosePopup();

    TcxTreeList* FGrids[4] = {};
    TTabSheet* FPages[4] = {};
    TGridColumns FColumns[4];
    QPointer<QWidget> FHost;
    int FPageFlags = 0;
    bool FReorderAllowed = true;
    bool FDescPending = false;
    bool FDescSaved = true;
    int FSettingPages = 0;
    int FLoadingWidths = 0;
    // The row whose type the popup edits.
    QPointer<TcxTreeList> FPopupGrid;
    TcxTreeListNode* FPopupNode = nullptr;
    bool FPopupClosing = false;
    // Name cell text before the edit that is being posted.
    QString FEditOldName;
};

// Creates the tab on first use (owned by the host) and binds it to the owner and database;
// every call refills the active page.
void ShowParameterFrame(TParameterFrame*& frame, QWidget* host, QWidget* panel,
                        TStatusBar* statusBar, const QString& ownerName, int pageFlags,
                        TMetaDatabase* database);
// Shows the page of the kind (4 fields, 123 input, 124 output, else variables) when its
// tab is visible and focuses the first row named exactly name.
void SelectParameterRow(TParameterFrame* frame, const QString& name, int kind);

} // namespace harlock
