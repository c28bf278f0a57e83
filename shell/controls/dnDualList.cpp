/*
 * Shows two lists side by side with four buttons between them and lets the user move items across
 * and back. Buttons, double clicks, the space bar and drags from one list to the other all end in
 * AddItems or RemoveItems, which work on the current selection or on the whole list. A moved item
 * is not reparented: a new node is built in the other list and the old one is deleted, so node
 * pointers do not survive a move. Each item carries an integer that travels with it, and
 * RemoveItems uses it to find the item's place among the available ones. Handlers can rename an
 * item or refuse it on the way, and read-only mode stops the moves at their entry. Changes to
 * size, captions or visible buttons end in ArrangeControls, which computes the whole layout again.
 */
#include "shell/controls/dnDualList.h"

#include "foundation/locale/LanguageSource.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <limits>

namespace harlock {

namespace {

// Item data role for the integer given to AddSourceItem or AddSelectedItem; moves between the
// lists and reordering copy it to the new node.
constexpr int DataRole = Qt::UserRole + 0x2A;

// Takes the icon from the desktop theme and falls back to the style's own pixmap when the theme
// has none. The index must be 0 to 3, as the tables are read without a check.
QIcon ButtonIcon(int index)
{
    static const char* const names[] = {"go-last", "go-next", "go-previous", "go-first"};
    static const QStyle::StandardPixmap fallbacks[] = {QStyle::SP_MediaSeekForward,
                                                       QStyle::SP_ArrowRight, QStyle::SP_ArrowLeft,
                                                       QStyle::SP_MediaSeekBackward};
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(names[index]));
    return icon.isNull() ? QApplication::style()->standardIcon(fallbacks[index]) : icon;
}

// Reads top-level nodes only, in their current order.
QStringList FirstColumnTexts(const TcxTreeList* list)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Items(i)->Texts(0);
    return texts;
}

} // namespace

// The order is that of the button indexes: 0 and 1 add, 2 and 3 remove, and the outer two act on
// all items.
QStringList TExtraDualList::DefaultButtonCaptions()
{
    return {LocalizeMessage(QStringLiteral("sAddAll"), QStringLiteral("Add all")),
            LocalizeMessage(QStringLiteral("sAddSelected"), QStringLiteral("Add selected")),
            LocalizeMessage(QStringLiteral("sRemoveSelected"), QStringLiteral("Remove selected")),
            LocalizeMessage(QStringLiteral("sRemoveAll"), QStringLiteral("Remove all"))};
}

// Both lists and all buttons must exist before RefreshButtons runs, because it goes on to
// ArrangeControls, which places every one of them.
TExtraDualList::TExtraDualList(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    FButtonCaptions = DefaultButtonCaptions();
    FAvailable = CreateList(QStringLiteral("AvailableList"));
    FSelected = CreateList(QStringLiteral("SelectedList"));
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Button%1").arg(i));
        button->setProperty("Tag", i);
        button->setToolTip(DefaultButtonCaptions().value(i));
        button->setIcon(ButtonIcon(i));
        // With tab focus only, a mouse click on a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // Button 0 calls AddItems(true), 1 AddItems(false), 2 RemoveItems(false) and 3
        // RemoveItems(true).
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (i < 2)
                AddItems(i == 0);
            else
                RemoveItems(i == 3);
        });
        FButtons.append(button);
    }

    // The available list takes no drop through this hook. Drags from the selected list never get
    // here, since eventFilter consumes them first.
    FAvailable->OnDragOverNodes = [](TcxTreeList*, const QList<TcxTreeListNode*>&, TcxTreeListNode*,
                                     bool& accept) { accept = false; };
    FSelected->OnDragOverNodes = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                                        TcxTreeListNode* target, bool& accept) {
        // Reordering takes exactly one node, dropped on a different node; a drop on empty space
        // has no target and is refused.
        accept =
            FReorderEnabled && !FReadOnly && target && nodes.size() == 1 && !nodes.contains(target);
    };
    FSelected->OnMoveTo = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                                 TcxTreeListNode* target) {
        if (FReorderEnabled && !FReadOnly && target && nodes.size() == 1 && nodes.first() != target)
            MoveSelectedNode(nodes.first(), target);
    };
    for (TcxTreeList* list : {FAvailable, FSelected})
        list->OnDblClick = [this](TcxTreeList* sender, const TcxTreeListHitTest& hit) {
            // Only a double click on a top-level row moves items; one on empty space, a child node
            // or an expand button does nothing here.
            if (hit.Node && !hit.Node->Parent() && !hit.HitAtButton)
                ActivateList(sender);
        };
    RefreshButtons();
    resize(200, 200);
}

QStringList TExtraDualList::AvailableTexts() const
{
    return FirstColumnTexts(FAvailable);
}

QStringList TExtraDualList::SelectedTexts() const
{
    return FirstColumnTexts(FSelected);
}

// The lists are child widgets, so they are destroyed only after this body has run. Dropping the
// double-click handlers here keeps them from calling into an object that is already partly gone.
TExtraDualList::~TExtraDualList()
{
    FAvailable->OnDblClick = nullptr;
    FSelected->OnDblClick = nullptr;
}

TcxTreeList* TExtraDualList::CreateList(const QString& name)
{
    auto* list = new TcxTreeList(this, name);
    list->CreateColumn();
    list->SetShowHeader(true);
    list->setRootIsDecorated(false);
    list->SetEditing(false);
    list->SetMultiSelect(true);
    list->SetIncSearch(true);
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsClickable(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    // Copy is the default so that the view does not delete the dragged rows itself after a drag.
    list->setDefaultDropAction(Qt::CopyAction);
    // Both filters are needed: key presses arrive at the list, while drag and drop events arrive
    // at its viewport.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    return list;
}

// Gives 0 for a null node and also for a node without stored data, so the two cannot be told apart
// from 0 as a real value.
int TExtraDualList::ItemData(const TcxTreeListNode* node)
{
    return node ? node->data(0, DataRole).toInt() : 0;
}

TcxTreeListNode* TExtraDualList::AppendNode(TcxTreeList* list, const QString& text, int imageIndex,
                                            int selectedIndex, int data)
{
    TcxTreeListNode* node = list->Add();
    node->SetTexts(0, text);
    node->SetImageIndex(imageIndex);
    node->SetSelectedIndex(selectedIndex);
    node->setData(0, DataRole, data);
    return node;
}

// Asks the handler for each column after the first and passes on which list the node belongs to.
// The column count comes from the selected list for nodes of both lists, so nothing is asked while
// that list has a single column.
void TExtraDualList::FillExtraColumns(TcxTreeListNode* node, bool available)
{
    if (!OnGetAdditionalColumnsText || FSelected->ColumnCount() <= 1)
        return;
    const QString text = node->Texts(0);
    for (int column = 1; column < FSelected->ColumnCount(); ++column) {
        QString columnText;
        OnGetAdditionalColumnsText(this, text, columnText, available, column);
        node->SetTexts(column, columnText);
    }
}

// Returns null in read-only mode, so callers must check the result before using the node.
TcxTreeListNode* TExtraDualList::AddSourceItem(const QString& text, int imageIndex, int data)
{
    if (FReadOnly)
        return nullptr;
    TcxTreeListNode* node = AppendNode(FAvailable, text, imageIndex, imageIndex, data);
    FillExtraColumns(node, true);
    if (OnRemoveItem) {
        // A notification only: the answers are not used.
        QString itemText = text;
        bool accept = true;
        int image = imageIndex;
        OnRemoveItem(this, itemText, accept, image);
    }
    return node;
}

TcxTreeListNode* TExtraDualList::AddSelectedItem(const QString& text, int imageIndex, int data)
{
    if (FReadOnly)
        return nullptr;
    TcxTreeListNode* node = AppendNode(FSelected, text, imageIndex, imageIndex, data);
    // The extra columns are filled from the text as passed in, before OnAddItem gets its chance to
    // change the first column.
    FillExtraColumns(node, false);
    if (OnAddItem) {
        QString itemText = text;
        OnAddItem(this, itemText);
        node->SetTexts(0, itemText);
    }
    return node;
}

// Compares the whole text with case; of several equal texts the first one wins.
static TcxTreeListNode* FindTopLevel(const TcxTreeList* list, const QString& text)
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i)->Texts(0) == text)
            return list->Items(i);
    return nullptr;
}

// Makes the node the only selected one and then runs the normal move, so handlers and focus behave
// as if the user had done it. True means the text was found and the move was run, not that the
// handlers accepted the item.
bool TExtraDualList::MoveRow(TcxTreeList* list, const QString& text,
                             void (TExtraDualList::*move)(bool all))
{
    TcxTreeListNode* node = FReadOnly ? nullptr : FindTopLevel(list, text);
    if (!node)
        return false;
    list->ClearSelection();
    node->SetSelected(true);
    (this->*move)(false);
    return true;
}

bool TExtraDualList::IncludeItem(const QString& text)
{
    return MoveRow(FAvailable, text, &TExtraDualList::AddItems);
}

bool TExtraDualList::ExcludeItem(const QString& text)
{
    return MoveRow(FSelected, text, &TExtraDualList::RemoveItems);
}

// Text and image index must both match, in the same top-level node of either list.
bool TExtraDualList::ContainsItem(const QString& text, int imageIndex) const
{
    for (const TcxTreeList* list : {FAvailable, FSelected})
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Texts(0) == text && list->Items(i)->ImageIndex() == imageIndex)
                return true;
    return false;
}

// Does not look at read-only mode and calls none of the item handlers itself.
void TExtraDualList::Clear()
{
    FAvailable->Clear();
    FSelected->Clear();
}

// Each call must be paired with EndUpdate. AddItems and RemoveItems therefore test read-only mode
// before they call it, so that their early return leaves nothing open.
void TExtraDualList::BeginUpdate()
{
    FAvailable->BeginUpdate();
    FSelected->BeginUpdate();
}

void TExtraDualList::EndUpdate()
{
    FAvailable->EndUpdate();
    FSelected->EndUpdate();
}

void TExtraDualList::FocusAndSelect(TcxTreeListNode* node)
{
    if (!node)
        return;
    node->SetFocused(true);
    node->SetSelected(true);
}

// OnAddItemEx runs first and may change the text or refuse the item, in which case nothing is
// created and null is returned. OnAddItem runs after the copy exists and gets its own string, so a
// change it makes to the text is not kept. The source node is left for the caller to delete.
TcxTreeListNode* TExtraDualList::CopyToSelected(TcxTreeListNode* node)
{
    QString text = node->Texts(0);
    if (OnAddItemEx) {
        bool accept = true;
        OnAddItemEx(this, text, accept);
        if (!accept)
            return nullptr;
    }
    TcxTreeListNode* copy =
        AppendNode(FSelected, text, node->ImageIndex(), node->SelectedIndex(), ItemData(node));
    FillExtraColumns(copy, false);
    if (OnAddItem) {
        QString itemText = text;
        OnAddItem(this, itemText);
    }
    return copy;
}

// Copies the sources to the end of the selected list, then deletes those that were accepted. The
// closing handlers run after EndUpdate, even when no item was moved.
void TExtraDualList::AddItems(bool all)
{
    if (FReadOnly)
        return;
    BeginUpdate();
    QList<TcxTreeListNode*> sources;
    TcxTreeListNode* focusAfter = nullptr;
    if (all) {
        for (int i = 0; i < FAvailable->Count(); ++i)
            sources.append(FAvailable->Items(i));
    } else {
        sources = FAvailable->Selections();
        // Looks for the first unselected node after the focused one. Being unselected, it is not
        // among the sources and survives the deletion. With A, B, C, D available, B and C selected
        // and the focus on B, the focus goes to D.
        if (TcxTreeListNode* focused = FAvailable->FocusedNode())
            for (TcxTreeListNode* next = focused->GetNextSibling(); next && !focusAfter;
                 next = next->GetNextSibling())
                if (!next->Selected())
                    focusAfter = next;
    }
    TcxTreeListNode* firstCopy = nullptr;
    QList<TcxTreeListNode*> moved;
    for (TcxTreeListNode* node : sources) {
        TcxTreeListNode* copy = CopyToSelected(node);
        if (!copy)
            continue; // refused: the item stays available
        if (!firstCopy)
            firstCopy = copy;
        moved.append(node);
    }
    // Deleting only after the loop means the handlers called while copying still see the available
    // list complete.
    for (TcxTreeListNode* node : moved)
        delete node;
    // No unselected node followed the focused one, or nothing had the focus, so the last remaining
    // item takes it.
    if (!all && !focusAfter && FAvailable->Count() > 0)
        focusAfter = FAvailable->Items(FAvailable->Count() - 1);
    FAvailable->ClearSelection();
    FSelected->ClearSelection();
    FocusAndSelect(focusAfter);
    FocusAndSelect(firstCopy);
    EndUpdate();
    if (OnItemAdded)
        OnItemAdded(this);
    if (AfterItemAdded)
        AfterItemAdded(this);
}

// Each round takes one item, the one with the smallest data, and puts it into the available list
// by that number. The loop ends when no candidate is left in the selected list.
void TExtraDualList::RemoveItems(bool all)
{
    if (FReadOnly)
        return;
    BeginUpdate();
    TcxTreeListNode* firstInserted = nullptr;
    int chosenIndex = -1;
    for (;;) {
        TcxTreeListNode* take = nullptr;
        for (int i = 0; i < FSelected->Count(); ++i) {
            TcxTreeListNode* node = FSelected->Items(i);
            // The strict comparison leaves items with equal data in their list order, as the first
            // one found is kept.
            if ((all || node->Selected()) && (!take || ItemData(node) < ItemData(take)))
                take = node;
        }
        if (!take)
            break;
        const int data = ItemData(take);
        // When everything goes back, the data serves directly as the index, which works because
        // the items come in ascending order. With data 1 and 3 available and 0 and 2 selected, 0
        // goes to index 0 and then 2 to index 2, giving 0, 1, 2, 3.
        int target = data;
        if (!all) {
            // For a partial move the item goes before the first available one with greater data:
            // with 0, 2, 5 available, an item with 3 goes to index 2, before the 5. If none is
            // greater, the data itself is the index, and a value outside the list appends the
            // item.
            target = -1;
            for (int i = 0; i < FAvailable->Count() && target < 0; ++i)
                if (ItemData(FAvailable->Items(i)) > data)
                    target = i;
            if (target < 0)
                target = data;
        }
        QString text = take->Texts(0);
        bool accept = true;
        int imageIndex = take->ImageIndex();
        // The handler may change the text and image or refuse the item; a refused item is not
        // inserted into the available list.
        if (OnRemoveItem)
            OnRemoveItem(this, text, accept, imageIndex);
        if (accept) {
            auto* node = new TcxTreeListNode;
            node->SetTexts(0, text);
            node->setData(0, DataRole, data);
            if (target >= 0 && target < FAvailable->Count())
                FAvailable->insertTopLevelItem(target, node);
            else
                FAvailable->addTopLevelItem(node);
            node->SetImageIndex(imageIndex);
            node->SetSelectedIndex(take->SelectedIndex());
            FillExtraColumns(node, true);
            if (!firstInserted)
                firstInserted = node;
        }
        // The index has to be read before the node is deleted. The deletion happens for refused
        // items too, since the loop would otherwise pick the same node again without end.
        const int oldIndex = take->Index();
        delete take;
        if (!all)
            chosenIndex = oldIndex;
    }
    // The item that moved up into the place of the last one removed gets the focus. Taking B and
    // then C out of A, B, C, D records index 1 both times, so D is chosen; when the end of the
    // list was removed, the last remaining item is used instead.
    TcxTreeListNode* chosen = chosenIndex >= 0 && chosenIndex < FSelected->Count()
                                  ? FSelected->Items(chosenIndex)
                                  : nullptr;
    if (!chosen && FSelected->Count() > 0)
        chosen = FSelected->Items(FSelected->Count() - 1);
    FAvailable->ClearSelection();
    FSelected->ClearSelection();
    FocusAndSelect(chosen);
    FocusAndSelect(firstInserted);
    EndUpdate();
    if (OnItemRemoved)
        OnItemRemoved(this);
    if (AfterItemRemoved)
        AfterItemRemoved(this);
}

// An index outside the list of buttons gives null.
QToolButton* TExtraDualList::GetButton(int index) const
{
    return FButtons.value(index);
}

void TExtraDualList::SetImages(TImageList* images)
{
    // Without this, freeing an image list that was replaced earlier would still call
    // SetImages(nullptr) and take away the current one.
    if (FImages)
        disconnect(FImages, &QObject::destroyed, this, nullptr);
    FImages = images;
    FAvailable->SetImages(images);
    FSelected->SetImages(images);
    // The lists forget a freed image list.
    if (images)
        connect(images, &QObject::destroyed, this, [this] { SetImages(nullptr); });
}

void TExtraDualList::SetBtnOptions(TBtnOptions value)
{
    FBtnOptions = value;
    RefreshButtons();
}

void TExtraDualList::SetVisibleBtns(TDualListBtns value)
{
    FVisibleBtns = value;
    RefreshButtons();
}

// The captions show only in text mode, and the tooltips keep the default texts. A list that is too
// short is allowed: with one caption given, buttons 1 to 3 use their defaults.
void TExtraDualList::SetButtonCaptions(const QStringList& value)
{
    FButtonCaptions = value;
    RefreshButtons();
}

QString TExtraDualList::LeftCaption() const
{
    return FAvailable->headerItem()->text(0);
}

void TExtraDualList::SetLeftCaption(const QString& value)
{
    FAvailable->headerItem()->setText(0, value);
}

QString TExtraDualList::RightCaption() const
{
    return FSelected->headerItem()->text(0);
}

void TExtraDualList::SetRightCaption(const QString& value)
{
    FSelected->headerItem()->setText(0, value);
}

int TExtraDualList::BtnsWidth() const
{
    return FBtnsWidth;
}

void TExtraDualList::SetBtnsWidth(int value)
{
    FBtnsWidth = value;
    ArrangeControls();
}

void TExtraDualList::SetReadOnly(bool value)
{
    FReadOnly = value;
    UpdateButtonsEnabled();
}

// Sorting applies to the selected list only; the available list keeps the order that its
// insertions give.
void TExtraDualList::SetSortEnabled(bool value)
{
    FSortEnabled = value;
    FSelected->setSortingEnabled(value);
}

void TExtraDualList::SetCenterAlign(bool value)
{
    FCenterAlign = value;
    ArrangeControls();
}

void TExtraDualList::UpdateButtonsEnabled()
{
    for (QToolButton* button : FButtons)
        button->setEnabled(!FReadOnly);
}

void TExtraDualList::RefreshButtons()
{
    const QStringList defaults = DefaultButtonCaptions();
    for (int i = 0; i < FButtons.size(); ++i) {
        QToolButton* button = FButtons[i];
        if (FBtnOptions == boGlyph) {
            button->setText(QString());
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            button->setText(i < FButtonCaptions.size() ? FButtonCaptions[i] : defaults.value(i));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        // Bit i of the visible set belongs to button i, so button 2 is shown when the bit with
        // value 4 is set.
        button->setVisible(FVisibleBtns.testFlag(TDualListBtn(1 << i)));
    }
    ArrangeControls();
}

// The 8 pixels are the two gaps of 4 on either side of the buttons. With a width of 200 and
// buttons 40 wide, each list gets 76, the buttons start at 80 and the selected list runs from 124
// to 200.
void TExtraDualList::ArrangeControls()
{
    const int w = FBtnsWidth;
    const int listWidth = (width() - w - 8) / 2;
    const int listHeight = height();
    FAvailable->setGeometry(0, 0, std::max(0, listWidth), listHeight);
    QList<QToolButton*> visible;
    for (int i = 0; i < FButtons.size(); ++i)
        if (FVisibleBtns.testFlag(TDualListBtn(1 << i)))
            visible.append(FButtons[i]);
    const int left = listWidth + 4;
    // Centred, only the visible buttons count and they close up. Otherwise every button keeps its
    // fixed slot, so hiding one leaves a hole and the others do not move.
    if (FCenterAlign) {
        const int pitch = ButtonHeight + 4;
        int top = (listHeight - int(visible.size()) * pitch) / 2 + FAvailable->y();
        for (QToolButton* button : visible) {
            button->setGeometry(left, top, w, ButtonHeight);
            top += pitch;
        }
    } else {
        // The gap above each button; the 30 separates the adding pair from the removing pair. For
        // a button height h the tops are 0, h + 2, 2h + 32 and 3h + 34.
        static const int gaps[] = {0, 2, 30, 2};
        int top = FAvailable->y();
        for (int i = 0; i < FButtons.size(); ++i) {
            top += i == 0 ? 0 : ButtonHeight + gaps[i];
            FButtons[i]->setGeometry(left, top, w, ButtonHeight);
        }
    }
    // Without visible buttons the selected list moves up to 4 pixels from the available one, while
    // the list widths stay the same. The + 1 is needed because right() is the last pixel inside
    // the rectangle.
    const int selectedLeft =
        visible.isEmpty() ? FAvailable->geometry().right() + 1 + 4 : left + w + 4;
    FSelected->setGeometry(selectedLeft, FAvailable->y(), std::max(0, listWidth), listHeight);
}

void TExtraDualList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

void TExtraDualList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateButtonsEnabled();
}

// Moves the selection out of the given list into the other one; double clicks and the space bar
// share it.
void TExtraDualList::ActivateList(TcxTreeList* list)
{
    if (FReadOnly)
        return;
    if (list == FAvailable)
        AddItems(false);
    else
        RemoveItems(false);
}

// Rebuilds the node at the index the target had before the move, so the pointer passed in is
// invalid afterwards. Moving A onto C in A, B, C, D gives B, C, A, D, after the target; moving D
// onto B gives A, D, B, C, before it. The extra columns are saved first and copied back, without
// asking the handler again.
void TExtraDualList::MoveSelectedNode(TcxTreeListNode* node, TcxTreeListNode* target)
{
    const int to = target->Index();
    const QString text = node->Texts(0);
    const int data = ItemData(node), image = node->ImageIndex(), selected = node->SelectedIndex();
    QList<QVariant> extra;
    for (int c = 1; c < FSelected->ColumnCount(); ++c)
        extra.append(node->Values(c));
    delete node;
    auto* moved = new TcxTreeListNode;
    FSelected->insertTopLevelItem(std::min(to, FSelected->Count()), moved);
    moved->SetTexts(0, text);
    moved->setData(0, DataRole, data);
    moved->SetImageIndex(image);
    moved->SetSelectedIndex(selected);
    for (int c = 1; c < FSelected->ColumnCount(); ++c)
        moved->SetValues(c, extra.value(c - 1));
    FSelected->ClearSelection();
    FocusAndSelect(moved);
}

// The result tells eventFilter whether the key is used up, not whether something moved. At either
// end it is true with no change, so the list does not see the key; without a focused top-level
// node it is false and the list handles the key itself.
bool TExtraDualList::MoveFocusedSelected(int delta)
{
    TcxTreeListNode* node = FSelected->FocusedNode();
    if (!node || node->Parent())
        return false;
    const int index = node->Index();
    const int to = index + delta;
    if (to < 0 || to >= FSelected->Count())
        return true;
    MoveSelectedNode(node, FSelected->Items(to));
    return true;
}

// Handles keys on the lists and drags between them; returning true keeps the event from the list.
// Drags that start in the same list fall through to its own handling, which is how OnDragOverNodes
// and OnMoveTo come into play.
bool TExtraDualList::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<TcxTreeList*>(watched);
    // The watched object may be the viewport, whose parent is the list.
    if (!list && watched->parent())
        list = qobject_cast<TcxTreeList*>(watched->parent());
    if (list != FAvailable && list != FSelected)
        return QWidget::eventFilter(watched, event);
    TcxTreeList* other = list == FAvailable ? FSelected : FAvailable;

    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == list) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Masking drops other modifier bits, such as the keypad one that arrow keys carry on
            // some platforms, which would make the exact comparisons below fail.
            const auto mods =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            // While an incremental search is under way the space is left to the list, since it may
            // be part of the text searched for.
            if (key->key() == Qt::Key_Space && mods == Qt::NoModifier &&
                list->SearchText().isEmpty()) {
                ActivateList(list);
                return true;
            }
            if (list == FSelected && FReorderEnabled && !FReadOnly &&
                mods == (Qt::ControlModifier | Qt::AltModifier) &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down))
                return MoveFocusedSelected(key->key() == Qt::Key_Up ? -1 : 1);
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == list->viewport()) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->source() == other) {
                // Returning true in read-only mode as well keeps the list from accepting the drag
                // on its own.
                if (FReadOnly) {
                    drag->ignore();
                } else {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                }
                return true;
            }
        }
        break;
    case QEvent::Drop:
        if (watched == list->viewport()) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() == other) {
                // The items move here; the dragging list removes nothing itself.
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                // The drop position plays no part: the selection of the dragging list is moved,
                // AddItems appends it and RemoveItems places it by its data.
                if (!FReadOnly) {
                    if (list == FSelected)
                        AddItems(false);
                    else
                        RemoveItems(false);
                }
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harlock
