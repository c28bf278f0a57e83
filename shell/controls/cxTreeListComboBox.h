#pragma once

// A drop-down box whose drop-down is a tree list: the user picks one node and the box shows
// its text with its icon. Callers fill the tree through the properties and read the chosen
// node back.

#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>

class QToolButton;

namespace harlock {

class TImageList;
class TcxCustomTreeListComboBox;

// The drop-down's tree; reports nodes that leave it.
class TcxPopupTreeList : public TcxTreeList {
    Q_OBJECT
public:
    explicit TcxPopupTreeList(QWidget* parent = nullptr, const QString& name = {});
    // Called for each node about to leave the tree (a subtree by its root).
    std::function<void(QTreeWidgetItem* node)> OnNodeRemoving;
    std::function<void()> OnClearing;
};

enum TcxEditDropDownListStyle { lsEditFixedList, lsEditList, lsFixedList };

class TcxTreeListComboBoxProperties : public QObject {
    Q_OBJECT
public:
    explicit TcxTreeListComboBoxProperties(TcxCustomTreeListComboBox* box);

    TcxCustomTreeListComboBox* Box() const { return FBox; }
    TcxPopupTreeList* TreeList() const;
    // The texts of the chosen node's ancestors from the top level down to the node.
    QStringList SelectedPath() const { return FSelectedPath; }
    // Walks the tree by the lines (the last match at each depth); chooses the node when every
    // line matched, nothing otherwise; an empty path clears the choice.
    void SetSelectedPath(const QStringList& path);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int rows);
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int width);
    bool DropDownSizeable() const { return FDropDownSizeable; }
    void SetDropDownSizeable(bool value) { FDropDownSizeable = value; }
    TcxEditDropDownListStyle DropDownListStyle() const { return FListStyle; }
    void SetDropDownListStyle(TcxEditDropDownListStyle value) { FListStyle = value; }
    // Only nodes of the deepest level present can be chosen.
    bool SelectChildrenOnly() const { return FSelectChildrenOnly; }
    void SetSelectChildrenOnly(bool value) { FSelectChildrenOnly = value; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    // The drop-down height: (19 × s) div 10 + rows × ((15 × s) div 10) for a font s pixels high.
    static int DropDownHeight(int rows, int fontPixels);
    int PopupHeight() const { return FPopupHeight; }
    // Copies font, drop-down width, the display and choice events, the path and list style.
    void Assign(const TcxTreeListComboBoxProperties& source);

    std::function<void(TcxTreeListComboBoxProperties* sender, const QStringList& path,
                       QString& displayText)>
        OnGetDisplayText;
    std::function<void(TcxTreeListComboBoxProperties* sender, const QString& displayText)>
        OnSetDisplayText;
    std::function<void(TcxTreeListComboBoxProperties* sender, TcxTreeListNode* node,
                       bool& canSelect)>
        OnCanSelectNode;
    std::function<void(TcxTreeListComboBoxProperties* sender)> OnAfterSetItemNode;

    virtual void DoAfterSetItemNode();

private:
    friend class TcxCustomTreeListComboBox;
    TcxCustomTreeListComboBox* FBox;
    QStringList FSelectedPath;
    QPointer<TImageList> FImages;
    int FDropDownRows = 10;
    int FDropDownWidth = 250;
    int FPopupHeight = 0;
    bool FDropDownSizeable = false;
    bool FSelectChildrenOnly = false;
    TcxEditDropDownListStyle FListStyle = lsEditList;
};

// The drop-down window: the tree and, with DblClickOnClose, a close panel under it.
class TcxTreeListComboBoxPopupWindow : public QFrame {
    Q_OBJECT
public:
    static constexpr int ClosePanelHeight = 18;

    explicit TcxTreeListComboBoxPopupWindow(TcxCustomTreeListComboBox* box);
    TcxPopupTreeList* Tree() const { return FTree; }
    QWidget* ClosePanel() const { return FClosePanel; }
    QToolButton* CloseButton() const { return FClose; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TcxCustomTreeListComboBox* FBox;
    TcxPopupTreeList* FTree;
    QWidget* FClosePanel;
    QToolButton* FClose;
};

class TcxCustomTreeListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TcxCustomTreeListComboBox(QWidget* parent = nullptr, const QString& name = {});
    ~TcxCustomTreeListComboBox() override;

    // Re-applies DropDownRows first, so the drop-down height follows the current font.
    TcxTreeListComboBoxProperties* Properties();
    TcxPopupTreeList* Tree() const;
    TcxTreeListComboBoxPopupWindow* PopupWindow() const { return FPopup; }

    TcxTreeListNode* ItemNode() const { return FItemNode; }
    // Nothing for a node of another tree.
    void SelectNode(TcxTreeListNode* node);
    void SetItemNode(TcxTreeListNode* node);
    bool CanSelectNode(TcxTreeListNode* node) const;
    // The first top-level node of that text becomes the item; other texts only show.
    void SetText(const QString& text);
    QString Text() const { return currentText(); }
    // The icon index of the shown item (-1 without one).
    int ImageIndex() const { return FImageIndex; }
    // For a value shown in a cell: the image of the first node of that text (only among the
    // deepest level with SelectChildrenOnly); -1 when none.
    int ImageIndexOfValue(const QString& value) const;

    bool DblClickOnClose() const { return FDblClickOnClose; }
    void SetDblClickOnClose(bool value) { FDblClickOnClose = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    void showPopup() override;
    void hidePopup() override;
    bool PopupVisible() const;

    // One call per change of the chosen value.
    std::function<void(TcxCustomTreeListComboBox* sender)> OnEditValueChanged;
    int ChangeCount() const { return FChangeCount; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void TreeClick(const TcxTreeListHitTest& hit);
    virtual void TreeKeyDown(QKeyEvent* event, bool& handled);

private:
    void NodeRemoving(QTreeWidgetItem* node);
    void ShowValue(const QString& text, int imageIndex);
    int DeepestLevel() const;

    TcxTreeListComboBoxProperties* FProperties;
    TcxTreeListComboBoxPopupWindow* FPopup;
    TcxTreeListNode* FItemNode = nullptr;
    int FImageIndex = -1;
    int FChangeCount = 0;
    bool FDblClickOnClose = false;
    bool FReadOnly = false;
    bool FSettingItem = false;
};

class TcxTreeListComboBox : public TcxCustomTreeListComboBox {
    Q_OBJECT
public:
    using TcxCustomTreeListComboBox::TcxCustomTreeListComboBox;
};

} // namespace harlock
