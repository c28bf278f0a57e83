#pragma once

// The base of the editor tabs that list the sub-objects of one database object (columns,
// constraints, indices, triggers, parameters): a two-column list with a description pane,
// the New / Edit / Rename / Drop / Duplicate / Reorder / Export List actions and keys,
// refilling that keeps the focused item, in-place renaming, drop confirmation and stored
// column widths. Descendants name the kind, load the items and do the item operations.

#include "shell/dialogs/LocFm.h"

#include <QPointer>

#include <functional>

class QLabel;
class QMenu;
class QSplitter;

namespace harlock {

class TAction;
class TMemoEditFrame;
class TMetaDatabase;
class TMetaObject;
class TPageControl;
class TStatusBar;
class TTabSheet;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;
class TfmBaseChild;

class TSubObjFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    static constexpr int DescriptionHeight = 148;

    explicit TSubObjFrame(QWidget* parent = nullptr);
    ~TSubObjFrame() override;
    void AfterConstruction() override;

    // Raises "Wrong parameters: database is not assigned" without a database.
    void Setup(QWidget* panel, TMetaDatabase* database, const QString& ownerName,
               std::function<bool()> canLeaveItem);
    void Open(const QString& ownerName, TMetaDatabase* database, bool refresh);
    void RefreshWith(bool refresh);
    QString GetFocusedName() const;
    void SelectItemByName(const QString& name);
    int GetDescriptionHeight() const;
    void SetDescriptionHeight(int value);

    virtual void Initialize(QObject*) {}
    virtual void SetOwnerSaved(bool saved);
    virtual bool IsOwnerSaved() const;
    TcxTreeListColumn* GetCommentColumn() const { return tlObjectsComment; }
    TcxTreeList* GetTreeList() const { return tlObjects; }
    TcxTreeListColumn* GetNameColumn() const { return tlObjectsName; }
    // The frame's object group (tool-window kind); -1 for none.
    virtual int GetObjectKind() const { return -1; }
    // The node kind of the frame's items, for their captions; -1 for none.
    int ItemNodeKind() const;
    virtual void RefreshItems() = 0;
    virtual void SetupActions();
    virtual QString GetDescriptionCaption(const QString&) const { return {}; }
    virtual QString GetExportCaption() const = 0;
    virtual void BuildPopupMenu();
    virtual void DescriptionMemoChanged();
    void Refresh() { UpdateActions(); }
    virtual void LoadColumnWidths();
    virtual void SetDatabase(TMetaDatabase* database);
    virtual bool UsesQualifiedNames() const { return false; }
    virtual void UpdateDescriptionPane();
    virtual bool HasFocusedItem() const;
    virtual void DropItem() {}
    virtual void DuplicateItem();
    virtual void EditItem() {}
    virtual void NewItem() {}
    virtual void ReorderItems() {}
    virtual void RenameItem(TcxTreeListColumn* column) {}
    virtual void SaveColumnWidths();
    virtual int GetOwnerKind() const;
    // The child window that holds the frame (nullptr outside one).
    TfmBaseChild* OwnerChild() const;
    virtual bool ConfirmDropItem();
    virtual TMetaObject* FindItem(const QString& name) { return nullptr; }
    virtual void UpdateActions();
    virtual void AfterOpen() {}
    virtual void FillGrid();
    virtual void ShowFocusedItem() {}
    virtual void StoreDescription() {}
    virtual void UpdateActionStates();
    // Whether items of the kind carry descriptions; a frame of a kind without says so.
    virtual bool KindHasDescriptions() const;

    TMetaDatabase* Database() const;
    QString OwnerName() const { return FOwnerName; }
    bool RefreshFromServer() const { return FRefreshFromServer; }
    bool DescriptionVisible() const { return FDescVisible; }
    QMenu* PopupMenu() const { return FPopup; }

    // Handlers.
    void aNewExecute();
    void aEditExecute();
    void miDropClick();
    void miRenameClick();
    void aDuplicateExecute();
    void aReorderExecute();
    void aExportMetadataClick();
    void alObjectsUpdate();

    std::function<void(QObject* sender)> OnAction;

    TPageControl* pcObjects = nullptr;
    TTabSheet* tsPrimary = nullptr;
    TcxTreeList* tlObjects = nullptr;
    TcxTreeListColumn* tlObjectsName = nullptr;
    TcxTreeListColumn* tlObjectsComment = nullptr;
    QSplitter* spDesc = nullptr;
    QWidget* paDesc = nullptr;
    QLabel* frmDescCapt = nullptr;
    TMemoEditFrame* frmDesc = nullptr;
    TAction* aNew = nullptr;
    TAction* aEdit = nullptr;
    TAction* aRename = nullptr;
    TAction* aDrop = nullptr;
    TAction* aDuplicate = nullptr;
    TAction* aReorder = nullptr;
    TAction* aExportMetadata = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsSwitchableShortcut(TAction* action) const override;
    virtual void tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused);
    void FireAction(QObject* sender)
    {
        if (OnAction)
            OnAction(sender);
    }
    // The frame (its list or memo) got or lost the focus.
    virtual void FrameEnter();
    // A list of the frame as the first list is: no tree lines, typing searches, no cell
    // editing or sorting, fixed columns, the last one stretched; the frame watches its keys.
    void PrepareListGrid(TcxTreeList* grid);
    // Shows or hides Duplicate and Reorder and builds the menu again.
    void SetupOrderActions(bool duplicate, bool reorder);
    virtual void FrameExit();
    virtual void mmDescExit() {}
    // A description as the pane shows it: "\r\n" and "\n\r" to "\n", then every "\n"
    // to "\r\n".
    static QString NormalizeLineEnds(QString text);

    QString FOldName;
    QString FCurrentName;
    bool FLoadingDescription = false;
    bool FRefreshFromServer = false;
    bool FDescVisible = true;
    std::function<bool()> FCanLeaveItem;
    bool FFocusEventSuppressed = false;

private:
    void tlObjectsKeyDown(int key);
    QString ColumnWidthsName() const;

    QPointer<QObject> FDatabase;
    QString FOwnerName;
    QMenu* FPopup = nullptr;
    bool FHadFocus = false;
};

// Makes the frame on first use (owned by the owner form) and opens it on the owner's
// object; an existing frame is opened again.
template <class TFrame>
void CreateSubObjFrame(TFrame*& frame, QWidget* owner, TStatusBar* statusBar, bool refresh,
                       const QString& ownerName, std::function<bool()> canLeaveItem,
                       TMetaDatabase* database, QWidget* panel);
void PrepareSubObjFrame(TSubObjFrame* frame, QWidget* owner, TStatusBar* statusBar,
                        const QString& ownerName, std::function<bool()> canLeaveItem,
                        TMetaDatabase* database, QWidget* panel);
void OpenSubObjFrame(TSubObjFrame* frame, bool refresh, const QString& ownerName,
                     TMetaDatabase* database);

template <class TFrame>
void CreateSubObjFrame(TFrame*& frame, QWidget* owner, TStatusBar* statusBar, bool refresh,
                       const QString& ownerName, std::function<bool()> canLeaveItem,
                       TMetaDatabase* database, QWidget* panel)
{
    if (!frame) {
        frame = CreateForm<TFrame>(owner);
        PrepareSubObjFrame(frame, owner, statusBar, ownerName, std::move(canLeaveItem), database,
                           panel);
    }
    OpenSubObjFrame(frame, refresh, ownerName, database);
}

} // namespace harlock
