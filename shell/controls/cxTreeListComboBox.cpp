#include "shell/controls/cxTreeListComboBox.h"

#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace harlock {

// ---- TcxPopupTreeList

TcxPopupTreeList::TcxPopupTreeList(QWidget* parent, const QString& name) : TcxTreeList(parent, name)
{
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                if (!OnNodeRemoving)
                    return;
                for (int row = first; row <= last; ++row)
                    if (QTreeWidgetItem* item = itemFromIndex(model()->index(row, 0, parentIndex)))
                        OnNodeRemoving(item);
            });
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (OnClearing)
            OnClearing();
    });
}

// ---- TcxTreeListComboBoxProperties

TcxTreeListComboBoxProperties::TcxTreeListComboBoxProperties(TcxCustomTreeListComboBox* box)
    : QObject(box), FBox(box)
{
}

TcxPopupTreeList* TcxTreeListComboBoxProperties::TreeList() const
{
    return FBox->Tree();
}

int TcxTreeListComboBoxProperties::DropDownHeight(int rows, int fontPixels)
{
    const int s = std::abs(fontPixels);
    return (19 * s) / 10 + rows * ((15 * s) / 10);
}

void TcxTreeListComboBoxProperties::SetDropDownRows(int rows)
{
    FDropDownRows = rows;
    FPopupHeight = DropDownHeight(rows, QFontInfo(TreeList()->font()).pixelSize());
}

void TcxTreeListComboBoxProperties::SetDropDownWidth(int width)
{
    FDropDownWidth = width;
}

void TcxTreeListComboBoxProperties::SetImages(TImageList* images)
{
    if (FImages)
        disconnect(FImages, &QObject::destroyed, this, nullptr);
    FImages = images;
    TreeList()->SetImages(images);
    if (images)
        connect(images, &QObject::destroyed, this, [this] { SetImages(nullptr); });
}

void TcxTreeListComboBoxProperties::SetSelectedPath(const QStringList& path)
{
    FSelectedPath = path;
    if (path.isEmpty()) {
        FBox->SetItemNode(nullptr);
        return;
    }
    TcxTreeListNode* found = nullptr;
    for (int depth = 0; depth < path.size(); ++depth) {
        TcxTreeListNode* match = nullptr;
        const int count = depth == 0 ? TreeList()->Count() : found->Count();
        for (int i = 0; i < count; ++i) {
            TcxTreeListNode* node = depth == 0 ? TreeList()->Items(i) : found->Items(i);
            if (node->Texts(0) == path[depth])
                match = node; // the last match counts
        }
        if (!match)
            return;
        found = match;
    }
    TreeList()->SetFocusedNode(found);
    FBox->SetItemNode(found);
}

void TcxTreeListComboBoxProperties::DoAfterSetItemNode()
{
    if (OnAfterSetItemNode)
        OnAfterSetItemNode(this);
}

void TcxTreeListComboBoxProperties::Assign(const TcxTreeListComboBoxProperties& source)
{
    TreeList()->setFont(source.TreeList()->font());
    FDropDownWidth = source.FDropDownWidth;
    OnGetDisplayText = source.OnGetDisplayText;
    OnCanSelectNode = source.OnCanSelectNode;
    FSelectedPath = source.FSelectedPath;
    FListStyle = source.FListStyle;
    OnAfterSetItemNode = source.OnAfterSetItemNode;
}

// ---- TcxTreeListComboBoxPopupWindow

TcxTreeListComboBoxPopupWindow::TcxTreeListComboBoxPopupWindow(TcxCustomTreeListComboBox* box)
    : QFrame(box, Qt::Popup), FBox(box)
{
    setObjectName(QStringLiteral("PopupWindow"));
    setFrameShape(QFrame::Box);
    FTree = new TcxPopupTreeList(this, QStringLiteral("PopupTreeList"));
    FTree->CreateColumn();
    FTree->SetShowHeader(false);
    FTree->SetEditing(false);
    FTree->SetIncSearch(true);
    FTree->header()->setStretchLastSection(true);
    FTree->setFrameShape(QFrame::NoFrame);
    FClosePanel = Named("ClosePanel", new QWidget(this));
    FClose = Named("CloseButton", new QToolButton(FClosePanel));
    FClose->setIcon(
        QIcon::fromTheme(QStringLiteral("window-close"),
                         QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    FClose->setAutoRaise(true);
    FClose->resize(12, 13);
    connect(FClose, &QToolButton::clicked, box, &TcxCustomTreeListComboBox::hidePopup);
    FClosePanel->hide();
}

void TcxTreeListComboBoxPopupWindow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QRect inside = contentsRect();
    const int panel = FClosePanel->isHidden() ? 0 : ClosePanelHeight;
    FTree->setGeometry(inside.adjusted(0, 0, 0, -panel));
    FClosePanel->setGeometry(inside.left(), inside.bottom() + 1 - panel, inside.width(), panel);
    FClose->move(FClosePanel->width() - 3 - FClose->width(), 2);
}

void TcxTreeListComboBoxPopupWindow::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    FBox->update();
}

// ---- TcxCustomTreeListComboBox

TcxCustomTreeListComboBox::TcxCustomTreeListComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent)
{
    setObjectName(name);
    FPopup = new TcxTreeListComboBoxPopupWindow(this);
    FProperties = new TcxTreeListComboBoxProperties(this);
    FProperties->SetDropDownRows(10);
    addItem(QString());
    Tree()->OnNodeRemoving = [this](QTreeWidgetItem* node) { NodeRemoving(node); };
    Tree()->OnClearing = [this] { FItemNode = nullptr; };
    Tree()->installEventFilter(this);
    Tree()->viewport()->installEventFilter(this);
}

TcxCustomTreeListComboBox::~TcxCustomTreeListComboBox()
{
    Tree()->OnNodeRemoving = nullptr;
    Tree()->OnClearing = nullptr;
}

TcxTreeListComboBoxProperties* TcxCustomTreeListComboBox::Properties()
{
    FProperties->SetDropDownRows(FProperties->DropDownRows());
    return FProperties;
}

TcxPopupTreeList* TcxCustomTreeListComboBox::Tree() const
{
    return FPopup->Tree();
}

void TcxCustomTreeListComboBox::NodeRemoving(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* p = FItemNode; p; p = p->parent())
        if (p == node) {
            FItemNode = nullptr;
            return;
        }
}

void TcxCustomTreeListComboBox::SelectNode(TcxTreeListNode* node)
{
    if (node && node->TreeList() != Tree())
        return;
    SetItemNode(node);
}

void TcxCustomTreeListComboBox::ShowValue(const QString& text, int imageIndex)
{
    FImageIndex = imageIndex;
    const QIcon icon = FProperties->Images() ? FProperties->Images()->Icon(imageIndex) : QIcon();
    const QSignalBlocker block(this);
    setItemText(0, text);
    setItemIcon(0, icon);
    setCurrentIndex(0);
}

void TcxCustomTreeListComboBox::SetItemNode(TcxTreeListNode* node)
{
    hidePopup();
    FItemNode = node;
    FProperties->DoAfterSetItemNode();
    if (node)
        Tree()->SetFocusedNode(node);
    FSettingItem = true;
    QStringList path;
    for (TcxTreeListNode* p = node; p; p = p->Parent())
        path.prepend(p->Texts(0));
    FProperties->FSelectedPath = path;
    QString text;
    if (FProperties->OnGetDisplayText)
        FProperties->OnGetDisplayText(FProperties, path, text);
    if (text.isEmpty() && node)
        text = node->Texts(0);
    ShowValue(text, node ? node->ImageIndex() : -1);
    FSettingItem = false;
    ++FChangeCount;
    if (OnEditValueChanged)
        OnEditValueChanged(this);
}

int TcxCustomTreeListComboBox::DeepestLevel() const
{
    int deepest = 0;
    for (TcxTreeListNode* node = Tree()->Items(0); node; node = node->GetNext())
        deepest = std::max(deepest, node->Level());
    return deepest;
}

bool TcxCustomTreeListComboBox::CanSelectNode(TcxTreeListNode* node) const
{
    if (!node)
        return false;
    if (FProperties->SelectChildrenOnly() && node->Level() < DeepestLevel())
        return false;
    bool can = true;
    if (FProperties->OnCanSelectNode)
        FProperties->OnCanSelectNode(FProperties, node, can);
    return can;
}

void TcxCustomTreeListComboBox::SetText(const QString& text)
{
    for (int i = 0; i < Tree()->Count(); ++i)
        if (Tree()->Items(i)->Texts(0) == text) {
            SetItemNode(Tree()->Items(i));
            return;
        }
    const QSignalBlocker block(this);
    setItemText(0, text);
    if (!FSettingItem && !PopupVisible() && FProperties->OnSetDisplayText)
        FProperties->OnSetDisplayText(FProperties, text);
}

int TcxCustomTreeListComboBox::ImageIndexOfValue(const QString& value) const
{
    const int deepest = FProperties->SelectChildrenOnly() ? DeepestLevel() : -1;
    for (TcxTreeListNode* node = Tree()->Items(0); node; node = node->GetNext())
        if ((deepest < 0 || node->Level() == deepest) && node->Values(0).toString() == value)
            return node->ImageIndex();
    return -1;
}

bool TcxCustomTreeListComboBox::PopupVisible() const
{
    return FPopup->isVisible();
}

void TcxCustomTreeListComboBox::showPopup()
{
    FProperties->SetDropDownRows(FProperties->DropDownRows());
    FPopup->ClosePanel()->setVisible(FDblClickOnClose);
    const int width =
        FProperties->DropDownWidth() > 0 ? FProperties->DropDownWidth() : this->width();
    const int height = FProperties->PopupHeight() +
                       (FDblClickOnClose ? FPopup->ClosePanelHeight : 0) + 2 * FPopup->frameWidth();
    if (FItemNode) {
        if (TcxTreeListNode* parent = FItemNode->Parent())
            parent->SetExpanded(true);
        Tree()->SetFocusedNode(FItemNode);
        FItemNode->SetSelected(true);
    }
    FPopup->setGeometry(
        QRect(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), QSize(width, height)));
    FPopup->show();
    Tree()->setFocus();
}

void TcxCustomTreeListComboBox::hidePopup()
{
    FPopup->hide();
}

void TcxCustomTreeListComboBox::keyPressEvent(QKeyEvent* event)
{
    // The text is not erased by keys.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TcxCustomTreeListComboBox::TreeClick(const TcxTreeListHitTest& hit)
{
    if (PopupVisible() && !FReadOnly && hit.Node && !hit.HitAtButton &&
        hit.Node == Tree()->FocusedNode() && CanSelectNode(hit.Node) && !FDblClickOnClose)
        SetItemNode(hit.Node);
}

void TcxCustomTreeListComboBox::TreeKeyDown(QKeyEvent* event, bool& handled)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        TcxTreeListNode* focused = Tree()->FocusedNode();
        if (!FReadOnly && CanSelectNode(focused))
            SetItemNode(focused);
        handled = true;
    } else if (event->key() == Qt::Key_Escape) {
        hidePopup();
        handled = true;
    }
}

bool TcxCustomTreeListComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Tree()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                TreeClick(Tree()->HitTest(mouse->position().toPoint()));
        } else if (event->type() == QEvent::MouseButtonDblClick && FDblClickOnClose && !FReadOnly) {
            TcxTreeListNode* focused = Tree()->FocusedNode();
            if (CanSelectNode(focused))
                SetItemNode(focused);
            return true;
        }
    } else if (watched == Tree() && event->type() == QEvent::KeyPress) {
        bool handled = false;
        TreeKeyDown(static_cast<QKeyEvent*>(event), handled);
        if (handled)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace harlock
